#include "tgfcapture.h"

#include "capturesteps.h"

#include "psexec.h"
#include "psopshared.h"
#include "tgfservices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The conversion state of one subpath.
ps_capture::Directions state;
bool messagePrinted = false;

} // namespace

namespace ps_capture {

bool coincide(double a, double b)
{
    return std::fabs(a - b) < (std::fabs(b) + 1) * 0.00001;
}

Arc arcOf(const PS_Segment *s)
{
    const auto &a = s->arc;
    return {a.Xa, a.Ya, a.R1, a.R2, a.R3, a.R4, a.O != 0};
}

Sweep sweepOf(const Arc &arc, double a0, double a1)
{
    if (arc.ccw) {
        if (a1 < a0)
            a1 += 360;
    } else if (a1 > a0) {
        a1 -= 360;
    }
    // More than one turn draws the same circle: an arc to 1e30 degrees would ask for 3e28 points.
    if (std::fabs(a1 - a0) > 360 || a1 - a0 != a1 - a0)
        a1 = a0 + (arc.ccw ? 360 : -360);
    const int K = int(std::fabs(a1 - a0) / 30.003);
    return {a1, K, (a1 - a0) / (K + 1)};
}

void endPoint(const PS_Segment *s, const PS_Segment *first, double &x, double &y)
{
    switch (s->kind) {
    case PS_SEG_ARC:
        arcOf(s).at(s->arc.P2, x, y);
        break;
    case PS_SEG_LINETO:
        x = s->line.x0 + s->line.dx;
        y = s->line.y0 + s->line.dy;
        break;
    case PS_SEG_CURVETO:
        x = s->curve.X[3];
        y = s->curve.Y[3];
        break;
    case PS_SEG_CLOSEPATH:
        x = first->x;
        y = first->y;
        break;
    default:
        x = s->x;
        y = s->y;
        break;
    }
}

// A line or curve that ends where the one before it ended draws nothing.
void prune(PS_Environment *env, PS_Segment *first)
{
    double px = first->x, py = first->y;
    for (PS_Segment *prev = first, *s = first->next; s; s = prev->next) {
        double ex, ey;
        endPoint(s, first, ex, ey);
        if ((s->kind == PS_SEG_LINETO || s->kind == PS_SEG_CURVETO) && coincide(ex, px) && coincide(ey, py)) {
            prev->next = s->next;
            PS_Free_Segment(env, &s);
            continue;
        }
        px = ex;
        py = ey;
        prev = s;
    }
}

void curveStart(const PS_Segment *s, double &x, double &y)
{
    const auto &c = s->curve;
    x = c.ax[1];
    y = c.ay[1];
    if (x == 0 && y == 0) {
        const double t = 0.00001;
        x = c.ax[1] + 2 * c.ax[2] * t + 3 * c.ax[3] * t * t;
        y = c.ay[1] + 2 * c.ay[2] * t + 3 * c.ay[3] * t * t;
    }
}

bool onCurve(int32_t t)
{
    return t == TGF_POINT_CORNER || t == TGF_POINT_TANGENT;
}

void removePoint(Pts &c, int32_t n, bool closed)
{
    const int32_t at = n - 1, size = int32_t(c.size());
    if (at < 0 || at >= size)
        return;
    c.erase(c.begin() + at);
    if (closed && size > 2) {
        if (at == 0)
            c.back() = c.front();
        else if (at == size - 1)
            c.front() = c.back();
    }
}

Pts load(const TGF_Contour *c)
{
    const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
    return p ? Pts(p, p + c->N) : Pts();
}

void store(TGF_Signet *signet, TGF_Contour *c, const Pts &pts)
{
    TGF_Contour_Resize_Points(signet, c, int32_t(pts.size()));
    if (c->data && c->N == int32_t(pts.size()))
        std::copy(pts.begin(), pts.end(), static_cast<TGF_Point *>(c->data));
}

double angle(double x1, double y1, double x2, double y2, bool &printed)
{
    double cosine = 1;
    // Written as a negation so that a coordinate that is not a number takes this branch too.
    if (!(std::fabs(x1) + std::fabs(y1) < 1e11 && std::fabs(x2) + std::fabs(y2) < 1e11)) {
        if (!printed)
            std::printf("PS_A_E : XD1,Y,XD2,Y :% .5E% .5E% .5E% .5E\n", x1, y1, x2, y2);
        printed = true;
    } else {
        const double r = std::sqrt((x1 * x1 + y1 * y1) * (x2 * x2 + y2 * y2));
        if (r > 0)
            cosine = (x1 * x2 + y1 * y2) / r;
    }
    cosine = std::min(1.0, std::max(-1.0, cosine));
    return std::acos(cosine) * 180 / PS_PI;
}

// angle(...) <= limit. Where the cosine's square lies clearly below below (the square of the
// cosine of an angle a little over the limit), the angle is over the limit whatever the rounding,
// and neither the root nor the arc cosine is taken.
bool within(double x1, double y1, double x2, double y2, double limit, double below, bool &printed)
{
    if (std::fabs(x1) + std::fabs(y1) < 1e11 && std::fabs(x2) + std::fabs(y2) < 1e11) {
        const double dot = x1 * x2 + y1 * y2, norms = (x1 * x1 + y1 * y1) * (x2 * x2 + y2 * y2);
        if (norms > 1e-200 && (dot <= 0 || dot * dot < below * norms))
            return false;
    }
    return angle(x1, y1, x2, y2, printed) <= limit;
}

bool nearlySame(double x1, double y1, double x2, double y2, bool &printed)
{
    // cos(10.1 degrees) squared is 0.96925.
    return within(x1, y1, x2, y2, 10, 0.9692, printed);
}

void addPoint(Pts &c, int32_t type, double x, double y, bool &printed)
{
    if (c.empty()) {
        c.push_back({TGF_POINT_START, float(x), float(y)});
        return;
    }
    const size_t n = c.size();
    if (n >= 2 && onCurve(type) && (c[n - 2].type == TGF_POINT_START || onCurve(c[n - 2].type)) &&
        onCurve(c[n - 1].type) &&
        // cos(2.1 degrees) squared is 0.99866.
        within(double(c[n - 1].x) - c[n - 2].x, double(c[n - 1].y) - c[n - 2].y, x - c[n - 1].x, y - c[n - 1].y, 2,
               0.99865, printed)) {
        c[n - 1].x = float(x);
        c[n - 1].y = float(y);
        return;
    }
    c.push_back({type, float(x), float(y)});
}

void addLine(Pts &c, const PS_Segment *s, Directions &d, bool &printed)
{
    const double dx = s->line.dx, dy = s->line.dy;
    const double ex = s->line.ex, ey = s->line.ey;
    if (std::fabs(dx) <= (std::fabs(ex) + 1) * 0.00001 && std::fabs(dy) <= (std::fabs(ey) + 1) * 0.00001)
        return;
    if (!c.empty() && c.back().type == TGF_POINT_CURVE)
        c.back().type = nearlySame(d.dx, d.dy, dx, dy, printed) ? TGF_POINT_TANGENT : TGF_POINT_CORNER;
    addPoint(c, TGF_POINT_CORNER, ex, ey, printed);
    d.dx = dx;
    d.dy = dy;
    if (d.dx0 == 0 && d.dy0 == 0) {
        d.dx0 = dx;
        d.dy0 = dy;
    }
}

void addClose(Pts &c, const Directions &d, bool &printed)
{
    if (c.size() < 3)
        return;
    const TGF_Point first = c.front(), last = c.back();
    if (!(coincide(last.x, first.x) && coincide(last.y, first.y))) {
        const bool smooth =
            nearlySame(d.dx0, d.dy0, double(first.x) - last.x, double(first.y) - last.y, printed);
        addPoint(c, smooth ? TGF_POINT_TANGENT : TGF_POINT_CORNER, first.x, first.y, printed);
    } else if (nearlySame(d.dx0, d.dy0, d.dx, d.dy, printed) && last.type == TGF_POINT_CORNER) {
        c.back().type = TGF_POINT_TANGENT;
    }
}

void addPointTo(TGF_Signet *signet, TGF_Contour *c, int32_t type, double x, double y, bool &printed)
{
    if (!c)
        return;
    Pts pts = load(c);
    addPoint(pts, type, x, y, printed);
    store(signet, c, pts);
}

void removePointFrom(TGF_Signet *signet, TGF_Contour *c, int32_t n)
{
    if (!c || !c->data)
        return;
    Pts pts = load(c);
    removePoint(pts, n, c->closed);
    store(signet, c, pts);
}

void convertSubpath(PS_Environment *env, PS_Segment *first, TGF_Signet *signet, TGF_Contour **out,
                    const Reading &reading)
{
    *out = nullptr;
    if (!first)
        return;
    prune(env, first);
    reading.start();
    Directions &d = *reading.directions;
    bool &printed = *reading.printed;
    static Pts pts;
    pts.clear();
    for (const PS_Segment *s = first; s; s = s->next) {
        switch (s->kind) {
        case PS_SEG_MOVETO:
            d.dx0 = d.dy0 = d.dx = d.dy = 0;
            addPoint(pts, TGF_POINT_START, s->x, s->y, printed);
            break;
        case PS_SEG_LINETO:
            addLine(pts, s, d, printed);
            break;
        case PS_SEG_CURVETO:
            reading.curveto(pts, s);
            break;
        case PS_SEG_ARC:
            if (!pts.empty())
                reading.arc(pts, s);
            break;
        case PS_SEG_CLOSEPATH:
            addClose(pts, d, printed);
            break;
        default:
            break;
        }
    }
    const int32_t n = int32_t(pts.size());
    // A subpath of one point (the moveto that follows a closepath) makes no contour: none is
    // made for it. Without a Signet the contour lives in the default heap, where a temporary
    // Signet of its own would put it too: none is made for each subpath.
    if (n <= 1)
        return;
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POINTS, signet ? signet->heap : nullptr);
    if (!c)
        return;
    c->paintNumber = env ? env->captureCounter : 0;
    const TGF_Point &f = pts[0], &l = pts[size_t(n - 1)];
    auto near = [](double a, double b) { return std::fabs(a - b) <= (std::fabs(b) + 1) * 0.00001; };
    c->closed = near(f.x, l.x) && near(f.y, l.y);
    if (c->closed && n >= 3 && l.type == TGF_POINT_CURVE && (onCurve(pts[1].type) || onCurve(pts[size_t(n - 2)].type)))
        pts[size_t(n - 1)].type = TGF_POINT_TANGENT;
    TGF_Contour_Alloc_Points(signet, c, n);
    if (c->data) {
        std::copy(pts.begin(), pts.end(), static_cast<TGF_Point *>(c->data));
        TGF_Contour_Bounds(c);
        TGF_Contour_Best_Start(c);
        *out = c;
    } else {
        TGF_Delete_Contour(c, signet ? signet->heap : nullptr);
    }
}

bool finitePoints(const TGF_Contour *c)
{
    const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
    for (int32_t i = 0; i < c->N; ++i)
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y))
            return false;
    return true;
}

void endRun(PS_Environment *env, int32_t status)
{
    if (!env->captureStatus)
        env->captureStatus = status;
    PS_Halt(env);
}

int64_t levelCount(const TGF_Contour *level)
{
    int64_t n = 0;
    for (; level; level = level->next)
        ++n;
    return n;
}

void boxesFromExtent(TGF_Signet *signet)
{
    signet->BB = signet->EE;
    signet->LSB = signet->EE.XMin;
    signet->RSB = signet->EE.XMax;
    signet->attributes[0] = signet->EE.XMin;
    signet->attributes[1] = signet->EE.XMax;
}

void boxesFromTree(TGF_Signet *signet)
{
    TGF_Signet_Box_From_Tree(signet, signet->contours);
    boxesFromExtent(signet);
}

} // namespace ps_capture

namespace {

using namespace ps_capture;

void addPoint(Pts &c, int32_t type, double x, double y)
{
    ps_capture::addPoint(c, type, x, y, messagePrinted);
}

// The end type of an arc from the segment after it: 3 where it goes on smoothly. The result (an
// approach point wanted) serves a reading of type 3 as points on the curve, not the BE one.
bool arcEnd(Pts &c, const PS_Segment *arc, double ex, double ey, double tx, double ty,
            int32_t *type)
{
    const PS_Segment *next = arc->next;
    TGF_Point *p = c.data();
    const double fx = p[0].x, fy = p[0].y;
    if (next && next->kind == PS_SEG_ARC) {
        const Arc b = arcOf(next);
        double bx, by;
        b.tangent(next->arc.P1, bx, by);
        if (PS_Nearly_Same_Direction(tx, ty, bx, by)) {
            *type = TGF_POINT_CURVE;
            return (next->arc.O != 0) != (arc->arc.O != 0);
        }
    } else if (next && next->kind == PS_SEG_LINETO) {
        if (PS_Nearly_Same_Direction(tx, ty, next->line.dx, next->line.dy)) {
            *type = TGF_POINT_TANGENT;
            return false;
        }
    } else if (next && next->kind == PS_SEG_CURVETO) {
        double cx, cy;
        curveStart(next, cx, cy);
        if (PS_Nearly_Same_Direction(tx, ty, cx, cy)) {
            const auto &a = arc->arc;
            *type = TGF_POINT_CURVE;
            return PS_To_BE_Curvature_Differs(a.R1, a.R2, a.R3, a.R4, next->curve.ax, next->curve.ay, 0);
        }
    } else if (next && next->kind == PS_SEG_CLOSEPATH) {
        const double sx = next->line.x0, sy = next->line.y0;
        if (!(coincide(sx, fx) && coincide(sy, fy))) {
            if (PS_Nearly_Same_Direction(tx, ty, fx - sx, fy - sy)) {
                *type = TGF_POINT_TANGENT;
                return false;
            }
        } else if (PS_Nearly_Same_Direction(tx, ty, state.dx0, state.dy0)) {
            *type = TGF_POINT_CURVE;
            return false;
        }
    } else if (PS_Nearly_Same_Direction(tx, ty, state.dx0, state.dy0) && coincide(ex, fx) && coincide(ey, fy)) {
        *type = TGF_POINT_CURVE;
        return false;
    }
    *type = TGF_POINT_CORNER;
    return true;
}

// An arc is cut into equal steps of at most 30 degrees, each written as one cubic: two control
// points (type 3) and an on-curve end. A BE outline reads type 3 as a control point, so points
// laid on the arc itself would bend the outline off it (0.99 pt on a radius of 10). The image of a
// circle's cubic under the matrix is the ellipse's cubic, so one factor serves both.
void addArc(Pts &c, const PS_Segment *s)
{
    const Arc arc = arcOf(s);
    double a0 = s->arc.P1, a1 = s->arc.P2;
    if (!std::isfinite(a0) || !std::isfinite(a1))
        return;
    double t0x, t0y;
    arc.tangent(a0, t0x, t0y);
    TGF_Point *p = c.data();
    if (int32_t(c.size()) > 1) {
        TGF_Point &last = p[int32_t(c.size()) - 1];
        if (!PS_Nearly_Same_Direction(state.dx, state.dy, t0x, t0y))
            last.type = TGF_POINT_CORNER;
        else if (last.type == TGF_POINT_CORNER)
            last.type = TGF_POINT_TANGENT;
    } else {
        state.dx0 = t0x;
        state.dy0 = t0y;
    }
    const Sweep sweep = sweepOf(arc, a0, a1);
    a1 = sweep.end;
    const int K = sweep.steps;
    const double sigma = sweep.step;
    // The control points lie along dP/dphi (radians), whose sign already follows the sweep.
    const double k = 4.0 / 3.0 * std::tan(sigma * kRad / 4);
    auto derivative = [&](double deg, double &x, double &y) {
        arc.tangent(deg, x, y);
        if (!arc.ccw) {
            x = -x;
            y = -y;
        }
    };
    double phi = a0, x0, y0, d0x, d0y;
    arc.at(phi, x0, y0);
    derivative(phi, d0x, d0y);
    for (int i = 1; i <= K + 1; ++i) {
        const double next = i == K + 1 ? a1 : phi + sigma;
        double x1, y1, d1x, d1y;
        arc.at(next, x1, y1);
        derivative(next, d1x, d1y);
        addPoint(c, TGF_POINT_CURVE, x0 + k * d0x, y0 + k * d0y);
        addPoint(c, TGF_POINT_CURVE, x1 - k * d1x, y1 - k * d1y);
        if (i <= K)
            addPoint(c, TGF_POINT_TANGENT, x1, y1);
        phi = next;
        x0 = x1;
        y0 = y1;
        d0x = d1x;
        d0y = d1y;
    }
    arc.tangent(a1, state.dx, state.dy);
    // The end is on the outline: smooth where what follows leaves along the arc's tangent.
    int32_t type = TGF_POINT_CORNER;
    arcEnd(c, s, x0, y0, state.dx, state.dy, &type);
    addPoint(c, type == TGF_POINT_CURVE ? TGF_POINT_TANGENT : type, x0, y0);
}

// A BE curveto keeps its two control points before its end.
void addCurve(Pts &c, const PS_Segment *s)
{
    addPoint(c, TGF_POINT_CURVE, s->curve.x1, s->curve.y1);
    addPoint(c, TGF_POINT_CURVE, s->curve.x2, s->curve.y2);
    addPoint(c, TGF_POINT_TANGENT, s->curve.x3, s->curve.y3);
}

const Reading reading{&state, &messagePrinted, [] { state = Directions(); }, addCurve, addArc};

} // namespace

double PS_A_E(double x1, double y1, double x2, double y2)
{
    return angle(x1, y1, x2, y2, messagePrinted);
}

bool PS_A_E_Message_Printed()
{
    return messagePrinted;
}

bool PS_Nearly_Same_Direction(double x1, double y1, double x2, double y2)
{
    return PS_A_E(x1, y1, x2, y2) <= 10;
}

void PS_To_BE_Add_Point(TGF_Signet *signet, TGF_Contour *c, int32_t type, double x, double y)
{
    addPointTo(signet, c, type, x, y, messagePrinted);
}

void PS_To_BE_Remove_Point(TGF_Signet *signet, TGF_Contour *c, int32_t n)
{
    removePointFrom(signet, c, n);
}

int PS_To_BE_Curvature_Sign(const double *x, const double *y, double t)
{
    const double x1 = t * (3 * x[3] * t + 2 * x[2]) + x[1], y1 = t * (3 * y[3] * t + 2 * y[2]) + y[1];
    const double x2 = 6 * x[3] * t + 2 * x[2], y2 = 6 * y[3] * t + 2 * y[2];
    return x1 * y2 - x2 * y1 >= 0 ? 1 : -1;
}

bool PS_To_BE_Curvature_Differs(double a, double b, double c, double d, const double *x, const double *y, double t)
{
    return PS_MTH_Sign(a * d - b * c) != PS_To_BE_Curvature_Sign(x, y, t);
}

void PS_To_BE_Contour(PS_Environment *env, PS_Segment *first, TGF_Signet *signet, TGF_Contour **out)
{
    convertSubpath(env, first, signet, out, reading);
}

int32_t PS_Capture_Color(const PS_GState *gs)
{
    // A component far outside 0..1 (or not a number) is held to the 32-bit range before it is
    // cut to 8 bits: the conversion of such a float to an integer would be undefined.
    auto part = [](float v) {
        double d = double(v) * 255;
        if (!(d == d))
            d = 0;
        d = std::min(std::max(d, double(INT32_MIN)), double(INT32_MAX));
        return int32_t(int16_t(int32_t(d)));
    };
    return PS_Pack_RGB(part(gs->red), part(gs->green), part(gs->blue));
}

TGF_Signet *PS_To_BE_Colour_Signet(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs)
        return nullptr;
    const int32_t key = PS_Capture_Color(gs);
    TGF_Signet_Node **tail = &env->capturedSignets;
    for (; *tail; tail = &(*tail)->next)
        if ((*tail)->signet && (*tail)->signet->attribute == key)
            return (*tail)->signet;
    TGF_Signet_Node *node = nullptr;
    VM_New(int32_t(sizeof(TGF_Signet_Node)), &node, nullptr);
    if (!node)
        return nullptr;
    TGF_Create_Signet(node->signet, "Color");
    if (!node->signet) {
        VM_Delete(int32_t(sizeof(TGF_Signet_Node)), &node, nullptr);
        return nullptr;
    }
    node->signet->attribute = key;
    *tail = node;
    return node->signet;
}

namespace {

bool boxHolds(const TGF_Box &a, const TGF_Box &b)
{
    return a.XMin <= b.XMin && a.XMax >= b.XMax && a.YMin <= b.YMin && a.YMax >= b.YMax;
}

// The merge of one new contour, whose bounds are set, into the top level: what
// TGF_Merge_Contour_Tree makes of the level and the contour, in one walk. Containment needs one
// box inside the other, so the test runs only where the boxes nest: the first contour that holds
// the new one takes it among its children, and before that the new one takes every contour it
// holds; else it goes at the end. The Signet's box grows by the contour's, the same box as the
// walk over the whole tree gives, without that walk after every paint. Gives the number of
// contours on the top level before the merge.
int64_t mergeContour(TGF_Signet *signet, TGF_Contour *c)
{
    const bool first = !signet->contours;
    const TGF_Box &b = c->box;
    TGF_Contour **link = &signet->contours;
    int64_t level = 0;
    bool placed = false;
    while (TGF_Contour *a = *link) {
        ++level;
        if (!placed) {
            if (boxHolds(a->box, b) && TGF_Contour_Inside(a, c)) {
                a->children = TGF_Merge_Contour_Tree(a->children, c);
                placed = true;
            } else if (boxHolds(b, a->box) && TGF_Contour_Inside(c, a)) {
                *link = a->next;
                a->next = nullptr;
                c->children = TGF_Merge_Contour_Tree(a, c->children);
                continue;
            }
        }
        link = &a->next;
    }
    if (!placed)
        *link = c;
    if (first)
        TGF_Signet_Box_From_Tree(signet, signet->contours);
    else
        TGF_Box_Union(&signet->EE, &signet->EE, &c->box);
    boxesFromExtent(signet);
    return level;
}

} // namespace

void PS_To_BE_Merge(TGF_Signet *signet, TGF_Contour *tree)
{
    if (!signet || !tree)
        return;
    signet->contours = TGF_Merge_Contour_Tree(signet->contours, tree);
    boxesFromTree(signet);
}

PS_Item *PS_To_BE_Fill(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    if (env->capturedPoints >= TGF_CAPTURE_POINT_LIMIT) {
        endRun(env, PS_CAPTURE_TOO_MANY_POINTS);
        return PS_Newpath(env);
    }
    ++env->captureCounter;
    for (PS_Subpath *s = gs->path; s && !env->halted; s = s->next) {
        TGF_Contour *c = nullptr;
        PS_To_BE_Contour(env, s->segments, env->captureSignet, &c);
        if (!c)
            continue;
        if (!finitePoints(c)) {
            TGF_Delete_Contour(c, nullptr);
            endRun(env, PS_CAPTURE_NOT_A_NUMBER);
            break;
        }
        TGF_Signet *target = PS_To_BE_Colour_Signet(env);
        if (!target) {
            TGF_Delete_Contour(c, nullptr);
            break;
        }
        env->capturedPoints += c->N;
        const int32_t n = c->N;
        // Placing a contour compares it with each contour of the level it joins, and with the
        // whole chain below when contours nest in each other (a path filled again and again): a
        // loop of fills pays for that against the step budget (a step for every four points
        // already captured, every four contours of the level and every four points), or its cost
        // would grow with the square of the paints while the steps grow only with their number.
        PS_Charge_Work(env, 4 * (env->capturedPoints + mergeContour(target, c) + n));
        // Within one paint of many subpaths the limit ends the capture as well.
        if (env->capturedPoints >= TGF_CAPTURE_POINT_LIMIT && s->next) {
            endRun(env, PS_CAPTURE_TOO_MANY_POINTS);
            break;
        }
    }
    // The PS_A_E line is printed once and the trace flag stays as the program set it: switched
    // on, every later object would be printed on standard output.
    return PS_Newpath(env);
}

PS_Item *PS_To_BE_Glyph(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    if (!env->captureSignet)
        TGF_Create_Signet(env->captureSignet, "PS_To_BE");
    if (!env->captureSignet)
        return PS_Newpath(env);
    const int32_t key = PS_Capture_Color(gs);
    TGF_Contour *tree = nullptr;
    for (PS_Subpath *s = gs->path; s; s = s->next) {
        TGF_Contour *c = nullptr;
        PS_To_BE_Contour(env, s->segments, env->captureSignet, &c);
        if (!c)
            continue;
        c->colorIndex = key;
        tree = TGF_Merge_Contour_Tree(tree, c);
    }
    PS_Newpath(env);
    PS_To_BE_Merge(env->captureSignet, tree);
    return nullptr;
}
