#pragma once
// A glyph string with four positioning values per glyph, and the kernels
// that apply one GPOS single or pair adjustment or one GSUB single, multiple
// or ligature substitution subtable at one position of it. The kernels read
// the flattened lists the layout table nodes keep, never table bytes, and do
// no shaping beyond the one subtable (no GDEF classes, lookup flags or
// device corrections). No function prints: every failure is a result, and a
// failed operation leaves the string as it was.
#include "layoutflatlists.h"
#include "layoutlists.h"
#include "layoutmodel.h"

#include <cstdint>

struct LayoutGlyphEntry {
    int32_t glyph;
    int16_t xPlacement;
    int16_t yPlacement;
    int16_t xAdvance;
    int16_t yAdvance;
};

// Positions are relative to first; the length is end - first.
struct LayoutGlyphString {
    uint32_t first;
    uint32_t end;
    uint32_t capacity;
    LayoutGlyphEntry *entries;
};

// String states: 0 valid, 1 no string, 2 end past the capacity, 3 first past
// the end; positions add 4, outside the string (a negative one included).
enum {
    LayoutStringValid = 0,
    LayoutStringNull = 1,
    LayoutStringEndPastCapacity = 2,
    LayoutStringFirstPastEnd = 3,
    LayoutStringOutside = 4,
    LayoutStringNoRoom = 5,
};

// Capacity 256, every entry zero; null without memory for the record, a
// capacity of 0 without memory for the buffer.
LayoutGlyphString *LayoutGlyphStringNew();
// Accepts a null address and a null string; sets *string to null.
void LayoutGlyphStringFree(LayoutGlyphString **string);
// A copy of all capacity entries; null for a null string or without memory.
LayoutGlyphString *LayoutGlyphStringCopy(const LayoutGlyphString *string);
// Raises the capacity to exactly n entries, zeroing the new ones; nothing
// when it holds n already or the buffer cannot grow.
void LayoutGlyphStringGrow(LayoutGlyphString *string, uint32_t n);
int LayoutGlyphStringCheck(const LayoutGlyphString *string);
int LayoutGlyphStringCheckPosition(const LayoutGlyphString *string, int32_t position);
// 0 for an invalid string.
uint32_t LayoutGlyphStringLength(const LayoutGlyphString *string);
// Sets the length to n, clamped to the capacity reached; entries that come
// in keep what the buffer holds. A negative n or an invalid string changes
// nothing. Returns the length.
uint32_t LayoutGlyphStringSetLength(LayoutGlyphString *string, int32_t n);
// n > 0 inserts n zero entries at position (appends them, as the buffer
// holds them, at or past the end); n < 0 removes -n entries from position.
// Returns n, or 0 when nothing changed.
int32_t LayoutGlyphStringInsert(LayoutGlyphString *string, int32_t position, int32_t n);
// -1 outside the string.
int32_t LayoutGlyphStringGetGid(const LayoutGlyphString *string, int32_t position);
void LayoutGlyphStringSetGid(LayoutGlyphString *string, int32_t position, int32_t glyph);
// Each given output is set, to 0 outside the string.
void LayoutGlyphStringGetPos(const LayoutGlyphString *string, int32_t position, int16_t *xPlacement,
                             int16_t *yPlacement, int16_t *xAdvance, int16_t *yAdvance);
void LayoutGlyphStringSetPos(LayoutGlyphString *string, int32_t position, int16_t xPlacement, int16_t yPlacement,
                             int16_t xAdvance, int16_t yAdvance);

// True for a null record or one whose placements and advances are all 0.
bool LayoutValueRecordIsEmpty(const ValueRecord *record);
// The lowest index holding glyph, -1 when none or for a null list.
int32_t LayoutCoverageIndex(const CoverageIndexList *coverage, int32_t glyph);
// -1 when coverage is given and lacks glyph; else the lowest class 1 ..
// count - 1 whose list holds it; else 0 (class 0's list is never searched).
int32_t LayoutGlyphClass(const CoverageIndexListList *classes, const CoverageIndexList *coverage, int32_t glyph);

// Kernels: 1-4 a string state of the position, -1 the subtable does not
// apply here, 0 applied.
int LayoutApplySingleAdjustment(const GPOSLut1GIDValueList *list, LayoutGlyphString *string, int32_t position);
// 0 does not apply (no list, not covered, no entry); 1-4 the state of the
// position or the next; an entry matched: -1 both records empty, -2 the
// first added, -3 the second, -4 both. Coverage and class definitions are
// optional (format 1 compares glyph ids).
int LayoutApplyPairAdjustment(const CoverageIndexList *coverage, const CoverageIndexListList *classDef1,
                              const CoverageIndexListList *classDef2, const GPOSLut2PairList *list,
                              LayoutGlyphString *string, int32_t position);
int LayoutApplySingleSubstitution(const GSUBLut1GIDSUBList *list, LayoutGlyphString *string, int32_t position);
// Sequence i replaces the glyph at coverage index i; a covered glyph without
// a sequence does not apply. 5 when the string cannot take the sequence.
int LayoutApplyMultipleSubstitution(const CoverageIndexList *coverage, const SequenceTable *sequences,
                                    uint32_t sequenceCount, LayoutGlyphString *string, int32_t position);
// The first ligature of the list whose components all match from position
// on; 5 when the components cannot be removed.
int LayoutApplyLigatureSubstitution(const GSUBLut4LigatureList *list, LayoutGlyphString *string, int32_t position);
