// The GSUB, GPOS (and VORG) listings of a whole font, beside fontTools' ttx
// writing the same tables as XML, both timed in the same run. The listing
// flushes after every line, as it does for the user.
#include <benchmark/benchmark.h>

#include "sfntfile.h"
#include "ttcfile.h"
#include "ttdump.h"
#include "ttdumplayout.h"
#include "ttdumplisters.h"
#include "sfntnum.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct ListedFont {
    const char *path;
    int number;
    std::vector<const char *> tags;
};

const ListedFont kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, {"GSUB", "GPOS"}},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, {"GSUB", "GPOS", "VORG"}},
};

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ttxMilliseconds(const ListedFont &font)
{
    std::string cmd = "/usr/bin/python3 -m fontTools.ttx -q -y " + std::to_string(font.number);
    for (const char *tag : font.tags)
        cmd += std::string(" -t ") + tag;
    cmd += std::string(" -o /dev/null '") + font.path + "' >/dev/null 2>&1";
    const double start = now();
    if (std::system(cmd.c_str()) != 0)
        return 0;
    return now() - start;
}

void BM_LayoutListings(benchmark::State &state)
{
    const ListedFont &f = kFonts[state.range(0)];
    SfntFont *font = nullptr;
    TTCFont *ttc = nullptr;
    if (std::string(f.path).find(".ttc") != std::string::npos) {
        if (TTCRead(&ttc, f.path) == 0)
            font = ttc->header->fonts[f.number];
    } else if (SfntRead(&font, f.path) != 0) {
        SfntClose(&font);
    }
    if (!font) {
        state.SkipWithError("the font does not open");
        return;
    }
    // Beside the benchmark in its build folder: a listing runs to megabytes.
    const std::string listing = std::string(KYV_BENCH_SCRATCH) + "/listing-bench.txt";
    ttdumpGlyphNames = static_cast<char(*)[32]>(calloc(65536, 32));
    for (int g = 0; g < 65536; ++g)
        snprintf(ttdumpGlyphNames[g], 32, "GID%d", g);
    // The decoders' notes on what they do not take go nowhere while timed.
    fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    double ms = 0;
    int rounds = 0;
    struct stat st {};
    for (auto _ : state) {
        const double start = now();
        ttdumpHeader(font, listing.c_str());
        for (const char *tag : f.tags)
            ttdumpFindLister(SfntStringToTag(tag))->list(font, listing.c_str());
        ms += now() - start;
        ++rounds;
    }
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    stat(listing.c_str(), &st);
    const double ttx = ttxMilliseconds(f);
    state.counters["listing_ms"] = rounds ? ms / rounds : 0;
    state.counters["listing_mb"] = double(st.st_size) / 1e6;
    state.counters["ttx_ms"] = ttx;
    state.counters["ratio"] = rounds && ms > 0 ? ttx / (ms / rounds) : 0;
    if (!getenv("KYV_KEEP_LISTING"))
        unlink(listing.c_str());
    free(ttdumpGlyphNames);
    ttdumpGlyphNames = nullptr;
    if (ttc)
        TTCClose(&ttc);
    else
        SfntClose(&font);
}

} // namespace

BENCHMARK(BM_LayoutListings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
