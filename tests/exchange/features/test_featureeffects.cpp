// Small feature files compiled by us and by fontTools' feaLib onto one font
// of empty glyphs, compared by what their tables do; the warnings of what
// the compile leaves out.
#include "featurefixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One compile of fea onto the font of empty glyphs: the result code, the
// messages, and the folder that holds "features.otf".
struct Compiled {
    std::unique_ptr<ScratchFolder> dir;
    int rc = -1;
    CompileMessages messages;
    std::string fea;
};

std::unique_ptr<Compiled> compile(const std::string &name, const std::string &text)
{
    auto c = std::make_unique<Compiled>();
    c->dir = std::make_unique<ScratchFolder>("effect_" + name);
    runEffectOracle({"font", c->dir->path.string()});
    c->fea = c->dir->write("test.fea", text);
    c->rc = compileFeatureFont(nullptr, c->dir->dir().c_str(), c->fea.c_str(), nullptr,
                               c->dir->file("name2gid.txt").c_str(), CompileMessages::callback);
    return c;
}

// "same" when feaLib's build of reference (the file itself when empty) does
// what ours does.
std::string sameEffect(const Compiled &c, const std::string &reference = {})
{
    std::vector<std::string> args = {"effect", c.dir->file("font.ttf"), c.dir->file("features.otf"), c.fea};
    if (!reference.empty())
        args.push_back(c.dir->write("reference.fea", reference));
    return runEffectOracle(args);
}

// Lines of the compile's messages at a level ("[WARNING]") in order.
std::vector<std::string> linesAt(const CompileMessages &m, const std::string &level)
{
    std::vector<std::string> out;
    for (const std::string &l : m.lines)
        if (l.find(level) != std::string::npos)
            out.push_back(l);
    return out;
}

} // namespace

TEST(FeatureEffects, FilesDoWhatFeaLibBuildsOfThem)
{
    // OS/2's window metrics parse (the table is not one the compile makes,
    // which it warns of);
    // ligature carets go into GDEF in increasing order, a glyph's carets by
    // position and by index both (the first statement of each kind); a size
    // feature alone makes a GPOS with its parameters and menu names; a
    // language a later block excludes keeps what earlier blocks gave it;
    // BASE has the axes the file gives; a NULL anchor leaves a ligature
    // component, a base or a mark without an anchor for a class.
    const struct {
        const char *name, *fea, *tables;
        std::string warnings; // on line 1
    } cases[] = {
        {"os2",
         "table OS/2 { winAscent 800; winDescent 200; TypoAscender 750; } OS/2;\n"
         "feature liga { sub f i by f_i; } liga;\n",
         "GSUB", "table OS/2 not compiled: only BASE, GDEF, GPOS, GSUB and name are"},
        {"carets", "table GDEF { LigatureCaretByPos f_f_l 600 250; LigatureCaretByIndex f_i 5 2; } GDEF;\n", "GDEF",
         ""},
        {"carets of both kinds",
         "table GDEF {\n  LigatureCaretByPos f_i 300 100;\n  LigatureCaretByIndex f_i 5 2;\n  LigatureCaretByIndex f_i 9;\n"
         "  LigatureCaretByIndex f_f_l 7;\n  LigatureCaretByPos f_f_l 600 250;\n} GDEF;\n",
         "GDEF", ""},
        {"base horizontal",
         "table BASE {\n  HorizAxis.BaseTagList romn ideo;\n  HorizAxis.BaseScriptList latn romn 0 -120, hani ideo 0 -120;\n"
         "} BASE;\n",
         "BASE", ""},
        {"base both axes",
         "table BASE {\n  HorizAxis.BaseTagList romn ideo;\n  HorizAxis.BaseScriptList latn romn 0 -120;\n"
         "  VertAxis.BaseTagList romn ideo;\n  VertAxis.BaseScriptList hani ideo 50 0;\n} BASE;\n",
         "BASE", ""},
        {"null anchors",
         "markClass acutecomb <anchor 0 500> @T;\nmarkClass gravecomb <anchor 0 -10> @B;\nfeature mark {\n"
         "  pos ligature f_i <anchor 100 600> mark @T ligComponent <anchor NULL>;\n"
         "  pos ligature f_l <anchor NULL> ligComponent <anchor 300 600> mark @T <anchor 300 -10> mark @B;\n"
         "  pos ligature f_f_l <anchor NULL> ligComponent <anchor NULL> mark @T ligComponent <anchor 900 600> mark @T;\n"
         "  pos ligature f_f_i <anchor 100 600> mark @T\n    ligComponent <anchor NULL>\n    ligComponent <anchor NULL>;\n"
         "} mark;\nfeature mark {\n  pos base a <anchor NULL> mark @T <anchor 250 -10> mark @B;\n} mark;\n"
         "feature mkmk {\n  pos mark gravecomb <anchor NULL> mark @T;\n  pos mark acutecomb <anchor 0 700> mark @T;\n"
         "} mkmk;\n",
         "GDEF GPOS", ""},
        {"size", "feature size { parameters 11.0 2 90 130; sizemenuname \"Book\"; } size;\n", "GPOS name", ""},
        {"exclude",
         "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK;\n"
         "feature liga { lookup L1 { sub f l by f_l; } L1; } liga;\n"
         "feature liga { lookup L2 { sub f i by f_i; } L2; script latn; language TRK exclude_dflt; } liga;\n",
         "GSUB", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto compiled = compile(c.name, c.fea);
        EXPECT_EQ(compiled->rc, 0) << compiled->messages.all();
        const std::vector<std::string> warnings = linesAt(compiled->messages, "[WARNING]");
        EXPECT_EQ(warnings, c.warnings.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{"HOT [WARNING] " + c.warnings + " ["
                                                                          + compiled->fea + " 1]"});
        EXPECT_EQ(runEffectOracle({"tables", compiled->dir->file("features.otf")}), std::string(c.tables) + "\n");
        EXPECT_EQ(sameEffect(*compiled), "same\n");
    }
}

TEST(FeatureEffects, WhatTheCompileLeavesOutIsWarnedWithLineAndGlyph)
{
    // Each file compiles with one warning (a second rule for a glyph, pair
    // or sequence; a glyph in two GDEF classes; a lookup's second flags;
    // useExtension on a feature; language systems late or twice; script,
    // language and unknown features in aalt; a numeric flag whose mark
    // filtering set or attachment class the file does not give; a
    // contextual call of a lookup without rules, which has no index to
    // write) and does what feaLib builds of it without the statement left
    // out, in a font that ots takes.
    const struct {
        const char *name;
        int line; // of the statement warned of
        const char *fea, *warning, *reference;
    } cases[] = {
        {"singlepos", 3, "feature kern {\n  pos A 123;\n  pos A 456;\n} kern;\n",
         "glyph \"A\" positioned twice in one lookup; the first rule is kept", "feature kern { pos A 123; } kern;\n"},
        {"single", 3, "feature smcp {\n  sub [a b] by [b c];\n  sub [a b d] by [c d e];\n} smcp;\n",
         "glyph \"a\" (and 1 more) substituted twice in one lookup; the first rule is kept",
         "feature smcp { sub [a b] by [b c]; sub d by e; } smcp;\n"},
        {"alternate", 3, "feature salt {\n  sub a from [b c];\n  sub a from [d];\n} salt;\n",
         "glyph \"a\" substituted twice in one lookup; the first rule is kept",
         "feature salt { sub a from [b c]; } salt;\n"},
        {"multiple", 3, "feature ccmp {\n  sub a by b c;\n  sub a by d e;\n} ccmp;\n",
         "glyph \"a\" substituted twice in one lookup; the first rule is kept",
         "feature ccmp { sub a by b c; } ccmp;\n"},
        {"ligature", 3, "feature liga {\n  sub f i by f_i;\n  sub f i by f_l;\n} liga;\n",
         "ligature rule \"f\" \"i\" by \"f_l\" conflicts with an earlier one by \"f_i\"; the first rule is kept",
         "feature liga { sub f i by f_i; } liga;\n"},
        {"pair", 3, "feature kern {\n  pos A V -10;\n  enum pos A [V W] -20;\n} kern;\n",
         "pair \"A\" \"V\" positioned twice in one lookup; the first rule is kept",
         "feature kern { pos A V -10; pos A W -20; } kern;\n"},
        {"classpair", 3, "feature kern {\n  pos [A B] [V W] -10;\n  pos [A B] [V W] -20;\n} kern;\n",
         "class pair of \"A\" \"V\" positioned twice in one lookup; the first rule is kept",
         "feature kern { pos [A B] [V W] -10; } kern;\n"},
        {"base", 4,
         "markClass acutecomb <anchor 0 500> @top;\nfeature mark {\n  pos base a <anchor 100 600> mark @top;\n"
         "  pos base a <anchor 200 600> mark @top;\n} mark;\n",
         "glyph \"a\" positioned twice in one lookup; the first rule is kept",
         "markClass acutecomb <anchor 0 500> @top;\nfeature mark { pos base a <anchor 100 600> mark @top; } mark;\n"},
        {"cursive", 3,
         "feature curs {\n  pos cursive b <anchor 1 2> <anchor 3 4>;\n  pos cursive b <anchor 1 2> <anchor 5 4>;\n"
         "} curs;\n",
         "glyph \"b\" positioned twice in one lookup; the first rule is kept",
         "feature curs { pos cursive b <anchor 1 2> <anchor 3 4>; } curs;\n"},
        {"glyphclass", 2, "table GDEF {\n  GlyphClassDef [a b], [f_i], [a], ;\n} GDEF;\n",
         "glyph \"a\" in two GDEF glyph classes; the first class is kept",
         "table GDEF { GlyphClassDef [a b], [f_i], , ; } GDEF;\n"},
        {"markattach", 6,
         "@one = [acutecomb gravecomb];\n@two = [acutecomb];\nfeature kern {\n"
         "  lookupflag MarkAttachmentType @one;\n  pos A 1;\n  lookupflag MarkAttachmentType @two;\n  pos B 2;\n"
         "} kern;\n",
         "glyph \"acutecomb\" in two mark attachment classes; the first class is kept", nullptr},
        {"flags", 5,
         "lookup L {\n  lookupflag IgnoreMarks;\n  sub a by b;\n  lookupflag 0;\n  sub c by d;\n} L;\n"
         "feature smcp { lookup L; } smcp;\n",
         "rule of other lookup flags than the first rules of lookup \"L\"; the lookup keeps their flags",
         "lookup L { lookupflag IgnoreMarks; sub a by b; sub c by d; } L;\nfeature smcp { lookup L; } smcp;\n"},
        {"extension", 1, "feature liga useExtension {\n  sub f i by f_i;\n} liga;\n",
         "useExtension on feature \"liga\" not compiled: its lookups are written as plain lookups",
         "feature liga { sub f i by f_i; } liga;\n"},
        {"late", 3,
         "languagesystem DFLT dflt;\nfeature smcp { sub a by A; } smcp;\nlanguagesystem latn dflt;\n"
         "feature c2sc { sub A by a; } c2sc;\n",
         "languagesystem latn dflt after a feature block: it holds only for the features after it", ""},
        {"twice", 2, "languagesystem DFLT dflt;\nlanguagesystem DFLT dflt;\nfeature smcp { sub a by A; } smcp;\n",
         "languagesystem DFLT dflt given twice; the second is left out",
         "languagesystem DFLT dflt;\nfeature smcp { sub a by A; } smcp;\n"},
        {"twice, a tag of three letters", 3,
         "languagesystem DFLT dflt;\nlanguagesystem latn TRK;\nlanguagesystem latn TRK;\n"
         "feature smcp { sub a by A; } smcp;\n",
         "languagesystem latn TRK given twice; the second is left out",
         "languagesystem DFLT dflt;\nlanguagesystem latn TRK;\nfeature smcp { sub a by A; } smcp;\n"},
        {"late, a tag of three letters", 3,
         "languagesystem DFLT dflt;\nfeature smcp { sub a by A; } smcp;\nlanguagesystem latn TRK;\n"
         "feature c2sc { sub A by a; } c2sc;\n",
         "languagesystem latn TRK after a feature block: it holds only for the features after it", ""},
        {"aaltscript", 4,
         "feature smcp { sub a by A; } smcp;\nfeature aalt {\n  feature smcp;\n  script latn;\n} aalt;\n",
         "script statement in feature aalt left out: aalt holds for the file's language systems",
         "feature smcp { sub a by A; } smcp;\nfeature aalt { feature smcp; } aalt;\n"},
        {"aaltlanguage", 4,
         "feature smcp { sub a by A; } smcp;\nfeature aalt {\n  feature smcp;\n  language TRK;\n} aalt;\n",
         "language statement in feature aalt left out: aalt holds for the file's language systems",
         "feature smcp { sub a by A; } smcp;\nfeature aalt { feature smcp; } aalt;\n"},
        {"filterbit", 2, "feature kern {\n  lookupflag 24;\n  pos A 1;\n} kern;\n",
         "lookupflag 24 uses a mark filtering set without naming one; the flag UseMarkFilteringSet is dropped",
         "feature kern { lookupflag IgnoreMarks; pos A 1; } kern;\n"},
        {"attachnumber", 2, "feature kern {\n  lookupflag 513;\n  pos A 1;\n} kern;\n",
         "lookupflag 513 names mark attachment class 2, which no MarkAttachmentType class defines; the mark "
         "attachment type is dropped",
         "feature kern { lookupflag RightToLeft; pos A 1; } kern;\n"},
        {"aaltfeature", 4,
         "feature smcp { sub a by A; } smcp;\nfeature aalt {\n  feature smcp;\n  feature liga;\n} aalt;\n",
         "feature liga in aalt is not defined in the file; aalt takes nothing from it",
         "feature smcp { sub a by A; } smcp;\nfeature aalt { feature smcp; } aalt;\n"},
        // feaLib stops on these ("'NoneType' object has no attribute
        // 'lookup_index'"): the references do without the empty calls.
        {"emptycall", 4, "languagesystem DFLT dflt;\nlookup EMPTY { lookupflag 0; } EMPTY;\nfeature calt {\n  sub a' lookup EMPTY b;\n"
         "} calt;\n",
         "lookup \"EMPTY\" has no rules; the contextual rule's call of it is left out",
         "languagesystem DFLT dflt;\nfeature calt { ignore sub a' b; } calt;\n"},
        {"emptycallpos", 3, "lookup EMPTY { lookupflag 0; } EMPTY;\nfeature kern {\n  pos a' lookup EMPTY b;\n} kern;\n",
         "lookup \"EMPTY\" has no rules; the contextual rule's call of it is left out",
         "feature kern { ignore pos a' b; } kern;\n"},
        {"emptycallbeside", 4,
         "lookup EMPTY { lookupflag 0; } EMPTY;\nlookup R { sub a by A; } R;\nfeature calt {\n"
         "  sub x a' lookup EMPTY lookup R b' lookup EMPTY;\n} calt;\n",
         "lookup \"EMPTY\" has no rules; the contextual rule's call of it is left out",
         "lookup R { sub a by A; } R;\nfeature calt { sub x a' lookup R b'; } calt;\n"},
        {"emptycallflag", 3,
         "feature kern {\n  lookup E { lookupflag IgnoreMarks; } E;\n  pos x a' lookup E;\n} kern;\n",
         "lookup \"E\" has no rules; the contextual rule's call of it is left out",
         "feature kern { lookupflag IgnoreMarks; ignore pos x a'; } kern;\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto compiled = compile(c.name, c.fea);
        EXPECT_EQ(compiled->rc, 0) << compiled->messages.all();
        const std::vector<std::string> warnings = linesAt(compiled->messages, "[WARNING]");
        EXPECT_EQ(warnings.size(), 1u) << compiled->messages.all();
        EXPECT_EQ(warnings.empty() ? std::string() : warnings[0],
                  "HOT [WARNING] " + std::string(c.warning) + " [" + compiled->fea + " " + std::to_string(c.line)
                      + "]");
        if (c.reference) {
            EXPECT_EQ(sameEffect(*compiled, c.reference), "same\n");
        }
        EXPECT_EQ(runEffectOracle({"ots", compiled->dir->file("font.ttf"), compiled->dir->file("features.otf")}),
                  "ots ok\n");
    }
}

TEST(FeatureEffects, SyntaxTheCompileDoesNotTakeIsRefusedWithLineAndConstruct)
{
    // Each is refused (result 1, no table): a parser message names the
    // construct or its first token, with the file and line.
    const struct {
        int line;
        const char *fea, *named;
    } cases[] = {
        {2, "feature kern {\n  pos A (wght=200:-10 wght=900:-30);\n} kern;\n",
         "invalid token near line 2 (text was '(')"},
        {1, "conditionset heavy { wght 700 900; } heavy;\n", "syntax error at \"conditionset\""},
        {1, "variation rvrn heavy { sub a by b; } rvrn;\n", "syntax error at \"variation\""},
        {1, "table STAT { ElidedFallbackName { name \"Regular\"; }; } STAT;\n", "syntax error at \"STAT\""},
        {1, "table head { FontRevision 1.1; } head;\n", "syntax error at \"head\""},
        {1, "table hhea { Ascender 800; } hhea;\n", "syntax error at \"hhea\""},
        {1, "table vhea { VertTypoAscender 800; } vhea;\n", "syntax error at \"vhea\""},
        {2, "feature cv01 {\n  cvParameters { FeatUILabelNameID { name \"x\"; }; };\n} cv01;\n",
         "syntax error at \"cvParameters\""},
        {2, "feature ss01 {\n  featureNames { name \"Alt\"; };\n} ss01;\n", "syntax error at \"featureNames\""},
        {2, "feature kern {\n  pos A <NULL>;\n} kern;\n", "syntax error at \"NULL\""},
        {2, "feature kern {\n  pos A <0 0 100 0 <device 11 -1> <device NULL> <device NULL> <device NULL>>;\n} kern;\n",
         "syntax error at \"<\" missing EndValue"},
        {1, "anchorDef 300 0 ANCH;\n", "syntax error at \"anchorDef\""},
        {1, "anon sbit {\n} sbit;\n", "syntax error at \"anon\""},
        {2, "feature liga {\n  sub [] by a;\n} liga;\n", "empty glyph class near line 2"},
        {2, "feature kern {\n  lookupflag UseMarkFilteringSet [acutecomb];\n} kern;\n",
         "syntax error at \"[\" missing GCLASS"},
        {2, "feature kern {\n  lookupflag MarkAttachmentType [acutecomb];\n} kern;\n",
         "syntax error at \"[\" missing { NUM GCLASS }"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fea);
        auto compiled = compile("refused", c.fea);
        EXPECT_EQ(compiled->rc, 1);
        std::istringstream lines(compiled->messages.stream);
        const std::string at = " [" + compiled->fea + " " + std::to_string(c.line) + "]";
        bool found = false;
        for (std::string l; std::getline(lines, l);)
            found = found
                    || (l.find(c.named) != std::string::npos && l.size() >= at.size()
                        && l.compare(l.size() - at.size(), at.size(), at) == 0);
        EXPECT_TRUE(found) << compiled->messages.all();
    }
}

TEST(FeatureEffects, PastAHundredWarningsOfAKindOneLineCountsTheRest)
{
    // 130 lookups of two rules for one glyph, and three of another kind:
    // the first hundred of the first kind with their lines, then one line
    // for the other 30, after every warning shown.
    std::string fea = "languagesystem DFLT dflt;\nlanguagesystem DFLT dflt;\nlanguagesystem DFLT dflt;\n"
                      "languagesystem DFLT dflt;\nfeature smcp {\n";
    for (int k = 0; k < 130; ++k)
        fea += "  lookup L" + std::to_string(k) + " { sub a by a.sc; sub a by b.sc; } L" + std::to_string(k) + ";\n";
    fea += "} smcp;\n";
    auto compiled = compile("hundred", fea);
    EXPECT_EQ(compiled->rc, 0) << compiled->messages.all().substr(0, 2000);
    const std::vector<std::string> warnings = linesAt(compiled->messages, "[WARNING]");
    ASSERT_EQ(warnings.size(), 3u + 100u + 1u) << compiled->messages.all().substr(0, 2000);
    const std::string twice = "HOT [WARNING] languagesystem DFLT dflt given twice; the second is left out [";
    const std::string rule = "HOT [WARNING] glyph \"a\" substituted twice in one lookup; the first rule is kept [";
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(warnings[size_t(k)], twice + compiled->fea + " " + std::to_string(k + 2) + "]");
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(warnings[size_t(k + 3)], rule + compiled->fea + " " + std::to_string(k + 6) + "]");
    EXPECT_EQ(warnings.back(), "HOT [WARNING] 30 more warnings of this kind not shown: glyph \"a\" substituted twice "
                               "in one lookup; the first rule is kept [" + compiled->fea + " 6]");
}

TEST(FeatureEffects, StatementsOutOfPlaceAndBrokenTablesAreNamedWithTheirLine)
{
    // A feature reference outside aalt is refused, as feaLib refuses it; a
    // table block with a syntax error is named in its warning (the tables
    // the compile makes are left to the syntax error alone).
    const struct {
        const char *name;
        int line;
        const char *fea;
        const char *message; // null: no line names the table
    } cases[] = {
        {"feature reference in a feature", 3,
         "feature smcp { sub a by a.sc; } smcp;\nfeature liga {\n  feature smcp;\n  sub f i by f_i;\n} liga;\n",
         "HOT [ERROR] feature reference outside of feature aalt: feature smcp;"},
        {"feature reference in a lookup of a feature", 2,
         "feature smcp { sub a by a.sc; } smcp;\nfeature liga { lookup L { feature smcp; sub f i by f_i; } L; } liga;\n",
         "HOT [ERROR] feature reference outside of feature aalt: feature smcp;"},
        {"feature reference in a lookup", 2, "lookup L {\n  feature smcp;\n  sub a by b;\n} L;\n",
         "HOT [ERROR] feature reference outside of feature aalt: feature smcp;"},
        {"OS/2 with a syntax error", 2, "feature liga { sub f i by f_i; } liga;\ntable OS/2 { FSType 0 } OS/2;\n",
         "HOT [WARNING] table OS/2 not compiled: only BASE, GDEF, GPOS, GSUB and name are"},
        {"GDEF with a syntax error", 1, "table GDEF { Foo; } GDEF;\n", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto compiled = compile("outofplace", c.fea);
        EXPECT_EQ(compiled->rc, 1);
        if (c.message)
            EXPECT_TRUE(compiled->messages.has(std::string(c.message) + " [" + compiled->fea + " "
                                               + std::to_string(c.line) + "]"))
                << compiled->messages.all();
        else
            EXPECT_FALSE(compiled->messages.has("table ")) << compiled->messages.all();
    }
}
