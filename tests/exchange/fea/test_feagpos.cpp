// The feature-file writer on small GPOS tables: the frame (header, language
// systems, lookup names and blocks), value records, device tables, anchors,
// and the statements of every positioning lookup, with the reports that go
// into the file as comments.
#include "feafixture.h"

#include "feaclasses.h"
#include "feaframe.h"

#include <cstring>

namespace {

using fea::countOf;
using fea::lookupBody;
using fea::lookupText;
using fea::Names;
using fea::oneLookup;
using fea::written;

// A coverage of format 1 from a list kept past the call.
void coverage(LayoutAsm &a, const std::string &name, const std::vector<uint16_t> &glyphs)
{
    // The label resolves the offset a caller wrote earlier with off(name, base), so the name must
    // be the same in both places. The words are format 1, the glyph count, then the glyphs.
    a.label(name).w({1, uint16_t(glyphs.size())});
    for (uint16_t g : glyphs)
        a.w({g});
}

SubtableWriter singlePos1(std::vector<uint16_t> glyphs, uint16_t format, std::vector<uint16_t> values)
{
    // The writer runs later, when the table is built, so glyphs and values are captured by copy;
    // references would outlive the arguments. s labels the start of the subtable: it prefixes the
    // inner labels, which keeps those of two subtables apart, and is the base the coverage offset
    // counts from.
    return [=](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({format});
        // No count is written: a reader takes as many words as the format has bits set, so values
        // must have that length. Format 4 with {7} is the third field alone and comes out as <0 0
        // 7 0>.
        for (uint16_t v : values)
            a.w({v});
        coverage(a, s + "c", glyphs);
    };
}

// Pair format 1, one pair set per first glyph: (second, value1..., value2...).
SubtableWriter pairPos1(std::vector<uint16_t> firsts, uint16_t vf1, uint16_t vf2,
                        std::vector<std::vector<uint16_t>> sets)
{
    return [=](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({vf1, vf2, uint16_t(sets.size())});
        for (size_t j = 0; j < sets.size(); ++j)
            a.off(s + "p" + std::to_string(j), s);
        coverage(a, s + "c", firsts);
        // A set is a flat list of words, so the number of pairs has to be divided out. With
        // formats 4 and 5 a pair takes 1 + 1 + 2 = 4 words, and {2, 5, 6, 0} is one pair; with 4
        // and 0 it takes 2, and {5, 7, 2, 8} is two pairs.
        const size_t per = 1 + size_t(__builtin_popcount(vf1)) + size_t(__builtin_popcount(vf2));
        for (size_t j = 0; j < sets.size(); ++j) {
            a.label(s + "p" + std::to_string(j)).w({uint16_t(sets[j].size() / per)});
            for (uint16_t v : sets[j])
                a.w({v});
        }
    };
}

TEST(FeaFrame, LookupTypesAreNamedByTableAndUnknownOnesSaySo)
{
    const struct {
        uint16_t kind, type;
        const char *name;
    } cases[] = {
        {2, 1, "GPOS_LOOKUP_TYPE_SINGLE_ADJUSTMENT"},     {2, 8, "GPOS_LOOKUP_TYPE_CHAINED_CONTEXT_POSITIONING"},
        {2, 9, "GPOS_LOOKUP_TYPE_EXTENSION"},             {2, 10, "UNKNOWN_lookup_type_gpos"},
        {2, 0, "UNKNOWN_lookup_type_gpos"},               {1, 6, "GSUB_LOOKUP_TYPE_CHAINING_CONTEXT"},
        {1, 7, "GSUB_LOOKUP_TYPE_EXTENSION"},             {1, 8, "UNKNOWN_lookup_type_gsub"},
    };
    for (const auto &k : cases)
        EXPECT_STREQ(LookupTypeName(k.kind, k.type), k.name) << k.kind << " " << k.type;
}

TEST(FeaFrame, AFontWithoutLayoutTablesGetsTheHeaderAndThreeCommentLines)
{
    Names names(3);
    const std::string text = written([&](FILE *f) {
        writeFeatureFile2fea(f, FeaExportTables{}, names.glyphs(),
                             FeaExportTexts{"a.ttf", "KYV 3.70", "Name-Regular", "Version 1.0", "(c) A\nB"});
    });
    const std::string tail = "# Font copyright: (c) A B\n#\n#\n#\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.find("languagesystem"), std::string::npos);
    EXPECT_EQ(text.find("Done"), std::string::npos);
    // rfind from position 0 can match only at the start, so this is a prefix test. It stops after
    // "Generated on: ", since the time that follows is no fixed text.
    EXPECT_EQ(text.rfind("#\n# OpenType Layout feature definitions\n"
                         "# Format: Adobe FDK for OpenType (AFDKO) version 2.5\n# Generated on: ", 0),
              0u);
}

TEST(FeaFrame, LanguageSystemsStartWithDefaultTakeSubstitutionPairsFirstAndEachOnce)
{
    // A script is its tag, whether it has a default language system, the features of that default
    // by index, and its further languages. cyrl has neither a default nor languages and still gets
    // a dflt line below.
    const Bytes gpos = fea::layoutBytes(
        {{"latn", true, {0}, {{"TRK ", {0}}}}, {"DFLT", true, {0}, {{"DEU ", {0}}}}, {"cyrl", false, {}, {}}},
        {{"kern", {0}}}, {{1, 0, {singlePos1({1}, 4, {7})}}});
    const Bytes gsub =
        fea::layoutBytes({{"grek", true, {0}, {}}, {"latn", true, {0}, {}}}, {{"liga", {}}}, {});
    LayoutDecoded p(gpos, true), s(gsub, false);
    ASSERT_EQ(p.rc, 0);
    ASSERT_EQ(s.rc, 0);
    Names names(3);
    std::string out;
    const std::string text = written(
        [&](FILE *f) {
            writeFeatureFile2fea(f, FeaExportTables{nullptr, nullptr, p.table, s.table, nullptr}, names.glyphs(),
                                 FeaExportTexts{"", "", "", "", ""});
        },
        &out);
    // The slice runs from the first languagesystem line to the end of the last, so a stray line
    // between them fails the comparison too. DFLT leads although GPOS lists it second, the scripts
    // of GSUB come before what only GPOS has, and latn dflt, present in both tables, is written
    // once.
    const size_t first = text.find("languagesystem");
    const size_t last = text.find("\n", text.rfind("languagesystem"));
    EXPECT_EQ(text.substr(first, last + 1 - first), "languagesystem DFLT dflt;\n"
                                                    "languagesystem grek dflt;\n"
                                                    "languagesystem latn dflt;\n"
                                                    "languagesystem latn TRK ;\n"
                                                    "languagesystem cyrl dflt;\n");
    EXPECT_NE(out.find("Skipping prohibited pair script_tag: DFLT language_tag: DEU \n"), std::string::npos);
    // A table without lookups falls back to nothing: no placeholder.
    EXPECT_NE(text.find("# GSUB script grek language dflt has no feature with lookups and is left out: a shaper "
                        "finds nothing in its stead either\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Zsub"), std::string::npos);
    EXPECT_NE(text.find("# GPOS lookups found: 1\n# GPOS features found: 1\n# GPOS features: kern\n#\n"
                        "# GSUB lookups found: 0\n# GSUB features found: 1\n# GSUB features: liga\n#\n"),
              std::string::npos);
}

// A compiler keeps one lookup list per feature tag and language system for
// both tables; language systems without features, languages under DFLT and
// tags with a leading blank cannot be written as they are.
TEST(FeaFrame, ATagOfBothTablesIsOneBlockAndWhatTheSyntaxCannotSayIsNoted)
{
    const Bytes gpos = fea::layoutBytes({{"latn", true, {0}, {{"TRK ", {}}}}, {"gur2", true, {}, {}},
                                         {"DFLT", true, {0}, {{"DEU ", {0}}}}},
                                        {{"case", {0}}}, {{1, 0, {singlePos1({1}, 4, {7})}}});
    const Bytes gsub = fea::layoutBytes({{"latn", true, {0, 1}, {{"TRK ", {0}}}}}, {{"case", {0}}, {" RQD", {0}}},
                                        {{1, 0, {[](LayoutAsm &a, const std::string &st) {
                                            a.w({1}).off(st + "c", st).w({1});
                                            coverage(a, st + "c", {2});
                                        }}}});
    LayoutDecoded p(gpos, true), s(gsub, false);
    ASSERT_EQ(p.rc, 0);
    ASSERT_EQ(s.rc, 0);
    Names names(4);
    std::vector<std::string> losses;
    const std::string text = written([&](FILE *f) {
        writeFeatureFile2fea(f, FeaExportTables{nullptr, nullptr, p.table, s.table, nullptr}, names.glyphs(),
                             FeaExportTexts{"", "", "", "", ""}, &losses);
    });
    EXPECT_EQ(fea::countOf(text, "feature case {"), 1u);
    const size_t at = text.find("feature case {");
    EXPECT_GT(at, text.find("lookup GSUB_LOOKUP_00000 "));
    // Under TRK only the GSUB lookup follows, and exclude_dflt keeps a compiler from adding the
    // lookups of the script's default. Without it TRK would inherit GPOS_LOOKUP_00000, which the
    // GPOS table does not give it.
    EXPECT_EQ(text.substr(at, text.find("} case;", at) - at),
              "feature case {\n    script latn ; \n        lookup GSUB_LOOKUP_00000;\n"
              "        lookup GPOS_LOOKUP_00000;\n    language TRK  exclude_dflt ; \n        lookup GSUB_LOOKUP_00000;\n"
              "    script DFLT ; \n        lookup GPOS_LOOKUP_00000;\n");
    // Both empty language systems hang on one lookup that moves glyph 0 by nothing. The script
    // line of latn has no lookup under it, since only its TRK needs keeping: the default has a
    // feature already.
    EXPECT_NE(text.find("lookup GPOS_KEEP_LANGSYS {\n    pos \\g0 <0 0 0 0>;\n} GPOS_KEEP_LANGSYS;\n\n"
                        "feature Zpos {\n    script latn ; \n    language TRK  exclude_dflt ; \n"
                        "        lookup GPOS_KEEP_LANGSYS;\n    script gur2 ; \n        lookup GPOS_KEEP_LANGSYS;\n"
                        "} Zpos;\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("feature RQD {\n"), std::string::npos);
    const std::vector<std::string> expected = {
        "GPOS script latn language TRK  has no feature with lookups: the feature Zpos, which changes no glyph, keeps "
        "it (else a shaper would use the script's default there)",
        "GPOS script gur2 language dflt has no feature with lookups: the feature Zpos, which changes no glyph, keeps "
        "it (else a shaper would use the script's default there)",
        "GPOS script DFLT language DEU  is lost: the syntax gives the script DFLT no language but dflt",
        "feature ' RQD' is written as 'RQD': the syntax has no tag with a leading or inner blank"};
    // The vector is compared whole, which fixes the order as well: the GPOS language systems
    // first, then the renamed tag. The loop then looks for the same sentences as comments in the
    // file, so the caller's list and the written text must agree.
    EXPECT_EQ(losses, expected);
    for (const std::string &loss : expected)
        EXPECT_NE(text.find("# " + loss + "\n"), std::string::npos) << loss;
}

TEST(FeaFrame, OnlyOneRequiredFeatureALanguageSystemIsMarkedForBothTables)
{
    // The last value of the script, 0, is its required feature by index, and the list of ordinary
    // features is empty, so the feature is reached through the required slot alone. GSUB below is
    // built the same way with ccmp.
    const Bytes gpos = fea::layoutBytes({{"latn", true, {}, {}, 0}}, {{"abvm", {0}}},
                                        {{1, 0, {singlePos1({1}, 4, {7})}}});
    const Bytes gsub = fea::layoutBytes({{"latn", true, {}, {}, 0}}, {{"ccmp", {0}}},
                                        {{1, 0, {[](LayoutAsm &a, const std::string &st) {
                                            a.w({1}).off(st + "c", st).w({1});
                                            coverage(a, st + "c", {2});
                                        }}}});
    LayoutDecoded p(gpos, true), s(gsub, false);
    ASSERT_EQ(p.rc, 0);
    ASSERT_EQ(s.rc, 0);
    Names names(4);
    std::vector<std::string> losses;
    const std::string text = written([&](FILE *f) {
        writeFeatureFile2fea(f, FeaExportTables{nullptr, nullptr, p.table, s.table, nullptr}, names.glyphs(),
                             FeaExportTexts{"", "", "", "", ""}, &losses);
    });
    EXPECT_NE(text.find("feature abvm {\n    script latn ; \n    language dflt required ; \n"), std::string::npos);
    EXPECT_EQ(fea::countOf(text, "required ;"), 1u) << text;
    EXPECT_NE(text.find("ordinary feature\n        lookup GSUB_LOOKUP_00000;\n} ccmp;"), std::string::npos) << text;
    EXPECT_EQ(losses, std::vector<std::string>{"feature ccmp is the second required feature of script latn language "
                                               "dflt (one of each table): the syntax marks one, so it comes back as "
                                               "an ordinary feature"});
}

TEST(FeaFrame, UnusedLookupsComeFirstAndBlocksCarryTheirBannerFlagAndSubtableLines)
{
    // Lookup 1 is in no feature; lookup 0 in kern, then in size (the later wins).
    const Bytes gpos = fea::layoutBytes({{"latn", true, {0, 1}, {}}}, {{"kern", {0}}, {"size", {0}}},
                                        {{2, 8, {pairPos1({1}, 4, 0, {{2, 5}}), pairPos1({2}, 4, 0, {{1, 6}})}},
                                         {1, 0, {singlePos1({1}, 4, {7}), singlePos1({2}, 4, {8})}},
                                         {10, 0, {singlePos1({1}, 4, {7})}},
                                         {2, 0, {}}});
    LayoutDecoded d(gpos, true);
    ASSERT_EQ(d.rc, 0);
    Names names(4);
    std::string out, err;
    const std::string text = lookupText(d, names.glyphs(), &out, &err);
    const std::string stars = "#*************************************************************************\n";
    EXPECT_NE(text.find(stars + "#   This lookup is not used directly by any feature. \n"
                                "#   but probably referenced by other lookup(s).\n"
                                "#   Created from a lookup of type GPOS_LOOKUP_TYPE_SINGLE_ADJUSTMENT \n" +
                        stars + "lookup GPOS_LOOKUP_00001 \n{\n lookupflag 0;\n    pos \\g1 <0 0 7 0>;\n"
                                "    pos \\g2 <0 0 8 0>;\n} GPOS_LOOKUP_00001;\n\n\n"),
              std::string::npos);
    // Lookup 1 is written ahead of lookup 0 in spite of its index: a lookup that others may call
    // has to be defined before the rule that names it.
    EXPECT_LT(text.find("lookup GPOS_LOOKUP_00001"), text.find("lookup GPOS_LOOKUP_00000"));
    EXPECT_NE(text.find(stars + "#   Feature \"size\": Optical size \n#   used in script: latn \n"
                                "#   from a lookup of type GPOS_LOOKUP_TYPE_PAIR_ADJUSTMENT \n" +
                        stars + "lookup GPOS_LOOKUP_00000 \n{\n lookupflag 8;\n    pos \\g1 \\g2 <0 0 5 0>;\n"
                                "    pos \\g2 \\g1 <0 0 6 0>;\n} GPOS_LOOKUP_00000;\n"),
              std::string::npos)
        << text;
    // Type 10: the frame and its flag line, the loss, and a rule that
    // changes nothing in place of the lookup's.
    EXPECT_EQ(lookupBody(text, "GPOS", 2),
              "# subtable 0 of lookup GPOS_LOOKUP_00002 (lookup type 10) is left out: the lookup type is not one of "
              "the table's\n    # No rule of this lookup is written; this one, which changes nothing, keeps it.\n"
              "    pos \\g0 <0 0 0 0>;\n");
    // No subtables: no lookupflag line.
    EXPECT_NE(text.find("lookup GPOS_LOOKUP_00003 \n{\n} GPOS_LOOKUP_00003;\n"), std::string::npos);
    // The Done line closes the lookup section and not the file: the feature blocks, which refer to
    // the lookups by name, come after it.
    EXPECT_NE(text.find("\n\n\n#***** Done. ******\n"), std::string::npos);
    EXPECT_LT(text.find("#***** Done."), text.find("feature kern {"));
    EXPECT_NE(text.find("#\n# feature size ignored.\n#\n"), std::string::npos);
    EXPECT_NE(out.find("feature size ignored."), std::string::npos);
}

TEST(FeaValues, ValueRecordsDeviceTablesAndAnchorsHaveTheirTextForms)
{
    // A record holds one word for each bit of its format, lowest bit first, and the writer spreads
    // them over x placement, y placement, x advance and y advance, with 0 where a bit is not set.
    // Format 0x14 adds a device offset after the advance: 99 fills that place and does not appear
    // in the text.
    const struct {
        uint16_t format;
        std::vector<int16_t> values;
        const char *text;
    } records[] = {
        {0x4, {-50}, "<0 0 -50 0>"},
        {0x0, {}, "<0 0 0 0>"},
        {0x8, {30}, "<0 0 0 30>"},
        {0xF, {1, 2, 3, 4}, "<1 2 3 4>"},
        {0x14, {-50, 99}, "<0 0 -50 0>"},
    };
    for (const auto &k : records) {
        EXPECT_EQ(written([&](FILE *f) { dumpValueRecord2fea(k.format, k.values.data(), f); }), k.text);
        EXPECT_EQ(IsNullValueRecord(k.format, k.values.data()), std::strcmp(k.text, "<0 0 0 0>") == 0) << k.text;
    }
    // Deltas are packed from the high bits down. Format 1 takes 2 signed bits each: 0x5C00 begins
    // 01 01 11 00, so sizes 9, 10 and 11 get 1, 1 and -1, and zeros are not printed. Format 3
    // takes 8 bits each: 0x7F, 0x01, 0x02 and 0x80 give 127, 1, 2 and -128 for sizes 12 to 15.
    uint16_t word5C = 0x5C00, zeros = 0, eight[2] = {0x7F01, 0x0280};
    const struct {
        DeviceTable device;
        bool present;
        const char *text;
    } devices[] = {
        {{9, 16, 1, &word5C}, true, " <device 9 1,10 1,11 -1>"},
        {{11, 11, 2, &zeros}, true, " <device >"},
        {{12, 15, 3, eight}, true, " <device 12 127,13 1,14 2,15 -128>"},
        {{9, 9, 5, &zeros}, true, " <device NULL>"},
        {{}, false, " <device NULL>"},
    };
    for (const auto &k : devices)
        EXPECT_EQ(written([&](FILE *f) { dumpDeviceTable2fea(k.present ? &k.device : nullptr, f, 8); }), k.text);
    // The contour point 5 of a format 2 anchor survives only as a comment. A comment runs to the
    // end of its line, so the text brings its own line break, and what a caller writes next starts
    // a new line.
    AnchorTable format2{2, 100, 0, 5, 0, 0, nullptr, nullptr};
    EXPECT_EQ(written([&](FILE *f) { dumpAnchor2fea(&format2, f, 4); }),
              "<anchor 100 0> #      AnchorTableFmt2: Index to glyph contour point 5 \n");
}

TEST(FeaGpos, PairStatementsKeepBothValueRecordsAndSpanTwoLinesForClasses)
{
    // Format 2: classes 1 = {1, 2} (covered), class 2 = {3}; class 0 of the
    // first definition is the covered glyph 4.
    const SubtableWriter classPairs = [](LayoutAsm &a, const std::string &s) {
        // The words are format 2, the coverage, value formats 4 and 0, the two class definitions
        // and the class counts 2 and 2. The matrix that follows has four cells of one word each,
        // row by row for the first class.
        a.w({2}).off(s + "c", s).w({4, 0}).off(s + "d1", s).off(s + "d2", s).w({2, 2});
        a.w({0, 0, 0, uint16_t(-40)});  // class 1 0: zero, class 1 1: -40
        coverage1(a, s + "c", {1, 2, 4});
        a.label(s + "d1").w({1, 1, 2, 1, 1});
        a.label(s + "d2").w({1, 3, 1, 1});
    };
    const SubtableWriter classPairsBoth = [](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).w({4, 1}).off(s + "d1", s).off(s + "d2", s).w({2, 2});
        a.w({0, 0, 0, 0, 0, 0, uint16_t(-40), 7});
        coverage1(a, s + "c", {1, 2, 4});
        a.label(s + "d1").w({1, 1, 2, 1, 1});
        a.label(s + "d2").w({1, 3, 1, 1});
    };
    const Bytes gpos = fea::layoutBytes({{"latn", true, {0}, {}}}, {{"kern", {0, 1, 2}}},
                                        {{2, 0, {classPairs}}, {2, 0, {pairPos1({1}, 4, 5, {{2, 5, 6, 0}})}},
                                         {2, 0, {classPairsBoth}}});
    LayoutDecoded d(gpos, true);
    ASSERT_EQ(d.rc, 0);
    Names names(6);
    const std::string text = lookupText(d, names.glyphs());
    // The covered class-0 glyph 4 has only zeros: one zero statement keeps it covered.
    EXPECT_EQ(lookupBody(text, "GPOS", 0), "    pos [ \\g4]\n        [ \\g3] <0 0 0 0>;\n"
                                            "    pos [ \\g1 \\g2]\n        [ \\g3] <0 0 -40 0>;\n");
    // The second record has format 5, placement and advance in x: its words 6 and 0 become <6 0 0
    // 0>, while the 5 before them is the first glyph's advance.
    EXPECT_EQ(lookupBody(text, "GPOS", 1), "    pos \\g1 \\g2 <0 0 5 0> <6 0 0 0>;\n");
    // The second glyph's values stay, in both formats.
    EXPECT_EQ(lookupBody(text, "GPOS", 2), "    pos [ \\g4]\n        [ \\g3] <0 0 0 0> <0 0 0 0>;\n"
                                            "    pos [ \\g1 \\g2]\n        [ \\g3] <0 0 -40 0> <7 0 0 0>;\n");
}

TEST(FeaGpos, MarkStatementsGroupMarksByClassAndLeaveAbsentAnchorsNull)
{
    // Marks 10 (class 1) and 11 (class 0); bases 1 and 2, base 2 without a
    // class-1 anchor.
    const SubtableWriter markBase = [](LayoutAsm &a, const std::string &s) {
        // Six header words make 12 bytes, which is where the mark coverage starts; with two glyphs
        // it takes 8 bytes, so the base coverage starts at 20. The comments expected below print
        // these two offsets.
        a.w({1}).off(s + "m", s).off(s + "b", s).w({2}).off(s + "ma", s).off(s + "ba", s);
        coverage1(a, s + "m", {10, 11});
        coverage1(a, s + "b", {1, 2});
        // These offsets count from the mark array and not from the subtable, hence the second
        // argument. Each mark has its class and then its anchor, in coverage order: glyph 10 with
        // class 1, glyph 11 with class 0.
        a.label(s + "ma").w({2, 1}).off(s + "a0", s + "ma").w({0}).off(s + "a1", s + "ma");
        a.label(s + "a0").w({1, 5, 500});
        a.label(s + "a1").w({2, 6, 600, 3});
        // Each base has one offset for each mark class. The empty name writes a null offset, so
        // base 2 has an anchor for class 0 and none for class 1.
        a.label(s + "ba").w({2}).off(s + "b0", s + "ba").off(s + "b1", s + "ba").off(s + "b0", s + "ba").off("",
                                                                                                            s + "ba");
        a.label(s + "b0").w({1, 250, 700});
        a.label(s + "b1").w({1, 260, 710});
    };
    const Bytes gpos = oneLookup(4, {markBase});
    LayoutDecoded d(gpos, true);
    ASSERT_EQ(d.rc, 0);
    Names names(12);
    // The markClass lines go by class, so mark 11 precedes mark 10 although the coverage has them
    // the other way round. The class names carry the lookup and subtable numbers, which keeps the
    // classes of two subtables apart in one file.
    EXPECT_EQ(lookupBody(lookupText(d, names.glyphs()), "GPOS", 0),
              "        # Offset to MarkCoverage table 12\n        # Offset to BaseCoverage table 20\n"
              "        # ClassCount 2\n        # ---------------\n        # MarkArray table\n"
              "        # ---------------\n"
              "    markClass [\\g11 ] <anchor 6 600 > @MARKS_CLASS_0_LUT0_SUB0;\n"
              "    markClass [\\g10 ] <anchor 5 500> @MARKS_CLASS_1_LUT0_SUB0;\n"
              "        # ---------------\n        # BaseArray table\n        # ---------------\n"
              "    pos base \\g1 \n        <anchor 250 700> mark @MARKS_CLASS_0_LUT0_SUB0 \n"
              "        <anchor 260 710> mark @MARKS_CLASS_1_LUT0_SUB0 ;\n"
              "    pos base \\g2 \n        <anchor 250 700> mark @MARKS_CLASS_0_LUT0_SUB0 \n"
              "        <anchor NULL> mark @MARKS_CLASS_1_LUT0_SUB0 ;\n");
}

// Glyph 5 is named "87" and mark 10 "-x": left out of every statement and
// class, and a mark class that loses its marks is named by no base.
TEST(FeaGpos, GlyphsTheSyntaxCannotNameAreLeftOutOfEveryStatementAndClass)
{
    // Class pairs: first class 1 = {1, 2}, class 0 the covered glyph 4;
    // second class 1 = {5} alone, whose -40 goes with it.
    const SubtableWriter classPairs = [](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).w({4, 0}).off(s + "d1", s).off(s + "d2", s).w({2, 2});
        a.w({0, 0, 0, uint16_t(-40)});
        coverage1(a, s + "c", {1, 2, 4});
        a.label(s + "d1").w({1, 1, 2, 1, 1});
        // Glyph 5 is the only member of the second class 1. Once it is left out, no glyph remains
        // for the -40, and what is left of the row of first class 1 holds only zeros.
        a.label(s + "d2").w({1, 5, 1, 1});
    };
    // Marks 10 (class 1) and 11 (class 0); bases 1 and 5.
    const SubtableWriter markBase = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "m", s).off(s + "b", s).w({2}).off(s + "ma", s).off(s + "ba", s);
        coverage1(a, s + "m", {10, 11});
        coverage1(a, s + "b", {1, 5});
        a.label(s + "ma").w({2, 1}).off(s + "a0", s + "ma").w({0}).off(s + "a1", s + "ma");
        a.label(s + "a0").w({1, 5, 500});
        a.label(s + "a1").w({1, 6, 600});
        a.label(s + "ba").w({2}).off(s + "b0", s + "ba").off(s + "b1", s + "ba").off(s + "b0", s + "ba").off(
            s + "b1", s + "ba");
        a.label(s + "b0").w({1, 250, 700});
        a.label(s + "b1").w({1, 260, 710});
    };
    // In the first pair lookup glyph 5 stands on both sides: as the second glyph after 1, with 7,
    // and as the first glyph before 1, with 9. Only the pair of 1 and 2, with 8, can be written.
    const Bytes gpos = fea::layoutBytes(
        {{"latn", true, {0}, {}}}, {{"kern", {0, 1, 2, 3}}},
        {{1, 0, {singlePos1({1, 5}, 4, {10})}},
         {2, 0, {pairPos1({1, 5}, 4, 0, {{5, 7, 2, 8}, {1, 9}})}},
         {2, 0, {classPairs}},
         {4, 0, {markBase}}});
    LayoutDecoded d(gpos, true);
    ASSERT_EQ(d.rc, 0);
    Names names(12);
    // The names must be changed before the text is written. The writer then meets glyph 5 in
    // lookup 0, but glyph 10 only in lookup 2, where the second class 0 is spelled out glyph by
    // glyph.
    names.rename(5, "87").rename(10, "-x");
    std::vector<std::string> losses;
    const std::string text = lookupText(d, names.glyphs(), nullptr, nullptr, &losses);
    const std::string note = " is left out of every rule and class: the syntax cannot write its name";
    // A glyph's note is written once, where it is first left out: lookup 1 drops glyph 5 as well
    // but repeats nothing.
    EXPECT_EQ(lookupBody(text, "GPOS", 0), "    pos \\g1 <0 0 10 0>;\n# glyph '87'" + note + "\n");
    EXPECT_EQ(lookupBody(text, "GPOS", 1), "    pos \\g1 \\g2 <0 0 8 0>;\n");
    // The zero row of the covered class-0 glyph keeps it covered against
    // the second class 0, every glyph but the pair's and the one left out.
    EXPECT_EQ(lookupBody(text, "GPOS", 2),
              "# glyph '-x'" + note + "\n    pos [ \\g4]\n"
              "        [ \\g0 \\g1 \\g2 \\g3 \\g4 \\g6 \\g7 \\g8 \\g9 \\g11] <0 0 0 0>;\n");
    const std::string marks = lookupBody(text, "GPOS", 3);
    EXPECT_NE(marks.find("    markClass [\\g11 ] <anchor 6 600> @MARKS_CLASS_0_LUT3_SUB0;\n"
                         "        # ---------------\n        # BaseArray table\n        # ---------------\n"
                         "    pos base \\g1 \n        <anchor 250 700> mark @MARKS_CLASS_0_LUT3_SUB0 ;\n"),
              std::string::npos)
        << marks;
    // Base 5 goes with its glyph, and class 1 goes with mark 10, its only member, so base 1 names
    // class 0 alone. Naming the empty class would refer to a markClass that is never defined.
    EXPECT_EQ(countOf(marks, "pos base"), 1u);
    EXPECT_EQ(countOf(marks, "MARKS_CLASS_1"), 0u);
    EXPECT_EQ(losses, (std::vector<std::string>{"glyph '87'" + note, "glyph '-x'" + note}));
}

TEST(FeaGpos, ALigaturesComponentsStandInOneStatement)
{
    // Ligature 5 of three components; the second has no anchor.
    const SubtableWriter markLig = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "m", s).off(s + "l", s).w({1}).off(s + "ma", s).off(s + "la", s);
        coverage1(a, s + "m", {10});
        coverage1(a, s + "l", {5});
        a.label(s + "ma").w({1, 0}).off(s + "a", s + "ma");
        a.label(s + "a").w({1, 0, 400});
        a.label(s + "la").w({1}).off(s + "t", s + "la");
        // The component anchors count from the ligature's own table, one level below the array.
        // There are three components with one offset each, as there is a single mark class, and
        // the middle offset is null.
        a.label(s + "t").w({3}).off(s + "c0", s + "t").off("", s + "t").off(s + "c2", s + "t");
        a.label(s + "c0").w({1, 100, 500});
        a.label(s + "c2").w({1, 900, 500});
    };
    LayoutDecoded d(oneLookup(5, {markLig}), true);
    ASSERT_EQ(d.rc, 0);
    Names names(12);
    const std::string body = lookupBody(lookupText(d, names.glyphs()), "GPOS", 0);
    // The component without an anchor is still written, since components are told apart by
    // position: without it the anchor at 900 would belong to the second component.
    EXPECT_NE(body.find("    markClass [\\g10 ] <anchor 0 400> @MARKS_CLASS_0_LUT0_SUB0;\n"
                        "    pos ligature \\g5 <anchor 100 500> mark @MARKS_CLASS_0_LUT0_SUB0 \n"
                        "        ligComponent <anchor NULL> \n"
                        "        ligComponent <anchor 900 500> mark @MARKS_CLASS_0_LUT0_SUB0 ;\n"),
              std::string::npos)
        << body;
    EXPECT_EQ(fea::countOf(body, "pos ligature"), 1u);
}

TEST(FeaGpos, CursiveAnchorsAndReportsThatCompileAsComments)
{
    const SubtableWriter cursive = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({1}).off("", s).off(s + "x", s);
        coverage1(a, s + "c", {1});
        a.label(s + "x").w({2, 100, 0, 5});
    };
    const SubtableWriter miscounted = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({1}).off("", s).off(s + "x", s);
        // Two glyphs are covered but only one entry and exit record is counted. The writer
        // compares the two numbers, puts the mismatch into the file as a comment and writes no
        // statement for this subtable.
        coverage1(a, s + "c", {1, 2});
        a.label(s + "x").w({1, 100, 0});
    };
    LayoutDecoded d(oneLookup(3, {cursive, miscounted}), true);
    ASSERT_EQ(d.rc, 0);
    Names names(3);
    // The semicolon stands on a line of its own because the comment after the anchor would
    // otherwise swallow it.
    EXPECT_EQ(lookupBody(lookupText(d, names.glyphs()), "GPOS", 0),
              "    pos cursive \\g1 <anchor NULL> <anchor 100 0> #                  AnchorTableFmt2: Index to glyph "
              "contour point 5 \n;\n# Error: NumVals (2) == pCPF1ST->EntryExitCount (1) expected.\n");
}

TEST(FeaGpos, GlyphIdsPastTheNamesAndLookupIndicesPastTheListAreCaught)
{
    // Glyph 9 of a 4-glyph font; a context rule calling lookup 7 of 2; a
    // feature naming lookup 5.
    const SubtableWriter context = [](LayoutAsm &a, const std::string &s) {
        // A context of format 2 with two class sets: none for class 0, one for class 1. The index
        // of the set is the class of the first glyph, which the rule itself does not repeat.
        a.w({2}).off(s + "c", s).off(s + "d", s).w({2}).off("", s).off(s + "s1", s);
        coverage1(a, s + "c", {1});
        a.label(s + "d").w({1, 1, 2, 1, 1});
        a.label(s + "s1").w({1}).off(s + "r", s + "s1");
        // The words are two glyphs, two lookup calls, class 1 for the second glyph, then each call
        // as position and lookup: position 0 calls lookup 0, position 1 calls lookup 7.
        a.label(s + "r").w({2, 2, 1, 0, 0, 1, 7});
    };
    const Bytes gpos = fea::layoutBytes({{"latn", true, {0}, {}}}, {{"kern", {0, 1, 5}}},
                                        {{1, 0, {singlePos1({1, 9}, 4, {7})}}, {7, 0, {context}}});
    LayoutDecoded d(gpos, true);
    ASSERT_EQ(d.rc, 0);
    Names names(4);
    std::string err;
    const std::string text = lookupText(d, names.glyphs(), nullptr, &err);
    // The names cover glyphs 0 to 3, so glyph 9 falls back to its number and its rule is kept,
    // unlike the call past the lookup list, which is dropped from its rule.
    EXPECT_EQ(lookupBody(text, "GPOS", 0), "    pos \\g1 <0 0 7 0>;\n    pos \\GID9 <0 0 7 0>;\n");
    // Class 0 is used by no rule; the call of lookup 7 is left out.
    EXPECT_EQ(lookupBody(text, "GPOS", 1), "    @cc_1_0_match_1 = [\\g1 \\g2 ];\n"
                                            "    pos @cc_1_0_match_1' lookup GPOS_LOOKUP_00000  @cc_1_0_match_1' ;\n"
                                            "# subtable 0 of lookup GPOS_LOOKUP_00001 applies a lookup past the "
                                            "lookup list: that is left out\n");
    EXPECT_NE(err.find("GPOS lookup index 7 is past the lookup list of 2 lookups: left out"), std::string::npos);
    EXPECT_NE(err.find("feature kern lists lookup 5 past the lookup list of 2 lookups: left out"),
              std::string::npos);
    EXPECT_NE(text.find("feature kern {\n    script latn ; \n        lookup GPOS_LOOKUP_00000;\n"
                        "        lookup GPOS_LOOKUP_00001;\n} kern;\n"),
              std::string::npos);
}

TEST(FeaGpos, ContextRulesOfClassZeroDefineItAndAChainWithoutRulesKeepsItsLookup)
{
    const SubtableWriter context = [](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).off(s + "d", s).w({1}).off(s + "s0", s);
        coverage1(a, s + "c", {0});
        a.label(s + "d").w({1, 1, 1, 1});
        a.label(s + "s0").w({1}).off(s + "r", s + "s0");
        // The words are two glyphs, one call, class 1 for the second glyph, and a call of lookup 1
        // at position 1. Being in set 0, the rule starts with class 0, which has to be worked out
        // as the glyphs without a class: 0 and 2 of three.
        a.label(s + "r").w({2, 1, 1, 1, 1});
    };
    const SubtableWriter chain = [](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).off("", s).off(s + "d", s).off("", s).w({1}).off(s + "s0", s);
        coverage1(a, s + "c", {1});
        a.label(s + "d").w({1, 1, 1, 1});
        a.label(s + "s0").w({0});
    };
    const Bytes gpos = fea::layoutBytes({{"latn", true, {0}, {}}}, {{"kern", {0, 1}}},
                                        {{7, 0, {context}}, {8, 0, {chain}}});
    LayoutDecoded d(gpos, true);
    ASSERT_EQ(d.rc, 0);
    Names names(3);
    const std::string text = lookupText(d, names.glyphs());
    EXPECT_EQ(lookupBody(text, "GPOS", 0), "    @cc_0_0_match_0 = [\\g0 \\g2 ];\n    @cc_0_0_match_1 = [\\g1 ];\n"
                                            "    pos @cc_0_0_match_0'  @cc_0_0_match_1' lookup GPOS_LOOKUP_00001 ;\n");
    // The zero rule keeps lookup 1 in the file. Lookup 0 calls it by name and kern lists it, so
    // both would otherwise refer to a lookup without content.
    EXPECT_EQ(lookupBody(text, "GPOS", 1), "\n    @cc_1_0_input_1 = [\\g1 ];\n"
                                            "    # No rule of this lookup is written; this one, which changes "
                                            "nothing, keeps it.\n    pos \\g0 <0 0 0 0>;\n");
}

TEST(FeaClasses, ClassDefinitionsExpandWithTheirClassZeroGlyphs)
{
    uint16_t values[] = {1, 0, 2};
    ClassDefFormat1 f1;
    f1.format = 1;
    f1.startGlyphId = 10;
    f1.glyphCount = 3;
    f1.classValueArray = values;
    ClassRangeRecord ranges[] = {{5, 7, 1}, {3, 3, 2}, {9, 8, 1}};
    ClassDefFormat2 f2;
    f2.format = 2;
    f2.classRangeCount = 3;
    f2.classRangeRecords = ranges;
    uint16_t twenty[] = {1};
    ClassDefFormat1 past;
    past.format = 1;
    past.startGlyphId = 20;
    past.glyphCount = 1;
    past.classValueArray = twenty;
    // A glyph listed with class value 0, such as 11, stays in the listed part and is not repeated
    // among the class-0 glyphs. Their count is the font's glyph count less the listed ones: 14 - 3
    // = 11 and 9 - 4 = 5. A glyph count of -1 gives no class-0 list.
    const struct {
        const ClassDefTable *table;
        int32_t glyphCount;
        std::vector<uint16_t> listed, zero;
        int32_t maxClass, numZero;
        size_t error1, error2;
    } cases[] = {
        {&f1, 14, {10, 11, 12}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13}, 2, 11, 0, 0},
        {&f2, -1, {5, 6, 7, 3}, {}, 2, 0, 0, 0},
        {&f2, 9, {5, 6, 7, 3}, {0, 1, 2, 4, 8}, 2, 5, 0, 0},
        {&past, 20, {20}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 1, 19, 1, 0},
        {&f2, 2, {5, 6, 7, 3}, {}, 2, -2, 2, 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.glyphCount);
        std::string err;
        ExpandedClassDef *e = nullptr;
        written([&](FILE *) { e = ExpandClassDefinitionTable(k.table->format, k.table, k.glyphCount); }, nullptr,
                &err);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::vector<uint16_t>(e->pGIDs, e->pGIDs + e->numGIDs), k.listed);
        EXPECT_EQ(e->maxClass, k.maxClass);
        EXPECT_EQ(e->numGIDsClass0, k.numZero);
        // The count can be negative, 2 - 4 = -2 in the last case, and would put the end of the
        // range before its start; hence the lower bound of 0.
        EXPECT_EQ(std::vector<uint16_t>(e->pGIDsClass0, e->pGIDsClass0 + std::max(e->numGIDsClass0, 0)), k.zero);
        EXPECT_EQ(fea::countOf(err, "ERROR1"), k.error1);
        EXPECT_EQ(fea::countOf(err, "ERROR2"), k.error2);
        FreeExpandedClassDef(&e);
        EXPECT_EQ(e, nullptr);
    }
    std::string err;
    written([&](FILE *) { EXPECT_EQ(ExpandClassDefinitionTable(3, &f1, 10), nullptr); }, nullptr, &err);
    EXPECT_EQ(err, "<ExpandClassDefinitionTable> Error: Format 1 or 2 expected.");
}

TEST(FeaClasses, CoveragesListTheirGlyphsAndClassZeroKeepsTheCoveredOnes)
{
    RangeRecord ranges[] = {{4, 6, 0}, {9, 8, 3}};
    CoverageFormat2 f2{2, ranges};
    CoverageTable coverage{2, &f2};
    std::string err;
    int32_t n = -1;
    uint16_t *list = nullptr;
    written([&](FILE *) { list = CoverageGlyphList(&coverage, &n); }, nullptr, &err);
    EXPECT_EQ(std::vector<uint16_t>(list, list + n), (std::vector<uint16_t>{4, 5, 6, 9}));
    EXPECT_EQ(err, "BAD RANGE RECORD IGNORED !!!\n");
    // The list belongs to the caller, who releases it with free.
    free(list);
    // n still holds 4 from the call before, so the 0 shows that a null coverage sets the count as
    // well.
    EXPECT_EQ(CoverageGlyphList(nullptr, &n), nullptr);
    EXPECT_EQ(n, 0);
    // Class-0 glyphs 0, 2, 4 and a coverage of 4, 3, 2.
    ClassRangeRecord r[] = {{1, 1, 1}, {3, 3, 1}};
    ClassDefFormat2 cd;
    cd.format = 2;
    cd.classRangeCount = 2;
    cd.classRangeRecords = r;
    uint16_t covered[] = {4, 3, 2};
    CoverageFormat1 c1{3, covered};
    CoverageTable cov{1, &c1};
    ExpandedClassDef *e = ExpandClassDefinitionTable(2, &cd, 5);
    ASSERT_NE(e, nullptr);
    // The coverage is filtered in its own order, here a falling one: 4 and 2 stay, 3 is dropped
    // because it has class 1, and 0 is missing because it is not covered.
    ClassZeroCoverageGlyphs(e, &cov);
    EXPECT_EQ(std::vector<uint16_t>(e->pCoveredGIDsClass0, e->pCoveredGIDsClass0 + e->numCoveredGIDsClass0),
              (std::vector<uint16_t>{4, 2}));
    // Class -1 stands for the covered class-0 glyphs, here 4 and 2, while class 0 counts all of 0,
    // 2 and 4. The covered list has to be filled by ClassZeroCoverageGlyphs before -1 gives this
    // count.
    EXPECT_EQ(ClassMemberCount(e, -1), 2);
    EXPECT_EQ(ClassMemberCount(e, 0), 3);
    EXPECT_EQ(ClassMemberCount(e, 1), 2);
    EXPECT_EQ(ClassMember(e, 1, 1), 3);
    std::string out;
    // Class 1 has members at index 0 and 1 only. Past the end the result is 0, which is also a
    // real glyph id, so a caller has to keep the index below ClassMemberCount.
    written([&](FILE *) { EXPECT_EQ(ClassMember(e, 1, 2), 0); }, &out);
    EXPECT_EQ(out, "<ClassMember> internal error. class member not found.\n");
    FreeExpandedClassDef(&e);
}

} // namespace
