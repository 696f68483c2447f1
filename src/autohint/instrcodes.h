#pragma once
// Instruction codes: records of the 26 code kinds appended to a hinting
// glyph's code blocks, renumbered into another glyph's points, and printed.
// Point words count from 0; a value word of 0xFFFF means none.
#include "hintchar.h"

#include <cstdint>

// Checks the record (as many of its four words as the kind holds) and
// appends it unless a record of the kind already starts at its word 0.
// Status: 999 a kind outside 1..26; 998 a point word outside 0..n-1, a
// stem-width index below -1, or a repeated word 0; else AppInst's status.
void insinsbe_stripped(HintGlyph *glyph, const int *n, const int16_t *record, const int *kind, int *status);

// Appends one record, the block growing by one record; the glyph gets its
// 26 blocks first when it has none. 17 without memory (the block as it
// was); a kind outside 1..26 changes nothing. 0 otherwise.
int AppInst(int kind, const int16_t *record, HintGlyph *glyph);

// New blocks at *destination holding the records of source with every
// point word p replaced by the smallest e < n whose map entry is p (low 16
// bits); a record with a point no entry holds is dropped. 0, -1 when a
// record was dropped, 17 without memory (*destination may then hold a
// partly filled array, or null). A null source has no records.
int reinstr(const QjInstrBlock *source, QjInstrBlock **destination, int n, const int *map);

// The 26 blocks on standard output; nothing for null.
void code_blocks_dump(const QjInstrBlock *blocks);

// Which words of a record of the kind are point words (bit w for word w).
int instr_point_words(int kind);
