/*
 * Tests the preparation of ZR outlines: choosing a contour's start, merging close points, finding
 * where an arc reaches an x or y extremum and placing a point there. Single stages are called on
 * small outlines with worked results, and the whole preparation runs on circles, polygons,
 * degenerate and random input. The functions take counts, indices and limits by pointer, with
 * point numbers starting at 1, and update the arrays in place. After a call the tests therefore
 * look at whether the contour table still ends at the point count and the count still fits the
 * array capacity.
 */
#include "pointarrayfixture.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbsplinetangents.h"
#include "rwbzrprepare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Pt {
    int type;
    float x, y;
};

PointArrays arraysOf(const std::vector<Pt> &pts)
{
    PointArrays a;
    for (const Pt &p : pts)
        a.add(p.type, p.x, p.y);
    return a;
}

std::string describe(const PointArrays &a, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::to_string(a.types[i]) + "(" + std::to_string(a.x[i]) + "," +
             std::to_string(a.y[i]) + ") ";
    return s;
}

void expectPoints(const PointArrays &a, int n, const std::vector<Pt> &want, const char *what)
{
    // ASSERT leaves this helper on a wrong count, before `want` and the arrays are indexed
    // together. n is passed separately because merging shortens the outline but leaves the arrays
    // at their old size.
    ASSERT_EQ(n, int(want.size())) << what << ": " << describe(a, n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(a.types[i], want[i].type) << what << " point " << i + 1;
        EXPECT_NEAR(a.x[i], want[i].x, 1e-4) << what << " point " << i + 1;
        EXPECT_NEAR(a.y[i], want[i].y, 1e-4) << what << " point " << i + 1;
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A point of type t on the circle of radius 100 around the origin.
Pt onCircle(int t, float deg)
{
    const float a = deg * float(M_PI) / 180;
    return {t, 100 * std::cos(a), 100 * std::sin(a)};
}

} // namespace

TEST(ZrPrepare, RestartContour)
{
    const float r = 100, d = 70.7107f;
    // Restarting rotates the points without changing their number. In "first corner" the corner
    // (100, 0) becomes the start with type 12, the old closing point (0, 0) keeps its type 15
    // where the seam was, the old start is dropped as its double, and a copy of (100, 0) with type
    // 13 closes the contour. A contour that already ends at a corner, is open, or holds a negative
    // type stays as it is.
    struct Case {
        const char *what;
        std::vector<Pt> in, out;
    } cases[] = {
        {"ends at a corner: start kept",
         {{12, 0, 0}, {14, 50, -10}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}},
         {{12, 0, 0}, {14, 50, -10}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}}},
        {"first corner",
         {{12, 0, 0}, {14, 50, -10}, {13, 100, 0}, {14, 50, 50}, {15, 0, 0}},
         {{12, 100, 0}, {14, 50, 50}, {15, 0, 0}, {14, 50, -10}, {13, 100, 0}}},
        {"first pair of tangent points",
         {{12, 0, 0}, {14, 50, -10}, {15, 100, 0}, {15, 100, 100}, {14, 50, 120}, {14, 0, 0}},
         {{12, 100, 0}, {15, 100, 100}, {14, 50, 120}, {14, 0, 0}, {14, 50, -10}, {15, 100, 0}}},
        {"start between tangent points already",
         {{12, 0, 0}, {15, 100, 0}, {14, 120, 50}, {14, 50, 120}, {15, 0, 0}},
         {{12, 0, 0}, {15, 100, 0}, {14, 120, 50}, {14, 50, 120}, {15, 0, 0}}},
        {"circle restarted at its first reversal (y at the top)",
         {onCircle(12, 50), onCircle(14, 80), onCircle(14, 130), onCircle(14, 170),
          onCircle(14, 230), onCircle(14, 260), onCircle(14, 310), onCircle(14, 350),
          onCircle(14, 50)},
         {onCircle(12, 80), onCircle(14, 130), onCircle(14, 170), onCircle(14, 230),
          onCircle(14, 260), onCircle(14, 310), onCircle(14, 350), onCircle(14, 50),
          onCircle(14, 80)}},
        {"axis-aligned steps never reverse",
         {{12, d, d}, {14, -d, d}, {14, -d, -d}, {14, d, -d}, {14, d, d}},
         {{12, d, d}, {14, -d, d}, {14, -d, -d}, {14, d, -d}, {14, d, d}}},
        {"circle whose start reverses already",
         {{12, r, 0}, {14, 0, r}, {14, -r, 0}, {14, 0, -r}, {14, r, 0}},
         {{12, r, 0}, {14, 0, r}, {14, -r, 0}, {14, 0, -r}, {14, r, 0}}},
        {"open contour", {{12, d, d}, {14, -d, d}, {14, -d, -d}, {14, d, -d}, {14, d, d + 1}},
         {{12, d, d}, {14, -d, d}, {14, -d, -d}, {14, d, -d}, {14, d, d + 1}}},
        {"a point of negative type",
         {onCircle(12, 50), onCircle(14, 80), onCircle(14, 130), onCircle(-14, 230),
          onCircle(14, 50)},
         {onCircle(12, 50), onCircle(14, 80), onCircle(14, 130), onCircle(-14, 230),
          onCircle(14, 50)}},
        {"no reversal anywhere", {{12, 0, 0}, {14, 1, 1}, {14, 0, 0}},
         {{12, 0, 0}, {14, 1, 1}, {14, 0, 0}}},
        {"two points", {{12, 0, 0}, {14, 0, 0}}, {{12, 0, 0}, {14, 0, 0}}},
    };
    // On the circle, y rises from 50 to 80 degrees (76.6 to 98.5) and falls again by 130 (76.6),
    // so the point at 80 degrees is the first reversal and becomes the start. With steps parallel
    // to the axes a change is followed by a 0 in the same coordinate, which does not count as a
    // reversal.
    for (const Case &c : cases) {
        PointArrays a = arraysOf(c.in);
        const int f = 1, l = a.count();
        restartcontour(&f, &l, a.types.data(), a.x.data(), a.y.data());
        expectPoints(a, a.count(), c.out, c.what);
    }
}

TEST(ZrPrepare, RestartInsideALargerOutline)
{
    // The second contour restarts; the points around it stay put.
    PointArrays a = arraysOf({{12, 0, 0}, {13, 10, 0}, {13, 0, 0}, {12, 5, 5}, {14, 9, 3},
                              {13, 20, 20}, {15, 5, 5}, {12, 50, 50}, {13, 50, 50}});
    // Points 4 to 7 form the contour. Its corner, point 6, becomes the start; point 7 follows it
    // and point 5 comes next, so the range keeps its length of 4.
    const int f = 4, l = 7;
    restartcontour(&f, &l, a.types.data(), a.x.data(), a.y.data());
    expectPoints(a, a.count(),
                 {{12, 0, 0}, {13, 10, 0}, {13, 0, 0}, {12, 20, 20}, {15, 5, 5}, {14, 9, 3},
                  {13, 20, 20}, {12, 50, 50}, {13, 50, 50}},
                 "second contour");
}

TEST(ZrPrepare, MergeClosePoints)
{
    // Merged points meet at their midpoint: 50 and 50.5 give 50.25. The type follows the pair: two
    // 15s give 14, a 13 wins over a 14 in either order, and 14 with 15 gives 15. When the start or
    // the closing point moves, the other follows, so the contour stays closed. The one-point
    // contour differs: the next start keeps its own position.
    struct Case {
        const char *what;
        float tol;
        std::vector<Pt> in, out;
    } cases[] = {
        {"two tangent points become a curve point", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {15, 100, 50}, {15, 100, 50.5f}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100, 0}, {14, 100, 50.25f}, {13, 0, 0}}},
        {"corner then curve point keeps the corner", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {14, 100.5f, 0}, {14, 50, 50}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100.25f, 0}, {14, 50, 50}, {13, 0, 0}}},
        {"curve point then corner becomes a corner", 1.0f,
         {{12, 0, 0}, {14, 100, 0}, {13, 100.5f, 0}, {14, 50, 50}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100.25f, 0}, {14, 50, 50}, {13, 0, 0}}},
        {"curve point then tangent point", 1.0f,
         {{12, 0, 0}, {14, 100, 0}, {15, 100, 0.5f}, {13, 0, 0}},
         {{12, 0, 0}, {15, 100, 0.25f}, {13, 0, 0}}},
        {"start never merges with a following corner", 1.0f,
         {{12, 0, 0}, {13, 0.5f, 0}, {13, 100, 0}, {13, 0, 0}},
         {{12, 0, 0}, {13, 0.5f, 0}, {13, 100, 0}, {13, 0, 0}}},
        {"nothing merges with a following start", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {14, 200, 0}, {12, 200.5f, 0}, {13, 300, 0}},
         {{12, 0, 0}, {13, 100, 0}, {14, 200, 0}, {12, 200.5f, 0}, {13, 300, 0}}},
        {"one-point contour merges with the next start", 1.0f,
         {{12, 0, 0}, {12, 0.5f, 0.5f}, {13, 100, 0}, {13, 0.5f, 0.5f}},
         {{12, 0.5f, 0.5f}, {13, 100, 0}, {13, 0.5f, 0.5f}}},
        {"start and curve point: closing point follows", 1.0f,
         {{12, 0, 0}, {14, 0.5f, 0}, {13, 100, 0}, {13, 0, 0}},
         {{12, 0.25f, 0}, {13, 100, 0}, {13, 0.25f, 0}}},
        {"closing point merged: start follows", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {14, 0.3f, 0.2f}, {13, 0, 0}, {12, 500, 0}},
         {{12, 0.15f, 0.1f}, {13, 100, 0}, {13, 100, 100}, {13, 0.15f, 0.1f}, {12, 500, 0}}},
        {"equal corners exactly at the tolerance", 1.0f,
         {{12, 0, 0}, {13, 100, 0}, {13, 101, 0}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100.5f, 0}, {13, 0, 0}}},
        {"equal starts exactly at the tolerance stay apart", 1.0f,
         {{12, 0, 0}, {12, 1, 0}}, {{12, 0, 0}, {12, 1, 0}}},
        {"a run of close points collapses step by step", 1.0f,
         {{12, 0, 0}, {14, 50, 0}, {14, 50.4f, 0}, {14, 50.8f, 0}, {13, 0, 0}},
         {{12, 0, 0}, {14, 50.5f, 0}, {13, 0, 0}}},
        {"farther than the tolerance", 1.0f,
         {{12, 0, 0}, {14, 50, 0}, {14, 51.5f, 0}, {13, 0, 0}},
         {{12, 0, 0}, {14, 50, 0}, {14, 51.5f, 0}, {13, 0, 0}}},
        {"zero tolerance merges coincident curve points", 0.0f,
         {{12, 0, 0}, {14, 5, 5}, {14, 5, 5}, {13, 0, 0}},
         {{12, 0, 0}, {14, 5, 5}, {13, 0, 0}}},
        {"not-finite coordinates never merge", 1.0f,
         {{12, 0, 0}, {14, kNaN, 0}, {14, kNaN, 0}, {13, 0, 0}},
         {{12, 0, 0}, {14, kNaN, 0}, {14, kNaN, 0}, {13, 0, 0}}},
        {"one point", 1.0f, {{12, 3, 3}}, {{12, 3, 3}}},
    };
    for (const Case &c : cases) {
        PointArrays a = arraysOf(c.in);
        int n = a.count();
        // A merged point is compared with the next one again: 50 and 50.4 give 50.2, then 50.2 and
        // 50.8 give 50.5. n comes back as the shortened count.
        mergeclosepoints(&n, a.types.data(), a.x.data(), a.y.data(), &c.tol);
        // NaN is not near itself, so comparing coordinates would fail; the unchanged count shows
        // that nothing merged.
        if (c.out.size() > 1 && std::isnan(c.out[1].x)) {
            ASSERT_EQ(n, int(c.out.size())) << c.what;
            continue;
        }
        expectPoints(a, n, c.out, c.what);
    }

    int none = 0;
    const float tol = 1;
    mergeclosepoints(&none, nullptr, nullptr, nullptr, &tol);
    EXPECT_EQ(none, 0);
}

namespace {

// An outline with every array the preparation uses, sized to capacity, and
// its contour table.
struct Outline {
    std::vector<int16_t> types, table;
    std::vector<float> x, y, tx, ty, o, ex, ey, h, header;
    int count = 0, capacity = 0;

    // The arrays are sized to `cap`, not to the number of points, as the preparation inserts
    // points in place and cannot grow them. Entries past `count` start as zero.
    Outline(const std::vector<Pt> &pts, int cap)
        : types(size_t(cap)), table(200), x(size_t(cap)), y(size_t(cap)), tx(size_t(cap)),
          ty(size_t(cap)), o(size_t(cap)), ex(size_t(cap)), ey(size_t(cap)), h(size_t(cap)),
          header(100), count(int(pts.size())), capacity(cap)
    {
        for (size_t k = 0; k < pts.size(); ++k) {
            types[k] = int16_t(pts[k].type);
            x[k] = pts[k].x;
            y[k] = pts[k].y;
        }
        const int words = int(table.size());
        int status = 0;
        fkhzr_(types.data(), x.data(), y.data(), &count, table.data(), &words, &status);
    }
    Pt at(int i) const { return {types[size_t(i - 1)], x[size_t(i - 1)], y[size_t(i - 1)]}; }
    // `count` goes in by address and comes back with the new length; margin and mode are copies
    // for this call, so changes to them are lost.
    int prepare(int margin = 30, int mode = 2)
    {
        return zrtobe_prepare(x.data(), y.data(), types.data(), tx.data(), ty.data(), o.data(),
                              ex.data(), ey.data(), h.data(), header.data(), table.data(),
                              &capacity, &mode, &count, &margin);
    }
};

} // namespace

TEST(ZrPrepare, CurveSignFindsArcExtrema)
{
    // flag is 1 for an x extremum, 2 for a y extremum, 3 for both and 0 for none. From -30 to 60
    // degrees the arc passes 0 degrees, the point (100, 0). From -30 to 120 it passes 0 and 90
    // degrees, and cx, cy then give the y extremum (0, 100).
    struct Case {
        const char *what;
        float a0, a1; // degrees on the circle of radius 100 about the origin
        int flag;
        float cx, cy;
    } cases[] = {
        {"x maximum, counterclockwise", -30, 60, 1, 100, 0},
        {"x maximum, clockwise", 60, -30, 1, 100, 0},
        {"y maximum", 60, 150, 2, 0, 100},
        {"y minimum", 200, 300, 2, 0, -100},
        {"x minimum on the second arc", 100, 200, 1, -100, 0},
        {"both: the y one", -30, 120, 3, 0, 100},
        {"none", 10, 80, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const float r0 = c.a0 * float(M_PI) / 180, r1 = c.a1 * float(M_PI) / 180;
        // The tangent of a circle at angle r is (-sin r, cos r) when running counterclockwise; s
        // turns it round for arcs given from the larger to the smaller angle.
        const float s = c.a1 > c.a0 ? 1 : -1;
        float x[2] = {100 * std::cos(r0), 100 * std::cos(r1)};
        float y[2] = {100 * std::sin(r0), 100 * std::sin(r1)};
        float tx[2] = {-s * std::sin(r0), -s * std::sin(r1)};
        float ty[2] = {s * std::cos(r0), s * std::cos(r1)};
        float len, ex[2], ey[2];
        // dirlen supplies the chord's unit direction in ex[0] and ey[0], which curvesign takes as
        // input, so it has to run first.
        dirlen(&x[0], &y[0], &x[1], &y[1], &len, &ex[0], &ey[0]);
        const int i = 1;
        float cx = 0, cy = 0;
        int flag = -1;
        curvesign(nullptr, x, y, tx, ty, ex, ey, nullptr, &i, &cx, &cy, &flag);
        EXPECT_EQ(flag, c.flag) << c.what;
        if (c.flag == 0)
            continue;
        EXPECT_NEAR(cx, c.cx, 0.01) << c.what;
        EXPECT_NEAR(cy, c.cy, 0.01) << c.what;
    }

    // End tangents that differ in sign but carry no clean arc: no extremum.
    float x[2] = {0, 100}, y[2] = {0, 0}, tx[2] = {1, -1}, ty[2] = {0.1f, 0.1f};
    float ex[2] = {1, 1}, ey[2] = {0, 0}, cx = 0, cy = 0;
    const int i = 1;
    int flag = -1;
    curvesign(nullptr, x, y, tx, ty, ex, ey, nullptr, &i, &cx, &cy, &flag);
    EXPECT_EQ(flag, 0);
}

TEST(ZrPrepare, ExtremumPlacementByPositionAlongTheChord)
{
    // The chord runs from (0, 0) to (100, 0), so cx is the position in percent. With margin 30 the
    // middle, here 40, gets a new point. In the outer 30 percent a curve point at that end is
    // moved to the extremum, while next to a corner a point is inserted (20 and 90) unless it lies
    // very close (3 and 97).
    struct Case {
        const char *what;
        int ti, tj; // types of the segment's ends, points 2 and 3
        float cx, cy;
        int margin, mode, spare, status;
        std::vector<Pt> after; // points 2 .. 4
    } cases[] = {
        {"40 percent: inserted", 13, 14, 40, 10, 30, 2, 5, 0, {{13, 0, 0}, {14, 40, 10}, {14, 100, 0}}},
        {"80 percent: the curve point moves", 13, 14, 80, 10, 30, 2, 5, 0, {{13, 0, 0}, {14, 80, 10}, {13, 200, -100}}},
        {"20 percent beside a corner: inserted", 13, 14, 20, 10, 30, 2, 5, 0, {{13, 0, 0}, {14, 20, 10}, {14, 100, 0}}},
        {"3 percent beside a corner: nothing", 13, 14, 3, 10, 30, 2, 5, 0, {{13, 0, 0}, {14, 100, 0}, {13, 200, -100}}},
        {"10 percent after a curve point: it moves", 14, 13, 10, 10, 30, 2, 5, 0, {{14, 10, 10}, {13, 100, 0}, {13, 200, -100}}},
        {"97 percent before a corner: nothing", 13, 13, 97, 10, 30, 2, 5, 0, {{13, 0, 0}, {13, 100, 0}, {13, 200, -100}}},
        {"90 percent before a corner: inserted", 13, 13, 90, 10, 30, 2, 5, 0, {{13, 0, 0}, {14, 90, 10}, {13, 100, 0}}},
        {"margin 70 counts as 30", 13, 14, 80, 10, 70, 2, 5, 0, {{13, 0, 0}, {14, 80, 10}, {13, 200, -100}}},
        {"an end's coordinate already: nothing", 13, 14, 40, 0.3f, 30, 2, 5, 0, {{13, 0, 0}, {14, 100, 0}, {13, 200, -100}}},
        {"kept one unit off the end's x", 13, 14, 100.3f, 10, 30, 2, 5, 0, {{13, 0, 0}, {14, 101, 10}, {13, 200, -100}}},
        {"mode 1 inserts nothing", 13, 14, 40, 10, 30, 1, 5, 0, {{13, 0, 0}, {14, 100, 0}, {13, 200, -100}}},
        {"no room: status 17, nothing", 13, 14, 40, 10, 30, 2, 1, 17, {{13, 0, 0}, {14, 100, 0}, {13, 200, -100}}},
    };
    for (const Case &c : cases) {
        // The capacity is 5 plus `spare`. One free entry is not enough for an insertion here: with
        // a spare of 1 the call returns 17 and changes nothing.
        Outline a({{12, -100, 0}, {c.ti, 0, 0}, {c.tj, 100, 0}, {13, 200, -100}, {13, -100, 0}},
                  5 + c.spare);
        const int i = 2, f = 2, contour = 1;
        int l = 3, cf = 1, cl = 5, margin = c.margin;
        float cx = c.cx, cy = c.cy;
        EXPECT_EQ(extremainsert(a.types.data(), a.x.data(), a.y.data(), &cx, &cy, &i, &a.capacity,
                                &a.count, a.table.data(), &f, &l, &contour, &cf, &cl, &margin,
                                &c.mode),
                  c.status)
            << c.what;
        // After an insertion the old end at x 100 has moved from point 3 to point 4. Moving a
        // point, or doing nothing, keeps five points.
        const bool inserted = c.after[1].x != 100 && c.after[2].x == 100;
        EXPECT_EQ(a.count, inserted ? 6 : 5) << c.what;
        EXPECT_EQ(l, inserted ? 4 : 3) << c.what;
        EXPECT_EQ(cl, a.count) << c.what;
        EXPECT_EQ(cf, 1) << c.what;
        // A margin above 50 is mirrored and written back: 70 becomes 30.
        EXPECT_EQ(margin, c.margin > 50 ? 100 - c.margin : c.margin) << c.what;
        for (int k = 0; k < 3; ++k) {
            const Pt p = a.at(2 + k);
            EXPECT_EQ(p.type, c.after[k].type) << c.what << " point " << 2 + k;
            EXPECT_NEAR(p.x, c.after[k].x, 1e-4) << c.what << " point " << 2 + k;
            EXPECT_NEAR(p.y, c.after[k].y, 1e-4) << c.what << " point " << 2 + k;
        }
        int sense, nesting, first = 0, last = 0, status = 0;
        // With one contour, its last point in the table has to equal the point count, so an
        // insertion must update both.
        zr4poi(a.table.data(), &contour, &sense, &nesting, &first, &last, &status);
        EXPECT_EQ(last, a.count) << c.what;
    }
}

TEST(ZrPrepare, ExtremumAtAClosingCurvePointMovesTheStartToo)
{
    Outline a({{12, 0, 0}, {13, 100, 50}, {14, 0, 100}, {14, 0, 0}}, 8);
    const int i = 3, f = 2, contour = 1, mode = 2;
    int l = 4, cf = 1, cl = 4, margin = 30;
    float cx = -20, cy = 10; // 90 percent along the chord from point 3 to 4
    extremainsert(a.types.data(), a.x.data(), a.y.data(), &cx, &cy, &i, &a.capacity, &a.count,
                  a.table.data(), &f, &l, &contour, &cf, &cl, &margin, &mode);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.x[3], -20);
    EXPECT_EQ(a.y[3], 10);
    // Points 1 and 4 are the start and closing point of one contour, so moving only point 4 would
    // open it.
    EXPECT_EQ(a.x[0], -20);
    EXPECT_EQ(a.y[0], 10);
}

namespace {

// A closed circle of curve points about (cx, cy), starting at angle a0 and
// stepping by step degrees.
std::vector<Pt> circle(float cx, float cy, float r, float a0, float step, int n)
{
    std::vector<Pt> pts;
    for (int k = 0; k <= n; ++k) {
        // k % n gives the closing point the same angle as the start, so both come out exactly
        // equal; adding up n steps could miss by rounding and leave the contour open.
        const float a = (a0 + step * float(k % n)) * float(M_PI) / 180;
        pts.push_back({k == 0 ? 12 : 14, cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

// Fills the header so that width = lsb + box width + rsb holds, with the box taken from the
// points. Tests call it before `prepare`, which adjusts these values by how far the box moves.
void setHeader(Outline &a, float lsb, float rsb)
{
    float xmin, xmax, ymin, ymax;
    minmax(a.types.data(), a.x.data(), &a.count, &xmin, &xmax);
    minmax(a.types.data(), a.y.data(), &a.count, &ymin, &ymax);
    a.header[RWB_H_XMIN] = xmin;
    a.header[RWB_H_XMAX] = xmax;
    a.header[RWB_H_YMIN] = ymin;
    a.header[RWB_H_YMAX] = ymax;
    a.header[RWB_H_LSB] = lsb;
    a.header[RWB_H_RSB] = rsb;
    a.header[RWB_H_XSIZE] = xmax - xmin;
    a.header[RWB_H_WIDTH] = lsb + (xmax - xmin) + rsb;
}

bool hasPointNear(const Outline &a, float x, float y, float tol)
{
    for (int i = 1; i <= a.count; ++i)
        if (std::hypot(a.at(i).x - x, a.at(i).y - y) <= tol)
            return true;
    return false;
}

} // namespace

TEST(ZrPrepare, CircleGetsItsExtremaAndABoxFromThem)
{
    // Seven curve points, none at an extremum, around a circle of radius
    // 1000: the box of the points falls short of the circle's.
    Outline a(circle(2000, 1000, 1000, 20, 360.0f / 7, 7), 64);
    setHeader(a, 150, 130);
    const float width = a.header[RWB_H_WIDTH], oldXmin = a.header[RWB_H_XMIN];
    const float oldXmax = a.header[RWB_H_XMAX];
    ASSERT_EQ(a.prepare(), 0);
    EXPECT_GT(a.count, 8);
    for (const auto &e : std::vector<std::pair<float, float>>{{3000, 1000}, {2000, 2000}, {1000, 1000}, {2000, 0}})
        EXPECT_TRUE(hasPointNear(a, e.first, e.second, 6)) << e.first << "," << e.second;
    // Added points must lie on the circle too, within 3 of its radius of 1000, and none may become
    // a corner.
    for (int i = 1; i <= a.count; ++i) {
        EXPECT_NEAR(std::hypot(a.at(i).x - 2000, a.at(i).y - 1000), 1000, 3) << i;
        EXPECT_EQ(a.at(i).type, i == 1 ? 12 : 14) << i;
    }
    // Still closed, the table in step with the points.
    EXPECT_EQ(a.at(1).x, a.at(a.count).x);
    EXPECT_EQ(a.at(1).y, a.at(a.count).y);
    int sense, nesting, first = 0, last = 0, status = 0;
    const int one = 1;
    zr4poi(a.table.data(), &one, &sense, &nesting, &first, &last, &status);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, a.count);

    EXPECT_FLOAT_EQ(a.header[RWB_H_WIDTH], width);
    EXPECT_NEAR(a.header[RWB_H_XMIN], 1000, 3);
    EXPECT_NEAR(a.header[RWB_H_XMAX], 3000, 3);
    EXPECT_NEAR(a.header[RWB_H_YMIN], 0, 3);
    EXPECT_NEAR(a.header[RWB_H_YMAX], 2000, 3);
    // The width stays while the two bearings take up the growth of the box. The leftmost given
    // point, at 174.3 degrees, is at x 1005; with a new minimum of 1000 the left bearing goes from
    // 150 to about 145.
    EXPECT_FLOAT_EQ(a.header[RWB_H_LSB], 150 + a.header[RWB_H_XMIN] - oldXmin);
    EXPECT_FLOAT_EQ(a.header[RWB_H_RSB], 130 + oldXmax - a.header[RWB_H_XMAX]);
    EXPECT_FLOAT_EQ(a.header[RWB_H_XSIZE], a.header[RWB_H_XMAX] - a.header[RWB_H_XMIN]);
    EXPECT_EQ(a.header[RWB_H_POINT_COUNT], a.count);
}

TEST(ZrPrepare, PolygonsAndTheirHeaderStay)
{
    Outline a({{12, 0, 0}, {13, 500, 0}, {13, 500, 700}, {13, 0, 700}, {13, 0, 0}, {12, 100, 100},
               {13, 100, 200}, {13, 200, 100}, {13, 100, 100}},
              20);
    setHeader(a, 50, 60);
    // Copies from before the call: with corners only there is no curve to split, and the
    // coordinates must match exactly, unused entries included.
    const std::vector<float> header = a.header, x = a.x, y = a.y;
    ASSERT_EQ(a.prepare(), 0);
    EXPECT_EQ(a.count, 9);
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
    EXPECT_EQ(a.header[RWB_H_WIDTH], header[RWB_H_WIDTH]);
    EXPECT_EQ(a.header[RWB_H_LSB], 50);
    EXPECT_EQ(a.header[RWB_H_RSB], 60);
    EXPECT_EQ(a.header[RWB_H_POINT_COUNT], 9);
}

TEST(ZrPrepare, BadOutlinesEndWithAStatus)
{
    // 17 is the status for arrays too small for the points to be inserted. The other outlines are
    // degenerate or not finite and still have to end with 0.
    struct Case {
        const char *what;
        std::vector<Pt> pts;
        int spare, status;
    } cases[] = {
        {"full arrays", circle(0, 0, 1000, 20, 360.0f / 7, 7), 1, 17},
        {"nearly full arrays", circle(0, 0, 1000, 20, 360.0f / 7, 7), 3, 17},
        {"not-finite coordinates",
         {{12, 0, 0}, {14, kNaN, 50}, {14, 100, kNaN}, {13, 200, 0}, {13, 0, 0}}, 20, 0},
        {"coincident points",
         {{12, 0, 0}, {14, 0, 0}, {14, 0, 0}, {14, 0, 0}, {14, 0, 0}}, 20, 0},
        {"one point", {{12, 5, 5}}, 5, 0},
        {"a turn of a circle in two points", {{12, 0, 0}, {14, 100, 0}, {14, 0, 0}}, 20, 0},
    };
    for (const Case &c : cases) {
        Outline a(c.pts, int(c.pts.size()) + c.spare);
        setHeader(a, 10, 10);
        EXPECT_EQ(a.prepare(), c.status) << c.what;
        // These hold after a status of 17 as well: the count stays inside the arrays and the
        // header agrees with it.
        EXPECT_LE(a.count, a.capacity) << c.what;
        EXPECT_EQ(a.header[RWB_H_POINT_COUNT], a.count) << c.what;
    }

    Outline empty({}, 4);
    EXPECT_EQ(empty.prepare(), 0);
    EXPECT_EQ(empty.count, 0);
}

TEST(ZrPrepare, BezControlsByMode)
{
    // A corner-to-corner arc over the top of a circle: its y maximum lies
    // inside the middle segment.
    struct Case {
        int mode, count;
    } cases[] = {{2, 6}, {1, 5}};
    for (const Case &c : cases) {
        // The top at 90 degrees lies about 45 percent along the segment from 70 to 115 degrees,
        // outside the margin of 30 at either end, so mode 2 inserts a point there and the count
        // goes from 5 to 6. Mode 1 inserts nothing.
        Outline a({onCircle(12, 30), onCircle(14, 70), onCircle(14, 115), onCircle(13, 150),
                   onCircle(13, 30)},
                  16);
        int f = 1, l = 4, cf = 1, cl = 5, margin = 30;
        const int contour = 1;
        // bezcontrols takes the tangents and chord data that this call stores in the arrays, so it
        // has to come first.
        splinetangents(&f, &l, &cf, &cl, a.types.data(), a.x.data(), a.y.data(), a.tx.data(),
                       a.ty.data(), a.o.data(), a.ex.data(), a.ey.data(), a.h.data());
        EXPECT_EQ(bezcontrols(&f, &l, &cf, &cl, a.types.data(), a.x.data(), a.y.data(),
                              a.tx.data(), a.ty.data(), a.o.data(), a.ex.data(), a.ey.data(),
                              a.h.data(), &contour, a.table.data(), &a.count, &a.capacity,
                              &margin, &c.mode, nullptr),
                  0);
        EXPECT_EQ(a.count, c.count) << c.mode;
        EXPECT_EQ(l, c.count - 1) << c.mode;
        if (c.mode == 2) {
            // On the run's own curve the new point is its top: the recomputed
            // tangent there runs level.
            EXPECT_NEAR(a.at(3).x, 0, 3);
            EXPECT_NEAR(a.at(3).y, 100, 3);
            EXPECT_LT(std::fabs(a.ty[2]), 0.03);
        }
    }
}

TEST(ZrPrepare, RandomOutlinesFinishWithinTheirArrays)
{
    // Random contours of all point types, some points doubled: the
    // preparation ends, stays inside the arrays and keeps the table in step.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short period, so 8 are dropped before
        // the remainder.
        return int((seed >> 8) % uint32_t(n));
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<Pt> pts;
        const int contours = 1 + next(3);
        for (int c = 0; c < contours; ++c) {
            const int n = 2 + next(12);
            const size_t start = pts.size();
            // Every other round the points lie on a circle, at steps of up
            // to 150 degrees, so that sharp clean arcs get split.
            const bool onCircle_ = round % 2 == 1;
            float angle = 0;
            for (int k = 0; k < n; ++k) {
                const int t = k == 0 ? 12 : (onCircle_ ? 14 - (next(4) == 0) : 13 + next(3));
                angle += float(5 + next(145)) * float(M_PI) / 180;
                if (k > 0 && next(6) == 0)
                    pts.push_back({t, pts.back().x, pts.back().y});
                else if (onCircle_)
                    pts.push_back({t, 1500 + 1000 * std::cos(angle), 1500 + 1000 * std::sin(angle)});
                else
                    pts.push_back({t, float(next(3000)), float(next(3000))});
            }
            pts.push_back({13 + next(3), pts[start].x, pts[start].y});
        }
        // The room varies from one spare entry up to about three times the points, with 2000 more
        // in every fourth round. Full arrays and complete runs can thus both occur, hence the two
        // statuses accepted below.
        Outline a(pts, int(pts.size()) * (1 + next(3)) + (round % 4 == 1 ? 2000 : 1));
        setHeader(a, 20, 20);
        const int status = a.prepare();
        EXPECT_TRUE(status == 0 || status == 17) << round;
        ASSERT_LE(a.count, a.capacity) << round;
        int nc = 0, last = 0;
        contourcount(a.table.data(), &nc, &last);
        // Inserting points must not change the number of contours, and the table has to end at the
        // last point even when the status is 17.
        EXPECT_EQ(nc, contours) << round;
        EXPECT_EQ(last, a.count) << round;
    }
}
