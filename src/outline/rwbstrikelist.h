#pragma once
// The dynamic array callbacks of the embedded-bitmap strikes as the bitmap
// tools see them: a table record's strikes, a strike's glyph entries (its
// strike list), and a strike list held on its own, the tools' working copy.
// Element sizes are those of the 64-bit records. Clipboard blocks made here
// carry no raw pointers: an entry travels with its own image bytes, never
// with an address into another table's data.
#include "dynarray.h"
#include "sfntebdt.h"

#include <cstdint>

// A strike's glyphs held apart from any strike.
struct EblcStrikeList {
    uint32_t flags; // EBLC_STATE_REBUILD
    uint32_t glyphCount;
    EblcGlyphEntry *glyphs;
};

// Owner: an EblcRecord; member 0 its strikes.
dynArray *tteblcBitmapSizeTableAccessor(void *table, int index, dynArray *d, int mode);
// Owner: an EblcStrike; member 0 its glyph entries.
dynArray *tteblcBitmapSizeChildAccessor(void *strike, int index, dynArray *d, int mode);
// Owner: an EblcStrikeList; member 0 its glyph entries.
dynArray *tteblcStrikeListAccessor(void *list, int index, dynArray *d, int mode);
// Element callback of strikes: a new strike is a 1-bit horizontal strike
// that the encoder rebuilds.
void tteblcBitmapSizeInit(void *strike, int mode);

// dynArrayMemberCopyRange over one of the three accessors above, with every
// pointer field of the elements in the block zeroed. Status 5 for another
// accessor, 6 when the written block does not walk as the accessor's
// shape, otherwise that of the copy.
SfntStatus tteblcCopyRange(void *out, uint32_t *size, void *owner, DynArrayAccessor accessor, uint32_t first,
                           uint32_t n);
