// Extreme points of curve runs, deleting a list of points, and curve point
// redistribution.
#include "contourchecks.h"
#include "curvefixtures.h"
#include "curvetangents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Point arrays with room to grow, numbered from 1 through At.
struct Points {
    // The constructor gives the arrays their full length at once, and the kernels receive raw
    // pointers into them. A kernel can therefore add points only up to the capacity it is told,
    // which has to be no more than this length.
    std::vector<int16_t> t;
    std::vector<float> x, y, tx, ty, work, cdx, cdy, clen;
    // Points in use, not the array length. Kernels take its address and update it when they insert
    // or delete points.
    int count = 0;
    explicit Points(int capacity)
        : t(size_t(capacity), 0), x(size_t(capacity), 0), y(x), tx(x), ty(x), work(x), cdx(x),
          cdy(x), clen(x)
    {
    }
    // Appends at count without a bounds check, so a test has to choose a capacity that covers its
    // own points and those it expects a kernel to insert.
    Points &add(int type, double px, double py)
    {
        t[size_t(count)] = int16_t(type);
        x[size_t(count)] = float(px);
        y[size_t(count)] = float(py);
        ++count;
        return *this;
    }
    // Takes the one-based numbers the kernels use for start, end, first and last: X(1) reads x[0].
    float X(int i) const { return x[size_t(i - 1)]; }
    float Y(int i) const { return y[size_t(i - 1)]; }
    int T(int i) const { return t[size_t(i - 1)]; }
};

} // namespace

// Both points of the run and E vary by case. Distance alone does not decide: E at (3, 3) and at
// (7, 7) are both within 10 of the corner (4.2 and 9.9), yet only the second, 7 percent along, is
// inserted. A curve point near E is moved onto it, while a corner stays where it is.
TEST(ExtremePlace, Cases)
{
    struct Case {
        const char *name;
        int t1, t2;
        // The tolerance is passed by address and can come back changed: 70 returns as 30. E at
        // (20, 20) is 28.3 from the start, so it is still near under the reduced value.
        float ex, ey, tol, tolAfter;
        int inserted; // 0 none, 1 inserted
        // Counted within the run, so 1 is point 2 and 2 is point 3, which is why the check below
        // reads X(1 + moved).
        int moved;    // the point moved onto E, 0 none
    } cases[] = {
        {"tolerance 70 acts as 30: near a curve point", 14, 14, 20, 20, 70, 30, 0, 1},
        {"near the end curve point", 14, 14, 95, 95, 10, 10, 0, 2},
        {"middle, same rounded x as the start", 13, 13, 0.4f, 60, 10, 10, 0, 0},
        {"near a corner within 5 percent", 13, 13, 3, 3, 10, 10, 0, 0},
        {"near a corner beyond 5 percent", 13, 13, 7, 7, 10, 10, 1, 0},
        {"near an end corner within 95 percent", 13, 13, 97, 97, 10, 10, 0, 0},
        {"in the middle", 13, 13, 40, 45, 10, 10, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Points p(10);
        // Points 1, 4 and 5 only surround the run, which is points 2 and 3. An insertion lands at
        // 3 and pushes the old end to 4.
        p.add(12, -100, 0).add(c.t1, 0, 0).add(c.t2, 100, 100).add(13, 200, 0).add(13, -100, 0);
        int i = 2, cap = 10, start = 2, end = 3, first = 1, last = 5;
        float tol = c.tol;
        const int st = extremeplace(p.t.data(), p.x.data(), p.y.data(), &c.ex, &c.ey, &i, &cap,
                                    &p.count, &start, &end, &first, &last, &tol);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(tol, c.tolAfter);
        // An insertion has to raise count, end and last together, or the caller's later indices
        // would point one place too low.
        EXPECT_EQ(p.count, 5 + c.inserted);
        EXPECT_EQ(end, 3 + c.inserted);
        EXPECT_EQ(last, 5 + c.inserted);
        if (c.inserted) {
            // The new point is a curve point (14) even between two corners (13).
            EXPECT_EQ(p.T(3), 14);
            EXPECT_EQ(p.X(3), c.ex);
            EXPECT_EQ(p.X(4), 100);
        }
        if (c.moved)
            EXPECT_EQ(p.X(1 + c.moved), c.ex);
        if (!c.inserted && !c.moved) {
            EXPECT_EQ(p.X(2), 0);
            EXPECT_EQ(p.X(3), 100);
        }
    }
    // Full arrays: nothing inserted, and the caller hears of it.
    Points p(5);
    // The same corners, E and tolerance as the case "in the middle", so the capacity of 5 is the
    // only reason for the different outcome.
    p.add(12, -100, 0).add(13, 0, 0).add(13, 100, 100).add(13, 200, 0).add(13, -100, 0);
    int i = 2, cap = 5, start = 2, end = 3, first = 1, last = 5;
    float tol = 10, ex = 40, ey = 45;
    EXPECT_EQ(extremeplace(p.t.data(), p.x.data(), p.y.data(), &ex, &ey, &i, &cap, &p.count, &start,
                           &end, &first, &last, &tol),
              17);
    EXPECT_EQ(p.count, 5);
    EXPECT_EQ(end, 3);
}

TEST(ExtremeRun, InsertsTheBottomOfAnArc)
{
    // A corner, curve points on a circle every 20 degrees from 220 to 320,
    // a corner at 340 degrees: the bottom (270) lies inside segment 260..280.
    const double R = 1000, d = kTestPi / 180;
    Points p(20);
    p.add(12, 0, 2000);
    // Whole degrees are exact in a double, so the loop reaches 340 and the comparisons with 200
    // and 340 hold. It adds eight points, numbers 2 to 9.
    for (double a = 200; a <= 340; a += 20)
        p.add(a == 200 || a == 340 ? 13 : 14, R * std::cos(a * d), R * std::sin(a * d));
    p.add(13, 0, 2000);
    int start = 2, end = 9, first = 1, last = 10, cap = 20;
    float tol = 10;
    // Nothing has filled the tangent arrays at this point; they go in as zeros.
    ASSERT_EQ(extremerun(&start, &end, &first, &last, p.t.data(), p.x.data(), p.y.data(),
                         p.tx.data(), p.ty.data(), p.work.data(), p.cdx.data(), p.cdy.data(),
                         p.clen.data(), &p.count, &cap, &tol),
              0);
    EXPECT_EQ(p.count, 11);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(last, 11);
    // Point 2 is at 200 degrees and point 5 at 260, so the bottom becomes point 6 and the old 280
    // degree point moves to 7.
    EXPECT_EQ(p.T(6), 14);
    // The arc is flat at its bottom, so x may be off more than y: an x error of 5 on radius 1000
    // changes y by only about 0.01.
    EXPECT_NEAR(p.X(6), 0, 5);
    EXPECT_NEAR(p.Y(6), -R, 1);
    EXPECT_LT(p.X(5), p.X(6));
    EXPECT_LT(p.X(6), p.X(7));

    // A run whose tangent components keep their signs is left alone.
    Points q(20);
    q.add(12, 0, 2000);
    // Counterclockwise tangents point 90 degrees ahead, here from 10 to 70 degrees, so both
    // components stay positive and there is no extreme to insert.
    for (double a : {280.0, 300.0, 320.0, 340.0})
        q.add(a == 280.0 || a == 340.0 ? 13 : 14, R * std::cos(a * d), R * std::sin(a * d));
    q.add(13, 0, 2000);
    const std::vector<float> before = q.x;
    start = 2, end = 5, first = 1, last = 6;
    ASSERT_EQ(extremerun(&start, &end, &first, &last, q.t.data(), q.x.data(), q.y.data(),
                         q.tx.data(), q.ty.data(), q.work.data(), q.cdx.data(), q.cdy.data(),
                         q.clen.data(), &q.count, &cap, &tol),
              0);
    EXPECT_EQ(q.count, 6);
    EXPECT_EQ(q.x, before);
    // A run outside its contour.
    start = 4, end = 3;
    EXPECT_EQ(extremerun(&start, &end, &first, &last, q.t.data(), q.x.data(), q.y.data(),
                         q.tx.data(), q.ty.data(), q.work.data(), q.cdx.data(), q.cdy.data(),
                         q.clen.data(), &q.count, &cap, &tol),
              1);
}

TEST(DeletePointList, Cases)
{
    // Two closed contours of six points: 1..6 and 7..12.
    auto outline = [] {
        // Each block takes a fresh outline because deletepointlist edits the arrays in place.
        Points p(12);
        p.add(12, 0, 0).add(13, 10, 0).add(14, 20, 5).add(13, 20, 20).add(13, 0, 20).add(13, 0, 0);
        p.add(12, 50, 0).add(13, 60, 0).add(13, 60, 10).add(14, 55, 15).add(13, 50, 10).add(13, 50, 0);
        return p;
    };
    const int nc = 2, starts[2] = {1, 7};
    {
        Points p = outline();
        const Points old = p;
        // Numbers refer to the outline before any deletion and must ascend. Points 6 to 8 then
        // move down by one, and points from 10 on by two.
        const int16_t list[2] = {5, 9};
        const int nd = 2;
        ASSERT_EQ(deletepointlist(p.t.data(), p.x.data(), p.y.data(), &p.count, &nc, starts, &nd, list), 0);
        EXPECT_EQ(p.count, 10);
        for (int k = 6; k <= 8; ++k)
            EXPECT_EQ(p.X(k - 1), old.X(k)) << k;
        for (int k = 10; k <= 12; ++k)
            EXPECT_EQ(p.X(k - 2), old.X(k)) << k;
    }
    {
        // The first contour's closing point: its start moves onto the point
        // before it, which now closes the contour.
        Points p = outline();
        const int16_t list[1] = {6};
        const int nd = 1;
        ASSERT_EQ(deletepointlist(p.t.data(), p.x.data(), p.y.data(), &p.count, &nc, starts, &nd, list), 0);
        EXPECT_EQ(p.count, 11);
        EXPECT_EQ(p.X(1), p.X(5));
        // This is the check that shows the move: the start goes from y 0 to 20, while x is 0 at
        // both points. Its type stays 12.
        EXPECT_EQ(p.Y(1), p.Y(5));
        EXPECT_EQ(p.T(1), 12);
        // The second contour's start, formerly point 7, has moved down to 6.
        EXPECT_EQ(p.X(6), 50);
    }
    {
        Points p = outline();
        const Points old = p;
        const int16_t list[1] = {12};
        const int nd = 1;
        ASSERT_EQ(deletepointlist(p.t.data(), p.x.data(), p.y.data(), &p.count, &nc, starts, &nd, list), 0);
        EXPECT_EQ(p.count, 11);
        // All twelve slots are compared, including the one past the new count. Points 7 and 11
        // both have x 50, so closing the contour on point 11 leaves x unchanged.
        EXPECT_EQ(p.x, old.x);
    }
    struct Bad {
        const char *name;
        std::vector<int16_t> list;
    } bad[] = {{"descending", {9, 5}}, {"repeated", {5, 5}}, {"beyond the count", {13}}, {"zero", {0}}};
    for (const Bad &b : bad) {
        Points p = outline();
        const Points old = p;
        const int nd = int(b.list.size());
        EXPECT_EQ(deletepointlist(p.t.data(), p.x.data(), p.y.data(), &p.count, &nc, starts, &nd,
                                  b.list.data()),
                  1)
            << b.name;
        // A bad list is refused as a whole: even in {9, 5}, where both numbers exist, neither
        // point is deleted.
        EXPECT_EQ(p.count, 12) << b.name;
        EXPECT_EQ(p.x, old.x) << b.name;
    }
    Points p = outline();
    const int none = 0;
    // With a count of zero the list may be null.
    EXPECT_EQ(deletepointlist(p.t.data(), p.x.data(), p.y.data(), &p.count, &nc, starts, &none, nullptr), 0);
    EXPECT_EQ(p.count, 12);
}

TEST(Redistribute, TargetAngles)
{
    const double d = kTestPi / 180;
    struct Case {
        const char *name;
        double start, end;
        int sense;
        // Degrees in the order of travel. Each stretch between multiples of 90 is split evenly
        // into steps of at most 30: 50 to 90 gives two steps of 20, and 90 to 135 two of 22.5.
        // Equal start and end mean a full turn, not an empty list.
        std::vector<double> want;
    } cases[] = {
        {"quarter turn left", 0, 90, 1, {0, 30, 60, 90}},
        {"quarter turn right", 90, 0, -1, {90, 60, 30, 0}},
        {"over 180 degrees", 170, -170, 1, {170, 180, -170}},
        {"40 degrees to an extreme and on", 50, 135, 1, {50, 70, 90, 112.5, 135}},
        {"full turn left", 0, 0, 1, {0, 30, 60, 90, 120, 150, 180, -150, -120, -90, -60, -30, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        float list[40], s = float(c.start * d), e = float(c.end * d);
        int n = 0, cap = 40;
        ASSERT_EQ(targetangles(&s, &e, &c.sense, list, &n, &cap), 0);
        ASSERT_EQ(n, int(c.want.size()));
        // Compared directly, not modulo 360, so the wrap matters: 180 must come back positive and
        // the next angle as -150.
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(list[k] / d, c.want[size_t(k)], 1e-3) << k;
    }
    float list[3], s = 0, e = float(kTestPi / 2);
    int n = 0, cap = 3, sense = 1;
    // A quarter turn needs four angles, 0, 30, 60 and 90, one more than the capacity. The count
    // stops at 3.
    EXPECT_EQ(targetangles(&s, &e, &sense, list, &n, &cap), 17);
    EXPECT_EQ(n, 3);
}

namespace {

// A closed circle of curve points from the bottom (tangent angle 0),
// counterclockwise, with its tangents.
Points bottomCircle(int points, int capacity, double R)
{
    Points p(capacity);
    for (int k = 0; k <= points; ++k) {
        const double a = -kTestPi / 2 + 2 * kTestPi * k / points;
        p.add(k == 0 ? 12 : 14, R * std::cos(a), R * std::sin(a));
    }
    // Sine and cosine of the last angle differ from the first by rounding, and the contour closes
    // only if both points are exactly equal. This has to precede the tangents.
    p.x[size_t(points)] = p.x[0];
    p.y[size_t(points)] = p.y[0];
    splinetangents2(1, points + 1, 1, points + 1, p.t.data(), p.x.data(), p.y.data(), p.tx.data(),
                    p.ty.data(), p.work.data(), p.cdx.data(), p.cdy.data(), p.clen.data());
    return p;
}

// Runs arcredistribute with the arc a..b also serving as the run, over one contour that spans all
// points. The integers are local copies, so callers see results only through p and the returned
// status.
int redistribute(Points &p, int capacity, float tau, int a, int b)
{
    int first = 1, last = p.count, runstart = a, runend = b, sigma = 1, st = -1;
    const float K = 10, rho = 20;
    arcredistribute(&first, &last, &p.count, &capacity, &a, &b, &runstart, &runend, &sigma,
                    p.t.data(), p.x.data(), p.y.data(), p.tx.data(), p.ty.data(), p.work.data(),
                    p.cdx.data(), p.cdy.data(), p.clen.data(), &tau, &K, &rho, &st);
    return st;
}

} // namespace

TEST(Redistribute, FullCircleGetsItsExtremes)
{
    const double R = 1000;
    // Nine points: one every 45 degrees and the closing repeat.
    Points p = bottomCircle(8, 40, R);
    ASSERT_EQ(redistribute(p, 40, 100, 1, 9), 0);
    // 0, 90, 180 and 270 degrees with two points between each pair.
    ASSERT_EQ(p.count, 13);
    const double want[4][2] = {{0, -R}, {R, 0}, {0, R}, {-R, 0}};
    for (int q = 0; q < 4; ++q) {
        EXPECT_NEAR(p.X(1 + 3 * q), want[q][0], 0.01 * R) << q;
        EXPECT_NEAR(p.Y(1 + 3 * q), want[q][1], 0.01 * R) << q;
        // Index 3 * q is zero-based and names the same point as X(1 + 3 * q).
        const double angle = std::atan2(p.ty[size_t(3 * q)], p.tx[size_t(3 * q)]) * 180 / kTestPi;
        // atan2 returns -90 for the last quarter, where 270 is wanted; the remainder turns the
        // difference of -360 into 0.
        EXPECT_NEAR(std::remainder(angle - 90 * q, 360), 0, 0.5) << q;
    }
    for (int k = 2; k <= 12; ++k)
        EXPECT_EQ(p.T(k), 14) << k;
    EXPECT_EQ(p.X(13), p.X(1));

    // No room for the new points: nothing changes.
    Points q = bottomCircle(8, 40, R);
    const std::vector<float> before = q.x;
    // The arrays hold 40, but the kernel is told 10, fewer than the 13 points it needs.
    EXPECT_EQ(redistribute(q, 10, 100, 1, 9), 2);
    EXPECT_EQ(q.count, 9);
    EXPECT_EQ(q.x, before);

    // A tight tolerance puts old points back or restores the arc.
    Points t = bottomCircle(8, 40, R);
    const std::vector<float> tb = t.x;
    // Either outcome is accepted. Status 1 must leave the circle exactly as it was, and status 0
    // must end with more than the 13 points of the plain redistribution.
    const int st = redistribute(t, 40, 0.0001f, 1, 9);
    if (st == 1) {
        EXPECT_EQ(t.count, 9);
        EXPECT_EQ(t.x, tb);
    } else {
        EXPECT_EQ(st, 0);
        EXPECT_GT(t.count, 13);
    }
}

TEST(Redistribute, ShortFlatArcIsLeftAlone)
{
    // Three points whose tangent turns by about 20 degrees, ending at a
    // corner.
    Points p(10);
    const double R = 1000, d = kTestPi / 180;
    p.add(12, 0, 3000);
    // The tangents point to about -10, 0 and 10 degrees.
    for (double a : {-100.0, -90.0, -80.0})
        p.add(a == -90.0 ? 14 : 13, R * std::cos(a * d), R * std::sin(a * d));
    p.add(13, 0, 3000);
    splinetangents2(2, 4, 1, 5, p.t.data(), p.x.data(), p.y.data(), p.tx.data(), p.ty.data(),
                    p.work.data(), p.cdx.data(), p.cdy.data(), p.clen.data());
    const std::vector<float> before = p.x;
    // Leaving the arc alone counts as success, status 0, unlike the restored arc or the lack of
    // room above.
    EXPECT_EQ(redistribute(p, 10, 1, 2, 4), 0);
    EXPECT_EQ(p.count, 5);
    EXPECT_EQ(p.x, before);
}
