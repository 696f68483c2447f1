// The I-Disconnector: cuts of small ZR and BE outlines along a line, from
// two selected points or along a guideline, with the statuses of refused
// cuts and the outline left as it came.
#include "idiscondriver.h"

#include "idisconcut.h"
#include "rwbdetail.h"
#include "rwbguidelines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The arrays are sized to the capacity, not to the points in use; n counts those, and slots behind
// it hold no outline data. The driver gets t.size() as the capacity and n by address, so a cut can
// grow the outline in place. Type 12 starts a contour, 13 is a corner and 14 a curve point.
struct Outline {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    int n = 0;
    // Unlike std::vector::reserve this changes the size of the arrays, adding zeroed slots, while
    // n stays as it is. A cap below n would drop points that n still counts.
    void reserve(int cap)
    {
        t.resize(size_t(cap));
        x.resize(size_t(cap));
        y.resize(size_t(cap));
    }
    // A closed corner contour (the start repeated at the end).
    void polygon(std::initializer_list<std::pair<float, float>> pts)
    {
        // k only tells the first point from the rest. A square becomes the types 12, 13, 13, 13,
        // 13 at indices 0 to 4, so index 4 is the closing point that the point cuts refer to.
        int k = 0;
        for (auto [px, py] : pts)
            put(k++ == 0 ? 12 : 13, px, py);
        // Reads the first pair again, so pts must hold at least one point.
        put(13, pts.begin()->first, pts.begin()->second);
    }
    void put(int type, float px, float py)
    {
        // Grows by a single slot and only when full, so an outline built with put alone has no
        // spare room: its capacity equals n until reserve is called.
        if (size_t(n) >= t.size())
            reserve(n + 1);
        t[size_t(n)] = int16_t(type);
        x[size_t(n)] = px;
        y[size_t(n)] = py;
        ++n;
    }
};

Outline square(float x0, float y0, float side, int room = 64)
{
    Outline o;
    o.polygon({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
    // The room is added after the points, since polygon fills from slot n and the wrappers report
    // the array size as capacity. With the default room a square has 5 points in 69 slots.
    o.reserve(o.n + room);
    return o;
}

struct Contour {
    int first, last;
    double area;
};

// The contours of the first n points with their signed areas (polygons of
// the points as they stand: the fixtures are corners only).
std::vector<Contour> contours(const Outline &o)
{
    std::vector<Contour> out;
    for (int i = 0; i < o.n;) {
        int l = i;
        // The search stops at n, not at the array's end, because the spare slots are no part of
        // the last contour. Both first and last are inclusive.
        while (l + 1 < o.n && o.t[size_t(l + 1)] != 12)
            ++l;
        double a = 0;
        // Shoelace sum over the edges k to k + 1. It needs no wrap-around term because the closing
        // point repeats the start. Counterclockwise contours come out positive: the square of side
        // 100 gives 20000 / 2 = 10000.
        for (int k = i; k < l; ++k)
            a += double(o.x[size_t(k)]) * o.y[size_t(k + 1)] - double(o.x[size_t(k + 1)]) * o.y[size_t(k)];
        out.push_back({i, l, a / 2});
        i = l + 1;
    }
    return out;
}

// Runs a line cut with offset 0 and neither guidelines nor selection flags. The outline is changed
// in place, its count through &o.n, so a test that compares must copy it first. Returns the
// driver's result unchanged.
int lineCut(int format, Outline &o, float x1, float y1, float x2, float y2, int overlap, int unit = 1000)
{
    const float off = 0;
    const int cap = int(o.t.size());
    return pivra_idisconnector(format, IDISC_LINE_CUT, nullptr, &off, &x1, &y1, &x2, &y2, &overlap, &o.n, &cap,
                               o.t.data(), o.x.data(), o.y.data(), nullptr, unit);
}

int pointCut(int format, Outline &o, const std::vector<int> &chosen, int overlap = 0)
{
    // One flag for each slot of the capacity, not just for the n points. The chosen indices are
    // zero-based and may name the closing point. The line's coordinates are all passed as zero.
    std::vector<int32_t> sel(o.t.size(), 0);
    for (int i : chosen)
        sel[size_t(i)] = 1;
    const float off = 0, z = 0;
    const int cap = int(o.t.size());
    return pivra_idisconnector(format, IDISC_POINT_CUT, nullptr, &off, &z, &z, &z, &z, &overlap, &o.n, &cap,
                               o.t.data(), o.x.data(), o.y.data(), sel.data(), 1000);
}

// Tells whether each contour ends exactly where it starts and no type code above 100 is left. An
// outline without points passes, as neither loop runs, so the callers check the number of contours
// or the status as well.
bool closedAndClean(const Outline &o)
{
    for (const Contour &c : contours(o)) {
        // The smallest closed contour is a triangle of four points, such as indices 0 to 3, where
        // last - first is 3.
        if (c.last - c.first < 3)
            return false;
        if (o.x[size_t(c.first)] != o.x[size_t(c.last)] || o.y[size_t(c.first)] != o.y[size_t(c.last)])
            return false;
    }
    for (int i = 0; i < o.n; ++i)
        if (o.t[size_t(i)] > 100)
            return false;
    return true;
}

// Adds the contours' areas regardless of direction. That suits the separate parts of a split; a
// hole would be added and not subtracted, which is why the tests of joined contours read a single
// signed area instead.
double totalArea(const Outline &o)
{
    double s = 0;
    for (const Contour &c : contours(o))
        s += std::fabs(c.area);
    return s;
}

TEST(IDisconnector, LineCutsOfSmallOutlines)
{
    // Each line runs 10 units past the square at both ends, so both hits lie within it. The
    // expected area grows by overlap times cut length: the vertical cut is 100 long, so overlap 20
    // gives 12000 over both parts together.
    struct Case {
        const char *what;
        int format;
        float x1, y1, x2, y2;
        int overlap;
        size_t contours;
        double area; // sum of the parts' areas
    } cases[] = {
        {"vertical cut splits a square", 1, 50, -10, 50, 110, 0, 2, 10000},
        {"diagonal through two corners splits it", 1, -10, -10, 110, 110, 0, 2, 10000},
        {"overlap 20 adds 20 x 100", 1, 50, -10, 50, 110, 20, 2, 10000 + 20 * 100},
        {"BE square split", 2, 50, -10, 50, 110, 0, 2, 10000},
        {"BE overlap 20 at unit 1000", 2, 50, -10, 50, 110, 20, 2, 10000 + 20 * 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outline o = square(0, 0, 100);
        // A failed ASSERT leaves the whole test, so the cases after it do not run. The checks
        // below would say nothing about an outline that was not cut.
        ASSERT_EQ(lineCut(c.format, o, c.x1, c.y1, c.x2, c.y2, c.overlap), 0);
        EXPECT_EQ(contours(o).size(), c.contours);
        EXPECT_TRUE(closedAndClean(o));
        // The tolerance is 0.2 percent of the expected area, 20 for 10000 and 24 for 12000.
        EXPECT_NEAR(totalArea(o), c.area, c.area * 0.002);
    }
}

TEST(IDisconnector, FourHitsRefusedInZrNearestTwoInBe)
{
    // A line through two squares side by side: the ZR cut keeps the hits in
    // the line's box and refuses four; the BE cut takes the two nearest to
    // the line's middle, the inner walls, and joins the squares.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Outline o;
        o.polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        o.polygon({{200, 0}, {300, 0}, {300, 100}, {200, 100}});
        o.reserve(o.n + 32);
        const Outline before = o;
        // Keeps what the driver prints out of the test log. The capture must be ended within the
        // same pass, because googletest allows only one stdout capture at a time.
        testing::internal::CaptureStdout();
        const int result = lineCut(format, o, -10, 50, 310, 50, 0);
        testing::internal::GetCapturedStdout();
        if (format == 1) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(o.x, before.x);
            EXPECT_EQ(o.n, before.n);
        } else {
            EXPECT_EQ(result, 0);
            // Must be an ASSERT: the area check below reads element 0, which an empty result would
            // not have.
            ASSERT_EQ(contours(o).size(), 1u);
            EXPECT_TRUE(closedAndClean(o));
            // Two squares of 10000 each. With overlap 0 the link between them has no width and
            // adds no area.
            EXPECT_NEAR(std::fabs(contours(o)[0].area), 20000, 1);
        }
    }
}

TEST(IDisconnector, HitsOnPointsReuseThem)
{
    // The diagonal meets the square only at two corners: no point is
    // inserted, every point of the result is one of the square's.
    Outline o = square(0, 0, 100);
    ASSERT_EQ(lineCut(1, o, -10, -10, 110, 110, 0), 0);
    for (int i = 0; i < o.n; ++i) {
        // Exact comparison is meant here: reused corners keep their coordinates 0 and 100 to the
        // bit, while an inserted point such as (50, 50) fails.
        const bool corner = (o.x[size_t(i)] == 0 || o.x[size_t(i)] == 100) && (o.y[size_t(i)] == 0 || o.y[size_t(i)] == 100);
        EXPECT_TRUE(corner) << i << ": " << o.x[size_t(i)] << ", " << o.y[size_t(i)];
    }
    // With overlap 0 the parts meet on the cut edge: just the two triangles.
    ASSERT_EQ(contours(o).size(), 2u);
    for (const Contour &c : contours(o))
        EXPECT_EQ(c.last - c.first, 3);
}

TEST(IDisconnector, JoinsTwoContoursThroughTheCut)
{
    // A square with a square hole: a cut across the left wall joins them.
    Outline o;
    // The outer square runs clockwise and the hole counterclockwise. Their signed areas are -90000
    // and 10000, so the joined contour sums to -80000, and the check below takes the absolute
    // value.
    o.polygon({{0, 0}, {0, 300}, {300, 300}, {300, 0}});
    o.polygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    o.reserve(o.n + 32);
    for (int overlap : {0, 20}) {
        SCOPED_TRACE(overlap);
        // A cut works in place, so each overlap starts from a fresh copy.
        Outline w = o;
        // The line enters at x = 0, leaves the wall at x = 100 and ends at 110 inside the hole, so
        // it has exactly two hits. The wall is 100 wide, hence overlap 20 adds 2000 to the area of
        // 80000.
        ASSERT_EQ(lineCut(1, w, -10, 150, 110, 150, overlap), 0);
        ASSERT_EQ(contours(w).size(), 1u);
        EXPECT_TRUE(closedAndClean(w));
        // The overlap strip across the wall is run over twice.
        EXPECT_NEAR(std::fabs(contours(w)[0].area), 90000 - 10000 + overlap * 100, 1);
    }
}

TEST(IDisconnector, CutStatusesOfTheKernel)
{
    // Two squares side by side; the second contour of the one-point case is
    // a lone point in the box of the cut.
    struct Case {
        // For operation 2 the four coordinates are the ends of the cut line, for operation 3 the
        // positions of the two chosen points. With four hits, pick 0 is refused with status 9,
        // while pick 1 takes the nearest two.
        const char *what;
        int op, pick;
        float ax, ay, bx, by;
        int room; // capacity beyond the points
        bool lonePoint, noFlags, twoSquares, round;
        int status;
    } cases[] = {
        {"operation 0", 0, 0, 50, -10, 50, 110, 8, false, false, false, false, 1},
        {"operation 4", 4, 0, 50, -10, 50, 110, 8, false, false, false, false, 1},
        {"no room", 2, 0, 50, -10, 50, 110, 0, false, false, false, false, 3},
        {"no contour takes part", 3, 0, 0, 0, 100, 100, 8, false, true, false, false, 4},
        {"one point twice", 3, 0, 100, 0, 100, 0, 8, false, false, false, false, 5},
        {"start and closing point", 3, 0, 0, 0, 0, 0.1f, 8, false, false, false, false, 5},
        {"neighbours", 3, 0, 0, 0, 100, 0, 8, false, false, false, false, 6},
        {"start and the last point before the closing one", 3, 0, 0, 0, 0, 100, 8, false, false, false, false, 6},
        {"opposite corners", 3, 0, 0, 0, 100, 100, 8, false, false, false, false, 0},
        {"a one-point contour", 2, 0, 50, -10, 50, 110, 8, true, false, false, false, 7},
        {"the line ends inside", 2, 0, 50, 20, 50, 80, 8, false, false, false, false, 8},
        {"four hits in the box", 2, 0, -10, 50, 310, 50, 8, false, false, true, false, 9},
        {"the two nearest of four", 2, 1, -10, 50, 310, 50, 8, false, false, true, false, 0},
        {"both hits on one arc", 2, 0, -200, 60, 200, 100, 8, false, false, false, true, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outline o;
        if (c.round) {
            // Four arcs meeting at 45 degrees, where d is about 70.7. The round case's line is y =
            // 80 + 0.1x and meets the circle near (52, 85) and (-68, 73). Both hits lie above
            // 70.7, hence on the top arc.
            const float r = 100, d = r / std::sqrt(2.0f);
            o.put(12, d, d);
            o.put(14, -d, d);
            o.put(14, -d, -d);
            o.put(14, d, -d);
            o.put(14, d, d);
        } else {
            o.polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        }
        if (c.twoSquares)
            o.polygon({{200, 0}, {300, 0}, {300, 100}, {200, 100}});
        if (c.lonePoint)
            o.put(12, 50, 50);
        const int cap = o.n + c.room;
        o.reserve(cap);
        // One-based index of each contour's last point. It equals the zero-based index of the next
        // contour's start, which is why t[i] is tested. Two squares give 5 and 10, a square with
        // the lone point 5 and 6. The test for i == o.n comes first so that nothing behind the
        // points is read.
        std::vector<int> ends;
        for (int i = 1; i <= o.n; ++i)
            if (i == o.n || o.t[size_t(i)] == 12)
                ends.push_back(i);
        const int nc = int(ends.size());
        std::vector<int> flags(ends.size(), c.noFlags ? 0 : 1);
        // Six curve arrays, one slot per point of the capacity. They stay zero for straight
        // outlines; only the round one has them filled by fitcontour, over the one-based inclusive
        // range 1 to n.
        std::vector<float> f[6];
        for (auto &v : f)
            v.assign(size_t(cap), 0);
        if (c.round) {
            const int first = 1, last = o.n;
            fitcontour(&first, &last, o.t.data(), o.x.data(), o.y.data(), f[0].data(), f[1].data(), f[2].data(),
                       f[3].data(), f[4].data(), f[5].data());
        }
        Outline r;
        r.reserve(cap);
        const std::vector<int16_t> t0 = o.t;
        const std::vector<float> x0 = o.x, y0 = o.y;
        // count goes in as the number of input points and comes back as that of the result. No
        // case expects status -1, so a kernel that never sets it fails the check.
        int count = o.n, st = -1;
        const int overlap = 0;
        idiscon_c(&c.op, &c.pick, &c.ax, &c.ay, &c.bx, &c.by, &overlap, &count, &cap, o.t.data(), o.x.data(),
                  o.y.data(), &nc, ends.data(), flags.data(), r.t.data(), r.x.data(), r.y.data(), f[0].data(),
                  f[1].data(), f[2].data(), f[3].data(), f[4].data(), f[5].data(), &st);
        EXPECT_EQ(st, c.status);
        // These hold for successful cuts too, because the result goes to the separate arrays of r
        // and not over the input.
        EXPECT_EQ(o.t, t0);
        EXPECT_EQ(o.x, x0);
        EXPECT_EQ(o.y, y0);
        if (c.status == 0) {
            // r.n is 0 until here, and closedAndClean would accept an empty outline without
            // looking at a single point.
            r.n = count;
            EXPECT_TRUE(closedAndClean(r));
        }
    }
}

TEST(IDisconnector, PointCutsFromTheSelection)
{
    struct Case {
        const char *what;
        // Zero-based indices into the square: 1 is (100, 0), 3 is (0, 100). Index 4 is the closing
        // point at (0, 0), next to point 1 along the contour, so choosing both is refused just
        // like neighbours.
        std::vector<int> chosen;
        int result;
        size_t contours;
    } cases[] = {
        {"opposite corners split", {1, 3}, 0, 2},
        {"neighbours fail", {1, 2}, 1, 1},
        {"second and closing point fail", {1, 4}, 1, 1},
        {"three points: nothing cut", {1, 2, 3}, 0, 1},
        {"a selected start does not count", {0, 2}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The contour ends at the last slot: the neighbour tests may read
        // nothing behind it.
        Outline o = square(0, 0, 100, 0);
        // Leaves the 5 points in 9 slots, the last four of them zeroed.
        o.reserve(o.n + 4);
        const Outline before = o;
        EXPECT_EQ(pointCut(1, o, c.chosen), c.result);
        EXPECT_EQ(contours(o).size(), c.contours);
        // Covers the refused cuts as well as those that return 0 with nothing to do, so the result
        // alone does not tell whether the outline was cut.
        if (c.contours == 1) {
            EXPECT_EQ(o.n, before.n);
            EXPECT_EQ(o.x, before.x);
        }
    }
}

TEST(IDisconnector, FailedBeCutLeavesTheCallerBitForBit)
{
    // Coordinates that 15 times and back do not give again.
    Outline o;
    o.polygon({{0.1f, 0.3f}, {100.7f, 0.1f}, {100.3f, 100.9f}, {0.7f, 100.1f}});
    o.reserve(o.n + 16);
    const Outline before = o;
    // Both passes work on the same outline without restoring it, which is sound only as long as a
    // refused cut changes nothing.
    for (const std::vector<int> &chosen : {std::vector<int>{1, 2}, std::vector<int>{2, 3}}) {
        EXPECT_EQ(pointCut(2, o, chosen), 1);
        EXPECT_EQ(o.n, before.n);
        // Compares bytes over the whole capacity, spare slots included. It is stricter than ==,
        // which takes 0.0 and -0.0 as equal.
        EXPECT_EQ(std::memcmp(o.x.data(), before.x.data(), o.x.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(o.y.data(), before.y.data(), o.y.size() * sizeof(float)), 0);
        EXPECT_EQ(o.t, before.t);
    }
}

TEST(IDisconnector, BadInputLeavesTheOutline)
{
    struct Case {
        const char *what;
        int format;
        float x1, y1, x2, y2;
        int result;
    } cases[] = {
        {"outside the glyph", 1, 500, 500, 600, 600, 1},
        {"zero length", 1, 50, 50, 50, 50, 1},
        {"BE outside", 2, 500, 500, 600, 600, 1},
        {"QQ zero length", 4, 50, 50, 50, 50, 1},
        {"unknown format", 3, 50, -10, 50, 110, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outline o = square(0, 0, 100);
        const Outline before = o;
        // Overlap is 20 in every case, so the refusals come from the line or the format. An
        // unknown format has a result of its own, 2 instead of 1.
        EXPECT_EQ(lineCut(c.format, o, c.x1, c.y1, c.x2, c.y2, 20), c.result);
        EXPECT_EQ(o.n, before.n);
        EXPECT_EQ(o.t, before.t);
        EXPECT_EQ(o.x, before.x);
        EXPECT_EQ(o.y, before.y);
    }
    // More contours than the BE work tables hold: refused, nothing changed.
    Outline many;
    // Twenty squares to a row, ten rows, 20 wide at a pitch of 30. For k = 23 the corner is at
    // (90, 30); the integer division k / 20 picks the row. That makes 1000 points.
    for (int k = 0; k < 200; ++k) {
        const float x0 = float(k % 20) * 30, y0 = float(k / 20) * 30;
        many.polygon({{x0, y0}, {x0 + 20, y0}, {x0 + 20, y0 + 20}, {x0, y0 + 20}});
    }
    many.reserve(many.n + 16);
    const Outline before = many;
    // The line x = 10 from y = -5 to 25 crosses only the first square, as the next row starts at y
    // = 30. The cut itself would be an ordinary one with two hits, so only the number of contours
    // speaks against it.
    EXPECT_EQ(lineCut(2, many, 10, -5, 10, 25, 0), 1);
    EXPECT_EQ(many.x, before.x);
    EXPECT_EQ(many.n, before.n);
}

TEST(IDisconnector, GuidelineCut)
{
    ZovGuidelines g{};
    guidelines_defaults(&g);
    ASSERT_EQ(guidelines_add_vertical(&g, 50), SFNT_OK);
    Outline o = square(0, 0, 100);
    // The point (45, 50) lies 5 units beside the guideline at x = 50, and the cut follows the
    // guideline, not the point. The second coordinate pair is passed as zero.
    const float off = 0, cx = 45, cy = 50, z = 0;
    const int cap = int(o.t.size()), overlap = 0;
    EXPECT_EQ(pivra_idisconnector(1, IDISC_GUIDELINE_CUT, &g, &off, &cx, &cy, &z, &z, &overlap, &o.n, &cap,
                                  o.t.data(), o.x.data(), o.y.data(), nullptr, 1000),
              0);
    EXPECT_EQ(contours(o).size(), 2u);
    // A guideline that crosses the outline once: nothing cut.
    Outline t;
    t.polygon({{0, 0}, {100, 0}, {0, 100}});
    t.reserve(t.n + 16);
    // x = 100 touches the triangle at its corner only.
    guidelines_clear(&g);
    // The list was cleared first, so x = 100 is the only guideline; the earlier one at 50 would
    // cut the triangle properly.
    ASSERT_EQ(guidelines_add_vertical(&g, 100), SFNT_OK);
    const Outline before = t;
    const int tcap = int(t.t.size());
    // The driver returns 0 here although nothing is cut, so the printed message is what tells this
    // case from a successful cut.
    testing::internal::CaptureStdout();
    EXPECT_EQ(pivra_idisconnector(1, IDISC_GUIDELINE_CUT, &g, &off, &cx, &cy, &z, &z, &overlap, &t.n, &tcap,
                                  t.t.data(), t.x.data(), t.y.data(), nullptr, 1000),
              0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(t.x, before.x);
    EXPECT_EQ(t.n, before.n);
    EXPECT_NE(out.find("not enough intersections"), std::string::npos) << out;
    guidelines_clear(&g);
}

} // namespace
