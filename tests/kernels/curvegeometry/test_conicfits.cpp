/*
 * Checks the conic and parabola fits, then the small helpers for start lists, distances and cubic
 * handles. conicRun makes points from a known control point and weight, so each fit can be
 * compared with the curve that produced its input. The kernels take n as the number of chords,
 * with n + 1 points. parabdev, ptsdeviation and conicsplit2 expect the control point relative to
 * the first point, while the bezfit calls return theirs in absolute coordinates. A deviation of 99
 * marks a refused fit.
 */
#include "conicfits.h"
#include "curvefixtures.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A run of n + 1 points of the rational quadratic from p0 over c to p2
// with weight w (w = 1 a parabola), at even parameters.
struct ConicRun {
    // The points, followed by the unit tangents at the start (a) and the end (b), both pointing
    // along the direction of travel.
    std::vector<float> x, y;
    float ax, ay, bx, by;
    // The number of chords, which is also the index of the last point. The kernels want this and
    // not the point count.
    int n() const { return int(x.size()) - 1; }
};

ConicRun conicRun(double p0x, double p0y, double cx, double cy, double p2x, double p2y, double w,
                  int n)
{
    ConicRun r;
    for (int k = 0; k <= n; ++k) {
        // w is the plain weight here, not the shape value rho = w / (1 + w) that several kernels
        // return.
        const double t = double(k) / n, u = 1 - t, d = u * u + 2 * w * u * t + t * t;
        r.x.push_back(float((u * u * p0x + 2 * w * u * t * cx + t * t * p2x) / d));
        r.y.push_back(float((u * u * p0y + 2 * w * u * t * cy + t * t * p2y) / d));
    }
    // The control point must differ from both ends, or the tangent lengths would be zero and the
    // divisions below fail.
    const double la = std::hypot(cx - p0x, cy - p0y), lb = std::hypot(p2x - cx, p2y - cy);
    r.ax = float((cx - p0x) / la);
    r.ay = float((cy - p0y) / la);
    r.bx = float((p2x - cx) / lb);
    r.by = float((p2y - cy) / lb);
    return r;
}

ConicRun quarterCircle(double R, int n)
{
    // The end tangents meet at (R, R), and a circle's weight is the cosine of half the turn, here
    // cos 45°.
    return conicRun(R, 0, R, R, 0, R, std::sqrt(0.5), n);
}

// Distance from the origin of the parabola from p0 over c to p2 at t.
double parabolaRadius(double p0x, double p0y, double cx, double cy, double p2x, double p2y,
                      double t)
{
    // With weight 1 the three factors add up to 1, so no divisor is needed.
    const double u = 1 - t;
    return std::hypot(u * u * p0x + 2 * u * t * cx + t * t * p2x,
                      u * u * p0y + 2 * u * t * cy + t * t * p2y);
}

} // namespace

// When one parabola fits, both bezfit variants must return kind 1 with its control point in k1.
TEST(ConicFits, ParabolaRunIsOneParabola)
{
    struct Case {
        double cx, cy;
        int n;
    } cases[] = {{400, 800, 10}, {500, 300, 6}, {900, -600, 20}};
    for (const Case &c : cases) {
        const ConicRun r = conicRun(0, 0, c.cx, c.cy, 1000, 0, 1, c.n);
        const int n = r.n();
        // parabdev wants the offset from the first point. The run starts at the origin, so the
        // absolute control point can be passed as it is.
        const float ox = float(c.cx), oy = float(c.cy);
        float dev = -1;
        EXPECT_EQ(parabdev(&n, r.x.data(), r.y.data(), &ox, &oy, &dev), 1);
        EXPECT_LT(dev, 0.01f) << c.cx;
        for (int fit = 0; fit < 2; ++fit) {
            float k1x = 0, k1y = 0, k2x = 0, k2y = 0, d = -1, tol = 0.5f;
            int kind = -1;
            if (fit == 0)
                bezfit_a(&n, r.x.data(), r.y.data(), &r.ax, &r.ay, &r.bx, &r.by, &k1x, &k1y, &k2x,
                         &k2y, &tol, &d, &kind);
            else
                EXPECT_EQ(bezfit_b(&n, r.x.data(), r.y.data(), &r.ax, &r.ay, &r.bx, &r.by, &k1x,
                                   &k1y, &k2x, &k2y, &tol, &d, &kind),
                          1);
            EXPECT_EQ(kind, 1) << c.cx << " fit " << fit;
            EXPECT_NEAR(k1x, c.cx, 0.5) << c.cx << " fit " << fit;
            EXPECT_NEAR(k1y, c.cy, 0.5) << c.cx << " fit " << fit;
            EXPECT_LE(d, tol);
        }
    }
    // A control point on the chord line makes no parabola.
    const float x[] = {0, 500, 1000}, y[] = {0, 0, 0}, cx = 300, cy = 0;
    const int two = 2;
    float dev = -1;
    EXPECT_EQ(parabdev(&two, x, y, &cx, &cy, &dev), 0);
    EXPECT_EQ(dev, 0);
}

// A run that one parabola misses by more than the tolerance is divided at its shoulder into two,
// reported as kind 2 with controls k1 and k2.
TEST(ConicFits, QuarterCircleSplitsAtItsShoulder)
{
    const double R = 1000;
    const ConicRun r = quarterCircle(R, 16);
    const int n = r.n();
    // Offset from the first point (R, 0) to the control point (R, R), that is (0, 1000).
    const float cx = float(R) - r.x[0], cy = float(R) - r.y[0];
    float single = 0;
    parabdev(&n, r.x.data(), r.y.data(), &cx, &cy, &single);
    ASSERT_GT(single, 5);
    // The single parabola passes its middle at (750, 750), radius 1060.7, about 60 outside the
    // circle. Half its measured deviation is a limit that one parabola cannot meet, which forces
    // the split.
    const float tol = single / 2;
    float k1x = 0, k1y = 0, k2x = 0, k2y = 0, dev = -1;
    int kind = -1;
    bezfit_a(&n, r.x.data(), r.y.data(), &r.ax, &r.ay, &r.bx, &r.by, &k1x, &k1y, &k2x, &k2y, &tol,
             &dev, &kind);
    ASSERT_EQ(kind, 2);
    EXPECT_LE(dev, tol);
    // The two controls lie on the chord-parallel tangent at the arc's
    // midpoint, and each parabola stays near the circle.
    const double mx = R * std::sqrt(0.5), my = mx;
    // The cross product vanishes when the midpoint (707.1, 707.1) lies on the line through both
    // controls. Both halves then share their tangent there and join smoothly.
    EXPECT_NEAR((k2x - k1x) * (my - k1y) - (k2y - k1y) * (mx - k1x), 0, 1);
    EXPECT_NEAR(k1x, R, 1e-2);
    EXPECT_NEAR(k2y, R, 1e-2);
    // Each half turns 45 degrees, so its control lies R * tan 22.5°, about 414.2, along the end
    // tangent. The two together make 828.4.
    EXPECT_NEAR(k1y + k2x, 2 * R * std::tan(kTestPi / 8), 1);
    for (int s = 0; s <= 10; ++s) {
        EXPECT_NEAR(parabolaRadius(R, 0, k1x, k1y, mx, my, s / 10.0), R, tol) << s;
        EXPECT_NEAR(parabolaRadius(mx, my, k2x, k2y, 0, R, s / 10.0), R, tol) << s;
    }
}

// conicfixed keeps the given end tangents. When they give no control point, the outcome depends on
// how the tangents lie and on the length of the run: either rho becomes 0 or dev becomes 99.
TEST(ConicFits, FixedTangentConics)
{
    const float h = std::sqrt(0.5f);
    struct Case {
        const char *what;
        std::vector<float> x, y;
        float ax, ay, bx, by;
        float rho, dev;
    } cases[] = {
        {"parallel tangents the same way", {0, 500, 1000}, {0, 10, 0}, 1, 0, 1, 0, 0, -1},
        {"parallel tangents against each other", {0, 500, 1000}, {0, 10, 0}, 0, 1, 0, -1, 1, 99},
        // Control point beyond the end: a short run loses its shape value,
        // a longer one reports 99.
        {"short run, control outside", {0, 400, 800, 1000}, {0, 60, 70, 0}, 0.9962f, 0.0872f, -0.5f,
         -0.866f, 0, -1},
        {"long run, control outside", {0, 200, 400, 600, 800, 1000}, {0, 40, 60, 70, 60, 0}, 0.9962f,
         0.0872f, -0.5f, -0.866f, -2, 99},
        {"quarter circle", {}, {}, 0, 1, -1, 0, float(h / (1 + h)), 0},
    };
    // A copy is taken because the quarter circle's points are filled in here. Negative rho or dev
    // values in the table mean that the field is not compared.
    for (Case c : cases) {
        if (c.x.empty()) {
            const ConicRun r = quarterCircle(1000, 8);
            c.x = r.x;
            c.y = r.y;
        }
        const int n = int(c.x.size()) - 1;
        float cx = 0, cy = 0, rho = -5, dev = -1;
        conicfixed(&n, c.x.data(), c.y.data(), &c.ax, &c.ay, &c.bx, &c.by, &cx, &cy, &rho, &dev);
        if (c.rho >= 0)
            EXPECT_NEAR(rho, c.rho, 1e-4) << c.what;
        if (c.dev >= 0)
            EXPECT_NEAR(dev, c.dev, 1e-2) << c.what;
        float k1x, k1y, k2x, k2y, d = 0;
        const float tol = 1;
        int kind = -1;
        bezfit_a(&n, c.x.data(), c.y.data(), &c.ax, &c.ay, &c.bx, &c.by, &k1x, &k1y, &k2x, &k2y,
                 &tol, &d, &kind);
        // A shape value of 0 means there is no conic, and bezfit_a must answer the same input with
        // kind 0.
        if (c.rho == 0)
            EXPECT_EQ(kind, 0) << c.what;
    }
}

// The cap on the weight shows up as a limit on rho: 3 / (1 + 3) = 0.75, where the true weight 6
// would give 0.857.
TEST(ConicFits, HeavyWeightIsLimited)
{
    // A conic of weight 6 hugs its control point: the fixed-tangent fit caps
    // the weight at 3.
    const ConicRun r = conicRun(0, 0, 500, 1000, 1000, 0, 6, 12);
    const int n = r.n();
    float cx, cy, rho = 0, dev = -1;
    conicfixed(&n, r.x.data(), r.y.data(), &r.ax, &r.ay, &r.bx, &r.by, &cx, &cy, &rho, &dev);
    EXPECT_FLOAT_EQ(rho, 0.75f);
    EXPECT_NEAR(cx, 500, 1e-2);
    EXPECT_NEAR(cy, 1000, 1e-2);
    // Measured with weight 3, the points of weight 6 miss by some units.
    EXPECT_GT(dev, 1);
    // ptsdeviation takes the weight itself, not rho. Weight 3 must reproduce the deviation of the
    // capped fit, and weight 6 shows that the points are exact, so the miss comes from the cap
    // alone.
    const float three = 3, six = 6, ox = 500, oy = 1000;
    float dev3 = 0, dev6 = 0;
    ptsdeviation(&n, r.x.data(), r.y.data(), &ox, &oy, &three, &dev3);
    ptsdeviation(&n, r.x.data(), r.y.data(), &ox, &oy, &six, &dev6);
    EXPECT_NEAR(dev, dev3, 1e-3);
    EXPECT_LT(dev6, 0.01f);
}

// conicfree gets no tangents, so control point and shape both come from the points. The weights
// 0.6, 1 and 1.5 correspond to rho 0.375, 0.5 and 0.6.
TEST(ConicFits, FreeConicRecoversItsShape)
{
    struct Case {
        double cx, cy, w;
    } cases[] = {{300, 700, 0.6}, {600, 400, 1.0}, {500, 900, 1.5}};
    for (const Case &c : cases) {
        const ConicRun r = conicRun(0, 0, c.cx, c.cy, 1000, 100, c.w, 14);
        const int n = r.n();
        float cx = 0, cy = 0, rho = 0, dev = -1;
        EXPECT_EQ(conicfree(&n, r.x.data(), r.y.data(), &cx, &cy, &rho, &dev), 1) << c.w;
        EXPECT_NEAR(cx, c.cx, 0.5) << c.w;
        EXPECT_NEAR(cy, c.cy, 0.5) << c.w;
        EXPECT_NEAR(rho, c.w / (1 + c.w), 1e-3) << c.w;
        EXPECT_LT(dev, 0.05f) << c.w;
    }
}

TEST(ConicFits, ConicDeviationIsADistance)
{
    // Points moved off a circle by known distances.
    const double R = 2000;
    for (double off : {0.0, 1.0, -2.5}) {
        ConicRun r = quarterCircle(R, 8);
        // Point 4 of 0 to 8 is the middle one. Moving it along its own radius makes the offset its
        // exact distance from the circle.
        const double a = std::atan2(r.y[4], r.x[4]);
        r.x[4] = float((R + off) * std::cos(a));
        r.y[4] = float((R + off) * std::sin(a));
        const int n = r.n();
        const float cx = float(R) - r.x[0], cy = float(R) - r.y[0], w = std::sqrt(0.5f);
        float dev = -1;
        ptsdeviation(&n, r.x.data(), r.y.data(), &cx, &cy, &w, &dev);
        // The deviation carries no sign: a point 2.5 inside the circle counts as 2.5.
        EXPECT_NEAR(dev, std::fabs(off), 0.02) << off;
    }
    // The control point is on the chord line, so there is no conic to measure against. dev becomes
    // 0 although the middle point is one unit off the chord.
    const float x[] = {0, 5, 10}, y[] = {0, 1, 0}, cx = 3, cy = 0, w = 1;
    const int two = 2;
    float dev = -1;
    ptsdeviation(&two, x, y, &cx, &cy, &w, &dev);
    EXPECT_EQ(dev, 0);
}

// The first line runs through the origin along d1, the second through A along d2. A cut counts
// only when it lies ahead on one line and behind on the other: for A = (10, 5) with d2 = (0, 1)
// the cut (10, 0) is 10 ahead on the first and 5 behind A.
TEST(ConicFits, RayCut)
{
    struct Case {
        float ax, ay, d1x, d1y, d2x, d2y;
        int result;
        float ox, oy;
    } cases[] = {
        {10, 5, 1, 0, 0, 1, 1, 10, 0},    // ahead on the first line, behind A on the other
        {-10, 5, 1, 0, 0, -1, 1, -10, 0}, // behind on the first, ahead of A
        {10, 5, 1, 0, 0, -1, 0, 0, 0},    // ahead on both
        {-10, 5, 1, 0, 0, 1, 0, 0, 0},    // behind on both
        {10, 5, 1, 0, 1, 0, 0, 0, 0},   // parallel
        {10, 0, 1, 0, 0, 1, 0, 0, 0},   // meeting at A itself
    };
    for (const Case &c : cases) {
        // On a result of 0 the outputs must keep their 77, so a caller may not read them without
        // checking the result.
        float ox = 77, oy = 77;
        EXPECT_EQ(raycut3(c.ax, c.ay, c.d1x, c.d1y, c.d2x, c.d2y, &ox, &oy), c.result) << c.ax;
        EXPECT_FLOAT_EQ(ox, c.result ? c.ox : 77) << c.ax;
        EXPECT_FLOAT_EQ(oy, c.result ? c.oy : 77) << c.ax;
    }
}

TEST(ConicFits, SplitWithoutControlPointFails)
{
    // A start tangent along the chord has no meeting point with the
    // chord-parallel line through the shoulder.
    const ConicRun r = quarterCircle(1000, 16);
    const int n = r.n();
    // The control point is again relative to the first point: (0, 1000) from (1000, 0) means
    // (1000, 1000).
    const float cx = 0, cy = 1000, rho = std::sqrt(2.0f) - 1, tol = 50;
    const float along[] = {-std::sqrt(0.5f), std::sqrt(0.5f)};
    struct Case {
        float ax, ay;
        float dev;
    } cases[] = {{r.ax, r.ay, -1}, {along[0], along[1], 99}};
    for (const Case &c : cases) {
        float k1x, k1y, k2x, k2y, dev = -5;
        conicsplit2(&n, r.x.data(), r.y.data(), &cx, &cy, &rho, &c.ax, &c.ay, &r.bx, &r.by, &tol,
                    &k1x, &k1y, &k2x, &k2y, &dev);
        if (c.dev < 0)
            EXPECT_LT(dev, tol) << c.ax;
        else
            EXPECT_EQ(dev, c.dev) << c.ax;
    }
}

TEST(ConicFits, SplitBeyondItsHalvesIsRefused)
{
    // 20 chords over the capacity, on the same kind of quarter circle that splits in the test
    // above and with a wider tolerance, so that the length is what gets refused.
    const int n = kConicSplitCapacity + 20;
    std::vector<float> x(n + 1), y(n + 1);
    for (int k = 0; k <= n; ++k) {
        const double a = kTestPi / 2 * k / n;
        x[k] = float(1000 * std::cos(a));
        y[k] = float(1000 * std::sin(a));
    }
    const float cx = 0, cy = 1000, rho = 0.41f, ax = 0, ay = 1, bx = -1, by = 0, tol = 100;
    float k1x = 5, k1y = 5, k2x = 5, k2y = 5, dev = 0;
    // The refusal shows twice, as return value 17 and as dev 99, and the control outputs keep
    // their 5.
    EXPECT_EQ(conicsplit2(&n, x.data(), y.data(), &cx, &cy, &rho, &ax, &ay, &bx, &by, &tol, &k1x,
                          &k1y, &k2x, &k2y, &dev),
              17);
    EXPECT_EQ(dev, 99);
    EXPECT_EQ(k1x, 5);
}

// startlist collects the positions, counted from 1, of the points of type 12. Status 0 means all
// were listed, 1 that the list was full, and 2 that there was none.
TEST(StemServices, StartList)
{
    const int16_t types[] = {12, 13, 14, 13, 12, 13, 12, 15};
    struct Case {
        int n, capacity, status, count;
        // The types hold 12 at positions 1, 5 and 7. With capacity 2 the first two are still
        // delivered along with status 1, so a short list is usable but incomplete.
        std::vector<int> list;
    } cases[] = {
        {8, 5, 0, 3, {1, 5, 7}}, {8, 2, 1, 2, {1, 5}}, {4, 5, 0, 1, {1}}, {0, 5, 2, 0, {}},
    };
    for (const Case &c : cases) {
        int count = -1, status = -1, list[5] = {};
        startlist(types, &c.n, &c.capacity, &count, list, &status);
        EXPECT_EQ(status, c.status) << c.n << " " << c.capacity;
        ASSERT_EQ(count, c.count) << c.n << " " << c.capacity;
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(list[k], c.list[k]);
    }
    const int16_t none[] = {13, 14, 13};
    const int three = 3, cap = 4;
    int count = -1, status = -1, list[4];
    startlist(none, &three, &cap, &count, list, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(count, 0);
}

// Both kernels return distance and unit direction, but give up on short distances at different
// limits. dlinefit already treats 0.99 as zero, while stempairdist still measures 0.5 and drops
// 0.05. Both then fall back to the direction (1, 0).
TEST(StemServices, DirectionsAndChords)
{
    struct Case {
        double dx, dy, lineDist, pairDist, pairUx;
    } cases[] = {
        {0.5, 0, 0, 0.5, 1}, {0, 0.05, 0, 0, 1}, {-3, 4, 5, 5, -0.6}, {0, 0.99, 0, 0.99, 0},
    };
    for (const Case &c : cases) {
        const double x1 = 100, y1 = 200, x2 = 100 + c.dx, y2 = 200 + c.dy;
        double d, ux, uy;
        dlinefit(&x1, &y1, &x2, &y2, &d, &ux, &uy);
        EXPECT_NEAR(d, c.lineDist, 1e-9) << c.dx << "," << c.dy;
        if (c.lineDist == 0) {
            EXPECT_EQ(ux, 1);
            EXPECT_EQ(uy, 0);
        }
        stempairdist(&x1, &y1, &x2, &y2, &d, &ux, &uy);
        EXPECT_NEAR(d, c.pairDist, 1e-5) << c.dx << "," << c.dy;
        EXPECT_NEAR(ux, c.pairUx, 1e-5) << c.dx << "," << c.dy;
    }
    struct Between {
        float ax, ay;
        // Only the position along the vector (10, 0) matters, not the sideways offset. Both ends
        // count as inside, so 0 and 10 pass while -1 and 10.5 do not.
        int inside;
    } betweens[] = {{5, 3, 1}, {0, 3, 1}, {10, -2, 1}, {-1, 0, 0}, {10.5f, 0, 0}};
    for (const Between &b : betweens)
        EXPECT_EQ(inbetween(b.ax, b.ay, 10, 0), b.inside) << b.ax;
}

TEST(StemServices, CubicFromTangentLinePoint)
{
    // A symmetric cubic whose controls lie 4/3 x 0.4 of the way to the
    // tangent lines' meeting point (500, 600).
    const float sx = 0, sy = 0, vx = 500, vy = 600, ex = 1000, ey = 0, factor = 0.4f;
    float c1x, c1y, c2x, c2y;
    // Each handle covers 0.4 * 4 / 3 = 0.5333 of the way to (500, 600), which puts the controls at
    // about (266.7, 320) and (733.3, 320).
    bezhandles(&sx, &sy, &vx, &vy, &factor, &ex, &ey, &c1x, &c1y, &c2x, &c2y);
    EXPECT_FLOAT_EQ(c1x, 500 * 0.4f * 4 / 3);
    EXPECT_FLOAT_EQ(c1y, 600 * 0.4f * 4 / 3);
    EXPECT_FLOAT_EQ(c2x, 1000 - 500 * 0.4f * 4 / 3);
    EXPECT_FLOAT_EQ(c2y, c1y);
    std::vector<float> x, y;
    for (int k = 0; k <= 20; ++k) {
        const float t = k / 20.0f, u = 1 - t;
        // The start point is the origin, so its term drops out of both sums, and the end's term
        // drops out of y because ey is 0.
        x.push_back(3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * ex);
        y.push_back(3 * u * u * t * c1y + 3 * u * t * t * c2y);
    }
    const int n = 20;
    // fitbezier gets unit tangents in the direction of travel, so the falling one at the end has a
    // negative y.
    const float l = std::hypot(500.0f, 600.0f), ax = 500 / l, ay = 600 / l, bx = 500 / l,
                by = -600 / l;
    float tx, ty, f, dev;
    ASSERT_EQ(fitbezier(&n, x.data(), y.data(), &ax, &ay, &bx, &by, &tx, &ty, &f, &dev), 1);
    EXPECT_NEAR(tx, 500, 1e-2);
    EXPECT_NEAR(ty, 600, 1e-2);
    // Chord-length parameters are not the curve's own: close, not exact.
    EXPECT_NEAR(f, 0.4f, 0.02f);
    EXPECT_LT(dev, 10);
    // With both tangents (1, 0) the lines have no meeting point, and fitbezier must return 0.
    const float px = 1, pz = 0;
    EXPECT_EQ(fitbezier(&n, x.data(), y.data(), &px, &pz, &px, &pz, &tx, &ty, &f, &dev), 0);
}
