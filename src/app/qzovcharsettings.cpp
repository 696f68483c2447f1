/*
 * Keeps glyph display flags with defaults chosen by scheme, and a profile object around one such
 * record. The profile's exchange() hands over to the record's, so both use the same key.
 */
#include "qzovcharsettings.h"

#include "qzovsettings.h"

QZOVCharSettings::QZOVCharSettings(int scheme)
{
    setDefaults(scheme);
}

void QZOVCharSettings::setDefaults(int scheme)
{
    // Any scheme other than 1 or 2, negative ones included, gets the last value.
    m_showFlags = scheme == 1 ? 0x4A64307 : scheme == 2 ? 0xA600A3 : 0x20C091;
}

bool QZOVCharSettings::setShowFlags(int32_t flags)
{
    if (flags == m_showFlags)
        return false;
    m_showFlags = flags;
    return true;
}

void QZOVCharSettings::exchange(const QString &prefix, bool write)
{
    const QString key = prefix + QLatin1String("/showflags");
    // On reading, a missing key leaves the present flags as they are.
    if (write)
        QZOVSettings::setValue(key, m_showFlags);
    else
        setShowFlags(QZOVSettings::value(key, m_showFlags).toInt());
}

QZOVCharProfiles::QZOVCharProfiles(int scheme) : m_current(scheme) {}

bool QZOVCharProfiles::setCurrent(const QZOVCharSettings &settings)
{
    if (settings == m_current)
        return false;
    m_current = settings;
    return true;
}

void QZOVCharProfiles::exchange(const QString &prefix, bool write)
{
    m_current.exchange(prefix, write);
}
