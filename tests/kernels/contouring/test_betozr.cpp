// BE outlines as the disconnectors' ZR working outline: on-curve points
// kept as corners, cubics sampled into curve points that lie on them.
#include "betozr.h"
#include "cnfixtures.h"
#include "colrfixtures.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

struct Converted {
    ZrOutline zr;
    int status = -1;
};

Converted convert(const BeOutline &be, int capacity = 4000)
{
    Converted c;
    c.zr = beToZr(be, &c.status, capacity);
    return c;
}

BeOutline beFrom(std::initializer_list<std::tuple<int, float, float>> pts)
{
    BeOutline o;
    for (auto [t, x, y] : pts)
        o.add(t, x, y);
    return o;
}

// A cubic from (0, 0) leaving along +x whose tangent turns by deg degrees
// by the end, as one closed contour back along a straight line.
BeOutline turningCubic(double deg)
{
    const double a = deg * 3.14159265358979 / 180;
    const double L = 1000;
    // Symmetric handles of a circular-like arc.
    const double ex = L * std::sin(a) / a, ey = L * (1 - std::cos(a)) / a;
    const double k = 4.0 / 3 * std::tan(a / 4) * (L / a);
    BeOutline o;
    o.add(12, 0, 0);
    o.add(14, k, 0);
    o.add(14, ex - k * std::cos(a), ey - k * std::sin(a));
    o.add(13, ex, ey);
    o.add(13, 0, 0);
    return o;
}

// The parameters of the curve points of the first segment on the cubic.
std::vector<double> parametersOn(const BeOutline &be, const ZrOutline &zr)
{
    std::vector<double> ts;
    for (int i = 0; i < zr.count(); ++i) {
        if (zr.types[size_t(i)] != 14)
            continue;
        double best = 1e9, bt = -1;
        for (int k = 0; k <= 20000; ++k) {
            const double t = k / 20000.0, u = 1 - t;
            const double x = u * u * u * be.x[0] + 3 * u * u * t * be.x[1] + 3 * u * t * t * be.x[2]
                             + t * t * t * be.x[3];
            const double y = u * u * u * be.y[0] + 3 * u * u * t * be.y[1] + 3 * u * t * t * be.y[2]
                             + t * t * t * be.y[3];
            const double d = std::hypot(x - zr.x[size_t(i)], y - zr.y[size_t(i)]);
            if (d < best) {
                best = d;
                bt = t;
            }
        }
        ts.push_back(bt);
    }
    return ts;
}

} // namespace

TEST(BeToZr, StraightContoursKeepTheirPointsAsCorners)
{
    const BeOutline be = beFrom({{12, 0, 0}, {13, 0, 500}, {13, 400, 500}, {13, 400, 0}, {13, 0, 0}});
    const Converted c = convert(be);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.zr.count(), 5);
    EXPECT_EQ(c.zr.types, (std::vector<int16_t>{12, 13, 13, 13, 13}));
    EXPECT_EQ(c.zr.x, be.x);
    EXPECT_EQ(c.zr.y, be.y);
}

TEST(BeToZr, SamplesFollowTheTurningOfTheTangent)
{
    // 26 degrees (2.6 steps of 10, rounded to 3): two samples where a third
    // and two thirds of the turn are reached, plus the corner samples at
    // most 0.12 and at least 0.88; 14 degrees (1 step): one sample at the
    // middle plus the corner samples. (25 degrees lies on the rounding edge
    // in single precision.)
    struct Case {
        double deg;
        std::vector<double> t;
    } cases[] = {{26, {0.12, 1.0 / 3, 2.0 / 3, 0.88}}, {14, {0.12, 0.5, 0.88}}};
    for (const Case &k : cases) {
        const BeOutline be = turningCubic(k.deg);
        const Converted c = convert(be);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(c.zr.types.front(), 12);
        EXPECT_EQ(c.zr.types.back(), 13);
        std::vector<double> ts = parametersOn(be, c.zr);
        for (double want : k.t)
            EXPECT_TRUE(std::any_of(ts.begin(), ts.end(),
                                    [&](double t) { return std::fabs(t - want) < 0.02; }))
                << k.deg << " degrees: no sample at " << want;
        // The gaps left are then filled up to 0.1 apart.
        ts.insert(ts.begin(), 0.0);
        ts.push_back(1.0);
        for (size_t i = 1; i < ts.size(); ++i)
            EXPECT_LE(ts[i] - ts[i - 1], 0.1 + 1e-3) << k.deg << " gap before " << ts[i];
    }
}

TEST(BeToZr, DroppedSegmentsTinyContoursAndAFullOutput)
{
    // A segment that ends where it starts is dropped; the contour then
    // starts at its end.
    const BeOutline loop =
        beFrom({{12, 0, 0}, {14, 100, 100}, {14, -100, 100}, {13, 0, 0}, {13, 0, 500},
                {13, 500, 500}, {13, 0, 0}});
    Converted c = convert(loop);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.zr.types, (std::vector<int16_t>{12, 13, 13, 13}));
    // A closed contour of five points or fewer with no area is skipped.
    const BeOutline flat = beFrom({{12, 0, 0}, {13, 100, 0}, {13, 200, 0}, {13, 0, 0}});
    c = convert(flat);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.zr.count(), 0);
    // The output stops at its capacity with status 17.
    const BeOutline be = turningCubic(90);
    c = convert(be, 6);
    EXPECT_EQ(c.status, 17);
    EXPECT_EQ(c.zr.count(), 6);
}

TEST(BeToZr, RelabelTangentsByTheirNeighbours)
{
    struct Case {
        std::vector<int16_t> in, out;
    } cases[] = {
        {{12, 14, 15, 14, 13}, {12, 14, 14, 14, 13}},
        {{12, 13, 15, 13, 13}, {12, 13, 13, 13, 13}},
        {{12, 14, 15, 13, 13}, {12, 14, 15, 13, 13}},
        {{12, 14, 13}, {12, 14, 13}}, // three points: untouched
        {{12, 14, 13, 14, 15}, {12, 14, 13, 14, 14}}, // the last point sees the second
    };
    for (const Case &c : cases) {
        std::vector<int16_t> t = c.in;
        std::vector<float> x(t.size()), y(t.size());
        const int f = 1, l = int(t.size());
        relabeltangents(&f, &l, t.data(), x.data(), y.data());
        EXPECT_EQ(t, c.out);
    }
}

TEST(BeToZr, GlyphCurvePointsLieOnTheirCubics)
{
    // Every ZR point of DejaVu glyphs lies on a cubic of its contour, as
    // fontTools' Bezier tools evaluate them.
    std::string input;
    for (unsigned ch : {'o', 'S', 'g', '@', 'e', '&'}) {
        const BeOutline be = beGlyph(kDejaVuSans, ch);
        ASSERT_GT(be.count(), 0);
        int st;
        const ZrOutline zr = beToZr(be, &st);
        ASSERT_EQ(st, 0);
        std::ostringstream line;
        line.precision(9);
        for (int i = 3; i < be.count(); ++i)
            if (be.types[size_t(i - 1)] == 14 && be.types[size_t(i - 2)] == 14)
                for (int k = 3; k >= 0; --k)
                    line << be.x[size_t(i - k)] << " " << be.y[size_t(i - k)] << (k ? " " : ";");
        line << "\t";
        for (int i = 0; i < zr.count(); ++i)
            if (zr.types[size_t(i)] == 14)
                line << zr.x[size_t(i)] << " " << zr.y[size_t(i)] << ";";
        input += line.str() + "\n";
    }
    const char *script = R"PY(
import sys
from fontTools.misc.bezierTools import cubicPointAtT, splitCubicAtT
def d2(c, p, t):
    q = cubicPointAtT(*c, t)
    return (q[0] - p[0]) ** 2 + (q[1] - p[1]) ** 2
def dist(c, p):
    xs = [q[0] for q in c]; ys = [q[1] for q in c]
    if p[0] < min(xs) - 1 or p[0] > max(xs) + 1 or p[1] < min(ys) - 1 or p[1] > max(ys) + 1:
        return 1e9
    k = min(range(101), key=lambda k: d2(c, p, k / 100.0))
    lo, hi = max(0.0, (k - 1) / 100.0), min(1.0, (k + 1) / 100.0)
    for _ in range(60):
        a, b = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        if d2(c, p, a) < d2(c, p, b):
            hi = b
        else:
            lo = a
    return d2(c, p, (lo + hi) / 2) ** 0.5
for line in sys.stdin:
    cs, ps = line.rstrip("\n").split("\t")
    cubics = []
    for c in cs.split(";"):
        v = list(map(float, c.split()))
        if len(v) == 8:
            cubics.append(((v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])))
    worst = 0.0
    for p in ps.split(";"):
        v = list(map(float, p.split()))
        if len(v) == 2:
            worst = max(worst, min(dist(c, v) for c in cubics))
    print("%.4f" % worst)
)PY";
    const std::string out = shapelyRun(script, input);
    ASSERT_FALSE(out.empty()) << "python3-fonttools did not answer";
    std::istringstream lines(out);
    double worst;
    int seen = 0;
    while (lines >> worst) {
        ++seen;
        // Float coordinates of a 15000-unit body.
        EXPECT_LT(worst, 0.01);
    }
    EXPECT_EQ(seen, 6);
}
