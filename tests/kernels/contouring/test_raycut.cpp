/*
 * Checks the point where the start tangent, followed forward, meets the end tangent, followed
 * backward, for raycut and raycut2. A table of hand-worked runs goes through both forms, which
 * must agree on acceptance and on the exact point. Circular arcs, whose corner is known in closed
 * form, then test raycut2 across sizes and opening angles.
 */
#include "raycut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kR = 0.70710678f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

// Both forms on the same runs: the run's ends are samples 0 and 4, the
// samples between are never read.
TEST(Raycut, MeetingPointOfTheEndTangents)
{
    // d0 and d1 are the tangents at start and end, both in the direction of travel. In "arch" the
    // start ray reaches x = 5 after 5 / 0.6 = 8.333, so y = 0.8 * 8.333 = 6.667.
    struct Case {
        const char *name;
        float x0, y0, x1, y1, d0x, d0y, d1x, d1y;
        int found;
        float mx, my;
    } cases[] = {
        {"quarter turn", 0, 0, 10, 10, 1, 0, 0, 1, 1, 10, 0},
        {"arch", 0, 0, 10, 0, 0.6f, 0.8f, 0.6f, -0.8f, 1, 5, 6.6666665f},
        {"arch turning the other way", 0, 0, 10, 0, kR, -kR, kR, kR, 1, 5, -5},
        {"start along the chord", 0, 0, 10, 0, 1, 0.0005f, 0.6f, -0.8f, 0, 0, 0},
        {"end along the chord", 0, 0, 10, 0, 0.6f, 0.8f, 1, -0.0009f, 0, 0, 0},
        {"end against the chord", 0, 0, 10, 0, 0.6f, 0.8f, -1, 0, 0, 0, 0},
        {"parallel tangents", 0, 0, 10, 0, 0.6f, 0.8f, 0.6f, 0.8f, 0, 0, 0},
        {"S bend: both on one side", 0, 0, 10, 0, 0.8f, 0.6f, 0.6f, 0.8f, 0, 0, 0},
        // The lines meet at (5, -5), behind the start and ahead of the end.
        {"both rays pointing away", 0, 0, 10, 0, -kR, kR, -kR, -kR, 0, 0, 0},
        {"coincident ends", 3, 4, 3, 4, 1, 0, 0, 1, 0, 0, 0},
        {"NaN end", 0, 0, kNaN, 0, 0.6f, 0.8f, 0.6f, -0.8f, 0, 0, 0},
        {"NaN tangent", 0, 0, 10, 0, kNaN, 0.8f, 0.6f, -0.8f, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // NaN in the middle samples would spread through any arithmetic that used them and fail
        // the comparisons below.
        const float x[5] = {c.x0, kNaN, kNaN, kNaN, c.x1};
        const float y[5] = {c.y0, kNaN, kNaN, kNaN, c.y1};
        const int i = 4;
        float mx = -77, my = -77, factor = -77;
        ASSERT_EQ(raycut(&i, x, y, &c.d0x, &c.d0y, &c.d1x, &c.d1y, &mx, &my, &factor), c.found);
        float nx = -77, ny = -77;
        // Starting at 5 tells a count set to 1 from one incremented to 6, and shows whether a
        // refusal leaves it alone.
        int count = 5;
        ASSERT_EQ(raycut2(4, x, y, &c.d0x, &c.d0y, &c.d1x, &c.d1y, &nx, &ny, &count), c.found);
        if (c.found) {
            EXPECT_NEAR(mx, c.mx, 1e-4);
            EXPECT_NEAR(my, c.my, 1e-4);
            EXPECT_EQ(factor, 0.48f);
            EXPECT_EQ(nx, mx);
            EXPECT_EQ(ny, my);
            EXPECT_EQ(count, 1);
        } else {
            // A refusal writes nothing.
            EXPECT_EQ(mx, -77);
            EXPECT_EQ(my, -77);
            EXPECT_EQ(factor, -77);
            EXPECT_EQ(nx, -77);
            EXPECT_EQ(ny, -77);
            EXPECT_EQ(count, 5);
        }
    }
}

// The tangent rays of a circular arc meet at the corner of its square,
// whatever the arc's place and size.
TEST(Raycut, CircularArcsMeetAtTheirTangentCorner)
{
    for (float r : {1.0f, 250.0f, 15000.0f})
        for (float half : {0.2f, 0.6f, 1.2f}) {
            const float x[2] = {r * std::cos(-half), r * std::cos(half)};
            const float y[2] = {r * std::sin(-half), r * std::sin(half)};
            // Unit tangents of the counterclockwise arc: the radius direction at each end turned
            // by 90 degrees.
            const float c0 = -std::sin(-half), s0 = std::cos(-half);
            const float c1 = -std::sin(half), s1 = std::cos(half);
            float mx = 0, my = 0;
            int count = 0;
            ASSERT_EQ(raycut2(1, x, y, &c0, &s0, &c1, &s1, &mx, &my, &count), 1) << r << " " << half;
            // By symmetry the corner lies on the x axis at r / cos(half); the tolerance grows with
            // r because float rounding does.
            EXPECT_NEAR(mx, r / std::cos(half), r * 1e-5f) << r << " " << half;
            EXPECT_NEAR(my, 0, r * 1e-5f) << r << " " << half;
        }
}
