// The cutting tools on real glyphs, read through our CFF reader as BE
// records of 1000 units:
// - one I-cut (a line across the middle of the glyph's box), one T-cut (two
//   on-curve points a quarter and three quarters round its longest
//   contour) and one X-cut (a crossing found once, untimed) on the glyph of
//   NotoSansCJK-Regular.ttc member 0 with the most points; the goal is at
//   most 5 ms each. Counters: cut_ms (best of the rounds), status, points.
// - the same I-cut of every FreeSerif.otf glyph, beside shapely taking the
//   same flattened glyphs (every cubic within 0.5 unit) apart with the same
//   line widened to a band of 1 unit (difference), timed inside its own
//   process after the outlines are read and flattened. Counters: kyv_ms,
//   shapely_ms, faster (shapely's time over ours), glyphs, cut (glyphs
//   whose cut succeeded).
#include "cffbuild.h"
#include "cfffixtures.h"
#include "cffoutline.h"
#include "idiscondriver.h"
#include "pythonrun.h"
#include "rwbcharacter.h"
#include "rwbpath.h"
#include "tdiscondriver.h"
#include "xdiscondriver.h"

#include "benchquiet.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
constexpr int kUnit = 1000;

struct Glyph {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    int capacity = 0; // the record's, as the tool hands it over
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int n() const { return int(t.size()); }
};

std::vector<Glyph> fontGlyphs(const char *path, uint32_t face)
{
    std::vector<Glyph> all;
    const Bytes cff = cffTableOf(readFileBytes(path), face);
    CffBuildContext *c = nullptr;
    if (cff.empty() || cffBuildOpen(cff.data(), uint32_t(cff.size()), &c) != 0)
        return all;
    RwbCharacter *rec = rwb_new();
    for (int g = 0; g < cffBuildGlyphCount(c); ++g) {
        rwb_path_begin(rec);
        rwb_set_format(rec, 2);
        rwb_set_unit(rec, kUnit);
        const bool read = cffReadGlyphToRwb(c, g, rec) == 0;
        rwb_path_end(rec);
        const int n = rwb_get_point_count(rec);
        if (!read || n < 4)
            continue;
        Glyph q;
        q.t.assign(rec->types, rec->types + n);
        q.x.assign(rec->x, rec->x + n);
        q.y.assign(rec->y, rec->y + n);
        q.capacity = std::max(rwb_get_point_capacity(rec), n);
        q.xmin = *std::min_element(q.x.begin(), q.x.end());
        q.xmax = *std::max_element(q.x.begin(), q.x.end());
        q.ymin = *std::min_element(q.y.begin(), q.y.end());
        q.ymax = *std::max_element(q.y.begin(), q.y.end());
        all.push_back(std::move(q));
    }
    rwb_delete(&rec);
    cffBuildClose(&c);
    return all;
}

// A work copy with the record's capacity.
struct Work {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    std::vector<int32_t> sel;
    int count = 0;
    void load(const Glyph &g)
    {
        t.assign(size_t(g.capacity), 0);
        x.assign(t.size(), 0);
        y.assign(t.size(), 0);
        std::copy(g.t.begin(), g.t.end(), t.begin());
        std::copy(g.x.begin(), g.x.end(), x.begin());
        std::copy(g.y.begin(), g.y.end(), y.begin());
        sel.assign(t.size(), 0);
        count = g.n();
    }
};

int icut(const Glyph &g, Work &w)
{
    const float y = (g.ymin + g.ymax) / 2, x1 = g.xmin - 10, x2 = g.xmax + 10, offset = 0;
    const int overlap = 20, capacity = g.capacity;
    return pivra_idisconnector(2, IDISC_LINE_CUT, nullptr, &offset, &x1, &y, &x2, &y, &overlap,
                               &w.count, &capacity, w.t.data(), w.x.data(), w.y.data(),
                               w.sel.data(), kUnit);
}

// The two on-curve points of the longest contour a quarter and three
// quarters of the way round it, selected.
void selectTwo(const Glyph &g, std::vector<int32_t> &sel)
{
    int best = 0, bestLen = 0;
    for (int f = 0; f < g.n();) {
        int l = f + 1;
        while (l < g.n() && g.t[size_t(l)] != 12)
            ++l;
        if (l - f > bestLen) {
            best = f;
            bestLen = l - f;
        }
        f = l;
    }
    for (int q : {1, 3}) {
        int i = best + q * bestLen / 4;
        while (i < best + bestLen - 1 && g.t[size_t(i)] != 13)
            ++i;
        sel[size_t(i)] = 1;
    }
}

struct XPick {
    float mx = 0, my = 0;
    bool found = false;
};

// A point inside a crossing of the glyph: the first of a grid over its box
// where the X-cut succeeds.
XPick findCrossing(const Glyph &g)
{
    XPick p;
    Work w;
    QuietStdout quiet;
    for (int j = 1; j < 24 && !p.found; ++j)
        for (int i = 1; i < 24 && !p.found; ++i) {
            float mx = g.xmin + (g.xmax - g.xmin) * float(i) / 24;
            float my = g.ymin + (g.ymax - g.ymin) * float(j) / 24;
            w.load(g);
            if (pivra_xdisconnector(2, &w.count, w.t.data(), w.x.data(), w.y.data(), g.capacity,
                                    &mx, &my, w.sel.data(), kUnit)
                == 0)
                p = {mx, my, true};
        }
    return p;
}

// 0 I-cut, 1 T-cut, 2 X-cut.
void BM_CutLargestCjkGlyph(benchmark::State &state)
{
    const std::vector<Glyph> glyphs = fontGlyphs(kCjk, 0);
    if (glyphs.empty()) {
        state.SkipWithError("the CJK collection cannot be read");
        return;
    }
    const Glyph &g = *std::max_element(glyphs.begin(), glyphs.end(),
                                       [](const Glyph &a, const Glyph &b) { return a.n() < b.n(); });
    const int which = int(state.range(0));
    XPick pick;
    if (which == 2) {
        pick = findCrossing(g);
        if (!pick.found) {
            state.SkipWithError("no crossing found in the glyph");
            return;
        }
    }
    Work w;
    double best = 0;
    int status = -1;
    for (auto _ : state) {
        w.load(g);
        if (which == 1)
            selectTwo(g, w.sel);
        float mx = pick.mx, my = pick.my;
        const float cx = (g.xmin + g.xmax) / 2, cy = (g.ymin + g.ymax) / 2;
        QuietStdout quiet;
        const auto t0 = std::chrono::steady_clock::now();
        if (which == 0)
            status = icut(g, w);
        else if (which == 1)
            status = pivra_tdisconnector(2, &cx, &cy, &w.count, w.t.data(), w.x.data(),
                                         w.y.data(), g.capacity, w.sel.data(), 20, kUnit);
        else
            status = pivra_xdisconnector(2, &w.count, w.t.data(), w.x.data(), w.y.data(),
                                         g.capacity, &mx, &my, w.sel.data(), kUnit);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ms / 1000);
        best = best == 0 || ms < best ? ms : best;
        benchmark::DoNotOptimize(w.x.data());
    }
    state.counters["cut_ms"] = best;
    state.counters["status"] = status;
    state.counters["points"] = g.n();
    state.counters["points_after"] = w.count;
}

// The glyphs' BE points, one glyph a line: count, then type x y for each.
std::string writeGlyphs(const std::vector<Glyph> &glyphs)
{
    char path[] = "/tmp/kyv-cutglyphs-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    FILE *f = fdopen(fd, "w");
    for (const Glyph &g : glyphs) {
        std::fprintf(f, "%d", g.n());
        for (int i = 0; i < g.n(); ++i)
            std::fprintf(f, " %d %.9g %.9g", g.t[size_t(i)], double(g.x[size_t(i)]),
                         double(g.y[size_t(i)]));
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    return path;
}

const char *kShapelyScript = R"PY(
import sys, time, math
from shapely.geometry import Polygon, box
from shapely.ops import unary_union

def flat(p0, p1, p2, p3, tol):
    # segments enough for a deviation under tol (second differences)
    m = max(math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
            math.hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]))
    n = max(1, int(math.ceil(math.sqrt(0.75 * m / tol))))
    out = []
    for k in range(1, n + 1):
        t = k / n; u = 1 - t
        out.append((u*u*u*p0[0] + 3*u*u*t*p1[0] + 3*u*t*t*p2[0] + t*t*t*p3[0],
                    u*u*u*p0[1] + 3*u*u*t*p1[1] + 3*u*t*t*p2[1] + t*t*t*p3[1]))
    return out

glyphs = []
for line in open(sys.argv[1]):
    v = line.split(); n = int(v[0])
    pts = [(int(v[1 + 3*i]), float(v[2 + 3*i]), float(v[3 + 3*i])) for i in range(n)]
    rings, ring, i = [], None, 0
    while i < n:
        t, x, y = pts[i]
        if t == 12:
            if ring: rings.append(ring)
            ring = [(x, y)]; i += 1; continue
        if t == 14 and i + 2 < n:
            ring += flat(ring[-1], (x, y), pts[i+1][1:], pts[i+2][1:], 0.5); i += 3; continue
        ring.append((x, y)); i += 1
    if ring: rings.append(ring)
    shape = None
    for r in rings:
        if len(r) < 4: continue
        p = Polygon(r).buffer(0)
        shape = p if shape is None else shape.symmetric_difference(p)
    if shape is None or shape.is_empty: continue
    x0, y0, x1, y1 = shape.bounds
    ym = (y0 + y1) / 2
    glyphs.append((shape, box(x0 - 10, ym - 0.5, x1 + 10, ym + 0.5)))
best = None
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    for shape, band in glyphs:
        shape.difference(band)
    s = time.perf_counter() - t
    best = s if best is None or s < best else best
print("%.6f %d" % (best, len(glyphs)))
)PY";

void BM_CutEveryFreeSerifGlyph(benchmark::State &state)
{
    const std::vector<Glyph> glyphs = fontGlyphs(kFreeSerif, 0);
    if (glyphs.empty()) {
        state.SkipWithError("FreeSerif cannot be read");
        return;
    }
    std::vector<Work> copies(glyphs.size());
    double best = 0;
    long cut = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < glyphs.size(); ++i)
            copies[i].load(glyphs[i]);
        cut = 0;
        QuietStdout quiet;
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const int before = copies[i].count;
            if (icut(glyphs[i], copies[i]) == 0 && copies[i].count != before)
                ++cut;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ms / 1000);
        best = best == 0 || ms < best ? ms : best;
    }
    const std::string file = writeGlyphs(glyphs);
    const std::string out = runPython(kShapelyScript, {file, "2"});
    std::remove(file.c_str());
    double pySeconds = 0;
    long pyGlyphs = 0;
    if (std::sscanf(out.c_str(), "%lf %ld", &pySeconds, &pyGlyphs) != 2)
        state.SkipWithError(("shapely: " + out).c_str());
    state.counters["kyv_ms"] = best;
    state.counters["shapely_ms"] = pySeconds * 1000;
    state.counters["faster"] = best > 0 ? pySeconds * 1000 / best : 0;
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["shapely_glyphs"] = double(pyGlyphs);
    state.counters["cut"] = double(cut);
}

} // namespace

// Argument 0: I-cut, 1: T-cut, 2: X-cut.
BENCHMARK(BM_CutLargestCjkGlyph)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CutEveryFreeSerifGlyph)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
