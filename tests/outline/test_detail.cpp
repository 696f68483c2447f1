/*
 * Checks the per-point detail records that zrdetail derives from an outline's type, x and y arrays
 * and its contour table. Most tests build a shape with known geometry, such as a circle, a square
 * or a straight run, let detailOf make the table and the records, and compare fields with values
 * worked out by hand. Others feed zrdetail damaged tables or failing allocations, call the
 * accessors and the listing, or reach the records through a whole outline record. Point numbers
 * count from 1 on the detail side and from 0 in the C++ containers, which explains the many shifts
 * by one.
 */
#include "outlinerecords.h"
#include "pointarrayfixture.h"
#include "rwbcontours.h"
#include "rwbdetail.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Owns the block zrdetail returns, so copying is deleted: two copies would release the same
// records. The default constructor must be spelled out because declaring the copy constructor
// suppresses the implicit one.
struct Detail {
    std::vector<int16_t> table;
    ZrDetail *records = nullptr;
    int n = 0;
    Detail() = default;
    Detail(const Detail &) = delete;
    ~Detail() { freeptr(&records); }
    const ZrDetail &operator[](int k) const { return records[k - 1]; } // k from 1
};

// The contour table of contours of these point counts, one after another.
std::vector<int16_t> handTable(const std::vector<int> &counts)
{
    // Two words of total length come first, then six words per contour: three contours give 2 + 18
    // = 20 words. Words not set below stay zero.
    std::vector<int16_t> table(2 + 6 * counts.size(), 0);
    rwbSplitWords(int(table.size()), table.data());
    int first = 1;
    for (size_t c = 0; c < counts.size(); ++c) {
        // Each entry opens with 2 * first + 1, where first is the contour's first point counted
        // from 1. Counts {4, 5} give first = 1 and 5, so 3 and 11. A contour of zero points leaves
        // first alone, and the next entry repeats the same start.
        rwbSplitWords(2 * first + 1, &table[2 + 6 * c]);
        table[2 + 6 * c + 5] = int16_t(counts[c]);
        first += counts[c];
    }
    return table;
}

// The detail table of p over the contour table its types give, or of
// contours of the given point counts.
void detailOf(const PointArrays &p, Detail &d, const std::vector<int> &counts = {})
{
    d.n = p.count();
    if (counts.empty()) {
        // Room for the worst case, in which each point is a contour of its own and needs 2 + 6 * n
        // words. Five points get 38.
        d.table.assign(6 * size_t(d.n) + 8, 0);
        int capacity = int(d.table.size()), status = -1;
        fkhzr_(p.types.data(), p.x.data(), p.y.data(), &d.n, d.table.data(), &capacity, &status);
        // ASSERT macros compile only in functions returning void, which is why the result goes out
        // through d.
        ASSERT_EQ(status, 0);
    } else {
        d.table = handTable(counts);
    }
    // The records belong to d from here and its destructor releases them. d has to be fresh, since
    // a pointer already held would be overwritten without being released.
    d.records = zrdetail(&d.n, d.table.data(), p.types.data(), p.x.data(), p.y.data());
    ASSERT_NE(d.records, nullptr);
}

// Splits the points into the parallel arrays the other overload takes.
void detailOf(const std::vector<OutlinePoint> &points, Detail &d,
              const std::vector<int> &counts = {})
{
    PointArrays p;
    for (const OutlinePoint &q : points)
        p.add(q.type, q.x, q.y);
    detailOf(p, d, counts);
}

// A start point, curve points evenly spaced on a circle and a closing
// curve point on the start.
PointArrays circle(double cx, double cy, double r, int curvePoints, bool ccw)
{
    PointArrays p;
    // The closing segment adds one step: 3 curve points make 4 segments and 5 stored points.
    const int steps = curvePoints + 1;
    for (int k = 0; k <= steps; ++k) {
        // k % steps brings the last point back to angle 0, so it equals the start bit for bit;
        // computing it from 2 * kPi would leave a rounding gap.
        const double a = (ccw ? 1 : -1) * 2 * kPi * (k % steps) / steps;
        p.add(k == 0 ? 12 : 14, float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
    }
    return p;
}

TEST(PointDetail, CircleRecordsCarryTheCircleItself)
{
    const struct {
        const char *name;
        bool ccw;
        double sign;
    } cases[] = {{"counterclockwise", true, 1}, {"clockwise", false, -1}};
    // Start and three curve points cut the circle into four equal arcs, each about 1570.8 long.
    const double r = 1000, quarter = 2 * kPi * r / 4;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PointArrays p = circle(200, -300, r, 3, c.ccw);
        Detail d;
        detailOf(p, d);
        EXPECT_EQ(d[1].kclose, 14) << "the start takes its closing point's type";
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE(k);
            const ZrDetail &e = d[k];
            // Tangent perpendicular to the radius, turning with the drawing.
            const double rx = (e.X - 200) / r, ry = (e.Y + 300) / r;
            EXPECT_NEAR(e.C, -c.sign * ry, 1e-3);
            EXPECT_NEAR(e.S, c.sign * rx, 1e-3);
            // A smooth point has no turn, so cein agrees with C, saus with S, and dphi is close to
            // 0.
            EXPECT_NEAR(e.cein, e.C, 1e-6);
            EXPECT_NEAR(e.saus, e.S, 1e-6);
            EXPECT_NEAR(e.dphi, 0, 1e-5);
            EXPECT_EQ(e.infl, 0);
            EXPECT_EQ(e.islike, 0);
            // The radii, centres and arc lengths below mean something only where a biarc was
            // recorded, so the test stops here without one.
            ASSERT_EQ(e.circles, 1);
            // Radii are signed: positive when the drawing turns left, negative when it turns
            // right.
            EXPECT_NEAR(e.r1, c.sign * r, 1);
            EXPECT_NEAR(e.r2, c.sign * r, 1);
            EXPECT_NEAR(e.xm1, 200, 1);
            EXPECT_NEAR(e.ym2, -300, 1);
            // Just the sum of the two arcs is compared, against a quarter of the circumference.
            EXPECT_NEAR(e.arc1 + e.arc2, quarter, 1);
            EXPECT_NEAR(e.weg, quarter, 1);
            // The chord of a quarter circle is r * sqrt(2), about 1414.2.
            if (k < 5) // the closing point has no chord of its own
                EXPECT_NEAR(e.DS, r * std::sqrt(2.0), 0.5);
            // The arcs meet half way round, on the circle.
            EXPECT_NEAR(std::hypot(e.xh - 200, e.yh + 300), r, 1);
            // Point 5 repeats the start, so the point after it is number 2, not 1.
            const ZrDetail &next = d[k == 5 ? 2 : k + 1];
            // The middle of a quarter arc stands r - r * sqrt(0.5), about 292.9, away from the
            // middle of its chord.
            EXPECT_NEAR(std::hypot(e.xh - (e.X + next.X) / 2, e.yh - (e.Y + next.Y) / 2),
                        r - r * std::sqrt(0.5), 1);
        }
    }
}

TEST(PointDetail, CornerTurnsAndStraightPathLengths)
{
    const struct {
        const char *name;
        bool ccw;
        double turn;
    } cases[] = {{"counterclockwise square", true, kPi / 2}, {"clockwise square", false, -kPi / 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointArrays p;
        p.square(10, 20, 300, c.ccw);
        Detail d;
        detailOf(p, d);
        // The start and the closing point must show the same turn as the other corners, which
        // works only if the records wrap round the contour. For point 5 the outgoing side is the
        // one from 1 to 2.
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(d[k].dphi, c.turn, 1e-5);
            EXPECT_EQ(d[k].circles, 0);
            EXPECT_FLOAT_EQ(d[k].weg, 300);
        }
        // The start keeps its own type 12 in ke, so kclose is where the corner type of the closing
        // point shows.
        EXPECT_EQ(d[1].kclose, 13);
        EXPECT_EQ(d[5].ke, 13);
        // Side 4 leads back to the start.
        EXPECT_FLOAT_EQ(d[4].DS, 300);
    }
}

// A corner run up and back down: the curve points of a C bend one way, of
// an S both ways.
TEST(PointDetail, InflectionsOnlyWhereTheBendingChangesSide)
{
    // The S curves cross the base line at the point where the bending changes side: (200, 0) is
    // the second of three curve points and (210, 0) the third of five, so only those carry a 1.
    const struct {
        const char *name;
        std::vector<std::pair<float, float>> curve; // between (0, 0) and (400, 0)
        std::vector<int> infl; // per curve point
    } cases[] = {
        {"C-shaped", {{60, 120}, {200, 170}, {340, 120}}, {0, 0, 0}},
        {"S-shaped", {{100, 60}, {200, 0}, {300, -60}}, {0, 1, 0}},
        {"S-shaped, longer", {{70, 50}, {140, 60}, {210, 0}, {280, -60}, {350, -50}},
         {0, 0, 1, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointArrays p;
        p.add(12, 0, 0);
        for (const auto &q : c.curve)
            p.add(14, q.first, q.second);
        // Corners close the contour through a box below the base line, so the curve's two ends are
        // corners rather than smooth joins.
        p.add(13, 400, 0).add(13, 400, -300).add(13, 0, -300).add(13, 0, 0);
        Detail d;
        detailOf(p, d);
        // Curve point i has number i + 2: one for the start before it and one for counting from 1.
        for (size_t i = 0; i < c.curve.size(); ++i)
            EXPECT_EQ(d[int(i) + 2].infl, c.infl[i]) << "curve point " << i;
        for (int k = 1; k <= d.n; ++k)
            if (p.types[k - 1] != 14)
                EXPECT_EQ(d[k].infl, 0) << k;
    }
}

// A closed smooth peanut (concave at its waist) marks the same points as
// inflections wherever the contour starts, also at the point after the
// start, whose segment before it closes the contour.
TEST(PointDetail, InflectionsDoNotDependOnTheStartPoint)
{
    const int m = 16;
    std::vector<std::pair<float, float>> peanut;
    for (int k = 0; k < m; ++k) {
        // The radius is 1300 along the x axis and 700 along the y axis, which puts the waists at
        // the top and bottom.
        const double a = 2 * kPi * k / m, r = 1000 * (1 + 0.3 * std::cos(2 * a));
        peanut.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    std::vector<int> reference;
    for (int start = 0; start < m; ++start) {
        SCOPED_TRACE(start);
        PointArrays p;
        for (int k = 0; k <= m; ++k) {
            // At k = m the index wraps to the first point again, which closes the contour.
            const auto &q = peanut[size_t((start + k) % m)];
            p.add(k == 0 ? 12 : 14, q.first, q.second);
        }
        Detail d;
        detailOf(p, d);
        std::vector<int> marks(size_t(m), 0);
        // Marks are stored by peanut index so that runs with different starts can be compared:
        // with start = 3, point 2 is peanut point 4. Point 1 and its repeat, point m + 1, are left
        // out.
        for (int k = 2; k <= m; ++k)
            marks[size_t((start + k - 1) % m)] = d[k].infl;
        // Peanut point 0 is the tip of a convex end, so using it as the start hides no inflection
        // and this run can be the reference.
        if (start == 0) {
            reference = marks;
            continue;
        }
        // The start point itself carries no inflection mark.
        std::vector<int> expect = reference;
        expect[size_t(start)] = 0;
        EXPECT_EQ(marks, expect);
    }
    // Without this count, a reference of nothing but zeros would agree with itself in each run
    // above.
    EXPECT_EQ(std::count(reference.begin(), reference.end(), 1), 4) << "two at each waist";
}

TEST(PointDetail, FlatCurvePointsActLikeCornersAndTangentPoints)
{
    // islike holds the type a flat point acts as, 13 for a corner or 15 for a tangent point, and 0
    // otherwise. In the first case points 2 and 3 get 15, while point 4, next to the corner, and
    // corner 5 itself get 13.
    const struct {
        const char *name;
        std::vector<OutlinePoint> points;
        std::vector<int> islike;
    } cases[] = {
        // Curve points on a straight line: each point's flat neighbours,
        // set again by the point after it.
        {"straight run between corners",
         {{12, 0, 0}, {14, 100, 0}, {14, 200, 0}, {14, 300, 0}, {13, 400, 0}, {13, 400, 100},
          {13, 0, 100}, {13, 0, 0}},
         {0, 15, 15, 13, 13, 0, 0, 0}},
        {"straight run from a tangent point",
         {{12, 0, 100}, {13, -100, 0}, {15, 0, 0}, {14, 100, 0}, {14, 200, 0}, {13, 300, 0},
          {13, 300, 100}, {13, 0, 100}},
         {0, 0, 13, 15, 13, 13, 0, 0}},
        {"a bent run has no flat point",
         {{12, 0, 0}, {14, 100, 60}, {14, 200, 80}, {14, 300, 60}, {13, 400, 0}, {13, 0, 0}},
         {0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Detail d;
        detailOf(c.points, d);
        std::vector<int> got;
        for (int k = 1; k <= d.n; ++k)
            got.push_back(d[k].islike);
        EXPECT_EQ(got, c.islike);
    }
}

TEST(PointDetail, DegenerateContoursGiveQuietRecords)
{
    // These contours leave tangents or lengths undefined, so the checks cover mainly that zrdetail
    // returns and that ke still copies the type. The counts are given by hand: {0, 3, 0} gives
    // table starts 3, 3 and 9, the empty contours claiming no points.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char *name;
        std::vector<OutlinePoint> points;
        std::vector<int> contours; // point counts
    } cases[] = {
        {"one point", {{12, 5, 5}}, {1}},
        {"one curve point", {{14, 5, 5}}, {1}},
        {"coincident points", {{12, 5, 5}, {14, 5, 5}, {14, 5, 5}, {13, 5, 5}, {14, 5, 5}}, {5}},
        {"open contour", {{12, 0, 0}, {14, 100, 50}, {14, 200, 0}}, {3}},
        {"not a number", {{12, 0, 0}, {14, nan, 50}, {14, 200, nan}, {13, 0, 0}}, {4}},
        {"curve point first", {{14, 0, 0}, {14, 100, 100}, {13, 200, 0}, {14, 0, 0}}, {4}},
        {"curve points at both ends", {{13, 0, 0}, {14, 100, 100}, {14, 200, 0}}, {1, 2}},
        {"an empty contour between", {{12, 0, 0}, {14, 100, 100}, {13, 0, 0}}, {0, 3, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Detail d;
        detailOf(c.points, d, c.contours);
        // A lone point has no segment, hence no length and no arcs.
        if (d.n == 1) {
            EXPECT_EQ(d[1].weg, 0);
            EXPECT_EQ(d[1].circles, 0);
        }
        for (int k = 1; k <= d.n; ++k)
            EXPECT_EQ(d[k].ke, c.points[size_t(k) - 1].type);
    }
}

TEST(PointDetail, BadTablesAndNoMemoryGiveNoTable)
{
    PointArrays p;
    p.square(0, 0, 100);
    // 40 words cover the 38 that detailOf would give five points. The cases reuse this one valid
    // table and vary the point count or the allocation failure.
    std::vector<int16_t> table(40, 0);
    int n = p.count(), capacity = 40, status = -1;
    fkhzr_(p.types.data(), p.x.data(), p.y.data(), &n, table.data(), &capacity, &status);
    ASSERT_EQ(status, 0);
    // With n = 4 the five-point contour runs past the points. A failAfter of -1 switches the
    // forced failure off, 0 hits the record table itself and 4 a later work array, when earlier
    // blocks are already held.
    const struct {
        const char *name;
        int n;
        int failAfter;
        const char *message;
    } cases[] = {
        {"contour beyond the points", 4, -1, "<zrdetail> bad status zr4poi 1, exiting \n"},
        {"negative count", -3, -1, "<zrdetail> bad status zr4poi 1, exiting \n"},
        {"no memory for the table", 5, 0, "zrdetail: malloc failed."},
        {"no memory for a work array", 5, 4, "zrdetail: malloc failed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        zovSetAllocFailAfter(c.failAfter);
        ZrDetail *d = zrdetail(&c.n, table.data(), p.types.data(), p.x.data(), p.y.data());
        // Switched off at once so that later cases and tests can allocate again.
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(d, nullptr);
        // Releases a table that came back against expectation, so that a failed check does not
        // leak as well.
        freeptr(&d);
    }
    // No contour: zero records, as many as asked.
    const int16_t empty[2] = {0, 2};
    // A total length of 2 covers just the two length words, so no entry follows. n is still 5 from
    // the square.
    ZrDetail *d = zrdetail(&n, empty, p.types.data(), p.x.data(), p.y.data());
    ASSERT_NE(d, nullptr);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(d[k].ke, 0);
    freeptr(&d);
    EXPECT_EQ(d, nullptr);
    freeptr(&d); // a second release is harmless
}

TEST(PointDetail, AccessorsCheckThePointNumber)
{
    const PointArrays p = circle(0, 0, 100, 3, true);
    Detail d;
    detailOf(p, d);
    // The circle has five points; 0 and 6 are the nearest numbers outside 1..5.
    for (int k : {0, -1, 6}) {
        // The -7 values show that a refused call leaves its outputs untouched.
        float weg = -7;
        int infl = -7, status = 0;
        ZrDetailValues v{};
        v.C = -7;
        zrdetail_weg(d.records, &d.n, &k, &weg, &status);
        EXPECT_EQ(status, 1);
        zrdetail_infl(d.records, &d.n, &k, &infl, &status);
        EXPECT_EQ(status, 1);
        zrdetail_values(d.records, &d.n, &k, &v, &status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(weg, -7);
        EXPECT_EQ(infl, -7);
        EXPECT_EQ(v.C, -7);
    }
    const int k = 2;
    ZrDetailValues v{};
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int status = 1;
    zrdetail_values(d.records, &d.n, &k, &v, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(v.inAngle, kPi, 1e-3); // the top of the circle, heading left
    EXPECT_NEAR(v.dphi, 0, 1e-5);
    int one = 1;
    // Point 1 of 1 is in range, so the refusal comes from the null table. v.C is merely a float to
    // pass as output.
    zrdetail_weg(nullptr, &one, &one, &v.C, &status);
    EXPECT_EQ(status, 1);
}

TEST(PointDetail, RecordAndContourTables)
{
    const std::vector<OutlinePoint> twoContours = {
        {12, 0, 0},      {13, 100, 0},    {13, 100, 100},  {13, 0, 0},      {12, 500, 0},
        {14, 600, 100},  {14, 500, 200},  {14, 400, 100},  {14, 500, 0}};
    Record rec = newRecord();
    putPoints(rec.get(), twoContours);
    // The first number of each entry is its point count: 4 + 5 covers the nine points.
    putContourTable(rec.get(), {{4, 1, 0}, {5, 1, 0}});
    ZrDetail *whole = rwb_detail(rec.get());
    ASSERT_NE(whole, nullptr);
    // Contours count from 1, and first and last are point numbers in the whole outline. Numbers 0
    // and 3 name no contour and give count 0, first 0 and last -1, so a loop from first to last
    // must not be run without looking at count.
    const struct {
        int k;
        int count, first, last;
    } cases[] = {{1, 4, 1, 4}, {2, 5, 5, 9}, {3, 0, 0, -1}, {0, 0, 0, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.k);
        // The -9 values show that the outputs are also written when there is no such contour.
        int count = -9, first = -9, last = -9;
        ZrDetail *one = rwb_contour_detail(rec.get(), c.k, &count, &first, &last);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        // The pointer is null exactly when the count is 0, and the loop below relies on it.
        ASSERT_EQ(one != nullptr, c.count > 0);
        // Contour k alone gives the same records as in the whole outline.
        for (int i = 0; i < c.count; ++i) {
            // Contour records start at index 0, so contour 2, whose first point is 5, lines up
            // with whole[4].
            const ZrDetail &a = one[i], &b = whole[c.first - 1 + i];
            EXPECT_EQ(a.ke, b.ke);
            EXPECT_EQ(a.kclose, b.kclose);
            EXPECT_FLOAT_EQ(a.C, b.C);
            EXPECT_FLOAT_EQ(a.S, b.S);
            EXPECT_FLOAT_EQ(a.weg, b.weg);
            EXPECT_EQ(a.circles, b.circles);
            EXPECT_FLOAT_EQ(a.r1, b.r1);
            EXPECT_FLOAT_EQ(a.dphi, b.dphi);
        }
        freeptr(&one);
    }
    freeptr(&whole);
    // Null outputs are allowed.
    ZrDetail *one = rwb_contour_detail(rec.get(), 2, nullptr, nullptr, nullptr);
    EXPECT_NE(one, nullptr);
    freeptr(&one);

    Record empty = newRecord();
    EXPECT_EQ(rwb_detail(empty.get()), nullptr);
    EXPECT_EQ(rwb_detail(nullptr), nullptr);
    int count = -9;
    EXPECT_EQ(rwb_contour_detail(nullptr, 1, &count, nullptr, nullptr), nullptr);
    EXPECT_EQ(count, 0);
}


TEST(PointDetail, DebugListingMarksInflectionsFlatPointsAndBiarcs)
{
    Detail d;
    // One S with its inflection at (200, 0), then a straight run from (400, 0) to (700, 0).
    detailOf({{12, 0, 0}, {14, 100, 60}, {14, 200, 0}, {14, 300, -60}, {13, 400, 0},
              {14, 500, 0}, {14, 600, 0}, {13, 700, 0}, {13, 0, 0}},
             d);
    testing::internal::CaptureStdout();
    zrdetail_print(d.records, &d.n);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(out.rfind("ind  ke       X       Y   C      S      G      C0      S0        DS   "
                        "sein   cein   saus   caus    wrein   wraus   dphideg weg\n",
                        0),
              0u);
    std::vector<std::string> lines;
    // Cuts at newlines; text after the last newline would not count as a line.
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    int infl = 0, flat = 0, circles = 0;
    for (const std::string &line : lines) {
        infl += line.find(" Infl. ") != std::string::npos;
        flat += line.find(" islike ") != std::string::npos;
        circles += line.rfind("circles ", 0) == 0;
    }
    EXPECT_EQ(infl, 1);
    EXPECT_EQ(flat, 2); // the straight run's two curve points
    int withBiarc = 0;
    for (int k = 1; k <= d.n; ++k)
        withBiarc += d[k].circles;
    EXPECT_EQ(circles, withBiarc);
    EXPECT_GT(circles, 0);
    // One heading, one line per point and one more for each biarc.
    EXPECT_EQ(int(lines.size()), 1 + d.n + circles);
}

} // namespace
