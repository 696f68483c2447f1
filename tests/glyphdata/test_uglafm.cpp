// The repository's AFM file: read back by fontTools' afmLib, whose
// advances, boxes and font box are compared with fontTools' own reading of
// the font (hmtx, BoundsPen), and the edge cases of small repositories.
#include "cfffixtures.h"
#include "pythonrun.h"
#include "sfntfile.h"
#include "uglafm.h"
#include "uglrepository.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Read by both sides of the comparison: the repository gets its CFF table, while fontTools opens
// the whole font.
const char *const kSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// The caller removes the directory; the tests below do so as their last step.
std::string scratchDir()
{
    char pattern[] = "/tmp/uglafmXXXXXX";
    return mkdtemp(pattern) ? pattern : "/tmp";
}

// Returns the whole file unchanged, read in binary so that line ends compare exactly. A file that
// cannot be opened gives an empty string, so the content checks fail instead of the read.
std::string fileText(const std::string &path)
{
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// Two empty TrueType glyphs (short 'loca' of three zero entries).
UGLRepository *twoGlyfGlyphs()
{
    // Short entries are 16 bits wide and there is one more than there are glyphs, so six bytes
    // describe two. Equal neighbours mean a glyph without data, which is why no 'glyf' bytes are
    // passed.
    const uint8_t loca[6] = {0, 0, 0, 0, 0, 0};
    UGLRepository *r = nullptr;
    EXPECT_EQ(uglExtIntGlyfData(nullptr, 0, loca, sizeof loca, 0, 2048, &r), 0);
    return r;
}

// Prints the character count, the IsCIDFont value and the number of faults on one line, then up to
// ten faults. Boxes are widened to whole units, minimums down and maximums up: bounds from -0.5 to
// 10.2 become -1 to 11. A glyph that draws nothing must have the box 0 0 0 0 and is left out of
// the union compared with FontBBox.
const char *const kAfmOracle = R"(
import sys, math
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools import afmLib
font = TTFont(sys.argv[1])
afm = afmLib.AFM(sys.argv[2])
gs = font.getGlyphSet()
order = font.getGlyphOrder()
hmtx = font['hmtx']
faults = []
if len(afm._chars) != len(order):
    faults.append('characters %d, font %d' % (len(afm._chars), len(order)))
union = None
for name in order:
    rec = RecordingPen()
    gs[name].draw(rec)
    p = BoundsPen(gs)
    # A move that no segment follows draws nothing (FreeSerif's caron_side
    # ends in one): it has no place in the box.
    ops = rec.value
    for k, (op, args) in enumerate(ops):
        if op == 'moveTo' and (k + 1 == len(ops) or ops[k + 1][0] in ('closePath', 'endPath', 'moveTo')):
            continue
        if op in ('closePath', 'endPath') and k > 0 and ops[k - 1][0] == 'moveTo':
            continue
        getattr(p, op)(*args)
    box = (0, 0, 0, 0)
    if p.bounds:
        b = p.bounds
        box = (math.floor(b[0]), math.floor(b[1]), math.ceil(b[2]), math.ceil(b[3]))
        union = box if union is None else (min(union[0], box[0]), min(union[1], box[1]), max(union[2], box[2]), max(union[3], box[3]))
    if name not in afm._chars:
        faults.append('no line for ' + name); continue
    code, wx, bb = afm._chars[name]
    if code != -1 or wx != hmtx[name][0] or tuple(bb) != box:
        faults.append('%s: %d %d %s, fontTools %d %s' % (name, code, wx, bb, hmtx[name][0], box))
if tuple(afm._attrs['FontBBox']) != union:
    faults.append('FontBBox %s, union %s' % (afm._attrs['FontBBox'], union))
print(len(afm._chars), afm._attrs.get('IsCIDFont'), len(faults))
for f in faults[:10]:
    print(f)
)";

} // namespace

TEST(UglAfm, FreeSerifReadByAfmLibMatchesFontTools)
{
    // Only the CFF table reaches the repository, so the advances the oracle compares with hmtx
    // have to come from the CFF data.
    const Bytes cff = cffTableOf(readFileBytes(kSerif));
    ASSERT_FALSE(cff.empty());
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntCff(cff.data(), uint32_t(cff.size()), &r), 0);
    const std::string dir = scratchDir(), path = dir + "/FreeSerif.afm";
    ASSERT_EQ(uglWriteAfm(r, path.c_str()), 0);
    uglDelete(&r);
    // 10537 characters, not a CID font, no faults. The whole output is compared, so a fault line
    // would fail the test and show what differed.
    EXPECT_EQ(runPython(kAfmOracle, {kSerif, path}), "10537 false 0");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The three small repositories: an empty one, a 'glyf' one whose glyphs
// have no names, and the lines every character carries.
TEST(UglAfm, SmallRepositories)
{
    // make is a plain function pointer, which a lambda without captures converts to. An expected
    // string may span several lines, which also checks that they follow one another.
    struct Case {
        const char *what;
        UGLRepository *(*make)();
        std::vector<std::string> expected; // lines the file must hold
        std::vector<std::string> absent;
    };
    // With no glyph to narrow it, the font box keeps the extremes of int, the minimums at the
    // largest value and the maximums at the smallest. Two empty glyphs already bring it to 0 0 0
    // 0.
    const Case cases[] = {
        {"empty",
         [] { return uglNew(); },
         {"Characters 0\n", "StartCharMetrics 0\nEndCharMetrics\n",
          "FontBBox 2147483647 2147483647 -2147483648 -2147483648\n", "IsCIDFont false\n"},
         {"C "}},
        {"glyf without names",
         twoGlyfGlyphs,
         {"Characters 2\n", "C -1 ; WX 0 ; N GID0 ; B 0 0 0 0 ;\nC -1 ; WX 0 ; N GID1 ; B 0 0 0 0 ;\n",
          "FontBBox 0 0 0 0\n"},
         {"<null>"}},
    };
    const std::string dir = scratchDir();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UGLRepository *r = c.make();
        ASSERT_NE(r, nullptr);
        const std::string path = dir + "/small.afm";
        ASSERT_EQ(uglWriteAfm(r, path.c_str()), 0);
        const std::string text = fileText(path);
        // rfind with position 0 can match only at the start, so this tests that the file begins
        // with these lines.
        EXPECT_EQ(text.rfind("StartFontMetrics 4.1\nMetricsSets 0\nFontName ???\n", 0), 0u) << text;
        EXPECT_NE(text.find("IsFixedPitch false\nEndDirection\n"), std::string::npos);
        // The two closing lines are 15 characters each, newline included, hence 30. The size check
        // comes first because the unsigned subtraction would wrap on a shorter text.
        EXPECT_TRUE(text.size() > 30 && text.compare(text.size() - 30, 30, "EndCharMetrics\nEndFontMetrics\n") == 0);
        for (const std::string &line : c.expected)
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        for (const std::string &line : c.absent)
            EXPECT_EQ(text.find(line), std::string::npos) << line;
        uglDelete(&r);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A failed write or a place that cannot be written leaves the old file as
// it was; a repository that is not there writes nothing.
TEST(UglAfm, FailuresLeaveTheTargetAlone)
{
    const std::string dir = scratchDir(), path = dir + "/kept.afm";
    if (FILE *f = std::fopen(path.c_str(), "w")) {
        std::fputs("old\n", f);
        std::fclose(f);
    }
    UGLRepository *r = twoGlyfGlyphs();
    // The limit stays in force until it is set back to -1, which must happen before the final
    // write that is expected to succeed.
    SfntSetWriteFailAfter(100);
    // A write that breaks off returns 2; the missing directory and the null repository below
    // return 1.
    EXPECT_EQ(uglWriteAfm(r, path.c_str()), 2);
    SfntSetWriteFailAfter(-1);
    EXPECT_EQ(fileText(path), "old\n");
    EXPECT_EQ(uglWriteAfm(r, (dir + "/missing/x.afm").c_str()), 1);
    EXPECT_EQ(uglWriteAfm(nullptr, path.c_str()), 1);
    EXPECT_EQ(fileText(path), "old\n");
    // The same repository and path now succeed, so the earlier results came from the forced
    // conditions, and a failed write leaves the repository usable.
    EXPECT_EQ(uglWriteAfm(r, path.c_str()), 0);
    EXPECT_NE(fileText(path).find("N GID1"), std::string::npos);
    uglDelete(&r);
    std::system(("rm -rf '" + dir + "'").c_str());
}
