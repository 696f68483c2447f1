// The 'EBLC' decoder of the listings: the file's strikes, index subtable
// arrays and index subtables, every offset and count checked.
#include "sfntbytes.h"
#include "sfnteblcstrikes.h"

#include <gtest/gtest.h>

namespace {

struct Put {
    Bytes b;
    Put &u8(unsigned v)
    {
        b.push_back(uint8_t(v));
        return *this;
    }
    Put &u16(unsigned v) { return u8(v >> 8).u8(v); }
    Put &u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
};

// One strike of three index subtables: format 1 for glyphs 4 to 6, format
// 5 for glyphs 8 and 9, format 2 for glyphs 10 to 11; and a fourth of
// format 1 whose range is reversed.
Bytes location()
{
    Put t;
    t.u32(0x00020000).u32(1);
    t.u32(56).u32(0).u32(4).u32(7);
    for (int i = 0; i < 12; ++i)
        t.u8(unsigned(i + 1));
    for (int i = 0; i < 12; ++i)
        t.u8(unsigned(0xF0 + i));
    t.u16(4).u16(11).u8(12).u8(13).u8(1).u8(0x81);
    // Array at 56, subtables after its 32 bytes.
    t.u16(4).u16(6).u32(32).u16(8).u16(9).u32(56).u16(10).u16(11).u32(84).u16(7).u16(5).u32(104);
    t.u16(1).u16(7).u32(4).u32(0).u32(9).u32(18).u32(27);       // 56 + 32
    t.u16(5).u16(5).u32(40).u32(2);                              // 56 + 56
    t.u8(3).u8(4).u8(0xFF).u8(3).u8(5).u8(0xFE).u8(0).u8(4);
    t.u32(2).u16(8).u16(9);
    t.u16(2).u16(5).u32(60).u32(1).u8(3).u8(4).u8(0).u8(3).u8(5).u8(0).u8(0).u8(4); // 56 + 84
    t.u16(1).u16(7).u32(70);                                     // 56 + 104
    return t.b;
}

TEST(EblcStrikes, DecodesEveryStrikeArrayAndSubtable)
{
    const Bytes b = location();
    EblcStrikes *r = nullptr;
    ASSERT_EQ(SfntEblcDecodeStrikes(b.data(), uint32_t(b.size()), &r), 0);
    ASSERT_EQ(r->numStrikes, 1u);
    EXPECT_EQ(r->version, 0x00020000u);
    const EblcStrikeListing &s = r->strikes[0];
    EXPECT_EQ(s.indexSubTableArrayOffset, 56u);
    EXPECT_EQ(s.numberOfIndexSubTables, 4u);
    EXPECT_EQ(s.colorRef, 7u);
    EXPECT_EQ(s.hori.ascender, 1);
    EXPECT_EQ(s.hori.widthMax, 3);
    EXPECT_EQ(s.hori.pad2, 12);
    EXPECT_EQ(s.vert.ascender, int8_t(0xF0));
    EXPECT_EQ(s.vert.widthMax, 0xF2);
    EXPECT_EQ(s.startGlyphIndex, 4);
    EXPECT_EQ(s.endGlyphIndex, 11);
    EXPECT_EQ(s.ppemX, 12);
    EXPECT_EQ(s.ppemY, 13);
    EXPECT_EQ(s.bitDepth, 1);
    EXPECT_EQ(s.flags, int8_t(0x81));
    EXPECT_EQ(s.arrays[1].firstGlyphIndex, 8);
    EXPECT_EQ(s.arrays[1].additionalOffsetToIndexSubtable, 56u);

    const EblcIndexSubtable &f1 = s.subtables[0];
    EXPECT_EQ(f1.indexFormat, 1);
    EXPECT_EQ(f1.imageFormat, 7);
    EXPECT_EQ(f1.imageDataOffset, 4u);
    ASSERT_EQ(f1.offsetCount, 4u);
    EXPECT_EQ(f1.offsets[3], 27u);
    const EblcIndexSubtable &f5 = s.subtables[1];
    EXPECT_EQ(f5.imageSize, 2u);
    EXPECT_EQ(f5.bigMetrics.height, 3);
    EXPECT_EQ(f5.bigMetrics.horiBearingX, -1);
    EXPECT_EQ(f5.bigMetrics.vertBearingX, -2);
    EXPECT_EQ(f5.bigMetrics.vertAdvance, 4);
    ASSERT_EQ(f5.numGlyphs, 2u);
    EXPECT_EQ(f5.glyphCodes[1], 9);
    EXPECT_EQ(s.subtables[2].indexFormat, 2);
    EXPECT_EQ(s.subtables[2].imageDataOffset, 60u);
    EXPECT_EQ(s.subtables[3].offsetCount, 0u); // reversed range
    SfntEblcFreeStrikes(&r);
    EXPECT_EQ(r, nullptr);
    SfntEblcFreeStrikes(&r);
}

TEST(EblcStrikes, EveryCutOfTheTableIsRefused)
{
    const Bytes b = location();
    // Each byte up to the last is needed by some part.
    for (size_t n = 0; n < b.size(); ++n) {
        const Bytes cut(b.begin(), b.begin() + long(n));
        EblcStrikes *r = reinterpret_cast<EblcStrikes *>(1);
        EXPECT_EQ(SfntEblcDecodeStrikes(cut.data(), uint32_t(n), &r), 7006) << n;
        EXPECT_EQ(r, nullptr);
    }
    EXPECT_EQ(SfntEblcDecodeStrikes(b.data(), uint32_t(b.size()), nullptr), 7006);
    // A strike count whose size records would wrap 32 bits.
    Bytes many = b;
    put32(many, 4, 0x05555556);
    EblcStrikes *r = nullptr;
    EXPECT_EQ(SfntEblcDecodeStrikes(many.data(), uint32_t(many.size()), &r), 7006);
}

} // namespace
