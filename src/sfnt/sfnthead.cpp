/*
 * Converts three fixed-layout font tables between file bytes and native records. Each layout is a
 * field table that pairs record members with a type and a byte offset, and one shared decoder and
 * one shared encoder work from these tables, so a layout is described in one place for both
 * directions. The public functions choose the field table and the number of rows to use. Only
 * 'maxp' has two forms: its decoder keeps the byte length in the record, and its encoder reads
 * that length back to choose between them.
 */
#include "sfnthead.h"

#include "zovalloc.h"

#include <cstdlib>

// constexpr so that a member whose size does not match its type fails the build.
extern constexpr SfntField sfntHeadFields[] = {
    SFNT_FIELD(HeadRecord, version, SFNT_FIELD_U32, 0),
    SFNT_FIELD(HeadRecord, fontRevision, SFNT_FIELD_U32, 4),
    SFNT_FIELD(HeadRecord, checkSumAdjustment, SFNT_FIELD_U32, 8),
    SFNT_FIELD(HeadRecord, magicNumber, SFNT_FIELD_U32, 12),
    SFNT_FIELD(HeadRecord, flags, SFNT_FIELD_U16, 16),
    SFNT_FIELD(HeadRecord, unitsPerEm, SFNT_FIELD_U16, 18),
    SFNT_FIELD(HeadRecord, created, SFNT_FIELD_U32, 24),
    SFNT_FIELD(HeadRecord, modified, SFNT_FIELD_U32, 32),
    SFNT_FIELD(HeadRecord, xMin, SFNT_FIELD_S16, 36),
    SFNT_FIELD(HeadRecord, yMin, SFNT_FIELD_S16, 38),
    SFNT_FIELD(HeadRecord, xMax, SFNT_FIELD_S16, 40),
    SFNT_FIELD(HeadRecord, yMax, SFNT_FIELD_S16, 42),
    SFNT_FIELD(HeadRecord, macStyle, SFNT_FIELD_U16, 44),
    SFNT_FIELD(HeadRecord, lowestRecPPEM, SFNT_FIELD_U16, 46),
    SFNT_FIELD(HeadRecord, fontDirectionHint, SFNT_FIELD_S16, 48),
    SFNT_FIELD(HeadRecord, indexToLocFormat, SFNT_FIELD_S16, 50),
    SFNT_FIELD(HeadRecord, glyphDataFormat, SFNT_FIELD_S16, 52),
    SFNT_FIELD(HeadRecord, createdHigh, SFNT_FIELD_U32, 20),
    SFNT_FIELD(HeadRecord, modifiedHigh, SFNT_FIELD_U32, 28),
};
// Row order is not byte order here: the last row ends at byte 32, while the table's 54 bytes are
// set by the glyphDataFormat row, 52 + 2.
extern constexpr int sfntHeadFieldCount = int(sizeof sfntHeadFields / sizeof *sfntHeadFields);

extern constexpr SfntField sfntHheaFields[] = {
    SFNT_FIELD(HheaRecord, version, SFNT_FIELD_U32, 0),
    SFNT_FIELD(HheaRecord, ascender, SFNT_FIELD_S16, 4),
    SFNT_FIELD(HheaRecord, descender, SFNT_FIELD_S16, 6),
    SFNT_FIELD(HheaRecord, lineGap, SFNT_FIELD_S16, 8),
    SFNT_FIELD(HheaRecord, advanceWidthMax, SFNT_FIELD_U16, 10),
    SFNT_FIELD(HheaRecord, minLeftSideBearing, SFNT_FIELD_S16, 12),
    SFNT_FIELD(HheaRecord, minRightSideBearing, SFNT_FIELD_S16, 14),
    SFNT_FIELD(HheaRecord, xMaxExtent, SFNT_FIELD_S16, 16),
    SFNT_FIELD(HheaRecord, caretSlopeRise, SFNT_FIELD_S16, 18),
    SFNT_FIELD(HheaRecord, caretSlopeRun, SFNT_FIELD_S16, 20),
    SFNT_FIELD(HheaRecord, caretOffset, SFNT_FIELD_S16, 22),
    SFNT_FIELD(HheaRecord, reserved1, SFNT_FIELD_S16, 24),
    SFNT_FIELD(HheaRecord, reserved2, SFNT_FIELD_S16, 26),
    SFNT_FIELD(HheaRecord, reserved3, SFNT_FIELD_S16, 28),
    SFNT_FIELD(HheaRecord, reserved4, SFNT_FIELD_U16, 30),
    SFNT_FIELD(HheaRecord, metricDataFormat, SFNT_FIELD_S16, 32),
    SFNT_FIELD(HheaRecord, numberOfHMetrics, SFNT_FIELD_U16, 34),
};
extern constexpr int sfntHheaFieldCount = int(sizeof sfntHheaFields / sizeof *sfntHheaFields);

extern constexpr SfntField sfntMaxpFields[] = {
    SFNT_FIELD(MaxpRecord, version, SFNT_FIELD_U32, 0),
    SFNT_FIELD(MaxpRecord, numGlyphs, SFNT_FIELD_U16, 4),
    SFNT_FIELD(MaxpRecord, maxPoints, SFNT_FIELD_U16, 6),
    SFNT_FIELD(MaxpRecord, maxContours, SFNT_FIELD_U16, 8),
    SFNT_FIELD(MaxpRecord, maxCompositePoints, SFNT_FIELD_U16, 10),
    SFNT_FIELD(MaxpRecord, maxCompositeContours, SFNT_FIELD_U16, 12),
    SFNT_FIELD(MaxpRecord, maxZones, SFNT_FIELD_U16, 14),
    SFNT_FIELD(MaxpRecord, maxTwilightPoints, SFNT_FIELD_U16, 16),
    SFNT_FIELD(MaxpRecord, maxStorage, SFNT_FIELD_U16, 18),
    SFNT_FIELD(MaxpRecord, maxFunctionDefs, SFNT_FIELD_U16, 20),
    SFNT_FIELD(MaxpRecord, maxInstructionDefs, SFNT_FIELD_U16, 22),
    SFNT_FIELD(MaxpRecord, maxStackElements, SFNT_FIELD_U16, 24),
    SFNT_FIELD(MaxpRecord, maxSizeOfInstructions, SFNT_FIELD_U16, 26),
    SFNT_FIELD(MaxpRecord, maxComponentElements, SFNT_FIELD_U16, 28),
    SFNT_FIELD(MaxpRecord, maxComponentDepth, SFNT_FIELD_U16, 30),
};
extern constexpr int sfntMaxpFieldCount = int(sizeof sfntMaxpFields / sizeof *sfntMaxpFields);
// The first two rows end at 4 + 2 = 6 bytes, so a row inserted before or between them would break
// the short form.
extern constexpr int sfntMaxpShortFieldCount = 2;

namespace {

constexpr uint32_t maxpShortLength = 6;

// Zero-filled record decoded from the fields; null with the status when the
// bytes do not hold the layout or the block cannot be had.
template <class Record>
Record *decodeRecord(const SfntField *fields, int count, const uint8_t *bytes, uint32_t length, SfntStatus *status)
{
    SfntCursor cursor = sfntCursor(bytes, length);
    // Checked before allocating, so a table that is too short costs no memory. Extra bytes after
    // the layout are accepted.
    if (!sfntFits(&cursor, SfntFieldsLength(fields, count))) {
        *status = SFNT_INVALID;
        return nullptr;
    }
    // The zero fill matters when fewer rows than members are decoded: after a 6-byte 'maxp' the
    // maxima from maxPoints on stay 0.
    Record *record = static_cast<Record *>(ttCalloc(int(sizeof(Record))));
    if (!record) {
        *status = SFNT_NO_MEMORY;
        return nullptr;
    }
    if (!SfntDecodeFields(fields, count, &cursor, record)) {
        std::free(record);
        *status = SFNT_INVALID;
        return nullptr;
    }
    *status = SFNT_OK;
    return record;
}

// Builds the table in a new zeroed buffer and hands it over only after the fields have been
// encoded, so a caller never receives a partly written table. On success the caller owns the
// buffer.
SfntStatus encodeRecord(const SfntField *fields, int count, const void *record, uint8_t **data, uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    // Tested after the outputs are cleared, so that a missing record still leaves them null and 0.
    if (!record)
        return SFNT_INVALID;
    const size_t tableLength = SfntFieldsLength(fields, count);
    // Rounds up to a multiple of 4: 'head' with 54 bytes gets a 56-byte buffer and the short
    // 'maxp' with 6 gets 8, while 36 and 32 stay as they are. The caller is told the unpadded
    // length.
    const size_t padded = (tableLength + 3) & ~size_t(3);
    uint8_t *buffer = static_cast<uint8_t *>(ttCalloc(int(padded)));
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter writer = sfntWriter(buffer, padded);
    if (!SfntEncodeFields(fields, count, record, &writer)) {
        std::free(buffer);
        return SFNT_INVALID;
    }
    *data = buffer;
    *length = uint32_t(tableLength);
    return SFNT_OK;
}

} // namespace

SfntStatus SfntExtIntHead(const uint8_t *bytes, uint32_t length, HeadRecord **out)
{
    if (!out)
        return SFNT_INVALID;
    // Needs no initial value, because decodeRecord assigns it on each of its return paths.
    SfntStatus status;
    *out = decodeRecord<HeadRecord>(sfntHeadFields, sfntHeadFieldCount, bytes, length, &status);
    return status;
}

SfntStatus SfntIntExtHead(const HeadRecord *record, uint8_t **data, uint32_t *length)
{
    return encodeRecord(sfntHeadFields, sfntHeadFieldCount, record, data, length);
}

void SfntFreeHead(HeadRecord **record)
{
    zovfree(record);
}

SfntStatus SfntExtIntHhea(const uint8_t *bytes, uint32_t length, HheaRecord **out)
{
    if (!out)
        return SFNT_INVALID;
    SfntStatus status;
    *out = decodeRecord<HheaRecord>(sfntHheaFields, sfntHheaFieldCount, bytes, length, &status);
    return status;
}

SfntStatus SfntIntExtHhea(const HheaRecord *record, uint8_t **data, uint32_t *length)
{
    return encodeRecord(sfntHheaFields, sfntHheaFieldCount, record, data, length);
}

void SfntFreeHhea(HheaRecord **record)
{
    zovfree(record);
}

// Takes length last, unlike the other two decoders. A length of exactly 6 selects two rows; any
// other length must hold the full 32 bytes, so 20 is refused, and 40 is decoded from its first 32.
SfntStatus SfntExtIntMaxp(const uint8_t *bytes, MaxpRecord **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    // Anything between the two forms would leave maxima without bytes.
    const int count = length == maxpShortLength ? sfntMaxpShortFieldCount : sfntMaxpFieldCount;
    SfntStatus status;
    *out = decodeRecord<MaxpRecord>(sfntMaxpFields, count, bytes, length, &status);
    // tableLength has no row in the field table, so it is set by hand here; without it a 6-byte
    // table would be encoded again in the long form.
    if (*out)
        (*out)->tableLength = int32_t(length);
    return status;
}

SfntStatus SfntIntExtMaxp(const MaxpRecord *record, uint16_t numGlyphs, uint8_t **data, uint32_t *length)
{
    // The copy below would dereference a null record, so this case goes to encodeRecord, which
    // clears the outputs and returns SFNT_INVALID.
    if (!record)
        return encodeRecord(sfntMaxpFields, sfntMaxpFieldCount, nullptr, data, length);
    // The count is replaced in a copy, so the caller's record keeps its own numGlyphs.
    MaxpRecord written = *record;
    written.numGlyphs = numGlyphs;
    // A zeroed record that was never decoded has tableLength 0 and therefore gets the 32-byte
    // form, as does one decoded from 40 bytes.
    const int count = record->tableLength == int32_t(maxpShortLength) ? sfntMaxpShortFieldCount : sfntMaxpFieldCount;
    return encodeRecord(sfntMaxpFields, count, &written, data, length);
}

void SfntFreeMaxp(MaxpRecord **record)
{
    zovfree(record);
}
