// The ZR reading of painted paths: curvetos sampled into points on the curve (inflections, turns
// of at most 30 degrees, parameter steps of at most 0.3, approach points), arcs as points on the
// arc, the point types at junctions and closings, the glyph capture, and bad paths.
#include "captureinterp.h"
#include "psdict.h"
#include "psexec.h"
#include "pseps.h"
#include "psinit.h"
#include "pspath.h"
#include "pythonrun.h"
#include "tgfcapture.h"
#include "tgfgeometry.h"
#include "zrcapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct P {
    int32_t type;
    double x, y;
};

// An interpreter whose painting operators are the ZR glyph capture.
struct ZrInterp : CaptureInterp {
    ZrInterp() : CaptureInterp(PS_To_ZR_Glyph) {}
    // The first subpath of the current path in the ZR reading.
    std::vector<P> convert(bool *closed = nullptr)
    {
        PS_GState *gs = PS_Current_GState(env);
        TGF_Contour *c = nullptr;
        PS_To_ZR_Contour(env, gs->path ? gs->path->segments : nullptr, nullptr, &c);
        PS_Newpath(env);
        return take(c, closed);
    }
    static std::vector<P> take(TGF_Contour *c, bool *closed = nullptr)
    {
        std::vector<P> out;
        if (!c)
            return out;
        const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
        for (int32_t i = 0; i < c->N; ++i)
            out.push_back({p[i].type, p[i].x, p[i].y});
        if (closed)
            *closed = c->closed;
        TGF_Delete_Contour(c, nullptr);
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

struct Bezier {
    double x[4], y[4];
    void at(double t, double &px, double &py) const
    {
        const double u = 1 - t;
        px = u * u * u * x[0] + 3 * u * u * t * x[1] + 3 * u * t * t * x[2] + t * t * t * x[3];
        py = u * u * u * y[0] + 3 * u * u * t * y[1] + 3 * u * t * t * y[2] + t * t * t * y[3];
    }
    double direction(double t) const // degrees
    {
        const double u = 1 - t;
        const double dx = 3 * (u * u * (x[1] - x[0]) + 2 * u * t * (x[2] - x[1]) + t * t * (x[3] - x[2]));
        const double dy = 3 * (u * u * (y[1] - y[0]) + 2 * u * t * (y[2] - y[1]) + t * t * (y[3] - y[2]));
        return std::atan2(dy, dx) * 180 / M_PI;
    }
    // The parameter of the curve point nearest to (px, py), and its distance.
    double nearest(double px, double py, double *distance) const
    {
        double best = 0, bestD = 1e300;
        for (int i = 0; i <= 2000; ++i) {
            const double t = i / 2000.0;
            double x0, y0;
            at(t, x0, y0);
            const double d = std::hypot(x0 - px, y0 - py);
            if (d < bestD) {
                bestD = d;
                best = t;
            }
        }
        for (double h = 1.0 / 2000; h > 1e-12; h /= 2)
            for (double t : {best - h, best + h}) {
                if (t < 0 || t > 1)
                    continue;
                double x0, y0;
                at(t, x0, y0);
                const double d = std::hypot(x0 - px, y0 - py);
                if (d < bestD) {
                    bestD = d;
                    best = t;
                }
            }
        *distance = bestD;
        return best;
    }
    std::string ps() const
    {
        char text[256];
        std::snprintf(text, sizeof text, " %.9g %.9g %.9g %.9g %.9g %.9g curveto ", x[1], y[1], x[2], y[2], x[3],
                      y[3]);
        return text;
    }
};

// The parameters of the points from..to - 1 on the curve; every point must lie on it.
std::vector<double> parameters(const Bezier &b, const std::vector<P> &pts, size_t from, size_t to)
{
    std::vector<double> ts;
    for (size_t i = from; i < to && i < pts.size(); ++i) {
        double d = 0;
        ts.push_back(b.nearest(pts[i].x, pts[i].y, &d));
        EXPECT_LT(d, 1e-3) << "point " << i;
    }
    return ts;
}

// The cubic of a quarter circle of radius 100 about the origin, from (100, 0) to (0, 100).
const Bezier kQuarter = {{100, 100, 55.2284749831, 0}, {0, 55.2284749831, 100, 100}};

} // namespace

// One cubic after a corner (or at the start): every point lies on the cubic, in order, at most
// 0.3 apart in its parameter; the turns named lie at the tangent directions named, and the
// parameters named are among the points'.
TEST(ZrCapture, CurvesAreSampled)
{
    const struct Case {
        const char *name;
        std::string before; // the path up to the curve's start
        Bezier curve;
        const char *types;
        std::vector<double> at;         // parameters that carry a point
        std::vector<double> directions; // tangent directions (degrees) that carry a point
    } cases[] = {
        // n = 0: 0.125, then two fill points evenly up to 1; (1 - 0.708) / 3 < 0.125, so no
        // point at 0.875.
        {"straight after a corner", "0 100 moveto 0 0 lineto",
         {{0, 100 / 3.0, 200 / 3.0, 100}, {0, 0, 0, 0}}, "123332", {0.125, 0.125 + 0.875 / 3, 0.125 + 1.75 / 3}, {}},
        // Control points on the chord but for float rounding, which puts an inflection at
        // 6.4e-6. The tangents of the piece before it differ by 1e-15 degrees in opposite senses
        // at its middle and its end, which is no turn at all; read as a full turn, the piece
        // would get twelve points.
        {"straight but for rounding", "452.032227 395.248077 moveto",
         {{452.032227, 422.73407, 397.32132, 364.137024}, {395.248077, 490.534454, 573.184326, 681.10968}}, "1333332",
         {}, {}},
        // phi = 90, n = 3: 0.125, the tangent turned by 30 and 60 degrees, fill points where a
        // gap is at least 0.3.
        {"quarter circle after a corner", "0 0 moveto 100 0 lineto", kQuarter, "12333332", {0.125}, {120, 150}},
        // A control point on the start: the tangent there, taken at 0.00001, is 0.0006 long,
        // which the search for the turned directions must not take for no direction.
        {"a small curve with a control point on its start", "0 0 moveto", {{0, 0, 10, 10}, {0, 0, 0, 10}}, "133332",
         {}, {30, 60}},
        // A control point on the end: the end is a root of the search for every direction,
        // and rounding puts it just below 1, where the tangent has no direction.
        {"a control point on the end", "719 523 moveto", {{719, 719, 914, 914}, {523, 478, 421, 421}}, "133332", {},
         {-65.4313694545, -40.862738909}},
        // The inflection at 0.5 is a curve point, and each half turns its own way.
        {"S curve", "0 0 moveto", {{0, 50, 50, 100}, {0, 100, -100, 0}}, "13333333333333332", {0.125, 0.5}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZrInterp in;
        in.run("newpath " + c.before + c.curve.ps());
        const std::vector<P> got = in.convert();
        EXPECT_EQ(types(got), c.types);
        const size_t from = c.before.find("lineto") == std::string::npos ? 0 : 1;
        const std::vector<double> ts = parameters(c.curve, got, from, got.size());
        ASSERT_GE(ts.size(), 2u);
        EXPECT_NEAR(ts.front(), 0, 1e-6);
        EXPECT_NEAR(ts.back(), 1, 1e-6);
        for (size_t i = 1; i < ts.size(); ++i) {
            EXPECT_GT(ts[i], ts[i - 1]) << i;
            EXPECT_LE(ts[i] - ts[i - 1], 0.3 + 1e-9) << i;
        }
        for (double t : c.at) {
            double best = 1;
            for (double u : ts)
                best = std::min(best, std::fabs(u - t));
            EXPECT_LT(best, 1e-5) << "no point at t " << t;
        }
        for (double d : c.directions) {
            double best = 360;
            for (double u : ts)
                best = std::min(best, std::fabs(std::remainder(c.curve.direction(u) - d, 360)));
            EXPECT_LT(best, 1e-3) << "no point at direction " << d;
        }
    }
}

// Two straight cubics meeting at an angle: up to 45 degrees the first ends with a curve point,
// which the second's start turns into a corner above 10 degrees; a corner gets the point at
// 0.125 of the second cubic, a curve point leaves the second cubic three fill points.
TEST(ZrCapture, JunctionsOfTwoCubics)
{
    const struct Case {
        double degrees;
        const char *types;
        double firstAfter; // the parameter on the second cubic of its first point
    } cases[] = {
        {5, "133333332", 0.25},
        {40, "133323332", 0.125},
        // The first cubic wants an approach point at 0.875, but the sampling leaves less than
        // 3 * 0.125 after its last point (the gap is below 0.3 by construction), so none is
        // placed.
        {50, "133323332", 0.125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.degrees);
        const double f = c.degrees * M_PI / 180, ex = 100 + 100 * std::cos(f), ey = 100 * std::sin(f);
        const Bezier second = {{100, 100 + (ex - 100) / 3, 100 + 2 * (ex - 100) / 3, ex}, {0, ey / 3, 2 * ey / 3, ey}};
        ZrInterp in;
        in.run("newpath 0 0 moveto 33.3333333 0 66.6666667 0 100 0 curveto" + second.ps());
        const std::vector<P> got = in.convert();
        ASSERT_EQ(types(got), c.types);
        EXPECT_NEAR(got[4].x, 100, 1e-4);
        EXPECT_NEAR(got[3].x, 100 * (0.125 + 1.75 / 3), 1e-3);
        const std::vector<double> ts = parameters(second, got, 4, got.size());
        EXPECT_NEAR(ts[1], c.firstAfter, 1e-5);
    }
}

// Whole subpaths: arcs as points on the arc (approach points 0.1 of a step from an end that is
// a corner), closings, and the approach point after the start that a smooth closing removes.
TEST(ZrCapture, ArcsAndClosedRuns)
{
    const std::string q = "55.2284749831";
    const struct Case {
        const char *name;
        std::string path;
        const char *types;
        bool closed;
        double radius;                      // > 0: every point lies near this circle about the origin
        std::vector<double> angles;         // degrees about the origin that carry a point
        std::vector<double> missingAngles;  // degrees about the origin that carry none
    } cases[] = {
        {"full circle", "100 0 moveto 0 0 100 0 360 arc closepath", "1333333333333", true, 100,
         {0, 30, 60, 90, 180, 330}, {3, 357}},
        {"90 degrees after a corner", "0 0 moveto 100 0 lineto 0 0 100 0 90 arc", "1233332", false, 0,
         {3, 30, 60, 87, 90}, {}},
        {"arcn from a corner to an end", "0 0 50 90 0 arcn", "133332", false, 50, {90, 87, 60, 30, 3, 0}, {}},
        {"an arc that goes on along a line", "0 0 20 -90 90 arc -40 20 lineto", "133333342", false, 0,
         {-90, -87, -60, 60, 90}, {87}},
        // The second arc closes smoothly on the start: the approach point at 3 degrees goes.
        {"two arcs closing smoothly", "0 0 100 0 180 arc 0 0 100 180 360 arc closepath", "1333333333333", true, 100,
         {0, 30, 150, 180, 210, 330}, {3, 177, 183, 357}},
        // Cubics only: the point at 0.125 of the first goes again when the last ends smoothly on
        // the start.
        {"circle of four cubics",
         "100 0 moveto 100 " + q + " " + q + " 100 0 100 curveto -" + q + " 100 -100 " + q +
             " -100 0 curveto -100 -" + q + " -" + q + " -100 0 -100 curveto " + q + " -100 100 -" + q +
             " 100 0 curveto closepath",
         "133333333333333333333333", true, 100, {0, 30, 60, 90, 180, 270}, {11.64}},
        // A curve that ends smoothly on a line's start is a tangent point there.
        {"rounded ends after lines",
         "0 0 moveto 100 0 lineto 155 0 155 100 100 100 curveto 0 100 lineto -55 100 -55 0 0 0 curveto closepath",
         "1433333334433333334", true, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZrInterp in;
        in.run("newpath " + c.path);
        bool closed = false;
        const std::vector<P> got = in.convert(&closed);
        EXPECT_EQ(types(got), c.types);
        EXPECT_EQ(closed, c.closed);
        for (const P &p : got)
            if (c.radius > 0)
                EXPECT_NEAR(std::hypot(p.x, p.y), c.radius, 0.03 * c.radius / 100) << p.x << " " << p.y;
        auto carried = [&](double deg) {
            for (const P &p : got)
                if (std::fabs(std::remainder(std::atan2(p.y, p.x) * 180 / M_PI - deg, 360)) < 0.1)
                    return true;
            return false;
        };
        for (double a : c.angles)
            EXPECT_TRUE(carried(a)) << a;
        for (double a : c.missingAngles)
            EXPECT_FALSE(carried(a)) << a;
    }
}

// A closed run of cubics whose first turns by 30 degrees before 0.125: no approach point goes
// after the start, and the smooth closing keeps the contour's second point, the first 30-degree
// step (dropping it would leave a turn of 60 degrees between neighbours).
TEST(ZrCapture, SmoothClosingKeepsASecondPointThatIsNoApproach)
{
    const Bezier first = {{0, 0, 100, 100}, {0, 10, 100, 0}};
    ZrInterp in;
    in.run("newpath 0 0 moveto" + first.ps() + "100 -100 0 -100 0 0 curveto closepath");
    bool closed = false;
    const std::vector<P> got = in.convert(&closed);
    ASSERT_TRUE(closed);
    double best = 360;
    for (const P &p : got) {
        double d = 0;
        const double t = first.nearest(p.x, p.y, &d);
        if (d < 1e-3 && t > 0 && t < 0.125)
            best = std::min(best, std::fabs(first.direction(t) - 60));
    }
    EXPECT_LT(best, 1e-3);
}

// The curve end rule handed a segment that is no curveto: one line, no approach point, and the
// end a corner (the rule itself decides nothing there).
TEST(ZrCapture, CurveEndOfASegmentThatIsNoCurve)
{
    ZrInterp in;
    in.run("newpath 0 0 moveto 10 0 lineto");
    PS_Segment *line = PS_Current_GState(in.env)->path->segments->next;
    ASSERT_EQ(line->kind, PS_SEG_LINETO);
    int32_t type = -1;
    testing::internal::CaptureStdout();
    const bool approach = PS_To_ZR_Curve_End(nullptr, nullptr, line, 1, 0, &type);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a>>> Falsche PS_Contour !!!\n");
    EXPECT_FALSE(approach);
    EXPECT_EQ(type, TGF_POINT_CORNER);
    PS_Newpath(in.env);
}

// The glyph capture files the contours of every paint in the current Signet, by containment,
// marked with the colour key; it leaves the path empty and the paint counter alone.
TEST(ZrCapture, GlyphCaptureFillsTheCurrentSignet)
{
    ZrInterp in;
    in.run("1 0 0 setrgbcolor 0 0 moveto 300 0 lineto 300 300 lineto 0 300 lineto closepath "
           "250 150 moveto 150 150 100 0 360 arc closepath fill "
           "0 0 1 setrgbcolor 400 0 moveto 500 0 lineto 500 100 lineto closepath stroke");
    const TGF_Signet *s = in.env->captureSignet;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->name.data(), size_t(s->name.length())), "PS_To_ZR");
    EXPECT_EQ(in.env->captureCounter, 0);
    EXPECT_EQ(PS_Current_GState(in.env)->path, nullptr);
    std::vector<int32_t> keys;
    int nested = 0;
    for (const TGF_Contour *c = s->contours; c; c = c->next) {
        keys.push_back(c->colorIndex);
        for (const TGF_Contour *h = c->children; h; h = h->next) {
            ++nested;
            EXPECT_EQ(h->N, 13); // the circle: twelve curve points and its start
        }
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int32_t>{255, 255 << 16}));
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(s->EE.XMin, 0);
    EXPECT_EQ(s->EE.XMax, 500);
    EXPECT_EQ(s->LSB, 0);
    EXPECT_EQ(s->RSB, 500);
}

// Paths that draw nothing or are no numbers, and paths far too long: the capture ends soon with
// finite outlines, at most a few points a segment.
TEST(ZrCapture, BadPaths)
{
    const struct Case {
        const char *name;
        std::string program;
        int contours;    // in the Signet at the end
        int maxPoints;   // in all of them
    } cases[] = {
        {"zero-length lines and curves, a curve with no tangent at its ends",
         "0 0 moveto 0 0 lineto 0 0 0 0 0 0 curveto 10 0 lineto 10 0 20 10 20 10 curveto 20 10 lineto closepath fill", 1,
         12},
        {"an arc of radius 0", "0 0 moveto 5 5 0 0 90 arc closepath fill", 1, 10},
        {"a curve to infinity beside a square",
         "0 0 moveto 1e38 10 mul 0 0 1e38 10 mul 5 5 curveto closepath "
         "0 0 moveto 10 0 lineto 10 10 lineto closepath fill",
         1, 4},
        {"an arc about infinity", "0 0 moveto 1e38 10 mul 0 10 0 90 arc fill", 0, 0},
        {"an arc to 1e30 degrees", "0 0 10 0 1e30 arc fill", 1, 16},
        {"huge coordinates", "0 0 moveto 1e30 0 1e30 1e30 0 1e30 curveto closepath fill", 1, 12},
        {"20000 curves in one subpath",
         "0 0 moveto 0 1 19999 { pop 10 10 20 -10 30 0 rcurveto } for 0 -100 rlineto closepath fill", 1,
         20000 * 12},
        {"3000 subpaths in one paint", "0 1 2999 { 3 mul 0 moveto 1 1 2 -1 3 0 rcurveto } for fill", 3000, 3000 * 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZrInterp in;
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        in.run(c.program);
        testing::internal::GetCapturedStdout();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 60);
        int contours = 0, points = 0;
        if (const TGF_Signet *s = in.env->captureSignet)
            for (const TGF_Contour *t = s->contours; t; t = t->next) {
                ++contours;
                points += t->N;
                const TGF_Point *p = static_cast<const TGF_Point *>(t->data);
                for (int32_t i = 0; i < t->N; ++i)
                    ASSERT_TRUE(std::isfinite(p[i].x) && std::isfinite(p[i].y));
            }
        EXPECT_EQ(contours, c.contours);
        EXPECT_LE(points, c.maxPoints);
    }
    // The huge coordinates printed this reading's one line of the angle measure.
    EXPECT_TRUE(PS_To_ZR_A_E_Message_Printed());
}

// A loop of paints under a step budget: placing each contour among those before it is paid for
// in steps, so the budget ends the loop before the placing grows with the square of the paints
// (about sqrt(8 * budget) paints instead of budget / 8).
namespace {
PS_Environment *budgeted = nullptr;
int64_t stepsTaken = 0;
} // namespace

TEST(ZrCapture, PaintsPayForPlacingTheirContours)
{
    ZrInterp in;
    budgeted = in.env;
    stepsTaken = 0;
    in.env->stepHook = [] {
        if (++stepsTaken > 300000)
            PS_Halt(budgeted);
    };
    in.run("0 1 200000 { 3 mul 0 moveto 1 0 rlineto 0 1 rlineto closepath fill } for");
    in.env->stepHook = nullptr;
    int contours = 0;
    for (const TGF_Contour *c = in.env->captureSignet ? in.env->captureSignet->contours : nullptr; c; c = c->next)
        ++contours;
    EXPECT_GT(contours, 500);
    EXPECT_LT(contours, 5000);
}
