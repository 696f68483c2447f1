// Corrections after the contour checks: curve points on the extremes
// (against fontTools' bezierTools) and the merging of narrow points.
#include "corrections.h"

#include "checkkernels.h"
#include "curveroutines.h"
#include "kyvcorrfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

void refit(CorrOutline &o, int n)
{
    refitcurves(&n, o.types.data(), o.x.data(), o.y.data(), o.tx.data(), o.ty.data(),
                o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data());
}

TEST(Corrections, ExtremePointsAgreeWithBezierTools)
{
    // Closed curves of curve points whose points miss the extremes: after
    // the fix, the box of the curve (each segment as the cubic of its end
    // points and tangents, bounded by fontTools) is reached by points.
    struct Case {
        double a, b, phase;
        int points;
    } cases[] = {{1000, 600, 0.35, 8}, {800, 800, 0.2, 6}, {1200, 500, 0.3, 10}};
    for (const Case &c : cases) {
        CorrOutline o;
        std::vector<CorrPoint> pts;
        for (int k = 0; k < c.points; ++k) {
            const double t = c.phase + 2 * 3.14159265358979 * k / c.points;
            pts.push_back({float(c.a * std::cos(t)), float(c.b * std::sin(t)), 14});
        }
        o.contour(pts);
        const int before = o.count();
        const float inputMaxX = *std::max_element(o.x.begin(), o.x.end());
        o.reserve(100);
        int n = before, last = before, status = -1;
        const int first = 1, capacity = int(o.types.size());
        float tol = 10;
        extremefix(&first, &last, o.types.data(), o.x.data(), o.y.data(), o.tx.data(),
                   o.ty.data(), o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data(), &n,
                   &capacity, &tol, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(last, n);
        EXPECT_GE(n, before);
        EXPECT_EQ(o.x[0], o.x[size_t(n - 1)]);
        EXPECT_EQ(o.y[0], o.y[size_t(n - 1)]);
        refit(o, n);
        std::ostringstream in;
        for (int i = 0; i + 1 < n; ++i) {
            const double len = std::hypot(o.x[size_t(i + 1)] - o.x[size_t(i)],
                                          o.y[size_t(i + 1)] - o.y[size_t(i)]) / 3;
            in << o.x[size_t(i)] << ' ' << o.y[size_t(i)] << ' '
               << o.x[size_t(i)] + len * o.tx[size_t(i)] << ' '
               << o.y[size_t(i)] + len * o.ty[size_t(i)] << ' '
               << o.x[size_t(i + 1)] - len * o.tx[size_t(i + 1)] << ' '
               << o.y[size_t(i + 1)] - len * o.ty[size_t(i + 1)] << ' ' << o.x[size_t(i + 1)]
               << ' ' << o.y[size_t(i + 1)] << '\n';
        }
        const std::string out = corrOracle(R"(
import sys
from fontTools.misc.bezierTools import calcCubicBounds
box = None
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    if not v: continue
    b = calcCubicBounds(*zip(v[0::2], v[1::2]))
    box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]), max(box[3], b[3]))
print(*box)
)",
                                           in.str());
        ASSERT_FALSE(out.empty()) << "fontTools on /usr/bin/python3";
        std::istringstream r(out);
        double xmin, ymin, xmax, ymax;
        r >> xmin >> ymin >> xmax >> ymax;
        const float px0 = *std::min_element(o.x.begin(), o.x.begin() + n);
        const float px1 = *std::max_element(o.x.begin(), o.x.begin() + n);
        const float py0 = *std::min_element(o.y.begin(), o.y.begin() + n);
        const float py1 = *std::max_element(o.y.begin(), o.y.begin() + n);
        EXPECT_NEAR(px0, xmin, 1.0) << c.a;
        EXPECT_NEAR(px1, xmax, 1.0) << c.a;
        EXPECT_LT(inputMaxX, xmax - 5) << "the input misses the extreme";
        EXPECT_NEAR(py0, ymin, 1.0) << c.a;
        EXPECT_NEAR(py1, ymax, 1.0) << c.a;
    }
}

TEST(Corrections, ExtremeFixChecksItsRoom)
{
    CorrOutline o;
    std::vector<CorrPoint> pts;
    for (int k = 0; k < 8; ++k) {
        const double t = 0.35 + 2 * 3.14159265358979 * k / 8;
        pts.push_back({float(1000 * std::cos(t)), float(600 * std::sin(t)), 14});
    }
    o.contour(pts);
    const int before = o.count();
    o.reserve(1);
    int n = before, last = before, status = -1;
    const int first = 1, capacity = before + 1;
    float tol = 10;
    extremefix(&first, &last, o.types.data(), o.x.data(), o.y.data(), o.tx.data(), o.ty.data(),
               o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data(), &n, &capacity, &tol,
               &status);
    EXPECT_EQ(status, 17);
    EXPECT_LE(n, capacity);
    // An open range or a contour outside the points: nothing happens.
    int bad = before + 5, n2 = before;
    extremefix(&first, &bad, o.types.data(), o.x.data(), o.y.data(), o.tx.data(), o.ty.data(),
               o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data(), &n2, &capacity, &tol,
               &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(n2, before);
}

struct Merge {
    CorrOutline o;
    int n = 0, entries = 0, status = -1;
    std::vector<int16_t> list;
    void scan(float tolerance)
    {
        ASSERT_EQ(o.finish(), 0);
        n = o.count();
        const int nc = int(o.starts.size()), record = 1;
        int same = 0, diff = 0;
        list.assign(size_t(n), 0);
        narrowscan(o.types.data(), o.x.data(), o.y.data(), o.starts.data(), &nc, &n, &tolerance,
                   &record, &same, &diff, list.data());
        entries = same + diff;
    }
    void fix(bool all)
    {
        const int nc = int(o.starts.size());
        (all ? narrowfix2 : narrowfix1)(o.types.data(), o.x.data(), o.y.data(), o.tx.data(),
                                        o.ty.data(), o.work.data(), o.cdx.data(), o.cdy.data(),
                                        o.clen.data(), &n, o.starts.data(), &nc, &entries,
                                        list.data(), &status);
    }
    bool has(float x, float y, int type) const
    {
        for (int i = 0; i < n; ++i)
            if (std::fabs(o.x[size_t(i)] - x) < 0.01f && std::fabs(o.y[size_t(i)] - y) < 0.01f
                && o.types[size_t(i)] % 100 == type)
                return true;
        return false;
    }
};

TEST(Corrections, NarrowPointsMerged)
{
    {
        // A point 4 units after the start: the closing point and the start
        // move together to the middle, the second point goes.
        Merge m;
        m.o.polygon({{0, 0}, {4, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
        m.scan(5);
        ASSERT_EQ(m.entries, 1);
        m.fix(false);
        EXPECT_EQ(m.status, 0);
        EXPECT_EQ(m.n, 5);
        EXPECT_EQ(m.o.x[0], 2.0f);
        EXPECT_EQ(m.o.x[4], 2.0f);
        EXPECT_EQ(m.o.types[0], 12);
        EXPECT_FALSE(m.has(4, 0, 13));
    }
    {
        // A curve point 3 units before a corner, merged with all pairs: one
        // corner where the corner was.
        Merge m;
        m.o.contour({{0, 0, 13}, {500, -200, 14}, {997, 0, 14}, {1000, 0, 13}, {1000, 1000, 13},
                     {0, 1000, 13}});
        m.scan(5);
        ASSERT_EQ(m.entries, 1);
        EXPECT_EQ(m.list[0], -4);
        Merge same = m;
        same.fix(false);
        EXPECT_EQ(same.n, m.o.count()) << "one label only: the pair stays";
        m.fix(true);
        EXPECT_EQ(m.status, 0);
        EXPECT_EQ(m.n, m.o.count() - 1);
        EXPECT_TRUE(m.has(1000, 0, 13));
        EXPECT_FALSE(m.has(997, 0, 14));
    }
    {
        // Two coincident points of different types: narrowfix1 merges them
        // into a corner.
        Merge m;
        m.o.contour({{0, 0, 13}, {500, 0, 15}, {500, 0, 13}, {1000, 0, 13}, {1000, 1000, 13},
                     {0, 1000, 13}});
        m.scan(1);
        ASSERT_EQ(m.entries, 1);
        m.fix(false);
        EXPECT_EQ(m.n, m.o.count() - 1);
        EXPECT_TRUE(m.has(500, 0, 13));
    }
    {
        // A list that does not fit the points is refused.
        Merge m;
        m.o.polygon({{0, 0}, {4, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
        m.scan(5);
        m.list[0] = 99;
        const std::vector<float> x0 = m.o.x;
        m.fix(true);
        EXPECT_EQ(m.status, 1);
        EXPECT_EQ(m.o.x, x0);
    }
}

} // namespace

namespace {

// A contour of two corners joined by a straight edge, the run of curve
// points between them given by f(t), t from 0 to 1.
template <class F>
CorrOutline runContour(int points, F f)
{
    CorrOutline o;
    std::vector<CorrPoint> pts;
    for (int k = 0; k <= points + 1; ++k) {
        const auto [px, py] = f(double(k) / (points + 1));
        pts.push_back({float(px), float(py), k == 0 || k == points + 1 ? 13 : 14});
    }
    o.contour(pts);
    return o;
}

struct Fit {
    int n = 0, last = 0, status = -1;
};

Fit fitConics(CorrOutline &o, float tolerance)
{
    Fit r;
    r.n = o.count();
    r.last = r.n;
    const int first = 1, ws = 1, we = r.n;
    fitconic_run(&first, &r.last, o.types.data(), o.x.data(), o.y.data(), o.tx.data(),
                 o.ty.data(), o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data(), &r.n, &ws,
                 &we, &tolerance, &r.status);
    return r;
}

TEST(Corrections, ConicFitting)
{
    const double pi = 3.14159265358979;
    struct Case {
        const char *what;
        int points;
        double radius, span; // an arc of the circle about the origin
        float tolerance;
        int fewerThan; // the points after, closing point included, below
    } cases[] = {
        {"a quarter circle of 20 points", 20, 1000, pi / 2, 1, 10},
        {"a shallow arc of 300 points, longer than one section", 300, 200000, 0.02, 1, 40},
        {"a half circle, split where it turns too far", 30, 1000, pi, 1, 20},
    };
    for (const Case &c : cases) {
        CorrOutline o = runContour(c.points, [&](double t) {
            const double a = -c.span / 2 + c.span * t;
            return std::pair{c.radius * std::sin(a), c.radius * std::cos(a)};
        });
        const int before = o.count();
        const Fit r = fitConics(o, c.tolerance);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_LT(r.n, c.fewerThan) << c.what;
        EXPECT_LT(r.n, before) << c.what;
        EXPECT_EQ(r.last, r.n);
        EXPECT_EQ(o.x[0], o.x[size_t(r.n - 1)]) << c.what;
        for (int i = 0; i + 1 < r.n; ++i)
            if (o.types[size_t(i)] == 14)
                EXPECT_NEAR(std::hypot(o.x[size_t(i)], o.y[size_t(i)]), c.radius, 2 * c.tolerance)
                    << c.what << " point " << i;
    }
    // A curve no conic follows within a hundredth of a unit: the failed fit
    // leaves the section as it was.
    CorrOutline quartic = runContour(12, [](double t) {
        const double u = 2 * t - 1;
        return std::pair{1000 * u, 1000 * u * u * u * u};
    });
    const std::vector<float> x0 = quartic.x, y0 = quartic.y;
    const Fit r = fitConics(quartic, 0.01f);
    EXPECT_EQ(r.n, quartic.count());
    EXPECT_EQ(quartic.x, x0);
    EXPECT_EQ(quartic.y, y0);
}

} // namespace

namespace {

TEST(Corrections, Redistribution)
{
    // A half circle crowded with curve points 10 degrees apart: afterwards
    // fewer points, still on the circle, none more than 30 degrees of
    // tangent from the next.
    const double pi = 3.14159265358979;
    CorrOutline o = runContour(17, [&](double t) {
        return std::pair{1000 * std::cos(pi * t), 1000 * std::sin(pi * t)};
    });
    const int before = o.count();
    o.reserve(60);
    int n = before, last = n, status = -1;
    const int first = 1, capacity = int(o.types.size());
    const float tau = 2, spacing = 100, minradius = 10;
    redistribute(&first, &last, &n, &capacity, o.types.data(), o.x.data(), o.y.data(),
                 o.tx.data(), o.ty.data(), o.work.data(), o.cdx.data(), o.cdy.data(),
                 o.clen.data(), &tau, &spacing, &minradius, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(last, n);
    EXPECT_LT(n, before);
    // From the first corner at angle 0 to the second at pi.
    float previous = 0;
    for (int i = 1; i < n - 1; ++i) {
        EXPECT_NEAR(std::hypot(o.x[size_t(i)], o.y[size_t(i)]), 1000, 2.5f) << i;
        const float a = std::atan2(o.y[size_t(i)], o.x[size_t(i)]);
        EXPECT_GT(a, previous) << i;
        EXPECT_LE(a - previous, float(pi / 6) + 0.02f) << i;
        previous = a;
    }
    EXPECT_NEAR(previous, pi, 1e-3);
}

} // namespace
