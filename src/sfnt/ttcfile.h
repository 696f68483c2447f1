#pragma once
// A TrueType collection held in memory: one SfntFont per member font. The
// file is read whole into one image that the members borrow; a table stored
// once in the file is one read-only block of it for every member that lists
// it. Every other block (the patched 'head', 'hhea' and 'maxp', tables with
// padding that is not zero, replaced tables) belongs to one member; such
// byte-identical blocks share one block only from TTCShare until TTCUnShare,
// around a write.
#include "sfntfile.h"

#include <cstdint>
#include <cstdio>

// The most member fonts a collection may hold (MAXTTFS of the reader's message).
constexpr uint32_t TTC_MAX_FONTS = 10;

struct TTCHeaderRecord {
    uint32_t tag; // 'ttcf'
    uint32_t version;
    uint32_t numFonts;
    // File offset of each member's offset table; recomputed by every write.
    uint32_t offsets[TTC_MAX_FONTS];
    SfntFont *fonts[TTC_MAX_FONTS];
};

struct TTCFont {
    char *path;
    FILE *file; // only while TTCRead or TTCWrite runs
    TTCHeaderRecord *header;
    // The file's bytes as read, zero-padded; the members' image.
    uint8_t *image;
    uint64_t imageSize;
};

// Reads the collection at path into a new handle stored in *ttc; the members
// share the file blocks of tables stored once (same tag, offset and length).
// 7003: the file cannot be opened. 7006: no 'ttcf' tag, no member font or
// more than 10 (with a line on stdout). 7004: the header, an offset table, a
// directory or a table lies past the end of the file, or a read fails.
// 7010, 7011, 7014: a member lacks 'head', 'hhea' or 'maxp'. 7002: no memory.
// On every failure the whole collection is freed and *ttc is null.
SfntStatus TTCRead(TTCFont **ttc, const char *path);

// Reads member i at the stream's current position into *font (stored first),
// with blocks of its own, shared with the earlier members read so.
SfntStatus TTCReadFont(TTCHeaderRecord *header, int i, SfntFont **font, const char *path, FILE *stream);

// Gives every member its own copy of each block other than a file block that
// it shares with an earlier one. 7002 when a copy cannot be had; that entry
// keeps sharing.
SfntStatus TTCUnShare(TTCFont *ttc);

// Lets byte-identical tables (same tag and length) of different members share
// the block of the earliest of them. Always 0.
SfntStatus TTCShare(TTCFont *ttc);

// Writes the collection to path; shared blocks are stored once. The bytes go
// to a new file that replaces path only once it is complete, so a failed write
// leaves path as it was. 7005: no handle, header or member, a member without
// directory or entries, or the file cannot be written. 7006: a member without
// a 'head' of 54 bytes, info record or table data, or a collection larger
// than 32-bit offsets reach; found before anything is written. 7002: no memory.
SfntStatus TTCWrite(TTCFont *ttc, const char *path);
SfntStatus TTCWriteDirectories(TTCFont *ttc, FILE *stream);
SfntStatus TTCWriteTables(TTCHeaderRecord *header, int i, SfntFont *font, FILE *stream);

// false when a member below i has an entry of the same tag over the same
// block, with that entry's offset in *offset; else true.
bool TTCSharedOffset(TTCFont *ttc, int i, const SfntTableEntry *entry, uint32_t *offset);

// Frees the table data of every member, each shared block once, file blocks
// never (TTCClose frees the image).
void TTCFreeFonts(TTCFont *ttc);

// Frees the members, the header, the path and the handle (and any table data
// still held); *ttc becomes null. A null *ttc does nothing.
void TTCClose(TTCFont **ttc);
