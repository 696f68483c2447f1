/*
 * Checks that COLR and CPAL font tables survive decoding, editing and encoding, and that damaged
 * or oversized ones are refused. Most tests build table bytes with the fixtures, decode them
 * through Colr or Cpal, perhaps edit the structure, then compare the result of encodedColr or
 * encodedCpal with expected bytes. Colr and Cpal own what they decode and free it at scope end, so
 * a test looks at st before following t. The last test goes through FontCopy instead, which puts
 * both tables into a font file for fontTools to read. The out-of-memory test changes an allocator
 * setting outside these objects and has to restore it itself.
 */
#include "colrfixtures.h"
#include "fonttoolsxml.h"
#include "testpaths.h"
#include <gtest/gtest.h>

#include "sfntcolr.h"
#include "sfntfile.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Decoding happens in the constructor, which cannot return a status, so the result is kept in st.
// A refused table leaves t null, and the destructor still runs then; SfntFreeColr accepts a
// pointer to null.
struct Colr {
    ColrTable *t = nullptr;
    SfntStatus st = 0;
    explicit Colr(const Bytes &b) { st = SfntExtIntColr(b.data(), &t, uint32_t(b.size())); }
    ~Colr() { SfntFreeColr(&t); }
};

struct Cpal {
    CpalTable *t = nullptr;
    SfntStatus st = 0;
    explicit Cpal(const Bytes &b) { st = SfntExtIntCpal(b.data(), &t, uint32_t(b.size())); }
    ~Cpal() { SfntFreeCpal(&t); }
};

// Shared by both table kinds: the encoder hands back a malloc-style buffer, which is copied into a
// vector and released here, so callers have nothing to free. The status goes to st if the caller
// passes one; otherwise a failure shows as an empty result.
template <class T> Bytes encoded(SfntStatus (*encode)(const T *, uint8_t **, uint32_t *), const T *t,
                                 SfntStatus *st = nullptr)
{
    uint8_t *data = nullptr;
    uint32_t length = 0;
    const SfntStatus rc = encode(t, &data, &length);
    if (st)
        *st = rc;
    // With a null buffer the range is null to null, giving an empty vector whatever length says.
    Bytes out(data, data + (data ? length : 0));
    std::free(data);
    return out;
}

Bytes encodedColr(const ColrTable *t, SfntStatus *st = nullptr) { return encoded(SfntIntExtColr, t, st); }
Bytes encodedCpal(const CpalTable *t, SfntStatus *st = nullptr) { return encoded(SfntIntExtCpal, t, st); }

// DejaVuSans with the given tables, written by the sfnt library into a
// temporary directory that lives as long as the object.
struct FontCopy {
    std::string dir, path;
    FontCopy(const Bytes &colr, const Bytes &cpal)
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/colrtestXXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        path = dir + "/colr.ttf";
        SfntFont *font = nullptr;
        // EXPECT is used throughout this constructor because the ASSERT macros contain a return
        // statement that a constructor cannot compile.
        EXPECT_EQ(SfntRead(&font, kDejaVuSans), 0);
        for (auto [tag, bytes] : {std::pair(kTagCOLR, &colr), std::pair(kTagCPAL, &cpal)}) {
            SfntTableEntry entry{};
            entry.tag = tag;
            entry.length = uint32_t(bytes->size());
            // Rounds up to a multiple of four with at least one spare byte: 14 bytes allocate 16,
            // and 16 allocate 20. calloc makes the padding zero, while entry.length keeps the true
            // size.
            entry.data = static_cast<uint8_t *>(calloc(1, (bytes->size() + 4) & ~size_t(3)));
            memcpy(entry.data, bytes->data(), bytes->size());
            EXPECT_EQ(SfntAddTable(font, &entry), 0);
        }
        EXPECT_EQ(SfntWrite(font, path.c_str()), 0);
        SfntClose(&font);
    }
    ~FontCopy()
    {
        // The file has to go first, as rmdir removes only empty directories.
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
};

// Flattens the layers into glyph ID and palette index pairs, so two layers read as {37, 1, 38, 2}
// and compare with a plain vector.
std::vector<int> layersOf(const ColrBaseGlyph &g)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < g.layers.count; ++i)
        out.insert(out.end(), {g.layers.items[i].glyphID, g.layers.items[i].paletteIndex});
    return out;
}

// Components are in the file's order: blue, green, red, alpha. The alphas differ between most of
// the colours, and kGrey has four distinct values, so a swapped component changes the bytes.
const Color kRed{0, 0, 255, 255}, kGreen{0, 128, 0, 200}, kBlue{255, 0, 0, 128}, kGrey{1, 2, 3, 4};

// Glyph 36 uses layers 0 and 1, glyph 68 uses layer 2. The runs follow each other without gaps or
// sharing, which is the layout the encoder writes, so this table can be compared byte for byte.
Bytes v1Colr()
{
    LaterOffsets offsets;
    const Bytes later = colrLaterBlock(36, 37, 1, &offsets);
    return colrTable({{36, 0, 2}, {68, 2, 1}}, {{37, 0}, {38, 1}, {69, 0}}, 1, later, offsets);
}

// Two palettes of three colours: the types and palette labels have one value per palette, the
// entry labels one per colour. Both label arrays include a "no label" value, so that it is carried
// through as well.
Bytes v1Cpal()
{
    CpalV1 v1{{1, 2}, {256, kCpalNoLabel}, {300, 301, kCpalNoLabel}};
    return cpalPalettes({{kRed, kGreen, kBlue}, {kBlue, kGrey, kRed}}, 1, v1);
}

} // namespace

TEST(SfntColr, CanonicalTablesComeBackByteForByte)
{
    LaterOffsets onlyClip = kNoLater;
    Bytes clipOnly;
    {
        // Keeps the tail of the block from the clip list on. Its offset becomes 0 because offsets
        // count from the start of the block, and the list is now the first thing in it; the other
        // offsets stay marked absent.
        LaterOffsets all;
        const Bytes block = colrLaterBlock(36, 37, 0, &all);
        clipOnly.assign(block.begin() + all[2], block.end());
        onlyClip[2] = 0;
    }
    // Canonical means the encoder's own layout: runs in glyph order, each starting where the
    // previous one ended. A glyph without layers follows the same rule, so {70, 3, 0} starts at 3
    // although the last record is number 2.
    const struct {
        const char *name;
        Bytes table;
        bool cpal;
    } cases[] = {
        {"empty COLR", colrTable({}, {}), false},
        {"COLR v0", colrTable({{36, 0, 2}, {68, 2, 1}, {70, 3, 0}}, {{37, 0}, {38, 1}, {69, 2}}), false},
        {"COLR v1", v1Colr(), false},
        {"COLR v1 with a clip list only", colrTable({{36, 0, 1}}, {{37, 0}}, 1, clipOnly, onlyClip), false},
        {"COLR v1 without later data", colrTable({{36, 0, 1}}, {{37, 0}}, 1), false},
        {"CPAL v0", cpalPalettes({{kRed, kGreen}, {kBlue, kGrey}, {kGrey, kRed}}), true},
        {"CPAL v0 without palettes", cpalPalettes({}), true},
        {"CPAL v1", v1Cpal(), true},
        {"CPAL v1 with entry labels only", cpalPalettes({{kRed}}, 1, {{}, {}, {7}}), true},
        {"CPAL v1 without arrays", cpalPalettes({{kRed, kBlue}}, 1), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cpal) {
            Cpal t(c.table);
            ASSERT_EQ(t.st, 0);
            EXPECT_EQ(encodedCpal(t.t), c.table);
        } else {
            Colr t(c.table);
            ASSERT_EQ(t.st, 0);
            EXPECT_EQ(encodedColr(t.t), c.table);
        }
    }
}

TEST(SfntColr, TablesCompiledByFontToolsComeBackByteForByte)
{
    SfntFont *font = nullptr;
    ASSERT_EQ(SfntRead(&font, KYV_FUZZ_INPUTS "/seeds/dejavu-colr.ttf"), 0);
    SfntTableEntry *colrEntry = nullptr, *cpalEntry = nullptr;
    ASSERT_TRUE(SfntFindTable(font, kTagCOLR, &colrEntry) && SfntFindTable(font, kTagCPAL, &cpalEntry));
    // The bytes are copied out so that the font can be closed before the tables are decoded.
    const Bytes colrBytes(colrEntry->data, colrEntry->data + colrEntry->length);
    const Bytes cpalBytes(cpalEntry->data, cpalEntry->data + cpalEntry->length);
    SfntClose(&font);
    Colr colr(colrBytes);
    Cpal cpal(cpalBytes);
    ASSERT_EQ(colr.st, 0);
    ASSERT_EQ(cpal.st, 0);
    EXPECT_EQ(colr.t->version, 1);
    EXPECT_EQ(colr.t->baseGlyphs.count, 1u);
    EXPECT_GT(colr.t->laterData.count, 0u);
    EXPECT_TRUE(cpal.t->hasPaletteTypes && cpal.t->hasPaletteLabels && cpal.t->hasPaletteEntryLabels);
    EXPECT_EQ(encodedColr(colr.t), colrBytes);
    EXPECT_EQ(encodedCpal(cpal.t), cpalBytes);
}

TEST(SfntColr, EdgeCasesOfDecodingAndEncoding)
{
    // A 14-byte COLR without records: an empty record, both offsets 0.
    {
        Colr t(colrTable({}, {}));
        ASSERT_EQ(t.st, 0);
        EXPECT_EQ(t.t->baseGlyphs.count, 0u);
        const Bytes out = encodedColr(t.t);
        ASSERT_EQ(out.size(), 14u);
        EXPECT_EQ(be32(out, 4), 0u);
        EXPECT_EQ(be32(out, 8), 0u);
    }
    // Two base glyphs sharing a run are written with a run each; a record no
    // glyph uses is dropped.
    {
        Colr t(colrTable({{40, 0, 2}, {36, 0, 2}}, {{37, 1}, {38, 2}, {99, 9}}));
        ASSERT_EQ(t.st, 0);
        ASSERT_EQ(t.t->baseGlyphs.count, 2u);
        EXPECT_EQ(t.t->baseGlyphs.items[0].glyphID, 40); // file order, not sorted
        EXPECT_EQ(layersOf(t.t->baseGlyphs.items[1]), (std::vector<int>{37, 1, 38, 2}));
        // Each glyph's first index is the number of layers written before it. Glyph 40 takes
        // records 0 and 1, so glyph 36 moves from 0 to 2, and three source records become four.
        EXPECT_EQ(encodedColr(t.t), colrTable({{40, 0, 2}, {36, 2, 2}}, {{37, 1}, {38, 2}, {37, 1}, {38, 2}}));
    }
    // Palettes of 3 and 5 colours: 5 entries, 10 records at 0 and 5, the
    // first padded with two default colours.
    {
        Cpal t(cpalPalettes({{kRed, kGreen, kBlue}}));
        ASSERT_EQ(t.st, 0);
        // The palette already has three colours, so its size does not change here.
        ASSERT_EQ(CpalResizePalette(&t.t->palettes.items[0], 3), 0);
        // A second palette of five.
        ASSERT_EQ(dynArrayMemberResize(&t.t->palettes, 0, CpalPaletteArrayAccess, 2), 0);
        ASSERT_EQ(CpalResizePalette(&t.t->palettes.items[1], 5), 0);
        t.t->palettes.items[1].colors.items[4] = CpalColor{9, 8, 7, 6};
        EXPECT_EQ(CpalMaxPaletteSize(&t.t->palettes), 5u);
        const Color def{127, 127, 127, 255};
        // Of the six default colours, two pad the first palette to five and four are the untouched
        // start of the second, whose last colour was set by hand: 3 + 2 + 4 + 1 = 10 records.
        EXPECT_EQ(encodedCpal(t.t), cpalTable(5, {0, 5}, {kRed, kGreen, kBlue, def, def, def, def, def, def,
                                                           Color{9, 8, 7, 6}}));
    }
    // Without palettes: 12 bytes, no records, offset 0.
    {
        Cpal t(cpalTable(4, {}, {}));
        ASSERT_EQ(t.st, 0);
        const Bytes out = encodedCpal(t.t);
        ASSERT_EQ(out.size(), 12u);
        // The source declared 4 entries, but the encoder derives the number from the palettes, and
        // without any the largest size is 0.
        EXPECT_EQ(be16(out, 2), 0u);
        EXPECT_EQ(be16(out, 6), 0u);
        EXPECT_EQ(be32(out, 8), 0u);
        EXPECT_EQ(CpalMaxPaletteSize(&t.t->palettes), 0u);
    }
    // A colour's bytes stay blue, green, red, alpha.
    {
        Cpal t(cpalPalettes({{Color{1, 2, 3, 4}}}));
        ASSERT_EQ(t.st, 0);
        const CpalColor &c = t.t->palettes.items[0].colors.items[0];
        EXPECT_EQ((Color{c.blue, c.green, c.red, c.alpha}), (Color{1, 2, 3, 4}));
    }
    // Palettes sharing records get their own copies.
    {
        // Palette 0 covers records 0 and 1, palette 1 covers 1 and 2, so both read the green
        // record. Editing it through palette 0 must not show in palette 1, and encoding writes
        // four records at 0 and 2 instead of three.
        Cpal t(cpalTable(2, {0, 1}, {kRed, kGreen, kBlue}));
        ASSERT_EQ(t.st, 0);
        t.t->palettes.items[0].colors.items[1].red = 77;
        EXPECT_EQ(t.t->palettes.items[1].colors.items[0].red, 0);
        Color edited = kGreen;
        edited[2] = 77;
        EXPECT_EQ(encodedCpal(t.t), cpalTable(2, {0, 2}, {kRed, edited, kGreen, kBlue}));
    }
}

TEST(SfntColr, DamagedTablesAreRefused)
{
    // 28 bytes: a 14-byte header, one 6-byte base record ending at 20, then two 4-byte layer
    // records. Cutting 9 bytes leaves 19, one short of the base record.
    Bytes colr = colrTable({{36, 0, 2}}, {{37, 0}, {38, 1}});
    Bytes cpal = cpalPalettes({{kRed, kGreen}, {kBlue, kGrey}});
    // 65536 layers in all from two glyphs sharing one run of 32768.
    std::vector<LayerRecord> many(32768, LayerRecord{37, 0});
    Bytes v1 = v1Colr();
    // Each case breaks one bound. The second CPAL palette's start moved to 3 needs records up to 5
    // of 4; raising the entries to 3 gives 2 + 3 = 5 as well. Three palette indices end at byte
    // 18, so 16 is too short. 33000 entries times 2 palettes is 66000, refused although the shared
    // records are all present. The v1 arrays need 8, 4 and 6 bytes, and their offsets leave 4, 2
    // and 4. A COLR v1 header is 34 bytes, so an offset of 20 points inside it.
    const struct {
        const char *name;
        Bytes table;
        bool cpal;
    } cases[] = {
        {"COLR of 13 bytes", cutTo(colrTable({}, {}), 13), false},
        {"COLR without bytes", {}, false},
        {"COLR base records past the end", cutTo(colr, colr.size() - 9), false},
        {"COLR layer records past the end", cutTo(colr, colr.size() - 1), false},
        {"COLR base record offset past the end", with32(colr, 4, 0xFFFFFFF0u), false},
        {"COLR layer count past the end", with16(colr, 12, 3), false},
        {"COLR layer run beyond the records", with16(colr, 14 + 4, 3), false},
        {"COLR layer run starting beyond the records", with16(colr, 14 + 2, 2), false},
        {"COLR with more than 65535 layers", colrTable({{36, 0, 32768}, {40, 0, 32768}}, many), false},
        {"COLR v1 header cut", cutTo(colrTable({}, {}, 1), 30), false},
        {"COLR v1 offset past the end", with32(v1, 14, uint32_t(v1.size())), false},
        {"COLR v1 offset into the header", with32(v1, 18, 20), false},
        {"CPAL of 11 bytes", cutTo(cpalPalettes({}), 11), true},
        {"CPAL indices past the end", cutTo(cpalTable(0, {0, 0, 0}, {}), 16), true},
        {"CPAL colour records past the end", cutTo(cpal, cpal.size() - 2), true},
        {"CPAL record offset past the end", with32(cpal, 8, 0x7FFFFFFFu), true},
        {"CPAL palette run beyond the records", with16(cpal, 14, 3), true},
        {"CPAL entries beyond the records", with16(cpal, 2, 3), true},
        {"CPAL palette size times count above 65535", cpalTable(33000, {0, 0}, std::vector<Color>(33000)), true},
        {"CPAL v1 offsets cut", cutTo(cpalPalettes({{kRed}}, 1), 20), true},
        {"CPAL v1 types past the end", with32(v1Cpal(), 16, uint32_t(v1Cpal().size() - 4)), true},
        {"CPAL v1 labels past the end", with32(v1Cpal(), 20, uint32_t(v1Cpal().size() - 2)), true},
        {"CPAL v1 entry labels past the end", with32(v1Cpal(), 24, uint32_t(v1Cpal().size() - 4)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cpal) {
            Cpal t(c.table);
            // A refusal must also leave the output pointer null, so a caller cannot pick up a
            // half-built table.
            EXPECT_EQ(t.st, SFNT_INVALID);
            EXPECT_EQ(t.t, nullptr);
        } else {
            Colr t(c.table);
            EXPECT_EQ(t.st, SFNT_INVALID);
            EXPECT_EQ(t.t, nullptr);
        }
    }
}

TEST(SfntColr, EncodersRefuseWhatTheirFieldsCannotHold)
{
    Colr colr(colrTable({{36, 0, 1}}, {{37, 0}}));
    ASSERT_EQ(colr.st, 0);
    SfntStatus st = 0;
    // 65536 layers in all.
    ASSERT_EQ(dynArrayMemberResize(&colr.t->baseGlyphs, 0, ColrBaseGlyphArrayAccess, 2), 0);
    // The layer count is a 16-bit field. 30000 + 35536 = 65536 is one too many; with 35535 below,
    // the sum is 65535 and just fits.
    ASSERT_EQ(dynArrayMemberResize(&colr.t->baseGlyphs.items[0].layers, 0, ColrLayerArrayAccess, 30000), 0);
    ASSERT_EQ(dynArrayMemberResize(&colr.t->baseGlyphs.items[1].layers, 0, ColrLayerArrayAccess, 35536), 0);
    EXPECT_TRUE(encodedColr(colr.t, &st).empty());
    EXPECT_EQ(st, SFNT_INVALID);
    ASSERT_EQ(dynArrayMemberResize(&colr.t->baseGlyphs.items[1].layers, 0, ColrLayerArrayAccess, 35535), 0);
    const Bytes most = encodedColr(colr.t, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(be16(most, 12), 65535);
    // Skips the header, the first 6-byte base record and the second one's glyph ID. The value is
    // the first glyph's layer count.
    EXPECT_EQ(be16(most, 14 + 6 + 2), 30000); // second glyph's first layer
    // Decoding accepts a later version, but encoding refuses it, with a status of its own rather
    // than SFNT_INVALID.
    colr.t->version = 2;
    EXPECT_TRUE(encodedColr(colr.t, &st).empty());
    EXPECT_EQ(st, SFNT_BAD_VERSION);

    Cpal cpal(cpalPalettes({{kRed}, {kBlue}}));
    ASSERT_EQ(cpal.st, 0);
    // The limit applies after padding: the second palette has one colour but is written as wide as
    // the first, so 32768 * 2 = 65536 does not fit, while 32767 * 2 = 65534 does.
    ASSERT_EQ(CpalResizePalette(&cpal.t->palettes.items[0], 32768), 0);
    EXPECT_TRUE(encodedCpal(cpal.t, &st).empty());
    EXPECT_EQ(st, SFNT_INVALID);
    ASSERT_EQ(CpalResizePalette(&cpal.t->palettes.items[0], 32767), 0);
    EXPECT_EQ(be16(encodedCpal(cpal.t, &st), 6), 65534);
    EXPECT_EQ(st, 0);

    // Deliberately not null and not zero, so the checks below prove that a refused call resets
    // both outputs. The pointer is never followed.
    uint8_t *data = reinterpret_cast<uint8_t *>(1);
    uint32_t length = 5;
    EXPECT_EQ(SfntIntExtColr(nullptr, &data, &length), SFNT_INVALID);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(SfntIntExtCpal(cpal.t, nullptr, &length), SFNT_INVALID);
    // Both forms of nothing to free must be accepted; the test passes by not crashing.
    SfntFreeColr(nullptr);
    ColrTable *none = nullptr;
    SfntFreeColr(&none);
}

TEST(SfntColr, VersionOneDataIsCarriedThroughEdits)
{
    // The later data placed before the version-0 arrays: re-encoded behind
    // them, every offset moved with it.
    LaterOffsets offsets;
    const Bytes later = colrLaterBlock(36, 37, 1, &offsets);
    Bytes table = colrTable({}, {}, 1);
    // Taken before the block is appended, as the offsets in the header count from the table's
    // start and those from colrLaterBlock from the block's.
    const uint32_t laterAt = uint32_t(table.size());
    for (int k = 0; k < 3; ++k)
        put32(table, 14 + 4 * k, laterAt + uint32_t(offsets[k]));
    addBytes(table, later);
    put16(table, 2, 1);
    // Has to follow addBytes, since the size now marks the end of the block. The single base
    // record goes there, and the layer record 6 bytes after it.
    put32(table, 4, uint32_t(table.size()));
    put32(table, 8, uint32_t(table.size()) + 6);
    put16(table, 12, 1);
    for (uint16_t v : {68, 0, 1, 69, 0})
        add16(table, v);
    // The old version-0 arrays lie inside the kept block and stay there.
    Bytes kept = later;
    // The kept data runs from the first later offset to the end of the table, so it takes in the
    // trailing 10 bytes: a 6-byte base record and a 4-byte layer record.
    kept.insert(kept.end(), table.end() - 10, table.end());
    Colr t(table);
    ASSERT_EQ(t.st, 0);
    ASSERT_EQ(t.t->baseGlyphs.count, 1u);
    // The fresh arrays now stand between header and block, moving the block from 34 to 34 + 6 + 4
    // = 44. The offsets within the block are unchanged, so the same values serve for the expected
    // table.
    EXPECT_EQ(encodedColr(t.t), colrTable({{68, 0, 1}}, {{69, 0}}, 1, kept, offsets));
    // An edit of the version-0 part keeps the later data.
    t.t->baseGlyphs.items[0].layers.items[0].paletteIndex = 1;
    // The added glyph has no layers and is written as {70, 1, 0}. Its base record pushes the kept
    // block 6 bytes further, and the later offsets must follow.
    ASSERT_EQ(dynArrayMemberResize(&t.t->baseGlyphs, 0, ColrBaseGlyphArrayAccess, 2), 0);
    t.t->baseGlyphs.items[1].glyphID = 70;
    EXPECT_EQ(encodedColr(t.t), colrTable({{68, 0, 1}, {70, 1, 0}}, {{69, 1}}, 1, kept, offsets));

    // CPAL: types and labels stay with their palettes; the entry labels follow
    // the palette size, padded with "no label".
    Cpal p(v1Cpal());
    ASSERT_EQ(p.st, 0);
    ASSERT_EQ(p.t->palettes.count, 2u);
    EXPECT_EQ(p.t->palettes.items[1].type, 2u);
    EXPECT_EQ(p.t->palettes.items[0].label, 256);
    // The first equalizing brings palette 0 to five colours too. Palette 0 is then removed, so the
    // former palette 1 moves to the front with its type 2 and its missing label, and the palette
    // added behind it is empty until the second equalizing fills it with default colours.
    ASSERT_EQ(CpalResizePalette(&p.t->palettes.items[1], 5), 0);
    ASSERT_EQ(CpalEqualizePalettes(&p.t->palettes), 0);
    ASSERT_EQ(dynArrayMemberRemoveRange(&p.t->palettes, 0, CpalPaletteArrayAccess, 0, 1), 0);
    ASSERT_EQ(dynArrayMemberResize(&p.t->palettes, 0, CpalPaletteArrayAccess, 2), 0);
    ASSERT_EQ(CpalEqualizePalettes(&p.t->palettes), 0);
    const Color def{127, 127, 127, 255};
    EXPECT_EQ(encodedCpal(p.t), cpalPalettes({{kBlue, kGrey, kRed, def, def}, {def, def, def, def, def}}, 1,
                                             {{2, 0}, {kCpalNoLabel, kCpalNoLabel},
                                              {300, 301, kCpalNoLabel, kCpalNoLabel, kCpalNoLabel}}));
    // Cut to fewer entries, the labels are cut too.
    for (uint32_t i = 0; i < 2; ++i)
        ASSERT_EQ(CpalResizePalette(&p.t->palettes.items[i], 1), 0);
    // The one remaining entry keeps label 300; 301 and the padding are gone. Palette types and
    // labels do not depend on the size and stay.
    EXPECT_EQ(encodedCpal(p.t), cpalPalettes({{kBlue}, {def}}, 1, {{2, 0}, {kCpalNoLabel, kCpalNoLabel}, {300}}));
}

TEST(SfntColr, LaterVersionsAreReadByTheirVersionZeroPart)
{
    Bytes colr = colrTable({{36, 0, 1}}, {{37, 3}});
    // Only the version number changes: the base record still starts at byte 14, where version 1
    // would have its later offsets. The 40 filler bytes behind the records must be neither
    // interpreted nor kept.
    put16(colr, 0, 2);
    colr.resize(colr.size() + 40, 0xEE);
    Colr t(colr);
    ASSERT_EQ(t.st, 0);
    EXPECT_EQ(t.t->version, 2);
    EXPECT_EQ(layersOf(t.t->baseGlyphs.items[0]), (std::vector<int>{37, 3}));
    EXPECT_EQ(t.t->laterData.count, 0u);
    Bytes cpal = cpalPalettes({{kRed}});
    put16(cpal, 0, 2);
    Cpal p(cpal);
    ASSERT_EQ(p.st, 0);
    SfntStatus st = 0;
    // The decoded table keeps version 2, so writing it back is refused instead of silently
    // dropping what the newer version may hold.
    EXPECT_TRUE(encodedCpal(p.t, &st).empty());
    EXPECT_EQ(st, SFNT_BAD_VERSION);
}

TEST(SfntColr, PaletteResizingUsesTheDefaultColour)
{
    Cpal t(cpalPalettes({{kRed, kGreen}, {kBlue, kGrey}, {kGrey, kGrey}}));
    ASSERT_EQ(t.st, 0);
    // The sizes go from 2, 2, 2 to 2, 4, 1. Equalizing then brings all three to the largest, 4, so
    // the last colour is a default one in every palette.
    ASSERT_EQ(CpalResizePalette(&t.t->palettes.items[1], 4), 0);
    ASSERT_EQ(CpalResizePalette(&t.t->palettes.items[2], 1), 0);
    ASSERT_EQ(CpalEqualizePalettes(&t.t->palettes), 0);
    for (uint32_t i = 0; i < 3; ++i) {
        const CpalPalette &p = t.t->palettes.items[i];
        ASSERT_EQ(p.colors.count, 4u);
        const CpalColor &last = p.colors.items[3];
        EXPECT_EQ((Color{last.blue, last.green, last.red, last.alpha}), (Color{127, 127, 127, 255}));
    }
    EXPECT_EQ(t.t->palettes.items[2].colors.items[0].blue, kGrey[0]);
    // The shrink to one colour discarded the second kGrey, so growing again gives the default
    // alpha 255 and not the old 4.
    EXPECT_EQ(t.t->palettes.items[2].colors.items[1].alpha, 255);
    // A null array counts as nothing to do, whereas a null palette is an error.
    EXPECT_EQ(CpalEqualizePalettes(nullptr), 0);
    EXPECT_EQ(CpalResizePalette(nullptr, 3), SFNT_INVALID);
}

TEST(SfntColr, RunningOutOfMemoryLeavesNothingBehind)
{
    const Bytes colr = v1Colr(), cpal = v1Cpal();
    int failures = 0;
    // Moves the failure point one step further each round, so that successive allocations inside
    // the decoders get their turn to fail, until the calls succeed.
    for (int n = 0; n < 40; ++n) {
        zovSetAllocFailAfter(n);
        ColrTable *c = nullptr;
        CpalTable *p = nullptr;
        const SfntStatus sc = SfntExtIntColr(colr.data(), &c, uint32_t(colr.size()));
        // Set again because the first decoder has used up part of the allowance.
        zovSetAllocFailAfter(n);
        const SfntStatus sp = SfntExtIntCpal(cpal.data(), &p, uint32_t(cpal.size()));
        // -1 switches the failures off, so that the checks and the rest of the round run with
        // normal allocation.
        zovSetAllocFailAfter(-1);
        // Status and pointer must agree: a table exists exactly when the status is 0, and running
        // out of memory is the one failure allowed for these valid inputs.
        for (auto [st, ok] : {std::pair(sc, c != nullptr), std::pair(sp, p != nullptr)}) {
            EXPECT_TRUE(st == 0 || st == SFNT_NO_MEMORY) << n << ": " << st;
            EXPECT_EQ(st == 0, ok) << n;
            failures += st != 0;
        }
        if (c) {
            zovSetAllocFailAfter(n);
            SfntStatus st = 0;
            const Bytes out = encodedColr(c, &st);
            zovSetAllocFailAfter(-1);
            // An encoder that runs short must deliver nothing at all, never a truncated table.
            EXPECT_TRUE(st == 0 ? out == colr : st == SFNT_NO_MEMORY && out.empty()) << n;
        }
        SfntFreeColr(&c);
        SfntFreeCpal(&p);
    }
    // Guards the test itself: if the setting had no effect, all 80 decodes would succeed and the
    // checks above would prove nothing.
    EXPECT_GT(failures, 5);
}

TEST(SfntColr, FontToolsReadsTheReEncodedTablesAsTheOriginals)
{
    const struct {
        const char *name;
        Bytes colr, cpal;
        // Text that must appear in the original's dump, so that two equally incomplete readings do
        // not pass as a match.
        const char *shown; // in fontTools' reading of the COLR
    } cases[] = {
        {"version 0", colrTable({{68, 0, 2}, {36, 2, 1}}, {{69, 0}, {70, 1}, {37, 1}}),
         cpalPalettes({{kRed, kGreen}, {kBlue, kGrey}}), "layer colorID=\"1\""},
        {"version 1", v1Colr(), v1Cpal(), "<yMax value=\"1200\"/>"},
        // Shared runs come back unshared, yet read alike.
        {"shared runs", colrTable({{36, 0, 2}, {37, 0, 2}, {38, 1, 1}}, {{39, 0}, {40, 1}}),
         cpalTable(3, {0, 1, 0}, {kRed, kGreen, kBlue, kGrey}), "layer colorID=\"0\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Colr colr(c.colr);
        Cpal cpal(c.cpal);
        ASSERT_EQ(colr.st, 0);
        ASSERT_EQ(cpal.st, 0);
        // In the shared case the second font's tables are larger: the layers become 2 + 2 + 1 = 5
        // records instead of 2, and the colours 3 * 3 = 9 instead of 4. The comparison is
        // therefore by fontTools' reading, not by bytes.
        FontCopy original(c.colr, c.cpal), again(encodedColr(colr.t), encodedCpal(cpal.t));
        EXPECT_NE(fontToolsTableXml(original.path, "COLR").find(c.shown), std::string::npos);
        for (const char *tag : {"COLR", "CPAL"}) {
            const std::string before = fontToolsTableXml(original.path, tag);
            // Two failed dumps would both be empty and compare equal, so an empty one stops the
            // test.
            ASSERT_FALSE(before.empty()) << tag;
            EXPECT_EQ(fontToolsTableXml(again.path, tag), before) << tag;
        }
    }
}
