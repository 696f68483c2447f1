// The printing operators: the value and type forms, stack order, and the errors.
#include "psfixtures.h"

#include "psprintops.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Runs short PostScript programs in one shared interpreter and compares, row by row, the captured
// standard output and the operand stack left behind. A failing operator shows up in the stack
// text, as its name followed by the error in parentheses.
TEST(PsPrintOps, Forms)
{
    Programs s;
    const std::string file = processScratch() + "/psprintops.ps";
    // The temporary stream closes at the end of this statement, so the file exists with its
    // content before the row with the file operator opens it.
    std::ofstream(file) << "1";
    // In these rows = writes the text of a value in parentheses, while == writes a type name for a
    // dictionary, file or save object and nothing for 42, (abc) or [1].
    const struct {
        std::string program;
        const char *printed, *stack;
    } cases[] = {
        {"42 =", "(42)\n", ""},
        {"1.5 = 0.1 = 1e20 = -2.5e-7 =", "(1.5)\n(0.1)\n(1e+20)\n(-2.5e-07)\n", ""},
        {"true = false =", "( TRUE)\n(FALSE)\n", ""},
        {"(abc) = /abc = /abc cvx =", "(abc)\n(abc)\n(abc)\n", ""},
        {"[1] = 1 dict = null = mark =", "(-nonstringval-)\n(-nonstringval-)\n(-nonstringval-)\n(-nonstringval-)\n", ""},
        {"1 (a) /b stack", "(1)\n(a)\n(b)\n", "1 (a) /b"},
        {"userdict == 42 == (abc) == [1] ==", "-dicttype-\n", ""},
        {"(" + file + ") (r) file ==", "-filetype-\n", ""},
        {"save ==", " $$$$  VM Save called \n-savetype-\n", ""},
        {"userdict 1 (x) pstack", "-dicttype-\n", "-dict- 1 (x)"},
        {"stack pstack", "", ""},
        {"(abc) print (de) print", "abcde", ""},
        {"true echo", "", ""},
        {"=", "", "= (stackunderflow)"},
        {"==", "", "== (stackunderflow)"},
        {"1 print", "", "1 print (typecheck)"},
        {"print", "", "print (stackunderflow)"},
        {"1 echo", "", "1 echo (typecheck)"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        const std::string stack = s.run(c.program);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.program;
        EXPECT_EQ(stack, c.stack) << c.program;
    }
    testing::internal::CaptureStdout();
    // Called directly with the stack item itself, a type form that no row above reaches.
    PS_Print_Type_Form(s.env->operandStack, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-stacktype-\n");
    std::remove(file.c_str());
}
