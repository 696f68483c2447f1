// 'bsln' and 'fdsc'.
#include "aatlister.h"

#include <cstdlib>

namespace {

// Classes 5 to 15 and 18 to 31 drop out of the switch to the unassigned text, and 32 or more gives
// "unknown". The result is a string literal that the caller must not free.
const char *baselineName(unsigned cls)
{
    switch (cls) {
    case 0: return "Roman baseline";
    case 1: return "Ideographic centered baseline";
    case 2: return "Ideographic low baseline";
    case 3: return "Hanging baseline";
    case 4: return "Math baseline";
    case 16: return "Centered vertical baseline";
    case 17: return "Offset vertical baseline";
    }
    // The table names 32 classes.
    return cls < 32 ? "Currently unassigned horizontal baseline" : "unknown";
}

void writeBsln(FILE *f, SfntFont *, const SfntTableEntry *entry, const BslnTable *t)
{
    static const char *const formats[4] = {"Distance-based, no mapping", "Distance-based, with mapping",
                                           "Control point-based, no mapping", "Control point-based, with mapping"};
    aatBanner(f, "   ******** 'bsln' - basline table ********", entry);
    aatLine(f, "   Baseline table header");
    aatLine(f, "   ---------------------");
    aatEmpty(f);
    aatLine(f, "   Version:        %6.2f", aatFixed(int32_t(t->version)));
    // The format comes straight from the font, so it is tested against the array length before it
    // is used as an index; format 7 prints as 'unknown'.
    if (t->format < 4)
        aatLine(f, "   Format:         %6d ('%s')", int(t->format), formats[t->format]);
    else
        aatLine(f, "   Format:         %6d ('unknown')", int(t->format));
    aatEmpty(f);
    aatLine(f, "   Default Baseline");
    aatLine(f, "   ----------------");
    aatEmpty(f);
    aatLine(f, "   %6d  (%s)", int(t->defaultBaseline), baselineName(t->defaultBaseline));
    aatEmpty(f, 2);
    aatLine(f, "   Distance-based data");
    aatLine(f, "   -------------------");
    aatEmpty(f);
    if (t->format == 0) {
        aatLine(f, "   Delta array (Format0Parts)");
        aatLine(f, "   --------------------------");
        aatEmpty(f);
        aatLine(f, "   Deltas[i]:    Value:    Basline description:");
        aatLine(f, "   --------------------------------------------");
        aatEmpty(f);
        // The bound is the number of deltas the reader stores, one for each baseline class, so i
        // serves both as index and as class.
        for (unsigned i = 0; i < 32; ++i)
            aatLine(f, "   %4d          %5d      %s", int(i), int(t->deltas[i]), baselineName(i));
        aatEmpty(f);
    } else {
        aatEmpty(f);
        aatLine(f, "   Basline Table Format %d not implemeted yet !", int(t->format));
        aatEmpty(f);
    }
}

void writeFdsc(FILE *f, SfntFont *, const SfntTableEntry *entry, const FdscTable *t)
{
    aatBanner(f, "   *** 'fdsc' - Font Descriptors Table ****", entry);
    aatLine(f, "   Font descriptors table header");
    aatLine(f, "   -----------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:         %6.2f", aatFixed(int32_t(t->version)));
    aatLine(f, "   descriptorCount: %6d", int(t->descriptorCount));
    aatEmpty(f);
    aatLine(f, "   Font descriptor array");
    aatLine(f, "   ---------------------");
    aatEmpty(f);
    aatLine(f, "   Tag:        Value:");
    aatLine(f, "   ------------------");
    aatEmpty(f);
    // The test on descriptors keeps the loop from indexing a table that has no array.
    for (uint32_t i = 0; t->descriptors && i < t->descriptorCount; ++i) {
        // The tag is printed byte by byte from the most significant end, so 0x77676874 appears as
        // "wght".
        const uint32_t tag = t->descriptors[i].tag;
        aatLine(f, "   %c%c%c%c        %6.2f", int(tag >> 24 & 0xFF), int(tag >> 16 & 0xFF), int(tag >> 8 & 0xFF),
                int(tag & 0xFF), aatFixed(t->descriptors[i].value));
    }
    aatEmpty(f, 2);
}

} // namespace

// Returns 0 on success, 7002 when memory runs out and 7006 when the data ends early. The table is
// handed out before the data is read, so after 7006 the caller holds a partly filled table that
// SfntFreeBsln must still release.
SfntStatus SfntExtIntBsln(const uint8_t *bytes, BslnTable **out, uint32_t length)
{
    auto *t = aatArray<BslnTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    t->format = sfntU16(&c);
    t->defaultBaseline = sfntU16(&c);
    // Formats 0 and 1 both have 32 signed 16-bit deltas, 64 bytes, right after the 8-byte header.
    if (t->format == 0 || t->format == 1)
        for (int i = 0; i < 32; ++i)
            t->deltas[i] = sfntS16(&c);
    return c.failed ? 7006 : 0;
}

// Takes a null argument or a pointer to null, and clears the caller's pointer so that a second
// call does nothing.
void SfntFreeBsln(BslnTable **table)
{
    if (!table || !*table)
        return;
    // The mapping's arrays are reached only through the table, so they have to go before it.
    aatLookupTableFree(&(*table)->mapping);
    free(*table);
    *table = nullptr;
}

SfntStatus SfntExtIntFdsc(const uint8_t *bytes, FdscTable **out, uint32_t length)
{
    auto *t = aatArray<FdscTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    const uint32_t count = sfntU32(&c);
    // One descriptor takes 8 bytes, a 4-byte tag and a 4-byte value. Testing the count before the
    // allocation keeps a bad count from deciding how much memory is requested.
    if (c.failed || !aatRoom(&c, count, 8))
        return 7006;
    t->descriptors = aatArray<FdscDescriptor>(count);
    if (!t->descriptors)
        return 7002;
    for (uint32_t i = 0; i < count; ++i) {
        t->descriptors[i].tag = sfntU32(&c);
        t->descriptors[i].value = sfntS32(&c);
    }
    // Stored last, so the count does not cover entries that have yet to be read.
    t->descriptorCount = count;
    return 0;
}

void SfntFreeFdsc(FdscTable **table)
{
    if (!table || !*table)
        return;
    // The array is freed first because its address is lost with the table; it may be null after a
    // failed read, which free accepts.
    free((*table)->descriptors);
    free(*table);
    *table = nullptr;
}

// The reader, the release function and the writer are passed together and must all work on the
// same table type.
uint16_t ttdumpBsln(SfntFont *font, const char *path)
{
    return aatList<BslnTable>(font, path, "bsln", 27, SfntExtIntBsln, SfntFreeBsln, writeBsln);
}

uint16_t ttdumpFdsc(SfntFont *font, const char *path)
{
    return aatList<FdscTable>(font, path, "fdsc", 28, SfntExtIntFdsc, SfntFreeFdsc, writeFdsc);
}
