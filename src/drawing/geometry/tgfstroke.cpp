#include "tgfstroke.h"

#include "tgfboxes.h"
#include "tgfcombine.h"
#include "tgfcrossings.h"
#include "tgfoffset.h"
#include "tgfprimitives.h"
#include "tgfsegmentchains.h"
#include "tgfsegmentpoints.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.1415926535898;

TGF_Segment *newSegment(int32_t type, double sx, double sy, double ex, double ey, double r, double cx, double cy,
                        int32_t color, VM_Heap heap)
{
    TGF_Segment *s = nullptr;
    VM_New(int32_t(sizeof(TGF_Segment)), &s, heap);
    if (!s)
        return nullptr;
    s->type = type;
    s->colorIndex = color;
    s->sx = sx;
    s->sy = sy;
    s->ex = ex;
    s->ey = ey;
    s->sweep = 1;
    if (type == 0) {
        s->ax = ex - sx;
        s->ay = ey - sy;
    } else {
        s->radius = r;
        s->ax = cx;
        s->ay = cy;
        s->sweep = TGF_Sweep_Angle(sx - cx, sy - cy, ex - cx, ey - cy, r);
    }
    return s;
}

// The ends of a chain; a ring has neither, so the walk stops where it began.
TGF_Segment *lastOf(TGF_Segment *s)
{
    for (TGF_Segment *p = s; p && p->next && p->next != s; p = p->next)
        s = p->next;
    return s;
}

TGF_Segment *firstOf(TGF_Segment *s)
{
    for (TGF_Segment *p = s; p && p->prev && p->prev != s; p = p->prev)
        s = p->prev;
    return s;
}

void setLineEnd(TGF_Segment *s, double x, double y)
{
    s->ex = x;
    s->ey = y;
    if (s->type == 0)
        TGF_Segment_Refresh(s);
}

void setLineStart(TGF_Segment *s, double x, double y)
{
    s->sx = x;
    s->sy = y;
    if (s->type == 0)
        TGF_Segment_Refresh(s);
}

void unitTangent(const TGF_Segment *s, double t, double *x, double *y)
{
    *x = *y = 0;
    TGF_Segment_Tangent(s, t, x, y);
    const double L = std::hypot(*x, *y);
    if (L > 0) {
        *x /= L;
        *y /= L;
    }
}

std::vector<TGF_Segment *> ringOf(TGF_Segment *first)
{
    std::vector<TGF_Segment *> out;
    for (TGF_Segment *s = first; s; s = s->next == first ? nullptr : s->next)
        out.push_back(s);
    return out;
}

// The sweep of an arc segment in radians, turning the way its radius says. A piece whose ends
// coincide is a sliver of its arc, never the rest of the circle, as its element in the line and
// arc chain of the result will be.
double arcSweep(const TGF_Segment *s)
{
    double sw = std::atan2(s->ey - s->ay, s->ex - s->ax) - std::atan2(s->sy - s->ay, s->sx - s->ax);
    if (TGF_Points_Coincide(s->sx, s->sy, s->ex, s->ey))
        return std::remainder(sw, 2 * M_PI);
    if (s->radius > 0 && sw < 0)
        sw += 2 * M_PI;
    if (s->radius < 0 && sw > 0)
        sw -= 2 * M_PI;
    return sw;
}

double segmentLength(const TGF_Segment *s)
{
    return s->type == 1 ? std::fabs(s->radius * arcSweep(s)) : std::hypot(s->ex - s->sx, s->ey - s->sy);
}

// The point halfway along a segment, on the arc itself for an arc.
void halfway(const TGF_Segment *s, double *x, double *y)
{
    if (s->type != 1) {
        *x = 0.5 * (s->sx + s->ex);
        *y = 0.5 * (s->sy + s->ey);
        return;
    }
    const double R = std::hypot(s->sx - s->ax, s->sy - s->ay);
    const double a = std::atan2(s->sy - s->ay, s->sx - s->ax) + 0.5 * arcSweep(s);
    *x = s->ax + R * std::cos(a);
    *y = s->ay + R * std::sin(a);
}

// Crossings of the ray from (px, py) towards +x with one segment, an arc taken as the arc (split
// where it turns in y, so that each piece counts once by the half-open rule), not as its chord.
int rayCrossings(const TGF_Segment *s, double px, double py)
{
    if (s->type != 1) {
        if ((s->sy > py) == (s->ey > py))
            return 0;
        return s->sx + (py - s->sy) * (s->ex - s->sx) / (s->ey - s->sy) > px;
    }
    const double cx = s->ax, cy = s->ay, R = std::hypot(s->sx - cx, s->sy - cy), sw = arcSweep(s);
    const double a0 = std::atan2(s->sy - cy, s->sx - cx), dir = sw < 0 ? -1 : 1;
    // Angles, relative to the start along the sweep, where the arc is highest or lowest.
    double first = std::fmod(dir * (M_PI / 2 - a0), M_PI);
    if (first <= 0)
        first += M_PI;
    int n = 0;
    double t0 = 0, y0 = s->sy;
    for (double t = first;; t += M_PI) {
        const bool last = !(t < std::fabs(sw));
        const double y1 = last ? s->ey : cy + R * std::sin(a0 + dir * t);
        if ((y0 > py) != (y1 > py)) {
            const double m = a0 + dir * 0.5 * (t0 + (last ? std::fabs(sw) : t));
            const double h = std::sqrt(std::fmax(0.0, R * R - (py - cy) * (py - cy)));
            n += cx + (std::cos(m) >= 0 ? h : -h) > px;
        }
        if (last)
            break;
        t0 = t;
        y0 = y1;
    }
    return n;
}

bool insideRing(const TGF_Contour *c, double px, double py)
{
    int n = 0;
    for (const TGF_Segment *s : ringOf(static_cast<TGF_Segment *>(c->data)))
        n += rayCrossings(s, px, py);
    return n % 2 == 1;
}

double ringArea(const TGF_Contour *c)
{
    double a = 0;
    for (const TGF_Segment *s : ringOf(static_cast<TGF_Segment *>(c->data))) {
        a += 0.5 * (s->sx * s->ey - s->ex * s->sy);
        if (s->type == 1) {
            const double th = arcSweep(s);
            a += 0.5 * s->radius * s->radius * (th - std::sin(th));
        }
    }
    return a;
}

// The traced loops arranged by containment again, with arcs followed as arcs. The merge of the
// tracing decides by the loops' chords, and a loop that shares a crossing with an arc of a larger
// loop can then land beside it instead of inside: the pruning would keep it as an outline of its
// own, a hole in the stroke. The loops do not cross, so one point of each decides.
TGF_Contour *nestLoops(TGF_Contour *tree, VM_Heap heap)
{
    std::vector<TGF_Contour *> loops, open;
    std::vector<TGF_Contour *> pending = {tree};
    while (!pending.empty()) {
        TGF_Contour *c = pending.back();
        pending.pop_back();
        for (; c; c = c->next) {
            pending.push_back(c->children);
            c->children = nullptr;
            (c->closed && c->data ? loops : open).push_back(c);
        }
    }
    struct Loop {
        TGF_Contour *c;
        double area, x, y;
        double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL; // arcs as whole circles
    };
    std::vector<Loop> byArea;
    for (TGF_Contour *c : loops) {
        const TGF_Segment *longest = nullptr;
        double perimeter = 0;
        Loop l{c, std::fabs(ringArea(c)), 0, 0};
        for (const TGF_Segment *s : ringOf(static_cast<TGF_Segment *>(c->data))) {
            perimeter += segmentLength(s);
            if (!longest || segmentLength(s) > segmentLength(longest))
                longest = s;
            const double R = s->type == 1 ? std::hypot(s->sx - s->ax, s->sy - s->ay) : 0;
            l.x0 = std::fmin(l.x0, s->type == 1 ? s->ax - R : std::fmin(s->sx, s->ex));
            l.x1 = std::fmax(l.x1, s->type == 1 ? s->ax + R : std::fmax(s->sx, s->ex));
            l.y0 = std::fmin(l.y0, s->type == 1 ? s->ay - R : std::fmin(s->sy, s->ey));
            l.y1 = std::fmax(l.y1, s->type == 1 ? s->ay + R : std::fmax(s->sy, s->ey));
        }
        // Where the inner sides of two arcs only touch, the tracing closes loops that bound
        // nothing: narrower on average than 1e-5 units (below the resolution of the element
        // chains' floats), they are dropped rather than kept as outlines or holes of no size.
        if (l.area <= 1e-5 * perimeter) {
            TGF_Delete_Contour(c, heap);
            continue;
        }
        // Coordinates that are no numbers leave a loop no area to sort by.
        if (!(l.area >= 0))
            l.area = 0;
        halfway(longest, &l.x, &l.y);
        byArea.push_back(l);
    }
    std::stable_sort(byArea.begin(), byArea.end(), [](const Loop &a, const Loop &b) { return a.area > b.area; });
    TGF_Contour *top = nullptr, **tail = &top;
    std::vector<TGF_Contour **> childTail(byArea.size());
    for (size_t i = 0; i < byArea.size(); ++i) {
        TGF_Contour *c = byArea[i].c;
        c->next = nullptr;
        childTail[i] = &c->children;
        size_t j = i;
        const Loop &b = byArea[i];
        while (j-- > 0) {
            const Loop &a = byArea[j];
            if (b.x >= a.x0 && b.x <= a.x1 && b.y >= a.y0 && b.y <= a.y1 && insideRing(a.c, b.x, b.y))
                break;
        }
        if (j < i) {
            *childTail[j] = c;
            childTail[j] = &c->next;
        } else {
            *tail = c;
            tail = &c->next;
        }
    }
    for (TGF_Contour *c : open) {
        c->next = nullptr;
        *tail = c;
        tail = &c->next;
    }
    return top;
}

constexpr double kNestBudget = 1e7;

// The loops of a traced tree times their segments: a bound of the ray tests nesting them takes.
double nestWork(const TGF_Contour *tree)
{
    double loops = 0, segments = 0;
    std::vector<const TGF_Contour *> pending = {tree};
    while (!pending.empty()) {
        const TGF_Contour *c = pending.back();
        pending.pop_back();
        for (; c; c = c->next) {
            pending.push_back(c->children);
            if (!c->closed || !c->data)
                continue;
            ++loops;
            const TGF_Segment *first = static_cast<const TGF_Segment *>(c->data);
            for (const TGF_Segment *g = first; g; g = g->next == first ? nullptr : g->next)
                ++segments;
        }
    }
    return loops * segments;
}

} // namespace

TGF_Segment *TGF_Stroke_Line(const TGF_Segment *S, double d, VM_Heap heap)
{
    const double L = std::sqrt(S->ax * S->ax + S->ay * S->ay), a = L > 0 ? d / L : 0;
    double sx, sy, dx, dy;
    if (d > 0) {
        dx = S->ax;
        dy = S->ay;
        sx = S->sx - a * S->ay;
        sy = S->sy + a * S->ax;
    } else {
        dx = -S->ax;
        dy = -S->ay;
        sx = S->ex - a * S->ay;
        sy = S->ey + a * S->ax;
    }
    return newSegment(0, sx, sy, sx + dx, sy + dy, 0, 0, 0, S->colorIndex, heap);
}

TGF_Segment *TGF_Stroke_Arc(const TGF_Segment *S, double d, VM_Heap heap)
{
    const double r = S->radius;
    double f = r - d;
    if (TGF_Sign_D(f) != TGF_Sign_D(r))
        f = 0;
    const double k = r != 0 ? f / r : 0, mx = S->ax, my = S->ay;
    const double ax = mx + k * (S->sx - mx), ay = my + k * (S->sy - my);
    const double bx = mx + k * (S->ex - mx), by = my + k * (S->ey - my);
    TGF_Segment *s = d > 0 ? newSegment(1, ax, ay, bx, by, f, mx, my, S->colorIndex, heap)
                           : newSegment(1, bx, by, ax, ay, -f, mx, my, S->colorIndex, heap);
    if (s)
        s->flags[0] = k == 0;
    return s;
}

TGF_Segment *TGF_Stroke_Side(const TGF_Segment *s, double d, VM_Heap heap)
{
    if (!s)
        return nullptr;
    if (s->type == 0)
        return TGF_Stroke_Line(s, d, heap);
    if (s->type == 1)
        return TGF_Stroke_Arc(s, d, heap);
    return nullptr;
}

TGF_Segment *TGF_Connect_Line(TGF_Segment *P, TGF_Segment *Q, VM_Heap heap)
{
    if (!P || !Q)
        return nullptr;
    P = lastOf(P);
    Q = firstOf(Q);
    TGF_Segment *n = newSegment(0, P->ex, P->ey, Q->sx, Q->sy, 0, 0, 0, P->colorIndex, heap);
    if (!n)
        return nullptr;
    P->next = n;
    n->prev = P;
    n->next = Q;
    Q->prev = n;
    return n;
}

void TGF_Connect_Round(TGF_Segment *P, TGF_Segment *Q, double cx, double cy, double w, double theta, VM_Heap heap)
{
    if (!P || !Q)
        return;
    P = lastOf(P);
    Q = firstOf(Q);
    int n = 1;
    for (double h = std::fabs(theta); h > 1.5707963267949; h -= kPi)
        ++n;
    const double phi = -std::fabs(theta) / n, c = std::cos(phi), s = std::sin(phi);
    double ux = P->ex - cx, uy = P->ey - cy;
    TGF_Segment *last = P;
    // A side of an arc tighter than the pen collapses onto the arc's centre, nearer to the
    // joint than w: the pieces still run on the circle of radius w, reached and left by lines,
    // so that the ring stays closed where it would jump from the centre to the other side.
    auto bridge = [&](double x, double y) {
        TGF_Segment *line = newSegment(0, last->ex, last->ey, x, y, 0, 0, 0, P->colorIndex, heap);
        if (!line)
            return;
        last->next = line;
        line->prev = last;
        line->next = Q;
        last = line;
    };
    const double L = std::hypot(ux, uy);
    if (L > 0 && w > 0 && !TGF_Points_Coincide(cx + ux * (w / L), cy + uy * (w / L), P->ex, P->ey)) {
        ux *= w / L;
        uy *= w / L;
        bridge(cx + ux, cy + uy);
    }
    for (int i = 0; i < n; ++i) {
        const double vx = c * ux - s * uy, vy = s * ux + c * uy;
        TGF_Segment *piece = newSegment(1, last->ex, last->ey, cx + vx, cy + vy, -w, cx, cy, P->colorIndex, heap);
        if (!piece)
            break;
        last->next = piece;
        piece->prev = last;
        piece->next = Q;
        last = piece;
        ux = vx;
        uy = vy;
    }
    if (!TGF_Points_Coincide(last->ex, last->ey, Q->sx, Q->sy))
        bridge(Q->sx, Q->sy);
    last->next = Q;
    Q->prev = last;
}

void TGF_Connect_Miter(TGF_Segment *P, TGF_Segment *Q, VM_Heap heap)
{
    if (!P || !Q)
        return;
    P = lastOf(P);
    Q = firstOf(Q);
    double t1x = 0, t1y = 0, t2x = 0, t2y = 0;
    TGF_Segment_Tangent(P, 1, &t1x, &t1y);
    TGF_Segment_Tangent(Q, 0, &t2x, &t2y);
    const double D = -t1x * t2y + t2x * t1y;
    if (std::fabs(D) <= 1e-6) {
        TGF_Connect_Line(P, Q, heap);
        return;
    }
    const double u = (t2y * (P->ex - Q->sx) - t2x * (P->ey - Q->sy)) / D;
    const double mx = P->ex + u * t1x, my = P->ey + u * t1y;
    if (P->type == 1) {
        TGF_Segment *n = newSegment(0, P->ex, P->ey, mx, my, 0, 0, 0, P->colorIndex, heap);
        if (n) {
            P->next = n;
            n->prev = P;
            P = n;
        }
    } else {
        setLineEnd(P, mx, my);
    }
    if (Q->type == 1) {
        TGF_Segment *n = newSegment(0, mx, my, Q->sx, Q->sy, 0, 0, 0, Q->colorIndex, heap);
        if (n) {
            n->next = Q;
            Q->prev = n;
            Q = n;
        }
    } else {
        setLineStart(Q, mx, my);
    }
    P->next = Q;
    Q->prev = P;
}

void TGF_Extend_For_Cap(TGF_Segment *S, double d, VM_Heap heap)
{
    if (!S)
        return;
    const double e = std::fabs(d);
    if (S->type == 0) {
        const double L = std::hypot(S->ax, S->ay);
        const double f = L != 0 ? (L + e) / L : 1;
        const double vx = S->ax * f, vy = S->ay * f;
        if (d > 0)
            setLineEnd(S, S->sx + vx, S->sy + vy);
        else
            setLineStart(S, S->ex - vx, S->ey - vy);
        return;
    }
    double tx, ty;
    unitTangent(S, d > 0 ? 1 : 0, &tx, &ty);
    if (tx == 0 && ty == 0)
        return;
    if (d > 0) {
        TGF_Segment *n = newSegment(0, S->ex, S->ey, S->ex + e * tx, S->ey + e * ty, 0, 0, 0, S->colorIndex, heap);
        if (!n)
            return;
        n->next = S->next;
        if (S->next)
            S->next->prev = n;
        S->next = n;
        n->prev = S;
    } else {
        TGF_Segment *n = newSegment(0, S->sx - e * tx, S->sy - e * ty, S->sx, S->sy, 0, 0, 0, S->colorIndex, heap);
        if (!n)
            return;
        n->prev = S->prev;
        if (S->prev)
            S->prev->next = n;
        S->prev = n;
        n->next = S;
    }
}

TGF_Segment *TGF_Stroke_Segment(const TGF_Segment *S, double w, int32_t cap, VM_Heap heap)
{
    TGF_Segment *L = TGF_Stroke_Side(S, w, heap), *R = TGF_Stroke_Side(S, -w, heap);
    if (!L || !R) {
        VM_Delete(int32_t(sizeof(TGF_Segment)), &L, heap);
        VM_Delete(int32_t(sizeof(TGF_Segment)), &R, heap);
        return nullptr;
    }
    if (S->next) {
        TGF_Connect_Line(L, R, heap);
    } else if (cap == 1) {
        TGF_Connect_Round(L, R, S->ex, S->ey, w, kPi, heap);
    } else if (cap == 2) {
        TGF_Extend_For_Cap(L, w, heap);
        TGF_Extend_For_Cap(R, -w, heap);
        TGF_Connect_Line(L, R, heap);
    } else if (cap == 0) {
        TGF_Connect_Line(L, R, heap);
    }
    if (S->prev) {
        TGF_Connect_Line(R, L, heap);
    } else if (cap == 1) {
        TGF_Connect_Round(R, L, S->sx, S->sy, w, kPi, heap);
    } else if (cap == 2) {
        TGF_Extend_For_Cap(L, -w, heap);
        TGF_Extend_For_Cap(R, w, heap);
        TGF_Connect_Line(R, L, heap);
    } else if (cap == 0) {
        TGF_Connect_Line(R, L, heap);
    }
    return L->prev;
}

void TGF_Nudge_Connector(double w, TGF_Segment *C)
{
    if (!C || !C->next)
        return;
    double u1x, u1y, u2x, u2y;
    unitTangent(C->next, 0, &u1x, &u1y);
    unitTangent(C, 1, &u2x, &u2y);
    const double bx = u1x - u2x, by = u1y - u2y, B = std::hypot(bx, by);
    if (B == 0)
        return;
    const double f = 0.005 * w / B;
    setLineEnd(C, C->ex + bx * f, C->ey + by * f);
    setLineStart(C->next, C->ex, C->ey);
}

TGF_Segment *TGF_Stroke_Join(TGF_Segment *A, TGF_Segment *B, const TGF_Segment *S, double w, int32_t join,
                             double limit, VM_Heap heap)
{
    TGF_Segment *E = B && B->next ? B->next->next : nullptr;
    if (!A)
        return E;
    if (!B || !S)
        return A;
    if (TGF_Points_Coincide(A->sx, A->sy, B->ex, B->ey) && TGF_Points_Coincide(A->ex, A->ey, B->sx, B->sy) &&
        A->prev && A->next && B->prev && B->next) {
        A->prev->next = B->next;
        B->next->prev = A->prev;
        B->prev->next = A->next;
        A->next->prev = B->prev;
        VM_Delete(int32_t(sizeof(TGF_Segment)), &A, heap);
        VM_Delete(int32_t(sizeof(TGF_Segment)), &B, heap);
        return E;
    }
    double theta = -3.141592654;
    if (TGF_Points_Coincide(A->sx, A->sy, B->sx, B->sy) && TGF_Points_Coincide(A->ex, A->ey, B->ex, B->ey)) {
        TGF_Nudge_Connector(w, A);
        TGF_Nudge_Connector(w, B->prev);
    } else if (S->prev) {
        double t1x = 0, t1y = 0, t2x = 0, t2y = 0;
        TGF_Segment_Tangent(S->prev, 1, &t1x, &t1y);
        TGF_Segment_Tangent(S, 0, &t2x, &t2y);
        const double y = t1x * t2y - t2x * t1y, x = t1x * t2x + t1y * t2y;
        if (x != 0 || y != 0)
            theta = std::atan2(y, x);
    }
    const double jx = S->sx, jy = S->sy;
    TGF_Segment *P, *Q;
    if (theta >= 0) {
        setLineEnd(A, jx, jy);
        setLineStart(B, jx, jy);
        P = B->prev;
        Q = A->next;
        A->next = B;
        B->prev = A;
    } else {
        setLineStart(A, jx, jy);
        setLineEnd(B, jx, jy);
        P = A->prev;
        Q = B->next;
        A->prev = B;
        B->next = A;
    }
    if (P)
        P->next = nullptr;
    if (Q)
        Q->prev = nullptr;
    if (join == 1)
        TGF_Connect_Round(P, Q, jx, jy, w, theta, heap);
    else if (join == 2)
        TGF_Connect_Line(P, Q, heap);
    else if (join == 0) {
        const double s = std::sin(std::fabs(3.141592654 - theta) * 0.5);
        if (!(s > 0) || 1 / s > limit)
            TGF_Connect_Line(P, Q, heap);
        else
            TGF_Connect_Miter(P, Q, heap);
    }
    return E;
}

TGF_Contour *TGF_Stroke_Segments(const TGF_Contour *C, double w, int32_t cap, int32_t join, double limit,
                                 VM_Heap heap)
{
    TGF_Segment *first = C && C->kind == TGF_KIND_SEGMENTS ? static_cast<TGF_Segment *>(C->data) : nullptr;
    if (!first)
        return nullptr;
    // A cap or join outside 0 to 2 would leave the rings open there: the first ring would then
    // have no start connector and be lost, and the pieces behind an open joint would no longer
    // be reachable from the outline. They take PostScript's defaults instead, butt and miter.
    if (cap < 0 || cap > 2)
        cap = 0;
    if (join < 0 || join > 2)
        join = 0;
    TGF_Contour *O = nullptr;
    TGF_Create_Contour(O, TGF_KIND_SEGMENTS, heap);
    if (!O)
        return nullptr;
    O->colorIndex = C->colorIndex;
    TGF_Segment *B1 = nullptr, *A = nullptr;
    bool closedPath = false;
    for (TGF_Segment *S = first; S;) {
        TGF_Segment *B = TGF_Stroke_Segment(S, w, cap, heap);
        if (S == first)
            B1 = B;
        A = TGF_Stroke_Join(A, B, S, w, join, limit, heap);
        S = S->next;
        if (S == first) {
            closedPath = true;
            break;
        }
    }
    if (closedPath && B1) {
        TGF_Contour *O2 = nullptr;
        TGF_Create_Contour(O2, TGF_KIND_SEGMENTS, heap);
        if (O2) {
            O2->colorIndex = C->colorIndex;
            O2->data = B1->prev;
            O2->orientation = TGF_CW_ORIENTED;
            O2->closed = 1;
        }
        A = TGF_Stroke_Join(A, B1, first, w, join, limit, heap);
        O->next = O2;
    }
    O->data = A;
    O->orientation = TGF_CW_ORIENTED;
    O->closed = 1;
    for (TGF_Contour *k = O; k; k = k->next)
        k->N = int32_t(ringOf(static_cast<TGF_Segment *>(k->data)).size());
    TGF_Tree_Bounds(O);
    return TGF_Clean_Stroke(O, heap);
}

TGF_Contour *TGF_Clean_Stroke(TGF_Contour *T, VM_Heap heap)
{
    if (!T)
        return nullptr;
    TGF_Free_Vertices();
    TGF_Tree_Drop_Degenerate(T, heap);
    for (TGF_Contour *k : {T, T->children, T->next})
        if (k)
            TGF_Contour_Separate_Collinear(k);
    for (TGF_Contour *k : {T, T->children, T->next})
        if (k)
            TGF_Cut_Contour(k);
    TGF_Tree_Self_Cuts(T);
    TGF_Tree_Cuts(T);
    TGF_Link_Vertices();
    TGF_Contour *loops = nullptr;
    TGF_Trace_Segments(loops, heap);
    TGF_Free_Vertices();
    // Nesting again tests each loop against the larger ones, up to loops × segments ray tests: past
    // kNestBudget (only a pathological path gets there) the tracing's own nesting stands.
    if (nestWork(loops) <= kNestBudget)
        loops = nestLoops(loops, heap);
    loops = TGF_Prune_Tree(loops, T->orientation, heap);
    TGF_Delete_Contour_Tree(T, heap);
    return loops;
}

TGF_Contour *TGF_Stroke_Contour(const TGF_Contour *C, float w, int32_t cap, int32_t join, float limit, VM_Heap heap)
{
    if (!C)
        return nullptr;
    TGF_Contour *K = TGF_Contour_To_Segments(C, heap);
    TGF_Contour *O = TGF_Stroke_Segments(K, w, cap, join, limit, heap);
    TGF_Delete_Contour(K, heap);
    TGF_Contour *R = TGF_Segments_To_LCx_Tree(O, heap);
    TGF_Delete_Contour_Tree(O, heap);
    TGF_Tree_Set_Color(R, C->colorIndex);
    return R;
}

void TGF_Tree_Set_Color(TGF_Contour *tree, int32_t color)
{
    TGF_For_Each_Contour(tree, [color](TGF_Contour *c) { c->colorIndex = color; });
}
