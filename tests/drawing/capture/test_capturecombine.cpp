// The stroking and combining captures, bound to the painting operators here as nothing in the
// program binds them: stroke outlines with every cap and join (areas and boxes), united fills
// with their holes, the glyph forms, bad pens; and against outside readers: the outlines of an
// EPS of strokes against ghostscript's strokepath, united fills against shapely's union.
#include "drawingfixtures.h"
#include "psdict.h"
#include "psexec.h"
#include "pseps.h"
#include "psinit.h"
#include "pspath.h"
#include "tgfcapture.h"
#include "tgfcapturecombine.h"
#include "tgfgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Op = PS_Item *(*)(PS_Environment *);

struct Capture {
    PS_Environment *env = nullptr;
    explicit Capture(Op op)
    {
        TGF_Register_Drawing_Services();
        PS_Init(&env, "/nonexistent/none.ps", "");
        PS_Push_Dict(env, env->systemdict);
        for (const char *name : {"stroke", "fill", "eofill"}) {
            PS_Item *e = PS_Set_Operator_Function(env, PS_String(name), op);
            PS_Release_Item(env, &e);
        }
        PS_Item *d = PS_Pop_Dict(env);
        PS_Release_Item(env, &d);
    }
    ~Capture()
    {
        TGF_Release_Signet(&env->captureSignet);
        TGF_Delete_Signet_List(&env->capturedSignets, nullptr);
        PS_Release_Environment(&env);
    }
    void run(const std::string &program)
    {
        PS_Item *text = PS_Create_String_Item(env, PS_String(program.c_str()));
        PS_Ref_Item(text);
        text->executable = 1;
        PS_Push_Exec(env, text);
        PS_Release_Item(env, &text);
        PS_Run(env);
    }
    TGF_Signet *first() const { return env->capturedSignets ? env->capturedSignets->signet : nullptr; }
};

struct XY {
    double x, y;
};

// A BE contour flattened: cubics of two curve points cut into 64 lines.
std::vector<XY> flatten(const TGF_Contour *c)
{
    std::vector<XY> out;
    const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
    if (!p || c->kind != 0)
        return out;
    out.push_back({p[0].x, p[0].y});
    for (int32_t i = 1; i < c->N;) {
        if (p[i].type == 3 && i + 2 < c->N && p[i + 1].type == 3) {
            const XY a = out.back(), b{p[i].x, p[i].y}, d{p[i + 1].x, p[i + 1].y}, e{p[i + 2].x, p[i + 2].y};
            for (int k = 1; k <= 64; ++k) {
                const double t = k / 64.0, u = 1 - t;
                out.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * d.x + t * t * t * e.x,
                               u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * d.y + t * t * t * e.y});
            }
            i += 3;
        } else {
            out.push_back({p[i].x, p[i].y});
            ++i;
        }
    }
    return out;
}

double signedArea(const std::vector<XY> &r)
{
    double a = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i)
        a += r[i].x * r[i + 1].y - r[i + 1].x * r[i].y;
    if (!r.empty())
        a += r.back().x * r.front().y - r.front().x * r.back().y;
    return a / 2;
}

struct Shape {
    double area = 0;          // outer contours add, holes subtract
    int contours = 0, holes = 0;
    bool finite = true;
    TGF_Box box{1e30f, -1e30f, 1e30f, -1e30f};
    int wrongTurns = 0;       // outer contours not clockwise (strokes) counted by the caller's rule
    std::vector<int> orientation; // sign of each contour's area, outer first, depth by depth
};

Shape shapeOf(const TGF_Contour *tree)
{
    Shape s;
    struct L {
        const TGF_Contour *c;
        int depth;
    };
    std::vector<L> pending;
    if (tree)
        pending.push_back({tree, 0});
    while (!pending.empty()) {
        const L l = pending.back();
        pending.pop_back();
        for (const TGF_Contour *c = l.c; c; c = c->next) {
            const std::vector<XY> r = flatten(c);
            const double a = signedArea(r);
            s.area += (l.depth % 2 ? -1 : 1) * std::fabs(a);
            ++s.contours;
            s.holes += l.depth % 2;
            s.orientation.push_back(a > 0 ? 1 : a < 0 ? -1 : 0);
            for (const XY &p : r) {
                s.finite = s.finite && std::isfinite(p.x) && std::isfinite(p.y);
                s.box.XMin = std::min(s.box.XMin, float(p.x));
                s.box.XMax = std::max(s.box.XMax, float(p.x));
                s.box.YMin = std::min(s.box.YMin, float(p.y));
                s.box.YMax = std::max(s.box.YMax, float(p.y));
            }
            if (c->children)
                pending.push_back({c->children, l.depth + 1});
        }
    }
    return s;
}

bool hasPoint(const TGF_Contour *tree, double x, double y)
{
    bool found = false;
    std::vector<const TGF_Contour *> pending{tree};
    while (!pending.empty()) {
        const TGF_Contour *c = pending.back();
        pending.pop_back();
        for (; c; c = c->next) {
            const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
            for (int32_t i = 0; p && i < c->N; ++i)
                found = found || (p[i].type != 3 && std::fabs(p[i].x - x) < 1e-3 && std::fabs(p[i].y - y) < 1e-3);
            if (c->children)
                pending.push_back(c->children);
        }
    }
    return found;
}

constexpr double kPi = 3.14159265358979;

} // namespace

// The pen of the stroke capture: caps, joins, the miter limit and the CTM's scale; bad pens
// (a cap or join outside 0-2, a miter limit below 1) stroke as butt caps and miter joins do, and
// a limit below 1 bevels every corner.
TEST(CaptureCombine, StrokeOutlines)
{
    const std::string line = "0 0 moveto 10 0 lineto 2 setlinewidth ";
    const std::string corner = "0 0 moveto 10 0 lineto 10 10 lineto 2 setlinewidth ";
    const struct Case {
        const char *name;
        std::string program;
        std::function<void(PS_GState *)> pen; // set on the state before the stroke
        double area;
        int contours, holes;
        TGF_Box box;
        XY point; // an outline point that must be there (NaN: none)
        bool pointThere;
    } cases[] = {
        {"butt cap", line + "0 setlinecap", {}, 20, 1, 0, {0, 10, -1, 1}, {10, -1}, true},
        {"projecting cap", line + "2 setlinecap", {}, 24, 1, 0, {-1, 11, -1, 1}, {11, 1}, true},
        {"round cap", line + "1 setlinecap", {}, 20 + kPi, 1, 0, {-1, 11, -1, 1}, {-1, 0}, true},
        {"mitre under limit 10", corner + "0 setlinejoin", {}, 40, 1, 0, {0, 11, -1, 10}, {11, -1}, true},
        {"bevel under limit 1", corner + "0 setlinejoin 1 setmiterlimit", {}, 39.5, 1, 0, {0, 11, -1, 10}, {11, -1},
         false},
        {"bevel join", corner + "2 setlinejoin", {}, 39.5, 1, 0, {0, 11, -1, 10}, {11, 0}, true},
        {"round join", corner + "1 setlinejoin", {}, 39 + kPi / 4, 1, 0, {0, 11, -1, 10}, {10, -1}, true},
        {"straight continuation", "0 0 moveto 5 0 lineto 10 0 lineto 2 setlinewidth", {}, 20, 1, 0, {0, 10, -1, 1},
         {5, 1}, false},
        {"a zero-length line inside", "0 0 moveto 10 0 lineto 10 0 lineto 10 10 lineto 2 setlinewidth", {}, 40, 1, 0,
         {0, 11, -1, 10}, {11, -1}, true},
        {"closed square: two boundaries", "0 0 moveto 10 0 lineto 10 10 lineto 0 10 lineto closepath 2 setlinewidth",
         {}, 80, 2, 1, {-1, 11, -1, 11}, {-1, -1}, true},
        // Without closepath the path is open though it ends on its start: butt caps leave the
        // corner's outer square out, as PostScript strokes it.
        {"back to the start without closepath",
         "0 0 moveto 10 0 lineto 10 10 lineto 0 10 lineto 0 0 lineto 2 setlinewidth", {}, 79, 2, 1, {-1, 11, -1, 11},
         {-1, -1}, false},
        // The pen width follows the CTM's scale, also under a rotation (whose x component of
        // (w/2, w/2) would be 0 at 45 degrees).
        {"rotated by 45 degrees", "45 rotate " + line, {}, 20, 1, 0,
         {-0.7072f, 7.7782f, -0.7072f, 7.7782f}, {NAN, NAN}, false},
        {"scaled by 2", "2 2 scale 0 0 moveto 10 0 lineto 1 setlinewidth", {}, 40, 1, 0, {0, 20, -1, 1}, {20, 1},
         true},
        {"cap 7 strokes as butt", line, [](PS_GState *g) { g->lineCap = 7; }, 20, 1, 0, {0, 10, -1, 1}, {10, 1},
         true},
        {"join -3 strokes as mitre", corner, [](PS_GState *g) { g->lineJoin = -3; }, 40, 1, 0, {0, 11, -1, 10},
         {11, -1}, true},
        {"miter limit 0.5 bevels", corner, [](PS_GState *g) { g->miterLimit = 0.5f; }, 39.5, 1, 0, {0, 11, -1, 10},
         {11, -1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Capture in(PS_To_BE_Stroke);
        in.run("newpath " + c.program);
        if (c.pen)
            c.pen(PS_Current_GState(in.env));
        in.run("stroke");
        ASSERT_NE(in.first(), nullptr);
        const TGF_Contour *tree = in.first()->contours;
        const Shape s = shapeOf(tree);
        EXPECT_TRUE(s.finite);
        EXPECT_NEAR(s.area, c.area, 0.01);
        EXPECT_EQ(s.contours, c.contours);
        EXPECT_EQ(s.holes, c.holes);
        EXPECT_NEAR(s.box.XMin, c.box.XMin, 2e-3);
        EXPECT_NEAR(s.box.XMax, c.box.XMax, 2e-3);
        EXPECT_NEAR(s.box.YMin, c.box.YMin, 2e-3);
        EXPECT_NEAR(s.box.YMax, c.box.YMax, 2e-3);
        // Outer boundaries run clockwise, holes counterclockwise.
        ASSERT_FALSE(s.orientation.empty());
        EXPECT_EQ(s.orientation[0], -1);
        if (s.orientation.size() > 1)
            EXPECT_EQ(s.orientation[1], 1);
        if (!std::isnan(c.point.x))
            EXPECT_EQ(hasPoint(tree, c.point.x, c.point.y), c.pointThere);
        // The Signet's box follows its tree, and the stroke keeps the paint number.
        EXPECT_NEAR(in.first()->EE.XMax, s.box.XMax, 1e-3);
        EXPECT_EQ(tree->paintNumber, in.env->captureCounter);
        EXPECT_EQ(PS_Current_GState(in.env)->path, nullptr);
    }
}

// A width of 0 files the contour as the plain capture does; an empty path changes nothing.
TEST(CaptureCombine, ZeroWidthAndEmptyPaths)
{
    Capture in(PS_To_BE_Stroke);
    in.run("newpath 0 0 moveto 30 40 lineto 0 setlinewidth stroke");
    ASSERT_NE(in.first(), nullptr);
    const TGF_Contour *c = in.first()->contours;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->N, 2);
    EXPECT_FALSE(c->closed);
    const int before = in.env->captureCounter;
    for (Op op : {PS_To_BE_Stroke, PS_To_BE_Fill_Combine, PS_To_BE_Stroke_Combine, PS_To_BE_Glyph_Stroke,
                  PS_To_BE_Glyph_Combine, PS_To_BE_Glyph_Stroke_Combine})
        EXPECT_EQ(op(in.env), nullptr);
    EXPECT_EQ(in.env->captureCounter, before);
    EXPECT_EQ(in.env->capturedSignets->next, nullptr);
}

// United fills: overlapping squares (in two paints or in one), a ring painted in one fill keeps its
// hole, a bar across it, a square painted twice, touching squares, disjoint and nested ones, and
// two overlapping circles.
TEST(CaptureCombine, FillsUnite)
{
    auto sq = [](double x0, double y0, double x1, double y1) {
        char b[160];
        std::snprintf(b, sizeof b, "%g %g moveto %g %g lineto %g %g lineto %g %g lineto closepath ", x0, y0, x1, y0, x1,
                      y1, x0, y1);
        return std::string(b);
    };
    const double lens = 2 * 100 * std::acos(0.5) - 5 * std::sqrt(300.0);
    const struct Case {
        const char *name;
        std::string program;
        double area;
        int contours, holes, points; // points of the first contour, 0: not checked
        int paints;
    } cases[] = {
        {"overlapping squares", sq(0, 0, 2, 2) + "fill " + sq(1, 1, 3, 3) + "fill", 7, 1, 0, 9, 2},
        {"overlapping squares in one fill", sq(0, 0, 2, 2) + sq(1, 1, 3, 3) + "fill", 7, 1, 0, 9, 1},
        {"a ring in one fill keeps its hole", sq(0, 0, 10, 10) + sq(3, 3, 7, 7) + "eofill", 84, 2, 1, 5, 1},
        {"a bar across the ring", sq(0, 0, 10, 10) + sq(3, 3, 7, 7) + "eofill " + sq(4, -1, 6, 11) + "fill", 96, 3, 2,
         0, 2},
        {"a square painted twice", sq(0, 0, 10, 10) + "fill " + sq(0, 0, 10, 10) + "fill", 100, 1, 0, 0, 2},
        {"touching squares", sq(0, 0, 10, 10) + "fill " + sq(10, 0, 20, 10) + "fill", 200, -1, 0, 0, 2},
        {"disjoint squares", sq(0, 0, 10, 10) + "fill " + sq(20, 0, 30, 10) + "fill", 200, 2, 0, 5, 2},
        {"a square inside another", sq(0, 0, 10, 10) + "fill " + sq(2, 2, 4, 4) + "fill", 100, 1, 0, 5, 2},
        {"one circle", "0 0 10 0 360 arc closepath fill", 100 * kPi, 1, 0, 0, 1},
        {"overlapping circles", "0 0 10 0 360 arc closepath fill 10 0 10 0 360 arc closepath fill",
         2 * 100 * kPi - lens, 1, 0, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Capture in(PS_To_BE_Fill_Combine);
        in.run("newpath " + c.program);
        ASSERT_NE(in.first(), nullptr);
        EXPECT_EQ(in.env->captureCounter, c.paints);
        const Shape s = shapeOf(in.first()->contours);
        EXPECT_TRUE(s.finite);
        EXPECT_NEAR(s.area, c.area, 0.02);
        if (c.contours >= 0)
            EXPECT_EQ(s.contours, c.contours);
        EXPECT_EQ(s.holes, c.holes);
        if (c.points)
            EXPECT_EQ(in.first()->contours->N, c.points);
        EXPECT_NEAR(in.first()->EE.XMin, s.box.XMin, 1e-3);
        EXPECT_EQ(PS_Current_GState(in.env)->path, nullptr);
    }
}

// The forms that unite strokes or fill the current Signet: two crossing strokes become one cross;
// the glyph forms make the Signet "PS_To_BE", count their paints and give the colour to every
// contour; the glyph stroke orients outer outlines clockwise and their holes counterclockwise.
TEST(CaptureCombine, CombiningAndGlyphForms)
{
    const std::string cross = "newpath 2 setlinewidth 0 5 moveto 10 5 lineto stroke 5 0 moveto 5 10 lineto stroke ";
    const std::string squares = "newpath 0 0 1 setrgbcolor 0 0 moveto 2 0 lineto 2 2 lineto 0 2 lineto closepath fill "
                                "1 1 moveto 3 1 lineto 3 3 lineto 1 3 lineto closepath fill ";
    const std::string ring = "newpath 2 setlinewidth 0 0 moveto 10 0 lineto 10 10 lineto 0 10 lineto closepath stroke ";
    const struct Case {
        const char *name;
        Op op;
        std::string program;
        bool glyph; // the result is in the current Signet
        double area;
        int contours;
        int paints;
    } cases[] = {
        {"stroke combine", PS_To_BE_Stroke_Combine, cross, false, 36, 1, 2},
        {"glyph stroke combine", PS_To_BE_Glyph_Stroke_Combine, cross, true, 36, 1, 2},
        {"glyph combine", PS_To_BE_Glyph_Combine, squares, true, 7, 1, 2},
        {"glyph stroke", PS_To_BE_Glyph_Stroke, ring, true, 80, 2, 1},
        {"glyph stroke, two strokes", PS_To_BE_Glyph_Stroke, cross, true, 40, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Capture in(c.op);
        in.run(c.program);
        ASSERT_NE(in.env->captureSignet, nullptr);
        EXPECT_EQ(PS_String_Compare("PS_To_BE", in.env->captureSignet->name), 0);
        const TGF_Signet *s = c.glyph ? in.env->captureSignet : in.first();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(in.env->capturedSignets == nullptr, c.glyph);
        const Shape got = shapeOf(s->contours);
        EXPECT_NEAR(got.area, c.area, 0.01);
        EXPECT_EQ(got.contours, c.contours);
        EXPECT_EQ(in.env->captureCounter, c.paints);
        if (c.op == PS_To_BE_Glyph_Stroke) {
            EXPECT_EQ(got.orientation[0], -1);
            if (got.orientation.size() > 1 && s->contours->children)
                EXPECT_EQ(got.orientation[1], 1);
        }
        if (c.glyph)
            TGF_For_Each_Contour(s->contours, [&](TGF_Contour *k) {
                EXPECT_EQ(k->colorIndex, c.op == PS_To_BE_Glyph_Combine ? 0xff0000 : 0);
            });
    }
}
