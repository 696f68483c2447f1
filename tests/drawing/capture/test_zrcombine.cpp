// The combining and stroking captures of the ZR reading: stroke outlines with the width, cap and
// scale of the graphics state, unions of overlapping paints, and the glyph forms that keep their
// results as point contours in the current Signet.
#include "captureinterp.h"
#include "psdict.h"
#include "psexec.h"
#include "pseps.h"
#include "psinit.h"
#include "pspath.h"
#include "tgfgeometry.h"
#include "zrcombine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// An interpreter whose PostScript names fill and stroke run the two capture functions given, so a
// test program picks the capture under test simply by painting.
struct Interp : CaptureInterp {
    Interp(PS_Operator_Function fill, PS_Operator_Function stroke)
        : CaptureInterp({{"fill", fill}, {"stroke", stroke}})
    {
    }
};

// The signed area of a contour of points (kind 0) or of lines (kind 1) through its vertices.
double area(const TGF_Contour *c)
{
    // Vertices from either storage form end up here, so one formula serves both. A contour of any
    // other kind leaves the list empty and yields an area of 0.
    std::vector<std::pair<double, double>> v;
    if (c->kind == TGF_KIND_POINTS) {
        const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
        for (int32_t i = 0; i < c->N; ++i)
            v.push_back({p[i].x, p[i].y});
    } else if (c->kind == TGF_KIND_LC) {
        // The radius is not read: an arc counts as its chord, so the result is exact for chains of
        // straight lines.
        for (const TGF_Element *e = static_cast<const TGF_Element *>(c->data); e; e = e->next)
            v.push_back({e->x, e->y});
    }
    // Shoelace sum, halved on return: positive for counterclockwise contours with y upwards,
    // negative for clockwise ones.
    double a = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        a += v[i].first * v[i + 1].second - v[i + 1].first * v[i].second;
    // The closing edge from last vertex to first. Where the contour already repeats its start at
    // the end, the two products are equal and this adds 0.
    if (!v.empty())
        a += v.back().first * v.front().second - v.front().first * v.back().second;
    return a / 2;
}

} // namespace

TEST(ZrCombine, StrokesAndUnions)
{
    // Two 200 by 200 squares sharing a 100 by 100 corner: kept apart their areas sum to 80000,
    // united they cover 40000 + 40000 - 10000 = 70000.
    const std::string squares = "0 0 moveto 200 0 lineto 200 200 lineto 0 200 lineto closepath "
                                "100 100 moveto 300 100 lineto 300 300 lineto 100 300 lineto closepath ";
    // Two 100 by 10 bars crossing in a 10 by 10 square: 1000 + 1000 - 100 = 1900. Each bar has its
    // own stroke, so the union has to reach across two paints.
    const std::string plus = "10 setlinewidth 0 50 moveto 100 50 lineto stroke 50 0 moveto 50 100 lineto stroke";
    const struct Case {
        const char *name;
        PS_Operator_Function fill, stroke;
        std::string program;
        bool glyph;    // the result is in the current Signet, else in the colour Signet
        int contours;  // on the top level
        int32_t kind;  // of the first
        // Square caps, for instance, lengthen a stroke of 100 by half the width at both ends: 110
        // * 10 = 1100.
        double area;   // of all, absolute
        // XMin, XMax, YMin, YMax in device space. For the stroke at 45 degrees, half the width
        // gives 5 * 0.70711 = 3.53553 beside the start, and the far end reaches 70.71068 + 3.53553
        // = 74.24621.
        TGF_Box box;
        int paints;
    } cases[] = {
        {"a butt-capped stroke", PS_To_ZR_Fill, PS_To_ZR_Stroke, "10 setlinewidth 0 0 moveto 100 0 lineto stroke",
         false, 1, TGF_KIND_LC, 1000, {0, 100, -5, 5}, 1},
        {"a square-capped stroke", PS_To_ZR_Fill, PS_To_ZR_Stroke,
         "10 setlinewidth 2 setlinecap 0 0 moveto 100 0 lineto stroke", false, 1, TGF_KIND_LC, 1100, {-5, 105, -5, 5},
         1},
        {"the width scaled into device space", PS_To_ZR_Fill, PS_To_ZR_Stroke,
         "2 2 scale 5 setlinewidth 0 0 moveto 50 0 lineto stroke", false, 1, TGF_KIND_LC, 1000, {0, 100, -5, 5}, 1},
        // The x part of (w/2, w/2) through a CTM rotated by 45 degrees is 0: the pen is still w wide.
        {"a stroke rotated by 45 degrees", PS_To_ZR_Fill, PS_To_ZR_Stroke,
         "45 rotate 10 setlinewidth 0 0 moveto 100 0 lineto stroke", false, 1, TGF_KIND_LC, 1000,
         {-3.53553, 74.24621, -3.53553, 74.24621}, 1},
        {"a glyph stroke scaled by 2 and rotated by 45 degrees", PS_To_ZR_Fill, PS_To_ZR_Glyph_Stroke,
         "2 2 scale 45 rotate 5 setlinewidth 0 0 moveto 50 0 lineto stroke", true, 1, TGF_KIND_POINTS, 1000,
         {-3.53553, 74.24621, -3.53553, 74.24621}, 1},
        {"a width of 0 keeps the path", PS_To_ZR_Fill, PS_To_ZR_Stroke, "0 setlinewidth 0 0 moveto 100 0 lineto stroke",
         false, 1, TGF_KIND_POINTS, 0, {0, 100, 0, 0}, 1},
        {"fill arranges overlapping squares", PS_To_ZR_Fill, PS_To_ZR_Stroke, squares + "fill", false, 2,
         TGF_KIND_POINTS, 80000, {0, 300, 0, 300}, 1},
        {"fill combine unites them", PS_To_ZR_Fill_Combine, PS_To_ZR_Stroke, squares + "fill", false, 1, TGF_KIND_LC,
         70000, {0, 300, 0, 300}, 1},
        {"stroke combine unites a plus", PS_To_ZR_Fill, PS_To_ZR_Stroke_Combine, plus, false, 1, TGF_KIND_LC, 1900,
         {0, 100, 0, 100}, 2},
        {"glyph stroke keeps point contours", PS_To_ZR_Fill, PS_To_ZR_Glyph_Stroke,
         "10 setlinewidth 0 0 moveto 100 0 lineto stroke", true, 1, TGF_KIND_POINTS, 1000, {0, 100, -5, 5}, 1},
        {"glyph combine unites two paints", PS_To_ZR_Glyph_Combine, PS_To_ZR_Stroke,
         "0 0 moveto 200 0 lineto 200 200 lineto 0 200 lineto closepath fill "
         "100 100 moveto 300 100 lineto 300 300 lineto 100 300 lineto closepath fill",
         true, 1, TGF_KIND_POINTS, 70000, {0, 300, 0, 300}, 2},
        {"glyph stroke combine unites a plus", PS_To_ZR_Fill, PS_To_ZR_Glyph_Stroke_Combine, plus, true, 1,
         TGF_KIND_POINTS, 1900, {0, 100, 0, 100}, 2},
    };
    // Every case gets a fresh interpreter, so the paint counter and the Signets hold nothing from
    // the case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Interp in(c.fill, c.stroke);
        in.run(c.program);
        EXPECT_EQ(in.env->captureCounter, c.paints);
        // Painting must use up the current path, or the next paint would capture the old segments
        // again.
        EXPECT_EQ(PS_Current_GState(in.env)->path, nullptr);
        // An empty list of colour Signets becomes a null pointer here, which the assertion below
        // reports instead of the test dereferencing it.
        const TGF_Signet *s = c.glyph ? in.env->captureSignet
                                      : (in.env->capturedSignets ? in.env->capturedSignets->signet : nullptr);
        ASSERT_NE(s, nullptr);
        if (c.glyph)
            EXPECT_EQ(std::string(s->name.data(), size_t(s->name.length())), "PS_To_ZR");
        int n = 0;
        double total = 0;
        // Follows the siblings alone; contours nested as children enter neither the count nor the
        // area.
        for (const TGF_Contour *t = s->contours; t; t = t->next) {
            ++n;
            // The absolute value is taken per contour, so contours running in opposite directions
            // cannot cancel out.
            total += std::fabs(area(t));
        }
        EXPECT_EQ(n, c.contours);
        ASSERT_NE(s->contours, nullptr);
        EXPECT_EQ(s->contours->kind, c.kind);
        // The relative part allows for float rounding on large areas, 80 units in 80000; the
        // constant part keeps a tolerance for the case whose area is 0.
        EXPECT_NEAR(total, c.area, 1e-3 * c.area + 1e-3);
        EXPECT_NEAR(s->EE.XMin, c.box.XMin, 1e-3);
        EXPECT_NEAR(s->EE.XMax, c.box.XMax, 1e-3);
        EXPECT_NEAR(s->EE.YMin, c.box.YMin, 1e-3);
        EXPECT_NEAR(s->EE.YMax, c.box.YMax, 1e-3);
        // Compared without tolerance: the left side bearing has to be the very value of the box's
        // left edge, negative ones included.
        EXPECT_EQ(s->LSB, s->EE.XMin);
    }
}

// Covers the handover's three states: null before any paint, the Signet after one, and an
// environment that no longer refers to it, which leaves the release to the caller.
TEST(ZrCombine, TakeGlyphHandsOverTheCurrentSignet)
{
    Interp in(PS_To_ZR_Glyph_Combine, PS_To_ZR_Glyph_Stroke);
    EXPECT_EQ(PS_To_ZR_Take_Glyph(in.env), nullptr);
    in.run("0 0 moveto 10 0 lineto 10 10 lineto closepath fill");
    TGF_Signet *s = PS_To_ZR_Take_Glyph(in.env);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(in.env->captureSignet, nullptr);
    EXPECT_NE(s->contours, nullptr);
    // Release takes the pointer's address and sets it to null.
    TGF_Release_Signet(&s);
    EXPECT_EQ(s, nullptr);
}

// Paths that draw nothing or are no numbers, and a pen far wider than the path: no contour, or
// finite ones only.
TEST(ZrCombine, BadPaths)
{
    const struct Case {
        const char *name;
        // Bound to both names, so the programs can end in fill even where a stroke capture is
        // tested.
        PS_Operator_Function capture;
        const char *program;
        // The curve's coordinates, 1e38 times 10, exceed the float range of about 3.4e38. That
        // paint must add nothing, yet the triangle painted after it must still arrive, hence 1.
        int contours; // in all Signets
    } cases[] = {
        {"a stroke of one point", PS_To_ZR_Stroke_Combine, "10 setlinewidth 0 0 moveto 0 0 lineto fill", 0},
        {"a glyph stroke of one point", PS_To_ZR_Glyph_Stroke, "10 setlinewidth 0 0 moveto 0 0 lineto fill", 0},
        {"a union with a curve to infinity", PS_To_ZR_Glyph_Combine,
         "0 0 moveto 1e38 10 mul 0 0 1e38 10 mul 5 5 curveto closepath fill "
         "0 0 moveto 10 0 lineto 10 10 lineto closepath fill",
         1},
        {"a pen wider than the path", PS_To_ZR_Glyph_Stroke_Combine,
         "1000 setlinewidth 1 setlinejoin 0 0 moveto 10 0 lineto 10 10 lineto fill", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Interp in(c.capture, c.capture);
        in.run(c.program);
        int n = 0;
        // Glyph captures leave their result in the current Signet and the others in the list, so
        // both are gathered. The first entry may be null, which the loop below allows for.
        std::vector<const TGF_Signet *> signets = {in.env->captureSignet};
        for (const TGF_Signet_Node *s = in.env->capturedSignets; s; s = s->next)
            signets.push_back(s->signet);
        for (const TGF_Signet *s : signets)
            for (const TGF_Contour *t = s ? s->contours : nullptr; t; t = t->next) {
                ++n;
                // One infinite or NaN coordinate is enough to make the whole area sum non-finite,
                // so this single check covers all vertices of the contour.
                EXPECT_TRUE(std::isfinite(area(t)));
            }
        EXPECT_EQ(n, c.contours);
    }
}
