#include "tgfcrossings.h"

#include "tgfboxes.h"
#include "tgfprimitives.h"
#include "tgfsegmentpoints.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kEps = 1e-6;

TGF_Vertex *vertexHead = nullptr;
TGF_Vertex *vertexTail = nullptr;

bool strictlyInside(double t)
{
    return t >= kEps && t <= 1 - kEps;
}

bool onSegment(double t)
{
    return t >= -kEps && t <= 1 + kEps;
}

bool atStart(double t)
{
    return std::fabs(t) < kEps;
}

bool atEnd(double t)
{
    return std::fabs(t - 1) < kEps;
}

bool boxesMeet(double aXMin, double aXMax, double aYMin, double aYMax, double bXMin, double bXMax, double bYMin,
               double bYMax)
{
    return !(aXMin > bXMax || bXMin > aXMax || aYMin > bYMax || bYMin > aYMax);
}

// The parameter of a point of a CIRCLE's circle; an arc that sweeps nothing has none.
double circleParameter(const TGF_Segment *s, double x, double y)
{
    if (s->sweep == 0)
        return -1;
    return TGF_Sweep_Angle(s->sx - s->ax, s->sy - s->ay, x - s->ax, y - s->ay, s->radius) / s->sweep;
}

void moveStart(TGF_Segment *s, double dx, double dy)
{
    s->sx += dx;
    s->sy += dy;
    TGF_Segment_Refresh(s);
}

void moveEnd(TGF_Segment *s, double dx, double dy)
{
    s->ex += dx;
    s->ey += dy;
    TGF_Segment_Refresh(s);
}

void stretchBoth(TGF_Segment *A, double tA, TGF_Segment *B, double tB)
{
    if (atStart(tA))
        TGF_Segment_Stretch(A, 0);
    else if (atEnd(tA))
        TGF_Segment_Stretch(A, 1);
    if (atStart(tB))
        TGF_Segment_Stretch(B, 0);
    else if (atEnd(tB))
        TGF_Segment_Stretch(B, 1);
}

void record(TGF_Segment *A, double tA, TGF_Segment *B, double tB, double x, double y)
{
    TGF_New_Vertex(A, tA, B, tB, x, y);
    TGF_New_Vertex(B, tB, A, tA, x, y);
}

// Both crossings of A and B, whatever their kinds, with the parameters sorted to A and B; the
// parameters start at -1 so that a crossing not found fails every range test.
void bothCrossings(TGF_Segment *A, TGF_Segment *B, double tA[2], double tB[2], double x[2], double y[2])
{
    tA[0] = tA[1] = tB[0] = tB[1] = -1;
    if (A->type == 0)
        TGF_Line_Circle_Cut(A, B, tA, tB, x, y);
    else if (B->type == 0)
        TGF_Line_Circle_Cut(B, A, tB, tA, x, y);
    else
        TGF_Circle_Circle_Cut(A, B, tA, tB, x, y);
}

bool lineLineCuts(TGF_Segment *A, TGF_Segment *B)
{
    if (B == A->next || B == A->prev || !TGF_Segment_Boxes_Near(A->box, B->box))
        return false;
    double tA = -1, tB = -1;
    for (int stretches = 0; stretches < 4;) {
        if (TGF_Segment_Boxes_Near(A->box, B->box))
            TGF_Line_Line_Cut(A, B, &tA, &tB);
        if (!TGF_Cut_At_End(tA, tB, A, B))
            break;
        stretchBoth(A, tA, B, tB);
        ++stretches;
    }
    if (!strictlyInside(tA) || !strictlyInside(tB))
        return false;
    record(A, tA, B, tB, A->sx + tA * A->ax, A->sy + tA * A->ay);
    return true;
}

bool curvedCuts(TGF_Segment *A, TGF_Segment *B)
{
    if (!TGF_Segment_Boxes_Meet(A->box, B->box))
        return false;
    double tA[2], tB[2], x[2], y[2];
    bothCrossings(A, B, tA, tB, x, y);
    bool found = false;
    // With A the CIRCLE and B the LINE, the crossing that is second on the line comes first.
    const bool reverse = A->type == 1 && B->type == 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int i = reverse ? 1 - pass : pass;
        if (strictlyInside(tA[i]) && strictlyInside(tB[i])) {
            record(A, tA[i], B, tB[i], x[i], y[i]);
            found = true;
        } else if (TGF_Cut_At_End(tA[i], tB[i], A, B)) {
            stretchBoth(A, tA[i], B, tB[i]);
            bothCrossings(A, B, tA, tB, x, y);
            if (strictlyInside(tA[i]) && strictlyInside(tB[i])) {
                record(A, tA[i], B, tB[i], x[i], y[i]);
                found = true;
            }
        }
    }
    return found;
}

// Whether both ends of B lie on A's carrier line, by the cross products of the Part's test.
bool onCarrier(const TGF_Segment *A, const TGF_Segment *B)
{
    const double c1 = A->ax * (A->sy - B->sy) - A->ay * (A->sx - B->sx);
    const double c2 = A->ax * (A->sy - B->ey) - A->ay * (A->sx - B->ex);
    return std::fabs(c1) < kEps && std::fabs(c2) < kEps;
}

} // namespace

TGF_Vertex *TGF_Vertices()
{
    return vertexHead;
}

int32_t TGF_Vertex_Count()
{
    int32_t n = 0;
    for (const TGF_Vertex *v = vertexHead; v; v = v->next)
        ++n;
    return n;
}

void TGF_Free_Vertices()
{
    for (TGF_Vertex *v = vertexHead; v;) {
        TGF_Vertex *next = v->next;
        VM_Delete(int32_t(sizeof(TGF_Vertex)), &v, nullptr);
        v = next;
    }
    vertexHead = vertexTail = nullptr;
}

TGF_Vertex *TGF_New_Vertex(TGF_Segment *seg_in, double t_in, TGF_Segment *seg_out, double t_out, double x,
                           double y)
{
    TGF_Vertex *v = nullptr;
    VM_New(int32_t(sizeof(TGF_Vertex)), &v, nullptr);
    if (!v)
        return nullptr;
    v->seg_in = seg_in;
    v->t_in = t_in;
    v->seg_out = seg_out;
    v->t_out = t_out;
    v->x = x;
    v->y = y;
    if (vertexTail)
        vertexTail->next = v;
    else
        vertexHead = v;
    vertexTail = v;
    return v;
}

bool TGF_Contour_Boxes_Meet(const TGF_Box &a, const TGF_Box &b)
{
    return boxesMeet(a.XMin, a.XMax, a.YMin, a.YMax, b.XMin, b.XMax, b.YMin, b.YMax);
}

bool TGF_Segment_Box_Meets(const TGF_Box_D &a, const TGF_Box &b)
{
    return boxesMeet(a.XMin, a.XMax, a.YMin, a.YMax, b.XMin, b.XMax, b.YMin, b.YMax);
}

bool TGF_Segment_Boxes_Meet(const TGF_Box_D &a, const TGF_Box_D &b)
{
    return boxesMeet(a.XMin, a.XMax, a.YMin, a.YMax, b.XMin, b.XMax, b.YMin, b.YMax);
}

bool TGF_Segment_Boxes_Near(const TGF_Box_D &a, const TGF_Box_D &b)
{
    return boxesMeet(a.XMin - kEps, a.XMax + kEps, a.YMin - kEps, a.YMax + kEps, b.XMin, b.XMax, b.YMin, b.YMax);
}

bool TGF_Points_Coincide(double x1, double y1, double x2, double y2)
{
    return std::fabs(x2 - x1) < (std::fabs(x1) + 1) * kEps && std::fabs(y2 - y1) < (std::fabs(y1) + 1) * kEps;
}

namespace {

// The factor that makes an arc's radius vector, turned a quarter, its tangent of chord length (of
// radius length for an arc without a chord), pointing the way it runs.
double arcTangentScale(const TGF_Segment *s)
{
    if (s->radius == 0)
        return 0;
    const double chord = std::hypot(s->ex - s->sx, s->ey - s->sy);
    return (chord > 0 ? chord : std::fabs(s->radius)) / s->radius;
}

} // namespace

bool TGF_Tangents_Meet(const TGF_Segment *A, const TGF_Segment *B, double *x, double *y)
{
    if (!A || !B)
        return false;
    // An arc's tangent is as long as its chord, as a line's is: the parameters u and v then count
    // chords on either kind, and the tolerance below means the same. Scaled by the radius squared,
    // the tangents of near-straight fitted arcs made a meeting some 300 units behind both pieces
    // read as ahead of them.
    double cx, cy, ex, ey;
    if (A->type == 0) {
        cx = A->ax;
        cy = A->ay;
    } else {
        const double k = arcTangentScale(A);
        cx = (A->ay - A->ey) * k;
        cy = (A->ex - A->ax) * k;
    }
    if (B->type == 0) {
        ex = -B->ax;
        ey = -B->ay;
    } else {
        const double k = arcTangentScale(B);
        ex = (B->sy - B->ay) * k;
        ey = (B->ax - B->sx) * k;
    }
    const double D = cx * ey - ex * cy;
    if (std::fabs(D) <= 1e-16)
        return false;
    const double wx = A->ex - B->sx, wy = A->ey - B->sy;
    const double u = (ex * wy - wx * ey) / D, v = (cx * wy - wx * cy) / D;
    *x = A->ex + u * cx;
    *y = A->ey + u * cy;
    return u > -kEps && v > -kEps;
}

void TGF_Segment_Refresh(TGF_Segment *s)
{
    if (!s)
        return;
    if (s->type == 0) {
        s->ax = s->ex - s->sx;
        s->ay = s->ey - s->sy;
        s->sweep = 1;
        s->box = {std::fmin(s->sx, s->ex), std::fmax(s->sx, s->ex), std::fmin(s->sy, s->ey),
                  std::fmax(s->sy, s->ey)};
    } else if (s->type == 1) {
        // Coincident ends have no centre: the old one stays.
        double cx = s->ax, cy = s->ay;
        if (TGF_Circle_Center_D(s->sx, s->sy, s->ex, s->ey, s->radius, &cx, &cy)) {
            s->ax = cx;
            s->ay = cy;
        }
        TGF_Arc_Bounds_D(&s->box, s->sx, s->sy, s->ex, s->ey, s->ax, s->ay, s->radius);
        s->sweep = TGF_Sweep_Angle(s->sx - s->ax, s->sy - s->ay, s->ex - s->ax, s->ey - s->ay, s->radius);
    }
}

void TGF_Line_Line_Cut(const TGF_Segment *A, const TGF_Segment *B, double *tA, double *tB)
{
    const double D = A->ax * -B->ay - -B->ax * A->ay;
    if (std::fabs(D) < kEps)
        return;
    const double wx = A->sx - B->sx, wy = A->sy - B->sy;
    *tA = (-B->ax * wy - -B->ay * wx) / D;
    *tB = (A->ay * wx - A->ax * wy) / D;
}

void TGF_Line_Circle_Cut(const TGF_Segment *A, const TGF_Segment *B, double tA[2], double tB[2], double x[2],
                         double y[2])
{
    const double L = A->ax * A->ax + A->ay * A->ay;
    if (!(L > kEps))
        return;
    const double wx = A->sx - B->ax, wy = A->sy - B->ay;
    const double d = (A->ax * wx + A->ay * wy) / L;
    const double f = d * d - (wx * wx + wy * wy - B->radius * B->radius) / L;
    if (!(f >= 0))
        return;
    const double root = std::sqrt(f);
    const double t[2] = {root - d, -root - d};
    for (int i = 0; i < 2; ++i) {
        tA[i] = t[i];
        x[i] = A->sx + t[i] * A->ax;
        y[i] = A->sy + t[i] * A->ay;
        tB[i] = circleParameter(B, x[i], y[i]);
    }
}

// The crossings from the centre line: the foot of the common chord at distance a from the first
// centre, the crossings h to either side of it. The slope form of the chord, -dx / dy, lost every
// digit when the centres lay nearly level (two arcs of equal radius meeting at a slight corner put
// their crossing 6 units off). The order stays: the larger x first, or, with the centres level
// within kEps, the lower y first.
bool TGF_Circle_Circle_Points(double xm1, double ym1, double r1, double xm2, double ym2, double r2, double x[2],
                              double y[2])
{
    const double dy = ym2 - ym1, dx = xm2 - xm1;
    if (!(std::fabs(dy) > kEps || std::fabs(dx) > kEps))
        return false;
    const double d2 = dx * dx + dy * dy, d = std::sqrt(d2);
    const double a = (r1 * r1 - r2 * r2 + d2) / (2 * d), W = r1 * r1 - a * a;
    if (!(W >= 0))
        return false;
    const double h = std::sqrt(W), ux = dx / d, uy = dy / d;
    const double fx = xm1 + a * ux, fy = ym1 + a * uy;
    x[0] = fx - h * uy;
    y[0] = fy + h * ux;
    x[1] = fx + h * uy;
    y[1] = fy - h * ux;
    const bool swap = std::fabs(dy) > kEps ? x[1] > x[0] : y[1] < y[0];
    if (swap) {
        std::swap(x[0], x[1]);
        std::swap(y[0], y[1]);
    }
    return true;
}

void TGF_Circle_Circle_Cut(const TGF_Segment *A, const TGF_Segment *B, double tA[2], double tB[2], double x[2],
                           double y[2])
{
    double px[2], py[2];
    if (!TGF_Circle_Circle_Points(A->ax, A->ay, A->radius, B->ax, B->ay, B->radius, px, py))
        return;
    for (int i = 0; i < 2; ++i) {
        x[i] = px[i];
        y[i] = py[i];
        tA[i] = circleParameter(A, px[i], py[i]);
        tB[i] = circleParameter(B, px[i], py[i]);
    }
}

bool TGF_Cut_At_End(double tA, double tB, const TGF_Segment *A, const TGF_Segment *B)
{
    if (!A || !B)
        return false;
    if (B == A->next)
        return tA >= -kEps && tA <= 1 - kEps && tB >= kEps && tB <= 1 + kEps && (atStart(tA) || atEnd(tB));
    if (B == A->prev)
        return tA >= kEps && tA <= 1 + kEps && tB >= -kEps && tB <= 1 - kEps && (atEnd(tA) || atStart(tB));
    return onSegment(tA) && onSegment(tB) && (atStart(tA) || atEnd(tA) || atStart(tB) || atEnd(tB));
}

void TGF_Segment_Stretch(TGF_Segment *s, int32_t end)
{
    if (!s)
        return;
    // The double just below 1e-5, as the stretch has always used.
    const double f = 9.999999999999999e-6;
    const double ex = (s->ex - s->sx) * f, ey = (s->ey - s->sy) * f;
    if (end == 0) {
        moveStart(s, -ex, -ey);
        if (s->prev)
            moveEnd(s->prev, -ex, -ey);
    } else {
        moveEnd(s, ex, ey);
        if (s->next)
            moveStart(s->next, ex, ey);
    }
}

bool TGF_Segment_Cuts(TGF_Segment *A, TGF_Segment *B)
{
    if (!A || !B || A == B)
        return false;
    if (A->type == 0 && B->type == 0)
        return lineLineCuts(A, B);
    if ((A->type != 0 && A->type != 1) || (B->type != 0 && B->type != 1))
        return false;
    return curvedCuts(A, B);
}

bool TGF_Separate_Collinear(TGF_Segment *A, TGF_Segment *B)
{
    if (!A || !B || A == B || A->type != 0 || B->type != 0 || !TGF_Segment_Boxes_Near(A->box, B->box) ||
        B == A->next || B == A->prev)
        return false;
    if (std::fabs(A->ax) <= kEps && std::fabs(A->ay) <= kEps)
        return true;
    for (int32_t shifts = 0; shifts < TGF_COLLINEAR_SHIFTS && onCarrier(A, B); ++shifts) {
        const double n = 0.001 / std::sqrt(A->ax * A->ax + A->ay * A->ay);
        // To the right of A's direction, the end a little further than the start, so that A
        // also turns a little off any line parallel to it.
        const double sx = 1.00001233123 * A->ay * n, sy = -0.99998783427 * A->ax * n;
        const double ex = 1.00007217868 * A->ay * n, ey = -0.99991754667 * A->ax * n;
        A->sx += sx;
        A->sy += sy;
        A->ex += ex;
        A->ey += ey;
        TGF_Segment_Refresh(A);
        if (A->prev)
            moveEnd(A->prev, sx, sy);
        if (A->next)
            moveStart(A->next, ex, ey);
    }
    return true;
}

void TGF_Contour_Separate_Collinear(TGF_Contour *c)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS)
        return;
    TGF_Segment *head = static_cast<TGF_Segment *>(c->data);
    if (!head || !head->next || head->next == head)
        return;
    for (TGF_Segment *a = head; a;) {
        for (TGF_Segment *b = a->next; b && b != head; b = b->next)
            TGF_Separate_Collinear(a, b);
        a = a->next;
        if (a == head)
            break;
    }
}
