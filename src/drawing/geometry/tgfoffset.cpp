#include "tgfoffset.h"

#include "tgfboxes.h"
#include "tgfcombine.h"
#include "tgfcopywalk.h"
#include "tgfcrossings.h"
#include "tgfinside.h"
#include "tgforientation.h"
#include "tgfprimitives.h"
#include "tgfsegmentpoints.h"
#include "tgftreeedit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kLow = 1e-6, kHigh = 0.999999;

bool strictlyInside(double t)
{
    return t >= kLow && t <= kHigh;
}

bool onSegment(double t)
{
    return t >= -kLow && t <= 1 + kLow;
}

std::vector<TGF_Segment *> segmentsOf(const TGF_Contour *c)
{
    std::vector<TGF_Segment *> out;
    if (!c || c->kind != TGF_KIND_SEGMENTS)
        return out;
    TGF_Segment *first = static_cast<TGF_Segment *>(c->data);
    for (TGF_Segment *s = first; s; s = s->next == first ? nullptr : s->next)
        out.push_back(s);
    return out;
}

TGF_Segment *newSegment(int32_t type, const TGF_Segment *s, const TGF_Segment *t, double r)
{
    TGF_Segment *n = nullptr;
    VM_New(int32_t(sizeof(TGF_Segment)), &n, nullptr);
    if (!n)
        return nullptr;
    n->type = type;
    n->colorIndex = s->colorIndex;
    n->sx = s->ex;
    n->sy = s->ey;
    n->ex = t->sx;
    n->ey = t->sy;
    n->radius = r;
    TGF_Segment_Refresh(n);
    n->prev = const_cast<TGF_Segment *>(s);
    n->next = const_cast<TGF_Segment *>(t);
    return n;
}

TGF_Segment *insertBetween(TGF_Segment *s, TGF_Segment *t, int32_t type, double r)
{
    TGF_Segment *n = newSegment(type, s, t, r);
    if (!n)
        return nullptr;
    s->next = n;
    t->prev = n;
    return n;
}

// Where the moved pieces part at a corner, the joint takes a crossing of their carriers only where
// it lies on the arcs themselves: an arc pulled round its circle past its own end to meet the other
// piece strays from the mitre, which runs along the arc's tangent (a short, flat fitted arc that
// begins a corner went some 30 units round its circle, 2 to 3 units off the tangent). Otherwise the
// pieces meet where their tangents do, through lines inserted from the arcs' ends. An arc pulled
// through its centre runs back against its neighbours, and lines at its tangents would turn back
// on themselves: it still meets them on its circle.
// A crossing this near the tangents' meeting is as good as it, and needs no pieces inserted: most
// corners of fitted arcs that nearly meet smoothly are of that kind.
bool nearMitre(double x, double y, double px, double py)
{
    return std::hypot(x - px, y - py) <= 1e-3;
}

// The unit tangent of a piece at its end or at its start.
void unitTangent(const TGF_Segment *s, bool atEnd, double *tx, double *ty)
{
    double x = s->ax, y = s->ay;
    if (s->type == 1) {
        const double px = atEnd ? s->ex : s->sx, py = atEnd ? s->ey : s->sy;
        x = -(py - s->ay) * s->radius;
        y = (px - s->ax) * s->radius;
    }
    const double L = std::hypot(x, y);
    *tx = L > 0 ? x / L : 0;
    *ty = L > 0 ? y / L : 0;
}

// At a corner that turns back within a degree of itself, the moved pieces lie on either side of
// it and a bevel between their ends passes through the corner. Where a line crosses the arc before
// it just short of their common point, the turn reads the wrong way round and the pieces part with
// their tangents meeting behind them: the contour's tip is a sliver turned over (0.1 long, the
// spike's sides meeting before it), and the bevel cut off the spike's end, 0.02 deep, when grown by
// 17.4. A round piece bulges past the corner instead, within the distance of it.
constexpr double kTurnsBack = 0.99984769515639; // cos 1 degree

TGF_Segment *bevelOrRound(TGF_Segment *S, TGF_Segment *T, double d)
{
    double sx, sy, tx, ty;
    unitTangent(S, true, &sx, &sy);
    unitTangent(T, false, &tx, &ty);
    if (sx * tx + sy * ty < -kTurnsBack)
        return TGF_Insert_Round(S, T, d);
    return TGF_Insert_Bevel(S, T);
}

void lineArcJoint(TGF_Segment *S, TGF_Segment *T, double d)
{
    double tS[2] = {-1, -1}, tT[2] = {-1, -1}, x[2], y[2];
    TGF_Line_Circle_Cut(S, T, tS, tT, x, y);
    for (int i = 0; i < 2; ++i)
        if (strictlyInside(tS[i]) && strictlyInside(tT[i])) {
            TGF_Move_Joint(S, T, x[i], y[i]);
            return;
        }
    double px = S->ex, py = S->ey;
    if (!TGF_Tangents_Meet(S, T, &px, &py)) {
        if (!T->flags[0]) {
            bevelOrRound(S, T, d);
            return;
        }
        if (TGF_Segment *b = TGF_Insert_Bevel(S, T))
            TGF_Move_Joint(S, b, px, py);
        return;
    }
    int best = -1;
    for (int i = 0; i < 2; ++i)
        if (tS[i] > kHigh && (T->flags[0] || onSegment(tT[i]) || nearMitre(x[i], y[i], px, py)) && (best < 0 || tS[i] <= tS[best]))
            best = i;
    if (best >= 0) {
        TGF_Move_Joint(S, T, x[best], y[best]);
        return;
    }
    if (TGF_Segment *b = TGF_Insert_Bevel(S, T))
        TGF_Move_Joint(S, b, px, py);
}

// A line that misses the arc's circle leaves both crossings unwritten: their parameters start as
// NaN, which no range accepts, since a start value of -1 on the line reads as a crossing before its
// start and moved the joint to an unset point (the snowman's scarf shrunk by 20 reached (0, 0)).
void arcLineJoint(TGF_Segment *S, TGF_Segment *T, double d)
{
    double tT[2] = {NAN, NAN}, tS[2] = {NAN, NAN}, x[2] = {0, 0}, y[2] = {0, 0};
    TGF_Line_Circle_Cut(T, S, tT, tS, x, y);
    for (int i = 0; i < 2; ++i)
        if (onSegment(tS[i]) && onSegment(tT[i])) {
            TGF_Move_Joint(S, T, x[i], y[i]);
            return;
        }
    double px = S->ex, py = S->ey;
    if (!TGF_Tangents_Meet(S, T, &px, &py)) {
        if (!S->flags[0]) {
            bevelOrRound(S, T, d);
            return;
        }
        if (TGF_Segment *b = TGF_Insert_Bevel(S, T))
            TGF_Move_Joint(b, T, px, py);
        return;
    }
    int best = -1;
    for (int i = 0; i < 2; ++i)
        if (tT[i] < kLow && (S->flags[0] || onSegment(tS[i]) || nearMitre(x[i], y[i], px, py)) && (best < 0 || tT[i] > tT[best]))
            best = i;
    if (best >= 0) {
        TGF_Move_Joint(S, T, x[best], y[best]);
        return;
    }
    if (TGF_Segment *b = TGF_Insert_Bevel(S, T))
        TGF_Move_Joint(b, T, px, py);
}

// Two arcs that met smoothly still meet after the move, but for the rounding of their centres
// (fitted arcs of one circle have centres apart by the rounding of their chords): their circles
// nearly coincide, so their crossings lie anywhere on them. A joint that parted by no more than
// that rounding is closed halfway instead.
bool smoothArcJoint(const TGF_Segment *S, const TGF_Segment *T, double d)
{
    return std::hypot(T->sx - S->ex, T->sy - S->ey) <= 1e-4 * (1 + std::fabs(d));
}

void arcArcJoint(TGF_Segment *S, TGF_Segment *T, double d)
{
    if (smoothArcJoint(S, T, d)) {
        TGF_Move_Joint(S, T, (S->ex + T->sx) / 2, (S->ey + T->sy) / 2);
        return;
    }
    double tS[2] = {-1, -1}, tT[2] = {-1, -1}, x[2] = {0, 0}, y[2] = {0, 0};
    TGF_Circle_Circle_Cut(S, T, tS, tT, x, y);
    for (int i = 0; i < 2; ++i)
        if (strictlyInside(tS[i]) && strictlyInside(tT[i])) {
            TGF_Move_Joint(S, T, x[i], y[i]);
            return;
        }
    if (!(tS[0] > 0)) {
        TGF_Insert_Round(S, T, d);
        return;
    }
    double px, py;
    if (!TGF_Tangents_Meet(S, T, &px, &py)) {
        bevelOrRound(S, T, d);
        return;
    }
    const double mx = (S->ex + T->sx) / 2, my = (S->ey + T->sy) / 2;
    const int i = std::hypot(x[0] - mx, y[0] - my) < std::hypot(x[1] - mx, y[1] - my) ? 0 : 1;
    if ((onSegment(tS[i]) && onSegment(tT[i])) || S->flags[0] || T->flags[0] || nearMitre(x[i], y[i], px, py)) {
        TGF_Move_Joint(S, T, x[i], y[i]);
        return;
    }
    TGF_Segment *b = TGF_Insert_Bevel(S, T);
    if (TGF_Segment *c = b ? TGF_Insert_Bevel(b, T) : nullptr)
        TGF_Move_Joint(b, c, px, py);
}

} // namespace

void TGF_Offset_Line(TGF_Segment *s, double x)
{
    const double L = std::sqrt(s->ax * s->ax + s->ay * s->ay);
    if (!(L > 0))
        return;
    const double c = x / L;
    s->sx += -s->ay * c;
    s->sy += s->ax * c;
    s->ex = s->sx + s->ax;
    s->ey = s->sy + s->ay;
    s->box = {std::fmin(s->sx, s->ex), std::fmax(s->sx, s->ex), std::fmin(s->sy, s->ey), std::fmax(s->sy, s->ey)};
}

// An arc of radius 0 is a point at its centre: there is no scale r'/r, it stays where it is and
// the degenerate-segment removal takes it out.
void TGF_Offset_Arc(TGF_Segment *s, double x)
{
    if (s->radius == 0)
        return;
    const double r = s->radius - x, k = r / s->radius;
    s->sx = s->ax + k * (s->sx - s->ax);
    s->sy = s->ay + k * (s->sy - s->ay);
    s->ex = s->ax + k * (s->ex - s->ax);
    s->ey = s->ay + k * (s->ey - s->ay);
    s->flags[0] = TGF_Sign_D(r) != TGF_Sign_D(s->radius);
    s->radius = r;
    TGF_Arc_Bounds_D(&s->box, s->sx, s->sy, s->ex, s->ey, s->ax, s->ay, s->radius);
}

void TGF_Offset_Segment(TGF_Segment *s, double x)
{
    if (!s)
        return;
    if (s->type == 0)
        TGF_Offset_Line(s, x);
    else if (s->type == 1)
        TGF_Offset_Arc(s, x);
}

void TGF_Offset_Contour_Segments(TGF_Contour *c, double x)
{
    for (TGF_Segment *s : segmentsOf(c))
        TGF_Offset_Segment(s, x);
}

// Every contour of the tree is looked at once, from a list taken before anything moves: a
// vanished contour's children are merged back into the tree, and its later siblings are offset
// all the same.
void TGF_Offset_Tree_Segments(TGF_Contour **root, TGF_Contour *c, double x, VM_Heap heap)
{
    if (!root)
        return;
    for (TGF_Contour *k : TGF_Tree_Contour_List(c)) {
        const bool shrinks = (k->orientation == TGF_CW_ORIENTED && x < 0) ||
                             (k->orientation == TGF_CCW_ORIENTED && x > 0);
        if (shrinks && (2 * std::fabs(x) > double(k->box.XMax) - k->box.XMin ||
                        2 * std::fabs(x) > double(k->box.YMax) - k->box.YMin)) {
            TGF_Contour *gone = k;
            *root = TGF_Tree_Remove_Contour(*root, &gone, heap);
            continue;
        }
        TGF_Offset_Contour_Segments(k, x);
    }
}

void TGF_Move_Joint(TGF_Segment *s, TGF_Segment *t, double x, double y)
{
    s->ex = x;
    s->ey = y;
    t->sx = x;
    t->sy = y;
    TGF_Segment_Refresh(s);
    TGF_Segment_Refresh(t);
}

TGF_Segment *TGF_Insert_Bevel(TGF_Segment *s, TGF_Segment *t)
{
    return insertBetween(s, t, 0, 0);
}

TGF_Segment *TGF_Insert_Round(TGF_Segment *s, TGF_Segment *t, double x)
{
    return insertBetween(s, t, 1, -1.1 * x);
}

void TGF_Repair_Joint(TGF_Segment *S, TGF_Segment *T, double x)
{
    if (!S || !T)
        return;
    if (TGF_Points_Coincide(S->ex, S->ey, T->sx, T->sy)) {
        TGF_Move_Joint(S, T, (S->ex + T->sx) / 2, (S->ey + T->sy) / 2);
        return;
    }
    if (S->type == 0 && T->type == 0) {
        double tS = -1, tT = 1;
        TGF_Line_Line_Cut(S, T, &tS, &tT);
        if ((tS > kHigh && tT < kLow) || (onSegment(tS) && onSegment(tT)))
            TGF_Move_Joint(S, T, S->sx + tS * S->ax, S->sy + tS * S->ay);
        else
            TGF_Insert_Bevel(S, T);
    } else if (S->type == 0 && T->type == 1) {
        lineArcJoint(S, T, x);
    } else if (S->type == 1 && T->type == 0) {
        arcLineJoint(S, T, x);
    } else if (S->type == 1 && T->type == 1) {
        arcArcJoint(S, T, x);
    }
}

void TGF_Repair_Contour_Joints(TGF_Contour *c, double x)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS)
        return;
    TGF_Segment *first = static_cast<TGF_Segment *>(c->data);
    if (!first || !first->next || first->next == first)
        return;
    // A line that the joint before it moved onto its own end (a side as long as the distance at a
    // hollow corner) has no direction left, and its next joint took a bevel: that joint is found
    // with the line's start as it was, and the line is then joined back to the piece before it.
    bool whole = false;
    double wholeX = 0, wholeY = 0;
    for (TGF_Segment *s = first;;) {
        TGF_Segment *t = s->next;
        if (!t)
            break;
        const double tx = t->sx, ty = t->sy;
        if (whole) {
            s->sx = wholeX;
            s->sy = wholeY;
            TGF_Segment_Refresh(s);
        }
        TGF_Repair_Joint(s, t, x);
        if (whole)
            TGF_Join_To_Previous(s->prev, s);
        whole = t != first && t->type == 0 && TGF_Points_Coincide(t->sx, t->sy, t->ex, t->ey) &&
                !TGF_Points_Coincide(tx, ty, t->ex, t->ey);
        wholeX = tx;
        wholeY = ty;
        s = t;
        if (s == first)
            break;
    }
    int32_t n = 0;
    for (TGF_Segment *s = first; s; s = s->next == first ? nullptr : s->next)
        ++n;
    c->N = n;
}

void TGF_Repair_Tree_Joints(TGF_Contour *root, double x)
{
    for (TGF_Contour *c : TGF_Tree_Contour_List(root))
        TGF_Repair_Contour_Joints(c, x);
}

void TGF_Join_To_Previous(TGF_Segment *p, TGF_Segment *s)
{
    s->sx = p->ex;
    s->sy = p->ey;
    TGF_Segment_Refresh(s);
}

namespace {

// Removes the segments whose box is at most size wide and high.
void dropSmall(TGF_Contour *c, VM_Heap heap, double size)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS)
        return;
    for (TGF_Segment *s : segmentsOf(c)) {
        if (!(s->box.XMax - s->box.XMin <= size && s->box.YMax - s->box.YMin <= size))
            continue;
        TGF_Segment *p = s->prev, *n = s->next;
        if (p == s) {
            c->data = nullptr;
        } else {
            if (p)
                p->next = n;
            if (n)
                n->prev = p;
            if (p && n)
                TGF_Join_To_Previous(p, n);
            if (c->data == s)
                c->data = n;
        }
        VM_Delete(int32_t(sizeof(TGF_Segment)), &s, heap);
        --c->N;
    }
    if (!c->data)
        c->N = 0;
    TGF_Contour_Bounds(c);
}

} // namespace

void TGF_Drop_Degenerate(TGF_Contour *c, VM_Heap heap)
{
    dropSmall(c, heap, 1e-6);
}

void TGF_Tree_Drop_Degenerate(TGF_Contour *root, VM_Heap heap)
{
    for (TGF_Contour *c : TGF_Tree_Contour_List(root))
        TGF_Drop_Degenerate(c, heap);
}

TGF_Contour *TGF_Clean_Offset_Tree(TGF_Contour *root, VM_Heap heap)
{
    TGF_Contour *out = nullptr;
    for (TGF_Contour *c : TGF_Tree_Contour_List(root)) {
        c->children = nullptr;
        c->next = nullptr;
        TGF_Drop_Degenerate(c, nullptr);
        TGF_Free_Vertices();
        TGF_Cut_Contour(c);
        TGF_Contour_Separate_Collinear(c);
        TGF_Contour_Self_Cuts(c);
        TGF_Link_Vertices();
        TGF_Contour *loops = nullptr;
        TGF_Trace_Segments(loops, heap);
        TGF_Free_Vertices();
        loops = TGF_Dissolve_Tree(loops, c->orientation, heap);
        loops = TGF_Dissolve_Tree(loops, c->orientation, heap);
        loops = TGF_Prune_Tree(loops, c->orientation, heap);
        out = TGF_Merge_Contour_Tree(out, loops);
        TGF_Delete_Contour(c, nullptr);
    }
    return out;
}

namespace {

// The distance from (px, py) to a line or an arc of the outline before the offset.
double distanceTo(const TGF_Segment &s, double px, double py)
{
    if (s.type == 1) {
        const double ux = s.sx - s.ax, uy = s.sy - s.ay, vx = px - s.ax, vy = py - s.ay;
        if (TGF_Sweep_Angle(ux, uy, vx, vy, s.radius) <= s.sweep)
            return std::fabs(std::hypot(vx, vy) - std::fabs(s.radius));
        return std::fmin(std::hypot(px - s.sx, py - s.sy), std::hypot(px - s.ex, py - s.ey));
    }
    const double dx = s.ex - s.sx, dy = s.ey - s.sy, L = dx * dx + dy * dy;
    const double t = L > 0 ? std::clamp(((px - s.sx) * dx + (py - s.sy) * dy) / L, 0.0, 1.0) : 0;
    return std::hypot(px - s.sx - t * dx, py - s.sy - t * dy);
}

// Whether a point lies nearer to the outline than the offset distance (less a rounding margin).
bool tooNear(const std::vector<TGF_Segment> &outline, double px, double py, double reach)
{
    for (const TGF_Segment &s : outline) {
        if (px < s.box.XMin - reach || px > s.box.XMax + reach || py < s.box.YMin - reach || py > s.box.YMax + reach)
            continue;
        if (distanceTo(s, px, py) < reach)
            return true;
    }
    return false;
}

// The middle of the span that arrives at element e from (x0, y0).
void spanMiddle(double x0, double y0, const TGF_Element *e, double *mx, double *my)
{
    *mx = (x0 + e->x) / 2;
    *my = (y0 + e->y) / 2;
    double cx, cy;
    if (e->type != 1 || e->radius == 0 || !TGF_Circle_Center_D(x0, y0, e->x, e->y, e->radius, &cx, &cy))
        return;
    const double d = std::hypot(*mx - cx, *my - cy);
    if (d > 0) {
        *mx = cx + (*mx - cx) * std::fabs(e->radius) / d;
        *my = cy + (*my - cy) * std::fabs(e->radius) / d;
    }
}

// Whether the spans of a loop whose middles lie nearer to the outline than the offset distance
// make up most of its length: every point of the offset outline is that far from it, but for the
// bevels cut across sharp corners (at the tips of a star they are the longest spans) and the short
// spans beside crossings, which lie within rounding of the distance.
bool nearerThanTheOffset(const TGF_Contour *c, const std::vector<TGF_Segment> &outline, double reach)
{
    const TGF_Element *first = static_cast<const TGF_Element *>(c->data);
    double total = 0;
    for (const TGF_Element *p = first, *e = first ? first->next : nullptr; e; p = e, e = e->next)
        total += std::hypot(e->x - p->x, e->y - p->y);
    if (!(total > 0))
        return false;
    // Stops as soon as the spans left cannot change the answer (the margin on the far side covers
    // the rounding of the sums).
    double near = 0, far = 0;
    for (const TGF_Element *p = first, *e = first->next; e; p = e, e = e->next) {
        const double length = std::hypot(e->x - p->x, e->y - p->y);
        double mx, my;
        spanMiddle(p->x, p->y, e, &mx, &my);
        if (tooNear(outline, mx, my, reach))
            near += length;
        else
            far += length;
        if (near > total / 2)
            return true;
        if (far > total * 0.5000001)
            return false;
    }
    return near > total / 2;
}

// The loops of the result that lie nearer to the outline than the offset distance. Where the
// moved pieces of a narrow part cross again and again (the sides of a sharp notch, the short,
// nearly parallel pieces of a thin stroke), the tracing closes loops among them that run the
// right way but bound nothing of the offset area; their children take their place.
TGF_Contour *withoutNearLoops(TGF_Contour *level, const std::vector<TGF_Segment> &outline, double reach,
                              VM_Heap heap)
{
    TGF_Contour *kept = nullptr;
    for (TGF_Contour *c = level; c;) {
        TGF_Contour *rest = c->next, *kids = withoutNearLoops(c->children, outline, reach, heap);
        c->next = c->children = nullptr;
        if (c->closed && nearerThanTheOffset(c, outline, reach))
            TGF_Delete_Contour(c, heap);
        else
            kept = TGF_Merge_Contour_Tree(kept, c);
        kept = TGF_Merge_Contour_Tree(kept, kids);
        c = rest;
    }
    return kept;
}

// Lines of two contours that lie on one carrier and run opposite ways over a common stretch make
// no crossing with each other, and the stretching of the ends that touch the other line tilts one
// of them either way: where a band exactly twice the distance wide shrinks, the walk kept the
// moved outline and the moved hole both along it, a spike of no width. Such a pair cancels out,
// the fill being the same on both sides; the later contour's line is moved a little off the
// carrier, so that the two fills overlap there if that fill is set and part otherwise, and the
// neighbours' crossings decide the rest. Arcs of two contours on one circle (a ring exactly twice
// the distance wide) are moved along their radius the same way.
constexpr double kCarrier = 1e-6, kShift = 0.001;

std::vector<TGF_Segment *> piecesOf(const TGF_Contour *c, int32_t type)
{
    std::vector<TGF_Segment *> out;
    for (TGF_Segment *s : segmentsOf(c))
        if (s->type == type && (type == 0 || s->radius != 0))
            out.push_back(s);
    return out;
}

// The stretch of b along a, in a's parameter, when b lies on a's carrier running the other way.
bool sharedStretch(const TGF_Segment *a, const TGF_Segment *b, double *t0, double *t1)
{
    const double L = std::hypot(a->ax, a->ay);
    if (!(L > kCarrier) || a->ax * b->ax + a->ay * b->ay >= 0)
        return false;
    const double c1 = a->ax * (b->sy - a->sy) - a->ay * (b->sx - a->sx);
    const double c2 = a->ax * (b->ey - a->sy) - a->ay * (b->ex - a->sx);
    if (std::fabs(c1) > kCarrier * L || std::fabs(c2) > kCarrier * L)
        return false;
    const double u = ((b->ex - a->sx) * a->ax + (b->ey - a->sy) * a->ay) / (L * L);
    const double v = ((b->sx - a->sx) * a->ax + (b->sy - a->sy) * a->ay) / (L * L);
    *t0 = std::fmax(0.0, u);
    *t1 = std::fmin(1.0, v);
    return (*t1 - *t0) * L > kCarrier;
}

// The same for arcs of one circle (a ring exactly twice the distance wide shrunk): the point of a
// at the middle of the common stretch and a's right there, the outward normal of a
// counterclockwise arc and the inward one of a clockwise arc.
bool sharedArc(const TGF_Segment *a, const TGF_Segment *b, double *px, double *py, double *nx, double *ny)
{
    const double R = std::fabs(a->radius), near = kCarrier * std::fmax(1.0, R);
    if ((a->radius > 0) == (b->radius > 0) || std::fabs(std::fabs(b->radius) - R) > near ||
        std::hypot(a->ax - b->ax, a->ay - b->ay) > near)
        return false;
    const double toRad = TGF_PI / 180, way = a->radius > 0 ? 1 : -1;
    const double a0 = std::atan2(a->sy - a->ay, a->sx - a->ax);
    // b's end onwards, along a's way, in degrees from a's start.
    double u = way * (std::atan2(b->ey - a->ay, b->ex - a->ax) - a0) / toRad;
    u = std::fmod(u, 360.0);
    if (u < 0)
        u += 360;
    for (const double from : {u, u - 360}) {
        const double lo = std::fmax(0.0, from), hi = std::fmin(a->sweep, from + b->sweep);
        if (!((hi - lo) * toRad * R > kCarrier))
            continue;
        const double t = a0 + way * (lo + hi) / 2 * toRad;
        *nx = way * std::cos(t);
        *ny = way * std::sin(t);
        *px = a->ax + R * std::cos(t);
        *py = a->ay + R * std::sin(t);
        return true;
    }
    return false;
}

// The fill at a point: the contours about it counted +1 running clockwise, -1 the other way.
int fillAt(const std::vector<TGF_Contour *> &all, double x, double y)
{
    int w = 0;
    for (const TGF_Contour *c : all)
        if (c->closed && TGF_Point_Inside_LCx(x, y, c))
            w += c->orientation == TGF_CW_ORIENTED ? 1 : c->orientation == TGF_CCW_ORIENTED ? -1 : 0;
    return w;
}

// An arc moved off its circle by dr along its radius, the neighbours' ends with it.
void shiftArc(TGF_Segment *s, double dr)
{
    const double R = std::fabs(s->radius), to = R + dr;
    if (!(R > 0) || !(to > 0))
        return;
    auto onto = [s, to](double &x, double &y) {
        const double d = std::hypot(x - s->ax, y - s->ay);
        if (d > 0) {
            x = s->ax + (x - s->ax) * to / d;
            y = s->ay + (y - s->ay) * to / d;
        }
    };
    onto(s->sx, s->sy);
    onto(s->ex, s->ey);
    s->radius = s->radius > 0 ? to : -to;
    if (s->prev && s->prev != s) {
        s->prev->ex = s->sx;
        s->prev->ey = s->sy;
        TGF_Segment_Refresh(s->prev);
    }
    if (s->next && s->next != s) {
        s->next->sx = s->ex;
        s->next->sy = s->ey;
        TGF_Segment_Refresh(s->next);
    }
    TGF_Segment_Refresh(s);
}

void shiftLine(TGF_Segment *s, double dx, double dy)
{
    s->sx += dx;
    s->sy += dy;
    s->ex += dx;
    s->ey += dy;
    TGF_Segment_Refresh(s);
    if (s->prev && s->prev != s) {
        s->prev->ex += dx;
        s->prev->ey += dy;
        TGF_Segment_Refresh(s->prev);
    }
    if (s->next && s->next != s) {
        s->next->sx += dx;
        s->next->sy += dy;
        TGF_Segment_Refresh(s->next);
    }
}

// True when a line or an arc moved: the contours may then no longer nest as they did.
bool separateSharedLines(TGF_Contour *root)
{
    const std::vector<TGF_Contour *> all = TGF_Tree_Contour_List(root);
    bool moved = false;
    std::vector<std::vector<TGF_Segment *>> lines, arcs;
    for (size_t j = 1; j < all.size(); ++j)
        for (size_t i = 0; i < j; ++i) {
            if (!TGF_Contour_Boxes_Meet(all[i]->box, all[j]->box))
                continue;
            if (lines.empty())
                for (const TGF_Contour *c : all) {
                    lines.push_back(piecesOf(c, 0));
                    arcs.push_back(piecesOf(c, 1));
                }
            for (const TGF_Segment *a : lines[i]) {
                if (!TGF_Segment_Box_Meets(a->box, all[j]->box))
                    continue;
                for (TGF_Segment *b : lines[j]) {
                    double t0, t1;
                    if (!TGF_Segment_Boxes_Near(a->box, b->box) || !sharedStretch(a, b, &t0, &t1))
                        continue;
                    // a's right, where its fill lies, is b's left.
                    const double L = std::hypot(a->ax, a->ay), nx = a->ay / L, ny = -a->ax / L, t = (t0 + t1) / 2;
                    const int w = fillAt(all, a->sx + t * a->ax + kShift * nx, a->sy + t * a->ay + kShift * ny);
                    const double k = w > 0 ? kShift : -kShift;
                    shiftLine(b, k * nx, k * ny);
                    moved = true;
                }
            }
            for (const TGF_Segment *a : arcs[i]) {
                if (!TGF_Segment_Box_Meets(a->box, all[j]->box))
                    continue;
                for (TGF_Segment *b : arcs[j]) {
                    double px, py, nx, ny;
                    if (!TGF_Segment_Boxes_Near(a->box, b->box) || !sharedArc(a, b, &px, &py, &nx, &ny))
                        continue;
                    const int w = fillAt(all, px + kShift * nx, py + kShift * ny);
                    const double k = w > 0 ? kShift : -kShift;
                    // Along a's right, as the line is moved; the normal is radial.
                    const double outward = (nx * (px - b->ax) + ny * (py - b->ay)) > 0 ? 1 : -1;
                    shiftArc(b, k * outward);
                    moved = true;
                }
            }
        }
    return moved;
}

// The containment tree built anew: a hole moved off the outline it lay on crosses it now.
TGF_Contour *nestAgain(TGF_Contour *root)
{
    TGF_Contour *out = nullptr;
    for (TGF_Contour *c : TGF_Tree_Contour_List(root)) {
        c->children = c->next = nullptr;
        TGF_Contour_Bounds(c);
        out = TGF_Merge_Contour_Tree(out, c);
    }
    return out;
}

// The overlaps of a tree oriented for the offset united first: the mitres of two contours offset
// apart are not those of their union (an ogonek's sharp corner against its letter's side). Contours
// that only touch along a side (the ogonek of Į laid along the foot of the I) make no crossing
// there; the side is moved into the other's fill first, so that they overlap and unite. Where the
// moved side ended on the other contour, the union keeps a piece of about the move's length between
// two corners, whose mitres would reach far out: such pieces go. The crossing search stretches a
// side whose end touches the other contour by 1e-5 of its length, so beside a long side the piece
// is that much longer (the foot of the I, 1493 long: a piece 0.0105 long, whose mitres reached 8
// units out).
TGF_Contour *uniteOwn(TGF_Contour *k)
{
    const bool moved = separateSharedLines(k);
    double extent = 0;
    for (const TGF_Contour *c : TGF_Tree_Contour_List(k))
        extent = std::fmax(extent, std::fmax(double(c->box.XMax) - c->box.XMin, double(c->box.YMax) - c->box.YMin));
    if (moved)
        k = nestAgain(k);
    k = TGF_Tree_Unite_Own(k, TGF_CW_ORIENTED);
    if (moved)
        for (TGF_Contour *c : TGF_Tree_Contour_List(k))
            dropSmall(c, nullptr, 10 * kShift + 2e-5 * extent);
    return k;
}

// An arc whose radius is less than the distance it moves towards its centre is pulled through it,
// and every point of it so moved lies nearer than the distance to the rest of the arc. Such arcs
// mostly close loops that run the wrong way, or carry a corner's mitre on to the pieces beyond
// them; but where a row of them rounds a spur (the ear of the knight, U+265E, rounded by arcs of
// radius 0.5 to 18 and shrunk by 20), the walk kept a lune of them inside out, 10 units from the
// outline: area that is no part of the offset. An offset whose result keeps such a piece is made
// again without the pulled arcs, their neighbours meeting each other. Taken out always, they left
// the moved side before a hollow corner rounded by them joined straight across the corner to the
// first arc left (the saltire, U+2613, grown by 20: 2 units inside the mitre).
bool pulledBy(const TGF_Segment &s, double x)
{
    return s.type == 1 && s.radius != 0 && TGF_Sign_D(s.radius - x) != TGF_Sign_D(s.radius);
}

// Each run of pulled arcs goes, and the chord from the run's first point to its last, moved as a
// line is, takes its place: the neighbours joined straight to each other cut across a corner that
// the arcs rounded (a concave arc of radius 6.07 grown by 7 left 0.94 units² of the outline outside),
// while the arcs lie behind their chord and the moved chord keeps the distance from them. A contour
// left with fewer than two pieces keeps them.
void dropPulledArcs(TGF_Contour *c, double x, VM_Heap heap)
{
    const std::vector<TGF_Segment *> all = segmentsOf(c);
    const auto pulled = [](const TGF_Segment *s) { return s->type == 1 && s->flags[0]; };
    size_t count = 0;
    for (const TGF_Segment *s : all)
        count += pulled(s);
    if (!count || all.size() - count < 2)
        return;
    // Where an arc was before the move: r' = r - x about the same centre.
    const auto before = [x](const TGF_Segment *s, double px, double py, double *ox, double *oy) {
        const double k = (s->radius + x) / s->radius;
        *ox = s->ax + k * (px - s->ax);
        *oy = s->ay + k * (py - s->ay);
    };
    // A run starts after a piece that is kept.
    size_t start = 0;
    while (pulled(all[start]))
        ++start;
    const size_t n = all.size();
    for (size_t i = 1; i <= n; ++i) {
        TGF_Segment *first = all[(start + i) % n];
        if (!pulled(first))
            continue;
        TGF_Segment *prev = first->prev;
        size_t k = 0;
        while (pulled(all[(start + i + k + 1) % n]))
            ++k;
        TGF_Segment *last = all[(start + i + k) % n];
        TGF_Segment *next = last->next;
        i += k;
        double x0, y0, x1, y1;
        before(first, first->sx, first->sy, &x0, &y0);
        before(last, last->ex, last->ey, &x1, &y1);
        TGF_Segment *chord = nullptr;
        if (!TGF_Points_Coincide(x0, y0, x1, y1))
            VM_New(int32_t(sizeof(TGF_Segment)), &chord, heap);
        if (chord) {
            *chord = *first;
            chord->type = 0;
            chord->flags[0] = 0;
            chord->radius = 0;
            chord->sx = x0;
            chord->sy = y0;
            chord->ex = x1;
            chord->ey = y1;
            TGF_Segment_Refresh(chord);
            TGF_Offset_Line(chord, x);
        }
        for (size_t j = 0; j <= k; ++j) {
            TGF_Segment *s = all[(start + i - k + j) % n];
            if (c->data == s)
                c->data = chord ? chord : next;
            VM_Delete(int32_t(sizeof(TGF_Segment)), &s, heap);
            --c->N;
        }
        if (chord) {
            chord->prev = prev;
            chord->next = next;
            ++c->N;
        }
        if (prev)
            prev->next = chord ? chord : next;
        if (next)
            next->prev = chord ? chord : prev;
    }
}

// Whether a piece of a pulled arc lies nearer to the outline than the distance in the result: an
// arc there whose radius is less than the distance.
bool keepsNearPulledPiece(const TGF_Contour *out, const std::vector<TGF_Segment> &outline, double d, double reach)
{
    for (const TGF_Contour *c : TGF_Tree_Contour_List(out)) {
        const TGF_Element *first = static_cast<const TGF_Element *>(c->data);
        for (const TGF_Element *p = first, *e = first ? first->next : nullptr; e; p = e, e = e->next) {
            if (e->type != 1 || e->radius == 0 || !(std::fabs(e->radius) < d))
                continue;
            double mx, my;
            spanMiddle(p->x, p->y, e, &mx, &my);
            if (tooNear(outline, mx, my, reach))
                return true;
        }
    }
    return false;
}

// True when the result keeps pieces of pulled arcs nearer to the outline than the distance.
bool offsetCopy(TGF_Contour *k, TGF_Contour *&out, float x, VM_Heap heap, bool dropPulled)
{
    std::vector<TGF_Segment> outline;
    bool pulled = false;
    for (const TGF_Contour *c : TGF_Tree_Contour_List(k))
        for (const TGF_Segment *s : segmentsOf(c)) {
            outline.push_back(*s);
            pulled = pulled || pulledBy(*s, x);
        }
    TGF_Offset_Tree_Segments(&k, k, x, nullptr);
    if (dropPulled)
        for (TGF_Contour *c : TGF_Tree_Contour_List(k))
            dropPulledArcs(c, x, nullptr);
    TGF_Repair_Tree_Joints(k, x);
    k = TGF_Clean_Offset_Tree(k, nullptr);
    if (separateSharedLines(k))
        k = nestAgain(k);
    TGF_Free_Vertices();
    TGF_Tree_Cuts(k);
    // The containment tree takes a contour for inside another when its samples are, and a grown
    // hole can cross its outline between them (the queen's slots reaching the notches between her
    // crown's points): each contour is cut with those nested in it too.
    for (TGF_Contour *c : TGF_Tree_Contour_List(k))
        TGF_Contour_Tree_Cuts(c, c->children);
    TGF_Link_Vertices();
    TGF_Trace_LCx(out, heap);
    TGF_Free_Vertices();
    out = TGF_Keep_Uncut_LCx(out, k, heap);
    TGF_Delete_Contour_Tree(k, nullptr);
    out = TGF_Dissolve_Tree(out, 1, heap);
    const double d = std::fabs(double(x)), reach = d * 0.999 - 0.01;
    if (!outline.empty())
        out = withoutNearLoops(out, outline, reach, heap);
    out = TGF_Prune_Tree(out, 1, heap);
    TGF_Close_Contour_Tree(out);
    // A shrinking offset whose pulled arcs rounded a spike thinner than twice the distance kept
    // the loop the spike's moved sides close with them, reaching out of the outline (3 to 5
    // units, two of 3000 random contours) while no piece stayed near it: it is made again.
    return pulled && !dropPulled && (x < 0 || keepsNearPulledPiece(out, outline, d, reach));
}

// The offset of a prepared copy, made again from a fresh copy without the pulled arcs where it
// keeps pieces of them too near the outline.
template <typename F> void offsetAgainWithoutPulled(F prepared, TGF_Contour *&out, float x, VM_Heap heap)
{
    TGF_Contour *k = prepared();
    if (!k)
        return;
    if (!offsetCopy(k, out, x, heap, false))
        return;
    TGF_Delete_Contour_Tree(out, heap);
    out = nullptr;
    if ((k = prepared()))
        offsetCopy(k, out, x, heap, true);
}

// A contour whose tip turns over (a side crossing the piece before it just short of their common
// point, the tip a sliver running the other way) turns by nothing in all, and its orientation is
// unknown: it was taken for the other way round and reversed, and a clockwise one grew inwards
// (reaching 64,000 units out at its spike and leaving most of it outside). The area it bounds tells.
void orientByArea(TGF_Contour *root)
{
    for (TGF_Contour *c : TGF_Tree_Contour_List(root)) {
        if (TGF_Contour_Orientation(c) != TGF_UNKNOWN_ORIENTED)
            continue;
        double area = 0;
        for (const TGF_Segment *s : segmentsOf(c)) {
            area += s->sx * s->ey - s->ex * s->sy;
            if (s->type == 1 && s->radius != 0) {
                const double t = s->sweep * TGF_PI / 180;
                area += TGF_Sign_D(s->radius) * s->radius * s->radius * (t - std::sin(t));
            }
        }
        if (area != 0)
            c->orientation = area > 0 ? TGF_CCW_ORIENTED : TGF_CW_ORIENTED;
    }
}

} // namespace

void TGF_Offset_Tree(const TGF_Contour *tree, TGF_Contour *&out, float x, VM_Heap heap)
{
    out = nullptr;
    if (!tree)
        return;
    auto prepared = [tree] {
        TGF_Contour *k = TGF_Tree_Drop_Repeats(TGF_Tree_To_Segments(tree, nullptr), nullptr);
        orientByArea(k);
        TGF_Tree_Set_Orientation(k, TGF_CW_ORIENTED, TGF_CCW_ORIENTED);
        return uniteOwn(k);
    };
    offsetAgainWithoutPulled(prepared, out, x, heap);
}

void TGF_Offset_Branch(const TGF_Contour *c, TGF_Contour *&out, float x, VM_Heap heap)
{
    out = nullptr;
    if (!c)
        return;
    auto prepared = [c] {
        TGF_Contour *k = TGF_Tree_Drop_Repeats(TGF_Branch_To_Segments(c, nullptr), nullptr);
        orientByArea(k);
        TGF_Tree_Set_Orientation(k, TGF_CW_ORIENTED, TGF_CCW_ORIENTED);
        return uniteOwn(k);
    };
    offsetAgainWithoutPulled(prepared, out, x, heap);
}

void TGF_Offset_Contour(const TGF_Signet *s, const TGF_Contour *c, TGF_Contour *&out, float x)
{
    out = nullptr;
    if (!c)
        return;
    auto prepared = [c] {
        TGF_Contour *k = TGF_Contour_To_Segments(c, nullptr);
        if (k) {
            orientByArea(k);
            TGF_Contour_Set_Orientation(k, TGF_CW_ORIENTED);
        }
        return k;
    };
    offsetAgainWithoutPulled(prepared, out, x, s ? s->heap : nullptr);
}

void TGF_Offset_Signet(const TGF_Signet *s, TGF_Signet *&out, float x)
{
    out = nullptr;
    if (!s)
        return;
    TGF_Create_Signet(out, s->name.c_str() ? s->name.c_str() : "");
    if (!out)
        return;
    TGF_Offset_Tree(s->contours, out->contours, x, out->heap);
    TGF_Signet_Box_From_Tree(out, out->contours);
}
