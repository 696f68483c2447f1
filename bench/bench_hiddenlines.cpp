// Overlap removal (Hidden Lines, union) over every glyph of a font, the
// glyphs converted to ZR points beforehand.
#include "hlglyphs.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<ZrOutline> fontZr(const char *path)
{
    std::vector<ZrOutline> out;
    forEachGlyphZr(path, 1, [&](int, const ZrOutline &z) { out.push_back(z); });
    return out;
}

void removeOverlaps(benchmark::State &state, const char *path)
{
    const std::vector<ZrOutline> glyphs = fontZr(path);
    if (glyphs.empty()) {
        state.SkipWithError("font missing");
        return;
    }
    int failed = 0;
    for (auto _ : state) {
        failed = 0;
        for (const ZrOutline &g : glyphs) {
            ZrOutline z = g;
            failed += hlHiddenLines(z) != 0;
            benchmark::DoNotOptimize(z.x.data());
        }
    }
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["failed"] = failed;
}

} // namespace

BENCHMARK_CAPTURE(removeOverlaps, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(removeOverlaps, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(removeOverlaps, InterVariable, "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);
