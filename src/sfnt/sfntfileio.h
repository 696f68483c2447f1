#pragma once
// File helpers that the single-font and the collection reader and writer
// share; not for the codecs.
#include "sfntfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A table directory record, and the bytes of 'head' that a writer patches
// (checkSumAdjustment at 8, modified at 44).
constexpr size_t SFNT_RECORD_SIZE = 16;
constexpr uint32_t SFNT_HEAD_WRITE_MIN = 54;

// Tables are stored from 4-byte boundaries, zero-padded.
inline uint64_t sfntPadded(uint32_t length) { return (uint64_t(length) + 3) & ~uint64_t(3); }

// Bytes moved to a file through the write-fail hook of SfntSetWriteFailAfter.
bool sfntPutBytes(FILE *file, const void *data, size_t n);

// Reserves the blocks of a file being written whose final size is known, so
// that the file system need not allocate them late: on ext4 that delayed
// allocation is most of the cost of writing a large font and of moving it over
// the old one. Refusal changes nothing; the writes report a full disk.
void sfntPreallocate(FILE *file, uint64_t size);

// Creates a fresh file beside path, lets emit fill it and moves it over path
// only when emit returned 0 and every byte reached the disk; otherwise the new
// file is removed and path stays as it was. Returns emit's status, or 7005.
SfntStatus sfntWriteReplacing(const char *path, SfntStatus (*emit)(FILE *file, void *context), void *context);

// A zovmalloc copy of s; null without memory.
char *sfntCopyString(const char *s);

// The info record's fields from 'head', 'hhea' and 'maxp', with 7010, 7011
// and 7014 for a table that is missing or too short; font->info must exist.
SfntStatus sfntReadInfo(SfntFont *font);

// 'head', 'hhea' and 'maxp': the writers patch their bytes in place, so they
// never stand in a file image.
bool sfntPatchedOnWrite(uint32_t tag);

// The first fileSize bytes of file into a new zeroed block of *imageSize
// bytes, with room for the zero padding of a last table. 7004 when the file
// is too large for one block, the block cannot be had or the read fails.
SfntStatus sfntReadImage(FILE *file, uint64_t fileSize, uint8_t **image, uint64_t *imageSize);

// e->data for a table whose offset and length lie inside font->image: the
// image's block when its padding there is zero and no writer patches it, else
// a copy of its own. 7004 without memory for the copy.
SfntStatus sfntPlaceTable(SfntFont *font, SfntTableEntry *e);

// searchRange, entrySelector and rangeShift for the directory's table count.
void sfntComputeSearchFields(SfntDirectory *dir);

// The size of a file that is open for reading, or -1.
long long sfntFileSize(FILE *file);
