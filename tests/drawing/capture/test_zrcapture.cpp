// The ZR reading of painted paths: curvetos sampled into points on the curve (inflections, turns
// of at most 30 degrees, parameter steps of at most 0.3, approach points), arcs as points on the
// arc, the point types at junctions and closings, the glyph capture, and bad paths.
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
struct ZrInterp {
    PS_Environment *env = nullptr;
    ZrInterp()
    {
        TGF_Register_Drawing_Services();
        PS_Init(&env, "/nonexistent/none.ps", "");
        PS_Push_Dict(env, env->systemdict);
        for (const char *name : {"stroke", "fill", "eofill"}) {
            PS_Item *e = PS_Set_Operator_Function(env, PS_String(name), PS_To_ZR_Glyph);
            PS_Release_Item(env, &e);
        }
        PS_Item *d = PS_Pop_Dict(env);
        PS_Release_Item(env, &d);
    }
    ~ZrInterp()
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

// The Part's straight cubic after a corner: points at 0.125, 0.125 + 0.875 / 3 and 0.125 + 2 *
// 0.875 / 3, no point at 0.875 (the gap left is below 3 * 0.125), the end a corner.
TEST(ZrCapture, StraightCubicAfterACorner)
{
    ZrInterp in;
    in.run("newpath 0 100 moveto 0 0 lineto 33.3333333 0 66.6666667 0 100 0 curveto");
    const std::vector<P> got = in.convert();
    ASSERT_EQ(types(got), "123332");
    const double want[] = {0.125, 0.125 + 0.875 / 3, 0.125 + 2 * 0.875 / 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[size_t(2 + i)].x, 100 * want[i], 1e-3) << i;
        EXPECT_NEAR(got[size_t(2 + i)].y, 0, 1e-6) << i;
    }
    EXPECT_NEAR(got[5].x, 100, 1e-6);
}
