#pragma once
// Character codes of glyphs in a 'cmap' decoded by SfntExtIntCmapSubtables,
// with every count and offset bounded by the subtable's decoded body.
#include "sfntcmap.h"

#include <cstdint>

// The code that shows glyph in the first format 4 subtable: first the
// segments without range offset in order, (glyph - idDelta) inside the
// segment; when that gives 0, the lowest code of the first segment with a
// range offset whose glyph equals it; else 0. Segments that share their
// words cost no more than sorting the body once.
uint16_t SfntCmapFormat4Lookup(const CmapRawTable *table, uint16_t glyph);

// The same answer for every glyph at once, into codes[65536], for one
// format 4 subtable; a listing of every glyph builds it once instead of
// scanning the segments per glyph. 7002 without memory.
SfntStatus SfntCmapFormat4GlyphCodes(const CmapRawSubtable *subtable, uint16_t *codes);

// The code of glyph through the first format 12 subtable (the first group
// whose glyph range holds it; none gives 0 without looking further), else
// through SfntCmapFormat4Lookup.
uint32_t SfntCmapLookup(const CmapRawTable *table, uint16_t glyph);

// The code of glyph in the first format 2 subtable: subHeaders by index,
// entries in order, the code formed with the smallest high byte that selects
// the subHeader; a code of 0 counts as not found. 0 when none.
uint16_t SfntCmapFormat2Lookup(const CmapRawTable *table, uint16_t glyph);

// The first code 0 to 255 whose byte in the first format 0 subtable is glyph.
uint16_t SfntCmapFormat0Lookup(const CmapRawTable *table, uint16_t glyph);

// Every code of glyph, up to capacity of them, into codes: each format 12
// group that holds it, or else the one code of SfntCmapFormat4Lookup.
// Returns how many were stored.
uint32_t SfntCmapLookupAll(const CmapRawTable *table, uint16_t glyph, uint32_t capacity, uint32_t *codes);

// The selectors of every format 14 record whose Default UVS ranges hold
// code, in table order. 0; 1 as soon as one more than capacity matched.
int SfntCmapDefaultUvsSelectors(const CmapRawTable *table, uint32_t code, uint32_t *selectors, uint32_t capacity,
                                uint32_t *count);

// The (selector, glyph) pairs of every Non-Default UVS mapping of code, in
// table order, into the two arrays. 0; 1 past capacity as above.
int SfntCmapNonDefaultUvsGlyphs(const CmapRawTable *table, uint32_t code, uint32_t *selectors, uint32_t *glyphs,
                                uint32_t capacity, uint32_t *count);
