/*
 * Converts 'gasp' and 'cvt ' tables between their big-endian bytes and heap records. The decoders
 * read through a cursor, allocate the record and then its array, and store the record in *out only
 * once it is complete, so a failed decode leaves *out null. The encoders judge the record and
 * compute its exact length, then hand both to writeTable, which allocates the buffer, runs the
 * encoder's fill and compares the bytes written with that length. The 'gasp' header is described
 * by one field list that both directions share.
 */
#include "sfntgasp.h"

#include "zovalloc.h"

#include <cstdlib>

extern constexpr SfntField sfntGaspHeaderFields[] = {
    SFNT_FIELD(GaspTable, version, SFNT_FIELD_U16, 0),
    SFNT_FIELD(GaspTable, numRanges, SFNT_FIELD_U16, 2),
};
extern constexpr int sfntGaspHeaderFieldCount = int(sizeof sfntGaspHeaderFields / sizeof *sfntGaspHeaderFields);

namespace {

constexpr uint32_t gaspHeaderLength = 4;
constexpr uint32_t gaspRangeLength = 4;

// A zero-filled table buffer of length rounded up to 4, handed out with the
// exact length, after the writer filled it without running over. A record
// that is not valid gives nothing.
template <class Fill>
SfntStatus writeTable(bool valid, uint64_t tableLength, uint8_t **data, uint32_t *length, Fill fill)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    // UINT32_MAX - 3 is the largest length whose rounding still fits in 32 bits: 4294967292 stays
    // as it is, while 4294967293 would round up to 4294967296.
    if (!valid || tableLength > UINT32_MAX - 3)
        return SFNT_INVALID;
    auto *buffer = ttCallocArray<uint8_t>((tableLength + 3) & ~uint64_t(3));
    if (!buffer)
        return SFNT_NO_MEMORY;
    // The writer is given the exact length, not the rounded one, so the padding bytes stay zero.
    SfntWriter writer = sfntWriter(buffer, size_t(tableLength));
    fill(&writer);
    // The length was computed apart from the writing, so a fill that comes out short is refused
    // just like one that overruns.
    if (writer.failed || writer.pos != tableLength) {
        std::free(buffer);
        return SFNT_INVALID;
    }
    *data = buffer;
    *length = uint32_t(tableLength);
    return SFNT_OK;
}

} // namespace

SfntStatus SfntExtIntGasp(const uint8_t *bytes, GaspTable **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    SfntCursor cursor = sfntCursor(bytes, length);
    GaspTable header{};
    // The ranges are checked against the remaining bytes before anything is allocated. The count
    // has 16 bits, so the product is at most 65535 * 4 = 262140.
    if (!SfntDecodeFields(sfntGaspHeaderFields, sfntGaspHeaderFieldCount, &cursor, &header)
        || !sfntFits(&cursor, size_t(header.numRanges) * gaspRangeLength))
        return SFNT_INVALID;
    auto *table = ttCallocArray<GaspTable>(1);
    if (!table)
        return SFNT_NO_MEMORY;
    *table = header;
    if (header.numRanges) {
        table->ranges = ttCallocArray<GaspRange>(header.numRanges);
        if (!table->ranges) {
            std::free(table);
            return SFNT_NO_MEMORY;
        }
        for (int i = 0; i < header.numRanges; ++i) {
            table->ranges[i].rangeMaxPPEM = sfntU16(&cursor);
            table->ranges[i].rangeGaspBehavior = sfntU16(&cursor);
        }
    }
    *out = table;
    return SFNT_OK;
}

SfntStatus SfntIntExtGasp(const GaspTable *table, uint8_t **data, uint32_t *length)
{
    const bool valid = table && (!table->numRanges || table->ranges);
    // Three ranges give 4 + 3 * 4 = 16 bytes. For a record that is not valid the length is 0 and
    // writeTable returns before the fill runs, so the lambda may use table without testing it.
    const uint64_t tableLength = valid ? gaspHeaderLength + uint64_t(gaspRangeLength) * table->numRanges : 0;
    return writeTable(valid, tableLength, data, length, [table](SfntWriter *w) {
        SfntEncodeFields(sfntGaspHeaderFields, sfntGaspHeaderFieldCount, table, w);
        for (int i = 0; i < table->numRanges; ++i) {
            sfntPutU16(w, table->ranges[i].rangeMaxPPEM);
            sfntPutU16(w, table->ranges[i].rangeGaspBehavior);
        }
    });
}

void SfntFreeGasp(GaspTable **table)
{
    if (!table || !*table)
        return;
    std::free((*table)->ranges);
    zovfree(table);
}

int SfntGaspRangeCompare(const void *a, const void *b)
{
    const uint16_t pa = static_cast<const GaspRange *>(a)->rangeMaxPPEM;
    const uint16_t pb = static_cast<const GaspRange *>(b)->rangeMaxPPEM;
    // Ranges with equal rangeMaxPPEM compare as 0, and qsort promises no order among those.
    return pa > pb ? 1 : pa < pb ? -1 : 0;
}

SfntStatus SfntExtIntCvt(const uint8_t *bytes, CvtTable **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    if (!bytes && length)
        return SFNT_INVALID;
    SfntCursor cursor = sfntCursor(bytes, length);
    auto *table = ttCallocArray<CvtTable>(1);
    if (!table)
        return SFNT_NO_MEMORY;
    // The count is derived from the length, so the reads below cannot pass the end: 7 bytes give 3
    // values. With fewer than 2 bytes the record is still returned, with count 0.
    table->count = length / 2;
    if (table->count) {
        table->values = ttCallocArray<int16_t>(table->count);
        if (!table->values) {
            std::free(table);
            return SFNT_NO_MEMORY;
        }
        for (uint32_t i = 0; i < table->count; ++i)
            table->values[i] = sfntS16(&cursor);
    }
    *out = table;
    return SFNT_OK;
}

SfntStatus SfntIntExtCvt(const CvtTable *table, uint8_t **data, uint32_t *length)
{
    const bool valid = table && (!table->count || table->values);
    // The product is taken in 64 bits because count has 32: a count of 2147483648 would wrap to 0
    // and pass for an empty table.
    return writeTable(valid, valid ? 2 * uint64_t(table->count) : 0, data, length, [table](SfntWriter *w) {
        for (uint32_t i = 0; i < table->count; ++i)
            sfntPutU16(w, uint16_t(table->values[i]));
    });
}

void SfntFreeCvt(CvtTable **table)
{
    if (!table || !*table)
        return;
    std::free((*table)->values);
    zovfree(table);
}
