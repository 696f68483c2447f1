// The feature-file writer on small GSUB tables: substitution statements,
// the feature blocks with the aalt feature, the contextual and chaining
// rules, and damaged subtables that leave reports instead of rules.
#include "feafixture.h"

namespace {

using fea::countOf;
using fea::layoutBytes;
using fea::lookupBody;
using fea::lookupText;
using fea::Names;
using fea::oneLookup;

// A coverage of format 1 from a list kept past the call.
void coverage(LayoutAsm &a, const std::string &name, const std::vector<uint16_t> &glyphs)
{
    // Glyphs are written in the order given. A coverage index is a glyph's position in this list
    // and OpenType wants the ids ascending, so callers pass sorted lists.
    a.label(name).w({1, uint16_t(glyphs.size())});
    for (uint16_t g : glyphs)
        a.w({g});
}

// Single substitution format 1: each covered glyph becomes its id plus the delta, modulo 65536. A
// delta of -2 is stored as 65534, so glyph 7 gives 65541, which wraps to 5, and glyph 1 gives
// 65535.
SubtableWriter single1(std::vector<uint16_t> glyphs, int16_t delta)
{
    // Captured by value, because the writer is run later, when the table is laid out and the
    // parameters are gone.
    return [=](LayoutAsm &a, const std::string &s) {
        // The label s marks the start of the subtable and is the base its offsets are measured
        // from. It also prefixes the inner labels, so that several subtables in one table do not
        // collide.
        a.w({1}).off(s + "c", s).w({uint16_t(delta)});
        coverage(a, s + "c", glyphs);
    };
}

// Per covered glyph one list: sequences (type 2) or alternate sets (type 3).
SubtableWriter lists1(std::vector<uint16_t> glyphs, std::vector<std::vector<uint16_t>> lists)
{
    return [=](LayoutAsm &a, const std::string &s) {
        // The count comes from the lists, not from the covered glyphs, so a test can make the two
        // disagree. List i belongs to the glyph at coverage index i.
        a.w({1}).off(s + "c", s).w({uint16_t(lists.size())});
        for (size_t i = 0; i < lists.size(); ++i)
            a.off(s + "q" + std::to_string(i), s);
        coverage(a, s + "c", glyphs);
        for (size_t i = 0; i < lists.size(); ++i) {
            // An empty list still gets its count of 0, which yields a substitution sequence
            // without glyphs.
            a.label(s + "q" + std::to_string(i)).w({uint16_t(lists[i].size())});
            for (uint16_t g : lists[i])
                a.w({g});
        }
    };
}

// Wraps a subtable in an extension: the lookup itself has type 7 in GSUB, while the type given
// here is that of the wrapped subtable.
SubtableWriter extension(uint16_t type, SubtableWriter inner)
{
    return [=](LayoutAsm &a, const std::string &s) {
        // The offset takes four bytes here, unlike the two-byte ones inside ordinary subtables.
        a.w({1, type}).off(s + "x", s, 4);
        // The label has to stand before the inner writer runs, since the inner subtable measures
        // its own offsets from it and not from the extension header.
        a.label(s + "x");
        inner(a, s + "x");
    };
}

TEST(FeaGsub, SubstitutionStatementsAndTheirSubtableLines)
{
    const SubtableWriter ligature = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({1}).off(s + "s", s);
        coverage1(a, s + "c", {1, 2});
        // Two ligatures for the first covered glyph, the longer one first: the first match wins,
        // so the order of the offsets is the order of the rules. Glyph 2 is covered as well but
        // has no ligature set, and no rule starts with it.
        a.label(s + "s").w({2}).off(s + "l0", s + "s").off(s + "l1", s + "s");
        // Result 9 and three components, of which only 2 and 3 are stored; the first component is
        // the covered glyph 1. This reads back as 1 2 3 by 9.
        a.label(s + "l0").w({9, 3, 2, 3});
        a.label(s + "l1").w({8, 2, 2});
    };
    const SubtableWriter chainIgnore = [](LayoutAsm &a, const std::string &s) {
        // Chaining format 3 with two backtrack, two input and no lookahead coverages, and no
        // lookup records. Backtrack is stored nearest glyph first, so b0 (glyph 1) stands right
        // before the input and the text has to turn the pair round into 2, then 1.
        a.w({3, 2}).off(s + "b0", s).off(s + "b1", s).w({2}).off(s + "i0", s).off(s + "i1", s).w({0, 0});
        coverage1(a, s + "b0", {1});
        coverage1(a, s + "b1", {2});
        coverage1(a, s + "i0", {3});
        coverage1(a, s + "i1", {4});
    };
    // The feature names all seven lookups, because the writer skips a lookup that no feature
    // refers to. The last one has no subtables at all.
    const Bytes gsub = layoutBytes(
        {{"latn", true, {0}, {}}}, {{"test", {0, 1, 2, 3, 4, 5, 6}}},
        {{1, 0, {single1({7}, -2), single1({1}, -2), single1({3}, 1)}},
         {2, 0, {lists1({4, 5}, {{1, 2}, {}})}},
         {3, 0, {lists1({1, 2, 3}, {{4, 5}, {6}})}},
         {4, 0, {ligature}},
         {6, 0, {chainIgnore, chainIgnore, chainIgnore}},
         {7, 0, {extension(1, single1({2}, 1)), extension(1, single1({3}, 1)), extension(1, single1({4}, 1))}},
         {1, 0, {}}});
    // The second argument tells whether the bytes are a GPOS table; false means GSUB.
    LayoutDecoded d(gsub, false);
    ASSERT_EQ(d.rc, 0);
    Names names(10);
    std::string out, err;
    const std::string text = lookupText(d, names.glyphs(), &out, &err);
    // Deltas wrap modulo 65536; an id past the names is written GID.
    EXPECT_EQ(lookupBody(text, "GSUB", 0), "    sub \\g7 by \\g5;\n subtable;\n    sub \\g1 by \\GID65535;\n"
                                            " subtable;\n    sub \\g3 by \\g4;\n");
    // Glyph 5 has an empty sequence. Its rule is kept with a dummy glyph as the result, and the
    // messages checked next announce that.
    EXPECT_EQ(lookupBody(text, "GSUB", 1), "    sub \\g4 by \\g1 \\g2 ;\n    sub \\g5 by \\neutral_glyph;\n");
    EXPECT_NE(out.find("MultipleSubstitutionTable with 0 substitutes !!!!!\n"
                       "Inserting dummy glyph \"neutral_glyph\"!!!!!\n"),
              std::string::npos);
    // Fewer sets than covered glyphs: rules for the sets there are.
    EXPECT_EQ(lookupBody(text, "GSUB", 2), "    sub \\g1 from [\\g4 \\g5];\n    sub \\g2 from [\\g6];\n");
    EXPECT_NE(err.find("Number of coverage values 3 does not match number of AlternateSets 2 ! "), std::string::npos);
    EXPECT_EQ(lookupBody(text, "GSUB", 3), "    sub \\g1 \\g2 \\g3 by \\g9;\n    sub \\g1 \\g2 by \\g8;\n");
    // Every input marked, the backtrack in text order.
    EXPECT_EQ(lookupBody(text, "GSUB", 4), "    ignore sub [\\g2 ] [\\g1 ] [\\g3 ]' [\\g4 ]' ;\n"
                                           "    ignore sub [\\g2 ] [\\g1 ] [\\g3 ]' [\\g4 ]' ;\n"
                                           "    ignore sub [\\g2 ] [\\g1 ] [\\g3 ]' [\\g4 ]' ;\n");
    EXPECT_EQ(lookupBody(text, "GSUB", 5), "    sub \\g2 by \\g3;\n    sub \\g3 by \\g4;\n    sub \\g4 by \\g5;\n");
    // The wrapped type 1 subtables are written as plain single substitutions; the extension
    // survives as the keyword on the lookup.
    EXPECT_NE(text.find("lookup GSUB_LOOKUP_00005 useExtension\n{\n lookupflag 0;\n"), std::string::npos);
    // With no subtables the block is empty and does not even carry a lookupflag line.
    EXPECT_NE(text.find("lookup GSUB_LOOKUP_00006 \n{\n} GSUB_LOOKUP_00006;\n"), std::string::npos);
}

// Chaining format 3 of the given coverages, no lookups (an ignore rule).
SubtableWriter chain3(std::vector<uint16_t> back, std::vector<uint16_t> input, std::vector<uint16_t> ahead)
{
    // Each argument is one glyph position and its list holds the alternatives for it: an input of
    // 1 and 5 matches a single glyph that is either of them. An empty list means no position on
    // that side.
    return [=](LayoutAsm &a, const std::string &s) {
        const std::vector<uint16_t> *parts[3] = {&back, &input, &ahead};
        a.w({3});
        for (int k = 0; k < 3; ++k) {
            a.w({uint16_t(parts[k]->empty() ? 0 : 1)});
            if (!parts[k]->empty())
                a.off(s + "c" + std::to_string(k), s);
        }
        // Zero lookup records, which turns the rule into an ignore rule.
        a.w({0});
        // The coverages follow in a second pass because the counts, the offsets and the record
        // count form one unbroken header. An empty part got no offset above, so it gets no
        // coverage here.
        for (int k = 0; k < 3; ++k)
            if (!parts[k]->empty())
                coverage(a, s + "c" + std::to_string(k), *parts[k]);
    };
}

// Glyph 5 is named "87" (a number to the syntax) and glyph 6 "-x": each is
// left out where it stands, a rule that needs it with it, and the loss is
// said once per glyph.
TEST(FeaGsub, GlyphsTheSyntaxCannotNameAreLeftOutOfEveryRule)
{
    const SubtableWriter ligature = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({1}).off(s + "s", s);
        coverage1(a, s + "c", {1});
        a.label(s + "s").w({4}).off(s + "l0", s + "s").off(s + "l1", s + "s").off(s + "l2", s + "s").off(s + "l3",
                                                                                                            s + "s");
        // This ligature is lost through its component 5, and l3 through its result 5. Only l1 is
        // left to be written.
        a.label(s + "l0").w({9, 2, 5});
        a.label(s + "l1").w({8, 2, 2});
        a.label(s + "l2").w({7, 2, 2}); // never applies after l1
        a.label(s + "l3").w({5, 2, 3});
    };
    // Glyph 4 is class 1 and glyph 5 class 2; the one rule needs class 2.
    const SubtableWriter context = [](LayoutAsm &a, const std::string &s) {
        // Three class sets, of which only the one for class 1 is present, so the rule starts with
        // glyph 4.
        a.w({2}).off(s + "c", s).off(s + "d", s).w({3}).off("", s).off(s + "s", s).off("", s);
        coverage1(a, s + "c", {4, 5});
        a.label(s + "d").w({1, 4, 2, 1, 2});
        a.label(s + "s").w({1}).off(s + "r", s + "s");
        // Two glyphs and one record: the second glyph has class 2, and lookup 0 applies at
        // position 1. Class 2 holds only glyph 5, so nothing nameable is left for that position
        // and the rule goes.
        a.label(s + "r").w({2, 1, 2, 1, 0});
    };
    // In lookup 0, 1 to 2 survives, 4 to 5 loses its result and 5 to 6 loses both sides. In lookup
    // 1 a sequence with glyph 5 goes as a whole, as dropping one glyph would change the output. In
    // lookup 2 the alternates 5 and 4 shrink to 4, while a set holding only glyph 6 takes its rule
    // with it.
    const Bytes gsub = layoutBytes(
        {{"latn", true, {0}, {}}}, {{"test", {0, 1, 2, 3, 4, 5, 6}}},
        {{1, 0, {single1({1, 4, 5}, 1)}},
         {2, 0, {lists1({1, 2}, {{3, 5}, {3, 4}})}},
         {3, 0, {lists1({1, 2, 5}, {{5, 4}, {6}, {3}})}},
         {4, 0, {ligature}},
         {6, 0, {chain3({5}, {1}, {}), chain3({}, {1, 5}, {2})}},
         {5, 0, {context}},
         // A mark attachment type without the classes it names.
         {1, 0x0101, {single1({1}, 1)}}});
    LayoutDecoded d(gsub, false);
    ASSERT_EQ(d.rc, 0);
    Names names(10);
    names.rename(5, "87").rename(6, "-x");
    std::vector<std::string> losses;
    const std::string text = lookupText(d, names.glyphs(), nullptr, nullptr, &losses);
    const std::string eightySeven = "glyph '87' is left out of every rule and class: the syntax cannot write its name",
                      hyphen = "glyph '-x' is left out of every rule and class: the syntax cannot write its name";
    // The notes stand in the first lookup that meets the glyphs. The later lookups drop the same
    // glyphs without a note of their own.
    EXPECT_EQ(lookupBody(text, "GSUB", 0), "    sub \\g1 by \\g2;\n# " + eightySeven + "\n# " + hyphen + "\n");
    EXPECT_EQ(lookupBody(text, "GSUB", 1), "    sub \\g2 by \\g3 \\g4 ;\n");
    EXPECT_EQ(lookupBody(text, "GSUB", 2), "    sub \\g1 from [\\g4];\n");
    EXPECT_EQ(lookupBody(text, "GSUB", 3), "    sub \\g1 \\g2 by \\g8;\n");
    // The first subtable needs glyph 5 as its whole backtrack and writes nothing, so no subtable
    // break appears either. In the second, the input class only shrinks from 1 and 5 to 1.
    EXPECT_EQ(lookupBody(text, "GSUB", 4), "    ignore sub [\\g1 ]' [\\g2 ] ;\n");
    EXPECT_EQ(lookupBody(text, "GSUB", 5), "    @cc_5_0_match_1 = [\\g4 ];\n    # No rule of this lookup is written; "
                                            "this one, which changes nothing, keeps it.\n    sub \\g0 by \\g0;\n");
    // The flag keeps the bits the file can say.
    const std::string flagLoss = "the mark attachment type 1 of lookup GSUB_LOOKUP_00006 is lost: the export has no "
                                 "GDEF table to take its glyphs from, and the lookup takes every mark";
    EXPECT_NE(text.find("{\n# " + flagLoss + "\n lookupflag 1;\n    sub \\g1 by \\g2;\n"), std::string::npos) << text;
    // The losses are listed in the order they are met, one entry each, with the same wording as
    // the notes in the file.
    EXPECT_EQ(losses, (std::vector<std::string>{eightySeven, hyphen, flagLoss}));
    // Glyphs are written with a leading backslash, so these searches find a use in a rule or class
    // but not the quoted names in the notes.
    EXPECT_EQ(text.find("\\87"), std::string::npos);
    EXPECT_EQ(text.find("\\-x"), std::string::npos);
}

TEST(FeaGsub, FeatureBlocksNameEveryLanguageSystemUnlessAllDeclaredOnesHaveTheSameLookups)
{
    // Lookup i turns glyph i + 1 into glyph i + 2, so a rule shows which lookup it came from. No
    // case refers to lookup 0.
    const std::vector<LookupSpec> lookups = {
        {1, 0, {single1({1}, 1)}}, {1, 0, {single1({2}, 1)}}, {1, 0, {single1({3}, 1)}}, {1, 0, {single1({4}, 1)}}};
    // The numbers in a script or language are indexes into the features of the same case, and the
    // numbers in a feature are lookup indexes. A trailing number after the lists is the required
    // feature.
    const struct {
        std::vector<fea::Script> scripts;
        std::vector<fea::Feature> features;
        const char *block;
    } cases[] = {
        {{{"DFLT", true, {0}, {}}, {"latn", true, {0}, {{"TRK ", {0}}}}},
         {{"liga", {1, 2}}},
         "feature liga {\n        lookup GSUB_LOOKUP_00001;\n        lookup GSUB_LOOKUP_00002;\n} liga;\n"},
        // Lookup 3 under one script (a second record of the same tag): every
        // script named, DFLT too; a language holding all of the default's
        // lookups includes them.
        {{{"DFLT", true, {0}, {}}, {"latn", true, {0}, {{"TRK ", {0}}}}, {"cyrl", true, {0, 1}, {}}},
         {{"liga", {1, 2}}, {"liga", {3}}},
         "feature liga {\n    script DFLT ; \n        lookup GSUB_LOOKUP_00001;\n        lookup GSUB_LOOKUP_00002;\n"
         "    script latn ; \n        lookup GSUB_LOOKUP_00001;\n        lookup GSUB_LOOKUP_00002;\n"
         "    language TRK  include_dflt ; \n"
         "    script cyrl ; \n        lookup GSUB_LOOKUP_00001;\n        lookup GSUB_LOOKUP_00002;\n"
         "        lookup GSUB_LOOKUP_00003;\n} liga;\n"},
        // A language with only part of the default's lookups excludes them,
        // one with more includes them and adds its own; a feature missing
        // from DFLT is not registered there.
        {{{"DFLT", true, {}, {}}, {"latn", true, {0}, {{"TRK ", {1}}, {"DEU ", {0, 2}}}}},
         {{"liga", {1, 2}}, {"liga", {2}}, {"liga", {3}}},
         "feature liga {\n    script latn ; \n        lookup GSUB_LOOKUP_00001;\n        lookup GSUB_LOOKUP_00002;\n"
         "    language TRK  exclude_dflt ; \n        lookup GSUB_LOOKUP_00002;\n"
         "    language DEU  include_dflt ; \n        lookup GSUB_LOOKUP_00003;\n} liga;\n"},
        // Required features: of a default language system and of a language.
        {{{"DFLT", true, {}, {}, 0}, {"latn", true, {}, {{"TRK ", {}, 0}}}},
         {{"ccmp", {1}}},
         "feature ccmp {\n    script DFLT ; \n    language dflt required ; \n        lookup GSUB_LOOKUP_00001;\n"
         "    script latn ; \n    language TRK  required ; \n        lookup GSUB_LOOKUP_00001;\n} ccmp;\n"},
        // aalt: the rules of the lookups of every language system inline,
        // once each, no lookupflag.
        {{{"latn", true, {0, 1}, {{"TRK ", {2}}}}},
         {{"aalt", {1, 3}}, {"smcp", {1}}, {"aalt", {3, 2}}},
         "feature aalt {\n### import of lookup GSUB_LOOKUP_00001;\n    sub \\g2 by \\g3;\n"
         "### import of lookup GSUB_LOOKUP_00003;\n    sub \\g4 by \\g5;\n"
         "### import of lookup GSUB_LOOKUP_00002;\n    sub \\g3 by \\g4;\n} aalt;\n"},
    };
    for (const auto &k : cases) {
        LayoutDecoded d(layoutBytes(k.scripts, k.features, lookups), false);
        ASSERT_EQ(d.rc, 0);
        Names names(6);
        std::string out;
        const std::string text = lookupText(d, names.glyphs(), &out);
        // The block looked for is that of the first feature, so each case has to list the feature
        // under test first.
        const size_t at = text.find("feature " + std::string(k.features[0].tag) + " {");
        ASSERT_NE(at, std::string::npos) << text;
        // A blank line ends the block. The + 1 keeps the newline after the closing tag, which the
        // expected texts include.
        EXPECT_EQ(text.substr(at, text.find("\n\n", at) + 1 - at), k.block);
        // Feature records that share a tag must end up in one block, such as the two liga records
        // of the second case.
        EXPECT_EQ(countOf(text, "feature " + std::string(k.features[0].tag) + " {"), 1u);
    }
    // The aalt-only lookup 3 has no block of its own; aalt is registered in
    // every declared language system, so only its own are declared.
    LayoutDecoded d(layoutBytes(cases[4].scripts, cases[4].features, lookups), false);
    Names names(6);
    std::string out;
    const std::string text = lookupText(d, names.glyphs(), &out);
    // The trailing space matters: the import line inside aalt names the same lookup followed by a
    // semicolon, and only the opening of a lookup block has the space.
    EXPECT_EQ(text.find("lookup GSUB_LOOKUP_00003 "), std::string::npos);
    EXPECT_NE(out.find("Skipping aalt Lookup."), std::string::npos);
    EXPECT_NE(out.find("skipping lookup GSUB_LOOKUP_00000 : not referenced by any feature.\n"), std::string::npos);
    EXPECT_NE(text.find("\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n# languagesystem DFLT dflt; (not "),
              std::string::npos)
        << text;
}

TEST(FeaGsub, ContextualRulesNameTheirClassesAndDefineClassZeroOnlyWhenUsed)
{
    // Classes: glyph 1 class 1, glyph 2 class 2; set 1 rule (1, 2) calling
    // lookup 0 twice at position 1; set 2 (class 2 first) in the second
    // subtable, whose rule uses class 0.
    const auto context = [](bool zero) {
        return SubtableWriter([zero](LayoutAsm &a, const std::string &s) {
            // The slot of a class set is the class of the first glyph. Moving the single set from
            // slot 1 to slot 2 is what makes the rule start with class 2 instead of class 1.
            a.w({2}).off(s + "c", s).off(s + "d", s).w({3}).off("", s).off(zero ? "" : s + "s", s).off(
                zero ? s + "s" : "", s);
            coverage1(a, s + "c", {1, 2});
            a.label(s + "d").w({1, 1, 2, 1, 2});
            a.label(s + "s").w({1}).off(s + "r", s + "s");
            // The first number counts the glyphs, the second the lookup records; then come the
            // classes after the first glyph, and the pairs of position and lookup. Here the second
            // glyph has class 0 and one record applies lookup 0 at position 1.
            if (zero)
                a.label(s + "r").w({2, 1, 0, 1, 0});
            else
                a.label(s + "r").w({2, 2, 2, 1, 0, 1, 0});
        });
    };
    const Bytes gsub = layoutBytes({{"latn", true, {0}, {}}}, {{"calt", {1, 2}}},
                                   {{1, 0, {single1({1}, 1)}}, {5, 0, {context(false)}},
                                    {7, 0, {extension(5, context(true))}}});
    LayoutDecoded d(gsub, false);
    ASSERT_EQ(d.rc, 0);
    // Class 0 is whatever the class definition does not list. With names for glyphs 0 to 3 and
    // classes for 1 and 2, that leaves 0 and 3.
    Names names(4);
    std::string out;
    const std::string text = lookupText(d, names.glyphs(), &out);
    // The class names carry the lookup index, which keeps the equally numbered classes of lookups
    // 1 and 2 apart. Both calls of lookup 0 at position 1 are kept, and class 0 is not defined as
    // no rule here uses it.
    EXPECT_EQ(lookupBody(text, "GSUB", 1), "    @cc_1_0_match_1 = [\\g1 ];\n    @cc_1_0_match_2 = [\\g2 ];\n"
                                            "    sub @cc_1_0_match_1'  @cc_1_0_match_2' lookup GSUB_LOOKUP_00000 "
                                            "lookup GSUB_LOOKUP_00000 ;\n");
    EXPECT_EQ(lookupBody(text, "GSUB", 2), "    @cc_2_0_match_0 = [\\g0 \\g3 ];\n    @cc_2_0_match_1 = [\\g1 ];\n"
                                            "    @cc_2_0_match_2 = [\\g2 ];\n"
                                            "    sub @cc_2_0_match_2'  @cc_2_0_match_0' lookup GSUB_LOOKUP_00000 ;\n");
    // Exactly one pair of messages, since only the rule in lookup 2 needs class 0.
    EXPECT_EQ(countOf(out, "need to print class 0 to feature file .....be patient.\n"), 1u);
    EXPECT_EQ(countOf(out, "Done printing  class 0.\n"), 1u);
}

TEST(FeaGsub, ChainingClassRulesStartWithTheirOwnSetsGlyphsAndMiscountedSetsReportInComments)
{
    // Coverage 1, 2, 3; input classes: 1 -> 1, 2 -> 2 (3 is class 0);
    // backtrack class 1 = glyph 4; set 1 has the rule back 1, input (1),
    // lookup 0; set 2 has back 1, input (2, 0), lookup 0 at position 1.
    // Only input class 0 is named by a rule.
    const SubtableWriter chain = [](LayoutAsm &a, const std::string &s) {
        // The empty offset after the class definitions is the missing lookahead one. Set 0 is
        // empty too, so glyph 3 is covered but starts no rule.
        a.w({2}).off(s + "c", s).off(s + "b", s).off(s + "i", s).off("", s).w({3}).off("", s).off(s + "s1", s).off(
            s + "s2", s);
        coverage1(a, s + "c", {1, 2, 3});
        a.label(s + "b").w({1, 4, 1, 1});
        a.label(s + "i").w({1, 1, 2, 1, 2});
        a.label(s + "s1").w({1}).off(s + "r1", s + "s1");
        // Backtrack count 1 with class 1, input count 1, lookahead count 0, then one record for
        // position 0 and lookup 0. The input count includes the first glyph, whose class is that
        // of the set, so no input class is stored.
        a.label(s + "r1").w({1, 1, 1, 0, 1, 0, 0});
        a.label(s + "s2").w({1}).off(s + "r2", s + "s2");
        a.label(s + "r2").w({1, 1, 2, 0, 0, 1, 1, 0});
    };
    const Bytes gsub = layoutBytes({{"latn", true, {0}, {}}}, {{"calt", {1}}},
                                   {{1, 0, {single1({1, 2}, 1)}}, {6, 0, {chain}}});
    LayoutDecoded d(gsub, false);
    ASSERT_EQ(d.rc, 0);
    Names names(5);
    // The first input is written as the covered glyphs of the set's class, here 1 and 2, and not
    // as a class name. Class 0 takes in glyph 4 because the backtrack classes are a separate
    // definition. The report expects 1 backtrack class times 2 input classes, 2 rules, where set 1
    // has 1.
    EXPECT_EQ(lookupBody(lookupText(d, names.glyphs()), "GSUB", 1),
              "\n    @cc_1_0_back_1 = [\\g4 ];\n"
              "    @cc_1_0_input_0 = [\\g0 \\g3 \\g4 ];\n    @cc_1_0_input_1 = [\\g1 ];\n"
              "    @cc_1_0_input_2 = [\\g2 ];\n"
              "\n    sub @cc_1_0_back_1 [\\g1 ]' lookup GSUB_LOOKUP_00000 ;\n\n"
              "\n    sub @cc_1_0_back_1 [\\g2 ]' @cc_1_0_input_0' lookup GSUB_LOOKUP_00000 ;\n\n"
              "#     ERROR: numexpected != pCCS->pChainSubClassSetTable[1].ChainSubClassRuleCnt \n"
              "# numexpected 2, pCCS->pChainSubClassSetTable[1].ChainSubClassRuleCnt 1\n");
}

TEST(FeaGsub, PatternRulesOfAFullClassSetAreWrittenAsComments)
{
    // Backtrack classes 1..2 and input class 1: set 1 holds B*I = 2 rules.
    const SubtableWriter chain = [](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).off(s + "b", s).off(s + "i", s).off("", s).w({2}).off("", s).off(s + "s1", s);
        coverage1(a, s + "c", {1});
        // Starts at glyph 2 and gives glyphs 2 and 3 the classes 1 and 2.
        a.label(s + "b").w({1, 2, 2, 1, 2});
        a.label(s + "i").w({1, 1, 1, 1});
        a.label(s + "s1").w({2}).off(s + "r1", s + "s1").off(s + "r2", s + "s1");
        a.label(s + "r1").w({1, 1, 1, 0, 1, 0, 0});
        // Same shape as the first rule but for backtrack class 2, and its only record names lookup
        // 9 in a table of two lookups.
        a.label(s + "r2").w({1, 2, 1, 0, 1, 0, 9});
    };
    const Bytes gsub = layoutBytes({{"latn", true, {0}, {}}}, {{"calt", {1}}},
                                   {{1, 0, {single1({1}, 1)}}, {6, 0, {chain}}});
    LayoutDecoded d(gsub, false);
    ASSERT_EQ(d.rc, 0);
    Names names(4);
    std::string err;
    const std::string body = lookupBody(lookupText(d, names.glyphs(), nullptr, &err), "GSUB", 1);
    // Losing its only lookup call turns the second rule into an ignore rule. The pattern lines
    // after the note pair each backtrack class with the input class, and the second of them ends
    // without a lookup for the same reason.
    EXPECT_NE(body.find("\n    sub @cc_1_0_back_1 [\\g1 ]' lookup GSUB_LOOKUP_00000 ;\n\n"
                        "\n    ignore sub @cc_1_0_back_2 [\\g1 ]' ;\n\n"
                        "# subtable 0 of lookup GSUB_LOOKUP_00001 applies a lookup past the lookup list: that is "
                        "left out\n"
                        "#     sub @cc_1_0_back_1 @cc_1_0_input_1' lookup GSUB_LOOKUP_00000; \n"
                        "#     sub @cc_1_0_back_2 @cc_1_0_input_1' \n"),
              std::string::npos)
        << body;
    // The nested lookup 9 is past the list of 2.
    EXPECT_NE(err.find("GSUB lookup index 9 is past the lookup list of 2 lookups: left out"), std::string::npos);
}

} // namespace

namespace {

TEST(FeaGsub, ALookupThatRulesCallIsWrittenBeforeItsCallers)
{
    // Lookup 0 (in a feature) calls lookup 1 (in the same feature), which calls lookup 2.
    const auto calling = [](uint16_t target) {
        return SubtableWriter([target](LayoutAsm &a, const std::string &s) {
            // No backtrack, one input glyph, no lookahead, and one record applying the target
            // lookup at position 0.
            a.w({3, 0, 1}).off(s + "i", s).w({0, 1, 0, target});
            coverage1(a, s + "i", {1});
        });
    };
    const Bytes gsub = layoutBytes({{"latn", true, {0}, {}}}, {{"calt", {0, 1, 2}}},
                                   {{6, 0, {calling(1)}}, {6, 0, {calling(2)}}, {1, 0, {single1({1}, 1)}}});
    LayoutDecoded d(gsub, false);
    ASSERT_EQ(d.rc, 0);
    Names names(3);
    const std::string text = lookupText(d, names.glyphs());
    // The search also matches a call inside a rule, since a space follows the name there too. That
    // does not weaken the test: if a caller came first, the position found would lie inside the
    // caller's block, after its opening, and the comparison would fail.
    const size_t l0 = text.find("lookup GSUB_LOOKUP_00000 "), l1 = text.find("lookup GSUB_LOOKUP_00001 "),
                 l2 = text.find("lookup GSUB_LOOKUP_00002 ");
    // Only l0 needs this check. A missing l1 or l2 is npos, the largest value, and fails a
    // comparison below, while a missing l0 would let the second one pass.
    ASSERT_NE(l0, std::string::npos);
    EXPECT_LT(l2, l1);
    EXPECT_LT(l1, l0);
    EXPECT_EQ(lookupBody(text, "GSUB", 0), "    sub [\\g1 ]' lookup GSUB_LOOKUP_00001 ;\n");
}

} // namespace

TEST(FeaGsub, TheScriptOutlineNestsLanguagesAndFeaturesWithTheirLookups)
{
    const std::vector<LookupSpec> lookups = {{1, 0, {single1({1}, 1)}}, {1, 0, {single1({2}, 1)}}};
    // The script latn has a default language system and one language, while cyrl has no default
    // and a language without features, to show both the missing and the empty block.
    LayoutDecoded d(layoutBytes({{"latn", true, {0}, {{"TRK ", {0, 1}}}}, {"cyrl", false, {}, {{"SRB ", {}}}}},
                                {{"liga", {0, 1}}, {"locl", {1}}}, lookups),
                    false);
    ASSERT_EQ(d.rc, 0);
    // Calls the outline writer directly with the script and feature lists. It gets no lookup list,
    // and the lookup names it writes carry no table prefix.
    const std::string text = fea::written([&](FILE *f) {
        dumpScriptList2fea(&d.table->scriptList, &d.table->featureList, f);
    });
    EXPECT_EQ(text, "    script latn;\n    {\n"
                    "       language DFLT\n       {\n"
                    "\n           feature liga\n           {\n                lookup LOOKUP_00000;\n"
                    "                lookup LOOKUP_00001;\n           } liga;\n       }\n"
                    "       language TRK \n       {\n"
                    "\n           feature liga\n           {\n                lookup LOOKUP_00000;\n"
                    "                lookup LOOKUP_00001;\n           } liga;\n"
                    "\n           feature locl\n           {\n                lookup LOOKUP_00001;\n           } locl;\n"
                    "       }\n    }\n"
                    "    script cyrl;\n    {\n       language SRB \n       {\n       }\n    }\n");
}
