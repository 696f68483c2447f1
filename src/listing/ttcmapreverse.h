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

// The glyph of code through the first format 12 subtable (low 16 bits of
// the group's glyph; no group gives 0), else SfntCmapFormat4Reverse for
// codes up to 0xFFFF; larger codes without format 12 give 0.
uint16_t SfntCmapReverse(const CmapRawTable *table, uint32_t code);

// Format 2: the subHeader that the high byte selects; a low byte outside
// its entries, an entry past the body or an entry 0 give 0.
uint16_t SfntCmapFormat2Reverse(const CmapRawTable *table, uint16_t code);

// Format 0: the byte of codes 1 to 255; code 0 and larger codes give 0.
uint16_t SfntCmapFormat0Reverse(const CmapRawTable *table, uint16_t code);
