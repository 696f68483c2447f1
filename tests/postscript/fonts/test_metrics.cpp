// stringwidth in Type 1 and Type 3 fonts, the width a charstring declares, and the metrics and
// cache operators.
#include "t1fixtures.h"

#include "psmetrics.h"

namespace {

const char *const kFonts =
    // M: Type 1, A has a charstring of width 556, B and C none, D a Metrics entry of four elements.
    "/M 10 dict begin /FontType 1 def /FontMatrix [0.001 0 0 0.001 0 0] def /Encoding .StandardEncoding def "
    "/FontBBox [0 0 1 1] def /Private 2 dict def /CharStrings 2 dict def "
    "/Metrics 1 dict dup /D [10 600 0 0] put def currentdict end definefont pop "
    // Three: Type 3 whose BuildChar sets no width and fills a square.
    "/Three 10 dict begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def /Encoding .StandardEncoding def "
    "/FontBBox [0 0 1 1] def /BuildChar { pop pop 0 0 moveto 100 0 lineto 100 100 lineto closepath fill } def "
    "currentdict end definefont pop";

// The charstring goes in with an explicit length, since encoded bytes may include zeros. The two
// looked-up items must be released here; the new string item is handed to the put.
struct Metrics : FontPrograms {
    Metrics()
    {
        run(kFonts);
        PS_Item *font = PS_Dict_Get(env->FontDirectory, PS_String("M"));
        PS_Item *cs = PS_Dict_Get(font, PS_String("CharStrings"));
        const std::string bytes = t1Charstring("50 556 hsbw 0 0 rmoveto endchar");
        PS_String s;
        s.append(bytes.data(), int32_t(bytes.size()));
        PS_Item *e = PS_Dict_Put_Name(env, cs, PS_String("A"), PS_Create_String_Item(env, s));
        EXPECT_EQ(e, nullptr);
        PS_Release_Item(env, &cs);
        PS_Release_Item(env, &font);
    }
};

} // namespace

TEST(Metrics, Stringwidth)
{
    Metrics m;
    // (BC) shows that glyphs without a charstring still advance, 0.556 for the two together, and D
    // takes 600 from the second element of its Metrics array. After C++ and PostScript unescaping,
    // the string holds the four characters \101, which stringwidth itself reads as octal for 65,
    // the code of A.
    const ProgramCase cases[] = {
        {"/M findfont 12 scalefont setfont () stringwidth", "0r 12r"},
        {"/M findfont setfont (BC) stringwidth", "0.556r 1r"},
        {"/M findfont setfont (A) stringwidth", "0.556r 1r"},
        {"/M findfont setfont (D) stringwidth", "0.6r 1r"},
        {"/M findfont setfont (\\\\101) stringwidth", "0.556r 1r"},
        {"/Three findfont setfont 500 0 setcharwidth (x) stringwidth", "0.5r 1r"},
        {"/M findfont setfont 5 stringwidth", "5 stringwidth (typecheck)"},
        {"/M findfont setfont (A) noaccess stringwidth", "(A) stringwidth (invalidaccess)"},
        {"stringwidth", "stringwidth (stackunderflow)"},
    };
    m.check(cases);
}

// Measuring a Type 3 glyph paints nothing and leaves the path and the current point alone.
TEST(Metrics, Type3MeasurementPaintsNothing)
{
    Metrics m;
    capturedPaths().clear();
    m.run("/Three findfont setfont 3 4 moveto 5 6 lineto");
    // Two glyphs at the stored width of 700 must measure 1.4 without adding to this path.
    const std::string before = describePath(m.gs()->path);
    EXPECT_EQ(m.run("700 0 setcharwidth (xy) stringwidth currentpoint"), "1.4r 1r 5r 6r");
    EXPECT_EQ(describePath(m.gs()->path), before);
    EXPECT_EQ(capturedPaths(), "");
    // fill has its own function back: the square shows paint it.
    m.run("0 0 moveto (x) show");
    EXPECT_EQ(capturedPaths(), "M 0 0 L 0.1 0 L 0.1 0.1 Z M 0 0|");
}

TEST(Metrics, CharstringWidth)
{
    FontPrograms p;
    // The quotient 8125 / 9 is about 902.8 and is expected as 903. A width set by sbw is not read,
    // so 300 there gives 0, as does hsbw without operands.
    const struct {
        const char *charstring;
        float width;
    } cases[] = {
        {"32 8125 9 div hsbw", 903},
        {"50 556 hsbw 0 0 rmoveto endchar", 556},
        {"10 20 300 0 sbw 0 0 rmoveto endchar", 0},
        {"", 0},
        {"hsbw", 0},
        {"#12 #7 50 -1000 hsbw", -1000},
        {"100000 hsbw", 100000},
        {"1 2 rmoveto", 0},
    };
    for (const auto &c : cases) {
        const std::string bytes = t1Charstring(c.charstring);
        PS_String s;
        s.append(bytes.data(), int32_t(bytes.size()));
        PS_Item *item = held(PS_Create_String_Item(p.env, s));
        EXPECT_EQ(PS_Font_Charstring_Width(item), c.width) << c.charstring;
        PS_Release_Item(p.env, &item);
    }
    EXPECT_EQ(PS_Font_Charstring_Width(nullptr), 0);
}

TEST(Metrics, CacheAndWidthOperators)
{
    Metrics m;
    const ProgramCase cases[] = {
        {"cachestatus", "89572 243216 35 242 857 3038 12500"},
        {"1.5 setcachelimit", "1.5r setcachelimit (typecheck)"},
        {"100 setcachelimit 7", "7"},
        {"1 2 3 4 5 setcachedevice", "1 2 3 4 5 setcachedevice (stackunderflow)"},
        {"(w) 0 setcharwidth", "(w) 0 setcharwidth (typecheck)"},
    };
    m.check(cases);
    // The later setcharwidth replaces just the first two of the six stored values, so 3 to 6
    // survive from setcachedevice.
    m.run("1 2 3 4 5 6 setcachedevice 7 8 setcharwidth");
    const float want[6] = {7, 8, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.env->charMetrics[i], want[i]) << i;
}
