/*
 * Builds contour tables from parallel arrays of point types and coordinates and checks them word
 * by word and through the lookup calls. Most table tests run one path: a PointArrays outline goes
 * through build into fkhzr_, and contoursOf reads the finished table back as a list of contours to
 * compare with the expected one. The ContourAnalysis tests call the point-in-polygon, sense and
 * range routines directly on the arrays. Points and contours are numbered from 1, and outputs are
 * preset to values the call should not leave, or must leave, so that a missing or an unwanted
 * write shows.
 */
#include "pointarrayfixture.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Status starts at -1, which no test expects, so a call that never sets it cannot pass for success
// (0) or for lack of room (17).
struct Built {
    std::vector<int16_t> table;
    int status = -1;
};

Built build(const PointArrays &p, int capacity = 6000)
{
    Built b;
    // The filler makes words the builder did not write recognisable. The vector has at least two
    // words, enough for the length words of an empty table, while the call below still receives
    // the capacity as given.
    b.table.assign(size_t(std::max(capacity, 2)), int16_t(0x5555));
    const int n = p.count();
    fkhzr_(p.types.data(), p.x.data(), p.y.data(), &n, b.table.data(), &capacity, &b.status);
    return b;
}

struct Contour {
    // Both first and last belong to the contour: a lone square reads back as 1 to 5, its closing
    // point included.
    int sense, nesting, first, last;
    bool operator==(const Contour &o) const
    {
        return sense == o.sense && nesting == o.nesting && first == o.first && last == o.last;
    }
};

// Lets gtest print the fields of contours that differ. It stays in the namespace of Contour, where
// argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &os, const Contour &c)
{
    return os << "{" << c.sense << ", " << c.nesting << ", " << c.first << ", " << c.last << "}";
}

std::vector<Contour> contoursOf(const std::vector<int16_t> &table)
{
    std::vector<Contour> out;
    int n = 0, points = 0;
    // The table carries its own length, so the number of contours comes from it and not from the
    // size of the vector, which is usually larger than the part in use.
    contourcount(table.data(), &n, &points);
    for (int c = 1; c <= n; ++c) {
        Contour k{};
        int status = -1;
        zr4poi(table.data(), &c, &k.sense, &k.nesting, &k.first, &k.last, &status);
        EXPECT_EQ(status, 0);
        out.push_back(k);
    }
    return out;
}

PointArrays manySquares(int n)
{
    // The squares are 10 wide and start 20 apart, so none touches or encloses another and all nest
    // at 0. With k counted from 0, a square holds points 5k + 1 to 5k + 5.
    PointArrays p;
    for (int k = 0; k < n; ++k)
        p.square(float(20 * k), 0, 10);
    return p;
}

} // namespace

TEST(ContourTable, LengthWordsAndSmallTables)
{
    PointArrays none;
    PointArrays one;
    one.add(14, 5, 5);
    // Types 13 and 14 do not open a contour, so three such points give an empty table. A single
    // point is the exception: it makes a contour of its own even with type 14.
    PointArrays noStart;
    noStart.add(13, 0, 0).add(14, 1, 1).add(13, 0, 0);
    struct Case {
        const char *what;
        PointArrays points;
        // Expected opening words. Two words hold the table's length in base 2048, then six words
        // follow for each contour: two for the address of its first point, then sense, nesting, a
        // zero and the point count. 341 contours take 2 + 6 * 341 = 2048 words and still fit the
        // low word; 342 take 2054, written as 1 and 6.
        std::vector<int16_t> head;
    } cases[] = {
        {"no points", none, {0, 2}},
        {"one point of any type", one, {0, 8, 0, 3, 0, 0, 0, 1}},
        {"no contour start", noStart, {0, 2}},
        {"one square", manySquares(1), {0, 8, 0, 3, 1, 0, 0, 5}},
        {"341 contours", manySquares(341), {0, 2048, 0, 3}},
        {"342 contours", manySquares(342), {1, 6, 0, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Built b = build(c.points);
        EXPECT_EQ(b.status, 0);
        // Compares just as many words as the case lists, so the long tables are checked by their
        // beginnings.
        EXPECT_EQ(std::vector<int16_t>(b.table.begin(), b.table.begin() + long(c.head.size())), c.head);
    }
    // Reads back the table whose length needs the high word; losing that word would leave a length
    // of 6 and hide the contours. The last square must span points 1706 to 1710.
    const Built last = build(manySquares(342));
    int n = 0, points = 0;
    contourcount(last.table.data(), &n, &points);
    EXPECT_EQ(n, 342);
    EXPECT_EQ(points, 342 * 5);
    const Contour tail = contoursOf(last.table).back();
    EXPECT_EQ(tail, (Contour{1, 0, 341 * 5 + 1, 342 * 5}));
}

TEST(ContourTable, CapacityLimitsTheContours)
{
    // A table needs 2 + 6 * contours words, so 8 hold one contour, 14 hold two, and 19 are one
    // short of the 20 that three need. Status 17 reports that the room ran out.
    struct Case {
        int contours, capacity, status;
    } cases[] = {
        {1, 8, 0}, {2, 8, 17}, {2, 14, 0}, {3, 19, 17}, {341, 2048, 0}, {342, 2048, 17},
    };
    for (const Case &c : cases) {
        const Built b = build(manySquares(c.contours), c.capacity);
        EXPECT_EQ(b.status, c.status) << c.contours << " in " << c.capacity;
    }
    PointArrays one;
    one.add(12, 0, 0);
    EXPECT_EQ(build(one, 7).status, 17);
    EXPECT_EQ(build(one, 8).status, 0);

    // A contour's count word holds 65535 points, read unsigned.
    for (int points : {65535, 65536}) {
        // The contour ends far from its start and so is open, which is why sense and nesting are
        // both expected as 0.
        PointArrays longContour;
        longContour.add(12, 0, 0);
        for (int k = 1; k < points; ++k)
            longContour.add(13, float(k % 100), float(k / 100));
        const Built b = build(longContour);
        EXPECT_EQ(b.status, points > 65535 ? 17 : 0) << points;
        if (b.status == 0)
            EXPECT_EQ(contoursOf(b.table), (std::vector<Contour>{{0, 0, 1, points}}));
    }
}

TEST(ContourTable, PointAddressesSplitAt2048)
{
    // A point's address is twice its number plus one, split in base 2048. Point 1023 gives 2047,
    // the largest value with a high word of 0; point 1024 gives 2049, stored as 1 and 1.
    struct Case {
        int firstOfSecond;
        int16_t high, low;
    } cases[] = {{1023, 0, 2047}, {1024, 1, 1}, {1025, 1, 3}};
    for (const Case &c : cases) {
        PointArrays p;
        p.add(12, 0, 0);
        // Fills the first contour up to the point before firstOfSecond, so that the square starts
        // exactly at the number under test.
        for (int k = 2; k < c.firstOfSecond; ++k)
            p.add(13, float(k), 0);
        p.square(0, 100, 10);
        const Built b = build(p);
        ASSERT_EQ(b.status, 0);
        // Words 8 and 9 are the address of the second contour, after two length words and the six
        // words of the first.
        EXPECT_EQ(b.table[8], c.high) << c.firstOfSecond;
        EXPECT_EQ(b.table[9], c.low) << c.firstOfSecond;
        EXPECT_EQ(contoursOf(b.table)[1].first, c.firstOfSecond);
    }
}

TEST(ContourTable, SenseAndNesting)
{
    PointArrays nested;
    nested.square(0, 0, 100).square(10, 10, 80, false).square(20, 20, 60);
    PointArrays disjoint;
    disjoint.square(0, 0, 10).square(50, 0, 10, false);
    PointArrays side;
    side.square(0, 0, 100).square(10, 10, 10, false).square(50, 50, 10, false);
    // A triangle in a box with a notch: box overlap without enclosure.
    PointArrays notch;
    // The slot runs from x = 40 to 60 above y = 40, and the square fills 45 to 55 by 60 to 70
    // within it. Its box lies inside the outer box, yet no contour surrounds it, so a test on
    // boxes alone would wrongly give nesting 1.
    notch.polygon({{0, 0}, {100, 0}, {100, 100}, {60, 100}, {60, 40}, {40, 40}, {40, 100}, {0, 100}})
        .square(45, 60, 10);
    PointArrays lines;
    lines.add(12, 0, 0).add(13, 100, 0).add(13, 100, 100); // open
    lines.square(10, 10, 10);
    struct Case {
        const char *what;
        PointArrays points;
        std::vector<Contour> expected;
    } cases[] = {
        {"three nested", nested, {{1, 0, 1, 5}, {-1, 1, 6, 10}, {1, 2, 11, 15}}},
        {"disjoint", disjoint, {{1, 0, 1, 5}, {-1, 0, 6, 10}}},
        {"two holes", side, {{1, 0, 1, 5}, {-1, 1, 6, 10}, {-1, 1, 11, 15}}},
        {"inside the box, outside the shape", notch, {{1, 0, 1, 9}, {1, 0, 10, 14}}},
        {"open contours enclose nothing", lines, {{0, 0, 1, 3}, {1, 0, 4, 8}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Built b = build(c.points);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(contoursOf(b.table), c.expected);
        // The fifth word of every six-word contour entry must be zero.
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(b.table[6 + 6 * k], 0);
    }
}

// Outlines of many contours ask only contours whose boxes can meet; each
// must still count every contour around it, the widest ones included, in
// whatever order the contours come.
TEST(ContourTable, ManyContoursNestAsFewDo)
{
    struct Case {
        const char *what;
        bool rightToLeft;
        int frameAt; // the enclosing frame's place among the cells
    } cases[] = {
        {"cells left to right, frame first", false, 0},
        {"cells right to left, frame among them", true, 30},
        {"cells left to right, frame last", false, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PointArrays p;
        std::vector<Contour> expected;
        // Records the expected entry at the moment the points are added, so the expected list
        // follows the order of the points wherever the frame is placed.
        const auto frame = [&] {
            const int first = p.count() + 1;
            // The frame spans -100 to 2500 on both axes, while the cells reach 2300 at most, so it
            // surrounds all of them and the bar.
            p.square(-100, -100, 8 * 300 + 200);
            expected.push_back({1, 0, first, first + 4});
        };
        for (int k = 0; k < 64; ++k) {
            if (k == c.frameAt)
                frame();
            // Reversing the cell number places the cells from the top right to the bottom left, so
            // contours with larger x come earlier in the point order.
            const int cell = c.rightToLeft ? 63 - k : k;
            const float x0 = float(cell % 8) * 300, y0 = float(cell / 8) * 300;
            const int first = p.count() + 1;
            p.square(x0, y0, 200, false).square(x0 + 50, y0 + 50, 100);
            // The cell has the frame around it and nests at 1; the square inside has both cell and
            // frame around it and nests at 2.
            expected.push_back({-1, 1, first, first + 4});
            expected.push_back({1, 2, first + 5, first + 9});
        }
        // The loop stops at 63, so a frame meant to follow all the cells has to be added here.
        if (c.frameAt == 64)
            frame();
        // A wide bar below the cells reaches under all of them and encloses none.
        const int bar = p.count() + 1;
        p.polygon({{-50, -80}, {2300, -80}, {2300, -60}, {-50, -60}});
        expected.push_back({1, 1, bar, bar + 4});
        // Room for 200 contours; the outline has 130: 64 cells of two squares each, the frame and
        // the bar.
        const Built b = build(p, 6 * 200 + 2);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(contoursOf(b.table), expected);
    }
}

TEST(ContourTable, NearlyClosedContours)
{
    // 0.005 apart: open for nesting (exact test), closed for the sense
    // (0.01 tolerance); 0.02 apart: open for both.
    struct Case {
        float gap;
        Contour outer, inner;
    } cases[] = {
        {0, {1, 0, 1, 5}, {1, 1, 6, 10}},
        {0.005f, {1, 0, 1, 5}, {1, 0, 6, 10}},
        {0.02f, {0, 0, 1, 5}, {1, 0, 6, 10}},
    };
    for (const Case &c : cases) {
        PointArrays p;
        p.square(0, 0, 100);
        // Index 4 is the closing point of the outer square, moved along x away from the starting
        // point.
        p.x[4] += c.gap;
        p.square(40, 40, 10);
        const Built b = build(p);
        EXPECT_EQ(contoursOf(b.table), (std::vector<Contour>{c.outer, c.inner})) << c.gap;
    }
}

TEST(ContourTable, LeadingPointsOutsideContoursKeepTheirPlace)
{
    PointArrays p;
    // These two points come before any type 12 and belong to no contour. They still use up numbers
    // 1 and 2, so the first square starts at 3, and contourcount gives 12 points although the
    // contours hold 10.
    p.add(13, 500, 500).add(14, 600, 600);
    p.square(0, 0, 100).square(10, 10, 20, false);
    const Built b = build(p);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(contoursOf(b.table), (std::vector<Contour>{{1, 0, 3, 7}, {-1, 1, 8, 12}}));
    int n = 0, points = 0;
    contourcount(b.table.data(), &n, &points);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(points, 12);
}

TEST(ContourTable, LargeCoordinatesAreScaledIntoTheProvisionalBoxes)
{
    // Boxes 60000 units away would overflow 16 bits unscaled; the nesting
    // still finds the hole.
    PointArrays p;
    p.square(-60000, -60000, 120000).square(50000, 50000, 5000, false).square(-50000, 0, 1000);
    const Built b = build(p);
    EXPECT_EQ(contoursOf(b.table),
              (std::vector<Contour>{{1, 0, 1, 5}, {-1, 1, 6, 10}, {1, 1, 11, 15}}));
}

TEST(ContourTable, ContourLookupOutOfRange)
{
    const Built b = build(manySquares(2));
    for (int c : {0, -1, 3}) {
        int sense = 7, nesting = 7, first = 7, last = 7, status = 0;
        zr4poi(b.table.data(), &c, &sense, &nesting, &first, &last, &status);
        EXPECT_EQ(status, 1) << c;
        // A failed lookup leaves its outputs alone: four values preset to 7 still add up to 28.
        EXPECT_EQ(sense + nesting + first + last, 28) << c;
    }
    const std::vector<int16_t> empty{0, 2};
    // Preset to nonzero values, so the zeros expected for an empty table must really be written.
    int n = 9, points = 9;
    contourcount(empty.data(), &n, &points);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(points, 0);
}

TEST(ContourAnalysis, WindingCountsVerticesOnTheRayOnce)
{
    PointArrays diamond;
    diamond.polygon({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    PointArrays diamondFromVertex;
    diamondFromVertex.polygon({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    // A V-shaped notch whose tip touches the ray from above.
    PointArrays notch;
    // At y = 3 the sides of the notch are at x = 0.67 and x = 3.33. The point (2, 3) therefore
    // lies between the arms, outside the polygon, and (0.3, 3) lies within the left arm.
    notch.polygon({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    PointArrays notchFromTip;
    notchFromTip.polygon({{2, 1}, {0, 4}, {0, 0}, {4, 0}, {4, 4}});
    PointArrays open;
    open.add(12, 0, 0).add(13, 10, 0).add(13, 10, 10).add(13, 0, 10);
    struct Case {
        const char *what;
        // A reference, so the polygons must outlive the table of cases.
        const PointArrays &poly;
        float px, py;
        // -1 for a point inside, 1 for a point outside. An unclosed polygon also gives 1, even for
        // a point in the middle of its corners.
        int result;
    } cases[] = {
        {"through two vertices, outside", diamond, 2, 0, 1},
        {"through one vertex, inside", diamond, 0.5f, 0, -1},
        {"first point on the ray, outside", diamondFromVertex, 2, 0, 1},
        {"first point on the ray, inside", diamondFromVertex, -0.5f, 0, -1},
        {"touching vertex", notch, 3, 1, -1},
        {"touching first vertex", notchFromTip, 3, 1, -1},
        {"above the notch", notch, 2, 3, 1},
        {"beside the notch", notch, 0.3f, 3, -1},
        {"open polygon", open, 5, 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int first = 1, last = c.poly.count();
        int result = 0;
        windcount(c.poly.x.data(), c.poly.y.data(), &first, &last, &c.px, &c.py, &result);
        EXPECT_EQ(result, c.result);
    }
}

TEST(ContourAnalysis, SenseOfRotation)
{
    PointArrays ccw;
    ccw.square(0, 0, 10);
    PointArrays cw;
    cw.square(0, 0, 10, false);
    // A far-off point of negative type is skipped, its neighbours joined.
    PointArrays skipped;
    // Twice the signed area of this contour is 200 without the far point and would be -9900 with
    // it, so counting that point would turn the area's sign to clockwise.
    skipped.add(12, 0, 0).add(13, 10, 0).add(-13, -1000, 1000).add(13, 10, 10).add(13, 0, 10).add(13, 0, 0);
    PointArrays open;
    // The last point is 0.02 from the first, beyond the closing tolerance, so the contour counts
    // as open.
    open.add(12, 0, 0).add(13, 10, 0).add(13, 10, 10).add(13, 0.02f, 0);
    struct Case {
        const char *what;
        const PointArrays &p;
        int first, last;
        int status;
        // With status 1 (open) or 2 (fewer than two points in the range) the sense is not written
        // and keeps its preset 9.
        float sense;
    } cases[] = {
        {"counterclockwise", ccw, 1, 5, 0, 1},
        {"clockwise", cw, 1, 5, 0, -1},
        {"negative type skipped", skipped, 1, 6, 0, 1},
        {"open", open, 1, 4, 1, 9},
        {"empty range", ccw, 3, 3, 2, 9},
        {"reversed range", ccw, 4, 2, 2, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float sense = 9;
        int status = -1;
        contoursense(c.p.types.data(), c.p.x.data(), c.p.y.data(), &c.first, &c.last, &sense, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(sense, c.sense);
    }
}

TEST(ContourAnalysis, RangeOverPointsOfNonNegativeType)
{
    PointArrays p;
    p.add(13, 5, -3).add(-14, 100, -100).add(14, 7, 2);
    PointArrays negativeFirst;
    negativeFirst.add(-13, 100, 100).add(13, 5, 6).add(13, 8, 9);
    struct Case {
        const PointArrays &p;
        int n;
        float xmin, xmax;
    } cases[] = {{p, 3, 5, 7}, {p, 1, 5, 5}, {p, 0, 0, 0}, {negativeFirst, 3, 0, 8}};
    for (const Case &c : cases) {
        float lo = 99, hi = 99;
        minmax(c.p.types.data(), c.p.x.data(), &c.n, &lo, &hi);
        EXPECT_EQ(lo, c.xmin);
        EXPECT_EQ(hi, c.xmax);
    }
}

// Long runs are taken four at a time: the extremes must be the very values
// the point-by-point rule gives, the sign of a zero and a NaN start among
// them, over every length past the lanes, wherever a skipped point lies.
TEST(ContourAnalysis, RangeOfLongRunsIsThePointByPointOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> runs = {
        {5, 7, -3, 12, 4, 4, -3, 9, 11, 2, 30, -8, 6},
        {5, 7, -0.0f, 12, 4, 4, 0.0f, 9, 11, 2, 30, 8, 6},
        {5, 7, 3, 12, 4, 0.0f, 3, 9, 11, -0.0f, 30, 8, 6},
        {0.0f, -4, -9, -2, -0.0f, -1, -7, -0.0f, -3, -5, -6, -8, -2},
        {-0.0f, 7, 3, 12, 4, 0.0f, 3, 9, 11, 2, 30, 8, 6},
        {5, 7, 3, 12, -0.0f, 0.0f, 3, 9, 11, 2, 30, 8, 6},
        {-5, -7, -3, -12, 0.0f, -0.0f, -3, -9, -11, -2, -30, -8, -6},
        {nan, 7, 3, 12, 4, 1, 3, 9, 11, 2, 30, 8, 6},
        {5, 7, nan, 12, 4, 1, 3, 9, nan, 2, 30, 8, 6},
        // Extremes at the end, where a skipped point lies past the first
        // eight.
        {5, 7, 3, 12, 4, 4, 3, 9, 11, 2, 8, -40, 40},
    };
    const auto same = [](float a, float b) {
        // Comparing bytes tells +0 from -0, which == would treat as equal. NaNs match whatever
        // their bits.
        return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        for (int n = 9; n <= int(runs[r].size()); ++n) {
            // No point skipped, one among the first eight after the start,
            // or the last one.
            for (int skipped : {-1, n / 2, n - 1}) {
                SCOPED_TRACE(testing::Message() << "run " << r << ", " << n << " points, skipped " << skipped);
                std::vector<int16_t> types(size_t(n), 13);
                if (skipped >= 0)
                    types[size_t(skipped)] = -13;
                const float *v = runs[r].data();
                // Starting from the first value is right here because the skipped index is never
                // 0.
                float lo = v[0], hi = v[0];
                for (int k = 1; k < n; ++k) {
                    if (types[size_t(k)] < 0)
                        continue;
                    // std::min and std::max keep their first argument unless the other is strictly
                    // beyond it. So the earlier of two zeros of opposite sign stays, a NaN at the
                    // start stays to the end, and a later NaN never gets in.
                    lo = std::min(lo, v[k]);
                    hi = std::max(hi, v[k]);
                }
                float gotLo = 99, gotHi = 99;
                minmax(types.data(), v, &n, &gotLo, &gotHi);
                EXPECT_TRUE(same(gotLo, lo)) << gotLo << " " << lo;
                EXPECT_TRUE(same(gotHi, hi)) << gotHi << " " << hi;
                // Both axes in one pass: each as minmax gives it.
                const std::vector<float> other(runs[(r + 1) % runs.size()].begin(),
                                               runs[(r + 1) % runs.size()].begin() + n);
                // The second axis takes its values from the next run, wrapping round at the last,
                // so that mixing up the axes would show.
                float otherLo = 99, otherHi = 99, box[4] = {99, 99, 99, 99};
                minmax(types.data(), other.data(), &n, &otherLo, &otherHi);
                rwbBoxOfPoints(types.data(), v, other.data(), n, &box[0], &box[1], &box[2], &box[3]);
                EXPECT_TRUE(same(box[0], lo) && same(box[1], hi)) << box[0] << " " << box[1];
                EXPECT_TRUE(same(box[2], otherLo) && same(box[3], otherHi)) << box[2] << " " << box[3];
            }
        }
    }
}

// The ranges-only table and the table given its box agree with the full
// table: the same ranges and status, no sense or nesting in the first, every
// word in the second.
TEST(ContourTable, RangesAndBoxGivenTablesMatchTheFullOne)
{
    PointArrays nested;
    nested.square(0, 0, 100).square(10, 10, 80, false).square(20, 20, 60);
    PointArrays leading;
    leading.add(13, 500, 500).add(14, 600, 600);
    leading.square(0, 0, 100).square(10, 10, 20, false);
    PointArrays open;
    open.add(12, 0, 0).add(13, 100, 0).add(13, 100, 100);
    open.square(10, 10, 10);
    PointArrays one;
    one.add(12, 5, 5);
    const struct {
        const char *what;
        PointArrays points;
        // The case without room gives three squares 14 words, enough for two, so all three
        // builders must report the same failure.
        int capacity;
    } cases[] = {
        {"nested", nested, 6000}, {"leading points", leading, 6000}, {"open", open, 6000},
        {"one point", one, 6000}, {"no room", manySquares(3), 14},   {"empty", PointArrays{}, 6000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Built full = build(c.points, c.capacity);
        const int n = c.points.count();
        // Order xmin, xmax, ymin, ymax, with the same skipping of negative types as minmax.
        float box[4] = {};
        minmax(c.points.types.data(), c.points.x.data(), &n, &box[0], &box[1]);
        minmax(c.points.types.data(), c.points.y.data(), &n, &box[2], &box[3]);
        Built ranged, boxed;
        for (Built *b : {&ranged, &boxed}) {
            int capacity = c.capacity;
            // The same filler as in build, so that comparing whole tables also covers the words
            // after the used part.
            b->table.assign(size_t(std::max(capacity, 2)), int16_t(0x5555));
            if (b == &ranged)
                contourranges(c.points.types.data(), c.points.x.data(), c.points.y.data(), &n, b->table.data(),
                              &capacity, &b->status);
            else
                fkhzrInRange(c.points.types.data(), c.points.x.data(), c.points.y.data(), &n, b->table.data(),
                             &capacity, &b->status, box);
        }
        EXPECT_EQ(boxed.status, full.status);
        EXPECT_EQ(ranged.status, full.status);
        // After a failure just the status is compared, not the table's contents.
        if (full.status != 0)
            continue;
        EXPECT_EQ(boxed.table, full.table);
        std::vector<Contour> expected = contoursOf(full.table);
        // The ranges-only table reads back 0 for sense and nesting, so these are cleared in the
        // full result before the comparison.
        for (Contour &k : expected)
            k.sense = k.nesting = 0;
        EXPECT_EQ(contoursOf(ranged.table), expected);
    }
}
