// Every glyph pair of DejaVuSans and DejaVuSans-Bold (by glyph name) made
// interpolation-compatible: the outlines read with FreeType into BE records
// (quadratic arcs raised to cubic ones), prepared (contour order, start
// points, point insertion) and tested for compatibility; beside fontTools'
// varLib.interpolatable test() over the same two fonts, timed inside its
// own process after the fonts are opened. Counters: kyv_s, fonttools_s,
// speedup, the pairs and how many came out compatible.
#include "benchquiet.h"
#include "interpolationdrivers.h"
#include "interpolationrecords.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using interpolationrecords::recordOf;

const char *kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

const char *kFontTools = R"PY(
import sys, time
from fontTools.ttLib import TTFont
from fontTools.varLib.interpolatable import test
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
start = time.perf_counter()
names = [n for n in a.getGlyphOrder() if n in set(b.getGlyphOrder())]
problems = test([a.getGlyphSet(), b.getGlyphSet()], glyphs=names, names=['a', 'b'])
print("%.4f %d %d" % (time.perf_counter() - start, len(names), len(names) - len(problems)))
)PY";

std::string fontTools()
{
    char path[] = "/tmp/kyv-interpol-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "";
    if (FILE *f = fdopen(fd, "w")) {
        std::fputs(kFontTools, f);
        std::fclose(f);
    }
    const char *python = getenv("KYV_PYTHON");
    std::string cmd = std::string(python && *python ? python : "/usr/bin/python3") + " " + path + " " + kRegular +
                      " " + kBold + " 2>&1";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            out = line;
        pclose(pipe);
    }
    std::remove(path);
    return out;
}

void BM_InterpolationPairsDejaVuSans(benchmark::State &state)
{
    double ftSeconds = 0;
    int ftPairs = 0, ftCompatible = 0;
    const std::string ft = fontTools();
    if (std::sscanf(ft.c_str(), "%lf %d %d", &ftSeconds, &ftPairs, &ftCompatible) != 3) {
        state.SkipWithError(("fontTools: " + ft).c_str());
        return;
    }
    FT_Library lib = nullptr;
    FT_Face a = nullptr, b = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kRegular, 0, &a) != 0 || FT_New_Face(lib, kBold, 0, &b) != 0) {
        state.SkipWithError("the fonts do not open");
        return;
    }
    // The pairs by glyph name, as fontTools pairs them.
    std::map<std::string, unsigned> bold;
    char name[128];
    for (unsigned g = 0; g < unsigned(b->num_glyphs); ++g)
        if (FT_Get_Glyph_Name(b, g, name, sizeof name) == 0)
            bold[name] = g;
    std::vector<std::pair<unsigned, unsigned>> pairs;
    for (unsigned g = 0; g < unsigned(a->num_glyphs); ++g)
        if (FT_Get_Glyph_Name(a, g, name, sizeof name) == 0 && bold.count(name))
            pairs.emplace_back(g, bold[name]);
    double seconds = 0;
    int compatible = 0;
    for (auto _ : state) {
        QuietStdout quiet;
        compatible = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const auto &[ga, gb] : pairs) {
            RwbCharacter *ra = recordOf(a, ga), *rb = recordOf(b, gb);
            if (ra && rb && rwb_interpol_prepare(ra, rb) == 0 && rwb_interpol_compatible(ra, rb) == 1)
                ++compatible;
            rwb_delete(&ra);
            rwb_delete(&rb);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    FT_Done_Face(a);
    FT_Done_Face(b);
    FT_Done_FreeType(lib);
    state.counters["kyv_s"] = seconds;
    state.counters["fonttools_s"] = ftSeconds;
    state.counters["speedup"] = seconds > 0 ? ftSeconds / seconds : 0;
    state.counters["pairs"] = double(pairs.size());
    state.counters["compatible"] = compatible;
    state.counters["fonttools_pairs"] = ftPairs;
    state.counters["fonttools_compatible"] = ftCompatible;
}
BENCHMARK(BM_InterpolationPairsDejaVuSans)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
