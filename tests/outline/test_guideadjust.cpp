/*
 * Checks how points are pulled onto guidelines and how the crossings of guidelines are collected.
 * The fixture holds one guideline set, filled with defaults before each test and cleared after it;
 * tests that need a second set of lines clear it and apply the defaults again. Adjusting takes two
 * steps, since the mode that snaps to crossings needs a table prepared first, while the other
 * modes run with a null one.
 */
#include "rwbguideadjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct GuideAdjustTest : ::testing::Test {
    ZovGuidelines set{};
    void SetUp() override { guidelines_defaults(&set); }
    void TearDown() override { guidelines_clear(&set); }
    std::vector<std::pair<float, float>> crossings(int capacity, int *status)
    {
        // One slot more than the capacity keeps its -1, which shows a write past the end.
        std::vector<float> xs(size_t(capacity) + 1, -1), ys(size_t(capacity) + 1, -1);
        int32_t count = 0;
        *status = guidelines_intersections(&set, xs.data(), ys.data(), capacity, &count);
        EXPECT_EQ(xs[size_t(capacity)], -1) << "written past the capacity";
        std::vector<std::pair<float, float>> r;
        for (int i = 0; i < count; ++i)
            r.emplace_back(xs[size_t(i)], ys[size_t(i)]);
        return r;
    }
    void addDiagonal(float x, float y, double degrees)
    {
        // Fills the entry directly, because the direction is given here as an angle, kept in
        // radians, and not by a second point.
        ZovGuideline d{};
        d.kind = GUIDELINE_DIAGONAL;
        d.a = x;
        d.b = y;
        d.angle = degrees * M_PI / 180;
        guidelines_add(&set, &d);
    }
};

TEST_F(GuideAdjustTest, DefaultsAndModes)
{
    ZovGlAdjustParam p{};
    gladjust_defaults(&p);
    EXPECT_EQ(p.mode, 3);
    EXPECT_EQ(p.includeFontLines, 0);
    EXPECT_EQ(p.group, 0);
    EXPECT_EQ(p.referenceX, -100000.0f);
    EXPECT_EQ(p.referenceY, -100000.0f);
    gladjust_defaults(nullptr);

    guidelines_add_horizontal(&set, 100);
    guidelines_add_vertical(&set, 50);
    // In mode 3 the point (60, 95) is 10 from the vertical and 5 from the horizontal, so it moves
    // to y = 100.
    struct Case {
        int mode;
        float x, y, ex, ey;
    } cases[] = {
        {1, 60, 95, 50, 95},   // horizontal adjust: onto the vertical only
        {2, 60, 95, 60, 100},  // vertical adjust: onto the horizontal only
        {3, 60, 95, 60, 100},  // the nearer one
        {4, 900, -40, 50, 100}, // the crossing, however far
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        p.mode = c.mode;
        ZovGlIntersections *table = guidelines_adjust_prepare(&set, &p);
        EXPECT_EQ(table != nullptr, c.mode == 4);
        float x = c.x, y = c.y;
        EXPECT_EQ(guidelines_adjust_point(&x, &y, &set, &p, table), 0);
        EXPECT_FLOAT_EQ(x, c.ex);
        EXPECT_FLOAT_EQ(y, c.ey);
        guidelines_adjust_free(&table);
        EXPECT_EQ(table, nullptr);
    }
    guidelines_adjust_free(nullptr);
    // p still has mode 4 from the last case; without a table the point stays where it is and the
    // call still returns 0.
    float x = 1, y = 1;
    EXPECT_EQ(guidelines_adjust_point(&x, &y, &set, &p, nullptr), 0);
    EXPECT_EQ(x, 1);
}

TEST_F(GuideAdjustTest, Intersections)
{
    int status = -1;
    // Two parallel lines never cross, and finding nothing is still status 0.
    addDiagonal(0, 0, 30);
    addDiagonal(0, 100, 30);
    EXPECT_TRUE(crossings(500, &status).empty());
    EXPECT_EQ(status, 0);

    // A parabola from (0, 0) to (400, 0) through its control point (200,
    // 200) crosses y = 50 twice.
    guidelines_clear(&set);
    guidelines_defaults(&set);
    guidelines_add_parabolic(&set, 0, 0, 1, 1, 400, 0, 1, -1);
    guidelines_add_horizontal(&set, 50);
    auto points = crossings(500, &status);
    ASSERT_EQ(points.size(), 2u);
    for (const auto &[x, y] : points)
        EXPECT_NEAR(y, 50, 1e-3);
    // The curve is symmetric about x = 200, so the two crossings add up to 400.
    EXPECT_NEAR(points[0].first + points[1].first, 400, 0.5);

    // A flat diagonal starting right of the parabola and running away from
    // it meets nothing; started left of it, it meets the parabola.
    guidelines_clear(&set);
    guidelines_defaults(&set);
    guidelines_add_parabolic(&set, 0, 0, 1, 1, 400, 0, 1, -1);
    addDiagonal(500, 50, 0);
    EXPECT_TRUE(crossings(500, &status).empty());
    // The diagonal at 500 is still in the set but lies on the same level and adds no crossing.
    addDiagonal(-500, 50, 0);
    EXPECT_EQ(crossings(500, &status).size(), 2u);
}

TEST_F(GuideAdjustTest, FullTableKeepsTheFirstInPassOrder)
{
    // 30 by 30 lines cross 900 times, more than the table's 500 places.
    for (int i = 0; i < 30; ++i) {
        guidelines_add_horizontal(&set, float(i));
        guidelines_add_vertical(&set, float(100 + i));
    }
    int status = -1;
    const auto points = crossings(GLADJUST_INTERSECTION_CAPACITY, &status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(points.size(), 500u);
    EXPECT_EQ(points[0], std::make_pair(100.0f, 0.0f));
    // Horizontals form the outer pass and verticals the inner one: entry 499 is vertical 499 % 30
    // = 19 and horizontal 499 / 30 = 16, so (119, 16).
    EXPECT_EQ(points[499], std::make_pair(100.0f + 499 % 30, float(499 / 30)));

    float xs[2], ys[2];
    int count = 0;
    // The parabola from (0, 0) to (400, 0) once more, filled in by hand. With room for one
    // crossing the call returns 2 and keeps the first; with parallel tangents there is no control
    // point and it returns 1.
    ZovGuideline parabola{};
    parabola.kind = GUIDELINE_PARABOLIC;
    parabola.c = 400;
    parabola.t1.x = parabola.t1.y = 1;
    parabola.t2x = -1;
    parabola.t2y = 1;
    EXPECT_EQ(parabola_line_intersections(-1000, 50, 1000, 50, &parabola, xs, ys, 1, &count), 2);
    EXPECT_EQ(count, 1);
    parabola.t2x = 1;
    count = 0;
    EXPECT_EQ(parabola_line_intersections(-1000, 50, 1000, 50, &parabola, xs, ys, 2, &count), 1);
    EXPECT_EQ(count, 0);

    const float px = 3, py = 4;
    // The last two candidates both coincide with the point, and the earlier index wins.
    const float tx[] = {0, 3, 3}, ty[] = {0, 4, 4};
    float d = 0;
    EXPECT_EQ(nearestguide(&px, &py, tx, ty, 3, &d), 1);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(nearestguide(&px, &py, tx, ty, 0, &d), -1);
    EXPECT_EQ(d, -1);
}

} // namespace
