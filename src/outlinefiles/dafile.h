#pragma once
// Direct-access outline font files ("be", "qq", "zr", "sc"): records of 2048
// 16-bit words, a font header of four length-prefixed sections ending in
// the character index, and the table of 99 file slots shared with the
// chunked files. Kernel style: every argument by address, record, word and
// slot numbers counted from 1, header words from 0. Working variables are
// static: not reentrant.
#include <cstdint>
#include <cstdio>

enum {
    ZR_RECORD_WORDS = 2048,
    ZR_SLOTS = 99,
    ZR_NAME_FIELD = 256,
    ZR_SECTION1 = 55, // length of section 1, also the byte-order probe
    ZR_SECTION1_SWAPPED = 14080,
    ZR_NEW_END_WORD = 1024, // words of record 1 kept for the growing header
};

// Status codes of the direct-access files.
enum ZrStatus {
    ZR_OK = 0,
    ZR_NOT_ACCESSIBLE = 1,
    ZR_NOT_OPENED = 2,
    ZR_READ_FAILED = 3, // also a header or run whose lengths do not add up
    ZR_WRITE_FAILED = 4,
    ZR_BAD_SLOT = 5, // also: the file cannot be created
    ZR_TOO_SMALL = 17,
    ZR_NOT_FOUND = 18,
    ZR_EXISTS = 19,
    ZR_BITMAP_SCALED = 21,
};

// Where the sections of a header in memory lie.
struct ZrLayout {
    int total; // T
    int section2; // L2
    int index; // word of L4, the length of the character index
    int count; // entries in the index
};

// The sections of header, walked by their length words and checked against
// each other and against the words available (T at most); false when they
// do not describe a header of this layout.
bool zr_header_layout(const int16_t *header, int available, ZrLayout *layout);

// Mode 1 open, 2 create, 3 write back, 4 open read-only, 5 close. name is a
// blank-padded (or zero-ended) field of up to 256 characters, kind the
// access-kind letter "s", "S", "b" or "B".
int zrfile_control(const int *mode, const int *slot, const char *name, int16_t *header,
                   const int *capacity, char *kind, int *status);
// A fresh header for a new file: name a 10-character field, type a
// 2-character field.
int zrfile_set_name(int16_t *header, const char *name, const char *type);
// Operations 1 to 11 on the character index of a header in memory. Mode 3
// appends a new entry at words T to T + 2: the caller's buffer must hold
// them (zrrecord_io makes room first).
int zrfile_index(const int *mode, int *number, int *record, int *word, int16_t *header,
                 const int *delta, int *status);

int zr_read_record(FILE *stream, const int *record, const int *count, int16_t *buffer,
                   const char *kind, int *status);
int zr_write_record(FILE *stream, const int *record, int16_t *buffer, const char *kind,
                    int *status);
int zr_swap_words(const int *count, int16_t *words);
int zr_today(int *day, int *month, int *year);

// The file slots. A slot holds a direct-access stream, the marker of an open
// chunked file, or nothing.
FILE *zr_slot_stream(int slot);
bool zr_slot_is_free(int slot);
void zr_slot_set_marker(int slot, void *marker);
void *zr_slot_marker(int slot);
void zr_slot_clear(int slot);
// Changes whenever the slot opens, creates or closes a file, so that what
// was read from one file is never taken for another's.
unsigned zr_slot_serial(int slot);

// A whole rewrite of the slot's file goes to a copy beside it, which
// replaces the file only when every step succeeded: begin switches the
// slot to the copy (ZR_WRITE_FAILED when it cannot be made), end with ok
// renames it over the file and reopens, end without ok drops the copy and
// puts the old stream back.
int zr_begin_rewrite(int slot);
int zr_end_rewrite(int slot, bool ok);

inline bool zr_swapped(char kind)
{
    return kind == 'S' || kind == 'B';
}
inline bool zr_whole_file(char kind)
{
    return kind == 's' || kind == 'S';
}
