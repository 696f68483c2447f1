/*
 * Checks the glyph names read from CFF tables, with FreeType as the reference wherever it can read
 * the same bytes. Decoded runs the reader over a table and keeps its status and names, which each
 * test then compares glyph by glyph. The tables come from installed fonts or from buildCff, whose
 * layout also records where each part lies. The damage cases use those offsets to break one part
 * at a time and expect a status and no names.
 */
#include "cffnames.h"
#include "cfffixtures.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <dirent.h>
#include <functional>
#include <memory>

namespace {

// Faces belong to the library, so each one must be closed before this object goes out of scope.
struct FreeTypeLibrary {
    FT_Library lib = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&lib); }
    ~FreeTypeLibrary() { FT_Done_FreeType(lib); }
};

struct Decoded {
    SfntStatus rc = 0;
    CffGlyphNames *names = nullptr;
    explicit Decoded(const Bytes &b) { rc = CffExtIntGlyphNames(b.data(), uint32_t(b.size()), &names); }
    ~Decoded() { CffFreeGlyphNames(&names); }
    std::string name(uint32_t gid) const
    {
        char buf[256];
        return CffGlyphNameText(names, gid, buf, sizeof buf) < 0 ? std::string("<none>") : std::string(buf);
    }
};

// FreeType's names of every glyph of a face, or nothing when it has none.
std::vector<std::string> freeTypeNames(FT_Face face)
{
    std::vector<std::string> out;
    if (!FT_HAS_GLYPH_NAMES(face))
        return out;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        char buf[256] = {};
        // FreeType returns nonzero on failure. The "<error>" text keeps the list at one entry per
        // glyph, so the indices still match glyph ids.
        out.emplace_back(FT_Get_Glyph_Name(face, FT_UInt(g), buf, sizeof buf) ? "<error>" : buf);
    }
    return out;
}

std::vector<std::string> freeTypeNamesOfMemory(const Bytes &cff)
{
    // FreeType reads the table in place without copying it, so the face is closed while cff is
    // still alive. If the table does not open, the list stays empty and the caller's size check
    // fails.
    FreeTypeLibrary ft;
    FT_Face face = nullptr;
    std::vector<std::string> out;
    if (FT_New_Memory_Face(ft.lib, cff.data(), FT_Long(cff.size()), 0, &face) == 0) {
        out = freeTypeNames(face);
        FT_Done_Face(face);
    }
    return out;
}

std::vector<std::string> freeFontOtfs()
{
    std::vector<std::string> out;
    const char *dir = "/usr/share/fonts/opentype/freefont";
    if (DIR *d = opendir(dir)) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            // The length test keeps the compare in range and also leaves out a file named just
            // ".otf".
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".otf") == 0)
                out.push_back(std::string(dir) + "/" + name);
        }
        closedir(d);
    }
    // readdir gives no fixed order, so sorting makes the fonts run in the same order each time.
    std::sort(out.begin(), out.end());
    return out;
}

// Writes each value as two bytes, high byte first, as CFF stores them: 391 becomes 0x01 0x87. Bits
// above the low 16 are dropped.
Bytes u16s(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return out;
}

Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(CffNames, RealFontNamesEqualFreeTypes)
{
    const std::vector<std::string> fonts = freeFontOtfs();
    // A missing directory yields an empty list, and without this check the loop would pass having
    // compared nothing.
    ASSERT_GE(fonts.size(), 4u);
    FreeTypeLibrary ft;
    for (const std::string &path : fonts) {
        const Bytes cff = cffTableOf(readFileBytes(path));
        ASSERT_FALSE(cff.empty()) << path;
        Decoded d(cff);
        ASSERT_EQ(d.rc, 0) << path;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(ft.lib, path.c_str(), 0, &face), 0) << path;
        ASSERT_TRUE(FT_HAS_GLYPH_NAMES(face)) << path;
        EXPECT_FALSE(d.names->isCid);
        ASSERT_EQ(long(d.names->glyphCount), face->num_glyphs) << path;
        const std::vector<std::string> expected = freeTypeNames(face);
        for (uint32_t g = 0; g < d.names->glyphCount; ++g)
            ASSERT_EQ(d.name(g), expected[g]) << path << " glyph " << g;
        FT_Done_Face(face);
    }
}

TEST(CffNames, CidKeyedCollectionGlyphsCarryFreeTypesCids)
{
    const char *path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const Bytes file = readFileBytes(path);
    // Unlike the test above, this one is skipped when the font is not installed.
    if (file.empty())
        GTEST_SKIP() << path;
    FreeTypeLibrary ft;
    for (uint32_t face = 0; face < 2; ++face) {
        Decoded d(cffTableOf(file, face));
        ASSERT_EQ(d.rc, 0);
        ASSERT_TRUE(d.names->isCid);
        FT_Face f = nullptr;
        ASSERT_EQ(FT_New_Face(ft.lib, path, FT_Long(face), &f), 0);
        // FreeType offers no names for a CID-keyed face, so the expected text is built from the
        // CID it gives for each glyph.
        EXPECT_FALSE(FT_HAS_GLYPH_NAMES(f));
        ASSERT_EQ(long(d.names->glyphCount), f->num_glyphs);
        for (uint32_t g = 0; g < d.names->glyphCount; ++g) {
            FT_UInt cid = 0;
            ASSERT_EQ(FT_Get_CID_From_Glyph_Index(f, g, &cid), 0);
            ASSERT_EQ(d.name(g), "CID" + std::to_string(cid)) << g;
        }
        FT_Done_Face(f);
    }
}

// Every charset form, read by FreeType from the same bytes.
TEST(CffNames, CharsetFormsNameLikeFreeType)
{
    // Charset data leaves out glyph 0. The first case starts at string id 1 with 389 more, so 390
    // ids and glyph 0 make 391 glyphs. In the format 1 case the ranges give 34 and 35, then 66
    // onwards. Glyph 5 is therefore id 68, "c", and the rest of the range is ignored. A font's own
    // strings start at id 391, after the standard ones.
    const struct {
        const char *what;
        CffShape shape;
        const char *spot; // one name to see without FreeType: "gid=name"
    } cases[] = {
        {"every standard string", {391, {}, cat({2}, u16s({1, 389})), -1, true, false}, "390=Semibold"},
        {"ISOAdobe", {229, {}, {}, 0, true, false}, "228=zcaron"},
        {"ISOAdobe without charset operator", {229, {}, {}, -1, false, false}, "5=dollar"},
        {"Expert", {166, {}, {}, 1, true, false}, "165=Ydieresissmall"},
        {"Expert Subset", {87, {}, {}, 2, true, false}, "86=commainferior"},
        {"format 0 with own strings", {5, {"alpha.alt", "b.sc", "c"}, cat({0}, u16s({391, 392, 393, 5})), -1, true, false},
         "2=b.sc"},
        {"format 1 ranges, the last past the final glyph",
         {6, {}, {1, 0, 34, 1, 0, 66, 200}, -1, true, false}, "5=c"},
        {"format 2 over own and standard strings",
         {5, {"x.one", "x.two"}, cat({2}, u16s({391, 1, 17, 1})), -1, true, false}, "4=one"},
    };
    for (const auto &c : cases) {
        const CffLayout l = buildCff(c.shape);
        Decoded d(l.bytes);
        ASSERT_EQ(d.rc, 0) << c.what;
        ASSERT_EQ(d.names->glyphCount, c.shape.glyphs) << c.what;
        const std::vector<std::string> expected = freeTypeNamesOfMemory(l.bytes);
        // An empty list from a table FreeType refused would be indexed out of range below, so the
        // sizes must agree first.
        ASSERT_EQ(expected.size(), c.shape.glyphs) << c.what;
        for (uint32_t g = 0; g < c.shape.glyphs; ++g)
            EXPECT_EQ(d.name(g), expected[g]) << c.what << " glyph " << g;
        const std::string spot = c.spot;
        // The text before '=' is the glyph id and the text after it the expected name.
        const uint32_t gid = uint32_t(std::stoul(spot.substr(0, spot.find('='))));
        EXPECT_EQ(d.name(gid), spot.substr(spot.find('=') + 1)) << c.what;
    }
}

TEST(CffNames, CidKeyedTableNamesGlyphsByCid)
{
    // In a CID-keyed table the same charset numbers are CIDs, not string ids. The range from 100
    // with one more covers glyphs 1 and 2, and the range at 7 covers glyph 3. The two strings are
    // the registry and ordering and name no glyph.
    CffShape shape{4, {"Adobe", "Identity"}, cat({2}, u16s({100, 1, 7, 0})), -1, true, true};
    Decoded d(buildCff(shape).bytes);
    ASSERT_EQ(d.rc, 0);
    EXPECT_TRUE(d.names->isCid);
    EXPECT_EQ(d.name(0), "CID0");
    EXPECT_EQ(d.name(1), "CID100");
    EXPECT_EQ(d.name(2), "CID101");
    EXPECT_EQ(d.name(3), "CID7");
}

TEST(CffNames, NameTextIsBoundedAndOutOfRangeGivesNone)
{
    Decoded d(buildCff({3, {"averyveryverylongname"}, cat({0}, u16s({391, 4464})), -1, true, false}).bytes);
    ASSERT_EQ(d.rc, 0);
    char small[6];
    // The result is the full length of 21, even though only five characters and the terminator
    // fit. A result of at least the buffer size therefore tells the caller that the text was cut.
    EXPECT_EQ(CffGlyphNameText(d.names, 1, small, sizeof small), 21);
    EXPECT_STREQ(small, "avery");
    // A string id past the font's strings names nothing.
    EXPECT_EQ(CffGlyphNameText(d.names, 2, small, sizeof small), -1);
    // The buffer is emptied on failure too, so the "avery" from the call before does not linger.
    EXPECT_STREQ(small, "");
    EXPECT_EQ(CffGlyphNameText(d.names, 3, small, sizeof small), -1);
    EXPECT_EQ(CffGlyphNameText(nullptr, 0, small, sizeof small), -1);
    EXPECT_EQ(CffSidString(d.names, 391), std::string("averyveryverylongname"));
    EXPECT_EQ(CffSidString(d.names, 392), nullptr);
    // Standard strings end at id 390, and the predefined charsets are numbered 0 to 2, so both
    // calls ask for one past the end.
    EXPECT_EQ(CffStandardString(391), nullptr);
    EXPECT_EQ(CffPredefinedCharsetSid(3, 1), -1);
}

TEST(CffNames, DamagedTablesGiveAStatus)
{
    const CffShape good{5, {"own"}, cat({0}, u16s({391, 2, 3, 4})), -1, true, false};
    const CffLayout base = buildCff(good);
    {
        // The undamaged table has to read first. Otherwise the cases below could fail for some
        // reason other than their damage.
        Decoded d(base.bytes);
        ASSERT_EQ(d.rc, 0);
    }
    // An operand position points at the four bytes of an offset, so the byte at + 4 is the
    // operator after it. Writing 16 there turns CharStrings (17) into Encoding, and writing 139
    // turns the charset operator into the number 0, which leaves the dict ending in operands.
    const struct {
        const char *what;
        std::function<void(Bytes &, const CffLayout &)> damage;
    } cases[] = {
        {"CFF2 header", [](Bytes &b, const CffLayout &) { b[0] = 2; }},
        {"header size below 4", [](Bytes &b, const CffLayout &) { b[2] = 3; }},
        {"header size past the end", [](Bytes &b, const CffLayout &) { b[2] = 255; b.resize(100); }},
        {"Name INDEX count past the end", [](Bytes &b, const CffLayout &l) { b[l.nameIndexAt] = 0xFF; }},
        {"Top DICT INDEX offSize 0", [](Bytes &b, const CffLayout &l) { b[l.topIndexAt + 2] = 0; }},
        {"Top DICT INDEX offSize 5", [](Bytes &b, const CffLayout &l) { b[l.topIndexAt + 2] = 5; }},
        {"Top DICT INDEX empty", [](Bytes &b, const CffLayout &l) { b[l.topIndexAt + 1] = 0; }},
        {"first offset not 1", [](Bytes &b, const CffLayout &l) { b[l.topIndexAt + 3] = 2; }},
        {"offsets going back", [](Bytes &b, const CffLayout &l) { b[l.stringIndexAt + 4] = 0; }},
        {"last offset past the end", [](Bytes &b, const CffLayout &l) { b[l.stringIndexAt + 4] = 0xFF; }},
        {"CharStrings missing", [](Bytes &b, const CffLayout &l) { b[l.charStringsOperandAt + 4] = 16; }},
        {"CharStrings offset past the end",
         [](Bytes &b, const CffLayout &l) { patch32(b, l.charStringsOperandAt, uint32_t(b.size() + 8)); }},
        {"CharStrings offset negative", [](Bytes &b, const CffLayout &l) { patch32(b, l.charStringsOperandAt, 0xFFFFFFF0u); }},
        {"CharStrings count past the end", [](Bytes &b, const CffLayout &l) { b[l.charStringsAt] = 0xFF; }},
        {"reserved byte in the Top DICT", [](Bytes &b, const CffLayout &l) { b[l.topDictAt] = 255; }},
        {"Top DICT ending in operands", [](Bytes &b, const CffLayout &l) { b[l.charsetOperandAt + 4] = 139; }},
        {"charset offset past the end",
         [](Bytes &b, const CffLayout &l) { patch32(b, l.charsetOperandAt, uint32_t(b.size())); }},
        {"charset cut short", [](Bytes &b, const CffLayout &l) { b.resize(l.charsetAt + 5); }},
        {"charset format 3", [](Bytes &b, const CffLayout &l) { b[l.charsetAt] = 3; }},
        {"range past string id 65535", [](Bytes &b, const CffLayout &l) {
             // The charset is the last part of the table, so it can be cut off and replaced
             // without moving anything else. The new range starts at 0xFFF0 with 0x20 more, which
             // would reach 0x10010.
             b.resize(l.charsetAt);
             for (uint8_t v : {2, 0xFF, 0xF0, 0x00, 0x20})
                 b.push_back(v);
         }},
        {"ranges that never reach the last glyph", [](Bytes &b, const CffLayout &l) {
             // Two format 1 ranges of a single id each name glyphs 1 and 2. Glyphs 3 and 4 are
             // still without a name when the data ends.
             b.resize(l.charsetAt);
             for (uint8_t v : {1, 0, 10, 0, 0, 20, 0})
                 b.push_back(v);
         }},
    };
    for (const auto &c : cases) {
        // Each case damages a fresh copy, so no damage carries over to the next.
        Bytes b = base.bytes;
        c.damage(b, base);
        Decoded d(b);
        EXPECT_EQ(d.rc, SFNT_BAD_FORMAT) << c.what;
        EXPECT_EQ(d.names, nullptr) << c.what;
    }
    // A predefined charset names only its own glyphs.
    for (const auto &[charset, size] : {std::pair{0, uint32_t(CFF_ISOADOBE_CHARSET_SIZE)}, std::pair{1, uint32_t(CFF_EXPERT_CHARSET_SIZE)},
                                        std::pair{2, uint32_t(CFF_EXPERT_SUBSET_CHARSET_SIZE)}}) {
        Decoded fits(buildCff({size, {}, {}, charset, true, false}).bytes);
        EXPECT_EQ(fits.rc, 0) << charset;
        // The size counts glyph 0. One glyph more has no entry in the predefined charset, and the
        // whole table is refused instead of leaving that glyph unnamed.
        Decoded over(buildCff({size + 1, {}, {}, charset, true, false}).bytes);
        EXPECT_EQ(over.rc, SFNT_BAD_FORMAT) << charset;
    }
    // Every cut of the table fails cleanly: the charset comes last.
    for (size_t n = 0; n < base.bytes.size(); ++n) {
        Bytes b(base.bytes.begin(), base.bytes.begin() + n);
        CffGlyphNames *names = nullptr;
        // Any nonzero status will do here. For n = 0 the vector's data pointer may be null, and a
        // null pointer gives SFNT_INVALID where a short table gives another code.
        EXPECT_NE(CffExtIntGlyphNames(b.data(), uint32_t(n), &names), 0) << n;
        EXPECT_EQ(names, nullptr);
    }
    CffGlyphNames *names = nullptr;
    EXPECT_EQ(CffExtIntGlyphNames(nullptr, 10, &names), SFNT_INVALID);
    EXPECT_EQ(CffExtIntGlyphNames(base.bytes.data(), uint32_t(base.bytes.size()), nullptr), SFNT_INVALID);
    // Freeing must accept both a pointer that holds null and a null argument.
    CffFreeGlyphNames(&names);
    CffFreeGlyphNames(nullptr);
}
