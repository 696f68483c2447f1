// save and restore bring back the graphics state only; vmstatus answers zeros.
#include "psfixtures.h"

#include "pspath.h"
#include "pspathops.h"
#include "pssaveops.h"
#include "psopshared.h"

#include <gtest/gtest.h>

#include <string>

TEST(PsSaveOps, Cases)
{
    Programs s;
    const struct {
        const char *program, *printed, *stack;
    } cases[] = {
        {"save type", " $$$$  VM Save called \n", ""},
        // The CTM comes back, the path is emptied, a definition made in between stays.
        {"2 2 scale save /s exch def 5 5 scale 10 10 moveto /x 5 def s restore 1 1 transform x "
         "{ currentpoint } stopped",
         " $$$$  VM Save called \n $$$$  VM Restore called \n", "2r 2r 5 true"},
        // One save object given to restore twice brings the same state back each time.
        {"/d 1 dict def 3 3 scale d /s save put 5 5 scale d /s get restore 1 1 transform "
         "7 7 scale d /s get restore 1 1 transform",
         " $$$$  VM Save called \n $$$$  VM Restore called \n $$$$  VM Restore called \n", "3r 3r 3r 3r"},
        {"1 restore", " $$$$  VM Restore called \n", "1 restore (typecheck)"},
        {"userdict restore", " $$$$  VM Restore called \n", "-dict- restore (typecheck)"},
        {"restore", " $$$$  VM Restore called \n", "restore (stackunderflow)"},
        {"vmstatus", "", "0 0 0"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        const std::string stack = s.run(c.program);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.program;
        EXPECT_EQ(stack, c.stack) << c.program;
        PS_Function_initgraphics(s.env);
    }
}

// restore leaves the gsave stack alone and gives the environment one new state.
TEST(PsSaveOps, RestoreReplacesOnlyTheCurrentState)
{
    Programs s;
    testing::internal::CaptureStdout();
    s.run("gsave save gsave restore");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(PS_Stack_Height(s.env->gstateStack), 2);
    EXPECT_EQ(PS_Item_Refs(s.env->currentGState), 1);
    EXPECT_EQ(PS_Current_GState(s.env)->path, nullptr);
    EXPECT_EQ(PS_Current_GState(s.env)->clipPath, nullptr);
}

// On a full operand stack the operators that push refuse before they change anything: a push
// onto the full stack would be dropped and the program would run on with fewer results.
TEST(PsSaveOps, FullOperandStackRefusesResults)
{
    Programs s;
    s.run("newpath 1 1 moveto 2 2 lineto");
    PS_Item *zero = held(PS_Create_Integer_Item(s.env, 0));
    const struct {
        const char *name;
        PS_Operator_Function f;
        int room;
    } cases[] = {
        {"vmstatus", PS_Function_vmstatus, 2},
        {"save", PS_Function_save, 0},
        {"pathbbox", PS_Function_pathbbox, 3},
    };
    for (const auto &c : cases) {
        PS_Clear_Operand_Stack(s.env);
        while (PS_Operand_Room(s.env, c.room + 1))
            PS_Push_Operand(s.env, zero);
        const int32_t height = PS_Stack_Height(s.env->operandStack);
        // save prints its line first.
        testing::internal::CaptureStdout();
        PS_Item *e = c.f(s.env);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(errorName(s.env, e), "stackoverflow") << c.name;
        EXPECT_EQ(PS_Stack_Height(s.env->operandStack), height) << c.name;
        EXPECT_EQ(PS_Get_Operand(s.env, 1), zero) << c.name;
    }
    PS_Clear_Operand_Stack(s.env);
    PS_Release_Item(s.env, &zero);
}

// grestore brings back the whole state gsave saved, whatever changed in between: the path (its
// current point and last segment too), the clipping path, the dash, the transfer, the colour,
// the line width and the CTM; the saved copy shares no path with the state that goes on.
TEST(PsSaveOps, GrestoreBringsBackWhatGsaveSaved)
{
    Programs s;
    const ProgramCase cases[] = {
        {"0 0 moveto 5 5 lineto gsave 9 9 lineto 20 20 moveto grestore pathbbox", "0r 0r 5r 5r"},
        {"0 0 moveto 5 5 lineto gsave grestore 7 3 lineto currentpoint pathbbox", "7r 3r 0r 0r 7r 5r"},
        {"0 0 moveto 5 5 lineto gsave newpath grestore closepath currentpoint", "0r 0r"},
        {"newpath gsave 3 3 moveto grestore { currentpoint } stopped", "true"},
        // Each clip adds its path to the clipping path, which starts as the page.
        {"700 800 moveto 900 900 lineto closepath clip newpath gsave initclip grestore clippath pathbbox",
         "0r 0r 900r 900r"},
        {"gsave 700 800 moveto 900 900 lineto closepath clip grestore clippath pathbbox", "0r 0r 612r 792r"},
        {"[3 1] 2 setdash gsave [] 0 setdash grestore currentdash", "[3 1] 2r"},
        {"{ 1 exch sub } settransfer gsave { } settransfer grestore currenttransfer", "{1 exch sub}"},
        {"0.25 0.5 0.75 setrgbcolor 4 setlinewidth gsave 1 setgray 1 setlinewidth grestore currentrgbcolor "
         "currentlinewidth",
         "0.25r 0.5r 0.75r 4r"},
        {"2 2 scale gsave 3 3 scale grestore 1 1 transform", "2r 2r"},
    };
    s.check(cases);
}
