// The name-to-GID table that stands in for a loaded font, the bounded
// argument copy, and kerning features made from AFM files.
#include "featurefixture.h"

#include <gtest/gtest.h>

namespace {

// A good line is stored under its number and its first word, any other line is dropped without a
// message, and lookups then run in both directions. The cases below trace which lines survive.
TEST(Name2Gid, LinesNamesAndNumbers)
{
    ScratchFolder dir("n2g");
    // Counted lines: a decimal, a semicolon, blanks, a name up to the first blank.
    const std::string list = dir.write("list.txt", "0;.notdef\n"
                                                   "5; five trailing words\n"
                                                   "7;\tseven\n"
                                                   "x;bad\n"
                                                   "8 ;spaced\n"
                                                   ";noname\n"
                                                   "9;\n"
                                                   "65537;wrapped\n"
                                                   "3;three\n");
    // googletest allows one stderr capture at a time, so this one must be ended by
    // GetCapturedStderr before another starts. The empty text expected below means that malformed
    // lines are skipped silently.
    testing::internal::CaptureStderr();
    ASSERT_EQ(name2gidLoad(list.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Five of the nine lines count. Dropped are "x;bad" (no number), "8 ;spaced" (a blank before
    // the semicolon), ";noname" (no number) and "9;" (no name).
    EXPECT_EQ(name2gidCount(), 5);
    // Numbers are kept in 16 bits, so "65537;wrapped" is stored as 65537 - 65536 = 1. A name from
    // a dropped line, a word after the first, and the empty name all give -1.
    const struct {
        const char *name;
        int gid;
    } names[] = {{".notdef", 0}, {"five", 5}, {"seven", 7}, {"three", 3}, {"wrapped", 1},
                 {"bad", -1},    {"spaced", -1}, {"noname", -1}, {"trailing", -1}, {"", -1}};
    for (const auto &n : names)
        EXPECT_EQ(name2gidFindGid(n.name), n.gid) << n.name;
    // The GID asked for is reduced the same way: 65536 becomes 0 and finds .notdef. A GID without
    // an entry gives the placeholder text "name2gid_noname", not a null pointer.
    const struct {
        int gid;
        const char *name;
    } gids[] = {{0, ".notdef"}, {1, "wrapped"}, {3, "three"}, {2, "name2gid_noname"}, {65536, ".notdef"},
                {6, "name2gid_noname"}};
    for (const auto &g : gids)
        EXPECT_STREQ(name2gidFindName(g.gid), g.name) << g.gid;
    // The table is shared state, not an object owned by the test, so a test that fills it empties
    // it again; lookups after that miss.
    name2gidClear();
    EXPECT_EQ(name2gidCount(), 0);
    EXPECT_EQ(name2gidFindGid("five"), -1);
}

TEST(Name2Gid, SharedNamesAndGidsAreKeptWithANote)
{
    ScratchFolder dir("n2gshared");
    const std::string list = dir.write("list.txt", "1;a\n2;a\n3;b\n3;c\n");
    testing::internal::CaptureStderr();
    ASSERT_EQ(name2gidLoad(list.c_str()), 0);
    // The text is compared whole, so wording, number order and sequence all matter: the note on
    // the shared name comes before the one on the shared GID.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[NOTE] GIDs 1 and 2 share the same name \"a\"\n[NOTE] Glyphs \"b\" and \"c\" share the same GID 3\n");
    // Duplicates are reported but not removed: all four lines remain entries.
    EXPECT_EQ(name2gidCount(), 4);
    // Which of two equal entries a lookup returns is left open, so either GID is accepted here and
    // either name below.
    const int a = name2gidFindGid("a");
    EXPECT_TRUE(a == 1 || a == 2) << a;
    // Copying into a std::string makes the comparisons below look at characters; comparing a plain
    // char pointer with "b" would compare addresses.
    const std::string three = name2gidFindName(3);
    EXPECT_TRUE(three == "b" || three == "c") << three;
    name2gidClear();
}

TEST(Name2Gid, ManyNamesMoveThePoolWithTheirEntries)
{
    // Names of up to 254 characters and 3000 entries grow pool and array
    // many times; every name must still be found afterwards.
    ScratchFolder dir("n2gmany");
    std::string text;
    // Glyph 27 gets 27 % 240 + 1 = 28 letters 'b' (27 % 26 = 1) followed by "27". The number at
    // the end keeps every name distinct, so no lookup is ambiguous.
    for (int g = 0; g < 3000; ++g)
        text += std::to_string(g) + ";" + std::string(size_t(g % 240) + 1, char('a' + g % 26)) + std::to_string(g)
                + "\n";
    const std::string list = dir.write("list.txt", text);
    ASSERT_EQ(name2gidLoad(list.c_str()), 0);
    EXPECT_EQ(name2gidCount(), 3000);
    // 7 shares no factor with 26 or 240, so the sample still meets every letter and every length
    // of the letter run.
    for (int g = 0; g < 3000; g += 7) {
        // This must stay the same formula as the one that wrote the list.
        const std::string n = std::string(size_t(g % 240) + 1, char('a' + g % 26)) + std::to_string(g);
        EXPECT_EQ(name2gidFindGid(n.c_str()), g);
        EXPECT_EQ(name2gidFindName(g), n);
    }
    name2gidClear();
}

TEST(Name2Gid, MissingListsFail)
{
    // A null path and a file that can't be opened give the same result, 1, and leave no entries,
    // so even GID 0 has only the placeholder name.
    EXPECT_EQ(name2gidLoad(nullptr), 1);
    EXPECT_EQ(name2gidLoad("/nonexistent/list.txt"), 1);
    EXPECT_EQ(name2gidCount(), 0);
    EXPECT_STREQ(name2gidFindName(0), "name2gid_noname");
}

TEST(CopyBounded, FitsOrIsCut)
{
    // The size includes the terminating zero: with size 8, seven characters fit and give 0, while
    // eight are cut to seven and give 1. A null source counts as an empty string, not as a
    // failure.
    const struct {
        const char *source;
        int size;
        int result;
        const char *copy;
    } cases[] = {
        {nullptr, 8, 0, ""}, {"abc", 8, 0, "abc"}, {"abcdefg", 8, 0, "abcdefg"}, {"abcdefgh", 8, 1, "abcdefg"},
        {"abcdefghij", 4, 1, "abc"},
    };
    for (const auto &c : cases) {
        char buffer[16];
        // The filler keeps leftover zeros in the buffer from passing for a terminator that
        // copyBounded did not write.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(copyBounded(buffer, c.size, c.source), c.result);
        EXPECT_STREQ(buffer, c.copy);
    }
}

TEST(KernFromAfm, ScalingRoundingAndMissingData)
{
    ScratchFolder dir("afm");
    const std::string kpx = "StartKernPairs 2\nKPX A V -120\nComment between\nKPX T o 61\nEndKernPairs\n";
    // Values are scaled by target / source units and rounded: -120 * 1000 / 2048 = -58.6 gives
    // -59. Source units come from the UnitsPerEm comment; if that is absent or 0, the file name
    // decides, 1000 for ".afm" and 2048 for "plain.txt" and "noext". A target of 0 leaves the
    // values unscaled.
    const struct {
        const char *name;
        std::string text;
        int target;
        int result;
        std::string output;
    } cases[] = {
        {"units.afm", "Comment UnitsPerEm 2048\n" + kpx, 1000, 0,
         "feature kern {\npos A V -59;\npos T o 30;\n} kern;\n"},
        {"plain.afm", kpx, 1000, 0, "feature kern {\npos A V -120;\npos T o 61;\n} kern;\n"},
        {"plain.txt", kpx, 1000, 0, "feature kern {\npos A V -59;\npos T o 30;\n} kern;\n"},
        {"plain.afm2", kpx, 0, 0, "feature kern {\npos A V -120;\npos T o 61;\n} kern;\n"},
        {"upm.afm", "Comment UnitsPerEm 0\n" + kpx, 2000, 0, "feature kern {\npos A V -240;\npos T o 122;\n} kern;\n"},
        {"noext", kpx, 2048, 0, "feature kern {\npos A V -120;\npos T o 61;\n} kern;\n"},
        {"empty.afm", "StartFontMetrics 3.0\nEndFontMetrics\n", 1000, 0, "# no kerning data available"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is part of the case, since its extension selects the default units.
        const std::string afm = dir.write(c.name, c.text);
        EXPECT_EQ(kernFeatureFromAfm(afm.c_str(), dir.file("out.fea").c_str(), c.target), c.result);
        EXPECT_EQ(readText(dir.file("out.fea")), c.output);
    }
    // No AFM at all is a success that writes only the placeholder comment, whereas a named file
    // that can't be read gives 1.
    EXPECT_EQ(kernFeatureFromAfm(nullptr, dir.file("out.fea").c_str(), 1000), 0);
    EXPECT_EQ(readText(dir.file("out.fea")), "# no kerning data available");
    EXPECT_EQ(kernFeatureFromAfm(dir.file("none.afm").c_str(), dir.file("out.fea").c_str(), 1000), 1);
    EXPECT_EQ(readText(dir.file("out.fea")), "# no kerning data available");
    // units.afm is still there from the first case, so the input opens and only the output, in a
    // folder that does not exist, fails, with 2.
    EXPECT_EQ(kernFeatureFromAfm(dir.file("units.afm").c_str(), dir.file("none/out.fea").c_str(), 1000), 2);
}

TEST(KernFromAfm, FontForgeKerningOfDejaVuSansPositionsAsTheFontDoes)
{
    // FontForge writes the AFM (in 1000 units); every KPX line gives one pos
    // line rounded half away from zero, and the compiled kern feature moves
    // the same pairs as the font's own kerning.
    ScratchFolder dir("afmdejavu");
    // Besides the AFM, the script writes the font's glyph order as "number;name" lines, the form
    // name2gidLoad reads, so that the feature compiler can resolve the AFM's glyph names.
    const std::string script =
        "import sys, fontforge\n"
        "f = fontforge.open(sys.argv[1]); f.generate(sys.argv[2] + '/dejavu.afm')\n"
        "from fontTools.ttLib import TTFont\n"
        "t = TTFont(sys.argv[1])\n"
        "open(sys.argv[2] + '/name2gid.txt', 'w').write(''.join('%d;%s\\n' % (i, n) for i, n in "
        "enumerate(t.getGlyphOrder())))\n";
    const std::string scriptPath = dir.write("afm.py", script);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + scriptPath + "' '" + kDejaVuSans + "' '" + dir.path.string()
                           + "' > /dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(kernFeatureFromAfm(dir.file("dejavu.afm").c_str(), dir.file("kern.fea").c_str(), 2048), 0);
    const std::string afm = readText(dir.file("dejavu.afm")), fea = readText(dir.file("kern.fea"));
    int kpx = 0, pos = 0;
    // The leading newline in the pattern counts only line starts, and ++at steps past the match
    // just found so that the search moves on.
    for (size_t at = 0; (at = afm.find("\nKPX ", at)) != std::string::npos; ++at)
        ++kpx;
    for (size_t at = 0; (at = fea.find("\npos ", at)) != std::string::npos; ++at)
        ++pos;
    // Without this lower bound, an AFM with no kerning would pass the next check as 0 == 0.
    EXPECT_GT(kpx, 500);
    EXPECT_EQ(pos, kpx);
    CompileMessages m;
    ASSERT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), dir.file("kern.fea").c_str(), nullptr,
                                 dir.file("name2gid.txt").c_str(), CompileMessages::callback),
              0)
        << m.all();
    // The pairs of the AFM, shaped with the font's own GPOS and with ours.
    const std::string check =
        "import sys, subprocess, re\n"
        "from fontTools.ttLib import TTFont\n"
        "font, ours, afm, out = sys.argv[1:5]\n"
        "t = TTFont(font); cmap = {}\n"
        "for c, n in t.getBestCmap().items(): cmap.setdefault(n, chr(c))\n"
        "pairs = [l.split()[1:3] for l in open(afm) if l.startswith('KPX ')]\n"
        "texts = [cmap[a] + cmap[b] for a, b in pairs if a in cmap and b in cmap]\n"
        "o = TTFont(ours); o.setGlyphOrder(t.getGlyphOrder())\n"
        "g = TTFont(font); g['GPOS'] = o['GPOS']; del g['GSUB']; g.save(out + '/ours.ttf')\n"
        "h = TTFont(font); del h['GSUB']; h.save(out + '/own.ttf')\n"
        "open(out + '/t.txt', 'w').write('\\n'.join(texts) + '\\n')\n"
        "run = lambda f: subprocess.run(['hb-shape', '--features=-mark,-mkmk', '--no-glyph-names', "
        "'--text-file=' + out + '/t.txt', f], capture_output=True, text=True).stdout.splitlines()\n"
        "h = TTFont(font); del h['GSUB']; del h['GPOS']; h.save(out + '/bare.ttf')\n"
        "adv = lambda line: int(re.search(r'\\+(-?\\d+)', line).group(1))\n"
        "a, b, c = run(out + '/own.ttf'), run(out + '/ours.ttf'), run(out + '/bare.ttf')\n"
        "# A pair kerned by one is kerned by the other, by the same amount within\n"
        "# the rounding of the AFM's 1000 units to the font's 2048.\n"
        "bad = [t for t, x, y, z in zip(texts, a, b, c) if (adv(x) != adv(z)) != (adv(y) != adv(z)) "
        "or abs(adv(x) - adv(y)) > 2]\n"
        "print(len(texts), len(bad) + abs(len(a) - len(b)), bad[:5])\n";
    // The script shapes each pair with the font's own GPOS, with the compiled one and with none,
    // and compares the first glyph's advance. GSUB is removed so that substitutions can't alter a
    // pair. A difference of 2 is tolerated: rounding to a whole AFM unit loses up to 0.5 * 2.048 =
    // 1.02 font units, and rounding back up to 0.5 more.
    const std::string checkPath = dir.write("check.py", check);
    FILE *pipe = popen(("/usr/bin/python3 '" + checkPath + "' '" + kDejaVuSans + "' '" + dir.file("features.otf")
                        + "' '" + dir.file("dejavu.afm") + "' '" + dir.path.string() + "' 2>&1")
                           .c_str(),
                       "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        out += line;
    pclose(pipe);
    std::istringstream in(out);
    // If the script prints an error instead of numbers, the first read sets strings to 0 and the
    // second leaves differences at -1, so both checks below fail and show the output.
    int strings = -1, differences = -1;
    in >> strings >> differences;
    EXPECT_GT(strings, 500) << out;
    EXPECT_EQ(differences, 0) << out;
}

} // namespace
