/*
 * Tells which way closed contours run by adding up the signed turning of the tangent along the
 * loop: about +360 degrees is counterclockwise, -360 clockwise, and a sum near zero is undecided.
 * Element chains and segment rings are walked separately but share the adding and the verdict.
 * Updating stores the verdict in the contour; setting reads that stored value and reverses the
 * contour in place when another one is wanted.
 */
#include "tgforientation.h"

#include "tgfprimitives.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The point reached so far, with the start (t0) and end (t1) tangents of the piece leading there,
// not of unit length.
struct TGF_Tangent_Cursor {
    const TGF_Element *e;
    double x, y;
    double t0x, t0y, t1x, t1y;
};

// Moves the cursor along the piece ending at e. An arc's tangent is its radius vector turned a
// quarter: centre (0,0), point (1,0) and a positive radius give (0,1). An arc without a centre
// counts as a line.
void step(TGF_Tangent_Cursor &k, const TGF_Element *e)
{
    k.e = e;
    const double ex = e->x, ey = e->y;
    float cx = 0, cy = 0;
    if (e->type == 1 && TGF_Drawing_Circle_Center(float(k.x), float(k.y), e->x, e->y, e->radius, &cx, &cy)) {
        const double s = TGF_Sign_F(e->radius);
        k.t0x = s * (cy - k.y);
        k.t0y = s * (k.x - cx);
        k.t1x = s * (cy - ey);
        k.t1y = s * (ex - cx);
    } else {
        k.t0x = k.t1x = ex - k.x;
        k.t0y = k.t1y = ey - k.y;
    }
    k.x = ex;
    k.y = ey;
}

// Adds the signed angle from u to v in radians: (1,0) to (0,1) adds pi/2. A zero-length tangent
// has no direction and adds nothing.
void turn(double &sum, double ux, double uy, double vx, double vy)
{
    const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
    if (cross != 0 || dot != 0)
        sum += std::atan2(cross, dot);
}

int32_t classify(double sum)
{
    // A NaN sum (non-finite points) says nothing.
    if (!(std::fabs(sum) >= 1e-6))
        return TGF_UNKNOWN_ORIENTED;
    return sum > 0 ? TGF_CCW_ORIENTED : TGF_CW_ORIENTED;
}

// The added 1 keeps the tolerance absolute near zero: 1e-6 at b = 0, 1e-3 at b = 999.
bool meets(double a, double b)
{
    return std::fabs(a - b) < (std::fabs(b) + 1) * 1e-6;
}

} // namespace

// An element holds the end of its piece, so the first is only the start point. The cursor first
// takes the last piece, so that the corner at the start counts too. The square (0,0), (1,0),
// (1,1), (0,1), (0,0) turns +90 degrees four times: counterclockwise.
int32_t TGF_LCx_Orientation(const TGF_Element *first)
{
    if (!first)
        return TGF_UNKNOWN_ORIENTED;
    const TGF_Element *last = first, *before = nullptr;
    while (last->next) {
        before = last;
        last = last->next;
    }
    if (!before)
        return TGF_UNKNOWN_ORIENTED;
    TGF_Tangent_Cursor k{nullptr, before->x, before->y, 0, 0, 0, 0};
    step(k, last);
    if (!meets(first->x, k.x) || !meets(first->y, k.y))
        return TGF_UNKNOWN_ORIENTED;
    double sum = 0;
    for (const TGF_Element *e = first->next; e; e = e->next) {
        const double px = k.t1x, py = k.t1y;
        step(k, e);
        if (e->type == 1)
            turn(sum, k.t0x, k.t0y, k.t1x, k.t1y);
        turn(sum, px, py, k.t0x, k.t0y);
    }
    return classify(sum);
}

namespace {

// For an arc ax, ay is the centre, for a line its direction, which has to be kept in step with the
// end points.
void segmentTangents(const TGF_Segment *s, double &t0x, double &t0y, double &t1x, double &t1y)
{
    if (s->type == 1) {
        const double sg = TGF_Sign_D(s->radius);
        t0x = sg * (s->ay - s->sy);
        t0y = sg * (s->sx - s->ax);
        t1x = sg * (s->ay - s->ey);
        t1y = sg * (s->ex - s->ax);
    } else {
        t0x = t1x = s->ax;
        t0y = t1y = s->ay;
    }
}

} // namespace

int32_t TGF_Segments_Orientation(const TGF_Segment *head)
{
    if (!head || !head->prev)
        return TGF_UNKNOWN_ORIENTED;
    const TGF_Segment *prev = head->prev;
    if (!meets(head->sx, prev->ex) || !meets(head->sy, prev->ey))
        return TGF_UNKNOWN_ORIENTED;
    double px, py, t0x, t0y, t1x, t1y, sum = 0;
    segmentTangents(prev, t0x, t0y, px, py);
    // The walk follows the next links until the head comes back; a chain that ends instead is
    // left there.
    for (const TGF_Segment *s = head; s;) {
        segmentTangents(s, t0x, t0y, t1x, t1y);
        // The end tangents of an arc tell its turning only up to a half circle. A piece traced
        // along an arc pulled through its centre by an offset runs the long way round its circle:
        // counted by its tangents it would turn the wrong way, the loop's sum would be off by a
        // full turn, and a knot that runs the wrong way would stay as a loop of no orientation.
        if (s->type == 1 && s->sweep > 180 && s->sweep < 360)
            sum += TGF_Sign_D(s->radius) * s->sweep * TGF_PI / 180;
        else if (s->type == 1)
            turn(sum, t0x, t0y, t1x, t1y);
        turn(sum, px, py, t0x, t0y);
        px = t1x;
        py = t1y;
        s = s->next;
        if (s == head)
            break;
    }
    return classify(sum);
}

int32_t TGF_Contour_Orientation(const TGF_Contour *c)
{
    if (!c || !c->closed)
        return TGF_UNKNOWN_ORIENTED;
    if (c->kind == TGF_KIND_LC)
        return TGF_LCx_Orientation(static_cast<const TGF_Element *>(c->data));
    if (c->kind == TGF_KIND_SEGMENTS)
        return TGF_Segments_Orientation(static_cast<const TGF_Segment *>(c->data));
    return TGF_UNKNOWN_ORIENTED;
}

void TGF_Contour_Update_Orientation(TGF_Contour *c)
{
    if (c)
        c->orientation = TGF_Contour_Orientation(c);
}

void TGF_Tree_Update_Orientation(TGF_Contour *level)
{
    TGF_For_Each_Contour(level, [](TGF_Contour *c) { TGF_Contour_Update_Orientation(c); });
}

void TGF_Branch_Update_Orientation(TGF_Contour *c)
{
    if (!c)
        return;
    TGF_Contour_Update_Orientation(c);
    TGF_Tree_Update_Orientation(c->children);
}

void TGF_Signet_Update_Orientation(TGF_Signet *s)
{
    if (s)
        TGF_Tree_Update_Orientation(s->contours);
}

// A known stored orientation is used without computing it anew, so it has to be updated after a
// change of geometry, or the contour may end up running the wrong way.
void TGF_Contour_Set_Orientation(TGF_Contour *c, int32_t wanted)
{
    if (!c || !c->closed || (c->kind != TGF_KIND_LC && c->kind != TGF_KIND_SEGMENTS))
        return;
    const int32_t have = c->orientation == TGF_UNKNOWN_ORIENTED ? TGF_Contour_Orientation(c) : c->orientation;
    if (have != wanted) {
        if (c->kind == TGF_KIND_LC) {
            TGF_Element *e = static_cast<TGF_Element *>(c->data);
            TGF_LCx_Reverse(e);
            c->data = e;
        } else {
            TGF_Segment *s = static_cast<TGF_Segment *>(c->data);
            TGF_Segments_Reverse(s);
            c->data = s;
        }
    }
    c->orientation = wanted;
}

void TGF_Tree_Set_Orientation(TGF_Contour *level, int32_t a, int32_t b)
{
    TGF_Tree_Orient_With(level, a, b, TGF_Contour_Set_Orientation);
}

void TGF_Tree_Orient_With(TGF_Contour *level, int32_t a, int32_t b, void (*orient)(TGF_Contour *c, int32_t wanted))
{
    // Levels wait on a stack of their own, so a deep tree never deepens the call stack.
    struct Level {
        TGF_Contour *c;
        int32_t a, b;
    };
    std::vector<Level> pending;
    if (level)
        pending.push_back({level, a, b});
    while (!pending.empty()) {
        const Level l = pending.back();
        pending.pop_back();
        for (TGF_Contour *c = l.c; c; c = c->next) {
            orient(c, l.a);
            // Swapping a and b alternates the levels: with clockwise and counterclockwise passed
            // in, outer contours run clockwise, their holes counterclockwise and islands inside
            // those clockwise again.
            if (c->children)
                pending.push_back({c->children, l.b, l.a});
        }
    }
}

void TGF_Branch_Set_Orientation(TGF_Contour *c, int32_t a, int32_t b)
{
    if (!c)
        return;
    TGF_Contour_Set_Orientation(c, a);
    TGF_Tree_Set_Orientation(c->children, b, a);
}

void TGF_Signet_Set_Orientation(TGF_Signet *s, int32_t a, int32_t b)
{
    if (s)
        TGF_Tree_Set_Orientation(s->contours, a, b);
}

// Type and radius describe the piece arriving at an element, so they move to its neighbour, the
// radius negated because the arc now turns the other way. Start A, line to B, arc of radius 5 to C
// becomes start C, arc of radius -5 to B, line to A.
void TGF_LCx_Reverse(TGF_Element *&first)
{
    if (!first)
        return;
    TGF_Element *prev = first, *cur = first->next;
    prev->next = nullptr;
    while (cur) {
        TGF_Element *next = cur->next;
        prev->type = cur->type;
        if (cur->type == 1)
            prev->radius = -cur->radius;
        cur->next = prev;
        prev = cur;
        cur = next;
    }
    // The old last element is now the start, where no piece arrives.
    if (prev->type == 1) {
        prev->type = 0;
        prev->radius = 0;
    }
    first = prev;
}

// A line's direction and an arc's radius change sign; an arc's centre and sweep hold both ways.
// The last segment visited becomes the head, so an open chain begins at its other end and a ring
// keeps its start point.
void TGF_Segments_Reverse(TGF_Segment *&head)
{
    TGF_Segment *start = head, *last = nullptr;
    for (TGF_Segment *s = start; s;) {
        TGF_Segment *next = s->next;
        std::swap(s->sx, s->ex);
        std::swap(s->sy, s->ey);
        if (s->type == 0) {
            s->ax = -s->ax;
            s->ay = -s->ay;
        } else
            s->radius = -s->radius;
        std::swap(s->next, s->prev);
        last = s;
        s = next;
        if (s == start)
            break;
    }
    if (last)
        head = last;
}

// Searches for c by address, flipping the flag at each level down from an outer top level. A
// contour not found gives false, just as a hole does.
bool TGF_Is_Outer_Contour(const TGF_Signet *s, const TGF_Contour *c)
{
    if (!s || !c)
        return false;
    struct Level {
        const TGF_Contour *c;
        bool outer;
    };
    // Depth first, a contour's children before its siblings, as the tree is searched by hand.
    std::vector<Level> pending;
    if (s->contours)
        pending.push_back({s->contours, true});
    while (!pending.empty()) {
        const Level l = pending.back();
        pending.pop_back();
        if (l.c == c)
            return l.outer;
        if (l.c->next)
            pending.push_back({l.c->next, l.outer});
        if (l.c->children)
            pending.push_back({l.c->children, !l.outer});
    }
    return false;
}
