// The line-arc and arc-arc cut kernels of the hidden-lines core.
#include "hlfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const double kDeg = 3.14159265358979323846 / 180;

// Start, end, centre and signed radius, in the order the kernel takes them. The end points are
// stored apart from the radius, so a single point can also be given as an arc.
struct Arc {
    float sx, sy, ex, ey, cx, cy, r;
};

// The arc of radius |r| about (cx, cy) from angle a0 to a1 (degrees); a
// positive r runs counterclockwise.
Arc arcOf(float cx, float cy, float r, double a0, double a1)
{
    // The points are placed with the absolute radius; the sign goes into the last field alone,
    // where it tells the direction.
    const float R = std::fabs(r);
    return {cx + R * float(std::cos(a0 * kDeg)), cy + R * float(std::sin(a0 * kDeg)),
            cx + R * float(std::cos(a1 * kDeg)), cy + R * float(std::sin(a1 * kDeg)), cx, cy, r};
}

HlCutResult lineArc(float x0, float y0, float x1, float y1, const Arc &a)
{
    HlCutResult r;
    // A count of -1 is no valid answer, so a kernel that returned without setting it would fail
    // the tests that expect 0.
    r.count = -1;
    hl_cut_line_arc(&x0, &y0, &x1, &y1, &a.sx, &a.sy, &a.ex, &a.ey, &a.cx, &a.cy, &a.r, &r);
    return r;
}

std::vector<int> codes(const HlCutResult &r)
{
    // The result arrays count from 1, hence the + 1; the clamp turns the preset -1 into an empty
    // list.
    return std::vector<int>(r.code + 1, r.code + 1 + std::max(r.count, 0));
}

std::vector<int> zones(const HlCutResult &r)
{
    return std::vector<int>(r.zone + 1, r.zone + 1 + std::max(r.count, 0));
}

} // namespace

TEST(HlCutLineArc, Figures)
{
    // This arc reaches from x = 93.97 at its ends to x = 100 in the middle, with y between -34.2
    // and 34.2.
    const Arc right = arcOf(0, 0, 100, -20, 20);
    struct Case {
        const char *name;
        float x0, y0, x1, y1;
        Arc arc;
        std::vector<int> codes, zones;
    } cases[] = {
        {"steep crossing near the arc's middle", 50, 0, 150, 0, right, {10, 1, 11}, {1, 2, 1}},
        {"clockwise arc", 50, 0, 150, 0, arcOf(0, 0, -100, 20, -20), {10, 1, 11}, {1, 2, 1}},
        {"line crossing the arc twice", 95, -50, 95, 50, right, {10, 1, 11, 10, 1, 11},
         {1, 2, 1, 3, 4, 3}},
        {"shallow secant", -50, 99.95f, 50, 99.95f, arcOf(0, 0, 100, 60, 120), {15, 5, 5, 16},
         {1, 2, 3, 1}},
        {"tangent", -50, 100, 50, 100, arcOf(0, 0, 100, 60, 120), {15, 16}, {1, 1}},
        {"0.05 outside", -50, 100.05f, 50, 100.05f, arcOf(0, 0, 100, 60, 120), {15, 16}, {1, 1}},
        {"line ending on the arc", 50, 0, 100, 0, right, {15, 5, 16}, {1, 2, 1}},
        {"line point in the band", 100.05f, 0, 100.05f, 0, right, {15, 16}, {1, 1}},
        {"arc point near the line", 0, 0, 10, 0, {5, 0.05f, 5, 0.05f, 5, -50, 50}, {15, 16}, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HlCutResult r = lineArc(c.x0, c.y0, c.x1, c.y1, c.arc);
        EXPECT_EQ(codes(r), c.codes);
        EXPECT_EQ(zones(r), c.zones);
        // Every result lies within the band of both segments.
        for (int k = 1; k <= r.count; ++k) {
            // The first index picks the segment, 1 for the line and 2 for the arc; the second is
            // the result's number.
            const float rad = std::hypot(r.x[2][k] - c.arc.cx, r.y[2][k] - c.arc.cy);
            if (r.kind[2][k] % 10 <= 2 && c.arc.r != 50)
                EXPECT_NEAR(rad, std::fabs(c.arc.r), 0.11f) << k;
        }
    }
    // The two crossings of the vertical line x = 95 and their positions.
    const HlCutResult two = lineArc(95, -50, 95, 50, right);
    ASSERT_EQ(two.count, 6);
    // h = sqrt(10000 - 9025) = 31.22. The line starts at y = -50, so its first crossing lies 50 -
    // 31.22 = 18.78 along it.
    const float h = std::sqrt(100.0f * 100 - 95.0f * 95);
    EXPECT_NEAR(two.y[1][2], -h, 1e-3f);
    EXPECT_NEAR(two.y[1][5], h, 1e-3f);
    EXPECT_NEAR(two.pos[1][2], 50 - h, 1e-3f);
    EXPECT_EQ(two.kind[1][1], 2);
    EXPECT_EQ(two.kind[1][3], 1);
    // The line's exit moved to its end.
    const HlCutResult ends = lineArc(50, 0, 100, 0, right);
    // The line is 50 long and meets the arc at its very end, so the exit's position must be
    // exactly 50, not a little before it.
    ASSERT_EQ(ends.count, 3);
    EXPECT_EQ(ends.kind[1][3] / 10, 2);
    EXPECT_FLOAT_EQ(ends.pos[1][3], 50);
    // A zone of at most 0.2 round the point's foot.
    const HlCutResult foot = lineArc(0, 0, 10, 0, {5, 0.05f, 5, 0.05f, 5, -50, 50});
    // The point lies 0.05 off the line and the band is 0.1 wide, so the zone reaches sqrt(0.01 -
    // 0.0025) = 0.0866 to each side of 5.
    ASSERT_EQ(foot.count, 2);
    EXPECT_NEAR(foot.pos[1][1], 5 - std::sqrt(0.01f - 0.0025f), 1e-4f);
    EXPECT_NEAR(foot.pos[1][2], 5 + std::sqrt(0.01f - 0.0025f), 1e-4f);
    EXPECT_EQ(foot.kind[2][1], 11);
    // A crossing 0.03 before the arc's end moves the arc's exit onto it.
    const double a = 20 - 0.03 / 100 / kDeg;
    // The line runs along a radius from 90 to 110 at angle a, which makes the crossing point
    // exact. An arc length of 0.03 at radius 100 is 0.0003 radians, about 0.017 degrees short of
    // 20.
    const HlCutResult late =
        lineArc(float(90 * std::cos(a * kDeg)), float(90 * std::sin(a * kDeg)),
                float(110 * std::cos(a * kDeg)), float(110 * std::sin(a * kDeg)), right);
    EXPECT_EQ(codes(late), (std::vector<int>{15, 5, 16}));
    // The list above already reports a wrong count; this keeps entry 3 from being read when it was
    // not filled.
    if (late.count == 3) {
        EXPECT_EQ(late.kind[2][3] / 10, 2);
        EXPECT_FLOAT_EQ(late.x[2][3], right.ex);
    }
}

TEST(HlCutLineArc, NoMeeting)
{
    const Arc right = arcOf(0, 0, 100, -20, 20);
    // The rows miss in different ways: 100.2 is past the band's edge at 100.1, the second line
    // stops at radius 50, the third meets the circle at 180 degrees, and the last point is on the
    // circle but 5 degrees past the arc's end.
    struct Case {
        const char *name;
        float x0, y0, x1, y1;
    } cases[] = {
        {"beyond the outer band", 100.2f, -50, 100.2f, 50},
        {"inside the inner band", -50, 0, 50, 0},
        {"crossing the circle off the arc", -150, 0, -50, 0},
        {"a point off the widened sector", float(100 * std::cos(25 * kDeg)),
         float(100 * std::sin(25 * kDeg)), float(100 * std::cos(25 * kDeg)),
         float(100 * std::sin(25 * kDeg))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lineArc(c.x0, c.y0, c.x1, c.y1, right).count, 0) << c.name;
}
