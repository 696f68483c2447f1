#include "growablevaluelist.h"

#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A list filled with count entries that tell their index.
struct OwnedList {
    StemRangeList list{};
    explicit OwnedList(int capacity)
    {
        list.capacity = capacity;
        list.count = capacity;
        list.first = static_cast<double *>(std::malloc(sizeof(double) * size_t(capacity + 1)));
        list.second = static_cast<double *>(std::malloc(sizeof(double) * size_t(capacity + 1)));
        list.codes = static_cast<int *>(std::malloc(sizeof(int) * size_t(capacity + 1)));
        for (int k = 0; k < capacity; ++k) {
            list.first[k] = k + 0.25;
            list.second[k] = -k;
            list.codes[k] = 1000 + k;
        }
    }
    ~OwnedList()
    {
        zovSetAllocFailAfter(-1);
        zovfree(&list.first);
        zovfree(&list.second);
        zovfree(&list.codes);
    }
    // Every entry up to the capacity can be written and the first kept
    // entries still hold their values.
    void expectUsable(int kept) const
    {
        for (int k = 0; k < kept; ++k) {
            ASSERT_EQ(list.first[k], k + 0.25) << k;
            ASSERT_EQ(list.second[k], -k) << k;
            ASSERT_EQ(list.codes[k], 1000 + k) << k;
        }
        for (int k = kept; k < list.capacity; ++k) {
            list.first[k] = list.second[k] = 1;
            list.codes[k] = 1;
        }
    }
};

} // namespace

TEST(GrowableValueList, EachCallAddsFiftyEntriesAndKeepsTheValues)
{
    struct Case {
        int capacity, calls, grown;
    } cases[] = {{0, 1, 50}, {3, 1, 53}, {50, 2, 150}, {120, 3, 270}};
    for (const Case &c : cases) {
        OwnedList owned(c.capacity);
        for (int k = 0; k < c.calls; ++k)
            ASSERT_EQ(growpairs(&owned.list), 0) << c.capacity;
        EXPECT_EQ(owned.list.capacity, c.grown) << c.capacity;
        EXPECT_EQ(owned.list.count, c.capacity) << "the count is the caller's";
        owned.expectUsable(c.capacity);
    }
}

TEST(GrowableValueList, OutOfMemoryKeepsAConsistentList)
{
    // The code array grows first, then the two value arrays: failing at each
    // of the three leaves the old capacity, which every array still holds.
    for (int succeeding = 0; succeeding < 3; ++succeeding) {
        OwnedList owned(40);
        zovSetAllocFailAfter(succeeding);
        EXPECT_EQ(growpairs(&owned.list), 1004) << succeeding;
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(owned.list.capacity, 40) << succeeding;
        owned.expectUsable(40);
        EXPECT_EQ(growpairs(&owned.list), 0) << "a later growth succeeds";
        EXPECT_EQ(owned.list.capacity, 90);
        owned.expectUsable(40);
    }
    OwnedList full(1);
    full.list.capacity = 2147483647 - 10;
    EXPECT_EQ(growpairs(&full.list), 1004) << "a capacity beyond int";
    EXPECT_EQ(full.list.capacity, 2147483647 - 10);
}
