// Line, circle and polynomial primitives, segment points and tangents, corner and turn angles:
// the figures the geometry's callers rely on, as tables.
#include "geometryfixtures.h"
#include "tgfcorners.h"
#include "tgfgeometry.h"
#include "tgfprimitives.h"
#include "tgfsegmentpoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Roots used by the table below: a half chord of 1 with radius √2, and a half chord of 2 with
// radius 1, where the distance to the centre is sqrt|1 - 4| = √3.
const double kSqrt2 = std::sqrt(2.0), kSqrt3 = std::sqrt(3.0);

} // namespace

// One chord goes through four centre functions whose answers must agree. While the chord fits in
// the diameter, a positive r puts the centre left of the direction from the first point to the
// second, and a negative r puts it right.
TEST(GeometryPrimitives, CircleCentresInEveryVariant)
{
    struct Case {
        double x1, y1, x2, y2, r;
        bool found;
        double fx, fy;  // float form and the minimum-chord form with e = 0
        double dx, dy;  // the double forms
        // The sagitta is |r| minus the centre's distance from the chord. Chord 2 with r = √2 has a
        // half chord of 1, a distance of sqrt(2 - 1) = 1 and so √2 - 1. Once the chord outgrows
        // the diameter the value turns negative: 1 - √3 for chord 4 and r = 1.
        double sagitta;
    } cases[] = {
        {0, 0, 2, 0, 1, true, 1, 0, 1, 0, 1},
        {0, 0, 2, 0, -1, true, 1, 0, 1, 0, 1},
        {0, 0, 2, 0, kSqrt2, true, 1, 1, 1, 1, kSqrt2 - 1},
        {0, 0, 2, 0, -kSqrt2, true, 1, -1, 1, -1, kSqrt2 - 1},
        // A chord longer than the diameter: the float form keeps the side, the double forms
        // negate r and cross over.
        {0, 0, 4, 0, 1, true, 2, kSqrt3, 2, -kSqrt3, 1 - kSqrt3},
        {3, 3, 3, 3, 1, false, 0, 0, 0, 0, 0},
        {0, 0, HUGE_VAL, 0, 1, false, 0, 0, 0, 0, 0},
        {0, 0, std::numeric_limits<double>::quiet_NaN(), 0, 1, false, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << " r " << c.r);
        // No expected result equals -7, so finding it after a call shows that the output was not
        // written.
        float fx = -7, fy = -7;
        EXPECT_EQ(TGF_Drawing_Circle_Center(float(c.x1), float(c.y1), float(c.x2), float(c.y2), float(c.r), &fx, &fy),
                  c.found);
        float ex = -7, ey = -7;
        EXPECT_EQ(TGF_Circle_Center_Eps(float(c.x1), float(c.y1), float(c.x2), float(c.y2), float(c.r), 0, &ex, &ey),
                  c.found);
        double dx = -7, dy = -7, sx = -7, sy = -7, sag = -7;
        EXPECT_EQ(TGF_Circle_Center_D(c.x1, c.y1, c.x2, c.y2, c.r, &dx, &dy), c.found);
        EXPECT_EQ(TGF_Circle_Center_Sagitta_D(c.x1, c.y1, c.x2, c.y2, c.r, &sx, &sy, &sag), c.found);
        // The refused chords are those with coincident ends, an infinite end or a NaN end.
        if (!c.found) {
            // Outputs stay untouched.
            EXPECT_EQ(fx, -7);
            EXPECT_EQ(dx, -7);
            EXPECT_EQ(sag, -7);
            continue;
        }
        EXPECT_NEAR(fx, c.fx, 1e-6);
        EXPECT_NEAR(fy, c.fy, 1e-6);
        // With a minimum chord of 0 the two float forms must agree exactly, so there is no
        // tolerance here. The same holds for the two double forms below.
        EXPECT_EQ(ex, fx);
        EXPECT_EQ(ey, fy);
        EXPECT_NEAR(dx, c.dx, 1e-12);
        EXPECT_NEAR(dy, c.dy, 1e-12);
        EXPECT_EQ(sx, dx);
        EXPECT_EQ(sy, dy);
        EXPECT_NEAR(sag, c.sagitta, 1e-12);
    }
    // Huge but finite chords still have a centre, half a chord to the side.
    double hx = 0, hy = 0;
    // The radius disappears beside the half chord: sqrt|1 - 2.5e59| = 5e29. The sign is negative
    // because the chord exceeds the diameter, where the double form crosses over.
    EXPECT_TRUE(TGF_Circle_Center_D(0, 0, 1e30, 0, 1, &hx, &hy));
    EXPECT_DOUBLE_EQ(hx, 5e29);
    EXPECT_DOUBLE_EQ(hy, -5e29);
    float x = 0, y = 0;
    // The sixth argument is the shortest chord accepted. A chord of 0.05 is refused under a
    // minimum of 0.1 although radius 1 would fit it, and 0.2 passes.
    EXPECT_FALSE(TGF_Circle_Center_Eps(0, 0, 0.05f, 0, 1, 0.1f, &x, &y));
    EXPECT_TRUE(TGF_Circle_Center_Eps(0, 0, 0.2f, 0, 1, 0.1f, &x, &y));
}

TEST(GeometryPrimitives, ContourRecordsReachTheCentreAndPolynomialThroughTheirServices)
{
    // The registered services outlive this test, so the earlier set is kept and put back at the
    // end. The checks in between are non-fatal, which means a failing one still reaches the
    // restore.
    const TGF_Services *before = TGF_Registered_Services();
    TGF_Register_Drawing_Services();
    float cx = 0, cy = 0;
    EXPECT_TRUE(TGF_Circle_Center(0, 0, 4, 0, 1, &cx, &cy));
    EXPECT_NEAR(cx, 2, 1e-6);
    EXPECT_NEAR(cy, std::sqrt(3.0), 1e-6);
    const float p[3] = {1, 2, 3};
    // Coefficients ascend and the second argument is the degree, not the count: 1 + 2·2 + 3·4 =
    // 17.
    EXPECT_EQ(TGF_Horner(p, 2, 2), 17);
    TGF_Register_Services(before);
}

TEST(GeometryPrimitives, AnglesSignsAndArcSense)
{
    // The angle runs from the first point to the second about the third, counter-clockwise
    // positive, so swapping the points flips the sign.
    EXPECT_FLOAT_EQ(TGF_Angle_At_Center(1, 0, 0, 1, 0, 0), 90);
    EXPECT_FLOAT_EQ(TGF_Angle_At_Center(0, 1, 1, 0, 0, 0), -90);
    // A point lying on the centre has no direction, and the result is 0.
    EXPECT_EQ(TGF_Angle_At_Center(0, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(TGF_Sign_F(0.0f), 1);
    // Negative zero counts as positive, so the sign must come from a comparison with zero and not
    // from the sign bit.
    EXPECT_EQ(TGF_Sign_F(-0.0f), 1);
    EXPECT_EQ(TGF_Sign_F(-1e-30f), -1);
    EXPECT_EQ(TGF_Sign_D(-0.0), 1);

    // u is the chord direction, a and b the tangents at its start and end. The sines are the sizes
    // of the cross products with u, the cosines the dot products: (0.6, 0.8) against (1, 0) gives
    // 0.8 and 0.6. Sense 1 has the start tangent right of the chord and the end tangent left, -1
    // the reverse.
    struct Case {
        double ux, uy, ax, ay, bx, by;
        int32_t sense;
        double s0, s1, c0, c1;
    } cases[] = {
        {1, 0, 0.6, 0.8, 0.6, -0.8, -1, 0.8, 0.8, 0.6, 0.6},
        {1, 0, 0.6, -0.8, 0.6, 0.8, 1, 0.8, 0.8, 0.6, 0.6},
        {1, 0, 0.6, 0.8, 0.6, 0.8, 0, 0.8, 0.8, 1, 1},      // S shape: both on one side
        {1, 0, 1, -0.001, 0.6, 0.8, 0, 0.001, 0.8, 1, 1},   // start almost along the chord
        {1, 0, 0.05, -0.9987, 0.6, 0.8, 0, 0.9987, 0.8, 0.05, 1}, // cosine below 0.1
    };
    for (const Case &c : cases) {
        double s0, s1, c0, c1;
        int32_t sense = 9;
        // Without a sense the cosines may differ from the measured ones: the S shape reports 1 and
        // 1 instead of 0.6, and the last row keeps 0.05 at the start but reports 1 at the end.
        TGF_Arc_Sense(c.ux, c.uy, c.ax, c.ay, c.bx, c.by, &s0, &s1, &c0, &c1, &sense);
        EXPECT_EQ(sense, c.sense) << c.ay;
        EXPECT_NEAR(s0, c.s0, 1e-12);
        EXPECT_NEAR(s1, c.s1, 1e-12);
        EXPECT_NEAR(c0, c.c0, 1e-12);
        EXPECT_NEAR(c1, c.c1, 1e-12);
    }
    // The joint rule rotates by the angle whose sine is G, and declines small corrections.
    double tx = 1, ty = 0;
    EXPECT_FALSE(TGF_Adjust_Tangent(1, 0.5, 0.49, 0.5, 0.49, &tx, &ty));
    EXPECT_EQ(tx, 1);
    // The tangent is both input and output. The declined call left it at (1, 0), so this rotation
    // starts there.
    EXPECT_TRUE(TGF_Adjust_Tangent(1, 0.8, 0.2, 0.6, 0.3, &tx, &ty));
    // f = 0.7, B = 0.42, D = 0.21, G = 0.441, H = 0.3087 > f·D = 0.147: G = D.
    EXPECT_NEAR(ty, 0.21, 1e-12);
    EXPECT_NEAR(tx, std::sqrt(1 - 0.21 * 0.21), 1e-12);
}

TEST(GeometryPrimitives, PolynomialsInBothWidths)
{
    float pf[3] = {1, 2, 3};
    double pd[3] = {1, 2, 3};
    float *nf = nullptr;
    double *nd = nullptr;
    EXPECT_EQ(TGF_Drawing_Horner(pf, 2, 2), 17);
    EXPECT_EQ(TGF_Horner_D(pd, 2, 2), 17);
    // The derivative of 1 + 2x + 3x² is 2 + 6x, which is 14 at 2.
    EXPECT_EQ(TGF_Poly_Deriv_Value(pf, 2, 2), 14);
    EXPECT_EQ(TGF_Poly_Deriv_Value_D(pd, 2, 2), 14);
    // Null coefficients evaluate to 0, and so does the derivative of a polynomial of degree 0.
    EXPECT_EQ(TGF_Horner_D(nd, 2, 2), 0);
    EXPECT_EQ(TGF_Poly_Deriv_Value(nf, 2, 2), 0);
    EXPECT_EQ(TGF_Poly_Deriv_Value_D(pd, 0, 2), 0);

    // Degrees add, so the product needs 1 + 1 + 1 = 3 places. The nines show that the zero in the
    // middle is really written.
    double a[2] = {1, 1}, b[2] = {1, -1}, r[3] = {9, 9, 9};
    TGF_Poly_Mul_D(a, 1, b, 1, r);
    EXPECT_EQ(std::vector<double>(r, r + 3), (std::vector<double>{1, 0, -1}));
    float af[2] = {1, 1}, bf[2] = {1, -1}, rf[3] = {9, 9, 9};
    TGF_Poly_Mul(af, 1, bf, 1, rf);
    EXPECT_EQ(std::vector<float>(rf, rf + 3), (std::vector<float>{1, 0, -1}));

    // Composition puts q into p: x² of 1 + x is 1 + 2x + x².
    double p[3] = {0, 0, 1}, q[2] = {1, 1}, c[3] = {0, 0, 0};
    TGF_Poly_Compose_D(p, 2, q, 1, c);
    EXPECT_EQ(std::vector<double>(c, c + 3), (std::vector<double>{1, 2, 1}));
    // A cubic of a quadratic, against its values.
    float p3[4] = {1, -2, 0.5f, 3}, q2[3] = {0.25f, 1, -1}, c6[7] = {};
    // Degrees multiply, 3·2 = 6, so the result takes seven coefficients.
    TGF_Poly_Compose(p3, 3, q2, 2, c6);
    for (float x : {-1.5f, 0.0f, 0.7f, 2.0f})
        EXPECT_NEAR(TGF_Drawing_Horner(c6, 6, x), TGF_Drawing_Horner(p3, 3, TGF_Drawing_Horner(q2, 2, x)), 1e-3);

    // The sum has the length of the longer operand, and its unmatched 3 passes through.
    double s[3] = {1, 2, 3}, t[2] = {10, 20}, u[3] = {};
    TGF_Poly_Add_D(s, 2, t, 1, u);
    EXPECT_EQ(std::vector<double>(u, u + 3), (std::vector<double>{11, 22, 3}));
    TGF_Poly_Scale_D(u, 2, 0.5);
    EXPECT_EQ(std::vector<double>(u, u + 3), (std::vector<double>{5.5, 11, 1.5}));
    TGF_Poly_Scale_D(nd, 2, 0.5); // nothing happens
}

TEST(GeometryPrimitives, SegmentPointsTangentsAndSweeps)
{
    TGF_Segment line{};
    line.type = 0;
    line.sx = 0;
    line.ex = 10;
    line.ax = 10;
    line.sweep = 1;
    double x = 0, y = 0, dx = 0, dy = 0;
    TGF_Segment_Point(&line, 0.5, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 0);
    // A line's tangent is its whole direction vector, not a unit vector, and does not depend on
    // the parameter.
    TGF_Segment_Tangent(&line, 0.9, &dx, &dy);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 0);

    struct Arc {
        double r, endX, endY, t0x, t0y;
    } arcs[] = {{1, 0, 1, 0, 1}, {-1, 0, -1, 0, -1}};
    for (const Arc &a : arcs) {
        // The zeroed ax and ay put the arc's centre at the origin. The sweep is 90 in both cases,
        // so the sign of the radius alone decides between ending at (0, 1) and at (0, -1).
        TGF_Segment s{};
        s.type = 1;
        s.sx = 1;
        s.radius = a.r;
        s.sweep = 90;
        TGF_Segment_Point(&s, 1, &x, &y);
        EXPECT_NEAR(x, a.endX, 1e-9);
        EXPECT_NEAR(y, a.endY, 1e-9);
        TGF_Segment_Tangent(&s, 0, &dx, &dy);
        EXPECT_NEAR(dx, a.t0x, 1e-12);
        EXPECT_NEAR(dy, a.t0y, 1e-12);
    }
    TGF_Segment zero{};
    zero.type = 1;
    zero.sx = 1;
    zero.sweep = 90;
    dx = dy = 5;
    // An arc of radius 0 has no direction: the outputs are overwritten with zeros.
    TGF_Segment_Tangent(&zero, 0.5, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    TGF_Segment odd{};
    odd.type = 7;
    dx = dy = 5;
    // A type that is neither line nor arc prints one message and leaves the output as it was.
    // Capturing has to start before the call.
    testing::internal::CaptureStdout();
    TGF_Segment_Tangent(&odd, 0.5, &dx, &dy);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LCx^.L_C : CIRCLE\n");
    EXPECT_EQ(dx, 5);
    TGF_Segment_Point(nullptr, 0, &x, &y);

    // The last argument picks the way round: 90 counter-clockwise, or 360 - 90 = 270 clockwise.
    // Equal directions give 0, not a full turn.
    EXPECT_NEAR(TGF_Sweep_Angle(1, 0, 0, 1, 1), 90, 1e-6);
    EXPECT_NEAR(TGF_Sweep_Angle(1, 0, 0, 1, -1), 270, 1e-6);
    EXPECT_EQ(TGF_Sweep_Angle(1, 0, 1, 0, 1), 0);
    EXPECT_EQ(TGF_Sweep_Angle(0, 0, 0, 0, 1), 0);
}

TEST(GeometryPrimitives, CornerAndTurnAngles)
{
    // The corner is the unsigned angle between the directions into and out of the measured
    // element's end point, the turn the same angle with left positive. Where one of the directions
    // is lacking, as at an open end or the first element, the corner falls back to 90 and the turn
    // to 0.
    struct Case {
        const char *what;
        std::vector<El> chain;
        int measured; // index of E
        float corner, turn;
    } cases[] = {
        {"collinear", {{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 10, 0, 0}}, 1, 0, 0},
        {"left turn", {{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 5, 5, 0}}, 1, 90, 90},
        {"right turn", {{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 5, -5, 0}}, 1, 90, -90},
        // A line into a quarter arc of radius 5 centred at (5, 5): the tangent continues the line.
        {"smooth line to arc", {{0, 0, 0, 0}, {0, 5, 0, 0}, {1, 10, 5, 5}}, 1, 0, 0},
        // Closed square: the last element is measured against the second.
        {"wrap-around", {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0, 10, 0}, {0, 0, 0, 0}}, 4, 90, 90},
        {"open chain end", {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}}, 2, 90, 0},
        {"first element", {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}}, 0, 90, 0},
    };
    for (const Case &c : cases) {
        TGF_Element *first = chainOf(c.chain), *e = first;
        for (int i = 0; i < c.measured; ++i)
            e = e->next;
        bool found = false;
        float cx = 0, cy = 0;
        EXPECT_NEAR(TGF_Corner_Angle(first, e, &found, &cx, &cy, 0), c.corner, 1e-3) << c.what;
        EXPECT_NEAR(TGF_Turn_Angle(first, e), c.turn, 1e-3) << c.what;
        TGF_Delete_Element_List(first, nullptr);
    }
    // The arc's centre is reported; a chord shorter than the minimum gives none.
    TGF_Element *first = chainOf({{0, 0, 0, 0}, {1, 5, 5, 5}, {0, 5, 10, 0}});
    bool found = false;
    float cx = 0, cy = 0;
    EXPECT_NEAR(TGF_Corner_Angle(first, first->next, &found, &cx, &cy, 1), 0, 1e-3);
    EXPECT_TRUE(found);
    EXPECT_NEAR(cx, 0, 1e-5);
    EXPECT_NEAR(cy, 5, 1e-5);
    // The chord from (0, 0) to (5, 5) is about 7.07 long, below the minimum of 100, so the chord's
    // midpoint is returned in place of a centre.
    TGF_Corner_Angle(first, first->next, &found, &cx, &cy, 100);
    EXPECT_FALSE(found);
    EXPECT_NEAR(cx, 2.5f, 1e-6);
    EXPECT_NEAR(cy, 2.5f, 1e-6);
    TGF_Delete_Element_List(first, nullptr);
    EXPECT_EQ(TGF_Corner_Angle(nullptr, nullptr, &found, &cx, &cy, 0), 90);
    EXPECT_EQ(TGF_Turn_Angle(nullptr, nullptr), 0);
}
