/*
 * Checks the SFNT number helpers against fixed values: fixed-point conversion, four-byte tags, and
 * two 16-bit halves packed into one 32-bit number.
 */
#include <gtest/gtest.h>

#include "sfntnum.h"

#include <cstring>

TEST(SfntNum, FixedPointConversionsClampAndTruncate)
{
    // 2.5 and -3.0 lie outside the range and clamp to its ends; 0.00003 * 16384 is about 0.49,
    // which truncates to 0.
    struct { double x; int expected; } f2dot14[] = {
        {2.5, 0x7FFF}, {-3.0, -32768}, {1.0, 16384}, {-0.5, -8192}, {0.00003, 0},
    };
    for (auto &c : f2dot14)
        EXPECT_EQ(ttDoubleToF2Dot14(c.x), c.expected) << c.x;
    struct { double x; int expected; } fixed[] = {
        {1.5, 0x00018000}, {1e9, 0x7FFFFFFF}, {-1e9, int(0x80000000)}, {-1.5, -98304},
    };
    for (auto &c : fixed)
        EXPECT_EQ(ttDoubleToFixed(c.x), c.expected) << c.x;
    EXPECT_DOUBLE_EQ(ttF2Dot14ToDouble(0xC000), -1.0);
    EXPECT_DOUBLE_EQ(ttFixedToDouble(0x00018000), 1.5);
}

TEST(SfntNum, TagsAreBlankPaddedAndRoundTrip)
{
    char buf[5];
    EXPECT_EQ(SfntStringToTag("cvt"), 0x63767420u);
    EXPECT_EQ(SfntStringToTag(nullptr), 0x20202020u);
    EXPECT_EQ(SfntStringToTag("OS/2xyz"), 0x4F532F32u);
    EXPECT_STREQ(SfntTagToString(0x68656164u, buf), "head");
    EXPECT_EQ(SfntStringToCode("a"), 0x6120);
    EXPECT_LT(SfntCompareTags(SfntStringToTag("GPOS"), SfntStringToTag("cmap"), 0), 0);
    // Read as signed numbers the first tag would be the smaller, so tags must compare unsigned.
    EXPECT_GT(SfntCompareTags(0xFF000000u, 0x01000000u, 0), 0);
}

TEST(SfntNum, UInt16PairsRefuseOversizedHalves)
{
    uint32_t hi = 3, lo = 4;
    int32_t out = -1;
    ttMakeUInt16Pair(&hi, &lo, &out);
    // The first half goes on top: 3 * 65536 + 4 = 196612.
    EXPECT_EQ(out, 196612);
    hi = 0x10000;
    lo = 1;
    ttMakeUInt16Pair(&hi, &lo, &out);
    EXPECT_EQ(out, 0);
}
