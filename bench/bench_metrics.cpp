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
#include <vector>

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

// A class pair of class 0 against class 0 in a font of 65535 glyphs: the
// extraction fills the list to its limit of 2^24 pairs and stops.
void BM_KerningPairsAtTheLimit(benchmark::State &state)
{
    const uint16_t words[] = {
        1, 0, 10, 30, 44,                   // GPOS header
        1, 0x6C61, 0x746E, 8, 4, 0, 0, 0xFFFF, 1, 0, // script list: latn, default language system
        1, 0x6B65, 0x726E, 8, 0, 1, 0,      // feature list: kern naming lookup 0
        1, 4, 2, 0, 1, 8,                   // lookup list, lookup 0: type 2, one subtable
        2, 18, 4, 0, 28, 28, 1, 1, 0xFFFF,  // class pairs, value format 4, one class pair of -1
        2, 1, 0, 65534, 0,                  // coverage: glyphs 0 to 65534
        2, 0,                               // class definition without ranges
    };
    std::vector<uint8_t> gpos;
    for (uint16_t w : words) {
        gpos.push_back(uint8_t(w >> 8));
        gpos.push_back(uint8_t(w));
    }
    std::vector<uint8_t> maxp = {0, 0, 0x50, 0, 0xFF, 0xFF};
    SfntTableEntry entries[2] = {};
    entries[0].tag = 0x47504F53; // 'GPOS'
    entries[0].data = gpos.data();
    entries[0].length = uint32_t(gpos.size());
    entries[1].tag = 0x6D617870; // 'maxp'
    entries[1].data = maxp.data();
    entries[1].length = 6;
    SfntDirectory dir{};
    dir.entries = entries;
    dir.numTables = 2;
    SfntFont font{};
    font.directory = &dir;
    int pairs = 0, result = 0;
    for (auto _ : state) {
        KerningPairList list;
        kern_list_init(&list);
        result = get_kern_values_from_gpos(&font, &list, nullptr);
        pairs = list.count;
        kern_list_free(&list);
    }
    state.counters["pairs"] = pairs;
    state.counters["result"] = result;
}

} // namespace

BENCHMARK(BM_KerningPairsAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KerningPairsFreeSerif)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ZfmNotoSansCjk)->Unit(benchmark::kMillisecond)->Iterations(50);
