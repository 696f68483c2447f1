// Contouring every glyph of a font by 20 units outward, overlaps removed,
// against fontforge's changeWeight(40) on the same font (python3-fontforge,
// timed inside its own process, so start-up and loading are left out on
// both sides). Counters: kyv_s and fontforge_s, their ratio, the glyphs
// each side contoured and the glyphs the back-end refused.
#include "contouringdrivers.h"
#include "glyphrecords.h"
#include "pythonrun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *kFontForgeScript = R"PY(
import sys, time, fontforge
f = fontforge.open(sys.argv[1])
glyphs = [g for g in f.glyphs() if g.foreground and not g.references]
t = time.perf_counter()
done = 0
for g in glyphs:
    try:
        g.changeWeight(40)
        done += 1
    except Exception:
        pass
print("%.3f %d" % (time.perf_counter() - t, done))
)PY";

// Every glyph with contours as a record in the font's units.
std::vector<Record> fontRecords(const char *path, bool cubic)
{
    std::vector<Record> out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
                face->glyph->outline.n_contours == 0)
                continue;
            if (Record r = glyphRecord(face->glyph->outline, cubic, face->units_per_EM))
                out.push_back(std::move(r));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

void contourFont(benchmark::State &state, const char *path, bool cubic)
{
    const std::vector<Record> glyphs = fontRecords(path, cubic);
    if (glyphs.empty()) {
        state.SkipWithError("font missing");
        return;
    }
    CN_PARAM p = CN_PARAM::defaults();
    p.contour1x = p.contour1y = 20;
    p.keep_original = 0;
    p.keep_baseline = 0;
    const std::vector<int> flags(4096, 1);
    double seconds = 0;
    int refused = 0;
    for (auto _ : state) {
        refused = 0;
        seconds = 0;
        for (const Record &g : glyphs) {
            Record work(rwb_clone(g.get()));
            const auto t0 = std::chrono::steady_clock::now();
            refused += rwb_contouring(work.get(), 0, &p, flags.data()) != 0;
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            benchmark::DoNotOptimize(work->x);
        }
    }
    // fontforge reports on standard error as it goes; the figures are the
    // last line.
    std::string ff = runPython(kFontForgeScript, {path});
    if (const size_t nl = ff.rfind('\n'); nl != std::string::npos)
        ff = ff.substr(nl + 1);
    double ffSeconds = 0;
    int ffDone = 0;
    if (std::sscanf(ff.c_str(), "%lf %d", &ffSeconds, &ffDone) != 2)
        state.SkipWithError(("fontforge: " + ff).c_str());
    state.counters["kyv_s"] = seconds;
    state.counters["fontforge_s"] = ffSeconds;
    state.counters["faster"] = seconds > 0 ? ffSeconds / seconds : 0;
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["fontforge_glyphs"] = ffDone;
    state.counters["refused"] = refused;
}

} // namespace

BENCHMARK_CAPTURE(contourFont, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(contourFont, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf", true)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
