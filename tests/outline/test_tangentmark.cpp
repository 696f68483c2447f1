/*
 * Runs the outline kernels on small hand-made contours and compares point types, positions, counts
 * and status values with worked-out results. Outlines are parallel arrays of type and position,
 * where 12 starts a contour, 13 is a corner, 14 a control or curve point and 15 a tangent point; a
 * closed contour repeats its start position as its last point. Most tests build an outline, derive
 * its contour table with tableOf, then pass both to a kernel that works in place or fills separate
 * output arrays. The table describes the outline it was built from, so a changed point count or
 * contour structure needs a new one. Later tests chain the steps: cubics become contour points,
 * those are moved, and cubics are fitted to them again.
 */
#include "outlinerecords.h"
#include "pointarrayfixture.h"
#include "rwbcontours.h"
#include "rwbkernels.h"
#include "rwbtangentmark.h"
#include "stemrecog.h"
#include "stemscaling.h"
#include "stemservices.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Sizes the table from the point count, six entries a point plus eight, so even an empty outline
// gets a buffer of 8. A nonzero status only records a test failure; the table is still returned
// and the caller carries on with it.
std::vector<int16_t> tableOf(const PointArrays &p)
{
    std::vector<int16_t> table(6 * size_t(p.count()) + 8, 0);
    int n = p.count(), capacity = int(table.size()), status = -1;
    fkhzr_(p.types.data(), p.x.data(), p.y.data(), &n, table.data(), &capacity, &status);
    EXPECT_EQ(status, 0);
    return table;
}

// Keeps the order of the list and adds no closing point, so a closed contour must spell out its
// repeated start position.
PointArrays fromPoints(const std::vector<OutlinePoint> &points)
{
    PointArrays p;
    for (const OutlinePoint &q : points)
        p.add(q.type, q.x, q.y);
    return p;
}

// Widens the 16-bit types to int so that they compare directly with the expected lists, which are
// vectors of int.
std::vector<int> typesOf(const PointArrays &p)
{
    return std::vector<int>(p.types.begin(), p.types.end());
}

// A BE circle of four cubics starting on the right, its joins typed join.
PointArrays beCircle(float cx, float cy, float r, int join)
{
    // 0.5523 of the radius is the usual handle length for a quarter circle drawn as one cubic.
    // With r = 500 the handles are about 276 long. The result has 13 points: the start and three
    // for each quarter.
    const float k = 0.5523f * r;
    return fromPoints({{12, cx + r, cy},     {14, cx + r, cy + k}, {14, cx + k, cy + r},
                       {int16_t(join), cx, cy + r}, {14, cx - k, cy + r}, {14, cx - r, cy + k},
                       {int16_t(join), cx - r, cy}, {14, cx - r, cy - k}, {14, cx - k, cy - r},
                       {int16_t(join), cx, cy - r}, {14, cx + k, cy - r}, {14, cx + r, cy - k},
                       {int16_t(join), cx + r, cy}});
}

// A corner at (100, 0) reached straight from (0, 0) and left by a cubic
// whose first handle turns by degrees.
PointArrays bentJoin(double degrees, int joinType)
{
    // The handle is 80 units long, so 6 degrees puts it at about (179.6, 8.4). The straight part
    // runs along the x axis, which makes the argument the whole angle between the two directions
    // at the join.
    const double a = degrees * kPi / 180;
    return fromPoints({{12, 0, 0},
                       {int16_t(joinType), 100, 0},
                       {14, float(100 + 80 * std::cos(a)), float(80 * std::sin(a))},
                       {14, 300, 150},
                       {13, 300, 300},
                       {13, 0, 300},
                       {13, 0, 0}});
}

// Marking works both ways: a smooth 13 becomes 15, and a 15 that does not qualify goes back to 13.
// The 4 and 6 degree cases bracket the limit between smooth and corner. The start keeps its 12
// even on a circle, where the smoothness at that position shows in the closing point instead.
TEST(TangentMarking, SmoothJoinsBecomeTangentPoints)
{
    const struct {
        const char *name;
        PointArrays points;
        std::vector<int> types;
    } cases[] = {
        {"circle with corner joins", beCircle(0, 0, 500, 13),
         {12, 14, 14, 15, 14, 14, 15, 14, 14, 15, 14, 14, 15}},
        {"circle marked already", beCircle(50, 50, 500, 15),
         {12, 14, 14, 15, 14, 14, 15, 14, 14, 15, 14, 14, 15}},
        {"square", PointArrays().square(0, 0, 100), {12, 13, 13, 13, 13}},
        {"4 degrees", bentJoin(4, 13), {12, 15, 14, 14, 13, 13, 13}},
        {"6 degrees", bentJoin(6, 13), {12, 13, 14, 14, 13, 13, 13}},
        {"tangent point at 30 degrees", bentJoin(30, 15), {12, 13, 14, 14, 13, 13, 13}},
        {"tangent point at 0 degrees", bentJoin(0, 15), {12, 15, 14, 14, 13, 13, 13}},
        // Straight on, but no control point beside it: a corner.
        {"straight tangent point", fromPoints({{12, 0, 0}, {15, 100, 0}, {13, 200, 0},
                                               {13, 200, 100}, {13, 0, 0}}),
         {12, 13, 13, 13, 13}},
        {"two contours", [] {
             // The second contour must be judged by its own neighbours: the square's start
             // directly follows the circle's closing point in the arrays but has no join with it.
             PointArrays p = beCircle(0, 0, 100, 13);
             p.square(500, 0, 100);
             return p;
         }(),
         {12, 14, 14, 15, 14, 14, 15, 14, 14, 15, 14, 14, 15, 12, 13, 13, 13, 13}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The kernel writes into the arrays, so each case works on a copy and c.points stays
        // available for the comparison of positions.
        PointArrays p = c.points;
        const std::vector<int16_t> table = tableOf(p);
        marktangents(p.types.data(), p.x.data(), p.y.data(), table.data());
        EXPECT_EQ(typesOf(p), c.types);
        EXPECT_EQ(p.x, c.points.x) << "positions stay";
    }
}

// These contours lack the neighbours that an angle needs, or have directions of zero length or no
// numeric value. In none of them may a join count as smooth, so a 15 ends as 13, while starts and
// control points keep their types.
TEST(TangentMarking, DegenerateContoursStayInBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char *name;
        std::vector<OutlinePoint> points;
        std::vector<int> types;
    } cases[] = {
        {"one point", {{12, 0, 0}}, {12}},
        {"two points", {{12, 0, 0}, {15, 10, 0}}, {12, 13}},
        {"control point last", {{12, 0, 0}, {13, 10, 0}, {14, 20, 0}}, {12, 13, 14}},
        {"closing after a lone control point", {{12, 0, 0}, {14, 10, 0}, {15, 0, 0}}, {12, 14, 13}},
        {"coincident points", {{12, 5, 5}, {14, 5, 5}, {14, 5, 5}, {13, 5, 5}, {13, 5, 5}},
         {12, 14, 14, 13, 13}},
        {"not a number", {{12, 0, 0}, {14, nan, 0}, {14, 5, nan}, {13, 9, 9}, {13, 0, 0}},
         {12, 14, 14, 13, 13}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointArrays p = fromPoints(c.points);
        const std::vector<int16_t> table = tableOf(p);
        marktangents(p.types.data(), p.x.data(), p.y.data(), table.data());
        EXPECT_EQ(typesOf(p), c.types);
    }
    // This is the table of an outline without contours. The single point is typed 15 on purpose:
    // had it been looked at, it would have lacked a control point beside it and turned into 13.
    const int16_t none[2] = {0, 2};
    int16_t type = 15;
    float x = 0, y = 0;
    marktangents(&type, &x, &y, none);
    EXPECT_EQ(type, 15) << "no contour, nothing read";
}

// Moving the start rotates the contour without changing its point count. A corner is preferred,
// then a tangent point, and a contour that offers neither, is open, or already starts at a
// suitable point comes back as it was.
TEST(StartPoint, MovesToTheFirstCornerAndKeepsTheShape)
{
    // Position (0, 0) appears twice, as the 12 at the front and the 15 at the end. After the move
    // to (100, -100) it appears once, as 15, while the new start is stored as 12 in front and
    // again as 13 at the end. Seven points stay seven.
    const std::vector<OutlinePoint> smoothStart = {{12, 0, 0},    {14, 0, -50},  {14, 50, -100},
                                                   {13, 100, -100}, {13, 100, 100}, {15, 0, 100},
                                                   {15, 0, 0}};
    const struct {
        const char *name;
        std::vector<OutlinePoint> in, out;
    } cases[] = {
        {"to the first corner", smoothStart,
         {{12, 100, -100}, {13, 100, 100}, {15, 0, 100}, {15, 0, 0}, {14, 0, -50},
          {14, 50, -100}, {13, 100, -100}}},
        {"without a corner, to a tangent point",
         {{12, 0, 0}, {14, 50, 0}, {14, 100, 50}, {15, 100, 100}, {14, 50, 150}, {14, 0, 100},
          {14, 0, 0}},
         {{12, 100, 100}, {14, 50, 150}, {14, 0, 100}, {14, 0, 0}, {14, 50, 0}, {14, 100, 50},
          {15, 100, 100}}},
        {"closing corner: already a corner start", [&] {
             auto p = smoothStart;
             // The type of the start position is held by the closing point, since the first entry
             // is 12 whatever the join is like. Typing the closing point 13 therefore makes the
             // contour start at a corner already.
             p.back().type = 13;
             return p;
         }(),
         [&] {
             auto p = smoothStart;
             p.back().type = 13;
             return p;
         }()},
        {"open contour", [&] {
             auto p = smoothStart;
             // One unit of difference in x is enough for the last point not to close the contour.
             // Rotating it would then join two ends that do not meet.
             p.back().x = 1;
             return p;
         }(),
         [&] {
             auto p = smoothStart;
             p.back().x = 1;
             return p;
         }()},
        {"no corner, tangent closing point",
         {{12, 0, 0}, {14, 50, 0}, {15, 100, 50}, {14, 0, 50}, {15, 0, 0}},
         {{12, 0, 0}, {14, 50, 0}, {15, 100, 50}, {14, 0, 50}, {15, 0, 0}}},
        {"neither corner nor tangent point",
         {{12, 0, 0}, {14, 50, 0}, {14, 100, 50}, {14, 0, 0}},
         {{12, 0, 0}, {14, 50, 0}, {14, 100, 50}, {14, 0, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointArrays p = fromPoints(c.in);
        // The bounds are point numbers counted from 1, with the last one included, so the whole
        // outline is 1 to count.
        const int first = 1, last = p.count();
        movestart(&first, &last, p.types.data(), p.x.data(), p.y.data());
        const PointArrays want = fromPoints(c.out);
        EXPECT_EQ(p.types, want.types);
        EXPECT_EQ(p.x, want.x);
        EXPECT_EQ(p.y, want.y);
    }
}

TEST(StartPoint, WorksOnOneContourAndRejectsBadBounds)
{
    // The second of two contours: the first is not touched.
    PointArrays p;
    // The square takes points 1 to 5, so the second contour has the numbers 6 to 10, stored at
    // indices 5 to 9.
    p.square(0, 0, 10);
    p.add(12, 0, 0).add(14, 0, -50).add(14, 50, -100).add(13, 100, -100).add(15, 0, 0);
    const PointArrays before = p;
    const struct {
        int first, last;
        bool changes;
    } cases[] = {{6, 10, true}, {6, 6, false}, {7, 6, false}, {0, 5, false}, {-3, 2, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        PointArrays q = before;
        movestart(&c.first, &c.last, q.types.data(), q.x.data(), q.y.data());
        // Comparing types is enough to detect a move here: the second contour goes from 12, 14,
        // 14, 13, 15 to 12, 15, 14, 14, 13.
        EXPECT_EQ(q.types != before.types, c.changes);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(q.types[size_t(k)], before.types[size_t(k)]);
    }
    PointArrays q = before;
    const int first = 6, last = 10;
    movestart(&first, &last, q.types.data(), q.x.data(), q.y.data());
    EXPECT_EQ(std::vector<int>(q.types.begin() + 5, q.types.end()),
              (std::vector<int>{12, 15, 14, 14, 13}));
    // The corner at x = 100 now stands at both ends of the contour, as the start and as the
    // closing point.
    EXPECT_EQ(q.x[5], 100);
    EXPECT_EQ(q.x[9], 100);
}

// Output of the conversion from cubics. Count and status start at -1, which no expected result
// uses, so a value the kernel failed to set shows up.
struct ZrPoints {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    int count = -1, status = -1;
};

// Takes the outline by reference because the conversion may move handles in its input, and one
// test looks for exactly that. The output arrays have one entry more than the capacity passed on,
// all preset to -1, so a store just past the end can be seen without leaving the vectors.
ZrPoints toZr(PointArrays &p, int capacity, float scale = 1)
{
    const std::vector<int16_t> table = tableOf(p);
    ZrPoints z;
    z.types.assign(size_t(capacity) + 1, -1);
    z.x.assign(size_t(capacity) + 1, -1);
    z.y.assign(size_t(capacity) + 1, -1);
    bezr121(table.data(), &scale, p.types.data(), p.x.data(), p.y.data(), z.types.data(),
            z.x.data(), z.y.data(), &capacity, &z.count, &z.status);
    return z;
}

// On output a 14 is a point on the curve and no longer a handle. Joins between two cubics that run
// on smoothly become 14 as well, so the circle has nothing but 14 after its start, while 15 marks
// a smooth change between straight and curved parts. The 5 and 11 degree cases bracket the limit
// for a corner, and a lone control point without its partner comes out as 13.
TEST(CubicToContourPoints, TypesByTheAngleAtEachPoint)
{
    const struct {
        const char *name;
        PointArrays points;
        std::vector<int> types;
    } cases[] = {
        {"square", PointArrays().square(0, 0, 100), {12, 13, 13, 13, 13}},
        {"circle", beCircle(0, 0, 500, 15), {12, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14}},
        {"cubic leaving a straight part smoothly", bentJoin(5, 13), {12, 15, 14, 14, 13, 13, 13}},
        {"cubic leaving a straight part at 11 degrees", bentJoin(11, 13),
         {12, 13, 14, 14, 13, 13, 13}},
        {"cubic running into a straight part",
         fromPoints({{12, 0, 0}, {14, 50, 100}, {14, 100, 100}, {13, 200, 100}, {13, 300, 100},
                     {13, 0, 0}}),
         {12, 14, 14, 15, 13, 13}},
        {"cut-short cubic", fromPoints({{12, 0, 0}, {13, 100, 0}, {14, 150, 50}, {13, 0, 0}}),
         {12, 13, 13, 13}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointArrays p = c.points;
        ZrPoints z = toZr(p, 100);
        EXPECT_EQ(z.status, 0);
        ASSERT_EQ(z.count, p.count()) << "one point for every point";
        EXPECT_EQ(std::vector<int>(z.types.begin(), z.types.begin() + z.count), c.types);
    }
}

// With a scale of 0.5, the centre (100, 200) and radius 1000 become (50, 100) and 500. Capacity 13
// is exactly the number of points, so this also covers output that just fits.
TEST(CubicToContourPoints, CurvePointsLieOnTheCubic)
{
    PointArrays p = beCircle(100, 200, 1000, 15);
    const ZrPoints z = toZr(p, 13, 0.5f);
    ASSERT_EQ(z.count, 13);
    for (int k = 0; k < 13; ++k) {
        SCOPED_TRACE(k);
        // The tolerance of 0.2 allows for a cubic quarter being only close to a true arc.
        EXPECT_NEAR(std::hypot(z.x[size_t(k)] - 50, z.y[size_t(k)] - 100), 500, 0.2);
        // Every third point is an end of a cubic, which is only scaled. The two between are
        // computed from the curve, so they have no input point to compare with.
        if (k % 3 == 0) {
            EXPECT_FLOAT_EQ(z.x[size_t(k)], p.x[size_t(k)] / 2);
            EXPECT_FLOAT_EQ(z.y[size_t(k)], p.y[size_t(k)] / 2);
        }
    }
    // The point at a third of the first quarter, at 30 degrees.
    EXPECT_NEAR(std::atan2(z.y[1] - 100, z.x[1] - 50), kPi / 6, 0.01);
}

TEST(CubicToContourPoints, FullOutputAndTidiedHandles)
{
    // When the output is full the status is 17 and the count is one above the capacity, the number
    // of the first point that found no room. A caller must therefore not use the count as the
    // number of stored points without checking the status: capacity 4 gives 5, but only 4 entries
    // may be written.
    const struct {
        int capacity;
        int status, count;
    } cases[] = {{13, 0, 13}, {12, 17, 13}, {4, 17, 5}, {0, 17, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capacity);
        PointArrays p = beCircle(0, 0, 100, 13);
        const ZrPoints z = toZr(p, c.capacity);
        EXPECT_EQ(z.status, c.status);
        EXPECT_EQ(z.count, c.count);
        EXPECT_EQ(z.types[size_t(c.capacity)], -1) << "nothing stored beyond the capacity";
    }
    // A handle within one unit of its end point is moved onto it, in the
    // input arrays.
    PointArrays p = fromPoints({{12, 0, 0}, {14, 0.5f, 0.8f}, {14, 100, 100}, {13, 200, 0},
                                {13, 0, 0}});
    toZr(p, 10);
    EXPECT_EQ(p.x[1], 0);
    EXPECT_EQ(p.y[1], 0);
    PointArrays none;
    const int16_t empty[2] = {0, 2};
    ZrPoints z;
    const float scale = 1;
    const int capacity = 5;
    // The output pointers are null, which holds only because a table without contours leads to no
    // store at all. Count and status are still set.
    bezr121(empty, &scale, none.types.data(), none.x.data(), none.y.data(), nullptr, nullptr,
            nullptr, &capacity, &z.count, &z.status);
    EXPECT_EQ(z.count, 0);
    EXPECT_EQ(z.status, 0);
}

// A factor of 1 for both axes leaves fractions alone, but as soon as one axis is scaled both are
// rounded. With x doubled about 50, 100.6 gives 50 + 2 * 50.6 = 151.2, stored as 151, and the
// untouched y of 80.5 becomes 81. A single factor of 0 acts as 1.
TEST(ScalingWithStemControl, PlainScalingAboutTheFixedPoint)
{
    const struct {
        const char *name;
        float fx, fy;
        // Mode 0 scales the side bearings with x, and mode 3 leaves them alone. Mode 1 lowers them
        // so the advance stays about the same: -45 + 200 - 26 = 129, against 10 + 100.2 + 20
        // before. Mode 2 keeps them and widens the outline instead: 10 + 230 + 20 = 260, twice the
        // old advance.
        int advanceMode;
        int status;
        std::vector<float> x, y;
        // The zone is a y position and follows fy about oy: 100 + 0.5 * (0 - 100) = 50. It does
        // not depend on fx.
        float lsb, rsb, zone;
    } cases[] = {
        {"factors 1", 1, 1, 0, 0, {0.4f, 100.6f, 50}, {0, 0, 80.5f}, 10, 20, 0},
        {"x doubled", 2, 1, 0, 0, {-49, 151, 50}, {0, 0, 81}, 20, 40, 0},
        {"y halved", 0, 0.5f, 0, 0, {0, 101, 50}, {50, 50, 90}, 10, 20, 50},
        {"advance kept", 2, 1, 1, 0, {-49, 151, 50}, {0, 0, 81}, -45, -26, 0},
        {"advance doubled", 2, 0, 2, 0, {-64, 166, 50}, {0, 0, 81}, 10, 20, 0},
        {"side bearings left", 2, 1, 3, 0, {-49, 151, 50}, {0, 0, 81}, 10, 20, 0},
        {"negative factor", -1, 1, 0, 10, {0.4f, 100.6f, 50}, {0, 0, 80.5f}, 10, 20, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointArrays p = fromPoints({{12, 0.4f, 0}, {13, 100.6f, 0}, {13, 50, 80.5f}});
        int n = 3, status = -1, zones = 1;
        const int variant = 1, plain = 1, zoneMode = 0;
        float lsb = 10, rsb = 20, zone = 0;
        const float depth = 0, ox = 50, oy = 100, unit = 1000;
        stemrecog2(&variant, p.types.data(), p.x.data(), p.y.data(), &n, &lsb, &rsb, nullptr,
                   nullptr, &c.fx, &c.fy, &depth, &zone, &zones, &ox, &oy, &plain, &zoneMode,
                   &c.advanceMode, &status, &unit);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(n, 3);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(lsb, c.lsb);
        EXPECT_EQ(rsb, c.rsb);
        EXPECT_EQ(zone, c.zone);
    }
    // The same zero factors are passed twice, first with no points and then with one. The empty
    // outline has to be accepted before the factors are checked, otherwise the first call would
    // give 10 too.
    PointArrays p = fromPoints({{12, 0.4f, 0}});
    int n = 0, status = -1, zones = 0;
    const int variant = 0, plain = 0, zoneMode = 0, mode = 0;
    float lsb = 0, rsb = 0;
    const float f0 = 0, depth = 0, ox = 0, oy = 0, unit = 0;
    stemrecog2(&variant, p.types.data(), p.x.data(), p.y.data(), &n, &lsb, &rsb, nullptr, nullptr,
               &f0, &f0, &depth, nullptr, &zones, &ox, &oy, &plain, &zoneMode, &mode, &status,
               &unit);
    EXPECT_EQ(status, 0) << "no points: nothing happens";
    n = 1;
    stemrecog2(&variant, p.types.data(), p.x.data(), p.y.data(), &n, &lsb, &rsb, nullptr, nullptr,
               &f0, &f0, &depth, nullptr, &zones, &ox, &oy, &plain, &zoneMode, &mode, &status,
               &unit);
    EXPECT_EQ(status, 10) << "both factors 0";
}

TEST(StemRecognition, FindsNoStemsYet)
{
    PointArrays p = beCircle(0, 0, 100, 15);
    const std::vector<int16_t> table = tableOf(p);
    const struct {
        const char *name;
        int points;
        int status;
    } cases[] = {{"circle", 13, 0}, {"beyond the work arrays", 30001, 3}};
    // The second case passes a count of 30001 with arrays of only 13 points, so it has to be
    // refused from the count alone, before any point is read.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Room for eight counters' worth of stems at a limit of 8, which the
        // circle's marked extremes keep within.
        int16_t curve = 1, count = -1, maxStems = 8, status = -1;
        const int n = c.points, nesting[1] = {0}, word4[1] = {0}, words = 1, pairRoom = 4;
        int kinds[64] = {}, points[256] = {};
        int pairs1[4][2] = {}, pairs2[4][2] = {}, pc1 = -1, pc2 = -1;
        float work[512] = {}, widths[64] = {}, unit = 1000;
        stemrecog_prepare(&curve, table.data(), &n, nesting, word4, &words, p.types.data(), p.x.data(),
                          p.y.data(), &count, work, widths, kinds, points, &maxStems, &status, &unit,
                          &pc1, pairs1, &pc2, pairs2, &pairRoom);
        EXPECT_EQ(status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(pc1, 0);
            EXPECT_EQ(pc2, 0);
        } else {
            EXPECT_EQ(count, -1) << "left as the caller set it";
        }
    }
}

} // namespace

namespace {

// Result of one stemshift call: the outline as it came back, the point count, which is passed in
// and out, and the returned status.
struct Shift {
    PointArrays points;
    int n = 0, status = -1;
    float out1 = -1, out2 = -1;
};

// Works on a copy in s.points, so the caller's outline remains for comparison, while the table is
// built from the untouched input. The factors sx and sy apply about the point (cx, cy).
Shift stemShift(const PointArrays &p, float sx, float sy, float cx, float cy, int control = 1)
{
    Shift s{p};
    s.n = p.count();
    const std::vector<int16_t> table = tableOf(p);
    const int limit = 30000;
    const float unit = 1000;
    s.status = stemshift(&control, table.data(), s.points.types.data(), s.points.x.data(),
                         s.points.y.data(), &s.n, &limit, &s.out1, &s.out2, &sx, &sy, &cx, &cy,
                         &unit);
    return s;
}

void markTangents(PointArrays &p)
{
    const std::vector<int16_t> table = tableOf(p);
    marktangents(p.types.data(), p.x.data(), p.y.data(), table.data());
}

// With factors of 1 the coordinates must match exactly, not within a tolerance, so cubics have to
// be taken over and not fitted again.
TEST(StemShift, UnscaledSegmentsComeBackUnchanged)
{
    const struct {
        const char *name;
        PointArrays points;
    } cases[] = {
        {"circle", beCircle(0, 0, 500, 15)},
        {"stem", PointArrays().square(100, 0, 80)},
        {"curve from a straight part", bentJoin(3, 15)},
        {"two contours", [] {
             PointArrays p = beCircle(0, 0, 300, 15);
             p.square(1000, 0, 100);
             return p;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shift s = stemShift(c.points, 1, 1, 0, 0);
        EXPECT_EQ(s.status, 0);
        ASSERT_EQ(s.n, c.points.count());
        EXPECT_EQ(s.points.x, c.points.x);
        EXPECT_EQ(s.points.y, c.points.y);
        // End points come out as corners until the tangents are marked.
        markTangents(s.points);
        // The input is marked as well, so both sides have been through the same rules and a
        // difference in types can only come from stemshift.
        PointArrays marked = c.points;
        markTangents(marked);
        EXPECT_EQ(s.points.types, marked.types);
    }
}

TEST(StemShift, ScaledContoursKeepTheirPointCountAndShape)
{
    const struct {
        const char *name;
        PointArrays points;
        float sx, sy, cx, cy;
        // The zero tolerance of the first case is never used, because a square has no control
        // points and so no cubic to compare.
        float tolerance; // of a refitted midpoint
        int control;
    } cases[] = {
        {"stem doubled in x", PointArrays().square(100, 0, 80), 2, 1, 0, 0, 0, 1},
        // Without curve stems a circle has no stem to keep.
        {"circle doubled about its centre", beCircle(300, 200, 500, 15), 2, 2, 300, 200, 4, 0},
        // The fit's chord-length parameters miss an ellipse's by a few percent.
        {"circle halved in y", beCircle(0, 0, 500, 15), 1, 0.5f, 0, 0, 30, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Shift s = stemShift(c.points, c.sx, c.sy, c.cx, c.cy, c.control);
        ASSERT_EQ(s.status, 0);
        ASSERT_EQ(s.n, c.points.count());
        for (int k = 0; k < s.n; ++k) {
            // Handles are skipped because a new fit may place them differently and still draw
            // nearly the same curve; the midpoints below check the shape instead.
            if (c.points.types[size_t(k)] == 14)
                continue;
            // On-curve points land on the scaled positions, rounded.
            EXPECT_NEAR(s.points.x[size_t(k)], c.cx + c.sx * (c.points.x[size_t(k)] - c.cx), 0.5);
            EXPECT_NEAR(s.points.y[size_t(k)], c.cy + c.sy * (c.points.y[size_t(k)] - c.cy), 0.5);
        }
        // Each refitted cubic's midpoint lies on the scaled original's.
        for (int b = 1; b + 3 <= s.n; ++b) {
            if (c.points.types[size_t(b)] != 14)
                continue;
            float px, py, qx, qy;
            const float half = 0.5f;
            bezpoint(c.points.x.data(), c.points.y.data(), &b, &half, &px, &py);
            bezpoint(s.points.x.data(), s.points.y.data(), &b, &half, &qx, &qy);
            EXPECT_NEAR(qx, c.cx + c.sx * (px - c.cx), c.tolerance) << b;
            EXPECT_NEAR(qy, c.cy + c.sy * (py - c.cy), c.tolerance) << b;
            b += 2;
        }
    }
}

TEST(StemShift, BadInputGivesAStatus)
{
    PointArrays big; // one polygon of 30001 points
    // Counting from 0 to 30000 inclusive gives 30001 points, one more than the limit of 30000 that
    // stemShift passes.
    for (int k = 0; k <= 30000; ++k)
        big.add(k ? 13 : 12, float(std::cos(k * 2 * kPi / 30000) * 1e5),
                float(std::sin(k * 2 * kPi / 30000) * 1e5));
    const struct {
        const char *name;
        PointArrays points;
        int status;
    } cases[] = {
        {"beyond the work arrays", big, RWB_KERNEL_FULL},
        {"no contour", PointArrays(), 0},
        {"one point", fromPoints({{12, 5, 5}}), 0},
        {"coincident points", fromPoints({{12, 5, 5}, {14, 5, 5}, {14, 5, 5}, {13, 5, 5}}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Shift s = stemShift(c.points, 2, 2, 0, 0);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.n, c.points.count());
        if (c.status)
            EXPECT_EQ(s.points.x, c.points.x) << "nothing changed";
    }
    // A table whose contours reach beyond the point count given.
    PointArrays square = PointArrays().square(0, 0, 100);
    const std::vector<int16_t> table = tableOf(square);
    // The table was built for all five points of the square, so a count of 4 contradicts it. The
    // call must report 101 and leave both the count and the outline as they were.
    int n = 4;
    const int control = 0, limit = 0;
    float out1, out2;
    const float two = 2, zero = 0, unit = 1000;
    EXPECT_EQ(stemshift(&control, table.data(), square.types.data(), square.x.data(),
                        square.y.data(), &n, &limit, &out1, &out2, &two, &two, &zero, &zero,
                        &unit),
              101);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(square.x[1], 100);
    // No memory for the work arrays, or for the point detail at the end.
    for (const int failAfter : {0, 5, 10, 13}) {
        SCOPED_TRACE(failAfter);
        // The count was lowered to 4 for the mismatch above and has to match the table again, or
        // the call would not get as far as its allocations.
        n = 5;
        testing::internal::CaptureStdout();
        // The limit on allocations stays in force until it is set back to -1, so that happens
        // directly after the call, before the test allocates anything else. Captured output is
        // fetched only to end the capture.
        zovSetAllocFailAfter(failAfter);
        const int status = stemshift(&control, table.data(), square.types.data(),
                                     square.x.data(), square.y.data(), &n, &limit, &out1, &out2,
                                     &two, &two, &zero, &zero, &unit);
        zovSetAllocFailAfter(-1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 100);
        // The same square goes through every pass, so a failed call must not leave it partly
        // scaled: doubling about 0 would turn this 100 into 200.
        EXPECT_EQ(square.x[1], 100);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Shift s = stemShift(fromPoints({{12, 0, 0}, {14, nan, 5}, {14, 9, 9}, {13, 0, 0}}), 2,
                              2, 0, 0);
    // Only the point count is asserted for coordinates that are not numbers; the status is left
    // open.
    EXPECT_EQ(s.n, 4);
}

// Three versions of the outline go in: the moved contour points, the same points before the move,
// and the original cubics. A segment whose points hardly moved gets its original cubic back, and
// one that moved further is fitted anew. The shifts of 0.9 and 5 lie on either side of that limit.
TEST(StemShift, OnlyMovedSegmentsAreRefitted)
{
    PointArrays be = beCircle(0, 0, 500, 15);
    // Copied before the conversion, which receives be by reference and may alter its handles.
    const PointArrays original = be;
    ZrPoints zr = toZr(be, 13);
    ASSERT_EQ(zr.count, 13);
    PointArrays shifted;
    for (int k = 0; k < 13; ++k)
        shifted.add(zr.types[size_t(k)], zr.x[size_t(k)], zr.y[size_t(k)]);
    // The curve points of the second quarter (points 4 and 5, from 0) move
    // up by 0.9 and 5 units.
    for (const float by : {0.9f, 5.0f}) {
        SCOPED_TRACE(by);
        PointArrays moved = shifted;
        for (int k = 4; k <= 5; ++k)
            moved.y[size_t(k)] += by;
        const std::vector<int16_t> table = tableOf(moved);
        std::vector<int16_t> types(13, -1);
        std::vector<float> x(13, -1), y(13, -1);
        EXPECT_EQ(zrdetail_contours(table.data(), moved.types.data(), moved.x.data(),
                                    moved.y.data(), nullptr, shifted.x.data(), shifted.y.data(),
                                    nullptr, original.x.data(), original.y.data(), types.data(),
                                    x.data(), y.data()),
                  0);
        EXPECT_EQ(std::vector<int>(types.begin(), types.end()),
                  (std::vector<int>{12, 14, 14, 13, 14, 14, 13, 14, 14, 13, 14, 14, 13}));
        for (int k = 0; k < 13; ++k) {
            SCOPED_TRACE(k);
            if (by > 1 && (k == 4 || k == 5)) {
                // Controls of the refitted cubic, pushed up with its points.
                EXPECT_GT(y[size_t(k)], original.y[size_t(k)]);
                // If the curve points stay at parameters 1/3 and 2/3, a common shift of both
                // handles reaches them by 3 * 1/3 * 2/3 = 2/3. Raising the points by 5 then needs
                // handles raised by 7.5, well inside the allowed 5 plus or minus 15.
                EXPECT_NEAR(y[size_t(k)], original.y[size_t(k)] + by, 3 * by);
            } else {
                EXPECT_FLOAT_EQ(x[size_t(k)], original.x[size_t(k)]);
                EXPECT_FLOAT_EQ(y[size_t(k)], original.y[size_t(k)]);
            }
        }
    }
    // Degenerate tables: no points, one point.
    const int16_t none[2] = {0, 2};
    int16_t t = -1;
    float x = -1, y = -1;
    // Null arrays are acceptable here because the table has no contour, and t keeping its -1
    // confirms that nothing is stored either.
    EXPECT_EQ(zrdetail_contours(none, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, &t, &x, &y),
              0);
    EXPECT_EQ(t, -1);
    PointArrays one = fromPoints({{12, 3, 4}});
    const std::vector<int16_t> table = tableOf(one);
    EXPECT_EQ(zrdetail_contours(table.data(), one.types.data(), one.x.data(), one.y.data(),
                                nullptr, one.x.data(), one.y.data(), nullptr, one.x.data(),
                                one.y.data(), &t, &x, &y),
              0);
    EXPECT_EQ(t, 12);
    EXPECT_EQ(x, 3);
}


TEST(StemShift, ParallelEndTangentsGetHandlesAlongThem)
{
    // A point-symmetric S leaves and arrives in the same direction: no apex.
    PointArrays zr = fromPoints({{12, 0, 0}, {14, 100, 60}, {14, 200, -60}, {13, 300, 0},
                                 {13, 300, -200}, {13, 0, 0}});
    std::vector<float> x0 = zr.x, y0 = zr.y;
    // Shifting the reference points by 10 makes every segment count as moved, so the S has to be
    // fitted and cannot simply be copied from the original.
    for (float &v : x0)
        v -= 10; // every point moved
    const std::vector<int16_t> table = tableOf(zr);
    std::vector<int16_t> types(6, -1);
    std::vector<float> x(6, -1), y(6, -1);
    ASSERT_EQ(zrdetail_contours(table.data(), zr.types.data(), zr.x.data(), zr.y.data(), nullptr,
                                x0.data(), y0.data(), nullptr, x0.data(), y0.data(),
                                types.data(), x.data(), y.data()),
              0);
    EXPECT_EQ(std::vector<int>(types.begin(), types.end()), (std::vector<int>{12, 14, 14, 13, 13, 13}));
    // Both handles a third of the chord long, the first on the start
    // tangent, the second mirrored through the centre.
    EXPECT_NEAR(std::hypot(x[1], y[1]), 100, 0.01);
    // The chord runs from (0, 0) to (300, 0), so its centre is (150, 0). Handles mirrored through
    // it have x values that add up to 300 and y values that add up to 0.
    EXPECT_NEAR(x[1] + x[2], 300, 0.01);
    EXPECT_NEAR(y[1] + y[2], 0, 0.01);
    EXPECT_GT(y[1], 0);
    // The end point comes from the moved points; the reference arrays have 290 here.
    EXPECT_EQ(x[3], 300);
}

} // namespace
