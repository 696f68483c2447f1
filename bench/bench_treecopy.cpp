// Every glyph of FreeSerif fitted into line and arc contours (each cubic's points at t = k/8,
// corners at its ends) and copied back into point contours in mode A with the capture's step
// 0.1 and tolerance 0.01: the points made a second and the refinement passes a contour.
#include <benchmark/benchmark.h>

#include "chaindistance.h"
#include "tgflcxfit.h"
#include "tgftreecopy.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Every FreeSerif glyph's rings, "type x y" triples a line; with the argument "names" a line
// "G name" before each glyph's rings.
const char *const kRings = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.misc.bezierTools import splitCubicAtT
f = TTFont('/usr/share/fonts/opentype/freefont/FreeSerif.otf')
gs = f.getGlyphSet()
out = open(sys.argv[1], 'w')
named = len(sys.argv) > 2 and sys.argv[2] == 'names'
for name in f.getGlyphOrder():
    if named:
        out.write('G %s\n' % name)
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

struct Contour {
    std::string name; // glyph/index, where the rings were named
    TGF_Contour *chain;
};

// The rings fitted into line and arc chains; none when fontTools gives none.
std::vector<Contour> fittedRings(bool named)
{
    const std::string path =
        std::string(named ? "kyv-bench-named-rings-" : "kyv-bench-rings-") + std::to_string(getpid()) + ".txt";
    setenv("KYV_TREE_RINGS", kRings, 1);
    const std::string cmd =
        "/usr/bin/python3 -c \"$KYV_TREE_RINGS\" '" + path + "'" + (named ? " names" : "") + " 2>/dev/null";
    std::vector<Contour> chains;
    if (std::system(cmd.c_str()) != 0) {
        std::remove(path.c_str());
        return chains;
    }
    {
        std::ifstream in(path);
        std::string glyph;
        int index = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("G ", 0) == 0) {
                glyph = line.substr(2);
                index = 0;
                continue;
            }
            std::istringstream l(line);
            std::vector<TGF_Point> pts;
            for (TGF_Point p; l >> p.type >> p.x >> p.y;)
                pts.push_back(p);
            TGF_Contour *c = nullptr;
            TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
            TGF_Contour_Alloc_Points(nullptr, c, int32_t(pts.size()));
            std::copy(pts.begin(), pts.end(), static_cast<TGF_Point *>(c->data));
            c->closed = 1;
            chains.push_back({glyph + "/" + std::to_string(index++), TGF_Point_Contour_To_LCx(nullptr, c)});
            TGF_Delete_Contour(c, nullptr);
        }
    }
    std::remove(path.c_str());
    return chains;
}

void BM_TreeCopyFreeSerifGlyphs(benchmark::State &state)
{
    std::vector<Contour> chains = fittedRings(false);
    if (chains.empty()) {
        state.SkipWithError("no rings from fontTools");
        return;
    }
    int64_t points = 0;
    TGF_Copy_Statistics st{};
    for (auto _ : state) {
        points = 0;
        TGF_Reset_Copy_Statistics();
        for (const Contour &c : chains) {
            TGF_Contour *copy = TGF_LCx_To_Points(nullptr, c.chain, 0.1f, 0.01f, 'A');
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
    for (Contour &c : chains)
        TGF_Delete_Contour(c.chain, nullptr);
}
BENCHMARK(BM_TreeCopyFreeSerifGlyphs)->Unit(benchmark::kMillisecond);

// Every fitted FreeSerif contour copied into points (step 0.1, tolerance 0.01, mode A) and
// fitted again: the Hausdorff distance of the refitted chain from the source chain, measured
// exactly up to 1e-7 (chaindistance.h), with the points per contour and the passes per run.
void BM_TreeCopyRoundTripFreeSerif(benchmark::State &state)
{
    std::vector<Contour> chains = fittedRings(true);
    if (chains.empty()) {
        state.SkipWithError("no rings from fontTools");
        return;
    }
    struct Measure {
        double lower, upper;
        size_t contour;
    };
    std::vector<Measure> measures;
    std::vector<int32_t> perContour;
    TGF_Copy_Statistics st{};
    int64_t evaluations = 0, noCopy = 0;
    for (auto _ : state) {
        measures.clear();
        perContour.clear();
        evaluations = noCopy = 0;
        TGF_Reset_Copy_Statistics();
        // The copies and fits share process-wide work arrays and run one at a time; the
        // measures only read the chains and share the work between three threads.
        std::vector<TGF_Element *> refits(chains.size(), nullptr);
        for (size_t i = 0; i < chains.size(); ++i) {
            TGF_Contour *copy = TGF_LCx_To_Points(nullptr, chains[i].chain, 0.1f, 0.01f, 'A');
            if (!copy || copy->N < 1) {
                ++noCopy;
                TGF_Delete_Contour(copy, nullptr);
                continue;
            }
            perContour.push_back(copy->N);
            refits[i] = TGF_Fit_LCx_All(nullptr, static_cast<const TGF_Point *>(copy->data), copy->N);
            TGF_Delete_Contour(copy, nullptr);
        }
        st = TGF_Get_Copy_Statistics();
        std::vector<chaindistance::Bound> bounds(chains.size());
        std::atomic<size_t> next{0};
        auto measure = [&] {
            for (size_t i; (i = next++) < chains.size();)
                if (refits[i])
                    bounds[i] = chaindistance::hausdorff(static_cast<const TGF_Element *>(chains[i].chain->data),
                                                         refits[i], 1e-7);
        };
        std::vector<std::thread> workers;
        for (int t = 0; t < 3; ++t)
            workers.emplace_back(measure);
        for (std::thread &w : workers)
            w.join();
        for (size_t i = 0; i < chains.size(); ++i) {
            if (!refits[i])
                continue;
            measures.push_back({bounds[i].lower, bounds[i].upper, i});
            evaluations += bounds[i].evaluations;
            TGF_Delete_Element_List(refits[i], nullptr);
        }
    }
    std::sort(measures.begin(), measures.end(), [](const Measure &a, const Measure &b) { return a.upper < b.upper; });
    std::sort(perContour.begin(), perContour.end());
    // Beyond the tolerance for certain, and not shown within it (closer than the measure's 1e-7).
    const size_t over =
        size_t(std::count_if(measures.begin(), measures.end(), [](const Measure &m) { return m.lower > 0.01; }));
    const size_t unsure =
        size_t(std::count_if(measures.begin(), measures.end(), [](const Measure &m) { return m.upper > 0.01; }));
    double mean = 0;
    for (int32_t n : perContour)
        mean += n;
    mean /= double(std::max<size_t>(perContour.size(), 1));
    for (size_t k = measures.size() > 10 ? measures.size() - 10 : 0; k < measures.size(); ++k)
        std::printf("round trip: %s between %.8f and %.8f\n", chains[measures[k].contour].name.c_str(), measures[k].lower,
                    measures[k].upper);
    state.counters["contours"] = double(chains.size());
    state.counters["not_copied"] = double(noCopy);
    state.counters["hausdorff_median"] = measures.empty() ? 0 : measures[measures.size() / 2].upper;
    state.counters["hausdorff_max"] = measures.empty() ? 0 : measures.back().upper;
    state.counters["over_tolerance"] = double(over);
    state.counters["not_shown_within"] = double(unsure);
    state.counters["points_per_contour"] = mean;
    state.counters["points_median"] = perContour.empty() ? 0 : perContour[perContour.size() / 2];
    state.counters["points_max"] = perContour.empty() ? 0 : perContour.back();
    state.counters["passes_per_run"] = st.runs ? double(st.passes) / double(st.runs) : 0;
    state.counters["max_passes"] = double(st.maxPasses);
    state.counters["limited_runs"] = double(st.limited);
    state.counters["distances_taken"] = double(evaluations);
    for (Contour &c : chains)
        TGF_Delete_Contour(c.chain, nullptr);
}
BENCHMARK(BM_TreeCopyRoundTripFreeSerif)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
