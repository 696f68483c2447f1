// The capture of painted paths: subpaths run through the interpreter's path operators and then
// converted into point contours (point types, the 2-degree rule, pruning, arcs), and the colour
// Signets that the fill capture files them in.
#include "captureinterp.h"
#include "psdict.h"
#include "psexec.h"
#include "pseps.h"
#include "psinit.h"
#include "pspath.h"
#include "tgfcapture.h"
#include "tgfgeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

struct P {
    int32_t type;
    double x, y;
};

// An interpreter with the capture bound to the painting operators, as the EPS conversion binds it.
struct Interp : CaptureInterp {
    Interp() : CaptureInterp(PS_To_BE_Fill) {}
    // The first subpath of the current path, converted.
    std::vector<P> convert(bool *closed = nullptr)
    {
        PS_GState *gs = PS_Current_GState(env);
        TGF_Contour *c = nullptr;
        PS_To_BE_Contour(env, gs->path ? gs->path->segments : nullptr, nullptr, &c);
        std::vector<P> out;
        if (!c)
            return out;
        const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
        for (int32_t i = 0; i < c->N; ++i)
            out.push_back({p[i].type, p[i].x, p[i].y});
        if (closed)
            *closed = c->closed;
        TGF_Delete_Contour(c, nullptr);
        PS_Newpath(env);
        return out;
    }
};

std::string types(const std::vector<P> &pts)
{
    std::string s;
    for (const P &p : pts)
        s += char('0' + p.type);
    return s;
}

} // namespace

TEST(Capture, SubpathsBecomePointContours)
{
    Interp in;
    const struct Case {
        const char *name;
        const char *path;
        const char *types;
        bool closed;
        std::vector<std::pair<double, double>> points; // checked when given
    } cases[] = {
        {"square of lines", "0 0 moveto 100 0 lineto 100 100 lineto closepath", "1222", true,
         {{0, 0}, {100, 0}, {100, 100}, {0, 0}}},
        {"2 degrees collapse", "0 0 moveto 100 0 lineto 200 3 lineto 200 100 lineto", "122", false,
         {{0, 0}, {200, 3}, {200, 100}}},
        {"3 degrees stay", "0 0 moveto 100 0 lineto 200 5.3 lineto 200 100 lineto", "1222", false, {}},
        {"a line to the current point and a closed curve are pruned",
         "0 0 moveto 10 0 lineto 10 0 lineto 20 30 40 50 10 0 curveto 10 10 lineto", "122", false,
         {{0, 0}, {10, 0}, {10, 10}}},
        {"curve then line keeps the tangent at a sharp corner", "0 0 moveto 0 10 10 10 10 0 curveto 10 -50 lineto",
         "13342", false, {}},
        {"ends on its start without closepath", "0 0 moveto 10 0 lineto 10 10 lineto 0 0 lineto", "1222", true, {}},
        {"a lone moveto", "5 5 moveto", "", false, {}},
        {"open two-point path", "0 0 moveto 30 40 lineto", "12", false, {{0, 0}, {30, 40}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        in.run(std::string("newpath ") + c.path);
        bool closed = false;
        const std::vector<P> got = in.convert(&closed);
        EXPECT_EQ(types(got), c.types);
        if (!got.empty())
            EXPECT_EQ(closed, c.closed);
        for (size_t i = 0; i < c.points.size() && i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.points[i].first, 1e-4) << i;
            EXPECT_NEAR(got[i].y, c.points[i].second, 1e-4) << i;
        }
    }
}

// Arcs become cubics of at most 30 degrees: control points (3) and on-curve ends (4 inside the
// arc), so that a BE outline, which reads 3 as a control point, follows the arc. Every cubic of a
// case lies on the circle of radius r about the origin, and each step sweeps the same angle.
TEST(Capture, Arcs)
{
    Interp in;
    const struct Case {
        const char *name;
        const char *path;
        const char *types;
        double r;
        double step; // degrees a cubic sweeps
    } cases[] = {
        {"full circle closed", "100 0 moveto 0 0 100 0 360 arc closepath",
         "1334334334334334334334334334334334334", 100, 30},
        {"90 degrees after a corner, nothing after it", "0 0 moveto 100 0 lineto 0 0 100 0 90 arc",
         "12334334332", 100, 30},
        {"arcn sweeps clockwise", "0 0 50 90 0 arcn", "1334334332", 50, -30},
        {"45 degrees in two steps, a tangent line after it", "0 0 10 0 45 arc 0 14.1421356 lineto 0 0 lineto",
         "133433422", 10, 22.5},
        {"an arc that goes on along a line stays smooth", "0 0 20 -90 90 arc -40 20 lineto",
         "13343343343343343342", 20, 180.0 / 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        in.run(std::string("newpath ") + c.path);
        const std::vector<P> got = in.convert();
        EXPECT_EQ(types(got), c.types);
        int cubics = 0;
        for (size_t i = 1; i + 2 < got.size(); ++i) {
            if (got[i].type != TGF_POINT_CURVE || got[i - 1].type == TGF_POINT_CURVE)
                continue;
            const P &a = got[i - 1], &b = got[i], &d = got[i + 1], &e = got[i + 2];
            ASSERT_EQ(d.type, TGF_POINT_CURVE);
            ++cubics;
            EXPECT_NEAR(std::hypot(a.x, a.y), c.r, 1e-4 * c.r) << i;
            EXPECT_NEAR(std::hypot(e.x, e.y), c.r, 1e-4 * c.r) << i;
            const double sweep = std::remainder(std::atan2(e.y, e.x) - std::atan2(a.y, a.x), 2 * M_PI);
            EXPECT_NEAR(sweep * 180 / M_PI, c.step, 1e-3) << i;
            for (double t = 0.125; t < 1; t += 0.125) {
                const double u = 1 - t;
                const double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * d.x + t * t * t * e.x;
                const double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * d.y + t * t * t * e.y;
                EXPECT_NEAR(std::hypot(x, y), c.r, 1e-5 * c.r + 1e-4) << i << " t " << t;
            }
        }
        EXPECT_GT(cubics, 0);
    }
    // Angles far past a turn draw one turn (an arc to 1e30 degrees would ask for 3e28 points).
    in.run("newpath 0 0 10 0 1e30 arc");
    EXPECT_LE(in.convert().size(), 37u);
    in.run("newpath 0 0 10 0 1e30 arcn");
    EXPECT_LE(in.convert().size(), 37u);
}

TEST(Capture, AngleMeasure)
{
    const struct {
        double x1, y1, x2, y2, degrees;
    } cases[] = {
        {1, 0, 0, 1, 90}, {1, 0, -1, 0, 180}, {1, 0, 2, 0, 0}, {0, 0, 1, 1, 0}, {1, 1, 1, -1, 90},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(PS_A_E(c.x1, c.y1, c.x2, c.y2), c.degrees, 1e-6);
    // A vector of 1e11 or more counts as the same direction, with one line printed per process.
    testing::internal::CaptureStdout();
    EXPECT_EQ(PS_A_E(1e11, 0, 0, 1), 0);
    EXPECT_EQ(PS_A_E(0, 1, 0, 5e11), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(PS_A_E_Message_Printed());
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 1) << out;
    if (!out.empty())
        EXPECT_EQ(out.rfind("PS_A_E : XD1,Y,XD2,Y :", 0), 0u) << out;
}

TEST(Capture, ColourSignets)
{
    const std::string square = " 0 0 moveto 10 0 lineto 10 10 lineto closepath ";
    const struct Case {
        const char *name;
        std::string program;
        std::vector<int32_t> keys; // the Signets' colour keys in list order
        int paints;
        std::vector<int> contours; // top-level contours per Signet
    } cases[] = {
        {"twice in one colour", "1 0 0 setrgbcolor" + square + "fill 20 0 translate" + square + "fill",
         {255}, 2, {2}},
        {"two colours in order of first paint",
         "0 0 1 setrgbcolor" + square + "fill 1 0 0 setrgbcolor" + square + "eofill 0 0 1 setrgbcolor 50 0 translate" +
             square + "stroke",
         {255 << 16, 255}, 3, {2, 1}},
        {"0.5 gives 127", "0.5 0.5 0.5 setrgbcolor" + square + "fill", {127 | 127 << 8 | 127 << 16}, 1, {1}},
        {"an empty path changes nothing", "newpath fill stroke", {}, 0, {}},
        {"showpage resets the colour and keeps what was captured",
         "1 0 0 setrgbcolor" + square + "fill showpage 20 0 translate" + square + "fill", {255, 0}, 2, {1, 1}},
        {"an open stroke is one open contour", "0 0 moveto 30 40 lineto stroke", {0}, 1, {1}},
        {"a hole nests in its outer", "0 0 moveto 100 0 lineto 100 100 lineto 0 100 lineto closepath"
                                      " 10 10 moveto 20 10 lineto 20 20 lineto closepath fill",
         {0}, 1, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Interp in;
        const int32_t before = in.env->captureCounter;
        in.run(c.program);
        EXPECT_EQ(in.env->captureCounter - before, c.paints);
        std::vector<int32_t> keys;
        std::vector<int> contours;
        std::vector<int32_t> cuts;
        for (const TGF_Signet_Node *n = in.env->capturedSignets; n; n = n->next) {
            keys.push_back(n->signet->attribute);
            EXPECT_EQ(std::string(n->signet->name.data(), size_t(n->signet->name.length())), "Color");
            int k = 0;
            for (const TGF_Contour *t = n->signet->contours; t; t = t->next) {
                ++k;
                cuts.push_back(t->paintNumber);
            }
            contours.push_back(k);
            EXPECT_EQ(n->signet->BB.XMin, n->signet->EE.XMin);
            EXPECT_EQ(n->signet->LSB, n->signet->EE.XMin);
            EXPECT_EQ(n->signet->RSB, n->signet->EE.XMax);
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(contours, c.contours);
        EXPECT_EQ(PS_Current_GState(in.env)->path, nullptr);
        if (std::string(c.name) == "twice in one colour")
            EXPECT_EQ(cuts.size() == 2 ? std::abs(cuts[0] - cuts[1]) : 0, 1);
        if (std::string(c.name) == "a hole nests in its outer")
            EXPECT_NE(in.env->capturedSignets->signet->contours->children, nullptr);
        if (std::string(c.name) == "an open stroke is one open contour") {
            const TGF_Contour *t = in.env->capturedSignets->signet->contours;
            EXPECT_EQ(t->N, 2);
            EXPECT_FALSE(t->closed);
        }
    }
}

// Each square painted by a fill of its own joins the tree of the contours before it, one at a
// time: the tree written as each contour's left edge with its children in parentheses.
std::string treeOf(const TGF_Contour *level)
{
    std::string out;
    for (const TGF_Contour *c = level; c; c = c->next) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(int(c->box.XMin));
        if (c->children)
            out += '(' + treeOf(c->children) + ')';
    }
    return out;
}

TEST(Capture, PaintsNestOneAtATime)
{
    const struct Case {
        const char *name;
        std::vector<std::pair<int, int>> squares; // left and bottom edge, side
        const char *tree;
    } cases[] = {
        {"a hole after its outer", {{0, 100}, {10, 10}}, "0(10)"},
        {"an outer after its hole", {{10, 10}, {0, 100}}, "0(10)"},
        // The outer takes every contour it holds, in the order of a merge; the others keep their
        // places, and the outer goes at the end.
        {"an outer among others", {{10, 10}, {200, 10}, {50, 10}, {0, 100}, {300, 10}}, "200 0(50 10) 300"},
        {"down two levels", {{0, 100}, {10, 50}, {20, 10}}, "0(10(20))"},
        {"between an outer and its hole", {{0, 100}, {20, 10}, {10, 50}}, "0(10(20))"},
        {"side by side, overlapping", {{0, 50}, {40, 50}, {80, 50}}, "0 40 80"},
        {"an outer of outers", {{10, 10}, {0, 50}, {100, 10}, {90, 50}, {-10, 200}}, "-10(90(100) 0(10))"},
        {"twins", {{0, 100}, {0, 100}}, "0(0)"},
        // Taken from the head and the middle of the level, which then grows on both sides.
        {"the level after an outer took some", {{10, 10}, {300, 10}, {60, 10}, {0, 100}, {400, 10}, {20, 10}, {-50, 20}},
         "300 0(60 10 20) 400 -50"},
        {"the widest box first", {{0, 1000}, {900, 50}, {10, 10}, {500, 20}, {-100, 2000}}, "-100(0(900 10 500))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Interp in;
        std::string program;
        for (const auto &[at, side] : c.squares) {
            const std::string a = std::to_string(at), b = std::to_string(at + side);
            program += a + " " + a + " moveto " + b + " " + a + " lineto " + b + " " + b + " lineto " + a + " " + b +
                       " lineto closepath fill ";
        }
        in.run(program);
        ASSERT_NE(in.env->capturedSignets, nullptr);
        const TGF_Signet *signet = in.env->capturedSignets->signet;
        EXPECT_EQ(treeOf(signet->contours), c.tree);
        // The box grows with each paint as a walk over the whole tree measures it.
        const TGF_Box grown = signet->EE;
        TGF_Signet_Box_From_Tree(const_cast<TGF_Signet *>(signet), signet->contours);
        EXPECT_EQ(grown.XMin, signet->EE.XMin);
        EXPECT_EQ(grown.XMax, signet->EE.XMax);
        EXPECT_EQ(grown.YMin, signet->EE.YMin);
        EXPECT_EQ(grown.YMax, signet->EE.YMax);
    }
}

TEST(Capture, FillAndEofillAgreeOnASelfOverlappingPath)
{
    const std::string star = "0 0 moveto 100 50 lineto 0 100 lineto 100 0 lineto 0 50 lineto closepath ";
    std::vector<std::vector<double>> got[2];
    int k = 0;
    for (const char *op : {"fill", "eofill"}) {
        Interp in;
        in.run(star + op);
        ASSERT_NE(in.env->capturedSignets, nullptr);
        const TGF_Contour *c = in.env->capturedSignets->signet->contours;
        ASSERT_NE(c, nullptr);
        const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
        for (int32_t i = 0; i < c->N; ++i)
            got[k].push_back({double(p[i].type), p[i].x, p[i].y});
        ++k;
    }
    EXPECT_EQ(got[0], got[1]);
}

// Mends over the plain capture: past the point limit the next capture ends the run with status
// 1; a coordinate that is not a number ends it with status 4; the trace flag is never switched on.
TEST(Capture, EndsTheRunAndLeavesTheTraceAlone)
{
    const struct Case {
        const char *name;
        std::string program;
        int32_t status;
        int32_t points; // held by the Signets at the end
    } cases[] = {
        // 15000 subpaths of two points: the limit is reached by the last one, and the next paint
        // ends the run.
        {"past the point limit", "0 1 14999 { dup 2 mod 0 moveto 1 lineto } for fill 0 0 moveto 5 5 lineto fill",
         1, 30000},
        {"many subpaths in one fill", "0 1 15100 { dup 2 mod 0 moveto 1 lineto } for fill", 1, 30000},
        {"not a number", "1e38 10 mul 0 moveto 0 10 lineto 10 10 lineto closepath fill", 4, 0},
        // Directions of 1e11 or more count as one: the corners of the huge triangle collapse.
        {"a huge direction", "0 0 moveto 1e12 0 lineto 1e12 1e12 lineto closepath fill 0 0 moveto 1 1 lineto fill",
         0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Interp in;
        testing::internal::CaptureStdout();
        in.run(c.program);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(in.env->captureStatus, c.status);
        EXPECT_EQ(in.env->trace, 0);
        EXPECT_EQ(in.env->capturedPoints, c.points);
    }
}
