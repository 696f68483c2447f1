#pragma once
// Decoder of the naming table ('name', format 0) and the record search. The
// string bytes stay undecoded: two-byte records (platform 0, and platform 3
// with encoding 1 or 10) hold their 16-bit code units in host byte order,
// every other record the bytes as in the file.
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
void SfntFreeName(NameTable **table);
int SfntNameIsUnicodeRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID);
// The first record at or after start whose identifiers equal the given ones
// (-1 matches any); -1 when there is none or start is not a record index.
int NameTableFindRecord(const NameTable *table, int start, int platformID, int encodingID, int languageID,
                        int nameID);
