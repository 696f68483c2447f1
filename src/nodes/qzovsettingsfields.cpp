#include "qzovsettingsfields.h"

#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QObject>
#include <QSettings>
#include <QVariant>
#include <cmath>

int settingsInt(const QString &key, int fallback, int lowest, int highest)
{
    bool ok = false;
    const int v = QZOVSettings::value(key, fallback).toInt(&ok);
    return ok && v >= lowest && v <= highest ? v : fallback;
}

double settingsDouble(const QString &key, double fallback, double lowest, double highest)
{
    bool ok = false;
    const double v = QZOVSettings::value(key, fallback).toDouble(&ok);
    return ok && std::isfinite(v) && v >= lowest && v <= highest ? v : fallback;
}

bool settingsWritten(const QString &key)
{
    // QSettings objects of one scope and name share their pending changes,
    // so a second one writes out what the store holds and tells the outcome
    // that the store itself would only meet silently at exit.
    QSettings probe;
    probe.sync();
    if (probe.status() == QSettings::NoError)
        return true;
    postMessage(QObject::tr("[ERROR] Failed to write the settings \"%1\" to \"%2\".")
                    .arg(key, probe.fileName()),
                true);
    return false;
}
