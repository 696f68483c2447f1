// Every DejaVuSans glyph fitted into line and arc chains, offset by +20 and -20 units and united
// with itself moved by (0.1, 0.073) em, beside shapely (GEOS) buffering and uniting the same chains
// sampled within 0.001 unit (bench/shapely_offset_union.py, which times its own buffer and union
// calls and measures the agreement of both sides, the unions' on both sides sampled within 0.0001
// unit). Counters:
// - kyv_offset_ms, shapely_buffer_ms, offset_ratio: the offsets by +20, ours over shapely's time;
// - kyv_union_ms, shapely_union_ms, union_ratio: the unions; the same with _cpu in processor time;
// - offset_worst_h: the worst Hausdorff distance from buffer(+-20) with mitre joins;
//   offset_worst_h_tips, the same away from the tips of mitres longer than twice the distance
//   (the script's tip_zone), and offset_over, the offsets beyond 2 units there;
// - union_worst_ratio, union_worst_h, union_over: the worst symmetric difference over the area,
//   the worst Hausdorff distance, and the glyphs beyond 1e-4 or 0.02 (+ 0.0002 for the sampling).
// Those beyond the limits are printed on standard error. KYV_BENCH_GLYPHS="a b c" takes those
// glyphs alone; KYV_BENCH_DUMP=path writes every offset and union there as exact hexadecimal
// floats, for a speed change to `cmp` before and after.
#include <benchmark/benchmark.h>

#include "benchpaths.h"
#include "fittedglyphs.h"
#include "pythonrun.h"
#include "tgfcombine.h"
#include "tgfgeometry.h"
#include "tgfoffset.h"
#include "tgftransform.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kDistance = 20, kDx = 204.8f, kDy = 149.504f;

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Processor time of this process, which the other work on a shared machine disturbs less.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A figure of the script: "inf" and "nan" too, which >> does not read (it gave 0, within every
// limit); anything unreadable counts as beyond them.
double figure(const std::string &w)
{
    char *end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    return !w.empty() && end && *end == 0 ? v : HUGE_VAL;
}

// The script names the area of the one side that is not empty where the other is.
std::string loneNote(const std::string &area)
{
    return area.empty() ? std::string() : "; one side empty, the other " + area + " units²";
}

// A tree with its nesting, every contour's attributes and box and its elements, exactly.
void dumpTree(std::FILE *f, const TGF_Contour *level, int depth)
{
    for (const TGF_Contour *c = level; c; c = c->next) {
        std::fprintf(f, "%d k%d c%d o%d n%d i%d p%d %a %a %a %a\n", depth, c->kind, c->closed, c->orientation, c->N,
                     c->colorIndex, c->paintNumber, c->box.XMin, c->box.YMin, c->box.XMax, c->box.YMax);
        if (c->kind == TGF_KIND_LC)
            for (const TGF_Element *e = static_cast<const TGF_Element *>(c->data); e; e = e->next)
                std::fprintf(f, " %d %a %a %a\n", e->type, e->x, e->y, e->radius);
        dumpTree(f, c->children, depth + 1);
    }
}

void BM_OffsetUnionDejaVuSans(benchmark::State &state)
{
    TGF_Register_Drawing_Services();
    // KYV_BENCH_GLYPHS="a b c" takes those glyphs alone.
    std::vector<std::string> names = {"--all"};
    if (const char *only = std::getenv("KYV_BENCH_GLYPHS")) {
        names.clear();
        std::istringstream l(only);
        for (std::string w; l >> w;)
            names.push_back(w);
    }
    const std::vector<FittedGlyph> glyphs = parseGlyphRings(runPython(kFittedGlyphRings, names));
    if (glyphs.empty()) {
        state.SkipWithError("no glyphs from fontTools");
        return;
    }
    std::vector<TGF_Signet *> fitted, moved;
    for (const FittedGlyph &g : glyphs) {
        fitted.push_back(fitGlyph(g));
        moved.push_back(fitGlyph(g));
        TGF_Signet_Translate(moved.back(), kDx, kDy);
    }
    const size_t n = fitted.size();
    std::vector<TGF_Contour *> plus(n), minus(n), unions(n);
    double offsetMs = 0, unionMs = 0, offsetCpu = 0, unionCpu = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            TGF_Delete_Contour_Tree(plus[i], nullptr);
            TGF_Delete_Contour_Tree(unions[i], nullptr);
        }
        auto t = std::chrono::steady_clock::now();
        double c = cpuMs();
        for (size_t i = 0; i < n; ++i)
            TGF_Offset_Tree(fitted[i]->contours, plus[i], kDistance, nullptr);
        offsetMs = msSince(t);
        offsetCpu = cpuMs() - c;
        t = std::chrono::steady_clock::now();
        c = cpuMs();
        for (size_t i = 0; i < n; ++i)
            TGF_Union_Trees(fitted[i]->contours, moved[i]->contours, unions[i], nullptr);
        unionMs = msSince(t);
        unionCpu = cpuMs() - c;
    }
    for (size_t i = 0; i < n; ++i)
        TGF_Offset_Tree(fitted[i]->contours, minus[i], -kDistance, nullptr);
    if (const char *dump = std::getenv("KYV_BENCH_DUMP"))
        if (std::FILE *f = std::fopen(dump, "w")) {
            for (size_t i = 0; i < n; ++i) {
                std::fprintf(f, "G %s\np\n", glyphs[i].name.c_str());
                dumpTree(f, plus[i], 0);
                std::fprintf(f, "m\n");
                dumpTree(f, minus[i], 0);
                std::fprintf(f, "u\n");
                dumpTree(f, unions[i], 0);
            }
            std::fclose(f);
        }

    const std::string path = "kyv-bench-offsetunion-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(path);
        out.precision(9);
        out << "D " << kDistance << ' ' << kDx << ' ' << kDy << " ou\n";
        for (size_t i = 0; i < n; ++i) {
            out << "G " << glyphs[i].name << '\n';
            writeFittedChains(out, 'a', fitted[i]->contours);
            writeFittedChains(out, 'p', plus[i]);
            writeFittedChains(out, 'm', minus[i]);
            writeFittedChains(out, 'u', unions[i]);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        TGF_Delete_Contour_Tree(plus[i], nullptr);
        TGF_Delete_Contour_Tree(minus[i], nullptr);
        TGF_Delete_Contour_Tree(unions[i], nullptr);
        TGF_Release_Signet(fitted[i]);
        TGF_Release_Signet(moved[i]);
    }
    // The peer's comparisons (untimed) run in six processes unless KYV_PEER_JOBS says otherwise.
    setenv("KYV_PEER_JOBS", "6", 0);
    const std::string result = runPython("exec(open('" KYV_BENCH_DIR "/shapely_offset_union.py').read())", {path});
    std::remove(path.c_str());
    if (result.rfind("SKIP", 0) == 0) {
        state.SkipWithError(result.c_str());
        return;
    }
    double bufferS = 0, unionS = 0, peerBufferCpu = 0, peerUnionCpu = 0, worstH = 0, worstTips = 0, worstRatio = 0,
           worstUnionH = 0;
    int offsetOver = 0, unionOver = 0, timed = 0;
    std::istringstream in(result);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string tag, name;
        l >> tag;
        if (tag == "T") {
            int count = 0;
            l >> bufferS >> unionS >> count >> peerBufferCpu >> peerUnionCpu;
            timed = 1;
        } else if (tag == "O") {
            double d = 0;
            std::string h, hr, ht, lone;
            l >> name >> d >> h >> hr >> ht >> lone;
            const double hv = figure(h), htv = figure(ht);
            worstH = std::max(worstH, hv);
            worstTips = std::max(worstTips, htv);
            if (!(htv <= 2.002)) {
                ++offsetOver;
                std::fprintf(stderr,
                             "offset %s by %g: %.4g from buffer (mitre), %.4g away "
                             "from its tips, %s (round)%s\n",
                             name.c_str(), d, hv, htv, hr.c_str(), loneNote(lone).c_str());
            }
        } else if (tag == "E") {
            // A glyph the peer could not compare counts as beyond the limits on both sides.
            ++offsetOver;
            ++unionOver;
            std::fprintf(stderr, "not compared: %s\n", line.c_str() + 2);
        } else if (tag == "U") {
            std::string r, h, lone;
            l >> name >> r >> h >> lone;
            const double ratio = figure(r), hv = figure(h);
            worstRatio = std::max(worstRatio, ratio);
            worstUnionH = std::max(worstUnionH, hv);
            if (!(ratio < 1e-4 && hv < 0.0202)) {
                ++unionOver;
                std::fprintf(stderr, "union %s: %.3g of the area, %.4g apart%s\n", name.c_str(), ratio, hv,
                             loneNote(lone).c_str());
            }
        }
    }
    if (!timed) {
        state.SkipWithError(("shapely: " + result.substr(0, 300)).c_str());
        return;
    }
    state.counters["glyphs"] = double(n);
    state.counters["kyv_offset_ms"] = offsetMs;
    state.counters["shapely_buffer_ms"] = bufferS * 1000;
    state.counters["offset_ratio"] = bufferS > 0 ? offsetMs / (bufferS * 1000) : 0;
    state.counters["kyv_offset_cpu_ms"] = offsetCpu;
    state.counters["shapely_buffer_cpu_ms"] = peerBufferCpu * 1000;
    state.counters["offset_ratio_cpu"] = peerBufferCpu > 0 ? offsetCpu / (peerBufferCpu * 1000) : 0;
    state.counters["kyv_union_ms"] = unionMs;
    state.counters["kyv_union_cpu_ms"] = unionCpu;
    state.counters["shapely_union_cpu_ms"] = peerUnionCpu * 1000;
    state.counters["union_ratio_cpu"] = peerUnionCpu > 0 ? unionCpu / (peerUnionCpu * 1000) : 0;
    state.counters["shapely_union_ms"] = unionS * 1000;
    state.counters["union_ratio"] = unionS > 0 ? unionMs / (unionS * 1000) : 0;
    state.counters["offset_worst_h"] = worstH;
    state.counters["offset_worst_h_tips"] = worstTips;
    state.counters["offset_over"] = offsetOver;
    state.counters["union_worst_ratio"] = worstRatio;
    state.counters["union_worst_h"] = worstUnionH;
    state.counters["union_over"] = unionOver;
}
BENCHMARK(BM_OffsetUnionDejaVuSans)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
