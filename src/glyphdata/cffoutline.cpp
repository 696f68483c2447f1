/*
 * Lets the CFF reader write glyphs into two kinds of target: an outline record and arrays of stem
 * edges. Each target has its set of callbacks, with direct_ctx pointing at the target, and the
 * reader drives them. An outline takes one pass. Stems take two over the same glyph: the first
 * counts the values, stemCallbacksSetup then allocates that much, and the second stores them
 * within the room noted in storeRoom.
 */
#include "cffoutline.h"

#include "rwbheader.h"
#include "rwbpath.h"

#include <cstdio>
#include <cstdlib>

namespace {

RwbCharacter *recordOf(CffGlyphCallbacks *cb)
{
    return static_cast<RwbCharacter *>(cb->direct_ctx);
}

int rwbBegin(CffGlyphCallbacks *cb, CffGlyphInfo *info)
{
    cb->info = info;
    return CFF_GLYPH_CONTINUE;
}

void rwbWidth(CffGlyphCallbacks *cb, float w)
{
    RwbCharacter *r = recordOf(cb);
    // A record that already carries a fault is left as it is.
    if (!rwb_get_status(r))
        rwb_set_number_and_widths(r, r->number, w, r->lsb);
}

void rwbMove(CffGlyphCallbacks *cb, float x, float y)
{
    rwb_path_moveto(recordOf(cb), x, y);
}

void rwbLine(CffGlyphCallbacks *cb, float x, float y)
{
    rwb_path_lineto(recordOf(cb), x, y);
}

void rwbCurve(CffGlyphCallbacks *cb, float x1, float y1, float x2, float y2, float x3, float y3)
{
    rwb_path_curveto(recordOf(cb), x1, y1, x2, y2, x3, y3);
}

void rwbFlex(CffGlyphCallbacks *cb, float, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
             float y4, float x5, float y5, float x6, float y6)
{
    // The flex depth is dropped and the flex drawn as its two curves, which meet at x3, y3.
    rwb_path_curveto(recordOf(cb), x1, y1, x2, y2, x3, y3);
    rwb_path_curveto(recordOf(cb), x4, y4, x5, y5, x6, y6);
}

void rwbEnd(CffGlyphCallbacks *cb)
{
    RwbCharacter *r = recordOf(cb);
    cb->info = nullptr;
    // Updating the header would clear a path fault the caller must see.
    if (rwb_get_status(r))
        return;
    rwb_update_header(r, 0, 0);
    // The left side bearing comes from the box, so the header has to be updated first. Without a
    // header it is 0.
    rwb_set_number_and_widths(r, r->number, r->width, r->header ? r->header[RWB_H_XMIN] : 0);
}

// Stems ---------------------------------------------------------------

// The room the count pass found, for the store pass.
struct Capacity {
    uint32_t h, v;
};
// One value shared by all store passes: the callbacks of mode 3 point here, so one pass must
// finish before another is set up.
Capacity storeRoom;

StemArrays *stemsOf(CffGlyphCallbacks *cb)
{
    return static_cast<StemArrays *>(cb->direct_ctx);
}

int stemBegin(CffGlyphCallbacks *cb, CffGlyphInfo *info)
{
    cb->info = info;
    return CFF_GLYPH_CONTINUE;
}

void stemEnd(CffGlyphCallbacks *cb)
{
    cb->info = nullptr;
}

bool counted(int flags)
{
    return !(flags & (CFF_STEM_CNTR | CFF_STEM_STEM3));
}

void stemCount(CffGlyphCallbacks *cb, int flags, float, float)
{
    if (!counted(flags))
        return;
    // A stem counts as two values, its two edges: three vertical stems leave vCount at 6.
    StemArrays *s = stemsOf(cb);
    (flags & CFF_STEM_VERT ? s->vCount : s->hCount) += 2;
}

void stemStore(CffGlyphCallbacks *cb, int flags, float e0, float e1)
{
    if (!counted(flags))
        return;
    StemArrays *s = stemsOf(cb);
    const bool vert = flags & CFF_STEM_VERT;
    uint32_t &count = vert ? s->vCount : s->hCount;
    float *values = vert ? s->v : s->h;
    // Never past the room the count pass found.
    const auto *room = static_cast<const Capacity *>(cb->indirect_ctx);
    // Nothing is reported from here; cffBuildGlyphStems compares the counts afterwards and finds a
    // shortfall.
    if (!values || !room || count + 2 > (vert ? room->v : room->h))
        return;
    values[count] = e0;
    values[count + 1] = e1;
    count += 2;
}

} // namespace

int cffReadGlyphToRwb(CffBuildContext *c, int tag, RwbCharacter *rec)
{
    if (!c || !rec)
        return 0;
    cffBuildForgetGlyph(c);
    CffGlyphCallbacks cb{};
    cb.direct_ctx = rec;
    cb.beg = rwbBegin;
    cb.width = rwbWidth;
    cb.move = rwbMove;
    cb.line = rwbLine;
    cb.curve = rwbCurve;
    cb.flex = rwbFlex;
    cb.end = rwbEnd;
    // Accented glyphs are drawn with their components: a seac entry would
    // leave their outline empty.
    cffBuildSetGlyphCallbacks(c, &cb);
    if (tag < 0 || tag > 0xffff)
        return cffErrBadTag;
    return cffReaderGetGlyphByTag(c->reader, uint16_t(tag), cffBuildGlyphCallbacks(c));
}

StemArrays *StemArraysNew()
{
    // calloc leaves null arrays and zero counts, so the new record can be read, cleared or freed
    // at once.
    return static_cast<StemArrays *>(std::calloc(1, sizeof(StemArrays)));
}

void StemArraysFree(StemArrays **s)
{
    if (!s || !*s)
        return;
    StemArraysClear(*s);
    std::free(*s);
    *s = nullptr;
}

uint32_t StemArraysHCount(const StemArrays *s)
{
    return s ? s->hCount : 0;
}

uint32_t StemArraysVCount(const StemArrays *s)
{
    return s ? s->vCount : 0;
}

const float *StemArraysH(const StemArrays *s)
{
    return s ? s->h : nullptr;
}

const float *StemArraysV(const StemArrays *s)
{
    return s ? s->v : nullptr;
}

void StemArraysReset(StemArrays *s)
{
    // Forgets the arrays without freeing them; StemArraysClear frees them first.
    if (s)
        *s = StemArrays{};
}

void StemArraysClear(StemArrays *s)
{
    if (!s)
        return;
    std::free(s->h);
    std::free(s->v);
    StemArraysReset(s);
}

void StemArraysPrint(const StemArrays *s)
{
    if (!s)
        return;
    if (s->hCount) {
        std::printf("h[%u] =", s->hCount);
        for (uint32_t i = 0; i < s->hCount; ++i)
            std::printf(" %.3f", double(s->h[i]));
        std::printf("\n");
    }
    if (s->vCount) {
        std::printf("v[%u] =", s->vCount);
        for (uint32_t i = 0; i < s->vCount; ++i)
            std::printf(" %.3f", double(s->v[i]));
        std::printf("\n");
    }
}

int stemCallbacksSetup(CffGlyphCallbacks *cb, StemArrays *stems, int mode)
{
    if (!cb || !stems)
        return -1;
    *cb = CffGlyphCallbacks{};
    cb->direct_ctx = stems;
    cb->beg = stemBegin;
    cb->end = stemEnd;
    if (mode == 1 || mode == 2)
        cb->stem = stemCount;
    else if (mode == 3)
        cb->stem = stemStore;
    if (mode != 3) {
        StemArraysClear(stems);
        return 0;
    }
    // Mode 3 takes its sizes from the counts that a pass in mode 1 or 2 left in stems, so it has
    // to follow such a pass over the same glyph.
    const uint32_t h = stems->hCount, v = stems->vCount;
    std::free(stems->h);
    std::free(stems->v);
    stems->h = h ? static_cast<float *>(std::malloc(h * sizeof(float))) : nullptr;
    stems->v = v ? static_cast<float *>(std::malloc(v * sizeof(float))) : nullptr;
    if ((h && !stems->h) || (v && !stems->v)) {
        StemArraysClear(stems);
        return -1;
    }
    // From here the counts serve as write positions, starting at 0; the sizes live on in
    // storeRoom.
    stems->hCount = 0;
    stems->vCount = 0;
    storeRoom = Capacity{h, v};
    cb->indirect_ctx = &storeRoom;
    return 0;
}

int cffBuildHasStems(CffBuildContext *c, int tag)
{
    if (!c || tag < 0 || tag > 0xffff)
        return 0;
    cffBuildForgetGlyph(c);
    StemArrays local{};
    stemCallbacksSetup(cffBuildGlyphCallbacks(c), &local, 1);
    cffReaderGetGlyphByTag(c->reader, uint16_t(tag), cffBuildGlyphCallbacks(c));
    // Mode 1 allocates no arrays, so the local record needs no freeing. The reader's status is not
    // consulted: stems reported before a fault count too.
    return local.hCount || local.vCount ? 1 : 0;
}

int cffBuildGlyphStems(CffBuildContext *c, int tag, StemArrays **out)
{
    if (!out)
        return 0;
    *out = StemArraysNew();
    if (!*out)
        return -1;
    if (!c)
        return 0;
    // Each step below runs only while status is 0, so the first failure falls through to the one
    // release at the end.
    int status = tag < 0 || tag > 0xffff ? int(cffErrBadTag) : 0;
    cffBuildForgetGlyph(c);
    CffGlyphCallbacks *slot = cffBuildGlyphCallbacks(c);
    if (!status)
        status = stemCallbacksSetup(slot, *out, 2);
    if (!status)
        status = cffReaderGetGlyphByTag(c->reader, uint16_t(tag), slot);
    Capacity room{(*out)->hCount, (*out)->vCount};
    if (!status)
        status = stemCallbacksSetup(slot, *out, 3);
    if (!status)
        status = cffReaderGetGlyphByTag(c->reader, uint16_t(tag), slot);
    // Both passes must agree. The reader seeds its random operator by glyph, so the same
    // charstring reports the same stems twice.
    if (!status && ((*out)->hCount != room.h || (*out)->vCount != room.v))
        status = cffErrBadCharstring;
    if (status)
        StemArraysFree(out);
    return status;
}
