/*
 * Checks the conversions between three kinds of outline point arrays (quadratic, cubic, and points
 * lying on the curve itself) and the clean-up steps on records. A point's type is 12 for the start
 * of a contour, 13 or 15 for other points on the curve, and 14 for a control in the quadratic and
 * cubic forms. Three structs keep a kernel's arguments at default values: a test changes some
 * fields, calls run() and reads the results from the same struct. QqToBe converts in place; BeToQq
 * and ZrToQq fill separate arrays. Curves are compared by sampling both outlines, failures by
 * status code.
 */
#include "curvesamples.h"
#include "ftoutlinepath.h"
#include "outlinerecords.h"
#include "pointarrayfixture.h"
#include "rwbheader.h"
#include "realfonts.h"
#include "rwbqq.h"

#include "zovalloc.h"

#include <gtest/gtest.h>

#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A small TrueType-like glyph: an outer contour with runs of off-curve
// points (implied on-curve points) and a straight side, and an inner
// quadratic contour, both closed by a repeated start.
PointArrays smallGlyph()
{
    // Ten outer and six inner points. The runs of two and three controls stand for two and three
    // quadratics, because neighbouring controls imply an on-curve point halfway between them:
    // (300, 0) and (400, 200) imply (350, 100).
    PointArrays g;
    g.add(12, 100, 0).add(14, 300, 0).add(14, 400, 200).add(13, 400, 400).add(13, 400, 600);
    g.add(14, 400, 700).add(14, 250, 720).add(14, 100, 700).add(13, 100, 500).add(13, 100, 0);
    g.add(12, 200, 200).add(14, 250, 150).add(13, 300, 200).add(14, 300, 400).add(13, 200, 400);
    g.add(13, 200, 200);
    return g;
}

// The QQ to BE conversion of points in arrays of the given capacity, with
// every other argument at its usual value.
struct QqToBe {
    PointArrays pts;
    int capacity;
    // Filled with -1, so a test can tell the slots the kernel wrote from those it left alone.
    std::vector<float> header = std::vector<float>(100, -1);
    std::vector<int16_t> table = std::vector<int16_t>(602);
    int tableCapacity = 602, number = 65, n = 0, status = -1;
    float width = 500;
    const char *target = "be";
    int16_t unit = 1000, unit2 = 1000;

    QqToBe(const PointArrays &p, int cap) : pts(p), capacity(cap)
    {
        // The count is taken first: the arrays are then padded to the capacity, and n must stay
        // the number of real points.
        n = pts.count();
        pts.types.resize(size_t(cap));
        pts.x.resize(size_t(cap));
        pts.y.resize(size_t(cap));
    }
    int run()
    {
        // The kernel reads and writes the same three arrays, so after a successful run pts holds
        // the cubic points and n their number. A test that compares with the input needs its own
        // copy of it.
        return qqtobe_kernel(pts.types.data(), pts.x.data(), pts.y.data(), &n, &number, &width,
                             header.data(), table.data(), &tableCapacity, target, unit, unit2,
                             &status, &capacity);
    }
};

} // namespace

// Raising the degree is exact: both outlines pass through the same points.
TEST(QqToBe, SameCurveAsTheQuadratics)
{
    const PointArrays qq = smallGlyph();
    QqToBe k(qq, 64);
    ASSERT_EQ(k.run(), 0);
    ASSERT_EQ(k.status, 0);
    const std::vector<int16_t> types(k.pts.types.begin(), k.pts.types.begin() + k.n);
    // Each quadratic gives two controls and an end of type 15, each straight side one point of
    // type 13. The outer contour has five curves and two sides, 1 + 5 * 3 + 2 = 18 points; the
    // inner one has two curves and one side, 1 + 2 * 3 + 1 = 8. That makes 26.
    EXPECT_EQ(types, (std::vector<int16_t>{12, 14, 14, 15, 14, 14, 15, 13, 14, 14, 15, 14, 14, 15, 14, 14,
                                           15, 13, 12, 14, 14, 15, 14, 14, 15, 13}));
    // The left edge moved to 0; shift the cubic back before comparing.
    std::vector<float> bx(k.pts.x.begin(), k.pts.x.begin() + k.n);
    for (float &v : bx)
        v += 100;
    const std::vector<Sample> want = sampleOutline(qq.types.data(), qq.x.data(), qq.y.data(), qq.count(), true);
    const std::vector<Sample> got = sampleOutline(types.data(), bx.data(), k.pts.y.data(), k.n, false);
    // One cubic stands for one quadratic, so both outlines give the same number of samples and can
    // be compared index by index.
    ASSERT_EQ(got.size(), want.size());
    for (size_t s = 0; s < got.size(); ++s) {
        EXPECT_NEAR(got[s].x, want[s].x, 1e-3) << s;
        EXPECT_NEAR(got[s].y, want[s].y, 1e-3) << s;
    }
    // Slot 9 is the left edge before the shift, 10 the width of the box, and 11 what remains of
    // the advance: 500 - 100 - 300 = 100. The top comes from the control (250, 720) between
    // implied points at y = 710; the cubic controls lie two thirds of the way towards it, at 710 +
    // 20 / 3.
    const float expectHeader[][2] = {{2, 3},   {3, 65},  {5, 12},  {7, 26},  {8, 500}, {9, 100},
                                     {10, 300}, {11, 100}, {12, 0}, {13, 300}, {14, 0}, {15, 710 + 20.0f / 3}};
    // The box is that of the points, cubic control points included.
    for (const auto &h : expectHeader)
        EXPECT_FLOAT_EQ(k.header[size_t(h[0])], h[1]) << "header " << h[0];
    // Slots 0 and 16 are not the conversion's to write and must keep their initial -1.
    EXPECT_EQ(k.header[0], -1);
    EXPECT_EQ(k.header[16], -1);
}

// The scale is unit over unit2. A unit of 0 counts as 15000 and a unit2 of 0 or -4 as 2048, so the
// four cases scale by 2, 1, about 7.32 and about 0.49.
TEST(QqToBe, UnitsScaleThePointsAndTheWidth)
{
    struct Case {
        int16_t unit, unit2;
        float scale;
    } cases[] = {{2000, 1000, 2}, {1000, 1000, 1}, {0, 0, 15000.0f / 2048}, {1000, -4, 1000.0f / 2048}};
    for (const Case &c : cases) {
        PointArrays qq;
        qq.add(12, 10, 20).add(14, 30, 40).add(13, 10, 20);
        QqToBe k(qq, 8);
        k.unit = c.unit;
        k.unit2 = c.unit2;
        ASSERT_EQ(k.run(), 0) << c.unit << " " << c.unit2;
        ASSERT_EQ(k.n, 4);
        EXPECT_FLOAT_EQ(k.header[8], 500 * c.scale);
        EXPECT_FLOAT_EQ(k.header[9], 10 * c.scale);
        // Only x is moved so that the left edge lies at 0; y is scaled and otherwise stays where
        // it was.
        EXPECT_FLOAT_EQ(k.pts.x[0], 0);
        EXPECT_FLOAT_EQ(k.pts.y[0], 20 * c.scale);
        // The control at y = 40 between two ends at y = 20 gives cubic controls at 40 * 2 / 3 + 20
        // / 3, about 33.3 before scaling. That is the top of the box, not 40.
        EXPECT_FLOAT_EQ(k.header[15], 40 * c.scale * 2 / 3 + 20 * c.scale / 3);
    }
}

TEST(QqToBe, EmptyAndSinglePointOutlines)
{
    QqToBe empty(PointArrays(), 4);
    empty.width = 101;
    ASSERT_EQ(empty.run(), 0);
    EXPECT_EQ(empty.n, 0);
    // Without points there is no box to place, so the advance of 101 is split evenly into 50.5 on
    // either side.
    EXPECT_FLOAT_EQ(empty.header[9], 50.5f);
    EXPECT_FLOAT_EQ(empty.header[11], 50.5f);
    EXPECT_FLOAT_EQ(empty.header[10], 0);
    EXPECT_FLOAT_EQ(empty.header[7], 0);

    PointArrays one;
    one.add(12, 40, 30);
    QqToBe single(one, 1);
    // Unit 2000 over 1000 doubles everything. The point (40, 30) has its left edge at 80 and ends
    // up at (0, 60), and the right side is the rest of the doubled advance, 1000 - 80 = 920.
    // Capacity 1 is enough, since a lone point adds no others.
    single.unit = 2000;
    ASSERT_EQ(single.run(), 0);
    EXPECT_EQ(single.n, 1);
    EXPECT_EQ(single.pts.types[0], 12);
    EXPECT_FLOAT_EQ(single.pts.x[0], 0);
    EXPECT_FLOAT_EQ(single.pts.y[0], 60);
    EXPECT_FLOAT_EQ(single.header[9], 80);
    EXPECT_FLOAT_EQ(single.header[11], 1000 - 80);
}

// The cubic form has more points than the quadratic one: arrays sized for
// the input alone must be refused, not overrun (the sanitizer watches).
TEST(QqToBe, FailuresLeaveThePoints)
{
    const PointArrays qq = smallGlyph();
    // The result needs 26 places, so 16 and 25 are both short, while the run at the end of the
    // test shows that 26 is just enough. Lack of room gives 17, lack of memory 100 and a wrong
    // target 101. A failAfter of -1 leaves allocation alone; 0 and 2 make it fail at the outset
    // and part of the way through.
    struct Case {
        const char *name;
        int capacity, tableCapacity;
        const char *target;
        int failAfter, status;
    } cases[] = {
        {"capacity of the quadratic points", 16, 602, "be", -1, 17},
        {"one point short", 25, 602, "be", -1, 17},
        {"contour table too small", 64, 7, "be", -1, 17},
        {"no memory", 64, 602, "be", 0, 100},
        {"memory for part of the work", 64, 602, "be", 2, 100},
        {"other target", 64, 602, "qq", -1, 101},
        {"no target", 64, 602, nullptr, -1, 101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QqToBe k(qq, c.capacity);
        k.tableCapacity = c.tableCapacity;
        k.table.assign(size_t(c.tableCapacity), 0);
        k.target = c.target;
        // The setting stays in force after the call, so it is made just before run() and taken
        // back before the checks, which may allocate themselves.
        zovSetAllocFailAfter(c.failAfter);
        const int status = k.run();
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(k.status, c.status);
        // A failed run reports its status but leaves n, the points and the point count in header
        // slot 7 as they were before the call.
        ASSERT_EQ(k.n, qq.count());
        for (int i = 0; i < qq.count(); ++i) {
            EXPECT_EQ(k.pts.types[size_t(i)], qq.types[size_t(i)]) << i;
            EXPECT_EQ(k.pts.x[size_t(i)], qq.x[size_t(i)]) << i;
            EXPECT_EQ(k.pts.y[size_t(i)], qq.y[size_t(i)]) << i;
        }
        EXPECT_EQ(k.header[7], -1);
    }
    QqToBe exact(qq, 26);
    EXPECT_EQ(exact.run(), 0);
}

// The expected counts follow from one point for a start or a side and three for a quadratic.
// Coincident controls still make two curves, 1 + 2 * 3 = 7. The open contour gets a curve from its
// last control back to its start, 1 + 1 + 3 = 5. A point before the first 12 belongs to no contour
// and is dropped, which leaves 2.
TEST(QqToBe, DegenerateInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        PointArrays pts;
        int count;
    } cases[] = {
        {"coincident points", PointArrays().add(12, 5, 5).add(14, 5, 5).add(14, 5, 5).add(13, 5, 5), 7},
        {"open contour ending off-curve", PointArrays().add(12, 0, 0).add(13, 100, 0).add(14, 100, 100), 5},
        {"NaN control point", PointArrays().add(12, 0, 0).add(14, nan, 50).add(13, 0, 0), 4},
        {"points before the first start", PointArrays().add(13, 9, 9).add(12, 0, 0).add(13, 10, 0), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QqToBe k(c.pts, 16);
        EXPECT_EQ(k.run(), 0);
        EXPECT_EQ(k.n, c.count);
    }
}

namespace {

// The BE to QQ conversion of one outline into arrays of the given capacity.
struct BeToQq {
    PointArrays be;
    std::vector<int> ends;
    int capacity, count = -9, mode = 2;
    float scale = 1, tolerance = 0.5f;
    std::vector<int16_t> types;
    std::vector<float> x, y;
    std::vector<int> origins;

    BeToQq(const PointArrays &p, std::vector<int> e, int cap)
        : be(p), ends(std::move(e)), capacity(cap), types(size_t(cap)), x(size_t(cap)),
          y(size_t(cap)), origins(size_t(cap))
    {
    }
    int run()
    {
        const int n = be.count(), contours = int(ends.size());
        return betoqq_kernel(be.types.data(), be.x.data(), be.y.data(), &n, &contours, ends.data(),
                             &scale, &tolerance, types.data(), x.data(), y.data(), origins.data(),
                             &count, &capacity, &mode);
    }
    // Both accessors need a count set by run(); with the initial -9 their ranges would not be
    // valid.
    std::vector<int16_t> outTypes() const { return {types.begin(), types.begin() + count}; }
    std::vector<int> outOrigins() const { return {origins.begin(), origins.begin() + count}; }
};

// One closed contour: a cubic from (0, 0) over the two controls to the
// end, then straight back to the start.
PointArrays cubicContour(float c1x, float c1y, float c2x, float c2y, float ex, float ey)
{
    PointArrays p;
    return p.add(12, 0, 0).add(14, c1x, c1y).add(14, c2x, c2y).add(15, ex, ey).add(13, 0, 0);
}

} // namespace

// The straight cubic needs no control, so only its end (input 3) and the closing side (input 4)
// follow the start. The raised cubic is exactly one quadratic with control (150, 300), since two
// thirds of that is its first control (100, 200). A contour end of 99 counts as the last point,
// and a contour of three points leaves nothing in the output.
TEST(BeToQq, FiguresOfTheConversion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        PointArrays be;
        std::vector<int> ends;
        std::vector<int16_t> types;
        // Index of the input point behind each output point, or -1 where there is none, as for a
        // quadratic's control or for the single start written when there are no points at all.
        std::vector<int> origins;
    } cases[] = {
        {"straight cubic with controls at the thirds", cubicContour(100, 0, 200, 0, 300, 0), {4},
         {12, 15, 15}, {0, 3, 4}},
        {"a raised parabola is one off-curve point", cubicContour(100, 200, 200, 200, 300, 0), {4},
         {12, 14, 15, 15}, {0, -1, 3, 4}},
        {"contours of three points are dropped",
         PointArrays().add(12, 0, 0).add(13, 5, 5).add(13, 0, 0).add(12, 0, 0).add(13, 10, 0)
             .add(13, 10, 10).add(13, 0, 0),
         {2, 6},
         {12, 15, 15, 15}, {3, 4, 5, 6}},
        {"no points", PointArrays(), {}, {12}, {-1}},
        {"one point keeps its type", PointArrays().add(13, 4, 5), {0}, {13}, {0}},
        {"coincident points", cubicContour(0, 0, 0, 0, 0, 0), {4}, {12, 15, 15}, {0, 3, 4}},
        {"control without its cubic is skipped",
         PointArrays().add(12, 0, 0).add(13, 10, 0).add(13, 10, 10).add(14, 5, 5), {3},
         {12, 15, 15}, {0, 1, 2}},
        {"contour ends beyond the points", PointArrays().add(12, 0, 0).add(13, 10, 0).add(13, 10, 10)
             .add(13, 0, 0), {99}, {12, 15, 15, 15}, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BeToQq k(c.be, c.ends, 32);
        ASSERT_EQ(k.run(), 0);
        EXPECT_EQ(k.outTypes(), c.types);
        EXPECT_EQ(k.outOrigins(), c.origins);
    }
    // A NaN control point: no fit, but the cubic still ends where it did.
    BeToQq broken(cubicContour(nan, 0, 200, 0, 300, 0), {4}, 32);
    ASSERT_EQ(broken.run(), 0);
    const std::vector<int> origins = broken.outOrigins();
    // How many pieces a NaN control leads to is left open; only the start, the cubic's end (input
    // 3) and the closing point (input 4) are fixed. The size check keeps end() - 2 inside the
    // vector.
    ASSERT_GE(origins.size(), 3u);
    EXPECT_EQ(origins.front(), 0);
    EXPECT_EQ(std::vector<int>(origins.end() - 2, origins.end()), (std::vector<int>{3, 4}));
    BeToQq parabola(cubicContour(100, 200, 200, 200, 300, 0), {4}, 8);
    parabola.scale = 2;
    ASSERT_EQ(parabola.run(), 0);
    // The scale applies to the output: the control (150, 300) is doubled, and so is the curve's
    // end at x = 300 below.
    EXPECT_NEAR(parabola.x[1], 300, 1e-3);
    EXPECT_NEAR(parabola.y[1], 600, 1e-3);
    EXPECT_EQ(parabola.x[2], 600);
}

// The quadratics stay within the tolerance of the cubic, an S bend included
// (its end tangents never meet, so a single straight piece would not do).
TEST(BeToQq, QuadraticsFollowTheCubic)
{
    struct Case {
        const char *name;
        PointArrays be;
        float tolerance;
    } cases[] = {
        {"quarter circle", cubicContour(0, 552.28f, 447.72f, 1000, 1000, 1000), 0.5f},
        {"quarter circle, loose", cubicContour(0, 552.28f, 447.72f, 1000, 1000, 1000), 5},
        {"S bend", cubicContour(400, 300, 600, -300, 1000, 0), 0.5f},
        {"S bend, loose", cubicContour(400, 300, 600, -300, 1000, 0), 4},
        {"flat arch", cubicContour(300, 40, 700, 40, 1000, 0), 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BeToQq k(c.be, {4}, 200);
        k.tolerance = c.tolerance;
        ASSERT_EQ(k.run(), 0);
        const std::vector<int16_t> types = k.outTypes();
        // At least one control must appear, so a mere chain of straight pieces close to the cubic
        // would not pass.
        EXPECT_GT(std::count(types.begin(), types.end(), 14), 0);
        const std::vector<Sample> cubic = sampleOutline(c.be.types.data(), c.be.x.data(), c.be.y.data(),
                                                        c.be.count(), false, 64);
        const std::vector<Sample> quad = sampleOutline(types.data(), k.x.data(), k.y.data(), k.count, true, 64);
        // The distance is taken both ways, because a stray part of one outline need not show when
        // measuring from the other. The limit is 1.5 for a tolerance of 0.5 and 10.5 for a
        // tolerance of 5.
        EXPECT_LT(farthest(cubic, quad), 2 * c.tolerance + 0.5f);
        EXPECT_LT(farthest(quad, cubic), 2 * c.tolerance + 0.5f);
    }
}

TEST(BeToQq, FullOutputStopsWithStatus17)
{
    const PointArrays be = cubicContour(0, 552.28f, 447.72f, 1000, 1000, 1000);
    BeToQq all(be, {4}, 200);
    all.tolerance = 0.05f;
    ASSERT_EQ(all.run(), 0);
    // A single quadratic would give a start, a control, an end and the closing point, which is 4.
    // More than that means the tight tolerance has split the cubic.
    ASSERT_GT(all.count, 4);
    // Trying every capacity below the needed count, 0 included, makes the room run out at each
    // output point in turn.
    for (int capacity = 0; capacity < all.count; ++capacity) {
        BeToQq k(be, {4}, capacity);
        k.tolerance = all.tolerance;
        EXPECT_EQ(k.run(), 17) << capacity;
        EXPECT_LE(k.count, capacity);
    }
}

// The middle of the neighbours (0, 100) and (100, 100) is (50, 100), and dx and dy move the
// on-curve point away from it. Each axis is judged by itself, with a strict limit of one unit:
// (0.999, -0.999) is dropped although it is about 1.41 away, while 1.0 on one axis alone is kept.
// Both neighbours must be of type 14.
TEST(QqMergeMidpoints, DropsOnlyPointsAtTheMidpoint)
{
    struct Case {
        const char *name;
        float dx, dy;
        int16_t before, after;
        int kept;
    } cases[] = {
        {"half a unit off", 0.5f, 0.5f, 14, 14, 6},
        {"just under a unit off", 0.999f, -0.999f, 14, 14, 6},
        {"one unit off in x", 1.0f, 0, 14, 14, 7},
        {"one unit off in y", 0, -1.0f, 14, 14, 7},
        {"on-curve neighbour before", 0, 0, 13, 14, 7},
        {"on-curve neighbour after", 0, 0, 14, 13, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointArrays p;
        p.add(12, 0, 0).add(c.before, 0, 100).add(13, 50 + c.dx, 100 + c.dy).add(c.after, 100, 100);
        p.add(13, 100, 0).add(14, 50, -50).add(13, 0, 0);
        int n = p.count();
        EXPECT_EQ(qq_merge_midpoints(&n, p.types.data(), p.x.data(), p.y.data()), 0);
        ASSERT_EQ(n, c.kept);
        // Once the point is dropped, its right neighbour (100, 100) moves up to index 2; otherwise
        // the shifted middle point is still there.
        EXPECT_EQ(p.x[2], n == 6 ? 100 : 50 + c.dx);
        EXPECT_EQ(p.types[size_t(n - 1)], 13);
    }
    // The last point looked at: the third from the end, between the two
    // control points before the closing copy.
    PointArrays last;
    last.add(12, 0, 0).add(13, 0, 100).add(14, 100, 100).add(13, 100, 50).add(14, 100, 0).add(13, 0, 0);
    int m = last.count();
    qq_merge_midpoints(&m, last.types.data(), last.x.data(), last.y.data());
    EXPECT_EQ(m, 5);
    // Index 3 now holds the control (100, 0), which followed the dropped point (100, 50).
    EXPECT_EQ(last.y[3], 0);
    // The points next to the end are not looked at.
    PointArrays tail;
    // The point (50, 100) is exactly in the middle here too, but it is the second from the end, so
    // all four points stay.
    tail.add(12, 0, 0).add(14, 0, 100).add(13, 50, 100).add(14, 100, 100);
    int n = tail.count();
    qq_merge_midpoints(&n, tail.types.data(), tail.x.data(), tail.y.data());
    EXPECT_EQ(n, 4);
}

// Two controls in a row get the on-curve point between them written out, which turns four points
// into five. The outline whose start lies between controls gets its new 13 directly after the
// start. A failed call keeps the four points it was given, and so does a record in the BE format.
TEST(QqRecord, ImpliedPointsAndMidpoints)
{
    struct Case {
        const char *name;
        int format, capacity, failAfter;
        PointArrays pts;
        std::vector<int16_t> types;
        int status;
    } cases[] = {
        {"off, off becomes off, implied, off", RWB_FORMAT_QQ, 100, -1,
         PointArrays().add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0),
         {12, 14, 13, 14, 13}, 0},
        {"start between off-curve points", RWB_FORMAT_QQ, 100, -1,
         PointArrays().add(12, 0, 0).add(14, 0, 10).add(13, 10, 10).add(14, 10, 0),
         {12, 13, 14, 13, 14}, 0},
        {"nothing implied", RWB_FORMAT_QQ, 100, -1, PointArrays().square(0, 0, 10), {12, 13, 13, 13, 13}, 0},
        {"over the capacity", RWB_FORMAT_QQ, 4, -1,
         PointArrays().add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0), {12, 14, 14, 13}, 106},
        {"no memory", RWB_FORMAT_QQ, 100, 0,
         PointArrays().add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0), {12, 14, 14, 13}, 100},
        {"BE record is left alone", RWB_FORMAT_BE, 100, -1,
         PointArrays().add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0), {12, 14, 14, 13}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = newRecord();
        rwb_set_flags(rec.get(), c.format);
        ASSERT_EQ(rwb_set_points(rec.get(), c.pts.count(), c.pts.types.data(), c.pts.x.data(), c.pts.y.data()), 0);
        // Capacity 4 just holds the input, so the implied fifth point finds no room. The failure
        // setting comes after all the set-up, so that it strikes rwb_qq_reduce and nothing before
        // it.
        rwb_resize_points(rec.get(), 3, c.capacity);
        zovSetAllocFailAfter(c.failAfter);
        const int status = rwb_qq_reduce(rec.get());
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(rwb_get_status(rec.get()), c.status);
        ASSERT_EQ(rec->pointCount, int(c.types.size()));
        EXPECT_EQ(std::vector<int16_t>(rec->types, rec->types + rec->pointCount), c.types);
        // The header repeats the point count as a float, so a step that changes pointCount has to
        // change both.
        EXPECT_EQ(rec->header[RWB_H_POINT_COUNT], float(rec->pointCount));
    }
    Record rec = newRecord();
    rwb_set_flags(rec.get(), RWB_FORMAT_QQ);
    PointArrays p;
    p.add(12, 0, 0).add(14, 0, 100).add(13, 50.5f, 100).add(14, 100, 100).add(13, 100, 0).add(14, 50, -50)
        .add(13, 0, 0);
    rwb_set_points(rec.get(), p.count(), p.types.data(), p.x.data(), p.y.data());
    // The point (50.5, 100) is half a unit from the middle of its two controls, so it is removed
    // and six of the seven points remain.
    EXPECT_EQ(rwb_qq_prepare_hints(rec.get()), 0);
    EXPECT_EQ(rec->pointCount, 6);
    EXPECT_EQ(rec->header[RWB_H_POINT_COUNT], 6);
    EXPECT_EQ(rwb_qq_reduce(nullptr), 103);
    EXPECT_EQ(rwb_qq_prepare_hints(nullptr), 103);
}

namespace {

// The ZR to QQ conversion of one outline, each contour ending at its
// closing point.
struct ZrToQq {
    // Points of type 14 lie on the curve in this form, whereas in the quadratic and cubic forms
    // they are controls beside it.
    PointArrays zr;
    std::vector<int> ends;
    int capacity, count = -9, mode = 2;
    float factor = 1, eps = 0.5f;
    std::vector<float> o, tx, ty, h, ex, ey;
    std::vector<int16_t> types;
    std::vector<float> x, y;
    std::vector<int> origins;

    ZrToQq(const PointArrays &p, std::vector<int> e, int cap)
        : zr(p), ends(std::move(e)), capacity(cap), types(size_t(cap)), x(size_t(cap)),
          y(size_t(cap)), origins(size_t(cap))
    {
        // The six arrays handed to the kernel between the contour ends and the factor get two
        // entries more than there are points, so they are not empty even for an outline without
        // points.
        for (auto *v : {&o, &tx, &ty, &h, &ex, &ey})
            v->assign(size_t(zr.count() + 2), 0);
    }
    int run()
    {
        const int n = zr.count(), contours = int(ends.size());
        return zrtoqq_contours(zr.types.data(), zr.x.data(), zr.y.data(), &n, &contours, ends.data(),
                               o.data(), tx.data(), ty.data(), h.data(), ex.data(), ey.data(), &factor,
                               &eps, types.data(), x.data(), y.data(), origins.data(), &count,
                               &capacity, &mode);
    }
    std::vector<int16_t> outTypes() const { return {types.begin(), types.begin() + count}; }
};

// The largest difference between r and a sample's distance from the origin, inside and outside
// alike, so the circle has to be centred on the origin.
float offCircle(const ZrToQq &k, float r)
{
    float worst = 0;
    for (const Sample &s : sampleOutline(k.types.data(), k.x.data(), k.y.data(), k.count, true, 32))
        worst = std::max(worst, std::fabs(std::hypot(s.x, s.y) - r));
    return worst;
}

} // namespace

// A contour of two points is kept here, while betoqq_kernel drops even one of three. A contour of
// a single point is dropped beside a longer one, so the origins then begin at 1, but an outline
// that is nothing but one point keeps it. Curve points along a straight line come out as type 15
// with no controls between them.
TEST(ZrToQq, ContoursOfCornersAndRuns)
{
    struct Case {
        const char *name;
        PointArrays zr;
        std::vector<int> ends;
        std::vector<int16_t> qq;
        std::vector<int> origins;
    } cases[] = {
        {"corners only", PointArrays().square(0, 0, 100), {4}, {12, 15, 15, 15, 15}, {0, 1, 2, 3, 4}},
        {"run along a straight line",
         PointArrays().add(12, 0, 0).add(14, 100, 0).add(14, 200, 0).add(13, 300, 0), {3},
         {12, 15, 15, 15}, {0, 1, 2, 3}},
        {"two points make a contour", PointArrays().add(12, 0, 0).add(13, 10, 0), {1}, {12, 15}, {0, 1}},
        {"no points", PointArrays(), {}, {12}, {-1}},
        {"one point", PointArrays().add(12, 7, 8), {0}, {12}, {0}},
        {"single points are dropped",
         PointArrays().add(12, 50, 50).add(12, 0, 0).add(13, 10, 0).add(13, 0, 0), {0, 3},
         {12, 15, 15}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZrToQq k(c.zr, c.ends, 64);
        ASSERT_EQ(k.run(), 0);
        EXPECT_EQ(k.outTypes(), c.qq);
        EXPECT_EQ(std::vector<int>(k.origins.begin(), k.origins.begin() + k.count), c.origins);
    }
}

// Quadratic pieces follow a circle of curve points; the input points keep
// their place and their origin.
TEST(ZrToQq, CircleFollows)
{
    struct Case {
        int points;
        float r, factor, eps;
        int mode;
    } cases[] = {{8, 1000, 1, 0.5f, 2}, {12, 1000, 1, 2, 2}, {16, 300, 2, 0.5f, 1}, {8, 5000, 0.5f, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points, mode " + std::to_string(c.mode));
        ZrToQq k(circle(c.r, c.points), {c.points}, 400);
        k.factor = c.factor;
        k.eps = c.eps;
        k.mode = c.mode;
        ASSERT_EQ(k.run(), 0);
        const std::vector<int16_t> types = k.outTypes();
        EXPECT_GE(std::count(types.begin(), types.end(), 14), 4);
        // The output is in scaled units, so both the radius and the limit of one percent carry the
        // factor: a radius of 300 with factor 2 must come out as 600, give or take 6.
        EXPECT_LT(offCircle(k, c.r * c.factor), c.r * c.factor * 0.01f);
        for (int i = 0; i < k.count; ++i) {
            // A negative origin marks a point the conversion added. A point with an origin must be
            // on the curve, at its scaled input position.
            const int from = k.origins[size_t(i)];
            if (from < 0)
                continue;
            EXPECT_NE(types[size_t(i)], 14) << i;
            EXPECT_NEAR(k.x[size_t(i)], c.factor * k.zr.x[size_t(from)], 1e-2) << i;
            EXPECT_NEAR(k.y[size_t(i)], c.factor * k.zr.y[size_t(from)], 1e-2) << i;
        }
    }
}

TEST(ZrToQq, FullOutputAndLongPieces)
{
    ZrToQq all(circle(1000, 8), {8}, 400);
    ASSERT_EQ(all.run(), 0);
    for (int capacity = 0; capacity < all.count; ++capacity) {
        ZrToQq k(circle(1000, 8), {8}, capacity);
        EXPECT_EQ(k.run(), 17) << capacity;
        EXPECT_LE(k.count, capacity);
    }
    // With the same 4000 places of room, 102 segments pass and 103 end in 17, so this status also
    // reports a run of curve points that is too long.
    struct Case {
        int segments, status;
    } cases[] = {{102, 0}, {103, 17}};
    for (const Case &c : cases) {
        ZrToQq k(arc(0, 0, 10000, 2, 88, c.segments, 12, 13), {c.segments}, 4000);
        EXPECT_EQ(k.run(), c.status) << c.segments;
    }
}

// At index 3 the curve arrives from (50, 100) and leaves towards (150, 100), the same direction,
// so the join becomes type 15 in a BE record. At index 6 it arrives straight down and a side
// leaves to the left, a corner that stays 13. Records of the other two formats keep 13 at both
// places.
TEST(BeMarkTangents, SmoothJoinsOfBeRecordsOnly)
{
    PointArrays be;
    be.add(12, 0, 0).add(14, 0, 50).add(14, 50, 100).add(13, 100, 100).add(14, 150, 100).add(14, 200, 50);
    be.add(13, 200, 0).add(13, 0, 0);
    struct Case {
        int format;
        int16_t joinType;
    } cases[] = {{RWB_FORMAT_BE, 15}, {RWB_FORMAT_QQ, 13}, {RWB_FORMAT_ZR, 13}};
    for (const Case &c : cases) {
        Record rec = newRecord();
        rwb_set_flags(rec.get(), c.format);
        rwb_set_points(rec.get(), be.count(), be.types.data(), be.x.data(), be.y.data());
        EXPECT_EQ(rwb_be_mark_tangents(rec.get()), 0) << c.format;
        EXPECT_EQ(rec->types[3], c.joinType) << c.format;
        EXPECT_EQ(rec->types[6], 13) << c.format;
    }
    EXPECT_EQ(rwb_be_mark_tangents(nullptr), 103);
}

// Real TrueType glyphs through the QQ to BE kernel in their record's own
// arrays: the cubic outline is the quadratic one segment for segment, and
// its curve's box is FreeType's exact box of the glyph.
TEST(QqToBe, RealGlyphsKeepTheirCurve)
{
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    int checked = 0;
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kLiberationMono}) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, path, 0, &face) != 0)
            continue;
        const int glyphs = std::min(int(face->num_glyphs), 400);
        for (int gid = 0; gid < glyphs; ++gid) {
            Record rec = newRecord();
            if (!ftFillRecord(face, FT_UInt(gid), rec.get()) || rec->pointCount < 2)
                continue;
            SCOPED_TRACE(std::string(path) + " glyph " + std::to_string(gid));
            // The quadratic points are copied first, because the kernel overwrites the record's
            // arrays.
            const std::vector<int16_t> qt(rec->types, rec->types + rec->pointCount);
            const std::vector<float> qx(rec->x, rec->x + rec->pointCount), qy(rec->y, rec->y + rec->pointCount);
            int n = rec->pointCount, status = -1;
            const int number = gid;
            const float width = float(rec->width);
            // Equal units make the scale 1, so the result stays in the record's units and can be
            // held against FreeType's box.
            ASSERT_EQ(qqtobe_kernel(rec->types, rec->x, rec->y, &n, &number, &width, rec->header, rec->contours,
                                    &rec->contourCapacity, "be", 1000, 1000, &status, &rec->pointCapacity),
                      0);
            const float xmin = *std::min_element(qx.begin(), qx.end());
            for (int i = 0; i < n; ++i)
                rec->x[i] += xmin;
            const std::vector<Sample> want = sampleOutline(qt.data(), qx.data(), qy.data(), int(qt.size()), true);
            const std::vector<Sample> got = sampleOutline(rec->types, rec->x, rec->y, n, false);
            ASSERT_EQ(got.size(), want.size());
            for (size_t s = 0; s < got.size(); ++s) {
                ASSERT_NEAR(got[s].x, want[s].x, 0.05) << s;
                ASSERT_NEAR(got[s].y, want[s].y, 0.05) << s;
            }
            FT_BBox box;
            // FT_Outline_Get_BBox gives the extremes of the curve itself, not of its controls, so
            // dense samples are compared with it and not the box in the header. The face's glyph
            // slot must still hold this glyph: nothing may load another one in between.
            FT_Outline_Get_BBox(&face->glyph->outline, &box);
            std::vector<Sample> dense = sampleOutline(rec->types, rec->x, rec->y, n, false, 32);
            // A contour of a single point has no segment but counts in the box.
            for (int i = 0; i < n; ++i)
                if (rec->types[i] != 14)
                    dense.push_back({rec->x[i], rec->y[i]});
            float lo = HUGE_VALF, hi = -HUGE_VALF, bottom = HUGE_VALF, top = -HUGE_VALF;
            for (const Sample &p : dense) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
                bottom = std::min(bottom, p.y);
                top = std::max(top, p.y);
            }
            EXPECT_NEAR(lo, float(box.xMin), 1.0f);
            EXPECT_NEAR(hi, float(box.xMax), 1.0f);
            EXPECT_NEAR(bottom, float(box.yMin), 1.0f);
            EXPECT_NEAR(top, float(box.yMax), 1.0f);
            ++checked;
            // The EXPECT checks above do not leave the test, so the loop stops at the first bad
            // glyph of a font instead of repeating the messages for hundreds.
            if (::testing::Test::HasFailure())
                break;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    // Fonts that could not be opened were skipped, so this keeps the test from passing with little
    // or nothing compared. One font gives at most 400 glyphs.
    EXPECT_GT(checked, 300);
}

TEST(ZrToQq, DegenerateRuns)
{
    for (const NamedPoints &c : degenerateZrRuns()) {
        SCOPED_TRACE(c.name);
        // Each set is a single contour closed by its last point. However the run degenerates, the
        // output must begin with a 12 and end with a 15 that traces back to that last input point.
        ZrToQq k(c.points, {c.points.count() - 1}, 64);
        EXPECT_EQ(k.run(), 0);
        // The count must be positive before count - 1 can serve as an index.
        ASSERT_GT(k.count, 0);
        EXPECT_EQ(k.types[0], 12);
        EXPECT_EQ(k.types[size_t(k.count - 1)], 15);
        EXPECT_EQ(k.origins[size_t(k.count - 1)], c.points.count() - 1);
    }
}
