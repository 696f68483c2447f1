// One digitizing click on a record of 30000 points, each format's costliest
// clicks: ZR and QQ closing (QQ then makes implied points explicit over the
// whole record), BE ending a pending curve with a right click (the contour
// table rebuilt and the join relabelled, which searches every point) and a
// plain middle click. The points lie in one open contour (arg 1 = 1) or in
// 1000 closed contours of 30 points with the last one open (arg 1 = 1000).
// No other program digitizes, so there is no second side; the goal is at
// most 1 ms a click. Each round copies the record back untimed. Counters:
// click_us (the mean), worst_us, points.
#include "digitizedriver.h"
#include "rwbcharacter.h"
#include "rwbheader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 30000;

struct Click {
    int format, kind;
};
// ZR close, BE right ending a curve, BE middle, QQ close.
const Click kClicks[] = {{RWB_FORMAT_ZR, 5}, {RWB_FORMAT_BE, 3}, {RWB_FORMAT_BE, 2}, {RWB_FORMAT_QQ, 5}};

// contours polygons of kPoints / contours points on a grid; all closed but
// the last, which ends in a pending cubic in BE (its second handle on its
// end) and in two controls in QQ.
RwbCharacter *record(int format, int contours)
{
    const int per = kPoints / contours;
    std::vector<int16_t> t;
    std::vector<float> x, y;
    for (int c = 0; c < contours; ++c) {
        const float cx = float(c % 40) * 400, cy = float(c / 40) * 400, radius = contours == 1 ? 5000 : 150;
        const bool last = c == contours - 1;
        for (int i = 0; i < per; ++i) {
            const double a = 2 * M_PI * i / per;
            t.push_back(i == 0 ? RWB_FIRST : RWB_CORNER);
            x.push_back(cx + radius * float(std::cos(a)));
            y.push_back(cy + radius * float(std::sin(a)));
        }
        if (!last) {
            // The closing point repeats the start.
            t.back() = RWB_CORNER;
            x.back() = x[x.size() - per];
            y.back() = y[y.size() - per];
        }
    }
    const size_t n = t.size();
    if (format == RWB_FORMAT_BE) {
        t[n - 3] = t[n - 2] = RWB_CURVE;
        x[n - 2] = x[n - 1];
        y[n - 2] = y[n - 1];
    } else if (format == RWB_FORMAT_QQ) {
        t[n - 3] = t[n - 2] = RWB_CURVE;
    }
    RwbCharacter *r = rwb_new();
    rwb_set_unit(r, 1000);
    rwb_set_points(r, int(n), t.data(), x.data(), y.data());
    rwb_set_format(r, format);
    rwb_update_header(r, 0, 1);
    return r;
}

void digitizeClick(benchmark::State &state)
{
    const Click c = kClicks[state.range(0)];
    RwbCharacter *base = record(c.format, int(state.range(1)));
    RwbCharacter *work = rwb_clone(base);
    // Room for the click, as the editor makes it before it calls.
    rwb_resize_points(work, 1, kPoints + 64);
    double total = 0, worst = 0;
    long rounds = 0;
    for (auto _ : state) {
        rwb_copy(work, base);
        const auto t0 = std::chrono::steady_clock::now();
        const int change = rwb_digitize(work, c.kind, 12345, 6789, 25);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(change);
        if (change == 0) {
            state.SkipWithError("the click changed nothing");
            break;
        }
        state.SetIterationTime(s);
        total += s;
        worst = s > worst ? s : worst;
        ++rounds;
    }
    state.counters["click_us"] = rounds ? total / double(rounds) * 1e6 : 0;
    state.counters["worst_us"] = worst * 1e6;
    state.counters["points"] = double(rwb_get_point_count(base));
    rwb_delete(&work);
    rwb_delete(&base);
}

} // namespace

BENCHMARK(digitizeClick)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 1000}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
