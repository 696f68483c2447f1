// Font programs cut short and fonts whose OtherSubrs never end: the interpreter reports and goes
// on, the conversion's step budget ends the loop, and nothing crashes or hangs.
#include "t1fixtures.h"

#include "testpaths.h"

#include <fstream>
#include <sstream>

namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(BadFonts, TruncatedFontPrograms)
{
    FontScratch scratch("badfonts");
    const std::string pfa = scratch.dir + "/whole.pfa";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" KYV_SOURCE_DIR "/tests/postscript/fonts/t1build.py' '" + pfa + "'").c_str()), 0);
    const std::string whole = readAll(pfa), pfb = readAll("/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb");
    ASSERT_GT(pfb.size(), 20000u);
    const size_t eexec = whole.find("eexec");
    ASSERT_NE(eexec, std::string::npos);
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"cut before eexec", whole.substr(0, eexec)},
        {"cut inside the eexec hex", whole.substr(0, eexec + (whole.size() - eexec) / 2)},
        {"cut inside the first cipher bytes", whole.substr(0, eexec + 9)},
        {"the PFB cut inside its binary segment", pfb.substr(0, 20000)},
        {"the PFB cut after its header", pfb.substr(0, 9)},
    };
    for (const auto &c : cases) {
        scratch.file("cut.font", c.bytes);
        FontPrograms p;
        testing::internal::CaptureStdout();
        p.run("(cut.font) run");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(PS_Stack_Height(p.env->execStack), 0) << c.name;
        // Whatever the cut font defined, showing with it ends.
        p.run("clear FontDirectory { exch pop setfont } forall 0 0 moveto (AFNO) show (AFNO) stringwidth");
        EXPECT_EQ(PS_Stack_Height(p.env->execStack), 0) << c.name;
    }
}

// An OtherSubrs procedure that loops for ever, in a drawing: the conversion's step budget ends
// it and the conversion returns the spent budget's status.
TEST(BadFonts, LoopingOtherSubrsEndWithTheStepBudget)
{
    FontScratch scratch("badfonts");
    FontOperators registered;
    T1FontText font;
    font.otherSubrs = "[ {} {} {} { { } loop } ]";
    font.glyphs["A"] = "0 500 hsbw 0 0 rmoveto 2 1 3 callothersubr pop callsubr 10 0 rlineto 0 10 rlineto closepath "
                       "endchar";
    const std::string eps = scratch.file("loop.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n" +
                                                         font.text() + " 10 10 moveto (AA) show\n");
    VmBalance balance;
    PS_EPS_Set_Step_Budget(200000);
    static float header[100];
    static int16_t types[30000];
    static float x[30000], y[30000];
    testing::internal::CaptureStdout();
    const int status = PS_Convert_EPS(eps.c_str(), header, types, x, y, 30000);
    testing::internal::GetCapturedStdout();
    PS_EPS_Free_Environment();
    PS_EPS_Set_Step_Budget(0);
    // The run ends as any drawing past its budget does.
    EXPECT_EQ(status, PS_EPS_BUDGET_SPENT);
}

// A BuildChar that shows or measures its own character nests until the execution stack is full,
// then every level returns.
TEST(BadFonts, SelfShowingBuildChar)
{
    FontPrograms p;
    for (const char *proc : {"(A) stringwidth pop pop", "0 0 moveto (A) show"}) {
        p.run(std::string("/R 10 dict begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def "
                          "/Encoding .StandardEncoding def /FontBBox [0 0 1 1] def /BuildChar { pop pop ") +
              proc + " } def currentdict end definefont setfont");
        testing::internal::CaptureStdout();
        p.run("0 0 moveto (A) show (A) stringwidth");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(PS_Stack_Height(p.env->execStack), 0) << proc;
    }
}
