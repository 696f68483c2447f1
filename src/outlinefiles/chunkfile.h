#pragma once
// Chunked outline font files ("xq", "qj"): a 112-byte header with a table
// of eight tagged chunks, the font-wide chunks, a character directory
// ("ZRDR") and the character records ("ZRDT").
#include <cstdint>
#include <cstdio>

#include "rwbround.h" // after <cstdint>, which it uses

struct HintGlyph;

enum {
    QJ_FDBL = 0,
    QJ_FOHD,
    QJ_SCAL,
    QJ_FINF,
    QJ_FORT,
    QJ_FOGL,
    QJ_ZRDR,
    QJ_ZRDT,
    QJ_CHUNKS
};

enum { QJ_HEADER_SIZE = 112, QJ_FOHD_SIZE = 132, QJ_ZRDR_SPARE = 1200 };

struct QjChunk {
    uint32_t offset;
    uint32_t length;
    uint8_t *data;
    uint32_t capacity;
    uint32_t tablePos; // place of the offset field in the chunk table
};

struct QjRecordParts {
    uint8_t *part[4]; // header, contour, point, extra
    uint32_t length[4];
    uint32_t capacity[4];
};

struct QjCharLocation {
    int32_t index;
    uint32_t offset;
    uint32_t length;
};

struct QjInfoItem {
    int16_t id;
    int16_t kind; // 0 number, else byte string
    uint32_t number;
    uint8_t *data;
    uint16_t payloadLength;
};

struct QjFontValues {
    int32_t unitSize, capHeight, xHeight, descender;
    int16_t italic1, italic2;
    int32_t xMin, xMax, yMin, yMax;
};

struct QjPairList {
    int16_t capacity;
    uint16_t count;
    int16_t *first;
    int16_t *second;
};

struct QjLists {
    QjPairList list[2]; // 0 "FORT", 1 "FOGL"
};

struct QjFontFile {
    int memoryMode;
    int openMode; // 1 update, 2 created, 4 read-only
    char *name;
    FILE *file;
    uint32_t totalLength;
    uint32_t count;
    uint8_t header[QJ_HEADER_SIZE];
    QjChunk chunk[QJ_CHUNKS];
    QjRecordParts readParts;
    QjRecordParts writeParts;
    int version;
    int keyWidth;
    int fdblWord2;
    int headerPartSize;
    void (*put32)(uint8_t **p, uint32_t v);
    uint32_t (*get32)(const uint8_t **p);
    void (*put16)(uint8_t **p, uint16_t v);
    uint16_t (*get16)(const uint8_t **p);
    HintGlyph *glyph;
    QjLists *lists;
    QjInfoItem *items;
    int itemCount;
    QjFontValues values;
};

// Status codes of the chunked-file operations.
enum {
    QJ_NOT_FOUND_FILE = 2,
    QJ_SHORT_READ = 3,
    QJ_SHORT_WRITE = 4,
    QJ_CANNOT_OPEN = 5,
    QJ_EXISTS = 6,
    QJ_NOT_WRITABLE = 7,
    QJ_NOT_READABLE = 8,
    QJ_CANNOT_DELETE = 9,
    QJ_CANNOT_RENAME = 10,
    QJ_NOT_MEMORY_MODE = 16,
    QJ_NO_MEMORY = 17,
    QJ_NO_CHAR = 18,
    QJ_CHAR_EXISTS = 19,
    QJ_LAYOUT = 20,
    QJ_EMPTY_NAME = 21,
    QJ_READ_ONLY = 22,
    QJ_SEEK = 23,
    QJ_BAD_TABLE = 24,
    QJ_ZRDT_EMPTY = 50,
    QJ_KEY_WIDTH = 60,
    QJ_RECORD_LENGTH = 61,
    QJ_NO_NUMBER = 62
};

// mode 1 update, 2 create, 3 write back, 4 read-only, 6 close, 7 close and
// delete. memorySize (bytes) asks for "ZRDT" in memory; set to 0 when not.
int qjfile_control(int mode, QjFontFile **file, const char *name, uint32_t *memorySize, int *status);

int GetActQJChar(QjFontFile *file, uint32_t number, QjCharLocation *location);
int qj_next_char(QjFontFile *file, uint32_t *number, QjCharLocation *location);
int qj_prev_char(QjFontFile *file, uint32_t *number, QjCharLocation *location);
uint32_t qj_highest_number(QjFontFile *file);
int GetQJChar(QjFontFile *file, const QjCharLocation *location);
// type 3 replace or add, 4 add only, 5 add under highest + 1 (returned).
int SaveQJChar(QjFontFile *file, int type, uint32_t *number);
int qj_delete_char(QjFontFile *file, uint32_t number);

void qjfile_get_header(QjFontFile *file, uint16_t *header);
void qjfile_set_header(const uint16_t *header, QjFontFile *file);

// Grows one of the record-part buffers to hold n bytes; 17 on no memory.
int qj_parts_reserve(QjRecordParts *parts, int part, uint32_t n);
void qj_parts_free(QjRecordParts *parts);

// Sets the four global-line pairs of "FOGL" from the font values.
int qj_set_global_lines(QjFontFile *file);

// Reads and writes at a fixed place of a buffer in the file's byte order.
inline uint32_t qj_rd32(const QjFontFile *f, const uint8_t *at)
{
    return f->get32(&at);
}
inline uint16_t qj_rd16(const QjFontFile *f, const uint8_t *at)
{
    return f->get16(&at);
}
inline void qj_wr32(const QjFontFile *f, uint8_t *at, uint32_t v)
{
    f->put32(&at, v);
}
inline void qj_wr16(const QjFontFile *f, uint8_t *at, uint16_t v)
{
    f->put16(&at, v);
}

// A scaled coordinate as a stored 16-bit value: halves away from zero,
// clamped to the range.
inline int16_t qj_round_s16(float v)
{
    const float r = rwbRound(v);
    if (r != r)
        return 0;
    return int16_t(r > 32767.0f ? 32767 : r < -32768.0f ? -32768 : int(r));
}
