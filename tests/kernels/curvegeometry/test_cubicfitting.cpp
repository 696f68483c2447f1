/*
 * Checks the cubic fits against curves whose shape is known beforehand: sampled cubics, circle
 * arcs and straight runs. A test builds points, unit tangents and usually chord lengths, passes
 * them by pointer to a fit, and measures the returned cubic in double precision, apart from the
 * fit's own figures. Output slots come in threes after a start slot. Tests that measure a curve
 * make sure slot 0 holds the run's start, because outputCubic reads it as the first control point.
 * A failed fit shows as kBezierFailure in the deviation or, for a pair of segments, as a flag of
 * 1.
 */
#include "cubicfitting.h"
#include "curvefixtures.h"
#include "smalloutlineops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Pt {
    double x, y;
};

// Weighs the four control points with the Bernstein polynomials. At t = 0.5 the weights are 1/8,
// 3/8, 3/8 and 1/8, so an arch with both inner controls at height 100 and its ends at 0 reaches
// 75.
Pt cubicAt(const Pt c[4], double t)
{
    const double u = 1 - t;
    return {u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x,
            u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y};
}

// Unit direction of travel at t. The derivative's common factor 3 is left out because the division
// by the length cancels it. The derivative must not vanish: a first control lying on the start
// would give 0 / 0 at t = 0.
Pt cubicTangent(const Pt c[4], double t)
{
    const double u = 1 - t;
    const double x = u * u * (c[1].x - c[0].x) + 2 * u * t * (c[2].x - c[1].x) + t * t * (c[3].x - c[2].x);
    const double y = u * u * (c[1].y - c[0].y) + 2 * u * t * (c[2].y - c[1].y) + t * t * (c[3].y - c[2].y);
    const double len = std::hypot(x, y);
    return {x / len, y / len};
}

// Distance of a point from a cubic, by dense sampling and a local polish.
double distanceToCubic(const Pt c[4], Pt q)
{
    // The coarse pass over 2001 positions picks the stretch of curve to refine, so a cubic that
    // comes near the point in several places does not trap the polish at a poor one.
    double best = 1e30, bestT = 0;
    for (int k = 0; k <= 2000; ++k) {
        const Pt p = cubicAt(c, k / 2000.0);
        const double d = std::hypot(p.x - q.x, p.y - q.y);
        if (d < best) {
            best = d;
            bestT = k / 2000.0;
        }
    }
    // Tries one step to either side of the best parameter, then halves the step, until it is below
    // 1e-9. Both candidates are formed before either is tested. The result is the distance to a
    // real point of the curve, so it can only err on the large side.
    for (double step = 1 / 2000.0; step > 1e-9; step /= 2)
        for (double t : {bestT - step, bestT + step})
            if (t >= 0 && t <= 1) {
                const Pt p = cubicAt(c, t);
                const double d = std::hypot(p.x - q.x, p.y - q.y);
                if (d < best) {
                    best = d;
                    bestT = t;
                }
            }
    return best;
}

// A run of n points of a cubic with the tangents and chords the fits take.
struct SampledRun {
    // d holds one entry fewer than the other arrays: d[k] is the chord from point k to point k +
    // 1.
    std::vector<float> x, y, tx, ty, d;
    int n() const { return int(x.size()); }
};

// Samples at equal parameter steps, which are not equal lengths along the curve. n must be at
// least 2, since the step divides by n - 1.
SampledRun sampleCubic(const Pt c[4], int n)
{
    SampledRun r;
    for (int k = 0; k < n; ++k) {
        const double t = double(k) / (n - 1);
        const Pt p = cubicAt(c, t), u = cubicTangent(c, t);
        r.x.push_back(float(p.x));
        r.y.push_back(float(p.y));
        r.tx.push_back(float(u.x));
        r.ty.push_back(float(u.y));
    }
    // The chords are measured between the points already rounded to float, so they agree with the
    // coordinates the fit receives.
    for (int k = 0; k + 1 < n; ++k)
        r.d.push_back(std::hypot(r.x[k + 1] - r.x[k], r.y[k + 1] - r.y[k]));
    return r;
}

// The output cubic k (from 0) of a fit whose start is (x0, y0).
void outputCubic(const float *xo, const float *yo, int k, Pt c[4])
{
    // Neighbouring cubics share an end point, hence the stride of 3 with four points read: cubic 0
    // takes slots 0 to 3 and cubic 1 takes slots 3 to 6.
    for (int j = 0; j < 4; ++j)
        c[j] = {xo[3 * k + j], yo[3 * k + j]};
}


} // namespace

// The points come from a real cubic, so a fit within the tolerance is known to exist for each
// case.
TEST(CubicFitting, SolverRecoversSampledCubics)
{
    struct Case {
        Pt c[4];
        int n;
        float tol;
    } cases[] = {
        {{{0, 0}, {100, 300}, {400, 300}, {500, 0}}, 9, 0.5f},
        {{{0, 0}, {0, 500}, {300, 800}, {800, 800}}, 12, 0.5f},
        {{{100, 100}, {400, 150}, {700, 300}, {900, 700}}, 6, 1.0f},
    };
    for (const Case &c : cases) {
        const SampledRun r = sampleCubic(c.c, c.n);
        const int n = r.n();
        const float scale = 1;
        float dev = -1, xo[4] = {}, yo[4] = {};
        int16_t types[4] = {};
        // The end tangent points in the direction of travel, out of the run, and not back towards
        // its interior.
        const float bx = r.tx.back(), by = r.ty.back();
        EXPECT_EQ(bezier(&n, r.x.data(), r.y.data(), r.d.data(), &r.tx[0], &r.ty[0], &bx, &by,
                         &scale, &c.tol, &dev, xo, yo, types),
                  0);
        // The solver settles once no parameter moves by more than 0.001, so
        // its deviation may pass the tolerance a little.
        ASSERT_LE(dev, 2 * c.tol) << c.n;
        EXPECT_EQ(types[1], 14);
        EXPECT_EQ(types[2], 14);
        EXPECT_EQ(types[3], 15);
        xo[0] = r.x[0];
        yo[0] = r.y[0];
        Pt fit[4];
        outputCubic(xo, yo, 0, fit);
        // The reported deviation is the measured one, within the float
        // noise of the solver's tangent lines.
        double worst = 0;
        // Only interior points are measured here; the end point has its own, tighter check below.
        for (int i = 1; i + 1 < n; ++i)
            worst = std::max(worst, distanceToCubic(fit, {r.x[i], r.y[i]}));
        EXPECT_LE(worst, dev + 0.05) << c.n;
        EXPECT_NEAR(fit[3].x, c.c[3].x, 1e-3) << c.n;
        EXPECT_NEAR(fit[3].y, c.c[3].y, 1e-3) << c.n;
    }
}

// Each case leads the solver to a different failure and checks the text it leaves behind. The
// first run has no interior point to fit, and the last repeats the point (50, 0), which makes its
// middle chord 0.
TEST(CubicFitting, SolverFailures)
{
    struct Case {
        std::vector<float> x, y;
        float ax, ay, bx, by;
        std::string text;
    } cases[] = {
        {{0, 100}, {0, 0}, 1, 0, 1, 0, " dETERMINAT(a) -> 0  IN bezier"},
        // An interior point far behind the start tangent.
        {{0, -400, 100, 200}, {0, 10, 30, 0}, 1, 0, 1, 0, " nEGATIVE LEG IN bezier"},
        // Tangents that meet over the chord and a point far above: the
        // legs would pass their meeting point.
        {{0, 50, 100}, {0, 300, 0}, 0.6f, 0.8f, 0.6f, -0.8f, " cROSSING LEGS IN bezier"},
        {{0, 50, 50, 100}, {0, 0, 0, 0}, 1, 0, 1, 0, " zERO CHORD IN bezier"},
    };
    for (const Case &c : cases) {
        const int n = int(c.x.size());
        std::vector<float> d;
        for (int k = 0; k + 1 < n; ++k)
            d.push_back(std::hypot(c.x[k + 1] - c.x[k], c.y[k + 1] - c.y[k]));
        const float scale = 1, tol = 1;
        // The -1 and 0 presets let the checks below show that a failed solve leaves the first
        // control and the end type unwritten.
        float dev = 0, xo[4] = {-1, -1, -1, -1}, yo[4] = {-1, -1, -1, -1};
        int16_t types[4] = {};
        bezier(&n, c.x.data(), c.y.data(), d.data(), &c.ax, &c.ay, &c.bx, &c.by, &scale, &tol,
               &dev, xo, yo, types);
        EXPECT_EQ(dev, kBezierFailure) << c.text;
        // The text is compared over a fixed 32 characters, padded with blanks, so the comparison
        // does not depend on a terminating null.
        EXPECT_EQ(std::string(bezierfailure(), 32), c.text + std::string(32 - c.text.size(), ' '));
        EXPECT_EQ(xo[1], -1) << c.text;
        EXPECT_EQ(types[3], 0) << c.text;
    }
}

// One point above the capacity must give status 17 as well as the failure deviation, with no type
// written. The run is straight and evenly spaced, so its length is the only obstacle.
TEST(CubicFitting, RunBeyondTheSolverIsRefused)
{
    const int n = kBezierCapacity + 1;
    std::vector<float> x(n), y(n, 0), d(n - 1, 1);
    for (int k = 0; k < n; ++k)
        x[k] = float(k);
    const float one = 1, zero = 0, tol = 1;
    float dev = 0, xo[4] = {}, yo[4] = {};
    int16_t types[4] = {};
    EXPECT_EQ(bezier(&n, x.data(), y.data(), d.data(), &one, &zero, &one, &zero, &one, &tol, &dev,
                     xo, yo, types),
              17);
    EXPECT_EQ(dev, kBezierFailure);
    EXPECT_EQ(types[1], 0);
}

// With no interior points to fit, each leg is expected to be a third of the cubic's own length.
// For the straight case, 300 long, that puts the controls at 100 and 200.
TEST(CubicFitting, TwoPointsTakeThirdsOfTheirLength)
{
    struct Case {
        float x2, y2, ax, ay, bx, by;
    } cases[] = {
        {300, 0, 1, 0, 1, 0},
        {300, 300, 0, 1, 1, 0},
        {0, 500, std::sqrt(0.5f), std::sqrt(0.5f), -std::sqrt(0.5f), std::sqrt(0.5f)},
    };
    for (const Case &c : cases) {
        const float x1 = 0, y1 = 0, d = std::hypot(c.x2, c.y2), scale = 1;
        float xo[4] = {0}, yo[4] = {0};
        int16_t types[4] = {};
        bezfit2(&x1, &y1, &c.x2, &c.y2, &d, &c.ax, &c.ay, &c.bx, &c.by, &scale, xo, yo, types);
        EXPECT_EQ(types[1], 14);
        EXPECT_EQ(types[2], 14);
        EXPECT_EQ(types[3], 15);
        Pt cubic[4];
        outputCubic(xo, yo, 0, cubic);
        // Eight chords stand in for the curve's length. They come out slightly short on a bent
        // cubic, which the 0.3 percent margin below has to absorb.
        double len = 0;
        for (int k = 1; k <= 8; ++k) {
            const Pt a = cubicAt(cubic, (k - 1) / 8.0), b = cubicAt(cubic, k / 8.0);
            len += std::hypot(b.x - a.x, b.y - a.y);
        }
        // The run starts at the origin, so the first control's distance from it is the leg itself.
        const double leg1 = std::hypot(xo[1], yo[1]);
        const double leg2 = std::hypot(xo[3] - xo[2], yo[3] - yo[2]);
        // Three refinements settle the legs close to a third of the length.
        EXPECT_NEAR(leg1, len / 3, len * 0.003) << c.x2;
        EXPECT_NEAR(leg2, leg1, 1e-3) << c.x2;
        // The first control divided by its leg length gives a unit vector, which must still be the
        // start tangent.
        EXPECT_NEAR(xo[1] / leg1, c.ax, 1e-5) << c.x2;
    }
}

// Points, tangents and chord all lie on y = 50, so both controls must stay on that line. The x
// limits catch a leg that turns backwards past either end.
TEST(CubicFitting, CollinearRunGivesStraightCubic)
{
    const float x[] = {0, 100, 250, 400}, y[] = {50, 50, 50, 50}, d[] = {100, 150, 150};
    const int n = 4;
    const float one = 1, zero = 0, tol = 0.5f;
    float dev = -1, xo[4] = {}, yo[4] = {};
    int16_t types[4] = {};
    bezier(&n, x, y, d, &one, &zero, &one, &zero, &one, &tol, &dev, xo, yo, types);
    EXPECT_NEAR(dev, 0, 1e-3);
    EXPECT_GE(xo[1], 0);
    EXPECT_LE(xo[2], 400);
    EXPECT_FLOAT_EQ(yo[1], 50);
    EXPECT_FLOAT_EQ(yo[2], 50);
    EXPECT_EQ(xo[3], 400);
}

// The runs lie on a circle of radius 1000 about the origin, so the distance of a curve point from
// the origin shows the error directly. minCubics is a lower bound; a fit may use more pieces.
TEST(CubicFitting, FitCoversRunsPieceByPiece)
{
    struct Case {
        int points;
        double a0, a1;
        float tol;
        bool closed;
        int minCubics;
    } cases[] = {
        {20, 0, kTestPi / 2, 0.5f, false, 1},
        {40, 0, 3 * kTestPi / 2, 0.2f, false, 2},
        {33, 0, 2 * kTestPi, 0.5f, true, 2}, // a whole circle is never one cubic
        {300, 0, kTestPi, 1.0f, false, 2},   // longer than one fit may take
    };
    for (const Case &c : cases) {
        SampledRun r;
        const double radius = 1000;
        for (int k = 0; k < c.points; ++k) {
            const double a = c.a0 + (c.a1 - c.a0) * k / (c.points - 1);
            r.x.push_back(float(radius * std::cos(a)));
            r.y.push_back(float(radius * std::sin(a)));
            r.tx.push_back(float(-std::sin(a)));
            r.ty.push_back(float(std::cos(a)));
        }
        // In floating point, the sine of a full turn is not exactly 0. Copying the first point
        // makes the two ends equal bit for bit, so the run is truly closed.
        if (c.closed) {
            r.x.back() = r.x.front();
            r.y.back() = r.y.front();
        }
        for (int k = 0; k + 1 < c.points; ++k)
            r.d.push_back(std::hypot(r.x[k + 1] - r.x[k], r.y[k + 1] - r.y[k]));
        const int n = r.n();
        const float scale = 1;
        // Room for the worst case of one cubic per chord: 20 points have 19 chords and need 3 * 19
        // + 1 = 58 slots.
        std::vector<float> xo(3 * (n - 1) + 1), yo(3 * (n - 1) + 1);
        std::vector<int16_t> types(3 * (n - 1) + 1);
        int count = 0;
        EXPECT_EQ(bezierfit(&n, &scale, &c.tol, r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                            r.d.data(), &count, types.data(), xo.data(), yo.data()),
                  0);
        // count is in slots, the start plus three per cubic, so 4 means one cubic and 7 means two.
        // Any other remainder would make the indexing below meaningless.
        ASSERT_EQ((count - 1) % 3, 0) << c.points;
        const int cubics = (count - 1) / 3;
        EXPECT_GE(cubics, c.minCubics) << c.points;
        xo[0] = r.x[0];
        yo[0] = r.y[0];
        // Every piece ends on a run point and lies on the circle within
        // the tolerance, as measured on the curve itself.
        for (int k = 0; k < cubics; ++k) {
            Pt cubic[4];
            outputCubic(xo.data(), yo.data(), k, cubic);
            EXPECT_EQ(types[3 * k + 3], 15);
            bool onRun = false;
            // Exact comparison is intended: a piece has to end on a point of the run itself, not
            // merely near one.
            for (int i = 0; i < n; ++i)
                onRun |= r.x[i] == xo[3 * k + 3] && r.y[i] == yo[3 * k + 3];
            EXPECT_TRUE(onRun) << c.points << " cubic " << k;
            for (int s = 0; s <= 20; ++s) {
                const Pt p = cubicAt(cubic, s / 20.0);
                // Sampling between the run points catches a cubic that meets them but bulges in
                // between. The extra 0.2 allows for the difference between a fit at points and the
                // circle itself.
                EXPECT_NEAR(std::hypot(p.x, p.y), radius, c.tol + 0.2) << c.points << " " << k;
            }
        }
        EXPECT_EQ(xo[count - 1], r.x.back());
    }
}

TEST(CubicFitting, FitOfRunWithRepeatedPointEnds)
{
    // Two coincident points in a row: the fit still ends, piece by piece.
    const float x[] = {0, 100, 100, 200, 300}, y[] = {0, 50, 50, 60, 0};
    // The second chord is 0 because points 1 and 2 coincide; the other lengths are rounded.
    const float tx[] = {1, 1, 1, 1, 1}, ty[] = {0, 0, 0, 0, 0}, d[] = {111.8f, 0, 100.5f, 117};
    const int n = 5;
    const float scale = 1, tol = 0.1f;
    float xo[13] = {}, yo[13] = {};
    int16_t types[13] = {};
    int count = 0;
    bezierfit(&n, &scale, &tol, x, y, tx, ty, d, &count, types, xo, yo);
    // Five points allow one to four cubics, which is 4 to 3 * 4 + 1 = 13 slots. The exact split is
    // left open, but the last slot must reach the end of the run.
    EXPECT_GE(count, 4);
    EXPECT_LE(count, 13);
    EXPECT_EQ(xo[count - 1], 300);
}

// Joining the two halves of a split cubic should give back nearly the same curve, since a single
// cubic for both is known to exist.
TEST(CubicFitting, PairOfSegmentsBecomesOne)
{
    // One cubic split at t = 0.5 by de Casteljau.
    const Pt c[4] = {{0, 0}, {200, 600}, {700, 600}, {900, 0}};
    const Pt m01 = {100, 300}, m12 = {450, 600}, m23 = {800, 300};
    const Pt a = {(m01.x + m12.x) / 2, (m01.y + m12.y) / 2}, b = {(m12.x + m23.x) / 2, (m12.y + m23.y) / 2};
    const Pt mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    // Seven points describe both segments, with the split point (450, 450) at index 3 serving as
    // the end of one and the start of the other.
    const float x[] = {0, float(m01.x), float(a.x), float(mid.x), float(b.x), float(m23.x), 900};
    const float y[] = {0, float(m01.y), float(a.y), float(mid.y), float(b.y), float(m23.y), 0};
    float xo[4] = {}, yo[4] = {};
    int flag = -1;
    bezfitpair(x, y, xo, yo, &flag);
    EXPECT_EQ(flag, 0);
    xo[0] = 0;
    yo[0] = 0;
    Pt fit[4];
    outputCubic(xo, yo, 0, fit);
    for (int k = 0; k <= 20; ++k) {
        const Pt s = cubicAt(c, k / 20.0);
        // The joined cubic need not match the original exactly: 15 units are allowed on a curve
        // 900 wide. Distance is taken to the nearest point, so a different parametrization does
        // not count as an error.
        EXPECT_LT(distanceToCubic(fit, s), 15) << k;
    }
    // Segments shrunk to one point have no cubic.
    const float zx[] = {5, 5, 5, 5, 5, 5, 5}, zy[] = {7, 7, 7, 7, 7, 7, 7};
    bezfitpair(zx, zy, xo, yo, &flag);
    EXPECT_EQ(flag, 1);
}

// The midpoint depends only on two end points and their unit tangents. In the turning S bend, a -
// b is (1, -1) and a quarter of the 200 chord is 50, so the chord's middle (100, 0) moves to (150,
// -50). Equal tangents give a - b = 0 and leave it in place.
TEST(CubicFitting, MidpointOfTangentPairs)
{
    const float h = std::sqrt(0.5f);
    struct Case {
        float qx, qy, ax, ay, bx, by, mx, my;
        const char *what;
    } cases[] = {
        // A quarter circle of radius 100 about (100, 0): the arc's midpoint.
        {100, 100, 0, 1, 1, 0, float(100 - 100 * std::sqrt(0.5)), float(100 * std::sqrt(0.5)),
         "arc"},
        // An S bend: the chord's midpoint moved by a quarter chord along a - b.
        {200, 0, h, h, h, h, 100, 0, "S bend with equal tangents"},
        {200, 0, h, h, h, -h, 100, 100 * std::tan(float(kTestPi) / 8), "symmetric arc"},
        {200, 0, 1, 0, 0, 1, 100 - 50 * 0.0f + 50, -50, "S bend turning"},
    };
    for (const Case &c : cases) {
        const float px = 0, py = 0;
        float mx, my, l1, l2;
        tangentmidpoint(&px, &py, &c.qx, &c.qy, &c.ax, &c.ay, &c.bx, &c.by, &mx, &my, &l1, &l2);
        EXPECT_NEAR(mx, c.mx, 1e-3) << c.what;
        EXPECT_NEAR(my, c.my, 1e-3) << c.what;
        // l1 and l2 are the straight distances from the new midpoint to the first and the second
        // end.
        EXPECT_NEAR(l1, std::hypot(mx, my), 1e-3) << c.what;
        EXPECT_NEAR(l2, std::hypot(c.qx - mx, c.qy - my), 1e-3) << c.what;
    }
}

// The first two points coincide, and the fit must report failure without writing the end type,
// even though the tangents are usable. The null third argument is accepted here as in the arc test
// below.
TEST(CubicFitting, ThreePointsWithCoincidentNeighboursFail)
{
    const float x[] = {100, 100, 300}, y[] = {50, 50, 0}, tx[] = {1, 1, 1}, ty[] = {0, 0, 0};
    const float scale = 1, tol = 1;
    float dev = 0, xo[4] = {}, yo[4] = {};
    int16_t types[4] = {};
    bezfit3(x, y, nullptr, tx, ty, &scale, &tol, &dev, xo, yo, types);
    EXPECT_EQ(dev, kBezierFailure);
    EXPECT_EQ(types[3], 0);
}

// e is the signed offset across the direction of travel, positive to its left, and p is the offset
// along it, negative behind the curve point. With the point (40, 75) and the arch's top at (50,
// 75), e is 0 and p is 40 - 50 = -10.
TEST(CubicFitting, Residual)
{
    struct Case {
        float x[4], y[4], qx, qy, t, e, p;
    } cases[] = {
        // A first control on its start: at t = 0 the chord stands for the
        // tangent.
        {{0, 0, 100, 100}, {0, 0, 100, 0}, 0, 10, 0, 10, 0},
        {{0, 0, 100, 100}, {0, 0, 100, 0}, 20, -5, 0, -5, 20},
        // A symmetric arch: level at its top (50, 75), travelling right.
        {{0, 0, 100, 100}, {0, 100, 100, 0}, 50, 83, 0.5f, 8, 0},
        {{0, 0, 100, 100}, {0, 100, 100, 0}, 40, 75, 0.5f, 0, -10},
    };
    for (const Case &c : cases) {
        float e = 0, p = 0;
        bezresidual(&c.x[0], &c.x[1], &c.x[2], &c.x[3], &c.y[0], &c.y[1], &c.y[2], &c.y[3], &c.qx,
                    &c.qy, &c.t, &e, &p);
        EXPECT_NEAR(e, c.e, 1e-4) << c.qx << "," << c.qy;
        EXPECT_NEAR(p, c.p, 1e-4) << c.qx << "," << c.qy;
    }
}

// The three points span 45 degrees of the circle, from angle 0 to pi / 4, with the middle one
// halfway.
TEST(CubicFitting, ThreePointsOnAnArc)
{
    // Three points of a circle with their tangents: one cubic, close to
    // the circle everywhere.
    const double r = 1000;
    float x[3], y[3], tx[3], ty[3];
    for (int k = 0; k < 3; ++k) {
        const double a = k * kTestPi / 8;
        x[k] = float(r * std::cos(a));
        y[k] = float(r * std::sin(a));
        tx[k] = float(-std::sin(a));
        ty[k] = float(std::cos(a));
    }
    const float scale = 1, tol = 1;
    float dev = -1, xo[4] = {}, yo[4] = {};
    int16_t types[4] = {};
    bezfit3(x, y, nullptr, tx, ty, &scale, &tol, &dev, xo, yo, types);
    // The deviation widens the bound in the loop below, so it has to be within the tolerance
    // first; a large value would let a poor curve pass.
    ASSERT_LE(dev, tol);
    xo[0] = x[0];
    yo[0] = y[0];
    Pt fit[4];
    outputCubic(xo, yo, 0, fit);
    for (int s = 0; s <= 20; ++s) {
        const Pt p = cubicAt(fit, s / 20.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), r, dev + 0.1) << s;
    }
}
