// The font dictionary operators in a scratch working folder, where .findfont looks for font
// files named after a font with the extension .XDPS$OUTLINE.
#include "t1fixtures.h"

#include "psconfine.h"
#include "psfontdict.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// mk leaves a new usable Type 3 font; nb one without FontBBox.
const char *const kMakers =
    "/mk { 10 dict begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def /Encoding .StandardEncoding def "
    "/FontBBox [0 0 1 1] def /BuildChar { pop pop } def currentdict end } def "
    "/nb { 10 dict begin /FontType 1 def /FontMatrix [0.001 0 0 0.001 0 0] def /Encoding .StandardEncoding def "
    "/CharStrings 1 dict def currentdict end } def";

// Helvetica's file counts how often it runs.
const char *const kHelvetica =
    "userdict /runs known { /runs runs 1 add def } { /runs 1 def } ifelse /Helvetica mk definefont pop";

struct Fonts : FontPrograms {
    Fonts() { run(kMakers); }
};

} // namespace

TEST(FontDict, DefineScaleMakeSet)
{
    FontScratch scratch("fontdict");
    scratch.file("Helvetica.XDPS$OUTLINE", kHelvetica);
    Fonts f;
    const ProgramCase cases[] = {
        {"/K mk definefont /FontType get FontDirectory /K known", "3 true"},
        {"(S) mk definefont pop FontDirectory (S) known", "true"},
        {"5 mk definefont", "5 -dict- definefont (typecheck)"},
        {"mk definefont", "-dict- definefont (stackunderflow)"},
        {"/K findfont 12 scalefont /FontMatrix get", "[0.012r 0r 0r 0.012r 0r 0r]"},
        {"/K findfont dup 12 scalefont pop /FontMatrix get", "[0.001r 0r 0r 0.001r 0r 0r]"},
        {"/K findfont 0 scalefont /FontMatrix get", "[0r 0r 0r 0r 0r 0r]"},
        {"nb 2 scalefont", "-dict- 2 scalefont (invalidfont)"},
        {"/K findfont (x) scalefont", "-dict- (x) scalefont (typecheck)"},
        // makefont writes the product into the operand's own array, which the new font shares.
        {"/K findfont [2 0 0 2 0 0] dup 3 1 roll makefont /FontMatrix get dup 3 1 roll eq exch",
         "true [0.002r 0r 0r 0.002r 0r 0r]"},
        {"/K findfont [1 2 3] makefont", "-dict- [1 2 3] makefont (rangecheck)"},
        {"5 dict [1 0 0 1 0 0] makefont", "-dict- [1r 0r 0r 1r 0r 0r] makefont (typecheck)"},
        {"currentfont", "?"},
        {"/K findfont setfont currentfont /FontType get", "3"},
        {"5 setfont", "5 setfont (typecheck)"},
        {"FontDirectory type", "dicttype"},
        // A font without FontBBox fails the check, however complete it is otherwise.
        {"/NB nb definefont pop /NB findfont", "/NB findfont (invalidfont)"},
        {"5 findfont", "5 findfont (typecheck)"},
        {"/E255 mk dup /Encoding 255 array put definefont pop /E255 findfont", "/E255 findfont (invalidfont)"},
        {"/T4 mk dup /FontType 4 put definefont pop /T4 findfont", "/T4 findfont (invalidfont)"},
        {"/B3 10 dict begin /FontType 3 def /FontMatrix [1 0 0 1 0 0] def /Encoding .StandardEncoding def "
         "/FontBBox [0 0 1 1] def currentdict end definefont pop /B3 findfont", "/B3 findfont (invalidfont)"},
    };
    f.check(cases);
    EXPECT_EQ(text(f.env->currentFontName), "B3");
}

TEST(FontDict, DefinefontFillsTheDirectory)
{
    Fonts f;
    const PS_Dict *d = f.env->FontDirectory->value.dict;
    f.run("0 1 " + std::to_string(d->capacity - d->used - 1) + " { 10 string cvs mk definefont pop } for");
    const ProgramCase cases[] = {
        {"/New mk definefont", "/New -dict- definefont (dictfull)"},
        // A key already there needs no new slot.
        {"(7) mk definefont /FontType get", "3"},
    };
    f.check(cases);
}

// The search, the Helvetica fallback and its copy, aliases, and the bounds on nesting.
TEST(FontDict, FindfontSearchesFilesAndFallsBack)
{
    FontScratch scratch("fontdict");
    scratch.file("Helvetica.XDPS$OUTLINE", kHelvetica);
    scratch.file("Mono.XDPS$OUTLINE", "/Other mk definefont pop");
    scratch.file("Typewriter.XDPS$OUTLINE", "/Courier2 mk definefont pop");
    scratch.file("Self.XDPS$OUTLINE", "/Self findfont pop");
    scratch.file("evil.XDPS$OUTLINE", "/ran true def /evil mk definefont pop");
    Fonts f;
    const ProgramCase cases[] = {
        // The fallback runs Helvetica's file once and keeps the copy under the asked name.
        {"/Nope findfont /FontType get runs FontDirectory /Nope known", "3 1 true"},
        {"/Nope findfont pop /Helvetica findfont pop runs", "1"},
        {"/Nope findfont FontDirectory /Helvetica get eq", "false"},
        // An alias to a file that does not define the name is restored, then the fallback
        // replaces it with its copy.
        {"FontDirectory /Courier (Mono) put /Courier findfont pop FontDirectory dup /Courier get type exch /Other known",
         "dicttype true"},
        {"FontDirectory /Courier2 (Typewriter) put /Courier2 findfont /FontType get", "3"},
        // An EPS names fonts, not folders: only the last part of a name is searched for.
        {"userdict /ran known (../../evil) findfont pop userdict /ran known", "false true"},
    };
    f.check(cases);
    // A font file that asks for itself ends at the nesting bound, and the fallback then serves.
    f.run("/Self findfont");
    EXPECT_EQ(PS_Stack_Height(f.env->execStack), 0);
    EXPECT_EQ(f.run("FontDirectory /Self get /FontType get"), "3");
}

TEST(FontDict, FindfontWithoutHelvetica)
{
    FontScratch scratch("fontdict");
    scratch.file("Mono.XDPS$OUTLINE", "/Other mk definefont pop");
    Fonts f;
    const ProgramCase cases[] = {
        {"/Helvetica findfont", "/Helvetica findfont (ioerror)"},
        // The failed fallback leaves what its own attempt left.
        {"/Nope findfont", "/Helvetica findfont /Nope findfont (undefined)"},
        {"FontDirectory /Courier (Mono) put /Courier findfont pop pop pop pop pop FontDirectory /Courier get",
         "(Mono)"},
        // An alias of the fallback name to a missing file falls back once, not without end.
        {"FontDirectory /Helvetica (Missing) put /X findfont", "/Helvetica findfont /X findfont (undefined)"},
    };
    f.check(cases);
    mkdir((scratch.dir + "/sub").c_str(), 0777);
    scratch.file("evil.XDPS$OUTLINE", "/ran true def /evil mk definefont pop");
    ASSERT_EQ(chdir((scratch.dir + "/sub").c_str()), 0);
    // A name that climbs out of the working folder or names another folder reaches no file there.
    EXPECT_EQ(f.run("(../evil) findfont pop pop pop pop pop userdict /ran known"), "false");
    EXPECT_EQ(f.run("(" + scratch.dir + "/evil) findfont pop pop pop pop pop userdict /ran known"), "false");
}

// A confined drawing may run the font files the search finds in the working folder, and no
// other file there.
TEST(FontDict, ConfinedDrawingsReadOnlyTheFontFilesFound)
{
    FontScratch scratch("fontdict");
    scratch.file("Helvetica.XDPS$OUTLINE", kHelvetica);
    scratch.file("Times.Roman", "/ran true def /Times mk definefont pop");
    scratch.file("other.PS", "/ran true def");
    mkdir((scratch.dir + "/drawings").c_str(), 0777);
    const std::string drawing = scratch.file("drawings/x.eps", "%!PS");
    // A font file of the folder that links to one elsewhere, named as a font file is.
    mkdir((scratch.dir + "/elsewhere").c_str(), 0777);
    scratch.file("elsewhere/Other.XDPS$OUTLINE", "/ran true def /Secret mk definefont pop");
    ASSERT_EQ(symlink("elsewhere/Other.XDPS$OUTLINE", (scratch.dir + "/Secret.XDPS$OUTLINE").c_str()), 0);
    Fonts f;
    PS_Confine_Files(f.env, drawing.c_str());
    const ProgramCase cases[] = {
        {"/Helvetica findfont /FontType get", "3"},
        {"(other.PS) run", "(other.PS) run (invalidfileaccess)"},
        // A font name with an extension of its own is refused by its path before its file is
        // looked for: only font files run, and the fallback stands in.
        {"(Times.Roman) findfont /FontType get userdict /ran known", "3 false"},
        // The link is judged by where it leads, and the fallback stands in.
        {"/Secret findfont /FontType get userdict /ran known", "3 false"},
    };
    std::string printed;
    for (const ProgramCase &c : cases) {
        testing::internal::CaptureStdout();
        const std::string stack = f.run(c.program);
        printed += testing::internal::GetCapturedStdout();
        EXPECT_EQ(stack, c.stack) << c.program;
    }
    PS_Confine_Files(f.env, nullptr);
    EXPECT_NE(printed.find("refused to the imported drawing: \"other.PS\"\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("refused to the imported drawing: \"" + scratch.dir + "/Times.Roman\"\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("[WARNING] file access refused to the imported drawing: \"" + scratch.dir +
                           "/Secret.XDPS$OUTLINE\"\n"),
              std::string::npos)
        << printed;
}
