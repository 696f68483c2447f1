// The outline checks over whole fonts: a display-only run of the improve
// back-end with every check on, against fontforge's validate on the same
// glyphs, and the insertion of missing extreme points into the cubic glyphs
// of FreeSerif, against fontforge's addExtrema. Both sides take the same
// glyphs: those FreeType gives contours that make a record (composites
// flattened), handed to fontforge by glyph index. fontforge is timed inside
// its own process, so start-up and loading are left out on both sides. The
// report lines go to /dev/null while the back-end runs. Counters: kyv_s and
// fontforge_s, their ratio, and the glyphs each side took; on a loaded
// machine the same in thread CPU time (kyv_cpu_s, fontforge_cpu_s,
// faster_cpu), which time slices taken by others do not inflate.
#include "glyphrecords.h"
#include "improvedriver.h"
#include "pythonrun.h"

#include "benchquiet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char *kValidateScript = R"PY(
import sys, time, fontforge
f = fontforge.open(sys.argv[1])
gids = set(int(v) for v in sys.argv[2].split(","))
glyphs = [g for g in f.glyphs() if g.originalgid in gids]
t, c = time.perf_counter(), time.thread_time()
for g in glyphs:
    g.validate(True)
print("%.3f %d %.3f" % (time.perf_counter() - t, len(glyphs), time.thread_time() - c))
)PY";

const char *kExtremaScript = R"PY(
import sys, time, fontforge
f = fontforge.open(sys.argv[1])
gids = set(int(v) for v in sys.argv[2].split(","))
glyphs = [g for g in f.glyphs() if g.originalgid in gids]
t, c = time.perf_counter(), time.thread_time()
for g in glyphs:
    g.addExtrema()
print("%.3f %d %.3f" % (time.perf_counter() - t, len(glyphs), time.thread_time() - c))
)PY";

// The records and their glyph indices, comma-separated.
std::vector<Record> fontRecords(const char *path, bool cubic, std::string *gids)
{
    std::vector<Record> out;
    eachFontRecord(path, cubic, [&](FT_UInt gid, Record r, FT_GlyphSlot) {
        out.push_back(std::move(r));
        *gids += (gids->empty() ? "" : ",") + std::to_string(gid);
    });
    return out;
}

ImproveParam everyCheck(int mode)
{
    ImproveParam p;
    improve_param_init(&p);
    p.extr_pnt_correction = p.tiny_contours = p.aligned_lines = p.double_points = p.double_contours = 1;
    p.channelize = p.inflections = p.fit_conic = p.sequence_of_contours = p.overlaps = p.open_contours = 1;
    p.start_point_correction = p.single_tangent_points = p.tangent_continuity = 1;
    p.mode = mode;
    return p;
}

double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// Seconds (and thread CPU seconds) the back-end takes over every glyph, each
// on a copy with room for what it inserts.
double runImprove(const std::vector<Record> &glyphs, const ImproveParam &p, double *cpu)
{
    *cpu = 0;
    std::vector<float> mx(1000), my(1000);
    std::vector<int32_t> mc(1000);
    double seconds = 0;
    QuietStdout quiet;
    for (const Record &g : glyphs) {
        Record work(rwb_clone(g.get()));
        const int n0 = rwb_get_point_count(work.get());
        if (rwb_resize_points(work.get(), 1, 2 * n0 + 16) != 0)
            continue;
        MarkerList markers{mx.data(), my.data(), mc.data(), 1000, 0};
        int n = n0, capacity = rwb_get_point_capacity(work.get());
        // The thread clock is a system call: it stays outside the wall time.
        const double c0 = threadSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        pivra_improver(rwb_kxytype(work.get()), rwb_get_header(work.get()), &n, rwb_get_types(work.get()),
                       rwb_get_x(work.get()), rwb_get_y(work.get()), &capacity, rwb_get_contours(work.get()),
                       rwb_get_contour_capacity(work.get()), nullptr, &p, float(rwb_get_unit(work.get(), 15000)),
                       &markers);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        *cpu += threadSeconds() - c0;
        benchmark::DoNotOptimize(markers.count);
    }
    return seconds;
}

void compare(benchmark::State &state, const char *path, bool cubic, const ImproveParam &p, const char *script)
{
    std::string gids;
    const std::vector<Record> glyphs = fontRecords(path, cubic, &gids);
    if (glyphs.empty()) {
        state.SkipWithError("font missing");
        return;
    }
    double seconds = 0, cpu = 0;
    for (auto _ : state)
        seconds = runImprove(glyphs, p, &cpu);
    std::string ff = runPython(script, {path, gids});
    if (const size_t nl = ff.rfind('\n'); nl != std::string::npos)
        ff = ff.substr(nl + 1);
    double ffSeconds = 0, ffCpu = 0;
    int ffDone = 0;
    if (std::sscanf(ff.c_str(), "%lf %d %lf", &ffSeconds, &ffDone, &ffCpu) != 3)
        state.SkipWithError(("fontforge: " + ff).c_str());
    state.counters["kyv_s"] = seconds;
    state.counters["fontforge_s"] = ffSeconds;
    state.counters["faster"] = seconds > 0 ? ffSeconds / seconds : 0;
    state.counters["kyv_cpu_s"] = cpu;
    state.counters["fontforge_cpu_s"] = ffCpu;
    state.counters["faster_cpu"] = cpu > 0 ? ffCpu / cpu : 0;
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["fontforge_glyphs"] = ffDone;
}

void displayOnly(benchmark::State &state, const char *path, bool cubic)
{
    compare(state, path, cubic, everyCheck(1), kValidateScript);
}

void extremePoints(benchmark::State &state, const char *path)
{
    ImproveParam p;
    improve_param_init(&p);
    p.extr_pnt_correction = 1;
    p.mode = 0;
    compare(state, path, true, p, kExtremaScript);
}

} // namespace

BENCHMARK_CAPTURE(displayOnly, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf", true)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(displayOnly, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(extremePoints, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
