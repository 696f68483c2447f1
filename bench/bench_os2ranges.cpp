// The range computation of the Unicode and Code Page pages on NotoSansCJK
// member 0 (44,810 mapped codes) beside fontTools' intersectUnicodeRanges on
// the same codes, both in the same run. check_ms is OS2CheckRanges,
// correcting, its report sent nowhere, the mean of the rounds; assigned_ms
// and sets_ms are two of its steps (the assigned codes of the 174 blocks by
// binary search, the 64 code-page sets built); fonttools_ms is the median of
// intersectUnicodeRanges timed inside python after a warm-up; ratio is
// fonttools_ms over check_ms, whose goal is at least 5.
#include <benchmark/benchmark.h>

#include "benchquiet.h"
#include "os2ranges.h"
#include "sfntcmap.h"
#include "sfntfile.h"
#include "ttcfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const kNoto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::vector<CmapMapping> fontCodes()
{
    std::vector<CmapMapping> codes;
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, kNoto) != 0 || !ttc)
        return codes;
    SfntTableEntry *entry = nullptr;
    CmapTable *cmap = nullptr;
    SfntFont *font = ttc->header->fonts[0];
    if (SfntFindTable(font, 0x636D6170, &entry) && SfntExtIntCmap(entry->data, &cmap, entry->length) <= 8001 &&
        cmap) {
        const int best = SfntCmapFindBestUnicodeSubtable(cmap);
        if (best >= 0)
            codes.assign(cmap->subtables[best].mappings.entries,
                         cmap->subtables[best].mappings.entries + cmap->subtables[best].mappings.count);
        SfntFreeCmap(&cmap);
    }
    TTCClose(&ttc);
    return codes;
}

double ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The codes and the script go to files of their own; python prints its median.
double fontToolsMs(const std::vector<CmapMapping> &codes)
{
    char codesPath[] = "/tmp/kyv-os2codes-XXXXXX", scriptPath[] = "/tmp/kyv-os2script-XXXXXX";
    const int a = mkstemp(codesPath), b = mkstemp(scriptPath);
    if (a < 0 || b < 0)
        return 0;
    close(a);
    close(b);
    if (FILE *f = std::fopen(codesPath, "w")) {
        for (const CmapMapping &m : codes)
            std::fprintf(f, "%u\n", m.code);
        std::fclose(f);
    }
    if (FILE *f = std::fopen(scriptPath, "w")) {
        std::fputs("import sys, time\n"
                   "from fontTools.ttLib.tables.O_S_2f_2 import intersectUnicodeRanges\n"
                   "codes = [int(l) for l in open(sys.argv[1])]\n"
                   "intersectUnicodeRanges(codes)\n"
                   "t = []\n"
                   "for i in range(9):\n"
                   "    s = time.perf_counter()\n"
                   "    intersectUnicodeRanges(codes)\n"
                   "    t.append(time.perf_counter() - s)\n"
                   "print(sorted(t)[4] * 1000)\n",
                   f);
        std::fclose(f);
    }
    const std::string cmd = std::string("/usr/bin/python3 ") + scriptPath + " " + codesPath + " 2>/dev/null";
    double result = 0;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &result) != 1)
            result = 0;
        pclose(pipe);
    }
    std::remove(codesPath);
    std::remove(scriptPath);
    return result;
}

void BM_OS2CheckRanges(benchmark::State &state)
{
    const std::vector<CmapMapping> codes = fontCodes();
    CmapMappingList list{uint32_t(codes.size()), uint32_t(codes.size()), const_cast<CmapMapping *>(codes.data())};
    double check = 0, assigned = 0, sets = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        std::vector<UnicodeRangeRow> rows(UnicodeRangeTable, UnicodeRangeTable + UnicodeRangeTableRows);
        Os2Record record{};
        record.version = 4;
        record.ulCodePageRange1 = 0x602E0001;
        int32_t totals[64], found[64];
        uint16_t changed = 0;
        {
            QuietStdout quiet;
            auto start = std::chrono::steady_clock::now();
            OS2CheckRanges(kNoto, &record, &list, 1, &changed, totals, found, rows.data(), int(rows.size()));
            check += ms(start);
            start = std::chrono::steady_clock::now();
            UnicodeRangeCountAssigned(rows.data(), int(rows.size()));
            assigned += ms(start);
            start = std::chrono::steady_clock::now();
            CodePageCharSets *built = CodePageCharSetsBuild();
            sets += ms(start);
            CodePageCharSetsFree(&built);
        }
        benchmark::DoNotOptimize(record.ulCodePageRange1);
        ++rounds;
    }
    const double fonttools = fontToolsMs(codes);
    state.counters["codes"] = double(codes.size());
    state.counters["check_ms"] = check / double(rounds);
    state.counters["assigned_ms"] = assigned / double(rounds);
    state.counters["sets_ms"] = sets / double(rounds);
    state.counters["fonttools_ms"] = fonttools;
    state.counters["ratio"] = check > 0 ? fonttools / (check / double(rounds)) : 0;
}
BENCHMARK(BM_OS2CheckRanges)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
