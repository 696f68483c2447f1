/*
 * Turns one glyph at a time of a font's 'CFF ' table into an outline of typed points with a
 * contour table and a character header, in a chosen format and body size. A context opens the
 * file, and a kit below it copies the table into memory and plays a glyph's charstring; the play
 * goes through the kit functions, which measure the box, to the path functions, which append
 * points to the context. The outline must be ended and its contour closed before its headers are
 * built, scaled or converted. Errors travel in the context's status, while fatal ones raised in
 * callbacks are only noted and acted on once the reader has returned. The text buffers and the
 * last fatal status are static, so they are shared by all contexts.
 */
#include "bezrreader.h"

#include "cffbuild.h"
#include "cffnames.h"
#include "rwbbetozr.h"
#include "rwbcontours.h"
#include "rwbzrprepare.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Nothing in this file may own a destructor: a fatal exit jumps from these
// frames to the caller's jump buffer.

// The reader layer -------------------------------------------------------

struct BezrKit {
    // Borrowed from the context. The kit itself and its table come from this malloc, so they have
    // to go back through this free.
    BezrStdCallbacks *std;
    char *table; // the 'CFF ' bytes, pulled through seek and refill
    long length;
    // Opened over table, so the table has to outlive it; kitFree closes this first.
    CffBuildContext *cff;
    BezrFontInfo info;
    BezrGlyphInfo glyph;
    long stringCount, stringOffsets, stringData; // the String INDEX
    int stringOffSize;
    // Path state of the glyph being played.
    BezrPathCallbacks *path;
    // Nonzero from a moveto until the matching closepath, so that kitClose sends one closepath for
    // each contour.
    int open;
    // The box and the current point, in font units and before any rounding.
    float left, bottom, right, top, cx, cy;
    // False until the first line or curve. A glyph with only moves keeps an empty box at 0.
    bool inked;
    float width;
};

namespace {

// Big-endian value of size bytes, at most 4. The range is not checked here, so callers compare it
// with the table length first.
uint32_t tableU(const BezrKit *k, long at, int size)
{
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | uint8_t(k->table[at + i]);
    return v;
}

// Where an INDEX at `at` ends, with its count, offset size and offset
// array; -1 when it does not fit in the table.
long indexEnd(const BezrKit *k, long at, long *count, int *offSize, long *offsets)
{
    // A negative start is refused, so the -1 of one call can be handed straight to the next and
    // the failure carries through a chain of INDEXes.
    if (at < 0 || at + 2 > k->length)
        return -1;
    *count = long(tableU(k, at, 2));
    // An empty INDEX is its two count bytes alone, with no offset size and no offset array.
    if (*count == 0) {
        *offSize = 0;
        *offsets = at + 2;
        return at + 2;
    }
    if (at + 3 > k->length)
        return -1;
    *offSize = uint8_t(k->table[at + 2]);
    if (*offSize < 1 || *offSize > 4)
        return -1;
    *offsets = at + 3;
    // There is one offset more than there are items: the extra one marks the end of the last item.
    const long arrayEnd = *offsets + (*count + 1) * *offSize;
    if (arrayEnd > k->length)
        return -1;
    // Offsets count from the byte before the data, so the first is 1. With an INDEX at 4, one item
    // and offset size 1, the array is bytes 7 and 8 and arrayEnd is 9; a last offset of 6 gives
    // the end 9 - 1 + 6 = 14, for five data bytes 9 to 13.
    const long last = long(tableU(k, *offsets + *count * *offSize, *offSize));
    const long end = arrayEnd - 1 + last;
    return last < 1 || end > k->length ? -1 : end;
}

// Saturates instead of wrapping. The cast drops any fraction, so callers apply floor, ceil or
// lround beforehand.
int16_t clamp16(double v)
{
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// To 16.16 fixed point, rounding halves away from zero and saturating at both ends: 1.5 becomes
// 98304. The range is tested before the cast because converting an out-of-range double to int32_t
// is undefined.
int32_t fixed(float v)
{
    const double f = double(v) * 65536.0;
    if (f >= 2147483647.0)
        return INT32_MAX;
    if (f <= -2147483648.0)
        return INT32_MIN;
    return int32_t(f < 0 ? f - 0.5 : f + 0.5);
}

void inkPoint(BezrKit *k, float x, float y)
{
    // The first point sets the box outright. Growing it from its zeroed state would pull the
    // origin into the box of a glyph that lies away from it.
    if (!k->inked) {
        k->left = k->right = x;
        k->bottom = k->top = y;
        k->inked = true;
        return;
    }
    k->left = std::fmin(k->left, x);
    k->right = std::fmax(k->right, x);
    k->bottom = std::fmin(k->bottom, y);
    k->top = std::fmax(k->top, y);
}

// The extremes of one coordinate of a cubic between its end points.
void cubicExtremes(float p0, float p1, float p2, float p3, float *t, int *n)
{
    // The coefficients of the derivative divided by 3, whose roots are the extremes. For 0, 100,
    // 100, 0 they are a = 0, b = -200, c = 100, which gives t = 0.5 and the value 75, well short
    // of the control points' 100.
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3, b = 2.0 * (p0 - 2.0 * p1 + p2), c = p1 - p0;
    *n = 0;
    // With no square term the quadratic formula would divide by zero, so the linear equation is
    // solved instead. If b vanishes too, the coordinate runs evenly and has no extreme between its
    // ends.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) {
            const double r = -c / b;
            if (r > 0 && r < 1)
                t[(*n)++] = float(r);
        }
        return;
    }
    const double d = b * b - 4.0 * a * c;
    if (d < 0)
        return;
    const double s = std::sqrt(d);
    // At most two roots are stored, so the caller's array of 2 is enough. Roots at 0 or 1 are left
    // out because the end points are added to the box anyway.
    for (double r : {(-b + s) / (2.0 * a), (-b - s) / (2.0 * a)})
        if (r > 0 && r < 1)
            t[(*n)++] = float(r);
}

float cubicAt(float p0, float p1, float p2, float p3, float t)
{
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Valid only for callbacks set up by kitGlyph, which stores the kit in direct_ctx.
BezrKit *kitOf(CffGlyphCallbacks *cb)
{
    return static_cast<BezrKit *>(cb->direct_ctx);
}

// Keeps the glyph's info for kitGlyph, which reads it after the play; an info still null there
// means that the glyph was never begun. newpath, closepath, hintstem and endchar may be null,
// whereas moveto, lineto and curveto are called unchecked.
int kitBegin(CffGlyphCallbacks *cb, CffGlyphInfo *info)
{
    cb->info = info;
    BezrKit *k = kitOf(cb);
    if (k->path->newpath)
        k->path->newpath(k->path->ctx);
    return CFF_GLYPH_CONTINUE;
}

void kitWidth(CffGlyphCallbacks *cb, float w)
{
    kitOf(cb)->width = w;
}

// Safe to repeat: the flag is cleared, so a second call sends nothing. Both a new move and the end
// of the glyph rely on this to finish the contour before them.
void kitClose(BezrKit *k)
{
    if (k->open && k->path->closepath)
        k->path->closepath(k->path->ctx);
    k->open = 0;
}

// CFF charstrings have no closing operator, so a move is what closes the contour before it. The
// point is only remembered, not added to the box, since a move alone draws nothing.
void kitMove(CffGlyphCallbacks *cb, float x, float y)
{
    BezrKit *k = kitOf(cb);
    kitClose(k);
    k->path->moveto(k->path->ctx, fixed(x), fixed(y));
    k->open = 1;
    k->cx = x;
    k->cy = y;
}

void kitLine(CffGlyphCallbacks *cb, float x, float y)
{
    BezrKit *k = kitOf(cb);
    // The start point is added here because kitMove leaves it out of the box.
    inkPoint(k, k->cx, k->cy);
    inkPoint(k, x, y);
    k->path->lineto(k->path->ctx, fixed(x), fixed(y));
    k->cx = x;
    k->cy = y;
}

void kitCurve(CffGlyphCallbacks *cb, float x1, float y1, float x2, float y2, float x3, float y3)
{
    BezrKit *k = kitOf(cb);
    inkPoint(k, k->cx, k->cy);
    inkPoint(k, x3, y3);
    // A curve can bulge past its end points, so the box also takes its true extremes, found for x
    // and y apart. Control points are not added, as they may lie outside the ink.
    float t[2];
    int n = 0;
    cubicExtremes(k->cx, x1, x2, x3, t, &n);
    // Only x is of interest here; cy is passed because it is already in the box and cannot widen
    // it. The y loop below does the same with cx.
    for (int i = 0; i < n; ++i)
        inkPoint(k, cubicAt(k->cx, x1, x2, x3, t[i]), k->cy);
    cubicExtremes(k->cy, y1, y2, y3, t, &n);
    for (int i = 0; i < n; ++i)
        inkPoint(k, k->cx, cubicAt(k->cy, y1, y2, y3, t[i]));
    k->path->curveto(k->path->ctx, 0, fixed(x1), fixed(y1), fixed(x2), fixed(y2), fixed(x3), fixed(y3));
    // The current point moves on only now, since everything above needs it as the curve's first
    // point.
    k->cx = x3;
    k->cy = y3;
}

// Passes on only the vertical bit of the flags. The edges go through the same fixed-point rounding
// as the outline points.
void kitStem(CffGlyphCallbacks *cb, int flags, float e0, float e1)
{
    BezrKit *k = kitOf(cb);
    if (k->path->hintstem)
        k->path->hintstem(k->path->ctx, flags & CFF_STEM_VERT, fixed(e0), fixed(e1));
}

void kitEnd(CffGlyphCallbacks *cb)
{
    BezrKit *k = kitOf(cb);
    kitClose(k);
    if (k->path->endchar)
        k->path->endchar(k->path->ctx);
}

// Takes the pointer's address and nulls it, so a repeated call does nothing. It also serves a
// half-built kit, which is why kitNew clears the structure right after allocating it.
void kitFree(BezrKit **kit)
{
    if (!kit || !*kit)
        return;
    BezrKit *k = *kit;
    cffBuildClose(&k->cff);
    if (k->table)
        k->std->free(k->std->ctx, k->table);
    k->std->free(k->std->ctx, k);
    *kit = nullptr;
}

// Pulls the whole 'CFF ' range through seek and refill and opens the
// project's reader over it. A callback's failure leaves its status in the
// context and gives null here; the module decides what follows.
BezrKit *kitNew(BezrStdCallbacks *std, int *status)
{
    *status = BEZR_NO_KIT;
    auto *k = static_cast<BezrKit *>(std->malloc(std->ctx, sizeof(BezrKit)));
    if (!k)
        return nullptr;
    // The early failure paths below hand the kit to kitFree, which must find null pointers rather
    // than garbage in it.
    std::memset(k, 0, sizeof *k);
    k->std = std;
    long count = 0;
    char *block = std->seek(std->ctx, 0, &count);
    long capacity = 0;
    // Stops at a null block, which is a failed read, or at a count of 0, which is how readBlock
    // reports the end of the range.
    while (block && count > 0) {
        if (k->length + count > capacity) {
            // Room for twice what is needed now keeps the number of copies low. With blocks of
            // 1000 bytes the buffer starts at 2000, and the third block raises it to 6000.
            const long grown = (k->length + count) * 2;
            auto *bigger = static_cast<char *>(std->malloc(std->ctx, size_t(grown)));
            // cb_malloc has already noted the failure in pendingFatal, which openFont tests as
            // soon as kitNew returns.
            if (!bigger)
                break;
            if (k->table) {
                std::memcpy(bigger, k->table, size_t(k->length));
                std->free(std->ctx, k->table);
            }
            k->table = bigger;
            capacity = grown;
        }
        std::memcpy(k->table + k->length, block, size_t(count));
        k->length += count;
        block = std->refill(std->ctx, &count);
    }
    if (!block && k->length == 0) {
        kitFree(&k);
        return nullptr;
    }
    if (!k->table || cffBuildOpen(reinterpret_cast<const uint8_t *>(k->table), uint32_t(k->length), &k->cff) != 0) {
        kitFree(&k);
        return nullptr;
    }
    // The String INDEX follows the Name and Top DICT INDEXes; the reader
    // has checked them, this only finds their ends.
    long n = 0, offsets = 0;
    int offSize = 0;
    // The third byte of a CFF header is the header's size, and the Name INDEX starts right behind
    // it. A table too short for a header gives -1, which indexEnd passes on.
    const long names = k->length >= 4 ? long(uint8_t(k->table[2])) : -1;
    // Returns where the Name INDEX ends, which is where the Top DICT INDEX starts; n, offSize and
    // offsets describe the Name INDEX until the next call.
    const long tops = indexEnd(k, names, &n, &offSize, &offsets);
    k->info.nameOffset = k->info.nameLength = 0;
    if (tops > 0 && n > 0) {
        // The first two offsets enclose the first font name. Its position is kept relative to the
        // table, not to the file.
        const long first = long(tableU(k, offsets, offSize)), second = long(tableU(k, offsets + offSize, offSize));
        k->info.nameOffset = offsets + (n + 1) * offSize - 1 + first;
        k->info.nameLength = second > first ? second - first : 0;
    }
    const long strings = indexEnd(k, tops, &n, &offSize, &offsets);
    if (indexEnd(k, strings, &k->stringCount, &k->stringOffSize, &k->stringOffsets) < 0)
        k->stringCount = 0;
    // The byte before the string data, so that a 1-based offset can be added directly. It has no
    // meaning when stringCount is 0, but kitStringSpan then refuses before using it.
    k->stringData = k->stringOffsets + (k->stringCount + 1) * k->stringOffSize - 1;
    // The reader's own dictionary: the deep copy drops the string ids.
    const CffTopDict *top = k->cff->top;
    BezrFontInfo &fi = k->info;
    // The five fields below are string ids to be looked up with bezr_string, not text.
    fi.version = top->version.impl;
    fi.Notice = top->Notice.impl;
    fi.Copyright = top->Copyright.impl;
    fi.FamilyName = top->FamilyName.impl;
    fi.FullName = top->FullName.impl;
    const double upm = cffBuildUnitsPerEm(k->cff, 0);
    // 0 stands for a size that is missing or does not fit 16 bits; bezr_read_glyph_info replaces
    // it with 1000.
    fi.unitsPerEm = uint16_t(upm > 0 && upm < 65536 ? upm : 0);
    fi.isFixedPitch = top->isFixedPitch;
    fi.italicAngle = fixed(top->ItalicAngle);
    fi.underlinePosition = clamp16(std::lround(top->UnderlinePosition));
    fi.underlineThickness = clamp16(std::lround(top->UnderlineThickness));
    // -1 marks a font that is not CID-keyed, and bezr_glyph_name chooses by it. A CID font without
    // a usable registry id therefore gets 0, or it would be taken for a font with glyph names.
    fi.cidRegistry = cffBuildIsCid(k->cff) ? (top->cid.Registry.impl >= 0 ? top->cid.Registry.impl : 0) : -1;
    const int glyphs = cffBuildGlyphCount(k->cff);
    fi.glyphCount = uint16_t(glyphs > 65535 ? 65535 : glyphs);
    *status = 0;
    return k;
}

// Offset and length of string sid in the table; 0, or 9 outside it.
int kitStringSpan(BezrKit *k, long sid, long *offset, long *length)
{
    // Ids 0 to 390 are CFF's standard strings and are not stored in the font, so id 393 is item 2
    // of the String INDEX, counted from 0.
    const long i = sid - 391;
    if (i < 0 || i >= k->stringCount)
        return BEZR_BAD_STRING;
    // An item's length is the distance to the next offset: offsets 8 and 13 give five bytes.
    // Reading item i + 1 stays inside the array because it holds count + 1 offsets.
    const long a = long(tableU(k, k->stringOffsets + i * k->stringOffSize, k->stringOffSize));
    const long b = long(tableU(k, k->stringOffsets + (i + 1) * k->stringOffSize, k->stringOffSize));
    if (a < 1 || b < a || k->stringData + b > k->length)
        return BEZR_BAD_STRING;
    *offset = k->stringData + a;
    *length = b - a;
    return 0;
}

// Glyph index through the path callbacks; null when it cannot be read.
BezrGlyphInfo *kitGlyph(BezrKit *k, long index, BezrPathCallbacks *path)
{
    // Checked before the cast to uint16_t below, which would wrap a large index round to some
    // other glyph.
    if (index < 0 || index >= cffBuildGlyphCount(k->cff))
        return nullptr;
    CffGlyphCallbacks cb{};
    cb.direct_ctx = k;
    cb.beg = kitBegin;
    cb.width = kitWidth;
    cb.move = kitMove;
    cb.line = kitLine;
    cb.curve = kitCurve;
    cb.stem = kitStem;
    cb.end = kitEnd;
    // The kit is reused from glyph to glyph, so the path state has to be cleared here or the last
    // glyph's box and width would leak into this one.
    k->path = path;
    k->open = 0;
    k->inked = false;
    k->width = 0;
    k->left = k->bottom = k->right = k->top = 0;
    // The whole glyph is played inside this call: the functions set above run, and the points are
    // in the context's outline when it returns.
    const int status = cffReaderGetGlyphByTag(cffBuildReader(k->cff), uint16_t(index), &cb);
    if (status != 0 || !cb.info)
        return nullptr;
    const CffGlyphInfo *g = cb.info;
    // One field holds either a CID or the string id of the glyph's name. The font's cidRegistry
    // later tells bezr_glyph_name how to read it.
    k->glyph.id = (g->flags & CFF_GLYPH_CID) ? long(g->cid) : g->gname.impl;
    k->glyph.code = g->encoding.code;
    k->glyph.hAdv = clamp16(std::lround(k->width));
    // Low edges round down and high edges round up, so the whole-number box still encloses the
    // ink: -0.4 to 10.2 becomes -1 to 11.
    k->glyph.left = clamp16(std::floor(k->left));
    k->glyph.bottom = clamp16(std::floor(k->bottom));
    k->glyph.right = clamp16(std::ceil(k->right));
    k->glyph.top = clamp16(std::ceil(k->top));
    // Points into the kit: the next glyph overwrites it and closeFont frees it.
    return &k->glyph;
}

// Messages and fatal exits --------------------------------------------

void post(BezrContext *c, const char *format, ...)
{
    // A null context is accepted because the header functions report their own null argument
    // through here.
    if (!c || !c->message)
        return;
    // Static, so the text lasts only until the next message; one longer than the buffer is cut.
    // The severity is part of the text, and the type passed on is 0.
    static char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    c->message(0, text);
}

void closeFont(BezrContext *c);
void freeContext(BezrContext *c);

// The status of the last fatal exit, for the frame the jump lands in.
int lastFatal = 0;

// C allows setjmp's result to be compared but not portably stored in a variable, so the status
// reaches the landing frame through lastFatal. s must not be 0, which longjmp would turn into 1.
[[noreturn]] void fatalJump(jmp_buf *jump, int s)
{
    lastFatal = s;
    std::longjmp(*jump, s);
}

// Frees the context and returns to the caller's jump buffer with s; with
// no jump buffer the status stays in the context for the caller to see.
void fatal_exit(BezrContext *c, int s)
{
    post(c, "[FATAL] longjump return caused by a fatal error\n");
    c->status = s;
    // Copied out first, because freeContext releases the structure that holds it.
    jmp_buf *jump = c->jump;
    if (!jump)
        return;
    freeContext(c);
    fatalJump(jump, s);
}

// A fatal status a callback left behind ends the operation from here.
bool checkFatal(BezrContext *c)
{
    // Call this only after the reader layer has returned, never from a callback, since the jump
    // would skip the reader's own frames. When it returns true there was no jump buffer, the
    // context still exists and its status is set, so the caller must leave at once.
    if (!c->pendingFatal)
        return false;
    const int s = c->pendingFatal;
    c->pendingFatal = 0;
    fatal_exit(c, s);
    return true;
}

// Standard callbacks -------------------------------------------------

void cb_fatal(void *ctx)
{
    // Records and returns, so the reader can unwind normally. The first cause is kept: an
    // out-of-memory status noted by cb_malloc is not replaced by this general one.
    auto *c = static_cast<BezrContext *>(ctx);
    if (!c->pendingFatal)
        c->pendingFatal = BEZR_KIT_FATAL;
}

void cb_message(void *ctx, int type, const char *text)
{
    auto *c = static_cast<BezrContext *>(ctx);
    if (type == 1)
        post(c, "[WARNING] %s\n", text);
    else if (type == 2)
        post(c, "[ERROR] %s\n", text);
    else if (type == 3)
        post(c, "[FATAL] %s\n", text);
}

void *cb_malloc(void *ctx, size_t size)
{
    auto *c = static_cast<BezrContext *>(ctx);
    // A request for 0 bytes becomes 1, since malloc(0) may return null and would look like a
    // failure.
    void *p = std::malloc(size ? size : 1);
    if (!p) {
        post(c, "[FATAL] cb_malloc callback out of memory\n");
        if (!c->pendingFatal)
            c->pendingFatal = BEZR_NO_MEMORY;
    }
    return p;
}

void cb_free(void *, void *ptr)
{
    if (ptr)
        std::free(ptr);
}

char *readBlock(BezrContext *c, long *count)
{
    // Reading stops at the end of the 'CFF ' range even if the file goes on. With blocks of 4096,
    // a range of 10000 bytes would come as 4096, 4096, 1808 and then 0. The file must already
    // stand at readPosition within the range.
    long want = c->cffLength - c->readPosition;
    if (want > BEZR_BLOCK)
        want = BEZR_BLOCK;
    const size_t got = want > 0 ? std::fread(c->buffer, 1, size_t(want), c->file) : 0;
    c->readPosition += long(got);
    *count = long(got);
    // The same buffer is used for each block, so the caller has to copy the bytes before the next
    // read.
    return c->buffer;
}

char *cb_seek(void *ctx, long offset, long *count)
{
    auto *c = static_cast<BezrContext *>(ctx);
    *count = 0;
    // offset counts from the start of the 'CFF ' range, not of the file. A font file without such
    // a table arrives here with a length of 0, so even offset 0 is refused and opening ends as a
    // fatal error.
    if (offset < 0 || offset >= c->cffLength) {
        post(c, "[FATAL] cb_seek callback out of data range\n");
        if (!c->pendingFatal)
            c->pendingFatal = BEZR_INVALID;
        return nullptr;
    }
    if (!c->file || std::fseek(c->file, c->cffOffset + offset, SEEK_SET) != 0) {
        post(c, "[FATAL] cb_seek callback found unexpected End of File\n");
        if (!c->pendingFatal)
            c->pendingFatal = BEZR_INVALID;
        return nullptr;
    }
    c->readPosition = offset;
    return readBlock(c, count);
}

char *cb_refill(void *ctx, long *count)
{
    auto *c = static_cast<BezrContext *>(ctx);
    *count = 0;
    // Goes on from wherever the file stands, which is why bezr_string puts the position back after
    // its own read.
    return c->file ? readBlock(c, count) : nullptr;
}

// The outline ----------------------------------------------------------

int makeRoom(BezrContext *c, int n)
{
    // The path callbacks return nothing, so an earlier failure is kept in status and refuses the
    // remaining points of the glyph.
    if (c->status)
        return c->status;
    if (c->glyphEnded)
        post(c, "[ERROR] unexpected points after end of glyph\n");
    if (c->count + n <= c->capacity)
        return 0;
    // One growth adds BEZR_POINT_STEP entries, so a larger request could still not fit afterwards.
    if (n > BEZR_POINT_STEP) {
        post(c, "[ERROR] refused to increase x/y arrays by more than %ld entries\n", long(BEZR_POINT_STEP));
        return c->status = BEZR_INVALID;
    }
    if (c->capacity > INT32_MAX - BEZR_POINT_STEP) {
        post(c, "[ERROR] too many outline points (integer overflow)\n");
        return c->status = BEZR_TOO_MANY_POINTS;
    }
    const int32_t grown = c->capacity + BEZR_POINT_STEP;
    // All three arrays are allocated before any old one is released, so a failure leaves the
    // present outline whole.
    auto *nx = static_cast<float *>(std::calloc(size_t(grown), sizeof(float)));
    auto *ny = static_cast<float *>(std::calloc(size_t(grown), sizeof(float)));
    auto *nt = static_cast<int16_t *>(std::calloc(size_t(grown), sizeof(int16_t)));
    if (!nx || !ny || !nt) {
        std::free(nx);
        std::free(ny);
        std::free(nt);
        post(c, "[ERROR] no memory for BE/ZR outline\n");
        return c->status = BEZR_NO_MEMORY;
    }
    if (c->count > 0) {
        std::memcpy(nx, c->x, size_t(c->count) * sizeof(float));
        std::memcpy(ny, c->y, size_t(c->count) * sizeof(float));
        std::memcpy(nt, c->types, size_t(c->count) * sizeof(int16_t));
    }
    std::free(c->x);
    std::free(c->y);
    std::free(c->types);
    c->x = nx;
    c->y = ny;
    c->types = nt;
    c->capacity = grown;
    return 0;
}

// Does not check the capacity: makeRoom must have returned 0 for this point first.
void append(BezrContext *c, float x, float y, int16_t type)
{
    c->x[c->count] = x;
    c->y[c->count] = y;
    c->types[c->count] = type;
    ++c->count;
}

float unfix(int32_t v)
{
    return float(double(v) / 65536.0);
}

void close_contour(BezrContext *c)
{
    if (c->openContour < 0)
        return;
    const int32_t start = c->openContour, n = c->count - start;
    // Cleared before anything else, so that the close by pathClose and the later one by pathMove
    // or pathEnd do not act twice on the same contour.
    c->openContour = -1;
    // A start and a single line enclose nothing, so the count goes back to where the contour began
    // and its points are dropped. A start with one curve has four points and stays.
    if (n <= 2) {
        c->count = start;
        post(c, "[WARNING] removed contour with less than 2 points\n");
        return;
    }
    const int32_t last = c->count - 1;
    // The start is repeated as a last line point unless the contour already ends there: a square
    // sent as a start and three lines gets a fifth point. The arrays are read again through the
    // context because makeRoom may have replaced them.
    if ((c->x[last] != c->x[start] || c->y[last] != c->y[start]) && makeRoom(c, 1) == 0)
        append(c, unfix(fixed(c->x[start])), unfix(fixed(c->y[start])), BEZR_LINE);
}

BezrContext *ctxOf(void *ctx)
{
    return static_cast<BezrContext *>(ctx);
}

void pathMove(void *ctx, int32_t x, int32_t y)
{
    BezrContext *c = ctxOf(ctx);
    close_contour(c);
    // If there is no room, openContour stays at -1 and the lines and curves that follow are
    // ignored rather than joined to the previous contour.
    if (makeRoom(c, 1))
        return;
    c->openContour = c->count;
    append(c, unfix(x), unfix(y), BEZR_START);
}

void pathLine(void *ctx, int32_t x, int32_t y)
{
    BezrContext *c = ctxOf(ctx);
    // A line with no contour open has nowhere to go.
    if (c->openContour < 0 || makeRoom(c, 1))
        return;
    append(c, unfix(x), unfix(y), BEZR_LINE);
}

void pathCurve(void *ctx, int, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
    BezrContext *c = ctxOf(ctx);
    // Room for the three points is asked for at once, so a curve is stored whole or not at all.
    if (c->openContour < 0 || makeRoom(c, 3))
        return;
    append(c, unfix(x1), unfix(y1), BEZR_CONTROL);
    append(c, unfix(x2), unfix(y2), BEZR_CONTROL);
    append(c, unfix(x3), unfix(y3), BEZR_CURVE);
}

void pathClose(void *ctx)
{
    close_contour(ctxOf(ctx));
}

void pathEnd(void *ctx)
{
    BezrContext *c = ctxOf(ctx);
    close_contour(c);
    // Together with the closed contour this is what outlineReady asks for; the header, scaling and
    // conversion functions refuse an outline without it.
    c->glyphEnded = 1;
}

// Prepares the context for one glyph and must run before the play. Buffers of the standard size
// are reused, and missing ones are allocated.
int reset_outline(BezrContext *c)
{
    c->status = 0;
    c->count = 0;
    c->glyphEnded = 0;
    c->openContour = -1;
    c->origin = 0;
    // The capacity must match exactly, not just suffice, so arrays enlarged by a long glyph or by
    // the ZR conversion are given back here.
    if (c->capacity != BEZR_POINT_STEP || !c->x || !c->y || !c->types) {
        std::free(c->x);
        std::free(c->y);
        std::free(c->types);
        c->x = static_cast<float *>(std::malloc(BEZR_POINT_STEP * sizeof(float)));
        c->y = static_cast<float *>(std::malloc(BEZR_POINT_STEP * sizeof(float)));
        c->types = static_cast<int16_t *>(std::malloc(BEZR_POINT_STEP * sizeof(int16_t)));
        // A capacity of 0 after a failed allocation keeps makeRoom from trusting the arrays and
        // makes the next reset try again.
        c->capacity = c->x && c->y && c->types ? BEZR_POINT_STEP : 0;
        if (!c->capacity) {
            post(c, "[ERROR] no memory for BE/ZR outline\n");
            return c->status = BEZR_NO_MEMORY;
        }
    }
    if (!c->header)
        c->header = static_cast<float *>(std::malloc(BEZR_HEADER_REALS * sizeof(float)));
    if (!c->header) {
        post(c, "[ERROR] no memory for BE/ZR character header\n");
        return c->status = BEZR_NO_MEMORY;
    }
    if (!c->contours || c->contourCapacity != BEZR_CONTOUR_WORDS) {
        std::free(c->contours);
        c->contours = static_cast<int16_t *>(std::malloc(BEZR_CONTOUR_WORDS * sizeof(int16_t)));
        c->contourCapacity = c->contours ? BEZR_CONTOUR_WORDS : 0;
    }
    if (!c->contours) {
        post(c, "[ERROR] no memory for BE/ZR contour header\n");
        return c->status = BEZR_NO_MEMORY;
    }
    // Only the points in use are read, so clearing what the last glyph
    // used is clearing all.
    std::memset(c->x, 0, size_t(c->capacity) * sizeof(float));
    std::memset(c->y, 0, size_t(c->capacity) * sizeof(float));
    std::memset(c->types, 0, size_t(c->capacity) * sizeof(int16_t));
    std::memset(c->header, 0, BEZR_HEADER_REALS * sizeof(float));
    std::memset(c->contours, 0, size_t(c->contourCapacity) * sizeof(int16_t));
    return 0;
}

bool outlineReady(const BezrContext *c)
{
    return c->glyphEnded && c->openContour < 0;
}

void closeFont(BezrContext *c)
{
    // The reader layer never stops in a callback, so its context can be
    // freed after a fatal error too.
    kitFree(&c->kit);
    if (c->file)
        std::fclose(c->file);
    c->file = nullptr;
    std::free(c->path);
    c->path = nullptr;
    c->cffOffset = c->cffLength = c->readPosition = 0;
    // Both pointed into the kit that was just freed.
    c->fontInfo = nullptr;
    c->glyphInfo = nullptr;
    c->currentGlyph = -1;
    c->count = 0;
    c->glyphEnded = 0;
    c->openContour = -1;
}

uint32_t fileU(const uint8_t *b)
{
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// The 'CFF ' range of the file's first font (of a collection, its first
// member): 0, 3 cannot open, 4 a damaged directory or a range past the end.
int findCff(BezrContext *c, const char *path)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return BEZR_CANNOT_OPEN;
    int status = BEZR_BAD_CFF_RANGE;
    uint8_t head[12], record[16];
    long dir = 0, size = -1;
    // size stays -1 if the file cannot be measured, and then fails the test for a full 12-byte
    // header.
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size >= 12 && std::fseek(f, 0, SEEK_SET) == 0 && std::fread(head, 1, 12, f) == 12) {
        status = 0;
        // A collection starts with its tag, a version, the number of fonts at byte 8 and their
        // offsets from byte 12. The first offset leads to a normal font header, which is read over
        // the collection's.
        if (fileU(head) == 0x74746366) { // 'ttcf'
            uint8_t off[4];
            if (fileU(head + 8) == 0 || std::fseek(f, 12, SEEK_SET) != 0 || std::fread(off, 1, 4, f) != 4)
                status = BEZR_BAD_CFF_RANGE;
            else
                dir = long(fileU(off));
            if (!status && (dir > size - 12 || std::fseek(f, dir, SEEK_SET) != 0 || std::fread(head, 1, 12, f) != 12))
                status = BEZR_BAD_CFF_RANGE;
        }
    }
    if (!status) {
        // Bytes 4 and 5 of the font header hold the number of tables, and their 16-byte records
        // follow the header. With dir 0, record 2 starts at 12 + 32 = 44.
        const int tables = (head[4] << 8) | head[5];
        for (int i = 0; i < tables && !status; ++i) {
            if (std::fseek(f, dir + 12 + 16L * i, SEEK_SET) != 0 || std::fread(record, 1, 16, f) != 16) {
                status = BEZR_BAD_CFF_RANGE;
                break;
            }
            if (std::memcmp(record, "CFF ", 4) != 0)
                continue;
            // Bytes 8 to 15 of a record are the table's offset and length. The offset counts from
            // the start of the file, in a collection too, so dir is not added.
            const long off = long(fileU(record + 8)), len = long(fileU(record + 12));
            // Written as a subtraction so that a huge length cannot overflow the sum of offset and
            // length.
            if (off > size || len > size - off)
                status = BEZR_BAD_CFF_RANGE;
            c->cffOffset = off;
            c->cffLength = len;
            break;
        }
    }
    std::fclose(f);
    return status;
}

int openFont(BezrContext *c, const char *path)
{
    // Lets a context be opened again on another font. Since this frees c->path, path must not
    // point to that same string.
    closeFont(c);
    const size_t n = std::strlen(path);
    c->path = static_cast<char *>(std::malloc(n + 1));
    if (!c->path) {
        post(c, "[ERROR] no memory for path name\n");
        return c->status = BEZR_NO_MEMORY;
    }
    std::memcpy(c->path, path, n + 1);
    int status = findCff(c, path);
    if (!status) {
        // findCff closes its own handle; this one stays open for the block reads and for
        // bezr_string until closeFont.
        c->file = std::fopen(path, "rb");
        if (!c->file)
            status = BEZR_CANNOT_OPEN;
    }
    if (status == BEZR_CANNOT_OPEN)
        post(c, "[ERROR] can't open OTF/CFF file \"%s\"\n", path);
    else if (status == BEZR_BAD_CFF_RANGE)
        post(c, "[ERROR] invalid CFF range in file \"%s\"\n", path);
    if (!status) {
        int kitStatus = 0;
        c->kit = kitNew(c->std, &kitStatus);
        // Comes before any other use of c: with a jump buffer a fatal status frees the context and
        // this call does not return.
        if (checkFatal(c))
            return c->status;
        if (!c->kit) {
            post(c, "[ERROR] unable to create a new CFF context\n");
            status = BEZR_NO_KIT;
        }
    }
    if (!status && !bezr_font_info(c)) {
        post(c, "[ERROR] font info not available\n");
        status = BEZR_NO_FONT_INFO;
    }
    if (status) {
        closeFont(c);
        c->status = status;
    }
    return status;
}

void freeContext(BezrContext *c)
{
    if (!c)
        return;
    // Must come before std is freed, because kitFree returns the kit's memory through the
    // callbacks in it.
    closeFont(c);
    std::free(c->codes);
    std::free(c->std);
    std::free(c->pathcb);
    std::free(c->header);
    std::free(c->contours);
    std::free(c->x);
    std::free(c->y);
    std::free(c->types);
    std::free(c->outputName);
    std::free(c->fontHeader);
    std::free(c->charBuffer);
    std::free(c);
}

// Moves the outline so that its left edge is at x = 0. With xmin 50 and xmax 550 the points lose
// 50, the header's box becomes 0 to 500 and origin drops by 50. The side bearing in header[9] is
// left alone and tells where the outline belonged.
void shiftToZero(BezrContext *c)
{
    const float xmin = c->header[12];
    if (xmin == 0)
        return;
    for (int32_t i = 0; i < c->count; ++i)
        c->x[i] -= xmin;
    c->header[13] -= xmin;
    c->header[12] = 0;
    c->origin -= xmin;
}

// The position in this list is stored as formatIndex and compared with BEZR_BE, BEZR_ZR and the
// like, so the order has to agree with those constants.
const char *const kFormats[4] = {"be", "zr", "qj", "xq"};

} // namespace

// The outline's headers ----------------------------------------------

int update_contour_header(BezrContext *c)
{
    if (!c || !c->x || !c->y || !c->types || !c->contours) {
        post(c, "[ERROR] invalid input in update_contour_header()\n");
        return c ? c->status = BEZR_INVALID : BEZR_INVALID;
    }
    if (!outlineReady(c)) {
        post(c, "[ERROR] no valid BE/ZR outline to update contour header\n");
        return c->status = BEZR_NO_OUTLINE;
    }
    // The size needed is not known beforehand, so the kernel is run again with a table one step
    // larger for as long as it reports a full one. Any other status, 0 included, ends the loop and
    // becomes the context's status.
    for (;;) {
        int status = 0, n = c->count, capacity = c->contourCapacity;
        fkhzr_(c->types, c->x, c->y, &n, c->contours, &capacity, &status);
        if (status != RWB_KERNEL_FULL)
            return c->status = status;
        // A table never needs more than a few words per point: beyond that
        // the kernel refuses for another cause (a contour too long).
        const int32_t grown = c->contourCapacity + BEZR_CONTOUR_WORDS;
        auto *bigger = grown <= 16 * int64_t(c->count) + 2 * BEZR_CONTOUR_WORDS
                           ? static_cast<int16_t *>(std::calloc(size_t(grown), sizeof(int16_t)))
                           : nullptr;
        if (!bigger)
            return c->status = BEZR_NO_MEMORY;
        // Nothing is copied over, since the kernel builds the table from the start on the next
        // round.
        std::free(c->contours);
        c->contours = bigger;
        c->contourCapacity = grown;
    }
}

// Fills the header from the points, the advance and the left side bearing, then moves the outline
// to x = 0. The bearings are worked out first, because they need the box where the font put it.
int update_character_header(BezrContext *c, float advance, float lsb)
{
    if (!c || !c->x || !c->y || !c->types || !c->header) {
        post(c, "[ERROR] invalid input in update_character_header()\n");
        return c ? c->status = BEZR_INVALID : BEZR_INVALID;
    }
    if (!outlineReady(c)) {
        post(c, "[ERROR] no valid BE/ZR outline to update character header\n");
        return c->status = BEZR_NO_OUTLINE;
    }
    float *h = c->header;
    const float fixedWords[9] = {0, 0, 3, 0, 0, 12, 1, 0, 0};
    for (int k = 0; k < 7; ++k)
        h[k] = fixedWords[k];
    h[7] = float(c->count);
    h[8] = advance;
    h[9] = lsb;
    h[16] = 1;
    // An outline without points keeps this zero box and does not reach minmax.
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int n = c->count;
    if (n > 0) {
        minmax(c->types, c->x, &n, &xmin, &xmax);
        minmax(c->types, c->y, &n, &ymin, &ymax);
    }
    if ((c->formatIndex == BEZR_BE || c->formatIndex == BEZR_XQ) && c->count > 0 && c->glyphInfo) {
        const double e = double(c->bodySize) / (c->unit ? c->unit : 1000);
        // The bearing passed in comes from a box rounded down to whole units, and this puts the
        // lost part back. With left 49, factor 1 and a true xmin of 49.6, the bearing 49 becomes
        // 49 - (49 - 49.6) = 49.6. It holds only while the points have not yet been shifted to 0.
        h[9] = float(h[9] - (c->glyphInfo->left * e - xmin));
    }
    h[12] = xmin;
    h[13] = xmax;
    h[14] = ymin;
    h[15] = ymax;
    // Width, then right bearing as what is left of the advance. An advance of 600, a bearing of 50
    // and a box of 50 to 550 give a width of 500 and a right bearing of 50.
    h[10] = h[13] - h[12];
    h[11] = h[8] - h[9] - h[10];
    // With no box to measure from, the advance is split evenly: 500 gives 250 on each side.
    if (c->count == 0) {
        h[9] = advance / 2;
        h[11] = h[9];
        if (advance > h[9] + h[11])
            h[11] += 1;
    }
    shiftToZero(c);
    return 0;
}

// Scales the points about 0 together with the advance and the left bearing, then lets
// update_character_header derive the other words from them. origin is scaled too, so it stays in
// the units of the points.
int scale_be(BezrContext *c, double factor)
{
    if (!c || !c->x || !c->y || !c->types || !c->header) {
        post(c, "[ERROR] invalid input in scale_be()\n");
        return c ? c->status = BEZR_INVALID : BEZR_INVALID;
    }
    if (!outlineReady(c)) {
        post(c, "[ERROR] no valid BE/ZR outline to scale\n");
        return c->status = BEZR_NO_OUTLINE;
    }
    for (int32_t i = 0; i < c->count; ++i) {
        c->x[i] = float(c->x[i] * factor);
        c->y[i] = float(c->y[i] * factor);
    }
    c->origin *= factor;
    c->header[8] = float(c->header[8] * factor);
    c->header[9] = float(c->header[9] * factor);
    std::printf(" Scale BEZR  Header 8,9 %f %f \n", c->header[8], c->header[9]);
    const int status = update_character_header(c, c->header[8], c->header[9]);
    std::printf(" Scale BEZR  Header 8,9 %f %f \n", c->header[8], c->header[9]);
    return status;
}

int convert_be_to_zr(BezrContext *c)
{
    if (!c || !c->x || !c->y || !c->types || !c->contours) {
        post(c, "[ERROR] invalid input in convert_be_to_zr()\n");
        return c ? c->status = BEZR_INVALID : BEZR_INVALID;
    }
    if (!outlineReady(c)) {
        post(c, "[ERROR] no valid BE outline to convert to ZR\n");
        return c->status = BEZR_NO_OUTLINE;
    }
    // An empty glyph has nothing to convert and keeps the header it has.
    if (c->count == 0)
        return 0;
    // Room for three ZR points per BE point, but at least one step. The comparison keeps 3 * count
    // from overflowing.
    int32_t capacity = c->count > INT32_MAX / 3 ? INT32_MAX : 3 * c->count;
    if (capacity < BEZR_POINT_STEP)
        capacity = BEZR_POINT_STEP;
    auto *zx = static_cast<float *>(std::calloc(size_t(capacity), sizeof(float)));
    auto *zy = static_cast<float *>(std::calloc(size_t(capacity), sizeof(float)));
    auto *zt = static_cast<int16_t *>(std::calloc(size_t(capacity), sizeof(int16_t)));
    if (!zx || !zy || !zt) {
        std::free(zx);
        std::free(zy);
        std::free(zt);
        post(c, "[ERROR] no memory for BE to ZR conversion\n");
        return c->status = BEZR_NO_MEMORY;
    }
    // The kernel cleans the input in place: keep the BE points to put back.
    auto *bx = static_cast<float *>(std::malloc(size_t(c->capacity) * sizeof(float)));
    auto *by = static_cast<float *>(std::malloc(size_t(c->capacity) * sizeof(float)));
    auto *bt = static_cast<int16_t *>(std::malloc(size_t(c->capacity) * sizeof(int16_t)));
    if (!bx || !by || !bt) {
        std::free(zx);
        std::free(zy);
        std::free(zt);
        std::free(bx);
        std::free(by);
        std::free(bt);
        post(c, "[ERROR] no memory for BE to ZR conversion\n");
        return c->status = BEZR_NO_MEMORY;
    }
    std::memcpy(bx, c->x, size_t(c->count) * sizeof(float));
    std::memcpy(by, c->y, size_t(c->count) * sizeof(float));
    std::memcpy(bt, c->types, size_t(c->count) * sizeof(int16_t));
    const int32_t beCount = c->count, beCapacity = c->capacity;
    // Saved because update_character_header writes over these words, while both the converted and
    // the restored outline need the original values.
    const float advance = c->header[8], lsb = c->header[9];
    const double beOrigin = c->origin;
    const float scale = 1.0f, tolerance = 1.0f;
    int count = 0, status = 0;
    // Reads the contour table along with the points, so update_contour_header must have run on the
    // present BE outline.
    betozrkernel(c->contours, &scale, c->types, c->x, c->y, zt, zx, zy, &capacity, &count, &status);
    int result = 0;
    if (status != 0) {
        result = BEZR_ZR_FAILED;
    } else {
        mergeclosepoints(&count, zt, zx, zy, &tolerance);
        // Exchanges the arrays, so that zx, zy and zt now hold the old BE ones and the frees at
        // the end release whichever set is not in use. The exchange comes before the header
        // updates because those work on the context's arrays.
        float *ox = c->x, *oy = c->y;
        int16_t *ot = c->types;
        c->x = zx;
        c->y = zy;
        c->types = zt;
        c->count = count;
        c->capacity = capacity;
        zx = ox;
        zy = oy;
        zt = ot;
        c->status = 0;
        result = update_character_header(c, advance, lsb);
        if (!result)
            result = update_contour_header(c);
        if (result) {
            // The headers could not be built: the ZR arrays go and the BE arrays return to the
            // context. The pointers are then nulled so that the frees at the end do not release
            // arrays in use.
            std::free(c->x);
            std::free(c->y);
            std::free(c->types);
            c->x = zx;
            c->y = zy;
            c->types = zt;
            zx = zy = nullptr;
            zt = nullptr;
            c->capacity = beCapacity;
        }
    }
    // Reached after a failed kernel as well as after failed headers. Points, count and origin go
    // back to their values before the conversion, and both headers are rebuilt from them.
    if (result) {
        std::memcpy(c->x, bx, size_t(beCount) * sizeof(float));
        std::memcpy(c->y, by, size_t(beCount) * sizeof(float));
        std::memcpy(c->types, bt, size_t(beCount) * sizeof(int16_t));
        c->count = beCount;
        c->origin = beOrigin;
        c->status = 0;
        update_character_header(c, advance, lsb);
        update_contour_header(c);
        // Set last, because update_contour_header has just overwritten status with its own result.
        c->status = result;
    }
    std::free(zx);
    std::free(zy);
    std::free(zt);
    std::free(bx);
    std::free(by);
    std::free(bt);
    return result;
}

// The context --------------------------------------------------------

BezrContext *bezr_context_new(const char *path, int *status, BezrMessage message, jmp_buf *jump)
{
    int dummy = 0;
    // Lets a caller pass a null status without a test at each later assignment.
    int *out = status ? status : &dummy;
    auto *c = static_cast<BezrContext *>(std::calloc(1, sizeof(BezrContext)));
    if (!c) {
        if (message)
            message(0, "[ERROR] no memory for BE/ZR context\n");
        *out = BEZR_NO_MEMORY;
        return nullptr;
    }
    // Set before anything that can fail, so messages and fatal exits already work while the font
    // is opened. The frame that called setjmp on this buffer must stay active as long as the
    // context may hit a fatal error.
    c->jump = jump;
    c->message = message;
    c->currentGlyph = -1;
    c->zovColumn = c->nameColumn = c->cidColumn = -1;
    c->notdefNumber = c->nextNumber = 1;
    c->contourCapacity = 0;
    c->slot = -1;
    c->kind = 'b';
    std::memcpy(c->format, "be", 3);
    c->bodySize = 1000;
    c->openContour = -1;
    c->formatIndex = BEZR_BE;
    c->std = static_cast<BezrStdCallbacks *>(std::calloc(1, sizeof(BezrStdCallbacks)));
    if (!c->std) {
        post(c, "[ERROR] no memory for standard callbacks\n");
        freeContext(c);
        *out = BEZR_NO_MEMORY;
        return nullptr;
    }
    c->std->ctx = c;
    c->std->fatal = cb_fatal;
    c->std->message = cb_message;
    c->std->malloc = cb_malloc;
    c->std->free = cb_free;
    c->std->seek = cb_seek;
    c->std->refill = cb_refill;
    // Zeroed, so newpath and hintstem stay null and the kit skips them: stems do not reach this
    // outline.
    c->pathcb = static_cast<BezrPathCallbacks *>(std::calloc(1, sizeof(BezrPathCallbacks)));
    if (!c->pathcb) {
        post(c, "[ERROR] no memory for path callbacks\n");
        freeContext(c);
        *out = BEZR_NO_MEMORY;
        return nullptr;
    }
    c->pathcb->ctx = c;
    c->pathcb->moveto = pathMove;
    c->pathcb->lineto = pathLine;
    c->pathcb->curveto = pathCurve;
    c->pathcb->closepath = pathClose;
    c->pathcb->endchar = pathEnd;
    *out = 0;
    // Without a path the context is valid but has no font, and bezr_font_info gives null for it.
    if (path) {
        // A fatal error with a jump buffer does not come back here, as the context is then already
        // freed. The code below handles the ordinary failures.
        const int s = openFont(c, path);
        if (s) {
            freeContext(c);
            *out = s;
            return nullptr;
        }
    }
    return c;
}

void bezr_context_free(BezrContext *c)
{
    freeContext(c);
}

BezrFontInfo *bezr_font_info(BezrContext *c)
{
    if (!c || !c->kit)
        return nullptr;
    // The result points into the kit and is good until the font is closed.
    c->fontInfo = &c->kit->info;
    return c->fontInfo;
}

// Runs the whole chain for one glyph: clear the outline, play the charstring, mend a missing end,
// build the contour table, then scale or convert to the wanted format and body size. Null means
// failure, with the reason in status in most cases; the result lives in the kit and the next glyph
// replaces it.
BezrGlyphInfo *bezr_read_glyph_info(BezrContext *c, long index)
{
    if (!c)
        return nullptr;
    c->status = 0;
    if (!c->fontInfo && !bezr_font_info(c))
        return nullptr;
    int32_t u = c->fontInfo->unitsPerEm;
    if (u == 0) {
        post(c, "[WARNING] invalid bodysize of %d changed to 1000\n", int(u));
        u = 1000;
    }
    // The units per em of the points as they now stand; update_character_header uses it to scale
    // the glyph's box.
    c->unit = u;
    c->glyphInfo = nullptr;
    // Stays at -1 until the glyph has succeeded, so a later change of format or body size does not
    // try to read a failed glyph again.
    c->currentGlyph = -1;
    if (reset_outline(c))
        return nullptr;
    BezrGlyphInfo *info = kitGlyph(c->kit, index, c->pathcb);
    if (checkFatal(c))
        return nullptr;
    if (c->status) {
        // A refused point leaves the outline unfinished: nothing to hand out.
        return nullptr;
    }
    if (!info) {
        post(c, "[ERROR] glyph info not available for glyph ID %d\n", int(index));
        c->status = BEZR_NO_GLYPH_INFO;
        return nullptr;
    }
    c->glyphInfo = info;
    if (c->openContour >= 0) {
        post(c, "[WARNING] closed last contour of glyph ID %d left open\n", int(index));
        close_contour(c);
    }
    if (!c->glyphEnded) {
        post(c, "[WARNING] missing endchar fixed\n");
        pathEnd(c);
    }
    // The contour table has to exist before the ZR conversion, whose kernel reads it.
    if (update_contour_header(c) == 0) {
        // Only the two words that cannot be derived from the points are set here; scale_be and
        // convert_be_to_zr take them from the header.
        c->header[8] = info->hAdv;
        c->header[9] = info->left;
        // These two formats are converted on a grid of 15000 units. A font of 1000 units is scaled
        // by 15, so an advance of 600 becomes 9000, and the step below then scales by bodySize /
        // 15000.
        if (c->formatIndex == BEZR_ZR || c->formatIndex == BEZR_QJ) {
            if (u != 15000)
                scale_be(c, 15000.0 / u);
            if (!c->status && convert_be_to_zr(c) != 0)
                c->glyphInfo = nullptr;
            u = 15000;
            c->unit = u;
        }
        if (!c->status) {
            if (u == c->bodySize) {
                // For the other two formats the conversion has built the character header already;
                // here no step has done so yet.
                if (c->formatIndex == BEZR_BE || c->formatIndex == BEZR_XQ)
                    update_character_header(c, c->header[8], c->header[9]);
            } else {
                scale_be(c, double(c->bodySize) / u);
            }
        }
    }
    if (c->status) {
        c->glyphInfo = nullptr;
        return nullptr;
    }
    c->currentGlyph = int32_t(index);
    return c->glyphInfo;
}

// Reads a glyph as BE at body size 1000 and leaves the context set that way. The fields are
// written directly because the setters would first read the current glyph again.
int bezr_read_glyph(BezrContext *c, long index)
{
    if (!c)
        return BEZR_INVALID;
    if (c->bodySize != 1000)
        c->bodySize = 1000;
    if (c->formatIndex != BEZR_BE) {
        c->formatIndex = BEZR_BE;
        std::memcpy(c->format, "be", 3);
    }
    if (!bezr_read_glyph_info(c, index)) {
        post(c, "[WARNING] glyph info not available for index %ld\n", index);
        if (!c->status)
            c->status = BEZR_NO_GLYPH_INFO;
    }
    return c->status;
}

int bezr_set_bodysize(BezrContext *c, int bodySize)
{
    if (!c)
        return BEZR_INVALID;
    if (bodySize <= 0) {
        post(c, "[WARNING] invalid bodysize %d, using 1000 instead\n", bodySize);
        bodySize = 1000;
    }
    if (bodySize == c->bodySize)
        return 0;
    c->bodySize = bodySize;
    // A loaded glyph is read anew from the font instead of being rescaled, so rounding does not
    // build up over several changes. With no glyph loaded, the size is only stored for the next
    // one.
    if (c->currentGlyph >= 0 && !bezr_read_glyph_info(c, c->currentGlyph))
        return c->status ? c->status : BEZR_NO_GLYPH_INFO;
    return 0;
}

int bezr_set_format(BezrContext *c, const char *format)
{
    if (!c)
        return BEZR_INVALID;
    int found = -1;
    // Only the first two letters count, in either case, as the bit 0x20 makes an ASCII capital
    // small. The length is tested first so that a shorter string is not read past its end.
    for (int k = 0; format && k < 4; ++k)
        if (std::strlen(format) >= 2 && (format[0] | 0x20) == kFormats[k][0] && (format[1] | 0x20) == kFormats[k][1])
            found = k;
    if (found < 0) {
        post(c, "[WARNING] invalid format specifier \"%s\" ignored\n", format ? format : "NULL");
        return 0;
    }
    if (found == c->formatIndex)
        return 0;
    c->formatIndex = found;
    // Three bytes: the two letters and the terminating zero.
    std::memcpy(c->format, kFormats[found], 3);
    if (c->currentGlyph >= 0 && !bezr_read_glyph_info(c, c->currentGlyph))
        return c->status ? c->status : BEZR_NO_GLYPH_INFO;
    return 0;
}

// Returns a static buffer that the next call overwrites, so callers copy what they want to keep.
// Null means that the id has no readable string, and status says why.
const char *bezr_string(BezrContext *c, long sid)
{
    static char text[1024];
    if (!c || !c->kit || sid < 0) {
        if (c)
            c->status = BEZR_UNDEFINED_STRING;
        return nullptr;
    }
    if (sid < 391) {
        const char *s = CffStandardString(uint32_t(sid));
        if (!s) {
            c->status = BEZR_UNDEFINED_STRING;
            return nullptr;
        }
        std::snprintf(text, sizeof text, "%s", s);
        return text;
    }
    long offset = 0, length = 0;
    if (kitStringSpan(c->kit, sid, &offset, &length) != 0) {
        c->status = BEZR_BAD_STRING;
        return nullptr;
    }
    // Longer strings are cut to leave room for the terminating zero.
    if (length > 1023)
        length = 1023;
    // The reader layer's refill goes on from the current file position, so it is restored whether
    // or not the read succeeds.
    const long position = std::ftell(c->file);
    const bool read = std::fseek(c->file, c->cffOffset + offset, SEEK_SET) == 0 &&
                      std::fread(text, 1, size_t(length), c->file) == size_t(length);
    if (position >= 0)
        std::fseek(c->file, position, SEEK_SET);
    if (!read) {
        c->status = BEZR_BAD_STRING;
        return nullptr;
    }
    text[length] = 0;
    return text;
}

// Returns a printable text even on failure, so the result needs no null test. The name has its own
// static buffer and therefore survives later calls to bezr_string, but not the next call here.
const char *bezr_glyph_name(BezrContext *c)
{
    static char name[1100];
    if (!c || !c->fontInfo || !c->glyphInfo) {
        if (c)
            c->status = BEZR_UNDEFINED_STRING;
        return "(--- UNDEFINED STRING ---)";
    }
    // CID-keyed fonts carry no glyph names, so a name is made from the number: CID 123 becomes
    // "CID123".
    if (c->fontInfo->cidRegistry != -1) {
        std::snprintf(name, sizeof name, "CID%d", int(c->glyphInfo->id));
        return name;
    }
    const char *s = bezr_string(c, c->glyphInfo->id);
    if (!s) {
        // bezr_string's more exact status for a damaged string is kept.
        if (c->status != BEZR_BAD_STRING)
            c->status = BEZR_UNDEFINED_STRING;
        return "(--- UNDEFINED STRING ---)";
    }
    std::snprintf(name, sizeof name, "%s", s);
    return name;
}

int cff_glyph_outline_copy(BezrContext *c, long index, int16_t *types, float *x, float *y, int *count, int *lsb,
                           int *rsb, int *advance, int *xmin, int *xmax, int *ymin, int *ymax, char *name)
{
    if (!c || !types || !x || !y || !count)
        return BEZR_INVALID;
    // count works both ways: on entry the room in the caller's arrays, on return the number of
    // points. If the room is too small, nothing else is written and the needed number comes back,
    // so the caller can enlarge the arrays and call again.
    const int room = *count;
    if (bezr_read_glyph(c, index) != 0)
        return c->status;
    if (c->count > room) {
        *count = c->count;
        return BEZR_TOO_MANY_POINTS;
    }
    const BezrGlyphInfo *g = c->glyphInfo;
    *count = c->count;
    if (lsb)
        *lsb = g->left;
    if (rsb)
        *rsb = g->hAdv - g->right;
    if (advance)
        *advance = g->hAdv;
    if (xmin)
        *xmin = g->left;
    if (xmax)
        *xmax = g->right;
    if (ymin)
        *ymin = g->bottom;
    if (ymax)
        *ymax = g->top;
    for (int32_t i = 0; i < c->count; ++i) {
        types[i] = c->types[i];
        // The outline was shifted to start at x = 0, so the glyph's left edge is added back: with
        // left 50, a point at 0 returns to 50. y was never shifted.
        x[i] = c->x[i] + g->left;
        y[i] = c->y[i];
    }
    if (name) {
        // name must have room for 1024 bytes whatever the length of the name, since strncpy fills
        // the rest with zeros.
        std::strncpy(name, bezr_glyph_name(c), 1023);
        name[1023] = 0;
    }
    return 0;
}

int cff_glyph_outline_read(const char *path, long index, int16_t *types, float *x, float *y, int *count, int *lsb,
                           int *rsb, int *advance, int *xmin, int *xmax, int *ymin, int *ymax, char *name,
                           BezrMessage message)
{
    jmp_buf jump;
    // A fatal exit frees the context and lands here: nothing of this frame
    // is changed between setjmp and the jump.
    if (setjmp(jump) != 0)
        return lastFatal;
    int status = 0;
    BezrContext *c = bezr_context_new(path, &status, message, &jump);
    if (!c)
        return status;
    // The results are copied into the caller's arrays, so they stay valid after the context is
    // freed below.
    status = cff_glyph_outline_copy(c, index, types, x, y, count, lsb, rsb, advance, xmin, xmax, ymin, ymax, name);
    bezr_context_free(c);
    return status;
}

void cff_glyph_outline_get(const char *path, long index, int16_t *types, float *x, float *y, int *count, int *lsb,
                           int *rsb, int *advance, int *xmin, int *xmax, int *ymin, int *ymax, char *name,
                           BezrMessage message)
{
    // The status is dropped here, so a caller learns of arrays that were too small only from
    // *count coming back larger than the room it gave.
    cff_glyph_outline_read(path, index, types, x, y, count, lsb, rsb, advance, xmin, xmax, ymin, ymax, name, message);
}
