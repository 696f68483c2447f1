// The interpreter's memory module: counters and report, copies, resizing, the private arena,
// 32-bit block sizes and failing allocations.
#include "psfixtures.h"

#include <cstring>
#include <vector>

TEST(VmUtil, CountersAndReport)
{
    VmBalance balance;
    // A report prints the change since the report before it, so this call sets the mark. The
    // checks below are relative to base because the counters may already hold something.
    VM_Report();
    const int64_t base = VM_Bytes_Used(), peakBefore = VM_Bytes_Peak();
    void *a = VM_Alloc(100, nullptr);
    void *b = VM_Alloc(50, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(static_cast<unsigned char *>(a)[99], 0);
    VM_Free(100, a, nullptr);
    EXPECT_EQ(VM_Bytes_Used() - base, 50);
    // Both blocks were held at once, 100 + 50, but the peak moves only if that passes the earlier
    // high, and freeing does not lower it.
    EXPECT_EQ(VM_Bytes_Peak(), std::max<int64_t>(peakBefore, base + 150));
    testing::internal::CaptureStdout();
    VM_Report();
    VM_Report();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string used = std::to_string(base + 50), peak = std::to_string(VM_Bytes_Peak());
    EXPECT_EQ(out, "Used memory by VM_UTIL : " + used + " 50 (max: " + peak + ")\n" +
                       "Used memory by VM_UTIL : " + used + " 0 (max: " + peak + ")\n");
    VM_Free(50, b, nullptr);
}

TEST(VmUtil, NothingForBadSizesOrBlocks)
{
    VmBalance balance;
    const int64_t used = VM_Bytes_Used();
    for (int32_t size : {0, -1, INT32_MIN})
        EXPECT_EQ(VM_Alloc(size, nullptr), nullptr) << size;
    VM_Free(10, nullptr, nullptr);
    char local[4];
    // local is not a block of the module, so the size alone has to stop these calls before the
    // pointer is used.
    VM_Free(0, local, nullptr);
    VM_Free(-5, local, nullptr);
    EXPECT_EQ(VM_Bytes_Used(), used);
}

TEST(VmUtil, ReallocKeepsTheCommonPart)
{
    VmBalance balance;
    struct Case {
        int32_t from, to;
        std::vector<int> expect;
    } cases[] = {
        {8, 4, {1, 2, 3, 4}},
        {4, 8, {1, 2, 3, 4, 0, 0, 0, 0}},
        {4, 0, {}},
    };
    for (const Case &c : cases) {
        unsigned char *p = static_cast<unsigned char *>(VM_Alloc(c.from, nullptr));
        // Numbering from 1 keeps the carried-over bytes apart from the zeros expected in the grown
        // part.
        for (int i = 0; i < c.from; ++i)
            p[i] = static_cast<unsigned char>(i + 1);
        VM_Resize(c.from, c.to, &p, nullptr);
        if (c.expect.empty()) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_EQ(p[i], c.expect[i]) << c.from << "->" << c.to << " at " << i;
        VM_Free(c.to, p, nullptr);
    }
}

TEST(VmUtil, CopyFillAndAppend)
{
    VmBalance balance;
    struct Case {
        int32_t n, size;
        const char *expect;
    } cases[] = {{10, 4, "abcd"}, {0, 4, "xxxx"}, {2, 5, "abxxx"}};
    for (const Case &c : cases) {
        char dest[8] = {};
        VM_Copy_Fill(c.n, "abcdefghij", 'x', c.size, dest);
        EXPECT_EQ(std::string(dest, size_t(c.size)), c.expect) << c.n << " " << c.size;
    }
    // Overlapping source and destination.
    char buf[8] = "abcdefg";
    // The copy reads indices 2 to 5 and the fill writes 4 and 5, so "cdef" must be moved before
    // the dashes go in.
    VM_Copy_Fill(4, buf + 2, '-', 6, buf);
    EXPECT_EQ(std::string(buf, 6), "cdef--");

    void *block = nullptr;
    int32_t used = 0;
    VM_Append("abc", 3, &block, &used, nullptr);
    // The test sets the count itself after each call. The second append starts at byte 3 and
    // leaves 5 bytes, the size that VM_Free is given.
    used = 3;
    VM_Append("de", 2, &block, &used, nullptr);
    used = 5;
    EXPECT_EQ(std::string(static_cast<char *>(block), 5), "abcde");
    VM_Free(used, block, nullptr);
}

TEST(VmUtil, PrivateArena)
{
    VmBalance balance;
    VM_Heap heap = nullptr;
    ASSERT_TRUE(VM_Create_Heap(&heap, 4096));
    // The mark is taken once the arena exists and is reached again after its destruction, so the
    // counter follows the blocks handed out and not the arena's own 4096 bytes.
    const int64_t used = VM_Bytes_Used();
    void *a = VM_Alloc(64, heap);
    void *b = VM_Alloc(32, heap);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(VM_Bytes_Used() - used, 96);
    testing::internal::CaptureStdout();
    VM_Check_Heap(heap);
    VM_Free(64, a, heap);
    // A block the arena never gave out is refused and counts nothing.
    char foreign[64];
    VM_Free(64, foreign + 32, heap);
    const std::string out = testing::internal::GetCapturedStdout();
    // One signal in all: the check and the valid free print nothing, so the line comes from the
    // foreign block.
    EXPECT_EQ(out, "LIB_Signal -> 0\n");
    EXPECT_EQ(VM_Bytes_Used() - used, 32);
    // Destroying the arena frees what it still holds.
    ASSERT_TRUE(VM_Destroy_Heap(&heap));
    EXPECT_EQ(heap, nullptr);
    EXPECT_EQ(VM_Bytes_Used(), used);
    VM_Heap empty = nullptr;
    EXPECT_TRUE(VM_Destroy_Heap(&empty));
}

// A product above INT32_MAX or a negative count gives -1. VM_Alloc returns null for negative
// sizes, so handing the result on yields no block instead of one that is too short.
TEST(VmUtil, BlockSizesAre32Bit)
{
    struct Case {
        int64_t count, size, expect;
    } cases[] = {
        {0, 8, 0},
        {10, 8, 80},
        {(int64_t(1) << 29) + 1, 8, -1}, // 2^32 + 8 bytes, never 8
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MAX, 2, -1},
        {-1, 8, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VM_Array_Size(c.count, c.size), c.expect) << c.count << " x " << c.size;
}

TEST(VmUtil, AFailedAllocationReportsAndSignals)
{
    VmBalance balance;
    // With 1 the very next allocation fails. It prints the usage report as well as the signal,
    // which is why the output is searched for both.
    VM_Set_Fail_After(1);
    testing::internal::CaptureStdout();
    void *p = VM_Alloc(16, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(VM_Failures(), 1);
    EXPECT_NE(out.find("Used memory by VM_UTIL : "), std::string::npos);
    EXPECT_NE(out.find("LIB_Signal -> 0\n"), std::string::npos);
}
