// The vertical metrics listings of the first member of the CJK collection
// ('vhea' and all 65535 'vmtx' rows) beside fontTools' ttx of the same two
// tables, both timed in the same run.
#include <benchmark/benchmark.h>

#include "aattables.h"
#include "sfntfile.h"
#include "ttcfile.h"
#include "ttdump.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Wall-clock milliseconds of ttx over 'vhea' and 'vmtx' of member 0; 0 when it fails.
double ttxMs(const std::string &out)
{
    const char *python = getenv("KYV_PYTHON");
    const std::string command = std::string(python && *python ? python : "/usr/bin/python3")
        + " -m fontTools.ttx -q -y 0 -t vhea -t vmtx -o '" + out + "' '" + kNotoCjk + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int rc = system(command.c_str());
    const double ms = msSince(start);
    return rc == 0 ? ms : 0;
}

void BM_ListingCjkVerticalMetrics(benchmark::State &state)
{
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, kNotoCjk)) {
        state.SkipWithError("no CJK collection installed");
        return;
    }
    char dir[] = "/tmp/kyv-aat-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        TTCClose(&ttc);
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string listing = std::string(dir) + "/listing.txt", ttx = std::string(dir) + "/out.ttx";
    SfntFont *font = ttc->header->fonts[0];
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (ttdumpHeader(font, listing.c_str()) || ttdumpVhea(font, listing.c_str())
            || ttdumpVmtx(font, listing.c_str()))
            state.SkipWithError("the listing failed");
        total += msSince(start);
    }
    TTCClose(&ttc);
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    const double theirs = ttxMs(ttx);
    state.counters["kyv_ms"] = ours;
    state.counters["fonttools_ms"] = theirs;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    unlink(listing.c_str());
    unlink(ttx.c_str());
    rmdir(dir);
}
BENCHMARK(BM_ListingCjkVerticalMetrics)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
