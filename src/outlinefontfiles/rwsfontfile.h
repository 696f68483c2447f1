#pragma once
// The handle of one open outline font file: direct-access files (be, zr,
// qq, sc) and chunked files (xq, qj) behind one set of free functions.
// Operations take the handle first; a null handle gives 102, a null record
// 103. Statuses of the outline font file layer pass through unchanged.
#include <cstdint>

struct RwbCharacter;
struct QjFontFile;

enum {
    RWS_BUFFER_WORDS = 300000,
    RWS_CHUNKED_CAPACITY = 300000,
    RWS_HEADER_WORDS = 100, // the header lent to a chunked file
};

// Open modes.
enum {
    RWS_READ_WRITE = 0,
    RWS_READ_WRITE_CREATE = 1,
    RWS_READ_ONLY = 2,
    RWS_READ_ONLY_CREATE = 3,
};

struct RwsFontFile {
    char kind;
    char type[3];
    int32_t slot;
    int16_t *header;
    int32_t headerCapacity;
    int16_t *buffer;
    int32_t bufferCapacity;
    char *name;
    int32_t count;
    int32_t chunkedCapacity;
    QjFontFile *chunked;
    int32_t status;
};

RwsFontFile *rws_new(int slot);
void rws_init(RwsFontFile *f, int slot);
void rws_delete(RwsFontFile **f);

int rws_open(RwsFontFile *f, const char *name, const char *type, int mode);
int rws_close(RwsFontFile *f);
int rws_flush(RwsFontFile *f);
// The slot rws_open would take for a request: 1 to 99, or 0 when none.
int rws_find_slot(int requested);

int rws_read_character(RwsFontFile *f, RwbCharacter *rec, int number, int next);
int rws_write_character(RwsFontFile *f, RwbCharacter *rec);
int rws_new_character(RwsFontFile *f, RwbCharacter *rec, int number);
int rws_delete_character(RwsFontFile *f, int number);
// keep: positive numbers ascending; a number that is not positive ends it.
int rws_delete_obsolete(RwsFontFile *f, const int *keep, int nkeep);

// Mode 0 reads, 1 writes all but type, write-back date, count and word 72,
// 2 writes them all. Every pointer may be null. Text buffers for reading
// hold 13, 81 and 3 characters.
int rws_header(RwsFontFile *f, int mode, int *number, char *name, char *text, char *type, int *created,
               int *date, int *w57, int *w58, int *w59, int *w60, int *w61, int *w62, int *w63, int *w64,
               double *w65, int *w66, int *w67, int *w68, int *w69, int *w70, int *w71, int *w72, int *w73,
               int *w74);
int rws_copy_header(RwsFontFile *dst, RwsFontFile *src);

int rws_get_character_count(RwsFontFile *f);
int rws_character_index(RwsFontFile *f, int number);
int rws_character_number(RwsFontFile *f, int index);
// *list is a new zovmalloc list the caller frees, or null without characters.
int rws_character_numbers(RwsFontFile *f, int sort, int **list, int *count);
int rws_compare_numbers(const void *a, const void *b);

int rws_get_unit(RwsFontFile *f);
int rws_get_format(RwsFontFile *f);
int rws_is_be(const RwsFontFile *f);
int rws_is_zr(const RwsFontFile *f);
int rws_is_qq(const RwsFontFile *f);
int rws_is_sc(const RwsFontFile *f);
int rws_is_xq(const RwsFontFile *f);
int rws_is_qj(const RwsFontFile *f);
int rws_is_open(const RwsFontFile *f);
const char *rws_get_filename(const RwsFontFile *f);
int rws_get_status(const RwsFontFile *f);
int rws_get_word72(RwsFontFile *f);
QjFontFile *rws_get_chunked_file(const RwsFontFile *f);
