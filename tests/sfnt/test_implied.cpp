/*
 * Runs ttInsertImpliedPoints over small point lists and checks the points it adds, its refusals
 * and its by-reference form. pointsOf builds parallel type, x and y arrays with spare room, the
 * call changes them in place and raises the count, and the tests compare the outcome. Tests that
 * limit memory share the countdown behind zovSetAllocFailAfter, so they set it just before the
 * call and put it back to -1 afterwards.
 */
#include "sfntimplied.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Points {
    std::vector<int16_t> types;
    std::vector<float> x, y;
};

// Points at x = 10 * k, y = 100 + k with room for capacity entries.
Points pointsOf(std::initializer_list<int16_t> types, size_t capacity)
{
    Points p;
    p.types.assign(types);
    for (size_t k = 0; k < p.types.size(); ++k) {
        p.x.push_back(float(10 * k));
        p.y.push_back(float(100 + k));
    }
    // The cases use -1 neither as a type nor as a coordinate, so a slot past the result that no
    // longer holds it has been written to.
    p.types.resize(capacity, -1);
    p.x.resize(capacity, -1);
    p.y.resize(capacity, -1);
    return p;
}

struct Expected {
    int16_t type;
    float x, y;
};

TEST(ImpliedPoints, MidpointsGoBetweenControlPointsWithinEachContour)
{
    // In these cases a 12 followed directly by 14 gets a midpoint only if its contour also ends on
    // 14: {12, 14, 13, 14} gains (5, 100.5), halfway between (0, 100) and (10, 101), while {12,
    // 14, 14, 13} gains nothing there.
    const struct {
        const char *name;
        std::initializer_list<int16_t> types;
        std::vector<Expected> result;
    } cases[] = {
        {"two controls in a row", {12, 14, 14, 13}, {{12, 0, 100}, {14, 10, 101}, {13, 15, 101.5f}, {14, 20, 102}, {13, 30, 103}}},
        {"contour ending on a control", {12, 14, 13, 14}, {{12, 0, 100}, {13, 5, 100.5f}, {14, 10, 101}, {13, 20, 102}, {14, 30, 103}}},
        {"no point across contours", {12, 13, 14, 14, 12, 14, 13},
         {{12, 0, 100}, {13, 10, 101}, {14, 20, 102}, {13, 25, 102.5f}, {14, 30, 103}, {12, 40, 104}, {14, 50, 105}, {13, 60, 106}}},
        {"none after the very last point", {12, 14, 14},
         {{12, 0, 100}, {13, 5, 100.5f}, {14, 10, 101}, {13, 15, 101.5f}, {14, 20, 102}}},
        {"other types are copied", {12, 7, 14, 14}, {{12, 0, 100}, {7, 10, 101}, {14, 20, 102}, {13, 25, 102.5f}, {14, 30, 103}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Points p = pointsOf(c.types, 16);
        int count = int(c.types.size());
        const int capacity = 16;
        ASSERT_EQ(ttInsertImpliedPoints(&count, p.types.data(), p.x.data(), p.y.data(), &capacity), 0);
        // Has to stop the test on a mismatch, since count indexes c.result below.
        ASSERT_EQ(count, int(c.result.size()));
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(p.types[k], c.result[k].type) << k;
            EXPECT_FLOAT_EQ(p.x[k], c.result[k].x) << k;
            EXPECT_FLOAT_EQ(p.y[k], c.result[k].y) << k;
        }
        EXPECT_EQ(p.types[count], -1) << "nothing written past the result";
    }
}

// Refusals leave arrays and count exactly as they were.
TEST(ImpliedPoints, RefusalsLeaveThePointsUntouched)
{
    // Four points need five slots here, so 4 is one short. With failAfter 1 the first allocation
    // succeeds and the next one fails.
    const struct {
        const char *name;
        int capacity;
        int failAfter;
        int status;
    } cases[] = {
        {"capacity one short", 4, -1, 2},
        {"no memory", 16, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Points p = pointsOf({12, 14, 14, 13}, 16);
        const Points before = p;
        int count = 4;
        zovSetAllocFailAfter(c.failAfter);
        const int status = ttInsertImpliedPoints(&count, p.types.data(), p.x.data(), p.y.data(), &c.capacity);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(count, 4);
        EXPECT_EQ(p.types, before.types);
        EXPECT_EQ(p.x, before.x);
        EXPECT_EQ(p.y, before.y);
    }
}

TEST(ImpliedPoints, EmptyListAndByReferenceForm)
{
    // With no points the arrays are not needed, so null pointers and a capacity of 0 are accepted.
    int count = 0;
    const int capacity = 0;
    EXPECT_EQ(ttInsertImpliedPoints(&count, nullptr, nullptr, nullptr, &capacity), 0);
    EXPECT_EQ(count, 0);

    Points p = pointsOf({12, 14, 14, 13}, 5);
    int16_t *types = p.types.data();
    float *x = p.x.data();
    float *y = p.y.data();
    count = 4;
    const int room = 5;
    int status = -1;
    ttInsertImpliedPointsByRef(&count, &types, &x, &y, &room, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(p.types[2], 13);
}

} // namespace

// A count whose doubled points would not fit an int of bytes is refused
// before anything is allocated.
TEST(ImpliedPoints, CountTooLargeForTheWorkArraysAsksForNoMemory)
{
    // 0x10000000 points doubled are 0x20000000, and at 4 bytes each 0x80000000 bytes, one more
    // than an int holds. The arrays have only 4 entries, so the refusal must also come before the
    // points are walked.
    Points p = pointsOf({12, 14, 14, 13}, 4);
    int count = 0x10000000;
    const int capacity = 4;
    zovSetAllocFailAfter(1);
    const int status = ttInsertImpliedPoints(&count, p.types.data(), p.x.data(), p.y.data(), &capacity);
    // The one allocation allowed is still there.
    void *probe = zovmalloc(1);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(count, 0x10000000);
    EXPECT_NE(probe, nullptr);
    zovfree(&probe);
}
