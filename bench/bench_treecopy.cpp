// Every glyph of FreeSerif fitted into line and arc contours (each cubic's points at t = k/8,
// corners at its ends) and copied back into point contours in mode A with the capture's step
// 0.1 and tolerance 0.01: the points made a second and the refinement passes a contour.
#include <benchmark/benchmark.h>

#include "tgflcxfit.h"
#include "tgftreecopy.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const kRings = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.misc.bezierTools import splitCubicAtT
f = TTFont('/usr/share/fonts/opentype/freefont/FreeSerif.otf')
gs = f.getGlyphSet()
out = open(sys.argv[1], 'w')
for name in f.getGlyphOrder():
    pen = DecomposingRecordingPen(gs)
    gs[name].draw(pen)
    ring = []
    for op, args in pen.value:
        if op == 'moveTo':
            cur = start = args[0]; ring = [(1,) + tuple(cur)]
        elif op == 'lineTo':
            cur = args[0]; ring.append((2,) + tuple(cur))
        elif op == 'curveTo':
            for k in range(1, 8):
                ring.append((3,) + tuple(splitCubicAtT(cur, *args, k / 8)[0][-1]))
            cur = args[-1]; ring.append((2,) + tuple(cur))
        elif op == 'closePath':
            if tuple(start) != tuple(ring[-1][1:]):
                ring.append((2,) + tuple(start))
            if len(ring) >= 4:
                out.write(' '.join('%d %.9g %.9g' % p for p in ring) + '\n')
)PY";

void BM_TreeCopyFreeSerifGlyphs(benchmark::State &state)
{
    const std::string path = "kyv-bench-rings-" + std::to_string(getpid()) + ".txt";
    setenv("KYV_TREE_RINGS", kRings, 1);
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_TREE_RINGS\" '" + path + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        std::remove(path.c_str());
        state.SkipWithError("no rings from fontTools");
        return;
    }
    std::vector<TGF_Contour *> chains;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::vector<TGF_Point> pts;
        for (TGF_Point p; l >> p.type >> p.x >> p.y;)
            pts.push_back(p);
        TGF_Contour *c = nullptr;
        TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
        TGF_Contour_Alloc_Points(nullptr, c, int32_t(pts.size()));
        std::copy(pts.begin(), pts.end(), static_cast<TGF_Point *>(c->data));
        c->closed = 1;
        chains.push_back(TGF_Point_Contour_To_LCx(nullptr, c));
        TGF_Delete_Contour(c, nullptr);
    }
    std::remove(path.c_str());
    if (chains.empty()) {
        state.SkipWithError("no rings from fontTools");
        return;
    }
    int64_t points = 0;
    TGF_Copy_Statistics st{};
    for (auto _ : state) {
        points = 0;
        TGF_Reset_Copy_Statistics();
        for (const TGF_Contour *c : chains) {
            TGF_Contour *copy = TGF_LCx_To_Points(nullptr, c, 0.1f, 0.01f, 'A');
            if (copy)
                points += copy->N;
            TGF_Delete_Contour(copy, nullptr);
        }
        st = TGF_Get_Copy_Statistics();
        benchmark::DoNotOptimize(points);
    }
    state.counters["contours"] = double(chains.size());
    state.counters["points"] = double(points);
    state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["passes_per_contour"] = double(st.passes) / double(chains.size());
    state.counters["passes_per_run"] = st.runs ? double(st.passes) / double(st.runs) : 0;
    state.counters["max_passes"] = double(st.maxPasses);
    state.counters["limited_runs"] = double(st.limited);
    for (TGF_Contour *&c : chains)
        TGF_Delete_Contour(c, nullptr);
}
BENCHMARK(BM_TreeCopyFreeSerifGlyphs)->Unit(benchmark::kMillisecond);

} // namespace
