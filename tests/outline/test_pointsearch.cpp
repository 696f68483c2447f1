/*
 * Runs the search kernels on small hand-made point arrays: stepping round a closed contour,
 * finding the nearest point or the nearest flagged one, finding the contour that holds an index,
 * and comparing two points. Most tests are tables of arguments and wanted results. Only the
 * contour lookup needs preparation: tableOf has contourtable build the table that pointcontour
 * then reads.
 */
#include "pointarrayfixture.h"
#include "rwbkernels.h"
#include "rwbpointsearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The search reads only the addresses and counts of the table.
std::vector<int16_t> tableOf(const PointArrays &p)
{
    const int n = p.count(), words = 32;
    std::vector<int16_t> table(words);
    // Starts at a value other than success, so a kernel that does not write its status is noticed.
    int status = -1;
    contourtable(p.types.data(), &n, table.data(), &words, &status);
    EXPECT_EQ(status, 0);
    return table;
}

} // namespace

TEST(PointSearch, CyclicNeighbours)
{
    // The contour 3..7 has four different points, 3 to 6, and 7 repeats 3. A step back from 4
    // therefore gives 7, not 3, and one back from 3 gives 6, passing over the repeat. Bad
    // arguments print a message and return last, even where last is less than first.
    struct Case {
        int first, last, direction, k, next;
        const char *printed;
    } cases[] = {
        {3, 7, 1, 3, 4, ""},  {3, 7, 1, 5, 6, ""},  {3, 7, 1, 6, 7, ""},
        {3, 7, 1, 7, 4, ""}, // the closing point stands for the first
        {3, 7, -1, 4, 7, ""}, {3, 7, -1, 3, 6, ""}, {3, 7, -1, 7, 6, ""},
        {3, 7, -1, 6, 5, ""}, {3, 3, 1, 3, 3, ""},  {3, 3, -1, 3, 3, ""},
        {0, 1, 1, 0, 1, ""},  {0, 1, -1, 1, 0, ""},
        {3, 7, 1, 8, 7, "nextind.c bad index 8 3 7\n"},
        {3, 7, -1, 2, 7, "nextind.c bad index 2 3 7\n"},
        {7, 3, 1, 5, 3, "nextind.c bad index 5 7 3\n"},
        {3, 7, 2, 5, 7, "nextind.c bad function switch 2\n"},
        {3, 7, 0, 5, 7, "nextind.c bad function switch 0\n"},
    };
    for (const Case &c : cases) {
        // The messages go to standard output, so it is captured round each call. The empty text of
        // a good row also proves that nothing was printed.
        testing::internal::CaptureStdout();
        const int next = nextind(c.first, c.last, c.direction, c.k);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(next, c.next) << c.first << ".." << c.last << " dir " << c.direction << " k "
                                << c.k;
    }
}

TEST(PointSearch, WalkingRoundAContourVisitsEveryPointOnce)
{
    for (int direction : {1, -1}) {
        std::vector<int> seen(10, 0);
        int k = 2;
        for (int step = 0; step < 5; ++step) {
            // Forwards from 2 the walk is 3, 4, 5, 6, 7; backwards it is 6, 5, 4, 3, 7. Index 7 is
            // counted as 2, so both directions end where they began.
            k = nextind(2, 7, direction, k);
            ++seen[k == 7 ? 2 : k];
        }
        EXPECT_EQ(k == 7 ? 2 : k, 2) << direction;
        for (int p = 2; p < 7; ++p)
            EXPECT_EQ(seen[p], 1) << direction << " point " << p;
    }
}

TEST(PointSearch, NearestPoint)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<int16_t> types = {12, 14, 13, 13, 12, -5};
    // Point 4 has a NaN coordinate. Comparisons with its distance are false, so it must not win,
    // nor keep point 5 behind it from being found.
    const std::vector<float> x = {0, 10, 10, -10, nan, 40};
    const std::vector<float> y = {0, 0, 10, 0, 0, 40};
    struct Case {
        float px, py;
        int index;
        float dist;
    } cases[] = {
        {9, 1, 1, std::sqrt(2.0f)},
        {0, 0, 0, 0},
        {0, 5, 0, 5},
        {0, -0.5f, 0, 0.5f},
        {10, 5, 1, 5}, // points 1 and 2 equally near: the lower index wins
        {-5, 0, 0, 5}, // points 0 and 3 equally near
        {41, 40, 5, 1}, // negative types take part
    };
    for (const Case &c : cases) {
        float dist = -1;
        EXPECT_EQ(nearestpoint(int(x.size()), types.data(), x.data(), y.data(), c.px, c.py, &dist),
                  c.index)
            << c.px << "," << c.py;
        EXPECT_FLOAT_EQ(dist, c.dist);
    }
    // Beyond the search radius nothing is found.
    float dist = 0;
    // Only the first four points are passed here. From x = 31700 the nearest, (10, 0), is 31690
    // away and out of reach; from 31600 it is 31590 away and is found. A miss still writes dist.
    EXPECT_EQ(nearestpoint(4, types.data(), x.data(), y.data(), 31700, 0, &dist), -1);
    EXPECT_GT(dist, 31622.0f);
    EXPECT_EQ(nearestpoint(4, types.data(), x.data(), y.data(), 31600, 0, &dist), 1);
    EXPECT_EQ(nearestpoint(0, types.data(), x.data(), y.data(), 0, 0, &dist), -1);
    EXPECT_EQ(nearestpoint(-3, types.data(), x.data(), y.data(), 0, 0, &dist), -1);
    EXPECT_EQ(nearestpoint(4, types.data(), x.data(), y.data(), nan, 0, &dist), -1);
}

TEST(PointSearch, NearestSelected)
{
    const std::vector<int16_t> types = {12, 14, 14, 13};
    const std::vector<float> x = {0, 10, 20, 30};
    const std::vector<float> y = {0, 0, 0, 0};
    // From 11, point 1 is nearest at a distance of 1. Without its flag the choice falls on point 0
    // at 11, since point 3 is 19 away.
    struct Case {
        std::vector<int32_t> flags;
        float px;
        int index;
    } cases[] = {
        {{1, 1, 1, 1}, 11, 1}, {{1, 0, 0, 1}, 11, 0}, {{0, 0, 0, 1}, 11, 3},
        {{0, -1, 2, 0}, 15, 1}, // any non-zero flag selects; ties go to the lower index
        {{0, 0, 0, 0}, 11, -1},
    };
    for (const Case &c : cases) {
        float dist = -1;
        EXPECT_EQ(nearestselected(c.flags.data(), 4, types.data(), x.data(), y.data(), c.px, 0,
                                  &dist),
                  c.index)
            << c.px;
    }
    float dist = -1;
    EXPECT_EQ(nearestselected(nullptr, 4, types.data(), x.data(), y.data(), 0, 0, &dist), -1);
}

TEST(PointSearch, ContourOfAPoint)
{
    PointArrays p;
    p.add(13, 50, 50); // a point before the first contour belongs to none
    p.square(0, 0, 10).square(20, 0, 5);
    const std::vector<int16_t> table = tableOf(p);
    // Point 0 stands alone, so the squares take 1 to 5 and 6 to 10, closing points included, and
    // 11 is already past the end. The outputs are set to -7 before each call, and a failed lookup
    // must leave them so.
    struct Case {
        int k, status, first, last, contour;
    } cases[] = {
        {0, 1, -7, -7, -7}, {1, 0, 1, 5, 0},     {5, 0, 1, 5, 0},     {6, 0, 6, 10, 1},
        {10, 0, 6, 10, 1},  {11, 1, -7, -7, -7}, {-1, 1, -7, -7, -7},
    };
    for (const Case &c : cases) {
        int first = -7, last = -7, contour = -7;
        EXPECT_EQ(pointcontour(c.k, table.data(), &first, &last, &contour), c.status) << c.k;
        EXPECT_EQ(first, c.first) << c.k;
        EXPECT_EQ(last, c.last) << c.k;
        EXPECT_EQ(contour, c.contour) << c.k;
    }
    int first = -7, last = -7, contour = -7;
    const std::vector<int16_t> empty = tableOf(PointArrays());
    EXPECT_EQ(pointcontour(0, empty.data(), &first, &last, &contour), 1);
    EXPECT_EQ(pointcontour(0, nullptr, &first, &last, &contour), 1);
}

TEST(PointSearch, SamePoint)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> x = {1, 1, 1, 1.0001f, nan, nan, 0.0f, -0.0f};
    const std::vector<float> y = {2, 2, 3, 2, 0, 0, 0, 0};
    // Equality is exact and by value: 1.0001 differs from 1, two NaNs do not match, and 0 equals
    // -0.
    struct Case {
        int i, j, same;
    } cases[] = {{0, 1, 1}, {0, 0, 1}, {0, 2, 0}, {0, 3, 0}, {4, 5, 0}, {6, 7, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(samepoint(x.data(), y.data(), c.i, c.j), c.same) << c.i << "," << c.j;
}
