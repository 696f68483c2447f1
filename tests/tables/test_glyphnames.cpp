/*
 * Checks glyph names, Unicode and CID lookups, font information texts and glyph name exports of an
 * OpenType font object. Installed fonts are compared with what FreeType reports for the same file,
 * while edge cases use copies of real fonts in a temporary folder, with single tables replaced by
 * bytes built here. A test writes the font copy first, then loads it with standard output
 * captured, and takes the main node from the loaded file to query it. Expected values in the
 * tables of cases follow from the bytes the helpers wrote, so a change to a helper's glyph or code
 * choices must be carried into those cases.
 */
#include "cffcharstrings.h"
#include "cfffixtures.h"
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "realfonts.h"
#include "sfntcmap.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "uclist.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <map>

namespace {

// A CID-keyed font of four glyphs with the CIDs 0, 100, 101 and 7.
Bytes cidFixture()
{
    cfftest::FontSpec spec;
    spec.glyphs = {"endchar", "endchar", "endchar", "endchar"};
    spec.sids = {100, 101, 7};
    spec.cid = true;
    return cfftest::buildFont(spec).bytes;
}

// Appends the low 16 bits with the high byte first, the byte order of sfnt and CFF data; higher
// bits are dropped, which lets callers pass wider sums.
void put16(Bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void put32(Bytes &b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

// A 'cmap' of a (3,1) format 4 subtable over the BMP pairs and, when there
// are any, a (3,10) format 12 subtable over all pairs; one segment or group
// per code.
Bytes cmapTable(const std::vector<std::pair<uint32_t, uint16_t>> &pairs)
{
    // Pairs are written in the order given, so they must be in ascending code order without
    // duplicates, as both subtable formats require. U+FFFF must not be among them, because the
    // closing segment of format 4 already covers it.
    std::vector<std::pair<uint32_t, uint16_t>> bmp;
    for (const auto &p : pairs)
        if (p.first <= 0xFFFF)
            bmp.push_back(p);
    // The two lists differ in length exactly when some code lies above U+FFFF, which format 4
    // cannot hold.
    const bool full = bmp.size() != pairs.size();
    Bytes f4;
    // Format 4 must end with a segment for 0xFFFF, hence one segment more than there are codes.
    const uint16_t segs = uint16_t(bmp.size() + 1);
    put16(f4, 4);
    // Seven header words and the pad word make 16 bytes, and each segment adds four words: three
    // BMP codes give 4 segments and 16 + 8 * 4 = 48 bytes.
    put16(f4, 16 + 8 * segs);
    put16(f4, 0);
    put16(f4, 2 * segs);
    put16(f4, 0);
    put16(f4, 0);
    put16(f4, 0);
    for (const auto &p : bmp)
        put16(f4, p.first);
    put16(f4, 0xFFFF);
    put16(f4, 0);
    for (const auto &p : bmp)
        put16(f4, p.first);
    put16(f4, 0xFFFF);
    // With a range offset of zero the glyph is (code + delta) modulo 65536, so the delta may wrap:
    // code 0x41 to glyph 3 stores 0xFFC2, and 0x41 + 0xFFC2 gives 3 again.
    for (const auto &p : bmp)
        put16(f4, (p.second - p.first) & 0xFFFF);
    // For the closing segment 0xFFFF + 1 wraps to 0, so that code maps to the missing glyph.
    put16(f4, 1);
    for (uint16_t i = 0; i < segs; ++i)
        put16(f4, 0);
    Bytes f12;
    put16(f12, 12);
    put16(f12, 0);
    // The header takes 16 bytes and each group 12, made of first code, last code and first glyph;
    // both codes are equal here.
    put32(f12, uint32_t(16 + 12 * pairs.size()));
    put32(f12, 0);
    put32(f12, uint32_t(pairs.size()));
    for (const auto &p : pairs) {
        put32(f12, p.first);
        put32(f12, p.first);
        put32(f12, p.second);
    }
    Bytes t;
    put16(t, 0);
    put16(t, full ? 2 : 1);
    // Subtables start after the 4-byte table header and its 8-byte records: 4 + 8 = 12 for one
    // record, 4 + 16 = 20 for two.
    const uint32_t first = full ? 20 : 12;
    put16(t, 3);
    put16(t, 1);
    put32(t, first);
    if (full) {
        put16(t, 3);
        put16(t, 10);
        // Format 12 follows format 4 directly; with three BMP codes it starts at 20 + 48 = 68.
        put32(t, uint32_t(first + f4.size()));
    }
    t.insert(t.end(), f4.begin(), f4.end());
    if (full)
        t.insert(t.end(), f12.begin(), f12.end());
    return t;
}

// A 'post' table of version 3 is just its 32-byte header and stores no glyph names, so a font with
// it has to get its names from elsewhere.
Bytes postVersion3()
{
    Bytes b;
    put32(b, 0x00030000);
    for (int i = 0; i < 7; ++i)
        put32(b, 0);
    return b;
}

// A copy of a real font with some tables replaced.
QString fixtureFont(const QTemporaryDir &dir, const char *source, const char *name,
                    const std::map<std::string, Bytes> &tables)
{
    const QString target = dir.filePath(QString::fromLatin1(name));
    // QFile::copy does not overwrite, so a name can be used again in the same folder only once the
    // earlier file is removed.
    QFile::copy(QString::fromLatin1(source), target);
    // The copy takes over the permissions of the source, and an installed font may be read-only,
    // which would stop the write below.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    SfntFont *f = nullptr;
    // A nonzero result means the font could not be read; callers see that as an empty path.
    if (SfntRead(&f, QFile::encodeName(target).constData()))
        return QString();
    // The old table goes first, so that the font ends up with one table per tag.
    for (const auto &[tag, bytes] : tables) {
        SfntRemoveTable(f, SfntStringToTag(tag.c_str()));
        SfntTableEntry e{};
        e.tag = SfntStringToTag(tag.c_str());
        e.length = uint32_t(bytes.size());
        // The buffer is rounded up to a multiple of four, while the entry's length stays exact: 6
        // bytes get a buffer of 8.
        e.data = static_cast<uint8_t *>(zovmalloc(int((bytes.size() + 3) & ~size_t(3))));
        memcpy(e.data, bytes.data(), bytes.size());
        SfntAddTable(f, &e);
    }
    SfntWrite(f, f->path);
    SfntClose(&f);
    return target;
}

// Takes the OS/2 table of Liberation Mono and changes only its weight class, so that other fields
// cannot influence the weight text. The result is empty if the font or the table cannot be read.
Bytes os2WithWeight(uint16_t weight)
{
    Bytes os2;
    SfntFont *f = nullptr;
    if (SfntRead(&f, kLiberationMono) == 0) {
        SfntTableEntry *e = nullptr;
        // The bytes are copied out before the font that holds them is closed.
        if (SfntFindTable(f, SfntStringToTag("OS/2"), &e))
            os2.assign(e->data, e->data + e->length);
        SfntClose(&f);
    }
    if (os2.size() >= 6) {
        // The weight class is the third 16-bit field, at offset 4, high byte first: 450 is stored
        // as 0x01 0xC2.
        os2[4] = uint8_t(weight >> 8);
        os2[5] = uint8_t(weight);
    }
    return os2;
}

// Gives null when the file has no such node or the node is of another type, so tests check the
// result before using it.
QZOVffOTFMainNode *fontOf(QZOVffOTF &file)
{
    return qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
}

} // namespace

// One font of the real fonts per case, so that every case stays short.
class RealFontNames : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&lib), 0); }
    void TearDown() override
    {
        // The face stays null when opening it failed or was never reached. It is released before
        // the library it belongs to.
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};

// Where FreeType reads names from the font, ours must be the same text and must also be in the
// cache. Fonts without stored names only have to give some non-empty name for each glyph.
TEST_P(RealFontNames, NamesEqualFreeTypesAndEveryGlyphHasOne)
{
    const std::string path = GetParam();
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromStdString(path), 1);
    quiet.take();
    QZOVffOTFMainNode *font = fontOf(file);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->numGlyphs(), face->num_glyphs);
    const bool hasNames = FT_HAS_GLYPH_NAMES(face);
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        const char *name = font->glyphName(int(g));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(*name, '\0') << "glyph " << g;
        if (hasNames) {
            char buf[256] = {};
            ASSERT_EQ(FT_Get_Glyph_Name(face, FT_UInt(g), buf, sizeof buf), 0);
            ASSERT_STREQ(name, buf) << "glyph " << g;
            EXPECT_STREQ(font->cachedGlyphName(int(g)), buf);
        }
    }
    // Both neighbours of the valid range 0 to count - 1 must give null rather than read outside
    // the cache.
    EXPECT_EQ(font->cachedGlyphName(-1), nullptr);
    EXPECT_EQ(font->cachedGlyphName(int(face->num_glyphs)), nullptr);
}

// Unicode values of glyphs and glyphs of codes, against FreeType's Unicode
// character map: a glyph's value is its lowest BMP code, else its lowest
// supplementary one.
TEST_P(RealFontNames, UnicodeLookupsAgreeWithFreeType)
{
    const std::string path = GetParam();
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
    if (!face->charmap || face->charmap->encoding != FT_ENCODING_UNICODE)
        GTEST_SKIP() << "no Unicode character map";
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromStdString(path), 1);
    quiet.take();
    QZOVffOTFMainNode *font = fontOf(file);
    ASSERT_NE(font, nullptr);
    // Zero stands for a glyph without a code, which is also what unicodeOfGlyph gives for such a
    // glyph.
    std::vector<int32_t> expected(size_t(face->num_glyphs), 0);
    FT_UInt gid = 0;
    // FreeType reports codes in ascending order and sets the glyph to 0 at the end, which stops
    // the walk.
    for (FT_ULong code = FT_Get_First_Char(face, &gid); gid != 0; code = FT_Get_Next_Char(face, code, &gid)) {
        ASSERT_EQ(font->glyphOfUnicode(uint32_t(code)), int(gid)) << "U+" << std::hex << code;
        // Because codes ascend, the first one stored for a glyph is its lowest, and later ones
        // must not replace it. Code 0 is passed over since it could not be told from an empty
        // slot.
        if (gid < expected.size() && expected[gid] == 0 && code != 0)
            expected[gid] = int32_t(code);
    }
    // A code mapped to glyph 0 has no glyph (DejaVuSans's cmap maps U+02F4
    // there), so glyph 0 shows no code, as in FreeType's walk.
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        ASSERT_EQ(font->unicodeOfGlyph(int(g)), expected[size_t(g)]) << "glyph " << g;
        // A glyph without a cached name gets one made from its code: eight hex digits above
        // U+FFFF, four below, and the glyph index when it has no code.
        if (!font->cachedGlyphName(int(g))) {
            char made[32];
            const int32_t u = expected[size_t(g)];
            if (u > 0xFFFF)
                snprintf(made, sizeof made, "uni%08X", unsigned(u));
            else if (u > 0)
                snprintf(made, sizeof made, "uni%04X", unsigned(u));
            else
                snprintf(made, sizeof made, "GID%d", int(g));
            EXPECT_STREQ(font->glyphName(int(g)), made);
        }
    }
    // Codes FreeType does not map give no glyph.
    for (uint32_t code : {0xE000u, 0xF8FFu, 0xFFFEu, 0x10FFFDu, 0x110000u}) {
        // An installed font may map private use codes, so a code is tested only if FreeType finds
        // no glyph for it.
        if (FT_Get_Char_Index(face, code) == 0)
            EXPECT_EQ(font->glyphOfUnicode(code), -1) << "U+" << std::hex << code;
    }
    // An index past the last glyph gives -1, unlike a valid glyph without a code, which gives 0.
    EXPECT_EQ(font->unicodeOfGlyph(int(face->num_glyphs)), -1);
}

INSTANTIATE_TEST_SUITE_P(Installed, RealFontNames, testing::ValuesIn(realFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             // GoogleTest allows only letters, digits and underscores in a case
                             // name, so a file DejaVuSans-Bold.ttf becomes DejaVuSans_Bold_ttf.
                             // Folders are cut off, so two fonts of the same file name would
                             // clash.
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The parameterized tests run once per font found, so a short list would quietly shrink the
// comparison with FreeType; this sets a floor.
TEST(GlyphNames, RealFontsAreThere)
{
    EXPECT_GE(realFonts().size(), 20u);
}

TEST(GlyphNames, MadeUpNamesAndLookupEdges)
{
    QTemporaryDir dir;
    // Glyph 5 has two codes, to show that the lower one names it, and glyph 7 is reachable only
    // through the format 12 subtable.
    const std::vector<std::pair<uint32_t, uint16_t>> pairs = {{0x41, 3}, {0xC5, 5}, {0x212B, 5}, {0x1F600, 7}};
    const QString both = fixtureFont(dir, kLiberationMono, "both.ttf",
                                     {{"post", postVersion3()}, {"cmap", cmapTable(pairs)}});
    const QString bmpOnly = fixtureFont(dir, kLiberationMono, "bmp.ttf",
                                        {{"post", postVersion3()}, {"cmap", cmapTable({{0x41, 3}, {0x212B, 5}})}});
    ASSERT_FALSE(both.isEmpty());
    ASSERT_FALSE(bmpOnly.isEmpty());
    StdoutCapture quiet;
    QZOVffOTF a(both, 1), b(bmpOnly, 1);
    quiet.take();
    QZOVffOTFMainNode *fa = fontOf(a), *fb = fontOf(b);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    // Without stored names the text follows the cmap: glyph 5 is uni00C5 in the first font, but
    // uni212B in the second, which lacks U+00C5. Index -1 gives a fixed text and the value -1,
    // whereas a valid glyph without a code gives 0.
    const struct {
        QZOVffOTFMainNode *font;
        int gid;
        const char *name;
        int32_t unicode;
    } names[] = {
        {fa, 3, "uni0041", 0x41},  {fa, 7, "uni0001F600", 0x1F600}, {fa, 9, "GID9", 0},
        {fa, -1, ".noindex.", -1}, {fa, 5, "uni00C5", 0xC5},         {fb, 7, "GID7", 0},
        {fb, 5, "uni212B", 0x212B},
    };
    for (const auto &c : names) {
        EXPECT_STREQ(c.font->glyphName(c.gid), c.name) << c.gid;
        EXPECT_EQ(c.font->unicodeOfGlyph(c.gid), c.unicode) << c.gid;
    }
    // Both codes of glyph 5 lead to it, although only the lower one is reported for the glyph. The
    // second font has no supplementary codes, so U+1F600 finds nothing there.
    const struct {
        QZOVffOTFMainNode *font;
        uint32_t code;
        int glyph;
    } lookups[] = {
        {fa, 0x41, 3}, {fa, 0xC5, 5}, {fa, 0x212B, 5}, {fa, 0x1F600, 7}, {fa, 0x42, -1},
        {fa, 0x1F601, -1}, {fb, 0x1F600, -1}, {fb, 0x41, 3}, {fb, 0xC5, -1},
    };
    for (const auto &c : lookups)
        EXPECT_EQ(c.font->glyphOfUnicode(c.code), c.glyph) << std::hex << c.code;
    EXPECT_EQ(fa->bmpUnicodeCmapIndex(), 0);
    EXPECT_EQ(fa->fullUnicodeCmapIndex(), 1);
    EXPECT_EQ(fb->fullUnicodeCmapIndex(), -1);
    EXPECT_EQ(fa->unicodeCache()[5], 0xC5);
    // Made-up names are not entered in the name cache, so looking one up finds no glyph.
    EXPECT_FALSE(fa->gidOfCachedName("uni0041").isValid());

    // Mappings of a subtable and code lists built from them.
    uint32_t count = 0;
    CmapMapping *mappings = nullptr;
    int codeType = 0, variationType = 0, kind = 0;
    ASSERT_TRUE(fa->cmapSubtableMappings(1, &count, &mappings, &codeType, &variationType, &kind));
    EXPECT_EQ(count, 4u);
    // Mappings come in code order, so the supplementary code is last of the four.
    EXPECT_EQ(mappings[3].code, 0x1F600u);
    EXPECT_EQ(mappings[3].glyph, 7);
    EXPECT_EQ(kind, 2);
    // The array belongs to the caller, who releases it with free.
    free(mappings);
    StdoutCapture out;
    // A subtable index that does not exist must reset the count and the pointer, which still hold
    // the freed array from the call before.
    EXPECT_FALSE(fa->cmapSubtableMappings(4, &count, &mappings, &codeType, &variationType, &kind));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mappings, nullptr);
    ZOVCodeGidList list;
    EXPECT_TRUE(a.fillCmapCodeGidList(0, 1, &list));
    EXPECT_EQ(list.count(), 4u);
    // The font has two subtables, so index 2 is the first invalid one. The failing call must also
    // empty the list, which held four entries.
    EXPECT_FALSE(a.fillCmapCodeGidList(0, 2, &list));
    EXPECT_EQ(list.count(), 0u);
    EXPECT_FALSE(a.fillCidCodeGidList(0, &list));
    const std::string posted = out.take();
    for (const char *line : {"[ERROR] 'cmap' table not found.",
                             "[ERROR] Failed to load 'cmap' code to gid list at subtable index 2.",
                             "[ERROR] Failed to load CID code to gid list."})
        EXPECT_NE(posted.find(line), std::string::npos) << line << "\n" << posted;
}

namespace {

const char *const longName = "a23456789012345678901234567890bc"; // 32 characters
const char *const longestName = "a2345678901234567890123456789bc"; // 31 characters

// A name-keyed CFF of 300 glyphs, glyph g named by string id g except a few.
Bytes namedCff()
{
    // CFF has 391 standard strings, 0 to 390, so ids 391 and 392 are the font's own two strings
    // and name glyphs 6 and 7. The other exceptions place glyphs 2, 3 and 100 off the ISOAdobe
    // order.
    std::map<int, uint32_t> sids = {{2, 231}, {3, 230}, {6, 391}, {7, 392}, {100, 89}};
    // Charset format 0: one format byte, then a 16-bit string id for each glyph from 1 on, as
    // .notdef is implied. For 300 glyphs that makes 1 + 299 * 2 = 599 bytes.
    Bytes charset = {0};
    for (int g = 1; g < 300; ++g) {
        const uint32_t sid = sids.count(g) ? sids[g] : uint32_t(g);
        charset.push_back(uint8_t(sid >> 8));
        charset.push_back(uint8_t(sid));
    }
    return buildCff({300, {longName, longestName}, charset, -1, true, false}).bytes;
}

} // namespace

TEST(GlyphNames, CffNamesCarryCharsetNotes)
{
    QTemporaryDir dir;
    const QString path = fixtureFont(dir, kFreeSerif, "named.otf", {{"CFF ", namedCff()}});
    StdoutCapture quiet;
    QZOVffOTF file(path, 1);
    quiet.take();
    QZOVffOTFMainNode *font = fontOf(file);
    ASSERT_NE(font, nullptr);
    // The glyph count still comes from FreeSerif while the new CFF has just 300 glyphs, so glyph
    // 400 is valid but has no CFF name.
    ASSERT_GT(font->numGlyphs(), 400);
    // The note tells which predefined charsets have this name at this glyph index. Glyph 100 is
    // named x and matches none, so the note lists what ISOAdobe and Expert have there instead;
    // glyph 250 lies past the end of them all.
    const struct {
        int gid;
        const char *text;
    } cases[] = {
        {5, "dollar, ISOAdobe"},
        {100, "x, iso=yen, exp=onequarter"},
        {0, ".notdef, ISOAdobe or Expert or Expert Subset"},
        {1, "space, ISOAdobe or Expert or Expert Subset"},
        {2, "dollaroldstyle, Expert Subset"},
        {3, "Hungarumlautsmall, Expert"},
        {250, "threequartersemdash, GID 250 out of charset range"},
    };
    for (const auto &c : cases) {
        // The leading character shows that the text is appended to and not replaced.
        QString text = QStringLiteral(">");
        font->glyphNameInfo(text, c.gid, true);
        EXPECT_EQ(text.toStdString(), std::string(">") + c.text) << c.gid;
        QString plain;
        font->glyphNameInfo(plain, c.gid, false);
        // Without the note only the name remains, which is the expected text up to its first
        // comma.
        EXPECT_EQ(plain.toStdString(), std::string(c.text).substr(0, std::string(c.text).find(','))) << c.gid;
    }
    // Beyond the CFF's glyphs names are made up and carry no note.
    QString madeUp;
    font->glyphNameInfo(madeUp, 400, true);
    EXPECT_EQ(madeUp, QString::fromLatin1(font->glyphName(400)));
    EXPECT_TRUE(madeUp.startsWith(QLatin1String("uni")) || madeUp.startsWith(QLatin1String("GID")));

    EXPECT_EQ(font->gidOfCachedName("dollar").number(), 5);
    // The cache keeps the full 32 characters of this name, unlike the fixed-width table below.
    EXPECT_EQ(font->gidOfCachedName(longName).number(), 6);
    EXPECT_FALSE(font->gidOfCachedName("nosuchglyph").isValid());

    // The listing's table keeps names of up to 31 characters.
    QZOVffOTFMainNode::buildGlyphNameTable(font);
    const char(*table)[32] = QZOVffOTFMainNode::glyphNameTable();
    ASSERT_NE(table, nullptr);
    // An entry has 32 bytes including the terminator, so the 31-character name just fits and the
    // 32-character one is replaced by GID6. Entries past the font's glyphs are filled as well, up
    // to 65535.
    const struct {
        int gid;
        const char *entry;
    } entries[] = {{5, "dollar"}, {6, "GID6"}, {7, longestName}, {299, "Zsmall"}, {400, "GID400"}, {65535, "GID65535"}};
    for (const auto &e : entries)
        EXPECT_STREQ(table[e.gid], e.entry) << e.gid;
    // Building without a font must overwrite the names of the previous one, so entry 5 changes
    // from dollar to GID5.
    QZOVffOTFMainNode::buildGlyphNameTable(nullptr);
    EXPECT_STREQ(QZOVffOTFMainNode::glyphNameTable()[5], "GID5");
    QZOVffOTFMainNode::freeGlyphNameTable();
    EXPECT_EQ(QZOVffOTFMainNode::glyphNameTable(), nullptr);

    int count = 0;
    char **all = font->allocGlyphNames(&count);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(count, font->numGlyphs());
    for (int g = 0; g < count; ++g)
        ASSERT_STREQ(all[g], font->glyphName(g)) << g;
    QZOVffOTFMainNode::freeGlyphNames(all, count);
    zovSetAllocFailAfter(10);
    // When memory runs out partway the result must be null, not a partly filled array. This check
    // does not end the test on failure, so the line after it still restores allocation for the
    // tests that follow.
    EXPECT_EQ(font->allocGlyphNames(&count), nullptr);
    zovSetAllocFailAfter(-1);
}

TEST(GlyphNames, CidKeyedGlyphsGiveTheirCidMappings)
{
    QTemporaryDir dir;
    const QString path = fixtureFont(
        dir, kFreeSerif, "cid.otf",
        {{"CFF ", cidFixture()}});
    StdoutCapture quiet;
    QZOVffOTF file(path, 1);
    quiet.take();
    QZOVffOTFMainNode *font = fontOf(file);
    ASSERT_NE(font, nullptr);
    // A CID-keyed font has no glyph names, so the text is made from the CID and not from the glyph
    // index.
    EXPECT_STREQ(font->glyphName(1), "CID100");
    uint32_t count = 0;
    CmapMapping *records = nullptr;
    int codeSize = 0, glyphSize = 0;
    ASSERT_TRUE(font->cidMappings(&count, &records, &codeSize, &glyphSize));
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(codeSize, 2);
    EXPECT_EQ(glyphSize, 2);
    const uint32_t cids[] = {0, 100, 101, 7};
    // These records stay in glyph order, so the CIDs are not ascending: glyph 3 has CID 7.
    for (uint32_t g = 0; g < 4; ++g) {
        EXPECT_EQ(records[g].code, cids[g]);
        EXPECT_EQ(records[g].glyph, g);
    }
    free(records);
    // The list is searched by CID, so it is in CID order whatever the glyph
    // order; CIDs are no character codes.
    ZOVCodeGidList list;
    ASSERT_TRUE(file.fillCidCodeGidList(0, &list));
    ASSERT_EQ(list.count(), 4u);
    EXPECT_TRUE(list.isSorted());
    EXPECT_FALSE(list.hasCharCodes());
    // Pairs of CID and glyph in the order the list must have; glyph 3 moves up to second place
    // because its CID 7 is below 100.
    const uint32_t order[][2] = {{0, 0}, {7, 3}, {100, 1}, {101, 2}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list.codeAt(i).number, order[i][0]) << i;
        EXPECT_EQ(list.gidAt(i).number, order[i][1]) << i;
    }
    for (const auto &o : order) {
        uclValue code{};
        code.type = UCLNumType;
        code.number = o[0];
        // The result is a position in the list, not a glyph: CID 100 is found at position 2, whose
        // glyph is 1.
        const int32_t at = list.findCode(code);
        ASSERT_GE(at, 0) << o[0];
        EXPECT_EQ(list.gidAt(uint32_t(at)).number, o[1]) << o[0];
    }
}

TEST(GlyphNames, FontInformationTexts)
{
    QTemporaryDir dir;
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    // Name records as FreeType reads them: Windows US English, else the first.
    auto ftName = [&](const char *path, int nameId) {
        FT_Face face = nullptr;
        QString out;
        if (FT_New_Face(lib, path, 0, &face) == 0) {
            const FT_UInt n = FT_Get_Sfnt_Name_Count(face);
            // The first pass accepts only Windows Unicode records in US English (1033), the second
            // takes the first record with the wanted id. Both loops stop as soon as some text is
            // found.
            for (int pass = 0; pass < 2 && out.isEmpty(); ++pass)
                for (FT_UInt i = 0; i < n && out.isEmpty(); ++i) {
                    FT_SfntName r;
                    FT_Get_Sfnt_Name(face, i, &r);
                    if (r.name_id != nameId || (pass == 0 && (r.platform_id != 3 || r.encoding_id != 1 || r.language_id != 1033)))
                        continue;
                    // Windows strings are UTF-16 with the high byte first and have no terminator,
                    // so the length bounds the loop and an odd last byte is ignored.
                    for (FT_UInt k = 0; r.platform_id == 3 && k + 1 < r.string_len; k += 2)
                        out += QChar(char16_t((r.string[k] << 8) | r.string[k + 1]));
                    if (r.platform_id != 3)
                        out = QString::fromLatin1(reinterpret_cast<const char *>(r.string), qsizetype(r.string_len));
                }
            FT_Done_Face(face);
        }
        return out;
    };
    {
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
        quiet.take();
        QZOVffOTFMainNode *font = fontOf(file);
        const struct {
            int kind, nameId;
        } names[] = {{0, 6}, {1, 4}, {2, 1}, {7, 0}, {5, 0}};
        for (const auto &n : names)
            EXPECT_EQ(QZOVffOTF::fontInfoText(font, n.kind, nullptr), ftName(kLiberationMono, n.nameId)) << n.kind;
        EXPECT_EQ(QZOVffOTF::fontInfoText(font, 2, nullptr), QStringLiteral("Liberation Mono"));
        EXPECT_EQ(QZOVffOTF::fontInfoText(font, 4, nullptr), file.valueText("/OTF/head/Struct/fontRevision"));
        EXPECT_EQ(QZOVffOTF::fontInfoText(font, 6, nullptr), QStringLiteral("FontSpecific"));
    }
    {
        // CFF fonts take their texts from the CFF font information; a text
        // the CFF font lacks (FreeSerif has no Copyright) comes from 'name'.
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
        quiet.take();
        QZOVffOTFMainNode *font = fontOf(file);
        const QString fallback = QStringLiteral("Fallback");
        EXPECT_EQ(QZOVffOTF::fontInfoText(font, 2, nullptr), QStringLiteral("FreeSerif"));
        // A fallback text handed in must not displace one that the font itself has.
        EXPECT_EQ(QZOVffOTF::fontInfoText(font, 2, &fallback), QStringLiteral("FreeSerif"));
        EXPECT_EQ(QZOVffOTF::fontInfoText(font, 3, nullptr), QStringLiteral("Book"));
        EXPECT_EQ(QZOVffOTF::fontInfoText(font, 7, nullptr), ftName(kFreeSerif, 0));
    }
    // The expected texts fit rounding to the nearest hundred, halves upwards, within 100 to 900:
    // 449 counts as 400 and 450 as 500, while 0 is raised to 100 and 1000 lowered to 900.
    const struct {
        uint16_t weight;
        const char *text;
    } weights[] = {{450, "Medium"}, {449, "Normal (Regular)"}, {0, "Thin"}, {49, "Thin"}, {700, "Bold"},
                   {950, "Black (Heavy)"}, {1000, "Black (Heavy)"}, {250, "Light"}};
    for (const auto &w : weights) {
        const QString path = fixtureFont(dir, kLiberationMono, "weight.ttf", {{"OS/2", os2WithWeight(w.weight)}});
        StdoutCapture quiet;
        QZOVffOTF file(path, 1);
        quiet.take();
        EXPECT_EQ(QZOVffOTF::fontInfoText(fontOf(file), 3, nullptr).toStdString(), w.text) << w.weight;
        // Each round uses the same file name, and the copy in the next round would fail if this
        // file were still there.
        QFile::remove(path);
    }
    // Without a font the call still gives a placeholder text.
    EXPECT_EQ(QZOVffOTF::fontInfoText(nullptr, 1, nullptr), QStringLiteral("font-index0-name-string-id1-not-available"));
    FT_Done_FreeType(lib);
}

TEST(GlyphNames, GlyphNameExportsListEveryGlyph)
{
    QTemporaryDir dir;
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    quiet.take();
    QZOVffOTFMainNode *font = fontOf(file);
    ASSERT_NE(font, nullptr);
    const int n = font->numGlyphs();
    const QByteArray cha = QFile::encodeName(dir.filePath(QStringLiteral("font.cha")));
    const QByteArray n2g = QFile::encodeName(dir.filePath(QStringLiteral("font.n2g")));
    ASSERT_TRUE(font->writeFormat(cha.constData(), "cha"));
    ASSERT_TRUE(font->writeFormat(n2g.constData(), "n2g"));
    // An unknown format is refused. The path is that of the file just written, which is read back
    // below and must still be whole.
    EXPECT_FALSE(font->writeFormat(cha.constData(), "afm"));
    EXPECT_FALSE(font->writeFormat("/nonexistent-folder/x.cha", "cha"));
    const Bytes chaBytes = readFileBytes(cha.toStdString()), n2gBytes = readFileBytes(n2g.toStdString());
    const std::string chaText(chaBytes.begin(), chaBytes.end()), n2gText(n2gBytes.begin(), n2gBytes.end());
    EXPECT_EQ(chaText.rfind("Version 002.000\nStarttable\nGlyInd;UNINum;PSName;ANNum\n0;;.notdef;\n", 0), 0u);
    EXPECT_EQ(chaText.substr(chaText.size() - 9), "Endtable\n");
    EXPECT_EQ(n2gText.rfind("0; .notdef\n", 0), 0u);
    // Three heading lines and the closing line surround one line per glyph, hence n + 4; the other
    // format has glyph lines only.
    EXPECT_EQ(std::count(chaText.begin(), chaText.end(), '\n'), n + 4);
    EXPECT_EQ(std::count(n2gText.begin(), n2gText.end(), '\n'), n);
    EXPECT_EQ(chaText.find('\r'), std::string::npos);
    // Both glyphs must exist, otherwise the rows searched for below would start with a meaningless
    // index.
    const int eacute = font->glyphOfUnicode(0xE9), euro = font->glyphOfUnicode(0x20AC);
    ASSERT_GT(eacute, 0);
    ASSERT_GT(euro, 0);
    // The line break in front ties the match to the start of a row, so that glyph 12 is not found
    // inside 112. The last column holds the code in decimal, 0xE9 being 233; for the Euro sign it
    // stays empty.
    EXPECT_NE(chaText.find("\n" + std::to_string(eacute) + ";x00e9;eacute;233\n"), std::string::npos);
    EXPECT_NE(chaText.find("\n" + std::to_string(euro) + ";x20ac;Euro;\n"), std::string::npos);
    EXPECT_NE(n2gText.find("\n" + std::to_string(eacute) + "; eacute\n"), std::string::npos);
}

TEST(GlyphNames, EditedNamesAndMappingsReachTheCaches)
{
    QTemporaryDir dir;
    const QString path = fixtureFont(dir, kLiberationMono, "edit.ttf", {{"cmap", cmapTable({{0x41, 3}, {0xC5, 5}})}});
    StdoutCapture quiet;
    QZOVffOTF file(path);
    quiet.take();
    QZOVffOTFMainNode *font = fontOf(file);
    ASSERT_NE(font, nullptr);
    // Name and code are read before the edits, so values cached by these reads would show up as
    // stale afterwards.
    const std::string before = font->glyphName(5);
    EXPECT_EQ(font->unicodeOfGlyph(5), 0xC5);
    StdoutCapture out;
    file.setValueText("/OTF/post/List#5/names", QStringLiteral("Aring.alt"), true);
    EXPECT_STREQ(font->glyphName(5), "Aring.alt") << before;
    // The lookup from name to glyph must follow the edit too, not just the one from glyph to name.
    EXPECT_EQ(font->gidOfCachedName("Aring.alt").number(), 5);
    // The code of the first mapping now reaches glyph 9.
    file.setValueText("/OTF/cmap/List#0/GlyphMapping#0/GID", QStringLiteral("9"), true);
    EXPECT_EQ(font->unicodeOfGlyph(9), 0x41);
    // Glyph 3 has lost its only code, so it reports 0, the value for a valid glyph without a code,
    // and no longer 0x41.
    EXPECT_EQ(font->unicodeOfGlyph(3), 0);
    EXPECT_EQ(font->glyphOfUnicode(0x41), 9);
    out.take();
}
