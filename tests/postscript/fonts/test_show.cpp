// The show family under a CTM of 1000: each glyph of the fixture font draws a short line from its
// origin, so the recorded paths give where every glyph went.
#include "t1fixtures.h"

#include "psshow.h"

#include <regex>

namespace {

// Widths: A and V 600, a to d 500, space 250, Icircumflex 400, adieresis 450.
T1FontText showFont(const std::string &extra = "")
{
    T1FontText f;
    f.name = "S";
    f.matrix = "[0.001 0 0 0.001 0 0]";
    for (const auto &[name, width] : std::map<std::string, int>{{"A", 600}, {"V", 600}, {"a", 500}, {"b", 500},
                                                                {"c", 500}, {"d", 500}, {"space", 250},
                                                                {"Icircumflex", 400}, {"adieresis", 450}})
        f.glyphs[name] = "0 " + std::to_string(width) + " hsbw 0 0 rmoveto 10 0 rlineto endchar";
    f.extra = "/Kerning 4 dict dup /AV -80 put dup /Aspace -50 put dup /spaceV -50 put def " + extra;
    return f;
}

// A Type 3 font whose A sets the width 700, whose B sets none, and whose glyphs draw as the
// Type 1 ones do; it has a Kerning entry that must go unused.
const char *const kType3 =
    "/T3 10 dict begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def /Encoding .StandardEncoding def "
    "/FontBBox [0 0 1 1] def /Kerning 1 dict dup /AB -300 put def "
    "/BuildChar { exch pop dup 65 eq { 700 0 setcharwidth } if pop 0 0 moveto 10 0 lineto fill } def "
    "currentdict end definefont pop";

std::string origins(const std::string &painted)
{
    std::string out;
    static const std::regex move("M (-?[0-9.e+-]+) (-?[0-9.e+-]+)");
    for (auto m = std::sregex_iterator(painted.begin(), painted.end(), move); m != std::sregex_iterator(); ++m)
        out += (out.empty() ? "" : " ") + (*m)[1].str() + "," + (*m)[2].str();
    return out;
}

struct Show : FontPrograms {
    explicit Show(const T1FontText &font)
    {
        run(font.text());
        run(kType3);
    }
    // The glyph origins a program paints, in device units, after "1000 1000 scale 0 0 moveto".
    std::string painted(const std::string &program)
    {
        capturedPaths().clear();
        PS_Function_initgraphics(env);
        run("/S findfont setfont 1000 1000 scale 0 0 moveto " + program);
        return origins(capturedPaths());
    }
};

} // namespace

TEST(Show, GlyphsGoWhereTheirAdvancesAndKerningPutThem)
{
    Show s(showFont("/Metrics 3 dict dup /a [0 600] put dup /b [0 0 600 0] put dup /c 450 put def"));
    const struct {
        const char *name, *program, *origins;
    } cases[] = {
        {"kerning moves V by -80", "(AV) show", "0,0 520,0"},
        {"a space is never kerned", "(A V) show", "0,0 600,0 850,0"},
        {"line feed: one line spacing down", "(ab\\ncd) show", "0,0 600,0 878,-1200 1328,-1200"},
        {"return: back to where show began", "(ab\\rcd) show", "0,0 600,0 0,0 450,0"},
        {"ashow looks line feed up in the Encoding", "0 0 (a\\nc) ashow", "0,0 600,0 850,0"},
        {"escapes: 101 is A", "(\\\\101V) show", "0,0 520,0"},
        {"777 has no glyph and advances 0", "(\\\\777A) show", "0,0"},
        {"212 with the standard encoding is Icircumflex", "(\\\\212A) show", "0,0 400,0"},
        {"Metrics [0 600], [0 0 600 0] and a number", "(abcA) show", "0,0 600,0 878,0 1328,0"},
        {"ashow adds its spacing after every glyph", "5 0 (AA) ashow", "0,0 5600,0"},
        {"widthshow adds after every space only", "0.01 0 32 (A AA) widthshow", "0,0 600,0 860,0 1460,0"},
        {"awidthshow adds both", "0.01 0 32 0.001 0 (A A) awidthshow", "0,0 601,0 862,0"},
        {"a Type 3 glyph without setcharwidth advances by the last width", "/T3 findfont setfont (AB A) show",
         "0,0 700,0 1400,0 2100,0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.painted(c.program), c.origins) << c.name;
    // The painting leaves the CTM as it was, the current point after the last advance and a new
    // subpath there; the kept path comes first.
    PS_Function_initgraphics(s.env);
    s.run("/S findfont setfont 1000 1000 scale 5 5 moveto 6 5 lineto 0 0 moveto (AV) show");
    EXPECT_EQ(describePath(s.gs()->path), "M 5000 5000 L 6000 5000 M 0 0 M 1120 0");
    EXPECT_EQ(s.run("currentpoint matrix currentmatrix"), "1.12r 0r [1000r 0r 0r 1000r 0r 0r]");
    EXPECT_EQ(s.run("newpath 1 1 moveto () show currentpoint"), "1r 1r");
    EXPECT_EQ(describePath(s.gs()->path), "M 1000 1000 M 1000 1000");
    EXPECT_EQ(s.run("currentfont /FontType get"), "1");
}

TEST(Show, EncodingWithNotdefAt138PaintsTheUmlaut)
{
    Show s(showFont("/Encoding .StandardEncoding dup 138 /.notdef put def"));
    EXPECT_EQ(s.painted("(\\\\212A) show"), "0,0 450,0");
}

TEST(Show, CharacterCodes)
{
    FontPrograms p;
    p.run(".StandardEncoding dup 138 /.notdef put .StandardEncoding");
    const PS_Item *standard = PS_Get_Operand(p.env, 1), *holed = PS_Get_Operand(p.env, 2);
    const struct {
        const char *text;
        bool holed;
        const char *codes;
    } cases[] = {
        {"\\101", false, "65"},
        {"\\12x", false, "92 49 50 120"},
        {"\\777", false, "511"},
        {"\\212", false, "138"},
        {"\\212", true, "228"},
        {"\\000", false, "0"},
        {"\\20", false, "92 50 48"},
        {"\\001", false, "32"},
        {"\\", false, "92"},
    };
    for (const auto &c : cases) {
        const PS_String t(c.text);
        std::string codes;
        for (int32_t pos = 1; pos <= t.length(); ++pos)
            codes += (codes.empty() ? "" : " ") + std::to_string(PS_Font_Decode_Char(c.holed ? holed : standard, t, &pos));
        EXPECT_EQ(codes, c.codes) << c.text;
    }
}

TEST(Show, Errors)
{
    Show s(showFont());
    const ProgramCase cases[] = {
        {"/S findfont setfont newpath (A) show", "(A) show (nocurrentpoint)"},
        {"0 0 moveto 5 show", "5 show (typecheck)"},
        {"/S findfont setfont 0 0 moveto (A) 1 ashow", "(A) 1 ashow (stackunderflow)"},
        {"/S findfont setfont 0 0 moveto 1 1 1.5 (A) widthshow", "1 1 1.5r (A) widthshow (typecheck)"},
        {"/S findfont setfont 0 0 moveto (A) noaccess show", "(A) show (invalidaccess)"},
        {"5 dict setfont 0 0 moveto (A) show", "(A) show (invalidfont)"},
        {"kshow 7", "7"},
    };
    s.check(cases);
    testing::internal::CaptureStdout();
    const std::string stack = s.run("0 0 moveto { } (AB) kshow 7");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ">>> KSHOW Called not ready\n");
    EXPECT_EQ(stack, "7");
}

TEST(Show, NoCurrentFont)
{
    FontPrograms fontless;
    EXPECT_EQ(fontless.run("0 0 moveto (A) show"), "(A) show (invalidfont)");
    EXPECT_EQ(fontless.run("(A) stringwidth"), "(A) stringwidth (invalidfont)");
}

// Joined glyph names past a string's 16-bit length find no kerning entry: 80000 characters
// wrapped to 16 bits would be the 14464 of one entry, cut they would be the other.
TEST(Show, LongJoinedNamesAreNotKerned)
{
    Show s(showFont());
    s.run("/long 40000 string def 0 1 39999 { long exch 65 put } for "
          "/k1 14464 string def 0 1 14463 { k1 exch 65 put } for "
          "/L 10 dict begin /FontType 1 def /FontMatrix [0.001 0 0 0.001 0 0] def /FontBBox [0 0 1 1] def "
          "/Encoding 256 array def 0 1 255 { Encoding exch /.notdef put } for "
          "Encoding 65 long cvn put Encoding 66 long cvn put "
          "/CharStrings 2 dict def /S findfont /CharStrings get /A get CharStrings exch long exch put "
          "/Kerning 2 dict def Kerning k1 -300 put "
          "/Private 1 dict def currentdict end definefont pop");
    // And the longest text a string holds, which the joined names cut to that length would be.
    PS_Item *font = PS_Dict_Get(s.env->FontDirectory, PS_String("L"));
    PS_Item *kerning = PS_Dict_Get(font, PS_String("Kerning"));
    PS_String cut;
    cut.append(std::string(PS_String::kMaxLength, 'A').data(), PS_String::kMaxLength);
    PS_Item *e = PS_Dict_Put_Name(s.env, kerning, cut, PS_Create_Integer_Item(s.env, -300));
    EXPECT_EQ(e, nullptr);
    PS_Release_Item(s.env, &kerning);
    PS_Release_Item(s.env, &font);
    capturedPaths().clear();
    s.run("/L findfont setfont 1000 1000 scale 0 0 moveto (AB) show");
    EXPECT_EQ(origins(capturedPaths()), "0,0 600,0");
}

// A string of the longest length, of escapes, paints every glyph they name.
TEST(Show, LongStringsOfEscapes)
{
    Show s(showFont());
    const std::string program =
        "/S findfont setfont 0 0 moveto /s 65534 string def "
        "0 4 65528 { dup s exch 92 put dup 1 add s exch 49 put dup 2 add s exch 48 put 3 add s exch 49 put } for "
        "s 65532 92 put s 65533 92 put s length s show currentpoint pop 9829.8 sub abs 0.5 lt";
    capturedPaths().clear();
    EXPECT_EQ(s.run(program), "65534 true");
    EXPECT_EQ(std::count(capturedPaths().begin(), capturedPaths().end(), '|'), 16383);
}
