// Overlap removal (Hidden Lines, union) over every glyph of a font, the
// glyphs converted to ZR points beforehand.
#include "hlglyphs.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The conversion to ZR points happens here, ahead of any timing, so the benchmark loop measures
// only the copying and the union. An empty result is what removeOverlaps takes for a missing font.
std::vector<ZrOutline> fontZr(const char *path)
{
    std::vector<ZrOutline> out;
    forEachGlyphZr(path, 1, [&](int, const ZrOutline &z) { out.push_back(z); });
    return out;
}

void removeOverlaps(benchmark::State &state, const char *path)
{
    const std::vector<ZrOutline> glyphs = fontZr(path);
    if (glyphs.empty()) {
        state.SkipWithError("font missing");
        return;
    }
    int failed = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports failures for one pass over the font and does
        // not grow with the iteration count.
        failed = 0;
        for (const ZrOutline &g : glyphs) {
            // Each union works on its own copy, so every pass starts from the same converted
            // outline. The cost of the copy is part of the measured time.
            ZrOutline z = g;
            failed += hlHiddenLines(z) != 0;
            // Keeps the compiler from discarding the result as unused.
            benchmark::DoNotOptimize(z.x.data());
        }
    }
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["failed"] = failed;
}

} // namespace

BENCHMARK_CAPTURE(removeOverlaps, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(removeOverlaps, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(removeOverlaps, InterVariable, "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);

// The hidden-lines back-end's union (rwb_hidden_lines, mode 3) on every
// glyph of a font as its outline record (QQ for TrueType, BE for CFF, every
// contour selected), beside fontforge's removeOverlap on the same glyphs,
// timed in the same run by bench/fontforge_remove_overlap.py.
#include "benchpaths.h"
#include "hlrecordglyphs.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

namespace {

// Processor time of the whole process, all threads included, in milliseconds: 1 s and 250000000 ns
// give 1250.0. Only differences between two calls are meaningful here.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Loads each glyph in unscaled font units and skips those that fail to load or have no contours,
// such as a space. An empty vector means that FreeType or the font could not be opened, or that no
// glyph qualified.
std::vector<HlRecord> fontRecords(const char *path)
{
    std::vector<HlRecord> out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        const std::string p = path;
        // The curve type is chosen by the file name alone: a lower-case ".otf" ending gives cubic
        // records, anything else quadratic ones. The path needs at least four characters, or
        // compare throws std::out_of_range.
        const bool cubic = p.compare(p.size() - 4, 4, ".otf") == 0;
        for (int gid = 0; gid < int(face->num_glyphs); ++gid)
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0
                && face->glyph->outline.n_contours > 0)
                out.push_back(hlGlyphRecord(face->glyph->outline, cubic, int(face->units_per_EM)));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// fontforge's wall-clock and processor milliseconds; zeros when it cannot run.
std::pair<double, double> fontforgeMs(const char *font)
{
    const std::string command = std::string("/usr/bin/python3 ") + KYV_BENCH_DIR + "/fontforge_remove_overlap.py '" + font
                                + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {0, 0};
    double wall = 0, cpu = 0;
    int glyphs = 0;
    if (fscanf(pipe, "%lf %lf %d", &wall, &cpu, &glyphs) != 3)
        wall = cpu = 0;
    // The numbers count only if the script also exits with status 0; a failure after printing
    // still yields zeros.
    return pclose(pipe) == 0 ? std::make_pair(wall, cpu) : std::make_pair(0.0, 0.0);
}

void hiddenLinesUnion(benchmark::State &state, const char *path)
{
    const std::vector<HlRecord> glyphs = fontRecords(path);
    if (glyphs.empty()) {
        state.SkipWithError("font missing");
        return;
    }
    HlRecord work(rwb_new());
    int failed = 0;
    double wall = 0, cpu = 0;
    // The QQ path's listing of every point goes where the program's
    // standard output would, here nowhere.
    fflush(stdout);
    // Descriptor 1 is duplicated so that the real output can be put back after each pass. The
    // flush before it sends text already buffered to the real output, not to /dev/null.
    const int saved = dup(1), null = open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        dup2(null, 1);
        failed = 0;
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = cpuMs();
        for (const HlRecord &g : glyphs) {
            // No selection flags: every contour.
            rwb_copy(work.get(), g.get());
            // One work record is reused for all glyphs and refilled by rwb_copy, so the records in
            // glyphs stay untouched for the next pass.
            failed += rwb_hidden_lines(work.get(), 3) != 0;
        }
        // The flush must come before descriptor 1 is restored, or the buffered tail of the listing
        // would land in the benchmark's report. It also falls inside the timed span.
        fflush(stdout);
        cpu = cpuMs() - c0;
        wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
        dup2(saved, 1);
    }
    close(null);
    close(saved);
    const auto ff = fontforgeMs(path);
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["failed"] = failed;
    state.counters["kyv_ms"] = wall;
    state.counters["kyv_cpu_ms"] = cpu;
    state.counters["fontforge_ms"] = ff.first;
    state.counters["fontforge_cpu_ms"] = ff.second;
    // Above 1 means fontforge took longer: 1200 ms against 300 ms gives 4. A fontforge run that
    // failed leaves 0.
    state.counters["ratio"] = wall > 0 ? ff.first / wall : 0;
    state.counters["ratio_cpu"] = cpu > 0 ? ff.second / cpu : 0;
}

} // namespace

BENCHMARK_CAPTURE(hiddenLinesUnion, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hiddenLinesUnion, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
