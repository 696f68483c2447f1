// 'cvar', 'gvar' and 'fvar'.
#include "aatlister.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Declared ahead because writeCvar calls it before its definition.
void writeCoordinates(FILE *f, const char *label, const int16_t *values, uint32_t count);

// Relies on the tuple count having been kept in step with the tuples read, and on peak, start and
// end each holding axisCount values.
void writeCvar(FILE *f, SfntFont *, const SfntTableEntry *entry, const CvarTable *t)
{
    aatBanner(f, "   **** 'cvar' - CVT variations table *****", entry);
    aatLine(f, " CVT variations table header");
    aatLine(f, " ---------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:             %d.%d", int(t->majorVersion), int(t->minorVersion));
    // The low 12 bits are the count and the top bit is a flag: 0x8003 prints as 3 with shared
    // point numbers.
    aatLine(f, "   TupleVariationCount: %6d%s", int(t->tupleVariationCount & 0x0FFF),
            (t->tupleVariationCount & 0x8000) ? " (shared point numbers)" : "");
    aatLine(f, "   DataOffset:          %6d", int(t->dataOffset));
    aatLine(f, "   AxisCount ('fvar'):  %6d", int(t->axisCount));
    aatLine(f, "   CvtCount ('cvt '):   %6d", int(t->cvtCount));
    aatEmpty(f);
    aatLine(f, " CVT variation array");
    aatLine(f, " -------------------");
    aatEmpty(f);
    const uint32_t count = t->tupleVariationCount & 0x0FFF;
    for (uint32_t k = 0; t->tuples && k < count && !ferror(f); ++k) {
        const CvarTuple &u = t->tuples[k];
        aatLine(f, "   Tuple %d: size %d, index (hex) %4x%s%s", int(k), int(u.variationDataSize), unsigned(u.tupleIndex),
                (u.tupleIndex & 0x4000) ? ", intermediate region" : "",
                (u.tupleIndex & 0x2000) ? ", private point numbers" : "");
        if (u.peak)
            writeCoordinates(f, "         peak: ", u.peak, t->axisCount);
        // The region bounds are optional. The reader fills both when bit 0x4000 is set, otherwise
        // both stay null.
        if (u.start && u.end) {
            writeCoordinates(f, "        start: ", u.start, t->axisCount);
            writeCoordinates(f, "          end: ", u.end, t->axisCount);
        }
        aatLine(f, "      %d deltas%s (CVT entry: delta)", int(u.pointCount), u.points ? "" : " of every entry");
        // Prints eight pairs to a row; the inner loop also stops at pointCount, so 10 deltas give
        // a row of 8 and a row of 2.
        for (uint32_t n = 0; u.deltas && n < u.pointCount; n += 8) {
            aatText(f, "     ");
            // Without a point list the delta's own position is the CVT entry number, since the
            // deltas then run through the entries from 0.
            for (uint32_t m = n; m < u.pointCount && m < n + 8; ++m)
                aatText(f, " %5u:%6d", unsigned(u.points ? u.points[m] : m), int(u.deltas[m]));
            aatEmpty(f);
        }
    }
    if (count)
        aatEmpty(f);
    aatEmpty(f);
}

// 'gvar' coordinates are F2DOT14.
double f2dot14(int16_t v)
{
    return v / 16384.0;
}

// The label brings its own indentation and the numbers follow on the same line. values must hold
// at least count entries; with a count of 0 the label stands alone and values is not touched.
void writeCoordinates(FILE *f, const char *label, const int16_t *values, uint32_t count)
{
    aatText(f, "%s", label);
    for (uint32_t k = 0; k < count; ++k)
        aatText(f, " %8.4f", f2dot14(values[k]));
    aatEmpty(f);
}

void writeGvar(FILE *f, SfntFont *, const SfntTableEntry *entry, const GvarTable *t)
{
    aatBanner(f, "   *** 'gvar' - glyph variations table ****", entry);
    aatLine(f, "   Glyph variations table header");
    aatLine(f, "   -----------------------------");
    aatEmpty(f);
    // Joins the two halves into one 16.16 number for aatFixed: major 1 and minor 0 become
    // 0x00010000, printed as 1.0000. The cast to uint32_t comes first so that the shift works on
    // an unsigned value.
    aatLine(f, "   Version:              %6.4f", aatFixed(int32_t(uint32_t(t->majorVersion) << 16 | t->minorVersion)));
    aatLine(f, "   AxisCount:            %6d", int(t->axisCount));
    aatLine(f, "   SharedTupleCount:     %6d", int(t->sharedTupleCount));
    aatLine(f, "   SharedTuplesOffset:   %6d", int(t->sharedTuplesOffset));
    aatLine(f, "   GlyphCount:           %6d", int(t->glyphCount));
    aatLine(f, "   Flags (hex):          %6x", unsigned(t->flags));
    aatLine(f, "   DataArrayOffset:      %6d", int(t->glyphVariationDataArrayOffset));
    aatEmpty(f);
    if (t->sharedTupleCount && t->sharedTuples) {
        aatLine(f, "   Shared tuples");
        aatLine(f, "   -------------");
        aatEmpty(f);
        char label[32];
        for (uint32_t i = 0; i < t->sharedTupleCount; ++i) {
            snprintf(label, sizeof label, "   %6d    ", int(i));
            // The shared tuples lie one after another in a flat array. With 2 axes, tuple 3 starts
            // at element 6.
            writeCoordinates(f, label, t->sharedTuples + size_t(i) * t->axisCount, t->axisCount);
        }
        aatEmpty(f);
    }
    if (t->offsets) {
        aatLine(f, "   Glyph variation data offsets");
        aatLine(f, "   ----------------------------");
        aatEmpty(f);
        aatLine(f, "   Entry:    Offset:");
        aatLine(f, "   -----------------");
        aatEmpty(f);
        // There is one offset more than there are glyphs, hence the <=; the last one marks the end
        // of the last glyph's data. The values are byte offsets, as the reader has already doubled
        // the short form.
        for (uint32_t i = 0; i <= t->glyphCount && !ferror(f); ++i)
            aatLine(f, "  %6d        %6u", int(i), unsigned(t->offsets[i]));
        aatEmpty(f);
    }
    if (t->glyphs) {
        aatLine(f, "   Glyph variations");
        aatLine(f, "   ----------------");
        aatEmpty(f);
        for (uint32_t g = 0; g < t->glyphCount && !ferror(f); ++g) {
            const GvarGlyph &v = t->glyphs[g];
            const uint32_t count = v.tupleVariationCount & 0x0FFF;
            // A glyph whose two offsets are equal was not read and has no tuples, so it gets no
            // entry in the listing.
            if (!v.tuples || count == 0)
                continue;
            aatLine(f, "   Glyph %d: %d tuples%s, data at %d", int(g), int(count),
                    (v.tupleVariationCount & 0x8000) ? ", shared point numbers" : "", int(v.dataOffset));
            for (uint32_t k = 0; k < count; ++k) {
                const GvarTuple &u = v.tuples[k];
                // Bit 0x8000 tells where the peak printed below came from: the tuple itself or the
                // table's shared tuples.
                aatLine(f, "      Tuple %d: size %d, index (hex) %4x%s%s", int(k), int(u.variationDataSize),
                        unsigned(u.tupleIndex), (u.tupleIndex & 0x8000) ? ", embedded peak" : ", shared peak",
                        (u.tupleIndex & 0x2000) ? ", private point numbers" : "");
                if (u.peak)
                    writeCoordinates(f, "         peak: ", u.peak, t->axisCount);
                if (u.start && u.end) {
                    writeCoordinates(f, "        start: ", u.start, t->axisCount);
                    writeCoordinates(f, "          end: ", u.end, t->axisCount);
                }
            }
        }
        aatEmpty(f);
    }
    aatEmpty(f);
}

// Stores the raw 16-bit values; f2dot14 turns them into fractions when they are listed. The cursor
// moves on past them, so consecutive calls read consecutive arrays. On success the caller owns
// *out. If the data is too short, *out is not written at all.
SfntStatus readF2dot14(SfntCursor *c, uint32_t count, int16_t **out)
{
    if (!aatRoom(c, count, 2))
        return 7006;
    *out = aatArray<int16_t>(count);
    if (!*out)
        return 7002;
    for (uint32_t k = 0; k < count; ++k)
        (*out)[k] = sfntS16(c);
    return 0;
}

// Reads the tuple headers of one glyph; the point numbers and deltas behind them are not decoded.
// data and size cover this glyph alone, so a bad count cannot run into the next glyph's bytes. The
// shared tuples of t must already be loaded. After an error the tuples read so far stay in g, for
// SfntFreeGvar to release.
SfntStatus readGlyph(const GvarTable *t, const uint8_t *data, size_t size, GvarGlyph *g)
{
    SfntCursor c = sfntCursor(data, size);
    g->tupleVariationCount = sfntU16(&c);
    g->dataOffset = sfntU16(&c);
    const uint32_t count = g->tupleVariationCount & 0x0FFF;
    // Four bytes, size and index, are the least a tuple header can take. Embedded peaks and region
    // bounds come on top, and readF2dot14 checks them as they are met.
    if (c.failed || !aatRoom(&c, count, 4))
        return 7006;
    g->tuples = aatArray<GvarTuple>(count);
    if (!g->tuples)
        return 7002;
    for (uint32_t k = 0; k < count; ++k) {
        GvarTuple &u = g->tuples[k];
        u.variationDataSize = sfntU16(&c);
        u.tupleIndex = sfntU16(&c);
        if (c.failed)
            return 7006;
        // peak is what the listing uses and may point to either place, while embedded records
        // ownership. It is set just for a peak allocated here, and it is what SfntFreeGvar frees.
        if (u.tupleIndex & 0x8000) {
            if (const SfntStatus s = readF2dot14(&c, t->axisCount, &u.embedded))
                return s;
            u.peak = u.embedded;
        } else {
            // The low 12 bits select a shared tuple. With index 0x2003 and 2 axes, the peak is
            // shared tuple 3, elements 6 and 7 of sharedTuples.
            const uint32_t index = u.tupleIndex & 0x0FFF;
            if (index >= t->sharedTupleCount || !t->sharedTuples)
                return 7006;
            u.peak = t->sharedTuples + size_t(index) * t->axisCount;
        }
        // The two bounds are stored as all start values followed by all end values, so the order
        // of these calls matters.
        if (u.tupleIndex & 0x4000) {
            if (const SfntStatus s = readF2dot14(&c, t->axisCount, &u.start))
                return s;
            if (const SfntStatus s = readF2dot14(&c, t->axisCount, &u.end))
                return s;
        }
    }
    return 0;
}

// Copies the name into the caller's buffer, cut to size if need be, and returns that buffer. The
// result lasts until the buffer is next used, so two names in one output call would need two
// buffers. An empty name becomes "unknown".
const char *nameOrUnknown(AatNames *names, uint16_t id, char *out, size_t size)
{
    const char *text = aatName(names, id);
    snprintf(out, size, "%s", text[0] ? text : "unknown");
    return out;
}

// One name buffer serves the whole listing, which works because each output call formats a single
// name.
void writeFvar(FILE *f, SfntFont *font, const SfntTableEntry *entry, const FvarTable *t)
{
    AatNames names = aatNames(font);
    char name[512];
    aatBanner(f, "   **** 'fvar' - font variations table ****", entry);
    aatLine(f, "   Font variations table header");
    aatLine(f, "   ----------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:             %6.4f", aatFixed(int32_t(t->version)));
    aatLine(f, "   OffsetToData:   %6d", int(t->offsetToData));
    aatLine(f, "   CountSizePairs: %6d", int(t->countSizePairs));
    aatLine(f, "   AxisCount:      %6d", int(t->axisCount));
    aatLine(f, "   AxisSize:       %6d", int(t->axisSize));
    aatLine(f, "   InstanceCount:  %6d", int(t->instanceCount));
    aatLine(f, "   InstanceSize:   %6d", int(t->instanceSize));
    aatEmpty(f, 2);
    if (t->axisCount && t->axes) {
        aatLine(f, "   Font variations axis records");
        aatLine(f, "   ----------------------------");
        aatEmpty(f);
        for (uint32_t i = 0; i < t->axisCount; ++i) {
            const FvarAxis &a = t->axes[i];
            aatLine(f, "   %3d. Record:", int(i + 1));
            aatLine(f, "   ------------");
            aatEmpty(f);
            // The tag's highest byte comes first: 0x77676874 prints as wght.
            aatLine(f, "   AxisTag:          %c%c%c%c", int(a.axisTag >> 24 & 0xFF), int(a.axisTag >> 16 & 0xFF),
                    int(a.axisTag >> 8 & 0xFF), int(a.axisTag & 0xFF));
            aatLine(f, "   MinValue:            %6.4f", aatFixed(a.minValue));
            aatLine(f, "   DefaultValue:        %6.4f", aatFixed(a.defaultValue));
            aatLine(f, "   MaxValue:            %6.4f", aatFixed(a.maxValue));
            aatLine(f, "   Flags (hex):    %6x", unsigned(a.flags));
            aatLine(f, "   NameID:         %6d (%s)", int(a.nameID), nameOrUnknown(&names, a.nameID, name, sizeof name));
            aatEmpty(f);
        }
    }
    aatEmpty(f, 2);
    if (t->instanceCount && t->instances) {
        aatLine(f, "   Font instance array");
        aatLine(f, "   -------------------");
        aatEmpty(f);
        for (uint32_t i = 0; i < t->instanceCount && !ferror(f); ++i) {
            const FvarInstance &n = t->instances[i];
            aatLine(f, "   %3d FontInstance", int(i + 1));
            aatLine(f, "   ----------------");
            aatEmpty(f);
            aatLine(f, "   NameID:    %6d (%s)", int(n.nameID), nameOrUnknown(&names, n.nameID, name, sizeof name));
            aatLine(f, "   Flags (hex): %4x", unsigned(n.flags));
            // The field is present just in records long enough for it, as decided in
            // SfntExtIntFvar. 0xFFFF prints "none" without a name lookup.
            if (n.hasPostScriptName)
                aatLine(f, "   PostScriptNameID: %6d (%s)", int(n.postScriptNameID),
                        n.postScriptNameID == 0xFFFF ? "none"
                                                     : nameOrUnknown(&names, n.postScriptNameID, name, sizeof name));
            aatLine(f, "   Entry:    Coordinate (hex):");
            aatLine(f, "   --------------------------");
            aatEmpty(f);
            // coordinates is null when the instance size gave no readable coordinate width; the
            // heading then has no rows.
            for (uint32_t k = 0; n.coordinates && k < t->axisCount; ++k) {
                // Four-byte coordinates are 16.16 and are also shown as a decimal. Narrower ones
                // were sign-extended to 32 bits by the reader, so a two-byte 0xC000 prints as
                // ffffc000.
                if (t->coordinateSize == 4)
                    aatLine(f, "  %6d        %6x (Fixed %.4f)", int(k), unsigned(n.coordinates[k]),
                            aatFixed(n.coordinates[k]));
                else
                    aatLine(f, "  %6d        %6x (shortFrac)", int(k), unsigned(n.coordinates[k]));
            }
        }
    }
    aatEmpty(f);
    aatNamesFree(&names);
}

// Widens a coordinate of 1, 2 or 4 bytes and keeps its sign: the byte 0xFF becomes -1. Any other
// size would be read as four bytes, so the caller rules those out beforehand.
int32_t coordinate(SfntCursor *c, uint16_t size)
{
    switch (size) {
    case 1: return int8_t(sfntU8(c));
    case 2: return sfntS16(c);
    default: return sfntS32(c);
    }
}

} // namespace

namespace {

// Packed point numbers: a count (one byte, or two with the top bit), then
// runs of byte or word differences. A count of 0 means every entry (points
// stays null).
SfntStatus readPoints(SfntCursor *c, uint32_t *count, uint16_t **points)
{
    // With the top bit set, the other 7 bits are the high part of the count: 0x81 0x05 gives 1 *
    // 256 + 5 = 261. The largest count is 32767.
    uint32_t n = sfntU8(c);
    if (n & 0x80)
        n = (n & 0x7F) << 8 | sfntU8(c);
    if (c->failed)
        return 7006;
    *count = n;
    *points = nullptr;
    // Callers must test points, not just count: a null list is a valid result here.
    if (n == 0)
        return 0;
    *points = aatArray<uint16_t>(n);
    if (!*points)
        return 7002;
    // The array already belongs to the caller through *points, so the failure return below does
    // not free it.
    uint32_t at = 0;
    uint16_t last = 0;
    while (at < n) {
        const uint8_t control = sfntU8(c);
        // The low 7 bits hold the run length less one, so each run yields at least one number and
        // the outer loop makes progress. 0x02 announces 3 byte differences, 0x81 announces 2 word
        // differences.
        const uint32_t run = (control & 0x7F) + 1u;
        // The second test cuts off a run that is longer than the count, which keeps the writes
        // inside the array.
        for (uint32_t k = 0; k < run && at < n; ++k) {
            // Differences add up across runs, starting from 0: 3, 2, 5 gives points 3, 5, 10. The
            // sum is kept to 16 bits.
            last = uint16_t(last + ((control & 0x80) ? sfntU16(c) : sfntU8(c)));
            (*points)[at++] = last;
        }
        if (c->failed)
            return 7006;
    }
    return 0;
}

// Packed deltas: runs of zeros, bytes or words; count of them, or (count 0)
// as many as the data up to its end holds.
SfntStatus readDeltas(SfntCursor *c, uint32_t *count, int16_t **deltas)
{
    // count is both input and output, so its meaning on entry is saved before it is overwritten
    // with the number of deltas found.
    const bool toEnd = *count == 0;
    // Collected in a vector because the total is unknown beforehand when reading to the end.
    std::vector<int16_t> values;
    // In the open-ended case the cursor's length is the sole limit, so the caller has to pass a
    // cursor that ends with the tuple's data.
    while (toEnd ? c->pos < c->length : values.size() < *count) {
        const uint8_t control = sfntU8(c);
        const uint32_t run = (control & 0x3F) + 1u;
        // 0x80 is tested first: a zero run takes no bytes after its control byte. Then 0x40
        // selects words, otherwise signed bytes follow. So 0x82 yields three zeros, 0x41 reads two
        // words, and 0x00 0xFF yields the single delta -1.
        for (uint32_t k = 0; k < run && (toEnd || values.size() < *count); ++k)
            values.push_back((control & 0x80) ? int16_t(0) : (control & 0x40) ? sfntS16(c) : int16_t(int8_t(sfntU8(c))));
        if (c->failed)
            return 7006;
    }
    *count = uint32_t(values.size());
    *deltas = aatArray<int16_t>(values.size());
    if (!*deltas)
        return 7002;
    std::copy(values.begin(), values.end(), *deltas);
    return 0;
}

} // namespace

// Works in two passes: first the tuple headers, then the serialised points and deltas, which lie
// in the same tuple order. axisCount and cvtCount are parameters because the table itself stores
// neither, yet the length of a peak and the number of deltas depend on them. After an error *out
// may hold a partly read table, which the caller must give to SfntFreeCvar.
SfntStatus SfntExtIntCvar(const uint8_t *bytes, CvarTable **out, uint32_t length, uint16_t axisCount,
                          uint32_t cvtCount)
{
    auto *t = aatArray<CvarTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->majorVersion = sfntU16(&c);
    t->minorVersion = sfntU16(&c);
    const uint16_t packed = sfntU16(&c);
    t->dataOffset = sfntU16(&c);
    t->axisCount = axisCount;
    t->cvtCount = cvtCount;
    if (c.failed)
        return 7006;
    const uint32_t count = packed & 0x0FFF;
    if (!aatRoom(&c, count, 4))
        return 7006;
    t->tuples = aatArray<CvarTuple>(count);
    if (!t->tuples)
        return 7002;
    // Starts with the flags and a count of 0, then counts up as each tuple is begun. For 0x8003 it
    // goes through 0x8000, 0x8001, 0x8002 and 0x8003. SfntFreeCvar thus visits just the tuples
    // reached so far, including one that failed halfway.
    t->tupleVariationCount = uint16_t(packed & 0xF000);
    for (uint32_t k = 0; k < count; ++k) {
        CvarTuple &u = t->tuples[k];
        t->tupleVariationCount = uint16_t((packed & 0xF000) | (k + 1));
        u.variationDataSize = sfntU16(&c);
        u.tupleIndex = sfntU16(&c);
        if (c.failed)
            return 7006;
        // CVT variations have no shared tuples: a peak must be embedded.
        if (!(u.tupleIndex & 0x8000))
            return 7006;
        // Here the tuple owns its peak, unlike in 'gvar', where peak may point into the shared
        // tuples.
        if (const SfntStatus s = readF2dot14(&c, axisCount, &u.peak))
            return s;
        if (u.tupleIndex & 0x4000) {
            if (const SfntStatus s = readF2dot14(&c, axisCount, &u.start))
                return s;
            if (const SfntStatus s = readF2dot14(&c, axisCount, &u.end))
                return s;
        }
    }
    // The serialised data: shared point numbers, then each tuple's own bytes.
    SfntCursor d = sfntCursor(bytes, length, t->dataOffset);
    // Must hold before the loop below, where d.length - d.pos is an unsigned difference that would
    // wrap if the position lay past the end.
    if (t->dataOffset > length)
        return 7006;
    uint32_t sharedCount = 0;
    uint16_t *shared = nullptr;
    // Reading the shared list also moves d to the first tuple's own data. A shared count of 0
    // leaves shared null, which stands for every CVT entry.
    if (packed & 0x8000)
        if (const SfntStatus s = readPoints(&d, &sharedCount, &shared)) {
            free(shared);
            return s;
        }
    // From here on errors leave the loop through status instead of returning, so that shared is
    // freed on each path.
    SfntStatus status = 0;
    for (uint32_t k = 0; k < count && !status; ++k) {
        CvarTuple &u = t->tuples[k];
        if (u.variationDataSize > d.length - d.pos) {
            status = 7006;
            break;
        }
        // v ends where this tuple's data ends, which is what readDeltas needs when it reads to the
        // end. d moves on by the declared size, however much v consumes: from position 40 with
        // size 12, v covers bytes 40 to 51 and the next tuple starts at 52.
        SfntCursor v = sfntCursor(bytes, d.pos + u.variationDataSize, d.pos);
        d.pos += u.variationDataSize;
        uint32_t points = sharedCount;
        // A private list replaces the shared one for this tuple. If its count is 0, u.points stays
        // null and the tuple covers every entry, even where a shared list exists.
        if (u.tupleIndex & 0x2000) {
            if ((status = readPoints(&v, &points, &u.points)) != 0)
                break;
        } else if (shared) {
            // Each tuple gets its own copy, since SfntFreeCvar frees points tuple by tuple and one
            // array in several tuples would be freed repeatedly.
            u.points = aatArray<uint16_t>(sharedCount);
            if (!u.points) {
                status = 7002;
                break;
            }
            std::copy(shared, shared + sharedCount, u.points);
        }
        // No points listed: every CVT entry.
        uint32_t deltas = u.points ? points : cvtCount;
        if ((status = readDeltas(&v, &deltas, &u.deltas)) != 0)
            break;
        u.pointCount = deltas;
    }
    free(shared);
    return status;
}

// Also releases a partly read table. It depends on the low 12 bits of tupleVariationCount matching
// the tuples begun, and on fields not reached being null.
void SfntFreeCvar(CvarTable **table)
{
    if (!table || !*table)
        return;
    CvarTable *t = *table;
    for (uint32_t k = 0; t->tuples && k < (t->tupleVariationCount & 0x0FFFu); ++k) {
        free(t->tuples[k].peak);
        free(t->tuples[k].start);
        free(t->tuples[k].end);
        free(t->tuples[k].points);
        free(t->tuples[k].deltas);
    }
    free(t->tuples);
    free(t);
    *table = nullptr;
}

// The order of the steps matters: offsets first, as they delimit the glyph data, then the shared
// tuples, as readGlyph lets peaks point into them. After an error the partly read table stays in
// *out for SfntFreeGvar.
SfntStatus SfntExtIntGvar(const uint8_t *bytes, GvarTable **out, uint32_t length)
{
    auto *t = aatArray<GvarTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->majorVersion = sfntU16(&c);
    t->minorVersion = sfntU16(&c);
    t->axisCount = sfntU16(&c);
    const uint16_t shared = sfntU16(&c);
    t->sharedTuplesOffset = sfntU32(&c);
    const uint16_t glyphs = sfntU16(&c);
    t->flags = sfntU16(&c);
    t->glyphVariationDataArrayOffset = sfntU32(&c);
    if (c.failed)
        return 7006;
    // Bit 0 of flags selects 32-bit offsets. Otherwise they are stored as 16-bit halves of the
    // byte offset, so a stored 50 means byte 100.
    const bool wide = t->flags & 1;
    if (!aatRoom(&c, uint64_t(glyphs) + 1, wide ? 4 : 2))
        return 7006;
    t->offsets = aatArray<uint32_t>(size_t(glyphs) + 1);
    if (!t->offsets)
        return 7002;
    t->glyphCount = glyphs;
    for (uint32_t i = 0; i <= glyphs; ++i)
        t->offsets[i] = wide ? sfntU32(&c) : uint32_t(sfntU16(&c)) * 2;
    SfntCursor s = sfntCursor(bytes, length, t->sharedTuplesOffset);
    // Without shared tuples their offset is not checked, so whatever it holds is accepted. The
    // product is formed in 64 bits because 65535 * 65535 does not fit a 32-bit int.
    if (shared && (t->sharedTuplesOffset > length || !aatRoom(&s, uint64_t(shared) * t->axisCount, 2)))
        return 7006;
    t->sharedTuples = aatArray<int16_t>(size_t(shared) * t->axisCount);
    if (!t->sharedTuples)
        return 7002;
    // readGlyph checks tuple indexes against this count. The array must not be moved or replaced
    // later, as peaks keep pointers into it.
    t->sharedTupleCount = shared;
    for (size_t k = 0; k < size_t(shared) * t->axisCount; ++k)
        t->sharedTuples[k] = sfntS16(&s);
    t->glyphs = aatArray<GvarGlyph>(glyphs);
    if (!t->glyphs)
        return 7002;
    for (uint32_t g = 0; g < glyphs; ++g) {
        // Added in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the length
        // test below.
        const uint64_t from = uint64_t(t->glyphVariationDataArrayOffset) + t->offsets[g];
        const uint64_t to = uint64_t(t->glyphVariationDataArrayOffset) + t->offsets[g + 1];
        // Ascending offsets keep every glyph's data apart, so the table is
        // read once at most.
        if (to < from)
            return 7006;
        // Equal offsets mean a glyph without variations. This comes before the length test, so an
        // empty glyph is accepted wherever its offset points.
        if (to == from)
            continue;
        // Since from is below to at this point, the one comparison bounds both ends of the range.
        if (to > length)
            return 7006;
        if (const SfntStatus status = readGlyph(t, bytes + from, size_t(to - from), &t->glyphs[g]))
            return status;
    }
    return 0;
}

void SfntFreeGvar(GvarTable **table)
{
    if (!table || !*table)
        return;
    GvarTable *t = *table;
    // glyphCount is set before the glyph array is allocated, so the null test is needed for a
    // table whose reading stopped in between.
    for (uint32_t g = 0; t->glyphs && g < t->glyphCount; ++g) {
        GvarGlyph &v = t->glyphs[g];
        for (uint32_t k = 0; v.tuples && k < (v.tupleVariationCount & 0x0FFFu); ++k) {
            // peak is not freed: it equals embedded or points into sharedTuples, which is released
            // as a whole below.
            free(v.tuples[k].embedded);
            free(v.tuples[k].start);
            free(v.tuples[k].end);
        }
        free(v.tuples);
    }
    free(t->glyphs);
    free(t->offsets);
    free(t->sharedTuples);
    free(t);
    *table = nullptr;
}

// Reads the axes and then the instances, whose position and coordinate layout follow from the axis
// count and record sizes. After an error *out may hold a partly read table for SfntFreeFvar.
SfntStatus SfntExtIntFvar(const uint8_t *bytes, FvarTable **out, uint32_t length)
{
    auto *t = aatArray<FvarTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    t->offsetToData = sfntU16(&c);
    t->countSizePairs = sfntU16(&c);
    const uint16_t axes = sfntU16(&c);
    t->axisSize = sfntU16(&c);
    const uint16_t instances = sfntU16(&c);
    t->instanceSize = sfntU16(&c);
    if (c.failed)
        return 7006;
    // An axis record has 20 bytes; a larger axisSize leaves room after it.
    const uint32_t axisStep = t->axisSize > 20 ? t->axisSize : 20;
    // a marks the start of the axis records and is not read from. Its position is used again below
    // to find the instances.
    SfntCursor a = sfntCursor(bytes, length, t->offsetToData);
    if (t->offsetToData > length || !aatRoom(&a, axes, axisStep))
        return 7006;
    t->axes = aatArray<FvarAxis>(axes);
    if (!t->axes)
        return 7002;
    t->axisCount = axes;
    for (uint32_t i = 0; i < axes; ++i) {
        // A new cursor for each record skips extra bytes at a record's end: with offset 16 and
        // axisSize 24, the records start at 16, 40 and 64. The room for all of them was checked
        // above.
        SfntCursor r = sfntCursor(bytes, length, a.pos + size_t(i) * axisStep);
        FvarAxis &x = t->axes[i];
        x.axisTag = sfntU32(&r);
        x.minValue = sfntS32(&r);
        x.defaultValue = sfntS32(&r);
        x.maxValue = sfntS32(&r);
        x.flags = sfntU16(&r);
        x.nameID = sfntU16(&r);
    }
    // Instances follow the axes: subfamilyNameID, flags, one coordinate per
    // axis (16.16 in the published layout) and, when the record has room for
    // it, postScriptNameID.
    bool postScript = false;
    uint16_t size = 0;
    if (axes) {
        // The size of a record with four-byte coordinates and no PostScript name. For 2 axes it is
        // 12, so instanceSize 12 has none and 14 has room for one.
        const uint32_t fixed = 4 + 4u * axes;
        if (t->instanceSize >= fixed) {
            size = 4;
            postScript = t->instanceSize >= fixed + 2;
        } else if (t->instanceSize > 4 && (t->instanceSize - 4) % axes == 0) {
            size = uint16_t((t->instanceSize - 4) / axes);
        }
        // Other sizes hold no coordinate that can be read.
        if (size != 1 && size != 2 && size != 4)
            size = 0;
    }
    t->coordinateSize = size;
    const size_t start = a.pos + size_t(axes) * axisStep;
    // The name and flags are read from every record, so a step below 4 bytes would let records
    // overlap.
    const uint32_t instanceStep = t->instanceSize > 4 ? t->instanceSize : 4;
    SfntCursor n = sfntCursor(bytes, length, start);
    if (instances && (start > length || !aatRoom(&n, instances, instanceStep)))
        return 7006;
    t->instances = aatArray<FvarInstance>(instances);
    if (!t->instances)
        return 7002;
    // Set before the records are read, so that SfntFreeFvar also finds the coordinates of
    // instances read before an error.
    t->instanceCount = instances;
    for (uint32_t i = 0; i < instances; ++i) {
        SfntCursor r = sfntCursor(bytes, length, start + size_t(i) * instanceStep);
        FvarInstance &x = t->instances[i];
        x.nameID = sfntU16(&r);
        x.flags = sfntU16(&r);
        // With size 0 the coordinates stay null; the name and flags of the instance are still
        // kept.
        if (size) {
            x.coordinates = aatArray<int32_t>(axes);
            if (!x.coordinates)
                return 7002;
            for (uint32_t k = 0; k < axes; ++k)
                x.coordinates[k] = coordinate(&r, size);
        }
        if (postScript) {
            x.hasPostScriptName = true;
            x.postScriptNameID = sfntU16(&r);
        }
        if (r.failed)
            return 7006;
    }
    return 0;
}

// Instances go first, as each may own a coordinate array; the axis records own nothing further.
void SfntFreeFvar(FvarTable **table)
{
    if (!table || !*table)
        return;
    FvarTable *t = *table;
    for (uint32_t i = 0; t->instances && i < t->instanceCount; ++i)
        free(t->instances[i].coordinates);
    free(t->instances);
    free(t->axes);
    free(t);
    *table = nullptr;
}

// Does its steps itself instead of using aatList, because the reader needs two numbers from other
// tables. Returns 31 without a font or 'cvar' table, the reader's status if that fails, and 10 if
// no file can be opened. The table is released on every path after reading.
uint16_t ttdumpCvar(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr, *other = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("cvar"), &entry))
        return 31;
    // The peaks hold one coordinate per axis of 'fvar'; "all points" are the
    // entries of 'cvt '.
    uint16_t axes = 0;
    // Takes the axis count straight from bytes 8 and 9, high byte first, where SfntExtIntFvar also
    // reads it; hence the minimum length of 10. Without 'fvar' the count stays 0.
    if (SfntFindTable(font, SfntStringToTag("fvar"), &other) && other->data && other->length >= 10)
        axes = uint16_t(other->data[8] << 8 | other->data[9]);
    // A CVT entry has two bytes, so a length of 101 counts as 50 entries. Without the table the
    // count is 0, and tuples without a point list take their deltas up to the end of their data.
    const uint32_t cvt = SfntFindTable(font, SfntStringToTag("cvt "), &other) && other->data ? other->length / 2 : 0;
    CvarTable *table = nullptr;
    const SfntStatus status = SfntExtIntCvar(entry->data, &table, entry->data ? entry->length : 0, axes, cvt);
    if (status) {
        SfntFreeCvar(&table);
        return status;
    }
    // Opened after the table has been read, so a malformed table leaves no file behind. The mode
    // appends to a listing that already exists. A null path ends in the same return as a failed
    // open.
    FILE *f = path ? fopen(path, "a+") : nullptr;
    if (!f) {
        SfntFreeCvar(&table);
        return 10;
    }
    writeCvar(f, font, entry, table);
    SfntFreeCvar(&table);
    return aatClose(f, 0);
}

// The table passed between these functions holds pointers into itself, so SfntFreeGvar has to
// release it as a whole.
uint16_t ttdumpGvar(SfntFont *font, const char *path)
{
    return aatList<GvarTable>(font, path, "gvar", 33, SfntExtIntGvar, SfntFreeGvar, writeGvar);
}

uint16_t ttdumpFvar(SfntFont *font, const char *path)
{
    return aatList<FvarTable>(font, path, "fvar", 33, SfntExtIntFvar, SfntFreeFvar, writeFvar);
}
