/*
 * Holds one word of file options, tells a caller whether a new value changed it, and saves or
 * reloads it as a setting.
 */
#include "qzovfilesettings.h"

#include "qzovsettings.h"

bool QZOVFileSettings::setFlags(int32_t flags)
{
    if (flags == m_flags)
        return false;
    m_flags = flags;
    return true;
}

void QZOVFileSettings::exchange(const QString &key, bool write)
{
    const QString flagsKey = key + QLatin1String("/flags");
    if (write)
        QZOVSettings::setValue(flagsKey, m_flags);
    else
        setFlags(QZOVSettings::intValue(flagsKey, m_flags));
}
