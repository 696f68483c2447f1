// The glyph listings beside fontTools' ttx of 'glyf', both timed in the same
// run: every glyph of DejaVuSans with its points and instructions, and the
// short character listing of the first member of uming.ttc (ttx with 'hmtx'
// as well, whose metrics that listing shows).
#include <benchmark/benchmark.h>

#include "sfntfile.h"
#include "ttcfile.h"
#include "ttdump.h"
#include "ttdumpglyphs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Wall-clock milliseconds of fontTools' ttx over the tables; 0 when it fails.
double ttxMs(const char *font, const std::vector<std::string> &tags, int member, const std::string &out)
{
    const char *python = getenv("KYV_PYTHON");
    std::string command = std::string(python && *python ? python : "/usr/bin/python3") + " -m fontTools.ttx -q -o '"
        + out + "'";
    if (member >= 0)
        command += " -y " + std::to_string(member);
    for (const std::string &t : tags)
        command += " -t '" + t + "'";
    command += std::string(" '") + font + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int rc = system(command.c_str());
    const double ms = msSince(start);
    std::remove(out.c_str());
    return rc == 0 ? ms : 0;
}

// Runs the listing per round, then ttx once; our milliseconds per round
// beside fontTools', the listing's size in megabytes.
template <typename List>
void run(benchmark::State &state, SfntFont *font, List list, const char *path, const std::vector<std::string> &tags,
         int member)
{
    // Beside the benchmark in its build folder: the listings run to megabytes.
    const std::string listing = std::string(KYV_BENCH_SCRATCH) + "/glyph-listing-bench.txt";
    const std::string ttx = std::string(KYV_BENCH_SCRATCH) + "/glyph-listing-bench.ttx";
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (ttdumpHeader(font, listing.c_str()) || list(font, listing.c_str())) {
            state.SkipWithError("the listing failed");
            break;
        }
        total += msSince(start);
    }
    struct stat st {};
    stat(listing.c_str(), &st);
    std::remove(listing.c_str());
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    const double theirs = ttxMs(path, tags, member, ttx);
    state.counters["kyv_ms"] = ours;
    state.counters["fonttools_ms"] = theirs;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    state.counters["listing_mb"] = double(st.st_size) / 1e6;
}

void BM_GlyphListingDejaVuAllGlyphs(benchmark::State &state)
{
    SfntFont *font = nullptr;
    if (SfntRead(&font, kDejaVuSans)) {
        state.SkipWithError("DejaVuSans.ttf cannot be read");
        return;
    }
    run(state, font, ttdumpAllGlyphs, kDejaVuSans, {"glyf"}, -1);
    SfntClose(&font);
}

void BM_GlyphListingUmingSummary(benchmark::State &state)
{
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, kUming)) {
        state.SkipWithError("uming.ttc cannot be read");
        return;
    }
    run(state, ttc->header->fonts[0], ttdumpGlyphSummary, kUming, {"glyf", "hmtx"}, 0);
    TTCClose(&ttc);
}

} // namespace

BENCHMARK(BM_GlyphListingDejaVuAllGlyphs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GlyphListingUmingSummary)->Unit(benchmark::kMillisecond)->Iterations(5);
