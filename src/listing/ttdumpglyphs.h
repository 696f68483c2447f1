#pragma once
// Listings of TrueType glyph data: the short character listing of 'glyf'
// (one line per glyph), the listing of one glyph with its components or
// contours, its instructions as mnemonics and the absolute coordinates of
// its points, and that listing for every glyph of a font.
//
// Every read stays inside the glyph's bytes and 'glyf': a glyph whose
// 'loca' offsets, end points, flag repeats, coordinates, instruction length
// or component records do not fit ends its listing with the line
// "   damaged glyph data", and the next glyph follows.
#include <cstdint>
#include <cstdio>

struct SfntFont;

// Point types of the outline library.
enum : int16_t {
    TT_START_POINT = 12,
    TT_CORNER_POINT = 13,
    TT_CURVE_POINT = 14,
    TT_TANGENT_POINT = 15,
};

// The raw 'loca' and 'glyf' bytes of a font and the glyphs they hold.
struct TtGlyphTables {
    const uint8_t *loca;
    uint32_t locaLength;
    int16_t indexToLocFormat; // 1: 32-bit offsets; else 16-bit ones times 2
    const uint8_t *glyf;
    uint32_t glyfLength;
    // Glyphs a component may name: the 'maxp' count, at most what 'loca' holds.
    uint32_t glyphCount;
};

// Missing tables: 'head' 3, 'hhea' 7, 'maxp' 5, 'hmtx' 6, 'loca' 4, 'glyf' 8;
// a codec's status when 'cmap', 'head', 'hhea', 'maxp' or 'hmtx' does not
// decode; 10 and 40 for the listing file.
uint16_t ttdumpGlyphSummary(SfntFont *font, const char *path);
// 10, then 3, 4 ('loca' missing, or too short to hold the glyph's two
// offsets: nothing is read then), 8, 40; 0 otherwise, a damaged glyph too.
uint16_t ttdumpGlyph(SfntFont *font, const char *path, uint16_t glyph);
// A banner, then ttdumpGlyph of every glyph; 5 without 'maxp'.
uint16_t ttdumpAllGlyphs(SfntFont *font, const char *path);
// The body of one non-empty glyph's listing: 0, or 7006 when it ended with
// the damaged line.
uint16_t ttdumpGlyphBody(const TtGlyphTables *tables, uint16_t glyph, FILE *f);

// Entries a simple glyph of length bytes needs: its points and one closing
// entry per contour; 0 for a composite glyph or one without contours; -1
// when its header or end points do not read.
int32_t ttGlyphEntryCount(const uint8_t *glyph, uint32_t length);
// Reads a simple glyph into labelled points with absolute coordinates, each
// contour closed by a copy of its first point and started by a point of type
// TT_START_POINT. flags holds a byte per point, the other arrays capacity
// entries. The index of the last entry written; 0 for a composite glyph or
// one without contours; -1 when the glyph is damaged or does not fit.
int32_t ttGlyphLabelledPoints(const uint8_t *glyph, uint32_t length, uint8_t *flags, int16_t *types, float *x,
                              float *y, int32_t capacity);
