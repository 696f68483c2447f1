/*
 * Opens a CFF font held in memory and answers questions about its dictionaries and about one glyph
 * at a time. cffBuildOpen gives the reader and writer callbacks that allocate from the C heap and
 * work on three memory streams inside the context, then begins the font and copies its top
 * dictionary. cffBuildLoadGlyph runs a glyph's path through callbacks that gather its advance and
 * bounding box, and records its tag as current. The glyph getters depend on that tag and fall back
 * to a placeholder or zero metrics while none is loaded.
 */
#include "cffbuild.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// ---- memory streams

void cffMemStreamInit(CffMemStream *s, const uint8_t *data, uint32_t size)
{
    if (!s)
        return;
    *s = CffMemStream{};
    // Null data or size 0 leaves an empty stream that can still be written to. Earlier contents
    // are overwritten, not freed.
    if (data && size) {
        s->borrowed = data;
        s->size = size;
    }
}

int cffMemStreamResize(CffMemStream *s, uint32_t n)
{
    if (!s)
        return -1;
    // Borrowed bytes belong to the caller, so a change of size copies them instead of
    // reallocating. Even an unchanged size copies here, which is what cffMemStreamWrite relies on
    // to get bytes it may write.
    if (s->borrowed) {
        if (n == 0) {
            s->borrowed = nullptr;
            s->size = 0;
            return 0;
        }
        auto *own = static_cast<uint8_t *>(std::malloc(n));
        if (!own) {
            s->error = -1;
            return -1;
        }
        const uint32_t keep = s->size < n ? s->size : n;
        std::memcpy(own, s->borrowed, keep);
        std::memset(own + keep, 0, n - keep);
        s->borrowed = nullptr;
        s->buffer = own;
        s->size = n;
        return 0;
    }
    if (n == s->size)
        return 0;
    if (n == 0) {
        std::free(s->buffer);
        s->buffer = nullptr;
        s->size = 0;
        return 0;
    }
    auto *grown = static_cast<uint8_t *>(std::realloc(s->buffer, n));
    // The old block is still valid after a failed realloc, so buffer and size are left as they
    // were.
    if (!grown) {
        s->error = -1;
        return -1;
    }
    if (n > s->size)
        std::memset(grown + s->size, 0, n - s->size);
    s->buffer = grown;
    s->size = n;
    return 0;
}

int cffMemStreamSeek(CffMemStream *s, long offset)
{
    if (!s)
        return -1;
    if (offset >= 0 && uint64_t(offset) <= s->size) {
        s->position = uint32_t(offset);
        return 0;
    }
    // A failed seek still moves: to 0 for a negative offset, else to the end. The error stays set
    // and stmStatus reports it.
    s->position = offset < 0 ? 0 : s->size;
    s->error = -1;
    return -1;
}

long cffMemStreamTell(CffMemStream *s)
{
    // Seeking to the present position checks it against the size, since a resize can shrink the
    // stream without moving the position. Read and write take their start from here and so share
    // the check.
    if (!s || cffMemStreamSeek(s, long(s->position)) != 0)
        return -1;
    return long(s->position);
}

size_t cffMemStreamRead(CffMemStream *s, char **ptr)
{
    const long at = cffMemStreamTell(s);
    if (at < 0) {
        if (ptr)
            *ptr = nullptr;
        return 0;
    }
    const uint8_t *data = s->borrowed ? s->borrowed : s->buffer;
    *ptr = data ? reinterpret_cast<char *>(const_cast<uint8_t *>(data)) + at : nullptr;
    const size_t n = s->size - uint32_t(at);
    // The whole rest is handed out at once, so the next read returns 0 until a seek. The pointer
    // leads into the stream's own memory and ends with the next resize.
    s->position = s->size;
    return n;
}

size_t cffMemStreamWrite(CffMemStream *s, size_t count, const char *bytes)
{
    const long at = cffMemStreamTell(s);
    if (at < 0 || uint64_t(at) + count > 0xffffffffu)
        return 0;
    // Only the part past the end makes the stream grow: 5 bytes at position 8 of a 10 byte stream
    // end at 13, so 3 bytes are added and 2 overwritten.
    const uint32_t end = uint32_t(at + long(count));
    if (end > s->size && cffMemStreamResize(s, end) != 0)
        return 0;
    // Writing into borrowed bytes first makes them the stream's own.
    if (s->borrowed && cffMemStreamResize(s, s->size) != 0)
        return 0;
    if (count)
        std::memcpy(s->buffer + at, bytes, count);
    s->position = end;
    return count;
}

void cffMemStreamFree(CffMemStream *s)
{
    if (!s)
        return;
    std::free(s->buffer);
    *s = CffMemStream{};
}

void cffMemStreamDetach(CffMemStream *s, const uint8_t **borrowed, uint8_t **buffer, uint32_t *size)
{
    if (borrowed)
        *borrowed = s ? s->borrowed : nullptr;
    if (buffer)
        *buffer = s ? s->buffer : nullptr;
    if (size)
        *size = s ? s->size : 0;
    // Nothing is freed here, as ownership has passed to the receiver. A stream with own bytes
    // therefore needs a buffer argument, or their address is lost.
    if (s)
        *s = CffMemStream{};
}

uint32_t cffMemStreamSize(const CffMemStream *s)
{
    return s ? s->size : 0;
}

// ---- callbacks handed to the reader

namespace {

// One function serves as allocate, resize and free, told apart by its arguments. New blocks come
// zeroed, but the added part of a resized block does not.
void *memManage(CffMemCallbacks *, void *old, size_t size)
{
    if (size == 0) {
        std::free(old);
        return nullptr;
    }
    if (old)
        return std::realloc(old, size);
    return std::calloc(1, size);
}

CffBuildContext *contextOf(CffStmCallbacks *cb)
{
    return static_cast<CffBuildContext *>(cb->direct_ctx);
}

void *stmOpen(CffStmCallbacks *cb, int id, size_t)
{
    CffBuildContext *c = contextOf(cb);
    CffMemStream *s = id == CFF_SRC_STREAM_ID ? &c->source
                    : id == CFF_DST_STREAM_ID ? &c->output
                    : id == CFF_TMP_STREAM_ID ? &c->scratch
                                              : nullptr;
    if (!s)
        return nullptr;
    // The source keeps its bytes and can be opened again, while output and scratch start empty
    // with each opening.
    if (s != &c->source)
        cffMemStreamResize(s, 0);
    s->position = 0;
    return s;
}

int stmSeek(CffStmCallbacks *, void *stream, long offset)
{
    return cffMemStreamSeek(static_cast<CffMemStream *>(stream), offset);
}

long stmTell(CffStmCallbacks *, void *stream)
{
    return cffMemStreamTell(static_cast<CffMemStream *>(stream));
}

size_t stmRead(CffStmCallbacks *, void *stream, char **ptr)
{
    return cffMemStreamRead(static_cast<CffMemStream *>(stream), ptr);
}

size_t stmWrite(CffStmCallbacks *, void *stream, size_t count, char *ptr)
{
    return cffMemStreamWrite(static_cast<CffMemStream *>(stream), count, ptr);
}

int stmStatus(CffStmCallbacks *, void *stream)
{
    auto *s = static_cast<CffMemStream *>(stream);
    if (!s || s->error)
        return 1;
    // 0 means bytes remain and 2 means the end is reached.
    return s->position < s->size ? 0 : 2;
}

int stmClose(CffStmCallbacks *, void *stream)
{
    // Closing only rewinds. The bytes stay in the context, so the output can be collected through
    // cffBuildOutputStream afterwards.
    cffMemStreamSeek(static_cast<CffMemStream *>(stream), 0);
    return 0;
}

// ---- bounding box of the current glyph

struct BoxState {
    CffGlyphMetrics *m;
    float x, y;
    bool any;
    bool pending; // x, y is a move's point that no segment has left yet
};

void boxPoint(CffGlyphMetrics *m, bool *any, float x, float y)
{
    // The first point sets all four sides. Widening the zeroed metrics instead would pull the
    // origin into the box: a glyph starting at x = 50 would keep left = 0.
    if (!*any) {
        m->left = m->right = x;
        m->bottom = m->top = y;
        *any = true;
        return;
    }
    m->left = std::fmin(m->left, x);
    m->right = std::fmax(m->right, x);
    m->bottom = std::fmin(m->bottom, y);
    m->top = std::fmax(m->top, y);
}

// The extremes of one coordinate of a cubic between its ends.
void cubicExtremes(float p0, float p1, float p2, float p3, float *lo, float *hi)
{
    // These are the coefficients of the curve's derivative divided by 3, so the roots of at² + bt
    // + c are where the coordinate turns. For 0, 100, 100, 0 they are 0, -200 and 100, giving t =
    // 0.5 and the value 75, although both ends lie at 0.
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3, b = 2.0 * (p0 - 2.0 * p1 + p2), c = p1 - p0;
    double roots[2];
    int n = 0;
    // Without a square term the quadratic formula would divide by zero, so the linear equation is
    // solved. If b vanishes too, the slope is constant and there is no turning point.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            roots[n++] = -c / b;
    } else {
        const double d = b * b - 4 * a * c;
        if (d >= 0) {
            const double q = std::sqrt(d);
            roots[n++] = (-b + q) / (2 * a);
            roots[n++] = (-b - q) / (2 * a);
        }
    }
    for (int i = 0; i < n; ++i) {
        const double t = roots[i];
        // The ends are already in the box through boxPoint.
        if (t <= 0 || t >= 1)
            continue;
        const double u = 1 - t;
        const float v = float(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        *lo = std::fmin(*lo, v);
        *hi = std::fmax(*hi, v);
    }
}

BoxState *boxOf(CffGlyphCallbacks *cb)
{
    return static_cast<BoxState *>(cb->indirect_ctx);
}

// A move's point counts once a segment leaves it: a lone move, or one
// followed only by lines of no length, draws nothing (the outline drops such
// a contour, as FreeType does).
void boxStart(BoxState *b)
{
    if (b->pending)
        boxPoint(b->m, &b->any, b->x, b->y);
    b->pending = false;
}

void boxCurve(CffGlyphCallbacks *cb, float x1, float y1, float x2, float y2, float x3, float y3)
{
    BoxState *b = boxOf(cb);
    // The start point must enter the box before the end point and the extremes, which are measured
    // against sides already set.
    boxStart(b);
    boxPoint(b->m, &b->any, x3, y3);
    // Control points outside the box so far can widen it.
    cubicExtremes(b->x, x1, x2, x3, &b->m->left, &b->m->right);
    cubicExtremes(b->y, y1, y2, y3, &b->m->bottom, &b->m->top);
    b->x = x3;
    b->y = y3;
}

CffGlyphCallbacks boxCallbacks(CffBuildContext *c, BoxState *state)
{
    CffGlyphCallbacks cb{};
    cb.direct_ctx = c;
    cb.indirect_ctx = state;
    cb.beg = [](CffGlyphCallbacks *, CffGlyphInfo *) { return int(CFF_GLYPH_CONTINUE); };
    cb.width = [](CffGlyphCallbacks *cb, float w) { boxOf(cb)->m->hAdv = w; };
    cb.move = [](CffGlyphCallbacks *cb, float x, float y) {
        BoxState *b = boxOf(cb);
        b->x = x;
        b->y = y;
        b->pending = true;
    };
    cb.line = [](CffGlyphCallbacks *cb, float x, float y) {
        BoxState *b = boxOf(cb);
        // Returning before boxStart keeps the move pending, so a contour of such lines alone adds
        // no point.
        if (x == b->x && y == b->y)
            return;
        boxStart(b);
        boxPoint(b->m, &b->any, x, y);
        b->x = x;
        b->y = y;
    };
    cb.curve = boxCurve;
    return cb;
}

// A null pointer in the result means either no text or no memory; cffStringCopy tells the two
// apart.
CffString copyOf(const char *text)
{
    CffString s{nullptr, -1};
    if (text) {
        const size_t n = std::strlen(text) + 1;
        s.ptr = static_cast<char *>(std::malloc(n));
        if (s.ptr)
            std::memcpy(s.ptr, text, n);
    }
    return s;
}

// cffFontInfoCopy pairs source and copy by this order and holds the 11 pointers in a fixed array,
// so a string added here needs a larger array there.
template <class F> void forEachString(CffTopDict *d, F f)
{
    for (CffString *s : {&d->version, &d->Notice, &d->Copyright, &d->FullName, &d->FamilyName, &d->Weight,
                         &d->PostScript, &d->BaseFontName, &d->cid.CIDFontName, &d->cid.Registry,
                         &d->cid.Ordering})
        f(s);
}

// These are shared by all contexts, so a call on one context overwrites a result obtained from
// another.
CffGlyphInfo placeholder;
char cidName[24];
CffGlyphMetrics zeroMetrics;

} // namespace

// ---- context

int cffBuildOpen(const uint8_t *data, uint32_t size, CffBuildContext **out)
{
    if (!out)
        return 0;
    *out = nullptr;
    // Zeroed memory lets cffBuildClose clean up after a failure at any later step. The callback
    // tables handed out below lie inside this block, so the context must not be moved.
    auto *c = static_cast<CffBuildContext *>(std::calloc(1, sizeof(CffBuildContext)));
    if (!c)
        return 1;
    c->mem = CffMemCallbacks{c, memManage};
    c->stm = CffStmCallbacks{c, nullptr, stmOpen, stmSeek, stmTell, stmRead, stmWrite, stmStatus, stmClose};
    c->currentGlyph = -1;
    cffMemStreamInit(&c->source, data, size);
    c->reader = cffReaderNew(&c->mem, &c->stm, CFF_READER_VERSION);
    int code = 0;
    c->writer = cffWriterNew(&c->mem, &c->stm, CFF_WRITER_VERSION);
    if (!c->reader)
        code = 2;
    else if (!c->writer)
        code = 3;
    else if (cffReaderBeginFont(c->reader, 0, 0, &c->top) != 0)
        code = 4;
    else if (cffFontInfoCopy(&c->info, c->top) != 0)
        code = 5;
    if (code) {
        cffBuildClose(&c);
        return code;
    }
    *out = c;
    return 0;
}

void cffBuildClose(CffBuildContext **context)
{
    if (!context || !*context)
        return;
    // Reader and writer go before the streams and the context, because their callbacks point into
    // it. Borrowed source bytes are left to the caller.
    CffBuildContext *c = *context;
    cffFontInfoFree(&c->info);
    if (c->reader) {
        if (c->top)
            cffReaderEndFont(c->reader);
        cffReaderFree(c->reader);
    }
    cffWriterFree(c->writer);
    std::free(c->source.buffer);
    std::free(c->output.buffer);
    std::free(c->scratch.buffer);
    std::free(c);
    *context = nullptr;
}

CffReader *cffBuildReader(CffBuildContext *c)
{
    return c ? c->reader : nullptr;
}

CffWriter *cffBuildWriter(CffBuildContext *c)
{
    return c ? c->writer : nullptr;
}

CffMemStream *cffBuildSourceStream(CffBuildContext *c)
{
    return c ? &c->source : nullptr;
}

CffMemStream *cffBuildOutputStream(CffBuildContext *c)
{
    return c ? &c->output : nullptr;
}

CffGlyphCallbacks *cffBuildGlyphCallbacks(CffBuildContext *c)
{
    return c ? &c->glyphCallbacks : nullptr;
}

CffFontInfo *cffBuildFontInfo(CffBuildContext *c)
{
    return c ? c->info : nullptr;
}

void cffBuildSetGlyphCallbacks(CffBuildContext *c, const CffGlyphCallbacks *cb)
{
    if (c && cb)
        c->glyphCallbacks = *cb;
}

int cffBuildIsCid(const CffBuildContext *c)
{
    return c && c->top && (c->top->sup.flags & CFF_SUP_CID) ? 1 : 0;
}

int cffBuildGlyphCount(const CffBuildContext *c)
{
    return c && c->top && c->top->sup.nGlyphs >= 0 ? int(c->top->sup.nGlyphs) : 0;
}

CffFontDict *cffBuildFontDict(CffBuildContext *c, int n)
{
    if (!c || !c->info || n < 0 || n >= c->info->FDArray.cnt)
        return nullptr;
    return &c->info->FDArray.array[n];
}

int cffBuildFontDictCount(const CffBuildContext *c)
{
    if (!c || !c->info || !(c->info->sup.flags & CFF_SUP_CID))
        return 1;
    return int(c->info->FDArray.cnt);
}

double cffBuildUnitsPerEm(CffBuildContext *c, int n)
{
    const CffFontDict *fd = cffBuildFontDict(c, n);
    if (!fd)
        return 0;
    if (fd->FontMatrix.cnt != 6)
        return 1000;
    const double a = fd->FontMatrix.array[0], b = fd->FontMatrix.array[1], cc = fd->FontMatrix.array[2],
                 d = fd->FontMatrix.array[3];
    const double det = a * d - b * cc;
    if (det == 0)
        return 0;
    // With b and c zero this comes to 1 / |d|: a matrix of 0.0005, 0, 0, 0.0005 gives 0.0005 /
    // 0.00000025 = 2000.
    return std::floor(std::sqrt(a * a + cc * cc) / std::fabs(det) + 0.5);
}

long cffArrayCount(const long *array)
{
    return array ? *array : 0;
}

void *cffArrayItems(long *array, int indirect)
{
    if (!array)
        return nullptr;
    // In the indirect form the word after the count holds a pointer, which is followed; otherwise
    // the items begin at that word.
    return indirect ? *reinterpret_cast<void **>(array + 1) : static_cast<void *>(array + 1);
}

int cffStringCopy(CffString *dst, const CffString *src)
{
    *dst = copyOf(src ? src->ptr : nullptr);
    return src && src->ptr && !dst->ptr ? 1 : 0;
}

int cffFontDictCopy(CffFontDict *dst, const CffFontDict *src)
{
    dst->PaintType = src->PaintType;
    dst->FontMatrix = src->FontMatrix;
    dst->Private = src->Private;
    return cffStringCopy(&dst->FontName, &src->FontName);
}

int cffFontInfoCopy(CffFontInfo **copy, const CffTopDict *top)
{
    if (!copy)
        return 1;
    *copy = nullptr;
    auto *d = static_cast<CffFontInfo *>(std::calloc(1, sizeof(CffFontInfo)));
    if (!d)
        return 1;
    // The plain assignment also copies the reader's pointers. They are cleared before the first
    // step that can fail, or cffFontInfoFree would free memory the reader owns.
    if (top)
        *d = *top;
    // Nothing of the reader's is kept: strings and the FD array come anew.
    forEachString(d, [](CffString *s) { *s = CffString{nullptr, -1}; });
    d->FDArray.array = nullptr;
    const long n = top ? top->FDArray.cnt : 0;
    d->FDArray.cnt = 0;
    int code = 0;
    if (n > 0) {
        d->FDArray.array = static_cast<CffFontDict *>(std::calloc(size_t(n), sizeof(CffFontDict)));
        if (!d->FDArray.array)
            code = 2;
    }
    if (!code && top) {
        CffTopDict *src = const_cast<CffTopDict *>(top);
        CffString *from[11];
        int k = 0;
        forEachString(src, [&](CffString *s) { from[k++] = s; });
        k = 0;
        forEachString(d, [&](CffString *s) {
            if (!code && cffStringCopy(s, from[k]))
                code = 3;
            ++k;
        });
    }
    for (long i = 0; !code && i < n; ++i) {
        if (cffFontDictCopy(&d->FDArray.array[i], &top->FDArray.array[i]))
            code = 4;
        // The count follows the entries actually handled, so a failure midway frees just the names
        // copied so far.
        d->FDArray.cnt = i + 1;
    }
    if (code) {
        cffFontInfoFree(&d);
        return code;
    }
    *copy = d;
    return 0;
}

void cffFontInfoFree(CffFontInfo **copy)
{
    if (!copy || !*copy)
        return;
    CffFontInfo *d = *copy;
    forEachString(d, [](CffString *s) { std::free(s->ptr); });
    for (long i = 0; d->FDArray.array && i < d->FDArray.cnt; ++i)
        std::free(d->FDArray.array[i].FontName.ptr);
    std::free(d->FDArray.array);
    std::free(d);
    *copy = nullptr;
}

// ---- glyph level

int cffBuildLoadGlyph(CffBuildContext *c, int tag)
{
    if (!c)
        return -1;
    if (tag == c->currentGlyph && tag >= 0)
        return 0;
    // The reader takes a 16 bit tag, so 65536 would otherwise be read as glyph 0.
    if (tag < 0 || tag > 0xffff) {
        c->currentGlyph = -1;
        return cffErrBadTag;
    }
    c->metrics = CffGlyphMetrics{};
    BoxState state{&c->metrics, 0, 0, false, false};
    c->glyphCallbacks = boxCallbacks(c, &state);
    const int status = cffReaderGetGlyphByTag(c->reader, uint16_t(tag), &c->glyphCallbacks);
    // The state lives on this stack: nothing may reach it later.
    c->glyphCallbacks.indirect_ctx = nullptr;
    // After a failed read no glyph is current, so the getters give their fallbacks and the next
    // call reads again.
    c->currentGlyph = status == 0 ? tag : -1;
    return status;
}

// Makes the next cffBuildLoadGlyph read again even for the same tag.
void cffBuildForgetGlyph(CffBuildContext *c)
{
    if (c)
        c->currentGlyph = -1;
}

const CffGlyphInfo *cffBuildGlyphInfo(CffBuildContext *c)
{
    if (c && c->currentGlyph >= 0 && c->glyphCallbacks.info)
        return c->glyphCallbacks.info;
    placeholder = CffGlyphInfo{};
    placeholder.encoding.code = -1;
    placeholder.gname.impl = -1;
    if (cffBuildIsCid(c))
        placeholder.flags = CFF_GLYPH_CID;
    else
        placeholder.gname.ptr = const_cast<char *>("void");
    return &placeholder;
}

int cffBuildGlyphCid(CffBuildContext *c)
{
    const CffGlyphInfo *info = cffBuildGlyphInfo(c);
    if (info->flags & CFF_GLYPH_CID)
        return info->cid;
    int cid;
    char rest;
    // The extra %c has to fail: "CID12" matches one item and gives 12, while "CID12a" matches two
    // and is refused.
    if (info->gname.ptr && std::sscanf(info->gname.ptr, "CID%d%c", &cid, &rest) == 1)
        return cid;
    return -1;
}

const char *cffBuildGlyphName(CffBuildContext *c)
{
    const CffGlyphInfo *info = cffBuildGlyphInfo(c);
    if (info->flags & CFF_GLYPH_CID) {
        std::snprintf(cidName, sizeof cidName, "CID%d", int(info->cid));
        return cidName;
    }
    return info->gname.ptr ? info->gname.ptr : "null";
}

int cffBuildGlyphFd(CffBuildContext *c)
{
    const CffGlyphInfo *info = cffBuildGlyphInfo(c);
    return info->flags & CFF_GLYPH_CID ? int(info->iFD) : 0;
}

const CffGlyphMetrics *cffBuildGlyphMetrics(CffBuildContext *c)
{
    if (c && c->currentGlyph >= 0)
        return &c->metrics;
    zeroMetrics = CffGlyphMetrics{};
    return &zeroMetrics;
}

int cffBuildCidOfGlyph(CffBuildContext *c, int tag)
{
    // A failed load must stop here, since the placeholder of a CID-keyed font would pass for CID
    // 0.
    if (!cffBuildIsCid(c) || cffBuildLoadGlyph(c, tag) != 0)
        return -1;
    return cffBuildGlyphCid(c);
}

const char *cffBuildNameOfGlyph(CffBuildContext *c, int tag)
{
    // The status is dropped on purpose of the fallback: a failed load yields the placeholder's
    // name, "CID0" or "void".
    cffBuildLoadGlyph(c, tag);
    return cffBuildGlyphName(c);
}
