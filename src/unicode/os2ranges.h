#pragma once
// The OS/2 range bits and their computation: single bits of the six range
// words of an OS/2 record (ulUnicodeRange1 to 4, ulCodePageRange1 and 2) by
// one number 0 to 191, and the counts of a font's codes per Unicode block and
// per code-page character set, with the fixed corrections of the code-page
// bits. Reports go to standard output, as the classic range checker's did.
#include "os2rangetable.h"
#include "sfntcmap.h"
#include "sfntos2.h"

#include <cstdint>

// Bit numbers 0 to 127 are the Unicode-range bits, 128 to 191 the code-page
// bits (code-page bit c is number c + 128). A null record or a number
// outside gives 0 and changes nothing.
int OS2RangeSetTest(const Os2Record *record, int n);
// value counts as 0 or 1; 1 when the bit changed, 0 when it already had it.
int OS2RangeSetAssign(Os2Record *record, int n, int value);
int OS2RangeSetSet(Os2Record *record, int n);
int OS2RangeSetClear(Os2Record *record, int n);
// The new state.
int OS2RangeSetToggle(Os2Record *record, int n);

// As above for n below 128 only.
int OS2UnicodeRangeTest(const Os2Record *record, int n);
int OS2UnicodeRangeAssign(Os2Record *record, int n, int value);
int OS2UnicodeRangeSet(Os2Record *record, int n);
int OS2UnicodeRangeClear(Os2Record *record, int n);
int OS2UnicodeRangeToggle(Os2Record *record, int n);

// As above for code-page bit c, that is number c + 128.
int OS2CodePageRangeTest(const Os2Record *record, int c);
int OS2CodePageRangeAssign(Os2Record *record, int c, int value);
int OS2CodePageRangeSet(Os2Record *record, int c);
int OS2CodePageRangeClear(Os2Record *record, int c);
int OS2CodePageRangeToggle(Os2Record *record, int c);

struct CodePageCharSet {
    char *name;     // owned; null for an empty row
    int32_t percent; // share in percent the font must map for the bit
    int32_t count;
    int32_t *chars; // owned, ascending; the computation negates the found ones
};

struct CodePageCharSets {
    int32_t count; // 64
    CodePageCharSet *rows;
};

// The descriptions of the OpenType ulCodePageRange bits.
extern const char *const CodePageRangeNames[64];

// The sixteen filled sets by code-page bit, the others empty; null when
// memory runs out. At a failing fill the sets filled so far are returned.
CodePageCharSets *CodePageCharSetsBuild();
// count codes of source copied, sorted; 1 when memory runs out, else 0.
int CodePageCharSetFill(CodePageCharSet *row, int32_t count, const int32_t *source, const char *name,
                        int32_t percent);
void CodePageCharSetsFree(CodePageCharSets **sets);
// The characters not marked found, eight to a line.
void CodePageCharSetPrintMissing(const CodePageCharSet *set);

// Runs the computation on the codes of one cmap subtable: rows (a copy of
// UnicodeRangeTable, rowCount of them) get their assigned and found counts,
// totals and found (64 entries each, may be null) the size of each code-page
// set and how many of it the font maps. Mode 0 reports, mode 1 also corrects
// the record's version and code-page words and sets *changed. 0, or 1 when
// it cannot run (no memory, no row of bit 57). A code listed twice counts
// once.
int OS2CheckRanges(const char *name, Os2Record *record, const CmapMappingList *codes, int mode, uint16_t *changed,
                   int32_t *totals, int32_t *found, UnicodeRangeRow *rows, int rowCount);

// Every row's number of assigned code points (the Unicode 5.2 name list,
// private use and surrogates included); rows with first and last both 0 or
// below get 0.
void UnicodeRangeCountAssigned(UnicodeRangeRow *rows, int rowCount);
void UnicodeRangePrint(const UnicodeRangeRow *rows, int rowCount);
int UnicodeIsAssigned(int32_t code);
int CodeListContains(int32_t code, const CmapMappingList *codes);
int SortedCodesContain(int32_t code, const int32_t *array, int32_t count);
