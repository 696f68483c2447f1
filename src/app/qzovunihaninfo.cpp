/*
 * Looks up code points in the Unihan database, which the first lookup loads and later ones reuse.
 * lookup goes through ensureOpen to open, and the database stays loaded until close, a reopening
 * or destruction.
 */
#include "qzovunihaninfo.h"

#include "qzovmessage.h"
#include "unihan.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

bool QZOVUnihanSettings::setFlags(int value)
{
    const bool changed = flags != value;
    flags = value;
    return changed;
}

bool QZOVUnihanSettings::setPath(const QString &value)
{
    const bool changed = path != value;
    path = value;
    return changed;
}

QZOVUnihanSettings QZOVUnihanSettings::read()
{
    return QZOVUnihanSettings();
}

QZOVUnihanInfo::QZOVUnihanInfo() = default;

QZOVUnihanInfo::~QZOVUnihanInfo()
{
    close();
}

QZOVUnihanInfo *QZOVUnihanInfo::instance()
{
    // Constructed on the first call and destroyed at program exit, where the destructor frees the
    // database.
    static QZOVUnihanInfo info;
    return &info;
}

bool QZOVUnihanInfo::rereadSettings()
{
    const QZOVUnihanSettings read = QZOVUnihanSettings::read();
    if (read == m_settings)
        return false;
    m_settings = read;
    return true;
}

bool QZOVUnihanInfo::isEnabled()
{
    rereadSettings();
    return (m_settings.flags & 1) != 0;
}

bool QZOVUnihanInfo::open()
{
    rereadSettings();
    // The old database goes first, so a failed load leaves none, and the next lookup tries and
    // reports again.
    close();
    // The folder is read here, so setDirectory has no effect on a database that is already open
    // until it is opened again.
    const QString dir = m_directory.isEmpty() ? QCoreApplication::applicationDirPath() : m_directory;
    printf("QZOVUnihanInfo ---> App Path is %s\n", dir.toLocal8Bit().constData());
    // The path is as long as it is: no fixed buffer cuts it.
    const QString file = dir + QStringLiteral("/unihan.db");
    m_database = readbinary(QFile::encodeName(file).constData());
    if (!m_database) {
        const QString error = QCoreApplication::translate("QZOVUnihanInfo", "Failed to open Unihan DB file \"%1\"").arg(file);
        postMessage(QStringLiteral("[ERROR] %1.").arg(error), true);
    }
    return m_database != nullptr;
}

void QZOVUnihanInfo::close()
{
    if (m_database) {
        unihan_free(m_database);
        m_database = nullptr;
    }
}

bool QZOVUnihanInfo::ensureOpen(bool create)
{
    if (!m_database && create)
        open();
    return m_database != nullptr;
}

StringPairList *QZOVUnihanInfo::lookup(uint32_t code)
{
    if (!ensureOpen(true))
        return nullptr;
    return unihan_list(m_database, int32_t(code));
}

void QZOVUnihanInfo::checkPrefs()
{
    if (rereadSettings()) {
        // Closed before the signal, so a listener that looks something up loads the database
        // afresh.
        close();
        emit prefsChanged();
    }
}
