// The line-arc and arc-arc cut kernels of the hidden-lines core.
#include "hlfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const double kDeg = 3.14159265358979323846 / 180;

struct Arc {
    float sx, sy, ex, ey, cx, cy, r;
};

// The arc of radius |r| about (cx, cy) from angle a0 to a1 (degrees); a
// positive r runs counterclockwise.
Arc arcOf(float cx, float cy, float r, double a0, double a1)
{
    const float R = std::fabs(r);
    return {cx + R * float(std::cos(a0 * kDeg)), cy + R * float(std::sin(a0 * kDeg)),
            cx + R * float(std::cos(a1 * kDeg)), cy + R * float(std::sin(a1 * kDeg)), cx, cy, r};
}

HlCutResult lineArc(float x0, float y0, float x1, float y1, const Arc &a)
{
    HlCutResult r;
    r.count = -1;
    hl_cut_line_arc(&x0, &y0, &x1, &y1, &a.sx, &a.sy, &a.ex, &a.ey, &a.cx, &a.cy, &a.r, &r);
    return r;
}

std::vector<int> codes(const HlCutResult &r)
{
    return std::vector<int>(r.code + 1, r.code + 1 + std::max(r.count, 0));
}

std::vector<int> zones(const HlCutResult &r)
{
    return std::vector<int>(r.zone + 1, r.zone + 1 + std::max(r.count, 0));
}

} // namespace

TEST(HlCutLineArc, Figures)
{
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
            const float rad = std::hypot(r.x[2][k] - c.arc.cx, r.y[2][k] - c.arc.cy);
            if (r.kind[2][k] % 10 <= 2 && c.arc.r != 50)
                EXPECT_NEAR(rad, std::fabs(c.arc.r), 0.11f) << k;
        }
    }
    // The two crossings of the vertical line x = 95 and their positions.
    const HlCutResult two = lineArc(95, -50, 95, 50, right);
    ASSERT_EQ(two.count, 6);
    const float h = std::sqrt(100.0f * 100 - 95.0f * 95);
    EXPECT_NEAR(two.y[1][2], -h, 1e-3f);
    EXPECT_NEAR(two.y[1][5], h, 1e-3f);
    EXPECT_NEAR(two.pos[1][2], 50 - h, 1e-3f);
    EXPECT_EQ(two.kind[1][1], 2);
    EXPECT_EQ(two.kind[1][3], 1);
    // The line's exit moved to its end.
    const HlCutResult ends = lineArc(50, 0, 100, 0, right);
    ASSERT_EQ(ends.count, 3);
    EXPECT_EQ(ends.kind[1][3] / 10, 2);
    EXPECT_FLOAT_EQ(ends.pos[1][3], 50);
    // A zone of at most 0.2 round the point's foot.
    const HlCutResult foot = lineArc(0, 0, 10, 0, {5, 0.05f, 5, 0.05f, 5, -50, 50});
    ASSERT_EQ(foot.count, 2);
    EXPECT_NEAR(foot.pos[1][1], 5 - std::sqrt(0.01f - 0.0025f), 1e-4f);
    EXPECT_NEAR(foot.pos[1][2], 5 + std::sqrt(0.01f - 0.0025f), 1e-4f);
    EXPECT_EQ(foot.kind[2][1], 11);
    // A crossing 0.03 before the arc's end moves the arc's exit onto it.
    const double a = 20 - 0.03 / 100 / kDeg;
    const HlCutResult late =
        lineArc(float(90 * std::cos(a * kDeg)), float(90 * std::sin(a * kDeg)),
                float(110 * std::cos(a * kDeg)), float(110 * std::sin(a * kDeg)), right);
    EXPECT_EQ(codes(late), (std::vector<int>{15, 5, 16}));
    if (late.count == 3) {
        EXPECT_EQ(late.kind[2][3] / 10, 2);
        EXPECT_FLOAT_EQ(late.x[2][3], right.ex);
    }
}

TEST(HlCutLineArc, NoMeeting)
{
    const Arc right = arcOf(0, 0, 100, -20, 20);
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

namespace {

HlCutResult arcArc(const Arc &a, const Arc &b)
{
    HlCutResult r;
    r.count = -1;
    hl_cut_arc_arc(&a.sx, &a.sy, &a.ex, &a.ey, &a.cx, &a.cy, &a.r, &b.sx, &b.sy, &b.ex, &b.ey,
                   &b.cx, &b.cy, &b.r, &r);
    return r;
}

double angleOf(const HlCutResult &r, int s, int k, const Arc &a)
{
    return std::atan2(r.y[s][k] - a.cy, r.x[s][k] - a.cx) / kDeg;
}

} // namespace

TEST(HlCutArcArc, Figures)
{
    // Two circles crossing at a good angle, both crossings on both arcs.
    const Arc big = arcOf(0, 0, 10, -90, 90), small = {12, 5, 12, -5, 12, 0, 5};
    const HlCutResult r = arcArc(big, small);
    EXPECT_EQ(codes(r), (std::vector<int>{10, 1, 11, 10, 1, 11}));
    EXPECT_EQ(zones(r), (std::vector<int>{1, 2, 1, 3, 4, 3}));
    if (r.count == 6) {
        EXPECT_NEAR(r.x[1][2], 9.125f, 1e-3f);
        EXPECT_NEAR(r.y[1][2], 4.091f, 1e-3f);
        EXPECT_NEAR(r.x[1][1], 9.166f, 1e-3f);
        EXPECT_NEAR(r.y[1][1], 3.997f, 1e-3f);
        EXPECT_EQ(r.kind[1][1], 1);
        EXPECT_NEAR(r.x[1][3], 9.083f, 1e-3f);
        EXPECT_NEAR(r.y[1][3], 4.183f, 1e-3f);
        EXPECT_EQ(r.kind[1][3], 2);
        EXPECT_NEAR(r.x[1][5], 9.125f, 1e-3f);
        EXPECT_NEAR(r.y[1][5], -4.091f, 1e-3f);
        EXPECT_FLOAT_EQ(r.x[2][2], r.x[1][2]);
    }
    // Only the upper half of the small circle: one zone.
    const HlCutResult one = arcArc(big, {12, 5, 7, 0, 12, 0, 5});
    EXPECT_EQ(codes(one), (std::vector<int>{10, 1, 11}));

    // Two arcs of one circle: a touch zone over their common part, lengthened
    // by 0.1 at the free ends.
    const Arc a1 = arcOf(0, 0, 10, 0, 60), a2 = arcOf(0, 0, 10, 30, 90);
    const HlCutResult same = arcArc(a1, a2);
    ASSERT_EQ(codes(same), (std::vector<int>{15, 16}));
    EXPECT_NEAR(angleOf(same, 1, 1, a1), 29.43, 0.01);
    EXPECT_EQ(same.kind[1][1], 3);
    EXPECT_EQ(same.kind[1][2], 24);
    EXPECT_FLOAT_EQ(same.x[1][2], a1.ex);
    EXPECT_EQ(same.kind[2][1], 13);
    EXPECT_FLOAT_EQ(same.pos[2][1], 0);
    EXPECT_NEAR(angleOf(same, 2, 2, a2), 60.57, 0.01);
    EXPECT_EQ(same.kind[2][2], 4);

    // Circles touching from outside within 0.1: one touch zone, no crossing.
    const HlCutResult touch = arcArc(arcOf(0, 0, 10, -30, 30), arcOf(15.05f, 0, 5, 150, 210));
    EXPECT_EQ(codes(touch), (std::vector<int>{15, 16}));
    // A clockwise arc gives the same zones.
    const HlCutResult cw = arcArc(big, {12, -5, 12, 5, 12, 0, -5});
    EXPECT_EQ(codes(cw), (std::vector<int>{10, 1, 11, 10, 1, 11}));

    // An arc reduced to a point within 0.1 of the other's circle (its
    // centre, as a biarc leaves it, within reach).
    const float px = 10.05f * float(std::cos(10 * kDeg)), py = 10.05f * float(std::sin(10 * kDeg));
    const HlCutResult pt =
        arcArc(arcOf(0, 0, 10, -30, 30), {px, py, px, py, px / 2, py / 2, 5.025f});
    ASSERT_EQ(codes(pt), (std::vector<int>{15, 16}));
    EXPECT_EQ(pt.kind[2][1], 11);
    EXPECT_EQ(pt.kind[2][2], 22);
    EXPECT_LT(std::hypot(pt.x[1][2] - pt.x[1][1], pt.y[1][2] - pt.y[1][1]), 0.2f);
}

TEST(HlCutArcArc, NoMeeting)
{
    const Arc a = arcOf(0, 0, 10, -30, 30);
    struct Case {
        const char *name;
        Arc b;
    } cases[] = {
        {"concentric, radii 0.1 apart", arcOf(0, 0, 10.1f, -30, 30)},
        {"circles 0.1 apart", arcOf(15.1f, 0, 5, 150, 210)},
        {"nested with room", arcOf(2, 0, 5, -30, 30)},
        {"circle crossings off the arcs", arcOf(0, 18, 10, 200, 260)},
        {"a point off the widened ends", {8.19f, 5.74f, 8.19f, 5.74f, 4, 3, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(arcArc(a, c.b).count, 0) << c.name;
}

// Coincident, zero-length, degenerate and non-finite pieces: every kernel
// gives a result record of 0 to 6 results and nothing else.
TEST(HlCutKernels, DegenerateInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    const float v[] = {0, 1, 10, -10, 1e-7f, 1e30f, nan, inf};
    int calls = 0;
    for (float a : v)
        for (float b : v) {
            const Arc arcs[] = {{a, 0, b, 0, 0, 0, a}, {0, a, 0, a, b, b, 10}, {a, b, a, b, a, b, 0},
                                {10, 0, 0, 10, 0, 0, b}};
            for (const Arc &p : arcs)
                for (const Arc &q : arcs) {
                    const HlCutResult rs[] = {lineArc(p.sx, p.sy, p.ex, p.ey, q), arcArc(p, q)};
                    HlCutResult ll;
                    hl_cut_line_line(&p.sx, &p.sy, &p.ex, &p.ey, &q.sx, &q.sy, &q.ex, &q.ey, &ll);
                    for (const HlCutResult &r : {rs[0], rs[1], ll}) {
                        ASSERT_GE(r.count, 0);
                        ASSERT_LE(r.count, 6);
                    }
                    calls += 3;
                }
        }
    EXPECT_EQ(calls, 3 * 64 * 16);
}
