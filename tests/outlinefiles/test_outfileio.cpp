/*
 * Exercises a file layer whose operations can be told to fail, be refused by a hook, or take the
 * date from a replaced clock, while working on real temporary files. Failure plans, counters, hook
 * and clock are set through free functions and outlive a single call, so the fixture puts them all
 * back after each test. The longest test follows a replacement file through its whole path:
 * created beside the target, written, closed, renamed over it, then read back through raw
 * descriptors.
 */
#include <gtest/gtest.h>

#include "outfileio.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

struct FileLayerTest : ::testing::Test {
    // Runs after a failed ASSERT as well, so a planned failure can't reach the next test.
    void TearDown() override
    {
        outfile_reset_failures();
        outfile_set_hook(nullptr, nullptr);
        outfile_set_clock(nullptr);
    }
};

// The n-th operation of a kind fails, the ones before and (unless asked)
// after it go through.
TEST_F(FileLayerTest, NthOperationFails)
{
    struct Case {
        int n;
        bool everyLater;
        const char *expected; // outcome of four writes, '1' = written
    } cases[] = {
        {1, false, "0111"},
        {3, false, "1101"},
        {2, true, "1000"},
        {0, false, "1111"},
    };
    for (const Case &c : cases) {
        // The count for n starts here; without the reset, writes of the previous case would be
        // included and the expected 4 would be wrong.
        outfile_reset_failures();
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        outfile_fail_nth(OUTFILE_OP_WRITE, c.n, c.everyLater);
        std::string got;
        for (int i = 0; i < 4; ++i)
            got += outfile_write("ab", 1, 2, f) == 2 ? '1' : '0';
        EXPECT_EQ(got, c.expected) << c.n;
        // Refused writes count too: {2, true} writes only once but still counts 4.
        EXPECT_EQ(outfile_count(OUTFILE_OP_WRITE), 4);
        fclose(f);
    }
}

TEST_F(FileLayerTest, HookSeesPathAndRefuses)
{
    // Static, because a lambda passed as a plain function pointer can't capture a local variable.
    static std::string seen;
    outfile_set_hook([](OutFileOp op, const char *path, void *) {
        if (op == OUTFILE_OP_OPEN && path)
            seen = path;
        // A nonzero result refuses the operation, which the caller sees as a null file.
        return op == OUTFILE_OP_OPEN ? 1 : 0;
    }, nullptr);
    EXPECT_EQ(outfile_open("/tmp/never-opened", "rb"), nullptr);
    EXPECT_EQ(seen, "/tmp/never-opened");
}

TEST_F(FileLayerTest, ReplacementBesideTarget)
{
    char target[] = "/tmp/kyvioXXXXXX";
    const int fd = mkstemp(target);
    ASSERT_GE(fd, 0);
    FILE *old = fdopen(fd, "wb");
    fputs("old", old);
    fclose(old);
    // A replacement keeps the permission bits of the file it replaces.
    ASSERT_EQ(chmod(target, 0644), 0);

    char temp[512];
    FILE *f = outfile_create_beside(target, temp, sizeof temp);
    ASSERT_NE(f, nullptr);
    struct stat st;
    ASSERT_EQ(stat(temp, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The temporary name starts with the full target path, so both lie in the same directory.
    EXPECT_EQ(std::string(temp).rfind(target, 0), 0u);
    EXPECT_EQ(outfile_write("new!", 1, 4, f), 4u);
    EXPECT_EQ(outfile_close(f), 0);

    // Only the first rename fails. The temporary file has to survive that, or the second attempt
    // would have nothing to move.
    outfile_fail_nth(OUTFILE_OP_RENAME, 1, false);
    EXPECT_NE(outfile_rename(temp, target), 0);
    EXPECT_TRUE(outfile_exists(temp));
    EXPECT_EQ(outfile_rename(temp, target), 0);
    EXPECT_FALSE(outfile_exists(temp));

    const int raw = outfile_raw_open(target);
    ASSERT_GE(raw, 0);
    EXPECT_EQ(outfile_raw_size(raw), 4);
    // Four of the eight bytes are filled; the zeros behind them end the string for the comparison.
    char text[8] = {};
    EXPECT_EQ(outfile_raw_read(raw, text, sizeof text), 4);
    EXPECT_STREQ(text, "new!");
    outfile_raw_close(raw);
    EXPECT_EQ(outfile_remove(target), 0);
}

TEST_F(FileLayerTest, ClockCanBeFixedOrGiveNone)
{
    int d = 0, m = 0, y = 0;
    outfile_set_clock([](int *day, int *month, int *year) {
        *day = 29;
        *month = 2;
        *year = 2024;
        return true;
    });
    EXPECT_TRUE(outfile_today(&d, &m, &y));
    // Packs the date into one number: 29 * 10000 + 2 * 100 + 24 = 290224.
    EXPECT_EQ(d * 10000 + m * 100 + (y - 2000), 290224);
    outfile_set_clock([](int *, int *, int *) { return false; });
    EXPECT_FALSE(outfile_today(&d, &m, &y));
    // Null brings back the real clock.
    outfile_set_clock(nullptr);
    EXPECT_TRUE(outfile_today(&d, &m, &y));
    EXPECT_GE(y, 2024);
}

} // namespace
