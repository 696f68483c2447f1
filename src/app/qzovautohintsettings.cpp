/*
 * Keeps a record of autohinting values and moves it to and from the settings store. The
 * constructor fills it through setDefaults(); the setters go through two helpers that report
 * whether anything changed. exchange() writes the fields directly but reads back through the
 * setters, with the present values as fallback.
 */
#include "qzovautohintsettings.h"

#include "qzovsettings.h"

#include <algorithm>

namespace {

// The autohinter works at 15000 units per em; the defaults are its own
// values scaled to the body size.
constexpr double kHinterUnits = 15000.0;

// The comparison is exact, also for doubles: the smallest difference counts as a change and
// returns true.
template <typename T>
bool assign(T &field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// A null pointer leaves the array alone and returns false, just as equal contents do. Otherwise
// values must hold at least ReferenceCount entries.
bool assignArray(int32_t *field, const int32_t *values)
{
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
    // Zero keeps the size already held. This has to come before the stem values, which are scaled
    // from the size then in force.
    if (bodySize != 0.0)
        m_bodySize = bodySize;
    // For a body size of 1000 the tolerance is 1000 * 10 / 15000, about 0.67, and the length below
    // is 1000 * 500 / 15000, about 33.3.
    m_stemTolerance = m_bodySize * 10.0 / kHinterUnits;
    m_stemLength = m_bodySize * 500.0 / kHinterUnits;
    static constexpr int32_t codes[ReferenceCount] = {0, 0x4F, 0, 0, 0x78, 0x6F,
                                                      0x48, 0x4F, 0x35, 0x30, 0x70};
    std::copy(codes, codes + ReferenceCount, m_referenceCodes);
    std::fill(m_referenceGlyphs, m_referenceGlyphs + ReferenceCount, -1);
}

bool QZOVAutohintSettings::setFlags(int32_t flags)
{
    return assign(m_flags, flags);
}

// Changes the size alone: the stem tolerance and length are not rescaled, as they are in
// setDefaults().
bool QZOVAutohintSettings::setBodySize(double bodySize)
{
    return assign(m_bodySize, bodySize);
}

bool QZOVAutohintSettings::setStemTolerance(double stemTolerance)
{
    return assign(m_stemTolerance, stemTolerance);
}

bool QZOVAutohintSettings::setStemLength(double stemLength)
{
    return assign(m_stemLength, stemLength);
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
    // Keys are numbered from 0: with prefix "/x", entry 3 is kept under "/x/autohint/unc3".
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
        return;
    }

    // A missing key falls back to the value held now, so a partly filled store changes only the
    // fields it contains.
    setFlags(QZOVSettings::value(flagsKey, m_flags).toInt());
    setBodySize(QZOVSettings::value(bodySizeKey, m_bodySize).toDouble());
    setStemTolerance(QZOVSettings::value(stemTolKey, m_stemTolerance).toDouble());
    setStemLength(QZOVSettings::value(stemLenKey, m_stemLength).toDouble());
    // Both arrays are collected in full first because their setters compare and copy all entries
    // at once.
    int32_t codes[ReferenceCount];
    int32_t glyphs[ReferenceCount];
    for (int i = 0; i < ReferenceCount; ++i) {
        codes[i] = QZOVSettings::value(codeKey(i), m_referenceCodes[i]).toInt();
        glyphs[i] = QZOVSettings::value(glyphKey(i), m_referenceGlyphs[i]).toInt();
    }
    setReferenceCodes(codes);
    setReferenceGlyphs(glyphs);
}
