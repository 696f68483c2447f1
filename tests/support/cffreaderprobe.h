/*
 * Feeds a byte buffer to the reader and gathers what it reports for a glyph in one string. The
 * constructor of CffProbe wires the memory and stream callbacks to the probe's own members,
 * creates the reader and begins the font; glyph() then passes a new CffProbeGlyph through
 * callbacks that find it again by direct_ctx. The bytes are borrowed, so they must outlive the
 * probe, and a test looks at status before it calls glyph().
 */
#pragma once
// The CFF reader run over bytes in memory with plain callbacks, each glyph's
// callbacks written down as a line of text ("W 500 M 10 20 L 30 20 ..."), so
// that tests compare whole glyphs at once.
#include "cffreader.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct CffProbeSource {
    const uint8_t *data;
    size_t size;
    bool handedOut;
};

inline void *cffProbeManage(CffMemCallbacks *, void *old, size_t size)
{
    // Size 0 is a request to free; realloc with size 0 differs between libraries, so it is kept
    // apart. A null old with a real size allocates, as realloc does.
    if (size == 0) {
        std::free(old);
        return nullptr;
    }
    return std::realloc(old, size);
}

inline void *cffProbeOpen(CffStmCallbacks *cb, int id, size_t)
{
    auto *src = static_cast<CffProbeSource *>(cb->direct_ctx);
    if (id != CFF_SRC_STREAM_ID)
        return nullptr;
    src->handedOut = false;
    return src;
}

inline int cffProbeSeek(CffStmCallbacks *, void *stream, long offset)
{
    auto *src = static_cast<CffProbeSource *>(stream);
    // Only a seek to 0 makes the bytes readable again; after another offset the next read reports
    // the end.
    src->handedOut = offset != 0;
    return 0;
}

inline size_t cffProbeRead(CffStmCallbacks *, void *stream, char **ptr)
{
    auto *src = static_cast<CffProbeSource *>(stream);
    if (src->handedOut) {
        *ptr = nullptr;
        return 0;
    }
    // The whole buffer goes out as one block without a copy, so the next read returns 0 unless a
    // seek to 0 or a new open comes between.
    src->handedOut = true;
    *ptr = reinterpret_cast<char *>(const_cast<uint8_t *>(src->data));
    return src->size;
}

inline int cffProbeClose(CffStmCallbacks *, void *)
{
    return 0;
}

// One glyph's callbacks as text.
struct CffProbeGlyph {
    CffGlyphInfo info{};
    std::string text;
    bool flexAsFlex = true; // report flex as "F"; otherwise the reader's curves
    bool withSeac = false;  // take the seac callback instead of the components
};

inline void cffProbeAppend(CffGlyphCallbacks *cb, const char *op, std::initializer_list<double> values)
{
    auto *g = static_cast<CffProbeGlyph *>(cb->direct_ctx);
    // The space goes between callbacks only, so the text never starts with one and compares
    // exactly.
    if (!g->text.empty())
        g->text += ' ';
    g->text += op;
    char buf[32];
    for (double v : values) {
        // %g drops trailing zeros and keeps six significant digits: 500.0 gives "500", 1/3 gives
        // "0.333333".
        std::snprintf(buf, sizeof buf, " %g", v);
        g->text += buf;
    }
}

inline CffGlyphCallbacks cffProbeCallbacks(CffProbeGlyph *g)
{
    CffGlyphCallbacks cb{};
    cb.direct_ctx = g;
    cb.beg = [](CffGlyphCallbacks *c, CffGlyphInfo *info) {
        auto *g = static_cast<CffProbeGlyph *>(c->direct_ctx);
        g->info = *info;
        g->text.clear();
        return int(CFF_GLYPH_CONTINUE);
    };
    cb.width = [](CffGlyphCallbacks *c, float w) { cffProbeAppend(c, "W", {w}); };
    cb.move = [](CffGlyphCallbacks *c, float x, float y) { cffProbeAppend(c, "M", {x, y}); };
    cb.line = [](CffGlyphCallbacks *c, float x, float y) { cffProbeAppend(c, "L", {x, y}); };
    cb.curve = [](CffGlyphCallbacks *c, float x1, float y1, float x2, float y2, float x3, float y3) {
        cffProbeAppend(c, "C", {x1, y1, x2, y2, x3, y3});
    };
    cb.stem = [](CffGlyphCallbacks *c, int flags, float e0, float e1) { cffProbeAppend(c, "S", {double(flags), e0, e1}); };
    // Without this callback the member stays null from the initialisation above.
    if (g->flexAsFlex)
        cb.flex = [](CffGlyphCallbacks *c, float d, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                     float y4, float x5, float y5, float x6, float y6) {
            cffProbeAppend(c, "F", {d, x1, y1, x2, y2, x3, y3, x4, y4, x5, y5, x6, y6});
        };
    cb.genop = [](CffGlyphCallbacks *c, int, float *, int op) { cffProbeAppend(c, "O", {double(op)}); };
    if (g->withSeac)
        cb.seac = [](CffGlyphCallbacks *c, float adx, float ady, int b, int a) {
            cffProbeAppend(c, "A", {adx, ady, double(b), double(a)});
        };
    cb.end = [](CffGlyphCallbacks *c) { cffProbeAppend(c, "E", {}); };
    return cb;
}

// A reader begun over the bytes; status and top dictionary of the begin.
struct CffProbe {
    CffProbeSource source;
    CffMemCallbacks mem{nullptr, cffProbeManage};
    CffStmCallbacks stm{};
    CffReader *reader = nullptr;
    CffTopDict *top = nullptr;
    // Stays -1 when no reader could be made; 0 means that the font was begun.
    int status = -1;

    CffProbe(const uint8_t *data, size_t size) : source{data, size, false}
    {
        stm.direct_ctx = &source;
        stm.open = cffProbeOpen;
        stm.seek = cffProbeSeek;
        stm.read = cffProbeRead;
        stm.close = cffProbeClose;
        reader = cffReaderNew(&mem, &stm, CFF_READER_VERSION);
        status = reader ? cffReaderBeginFont(reader, 0, 0, &top) : -1;
    }
    explicit CffProbe(const std::vector<uint8_t> &bytes) : CffProbe(bytes.data(), bytes.size()) {}
    ~CffProbe()
    {
        // Only a font that was begun is ended, and before its reader is freed.
        if (reader && status == 0)
            cffReaderEndFont(reader);
        cffReaderFree(reader);
    }
    // The reader was given the addresses of mem and stm, and stm points to source; a copy would
    // share them and free the reader twice.
    CffProbe(const CffProbe &) = delete;
    CffProbe &operator=(const CffProbe &) = delete;

    // The glyph's callbacks as text; the read status in *rc.
    std::string glyph(unsigned tag, int *rc = nullptr, bool flex = true, bool seac = false, CffGlyphInfo *info = nullptr)
    {
        CffProbeGlyph g;
        g.flexAsFlex = flex;
        g.withSeac = seac;
        CffGlyphCallbacks cb = cffProbeCallbacks(&g);
        // The cast keeps the low 16 bits, so 65537 asks for tag 1.
        const int r = cffReaderGetGlyphByTag(reader, uint16_t(tag), &cb);
        if (rc)
            *rc = r;
        if (info)
            *info = g.info;
        // After a failed read this is the text of the callbacks made up to then, so tests check
        // *rc too.
        return g.text;
    }
};
