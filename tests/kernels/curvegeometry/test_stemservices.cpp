// The stem geometry kernels: point-pair directions, the conic fit with
// fixed end tangents and its cubic handles, deviations from a conic,
// interval overlaps, nearest integers, and the cubic outline's conversion
// to contour points where its contour table or types are damaged.
#include "curvefixtures.h"
#include "rwbcontours.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Points 0..n of the conic from p0 over the apex c to p2 of weight w, at
// even parameters, with the unit end tangents towards and from the apex.
struct Conic {
    std::vector<float> x, y;
    float t0x, t0y, t1x, t1y;
    int n() const { return int(x.size()) - 1; }
};

Conic conic(double p0x, double p0y, double cx, double cy, double p2x, double p2y, double w, int n)
{
    Conic r;
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n, u = 1 - t, d = u * u + 2 * w * u * t + t * t;
        r.x.push_back(float((u * u * p0x + 2 * w * u * t * cx + t * t * p2x) / d));
        r.y.push_back(float((u * u * p0y + 2 * w * u * t * cy + t * t * p2y) / d));
    }
    const double la = std::hypot(cx - p0x, cy - p0y), lb = std::hypot(p2x - cx, p2y - cy);
    r.t0x = float((cx - p0x) / la);
    r.t0y = float((cy - p0y) / la);
    r.t1x = float((p2x - cx) / lb);
    r.t1y = float((p2y - cy) / lb);
    return r;
}

const float kUntouched = -7;

} // namespace

TEST(StemGeometry, PointPairDirections)
{
    // dlinefit drops lengths under 1, stempairdist under 0.1 and takes the
    // differences in single precision (2^24 + 1 is 2^24 there).
    const struct {
        double x1, y1, x2, y2;
        double lineLength, lineUx, lineUy;
        double pairLength, pairUx, pairUy;
    } cases[] = {
        {0, 0, 0.5, 0, 0, 1, 0, 0.5, 1, 0},
        {0, 0, 1, 0, 1, 1, 0, 1, 1, 0},
        {0, 0, 0, 0.99, 0, 1, 0, 0.99, 0, 1},
        {10, 20, 10.05, 20, 0, 1, 0, 0, 1, 0},
        {0, 0, 3, 4, 5, 0.6, 0.8, 5, 0.6, 0.8},
        {0, 0, -3, -4, 5, -0.6, -0.8, 5, -0.6, -0.8},
        {16777216, 0, 16777217, 0, 1, 1, 0, 0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 - c.x1 << ", " << c.y2 - c.y1);
        double d = -1, ux = 9, uy = 9;
        dlinefit(&c.x1, &c.y1, &c.x2, &c.y2, &d, &ux, &uy);
        EXPECT_NEAR(d, c.lineLength, 1e-9);
        EXPECT_NEAR(ux, c.lineUx, 1e-9);
        EXPECT_NEAR(uy, c.lineUy, 1e-9);
        d = -1, ux = 9, uy = 9;
        stempairdist(&c.x1, &c.y1, &c.x2, &c.y2, &d, &ux, &uy);
        EXPECT_NEAR(d, c.pairLength, 1e-6);
        EXPECT_NEAR(ux, c.pairUx, 1e-6);
        EXPECT_NEAR(uy, c.pairUy, 1e-6);
    }
}

TEST(StemGeometry, ConicFitWithFixedTangents)
{
    const Conic quarter = conic(1, 0, 1, 1, 0, 1, std::sqrt(0.5), 8);
    const Conic heavy = conic(0, 0, 500, 1000, 1000, 0, 6, 12);
    // The apex (12, 5) lies beyond the chord's end (10, 0).
    const Conic beyond3 = conic(0, 0, 12, 5, 10, 0, 1, 3), beyond4 = conic(0, 0, 12, 5, 10, 0, 1, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    enum Dev { kNear0, kNinetyNine, kWeight3, kKept };
    const struct {
        const char *name;
        const Conic &run;
        float t0x, t0y, t1x, t1y; // NaN: the run's own
        int result;
        float sharpness, apexX, apexY; // apex kUntouched: not written
        Dev dev;
    } cases[] = {
        {"quarter circle", quarter, nan, 0, 0, 0, 1, 0.41421f, 1, 1, kNear0},
        {"parallel tangents, same way", quarter, 1, 0, 1, 0, 0, 0, kUntouched, kUntouched, kKept},
        {"parallel tangents, opposite", quarter, 0, 1, 0, -1, 0, 1, kUntouched, kUntouched,
         kNinetyNine},
        {"weight 6 clamped", heavy, nan, 0, 0, 0, 1, 0.75f, 500, 1000, kWeight3},
        {"apex beyond the chord, n = 3", beyond3, nan, 0, 0, 0, 0, 0, 12, 5, kNear0},
        {"apex beyond the chord, n = 4", beyond4, nan, 0, 0, 0, 1, 0.5f, 12, 5, kNinetyNine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Conic &r = c.run;
        const bool own = std::isnan(c.t0x);
        const float t0x = own ? r.t0x : c.t0x, t0y = own ? r.t0y : c.t0y,
                    t1x = own ? r.t1x : c.t1x, t1y = own ? r.t1y : c.t1y;
        const int n = r.n();
        float ax = kUntouched, ay = kUntouched, rho = -1, dev = kUntouched;
        EXPECT_EQ(fitbezier(&n, r.x.data(), r.y.data(), &t0x, &t0y, &t1x, &t1y, &ax, &ay, &rho, &dev),
                  c.result);
        EXPECT_NEAR(rho, c.sharpness, 1e-4);
        EXPECT_NEAR(ax, c.apexX, 0.01);
        EXPECT_NEAR(ay, c.apexY, 0.01);
        switch (c.dev) {
        case kNear0:
            EXPECT_LT(dev, 1e-3);
            EXPECT_GE(dev, 0);
            break;
        case kNinetyNine:
            EXPECT_EQ(dev, 99);
            break;
        case kKept:
            EXPECT_EQ(dev, kUntouched);
            break;
        case kWeight3: {
            const float rx = ax - r.x[0], ry = ay - r.y[0], three = 3;
            float dev3 = -1;
            ptsdeviation(&n, r.x.data(), r.y.data(), &rx, &ry, &three, &dev3);
            EXPECT_EQ(rho, 0.75f) << "exactly the bound";
            EXPECT_FLOAT_EQ(dev, dev3);
            EXPECT_GT(dev, 1) << "the points of weight 6 miss the conic of weight 3";
            break;
        }
        }
    }
}

TEST(StemGeometry, CubicHandlesOfTheQuarterCircle)
{
    const Conic r = conic(1, 0, 1, 1, 0, 1, std::sqrt(0.5), 8);
    const int n = r.n();
    float ax = 0, ay = 0, rho = 0, dev = 0;
    ASSERT_EQ(fitbezier(&n, r.x.data(), r.y.data(), &r.t0x, &r.t0y, &r.t1x, &r.t1y, &ax, &ay, &rho, &dev), 1);
    const float vx = ax - r.x[0], vy = ay - r.y[0], ex = r.x[8] - r.x[0], ey = r.y[8] - r.y[0];
    float c1x, c1y, c2x, c2y;
    bezhandles(&r.x[0], &r.y[0], &vx, &vy, &rho, &ex, &ey, &c1x, &c1y, &c2x, &c2y);
    // The circle's cubic: handles 4 (sqrt 2 - 1) / 3 of the radius long.
    const float k = float(4 * (std::sqrt(2.0) - 1) / 3);
    EXPECT_NEAR(c1x, 1, 1e-5);
    EXPECT_NEAR(c1y, k, 1e-4);
    EXPECT_NEAR(c2x, k, 1e-4);
    EXPECT_NEAR(c2y, 1, 1e-5);
    // A parabola's arc is exact at sharpness 0.5: the cubic's middle is the
    // parabola's, half way from the chord's middle to the apex.
    const float sx = 0, sy = 0, px = 50, py = 100, qx = 100, qy = 0, half = 0.5f;
    bezhandles(&sx, &sy, &px, &py, &half, &qx, &qy, &c1x, &c1y, &c2x, &c2y);
    EXPECT_NEAR(0.375f * (c1y + c2y), 50, 1e-4);
    EXPECT_NEAR(c1x, 100.0f / 3, 1e-4);
    EXPECT_NEAR(c2x, 200.0f / 3, 1e-4);
}

TEST(StemGeometry, DeviationFromTheConic)
{
    const double R = 2000;
    // Point 4 of a quarter circle moved outward by off.
    auto circle = [&](double off) {
        Conic r = conic(R, 0, R, R, 0, R, std::sqrt(0.5), 8);
        const double a = std::atan2(r.y[4], r.x[4]);
        r.x[4] = float((R + off) * std::cos(a));
        r.y[4] = float((R + off) * std::sin(a));
        return r;
    };
    // Point 7 of a hyperbola arc moved along its normal by 1.5.
    Conic hyper = conic(0, 0, 500, 900, 1000, 100, 1.5, 14);
    {
        const Conic near = conic(0, 0, 500, 900, 1000, 100, 1.5, 1400);
        const double tx = near.x[701] - near.x[699], ty = near.y[701] - near.y[699],
                     l = std::hypot(tx, ty);
        hyper.x[7] += float(1.5 * ty / l);
        hyper.y[7] -= float(1.5 * tx / l);
    }
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char *name;
        std::vector<float> x, y;
        float ax, ay, w, dev, tolerance;
    } cases[] = {
        // The apex (R, R) relative to the start (R, 0).
        {"on the circle", circle(0).x, circle(0).y, 0, float(R), std::sqrt(0.5f), 0, 0.01f},
        {"2 units outside", circle(2).x, circle(2).y, 0, float(R), std::sqrt(0.5f), 2, 0.02f},
        {"2.5 units inside", circle(-2.5).x, circle(-2.5).y, 0, float(R), std::sqrt(0.5f), 2.5f, 0.02f},
        {"hyperbola, 1.5 off", hyper.x, hyper.y, 500, 900, 1.5f, 1.5f, 0.02f},
        {"apex on the chord line", {0, 5, 10}, {0, 1, 0}, 3, 0, 1, 0, 0},
        // F's gradient vanishes at (-2, 1), the centre of this ellipse.
        {"point at the conic's centre", {0, -2, -3}, {0, 1, 3}, 0, 3, 0.5f, 99, 0},
        {"weight 0", {0, 5, 10}, {0, 4, 0}, 5, 8, 0, 99, 0},
        {"infinite point", {0, inf, 10}, {0, 4, 0}, 5, 8, 1, 99, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.x.size()) - 1;
        float dev = -1;
        ptsdeviation(&n, c.x.data(), c.y.data(), &c.ax, &c.ay, &c.w, &dev);
        EXPECT_NEAR(dev, c.dev, c.tolerance);
    }
}

TEST(StemGeometry, ProjectionIntoTheChord)
{
    const struct {
        float ax, ay, bx, by;
        int inside;
    } cases[] = {
        {1, 1, 2, 0, 1}, {3, 1, 2, 0, 0}, {-1, 0, 2, 0, 0}, {2, 5, 2, 0, 1}, {0, -5, 2, 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inbetween(c.ax, c.ay, c.bx, c.by), c.inside) << c.ax << "," << c.ay;
}

TEST(StemGeometry, IntervalOverlap)
{
    const struct {
        double a0, a1, b0, b1, factor;
        int result;
    } cases[] = {
        {0, 10, 10, 20, 10, 2}, // touching counts as apart
        {10, 20, 0, 10, 10, 2},
        {0, 10, 9.5, 20, 10, 1},
        {9.5, 20, 0, 10, 10, 1}, // B first
        {0, 10, 5, 20, 10, 0},
        {0, 10, 5, 20, 1, 1},
        {10, 0, 9.5, 20, 10, 1}, // reversed ends
        {0, 10, 20, 9.5, 10, 1},
        {0, 10, 0, 10, 10, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.a0 << ", " << c.a1 << "] [" << c.b0 << ", " << c.b1
                                        << "] " << c.factor);
        double a[2] = {c.a0, c.a1}, b[2] = {c.b0, c.b1};
        EXPECT_EQ(stemsortpair(a, b, c.factor), c.result);
        EXPECT_LE(a[0], a[1]) << "put in order in place";
        EXPECT_LE(b[0], b[1]);
        EXPECT_EQ(a[0], std::min(c.a0, c.a1));
        EXPECT_EQ(b[1], std::max(c.b0, c.b1));
    }
}

TEST(StemGeometry, NearestIntegers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double v;
        int asInt, asShort;
    } values[] = {
        {2.5, 3, 3},       {-2.5, -3, -3},   {2.49, 2, 2},          {-2.49, -2, -2},
        {0, 0, 0},         {32767.4, 32767, 32767},                  {40000, 40000, 32767},
        {-40000, -40000, -32768},            {1e12, INT_MAX, 32767}, {-1e12, INT_MIN, -32768},
        {nan, 0, 0},
    };
    for (const auto &c : values) {
        EXPECT_EQ(nearest_int(c.v), c.asInt) << c.v;
        EXPECT_EQ(nearest_short(c.v), c.asShort) << c.v;
    }
    const struct {
        double a, b;
        int steps;
    } steps[] = {{7, 2, 4}, {-7, 2, -4}, {6.9, 2, 3}, {-6.9, 2, -3}, {0, 3, 0}, {7, -2, -3}, {5, 0, 0},
                 {1e20, 1, INT_MAX}};
    for (const auto &c : steps)
        EXPECT_EQ(nearest_steps(c.a, c.b), c.steps) << c.a << " / " << c.b;
}

namespace {

struct Converted {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    int count = -1, status = -1;
};

// The contour points of a BE outline through arrays sized exactly to its
// points, so that the sanitizers see any read or write past them.
Converted convert(const std::vector<int16_t> &table, std::vector<int16_t> types, std::vector<float> x,
                  std::vector<float> y)
{
    Converted z;
    const int capacity = int(types.size());
    z.types.assign(types.size(), -1);
    z.x.assign(types.size(), -1);
    z.y.assign(types.size(), -1);
    const float scale = 1;
    bezr121(table.data(), &scale, types.data(), x.data(), y.data(), z.types.data(), z.x.data(), z.y.data(),
            &capacity, &z.count, &z.status);
    return z;
}

std::vector<int16_t> tableOf(const std::vector<int16_t> &types, const std::vector<float> &x,
                             const std::vector<float> &y)
{
    std::vector<int16_t> table(2 + 6 * types.size(), 0);
    const int n = int(types.size()), capacity = int(table.size());
    int status = -1;
    contourranges(types.data(), x.data(), y.data(), &n, table.data(), &capacity, &status);
    EXPECT_EQ(status, 0);
    return table;
}

} // namespace

TEST(StemGeometry, DamagedCubicsStayInsideTheirArrays)
{
    // Control points without the rest of their segment: a curve step that
    // would run past its contour's last point is straight, every point is
    // written where it is.
    const struct {
        const char *name;
        std::vector<int16_t> types;
        std::vector<float> x, y;
        std::vector<int16_t> out;
    } cases[] = {
        {"segment past the last point of the outline", {12, 13, 14, 14}, {0, 100, 100, 0}, {0, 0, 100, 100},
         {12, 13, 13, 13}},
        {"segment past its contour into the next",
         {12, 13, 14, 12, 13, 13, 13, 13},
         {0, 100, 100, 300, 400, 400, 300, 300},
         {0, 0, 100, 0, 0, 100, 100, 0},
         {12, 13, 13, 12, 13, 13, 13, 13}},
        {"one control point left before the closing point", {12, 13, 13, 14, 13}, {0, 100, 100, 50, 0},
         {0, 0, 100, 100, 0}, {12, 13, 13, 13, 13}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Converted z = convert(tableOf(c.types, c.x, c.y), c.types, c.x, c.y);
        EXPECT_EQ(z.status, 0);
        ASSERT_EQ(z.count, int(c.types.size()));
        EXPECT_EQ(z.types, c.out);
        EXPECT_EQ(z.x, c.x);
        EXPECT_EQ(z.y, c.y);
    }
    // A table whose first contour claims more points than the outline has:
    // that contour is left out, the next converted as it stands.
    const std::vector<int16_t> types = {12, 13, 13, 13, 12, 13, 13, 13, 13};
    const std::vector<float> x = {0, 10, 10, 0, 100, 200, 200, 100, 100},
                             y = {0, 0, 10, 10, 0, 0, 100, 100, 0};
    std::vector<int16_t> table = tableOf(types, x, y);
    ASSERT_EQ(table[1], 14) << "two contours";
    table[2 + 5] = 500; // the first contour's point count
    const Converted z = convert(table, types, x, y);
    EXPECT_EQ(z.status, 0);
    ASSERT_EQ(z.count, 5);
    EXPECT_EQ(std::vector<int16_t>(z.types.begin(), z.types.begin() + 5), (std::vector<int16_t>{12, 13, 13, 13, 13}));
    EXPECT_EQ(z.x[0], 100);
    EXPECT_EQ(z.x[4], 100);
}

TEST(StemGeometry, BadValuesStillGiveOnePointEach)
{
    // Unknown types count as on-curve points; coordinates that are not
    // finite or overflow single precision in the cubic's sums reach the
    // output unrepaired, typed, without a stop.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<int16_t> types = {12, 0, 99, 14, 14, 13, 14, 14, 13};
    for (const float bad : {nan, inf, -inf, 1e30f, 3e38f}) {
        SCOPED_TRACE(bad);
        std::vector<float> x = {0, 100, 200, 250, 300, 300, 200, 100, 0}, y = {0, 0, 0, 50, 100, 200, 300, 200, 0};
        x[4] = bad;
        y[7] = -bad;
        const Converted z = convert(tableOf(types, x, y), types, x, y);
        EXPECT_EQ(z.status, 0);
        ASSERT_EQ(z.count, int(types.size()));
        EXPECT_EQ(std::vector<int16_t>(z.types.begin(), z.types.begin() + 3), (std::vector<int16_t>{12, 13, 13}));
        for (int16_t t : z.types)
            EXPECT_TRUE(t >= 12 && t <= 15) << t;
        EXPECT_EQ(z.types[4], 14);
        EXPECT_EQ(z.x[1], 100) << "unknown types keep their places";
    }
}
