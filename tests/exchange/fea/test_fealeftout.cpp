// The feature-file writer on what it used to lose: context subtables that
// the layout model keeps as bytes, subtables it does not write (noted in
// the file and in the losses, subtable breaks only between rules), and the
// mark attachment classes and mark filtering sets that lookupflags name.
#include "feafixture.h"

#include "sfntgdef.h"

namespace {

using fea::layoutBytes;
using fea::lookupBody;
using fea::lookupText;
using fea::Names;

// A coverage of format 1 from a list kept past the call.
void coverage(LayoutAsm &a, const std::string &name, const std::vector<uint16_t> &glyphs)
{
    a.label(name).w({1, uint16_t(glyphs.size())});
    for (uint16_t g : glyphs)
        a.w({g});
}

// Lookup 1 of every case: one glyph changed or moved.
SubtableWriter plain(bool gpos)
{
    return [gpos](LayoutAsm &a, const std::string &s) {
        if (gpos)
            a.w({1}).off(s + "c", s).w({4, 7});
        else
            a.w({1}).off(s + "c", s).w({1});
        coverage(a, s + "c", {1});
    };
}

// Glyph rules of chaining format 1: for glyph 1 a rule with backtrack
// (4, 3) stored nearest first, input 1 5, lookahead 6 and lookup 1 at the
// first position; for glyph 2 a rule without lookups.
void chainGlyphRules(LayoutAsm &a, const std::string &s)
{
    a.w({1}).off(s + "c", s).w({2}).off(s + "r0", s).off(s + "r1", s);
    coverage(a, s + "c", {1, 2});
    a.label(s + "r0").w({1}).off(s + "r0a", s + "r0");
    a.label(s + "r0a").w({2, 4, 3, 2, 5, 1, 6, 1, 0, 1});
    a.label(s + "r1").w({1}).off(s + "r1a", s + "r1");
    a.label(s + "r1a").w({0, 1, 0, 0});
}

// Glyph rules of context format 1 for glyph 2: input 2 5 6 applying lookup
// 1 at position 2 and then at 0, then input 2 7 without lookups.
void contextGlyphRules(LayoutAsm &a, const std::string &s)
{
    a.w({1}).off(s + "c", s).w({1}).off(s + "r", s);
    coverage(a, s + "c", {2});
    a.label(s + "r").w({2}).off(s + "a", s + "r").off(s + "b", s + "r");
    a.label(s + "a").w({3, 2, 5, 6, 2, 1, 0, 1});
    a.label(s + "b").w({2, 0, 7});
}

// Context format 1 for glyph 2: a null rule offset, then input 2 5
// applying lookup 1 at position 1.
void nullRuleOffset(LayoutAsm &a, const std::string &s)
{
    a.w({1}).off(s + "c", s).w({1}).off(s + "r", s);
    coverage(a, s + "c", {2});
    a.label(s + "r").w({2, 0}).off(s + "a", s + "r");
    a.label(s + "a").w({2, 1, 5, 1, 1});
}

// Coverage rules of context format 3: [1 2] then 3, the lookup at position 1.
SubtableWriter contextCoverageRule(uint16_t lookup = 1, uint16_t position = 1)
{
    return [lookup, position](LayoutAsm &a, const std::string &s) {
        a.w({3, 2, 1}).off(s + "c0", s).off(s + "c1", s).w({position, lookup});
        coverage(a, s + "c0", {1, 2});
        coverage(a, s + "c1", {3});
    };
}

// Chaining format 3 of input 1 alone, one lookup record.
SubtableWriter chainCoverageRule(uint16_t lookup, uint16_t position)
{
    return [lookup, position](LayoutAsm &a, const std::string &s) {
        a.w({3, 0, 1}).off(s + "c", s).w({0, 1, position, lookup});
        coverage(a, s + "c", {1});
    };
}

TEST(FeaLeftOut, ContextSubtablesKeptAsBytesBecomeGlyphRules)
{
    // A rule whose every record writes nothing (a position past its glyphs,
    // a lookup past the list) calls no lookup: the compiler takes it only
    // as an ignore rule, which applies nothing as well.
    const std::string outside = "# subtable 0 of lookup GSUB_LOOKUP_00000 applies a lookup past the glyphs it "
                                "matches: that is left out\n";
    const auto pastList = [](const char *table) {
        return std::string("# subtable 0 of lookup ") + table +
               "_LOOKUP_00000 applies a lookup past the lookup list: that is left out\n";
    };
    const struct {
        bool gpos;
        uint16_t type;
        SubtableWriter subtable;
        std::string body;
    } cases[] = {
        {false, 6, chainGlyphRules,
         "    sub \\g3 \\g4 \\g1' lookup GSUB_LOOKUP_00001 \\g5' \\g6 ;\n    ignore sub \\g2' ;\n"},
        {true, 8, chainGlyphRules,
         "    pos \\g3 \\g4 \\g1' lookup GPOS_LOOKUP_00001 \\g5' \\g6 ;\n    ignore pos \\g2' ;\n"},
        {false, 5, contextGlyphRules,
         "    sub \\g2' lookup GSUB_LOOKUP_00001 \\g5' \\g6' lookup GSUB_LOOKUP_00001 ;\n"
         "    ignore sub \\g2' \\g7' ;\n# subtable 0 of lookup GSUB_LOOKUP_00000 applies its lookups in another order "
         "than their positions: the file applies them in the order of the positions\n"},
        {true, 7, contextGlyphRules,
         "    pos \\g2' lookup GPOS_LOOKUP_00001 \\g5' \\g6' lookup GPOS_LOOKUP_00001 ;\n"
         "    ignore pos \\g2' \\g7' ;\n# subtable 0 of lookup GPOS_LOOKUP_00000 applies its lookups in another order "
         "than their positions: the file applies them in the order of the positions\n"},
        {false, 5, contextCoverageRule(), "    sub [\\g1 \\g2]' \\g3' lookup GSUB_LOOKUP_00001 ;\n"},
        {true, 7, contextCoverageRule(), "    pos [\\g1 \\g2]' \\g3' lookup GPOS_LOOKUP_00001 ;\n"},
        {false, 5, nullRuleOffset, "    sub \\g2' \\g5' lookup GSUB_LOOKUP_00001 ;\n"},
        {false, 5, contextCoverageRule(1, 2), "    ignore sub [\\g1 \\g2]' \\g3' ;\n" + outside},
        {false, 5, contextCoverageRule(5, 1), "    ignore sub [\\g1 \\g2]' \\g3' ;\n" + pastList("GSUB")},
        {false, 6, chainCoverageRule(1, 1), "    ignore sub [\\g1 ]' ;\n"},
        {false, 6, chainCoverageRule(5, 0), "    ignore sub [\\g1 ]' ;\n" + pastList("GSUB")},
        {true, 8, chainCoverageRule(1, 1), "    ignore pos  [\\g1 ]' ;\n"},
        {true, 8, chainCoverageRule(5, 0), "    ignore pos  [\\g1 ]' ;\n" + pastList("GPOS")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.gpos ? "GPOS " : "GSUB ") + std::to_string(c.type));
        LayoutDecoded d(layoutBytes({{"latn", true, {0}, {}}}, {{"test", {0}}},
                                    {{c.type, 0, {c.subtable}}, {1, 0, {plain(c.gpos)}}}),
                        c.gpos);
        ASSERT_EQ(d.rc, 0);
        Names names(8);
        std::string out;
        const std::string text = lookupText(d, names.glyphs(), &out);
        EXPECT_EQ(lookupBody(text, c.gpos ? "GPOS" : "GSUB", 0), c.body);
        EXPECT_EQ(out.find("not yet supported"), std::string::npos);
        // The lookup they call comes first.
        EXPECT_LT(text.find(c.gpos ? "lookup GPOS_LOOKUP_00001 " : "lookup GSUB_LOOKUP_00001 "),
                  text.find(c.gpos ? "lookup GPOS_LOOKUP_00000 " : "lookup GSUB_LOOKUP_00000 "));
    }
}

// Rule sets and rules that share their bytes name more rules than the
// bytes hold: 300 sets of one set of 1000 rules, all one rule.
TEST(FeaLeftOut, GlyphRulesThatShareTheirBytesPastABudgetAreLeftOut)
{
    const SubtableWriter shared = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({300});
        for (int k = 0; k < 300; ++k)
            a.off(s + "set", s);
        a.label(s + "c").w({2, 1, 1, 300, 0});
        a.label(s + "set").w({1000});
        for (int r = 0; r < 1000; ++r)
            a.off(s + "rule", s + "set");
        a.label(s + "rule").w({1, 0});
    };
    LayoutDecoded d(layoutBytes({{"latn", true, {0}, {}}}, {{"calt", {0}}}, {{5, 0, {shared}}}), false);
    ASSERT_EQ(d.rc, 0);
    Names names(301);
    std::vector<std::string> losses;
    const std::string text = lookupText(d, names.glyphs(), nullptr, nullptr, &losses);
    EXPECT_EQ(losses, (std::vector<std::string>{"subtable 0 of lookup GSUB_LOOKUP_00000 is left out: its rules cannot "
                                                "be read"}));
    EXPECT_LT(text.size(), 100000u);
}

// A reverse chaining substitution of glyph 1 by 2 (which the export does not
// write) and a context rule of glyph 6, "-x" to the syntax: its subtable
// holds no rule.
void reverseChain(LayoutAsm &a, const std::string &s)
{
    a.w({1}).off(s + "c", s).w({0, 0, 1, 2});
    coverage(a, s + "c", {1});
}

void lostGlyphRule(LayoutAsm &a, const std::string &s)
{
    a.w({3, 1, 0}).off(s + "c", s);
    coverage(a, s + "c", {6});
}

TEST(FeaLeftOut, WhatTheExportLeavesOutIsNotedAndBreaksStandOnlyBetweenRules)
{
    const Bytes gsub = layoutBytes({{"latn", true, {0}, {}}}, {{"test", {0, 1, 2}}},
                                   {{8, 0, {reverseChain}},
                                    {5, 0, {contextCoverageRule(3), lostGlyphRule, contextCoverageRule(3)}},
                                    {5, 0, {lostGlyphRule, lostGlyphRule}},
                                    {1, 0, {plain(false)}}});
    LayoutDecoded d(gsub, false);
    ASSERT_EQ(d.rc, 0);
    Names names(8);
    names.rename(6, "-x");
    std::string out, err;
    std::vector<std::string> losses;
    const std::string text = lookupText(d, names.glyphs(), &out, &err, &losses);
    const std::string reverse = "subtable 0 of lookup GSUB_LOOKUP_00000 (GSUB_LOOKUP_TYPE_REVERSE_CHAINING_SINGLE, "
                                "format 1) is left out: the export does not write reverse chaining substitutions",
                      glyph = "glyph '-x' is left out of every rule and class: the syntax cannot write its name";
    // A lookup without rules gets one that changes nothing, so that calls
    // and features may still name it.
    const std::string keeper = "    # No rule of this lookup is written; this one, which changes nothing, keeps it.\n"
                               "    sub \\g0 by \\g0;\n";
    EXPECT_EQ(lookupBody(text, "GSUB", 0), "# " + reverse + "\n" + keeper);
    const std::string rule = "    sub [\\g1 \\g2]' \\g3' lookup GSUB_LOOKUP_00003 ;\n";
    EXPECT_EQ(lookupBody(text, "GSUB", 1), rule + "# " + glyph + "\n subtable;\n" + rule);
    // No rule at all: no break either, which a compiler could not take.
    EXPECT_EQ(lookupBody(text, "GSUB", 2), keeper);
    EXPECT_EQ(losses, (std::vector<std::string>{reverse, glyph}));
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.find("nknown"), std::string::npos) << out;
}

// A mark attachment lookup of two subtables is written merged; when its
// only mark cannot stand in the file, it keeps a rule that changes nothing.
TEST(FeaLeftOut, AMergedMarkLookupWithoutRulesKeepsARuleThatChangesNothing)
{
    // Mark 3 on base 1.
    const SubtableWriter markBase = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "m", s).off(s + "b", s).w({1}).off(s + "ma", s).off(s + "ba", s);
        coverage(a, s + "m", {3});
        coverage(a, s + "b", {1});
        a.label(s + "ma").w({1, 0}).off(s + "a", s + "ma");
        a.label(s + "a").w({1, 5, 500});
        a.label(s + "ba").w({1}).off(s + "b0", s + "ba");
        a.label(s + "b0").w({1, 250, 700});
    };
    LayoutDecoded d(layoutBytes({{"latn", true, {0}, {}}}, {{"mark", {0}}}, {{4, 0, {markBase, markBase}}}), true);
    ASSERT_EQ(d.rc, 0);
    Names names(4);
    names.rename(3, "-x");
    const std::string body = lookupBody(lookupText(d, names.glyphs()), "GPOS", 0);
    EXPECT_NE(body.find("    # No rule of this lookup is written; this one, which changes nothing, keeps it.\n"
                        "    pos \\g0 <0 0 0 0>;\n"),
              std::string::npos)
        << body;
}

TEST(FeaLeftOut, ChainingPositioningClassRulesAreWrittenAsTheyStand)
{
    // Input classes: glyph 1 class 1, glyph 2 class 2; backtrack class 1 =
    // glyph 4. Set 1: back 1, input (1), lookup 1; set 2: input (2, 1),
    // lookup 1 at both positions.
    const SubtableWriter chain = [](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).off(s + "b", s).off(s + "i", s).off("", s).w({3}).off("", s).off(s + "s1", s).off(
            s + "s2", s);
        coverage(a, s + "c", {1, 2});
        a.label(s + "b").w({1, 4, 1, 1});
        a.label(s + "i").w({1, 1, 2, 1, 2});
        a.label(s + "s1").w({1}).off(s + "r1", s + "s1");
        a.label(s + "r1").w({1, 1, 1, 0, 1, 0, 1});
        a.label(s + "s2").w({1}).off(s + "r2", s + "s2");
        a.label(s + "r2").w({0, 2, 1, 0, 2, 0, 1, 1, 1});
    };
    LayoutDecoded d(layoutBytes({{"latn", true, {0}, {}}}, {{"kern", {0}}}, {{8, 0, {chain}}, {1, 0, {plain(true)}}}),
                    true);
    ASSERT_EQ(d.rc, 0);
    Names names(5);
    EXPECT_EQ(lookupBody(lookupText(d, names.glyphs()), "GPOS", 0),
              "\n    @cc_0_0_back_1 = [\\g4 ];\n    @cc_0_0_input_1 = [\\g1 ];\n    @cc_0_0_input_2 = [\\g2 ];\n"
              "\n    pos @cc_0_0_back_1 [\\g1 ]' lookup GPOS_LOOKUP_00001 ;\n\n"
              "\n    pos [\\g2 ]' lookup GPOS_LOOKUP_00001 @cc_0_0_input_1' lookup GPOS_LOOKUP_00001 ;\n\n");
}

TEST(FeaLeftOut, ASecondLookupAtOnePositionOfAChainingRuleIsNoted)
{
    // Chaining format 3: input 1, lookups 1 and then 2 at its position.
    const SubtableWriter chain = [](LayoutAsm &a, const std::string &s) {
        a.w({3, 0, 1}).off(s + "c", s).w({0, 2, 0, 1, 0, 2});
        coverage(a, s + "c", {1});
    };
    LayoutDecoded d(layoutBytes({{"latn", true, {0}, {}}}, {{"calt", {0}}},
                                {{6, 0, {chain}}, {1, 0, {plain(false)}}, {1, 0, {plain(false)}}}),
                    false);
    ASSERT_EQ(d.rc, 0);
    Names names(4);
    std::vector<std::string> losses;
    const std::string text = lookupText(d, names.glyphs(), nullptr, nullptr, &losses);
    const std::string loss = "subtable 0 of lookup GSUB_LOOKUP_00000 applies several lookups at one position of a "
                             "rule: the file keeps the first of them there";
    EXPECT_EQ(lookupBody(text, "GSUB", 0), "    sub [\\g1 ]' lookup GSUB_LOOKUP_00001 ;\n# " + loss + "\n");
    EXPECT_EQ(losses, (std::vector<std::string>{loss}));
}

TEST(FeaLeftOut, AFormatTheLayoutModelDoesNotReadIsNotedWithItsLookup)
{
    // Single positioning of format 3, which no font has.
    const SubtableWriter format3 = [](LayoutAsm &a, const std::string &s) {
        a.w({3}).off(s + "c", s).w({4, 7});
        coverage(a, s + "c", {1});
    };
    LayoutDecoded d(layoutBytes({{"latn", true, {0}, {}}}, {{"kern", {0}}}, {{1, 0, {plain(true), format3}}}), true);
    ASSERT_EQ(d.rc, 0);
    Names names(4);
    std::vector<std::string> losses;
    const std::string text = lookupText(d, names.glyphs(), nullptr, nullptr, &losses);
    const std::string loss = "subtable 1 of lookup GPOS_LOOKUP_00000 (GPOS_LOOKUP_TYPE_SINGLE_ADJUSTMENT, format 3) "
                             "is left out: the layout model does not read this format";
    EXPECT_EQ(lookupBody(text, "GPOS", 0), "    pos \\g1 <0 0 7 0>;\n# " + loss + "\n");
    EXPECT_EQ(losses, (std::vector<std::string>{loss}));
}

struct Gdef {
    GdefTables *tables = nullptr;
    explicit Gdef(const Bytes &b) { EXPECT_EQ(SfntExtIntGdefTables(b.data(), uint32_t(b.size()), &tables), 0); }
    ~Gdef() { SfntFreeGdefClassDefs(&tables); }
};

// GDEF 1.2: mark attachment class 1 = glyphs 5 and 6, class 2 = glyph 7;
// mark glyph set 0 = glyph 5, set 1 = glyphs 6 and 7.
Bytes markGdef()
{
    LayoutAsm a;
    a.label("T").l(0x00010002).w({0, 0, 0}).off("MA", "T").off("MS", "T");
    a.label("MA").w({1, 5, 3, 1, 1, 2});
    a.label("MS").w({1, 2}).off("S0", "MS", 4).off("S1", "MS", 4);
    coverage(a, "S0", {5});
    coverage(a, "S1", {6, 7});
    return a.bytes();
}

TEST(FeaLeftOut, LookupflagsNameTheMarkClassesAndFilteringSetsOfGdef)
{
    const SubtableWriter single = plain(false);
    const Bytes gsub = layoutBytes({{"latn", true, {0}, {}}}, {{"test", {0, 1, 2, 3}}},
                                   {{1, 0x0101, {single}},
                                    {1, 0x0018, {single}, 1},
                                    {1, 0x0310, {single}, 0},
                                    {1, 0x0010, {single}, 5}});
    LayoutDecoded d(gsub, false);
    ASSERT_EQ(d.rc, 0);
    Gdef gdef(markGdef());
    ASSERT_NE(gdef.tables, nullptr);
    Names names(8);
    const auto exported = [&](const GdefTables *g, std::vector<std::string> *losses) {
        return fea::written([&](FILE *f) {
            writeFeatureFile2fea(f, FeaExportTables{nullptr, g, nullptr, d.table, nullptr}, names.glyphs(),
                                 FeaExportTexts{"", "", "", "", ""}, losses);
        });
    };
    std::vector<std::string> losses;
    const std::string text = exported(gdef.tables, &losses);
    // Only what lookups name, before the lookups.
    const size_t classes = text.find("@MARK_ATTACH_CLASS_1 = [\\g5 \\g6 ];\n@MARK_FILTERING_SET_0 = [\\g5 ];\n"
                                     "@MARK_FILTERING_SET_1 = [\\g6 \\g7 ];\n");
    EXPECT_NE(classes, std::string::npos) << text;
    EXPECT_LT(classes, text.find("lookup GSUB_LOOKUP_"));
    EXPECT_EQ(text.find("MARK_ATTACH_CLASS_2"), std::string::npos);
    auto flagLine = [&](int n) {
        char open[64];
        snprintf(open, sizeof open, "lookup GSUB_LOOKUP_%05d ", n);
        const size_t at = text.find(open);
        const size_t flag = text.find("lookupflag", at);
        return at == std::string::npos || flag == std::string::npos
                   ? std::string()
                   : text.substr(text.find("{\n", at) + 2, text.find(";\n", flag) + 2 - text.find("{\n", at) - 2);
    };
    const std::string noType = "the mark attachment type 3 of lookup GSUB_LOOKUP_00002 is lost: GDEF gives no glyph "
                               "that mark attachment class, and the lookup takes every mark",
                      noSet = "the mark filtering set 5 of lookup GSUB_LOOKUP_00003 is lost: GDEF has no such mark "
                              "filtering set, and the lookup takes every mark";
    EXPECT_EQ(flagLine(0), " lookupflag RightToLeft MarkAttachmentType @MARK_ATTACH_CLASS_1;\n");
    EXPECT_EQ(flagLine(1), " lookupflag IgnoreMarks UseMarkFilteringSet @MARK_FILTERING_SET_1;\n");
    EXPECT_EQ(flagLine(2), "# " + noType + "\n lookupflag UseMarkFilteringSet @MARK_FILTERING_SET_0;\n");
    EXPECT_EQ(flagLine(3), "# " + noSet + "\n lookupflag 0;\n");
    EXPECT_EQ(losses, (std::vector<std::string>{noType, noSet}));
    EXPECT_EQ(text.find("lookupflag 16"), std::string::npos);

    // Without GDEF the file has no class to name: every flag that needs one
    // drops it, with the loss said.
    losses.clear();
    const std::string bare = exported(nullptr, &losses);
    EXPECT_EQ(bare.find("@MARK_"), std::string::npos);
    EXPECT_NE(bare.find("# the mark filtering set 1 of lookup GSUB_LOOKUP_00001 is lost: the export has no GDEF table "
                        "to take its glyphs from, and the lookup takes every mark\n lookupflag 8;\n"),
              std::string::npos)
        << bare;
    EXPECT_EQ(losses.size(), 5u);
}

} // namespace
