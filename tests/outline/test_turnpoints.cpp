/*
 * Exercises the functions that mark turning points and flat segments in cubic, quadratic and ZR
 * outlines, and the export that reports a direction for each contour point. Outlines are built as
 * parallel arrays, a contour table is made from them, and both go to the marker functions, which
 * share one signature and so one checking helper. That helper guards the output arrays with a
 * sentinel and turns the marks into position lists that compare directly. The export tests pass a
 * callback that collects its arguments in a vector, then compare the calls with expected values.
 */
#include "outlinerecords.h"
#include "pointarrayfixture.h"
#include "rwbcontours.h"
#include "rwbturnpoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Positions = std::vector<std::pair<float, float>>;
using MarkerFunction = int (*)(int, const int16_t *, const float *, const float *,
                               const int16_t *, int, float *, float *, int *);

// The points are copied, and the table is built once from that copy. A test that later shortens
// `p` therefore gets a table describing more points than the arrays hold.
struct Outline {
    PointArrays p;
    std::vector<int16_t> table;

    explicit Outline(const PointArrays &points) : p(points), table(64)
    {
        const int n = p.count(), capacity = int(table.size());
        int status = -1;
        fkhzr_(p.types.data(), p.x.data(), p.y.data(), &n, table.data(), &capacity, &status);
        EXPECT_EQ(status, 0);
    }
};

// Output arrays one longer than the capacity: the last entry must stay.
Positions markers(MarkerFunction f, const Outline &o, int capacity = 100)
{
    const float sentinel = -12345;
    std::vector<float> x(capacity + 1, sentinel), y(capacity + 1, sentinel);
    int count = -1;
    EXPECT_EQ(f(o.p.count(), o.p.types.data(), o.p.x.data(), o.p.y.data(), o.table.data(),
                capacity, x.data(), y.data(), &count),
              0);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, capacity);
    EXPECT_EQ(x[capacity], sentinel);
    Positions out;
    // EXPECT_LE records a failure without stopping, so the loop is bounded by the capacity too; a
    // count that is too large would otherwise read past the arrays.
    for (int k = 0; k < count && k < capacity; ++k)
        out.emplace_back(x[k], y[k]);
    return out;
}

// Two arcs meeting at (100, 0): the first bends clockwise, the second
// leaves at `kink` radians from the first one's end direction and bends the
// other way when `opposite`.
PointArrays twoArcs(float kink, bool opposite = true)
{
    // The first arc ends along (30, -50), from (70, 50) to (100, 0). The next control point lies
    // `leg`, about 58.3, from the join in that direction turned by `kink`: with kink 0 it is (130,
    // -50), so the join is smooth.
    const float leg = std::hypot(30.0f, 50.0f), a = std::atan2(-50.0f, 30.0f) + kink;
    const float s = opposite ? -1 : 1;
    PointArrays p;
    p.add(12, 0, 0).add(14, 30, 50).add(14, 70, 50).add(15, 100, 0);
    p.add(14, 100 + leg * std::cos(a), leg * std::sin(a)).add(14, 170, s * 50).add(13, 200, 0);
    p.add(13, 200, -200).add(13, 0, 0);
    return p;
}

// A cubic from (0, 0) to (300, 0) closed by two lines below it.
PointArrays oneCubic(float x1, float y1, float x2, float y2)
{
    PointArrays p;
    p.add(12, 0, 0).add(14, x1, y1).add(14, x2, y2).add(13, 300, 0);
    p.add(13, 300, -300).add(13, 0, 0);
    return p;
}

// A quadratic outline: on-curve (0, 0), off-curve c, on-curve (100, 0),
// closed by lines.
PointArrays oneQuadratic(float cx, float cy)
{
    PointArrays p;
    p.add(12, 0, 0).add(14, cx, cy).add(13, 100, 0).add(13, 100, -100).add(13, 0, 0);
    return p;
}

} // namespace

TEST(TurnPoints, CubicOutlines)
{
    PointArrays atStart;
    atStart.add(12, 100, 0).add(14, 130, -50).add(14, 170, -50).add(13, 200, 0);
    atStart.add(13, 0, 0).add(14, 30, 50).add(14, 70, 50).add(15, 100, 0);
    PointArrays openStart = atStart;
    // The last point is now (100, 1) and no longer equals the start, so the contour counts as open
    // and its two ends are not a join.
    openStart.y.back() = 1;
    PointArrays zigzag; // five S-shaped cubics in a row
    zigzag.add(12, 0, 0);
    for (int k = 0; k < 5; ++k) {
        const float x0 = 300.0f * k;
        zigzag.add(14, x0 + 80, 150).add(14, x0 + 200, -150).add(13, x0 + 300, 0);
    }
    zigzag.add(13, 1500, -300).add(13, 0, 0);
    const float degree = 3.14159265f / 180;
    // Corner angles of 9.9 degrees to either side still give a mark, 10.1 and 15 do not. The
    // zigzag has five marks, and a capacity of 3 cuts the list to three without an error status.
    struct Case {
        const char *name;
        PointArrays p;
        int capacity;
        Positions expected; // x < -1000: only the count matters
    } cases[] = {
        {"S-shaped cubic", oneCubic(80, 150, 200, -150), 100, {{-9999, 0}}},
        {"C-shaped cubic", oneCubic(0, 100, 300, 100), 100, {}},
        {"smooth join, opposite bends", twoArcs(0), 100, {{100, 0}}},
        {"5 degree corner", twoArcs(5 * degree), 100, {{100, 0}}},
        {"9.9 degree corner", twoArcs(9.9f * degree), 100, {{100, 0}}},
        {"-9.9 degree corner", twoArcs(-9.9f * degree), 100, {{100, 0}}},
        {"10.1 degree corner", twoArcs(10.1f * degree), 100, {}},
        {"15 degree corner", twoArcs(15 * degree), 100, {}},
        {"smooth join, same bend", twoArcs(0, false), 100, {}},
        {"join at a closed start", atStart, 100, {{100, 0}}},
        {"join at an open start", openStart, 100, {}},
        {"more than the capacity", zigzag, 3, {{-9999, 0}, {-9999, 0}, {-9999, 0}}},
        {"all of them", zigzag, 100, Positions(5, {-9999, 0})},
    };
    for (Case &c : cases) {
        const Positions got = markers(be_turn_points, Outline(c.p), c.capacity);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < got.size(); ++k) {
            if (c.expected[k].first < -1000)
                continue;
            EXPECT_FLOAT_EQ(got[k].first, c.expected[k].first) << c.name;
            EXPECT_FLOAT_EQ(got[k].second, c.expected[k].second) << c.name;
        }
    }
    // The S-shaped cubic's mark is its inflection, which the point symmetry
    // of each zigzag cubic puts near the middle.
    const Positions s = markers(be_turn_points, Outline(oneCubic(80, 150, 200, -150)));
    ASSERT_EQ(s.size(), 1u);
    // The controls at x 80 and 200 are not quite symmetric about 150: at t = 0.5 the curve is at
    // (142.5, 0), since (3 * 80 + 3 * 200 + 300) / 8 = 142.5. The tolerance of 15 allows for that.
    EXPECT_NEAR(s[0].first, 150, 15);
    EXPECT_NEAR(s[0].second, 0, 15);
}

TEST(TurnPoints, FlatCubics)
{
    PointArrays two; // flat cubics along the top and the bottom
    two.add(12, 0, 0).add(14, 100, 0).add(14, 200, 0).add(13, 300, 0).add(13, 300, -300);
    two.add(14, 200, -300).add(14, 100, -300).add(13, 0, -300).add(13, 0, 0);
    // A flat cubic yields its two end points as a pair. Controls 2 units off a chord of 300 still
    // count as flat, 30 units do not. A pair is written whole or not at all: capacity 3 keeps the
    // first pair and leaves the third entry unused.
    struct Case {
        const char *name;
        PointArrays p;
        int capacity;
        Positions expected;
    } cases[] = {
        {"controls on the chord", oneCubic(100, 0, 200, 0), 100, {{0, 0}, {300, 0}}},
        {"almost flat", oneCubic(100, 2, 200, 2), 100, {{0, 0}, {300, 0}}},
        {"bent", oneCubic(100, 30, 200, 30), 100, {}},
        {"S-shaped", oneCubic(80, 150, 200, -150), 100, {}},
        {"second pair does not fit", two, 3, {{0, 0}, {300, 0}}},
        {"both pairs", two, 4, {{0, 0}, {300, 0}, {300, -300}, {0, -300}}},
    };
    for (Case &c : cases) {
        const Positions got = markers(be_flat_segments, Outline(c.p), c.capacity);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(TurnPoints, QuadraticOutlines)
{
    PointArrays s;
    // The off-curve points (50, 50) and (150, -50) lie on one line through (100, 0), so the join
    // is smooth while the bend changes from clockwise to counterclockwise.
    s.add(12, 0, 0).add(14, 50, 50).add(13, 100, 0).add(14, 150, -50).add(13, 200, 0);
    s.add(13, 200, -100).add(13, 0, 0);
    PointArrays c = s;
    c.y = {0, 50, 50, 50, 0, -100, 0}; // over the top, bending one way
    PointArrays sharp = s;
    sharp.x[3] = 100; // leaves straight down: a corner
    PointArrays open = s;
    // Opening the contour moves just its last point; the join at (100, 0) is inside the contour,
    // so its mark is still expected.
    open.y.back() = 1;
    // The off-curve point after the join turned by a about the join.
    const auto turned = [&s](float a) {
        PointArrays t = s;
        const float r = std::hypot(50.0f, 50.0f), b = std::atan2(-50.0f, 50.0f) + a;
        t.x[3] = 100 + r * std::cos(b);
        t.y[3] = r * std::sin(b);
        return t;
    };
    const float degree = 3.14159265f / 180;
    struct Case {
        const char *name;
        PointArrays p;
        Positions turns;
    } cases[] = {
        {"S-shaped join", s, {{100, 0}}},
        {"C-shaped join", c, {}},
        {"corner join", sharp, {}},
        {"9.9 degree join", turned(9.9f * degree), {{100, 0}}},
        {"-9.9 degree join", turned(-9.9f * degree), {{100, 0}}},
        {"10.1 degree join", turned(10.1f * degree), {}},
        {"open contour", open, {{100, 0}}},
    };
    for (Case &k : cases)
        EXPECT_EQ(markers(qq_turn_points, Outline(k.p)), k.turns) << k.name;

    // A control point less than 1 unit from the chord is flat, to either side; at exactly 1 the
    // segment is not. The curve itself rises half as far, so 0.99 gives a peak of 0.495.
    struct Flat {
        float cy;
        Positions pair;
    } flats[] = {
        {0.5f, {{0, 0}, {100, 0}}}, {-0.5f, {{0, 0}, {100, 0}}}, {0.99f, {{0, 0}, {100, 0}}},
        {2, {}}, {1, {}},
    };
    for (const Flat &f : flats)
        EXPECT_EQ(markers(qq_flat_segments, Outline(oneQuadratic(50, f.cy))), f.pair) << f.cy;
    EXPECT_TRUE(markers(qq_flat_segments, Outline(oneQuadratic(50, 0.5f)), 1).empty());
}

TEST(TurnPoints, BadInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MarkerFunction all[] = {qq_turn_points, qq_flat_segments, be_turn_points,
                                  be_flat_segments};
    PointArrays nanCubic = oneCubic(nan, 150, 200, nan);
    PointArrays coincident;
    // The types run 12, 14, 14, 13, 14, 14, 13: two cubics with every point at (5, 5), so chords
    // and tangents have length 0.
    for (int k = 0; k < 7; ++k)
        coincident.add(k ? (k % 3 ? 14 : 13) : 12, 5, 5);
    // The table claims more points than the arrays hold.
    Outline beyond(oneCubic(80, 150, 200, -150));
    beyond.p.types.resize(4);
    beyond.p.x.resize(4);
    beyond.p.y.resize(4);
    for (MarkerFunction f : all) {
        EXPECT_TRUE(markers(f, Outline(PointArrays())).empty());
        EXPECT_TRUE(markers(f, Outline(PointArrays().add(12, 1, 1))).empty());
        EXPECT_TRUE(markers(f, Outline(nanCubic)).empty());
        markers(f, Outline(coincident));
        EXPECT_TRUE(markers(f, Outline(oneCubic(80, 150, 200, -150)), 0).empty());
        markers(f, beyond);
        int count = -1;
        const PointArrays p = oneCubic(80, 150, 200, -150);
        // Without a table the call succeeds with no marks, so the null output arrays must stay
        // untouched although the capacity says 10.
        EXPECT_EQ(f(p.count(), p.types.data(), p.x.data(), p.y.data(), nullptr, 10, nullptr,
                    nullptr, &count),
                  0);
        EXPECT_EQ(count, 0);
    }
}

namespace {

// A ZR contour from (0, 0) over curve points at these heights, every 100
// units, to a corner, closed by lines below.
PointArrays zrRun(const std::vector<float> &heights)
{
    PointArrays p;
    p.add(12, 0, 0);
    float x = 0;
    // x advances inside the call, so heights 50, 0, -50 land at x 100, 200 and 300, and the corner
    // added after the loop at x 400.
    for (float h : heights)
        p.add(14, x += 100, h);
    p.add(13, x + 100, 0).add(13, x + 100, -300).add(13, 0, -300).add(13, 0, 0);
    return p;
}

struct ExportCall {
    int contour, point, type;
    float x, y, dx, dy, ox, oy, sign;
};

int recordCall(void *object, int contour, int point, short type, float x, float y, float dx,
               float dy, float ox, float oy, float sign)
{
    static_cast<std::vector<ExportCall> *>(object)->push_back(
        {contour, point, type, x, y, dx, dy, ox, oy, sign});
    return 0;
}

const float kHalf = std::sqrt(0.5f);

} // namespace

TEST(TurnPoints, ZrOutlines)
{
    // The S-shaped run passes through height 0 at (200, 0) between 50 and -50, and that curve
    // point is the mark. The straight run marks its three curve points and the corner at (400, 0),
    // but not the start.
    struct Case {
        const char *name;
        PointArrays p;
        Positions turns, flats;
    } cases[] = {
        {"S-shaped run", zrRun({50, 0, -50}), {{200, 0}}, {}},
        {"C-shaped run", zrRun({50, 70, 50}), {}, {}},
        {"straight run", zrRun({0, 0, 0}), {}, {{100, 0}, {200, 0}, {300, 0}, {400, 0}}},
        {"corners only", PointArrays().square(0, 0, 100), {}, {}},
    };
    for (Case &c : cases) {
        const Outline o(c.p);
        EXPECT_EQ(markers(zr_turn_points, o), c.turns) << c.name;
        EXPECT_EQ(markers(zr_flat_segments, o), c.flats) << c.name;
    }
    // Marks stop at the capacity.
    EXPECT_EQ(markers(zr_flat_segments, Outline(zrRun({0, 0, 0})), 2),
              (Positions{{100, 0}, {200, 0}}));
    // Without a detail table: 1 and no marks (the table's refusal goes to
    // standard output).
    Outline beyond(zrRun({50, 0, -50}));
    testing::internal::CaptureStdout();
    for (MarkerFunction f : {zr_turn_points, zr_flat_segments}) {
        float x[4], y[4];
        int count = -1;
        // A count of 3 is less than the table describes; the second call has no table at all.
        // Resetting count to -1 in between shows that each call writes the 0 itself.
        EXPECT_EQ(f(3, beyond.p.types.data(), beyond.p.x.data(), beyond.p.y.data(),
                    beyond.table.data(), 4, x, y, &count),
                  1);
        EXPECT_EQ(count, 0);
        count = -1;
        EXPECT_EQ(f(beyond.p.count(), beyond.p.types.data(), beyond.p.x.data(),
                    beyond.p.y.data(), nullptr, 4, x, y, &count),
                  1);
        EXPECT_EQ(count, 0);
    }
    testing::internal::GetCapturedStdout();
}

// Directions of the export: the chord estimate from the neighbours, or an
// axis-parallel spline tangent of a curve point.
TEST(TurnPoints, ContourExportDirections)
{
    // dx, dy is the direction at the point, ox, oy the one leaving it. In the open case the middle
    // corner is reached along (1, 0) and left along (0, 1), so its direction is (0.707, 0.707).
    // The last point has nothing after it: its outgoing direction is (0, 0). On the closed square
    // the last point wraps round and leaves towards the second one.
    struct Case {
        const char *name;
        PointArrays p;
        std::vector<float> tx, ty;
        int sense, nesting;
        std::vector<ExportCall> calls; // only the directions and sign are compared
    } cases[] = {
        {"open corners",
         PointArrays().add(12, 0, 0).add(13, 100, 0).add(13, 100, 100),
         {0, 0, 0},
         {0, 0, 0},
         1,
         0,
         {{0, 0, 0, 0, 0, 1, 0, 1, 0, 1},
          {0, 0, 0, 0, 0, kHalf, kHalf, 0, 1, 1},
          {0, 0, 0, 0, 0, 0, 1, 0, 0, -1}}},
        {"closed square, clockwise, nested once",
         PointArrays().square(0, 0, 100),
         std::vector<float>(5, 0.6f),
         std::vector<float>(5, 0.8f),
         -1,
         1,
         {{0, 0, 0, 0, 0, kHalf, -kHalf, 1, 0, 1},
          {0, 0, 0, 0, 0, kHalf, kHalf, 0, 1, 1},
          {0, 0, 0, 0, 0, -kHalf, kHalf, -1, 0, 1},
          {0, 0, 0, 0, 0, -kHalf, -kHalf, 0, -1, 1},
          {0, 0, 0, 0, 0, kHalf, -kHalf, 1, 0, -1}}},
        {"curve and tangent points",
         PointArrays().add(12, 0, 0).add(14, 100, 100).add(15, 200, 100).add(15, 300, 100)
             .add(14, 400, 0).add(13, 500, 0),
         {0, 0, 1, 2, 0.6f, 0},
         {0, 1, 0, 0, 0.8f, 1},
         0,
         2,
         {{0, 0, 0, 0, 0, kHalf, kHalf, kHalf, kHalf, 1},
          {0, 0, 0, 0, 0, 0, 1, 0, 1, 1}, // vertical spline tangent
          {0, 0, 0, 0, 0, 1, 0, 1, 0, 1}, // tangent point beside a curve point
          {0, 0, 0, 0, 0, 1, 0, 1, 0, 1}, // limited to 1
          {0, 0, 0, 0, 0, 0, -1, kHalf, -kHalf, 1}, // sloping tangent: chord estimate
          {0, 0, 0, 0, 0, 1, 0, 0, 0, -1}}},
        {"one point", PointArrays().add(12, 7, 7), {0}, {0}, 1, 0,
         {{0, 0, 0, 0, 0, 1, 0, 1, 0, -1}}},
    };
    // The fifth point's chord estimate: in (0.707, -0.707), out (1, 0).
    const float a = std::atan2(-kHalf, 1 + kHalf);
    // In plus out is (1.707, -0.707), an angle of -22.5 degrees, so the direction is about (0.924,
    // -0.383). The values in the table for this entry are replaced here.
    cases[2].calls[4].dx = std::cos(a);
    cases[2].calls[4].dy = std::sin(a);
    cases[2].calls[4].ox = 1;
    cases[2].calls[4].oy = 0;
    for (Case &c : cases) {
        std::vector<ExportCall> calls;
        const int last = c.p.count() - 1;
        EXPECT_EQ(zr_contour_export(&calls, 3, 0, last, 0, last, c.sense, c.nesting,
                                    c.p.types.data(), c.p.x.data(), c.p.y.data(), c.tx.data(),
                                    c.ty.data(), recordCall),
                  0);
        ASSERT_EQ(calls.size(), c.calls.size()) << c.name;
        for (size_t k = 0; k < calls.size(); ++k) {
            const ExportCall &g = calls[k], &e = c.calls[k];
            EXPECT_EQ(g.contour, 3);
            EXPECT_EQ(g.point, int(k));
            EXPECT_EQ(g.type, c.p.types[k]);
            EXPECT_EQ(g.x, c.p.x[k]);
            EXPECT_NEAR(g.dx, e.dx, 1e-6f) << c.name << " " << k;
            EXPECT_NEAR(g.dy, e.dy, 1e-6f) << c.name << " " << k;
            EXPECT_NEAR(g.ox, e.ox, 1e-6f) << c.name << " " << k;
            EXPECT_NEAR(g.oy, e.oy, 1e-6f) << c.name << " " << k;
            // A sense of 0 counts as 1, and an odd nesting flips the sign: the square with sense
            // -1 and nesting 1 comes out at +1. The tables hold -1 for each contour's last point,
            // which reports the opposite sign to the points before it.
            const float sign = (c.sense ? c.sense : 1) * (c.nesting % 2 ? -1 : 1) * e.sign;
            EXPECT_EQ(g.sign, sign) << c.name << " " << k;
        }
    }
    std::vector<ExportCall> calls;
    const PointArrays p = PointArrays().square(0, 0, 10);
    const std::vector<float> t(5, 0);
    // First point 3 lies after last point 2, an empty range; the second call has no callback. Both
    // must be refused before a point is reported.
    EXPECT_EQ(zr_contour_export(&calls, 0, 3, 2, 3, 2, 1, 0, p.types.data(), p.x.data(),
                                p.y.data(), t.data(), t.data(), recordCall),
              101);
    EXPECT_EQ(zr_contour_export(&calls, 0, 0, 4, 0, 4, 1, 0, p.types.data(), p.x.data(),
                                p.y.data(), t.data(), t.data(), nullptr),
              101);
    EXPECT_TRUE(calls.empty());
}

TEST(TurnPoints, PointsExportOfARecord)
{
    Record rec = newRecord();
    std::vector<OutlinePoint> points = closedSquare(0, 0, 100);
    const std::vector<OutlinePoint> inner = closedSquare(25, 25, 50);
    points.insert(points.end(), inner.begin(), inner.end());
    // A ZR circle of curve points round (500, 500).
    const std::vector<OutlinePoint> circle = {
        {12, 600, 500}, {14, 500, 600}, {14, 400, 500}, {14, 500, 400}, {14, 600, 500}};
    points.insert(points.end(), circle.begin(), circle.end());
    putPoints(rec.get(), points);
    // Each entry is point count, sense and nesting, in the order of the points: outer square,
    // inner square, circle.
    putContourTable(rec.get(), {{5, 1, 0}, {5, -1, 1}, {5, 1, 0}});
    std::vector<ExportCall> calls;
    EXPECT_EQ(zr_points_export(rec.get(), &calls, recordCall), 0);
    ASSERT_EQ(calls.size(), 15u);
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(calls[k].contour, k / 5);
        EXPECT_EQ(calls[k].point, k);
        EXPECT_EQ(calls[k].x, points[k].x);
        EXPECT_EQ(calls[k].type, points[k].type);
        // The inner contour's sense and its nesting both flip the sign.
        EXPECT_EQ(calls[k].sign, k % 5 == 4 ? -1 : 1) << k;
        EXPECT_NEAR(std::hypot(calls[k].dx, calls[k].dy), 1, 1e-5f) << k;
    }
    // Round the circle every direction runs counterclockwise.
    for (int k = 10; k < 15; ++k) {
        const float rx = calls[k].x - 500, ry = calls[k].y - 500;
        // The cross product of radius and direction is 100 times the sine of the angle between
        // them. Above 90 means the direction is counterclockwise and within about 26 degrees of
        // the tangent.
        EXPECT_GT(rx * calls[k].dy - ry * calls[k].dx, 0.9f * 100) << k;
    }
    // A contour claiming more points than the record holds is left out.
    putContourTable(rec.get(), {{5, 1, 0}, {5, -1, 1}, {9, 1, 0}});
    calls.clear();
    EXPECT_EQ(zr_points_export(rec.get(), &calls, recordCall), 0);
    EXPECT_EQ(calls.size(), 10u);
    EXPECT_EQ(zr_points_export(nullptr, &calls, recordCall), 100);
    EXPECT_EQ(zr_points_export(rec.get(), &calls, nullptr), 101);
    Record empty = newRecord();
    EXPECT_EQ(zr_points_export(empty.get(), &calls, recordCall), 100);
}
