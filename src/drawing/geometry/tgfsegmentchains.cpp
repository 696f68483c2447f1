/*
 * Converts contours between element chains, which hold points and radii, and linked segments,
 * which carry both ends, centre or direction, sweep and box. Chain functions do the geometry,
 * contour functions add attributes and counts, and tree and Signet functions apply those to whole
 * trees. Sources stay unchanged; a Signet's new tree is made in the new Signet's own heap. A
 * closed segment chain is a ring, while an open one has a null prev at its head.
 */
#include "tgfsegmentchains.h"

#include "tgfboxes.h"
#include "tgfcopywalk.h"
#include "tgfprimitives.h"
#include "tgfsegmentpoints.h"

#include <cmath>

namespace {

// b is close to the reference a: relative 1e-6, with 1 added so that values near 0 compare
// absolutely.
bool close(double a, double b)
{
    return std::fabs(a - b) <= (std::fabs(a) + 1) * 1e-6;
}

// Unlike close, fails at the limit itself. Since a segment is made only where close denies its
// ends, a single segment never counts as closed onto itself.
bool closeStrict(double a, double b)
{
    return std::fabs(a - b) < (std::fabs(a) + 1) * 1e-6;
}

TGF_Segment *newSegment(VM_Heap heap)
{
    TGF_Segment *s = nullptr;
    VM_New(int32_t(sizeof(TGF_Segment)), &s, heap);
    return s;
}

// Derives the rest from the end points, so they have to be set first and this has to run again
// when one moves. The direction in ax, ay is not of unit length.
void makeLine(TGF_Segment *g)
{
    g->type = 0;
    g->sweep = 1.0;
    g->ax = g->ex - g->sx;
    g->ay = g->ey - g->sy;
    g->radius = 0;
    TGF_Box_Init_D(&g->box);
    TGF_Box_Add_Point_D(&g->box, g->sx, g->sy);
    TGF_Box_Add_Point_D(&g->box, g->ex, g->ey);
}

// Stops at null in an open chain and on coming back to the first segment in a ring.
int32_t countSegments(const TGF_Segment *first)
{
    int32_t n = 0;
    for (const TGF_Segment *g = first; g;) {
        ++n;
        g = g->next;
        if (g == first)
            break;
    }
    return n;
}

TGF_Signet *newSignetLike(const TGF_Signet *s)
{
    TGF_Signet *out = nullptr;
    TGF_Create_Signet(out, s->name.c_str() ? s->name.c_str() : "");
    if (out)
        TGF_Copy_Signet_Attributes(s, out);
    return out;
}

// A new Signet like s, holding the tree that convert makes from s's tree into its heap.
template <typename Convert> TGF_Signet *signetFrom(const TGF_Signet *s, Convert convert)
{
    if (!s)
        return nullptr;
    TGF_Signet *out = newSignetLike(s);
    if (out)
        out->contours = convert(s->contours, out->heap);
    return out;
}

} // namespace

// The first element gives only the start point. If a segment cannot be allocated, the chain made
// so far is kept. An open chain's last next link is not written here, so newSegment has to deliver
// null links.
TGF_Segment *TGF_LCx_To_Segments(const TGF_Element *first, VM_Heap heap)
{
    if (!first)
        return nullptr;
    TGF_Segment *head = nullptr, *tail = nullptr;
    double px = first->x, py = first->y;
    for (const TGF_Element *e = first->next; e; e = e->next) {
        const double x = e->x, y = e->y;
        // px, py stay at the last point kept, so tiny steps add up: from 0, points at 4e-7 and
        // 8e-7 are skipped and 1.2e-6 makes a segment starting at 0.
        if (close(px, x) && close(py, y))
            continue;
        TGF_Segment *g = newSegment(heap);
        if (!g)
            break;
        g->colorIndex = -1;
        g->sx = px;
        g->sy = py;
        g->ex = x;
        g->ey = y;
        double cx = 0, cy = 0;
        // An arc for which no centre is found becomes a straight line between the same points.
        if (e->type == 1 && TGF_Circle_Center_D(px, py, x, y, e->radius, &cx, &cy)) {
            g->type = 1;
            g->ax = cx;
            g->ay = cy;
            g->radius = e->radius;
            g->sweep = TGF_Sweep_Angle(px - cx, py - cy, x - cx, y - cy, g->radius);
            TGF_Arc_Box_D(px, py, x, y, cx, cy, g->radius, &g->box);
        } else
            makeLine(g);
        g->prev = tail;
        if (tail)
            tail->next = g;
        else
            head = g;
        tail = g;
        px = x;
        py = y;
    }
    // Ends that nearly meet are made to meet exactly, then linked into a ring. A line is derived
    // anew for its moved end; an arc keeps its centre, sweep and box, the shift being within the
    // tolerance.
    if (head && closeStrict(head->sx, tail->ex) && closeStrict(head->sy, tail->ey)) {
        tail->ex = head->sx;
        tail->ey = head->sy;
        if (tail->type == 0)
            makeLine(tail);
        tail->next = head;
        head->prev = tail;
    }
    return head;
}

TGF_Segment *TGF_Copy_Segments(const TGF_Segment *first, VM_Heap heap)
{
    TGF_Segment *head = nullptr, *tail = nullptr;
    for (const TGF_Segment *g = first; g;) {
        TGF_Segment *c = newSegment(heap);
        if (!c)
            break;
        *c = *g;
        // The struct copy brought the source's links along; they must not lead from the copy back
        // into the source.
        c->next = nullptr;
        c->prev = tail;
        if (tail)
            tail->next = c;
        else
            head = c;
        tail = c;
        g = g->next;
        if (g == first)
            break;
    }
    // A prev link on the first segment is read as a ring, so an open chain has to be passed from
    // its head.
    if (head && first->prev) {
        tail->next = head;
        head->prev = tail;
    }
    return head;
}

// Makes n + 1 elements from n segments, so a ring repeats its start point at the end. Coordinates
// narrow to float, and an arc keeps only its signed radius, not its centre or sweep.
TGF_Element *TGF_Segments_To_LCx(const TGF_Segment *first, VM_Heap heap)
{
    if (!first)
        return nullptr;
    TGF_Element *chain = nullptr, *tail = nullptr;
    auto add = [&](int32_t type, double x, double y, double r) {
        TGF_Element *e = nullptr;
        VM_New(int32_t(sizeof(TGF_Element)), &e, heap);
        if (!e)
            return false;
        e->type = type;
        e->x = float(x);
        e->y = float(y);
        e->radius = type == 1 ? float(r) : 0.0f;
        (tail ? tail->next : chain) = e;
        tail = e;
        return true;
    };
    if (!add(0, first->sx, first->sy, 0))
        return nullptr;
    for (const TGF_Segment *g = first; g;) {
        if (!add(g->type == 1 ? 1 : 0, g->ex, g->ey, g->radius))
            break;
        g = g->next;
        if (g == first)
            break;
    }
    return chain;
}

TGF_Contour *TGF_LCx_Contour_To_Segments(const TGF_Contour *c, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_LC)
        return nullptr;
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_SEGMENTS, heap);
    if (!out)
        return nullptr;
    TGF_Copy_Contour_Attributes(c, out);
    TGF_Segment *head = TGF_LCx_To_Segments(static_cast<const TGF_Element *>(c->data), heap);
    out->data = head;
    // The segments made, not the elements less one: repeated points give none.
    out->N = countSegments(head);
    // Closed takes both the source's flag and a real ring: a gap between the ends leaves
    // head->prev null.
    out->closed = head && c->closed && head->prev ? 1 : 0;
    TGF_Segments_Bounds(&out->box, head);
    return out;
}

// N is taken over without counting, so it has to be right in the source.
TGF_Contour *TGF_Copy_Segment_Contour(const TGF_Contour *c, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS)
        return nullptr;
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_SEGMENTS, heap);
    if (!out)
        return nullptr;
    TGF_Copy_Contour_Attributes(c, out);
    out->data = TGF_Copy_Segments(static_cast<const TGF_Segment *>(c->data), heap);
    out->N = c->N;
    return out;
}

TGF_Contour *TGF_Segment_Contour_To_LCx(const TGF_Contour *c, VM_Heap heap)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS)
        return nullptr;
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_LC, heap);
    if (!out)
        return nullptr;
    TGF_Copy_Contour_Attributes(c, out);
    TGF_Element *chain = TGF_Segments_To_LCx(static_cast<const TGF_Segment *>(c->data), heap);
    out->data = chain;
    // The start point counts too: a ring of four segments gives N = 5.
    int32_t n = 0;
    for (const TGF_Element *e = chain; e; e = e->next)
        ++n;
    out->N = n;
    return out;
}

// The tree forms differ in the converter handed to the shared walk; each converter returns null
// for a contour of another kind.
TGF_Contour *TGF_LCx_To_Segments_Tree(const TGF_Contour *root, VM_Heap heap)
{
    return TGF_Copy_Tree_With(root, true, [heap](const TGF_Contour *c) { return TGF_LCx_Contour_To_Segments(c, heap); });
}

TGF_Contour *TGF_Copy_Segment_Tree(const TGF_Contour *root, VM_Heap heap)
{
    return TGF_Copy_Tree_With(root, true, [heap](const TGF_Contour *c) { return TGF_Copy_Segment_Contour(c, heap); });
}

TGF_Contour *TGF_Segments_To_LCx_Tree(const TGF_Contour *root, VM_Heap heap)
{
    return TGF_Copy_Tree_With(root, true, [heap](const TGF_Contour *c) { return TGF_Segment_Contour_To_LCx(c, heap); });
}

TGF_Contour *TGF_Copy_Segment_Branch(const TGF_Contour *c, VM_Heap heap)
{
    return TGF_Copy_Tree_With(c, false, [heap](const TGF_Contour *k) { return TGF_Copy_Segment_Contour(k, heap); });
}

// signetFrom supplies the heap argument of the tree function and returns null for a null s.
TGF_Signet *TGF_Signet_LCx_To_Segments(const TGF_Signet *s)
{
    return signetFrom(s, TGF_LCx_To_Segments_Tree);
}

TGF_Signet *TGF_Copy_Segment_Signet(const TGF_Signet *s)
{
    return signetFrom(s, TGF_Copy_Segment_Tree);
}

TGF_Signet *TGF_Signet_Segments_To_LCx(const TGF_Signet *s)
{
    return signetFrom(s, TGF_Segments_To_LCx_Tree);
}
