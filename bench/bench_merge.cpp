// Every glyph of FreeSerif merged into its "H" through rwb_merge, against
// fontTools drawing "H" and the same glyph through a TransformPen into one
// RecordingPen (timed inside its own process after a first pass that reads
// every charstring, so start-up and parsing are left out on both sides).
// Counters: kyv_ms and fonttools_ms for the whole font, their ratio, and the
// glyphs merged.
#include "glyphrecords.h"
#include "merge.h"
#include "pythonrun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

const char *kFontToolsScript = R"PY(
import sys, time
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
f = TTFont(sys.argv[1])
gs = f.getGlyphSet()
def drawn(n):
    pen = RecordingPen()
    gs[n].draw(pen)
    return len(pen.value) > 0
# The glyphs with contours, as on KYV's side; the pass reads every charstring.
names = [n for n in f.getGlyphOrder() if drawn(n)]
def run():
    done = 0
    for n in names:
        pen = RecordingPen()
        gs['H'].draw(pen)
        gs[n].draw(TransformPen(pen, (1, 0, 0, 1, 100, 0)))
        done += 1
    return done
best = None
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    done = run()
    s = time.perf_counter() - t
    best = s if best is None or s < best else best
print("%.6f %d" % (best, done))
)PY";

struct Glyphs {
    std::vector<Record> all;
    Record h;
};

Glyphs fontGlyphs(const char *path)
{
    Glyphs g;
    eachFontRecord(path, true, [&](FT_UInt gid, Record r, FT_GlyphSlot slot) {
        rwb_set_lsb(r.get(), double(rwb_get_xmin(r.get())));
        rwb_set_width(r.get(), double(slot->metrics.horiAdvance));
        if (gid == FT_Get_Char_Index(slot->face, 'H'))
            g.h.reset(rwb_clone(r.get()));
        g.all.push_back(std::move(r));
    });
    return g;
}

// Each glyph into its own copy of "H", the copy timed with the merge as
// fontTools' side makes a new pen and draws "H" each time.
void mergeFont(benchmark::State &state)
{
    const Glyphs g = fontGlyphs(kFreeSerif);
    if (g.all.empty() || !g.h) {
        state.SkipWithError("font missing");
        return;
    }
    const unsigned mode = unsigned(state.range(0));
    const float xpos = 100, ypos = 0, yoff = 0;
    const int keep = 0;
    const double angle = 0;
    double best = 0;
    int merged = 0;
    for (auto _ : state) {
        merged = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const Record &s : g.all) {
            Record t(rwb_clone(g.h.get()));
            merged += rwb_merge(t.get(), s.get(), &mode, &xpos, &ypos, &keep, &yoff, &angle) == 0;
            benchmark::DoNotOptimize(t->x);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = best == 0 || ms < best ? ms : best;
    }
    const std::string out = runPython(kFontToolsScript, {kFreeSerif, "5"});
    double ftSeconds = 0;
    int ftDone = 0;
    if (std::sscanf(out.c_str(), "%lf %d", &ftSeconds, &ftDone) != 2)
        state.SkipWithError(("fontTools: " + out).c_str());
    state.counters["kyv_ms"] = best;
    state.counters["fonttools_ms"] = ftSeconds * 1000;
    state.counters["faster"] = best > 0 ? ftSeconds * 1000 / best : 0;
    state.counters["glyphs"] = double(merged);
    state.counters["fonttools_glyphs"] = ftDone;
}

} // namespace

// Switch 6 (numeric, the cheapest placement) and 7 (centroids, the dearest).
BENCHMARK(mergeFont)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(5);
