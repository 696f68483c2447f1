/*
 * Measures how fast the outlines of a whole font can be read, in glyphs per second. The same CFF
 * reader is run with two targets, a plain point array filled through callbacks and the
 * repository's outline record, and FreeType loads the same glyphs for comparison. The benchmark
 * argument picks the font from a shared table, so equal arguments mean equal input. Fonts are
 * opened before the loop and closed after it, so only glyph reading is timed.
 */
#include <benchmark/benchmark.h>

#include "cffbuild.h"
#include "cfffixtures.h"
#include "cffoutline.h"
#include "rwbcharacter.h"
#include "rwbpath.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

// Every glyph outline of a CFF font, our reader beside FreeType's unscaled
// FT_Load_Glyph in the same run: the work of showing all glyphs of a font.

namespace {

// face is the member's index within a collection, and 0 for a file that holds a single font.
struct BenchFont {
    const char *path;
    int face;
};

// The benchmark arguments index this table, so a new font belongs at the end, with an Arg added to
// each registration.
const BenchFont kFonts[] = {
    {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},
};

// The points of one outline, kept as FreeType keeps an FT_Outline's.
struct Points {
    // Coordinates lie in pairs: the point with tags[i] is at xy[2 * i] and xy[2 * i + 1].
    std::vector<float> xy;
    std::vector<char> tags;
    void put(float x, float y, char tag)
    {
        xy.push_back(x);
        xy.push_back(y);
        tags.push_back(tag);
    }
};

// Only the address of p is stored, so the points must outlive the callbacks. The lambdas capture
// nothing, which lets them serve as plain function pointers; they find their target through
// direct_ctx.
CffGlyphCallbacks pointCallbacks(Points *p)
{
    CffGlyphCallbacks cb{};
    cb.direct_ctx = p;
    // Each glyph starts by emptying the arrays. clear keeps the memory, so after the largest glyph
    // the arrays no longer grow and later rounds measure reading rather than allocation.
    cb.beg = [](CffGlyphCallbacks *c, CffGlyphInfo *) {
        auto *p = static_cast<Points *>(c->direct_ctx);
        p->xy.clear();
        p->tags.clear();
        return int(CFF_GLYPH_CONTINUE);
    };
    cb.move = [](CffGlyphCallbacks *c, float x, float y) { static_cast<Points *>(c->direct_ctx)->put(x, y, 'm'); };
    cb.line = [](CffGlyphCallbacks *c, float x, float y) { static_cast<Points *>(c->direct_ctx)->put(x, y, 'l'); };
    // A curve adds three points, and its end is tagged like a line's end because it lies on the
    // outline: a move followed by a curve gives m, c, c, l.
    cb.curve = [](CffGlyphCallbacks *c, float x1, float y1, float x2, float y2, float x3, float y3) {
        auto *p = static_cast<Points *>(c->direct_ctx);
        p->put(x1, y1, 'c');
        p->put(x2, y2, 'c');
        p->put(x3, y3, 'l');
    };
    return cb;
}

// Our reader: every charstring played into an array of points.
void BM_CffReaderEveryGlyph(benchmark::State &state)
{
    const BenchFont &font = kFonts[state.range(0)];
    const Bytes cff = cffTableOf(readFileBytes(font.path), uint32_t(font.face));
    CffBuildContext *c = nullptr;
    if (cff.empty() || cffBuildOpen(cff.data(), uint32_t(cff.size()), &c) != 0) {
        state.SkipWithError("the font's 'CFF ' table cannot be read");
        return;
    }
    const int n = cffBuildGlyphCount(c);
    Points points;
    CffGlyphCallbacks cb = pointCallbacks(&points);
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (int g = 0; g < n; ++g) {
            // The cast loses nothing, since a CFF font stores its glyph count in 16 bits.
            if (cffReaderGetGlyphByTag(cffBuildReader(c), uint16_t(g), &cb) != 0) {
                state.SkipWithError("a glyph does not read");
                break;
            }
            benchmark::DoNotOptimize(points.xy.data());
        }
        glyphs += n;
    }
    // kIsRate divides the total by the measured time: 5 rounds of 10000 glyphs in half a second
    // show as 100000.
    state.counters["glyphs"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
    cffBuildClose(&c);
}

// Our reader as the repository uses it: into a BE outline record.
void BM_CffReaderEveryGlyphToRecord(benchmark::State &state)
{
    const BenchFont &font = kFonts[state.range(0)];
    const Bytes cff = cffTableOf(readFileBytes(font.path), uint32_t(font.face));
    CffBuildContext *c = nullptr;
    if (cff.empty() || cffBuildOpen(cff.data(), uint32_t(cff.size()), &c) != 0) {
        state.SkipWithError("the font's 'CFF ' table cannot be read");
        return;
    }
    const int n = cffBuildGlyphCount(c);
    RwbCharacter *rec = rwb_new();
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (int g = 0; g < n; ++g) {
            // One record is reused for all glyphs, so each read is enclosed by begin and end, and
            // format and unit are set again before the points arrive.
            rwb_path_begin(rec);
            rwb_set_format(rec, 2);
            rwb_set_unit(rec, 1000);
            if (cffReadGlyphToRwb(c, g, rec) != 0) {
                state.SkipWithError("a glyph does not read");
                break;
            }
            rwb_path_end(rec);
            benchmark::DoNotOptimize(rec->pointCount);
        }
        glyphs += n;
    }
    state.counters["glyphs"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
    rwb_delete(&rec);
    cffBuildClose(&c);
}

void BM_FreeTypeLoadEveryGlyph(benchmark::State &state)
{
    const BenchFont &font = kFonts[state.range(0)];
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, font.path, font.face, &face)) {
        // The library may have started although the face did not open, and then it still has to be
        // released.
        if (lib)
            FT_Done_FreeType(lib);
        state.SkipWithError("FreeType cannot open the font");
        return;
    }
    const FT_Long n = face->num_glyphs;
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (FT_Long g = 0; g < n; ++g) {
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE)) {
                state.SkipWithError("a glyph does not load");
                break;
            }
            benchmark::DoNotOptimize(face->glyph->outline.n_points);
        }
        glyphs += n;
    }
    state.counters["glyphs"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
    // The face is released before the library that owns it; the other order would leave a dangling
    // face.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

} // namespace

// Argument 0: FreeSerif.otf, 1: NotoSansCJK-Regular.ttc member 0.
BENCHMARK(BM_CffReaderEveryGlyph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CffReaderEveryGlyphToRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The same arguments as the two reader benchmarks, so the rows can be compared font by font.
BENCHMARK(BM_FreeTypeLoadEveryGlyph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
