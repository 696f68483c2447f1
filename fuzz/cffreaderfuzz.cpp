// Feeds any bytes to the CFF reader the way the glyph repository uses it:
// open a build context, copy the top dictionary, then every glyph through
// the bare callbacks, the outline record and the stem arrays.
#include "cffreaderfuzz.h"

#include "cffbuild.h"
#include "cffoutline.h"
#include "rwbcharacter.h"
#include "rwbpath.h"

namespace {

// Every callback touches what it is given, so that the sanitizers see it.
struct Sum {
    double v = 0;
};

CffGlyphCallbacks summing(Sum *sum)
{
    CffGlyphCallbacks cb{};
    cb.direct_ctx = sum;
    cb.beg = [](CffGlyphCallbacks *c, CffGlyphInfo *info) {
        auto *s = static_cast<Sum *>(c->direct_ctx);
        s->v += info->tag + info->cid + info->iFD;
        for (const CffSupCode *code = &info->encoding; code; code = code->next)
            s->v += double(code->code);
        for (const char *p = info->gname.ptr; p && *p; ++p)
            s->v += *p;
        return int(CFF_GLYPH_CONTINUE);
    };
    cb.width = [](CffGlyphCallbacks *c, float w) { static_cast<Sum *>(c->direct_ctx)->v += w; };
    cb.move = [](CffGlyphCallbacks *c, float x, float y) { static_cast<Sum *>(c->direct_ctx)->v += x + y; };
    cb.line = cb.move;
    cb.curve = [](CffGlyphCallbacks *c, float, float, float, float, float x, float y) {
        static_cast<Sum *>(c->direct_ctx)->v += x + y;
    };
    cb.stem = [](CffGlyphCallbacks *c, int f, float a, float b) { static_cast<Sum *>(c->direct_ctx)->v += f + a + b; };
    cb.genop = [](CffGlyphCallbacks *c, int n, float *args, int op) {
        for (int i = 0; i < n; ++i)
            static_cast<Sum *>(c->direct_ctx)->v += args[i];
        static_cast<Sum *>(c->direct_ctx)->v += op;
    };
    cb.end = [](CffGlyphCallbacks *c) { static_cast<Sum *>(c->direct_ctx)->v += 1; };
    return cb;
}

} // namespace

int fuzzCffReader(const uint8_t *data, size_t size)
{
    CffBuildContext *c = nullptr;
    if (size > 0xffffffffu || cffBuildOpen(data, uint32_t(size), &c) != 0)
        return 0;
    Sum sum;
    CffGlyphCallbacks cb = summing(&sum);
    cffReaderIterateGlyphs(cffBuildReader(c), &cb);
    const int n = cffBuildGlyphCount(c);
    int good = 0;
    for (int fd = 0; fd < cffBuildFontDictCount(c); ++fd)
        sum.v += cffBuildUnitsPerEm(c, fd);
    RwbCharacter *rec = rwb_new();
    for (int g = 0; g < n; ++g) {
        rwb_path_begin(rec);
        rwb_set_format(rec, 2);
        rwb_set_unit(rec, 1000);
        if (cffReadGlyphToRwb(c, g, rec) == 0)
            ++good;
        rwb_path_end(rec);
        StemArrays *stems = nullptr;
        if (cffBuildGlyphStems(c, g, &stems) == 0)
            sum.v += StemArraysHCount(stems) + StemArraysVCount(stems);
        StemArraysFree(&stems);
        sum.v += cffBuildCidOfGlyph(c, g) + cffBuildGlyphMetrics(c)->hAdv;
        sum.v += *cffBuildNameOfGlyph(c, g);
    }
    rwb_delete(&rec);
    cffBuildClose(&c);
    return sum.v == -1 ? -1 : good;
}

#ifdef KYV_CFF_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzCffReader(data, size);
    return 0;
}
#endif
