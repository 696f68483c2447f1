/*
 * Keeps the path of one layout file and changes it from button slots. With a collector the path
 * follows that list's current path; without one a temporary selector asks for a file. Each browse
 * or edit ends by writing the settings and emitting triggered().
 */
#include "qzovlayoutselector.h"

#include "qzovpathselector.h"
#include "qzovsettings.h"

QZOVLayoutSelector::QZOVLayoutSelector(QObject *parent, const QString &key, QZOVPathCollector *collector)
    : QZOVDialogItem(parent, key), m_collector(collector)
{
}

void QZOVLayoutSelector::exchangeSettings(int mode)
{
    QZOVDialogItem::exchangeSettings(mode);
    if (!checkSettingsClass(mode))
        return;
    const QString key = settingsKey() + QStringLiteral("/path");
    if (mode == 0)
        m_path = settingsString(key, m_path);
    else
        QZOVSettings::setValue(key, m_path);
}

void QZOVLayoutSelector::OnBrowse()
{
    if (m_collector) {
        if (m_collector->addPaths(nullptr, true))
            m_path = m_collector->currentPath();
    } else {
        // Making the selector opens no dialog; currentPath() does, by starting its path iteration.
        QZOVPathSelStandard ask(nullptr, {QStringLiteral("*.cha"), QStringLiteral("*")},
                                {tr("ZOV++ character layout file"), tr("All files")}, QZOVPathSelector::SinglePath,
                                QString(), m_path);
        // A cancelled dialog keeps the path there was.
        const QString chosen = ask.currentPath();
        if (!chosen.isEmpty())
            m_path = chosen;
    }
    writeSettings();
    emit triggered();
}

void QZOVLayoutSelector::editEntries(int type)
{
    if (m_collector) {
        m_collector->editEntries(type, QString(), true);
        // After the edit the collector may have no path left, and then m_path becomes empty too.
        m_path = m_collector->currentPath();
    }
    writeSettings();
    emit triggered();
}

void QZOVLayoutSelector::OnRemove()
{
    editEntries(QZOVPathSelector::RemoveSelected);
}

void QZOVLayoutSelector::OnClear()
{
    editEntries(QZOVPathSelector::RemoveAll);
}
