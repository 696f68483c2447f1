#pragma once
// A single sfnt font file held in memory: the table directory plus the raw,
// big-endian bytes of every table, read and written as a whole.
#include "sfntstatus.h"

#include <cstdint>
#include <cstdio>

struct SfntTableEntry {
    // Holds length rounded up to a multiple of 4; the padding bytes are zero.
    // Either a block of the font's file image (SfntIsFileBlock), which is
    // read-only and may stand for several entries, or a heap block that this
    // entry alone owns. A table is changed by replacing its block.
    uint8_t *data;
    uint32_t tag;
    uint32_t checkSum;
    // Where the table stood in the file it was read from; SfntWrite leaves it.
    uint32_t offset;
    uint32_t length;
};

struct SfntDirectory {
    // Ascending by tag; null when there are no tables.
    SfntTableEntry *entries;
    uint32_t sfntVersion;
    uint16_t numTables;
    uint16_t searchRange;
    uint16_t entrySelector;
    uint16_t rangeShift;
};

struct SfntFontInfo {
    uint32_t modified;          // low half of 'head' modified
    uint16_t numberOfHMetrics;  // 'hhea'
    uint16_t numGlyphs;         // 'maxp'
};

struct SfntFont {
    char *path;
    FILE *file; // only while SfntRead or SfntWrite runs
    SfntDirectory *directory;
    SfntFontInfo *info;
    // The file's bytes as read, zero-padded; tables that lie in it with zero
    // padding are not copied. Null for a font built in memory. A member of a
    // collection borrows the collection's image (ownsImage 0).
    uint8_t *image;
    uint64_t imageSize;
    int ownsImage;
};

// Reads the font at path into a new handle stored in *font.
// 7003: the file cannot be opened. 7004: the file is shorter than its header
// (so an empty file), its directory or one of its tables (offset + length is
// taken in 64 bits), a seek or read fails, or there is no memory for a
// table's bytes. 7002: any other allocation fails. On these *font is null.
// 7010, 7011, 7014: 'head', 'hhea' or 'maxp' is missing, or too short to hold
// the field the info record takes from it (36, 36 and 6 bytes); the handle is
// kept with every table, and the info fields from that table on stay 0.
// A directory that is not in ascending tag order is sorted (stably); of
// several entries with the same tag only the first in the file is kept.
// The file is read whole into the handle's image; every table points into it,
// except 'head', 'hhea' and 'maxp' (which SfntWrite patches) and tables whose
// padding in the file is not zero, which get blocks of their own.
SfntStatus SfntRead(SfntFont **font, const char *path);

// Writes the whole font to path with a fresh directory, checksums and 'head'
// checkSumAdjustment. The bytes go to a new file beside the target that
// replaces it only once it is complete, so a failed write leaves the target
// as it was (and the font may be written over the file it came from); an
// existing target keeps its permission bits.
// 7005: no font, directory or entries, no path, or the file cannot be created,
// written, closed or renamed. 7006: 'head', 'hhea' or 'maxp' missing or too
// short for the fields patched (54, 36 and 6 bytes), no info record, a table
// without data, or a font larger than 32-bit offsets reach; these are found
// before anything is created. 7002: no memory for the directory bytes.
// Fonts of 4096 tables and more get searchRange and rangeShift cut to 16 bits.
SfntStatus SfntWrite(SfntFont *font, const char *path);

// The info record's fields again from the current bytes of 'head', 'hhea'
// and 'maxp', as SfntRead takes them: 7010, 7011 or 7014 for a table that is
// missing or too short, whose field and those after it keep their values;
// 7006 without font or info record.
SfntStatus SfntReadInfo(SfntFont *font);

// Frees everything the handle owns and the handle; *font becomes null.
void SfntClose(SfntFont **font);

// 1 when data lies in the font's file image: such a block is never freed or
// written through an entry.
int SfntIsFileBlock(const SfntFont *font, const uint8_t *data);
// Frees *data unless it is a file block; *data becomes null.
void SfntFreeTableData(const SfntFont *font, uint8_t **data);

// 1 with *entry at the table; else 0 with *entry at the insertion point.
int SfntFindTable(SfntFont *font, uint32_t tag, SfntTableEntry **entry);
// Inserts a copy of *entry in tag order and takes over entry->data (a heap
// block, or a block of the font's image).
// 7001: tag present (nothing changes). 7002: no memory. 7006: no font or
// directory, or the directory already holds 65535 tables.
SfntStatus SfntAddTable(SfntFont *font, const SfntTableEntry *entry);
void SfntRemoveTable(SfntFont *font, uint32_t tag);
// Removes the entry but leaves its data to the caller; returns the new table
// count, 0 when the tag is absent.
int SfntDetachTable(SfntFont *font, uint32_t tag);
void SfntPrintDirectory(const char *label, SfntFont *font);

// Sum of the big-endian 32-bit words over length rounded up to 4; the buffer
// must hold that padding.
uint32_t SfntTableChecksum(const uint8_t *data, uint32_t length);
int SfntNameIsUnicodeRecord(int platformID, int encodingID);

// Test hook: SfntWrite's file layer accepts that many bytes in total and the
// write that goes past them fails (after writing what still fits), until it
// is called again; a negative count turns failing off.
void SfntSetWriteFailAfter(long bytes);
