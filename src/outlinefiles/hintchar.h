#pragma once
// The hinted character: an outline with its 26 instruction-code blocks, and
// the serialised form of those blocks (extra data).
#include "chunkfile.h"

#include <cstdint>

enum { QJ_INSTR_CODES = 26 };

struct QjInstrBlock {
    uint16_t code;
    uint16_t usNumOfBytes; // element size in bytes
    uint16_t usNumOfInstr; // element count
    uint16_t *data;
    uint16_t capacity; // in elements
};

struct HintContour {
    int32_t last;
    int16_t sense, nesting, reserved;
};

struct HintPoint {
    int16_t type;
    float x, y;
};

struct HintGlyph {
    uint32_t number;
    uint32_t filled;
    uint32_t numPoints;
    float width, lsb, xSize, rsb, xMin, xMax, yMin, yMax;
    uint32_t contourCount;
    HintContour *contours;
    uint32_t contourCapacity;
    uint32_t pointCount;
    HintPoint *points;
    uint32_t pointCapacity;
    QjInstrBlock *blocks; // 26 slots, owned
    QjLists *lists; // not owned
};

// Element size of an instruction code (1 for 0 and codes above 26).
int qj_instr_size(int code);
const char *qj_instr_name(int code);

HintGlyph *hint_glyph_new(uint32_t contourCapacity, uint32_t pointCapacity);
void hint_glyph_free(HintGlyph *glyph);
QjInstrBlock *qj_instr_blocks_new();
void qj_instr_blocks_free(QjInstrBlock *slots);
int hint_glyph_has_codes(const HintGlyph *glyph);
// The glyph's point part: n types and coordinates, never more than it has
// room for. 0.
int hintglyph_set_points(int n, const int16_t *types, const float *x, const float *y, HintGlyph *glyph);
// The glyph's contour part from a contour table: per contour its last point
// (0-based), sense of rotation and nesting count. Contours past the glyph's
// room or its points are left out. 0.
int hintglyph_set_contours(const int16_t *table, HintGlyph *glyph);

int qjlists_grow(QjPairList *list, int n);
// Both lists empty: capacity and count 0, no arrays (what they held is not
// freed).
void qjlists_init(QjLists *lists);
void qjlists_free(QjLists *lists);
int qjlists_find_or_add(int16_t first, int16_t second, QjPairList *list, int *index);

int qj_to_hint_glyph(QjFontFile *file, HintGlyph *glyph);
int hint_glyph_to_qj(HintGlyph *glyph, QjFontFile *file);
int qj_hint_glyph_io(int mode, QjFontFile *file, HintGlyph *glyph, uint32_t *number);
// Reads from one file into the shell of another, stores the shell of the
// first into the second, or deletes from the first.
int qj_hint_glyph_io2(int mode, QjFontFile *from, QjFontFile *to, uint32_t *number);

// Walker over serialised blocks, one 16-bit word at a time.
using QjInstrCallback = int (*)(void *user, int kind, uint16_t word);
struct QjInstrWalk {
    int code, size, length, version;
    int codePos, pos, words, state;
    void *user;
    QjInstrCallback callback;
    int result;
};
void qj_instr_walk_init(QjInstrWalk *walk, int words, int version, void *user, QjInstrCallback callback);
int InstrLoopNext(QjInstrWalk *walk, uint16_t word);
// Walks an extra block in native order, or one in a file's order and version.
int qj_instr_walk_native(const uint8_t *extra, void *user, QjInstrCallback callback);
int qj_instr_walk_file(QjFontFile *file, const uint8_t *extra, uint32_t available, void *user,
                       QjInstrCallback callback);

void extra_free(uint8_t **block);
uint32_t extra_size(const uint8_t *block);
int extra_compare(const uint8_t *a, const uint8_t *b);
int extra_copy(uint8_t **destination, const uint8_t *source);
// available: bytes of source that may be read (a file's extra part).
int extra_from_qj(QjFontFile *file, const uint8_t *source, uint32_t available, uint8_t **destination);
int extra_to_qj(QjFontFile *file, const uint8_t *source, uint8_t **destination);
