/*
 * Runs the small geometry routines on tables of hand-worked cases: crossing lines and segments,
 * the foot of a perpendicular, rotating a range of an array, and fitting a cubic to a circular
 * arc. The routines take their inputs by pointer and hand results back through pointers, so each
 * value has to sit in a variable before the call. Outputs that may stay unwritten start from
 * marker values such as 99, which lets a check tell an untouched output from a computed one.
 */
#include "rwblines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Seg {
    float x1, y1, x2, y2;
};

} // namespace

TEST(LinePrimitives, LineIntersect)
{
    // Status 0 means one crossing, written to x and y. 1 means parallel and farther apart than
    // tol, 2 and 3 mean the same vertical or horizontal line within tol, and -1 or -2 names the
    // first or second line as a single point or not finite. With tol 0.1, horizontals 0.05 apart
    // count as the same line (3) and those 1 apart as parallel (1).
    struct Case {
        const char *what;
        Seg a, b;
        float tol;
        int status;
    } cases[] = {
        {"diagonals", {0, 0, 2, 2}, {0, 2, 2, 0}, 0.1f, 0},
        {"vertical with horizontal", {1, -5, 1, 5}, {-3, 2, 7, 2}, 0.1f, 0},
        {"both steep", {0, 0, 1, 10}, {2, 0, 0, 10}, 0.1f, 0},
        {"both flat", {0, 0, 10, 1}, {0, 2, 10, 0}, 0.1f, 0},
        {"flat then steep", {-4, 1, 6, 3}, {2, -7, 3, 8}, 0.1f, 0},
        {"same horizontal line", {0, 3, 5, 3}, {7, 3, 9, 3}, 0.1f, 3},
        {"same vertical line", {3, 0, 3, 5}, {3, 7, 3, 9}, 0.1f, 2},
        {"horizontal 0.05 apart", {0, 0, 5, 0}, {0, 0.05f, 5, 0.05f}, 0.1f, 3},
        {"horizontal 1 apart", {0, 0, 5, 0}, {0, 1, 5, 1}, 0.1f, 1},
        {"vertical 1 apart", {0, 0, 0, 5}, {1, 0, 1, 5}, 0.1f, 1},
        {"first line a point", {2, 2, 2, 2}, {0, 0, 1, 1}, 0.1f, -1},
        {"second line a point", {0, 0, 1, 1}, {4, 4, 4, 4}, 0.1f, -2},
        {"first line not finite", {kNaN, 0, 1, 1}, {0, 1, 1, 0}, 0.1f, -1},
        {"second line not finite", {0, 0, 1, 1}, {0, 1, INFINITY, 0}, 0.1f, -2},
    };
    const float eps = 0.0001f;
    for (const Case &c : cases) {
        float x = 99, y = 99;
        int status = 42;
        lineintersect(&c.a.x1, &c.a.y1, &c.a.x2, &c.a.y2, &c.b.x1, &c.b.y1, &c.b.x2, &c.b.y2, &eps,
                      &c.tol, &x, &y, &status);
        EXPECT_EQ(status, c.status) << c.what;
        // Without a crossing, x and y must keep their markers, and there is no point to compute
        // below.
        if (c.status != 0) {
            EXPECT_EQ(x, 99) << c.what;
            EXPECT_EQ(y, 99) << c.what;
            continue;
        }
        // The crossing from the determinant form, independent of slopes.
        const double d1x = c.a.x2 - c.a.x1, d1y = c.a.y2 - c.a.y1;
        const double d2x = c.b.x2 - c.b.x1, d2y = c.b.y2 - c.b.y1;
        const double den = d1x * d2y - d1y * d2x;
        // For the diagonals d1 is (2, 2) and d2 is (2, -2), so den is -8 and s is -4 / -8 = 0.5,
        // half way along the first line at (1, 1).
        const double s = ((c.b.x1 - c.a.x1) * d2y - (c.b.y1 - c.a.y1) * d2x) / den;
        EXPECT_NEAR(x, c.a.x1 + s * d1x, 1e-4) << c.what;
        EXPECT_NEAR(y, c.a.y1 + s * d1y, 1e-4) << c.what;
    }
}

TEST(LinePrimitives, SegmentIntersect)
{
    // The status tells where the segments meet: 2 inside both, 3 or 4 at the first one's start or
    // end, 5 or 7 at the second one's start or end, 8 to 11 where two ends meet. 6 is an overlap,
    // 1 is parallel but within the box tolerance, 0 is no contact and -1 a segment without length.
    // Where no point is reported, x and y stay 99.
    struct Case {
        const char *what;
        Seg a, b;
        int status;
        float x, y;
    } cases[] = {
        {"crossing at the middles", {0, 0, 2, 2}, {0, 2, 2, 0}, 2, 1, 1},
        {"ends on the other's interior", {0, -1, 0, 0}, {-1, 0, 1, 0}, 4, 0, 0},
        {"starts on the other's interior", {0, 0, 0, -1}, {-1, 0, 1, 0}, 3, 0, 0},
        {"second starts on the first", {-1, 0, 1, 0}, {0, 0, 0, 1}, 5, 0, 0},
        {"second ends on the first", {-1, 0, 1, 0}, {0, 1, 0, 0}, 7, 0, 0},
        {"start meets start", {1, 0, 0, 0}, {1, 0, 1, 1}, 8, 1, 0},
        {"end meets start", {0, 0, 1, 0}, {1, 0, 1, 1}, 9, 1, 0},
        {"start meets end", {1, 0, 0, 0}, {1, 1, 1, 0}, 10, 1, 0},
        {"end meets end", {0, 0, 1, 0}, {1, 1, 1, 0}, 11, 1, 0},
        {"lines cross beyond segment 1", {0, 0, 1, 1}, {0, 3, 3, 0}, 0, 99, 99},
        {"beyond segment 1 within boxtol", {0, 0, 1, 1}, {0, 2.1f, 2.1f, 0}, 4, 1.05f, 1.05f},
        {"boxes apart", {0, 0, 1, 0}, {2, -1, 2, 1}, 0, 99, 99},
        {"short segment upward: end wins", {0, -0.05f, 0, 0.05f}, {-1, 0, 1, 0}, 4, 0, 0},
        {"short segment downward: start wins", {0, 0.05f, 0, -0.05f}, {-1, 0, 1, 0}, 3, 0, 0},
        {"overlap, end of segment 1 inside", {0, 0, 4, 0}, {2, 0, 6, 0}, 6, 4, 0},
        {"overlap, segment 2 inside", {0, 0, 4, 0}, {1, 0, 3, 0}, 6, 3, 0},
        {"overlap, both reversed", {4, 0, 0, 0}, {6, 0, 2, 0}, 6, 2, 0},
        {"overlap, first reversed", {4, 0, 0, 0}, {1, 0, 3, 0}, 6, 3, 0},
        {"overlap, vertical", {0, 0, 0, 4}, {0, 1, 0, 3}, 6, 0, 3},
        {"parallel within the box", {0, 0, 4, 0}, {0, 0.05f, 4, 0.05f}, 1, 99, 99},
        {"parallel beyond the box", {0, 0, 4, 0}, {0, 1, 4, 1}, 0, 99, 99},
        {"a point", {1, 1, 1, 1}, {0, 0, 2, 2}, -1, 99, 99},
    };
    // boxtol lets a segment reach a little past its ends: a crossing at (1.05, 1.05) is 0.05
    // beyond the end (1, 1) and gives 4, while one at (1.5, 1.5) gives 0. tol decides whether
    // parallel lines coincide, so a gap of 0.05 is 1 and not 6.
    const float eps = 0.0001f, tol = 0.01f, boxtol = 0.1f;
    for (const Case &c : cases) {
        float x = 99, y = 99;
        int status = 42;
        segintersect(&c.a.x1, &c.a.y1, &c.a.x2, &c.a.y2, &c.b.x1, &c.b.y1, &c.b.x2, &c.b.y2, &eps,
                     &tol, &boxtol, &x, &y, &status);
        EXPECT_EQ(status, c.status) << c.what;
        // For an overlap the expected point is the second segment's end if it lies on the first,
        // otherwise the first segment's end: x from 0 to 4 against 2 to 6 gives 4, against 1 to 3
        // gives 3.
        EXPECT_NEAR(x, c.x, 1e-5) << c.what;
        EXPECT_NEAR(y, c.y, 1e-5) << c.what;
    }
}

TEST(LinePrimitives, PerpendicularFoot)
{
    // dist is signed, positive when the point lies left of the direction from A to B. where is 0
    // for a foot on the segment, 1 before A and 2 beyond B. With A and B both at (1, 1) the
    // direction is taken as (1, 0), so (3, 4) has its foot at (3, 1), beyond B.
    struct Case {
        const char *what;
        float px, py, ax, ay, bx, by;
        float dist, fx, fy;
        int where;
    } cases[] = {
        {"left of the segment", 2, 3, 0, 0, 4, 0, 3, 2, 0, 0},
        {"right of the segment", 1, -2, 0, 0, 4, 0, -2, 1, 0, 0},
        {"beyond B", 7, 1, 0, 0, 4, 0, 1, 7, 0, 2},
        {"before A", -2, -1, 0, 0, 4, 0, -1, -2, 0, 1},
        {"on A", 1, 1, 1, 1, 1, 5, 0, 1, 1, 0},
        {"diagonal", 0, 2, 0, 0, 2, 2, std::sqrt(2.0f), 1, 1, 0},
        {"A and B one point: direction (1, 0)", 3, 4, 1, 1, 1, 1, 3, 3, 1, 2},
    };
    for (const Case &c : cases) {
        float dist, ux, uy, fx, fy;
        int where = 42;
        perpfoot(&c.px, &c.py, &c.ax, &c.ay, &c.bx, &c.by, &dist, &ux, &uy, &fx, &fy, &where);
        EXPECT_NEAR(dist, c.dist, 1e-5) << c.what;
        EXPECT_NEAR(fx, c.fx, 1e-5) << c.what;
        EXPECT_NEAR(fy, c.fy, 1e-5) << c.what;
        EXPECT_EQ(where, c.where) << c.what;
    }
}

TEST(LinePrimitives, RotateRanges)
{
    // The range includes first and last; the element at n moves to first and those before it wrap
    // round to the end. The arrays hold their own indices, so range 1 to 5 with n 2 reads 2 3 4 5
    // 1. Six elements shifted by 2 or 3 fall into two or three separate cycles, the greatest
    // common divisor of length and shift, and following just one cycle would leave elements
    // unmoved.
    struct Case {
        const char *what;
        int first, last, n;
        std::vector<int> after;
    } cases[] = {
        {"n at first: unchanged", 1, 5, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"n beyond last: unchanged", 1, 5, 6, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"n before first: unchanged", 3, 5, 2, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"by one", 1, 5, 2, {0, 2, 3, 4, 5, 1, 6, 7}},
        {"last comes first", 1, 5, 5, {0, 5, 1, 2, 3, 4, 6, 7}},
        {"two cycles", 0, 5, 2, {2, 3, 4, 5, 0, 1, 6, 7}},
        {"three cycles", 0, 5, 3, {3, 4, 5, 0, 1, 2, 6, 7}},
        {"whole array", 0, 7, 3, {3, 4, 5, 6, 7, 0, 1, 2}},
        {"two elements", 6, 7, 7, {0, 1, 2, 3, 4, 5, 7, 6}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> s = {0, 1, 2, 3, 4, 5, 6, 7};
        std::vector<float> f = {0, 1, 2, 3, 4, 5, 6, 7};
        irotate(&c.first, &c.last, &c.n, s.data());
        frotate(&c.first, &c.last, &c.n, f.data());
        EXPECT_EQ(std::vector<int>(s.begin(), s.end()), c.after) << c.what;
        EXPECT_EQ(std::vector<int>(f.begin(), f.end()), c.after) << c.what;
    }
}

TEST(LinePrimitives, ArcFit)
{
    const float k = 4.0f / 3.0f * std::tan(float(M_PI) / 8); // quarter-circle handle
    // r is negative for a clockwise arc. k is about 0.5523, so the quarter from (1, 0) to (0, 1)
    // has its handles at (1, 0.5523) and (0.5523, 1). With the start tangent along the chord, the
    // handles fall on the end points.
    struct Case {
        const char *what;
        float x1, y1, x2, y2, t1x, t1y, cx, cy, r;
        float c1x, c1y, c2x, c2y;
    } cases[] = {
        {"quarter counterclockwise", 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, k, k, 1},
        {"quarter clockwise", 0, 1, 1, 0, 1, 0, 0, 0, -1, k, 1, 1, k},
        {"quarter of radius 100 off the origin", 200, 100, 100, 200, 0, 1, 100, 100, 100, 200,
         100 + 100 * k, 100 + 100 * k, 200},
        {"tangent along the chord", 0, 0, 10, 0, 1, 0, 5, -100, 100, 0, 0, 10, 0},
    };
    for (const Case &c : cases) {
        float c1x, c1y, c2x, c2y;
        // The end tangent is passed as (0, 0), yet the rows expect a full second handle, so the
        // direction at the end has to be found without it.
        const float t2 = 0;
        arcfit(&c.x1, &c.y1, &c.x2, &c.y2, &c.t1y, &t2, &c.t1x, &t2, &c.cx, &c.cy, &c.r, &c1x,
               &c1y, &c2x, &c2y);
        // The tolerance scales with the radius, 0.01 for radius 100, and fabs keeps it positive
        // for clockwise arcs.
        const float tol = 1e-4f * std::fabs(c.r);
        EXPECT_NEAR(c1x, c.c1x, tol) << c.what;
        EXPECT_NEAR(c1y, c.c1y, tol) << c.what;
        EXPECT_NEAR(c2x, c.c2x, tol) << c.what;
        EXPECT_NEAR(c2y, c.c2y, tol) << c.what;
    }
}

TEST(LinePrimitives, ArcFitFollowsTheCircle)
{
    // Arcs of 30 to 120 degrees on a circle of radius 50: the cubic's middle
    // and its thirds stay on the circle within the cubic's known error.
    for (float deg : {30.0f, 60.0f, 90.0f, 120.0f}) {
        const float a = deg * float(M_PI) / 180, r = 50;
        const float x1 = r, y1 = 0, x2 = r * std::cos(a), y2 = r * std::sin(a);
        const float t1x = 0, t1y = 1, t2x = -std::sin(a), t2y = std::cos(a), cx = 0, cy = 0;
        float c1x, c1y, c2x, c2y;
        // The tangents go in as both y components, then both x components; swapping them would
        // still compile.
        arcfit(&x1, &y1, &x2, &y2, &t1y, &t2y, &t1x, &t2x, &cx, &cy, &r, &c1x, &c1y, &c2x, &c2y);
        for (float t : {0.25f, 0.5f, 0.75f}) {
            const float u = 1 - t;
            const float bx = u * u * u * x1 + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x2;
            const float by = u * u * u * y1 + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y2;
            // The centre is the origin, so the distance of the curve point from it is compared
            // with r directly, with 0.1 allowed on radius 50.
            EXPECT_NEAR(std::hypot(bx, by), r, 0.002f * r) << deg << " at " << t;
        }
    }
}

TEST(LinePrimitives, ArcFitDegenerateInputStaysFinite)
{
    // No circle of radius 2 can span a chord of 10, and the other rows lack a radius or a chord.
    // Only finite handles are required, not particular positions.
    struct Case {
        const char *what;
        float x1, y1, x2, y2, r;
    } cases[] = {
        {"radius below the half chord", 0, 0, 10, 0, 2},
        {"zero radius", 0, 0, 10, 0, 0},
        {"one point", 3, 3, 3, 3, 5},
    };
    for (const Case &c : cases) {
        const float t1x = 0, t1y = 1, t2 = 0, cx = 5, cy = -1;
        // Starting from NaN makes an output that is never written fail the check too.
        float c1x = kNaN, c1y = kNaN, c2x = kNaN, c2y = kNaN;
        arcfit(&c.x1, &c.y1, &c.x2, &c.y2, &t1y, &t2, &t1x, &t2, &cx, &cy, &c.r, &c1x, &c1y,
               &c2x, &c2y);
        EXPECT_TRUE(std::isfinite(c1x) && std::isfinite(c1y)) << c.what;
        EXPECT_TRUE(std::isfinite(c2x) && std::isfinite(c2y)) << c.what;
    }
}
