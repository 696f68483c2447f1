#pragma once
// File options of the preferences: how fonts are written.
#include <QString>
#include <cstdint>

class QZOVFileSettings
{
public:
    // Asks the font writer to subroutinize the charstrings of 'CFF ' data.
    static constexpr int32_t SubroutinizeCff = 0x1;

    QZOVFileSettings() = default;

    int32_t flags() const { return m_flags; }
    bool setFlags(int32_t flags);

    // The flags word under key + "/flags".
    void exchange(const QString &key, bool write);

    bool operator==(const QZOVFileSettings &) const = default;

private:
    int32_t m_flags = 0;
};
