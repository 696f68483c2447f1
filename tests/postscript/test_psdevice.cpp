// The image, page and device operators, which paint nothing, and the five kinds of execution
// steps, each as program text in a started environment.
#include "psfixtures.h"

#include "psoperators.h"
#include "pspath.h"

#include <cstdio>
#include <string>

TEST(PsDevice, ImagesAreReadAndDropped)
{
    Started s;
    registerErrorNames(s.env);
    const struct Case {
        const char *name, *program, *stack;
        int rows; // lines the operator printed, 0 when none
    } cases[] = {
        {"height 0 runs proc never", "7 10 0 8 [1 0 0 1 0 0] { /ran } image", "7", 1},
        {"proc runs once a row and its data goes", "10 3 8 [1 0 0 1 0 0] { 5 (row) } image", "5 5 5", 1},
        {"imagemask takes a boolean", "10 2 true [1 0 0 1 0 0] { (row) } imagemask", "", 1},
        {"a literal proc is a typecheck, left on top",
         "10 1 8 [1 0 0 1 0 0] [(x)] image", "10 1 8 [1 0 0 1 0 0] [(x)] image (typecheck)", 0},
        {"too few operands", "[1 0 0 1 0 0] { } image", "[1 0 0 1 0 0] {} image (stackunderflow)", 0},
        {"bits of the wrong type", "10 1 (8) [1 0 0 1 0 0] { } image", "10 1 (8) [1 0 0 1 0 0] {} image (typecheck)",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.run(c.program), c.stack);
        const std::string out = testing::internal::GetCapturedStdout();
        const bool mask = std::string(c.program).find("imagemask") != std::string::npos;
        EXPECT_EQ(out, c.rows ? (mask ? ">>> PS_Op_imagemask --> imagemask-data ignored !!!\n"
                                      : ">> PS_Op_image --> image-data ignored !!!\n")
                              : "");
        EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0);
    }
}

TEST(PsDevice, PagesAndDevices)
{
    Started s;
    // Nothing to do, and no operand popped.
    EXPECT_EQ(s.run("1 2 erasepage copypage banddevice framedevice renderbands"), "1 2");
    // nulldevice: the identity as CTM and inverse.
    s.run("2 3 scale 10 20 translate nulldevice");
    const PS_GState *gs = PS_Current_GState(s.env);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(gs->CTM[i], identity[i]) << i;
        EXPECT_EQ(gs->inverseCTM[i], identity[i]) << i;
    }
    // showpage re-initialises the graphics state and the painted-box limits.
    s.env->BoundingBox[0] = 5;
    EXPECT_EQ(s.run("0.5 setgray 4 setlinewidth 0 0 moveto showpage currentlinewidth currentgray"), "1r 0r");
    EXPECT_FLOAT_EQ(s.env->BoundingBox[0], 3.37e38f);
    EXPECT_EQ(PS_Current_GState(s.env)->path, nullptr);
    // The built-in painting operators only discard the path.
    EXPECT_EQ(s.run("0 0 moveto 5 5 lineto fill { currentpoint } stopped"), "true");
    // Without an environment two of them say so.
    testing::internal::CaptureStdout();
    PS_Function_erasepage(nullptr);
    PS_Function_showpage(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "(PS_Image_Operator PS_Function_erasepage) Envirnoment ist NIL\n(PS_Setup : showpage) Environment NIL !!\n");
}

TEST(PsExec, StepsOfEachKind)
{
    Started s;
    registerErrorNames(s.env);
    const struct {
        const char *name, *program, *stack;
    } cases[] = {
        {"a procedure inside a procedure is pushed, not run", "{1 {2} 3} exec", "1 {2} 3"},
        {"a literal array through exec lands once on the operands", "[4 5] exec count", "[4 5] 1"},
        {"a string of tokens runs them", "(1 2 add) cvx exec", "3"},
        {"an undefined name stays and raises undefined", "nosuchname", "nosuchname (undefined)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.run(c.program), c.stack);
        EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0);
    }
    // A file whose last token ends at its end: the token runs, then the file is popped.
    char name[] = "/tmp/kyvstepXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    std::fputs("6 7 add", f);
    std::fclose(f);
    EXPECT_EQ(s.run(std::string("(") + name + ") run"), "13");
    EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0);
    std::remove(name);
}
