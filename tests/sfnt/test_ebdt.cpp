/*
 * Tests reading, linking, editing and writing of the embedded bitmap tables EBLC and EBDT. A pair
 * of tables built in memory goes through Decoded, which decodes both and links the glyph entries
 * to their image bytes; encode turns the record back into tables, which are compared byte for byte
 * or decoded again. Pixels, gray levels and metrics are turned into strings, so that expected and
 * actual values compare as text. For gray strikes and for ranges ending at the last glyph id,
 * FreeType reads the written tables as a second opinion. Other tests damage a good pair and expect
 * a status instead of a record.
 */
#include "ebdtbytes.h"
#include "sfntebdt.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A decoded and linked pair that frees itself.
struct Decoded {
    EblcRecord *location = nullptr;
    EbdtRecord *data = nullptr;
    // Both statuses start at 0, and linking is skipped when decoding gave no record, so a
    // linkStatus of 0 means success only together with a decodeStatus of 0.
    SfntStatus decodeStatus = 0;
    SfntStatus linkStatus = 0;
    explicit Decoded(const EbdtPair &t)
    {
        // Exact-size copies, so that any read past the end is caught.
        const Bytes l = t.location, d = t.data;
        // l and d end with the constructor, so the records have to keep their own bytes; a pointer
        // into these copies would dangle in every test.
        decodeStatus = SfntExtIntEblc(l.data(), &location, uint32_t(l.size()));
        SfntExtIntEbdt(d.data(), &data, uint32_t(d.size()));
        if (location)
            linkStatus = SfntEblcFullTableUpdateData(location, data);
    }
    ~Decoded()
    {
        // Also runs after a failed decode, when location or data is still null, so both free
        // functions have to accept a pointer to null.
        SfntFreeEblc(&location);
        SfntFreeEbdt(&data);
    }
    EblcStrike &strike(uint32_t i) { return location->strikes[i]; }
};

// The outcome of one encoding, with the tables copied into vectors so that no raw buffer has to be
// freed by the test.
struct Encoded {
    SfntStatus status;
    EbdtPair tables;
};

Encoded encode(EblcRecord *record)
{
    uint8_t *l = nullptr, *d = nullptr;
    uint32_t ll = 0, dl = 0;
    // The encoder allocates both buffers and hands them over; they are copied and then freed here.
    // On failure they may stay null, which leaves the vectors empty and is harmless to free.
    Encoded out{SfntIntExtEblc(record, 0x20000, &l, &ll, &d, &dl), {}};
    if (l)
        out.tables.location.assign(l, l + ll);
    if (d)
        out.tables.data.assign(d, d + dl);
    free(l);
    free(d);
    return out;
}

std::vector<int> glyphsOf(const EblcStrike &s)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < s.glyphCount; ++i)
        out.push_back(s.glyphs[i].glyph);
    return out;
}

// Pixels of a linked or edited entry as rows of '#' and '.', read here by
// the image format's own layout.
std::string pixelsOf(const EblcGlyphEntry &e)
{
    // An edited entry has no data and keeps its pixels in bitmap, with rows filled up to whole
    // bytes. A linked entry points at its record in the data table, where metrics may come before
    // the pixels.
    const uint8_t *bits = e.bitmap;
    bool bitAligned = false;
    if (e.data) {
        // Bytes of metrics before the pixels, by image format: 5 small ones for formats 1 and 2, 8
        // big ones for 6 and 7, none for 5, whose metrics stand in the index subtable.
        static const int stored[] = {0, 5, 5, 0, 0, 0, 8, 8};
        bits = e.data + (e.imageFormat < 8 ? stored[e.imageFormat] : 0);
        bitAligned = e.imageFormat == 2 || e.imageFormat == 5 || e.imageFormat == 7;
    }
    std::string out;
    const int w = e.metrics.width, h = e.metrics.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // For a bitmap 9 wide, the first pixel of row 1 is bit 9 when rows follow each other
            // directly, but bit 16 when each row fills 2 whole bytes.
            const int n = bitAligned ? y * w + x : y * ((w + 7) / 8) * 8 + x;
            out += (bits[n / 8] & (0x80 >> (n % 8))) ? '#' : '.';
        }
        out += '/';
    }
    return out;
}

// Gray levels of a linked entry of a depth-bit strike, as "l,l,l/" rows.
std::string levelsOf(const EblcGlyphEntry &e, int depth)
{
    static const int stored[] = {0, 5, 5, 0, 0, 0, 8, 8};
    const uint32_t skip = uint32_t(e.imageFormat < 8 ? stored[e.imageFormat] : 0);
    const bool bitAligned = e.imageFormat == 2 || e.imageFormat == 5 || e.imageFormat == 7;
    const int w = e.metrics.width, h = e.metrics.height, rowBits = w * depth;
    // 5 x 3 pixels of depth 2 make rows of 10 bits: bit-aligned that is 30 bits in 4 bytes,
    // byte-aligned 2 bytes a row, 6 in all.
    const uint32_t bytes = bitAligned ? uint32_t(rowBits * h + 7) / 8 : uint32_t((rowBits + 7) / 8 * h);
    // A record that is too short becomes a text that equals no expected level string, so the test
    // fails without reading past the bytes.
    if (!e.data || e.dataSize < skip + bytes)
        return "short record";
    const uint8_t *bits = e.data + skip;
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int at = (bitAligned ? y * rowBits : y * ((rowBits + 7) / 8) * 8) + x * depth;
            uint32_t v = 0;
            // Collects the level bit by bit from the highest down, so one loop serves each depth.
            for (int b = 0; b < depth; ++b)
                v = v << 1 | ((bits[(at + b) / 8] >> (7 - (at + b) % 8)) & 1);
            out += std::to_string(v) + (x + 1 < w ? "," : "");
        }
        out += '/';
    }
    return out;
}

// The gray fixture's levels of a glyph, in the same form.
std::string expectedLevels(int glyph, int width, int height, int depth)
{
    // Uses the same commas and slashes as levelsOf and freeTypeLevels; a change of the format has
    // to be made in all three.
    std::string out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out += std::to_string(ebdtGrayLevel(glyph, x, y, depth)) + (x + 1 < width ? "," : "");
        out += '/';
    }
    return out;
}

// A font of numGlyphs empty glyphs around the pair, for FreeType.
Bytes fontAround(const EbdtPair &pair, uint16_t numGlyphs)
{
    // Just enough of the required tables for FreeType to open the font. hhea announces one full
    // metric, so hmtx holds 4 bytes for the first glyph and 2 for each further one; numGlyphs must
    // be at least 1.
    Bytes head(54, 0), hhea(36, 0), hmtx(4, 0), maxp;
    put32(head, 0, 0x10000);
    put32(head, 12, 0x5F0F3CF5);
    put16(head, 18, 1000);
    put16(hhea, 34, 1);
    append32(maxp, 0x5000);
    append16(maxp, numGlyphs);
    hmtx.resize(4 + 2 * (numGlyphs - 1), 0);
    // The tags are listed in ascending order, as the table directory of a font requires. The
    // pointers refer to the caller's pair and the locals above, so the list is good within this
    // function only.
    const std::vector<std::pair<const char *, const Bytes *>> tables = {
        {"EBDT", &pair.data}, {"EBLC", &pair.location}, {"head", &head},
        {"hhea", &hhea},      {"hmtx", &hmtx},          {"maxp", &maxp},
    };
    Bytes out;
    append32(out, 0x10000);
    append16(out, uint32_t(tables.size()));
    append16(out, 0);
    append16(out, 0);
    append16(out, 0);
    // The first table follows the 12-byte header and 16 bytes per directory entry: 12 + 16 * 6 =
    // 108.
    uint32_t offset = 12 + 16 * uint32_t(tables.size());
    for (const auto &[tag, bytes] : tables) {
        out.insert(out.end(), tag, tag + 4);
        append32(out, 0);
        append32(out, offset);
        append32(out, uint32_t(bytes->size()));
        // Advances by the padded size, in step with the resize in the loop below. If one changed
        // without the other, the directory would point beside the tables.
        offset += padded(uint32_t(bytes->size()));
    }
    for (const auto &[tag, bytes] : tables) {
        out.insert(out.end(), bytes->begin(), bytes->end());
        out.resize(padded(uint32_t(out.size())), 0);
    }
    return out;
}

// FreeType's gray levels of the glyphs at ppem 12, "none" for a glyph it
// cannot load as a bitmap of that depth.
std::map<int, std::string> freeTypeLevels(const Bytes &font, const std::vector<int> &glyphs, int depth)
{
    // Stays empty if the font does not open or has no strike of ppem 12, which differs from an
    // entry "none" for a single glyph.
    std::map<int, std::string> out;
    FT_Library lib = nullptr;
    FT_Face f = nullptr;
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Memory_Face(lib, font.data(), FT_Long(font.size()), 0, &f) == 0) {
        // FreeType gives x_ppem in 26.6 fixed point, so 12 is compared as 12 << 6 = 768.
        for (int i = 0; i < f->num_fixed_sizes; ++i)
            if (f->available_sizes[i].x_ppem == 12 << 6 && FT_Select_Size(f, i) == 0)
                for (int g : glyphs) {
                    // num_grays must be 2 to the power of depth, so a glyph delivered at another
                    // depth counts as "none" instead of being read with the wrong pixel size.
                    if (FT_Load_Glyph(f, FT_UInt(g), FT_LOAD_DEFAULT) != 0
                        || f->glyph->format != FT_GLYPH_FORMAT_BITMAP
                        || f->glyph->bitmap.num_grays != (1 << depth)) {
                        out[g] = "none";
                        continue;
                    }
                    const FT_Bitmap &b = f->glyph->bitmap;
                    std::string text;
                    for (unsigned y = 0; y < b.rows; ++y) {
                        for (unsigned x = 0; x < b.width; ++x) {
                            const unsigned at = x * unsigned(depth);
                            const uint8_t byte = b.buffer[int(y) * b.pitch + int(at / 8)];
                            // Pixels are packed from the high bits down. At depth 2, pixel 3
                            // starts at bit 6, so the shift is 8 - 2 - 6 = 0 and the mask 3.
                            // Depths 1, 2, 4 and 8 divide a byte, so no pixel crosses into the
                            // next one.
                            const unsigned v = (byte >> (8 - depth - at % 8)) & ((1u << depth) - 1);
                            text += std::to_string(v) + (x + 1 < b.width ? "," : "");
                        }
                        text += '/';
                    }
                    out[g] = text;
                }
        // The face goes before its library, and only if it was opened; font.data() has to stay
        // valid until then.
        FT_Done_Face(f);
    }
    FT_Done_FreeType(lib);
    return out;
}

// The gray fixture's glyphs with their width and height.
const struct {
    // Kept in ascending glyph order, because the rebuild test compares this list directly with the
    // sorted entries of a strike.
    int glyph, width, height;
} kGrayGlyphs[] = {{10, 5, 2}, {11, 5, 3}, {15, 6, 2}, {20, 3, 4}, {21, 7, 1},
                   {30, 6, 3}, {31, 6, 3}, {40, 6, 3}, {42, 6, 3}, {50, 9, 2}};

std::string metricsOf(const BigGlyphMetrics &m)
{
    // The order of the numbers is part of the expected strings below: height, width, the three
    // horizontal values, then the three vertical ones.
    return std::to_string(m.height) + " " + std::to_string(m.width) + " " + std::to_string(m.horiBearingX) + " "
           + std::to_string(m.horiBearingY) + " " + std::to_string(m.horiAdvance) + " "
           + std::to_string(m.vertBearingX) + " " + std::to_string(m.vertBearingY) + " "
           + std::to_string(m.vertAdvance);
}

} // namespace

TEST(Ebdt, DecodeSortsStrikesAndGlyphsAndMarksRangeStarts)
{
    Decoded t(buildEbdtPair(ebdtFixtureStrikes()));
    ASSERT_EQ(t.decodeStatus, 0);
    ASSERT_EQ(t.linkStatus, 0);
    ASSERT_EQ(t.location->strikeCount, 2u);
    // 12 x 12 comes before 10 x 14, so strikes are not ordered by ppemX first.
    EXPECT_EQ(t.strike(0).ppemX, 12);
    EXPECT_EQ(t.strike(0).ppemY, 12);
    EXPECT_EQ(t.strike(1).ppemX, 10);
    EXPECT_EQ(t.strike(1).ppemY, 14);
    // Glyphs 11 and 12 have empty records and get no entry.
    EXPECT_EQ(glyphsOf(t.strike(0)), (std::vector<int>{10, 13, 14, 20, 21, 30, 31, 40, 42, 45, 50, 80}));
    std::vector<int> starts;
    for (uint32_t i = 0; i < t.strike(0).glyphCount; ++i)
        if (t.strike(0).glyphs[i].flags & EBLC_RANGE_START)
            starts.push_back(t.strike(0).glyphs[i].glyph);
    // The flag sits on the first entry of each index subtable; 13 and 14 lie in the range that 10
    // opens, so they do not carry it.
    EXPECT_EQ(starts, (std::vector<int>{10, 20, 30, 40, 50, 80}));
    EXPECT_EQ(t.strike(0).hori.ascender, 10);
    EXPECT_EQ(t.strike(0).hori.descender, -2);
    EXPECT_EQ(t.strike(1).vert.ascender, 5);
}

// dataSize counts the stored metrics with the pixels: glyph 10 has 5 + 2 rows of one byte = 7,
// glyph 50 has 8 + 2 bytes for 9 bits = 10, and glyph 31 just 1 byte for 6 bits. Small metrics
// fill either the horizontal or the vertical fields and leave the others 0.
TEST(Ebdt, LinkingTakesMetricsAndBitsFromEachFormat)
{
    const struct {
        int strike, glyph, indexFormat, imageFormat;
        uint32_t kind, size;
        const char *metrics;
        const char *pixels;
    } cases[] = {
        {0, 10, 1, 1, EBLC_KIND_SMALL_HORI, 7, "2 3 0 2 4 0 0 0", "#.#/.#./"},
        {0, 13, 1, 1, EBLC_KIND_SMALL_HORI, 7, "1 9 1 1 10 0 0 0", "#########/"},
        {0, 21, 3, 6, EBLC_KIND_BIG, 10, "2 2 1 2 3 -2 1 3", "##/##/"},
        {0, 31, 2, 5, EBLC_KIND_NONE, 1, "3 2 0 3 3 -1 0 3", ".#/.#/.#/"},
        {0, 42, 5, 5, EBLC_KIND_NONE, 1, "3 2 0 3 3 -1 0 3", "../../.#/"},
        {0, 50, 1, 7, EBLC_KIND_BIG, 10, "3 3 0 3 4 -1 0 4", "#.#/.#./#.#/"},
        {1, 60, 1, 2, EBLC_KIND_SMALL_VERT, 7, "3 3 0 0 0 -1 0 4", "#.#/.#./#.#/"},
        {1, 61, 1, 2, EBLC_KIND_SMALL_VERT, 6, "1 4 0 0 0 -2 1 2", "#..#/"},
    };
    Decoded t(buildEbdtPair(ebdtFixtureStrikes()));
    ASSERT_EQ(t.linkStatus, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.glyph);
        const EblcGlyphEntry *e = tteblcFindGlyph(&t.strike(uint32_t(c.strike)), uint16_t(c.glyph));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->indexFormat, c.indexFormat);
        EXPECT_EQ(e->imageFormat, c.imageFormat);
        EXPECT_EQ(e->flags & EBLC_KIND_MASK, c.kind);
        EXPECT_EQ(e->dataSize, c.size);
        ASSERT_NE(e->data, nullptr);
        EXPECT_EQ(metricsOf(e->metrics), c.metrics);
        EXPECT_EQ(pixelsOf(*e), c.pixels);
    }
}

// Both tables are compared whole, so even a changed offset, a regrouped range or different padding
// would show, not just different pixels.
TEST(Ebdt, UneditedPairIsWrittenBackByteForByte)
{
    const EbdtPair original = buildEbdtPair(ebdtFixtureStrikes(true));
    Decoded t(original);
    ASSERT_EQ(t.linkStatus, 0);
    const Encoded e = encode(t.location);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(e.tables.location, original.location);
    EXPECT_EQ(e.tables.data, original.data);
}

TEST(Ebdt, RebuiltStrikeKeepsEveryBitmapInOneFormat7Range)
{
    Decoded t(buildEbdtPair(ebdtFixtureStrikes()));
    ASSERT_EQ(t.linkStatus, 0);
    // The composite cannot become a bitmap: leave it out of the rebuild.
    EblcStrike &s = t.strike(0);
    ASSERT_EQ(s.glyphs[s.glyphCount - 1].glyph, 80);
    // The composite is the last entry, as the assertion before makes sure, so lowering the count
    // hides it without moving anything.
    --s.glyphCount;
    std::vector<std::string> before;
    for (uint32_t i = 0; i < s.glyphCount; ++i)
        before.push_back(metricsOf(s.glyphs[i].metrics) + " " + pixelsOf(s.glyphs[i]));
    // The state flag asks the encoder to regroup this strike; a strike without it goes out in the
    // ranges it was read in.
    s.state |= EBLC_STATE_REBUILD;
    const Encoded e = encode(t.location);
    // The count is put back before the assertion, which can leave the test early, so the record is
    // complete again when it is freed.
    ++s.glyphCount;
    ASSERT_EQ(e.status, 0);
    Decoded back(e.tables);
    ASSERT_EQ(back.linkStatus, 0);
    EblcStrike &r = back.strike(0);
    ASSERT_EQ(glyphsOf(r), (std::vector<int>{10, 13, 14, 20, 21, 30, 31, 40, 42, 45, 50}));
    for (uint32_t i = 0; i < r.glyphCount; ++i) {
        SCOPED_TRACE(r.glyphs[i].glyph);
        EXPECT_EQ(r.glyphs[i].indexFormat, 1);
        EXPECT_EQ(r.glyphs[i].imageFormat, 7);
        // One flag, on entry 0, means that all eleven glyphs ended up in a single range.
        EXPECT_EQ(r.glyphs[i].flags & EBLC_RANGE_START, i == 0 ? EBLC_RANGE_START : 0u);
        EXPECT_EQ(metricsOf(r.glyphs[i].metrics) + " " + pixelsOf(r.glyphs[i]), before[i]);
    }
    // The strike that was not rebuilt keeps its format.
    EXPECT_EQ(back.strike(1).glyphs[0].imageFormat, 2);
}

// Ascender and descender are filled in only where both are 0, and together they then span the
// ppem: 8 + 4 = 12 and 10 + 6 = 16. Values already set, such as 10 and -2, stay.
TEST(Ebdt, RebuiltLineMetricsDefaultBelowTheBaselineAndMeasureTheGlyphs)
{
    const struct {
        uint8_t ppem;
        int8_t ascender, descender;
        bool withGlyphs;
        int wantAscender, wantDescender, widthMax, minOriginSB, maxBeforeBL, minAfterBL;
    } cases[] = {
        {12, 0, 0, false, 8, -4, 0, 0, 0, 0},
        {16, 0, 0, false, 10, -6, 0, 0, 0, 0},
        {12, 10, -2, false, 10, -2, 0, 0, 0, 0},
        // Glyph 13 is the widest; no glyph reaches below the baseline.
        {12, 0, 0, true, 8, -4, 9, 0, 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.ppem));
        Decoded t(buildEbdtPair(ebdtFixtureStrikes()));
        EblcStrike &s = t.strike(0);
        s.ppemX = s.ppemY = c.ppem;
        s.hori.ascender = c.ascender;
        s.hori.descender = c.descender;
        const uint32_t count = s.glyphCount;
        // Setting the count to 0 imitates a strike without glyphs while the entries stay in place;
        // it is restored right after the measuring.
        if (!c.withGlyphs)
            s.glyphCount = 0;
        tteblcUpdateLineMetrics(&s);
        s.glyphCount = count;
        EXPECT_EQ(s.hori.ascender, c.wantAscender);
        EXPECT_EQ(s.hori.descender, c.wantDescender);
        EXPECT_EQ(s.hori.widthMax, c.widthMax);
        EXPECT_EQ(s.hori.minOriginSB, c.minOriginSB);
        EXPECT_EQ(s.hori.maxBeforeBL, c.maxBeforeBL);
        EXPECT_EQ(s.hori.minAfterBL, c.minAfterBL);
        // A horizontal strike leaves its vertical line metrics unmeasured.
        EXPECT_EQ(s.vert.widthMax, 0);
    }
}

// Index format 2 stores one set of metrics for consecutive glyphs, so neither a gap (30, 33) nor
// another width fits it. Format 5 lists its glyph ids: the gap 40, 43 is fine, but 40, 39 breaks
// the ascending order. In the table, -1 leaves a value unchanged.
TEST(Ebdt, EncoderRefusesRangesItsFormatsCannotHold)
{
    // Each case reshapes strike 0's range of glyphs 30, 31 (index format 2)
    // or 40, 42, 45 (index format 5).
    const struct {
        const char *name;
        int glyph;
        int indexFormat;
        int newGlyph;
        int newWidth;
        SfntStatus want;
    } cases[] = {
        {"format 2 with a gap", 31, 2, 33, -1, SFNT_INVALID},
        {"format 2 with other metrics", 31, 2, -1, 1, SFNT_INVALID},
        {"format 5 out of order", 42, 5, 39, -1, SFNT_INVALID},
        {"format 5 with a gap is fine", 42, 5, 43, -1, SFNT_OK},
        {"index format 4", 40, 4, -1, -1, SFNT_BAD_FORMAT},
        {"format 2 holding image format 7", 30, 2, -1, -1, SFNT_BAD_FORMAT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Decoded t(buildEbdtPair(ebdtFixtureStrikes()));
        EblcGlyphEntry *e = tteblcFindGlyph(&t.strike(0), uint16_t(c.glyph));
        ASSERT_NE(e, nullptr);
        if (c.newGlyph >= 0)
            e->glyph = uint16_t(c.newGlyph);
        if (c.newWidth >= 0)
            e->metrics.width = uint8_t(c.newWidth);
        // Only the value 4 is written into the entry; for the other cases the column just names
        // the format of the range being reshaped.
        if (c.indexFormat == 4)
            e->indexFormat = 4;
        // This edit is chosen by the text of the case's name, so rewording that name would
        // silently drop it.
        if (std::string(c.name).find("image format 7") != std::string::npos)
            e->imageFormat = 7;
        EXPECT_EQ(encode(t.location).status, c.want);
    }
}

// One image is 8 + 8160 = 8168 bytes. The closing offset after 8 glyphs is 65344 and fits 16 bits;
// after 9 it is 73512 and does not, although the ninth image itself still starts at 65344.
TEST(Ebdt, Format3OffsetsOverflowPastSixteenBits)
{
    // Every glyph gets an edited 255 x 255 bitmap: 8 + 32 * 255 bytes each.
    const struct {
        uint16_t glyphs;
        SfntStatus want;
    } cases[] = {{8, SFNT_OK}, {9, SFNT_OFFSET_OVERFLOW}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.glyphs);
        // Index format 3, which keeps 16-bit offsets, with image format 6. The 1 x 1 records are
        // placeholders that the loop below replaces with large bitmaps.
        EbdtSubtable sub{3, 6, 0, uint16_t(c.glyphs - 1), {}, {}};
        for (uint16_t g = 0; g < c.glyphs; ++g)
            sub.records[g] = {1, 1, 0, 1, 1, 0, 0, 1, 0x80};
        Decoded t(buildEbdtPair({EbdtStrike{20, 20, 0x01, {sub}}}));
        ASSERT_EQ(t.linkStatus, 0);
        for (uint32_t i = 0; i < t.strike(0).glyphCount; ++i)
            ASSERT_EQ(ttBitmapAlloc(&t.strike(0).glyphs[i], 255, 255), 0);
        EXPECT_EQ(encode(t.location).status, c.want);
    }
}

// Sides from 0 to 255 are accepted. Rows are filled to whole bytes, so 9 x 3 takes 2 * 3 = 6
// bytes. For the refused sizes the bytes column is not compared.
TEST(Ebdt, BitmapAllocationChecksItsSize)
{
    const struct {
        int width, height;
        SfntStatus want;
        uint32_t bytes;
    } cases[] = {
        {256, 3, 10, 7}, {9, -1, 10, 7}, {9, 3, 0, 6}, {0, 0, 0, 0}, {255, 255, 0, 32 * 255},
    };
    EXPECT_EQ(ttBitmapAlloc(nullptr, 1, 1), 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        Decoded t(buildEbdtPair(ebdtFixtureStrikes()));
        EblcGlyphEntry *e = tteblcFindGlyph(&t.strike(0), 10);
        ASSERT_NE(e, nullptr);
        // A copy, because a successful allocation rewrites the metrics in the entry itself.
        const BigGlyphMetrics m = e->metrics;
        EXPECT_EQ(ttBitmapAlloc(e, c.width, c.height), c.want);
        // A refused size must leave the entry as it was, still linked to its old image and with
        // its old metrics.
        if (c.want) {
            EXPECT_NE(e->data, nullptr);
            EXPECT_EQ(metricsOf(e->metrics), metricsOf(m));
            continue;
        }
        // On success the entry lets go of its table bytes: data is null, width and height are the
        // new ones, the advance is 0 and the pixels start clear. The caller has to set any other
        // metrics it needs.
        EXPECT_EQ(e->data, nullptr);
        EXPECT_EQ(e->bitmapSize, c.bytes);
        EXPECT_EQ(e->metrics.width, c.width);
        EXPECT_EQ(e->metrics.height, c.height);
        EXPECT_EQ(e->metrics.horiAdvance, 0);
        for (uint32_t i = 0; i < e->bitmapSize; ++i)
            EXPECT_EQ(e->bitmap[i], 0);
    }
}

TEST(Ebdt, EditedBitmapIsRepackedIntoTheRangeFormat)
{
    Decoded t(buildEbdtPair(ebdtFixtureStrikes(true)));
    EblcGlyphEntry *e = tteblcFindGlyph(&t.strike(0), 50); // format 7: bit-aligned
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(ttBitmapAlloc(e, 3, 2), 0);
    e->bitmap[0] = 0x60; // .##
    e->bitmap[1] = 0x80; // #..
    const Encoded enc = encode(t.location);
    ASSERT_EQ(enc.status, 0);
    Decoded back(enc.tables);
    const EblcGlyphEntry *b = tteblcFindGlyph(&back.strike(0), 50);
    ASSERT_NE(b, nullptr);
    // 8 bytes of metrics and 6 pixels in one byte: the rows 011 and 100, one byte each in the
    // edited bitmap, are joined to 011100.
    EXPECT_EQ(b->dataSize, 8u + 1u);
    EXPECT_EQ(pixelsOf(*b), ".##/#../");
}

// Entries are made for the ends of the range only, 7 and 9, the first marked as range start. They
// have no bytes, so linking finds nothing wrong with them.
TEST(Ebdt, UnsupportedIndexFormatGivesTwoEmptyEntries)
{
    EbdtStrike s{9, 9, 0x01, {EbdtSubtable{4, 1, 7, 9, {}, {}}}};
    Decoded t(buildEbdtPair({s}));
    ASSERT_EQ(t.decodeStatus, 0);
    EXPECT_EQ(t.linkStatus, 0);
    ASSERT_EQ(glyphsOf(t.strike(0)), (std::vector<int>{7, 9}));
    EXPECT_EQ(t.strike(0).glyphs[0].flags, EBLC_RANGE_START);
    EXPECT_EQ(t.strike(0).glyphs[1].flags, 0u);
    EXPECT_EQ(t.strike(0).glyphs[1].dataSize, 0u);
}

TEST(Ebdt, LookupsFindStrikesAndGlyphs)
{
    Decoded t(buildEbdtPair(ebdtFixtureStrikes()));
    EblcStrike *found = nullptr;
    EXPECT_EQ(tteblcFindStrike(t.location, 10, 14), &t.strike(1));
    // The arguments are ppemX, then ppemY, and both have to match; swapping them finds nothing.
    EXPECT_EQ(tteblcFindStrike(t.location, 14, 10), nullptr);
    EXPECT_EQ(tteblcFindStrike(nullptr, 12, 12), nullptr);
    EXPECT_EQ(tteblcFindGlyph(&t.strike(0), 11), nullptr);
    EXPECT_EQ(tteblcFindGlyph(nullptr, 10), nullptr);
    const EblcGlyphEntry *e = tteblcFindGlyphInStrike(t.location, &found, 61, 10, 14);
    EXPECT_EQ(found, &t.strike(1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->glyph, 61);
    EXPECT_EQ(tteblcFindGlyphInStrike(t.location, &found, 61, 12, 12), nullptr);
    // The strike is reported even when the glyph is not in it, so found alone does not say that
    // the lookup succeeded.
    EXPECT_EQ(found, &t.strike(0));
}

TEST(Ebdt, EmptyStrikeIsWrittenWithoutSubtables)
{
    Decoded t(buildEbdtPair(ebdtFixtureStrikes(true)));
    EblcStrike &s = t.strike(1);
    const uint32_t count = s.glyphCount;
    s.glyphCount = 0;
    const Encoded e = encode(t.location);
    s.glyphCount = count;
    ASSERT_EQ(e.status, 0);
    // EBLC starts with 8 bytes, and each strike record takes 48, so this is the record of strike
    // 1. Its first three values are the array offset, the size of the subtables and their number;
    // ppemX stands at + 44.
    const size_t at = 8 + 48;
    EXPECT_EQ(be32(e.tables.location, at), 0u);
    EXPECT_EQ(be32(e.tables.location, at + 4), 0u);
    EXPECT_EQ(be32(e.tables.location, at + 8), 0u);
    EXPECT_EQ(e.tables.location[at + 44], 10);
    Decoded back(e.tables);
    ASSERT_EQ(back.decodeStatus, 0);
    EXPECT_EQ(back.strike(1).glyphCount, 0u);
}

TEST(Ebdt, BadOffsetsAndCountsGiveAStatus)
{
    const EbdtPair good = buildEbdtPair(ebdtFixtureStrikes(true));
    // Byte 8 holds strike 0's offset to its range array. A range has two 16-bit glyph ids and
    // then, at + 4, the offset of its subtable counted from the array's start, which is why array0
    // is added again.
    const size_t array0 = be32(good.location, 8);
    const size_t sub0 = array0 + be32(good.location, array0 + 4);
    const struct {
        const char *name;
        size_t at;
        int width;
        uint32_t value;
        bool inData; // the fault shows when linking
    } cases[] = {
        {"numSizes huge", 4, 4, 0xFFFFFFFF, false},
        {"array offset past the table", 8, 4, uint32_t(good.location.size()) - 4, false},
        {"subtable count past the table", 16, 4, 0x10000000, false},
        {"subtable offset past the table", array0 + 4, 4, 0xFFFFFFF0, false},
        {"first after last", array0, 2, 15, false},
        {"last pushed past the offsets", array0 + 2, 2, 0xFFFF, false},
        {"offsets going down", sub0 + 8 + 4, 4, 9, false},
        {"image data before the data table", sub0 + 4, 4, 2, false},
        {"image data past the data table", sub0 + 4, 4, 0x7FFFFFFF, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EbdtPair bad = good;
        // The fields differ in size, so the width column picks the writer; a 4-byte write over a
        // glyph id would damage its neighbour too.
        c.width == 4 ? put32(bad.location, c.at, c.value) : put16(bad.location, c.at, uint16_t(c.value));
        Decoded t(bad);
        // The location decoder does not see the data table, so an image offset that is too large
        // can only be noticed when both are linked.
        if (c.inData) {
            EXPECT_EQ(t.decodeStatus, 0);
            EXPECT_EQ(t.linkStatus, SFNT_INVALID);
        } else {
            EXPECT_EQ(t.decodeStatus, SFNT_INVALID);
            EXPECT_EQ(t.location, nullptr);
        }
    }
}

TEST(Ebdt, EveryTruncationGivesAStatus)
{
    const EbdtPair good = buildEbdtPair(ebdtFixtureStrikes());
    for (size_t n = 0; n < good.location.size(); ++n) {
        EbdtPair cut = good;
        cut.location.resize(n);
        Decoded t(cut);
        EXPECT_NE(t.decodeStatus, 0) << n;
    }
    // Cuts below 4 bytes do not even hold the data table's version, so its record stays null, and
    // linking has to report that as well.
    for (size_t n = 0; n < good.data.size(); ++n) {
        EbdtPair cut = good;
        cut.data.resize(n);
        Decoded t(cut);
        ASSERT_EQ(t.decodeStatus, 0);
        EXPECT_NE(t.linkStatus, 0) << n;
        // A partly linked record still writes, or says why not.
        const Encoded e = encode(t.location);
        if (e.status == 0) {
            Decoded back(e.tables);
            EXPECT_EQ(back.decodeStatus, 0) << n;
        }
    }
}

TEST(Ebdt, DataTableKeepsItsBytes)
{
    // Four bytes of version and three of contents; size and capacity count the contents alone.
    const Bytes bytes = {0, 2, 0, 0, 1, 2, 3};
    EbdtRecord *r = nullptr;
    ASSERT_EQ(SfntExtIntEbdt(bytes.data(), &r, uint32_t(bytes.size())), 0);
    EXPECT_EQ(r->version, 0x20000u);
    EXPECT_EQ(r->size, 3u);
    EXPECT_EQ(r->capacity, 3u);
    EXPECT_EQ(std::memcmp(r->data, bytes.data() + 4, 3), 0);
    SfntFreeEbdt(&r);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(SfntExtIntEbdt(bytes.data(), &r, 3), SFNT_INVALID);
    // A null record is refused before the output pointers, null here as well, are written to.
    EXPECT_EQ(SfntIntExtEblc(nullptr, 0, nullptr, nullptr, nullptr, nullptr), SFNT_INVALID);
}

TEST(Ebdt, GrayStrikeIsWrittenBackByteForByte)
{
    for (uint8_t depth : {2, 4, 8}) {
        SCOPED_TRACE(int(depth));
        const EbdtPair original = buildEbdtPair({ebdtGrayStrike(depth)});
        Decoded t(original);
        ASSERT_EQ(t.linkStatus, 0);
        // The levels are checked before encoding, because equal bytes alone would not show that a
        // gray entry was linked correctly.
        for (const auto &g : kGrayGlyphs) {
            const EblcGlyphEntry *e = tteblcFindGlyph(&t.strike(0), uint16_t(g.glyph));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(levelsOf(*e, depth), expectedLevels(g.glyph, g.width, g.height, depth)) << g.glyph;
        }
        const Encoded e = encode(t.location);
        ASSERT_EQ(e.status, 0);
        EXPECT_EQ(e.tables.location, original.location);
        EXPECT_EQ(e.tables.data, original.data);
    }
}

TEST(Ebdt, RebuiltGrayStrikeKeepsItsLevels)
{
    std::vector<int> glyphs;
    for (const auto &g : kGrayGlyphs)
        glyphs.push_back(g.glyph);
    for (uint8_t depth : {2, 4, 8}) {
        SCOPED_TRACE(int(depth));
        const EbdtPair original = buildEbdtPair({ebdtGrayStrike(depth)});
        std::map<int, std::string> expected;
        for (const auto &g : kGrayGlyphs)
            expected[g.glyph] = expectedLevels(g.glyph, g.width, g.height, depth);
        // FreeType must read the fixture as expected first, so that a difference after the rebuild
        // can be put down to the encoder. The 64 glyphs cover the highest id used, 50.
        ASSERT_EQ(freeTypeLevels(fontAround(original, 64), glyphs, depth), expected) << "the fixture itself";
        Decoded t(original);
        ASSERT_EQ(t.linkStatus, 0);
        t.strike(0).state |= EBLC_STATE_REBUILD;
        const Encoded e = encode(t.location);
        ASSERT_EQ(e.status, 0);
        Decoded back(e.tables);
        ASSERT_EQ(back.linkStatus, 0);
        ASSERT_EQ(glyphsOf(back.strike(0)), glyphs);
        EXPECT_EQ(back.strike(0).bitDepth, depth);
        for (const auto &g : kGrayGlyphs) {
            const EblcGlyphEntry *r = tteblcFindGlyph(&back.strike(0), uint16_t(g.glyph));
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->imageFormat, 7);
            EXPECT_EQ(levelsOf(*r, depth), expected[g.glyph]) << g.glyph;
        }
        // levelsOf follows this program's view of the format, so the rebuilt tables are also read
        // by FreeType.
        EXPECT_EQ(freeTypeLevels(fontAround(e.tables, 64), glyphs, depth), expected);
    }
}

// An edited bitmap has one bit per pixel whatever the strike's depth. Writing it turns a set bit
// into the highest level, (1 << depth) - 1, so the first row .## becomes 0,3,3 at depth 2 and
// 0,255,255 at depth 8.
TEST(Ebdt, EditedBitmapInAGrayStrikeIsWrittenAtFullLevel)
{
    const struct {
        int indexFormat; // of the range the glyph is written in
        int glyph;
    } cases[] = {{1, 50}, {3, 21}, {1, 10}};
    for (uint8_t depth : {2, 8})
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << int(depth) << " glyph " << c.glyph);
            Decoded t(buildEbdtPair({ebdtGrayStrike(depth)}));
            EblcGlyphEntry *e = tteblcFindGlyph(&t.strike(0), uint16_t(c.glyph));
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(ttBitmapAlloc(e, 3, 2), 0);
            e->bitmap[0] = 0x60; // .##
            e->bitmap[1] = 0x80; // #..
            const Encoded enc = encode(t.location);
            ASSERT_EQ(enc.status, 0);
            Decoded back(enc.tables);
            ASSERT_EQ(back.linkStatus, 0);
            const EblcGlyphEntry *b = tteblcFindGlyph(&back.strike(0), uint16_t(c.glyph));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->indexFormat, c.indexFormat);
            const std::string full = std::to_string((1 << depth) - 1);
            EXPECT_EQ(levelsOf(*b, depth), "0," + full + "," + full + "/" + full + ",0,0/");
        }
}

TEST(Ebdt, LinkingGoesOnPastAnEntryOutsideTheData)
{
    // The first subtable's images are moved past the data table; every
    // other entry of both strikes still gets its bytes.
    EbdtPair bad = buildEbdtPair(ebdtFixtureStrikes(true));
    const size_t array0 = be32(bad.location, 8);
    // Follows strike 0's first range to its subtable, whose image data offset stands at + 4.
    put32(bad.location, array0 + be32(bad.location, array0 + 4) + 4, 0x7FFFFFFF);
    Decoded t(bad);
    ASSERT_EQ(t.decodeStatus, 0);
    EXPECT_EQ(t.linkStatus, SFNT_INVALID);
    for (uint32_t s = 0; s < 2; ++s)
        for (uint32_t i = 0; i < t.strike(s).glyphCount; ++i) {
            const EblcGlyphEntry &e = t.strike(s).glyphs[i];
            // The moved subtable is the only one in strike 0 with index format 1 and image format
            // 1, so the two formats identify its entries.
            const bool outside = s == 0 && e.indexFormat == 1 && e.imageFormat == 1;
            EXPECT_EQ(e.data != nullptr, !outside) << s << " " << e.glyph;
        }
    const EblcGlyphEntry *last = tteblcFindGlyph(&t.strike(1), 61);
    ASSERT_NE(last, nullptr);
    const std::string pixels = pixelsOf(*last);
    const Encoded e = encode(t.location);
    ASSERT_EQ(e.status, 0);
    Decoded back(e.tables);
    const EblcGlyphEntry *b = tteblcFindGlyph(&back.strike(1), 61);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->data, nullptr);
    EXPECT_EQ(pixelsOf(*b), pixels);
}

// Subtables whose range ends at glyph 0xFFFF are legal and go back as read;
// FreeType finds the bitmaps of the re-encoded pair.
TEST(Ebdt, RangesEndingAtTheLastGlyphIdAreWrittenBack)
{
    const Bytes small{1, 1, 0, 1, 1, 0x80}; // 1 x 1, small metrics, one row
    const Bytes shared{0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1}; // imageSize 1, big metrics
    const struct {
        const char *name;
        uint16_t indexFormat, imageFormat, first;
        std::vector<uint16_t> glyphs; // with a record; every glyph for format 2
    } cases[] = {
        {"format 1, a few glyphs", 1, 1, 0xFFF0, {0xFFF0, 0xFFF7, 0xFFFF}},
        {"format 3, a few glyphs", 3, 1, 0xFFF0, {0xFFF0, 0xFFF2, 0xFFFF}},
        {"format 1, every glyph id", 1, 1, 0, {0, 0x8000, 0xFFFE, 0xFFFF}},
        {"format 3, every glyph id", 3, 1, 0, {0, 0xFFFF}},
        {"format 2, 65536 images", 2, 5, 0, {}},
        {"format 1, 65536 images", 1, 1, 0, {}},
        {"format 5, 65536 images", 5, 5, 0, {}},
        {"format 5", 5, 5, 1, {1, 0xFFFE, 0xFFFF}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With first 0 and last 0xFFFF a range holds 65536 glyphs, a number that becomes 0 in 16
        // bits; counts and loops over such a range need a wider type.
        EbdtSubtable sub{c.indexFormat, c.imageFormat, c.first, 0xFFFF, {}, {}};
        std::vector<uint16_t> glyphs = c.glyphs;
        // An empty list stands for every id. The counter is 32 bits wide because a 16-bit one
        // could never pass 0xFFFF, and the loop would not end.
        if (glyphs.empty())
            for (uint32_t g = 0; g <= 0xFFFF; ++g)
                glyphs.push_back(uint16_t(g));
        if (c.imageFormat == 5)
            sub.shared = shared;
        for (uint16_t g : glyphs)
            sub.records[g] = c.imageFormat == 5 ? Bytes{0x80} : small;
        const EbdtPair original = buildEbdtPair({EbdtStrike{12, 12, 0x01, {sub}}});
        Decoded t(original);
        ASSERT_EQ(t.decodeStatus, 0);
        ASSERT_EQ(t.linkStatus, 0);
        EXPECT_EQ(t.strike(0).glyphs[t.strike(0).glyphCount - 1].glyph, 0xFFFF);
        const Encoded e = encode(t.location);
        ASSERT_EQ(e.status, 0);
        EXPECT_EQ(e.tables.location, original.location);
        EXPECT_EQ(e.tables.data, original.data);
        // Glyph 0xFFFF lies beyond any font; the one before it does not.
        const std::map<int, std::string> levels = freeTypeLevels(fontAround(e.tables, 0xFFFF), {0xFFFE}, 1);
        const bool has = std::count(glyphs.begin(), glyphs.end(), 0xFFFE);
        const auto found = levels.find(0xFFFE);
        // "1/" is the single set pixel and "none" a glyph without an image. "no strike" matches
        // neither, so a strike that FreeType drops also fails the test.
        EXPECT_EQ(found == levels.end() ? "no strike" : found->second, has ? "1/" : "none");
        // Rebuilt into one range of its own formats, the strike keeps every glyph.
        t.strike(0).state |= EBLC_STATE_REBUILD;
        const Encoded rebuilt = encode(t.location);
        ASSERT_EQ(rebuilt.status, 0);
        Decoded back(rebuilt.tables);
        ASSERT_EQ(back.linkStatus, 0);
        EXPECT_EQ(glyphsOf(back.strike(0)), glyphsOf(t.strike(0)));
    }
}

// 32 * 65536 entries and the one of strike 0 make 2097153. A limit applied to each strike
// separately would let them through, so the count has to run on from strike to strike.
TEST(Ebdt, EntryCapCountsAcrossStrikes)
{
    // Strike 0 has one entry; strike 1 has 32 ranges that all point at one
    // format 2 subtable of 65536 glyphs, one entry past the cap in all.
    const EbdtSubtable one{2, 5, 0, 0, {}, {0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1}};
    EbdtSubtable all = one;
    all.last = 0xFFFF;
    EbdtPair pair = buildEbdtPair({EbdtStrike{9, 9, 0x01, {one}}, EbdtStrike{10, 10, 0x01, {all}}});
    // Strike 1's record starts at 8 + 48, and its first value is the offset of its range array.
    const size_t array1 = be32(pair.location, 8 + 48);
    Bytes ranges;
    for (uint32_t k = 0; k < 32; ++k) {
        append16(ranges, 0);
        append16(ranges, 0xFFFF);
        append32(ranges, 32 * 8); // the subtable right after the ranges
    }
    // The single 8-byte range is replaced by 32 of them, so the subtable behind it moves to 32 * 8
    // = 256 from the array's start, the offset that each new range carries.
    pair.location.erase(pair.location.begin() + long(array1), pair.location.begin() + long(array1 + 8));
    pair.location.insert(pair.location.begin() + long(array1), ranges.begin(), ranges.end());
    put32(pair.location, 8 + 48 + 8, 32);
    // Shows that a table of a few hundred bytes can ask for millions of entries, so the table's
    // size alone does not bound the memory needed.
    ASSERT_LT(pair.location.size(), 500u);
    // Record, strike list and strike 0's entries may be allocated; strike 1
    // is refused while it is counted, before its entries are asked for.
    EblcRecord *r = nullptr;
    zovSetAllocFailAfter(3);
    const SfntStatus st = SfntExtIntEblc(pair.location.data(), &r, uint32_t(pair.location.size()));
    // Switched off at once, so that the checks and the second decode can allocate normally.
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(st, SFNT_INVALID);
    EXPECT_EQ(r, nullptr);
    SfntFreeEblc(&r);
    // With two of the ranges the same table is read.
    put32(pair.location, 8 + 48 + 8, 2);
    // The other 30 ranges keep their place and are just no longer counted, so offset 256 still
    // leads to the subtable.
    ASSERT_EQ(SfntExtIntEblc(pair.location.data(), &r, uint32_t(pair.location.size())), 0);
    EXPECT_EQ(r->strikes[0].glyphCount + r->strikes[1].glyphCount, 2u * 65536 + 1);
    SfntFreeEblc(&r);
}
