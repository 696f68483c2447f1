#pragma once
// Fixed-layout records described once as a table of fields. The decoder, the
// encoder and the value children of a record's node all walk the same table,
// so a layout is written in exactly one place.
#include "sfntcursor.h"

#include <cstddef>
#include <cstdint>

enum SfntFieldType : uint8_t {
    SFNT_FIELD_U8,
    SFNT_FIELD_S8,
    SFNT_FIELD_U16,
    SFNT_FIELD_S16,
    SFNT_FIELD_U24, // held in a uint32_t
    SFNT_FIELD_U32,
    SFNT_FIELD_S32,
    // Bytes with no record member: skipped when decoding, written as zero
    // when encoding. recordOffset holds the number of bytes.
    SFNT_FIELD_ZERO,
};

struct SfntField {
    const char *name; // OpenType field name; null for SFNT_FIELD_ZERO
    SfntFieldType type;
    uint16_t fileOffset; // from the start of the record in the file
    size_t recordOffset; // offsetof the member in the native record
};

// Size of the record member a field type fills (0 for SFNT_FIELD_ZERO, which
// has none). In the file a U24 takes 3 bytes, every other type this size.
constexpr size_t sfntFieldTypeWidth(SfntFieldType type)
{
    switch (type) {
    case SFNT_FIELD_U8:
    case SFNT_FIELD_S8:
        return 1;
    case SFNT_FIELD_U16:
    case SFNT_FIELD_S16:
        return 2;
    case SFNT_FIELD_U24:
    case SFNT_FIELD_U32:
    case SFNT_FIELD_S32:
        return 4;
    case SFNT_FIELD_ZERO:
        return 0;
    }
    return 0;
}

// A record member whose size does not fit its field type stops the build
// (the throw makes the table's constant initialisation ill-formed).
constexpr size_t sfntCheckedRecordOffset(size_t offset, size_t memberSize, SfntFieldType type)
{
    return memberSize == sfntFieldTypeWidth(type) ? offset : throw "record member size does not match field type";
}

// For constexpr field tables: the field takes its name from the member.
#define SFNT_FIELD(Record, member, type, fileOffset)                                              \
    SfntField { #member, type, fileOffset, sfntCheckedRecordOffset(offsetof(Record, member),      \
                                                                   sizeof(Record::member), type) }
#define SFNT_FIELD_ZEROS(fileOffset, bytes) SfntField { nullptr, SFNT_FIELD_ZERO, fileOffset, bytes }

// Bytes the field takes in the file.
size_t SfntFieldWidth(const SfntField *field);

// Length of the laid-out record: the end of its last byte.
size_t SfntFieldsLength(const SfntField *fields, int count);

// Read the record that starts at the cursor's position into record. Nothing
// is written to record unless the whole layout fits in the cursor's bytes;
// on success the cursor stands after the layout. False on failure (the cursor
// is then failed).
bool SfntDecodeFields(const SfntField *fields, int count, SfntCursor *cursor, void *record);

// Write record at the writer's position, likewise all or nothing; on success
// the writer stands after the layout.
bool SfntEncodeFields(const SfntField *fields, int count, const void *record, SfntWriter *writer);
