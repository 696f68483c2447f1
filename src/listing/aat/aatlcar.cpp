// 'lcar', 'opbd' and 'prop': tables whose data hangs off a lookup table.
#include "aatlister.h"

#include <cstdlib>

namespace {

const char *valuesName(uint16_t format)
{
    return format == 0 ? "The values are distances" : format == 1 ? "The values are control points" : "unknown";
}

// The records of 'lcar' and 'opbd' sit at the offsets that the values of a
// format 6 lookup give; no other format names one per unit.
template <typename T, typename Record>
SfntStatus readTwin(const uint8_t *bytes, uint32_t length, T *t,
                    SfntStatus (*record)(const uint8_t *, uint32_t, uint32_t, Record *))
{
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    t->format = sfntU16(&c);
    t->lookupFormat = sfntU16(&c);
    if (c.failed)
        return 7006;
    if (const SfntStatus s = aatLookupTableRead(&c, t->lookupFormat, &t->lookup))
        return s;
    const uint32_t units = t->lookupFormat == 8 ? 0 : t->lookup.nUnits;
    t->records = aatArray<Record>(units);
    if (!t->records)
        return 7002;
    if (t->lookupFormat != 6)
        return 0;
    for (uint32_t i = 0; i < units; ++i) {
        uint32_t at = 0;
        aatLookupUnitValue(i, &t->lookup, &at);
        if (const SfntStatus s = record(bytes, length, at, &t->records[i]))
            return s;
    }
    return 0;
}

SfntStatus lcarRecord(const uint8_t *bytes, uint32_t length, uint32_t at, LcarRecord *r)
{
    SfntCursor c = sfntCursor(bytes, length, at);
    const uint16_t count = sfntU16(&c);
    if (at > length || c.failed || !aatRoom(&c, count, 2))
        return 7006;
    r->partials = aatArray<int16_t>(count);
    if (!r->partials)
        return 7002;
    r->count = count;
    for (uint32_t k = 0; k < count; ++k)
        r->partials[k] = sfntS16(&c);
    return 0;
}

SfntStatus opbdRecord(const uint8_t *bytes, uint32_t length, uint32_t at, OpbdRecord *r)
{
    SfntCursor c = sfntCursor(bytes, length, at);
    r->left = sfntS16(&c);
    r->top = sfntS16(&c);
    r->right = sfntS16(&c);
    r->bottom = sfntS16(&c);
    return at > length || c.failed ? 7006 : 0;
}

// The units listed: those of the binary search header's formats.
uint32_t listedUnits(const AatLookupTable &l)
{
    return (l.format == 2 || l.format == 4 || l.format == 6) ? l.nUnits : 0;
}

void writeLcar(FILE *f, SfntFont *, const SfntTableEntry *entry, const LcarTable *t)
{
    aatBanner(f, "   **** 'lcar' - ligature caret table *****", entry);
    aatLine(f, "   Ligature caret table header");
    aatLine(f, "   ---------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:             %6.4f", aatFixed(int32_t(t->version)));
    aatLine(f, "   Format:              %6d (%s)", int(t->format), valuesName(t->format));
    aatEmpty(f);
    ttdumpAatLookupTable(f, nullptr, &t->lookup);
    aatLine(f, "   Entries");
    aatLine(f, "   -------");
    aatEmpty(f);
    aatLine(f, "   Record:    Offset:    Count:    Partial:");
    aatLine(f, "   ----------------------------------------");
    aatEmpty(f);
    const uint32_t units = listedUnits(t->lookup);
    // The table header, the format word, the binary search header, the units
    // and their end marker come before the first record.
    uint16_t offset = uint16_t((units + 1) * t->lookup.unitSize + 18);
    for (uint32_t i = 0; i < units && !ferror(f); ++i) {
        const LcarRecord &r = t->records[i];
        const int first = r.count ? r.partials[0] : 0;
        if (t->lookupFormat == 6)
            aatLine(f, "     %4d      %4d        %3d      %5d", int(i), int(offset), 1, first);
        else
            aatLine(f, "     %4d                 %3d      %5d", int(i), 1, first);
        offset = uint16_t(offset + 4);
        for (uint32_t j = 1; j < r.count; ++j) {
            aatLine(f, "                           %3d      %5d", int(j + 1), int(r.partials[j]));
            offset = uint16_t(offset + 4);
        }
    }
    aatEmpty(f);
}

void writeOpbd(FILE *f, SfntFont *, const SfntTableEntry *entry, const OpbdTable *t)
{
    aatBanner(f, "   **** 'opbd' - optical bounds table *****", entry);
    aatLine(f, "   Optical bounds table header");
    aatLine(f, "   ---------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:             %6.4f", aatFixed(int32_t(t->version)));
    aatLine(f, "   Format:              %6d (%s)", int(t->format), valuesName(t->format));
    aatEmpty(f);
    ttdumpAatLookupTable(f, nullptr, &t->lookup);
    aatLine(f, "   Entries");
    aatLine(f, "   -------");
    aatEmpty(f);
    const uint32_t units = listedUnits(t->lookup);
    for (uint32_t i = 0; i < units && !ferror(f); ++i) {
        const OpbdRecord &r = t->records[i];
        aatLine(f, "   %3d. Entry", int(i + 1));
        aatLine(f, "   -----------");
        aatEmpty(f);
        aatLine(f, "   Left   Side: %6d", int(r.left));
        aatLine(f, "   Top    Side: %6d", int(r.top));
        aatLine(f, "   Right  Side: %6d", int(r.right));
        aatLine(f, "   Bottom Side: %6d", int(r.bottom));
        aatEmpty(f, 2);
    }
    aatEmpty(f);
}

const char *directionName(unsigned cls)
{
    static const char *const names[12] = {
        "Strong (left-to-right)", "Strong (right-to-left, non-Arabic)", "Arabic letters (right-to-left)",
        "European number", "European number separator", "European number terminator", "Arabic number",
        "Common number separator", "Block separator", "Segement separator", "Whitespace", "Other neutrals"};
    return cls < 12 ? names[cls] : "Reserved";
}

void writeProperties(FILE *f, uint32_t v)
{
    if (v & 0x8000)
        aatLine(f, "   - This glyph is a floater !\n     (that is a Floating accent, vowel mark, and son on");
    if (v & 0x4000)
        aatLine(f, "   - This glyph can hang off the left edge of a horizontal line\n     or the top edge of a "
                   "vertical line !");
    if (v & 0x2000)
        aatLine(f, "   - This glyph can hang off the right edge of a horizontal line\n     or the bottom edge of a "
                   "vertical line !");
    if (v & 0x1000)
        aatLine(f, "   - This Glyph is a left-to-right bracketing glyph and its\n     complementary glyph is a "
                   "right-to-left bracket !");
    aatLine(f, "%s %d", "   - Offset to the complementary bracketing glyph: ", int(v & 0x0F00));
    if (v & 0x00F0)
        aatLine(f, "   - Reserved for future properties !");
    aatLine(f, "%s %s", "   - Glyph directionaly class:                     ", directionName(v & 0x000F));
}

const char *propFormatName(uint16_t format)
{
    return format == 8 ? "Trimmed array format" : aatLookupFormatName(format);
}

void writeProp(FILE *f, SfntFont *, const SfntTableEntry *entry, const PropTable *t)
{
    aatBanner(f, "   *** 'prop' - glyph properties table ****", entry);
    aatLine(f, "   Glyph properties table header");
    aatLine(f, "   -----------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:             %6.4f", aatFixed(int32_t(t->version)));
    aatLine(f, "   Format:              %6d", int(t->format));
    aatLine(f, "   Default Properties:  %6d", int(t->defaultProperties));
    aatEmpty(f);
    writeProperties(f, t->defaultProperties);
    aatEmpty(f, 2);
    if (t->format != 0) {
        const AatLookupTable &l = t->lookup;
        aatLine(f, "   LookupTable Format %d: (%s)", int(t->lookupFormat), propFormatName(t->lookupFormat));
        aatLine(f, "   ---------------------------------------------");
        aatEmpty(f);
        if ((l.format == 2 || l.format == 4 || l.format == 6) && l.header) {
            aatLine(f, "   Binary Search Header:");
            aatLine(f, "   ---------------------");
            aatEmpty(f);
            aatLine(f, "   UnitSize:       %6d", int(l.header[0]));
            aatLine(f, "   NUnits:         %6d", int(l.header[1]));
            aatLine(f, "   SearchRange:    %6d", int(l.header[2]));
            aatLine(f, "   EntrySelector:  %6d", int(l.header[3]));
            aatLine(f, "   RangeShift:     %6d", int(l.header[4]));
            aatEmpty(f);
        }
        if (l.format == 2 && l.units) {
            uint32_t value = t->defaultProperties;
            for (uint32_t j = 0; j < l.nUnits && !ferror(f); ++j) {
                if (l.unitSize == 6 || l.unitSize == 8)
                    value = l.units[j].value;
                aatLine(f, "   %3d. Entry", int(j + 1));
                aatLine(f, "   ----------");
                aatLine(f, "   LastGlyph:  %6d", int(l.units[j].first));
                aatLine(f, "   FirstGlyph: %6d", int(l.units[j].second));
                aatLine(f, "   Value(hex): %6x", unsigned(value));
                aatEmpty(f);
                writeProperties(f, value);
                aatEmpty(f, 2);
            }
        }
    }
    aatEmpty(f, 2);
}

} // namespace

SfntStatus SfntExtIntLcar(const uint8_t *bytes, LcarTable **out, uint32_t length)
{
    auto *t = aatArray<LcarTable>(1);
    *out = t;
    return t ? readTwin<LcarTable, LcarRecord>(bytes, length, t, lcarRecord) : 7002;
}

void SfntFreeLcar(LcarTable **table)
{
    if (!table || !*table)
        return;
    LcarTable *t = *table;
    for (uint32_t i = 0; t->records && i < t->lookup.nUnits && t->lookupFormat != 8; ++i)
        free(t->records[i].partials);
    free(t->records);
    aatLookupTableFree(&t->lookup);
    free(t);
    *table = nullptr;
}

SfntStatus SfntExtIntOpbd(const uint8_t *bytes, OpbdTable **out, uint32_t length)
{
    auto *t = aatArray<OpbdTable>(1);
    *out = t;
    return t ? readTwin<OpbdTable, OpbdRecord>(bytes, length, t, opbdRecord) : 7002;
}

void SfntFreeOpbd(OpbdTable **table)
{
    if (!table || !*table)
        return;
    free((*table)->records);
    aatLookupTableFree(&(*table)->lookup);
    free(*table);
    *table = nullptr;
}

SfntStatus SfntExtIntProp(const uint8_t *bytes, PropTable **out, uint32_t length)
{
    auto *t = aatArray<PropTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    t->format = sfntU16(&c);
    t->defaultProperties = sfntU16(&c);
    t->lookupFormat = sfntU16(&c);
    if (c.failed)
        return 7006;
    return t->format ? aatLookupTableRead(&c, t->lookupFormat, &t->lookup) : 0;
}

void SfntFreeProp(PropTable **table)
{
    if (!table || !*table)
        return;
    aatLookupTableFree(&(*table)->lookup);
    free(*table);
    *table = nullptr;
}

uint16_t ttdumpLcar(SfntFont *font, const char *path)
{
    return aatList<LcarTable>(font, path, "lcar", 39, SfntExtIntLcar, SfntFreeLcar, writeLcar);
}

uint16_t ttdumpOpbd(SfntFont *font, const char *path)
{
    return aatList<OpbdTable>(font, path, "opbd", 38, SfntExtIntOpbd, SfntFreeOpbd, writeOpbd);
}

uint16_t ttdumpProp(SfntFont *font, const char *path)
{
    return aatList<PropTable>(font, path, "prop", 34, SfntExtIntProp, SfntFreeProp, writeProp);
}
