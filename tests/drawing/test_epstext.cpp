// Text in EPS drawings: a drawing that embeds a Latin Modern Type 1 font and shows text with
// show, ashow and widthshow, and one that defines a Type 3 font, import as the outlines
// ghostscript paints for the same text, colour by colour.
#include "drawingfixtures.h"
#include "pseps.h"
#include "rwbimport.h"
#include "testpaths.h"
#include "tgfgeometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr float kScale = 35.27778f;

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A Type 3 font of boxes and a triangle: B's and C's BuildChar paint two subpaths, one inside
// the other, in one fill.
const char *const kType3 =
    "/Boxes 10 dict begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def /FontBBox [0 0 1000 1000] def\n"
    "/Encoding 256 array def 0 1 255 { Encoding exch /.notdef put } for\n"
    "Encoding 65 /A put Encoding 66 /B put Encoding 67 /C put Encoding 32 /space put\n"
    "/BuildChar { exch pop\n"
    "  dup 65 eq { 600 0 setcharwidth 0 0 moveto 500 0 lineto 250 700 lineto closepath fill } if\n"
    "  dup 66 eq { 700 0 0 0 600 600 setcachedevice 0 0 moveto 600 0 lineto 600 600 lineto 0 600 lineto\n"
    "    closepath 100 100 moveto 100 500 lineto 500 500 lineto 500 100 lineto closepath eofill } if\n"
    "  dup 67 eq { 800 0 setcharwidth 550 300 moveto 550 438 438 550 300 550 curveto\n"
    "    162 550 50 438 50 300 curveto 50 162 162 50 300 50 curveto 438 50 550 162 550 300 curveto closepath\n"
    "    300 150 moveto 150 150 lineto 150 450 lineto closepath eofill } if\n"
    "  32 eq { 250 0 setcharwidth } if } def\n"
    "currentdict end definefont pop\n";

} // namespace

TEST(EpsText, ShownTextMatchesGhostscriptsPaths)
{
    if (run("gs --version") != 0)
        GTEST_SKIP() << "ghostscript missing";
    ScratchDir dir;
    // ghostscript runs no PFB segments: the drawing embeds the font as PFA text.
    ASSERT_EQ(run("/usr/bin/python3 -c \"import sys; from fontTools import t1Lib; "
                  "t1Lib.writeOther(sys.argv[2], t1Lib.read(sys.argv[1])[0], dohex=True)\" "
                  "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb '" +
                  dir.file("lmr10.pfa") + "'"),
              0);
    const std::string pfa = readAll(dir.file("lmr10.pfa"));
    ASSERT_GT(pfa.size(), 20000u);
    const std::string header = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 400 300\n";
    std::ofstream(dir.file("type1.eps"))
        << header << pfa << "\n/LMRoman10-Regular findfont 24 scalefont setfont\n"
        << "0 0 1 setrgbcolor 20 240 moveto (Hello, World!) show\n"
        << "1 0 0 setrgbcolor 20 180 moveto 3 -1 (AVATAR fi) ashow\n"
        << "0 0 1 setrgbcolor 20 120 moveto 12 0 32 (Wg ffl x) widthshow\n"
        // A scaled and slanted font, and accented glyphs (seac) by their codes.
        << "0 0.5 0 setrgbcolor /LMRoman10-Regular findfont [30 0 8 20 0 0] makefont setfont\n"
        << "20 40 moveto (Quartz \\310\\301) show\n";
    std::ofstream(dir.file("type3.eps")) << header << kType3
                                         << "/Boxes findfont 40 scalefont setfont\n"
                                            "0 0 1 setrgbcolor 10 200 moveto (ABBA C) show\n"
                                            "1 0 0 setrgbcolor 10 120 moveto 5 2 (CAB) ashow\n"
                                            "10 40 moveto 30 0 32 (A B C) widthshow\n";
    const std::vector<std::string> files = {"type1.eps", "type3.eps"};
    std::ofstream driver(dir.file("driver.ps"));
    driver << std::ifstream(std::string(KYV_TEST_DATA) + "/eps/pathprinter.ps").rdbuf();
    driver << std::ifstream(std::string(KYV_TEST_DATA) + "/eps/textprinter.ps").rdbuf();
    for (const std::string &f : files)
        driver << "(FILE " << f << "\\n) print (" << dir.file(f) << ") run\n";
    driver.close();
    // ghostscript hints Type 1 glyphs to the device's pixels even in charpath; at 20000 dpi that
    // moves them by less than 0.006 pt, while the interpreter draws them unhinted.
    ASSERT_EQ(run("gs -q -r20000 -dNOCACHE -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + dir.file("driver.ps") + "' > '" +
                  dir.file("gs.txt") + "'"),
              0)
        << readAll(dir.file("gs.txt"));
    std::ofstream ours(dir.file("ours.txt"));
    TGF_Register_Drawing_Services();
    for (const std::string &f : files) {
        testing::internal::CaptureStdout();
        Record r(rwb_import_eps(dir.file(f).c_str(), 15000));
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(r);
        ASSERT_EQ(rwb_get_status(r.get()), 0) << f << "\n" << out;
        ASSERT_GT(rwb_get_point_count(r.get()), 0) << f << "\n" << out;
        ours << "FILE " << f << "\n";
        const int n = rwb_get_point_count(r.get());
        for (int i = 0; i < n; ++i)
            ours << rwb_get_types(r.get())[i] << " " << rwb_get_x(r.get())[i] << " " << rwb_get_y(r.get())[i]
                 << "\n";
    }
    ours.close();
    std::string out;
    run("/usr/bin/python3 '" + std::string(KYV_TEST_DATA) + "/eps/compare_paths.py' '" + dir.file("gs.txt") + "' '" +
            dir.file("ours.txt") + "' " + std::to_string(kScale),
        &out);
    std::istringstream r(out);
    int filesSeen = -1, contours = -1, bad = -1;
    r >> filesSeen >> contours >> bad;
    EXPECT_EQ(filesSeen, 2) << out;
    // Every glyph's contours arrive: 52 of Latin Modern and 18 of boxes, as ghostscript counts them.
    EXPECT_EQ(contours, 70) << out;
    EXPECT_EQ(bad, 0) << out;
    std::printf("%s", out.c_str());
    PS_EPS_Free_Environment();
}

namespace {

// Charstring text ("0 500 hsbw 0 callsubr endchar", small numbers and the commands used here)
// as encrypted bytes in PostScript hex.
std::string charstringHex(const std::string &text)
{
    static const std::map<std::string, int> commands = {{"rlineto", 5},  {"closepath", 9}, {"callsubr", 10},
                                                        {"return", 11},  {"hsbw", 13},     {"endchar", 14},
                                                        {"rmoveto", 21}};
    std::string plain = "abcd";
    std::istringstream in(text);
    for (std::string t; in >> t;) {
        const auto c = commands.find(t);
        if (c != commands.end()) {
            plain += char(c->second);
            continue;
        }
        const long v = std::strtol(t.c_str(), nullptr, 10);
        if (v >= -107 && v <= 107) {
            plain += char(v + 139);
        } else {
            plain += char(v > 0 ? (v - 108) / 256 + 247 : (-v - 108) / 256 + 251);
            plain += char((v > 0 ? v - 108 : -v - 108) % 256);
        }
    }
    std::string hex = "<";
    uint16_t r = 4330;
    for (char p : plain) {
        const uint8_t c = uint8_t(uint8_t(p) ^ (r >> 8));
        r = uint16_t((c + r) * 52845u + 22719u);
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 15];
    }
    return hex + ">";
}

} // namespace

// A Type 1 glyph of a few hundred small contours (a Subr of one square called again and again,
// under 500 bytes): each contour is placed by containment at endchar, and the nesting of those
// that lie in each other (the same square drawn over itself) cost seconds, growing with the
// square of their number.
TEST(EpsText, AGlyphOfManySmallContoursImportsQuickly)
{
    constexpr int kCalls = 230;
    const struct Case {
        const char *name;
        const char *subr;
    } cases[] = {
        {"the same square over itself", "0 0 rmoveto 0 10 rlineto 10 0 rlineto 0 -10 rlineto closepath return"},
        {"squares in a row", "20 0 rmoveto 0 10 rlineto 10 0 rlineto 0 -10 rlineto closepath return"},
        {"squares each overlapping the last", "3 2 rmoveto 0 10 rlineto 10 0 rlineto 0 -10 rlineto closepath return"},
        {"squares in a square", "1 1 rmoveto 0 3 rlineto 3 0 rlineto 0 -3 rlineto closepath return"},
    };
    ScratchDir dir;
    TGF_Register_Drawing_Services();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string glyph = "0 500 hsbw";
        for (int k = 0; k < kCalls; ++k)
            glyph += " 0 callsubr";
        glyph += " endchar";
        std::string frame;
        if (std::string(c.name) == "squares in a square")
            frame = " 0 0 rmoveto 0 1000 rlineto 1000 0 rlineto 0 -1000 rlineto closepath";
        glyph = "0 500 hsbw" + frame + glyph.substr(10);
        ASSERT_LT(charstringHex(glyph).size() / 2, 520u);
        std::ofstream(dir.file("many.eps"))
            << "%!PS-Adobe-3.0 EPSF-3.0\n/T 20 dict dup begin /FontType 1 def /FontMatrix [0.001 0 0 0.001 0 0] def"
               " /FontBBox [0 0 1000 1000] def /Encoding StandardEncoding def /Private 8 dict dup begin"
               " /Subrs [ "
            << charstringHex(c.subr) << " ] def end def /CharStrings 3 dict dup begin /a " << charstringHex(glyph)
            << " def end def end definefont pop\n/T findfont 100 scalefont setfont 10 10 moveto (a) show\n";
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        Record r(rwb_import_eps(dir.file("many.eps").c_str(), 15000));
        const std::string out = testing::internal::GetCapturedStdout();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(r);
        EXPECT_EQ(rwb_get_status(r.get()), 0) << out;
        int contours = 0;
        for (int i = 0; i < rwb_get_point_count(r.get()); ++i)
            contours += rwb_get_types(r.get())[i] == 12;
        EXPECT_EQ(contours, kCalls + !frame.empty());
        std::printf("%s: %d contours in %.3f s\n", c.name, contours, seconds);
        // Generous, for a loaded machine: the quadratic nesting took seconds.
        EXPECT_LT(seconds, 0.5);
    }
    PS_EPS_Free_Environment();
}
