/*
 * Checks queries on a record's contours: entry lookup, point ranges, boxes, neighbours,
 * containment and tangents. The two builders store the points first and then a contour table that
 * describes them; some tests afterwards spoil a word or overstate a count to see how the queries
 * answer. The table is a two-word length followed by six words per contour, the third being the
 * sense, the fourth the nesting and the sixth the point count. Points and table are set
 * separately, so a test that changes one has to keep the other in step, unless the mismatch is
 * what it checks.
 */
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbheader.h"
#include "rwbqueries.h"

#include "zovalloc.h"

#include <cmath>
#include <vector>

namespace {

// Contours of 5 and 4 points: a closed square, then an open run of four.
Record squareAndOpenRun()
{
    Record rec = newRecord();
    std::vector<OutlinePoint> points = closedSquare(0, 0, 100);
    const std::vector<OutlinePoint> run = {
        {RWB_FIRST, 200, 0}, {RWB_CORNER, 250, 50}, {RWB_CURVE, 300, -20}, {RWB_CORNER, 350, 0}};
    points.insert(points.end(), run.begin(), run.end());
    putPoints(rec.get(), points);
    // Each triple is point count, sense and nesting. The square gets points 0 to 4, and the open
    // run points 5 to 8 with sense 0.
    putContourTable(rec.get(), {{5, 1, 0}, {4, 0, 0}});
    return rec;
}

TEST(RwbQueries, ContourEntriesAndRanges)
{
    Record rec = squareAndOpenRun();
    EXPECT_EQ(rwb_get_contour_count(rec.get()), 2);
    struct Case {
        int k;
        bool exists;
        int first;
        int last;
        int closed;
    };
    const Case cases[] = {{0, true, 0, 4, 1}, {1, true, 5, 8, 0}, {2, false, 0, 0, 0}, {7, false, 0, 0, 0},
                          {-1, false, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.k);
        // The marker -5 shows which outputs a call writes. For a missing contour the entry call
        // sets first to 0 and still reports 2 contours, while the range call returns 101, sets
        // closed to 0 and leaves from alone.
        int first = -5, count = -5;
        int16_t *entry = rwb_contour_entry(rec.get(), c.k, &first, &count);
        EXPECT_EQ(entry != nullptr, c.exists);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(count, 2);
        int from = -5, to = -5, closed = -5;
        EXPECT_EQ(rwb_get_contour_range(rec.get(), c.k, &from, &to, &closed), c.exists ? 0 : 101);
        EXPECT_EQ(closed, c.closed);
        if (c.exists) {
            EXPECT_EQ(from, c.first);
            EXPECT_EQ(to, c.last);
        } else {
            EXPECT_EQ(from, -5);
        }
    }
    // Two length words and one six-word entry come before contour 1, hence offset 8. Outputs that
    // are not wanted may be null.
    EXPECT_EQ(rwb_contour_entry(rec.get(), 1, nullptr, nullptr), rec->contours + 8);
}

TEST(RwbQueries, ContourOfPoint)
{
    Record rec = squareAndOpenRun();
    // Pairs of point and contour; 9 is the first index past the stored points and, like -1,
    // belongs to no contour.
    const int expected[][2] = {{0, 0}, {4, 0}, {5, 1}, {8, 1}, {9, -1}, {-1, -1}};
    for (const auto &c : expected)
        EXPECT_EQ(rwb_contour_of_point(rec.get(), c[0]), c[1]) << c[0];
    EXPECT_EQ(rwb_contour_of_point(nullptr, 0), -1);
}

TEST(RwbQueries, PointsBeforeTheFirstContourBelongToNone)
{
    // Two stray points, then the square and the open run; the rebuilt table
    // starts its first contour at point 2.
    Record rec = squareAndOpenRun();
    std::vector<OutlinePoint> points = {{RWB_CORNER, 900, 900}, {RWB_CORNER, 950, 900}};
    // The old points are copied out before putPoints replaces them. The rebuild has to follow,
    // since the table was made for the points without the two strays.
    for (int i = 0; i < rec->pointCount; ++i)
        points.push_back({rec->types[i], rec->x[i], rec->y[i]});
    putPoints(rec.get(), points);
    ASSERT_EQ(rwb_rebuild_contours(rec.get()), 0);
    ASSERT_EQ(rwb_get_contour_count(rec.get()), 2);
    struct Case {
        int k;
        int first;
        int last;
        int closed;
        float xmin;
        float xmax;
    };
    const Case cases[] = {{0, 2, 6, 1, 0, 100}, {1, 7, 10, 0, 200, 350}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.k);
        int from = -5, to = -5, closed = -5;
        EXPECT_EQ(rwb_get_contour_range(rec.get(), c.k, &from, &to, &closed), 0);
        EXPECT_EQ(from, c.first);
        EXPECT_EQ(to, c.last);
        EXPECT_EQ(closed, c.closed);
        float box[4] = {};
        EXPECT_EQ(rwb_contour_bbox(rec.get(), c.k, &box[0], &box[1], &box[2], &box[3]), c.last - c.first + 1);
        EXPECT_EQ(box[0], c.xmin);
        EXPECT_EQ(box[1], c.xmax);
        int first = -5;
        EXPECT_NE(rwb_contour_access(rec.get(), c.k, 0, nullptr, nullptr, nullptr, nullptr, &first), nullptr);
        EXPECT_EQ(first, c.first);
    }
    const int owners[][2] = {{0, -1}, {1, -1}, {2, 0}, {6, 0}, {7, 1}, {10, 1}, {11, -1}};
    for (const auto &o : owners)
        EXPECT_EQ(rwb_contour_of_point(rec.get(), o[0]), o[1]) << o[0];
    EXPECT_EQ(rwb_contour_inside(rec.get(), 1, 0), 1); // the run's first point lies outside the square
    // An address word before point 0 gives no contour to read.
    rec->contours[2] = 0;
    rec->contours[3] = 1;
    EXPECT_EQ(rwb_get_contour_range(rec.get(), 0, nullptr, nullptr, nullptr), 101);
    EXPECT_EQ(rwb_contour_bbox(rec.get(), 0, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(RwbQueries, ContourCountNeedsAUsableTable)
{
    // Words 0 and 1 form one unsigned length, high word first; two contours take 2 + 2 * 6 = 14
    // words. A length below 2 gives 0, one beyond the table gives 999. A low word of -1 counts as
    // 65535 and so gives 999; read as signed it would fall below 2 and give 0.
    struct Case {
        const char *name;
        void (*spoil)(RwbCharacter *);
        int count;
    };
    const Case cases[] = {
        {"as built", [](RwbCharacter *) {}, 2},
        {"bitmap", [](RwbCharacter *r) { rwb_set_format(r, RWB_FORMAT_BITMAP); }, 0},
        {"length below 2", [](RwbCharacter *r) { r->contours[1] = 1; }, 0},
        {"capacity 1", [](RwbCharacter *r) { r->contourCapacity = 1; }, 0},
        {"no table", [](RwbCharacter *r) { zovfree(&r->contours); }, 0},
        {"length beyond the table", [](RwbCharacter *r) { r->contours[0] = 7; }, 999},
        {"length words read unsigned", [](RwbCharacter *r) { r->contours[1] = -1; }, 999},
    };
    for (const Case &c : cases) {
        Record rec = squareAndOpenRun();
        c.spoil(rec.get());
        EXPECT_EQ(rwb_get_contour_count(rec.get()), c.count) << c.name;
    }
    EXPECT_EQ(rwb_get_contour_count(nullptr), 0);
}

TEST(RwbQueries, ContoursBeyondThePointsAreNotRead)
{
    Record rec = squareAndOpenRun();
    // The record has 9 points but the third entry claims 60000. The box call still returns the
    // claimed count, with the box set to zero, and the range call succeeds with closed 0.
    putContourTable(rec.get(), {{5, 1, 0}, {4, 0, 0}, {60000, 0, 0}});
    float box[4] = {1, 1, 1, 1};
    EXPECT_EQ(rwb_contour_bbox(rec.get(), 2, &box[0], &box[1], &box[2], &box[3]), 60000);
    EXPECT_EQ(box[0], 0.0f);
    int closed = -1;
    EXPECT_EQ(rwb_get_contour_range(rec.get(), 2, nullptr, nullptr, &closed), 0);
    EXPECT_EQ(closed, 0);
}

TEST(RwbQueries, ContourAccessReadsAndWritesThreeWords)
{
    Record rec = squareAndOpenRun();
    short sense = 9, nesting = 9, reserved = 9;
    unsigned short points = 9;
    int first = 9;
    EXPECT_NE(rwb_contour_access(rec.get(), 1, 0, &sense, &nesting, &reserved, &points, &first), nullptr);
    EXPECT_EQ(sense, 0);
    EXPECT_EQ(points, 4);
    EXPECT_EQ(first, 5);
    short newSense = -1, newNesting = 2;
    unsigned short newPoints = 99;
    int newFirst = 99;
    // A fourth argument of 1 writes instead of reading, and the null pointer leaves its word out
    // of the exchange. Entry 1 starts at word 2 + 6, where sense and nesting are its third and
    // fourth words.
    rwb_contour_access(rec.get(), 1, 1, &newSense, &newNesting, nullptr, &newPoints, &newFirst);
    EXPECT_EQ(rec->contours[2 + 6 + 2], -1);
    EXPECT_EQ(rec->contours[2 + 6 + 3], 2);
    EXPECT_EQ(rec->contours[2 + 6 + 5], 4); // point count is never written
    EXPECT_EQ(rwb_contour_access(rec.get(), 5, 0, &sense, &nesting, &reserved, &points, &first), nullptr);
    // The earlier read left 4 in points and 5 in first, so a zero sum shows that a missing contour
    // clears the outputs.
    EXPECT_EQ(sense + nesting + reserved + points + first, 0);
}

TEST(RwbQueries, ContourBoxIncludesControlPoints)
{
    Record rec = squareAndOpenRun();
    float xmin, xmax, ymin, ymax;
    EXPECT_EQ(rwb_contour_bbox(rec.get(), 1, &xmin, &xmax, &ymin, &ymax), 4);
    EXPECT_EQ(xmin, 200.0f);
    EXPECT_EQ(xmax, 350.0f);
    // This minimum comes from the curve point (300, -20), so the box can be larger than the drawn
    // outline.
    EXPECT_EQ(ymin, -20.0f);
    EXPECT_EQ(ymax, 50.0f);
    EXPECT_EQ(rwb_contour_bbox(rec.get(), 3, &xmin, &xmax, &ymin, &ymax), 0);
    EXPECT_EQ(xmin + xmax + ymin + ymax, 0.0f);
}

TEST(RwbQueries, NeighboursAcrossTheSeamOfAClosedContour)
{
    Record rec = squareAndOpenRun();
    // The square stores its start twice, as points 0 and 4. Both have 3 before them and 1 after
    // them, so neither names its own duplicate as a neighbour, while point 3 still has 4 as its
    // next.
    struct Case {
        int n;
        int prev;
        int next;
        int status;
    };
    const Case cases[] = {
        {0, 3, 1, 0}, {4, 3, 1, 0}, {3, 2, 4, 0}, {2, 1, 3, 0}, // closed square
        {5, 8, 6, 0}, {8, 7, 5, 0}, {6, 5, 7, 0}, // open run: its ends meet
        {9, -1, -1, 1}, {-1, -1, -1, 1},
    };
    for (const Case &c : cases) {
        int prev = 7, next = 7;
        EXPECT_EQ(rwb_point_neighbours(rec.get(), c.n, &prev, &next), c.status) << c.n;
        EXPECT_EQ(prev, c.prev) << c.n;
        EXPECT_EQ(next, c.next) << c.n;
    }
    int prev = 7;
    EXPECT_EQ(rwb_point_neighbours(nullptr, 0, &prev, nullptr), 103);
    EXPECT_EQ(prev, -1);
}

TEST(RwbQueries, ASinglePointIsItsOwnNeighbour)
{
    Record rec = newRecord();
    putPoints(rec.get(), {{RWB_FIRST, 1, 1}});
    // With a single point, the steps backward and forward both wrap round to it.
    int prev = 7, next = 7;
    EXPECT_EQ(rwb_point_neighbours(rec.get(), 0, &prev, &next), 0);
    EXPECT_EQ(prev, 0);
    EXPECT_EQ(next, 0);
}

// An outer square, a square inside it, and an open run to the right.
Record nestedSquares()
{
    Record rec = newRecord();
    std::vector<OutlinePoint> points = closedSquare(0, 0, 100);
    for (const auto &more : {closedSquare(20, 20, 10), std::vector<OutlinePoint>{{RWB_FIRST, 200, 0},
                                                                                 {RWB_CORNER, 300, 0},
                                                                                 {RWB_CORNER, 300, 100},
                                                                                 {RWB_CORNER, 200, 90}}})
        points.insert(points.end(), more.begin(), more.end());
    putPoints(rec.get(), points);
    // The outer square holds points 0 to 4, the inner one 5 to 9 and the open run 10 to 13; the
    // tests below rely on these indices.
    putContourTable(rec.get(), {{5, 1, 0}, {5, -1, 1}, {4, 0, 0}});
    return rec;
}

TEST(RwbQueries, ContourInsideAnother)
{
    Record rec = nestedSquares();
    // The result is -1 when a lies in b, 1 when it does not, and 0 when either contour cannot be
    // used, as with the numbers 3 and -1 here.
    struct Case {
        int a;
        int b;
        int result;
    };
    const Case cases[] = {
        {1, 0, -1}, // inner in outer
        {0, 1, 1},
        {2, 0, 1},
        {0, 2, 1}, // an open contour encloses nothing
        {1, 3, 0}, {3, 1, 0}, {-1, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rwb_contour_inside(rec.get(), c.a, c.b), c.result) << c.a << " in " << c.b;
    EXPECT_EQ(rwb_contour_inside(nullptr, 1, 0), 0);
    // A contour reaching past the points is not read.
    putContourTable(rec.get(), {{5, 1, 0}, {5, -1, 1}, {400, 0, 0}});
    EXPECT_EQ(rwb_contour_inside(rec.get(), 1, 2), 0);
}

TEST(RwbQueries, TangentsAndTurnSense)
{
    // Sense and nesting go into the first contour's entry before each call. The square's corners
    // turn left in all its rows, and the expected turn is the stored sense, negated for odd
    // nesting: sense -1 gives -1 with nesting 0 and 1 with nesting 3. A point that does not exist
    // gives turn 0 and both directions (1, 0).
    struct Case {
        const char *name;
        int sense;
        int nesting;
        int n;
        int turn;
        float in[2];
        float out[2];
    };
    // The size of each component of a unit vector at 45 degrees, used for the last move of point
    // 13.
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {"counterclockwise outside", 1, 0, 1, 1, {1, 0}, {0, 1}},
        {"counterclockwise inside one", 1, 1, 1, -1, {1, 0}, {0, 1}},
        {"clockwise outside", -1, 0, 2, -1, {0, 1}, {-1, 0}},
        {"clockwise inside one", -1, 3, 2, 1, {0, 1}, {-1, 0}},
        {"across the seam", 1, 0, 0, 1, {0, -1}, {1, 0}},
        {"open contour", 0, 0, 11, 0, {1, 0}, {0, 1}},
        {"no such point", 1, 0, 20, 0, {1, 0}, {1, 0}},
    };
    for (const Case &c : cases) {
        Record rec = nestedSquares();
        rec->contours[2 + 2] = int16_t(c.sense);
        rec->contours[2 + 3] = int16_t(c.nesting);
        float v[4] = {9, 9, 9, 9};
        EXPECT_EQ(rwb_point_tangents(rec.get(), c.n, &v[0], &v[1], &v[2], &v[3]), c.turn) << c.name;
        // Across the seam, point 0 takes its incoming direction from point 3, (0, 100) to (0, 0),
        // which is (0, -1). Point 4 lies on the same spot and would give no direction.
        EXPECT_NEAR(v[0], c.in[0], 1e-6) << c.name;
        EXPECT_NEAR(v[1], c.in[1], 1e-6) << c.name;
        EXPECT_NEAR(v[2], c.out[0], 1e-6) << c.name;
        EXPECT_NEAR(v[3], c.out[1], 1e-6) << c.name;
    }
    Record rec = nestedSquares();
    rec->x[13] = 300.05f; // within 0.1 of its neighbour: no direction
    rec->y[13] = 100;
    float v[4];
    // Point 13 is now 0.05 from point 12, so the outgoing vector falls back to (1, 0), while the
    // incoming one still runs up from point 11 as (0, 1).
    EXPECT_EQ(rwb_point_tangents(rec.get(), 12, &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_NEAR(v[0], 0, 1e-6);
    EXPECT_NEAR(v[1], 1, 1e-6);
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(v[3], 0.0f);
    rec->x[13] = 250;
    rec->y[13] = 150;
    // From (300, 100) to (250, 150) the step is (-50, 50), which scales to (-r, r). The incoming
    // vector is not asked for, and null is accepted in its place.
    EXPECT_EQ(rwb_point_tangents(rec.get(), 12, nullptr, nullptr, &v[2], &v[3]), 0);
    EXPECT_NEAR(v[2], -r, 1e-6);
    EXPECT_NEAR(v[3], r, 1e-6);
}

} // namespace
