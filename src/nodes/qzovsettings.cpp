/*
 * Keeps one lazily created QSettings behind static functions and moves widget state in and out of
 * it. Reads and writes reach the object through settings(), so a call after release() opens a new
 * one. The exchange functions for widgets do nothing when given a null widget.
 */
#include "qzovsettings.h"

#include "qzovmessage.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMainWindow>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <cfloat>
#include <climits>
#include <cmath>

// Static initialisation leaves the pointer null; the destructor at program
// exit writes out whatever the application's destructor did not release.
QZOVSettings QZOVSettings::s_store;

QZOVSettings::~QZOVSettings()
{
    release();
}

QSettings *QZOVSettings::settings()
{
    // Bound to the organisation and application names of this moment.
    if (!s_store.m_settings)
        s_store.m_settings = new QSettings();
    return s_store.m_settings;
}

bool QZOVSettings::contains(const QString &key)
{
    return settings()->contains(key);
}

QVariant QZOVSettings::value(const QString &key, const QVariant &defaultValue)
{
    return settings()->value(key, defaultValue);
}

void QZOVSettings::setValue(const QString &key, const QVariant &value)
{
    settings()->setValue(key, value);
}

int QZOVSettings::intValue(const QString &key, int defaultValue)
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return defaultValue;
    // QVariant would read a text that is no number as 0.
    bool ok = false;
    // Read as 64 bits so that a number too large for int is noticed, not cut: 3000000000 converts,
    // exceeds INT_MAX and gives the default.
    const qlonglong number = stored.toLongLong(&ok);
    if (!ok || number < INT_MIN || number > INT_MAX)
        return defaultValue;
    return int(number);
}

double QZOVSettings::lengthValue(const QString &key, double defaultValue)
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return defaultValue;
    // QVariant reads "nan" and "inf" as numbers, and other text as 0.
    bool ok = false;
    const double number = stored.toDouble(&ok);
    // The negated comparison also catches NaN, for which every ordering test is false. 1e39 is
    // finite as a double but above FLT_MAX, so it gives the default too.
    if (!ok || !(std::fabs(number) <= FLT_MAX))
        return defaultValue;
    return number;
}

void QZOVSettings::clear()
{
    settings()->clear();
}

namespace {

bool writtenOut(QSettings *settings)
{
    // sync() has to come first: writes may still be pending, and status() then tells how they
    // went.
    settings->sync();
    if (settings->status() == QSettings::NoError)
        return true;
    postMessage(QCoreApplication::translate("QZOVSettings", "[ERROR] Unable to write the settings to \"%1\".")
                    .arg(settings->fileName()));
    return false;
}

} // namespace

bool QZOVSettings::sync()
{
    return writtenOut(settings());
}

void QZOVSettings::release()
{
    // Testing the pointer directly, not through settings(), keeps a release from opening a store
    // just to close it. The pointer must end up null, since the destructor calls this again at
    // exit.
    if (s_store.m_settings)
        writtenOut(s_store.m_settings);
    delete s_store.m_settings;
    s_store.m_settings = nullptr;
}

void QZOVSettings::exchangeGeometry(const QString &key, QWidget *window, bool write)
{
    // Embedded widgets are skipped in both directions. Dialogs pass, because their window type
    // includes the Qt::Window bit.
    if (!window || !window->windowFlags().testFlag(Qt::Window))
        return;
    if (write)
        setValue(key, window->saveGeometry());
    else if (contains(key))
        window->restoreGeometry(value(key).toByteArray());
}

void QZOVSettings::exchangeState(const QString &key, QMainWindow *window, bool write)
{
    if (!window)
        return;
    // The 1 is a state version: restoreState refuses data saved under another number, so both
    // calls must change together.
    if (write)
        setValue(key, window->saveState(1));
    else if (contains(key))
        window->restoreState(value(key).toByteArray(), 1);
}

void QZOVSettings::exchangeSplitter(const QString &key, QSplitter *splitter, bool write)
{
    if (!splitter)
        return;
    const QList<int> current = splitter->sizes();
    const int panes = int(current.size());
    // One key per pane: key "split" with three panes gives split0, split1 and split2.
    auto paneKey = [&key](int i) { return QStringLiteral("%1%2").arg(key, QString::number(i)); };
    if (write) {
        for (int i = 0; i < panes; ++i)
            setValue(paneKey(i), current.at(i));
        return;
    }
    QList<int> sizes;
    for (int i = 0; i < panes; ++i) {
        if (contains(paneKey(i)))
            sizes.append(value(paneKey(i), current.at(i)).toInt());
    }
    // With a pane key missing, or a pane added since, the sizes would fit
    // the wrong panes: the splitter keeps its own.
    if (sizes.size() == panes)
        splitter->setSizes(sizes);
}

void QZOVSettings::exchange(const QString &key, QSpinBox *spinBox, bool write)
{
    if (!spinBox)
        return;
    // Loading passes the current value as the default, so an absent key changes nothing. QSpinBox
    // bounds a stored number to its own range.
    if (write)
        setValue(key, spinBox->value());
    else
        spinBox->setValue(value(key, spinBox->value()).toInt());
}

void QZOVSettings::exchange(const QString &key, QAbstractButton *button, bool write)
{
    if (!button)
        return;
    if (write)
        setValue(key, button->isChecked());
    else
        button->setChecked(value(key, button->isChecked()).toBool());
}

void QZOVSettings::exchange(const QString &key, QTabWidget *tabWidget, bool write)
{
    if (!tabWidget)
        return;
    // Qt ignores an index that names no tab, so a stored index past the last tab leaves the
    // current one selected.
    if (write)
        setValue(key, tabWidget->currentIndex());
    else
        tabWidget->setCurrentIndex(value(key, tabWidget->currentIndex()).toInt());
}

void QZOVSettings::exchange(const QString &key, QTabBar *tabBar, bool write)
{
    if (!tabBar)
        return;
    if (write)
        setValue(key, tabBar->currentIndex());
    else
        tabBar->setCurrentIndex(value(key, tabBar->currentIndex()).toInt());
}
