// 10^6 evaluations of a cubic B-spline (the double twin, one call per parameter) beside scipy's
// vectorised BSpline on the same spline and the same parameters, timed inside its own script
// (scipy_ms, the best of five calls; ours_ms the best of the benchmark's passes); ratio is
// scipy_ms over ours_ms, and max_diff the largest difference between the two sides' values at
// every thousandth parameter.
#include <benchmark/benchmark.h>

#include "tgfbspline.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 1000000;

// The parameters: the fractional parts of i times the golden section, spread over the knots and
// out of order, computed alike by both sides.
const char *const kScipy = R"PY(
import sys, time
import numpy as np
from scipy.interpolate import BSpline
k = int(sys.argv[1]); t = np.array([float(v) for v in sys.argv[2].split(',')])
c = np.array([float(v) for v in sys.argv[3].split(',')]); count = int(sys.argv[4])
x = t[0] + (t[-1] - t[0]) * np.modf(np.arange(count) * 0.6180339887498949)[0]
b = BSpline(t, c, k - 1)
best = None
for _ in range(5):
    start = time.perf_counter()
    y = b(x)
    ms = (time.perf_counter() - start) * 1000
    best = ms if best is None else min(best, ms)
step = count // 1000
print(best, ' '.join('%.17g' % v for v in y[::step]))
)PY";

struct Spline {
    std::vector<double> t, c;
};

Spline cubic()
{
    Spline s;
    const int inner = 20;
    s.t.assign(4, 0.0);
    for (int i = 1; i <= inner; ++i)
        s.t.push_back(i + 0.37 * std::sin(i * 1.7));
    s.t.insert(s.t.end(), 4, inner + 1.0);
    for (size_t i = 0; i + 4 < s.t.size(); ++i)
        s.c.push_back(10 * std::cos(0.9 * double(i)) + double(i));
    return s;
}

std::string joined(const std::vector<double> &v)
{
    std::string out;
    char buf[32];
    for (double d : v) {
        std::snprintf(buf, sizeof buf, "%.17g", d);
        out += (out.empty() ? "" : ",") + std::string(buf);
    }
    return out;
}

void BM_BSplineCubicMillionEvaluations(benchmark::State &state)
{
    const Spline s = cubic();
    const int n = int(s.c.size());
    std::vector<double> x(kCount);
    for (int i = 0; i < kCount; ++i) {
        double whole = 0;
        x[size_t(i)] = s.t.front() + (s.t.back() - s.t.front()) * std::modf(double(i) * 0.6180339887498949, &whole);
    }

    setenv("KYV_BSPLINE_BENCH", kScipy, 1);
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_BSPLINE_BENCH\" 4 '" + joined(s.t) + "' '" + joined(s.c) +
                            "' " + std::to_string(kCount) + " 2>/dev/null";
    double scipyMs = 0;
    std::vector<double> theirs;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &scipyMs) == 1)
            for (double v; std::fscanf(pipe, "%lf", &v) == 1;)
                theirs.push_back(v);
        pclose(pipe);
    }
    if (theirs.empty()) {
        state.SkipWithError("no values from scipy");
        return;
    }
    std::vector<double> y(kCount);
    // Each side's best pass: scipy's of five calls, ours of the benchmark's iterations.
    double ms = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < kCount; ++i)
            y[size_t(i)] = TGF_BSpline_Eval_D(s.t.data(), s.c.data(), n, 4, x[size_t(i)], 0);
        benchmark::DoNotOptimize(y.data());
        const double pass =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        ms = ms == 0 ? pass : std::fmin(ms, pass);
    }
    double diff = 0;
    for (size_t i = 0; i < theirs.size(); ++i)
        diff = std::fmax(diff, std::fabs(theirs[i] - y[i * (kCount / 1000)]));
    state.counters["ours_ms"] = ms;
    state.counters["scipy_ms"] = scipyMs;
    state.counters["ratio"] = ms > 0 ? scipyMs / ms : 0;
    state.counters["max_diff"] = diff;
}
BENCHMARK(BM_BSplineCubicMillionEvaluations)->Unit(benchmark::kMillisecond);

} // namespace
