// TrueType autohinting of every simple glyph of DejaVu Sans, as the glyph
// data builder hands each to autohintqq_glyph at 15000 units, beside
// ttfautohint hinting the whole font in the same run. The goal is under half
// of ttfautohint's time.
#include <benchmark/benchmark.h>

#include "ahglyph.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall-clock and processor milliseconds of one ttfautohint run over the font
// (its output dropped), or 0 when it cannot run.
void ttfautohintMs(double *wall, double *cpu)
{
    const double before = childCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system((std::string("ttfautohint '") + kDejaVuSans + "' > /dev/null 2>&1").c_str());
    *wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    *cpu = (childCpuSeconds() - before) * 1000;
    if (rc != 0)
        *wall = *cpu = 0;
}

void BM_AutohintDejaVuSansBesideTtfautohint(benchmark::State &state)
{
    std::vector<AhGlyph> glyphs;
    if (!forEachSimpleGlyph(kDejaVuSans, [&](int, AhGlyph &g) { glyphs.push_back(g); })) {
        state.SkipWithError("the font cannot be opened");
        return;
    }
    const AutohintParams params = ahParams();
    int64_t failed = 0;
    double ms = 0, cpu = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        for (const AhGlyph &glyph : glyphs) {
            // The call rearranges its arrays: each round starts from the glyph as read.
            AhGlyph g = glyph;
            AhResult r;
            r.status = g.hint(params, &r.lists, &r.glyph);
            failed += r.status != 0;
            benchmark::DoNotOptimize(r.glyph);
        }
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpu += double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
        ++rounds;
    }
    double ttfWall = 0, ttfCpu = 0;
    ttfautohintMs(&ttfWall, &ttfCpu);
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["failed"] = double(failed) / double(rounds);
    state.counters["kyv_ms"] = ms / rounds;
    state.counters["kyv_cpu_ms"] = cpu / rounds;
    state.counters["ttfautohint_ms"] = ttfWall;
    state.counters["ttfautohint_cpu_ms"] = ttfCpu;
    // Below 0.5 meets the goal.
    state.counters["share"] = ttfWall > 0 ? ms / rounds / ttfWall : 0;
}

} // namespace

BENCHMARK(BM_AutohintDejaVuSansBesideTtfautohint)->Unit(benchmark::kMillisecond);
