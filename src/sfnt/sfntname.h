#pragma once
// Codec of the naming table ('name', format 0), the record search and the
// merge of another font's records. The string bytes stay undecoded: two-byte records (platform 0, and platform 3
// with encoding 1 or 10) hold their 16-bit code units in host byte order,
// every other record the bytes as in the file.
#include "dynarray.h"
#include "sfntstatus.h"

#include <cstdint>

struct NameRecord {
    uint16_t platformID;
    uint16_t encodingID;
    uint16_t languageID;
    uint16_t nameID;
    uint16_t length;
    uint8_t *string; // length bytes, no terminator
};

struct NameTable {
    uint16_t format;
    uint16_t count;
    NameRecord *records;
};

// Decodes length table bytes. 7015 for no bytes or a format other than 0,
// 7006 when the records or a string lie outside the bytes, 7002 for memory.
// *out is null after every failure.
SfntStatus SfntExtIntName(const uint8_t *bytes, uint32_t length, NameTable **out);
// Writes the records sorted by their identifiers (equal keys keep their
// order) into a malloc'd buffer rounded up to 4 bytes; *length is the
// unrounded size. SFNT_OFFSET_OVERFLOW when the record area or the string
// storage passes the 16-bit offsets. *bytes is null after every failure.
SfntStatus SfntIntExtName(const NameTable *table, uint8_t **bytes, uint32_t *length);
void SfntFreeName(NameTable **table);
int SfntNameIsUnicodeRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID);
// The first record at or after start whose identifiers equal the given ones
// (-1 matches any); -1 when there is none or start is not a record index.
int NameTableFindRecord(const NameTable *table, int start, int platformID, int encodingID, int languageID,
                        int nameID);

// By platformID, encodingID, languageID, nameID; -1, 0 or 1.
int NameRecordCompare(const void *a, const void *b);
// By nameID alone.
int SfntNameRecordCompare(const void *a, const void *b);

// The record array of a NameTable (member 0), each record's string as its
// member 0; the generic range operations copy records with their strings.
dynArray *nameTableAccessor(void *owner, int index, dynArray *d, int mode);
dynArray *nameStringAccessor(void *owner, int index, dynArray *d, int mode);
void initNameRecord(void *element, int mode);

enum : int {
    NAME_MERGE_REPLACE = 1,
};
// Mode NAME_MERGE_REPLACE drops every internal record whose nameID the
// external table has and adds copies of all external records; mode 0 gives
// SFNT_INVALID, other modes merge nothing. Both tables end sorted by key.
SfntStatus NameTableMerge(NameTable *external, NameTable *internal, int mode);
// Decodes length external bytes and merges them as above.
SfntStatus NameTableMergeExtInt(const uint8_t *bytes, uint32_t length, NameTable *internal, int mode);
