/*
 * Declares a value type for the flags and a profile type that wraps one; their setters return true
 * only on a real change.
 */
#pragma once
// Display settings of glyph views: colours and show/guide flags (stand-in
// until the full record arrives).
#include <QString>
#include <cstdint>

class QZOVCharSettings
{
public:
    explicit QZOVCharSettings(int scheme = 0);

    void setDefaults(int scheme);
    int32_t showFlags() const { return m_showFlags; }
    bool setShowFlags(int32_t flags);

    void exchange(const QString &prefix, bool write);

    // Compares all members, so a field added later is included by itself.
    // QZOVCharProfiles::setCurrent() relies on this to tell whether a record differs.
    bool operator==(const QZOVCharSettings &) const = default;

private:
    int32_t m_showFlags = 0;
};

class QZOVCharProfiles
{
public:
    explicit QZOVCharProfiles(int scheme = 0);

    const QZOVCharSettings &current() const { return m_current; }
    bool setCurrent(const QZOVCharSettings &settings);

    void exchange(const QString &prefix, bool write);

    bool operator==(const QZOVCharProfiles &) const = default;

private:
    QZOVCharSettings m_current;
};
