#include "outlinerecords.h"
#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbtangentmark.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<int16_t> tableOf(const PointArrays &p)
{
    std::vector<int16_t> table(6 * size_t(p.count()) + 8, 0);
    int n = p.count(), capacity = int(table.size()), status = -1;
    fkhzr_(p.types.data(), p.x.data(), p.y.data(), &n, table.data(), &capacity, &status);
    EXPECT_EQ(status, 0);
    return table;
}

PointArrays fromPoints(const std::vector<OutlinePoint> &points)
{
    PointArrays p;
    for (const OutlinePoint &q : points)
        p.add(q.type, q.x, q.y);
    return p;
}

std::vector<int> typesOf(const PointArrays &p)
{
    return std::vector<int>(p.types.begin(), p.types.end());
}

// A BE circle of four cubics starting on the right, its joins typed join.
PointArrays beCircle(float cx, float cy, float r, int join)
{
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
    const double a = degrees * kPi / 180;
    return fromPoints({{12, 0, 0},
                       {int16_t(joinType), 100, 0},
                       {14, float(100 + 80 * std::cos(a)), float(80 * std::sin(a))},
                       {14, 300, 150},
                       {13, 300, 300},
                       {13, 0, 300},
                       {13, 0, 0}});
}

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
             PointArrays p = beCircle(0, 0, 100, 13);
             p.square(500, 0, 100);
             return p;
         }(),
         {12, 14, 14, 15, 14, 14, 15, 14, 14, 15, 14, 14, 15, 12, 13, 13, 13, 13}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointArrays p = c.points;
        const std::vector<int16_t> table = tableOf(p);
        marktangents(p.types.data(), p.x.data(), p.y.data(), table.data());
        EXPECT_EQ(typesOf(p), c.types);
        EXPECT_EQ(p.x, c.points.x) << "positions stay";
    }
}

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
    const int16_t none[2] = {0, 2};
    int16_t type = 15;
    float x = 0, y = 0;
    marktangents(&type, &x, &y, none);
    EXPECT_EQ(type, 15) << "no contour, nothing read";
}

TEST(StartPoint, MovesToTheFirstCornerAndKeepsTheShape)
{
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
        EXPECT_EQ(q.types != before.types, c.changes);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(q.types[size_t(k)], before.types[size_t(k)]);
    }
    PointArrays q = before;
    const int first = 6, last = 10;
    movestart(&first, &last, q.types.data(), q.x.data(), q.y.data());
    EXPECT_EQ(std::vector<int>(q.types.begin() + 5, q.types.end()),
              (std::vector<int>{12, 15, 14, 14, 13}));
    EXPECT_EQ(q.x[5], 100);
    EXPECT_EQ(q.x[9], 100);
}

struct ZrPoints {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    int count = -1, status = -1;
};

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

TEST(CubicToContourPoints, CurvePointsLieOnTheCubic)
{
    PointArrays p = beCircle(100, 200, 1000, 15);
    const ZrPoints z = toZr(p, 13, 0.5f);
    ASSERT_EQ(z.count, 13);
    for (int k = 0; k < 13; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(std::hypot(z.x[size_t(k)] - 50, z.y[size_t(k)] - 100), 500, 0.2);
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
    bezr121(empty, &scale, none.types.data(), none.x.data(), none.y.data(), nullptr, nullptr,
            nullptr, &capacity, &z.count, &z.status);
    EXPECT_EQ(z.count, 0);
    EXPECT_EQ(z.status, 0);
}

TEST(ScalingWithStemControl, PlainScalingAboutTheFixedPoint)
{
    const struct {
        const char *name;
        float fx, fy;
        int advanceMode;
        int status;
        std::vector<float> x, y;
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
    } cases[] = {{"circle", 13, 0}, {"beyond the work arrays", 30001, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int16_t curve = 1, count = -1, maxStems = 500, status = -1;
        int n = c.points, nesting[1] = {0}, word4[1] = {0}, kinds[8] = {}, points[32] = {};
        int pairs1[4][2] = {}, pairs2[4][2] = {}, pc1 = -1, pc2 = -1;
        float work[64] = {}, widths[8] = {}, unit = 1000;
        stemrecog_prepare(&curve, table.data(), &n, nesting, word4, p.types.data(), p.x.data(),
                          p.y.data(), &count, work, widths, kinds, points, &maxStems, &status,
                          &unit, &pc1, pairs1, &pc2, pairs2);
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
