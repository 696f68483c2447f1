/*
 * Times two jobs on FreeSerif: building a repository from the font's 'CFF ' bytes and writing an
 * AFM file from it, and reading the glyph outlines one by one. The outline job has a FreeType twin
 * registered as its own benchmark, so the two appear as neighbouring rows. The fontTools side of
 * the AFM job is a script in a child process, started once after the timed loop, and its time
 * appears only as a counter.
 */
#include <benchmark/benchmark.h>

#include "bezrreader.h"
#include "cfffixtures.h"
#include "uglafm.h"
#include "uglrepository.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// FreeSerif's AFM file written from a repository of its 'CFF ' table, beside
// a fontTools script that takes BoundsPen boxes and writes through afmLib
// (fonttools_ms); and every FreeSerif glyph read into a BE outline beside
// FreeType loading each glyph unscaled.

namespace {

const char *const kSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// The script's clock starts before the fontTools imports, so loading the library counts in its
// time but starting the interpreter does not. A glyph without an outline takes part in the union
// as a box at 0,0.
const char *const kFontToolsAfm = R"PY(
import sys, time, math
t = time.perf_counter()
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
from fontTools import afmLib
f = TTFont(sys.argv[1])
gs = f.getGlyphSet()
hmtx = f['hmtx']
afm = afmLib.AFM()
union = None
for name in f.getGlyphOrder():
    p = BoundsPen(gs)
    gs[name].draw(p)
    b = p.bounds or (0, 0, 0, 0)
    b = (math.floor(b[0]), math.floor(b[1]), math.ceil(b[2]), math.ceil(b[3]))
    afm._chars[name] = (-1, hmtx[name][0], b)
    union = b if union is None else (min(union[0], b[0]), min(union[1], b[1]), max(union[2], b[2]), max(union[3], b[3]))
afm._attrs['FontBBox'] = union
afm.write(sys.argv[2])
print((time.perf_counter() - t) * 1000)
)PY";

double fontToolsAfmMs(const std::string &out)
{
    // The script travels in the environment, so its quotes and newlines need no escaping; the
    // shell expands the quoted variable into a single argument for -c.
    setenv("KYV_FT_AFM", kFontToolsAfm, 1);
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_FT_AFM\" '" + std::string(kSerif) + "' '" + out + "' 2>/dev/null";
    FILE *pipe = popen(cmd.c_str(), "r");
    double ms = 0;
    if (pipe) {
        // The script prints only after the AFM is written, so a failure on the way leaves nothing
        // to scan and the result is 0.
        if (std::fscanf(pipe, "%lf", &ms) != 1)
            ms = 0;
        pclose(pipe);
    }
    return ms;
}

std::string scratch(const char *name)
{
    return std::string("/tmp/kyv-bench-bezr-") + std::to_string(getpid()) + "-" + name;
}

void BM_AfmFreeSerif(benchmark::State &state)
{
    const Bytes cff = cffTableOf(readFileBytes(kSerif));
    const std::string out = scratch("serif.afm");
    for (auto _ : state) {
        UGLRepository *r = nullptr;
        // The repository is built anew each round, so the time covers parsing the table as well as
        // writing; reading the font file stays outside the loop.
        if (cff.empty() || uglExtIntCff(cff.data(), uint32_t(cff.size()), &r) != 0 || uglWriteAfm(r, out.c_str()) != 0) {
            state.SkipWithError("the AFM file cannot be written");
            uglDelete(&r);
            break;
        }
        uglDelete(&r);
    }
    state.counters["fonttools_ms"] = fontToolsAfmMs(scratch("fonttools.afm"));
    std::remove(out.c_str());
    std::remove(scratch("fonttools.afm").c_str());
}

void BM_BezrEveryFreeSerifGlyph(benchmark::State &state)
{
    int status = 0;
    BezrContext *c = bezr_context_new(kSerif, &status, nullptr, nullptr);
    if (!c) {
        state.SkipWithError("FreeSerif cannot be opened");
        return;
    }
    const int n = c->fontInfo->glyphCount;
    int64_t points = 0;
    // A glyph that does not read adds no points and does not stop the run. The sum gives the loop
    // a result that must be computed.
    for (auto _ : state)
        for (int g = 0; g < n; ++g)
            if (bezr_read_glyph(c, g) == 0)
                points += c->count;
    state.counters["glyphs"] = n;
    benchmark::DoNotOptimize(points);
    bezr_context_free(c);
}

void BM_FreeTypeEveryFreeSerifGlyph(benchmark::State &state)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kSerif, 0, &face)) {
        state.SkipWithError("FreeType cannot open FreeSerif");
        return;
    }
    int64_t points = 0;
    // FT_LOAD_NO_SCALE gives outlines in font units without hinting, so no character size has to
    // be set first.
    for (auto _ : state)
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE) == 0)
                points += face->glyph->outline.n_points;
    state.counters["glyphs"] = double(face->num_glyphs);
    benchmark::DoNotOptimize(points);
    // The face goes first, because closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

} // namespace

BENCHMARK(BM_AfmFreeSerif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BezrEveryFreeSerifGlyph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeEveryFreeSerifGlyph)->Unit(benchmark::kMillisecond);
