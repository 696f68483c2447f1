// stringwidth against ghostscript's: the same strings in Latin Modern Roman and Sans, in the
// small fontTools font and in a Type 3 font, each side measuring after running the same font
// program.
#include "t1fixtures.h"

#include "testpaths.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const char *const kType3 =
    "/Boxes 10 dict begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def /FontBBox [0 0 1000 1000] def "
    "/Encoding 256 array def 0 1 255 { Encoding exch /.notdef put } for Encoding 65 /A put Encoding 66 /B put "
    "/BuildChar { exch pop dup 65 eq { 600 0 setcharwidth } { 375.5 0 0 0 400 400 setcachedevice } ifelse "
    "0 0 moveto 100 mul 0 rlineto 0 500 rlineto closepath fill } def currentdict end definefont pop";

// The measurements of each text as "wx wy" lines, in ten-thousandths.
const char *const kMeasure =
    " { findfont 12 scalefont setfont stringwidth 10000 mul round cvi exch 10000 mul round cvi } ";

std::string ghostscript(const std::string &dir, const std::string &program)
{
    const std::string ps = dir + "/measure.ps", out = dir + "/gs.txt";
    std::ofstream(ps) << program << "\nquit\n";
    // At 72000 dpi ghostscript's advances, kept in 1/256 of a pixel, are exact to 1e-4 pt.
    EXPECT_EQ(std::system(("gs -q -r72000 -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + ps + "' > '" + out + "' 2>&1").c_str()), 0);
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(GhostscriptOracle, StringwidthAsGhostscript)
{
    FontScratch scratch("gsoracle");
    const std::string pfa = scratch.dir + "/KyvType1Test.pfa";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" KYV_SOURCE_DIR "/tests/postscript/fonts/t1build.py' '" + pfa + "'").c_str()), 0);
    // ghostscript runs no PFB segments: both sides run the fonts as PFA text.
    for (const char *name : {"lmr10", "lmss10"})
        ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys; from fontTools import t1Lib; "
                               "t1Lib.writeOther(sys.argv[2], t1Lib.read(sys.argv[1])[0], dohex=True)\" "
                               "/usr/share/texmf/fonts/type1/public/lm/" + std::string(name) + ".pfb '" +
                               scratch.dir + "/" + name + ".pfa'").c_str()),
                  0);
    const std::string lm = scratch.dir + "/";
    const struct {
        std::string load, font;
        std::vector<std::string> texts;
    } fonts[] = {
        {"(" + lm + "lmr10.pfa) run", "/LMRoman10-Regular", {"Hello, World!", "AVATAR fi ffl", "", "0123456789", "Wg"}},
        {"(" + lm + "lmss10.pfa) run", "/LMSans10-Regular", {"The quick brown fox", "x", "Quartz"}},
        {"(" + pfa + ") run", "/KyvType1Test", {"AFNO", "NNN"}},
        {kType3, "/Boxes", {"ABBA", "B", "A"}},
    };
    for (const auto &f : fonts) {
        std::string program = f.load + " /m" + kMeasure + "def";
        std::string measured;
        for (const std::string &t : f.texts)
            program += " (" + t + ") " + f.font + " m == ==";
        const std::string theirs = ghostscript(scratch.dir, program);
        FontPrograms p;
        p.run(f.load);
        p.run("/m" + std::string(kMeasure) + "def");
        std::string ours;
        for (const std::string &t : f.texts)
            ours += p.run("(" + t + ") " + f.font + " m exch") + " ";
        // Both give "wx wy" per text. Our wy is the font's em height (12 here), as stringwidth
        // reports it; ghostscript's is 0.
        std::istringstream a(ours), b(theirs);
        for (const std::string &t : f.texts) {
            long ox = 0, oy = 0, gx = 0, gy = 0;
            ASSERT_TRUE(bool(a >> ox >> oy)) << f.font << " (" << t << ")";
            ASSERT_TRUE(bool(b >> gx >> gy)) << f.font << " (" << t << ") ghostscript: " << theirs;
            EXPECT_LE(std::labs(ox - gx), 1) << f.font << " (" << t << ")";
            EXPECT_EQ(oy, 120000) << f.font << " (" << t << ")";
            EXPECT_EQ(gy, 0) << f.font << " (" << t << ")";
        }
    }
}
