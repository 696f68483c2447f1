/*
 * Keeps one record of autohinting parameters, fills it with defaults scaled to the body size, and
 * moves it to or from the settings store. Loading goes through the same setters that callers use.
 * The current members serve as fallbacks for the read, so the defaults set by the constructor are
 * what a missing key leaves in place.
 */
#include "qzovautohintsettings.h"

#include "qzovsettings.h"
#include "qzovsettingsfields.h"

#include <algorithm>

namespace {

// The autohinter works at 15000 units per em; the defaults are its own
// values scaled to the body size.
constexpr double kHinterUnits = 15000.0;

bool assignArray(int32_t *field, const int32_t *values)
{
    // The null test has to come first because std::equal reads through values.
    if (!values || std::equal(values, values + QZOVAutohintSettings::ReferenceCount, field))
        return false;
    std::copy(values, values + QZOVAutohintSettings::ReferenceCount, field);
    return true;
}

} // namespace

QZOVAutohintSettings::QZOVAutohintSettings(double bodySize)
{
    setDefaults(bodySize);
}

void QZOVAutohintSettings::setDefaults(double bodySize)
{
    m_flags = StraightStems | CurveStems;
    // A constructor argument of 0 leaves the initial 0.0 here, and both stem values below then
    // become 0 as well.
    if (bodySize != 0.0)
        m_bodySize = bodySize;
    // For a body size of 1000 this gives about 0.67, and the stem length comes to about 33.3.
    m_stemTolerance = m_bodySize * 10.0 / kHinterUnits;
    m_stemLength = m_bodySize * 500.0 / kHinterUnits;
    static constexpr int32_t codes[ReferenceCount] = {0, 0x4F, 0, 0, 0x78, 0x6F,
                                                      0x48, 0x4F, 0x35, 0x30, 0x70};
    std::copy(codes, codes + ReferenceCount, m_referenceCodes);
    // Glyph index 0 is a valid index, so the empty slots are marked with -1 instead.
    std::fill(m_referenceGlyphs, m_referenceGlyphs + ReferenceCount, -1);
}

bool QZOVAutohintSettings::setFlags(int32_t flags)
{
    return assignField(m_flags, flags);
}

bool QZOVAutohintSettings::setBodySize(double bodySize)
{
    // The stem values are not rescaled here; only setDefaults derives them from the body size.
    return assignField(m_bodySize, bodySize);
}

bool QZOVAutohintSettings::setStemTolerance(double stemTolerance)
{
    return assignField(m_stemTolerance, stemTolerance);
}

bool QZOVAutohintSettings::setStemLength(double stemLength)
{
    return assignField(m_stemLength, stemLength);
}

bool QZOVAutohintSettings::setReferenceCodes(const int32_t *codes)
{
    return assignArray(m_referenceCodes, codes);
}

bool QZOVAutohintSettings::setReferenceGlyphs(const int32_t *glyphs)
{
    return assignArray(m_referenceGlyphs, glyphs);
}

void QZOVAutohintSettings::exchange(const QString &prefix, bool write)
{
    const QString flagsKey = prefix + QLatin1String("/autohint/flags");
    const QString bodySizeKey = prefix + QLatin1String("/autohint/bodysize");
    const QString stemTolKey = prefix + QLatin1String("/autohint/stemtol");
    const QString stemLenKey = prefix + QLatin1String("/autohint/stemlen");
    // The slot number ends the key, so the codes run from unc0 to unc10 under the prefix.
    auto codeKey = [&prefix](int i) {
        return prefix + QLatin1String("/autohint/unc") + QString::number(i);
    };
    auto glyphKey = [&prefix](int i) {
        return prefix + QLatin1String("/autohint/gid") + QString::number(i);
    };

    if (write) {
        QZOVSettings::setValue(flagsKey, m_flags);
        QZOVSettings::setValue(bodySizeKey, m_bodySize);
        QZOVSettings::setValue(stemTolKey, m_stemTolerance);
        QZOVSettings::setValue(stemLenKey, m_stemLength);
        for (int i = 0; i < ReferenceCount; ++i) {
            QZOVSettings::setValue(codeKey(i), m_referenceCodes[i]);
            QZOVSettings::setValue(glyphKey(i), m_referenceGlyphs[i]);
        }
        settingsWritten(prefix + QLatin1String("/autohint"));
        return;
    }

    setFlags(settingsInt(flagsKey, m_flags));
    setBodySize(settingsDouble(bodySizeKey, m_bodySize, 0.0, MaxUnits));
    setStemTolerance(settingsDouble(stemTolKey, m_stemTolerance, 0.0, MaxUnits));
    setStemLength(settingsDouble(stemLenKey, m_stemLength, 0.0, MaxUnits));
    // The values are gathered in local arrays so that each setter compares and replaces a whole
    // array at once. The fallback is taken slot by slot, so one unusable stored entry leaves the
    // others effective.
    int32_t codes[ReferenceCount];
    int32_t glyphs[ReferenceCount];
    for (int i = 0; i < ReferenceCount; ++i) {
        codes[i] = settingsInt(codeKey(i), m_referenceCodes[i], 0, MaxCode);
        // The lower bound is -1, not 0, so that an empty slot survives being written and read
        // back.
        glyphs[i] = settingsInt(glyphKey(i), m_referenceGlyphs[i], -1, MaxGlyph);
    }
    setReferenceCodes(codes);
    setReferenceGlyphs(glyphs);
}
