/*
 * Checks the routines that turn outlines with quadratic curves (QQ) into outlines with cubic
 * curves (BE) and back, along with the small array helpers for deleting, reversing, rounding and
 * sorting. An outline travels as three parallel arrays, types, x and y, where 12 starts a contour,
 * 13 ends a straight piece, 14 is a control and 15 ends a curve in the contourorder form. The
 * forward tests build a small outline, convert it into buffers of a stated capacity and compare
 * types and coordinates; the way-back tests hand a cubic set to backtoqq, with or without the old
 * outline it came from. Status 0 means done, and 17 means that an output array or table was too
 * small.
 */
#include "pointarrays.h"

#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An outline as the three parallel arrays the kernels take. The vectors must stay equally long,
// since count() looks at the types alone and the kernels get bare pointers; add() keeps them in
// step and returns the object so that cases can be chained inside a table.
struct Points {
    std::vector<int16_t> types;
    std::vector<float> x, y;

    Points &add(int type, float px, float py)
    {
        types.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
    int count() const { return int(types.size()); }
};

// QQ points through the table the conversions give them; returns the status.
int toBe(const Points &qq, int capacity, Points &be)
{
    // The table takes six words per contour and two more, the size used further down as 6 * total
    // + 2, so 602 words hold 100 contours.
    std::vector<int16_t> table(602);
    const int n = qq.count(), words = int(table.size());
    int status = 0;
    fkhzr_(qq.types.data(), qq.x.data(), qq.y.data(), &n, table.data(), &words, &status);
    EXPECT_EQ(status, 0);
    // The outputs are exactly capacity long and filled with -1, which is no point type, so a slot
    // that was counted but not written shows up in the type comparison.
    be.types.assign(size_t(capacity), -1);
    be.x.assign(size_t(capacity), -1);
    be.y.assign(size_t(capacity), -1);
    // The -5 must be overwritten even when the conversion stops with a full output: the resizes
    // below turn count into a size_t, and a negative count would ask for an enormous vector.
    int count = -5;
    contourorder(table.data(), qq.types.data(), qq.x.data(), qq.y.data(), be.types.data(),
                 be.x.data(), be.y.data(), &capacity, &count, &status);
    be.types.resize(size_t(count));
    be.x.resize(size_t(count));
    be.y.resize(size_t(count));
    return status;
}

} // namespace

// Pins the type sequence alone. Each off-curve point becomes three output points, two controls
// (14) and an end (15), and an on-curve point right after it is used up as that end. So 12, 14,
// 14, 13, 13 gives 1 + 3 + 3 + 1 = 8 points: the first curve ends at the implied midpoint, the
// second at the corner, and the last 13 stays a line end. A contour that stops on a control
// borrows its start as the end, and a start without followers stays a single 12.
TEST(ContourOrder, TypesOfTheCubicForm)
{
    struct Case {
        const char *name;
        Points qq;
        std::vector<int16_t> be;
    } cases[] = {
        {"corners only", Points().add(12, 0, 0).add(13, 10, 0).add(13, 10, 10).add(13, 0, 0),
         {12, 13, 13, 13}},
        {"one off-curve point", Points().add(12, 0, 0).add(14, 5, 10).add(13, 0, 0), {12, 14, 14, 15}},
        {"corner after a curve is smooth-typed",
         Points().add(12, 0, 0).add(14, 5, 10).add(13, 10, 0).add(13, 0, 0), {12, 14, 14, 15, 13}},
        {"two off-curve points imply their midpoint",
         Points().add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0).add(13, 0, 0),
         {12, 14, 14, 15, 14, 14, 15, 13}},
        {"open contour ending off-curve closes to its start",
         Points().add(12, 0, 0).add(13, 10, 0).add(14, 10, 10), {12, 13, 14, 14, 15}},
        {"two contours",
         Points().add(12, 0, 0).add(14, 5, 5).add(13, 0, 0).add(12, 20, 0).add(13, 30, 0).add(13, 20, 0),
         {12, 14, 14, 15, 12, 13, 13}},
        {"a lone start", Points().add(12, 4, 4).add(12, 8, 8).add(13, 9, 9), {12, 12, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Points be;
        ASSERT_EQ(toBe(c.qq, 64, be), 0);
        EXPECT_EQ(be.types, c.be);
    }
}

// The cubic controls sit two thirds of the way from each end to the
// quadratic control, the implied point halfway between the two off-curve
// points, and the closing point lands exactly on the start.
TEST(ContourOrder, ControlPointsAndImpliedPoint)
{
    Points qq;
    qq.add(12, 0, 0).add(14, 0, 30).add(14, 30, 30).add(13, 0, 0);
    Points be;
    ASSERT_EQ(toBe(qq, 64, be), 0);
    // The off-curve points (0,30) and (30,30) imply (15,30). Two thirds from (0,0) towards (0,30)
    // is (0,20), and from (15,30) towards (0,30) it is (5,30). The second curve likewise gets
    // (25,30) and (20,20) before it closes on (0,0).
    const float want[][2] = {{0, 0}, {0, 20}, {5, 30}, {15, 30}, {25, 30}, {20, 20}, {0, 0}};
    ASSERT_EQ(be.count(), 7);
    for (int k = 0; k < 7; ++k) {
        EXPECT_FLOAT_EQ(be.x[size_t(k)], want[k][0]) << k;
        EXPECT_FLOAT_EQ(be.y[size_t(k)], want[k][1]) << k;
    }
}

// A full output is cut at the capacity, not rolled back to the last whole segment: the count
// equals the capacity on status 17. The outline needs 8 points, so 1 stops after the start, 3
// between the second control of a curve and its end, and 7 just before the final corner. Capacity
// 8 shows that an exact fit is no overflow.
TEST(ContourOrder, FullOutputStopsWithStatus17)
{
    Points qq;
    qq.add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0).add(13, 0, 0);
    for (int capacity : {0, 1, 3, 7}) {
        Points be;
        EXPECT_EQ(toBe(qq, capacity, be), 17) << capacity;
        EXPECT_EQ(be.count(), capacity);
    }
    Points be;
    EXPECT_EQ(toBe(qq, 8, be), 0);
    EXPECT_EQ(be.count(), 8);
}

// Contours found from the types convert as through the table contourranges
// builds, and the table written beside the points is the one contourranges
// builds from them, word for word; a table too small for the contours gives
// status 17.
TEST(ContourOrder, ContoursOfTheStartsAndTheirRanges)
{
    struct Case {
        const char *name;
        Points qq;
    } cases[] = {
        {"one contour", Points().add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0).add(13, 0, 0)},
        {"two contours",
         Points().add(12, 0, 0).add(14, 5, 5).add(13, 0, 0).add(12, 20, 0).add(13, 30, 0).add(13, 20, 0)},
        {"lone starts", Points().add(12, 4, 4).add(12, 8, 8).add(13, 9, 9)},
        {"a single point", Points().add(12, 4, 4)},
        {"points before the first start", Points().add(13, 500, 500).add(14, 600, 600).add(12, 0, 0).add(13, 9, 0)
             .add(13, 0, 0)},
        {"no start at all", Points().add(13, 500, 500).add(14, 600, 600)},
        {"starting off the curve, then a square past eight points",
         Points().add(12, 0, 0).add(13, 100, 0).add(14, 200, 0).add(13, 200, 100).add(14, 0, 0).add(12, 300, 0)
             .add(13, 400, 0).add(13, 400, 100).add(13, 300, 100).add(13, 300, 0).add(12, 0, 500).add(13, 9, 500)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.qq.count(), words = 602;
        // The reference result goes through the table that fkhzr_ builds. The expected points are
        // not spelled out in the cases, so for odd input, such as points before the first start,
        // this test fixes only that both routes agree.
        Points plain;
        ASSERT_EQ(toBe(c.qq, 64, plain), 0);
        Points be;
        be.types.assign(64, -1);
        be.x.assign(64, -1);
        be.y.assign(64, -1);
        // Both tables start as -1 throughout, and only the words in use are compared later; what
        // lies behind them is left open.
        std::vector<int16_t> written(602, -1), built(602, -1);
        int capacity = 64, count = -5, status = -1;
        contourorderofstarts(c.qq.types.data(), c.qq.x.data(), c.qq.y.data(), &n, be.types.data(), be.x.data(),
                             be.y.data(), &capacity, &count, written.data(), &words, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(count, plain.count());
        be.types.resize(size_t(count));
        be.x.resize(size_t(count));
        be.y.resize(size_t(count));
        EXPECT_EQ(be.types, plain.types);
        EXPECT_EQ(be.x, plain.x);
        EXPECT_EQ(be.y, plain.y);
        // The ranges are built from the converted points, not from the QQ input, because the table
        // that contourorderofstarts writes describes its output. The count of the conversion is
        // therefore the input length here.
        contourranges(be.types.data(), be.x.data(), be.y.data(), &count, built.data(), &words, &status);
        ASSERT_EQ(status, 0);
        // Six words for each contour and two more: one contour uses 8 words, two use 14. The call
        // below then gets 7 or 13 words and must report 17 although the point arrays have room.
        const size_t used = size_t(6 * rwbContourTotal(built.data()) + 2);
        EXPECT_EQ(std::vector<int16_t>(written.begin(), written.begin() + long(used)),
                  std::vector<int16_t>(built.begin(), built.begin() + long(used)));
        // One word short of the contours' records, or of the length words.
        const int small = int(used) - 1;
        contourorderofstarts(c.qq.types.data(), c.qq.x.data(), c.qq.y.data(), &n, be.types.data(), be.x.data(),
                             be.y.data(), &capacity, &count, written.data(), &small, &status);
        EXPECT_EQ(status, 17);
    }
}

// Type 0 marks a deleted point. dropdeleted closes the gaps in place and lowers n, leaving the
// arrays' tails to the caller, which is why the types are resized before they are compared. No
// points and nothing but deleted points both end with n = 0 and status 0.
TEST(DropDeleted, KeepsTheOthersInOrder)
{
    struct Case {
        std::vector<int16_t> types;
        std::vector<int16_t> kept;
    } cases[] = {
        {{0, 0, 0}, {}},
        {{12, 13, 14}, {12, 13, 14}},
        {{0, 12, 0, 0, 14, 13, 0}, {12, 14, 13}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> types = c.types;
        std::vector<float> x, y;
        for (size_t k = 0; k < types.size(); ++k) {
            // Each coordinate carries the point's old index, so a survivor tells where it came
            // from.
            x.push_back(float(k));
            y.push_back(-float(k));
        }
        int n = int(types.size());
        EXPECT_EQ(dropdeleted(&n, types.data(), x.data(), y.data()), 0);
        ASSERT_EQ(n, int(c.kept.size()));
        types.resize(size_t(n));
        EXPECT_EQ(types, c.kept);
        // The coordinates travel with their types.
        for (int k = 0, from = 0; k < n; ++k, ++from) {
            // Skips the deleted entries of the original to find the source of survivor k. For 0,
            // 12, 0, 0, 14, 13, 0 the sources are 1, 4 and 5. The scan cannot run off the end,
            // since n was asserted to equal the number of kept types.
            while (c.types[size_t(from)] == 0)
                ++from;
            EXPECT_EQ(x[size_t(k)], float(from));
            EXPECT_EQ(y[size_t(k)], -float(from));
        }
    }
}

// 2.25 and -7.5 are exact in binary, so they are true halves and show the rounding away from zero:
// 2.3 and -8. The range limit applies to the scaled value, not to x: 1234.5 to 8 decimals would be
// 123450000000, beyond 32 bits, and comes back as it was, while 2147483000 to 0 decimals still
// fits.
TEST(RoundToDecimals, HalvesGoAwayFromZeroAndHugeValuesStay)
{
    const float nan = std::nanf("");
    struct Case {
        float x;
        int n;
        float want;
    } cases[] = {
        {0.05f, 1, 0.1f}, {-0.05f, 1, -0.1f}, {12.34f, 0, 12.0f}, {2.25f, 1, 2.3f}, {-2.25f, 1, -2.3f},
        {0.0f, 3, 0.0f},  {1.0f / 3, 2, 0.33f}, {-7.5f, 0, -8.0f}, {2147483000.0f, 0, 2147483000.0f},
        // Scaled beyond the 32-bit range: unchanged, never truncated.
        {3e9f, 0, 3e9f}, {-3e9f, 0, -3e9f}, {1e30f, 1, 1e30f}, {1234.5f, 8, 1234.5f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(round_to_decimals(c.x, c.n), c.want) << c.x << " to " << c.n;
    // NaN equals nothing, itself included, so it cannot stand in the table above and needs its own
    // check.
    EXPECT_TRUE(std::isnan(round_to_decimals(nan, 1)));
    EXPECT_TRUE(std::isinf(round_to_decimals(INFINITY, 1)));
}

// p holds start, control and end as x, y pairs, want the two cubic controls. In the first case two
// thirds from (0,0) to (30,30) is (20,20), and from (60,0) it is (40,20). For the collinear
// control (10,10) the same rule would give about (6.7,6.7) and (20,20); both controls are expected
// at the chord's middle (20,20) instead.
TEST(QuadToCubic, TwoThirdsOrTheMiddleWhenCollinear)
{
    struct Case {
        float p[6];
        float want[4];
    } cases[] = {
        {{0, 0, 30, 30, 60, 0}, {20, 20, 40, 20}},
        // The control on the chord, or at an end: both at the middle.
        {{0, 0, 10, 10, 40, 40}, {20, 20, 20, 20}},
        {{0, 0, 0, 0, 40, 10}, {20, 5, 20, 5}},
        {{5, 5, 5, 5, 5, 5}, {5, 5, 5, 5}},
    };
    for (const Case &c : cases) {
        float o[4];
        quadtocubic(&c.p[0], &c.p[1], &c.p[2], &c.p[3], &c.p[4], &c.p[5], &o[0], &o[1], &o[2], &o[3]);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(o[k], c.want[k], 1e-4) << c.p[2] << "," << c.p[3] << " #" << k;
    }
}

// The kernel's conversion and its way back: an unchanged cubic set gives
// the quadratic set it was made from, segment for segment.
TEST(QqToBePoints, TypesAndTheWayBack)
{
    // Here a curve's end keeps type 13, unlike in contourorder, which gives it 15; the two
    // conversions are not interchangeable.
    struct Case {
        const char *name;
        Points qq;
        std::vector<int16_t> be;
    } cases[] = {
        {"start, control, closing point", Points().add(12, 0, 0).add(14, 50, 100).add(13, 100, 0), {12, 14, 14, 13}},
        {"a closed curve and line", Points().add(12, 0, 0).add(14, 50, 100).add(13, 100, 0).add(13, 0, 0),
         {12, 14, 14, 13, 13}},
        {"two contours",
         Points().add(12, 0, 0).add(13, 10, 0).add(13, 0, 0).add(12, 20, 0).add(14, 30, 9).add(13, 40, 0).add(13, 20, 0),
         {12, 13, 13, 12, 14, 14, 13, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.qq.count(), capacity = 64;
        Points be;
        be.types.resize(64);
        be.x.resize(64);
        be.y.resize(64);
        int count = -1;
        ASSERT_EQ(qqtobe_points(c.qq.types.data(), c.qq.x.data(), c.qq.y.data(), &n, be.types.data(), be.x.data(),
                                be.y.data(), &count, &capacity),
                  0);
        EXPECT_EQ(std::vector<int16_t>(be.types.begin(), be.types.begin() + count), c.be);
        Points back;
        back.types.resize(64);
        back.x.resize(64);
        back.y.resize(64);
        int qn = -1;
        // The arguments are the edited cubic set, the old QQ set, the old cubic set and the
        // output, each led by its count. Passing the same cubic set as edited and old makes every
        // segment count as unchanged.
        ASSERT_EQ(backtoqq(&count, be.types.data(), be.x.data(), be.y.data(), &n, c.qq.types.data(), c.qq.x.data(),
                           c.qq.y.data(), &count, be.types.data(), be.x.data(), be.y.data(), &qn, back.types.data(),
                           back.x.data(), back.y.data(), &capacity),
                  0);
        ASSERT_EQ(qn, n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(back.types[size_t(k)], c.qq.types[size_t(k)]) << k;
            // Compared exactly, without a tolerance: a control worked out again from the rounded
            // two-thirds points could differ in its last bits and fail here.
            EXPECT_EQ(back.x[size_t(k)], c.qq.x[size_t(k)]) << k;
            EXPECT_EQ(back.y[size_t(k)], c.qq.y[size_t(k)]) << k;
        }
    }
}

// first and last are 1-based and inclusive. The points are reversed as a whole, but the types at
// both ends stay: 12, 13, 14, 14, 13 keeps its leading 12 and closing 13, and only the inner 13,
// 14, 14 turns into 14, 14, 13. A range of one point or a first of 0 leaves the arrays alone and
// still returns 0.
TEST(ReverseContour, KeepsTheEndTypesInPlace)
{
    struct Case {
        int first, last;
        std::vector<int16_t> types, want;
        std::vector<float> x;
    } cases[] = {
        {1, 5, {12, 13, 14, 14, 13}, {12, 14, 14, 13, 13}, {5, 4, 3, 2, 1}},
        {2, 4, {12, 12, 14, 13, 13}, {12, 12, 14, 13, 13}, {1, 4, 3, 2, 5}},
        {3, 3, {12, 13, 14, 14, 13}, {12, 13, 14, 14, 13}, {1, 2, 3, 4, 5}},
        {0, 5, {12, 13, 14, 14, 13}, {12, 13, 14, 14, 13}, {1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> t = c.types;
        std::vector<float> x{1, 2, 3, 4, 5}, y{-1, -2, -3, -4, -5};
        EXPECT_EQ(reversecontour(&c.first, &c.last, t.data(), x.data(), y.data()), 0);
        EXPECT_EQ(t, c.want) << c.first << ".." << c.last;
        EXPECT_EQ(x, c.x) << c.first << ".." << c.last;
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(y[k], -x[k]);
    }
}

TEST(SortComparators, OrderAndReportDoubles)
{
    // compare36 gets bare pointers from qsort, so this layout, a 32-bit index followed by a float,
    // has to match the one it reads; the order comes from the value.
    struct Pair {
        int32_t index;
        float value;
    };
    Pair pairs[] = {{1, 3.5f}, {2, -1.0f}, {3, 2.0f}, {4, -1.0f}, {5, 0.0f}};
    std::qsort(pairs, 5, sizeof(Pair), compare36);
    const float values[] = {-1.0f, -1.0f, 0.0f, 2.0f, 3.5f};
    // Only the values are compared, because qsort promises no order among equals and the two
    // entries of -1 may come out either way. The index is checked for 3.5 alone, which occurs
    // once.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(pairs[k].value, values[k]);
    EXPECT_EQ(pairs[4].index, 1);

    int32_t v[] = {7, -3, 0, 0, 12, 7, -40};
    // longcompare reports equal values on stdout while the sort runs, so the capture has to
    // enclose the qsort call.
    testing::internal::CaptureStdout();
    std::qsort(v, 7, sizeof(int32_t), longcompare);
    const std::string said = testing::internal::GetCapturedStdout();
    const int32_t want[] = {-40, -3, 0, 0, 7, 7, 12};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(v[k], want[k]);
    // The two sevens meet at least once; the two zeros say nothing.
    EXPECT_NE(said.find("longcompare: Double value dec 7 hex 7\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("dec 0 "), std::string::npos) << said;
}

// A cubic that matches nothing of the old outline gets the control where
// its end tangents meet, unless they meet behind an end or far off: a
// straight cubic stays straight, a hooked one gets its middle's control.
TEST(BackToQq, ControlOfARefittedCubic)
{
    // Worked numbers: in the third case the start tangent runs along y = 0 and the end tangent
    // through (150,100) and (200,120) crosses it at (-100,0), so the crossing is no use. The
    // control that gives the quadratic the cubic's own middle is (3 * (c1 + c2) - start - end) /
    // 4, here (900 - 150) / 4 = 187.5 and (360 - 100) / 4 = 65.
    struct Case {
        const char *name;
        float p[8];
        float qx, qy, tol;
    } cases[] = {
        {"a quadratic's own cubic", {0, 0, 100.0f / 3, 200.0f / 3, 200.0f / 3, 200.0f / 3, 100, 0}, 50, 100, 0.01f},
        {"nearly straight, tangents nearly parallel", {0, 0, 100, 0.3f, 200, -0.29f, 300, 0}, 150, 0, 0.01f},
        {"tangents meeting behind the end", {0, 0, 100, 0, 200, 120, 150, 100}, 187.5f, 65, 0.01f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> t{12, 14, 14, 13};
        const std::vector<float> x{c.p[0], c.p[2], c.p[4], c.p[6]}, y{c.p[1], c.p[3], c.p[5], c.p[7]};
        // Both old outlines have a count of 0, so nothing can match and the control must be
        // computed; the pointers passed with them are mere placeholders.
        const int n = 4, none = 0, capacity = 16;
        std::vector<int16_t> ot(16);
        std::vector<float> ox(16), oy(16);
        int count = 0;
        ASSERT_EQ(backtoqq(&n, t.data(), x.data(), y.data(), &none, t.data(), x.data(), y.data(), &none, t.data(),
                           x.data(), y.data(), &count, ot.data(), ox.data(), oy.data(), &capacity),
                  0);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(ot[1], 14);
        EXPECT_NEAR(ox[1], c.qx, c.tol);
        EXPECT_NEAR(oy[1], c.qy, c.tol);
    }
}

// A cubic that bends with parallel end tangents has no single quadratic:
// the middle of its ends would straighten it. It goes back as two
// quadratics meeting at its middle.
TEST(BackToQq, BendWithParallelEndTangentsGoesBackInHalves)
{
    // The U has its middle at (50,75). Its first half leaves (0,0) straight up and arrives level,
    // so the tangents meet at (0,75); the second half mirrors this with (100,75). The S is cut at
    // (50,50), with controls (50,0) and (50,100).
    struct Case {
        const char *name;
        float p[8];
        std::vector<float> x, y; // the points after the start
    } cases[] = {
        {"a U", {0, 0, 0, 100, 100, 100, 100, 0}, {0, 50, 100, 100}, {75, 75, 75, 0}},
        {"an S", {0, 0, 100, 0, 0, 100, 100, 100}, {50, 50, 50, 100}, {0, 50, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> t{12, 14, 14, 13};
        const std::vector<float> x{c.p[0], c.p[2], c.p[4], c.p[6]}, y{c.p[1], c.p[3], c.p[5], c.p[7]};
        const int n = 4, none = 0;
        // Two quadratics need start, control, middle, control and end, five points. Four must give
        // 17 rather than a shortened curve.
        for (int capacity : {4, 5}) {
            std::vector<int16_t> ot(static_cast<size_t>(capacity));
            std::vector<float> ox(static_cast<size_t>(capacity)), oy(static_cast<size_t>(capacity));
            int count = 0;
            const int st = backtoqq(&n, t.data(), x.data(), y.data(), &none, t.data(), x.data(), y.data(), &none,
                                    t.data(), x.data(), y.data(), &count, ot.data(), ox.data(), oy.data(), &capacity);
            if (capacity < 5) {
                EXPECT_EQ(st, 17);
                continue;
            }
            ASSERT_EQ(st, 0);
            ASSERT_EQ(count, 5);
            EXPECT_EQ(std::vector<int16_t>(ot.begin(), ot.end()), (std::vector<int16_t>{12, 14, 13, 14, 13}));
            for (size_t k = 0; k < 4; ++k) {
                EXPECT_NEAR(ox[k + 1], c.x[k], 1e-3f) << k;
                EXPECT_NEAR(oy[k + 1], c.y[k], 1e-3f) << k;
            }
        }
    }
}

namespace {

// The segment listings name each segment's kind and its points, controls
// only for curves, numbered per listing.
TEST(PointArrays, TheSegmentListingsShowWhatBacktoqqCuts)
{
    // The same shape in both forms, a curve and a closing line: four QQ points and five BE points,
    // yet two segments each. A segment begins where the one before it ended, so (100,0) is printed
    // twice in each listing.
    const std::vector<int16_t> qt = {12, 14, 13, 13}, bt = {12, 14, 14, 13, 13};
    const std::vector<float> qx = {0, 50, 100, 0}, qy = {0, 100, 0, 0};
    const std::vector<float> bx = {0, 30, 70, 100, 0}, by = {0, 90, 90, 0, 0};
    testing::internal::CaptureStdout();
    // The listing is compared as a whole, so spelling, padding and the six decimals in the
    // expected text all have to match the printing code character for character.
    backtoqq_list_qq("old", qt.data(), qx.data(), qy.data(), int(qt.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "old QQ Segement 1 of 2, type 'CURVE'\n"
              "    qs->xa  /   qs->ya  0.000000 0.000000\n"
              "    qs->xc  /   qs->yc  50.000000 100.000000\n"
              "    qs->xe  /   qs->ye  100.000000 0.000000\n"
              "old QQ Segement 2 of 2, type 'LINE'\n"
              "    qs->xa  /   qs->ya  100.000000 0.000000\n"
              "    qs->xe  /   qs->ye  0.000000 0.000000\n");
    testing::internal::CaptureStdout();
    backtoqq_list_be("new", bt.data(), bx.data(), by.data(), int(bt.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "new BE Segement 1 of 2, type 'CURVE'\n"
              "    bs->xa  /   bs->ya  0.000000 0.000000\n"
              "    bs->xc1 /   bs->yc1 30.000000 90.000000\n"
              "    bs->xc2 /   bs->yc2 70.000000 90.000000\n"
              "    bs->xe  /   bs->ye  100.000000 0.000000\n"
              "new BE Segement 2 of 2, type 'LINE'\n"
              "    bs->xa  /   bs->ya  100.000000 0.000000\n"
              "    bs->xe  /   bs->ye  0.000000 0.000000\n");
    testing::internal::CaptureStdout();
    // With a count of 0 nothing is printed, not even a heading, although the arrays hold points.
    backtoqq_list_be("none", bt.data(), bx.data(), by.data(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
