#pragma once
// The pieces every AAT and variation lister shares: lines written without a
// flush per line (the listing is flushed when it is closed), the AAT lookup
// and state tables with their listings, the names of AAT feature types and
// settings, and the numbers under which one glyph is known.
//
// Every reader works through a bounds-checked cursor over the table's bytes:
// a count or offset that reaches past them gives 7006, a failed allocation
// 7002, and what was read stays attached for the free operation.
#include "sfntcursor.h"
#include "sfntstatus.h"

#include <cstdint>
#include <cstdio>

struct SfntFont;
struct SfntTableEntry;
struct ChaTable;

// A line: the formatted text and a line feed, no flush.
void aatLine(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Text without a line feed.
void aatText(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
void aatEmpty(FILE *f, int count = 1);
// Rule of 40 asterisks, the title, the rule, an empty line, and with an
// entry its Offset and Length lines and an empty line.
void aatBanner(FILE *f, const char *title, const SfntTableEntry *entry);
// Closes f: 40 when that fails, else status.
uint16_t aatClose(FILE *f, uint16_t status);
double aatFixed(int32_t value);
// The 'name' table of one listing, decoded once: a listing of many features
// or tracks asks for many names.
struct NameTable;
struct AatNames {
    SfntFont *font;
    NameTable *names;
    bool decoded;
    char text[512];
};
AatNames aatNames(SfntFont *font);
void aatNamesFree(AatNames *names);
// The text of the first record of nameId, cut to the 512-byte buffer, bytes
// 0x80 and above as blanks; empty when none or without 'name'.
const char *aatName(AatNames *names, int nameId);

// One unit of a lookup table, its fields in native order.
struct AatLookupUnit {
    uint16_t first;  // formats 2, 4: lastGlyph; format 6: glyph
    uint16_t second; // formats 2, 4: firstGlyph
    uint32_t value;  // the value (format 4: the offset of the value array)
    uint16_t extra;  // format 4 with unit size 8: the further word
};

struct AatLookupTable {
    uint16_t format;
    // Formats 2, 4, 6: the binary search header (unitSize, nUnits,
    // searchRange, entrySelector, rangeShift); format 8: firstGlyph,
    // glyphCount and the values; null otherwise.
    uint16_t *header;
    uint32_t headerCount;
    AatLookupUnit *units; // nUnits units, format 4 one more when present
    uint32_t unitSize;
    // Formats 2, 4, 6: the units read (0 when the unit size is too small
    // for the format's fields); format 8: glyphCount + 2.
    uint32_t nUnits;
};

// Reads the lookup table whose format word the cursor has just passed; the
// cursor ends behind the table. 0, 7002 or 7006.
SfntStatus aatLookupTableRead(SfntCursor *cursor, uint16_t format, AatLookupTable *table);
void aatLookupTableFree(AatLookupTable *table);
// Format 6: the value of unit index into *value; otherwise value stays.
uint16_t aatLookupUnitValue(uint32_t index, const AatLookupTable *table, uint32_t *value);
// The name of a lookup format in the listings.
const char *aatLookupFormatName(uint16_t format);
// The segment rows of a format 2 or 4 lookup, the generic and the 'mort'
// listing alike (format 2 values of unit size 8 signed).
void aatListSegmentUnits(FILE *file, const AatLookupTable *table, uint16_t format);
// With a null file, opens path for appending and closes it: 0, 10 or 40.
uint16_t ttdumpAatLookupTable(FILE *file, const char *path, const AatLookupTable *table);

struct AatClassSubtable {
    uint16_t firstGlyph;
    uint16_t nGlyphs;
    uint8_t *classes;
};

struct AatStateArray {
    uint8_t *rows; // numStates * stateSize bytes
    void *unused;
};

struct AatStateEntry {
    uint16_t newState;
    uint16_t flags;
};

struct AatStateTable {
    uint16_t stateSize;
    uint16_t classTable;
    uint16_t stateArray;
    uint16_t entryTable;
    AatClassSubtable *classSubtable;
    AatStateArray *states;
    AatStateEntry *entries;
    uint32_t numStates;
    uint32_t numEntries;
};

// The number of states and of entries of a state table header within
// tableLength bytes: no states for stateSize 0 or an end below stateArray,
// no entries for an entry table at or past the end.
uint32_t aatStateCount(uint16_t stateSize, uint16_t stateArray, uint16_t entryTable, uint32_t tableLength);
uint32_t aatEntryCount(uint16_t entryTable, uint32_t tableLength);
// Reads the state table at the cursor's position (the cursor does not move);
// tableLength bounds it, and so do the cursor's bytes. 0, 7002 or 7006.
SfntStatus aatStateTableRead(const SfntCursor *cursor, AatStateTable **table, uint32_t tag, uint32_t tableLength);
void aatStateTableFree(AatStateTable **table);
uint16_t ttdumpAatStateTable(FILE *file, const AatStateTable *table, uint32_t tableLength);

const char *aatFeatureTypeName(uint16_t type);
const char *aatFeatureSettingName(uint16_t type, uint16_t setting);
void ttdumpAatFeatureSetting(FILE *file, uint16_t type, uint16_t setting);

// The program-wide CHA table the glyph numbers are looked up in; null (the
// state before the application sets it) finds nothing, as an empty table.
void aatSetChaTable(const ChaTable *table);
// Fills in the numbers of one glyph from the first non-zero of them: 0, 9
// without 'cmap', or the cmap decoder's status (the numbers unchanged).
uint16_t aatGlyphNumbers(SfntFont *font, uint16_t *glyph, int32_t *zovNumber, int16_t *quickDrawCode,
                         uint16_t *sjisCode, int32_t *unicodeValue, int32_t *verticalZovNumber);
