// The listing readers and the format 4 lookups, glyph to code and code to glyph.
#include "listingfixture.h"
#include "pythonrun.h"
#include <gtest/gtest.h>

#include "sfntcmap.h"
#include "ttcfile.h"
#include "ttcmaplookup.h"
#include "ttcmapreverse.h"
#include "ttreaders.h"

#include <memory>

namespace {

// The high half is read as a signed whole number and the low half as an unsigned count of 1/65536
// steps added to it, so negative values round down in the high half. 0xFFFE8000 is -2 +
// 0x8000/65536 = -1.5, and 0xFFF38000 is -13 + 0.5 = -12.5.
TEST(ListingReaders, FixedToDoubleTakesTheLowHalfUnsigned)
{
    const struct {
        uint32_t value;
        double expected;
    } cases[] = {
        {0x00010000, 1.0},  {0xFFFF0000, -1.0},  {0x00008000, 0.5},      {0xFFFE8000, -1.5},
        {0x00018000, 1.5},  {0x4F54544F, 20308.0 + 0x544F / 65536.0}, {0xFFF38000, -12.5},
    };
    for (const auto &c : cases) {
        double d = 0;
        SfntFixedToDouble(int32_t(c.value), &d);
        EXPECT_DOUBLE_EQ(d, c.expected) << std::hex << c.value;
    }
}

TEST(ListingReaders, VdmxRatiosSharingAGroupGetEqualCopies)
{
    // Three counts (6 bytes), two 4-byte ratios and two 2-byte offsets end at byte 18, where the
    // one group starts. Both offsets are 18, so both ratios refer to it.
    TableBytes t;
    t.u16(1).u16(1).u16(2).u8(1).u8(1).u8(1).u8(1).u8(0).u8(1).u8(1).u8(1).u16(18).u16(18);
    t.u16(1).u8(8).u8(8).u16(8).u16(7).u16(uint16_t(-2));
    VdmxTable *v = nullptr;
    ASSERT_EQ(SfntExtIntVDMX(t.b.data(), &v, uint32_t(t.b.size())), 0);
    ASSERT_EQ(v->numRatios, 2);
    // The entries must be separate arrays although the source bytes are the same; groups sharing
    // one pointer would make their ownership unclear when the table is released.
    EXPECT_NE(v->groups[0].entries, v->groups[1].entries);
    for (const VdmxGroup &g : {v->groups[0], v->groups[1]}) {
        EXPECT_EQ(g.recs, 1);
        EXPECT_EQ(g.entries[0].yPelHeight, 8);
        EXPECT_EQ(g.entries[0].yMax, 7);
        EXPECT_EQ(g.entries[0].yMin, -2);
    }
    SfntFreeVDMX(&v);
    EXPECT_EQ(v, nullptr);
    // The first call set v to null, and a second call on that null pointer must do no harm.
    SfntFreeVDMX(&v);
}

TEST(ListingReaders, HdmxForNoGlyphsHasEmptyRecordsAndReadsAtTheRecordSize)
{
    TableBytes t;
    // Two records follow the 8-byte header, 5 bytes each as the u32 says: pixel size, maximum
    // width and three glyph widths.
    t.u16(0).u16(2).u32(5).u8(9).u8(12).u8(1).u8(2).u8(3).u8(10).u8(13).u8(4).u8(5).u8(6);
    // The same bytes are read for 0 and for 3 glyphs. With 0 glyphs a step of 2 + numGlyphs would
    // put record 1 at byte 10 and give 1 and 2; the stated size of 5 puts it at byte 13 and gives
    // 10 and 13.
    for (uint16_t glyphs : {0, 3}) {
        HdmxTable *h = nullptr;
        ASSERT_EQ(SfntExtIntHdmx(t.b.data(), &h, glyphs, uint32_t(t.b.size())), 0);
        EXPECT_EQ(h->numGlyphs, glyphs);
        ASSERT_EQ(h->numRecords, 2);
        EXPECT_EQ(h->records[1].pixelSize, 10);
        EXPECT_EQ(h->records[1].maxWidth, 13);
        if (glyphs)
            EXPECT_EQ(Bytes(h->records[1].widths, h->records[1].widths + 3), (Bytes{4, 5, 6}));
        SfntFreeHdmx(&h);
    }
    // One glyph more than the last record holds.
    HdmxTable *h = nullptr;
    // Four widths plus the two leading bytes need 6 bytes, but the record size is 5, so the call
    // must fail and h must be null after the free.
    EXPECT_EQ(SfntExtIntHdmx(t.b.data(), &h, 4, uint32_t(t.b.size())), SFNT_INVALID);
    SfntFreeHdmx(&h);
    EXPECT_EQ(h, nullptr);
}

// Uses EXPECT because the ASSERT macros return without a value and need a void function. The
// caller releases the result with SfntFreeCmapSubtables.
CmapRawTable *decoded(const Bytes &cmap)
{
    CmapRawTable *t = nullptr;
    EXPECT_EQ(SfntExtIntCmapSubtables(cmap.data(), uint32_t(cmap.size()), &t), 0);
    return t;
}

// Maps the codes start to end, both included. Without glyphs the glyph is code + delta modulo
// 65536; with glyphs the list needs one entry per code, and delta is added to the entries that are
// not 0.
struct Segment {
    uint16_t start, end;
    int16_t delta;
    std::vector<uint16_t> glyphs; // an array segment when not empty
};

// One format 4 subtable (platform 3, encoding e) per list, in order.
Bytes cmap4(const std::vector<std::pair<int, std::vector<Segment>>> &subtables)
{
    std::vector<Bytes> bodies;
    for (const auto &[encoding, segments] : subtables) {
        const size_t n = segments.size();
        std::vector<uint16_t> array;
        std::vector<uint16_t> ranges(n);
        for (size_t i = 0; i < n; ++i)
            if (!segments[i].glyphs.empty()) {
                // The offset counts bytes from this range entry itself to the segment's first
                // glyph: the n - i range words from here on, then the glyphs already stored. With
                // four segments and two glyphs stored, segment 1 gets 2 * (4 - 1 + 2) = 10. It has
                // to be computed before the segment's own glyphs are inserted.
                ranges[i] = uint16_t(2 * (n - i + array.size()));
                array.insert(array.end(), segments[i].glyphs.begin(), segments[i].glyphs.end());
            }
        TableBytes t;
        // 16 is the seven header words plus the padding word between the end and start codes; a
        // segment adds four words and an array glyph one. The three search fields stay 0, so a
        // reader has to rely on the segment count alone.
        t.u16(4).u16(uint16_t(16 + 8 * n + 2 * array.size())).u16(0).u16(uint16_t(2 * n)).u16(0).u16(0).u16(0);
        for (const Segment &s : segments)
            t.u16(s.end);
        t.u16(0);
        for (const Segment &s : segments)
            t.u16(s.start);
        for (const Segment &s : segments)
            t.u16(uint16_t(s.delta));
        for (uint16_t r : ranges)
            t.u16(r);
        for (uint16_t g : array)
            t.u16(g);
        bodies.push_back(t.b);
    }
    TableBytes t;
    t.u16(0).u16(uint16_t(bodies.size()));
    // Subtable offsets count from the start of the table: 4 header bytes plus 8 per record, so
    // with two subtables the first body is at 20 and the second follows right after it.
    uint32_t at = 4 + 8 * uint32_t(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        t.u16(3).u16(uint16_t(subtables[i].first)).u32(at);
        at += uint32_t(bodies[i].size());
    }
    for (const Bytes &b : bodies)
        t.bytes(b);
    return t.b;
}

// Both lookups, per glyph and for all glyphs at once, must agree.
void expectCodes(const CmapRawTable *t, const std::vector<std::pair<uint16_t, uint16_t>> &glyphCode)
{
    // Picks the first format 4 subtable in table order, which has to be the choice
    // SfntCmapFormat4Lookup makes for itself, or the two results could not be compared.
    const CmapRawSubtable *first = nullptr;
    for (uint16_t i = 0; i < t->numTables && !first; ++i)
        if (t->subtables[i].format == 4)
            first = &t->subtables[i];
    // One slot for each possible 16-bit glyph index, since the result is indexed by glyph.
    std::vector<uint16_t> codes(65536);
    ASSERT_EQ(SfntCmapFormat4GlyphCodes(first, codes.data()), 0);
    for (const auto &[glyph, code] : glyphCode) {
        EXPECT_EQ(SfntCmapFormat4Lookup(t, glyph), code) << "glyph " << glyph;
        EXPECT_EQ(codes[glyph], code) << "glyph " << glyph;
    }
}

TEST(Format4Lookup, EdgeCases)
{
    {
        SCOPED_TRACE("symbol subtable first, 0xFFFF mapping glyph 0");
        // The delta wraps: 3 - 0xF020 becomes 0x0FE3, and 0xF020 + 0x0FE3 = 0x10003, which is
        // glyph 3 in 16 bits. In the same way 0xFFFF + 1 gives glyph 0. The second subtable maps
        // the same glyphs from 0x20, so reading the wrong one shows up at once.
        CmapRawTable *t = decoded(cmap4({{0, {{0xF020, 0xF021, int16_t(3 - 0xF020), {}}, {0xFFFF, 0xFFFF, 1, {}}}},
                                         {1, {{0x20, 0x21, int16_t(3 - 0x20), {}}, {0xFFFF, 0xFFFF, 1, {}}}}}));
        expectCodes(t, {{3, 0xF020}, {4, 0xF021}, {0, 0xFFFF}, {5, 0}});
        SfntFreeCmapSubtables(&t);
    }
    {
        SCOPED_TRACE("a glyph reached only through the glyph array");
        // Glyph 17 is entry 7 + 10 at 0x52. Glyph 10 has no code, because the entry 0 at 0x50
        // means no glyph and does not get the delta.
        CmapRawTable *t = decoded(cmap4({{1,
                                          {{0x41, 0x42, 0, {7, 8}},
                                           {0x50, 0x53, 10, {0, 5, 7, 5}},
                                           {0x60, 0x60, int16_t(9 - 0x60), {}},
                                           {0xFFFF, 0xFFFF, 1, {}}}}}));
        // 15 is 5 + idDelta 10, first at 0x51; 7 comes from the first
        // array segment, not the second; 9 is a delta segment's.
        expectCodes(t, {{15, 0x51}, {7, 0x41}, {8, 0x42}, {17, 0x52}, {9, 0x60}, {10, 0}});
        SfntFreeCmapSubtables(&t);
    }
    {
        SCOPED_TRACE("a delta segment that wraps past glyph 65535");
        CmapRawTable *t = decoded(cmap4({{1, {{0x100, 0x1FF, int16_t(-0x110), {}}, {0xFFFF, 0xFFFF, 1, {}}}}}));
        // 0x100 - 0x110 wraps to 0xFFF0, code 0x10F reaches 0xFFFF and 0x110 starts again at 0.
        // Glyph 0 is also reached from 0xFFFF, but the earlier segment wins.
        expectCodes(t, {{0xFFF0, 0x100}, {0xFFFF, 0x10F}, {0, 0x110}, {1, 0x111}, {0xEF, 0x1FF}});
        SfntFreeCmapSubtables(&t);
    }
    {
        // The segment's last glyph is the last there is: nothing wraps.
        SCOPED_TRACE("a delta segment mapping 'A' to glyph 0xFFFF");
        CmapRawTable *t = decoded(cmap4({{1, {{0x41, 0x41, int16_t(0xFFBE), {}}, {0xFFFF, 0xFFFF, 1, {}}}}}));
        expectCodes(t, {{0xFFFF, 0x41}, {0, 0xFFFF}, {1, 0}, {0x41, 0}});
        SfntFreeCmapSubtables(&t);
    }
    {
        SCOPED_TRACE("no format 4 subtable");
        CmapRawTable *t = decoded(TableBytes().u16(0).u16(0).b);
        EXPECT_EQ(SfntCmapFormat4Lookup(t, 3), 0);
        SfntFreeCmapSubtables(&t);
    }
}

TEST(Format4Lookup, AllAtOnceEqualsOneByOneOnRealFonts)
{
    struct Source {
        const char *path;
        // Index of the font inside a collection, or -1 for a file holding a single font.
        int member;
    };
    for (const Source &src : {Source{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", -1},
                              Source{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", -1},
                              Source{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0}}) {
        SCOPED_TRACE(src.path);
        SfntFont *single = nullptr;
        TTCFont *ttc = nullptr;
        // Borrowed from single or ttc, whichever was read; it is not closed by itself.
        SfntFont *font = nullptr;
        if (src.member < 0) {
            ASSERT_EQ(SfntRead(&single, src.path), 0);
            font = single;
        } else {
            ASSERT_EQ(TTCRead(&ttc, src.path), 0);
            font = ttc->header->fonts[src.member];
        }
        SfntTableEntry *e = nullptr;
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("cmap"), &e));
        CmapRawTable *t = nullptr;
        ASSERT_EQ(SfntExtIntCmapSubtables(e->data, e->length, &t), 0);
        const CmapRawSubtable *first = nullptr;
        for (uint16_t i = 0; i < t->numTables && !first; ++i)
            if (t->subtables[i].format == 4)
                first = &t->subtables[i];
        std::vector<uint16_t> codes(65536);
        ASSERT_EQ(SfntCmapFormat4GlyphCodes(first, codes.data()), 0);
        int mismatches = 0, found = 0;
        // Every glyph of the smaller fonts, a sample of the CJK one: the
        // one-by-one lookup scans every array segment per glyph.
        const uint32_t step = src.member < 0 ? 1 : 61;
        // The counter is 32 bits wide because a 16-bit one would wrap to 0 and the loop would not
        // end. A step of 61 still compares 1075 glyphs.
        for (uint32_t g = 0; g < 65536; g += step) {
            const uint16_t one = SfntCmapFormat4Lookup(t, uint16_t(g));
            mismatches += one != codes[g];
            found += one != 0;
        }
        EXPECT_EQ(mismatches, 0);
        // Two lookups that both returned 0 throughout would show no mismatch, so a fair number of
        // mapped glyphs is required as well.
        EXPECT_GT(found, 200);
        SfntFreeCmapSubtables(&t);
        // One of the two pointers is still null in each round, so both close calls have to accept
        // that.
        SfntClose(&single);
        TTCClose(&ttc);
    }
}

} // namespace

namespace {

TEST(Format4Reverse, TheFirstSegmentHoldingTheCodeDecides)
{
    CmapRawTable *t = decoded(cmap4({{0, {{0xF020, 0xF021, int16_t(3 - 0xF020), {}}, {0xFFFF, 0xFFFF, 1, {}}}},
                                     {1,
                                      {{0x41, 0x42, 0, {7, 8}},
                                       {0x50, 0x53, 10, {0, 5, 7, 5}},
                                       {0x60, 0x60, int16_t(9 - 0x60), {}},
                                       {0x60, 0x61, int16_t(20 - 0x60), {}},
                                       {0xFFFF, 0xFFFF, 1, {}}}}}));
    // The symbol subtable comes first and is the one read.
    EXPECT_EQ(SfntCmapFormat4Reverse(t, 0xF021), 4);
    // Code 0x41 exists in the second subtable alone, and the search does not go on to it.
    EXPECT_EQ(SfntCmapFormat4Reverse(t, 0x41), 0);
    EXPECT_EQ(SfntCmapFormat4Reverse(t, 0xFFFF), 0);
    SfntFreeCmapSubtables(&t);
    t = decoded(cmap4({{1,
                        {{0x41, 0x42, 0, {7, 8}},
                         {0x50, 0x53, 10, {0, 5, 7, 5}},
                         {0x60, 0x60, int16_t(9 - 0x60), {}},
                         {0x60, 0x61, int16_t(20 - 0x60), {}},
                         {0xFFFF, 0xFFFF, 1, {}}}}}));
    // 0x61 is outside the single-code segment, so the next one gives 0x61 + 20 - 0x60 = 21. 0x40
    // lies before the first segment and 0x1000 in the gap before the last; both give 0.
    const struct {
        uint16_t code, glyph;
    } cases[] = {
        {0x41, 7},  {0x42, 8},  {0x50, 0}, // an array entry of 0 stays 0
        {0x51, 15}, {0x53, 15}, {0x60, 9}, // the first segment holding 0x60 decides
        {0x61, 21}, {0x40, 0},  {0x1000, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SfntCmapFormat4Reverse(t, c.code), c.glyph) << std::hex << c.code;
    SfntFreeCmapSubtables(&t);
    t = decoded(TableBytes().u16(0).u16(0).b);
    EXPECT_EQ(SfntCmapFormat4Reverse(t, 0x41), 0);
    EXPECT_EQ(SfntCmapFormat4Reverse(nullptr, 0x41), 0);
    SfntFreeCmapSubtables(&t);
}

TEST(Format4Reverse, EveryCodeOfRealFontsAgreesWithFontTools)
{
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        SfntFont *font = nullptr;
        ASSERT_EQ(SfntRead(&font, path), 0) << path;
        SfntTableEntry *e = nullptr;
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("cmap"), &e));
        CmapRawTable *t = nullptr;
        ASSERT_EQ(SfntExtIntCmapSubtables(e->data, e->length, &t), 0);
        // Gathers one line of code and glyph per mapped code, in rising code order and without
        // glyph 0, which is the form the Python script prints.
        std::string ours;
        for (uint32_t code = 0; code < 65536; ++code)
            if (const uint16_t g = SfntCmapFormat4Reverse(t, uint16_t(code)))
                ours += std::to_string(code) + " " + std::to_string(g) + "\n";
        SfntFreeCmapSubtables(&t);
        SfntClose(&font);
        const std::string theirs = runPython("import sys\n"
                                             "from fontTools.ttLib import TTFont\n"
                                             "f = TTFont(sys.argv[1])\n"
                                             "t = next(t for t in f['cmap'].tables if t.format == 4)\n"
                                             "for c, n in sorted(t.cmap.items()):\n"
                                             "    g = f.getGlyphID(n)\n"
                                             "    if g:\n"
                                             "        print(c, g)\n",
                                             {path});
        // The text built here ends in a line end, so one is added to the Python output, which has
        // to arrive without its last one.
        EXPECT_EQ(ours, theirs + "\n") << path;
    }
}

} // namespace
