// The graphics state and the current path: the path operators on the cases of their contract,
// their errors, huge paths and failing allocations.
#include "psfixtures.h"
#include "psmatrix.h"
#include "pspath.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Holds only the kind and the start point. Where a segment ends lives in the line, curve or arc
// part of its record, so tests that care about the end read the record itself.
struct Seg {
    int kind;
    float x, y;
};

// Pushes the numbers, runs the operator, gives its error name.
std::string run(PS_Environment *env, PS_Item *(*op)(PS_Environment *), std::initializer_list<float> numbers = {})
{
    // The numbers go on from left to right, so the last one in the list ends on top of the stack,
    // as in a program text.
    for (float n : numbers)
        PS_Push_Operand(env, PS_Create_Real_Item(env, n));
    // An operator that succeeds gives the empty string here, which is why the tests compare with
    // "".
    return errorName(env, op(env));
}

// The path as subpaths of (kind, start point) lists.
std::vector<std::vector<Seg>> pathOf(PS_Environment *env)
{
    // The points are copied out, so the result stays usable after the path has been changed or
    // released.
    std::vector<std::vector<Seg>> out;
    for (PS_Subpath *sp = PS_Current_GState(env)->path; sp; sp = sp->next) {
        out.emplace_back();
        for (PS_Segment *s = sp->segments; s; s = s->next)
            out.back().push_back({s->kind, s->x, s->y});
    }
    return out;
}

std::vector<float> operands(PS_Environment *env)
{
    std::vector<float> v;
    // Depth 1 is the top, so counting down from the height lists the operands in the order they
    // were pushed. They are only read, and callers clear the stack themselves afterwards.
    for (int d = PS_Stack_Height(env->operandStack); d >= 1; --d)
        v.push_back(PS_Number_Value(PS_Get_Operand(env, d)));
    return v;
}

struct PathFixture : EnvFixture {
    PathFixture() { registerErrorNames(env); }
    // Asks the environment for the current state at each call instead of keeping a pointer.
    PS_GState *gs() { return PS_Current_GState(env); }
};

} // namespace

TEST(PsPath, NewStateAndClipPath)
{
    PathFixture f;
    PS_GState *gs = f.gs();
    EXPECT_EQ(gs->lineWidth, 1);
    EXPECT_EQ(gs->miterLimit, 10);
    EXPECT_EQ(gs->screenFrequency[3], 60);
    EXPECT_EQ(gs->procedures[0], gs->procedures[3]);
    // One procedure item fills all the slots, and each of the four holds its own reference.
    EXPECT_EQ(PS_Item_Refs(gs->procedures[0]), 4);
    EXPECT_EQ(gs->procedures[0]->executable, 1);
    ASSERT_NE(gs->clipPath, nullptr);
    EXPECT_EQ(gs->clipPath->width, 0);
    // The coordinates below are start points, so the moveto and the first lineto both show (0, 0),
    // and the closepath starts at the last corner, (0, 792).
    const int kinds[5] = {PS_SEG_MOVETO, PS_SEG_LINETO, PS_SEG_LINETO, PS_SEG_LINETO, PS_SEG_CLOSEPATH};
    const float xs[5] = {0, 0, 612, 612, 0}, ys[5] = {0, 0, 0, 792, 792};
    int i = 0;
    for (PS_Segment *s = gs->clipPath->segments; s; s = s->next, ++i) {
        // Guards the three arrays: a chain longer than five must stop the test before it reads
        // past them.
        ASSERT_LT(i, 5);
        EXPECT_EQ(s->kind, kinds[i]);
        EXPECT_EQ(s->x, xs[i]);
        EXPECT_EQ(s->y, ys[i]);
    }
    // Catches a chain that is too short, which the loop alone would let through.
    EXPECT_EQ(i, 5);
    // Initialising again gives back what the state held.
    PS_Init_GState(f.env, gs);
    // Four again and not eight: the second initialisation must not add its references on top of
    // the first ones.
    EXPECT_EQ(PS_Item_Refs(gs->procedures[0]), 4);
}

TEST(PsPath, SubpathsOfMovetoLinetoClosepath)
{
    PathFixture f;
    // The operators run in order on an empty path, each with its own operands. The path lists
    // every expected subpath by start points, and cx, cy is the current point expected at the end.
    struct Case {
        const char *what;
        std::vector<std::pair<PS_Item *(*)(PS_Environment *), std::vector<float>>> ops;
        std::vector<std::vector<Seg>> path;
        float cx, cy;
    } cases[] = {
        {"closepath leaves a subpath holding its moveto",
         {{PS_Newpath, {}}, {PS_Function_moveto, {100, 100}}, {PS_Function_lineto, {200, 100}}, {PS_Function_closepath, {}}},
         {{{PS_SEG_MOVETO, 100, 100}, {PS_SEG_LINETO, 100, 100}, {PS_SEG_CLOSEPATH, 200, 100}}, {{PS_SEG_MOVETO, 100, 100}}},
         100, 100},
        {"a second closepath adds a zero-length one",
         {{PS_Function_moveto, {0, 0}}, {PS_Function_lineto, {5, 0}}, {PS_Function_closepath, {}}, {PS_Function_closepath, {}}},
         {{{PS_SEG_MOVETO, 0, 0}, {PS_SEG_LINETO, 0, 0}, {PS_SEG_CLOSEPATH, 5, 0}},
          {{PS_SEG_MOVETO, 0, 0}, {PS_SEG_CLOSEPATH, 0, 0}},
          {{PS_SEG_MOVETO, 0, 0}}},
         0, 0},
        {"two movetos, two subpaths",
         {{PS_Function_moveto, {0, 0}}, {PS_Function_moveto, {10, 10}}},
         {{{PS_SEG_MOVETO, 0, 0}}, {{PS_SEG_MOVETO, 10, 10}}},
         10, 10},
        {"50 50 20 0 90 arc",
         {{PS_Function_arc, {50, 50, 20, 0, 90}}},
         {{{PS_SEG_MOVETO, 70, 50}, {PS_SEG_ARC, 70, 50}}},
         50, 70},
        {"rlineto and rmoveto",
         {{PS_Function_moveto, {1, 2}}, {PS_Function_rlineto, {3, 4}}, {PS_Function_rmoveto, {1, 1}}},
         {{{PS_SEG_MOVETO, 1, 2}, {PS_SEG_LINETO, 1, 2}}, {{PS_SEG_MOVETO, 5, 7}}},
         5, 7},
    };
    for (const Case &c : cases) {
        // All cases share one environment, so each has to begin by dropping the path of the one
        // before.
        PS_Newpath(f.env);
        for (const auto &op : c.ops) {
            for (float n : op.second)
                PS_Push_Operand(f.env, PS_Create_Real_Item(f.env, n));
            EXPECT_EQ(errorName(f.env, op.first(f.env)), "") << c.what;
        }
        const auto path = pathOf(f.env);
        // Sizes are asserted before the elements are compared, because the loops index the
        // expected lists by the actual sizes.
        ASSERT_EQ(path.size(), c.path.size()) << c.what;
        for (size_t i = 0; i < path.size(); ++i) {
            ASSERT_EQ(path[i].size(), c.path[i].size()) << c.what << " subpath " << i;
            for (size_t j = 0; j < path[i].size(); ++j) {
                EXPECT_EQ(path[i][j].kind, c.path[i][j].kind) << c.what << " " << i << "/" << j;
                EXPECT_NEAR(path[i][j].x, c.path[i][j].x, 1e-4) << c.what << " " << i << "/" << j;
                EXPECT_NEAR(path[i][j].y, c.path[i][j].y, 1e-4) << c.what << " " << i << "/" << j;
            }
        }
        EXPECT_EQ(f.gs()->hasCurrentPoint, 1) << c.what;
        EXPECT_NEAR(f.gs()->ux, c.cx, 1e-4) << c.what;
        EXPECT_NEAR(f.gs()->uy, c.cy, 1e-4) << c.what;
        // Each operator must take exactly its operands; a leftover would lie under those of the
        // next case.
        EXPECT_EQ(PS_Stack_Height(f.env->operandStack), 0) << c.what;
    }
    // The closing line keeps its doubles.
    PS_Newpath(f.env);
    run(f.env, PS_Function_moveto, {100, 100});
    run(f.env, PS_Function_lineto, {200, 100});
    run(f.env, PS_Function_closepath);
    // The third record after moveto and lineto. It runs from x = 200 back to x = 100, so its dx is
    // 100 - 200 = -100.
    const PS_Segment *close = f.gs()->path->segments->next->next;
    EXPECT_EQ(close->line.ex, 100);
    EXPECT_EQ(close->line.dx, -100);
}

TEST(PsPath, ArcJoinsAndErrors)
{
    PathFixture f;
    // The connecting line appears only beyond (|x| + 1) * 1e-6 of the current point.
    struct Join {
        // The arc starts at 50 + 20 = 70, where the tolerance is 71 * 1e-6, about 0.00007. A start
        // 0.00001 away gives just moveto and arc, 2 segments; one 0.001 away adds the line, 3
        // segments.
        float from;
        size_t segments;
    } joins[] = {{70.00001f, 2}, {70.001f, 3}};
    for (const Join &j : joins) {
        PS_Newpath(f.env);
        run(f.env, PS_Function_moveto, {j.from, 50});
        EXPECT_EQ(run(f.env, PS_Function_arc, {50, 50, 20, 0, 90}), "");
        EXPECT_EQ(pathOf(f.env)[0].size(), j.segments) << j.from;
    }
    PS_Newpath(f.env);
    // A radius of zero is accepted; only a negative one is a rangecheck.
    EXPECT_EQ(run(f.env, PS_Function_arc, {0, 0, 0, 0, 90}), "");
    PS_Newpath(f.env);
    EXPECT_EQ(run(f.env, PS_Function_arc, {1, 2, -1, 3, 4}), "rangecheck");
    EXPECT_EQ(operands(f.env), (std::vector<float>{1, 2, -1, 3, 4}));
    PS_Clear_Operand_Stack(f.env);
    // The refused arc must not have begun a subpath either.
    EXPECT_EQ(f.gs()->path, nullptr);

    // arcn is arc with the other orientation.
    EXPECT_EQ(run(f.env, PS_Function_arcn, {50, 50, 20, 0, 90}), "");
    const PS_Segment *a = f.gs()->lastSegment;
    ASSERT_EQ(a->kind, PS_SEG_ARC);
    // O is 0 for arcn and 1 for a counterclockwise arc. The angles stay in the order given and are
    // not swapped to express the direction.
    EXPECT_EQ(a->arc.O, 0);
    EXPECT_EQ(a->arc.P1, 0);
    EXPECT_EQ(a->arc.P2, 90);
    EXPECT_EQ(a->arc.R1, 20);
    EXPECT_EQ(a->arc.R4, 20);

    // Huge and infinite angles: no normalisation, no crash.
    for (float angle : {1e30f, -1e30f, INFINITY}) {
        PS_Newpath(f.env);
        EXPECT_EQ(run(f.env, PS_Function_arc, {0, 0, 10, 0, angle}), "");
        // Exact comparison works for the infinite angle too, since infinity equals itself; an
        // angle turned into NaN on the way would fail here.
        EXPECT_EQ(f.gs()->lastSegment->arc.P2, angle);
    }
    // Operators that need a current point leave their operands.
    PS_Newpath(f.env);
    struct NoPoint {
        PS_Item *(*op)(PS_Environment *);
        // As many operands as the operator takes, so that the missing current point is the only
        // thing wrong and no stackunderflow can hide it.
        int count;
    } nopoints[] = {{PS_Function_lineto, 2},  {PS_Function_rlineto, 2}, {PS_Function_rmoveto, 2},
                    {PS_Function_curveto, 6}, {PS_Function_rcurveto, 6}, {PS_Function_arcto, 5},
                    {PS_Function_currentpoint, 0}};
    for (const NoPoint &n : nopoints) {
        std::vector<float> numbers(size_t(n.count), 1.0f);
        for (float v : numbers)
            PS_Push_Operand(f.env, PS_Create_Real_Item(f.env, v));
        EXPECT_EQ(errorName(f.env, n.op(f.env)), "nocurrentpoint");
        EXPECT_EQ(PS_Stack_Height(f.env->operandStack), n.count);
        PS_Clear_Operand_Stack(f.env);
    }
    // With a current point set, the two failures that follow can come only from the operands.
    run(f.env, PS_Function_moveto, {0, 0});
    // The name lies below a valid number, so the check has to look past the top operand to find
    // it.
    PS_Push_Operand(f.env, PS_Create_Name_Item(f.env, PS_String("x")));
    PS_Push_Operand(f.env, PS_Create_Real_Item(f.env, 1));
    EXPECT_EQ(errorName(f.env, PS_Function_lineto(f.env)), "typecheck");
    EXPECT_EQ(PS_Stack_Height(f.env->operandStack), 2);
    PS_Clear_Operand_Stack(f.env);
    EXPECT_EQ(run(f.env, PS_Function_lineto, {1}), "stackunderflow");
    PS_Clear_Operand_Stack(f.env);
}

TEST(PsPath, Arcto)
{
    PathFixture f;
    run(f.env, PS_Function_moveto, {0, 0});
    EXPECT_EQ(run(f.env, PS_Function_arcto, {100, 0, 100, 100, 10}), "");
    // The corner at (100, 0) is a right angle, so the tangent points lie 10 * tan(45°) = 10 from
    // it: (90, 0) on the incoming leg and (100, 10) on the outgoing one, left on the stack in that
    // order.
    EXPECT_EQ(operands(f.env), (std::vector<float>{90, 0, 100, 10}));
    PS_Clear_Operand_Stack(f.env);
    const auto path = pathOf(f.env);
    ASSERT_EQ(path[0].size(), 3u);
    EXPECT_EQ(path[0][1].kind, PS_SEG_LINETO);
    const PS_Segment *line = f.gs()->path->segments->next;
    EXPECT_NEAR(line->line.ex, 90, 1e-4);
    EXPECT_NEAR(line->line.ey, 0, 1e-4);
    const PS_Segment *arc = line->next;
    ASSERT_EQ(arc->kind, PS_SEG_ARC);
    EXPECT_EQ(arc->arc.O, 1);
    EXPECT_NEAR(arc->arc.Xa, 90, 1e-4);
    EXPECT_NEAR(arc->arc.Ya, 10, 1e-4);
    // Seen from the centre (90, 10), the start (90, 0) is straight below, at 270 degrees, and the
    // end (100, 10) is straight to the right, given as 0 and not as 360.
    EXPECT_NEAR(arc->arc.P1, 270, 1e-3);
    EXPECT_NEAR(arc->arc.P2, 0, 1e-3);
    EXPECT_NEAR(f.gs()->ux, 100, 1e-4);
    EXPECT_NEAR(f.gs()->uy, 10, 1e-4);

    // A right turn runs clockwise.
    PS_Newpath(f.env);
    run(f.env, PS_Function_moveto, {0, 0});
    EXPECT_EQ(run(f.env, PS_Function_arcto, {100, 0, 100, -100, 10}), "");
    EXPECT_EQ(operands(f.env), (std::vector<float>{90, 0, 100, -10}));
    EXPECT_EQ(f.gs()->lastSegment->arc.O, 0);
    PS_Clear_Operand_Stack(f.env);

    // p2 on the line beyond p1: both tangent points are p1 and no arc is made.
    PS_Newpath(f.env);
    run(f.env, PS_Function_moveto, {0, 0});
    EXPECT_EQ(run(f.env, PS_Function_arcto, {50, 0, 80, 0, 10}), "");
    EXPECT_EQ(operands(f.env), (std::vector<float>{50, 0, 50, 0}));
    PS_Clear_Operand_Stack(f.env);
    // Just the moveto and the line to (50, 0).
    EXPECT_EQ(pathOf(f.env)[0].size(), 2u);
    EXPECT_EQ(f.gs()->lastSegment->kind, PS_SEG_LINETO);

    // A zero-length leg and a negative radius fail and leave the operands.
    struct Bad {
        // In the first case p1 is the current point, in the second p2 equals p1. The third has two
        // proper legs, so only its radius can be refused.
        std::vector<float> operands;
        const char *error;
    } bads[] = {{{0, 0, 10, 10, 5}, "undefinedresult"}, {{10, 0, 10, 0, 5}, "undefinedresult"},
                {{10, 0, 10, 10, -1}, "rangecheck"}};
    for (const Bad &b : bads) {
        PS_Newpath(f.env);
        run(f.env, PS_Function_moveto, {0, 0});
        for (float v : b.operands)
            PS_Push_Operand(f.env, PS_Create_Real_Item(f.env, v));
        EXPECT_EQ(errorName(f.env, PS_Function_arcto(f.env)), b.error);
        EXPECT_EQ(operands(f.env), b.operands);
        // Only the moveto is left: a failing arcto must not have added its connecting line
        // already.
        EXPECT_EQ(pathOf(f.env)[0].size(), 1u);
        PS_Clear_Operand_Stack(f.env);
    }
}

TEST(PsPath, CurvesAndTheCtm)
{
    PathFixture f;
    run(f.env, PS_Function_moveto, {10, 10});
    EXPECT_EQ(run(f.env, PS_Function_rcurveto, {1, 0, 2, 1, 3, 3}), "");
    const PS_Segment *c = f.gs()->lastSegment;
    ASSERT_EQ(c->kind, PS_SEG_CURVETO);
    // Every point relative to (10, 10), not chained.
    EXPECT_EQ(c->curve.x1, 11);
    EXPECT_EQ(c->curve.x2, 12);
    EXPECT_EQ(c->curve.y2, 11);
    EXPECT_EQ(c->curve.x3, 13);
    EXPECT_EQ(c->curve.y3, 13);
    // x(t) = a0 + a1 t + a2 t^2 + a3 t^3 meets the end point at t = 1.
    EXPECT_DOUBLE_EQ(c->curve.ax[0] + c->curve.ax[1] + c->curve.ax[2] + c->curve.ax[3], 13);
    // The linear coefficient is 3 * (x1 - x0) = 3 * (11 - 10) = 3. The control points 10, 11, 12,
    // 13 are evenly spaced, so the sum above is 10 + 3 + 0 + 0.
    EXPECT_DOUBLE_EQ(c->curve.ax[1], 3);

    // Device space: a scale by 2 doubles the points; currentpoint answers in the new user space.
    PS_GState *gs = f.gs();
    PS_MTH_Scale3(gs->CTM, 2, 2);
    // The test changes the CTM directly, so it must renew the inverse itself; currentpoint needs
    // it to get back to user space.
    PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
    run(f.env, PS_Function_lineto, {20, 30});
    EXPECT_EQ(gs->lastSegment->line.ex, 40);
    EXPECT_EQ(gs->lastSegment->line.ey, 60);
    // This sets the scale to 4 and does not multiply it by the earlier 2: the device point (40,
    // 60) then reads as (10, 15), where a factor of 8 would give (5, 7.5).
    PS_MTH_Scale3(gs->CTM, 4, 4);
    PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
    EXPECT_EQ(run(f.env, PS_Function_currentpoint), "");
    EXPECT_EQ(operands(f.env), (std::vector<float>{10, 15}));
}

TEST(PsPath, MillionSegmentPath)
{
    PathFixture f;
    run(f.env, PS_Function_moveto, {0, 0});
    for (int i = 1; i <= 1000000; ++i) {
        PS_Push_Operand(f.env, PS_Create_Integer_Item(f.env, i));
        // The y values cycle through 0 to 7, and both operands are integers here, which lineto
        // must accept like reals.
        PS_Push_Operand(f.env, PS_Create_Integer_Item(f.env, i & 7));
        ASSERT_EQ(PS_Function_lineto(f.env), nullptr);
    }
    int n = 0;
    for (PS_Segment *s = f.gs()->path->segments; s; s = s->next)
        ++n;
    // A million lines and the moveto.
    EXPECT_EQ(n, 1000001);
    PS_Newpath(f.env);
    EXPECT_EQ(f.gs()->path, nullptr);
}

// Segment records are handed out from shared blocks: two paths built in turn, freed in either
// order, with records dropped from the middle of one (as the capture prunes them) and the other
// built again, keep their own points, end their chains, and give every byte back.
TEST(PsPath, PathsSharingRecordBlocksStayApart)
{
    struct Case {
        int lines;
        // Chooses which chain is released and built again while the other one stays alive.
        bool firstFreedFirst;
    };
    const Case cases[] = {{3, true}, {3, false}, {700, true}, {700, false}, {5000, true}, {5000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        EnvFixture f;
        // These chains hang on no graphics state, so the test has to free them itself.
        PS_Segment *chains[2] = {nullptr, nullptr};
        auto build = [&](int which) {
            PS_Segment **place = &chains[which];
            ASSERT_NE(PS_Add_Moveto_Segment(f.env, place, float(which), 0), nullptr);
            PS_Segment *last = *place;
            for (int i = 1; i <= c.lines; ++i) {
                // The end point carries a tag: x is the chain's offset plus i, and y is i. With at
                // most 5000 lines the ranges of the two chains never overlap, and a float holds
                // these values exactly.
                const float x = float(which * 100000 + i);
                // Every third record is a curve, so records of both kinds lie mixed in one chain.
                PS_Segment *s = i % 3 ? PS_Add_Line_Segment(f.env, &last, x - 1, 0, x, float(i))
                                      : PS_Add_Curve_Segment(f.env, &last, x - 1, 0, x, 1, x, 2, x, float(i));
                ASSERT_NE(s, nullptr);
                last = s;
            }
        };
        auto check = [&](int which, int expected) {
            int n = 0;
            for (PS_Segment *s = chains[which]; s; s = s->next, ++n) {
                if (n == 0)
                    continue;
                const float y = s->kind == PS_SEG_CURVETO ? s->curve.y3 : s->line.ey;
                const float x = s->kind == PS_SEG_CURVETO ? s->curve.x3 : s->line.ex;
                // Taking off the chain's offset must give y, as in 100002 - 100000 = 2. A record
                // overwritten by the other chain breaks this, and the test still holds for a
                // pruned chain, whose positions have shifted.
                EXPECT_EQ(x - float(which * 100000), y);
            }
            EXPECT_EQ(n, expected);
        };
        build(0);
        build(1);
        // Every second record of the first path goes back while the second one is still live.
        int kept = 1;
        // The count starts at 1 for the moveto and grows when prev steps to a survivor. With 3
        // lines, records 1 and 3 are dropped and record 2 stays, so kept ends at 2.
        for (PS_Segment *prev = chains[0]; prev && prev->next; prev = prev->next, ++kept) {
            PS_Segment *drop = prev->next;
            // The record is unlinked first, because its next pointer may not be read once it has
            // been freed.
            prev->next = drop->next;
            PS_Free_Segment(f.env, &drop);
            // Without this the step would move prev to null and count one record too many.
            if (!prev->next)
                break;
        }
        check(0, kept);
        PS_Free_Segment_List(f.env, &chains[c.firstFreedFirst ? 0 : 1]);
        build(c.firstFreedFirst ? 0 : 1);
        // The first chain is whole again only if it was the one rebuilt; otherwise it is still the
        // pruned one. The second chain is whole either way.
        check(0, c.firstFreedFirst ? c.lines + 1 : kept);
        check(1, c.lines + 1);
        PS_Free_Segment_List(f.env, &chains[0]);
        PS_Free_Segment_List(f.env, &chains[1]);
    }
}

// A path of many subpaths goes back whole, lines, curves, arcs and subpaths alike, while another
// path holds records of the same blocks; the one rebuilt in its place and the other read back as
// they were made.
TEST(PsPath, PathsOfManySubpathsFreedWhole)
{
    struct Case {
        // The moveto is not counted in segments, so a subpath holds one record more.
        int subpaths, segments;
    };
    const Case cases[] = {{1, 3}, {40, 50}, {3000, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subpaths);
        EnvFixture f;
        PS_Subpath *paths[2] = {nullptr, nullptr};
        auto build = [&](int which) {
            PS_Subpath *last = nullptr;
            for (int p = 0; p < c.subpaths; ++p) {
                // The first subpath goes on the root of the path, each later one behind the last.
                PS_Subpath *sp = PS_New_Subpath(f.env, last ? &last : &paths[which]);
                ASSERT_NE(sp, nullptr);
                last = sp;
                // The width serves as a mark here, telling both the path and the position of the
                // subpath.
                sp->width = float(which * 100000 + p);
                PS_Segment *g = PS_Add_Moveto_Segment(f.env, &sp->segments, float(p), 0);
                // Stopping at a null g leaves the failure to the assertion below, instead of
                // appending to a missing record.
                for (int i = 1; i <= c.segments && g; ++i) {
                    const float x = float(which * 100000 + i);
                    // The kinds take turns as line, curve and arc. The case with 2 segments per
                    // subpath therefore has no arcs, while 3 gives one of each.
                    g = i % 3 == 1   ? PS_Add_Line_Segment(f.env, &g, 0, 0, x, float(p))
                        : i % 3 == 2 ? PS_Add_Curve_Segment(f.env, &g, 0, 0, 1, 1, 2, 2, x, float(p))
                                     : PS_Add_Arc_Segment(f.env, &g, 0, 0, x, float(p), 1, 0, 0, 1, 0, 90, 1);
                }
                ASSERT_NE(g, nullptr);
            }
        };
        auto check = [&](int which) {
            int p = 0;
            for (const PS_Subpath *sp = paths[which]; sp; sp = sp->next, ++p) {
                EXPECT_EQ(sp->width, float(which * 100000 + p));
                int i = 0;
                for (const PS_Segment *g = sp->segments; g; g = g->next, ++i) {
                    if (i == 0)
                        continue;
                    // The tag x is the end point of lines and curves, but the centre of arcs.
                    const float x = g->kind == PS_SEG_LINETO    ? g->line.ex
                                    : g->kind == PS_SEG_CURVETO ? g->curve.x3
                                                                : g->arc.Xa;
                    EXPECT_EQ(x, float(which * 100000 + i));
                }
                EXPECT_EQ(i, c.segments + 1);
            }
            EXPECT_EQ(p, c.subpaths);
        };
        build(0);
        build(1);
        PS_Free_Path(f.env, &paths[0]);
        // The root must be null again, since build(0) below starts a new path from it.
        EXPECT_EQ(paths[0], nullptr);
        check(1);
        build(0);
        check(0);
        check(1);
        PS_Free_Path(f.env, &paths[1]);
        PS_Free_Path(f.env, &paths[0]);
    }
}

TEST(PsPath, EachAllocationFailingInTurn)
{
    // Each round moves the failing allocation one further, until a round gets through without
    // reaching it; 2000 is only the upper bound.
    for (int32_t n = 1; n <= 2000; ++n) {
        // Declared before the environment, so that it spans both its creation and its destruction.
        VmBalance balance;
        VM_Set_Fail_After(n);
        testing::internal::CaptureStdout();
        // Creating the environment can itself be what fails; then there is nothing to run or
        // destroy.
        if (PS_Environment *env = PS_Create_Environment()) {
            // The results are ignored on purpose: any of these calls may fail, and the later ones
            // must cope with the state it leaves.
            run(env, PS_Function_moveto, {0, 0});
            run(env, PS_Function_lineto, {10, 0});
            run(env, PS_Function_curveto, {10, 5, 5, 10, 0, 10});
            run(env, PS_Function_arc, {5, 5, 3, 0, 270});
            run(env, PS_Function_arcto, {20, 20, 30, 0, 2});
            run(env, PS_Function_closepath);
            run(env, PS_Function_arcn, {5, 5, 3, 0, 270});
            PS_Init_GState(env, PS_Current_GState(env));
            PS_Destroy_Environment(&env);
        }
        testing::internal::GetCapturedStdout();
        // Read before the setting is changed, so that it speaks of this round.
        const bool failed = VM_Failures() > 0;
        VM_Set_Fail_After(0);
        if (!failed)
            break;
    }
}
