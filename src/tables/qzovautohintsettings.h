#pragma once
// Parameters of automatic hinting: stem recognition, the body size the stem
// values are given in, and the key characters of the reference heights.
#include <QString>
#include <cstdint>

class QZOVAutohintSettings
{
public:
    enum Flag : int32_t {
        StraightStems = 0x1,
        CurveStems = 0x2,
        DiagonalStems = 0x4,
        IgnoreBaselines = 0x8,
        // Autohint every unhinted glyph when the glyph data is rebuilt.
        AutohintOnSave = 0x10,
    };
    // Baseline, ascender, x-height, cap height, figure height, each with its
    // overshoot, and the descender.
    static constexpr int ReferenceCount = 11;
    // What a read from the store or the page accepts; anything else keeps
    // the record's value. Codes are Unicode code points, glyph indices 16-bit
    // with -1 for none, the three values font units far beyond any em.
    static constexpr int32_t MaxCode = 0x10FFFF;
    static constexpr int32_t MaxGlyph = 0xFFFF;
    static constexpr double MaxUnits = 1.0e6;
    static bool isValidCode(int32_t code) { return code >= 0 && code <= MaxCode; }
    static bool isValidGlyph(int32_t glyph) { return glyph >= -1 && glyph <= MaxGlyph; }
    static bool isValidUnits(double units) { return units >= 0.0 && units <= MaxUnits; }

    explicit QZOVAutohintSettings(double bodySize);

    // A body size of 0 keeps the current one.
    void setDefaults(double bodySize);

    int32_t flags() const { return m_flags; }
    double bodySize() const { return m_bodySize; }
    double stemTolerance() const { return m_stemTolerance; }
    double stemLength() const { return m_stemLength; }
    // Unicode code per key character, 0 for none.
    const int32_t *referenceCodes() const { return m_referenceCodes; }
    // Glyph index per key character, -1 for none.
    const int32_t *referenceGlyphs() const { return m_referenceGlyphs; }

    // Each returns whether anything changed; the arrays take ReferenceCount
    // entries, a null array changes nothing.
    bool setFlags(int32_t flags);
    bool setBodySize(double bodySize);
    bool setStemTolerance(double stemTolerance);
    bool setStemLength(double stemLength);
    bool setReferenceCodes(const int32_t *codes);
    bool setReferenceGlyphs(const int32_t *glyphs);

    // The record under prefix + "/autohint/..."; a failing write is posted
    // as an "[ERROR] " message.
    void exchange(const QString &prefix, bool write);

    bool operator==(const QZOVAutohintSettings &) const = default;

private:
    int32_t m_flags = 0;
    double m_bodySize = 0.0;
    double m_stemTolerance = 0.0;
    double m_stemLength = 0.0;
    int32_t m_referenceCodes[ReferenceCount] = {};
    int32_t m_referenceGlyphs[ReferenceCount] = {};
};
