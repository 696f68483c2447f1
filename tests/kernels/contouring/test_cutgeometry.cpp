// The cut geometry of the I-Disconnector: box tests, line-circle cuts, BE
// and QQ segment cuts, thinning and nearest points.
#include "cutgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(CutGeometry, InboxTakesCornersInEitherOrderAndBordersIn)
{
    struct Case {
        float x1, y1, x2, y2, px, py;
        // 0 means inside or on the border, 1 means outside. The last two cases miss the box by
        // only 0.01, so a tolerance that wide would fail them.
        int result;
    } cases[] = {{0, 0, 10, 10, 5, 5, 0},   {10, 10, 0, 0, 5, 5, 0}, {0, 10, 10, 0, 10, 3, 0},
                 {0, 0, 10, 10, 0, 10, 0},  {0, 0, 10, 10, 10.01f, 5, 1},
                 {0, 0, 10, 10, 5, -0.01f, 1}};
    for (const Case &c : cases) {
        // Starting at -1 means a call that leaves the result unwritten matches neither 0 nor 1.
        int r = -1;
        inbox(&c.x1, &c.y1, &c.x2, &c.y2, &c.px, &c.py, &r);
        EXPECT_EQ(r, c.result) << c.px << " " << c.py;
    }
}

TEST(CutGeometry, CircleCutMissesTouchesOrCuts)
{
    // Circle of radius 100 about (0, 0); horizontal lines at height h.
    struct Case {
        float h;
        int status;
    } cases[] = {{100.05f, 2}, {99.95f, 2}, {99.8f, 1}, {50, 1}, {100.2f, 0}, {300, 0}};
    const float cx = 0, cy = 0, r = 100;
    for (const Case &c : cases) {
        const float x1 = -200, x2 = 200;
        float ax = 0, ay = 0, bx = 0, by = 0;
        int st = 9;
        circlecut(&cx, &cy, &r, &x1, &c.h, &x2, &c.h, &ax, &ay, &bx, &by, &st);
        EXPECT_EQ(st, c.status) << c.h;
        // The two cuts mirror each other about x = 0. At h = 50 they lie at x = ±sqrt(10000 -
        // 2500), about ±86.6.
        if (st == 1) {
            EXPECT_NEAR(std::hypot(ax, ay), 100, 1e-3);
            EXPECT_NEAR(std::hypot(bx, by), 100, 1e-3);
            EXPECT_NEAR(ay, c.h, 1e-3);
            EXPECT_NEAR(ax, -bx, 1e-3);
            EXPECT_GT(ax, 0) << "A takes the + root";
        }
        // The touch point lies on the line, not on the circle: at h = 100.05 its y is 100.05
        // although the radius is 100.
        if (st == 2) {
            EXPECT_FLOAT_EQ(ax, 0);
            EXPECT_FLOAT_EQ(ay, c.h);
        }
    }
    // A steep line is handled as x over y.
    const float x1 = 30, y1 = -200, x2 = 30, y2 = 200;
    float ax, ay, bx, by;
    int st;
    circlecut(&cx, &cy, &r, &x1, &y1, &x2, &y2, &ax, &ay, &bx, &by, &st);
    ASSERT_EQ(st, 1);
    EXPECT_NEAR(ax, 30, 1e-3);
    // fabs leaves open which of the two cuts comes back as A for an upright line; either lies at
    // |y| = sqrt(9100), about 95.39.
    EXPECT_NEAR(std::fabs(ay), std::sqrt(100.0 * 100 - 900), 1e-2);
    // Degenerate circle or line.
    const float tiny = 0.05f, p = 0, q = 0.05f;
    // Too small a radius gives -1, which keeps bad input apart from a plain miss (0). The next
    // call does the same with a line only about 0.07 long.
    circlecut(&cx, &cy, &tiny, &x1, &y1, &x2, &y2, &ax, &ay, &bx, &by, &st);
    EXPECT_EQ(st, -1);
    circlecut(&cx, &cy, &r, &p, &p, &q, &q, &ax, &ay, &bx, &by, &st);
    EXPECT_EQ(st, -1);
}

TEST(CutGeometry, SegmentCutsOfCubicsAndQuadratics)
{
    // A straight cubic along x from 0 to len, cut by the vertical line x = at.
    struct Case {
        float len, at;
        int hits;
    } cases[] = {{19, 9.5f, 1}, {45, 30, 1}, {45, 45.5f, 0}, {200, 101, 1}};
    for (const Case &c : cases) {
        // Control points at thirds make x(t) = len * t, so the expected cut is exactly x = at. The
        // 45.5 case passes half a unit beyond the end and must not hit.
        const float x[4] = {0, c.len / 3, 2 * c.len / 3, c.len}, y[4] = {0, 0, 0, 0};
        const float lx1 = c.at, ly1 = -10, lx2 = c.at, ly2 = 10;
        float cx[8], cy[8];
        int count = 0, st = 0;
        const int cap = 8;
        idisc_segcut_be(x, y, &lx1, &ly1, &lx2, &ly2, cx, cy, &cap, &count, &st);
        EXPECT_EQ(count, c.hits) << c.len << " at " << c.at;
        if (count == 1)
            EXPECT_NEAR(cx[0], c.at, 1e-3);
    }
    // A quadratic arch cut by a horizontal line meets it twice; a full
    // buffer takes no more.
    const float qx[3] = {0, 100, 200}, qy[3] = {0, 200, 0};
    // The arch has y = 400t(1 - t), which is 50 at t of about 0.146 and 0.854, so the cuts fall
    // near x = 29.3 and 170.7.
    const float lx1 = -10, ly = 50, lx2 = 300;
    float cx[4], cy[4];
    int count = 0, st = 0, cap = 4;
    idisc_segcut_qq(qx, qy, &lx1, &ly, &lx2, &ly, cx, cy, &cap, &count, &st);
    ASSERT_EQ(count, 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(cy[k], 50, 1e-3);
        // On the chord polygon of the curve, within a chord's sag of it.
        const double t = (cx[k] / 200.0);
        // Evenly spaced control points give x = 200t, so t can be read back from the cut's x and
        // the curve's height there compared with 50.
        EXPECT_NEAR(2 * t * (1 - t) * 200, 50, 3);
    }
    cap = 1;
    // Cleared so that the 1 expected below comes from this call and not from the 2 found before.
    count = 0;
    idisc_segcut_qq(qx, qy, &lx1, &ly, &lx2, &ly, cx, cy, &cap, &count, &st);
    EXPECT_EQ(count, 1);
}

TEST(CutGeometry, ChordLengthsAndQuadraticPoint)
{
    const float x[4] = {0, 0, 100, 100}, y[4] = {0, 100, 100, 0};
    const int n = 200;
    float len;
    int st;
    bezchordlen(x, y, &n, &len, &st);
    // The speed of this cubic is 300(1 - 2t(1 - t)), which integrates to 200 over t from 0 to 1;
    // chords can only fall short of that.
    EXPECT_NEAR(len, 200, 2); // the cubic's arc length is about 200
    const float qx[3] = {0, 50, 100}, qy[3] = {0, 0, 0};
    quadchordlen(qx, qy, &n, &len, &st);
    EXPECT_NEAR(len, 100, 1e-3);
    const float t = 0.5f;
    float px, py;
    const float a = 0, b = 100, c = 200, h = 200;
    // The points go in as x, y pairs: (0, 0), (100, 200), (200, 0). At t = 0.5 the weights 1/4,
    // 1/2, 1/4 give (100, 100).
    quadpoint(&a, &a, &b, &h, &c, &a, &t, &px, &py);
    EXPECT_FLOAT_EQ(px, 100);
    EXPECT_FLOAT_EQ(py, 100);
}

TEST(CutGeometry, DropNearThinsRowsAgainstEveryEarlierEntry)
{
    int ids[5] = {1, 2, 3, 7, 9};
    // With a distance of 1, 0.8 goes because of 0. 1.6 is clear of 0 but goes because of 0.8,
    // although that entry is itself dropped. 10.5 goes because of 10.
    float x[5] = {0, 0.8f, 1.6f, 10, 10.5f}, y[5] = {0, 0, 0, 0, 0};
    int count = 5;
    const float d = 1.0f;
    dropnear(ids, x, y, &count, &d);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 7);
    EXPECT_FLOAT_EQ(x[1], 10);
}

TEST(CutGeometry, ListsAndNearestPoints)
{
    const int list[3] = {3, 9, 12};
    // Positions count from 1, leaving 0 to say that no entry is large enough; an equal entry
    // counts as found.
    EXPECT_EQ(firstatleast(7, list, 3), 2);
    EXPECT_EQ(firstatleast(13, list, 3), 0);
    EXPECT_EQ(firstatleast(3, list, 3), 1);

    int32_t a[5] = {1, 2, 3, 4, 0};
    // The size counts values and its sign picks the direction. The ranges overlap, so copying
    // upwards from the front would spread the first 1 over the whole array.
    const int back = -4, fwd = 4;
    icopy2(a, &back, a + 1); // shift up by one place
    EXPECT_EQ((std::vector<int32_t>(a, a + 5)), (std::vector<int32_t>{1, 1, 2, 3, 4}));
    icopy2(a + 1, &fwd, a); // and back down
    EXPECT_EQ((std::vector<int32_t>(a, a + 4)), (std::vector<int32_t>{1, 2, 3, 4}));

    int index = 5;
    float dist = 5;
    const float px = 0, py = 0;
    const int none = 0;
    // With a count of 0 the null arrays are accepted, and index 0 with distance -1 replaces the 5s
    // set above.
    nearestcut(&px, &py, nullptr, nullptr, &none, &index, &dist);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(dist, -1);
    const float cx[3] = {5, 1, -1}, cy[3] = {0, 0, 0};
    const int three = 3;
    nearestcut(&px, &py, cx, cy, &three, &index, &dist);
    EXPECT_EQ(index, 2) << "the first of equally near cuts";
    EXPECT_FLOAT_EQ(dist, 1);

    // Two contours, the second inactive: the nearest active point wins,
    // the first of equal ones.
    const float x[6] = {0, 10, 10, 3, 3, 4}, y[6] = {0, 0, 0, 1, 1, 1};
    // Ends are last point numbers counted from 1, so points 1 to 3 form the first contour and 4 to
    // 6 the second.
    const int ends[2] = {3, 6}, active[2] = {1, 0}, nc = 2;
    // The query sits exactly on point 6, but that contour is inactive. Of the active points, (0,
    // 0) is about 4.12 away and (10, 0) about 6.08, so point 1 wins.
    const float qx = 4, qy = 1;
    int point = 0, contour = 0, st = 9;
    idisc_findpoint(&qx, &qy, x, y, &nc, ends, active, &point, &contour, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(point, 1);
    EXPECT_EQ(contour, 1);
    const int off[2] = {0, 0};
    idisc_findpoint(&qx, &qy, x, y, &nc, ends, off, &point, &contour, &st);
    EXPECT_EQ(st, 1);
}

TEST(CutGeometry, SortCutsByDistanceCarriesSegments)
{
    int ids[4] = {10, 20, 30, 40};
    float x[4] = {9, 1, 5, -3}, y[4] = {0, 0, 0, 0};
    const int n = 4;
    const float rx = 0, ry = 0;
    int st = 9;
    idisc_sortcuts(&rx, &ry, ids, x, y, &n, &st);
    EXPECT_EQ(st, 0);
    // Distances from the origin are 9, 1, 5 and 3, so the cut at -3 ranks second; sorting by x
    // itself would put it first.
    EXPECT_EQ((std::vector<int>(ids, ids + 4)), (std::vector<int>{20, 40, 30, 10}));
    EXPECT_EQ((std::vector<float>(x, x + 4)), (std::vector<float>{1, -3, 5, 9}));
}
