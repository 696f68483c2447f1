// The spline tangents and biarcs of every sampled curve run of FreeSerif (each cubic's points at
// t = k/8, corners at its ends) fitted into segment chains, beside scipy's CubicSpline tangents
// over the same runs (natural ends, chord-length parameters), timed once in the same run
// (scipy_ms); ratio is scipy's time over the fitting's.
#include <benchmark/benchmark.h>

#include "tgfrecords.h"
#include "tgfsegmentfit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each cubic becomes nine points; at t = 4/8 the four control points weigh 1/8, 3/8, 3/8 and 1/8.
// A run with any step of 1e-3 or shorter is dropped, because CubicSpline needs strictly increasing
// parameters. Nine significant digits carry the 32-bit floats through the text file exactly. The
// clock starts after the file is written, so sampling and output aren't counted.
const char *const kRuns = R"PY(
import sys, time
import numpy as np
from scipy.interpolate import CubicSpline
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
f = TTFont('/usr/share/fonts/opentype/freefont/FreeSerif.otf')
gs = f.getGlyphSet()
runs = []
for name in f.getGlyphOrder():
    pen = DecomposingRecordingPen(gs)
    gs[name].draw(pen)
    cur = None
    for op, args in pen.value:
        if op in ('moveTo', 'lineTo'):
            cur = args[0]
        elif op == 'curveTo':
            (x0, y0), (x1, y1), (x2, y2), (x3, y3) = cur, *args
            t = np.arange(9) / 8.0
            a, b, c, d = (1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3
            P = np.stack([a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3], 1).astype(np.float32)
            if np.all(np.hypot(*np.diff(P.astype(float), axis=0).T) > 1e-3):
                runs.append(P)
            cur = args[-1]
with open(sys.argv[1], 'w') as out:
    for P in runs:
        out.write(' '.join('%.9g' % v for v in P.flat) + '\n')
start = time.perf_counter()
for P in runs:
    P = P.astype(float)
    s = np.concatenate([[0], np.cumsum(np.hypot(*np.diff(P, axis=0).T))])
    D = CubicSpline(s, P, bc_type='natural').derivative()(s)
    D /= np.hypot(D[:, 0], D[:, 1])[:, None]
print(len(runs), (time.perf_counter() - start) * 1000)
)PY";

void BM_ContourFitFreeSerifRuns(benchmark::State &state)
{
    const std::string path = std::string("/tmp/kyv-bench-runs-") + std::to_string(getpid()) + ".txt";
    // The script travels in an environment variable, so its own quotes and line breaks need no
    // shell escaping.
    setenv("KYV_CONTOUR_RUNS", kRuns, 1);
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_CONTOUR_RUNS\" '" + path + "' 2>/dev/null";
    double count = 0, scipyMs = 0;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        // A script that fails before printing both figures leaves count at zero, which skips the
        // benchmark below even if the runs file was written.
        if (std::fscanf(pipe, "%lf %lf", &count, &scipyMs) != 2)
            count = 0;
        pclose(pipe);
    }
    std::vector<std::vector<TGF_Point>> runs;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<TGF_Point> pts(9);
        const char *p = line.c_str();
        char *end = nullptr;
        // A line holds 18 numbers, x and y in turn. Each strtof leaves end just past the number it
        // read, so y continues from x and the next point from y.
        for (int k = 0; k < 9; ++k) {
            pts[size_t(k)].type = k == 0 || k == 8 ? TGF_POINT_CORNER : TGF_POINT_CURVE;
            pts[size_t(k)].x = std::strtof(p, &end);
            pts[size_t(k)].y = std::strtof(end, &end);
            p = end;
        }
        runs.push_back(pts);
    }
    // Removed before the check, so that the early return leaves no file behind.
    std::remove(path.c_str());
    if (runs.empty() || count < 1) {
        state.SkipWithError("no runs from fontTools and scipy");
        return;
    }
    int64_t segments = 0;
    for (auto _ : state) {
        // Starting again from zero each round keeps the counter at one pass over the runs, however
        // many rounds are made.
        segments = 0;
        for (const std::vector<TGF_Point> &pts : runs) {
            int32_t n = 0;
            TGF_Segment *head = TGF_Fit_Segments(nullptr, pts.data(), 9, 1, 9, &n, nullptr);
            segments += n;
            TGF_Delete_Segment_Ring(head, nullptr);
        }
        benchmark::DoNotOptimize(segments);
    }
    state.counters["runs"] = double(runs.size());
    state.counters["segments"] = double(segments);
    state.counters["scipy_ms"] = scipyMs;
    // One more pass, timed by hand, gives a figure for the ratio, since scipy's time is also for a
    // single pass: 300 ms against 10 ms gives 30. As in the loop, deleting the segments is part of
    // the time.
    const auto started = std::chrono::steady_clock::now();
    for (const std::vector<TGF_Point> &pts : runs) {
        TGF_Segment *head = TGF_Fit_Segments(nullptr, pts.data(), 9, 1, 9, nullptr, nullptr);
        TGF_Delete_Segment_Ring(head, nullptr);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.counters["ratio"] = ms > 0 ? scipyMs / ms : 0;
}
BENCHMARK(BM_ContourFitFreeSerifRuns)->Unit(benchmark::kMillisecond);

} // namespace
