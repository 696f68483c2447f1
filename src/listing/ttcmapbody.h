#pragma once
// The subtable bodies that the character map lookups read, each bounded by
// the body the listing decoder kept: a count or offset that points past it
// gives no glyph and no code.
#include "sfntcmap.h"

#include <cstdint>

// The first subtable of format, in the order of the encoding records.
const CmapRawSubtable *ttcmapFirstOfFormat(const CmapRawTable *table, uint16_t format);

// Format 2: subHeaderKeys[256], then subHeaders of four words, then
// glyphIndexArray, as host-order words.
struct CmapFormat2Body {
    const uint16_t *w = nullptr;
    uint32_t words = 0;

    explicit CmapFormat2Body(const CmapRawSubtable *s);
    bool valid() const { return words >= 256; }
    // subHeaderKeys[h] / 8, or -1 when that subHeader lies past the body.
    int32_t subHeaderOf(uint32_t high) const;
    uint16_t firstCode(uint32_t s) const { return w[256 + 4 * s]; }
    uint16_t entryCount(uint32_t s) const { return w[256 + 4 * s + 1]; }
    uint16_t idDelta(uint32_t s) const { return w[256 + 4 * s + 2]; }
    uint16_t idRangeOffset(uint32_t s) const { return w[256 + 4 * s + 3]; }
    // The glyph of entry j of subHeader s (0 when the entry is 0 or past the body).
    uint16_t glyphOfEntry(uint32_t s, uint32_t j) const;
    // entryCount of subHeader s cut to the entries the body holds: those past it give no glyph.
    uint32_t entriesInBody(uint32_t s) const;
};

// Format 12: numGroups groups of (startCharCode, endCharCode, startGlyphID),
// the count cut to the groups the body holds.
struct CmapFormat12Body {
    const uint32_t *g = nullptr;
    uint32_t groups = 0;

    explicit CmapFormat12Body(const CmapRawSubtable *s);
    uint32_t start(uint32_t i) const { return g[3 * i]; }
    uint32_t end(uint32_t i) const { return g[3 * i + 1]; }
    uint32_t startGlyph(uint32_t i) const { return g[3 * i + 2]; }
};
