/*
 * Computes bounding boxes for points, arcs, polynomial curves and B-splines, gathers them into
 * boxes for signets, lists and fonts, and nests contours by containment. A box starts unset, with
 * its minima at 1e35 and its maxima at -1e35, so that the first point replaces them. Contour boxes
 * have to be computed before a signet's box, which is built from them, and the list and font boxes
 * in turn read the stored signet boxes. Nesting works by relinking: children holds the contours
 * inside a contour and next its neighbours on the same level.
 */
#include "tgfboxes.h"

#include "tgfservices.h"

#include <cmath>
#include <vector>

namespace {

// An unset box fails because its minima exceed its maxima; a single point, with equal limits,
// counts as set.
bool boxSet(const TGF_Box &b)
{
    return b.XMin <= b.XMax && b.YMin <= b.YMax;
}

// Compares minima with minima and maxima with maxima, so merging an unset box changes nothing and
// needs no test.
void mergeLimits(TGF_Box *box, const TGF_Box &b)
{
    if (b.XMin < box->XMin)
        box->XMin = b.XMin;
    if (b.XMax > box->XMax)
        box->XMax = b.XMax;
    if (b.YMin < box->YMin)
        box->YMin = b.YMin;
    if (b.YMax > box->YMax)
        box->YMax = b.YMax;
}

// Add the corners of a box; an unset box adds nothing (its corners would be +-1e35).
void addCorners(TGF_Box *box, const TGF_Box &b)
{
    if (!boxSet(b))
        return;
    TGF_Box_Add_Point(box, b.XMin, b.YMin);
    TGF_Box_Add_Point(box, b.XMax, b.YMax);
}

// The minima go first because an unset maximum falls back to its minimum. Exact comparison works
// since the marker is stored, not calculated, but the f suffix matters: the double 1e35 differs
// from the float.
void unsetToDefaults(TGF_Box *box)
{
    if (box->XMin == 1e35f)
        box->XMin = 0;
    if (box->XMax == -1e35f)
        box->XMax = box->XMin;
    if (box->YMin == 1e35f)
        box->YMin = 0;
    if (box->YMax == -1e35f)
        box->YMax = box->YMin;
}

// Box of the counter-clockwise arc from point 1 to point 2. It begins with the box of the two end
// points and pushes a side out to the circle wherever the arc crosses from one quadrant into the
// next. The braces fill the box in the order XMin, XMax, YMin, YMax.
template <typename T, typename Box>
void arcBox(T x1, T y1, T x2, T y2, T cx, T cy, T r, Box *out)
{
    const int q1 = TGF_Quadrant(x1, y1, cx, cy), q2 = TGF_Quadrant(x2, y2, cx, cy);
    const T lox = x1 < x2 ? x1 : x2, hix = x1 < x2 ? x2 : x1;
    const T loy = y1 < y2 ? y1 : y2, hiy = y1 < y2 ? y2 : y1;
    if (q1 == q2) {
        // Within one quadrant the counter-clockwise run from start to end is the short one when
        // the end lies to the left of the start; otherwise the arc goes once around and meets
        // every extreme of the circle.
        const double cross = (double(x1) - cx) * (double(y2) - cy) - (double(y1) - cy) * (double(x2) - cx);
        // A start equal to the end gives zero, and so the box of that one point, not of the full
        // circle.
        if (cross >= 0) {
            // Within a quadrant x and y each run one way, so the end points are the limits. In
            // quadrant 1 a counter-clockwise arc moves left and up, which makes x2 the least x and
            // y1 the least y.
            switch (q1) {
            case 1:
                *out = {x2, x1, y1, y2};
                break;
            case 2:
                *out = {x2, x1, y2, y1};
                break;
            case 3:
                *out = {x1, x2, y2, y1};
                break;
            default:
                *out = {x1, x2, y1, y2};
                break;
            }
            return;
        }
        *out = {cx - r, cx + r, cy - r, cy + r};
        return;
    }
    *out = {lox, hix, loy, hiy};
    // Each quadrant left behind adds the extreme at its far edge. With radius 5 about the origin,
    // from (4,3) to (-4,-3), leaving quadrant 1 sets YMax to 5 and leaving quadrant 2 sets XMin to
    // -5. The walk stops at quadrant 3, so XMax stays 4 and YMin stays -3.
    for (int q = q1; q != q2; q = q % 4 + 1) {
        switch (q) {
        case 1:
            out->YMax = cy + r;
            break;
        case 2:
            out->XMin = cx - r;
            break;
        case 3:
            out->YMin = cy - r;
            break;
        default:
            out->XMax = cx + r;
            break;
        }
    }
}

} // namespace

// Quadrants count counter-clockwise from the upper right. Points on an axis go to the left or
// lower side: about the origin, (5,0) is in 4 and (0,5) in 2. arcBox relies on each point having
// exactly one quadrant.
int TGF_Quadrant(double x, double y, double cx, double cy)
{
    if (x > cx)
        return y > cy ? 1 : 4;
    return y > cy ? 2 : 3;
}

int TGF_Quadrant_Float(float x, float y, float cx, float cy)
{
    return TGF_Quadrant(double(x), double(y), double(cx), double(cy));
}

// With direction true the angle rises from a to b, otherwise it falls. From 350 to 10 rising, b
// counts as 370 and t = 0.5 gives 360. The result isn't brought back into 0 to 360, and at most
// one turn is added or taken away.
double TGF_Interpolate_Angle(float a, float b, bool direction, double t)
{
    double bb = b;
    if (direction && a > b)
        bb += 360;
    else if (!direction && a < b)
        bb -= 360;
    return a + (bb - a) * t;
}

// Minimum and maximum are tested independently, since the first point put into an unset box has to
// set both.
void TGF_Box_Add_Point(TGF_Box *box, float x, float y)
{
    if (box->XMin > x)
        box->XMin = x;
    if (x > box->XMax)
        box->XMax = x;
    if (box->YMin > y)
        box->YMin = y;
    if (y > box->YMax)
        box->YMax = y;
}

void TGF_Box_Add_Point_D(TGF_Box_D *box, double x, double y)
{
    if (box->XMin > x)
        box->XMin = x;
    if (x > box->XMax)
        box->XMax = x;
    if (box->YMin > y)
        box->YMin = y;
    if (y > box->YMax)
        box->YMax = y;
}

void TGF_Box_Union(TGF_Box *out, const TGF_Box *a, const TGF_Box *b)
{
    // Copied first because out may be the same box as b. Unlike addCorners there is no test for an
    // unset box, so b must be set.
    const TGF_Box bb = *b;
    *out = *a;
    TGF_Box_Add_Point(out, bb.XMin, bb.YMin);
    TGF_Box_Add_Point(out, bb.XMax, bb.YMax);
}

void TGF_Arc_Box(float x1, float y1, float x2, float y2, float cx, float cy, float r, TGF_Box *out)
{
    arcBox<float>(x1, y1, x2, y2, cx, cy, r, out);
}

void TGF_Arc_Box_D(double x1, double y1, double x2, double y2, double cx, double cy, double r, TGF_Box_D *out)
{
    arcBox<double>(x1, y1, x2, y2, cx, cy, r, out);
}

// The sign of the radius gives the direction. An arc that isn't positive runs clockwise, so its
// ends are swapped to describe the same curve counter-clockwise, and the radius is made positive.
void TGF_Arc_Bounds(TGF_Box *out, float x1, float y1, float x2, float y2, float cx, float cy, float r)
{
    if (r > 0)
        TGF_Arc_Box(x1, y1, x2, y2, cx, cy, r, out);
    else
        TGF_Arc_Box(x2, y2, x1, y1, cx, cy, -r, out);
}

void TGF_Arc_Bounds_D(TGF_Box_D *out, double x1, double y1, double x2, double y2, double cx, double cy, double r)
{
    if (r > 0)
        TGF_Arc_Box_D(x1, y1, x2, y2, cx, cy, r, out);
    else
        TGF_Arc_Box_D(x2, y2, x1, y1, cx, cy, -r, out);
}

// A missing coordinate array yields 0. With weights the curve is rational and both coordinates are
// divided by the weight at t; a zero weight leaves them undivided.
void TGF_BSpline_Segment_Point(float t, const TGF_BSpline_Segment *s, float *x, float *y)
{
    *x = s->X ? TGF_BSpline_Eval(s->knots, s->X, s->n, s->k, t, 0) : 0.0f;
    *y = s->Y ? TGF_BSpline_Eval(s->knots, s->Y, s->n, s->k, t, 0) : 0.0f;
    if (s->W) {
        const float w = TGF_BSpline_Eval(s->knots, s->W, s->n, s->k, t, 0);
        if (w != 0) {
            *x /= w;
            *y /= w;
        }
    }
}

// Coefficient sets 0 and 1 are x and y, and set 3 is the optional weight; set 2 isn't read here.
void TGF_Poly_Segment_Point(float t, const TGF_Poly_Segment *s, float *x, float *y)
{
    *x = s->coeff[0] ? TGF_Horner(s->coeff[0], s->degree[0], t) : 0.0f;
    *y = s->coeff[1] ? TGF_Horner(s->coeff[1], s->degree[1], t) : 0.0f;
    if (s->coeff[3]) {
        const float w = TGF_Horner(s->coeff[3], s->degree[3], t);
        if (w != 0) {
            *x /= w;
            *y /= w;
        }
    }
}

void TGF_Point_Array_Bounds(TGF_Box *box, const TGF_Point *points, int32_t n)
{
    TGF_Box_Init(box);
    for (int32_t i = 0; points && i < n; ++i)
        TGF_Box_Add_Point(box, points[i].x, points[i].y);
}

// The first element only gives the starting point, whatever its type. After it, type 0 adds a
// point and type 1 an arc from the previous point; other types are skipped and don't move that
// previous point.
void TGF_Points_Bounds(TGF_Box *box, const TGF_Element *e)
{
    TGF_Box_Init(box);
    if (!e)
        return;
    *box = {e->x, e->x, e->y, e->y};
    float px = e->x, py = e->y;
    for (e = e->next; e; e = e->next) {
        if (e->type == 0) {
            TGF_Box_Add_Point(box, e->x, e->y);
        } else if (e->type == 1) {
            float cx, cy;
            // Where no circle can be found, the arc counts by its end point alone.
            if (TGF_Circle_Center(px, py, e->x, e->y, e->radius, &cx, &cy)) {
                TGF_Box arc;
                TGF_Arc_Bounds(&arc, px, py, e->x, e->y, cx, cy, e->radius);
                mergeLimits(box, arc);
            } else {
                TGF_Box_Add_Point(box, e->x, e->y);
            }
        } else {
            continue;
        }
        px = e->x;
        py = e->y;
    }
}

void TGF_Polygon_Bounds(TGF_Box *box, const TGF_Polygon *polygon, int32_t n)
{
    TGF_Box_Init(box);
    if (!polygon || !polygon->X || !polygon->Y)
        return;
    for (int32_t i = 0; i < n; ++i)
        TGF_Box_Add_Point(box, polygon->X[i], polygon->Y[i]);
}

void TGF_Poly_Bounds(TGF_Box *box, const TGF_Poly_Segment *s)
{
    TGF_Box_Init(box);
    for (; s; s = s->next) {
        float x, y;
        // Samples t = 0 to 0.9 in tenths. The limit of 0.95 keeps rounding in the repeated sum
        // from adding or losing a step, and the end is then evaluated at exactly 1.
        for (float t = 0; t < 0.95f; t += 0.1f) {
            TGF_Poly_Segment_Point(t, s, &x, &y);
            TGF_Box_Add_Point(box, x, y);
        }
        TGF_Poly_Segment_Point(1.0f, s, &x, &y);
        TGF_Box_Add_Point(box, x, y);
    }
}

void TGF_BSpline_Bounds(TGF_Box *box, const TGF_BSpline_Segment *s)
{
    TGF_Box_Init(box);
    for (; s; s = s->next) {
        // Positive n and k also keep the divisor of the step from being zero.
        if (!s->knots || s->n <= 0 || s->k <= 0)
            continue;
        // Ten steps for each unit of n + k: n = 4 and k = 3 give 70 steps, and the counter below
        // allows 71.
        const float step = (s->Te - s->Ta) / float((s->n + s->k) * 10);
        float x, y;
        // The count bounds the loop where the step is lost against a large parameter.
        int64_t left = int64_t(s->n + s->k) * 10 + 1;
        // Stopping half a step short keeps a rounded t from landing on the end, which is evaluated
        // separately at exactly Te.
        for (float t = s->Ta; t < s->Te - step / 2 && left-- > 0; t += step) {
            TGF_BSpline_Segment_Point(t, s, &x, &y);
            TGF_Box_Add_Point(box, x, y);
        }
        if (!(s->periodic && s->Te == s->knots[s->n])) {
            TGF_BSpline_Segment_Point(s->Te, s, &x, &y);
            TGF_Box_Add_Point(box, x, y);
        }
    }
}

// Also stores each line's or arc's box in its segment. The list may be closed into a ring or end
// with null; the loop stops in either case.
void TGF_Segments_Bounds(TGF_Box *box, TGF_Segment *ring)
{
    TGF_Box_Init(box);
    for (TGF_Segment *s = ring; s;) {
        if (s->type == 0) {
            s->box = {std::fmin(s->sx, s->ex), std::fmax(s->sx, s->ex), std::fmin(s->sy, s->ey),
                      std::fmax(s->sy, s->ey)};
        } else if (s->type == 1) {
            TGF_Arc_Bounds_D(&s->box, s->sx, s->sy, s->ex, s->ey, s->ax, s->ay, s->radius);
        }
        // Segment boxes are in double and are narrowed to float for the contour. A segment that is
        // neither line nor arc contributes the box it already holds.
        mergeLimits(box, {float(s->box.XMin), float(s->box.XMax), float(s->box.YMin), float(s->box.YMax)});
        s = s->next;
        if (s == ring)
            break;
    }
}

// The kind decides what data is cast to, so the two must be set together. Point contours have two
// forms: the linked list in LC is used if present, otherwise data is an array of N points. An
// unknown kind keeps its old box.
void TGF_Contour_Bounds(TGF_Contour *c)
{
    if (!c)
        return;
    switch (c->kind) {
    case TGF_KIND_POINTS:
        if (c->LC)
            TGF_Points_Bounds(&c->box, c->LC);
        else
            TGF_Point_Array_Bounds(&c->box, static_cast<const TGF_Point *>(c->data), c->N);
        break;
    case TGF_KIND_LC:
        TGF_Points_Bounds(&c->box, static_cast<const TGF_Element *>(c->data));
        break;
    case TGF_KIND_POLYGON:
        TGF_Polygon_Bounds(&c->box, static_cast<const TGF_Polygon *>(c->data), c->N);
        break;
    case TGF_KIND_POLY:
        TGF_Poly_Bounds(&c->box, static_cast<const TGF_Poly_Segment *>(c->data));
        break;
    case TGF_KIND_BSPLINE:
        TGF_BSpline_Bounds(&c->box, static_cast<const TGF_BSpline_Segment *>(c->data));
        break;
    case TGF_KIND_SEGMENTS:
        TGF_Segments_Bounds(&c->box, static_cast<TGF_Segment *>(c->data));
        break;
    default:
        break;
    }
}

void TGF_Tree_Bounds(TGF_Contour *contours)
{
    TGF_For_Each_Contour(contours, [](TGF_Contour *c) { TGF_Contour_Bounds(c); });
}

// Adds to the signet's box without resetting it and reads the contour boxes as stored, so both
// must be prepared beforehand.
void TGF_Tree_Box_Add(TGF_Contour *contours, TGF_Signet *signet)
{
    if (!signet)
        return;
    TGF_For_Each_Contour(contours, [signet](TGF_Contour *c) { addCorners(&signet->EE, c->box); });
}

void TGF_Signet_Box_From_Tree(TGF_Signet *signet, TGF_Contour *contours)
{
    if (!signet)
        return;
    TGF_Box_Init(&signet->EE);
    TGF_Tree_Box_Add(contours, signet);
    TGF_Box &b = signet->EE;
    if (b.XMin == 1e35f)
        b.XMin = 0;
    if (b.XMax == -1e35f)
        b.XMax = 0;
    if (b.YMin == 1e35f)
        b.YMin = 0;
    if (b.YMax == -1e35f)
        b.YMax = 0;
}

void TGF_Signet_Bounds(TGF_Signet *signet)
{
    if (!signet)
        return;
    TGF_Tree_Bounds(signet->contours);
    TGF_Signet_Box_From_Tree(signet, signet->contours);
}

void TGF_List_Bounds(const TGF_Signet_Node *list, TGF_Box *box)
{
    TGF_Box_Init(box);
    for (; list; list = list->next)
        if (list->signet)
            addCorners(box, list->signet->EE);
    unsetToDefaults(box);
    if (box->YMin > box->YMax)
        *box = {0, 0, 0, 0};
}

void TGF_Font_Bounds(TGF_Font *font)
{
    if (!font)
        return;
    TGF_Box_Init(&font->box);
    for (const TGF_Signet *s : font->codes)
        if (s)
            addCorners(&font->box, s->EE);
    unsetToDefaults(&font->box);
}

namespace {

// One pending merge: its result goes to *out. A merge does at most one inner merge whose result
// lands in a field, then goes on with a merge of its own; the inner one is done first, with
// the rest kept on this stack, so a deep or long tree never deepens the call stack.
struct MergeFrame {
    TGF_Contour *A, *B;
    // Points to the caller's result or to a link inside a contour. Contours stay where they are
    // during a merge, so the pointer holds while frames are copied.
    TGF_Contour **out;
};

} // namespace

// Merges two sibling lists, consuming the links of both. The heads are compared: the inner one
// moves into the other's children, and if neither contains the other, B's head is passed on to A's
// next siblings. With b1 inside a1 and b2 apart, merging a1 with b1, b2 makes b1 a child of a1 and
// b2 its sibling. The stack is static, so merges must not run at the same time in several threads.
TGF_Contour *TGF_Merge_Contour_Tree(TGF_Contour *A, TGF_Contour *B)
{
    TGF_Contour *result = nullptr;
    // Kept between calls so that a long level costs no regrowth each time; a merge never runs
    // inside another (the containment test calls nothing back).
    static std::vector<MergeFrame> pending;
    pending.clear();
    MergeFrame f{A, B, &result};
    for (;;) {
        // With one side empty the other is the finished list; it is linked in through out before
        // the postponed merge resumes.
        if (!f.B || !f.A) {
            *f.out = f.B ? f.B : f.A;
            if (pending.empty())
                break;
            f = pending.back();
            pending.pop_back();
            continue;
        }
        if (TGF_Contour_Inside(f.A, f.B)) {
            // The contour is cut from its siblings before it moves, or they would follow it into
            // the children without being tested themselves.
            TGF_Contour *b = f.B, *rest = b->next;
            b->next = nullptr;
            pending.push_back({f.A, rest, f.out});
            f = {f.A->children, b, &f.A->children};
        } else if (TGF_Contour_Inside(f.B, f.A)) {
            TGF_Contour *a = f.A, *rest = a->next;
            a->next = nullptr;
            // The rest of A still meets the same B head, so further contours of A that lie inside
            // it are collected too.
            pending.push_back({rest, f.B, f.out});
            f = {a, f.B->children, &f.B->children};
        } else {
            TGF_Contour *b = f.B, *rest = b->next;
            b->next = nullptr;
            pending.push_back({f.A, rest, f.out});
            f = {f.A->next, b, &f.A->next};
        }
    }
    return result;
}

// Takes S apart and inserts its contours one by one, so its old nesting has no effect on the
// result. The head can change, so callers must use the returned pointer.
TGF_Contour *TGF_Insert_Contour_Tree(TGF_Contour *T, TGF_Contour *S)
{
    // Levels still to insert, the next one last: a contour's former children go in before the
    // contours that followed it.
    std::vector<TGF_Contour *> pending;
    pending.push_back(S);
    while (!pending.empty()) {
        TGF_Contour *s = pending.back();
        pending.pop_back();
        if (!s)
            continue;
        // Both links are saved and then cleared, so that each contour is inserted alone.
        TGF_Contour *c = s->children, *n = s->next;
        s->children = nullptr;
        s->next = nullptr;
        if (!T) {
            T = s;
        } else if (TGF_Contour_Inside(T, s)) {
            T->children = TGF_Merge_Contour_Tree(T->children, s);
        } else if (TGF_Contour_Inside(s, T)) {
            // When s encloses the head, s takes its place. The head's siblings are detached first
            // and then merged with s, since some may lie inside it and others beside it.
            TGF_Contour *r = T->next;
            T->next = nullptr;
            s->children = T;
            T = TGF_Merge_Contour_Tree(s, r);
        } else {
            T->next = TGF_Merge_Contour_Tree(T->next, s);
        }
        pending.push_back(n);
        pending.push_back(c);
    }
    return T;
}

// Rebuilds the nesting from an empty tree by relinking the existing contours; none is created or
// freed here.
void TGF_Signet_Sort_Contours(TGF_Signet *signet)
{
    if (signet)
        signet->contours = TGF_Insert_Contour_Tree(nullptr, signet->contours);
}
