// Contextual rules, aalt and lookup flags compiled by us and by fontTools'
// feaLib onto the same font of empty glyphs, read back by what they do
// (layouteffect.py) and shaped by HarfBuzz.
#include "featurefixture.h"

#include <gtest/gtest.h>

namespace {

struct EffectCase {
    const char *name;
    const char *fea;
    const char *strings; // shaped in both builds; null: none
};

// Each file compiles into tables that ots takes, and both builds do the same
// per script, language and feature, and shape the strings alike.
void compileAndCompare(const ScratchFolder &dir, const EffectCase &c)
{
    SCOPED_TRACE(c.name);
    const std::string fea = dir.write("case.fea", c.fea);
    CompileMessages m;
    ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, dir.file("name2gid.txt").c_str(),
                                 CompileMessages::callback),
              0)
        << m.all();
    EXPECT_FALSE(m.has("[ERROR]")) << m.all();
    EXPECT_EQ(runEffectOracle({"effect", dir.file("font.ttf"), dir.file("features.otf"), fea}), "same\n");
    EXPECT_EQ(runEffectOracle({"ots", dir.file("font.ttf"), dir.file("features.otf")}), "ots ok\n");
    if (c.strings) {
        const std::string strings = dir.write("strings.txt", c.strings);
        const std::string shaped = runEffectOracle({"shape", dir.file("font.ttf"), dir.file("features.otf"), fea, strings});
        std::istringstream in(shaped);
        int count = -1, differences = -1;
        in >> count >> differences;
        EXPECT_GT(count, 0) << shaped;
        EXPECT_EQ(differences, 0) << shaped;
    }
}

TEST(FeatureContext, ChainedRulesOfEveryFormDoWhatFeaLibsDo)
{
    // Alternates in context (the marked glyph without context is a plain
    // alternate substitution); a value after the last glyph when one glyph
    // is marked moves the marked glyph; and the other forms: single (glyph
    // and class), multiple, deletion, ligature (of glyphs and of classes),
    // named lookups on two marked glyphs, ignore, values on marked glyphs,
    // and lookups of pair, mark-to-base and cursive positioning called in
    // context; several lookups called in order at one marked glyph; an
    // inline alternate lookup under the feature's lookupflag.
    const EffectCase cases[] = {
        {"alternates in context",
         "languagesystem DFLT dflt;\nfeature calt {\n  sub x y b' [m n] z from [b.alt1 b.alt2];\n"
         "  sub [period colon] s' from [s s.init];\n} calt;\n",
         "xybmz\nxybnz\nxybz\n.s\n:s\nas\n"},
        {"alternate marked without context", "feature salt { sub k' from [k.alt1 k.alt2]; } salt;\n", "k\nkk\n"},
        {"value after the last glyph, one glyph marked",
         "feature kern {\n  pos [quoteleft quotedblleft] [Y T]' [quoteright quotedblright] 20;\n"
         "  pos x [a b]' c d <0 0 -30 0>;\n} kern;\n",
         "\u2018Y\u2019\n\u201cT\u201d\n\u2018T\nY\u2019\nxacd\nxbcd\nxac\n"},
        {"every other form",
         "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
         "markClass [gravecomb acutecomb] <anchor 0 500> @ALL_MARKS;\n"
         "lookup L1 { sub a by a.alt1; } L1;\nlookup L2 { sub b by b.alt2; } L2;\n"
         "lookup P1 { pos T o -10; pos T c -12; } P1;\n"
         "lookup MB { pos base o <anchor 250 450> mark @ALL_MARKS; pos base c <anchor 250 450> mark @ALL_MARKS; } MB;\n"
         "lookup CU { pos cursive m <anchor NULL> <anchor 500 20>; pos cursive n <anchor 0 20> <anchor NULL>; } CU;\n"
         "feature calt {\n  sub q' r by q.alt1;\n  sub [a b]' c by [a.sc b.sc];\n  sub d' e by d.init d.fina;\n"
         "  sub g' h by NULL;\n  sub x f' i' y by f_i;\n  sub z [f]' [i l]' by f_l;\n"
         "  sub a' lookup L1 b' lookup L2 c;\n  ignore sub s t' u;\n  sub t' u by t.alt1;\n} calt;\n"
         "feature kern {\n  pos a' 20 b;\n  pos c' <1 2 3 4> d' <5 6 7 8> e;\n  pos x a' lookup P1 b;\n"
         "  pos L' quoteright' -150;\n  pos T' lookup P1 [o c]' @ALL_MARKS' lookup MB;\n  pos x [m n]' lookup CU;\n"
         "  ignore pos s' t;\n  pos s' 30;\n} kern;\nfeature vkrn { pos a' 40 b; } vkrn;\n",
         "qr\nac\nbc\nde\ngh\nxfiy\nzfi\nzfl\nabc\nstu\ntu\nab\ncde\nxab\nL\u2019\nTo\u0301\nxmn\nst\ns\n"},
        {"several lookups on one marked glyph",
         "lookup L1 { sub a by a.alt1; } L1;\nlookup L2 { sub a.alt1 by a.sc; sub b by b.sc; } L2;\n"
         "lookup P1 { pos T 10; } P1;\nlookup P2 { pos T o -30; } P2;\n"
         "feature calt { sub a' lookup L1 lookup L2 b' lookup L2 c'; sub x a' lookup L2 lookup L1; } calt;\n"
         "feature kern { pos T' lookup P1 lookup P2 o'; pos x T' lookup P1 lookup P1; } kern;\n",
         "abc\nab\nxa\nxab\nTo\nxT\nT\n"},
        {"alternates under a lookupflag",
         "feature calt { lookupflag IgnoreMarks; sub x b' from [b.alt1 b.alt2]; } calt;\n",
         "xb\nx\u0300b\nx\u0301\u0300b\nb\n"},
    };
    ScratchFolder dir("context");
    runEffectOracle({"font", dir.path.string()});
    for (const EffectCase &c : cases)
        compileAndCompare(dir, c);
}

TEST(FeatureContext, AaltTakesWhatContextualRulesSubstitute)
{
    // The single and alternate substitutions that the referenced features'
    // contextual rules make inline or call by name, at any depth, beside
    // the plain ones and aalt's own.
    const EffectCase cases[] = {
        {"contextual rules only",
         "languagesystem DFLT dflt;\nfeature aalt { feature calt; } aalt;\n"
         "feature calt {\n  sub [c d e]' [f g] by [c.mid d.mid e.mid];\n  sub x' y from [x.alt1 x.alt2];\n} calt;\n",
         "c\nd\ne\nx\ncf\n"},
        {"beside plain substitutions and aalt's own",
         "languagesystem DFLT dflt;\nlookup INIT { sub [a b] by [a.init b.init]; } INIT;\n"
         "lookup CHAIN { sub space b' lookup INIT; } CHAIN;\n"
         "feature aalt { feature calt; feature smcp; sub z by z.sc; } aalt;\n"
         "feature smcp { sub a by a.sc; sub c by c.sc; } smcp;\n"
         "feature calt {\n  sub [c d e]' [f g] by [c.mid d.mid e.mid];\n  sub space a' lookup INIT;\n"
         "  sub x a' lookup CHAIN;\n  sub f' i' by f_i;\n  sub h' i by h.alt1 i;\n} calt;\n",
         nullptr},
    };
    ScratchFolder dir("aalt");
    runEffectOracle({"font", dir.path.string()});
    for (const EffectCase &c : cases)
        compileAndCompare(dir, c);
}

TEST(FeatureContext, LookupBlocksInAFeatureTakeItsLookupflag)
{
    // A block without a lookupflag of its own takes the feature's; the
    // feature and its blocks share one flag, as feaLib reads them, until a
    // script statement sets it back to 0.
    const EffectCase cases[] = {
        {"blocks after the flag",
         "languagesystem DFLT dflt;\nfeature calt {\n  lookupflag IgnoreMarks;\n  lookup A { sub a' b by a.alt1; } A;\n"
         "  lookup B { lookupflag RightToLeft; sub b' c by b.alt1; } B;\n  lookup C { sub c' d by c.alt1; } C;\n"
         "  sub d' e by d.alt1;\n} calt;\n"
         "feature ss01 {\n  lookupflag IgnoreMarks;\n  sub x' y by x.alt1;\n  lookup D { sub y' z by y.alt1; } D;\n"
         "  sub z' a by z.alt1;\n} ss01;\n",
         "a\u0300b\nab\nc\u0301d\nyz\ny\u0300z\n"},
        {"a mark filtering set, and a script statement",
         "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n@TOP = [acutecomb];\n"
         "feature calt {\n  lookupflag UseMarkFilteringSet @TOP;\n  lookup A { sub a' b by a.alt1; } A;\n"
         "  script latn;\n  lookup B { sub b' c by b.alt1; } B;\n} calt;\n",
         "a\u0300b\na\u0301b\nb\u0301c\n"},
    };
    ScratchFolder dir("flags");
    runEffectOracle({"font", dir.path.string()});
    for (const EffectCase &c : cases)
        compileAndCompare(dir, c);
}

TEST(FeatureContext, ScriptAndLanguageInALookupBlockOfAFeatureAreTheFeatures)
{
    // They set the feature's language systems there as between its rules: a
    // lookup without rules yet holds for the new ones only; one with rules
    // ends, and the block's later rules make another lookup of the name,
    // which a later reference calls; without later rules a reference calls
    // the one with rules. script sets the flag back to 0.
    const EffectCase cases[] = {
        {"script before the rules",
         "languagesystem DFLT dflt;\nlanguagesystem grek dflt;\n"
         "feature test { lookup L { script grek; sub a by b; } L; } test;\n",
         nullptr},
        {"script and language between the rules",
         "languagesystem DFLT dflt;\nlanguagesystem grek dflt;\n"
         "feature test {\n  lookupflag IgnoreMarks;\n"
         "  lookup L { sub c by d; script grek; sub a by b; language TRK; sub e by f; } L;\n  sub x by y;\n} test;\n"
         "feature ss01 { lookup L; } ss01;\n",
         nullptr},
        {"language excluding the default, then a flag",
         "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK;\n"
         "feature smcp {\n  sub a by a.sc;\n  lookup L { script latn; language TRK exclude_dflt; lookupflag IgnoreMarks;"
         " sub i' j by i.alt1; } L;\n  sub b by b.sc;\n} smcp;\n",
         nullptr},
        {"script at the end of the block, then calls of the lookup",
         "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
         "feature test { lookup L { sub a by b; script latn; } L; } test;\n"
         "feature calt { sub x a' lookup L; } calt;\nfeature ss01 { lookup L; } ss01;\n",
         "xa\n"},
    };
    ScratchFolder dir("scripts");
    runEffectOracle({"font", dir.path.string()});
    for (const EffectCase &c : cases)
        compileAndCompare(dir, c);
}

TEST(FeatureContext, IncludesInsideBlocksAreReadAsTheirStatements)
{
    // A file included in a feature holds its rules and lookup blocks, one in
    // a lookup block its rules; one included at the top stays a file of its
    // own. Their warnings name the included file and its line.
    ScratchFolder dir("included");
    runEffectOracle({"font", dir.path.string()});
    dir.write("part.fea", "# rules of a feature\nsub a by a.sc;\nlookup INNER { sub b by b.sc; } INNER;\n"
                          "script latn;\nsub c by c.sc;");
    dir.write("rules.fea", "sub d by d.sc;\ninclude(more.fea);\n");
    dir.write("more.fea", "sub e by e.sc;\n");
    dir.write("top.fea", "feature c2sc { sub A by a.sc; } c2sc;\n");
    const EffectCase c = {
        "in a feature, in a lookup block, nested, at the top",
        "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nfeature smcp {\n  include(part.fea);\n"
        "  lookup L { include(rules.fea); sub f by f.sc; } L;\n} smcp;\ninclude(top.fea);\n",
        "abcdef\nA\n"};
    compileAndCompare(dir, c);

    dir.write("more.fea", "sub e by e.sc;\n\nsub e by e.alt1;\n");
    const std::string fea = dir.write("case.fea", c.fea);
    CompileMessages m;
    ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, dir.file("name2gid.txt").c_str(),
                                 CompileMessages::callback),
              0)
        << m.all();
    ASSERT_EQ(m.lines.size(), 2u) << m.all();
    EXPECT_EQ(m.lines[0], "HOT [WARNING] glyph \"e\" substituted twice in one lookup; the first rule is kept ["
                              + dir.file("more.fea") + " 3]");
}

TEST(FeatureContext, WhatAContextualRuleCannotMeanIsRefused)
{
    // Each of these but the last two was dropped without a word: a lookup or
    // a value where no glyph takes it, a class in a multiple substitution's
    // replacement, alternates for two glyphs, a second run of marked glyphs
    // (outside the rule's input). Cursive and mark attachment
    // written in a context (which feaLib does not read either) are refused
    // by name.
    const struct {
        const char *name;
        const char *fea;
        const char *message; // with the file and line after it
        int line;
    } cases[] = {
        {"lookup after an unmarked glyph", "lookup A { sub a by b; } A;\nfeature calt { sub c a lookup A b' c; } calt;\n",
         "lookups can only follow marked glyphs: sub c a lookup A b' c;", 2},
        {"lookup after an unmarked glyph of a positioning",
         "lookup A { pos a 10; } A;\nfeature kern { pos a' b lookup A; } kern;\n",
         "lookups can only follow marked glyphs: pos a' b lookup A;", 2},
        {"class in a multiple substitution in context", "feature calt { sub x a' b by [c d] e; } calt;\n",
         "multiple substitution replaces by single glyphs", 1},
        {"value on a backtrack glyph", "feature kern { pos a 20 b' c; } kern;\n",
         "values only after marked glyphs, or after the last glyph when one glyph is marked: pos a 20 b' c;", 1},
        {"value after the last glyph, two glyphs marked", "feature kern { pos a' b' c 20; } kern;\n",
         "values only after marked glyphs, or after the last glyph when one glyph is marked: pos a' b' c 20;", 1},
        {"value inside the lookahead", "feature kern { pos a' b 20 c; } kern;\n",
         "values only after marked glyphs, or after the last glyph when one glyph is marked: pos a' b 20 c;", 1},
        {"alternates for two marked glyphs", "feature calt { sub x a' b' from [c d]; } calt;\n",
         "alternate substitution needs one glyph and one class", 1},
        {"two runs of marked glyphs in a positioning", "feature kern { pos a' 10 b c' 20; } kern;\n",
         "marked glyphs are not contiguous", 1},
        {"two runs of marked glyphs in an ignore rule", "feature calt { ignore sub a' b c'; sub a' by b; } calt;\n",
         "marked glyphs are not contiguous", 1},
        {"cursive attachment in a context", "feature curs { pos b cursive a' <anchor 1 2> <anchor 3 4>; } curs;\n",
         "cursive or mark attachment in a context not compiled (a contextual rule may call a lookup of attachment "
         "rules): pos b cursive a' <anchor 1 2> <anchor 3 4>;",
         1},
        {"mark to base in a context",
         "markClass [d] <anchor 0 0> @M;\nfeature mark { pos x base a <anchor 1 2> mark @M' b; } mark;\n",
         "cursive or mark attachment in a context not compiled (a contextual rule may call a lookup of attachment "
         "rules): pos x base a <anchor 1 2> mark @M' b;",
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir("refused");
        CompileMessages m;
        const std::string fea =
            compileRefused(dir, "case.fea", "0;.notdef\n1;a\n2;b\n3;c\n4;d\n5;e\n6;x\n", c.fea, m);
        EXPECT_TRUE(m.has("HOT [ERROR] " + std::string(c.message) + " [" + fea + " " + std::to_string(c.line) + "]"))
            << m.all();
    }
}

} // namespace
