/*
 * Holds a glyph view's colours and two flag words, fills them from a built-in scheme and moves
 * them to and from the settings store. One static table gives both the store key and the scheme 0
 * colour of each index, so defaults, reading and writing agree on what colour n is. Setters
 * compare before they assign and report a change. Reading checks each stored value by itself, so a
 * bad one costs only its own field. The profile set repeats the record under numbered prefixes and
 * flushes once after the last.
 */
#include "qzovcharsettings.h"

#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QMetaType>
#include <QSettings>
#include <QVariant>

namespace {

struct ColorEntry {
    const char *key;
    QColor color;
};

// Scheme 0 colours; only the keys are fixed for every scheme.
const ColorEntry *colorTable()
{
    // The position of an entry is its colour number: setDefaults copies by index and singles out
    // entry 1, and callers pass the same numbers to color() and setColor(). Reordering entries
    // would therefore shift colours between uses, even though each stored key still looked right.
    static const ColorEntry table[QZOVCharSettings::ColorCount] = {
        {"/char/col/default", QColor(Qt::black)},
        {"/char/col/image", QColor(Qt::black)},
        {"/char/col/outline", QColor(Qt::red)},
        {"/char/col/pntstart", QColor(Qt::red)},
        {"/char/col/pntanchor", QColor(Qt::darkRed)},
        {"/char/col/pntsoftanchor", QColor(Qt::red)},
        {"/char/col/pntcontrol", QColor(Qt::red).lighter(150)},
        {"/char/col/pntnumber", QColor(Qt::blue)},
        {"/char/col/clsanchor", QColor(Qt::red)},
        {"/char/col/clsnumber", QColor(Qt::blue)},
        {"/char/col/sidebearings", QColor(Qt::gray)},
        {"/char/col/baseline", QColor(Qt::gray)},
        {"/char/col/ascdsc", QColor(Qt::red)},
        {"/char/col/typoascdsc", QColor(Qt::green)},
        {"/char/col/winascdsc", QColor(Qt::blue)},
        {"/char/col/charbox", QColor(Qt::gray)},
        {"/char/col/hinting", QColor(Qt::red)},
        {"/char/col/selection", QColor(255, 192, 0, 255)},
        {"/char/col/infotext", QColor(Qt::gray)},
        {"/char/col/warntext", QColor(Qt::gray)},
        {"/char/col/errortext", QColor(Qt::red)},
        {"/char/col/grid", QColor(0, 0, 255, 32)},
        {"/char/col/guideh", QColor(0, 0, 255, 32)},
        {"/char/col/guidev", QColor(0, 0, 255, 32)},
        {"/char/col/guidec", QColor(0, 0, 255, 32)},
        {"/char/col/stemsl", QColor(Qt::red)},
        {"/char/col/stemsd", QColor(Qt::green)},
        {"/char/col/stemsg", QColor(Qt::blue)},
        {"/char/col/inflection", QColor(Qt::magenta)},
        {"/char/col/flatcurve", QColor(Qt::cyan)},
        {"/char/col/trgimage", QColor(Qt::blue).lighter(150)},
        {"/char/col/trgoutline", QColor(Qt::blue)},
    };
    return table;
}

bool validColorIndex(int n)
{
    return n >= 0 && n < QZOVCharSettings::ColorCount;
}

// Shared by the show and guide flag setters, so that they all report a change in the same way:
// true only when the new word differs from the old.
bool assignWord(int32_t &word, int32_t value)
{
    if (word == value)
        return false;
    word = value;
    return true;
}

// A hand-edited store may hold anything: a word reads only when it is a
// 32-bit integer whose bits all lie in the given set.
bool readWord(const QString &key, int32_t inUse, int32_t *word)
{
    bool ok = false;
    // The word is written only after both checks pass, so a refused value leaves the caller's
    // flags whole. With inUse 0x1FFF, a stored 0x1003 is taken while 0x2001 is refused entirely,
    // not masked down to 1. A negative number has bit 31 set, which neither set of used bits
    // contains, so it fails as well.
    const int value = QZOVSettings::value(key, *word).toInt(&ok);
    if (!ok || (value & ~inUse) != 0)
        return false;
    *word = value;
    return true;
}

// Colours are stored as colour values; a name such as "#ff0000" typed into
// the file is taken too, anything else keeps the current colour.
QColor readColor(const QVariant &stored)
{
    if (stored.metaType() == QMetaType::fromType<QColor>())
        return stored.value<QColor>();
    if (stored.metaType() == QMetaType::fromType<QString>())
        return QColor::fromString(stored.toString());
    // An invalid colour is the signal for "nothing usable"; exchangeColor tests for it. A string
    // that names no colour ends the same way.
    return QColor();
}

// Writes without flushing, so that a caller saving several records can flush once after the last.
void writeSettings(const QZOVCharSettings &s, const QString &prefix)
{
    QZOVSettings::setValue(prefix + QLatin1String("/char/showflags"), s.showFlags());
    QZOVSettings::setValue(prefix + QLatin1String("/char/guideflags"), s.guideFlags());
    for (int n = 0; n < QZOVCharSettings::ColorCount; ++n)
        QZOVSettings::setValue(prefix + QZOVCharSettings::colorKey(n), s.color(n));
}

// Profile 0 keeps the bare prefix, the same place a single settings record uses. The next is
// numbered from 2: prefix "view" gives "view" for k = 0 and "view2" for k = 1.
QString profilePrefix(const QString &prefix, int k)
{
    return k == 0 ? prefix : prefix + QString::number(k + 1);
}

// The store writes out lazily and keeps quiet about failures; a record that
// is written is flushed at once so that a store that cannot take it is
// reported while the user still knows what was being saved. A second
// QSettings on the same file shares its pending changes.
void flushStore(const QString &prefix)
{
    QSettings store;
    store.sync();
    if (store.status() != QSettings::NoError)
        postMessage(QStringLiteral("[ERROR] Unable to write glyph display settings \"%1\" to \"%2\".")
                        .arg(prefix, store.fileName()),
                    true);
}

} // namespace

QZOVCharSettings::QZOVCharSettings(int scheme)
{
    setDefaults(scheme);
}

void QZOVCharSettings::setDefaults(int scheme)
{
    const ColorEntry *table = colorTable();
    switch (scheme) {
    case 1:
        m_showFlags = 0x4A64307 | ShowWindingFill;
        for (int n = 0; n < ColorCount; ++n)
            m_colors[n] = table[n].color;
        // Colour 1 is the image colour; here it becomes slightly see-through. The test leaves
        // alone a table entry that already has an alpha of its own.
        if (m_colors[1].alpha() == 255)
            m_colors[1].setAlpha(196);
        break;
    case 2:
        m_showFlags = 0xA600A3 | ShowWindingFill;
        // Lightening also drops alpha, so the grid and guide colours, blue at alpha 32 in the
        // table, come out here as opaque (85, 85, 255).
        for (int n = 0; n < ColorCount; ++n)
            m_colors[n] = lightenColor(table[n].color);
        break;
    default:
        m_showFlags = 0x20C091 | ShowWindingFill;
        for (int n = 0; n < ColorCount; ++n)
            m_colors[n] = table[n].color;
        break;
    }
    // Every scheme starts with no guide flags, so applying one also clears those set before.
    m_guideFlags = 0;
}

QColor QZOVCharSettings::color(int n) const
{
    return m_colors[validColorIndex(n) ? n : 0];
}

bool QZOVCharSettings::setColor(int n, const QColor &c)
{
    if (!validColorIndex(n) || m_colors[n] == c)
        return false;
    m_colors[n] = c;
    return true;
}

bool QZOVCharSettings::setShowFlags(int32_t flags)
{
    return assignWord(m_showFlags, flags);
}

bool QZOVCharSettings::setGuideFlags(int32_t flags)
{
    return assignWord(m_guideFlags, flags);
}

bool QZOVCharSettings::setFlag(bool on, int32_t mask)
{
    // The mask may hold several bits. Turning on 0x3 in a word of 0x1 gives 0x3 and returns true;
    // doing so again returns false.
    return assignWord(m_showFlags, on ? (m_showFlags | mask) : (m_showFlags & ~mask));
}

bool QZOVCharSettings::setGuideFlag(bool on, int32_t mask)
{
    return assignWord(m_guideFlags, on ? (m_guideFlags | mask) : (m_guideFlags & ~mask));
}

bool QZOVCharSettings::operator==(const QZOVCharSettings &other) const
{
    if (m_showFlags != other.m_showFlags || m_guideFlags != other.m_guideFlags)
        return false;
    for (int n = 0; n < ColorCount; ++n) {
        if (m_colors[n] != other.m_colors[n])
            return false;
    }
    return true;
}

void QZOVCharSettings::exchange(const QString &prefix, bool write)
{
    if (write) {
        writeSettings(*this, prefix);
        flushStore(prefix);
        return;
    }
    // The results are ignored on purpose: a refused word keeps its present value and the remaining
    // fields are still read.
    readWord(prefix + QLatin1String("/char/showflags"), ShowFlagsInUse, &m_showFlags);
    readWord(prefix + QLatin1String("/char/guideflags"), GuideFlagsInUse, &m_guideFlags);
    for (int n = 0; n < ColorCount; ++n)
        exchangeColor(prefix + colorKey(n), n, false);
}

void QZOVCharSettings::exchangeColor(const QString &key, int n, bool write)
{
    if (!validColorIndex(n))
        return;
    if (write) {
        QZOVSettings::setValue(key, m_colors[n]);
        return;
    }
    const QColor c = readColor(QZOVSettings::value(key, m_colors[n]));
    if (c.isValid())
        setColor(n, c);
}

QColor QZOVCharSettings::lightenColor(const QColor &c)
{
    // Integer arithmetic that takes two thirds of the distance to 255 off 255: 0 becomes 255 - 170
    // = 85, 128 becomes 255 - 84 = 171, and 255 stays.
    auto lighten = [](int value) { return 255 - (2550 - 10 * value) / 15; };
    return QColor(lighten(c.red()), lighten(c.green()), lighten(c.blue()), 255);
}

QString QZOVCharSettings::colorKey(int n)
{
    return validColorIndex(n) ? QLatin1String(colorTable()[n].key) : QString();
}

QZOVCharProfiles::QZOVCharProfiles()
{
    reset();
}

QZOVCharProfiles::QZOVCharProfiles(int scheme)
{
    // The list must be filled first, since setDefaults only overwrites profiles that exist and
    // would do nothing on an empty one.
    reset();
    setDefaults(scheme);
}

void QZOVCharProfiles::reset()
{
    m_currentIndex = 0;
    m_profiles = QList<QZOVCharSettings>(2, QZOVCharSettings(0));
}

// Replaces the contents of each profile but keeps their number and the current index, unlike
// reset.
void QZOVCharProfiles::setDefaults(int scheme)
{
    for (int i = 0; i < count(); ++i)
        setProfile(i, QZOVCharSettings(scheme));
}

int QZOVCharProfiles::validIndex(int n) const
{
    return n >= 0 && n < count() ? n : 0;
}

QZOVCharSettings QZOVCharProfiles::profile(int n) const
{
    return m_profiles.at(validIndex(n));
}

bool QZOVCharProfiles::setCurrentIndex(int n)
{
    const int m = validIndex(n);
    if (m == m_currentIndex)
        return false;
    m_currentIndex = m;
    return true;
}

// An index that names no profile falls back to profile 0, so the write lands there; setColor, by
// contrast, refuses a bad index.
bool QZOVCharProfiles::setProfile(int n, const QZOVCharSettings &s)
{
    const int m = validIndex(n);
    if (m_profiles.at(m) == s)
        return false;
    m_profiles[m] = s;
    return true;
}

void QZOVCharProfiles::exchange(const QString &prefix, bool write)
{
    const QString indexKey = prefix + QLatin1String("/profile");
    if (write) {
        QZOVSettings::setValue(indexKey, m_currentIndex);
        // Uses writeSettings, not each profile's own exchange, which would flush the store and
        // could report a failure once per profile.
        for (int k = 0; k < count(); ++k)
            writeSettings(m_profiles.at(k), profilePrefix(prefix, k));
        flushStore(prefix);
        return;
    }
    bool ok = false;
    const int index = QZOVSettings::value(indexKey, m_currentIndex).toInt(&ok);
    // A number outside the list selects profile 0: a stored 5 with two profiles gives 0. Text that
    // is no number leaves the index alone.
    if (ok)
        setCurrentIndex(index);
    // The number of profiles is not stored; as many are read as the list already holds.
    for (int k = 0; k < count(); ++k)
        m_profiles[k].exchange(profilePrefix(prefix, k), false);
}
