// A feature file as FontForge writes it for DejaVu Sans, parsed beside
// fontTools' feaLib: the statement counts of both readers agree, and each
// block and rule parsed again alone gives itself and its parts.
#include "pedfixture.h"
#include "pythonrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// FontForge's feature file of the font, written once per test run.
const std::string &fontForgeFile()
{
    // The path is set before FontForge runs, so later calls return it without a second attempt
    // even if no file came out; the size check in the first test catches that case.
    static std::string path;
    if (path.empty()) {
        path = "/tmp/kyv-ped-dejavu-" + std::to_string(getpid()) + ".fea";
        // The lambda can use path without a capture because path is static. It is registered after
        // path was constructed, so at exit it runs before path is destroyed.
        std::atexit([] { std::remove(path.c_str()); });
        runPython("import fontforge, sys\n"
                  "f = fontforge.open(sys.argv[1])\n"
                  "f.generateFeatureFile(sys.argv[2])\n",
                  {kDejaVu, path});
    }
    return path;
}

std::string readAll(const std::string &path)
{
    // A file that cannot be opened gives an empty string, not an error, so callers check the size
    // or the counts.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file without its lines that hold NULL in a class, which feaLib refuses.
std::string withoutNullLines(const std::string &text, std::vector<int> *removed)
{
    std::istringstream in(text);
    std::string line, out;
    int number = 0;
    while (std::getline(in, line)) {
        // Dropped lines are counted too, so the numbers start at 1 and refer to the input text, as
        // the line numbers in the parser's messages do.
        ++number;
        // The test is on the bare letters, wherever they stand in the line. The numbers are
        // appended to removed, which is not cleared first.
        if (line.find("NULL") != std::string::npos) {
            removed->push_back(number);
            continue;
        }
        out += line + "\n";
    }
    return out;
}

} // namespace

TEST(PedFontForge, StatementCountsMatchFeaLib)
{
    const std::string raw = readAll(fontForgeFile());
    // Compares with a floor, not an exact size: it only has to tell a real feature file from an
    // empty or cut one.
    ASSERT_GT(raw.size(), 200000u) << "FontForge wrote no feature file";
    std::vector<int> nullLines;
    const std::string clean = withoutNullLines(raw, &nullLines);
    ASSERT_EQ(nullLines.size(), 3u);

    const std::string cleanPath = fontForgeFile() + ".clean";
    {
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before Python opens the file.
        std::ofstream(cleanPath, std::ios::binary) << clean;
    }
    const std::string counts = runPython(
        "import sys, collections\n"
        "from fontTools.feaLib.parser import Parser\n"
        "doc = Parser(sys.argv[1]).parse()\n"
        "c = collections.Counter()\n"
        "def walk(s):\n"
        "    c[type(s).__name__] += 1\n"
        "    for x in getattr(s, 'statements', None) or []:\n"
        "        walk(x)\n"
        "for s in doc.statements:\n"
        "    walk(s)\n"
        "for k in ['LanguageSystemStatement', 'GlyphClassDefinition', 'FeatureBlock', 'LookupBlock',\n"
        "          'LookupReferenceStatement', 'LookupFlagStatement', 'ScriptStatement', 'LanguageStatement',\n"
        "          'AlternateSubstStatement', 'PairPosStatement', 'TableBlock']:\n"
        "    print(c[k], end=' ')\n",
        {cleanPath});

    PedRun run;
    ASSERT_EQ(pedParseFile(run.context, cleanPath.c_str(), &run.list, pedAppendStatement), 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    std::ostringstream ours;
    // The order has to follow the list of class names in the script above. Types 4 and 5 are added
    // because feaLib has one LookupBlock class for lookups outside and inside a feature.
    ours << run.count(7) << ' ' << run.count(8) << ' ' << run.count(3) << ' ' << run.count(4) + run.count(5) << ' '
         << run.count(6) << ' ' << run.count(25) << ' ' << run.count(26) << ' ' << run.count(27) << ' '
         << run.count(12) << ' ' << run.count(16) << ' ' << run.count(2);
    // The literal pins the counts for the installed font, and the comparison after it pins them to
    // feaLib, so a mistake shared by both readers still shows up here.
    EXPECT_EQ(ours.str(), "36 202 16 55 277 55 79 195 6 805 1");
    std::string feaLib = counts;
    EXPECT_EQ(ours.str(), feaLib);
    std::remove(cleanPath.c_str());
}

TEST(PedFontForge, RawFileReportsTheNullLinesAndRecovers)
{
    const std::string raw = readAll(fontForgeFile());
    std::vector<int> nullLines;
    const std::string clean = withoutNullLines(raw, &nullLines);
    PedRun rawRun;
    // Syntax errors do not change the return value; they are seen in the messages alone.
    ASSERT_EQ(rawRun.parse(raw), 0);
    ASSERT_EQ(rawRun.messages.size(), nullLines.size());
    for (size_t i = 0; i < nullLines.size(); ++i)
        EXPECT_NE(rawRun.messages[i].find("line " + std::to_string(nullLines[i]) + ": syntax error at \"NULL\""),
                  std::string::npos)
            << rawRun.messages[i];
    // Built only now because its constructor takes over the message sink; rawRun has its messages
    // by then.
    PedRun cleanRun;
    cleanRun.parse(clean);
    // The three broken rules still end at their ";" and count as statements.
    for (int type : {3, 4, 5, 6, 7, 8, 16, 25, 26, 27})
        EXPECT_EQ(rawRun.count(type), cleanRun.count(type)) << type;
    // The dropped lines are substitutions of type 11, which is why that type is missing from the
    // loop above and differs by exactly three.
    EXPECT_EQ(rawRun.count(11), cleanRun.count(11) + 3);
}

TEST(PedFontForge, EachBlockAndRuleParsedAloneGivesItselfAndItsParts)
{
    std::vector<int> nullLines;
    const std::string clean = withoutNullLines(readAll(fontForgeFile()), &nullLines);
    PedRun run;
    run.parse(clean);
    std::map<int, int> checked;
    for (uint32_t i = 0; i < run.list.count; ++i) {
        const PedStatement whole = run.list.items[i];
        if (whole.type != 3 && whole.type != 4 && whole.type != 7 && whole.type != 8 && whole.type != 9 &&
            whole.type != 14 && whole.type != 16)
            continue;
        // The parts of a statement are the statements before it inside its slice.
        std::vector<std::string> expected;
        // The list is in postfix order, so the parts come before index i, and i itself is included
        // because the statement must report itself last.
        for (uint32_t j = 0; j <= i; ++j) {
            const PedStatement &p = run.list.items[j];
            // Ends are exclusive: for a statement at 100 with size 20, a part at 119 with size 1
            // belongs to it, one at 120 with size 1 does not.
            if (p.pos >= whole.pos && p.pos + p.size <= whole.pos + whole.size)
                expected.push_back(std::to_string(p.type) + "@" + std::to_string(p.pos) + "+" + std::to_string(p.size));
        }
        PedStatementList again{};
        // The results are compared without any shift, so the second parse has to report offsets
        // into the whole text, not into the slice.
        ASSERT_EQ(pedParseStatementText(run.context, &whole, &again, pedAppendStatement), 0);
        std::vector<std::string> got;
        for (uint32_t j = 0; j < again.count; ++j) {
            const PedStatement &p = again.items[j];
            got.push_back(std::to_string(p.type) + "@" + std::to_string(p.pos) + "+" + std::to_string(p.size));
        }
        // Released before the assertion, which leaves the function when it fails.
        pedStatementListRelease(&again);
        ASSERT_EQ(got, expected) << run.textOf(whole);
        ++checked[whole.type];
    }
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(checked[3], 16);
    // Lookups inside a feature are type 5 and are not reparsed, so they are taken off the 55
    // lookup blocks of the first test.
    EXPECT_EQ(checked[4], 55 - run.count(5));
    EXPECT_EQ(checked[7], 36);
    EXPECT_EQ(checked[8], 202);
    EXPECT_EQ(checked[16], 805);
    EXPECT_GT(checked[14], 800);  // the mark attachments
}
