/*
 * Checks that a record's header words, contour table, points and metric fields agree after the rwb
 * functions change one of them. Tests fill a new record, call the function under test and read
 * back both the header array and the record's own fields, because the two are stored apart and a
 * value written straight to a field reaches the header only through a later call. The box is taken
 * from the points, and the right bearing follows as width less left bearing less x size. The quick
 * ways of taking points are compared with the result of the general update.
 */
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbselect.h"

#include "zovalloc.h"

#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Width and lsb go straight into the fields, so the header does not show them until the test calls
// a function that rebuilds it.
Record recordWith(const std::vector<OutlinePoint> &points, double width, double lsb)
{
    Record rec = newRecord();
    putPoints(rec.get(), points);
    rec->width = width;
    rec->lsb = lsb;
    return rec;
}

// Without points there is no box to measure from, so the header gets 1000 / 2 = 500 for both
// bearings and an x size of 0.
TEST(RwbHeader, EmptyRecordSplitsItsWidthIntoTwoBearings)
{
    Record rec = newRecord();
    rec->width = 1000;
    rec->number = 42;
    ASSERT_EQ(rwb_update_header(rec.get(), 0, 1), 0);
    const float *h = rec->header;
    // Word 3 is the number, words 8 to 11 are width, left bearing, x size and right bearing, and
    // words 12 to 15 are the box as x min, x max, y min, y max.
    const float expected[17] = {0, 0, 3, 42, 0, 12, 1, 0, 1000, 500, 0, 500, 0, 0, 0, 0, 1};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(h[i], expected[i]) << i;
    EXPECT_EQ(rec->lsb, 0.0); // only the header takes the half width
    EXPECT_EQ(rwb_get_contour_count(rec.get()), 0);
    EXPECT_EQ(rwb_update_header(nullptr, 0, 0), 103);
}

TEST(RwbHeader, ShiftPutsTheLeftEdgeAtZero)
{
    std::vector<OutlinePoint> points = closedSquare(120, -30, 200);
    // Point 2 is the corner at (320, 170). Points 1 and 3 still carry x 320 and y 170, so the box
    // keeps its size of 200 although this corner is left out of it.
    points[2].type = -1; // skipped by the box
    points[2].x = 9999;
    Record rec = recordWith(points, 600, 80);
    ASSERT_EQ(rwb_update_header(rec.get(), 1, 0), 0);
    const float *h = rec->header;
    EXPECT_EQ(h[RWB_H_XMIN], 0.0f);
    EXPECT_EQ(h[RWB_H_XMAX], 200.0f);
    EXPECT_EQ(h[RWB_H_YMIN], -30.0f);
    EXPECT_EQ(h[RWB_H_YMAX], 170.0f);
    EXPECT_EQ(h[RWB_H_XSIZE], 200.0f);
    EXPECT_EQ(h[RWB_H_RSB], 320.0f);
    EXPECT_EQ(h[RWB_H_POINT_COUNT], 5.0f);
    EXPECT_EQ(rec->x[0], 0.0f);
    EXPECT_EQ(rec->x[1], 200.0f);
    // A point left out of the box still moves with the others, by the old left edge of 120.
    EXPECT_EQ(rec->x[2], 9999.0f - 120.0f);
    EXPECT_EQ(rec->width, 600.0);
    EXPECT_EQ(rec->lsb, 80.0);
}

// For a bitmap the header box is an input and is not derived from points: the shift argument of 1
// does not bring x min to 0, and the three counted points are given no coordinates.
TEST(RwbHeader, BitmapKeepsItsStoredBox)
{
    Record rec = newRecord();
    rwb_allocate(rec.get());
    rwb_set_format(rec.get(), RWB_FORMAT_BITMAP);
    rec->pointCount = 3;
    rec->width = 20;
    rec->lsb = 2;
    rec->header[RWB_H_XMIN] = 2;
    rec->header[RWB_H_XMAX] = 11;
    rec->header[RWB_H_YMIN] = -3;
    rec->header[RWB_H_YMAX] = 12;
    // Stale words, so that the 0 and 2 read back must come from the rebuild. A table without
    // contours has a length of 2, its own two leading words.
    rec->contours[0] = 5;
    rec->contours[1] = 5;
    ASSERT_EQ(rwb_update_header(rec.get(), 1, 1), 0);
    EXPECT_EQ(rec->header[RWB_H_XMIN], 2.0f);
    EXPECT_EQ(rec->header[RWB_H_YMAX], 12.0f);
    // Both edge columns count in a bitmap: 11 - 2 + 1 = 10, where an outline would give 9. That
    // leaves 20 - 2 - 10 = 8 on the right.
    EXPECT_EQ(rec->header[RWB_H_XSIZE], 10.0f);
    EXPECT_EQ(rec->header[RWB_H_RSB], 8.0f);
    EXPECT_EQ(rec->contours[0], 0);
    EXPECT_EQ(rec->contours[1], 2);
}

TEST(RwbHeader, SetPointsRebuildsHeaderAndContours)
{
    std::vector<OutlinePoint> points = closedSquare(0, 0, 100);
    const std::vector<OutlinePoint> inner = closedSquare(20, 20, 10);
    points.insert(points.end(), inner.begin(), inner.end());
    const PointArrays arrays = arraysOf(points);
    Record rec = newRecord();
    rwb_resize_points(rec.get(), 2, 4); // set_points must grow it
    // Ten points against a capacity of 4 force the arrays to grow before the copy. The box and the
    // contour table are rebuilt in the same call, so the getters below need no separate header
    // update.
    ASSERT_EQ(rwb_set_points(rec.get(), 10, arrays.types.data(), arrays.x.data(), arrays.y.data()), 0);
    EXPECT_EQ(rec->pointCapacity, 10);
    EXPECT_EQ(rwb_get_point_count(rec.get()), 10);
    EXPECT_EQ(rwb_get_xmax(rec.get()), 100.0f);
    EXPECT_EQ(rwb_get_contour_count(rec.get()), 2);
    EXPECT_EQ(rwb_count_contour_starts(rec.get()), 2);
    int first = -1, last = -1, closed = -1;
    // Contour numbers and point indices count from 0 and the last index is inclusive, so the inner
    // square is contour 1 with points 5 to 9.
    EXPECT_EQ(rwb_get_contour_range(rec.get(), 1, &first, &last, &closed), 0);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(closed, 1);

    EXPECT_EQ(rwb_set_point_count(rec.get(), 10), 0);
    // Cutting to 5 points drops the whole inner square, so the table must shrink to one contour.
    // The outer square alone sets x max, which stays 100.
    EXPECT_EQ(rwb_set_point_count(rec.get(), 5), 0);
    EXPECT_EQ(rwb_get_contour_count(rec.get()), 1);
    EXPECT_EQ(rwb_get_xmax(rec.get()), 100.0f);
    EXPECT_EQ(rwb_set_points(rec.get(), -1, nullptr, nullptr, nullptr), 101);
    EXPECT_EQ(rwb_get_point_count(rec.get()), 5);
    EXPECT_EQ(rwb_set_points(nullptr, 0, nullptr, nullptr, nullptr), 103);
}

// The header's box as the points give it one by one: points of negative
// type skipped, the first point (or 0 when it is skipped) to start from, a
// point that is not a number passed over unless it is the start. Counts on
// both sides of four and eight, with the odd point at the start, middle and
// end.
TEST(RwbHeader, BoxTakesEveryPointItCounts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        int n;
        int odd; // the index of the odd point, or -1
        OutlinePoint point;
        float expected[4]; // x min, x max, y min, y max
    };
    // Point k is at (k, -k); the odd one replaces one of them.
    const OutlinePoint far = {13, -500, 900}, skipped = {-1, -500, 900}, missing = {13, nan, nan};
    // A far point at index 8 of nine leaves points 0 to 7 to set the other sides, hence 7 and -7
    // next to -500 and 900. With the first point skipped the box starts from 0 and not from point
    // 1, so x min is 0 rather than 1. A start that is not a number stays in all four extremes,
    // because comparisons with it are false and no later point can replace it.
    const Case cases[] = {
        {"one point", 1, -1, far, {0, 0, 0, 0}},
        {"four points", 4, -1, far, {0, 3, -3, 0}},
        {"nine points", 9, -1, far, {0, 8, -8, 0}},
        {"far point last of nine", 9, 8, far, {-500, 7, -7, 900}},
        {"far point last of eight", 8, 7, far, {-500, 6, -6, 900}},
        {"far point in the middle of thirteen", 13, 6, far, {-500, 12, -12, 900}},
        {"skipped far point in the middle of thirteen", 13, 6, skipped, {0, 12, -12, 0}},
        {"skipped far point first", 9, 0, skipped, {0, 8, -8, 0}},
        {"skipped far point last of three", 3, 2, skipped, {0, 1, -1, 0}},
        {"start not a number", 9, 0, {12, nan, nan}, {nan, nan, nan, nan}},
        {"not a number later", 9, 5, missing, {0, 8, -8, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> types;
        std::vector<float> xs, ys;
        for (int k = 0; k < c.n; ++k) {
            const OutlinePoint p = k == c.odd ? c.point : OutlinePoint{int16_t(k == 0 ? 12 : 13), float(k), float(-k)};
            types.push_back(p.type);
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        Record rec = newRecord();
        ASSERT_EQ(rwb_set_points(rec.get(), c.n, types.data(), xs.data(), ys.data()), 0);
        const float *h = rec->header;
        const float got[4] = {h[RWB_H_XMIN], h[RWB_H_XMAX], h[RWB_H_YMIN], h[RWB_H_YMAX]};
        for (int i = 0; i < 4; ++i) {
            // NaN is unequal to itself, so EXPECT_EQ would fail even on the right result.
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(got[i])) << i << ": " << got[i];
            else
                EXPECT_EQ(got[i], c.expected[i]) << i;
        }
    }
}

// An extreme of zero is the first zero point's, of its sign, as the
// point-by-point rule takes it, also where the points are taken four at a
// time and the zeros fall into other lanes; for the ranges-only record that
// takes its box while copying the points, and for any other.
TEST(RwbHeader, ZeroExtremeHasTheFirstZerosSign)
{
    // The zeros sit at indices 4 and 5, and y is x negated. The first zero met is -0 in x and +0
    // in y, so x min must carry the sign bit and y max must not.
    const float x[] = {5, 7, 3, 12, -0.0f, 0.0f, 3, 9, 11, 4};
    const float y[] = {-5, -7, -3, -12, 0.0f, -0.0f, -3, -9, -11, -4};
    const int16_t types[] = {12, 13, 13, 13, 13, 13, 13, 13, 13, 13};
    for (bool rangesOnly : {false, true}) {
        // Counted in fours from the start, six points leave both zeros after the one full block,
        // while nine and ten points put them inside the second block with one or two points over.
        for (int n : {6, 9, 10}) {
            SCOPED_TRACE(testing::Message() << "ranges only " << rangesOnly << ", " << n << " points");
            Record rec = newRecord();
            rwb_change_flags(rec.get(), RWB_RANGES_ONLY, rangesOnly ? 1 : 0);
            ASSERT_EQ(rwb_set_points(rec.get(), n, types, x, y), 0);
            const float *h = rec->header;
            // -0 equals 0 in a float comparison, so this check cannot see the sign and the signbit
            // check is needed beside it.
            EXPECT_EQ(h[RWB_H_XMIN], 0.0f);
            EXPECT_TRUE(std::signbit(h[RWB_H_XMIN]));
            EXPECT_EQ(h[RWB_H_YMAX], 0.0f);
            EXPECT_FALSE(std::signbit(h[RWB_H_YMAX]));
        }
    }
}

// A ranges-only record given points from arrays of its caller copies them
// while it takes their box and contour starts; given its own arrays, it
// reads them after the copy. Both must leave the same header, table and
// status, whatever the counts around the blocks of four and eight points,
// the contour starts and the odd points.
// Every quick way of taking a ranges-only record's points leaves what the
// general header update leaves: points copied from apart, points already in
// the record's arrays, and points whose contour starts the caller knows.
TEST(RwbHeader, RangesOnlyPointsTakenAnyWayGiveTheSameRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Replaces the whole point, type included, after the starts are set. An odd point placed on a
    // start must therefore bring type 12 itself to remain one, as the start that is not a number
    // does.
    struct Odd {
        int index;
        OutlinePoint point;
    };
    struct Case {
        const char *name;
        int n;
        std::vector<int> starts; // the points of type 12; every other one 13
        std::vector<Odd> odd;
    };
    // Counts such as 7, 9, 17 and 25 end just short of or just past a multiple of eight. 70000 is
    // more than 65535, the most an unsigned 16-bit word holds, and the last case starts a contour
    // on every second point, which makes 1200 contours of two points.
    const Case cases[] = {
        {"no points", 0, {}, {}},
        {"one start", 1, {0}, {}},
        {"one point that starts nothing", 1, {}, {}},
        {"one skipped point", 1, {}, {{0, {-1, 5, 5}}}},
        {"two points", 2, {0}, {}},
        {"points before the first start", 7, {2, 5}, {}},
        {"no start", 9, {}, {}},
        {"a start on every point", 17, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}},
        {"starts at the block edges", 25, {0, 1, 8, 9, 16, 17, 24}, {}},
        {"last point starts a contour", 12, {0, 11}, {}},
        {"skipped point in the middle", 13, {0, 7}, {{6, {-1, 900, -900}}}},
        {"skipped point last of nine", 9, {0}, {{8, {-2, 900, -900}}}},
        {"skipped first point", 10, {}, {{0, {-1, 900, -900}}}},
        {"start not a number", 9, {0}, {{0, {12, nan, nan}}}},
        {"not a number later", 14, {0, 3}, {{5, {13, nan, 4}}}},
        {"zeros of both signs", 11, {0}, {{4, {13, 0.0f, -0.0f}}, {5, {13, -0.0f, 0.0f}}}},
        {"many points", 999, {0, 40, 41, 500, 998}, {}},
        {"more points than the table has room for", 1200, {0, 600}, {}},
        {"a contour longer than its count word holds", 70000, {0}, {}},
        {"more contours than the table has room for", 2400, [] {
             std::vector<int> every;
             for (int k = 0; k < 2400; k += 2)
                 every.push_back(k);
             return every;
         }(), {}},
    };
    // Floats are compared byte by byte, so that a NaN matches the same NaN and -0 does not match
    // 0. Point count and table capacity are asserted before the loops, which index both records by
    // the limits of the first. A failed ASSERT leaves just this lambda, so the case goes on with
    // its other records.
    const auto same = [](const RwbCharacter *a, const RwbCharacter *b) {
        EXPECT_EQ(a->status, b->status);
        ASSERT_EQ(a->pointCount, b->pointCount);
        for (int i = 0; i < a->pointCount; ++i) {
            ASSERT_EQ(a->types[i], b->types[i]) << i;
            ASSERT_EQ(std::memcmp(&a->x[i], &b->x[i], sizeof(float)), 0) << i;
            ASSERT_EQ(std::memcmp(&a->y[i], &b->y[i], sizeof(float)), 0) << i;
        }
        for (int i = 0; i < RWB_HEADER_SIZE; ++i)
            EXPECT_EQ(std::memcmp(&a->header[i], &b->header[i], sizeof(float)), 0)
                << i << ": " << a->header[i] << " against " << b->header[i];
        ASSERT_EQ(a->contourCapacity, b->contourCapacity);
        // The whole capacity is compared and not just the length in use, so words beyond the last
        // contour must agree too.
        for (int i = 0; i < a->contourCapacity; ++i)
            ASSERT_EQ(a->contours[i], b->contours[i]) << i;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OutlinePoint> points;
        // Scatters whole-number points over x from -50 to 50 and y from -40 to 48. Point 3, for
        // example, gets 111 % 101 - 50 = -40 and 159 % 89 - 40 = 30.
        for (int k = 0; k < c.n; ++k)
            points.push_back({RWB_CORNER, float(k * 37 % 101 - 50), float(k * 53 % 89 - 40)});
        for (int k : c.starts)
            points[size_t(k)].type = RWB_FIRST;
        for (const Odd &o : c.odd)
            points[size_t(o.index)] = o.point;
        const PointArrays arrays = arraysOf(points);
        Record updated = newRecord(), copied = newRecord(), inPlace = newRecord(), started = newRecord(),
               boxed = newRecord();
        for (RwbCharacter *rec : {updated.get(), copied.get(), inPlace.get(), started.get(), boxed.get()}) {
            rwb_change_flags(rec, RWB_RANGES_ONLY, 1);
            rec->number = 7;
            rec->width = 640;
            rec->lsb = 30;
        }
        putPoints(updated.get(), points);
        // The reference for the other four records: no shift, contour table rebuilt. Its status is
        // kept as the expected value and not required to be 0, so that the oversized cases can be
        // compared as well.
        const int status = rwb_update_header(updated.get(), 0, 1);
        EXPECT_EQ(status, rwb_set_points(copied.get(), c.n, arrays.types.data(), arrays.x.data(), arrays.y.data()));
        same(updated.get(), copied.get());
        // The call below gets the record's own arrays as its source, so the points must be in them
        // first.
        putPoints(inPlace.get(), points);
        EXPECT_EQ(status, rwb_set_points(inPlace.get(), c.n, inPlace->types, inPlace->x, inPlace->y));
        same(updated.get(), inPlace.get());
        // Known starts are all the starts there are, the first at 0.
        if (c.n > 0 && (c.starts.empty() || c.starts[0] != 0))
            continue;
        const std::vector<int32_t> starts(c.starts.begin(), c.starts.end());
        putPoints(started.get(), points);
        EXPECT_EQ(status, rwb_set_contour_points(started.get(), c.n, starts.data(), int(starts.size()), nullptr));
        same(updated.get(), started.get());
        // Order is x min, x max, y min, y max. It comes from the reference header, so a NaN or a
        // signed zero in it must reach the boxed record unchanged, whereas the null above left the
        // box to be found from the points.
        const float box[4] = {updated->header[RWB_H_XMIN], updated->header[RWB_H_XMAX], updated->header[RWB_H_YMIN],
                              updated->header[RWB_H_YMAX]};
        putPoints(boxed.get(), points);
        EXPECT_EQ(status, rwb_set_contour_points(boxed.get(), c.n, starts.data(), int(starts.size()), box));
        same(updated.get(), boxed.get());
    }
}

// Starts that cannot be the points' contours are refused, the record left
// as it was.
TEST(RwbHeader, ContourPointsWithoutTheirStartsAreRefused)
{
    const int32_t starts[] = {0, 4};
    const struct {
        const char *name;
        int n, contours;
        const int32_t *starts;
    } cases[] = {
        {"points without a contour", 8, 0, starts},
        {"a contour without points", 0, 1, starts},
        {"no starts given", 8, 2, nullptr},
        {"a negative count", -1, 0, starts},
        {"more points than the arrays hold", RWB_INITIAL_POINTS + 1, 2, starts},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = recordWith(closedSquare(0, 0, 10), 100, 0);
        EXPECT_EQ(rwb_set_contour_points(rec.get(), c.n, c.starts, c.contours, nullptr), RWB_BAD_ARGUMENT);
        EXPECT_EQ(rwb_get_point_count(rec.get()), 5);
    }
    EXPECT_EQ(rwb_set_contour_points(nullptr, 0, nullptr, 0, nullptr), RWB_NO_RECORD);
}

TEST(RwbHeader, SetPointsThatCannotGrowWritesNothing)
{
    Record rec = recordWith(closedSquare(0, 0, 10), 100, 0);
    rwb_resize_points(rec.get(), 2, 5);
    const std::vector<int16_t> types(12, RWB_CORNER);
    const std::vector<float> coords(12, 7.0f);
    // The source vectors are built before this line and the failure is lifted before the checks,
    // so that it strikes the growth inside rwb_set_points.
    zovSetAllocFailAfter(0);
    const int status = rwb_set_points(rec.get(), 12, types.data(), coords.data(), coords.data());
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(status, 100);
    EXPECT_EQ(rec->pointCapacity, 5);
    EXPECT_EQ(rwb_get_point_count(rec.get()), 5);
    // The square's closing point has x 0. A 7 here would mean that new points went into the old
    // arrays before the growth failed.
    EXPECT_EQ(rec->x[4], 0.0f);
}

TEST(RwbHeader, MetricSettersKeepTheRightBearing)
{
    Record rec = recordWith(closedSquare(10, 0, 100), 0, 0);
    // The setters take the x size from the header, so the box must be there first: 300 - 0 - 100 =
    // 200, then 190 once the bearing is 10.
    rwb_update_header(rec.get(), 0, 0);
    EXPECT_EQ(rwb_set_width(rec.get(), 300), 0);
    EXPECT_EQ(rwb_get_rsb(rec.get()), 200.0f);
    EXPECT_EQ(rwb_set_lsb(rec.get(), 10), 0);
    EXPECT_EQ(rwb_get_rsb(rec.get()), 190.0f);
    EXPECT_EQ(rwb_set_metrics(rec.get(), 7, 500, 50, 1200, 100), 0);
    EXPECT_EQ(rwb_get_number(rec.get()), 7);
    EXPECT_EQ(rec->header[RWB_H_NUMBER], 7.0f);
    EXPECT_EQ(rwb_get_rsb(rec.get()), 350.0f);
    EXPECT_EQ(rwb_get_height(rec.get()), 1200.0);
    EXPECT_EQ(rwb_get_tsb(rec.get()), 100.0);
    EXPECT_EQ(rwb_set_metrics(nullptr, 7, 500, 50, 1200, 100), 103);
}

TEST(RwbHeader, HeaderValuesReadAndWrite)
{
    Record rec = recordWith(closedSquare(10, 20, 30), 100, 10);
    rec->number = 9;
    rwb_update_header(rec.get(), 0, 0);
    int number = 0, value4 = -1, value6 = 0, points = 0, value16 = 0;
    double width = 0, lsb = 0, xsize = 0, rsb = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    rwb_header_values(rec.get(), 0, &number, &value4, &value6, &points, &width, &lsb, &xsize, &rsb, &xmin, &xmax,
                      &ymin, &ymax, &value16);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(value4, 0);
    EXPECT_EQ(value6, 1);
    EXPECT_EQ(points, 5);
    EXPECT_EQ(value16, 1);
    EXPECT_EQ(width, 100.0);
    EXPECT_EQ(xsize, 30.0);
    EXPECT_EQ(rsb, 60.0);
    EXPECT_EQ(ymax, 50.0);

    struct Case {
        int mode;
        float numberWord;
        float pointWord;
    };
    // Mode 1 writes the given values but keeps the number and point count words at 9 and 5, while
    // mode 2 writes those too. Both run on one record, so mode 1 has to come before 77 and 88 are
    // in the header.
    const Case cases[] = {{1, 9, 5}, {2, 77, 88}};
    for (const Case &c : cases) {
        int newNumber = 77, newPoints = 88;
        double newWidth = 640, newYmin = -5;
        rwb_header_values(rec.get(), c.mode, &newNumber, nullptr, nullptr, &newPoints, &newWidth, nullptr, nullptr,
                          nullptr, nullptr, nullptr, &newYmin, nullptr, nullptr);
        EXPECT_EQ(rec->header[RWB_H_NUMBER], c.numberWord) << c.mode;
        EXPECT_EQ(rec->header[RWB_H_POINT_COUNT], c.pointWord) << c.mode;
        EXPECT_EQ(rec->header[RWB_H_WIDTH], 640.0f);
        EXPECT_EQ(rec->header[RWB_H_YMIN], -5.0f);
        EXPECT_EQ(rec->width, 100.0); // only the header changes
        EXPECT_EQ(rec->number, 9);
    }
    rwb_header_values(nullptr, 0, &number, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr);
}

TEST(RwbHeader, RoundingModes)
{
    struct Case {
        const char *name;
        int mode;
        double width, lsb, height, tsb;
        std::vector<OutlinePoint> points;
        float h8, h9, h10, h11, h12, h13, h14, h15;
        std::vector<OutlinePoint> rounded;
        double height2, tsb2;
    };
    // Modes 1 and 2 round the points before moving them: 10.6 and 30.2 become 11 and 30, size 19,
    // and the left edge then goes to 50. Moving first would end at 69.6, thus 70. Mode 0 moves
    // first: 120.4 - 20.6 = 99.8 gives 100, where rounding first would give 120 - 21 = 99. The
    // wide glyph goes to multiples of 3, so 70000 becomes 69999 and y 5 becomes 6.
    const Case cases[] = {
        {"mode 2 puts the left edge on the rounded bearing", 2, 500.6, 50.4, 1000.5, -0.5,
         {{RWB_FIRST, 10.6f, 0.5f}, {RWB_CORNER, 30.2f, -0.5f}},
         501, 50, 19, 432, 50, 69, -1, 1,
         {{RWB_FIRST, 50, 1}, {RWB_CORNER, 69, -1}}, 1001, -1},
        {"mode 1 is mode 2", 1, 500.6, 50.4, 0, 0,
         {{RWB_FIRST, 10.6f, 0.5f}, {RWB_CORNER, 30.2f, -0.5f}},
         501, 50, 19, 432, 50, 69, -1, 1,
         {{RWB_FIRST, 50, 1}, {RWB_CORNER, 69, -1}}, 0, 0},
        {"mode 0 puts a wide glyph on a grid of 3", 0, 70000, 0, 2.5, 0,
         {{RWB_FIRST, 10, 0}, {RWB_CORNER, 40000, 5}},
         69999, 0, 39990, 30009, 0, 39990, 0, 6,
         {{RWB_FIRST, 0, 0}, {RWB_CORNER, 39990, 6}}, 3, 0},
        {"mode 0 within 16 bits rounds and moves xmin to 0", 0, 500.4, 20.6, 0, 0,
         {{RWB_FIRST, 20.6f, -0.5f}, {RWB_CORNER, 120.4f, 700.5f}},
         500, 21, 100, 380, 0, 100, -1, 701,
         {{RWB_FIRST, 0, 0}, {RWB_CORNER, 100, 701}}, 0, 0},
        {"other modes only update the header", 3, 500.5, 20.5, 0.5, 0,
         {{RWB_FIRST, 20.5f, 0}, {RWB_CORNER, 120.5f, 1}},
         500.5f, 20.5f, 100, 380, 20.5f, 120.5f, 0, 1,
         {{RWB_FIRST, 20.5f, 0}, {RWB_CORNER, 120.5f, 1}}, 0.5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = recordWith(c.points, c.width, c.lsb);
        rec->height = c.height;
        rec->tsb = c.tsb;
        ASSERT_EQ(rwb_round(rec.get(), c.mode), 0);
        // In the 16-bit case of mode 0 the right bearing is 500.4 - 20.6 - 99.8 = 380, not the 379
        // that the rounded words would give. There y -0.5 becomes -1 in the header but 0 in the
        // point.
        const float *h = rec->header;
        const float expected[] = {c.h8, c.h9, c.h10, c.h11, c.h12, c.h13, c.h14, c.h15};
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(h[RWB_H_WIDTH + i], expected[i]) << "header " << RWB_H_WIDTH + i;
        // Rounding writes width and lsb back to the record, while mode 3 leaves them as they were
        // set. Its halves are exact in float, so the casts lose nothing.
        EXPECT_EQ(rec->width, double(c.mode == 3 ? float(c.width) : c.h8));
        EXPECT_EQ(rec->lsb, double(c.mode == 3 ? float(c.lsb) : c.h9));
        EXPECT_EQ(rec->height, c.height2);
        EXPECT_EQ(rec->tsb, c.tsb2);
        for (size_t i = 0; i < c.rounded.size(); ++i) {
            EXPECT_FLOAT_EQ(rec->x[i], c.rounded[i].x) << i;
            EXPECT_FLOAT_EQ(rec->y[i], c.rounded[i].y) << i;
        }
    }
    EXPECT_EQ(rwb_round(nullptr, 0), 103);
}

// TrueType rounding: whole units, the left edge where the offset puts it,
// and an on-curve point between two control points still between them.
TEST(RwbHeader, TrueTypeRoundingKeepsImpliedPoints)
{
    // The offset is the gap to keep between bearing and left edge, so x min ends at lsb less
    // offset. With lsb 1, an offset of 1 leaves the edge at 0 and an offset of 0 moves the outline
    // right by 1.
    struct Case {
        const char *name;
        double lsb, offset;
        std::vector<OutlinePoint> points;
        std::vector<OutlinePoint> rounded;
    };
    // A contour with a point half way between two controls at (100, 0) and
    // (100, 101), and the start on the curve.
    const std::vector<OutlinePoint> half = {{RWB_FIRST, 0, 0},     {RWB_CURVE, 100, 0},   {RWB_CORNER, 100, 50.5f},
                                            {RWB_CURVE, 100, 101}, {RWB_CORNER, 0, 101}, {RWB_CORNER, 0, 0}};
    // The closing point is of the curve type, which makes the start at the same place a control.
    // So (50.5, 0) lies between the controls (0, 0) and (101, 0), and (0, 50.5) between (0, 101)
    // and the closing (0, 0).
    const std::vector<OutlinePoint> controls = {
        {RWB_FIRST, 0, 0},      {RWB_CORNER, 50.5f, 0}, {RWB_CURVE, 101, 0},   {RWB_CORNER, 101, 50.5f},
        {RWB_CURVE, 101, 101},  {RWB_CORNER, 50.5f, 101}, {RWB_CURVE, 0, 101}, {RWB_CORNER, 0, 50.5f},
        {RWB_CURVE, 0, 0}};
    // A midpoint ends half way between its rounded controls: (0 + 101) / 2 stays 50.5, and
    // controls rounded to 0 and 102 give 51. A point at 52.5 is not half way between 0 and 101, so
    // it is rounded like an ordinary one, to 53.
    const Case cases[] = {
        {"a midpoint half way between units stays there", 0, 0, half, half},
        {"the bearing one unit off the left edge as the font holds it: nothing moves", 1, 1, half, half},
        {"without that offset the left edge goes to the bearing", 1, 0, half,
         {{RWB_FIRST, 1, 0}, {RWB_CURVE, 101, 0}, {RWB_CORNER, 101, 50.5f}, {RWB_CURVE, 101, 101},
          {RWB_CORNER, 1, 101}, {RWB_CORNER, 1, 0}}},
        {"controls off the grid: the midpoint follows them as rounded", 0, 0,
         {{RWB_FIRST, 0, 0}, {RWB_CURVE, 100.4f, 0.4f}, {RWB_CORNER, 100.4f, 51.15f}, {RWB_CURVE, 100.4f, 101.9f},
          {RWB_CORNER, 0, 101}, {RWB_CORNER, 0, 0}},
         {{RWB_FIRST, 0, 0}, {RWB_CURVE, 100, 0}, {RWB_CORNER, 100, 51}, {RWB_CURVE, 100, 102},
          {RWB_CORNER, 0, 101}, {RWB_CORNER, 0, 0}}},
        {"a point that is no midpoint is rounded", 0, 0,
         {{RWB_FIRST, 0, 0}, {RWB_CURVE, 100, 0}, {RWB_CORNER, 100, 52.5f}, {RWB_CURVE, 100, 101},
          {RWB_CORNER, 0, 101}, {RWB_CORNER, 0, 0}},
         {{RWB_FIRST, 0, 0}, {RWB_CURVE, 100, 0}, {RWB_CORNER, 100, 53}, {RWB_CURVE, 100, 101},
          {RWB_CORNER, 0, 101}, {RWB_CORNER, 0, 0}}},
        {"a contour of controls: its start is a control, the last midpoint wraps round", 0, 0, controls, controls},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = recordWith(c.points, 600, c.lsb);
        ASSERT_EQ(rwb_round_truetype(rec.get(), c.offset), 0);
        ASSERT_EQ(rec->pointCount, int(c.rounded.size()));
        for (size_t i = 0; i < c.rounded.size(); ++i) {
            EXPECT_FLOAT_EQ(rec->x[i], c.rounded[i].x) << i;
            EXPECT_FLOAT_EQ(rec->y[i], c.rounded[i].y) << i;
        }
        EXPECT_EQ(rec->lsb - double(rwb_get_xmin(rec.get())), std::round(c.offset));
    }
}

TEST(RwbHeader, ClearEmptiesEverything)
{
    Record rec = recordWith(closedSquare(0, 0, 10), 300, 20);
    rec->number = 5;
    rec->unit = 2048;
    rec->flags = 0x1012;
    const int32_t extra[2] = {8, 1};
    rwb_set_extra(rec.get(), extra);
    rwb_selection(rec.get(), RWB_SELECTION_ALL);
    ASSERT_EQ(rwb_clear(rec.get()), 0);
    EXPECT_EQ(rec->selection, nullptr);
    EXPECT_EQ(rec->extra, nullptr);
    EXPECT_EQ(rwb_get_flags(rec.get()), 0);
    EXPECT_EQ(rwb_get_number(rec.get()), -1);
    // The second argument is what a record without a unit reports, so -9 shows that the 2048 is
    // gone.
    EXPECT_EQ(rwb_get_unit(rec.get(), -9), -9);
    EXPECT_EQ(rwb_get_point_count(rec.get()), 0);
    EXPECT_EQ(rwb_get_width(rec.get()), 0.0);
    EXPECT_EQ(rwb_get_contour_count(rec.get()), 0);
    EXPECT_EQ(rwb_clear(nullptr), 103);
}

// The origin is x min less lsb, 50 - 50 = 0, and y max plus tsb, 100 + 40 = 140. It stays fixed
// while the points move, so the bearings can be found from it again.
TEST(RwbHeader, OriginKeepsTheAdvanceBoxWhileTheOutlineMoves)
{
    Record rec = recordWith(closedSquare(50, 0, 100), 300, 50);
    rec->tsb = 40;
    rwb_update_header(rec.get(), 0, 0);
    ASSERT_EQ(rwb_update_origin(rec.get()), 0);
    EXPECT_EQ(rec->originX, 0.0);
    EXPECT_EQ(rec->originY, 140.0);
    for (int i = 0; i < rec->pointCount; ++i)
        rec->x[i] += 10;
    // The points were moved by hand, so the header box must be renewed before the bearings are
    // derived from it. x min 60 less origin 0 gives lsb 60, which leaves 300 - 60 - 100 = 140 on
    // the right. No y changed, so tsb stays 40.
    rwb_update_header(rec.get(), 0, 0);
    EXPECT_EQ(rwb_set_bearings_from_origin(rec.get()), 0);
    EXPECT_EQ(rec->lsb, 60.0);
    EXPECT_EQ(rec->tsb, 40.0);
    EXPECT_EQ(rwb_get_rsb(rec.get()), 140.0f);

    Record other = newRecord();
    EXPECT_EQ(rwb_set_origin_from(other.get(), rec.get()), 0);
    EXPECT_EQ(other->originX, 0.0);
    EXPECT_EQ(other->originY, 140.0);
}

} // namespace
