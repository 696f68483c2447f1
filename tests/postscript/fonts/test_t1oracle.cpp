// Every glyph of real Type 1 fonts through T1FO against FreeType's unscaled outline: two Latin
// Modern fonts as Debian's lmodern installs them, and a small font that fontTools builds with
// flex, nested Subrs, hint replacement and accented glyphs.
#include "t1fixtures.h"

#include "psdict.h"
#include "testpaths.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Checks the Type 1 glyph interpreter T1FO against FreeType on real font files. Oracle rebinds the
// interpreter's fill operator to contourFill, so painting a glyph stores its path as point lists
// instead of drawing it. freetypeGlyphs has a Python script write FreeType's outlines to a text
// file and reads them back in the same shape, and differs compares the two. The painted contours
// live in one static vector, which must be cleared before each glyph.
const char *const kLatinModern = "/usr/share/texmf/fonts/type1/public/lm/";

// One outline point; on is false for the two control points of a cubic curve and true for end
// points.
struct Point {
    double x, y;
    bool on;
};
using Contour = std::vector<Point>;
struct Glyph {
    std::vector<Contour> contours;
    double advance = 0;
};

// An operator function receives only the environment, so contourFill leaves its result in this
// static vector, where the tests pick it up.
std::vector<Contour> &paintedContours()
{
    static std::vector<Contour> contours;
    return contours;
}

// FreeType's outline of a Type 1 glyph: a contour starts with its first line or curve, and a
// closing point that repeats the start is dropped.
PS_Item *contourFill(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    for (const PS_Subpath *sp = gs ? gs->path : nullptr; sp; sp = sp->next) {
        Contour c;
        for (const PS_Segment *s = sp->segments; s; s = s->next) {
            if (s->kind == PS_SEG_MOVETO) {
                c.push_back({s->x, s->y, true});
            } else if (s->kind == PS_SEG_LINETO) {
                c.push_back({s->line.ex, s->line.ey, true});
            } else if (s->kind == PS_SEG_CURVETO) {
                c.push_back({s->curve.x1, s->curve.y1, false});
                c.push_back({s->curve.x2, s->curve.y2, false});
                c.push_back({s->curve.x3, s->curve.y3, true});
            }
        }
        // Exact comparison: only a closing point equal to the start is dropped. A square drawn as
        // a moveto and four linetos gives five points here and keeps four.
        if (c.size() > 1 && c.back().on && c.back().x == c.front().x && c.back().y == c.front().y)
            c.pop_back();
        // A lone moveto encloses nothing and is left out, as it would upset the contour count.
        if (c.size() > 1)
            paintedContours().push_back(c);
    }
    // The path is used up as by a real fill; otherwise the next fill would record these contours
    // again.
    return PS_Newpath(env);
}

// The script writes "G name advance" for a glyph, "C" for a contour and "x y tag" for a point, all
// in font units. Both files are written into dir, which must exist.
std::map<std::string, Glyph> freetypeGlyphs(const std::string &font, const std::string &dir)
{
    const std::string script = dir + "/outlines.py", out = dir + "/outlines.txt";
    std::ofstream(script) << "import sys, freetype\n"
                             "f = freetype.Face(sys.argv[1])\n"
                             "o = open(sys.argv[2], 'w')\n"
                             "for g in range(f.num_glyphs):\n"
                             "    f.load_glyph(g, freetype.FT_LOAD_NO_SCALE)\n"
                             "    s = f.glyph\n"
                             "    o.write('G %s %d\\n' % (f.get_glyph_name(g).decode(), s.advance.x))\n"
                             "    start = 0\n"
                             "    for end in s.outline.contours:\n"
                             "        o.write('C\\n')\n"
                             "        for i in range(start, end + 1):\n"
                             "            p = s.outline.points[i]\n"
                             "            o.write('%d %d %d\\n' % (p[0], p[1], s.outline.tags[i] & 3))\n"
                             "        start = end + 1\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + font + "' '" + out + "'").c_str()), 0);
    std::map<std::string, Glyph> glyphs;
    std::ifstream in(out);
    // Points into the map; inserting further glyphs does not move std::map elements, so it stays
    // valid.
    Glyph *g = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string kind;
        l >> kind;
        if (kind == "G") {
            std::string name;
            l >> name;
            g = &glyphs[name];
            l >> g->advance;
        } else if (kind == "C" && g) {
            g->contours.emplace_back();
        } else if (g && !g->contours.empty()) {
            Point p{};
            int tag = 0;
            // A point line has no letter in front, so kind has already swallowed its x; the whole
            // line is read again from the start.
            std::istringstream(line) >> p.x >> p.y >> tag;
            // Bit 0 of FreeType's tag marks a point on the curve; a cubic control point has tag 2
            // and gives false.
            p.on = tag & 1;
            g->contours.back().push_back(p);
        }
    }
    return glyphs;
}

// Gives an empty string when the outlines agree, else the first difference in words. Contours and
// points are compared by index, so order and starting point must match too.
std::string differs(const std::vector<Contour> &ours, const std::vector<Contour> &theirs, double tolerance)
{
    if (ours.size() != theirs.size())
        return std::to_string(ours.size()) + " contours, FreeType " + std::to_string(theirs.size());
    for (size_t c = 0; c < ours.size(); ++c) {
        if (ours[c].size() != theirs[c].size())
            return "contour " + std::to_string(c) + ": " + std::to_string(ours[c].size()) + " points, FreeType " +
                   std::to_string(theirs[c].size());
        for (size_t i = 0; i < ours[c].size(); ++i) {
            const Point &a = ours[c][i], &b = theirs[c][i];
            if (std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance || a.on != b.on)
                return "contour " + std::to_string(c) + " point " + std::to_string(i) + ": " + std::to_string(a.x) +
                       " " + std::to_string(a.y) + ", FreeType " + std::to_string(b.x) + " " + std::to_string(b.y);
        }
    }
    return "";
}

struct Oracle : FontPrograms {
    PS_Item *font = nullptr;
    Oracle()
    {
        PS_Item *e = PS_Set_Operator_Function(env, PS_String("fill"), contourFill);
        PS_Release_Item(env, &e);
    }
    // Runs before the base class is torn down, so env is still there to release the font.
    ~Oracle() { PS_Release_Item(env, &font); }
    // Runs the font file and makes the one font it defines current.
    bool load(const std::string &path)
    {
        run("(" + path + ") run");
        // forall pushes key and font; exch pop leaves the font for setfont. Any operand left over
        // means that something failed. With several fonts in FontDirectory the last one visited
        // would win, so a file must define just one.
        if (!run("FontDirectory { exch pop setfont } forall").empty() || !gs()->currentFont)
            return false;
        font = held(gs()->currentFont);
        return true;
    }
    // Every glyph FreeType lists, painted alone under the identity matrix.
    void compare(const std::string &path, const std::string &scratch, size_t expectedGlyphs)
    {
        const std::map<std::string, Glyph> theirs = freetypeGlyphs(path, scratch);
        ASSERT_GE(theirs.size(), expectedGlyphs) << path;
        // The fatal checks stand before the capture starts: a return after CaptureStdout would
        // leave stdout redirected.
        ASSERT_TRUE(load(path)) << path;
        PS_Item *charStrings = PS_Dict_Get(font, PS_String("CharStrings"));
        ASSERT_TRUE(charStrings);
        size_t compared = 0;
        testing::internal::CaptureStdout();
        for (const auto &g : theirs) {
            PS_Item *cs = PS_Dict_Get(charStrings, PS_String(g.first.c_str()));
            EXPECT_TRUE(cs) << g.first;
            if (!cs)
                continue;
            paintedContours().clear();
            PS_Clear_Current_Path(env);
            PS_Init_GState(env, gs());
            PS_GState *state = gs();
            // No real advance is -1, so a glyph that never sets its width fails the comparison
            // below.
            state->advanceWidth = -1;
            PS_Item *error = nullptr;
            T1FO(env, cs, &error);
            PS_Release_Item(env, &cs);
            // FreeType's unscaled points are whole numbers; 0.01 only leaves room for float
            // rounding in ours.
            EXPECT_EQ(differs(paintedContours(), g.second.contours, 0.01), "") << path << " " << g.first;
            EXPECT_EQ(gs()->advanceWidth, g.second.advance) << path << " " << g.first;
            ++compared;
        }
        // Hint replacement and flex report nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << path;
        EXPECT_EQ(compared, theirs.size());
        EXPECT_EQ(PS_Stack_Height(env->operandStack), 0);
        PS_Release_Item(env, &charStrings);
    }
};

} // namespace

TEST(T1foOracle, LatinModernRomanAndSansAsFreeType)
{
    for (const char *name : {"lmr10.pfb", "lmss10.pfb"}) {
        FontScratch scratch("t1oracle");
        // A fresh interpreter for each font keeps FontDirectory down to the one font that load
        // expects.
        Oracle o;
        o.compare(std::string(kLatinModern) + name, scratch.dir, 800);
    }
}

TEST(T1foOracle, FontToolsFontAsFreeType)
{
    FontScratch scratch("t1oracle");
    const std::string font = scratch.dir + "/KyvType1Test.pfa";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" KYV_SOURCE_DIR "/tests/postscript/fonts/t1build.py' '" + font + "'").c_str()), 0);
    Oracle o;
    // Has to come first: it loads the font that o.font refers to below.
    o.compare(font, scratch.dir, 8);
    // The accents sit where FreeType puts them: adx + sbx - asb from the base.
    PS_Item *cs = PS_Dict_Get(o.font, PS_String("CharStrings"));
    PS_Item *aacute = PS_Dict_Get(cs, PS_String("Aacute"));
    paintedContours().clear();
    PS_Item *error = nullptr;
    T1FO(o.env, aacute, &error);
    ASSERT_EQ(paintedContours().size(), 3u);
    // The accent is painted after the two contours of the base, so it is contour 2, and its first
    // point is expected at x = 240.
    EXPECT_EQ(paintedContours()[2][0].x, 200 + 30 - 5 + 15);
    EXPECT_EQ(paintedContours()[2][0].y, 700);
    PS_Release_Item(o.env, &aacute);
    PS_Release_Item(o.env, &cs);
}
