// The metric exports' services: the kerning pairs of FreeSerif's GPOS beside
// fontTools expanding the same pair adjustments by the same rules
// (tests/data/metricsoracle.py), both timed in the same run from the font's
// GPOS bytes (the font's loading left out); and the ZFM file of NotoSansCJK's first member (CFF boxes).
#include <benchmark/benchmark.h>

#include "metricskern.h"
#include "metricszfm.h"
#include "sfntfile.h"
#include "ttcfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const char *python()
{
    const char *p = getenv("KYV_PYTHON");
    return p && *p ? p : "/usr/bin/python3";
}

// Median milliseconds of the fontTools expansion: the GPOS table decompiled
// and its pairs expanded, in a font opened beforehand (the font's loading
// left out, as ours is); 0 without fontTools.
double fontToolsPairsMs(const char *font)
{
    const std::string command = std::string(python()) +
        " -c 'import sys, time, statistics\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "import metricsoracle\n"
        "from fontTools.ttLib import TTFont\n"
        "t = []\n"
        "for i in range(6):\n"
        "    f = TTFont(sys.argv[2])\n"
        "    s = time.perf_counter(); metricsoracle.gpos_pairs(f); t.append(time.perf_counter() - s)\n"
        "print(statistics.median(t[1:]) * 1000)' '" KYV_SOURCE_DATA "' '" + std::string(font) + "' 2>/dev/null";
    double ms = 0;
    if (FILE *p = popen(command.c_str(), "r")) {
        if (fscanf(p, "%lf", &ms) != 1)
            ms = 0;
        pclose(p);
    }
    return ms;
}

// The notices of the extraction and the file notes of the ZFM writer go to
// /dev/null while they run.
struct Quiet {
    int out = dup(1), err = dup(2);
    Quiet()
    {
        fflush(stdout);
        fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Quiet()
    {
        fflush(stdout);
        fflush(stderr);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
    }
};

void BM_KerningPairsFreeSerif(benchmark::State &state)
{
    const char *path = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
    SfntFont *font = nullptr;
    if (SfntRead(&font, path) != 0) {
        state.SkipWithError("FreeSerif.otf does not open");
        return;
    }
    double total = 0;
    int pairs = 0;
    for (auto _ : state) {
        KerningPairList list;
        kern_list_init(&list);
        const auto start = std::chrono::steady_clock::now();
        {
            Quiet quiet;
            get_kern_values_from_gpos(font, &list, nullptr);
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        pairs = list.count;
        kern_list_free(&list);
    }
    SfntClose(&font);
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    const double theirs = fontToolsPairsMs(path);
    state.counters["kyv_ms"] = ours;
    state.counters["fonttools_ms"] = theirs;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    state.counters["pairs"] = pairs;
}

void BM_ZfmNotoSansCjk(benchmark::State &state)
{
    const char *path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, path) != 0) {
        state.SkipWithError("NotoSansCJK-Regular.ttc does not open");
        return;
    }
    const std::string out = "/tmp/kyv-zfm-bench-" + std::to_string(getpid()) + ".zfm";
    double total = 0;
    for (auto _ : state) {
        std::remove(out.c_str());
        int status = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            Quiet quiet;
            ttf2zfm(1, path, ttc->header->fonts[0], out.c_str(), &status);
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    std::remove(out.c_str());
    TTCClose(&ttc);
    state.counters["kyv_ms"] = state.iterations() ? total / double(state.iterations()) : 0;
}

} // namespace

BENCHMARK(BM_KerningPairsFreeSerif)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ZfmNotoSansCjk)->Unit(benchmark::kMillisecond)->Iterations(50);
