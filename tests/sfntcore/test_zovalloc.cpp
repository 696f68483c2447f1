/*
 * Pins down what the allocation and exact file input/output helpers return at their edges: size 0,
 * negative sizes, null arguments, forced failures and short reads. Failures are forced through
 * zovSetAllocFailAfter, a setting that outlasts the call, so the tests share a fixture that turns
 * it off after each one.
 */
#include <gtest/gtest.h>

#include "zovalloc.h"

#include <cstring>
#include <string>

namespace {

// TearDown runs even when an ASSERT has ended the test early, so a hook still on cannot make the
// next test's allocations fail.
struct AllocHookOff : ::testing::Test {
    void TearDown() override { zovSetAllocFailAfter(-1); }
};

bool allZero(const void *p, size_t n)
{
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

} // namespace

TEST_F(AllocHookOff, ZovmallocGivesZeroedBlocksAndReportsFailures)
{
    for (int size : {0, 1, 4096}) {
        void *p = zovmalloc(size);
        ASSERT_NE(p, nullptr) << size;
        // Size 0 is served as one byte, so that one byte is checked.
        EXPECT_TRUE(allZero(p, size_t(size == 0 ? 1 : size))) << size;
        free(p);
    }

    // The message carries the size after the 0 -> 1 adjustment.
    struct { int size; bool failHook; const char *message; } failures[] = {
        {-5, false, "<zovmalloc> malloc failed for -5 bytes\n"},
        {0, true, "<zovmalloc> malloc failed for 1 bytes\n"},
        {64, true, "<zovmalloc> malloc failed for 64 bytes\n"},
    };
    for (auto &c : failures) {
        // With 0 the very next allocation fails. The -5 row leaves the hook off to show that the
        // size alone is refused.
        zovSetAllocFailAfter(c.failHook ? 0 : -1);
        ::testing::internal::CaptureStderr();
        void *p = zovmalloc(c.size);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(p, nullptr) << c.size;
        EXPECT_EQ(err, c.message);
    }
}

TEST_F(AllocHookOff, ZovfreeNullsThePointerAndReturnsIt)
{
    void *p = nullptr;
    EXPECT_EQ(zovfree(&p), nullptr);
    EXPECT_EQ(zovfree(static_cast<void **>(nullptr)), nullptr);

    p = zovmalloc(8);
    // The return value tells whether there was a block to free: the argument itself if so, null if
    // the pointer was already null.
    EXPECT_EQ(zovfree(&p), &p);
    EXPECT_EQ(p, nullptr);

    char *s = static_cast<char *>(zovmalloc(4));
    EXPECT_EQ(zovfree(&s), &s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(zovfree(&s), nullptr);
}

TEST_F(AllocHookOff, TtCallocIsSilentAndNeverConfusesEmptyWithFailure)
{
    void *p = ttCalloc(0);
    EXPECT_NE(p, nullptr);
    free(p);
    p = ttCalloc(12);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(p, 12));
    free(p);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ttCalloc(-1), nullptr);
    zovSetAllocFailAfter(0);
    EXPECT_EQ(ttCalloc(16), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(AllocHookOff, FailHookCountsEveryAllocatorAndZovreallocKeepsTheBlock)
{
    // Two allocations succeed whichever function makes them; the third, a zovrealloc, fails and
    // leaves the old block valid and still owned by a.
    zovSetAllocFailAfter(2);
    void *a = zovmalloc(4);
    void *b = ttCalloc(4);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    static_cast<char *>(a)[0] = 'x';
    // Stays failing until turned off.
    EXPECT_EQ(zovrealloc(a, 64), nullptr);
    EXPECT_EQ(ttCalloc(4), nullptr);
    EXPECT_EQ(static_cast<char *>(a)[0], 'x');
    zovSetAllocFailAfter(-1);
    void *grown = zovrealloc(a, 64);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<char *>(grown)[0], 'x');
    // The successful zovrealloc took over the block of a, so only grown may be freed.
    free(grown);
    free(b);
}

TEST_F(AllocHookOff, ExactReadsAndWrites)
{
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    const char data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ttWriteExact(f, data, 10), 0);
    EXPECT_EQ(ttWriteExact(f, data, -1), 1);
    // C requires a repositioning call between writing and reading on one stream.
    rewind(f);

    char buf[16] = {};
    struct { int length; int expected; } reads[] = {
        {4, 0},  // 6 bytes left after this
        {0, 0},
        {-1, 1},
        {10, 1}, // fewer left than asked
    };
    for (auto &c : reads)
        EXPECT_EQ(ttReadExact(f, buf, c.length), c.expected) << c.length;
    // The short read still took the 6 bytes that were left.
    EXPECT_EQ(memcmp(buf, "456789", 6), 0);
    fclose(f);

    EXPECT_EQ(ttReadExact(nullptr, buf, 1), 1);
    EXPECT_EQ(ttWriteExact(nullptr, data, 1), 1);

    // A stream opened for reading refuses every write.
    char mem[4] = {};
    FILE *ro = fmemopen(mem, sizeof mem, "r");
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(ttWriteExact(ro, data, 4), 1);
    fclose(ro);
}
