/*
 * Checks small outline helpers, from angle folding and line cuts to contour lookup, against values
 * worked out by hand. The tests are independent: most walk a table of cases, pass the arguments by
 * pointer and compare the results. Outputs are usually preset to values no correct answer has,
 * which shows both that a result was written and that a refusing call left it alone. Point indices
 * given to the outline routines count from 1, while the C++ arrays and the contour range count
 * from 0. In the point types used here 12 starts a contour, 13 is a corner, 14 a control and 15 a
 * smooth point.
 */
#include "curvefixtures.h"
#include "smalloutlineops.h"

#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Folding adds or subtracts one turn of 6.28318: 3.5 becomes -2.78318 and -4 becomes 2.28318,
// while -3.14159 itself stays. The box call sorts each axis on its own, so corners (5, -2) and
// (-1, 7) give the low corner (-1, -2) and the high corner (5, 7).
TEST(SmallOutlineOps, AngleFoldAndBox)
{
    struct Case {
        float a, folded;
    } cases[] = {{3.5f, 3.5f - 6.28318f}, {-3.14159f, -3.14159f}, {-4, -4 + 6.28318f}, {1, 1}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(angfold(&c.a), c.folded) << c.a;
    const float x1 = 5, y1 = -2, x2 = -1, y2 = 7;
    float a, b, c, d;
    sortbox(&x1, &y1, &x2, &y2, &a, &b, &c, &d);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(d, 7);
}

// Points 1 and 10 are the same place on a closed contour, so a step must not go from one to the
// other: forward from 10 gives 2 and back from 1 gives 9. A step back from 2 names that shared
// place as 10. Direction 0 leaves the output at its preset 77.
TEST(SmallOutlineOps, NextIndexSkipsTheClosingCopy)
{
    struct Case {
        int dir, i, next;
    } cases[] = {
        {-1, 2, 10}, {1, 10, 2}, {1, 1, 2}, {-1, 1, 9}, {-1, 10, 9}, {1, 5, 6}, {-1, 5, 4}, {0, 5, 77},
    };
    for (const Case &c : cases) {
        const int first = 1, last = 10;
        int next = 77;
        nextind2(&first, &last, &c.dir, &c.i, &next);
        EXPECT_EQ(next, c.next) << c.dir << " " << c.i;
    }
}

// For a hit on a segment the index is the segment's first point, and side is 0 or 1 for the nearer
// end. Where an end point is nearest, side is -1 and the index is that point: (-30, -40) lies
// hypot(30, 40) = 50 from point 1.
TEST(SmallOutlineOps, NearestElement)
{
    // An L of corners with a curve run: 1 (0,0) -> 2 (100,0) -> 3 (100,100).
    CurveRun r;
    // The point of type -1 is a deleted one that must be passed over, so the segment after point 3
    // runs straight to point 5 at (0, 100).
    r.add(12, 0, 0).add(13, 100, 0).add(13, 100, 100).add(-1, 500, 500).add(13, 0, 100);
    struct Case {
        float qx, qy, dist;
        int index, side;
    } cases[] = {
        {40, 0, 0, 1, 0},          // on the first segment, nearer its start
        {100, 70, 0, 2, 1},        // on the second, nearer its end
        {110, 30, 10, 2, 0},       // beside the second
        {30, 103, 3, 3, -3},       // beside the segment that skips the deleted point
        {-30, -40, 50, 1, -1},     // beyond every segment end: the nearest point
        {130, 140, 50, 3, -1},
    };
    for (const Case &c : cases) {
        const int first = 1, last = r.count();
        float dist = -1;
        int index = -1, side = -9;
        nearestelement(&first, &last, r.types.data(), r.x.data(), r.y.data(), r.cdx.data(),
                       r.cdy.data(), r.clen.data(), &c.qx, &c.qy, &dist, &index, &side);
        EXPECT_NEAR(dist, c.dist, 1e-4f) << c.qx << "," << c.qy;
        // A side of -3 in the table is only a marker for this case. The query at x 30 is nearer to
        // the end at x 0, so side 1 is expected, and the index is 5 - 1 = 4 instead of the 3 in
        // the table.
        if (c.side == -3) {
            // The segment 3 -> 5 over the deleted point 4 is named by the
            // point before its end.
            EXPECT_EQ(index, 4) << c.qx;
            EXPECT_EQ(side, 1) << c.qx;
            continue;
        }
        EXPECT_EQ(index, c.index) << c.qx << "," << c.qy;
        EXPECT_EQ(side, c.side) << c.qx << "," << c.qy;
    }
}

// The search goes forward from the given index to the next 12, and the range ends just before the
// 12 after that or at the last point. From 2 it skips the rest of the first contour and finds 4 to
// 6; a lone 12 at the end gives 7 to 7.
TEST(SmallOutlineOps, ContourRange)
{
    const int16_t types[] = {13, 12, 13, 13, 12, 14, 13, 12};
    struct Case {
        int from, start, end;
    } cases[] = {{0, 1, 3}, {1, 1, 3}, {2, 4, 6}, {5, 7, 7}, {8, -1, 7}};
    for (const Case &c : cases) {
        int start = 99, end = 99;
        contourrange(8, types, c.from, &start, &end);
        EXPECT_EQ(start, c.start) << c.from;
        // With no start left the result is -1 and the end is not compared, so the 7 in that row
        // has no effect.
        if (c.start >= 0)
            EXPECT_EQ(end, c.end) << c.from;
    }
}

// Builds each query from a known parameter and offset and expects the search to give both back.
// The sign of the offset tells the side: positive is to the left of the direction of travel.
TEST(SmallOutlineOps, NearestOnCubic)
{
    const float x[] = {0, 100, 300, 400}, y[] = {0, 200, 200, 0};
    struct Case {
        float t, offset;
    } cases[] = {{0.3f, 0}, {0.7f, 0}, {0.5f, 0}, {0.2f, 15}, {0.85f, -20}};
    for (const Case &c : cases) {
        // A point on the curve at t, moved along its normal.
        const float u = 1 - c.t;
        // The cubic in Bernstein form; at t = 0.5 it gives (200, 150).
        float px = u * u * u * x[0] + 3 * u * u * c.t * x[1] + 3 * u * c.t * c.t * x[2] +
                   c.t * c.t * c.t * x[3];
        float py = u * u * u * y[0] + 3 * u * u * c.t * y[1] + 3 * u * c.t * c.t * y[2] +
                   c.t * c.t * c.t * y[3];
        // The derivative gives the tangent, (450, 0) at t = 0.5. Turned a quarter to the left and
        // divided by its length it is the unit normal, so the offset is a true distance.
        const float dx = 3 * (u * u * (x[1] - x[0]) + 2 * u * c.t * (x[2] - x[1]) +
                              c.t * c.t * (x[3] - x[2]));
        const float dy = 3 * (u * u * (y[1] - y[0]) + 2 * u * c.t * (y[2] - y[1]) +
                              c.t * c.t * (y[3] - y[2]));
        const float len = std::hypot(dx, dy);
        px += -dy / len * c.offset;
        py += dx / len * c.offset;
        float t = -1, e = -1, p = -1;
        EXPECT_EQ(nearestonseg(&px, &py, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3],
                               &t, &e, &p),
                  0);
        EXPECT_NEAR(t, c.t, 1e-4f) << c.t;
        EXPECT_NEAR(e, c.offset, 0.05f) << c.t;
        EXPECT_NEAR(p, 0, 0.05f) << c.t;
    }
}

// Smoothing turns controls about the point and keeps their distance from it. In the first case the
// directions in and out are (1, 0) and (0, 1), so the controls go to (29.3, 29.3) and (170.7,
// 170.7) on the diagonal. With one control and a fixed neighbour at (100, 200), the control goes
// straight opposite to (100, 0). A corner without allow, or a point with no control beside it, is
// refused with status 1.
TEST(SmallOutlineOps, SmoothPoint)
{
    struct Case {
        int type0;
        int prevType, nextType, allow, status;
        float inx, iny, outx, outy;
    } cases[] = {
        // A corner between two controls turned by 90 degrees: both move
        // onto the bisecting line.
        {13, 14, 14, 1, 0, -std::sqrt(0.5f), std::sqrt(0.5f), std::sqrt(0.5f), std::sqrt(0.5f)},
        {13, 14, 14, 0, 1, 0, 0, 0, 0},
        // Only the incoming neighbour is a control: it lines up with the
        // outgoing chord.
        {15, 14, 13, 0, 0, 0, 1, 0, 0},
        {15, 13, 13, 1, 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Point 3 at (100, 100); its neighbours 100 units left and up.
        CurveRun r;
        r.add(12, 0, 0).add(c.prevType, 0, 100).add(c.type0, 100, 100).add(c.nextType, 100, 200);
        r.add(13, 0, 0);
        const int i = 3, cfirst = 1, clast = 5;
        int status = -1;
        smoothpoint(r.types.data(), r.x.data(), r.y.data(), &i, &cfirst, &clast, &c.allow,
                    &status);
        EXPECT_EQ(status, c.status) << c.type0 << " " << c.allow;
        if (c.status) {
            // types is indexed from 0 while X and Y count from 1, so types[2] is point 3, and X(2)
            // and Y(4) belong to its two neighbours.
            EXPECT_EQ(r.types[2], c.type0);
            EXPECT_EQ(r.X(2), 0);
            EXPECT_EQ(r.Y(4), 200);
            continue;
        }
        EXPECT_EQ(r.types[2], 15);
        // The prev neighbour at 100 units behind, the next 100 ahead.
        EXPECT_NEAR(r.X(2), 100 + 100 * c.inx, 1e-3) << c.type0;
        EXPECT_NEAR(r.Y(2), 100 - 100 * c.iny, 1e-3) << c.type0;
        if (c.nextType == 14) {
            EXPECT_NEAR(r.X(4), 100 + 100 * c.outx, 1e-3);
            EXPECT_NEAR(r.Y(4), 100 + 100 * c.outy, 1e-3);
        } else {
            EXPECT_EQ(r.X(4), 100);
            EXPECT_EQ(r.Y(4), 200);
        }
    }
}

// The lines are cut as if endless: the last pair meets at (5, 50), far beyond its segments. Status
// 1 marks parallel lines apart, 2 upright lines that coincide, 3 flatter ones that coincide within
// a small tolerance, -1 and -2 a first or second line of no length. The steep and flat pairs cover
// both ways of writing a line, as an upright one has no finite slope.
TEST(SmallOutlineOps, LineCut)
{
    struct Case {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        int status;
        float x, y;
    } cases[] = {
        {0, 0, 10, 0, 5, -1, 5, 1, 0, 5, 0},
        {0, 0, 10, 0, 0, 0.05f, 10, 0.05f, 3, 0, 0},
        {0, 0, 10, 0, 0, 1, 10, 1, 1, 0, 0},
        {5, 0, 5, 10, 5, 20, 5, 30, 2, 0, 0},
        {5, 0, 5, 10, 6, 20, 6, 30, 1, 0, 0},
        {3, 3, 3, 3, 0, 0, 1, 1, -1, 0, 0},
        {0, 0, 1, 1, 2, 2, 2, 2, -2, 0, 0},
        {0, 0, 10, 10, 0, 10, 10, 0, 0, 5, 5},     // both nearer horizontal
        {0, 0, 1, 10, 0, 5, 10, 5, 0, 0.5f, 5},    // steep and flat
        {0, 5, 10, 5, 0, 0, 1, 10, 0, 0.5f, 5},    // flat and steep
        {0, 0, 1, 10, 10, 0, 9, 10, 0, 5, 50},     // both steep
    };
    for (const Case &c : cases) {
        float x = -99, y = -99;
        int status = 99;
        linecut(&c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.x4, &c.y4, &x, &y, &status);
        EXPECT_EQ(status, c.status) << c.x1 << "," << c.y1 << " " << c.x3 << "," << c.y3;
        // With a nonzero status the outputs must still hold their preset -99.
        EXPECT_NEAR(x, c.status ? -99 : c.x, 1e-4f) << c.x1;
        EXPECT_NEAR(y, c.status ? -99 : c.y, 1e-4f) << c.x1;
    }
}

TEST(SmallOutlineOps, ProjectSplitAndDistance)
{
    // across is the signed distance from the endless line, positive on its left, and flag is 1
    // when the foot of the point falls outside the segment. So (12, 1) still measures 1 although
    // it lies past the end at 10.
    struct Case {
        float px, py, ax, ay, bx, by, across;
        int flag;
    } cases[] = {
        {5, 3, 0, 0, 10, 0, 3, 0},
        {5, -3, 0, 0, 10, 0, -3, 0},
        {12, 1, 0, 0, 10, 0, 1, 1},
        {0, 7, 0, 0, 0.05f, 0, 7, 0},  // too short: direction (1, 0), length 0
        {1, 7, 0, 0, 0.05f, 0, 7, 1},
    };
    for (const Case &c : cases) {
        float across, ux, uy;
        int flag;
        projectpoint(&c.px, &c.py, &c.ax, &c.ay, &c.bx, &c.by, &across, &ux, &uy, &flag);
        EXPECT_FLOAT_EQ(across, c.across) << c.px << "," << c.py;
        EXPECT_EQ(flag, c.flag) << c.px << "," << c.py;
    }
    // Splitting a straight, evenly spaced cubic keeps it evenly spaced; the
    // split point lies on the curve.
    const float x[] = {0, 30, 60, 90}, y[] = {0, 100, 100, 0}, t = 0.5f;
    // The five outputs are the inner points of the two halves in order, with the split in the
    // middle; the outer ends are not returned. In y the first halving gives 50, 100, 50, the next
    // 75, 75, and so the split is at 75.
    float xo[5], yo[5];
    lerppoint(x, y, &t, xo, yo);
    const float expectX[] = {15, 30, 45, 60, 75};
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(xo[k], expectX[k]) << k;
    EXPECT_FLOAT_EQ(yo[2], 75);
    EXPECT_FLOAT_EQ(yo[0], 50);
    EXPECT_FLOAT_EQ(yo[4], 50);
    float d;
    pointdist(&x[0], &y[0], &xo[2], &yo[2], &d);
    EXPECT_FLOAT_EQ(d, std::hypot(45.0f, 75.0f));
}

TEST(SmallOutlineOps, PeakAngle)
{
    // A square contour: every corner turns by 90 degrees to the left.
    CurveRun r;
    r.add(12, 0, 0).add(13, 100, 0).add(13, 100, 100).add(13, 0, 100).add(13, 0, 0);
    // The unit direction of the edge from point i goes to slot i - 1. Dividing by 100 is enough
    // because every side of the square is 100 long.
    for (int i = 1; i < 5; ++i) {
        const float dx = r.X(i + 1) - r.X(i), dy = r.Y(i + 1) - r.Y(i);
        r.cdx[i - 1] = dx / 100;
        r.cdy[i - 1] = dy / 100;
    }
    // Points 1 and 5 are the same corner, so both ends of the contour must look across the closure
    // to find their neighbours.
    for (int i = 1; i <= 5; ++i) {
        const int first = 1, last = 5;
        float angle = 0;
        peakangle(&i, &first, &last, r.types.data(), r.tx.data(), r.ty.data(), r.work.data(),
                  r.cdx.data(), r.cdy.data(), &angle);
        // The expected value is 90.00265, because the conversion to degrees uses 3.1415 for pi.
        // That gap is larger than the tolerance, so a more exact constant in the routine would
        // fail here.
        EXPECT_NEAR(angle, 90 * 3.14159265f / 3.1415f, 1e-3f) << i;
    }
}

// The label range of a contour follows from the point counts before it: 5 and then 4 points give 1
// to 5 and 6 to 9. Numbers below 1 or above the last contour return 1 and leave both outputs at
// -7.
TEST(SmallOutlineOps, ContourLabels)
{
    // Two contours: points 1..5 and 6..9.
    int16_t table[14] = {};
    rwbSplitWords(14, table);
    rwbSplitWords(3, table + 2);
    table[7] = 5;
    rwbSplitWords(13, table + 8);
    table[13] = 4;
    struct Case {
        int n, status, first, last;
    } cases[] = {{1, 0, 1, 5}, {2, 0, 6, 9}, {0, 1, -7, -7}, {3, 1, -7, -7}};
    for (const Case &c : cases) {
        int first = -7, last = -7;
        EXPECT_EQ(kxy_labelcount(&c.n, table, &first, &last), c.status) << c.n;
        EXPECT_EQ(first, c.first) << c.n;
        EXPECT_EQ(last, c.last) << c.n;
    }
}
