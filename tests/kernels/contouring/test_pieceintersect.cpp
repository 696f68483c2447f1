// Crossings of contour pieces: circles, straight segments with a tolerance,
// the lens test and the crossing of two ZR pieces.
#include "contouring.h"
#include "rwbgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

// Which side of C1 -> C2 the point lies on: +1 left, -1 right.
int sideOf(float c1x, float c1y, float c2x, float c2y, float px, float py)
{
    const float c = (c2x - c1x) * (py - c1y) - (c2y - c1y) * (px - c1x);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

} // namespace

TEST(PieceIntersect, CircleCircleKinds)
{
    cn_set_pass(0, 0, 1);
    struct Case {
        float c1x, c1y, r1, c2x, c2y, r2;
        int kind;
        float px, py; // the point of kinds 3 and 4
    } cases[] = {
        {0, 0, 10, 20, 0, 10, 3, 10, 0},     // touching from outside, midway
        {0, 0, 10, 1, 0, 10.5f, -1, 0, 0},   // centres 1 apart: the same circle
        {0, 0, 10, 1, 0, 20, 5, 0, 0},       // concentric
        {0, 0, 10, 30, 0, 10, 0, 0, 0},      // apart
        {0, 0, 30, 5, 0, 10, 1, 0, 0},       // one inside the other
        {0, 0, 30, 20, 0, -10, 4, 30, 0},    // touching from inside (signed r2)
        {0, 0, 10, 15, 0, 10, 2, 0, 0},      // two points
    };
    for (const Case &c : cases) {
        float ax = 99, ay = 99, bx = 99, by = 99;
        int kind = 99;
        const int sense = 1;
        circlecircle(&c.c1x, &c.c1y, &c.r1, &sense, &c.c2x, &c.c2y, &c.r2, &ax, &ay, &bx, &by,
                     &kind);
        EXPECT_EQ(kind, c.kind) << c.c2x << " " << c.r2;
        if (kind == 3 || kind == 4) {
            EXPECT_NEAR(ax, c.px, 1e-4);
            EXPECT_NEAR(ay, c.py, 1e-4);
        }
    }
}

TEST(PieceIntersect, CircleCircleOrdersTwoPointsBySense)
{
    // Among them centres closer than the ratio of the foot point, where
    // comparing that ratio squared with the squared distance would turn
    // the order round.
    struct Case {
        float c1x, c1y, r1, c2x, c2y, r2;
    } cases[] = {{0, 0, 10, 15, 0, 10},      {0, 0, 100, 50, 50, 80},
                 {0, 0, 10, 1.7f, 0, 10.5f}, {5, 5, 10, 5, 6.6f, 10.4f},
                 {0, 0, -10, 0, 12, 7}};
    for (const Case &c : cases) {
        for (int sense : {1, -1, 0}) {
            float ax, ay, bx, by;
            int kind;
            circlecircle(&c.c1x, &c.c1y, &c.r1, &sense, &c.c2x, &c.c2y, &c.r2, &ax, &ay, &bx,
                         &by, &kind);
            ASSERT_EQ(kind, 2) << c.c2x << " " << c.c2y;
            EXPECT_NEAR(std::hypot(ax - c.c1x, ay - c.c1y), std::fabs(c.r1), 1e-3);
            EXPECT_NEAR(std::hypot(ax - c.c2x, ay - c.c2y), std::fabs(c.r2), 1e-3);
            EXPECT_NEAR(std::hypot(bx - c.c2x, by - c.c2y), std::fabs(c.r2), 1e-3);
            const int want = sense != 0 ? sense : (c.r1 >= 0 ? 1 : -1);
            EXPECT_EQ(sideOf(c.c1x, c.c1y, c.c2x, c.c2y, ax, ay), want)
                << "sense " << sense << " circles at " << c.c2x << " " << c.c2y;
            EXPECT_EQ(sideOf(c.c1x, c.c1y, c.c2x, c.c2y, bx, by), -want);
        }
    }
}

TEST(PieceIntersect, SegcutKindsWithTheBoxMargin)
{
    cn_set_pass(0, 0, 1);
    struct Case {
        float a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y;
        int kind;
        float ox, oy;
    } cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, 2, 5, 5},            // inside both
        {0, 0, 10, 0, 0.05f, -5, 0.05f, 0, 10, 0.05f, 0}, // A's start and B's end
        {0, 0, 10, 0, 10, -5, 10, 5, 4, 10, 0},           // A's end, inside B
        {0, 0, 10, 0, 5, 0, 5, 5, 5, 5, 0},               // B's start, inside A
        {0, 0, 10, 0, 0, 1, 10, 1, 0, 0, 0},              // parallel, boxes apart
        {0, 0, 10, 0, 0, 0.5f, 10, 0.55f, 0, 0, 0},       // boxes apart by 0.5
        {0, 0, 10, 0, -5, 0.08f, 5, 0.08f, 6, 5, 0.08f},  // one line within 0.1: overlap
        {0, 0, 10, 0, 20, 0, 30, 0, 0, 0, 0},             // collinear, apart
        {0, 0, 10, 0, 4, 0, 8, 0, 6, 8, 0},               // collinear overlap: B's end
        {0, 0, 10, 0, 4, 0, 14, 0, 6, 10, 0},             // B runs out: A's end ahead of B
        {0, 0, 10, 0, 6, 0, -4, 0, 6, 0, 0},              // backwards: A's start
        {0, 0, 0, 0, -1, -1, 1, 1, -1, 0, 0},             // A of zero length
        {0, 0, 5, 5, 1, 1, 1, 1, -2, 0, 0},               // B of zero length
        {0, 0, 4, 0, 6, -5, 6, 5, 0, 0, 0},               // the lines cross beyond A
    };
    for (const Case &c : cases) {
        float ox = 0, oy = 0;
        int kind = 99;
        segcut(&c.a1x, &c.a1y, &c.a2x, &c.a2y, &c.b1x, &c.b1y, &c.b2x, &c.b2y, &ox, &oy, &kind);
        EXPECT_EQ(kind, c.kind) << c.b1x << "," << c.b1y << " " << c.b2x << "," << c.b2y;
        if (kind >= 2) {
            EXPECT_NEAR(ox, c.ox, 1e-4);
            EXPECT_NEAR(oy, c.oy, 1e-4);
        }
    }
}

TEST(PieceIntersect, PickcutTakesTheFirstCandidateOnBothSegments)
{
    cn_set_pass(0, 0, 1);
    const float a1x = 0, a1y = 0, a2x = 10, a2y = 0, b1x = 0, b1y = -5, b2x = 0, b2y = 5;
    struct Case {
        float p1x, p1y, p2x, p2y;
        int flag;
        float ox;
    } cases[] = {{0.05f, 0, 5, 5, 0, 0.05f},  // slightly beyond nothing: on both
                 {-0.05f, 0, 5, 5, 0, -0.05f}, // beyond A's start within the margin
                 {-0.3f, 0, 0, 0, 0, 0},       // farther out: the second candidate
                 {-0.3f, 0, 20, 0, 1, 0}};     // neither
    for (const Case &c : cases) {
        float ox = 99, oy = 99;
        int flag = 9;
        pickcut(&a1x, &a1y, &a2x, &a2y, &b1x, &b1y, &b2x, &b2y, &c.p1x, &c.p1y, &c.p2x, &c.p2y,
                &ox, &oy, &flag);
        EXPECT_EQ(flag, c.flag) << c.p1x;
        if (flag == 0)
            EXPECT_FLOAT_EQ(ox, c.ox);
    }
}

TEST(PieceIntersect, JoinOfStraightAndCurvedPieces)
{
    cn_set_pass(0, 0, 1);
    // Points 1..3 a quarter circle of radius 100 about the origin as ZR
    // curve points (12, 14, 13) with their tangents; points 4, 5 a
    // vertical line at x = 50 crossing it; points 6, 7 a line sharing point 1.
    const float s = std::sqrt(0.5f);
    int16_t t[7] = {12, 14, 13, 12, 13, 12, 13};
    float x[7] = {100, 100 * s, 0, 50, 50, 100, 300};
    float y[7] = {0, 100 * s, 100, -50, 200, 0, 0};
    float tx[7] = {0, -s, -1, 0, 0, 1, 1}, ty[7] = {1, s, 0, 1, 1, 0, 0};
    // The arrival tangent of the corner at 3 in work(1), work(2).
    float w[7] = {-1, 0, 0, 0, 0, 0, 0};
    const int i1 = 1, i2 = 2, j1 = 2, j2 = 3, k1 = 4, k2 = 5, l1 = 6, l2 = 7;
    float ox, oy;
    int flag;
    cn_join(t, x, y, tx, ty, w, &j1, &j2, &k1, &k2, &ox, &oy, &flag);
    ASSERT_EQ(flag, 0);
    EXPECT_NEAR(ox, 50, 0.01);
    EXPECT_NEAR(oy, 100 * std::sin(std::acos(0.5)), 0.5) << "on the arc, not its chord";
    // The same in the other order: the straight piece first.
    cn_join(t, x, y, tx, ty, w, &k1, &k2, &j1, &j2, &ox, &oy, &flag);
    ASSERT_EQ(flag, 0);
    EXPECT_NEAR(ox, 50, 0.01);
    // A line that only touches the arc's end where the two pieces share a
    // point gives no crossing; the arc from 1 meets the line 6-7 at point 1.
    cn_join(t, x, y, tx, ty, w, &i1, &i2, &l1, &l2, &ox, &oy, &flag);
    EXPECT_EQ(flag == 0 ? std::hypot(ox - 100, oy) : 0.0, 0.0);
    // Two straight pieces: a plain crossing.
    const int a1 = 4, a2 = 5;
    int16_t t2[4] = {12, 13, 12, 13};
    float x2[4] = {0, 10, 0, 10}, y2[4] = {0, 10, 10, 0}, z[4] = {1, 1, 1, 1}, zz[4] = {0, 0, 0, 0};
    const int p1 = 1, p2 = 2, q1 = 3, q2 = 4;
    cn_join(t2, x2, y2, z, zz, zz, &p1, &p2, &q1, &q2, &ox, &oy, &flag);
    ASSERT_EQ(flag, 0);
    EXPECT_NEAR(ox, 5, 1e-4);
    EXPECT_NEAR(oy, 5, 1e-4);
    (void)a1, (void)a2;
    // The direction of the arc piece at a point on it runs along the arc.
    float dx, dy;
    const float px = 100 * std::cos(0.3f), py = 100 * std::sin(0.3f);
    cn_corner(t, x, y, tx, ty, w, &i1, &i2, &px, &py, &dx, &dy);
    EXPECT_NEAR(dx, -std::sin(0.3f), 0.02);
    EXPECT_NEAR(dy, std::cos(0.3f), 0.02);
}

TEST(PieceIntersect, CornerDirectionFollowsTheArcOfThePoint)
{
    cn_set_pass(0, 0, 1);
    // A curve piece from (0, 0) leaving along +x to (300, 200) arriving
    // along +y: a biarc of two unequal arcs. The direction at a point on
    // either arc runs along that arc (its finite difference), on both sides
    // of the junction.
    int16_t t[2] = {14, 14};
    float x[2] = {0, 300}, y[2] = {0, 200}, tx[2] = {1, 0}, ty[2] = {0, 1}, w[2] = {0, 0};
    float jx, jy, r1, c1x, c1y, r2, c2x, c2y;
    int fail = 1;
    tangentcross(&x[0], &y[0], &tx[0], &ty[0], &x[1], &y[1], &tx[1], &ty[1], &jx, &jy, &r1, &c1x,
                 &c1y, &r2, &c2x, &c2y, &fail);
    ASSERT_EQ(fail, 0);
    ASSERT_GT(std::fabs(std::fabs(r1) - std::fabs(r2)), 50) << "the arcs must differ";
    // A point at share u of the arc from (ax, ay) to (bx, by) about (cx, cy).
    auto on = [](float cx, float cy, float ax, float ay, float bx, float by, double u) {
        const double a0 = std::atan2(ay - cy, ax - cx), a1 = std::atan2(by - cy, bx - cx);
        double sweep = a1 - a0;
        while (sweep > M_PI)
            sweep -= 2 * M_PI;
        while (sweep < -M_PI)
            sweep += 2 * M_PI;
        const double r = std::hypot(ax - cx, ay - cy), a = a0 + u * sweep;
        return std::pair<double, double>{cx + r * std::cos(a), cy + r * std::sin(a)};
    };
    struct Case {
        bool second;
        double u;
    } cases[] = {{false, 0.1}, {false, 0.5}, {false, 0.97}, {true, 0.03}, {true, 0.5}, {true, 0.9}};
    const int i = 1, j = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.second ? "second" : "first") + " arc at " + std::to_string(c.u));
        auto at = [&](double u) {
            return c.second ? on(c2x, c2y, jx, jy, x[1], y[1], u)
                            : on(c1x, c1y, x[0], y[0], jx, jy, u);
        };
        const auto [qx, qy] = at(c.u);
        const auto [ax, ay] = at(c.u - 0.001);
        const auto [bx, by] = at(c.u + 0.001);
        const double len = std::hypot(bx - ax, by - ay);
        const float px = float(qx), py = float(qy);
        float dx, dy;
        cn_corner(t, x, y, tx, ty, w, &i, &j, &px, &py, &dx, &dy);
        EXPECT_NEAR(dx, (bx - ax) / len, 1e-3);
        EXPECT_NEAR(dy, (by - ay) / len, 1e-3);
    }
}
