/*
 * Supplies what the AAT table listers share: text output, names from the font, and the reading,
 * printing and releasing of lookup tables and state tables. The readers copy font data through a
 * cursor into heap arrays, the dump functions print those arrays and the free functions release
 * them. A reader can fail with its structure half built, so the free function is needed after an
 * error too, and the dump functions test pointers before following them. Reader status is 0 for
 * success, 7002 for a failed allocation and 7006 for data that is too short. Feature names come
 * from fixed arrays and need no font.
 */
#include "aatcommon.h"

#include "sfntfile.h"
#include "sfntnum.h"
#include "ttdumpreaders.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Adds no line break, unlike aatLine, so a row can be put together from several calls.
void aatText(FILE *f, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
}

void aatLine(FILE *f, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
}

void aatEmpty(FILE *f, int count)
{
    for (int i = 0; i < count; ++i)
        fputc('\n', f);
}

// entry may be null, in which case the offset and length lines are left out.
void aatBanner(FILE *f, const char *title, const SfntTableEntry *entry)
{
    static const char rule[] = "   ****************************************";
    aatLine(f, "%s", rule);
    // The title goes through %s, so a percent sign in it is printed and not taken as a conversion.
    aatLine(f, "%s", title);
    aatLine(f, "%s", rule);
    aatEmpty(f);
    if (entry) {
        aatLine(f, "   Offset: %8d", int(entry->offset));
        aatLine(f, "   Length: %8d", int(entry->length));
        aatEmpty(f);
    }
}

// fclose writes out what is still buffered, so a full disk may show only here; 40 then replaces
// the status passed in.
uint16_t aatClose(FILE *f, uint16_t status)
{
    return fclose(f) == 0 ? status : 40;
}

// Takes a 16.16 fixed-point number: 0x00018000 gives 1.5.
double aatFixed(int32_t value)
{
    double d;
    SfntFixedToDouble(value, &d);
    return d;
}

// Only notes the font; the name table is decoded at the first aatName call. The result has to go
// to aatNamesFree in the end.
AatNames aatNames(SfntFont *font)
{
    AatNames n{};
    n.font = font;
    return n;
}

void aatNamesFree(AatNames *n)
{
    SfntFreeName(&n->names);
}

// Returns the first record with this ID in table order, without regard to its platform or
// language, or an empty text when there is none. The text lives in n, so the next call with the
// same n overwrites it.
const char *aatName(AatNames *n, int nameId)
{
    n->text[0] = '\0';
    if (!n->decoded) {
        // Set before the attempt, so a font with a missing or broken name table is tried once and
        // not again for each name.
        n->decoded = true;
        SfntTableEntry *entry = nullptr;
        if (n->font && SfntFindTable(n->font, SfntStringToTag("name"), &entry)
            && SfntNameTableDecode(entry->data, entry->length, &n->names) != 0)
            SfntFreeName(&n->names);
    }
    for (uint16_t i = 0; n->names && i < n->names->count; ++i) {
        if (n->names->records[i].nameID != nameId)
            continue;
        const auto *s = reinterpret_cast<const char *>(n->names->records[i].string);
        size_t k = 0;
        // Bytes from 0x80 up become spaces, so 43 61 66 E9 gives "Caf" and a space. The copy ends
        // at a zero byte or one short of the buffer's size, which leaves room for the terminator.
        for (; s && s[k] && k + 1 < sizeof n->text; ++k)
            n->text[k] = (uint8_t(s[k]) & 0x80) ? ' ' : s[k];
        n->text[k] = '\0';
        break;
    }
    return n->text;
}

// Lookup tables.

SfntStatus aatLookupTableRead(SfntCursor *c, uint16_t format, AatLookupTable *t)
{
    *t = AatLookupTable{};
    t->format = format;
    // Format 0 has neither header nor count, so nothing is read here and the cursor stays on the
    // first value.
    if (format == 0) {
        t->unitSize = 2;
        return 0;
    }
    if (format == 8) {
        // The glyph count is the second word, so it is read ahead and the cursor put back to copy
        // header and values in one run. With a count of 3, words is 5 and the values land in
        // header[2] to header[4].
        const size_t start = c->pos;
        sfntU16(c);
        const uint16_t glyphCount = sfntU16(c);
        if (c->failed || !sfntSeek(c, start))
            return 7006;
        // Wide: a glyph count of 65534 or more must not wrap to a short array.
        const uint32_t words = uint32_t(glyphCount) + 2;
        if (!sfntFits(c, size_t(words) * 2))
            return 7006;
        t->header = static_cast<uint16_t *>(malloc(size_t(words) * 2));
        if (!t->header)
            return 7002;
        t->headerCount = words;
        for (uint32_t i = 0; i < words; ++i)
            t->header[i] = sfntU16(c);
        t->unitSize = 2;
        // Counts the two leading words as well as the values.
        t->nUnits = words;
        return 0;
    }
    // Other formats succeed with only the format recorded and the cursor unmoved.
    if (format != 2 && format != 4 && format != 6)
        return 0;
    // The binary search header is five 16-bit words, 10 bytes: unit size, unit count, search
    // range, entry selector and range shift.
    if (!sfntFits(c, 10))
        return 7006;
    t->header = static_cast<uint16_t *>(malloc(10));
    if (!t->header)
        return 7002;
    t->headerCount = 5;
    for (int i = 0; i < 5; ++i)
        t->header[i] = sfntU16(c);
    t->unitSize = t->header[0];
    const uint32_t stated = t->header[1];
    // A unit too small for its format's fields holds nothing to read.
    const uint32_t least = format == 6 ? 4 : 6;
    // This still counts as success and keeps the header, so the listing can show it; units stays
    // null and nUnits 0.
    if (t->unitSize < least)
        return 0;
    // The header has just been read within bounds, so pos is not beyond length and the subtraction
    // cannot wrap.
    if (uint64_t(stated) * t->unitSize > c->length - c->pos)
        return 7006;
    // Format 4 reads its terminating segment too, when it is there.
    const bool terminator = format == 4 && uint64_t(stated + 1) * t->unitSize <= c->length - c->pos;
    // With 3 stated units of 6 bytes and 24 bytes left, a fourth unit is read; with 20 bytes left,
    // only the three are.
    const uint32_t count = stated + (terminator ? 1 : 0);
    // One spare zeroed unit means that a count of 0 still asks for memory, so a null result can
    // only mean failure.
    t->units = static_cast<AatLookupUnit *>(calloc(size_t(count) + 1, sizeof(AatLookupUnit)));
    if (!t->units)
        return 7002;
    const size_t base = c->pos;
    for (uint32_t i = 0; i < count; ++i) {
        // Each unit gets its own cursor at a multiple of the unit size, so units longer than the
        // fields read here do not shift the ones after them.
        SfntCursor u = sfntCursor(c->data, c->length, base + size_t(i) * t->unitSize);
        AatLookupUnit &unit = t->units[i];
        if (format == 6) {
            unit.first = sfntU16(&u);
            // The value's width follows from the unit size: after the 2-byte glyph, a 4-byte unit
            // leaves 16 bits and a 6-byte unit 32. Other sizes give 0.
            unit.value = t->unitSize == 4 ? sfntU16(&u) : t->unitSize == 6 ? sfntU32(&u) : 0;
        } else {
            // Segments store their last glyph before their first, so unit.first is the upper end
            // of the range and unit.second the lower.
            unit.first = sfntU16(&u);
            unit.second = sfntU16(&u);
            if (format == 4) {
                unit.value = sfntU16(&u);
                if (t->unitSize == 8)
                    unit.extra = sfntU16(&u);
            } else {
                // Two glyphs take 4 bytes, so a 6-byte unit leaves a 16-bit value and an 8-byte
                // unit a 32-bit one.
                unit.value = t->unitSize == 6 ? sfntU16(&u) : t->unitSize == 8 ? sfntU32(&u) : 0;
            }
        }
    }
    // Leaves out the terminating segment, so loops up to nUnits do not list it, though the cursor
    // below is moved past it.
    t->nUnits = stated;
    sfntSeek(c, base + size_t(count) * t->unitSize);
    return 0;
}

// Frees the arrays but not the structure itself, which may be a member of another table, as in
// 'bsln'. Resetting it makes a second call harmless.
void aatLookupTableFree(AatLookupTable *t)
{
    if (!t)
        return;
    free(t->header);
    free(t->units);
    *t = AatLookupTable{};
}

// index is a position in the unit array, not a glyph. For anything but a format 6 unit of 4 or 6
// bytes, *value is left untouched and the result is still 0, so the caller must give it a default
// beforehand.
uint16_t aatLookupUnitValue(uint32_t index, const AatLookupTable *t, uint32_t *value)
{
    if (t->format == 6 && t->units && index < t->nUnits && (t->unitSize == 4 || t->unitSize == 6))
        *value = t->units[index].value;
    return 0;
}

const char *aatLookupFormatName(uint16_t format)
{
    static const char *const names[8] = {"Simple array format", "Unknown", "Segment single format", "Unknown",
                                          "Segment array format", "Unknown", "Single Table format", "Unknown"};
    return format < 8 ? names[format] : "unknown";
}

void aatListSegmentUnits(FILE *f, const AatLookupTable *t, uint16_t format)
{
    aatLine(f, "   LastGlyph:    FirstGlyph:    Value:");
    aatLine(f, "   -----------------------------------");
    aatEmpty(f);
    for (uint32_t i = 0; t->units && i < t->nUnits; ++i) {
        const AatLookupUnit &u = t->units[i];
        // A 32-bit value is shown signed, so 0xFFFFFFFE prints as -2, while the 16-bit value
        // 0xFFFE prints as 65534.
        const int value = format == 2 && t->unitSize == 8 ? int(int32_t(u.value)) : int(u.value);
        aatLine(f, "   %6d         %6d       %6d", int(u.first), int(u.second), value);
    }
}

// Writes to the given stream and leaves it open; without one it opens path for appending, after
// any text already there, and closes it itself. Returns 10 when the file cannot be opened and 40
// when closing fails.
uint16_t ttdumpAatLookupTable(FILE *file, const char *path, const AatLookupTable *t)
{
    FILE *f = file;
    if (!f) {
        f = path ? fopen(path, "a+") : nullptr;
        if (!f)
            return 10;
    }
    aatLine(f, "   Lookup Table Format %d ('%s')", int(t->format), aatLookupFormatName(t->format));
    aatLine(f, "   ------------------------------------------------");
    aatEmpty(f);
    const uint16_t format = t->format;
    if (format == 0) {
        aatLine(f, "   Glyph:    Value:");
        aatLine(f, "   ----------------");
        aatEmpty(f);
    } else if ((format == 2 || format == 4 || format == 6) && t->header) {
        aatLine(f, "   Binary Search Header");
        aatLine(f, "   --------------------");
        aatEmpty(f);
        aatLine(f, "   UnitSize:       %6d", int(t->header[0]));
        aatLine(f, "   NUnits:         %6d", int(t->header[1]));
        aatLine(f, "   SearchRange:    %6d", int(t->header[2]));
        aatLine(f, "   EntrySelector:  %6d", int(t->header[3]));
        aatLine(f, "   RangeShift:     %6d", int(t->header[4]));
        aatEmpty(f);
    } else {
        aatEmpty(f);
        aatLine(f, "   LookupTable Format %d not supported !", int(format));
        aatEmpty(f);
    }
    if ((format == 2 || format == 4) && t->header) {
        aatListSegmentUnits(f, t, format);
    } else if (format == 6 && t->header) {
        aatLine(f, "   Entry:    Glyph:    Value:");
        aatLine(f, "   --------------------------");
        aatEmpty(f);
        // units can be null although the header was read, when the unit size was too small; then
        // only the headings appear.
        for (uint32_t i = 0; t->units && i < t->nUnits; ++i)
            aatLine(f, "   %6d    %6d    %6d", int(i), int(t->units[i].first), int(t->units[i].value));
    }
    aatEmpty(f, 2);
    return file ? 0 : aatClose(f, 0);
}

// State tables.

uint32_t aatStateCount(uint16_t stateSize, uint16_t stateArray, uint16_t entryTable, uint32_t tableLength)
{
    // The states run up to the entry table, or to the end of the table when there is none, and a
    // partial last row is dropped. With a state size of 6, states at 20 and entries at 45, 25
    // bytes give 4 states.
    const uint32_t end = entryTable ? entryTable : tableLength;
    if (stateSize == 0 || stateArray == 0 || end < stateArray)
        return 0;
    return (end - stateArray) / stateSize;
}

uint32_t aatEntryCount(uint16_t entryTable, uint32_t tableLength)
{
    if (entryTable == 0 || entryTable >= tableLength)
        return 0;
    // An entry is two 16-bit words and the entries run to the end of the table. With entries at 40
    // in a table of 103 bytes, 63 is rounded down to 62, which holds 15 whole entries.
    return ((tableLength - entryTable) & ~1u) / 4;
}

// Reads from the cursor's position without moving it. The table is handed out before anything is
// checked, so after an error the caller must still release it with aatStateTableFree.
SfntStatus aatStateTableRead(const SfntCursor *cursor, AatStateTable **out, uint32_t, uint32_t tableLength)
{
    auto *t = static_cast<AatStateTable *>(calloc(1, sizeof(AatStateTable)));
    *out = t;
    if (!t)
        return 7002;
    const size_t start = cursor->pos;
    // A stated length beyond the data is cut to what is there, and the counts below are worked out
    // from the shortened length.
    const size_t room = cursor->pos <= cursor->length ? cursor->length - cursor->pos : 0;
    if (tableLength > room)
        tableLength = uint32_t(room);
    // The new cursor starts at the state table, because the offsets in its header count from there
    // and not from the start of the surrounding table.
    SfntCursor c = sfntCursor(cursor->data + start, tableLength);
    t->stateSize = sfntU16(&c);
    t->classTable = sfntU16(&c);
    t->stateArray = sfntU16(&c);
    t->entryTable = sfntU16(&c);
    if (c.failed)
        return 7006;
    // An offset of 0 means that the part is absent, which is no error; its pointer just stays
    // null.
    if (t->classTable) {
        t->classSubtable = static_cast<AatClassSubtable *>(calloc(1, sizeof(AatClassSubtable)));
        if (!t->classSubtable)
            return 7002;
        SfntCursor k = sfntCursor(c.data, c.length, t->classTable);
        t->classSubtable->firstGlyph = sfntU16(&k);
        const uint16_t n = sfntU16(&k);
        // The class array has one byte for each glyph, so n is also its size in bytes.
        if (k.failed || !sfntFits(&k, n))
            return 7006;
        // malloc(0) may return null, which would look like a lack of memory, so an empty array
        // still asks for one byte.
        t->classSubtable->classes = static_cast<uint8_t *>(malloc(n ? n : 1));
        if (!t->classSubtable->classes)
            return 7002;
        memcpy(t->classSubtable->classes, k.data + k.pos, n);
        t->classSubtable->nGlyphs = n;
    }
    if (t->stateArray) {
        const uint32_t states = aatStateCount(t->stateSize, t->stateArray, t->entryTable, tableLength);
        printf("numStates: %d\n", int(states));
        t->states = static_cast<AatStateArray *>(calloc(1, sizeof(AatStateArray)));
        if (!t->states)
            return 7002;
        const uint64_t bytes = uint64_t(states) * t->stateSize;
        // The number of states comes from the entry table's offset, which may lie beyond the data.
        // With a state size of 4, states at 100 and entries at 500 in a table of 200 bytes, 100
        // states would need 400 bytes, and the read stops with 7006.
        if (!sfntRangeFits(&c, t->stateArray, bytes))
            return 7006;
        t->states->rows = static_cast<uint8_t *>(malloc(bytes ? size_t(bytes) : 1));
        if (!t->states->rows)
            return 7002;
        memcpy(t->states->rows, c.data + t->stateArray, size_t(bytes));
        t->numStates = states;
    }
    if (t->entryTable) {
        const uint32_t entries = aatEntryCount(t->entryTable, tableLength);
        printf("TableLength: %d\n", int(t->entryTable < tableLength ? (tableLength - t->entryTable) & ~1u : 0));
        t->entries = static_cast<AatStateEntry *>(calloc(entries ? entries : 1, sizeof(AatStateEntry)));
        if (!t->entries)
            return 7002;
        SfntCursor e = sfntCursor(c.data, c.length, t->entryTable);
        // The count was derived from the bytes that are left, so these reads stay inside the table
        // and need no check of their own.
        for (uint32_t i = 0; i < entries; ++i) {
            t->entries[i].newState = sfntU16(&e);
            t->entries[i].flags = sfntU16(&e);
        }
        t->numEntries = entries;
    }
    return 0;
}

// After a failed read the inner structures may be missing or lack their arrays, so each is tested
// before its array is freed. Arrays go before the structures that point to them.
void aatStateTableFree(AatStateTable **table)
{
    if (!table || !*table)
        return;
    AatStateTable *t = *table;
    if (t->classSubtable)
        free(t->classSubtable->classes);
    free(t->classSubtable);
    if (t->states)
        free(t->states->rows);
    free(t->states);
    free(t->entries);
    free(t);
    *table = nullptr;
}

namespace {

// The two top bits are flags and the low 14 bits an offset: 0x8010 gives the push line and an
// offset of 16. n advances by the length snprintf reports, so the buffer must hold the whole text;
// the longest is 223 characters, and the caller passes 256 bytes.
void describeEntry(char *out, size_t size, uint16_t flags)
{
    if (flags == 0) {
        snprintf(out, size, "- No action");
        return;
    }
    size_t n = 0;
    out[0] = '\0';
    // The padded empty string yields 39 spaces, the width of the columns before the description in
    // an entry row, so the next item starts below this one.
    if (flags & 0x8000)
        n += size_t(snprintf(out + n, size - n, "- Push this glyph onto the kerning stack\n%39s", ""));
    if (flags & 0x4000)
        n += size_t(snprintf(out + n, size - n, "- Don't advance to the next glyph beforegoing to the new state\n%38s", ""));
    snprintf(out + n, size - n, "- Offset from start of state table = %d", int(flags & 0x3FFF));
}

} // namespace

// Each section is printed only when its offset and its data are both present. The stream stays
// open for the caller.
uint16_t ttdumpAatStateTable(FILE *f, const AatStateTable *t, uint32_t)
{
    aatLine(f, "   State table header");
    aatLine(f, "   ------------------");
    aatEmpty(f);
    aatLine(f, "   StateSize:         %6d", int(t->stateSize));
    aatLine(f, "   ClassTable:        %6d", int(t->classTable));
    aatLine(f, "   stateArray:        %6d", int(t->stateArray));
    aatLine(f, "   entryTable:        %6d", int(t->entryTable));
    aatEmpty(f);
    if (t->classTable && t->classSubtable) {
        const AatClassSubtable &k = *t->classSubtable;
        aatLine(f, "   Class subtable");
        aatLine(f, "   --------------");
        aatEmpty(f);
        aatLine(f, "   FirstGlyph:        %6d", int(k.firstGlyph));
        aatLine(f, "   NGlyphs:           %6d", int(k.nGlyphs));
        aatEmpty(f);
        aatLine(f, "   ClassArray");
        aatLine(f, "   ----------");
        aatEmpty(f);
        aatLine(f, "   Class Code Description:");
        aatLine(f, "   -----------------------");
        aatLine(f, "   0 =        End of text");
        aatLine(f, "   1 =        Out of bounds");
        aatLine(f, "   2 =        Deleted");
        aatLine(f, "   3 =        End of line");
        // A state row has one byte for each class, so the row size is also the number of classes:
        // a size of 7 leaves codes 4 to 6 to the font.
        aatLine(f, "   4 -> %3d = Defined by font developer", int(t->stateSize) - 1);
        aatEmpty(f);
        aatLine(f, "   Glyph:                Class Code:");
        aatLine(f, "   ---------------------------------");
        aatEmpty(f);
        aatText(f, "   %5d:", int(k.firstGlyph));
        for (uint32_t i = 0; i < k.nGlyphs; ++i) {
            aatText(f, "%4d  ", int(k.classes[i]));
            // After ten classes a new row starts with the number of its first glyph: a first glyph
            // of 30 labels the rows 30, 40 and 50.
            if ((i + 1) % 10 == 0) {
                aatEmpty(f);
                aatText(f, "   %5d:", int(k.firstGlyph + i + 1));
            }
        }
        aatEmpty(f, 3);
    }
    if (t->stateArray && t->numStates && t->states && t->states->rows) {
        static const char *const names[3] = {"start of text state", "start of line state", "in-word state"};
        aatLine(f, "   StateArray");
        aatLine(f, "   ----------");
        aatEmpty(f);
        for (uint32_t i = 0; i < t->numStates; ++i) {
            // The offset counts from the start of the state table, as newState in the entry list
            // does, so the two can be matched. With states at 20 and a size of 6, state 2 is at
            // 32.
            aatLine(f, "   %3d. State (%s)\t(Offset = %6d)", int(i), i < 3 ? names[i] : "vendor specific",
                    int(t->stateArray + i * t->stateSize));
            aatLine(f, "   ----------");
            aatEmpty(f);
            aatText(f, "   %5d:", 0);
            const uint8_t *row = t->states->rows + size_t(i) * t->stateSize;
            for (uint32_t j = 0; j < t->stateSize; ++j) {
                aatText(f, "%4d  ", int(row[j]));
                if ((j + 1) % 10 == 0) {
                    aatEmpty(f);
                    // Skips the label when the state ends on a full row of ten, since no class
                    // would follow it.
                    if (j + 1 < t->stateSize)
                        aatText(f, "   %5d:", int(j + 1));
                }
            }
            aatEmpty(f, 3);
        }
    }
    if (t->entryTable && t->entries) {
        aatLine(f, "   Entry Subtable");
        aatLine(f, "   --------------");
        aatEmpty(f);
        aatLine(f, "   Entry:    Offset:    Action (hex):      Description:");
        aatLine(f, "   ----------------------------------------------------");
        aatEmpty(f);
        char description[256];
        for (uint32_t i = 0; i < t->numEntries; ++i) {
            describeEntry(description, sizeof description, t->entries[i].flags);
            aatLine(f, "   %6d    %6d        %6x      %s", int(i), int(t->entries[i].newState),
                    unsigned(t->entries[i].flags), description);
        }
        aatEmpty(f, 3);
    }
    return 0;
}

// AAT feature names.

namespace {

// The position is the feature type number, so entries must not be moved, and the order has to
// agree with the rows of kFeatureSettings.
const char *const kFeatureTypes[22] = {
    "All typographic features ", "Ligature", "Cursive connection", "Letter Case", "Vertical substitution",
    "Rearrangement", "Number spacing", "Alternate forms, reserved by Apple Computer", "Smart swashes",
    "Diacritics", "Verical Position", "Fractions", "Diphthong ligatures, reserved by Apple Computer",
    "Overlapping characters", "Typographic extras", "Math extras", "Ornament sets", "Character alternatives",
    "Design complexity", "Style options", "Character shapes", "Number case",
};

// Indexed by feature type, then by setting: [10][1] is "Superiors". Shorter rows are filled up
// with null pointers, which aatFeatureSettingName turns into "Unknown". The limits 21 and 15 in
// the functions below depend on these dimensions.
const char *const kFeatureSettings[22][16] = {
    {"Features On", "Features Off"},
    {"Required On", "Required Off", "Common On", "Common Off", "Rare On", "Rare Off", "Logotype On", "Logotype Off",
     "Rebus On", "Rebus Off", "Diphtong On", "Diphtong Off"},
    {"None", "Partial", "Full"},
    {"UpperLower", "AllCaps", "AllLower", "SmallCaps", "InitialCaps", "InitilalCaps and SmallCaps"},
    {"On", "Off"},
    {"On", "Off"},
    {"For Columns", "Proportional"},
    {"Engraved On", "Engraved Off", "Cursive On", "Cursive Off", "Sloped On", "Sloped Off", "Chancery On",
     "Chancery Off", "BookText On", "BookText Off", "DisplayText On", "DisplayText Off", "Illuminated On",
     "Illuminated Off", "Titling On", "Titling Off"},
    {"WordInitials On", "WordInitials Off", "WordFinals On", "WordFinals Off", "LineInitials On", "LineInitials Off",
     "LineFinals On", "LineFinals Off", "NonFinals On", "NonFinals Off"},
    {"Show", "Hide", "Decompose"},
    {"Normal", "Superiors", "Inferiors", "Ordinals"},
    {"DontForm", "FormVertical", "FormDiagonal"},
    {"On", "Off"},
    {"Prevent On", "Prevent Off"},
    {"HyphensToEmDash On", "HyphensToEmDash Off", "HyphenToEnDash On", "HyphenToEnDash Off", "UnslashedZero On",
     "UnslashedZero Off", "FormInterrobang On", "FormInterrobang Off", "SmartQuotes On", "SmartQuotes Off"},
    {"HyphenToMinus On", "HyphenToMinus Off", "AsteriskToMultiply On", "AsteriskToMultiply Off", "SlashToDivide On",
     "SlashToDivide Off", "InequalityLigatures On", "InequalityLigatures Off", "Exponentiation On",
     "Exponentiation Off"},
    {"None", "Dingbats", "PiCharacters", "Fleurons", "DecorativeBorders", "IntlSymbols", "MathSymbols"},
    {"NoAlternates"},
    {"DesignLevel 1", "DesignLevel 2", "DesignLevel 3", "DesignLevel 4", "DesignLevel 5"},
    {"NoStyle", "DisplayText", "EngravedText", "illuminatedCaps", "titlingCaps", "TallCaps"},
    {"traditional", "simplified"},
    {"OldStyle", "Lining"},
};

} // namespace

const char *aatFeatureTypeName(uint16_t type)
{
    return type < 22 ? kFeatureTypes[type] : "Unknown";
}

const char *aatFeatureSettingName(uint16_t type, uint16_t setting)
{
    if (type > 21 || setting > 15)
        return "Unknown";
    const char *name = kFeatureSettings[type][setting];
    // Catches settings within the 16 columns that the type does not name, such as setting 2 of
    // type 0.
    return name ? name : "Unknown";
}

void ttdumpAatFeatureSetting(FILE *f, uint16_t type, uint16_t setting)
{
    // A setting above 15 hides the type's name as well: type 1 with setting 20 prints 'Unknown'
    // twice, while type 0 with setting 5 keeps its type name.
    const bool unknown = setting > 15 || type > 21;
    aatLine(f, "   FeatureType:    %8d ('%s')", int(type), unknown ? "Unknown" : aatFeatureTypeName(type));
    aatLine(f, "   FeatureSetting: %8d ('%s')", int(setting), unknown ? "Unknown" : aatFeatureSettingName(type, setting));
}
