#include "zrcapture.h"

#include "capturesteps.h"
#include "psopshared.h"
#include "tgfcapture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace ps_capture;

// The conversion state of one subpath, apart from the BE reading's.
struct State : Directions {
    // The contour's second point is an approach point placed after its start, which a smooth
    // closing on the start takes away again.
    bool startApproach = false;
};
State state;
bool messagePrinted = false;

double turn(double x1, double y1, double x2, double y2)
{
    return angle(x1, y1, x2, y2, messagePrinted);
}

bool same(double x1, double y1, double x2, double y2)
{
    return nearlySame(x1, y1, x2, y2, messagePrinted);
}

void addPoint(Pts &c, int32_t type, double x, double y)
{
    ps_capture::addPoint(c, type, x, y, messagePrinted);
}

int32_t lastType(const Pts &c)
{
    return c.empty() ? TGF_POINT_UNKNOWN : c.back().type;
}

struct Cubic {
    TGF_Poly3 x, y;
    void at(double t, double &px, double &py) const
    {
        px = TGF_Poly3_Value(x, t);
        py = TGF_Poly3_Value(y, t);
    }
    void d1(double t, double &dx, double &dy) const
    {
        dx = TGF_Poly3_Deriv1(x, t);
        dy = TGF_Poly3_Deriv1(y, t);
    }
    // C'(t), or C'(t2) when C'(t) is exactly zero (a control point on its end point).
    void tangent(double t, double t2, double &dx, double &dy) const
    {
        d1(t, dx, dy);
        if (dx == 0 && dy == 0)
            d1(t2, dx, dy);
    }
    bool finite() const
    {
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(x.c[i]) || !std::isfinite(y.c[i]))
                return false;
        return true;
    }
};

Cubic cubicOf(const PS_Segment *s)
{
    Cubic k;
    std::copy(s->curve.ax, s->curve.ax + 4, k.x.c);
    std::copy(s->curve.ay, s->curve.ay + 4, k.y.c);
    return k;
}

void addCurvePoint(Pts &c, const Cubic &k, double t)
{
    double x, y;
    k.at(t, x, y);
    addPoint(c, TGF_POINT_CURVE, x, y);
}

// The integer part of span / delta, 0 unless both are positive.
int steps(double span, double delta)
{
    if (!(delta > 0) || !(span >= delta))
        return 0;
    return int(std::min(span / delta, 1000.0));
}

// f curve points evenly between a and b; the parameter of the last, or a when f is 0.
double fillPoints(Pts &c, const Cubic &k, double a, double b, int f)
{
    double last = a;
    for (int i = 1; i <= f; ++i) {
        last = a + i * (b - a) / (f + 1);
        addCurvePoint(c, k, last);
    }
    return last;
}

// The point at 0.125 after a start or a corner; after the start it is the contour's second point.
void addApproach(Pts &c, const Cubic &k)
{
    if (lastType(c) == TGF_POINT_START)
        state.startApproach = true;
    addCurvePoint(c, k, 0.125);
}

bool inflection(const Cubic &k, double &t)
{
    const double *a = k.x.c, *b = k.y.c;
    // x'y'' - x''y' = 2q + 6p t + 6e t^2.
    const double e = b[3] * a[2] - a[3] * b[2], p = b[3] * a[1] - a[3] * b[1], q = b[2] * a[1] - a[2] * b[1];
    t = 0;
    if (e != 0) {
        const double h = p / (2 * e), D = h * h - q / (3 * e);
        if (D >= 0) {
            t = -h - std::sqrt(D);
            if (!(t > 0 && t < 1))
                t = std::sqrt(D) - h;
        }
    } else if (p != 0) {
        t = q / (-3 * p);
    }
    return t > 0 && t < 1;
}

bool directionParameter(const Cubic &k, double dx, double dy, double tMin, double tMax, double &t)
{
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.001))
        return false;
    const double ux = dx / len, uy = dy / len;
    const double *a = k.x.c, *b = k.y.c;
    const double c2 = 3 * (uy * a[3] - ux * b[3]), c1 = 2 * (uy * a[2] - ux * b[2]), c0 = uy * a[1] - ux * b[1];
    if (std::fabs(c2) < 0.001) {
        if (!(std::fabs(c1) > 0.001))
            return false;
        t = -c0 / c1;
    } else if (std::fabs(c0) < 0.001) {
        t = -c1 / c2;
    } else {
        const double disc = c1 * c1 - 4 * c2 * c0;
        if (disc < 0)
            return false;
        // Of the two roots the first that lies in the range with the tangent along u. A piece
        // whose end tangent vanishes (a control point on its end) has a root at that end, which
        // rounding can put just inside the range: there the tangent has no direction, and
        // taking it would lose the search.
        const double r = std::sqrt(disc);
        for (double root : {(r - c1) / (2 * c2), (-c1 - r) / (2 * c2)}) {
            if (!(root > tMin && root < tMax))
                continue;
            const double u = double(float(root));
            double tx, ty;
            k.d1(u, tx, ty);
            if (u > tMin && u < tMax && ux * tx + uy * ty > 0) {
                t = u;
                return true;
            }
        }
        return false;
    }
    // Only a parameter in the range is reduced to float precision: a far one would not fit.
    if (!(t > tMin && t < tMax))
        return false;
    t = double(float(t));
    return t > tMin && t < tMax;
}

// The turn of the tangent from t0 to t1 in degrees, signed by the sense in which it turns. Taken
// as the turn to the middle tangent plus the turn from there: the single angle from start to end,
// unwrapped by the sense at the middle, reads a straight piece whose tangents differ by rounding
// alone as a full turn, and samples it in twelve steps.
double tangentTurn(double ax, double ay, double mx, double my, double bx, double by)
{
    auto signedAngle = [](double ux, double uy, double vx, double vy) {
        const double cross = ux * vy - vx * uy, dot = ux * vx + uy * vy;
        return cross == 0 && dot == 0 ? 0.0 : std::atan2(cross, dot) * 180 / PS_PI;
    };
    if (mx == 0 && my == 0)
        return signedAngle(ax, ay, bx, by);
    const double phi = signedAngle(ax, ay, mx, my) + signedAngle(mx, my, bx, by);
    return std::isfinite(phi) ? phi : 0;
}

double sample(Pts &c, const Cubic &k, double t0, double t1)
{
    double ax, ay, mx, my, bx, by;
    k.tangent(t0, t0 + 0.00001, ax, ay);
    k.d1((t0 + t1) / 2, mx, my);
    k.tangent(t1, t1 - 0.00001, bx, by);
    const double phi = tangentTurn(ax, ay, mx, my, bx, by);
    const int n = int(std::fabs(phi / 30) + 1 - 0.000001);
    if (n < 2) {
        const double delta = std::min(t1 - t0, 0.3);
        double s = t0;
        const int32_t lt = lastType(c);
        if ((lt == TGF_POINT_START || lt == TGF_POINT_CORNER) && t1 > 0.125) {
            s = 0.125;
            addApproach(c, k);
        }
        return fillPoints(c, k, s, t1, steps(t1 - s, delta));
    }
    const double sigma = phi / n * kRad, cs = std::cos(sigma), sn = std::sin(sigma);
    const double delta = std::min((t1 - t0) / n, 0.3);
    // The directions searched for are A turned by steps of sigma, taken of unit length: A itself
    // is short where a control point lies on or next to the start, and the search refuses
    // directions shorter than 0.001, so that such a piece would get none of its turn points.
    const double len = std::sqrt(ax * ax + ay * ay);
    double s = t0, tLast = t0, dx = ax / len, dy = ay / len;
    for (int i = 1; i < n; ++i) {
        const double rx = cs * dx - sn * dy, ry = sn * dx + cs * dy;
        dx = rx;
        dy = ry;
        double ti;
        if (!directionParameter(k, dx, dy, s, t1, ti)) {
            tLast = s;
            continue;
        }
        if (i == 1) {
            const int32_t lt = lastType(c);
            if ((lt == TGF_POINT_START || lt == TGF_POINT_CORNER) && ti > 0.125 && t1 > 0.125) {
                s = 0.125;
                addApproach(c, k);
            } else if (lt == TGF_POINT_TANGENT && ti / 3 >= 0.125) {
                s = ti / 3;
                addCurvePoint(c, k, s);
            }
        }
        fillPoints(c, k, s, ti, steps(ti - s, delta));
        s = tLast = ti;
        addCurvePoint(c, k, ti);
    }
    return fillPoints(c, k, tLast, t1, steps(t1 - tLast, delta));
}

// The second point goes when the closing turns out smooth: an approach point is wanted only
// before a corner.
void dropStartApproach(Pts &c)
{
    if (state.startApproach && c.size() > 2)
        removePoint(c, 2, false);
    state.startApproach = false;
}

bool curveEnd(Pts &c, const PS_Segment *curve, double d1x, double d1y, int32_t &type)
{
    type = TGF_POINT_CORNER;
    if (!curve || curve->kind != PS_SEG_CURVETO) {
        std::printf("%c>>> Falsche PS_Contour !!!\n", 7);
        return false;
    }
    const PS_Segment *next = curve->next;
    const double fx = c.empty() ? 0 : c[0].x, fy = c.empty() ? 0 : c[0].y;
    if (next && next->kind == PS_SEG_ARC) {
        double bx, by;
        arcOf(next).tangent(next->arc.P1, bx, by);
        if (same(d1x, d1y, bx, by)) {
            const auto &a = next->arc;
            type = TGF_POINT_CURVE;
            return PS_To_BE_Curvature_Differs(a.R1, a.R2, a.R3, a.R4, curve->curve.ax, curve->curve.ay, 1);
        }
    } else if (next && next->kind == PS_SEG_LINETO) {
        if (same(d1x, d1y, next->line.dx, next->line.dy)) {
            type = TGF_POINT_TANGENT;
            return false;
        }
    } else if (next && next->kind == PS_SEG_CURVETO) {
        double cx, cy;
        curveStart(next, cx, cy);
        if (turn(d1x, d1y, cx, cy) <= 45) {
            type = TGF_POINT_CURVE;
            return false;
        }
    } else if (next && next->kind == PS_SEG_CLOSEPATH) {
        const double sx = next->line.x0, sy = next->line.y0;
        if (!(coincide(sx, fx) && coincide(sy, fy))) {
            if (same(d1x, d1y, fx - sx, fy - sy)) {
                type = TGF_POINT_TANGENT;
                return false;
            }
        } else if (same(d1x, d1y, state.dx0, state.dy0)) {
            type = c.size() > 1 && c[1].type == TGF_POINT_CURVE ? TGF_POINT_CURVE : TGF_POINT_TANGENT;
            dropStartApproach(c);
            return false;
        }
    } else if (same(d1x, d1y, state.dx0, state.dy0) && coincide(curve->curve.X[3], fx) &&
               coincide(curve->curve.Y[3], fy)) {
        type = TGF_POINT_CURVE;
        dropStartApproach(c);
        return false;
    }
    type = TGF_POINT_CORNER;
    return true;
}

void curveto(Pts &c, const PS_Segment *s)
{
    const Cubic k = cubicOf(s);
    if (c.empty())
        addPoint(c, TGF_POINT_START, k.x.c[0], k.y.c[0]);
    double d0x, d0y, d1x, d1y;
    k.tangent(0, 0.00001, d0x, d0y);
    k.tangent(1, 0.99999, d1x, d1y);
    if (!k.finite()) {
        // Nothing to sample: the end is kept as a corner, and the capture drops the contour.
        addPoint(c, TGF_POINT_CORNER, s->curve.X[3], s->curve.Y[3]);
        state.dx = d1x;
        state.dy = d1y;
        return;
    }
    TGF_Point &last = c.back();
    if (last.type == TGF_POINT_START) {
        state.dx0 = d0x;
        state.dy0 = d0y;
    } else if (last.type == TGF_POINT_CORNER) {
        if (same(d0x, d0y, state.dx, state.dy))
            last.type = TGF_POINT_TANGENT;
    } else if (!same(d0x, d0y, state.dx, state.dy)) {
        last.type = TGF_POINT_CORNER;
    }
    double tPrev = 0, ti;
    if (inflection(k, ti)) {
        sample(c, k, 0, ti);
        addCurvePoint(c, k, ti);
        tPrev = ti;
    }
    const double tLast = sample(c, k, tPrev, 1);
    int32_t type = TGF_POINT_CORNER;
    const bool approach = curveEnd(c, s, d1x, d1y, type);
    if ((approach || type == TGF_POINT_TANGENT) && (1 - tLast) / 3 >= 0.125)
        addCurvePoint(c, k, 0.875);
    addPoint(c, type, s->curve.X[3], s->curve.Y[3]);
    state.dx = d1x;
    state.dy = d1y;
}

// The end type of an arc from the segment after it, and whether an approach point goes before its
// end.
bool arcEnd(Pts &c, const PS_Segment *arc, double ex, double ey, double tx, double ty, int32_t &type)
{
    const PS_Segment *next = arc->next;
    const double fx = c[0].x, fy = c[0].y;
    if (next && next->kind == PS_SEG_ARC) {
        double bx, by;
        arcOf(next).tangent(next->arc.P1, bx, by);
        if (same(tx, ty, bx, by)) {
            type = TGF_POINT_CURVE;
            return (next->arc.O != 0) != (arc->arc.O != 0);
        }
    } else if (next && next->kind == PS_SEG_LINETO) {
        if (same(tx, ty, next->line.dx, next->line.dy)) {
            type = TGF_POINT_TANGENT;
            return false;
        }
    } else if (next && next->kind == PS_SEG_CURVETO) {
        double cx, cy;
        curveStart(next, cx, cy);
        if (same(tx, ty, cx, cy)) {
            const auto &a = arc->arc;
            type = TGF_POINT_CURVE;
            return PS_To_BE_Curvature_Differs(a.R1, a.R2, a.R3, a.R4, next->curve.ax, next->curve.ay, 0);
        }
    } else if (next && next->kind == PS_SEG_CLOSEPATH) {
        const double sx = next->line.x0, sy = next->line.y0;
        if (!(coincide(sx, fx) && coincide(sy, fy))) {
            if (same(tx, ty, fx - sx, fy - sy)) {
                type = TGF_POINT_TANGENT;
                return false;
            }
        } else if (same(tx, ty, state.dx0, state.dy0)) {
            type = TGF_POINT_CURVE;
            dropStartApproach(c);
            return false;
        }
    } else if (same(tx, ty, state.dx0, state.dy0) && coincide(ex, fx) && coincide(ey, fy)) {
        type = TGF_POINT_CURVE;
        dropStartApproach(c);
        return false;
    }
    type = TGF_POINT_CORNER;
    return true;
}

// Points on the arc itself, at most 30 degrees apart: a ZR outline reads type 3 as a point the
// curve runs through.
void addArc(Pts &c, const PS_Segment *s)
{
    const Arc arc = arcOf(s);
    double a0 = s->arc.P1, a1 = s->arc.P2;
    if (!std::isfinite(a0) || !std::isfinite(a1))
        return;
    double t0x, t0y;
    arc.tangent(a0, t0x, t0y);
    bool corner = false;
    if (c.size() > 1) {
        TGF_Point &last = c.back();
        if (!same(state.dx, state.dy, t0x, t0y)) {
            last.type = TGF_POINT_CORNER;
            corner = true;
        } else if (last.type == TGF_POINT_CORNER) {
            last.type = TGF_POINT_TANGENT;
        }
    } else {
        state.dx0 = t0x;
        state.dy0 = t0y;
        if (std::fabs(a1 - a0 - 360) > 0.00001) {
            corner = true;
            state.startApproach = true;
        }
    }
    const Sweep sweep = sweepOf(arc, a0, a1);
    a1 = sweep.end;
    const int K = sweep.steps;
    const double sigma = sweep.step;
    double x, y;
    if (corner) {
        arc.at(a0 + 0.1 * sigma, x, y);
        addPoint(c, TGF_POINT_CURVE, x, y);
    }
    double phi = a0;
    for (int i = 1; i <= K; ++i) {
        phi += sigma;
        arc.at(phi, x, y);
        addPoint(c, TGF_POINT_CURVE, x, y);
    }
    arc.tangent(a1, state.dx, state.dy);
    double ex, ey;
    arc.at(a1, ex, ey);
    int32_t type = TGF_POINT_CORNER;
    if (arcEnd(c, s, ex, ey, state.dx, state.dy, type)) {
        arc.at(a1 - 0.1 * sigma, x, y);
        addPoint(c, TGF_POINT_CURVE, x, y);
    }
    addPoint(c, type, ex, ey);
}

const Reading reading{&state, &messagePrinted, [] { state = State(); }, curveto, addArc};

Cubic cubicOf(const TGF_Poly3 &x, const TGF_Poly3 &y)
{
    return {x, y};
}

} // namespace

bool PS_To_ZR_A_E_Message_Printed()
{
    return messagePrinted;
}

void PS_To_ZR_Add_Point(TGF_Signet *signet, TGF_Contour *c, int32_t type, double x, double y)
{
    addPointTo(signet, c, type, x, y, messagePrinted);
}

void PS_To_ZR_Remove_Point(TGF_Signet *signet, TGF_Contour *c, int32_t n)
{
    removePointFrom(signet, c, n);
}

bool PS_To_ZR_Inflection(const TGF_Poly3 &x, const TGF_Poly3 &y, double *t)
{
    double u = 0;
    const bool found = inflection(cubicOf(x, y), u);
    if (t)
        *t = u;
    return found;
}

bool PS_To_ZR_Direction_Parameter(const TGF_Poly3 &x, const TGF_Poly3 &y, double dx, double dy, double tMin,
                                  double tMax, double *t, double *px, double *py)
{
    const Cubic k = cubicOf(x, y);
    double u = 0;
    if (!directionParameter(k, dx, dy, tMin, tMax, u))
        return false;
    double cx, cy;
    k.at(u, cx, cy);
    if (t)
        *t = u;
    if (px)
        *px = cx;
    if (py)
        *py = cy;
    return true;
}

void PS_To_ZR_Sample_Curve(TGF_Signet *signet, TGF_Contour *c, const TGF_Poly3 &x, const TGF_Poly3 &y, double t0,
                           double t1, double *tLast)
{
    const Cubic k = cubicOf(x, y);
    double last = t0;
    if (c && k.finite() && std::isfinite(t0) && std::isfinite(t1)) {
        Pts pts = load(c);
        last = sample(pts, k, t0, t1);
        store(signet, c, pts);
    }
    if (tLast)
        *tLast = last;
}

bool PS_To_ZR_Curve_End(TGF_Signet *signet, TGF_Contour *c, const PS_Segment *curve, double d1x, double d1y,
                        int32_t *type)
{
    Pts pts = c ? load(c) : Pts();
    int32_t t = TGF_POINT_CORNER;
    const bool approach = curveEnd(pts, curve, d1x, d1y, t);
    if (c)
        store(signet, c, pts);
    if (type)
        *type = t;
    return approach;
}

void PS_To_ZR_Curveto(TGF_Signet *signet, TGF_Contour *c, const PS_Segment *curve, double *dx, double *dy)
{
    if (!c || !curve || curve->kind != PS_SEG_CURVETO)
        return;
    if (dx && dy) {
        state.dx = *dx;
        state.dy = *dy;
    }
    Pts pts = load(c);
    curveto(pts, curve);
    store(signet, c, pts);
    if (dx && dy) {
        *dx = state.dx;
        *dy = state.dy;
    }
}

void PS_To_ZR_Contour(PS_Environment *env, PS_Segment *first, TGF_Signet *signet, TGF_Contour **out)
{
    convertSubpath(env, first, signet, out, reading);
}

PS_Item *PS_To_ZR_Glyph(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    if (!env->captureSignet)
        TGF_Create_Signet(env->captureSignet, "PS_To_ZR");
    if (!env->captureSignet)
        return PS_Newpath(env);
    TGF_Signet *signet = env->captureSignet;
    const int32_t key = PS_Capture_Color(gs);
    TGF_Contour *tree = nullptr;
    int64_t merged = 0;
    for (PS_Subpath *s = gs->path; s && !env->halted; s = s->next) {
        TGF_Contour *c = nullptr;
        PS_To_ZR_Contour(env, s->segments, signet, &c);
        if (!c)
            continue;
        // A coordinate that is not a number makes no outline.
        if (!finitePoints(c)) {
            TGF_Delete_Contour(c, signet->heap);
            continue;
        }
        c->colorIndex = key;
        // Placing a contour compares it with the contours placed before it, and the merge
        // below compares the new ones with the Signet's top level: paints pay for that against
        // the step budget, or their cost would grow with the square of the contours while the
        // steps grow only with their number.
        PS_Charge_Work(env, 4 * (merged++ + int64_t(c->N)));
        tree = TGF_Merge_Contour_Tree(tree, c);
    }
    PS_Newpath(env);
    PS_Charge_Work(env, 4 * levelCount(signet->contours) * merged);
    PS_To_BE_Merge(signet, tree);
    return nullptr;
}
