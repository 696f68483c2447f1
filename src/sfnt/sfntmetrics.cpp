/*
 * Converts the hmtx, vhea, vmtx and VORG tables between big-endian file bytes and native records.
 * Each decoder checks that the needed bytes are there before it allocates a record and reads
 * through a cursor; each encoder computes the exact length, writes into a padded buffer and lets
 * finish hand it over or drop it. The metrics tables carry no counts of their own, so callers must
 * pass the same glyph and long-metric counts for a table's decoding and encoding. VORG entries can
 * also be compared and, once sorted, stripped of duplicates.
 */
#include "sfntmetrics.h"

#include "zovalloc.h"

#include <cstdlib>

// One row per field with its file offset, used for both decoding and encoding, so the two cannot
// drift apart. The last row starts at 34 and takes 2 bytes, making the table 36 bytes long. The
// extern gives the constant array external linkage, which a constexpr variable at namespace scope
// would otherwise lack.
extern constexpr SfntField sfntVheaFields[] = {
    SFNT_FIELD(VheaRecord, version, SFNT_FIELD_U32, 0),
    SFNT_FIELD(VheaRecord, ascender, SFNT_FIELD_S16, 4),
    SFNT_FIELD(VheaRecord, descender, SFNT_FIELD_S16, 6),
    SFNT_FIELD(VheaRecord, lineGap, SFNT_FIELD_S16, 8),
    SFNT_FIELD(VheaRecord, advanceHeightMax, SFNT_FIELD_S16, 10),
    SFNT_FIELD(VheaRecord, minTopSideBearing, SFNT_FIELD_S16, 12),
    SFNT_FIELD(VheaRecord, minBottomSideBearing, SFNT_FIELD_S16, 14),
    SFNT_FIELD(VheaRecord, yMaxExtent, SFNT_FIELD_S16, 16),
    SFNT_FIELD(VheaRecord, caretSlopeRise, SFNT_FIELD_S16, 18),
    SFNT_FIELD(VheaRecord, caretSlopeRun, SFNT_FIELD_S16, 20),
    SFNT_FIELD(VheaRecord, caretOffset, SFNT_FIELD_S16, 22),
    SFNT_FIELD(VheaRecord, reserved1, SFNT_FIELD_S16, 24),
    SFNT_FIELD(VheaRecord, reserved2, SFNT_FIELD_S16, 26),
    SFNT_FIELD(VheaRecord, reserved3, SFNT_FIELD_S16, 28),
    SFNT_FIELD(VheaRecord, reserved4, SFNT_FIELD_S16, 30),
    SFNT_FIELD(VheaRecord, metricDataFormat, SFNT_FIELD_S16, 32),
    SFNT_FIELD(VheaRecord, numberOfLongVerMetrics, SFNT_FIELD_U16, 34),
};
// Derived from the array, so a new row needs no second edit.
extern constexpr int sfntVheaFieldCount = int(sizeof sfntVheaFields / sizeof *sfntVheaFields);

namespace {

// Four 16-bit words: major version, minor version, default origin and entry count.
constexpr uint32_t vorgHeaderLength = 8;

// At least one long metric is required because the hmtx decoder reads the entry before the first
// short one. The upper bound keeps the long metrics inside arrays sized by numGlyphs and the short
// count from going negative. A glyph count of 0 fails as well.
bool countsValid(uint16_t numGlyphs, uint16_t numberOfLongMetrics)
{
    return numberOfLongMetrics != 0 && numberOfLongMetrics <= numGlyphs;
}

// Zero-filled buffer of length rounded up to 4, or null.
uint8_t *paddedBuffer(uint32_t length)
{
    // A 10-byte table gets a 12-byte block, while a 36-byte one stays at 36. Callers keep the
    // unrounded length for the writer and for the result.
    return static_cast<uint8_t *>(ttCalloc(int((length + 3) & ~3u)));
}

// Hands the written buffer over, or drops it when a write did not fit.
SfntStatus finish(SfntWriter *writer, uint8_t *buffer, uint32_t tableLength, uint8_t **data, uint32_t *length)
{
    // The encoders do not test single writes; the writer's failed flag is looked at once, here.
    // Ownership of the buffer passes to the caller just on success.
    if (writer->failed) {
        std::free(buffer);
        return SFNT_INVALID;
    }
    *data = buffer;
    *length = tableLength;
    return SFNT_OK;
}

} // namespace

SfntStatus SfntExtIntHmtx(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs, uint16_t numberOfHMetrics,
                          HmtxEntry **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    if (!countsValid(numGlyphs, numberOfHMetrics))
        return SFNT_INVALID;
    SfntCursor cursor = sfntCursor(bytes, length);
    // One check covers the whole table, which is why the reads below are not tested one by one.
    // With 3 glyphs and 2 long metrics they take 4 + 4 + 2 = 10 bytes.
    if (!sfntFits(&cursor, SfntMetricsLength(numGlyphs, numberOfHMetrics)))
        return SFNT_INVALID;
    auto *entries = static_cast<HmtxEntry *>(ttCalloc(int(sizeof(HmtxEntry)) * numGlyphs));
    if (!entries)
        return SFNT_NO_MEMORY;
    for (int i = 0; i < numberOfHMetrics; ++i) {
        entries[i].advanceWidth = sfntU16(&cursor);
        entries[i].leftSideBearing = sfntS16(&cursor);
    }
    // Glyphs past the long metrics store just a side bearing and share the last advance. Copying
    // it into their entries gives callers a full entry for each glyph: with long advances 500 and
    // 600, a third glyph also gets 600.
    const uint16_t lastAdvance = entries[numberOfHMetrics - 1].advanceWidth;
    for (int i = numberOfHMetrics; i < numGlyphs; ++i) {
        entries[i].advanceWidth = lastAdvance;
        entries[i].leftSideBearing = sfntS16(&cursor);
    }
    *out = entries;
    return SFNT_OK;
}

// Advances from index numberOfHMetrics on are not written. The caller must choose the count so
// that those glyphs have the same advance as entry numberOfHMetrics - 1, or decoding the result
// gives them that one instead.
SfntStatus SfntIntExtHmtx(const HmtxEntry *entries, uint16_t numGlyphs, uint16_t numberOfHMetrics, uint8_t **data,
                          uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    if (!entries || !countsValid(numGlyphs, numberOfHMetrics))
        return SFNT_INVALID;
    const uint32_t tableLength = SfntMetricsLength(numGlyphs, numberOfHMetrics);
    uint8_t *buffer = paddedBuffer(tableLength);
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter writer = sfntWriter(buffer, tableLength);
    for (int i = 0; i < numberOfHMetrics; ++i) {
        sfntPutU16(&writer, entries[i].advanceWidth);
        // The cast keeps the bit pattern of a negative bearing: -2 is written as FFFE.
        sfntPutU16(&writer, uint16_t(entries[i].leftSideBearing));
    }
    for (int i = numberOfHMetrics; i < numGlyphs; ++i)
        sfntPutU16(&writer, uint16_t(entries[i].leftSideBearing));
    return finish(&writer, buffer, tableLength, data, length);
}

void SfntFreeHmtx(HmtxEntry **entries)
{
    zovfree(entries);
}

SfntStatus SfntExtIntVhea(const uint8_t *bytes, uint32_t length, VheaRecord **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    SfntCursor cursor = sfntCursor(bytes, length);
    if (!sfntFits(&cursor, SfntFieldsLength(sfntVheaFields, sfntVheaFieldCount)))
        return SFNT_INVALID;
    auto *record = static_cast<VheaRecord *>(ttCalloc(int(sizeof(VheaRecord))));
    if (!record)
        return SFNT_NO_MEMORY;
    // The record is still private at this point, so a failed decode frees it and *out stays null.
    if (!SfntDecodeFields(sfntVheaFields, sfntVheaFieldCount, &cursor, record)) {
        std::free(record);
        return SFNT_INVALID;
    }
    *out = record;
    return SFNT_OK;
}

SfntStatus SfntIntExtVhea(const VheaRecord *record, uint8_t **data, uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    if (!record)
        return SFNT_INVALID;
    const uint32_t tableLength = uint32_t(SfntFieldsLength(sfntVheaFields, sfntVheaFieldCount));
    uint8_t *buffer = paddedBuffer(tableLength);
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter writer = sfntWriter(buffer, tableLength);
    // A failed field encode is folded into the writer's flag, so that finish frees the buffer on
    // this path too.
    if (!SfntEncodeFields(sfntVheaFields, sfntVheaFieldCount, record, &writer))
        writer.failed = true;
    return finish(&writer, buffer, tableLength, data, length);
}

void SfntFreeVhea(VheaRecord **record)
{
    zovfree(record);
}

// Unlike the hmtx decoder this keeps the file's split: advances and bearings of the long metrics
// in two parallel arrays, the remaining bearings in a third. The last advance is not copied to the
// short glyphs, so a reader of the record has to apply it.
SfntStatus SfntExtIntVmtx(const uint8_t *bytes, uint32_t length, VmtxRecord **out, uint16_t numGlyphs,
                          uint16_t numberOfLongVerMetrics)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    if (!countsValid(numGlyphs, numberOfLongVerMetrics))
        return SFNT_INVALID;
    SfntCursor cursor = sfntCursor(bytes, length);
    if (!sfntFits(&cursor, SfntMetricsLength(numGlyphs, numberOfLongVerMetrics)))
        return SFNT_INVALID;
    // The record is handed out before its arrays are made. If one of them cannot be allocated, the
    // caller gets SFNT_NO_MEMORY together with a partly filled record and has to release it with
    // SfntFreeVmtx.
    auto *record = static_cast<VmtxRecord *>(ttCalloc(int(sizeof(VmtxRecord))));
    if (!record)
        return SFNT_NO_MEMORY;
    *out = record;
    const int nLong = numberOfLongVerMetrics;
    const int nShort = numGlyphs - nLong;
    record->advanceHeight = static_cast<uint16_t *>(ttCalloc(int(sizeof(uint16_t)) * nLong));
    if (!record->advanceHeight)
        return SFNT_NO_MEMORY;
    record->topSideBearing = static_cast<int16_t *>(ttCalloc(int(sizeof(int16_t)) * nLong));
    if (!record->topSideBearing)
        return SFNT_NO_MEMORY;
    for (int i = 0; i < nLong; ++i) {
        record->advanceHeight[i] = sfntU16(&cursor);
        record->topSideBearing[i] = sfntS16(&cursor);
    }
    // When each glyph has a long metric the third array stays null, which the encoder accepts for
    // equal counts.
    if (nShort > 0) {
        record->shortTopSideBearing = static_cast<int16_t *>(ttCalloc(int(sizeof(int16_t)) * nShort));
        if (!record->shortTopSideBearing)
            return SFNT_NO_MEMORY;
        for (int i = 0; i < nShort; ++i)
            record->shortTopSideBearing[i] = sfntS16(&cursor);
    }
    return SFNT_OK;
}

SfntStatus SfntIntExtVmtx(const VmtxRecord *record, uint16_t numGlyphs, uint16_t numberOfLongVerMetrics,
                          uint8_t **data, uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    // The record does not hold its array sizes, so just the pointers can be checked here. The
    // counts must not exceed those the arrays were made for.
    if (!record || !countsValid(numGlyphs, numberOfLongVerMetrics) || !record->advanceHeight
        || !record->topSideBearing || (numberOfLongVerMetrics < numGlyphs && !record->shortTopSideBearing))
        return SFNT_INVALID;
    const uint32_t tableLength = SfntMetricsLength(numGlyphs, numberOfLongVerMetrics);
    uint8_t *buffer = paddedBuffer(tableLength);
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter writer = sfntWriter(buffer, tableLength);
    for (int i = 0; i < numberOfLongVerMetrics; ++i) {
        sfntPutU16(&writer, record->advanceHeight[i]);
        sfntPutU16(&writer, uint16_t(record->topSideBearing[i]));
    }
    // Short bearings are indexed from 0, not by glyph: entry 0 belongs to glyph
    // numberOfLongVerMetrics.
    for (int i = 0; i < numGlyphs - numberOfLongVerMetrics; ++i)
        sfntPutU16(&writer, uint16_t(record->shortTopSideBearing[i]));
    return finish(&writer, buffer, tableLength, data, length);
}

void SfntFreeVmtx(VmtxRecord **record)
{
    if (!record || !*record)
        return;
    // Arrays that were not made are null, which free ignores, so a record left by a failed decode
    // can be passed too.
    std::free((*record)->advanceHeight);
    std::free((*record)->topSideBearing);
    std::free((*record)->shortTopSideBearing);
    zovfree(record);
}

SfntStatus SfntExtIntVorg(const uint8_t *bytes, uint32_t length, VorgRecord **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    SfntCursor cursor = sfntCursor(bytes, length);
    if (!sfntFits(&cursor, vorgHeaderLength))
        return SFNT_INVALID;
    const uint16_t majorVersion = sfntU16(&cursor);
    const uint16_t minorVersion = sfntU16(&cursor);
    const int16_t defaultVertOriginY = sfntS16(&cursor);
    const uint16_t count = sfntU16(&cursor);
    // The count comes from the file, so its entries, 4 bytes each, are checked against the input
    // before memory is sized by it.
    if (!sfntFits(&cursor, size_t(count) * 4))
        return SFNT_INVALID;
    auto *record = static_cast<VorgRecord *>(ttCalloc(int(sizeof(VorgRecord))));
    if (!record)
        return SFNT_NO_MEMORY;
    // The version words are kept as read, without a check, and the encoder writes them back
    // unchanged.
    record->majorVersion = majorVersion;
    record->minorVersion = minorVersion;
    record->defaultVertOriginY = defaultVertOriginY;
    record->numVertOriginYMetrics = count;
    // An empty table leaves entries null; the encoder and SfntVorgUniqueEntries both accept that.
    if (count) {
        record->entries = static_cast<VorgEntry *>(ttCalloc(int(sizeof(VorgEntry)) * count));
        if (!record->entries) {
            // The record has no array yet and *out is still null, so freeing the record alone is
            // enough.
            std::free(record);
            return SFNT_NO_MEMORY;
        }
        for (int i = 0; i < count; ++i) {
            record->entries[i].glyphIndex = sfntU16(&cursor);
            record->entries[i].vertOriginY = sfntS16(&cursor);
        }
    }
    *out = record;
    return SFNT_OK;
}

SfntStatus SfntIntExtVorg(const VorgRecord *record, uint8_t **data, uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    if (!record || (record->numVertOriginYMetrics && !record->entries))
        return SFNT_INVALID;
    // The 16-bit count bounds this at 8 + 4 * 65535 = 262148, so the sum cannot overflow.
    const uint32_t tableLength = vorgHeaderLength + 4u * record->numVertOriginYMetrics;
    uint8_t *buffer = paddedBuffer(tableLength);
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter writer = sfntWriter(buffer, tableLength);
    sfntPutU16(&writer, record->majorVersion);
    sfntPutU16(&writer, record->minorVersion);
    sfntPutU16(&writer, uint16_t(record->defaultVertOriginY));
    sfntPutU16(&writer, record->numVertOriginYMetrics);
    for (int i = 0; i < record->numVertOriginYMetrics; ++i) {
        sfntPutU16(&writer, record->entries[i].glyphIndex);
        sfntPutU16(&writer, uint16_t(record->entries[i].vertOriginY));
    }
    return finish(&writer, buffer, tableLength, data, length);
}

void SfntFreeVorg(VorgRecord **record)
{
    if (!record || !*record)
        return;
    std::free((*record)->entries);
    zovfree(record);
}

// Orders by glyph index alone. Entries for the same glyph compare equal whatever their origins, so
// a sort such as qsort may leave them in either order.
int SfntVorgCompareEntries(const void *a, const void *b)
{
    const uint16_t ga = static_cast<const VorgEntry *>(a)->glyphIndex;
    const uint16_t gb = static_cast<const VorgEntry *>(b)->glyphIndex;
    return ga > gb ? 1 : ga < gb ? -1 : 0;
}

// Compares each entry with the last one kept, so duplicates are found just when they are
// neighbours: sort with SfntVorgCompareEntries first. The first entry of a run stays. Glyphs 3, 3,
// 5 become 3, 5 with kept = 2. A null or empty record counts as done.
SfntStatus SfntVorgUniqueEntries(VorgRecord *record)
{
    if (!record || !record->entries || !record->numVertOriginYMetrics)
        return SFNT_OK;
    int kept = 1;
    for (int i = 1; i < record->numVertOriginYMetrics; ++i)
        if (record->entries[i].glyphIndex != record->entries[kept - 1].glyphIndex)
            record->entries[kept++] = record->entries[i];
    // Just the count shrinks; the array keeps its allocation, and entries behind the new count are
    // leftovers.
    record->numVertOriginYMetrics = uint16_t(kept);
    return SFNT_OK;
}
