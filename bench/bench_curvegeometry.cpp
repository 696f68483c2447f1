#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "cubicfitting.h"
#include "ftcurveruns.h"

#include <vector>

namespace {

using ftcurveruns::SampledRun;

// Every cubic of every glyph of a large CFF font, sampled at ten points
// with their tangents in the 15000-unit body (read once, before timing),
// and each run covered again by cubics within one unit: the work of the
// back-conversions that rebuild BE outlines from point runs.
void BM_FitEveryCurveRunFreeSerif(benchmark::State &state)
{
    std::vector<SampledRun> runs;
    const bool opened = ftcurveruns::forEachGlyphCurves(
        kBenchFont, 1, [&](int, const ftcurveruns::Curves &g) {
            for (const ftcurveruns::Poly &c : g.cubics) {
                SampledRun r = ftcurveruns::sampleRun(c, 10);
                if (r.n() > 0)
                    runs.push_back(std::move(r));
            }
        });
    if (!opened || runs.empty()) {
        state.SkipWithError("FreeSerif.otf cannot be read");
        return;
    }
    const float scale = 1, tol = 1;
    const size_t cap = 3 * 9 + 1;
    std::vector<float> xo(cap), yo(cap);
    std::vector<int16_t> types(cap);
    int64_t fitted = 0, cubics = 0;
    for (auto _ : state) {
        for (const SampledRun &r : runs) {
            const int n = r.n();
            int count = 0;
            bezierfit(&n, &scale, &tol, r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                      r.d.data(), &count, types.data(), xo.data(), yo.data());
            benchmark::DoNotOptimize(xo.data());
            cubics += (count - 1) / 3;
        }
        fitted += int64_t(runs.size());
    }
    state.counters["runs"] = benchmark::Counter(double(fitted), benchmark::Counter::kIsRate);
    state.counters["cubics/run"] = double(cubics) / double(fitted);
}

} // namespace

BENCHMARK(BM_FitEveryCurveRunFreeSerif)->Unit(benchmark::kMillisecond);
