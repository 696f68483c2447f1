#pragma once
// Single glyphs of an OpenType font file with CFF outlines read into a BE
// point outline (12 contour start, 13 end of a line, 14 control point, 15
// end of a curve) with its character header and contour header, scaled to
// a body size and, for the ZR family (zr, qj), converted to ZR at a body of
// 15000. The font is read through a small reader layer over the project's
// CFF reader that is driven, as the font kit's makeotf reader is, through
// standard callbacks (messages, memory, seek and refill over the 'CFF '
// range of the file) and path callbacks (16.16 fixed points). Fatal errors
// reach the caller's jump buffer from this module's own frames only: the
// reader layer returns a status to them, and a fatal exit frees the
// context. Plain C style; messages go to the caller's callback only.
#include <csetjmp>
#include <cstdint>
#include <cstdio>

struct CffBuildContext;
struct ChaTable;
struct QjFontFile;

// Statuses of the module.
enum : int {
    BEZR_OK = 0,
    BEZR_NO_MEMORY = 1,
    BEZR_TOO_MANY_POINTS = 2,
    BEZR_CANNOT_OPEN = 3,
    BEZR_BAD_CFF_RANGE = 4,
    BEZR_NO_KIT = 5,
    BEZR_NO_FONT_INFO = 6,
    BEZR_NO_GLYPH_INFO = 7,
    BEZR_UNDEFINED_STRING = 8,
    BEZR_BAD_STRING = 9,
    BEZR_NO_OUTLINE = 10,
    BEZR_ZR_FAILED = 11,
    BEZR_OUTPUT_OPEN = 12,
    BEZR_OUTPUT_CREATE = 13,
    BEZR_OUTPUT_WRITE = 14,
    BEZR_OUTPUT_CLOSE = 15,
    BEZR_CHA_KEYS = 17,
    BEZR_ZFM_OPEN = 18,
    BEZR_INVALID = 999,
    BEZR_KIT_FATAL = 1000,
};

// Point types of the BE outline.
enum : int16_t { BEZR_START = 12, BEZR_LINE = 13, BEZR_CONTROL = 14, BEZR_CURVE = 15 };

// Output formats.
enum : int { BEZR_BE = 0, BEZR_ZR = 1, BEZR_QJ = 2, BEZR_XQ = 3 };

constexpr int BEZR_POINT_STEP = 20000;
constexpr int BEZR_HEADER_REALS = 600;
constexpr int BEZR_CONTOUR_WORDS = 12002;
constexpr int BEZR_FILE_WORDS = 200000;
constexpr int BEZR_BLOCK = 512;

using BezrMessage = void (*)(int level, const char *text);

// The reader layer's callbacks, as the font kit's makeotf reader takes them.
struct BezrStdCallbacks {
    void *ctx;
    void (*fatal)(void *ctx);
    void (*message)(void *ctx, int type, const char *text);
    void *(*malloc)(void *ctx, size_t size);
    void (*free)(void *ctx, void *ptr);
    // The data block at offset in the 'CFF ' table and its length.
    char *(*seek)(void *ctx, long offset, long *count);
    char *(*refill)(void *ctx, long *count);
};

struct BezrPathCallbacks {
    void *ctx;
    void (*newpath)(void *ctx);
    void (*moveto)(void *ctx, int32_t x, int32_t y);
    void (*lineto)(void *ctx, int32_t x, int32_t y);
    void (*curveto)(void *ctx, int flex, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    void (*closepath)(void *ctx);
    void (*endchar)(void *ctx);
    void (*hintstem)(void *ctx, int vert, int32_t edge0, int32_t edge1);
    void (*hintmask)(void *ctx);
};

// The reader layer's font and glyph information.
struct BezrFontInfo {
    long nameOffset, nameLength; // in the 'CFF ' table
    long version, Notice, Copyright, FamilyName, FullName; // string ids, -1 none
    uint16_t unitsPerEm;
    long isFixedPitch;
    int32_t italicAngle; // 16.16 fixed
    int16_t underlinePosition, underlineThickness;
    long cidRegistry; // -1 for a name-keyed font
    uint16_t glyphCount;
};

struct BezrGlyphInfo {
    long id;   // string id or CID
    long code; // encoding code, -1 none
    int16_t hAdv;
    int16_t left, bottom, right, top;
};

struct BezrKit;

struct BezrContext {
    jmp_buf *jump;
    char *path;
    FILE *file;
    long cffOffset, cffLength;
    long readPosition; // in the table, of the next refill
    char buffer[BEZR_BLOCK];
    BezrStdCallbacks *std;
    BezrPathCallbacks *pathcb;
    BezrMessage message;
    BezrKit *kit;
    BezrFontInfo *fontInfo;
    BezrGlyphInfo *glyphInfo;
    int32_t currentGlyph;
    // Character layout state.
    ChaTable *cha;
    int chaFlag;
    int32_t zovColumn, nameColumn, cidColumn;
    int32_t notdefNumber, nextNumber;
    int32_t *codes;
    int32_t highestCode;
    int conversionSwitch;
    // The current glyph.
    float *x, *y;
    int16_t *types;
    int32_t capacity, count;
    float *header;
    int16_t *contours;
    int32_t contourCapacity;
    // Output file state.
    int32_t slot;
    char *outputName;
    char kind;
    char format[3];
    int16_t *fontHeader;
    int16_t *charBuffer;
    int32_t fontHeaderWords, charBufferWords;
    int chunkedOpen;
    QjFontFile *chunked;
    int32_t bodySize;
    int32_t openContour;
    int glyphEnded;
    int status;
    // Beside the Part's fields: the format index, the unit of the points,
    // the x of the glyph origin in the stored outline and the fatal status
    // a callback left for the module's own frame.
    int formatIndex;
    int32_t unit;
    double origin;
    int pendingFatal;
};

BezrContext *bezr_context_new(const char *path, int *status, BezrMessage message, jmp_buf *jump);
void bezr_context_free(BezrContext *context);
int bezr_read_glyph(BezrContext *context, long index);
int bezr_set_bodysize(BezrContext *context, int bodySize);
int bezr_set_format(BezrContext *context, const char *format);
// "CID%d" or the glyph's string, in a static buffer until the next call.
const char *bezr_glyph_name(BezrContext *context);
// The font's text of string id sid (static buffer); null and status 8 or 9
// when it has none or it cannot be read.
const char *bezr_string(BezrContext *context, long sid);
// Reads glyph index into the current glyph: the glyph information, or null.
BezrGlyphInfo *bezr_read_glyph_info(BezrContext *context, long index);
BezrFontInfo *bezr_font_info(BezrContext *context);
int update_character_header(BezrContext *context, float advance, float lsb);
int update_contour_header(BezrContext *context);
int scale_be(BezrContext *context, double factor);
int convert_be_to_zr(BezrContext *context);

// *count comes in as the room of types, x and y (a glyph with more points
// gives status 2 and nothing copied) and goes out as the point count.
void cff_glyph_outline_get(const char *path, long index, int16_t *types, float *x, float *y, int *count,
                           int *lsb, int *rsb, int *advance, int *xmin, int *xmax, int *ymin, int *ymax, char *name,
                           BezrMessage message);
int cff_glyph_outline_read(const char *path, long index, int16_t *types, float *x, float *y, int *count, int *lsb,
                           int *rsb, int *advance, int *xmin, int *xmax, int *ymin, int *ymax, char *name,
                           BezrMessage message);
// The copying step on an open context: glyph index read and handed out as
// the two above hand it out.
int cff_glyph_outline_copy(BezrContext *context, long index, int16_t *types, float *x, float *y, int *count,
                           int *lsb, int *rsb, int *advance, int *xmin, int *xmax, int *ymin, int *ymax, char *name);
