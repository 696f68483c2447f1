// Every point of every glyph of FreeSerif moved orthogonally onto the
// nearest of 20 straight guidelines through rwb_gl_adjust, against shapely
// finding the nearest point of the same 20 lines for the same points
// (project and interpolate on each line; timed inside its own process after
// the points are read, so start-up and parsing are left out on both sides).
// Counters: kyv_ms and shapely_ms for the whole font, their ratio, points.
#include "glyphrecords.h"
#include "guidelinedrivers.h"
#include "pythonrun.h"
#include "rwbselect.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// The 20 guidelines: seven horizontals, seven verticals, six diagonals
// through (x, y) at the angle in degrees.
const float kHorizontal[] = {-200, 0, 150, 300, 450, 600, 750};
const float kVertical[] = {0, 100, 200, 300, 400, 500, 600};
const float kDiagonal[][3] = {{0, 0, 30}, {0, 0, 60}, {300, 0, 75}, {300, 300, 120}, {0, 500, 150}, {600, 0, 100}};

const char *kShapelyScript = R"PY(
import sys, time, math
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
from shapely.geometry import LineString, Point
f = TTFont(sys.argv[1]); gs = f.getGlyphSet()
pts = []
for n in f.getGlyphOrder():
    pen = RecordingPen(); gs[n].draw(pen)
    for op, args in pen.value:
        pts.extend(Point(p) for p in args)
lines = [LineString([(-1e5, y), (1e5, y)]) for y in (-200, 0, 150, 300, 450, 600, 750)]
lines += [LineString([(x, -1e5), (x, 1e5)]) for x in (0, 100, 200, 300, 400, 500, 600)]
for x, y, a in ((0, 0, 30), (0, 0, 60), (300, 0, 75), (300, 300, 120), (0, 500, 150), (600, 0, 100)):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    lines.append(LineString([(x - 1e5 * c, y - 1e5 * s), (x + 1e5 * c, y + 1e5 * s)]))
best = None
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    for p in pts:
        near = min(lines, key=lambda l: l.distance(p))
        near.interpolate(near.project(p))
    s = time.perf_counter() - t
    best = s if best is None or s < best else best
print("%.6f %d" % (best, len(pts)))
)PY";

std::vector<Record> fontGlyphs(const char *path)
{
    std::vector<Record> all;
    eachFontRecord(path, true, [&](FT_UInt, Record r, FT_GlyphSlot) {
        // Drawing and record coordinates alike, as fontTools gives them.
        rwb_set_lsb(r.get(), double(rwb_get_xmin(r.get())));
        all.push_back(std::move(r));
    });
    return all;
}

void adjustFont(benchmark::State &state)
{
    const std::vector<Record> glyphs = fontGlyphs(kFreeSerif);
    if (glyphs.empty()) {
        state.SkipWithError("font missing");
        return;
    }
    ZovGuidelines set;
    std::memset(&set, 0, sizeof set);
    guidelines_defaults(&set);
    for (float y : kHorizontal)
        guidelines_add_horizontal(&set, y);
    for (float x : kVertical)
        guidelines_add_vertical(&set, x);
    for (const auto &d : kDiagonal) {
        const double a = d[2] * 3.14159265358979 / 180;
        guidelines_add_diagonal(&set, d[0], d[1], d[0] + float(100 * std::cos(a)), d[1] + float(100 * std::sin(a)));
    }
    ZovGlAdjustParam p;
    gladjust_defaults(&p);
    p.mode = 3;
    double best = 0;
    long points = 0;
    for (auto _ : state) {
        std::vector<Record> copies;
        copies.reserve(glyphs.size());
        for (const Record &g : glyphs) {
            copies.emplace_back(rwb_clone(g.get()));
            rwb_selection(copies.back().get(), RWB_SELECTION_ALL);
        }
        points = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (Record &r : copies) {
            rwb_gl_adjust(r.get(), &set, &p);
            points += rwb_get_point_count(r.get());
            benchmark::DoNotOptimize(r->x);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = best == 0 || ms < best ? ms : best;
    }
    guidelines_clear(&set);
    const std::string out = runPython(kShapelyScript, {kFreeSerif, "2"});
    double pySeconds = 0;
    long pyPoints = 0;
    if (std::sscanf(out.c_str(), "%lf %ld", &pySeconds, &pyPoints) != 2)
        state.SkipWithError(("shapely: " + out).c_str());
    state.counters["kyv_ms"] = best;
    state.counters["shapely_ms"] = pySeconds * 1000;
    state.counters["faster"] = best > 0 ? pySeconds * 1000 / best : 0;
    state.counters["points"] = double(points);
    state.counters["shapely_points"] = double(pyPoints);
}

} // namespace

BENCHMARK(adjustFont)->Unit(benchmark::kMillisecond)->Iterations(3);
