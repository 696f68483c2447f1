// Feature files compiled by us and by fontTools' feaLib into copies of the
// same font and shaped by HarfBuzz; the entry's messages and results on bad
// input.
#include "featurebuild.h"
#include "featurefixture.h"
#include "type1convert.h"

#include <gtest/gtest.h>

namespace {

// "strings differences changed" from the oracle, and its ots line.
struct Shaped {
    // The -1 defaults are no passing score: when the script prints no number at all, differences
    // and changed keep -1, and the tests' check for 0 differences fails.
    int strings = -1;
    int differences = -1;
    int changed = -1;
    bool sanitized = false;
    std::string text;
};

// Runs the oracle's compare on features.otf in dir, so a compile into that folder must have
// succeeded first. fea is the file for feaLib, which may differ from the one our compile read.
// given is the path of a file of strings to shape; when it is empty the argument is left out
// altogether.
Shaped shapeBoth(const char *font, const ScratchFolder &dir, const std::string &fea, const std::string &given = {})
{
    Shaped s;
    std::vector<std::string> args = {"compare", font, dir.file("features.otf"), fea, dir.path.string()};
    if (!given.empty())
        args.push_back(given);
    s.text = runOracle(args);
    // The three counts have to open the output: extraction stops at the first word that is not a
    // number. The full text stays in s.text for the failure messages.
    std::istringstream in(s.text);
    in >> s.strings >> s.differences >> s.changed;
    // Only this exact wording counts, so a sanitizer that did not run or reported something else
    // leaves sanitized false.
    s.sanitized = s.text.find("ots 0 File sanitized successfully") != std::string::npos;
    return s;
}

// A round trip: the oracle writes a real font's rules out as font.fea with a glyph list beside it,
// our compile reads both, and shapeBoth holds the resulting font against feaLib's.
TEST(FeatureCompile, FilesWrittenFromRealFontsShapeAsFeaLibCompilesThem)
{
    // Substitutions of types 1-4 and positionings of types 1-6 (glyph and
    // class pairs, cursive, mark to base, ligature and mark), with the fonts'
    // scripts, languages, features and lookup flags.
    struct Case {
        const char *font;
        // Lower bounds, so that the test cannot pass on a font from which hardly any rules were
        // written or strings shaped.
        int minLookups, minRules, minStrings;
    } cases[] = {
        {kDejaVuSans, 55, 4100, 2000},
        {kFreeSerif, 200, 7800, 8000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        // c is a reference into cases, so its distance from the first element is the case's index
        // and the folders are real0 and real1. With a copy of c the subtraction would mean
        // nothing.
        ScratchFolder dir(std::string("real") + std::to_string(&c - cases));
        // The write command prints how many lookups and rules it wrote, and leaves font.fea and
        // name2gid.txt in the folder for the compile below.
        std::istringstream counts(runOracle({"write", c.font, dir.path.string()}));
        int lookups = 0, rules = 0;
        counts >> lookups >> rules;
        EXPECT_GE(lookups, c.minLookups);
        EXPECT_GE(rules, c.minRules);
        CompileMessages m;
        // The font comes out as features.otf in the directory given here. ASSERT leaves the whole
        // test on failure, since shapeBoth would have no font to read; the next font is then not
        // tried either.
        ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), dir.file("font.fea").c_str(), nullptr,
                                     dir.file("name2gid.txt").c_str(), CompileMessages::callback),
                  0)
            << m.all();
        // With a null first argument the messages begin with HOT. The next test passes "KYV" and
        // expects that in the same place.
        EXPECT_TRUE(m.has("HOT [NOTE] Wrote new feature stub file '" + dir.file("features.otf") + "'."));
        const Shaped s = shapeBoth(c.font, dir, dir.file("font.fea"));
        EXPECT_GE(s.strings, c.minStrings) << s.text;
        EXPECT_EQ(s.differences, 0) << s.text;
        // The strings test something: many of them change under the tables.
        EXPECT_GT(s.changed, s.strings / 3) << s.text;
        EXPECT_TRUE(s.sanitized) << s.text;
    }
}

TEST(FeatureCompile, HandRulesShapeAsFeaLibCompilesThem)
{
    // Chains with marks, ignore, inline and named lookups, lookup flags,
    // alternates, ligatures of different lengths, class pairs across a
    // subtable break, enumerated pairs, contextual positioning, mark to base,
    // ligature and mark, cursive attachment, and aalt (alternates sorted by
    // glyph id, its lookups ahead of all others).
    ScratchFolder dir("hand");
    // Only the glyph list is needed from this call, as the rules come from the data folder. If the
    // script fails there is no list, and the compile below returns 1 instead of 0.
    runOracle({"write", kDejaVuSans, dir.path.string()});
    const std::string fea = std::string(KYV_TEST_DATA) + "/features/rules.fea";
    CompileMessages m;
    ASSERT_EQ(compileFeatureFont("KYV", dir.dir().c_str(), fea.c_str(), nullptr, dir.file("name2gid.txt").c_str(),
                                 CompileMessages::callback),
              0)
        << m.all();
    EXPECT_TRUE(m.has("KYV [NOTE] Wrote new feature stub file"));
    const Shaped s = shapeBoth(kDejaVuSans, dir, fea, std::string(KYV_TEST_DATA) + "/features/rules.txt");
    // The count is pinned, so a string lost on the way to the comparison fails the test even when
    // the remaining ones agree.
    EXPECT_EQ(s.strings, 49) << s.text;
    EXPECT_EQ(s.differences, 0) << s.text;
    EXPECT_GE(s.changed, 30) << s.text;
    EXPECT_TRUE(s.sanitized) << s.text;
}

TEST(FeatureCompile, StatementsOfTheProgramsExportShapeAsFeaLibCompilesThem)
{
    ScratchFolder dir("exported");
    runOracle({"write", kDejaVuSans, dir.path.string()});
    const std::string fea = std::string(KYV_TEST_DATA) + "/features/exported.fea";
    CompileMessages m;
    ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, dir.file("name2gid.txt").c_str(),
                                 CompileMessages::callback),
              0)
        << m.all();
    const Shaped s = shapeBoth(kDejaVuSans, dir, fea, std::string(KYV_TEST_DATA) + "/features/exported.txt");
    EXPECT_EQ(s.strings, 6) << s.text;
    EXPECT_EQ(s.differences, 0) << s.text;
    // All six strings must change, so none of them agrees merely because both fonts left it alone.
    EXPECT_EQ(s.changed, 6) << s.text;
    EXPECT_TRUE(s.sanitized) << s.text;
}

// Each language system's features and their lookups as feaLib gives them.
TEST(FeatureCompile, LanguageSystemsAndRequiredFeaturesReadAsFeaLibs)
{
    for (const char *name : {"languages.fea", "required.fea"}) {
        SCOPED_TRACE(name);
        // Each pass starts with an empty folder: the constructor clears it and the destructor
        // removes it at the end of the loop body. The second file therefore cannot be judged by
        // the first one's font.
        ScratchFolder dir("languages");
        runOracle({"write", kDejaVuSans, dir.path.string()});
        const std::string fea = std::string(KYV_TEST_DATA) + "/features/" + name;
        CompileMessages m;
        ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, dir.file("name2gid.txt").c_str(),
                                     CompileMessages::callback),
                  0)
            << m.all();
        // The output is compared whole, so a difference or a script error printed in place of
        // "same" fails the test and shows in its message.
        EXPECT_EQ(runOracle({"langsys", kDejaVuSans, dir.file("features.otf"), fea}), "same\n");
    }
}

TEST(FeatureCompile, UseExtensionMakesThoseLookupsAloneExtensionLookups)
{
    // feaLib leaves useExtension aside, so the shapes are compared and the
    // lookup types read back by fontTools.
    ScratchFolder dir("extension");
    runOracle({"write", kDejaVuSans, dir.path.string()});
    const std::string fea = std::string(KYV_TEST_DATA) + "/features/extension.fea";
    CompileMessages m;
    ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, dir.file("name2gid.txt").c_str(),
                                 CompileMessages::callback),
              0)
        << m.all();
    // Types 7 and 9 are the extension lookup types of GSUB and GPOS. The match is exact, so an
    // extension lookup too many fails just as one too few does.
    EXPECT_EQ(runOracle({"lookuptypes", kDejaVuSans, dir.file("features.otf")}), "GSUB 7 1\nGPOS 9 2\n");
    const Shaped s = shapeBoth(kDejaVuSans, dir, fea, std::string(KYV_TEST_DATA) + "/features/extension.txt");
    EXPECT_EQ(s.strings, 7) << s.text;
    EXPECT_EQ(s.differences, 0) << s.text;
    EXPECT_GE(s.changed, 5) << s.text;
    EXPECT_TRUE(s.sanitized) << s.text;
}

TEST(FeatureCompile, ReverseChainingRulesShapeAndReadAsFeaLibs)
{
    // Context on both sides, classes paired in order or all to one glyph,
    // several rules (the first that matches a glyph wins), a changed glyph
    // that is the lookahead of the next one to its left, a named lookup, and
    // the ignore form, which feaLib lacks: there the rule that keeps its
    // glyph as it is. Both compilers' GSUB read the same in ttx.
    const struct {
        const char *name;
        // The feature text our compile reads. It also goes to feaLib unless the next field gives a
        // text of its own.
        const char *ours;
        const char *fealib; // null: the same file
        // One string to a line, written to strings.txt and shaped with both fonts.
        const char *strings;
        int changed; // strings the rules change
    } cases[] = {
        {"context",
         "languagesystem DFLT dflt; languagesystem latn dflt;\nfeature calt {\n"
         "  rsub [a A] [b B] [c C] q' [d D] [e E] [f F] by Q;\n  reversesub [a e n] d' by D;\n  rsub p by P;\n"
         "} calt;\n",
         nullptr, "abcqdef\nABcqDEf\nabqdef\nbcqdef\nad\ned\nnd\nod\nqd\npp\nabcpd\n", 7},
        {"classes", "@L = [a b c];\nfeature calt {\n  rsub [s-z]' [O Q] by [S-Z];\n  rsub @L' o by X;\n} calt;\n",
         nullptr, "sO\ntQ\nzO\nso\nao\nbo\nco\ndo\nuuuO\n", 7},
        {"right to left", "feature calt { rsub o' [O Q] by O; } calt;\n", nullptr, "oooQ\nooo\noQ\nQo\noOo\n", 3},
        {"named lookup", "lookup R {\n  rsub x' y by Y;\n  rsub x' x by X;\n} R;\nfeature ss01 { lookup R; } ss01;\n",
         nullptr, "xy\nxxy\nxxx\nyx\n", 3},
        {"ignore", "feature calt {\n  ignore rsub a d', e d';\n  rsub d' by D;\n} calt;\n",
         "feature calt {\n  rsub a d' by d;\n  rsub e d' by d;\n  rsub d' by D;\n} calt;\n", "ad\ned\nod\nd\nadd\n", 3},
    };
    // One folder serves all the cases: the glyph list is written once, and each compile puts its
    // own features.otf in place of the last.
    ScratchFolder dir("reverse");
    runOracle({"write", kDejaVuSans, dir.path.string()});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ours = dir.write("ours.fea", c.ours);
        // In the ignore case feaLib's text replaces d by d after a or e. The first matching rule
        // wins, so the later "d by D" never reaches those glyphs, which is the effect of ignore in
        // our text.
        const std::string fealib = c.fealib ? dir.write("fealib.fea", c.fealib) : ours;
        CompileMessages m;
        ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), ours.c_str(), nullptr,
                                     dir.file("name2gid.txt").c_str(), CompileMessages::callback),
                  0)
            << m.all();
        // Reverse chaining works from the end of the string. In oooQ the last o becomes O because
        // Q follows it, that O is then the lookahead of the o before it, and the result is OOOQ.
        // In xxy only the second x changes: it becomes Y, and neither rule has Y as the lookahead
        // for the first x.
        const Shaped s = shapeBoth(kDejaVuSans, dir, fealib, dir.write("strings.txt", c.strings));
        EXPECT_EQ(s.differences, 0) << s.text;
        // In the context case abcqdef, ABcqDEf, ad, ed, nd, pp and abcpd change, which makes 7.
        // abqdef lacks the c before q, bcqdef lacks the a, and od and qd have no a, e or n before
        // the d. In the ignore case od, d and add change: add becomes adD, as its first d follows
        // an a.
        EXPECT_EQ(s.changed, c.changed) << s.text;
        EXPECT_TRUE(s.sanitized) << s.text;
        const std::string ttx =
            runOracle({"tables", kDejaVuSans, dir.file("features.otf"), fealib, dir.path.string(), "GSUB"});
        // rfind from position 0 is a test for the beginning of the text. The number between "GSUB"
        // and "same" is left open here, while the next test pins it.
        EXPECT_EQ(ttx.rfind("GSUB ", 0), 0u) << ttx;
        EXPECT_NE(ttx.find(" same\n"), std::string::npos) << ttx;
    }
}

TEST(FeatureCompile, GdefBaseAndNameAsWrittenOrDerivedReadAsFeaLibs)
{
    // ttx of both compilers' tables, line for line: GDEF written (classes,
    // attachment points, carets) with the mark attachment classes and mark
    // glyph sets of lookup flags, and GDEF derived from mark classes and mark
    // positioning when the file has none; BASE of both axes; name records of
    // both platforms with their escapes.
    ScratchFolder dir("gdef");
    runOracle({"write", kDejaVuSans, dir.path.string()});
    const struct {
        std::string fea;
        // The tables to compare, separated by commas.
        const char *tables;
        // The output expected from the oracle, one line for each table in the order of the tables
        // field, with its number included.
        std::vector<std::string> lines;
    } cases[] = {
        {std::string(KYV_TEST_DATA) + "/features/gdef.fea", "GDEF,GSUB", {"GDEF 82 same", "GSUB 62 same"}},
        {std::string(KYV_TEST_DATA) + "/features/rules.fea", "GDEF", {"GDEF 17 same"}},
        {dir.file("font.fea"), "GDEF", {"GDEF 1502 same"}},
        {std::string(KYV_TEST_DATA) + "/features/names.fea", "name", {"name 24 same"}},
        {std::string(KYV_TEST_DATA) + "/features/base.fea", "BASE", {"BASE 91 same"}},
        {std::string(KYV_TEST_DATA) + "/features/anchors.fea", "GPOS", {"GPOS 255 same"}},
        {std::string(KYV_TEST_DATA) + "/features/size.fea", "GPOS,name", {"GPOS 89 same", "name 15 same"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fea);
        CompileMessages m;
        ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), c.fea.c_str(), nullptr,
                                     dir.file("name2gid.txt").c_str(), CompileMessages::callback),
                  0)
            << m.all();
        const std::string out =
            runOracle({"tables", kDejaVuSans, dir.file("features.otf"), c.fea, dir.path.string(), c.tables});
        // Comparing the whole output means that an extra line, such as a script error, fails the
        // case as well as a wrong number does.
        std::string want;
        for (const std::string &l : c.lines)
            want += l + "\n";
        EXPECT_EQ(out, want);
    }
}

TEST(FeatureCompile, TablesPastSixteenBitOffsetsGoIntoExtensionLookups)
{
    // 300 lookups of 120 substitutions each need more than 64 KB of subtables.
    ScratchFolder dir("extension");
    std::string list, fea;
    // A line of the glyph list is the glyph id, a semicolon and the name: glyph 5 is "5;g5".
    for (int g = 0; g < 600; ++g)
        list += std::to_string(g) + ";g" + std::to_string(g) + "\n";
    for (int l = 0; l < 300; ++l) {
        fea += "lookup L" + std::to_string(l) + " {\n";
        // k stays below 300, so the 120 sources of one lookup are all different. Sources lie in g0
        // to g299 and targets in g300 to g599, so what one lookup puts out is never the input of
        // another.
        for (int k = 0; k < 120; ++k)
            fea += "  sub g" + std::to_string((l + k) % 300) + " by g" + std::to_string(300 + (l * 7 + k) % 300) + ";\n";
        fea += "} L" + std::to_string(l) + ";\n";
    }
    // The lookups are called by name after their definitions above; a name that is not defined is
    // an error that ends the compile.
    fea += "feature test {\n";
    for (int l = 0; l < 300; ++l)
        fea += "  lookup L" + std::to_string(l) + ";\n";
    fea += "} test;\n";
    const std::string feaPath = dir.write("big.fea", fea), listPath = dir.write("name2gid.txt", list);
    CompileMessages m;
    ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), feaPath.c_str(), nullptr, listPath.c_str(),
                                 CompileMessages::callback),
              0)
        << m.all();
    // fontTools reads every lookup back through its extension, with its rules.
    const std::string script = "import sys\nfrom fontTools.ttLib import TTFont\n"
                               "f = TTFont(sys.argv[1]); f.setGlyphOrder(['g%d' % i for i in range(600)])\n"
                               "ls = f['GSUB'].table.LookupList.Lookup\n"
                               "print(len(ls), set(l.LookupType for l in ls), "
                               "sum(len(s.ExtSubTable.mapping) for l in ls for s in l.SubTable), "
                               "ls[299].SubTable[0].ExtSubTable.mapping['g0'])\n";
    // The script gives the glyphs the names of the list, so that the mappings can be looked up by
    // them. The set of types prints as {7} only if every lookup is an extension lookup, and 300
    // lookups of 120 rules give 36000 mappings.
    const std::string scriptPath = dir.write("read.py", script);
    // Error output is joined to the normal output, so a Python traceback ends up in out and shows
    // in the failed comparison.
    FILE *pipe = popen(("/usr/bin/python3 '" + scriptPath + "' '" + dir.file("features.otf") + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(pipe);
    char line[512] = {0};
    std::string out;
    // A line longer than the buffer arrives in several reads, and appending joins them again.
    while (std::fgets(line, sizeof line, pipe))
        out += line;
    pclose(pipe);
    // Lookup 299 maps g0 (k = 1) to 300 + (299 * 7 + 1) % 300.
    EXPECT_EQ(out, "300 {7} 36000 g" + std::to_string(300 + (299 * 7 + 1) % 300) + "\n");
}

// Class size, number of ligature sequences and table size each have a limit that must end in an
// error message and result 1, while a class of exactly the whole glyph list still compiles.
TEST(FeatureCompile, HugeClassesAndOverfullSubtables)
{
    ScratchFolder dir("huge");
    std::string list;
    for (int g = 0; g < 700; ++g)
        list += std::to_string(g) + ";g" + std::to_string(g) + "\n";
    const std::string listPath = dir.write("name2gid.txt", list);
    // A class of 70000 names (each glyph a hundred times) holds more than the
    // 700 glyphs of the list; one of all 700 is whole.
    std::string big = "@BIG = [";
    for (int k = 0; k < 70000; ++k)
        big += " g" + std::to_string(k % 700);
    big += "];\n";
    std::string all = "@BIG = [";
    for (int k = 0; k < 700; ++k)
        all += " g" + std::to_string(k);
    all += "];\n";
    // 350 x 350 classes of values: one subtable of far more than 64 KB.
    std::string matrix = "feature kern {\n";
    // b moves in steps of 7, so there are 350 first classes and 50 second ones, 17500 pairs in
    // all. At four 16-bit numbers a pair the values alone take about 140000 bytes, past what a
    // 16-bit offset can reach. The first glyphs are g0 to g349 and the second g350 to g693, all
    // within the list.
    for (int a = 0; a < 350; ++a)
        for (int b = 0; b < 350; b += 7)
            matrix += " pos [g" + std::to_string(a) + "] [g" + std::to_string(350 + b) + "] <1 2 3 " + std::to_string(a + b) + ">;\n";
    matrix += "} kern;\n";
    // The ligature limit is tried from both sides: "sub g2 @BIG" expands to 700 sequences and
    // compiles, while "sub @BIG @BIG" would expand to 490000 and is refused.
    const struct {
        const char *name;
        std::string fea;
        int result;
        const char *message;
    } cases[] = {
        {"class of 70000", big + "feature liga { sub @BIG by g1; } liga;\n", 1,
         "glyph class or range of more than 700 glyphs (the glyph list holds 700) ["},
        {"class of the whole list", all + "feature liga { sub @BIG by g1; sub g2 @BIG by g3; } liga;\n", 0,
         "[NOTE] Wrote"},
        {"ligature of 700 x 700", all + "feature liga { sub @BIG @BIG by g1; } liga;\n", 1, "too many sequences"},
        {"GPOS past 64 KB", matrix, 1, "GPOS table cannot be written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fea = dir.write("huge.fea", c.fea);
        CompileMessages m;
        // EXPECT rather than ASSERT, so that a wrong result still has its messages checked and the
        // later cases still run.
        EXPECT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, listPath.c_str(),
                                     CompileMessages::callback),
                  c.result);
        EXPECT_TRUE(m.has(c.message)) << m.all();
    }
}

// Files that would grow without bound: each ends with an error naming its
// statement's file and line, and the FATAL, long before memory runs short.
TEST(FeatureCompile, ExpansionsPastTheGlyphListAreRefused)
{
    // A glyph list of 60000 CIDs: a class holds at most 60000 glyphs.
    std::string list;
    char line[32];
    // Ids run from 0 to 59999, so a line has at most 15 characters and fits the buffer. The name
    // is the id padded to five digits, as in "7;cid00007".
    for (int g = 0; g < 60000; ++g) {
        snprintf(line, sizeof line, "%d;cid%05d\n", g, g);
        list += line;
    }
    std::string doubling = "@c1 = [\\1 \\2];\n";
    for (int k = 2; k <= 48; ++k)
        doubling += "@c" + std::to_string(k) + " = [@c" + std::to_string(k - 1) + " @c" + std::to_string(k - 1) + "];\n";
    doubling += "feature liga { sub @c48 by \\1; } liga;\n";
    // Classes each within the limit, more of them than a file may expand to.
    std::string many = "@c0 = [\\0-\\59999];\n";
    for (int k = 1; k <= 600; ++k)
        many += "@m" + std::to_string(k) + " = [@c0];\n";
    const struct {
        const char *name;
        std::string fea;
        const char *message, *where;
    } cases[] = {
        {"CID range to 2^31", "@r = [\\1-\\2147483647];\n",
         "HOT [ERROR] glyph class or range of more than 60000 glyphs (the glyph list holds 60000) [", "self.fea 1]"},
        {"CID range one past the list", "\n@r = [\\0-\\60000];\n", "more than 60000 glyphs (the glyph list holds 60000) [",
         "self.fea 2]"},
        {"classes doubling to 2^48", doubling, "more than 60000 glyphs (the glyph list holds 60000) [", "self.fea 16]"},
        {"classes past the file's budget", many,
         "HOT [ERROR] the feature file expands to more than 16777216 glyphs in its classes and rules; the compile "
         "stops here [",
         "self.fea 280]"},
        {"enumerated pairs past the budget", "@c0 = [\\0-\\59999];\nfeature kern { enum pos @c0 @c0 5; } kern;\n",
         "the feature file expands to more than 16777216 glyphs in its classes and rules; the compile stops here [",
         "self.fea 2]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir("grow");
        CompileMessages m;
        compileRefused(dir, "self.fea", list, c.fea, m);
        EXPECT_TRUE(m.has(c.message)) << m.all().substr(0, 2000);
        EXPECT_TRUE(m.has(c.where)) << m.all().substr(0, 2000);
        EXPECT_LT(m.lines.size(), 12u) << m.all().substr(0, 2000);
    }
}

// Memory that runs out inside the compile is the compile's error: the entry
// returns 1 with a message, and the next compile starts afresh.
TEST(FeatureCompile, MemoryRunningOutEndsTheCompileNotTheProgram)
{
    ScratchFolder dir("memory");
    const std::string list = dir.write("name2gid.txt", "0;.notdef\n1;a\n2;b\n3;c\n4;d\n5;e\n6;f\n7;g\n");
    const std::string fea = dir.write("m.fea", "@c = [a b c];\n@d = [@c @c];\nfeature liga { sub @c by a; } liga;\n");
    // Makes the compile below run out of memory early on. The setting lasts beyond that call, so
    // it has to go back to 0 before a compile that is to succeed.
    featureSetFailAfter(5);
    {
        // The block ends this object before the second one is made. The destructor sets the shared
        // active pointer to null, so if it ran after the second constructor, the second compile's
        // messages would be lost.
        CompileMessages m;
        EXPECT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, list.c_str(),
                                     CompileMessages::callback),
                  1);
        EXPECT_TRUE(m.has("HOT [ERROR] out of memory while compiling \"" + fea + "\"")) << m.all();
        ASSERT_FALSE(m.lines.empty());
        EXPECT_EQ(m.lines.back(), "HOT [FATAL] aborting because of errors");
    }
    featureSetFailAfter(0);
    CompileMessages m;
    // The same files and arguments now give 0, which shows that the failed compile left nothing
    // behind that disturbs the next.
    EXPECT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, list.c_str(),
                                 CompileMessages::callback),
              0)
        << m.all();
}

// One faulty feature file: name labels the case in the test output, and fea is the whole text of
// the file.
struct BadInput {
    const char *name;
    const char *fea;
    const char *message; // a kind 0 line holds it
};

TEST(FeatureCompile, ErrorsInTheFileEndWithAFatalAndResultOne)
{
    // Apart from the fault under test the texts keep to glyphs that the list below holds. In "a -
    // Z" both ends are in the list, for example, so it is the range itself that is refused and not
    // a missing glyph.
    const BadInput cases[] = {
        {"missing glyph", "feature liga { sub f i by nosuchglyph; } liga;", "HOT [ERROR] Glyph \"nosuchglyph\" not in font"},
        {"undefined class", "feature liga { sub @NONE by a; } liga;", "glyph class \"@NONE\" not defined"},
        {"undefined lookup", "feature liga { lookup NONE; } liga;", "lookup \"NONE\" not defined"},
        {"undefined lookup in a chain", "feature calt { sub a' lookup NONE b; } calt;", "lookup \"NONE\" not defined"},
        {"bad range", "@R = [a - Z]; feature liga { sub @R by a; } liga;", "invalid glyph range a-Z (status 101)"},
        {"class sizes", "feature liga { sub [a b] by [c d e]; } liga;", "classes of different sizes"},
        {"mixed lookup", "lookup L { sub a by b; pos a 5; } L;", "lookup type differs"},
        {"reverse chain of two glyphs", "feature rclt { rsub a' b' by c; } rclt;",
         "reverse chaining substitution replaces exactly one glyph or class"},
        {"reverse chain of two unmarked glyphs", "feature rclt { rsub a b by c; } rclt;",
         "reverse chaining substitution replaces exactly one glyph or class"},
        {"ignored reverse chain of two glyphs", "feature rclt { ignore rsub a' b'; } rclt;",
         "reverse chaining substitution replaces exactly one glyph or class"},
        {"reverse chain class sizes", "feature rclt { rsub [a b c]' d by [e f]; } rclt;",
         "reverse chaining substitution with classes of different sizes"},
        {"reverse chain by two glyphs", "feature rclt { rsub a' b by c d; } rclt;",
         "reverse chaining substitution needs \"by\" and one glyph or class"},
        {"reverse chain by NULL", "feature rclt { rsub a' b by NULL; } rclt;",
         "reverse chaining substitution needs \"by\" and one glyph or class"},
        {"reverse chain calling a lookup", "lookup L { sub c by d; } L;\nfeature rclt { rsub a' lookup L b by c; } rclt;",
         "reverse chaining substitution calls no lookups"},
        {"reverse chain in a lookup of another type", "lookup L { sub a by b; rsub c' d by e; } L;",
         "lookup type differs"},
        {"size parameters of three numbers", "feature size { parameters 10.0 3 80; } size;",
         "size feature not compiled"},
        {"named anchor (no anchorDef is read)",
         "markClass [b] <anchor 1 2> @M; feature mark { pos base a <anchor TOP> mark @M; } mark;",
         "anchor not compiled"},
        {"undefined mark class", "feature mark { pos base a <anchor 3 4> mark @M; } mark;",
         "mark class \"@M\" not defined"},
        {"mark class of a NULL anchor",
         "markClass [b] <anchor NULL> @M; feature mark { pos base a <anchor 3 4> mark @M; } mark;",
         "mark class \"@M\" with <anchor NULL>: a mark needs an anchor"},
        {"mark in two classes", "markClass [b] <anchor 1 2> @M; markClass [b c] <anchor 1 2> @N;\n"
         "feature mark { pos base a <anchor 3 4> mark @M <anchor 5 6> mark @N; } mark;",
         "glyph in two mark classes of one lookup"},
        {"including itself", "include(self.fea);\nfeature liga { sub a by b; } liga;",
         "includes nested deeper than 50 levels"},
        {"missing include", "include(nothere.fea);", "can't open include file \"nothere.fea\""},
    };
    for (const BadInput &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir("bad");
        CompileMessages m;
        // The file name belongs to the cases: "include(self.fea)" makes the file include itself
        // only because it is written under that name.
        compileRefused(dir, "self.fea", "0;.notdef\n1;a\n2;b\n3;c\n4;d\n5;e\n6;f\n7;i\n8;Z\n", c.fea, m);
        EXPECT_TRUE(m.has(c.message)) << m.all();
    }
}

TEST(FeatureCompile, ASyntaxErrorComesInPiecesEndingWithFileAndLine)
{
    ScratchFolder dir("syntax");
    const std::string list = dir.write("name2gid.txt", "0;.notdef\n1;a\n2;b\n");
    const std::string fea = dir.write("broken.fea", "feature liga {\n  sub a by b\n} liga;\n");
    CompileMessages m;
    EXPECT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, list.c_str(),
                                 CompileMessages::callback),
              1);
    ASSERT_FALSE(m.pieces.empty());
    // Syntax errors come through the callback's other kind, which is collected in pieces. Only the
    // last piece has to carry the file's path and the newline, while "syntax error" may stand
    // anywhere in the joined text. The FATAL still comes as an ordinary line.
    const std::string &last = m.pieces.back();
    EXPECT_NE(last.find(fea), std::string::npos) << m.stream;
    EXPECT_EQ(last.back(), '\n') << m.stream;
    EXPECT_NE(m.stream.find("syntax error"), std::string::npos) << m.stream;
    ASSERT_FALSE(m.lines.empty());
    EXPECT_EQ(m.lines.back(), "HOT [FATAL] aborting because of errors");
}

TEST(FeatureCompile, ArgumentsAndFilesThatStopTheEntry)
{
    ScratchFolder dir("entry");
    const std::string list = dir.write("name2gid.txt", "0;.notdef\n1;a\n");
    const std::string fea = dir.write("ok.fea", "feature liga { sub a by a; } liga;\n");
    // Paths are taken whole up to the system's longest; beyond it a message says so.
    const std::string longDir = dir.dir() + std::string(4096, 'd');
    // 4096 characters is one more than the longest path taken, and the messages quote that number.
    // The long directory also contains the scratch folder's path, so its length depends on the
    // build folder and its case leaves the number out.
    const std::string longFile = std::string(4096, 'f');
    // The parts of 150, 150 and 200 characters keep each name short enough for a file system that
    // allows 255, while the path as a whole passes 500 and must still compile.
    const std::string deepFolder = dir.dir() + std::string(150, 'd') + "/" + std::string(150, 'e');
    std::filesystem::create_directories(deepFolder);
    const std::string deepFile = deepFolder + "/" + std::string(200, 'f') + ".fea";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the compile reads it.
    std::ofstream(deepFile) << "feature liga { sub a by a; } liga;\n";
    struct Case {
        const char *name;
        std::string directory, feature, names;
        // The result alone does not tell whether a font was written: a missing feature file gives
        // 0, with an error message and no font.
        int result;
        const char *message; // empty: no message at all
        bool written;
    } cases[] = {
        {"directory past 4095", longDir, fea, list, 1, "HOT [ERROR] the directory is ", false},
        {"feature path past 4095", dir.dir(), longFile, list, 1,
         "HOT [ERROR] the feature file path is 4096 characters long, longer than the 4095 a path may have", false},
        {"name list path past 4095", dir.dir(), fea, longFile, 1, "HOT [ERROR] the glyph list path is 4096", false},
        {"feature path of 500 and more", dir.dir(), deepFile, list, 0, "HOT [NOTE] Wrote new feature stub file", true},
        {"feature file missing", dir.dir(), dir.file("none.fea"), list, 0,
         "HOT [ERROR] Specifed feature file not found: ", false},
        {"name list missing", dir.dir(), fea, dir.file("none.txt"), 1,
         "HOT [FATAL] could not read name to gid info from file \"", false},
        {"output folder missing", dir.dir() + "none/", fea, list, 1, "HOT [FATAL] file error <", false},
        {"all fine", dir.dir(), fea, list, 0, "HOT [NOTE] Wrote new feature stub file", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the font of an earlier case, which would otherwise satisfy or spoil the check
        // on c.written below.
        std::filesystem::remove(dir.file("features.otf"));
        CompileMessages m;
        EXPECT_EQ(compileFeatureFont(nullptr, c.directory.c_str(), c.feature.c_str(), nullptr, c.names.c_str(),
                                     CompileMessages::callback),
                  c.result);
        if (!*c.message)
            EXPECT_TRUE(m.lines.empty() && m.stream.empty()) << m.all();
        else
            EXPECT_TRUE(m.has(c.message)) << m.all();
        EXPECT_EQ(dir.exists("features.otf"), c.written);
    }
}

TEST(FeatureCompile, IncludesAreFoundBesideTheFileThenInTheDirectory)
{
    // The main file lies in "src"; the output directory is the search
    // folder after it; an absolute path is taken as it stands.
    ScratchFolder dir("include");
    // The folder must be there first, as write() opens a file but makes no folders.
    std::filesystem::create_directories(dir.path / "src");
    const std::string list = dir.write("name2gid.txt", "0;.notdef\n1;a\n2;b\n3;c\n");
    dir.write("src/beside.fea", "@B = [b];\n");
    // Two files of this name exist. The one beside the main file must win: the copy in the output
    // directory names a glyph that is not in the list and would bring an error.
    dir.write("src/both.fea", "@C = [c];\n");
    dir.write("both.fea", "@C = [nosuch];\n");
    dir.write("there.fea", "@T = [a];\n");
    const std::string absolute = dir.write("abs.fea", "@A = [a];\n");
    // The rules use all four classes, one from each include, so an include that was not found
    // would also leave a class undefined.
    const std::string fea = dir.write("src/main.fea", "include(beside.fea);\ninclude(both.fea);\ninclude(there.fea);\n"
                                                      "include(" + absolute + ");\n"
                                                      "feature liga { sub @T by @B; sub @A by @C; } liga;\n");
    CompileMessages m;
    EXPECT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, list.c_str(),
                                 CompileMessages::callback),
              0)
        << m.all();
    // A result of 0 is not enough here, since the entry can return 0 after an error message, as it
    // does for a missing feature file.
    EXPECT_FALSE(m.has("[ERROR]")) << m.all();
}

TEST(FeatureCompile, LongMessagesAreCutTo255Characters)
{
    ScratchFolder dir("long");
    const std::string list = dir.write("name2gid.txt", "0;.notdef\n");
    // The file's name goes into the message after the glyph's.
    const std::string fea = dir.write(std::string(200, 'n') + ".fea", "feature liga { sub qqq by qqq; } liga;\n");
    CompileMessages m;
    EXPECT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, list.c_str(),
                                 CompileMessages::callback),
              1);
    ASSERT_FALSE(m.lines.empty());
    // The length is exactly 255, and the beginning checked next is intact, so the cut falls at the
    // end of the message.
    EXPECT_EQ(m.lines.front().size(), 255u);
    EXPECT_EQ(m.lines.front().rfind("HOT [ERROR] Glyph \"qqq", 0), 0u);
}

TEST(FeatureCompile, ConvertFontFileChecksItsArgumentsAndNamesEachSourceKind)
{
    ScratchFolder dir("convert");
    dir.write("font.pfa", "%!PS-AdobeFont-1.0: Test\n");
    // The length is given because the text contains zero bytes: without it the string would end at
    // the first of them. The same holds for the .otf and .cff sources below.
    dir.write("font.pfb", std::string("\x80\x01\x10\x00\x00\x00%!FontType1", 16));
    dir.write("font.cid", "%!PS-Adobe-3.0 Resource-CIDFont\n/CIDFontType 0 def\n");
    dir.write("font.otf", std::string("OTTO\0\x01", 6));
    dir.write("font.cff", std::string("\x01\x00\x04\x02", 4));
    dir.write("font.bin", "MZ");
    const std::string cmap = dir.write("cmap.txt", "%!PS-Adobe-3.0 Resource-CMap\n");
    // An empty file is enough: it has to exist so that the cases get past the check for a missing
    // feature file and reach the fault they are about.
    const std::string fea = dir.write("ok.fea", "");
    const char *none = nullptr;
    struct Case {
        const char *name;
        std::string source, feature, output;
        const char *cmap, *menu;
        int result;
        const char *message;
    } cases[] = {
        {"output past 4095", "font.pfa", fea, std::string(4096, 'o'), none, none, 1,
         "HOT [ERROR] the output font path is 4096"},
        {"source missing", "none.pfa", fea, "out.otf", none, none, 0, "HOT [ERROR] Specifed source font file not found: "},
        {"feature missing", "font.pfa", dir.file("none.fea"), "out.otf", none, none, 0,
         "HOT [ERROR] Specifed feature file not found: "},
        {"unknown type", "font.bin", fea, "out.otf", none, none, 1, "HOT [FATAL] unknown file type ["},
        {"an OpenType font", "font.otf", fea, "out.otf", none, none, 1,
         "]: an OpenType or TrueType font, not a Type 1 or CID-keyed source"},
        {"a bare CFF font", "font.cff", fea, "out.otf", none, none, 1, "]: a bare CFF font, not a Type 1"},
        {"CID-keyed without CMaps", "font.cid", fea, "out.otf", none, none, 1, "HOT [FATAL] no CMaps specified ["},
        {"missing font menu database", "font.pfa", fea, "out.otf", none, "none.db", 1, "HOT [FATAL] file error <"},
        // The sources are Type 1 in their first bytes only: the converter finds no font in them.
        {"Type 1 (PFA)", "font.pfa", fea, "out.otf", none, none, 1, "HOT [FATAL] the file defines no font ["},
        {"Type 1 (PFB)", "font.pfb", fea, "out.otf", none, none, 1, "HOT [FATAL] the file defines no font ["},
        {"CID-keyed with a CMap", "font.cid", fea, "out.otf", cmap.c_str(), none, 1,
         "HOT [FATAL] a CID-keyed font cannot be converted here: the program converts Type 1 fonts (PFA, PFB) "
         "only ["},
    };
    // The converter is a setting of the whole program. The call returns the one registered before,
    // which is put back at the end so that other tests find it unchanged.
    const Type1FontConverter before = featureSetType1Converter(type1ConvertFont);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CompileMessages m;
        EXPECT_EQ(convertFontFile(nullptr, dir.dir().c_str(), c.feature.c_str(), c.cmap, nullptr, nullptr, c.menu,
                                  nullptr, c.source.c_str(), c.output.c_str(), 0, 0, CompileMessages::callback),
                  c.result);
        EXPECT_TRUE(m.has(c.message)) << m.all();
        // Every case ends without a font, including the two that return 0 for a missing source or
        // feature file.
        EXPECT_FALSE(dir.exists("out.otf"));
    }
    // The feature library alone has no reader of Type 1 fonts.
    featureSetType1Converter(nullptr);
    CompileMessages m;
    EXPECT_EQ(convertFontFile(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                              "font.pfb", "out.otf", 0, 0, CompileMessages::callback),
              1);
    EXPECT_TRUE(m.has("HOT [FATAL] a Type 1 font (PFB) cannot be converted here: no font converter is registered ["))
        << m.all();
    featureSetType1Converter(before);
}

} // namespace
