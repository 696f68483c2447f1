// The glyph library operator: its operand checks, the message without a captured Signet, a
// captured line and arc outline ending as the point copy moved to its left side bearing, and the
// operator run by a drawing after the interpreter's glyph capture.
#include "psdict.h"
#include "pserror.h"
#include "pseps.h"
#include "psexec.h"
#include "psinit.h"
#include "psitem.h"
#include "psopcodes.h"
#include "psoperators.h"
#include "tgfcapture.h"
#include "tgflcxfit.h"
#include "tgflibraryop.h"
#include "tgftreecopy.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Env {
    PS_Environment *env = PS_Create_Environment();
    Env()
    {
        // Each error handler is the string of its name, so that the error shows by name.
        for (const char *n : {"rangecheck", "typecheck", "stackunderflow"})
            PS_Dict_Put_Name(env, env->errordict, PS_String(n), PS_Create_String_Item(env, PS_String(n)));
    }
    ~Env() { PS_Destroy_Environment(&env); }
    void push(const char *s) { PS_Push_Operand(env, PS_Create_String_Item(env, PS_String(s))); }
    std::string top(int32_t depth) const
    {
        const PS_Item *i = PS_Get_Operand(env, depth);
        if (!i || i->type != PS_TYPE_STRING)
            return "?";
        const PS_String t = PS_String_Text(i);
        return std::string(t.data() ? t.data() : "", t.length());
    }
    std::string error(PS_Item *handler) const
    {
        std::string name = "?";
        if (handler && handler->type == PS_TYPE_STRING) {
            const PS_String t = PS_String_Text(handler);
            name.assign(t.data() ? t.data() : "", t.length());
        }
        PS_Release_Item(env, &handler);
        return name;
    }
};

TGF_Contour *outline()
{
    // A closed outline of a line, a smooth run of two arcs and two lines, and a hole inside.
    const float s = float(std::sin(M_PI / 4)), c = float(std::cos(M_PI / 4));
    TGF_Contour *outer = lcContour({{0, 40, 0, 0},
                                    {0, 100, 0, 0},
                                    {1, 100 + 100 * s, 100 - 100 * c, 100},
                                    {1, 200, 100, 100},
                                    {0, 200, 200, 0},
                                    {0, 40, 0, 0}});
    outer->children = lcContour({{0, 120, 60, 0}, {0, 150, 60, 0}, {0, 150, 90, 0}, {0, 120, 60, 0}});
    return outer;
}

} // namespace

TEST(LibraryOperator, OperandsAndMissingSignet)
{
    struct Case {
        const char *a, *b;
        const char *error;
        int32_t left; // operands left on the stack
    };
    const Case cases[] = {{"", "name", "rangecheck", 2}, {"glyph", "", "rangecheck", 2}, {"glyph", "name", "", 0}};
    for (const Case &k : cases) {
        Env e;
        e.push(k.a);
        e.push(k.b);
        testing::internal::CaptureStdout();
        const std::string err = e.error(PS_Function_library(e.env));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(err, *k.error ? k.error : "?") << k.a << "|" << k.b;
        ASSERT_EQ(PS_Stack_Height(e.env->operandStack), k.left);
        if (k.left == 2) {
            EXPECT_EQ(e.top(2), k.a);
            EXPECT_EQ(e.top(1), k.b);
            EXPECT_EQ(out, "");
        } else
            EXPECT_EQ(out, ">>> Postscript Sign ist NIL\n");
    }
    Env e;
    EXPECT_EQ(e.error(PS_Function_library(e.env)), "stackunderflow");
    e.push("one");
    PS_Push_Operand(e.env, PS_Create_Integer_Item(e.env, 5));
    EXPECT_EQ(e.error(PS_Function_library(e.env)), "typecheck");
}

TEST(LibraryOperator, EndsTheCaptureAtTheLeftSideBearing)
{
    UseDrawingServices services;
    Env e;
    TGF_Signet *s = signetWith(outline(), "glyph");
    s->LSB = 40;
    s->RSB = 260;
    // The captured Signets: the current one (held once more by the test) and one other.
    ++s->refs;
    e.env->captureSignet = s;
    TGF_Signet *other = signetWith(outline(), "other");
    VM_New(int32_t(sizeof(TGF_Signet_Node)), &e.env->capturedSignets, nullptr);
    e.env->capturedSignets->signet = other;
    TGF_Contour *want = TGF_Copy_Contour_Tree(nullptr, s->contours, 0.5f, 0.1f, 'A');
    e.push("glyph");
    e.push("lib");
    EXPECT_EQ(PS_Function_library(e.env), nullptr);
    EXPECT_EQ(PS_Stack_Height(e.env->operandStack), 0);
    EXPECT_EQ(e.env->captureSignet, nullptr);
    EXPECT_EQ(e.env->capturedSignets, nullptr);
    EXPECT_EQ(s->refs, 1);
    EXPECT_EQ(s->LSB, 0);
    EXPECT_EQ(s->RSB, 220);
    EXPECT_EQ(shapeOf(s->contours), shapeOf(want));
    std::vector<TGF_Contour *> got, expected;
    TGF_For_Each_Contour(s->contours, [&](TGF_Contour *c) { got.push_back(c); });
    TGF_For_Each_Contour(want, [&](TGF_Contour *c) { expected.push_back(c); });
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i]->kind, TGF_KIND_POINTS);
        ASSERT_EQ(got[i]->N, expected[i]->N);
        for (int32_t j = 0; j < got[i]->N; ++j) {
            EXPECT_EQ(pointsOf(got[i])[j].type, pointsOf(expected[i])[j].type);
            EXPECT_FLOAT_EQ(pointsOf(got[i])[j].x, pointsOf(expected[i])[j].x - 40);
            EXPECT_FLOAT_EQ(pointsOf(got[i])[j].y, pointsOf(expected[i])[j].y);
        }
    }
    EXPECT_EQ(s->EE.XMin, 0);
    TGF_Delete_Contour_Tree(want, nullptr);
    TGF_Release_Signet(s);
}

TEST(LibraryOperator, UnsetSideBearingLeavesTheOutlineInPlace)
{
    // Moving by an unset side bearing (+1e35) would throw the outline out of reach.
    Env e;
    TGF_Signet *s = signetWith(lcContour({{0, 10, 0, 0}, {0, 30, 0, 0}, {0, 30, 20, 0}, {0, 10, 0, 0}}), "g");
    ++s->refs;
    e.env->captureSignet = s;
    e.push("g");
    e.push("lib");
    EXPECT_EQ(PS_Function_library(e.env), nullptr);
    ASSERT_EQ(s->contours->kind, TGF_KIND_POINTS);
    EXPECT_EQ(pointsOf(s->contours)[0].x, 10);
    EXPECT_EQ(s->LSB, 1e35f);
    TGF_Release_Signet(s);
}

namespace {

struct Pts {
    int32_t kind;
    std::vector<TGF_Point> points;
};

std::vector<Pts> pointsOfTree(TGF_Contour *tree)
{
    std::vector<Pts> out;
    TGF_For_Each_Contour(tree, [&](TGF_Contour *c) {
        const TGF_Point *p = c->kind == TGF_KIND_POINTS ? pointsOf(c) : nullptr;
        out.push_back({c->kind, p ? std::vector<TGF_Point>(p, p + c->N) : std::vector<TGF_Point>()});
    });
    return out;
}

} // namespace

// A drawing paints a glyph into the capture's current Signet and ends it with `library`, which
// the drawing services bind into the opcode table. As captured the outline is points and only
// moves; once fitted into lines and arcs it ends as the point copy of that tree, moved.
TEST(LibraryOperator, EndsARealGlyphCapture)
{
    UseDrawingServices services;
    ASSERT_EQ(PS_Opcode_Of("library"), 233);
    ASSERT_EQ(PS_Opcode_Function(233), &PS_Function_library);
    // A ring with a square hole and a triangle beside it, 63 units right of the origin.
    const std::string glyph = "237 150 moveto 150 150 87 0 360 arc closepath "
                              "180 100 moveto 120 100 lineto 120 200 lineto 180 200 lineto closepath "
                              "260 0 moveto 320 0 lineto 290 80 lineto closepath fill";
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "fitted into lines and arcs" : "points as captured");
        PS_Environment *env = nullptr;
        PS_Init(&env, "/nonexistent/none.ps", "");
        ASSERT_NE(env, nullptr);
        PS_Push_Dict(env, env->systemdict);
        PS_Item *e = PS_Set_Operator_Function(env, PS_String("fill"), PS_To_BE_Glyph);
        PS_Release_Item(env, &e);
        PS_Item *d = PS_Pop_Dict(env);
        PS_Release_Item(env, &d);
        auto run = [&](const std::string &program) {
            PS_Item *text = PS_Create_String_Item(env, PS_String(program.c_str()));
            PS_Ref_Item(text);
            text->executable = 1;
            PS_Push_Exec(env, text);
            PS_Release_Item(env, &text);
            PS_Run(env);
        };
        run(glyph);
        TGF_Signet *s = env->captureSignet;
        ASSERT_NE(s, nullptr);
        ++s->refs;
        EXPECT_NEAR(s->LSB, 63, 1e-3);
        EXPECT_EQ(shapeOf(s->contours), "0(0) 0");
        std::vector<Pts> want;
        if (fit) {
            TGF_Contour *lc = TGF_Tree_To_LCx(s, s->contours);
            ASSERT_NE(lc, nullptr);
            TGF_Delete_Contour_Tree(s->contours, s->heap);
            s->contours = lc;
            TGF_Contour *copy = TGF_Copy_Contour_Tree(nullptr, lc, 0.5f, 0.1f, 'A');
            want = pointsOfTree(copy);
            TGF_Delete_Contour_Tree(copy, nullptr);
        } else {
            want = pointsOfTree(s->contours);
        }
        const float lsb = s->LSB, rsb = s->RSB;
        testing::internal::CaptureStdout();
        run("(glyph) (lib) library");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(PS_Stack_Height(env->operandStack), 0);
        EXPECT_EQ(env->captureSignet, nullptr);
        EXPECT_EQ(s->refs, 1);
        EXPECT_FLOAT_EQ(s->LSB, 0);
        EXPECT_FLOAT_EQ(s->RSB, rsb - lsb);
        EXPECT_EQ(shapeOf(s->contours), "0(0) 0");
        const std::vector<Pts> got = pointsOfTree(s->contours);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].kind, TGF_KIND_POINTS);
            ASSERT_EQ(want[i].kind, TGF_KIND_POINTS);
            ASSERT_EQ(got[i].points.size(), want[i].points.size());
            ASSERT_GT(got[i].points.size(), 2u);
            for (size_t j = 0; j < got[i].points.size(); ++j) {
                EXPECT_EQ(got[i].points[j].type, want[i].points[j].type);
                EXPECT_FLOAT_EQ(got[i].points[j].x, want[i].points[j].x - lsb);
                EXPECT_FLOAT_EQ(got[i].points[j].y, want[i].points[j].y);
            }
        }
        EXPECT_NEAR(s->EE.XMin, 0, 1e-3);
        // Without a glyph to end, the drawing is told so.
        testing::internal::CaptureStdout();
        run("(glyph) (lib) library");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), ">>> Postscript Sign ist NIL\n");
        TGF_Release_Signet(s);
        PS_Release_Environment(&env);
    }
}
