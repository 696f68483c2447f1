// Saving DejaVu Sans, Liberation Sans and DejaVu Serif with every glyph
// autohinted: each font without its instructions (made once, before the
// rounds) read, its 'glyf' and 'loca' rebuilt by the glyph repository with
// autohinting (each simple glyph hinted once and written with its glyph
// program, the composites kept) and the font written; beside ttfautohint
// hinting the same stripped font as a subprocess in the same run. The goal
// is half of ttfautohint's time.
#include <benchmark/benchmark.h>

#include "benchquiet.h"
#include "glyfsave.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *const kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"};

double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_SaveAutohintedBesideTtfautohint(benchmark::State &state)
{
    const char *font = kFonts[state.range(0)];
    const std::string dir = "/tmp/kyv-bench-glyfautohint-" + std::to_string(getpid());
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::string stripped = dir + "/stripped.ttf", hinted = dir + "/hinted.ttf", theirs = dir + "/theirs.ttf";
    {
        QuietStdout quiet;
        if (glyfsave::save(font, stripped, UGL_OP_NO_HINTS).rc) {
            state.SkipWithError("the font cannot be saved");
            return;
        }
    }
    double ms = 0, cpu = 0;
    int rounds = 0, calls = 0;
    SfntStatus rc = 0;
    for (auto _ : state) {
        QuietStdout quiet;
        const int before = uglAutohintCallCount();
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        rc = glyfsave::save(stripped, hinted, UGL_OP_AUTOHINT).rc;
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpu += double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
        calls = uglAutohintCallCount() - before;
        ++rounds;
    }
    const double before = childCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int ttf = std::system(("ttfautohint '" + stripped + "' '" + theirs + "' > /dev/null 2>&1").c_str());
    const double ttfWall = ttf ? 0 : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double ttfCpu = ttf ? 0 : (childCpuSeconds() - before) * 1000;
    std::system(("rm -rf '" + dir + "'").c_str());
    if (rc)
        state.SkipWithError("the autohinted save failed");
    state.counters["hinter_calls"] = calls;
    state.counters["kyv_ms"] = ms / rounds;
    state.counters["kyv_cpu_ms"] = cpu / rounds;
    state.counters["ttfautohint_ms"] = ttfWall;
    state.counters["ttfautohint_cpu_ms"] = ttfCpu;
    // At most 0.5 meets the goal; processor times, less troubled by a busy
    // machine, beside the wall-clock ones.
    state.counters["share"] = ttfWall > 0 ? ms / rounds / ttfWall : 0;
    state.counters["cpu_share"] = ttfCpu > 0 ? cpu / rounds / ttfCpu : 0;
}

} // namespace

BENCHMARK(BM_SaveAutohintedBesideTtfautohint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
