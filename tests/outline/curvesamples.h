#pragma once
// Dense samples along the segments of an outline's point arrays, to compare
// two outlines of different formats as curves.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pointarrayfixture.h"

constexpr double kPi = 3.14159265358979323846;

struct Sample {
    float x, y;
};

// Points along every segment of an outline at t = 0, 1/steps, ..., 1: QQ when
// quadratic (two off-curve points in a row imply their midpoint), else BE
// (two control points between on-curve points).
inline std::vector<Sample> sampleOutline(const int16_t *types, const float *x, const float *y, int n,
                                  bool quadratic, int steps = 8)
{
    std::vector<Sample> out;
    auto put = [&](auto at) {
        for (int k = 0; k <= steps; ++k)
            out.push_back(at(float(k) / float(steps)));
    };
    for (int a = 0; a < n;) {
        int b = a + 1;
        while (b < n && types[b] != 12)
            ++b;
        float px = x[a], py = y[a];
        for (int i = a + 1; i < b; ++i) {
            const float x0 = px, y0 = py;
            if (types[i] != 14) {
                put([&](float t) { return Sample{x0 + t * (x[i] - x0), y0 + t * (y[i] - y0)}; });
            } else if (quadratic) {
                const bool implied = i + 1 < b && types[i + 1] == 14;
                const float ex = implied ? (x[i] + x[i + 1]) / 2 : x[i + 1];
                const float ey = implied ? (y[i] + y[i + 1]) / 2 : y[i + 1];
                const float cx = x[i], cy = y[i];
                put([&](float t) {
                    const float u = 1 - t;
                    return Sample{u * u * x0 + 2 * u * t * cx + t * t * ex,
                                  u * u * y0 + 2 * u * t * cy + t * t * ey};
                });
                if (!implied)
                    ++i;
                px = ex;
                py = ey;
                continue;
            } else {
                const int j = i;
                put([&](float t) {
                    const float u = 1 - t;
                    return Sample{u * u * u * x0 + 3 * u * u * t * x[j] + 3 * u * t * t * x[j + 1]
                                      + t * t * t * x[j + 2],
                                  u * u * u * y0 + 3 * u * u * t * y[j] + 3 * u * t * t * y[j + 1]
                                      + t * t * t * y[j + 2]};
                });
                i += 2;
            }
            px = x[i];
            py = y[i];
        }
        a = b;
    }
    return out;
}

// The largest distance of the samples a from the polyline through the
// samples b (one contour).
inline float farthest(const std::vector<Sample> &a, const std::vector<Sample> &b)
{
    float worst = 0;
    for (const Sample &p : a) {
        float best = HUGE_VALF;
        for (size_t k = 0; k + 1 < b.size(); ++k) {
            const float dx = b[k + 1].x - b[k].x, dy = b[k + 1].y - b[k].y;
            const float len2 = dx * dx + dy * dy;
            float t = len2 > 0 ? ((p.x - b[k].x) * dx + (p.y - b[k].y) * dy) / len2 : 0;
            t = std::clamp(t, 0.0f, 1.0f);
            best = std::min(best, std::hypot(p.x - b[k].x - t * dx, p.y - b[k].y - t * dy));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

// n + 1 points on a circle about (cx, cy) from angle a0 to a1 (degrees):
// ends of the given types, curve points between.
inline PointArrays arc(float cx, float cy, float r, double a0, double a1, int n, int firstType, int lastType)
{
    PointArrays p;
    for (int k = 0; k <= n; ++k) {
        const double a = (a0 + (a1 - a0) * k / n) * kPi / 180;
        p.add(k == 0 ? firstType : k == n ? lastType : 14, float(cx + r * std::cos(a)),
              float(cy + r * std::sin(a)));
    }
    return p;
}

// A whole circle of curve points, closed on its start.
inline PointArrays circle(float r, int n)
{
    PointArrays p = arc(0, 0, r, 0, 360, n, 12, 14);
    p.x.back() = p.x.front();
    p.y.back() = p.y.front();
    return p;
}
