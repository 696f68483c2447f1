#pragma once
// The glyph a character code maps to in the first format 4 subtable of a
// 'cmap' decoded by SfntExtIntCmapSubtables: the other direction of
// SfntCmapFormat4Lookup, with the same bounds on the subtable's body.
#include "sfntcmap.h"

#include <cstdint>

// The first segment whose range holds the code decides, by the format 4 rule
// (idRangeOffset 0: code + idDelta modulo 65536; else the glyphIdArray entry,
// 0 staying 0, plus idDelta), even when that gives 0. No segment, no format 4
// subtable or an entry past the body: 0.
uint16_t SfntCmapFormat4Reverse(const CmapRawTable *table, uint16_t code);
