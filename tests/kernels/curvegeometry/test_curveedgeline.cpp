// The biarc line of a curve segment beside a corner: on circle arcs the
// biarc is the circle itself; on other segments both arcs touch the curve's
// end tangents and each other, parallel to the chord where they meet.
#include "curveedgeline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Segment {
    float ax, ay, atx, aty, bx, by, btx, bty;
};

struct Biarc {
    int flag = -1;
    float jx = 1e9f, jy = 1e9f, ra = 0, cax = 0, cay = 0, rb = 0, cbx = 0, cby = 0;
};

Biarc biarc(const Segment &s)
{
    const float x[2] = {s.ax, s.bx}, y[2] = {s.ay, s.by};
    const float tx[2] = {s.atx, s.btx}, ty[2] = {s.aty, s.bty};
    const int a = 1, b = 2;
    Biarc r;
    curvetangentline(x, y, &a, &b, &r.jx, &r.jy, &r.ra, &r.cax, &r.cay, &r.rb, &r.cbx, &r.cby,
                     &r.flag, tx, ty);
    return r;
}

// The segment of the circle about (0, 0) from angle a0 to a1 (radians,
// counterclockwise), with its unit tangents.
Segment arc(double radius, double a0, double a1)
{
    return {float(radius * std::cos(a0)), float(radius * std::sin(a0)), float(-std::sin(a0)),
            float(std::cos(a0)),          float(radius * std::cos(a1)), float(radius * std::sin(a1)),
            float(-std::sin(a1)),         float(std::cos(a1))};
}

TEST(CurveEdgeLine, CircleArcsAreTheirOwnBiarc)
{
    // The junction is the arc's middle, where its direction is the chord's.
    const double pi = 3.14159265358979;
    struct Case {
        double radius, a0, a1;
    } cases[] = {{500, 0, pi / 2}, {200, 0, pi / 3}, {1000, 0.3, 0.5}, {50, -1, 0.2}};
    for (const Case &c : cases) {
        const Biarc b = biarc(arc(c.radius, c.a0, c.a1));
        ASSERT_EQ(b.flag, 1) << c.radius;
        const double mid = (c.a0 + c.a1) / 2;
        const double tol = c.radius * 2e-4;
        EXPECT_NEAR(b.jx, c.radius * std::cos(mid), tol) << c.radius;
        EXPECT_NEAR(b.jy, c.radius * std::sin(mid), tol) << c.radius;
        for (float r : {b.ra, b.rb})
            EXPECT_NEAR(std::fabs(r), c.radius, tol) << c.radius;
        for (float v : {b.cax, b.cay, b.cbx, b.cby})
            EXPECT_NEAR(v, 0, tol) << c.radius;
    }
}

TEST(CurveEdgeLine, BiarcOfAnEllipseQuarter)
{
    // The quarter of an ellipse 600 by 300: two arcs through its ends along
    // its tangents there, meeting tangentially (both centres and the
    // junction on one line), their common direction the chord's.
    const Biarc b = biarc({600, 0, 0, 1, 0, 300, -1, 0});
    ASSERT_EQ(b.flag, 1);
    auto dist = [](double x1, double y1, double x2, double y2) {
        return std::hypot(x2 - x1, y2 - y1);
    };
    EXPECT_NEAR(dist(600, 0, b.cax, b.cay), std::fabs(b.ra), 0.01);
    EXPECT_NEAR(dist(b.jx, b.jy, b.cax, b.cay), std::fabs(b.ra), 0.01);
    EXPECT_NEAR(dist(0, 300, b.cbx, b.cby), std::fabs(b.rb), 0.01);
    EXPECT_NEAR(dist(b.jx, b.jy, b.cbx, b.cby), std::fabs(b.rb), 0.01);
    // The centre of the arc at a lies on the line through a across its
    // tangent (y = 0), the one at b on x = 0.
    EXPECT_NEAR(b.cay, 0, 0.01);
    EXPECT_NEAR(b.cbx, 0, 0.01);
    const double cross = (b.cax - b.jx) * (b.cby - b.jy) - (b.cay - b.jy) * (b.cbx - b.jx);
    EXPECT_NEAR(cross / dist(b.cax, b.cay, b.jx, b.jy), 0, 0.01);
    // The radius at the junction is across the chord (-600, 300).
    EXPECT_NEAR(((b.jx - b.cax) * -600 + (b.jy - b.cay) * 300) / std::fabs(b.ra) / 670.82, 0,
                1e-4);
    // The junction lies inside the ellipse's box, off both ends.
    EXPECT_GT(b.jx, 0);
    EXPECT_LT(b.jx, 600);
    EXPECT_GT(b.jy, 0);
    EXPECT_LT(b.jy, 300);
}

TEST(CurveEdgeLine, SegmentsWithoutABiarc)
{
    const double pi = 3.14159265358979;
    struct Case {
        const char *what;
        Segment s;
    } cases[] = {
        // Both tangents on one side of the chord: an S, no simple arc.
        {"S-shaped", {0, 0, 0, 1, 100, 0, 0, 1}},
        {"radius below 10 units", arc(5, 0, pi / 2)},
        {"radius 9.9", arc(9.9, 0, pi / 2)},
        {"tangent of no length", {0, 0, 0, 0, 100, 100, 1, 0}},
        {"straight: tangents along the chord", {0, 0, 1, 0, 100, 0, 1, 0}},
        {"one point twice", {50, 50, 0, 1, 50, 50, -1, 0}},
    };
    for (const Case &c : cases) {
        const Biarc b = biarc(c.s);
        EXPECT_EQ(b.flag, 0) << c.what;
        EXPECT_EQ(b.jx, 1e9f) << c.what << ": outputs untouched";
    }
    EXPECT_EQ(biarc(arc(10.5, 0, pi / 2)).flag, 1);
}

} // namespace
