// Contour checks: the marker list, zigzags, flat curves, narrow points,
// nesting order, and crossings between and within contours (against
// shapely), with their report lines.
#include "checkkernels.h"

#include "curveroutines.h"
#include "kyvcorrfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Holds the arrays that a MarkerList only points into. Nothing resizes the vectors after
// construction, so the pointers stay good. A copy's list would still point at the arrays of the
// Markers it was copied from, so pass this by reference.
struct Markers {
    std::vector<float> x, y;
    std::vector<int32_t> code;
    MarkerList list{};
    explicit Markers(int capacity) : x(size_t(capacity)), y(size_t(capacity)), code(size_t(capacity))
    {
        // The last two values are the capacity and the running count. The list starts empty,
        // although the arrays already have their full size.
        list = {x.data(), y.data(), code.data(), capacity, 0};
    }
    // Looks only at the first list.count entries, since the slots behind them were never filled.
    // Coordinates may differ by just under 0.01 on each axis, while the code must match exactly.
    bool has(float px, float py, int c) const
    {
        for (int k = 0; k < list.count; ++k)
            if (std::fabs(x[size_t(k)] - px) < 0.01f && std::fabs(y[size_t(k)] - py) < 0.01f
                && code[size_t(k)] == c)
                return true;
        return false;
    }
};

// Must run after finish() and before flatcurvecheck, which is handed the same tangent, work and
// cdx/cdy arrays as this call.
void refit(CorrOutline &o)
{
    const int n = o.count();
    refitcurves(&n, o.types.data(), o.x.data(), o.y.data(), o.tx.data(), o.ty.data(),
                o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data());
}

TEST(ContourChecks, MarkerListKeepsOneOfEach)
{
    // Three slots for four different entries: the first three steps bring the count to 1, 1 and 2,
    // the changed y of 2.5 fills the last slot, and the entry at 9,9 finds no room. An entry
    // counts as a repeat only if both place and code agree.
    Markers m(3);
    struct Step {
        float x, y;
        int code, count;
    } steps[] = {
        {1, 2, 10, 1}, {1, 2, 10, 1}, // the same entry again
        {1, 2, 22, 2},                // same place, other code
        {1, 2.5f, 10, 3}, {9, 9, 30, 3}, // full: dropped
    };
    for (const Step &s : steps) {
        markerlist_add(&m.list, s.x, s.y, s.code);
        EXPECT_EQ(m.list.count, s.count) << s.x << "," << s.y << " " << s.code;
    }
    // This list borrows m's arrays but claims a count of -4. The add must leave that count alone;
    // stepping it to -3 would mean the entry had been taken for a slot in front of the arrays.
    MarkerList broken{m.x.data(), m.y.data(), m.code.data(), 3, -4};
    markerlist_add(&broken, 0, 0, 0);
    EXPECT_EQ(broken.count, -4);
}

TEST(ContourChecks, Zigzags)
{
    // In the first case the edge runs from 0,0 to 1000,3, and the points at x 500 and 480 lie
    // about 1.5 and 3.6 off it, within the tolerance of 10. In the third case the line ends at
    // 1000,30 and they lie about 15 and 36 off, so the same step back in x is no zigzag.
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> pts;
        const char *report;
    } cases[] = {
        {"a step back on the bottom edge",
         {{0, 0}, {500, 0}, {480, 5}, {1000, 3}, {1000, 1000}, {0, 1000}}, "zigzag at dig 2/3\n"},
        {"a plain square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, ""},
        {"too far off the edge's line",
         {{0, 0}, {500, 0}, {480, 50}, {1000, 30}, {1000, 1000}, {0, 1000}}, ""},
        {"a triangle of four points", {{0, 0}, {500, 0}, {480, 5}}, ""},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon(c.pts);
        ASSERT_EQ(o.finish(), 0);
        // Labels count from 1 in point order, so "dig 2/3" in the report means the second and
        // third points, 500,0 and 480,5.
        std::vector<int16_t> labels;
        for (int i = 1; i <= o.count(); ++i)
            labels.push_back(int16_t(i));
        Markers m(10);
        const int nc = o.contours();
        const float tol = 10;
        // Starts at a value no case expects, so a kernel that returns without setting the status
        // fails the check below.
        int status = -1;
        // gtest allows one stdout capture at a time, so each one has to be ended by
        // GetCapturedStdout before the next round starts another.
        testing::internal::CaptureStdout();
        zigzagcheck(&m.list, o.x.data(), o.y.data(), o.table.data(), &nc, &tol, labels.data(),
                    &status);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.report) << c.what;
        EXPECT_EQ(status, 0);
        // A zigzag has to leave a marker at both ends of the step back, not one for the pair.
        if (*c.report) {
            EXPECT_EQ(m.list.count, 2) << c.what;
            EXPECT_TRUE(m.has(500, 0, MARK_ZIGZAG));
            EXPECT_TRUE(m.has(480, 5, MARK_ZIGZAG));
        } else {
            EXPECT_EQ(m.list.count, 0) << c.what;
        }
    }
}

TEST(ContourChecks, FlatCurves)
{
    // The marker count is given apart from the report because a point can be named on several
    // lines. In the first case dig 2 is printed twice and dig 3 once, which makes three lines but
    // two markers, as the list keeps one entry for each place and code.
    struct Case {
        const char *what;
        std::vector<CorrPoint> pts;
        const char *report;
        int markers;
    } cases[] = {
        {"a curve point on the straight line between two corners",
         {{0, 0, 13}, {500, 0, 14}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}},
         "flat curve at dig 2\nflat curve at dig 2\nflat curve at dig 3\n", 2},
        {"a clean arch",
         {{0, 0, 13}, {500, 300, 14}, {1000, 0, 13}, {1000, -1000, 13}, {0, -1000, 13}}, "", 0},
        {"two curve points on a straight line",
         {{0, 0, 13}, {300, 0, 14}, {600, 0, 14}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}},
         "flat curve at dig 2, 3\nflat curve at dig 2\nflat curve at dig 3, 4\nflat curve at dig 3\n"
         "flat curve at dig 4\n",
         3},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.contour(c.pts);
        ASSERT_EQ(o.finish(), 0);
        // Without this the check would read tangents that were not fitted to these points.
        refit(o);
        Markers m(10);
        const int n = o.count();
        testing::internal::CaptureStdout();
        flatcurvecheck(&m.list, &n, o.types.data(), o.x.data(), o.y.data(), o.tx.data(),
                       o.ty.data(), o.work.data(), o.cdx.data(), o.cdy.data());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.report) << c.what;
        EXPECT_EQ(m.list.count, c.markers) << c.what;
        for (int k = 0; k < m.list.count; ++k)
            EXPECT_EQ(m.code[size_t(k)], MARK_FLAT_CURVE);
    }
}

TEST(ContourChecks, NarrowPoints)
{
    // Points 2 and 3 have one label.
    CorrOutline o = narrowPoints();
    ASSERT_EQ(o.finish(), 0);
    const int n = o.count(), nc = 1, record = 1;
    const float tol = 5;
    // The scan writes these two counts, and the report kernels below take both of them to know how
    // the shared list is filled.
    int same = -1, diff = -1;
    std::vector<int16_t> list(size_t(n), 0);
    narrowscan(o.types.data(), o.x.data(), o.y.data(), o.starts.data(), &nc, &n, &tol, &record,
               &same, &diff, list.data());
    // One list holds both kinds of pair, told apart by sign: 3 is the same-label point that
    // narrowsame prints as dig 3, and -6 is the different-label point that narrowdiff prints as
    // dig 6.
    EXPECT_EQ(same, 1);
    EXPECT_EQ(diff, 1);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], -6);

    // Both report kernels have one signature, so a single loop can run them over the same list.
    // Each must pick its own entry out of the two and pass over the other.
    struct Report {
        int (*kernel)(MarkerList *, const float *, const float *, const int *, const int *,
                      const int16_t *, const int *);
        const char *text;
        float x, y;
    } reports[] = {
        {narrowsame, "narrow point (same label) at dig 3\n", 503, 2},
        // Only the pair of different labels, where the same-label point used
        // to be reported under this text too.
        {narrowdiff, "narrow point (different label) at dig 6\n", 998, 1001},
    };
    for (const Report &r : reports) {
        Markers m(10);
        testing::internal::CaptureStdout();
        r.kernel(&m.list, o.x.data(), o.y.data(), &same, &diff, list.data(), &record);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.text);
        EXPECT_EQ(m.list.count, 1);
        EXPECT_TRUE(m.has(r.x, r.y, MARK_NARROW));
    }

    // No entries without the record switch; a contour of four points is
    // never scanned.
    const int off = 0;
    // The switch concerns the list alone; the two counts still come to 2 with it off.
    narrowscan(o.types.data(), o.x.data(), o.y.data(), o.starts.data(), &nc, &n, &tol, &off,
               &same, &diff, list.data());
    EXPECT_EQ(same + diff, 2);
    CorrOutline small;
    small.polygon({{0, 0}, {1, 0}, {1, 1}});
    ASSERT_EQ(small.finish(), 0);
    const int sn = small.count();
    // The counts go in as 1 and 1 from the scan before, so a sum of 0 shows that the scan sets
    // them afresh instead of adding to them.
    narrowscan(small.types.data(), small.x.data(), small.y.data(), small.starts.data(), &nc, &sn,
               &tol, &record, &same, &diff, list.data());
    EXPECT_EQ(same + diff, 0);
}

TEST(ContourChecks, NestingOrder)
{
    // A square about the point c,c with half side h: square(0, 100) runs from -100 to 100 on both
    // axes. Squares with the same c are nested by size, and those with distant centres lie apart
    // along the diagonal.
    auto square = [](float c, float h) {
        return std::vector<std::pair<float, float>>{
            {c - h, c - h}, {c + h, c - h}, {c + h, c + h}, {c - h, c + h}};
    };
    // The order lists contour numbers from 1, outer ones first. For half sides 20, 100 and 60
    // about one centre it is 2, 3, 1. Status 0 means the contours already stood in that order, 4
    // that the order differs from the input, and 1 that the matrix was too small.
    struct Case {
        const char *what;
        std::vector<std::vector<std::pair<float, float>>> contours;
        int capacity; // 0: count squared
        int status;
        std::vector<int16_t> order;
    } cases[] = {
        {"one contour", {square(0, 100)}, 0, 0, {1}},
        {"outer then hole", {square(0, 100), square(0, 50)}, 0, 0, {1, 2}},
        {"hole before its outer contour", {square(0, 50), square(0, 100)}, 0, 4, {2, 1}},
        // An outer contour comes before everything it encloses: its hole,
        // then the island in that hole.
        {"island in a hole first", {square(0, 20), square(0, 100), square(0, 60)}, 0, 4,
         {2, 3, 1}},
        {"island last", {square(0, 100), square(0, 60), square(0, 20)}, 0, 0, {1, 2, 3}},
        {"two outer contours, each with a hole",
         {square(0, 100), square(1000, 50), square(1000, 100), square(0, 50)}, 0, 4, {1, 4, 3, 2}},
        // A dot a composite draws twice (DejaVuSans uni1EC7): the two copies follow each other,
        // which left them both unplaced and the order unsorted.
        {"a doubled dot apart", {square(0, 20), square(500, 100), square(500, 50), square(0, 20), square(900, 30)},
         0, 4, {1, 4, 2, 3, 5}},
        {"a doubled hole before its outer contour", {square(0, 50), square(0, 50), square(0, 100)}, 0, 4,
         {3, 1, 2}},
        {"matrix too small", {square(0, 50), square(0, 100)}, 3, 1, {0, 0}},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        for (const auto &p : c.contours)
            o.polygon(p);
        ASSERT_EQ(o.finish(), 0);
        // The matrix needs a cell for each pair of contours, so two contours need 4. The last case
        // offers 3, and its order must keep the zeros it was created with.
        const int nc = o.contours(), capacity = c.capacity ? c.capacity : nc * nc;
        std::vector<int16_t> matrix(size_t(std::max(capacity, 1))), order(size_t(nc), 0);
        std::vector<int32_t> depth(size_t(nc), 0);
        int status = -1;
        contoursort(o.x.data(), o.y.data(), o.table.data(), &nc, &capacity, matrix.data(),
                    depth.data(), order.data(), &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(order, c.order) << c.what;
    }
}

// Writes one polygon to a line as plain x y pairs, without repeating the first point, because
// shapely's LinearRing closes itself. The default stream precision of six digits is exact for the
// whole coordinates used here.
std::string polygonText(const std::vector<std::pair<float, float>> &p)
{
    std::ostringstream s;
    for (auto [x, y] : p)
        s << x << ' ' << y << ' ';
    s << '\n';
    return s.str();
}

TEST(ContourChecks, CrossingsAgreeWithShapely)
{
    const std::vector<std::pair<float, float>> a = {{0, 0}, {1000, 100}, {900, 900}, {50, 1000}};
    const std::vector<std::pair<float, float>> b = {{600, 300}, {1500, 400}, {1400, 1300},
                                                    {700, 1200}};
    CorrOutline o;
    o.polygon(a);
    o.polygon(b);
    ASSERT_EQ(o.finish(), 0);
    Markers m(100);
    // With this switch on, the kernel also prints that the crossings could not be corrected. The
    // output is therefore searched for its lines instead of being compared whole.
    const int n = o.count(), correct = 1;
    int status = -1;
    testing::internal::CaptureStdout();
    intersectcheck(&correct, o.types.data(), o.x.data(), o.y.data(), &n, o.table.data(), &m.list,
                   &status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    // The script reads a ring from each line, intersects the two and prints the crossing points
    // sorted by x, then y. A lone point has no geoms attribute, so getattr falls back to a list of
    // that one result.
    const std::string ref = corrOracle(R"(
import sys
from shapely.geometry import LinearRing
rings = []
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    if v: rings.append(LinearRing(list(zip(v[0::2], v[1::2]))))
g = rings[0].intersection(rings[1])
for p in sorted(getattr(g, "geoms", [g]), key=lambda p: (p.x, p.y)):
    print(p.x, p.y)
)",
                                       polygonText(a) + polygonText(b));
    ASSERT_FALSE(ref.empty()) << "shapely on /usr/bin/python3";
    std::istringstream r(ref);
    int expected = 0;
    // The report cuts coordinates to whole units while the marker keeps the fraction: the crossing
    // near 969.86, 341.10 is printed as x 969 y 341. Hence the marker is compared with the float
    // values and the text with the truncated ones.
    for (double px, py; r >> px >> py; ++expected) {
        EXPECT_TRUE(m.has(float(px), float(py), MARK_INTERSECTING)) << px << "," << py;
        const std::string line = "two intersecting contours at x " + std::to_string(int(px))
            + " y " + std::to_string(int(py)) + "\n";
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
    // Fixing the reference at two crossings guards against a script that answers with too few. The
    // marker count then rules out extra markers, which the loop above would not notice.
    EXPECT_EQ(expected, 2);
    EXPECT_EQ(m.list.count, expected);
    EXPECT_NE(out.find("intersecting contours could NOT be corrected automatically\n"),
              std::string::npos);
}

TEST(ContourChecks, SelfOverlaps)
{
    // The figure eight's two diagonals meet in the middle, at 500,500. The collinear point at
    // 500,0 joins two segments that run along one line, and their shared end must not count as a
    // crossing.
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> pts;
        int hits;
        float x, y;
    } cases[] = {
        {"a figure eight", {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}, 1, 500, 500},
        {"a plain square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 0, 0, 0},
        {"a square with a collinear point", {{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
         0, 0, 0},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon(c.pts);
        ASSERT_EQ(o.finish(), 0);
        const std::vector<float> x0 = o.x;
        Markers m(10);
        const int n = o.count(), correct = 0;
        int status = -1;
        testing::internal::CaptureStdout();
        selfoverlapcheck(&correct, o.types.data(), o.x.data(), o.y.data(), &n, o.table.data(),
                         &m.list, &status);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(m.list.count, c.hits) << c.what;
        EXPECT_EQ(o.x, x0) << c.what << ": the input is not changed";
        if (c.hits) {
            EXPECT_TRUE(m.has(c.x, c.y, MARK_SELF_OVERLAP)) << c.what;
            EXPECT_EQ(out, "selfoverlapping contour at x 500 y 500\n") << c.what;
        } else {
            EXPECT_EQ(out, "") << c.what;
        }
    }
    // No contours: nothing at all.
    Markers m(10);
    // The arrays keep at least one entry so that the kernels get real pointers even though the
    // point count is 0 and the table is all zeros.
    std::vector<int16_t> table(8, 0), types(1, 0);
    std::vector<float> x(1, 0), y(1, 0);
    const int n = 0, correct = 1;
    int status = -1;
    // One capture covers both kernels, so the silence and the empty marker list are asked of the
    // two together. The correction switch is on, yet its message must not appear either.
    testing::internal::CaptureStdout();
    selfoverlapcheck(&correct, types.data(), x.data(), y.data(), &n, table.data(), &m.list,
                     &status);
    intersectcheck(&correct, types.data(), x.data(), y.data(), &n, table.data(), &m.list,
                   &status);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(m.list.count, 0);
}

} // namespace

namespace {

TEST(ContourChecks, CubicOutlineOverlaps)
{
    // Two cubic squares overlapping at a corner: their two crossings, with
    // the caller's type text and character number; a BE figure eight (of
    // unequal loops: the conversion takes a contour without area for none).
    struct Case {
        // In the figure eight the line y = x meets y = 1500 - 1.5x at 600,600. Its loops leave a
        // net area of 250000; with the last point at 0,1000 the two loops would cancel to zero.
        const char *what;
        std::vector<std::vector<std::pair<float, float>>> contours;
        bool self;
        std::vector<std::string> lines;
    } cases[] = {
        {"two squares",
         {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, {{500, 500}, {1500, 500}, {1500, 1500}, {500, 1500}}},
         false,
         {"typ be char 65: two intersecting contours at x 1000 y 500 \n ",
          "typ be char 65: two intersecting contours at x 500 y 1000 \n "}},
        {"a figure eight", {{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1500}}}, true,
         {"typ be char 65: selfoverlapping contour at x 600 y 600 \n "}},
        {"one square", {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}}, true, {}},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        for (const auto &p : c.contours)
            o.polygon(p);
        ASSERT_EQ(o.finish(), 0);
        const std::vector<float> x0 = o.x;
        const int n = o.count(), charno = 65;
        int status = -1;
        float mx[8], my[8];
        int32_t mc[8];
        MarkerList list{mx, my, mc, 8, 0};
        testing::internal::CaptureStdout();
        (c.self ? selfoverlapcheck_be : intersectcheck_be)("be", &charno, o.types.data(),
                                                           o.x.data(), o.y.data(), &n,
                                                           o.table.data(), &status, &list);
        const std::string out = testing::internal::GetCapturedStdout();
        // One marker for every line, at the crossing.
        ASSERT_EQ(list.count, int(c.lines.size())) << c.what;
        // Markers must come in the order of the expected lines, 1000,500 before 500,1000 for the
        // two squares. The count was asserted first, so k stays within the lines.
        for (int k = 0; k < list.count; ++k) {
            EXPECT_EQ(mc[k], c.self ? 22 : 23) << c.what;
            // The space after the y value keeps a shorter number from matching the start of a
            // longer one, such as 50 within 500.
            EXPECT_NE(c.lines[size_t(k)].find(" at x " + std::to_string(int(mx[k])) + " y "
                                              + std::to_string(int(my[k])) + " "),
                      std::string::npos)
                << c.what << ": " << mx[k] << " " << my[k];
        }
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(o.x, x0) << c.what << ": the input is not changed";
        // The expected lines are joined only for their total length. If each line is found and the
        // lengths agree, nothing else was printed, whatever order the lines came in; for the
        // single square this means no output at all.
        std::string want;
        for (const std::string &l : c.lines) {
            EXPECT_NE(out.find(l), std::string::npos) << c.what << ": " << l;
            want += l;
        }
        EXPECT_EQ(out.size(), want.size()) << c.what << ": " << out;
    }
}

} // namespace
