/*
 * Fits points with a doubly linked chain of line and arc segments. TGF_Fit_Segments splits the
 * points into runs: a single step becomes a line, a run with curve points gets tangents and is
 * walked as biarcs, whose pieces come back through two sink callbacks. Both ways append to one
 * TGF_Segment_Chain, whose current point is the start of the next segment, so pieces have to
 * arrive in order. The contour, tree and Signet forms wrap this fit and link the results in the
 * shape of the source.
 */
#include "tgfsegmentfit.h"

#include "tgfbiarcs.h"
#include "tgfboxes.h"
#include "tgfprimitives.h"
#include "tgfsegmentpoints.h"
#include "tgftangents.h"

#include <vector>

namespace {

// Appends a segment from the chain's current point to (x, y), which becomes the current point; the
// callers fill in type, box and the rest. When the allocation fails the chain is unchanged, so the
// next piece starts at the old point.
TGF_Segment *newSegment(TGF_Segment_Chain &chain, double x, double y)
{
    TGF_Segment *s = nullptr;
    VM_New(int32_t(sizeof(TGF_Segment)), &s, chain.heap);
    if (!s)
        return nullptr;
    s->colorIndex = chain.contour ? chain.contour->colorIndex : -1;
    s->sx = chain.x;
    s->sy = chain.y;
    s->ex = x;
    s->ey = y;
    s->prev = chain.tail;
    if (chain.tail)
        chain.tail->next = s;
    else
        chain.head = s;
    chain.tail = s;
    ++chain.count;
    chain.x = x;
    chain.y = y;
    return s;
}

} // namespace

void TGF_Append_Line_Segment(double x, double y, TGF_Segment_Chain &chain)
{
    TGF_Segment *s = newSegment(chain, x, y);
    if (!s)
        return;
    s->type = 0;
    s->sweep = 1.0;
    // For a line ax, ay hold the vector from start to end, not a centre: from (1, 2) to (4, 6)
    // they are 3 and 4.
    s->ax = s->ex - s->sx;
    s->ay = s->ey - s->sy;
    TGF_Box_Init_D(&s->box);
    TGF_Box_Add_Point_D(&s->box, s->sx, s->sy);
    TGF_Box_Add_Point_D(&s->box, s->ex, s->ey);
}

void TGF_Append_Arc_Segment(double x, double y, double r, TGF_Segment_Chain &chain)
{
    double cx, cy;
    // The centre has to be found before newSegment moves the current point to the arc's end.
    // Without a centre the arc becomes a line, which keeps the chain connected.
    if (!TGF_Circle_Center_D(chain.x, chain.y, x, y, r, &cx, &cy)) {
        TGF_Append_Line_Segment(x, y, chain);
        return;
    }
    TGF_Segment *s = newSegment(chain, x, y);
    if (!s)
        return;
    s->type = 1;
    s->ax = cx;
    s->ay = cy;
    s->radius = r;
    s->sweep = TGF_Sweep_Angle(s->sx - cx, s->sy - cy, s->ex - cx, s->ey - cy, r);
    TGF_Arc_Bounds_D(&s->box, s->sx, s->sy, s->ex, s->ey, cx, cy, r);
}

namespace {

void sinkLine(void *context, int32_t, double x, double y)
{
    TGF_Append_Line_Segment(x, y, *static_cast<TGF_Segment_Chain *>(context));
}

void sinkArcs(void *context, int32_t, double jx, double jy, double r1, double x, double y, double r2)
{
    TGF_Segment_Chain &chain = *static_cast<TGF_Segment_Chain *>(context);
    TGF_Append_Arc_Segment(jx, jy, r1, chain);
    TGF_Append_Arc_Segment(x, y, r2, chain);
}

} // namespace

void TGF_Biarc_Run(const TGF_Point *points, int32_t i, int32_t j, const double *tx, const double *ty,
                   TGF_Segment_Chain &chain)
{
    TGF_Biarc_Walk(points, i, j, tx, ty, TGF_Biarc_Sink{sinkLine, sinkArcs, &chain});
}

TGF_Segment *TGF_Fit_Segments(const TGF_Contour *c, const TGF_Point *points, int32_t N, int32_t i0, int32_t i1,
                              int32_t *count, VM_Heap heap)
{
    if (count)
        *count = 0;
    if (!points || i0 < 1 || N < i1 || i0 > N)
        return nullptr;
    TGF_Segment_Chain chain{c, nullptr, nullptr, 0, points[i0 - 1].x, points[i0 - 1].y, heap};
    std::vector<double> tx(size_t(N) + 1, 0.0), ty(size_t(N) + 1, 0.0);
    const int32_t M = i1 < N ? i1 : N;
    // Point numbers count from 1. Each run goes from point i to the next point that is not a curve
    // point, or to M. With points 1 to 5, of which 2 and 3 are curve points, the first run is 1 to
    // 4 and gives biarcs, the second 4 to 5 and gives a line.
    for (int32_t i = i0, j = i0 + 1; j <= M; i = j, j = j + 1) {
        while (j < M && points[j - 1].type == TGF_POINT_CURVE)
            ++j;
        if (j - i >= 2) {
            TGF_Curve_Tangents(points, i, j, N, tx.data(), ty.data());
            TGF_Biarc_Run(points, i, j, tx.data(), ty.data(), chain);
        } else
            TGF_Append_Line_Segment(points[j - 1].x, points[j - 1].y, chain);
    }
    // Closing only joins the links; no segment is added from the last point to the first. A single
    // segment becomes its own neighbour on both sides.
    if (chain.head && c && c->closed) {
        chain.head->prev = chain.tail;
        chain.tail->next = chain.head;
    }
    if (count)
        *count = chain.count;
    return chain.head;
}

TGF_Contour *TGF_Points_To_Segments(const TGF_Contour *c, VM_Heap heap)
{
    if (!c)
        return nullptr;
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_SEGMENTS, heap);
    if (!out)
        return nullptr;
    TGF_Copy_Contour_Attributes(c, out);
    // Only a point contour is read as points; another kind gives an empty segment contour.
    if (c->kind == TGF_KIND_POINTS) {
        int32_t n = 0;
        out->data = TGF_Fit_Segments(c, static_cast<const TGF_Point *>(c->data), c->N, 1, c->N, &n, heap);
        out->N = n;
    }
    return out;
}

namespace {

// Sibling chains are walked in a loop and only children are descended into, through a stack of
// pending levels, so a level of thousands of contours takes no stack at all.
TGF_Contour *convertTree(const TGF_Contour *root, VM_Heap heap, bool withSiblings)
{
    struct Level {
        const TGF_Contour *source;
        TGF_Contour **place;
    };
    TGF_Contour *result = nullptr;
    std::vector<Level> pending;
    if (root)
        pending.push_back({root, &result});
    bool first = true;
    while (!pending.empty()) {
        // Taken by value, since the push below may move the vector's storage; place points into a
        // contour or at result, so it stays valid.
        Level l = pending.back();
        pending.pop_back();
        for (const TGF_Contour *c = l.source; c; c = c->next) {
            TGF_Contour *out = TGF_Points_To_Segments(c, heap);
            if (!out)
                break;
            *l.place = out;
            l.place = &out->next;
            if (c->children)
                pending.push_back({c->children, &out->children});
            // The branch form stops after the root alone; its children are already pending, and
            // their level is converted with all siblings.
            if (first && !withSiblings) {
                first = false;
                break;
            }
            first = false;
        }
    }
    return result;
}

} // namespace

TGF_Contour *TGF_Points_To_Segments_Tree(const TGF_Contour *root, VM_Heap heap)
{
    return convertTree(root, heap, true);
}

TGF_Contour *TGF_Points_To_Segments_Branch(const TGF_Contour *c, VM_Heap heap)
{
    return convertTree(c, heap, false);
}

TGF_Signet *TGF_Signet_Points_To_Segments(const TGF_Signet *s)
{
    if (!s)
        return nullptr;
    TGF_Signet *out = nullptr;
    TGF_Create_Signet(out, s->name.c_str() ? s->name.c_str() : "");
    if (!out)
        return nullptr;
    TGF_Copy_Signet_Attributes(s, out);
    out->contours = TGF_Points_To_Segments_Tree(s->contours, out->heap);
    return out;
}
