// Feeds any bytes to the CFF reader the way the glyph repository uses it:
// open a build context, copy the top dictionary, then every glyph through
// the bare callbacks, the outline record and the stem arrays. Then the
// repository writes what it read through the CFF writer, once unchanged,
// once with an edited glyph, once rebuilt with subroutines found anew and
// once as a new font with an edited glyph, and each result must read back
// with as many glyphs.
#include "cffreaderfuzz.h"

#include "bezrreader.h"
#include "cffbuild.h"
#include "cffoutline.h"
#include "rwbcharacter.h"
#include "rwbpath.h"
#include "uglrepository.h"
#include "uglrws.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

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

// The font read back must begin and hold the glyphs written.
bool readsBack(const uint8_t *bytes, uint32_t length, int glyphs, Sum *sum)
{
    CffBuildContext *c = nullptr;
    if (cffBuildOpen(bytes, length, &c) != 0)
        return false;
    CffGlyphCallbacks cb = summing(sum);
    const bool ok = cffBuildGlyphCount(c) == glyphs && cffReaderIterateGlyphs(cffBuildReader(c), &cb) == 0;
    cffBuildClose(&c);
    return ok;
}

// The copy holds as many glyphs as the source, each reading back when it
// read in the source, and the drawn glyph reading back. Each charstring is
// judged alone: an accented glyph draws its components by their codes, so
// the edited glyph may be one of them and mend it.
bool readsAsBefore(const uint8_t *source, uint32_t size, const uint8_t *bytes, uint32_t length, int drawn, Sum *sum)
{
    CffBuildContext *a = nullptr, *b = nullptr;
    bool ok = cffBuildOpen(source, size, &a) == 0 && cffBuildOpen(bytes, length, &b) == 0
              && cffBuildGlyphCount(a) == cffBuildGlyphCount(b);
    CffGlyphCallbacks cb = summing(sum);
    cb.seac = [](CffGlyphCallbacks *c, float adx, float ady, int bchar, int achar) {
        static_cast<Sum *>(c->direct_ctx)->v += adx + ady + bchar + achar;
    };
    for (int g = 0; ok && g < cffBuildGlyphCount(a); ++g) {
        const bool read = cffReaderGetGlyphByTag(cffBuildReader(a), uint16_t(g), &cb) == 0;
        const bool back = cffReaderGetGlyphByTag(cffBuildReader(b), uint16_t(g), &cb) == 0;
        ok = back == (read || g == drawn);
    }
    cffBuildClose(&a);
    cffBuildClose(&b);
    return ok;
}

// Writes the repository of the bytes; -2 when a write that succeeded does
// not read back.
int writeBack(const uint8_t *data, uint32_t size, Sum *sum)
{
    UGLRepository *r = nullptr;
    if (uglExtIntCff(data, size, &r) != 0)
        return 0;
    int verdict = 0;
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    const int n = int(uglGetGlyphCount(r));
    if (uglIntExtCff(r, 0, &bytes, &length) == 0 && !readsBack(bytes, length, n, sum))
        verdict = -2;
    std::free(bytes);
    bytes = nullptr;
    // The last glyph drawn from its outline, moved, into a new font of the
    // first and last glyphs without hints.
    if (n > 0) {
        RwbCharacter *outline = uglGetOutline(r, n - 1, 0);
        RwbCharacter *edited = outline ? rwb_clone(outline) : nullptr;
        uglReleaseOutline(r, n - 1, &outline);
        if (edited) {
            for (int i = 0; i < edited->pointCount; ++i)
                edited->x[i] += 7;
            uglIndexSetRwb(r, n - 1, edited, 1);
            rwb_delete(&edited);
        }
        // The whole font again with that one glyph edited: the other
        // charstrings are copied as read, so each reads back as it read.
        if (uglIntExtCff(r, 0, &bytes, &length) == 0 && !readsAsBefore(data, size, bytes, length, n - 1, sum))
            verdict = -2;
        std::free(bytes);
        bytes = nullptr;
        // Rebuilt (the glyph given an FD of its own) with subroutines found
        // anew: every other glyph still reads back where it read.
        uglSetGlyphNameAndFD(r, n - 1, nullptr, 0);
        if (uglIntExtCff(r, UGL_OP_SUBROUTINIZE, &bytes, &length) == 0
            && !readsAsBefore(data, size, bytes, length, n - 1, sum))
            verdict = -2;
        std::free(bytes);
        bytes = nullptr;
        const uint32_t list[2] = {0, uint32_t(n - 1)};
        if (uglWriteCffGlyphs(r, 2, list, UGL_OP_NEW_CFF | UGL_OP_NO_HINTS, &bytes, &length) == 0
            && !readsBack(bytes, length, 3, sum))
            verdict = -2;
        std::free(bytes);
    }
    uglDelete(&r);
    return verdict;
}

// The bytes as the 'CFF ' table of an OpenType file, read by the BE/ZR
// reader glyph by glyph as BE and as ZR. Free of objects with destructors
// between setjmp and the reader: a fatal exit jumps back here.
void bezrPass(const char *path, Sum *sum)
{
    static jmp_buf jump;
    static BezrContext *c;
    c = nullptr;
    if (setjmp(jump) != 0)
        return;
    int status = 0;
    c = bezr_context_new(path, &status, nullptr, &jump);
    if (!c)
        return;
    // Fuzzed fonts are small; the real fonts among the kept inputs would
    // take minutes under the sanitizers and are read whole by the tests.
    const int n = c->fontInfo ? (c->fontInfo->glyphCount < 512 ? c->fontInfo->glyphCount : 512) : 0;
    for (int g = 0; g < n; ++g) {
        if (bezr_read_glyph(c, g) == 0)
            sum->v += c->count + *bezr_glyph_name(c);
        if (bezr_set_format(c, "zr") == 0 && c->glyphInfo)
            sum->v += c->count + c->header[8];
    }
    bezr_context_free(c);
}

void bezrFile(const uint8_t *data, size_t size, Sum *sum)
{
    if (size > 0x7fffffff)
        return;
    const uint8_t head[28] = {'O', 'T', 'T', 'O', 0, 1, 0, 0, 0, 0, 0, 0, 'C', 'F', 'F', ' ', 0, 0, 0, 0, 0, 0, 0, 28,
                              uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    const std::string path = "/tmp/kyv-bezr-fuzz-" + std::to_string(getpid()) + ".otf";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    const bool written = std::fwrite(head, 1, sizeof head, f) == sizeof head && std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (written)
        bezrPass(path.c_str(), sum);
    std::remove(path.c_str());
}

// The bytes as a block of serialised outline records: inserted into a
// repository of their own, sorted, read glyph by glyph, serialised again and
// inserted once more.
void recordBlock(const uint8_t *data, size_t size, Sum *sum)
{
    if (size > 0xffffffffu)
        return;
    UGLRepository *r = uglNew();
    if (!r || uglInsertRecords(r, -1, data, uint32_t(size), 1) != 0) {
        uglDelete(&r);
        return;
    }
    uglSortGlyphs(r, 1);
    const int n = int(uglGetGlyphCount(r));
    for (int g = 0; g < n && g < 64; ++g) {
        RwbCharacter *o = uglGetOutline(r, g, 0);
        if (o)
            sum->v += double(rwb_get_point_count(o)) + uglGetCharNumber(r, g);
        uglReleaseOutline(r, g, &o);
    }
    sum->v += double(uglNextFreeCharNumber(r)) + uglFindGlyph(r, 1);
    UGLRecordBlock *block = nullptr;
    if (uglSerializeRange(r, 0, 63, 0, &block) == 0 && block)
        uglInsertRecords(r, 0, block->bytes, block->length, 1);
    uglRecordBlockFree(&block);
    uglDelete(&r);
}

} // namespace

int fuzzCffReader(const uint8_t *data, size_t size)
{
    // Replacing a charstring follows the font's structure on its own.
    {
        static const uint8_t endchar[] = {14};
        const CffCharstringEdit edit{0, endchar, 1};
        uint8_t *copy = nullptr;
        uint32_t copyLength = 0;
        if (size <= 0xffffffffu && cffWriterReplaceCharstrings(data, uint32_t(size), &edit, 1, &copy, &copyLength) == 0
            && copyLength == 0)
            return -1;
        std::free(copy);
    }
    Sum sum;
    recordBlock(data, size, &sum);
    CffBuildContext *c = nullptr;
    if (size > 0xffffffffu || cffBuildOpen(data, uint32_t(size), &c) != 0)
        return 0;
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
    bezrFile(data, size, &sum);
    if (writeBack(data, uint32_t(size), &sum) == -2)
        return -2;
    return sum.v == -1 ? -1 : good;
}

#ifdef KYV_CFF_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // What was written must read back.
    if (fuzzCffReader(data, size) == -2)
        __builtin_trap();
    return 0;
}
#endif
