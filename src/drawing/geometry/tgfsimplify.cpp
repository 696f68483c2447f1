/*
 * Removes from contours the points, vertices or segments that add nothing to the outline, with one
 * routine per contour kind that works in place and keeps N in step. The tree and Signet forms run
 * these over each contour and at first only list the degenerate ones, because taking one out
 * relinks the tree being walked; removal and rebuilding follow. In kind-5 chains a cursor carries
 * the position, since TGF_Segment_Remove frees the current segment and moves the cursor itself.
 */
#include "tgfsimplify.h"

#include "tgfboxes.h"
#include "tgfcorners.h"
#include "tgfprimitives.h"
#include "tgfsegmentpoints.h"
#include "tgftreeedit.h"

#include <cmath>
#include <vector>

namespace {

// Merged points keep the stronger type, corner over tangent over curve, whichever came first: a
// curve point absorbing a corner becomes a corner, a corner absorbing a curve point stays one.
// Other pairs keep the first type.
int32_t mergedType(int32_t kept, int32_t absorbed)
{
    if (kept == TGF_POINT_CURVE && (absorbed == TGF_POINT_CORNER || absorbed == TGF_POINT_TANGENT))
        return absorbed;
    if (kept == TGF_POINT_TANGENT && absorbed == TGF_POINT_CORNER)
        return absorbed;
    return kept;
}

bool straightOrBack(double angle)
{
    return angle < 0.001 || std::fabs(angle - TGF_PI) < 0.001;
}

// s has to be the element right after p. As p stays, the first element of a chain is never removed
// this way.
void unlinkElement(TGF_Contour *c, TGF_Element *p, TGF_Element *s, VM_Heap heap)
{
    p->next = s->next;
    VM_Delete(int32_t(sizeof(TGF_Element)), &s, heap);
    --c->N;
}

// The contours to remove, in the order met, each taken out with its children merged back.
TGF_Contour *removeListed(TGF_Contour *root, const std::vector<TGF_Contour *> &gone, VM_Heap heap)
{
    for (TGF_Contour *c : gone) {
        TGF_Contour *victim = c;
        root = TGF_Tree_Remove_Contour(root, &victim, heap);
    }
    return root;
}

std::vector<TGF_Contour *> simplifyAll(TGF_Contour *root, float t, VM_Heap heap)
{
    std::vector<TGF_Contour *> gone;
    TGF_For_Each_Contour(root, [&](TGF_Contour *c) {
        TGF_Contour *one = c;
        switch (c->kind) {
        case TGF_KIND_POINTS: TGF_Simplify_Points(one, t, heap); break;
        case TGF_KIND_LC: TGF_Simplify_LCx(one, t, heap); break;
        case TGF_KIND_POLYGON: TGF_Simplify_Arrays(one, t, heap); break;
        case TGF_KIND_POLY: TGF_Simplify_Poly(one, heap); break;
        case TGF_KIND_BSPLINE: TGF_Simplify_BSpline(one, heap); break;
        case TGF_KIND_SEGMENTS: TGF_Simplify_Segments(one, t, heap); break;
        default: break;
        }
        if (TGF_Contour_Degenerate(c))
            gone.push_back(c);
    });
    return gone;
}

} // namespace

// The tolerance grows with the second point's coordinate, separately per axis: with t 0.001 it is
// 0.001 at 0 and 1 at 999. The order of the points can therefore matter at the limit.
bool TGF_Points_Equal(float ax, float ay, float bx, float by, float t)
{
    return std::fabs(ax - bx) <= t * (std::fabs(bx) + 1) && std::fabs(ay - by) <= t * (std::fabs(by) + 1);
}

bool TGF_Points_Equal_D(double ax, double ay, double bx, double by, double t)
{
    return std::fabs(ax - bx) <= t * (std::fabs(bx) + 1) && std::fabs(ay - by) <= t * (std::fabs(by) + 1);
}

bool TGF_Contour_Degenerate(const TGF_Contour *c)
{
    if (!c)
        return false;
    switch (c->kind) {
    case TGF_KIND_POINTS:
    case TGF_KIND_POLYGON: return c->N < 2;
    // An element chain begins with its start point, so two elements make one edge. A segment
    // carries both its ends, hence the limits one lower for kind 5.
    case TGF_KIND_LC: return c->N < 2 || (c->closed && c->N == 2);
    case TGF_KIND_POLY:
    case TGF_KIND_BSPLINE: return c->N == 0;
    case TGF_KIND_SEGMENTS: return c->N < 1 || (c->closed && c->N == 1);
    default: return false;
    }
}

void TGF_Simplify_Points(TGF_Contour *c, float t, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_POINTS || !c->data || c->N <= 1)
        return;
    TGF_Point *p = static_cast<TGF_Point *>(c->data);
    int32_t k = 0;
    // Each point is compared with the last one kept, not with its neighbour, so small steps cannot
    // add up unnoticed: at t 0.001 and x 0, 0.0008, 0.0016 the second merges into the first and
    // the third stays.
    for (int32_t i = 1; i < c->N; ++i) {
        if (TGF_Points_Equal(p[k].x, p[k].y, p[i].x, p[i].y, t))
            p[k].type = mergedType(p[k].type, p[i].type);
        else
            p[++k] = p[i];
    }
    const int32_t n = k + 1;
    if (n == c->N)
        return;
    // The old size comes from c->N, so N may change only after this call.
    VM_Resize(int32_t(sizeof(TGF_Point)) * c->N, int32_t(sizeof(TGF_Point)) * n, &p, heap);
    c->data = p;
    c->N = p ? n : 0;
}

void TGF_Simplify_Arrays(TGF_Contour *c, float t, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_POLYGON || !c->data || c->N < 2)
        return;
    TGF_Polygon *poly = static_cast<TGF_Polygon *>(c->data);
    float *X = poly->X, *Y = poly->Y;
    if (!X || !Y)
        return;
    int32_t k = 0;
    for (int32_t i = 1; i < c->N; ++i) {
        const float x = X[i], y = Y[i];
        if (TGF_Points_Equal(X[k], Y[k], x, y, t))
            continue;
        if (k > 0) {
            const float ux = X[k] - X[k - 1], uy = Y[k] - Y[k - 1], vx = x - X[k], vy = y - Y[k];
            const float cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
            if ((cross != 0 || dot != 0) && straightOrBack(std::fabs(std::atan2(cross, dot)))) {
                // Vertex k goes and the new point is checked against the one before it. (0, 0),
                // (5, 0), (10, 0) leaves the first and last; (0, 0), (5, 0), (0, 0) leaves only
                // the first.
                --k;
                if (TGF_Points_Equal(X[k], Y[k], x, y, t))
                    continue;
            }
        }
        ++k;
        X[k] = x;
        Y[k] = y;
    }
    const int32_t n = k + 1;
    if (n != c->N)
        TGF_Contour_Resize_Polygon(c, n, heap);
}

void TGF_Simplify_LCx(TGF_Contour *c, float t, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_LC || !c->data)
        return;
    TGF_Element *first = static_cast<TGF_Element *>(c->data);
    // A removal changes the turns only at the element before it and the one after: the walk
    // goes back one element rather than to the start, which gives the same chain in linear
    // rather than quadratic steps.
    std::vector<TGF_Element *> trail;
    auto back = [&](TGF_Element *p) {
        if (trail.empty())
            return p;
        p = trail.back();
        trail.pop_back();
        return p;
    };
    for (TGF_Element *p = first; p && p->next;) {
        TGF_Element *s = p->next, *n = s->next;
        // 90 stands for keep: s is dropped for its angle only when that is near 0 or 180 degrees.
        float A = 90;
        if (s->type == 0) {
            if (n && n->type == 0)
                A = std::fabs(TGF_Turn_Angle(first, s));
        } else if (n && n->type == 1 && std::fabs(n->radius + s->radius) < (std::fabs(s->radius) + 1) * t * 22.5f) {
            // Arcs of opposite radius can only cancel, so turns under 90 are raised to 90 and just
            // a reversal counts. With radius 100 and t 0.001 the two radii may differ in size by
            // up to about 2.27.
            const float turn = std::fabs(TGF_Turn_Angle(first, s));
            A = turn >= 90 ? turn : 90;
        }
        if (A < 0.35f || std::fabs(A - 180) < 0.35f) {
            if (std::fabs(A - 180) < 0.35f && s->type == 1 && n && n->type == 1) {
                // Arc s runs out and n comes back along it. If n is the shorter, the rest from p
                // to n's end runs the way of s, so n's radius changes sign; this has to precede
                // unlinkElement, which frees s.
                const float back = std::hypot(n->x - s->x, n->y - s->y), out = std::hypot(s->x - p->x, s->y - p->y);
                if (back < out)
                    n->radius = -n->radius;
            }
            unlinkElement(c, p, s, heap);
            p = back(p);
        } else if (TGF_Points_Equal(p->x, p->y, s->x, s->y, t)) {
            unlinkElement(c, p, s, heap);
            p = back(p);
        } else {
            trail.push_back(p);
            p = s;
        }
    }
    // Merging keeps the earlier point, so the last element may end a tolerance away from the
    // start; it is set onto the start exactly.
    if (c->closed) {
        TGF_Element *last = first;
        while (last->next)
            last = last->next;
        last->x = first->x;
        last->y = first->y;
    }
}

void TGF_Simplify_Poly(TGF_Contour *c, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_POLY)
        return;
    // link is the address of the pointer that leads to the segment, so the head in c->data is
    // removed like a later one, and link moves on only past a segment that stays.
    TGF_Poly_Segment **link = reinterpret_cast<TGF_Poly_Segment **>(&c->data);
    while (*link) {
        TGF_Poly_Segment *g = *link;
        if (g->PA >= g->PE) {
            *link = g->next;
            TGF_Delete_Poly_Segment(g, heap);
            --c->N;
        } else
            link = &g->next;
    }
}

void TGF_Simplify_BSpline(TGF_Contour *c, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_BSPLINE)
        return;
    TGF_BSpline_Segment **link = reinterpret_cast<TGF_BSpline_Segment **>(&c->data);
    while (*link) {
        TGF_BSpline_Segment *g = *link;
        if (g->Ta >= g->Te) {
            *link = g->next;
            TGF_Delete_BSpline_Segment(g, heap);
            --c->N;
        } else
            link = &g->next;
    }
}

// Rebuilds centre or vector, sweep and box from the end points and radius, so it has to run after
// a change to those. An arc for which no centre is found turns into a line for good, with radius
// 0.
void TGF_Segment_Update(TGF_Segment *g)
{
    if (!g)
        return;
    double cx = 0, cy = 0;
    if (g->type == 1 && TGF_Circle_Center_D(g->sx, g->sy, g->ex, g->ey, g->radius, &cx, &cy)) {
        g->ax = cx;
        g->ay = cy;
        TGF_Arc_Box_D(g->sx, g->sy, g->ex, g->ey, cx, cy, g->radius, &g->box);
        g->sweep = TGF_Sweep_Angle(g->sx - cx, g->sy - cy, g->ex - cx, g->ey - cy, g->radius);
        return;
    }
    g->type = 0;
    g->radius = 0;
    g->ax = g->ex - g->sx;
    g->ay = g->ey - g->sy;
    g->sweep = 1;
    TGF_Box_Init_D(&g->box);
    TGF_Box_Add_Point_D(&g->box, g->sx, g->sy);
    TGF_Box_Add_Point_D(&g->box, g->ex, g->ey);
}

// Takes out the current segment and lets its successor start where it began, so the outline stays
// connected. The cursor steps back to the predecessor, whose junction is now a new one; if the
// first segment goes, its successor becomes both the contour's data and the current segment. In a
// ring, removing the last segment moves the start of the first.
void TGF_Segment_Remove(TGF_Segment_Cursor *cursor)
{
    if (!cursor || !cursor->contour || !cursor->current)
        return;
    TGF_Contour *contour = cursor->contour;
    TGF_Segment *c = cursor->current, *n = c->next;
    TGF_Segment *first = static_cast<TGF_Segment *>(contour->data);
    if (n && n != c) {
        n->prev = c->prev == c ? nullptr : c->prev;
        n->sx = c->sx;
        n->sy = c->sy;
        // Opposite arcs cancel and the longer sets the direction. Radius 50 with sweep 90 followed
        // by -50 with sweep 30 leaves 60 degrees in the removed arc's direction, so the radius
        // becomes 50 before TGF_Segment_Update derives the rest from it.
        if (c->type == 1 && n->type == 1 && (c->radius > 0) != (n->radius > 0) && c->sweep > n->sweep)
            n->radius = -n->radius;
        TGF_Segment_Update(n);
    }
    if (c->prev && c->prev != c)
        c->prev->next = n == c ? nullptr : n;
    --contour->N;
    if (c != first)
        cursor->current = c->prev;
    else if (n == c || !n) {
        contour->data = nullptr;
        contour->N = 0;
        cursor->current = nullptr;
    } else {
        contour->data = n;
        cursor->current = n;
    }
    VM_Delete(int32_t(sizeof(TGF_Segment)), &c, cursor->heap);
}

namespace {

void endDirection(const TGF_Segment *g, double *dx, double *dy)
{
    if (g->type == 1) {
        // The radius vector turned by a right angle, with the sign of the radius giving the
        // direction of travel; its length does not matter, as only angles are compared.
        const double s = TGF_Sign_D(g->radius);
        *dx = s * (g->ay - g->ey);
        *dy = s * (g->ex - g->ax);
    } else {
        *dx = g->ax;
        *dy = g->ay;
    }
}

void startDirection(const TGF_Segment *g, double *dx, double *dy)
{
    if (g->type == 1) {
        const double s = TGF_Sign_D(g->radius);
        *dx = s * (g->ay - g->sy);
        *dy = s * (g->sx - g->ax);
    } else {
        *dx = g->ax;
        *dy = g->ay;
    }
}

bool removable(const TGF_Segment *q, double t)
{
    if (TGF_Points_Equal_D(q->sx, q->sy, q->ex, q->ey, t))
        return true;
    const TGF_Segment *n = q->next;
    if (!n || n == q)
        return false;
    double ux, uy, vx, vy;
    endDirection(q, &ux, &uy);
    startDirection(n, &vx, &vy);
    const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
    if (cross == 0 && dot == 0)
        return true;
    const double angle = std::fabs(std::atan2(cross, dot));
    if (q->type == 0 && n->type == 0)
        return straightOrBack(angle);
    // An arc is dropped only where the next one runs back over it with nearly the opposite radius:
    // 50 and -50.02 pass at t 0.001, where the limit is 0.051. Arcs that carry on in one direction
    // both stay.
    if (q->type == 1 && n->type == 1)
        return std::fabs(angle - TGF_PI) < 0.001 && std::fabs(n->radius + q->radius) < t * (std::fabs(q->radius) + 1);
    return false;
}

} // namespace

void TGF_Simplify_Segments(TGF_Contour *c, double t, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS || !c->data)
        return;
    TGF_Segment_Cursor cursor{c, heap, static_cast<TGF_Segment *>(c->data)};
    while (cursor.current) {
        TGF_Segment *q = cursor.current;
        if (removable(q, t)) {
            TGF_Segment_Remove(&cursor);
            continue;
        }
        // The last segment of a ring has been tested against the first before the walk ends here.
        // c->data is read afresh, since a removal may have replaced the first segment.
        TGF_Segment *next = q->next;
        if (!next || next == c->data)
            break;
        cursor.current = next;
    }
}

void TGF_Simplify_Contour(TGF_Contour **c, float t, VM_Heap heap)
{
    if (!c || !*c)
        return;
    TGF_Contour *one = *c;
    switch (one->kind) {
    case TGF_KIND_POINTS: TGF_Simplify_Points(one, t, heap); break;
    case TGF_KIND_LC: TGF_Simplify_LCx(one, t, heap); break;
    case TGF_KIND_POLYGON: TGF_Simplify_Arrays(one, t, heap); break;
    case TGF_KIND_POLY: TGF_Simplify_Poly(one, heap); break;
    case TGF_KIND_BSPLINE: TGF_Simplify_BSpline(one, heap); break;
    case TGF_KIND_SEGMENTS: TGF_Simplify_Segments(one, t, heap); break;
    default: return;
    }
    if (TGF_Contour_Degenerate(one))
        TGF_Delete_Contour(*c, heap);
}

void TGF_Simplify_Signet(TGF_Signet *s, float t)
{
    if (!s)
        return;
    const std::vector<TGF_Contour *> gone = simplifyAll(s->contours, t, s->heap);
    // Box and order are renewed only when a contour was removed; changes inside contours alone
    // leave both as they were.
    if (gone.empty())
        return;
    s->contours = removeListed(s->contours, gone, s->heap);
    TGF_Signet_Box_From_Tree(s, s->contours);
    TGF_Signet_Sort_Contours(s);
}

int32_t TGF_Simplify_Tree(TGF_Contour **root, float t, VM_Heap heap)
{
    if (!root || !*root)
        return 0;
    const std::vector<TGF_Contour *> gone = simplifyAll(*root, t, heap);
    if (gone.empty())
        return 0;
    *root = TGF_Insert_Contour_Tree(nullptr, removeListed(*root, gone, heap));
    // 1 means that contours were removed and the tree was built anew; points merged inside
    // contours alone give 0.
    return 1;
}

void TGF_Signet_Remove_Outer_Contours(TGF_Signet *s)
{
    if (!s || !s->contours)
        return;
    // The list is complete before the first removal, because children merge back into the tree: a
    // hole that moves up to the top level must not be taken for an outer contour and removed too.
    std::vector<TGF_Contour *> gone;
    for (TGF_Contour *c = s->contours; c; c = c->next)
        gone.push_back(c);
    s->contours = removeListed(s->contours, gone, s->heap);
    TGF_Signet_Box_From_Tree(s, s->contours);
    TGF_Signet_Sort_Contours(s);
}
