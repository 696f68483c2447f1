#pragma once
// What a glyph view paints and in which colours: 32 colours, a word of show
// flags and a word of guide flags, with three built-in schemes (viewers,
// the edited glyph, glyphs behind it) and their storage under a key prefix.
#include <QColor>
#include <QList>
#include <QString>
#include <cstdint>

class QZOVCharSettings
{
public:
    static constexpr int ColorCount = 32;
    // Bits that some display property sets; the others are unused, and a
    // stored word that holds them was not written by this program.
    static constexpr int32_t ShowFlagsInUse = 0x3FFFFFFF;
    static constexpr int32_t GuideFlagsInUse = 0x1FFF;
    // Filled outlines take the nonzero rule, as every renderer fills, unless
    // the user turns the flag off; odd-even would punch holes where
    // contours overlap.
    static constexpr int32_t ShowWindingFill = 0x8000000;

    explicit QZOVCharSettings(int scheme = 0);

    // Scheme 1 is the edited glyph, 2 the background, any other the viewers.
    void setDefaults(int scheme);

    // Colour 0 for an index outside 0 to 31.
    QColor color(int n) const;
    // Each setter returns whether anything changed.
    bool setColor(int n, const QColor &c);

    int32_t showFlags() const { return m_showFlags; }
    int32_t guideFlags() const { return m_guideFlags; }
    bool setShowFlags(int32_t flags);
    bool setGuideFlags(int32_t flags);
    // On sets the mask bits, off clears them.
    bool setFlag(bool on, int32_t mask);
    bool setGuideFlag(bool on, int32_t mask);

    bool operator==(const QZOVCharSettings &other) const;
    bool operator!=(const QZOVCharSettings &other) const { return !(*this == other); }

    // The record under prefix + "/char/..."; a stored value of the wrong
    // type or range leaves the field as it is.
    void exchange(const QString &prefix, bool write);
    void exchangeColor(const QString &key, int n, bool write);

    // A third of the way to white, fully opaque.
    static QColor lightenColor(const QColor &c);
    // The subkey of colour n ("/char/col/..."), empty outside 0 to 31.
    static QString colorKey(int n);

private:
    QColor m_colors[ColorCount];
    int32_t m_showFlags = 0;
    int32_t m_guideFlags = 0;
};

// A numbered set of display settings with one in use; every constructor
// leaves two profiles, switched by "2nd Options".
class QZOVCharProfiles
{
public:
    QZOVCharProfiles();
    explicit QZOVCharProfiles(int scheme);

    void reset();
    void setDefaults(int scheme);

    int count() const { return int(m_profiles.size()); }
    int currentIndex() const { return m_currentIndex; }
    // n when it names a profile, else 0.
    int validIndex(int n) const;

    QZOVCharSettings profile(int n) const;
    QZOVCharSettings current() const { return profile(m_currentIndex); }
    // Each returns whether anything changed.
    bool setCurrentIndex(int n);
    bool setProfile(int n, const QZOVCharSettings &s);
    bool setCurrent(const QZOVCharSettings &s) { return setProfile(m_currentIndex, s); }

    // Profile 0 under the prefix, profile k under the prefix followed by
    // k + 1, the index under prefix + "/profile".
    void exchange(const QString &prefix, bool write);

    bool operator==(const QZOVCharProfiles &) const = default;

private:
    int32_t m_currentIndex = 0;
    QList<QZOVCharSettings> m_profiles;
};
