#include "curvetangents.h"
#include "edgegeometry.h"
#include "stempointfixture.h"
#include "runarrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace {

const double kPi = std::numbers::pi;

// The stem flags standing for the point types of a ZR run.
uint32_t flagOfType(int type)
{
    switch (type) {
    case 12: return 0x80;
    case 13: return 0x100;
    case 14: return 0x200;
    case 15: return 0x400;
    }
    return 0;
}

StemPointFixture stemTable(const std::vector<int> &types, const std::vector<double> &x,
                           const std::vector<double> &y)
{
    StemPointFixture table(types.size());
    for (size_t k = 0; k < types.size(); ++k) {
        table.flags[k] = int32_t(flagOfType(types[k]));
        table.x[k] = x[k];
        table.y[k] = y[k];
    }
    return table;
}

double angleBetween(double ux, double uy, double a)
{
    return std::fabs(std::atan2(ux * std::sin(a) - uy * std::cos(a),
                                ux * std::cos(a) + uy * std::sin(a)));
}

} // namespace

TEST(EdgeGeometry, SideTestCodesAgreeWithTheSinglePrecisionTest)
{
    // Tangents at angles a and b off a chord at angle c: the double test
    // gives the code of the sense the float test gives, away from its limits.
    int arcs = 0;
    for (double c : {0.0, 1.0, -2.5})
        for (int da = -180; da < 180; da += 7)
            for (int db = -180; db < 180; db += 11) {
                const double a = c + da * kPi / 180, b = c + db * kPi / 180;
                double s1, s2, c1, c2;
                const int code = sidetest_d(std::cos(c), std::sin(c), std::cos(a), std::sin(a),
                                            std::cos(b), std::sin(b), &s1, &s2, &c1, &c2);
                const float fc[2] = {float(std::cos(c)), float(std::sin(c))};
                const float fa[2] = {float(std::cos(a)), float(std::sin(a))};
                const float fb[2] = {float(std::cos(b)), float(std::sin(b))};
                float g1, g2, h1, h2;
                const int sense = sidetest(&fc[0], &fc[1], &fa[0], &fa[1], &fb[0], &fb[1], &g1, &g2,
                                           &h1, &h2);
                const int expected = sense == 0 ? 1007 : sense < 0 ? 2021 : 2022;
                ASSERT_EQ(code, expected) << c << " " << da << " " << db;
                EXPECT_NEAR(s1, std::fabs(std::sin(a - c)), 1e-12);
                EXPECT_NEAR(c2, std::cos(b - c), 1e-12);
                arcs += code != 1007;
            }
    EXPECT_GT(arcs, 100);

    struct Case {
        double ax, ay, bx, by;
        int code;
    } cases[] = {
        {0.8, 0.6, 0.8, -0.6, 2021},   // bends clockwise
        {0.8, -0.6, 0.8, 0.6, 2022},   // counterclockwise
        {0.8, 0.6, 0.8, 0.6, 1007},    // both on one side: an S bend
        {0.001, 1, 0.8, -0.6, 1007},   // nearly across the chord
        {1, 0.001, 0.8, -0.6, 1007},   // nearly along it
        {std::numeric_limits<double>::quiet_NaN(), 0.6, 0.8, -0.6, 1007},
    };
    for (const Case &k : cases) {
        double s1, s2, c1, c2;
        EXPECT_EQ(sidetest_d(1, 0, k.ax, k.ay, k.bx, k.by, &s1, &s2, &c1, &c2), k.code) << k.ay;
    }
}

TEST(EdgeGeometry, TurningAgreesWithTheSinglePrecisionTurn)
{
    // A proposed sine of 0.005 is too small to turn anything.
    {
        const double d = 0.005 / 0.98;
        double ux = 0.6, uy = 0.8;
        EXPECT_EQ(turndir_d(1, d, 0, d, 0, &ux, &uy), 2024);
        EXPECT_EQ(ux, 0.6);
        EXPECT_EQ(uy, 0.8);
    }
    int turned = 0;
    for (int16_t s : {int16_t(-1), int16_t(1)})
        for (double m : {0.0, 0.05, 0.3, 0.9})
            for (double o : {0.0, 0.1, 0.6})
                for (double a : {0.0, 0.02, 0.4, 1.0})
                    for (double b : {0.0, 0.2, 0.7}) {
                        double ux = 0.6, uy = -0.8;
                        float fx = 0.6f, fy = -0.8f;
                        const float fm = float(m), fo = float(o), fa = float(a), fb = float(b);
                        const int code = turndir_d(s, m, o, a, b, &ux, &uy);
                        const int flag = turndir2(s, &fm, &fo, &fa, &fb, &fx, &fy);
                        ASSERT_EQ(code, flag ? 2023 : 2024) << s << m << o << a << b;
                        EXPECT_NEAR(ux, fx, 1e-5);
                        EXPECT_NEAR(uy, fy, 1e-5);
                        EXPECT_NEAR(std::hypot(ux, uy), 1, 1e-12) << "a turn keeps the length";
                        turned += code == 2023;
                    }
    EXPECT_GT(turned, 20);
    double ux = 1, uy = 0;
    EXPECT_EQ(turndir_d(1, std::numeric_limits<double>::infinity(), 0, 0, 0, &ux, &uy), 2023);
    EXPECT_TRUE(std::isfinite(ux) && std::isfinite(uy)) << "a sine beyond one is held at one";
    EXPECT_EQ(turndir_d(1, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, &ux, &uy), 2024);
}

TEST(EdgeGeometry, ChordsOfAStemRun)
{
    // One closed contour 1..7 (7 repeating 1) and a second starting at 8.
    const std::vector<int> types = {12, 15, 14, 14, 15, 13, 13, 12, 13};
    const std::vector<double> x = {0, 100, 200, 200.5, 300, 0, 0, 500, 600};
    const std::vector<double> y = {0, 10, 40, 40.5, 90, 300, 0, 0, 0};
    StemPointFixture table = stemTable(types, x, y);
    auto chord = [&](int i, int j) {
        const double dx = x[size_t(j - 1)] - x[size_t(i - 1)],
                     dy = y[size_t(j - 1)] - y[size_t(i - 1)];
        const double len = std::hypot(dx, dy);
        if (len < 1)
            return std::vector<double>{0, 1, 0};
        return std::vector<double>{len, dx / len, dy / len};
    };
    struct Case {
        int first, last, cfirst, clast;
        std::vector<std::pair<int, int>> chords; // start, end of each chord written
    } cases[] = {
        {3, 5, 1, 7, {{3, 4}, {4, 5}, {5, 6}}},       // the tangent point at 5 adds one
        {2, 4, 1, 7, {{1, 2}, {2, 3}, {3, 4}}},       // a tangent start after the contour start
        {5, 7, 1, 7, {{4, 5}, {5, 6}, {6, 7}}},
        {1, 2, 1, 7, {{1, 2}, {2, 3}}},
        {2, 5, 2, 5, {{2, 3}, {3, 4}, {4, 5}, {5, 3}}}, // ends the contour: on to cfirst + 1
    };
    for (const Case &c : cases) {
        std::vector<double> dx(10, -9), dy(10, -9), len(10, -9);
        const int range[2] = {c.first, c.last}, crange[2] = {c.cfirst, c.clast};
        stemedgedir(table.data(), range, crange, dx.data(), dy.data(), len.data());
        std::vector<double> expectedLen(10, -9);
        for (const auto &[i, j] : c.chords) {
            const std::vector<double> e = chord(i, j);
            EXPECT_NEAR(len[size_t(i - 1)], e[0], 1e-12) << c.first << " chord " << i;
            EXPECT_NEAR(dx[size_t(i - 1)], e[1], 1e-12) << c.first << " chord " << i;
            EXPECT_NEAR(dy[size_t(i - 1)], e[2], 1e-12) << c.first << " chord " << i;
            expectedLen[size_t(i - 1)] = e[0];
        }
        EXPECT_EQ(len, expectedLen) << c.first << ": no other chord written";
    }
    // A tangent point followed by a contour start wraps too.
    StemPointFixture wrap = stemTable({12, 14, 15, 12, 13}, {0, 50, 100, 400, 500},
                                             {0, 30, 0, 0, 0});
    std::vector<double> dx(5, -9), dy(5, -9), len(5, -9);
    const int range[2] = {1, 3}, crange[2] = {1, 4};
    stemedgedir(wrap.data(), range, crange, dx.data(), dy.data(), len.data());
    EXPECT_NEAR(len[2], 50 * std::sqrt(1.36), 1e-9) << "3 on to 2, the point after the start";
}

TEST(EdgeGeometry, ClosedContourTangentsFollowTheCircle)
{
    struct Case {
        int points;
        double radius, tolerance, unevenness;
        bool clockwise;
    } cases[] = {{8, 1000, 0.02, 0, false}, {24, 400, 2e-3, 0, true}, {30, 2500, 0.01, 0.3, false}};
    for (const Case &c : cases) {
        std::vector<double> x, y, angles;
        for (int k = 0; k <= c.points; ++k) {
            double a = 2 * kPi * k / c.points;
            if (k % 2 && k < c.points)
                a += c.unevenness * 2 * kPi / c.points;
            if (c.clockwise)
                a = -a;
            angles.push_back(a);
            x.push_back(300 + c.radius * std::cos(a));
            y.push_back(-200 + c.radius * std::sin(a));
        }
        x.back() = x.front();
        y.back() = y.front();
        const int n = c.points + 1, first = 1;
        const size_t size = size_t(c.points) + 1;
        std::vector<double> tx(size), ty(size), w1(size), w2(size);
        ASSERT_EQ(closedtangents_d(&first, &n, x.data(), y.data(), tx.data(), ty.data(), w1.data(),
                                   w2.data()),
                  0);
        for (int k = 0; k < n; ++k) {
            const double along = angles[size_t(k)] + (c.clockwise ? -kPi / 2 : kPi / 2);
            EXPECT_LT(angleBetween(tx[size_t(k)], ty[size_t(k)], along), c.tolerance)
                << c.points << " point " << k;
            EXPECT_NEAR(std::hypot(tx[size_t(k)], ty[size_t(k)]), 1, 1e-12);
        }
        EXPECT_EQ(tx.back(), tx.front());
        EXPECT_EQ(ty.back(), ty.front());
        EXPECT_NEAR(w2[0], std::hypot(x[1] - x[0], y[1] - y[0]), 1e-3) << "chord lengths";
    }

    // Beyond the solver's capacity nothing is written.
    const int first = 1, last = 8194;
    std::vector<double> x(8194), y(8194), tx(8194, 5), ty(8194, 5), w1(8194), w2(8194);
    for (int k = 0; k < 8194; ++k) {
        x[size_t(k)] = std::cos(2 * kPi * k / 8193);
        y[size_t(k)] = std::sin(2 * kPi * k / 8193);
    }
    EXPECT_EQ(closedtangents_d(&first, &last, x.data(), y.data(), tx.data(), ty.data(), w1.data(),
                               w2.data()),
              17);
    EXPECT_EQ(tx, std::vector<double>(8194, 5));
}

TEST(EdgeGeometry, SmoothingAgreesWithTheSinglePrecisionSmoothing)
{
    // Runs whose tangents have been disturbed: the double pass on the stem
    // flags ends where the float pass on the point types does.
    struct Case {
        std::vector<int> types;
        std::vector<std::pair<double, double>> points;
        std::vector<double> angles; // tangent angles in degrees
    } cases[] = {
        {{12, 14, 14, 14, 13},
         {{0, 0}, {100, 60}, {200, 80}, {300, 60}, {400, 0}},
         {40, 20, -10, -5, -40}},
        {{13, 14, 14, 14, 14, 13},
         {{0, 0}, {50, 80}, {120, 100}, {200, 90}, {260, 40}, {280, -30}},
         {80, 35, 5, -25, -70, -100}},
        {{15, 14, 14, 15}, {{0, 0}, {100, 10}, {200, 0}, {300, -10}}, {0, 3, -8, 5}},
        {{12, 14, 14, 14, 13},
         {{0, 0}, {100, 50}, {200, 50}, {300, 0}, {400, -40}},
         {30, 15, -10, -30, 0}},
    };
    for (const Case &c : cases) {
        const int n = int(c.types.size());
        std::vector<double> x, y, tx, ty;
        RunArrays run(n + 1);
        for (int k = 0; k < n; ++k) {
            const double a = c.angles[size_t(k)] * kPi / 180;
            x.push_back(c.points[size_t(k)].first);
            y.push_back(c.points[size_t(k)].second);
            tx.push_back(std::cos(a));
            ty.push_back(std::sin(a));
            run.point(k + 1, c.types[size_t(k)], float(x.back()), float(y.back()), float(a));
        }
        StemPointFixture table = stemTable(c.types, x, y);
        // The arrival tangent of a corner at the end, where both keep it.
        std::vector<double> stored(size_t(n + 1), 0);
        stored[size_t(n - 3)] = run.work[size_t(n - 3)] = float(std::cos(-1.2));
        stored[size_t(n - 2)] = run.work[size_t(n - 2)] = float(std::sin(-1.2));
        std::vector<double> outx(size_t(n), 7), outy(size_t(n), 7);
        const int range[2] = {1, n};
        tangentsmooth_d(table.data(), range, tx.data(), ty.data(), stored.data(), outx.data(),
                        outy.data());
        std::vector<float> tmpx(size_t(n + 1)), tmpy(size_t(n + 1));
        const int first = 1;
        tangentsmooth(&first, &n, run.types.data(), run.x.data(), run.y.data(), run.tx.data(),
                      run.ty.data(), run.work.data(), tmpx.data(), tmpy.data());
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(outx[size_t(k)], run.tx[size_t(k)], 1e-4) << n << " point " << k + 1;
            EXPECT_NEAR(outy[size_t(k)], run.ty[size_t(k)], 1e-4) << n << " point " << k + 1;
            EXPECT_EQ(tx[size_t(k)], outx[size_t(k)]) << "the result goes back into tx";
            EXPECT_NEAR(std::hypot(outx[size_t(k)], outy[size_t(k)]), 1, 1e-12);
        }
        EXPECT_NEAR(stored[size_t(n - 3)], run.work[size_t(n - 3)], 1e-4) << n;
        EXPECT_NEAR(stored[size_t(n - 2)], run.work[size_t(n - 2)], 1e-4) << n;
    }
}

// Given the chords stemedgedir leaves for the run, the smoothing takes
// those of at least a unit from them (negated for its backward pass) and
// works out the others: tangents, output and stored tangent are bit for bit
// those worked out from the points alone, on runs with chords shorter than
// a unit and of no length, a corner's stored arrival tangent at the end;
// and so they are when the output arrays are only the smoothing's room.
TEST(EdgeGeometry, SmoothingFromTheRunsChordsIsTheSmoothingFromItsPoints)
{
    struct Case {
        std::vector<int> types;
        std::vector<double> x, y, angles; // tangent angles in degrees
    } cases[] = {
        {{12, 14, 14, 14, 13}, {0, 100, 200, 300, 400}, {0, 60, 80, 60, 0}, {40, 20, -10, -5, -40}},
        {{13, 14, 14, 14, 14, 13},
         {0, 50, 50.4, 120, 200, 260},
         {0, 80, 80.3, 100, 90, 40},
         {80, 35, 30, 5, -25, -70}},
        {{12, 14, 14, 14, 14, 13},
         {0, 100, 100, 200, 300, 400},
         {0, 50, 50, 50, 0, -40},
         {30, 15, 15, -10, -30, 0}},
        {{15, 14, 14, 15}, {0, 0.3, 200, 300}, {0, 0.2, 0, -10}, {0, 3, -8, 5}},
        {{12, 14, 14, 14, 14, 14, 14, 13},
         {0, 30, 80, 150, 151, 230, 300, 330},
         {0, 70, 110, 120, 119.5, 90, 20, -60},
         {70, 50, 10, -5, 0, -30, -80, -100}},
    };
    auto same = [](const std::vector<double> &a, const std::vector<double> &b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    for (const Case &c : cases) {
        const int n = int(c.types.size());
        StemPointFixture table = stemTable(c.types, c.x, c.y);
        std::vector<double> tx, ty;
        for (double a : c.angles) {
            tx.push_back(std::cos(a * kPi / 180));
            ty.push_back(std::sin(a * kPi / 180));
        }
        std::vector<double> stored(size_t(n + 1), 0);
        stored[size_t(n - 3)] = std::cos(-1.2);
        stored[size_t(n - 2)] = std::sin(-1.2);
        const int range[2] = {1, n};
        std::vector<double> dx(size_t(n + 1), 0), dy(size_t(n + 1), 0), len(size_t(n + 1), 0);
        stemedgedir(table.data(), range, range, dx.data(), dy.data(), len.data());
        std::vector<double> tx1 = tx, ty1 = ty, stored1 = stored, ox1(size_t(n), 7), oy1(size_t(n), 7);
        std::vector<double> tx2 = tx, ty2 = ty, stored2 = stored, ox2(size_t(n), 7), oy2(size_t(n), 7);
        tangentsmooth_d(table.data(), range, tx1.data(), ty1.data(), stored1.data(), ox1.data(), oy1.data());
        tangentsmooth_d(table.data(), range, tx2.data(), ty2.data(), stored2.data(), ox2.data(), oy2.data(),
                        dx.data(), dy.data(), len.data());
        // With the output arrays only its working room, tangents and stored
        // tangent are those again.
        std::vector<double> tx3 = tx, ty3 = ty, stored3 = stored, wx(size_t(n), 7), wy(size_t(n), 7);
        tangentsmooth_work_d(table.data(), range, tx3.data(), ty3.data(), stored3.data(), wx.data(), wy.data(),
                             dx.data(), dy.data(), len.data());
        EXPECT_FALSE(same(tx1, tx)) << n << ": the smoothing turns some tangent";
        EXPECT_TRUE(same(tx1, tx2) && same(ty1, ty2)) << n;
        EXPECT_TRUE(same(ox1, ox2) && same(oy1, oy2)) << n;
        EXPECT_TRUE(same(stored1, stored2)) << n;
        EXPECT_TRUE(same(tx1, tx3) && same(ty1, ty3) && same(stored1, stored3)) << n;
    }
}

TEST(EdgeGeometry, ContourAroundAPoint)
{
    // Two contours; the second starts with a type carrying a hundreds digit.
    const std::vector<int16_t> types = {13, 12, 14, 13, 112, 15, 13, 1012, 13};
    const int n = int(types.size());
    struct Case {
        int i, first, last, flag;
    } cases[] = {
        {2, 2, 4, 0}, {4, 2, 4, 0}, {5, 5, 7, 0}, {6, 5, 7, 0}, {8, 8, 9, 0}, {9, 8, 9, 0},
        {1, 0, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, {-3, 0, 0, 1},
    };
    for (const Case &c : cases) {
        int first = -1, last = -1, flag = -1;
        contourspan(types.data(), &n, &c.i, &first, &last, &flag);
        EXPECT_EQ(first, c.first) << c.i;
        EXPECT_EQ(last, c.last) << c.i;
        EXPECT_EQ(flag, c.flag) << c.i;
    }
}

namespace {

// A run of m chords on a circle from angle a0 to a1 (curve points with the
// true tangents), and the arc lengths of its chords.
struct ArcEdge {
    RunArrays run;
    std::vector<float> lengths;
    double cx, cy, r, a0, a1;

    ArcEdge(int m, double r_, double a0_, double a1_, bool uneven)
        : run(m + 2), cx(1000), cy(-500), r(r_), a0(a0_), a1(a1_)
    {
        std::vector<double> at;
        for (int k = 0; k <= m; ++k)
            at.push_back(a0 + (a1 - a0) * (uneven && k % 3 == 1 && k < m ? k + 0.4 : k) / m);
        const double turn = a1 > a0 ? kPi / 2 : -kPi / 2;
        for (int k = 0; k <= m; ++k)
            run.point(k + 1, k == 0 ? 12 : 14, float(cx + r * std::cos(at[size_t(k)])),
                      float(cy + r * std::sin(at[size_t(k)])), float(at[size_t(k)] + turn));
        run.chords(m + 1);
        for (int k = 0; k < m; ++k)
            lengths.push_back(float(r * std::fabs(at[size_t(k + 1)] - at[size_t(k)])));
    }
};

int resample(const ArcEdge &e, int i1, int i2, const ArcEdge &other, int j1, int j2, int nsub,
             std::vector<float> &xa, std::vector<float> &ya, std::vector<float> &xb,
             std::vector<float> &yb)
{
    // Both edges come from one set of run arrays: the other's are copied
    // behind the first's here only when they are the same arrays.
    const RunArrays &r = e.run;
    const int a1 = 1, a2 = int(r.types.size()) - 1;
    int flag = -1;
    xa.assign(11, 99);
    ya.assign(11, 99);
    xb.assign(11, 99);
    yb.assign(11, 99);
    edgeresample(r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.work.data(),
                 r.cdx.data(), r.cdy.data(), r.clen.data(), &a1, &a2, &a1, &a2, &i1, &i2, &j1, &j2,
                 e.lengths.data(), other.lengths.data(), xa.data(), ya.data(), xb.data(),
                 yb.data(), &nsub, &flag);
    return flag;
}

} // namespace

TEST(EdgeGeometry, EdgesAreResampledAtEqualArcLengths)
{
    // Nine samples at tenths of the edge's length, on the circle its chords
    // lie on, running from the edge's first point to its second.
    struct Case {
        int chords;
        double r, a0, a1;
        bool uneven;
    } cases[] = {{4, 800, 0, 1.2, false}, {7, 300, 2, 0.5, true}, {100, 2000, -1, 1.5, true}};
    for (const Case &c : cases) {
        const ArcEdge e(c.chords, c.r, c.a0, c.a1, c.uneven);
        std::vector<float> xa, ya, xb, yb;
        const int last = c.chords + 1;
        ASSERT_EQ(resample(e, 1, last, e, last, 1, 9, xa, ya, xb, yb), 0) << c.chords;
        for (int k = 0; k <= 10; ++k) {
            const double a = c.a0 + (c.a1 - c.a0) * k / 10;
            const double px = e.cx + c.r * std::cos(a), py = e.cy + c.r * std::sin(a);
            EXPECT_NEAR(xa[size_t(k)], px, 2e-3 * c.r) << c.chords << " sample " << k;
            EXPECT_NEAR(ya[size_t(k)], py, 2e-3 * c.r) << c.chords << " sample " << k;
            // Edge B is the same edge from its other end.
            EXPECT_NEAR(xb[size_t(10 - k)], xa[size_t(k)], 1e-3) << c.chords << " sample " << k;
            EXPECT_NEAR(yb[size_t(10 - k)], ya[size_t(k)], 1e-3) << c.chords << " sample " << k;
        }
        EXPECT_EQ(xa[0], e.run.x[0]);
        EXPECT_EQ(xa[10], e.run.x[size_t(c.chords)]);
    }

    // Straight chords of uneven lengths along x: samples at tenths of 100.
    RunArrays line(6);
    const float at[5] = {0, 5, 40, 45, 100};
    for (int k = 0; k < 5; ++k)
        line.point(k + 1, k ? 13 : 12, at[k], 20, 0);
    line.chords(5);
    ArcEdge straight(4, 1, 0, 1, false);
    straight.run = line;
    straight.lengths = {5, 35, 5, 55};
    std::vector<float> xa, ya, xb, yb;
    ASSERT_EQ(resample(straight, 5, 1, straight, 1, 5, 9, xa, ya, xb, yb), 0);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_NEAR(xa[size_t(k)], 100 - 10 * k, 1e-4) << k;
        EXPECT_NEAR(xb[size_t(k)], 10 * k, 1e-4) << k;
        EXPECT_EQ(ya[size_t(k)], 20);
    }
}

TEST(EdgeGeometry, ResamplingRefusesWhatItsBuffersCannotHold)
{
    const ArcEdge e(101, 3000, 0, 1.5, false);
    struct Case {
        int i1, i2, j1, j2, nsub, flag;
    } cases[] = {
        {1, 101, 1, 5, 9, 0},  {1, 102, 1, 5, 9, 1}, {101, 1, 102, 1, 9, 1},
        {1, 5, 2, 2, 9, 0},    {1, 5, 1, 5, 10, 1},  {1, 5, 1, 5, -1, 1},
        {3, 3, 1, 5, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<float> xa, ya, xb, yb;
        EXPECT_EQ(resample(e, c.i1, c.i2, e, c.j1, c.j2, c.nsub, xa, ya, xb, yb), c.flag)
            << c.i1 << " " << c.i2 << " " << c.j1 << " " << c.j2 << " " << c.nsub;
        if (c.flag) {
            EXPECT_EQ(xa, std::vector<float>(11, 99)) << "nothing written";
            EXPECT_EQ(xb, std::vector<float>(11, 99));
        }
    }
    // An edge of one point repeats it; an edge whose chords have no length
    // keeps its samples at finite places.
    std::vector<float> xa, ya, xb, yb;
    ASSERT_EQ(resample(e, 1, 5, e, 2, 2, 9, xa, ya, xb, yb), 0);
    EXPECT_EQ(xb, std::vector<float>(11, e.run.x[1]));
    ArcEdge flat = e;
    flat.lengths.assign(flat.lengths.size(), 0);
    ASSERT_EQ(resample(flat, 1, 5, flat, 1, 5, 9, xa, ya, xb, yb), 0);
    for (float v : xa)
        EXPECT_TRUE(std::isfinite(v));
}
