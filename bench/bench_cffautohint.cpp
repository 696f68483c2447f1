// Type 1 autohinting of every glyph of FreeSerif.otf beside psautohint
// hinting the whole font in the same run: autohint_glyph over each glyph's
// cubic outline at 15000 units as the glyph data builder hands it, and the
// whole CFF written with every glyph autohinted. The goal is a tenth of
// psautohint's time.
#include <benchmark/benchmark.h>

#include "benchquiet.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "t1hints.h"
#include "uglrepository.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// RUSAGE_CHILDREN counts only children that have ended and been waited for. std::system waits for
// its shell, so the difference between a reading before and one after it is the processor time of
// that command.
double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall-clock and processor milliseconds of one psautohint run over the font
// (its output removed), or 0 when it cannot run.
void psautohintMs(double *wall, double *cpu)
{
    const std::string out = "/tmp/kyv-bench-psautohint-" + std::to_string(getpid()) + ".otf";
    const double before = childCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    // The status is kept until the output file is removed, so a failed run leaves no partial font
    // behind either.
    const int rc = std::system(("psautohint '" + std::string(kFreeSerif) + "' -o '" + out + "' > /dev/null 2>&1").c_str());
    *wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    *cpu = (childCpuSeconds() - before) * 1000;
    std::remove(out.c_str());
    if (rc != 0)
        *wall = *cpu = 0;
}

// One glyph as the builder hands it to autohint_glyph.
struct Cubic {
    // The arrays are copies, so a glyph outlives the outline it was taken from. x, y and types
    // hold one entry per point, while table holds the whole contour capacity, because its size is
    // later passed to autohint_glyph as that capacity.
    std::vector<float> header;
    std::vector<int16_t> table, types;
    std::vector<float> x, y;
};

// The font's repository, with its side bearings; null when it cannot be read.
UGLRepository *freeSerif(SfntFont **font)
{
    *font = nullptr;
    // The font stays open on return, on failure too, and the caller closes it. A null result on
    // failure rests on uglDelete clearing r.
    SfntTableEntry *cff = nullptr, *hmtx = nullptr;
    UGLRepository *r = nullptr;
    // The tests stop at the first failure. SfntFindTable reports success as nonzero and the other
    // calls report it as 0, hence the mixed negations.
    if (SfntRead(font, kFreeSerif) || !SfntFindTable(*font, SfntStringToTag("CFF "), &cff)
        || !SfntFindTable(*font, SfntStringToTag("hmtx"), &hmtx) || uglExtIntCff(cff->data, cff->length, &r)
        || uglSetPackedMetrics(r, hmtx->data, hmtx->length, nullptr, 0))
        uglDelete(&r);
    return r;
}

void setParams(UGLRepository *r)
{
    // 10 and 500 are given in 15000 units and scaled to the font's 1000: about 0.67 and 33.3.
    uglSetAutohintParams(r, 15000, 0x3, 1000 * 10.0 / 15000, 1000 * 500.0 / 15000, 1000);
    for (int k = 0; k < 11; ++k)
        r->autohint.guidelines[k] = 0;
    // Guidelines are stored in 15000 units, so a height in font units is multiplied by 15: 450
    // becomes 6750. The entries not set here stay 0.
    r->autohint.guidelines[4] = 450 * 15;
    r->autohint.guidelines[6] = 662 * 15;
    r->autohint.guidelines[10] = -217 * 15;
}

// Prepares both inputs before the loop: the converted outlines for the direct calls, and a
// repository without hints for the whole write. Each round then times the two jobs apart, and
// psautohint runs once at the end, after the fonts are closed.
void BM_CffAutohintFreeSerifBesidePsautohint(benchmark::State &state)
{
    SfntFont *font = nullptr;
    UGLRepository *r = freeSerif(&font);
    if (!r) {
        SfntClose(&font);
        state.SkipWithError("the font cannot be read");
        return;
    }
    setParams(r);
    // The direct calls take their settings from the repository, and setParams gives b the same
    // ones below, so both measurements hint with equal parameters.
    AutohintParams params{uint32_t(r->autohint.flags), r->autohint.stemTolerance, r->autohint.stemLength,
                          r->autohint.bodySize, {}};
    for (int k = 0; k < 11; ++k)
        params.heights[k] = r->autohint.guidelines[k];
    std::vector<Cubic> glyphs;
    for (uint32_t g = 0; g < uglGetGlyphCount(r); ++g) {
        RwbCharacter *o = uglGetOutline(r, int(g), UGL_OUTLINE_PREPARED);
        // An outline that is missing, has no points or does not convert is left out, so the glyphs
        // counter can be lower than the font's glyph count.
        if (o && rwb_get_point_count(o) > 0 && rwb_convert(o, 15000, RWB_FORMAT_BE) == 0) {
            const int n = rwb_get_point_count(o);
            glyphs.push_back(Cubic{std::vector<float>(o->header, o->header + 100),
                                   std::vector<int16_t>(o->contours, o->contours + o->contourCapacity),
                                   std::vector<int16_t>(o->types, o->types + n), std::vector<float>(o->x, o->x + n),
                                   std::vector<float>(o->y, o->y + n)});
        }
        uglReleaseOutline(r, int(g), &o);
    }
    // The font without its hints, for the whole write.
    uint8_t *bare = nullptr;
    uint32_t bareLength = 0;
    {
        QuietStdout quiet;
        // Writing the font without hints and reading it back gives the autohinting write a source
        // that carries none of the original hints.
        uglIntExtCff(r, UGL_OP_NO_HINTS, &bare, &bareLength);
    }
    UGLRepository *b = nullptr;
    SfntTableEntry *hmtx = nullptr;
    // The result needs no test: freeSerif has already found this table in the same open font.
    SfntFindTable(font, SfntStringToTag("hmtx"), &hmtx);
    if (!bare || uglExtIntCff(bare, bareLength, &b) || uglSetPackedMetrics(b, hmtx->data, hmtx->length, nullptr, 0)) {
        std::free(bare);
        uglDelete(&b);
        uglDelete(&r);
        SfntClose(&font);
        state.SkipWithError("the unhinted font cannot be made");
        return;
    }
    setParams(b);
    // One hints object serves every call, so its count has to be read right after each call,
    // before the next glyph.
    T1Hints *hints = t1hints_new();
    int64_t failed = 0, hinted = 0;
    double ms = 0, cpu = 0, writeMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        QuietStdout quiet;
        const auto start = std::chrono::steady_clock::now();
        // std::clock counts the processor time of the whole process, so with several threads at
        // work it can exceed the wall-clock figure.
        const std::clock_t cpuStart = std::clock();
        for (const Cubic &glyph : glyphs) {
            // The call reorders the arrays: each round starts from the glyph as read.
            Cubic g = glyph;
            const int capacity = int(g.table.size());
            const float unit = 15000;
            const int status = autohint_glyph(g.header.data(), g.table.data(), &capacity, g.types.data(), g.x.data(),
                                              g.y.data(), &unit, &params, hints);
            failed += status != 0;
            hinted += hints->hint_count > 0;
            benchmark::DoNotOptimize(hints->hint_count);
        }
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpu += double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
        // A second clock keeps the whole write out of the hinting time. It covers hinting inside
        // the writer, encoding and freeing the bytes.
        const auto writeStart = std::chrono::steady_clock::now();
        uint8_t *bytes = nullptr;
        uint32_t length = 0;
        uglIntExtCff(b, UGL_OP_AUTOHINT, &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
        writeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - writeStart).count();
        ++rounds;
    }
    t1hints_delete(&hints);
    std::free(bare);
    uglDelete(&b);
    uglDelete(&r);
    SfntClose(&font);
    double psWall = 0, psCpu = 0;
    psautohintMs(&psWall, &psCpu);
    state.counters["glyphs"] = double(glyphs.size());
    // Failures add up over all rounds, so the division gives the number per round: 6 failures in 3
    // rounds show as 2.
    state.counters["failed"] = double(failed) / double(rounds);
    state.counters["hinted"] = double(hinted) / double(rounds);
    state.counters["kyv_ms"] = ms / rounds;
    state.counters["kyv_cpu_ms"] = cpu / rounds;
    state.counters["kyv_write_ms"] = writeMs / rounds;
    state.counters["psautohint_ms"] = psWall;
    state.counters["psautohint_cpu_ms"] = psCpu;
    // Below 0.1 meets the goal.
    state.counters["share"] = psWall > 0 ? ms / rounds / psWall : 0;
    // A write of 400 ms beside 8000 ms of psautohint gives 0.05. A 0 means that psautohint did not
    // run.
    state.counters["write_share"] = psWall > 0 ? writeMs / rounds / psWall : 0;
}

} // namespace

// One round is enough for the counters, which are averages per round. The time the framework
// prints covers hinting and writing together; only the counters separate them.
BENCHMARK(BM_CffAutohintFreeSerifBesidePsautohint)->Unit(benchmark::kMillisecond)->Iterations(1);
