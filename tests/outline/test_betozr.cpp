#include "pointarrayfixture.h"
#include "rwbbetozr.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwbsplinetangents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

const float kArc = 0.5523f; // control distance of a quarter circle, per unit radius

struct ZrPoints {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    int count = -1;
    int status = -1;
};

std::vector<int16_t> tableOf(const PointArrays &p)
{
    const int n = p.count(), capacity = 64;
    std::vector<int16_t> table(capacity);
    int status = -1;
    fkhzr_(p.types.data(), p.x.data(), p.y.data(), &n, table.data(), &capacity, &status);
    EXPECT_EQ(status, 0);
    return table;
}

// Output arrays of exactly the capacity, so that a write past it shows
// (and a type sentinel when there is no room at all).
ZrPoints convert(PointArrays &p, int capacity = -1, float scale = 1)
{
    if (capacity < 0)
        capacity = 10 * p.count();
    const std::vector<int16_t> table = tableOf(p);
    ZrPoints z;
    z.types.assign(std::max(capacity, 1), -99);
    z.x.assign(std::max(capacity, 1), 0);
    z.y.assign(std::max(capacity, 1), 0);
    betozrkernel(table.data(), &scale, p.types.data(), p.x.data(), p.y.data(), z.types.data(),
                 z.x.data(), z.y.data(), &capacity, &z.count, &z.status);
    return z;
}

std::vector<int> typesOf(const ZrPoints &z)
{
    return std::vector<int>(z.types.begin(), z.types.begin() + std::max(z.count, 0));
}

// The cubic p0..p3 as a contour of its own.
PointArrays cubicOnly(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                      float y3)
{
    PointArrays c;
    c.add(12, x0, y0).add(14, x1, y1).add(14, x2, y2).add(13, x3, y3);
    return c;
}

// Where the cubic's point at parameter t lands.
void cubicPoint(const PointArrays &c, float t, float *px, float *py)
{
    const int one = 1;
    bezpoint(c.x.data(), c.y.data(), &one, &t, px, py);
}

// A closed contour: start at the origin, a line to (r, 0), the cubic c
// from (r, 0) to its end, then straight back through (0, end y) to the
// start: corners at both ends of the cubic.
PointArrays betweenCorners(const PointArrays &c)
{
    PointArrays p;
    p.add(12, c.x[0] - 100, c.y[0] - 100).add(13, c.x[0], c.y[0]);
    p.add(14, c.x[1], c.y[1]).add(14, c.x[2], c.y[2]).add(13, c.x[3], c.y[3]);
    p.add(13, c.x[3] + 100, c.y[3] - 100).add(13, c.x[0] - 100, c.y[0] - 100);
    return p;
}

// Four cubics round the origin, counterclockwise from (r, 0).
PointArrays circle(float r)
{
    const float k = kArc * r;
    PointArrays p;
    p.add(12, r, 0).add(14, r, k).add(14, k, r).add(15, 0, r);
    p.add(14, -k, r).add(14, -r, k).add(15, -r, 0);
    p.add(14, -r, -k).add(14, -k, -r).add(15, 0, -r);
    p.add(14, k, -r).add(14, r, -k).add(15, r, 0);
    return p;
}

// The largest distance from the circle of radius r round the origin of the
// chord-length cubic spline through the ZR points first..last (1-based), a
// curve run, sampled at tenths of every segment.
float splineDeviation(const ZrPoints &z, int first, int last, float r)
{
    const size_t n = z.count + 10;
    std::vector<float> tx(n), ty(n), o(n), ex(n), ey(n), h(n);
    const int cf = 1, cl = z.count;
    EXPECT_EQ(splinetangents(&first, &last, &cf, &cl, z.types.data(), z.x.data(), z.y.data(),
                             tx.data(), ty.data(), o.data(), ex.data(), ey.data(), h.data()),
              0);
    float worst = 0;
    for (int k = first - 1; k < last - 1; ++k) {
        const float len = std::hypot(z.x[k + 1] - z.x[k], z.y[k + 1] - z.y[k]);
        for (int step = 0; step <= 10; ++step) {
            const float s = step / 10.0f, s2 = s * s, s3 = s2 * s;
            const float a = 2 * s3 - 3 * s2 + 1, b = s3 - 2 * s2 + s, c = -2 * s3 + 3 * s2,
                        d = s3 - s2;
            const float px = a * z.x[k] + b * len * tx[k] + c * z.x[k + 1] + d * len * tx[k + 1];
            const float py = a * z.y[k] + b * len * ty[k] + c * z.y[k + 1] + d * len * ty[k + 1];
            worst = std::max(worst, std::fabs(std::hypot(px, py) - r));
        }
    }
    return worst;
}

} // namespace

// The curve points of one cubic between two corners sit at the parameters
// where its tangent has turned by 30 degree steps, near both corners, and
// in every gap wider than 0.3.
TEST(BeToZr, CurvePointParameters)
{
    const float r = 1000;
    struct Case {
        const char *name;
        PointArrays cubic;
        std::vector<float> t; // -1: the cubic's inflection
        float tol;
    } cases[] = {
        {"quarter circle", cubicOnly(r, 0, r, kArc * r, kArc * r, r, 0, r),
         {0.12f, 0.329f, 0.5f, 0.671f, 0.88f}, 0.004f},
        {"straight", cubicOnly(0, 0, 100, 0, 200, 0, 300, 0), {0.12f, 0.31f, 0.5f, 0.69f, 0.88f},
         1e-6f},
        {"flat S", cubicOnly(0, 0, 100, 5, 190, -5, 300, 0), {-1}, 1e-6f},
        // A glyph's stroke that turns mostly near its ends: the half turn of
        // the gap between 30 and 60 degrees lies near the end, and the wide
        // piece it leaves is split again, twice.
        {"long diagonal", cubicOnly(445, 15, 445, 40, 624, 342, 684, 342),
         {0.12f, 0.2812f, 0.493f, 0.6578f, 0.8052f, 0.9199f}, 0.001f},
    };
    for (Case &c : cases) {
        PointArrays p = betweenCorners(c.cubic);
        const ZrPoints z = convert(p);
        ASSERT_EQ(z.status, 0) << c.name;
        std::vector<int> expected = {12, 13};
        expected.insert(expected.end(), c.t.size(), 14);
        expected.insert(expected.end(), {13, 13, 13});
        EXPECT_EQ(typesOf(z), expected) << c.name;
        if (typesOf(z) != expected)
            continue;
        for (size_t k = 0; k < c.t.size(); ++k) {
            float t = c.t[k];
            if (t < 0) {
                int found = 0, one = 1;
                bezcoeffs(c.cubic.x.data(), c.cubic.y.data(), &one, &found, &t);
                EXPECT_EQ(found, 1);
                EXPECT_NEAR(t, 0.5f, 0.01f);
            }
            // Distances along the cubic: its speed is at most 3 x the
            // longest leg.
            float px, py;
            cubicPoint(c.cubic, t, &px, &py);
            const float slack = 3 * r * c.tol + 1e-3f;
            EXPECT_NEAR(z.x[2 + k], px, slack) << c.name << " t " << c.t[k];
            EXPECT_NEAR(z.y[2 + k], py, slack) << c.name << " t " << c.t[k];
        }
    }
}

TEST(BeToZr, PointTypesOfWholeContours)
{
    const float k = kArc * 200;
    PointArrays rounded;
    rounded.add(12, 200, 0).add(15, 800, 0).add(14, 800 + k, 0).add(14, 1000, 200 - k);
    rounded.add(15, 1000, 200).add(15, 1000, 400).add(14, 1000, 400 + k).add(14, 800 + k, 600);
    rounded.add(15, 800, 600).add(15, 200, 600).add(14, 200 - k, 600).add(14, 0, 400 + k);
    rounded.add(15, 0, 400).add(15, 0, 200).add(14, 0, 200 - k).add(14, 200 - k, 0);
    rounded.add(15, 200, 0);
    const std::vector<int> arc(5, 14);
    std::vector<int> roundedTypes = {12};
    for (int corner = 0; corner < 4; ++corner) {
        roundedTypes.push_back(15);
        roundedTypes.insert(roundedTypes.end(), arc.begin(), arc.end());
        roundedTypes.push_back(15);
    }
    // Every on-curve point of a smooth circle is a curve point, and so is
    // its closing point; the first cubic gets one more near the start.
    std::vector<int> circleTypes(25, 14);
    circleTypes[0] = 12;

    PointArrays zeroStart;
    zeroStart.add(12, 0, 0).add(14, 50, 50).add(14, -50, 50).add(13, 0, 0);
    zeroStart.add(13, 100, 0).add(13, 100, 100).add(13, 0, 100).add(13, 0, 0);
    PointArrays zeroInside;
    zeroInside.add(12, 0, 0).add(13, 100, 0).add(14, 150, 50).add(14, 150, -50).add(13, 100, 0);
    zeroInside.add(13, 100, 100).add(13, 0, 0);

    struct Case {
        const char *name;
        PointArrays p;
        std::vector<int> types;
    } cases[] = {
        {"triangle", PointArrays().polygon({{0, 0}, {100, 0}, {0, 100}}), {12, 13, 13, 13}},
        {"rounded rectangle", rounded, roundedTypes},
        {"circle", circle(1000), circleTypes},
        {"zero-length cubic at the start", zeroStart, {12, 13, 13, 13, 13}},
        {"zero-length cubic inside", zeroInside, {12, 13, 13, 13}},
    };
    for (Case &c : cases) {
        const ZrPoints z = convert(c.p);
        EXPECT_EQ(z.status, 0) << c.name;
        EXPECT_EQ(typesOf(z), c.types) << c.name;
    }
}

TEST(BeToZr, InputIsChangedInPlace)
{
    // A control within a unit of its end point collapses onto it; a
    // straight cubic whose controls stand still gets them at its thirds.
    struct Case {
        PointArrays cubic;
        float x1, y1, x2, y2;
    } cases[] = {
        {cubicOnly(0, 0, 0.5f, 0.5f, 300, 0, 300, 200), 0, 0, 300, 0},
        {cubicOnly(0, 0, 0.5f, 0, 300, 0.5f, 300, 0), 100, 0, 200, 0},
    };
    for (const Case &c : cases) {
        PointArrays p = betweenCorners(c.cubic);
        convert(p);
        EXPECT_FLOAT_EQ(p.x[2], c.x1);
        EXPECT_FLOAT_EQ(p.y[2], c.y1);
        EXPECT_FLOAT_EQ(p.x[3], c.x2);
        EXPECT_FLOAT_EQ(p.y[3], c.y2);
    }
    PointArrays p;
    p.add(12, 0, 0).add(14, 50, 50).add(14, -50, 50).add(13, 0, 0);
    p.add(13, 100, 0).add(13, 100, 100).add(13, 0, 100).add(13, 0, 0);
    const ZrPoints z = convert(p);
    ASSERT_EQ(z.count, 5);
    EXPECT_EQ(p.types[3], 12); // the start mark moved to the cubic's end
    const float xs[] = {0, 100, 100, 0, 0}, ys[] = {0, 0, 100, 100, 0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(z.x[k], xs[k]) << k;
        EXPECT_EQ(z.y[k], ys[k]) << k;
    }
}

// The curve points lie on the cubics and the ZR points follow the circle
// in steps that turn by no more than about 30 degrees.
TEST(BeToZr, CircleStaysOnTheCurve)
{
    for (bool ccw : {true, false}) {
        const float r = 1000;
        PointArrays p = circle(r);
        if (!ccw)
            for (float &y : p.y)
                y = -y;
        const ZrPoints z = convert(p, -1, 2);
        ASSERT_EQ(z.count, 25);
        EXPECT_EQ(z.x[0], 2 * r);
        EXPECT_EQ(z.x[24], z.x[0]);
        EXPECT_EQ(z.y[24], z.y[0]);
        float turned = 0;
        for (int k = 0; k < z.count; ++k) {
            EXPECT_NEAR(std::hypot(z.x[k], z.y[k]), 2 * r, 2 * r * 3e-4f) << k;
            if (k == 0)
                continue;
            const float step = std::atan2(z.y[k], z.x[k]) - std::atan2(z.y[k - 1], z.x[k - 1]);
            const float folded = std::remainder(step, 6.2831853f);
            EXPECT_LT(std::fabs(folded), 31 * 0.0174533f) << k;
            EXPECT_GT(std::fabs(folded), 5 * 0.0174533f) << k;
            turned += folded;
        }
        EXPECT_NEAR(turned, ccw ? 6.2831853f : -6.2831853f, 1e-3f);
        // The ZR spline through them keeps to the circle.
        EXPECT_LT(splineDeviation(z, 1, z.count, 2 * r), 2 * r * 1e-3f) << ccw;
    }
    // A quarter circle between corners: the run from corner to corner.
    const float r = 1000;
    PointArrays p = betweenCorners(cubicOnly(r, 0, r, kArc * r, kArc * r, r, 0, r));
    const ZrPoints z = convert(p);
    ASSERT_EQ(z.count, 10);
    EXPECT_LT(splineDeviation(z, 2, 8, r), r * 5e-3f);
}

TEST(BeToZr, InflectionGetsACurvePoint)
{
    const PointArrays s = cubicOnly(0, 0, 80, 150, 200, -150, 300, 0);
    PointArrays p = betweenCorners(s);
    const ZrPoints z = convert(p);
    ASSERT_EQ(z.status, 0);
    int found = 0, one = 1;
    float tinfl = 0;
    bezcoeffs(s.x.data(), s.y.data(), &one, &found, &tinfl);
    ASSERT_EQ(found, 1);
    float ix, iy;
    cubicPoint(s, tinfl, &ix, &iy);
    int atInflection = 0, curvePoints = 0;
    for (int k = 0; k < z.count; ++k) {
        if (z.types[k] != 14)
            continue;
        ++curvePoints;
        if (std::fabs(z.x[k] - ix) < 1e-3f && std::fabs(z.y[k] - iy) < 1e-3f)
            ++atInflection;
    }
    EXPECT_EQ(atInflection, 1);
    EXPECT_GE(curvePoints, 5);
    // Each side of the inflection is covered in parameter order.
    for (int k = 3; k < z.count && z.types[k] == 14; ++k)
        EXPECT_GT(z.x[k], z.x[k - 1]) << k;
}

TEST(BeToZr, DegenerateContoursAreDropped)
{
    PointArrays allZero;
    allZero.add(12, 5, 5);
    for (int k = 0; k < 6; ++k)
        allZero.add(k % 3 == 2 ? 13 : 14, 5, 5);
    struct Case {
        const char *name;
        PointArrays p;
        int count;
    } cases[] = {
        {"flat four points", PointArrays().polygon({{0, 0}, {10, 0}, {20, 0}}), 0},
        {"flat five points", PointArrays().polygon({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), 0},
        {"flat six points", PointArrays().polygon({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}),
         6},
        {"one point", PointArrays().add(12, 3, 4), 0},
        {"zero-length cubics all round", allZero, 0},
        {"no contour", PointArrays(), 0},
    };
    for (Case &c : cases) {
        PointArrays p = c.p;
        p.square(1000, 1000, 10); // a contour after it is kept
        const ZrPoints z = convert(p);
        EXPECT_EQ(z.status, 0) << c.name;
        ASSERT_EQ(z.count, c.count + 5) << c.name;
        // The square follows with its own start.
        EXPECT_EQ(z.types[c.count], 12) << c.name;
        EXPECT_EQ(z.x[c.count], 1000) << c.name;
    }
}

TEST(BeToZr, FullOutputStopsWithStatus17)
{
    PointArrays whole = circle(500);
    whole.square(2000, 0, 100);
    PointArrays copy = whole;
    const ZrPoints all = convert(copy);
    ASSERT_EQ(all.status, 0);
    ASSERT_EQ(all.count, 30);
    for (int capacity = 0; capacity < all.count; ++capacity) {
        PointArrays p = whole;
        const ZrPoints z = convert(p, capacity);
        EXPECT_EQ(z.status, 17) << capacity;
        EXPECT_EQ(z.count, capacity);
        if (capacity == 0)
            EXPECT_EQ(z.types[0], -99);
    }
    PointArrays p = whole;
    EXPECT_EQ(convert(p, all.count).status, 0);
}

TEST(BeToZr, BadInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PointArrays nanCubic = betweenCorners(cubicOnly(0, 0, nan, 10, 20, nan, 30, 0));
    PointArrays nanCorner = circle(100);
    nanCorner.x[3] = nan;
    // Controls running past the contour's end are taken as corners.
    PointArrays cutShort;
    cutShort.add(12, 0, 0).add(13, 100, 0).add(14, 100, 50).add(14, 0, 0);
    PointArrays coincident;
    for (int k = 0; k < 9; ++k)
        coincident.add(k ? (k % 3 ? 14 : 15) : 12, 7, 7);
    coincident.add(12, 7, 7).add(13, 7, 7).add(13, 7, 7).add(13, 7, 7).add(13, 7, 7).add(13, 7, 7);
    struct Case {
        const char *name;
        PointArrays p;
    } cases[] = {
        {"NaN controls", nanCubic},
        {"NaN on-curve point", nanCorner},
        {"cubic cut short", cutShort},
        {"coincident points", coincident},
    };
    for (Case &c : cases) {
        const ZrPoints z = convert(c.p);
        EXPECT_EQ(z.status, 0) << c.name;
        EXPECT_LE(z.count, 10 * c.p.count()) << c.name;
        for (int k = 0; k < z.count; ++k)
            EXPECT_TRUE(z.types[k] >= 12 && z.types[k] <= 15) << c.name << " " << k;
        if (z.count > 0)
            EXPECT_EQ(z.types[0], 12) << c.name;
    }
    const int16_t table[2] = {0, 2};
    const float scale = 1;
    const int capacity = 4;
    int count = -1, status = -1;
    int16_t types[4];
    float x[4], y[4];
    betozrkernel(table, &scale, nullptr, x, y, types, x, y, &capacity, &count, &status);
    EXPECT_EQ(status, 101);
    EXPECT_EQ(count, 0);
}

// The conversion takes the quick stand-in for a cubic's summed turn where
// only the sign and the count of 30-degree steps (at most 2) are used: both
// must be those of the sum of the hundred atan2 steps.
TEST(BeToZr, QuickTurnAgreesWithTheSummedTurn)
{
    const float thirty = 30 * 0.0174532905f;
    auto summed = [](const float *x, const float *y) {
        const int one = 1;
        float turn = 0;
        bezstartangle(x, y, &one, &turn);
        return turn;
    };
    auto agrees = [&](const float *x, const float *y, float proxy) {
        const float turn = summed(x, y);
        const float m = std::fabs(turn) / thirty;
        return std::fabs(turn) >= 1e-3f && (turn < 0) == (proxy < 0) && std::floor(m + 0.5f) <= 2;
    };
    struct Case {
        const char *what;
        std::vector<float> x, y;
        bool decided;
    } cases[] = {
        {"a gentle bend left", {0, 300, 700, 1000}, {0, 60, 60, 0}, true},
        {"a gentle bend right", {0, 300, 700, 1000}, {0, -60, -60, 0}, true},
        {"a quarter circle (three steps)", {0, 0, 1000 * (1 - kArc), 1000}, {0, 1000 * kArc, 1000, 1000}, false},
        {"straight", {0, 300, 700, 1000}, {0, 0, 0, 0}, false},
        {"an S of no total turn", {0, 300, 700, 1000}, {0, 100, -100, 0}, false},
        {"a cusp", {0, 1000, 0, 1000}, {0, 500, 500, 0}, false},
        {"a point", {5, 5, 5, 5}, {5, 5, 5, 5}, false},
        {"not finite", {0, 300, std::numeric_limits<float>::infinity(), 1000}, {0, 60, 60, 0}, false},
    };
    for (const Case &c : cases) {
        float proxy = 0;
        const bool quick = rwb_quick_turn(c.x.data(), c.y.data(), &proxy);
        EXPECT_EQ(quick, c.decided) << c.what;
        if (quick)
            EXPECT_TRUE(agrees(c.x.data(), c.y.data(), proxy)) << c.what;
    }
    // Cubics of every size and bend, near the decision's edges too: turns
    // near 0 and near two and a half steps.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_int_distribution<int> span(1, 3000);
    int decided = 0;
    for (int k = 0; k < 6000; ++k) {
        const float len = float(span(rng)), bend = k % 3 == 0 ? 0.02f : k % 3 == 1 ? 0.3f : 1.2f;
        float x[4] = {0, std::round(len / 3 + unit(rng) * len * bend),
                      std::round(2 * len / 3 + unit(rng) * len * bend), len};
        float y[4] = {0, std::round(unit(rng) * len * bend), std::round(unit(rng) * len * bend),
                      std::round(unit(rng) * len * 0.3f)};
        float proxy = 0;
        if (rwb_quick_turn(x, y, &proxy)) {
            ++decided;
            ASSERT_TRUE(agrees(x, y, proxy)) << k;
        }
    }
    EXPECT_GT(decided, 1000); // the quick answer does its work
}

// The kept conversion answers exactly as the conversion itself, input
// changes included, asked once or again, and never with a stale answer
// when the table, a point, the scale or the capacity differs.
TEST(BeToZr, KeptConversionAnswersAsTheConversion)
{
    struct Ask {
        const char *what;
        PointArrays p;
        float scale;
        int capacity; // -1: ten times the points
    };
    PointArrays circleAndSquare = circle(500);
    circleAndSquare.square(2000, 0, 100);
    PointArrays moved = circleAndSquare;
    moved.x[4] += 0.25f;
    PointArrays collapsing
        = betweenCorners(cubicOnly(0, 0, 0.5f, 0.5f, 300, 0, 300, 200)); // the input changes
    const Ask asks[] = {
        {"circle and square", circleAndSquare, 1, -1},
        {"again", circleAndSquare, 1, -1},
        {"one control moved", moved, 1, -1},
        {"back again", circleAndSquare, 1, -1},
        {"scaled", circleAndSquare, 2, -1},
        {"full output", circleAndSquare, 1, 12},
        {"collapsing handles", collapsing, 1, -1},
        {"collapsing handles again", collapsing, 1, -1},
        {"circle alone", circle(500), 1, -1},
    };
    for (const Ask &a : asks) {
        SCOPED_TRACE(a.what);
        const int capacity = a.capacity < 0 ? 10 * a.p.count() : a.capacity;
        const std::vector<int16_t> table = tableOf(a.p);
        PointArrays direct = a.p, kept = a.p;
        ZrPoints want, got;
        for (ZrPoints *z : {&want, &got}) {
            z->types.assign(size_t(capacity), -99);
            z->x.assign(size_t(capacity), -1);
            z->y.assign(size_t(capacity), -1);
        }
        betozrkernel(table.data(), &a.scale, direct.types.data(), direct.x.data(), direct.y.data(),
                     want.types.data(), want.x.data(), want.y.data(), &capacity, &want.count,
                     &want.status);
        betozrcached(table.data(), &a.scale, kept.types.data(), kept.x.data(), kept.y.data(),
                     got.types.data(), got.x.data(), got.y.data(), &capacity, &got.count,
                     &got.status);
        EXPECT_EQ(got.count, want.count);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.types, want.types);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(kept.types, direct.types);
        EXPECT_EQ(kept.x, direct.x);
        EXPECT_EQ(kept.y, direct.y);
    }
}

// The walk keeps what each contour gave for the thread: a contour met again
// in another outline, at another place, beside other contours or with less
// room must come out as a walk in a fresh thread makes it, input changes
// included.
TEST(BeToZr, KeptContoursAnswerAsAFreshWalk)
{
    const auto join = [](std::initializer_list<PointArrays> parts) {
        PointArrays p;
        for (const PointArrays &part : parts)
            for (int k = 0; k < part.count(); ++k)
                p.add(part.types[size_t(k)], part.x[size_t(k)], part.y[size_t(k)]);
        return p;
    };
    const PointArrays round = circle(500);
    // Its handles within a unit of their ends collapse, in place.
    const PointArrays collapsing = betweenCorners(cubicOnly(0, 0, 0.5f, 0.5f, 300, 0, 300, 200));
    const PointArrays box = PointArrays().square(2000, 0, 100);
    struct Ask {
        const char *what;
        PointArrays p;
        int capacity; // -1: ten times the points
        float scale;
    } asks[] = {
        {"circle, collapsing", join({round, collapsing}), -1, 1},
        {"collapsing, circle", join({collapsing, round}), -1, 1},
        {"collapsing alone", collapsing, -1, 1},
        {"square, collapsing, circle", join({box, collapsing, round}), -1, 1},
        {"circle alone, scaled", round, -1, 2},
        // The circle gives 25 points, the square 5.
        {"circle, then a point short for the square", join({round, box}), 29, 1},
        {"circle and square, just room", join({round, box}), 30, 1},
        {"square, then a point short for the circle", join({box, round}), 29, 1},
        {"no room for the circle", join({box, round}), 9, 1},
        {"circle twice", join({round, round}), -1, 1},
    };
    const auto run = [](const Ask &a, PointArrays *p, ZrPoints *z) {
        const int capacity = a.capacity < 0 ? 10 * p->count() : a.capacity;
        const std::vector<int16_t> table = tableOf(*p);
        z->types.assign(size_t(capacity), -99);
        z->x.assign(size_t(capacity), -1);
        z->y.assign(size_t(capacity), -1);
        betozrkernel(table.data(), &a.scale, p->types.data(), p->x.data(), p->y.data(),
                     z->types.data(), z->x.data(), z->y.data(), &capacity, &z->count,
                     &z->status);
    };
    for (const Ask &a : asks) {
        SCOPED_TRACE(a.what);
        PointArrays fresh = a.p, kept = a.p;
        ZrPoints want, got;
        std::thread([&] { run(a, &fresh, &want); }).join();
        run(a, &kept, &got);
        EXPECT_EQ(got.count, want.count);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.types, want.types);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(kept.types, fresh.types);
        EXPECT_EQ(kept.x, fresh.x);
        EXPECT_EQ(kept.y, fresh.y);
    }
}
