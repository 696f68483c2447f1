// Curve routines of the contour checks: cubic extremes, splitting and
// straightness, the refit of every curve run, the compaction of deleted
// points; and line intersection with its parallel cases.
#include "curveroutines.h"

#include "rwbkernels.h"
#include "smalloutlineops.h"
#include "kyvcorrfixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CurveRoutines, CubicExtremes)
{
    struct Case {
        float x[4], y[4];
        int fx, fy;
        float tx, ty; // expected parameters where found
    } cases[] = {
        {{0, 10, 20, 30}, {0, 10, 20, 30}, 0, 0, 0, 0},      // monotonic both ways
        {{0, 50, 50, 0}, {0, 10, 20, 30}, 1, 0, 0.5f, 0},    // symmetric arch in x
        {{0, 10, 20, 30}, {0, 90, 90, 0}, 0, 1, 0, 0.5f},    // arch in y
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0, 0},            // a single point
        {{0, 40, 80, 120}, {0, 0, 0, 0}, 0, 0, 0, 0},        // A = 0, B = 0
    };
    for (const Case &c : cases) {
        float t = -1, px = -1, py = -1;
        int found = -1;
        bezextremex(c.x, c.y, &t, &px, &py, &found);
        EXPECT_EQ(found, c.fx) << c.x[1];
        EXPECT_FLOAT_EQ(t, c.tx) << c.x[1];
        if (found) {
            const int one = 1;
            float qx, qy;
            bezpoint(c.x, c.y, &one, &t, &qx, &qy);
            EXPECT_FLOAT_EQ(px, qx);
            EXPECT_FLOAT_EQ(py, qy);
        } else {
            EXPECT_EQ(px, 0);
            EXPECT_EQ(py, 0);
        }
        bezextremey(c.x, c.y, &t, &px, &py, &found);
        EXPECT_EQ(found, c.fy) << c.y[1];
        EXPECT_FLOAT_EQ(t, c.ty) << c.y[1];
    }
    // A quadratic derivative (A = 0): x = 0, 30, 30, 30 turns at no inner
    // parameter, while 0, 30, 30, 20 turns once inside.
    const float x1[] = {0, 60, 60, 20}, y1[] = {0, 0, 0, 0};
    float t, px, py;
    int found;
    bezextremex(x1, y1, &t, &px, &py, &found);
    ASSERT_EQ(found, 1);
    const float eps = 1e-3f, a = t - eps, b = t + eps;
    const int one = 1;
    float xa, xb, yy;
    bezpoint(x1, y1, &one, &a, &xa, &yy);
    bezpoint(x1, y1, &one, &b, &xb, &yy);
    EXPECT_GE(px, xa);
    EXPECT_GE(px, xb);
}

TEST(CurveRoutines, SplitAndStraightness)
{
    // Evenly spaced control values stay evenly spaced.
    const float sx[] = {0, 30, 60, 90}, sy[] = {0, 30, 60, 90};
    const float half = 0.5f;
    float ox[5], oy[5];
    bezsplit(sx, sy, &half, ox, oy);
    const float want[] = {15, 30, 45, 60, 75};
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(ox[k], want[k]);
        EXPECT_FLOAT_EQ(oy[k], want[k]);
    }
    // Both halves of a bent cubic trace the original.
    const float bx[] = {0, 10, 90, 100}, by[] = {0, 80, 80, 0}, t = 0.3f;
    bezsplit(bx, by, &t, ox, oy);
    const float h1x[] = {bx[0], ox[0], ox[1], ox[2]}, h1y[] = {by[0], oy[0], oy[1], oy[2]};
    const float h2x[] = {ox[2], ox[3], ox[4], bx[3]}, h2y[] = {oy[2], oy[3], oy[4], by[3]};
    const int one = 1;
    for (float u : {0.25f, 0.5f, 0.75f}) {
        float px, py, qx, qy;
        const float a = u * t, b = t + u * (1 - t);
        bezpoint(h1x, h1y, &one, &u, &px, &py);
        bezpoint(bx, by, &one, &a, &qx, &qy);
        EXPECT_NEAR(px, qx, 1e-3f);
        EXPECT_NEAR(py, qy, 1e-3f);
        bezpoint(h2x, h2y, &one, &u, &px, &py);
        bezpoint(bx, by, &one, &b, &qx, &qy);
        EXPECT_NEAR(px, qx, 1e-3f);
        EXPECT_NEAR(py, qy, 1e-3f);
    }
    struct Case {
        float x[4], y[4], tol;
        int straight;
    } cases[] = {
        {{0, 100, 200, 300}, {0, 0, 0, 0}, 1, 1},
        {{0, 100, 200, 300}, {0, 1, -1, 0}, 2, 1},   // bends less than the tolerance
        {{0, 0, 300, 300}, {0, 300, 300, 0}, 1, 0},   // an arch
        {{0, 100, 200, 300}, {0, 60, -60, 0}, 1, 0},  // an S bend
    };
    for (const Case &c : cases)
        EXPECT_EQ(bezonesegment(c.x, c.y, &c.tol), c.straight) << c.y[1];
}

TEST(CurveRoutines, DropDeleted)
{
    struct Case {
        std::vector<int16_t> types;
        std::vector<int16_t> keptLabels;
    } cases[] = {
        {{12, 13, 13, 13}, {1, 2, 3, 4}},
        {{12, 0, 13, 0, 0, 13}, {1, 3, 6}},
        {{0, 0}, {}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> types = c.types, labels;
        std::vector<float> x, y;
        for (size_t k = 0; k < types.size(); ++k) {
            labels.push_back(int16_t(k + 1));
            x.push_back(float(k) * 10);
            y.push_back(float(k) * -10);
        }
        int n = int(types.size());
        dropdeleted2(&n, types.data(), x.data(), y.data(), labels.data());
        ASSERT_EQ(n, int(c.keptLabels.size()));
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(labels[size_t(k)], c.keptLabels[size_t(k)]);
            EXPECT_EQ(x[size_t(k)], float(c.keptLabels[size_t(k)] - 1) * 10);
            EXPECT_EQ(y[size_t(k)], float(c.keptLabels[size_t(k)] - 1) * -10);
            EXPECT_NE(types[size_t(k)], 0);
        }
    }
}

TEST(CurveRoutines, RefitEveryRun)
{
    // A polygon has no curve run: the arrays stay as they were.
    CorrOutline square;
    square.polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    std::fill(square.tx.begin(), square.tx.end(), 7.0f);
    int n = square.count();
    refitcurves(&n, square.types.data(), square.x.data(), square.y.data(), square.tx.data(),
                square.ty.data(), square.work.data(), square.cdx.data(), square.cdy.data(),
                square.clen.data());
    for (float v : square.tx)
        EXPECT_EQ(v, 7.0f);

    // A closed circle of curve points after a square: every tangent of the
    // circle is perpendicular to its radius; a run between two corners gets
    // tangents too.
    CorrOutline o;
    o.polygon({{-500, -500}, {-400, -500}, {-400, -400}});
    std::vector<CorrPoint> circle;
    for (int k = 0; k < 12; ++k) {
        const double a = 2 * 3.14159265358979 * k / 12;
        circle.push_back({float(1000 * std::cos(a)), float(1000 * std::sin(a)), 14});
    }
    o.contour(circle);
    o.contour({{2000, 0, 13}, {2500, 300, 14}, {3000, 0, 13}, {3000, -500, 13}});
    n = o.count();
    refitcurves(&n, o.types.data(), o.x.data(), o.y.data(), o.tx.data(), o.ty.data(),
                o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data());
    for (int i = o.starts[1]; i < o.starts[2]; ++i) {
        const float rx = o.x[size_t(i - 1)], ry = o.y[size_t(i - 1)];
        const float tx = o.tx[size_t(i - 1)], ty = o.ty[size_t(i - 1)];
        EXPECT_NEAR(std::hypot(tx, ty), 1.0f, 1e-3f) << i;
        EXPECT_NEAR((rx * tx + ry * ty) / 1000, 0.0f, 0.02f) << i;
    }
    const int top = o.starts[2] + 1; // the curve point (2500, 300): level there
    EXPECT_NEAR(o.ty[size_t(top - 1)], 0.0f, 1e-3f);
    EXPECT_GT(o.tx[size_t(top - 1)], 0.99f);
}

TEST(LineIntersection, ParallelLinesNeverDivide)
{
    // The cases of the intersection, and exactly parallel lines in both forms
    // and at large coordinates, which must come back parallel, never as a
    // crossing at infinity.
    struct Case {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        int status;
        float x, y;
    } cases[] = {
        {0, 0, 10, 0, 5, -1, 5, 1, 0, 5, 0},
        {0, 0, 10, 0, 0, 0.05f, 10, 0.05f, 3, 0, 0},
        {0, 0, 10, 0, 0, 1, 10, 1, 1, 0, 0},
        {5, 0, 5, 10, 5, 20, 5, 30, 2, 0, 0},
        {1, 1, 1, 1, 0, 0, 1, 0, -1, 0, 0},
        {0, 0, 1, 0, 3, 3, 3, 3, -2, 0, 0},
        {0, 0, 1000, 1000, 0, 500, 1000, 1500, 1, 0, 0},
        {0, 0, 1000, 1001, 0, 500, 1000, 1501, 1, 0, 0},
        {30000, -30000, 30000, 30000, 29999, -30000, 29999, 30000, 1, 0, 0},
        {0, 0, 7, 3, 14, 6, 21, 9, 3, 0, 0},
        {0, 0, 10, 10, 0, 10, 10, 0, 0, 5, 5},
    };
    for (const Case &c : cases) {
        float x = -99, y = -99;
        int status = 99;
        linecut(&c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.x4, &c.y4, &x, &y, &status);
        EXPECT_EQ(status, c.status) << c.x1 << "," << c.y1 << " " << c.x3 << "," << c.y3;
        if (c.status == 0) {
            EXPECT_NEAR(x, c.x, 1e-3f);
            EXPECT_NEAR(y, c.y, 1e-3f);
        } else {
            EXPECT_EQ(x, -99);
            EXPECT_EQ(y, -99);
        }
    }
}

} // namespace
