/*
 * Moves fixed-layout records between file bytes and native structs by walking a table of SfntField
 * entries. SfntFieldWidth and SfntFieldsLength work out the layout's extent, which
 * SfntDecodeFields and SfntEncodeFields check against the cursor or writer before touching a
 * field. Both then seek to each field from a common base, so the entries may stand in any order.
 */
#include "sfntfields.h"

#include <cstring>

namespace {

// Copies by memcpy, so the member needs no particular alignment or type here. T must have the
// member's size, or neighbouring members are overwritten.
template <class T> void store(void *record, size_t offset, T value)
{
    std::memcpy(static_cast<uint8_t *>(record) + offset, &value, sizeof value);
}

template <class T> T load(const void *record, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t *>(record) + offset, sizeof value);
    return value;
}

} // namespace

size_t SfntFieldWidth(const SfntField *field)
{
    // For this type recordOffset is a byte count, not a place in the record.
    if (field->type == SFNT_FIELD_ZERO)
        return field->recordOffset;
    return field->type == SFNT_FIELD_U24 ? 3 : sfntFieldTypeWidth(field->type);
}

size_t SfntFieldsLength(const SfntField *fields, int count)
{
    // Takes the furthest end, not the sum: a U16 at 0 and a U24 at 4 give max(2, 7) = 7, gap
    // included. An empty table gives 0.
    size_t end = 0;
    for (int i = 0; i < count; ++i) {
        size_t fieldEnd = fields[i].fileOffset + SfntFieldWidth(&fields[i]);
        if (fieldEnd > end)
            end = fieldEnd;
    }
    return end;
}

bool SfntDecodeFields(const SfntField *fields, int count, SfntCursor *cursor, void *record)
{
    if (!fields || !record || !sfntFits(cursor, SfntFieldsLength(fields, count))) {
        cursor->failed = true;
        return false;
    }
    const size_t base = cursor->pos;
    const size_t length = SfntFieldsLength(fields, count);
    for (int i = 0; i < count; ++i) {
        const SfntField &f = fields[i];
        if (!sfntSeek(cursor, base + f.fileOffset))
            return false;
        switch (f.type) {
        case SFNT_FIELD_U8: store(record, f.recordOffset, sfntU8(cursor)); break;
        case SFNT_FIELD_S8: store(record, f.recordOffset, int8_t(sfntU8(cursor))); break;
        case SFNT_FIELD_U16: store(record, f.recordOffset, sfntU16(cursor)); break;
        case SFNT_FIELD_S16: store(record, f.recordOffset, sfntS16(cursor)); break;
        case SFNT_FIELD_U24: store(record, f.recordOffset, sfntU24(cursor)); break;
        case SFNT_FIELD_U32: store(record, f.recordOffset, sfntU32(cursor)); break;
        case SFNT_FIELD_S32: store(record, f.recordOffset, sfntS32(cursor)); break;
        case SFNT_FIELD_ZERO: sfntSkip(cursor, f.recordOffset); break;
        }
    }
    // The last entry need not be the furthest one, so the cursor is put at the end of the layout
    // explicitly.
    return sfntSeek(cursor, base + length);
}

bool SfntEncodeFields(const SfntField *fields, int count, const void *record, SfntWriter *writer)
{
    if (!fields || !record || !sfntWriterFits(writer, SfntFieldsLength(fields, count))) {
        writer->failed = true;
        return false;
    }
    const size_t base = writer->pos;
    const size_t length = SfntFieldsLength(fields, count);
    for (int i = 0; i < count; ++i) {
        const SfntField &f = fields[i];
        if (!sfntWriterSeek(writer, base + f.fileOffset))
            return false;
        switch (f.type) {
        // Signed and unsigned fields share a case, since the same bits are written either way.
        case SFNT_FIELD_U8:
        case SFNT_FIELD_S8:
            sfntPutU8(writer, load<uint8_t>(record, f.recordOffset));
            break;
        case SFNT_FIELD_U16:
        case SFNT_FIELD_S16:
            sfntPutU16(writer, load<uint16_t>(record, f.recordOffset));
            break;
        // Only the low 24 bits reach the file, high byte first: 0x01020304 is written as 02 03 04.
        case SFNT_FIELD_U24: {
            const uint32_t v = load<uint32_t>(record, f.recordOffset);
            sfntPutU8(writer, uint8_t(v >> 16));
            sfntPutU8(writer, uint8_t(v >> 8));
            sfntPutU8(writer, uint8_t(v));
            break;
        }
        case SFNT_FIELD_U32:
        case SFNT_FIELD_S32:
            sfntPutU32(writer, load<uint32_t>(record, f.recordOffset));
            break;
        case SFNT_FIELD_ZERO:
            for (size_t n = 0; n < f.recordOffset; ++n)
                sfntPutU8(writer, 0);
            break;
        }
    }
    // Seeking past a gap writes nothing, so bytes that must be zero need an SFNT_FIELD_ZERO entry.
    return !writer->failed && sfntWriterSeek(writer, base + length);
}
