/*
 * Tests an output buffer that collects a table in numbered segments and joins them in number
 * order, whatever order they were written in. Bytes are put, reserved and committed, or only
 * counted; ttOutBufferFinish then resolves the offsets between segments, and the result is looked
 * at or taken out as one block. Buffer owns the handle in each test, while the block that is taken
 * belongs to the caller.
 */
#include <gtest/gtest.h>

#include "ttoutbuffer.h"

#include <cstdlib>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

struct Buffer {
    ttOutBuffer *b = ttOutBufferNew();
    ~Buffer() { ttOutBufferDelete(&b); }
};

// Segment -1 stands for the whole table. The length reported is the unpadded one, but the block is
// readable up to the next multiple of four, so 10 gives (10 + 3) & ~3 = 12 bytes. The caller has
// to free the block.
Bytes taken(ttOutBuffer *b, uint32_t *length)
{
    uint8_t *data = nullptr;
    ttOutBufferTake(b, -1, &data, length);
    const uint32_t padded = (*length + 3) & ~3u;
    Bytes out(data, data + padded);
    free(data);
    return out;
}

TEST(OutBuffer, SegmentsWrittenOutOfOrderLieInNumberOrder)
{
    Buffer buf;
    ttOutBufferPutUShort(buf.b, 2, 0xC0C1);
    ttOutBufferPutByte(buf.b, 0, 0xA0);
    ttOutBufferPutULong(buf.b, 1, 0xB0B1B2B3);
    ttOutBufferPutByte(buf.b, 0, 0xA1);
    ttOutBufferSkip(buf.b, 1, 2);
    // Segment 0 has 2 bytes and segment 1 has 4 written plus 2 skipped, so they start at 0 and 2
    // and segment 2 starts at 8.
    EXPECT_EQ(ttOutBufferSegmentCount(buf.b), 3u);
    EXPECT_EQ(ttOutBufferSegmentOffset(buf.b, 1), 2u);
    EXPECT_EQ(ttOutBufferSegmentOffset(buf.b, 2), 8u);
    ASSERT_EQ(ttOutBufferFinish(buf.b), 0);
    uint32_t length = 0;
    Bytes out = taken(buf.b, &length);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(out, (Bytes{0xA0, 0xA1, 0xB0, 0xB1, 0xB2, 0xB3, 0, 0, 0xC0, 0xC1, 0, 0}));
}

TEST(OutBuffer, FixupsResolveFromTheirBaseAndFailWhenTheyDoNotFit)
{
    struct Case {
        const char *name;
        uint32_t referencedBytes; // bytes in segment 2
        uint32_t gapBytes; // bytes in segment 1
        int32_t base;
        int32_t width;
        uint32_t position;
        SfntStatus status;
        uint32_t value;
    };
    // The value is the start of the referenced segment minus the start of the base. Segment 0 has
    // 4 bytes, so a gap of 6 gives 10 from the start and 6 from segment 1. A gap of 0x10000 gives
    // 65540, too much for 16 bits, and 304 is too much for 8.
    const Case cases[] = {
        {"16-bit from the table start", 4, 6, 0, TT_FIXUP_16, 0, 0, 10},
        {"32-bit from the table start", 4, 6, 0, TT_FIXUP_32, 0, 0, 10},
        {"from a later base", 4, 6, 1, TT_FIXUP_16, 0, 0, 6},
        {"empty referenced segment gives 0", 0, 6, 0, TT_FIXUP_16, 0, 0, 0},
        {"16-bit overflow", 4, 0x10000, 0, TT_FIXUP_16, 0, SFNT_INVALID, 0},
        {"8-bit overflow", 4, 300, 0, TT_FIXUP_8, 0, SFNT_INVALID, 0},
        {"referenced before its base", 4, 6, 2, TT_FIXUP_16, 0, SFNT_INVALID, 0},
        {"target position past the data", 4, 6, 0, TT_FIXUP_16, 200000, SFNT_INVALID, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buf;
        ttOutBufferPutULong(buf.b, 0, 0);
        ttOutBufferPutBytes(buf.b, 1, nullptr, c.gapBytes);
        ttOutBufferPutBytes(buf.b, 2, nullptr, c.referencedBytes);
        // The referenced segment for the later-base case is segment 2 with
        // base 1; for "referenced before its base" segment 1 against base 2.
        const int32_t referenced = c.base == 2 ? 1 : 2;
        ttOutBufferAddFixup(buf.b, 0, referenced, c.base, c.position, c.width);
        EXPECT_EQ(ttOutBufferFinish(buf.b), c.status);
        if (c.status)
            continue;
        // The fixup sits at position 0 of segment 0, so its value is read big-endian from the
        // start of the data.
        const uint8_t *d = ttOutBufferData(buf.b, -1);
        uint32_t v = 0;
        const int n = c.width == TT_FIXUP_32 ? 4 : c.width == TT_FIXUP_16 ? 2 : 1;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | d[i];
        EXPECT_EQ(v, c.value);
    }
}

TEST(OutBuffer, LengthOnlyCommitsBecomeZerosAndTheTakenBlockIsPadded)
{
    Buffer buf;
    // Counted first, written later: the skipped bytes end up zero.
    ttOutBufferCommit(buf.b, 0, 4);
    // Nothing was reserved or written for these commits; they only add 4 + 6 to the size.
    ttOutBufferCommit(buf.b, 1, 6);
    EXPECT_EQ(ttOutBufferSize(buf.b), 10u);
    ASSERT_EQ(ttOutBufferAllocate(buf.b, -1), 0);
    EXPECT_EQ(ttOutBufferAllocate(buf.b, 0), SFNT_INVALID);
    ASSERT_EQ(ttOutBufferFinish(buf.b), 0);
    uint32_t length = 0;
    Bytes out = taken(buf.b, &length);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(out, Bytes(12, 0));
}

TEST(OutBuffer, ReservationsAreReusedAndUnusedOnesDropped)
{
    Buffer buf;
    uint8_t *p = ttOutBufferReserve(buf.b, 0, 8);
    ASSERT_TRUE(p);
    p[0] = 1;
    ttOutBufferCommit(buf.b, 0, 1);
    uint8_t *q = ttOutBufferReserve(buf.b, 0, 3);
    // One of the 8 reserved bytes was committed, so 7 are left and a request for 3 continues right
    // behind it without a new reservation.
    EXPECT_EQ(q, p + 1);
    q[0] = 2;
    ttOutBufferCommit(buf.b, 0, 1);
    ttOutBufferPutByte(buf.b, 1, 3);
    ttOutBufferPutByte(buf.b, 0, 4);
    EXPECT_EQ(ttOutBufferReserve(buf.b, -1, 4), nullptr);
    ASSERT_EQ(ttOutBufferFinish(buf.b), 0);
    uint32_t length = 0;
    Bytes out = taken(buf.b, &length);
    EXPECT_EQ(length, 4u);
    // The last byte for segment 0 was put after segment 1 had data, and still lands before it.
    EXPECT_EQ(out, (Bytes{1, 2, 4, 3}));
}

TEST(OutBuffer, MarksCountPerSegment)
{
    Buffer buf;
    EXPECT_EQ(ttOutBufferMarkOf(buf.b, 3), -1);
    ttOutBufferMark(buf.b, 3);
    ttOutBufferMark(buf.b, 3);
    // The mark is the zero-based number of the latest one, so two calls give 1, and -1 means none
    // yet.
    EXPECT_EQ(ttOutBufferMarkOf(buf.b, 3), 1);
    EXPECT_EQ(ttOutBufferMarkOf(buf.b, 0), -1);
    ttOutBufferResetMarks(buf.b);
    EXPECT_EQ(ttOutBufferMarkOf(buf.b, 3), -1);
    EXPECT_EQ(ttOutBufferStatus(nullptr), SFNT_INVALID);
    // Both outputs start with values that can't be results, so the checks show that a refused take
    // resets them.
    uint8_t *data = reinterpret_cast<uint8_t *>(1);
    uint32_t length = 7;
    EXPECT_EQ(ttOutBufferTake(buf.b, 0, &data, &length), nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
}

} // namespace
