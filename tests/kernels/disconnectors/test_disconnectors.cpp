// The disconnectors' rebuilds of a cut ZR outline: a split contour, two
// joined contours, the overlap across the cut, the collinear clean-up and
// the X-Disconnector's point search; full arrays and bad picks give
// statuses and leave the outline as it was.
#include "collinear.h"
#include "hlcombine.h"
#include "idisconnector.h"
#include "lineservices.h"
#include "rwbcontours.h"
#include "xdisconnector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ZrContour = std::pair<int, int>;

struct Cut {
    ZrOutline out;
    int status = -1;
};

// Inserts the cut points a (after point sa) and b (after sb, sb > sa) as
// corners, as the layer does, then rebuilds in mode 1 or 2.
Cut rebuild(ZrOutline z, int mode, int sa, std::pair<float, float> a, int sb,
            std::pair<float, float> b, int extra = 16)
{
    int n = z.count(), st = 0;
    const int cap = n + extra;
    z.types.resize(size_t(cap));
    z.x.resize(size_t(cap));
    z.y.resize(size_t(cap));
    const int corner = 13;
    idisc_insert(z.types.data(), z.x.data(), z.y.data(), &corner, &b.first, &b.second, &sb, &n,
                 &cap, &st);
    idisc_insert(z.types.data(), z.x.data(), z.y.data(), &corner, &a.first, &a.second, &sa, &n,
                 &cap, &st);
    const int lo = sa + 1, hi = sb + 2;
    std::vector<int16_t> dt(size_t(cap), -7);
    std::vector<float> dx(size_t(cap), -7), dy(size_t(cap), -7);
    Cut c;
    idisc_rebuild(&mode, z.types.data(), dt.data(), z.x.data(), dx.data(), z.y.data(), dy.data(),
                  &lo, &hi, &n, &cap, &c.status);
    for (int i = 0; i < n; ++i)
        c.out.add(dt[size_t(i)], dx[size_t(i)], dy[size_t(i)]);
    return c;
}

int marks(const ZrOutline &z, const ZrContour &r)
{
    int m = 0;
    for (int i = r.first; i <= r.second; ++i)
        m += z.types[size_t(i)] == kCutMark;
    return m;
}

ZrOutline rect(float x0, float y0, float x1, float y1, bool ccw = true)
{
    ZrOutline z;
    if (ccw)
        return z.polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return z.polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

ZrOutline joined(const ZrOutline &a, const ZrOutline &b)
{
    ZrOutline z = a;
    for (int i = 0; i < b.count(); ++i)
        z.add(b.types[size_t(i)], b.x[size_t(i)], b.y[size_t(i)]);
    return z;
}

int overlap(ZrOutline &z, float ux, float uy, float width, int extra = 8)
{
    int n = z.count();
    const int cap = n + extra;
    z.types.resize(size_t(cap));
    z.x.resize(size_t(cap));
    z.y.resize(size_t(cap));
    std::vector<float> w[6];
    for (auto &v : w)
        v.assign(size_t(cap), 0);
    int st = -1;
    idisc_overlap(&n, z.types.data(), z.x.data(), z.y.data(), w[0].data(), w[1].data(), w[2].data(),
                  w[3].data(), w[4].data(), w[5].data(), &ux, &uy, &width, &cap, &st);
    z.types.resize(size_t(n));
    z.x.resize(size_t(n));
    z.y.resize(size_t(n));
    return st;
}

std::string text(const ZrOutline &z)
{
    std::string s;
    for (int i = 0; i < z.count(); ++i) {
        char b[64];
        std::snprintf(b, sizeof b, "%d(%g,%g) ", z.types[size_t(i)], double(z.x[size_t(i)]),
                      double(z.y[size_t(i)]));
        s += b;
    }
    return s;
}

} // namespace

TEST(IDisconnector, SplitGivesOneMoreContourThreeMorePointsAndTheSameArea)
{
    // Rectangle 0..1000 x 0..600 (points 1..5) and an L shape behind it.
    ZrOutline l;
    l.polygon({{2000, 0}, {3000, 0}, {3000, 300}, {2300, 300}, {2300, 1000}, {2000, 1000}});
    const ZrOutline two = joined(rect(0, 0, 1000, 600), l);
    struct Case {
        const char *name;
        int sa;
        std::pair<float, float> a;
        int sb;
        std::pair<float, float> b;
    } cases[] = {
        {"rectangle across", 1, {400, 0}, 3, {400, 600}},
        {"rectangle along", 2, {1000, 250}, 4, {0, 250}},
        {"L through its foot", 6, {2150, 0}, 10, {2150, 1000}},
        {"L across its stem", 9, {2300, 700}, 11, {2000, 700}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Cut r = rebuild(two, 1, c.sa, c.a, c.sb, c.b);
        ASSERT_EQ(r.status, 0);
        const std::vector<ZrContour> before = zrContours(two), after = zrContours(r.out);
        EXPECT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(r.out.count(), two.count() + 2 + 3);
        double sumBefore = 0, sumAfter = 0;
        for (const ZrContour &g : before)
            sumBefore += polygonArea2(two, g) / 2;
        for (const ZrContour &g : after)
            sumAfter += polygonArea2(r.out, g) / 2;
        EXPECT_NEAR(sumAfter, sumBefore, 1e-3);
        // The two pieces each carry one cut edge; the untouched contour
        // follows unchanged.
        int cutContours = 0;
        for (const ZrContour &g : after) {
            const int m = marks(r.out, g);
            EXPECT_TRUE(m == 0 || m == 2) << m;
            cutContours += m == 2;
            EXPECT_EQ(r.out.x[size_t(g.first)], r.out.x[size_t(g.second)]);
            EXPECT_EQ(r.out.y[size_t(g.first)], r.out.y[size_t(g.second)]);
        }
        EXPECT_EQ(cutContours, 2);
    }
}

TEST(IDisconnector, JoinWalksTheSecondContourByTheSensesAndNesting)
{
    struct Case {
        const char *name;
        ZrOutline z;
        int sa;
        std::pair<float, float> a;
        int sb;
        std::pair<float, float> b;
        double area; // of the joined contour
    } cases[] = {
        // An outer contour and its hole of the other sense: the walk keeps
        // the hole's own direction, so the hole stays a hole.
        {"hole, opposite senses", joined(rect(0, 0, 1000, 1000), rect(300, 300, 700, 700, false)), 4,
         {0, 500}, 6, {300, 500}, 1000000 - 160000},
        {"apart, equal senses", joined(rect(0, 0, 400, 400), rect(1000, 0, 1400, 400)), 2,
         {400, 200}, 9, {1000, 200}, 160000 * 2},
        {"apart, opposite senses", joined(rect(0, 0, 400, 400), rect(1000, 0, 1400, 400, false)), 2,
         {400, 200}, 6, {1000, 200}, 160000 * 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Cut r = rebuild(c.z, 2, c.sa, c.a, c.sb, c.b);
        ASSERT_EQ(r.status, 0);
        const std::vector<ZrContour> after = zrContours(r.out);
        ASSERT_EQ(after.size(), 1u) << text(r.out);
        EXPECT_EQ(r.out.count(), c.z.count() + 2 + 1);
        EXPECT_NEAR(std::fabs(polygonArea2(r.out, after[0]) / 2), c.area, 1e-3) << text(r.out);
        EXPECT_EQ(marks(r.out, after[0]), 4);
    }
}

TEST(IDisconnector, OverlapPushesOneCutEdgeAcross)
{
    // A rectangle 1000 x 600 split at x = 400 upwards: the piece left of the
    // cut direction reaches overlap units into the right one, which stays.
    struct Case {
        float width;
        std::pair<float, float> from, to;
    } cases[] = {{10, {400, 0}, {400, 600}}, {25, {400, 0}, {400, 600}}, {10, {400, 600}, {400, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const bool up = c.to.second > c.from.second;
        Cut r = rebuild(rect(0, 0, 1000, 600), 1, 1, {400, 0}, 3, {400, 600});
        ASSERT_EQ(r.status, 0);
        const std::vector<ZrContour> pieces = zrContours(r.out);
        const double left = polygonArea2(r.out, pieces[0]) / 2, right = polygonArea2(r.out, pieces[1]) / 2;
        ZrOutline z = r.out;
        const float ux = 0, uy = up ? 1 : -1;
        ASSERT_EQ(overlap(z, ux, uy, c.width), 0) << text(z);
        const std::vector<ZrContour> after = zrContours(z);
        ASSERT_EQ(after.size(), 2u);
        const double a0 = polygonArea2(z, after[0]) / 2, a1 = polygonArea2(z, after[1]) / 2;
        // Upwards the left piece moves; downwards the right one.
        EXPECT_NEAR(a0, left + (up ? c.width * 600 : 0), 1e-2) << text(z);
        EXPECT_NEAR(a1, right + (up ? 0 : c.width * 600), 1e-2) << text(z);
        EXPECT_EQ(z.count(), r.out.count() + 2);
        for (int16_t t : z.types)
            EXPECT_NE(t, kCutMark);
        // The clean-up drops the old cut corners standing on straight edges.
        for (const ZrContour &g : after) {
            int count = z.count(), f = g.first + 1, l = g.second + 1;
            ZrOutline copy = z;
            dropcollinear(&count, &f, &l, copy.types.data(), copy.x.data(), copy.y.data());
            EXPECT_EQ(l - f, 4) << text(copy);
        }
    }
}

TEST(IDisconnector, RefusalsGiveStatusesAndLeaveTheOutline)
{
    const ZrOutline square = rect(0, 0, 1000, 600);
    // No room for the three points of the split (two cut points fit).
    Cut r = rebuild(square, 1, 1, {400, 0}, 3, {400, 600}, 2 + 2);
    EXPECT_EQ(r.status, 17);
    for (int16_t t : r.out.types)
        EXPECT_EQ(t, -7);
    // A join asked of points on one contour, a split of points on two.
    EXPECT_EQ(rebuild(square, 2, 1, {400, 0}, 3, {400, 600}).status, 1);
    EXPECT_EQ(rebuild(joined(square, rect(2000, 0, 2400, 400)), 1, 2, {1000, 300}, 6, {2000, 200})
                  .status,
              1);
    // Cut indices beyond the limits.
    {
        ZrOutline z = square;
        std::vector<int16_t> dt(10);
        std::vector<float> dx(10), dy(10);
        const int mode = 1, lo = 2, hi = kIdiscHighLimit + 1, cap = 10;
        int n = z.count(), st = -1;
        idisc_rebuild(&mode, z.types.data(), dt.data(), z.x.data(), dx.data(), z.y.data(),
                      dy.data(), &lo, &hi, &n, &cap, &st);
        EXPECT_EQ(st, 1);
        EXPECT_EQ(n, z.count());
    }
    // Overlap: no cut edges; a mark without partner; a line missing the
    // other side; no room for the two corners.
    {
        ZrOutline z = square;
        EXPECT_EQ(overlap(z, 0, 1, 10), 2);
        ZrOutline lone = square;
        lone.types[2] = int16_t(kCutMark);
        EXPECT_EQ(overlap(lone, 0, 1, 10), 1);
        Cut split = rebuild(square, 1, 1, {400, 0}, 3, {400, 600});
        ZrOutline wide = split.out;
        const ZrOutline before = wide;
        EXPECT_EQ(overlap(wide, 0, 1, 800), 4);
        EXPECT_EQ(text(wide), text(before));
        ZrOutline tight = split.out;
        EXPECT_EQ(overlap(tight, 0, 1, 10, 1), 6);
        EXPECT_EQ(text(tight), text(before));
    }
    // Insertion into a full array, and at a bad position.
    {
        int16_t t[2] = {12, 13};
        float x[2] = {0, 1}, y[2] = {0, 1};
        const int type = 13, cap = 2;
        const float px = 5, py = 5;
        int n = 2, st = -1, at = 1;
        idisc_insert(t, x, y, &type, &px, &py, &at, &n, &cap, &st);
        EXPECT_EQ(st, 17);
        EXPECT_EQ(n, 2);
        at = 3;
        n = 1;
        idisc_insert(t, x, y, &type, &px, &py, &at, &n, &cap, &st);
        EXPECT_EQ(st, 1);
    }
}

TEST(Collinear, DropsPointsOnStraightLinesOnly)
{
    struct Case {
        const char *name;
        float offset;  // of the extra point off the straight bottom edge
        bool twice;    // the extra point given twice
        int removed;
    } cases[] = {
        {"0.2 off: sine about 0.004", 0.2f, false, 1},
        {"2 off: sine about 0.04", 2.0f, false, 0},
        {"on the line, twice", 0, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZrOutline z;
        z.add(12, 0, 0).add(13, 100, c.offset);
        if (c.twice)
            z.add(13, 100, c.offset);
        z.add(13, 200, 0).add(13, 200, 200).add(13, 0, 200).add(13, 0, 0);
        int count = z.count(), first = 1, last = z.count();
        dropcollinear(&count, &first, &last, z.types.data(), z.x.data(), z.y.data());
        EXPECT_EQ(z.count() - count, c.removed);
        EXPECT_EQ(last, count);
    }
    // A closing point on a straight line goes; the start takes the new
    // last point's position. A curve point and its neighbours stay.
    ZrOutline z;
    z.add(12, 100, 0).add(13, 200, 0).add(13, 200, 200).add(13, 0, 200).add(13, 0, 0).add(13, 100, 0);
    int count = z.count(), first = 1, last = z.count();
    dropcollinear(&count, &first, &last, z.types.data(), z.x.data(), z.y.data());
    EXPECT_EQ(count, 5);
    EXPECT_EQ(z.x[0], 0);
    EXPECT_EQ(z.y[0], 0);
    ZrOutline curve;
    curve.add(12, 0, 0).add(13, 100, 0).add(14, 200, 0).add(13, 300, 0).add(13, 300, 300).add(13, 0, 0);
    count = curve.count();
    last = count;
    dropcollinear(&count, &first, &last, curve.types.data(), curve.x.data(), curve.y.data());
    EXPECT_EQ(count, curve.count());
}

TEST(XDisconnector, NearestPointsAnglesAndPairMarks)
{
    const float xs[] = {0, 10, 20, 30, 40, 50}, ys[] = {0, 0, 0, 0, 0, 0};
    float d;
    int i;
    const int from = 5, to = 4;
    testing::internal::CaptureStdout();
    locnex_c(&from, &to, xs, ys, &xs[0], &ys[0], &d, &i);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "locnex_c: bad from/to 5/4\n");
    EXPECT_EQ(i, -1);
    EXPECT_FLOAT_EQ(d, 1e5f);
    const int a = 1, b = 4;
    const float px = 25, py = 3;
    locnex_c(&a, &b, xs, ys, &px, &py, &d, &i);
    EXPECT_EQ(i, 2); // 20 and 30 equally near: the first kept
    // Over a table: two contours, the nearer one wins.
    ZrOutline z = joined(rect(0, 0, 100, 100), rect(500, 0, 600, 100));
    std::vector<int16_t> table(100);
    const int tcap = 100;
    int n = z.count(), st;
    fkhzr_(z.types.data(), z.x.data(), z.y.data(), &n, table.data(), &tcap, &st);
    int point, contour;
    const float qx = 590, qy = 95;
    EXPECT_EQ(xdisc_nearest(table.data(), z.x.data(), z.y.data(), &qx, &qy, &point, &contour), 0);
    EXPECT_EQ(contour, 1);
    EXPECT_EQ(point, 7);
    const int16_t empty[2] = {0, 2};
    EXPECT_EQ(xdisc_nearest(empty, z.x.data(), z.y.data(), &qx, &qy, &point, &contour), 1);

    EXPECT_NEAR(angle3(1, 0, 0, 0, 0, 1), 1.5707963, 1e-6);
    EXPECT_NEAR(angle3(0, 1, 0, 0, 1, 0), -1.5707963, 1e-6);

    // Three arms round a centre, given in every order: the arms stay, and
    // the first two come out as the pair farthest apart, the middle arm last.
    const float cx[] = {0, 100, -17.3648f, -64.2788f}, cy[] = {0, 0, 98.4808f, -76.6044f};
    const int perms[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
    for (const auto &p : perms) {
        int s[4] = {0, p[0], p[1], p[2]};
        xdisc_angles(s, cx, cy);
        auto at = [&](int u, int v) { return std::fabs(angle3(cx[u], cy[u], 0, 0, cx[v], cy[v])); };
        EXPECT_EQ(s[1] + s[2] + s[3], 6);
        EXPECT_GE(at(s[1], s[2]), at(s[1], s[3]));
        EXPECT_GE(at(s[1], s[2]), at(s[2], s[3]));
    }

    int firsts[2] = {3, 7}, seconds[2] = {5, 9};
    const int flags[2] = {0, 1};
    xdisc_markused(firsts, seconds, flags, 0, 3);
    xdisc_markused(firsts, seconds, flags, 1, 9);
    xdisc_markused(firsts, seconds, flags, 1, 4);
    EXPECT_EQ(std::vector<int>(firsts, firsts + 2), (std::vector<int>{-3, 7}));
    EXPECT_EQ(std::vector<int>(seconds, seconds + 2), (std::vector<int>{-5, -9}));
}

TEST(IDisconnector, LineThroughNoContourFindsNothing)
{
    ZrOutline sq = rect(0, 0, 1000, 1000);
    std::vector<float> f(size_t(sq.count()), 0);
    int ids[8], found = -1, st = -1;
    float xs[8], ys[8];
    const int first = 1, last = sq.count(), room = 8;
    struct Line {
        float x1, y1, x2, y2;
    } lines[] = {{-500, 2000, 1500, 2000}, {3000, -10, 3000, 10}, {-1, -1, -1, -1}};
    for (const Line &l : lines) {
        contourlinecuts(sq.types.data(), sq.x.data(), sq.y.data(), f.data(), f.data(), f.data(),
                        &first, &last, &l.x1, &l.y1, &l.x2, &l.y2, ids, xs, ys, &room, &found, &st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(found, 0);
    }
}
