#include "pointarrays.h"
#include "rwbzrprepare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Pt {
    int type;
    float x, y;
};

PointArrays arraysOf(const std::vector<Pt> &pts)
{
    PointArrays a;
    for (const Pt &p : pts)
        a.add(p.type, p.x, p.y);
    return a;
}

std::string describe(const PointArrays &a, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::to_string(a.types[i]) + "(" + std::to_string(a.x[i]) + "," +
             std::to_string(a.y[i]) + ") ";
    return s;
}

void expectPoints(const PointArrays &a, int n, const std::vector<Pt> &want, const char *what)
{
    ASSERT_EQ(n, int(want.size())) << what << ": " << describe(a, n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(a.types[i], want[i].type) << what << " point " << i + 1;
        EXPECT_NEAR(a.x[i], want[i].x, 1e-4) << what << " point " << i + 1;
        EXPECT_NEAR(a.y[i], want[i].y, 1e-4) << what << " point " << i + 1;
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A point of type t on the circle of radius 100 around the origin.
Pt onCircle(int t, float deg)
{
    const float a = deg * float(M_PI) / 180;
    return {t, 100 * std::cos(a), 100 * std::sin(a)};
}

} // namespace

TEST(ZrPrepare, RestartContour)
{
    const float r = 100, d = 70.7107f;
    struct Case {
        const char *what;
        std::vector<Pt> in, out;
    } cases[] = {
        {"ends at a corner: start kept",
         {{12, 0, 0}, {14, 50, -10}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}},
         {{12, 0, 0}, {14, 50, -10}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}}},
        {"first corner",
         {{12, 0, 0}, {14, 50, -10}, {13, 100, 0}, {14, 50, 50}, {15, 0, 0}},
         {{12, 100, 0}, {14, 50, 50}, {15, 0, 0}, {14, 50, -10}, {13, 100, 0}}},
        {"first pair of tangent points",
         {{12, 0, 0}, {14, 50, -10}, {15, 100, 0}, {15, 100, 100}, {14, 50, 120}, {14, 0, 0}},
         {{12, 100, 0}, {15, 100, 100}, {14, 50, 120}, {14, 0, 0}, {14, 50, -10}, {15, 100, 0}}},
        {"start between tangent points already",
         {{12, 0, 0}, {15, 100, 0}, {14, 120, 50}, {14, 50, 120}, {15, 0, 0}},
         {{12, 0, 0}, {15, 100, 0}, {14, 120, 50}, {14, 50, 120}, {15, 0, 0}}},
        {"circle restarted at its first reversal (y at the top)",
         {onCircle(12, 50), onCircle(14, 80), onCircle(14, 130), onCircle(14, 170),
          onCircle(14, 230), onCircle(14, 260), onCircle(14, 310), onCircle(14, 350),
          onCircle(14, 50)},
         {onCircle(12, 80), onCircle(14, 130), onCircle(14, 170), onCircle(14, 230),
          onCircle(14, 260), onCircle(14, 310), onCircle(14, 350), onCircle(14, 50),
          onCircle(14, 80)}},
        {"axis-aligned steps never reverse",
         {{12, d, d}, {14, -d, d}, {14, -d, -d}, {14, d, -d}, {14, d, d}},
         {{12, d, d}, {14, -d, d}, {14, -d, -d}, {14, d, -d}, {14, d, d}}},
        {"circle whose start reverses already",
         {{12, r, 0}, {14, 0, r}, {14, -r, 0}, {14, 0, -r}, {14, r, 0}},
         {{12, r, 0}, {14, 0, r}, {14, -r, 0}, {14, 0, -r}, {14, r, 0}}},
        {"open contour", {{12, d, d}, {14, -d, d}, {14, -d, -d}, {14, d, -d}, {14, d, d + 1}},
         {{12, d, d}, {14, -d, d}, {14, -d, -d}, {14, d, -d}, {14, d, d + 1}}},
        {"a point of negative type",
         {onCircle(12, 50), onCircle(14, 80), onCircle(14, 130), onCircle(-14, 230),
          onCircle(14, 50)},
         {onCircle(12, 50), onCircle(14, 80), onCircle(14, 130), onCircle(-14, 230),
          onCircle(14, 50)}},
        {"no reversal anywhere", {{12, 0, 0}, {14, 1, 1}, {14, 0, 0}},
         {{12, 0, 0}, {14, 1, 1}, {14, 0, 0}}},
        {"two points", {{12, 0, 0}, {14, 0, 0}}, {{12, 0, 0}, {14, 0, 0}}},
    };
    for (const Case &c : cases) {
        PointArrays a = arraysOf(c.in);
        const int f = 1, l = a.count();
        restartcontour(&f, &l, a.types.data(), a.x.data(), a.y.data());
        expectPoints(a, a.count(), c.out, c.what);
    }
}

TEST(ZrPrepare, RestartInsideALargerOutline)
{
    // The second contour restarts; the points around it stay put.
    PointArrays a = arraysOf({{12, 0, 0}, {13, 10, 0}, {13, 0, 0}, {12, 5, 5}, {14, 9, 3},
                              {13, 20, 20}, {15, 5, 5}, {12, 50, 50}, {13, 50, 50}});
    const int f = 4, l = 7;
    restartcontour(&f, &l, a.types.data(), a.x.data(), a.y.data());
    expectPoints(a, a.count(),
                 {{12, 0, 0}, {13, 10, 0}, {13, 0, 0}, {12, 20, 20}, {15, 5, 5}, {14, 9, 3},
                  {13, 20, 20}, {12, 50, 50}, {13, 50, 50}},
                 "second contour");
}

TEST(ZrPrepare, MergeClosePoints)
{
    struct Case {
        const char *what;
        float tol;
        std::vector<Pt> in, out;
    } cases[] = {
        {"two tangent points become a curve point", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {15, 100, 50}, {15, 100, 50.5f}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100, 0}, {14, 100, 50.25f}, {13, 0, 0}}},
        {"corner then curve point keeps the corner", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {14, 100.5f, 0}, {14, 50, 50}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100.25f, 0}, {14, 50, 50}, {13, 0, 0}}},
        {"curve point then corner becomes a corner", 1.0f,
         {{12, 0, 0}, {14, 100, 0}, {13, 100.5f, 0}, {14, 50, 50}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100.25f, 0}, {14, 50, 50}, {13, 0, 0}}},
        {"curve point then tangent point", 1.0f,
         {{12, 0, 0}, {14, 100, 0}, {15, 100, 0.5f}, {13, 0, 0}},
         {{12, 0, 0}, {15, 100, 0.25f}, {13, 0, 0}}},
        {"start never merges with a following corner", 1.0f,
         {{12, 0, 0}, {13, 0.5f, 0}, {13, 100, 0}, {13, 0, 0}},
         {{12, 0, 0}, {13, 0.5f, 0}, {13, 100, 0}, {13, 0, 0}}},
        {"nothing merges with a following start", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {14, 200, 0}, {12, 200.5f, 0}, {13, 300, 0}},
         {{12, 0, 0}, {13, 100, 0}, {14, 200, 0}, {12, 200.5f, 0}, {13, 300, 0}}},
        {"one-point contour merges with the next start", 1.0f,
         {{12, 0, 0}, {12, 0.5f, 0.5f}, {13, 100, 0}, {13, 0.5f, 0.5f}},
         {{12, 0.5f, 0.5f}, {13, 100, 0}, {13, 0.5f, 0.5f}}},
        {"start and curve point: closing point follows", 1.0f,
         {{12, 0, 0}, {14, 0.5f, 0}, {13, 100, 0}, {13, 0, 0}},
         {{12, 0.25f, 0}, {13, 100, 0}, {13, 0.25f, 0}}},
        {"closing point merged: start follows", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {14, 0.3f, 0.2f}, {13, 0, 0}, {12, 500, 0}},
         {{12, 0.15f, 0.1f}, {13, 100, 0}, {13, 100, 100}, {13, 0.15f, 0.1f}, {12, 500, 0}}},
        {"equal corners exactly at the tolerance", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {13, 101, 0}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100.5f, 0}, {13, 0, 0}}},
        {"equal starts exactly at the tolerance stay apart", 1.0f,
         {{12, 0, 0}, {12, 1, 0}}, {{12, 0, 0}, {12, 1, 0}}},
        {"a run of close points collapses step by step", 1.0f,
         {{12, 0, 0}, {14, 50, 0}, {14, 50.4f, 0}, {14, 50.8f, 0}, {13, 0, 0}},
         {{12, 0, 0}, {14, 50.5f, 0}, {13, 0, 0}}},
        {"farther than the tolerance", 1.0f,
         {{12, 0, 0}, {14, 50, 0}, {14, 51.5f, 0}, {13, 0, 0}},
         {{12, 0, 0}, {14, 50, 0}, {14, 51.5f, 0}, {13, 0, 0}}},
        {"zero tolerance merges coincident curve points", 0.0f,
         {{12, 0, 0}, {14, 5, 5}, {14, 5, 5}, {13, 0, 0}},
         {{12, 0, 0}, {14, 5, 5}, {13, 0, 0}}},
        {"not-finite coordinates never merge", 1.0f,
         {{12, 0, 0}, {14, kNaN, 0}, {14, kNaN, 0}, {13, 0, 0}},
         {{12, 0, 0}, {14, kNaN, 0}, {14, kNaN, 0}, {13, 0, 0}}},
        {"one point", 1.0f, {{12, 3, 3}}, {{12, 3, 3}}},
    };
    for (const Case &c : cases) {
        PointArrays a = arraysOf(c.in);
        int n = a.count();
        mergeclosepoints(&n, a.types.data(), a.x.data(), a.y.data(), &c.tol);
        if (c.out.size() > 1 && std::isnan(c.out[1].x)) {
            ASSERT_EQ(n, int(c.out.size())) << c.what;
            continue;
        }
        expectPoints(a, n, c.out, c.what);
    }

    int none = 0;
    const float tol = 1;
    mergeclosepoints(&none, nullptr, nullptr, nullptr, &tol);
    EXPECT_EQ(none, 0);
}
