/*
 * Compares the tools' parameter records and moves them to and from the settings. Each exchange
 * function handles both directions, so a field's key and scaling stand in one place, and it hands
 * the fields to small helpers for integers, lengths, reals and guideline positions. Lengths pass
 * through a common em, so a value stored while editing one font keeps its proportion in a font
 * with other units. Font files, glyph numbers and contour selections are not stored.
 */
#include "qzovtoolparameters.h"

#include "qzovcharsettings.h"
#include "qzovff.h"
#include "qzovfffont.h"
#include "qzovsettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void stemadjust_clear(StemAdjustParam *param)
{
    if (param)
        std::memset(param, 0, sizeof(*param));
}

// Returns the address of the group's first value. exchangeToolSettings() indexes five values from
// there, so the five fields must lie in a row from hstraight, in the order of its name table.
int32_t *stemadjust_values(StemAdjustParam *param, int type)
{
    if (!param)
        return nullptr;
    switch (type) {
    case 0:
        return &param->rel.hstraight;
    case 1:
        return &param->abs.hstraight;
    case 2:
        return &param->fix.hstraight;
    default:
        return nullptr;
    }
}

// Files compare by address through their guards; once a file is deleted its guard reads null, so a
// record changes its equality without being written to.
bool QZOVffFuncCharBkgParam::operator==(const QZOVffFuncCharBkgParam &o) const
{
    return file.data() == o.file.data() && fontIndex == o.fontIndex && gid == o.gid && showFlags == o.showFlags &&
           position == o.position && match == o.match && show == o.show &&
           std::memcmp(xoff, o.xoff, sizeof(xoff)) == 0 && std::memcmp(yoff, o.yoff, sizeof(yoff)) == 0 &&
           emSize == o.emSize;
}

// Both sources must match, each with its contour selection compared by isEqual(), before the
// factors and offsets are looked at.
bool QZOVffInterpolParameter::operator==(const QZOVffInterpolParameter &o) const
{
    for (int n = 0; n < 2; ++n) {
        if (file[n].data() != o.file[n].data() || fontIndex[n] != o.fontIndex[n] || gid[n] != o.gid[n] ||
            !contours[n].isEqual(o.contours[n]))
            return false;
    }
    return fx == o.fx && fy == o.fy && dx == o.dx && dy == o.dy && bodysize == o.bodysize && flags == o.flags;
}

QZOVffFuncCharBkgParam defaultBkgParam()
{
    QZOVCharSettings display(2);
    display.exchange(QStringLiteral("/tool/gedt/bkg"), false);
    QZOVffFuncCharBkgParam p;
    p.showFlags = uint32_t(display.showFlags());
    return p;
}

// An em that is not finite or not positive also gives 0, which unitSize() later replaces by the
// 15000 em.
double fontEm(QZOVffFile *file, int fontIndex)
{
    QZOVffFont *font = file ? QZOVff::toFont(file) : nullptr;
    if (!font)
        return 0;
    const double em = font->unitsPerEm(fontIndex);
    return std::isfinite(em) && em > 0 ? em : 0;
}

// The finite test comes first because std::clamp would let a NaN through. An infinite angle
// becomes 0, not the limit, while 95 becomes 80.
double boundedItalicAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    return std::clamp(degrees, -kItalicAngleLimit, kItalicAngleLimit);
}

namespace {

const double kStoreEm = 15000.0;

// The result is positive and finite, so the scales computed from it can be divided by.
double unitSize(double em)
{
    return std::isfinite(em) && em > 0 ? em : kStoreEm;
}

// Integers are loaded only when the key holds one; anything else keeps the
// current value.
bool loadInt(const QString &key, int32_t &value)
{
    if (!QZOVSettings::contains(key))
        return false;
    bool ok = false;
    const int v = QZOVSettings::value(key).toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

// The range is checked on loading, not on storing. A number outside it is dropped rather than
// clamped: a stored fold mode of 12 leaves the current mode as it is.
void exchangeInt(const QString &key, int32_t &value, bool write, int32_t low = INT32_MIN, int32_t high = INT32_MAX)
{
    if (write) {
        QZOVSettings::setValue(key, value);
        return;
    }
    int32_t v = value;
    if (loadInt(key, v) && v >= low && v <= high)
        value = v;
}

// A length in the glyph's units, stored in units of the 15000 em.
void exchangeLength(const QString &key, int32_t &value, bool write, double em)
{
    // With an em of 1000 the scale is 15 and a length of 20 is stored as 300; loaded for an em of
    // 2048, the scale is about 7.32 and the length becomes 41.
    const double scale = kStoreEm / unitSize(em);
    if (write) {
        QZOVSettings::setValue(key, qRound64(value * scale));
        return;
    }
    int32_t v = 0;
    if (!loadInt(key, v))
        return;
    // An em above 15000 makes the scale less than 1, so the division can enlarge a stored number
    // past 32 bits. The range test must precede the cast, which is undefined for such a value.
    const double scaled = std::round(v / scale);
    if (scaled >= INT32_MIN && scaled <= INT32_MAX)
        value = int32_t(scaled);
}

// The float form stores the product unrounded, so fractions survive: 0.5 in a 1000 em is kept as
// 7.5.
void exchangeLength(const QString &key, float &value, bool write, double em)
{
    const double scale = kStoreEm / unitSize(em);
    if (write) {
        QZOVSettings::setValue(key, double(value) * scale);
        return;
    }
    if (!QZOVSettings::contains(key))
        return;
    bool ok = false;
    const double v = QZOVSettings::value(key).toDouble(&ok);
    // Testing the quotient, not the stored number, bounds what actually reaches the field.
    if (ok && std::isfinite(v) && std::fabs(v / scale) < 1e9)
        value = float(v / scale);
}

// For values that do not depend on the em, such as angles; a number that is not finite keeps the
// current one.
void exchangeReal(const QString &key, double &value, bool write)
{
    if (write) {
        QZOVSettings::setValue(key, value);
        return;
    }
    if (!QZOVSettings::contains(key))
        return;
    bool ok = false;
    const double v = QZOVSettings::value(key).toDouble(&ok);
    if (ok && std::isfinite(v))
        value = v;
}

// A guideline position keeps its "not set" mark through the scaling.
void exchangePosition(const QString &key, int32_t &value, bool write, double em)
{
    if (write && value == GUIDELINE_UNSET) {
        QZOVSettings::setValue(key, int(GUIDELINE_UNSET));
        return;
    }
    // The mark is compared with the raw stored number, before any scaling. Everything else, a
    // missing key included, goes on to exchangeLength(), which reads the key again.
    if (!write) {
        int32_t v = 0;
        if (loadInt(key, v) && v == GUIDELINE_UNSET) {
            value = v;
            return;
        }
    }
    exchangeLength(key, value, write, em);
}

} // namespace

void exchangeToolSettings(CropParam &p, bool write)
{
    // The crop rectangle is not stored, just the mode.
    exchangeInt(QStringLiteral("/function/crop/mode"), p.mode, write, 0, 1);
}

void exchangeFoldSettings(FoldParam &p, bool write)
{
    exchangeInt(QStringLiteral("/function/fold/mode"), p, write, 1, 11);
}

void exchangeToolSettings(idisconnector_parameter &p, bool write, double em)
{
    exchangeLength(QStringLiteral("/function/idiscon/overlap"), p.overlap, write, em);
}

void exchangeToolSettings(tdisconnector_parameter &p, bool write, double em)
{
    exchangeLength(QStringLiteral("/function/tdiscon/overlap"), p.overlap, write, em);
}

void exchangeToolSettings(ConstructParam &p, bool write)
{
    exchangeInt(QStringLiteral("/function/construct/shape"), p.shape, write, 1, 6);
    exchangeInt(QStringLiteral("/function/construct/poly"), p.poly, write, 0, 255);
    exchangeInt(QStringLiteral("/function/construct/star"), p.star, write, 0, 255);
}

void exchangeToolSettings(QZOVffFuncCharMergeParameter &p, bool write, double em)
{
    const QString key = QStringLiteral("/function/merge/flags");
    if (write) {
        // Mode sits in the low four bits and the width switch in bit 4: mode 3 with the width kept
        // is stored as 19.
        QZOVSettings::setValue(key, (p.mode & 0xF) | (p.keepWidth ? 0x10 : 0));
    } else {
        int32_t flags = 0;
        // A mode above 6 rejects the whole word, so the width switch keeps its value as well.
        if (loadInt(key, flags) && (flags & 0xF) <= 6) {
            p.mode = flags & 0xF;
            p.keepWidth = (flags & 0x10) ? 1 : 0;
        }
    }
    exchangeLength(QStringLiteral("/function/merge/yoff"), p.yoff, write, em);
    exchangeLength(QStringLiteral("/function/merge/xpos"), p.xpos, write, em);
    exchangeLength(QStringLiteral("/function/merge/ypos"), p.ypos, write, em);
}

void exchangeToolSettings(ZovGuidelines &p, bool write, double em)
{
    // Words 8-13 and the two em square switches, one bit each.
    int32_t *switches[] = {&p.showLsb, &p.showRsb, &p.showXmin, &p.showXmax, &p.showCenterWidth,
                           &p.showCenterTotalWidth, &p.showEmSquare, &p.showEmFrame};
    // The bit number is the position in the array above, so reordering the array would change the
    // meaning of flags already stored. With just showLsb and showXmin on, bits 0 and 2 give 5.
    const QString flagsKey = QStringLiteral("/function/gl/flags");
    if (write) {
        int flags = 0;
        for (int n = 0; n < 8; ++n)
            flags |= *switches[n] ? (1 << n) : 0;
        QZOVSettings::setValue(flagsKey, flags);
    } else {
        int32_t flags = 0;
        if (loadInt(flagsKey, flags)) {
            for (int n = 0; n < 8; ++n)
                *switches[n] = (flags >> n) & 1;
        }
    }
    // Each of the eight horizontal and vertical positions has its own key; the entries of the
    // guideline list are not stored here.
    for (int n = 0; n < 8; ++n) {
        exchangePosition(QStringLiteral("/function/gl/hline%1").arg(n), p.horizontalLines[n], write, em);
        exchangePosition(QStringLiteral("/function/gl/vline%1").arg(n), p.verticalLines[n], write, em);
    }
    exchangeLength(QStringLiteral("/function/gl/emsize"), p.emSize, write, em);
    exchangeLength(QStringLiteral("/function/gl/emoffs"), p.emOffsetY, write, em);
    exchangeInt(QStringLiteral("/function/gl/frame"), p.emFramePercent, write, 0, 100);
    // The field is a float, so a double stands in for the exchange. It starts with the current
    // angle, which is therefore kept, though still bounded, when the key is absent.
    double angle = p.italicAngle;
    exchangeReal(QStringLiteral("/function/gl/angle"), angle, write);
    if (!write)
        p.italicAngle = float(boundedItalicAngle(angle));
}

void exchangeToolSettings(StemAdjustParam &p, bool write, double em)
{
    exchangeInt(QStringLiteral("/function/stemadjust/type"), p.type, write, 0, 2);
    static const char *const names[] = {"hstraight", "vstraight", "hcurve", "vcurve", "dstraight"};
    static const char *const groups[] = {"rel", "abs", "fix"};
    for (int g = 0; g < 3; ++g) {
        // Never null here, as g runs over the three kinds that stemadjust_values() knows.
        int32_t *values = stemadjust_values(&p, g);
        for (int n = 0; n < 5; ++n) {
            const QString key = QStringLiteral("/function/stemadjust/%1/%2")
                                    .arg(QLatin1String(groups[g]), QLatin1String(names[n]));
            // The first group holds plain numbers that must not change with the em; the other two
            // hold lengths. For g = 1 and n = 2 the key ends in "abs/hcurve".
            if (g == 0)
                exchangeInt(key, values[n], write);
            else
                exchangeLength(key, values[n], write, em);
        }
    }
}

void exchangeToolSettings(ZovGlAdjustParam &p, bool write)
{
    const QString key = QStringLiteral("/function/gladjust/flags");
    if (write) {
        QZOVSettings::setValue(key, (p.mode & 0xF) | (p.includeFontLines ? 0x10 : 0));
        return;
    }
    int32_t flags = 0;
    // Mode 0 is refused here, unlike in the merge flags, so a stored 0 changes nothing. 18 loads
    // as mode 2 with the font lines included.
    if (loadInt(key, flags) && (flags & 0xF) >= 1 && (flags & 0xF) <= 4) {
        p.mode = flags & 0xF;
        p.includeFontLines = (flags & 0x10) ? 1 : 0;
    }
}

void exchangeModeSettings(const QString &key, int32_t &mode, bool write)
{
    exchangeInt(key, mode, write);
}

void exchangeItalicSettings(double &angle, bool write)
{
    exchangeReal(QStringLiteral("/function/italic/angle"), angle, write);
    // An angle stored beyond the limit is brought back after loading: 120 becomes 80.
    angle = boundedItalicAngle(angle);
}

void exchangeToolSettings(QZOVffFuncCharBkgParam &p, bool write)
{
    const QString key = QStringLiteral("/function/bkg/flags");
    if (write) {
        // Position takes three bits, then one each for match and show: position 2 with show on is
        // stored as 18.
        QZOVSettings::setValue(key, (p.position & 0x7) | (p.match ? 0x8 : 0) | (p.show ? 0x10 : 0));
    } else {
        int32_t flags = 0;
        if (loadInt(key, flags)) {
            // Three bits hold up to 7; a reference past the five would index
            // past the offsets and counts as the left bearing.
            p.position = (flags & 0x7) < QZOVffFuncCharBkgParam::References ? (flags & 0x7) : 0;
            p.match = (flags & 0x8) ? 1 : 0;
            p.show = (flags & 0x10) ? 1 : 0;
        }
    }
    // Offsets are exchanged for every reference, not just the chosen one. Their scale comes from
    // the record's own emSize, which must be set before the call.
    for (int n = 0; n < QZOVffFuncCharBkgParam::References; ++n) {
        exchangeLength(QStringLiteral("/function/bkg/xoff%1").arg(n), p.xoff[n], write, p.emSize);
        exchangeLength(QStringLiteral("/function/bkg/yoff%1").arg(n), p.yoff[n], write, p.emSize);
    }
}

void exchangeToolSettings(QZOVffInterpolParameter &p, bool write, double em)
{
    exchangeInt(QStringLiteral("/function/interpol/fx"), p.fx, write, -5000, 15000);
    exchangeInt(QStringLiteral("/function/interpol/fy"), p.fy, write, -5000, 15000);
    exchangeLength(QStringLiteral("/function/interpol/dx"), p.dx, write, em);
    exchangeLength(QStringLiteral("/function/interpol/dy"), p.dy, write, em);
    exchangeInt(QStringLiteral("/function/interpol/bodysize"), p.bodysize, write, 0, 1 << 20);
    // 0 to 7 covers each combination of the three flag bits.
    exchangeInt(QStringLiteral("/function/interpol/flags"), p.flags, write, 0, 7);
}
