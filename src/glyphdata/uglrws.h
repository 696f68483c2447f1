#pragma once
// Repositories whose target is one of our outline font files (source kind 1)
// or a block of serialised outline records (kind 2): glyphs are known by
// positive character numbers, kept in ascending order, and saved as
// character records. The same numbering serves any repository's glyph list.
#include "uglrepository.h"

#include <cstdint>

struct RwsFontFile;

// Serialised outline records back to back; the block owns its bytes. The
// records by number are indexed on the first look-up.
struct UGLRecordBlock {
    uint8_t *bytes;
    uint32_t length;
    uint32_t indexed; // records in the index, 0 before the first look-up
    struct UGLRecordPlace *places; // by number, the first record of each number first
};

// The byte offset of the first record of character number in the block;
// false when it has none (or the index cannot be had).
bool uglRecordBlockFind(UGLRecordBlock *block, int number, uint32_t *offset);

// A serialised block whose records do not fill it exactly.
enum : SfntStatus { UGL_DAMAGED_RECORDS = 2 };
// The second serialising pass needed more room than the first measured.
enum : SfntStatus { UGL_SERIAL_OVERRUN = 109 };

// Opens path with rws_open (mode as rws_open takes it) as the target of a
// new repository, one glyph per character in file order, then sorted with
// duplicates removed. On failure *out stays null.
SfntStatus uglRwsFontOpen(const char *path, int mode, UGLRepository **out);
// Writes every glyph into the target file, or into path when it names
// another file (created, with a copy of the target's font header); then
// removes the characters no glyph has and flushes. A record write of status
// 17 skips its glyph and the save ends with 17 when nothing else failed.
SfntStatus uglRwsFontSave(UGLRepository *repository, const char *path);
SfntStatus uglRwsWriteGlyph(UGLRepository *repository, int n);
bool uglGlyphNeedsWriting(const UGLRepository *repository, int n);
int uglIndexRevertGlyphData(UGLRepository *repository, int n);
// Whether glyph n has an outline to write into file (null: any outline);
// *outline is then released with uglReleaseOutline.
bool uglOutlineToWrite(UGLRepository *repository, RwsFontFile *file, int n, RwbCharacter **outline,
                       SfntStatus *status);
RwsFontFile *uglTargetFontFile(const UGLRepository *repository);

// The character number for outline-file targets, the position for 'glyf'
// and CFF targets, else -1.
int uglGetGlyphNumber(const UGLRepository *repository, int n);
SfntStatus uglSortGlyphs(UGLRepository *repository, int removeDuplicates);
int uglFindCharNumber(const UGLRepository *repository, int start, int backward, int number);
int uglFindGlyph(const UGLRepository *repository, int number);
int uglNextFreeCharNumber(const UGLRepository *repository);
// The ordering number of every glyph (sorted ascending when sort is set),
// in a new std::malloc array; 1 when it cannot be allocated.
SfntStatus uglGlyphNumberList(const UGLRepository *repository, int sort, int **list, int *count);
// Glyph 0 gets the glyph count as its number, glyph i the number i.
void uglNumberGlyphs(UGLRepository *repository);
void uglClearGlyphNumbers(UGLRepository *repository);

// copy: a copy of the bytes; else the block adopts them (std::malloc'ed).
SfntStatus uglRecordBlockNew(UGLRecordBlock **out, const uint8_t *bytes, uint32_t length, int copy);
void uglRecordBlockFree(UGLRecordBlock **block);
// Option bit 0x1 leaves the records' extra data out. A null list takes
// glyphs 0 to count - 1.
SfntStatus uglSerializeGlyphs(UGLRepository *repository, int count, const int *list, int option,
                              UGLRecordBlock **out);
SfntStatus uglSerializeRange(UGLRepository *repository, int first, int last, int option, UGLRecordBlock **out);
// One glyph per record at position (-1 or beyond the end appends), over the
// block as a new source; a block without records adds nothing.
SfntStatus uglInsertRecords(UGLRepository *repository, int position, const uint8_t *bytes, uint32_t length,
                            int copy);
