// Contouring every glyph of a font by 20 units outward, overlaps removed,
// against fontforge's changeWeight(40) on the same font (python3-fontforge,
// timed inside its own process, so start-up and loading are left out on
// both sides). Both sides contour the glyphs fontforge takes, those not
// made of references, by their glyph ids. Counters: kyv_s
// and fontforge_s, their ratio, the glyphs each side contoured and the
// glyphs the back-end refused; kyv_all_s, all_glyphs and all_refused for
// every glyph with contours, composite ones flattened; each side's
// processor time and their ratio, and each timed set's page faults and
// switches to other work.
#include "contouringdrivers.h"
#include "glyphrecords.h"
#include "pythonrun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

const char *kFontForgeScript = R"PY(
import sys, time, fontforge
f = fontforge.open(sys.argv[1])
glyphs = [g for g in f.glyphs() if g.foreground and not g.references]
print("gids: " + " ".join(str(g.originalgid) for g in glyphs))
t, c = time.perf_counter(), time.process_time()
done = 0
for g in glyphs:
    try:
        g.changeWeight(40)
        done += 1
    except Exception:
        pass
print("%.3f %d %.3f" % (time.perf_counter() - t, done, time.process_time() - c))
)PY";

// The record of an outline as glyphRecord makes it, with each contour
// restarted at its first on-curve point (TrueType contours may start on a
// control point, which the records do not take) or, in a contour of
// quadratic controls alone, at the implied point between its last and
// first control. Null for a contour of fewer than three points.
Record benchRecord(const FT_Outline &o, bool cubic, int unit)
{
    std::vector<int16_t> t;
    std::vector<float> x, y;
    auto add = [&](int type, float px, float py) {
        t.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
    };
    int start = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int end = o.contours[c], n = end - start + 1;
        if (n < 3)
            return nullptr;
        int first = start;
        while (first <= end && !(o.tags[first] & 1))
            ++first;
        std::vector<int> order;
        for (int k = 0; k < n; ++k)
            order.push_back(start + (first - start + k) % n);
        const FT_Vector *p = o.points;
        float sx, sy;
        bool prevOn = true;
        if (first > end) {
            if (cubic)
                return nullptr;
            order.assign(size_t(n), 0);
            for (int k = 0; k < n; ++k)
                order[size_t(k)] = start + k;
            sx = float(p[end].x + p[start].x) / 2;
            sy = float(p[end].y + p[start].y) / 2;
            add(12, sx, sy);
        } else {
            sx = float(p[first].x);
            sy = float(p[first].y);
            add(12, sx, sy);
            order.erase(order.begin());
        }
        int prev = first > end ? -1 : first;
        for (const int i : order) {
            const bool on = o.tags[i] & 1;
            if (!cubic && !on && !prevOn && prev >= 0)
                add(13, float(p[prev].x + p[i].x) / 2, float(p[prev].y + p[i].y) / 2);
            add(on ? 13 : 14, float(p[i].x), float(p[i].y));
            prevOn = on;
            prev = i;
        }
        add(13, sx, sy);
        start = end + 1;
    }
    Record r(rwb_new());
    rwb_set_unit(r.get(), unit);
    rwb_set_points(r.get(), int(t.size()), t.data(), x.data(), y.data());
    rwb_set_format(r.get(), cubic ? RWB_FORMAT_BE : RWB_FORMAT_QQ);
    rwb_update_header(r.get(), 0, 1);
    return r;
}

// The glyphs with contours as records in the font's units: those of gids,
// or every one when gids is empty (composite glyphs flattened).
std::vector<Record> fontRecords(const char *path, bool cubic, const std::vector<int> &gids)
{
    std::vector<Record> out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        std::vector<int> all;
        for (FT_Long gid = 0; gid < face->num_glyphs; ++gid)
            all.push_back(int(gid));
        for (const int gid : gids.empty() ? all : gids) {
            if (gid < 0 || gid >= face->num_glyphs
                || FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0
                || face->glyph->outline.n_contours == 0)
                continue;
            if (Record r = benchRecord(face->glyph->outline, cubic, face->units_per_EM))
                out.push_back(std::move(r));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What one timed set cost besides its wall-clock seconds: the processor
// time of the contouring alone, and the page faults and the involuntary
// switches to other work of the whole set (copies of the records
// included), which tell a slow set's own cost from the machine's load.
struct SetCost {
    double cpu = 0;
    long faults = 0, preempted = 0;
};

// The seconds rwb_contouring takes over glyphs; refused counts its
// failures.
double contourAll(const std::vector<Record> &glyphs, int *refused, SetCost *cost)
{
    CN_PARAM p = CN_PARAM::defaults();
    p.contour1x = p.contour1y = 20;
    p.keep_original = 0;
    p.keep_baseline = 0;
    const std::vector<int> flags(4096, 1);
    double seconds = 0;
    *refused = 0;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    *cost = SetCost{};
    for (const Record &g : glyphs) {
        Record work(rwb_clone(g.get()));
        const double c0 = threadSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        *refused += rwb_contouring(work.get(), 0, &p, flags.data()) != 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cost->cpu += threadSeconds() - c0;
        benchmark::DoNotOptimize(work->x);
    }
    getrusage(RUSAGE_SELF, &after);
    cost->faults = after.ru_minflt + after.ru_majflt - before.ru_minflt - before.ru_majflt;
    cost->preempted = after.ru_nivcsw - before.ru_nivcsw;
    return seconds;
}

void contourFont(benchmark::State &state, const char *path, bool cubic)
{
    // fontforge names the glyphs it contours (those not made of
    // references) on the line "gids: ..."; its figures are the last line,
    // after what it reports on standard error as it goes.
    const std::string ff = runPython(kFontForgeScript, {path});
    std::vector<int> gids;
    if (const size_t at = ff.find("gids:"); at != std::string::npos) {
        const size_t end = ff.find('\n', at);
        std::istringstream in(ff.substr(at + 5, end == std::string::npos ? end : end - at - 5));
        for (int g; in >> g;)
            gids.push_back(g);
    }
    const std::string last = ff.substr(ff.rfind('\n') == std::string::npos ? 0 : ff.rfind('\n') + 1);
    double ffSeconds = 0, ffCpu = 0;
    int ffDone = 0;
    if (std::sscanf(last.c_str(), "%lf %d %lf", &ffSeconds, &ffDone, &ffCpu) != 3 || gids.empty()) {
        state.SkipWithError(("fontforge: " + last).c_str());
        return;
    }
    const std::vector<Record> glyphs = fontRecords(path, cubic, gids);
    const std::vector<Record> every = fontRecords(path, cubic, {});
    if (glyphs.empty()) {
        state.SkipWithError("font missing");
        return;
    }
    double seconds = 0, allSeconds = 0;
    int refused = 0, allRefused = 0;
    SetCost cost, allCost;
    for (auto _ : state) {
        seconds = contourAll(glyphs, &refused, &cost);
        allSeconds = contourAll(every, &allRefused, &allCost);
    }
    state.counters["kyv_s"] = seconds;
    state.counters["fontforge_s"] = ffSeconds;
    state.counters["faster"] = seconds > 0 ? ffSeconds / seconds : 0;
    state.counters["kyv_cpu_s"] = cost.cpu;
    state.counters["fontforge_cpu_s"] = ffCpu;
    state.counters["faster_cpu"] = cost.cpu > 0 ? ffCpu / cost.cpu : 0;
    state.counters["faults"] = double(cost.faults);
    state.counters["preempted"] = double(cost.preempted);
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["fontforge_glyphs"] = ffDone;
    state.counters["refused"] = refused;
    state.counters["kyv_all_s"] = allSeconds;
    state.counters["all_glyphs"] = double(every.size());
    state.counters["all_refused"] = allRefused;
    state.counters["kyv_all_cpu_s"] = allCost.cpu;
    state.counters["all_faults"] = double(allCost.faults);
    state.counters["all_preempted"] = double(allCost.preempted);
}

} // namespace

BENCHMARK_CAPTURE(contourFont, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(contourFont, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf", true)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
