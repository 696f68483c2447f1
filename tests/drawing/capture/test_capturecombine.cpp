// The stroking and combining captures, bound to the painting operators here as nothing in the
// program binds them: stroke outlines with every cap and join (areas and boxes), united fills
// with their holes, the glyph forms, bad pens; and against outside readers: the outlines of an
// EPS of strokes against ghostscript's strokepath, united fills against shapely's union.
#include "captureinterp.h"
#include "drawingfixtures.h"
#include "psdict.h"
#include "psexec.h"
#include "pseps.h"
#include "psinit.h"
#include "pspath.h"
#include "tgfcapture.h"
#include "tgfcapturecombine.h"
#include "testpaths.h"
#include "tgfgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Op = PS_Item *(*)(PS_Environment *);

struct Capture : CaptureInterp {
    explicit Capture(Op op) : CaptureInterp(op) {}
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
        XY point; // an on-curve point looked for (NaN: none)
        bool pointThere; // whether it must be there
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
        {"closed circle: two boundaries", "0 0 10 0 360 arc closepath 2 setlinewidth", {}, 40 * kPi, 2, 1,
         {-11, 11, -11, 11}, {NAN, NAN}, false},
        {"closed circle away from the origin", "300 260 30 0 360 arc closepath 3 setlinewidth", {}, 180 * kPi, 2, 1,
         {268.5, 331.5, 228.5, 291.5}, {NAN, NAN}, false},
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
        EXPECT_GE(in.first()->EE.XMax, s.box.XMax - 1e-3); // the box holds control points as well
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
        {"a square twice in one fill", sq(0, 0, 10, 10) + sq(0, 0, 10, 10) + "fill", 100, 1, 0, 0, 1},
        {"squares sharing part of an edge", sq(0, 0, 10, 10) + "fill " + sq(5, 0, 15, 10) + "fill", 150, 1, 0, 0, 2},
        {"a square in a corner of another", sq(0, 0, 10, 10) + "fill " + sq(0, 0, 5, 5) + "fill", 100, 1, 0, 0, 2},
        {"a square over a corner of another", sq(0, 0, 5, 5) + "fill " + sq(0, 0, 10, 10) + "fill", 100, 1, 0, 0, 2},
        {"a circle painted twice", "0 0 10 0 360 arc closepath fill 0 0 10 0 360 arc closepath fill", 100 * kPi, 1,
         0, 0, 2},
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
        EXPECT_LE(in.first()->EE.XMin, s.box.XMin + 1e-3); // the box holds control points as well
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

namespace {

// The colour Signets as ghostscript's path printer prints paints: one paint a Signet, in the
// order of their first paint, each contour a subpath (BE curve points pair up into curveto).
void dumpSignets(std::ostream &out, const TGF_Signet_Node *list)
{
    char b[200];
    for (const TGF_Signet_Node *n = list; n; n = n->next) {
        const int32_t key = n->signet->attribute;
        std::snprintf(b, sizeof b, "PAINT %.6f %.6f %.6f\n", (key & 255) / 255.0, ((key >> 8) & 255) / 255.0,
                      ((key >> 16) & 255) / 255.0);
        out << b;
        TGF_For_Each_Contour(n->signet->contours, [&](TGF_Contour *c) {
            const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
            if (!p || c->kind != 0 || c->N < 1)
                return;
            std::snprintf(b, sizeof b, "M %.6f %.6f\n", p[0].x, p[0].y);
            out << b;
            for (int32_t i = 1; i < c->N;) {
                if (p[i].type == 3 && i + 2 < c->N && p[i + 1].type == 3) {
                    std::snprintf(b, sizeof b, "C %.6f %.6f %.6f %.6f %.6f %.6f\n", p[i].x, p[i].y, p[i + 1].x,
                                  p[i + 1].y, p[i + 2].x, p[i + 2].y);
                    i += 3;
                } else {
                    std::snprintf(b, sizeof b, "L %.6f %.6f\n", p[i].x, p[i].y);
                    ++i;
                }
                out << b;
            }
            if (c->closed)
                out << "Z\n";
        });
    }
}

struct Worst {
    double symdiff = -1, hausdorff = -1;
    int groups = -1, bad = -1;
    std::string text;
};

// Runs each drawing through ghostscript (the printer, with stroke printing its strokepath when
// asked) and through our capture bound to stroke, fill and eofill, and compares the areas.
Worst compareWithGhostscript(const std::vector<std::pair<std::string, std::string>> &drawings, Op op,
                             bool strokepath)
{
    Worst w;
    ScratchDir dir;
    std::ofstream driver(dir.file("driver.ps"));
    driver << std::ifstream(std::string(KYV_TEST_DATA) + "/eps/pathprinter.ps").rdbuf();
    // Curves and round pieces flattened to a fifth of a device unit, 0.0002 pt.
    driver << "0.2 setflat false setstrokeadjust\n";
    if (strokepath)
        driver << "/stroke { strokepath _paint } def\n";
    std::ofstream ours(dir.file("ours.txt"));
    for (const auto &[name, text] : drawings) {
        std::ofstream(dir.file(name)) << text;
        driver << "(FILE " << name << "\\n) print (" << dir.file(name) << ") run\n";
        // A program run from a string reads a line end as "?": comments go, lines join.
        std::string program;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("%", 0) != 0)
                program += l + " ";
        Capture in(op);
        in.run(program);
        ours << "FILE " << name << "\n";
        dumpSignets(ours, in.env->capturedSignets);
    }
    driver.close();
    ours.close();
    std::string out;
    if (run("gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + dir.file("driver.ps") + "' > '" + dir.file("gs.txt") +
            "'",
            &out) != 0) {
        w.text = out;
        return w;
    }
    run("/usr/bin/python3 '" + std::string(KYV_TEST_DATA) + "/eps/compare_regions.py' '" + dir.file("gs.txt") + "' '" +
            dir.file("ours.txt") + "'" + (strokepath ? " pieces" : ""),
        &w.text);
    const size_t at = w.text.rfind("worst ");
    if (at != std::string::npos) {
        std::istringstream r(w.text.substr(at + 6));
        r >> w.symdiff >> w.hausdorff >> w.groups >> w.bad;
    }
    return w;
}

std::string eps(const std::string &body)
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 400 400\n" + body + "\n";
}

} // namespace

// An EPS of strokes, each in a colour of its own: lines with each cap, corners with each join
// (and a spike past the miter limit), a closed square, a circle, a cubic and an S-shaped one, a
// path back at its start without closepath, and a line under a rotated and scaled matrix. The
// outlines the stroke capture makes cover what ghostscript's strokepath paints.
TEST(CaptureCombine, StrokesMatchGhostscriptsStrokepath)
{
    if (run("gs --version") != 0 || run("/usr/bin/python3 -c 'import shapely, numpy'") != 0)
        GTEST_SKIP() << "ghostscript or shapely missing";
    const char *strokes[] = {
        "6 setlinewidth 0 setlinecap 20 20 moveto 120 40 lineto stroke",
        "6 setlinewidth 1 setlinecap 20 60 moveto 120 80 lineto stroke",
        "6 setlinewidth 2 setlinecap 20 100 moveto 120 120 lineto stroke",
        "5 setlinewidth 0 setlinejoin 150 20 moveto 200 20 lineto 230 60 lineto 190 90 lineto stroke",
        "5 setlinewidth 1 setlinejoin 150 110 moveto 200 110 lineto 230 150 lineto 190 180 lineto stroke",
        "5 setlinewidth 2 setlinejoin 150 200 moveto 200 200 lineto 230 240 lineto 190 270 lineto stroke",
        // 10 degrees: 1/sin(5 degrees) = 11.5 is past the limit 10, the spike is bevelled; 30
        // degrees (3.9) is mitred.
        "3 setlinewidth 0 setlinejoin 250 20 moveto 330 20 lineto 250 34.1 lineto stroke",
        "3 setlinewidth 0 setlinejoin 250 60 moveto 330 60 lineto 250 106.2 lineto stroke",
        "4 setlinewidth 0 setlinejoin 260 140 moveto 320 140 lineto 320 200 lineto 260 200 lineto closepath stroke",
        // ghostscript's arcs are cubics of 90 degrees, 2.7e-4 of the radius off the circle: a small one.
        "3 setlinewidth 300 260 10 0 360 arc closepath stroke",
        "4 setlinewidth 1 setlinecap 20 160 moveto 40 240 100 240 120 160 curveto stroke",
        "2.5 setlinewidth 0 setlinecap 1 setlinejoin 20 280 moveto 60 380 80 200 130 300 curveto 150 340 lineto stroke",
        "4 setlinewidth 0 setlinecap 0 setlinejoin 160 300 moveto 220 300 lineto 220 360 lineto 160 360 lineto "
        "160 300 lineto stroke",
        "gsave 330 330 translate 30 rotate 1.5 1.5 scale 2 setlinecap 4 setlinewidth 0 0 moveto 30 10 lineto stroke "
        "grestore",
    };
    std::string body;
    int k = 0;
    for (const char *s : strokes) {
        ++k;
        body += std::to_string(k % 4) + " 4 div " + std::to_string(k / 4) + " 4 div 0.5 setrgbcolor newpath " + s +
                "\n";
    }
    const Worst w = compareWithGhostscript({{"strokes.eps", eps(body)}}, PS_To_BE_Stroke, true);
    EXPECT_EQ(w.groups, int(std::size(strokes))) << w.text;
    EXPECT_EQ(w.bad, 0) << w.text;
    EXPECT_GE(w.hausdorff, 0) << w.text;
    EXPECT_LE(w.hausdorff, 0.05) << w.text;
    EXPECT_LE(w.symdiff, 2e-3) << w.text;
    std::printf("strokes against ghostscript: %d shapes, largest distance %.5f pt, symmetric difference %.2e\n%s",
                w.groups, w.hausdorff, w.symdiff, w.text.c_str());
}

// Overlapping fills in one colour each: squares, circles, cubic blobs, a ring with a bar over its
// hole, a square painted twice, touching squares and a square inside another. The united outline
// covers what shapely's union of the painted paths covers.
TEST(CaptureCombine, UnitedFillsMatchShapelysUnion)
{
    if (run("gs --version") != 0 || run("/usr/bin/python3 -c 'import shapely, numpy'") != 0)
        GTEST_SKIP() << "ghostscript or shapely missing";
    auto sq = [](double x0, double y0, double x1, double y1) {
        char b[200];
        std::snprintf(b, sizeof b, "%g %g moveto %g %g lineto %g %g lineto %g %g lineto closepath ", x0, y0, x1, y0, x1,
                      y1, x0, y1);
        return std::string(b);
    };
    // Circles of four cubics: ghostscript's arcs are cubics of 90 degrees, ours of 30, which
    // differ by 2.7e-4 of the radius.
    auto circle = [](double cx, double cy, double r) {
        const double k = 0.5522847498 * r;
        char b[400];
        std::snprintf(b, sizeof b,
                      "%g %g moveto %g %g %g %g %g %g curveto %g %g %g %g %g %g curveto %g %g %g %g %g %g curveto "
                      "%g %g %g %g %g %g curveto closepath ",
                      cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                      cx - r, cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
        return std::string(b);
    };
    // Reversed: a hole by the nonzero rule as by containment.
    auto hole = [](double x0, double y0, double x1, double y1) {
        char b[200];
        std::snprintf(b, sizeof b, "%g %g moveto %g %g lineto %g %g lineto %g %g lineto closepath ", x0, y0, x0, y1, x1,
                      y1, x1, y0);
        return std::string(b);
    };
    const std::string fills[] = {
        sq(10, 10, 60, 60) + "fill " + sq(35, 35, 85, 85) + "fill " + sq(20, 70, 40, 95) + "fill",
        circle(150, 50, 30) + "fill " + circle(180, 60, 25) + "fill " + circle(165, 90, 20) + "fill",
        "250 20 moveto 330 20 330 100 250 100 curveto closepath fill "
        "270 40 moveto 350 0 360 90 280 80 curveto closepath fill",
        sq(10, 150, 90, 230) + hole(30, 170, 70, 210) + "fill " + sq(45, 140, 55, 240) + "fill",
        sq(150, 150, 200, 200) + "fill " + sq(150, 150, 200, 200) + "fill",
        sq(250, 150, 290, 190) + "fill " + sq(290, 150, 330, 190) + "fill " + sq(260, 190, 280, 210) + "fill",
        sq(20, 280, 100, 360) + "fill " + sq(40, 300, 60, 320) + "fill " + sq(70, 330, 120, 350) + "fill",
        // Two triangles of one turn in one fill: a star, whose subpaths overlap.
        "150 300 moveto 250 300 lineto 200 390 lineto closepath 160 380 moveto 200 290 lineto 240 380 lineto "
        "closepath fill",
    };
    std::string body;
    int k = 0;
    for (const std::string &s : fills) {
        ++k;
        body += std::to_string(k % 4) + " 4 div " + std::to_string(k / 4) + " 4 div 0.25 setrgbcolor newpath " + s +
                "\n";
    }
    const Worst w = compareWithGhostscript({{"fills.eps", eps(body)}}, PS_To_BE_Fill_Combine, false);
    EXPECT_EQ(w.groups, int(std::size(fills))) << w.text;
    EXPECT_EQ(w.bad, 0) << w.text;
    EXPECT_GE(w.hausdorff, 0) << w.text;
    EXPECT_LE(w.hausdorff, 0.02) << w.text;
    EXPECT_LE(w.symdiff, 1e-4) << w.text;
    std::printf("united fills against shapely: %d shapes, largest distance %.5f pt, symmetric difference %.2e\n%s",
                w.groups, w.hausdorff, w.symdiff, w.text.c_str());
}

// A colour painted over again and again keeps as few points as its outline needs: the pieces a
// union cuts at its crossings come back together, and the arcs a circle's cubics were fitted
// with become one arc again, or every new union would multiply the points of what was there.
TEST(CaptureCombine, RepeatedUnionsKeepTheirPoints)
{
    std::string stairs, circles;
    for (int i = 0; i < 20; ++i) {
        char b[200];
        std::snprintf(b, sizeof b, "%d %d moveto %d %d lineto %d %d lineto %d %d lineto closepath fill ", i, i, i + 10,
                      i, i + 10, i + 10, i, i + 10);
        stairs += b;
    }
    for (int i = 0; i < 10; ++i)
        circles += std::to_string(3 * i) + " 0 10 0 360 arc closepath fill ";
    const struct Case {
        const char *name;
        std::string program;
        double areaMin, areaMax;
        int maxPoints;
    } cases[] = {
        // Each square adds 100 - 81; the outline has 80 corners.
        {"twenty squares in a staircase", stairs, 461 - 0.01, 461 + 0.01, 81},
        // Less than the stadium of the centres' line, more than the stadium without its scallops.
        {"ten circles in a row", circles, 840, 100 * kPi + 540, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Capture in(PS_To_BE_Fill_Combine);
        in.run("newpath " + c.program);
        ASSERT_NE(in.first(), nullptr);
        const Shape s = shapeOf(in.first()->contours);
        EXPECT_EQ(s.contours, 1);
        EXPECT_GE(s.area, c.areaMin);
        EXPECT_LE(s.area, c.areaMax);
        EXPECT_LE(in.first()->contours->N, c.maxPoints);
    }
}
