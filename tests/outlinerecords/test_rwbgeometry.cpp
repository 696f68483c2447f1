#include "pointarrayfixture.h"
#include "kernelservices_k22b.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

const float kPi = 3.14159265f;
const float kHalf = std::sqrt(0.5f);

// One cubic segment, numbered from 1.
struct Cubic {
    float x[4], y[4];
};

} // namespace

TEST(PointGeometry, DirectionAndLength)
{
    struct Case {
        float x1, y1, x2, y2, len, ux, uy;
    } cases[] = {
        {0, 0, 0.05f, 0, 0, 1, 0},
        {0, 0, 0.1f, 0, 0.1f, 1, 0},
        {1, 1, 1, 1, 0, 1, 0},
        {0, 0, 3, 4, 5, 0.6f, 0.8f},
        {2, 2, -1, -2, 5, -0.6f, -0.8f},
    };
    for (const Case &c : cases) {
        float len = -1, ux = -1, uy = -1;
        dirlen(&c.x1, &c.y1, &c.x2, &c.y2, &len, &ux, &uy);
        EXPECT_FLOAT_EQ(len, c.len) << c.x2;
        EXPECT_FLOAT_EQ(ux, c.ux) << c.x2;
        EXPECT_FLOAT_EQ(uy, c.uy) << c.x2;
    }
}

TEST(PointGeometry, CleanArcTest)
{
    struct Case {
        const char *what;
        float bx, by, cx, cy;
        int flag;
        float c1, c2, d1, d2; // 9: not written
    } cases[] = {
        {"clockwise arc", 0.6f, 0.8f, 0.6f, -0.8f, -1, 0.8f, 0.8f, 0.6f, 0.6f},
        {"counterclockwise arc", 0.6f, -0.8f, 0.6f, 0.8f, 1, 0.8f, 0.8f, 0.6f, 0.6f},
        {"S-shaped keeps signs", 0.6f, -0.8f, 0.8f, -0.6f, 0, -0.8f, -0.6f, 9, 9},
        {"tangent along the chord", 1, 0, 0.6f, 0.8f, 0, 0, 0.8f, 9, 9},
        {"tangent turned away", -0.05f, 0.99875f, 0.6f, -0.8f, 0, 0.99875f, 0.8f, -0.05f, 0.6f},
    };
    const float ax = 1, ay = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float c1 = 9, c2 = 9, d1 = 9, d2 = 9;
        int flag = 7;
        dirtest(&ax, &ay, &c.bx, &c.by, &c.cx, &c.cy, &c1, &c2, &d1, &d2, &flag);
        EXPECT_EQ(flag, c.flag);
        EXPECT_FLOAT_EQ(c1, c.c1);
        EXPECT_FLOAT_EQ(c2, c.c2);
        EXPECT_FLOAT_EQ(d1, c.d1);
        EXPECT_FLOAT_EQ(d2, c.d2);
    }
}

TEST(PointGeometry, BiarcOfAQuarterCircle)
{
    struct Case {
        const char *what;
        float x1, y1, t1x, t1y, x2, y2, t2x, t2y;
        float r;
    } cases[] = {
        {"counterclockwise", 1, 0, 0, 1, 0, 1, -1, 0, 1},
        {"clockwise", 0, 1, 1, 0, 1, 0, 0, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float xh, yh, r1, xm1, ym1, r2, xm2, ym2;
        int fail = 7;
        tangentcross(&c.x1, &c.y1, &c.t1x, &c.t1y, &c.x2, &c.y2, &c.t2x, &c.t2y, &xh, &yh, &r1,
                     &xm1, &ym1, &r2, &xm2, &ym2, &fail);
        EXPECT_EQ(fail, 0);
        EXPECT_NEAR(r1, c.r, 1e-5);
        EXPECT_NEAR(r2, c.r, 1e-5);
        EXPECT_NEAR(xm1, 0, 1e-5);
        EXPECT_NEAR(ym1, 0, 1e-5);
        EXPECT_NEAR(xm2, 0, 1e-5);
        EXPECT_NEAR(ym2, 0, 1e-5);
        EXPECT_NEAR(xh, kHalf, 1e-5);
        EXPECT_NEAR(yh, kHalf, 1e-5);
    }
    // An unequal biarc: both arcs end on the junction at their own radius.
    const float x1 = 0, y1 = 0, t1x = kHalf, t1y = kHalf, x2 = 10, y2 = 0, t2x = 0.6f, t2y = -0.8f;
    float xh, yh, r1, xm1, ym1, r2, xm2, ym2;
    int fail = 7;
    tangentcross(&x1, &y1, &t1x, &t1y, &x2, &y2, &t2x, &t2y, &xh, &yh, &r1, &xm1, &ym1, &r2, &xm2,
                 &ym2, &fail);
    ASSERT_EQ(fail, 0);
    EXPECT_LT(r1, 0);
    EXPECT_NEAR(std::hypot(xh - xm1, yh - ym1), std::fabs(r1), 1e-3);
    EXPECT_NEAR(std::hypot(xh - xm2, yh - ym2), std::fabs(r2), 1e-3);
    EXPECT_NEAR(std::hypot(x2 - xm2, y2 - ym2), std::fabs(r2), 1e-3);

    const float one = 1, zero = 0, ten = 10;
    tangentcross(&zero, &zero, &one, &zero, &ten, &zero, &one, &zero, &xh, &yh, &r1, &xm1, &ym1,
                 &r2, &xm2, &ym2, &fail);
    EXPECT_EQ(fail, 1);
}

TEST(PointGeometry, TurnAngleAtAPoint)
{
    PointArrays corner;
    corner.add(13, 0, 0).add(13, 10, 0).add(13, 10, 10);
    PointArrays straight;
    straight.add(13, 0, 0).add(13, 5, 0).add(13, 10, 0);
    PointArrays reversal;
    reversal.add(13, 0, 0).add(13, 5, 0).add(13, 0, 0);
    PointArrays coincide;
    coincide.add(13, 5, 5).add(13, 5, 5).add(13, 5, 5);
    // Zero handles look one control point further.
    PointArrays zeroIn;
    zeroIn.add(14, 0, 10).add(14, 10, 0).add(13, 10, 0).add(13, 20, 0);
    PointArrays zeroOut;
    zeroOut.add(13, 0, 0).add(13, 10, 0).add(14, 10, 0).add(14, 20, 10);
    PointArrays square;
    square.square(0, 0, 10);
    struct Case {
        const char *what;
        const PointArrays &p;
        int k, m;
        float angle;
    } cases[] = {
        {"square corner", corner, 2, 2, kPi / 2},
        {"straight on", straight, 2, 2, 0},
        {"reversal", reversal, 2, 2, kPi},
        {"coinciding neighbours", coincide, 2, 2, 3.1415925f},
        {"zero incoming handle", zeroIn, 3, 3, kPi / 4},
        {"zero outgoing handle", zeroOut, 2, 2, kPi / 4},
        {"contour start", square, 5, 1, kPi / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float angle = -1;
        pointangle(c.p.types.data(), c.p.x.data(), c.p.y.data(), &c.k, &c.m, &angle);
        EXPECT_NEAR(angle, c.angle, 1e-6);
    }
}

TEST(PointGeometry, SignedDistanceFromALine)
{
    struct Case {
        float px, py, ax, ay, bx, by, d, ux, uy;
    } cases[] = {
        {0, 5, 0, 0, 10, 0, 5, 1, 0},
        {3, -5, 0, 0, 10, 0, -5, 1, 0},
        {0, 0, 10, 0, 10, 10, 10, 0, 1},
        {7, 3, 0, 0, 0.05f, 0, 3, 1, 0}, // a degenerate line runs along x
    };
    for (const Case &c : cases) {
        float d = 0, ux = 0, uy = 0;
        sidedist(&c.px, &c.py, &c.ax, &c.ay, &c.bx, &c.by, &d, &ux, &uy);
        EXPECT_FLOAT_EQ(d, c.d);
        EXPECT_FLOAT_EQ(ux, c.ux);
        EXPECT_FLOAT_EQ(uy, c.uy);
    }
}

TEST(PointGeometry, InflectionOfACubic)
{
    struct Case {
        const char *what;
        Cubic s;
        int found;
        float t;
    } cases[] = {
        {"one inflection", {{0, 1, 2, 4}, {0, 2, -1, 0}}, 1, 0.5207f},
        {"C-shaped", {{0, 0, 10, 10}, {0, 10, 10, 0}}, 0, 0},
        {"inflection near the start", {{0, 1, 2, -7}, {0, 0, 0.2f, -3.5f}}, 0, 0},
        {"two inflections, the smaller", {{0, 1, 2, -5}, {0, 0, 1, -3}}, 1, 0.25f},
        {"point-symmetric", {{0, 1, 2, 3}, {0, 1, -1, 0}}, 0, 0},
        {"straight", {{0, 1, 2, 3}, {0, 0, 0, 0}}, 0, 0},
    };
    const int s = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int found = 7;
        float t = 7;
        bezcoeffs(c.s.x, c.s.y, &s, &found, &t);
        EXPECT_EQ(found, c.found);
        EXPECT_NEAR(t, c.t, 1e-4);
    }
}

TEST(PointGeometry, TangentAngleOfACubic)
{
    struct Case {
        const char *what;
        Cubic s;
        float t, angle;
    } cases[] = {
        {"start", {{0, 10, 20, 30}, {0, 10, 10, 0}}, 0, kPi / 4},
        {"start with a zero handle", {{0, 0, 10, 20}, {0, 0, 10, 0}}, 0, kPi / 4},
        {"end", {{0, 10, 20, 30}, {0, 10, 10, 0}}, 1, -kPi / 4},
        {"end with a zero handle", {{0, 10, 20, 20}, {0, 10, 0, 0}}, 1, -kPi / 4},
        {"top of an arch", {{0, 0, 10, 10}, {0, 10, 10, 0}}, 0.5f, 0},
        {"leftwards", {{30, 20, 10, 0}, {0, 0, 0, 0}}, 0.3f, kPi},
    };
    const int s = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float angle = 7;
        beztangent(c.s.x, c.s.y, &s, &c.t, &angle);
        EXPECT_NEAR(angle, c.angle, 1e-5);
    }
}

TEST(PointGeometry, TotalTurningOfACubic)
{
    const float k = 0.5523f;
    struct Case {
        const char *what;
        Cubic s;
        float total, tolerance;
    } cases[] = {
        {"straight", {{0, 1, 2, 3}, {0, 0, 0, 0}}, 0, 0},
        {"quarter circle", {{1, 1, k, 0}, {0, k, 1, 1}}, kPi / 2, 1e-3f},
        {"quarter circle clockwise", {{0, k, 1, 1}, {1, 1, k, 0}}, -kPi / 2, 1e-3f},
        {"S-shaped", {{0, 1, 2, 3}, {0, 1, -1, 0}}, 0, 1e-4f},
        {"a point", {{5, 5, 5, 5}, {5, 5, 5, 5}}, 0, 0},
        {"half circle across -pi", {{0, -4.0f / 3, -4.0f / 3, 0}, {1, 1, -1, -1}}, kPi, 2e-3f},
    };
    const int s = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float total = 7;
        bezstartangle(c.s.x, c.s.y, &s, &total);
        EXPECT_NEAR(total, c.total, c.tolerance);
    }
}

// How far two float sums of one cubic's tangent steps may lie apart: each
// of a sum's hundred additions rounds by at most half a unit in the last
// place of a partial sum, and a cubic's tangent turns by less than 2pi (its
// hodograph is an arc of a parabola), so every partial sum stays below 8,
// whose half unit is 2^-22; two sums, each that close to the exact one.
// A step left out or folded the wrong way is off by 1e-2 or more.
const float kStepSumSlack = 2 * 100 * 0x1p-22f;

// The total turn is the float sum of the hundred steps between beztangent's
// angles at t = 0, 0.01, .., 1 (0 when an end leg vanishes), up to the
// rounding of the sum: cubics with a handle on its point (the tangent falls
// back to the next leg), with a vanishing end leg, turning across -pi, and
// random ones.
TEST(PointGeometry, TotalTurnIsTheSumOfTheTangentSteps)
{
    std::vector<Cubic> cubics = {
        {{0, 0, 100, 100}, {0, 0, 50, 100}},          // first handle on its point
        {{0, 50, 100, 100}, {0, 0, 100, 100}},        // last handle on its point
        {{0, 0, 0, 100}, {0, 0, 0, 0}},               // start leg vanishes
        {{0, -4.0f / 3, -4.0f / 3, 0}, {1, 1, -1, -1}}, // half circle across -pi
        {{0, 300, -200, 100}, {0, 200, 200, 0}},      // a loop
        {{0.1f, 1e4f, -1e4f, 0.3f}, {7.5f, -3e3f, 2e3f, 7.25f}},
    };
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(-2000, 2000);
    for (int k = 0; k < 200; ++k) {
        Cubic c;
        for (int i = 0; i < 4; ++i) {
            c.x[i] = coordinate(random);
            c.y[i] = coordinate(random);
        }
        cubics.push_back(c);
    }
    const int s = 1;
    for (size_t n = 0; n < cubics.size(); ++n) {
        const Cubic &c = cubics[n];
        float expected = 0;
        float dx0, dy0, dx1, dy1;
        const float zero = 0, one = 1;
        beztangentdir(c.x, c.y, &s, &zero, &dx0, &dy0);
        beztangentdir(c.x, c.y, &s, &one, &dx1, &dy1);
        if (!(dx0 == 0 && dy0 == 0) && !(dx1 == 0 && dy1 == 0)) {
            float a = 0, b = 0;
            beztangent(c.x, c.y, &s, &zero, &a);
            for (int step = 1; step <= 100; ++step) {
                const float t = float(step) / 100.0f;
                beztangent(c.x, c.y, &s, &t, &b);
                expected += anglediff2(&b, &a);
                a = b;
            }
        }
        float total = 7;
        bezstartangle(c.x, c.y, &s, &total);
        EXPECT_NEAR(total, expected, kStepSumSlack) << "cubic " << n;
    }
}

// The float sum of the hundred steps between beztangent's angles, 0 when an
// end leg vanishes: what bezstartangle gives.
float tangentStepSum(const Cubic &c)
{
    const int s = 1;
    float expected = 0, dx0, dy0, dx1, dy1;
    const float zero = 0, one = 1;
    beztangentdir(c.x, c.y, &s, &zero, &dx0, &dy0);
    beztangentdir(c.x, c.y, &s, &one, &dx1, &dy1);
    if ((dx0 == 0 && dy0 == 0) || (dx1 == 0 && dy1 == 0))
        return 0;
    float a = 0, b = 0;
    beztangent(c.x, c.y, &s, &zero, &a);
    for (int step = 1; step <= 100; ++step) {
        const float t = float(step) / 100.0f;
        beztangent(c.x, c.y, &s, &t, &b);
        expected += anglediff2(&b, &a);
        a = b;
    }
    return expected;
}

// The sum is taken as the difference of its end angles where every step is
// exact: it stays the step sum, up to the sum's rounding, for arcs and nearly
// straight cubics turned to every direction (along the axes, across 0 and
// across pi, where the steps are not all exact), turning up to 1.2 radians,
// S-bends, cusps, whole and fractional coordinates and huge ones.
TEST(PointGeometry, TotalTurnIsTheStepSumInEveryDirection)
{
    // Straight along the axes, where tangents of one direction can carry a
    // y of +0 and -0 (pi and -pi) or a trace of either sign.
    std::vector<Cubic> cubics = {
        {{300, 200, 100, 0}, {5, 5, 5, 5}},
        {{300, 200, 100, 0}, {0, 0, 0, 0}},
        {{0.3f, 0.2f, 0.1f, 0}, {0.7f, 0.7f, 0.7f, 0.7f}},
        {{1e4f, 7e3f, 2e3f, -1e3f}, {-0.1f, -0.1f, -0.1f, -0.1f}},
        {{0, 100, 200, 300}, {5, 5, 5, 5}},
        {{5, 5, 5, 5}, {0, 1, 2, 3}},
        {{5, 5, 5, 5}, {3, 2, 1, 0}},
    };
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int k = 0; k < 4000; ++k) {
        const double direction = k % 5 == 0 ? (k / 5 % 8) * M_PI / 4 : 2 * M_PI * unit(random);
        const double bend = (k % 3 == 0 ? 1e-4 : k % 3 == 1 ? 0.05 : 0.6) * (unit(random) - 0.5);
        const double length = k % 7 == 0 ? 1e29 : 10 + 2000 * unit(random);
        const double c = std::cos(direction), sn = std::sin(direction);
        // Along the chord at 1/3 and 2/3, off it by bend times its length
        // (a cusp or an S where the offsets part).
        const double along[4] = {0, 1.0 / 3, 2.0 / 3, 1};
        double off[4] = {0, bend, bend, 0};
        if (k % 11 == 4)
            off[2] = -bend;
        if (k % 13 == 6) // straight
            off[1] = off[2] = 0;
        Cubic q{};
        const float x0 = 100 * unit(random), y0 = 100 * unit(random);
        for (int i = 0; i < 4; ++i) {
            const double u = along[i] * length, v = off[i] * length;
            q.x[i] = float(x0 + u * c - v * sn);
            q.y[i] = float(y0 + u * sn + v * c);
            if (k % 2 == 0 && length < 1e28) {
                q.x[i] = std::round(q.x[i]);
                q.y[i] = std::round(q.y[i]);
            }
        }
        if (k % 17 == 8) { // a cusp: the controls crossed over
            std::swap(q.x[1], q.x[2]);
            std::swap(q.y[1], q.y[2]);
        }
        cubics.push_back(q);
    }
    const int s = 1;
    for (size_t n = 0; n < cubics.size(); ++n) {
        const float expected = tangentStepSum(cubics[n]);
        float total = 7;
        bezstartangle(cubics[n].x, cubics[n].y, &s, &total);
        EXPECT_NEAR(total, expected, kStepSumSlack) << "cubic " << n;
    }
}

// The quick answers about a cubic's turn never contradict the sum itself,
// and the quick turn, where it is given, is the sum to within 1e-3:
// hand-made cubics where an answer is due, and random ones of every size,
// near-degenerate ones (a handle on its point, collinear points) among them,
// at the limits the outline checks ask about.
TEST(PointGeometry, TurnBoundsAgreeWithTheSum)
{
    const float k = 0.5523f;
    struct Case {
        const char *what;
        Cubic s;
        float limit;
        int atLeast, atMost;
    } cases[] = {
        {"straight", {{0, 1, 2, 3}, {0, 0, 0, 0}}, 0.1f, 0, 1},
        {"gentle arc", {{0, 100, 200, 300}, {0, 30, 50, 60}}, 0.1f, 1, 0},
        {"gentle arc under a quarter", {{0, 100, 200, 300}, {0, 30, 50, 60}}, 1.5708f, 0, 1},
        {"quarter circle at a quarter", {{1000, 1000, 1000 * k, 0}, {0, 1000 * k, 1000, 1000}}, 1.5708f, 0, 0},
        {"quarter circle below 91 degrees", {{1000, 1000, 1000 * k, 0}, {0, 1000 * k, 1000, 1000}}, 1.588f, 0, 1},
        {"half circle", {{0, -4.0f / 3, -4.0f / 3, 0}, {1, 1, -1, -1}}, 0.1f, 1, 0},
        {"S-shaped", {{0, 1, 2, 3}, {0, 1, -1, 0}}, 1.5708f, 0, 1},
        {"S-shaped beyond two radians", {{0, 1, 2, 3}, {0, 3, -3, 0}}, 1.5708f, 0, 0},
        {"a point", {{5, 5, 5, 5}, {5, 5, 5, 5}}, 0.1f, 0, 1},
        {"short legs far out", {{30000, 30001, 30002, 30003}, {0, 0.3f, 0.5f, 0.6f}}, 1.5708f, 0, 0},
    };
    const int s = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int least = 7, most = 7;
        bezturnatleast(c.s.x, c.s.y, &s, &c.limit, &least);
        bezturnatmost(c.s.x, c.s.y, &s, &c.limit, &most);
        EXPECT_EQ(least, c.atLeast);
        EXPECT_EQ(most, c.atMost);
    }
    std::mt19937 rng(74);
    const float limits[] = {0.1f, 1.5708f, 1.588f};
    const float scales[] = {3, 1000, 30000};
    int answered = 0, asked = 0, quicks = 0;
    for (int round = 0; round < 30000; ++round) {
        const float scale = scales[round % 3];
        std::uniform_real_distribution<float> coord(-scale, scale);
        Cubic c{};
        for (int i = 0; i < 4; ++i) {
            c.x[i] = coord(rng);
            c.y[i] = coord(rng);
        }
        // Small turns: the controls near the chord.
        if (round % 4 == 1)
            for (int i = 1; i < 3; ++i) {
                c.x[i] = c.x[0] + (c.x[3] - c.x[0]) * i / 3 + coord(rng) / 50;
                c.y[i] = c.y[0] + (c.y[3] - c.y[0]) * i / 3 + coord(rng) / 50;
            }
        if (round % 7 == 2) { // a handle on its point
            c.x[1] = c.x[0];
            c.y[1] = c.y[0];
        }
        if (round % 11 == 3) { // whole units
            for (int i = 0; i < 4; ++i) {
                c.x[i] = std::round(c.x[i]);
                c.y[i] = std::round(c.y[i]);
            }
        }
        float total = 0;
        bezstartangle(c.x, c.y, &s, &total);
        double quick = 0;
        int sure = 0;
        bezturnquick(c.x, c.y, &s, &quick, &sure);
        if (sure)
            EXPECT_NEAR(quick, total, 1e-3) << "round " << round;
        quicks += sure;
        for (const float limit : limits) {
            int least = 0, most = 0;
            bezturnatleast(c.x, c.y, &s, &limit, &least);
            bezturnatmost(c.x, c.y, &s, &limit, &most);
            ++asked;
            answered += least + most;
            if (least)
                EXPECT_GE(std::fabs(total), limit) << "round " << round;
            if (most)
                EXPECT_LE(std::fabs(total), limit) << "round " << round;
            EXPECT_FALSE(least && most) << "round " << round;
        }
    }
    // Most questions get an answer without the sum.
    EXPECT_GT(answered, asked / 2);
    EXPECT_GT(quicks, 30000 / 4);
}

// Overlapping moves: a negative count copies from the last word so a block
// can move up by one without overwriting itself.
TEST(WordCopy, OverlappingMovesKeepTheWords)
{
    int16_t words[6] = {1, 2, 3, 4, 5, 0};
    int up = -5;
    zr_wordcopy(words, &up, words + 1);
    EXPECT_EQ(std::vector<int16_t>(words, words + 6), (std::vector<int16_t>{1, 1, 2, 3, 4, 5}));
    int down = 5;
    zr_wordcopy(words + 1, &down, words);
    EXPECT_EQ(std::vector<int16_t>(words, words + 6), (std::vector<int16_t>{1, 2, 3, 4, 5, 5}));
}

TEST(BoxAndAngle, ClipBox)
{
    std::vector<float> x = {0, 5, 10, 3, -1, 10, 4};
    std::vector<float> y = {0, 5, 10, 11, 2, 0, 4};
    std::vector<int32_t> labels = {100, 101, 102, 103, 104, 105, 106};
    int n = int(x.size());
    // Corners given high to low: the box is ordered first; bounds count.
    const float x1 = 10, y1 = 10, x2 = 0, y2 = 0;
    clipbox(&x1, &y1, &x2, &y2, labels.data(), x.data(), y.data(), &n);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(std::vector<int32_t>(labels.begin(), labels.begin() + n),
              (std::vector<int32_t>{100, 101, 102, 105, 106}));
    EXPECT_EQ(std::vector<float>(x.begin(), x.begin() + n), (std::vector<float>{0, 5, 10, 10, 4}));
    EXPECT_EQ(std::vector<float>(y.begin(), y.begin() + n), (std::vector<float>{0, 5, 10, 0, 4}));

    int none = 0;
    clipbox(&x1, &y1, &x2, &y2, labels.data(), x.data(), y.data(), &none);
    EXPECT_EQ(none, 0);
}

TEST(BoxAndAngle, AngleDifference)
{
    struct Case {
        float a, b, d;
    } cases[] = {
        {3.0f, -3.0f, -0.28318f}, {-3.0f, 3.0f, 0.28318f}, {1.0f, 0.5f, 0.5f},
        {0.1f, -0.1f, 0.2f},      {-2.0f, 1.0f, -3.0f},    {3.1f, -0.1f, -3.08318f},
        {0, 0, 0},                {-3.1f, -3.0f, -0.1f},
    };
    for (const Case &c : cases) {
        float d = 99;
        anglediff(&c.a, &c.b, &d);
        EXPECT_NEAR(d, c.d, 1e-5) << c.a << " - " << c.b;
    }
}
