#pragma once
// Character codes of glyphs in a 'cmap' decoded by SfntExtIntCmapSubtables,
// with every count and offset bounded by the subtable's decoded body.
#include "sfntcmap.h"

#include <cstdint>

// The code that shows glyph in the first format 4 subtable: first the
// segments without range offset in order, (glyph - idDelta) inside the
// segment; when that gives 0, the lowest code of the first segment with a
// range offset whose glyph equals it; else 0.
uint16_t SfntCmapFormat4Lookup(const CmapRawTable *table, uint16_t glyph);

// The same answer for every glyph at once, into codes[65536], for one
// format 4 subtable; a listing of every glyph builds it once instead of
// scanning the segments per glyph. 7002 without memory.
SfntStatus SfntCmapFormat4GlyphCodes(const CmapRawSubtable *subtable, uint16_t *codes);
