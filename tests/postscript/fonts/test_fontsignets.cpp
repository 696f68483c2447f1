// Whole fonts turned into Signets with the drawing side's glyph capture: labels and widths of
// small Type 1 and Type 3 fonts, fonts that cannot be converted, glyph programs that loop or
// leave the stacks untidy, and the operator over the conversion.
#include "t1fixtures.h"

#include "psfontsignets.h"
#include "psopshared.h"
#include "tgfcopywalk.h"
#include "tgfgeometry.h"

#include <chrono>
#include <cmath>

namespace {

// The drawing side's services and the font operators for one test, given back afterwards.
struct DrawingCapture {
    const TGF_Services *before = TGF_Registered_Services();
    DrawingCapture()
    {
        PS_Register_Font_Operators();
        TGF_Register_Services(TGF_Drawing_Services());
    }
    ~DrawingCapture()
    {
        TGF_Register_Services(before);
        PS_Set_Startup_Text(nullptr);
    }
};

struct Conversion : DrawingCapture, Programs {
    TGF_Font *font = nullptr;
    ~Conversion() { TGF_Delete_Font(font); }
    PS_GState *gs() { return PS_Current_GState(env); }
    // The conversion's error name ("" for none); the font stays for the test to read.
    std::string convert(uint8_t flag = 0)
    {
        TGF_Delete_Font(font);
        PS_String name;
        int32_t count = -1;
        const std::string e = errorName(env, PS_Font_To_Signets(env, name, PS_String(), font, count, flag));
        EXPECT_EQ(count, 0);
        EXPECT_EQ(e.empty(), font != nullptr);
        return e;
    }
    std::string labels() const
    {
        std::string out;
        for (const TGF_Signet_Node *n = font ? font->list : nullptr; n; n = n->next)
            out += (out.empty() ? "" : " ") + text(n->signet->name);
        return out;
    }
    const TGF_Signet *signet(const char *label) const
    {
        for (const TGF_Signet_Node *n = font ? font->list : nullptr; n; n = n->next)
            if (n->signet->name == label)
                return n->signet;
        return nullptr;
    }
};

// "20 600 hsbw" glyphs: a triangle, a square, further shapes for the other codes.
T1FontText smallType1(const std::string &encoding = "")
{
    T1FontText t;
    t.glyphs = {
        {"space", "0 250 hsbw endchar"},
        {".notdef", "0 500 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"},
        {"A", "20 600 hsbw 0 0 rmoveto 500 0 rlineto -250 600 rlineto closepath endchar"},
        {"B", "30 500 hsbw 0 0 rmoveto 400 0 rlineto 0 400 rlineto -400 0 rlineto closepath endchar"},
        {"AE", "10 900 hsbw 0 0 rmoveto 800 0 rlineto 0 700 rlineto closepath endchar"},
        {"copyright", "40 800 hsbw 0 -10 rmoveto 700 0 rlineto -350 710 rlineto closepath endchar"},
        {"Agrave", "20 600 hsbw 0 0 rmoveto 500 0 rlineto -250 800 rlineto closepath endchar"},
    };
    t.extra = encoding;
    return t;
}

// An Encoding of n elements, all .notdef but the given ones, replacing the standard one.
std::string encodingOf(int n, const std::string &entries)
{
    return "/Encoding " + std::to_string(n) + " array def 0 1 " + std::to_string(n - 1) +
           " { Encoding exch /.notdef put } for " + entries;
}

// A Type 3 font whose glyph of code c is the rectangle 0 0 c 100, unless proc says otherwise.
std::string type3Font(const std::string &entries, const std::string &before = "", const std::string &after = "")
{
    return "/T3 10 dict dup begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def "
           "/FontBBox [0 0 1000 1000] def " +
           encodingOf(256, entries) + " /BuildChar { exch pop " + before +
           " 0 0 moveto dup 0 lineto 100 lineto 0 100 lineto closepath fill " + after +
           " } def end definefont setfont";
}

bool sameBox(const TGF_Box &a, const TGF_Box &b)
{
    return a.XMin == b.XMin && a.XMax == b.XMax && a.YMin == b.YMin && a.YMax == b.YMax;
}

} // namespace

TEST(FontSignets, LabelsAndWidthsOfSmallFonts)
{
    struct Case {
        const char *what;
        std::string program, labels;
    } cases[] = {
        // Codes 32 up in the interpreter's standard encoding (copyright at 151, Agrave at 192,
        // AE at 225), then the accented glyphs the font has once more: copyright (256) before
        // Agrave (257).
        {"standard encoding", smallType1().text(), "032 065 066 151 192 198 169 192"},
        {".notdef at 32 and 65", smallType1(encodingOf(256, "Encoding 66 /B put")).text(), "032 066 169 192"},
        {"128 elements", smallType1(encodingOf(128, "Encoding 32 /space put Encoding 65 /A put")).text(), "032 065"},
        {"Type 3", type3Font("Encoding 65 /A put Encoding 142 /eacute put Encoding 200 /foo put"),
         "032 065 233 foo"},
    };
    for (const Case &c : cases) {
        Conversion t;
        ASSERT_EQ(t.run(c.program), "") << c.what;
        EXPECT_EQ(t.convert(), "") << c.what;
        EXPECT_EQ(t.labels(), c.labels) << c.what;
        // The space is empty whatever its glyph draws, and as wide as it says.
        const TGF_Signet *space = t.signet("032");
        ASSERT_TRUE(space) << c.what;
        EXPECT_TRUE(sameBox(space->EE, TGF_Box{0, 0, 0, 0})) << c.what;
        for (const TGF_Signet_Node *n = t.font->list; n; n = n->next) {
            EXPECT_EQ(n->signet->copyOnRef, 0) << c.what;
            EXPECT_EQ(n->signet->LSB, 0) << c.what;
        }
        EXPECT_EQ(PS_Stack_Height(t.env->operandStack), 0) << c.what;
        EXPECT_EQ(t.env->captureSignet, nullptr) << c.what;
    }

    Conversion t;
    ASSERT_EQ(t.run(smallType1().text()), "");
    ASSERT_EQ(t.convert(1), "");
    struct Glyph {
        const char *label;
        TGF_Box box;
        float rsb, lmin, rmax;
    } glyphs[] = {
        {"032", {0, 0, 0, 0}, 250, 0, 250},
        {"065", {20, 520, 0, 600}, 600, 0, 600},
        {"066", {30, 430, 0, 400}, 500, 0, 500},
        {"198", {10, 810, 0, 700}, 900, 0, 900},
        {"169", {40, 740, -10, 700}, 800, 0, 800},
    };
    for (const Glyph &g : glyphs) {
        const TGF_Signet *s = t.signet(g.label);
        ASSERT_TRUE(s) << g.label;
        EXPECT_TRUE(sameBox(s->EE, g.box)) << g.label << " " << s->EE.XMin << " " << s->EE.XMax << " "
                                           << s->EE.YMin << " " << s->EE.YMax;
        EXPECT_EQ(s->RSB, g.rsb) << g.label;
        EXPECT_EQ(s->LMin, g.lmin) << g.label;
        EXPECT_EQ(s->RMax, g.rmax) << g.label;
        EXPECT_EQ(s->copyOnRef, 1) << g.label;
        EXPECT_TRUE(s->contours || std::string(g.label) == "032") << g.label;
    }
    // The font box holds every glyph box.
    EXPECT_TRUE(sameBox(t.font->box, TGF_Box{0, 810, -10, 800}));

    // Type 3 widths are the right edge of the drawing.
    Conversion t3;
    ASSERT_EQ(t3.run(type3Font("Encoding 65 /A put Encoding 142 /eacute put")), "");
    ASSERT_EQ(t3.convert(), "");
    EXPECT_EQ(t3.signet("065")->RSB, 65);
    EXPECT_EQ(t3.signet("233")->RSB, 142);
    EXPECT_TRUE(sameBox(t3.signet("233")->EE, TGF_Box{0, 142, 0, 100}));
}

TEST(FontSignets, WithoutTheDrawingSideOnlyTheSpace)
{
    Conversion t;
    TGF_Register_Services(nullptr);
    ASSERT_EQ(t.run(smallType1().text()), "");
    EXPECT_EQ(t.convert(), "");
    EXPECT_EQ(t.labels(), "032");
    PS_Item *fill = PS_Dict_Get(t.env->systemdict, PS_String("fill"));
    EXPECT_EQ(fill->function, nullptr);
    PS_Release_Item(t.env, &fill);
}

TEST(FontSignets, LabelRules)
{
    struct Case {
        int32_t code;
        const char *name;
        int fontType;
        const char *label;
    } cases[] = {
        {65, "A", 1, "065"},          {5, "x", 1, "005"},          {233, "eacute", 1, "216"},
        {225, "aacute", 3, "198"},    {251, "ucircumflex", 1, "223"}, {142, "eacute", 3, "233"},
        {200, "foo", 3, "foo"},       {100, "d", 3, "100"},        {200, "foo", 1, "200"},
        {256, "copyright", 1, "169"}, {308, "ydieresis", 1, "253"}, {309, "zz", 3, "zz"},
    };
    EnvFixture f;
    PS_Accented_Table table;
    PS_Build_Accented_Table(&table);
    for (const Case &c : cases) {
        PS_Item *name = held(PS_Create_Name_Item(f.env, PS_String(c.name)));
        PS_Item *type = held(PS_Create_Integer_Item(f.env, c.fontType));
        EXPECT_EQ(text(PS_Glyph_Label_Text(c.code, name, type, table)), c.label) << c.code << " " << c.name;
        PS_Release_Item(f.env, &name);
        PS_Release_Item(f.env, &type);
    }
}

TEST(FontSignets, CodesWordsAndEncodingSearch)
{
    struct Step {
        int32_t from, to;
        bool more;
    } steps[] = {{31, 32, true}, {-7, 32, true}, {64, 65, true}, {254, 255, true}, {255, 256, false}, {300, 301, false}};
    for (const Step &s : steps) {
        int32_t code = s.from;
        EXPECT_EQ(PS_Next_Code(code), s.more) << s.from;
        EXPECT_EQ(code, s.to) << s.from;
    }

    struct Word {
        const char *text;
        int32_t from;
        const char *word;
        int32_t after;
    } words[] = {{"  ab cd", 1, "ab", 5}, {"  ab cd", 5, "cd", 8}, {"ab", 3, "", 3}, {"   ", 1, "", 4}, {"", 1, "", 1}};
    for (const Word &w : words) {
        int32_t p = w.from;
        PS_String word("junk");
        PS_Next_Word(p, PS_String(w.text), word);
        EXPECT_EQ(text(word), w.word) << w.text << " " << w.from;
        EXPECT_EQ(p, w.after) << w.text << " " << w.from;
    }

    Programs t;
    t.run("/E 40 array def 0 1 39 { E exch /.notdef put } for E 33 /bar put E 39 (bar) put E");
    ASSERT_EQ(PS_Stack_Height(t.env->operandStack), 1);
    PS_Item *encoding = PS_Get_Operand(t.env, 1);
    struct Find {
        const char *name;
        bool found;
        int32_t code;
    } finds[] = {{"bar", true, 33}, {"Q", true, 'Q'}, {"baz", false, -1}, {".notdef", true, 32}};
    for (const Find &f : finds) {
        int32_t code = -1;
        EXPECT_EQ(PS_Find_Code(encoding, PS_String(f.name), code), f.found) << f.name;
        EXPECT_EQ(code, f.code) << f.name;
    }
}

TEST(FontSignets, FontsThatCannotBeConverted)
{
    struct Case {
        const char *what;
        std::string program, error;
        bool dropFont = false;
    } cases[] = {
        {"no font", "", "invalidfont"},
        {"no CharStrings", "/F 5 dict dup begin /FontType 1 def /FontMatrix [1 0 0 1 0 0] def /Encoding 256 array def "
                           "end definefont setfont", "invalidfont"},
        {"no FontType", "/F 5 dict dup begin /FontMatrix [1 0 0 1 0 0] def /Encoding 256 array def /CharStrings 1 dict "
                        "def end definefont setfont", "invalidfont"},
        {"no BuildChar", "/F 5 dict dup begin /FontType 3 def /Encoding 256 array def end definefont setfont",
         "invalidfont"},
        {"CharStrings no dict", "/F 5 dict dup begin /FontType 1 def /FontMatrix [1 0 0 1 0 0] def /Encoding 256 array "
                                "def /CharStrings [1] def end definefont setfont", "invalidfont"},
        {"Encoding no array", "/F 5 dict dup begin /FontType 1 def /FontMatrix [1 0 0 1 0 0] def /Encoding 7 def "
                              "/CharStrings 1 dict def end definefont setfont", "invalidfont"},
        // Found by the current font name when the graphics state has no font.
        {"font by name", smallType1().text(), "", true},
    };
    for (const Case &c : cases) {
        Conversion t;
        t.run(c.program);
        PS_Clear_Operand_Stack(t.env);
        if (c.dropFont)
            PS_Release_Item(t.env, &t.gs()->currentFont);
        const float before[9] = {2, 0, 5, 0, 3, 7, 0, 0, 1};
        std::memcpy(t.gs()->CTM, before, sizeof before);
        EXPECT_EQ(t.convert(), c.error) << c.what;
        EXPECT_EQ(t.font == nullptr, !c.error.empty()) << c.what;
        EXPECT_EQ(std::memcmp(t.gs()->CTM, before, sizeof before), 0) << c.what;
        EXPECT_EQ(PS_Stack_Height(t.env->operandStack), 0) << c.what;
    }
}

// A step budget as a conversion of drawings keeps one.
int64_t outerStepsLeft = 0;
PS_Environment *outerEnv = nullptr;
void outerStep()
{
    if (--outerStepsLeft < 0)
        PS_Halt(outerEnv);
}

TEST(FontSignets, GlyphProgramsThatLoopOrLeaveTheStacksUntidy)
{
    const std::string loops = type3Font("Encoding 65 /A put Encoding 66 /B put", "dup 65 eq { { } loop } if");
    {
        // The glyph's own budget ends the loop; the next glyph is drawn.
        Conversion t;
        ASSERT_EQ(t.run(loops), "");
        EXPECT_EQ(t.convert(), "");
        EXPECT_EQ(t.labels(), "032 066");
        EXPECT_EQ(t.env->halted, 0);
        EXPECT_EQ(t.env->stepHook, nullptr);
    }
    {
        // Glyphs that all loop: the conversion's budget ends the run after a few of them, and
        // the environment can run again.
        Conversion t;
        ASSERT_EQ(t.run(type3Font("32 1 255 { Encoding exch /a put } for", "{ } loop")), "");
        EXPECT_EQ(t.convert(), "");
        EXPECT_EQ(t.labels(), "");
        EXPECT_EQ(t.env->halted, 0);
        EXPECT_EQ(t.run("1 2 add"), "3");
    }
    {
        // A glyph of too many points in one paint or in a loop of paints, or of too many
        // contours, is dropped.
        Conversion t;
        ASSERT_EQ(t.run(type3Font("Encoding 65 /A put Encoding 66 /B put Encoding 67 /C put Encoding 68 /D put",
                                  "dup 65 eq { 0 1 6000 { 0 moveto 1 0 rlineto 0 1 rlineto closepath } for fill } if "
                                  "dup 66 eq { 0 1 100000 { 0 moveto 1 0 rlineto 0 1 rlineto closepath fill } for } if "
                                  "dup 68 eq { 0 1 1500 { 0 moveto 1 1 rlineto } for fill } if")),
                  "");
        EXPECT_EQ(t.convert(), "");
        EXPECT_EQ(t.labels(), "032 067");
    }
    {
        // A budget of the environment's own ends the whole conversion and stays spent.
        Conversion t;
        ASSERT_EQ(t.run(loops), "");
        outerEnv = t.env;
        outerStepsLeft = 100000;
        t.env->stepHook = outerStep;
        EXPECT_EQ(t.convert(), "");
        EXPECT_EQ(t.labels(), "032");
        EXPECT_EQ(t.env->halted, 1);
        EXPECT_EQ(t.env->stepHook, outerStep);
        t.env->stepHook = nullptr;
        t.env->halted = 0;
    }
    {
        // Operands, dictionaries and saved graphics states a glyph leaves behind are dropped;
        // what the caller had on the operand stack stays.
        Conversion t;
        // Were the scale kept, the second glyph would come out three times as large.
        ASSERT_EQ(t.run(type3Font("Encoding 65 /A put Encoding 66 /B put", "", "1 2 mark 3 dict begin gsave 3 3 scale")),
                  "");
        PS_Push_New(t.env, PS_Create_Integer_Item(t.env, 42));
        const int32_t dicts = PS_Stack_Height(t.env->dictStack), gstates = PS_Stack_Height(t.env->gstateStack);
        EXPECT_EQ(t.convert(), "");
        EXPECT_EQ(t.labels(), "032 065 066");
        EXPECT_TRUE(sameBox(t.signet("066")->EE, TGF_Box{0, 66, 0, 100}));
        EXPECT_EQ(t.stack(), "42");
        EXPECT_EQ(PS_Stack_Height(t.env->dictStack), dicts);
        EXPECT_EQ(PS_Stack_Height(t.env->gstateStack), gstates);
    }
    {
        // A glyph that takes back a graphics state its caller saved leaves the next glyphs in
        // character space all the same.
        Conversion t;
        ASSERT_EQ(t.run(type3Font("Encoding 65 /A put Encoding 66 /B put", "", "grestore")), "");
        t.run("5 5 scale gsave");
        EXPECT_EQ(t.convert(), "");
        EXPECT_EQ(t.labels(), "032 065 066");
        EXPECT_TRUE(sameBox(t.signet("065")->EE, TGF_Box{0, 65, 0, 100}));
        EXPECT_TRUE(sameBox(t.signet("066")->EE, TGF_Box{0, 66, 0, 100}));
    }
    {
        // A Type 3 glyph that never paints is captured as it stands; painting stays as it was.
        Conversion t;
        PS_Item *bound = PS_Set_Operator_Function(t.env, PS_String("fill"), recordingFill);
        PS_Release_Item(t.env, &bound);
        ASSERT_EQ(t.run("/T3 10 dict dup begin /FontType 3 def /FontMatrix [1 0 0 1 0 0] def /FontBBox [0 0 1 1] def " +
                        encodingOf(256, "Encoding 70 /F put") +
                        " /BuildChar { pop pop 0 0 moveto 10 0 lineto 5 9 lineto closepath } def end definefont "
                        "setfont"),
                  "");
        EXPECT_EQ(t.convert(), "");
        EXPECT_EQ(t.labels(), "032 070");
        EXPECT_TRUE(sameBox(t.signet("070")->EE, TGF_Box{0, 10, 0, 9}));
        PS_Item *fill = PS_Dict_Get(t.env->systemdict, PS_String("fill"));
        EXPECT_EQ(fill->function, recordingFill);
        PS_Release_Item(t.env, &fill);
    }
}

TEST(FontSignets, OperatorOverTheConversion)
{
    struct Case {
        const char *what;
        std::string program, error, stack;
    } cases[] = {
        {"no operand", "", "stackunderflow", ""},
        {"number", "5", "typecheck", "5"},
        {"empty string", "()", "rangecheck", "()"},
        {"no font", "(fonts)", "invalidfont", ""},
        {"font", smallType1().text() + " (fonts)", "", ""},
    };
    for (const Case &c : cases) {
        Conversion t;
        t.run(c.program);
        EXPECT_EQ(errorName(t.env, PS_Load_Font_Signets(t.env)), c.error) << c.what;
        EXPECT_EQ(t.stack(), c.stack) << c.what;
        EXPECT_EQ(t.env->captureSignet, nullptr) << c.what;
    }
    // The font-library operators do nothing.
    Conversion t;
    ProgramCase nothing[] = {{"7 (a) type1fontlibrary type1fontread", "7 (a)"}};
    t.check(nothing);
}

// A Type 1 glyph of a few hundred small contours (one Subr of a square called again and again,
// under 500 bytes): each contour is nested by containment as it is captured and the Signet
// sorted again after the clean-up, which cost seconds, growing with the square of the contours.
TEST(FontSignets, AGlyphOfManySmallContoursConvertsQuickly)
{
    constexpr int calls = 230;
    const struct Case {
        const char *name;
        const char *subr;
    } cases[] = {
        {"the same square over itself", "0 0 rmoveto 0 10 rlineto 10 0 rlineto 0 -10 rlineto closepath return"},
        {"squares in a row", "20 0 rmoveto 0 10 rlineto 10 0 rlineto 0 -10 rlineto closepath return"},
        {"squares each overlapping the last", "3 2 rmoveto 0 10 rlineto 10 0 rlineto 0 -10 rlineto closepath return"},
        {"squares in a square", "1 1 rmoveto 0 3 rlineto 3 0 rlineto 0 -3 rlineto closepath return"},
        {"curved", "3 2 rmoveto 0 10 5 5 5 0 rrcurveto 0 -10 -5 -5 -5 0 rrcurveto closepath return"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string glyph = "0 500 hsbw";
        if (std::string(c.name) == "squares in a square")
            glyph += " 0 0 rmoveto 0 1000 rlineto 1000 0 rlineto 0 -1000 rlineto closepath";
        for (int k = 0; k < calls; ++k)
            glyph += " 0 callsubr";
        glyph += " endchar";
        T1FontText f;
        f.glyphs = {{"A", glyph}};
        f.subrs = {c.subr};
        f.extra = encodingOf(256, "Encoding 65 /A put");
        Conversion t;
        ASSERT_EQ(t.run(f.text()), "");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(t.convert(), "");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int contours = 0;
        if (const TGF_Signet *s = t.signet("065"))
            contours = int(TGF_Tree_Contour_List(s->contours).size());
        EXPECT_EQ(contours, calls + (std::string(c.name) == "squares in a square"));
        std::printf("%s: %d contours in %.3f s\n", c.name, contours, seconds);
        // Generous, for a loaded machine.
        EXPECT_LT(seconds, 0.5);
    }
}
