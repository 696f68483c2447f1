// The charstring interpreter on small charstrings under the identity matrix: the path each
// paints (fill records it), the numbers, the side bearing, Subrs, flex, accents, and what bad
// charstrings report.
#include "t1fixtures.h"

#include <random>

namespace {

struct T1 : FontPrograms {
    explicit T1(const T1FontText &font) { run(font.text()); }
    std::string paint(const std::string &charstring)
    {
        capturedPaths().clear();
        PS_Clear_Current_Path(env);
        runCharstring(charstring);
        return capturedPaths();
    }
};

T1FontText fixtureFont()
{
    T1FontText f;
    f.glyphs = {
        {"A", "20 600 hsbw 0 0 rmoveto 100 0 rlineto endchar"},
        {"acute", "15 300 hsbw 0 0 rmoveto 10 0 rlineto endchar"},
        // An accented glyph whose base is itself accented: the inner seac must not compose.
        {"Aacute", "30 600 hsbw 5 200 100 65 194 seac"},
        {"B", "0 600 hsbw 0 0 0 128 194 seac"},
    };
    f.glyphs["B"] = "0 600 hsbw 0 0 0 65 194 seac";
    f.glyphs["C"] = "0 500 hsbw 0 0 0 66 194 seac"; // B is itself a seac glyph
    f.subrs = {
        "0 callsubr return",                                  // 0: calls itself
        "3 callsubr return",                                  // 1: nests into 3
        "10 0 rlineto return",                                // 2
        "2 callsubr 0 10 rlineto return",                     // 3: nests into 2
        "4 callsubr 4 callsubr 4 callsubr 4 callsubr 4 callsubr return", // 4: calls itself five times
    };
    return f;
}

} // namespace

TEST(T1fo, CommandsPaintTheirPaths)
{
    T1 t(fixtureFont());
    const struct {
        const char *name, *charstring, *painted;
    } cases[] = {
        {"only the four leading bytes", "", ""},
        {"hsbw then rmoveto starts at the side bearing", "50 500 hsbw 10 20 rmoveto 30 0 rlineto 0 40 rlineto closepath endchar",
         "M 60 20 L 90 20 L 90 60 Z|"},
        {"h and v moves and lines", "50 500 hsbw 5 hmoveto 7 vmoveto 3 hlineto 4 vlineto endchar", "M 55 0 M 55 7 L 58 7 L 58 11|"},
        {"curves", "0 500 hsbw 0 0 rmoveto 1 2 3 4 5 6 rrcurveto 10 20 30 40 vhcurveto 10 20 30 40 hvcurveto endchar",
         "M 0 0 C 1 2 4 6 9 12 C 9 22 29 52 69 52 C 79 52 99 82 99 122|"},
        {"a line before any move starts at the current point", "50 500 hsbw 10 0 rlineto 0 10 rlineto closepath endchar",
         "M 50 0 L 60 0 L 60 10 Z|"},
        {"sbw sets the point", "10 20 300 0 sbw 0 0 rmoveto 5 0 rlineto endchar", "M 10 20 L 15 20|"},
        {"setcurrentpoint", "0 500 hsbw 0 0 rmoveto 40 50 setcurrentpoint 1 1 rlineto endchar", "M 0 0 L 41 51|"},
        {"numbers of every length", "0 500 hsbw 1000 -1000 rmoveto 100000 -70000 rlineto endchar",
         "M 1000 -1000 L 101000 -71000|"},
        {"div pushes a real", "50 500 hsbw 7 2 div 0 rmoveto endchar", "M 53.5 0|"},
        {"div by zero leaves both operands", "50 500 hsbw 7 0 div rmoveto 1 0 rlineto endchar", "M 57 0 L 58 0|"},
        {"the 25th number is lost", "0 500 hsbw 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 10 20 30 rmoveto endchar",
         "M 10 20|"},
        {"hints are read and dropped", "0 500 hsbw 1 2 hstem 3 4 vstem 1 2 3 4 5 6 hstem3 1 2 3 4 5 6 vstem3 dotsection "
                                       "0 0 rmoveto 1 1 rlineto endchar", "M 0 0 L 1 1|"},
        {"nested Subrs", "0 500 hsbw 0 0 rmoveto 1 callsubr endchar", "M 0 0 L 10 0 L 10 10|"},
        {"a self-calling Subr ends at the nesting limit, and the glyph goes on",
         "50 500 hsbw 0 callsubr 1 2 rmoveto endchar", "M 51 2|"},
        {"a Subr that calls itself five times at every level ends the glyph at the work bound",
         "50 500 hsbw 4 callsubr 1 2 rmoveto endchar", ""},
        {"flex makes two curves and no extra subpath",
         "0 500 hsbw 100 100 rmoveto 0 1 callothersubr 50 0 rmoveto 0 2 callothersubr -50 20 rmoveto 0 2 callothersubr "
         "20 10 rmoveto 0 2 callothersubr 30 0 rmoveto 0 2 callothersubr 30 0 rmoveto 0 2 callothersubr "
         "20 -10 rmoveto 0 2 callothersubr 50 -20 rmoveto 0 2 callothersubr 50 250 100 3 0 callothersubr "
         "pop pop setcurrentpoint 0 -100 rlineto closepath endchar",
         "M 100 100 C 100 120 120 130 150 130 C 180 130 200 120 250 100 L 250 0 Z|"},
        {"hint replacement runs OtherSubrs 3 and calls the Subr it names",
         "0 500 hsbw 0 0 rmoveto 2 1 3 callothersubr pop callsubr 1 1 rlineto endchar", "M 0 0 L 10 0 L 10 10 L 11 11|"},
        // The accent moves by adx + sbx - asb = 200 + 30 - 5 and sits at its own side bearing.
        {"seac", "30 600 hsbw 5 200 100 65 194 seac", "M 20 0 L 120 0|M 240 100 L 250 100|"},
        {"seac does not nest", "0 500 hsbw 0 0 0 66 194 seac", "M 15 0 L 25 0|"},
        {"seac codes outside 0 to 255", "0 500 hsbw 0 0 0 300 65 seac 0 0 0 65 -1 seac", ""},
        {"seac of a code without a charstring", "0 500 hsbw 0 0 0 66 1 seac", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t.paint(c.charstring), c.painted) << c.name;
    EXPECT_EQ(PS_Stack_Height(t.env->charstringStack), 0);
    EXPECT_EQ(PS_Stack_Height(t.env->dictStack), 2);
    // sbw records its width as hsbw does, so that show advances by it.
    t.paint("10 20 300 0 sbw endchar");
    EXPECT_EQ(t.gs()->advanceWidth, 300);
    // The accented glyph keeps the base glyph's width, as FreeType reports it.
    t.paint("30 700 hsbw 5 200 100 65 194 seac");
    EXPECT_EQ(t.gs()->advanceWidth, 600);
    EXPECT_EQ(t.gs()->sideBearingX, 20);
}

// A failing command is reported before the next byte and the run goes on; the report takes back
// only what the failing command left on the operand stack.
TEST(T1fo, ErrorsAreReportedAndTheRunGoesOn)
{
    T1 t(fixtureFont());
    const struct {
        const char *name, *charstring, *painted, *printed;
        int32_t operands; // left on the operand stack, the program's 99 included
    } cases[] = {
        {"nocurrentpoint, the stack cleared", "1 2 5 hlineto hsbw 1 2 rmoveto endchar", "|",
         ">>> Decryption-Formel ---> \x06 @\n>>> Decryption-Formel ---> \x0d @\n>>> Decryption-Formel ---> \x15 @\n", 1},
        {"callsubr of the Subrs' length: the array stays", "0 500 hsbw 5 callsubr endchar", "|",
         ">>> Decryption-Formel ---> \x0a \x88\n", 2},
        {"an invalid one-byte code", "0 500 hsbw #2 0 0 rmoveto endchar", "M 0 0|", ">** T1FO : invalid code \x02\n", 1},
        {"an invalid escape", "0 500 hsbw #12 #99 0 0 rmoveto endchar", "M 0 0|", ">*> T1FO : invalid code (\x0c,c\n", 1},
        {"the last command's error goes without a report", "5 hlineto", "", "", 1},
        {"a number cut by the end", "0 500 hsbw #255 #1", "", "", 1},
    };
    for (const auto &c : cases) {
        PS_Clear_Operand_Stack(t.env);
        PS_Push_Operand(t.env, PS_Create_Integer_Item(t.env, 99));
        PS_Init_GState(t.env, t.gs());
        testing::internal::CaptureStdout();
        const std::string painted = t.paint(c.charstring);
        std::string printed = testing::internal::GetCapturedStdout();
        std::replace(printed.begin(), printed.end(), '\0', '@');
        EXPECT_EQ(painted, c.painted) << c.name;
        EXPECT_EQ(printed, c.printed) << c.name;
        EXPECT_EQ(PS_Stack_Height(t.env->operandStack), c.operands) << c.name;
        EXPECT_EQ(PS_Stack_Height(t.env->charstringStack), 0) << c.name;
    }
}

// As PostScript operators the commands take their operands from the Type 1 argument stack.
TEST(T1fo, CommandsAsOperators)
{
    T1 t(fixtureFont());
    const ProgramCase cases[] = {
        {"hsbw", "hsbw (stackunderflow)"},
        {"callsubr", "callsubr (stackunderflow)"},
        {"(abc) eexec", "(abc) eexec (typecheck)"},
        {"eexec", "eexec (stackunderflow)"},
        {"dotsection 5", "5"},
    };
    t.check(cases);
}

// An OtherSubrs procedure that shows the glyph calling it enters T1FO again and again: the
// nesting ends at a bound, and the show returns.
TEST(T1fo, ReenteringOtherSubrsEnd)
{
    T1FontText font;
    font.otherSubrs = "[ {} {} {} { pop 3 } { 0 0 moveto (R) show } ]";
    font.glyphs["R"] = "0 500 hsbw 0 4 callothersubr 0 0 rmoveto 1 0 rlineto endchar";
    T1 t(font);
    capturedPaths().clear();
    t.run("0 0 moveto (R) show");
    EXPECT_EQ(PS_Stack_Height(t.env->execStack), 0);
    EXPECT_EQ(PS_Stack_Height(t.env->dictStack), 2);
    const auto fills = std::count(capturedPaths().begin(), capturedPaths().end(), '|');
    EXPECT_GT(fills, 10);
    EXPECT_LT(fills, 40);
}

// Random bytes as charstrings, and as Subrs that the glyph calls: reports, never a crash.
TEST(T1fo, RandomCharstringsEndQuietly)
{
    T1FontText font = fixtureFont();
    std::mt19937 random(113);
    std::vector<std::string> noise;
    for (int i = 0; i < 200; ++i) {
        std::string s;
        const int n = int(random() % 60);
        for (int k = 0; k < n; ++k)
            s += char(random() % 256);
        noise.push_back(s);
    }
    T1 t(font);
    testing::internal::CaptureStdout();
    for (const std::string &bytes : noise) {
        PS_String s;
        s.append(bytes.data(), int32_t(bytes.size()));
        PS_Item *item = held(PS_Create_String_Item(t.env, s));
        PS_Item *error = nullptr;
        T1FO(t.env, item, &error);
        EXPECT_EQ(error, nullptr);
        PS_Release_Item(t.env, &item);
        EXPECT_EQ(PS_Stack_Height(t.env->charstringStack), 0);
        EXPECT_EQ(PS_Stack_Height(t.env->dictStack), 2);
    }
    testing::internal::GetCapturedStdout();
}
