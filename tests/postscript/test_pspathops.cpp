// The path queries and the clip path as programs: boxes of lines, curves and arcs, the order of
// pathforall and what it refuses, reversepath, clippath, clip and charpath, and subpaths of a
// million segments.
#include "psfixtures.h"

#include "psdict.h"
#include "pspath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int subpathsOf(const PS_Subpath *p)
{
    int n = 0;
    for (; p; p = p->next)
        ++n;
    return n;
}

int segmentsOf(const PS_Subpath *p)
{
    int n = 0;
    for (const PS_Segment *g = p ? p->segments : nullptr; g; g = g->next)
        ++n;
    return n;
}

std::string linetos(int n)
{
    return "newpath 0 0 moveto " + std::to_string(n) + " { 1 0 rlineto } repeat ";
}

} // namespace

TEST(PsPathOps, Cases)
{
    Programs s;
    const ProgramCase cases[] = {
        {"newpath 10 10 moveto 20 30 lineto pathbbox", "10r 10r 20r 30r"},
        {"newpath 10 10 moveto pathbbox", "0r 0r 0r 0r"},
        {"newpath 0 0 moveto 0 100 100 100 100 0 curveto pathbbox", "0r 0r 100r 100r"},
        {"2 2 scale newpath 10 10 moveto 20 30 lineto pathbbox", "10r 10r 20r 30r"},
        {"newpath 10 10 moveto 20 30 lineto 50 50 moveto 60 5 lineto pathbbox", "10r 5r 60r 50r"},
        {"newpath pathbbox", "pathbbox (nocurrentpoint)"},
        {"newpath 1 2 moveto 3 4 lineto { } { } { } { } pathforall", "1r 2r 3r 4r"},
        // Every coordinate is pushed first; the procedures run last segment first.
        {"newpath 1 2 moveto 3 4 lineto { (m) } { (l) } { (c) } { (z) } pathforall", "1r 2r 3r 4r (l) (m)"},
        {"newpath 0 0 moveto 1 2 3 4 5 6 curveto { } { } { (c) } { } pathforall", "0r 0r 1r 2r 3r 4r 5r 6r (c)"},
        // Only the current subpath: after closepath, the trailing one of one moveto.
        {"newpath 1 2 moveto 3 4 lineto closepath { (m) } { } { } { (z) } pathforall", "1r 2r (m)"},
        {"2 2 scale newpath 1 2 moveto { } { } { } { } pathforall", "1r 2r"},
        {"{ } { } { } pathforall", "{} {} {} pathforall (stackunderflow)"},
        {"newpath { } { } { } { } pathforall", "{} {} {} {} pathforall (nocurrentpoint)"},
        {"newpath 1 1 moveto { } [ ] { } { } pathforall", "{} [] {} {} pathforall (typecheck)"},
        {"newpath 1 1 moveto { } { } { } 5 pathforall", "{} {} {} 5 pathforall (typecheck)"},
        // The records keep their own points: the moveto that began the subpath comes last.
        {"newpath 0 0 moveto 10 0 lineto 10 10 lineto reversepath { (m) } { (l) } { } { } pathforall",
         "10r 10r 10r 0r 0r 0r (m) (l) (l)"},
        {"newpath reversepath 1", "1"},
        {"clippath pathbbox", "0r 0r 612r 792r"},
        {"100 200 moveto clippath { } { } { } { } pathforall", "100r 200r"},
        {"initclip clippath pathbbox", "0r 0r 0r 0r"},
        {"flattenpath strokepath newpath 1 1 moveto 2 2 lineto flattenpath strokepath pathbbox", "1r 1r 2r 2r"},
        {"newpath 10 10 moveto (abc) true charpath", "(abc) show (invalidfont)"},
        {"newpath (abc) true charpath", "(abc) true charpath (nocurrentpoint)"},
        {"newpath 1 1 moveto true (abc) charpath", "true (abc) charpath (typecheck)"},
    };
    s.check(cases);
}

TEST(PsPathOps, ArcsAreBoxedByTheirEndsAndCentreWithAWarning)
{
    Programs s;
    testing::internal::CaptureStdout();
    const std::string box = s.run("newpath 50 50 10 0 90 arc 100 100 5 0 90 arc pathbbox");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(box, "50r 50r 105r 105r");
    const std::string warning = ">>> Achtung : pathbbox mit arc ist noch nicht vollst\xe4ndig\n";
    EXPECT_EQ(printed, warning + warning);
    testing::internal::CaptureStdout();
    const std::string listed = s.run("newpath 50 50 10 0 90 arc { } { } { } { } pathforall");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ">>> Achtung : pathforall mit arc ist nicht eingebaut\n");
    EXPECT_EQ(listed, "60r 50r");
}

TEST(PsPathOps, ClipPaths)
{
    Programs s;
    // After start-up: the page rectangle, and a subpath of one moveto at the current point.
    s.run("clippath");
    PS_GState *gs = PS_Current_GState(s.env);
    ASSERT_EQ(subpathsOf(gs->path), 2);
    EXPECT_EQ(segmentsOf(gs->path), 5);
    EXPECT_EQ(segmentsOf(gs->path->next), 1);
    EXPECT_EQ(gs->currentSubpath, gs->path->next);
    s.run("initclip clippath");
    gs = PS_Current_GState(s.env);
    EXPECT_EQ(subpathsOf(gs->path), 1);
    EXPECT_EQ(segmentsOf(gs->path), 1);
    // clip twice keeps both paths, the newer first, before the page rectangle.
    PS_Function_initgraphics(s.env);
    s.run("newpath 0 0 moveto 10 0 lineto clip newpath 5 5 moveto 20 20 lineto clip");
    gs = PS_Current_GState(s.env);
    ASSERT_EQ(subpathsOf(gs->clipPath), 3);
    EXPECT_EQ(gs->clipPath->segments->x, 5);
    EXPECT_EQ(gs->clipPath->next->segments->next->line.ex, 10);
    EXPECT_EQ(segmentsOf(gs->clipPath->next->next), 5);
    // The current path stays; an empty path leaves the clip path as it is.
    EXPECT_EQ(subpathsOf(gs->path), 1);
    s.run("newpath clip eoclip");
    EXPECT_EQ(subpathsOf(PS_Current_GState(s.env)->clipPath), 3);
}

TEST(PsPathOps, ReversepathKeepsTheRecords)
{
    Programs s;
    s.run("newpath 0 0 moveto 1 1 lineto 5 5 moveto 10 0 lineto 10 10 lineto reversepath");
    const PS_GState *gs = PS_Current_GState(s.env);
    const PS_Segment *g = gs->currentSubpath->segments;
    ASSERT_EQ(segmentsOf(gs->currentSubpath), 3);
    EXPECT_EQ(g->kind, PS_SEG_LINETO);
    EXPECT_EQ(g->x, 10);
    EXPECT_EQ(g->y, 0);
    EXPECT_EQ(g->line.ey, 10);
    EXPECT_EQ(g->next->line.ex, 10);
    EXPECT_EQ(g->next->next->kind, PS_SEG_MOVETO);
    EXPECT_EQ(gs->lastSegment, g->next->next);
    // The other subpath is not touched.
    EXPECT_EQ(gs->path->segments->kind, PS_SEG_MOVETO);
    EXPECT_EQ(gs->path->segments->next->line.ex, 1);
}

// Without fill in systemdict charpath runs nothing; with it, fill's function is back afterwards.
TEST(PsPathOps, CharpathLeavesFillAsItFoundIt)
{
    Programs s;
    PS_Item *fill = PS_Dict_Get(s.env->systemdict, PS_String("fill"));
    ASSERT_NE(fill, nullptr);
    const PS_Operator_Function before = fill->function;
    s.run("newpath 10 10 moveto (abc) true charpath");
    EXPECT_EQ(fill->function, before);
    PS_Item *key = held(PS_Create_Name_Item(s.env, PS_String("fill")));
    PS_Item *e = PS_Dict_Remove(s.env, s.env->systemdict, key);
    PS_Release_Item(s.env, &e);
    PS_Release_Item(s.env, &key);
    EXPECT_EQ(s.run("newpath 10 10 moveto (abc) false charpath"), "(abc)");
    EXPECT_EQ(segmentsOf(PS_Current_GState(s.env)->path), 1);
    PS_Release_Item(s.env, &fill);
}

// pathforall refuses a subpath whose coordinates or procedures the stacks cannot hold, with its
// operands back; a million segments pass through reversepath, pathbbox and pathforall.
TEST(PsPathOps, LongSubpaths)
{
    Programs s;
    const struct {
        int segments;
        bool fits;
        const char *count;
    } cases[] = {
        {3, true, "8"},
        {200, true, "402"},
        // 261 procedures would pass the exec stack's 250, 2002 coordinates the operand stack's 2000.
        {260, false, "6"},
        {1000, false, "6"},
    };
    for (const auto &c : cases) {
        const std::string r = s.run(linetos(c.segments) + "{ } { } { } { } pathforall count");
        EXPECT_EQ(r.substr(r.rfind(' ') + 1), c.count) << c.segments;
        EXPECT_EQ(r.find("(limitcheck)") == std::string::npos, c.fits) << c.segments;
    }
    // Operands already on the stack leave no room for 62 coordinates.
    const std::string full = s.run("1950 { 0 } repeat " + linetos(30) + "{ } { } { } { } pathforall count");
    EXPECT_EQ(full.substr(full.rfind(' ') + 1), "1956");
    EXPECT_NE(full.find("(limitcheck)"), std::string::npos);
    EXPECT_EQ(s.run(linetos(1000000) + "reversepath pathbbox { } { } { } { } pathforall"),
              "0r 0r 1e+06r 0r {} {} {} {} pathforall (limitcheck)");
    const PS_GState *gs = PS_Current_GState(s.env);
    EXPECT_EQ(gs->currentSubpath->segments->line.ex, 1000000);
    EXPECT_EQ(gs->lastSegment->kind, PS_SEG_MOVETO);
}

namespace {

int64_t stepsLeft = 0;
PS_Environment *budgeted = nullptr;
void countStep()
{
    if (--stepsLeft < 0)
        PS_Halt(budgeted);
}

} // namespace

// Every clip adds the path to the clip path, and gsave and clippath copy it whole: loops of
// them copy ever longer paths, which counts against a conversion's step budget, so they end.
TEST(PsPathOps, ClipLoopsEndWithTheBudget)
{
    Programs s;
    for (const char *program : {"newpath 0 0 moveto 1 1 lineto { clip gsave grestore } loop",
                                "newpath 0 0 moveto 1 1 lineto { clip clippath } loop",
                                "newpath 0 0 moveto 1 1 lineto { clip initclip clip } loop"}) {
        budgeted = s.env;
        stepsLeft = 300000;
        s.env->stepHook = countStep;
        s.run(program);
        EXPECT_EQ(s.env->halted, 1) << program;
        EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0) << program;
        s.env->stepHook = nullptr;
        s.env->halted = 0;
        PS_Reset(&s.env);
        registerErrorNames(s.env);
    }
}
