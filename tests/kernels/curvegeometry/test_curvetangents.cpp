/*
 * Holds the tangents of splinetangents2 against directions known from formulas: chords, circles,
 * open arcs, a sine wave and an arc between two straight lines. Each of these tests fills a
 * CurveRun, lets solve write tangents and chords back into the same run, and reads them with
 * accessors that count from 1. The points must all be in place before solve, which passes the
 * arrays as raw pointers. The remaining tests call the small helpers for turning sense, turn
 * direction and chord length directly on tabled values.
 */
#include "curvefixtures.h"
#include "curvetangents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// first and last bound the points to solve, cfirst and clast the contour around them, all counted
// from 1 and inclusive. A wrong status is recorded without stopping the caller, whose own checks
// still run.
void solve(CurveRun &r, int first, int last, int cfirst, int clast, int expected = 0)
{
    EXPECT_EQ(splinetangents2(first, last, cfirst, clast, r.types.data(), r.x.data(),
                              r.y.data(), r.tx.data(), r.ty.data(), r.work.data(), r.cdx.data(),
                              r.cdy.data(), r.clen.data()),
              expected);
}

} // namespace

TEST(CurveTangents, TwoOnCurvePointsTakeTheChord)
{
    struct Case {
        int t1, t2;
        float x2, y2;
    } cases[] = {{12, 13, 30, 40}, {13, 13, -5, 0}, {12, 13, 0, -7}};
    for (const Case &c : cases) {
        CurveRun r;
        r.add(c.t1, 0, 0).add(c.t2, c.x2, c.y2);
        solve(r, 1, 2, 1, 2);
        // Both ends carry the normalized chord: (30, 40) has length 50 and gives (0.6, 0.8).
        const float len = std::hypot(c.x2, c.y2);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_NEAR(r.TX(i), c.x2 / len, 1e-5f) << c.x2 << " point " << i;
            EXPECT_NEAR(r.TY(i), c.y2 / len, 1e-5f) << c.x2 << " point " << i;
        }
    }
}

TEST(CurveTangents, ClosedCircleFollowsTheTrueTangent)
{
    struct Case {
        int points;
        double radius, tolerance;
        bool clockwise;
    } cases[] = {{8, 1000, 0.02, false}, {16, 500, 0.005, false}, {12, 3000, 0.01, true}};
    for (const Case &c : cases) {
        const double a1 = c.clockwise ? -2 * kTestPi : 2 * kTestPi;
        CurveRun r = arcRun(500, 700, c.radius, 0, a1, c.points, 12, 14);
        // Copying the start makes the contour close exactly, however the sine and cosine of a full
        // turn round.
        r.x.back() = r.x.front();
        r.y.back() = r.y.front();
        solve(r, 1, r.count(), 1, r.count());
        for (int i = 1; i <= r.count(); ++i) {
            // The tangent is a quarter turn from the radius, ahead or behind by the sense of
            // travel. Point 3 of the 8-point circle sits at pi / 2 and heads towards pi.
            const double a = a1 * (i - 1) / c.points + (c.clockwise ? -kTestPi : kTestPi) / 2;
            EXPECT_LT(angleOff(r.TX(i), r.TY(i), a), c.tolerance) << c.points << " point " << i;
            EXPECT_NEAR(std::hypot(r.TX(i), r.TY(i)), 1, 1e-5) << i;
        }
        EXPECT_EQ(r.TX(r.count()), r.TX(1));
        EXPECT_EQ(r.TY(r.count()), r.TY(1));
        // The chord arrays are those of the run again.
        EXPECT_NEAR(r.clen[0], std::hypot(r.X(2) - r.X(1), r.Y(2) - r.Y(1)), 1e-3);
    }
}

TEST(CurveTangents, OpenArcRunsBetweenCorners)
{
    struct Case {
        double a0, a1;
        int points;
        int firstType;
    } cases[] = {
        {0, kTestPi / 2, 6, 12},
        {kTestPi, kTestPi / 4, 8, 13},
        {-1, 2, 10, 13},
    };
    for (const Case &c : cases) {
        CurveRun r = arcRun(0, 0, 2000, c.a0, c.a1, c.points, c.firstType, 13);
        // This point lies outside the run but inside the contour, so the corner that ends the run
        // is not the contour's end: the 6-step arc is solved as points 1 to 7 of 8.
        r.add(13, 5000, 5000);
        solve(r, 1, c.points + 1, 1, r.count());
        const double turn = c.a1 > c.a0 ? kTestPi / 2 : -kTestPi / 2;
        // Natural ends bend the tangents at the ends; inside they follow
        // the circle closely.
        for (int i = 2; i <= c.points; ++i) {
            const double a = c.a0 + (c.a1 - c.a0) * (i - 1) / c.points + turn;
            EXPECT_LT(angleOff(r.TX(i), r.TY(i), a), 0.05) << c.a0 << " point " << i;
        }
        // The corner ending the run keeps its arriving tangent in the two
        // work entries before it.
        const int last = c.points + 1;
        // last counts from 1 and the array from 0: for a run ending at point 7 these are work[4]
        // and work[5], the fifth and sixth entries.
        EXPECT_EQ(r.work[last - 3], r.TX(last)) << c.a0;
        EXPECT_EQ(r.work[last - 2], r.TY(last)) << c.a0;
        EXPECT_LT(angleOff(r.TX(last), r.TY(last), c.a1 + turn), 0.2) << c.a0;
    }
}

TEST(CurveTangents, InflectingRunFollowsItsCurve)
{
    // y = A sin(x / w) over one full wave: the smoothing must not bend
    // the tangents away from the curve where it changes its turning.
    struct Case {
        double amplitude, wave;
        int points;
    } cases[] = {{300, 2000, 16}, {800, 3000, 24}, {100, 1500, 12}};
    for (const Case &c : cases) {
        CurveRun r;
        for (int k = 0; k <= c.points; ++k) {
            const double px = c.wave * k / c.points;
            r.add(k == 0 ? 12 : k == c.points ? 13 : 14, px,
                  c.amplitude * std::sin(2 * kTestPi * px / c.wave));
        }
        solve(r, 1, r.count(), 1, r.count());
        // Two points at each end are left out, where the free ends of the run bend the tangents.
        for (int i = 3; i <= c.points - 1; ++i) {
            const double px = c.wave * (i - 1) / c.points;
            // Derivative of the sine; for amplitude 300 and wave 2000 it peaks at 0.94, a
            // direction of about 43 degrees.
            const double slope = c.amplitude * 2 * kTestPi / c.wave *
                                 std::cos(2 * kTestPi * px / c.wave);
            EXPECT_LT(angleOff(r.TX(i), r.TY(i), std::atan(slope)), 0.06)
                << c.amplitude << " point " << i;
        }
    }
}

TEST(CurveTangents, TangentPointsTakeTheirStraightNeighbours)
{
    // A straight line into a tangent point, a quarter arc, a tangent point
    // and a straight line out: the tangent points carry the lines'
    // directions.
    CurveRun r;
    r.add(12, -1000, 0).add(15, 0, 0);
    for (int k = 1; k < 6; ++k) {
        // The arc turns about (0, 1000) from (0, 0) to (1000, 1000). Only its five inner points
        // are made here, k = 3 being (707, 293); the ends are the type-15 points.
        const double a = -kTestPi / 2 + kTestPi / 2 * k / 6;
        r.add(14, 1000 * std::cos(a), 1000 + 1000 * std::sin(a));
    }
    r.add(15, 1000, 1000).add(13, 1000, 3000);
    // Points 1 and 9 are outside the run yet inside the contour, which is how the solver can see
    // the straight lines at both ends.
    solve(r, 2, 8, 1, 9);
    EXPECT_NEAR(r.TX(2), 1, 1e-5);
    EXPECT_NEAR(r.TY(2), 0, 1e-5);
    EXPECT_NEAR(r.TX(8), 0, 1e-5);
    EXPECT_NEAR(r.TY(8), 1, 1e-5);
    for (int i = 3; i <= 7; ++i) {
        // The heading grows by 15 degrees a point from 0 at point 2, so point 5 expects 45
        // degrees.
        const double a = (i - 2) * kTestPi / 12;
        EXPECT_LT(angleOff(r.TX(i), r.TY(i), a), 0.05) << i;
    }
    // The extra chord of a tangent point that ends the run leads on.
    EXPECT_NEAR(r.clen[7], 2000, 1e-3);
}

TEST(CurveTangents, ClosedContourBeyondTheSolverIsRefused)
{
    const int n = kClosedTangentCapacity + 10;
    CurveRun r = arcRun(0, 0, 1e6, 0, 2 * kTestPi, n, 12, 14);
    r.x.back() = r.x.front();
    r.y.back() = r.y.front();
    solve(r, 1, r.count(), 1, r.count(), 17);
    // A tangent from the middle of the run still reads zero after the refusal.
    EXPECT_EQ(r.tx[n / 2], 0);
}

TEST(CurveTangents, SideTest)
{
    const float h = std::sqrt(0.5f);
    struct Case {
        float ax, ay, bx, by;
        int sense;
        const char *what;
    } cases[] = {
        {h, h, h, -h, -1, "clockwise arc over the chord"},
        {h, -h, h, h, 1, "counterclockwise arc under the chord"},
        {h, h, h, h, 0, "S bend: both tangents on one side"},
        {0.08f, 0.9968f, 0.08f, -0.9968f, 0, "cosine under 0.1"},
        {1, 0.001f, 1, -0.001f, 0, "sine under 0.0015"},
        {std::numeric_limits<float>::quiet_NaN(), 0, 1, 0, 0, "not a number"},
    };
    for (const Case &c : cases) {
        // With the chord along x, a tangent's sine against it is its y and the cosine its x, so
        // the expected values can be read off the table.
        const float cx = 1, cy = 0;
        float s1 = -1, s2 = -1, c1 = -1, c2 = -1;
        EXPECT_EQ(sidetest(&cx, &cy, &c.ax, &c.ay, &c.bx, &c.by, &s1, &s2, &c1, &c2), c.sense)
            << c.what;
        if (c.sense) {
            EXPECT_FLOAT_EQ(s1, std::fabs(c.ay)) << c.what;
            EXPECT_FLOAT_EQ(s2, std::fabs(c.by)) << c.what;
            EXPECT_FLOAT_EQ(c1, c.ax) << c.what;
            EXPECT_FLOAT_EQ(c2, c.bx) << c.what;
        }
    }
}

TEST(CurveTangents, TurnDirection)
{
    struct Case {
        int s;
        float m, o, a, b;
        int flag;
        float sine;
    } cases[] = {
        {1, 0.01f, 0.0f, 0.0f, 0.0f, 0, 0},     // v = 0.0034: too small
        {-1, 0.0f, 0.01f, 0.0f, 0.0f, 0, 0},    // v = 0.0034 as well
        {1, 0.3f, 0.1f, 0.2f, 0.0f, 1, 0.14f},  // w = q = 0.14
        {1, 0.1f, 0.3f, 0.0f, 0.2f, 1, -0.14f}, // w = p = -0.14
        {1, 0.5f, 0.0f, 0.1f, 0.0f, 1, 0.07f},  // capped at q
    };
    for (const Case &c : cases) {
        // Starting from (1, 0), a turn leaves its sine in uy and its cosine in ux: a sine of 0.14
        // gives (0.990, 0.14), and a refused turn leaves (1, 0).
        float ux = 1, uy = 0;
        int flag = -1;
        turndir(&c.s, &c.m, &c.o, &c.a, &c.b, &ux, &uy, &flag);
        EXPECT_EQ(flag, c.flag) << c.m;
        EXPECT_NEAR(uy, c.sine, 1e-6f) << c.m;
        EXPECT_NEAR(ux, std::sqrt(1 - c.sine * c.sine), 1e-6f) << c.m;
        // The same turn applied to (0, 1) must give -sine in x, which shows that the vector is
        // rotated and not just overwritten.
        float vx = 0, vy = 1;
        EXPECT_EQ(turndir2(c.s, &c.m, &c.o, &c.a, &c.b, &vx, &vy), c.flag) << c.m;
        EXPECT_NEAR(vx, -c.sine, 1e-6f) << c.m;
    }
}

TEST(CurveTangents, ShortChords)
{
    struct Case {
        float dx, dy, dirlenLength, dirlenX, chordLength, chordX;
    } cases[] = {
        {0.05f, 0, 0, 1, 0.05f, 1},
        {0, 0.09f, 0, 1, 0.09f, 0},
        {0, 0, 0, 1, 0, 1},
        {-3, 4, 5, -0.6f, 5, -0.6f},
    };
    for (const Case &c : cases) {
        // The two kernels part on short chords: for 0.05 dirlen2 reports length 0 and the
        // direction (1, 0), while chord2 keeps the length. Only a chord of exactly zero gets the
        // substitute direction from both.
        const float x[] = {10, 10 + c.dx}, y[] = {20, 20 + c.dy};
        float len, dx, dy;
        dirlen2(&x[0], &y[0], &x[1], &y[1], &len, &dx, &dy);
        EXPECT_FLOAT_EQ(len, c.dirlenLength) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(dx, c.dirlenX) << c.dx << "," << c.dy;
        float cdx[2] = {}, cdy[2] = {}, clen[2] = {};
        const int i = 1, j = 2;
        chord2(&i, &j, x, y, cdx, cdy, clen);
        // Adding 0.09 to 20 rounds in float, so the difference is compared with a tolerance.
        EXPECT_NEAR(clen[0], c.chordLength, 1e-6f) << c.dx << "," << c.dy;
        EXPECT_NEAR(cdx[0], c.chordX, 1e-6f) << c.dx << "," << c.dy;
    }
}
