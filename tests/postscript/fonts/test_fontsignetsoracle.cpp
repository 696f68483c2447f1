// Latin Modern Type 1 fonts, as Debian's lmodern installs them, converted into Signets: each
// Signet has the control box of FreeType's unscaled outline of its glyph and the glyph's hsbw
// width, and the accented glyphs follow the encoded ones.
#include "t1fixtures.h"

#include "psfontsignets.h"
#include "tgfgeometry.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

const char *const kLatinModern = "/usr/share/texmf/fonts/type1/public/lm/";

// Figures for one glyph in the font's own unscaled units, as FT_LOAD_NO_SCALE gives them. A glyph
// with zero contours is blank, and compare expects no Signet for it unless it stands at code 32.
struct FreeTypeGlyph {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, advance = 0;
    int contours = 0;
};
// The two halves join by glyph name: encoding gives the name at a code, and glyphs gives that
// name's figures.
struct FreeTypeFont {
    std::map<std::string, FreeTypeGlyph> glyphs;
    std::vector<std::string> encoding; // by code, from fontTools
};

// Gets the reference figures from outside the interpreter under test: a Python script, needing the
// freetype and fontTools modules, writes one text line per glyph (G) and per code (E), which is
// parsed here. If the script fails, the expectation is recorded but the function still returns,
// with whatever could be read; compare then notices an encoding that is not 256 long.
FreeTypeFont readFont(const std::string &font, const std::string &dir)
{
    const std::string script = dir + "/cboxes.py", out = dir + "/cboxes.txt";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before python3 opens it.
    std::ofstream(script) << "import sys, freetype\n"
                             "from fontTools import t1Lib\n"
                             "f = freetype.Face(sys.argv[1])\n"
                             "o = open(sys.argv[2], 'w')\n"
                             "for g in range(f.num_glyphs):\n"
                             "    f.load_glyph(g, freetype.FT_LOAD_NO_SCALE)\n"
                             "    s = f.glyph\n"
                             "    b = s.outline.get_cbox()\n"
                             "    o.write('G %s %d %d %d %d %d %d\\n' % (f.get_glyph_name(g).decode(), s.advance.x,\n"
                             "            s.outline.n_contours, b.xMin, b.xMax, b.yMin, b.yMax))\n"
                             "t = t1Lib.T1Font(sys.argv[1])\n"
                             "t.parse()\n"
                             "for code, name in enumerate(t['Encoding']):\n"
                             "    o.write('E %d %s\\n' % (code, name))\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + font + "' '" + out + "'").c_str()), 0);
    FreeTypeFont f;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string kind, name;
        l >> kind;
        if (kind == "G") {
            FreeTypeGlyph g;
            // The order of the fields must match the script's write: advance and contour count
            // first, then both x sides, then both y sides.
            l >> name >> g.advance >> g.contours >> g.xMin >> g.xMax >> g.yMin >> g.yMax;
            f.glyphs[name] = g;
        } else if (kind == "E") {
            int code = 0;
            l >> code >> name;
            // Codes arrive in ascending order, so each line grows the vector by one; "E 65 A"
            // makes it 66 long and fills the last element.
            f.encoding.resize(size_t(code) + 1);
            f.encoding[size_t(code)] = name;
        }
    }
    return f;
}

struct Counts {
    int signets = 0, accented = 0;
    double worst = 0; // the largest distance of a box side from FreeType's
};

// Every Signet against the glyph it was drawn from: the encoded glyphs in code order (a
// .notdef only at 32, a glyph without contours only as the space), then the accented glyphs
// in the order of the accented table.
Counts compare(const std::string &path, const std::string &scratch)
{
    const FreeTypeFont ft = readFont(path, scratch);
    EXPECT_EQ(ft.encoding.size(), 256u) << path;
    std::vector<std::pair<int32_t, std::string>> expected;
    for (int32_t code = 32; code < int32_t(ft.encoding.size()); ++code) {
        const std::string &name = ft.encoding[size_t(code)];
        const auto g = ft.glyphs.find(name);
        if (code == 32 || (name != ".notdef" && g != ft.glyphs.end() && g->second.contours > 0))
            expected.push_back({code, name});
    }
    PS_Accented_Table table;
    PS_Build_Accented_Table(&table);
    // Entry k of the table belongs to code PS_FIRST_EXTRA_CODE + k, and the check of the labels
    // below subtracts the same base to get back to the entry.
    for (int32_t k = 0; k <= PS_LAST_EXTRA_CODE - PS_FIRST_EXTRA_CODE; ++k) {
        const std::string name = text(table.entries[k].name);
        const auto g = ft.glyphs.find(name);
        if (g != ft.glyphs.end() && g->second.contours > 0)
            expected.push_back({PS_FIRST_EXTRA_CODE + k, name});
    }

    // Kept so that the services can be put back at the end; without the drawing side's services a
    // conversion yields only the space.
    const TGF_Services *before = TGF_Registered_Services();
    PS_Register_Font_Operators();
    TGF_Register_Services(TGF_Drawing_Services());
    Counts counts;
    {
        // The block ends the interpreter's life before the services are put back.
        Programs p;
        p.run("(" + path + ") run");
        // forall pushes each key and font dictionary; exch pop drops the key, leaving the
        // dictionary for setfont. This selects the font without knowing the name its file defines.
        p.run("FontDirectory { exch pop setfont } forall");
        PS_String fontName;
        TGF_Font *font = nullptr;
        int32_t zero = -1;
        // The conversion has to be silent, so anything it prints fails the test.
        testing::internal::CaptureStdout();
        EXPECT_EQ(errorName(p.env, PS_Font_To_Signets(p.env, fontName, PS_String(), font, zero, 1)), "") << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << path;
        EXPECT_FALSE(fontName.isEmpty()) << path;
        size_t i = 0;
        for (const TGF_Signet_Node *n = font ? font->list : nullptr; n; n = n->next, ++i) {
            const TGF_Signet *s = n->signet;
            // Stops before expected is indexed past its end. The count check after the loop would
            // then pass, so the failure is recorded here.
            if (i >= expected.size()) {
                ADD_FAILURE() << path << ": more Signets than glyphs, " << text(s->name);
                break;
            }
            const int32_t code = expected[i].first;
            const std::string &name = expected[i].second;
            const FreeTypeGlyph &g = ft.glyphs.at(name);
            if (code >= PS_FIRST_EXTRA_CODE) {
                EXPECT_EQ(text(s->name), std::to_string(table.entries[code - PS_FIRST_EXTRA_CODE].code)) << name;
                ++counts.accented;
            }
            // The width is compared exactly, and for the space too.
            EXPECT_EQ(s->RSB, float(g.advance)) << path << " " << name;
            // The space's Signet is emptied whatever its glyph draws, so its box has nothing to be
            // compared with.
            if (code != 32) {
                for (double d : {s->EE.XMin - g.xMin, s->EE.XMax - g.xMax, s->EE.YMin - g.yMin, s->EE.YMax - g.yMax})
                    counts.worst = std::max(counts.worst, std::fabs(d));
                EXPECT_NEAR(s->EE.XMin, g.xMin, 0.01) << path << " " << name;
                EXPECT_NEAR(s->EE.XMax, g.xMax, 0.01) << path << " " << name;
                EXPECT_NEAR(s->EE.YMin, g.yMin, 0.01) << path << " " << name;
                EXPECT_NEAR(s->EE.YMax, g.yMax, 0.01) << path << " " << name;
            }
            ++counts.signets;
        }
        // Catches a conversion that ends early, which the loop alone would not notice.
        EXPECT_EQ(i, expected.size()) << path;
        TGF_Delete_Font(font);
    }
    TGF_Register_Services(before);
    PS_Set_Startup_Text(nullptr);
    return counts;
}

} // namespace

TEST(FontSignetsOracle, LatinModernAsFreeType)
{
    for (const char *name : {"lmr10.pfb", "lmss10.pfb"}) {
        FontScratch scratch("fontsignets");
        const Counts c = compare(std::string(kLatinModern) + name, scratch.dir);
        // All 53 accented glyphs of the table's first part are in Latin Modern.
        EXPECT_EQ(c.accented, 53) << name;
        EXPECT_GE(c.signets, 250) << name;
        std::printf("%s: %d Signets, %d of them accented glyphs, box sides at most %g from FreeType's\n", name,
                    c.signets, c.accented, c.worst);
    }
}
