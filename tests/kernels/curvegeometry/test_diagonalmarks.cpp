/*
 * Checks how diagonal segments get marked in a contour run, along with two small helpers for side
 * and sign. Each marking test builds a closed run whose last point repeats the first, has fkhzr_
 * fill the contour table, then passes that table to diagmark, which changes the point types in
 * place.
 */
#include "curvefixtures.h"
#include "diagonalmarks.h"

#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DiagonalMarks, SegmentsNearFortyFiveDegrees)
{
    // tol is in degrees: 42 is 3 off the diagonal and passes a tolerance of 5, while 39 is 6 off
    // and fails.
    struct Case {
        float dx, dy;
        int type3;
        float tol;
        bool marked;
        const char *what;
    } cases[] = {
        {100 * std::cos(42 * 0.017453293f), 100 * std::sin(42 * 0.017453293f), 13, 5, true,
         "42 degrees"},
        {100 * std::cos(48 * 0.017453293f), 100 * std::sin(48 * 0.017453293f), 15, 5, true,
         "48 degrees to a tangent point"},
        {100 * std::cos(39 * 0.017453293f), 100 * std::sin(39 * 0.017453293f), 13, 5, false,
         "39 degrees"},
        {100, 100, 13, 5, true, "exactly 45 degrees"},
        {-100, 100, 13, 1, true, "exactly 135 degrees"},
        {100, 0, 13, 5, false, "horizontal"},
        {100, 100, 14, 5, false, "corner to curve point"},
    };
    for (const Case &c : cases) {
        CurveRun r;
        const float x3 = 1000 + c.dx;
        // Only the segment from point 2 to point 3 varies; the others stay horizontal or vertical,
        // so no other point can gain a mark.
        r.add(12, 0, 0).add(13, 1000, 0).add(c.type3, x3, c.dy).add(13, x3, 2000);
        r.add(13, 0, 2000).add(13, 0, 0);
        int16_t table[8];
        const int n = r.count(), capacity = 8;
        int status = -1;
        // This must come before diagmark, which gets no point count and relies on the table;
        // status 0 is required first.
        fkhzr_(r.types.data(), r.x.data(), r.y.data(), &n, table, &capacity, &status);
        ASSERT_EQ(status, 0);
        diagmark(r.types.data(), r.x.data(), r.y.data(), table, &c.tol);
        // A mark adds 1000 and keeps the type readable, so 15 becomes 1015.
        const int16_t expected[] = {12, int16_t(c.marked ? 1013 : 13),
                                    int16_t(c.marked ? 1000 + c.type3 : c.type3), 13, 13, 13};
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(r.types[i], expected[i]) << c.what << " point " << i + 1;
    }
}

TEST(DiagonalMarks, ClosingSegmentIsWalkedOverTheStart)
{
    // The diagonal runs from the closing copy of the start to point 2.
    CurveRun r;
    r.add(12, 0, 0).add(13, 100, 100).add(13, 100, 500).add(13, 0, 500).add(13, 0, 0);
    int16_t table[8];
    const int n = r.count(), capacity = 8;
    int status = -1;
    fkhzr_(r.types.data(), r.x.data(), r.y.data(), &n, table, &capacity, &status);
    const float tol = 2;
    diagmark(r.types.data(), r.x.data(), r.y.data(), table, &tol);
    // The mark lands on the closing copy, point 5, while the start keeps its plain 12.
    const int16_t expected[] = {12, 1013, 13, 13, 1013};
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(r.types[i], expected[i]) << i + 1;
}

TEST(DiagonalMarks, SideAndSign)
{
    // Points in line with the origin give 0, whether on opposite sides of it or the same side.
    struct Side {
        float ax, ay, bx, by;
        int side;
    } sides[] = {{10, 0, 0, 10, -1}, {0, 10, 10, 0, 1}, {5, 5, -3, -3, 0}, {2, 2, 4, 4, 0}};
    const float ox = 0, oy = 0;
    for (const Side &s : sides)
        EXPECT_EQ(turnside(&s.ax, &s.ay, &ox, &oy, &s.bx, &s.by), s.side) << s.ax << "," << s.ay;
    // The result has the size of a and the sign of b, with a zero b counting as positive: -3 and 0
    // give 3.
    struct Sign {
        float a, b;
        double result;
    } signs[] = {{-3, 0, 3}, {3, -0.5f, -3}, {-2.5f, 7, 2.5}, {0, -1, -0.0}};
    for (const Sign &s : signs)
        EXPECT_EQ(signof(&s.a, &s.b), s.result) << s.a << " " << s.b;
}
