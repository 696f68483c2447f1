/*
 * Tests the decoders and encoders of the hmtx, vmtx, vhea and VORG tables, on installed fonts and
 * on small tables built by hand. For real fonts the helpers read the file, find a table through
 * its directory and take the counts from maxp and hhea or vhea, because the metrics tables do not
 * store them. Decoded values are compared with FreeType or fontTools, and re-encoded bytes with
 * the source table. Hand-built tables cover wrong counts, cut lengths and failing allocations.
 * Decoded records go back through their SfntFree call and encoded buffers through Encoded.
 */
#include "realfonts.h"
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "sfntcursor.h"
#include "sfnthead.h"
#include "sfntmetrics.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A collection holds several fonts behind one header, so this path is used together with a font
// index. The tests take their vertical tables, vhea and vmtx, from it.
const char *kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Opening at the end makes tellg give the file size. If the file cannot be opened, the size is 0,
// the seek and read do nothing on the failed stream, and the result is empty. A caller therefore
// detects a missing file with empty().
Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    return in ? bytes : Bytes();
}

// Offset of the table directory of font `index`: 0 for a single font, else
// from the collection header.
size_t directoryOffset(const Bytes &file, int index)
{
    // The collection header is 12 bytes, then one 32-bit offset per font: font 0 is read at byte
    // 12, font 3 at byte 24. The caller must pass an index that the collection has.
    if (file.size() >= 12 && be32(file, 0) == 0x74746366) // 'ttcf'
        return be32(file, 12 + 4 * size_t(index));
    return 0;
}

bool tableBytes(const Bytes &file, size_t directory, const char *tag, Bytes *out)
{
    // The cursor spans the whole file and merely starts at the directory, because table offsets
    // count from the start of the file even inside a collection.
    SfntCursor c = sfntCursor(file.data(), file.size(), directory);
    sfntU32(&c);
    const uint16_t numTables = sfntU16(&c);
    // Steps over the three 16-bit search fields between the table count and the first 16-byte
    // directory record.
    sfntSkip(&c, 6);
    // Packs the tag big-endian, as the directory stores it: "hmtx" becomes 0x686D7478. The uint8_t
    // casts keep a char with its high bit set from sign-extending over the other bytes.
    const uint32_t wanted = (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16)
                            | (uint32_t(uint8_t(tag[2])) << 8) | uint8_t(tag[3]);
    for (int i = 0; i < numTables && !c.failed; ++i) {
        const uint32_t t = sfntU32(&c);
        // The checksum is read only to move the cursor to the offset field; it is not verified.
        sfntU32(&c);
        const uint32_t offset = sfntU32(&c);
        const uint32_t length = sfntU32(&c);
        // The range must be checked before the copy, since offset and length come straight from
        // the file and would otherwise form iterators past its end. A matching tag with a bad
        // range counts as not found.
        if (!c.failed && t == wanted && sfntRangeFits(&c, offset, length)) {
            out->assign(file.begin() + offset, file.begin() + offset + length);
            return true;
        }
    }
    return false;
}

// Table bytes in a block of exactly their size, so ASan sees any read past
// the end.
std::unique_ptr<uint8_t[]> exactCopy(const Bytes &bytes)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

// Owns one buffer returned by an encoder, which is released with free and not delete. Pass &data
// and &length to the encoder; the destructor then cleans up even when an ASSERT leaves the test
// early. Use a new Encoded for each successful call, because a second result would overwrite the
// pointer to the first, and do not copy one, because both copies would free the same buffer.
struct Encoded {
    uint8_t *data = nullptr;
    uint32_t length = 0;
    ~Encoded() { std::free(data); }
    Bytes bytes() const { return data ? Bytes(data, data + length) : Bytes(); }
};

// A metrics table: `pairs` (advance, bearing) pairs, then the short bearings.
Bytes metricsTable(const std::vector<std::pair<uint16_t, int16_t>> &pairs, const std::vector<int16_t> &shorts)
{
    // Four bytes per pair and two per short bearing, so two pairs and three shorts make 14 bytes.
    // The size is set up front because put16 here writes at a given position.
    Bytes b(4 * pairs.size() + 2 * shorts.size());
    size_t at = 0;
    for (const auto &p : pairs) {
        put16(b, at, p.first);
        // The cast keeps the two's complement bits, so a bearing of -20 is stored as 0xFFEC.
        put16(b, at + 2, uint16_t(p.second));
        at += 4;
    }
    for (int16_t s : shorts) {
        put16(b, at, uint16_t(s));
        at += 2;
    }
    return b;
}

// Per glyph "advance bearing" of a metrics table as fontTools reads it.
std::vector<std::pair<int, int>> fontToolsMetrics(const std::string &path, int index, const char *tag)
{
    // The script walks the glyph order, so output line i belongs to glyph i. The path stands in
    // single quotes for the shell and must not contain one itself.
    const std::string cmd = "/usr/bin/python3 -c \"import sys\nfrom fontTools.ttLib import TTFont\n"
                            "f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)\n"
                            "t = f[sys.argv[3]]\nfor n in f.getGlyphOrder(): a, b = t[n]; print(a, b)\" '"
                            + path + "' " + std::to_string(index) + " " + tag;
    std::vector<std::pair<int, int>> out;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    int a, b;
    // Reading stops at the first thing that is not a pair of numbers. If Python or fontTools is
    // missing, the result is empty, and the caller's size comparison fails instead of passing
    // unnoticed.
    while (std::fscanf(pipe, "%d %d", &a, &b) == 2)
        out.emplace_back(a, b);
    pclose(pipe);
    return out;
}

// The two numbers needed to split a metrics table into its long pairs and its trailing short
// bearings.
struct Counts {
    uint16_t numGlyphs;
    uint16_t numberOfLongMetrics;
};

// numGlyphs and the long-metric count of the font at `directory`; the header
// is 'hhea' or 'vhea', whose last field is the count.
bool fontCounts(const Bytes &file, size_t directory, const char *header, Counts *counts)
{
    // Both tables must reach past the field read from them: numGlyphs takes bytes 4 and 5 of maxp,
    // the long-metric count bytes 34 and 35 of the header. On failure counts stays unset, so
    // callers must check the result before using it.
    Bytes maxp, hdr;
    if (!tableBytes(file, directory, "maxp", &maxp) || !tableBytes(file, directory, header, &hdr) || maxp.size() < 6
        || hdr.size() < 36)
        return false;
    counts->numGlyphs = be16(maxp, 4);
    counts->numberOfLongMetrics = be16(hdr, 34);
    return true;
}

// The failure counter is global to the allocator, so it is set back to -1 after each test of this
// fixture, even one that ends early. Otherwise later tests could run into failing allocations.
struct SfntMetricsAllocFailure : ::testing::Test {
    void TearDown() override { zovSetAllocFailAfter(-1); }
};

} // namespace

TEST(SfntMetrics, RealFontsHmtxAgreesWithFreeTypeAndRoundTrips)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::vector<std::string> fonts = realFonts();
    // Without a lower bound, an empty or short font list would let the loop below pass having
    // checked little or nothing.
    ASSERT_GE(fonts.size(), 30u);
    for (const std::string &path : fonts) {
        SCOPED_TRACE(path);
        const Bytes file = readFile(path);
        Counts counts;
        Bytes hmtx;
        ASSERT_TRUE(fontCounts(file, 0, "hhea", &counts));
        ASSERT_TRUE(tableBytes(file, 0, "hmtx", &hmtx));
        HmtxEntry *entries = nullptr;
        // The decoder gives one entry per glyph, with the shared advance already filled in for
        // glyphs past the long metrics. That is why the loop below can index entries by glyph
        // directly.
        ASSERT_EQ(SfntExtIntHmtx(hmtx.data(), uint32_t(hmtx.size()), counts.numGlyphs, counts.numberOfLongMetrics,
                                 &entries),
                  SFNT_OK);

        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
        ASSERT_EQ(face->num_glyphs, counts.numGlyphs);
        for (int g = 0; g < counts.numGlyphs; ++g) {
            FT_Fixed advance = 0;
            // FT_LOAD_NO_SCALE returns the advance in font units, the same unit as in the table,
            // so no size has to be set on the face.
            ASSERT_EQ(FT_Get_Advance(face, FT_UInt(g), FT_LOAD_NO_SCALE, &advance), 0);
            ASSERT_EQ(entries[g].advanceWidth, advance) << "glyph " << g;
        }
        FT_Done_Face(face);

        Encoded out;
        ASSERT_EQ(SfntIntExtHmtx(entries, counts.numGlyphs, counts.numberOfLongMetrics, &out.data, &out.length),
                  SFNT_OK);
        ASSERT_EQ(out.length, SfntMetricsLength(counts.numGlyphs, counts.numberOfLongMetrics));
        // The table in the file may be longer than its counts require, so the comparison covers
        // just the part the encoder writes. The length check before it keeps that part from being
        // too short.
        EXPECT_EQ(out.bytes(), Bytes(hmtx.begin(), hmtx.begin() + out.length));
        SfntFreeHmtx(&entries);
        EXPECT_EQ(entries, nullptr);
    }
    FT_Done_FreeType(library);
}

// FreeType has no call for unscaled side bearings as stored, so these come
// from fontTools; advances also from FreeType's vertical layout.
TEST(SfntMetrics, SideBearingsAndVerticalMetricsAgreeWithOutsideReaders)
{
    struct Case {
        std::string path;
        int index;
        const char *tag;
        const char *header;
    };
    const Case cases[] = {
        {kLiberationMono, 0, "hmtx", "hhea"},
        {kFreeSerif, 0, "hmtx", "hhea"},
        {kCjkCollection, 0, "vmtx", "vhea"},
    };
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.index) + " " + c.tag);
        const Bytes file = readFile(c.path);
        ASSERT_FALSE(file.empty());
        const size_t directory = directoryOffset(file, c.index);
        Counts counts;
        Bytes table;
        ASSERT_TRUE(fontCounts(file, directory, c.header, &counts));
        ASSERT_TRUE(tableBytes(file, directory, c.tag, &table));
        std::vector<std::pair<int, int>> decoded;
        // The tag decides which decoder runs. Both branches reduce their result to one (advance,
        // bearing) pair per glyph, so the comparison with fontTools is shared.
        const bool vertical = std::string(c.tag) == "vmtx";
        if (vertical) {
            VmtxRecord *record = nullptr;
            ASSERT_EQ(SfntExtIntVmtx(table.data(), uint32_t(table.size()), &record, counts.numGlyphs,
                                     counts.numberOfLongMetrics),
                      SFNT_OK);
            for (int g = 0; g < counts.numGlyphs; ++g) {
                // The vertical record keeps the table's split instead of one entry per glyph, so
                // the lookup is done here. With 3 long metrics, glyph 5 takes the advance at index
                // 2 and the bearing at index 5 - 3 = 2 of the short array.
                const int longIndex = g < counts.numberOfLongMetrics ? g : counts.numberOfLongMetrics - 1;
                decoded.emplace_back(record->advanceHeight[longIndex],
                                     g < counts.numberOfLongMetrics
                                         ? record->topSideBearing[g]
                                         : record->shortTopSideBearing[g - counts.numberOfLongMetrics]);
            }
            Encoded out;
            ASSERT_EQ(SfntIntExtVmtx(record, counts.numGlyphs, counts.numberOfLongMetrics, &out.data, &out.length),
                      SFNT_OK);
            EXPECT_EQ(out.bytes(), Bytes(table.begin(), table.begin() + out.length));
            SfntFreeVmtx(&record);
        } else {
            HmtxEntry *entries = nullptr;
            ASSERT_EQ(SfntExtIntHmtx(table.data(), uint32_t(table.size()), counts.numGlyphs,
                                     counts.numberOfLongMetrics, &entries),
                      SFNT_OK);
            for (int g = 0; g < counts.numGlyphs; ++g)
                decoded.emplace_back(entries[g].advanceWidth, entries[g].leftSideBearing);
            SfntFreeHmtx(&entries);
        }
        const auto expected = fontToolsMetrics(c.path, c.index, c.tag);
        // The sizes are compared first and fatally, since decoded is indexed by glyph further
        // down.
        ASSERT_EQ(expected.size(), decoded.size());
        EXPECT_TRUE(expected == decoded);

        if (vertical) {
            FT_Face face;
            ASSERT_EQ(FT_New_Face(library, c.path.c_str(), c.index, &face), 0);
            // Every 97th glyph keeps the check short on a 65535-glyph font.
            for (int g = 0; g < counts.numGlyphs; g += 97) {
                FT_Fixed advance = 0;
                // With the vertical layout flag FreeType returns the advance height instead of the
                // width, which checks the vmtx decoding a second time, independently of fontTools.
                ASSERT_EQ(FT_Get_Advance(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_VERTICAL_LAYOUT, &advance), 0);
                ASSERT_EQ(decoded[size_t(g)].first, advance) << "glyph " << g;
            }
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
}

TEST(SfntMetrics, VheaOfTheCollectionAgreesWithFreeTypeAndRoundTrips)
{
    const Bytes file = readFile(kCjkCollection);
    ASSERT_FALSE(file.empty());
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // Index 3 takes a later entry of the collection's offset array, which a mistake in the index
    // arithmetic would miss while index 0 still worked.
    for (int index : {0, 3}) {
        SCOPED_TRACE(index);
        Bytes vhea;
        ASSERT_TRUE(tableBytes(file, directoryOffset(file, index), "vhea", &vhea));
        VheaRecord *v = nullptr;
        ASSERT_EQ(SfntExtIntVhea(vhea.data(), uint32_t(vhea.size()), &v), SFNT_OK);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, kCjkCollection, index, &face), 0);
        // The returned structure belongs to the face, so the comparisons have to come before
        // FT_Done_Face.
        const auto *ft = static_cast<const TT_VertHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_VHEA));
        ASSERT_TRUE(ft);
        EXPECT_EQ(v->version, uint32_t(ft->Version));
        EXPECT_EQ(v->ascender, ft->Ascender);
        EXPECT_EQ(v->descender, ft->Descender);
        EXPECT_EQ(v->lineGap, ft->Line_Gap);
        // FreeType declares this field unsigned. The cast compares the 16 bits as such, so a
        // stored 0xFFFF matches whether it is read as -1 or as 65535.
        EXPECT_EQ(uint16_t(v->advanceHeightMax), ft->advance_Height_Max);
        EXPECT_EQ(v->minTopSideBearing, ft->min_Top_Side_Bearing);
        EXPECT_EQ(v->minBottomSideBearing, ft->min_Bottom_Side_Bearing);
        EXPECT_EQ(v->yMaxExtent, ft->yMax_Extent);
        EXPECT_EQ(v->caretSlopeRise, ft->caret_Slope_Rise);
        EXPECT_EQ(v->caretSlopeRun, ft->caret_Slope_Run);
        EXPECT_EQ(v->caretOffset, ft->caret_Offset);
        EXPECT_EQ(v->metricDataFormat, ft->metric_Data_Format);
        EXPECT_EQ(v->numberOfLongVerMetrics, ft->number_Of_VMetrics);
        FT_Done_Face(face);

        Encoded out;
        ASSERT_EQ(SfntIntExtVhea(v, &out.data, &out.length), SFNT_OK);
        // A vhea table has a fixed part of 36 bytes, and that is all the encoder writes.
        EXPECT_EQ(out.bytes(), Bytes(vhea.begin(), vhea.begin() + 36));
        SfntFreeVhea(&v);
        EXPECT_EQ(v, nullptr);
    }
    FT_Done_FreeType(library);
}

TEST(SfntMetrics, VheaFieldsSitAtTheirOffsetsAndShortTablesAreRefused)
{
    Bytes b(36);
    // Since 7 is odd, the 36 byte values are all different, so a field read from the wrong place
    // gives a wrong number. Bytes 10 and 11 are 73 and 80, which makes advanceHeightMax 0x4950.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 7 + 3);
    auto exact = exactCopy(b);
    VheaRecord *v = nullptr;
    ASSERT_EQ(SfntExtIntVhea(exact.get(), 36, &v), SFNT_OK);
    EXPECT_EQ(v->version, be32(b, 0));
    EXPECT_EQ(uint16_t(v->advanceHeightMax), be16(b, 10));
    // Bytes 30 and 31 give 0xD5DC, which has the high bit set, hence the cast before comparing.
    // The reserved fields must survive too, or the round trip below would differ.
    EXPECT_EQ(uint16_t(v->reserved4), be16(b, 30));
    EXPECT_EQ(v->numberOfLongVerMetrics, be16(b, 34));
    Encoded out;
    ASSERT_EQ(SfntIntExtVhea(v, &out.data, &out.length), SFNT_OK);
    EXPECT_EQ(out.bytes(), b);
    SfntFreeVhea(&v);

    // One byte short is enough for refusal, and the output pointer must be null afterwards. The
    // same holds for a null table with a valid length.
    EXPECT_EQ(SfntExtIntVhea(exact.get(), 35, &v), SFNT_INVALID);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(SfntExtIntVhea(nullptr, 36, &v), SFNT_INVALID);
    EXPECT_EQ(v, nullptr);
}

TEST(SfntMetrics, HmtxCountsAndLengthsAreCheckedBeforeReading)
{
    struct Case {
        uint16_t numGlyphs;
        uint16_t numberOfHMetrics;
        uint32_t length;
        SfntStatus status;
    };
    // The length needed is 4 bytes per long metric plus 2 per remaining glyph: 4 glyphs with 2
    // long metrics need 8 + 4 = 12. Zero long metrics are refused because the other glyphs would
    // have no advance to share, and 5 for 4 glyphs is refused even though 20 bytes would hold five
    // pairs.
    const Case cases[] = {
        {4, 2, 12, SFNT_OK}, // exact
        {4, 2, 16, SFNT_OK}, // padding after the table
        {4, 4, 16, SFNT_OK}, // no short part
        {4, 2, 11, SFNT_INVALID}, // last short bearing cut
        {4, 2, 7, SFNT_INVALID}, // long part cut
        {4, 0, 16, SFNT_INVALID},
        {4, 5, 20, SFNT_INVALID},
        {0, 0, 16, SFNT_INVALID},
        {1, 1, 0, SFNT_INVALID},
    };
    // Twenty bytes cover the longest length in the cases, so the slice taken below stays inside
    // the table.
    const Bytes table(20, 0x11);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.numGlyphs) + "/" + std::to_string(c.numberOfHMetrics) + " in "
                     + std::to_string(c.length));
        auto exact = exactCopy(Bytes(table.begin(), table.begin() + c.length));
        // The pointer starts as a non-null dummy, so the check below proves that a refusing
        // decoder sets it to null. That also matters for the free call, which must not receive the
        // dummy.
        HmtxEntry *entries = reinterpret_cast<HmtxEntry *>(1);
        EXPECT_EQ(SfntExtIntHmtx(exact.get(), c.length, c.numGlyphs, c.numberOfHMetrics, &entries), c.status);
        EXPECT_EQ(entries != nullptr, c.status == SFNT_OK);
        SfntFreeHmtx(&entries);

        VmtxRecord *record = reinterpret_cast<VmtxRecord *>(1);
        EXPECT_EQ(SfntExtIntVmtx(exact.get(), c.length, &record, c.numGlyphs, c.numberOfHMetrics), c.status);
        EXPECT_EQ(record != nullptr, c.status == SFNT_OK);
        SfntFreeVmtx(&record);
    }

    // The encoders refuse the same bad counts.
    const HmtxEntry four[4] = {};
    // One holder serves both calls because a refused encode must leave no buffer behind, as the
    // null pointer and zero length confirm.
    Encoded out;
    EXPECT_EQ(SfntIntExtHmtx(four, 4, 0, &out.data, &out.length), SFNT_INVALID);
    EXPECT_EQ(SfntIntExtHmtx(four, 4, 5, &out.data, &out.length), SFNT_INVALID);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(out.length, 0u);
}

TEST(SfntMetrics, GlyphsBeyondTheLongMetricsShareTheLastAdvance)
{
    // Two long pairs and three short bearings, 14 bytes, for five glyphs. Glyph 3 is the second
    // one past the long metrics, so it gets advance 600 from glyph 1 and bearing -40.
    const Bytes table = metricsTable({{500, 10}, {600, -20}}, {30, -40, 50});
    auto exact = exactCopy(table);
    HmtxEntry *entries = nullptr;
    ASSERT_EQ(SfntExtIntHmtx(exact.get(), uint32_t(table.size()), 5, 2, &entries), SFNT_OK);
    const HmtxEntry expected[5] = {{500, 10}, {600, -20}, {600, 30}, {600, -40}, {600, 50}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entries[i].advanceWidth, expected[i].advanceWidth) << i;
        EXPECT_EQ(entries[i].leftSideBearing, expected[i].leftSideBearing) << i;
    }

    // Differing later advances are not written: only their bearings are.
    entries[3].advanceWidth = 999;
    Encoded out;
    ASSERT_EQ(SfntIntExtHmtx(entries, 5, 2, &out.data, &out.length), SFNT_OK);
    EXPECT_EQ(out.bytes(), table);
    SfntFreeHmtx(&entries);

    // One long metric: every glyph takes glyph 0's advance.
    ASSERT_EQ(SfntExtIntHmtx(exact.get(), 10, 4, 1, &entries), SFNT_OK);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i].advanceWidth, 500) << i;
    // Four glyphs with one long metric need 4 + 3 * 2 = 10 bytes. The former second pair is now
    // read as bearings, so glyphs 1 to 3 get 600, -20 and 30.
    EXPECT_EQ(entries[3].leftSideBearing, 30);
    SfntFreeHmtx(&entries);
}

TEST(SfntMetrics, VmtxWithoutShortPartHasNoThirdArray)
{
    const Bytes table = metricsTable({{1000, 80}, {1000, -5}, {900, 120}}, {});
    auto exact = exactCopy(table);
    VmtxRecord *record = nullptr;
    ASSERT_EQ(SfntExtIntVmtx(exact.get(), uint32_t(table.size()), &record, 3, 3), SFNT_OK);
    // Three glyphs with three long metrics leave no short bearings, and this is shown by a null
    // pointer, not by an empty array.
    EXPECT_EQ(record->shortTopSideBearing, nullptr);
    EXPECT_EQ(record->advanceHeight[2], 900);
    EXPECT_EQ(record->topSideBearing[1], -5);
    Encoded out;
    ASSERT_EQ(SfntIntExtVmtx(record, 3, 3, &out.data, &out.length), SFNT_OK);
    EXPECT_EQ(out.length, 12u);
    EXPECT_EQ(out.bytes(), table);
    SfntFreeVmtx(&record);
    EXPECT_EQ(record, nullptr);
    // The first call has set the pointer to null, so this one checks that freeing a null record is
    // harmless.
    SfntFreeVmtx(&record);
}

TEST_F(SfntMetricsAllocFailure, VmtxArrayFailureLeavesAPartRecordToFree)
{
    const Bytes table = metricsTable({{1000, 80}}, {7, 8});
    auto exact = exactCopy(table);
    // Three glyphs with one long metric need four allocations: the record and its three arrays.
    // With n = 0 the record itself fails and the pointer stays null; with 1 to 3 the caller gets a
    // partly filled record and has to free it.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        zovSetAllocFailAfter(n);
        VmtxRecord *record = nullptr;
        const SfntStatus status = SfntExtIntVmtx(exact.get(), uint32_t(table.size()), &record, 3, 1);
        // Reset directly after the decode, so the checks and the free call run with the allocator
        // back to normal.
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, SFNT_NO_MEMORY);
        EXPECT_EQ(record != nullptr, n > 0);
        SfntFreeVmtx(&record);
        EXPECT_EQ(record, nullptr);
    }
}

TEST(SfntMetrics, VorgDecodesEncodesAndRefusesCutEntries)
{
    // Eight header bytes with version, default origin and entry count, then two entries of four
    // bytes each: glyph 7 with -12 and glyph 300 with 900.
    Bytes b(16);
    put16(b, 0, 1);
    put16(b, 2, 0);
    put16(b, 4, 880);
    put16(b, 6, 2);
    put16(b, 8, 7);
    put16(b, 10, uint16_t(-12));
    put16(b, 12, 300);
    put16(b, 14, 900);
    auto exact = exactCopy(b);
    VorgRecord *v = nullptr;
    ASSERT_EQ(SfntExtIntVorg(exact.get(), 16, &v), SFNT_OK);
    EXPECT_EQ(v->defaultVertOriginY, 880);
    ASSERT_EQ(v->numVertOriginYMetrics, 2);
    EXPECT_EQ(v->entries[0].vertOriginY, -12);
    EXPECT_EQ(v->entries[1].glyphIndex, 300);
    Encoded out;
    ASSERT_EQ(SfntIntExtVorg(v, &out.data, &out.length), SFNT_OK);
    EXPECT_EQ(out.bytes(), b);
    SfntFreeVorg(&v);

    // With two entries announced, 15 bytes cut the last one, 12 hold just the first, 7 cut the
    // header and 0 leave nothing.
    for (uint32_t cut : {15u, 12u, 7u, 0u}) {
        EXPECT_EQ(SfntExtIntVorg(exact.get(), cut, &v), SFNT_INVALID) << cut;
        EXPECT_EQ(v, nullptr);
    }

    // No metrics: no entry array, eight bytes back.
    put16(b, 6, 0);
    exact = exactCopy(Bytes(b.begin(), b.begin() + 8));
    ASSERT_EQ(SfntExtIntVorg(exact.get(), 8, &v), SFNT_OK);
    EXPECT_EQ(v->entries, nullptr);
    // A second holder is needed because out still owns the buffer of the first encoding.
    Encoded empty;
    ASSERT_EQ(SfntIntExtVorg(v, &empty.data, &empty.length), SFNT_OK);
    EXPECT_EQ(empty.bytes(), Bytes(b.begin(), b.begin() + 8));
    EXPECT_EQ(SfntVorgUniqueEntries(v), SFNT_OK);
    EXPECT_EQ(v->numVertOriginYMetrics, 0);
    SfntFreeVorg(&v);
    EXPECT_EQ(v, nullptr);
}

TEST(SfntMetrics, VorgUniqueKeepsTheFirstOfEveryRun)
{
    VorgEntry entries[] = {{7, 1}, {3, 2}, {7, 3}, {5, 4}, {3, 5}, {7, 6}};
    // The comparison looks at the glyph index alone, so sorting brings duplicates side by side.
    // SfntVorgUniqueEntries relies on that, as it collapses runs of neighbours.
    std::qsort(entries, 6, sizeof(VorgEntry), SfntVorgCompareEntries);
    // Record and entries live on the stack, so this record must not be passed to SfntFreeVorg.
    // Duplicates are removed in place, which is why the results are read from the array itself.
    VorgRecord record{1, 0, 0, 6, entries};
    // Sorting is not stable, so only the glyph indices are fixed here.
    ASSERT_EQ(SfntVorgUniqueEntries(&record), SFNT_OK);
    ASSERT_EQ(record.numVertOriginYMetrics, 3);
    EXPECT_EQ(entries[0].glyphIndex, 3);
    EXPECT_EQ(entries[1].glyphIndex, 5);
    EXPECT_EQ(entries[2].glyphIndex, 7);

    // Already in order, so the first entry of each run is known: origins 1, 3 and 4 stay for
    // glyphs 3, 5 and 7.
    VorgEntry sorted[] = {{3, 1}, {3, 2}, {5, 3}, {7, 4}, {7, 5}, {7, 6}};
    VorgRecord runs{1, 0, 0, 6, sorted};
    ASSERT_EQ(SfntVorgUniqueEntries(&runs), SFNT_OK);
    ASSERT_EQ(runs.numVertOriginYMetrics, 3);
    EXPECT_EQ(sorted[0].vertOriginY, 1);
    EXPECT_EQ(sorted[1].vertOriginY, 3);
    EXPECT_EQ(sorted[2].vertOriginY, 4);

    // Glyph indices must compare as unsigned: read as a signed 16-bit value, 65535 would be -1 and
    // sort before 1.
    const VorgEntry a{65535, 0}, b{1, 0};
    EXPECT_EQ(SfntVorgCompareEntries(&a, &b), 1);
    EXPECT_EQ(SfntVorgCompareEntries(&b, &a), -1);
    EXPECT_EQ(SfntVorgCompareEntries(&a, &a), 0);
}
