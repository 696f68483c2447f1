// The GDEF, BASE and name sections of the feature file.
#include "feafixture.h"

#include "sfntbase.h"
#include "sfntgdef.h"
#include "sfntname.h"

#include <cstring>

namespace {

using fea::Names;
using fea::written;

// Binary or hand-filled GDEF, BASE and name tables go through the feature-file writers here, and
// the text they produce, caught by written(), is compared to the character. For GDEF a small table
// is assembled as bytes and parsed by this holder, which owns the result and frees it when the
// test leaves its scope. The BASE and name tests skip parsing and fill the structures directly.
// The last two tests ask which glyph names the syntax accepts, the rule behind the glyphs that the
// GDEF export leaves out.
struct Gdef {
    GdefTables *tables = nullptr;
    explicit Gdef(const Bytes &b) { EXPECT_EQ(SfntExtIntGdefTables(b.data(), uint32_t(b.size()), &tables), 0); }
    ~Gdef() { SfntFreeGdefClassDefs(&tables); }
};

// Classes 1 (glyphs 1..4) and 3 (glyph 6); glyph 5 attaches at points 3
// and 7; ligature 8 has carets 300 and 600, ligature 9 one by index.
Bytes gdefBytes()
{
    LayoutAsm a;
    // After the version come the offsets of the class definition, attach list and ligature caret
    // list, counted from T. The closing 0 means there is no mark attachment class definition.
    a.label("T").l(0x00010000).off("CD", "T").off("AL", "T").off("LC", "T").w({0});
    // Format 2 with two ranges, written as first glyph, last glyph, class: 1, 4, 1 and then 6, 6,
    // 3. No range has class 2 or 4, which is what leaves gaps in the exported GlyphClassDef.
    a.label("CD").w({2, 2, 1, 4, 1, 6, 6, 3});
    a.label("AL").off("ALC", "AL").w({1}).off("AP", "AL");
    coverage1(a, "ALC", {5});
    a.label("AP").w({2, 3, 7});
    a.label("LC").off("LCC", "LC").w({2}).off("LG0", "LC").off("LG1", "LC");
    coverage1(a, "LCC", {8, 9});
    a.label("LG0").w({2}).off("C0", "LG0").off("C1", "LG0");
    // Caret format 1 holds a coordinate. The carets of LG0 are stored as 300, 600, so the expected
    // "600 300" shows that the writer walks them from the last to the first.
    a.label("C0").w({1, 300});
    a.label("C1").w({1, 600});
    a.label("LG1").w({1}).off("C2", "LG1");
    // Caret format 2 holds a contour point index instead of a coordinate, hence
    // LigatureCaretByIndex with 4.
    a.label("C2").w({2, 4});
    return a.bytes();
}

TEST(FeaTables, GdefClassesLeaveEmptyPlacesAndCaretsRunBackwards)
{
    // Output printed while parsing is captured and dropped. The capture has to end before another
    // starts, since googletest allows one at a time.
    testing::internal::CaptureStdout();
    Gdef gdef(gdefBytes());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(gdef.tables, nullptr);
    Names names(10);
    // Classes 2 and 4 are empty, so nothing stands between or after their commas. Class members
    // carry a backslash, while the glyphs in Attach and LigatureCaret statements stand bare.
    EXPECT_EQ(written([&](FILE *f) { dumpGDEF2fea(gdef.tables, f, names.glyphs()); }),
              "#\n# Export of the GDEF table\n#\n\n"
              "@SIMPLE = [\\g1 \\g2 \\g3 \\g4 \n        ];\n@MARKS = [\\g6 ];\n\n\n"
              "table GDEF {\n    GlyphClassDef @SIMPLE, , @MARKS, ;\n\n"
              "    Attach g5 3 7 ;\n\n"
              "    LigatureCaretByPos g8 600 300 ;\n    LigatureCaretByIndex g9 4 ;\n\n"
              "} GDEF;\n\n");
    // Without a class definition: no classes, one empty line after the head.
    LayoutAsm bare;
    // Zero offsets mean absent subtables. The parse must still succeed and yield a table, whose
    // export is an empty GDEF block.
    bare.l(0x00010000).w({0, 0, 0, 0});
    Gdef none(bare.bytes());
    ASSERT_NE(none.tables, nullptr);
    EXPECT_EQ(written([&](FILE *f) { dumpGDEF2fea(none.tables, f, names.glyphs()); }),
              "#\n# Export of the GDEF table\n#\n\ntable GDEF {\n} GDEF;\n\n");
}

// Glyph 2 ("a-b") leaves its class, glyph 6 ("87") its class whole, and
// glyphs 5 and 8 their statements; each loss is said once.
TEST(FeaTables, GdefGlyphsTheSyntaxCannotNameAreLeftOut)
{
    testing::internal::CaptureStdout();
    Gdef gdef(gdefBytes());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(gdef.tables, nullptr);
    Names names(10);
    names.rename(2, "a-b").rename(6, "87").rename(5, "-5").rename(8, "8lig");
    std::vector<std::string> losses;
    const std::string text = written([&](FILE *f) {
        // Only the GDEF slot is filled, so the collected losses come from that table alone.
        writeFeatureFile2fea(f, FeaExportTables{nullptr, gdef.tables, nullptr, nullptr, nullptr}, names.glyphs(),
                             FeaExportTexts{"", "", "", "", ""}, &losses);
    });
    auto loss = [](const char *name) {
        return std::string("glyph '") + name +
               "' is left out of every rule and class: the syntax cannot write its name";
    };
    // The text begins with the head of the whole file, so the comparison starts at the GDEF
    // heading.
    const size_t at = text.find("#\n# Export of the GDEF table");
    ASSERT_NE(at, std::string::npos);
    // Glyph 6 was the sole member of class 3, so @MARKS is not defined and its place in
    // GlyphClassDef stays empty too; a reference would name a class that does not exist. A loss
    // comment stands before the class definitions or in place of the lost statement.
    EXPECT_EQ(text.substr(at), "#\n# Export of the GDEF table\n#\n\n"
                               "# " + loss("a-b") + "\n# " + loss("87") + "\n"
                               "@SIMPLE = [\\g1 \\g3 \\g4 ];\n\n\n"
                               "table GDEF {\n    GlyphClassDef @SIMPLE, , , ;\n\n"
                               "# " + loss("-5") + "\n\n"
                               "# " + loss("8lig") + "\n    LigatureCaretByIndex g9 4 ;\n\n"
                               "} GDEF;\n\n");
    // The list has the same texts in the same order as the comments in the file, without the "# ".
    EXPECT_EQ(losses, (std::vector<std::string>{loss("a-b"), loss("87"), loss("-5"), loss("8lig")}));
}

TEST(FeaTables, BaseAxesWithoutTagsOrAxisSaySo)
{
    BaseCoordPart coords[2] = {};
    coords[0].format = 1;
    coords[0].coordinate = -120;
    coords[1].format = 1;
    coords[1].coordinate = 880;
    BaseScriptPart scripts[2] = {};
    scripts[0].tag = layoutTag("latn");
    scripts[0].baseValuesOffset = 8;
    // An index into baseTags: 1 selects romn, which appears after latn in the output.
    scripts[0].defaultBaselineIndex = 1;
    scripts[0].baseCoordCount = 2;
    scripts[0].coords = coords;
    scripts[1].tag = layoutTag("hani");
    // This script has no values offset and no coordinates, and 7 lies beyond the two tags. Its
    // line therefore reads "unknown" and ends there.
    scripts[1].defaultBaselineIndex = 7;
    uint32_t tags[2] = {layoutTag("ideo"), layoutTag("romn")};
    BaseTables base{};
    // The vertical axis stays zero from the initialiser, which yields the "No Vertical Axis Table
    // found" comment.
    base.horizAxisOffset = 8;
    base.horizAxis.baseTagListOffset = 4;
    base.horizAxis.baseScriptListOffset = 20;
    base.horizAxis.baseTagCount = 2;
    base.horizAxis.baseTags = tags;
    base.horizAxis.baseScriptCount = 2;
    base.horizAxis.scripts = scripts;
    EXPECT_EQ(written([&](FILE *f) { dumpBASE2fea(&base, f); }),
              "#\n# Export of the BASE table\n#\n\ntable BASE { \n\n"
              "    HorizAxis.BaseTagList ideo romn ;\n    HorizAxis.BaseScriptList\n"
              "       latn romn -120 880 ,\n       hani unknown ;\n"
              "#   No Vertical Axis Table found\n} BASE;\n\n");
}

TEST(FeaTables, NameStringsAreEscapedByPlatform)
{
    // Units of 16 bits in the machine's own byte order. Quote, backslash, newline and non-ASCII
    // units become a backslash with four hex digits, so 0xE9 gives \00e9.
    const uint16_t windows[] = {'A', '\\', 'B', '"', 0xE9, '\n'};
    // Platform 1 strings are single bytes and escape with two hex digits. The closing zero byte
    // writes nothing.
    const uint8_t mac[] = {'(', 0xA9, ')', '\\', 0};
    // Three bytes make one unit and a remainder: 0 and 'x' (0x78), low byte first, give 0x7800,
    // and the third byte is reported as odd.
    const uint8_t odd[] = {0, 'x', 0};
    // Encoding 0 of platform 3 is read high byte first, unlike encoding 1: 0, 'S' gives S and
    // 0x20, 0x22 gives \2022.
    const uint8_t symbol[] = {0, 'S', 0x20, 0x22};
    // The fields run platform, encoding, language, name id, byte length, string, whereas the
    // output puts the name id first and the language in decimal (0x409 is 1033). The warning for
    // platform 0 counts records from zero, so the fourth is #3.
    NameRecord records[] = {
        {3, 1, 0x409, 1, sizeof windows, (uint8_t *)windows},
        {1, 0, 0, 2, sizeof mac, (uint8_t *)mac},
        {3, 1, 0x409, 3, sizeof odd, (uint8_t *)odd},
        {0, 3, 0, 4, 0, nullptr},
        {3, 0, 0x409, 5, sizeof symbol, (uint8_t *)symbol},
    };
    NameTable name{0, 5, records};
    EXPECT_EQ(written([&](FILE *f) { dumpName2fea(&name, f); }),
              "#\n# Export of the name table\n#\ntable name {\n"
              "  nameid 1 3 1 1033 \"A\\005cB\\0022\\00e9\\000a\";\n"
              "  nameid 2 1 0 0 \"(\\a9)\\5c\";\n"
              "  nameid 3 3 1 1033 \"\\7800\"; # WARNING : left out odd byte at end of string\n"
              "# WARNING : left out name record #3 of unsupported platform id 0\n"
              "  nameid 5 3 0 1033 \"S\\2022\";\n"
              "} name;\n");
    // A null table writes nothing at all, not even the heading.
    EXPECT_EQ(written([&](FILE *f) { dumpName2fea(nullptr, f); }), "");
}

} // namespace

TEST(FeaTables, BareGlyphNamesGetABackslashOnlyWhereTheSyntaxNeedsOne)
{
    // A keyword counts only as a whole word: "by" needs the backslash, "bye" does not. A leading
    // dot calls for one in .null but not in .notdef.
    const struct {
        const char *name;
        bool backslash;
    } cases[] = {{".null", true}, {".notdef", false}, {"by", true}, {"markClass", true}, {"a.alt", false},
                 {"bye", false}, {"uni0251", false}, {"NULL", true}};
    for (const auto &k : cases)
        EXPECT_EQ(feaNameNeedsBackslash(k.name), k.backslash) << k.name;
}

// How the writer names a glyph, in a statement and bare: a name the syntax
// would read as something else (a number, a CID, a range, a minus) cannot
// stand in the file at all.
TEST(FeaTables, GlyphNamesTheSyntaxCannotSayAreKnownBeforeTheyAreWritten)
{
    // 62 letters and the backslash make 63 characters; one letter more and the name is refused.
    const std::string longest(62, 'a');
    const struct {
        std::string name;
        bool sayable;
        std::string escaped, bare;
    } cases[] = {
        {"a.alt", true, "\\a.alt", "a.alt"},
        {"by", true, "\\by", "\\by"},
        {"sub", true, "\\sub", "\\sub"},
        {".null", true, "\\.null", "\\.null"},
        {"_x1", true, "\\_x1", "_x1"},
        // With the backslash the longest token the compiler takes.
        {longest, true, "\\" + longest, longest},
        {longest + "a", false, "", ""},
        {"87", false, "", ""},
        {"1a", false, "", ""},
        {"-x", false, "", ""},
        {"a-b", false, "", ""},
        {"a+b", false, "", ""},
        {"caf\xc3\xa9", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(feaNameSayable(k.name.c_str()), k.sayable);
        // A refused name has no written form to compare, so the writers are called for sayable
        // names only.
        if (!k.sayable)
            continue;
        // FeaGlyphs takes pointers to non-const characters, so the name is copied first. The array
        // holds this one name, which makes it glyph 0.
        std::string name = k.name;
        char *pointer = name.data();
        const FeaGlyphs glyphs{&pointer, 1};
        EXPECT_EQ(written([&](FILE *f) { feaPutGlyph(f, glyphs, 0); }), k.escaped);
        EXPECT_EQ(written([&](FILE *f) { feaPutBareGlyph(f, glyphs, 0); }), k.bare);
    }
}
