#include "tgfcombine.h"

#include "tgfboxes.h"
#include "tgfcopywalk.h"
#include "tgfcrossings.h"
#include "tgforientation.h"
#include "tgfsegmentchains.h"
#include "tgfsegmentfit.h"
#include "tgfsegmentpoints.h"
#include "tgftreeedit.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

TGF_Contour *workHead = nullptr;

TGF_Segment *firstSegment(const TGF_Contour *c)
{
    return c && c->kind == TGF_KIND_SEGMENTS ? static_cast<TGF_Segment *>(c->data) : nullptr;
}

// The segment after s in its chain, null at the end of an open chain or back at the first.
TGF_Segment *after(const TGF_Segment *s, const TGF_Segment *first)
{
    return s->next == first ? nullptr : s->next;
}

// TGF_Segment_Boxes_Near inline: a pair whose boxes are not near has no crossing to find and
// nothing to stretch, and most pairs of two contours are such pairs.
bool boxesNear(const TGF_Box_D &a, const TGF_Box_D &b)
{
    constexpr double kEps = 1e-6;
    return !(a.XMin - kEps > b.XMax || b.XMin > a.XMax + kEps || a.YMin - kEps > b.YMax || b.YMin > a.YMax + kEps);
}

// A segment's box widened by far more than the stretches of the crossing search ever move its
// ends (1e-5 of the chord each): filed by this box, a segment is found wherever its box may come
// near another's while the pairs are searched.
TGF_Box_D widened(const TGF_Box_D &b)
{
    const double m = 1e-3 + 0.05 * std::max(b.XMax - b.XMin, b.YMax - b.YMin);
    return {b.XMin - m, b.XMax + m, b.YMin - m, b.YMax + m};
}

// Q's segments by bands of height, from their widened boxes, so that each segment of P is tried
// with only those whose boxes may be near its own, in ring order as the plain search tries them.
struct SegmentBands {
    std::vector<TGF_Segment *> ring;
    std::vector<TGF_Box_D> boxes;
    std::vector<int32_t> start, in, tried;
    std::vector<uint32_t> seen;
    uint32_t stamp = 0;
    double y0 = 0, scale = 0;
    int32_t bands = 0;

    int32_t band(double v) const
    {
        const double k = (v - y0) * scale;
        return !(k > 0) ? 0 : k >= bands ? bands - 1 : int32_t(k);
    }
};

// Fewer segments than this are tried all with each segment of the other contour.
constexpr size_t kBandedSegments = 24;

bool fileBands(SegmentBands &sb)
{
    const size_t n = sb.ring.size();
    sb.boxes.resize(n);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (size_t i = 0; i < n; ++i) {
        sb.boxes[i] = widened(sb.ring[i]->box);
        if (!std::isfinite(sb.boxes[i].YMin) || !std::isfinite(sb.boxes[i].YMax) || !std::isfinite(sb.boxes[i].XMin) ||
            !std::isfinite(sb.boxes[i].XMax))
            return false;
        lo = std::min(lo, sb.boxes[i].YMin);
        hi = std::max(hi, sb.boxes[i].YMax);
    }
    if (!(hi > lo))
        return false;
    sb.bands = int32_t(std::min<size_t>(n / 2, 4096));
    sb.y0 = lo;
    sb.scale = sb.bands / (hi - lo);
    if (!std::isfinite(sb.scale))
        return false;
    sb.start.assign(size_t(sb.bands) + 1, 0);
    size_t entries = 0;
    for (size_t i = 0; i < n; ++i) {
        const int32_t k0 = sb.band(sb.boxes[i].YMin), k1 = sb.band(sb.boxes[i].YMax);
        entries += size_t(k1 - k0) + 1;
        for (int32_t k = k0; k <= k1; ++k)
            ++sb.start[size_t(k) + 1];
    }
    if (entries > 8 * n)
        return false;
    for (int32_t k = 0; k < sb.bands; ++k)
        sb.start[size_t(k) + 1] += sb.start[size_t(k)];
    sb.in.resize(entries);
    std::vector<int32_t> at(sb.start.begin(), sb.start.end() - 1);
    for (size_t i = 0; i < n; ++i)
        for (int32_t k = sb.band(sb.boxes[i].YMin), e = sb.band(sb.boxes[i].YMax); k <= e; ++k)
            sb.in[size_t(at[size_t(k)]++)] = int32_t(i);
    sb.seen.assign(n, 0);
    sb.stamp = 0;
    return true;
}

TGF_Work_Hook workHook = nullptr;
void *workContext = nullptr;
int64_t workPending = 0;
bool workStopped = false;

// Whether the search may go on after trying n more pairs.
bool spend(int64_t n)
{
    if (!workHook)
        return true;
    workPending += n;
    if (workPending >= 4096 && !workStopped) {
        workStopped = !workHook(workContext, workPending);
        workPending = 0;
    }
    return !workStopped;
}

void segmentPairCuts(TGF_Contour *P, TGF_Contour *Q, bool *found)
{
    if (workStopped)
        return;
    TGF_Segment *pf = firstSegment(P), *qf = firstSegment(Q);
    static SegmentBands sb;
    sb.ring.clear();
    for (TGF_Segment *s = qf; s; s = after(s, qf))
        sb.ring.push_back(s);
    if (sb.ring.size() < kBandedSegments || !fileBands(sb)) {
        for (TGF_Segment *r = pf; r && spend(int64_t(sb.ring.size()) + 1); r = after(r, pf)) {
            if (!TGF_Segment_Box_Meets(r->box, Q->box))
                continue;
            for (TGF_Segment *s : sb.ring)
                if (boxesNear(r->box, s->box) && TGF_Segment_Cuts(r, s) && found)
                    *found = true;
        }
        return;
    }
    for (TGF_Segment *r = pf; r && spend(1); r = after(r, pf)) {
        if (!TGF_Segment_Box_Meets(r->box, Q->box))
            continue;
        const TGF_Box_D w = widened(r->box);
        if (++sb.stamp == 0) {
            std::fill(sb.seen.begin(), sb.seen.end(), 0);
            sb.stamp = 1;
        }
        sb.tried.clear();
        for (int32_t k = sb.band(w.YMin), e = sb.band(w.YMax); k <= e; ++k)
            for (int32_t j = sb.start[size_t(k)], je = sb.start[size_t(k) + 1]; j < je && spend(1); ++j) {
                const int32_t i = sb.in[size_t(j)];
                const TGF_Box_D &b = sb.boxes[size_t(i)];
                if (sb.seen[size_t(i)] == sb.stamp || b.XMin > w.XMax || w.XMin > b.XMax || b.YMin > w.YMax ||
                    w.YMin > b.YMax)
                    continue;
                sb.seen[size_t(i)] = sb.stamp;
                sb.tried.push_back(i);
            }
        std::sort(sb.tried.begin(), sb.tried.end());
        for (const int32_t i : sb.tried) {
            TGF_Segment *s = sb.ring[size_t(i)];
            if (boxesNear(r->box, s->box) && TGF_Segment_Cuts(r, s) && found)
                *found = true;
        }
    }
}

bool sameSegment(const TGF_Segment *a, const TGF_Segment *b)
{
    return a->type == b->type && a->sx == b->sx && a->sy == b->sy && a->ex == b->ex && a->ey == b->ey &&
           (a->type != 1 || a->radius == b->radius);
}

// Whether two closed segment rings run through the same pieces in the same order, from any start.
bool sameRing(const TGF_Contour *A, const TGF_Contour *B)
{
    const TGF_Segment *a = firstSegment(A), *b = firstSegment(B);
    if (!a || !b || A->N != B->N || !A->closed || !B->closed)
        return false;
    const TGF_Segment *start = nullptr;
    for (const TGF_Segment *s = b; s; s = after(s, b))
        if (sameSegment(a, s)) {
            start = s;
            break;
        }
    if (!start)
        return false;
    const TGF_Segment *s = a, *t = start;
    do {
        if (!sameSegment(s, t))
            return false;
        s = s->next;
        t = t->next;
    } while (s && t && s != a);
    return s == a && t == start;
}

TGF_Contour *keepUncut(TGF_Contour *out, const TGF_Contour *level, VM_Heap heap, bool asLCx)
{
    for (const TGF_Contour *c = level; c; c = c->next) {
        if (c->paintNumber == 1) {
            out = keepUncut(out, c->children, heap, asLCx);
            continue;
        }
        TGF_Contour *k = asLCx ? TGF_Segment_Contour_To_LCx(c, heap) : TGF_Copy_Segment_Contour(c, heap);
        if (!k) {
            out = keepUncut(out, c->children, heap, asLCx);
            continue;
        }
        TGF_Contour_Update_Orientation(k);
        TGF_Contour_Bounds(k);
        k->paintNumber = 0;
        k->next = nullptr;
        k->children = keepUncut(nullptr, c->children, heap, asLCx);
        out = TGF_Merge_Contour_Tree(out, k);
    }
    return out;
}

TGF_Contour *selectTree(TGF_Contour *level, int32_t mode, VM_Heap heap, bool dissolve)
{
    TGF_Contour *kept = nullptr, **tail = &kept;
    std::vector<TGF_Contour *> freed;
    for (TGF_Contour *c = level; c;) {
        TGF_Contour *rest = c->next;
        c->next = nullptr;
        if (TGF_Selection_Removes(mode, c->orientation)) {
            if (dissolve) {
                TGF_Contour *kids = c->children;
                c->children = nullptr;
                TGF_Delete_Contour(c, heap);
                if (kids)
                    freed.push_back(selectTree(kids, TGF_Child_Mode(mode), heap, true));
            } else {
                TGF_Delete_Contour_Root(c, heap);
            }
        } else {
            c->children = selectTree(c->children, TGF_Child_Mode(mode), heap, dissolve);
            *tail = c;
            tail = &c->next;
        }
        c = rest;
    }
    for (TGF_Contour *f : freed)
        kept = TGF_Merge_Contour_Tree(kept, f);
    return kept;
}

void trace(TGF_Contour *&out, VM_Heap heap, bool asLCx)
{
    out = nullptr;
    for (TGF_Vertex *R = TGF_Vertices(); R; R = R->next) {
        if (R->visited)
            continue;
        TGF_Contour *c = nullptr;
        TGF_Create_Contour(c, asLCx ? TGF_KIND_LC : TGF_KIND_SEGMENTS, heap);
        if (!c)
            return;
        const TGF_Segment *colourOf = R->seg_in ? R->seg_in : R->seg_out;
        c->colorIndex = colourOf ? colourOf->colorIndex : -1;
        TGF_Element *last = nullptr;
        TGF_Segment *firstSeg = nullptr, *lastSeg = nullptr;
        if (asLCx) {
            last = TGF_Add_Element(*reinterpret_cast<TGF_Element **>(&c->data), 0, float(R->x), float(R->y), 0,
                                   heap);
            c->N = 1;
        }
        TGF_Vertex *S = R, *prev = R;
        for (;;) {
            S->visited = 1;
            S = S->link;
            if (!S)
                break;
            const TGF_Segment *in = S->seg_in;
            const bool arc = in && in->type == 1;
            if (asLCx) {
                TGF_Element *e = nullptr;
                VM_New(int32_t(sizeof(TGF_Element)), &e, heap);
                if (e) {
                    e->type = arc ? 1 : 0;
                    e->x = float(S->x);
                    e->y = float(S->y);
                    e->radius = arc ? float(in->radius) : 0;
                    last->next = e;
                    last = e;
                    ++c->N;
                }
            } else {
                TGF_Segment *s = nullptr;
                VM_New(int32_t(sizeof(TGF_Segment)), &s, heap);
                if (s) {
                    s->sx = prev->x;
                    s->sy = prev->y;
                    s->ex = S->x;
                    s->ey = S->y;
                    s->colorIndex = in ? in->colorIndex : -1;
                    s->type = arc ? 1 : 0;
                    if (arc) {
                        s->radius = in->radius;
                        s->ax = in->ax;
                        s->ay = in->ay;
                        s->sweep = TGF_Sweep_Angle(s->sx - s->ax, s->sy - s->ay, s->ex - s->ax, s->ey - s->ay,
                                                   s->radius);
                    } else {
                        s->ax = s->ex - s->sx;
                        s->ay = s->ey - s->sy;
                        s->sweep = 1;
                    }
                    if (lastSeg) {
                        lastSeg->next = s;
                        s->prev = lastSeg;
                    } else {
                        firstSeg = s;
                    }
                    lastSeg = s;
                    ++c->N;
                }
            }
            prev = S;
            if (S->visited)
                break;
        }
        c->closed = S == R;
        if (!asLCx) {
            c->data = firstSeg;
            if (c->closed && firstSeg) {
                lastSeg->next = firstSeg;
                firstSeg->prev = lastSeg;
            }
        }
        if (c->closed)
            TGF_Contour_Update_Orientation(c);
        TGF_Contour_Bounds(c);
        out = TGF_Merge_Contour_Tree(out, c);
    }
}

// Whether a traced loop passes through one place twice.
bool pinched(const TGF_Contour *loops)
{
    for (const TGF_Contour *c : TGF_Tree_Contour_List(const_cast<TGF_Contour *>(loops))) {
        std::vector<std::pair<float, float>> at;
        const TGF_Element *first = static_cast<const TGF_Element *>(c->data);
        for (const TGF_Element *e = first ? first->next : nullptr; e; e = e->next)
            at.emplace_back(e->x, e->y);
        std::sort(at.begin(), at.end());
        for (size_t i = 1; i < at.size(); ++i)
            if (at[i] == at[i - 1])
                return true;
    }
    return false;
}

void newSignet(const TGF_Signet *S, TGF_Signet *&out)
{
    out = nullptr;
    TGF_Create_Signet(out, S->name.c_str() ? S->name.c_str() : "");
}

// Fill_Overlaps and its two variants: the Signet's contours sorted into one tree, oriented, cut
// at all their crossings with themselves and each other, traced and selected.
void overlapRemoval(const TGF_Signet *S, TGF_Signet *&out, int32_t outer, int32_t inner, bool prune)
{
    out = nullptr;
    if (!S)
        return;
    TGF_Free_Vertices();
    TGF_Free_Work_List();
    TGF_Work_List_Add_Tree(S->contours);
    TGF_List_Drop_Back_Links(workHead);
    TGF_Contour *tree = TGF_Insert_Contour_Tree(nullptr, workHead);
    workHead = nullptr;
    TGF_Tree_Set_Orientation(tree, outer, inner);
    TGF_Flatten_Contour_Tree(&tree);
    workHead = tree;
    TGF_Cut_Work_List();
    TGF_Work_List_Self_Cuts();
    TGF_Work_List_Cuts();
    TGF_Link_Vertices();
    newSignet(S, out);
    if (out)
        TGF_Trace_LCx(out->contours, out->heap);
    TGF_Free_Vertices();
    TGF_Free_Work_List();
    if (!out)
        return;
    out->contours = prune ? TGF_Prune_Tree(out->contours, 2, out->heap) : TGF_Dissolve_Tree(out->contours, 2, out->heap);
    TGF_Signet_Close_Contours(out);
    TGF_Signet_Box_From_Tree(out, out->contours);
}

} // namespace

TGF_Contour *TGF_Contour_To_Segments(const TGF_Contour *c, VM_Heap heap)
{
    if (!c)
        return nullptr;
    TGF_Contour *k = nullptr;
    switch (c->kind) {
    case TGF_KIND_LC:
        k = TGF_LCx_Contour_To_Segments(c, heap);
        break;
    case TGF_KIND_SEGMENTS:
        k = TGF_Copy_Segment_Contour(c, heap);
        break;
    case TGF_KIND_POINTS:
        k = TGF_Points_To_Segments(c, heap);
        break;
    default:
        return nullptr;
    }
    if (!k)
        return nullptr;
    if (!k->closed)
        k->orientation = TGF_UNKNOWN_ORIENTED;
    else if (k->orientation == TGF_UNKNOWN_ORIENTED)
        TGF_Contour_Update_Orientation(k);
    TGF_Contour_Bounds(k);
    k->paintNumber = 0;
    return k;
}

// A contour of a kind without a segment copy is left out; its children take its place and its
// later siblings follow, so the rest of the tree is kept.
TGF_Contour *TGF_Tree_To_Segments(const TGF_Contour *root, VM_Heap heap)
{
    return TGF_Copy_Tree_With(root, true, [heap](const TGF_Contour *c) { return TGF_Contour_To_Segments(c, heap); });
}

TGF_Contour *TGF_Branch_To_Segments(const TGF_Contour *c, VM_Heap heap)
{
    return TGF_Copy_Tree_With(c, false, [heap](const TGF_Contour *k) { return TGF_Contour_To_Segments(k, heap); });
}

void TGF_Set_Work_Hook(TGF_Work_Hook hook, void *context)
{
    workHook = hook;
    workContext = context;
    workPending = 0;
    workStopped = false;
}

TGF_Contour *TGF_Work_List()
{
    return workHead;
}

void TGF_Work_List_Add(const TGF_Contour *c)
{
    TGF_Contour *k = TGF_Contour_To_Segments(c, nullptr);
    if (!k)
        return;
    k->children = workHead;
    k->next = nullptr;
    if (workHead)
        workHead->next = k;
    workHead = k;
}

void TGF_Work_List_Add_Tree(const TGF_Contour *root)
{
    for (const TGF_Contour *c : TGF_Tree_Contour_List(root))
        TGF_Work_List_Add(c);
}

void TGF_Free_Work_List()
{
    for (TGF_Contour *c = workHead; c;) {
        TGF_Contour *n = c->children;
        TGF_Delete_Contour(c, nullptr);
        c = n;
    }
    workHead = nullptr;
}

void TGF_Cut_Contour(TGF_Contour *c)
{
    if (!c)
        return;
    c->paintNumber = 1;
    TGF_Segment *first = firstSegment(c);
    if (!first)
        return;
    TGF_Segment *P = first->prev, *S = first;
    TGF_Segment *last = first;
    for (; S; P = S, S = after(S, first)) {
        TGF_New_Vertex(P, 1, S, 0, S->sx, S->sy);
        last = S;
    }
    if (!last->next)
        TGF_New_Vertex(last, 1, nullptr, 0, last->ex, last->ey);
}

void TGF_Cut_Work_List()
{
    for (TGF_Contour *c = workHead; c; c = c->children)
        if (c->closed)
            TGF_Cut_Contour(c);
}

void TGF_Contour_Self_Cuts(TGF_Contour *c)
{
    TGF_Segment *first = firstSegment(c);
    if (!first || !first->next || first->next == first)
        return;
    for (TGF_Segment *s = first; s; s = after(s, first))
        for (TGF_Segment *t = after(s, first); t; t = after(t, first))
            TGF_Segment_Cuts(s, t);
}

void TGF_Tree_Self_Cuts(TGF_Contour *root)
{
    for (TGF_Contour *c : TGF_Tree_Contour_List(root))
        TGF_Contour_Self_Cuts(c);
}

void TGF_Work_List_Self_Cuts()
{
    for (TGF_Contour *c = workHead; c; c = c->children)
        TGF_Contour_Self_Cuts(c);
}

void TGF_Work_List_Cuts()
{
    for (TGF_Contour *p = workHead; p; p = p->children)
        for (TGF_Contour *q = p->children; q; q = q->children)
            if (TGF_Contour_Boxes_Meet(p->box, q->box))
                segmentPairCuts(p, q, nullptr);
}

bool TGF_Contour_Pair_Cuts(TGF_Contour *A, TGF_Contour *B)
{
    if (!A || !B || !A->closed || !B->closed || !TGF_Contour_Boxes_Meet(A->box, B->box))
        return false;
    TGF_Contour *a = A->N < B->N ? B : A, *b = a == A ? B : A;
    bool found = false;
    segmentPairCuts(a, b, &found);
    if (found) {
        if (A->paintNumber == 0)
            TGF_Cut_Contour(A);
        if (B->paintNumber == 0)
            TGF_Cut_Contour(B);
    }
    return true;
}

void TGF_Contour_Tree_Cuts(TGF_Contour *A, TGF_Contour *level)
{
    for (TGF_Contour *n = level; n; n = n->next)
        if (TGF_Contour_Pair_Cuts(A, n))
            TGF_Contour_Tree_Cuts(A, n->children);
}

void TGF_Branch_Pair_Cuts(TGF_Contour *A, TGF_Contour *B)
{
    if (!A || !B || !TGF_Contour_Pair_Cuts(A, B))
        return;
    TGF_Contour_Tree_Cuts(A, B->children);
    for (TGF_Contour *c = A->children; c; c = c->next)
        TGF_Branch_Pair_Cuts(c, B);
}

void TGF_Tree_Cuts(TGF_Contour *level)
{
    for (TGF_Contour *n = level; n; n = n->next) {
        TGF_Tree_Cuts(n->children);
        for (TGF_Contour *m = n->next; m; m = m->next)
            TGF_Branch_Pair_Cuts(n, m);
    }
}

void TGF_Two_Tree_Cuts(TGF_Contour *A, TGF_Contour *B)
{
    for (TGF_Contour *n = A; n; n = n->next)
        for (TGF_Contour *m = B; m; m = m->next)
            TGF_Branch_Pair_Cuts(n, m);
}

// The candidates of a vertex are only those arriving along its outgoing segment: grouped by
// that segment first (in list order, so that a tie still keeps the first found), the linking
// stays near linear where comparing every vertex with every other would stall on thousands of
// crossings.
//
// Where several crossings fall on one segment at the same parameter (three contours through one
// point), the rule "arriving later than t" would send each vertex leaving there to the same next
// arrival and no vertex to the others: two walks then merge and neither closes. Those crossings
// are taken in the order they were found instead, each after the one before, so that every
// arrival is reached once. The two vertices of one crossing share its place in that order.
void TGF_Link_Vertices()
{
    struct Arrival {
        TGF_Vertex *w;
        size_t crossing;
    };
    std::vector<TGF_Vertex *> list;
    // The crossing of each vertex (its first vertex's place in the list), none for a lone vertex.
    constexpr size_t kNone = ~size_t(0);
    std::vector<size_t> crossingOf;
    for (TGF_Vertex *v = TGF_Vertices(); v; v = v->next) {
        const TGF_Vertex *p = list.empty() ? nullptr : list.back();
        // A crossing is recorded as two vertices in a row, each leaving along the other's way in.
        const bool second = p && crossingOf.back() == kNone && v->seg_in && v->seg_out && p->seg_in == v->seg_out &&
                            p->seg_out == v->seg_in && p->t_in == v->t_out && p->t_out == v->t_in;
        if (second)
            crossingOf.back() = list.size() - 1;
        crossingOf.push_back(second ? list.size() - 1 : kNone);
        list.push_back(v);
    }
    std::unordered_map<const TGF_Segment *, std::vector<Arrival>> arriving;
    for (size_t k = 0; k < list.size(); ++k)
        arriving[list[k]->seg_in].push_back({list[k], crossingOf[k]});
    for (size_t k = 0; k < list.size(); ++k) {
        TGF_Vertex *v = list[k];
        v->link = nullptr;
        if (!v->seg_out)
            continue;
        const auto found = arriving.find(v->seg_out);
        if (found == arriving.end())
            continue;
        const size_t own = crossingOf[k];
        double best = 2;
        for (const Arrival &a : found->second) {
            const TGF_Vertex *w = a.w;
            if (!(w->t_in > v->t_out || (w->t_in == v->t_out && own != kNone && a.crossing != kNone &&
                                         a.crossing > own)))
                continue;
            const double d = w->t_in - v->t_out;
            if (d < best) {
                best = d;
                v->link = a.w;
            }
        }
        if (v->link)
            continue;
        // Nothing later: a vertex at the same parameter is taken after all.
        const double t = v->t_out - 1e-6;
        best = 2;
        for (const Arrival &a : found->second) {
            if (!(a.w->t_in > t))
                continue;
            const double d = a.w->t_in - v->t_out;
            if (d < best) {
                best = d;
                v->link = a.w;
            }
        }
    }
}

void TGF_Trace_LCx(TGF_Contour *&out, VM_Heap heap)
{
    trace(out, heap, true);
}

void TGF_Trace_Segments(TGF_Contour *&out, VM_Heap heap)
{
    trace(out, heap, false);
}

TGF_Contour *TGF_Keep_Uncut_LCx(TGF_Contour *out, const TGF_Contour *level, VM_Heap heap)
{
    return keepUncut(out, level, heap, true);
}

TGF_Contour *TGF_Keep_Uncut_Segments(TGF_Contour *out, const TGF_Contour *level, VM_Heap heap)
{
    return keepUncut(out, level, heap, false);
}

bool TGF_Selection_Removes(int32_t mode, int32_t orientation)
{
    switch (mode) {
    case 0:
        return orientation == TGF_CW_ORIENTED || orientation == TGF_CCW_ORIENTED;
    case 1:
        return orientation == TGF_CCW_ORIENTED;
    case 2:
        return orientation == TGF_CW_ORIENTED;
    default:
        return false;
    }
}

int32_t TGF_Child_Mode(int32_t mode)
{
    return mode == 1 ? 2 : mode == 2 ? 1 : mode;
}

TGF_Contour *TGF_Prune_Tree(TGF_Contour *level, int32_t mode, VM_Heap heap)
{
    return selectTree(level, mode, heap, false);
}

TGF_Contour *TGF_Dissolve_Tree(TGF_Contour *level, int32_t mode, VM_Heap heap)
{
    return selectTree(level, mode, heap, true);
}

// A glyph fills by the non-zero rule: a contour laid twice the same way (a component repeated)
// fills as once, but the containment tree would nest the copy in the original and take it for a
// hole, emptying both.
TGF_Contour *TGF_Tree_Drop_Repeats(TGF_Contour *root, VM_Heap heap)
{
    const std::vector<TGF_Contour *> all = TGF_Tree_Contour_List(root);
    std::vector<bool> gone(all.size());
    for (size_t j = 1; j < all.size(); ++j)
        for (size_t i = 0; i < j; ++i) {
            const TGF_Box &a = all[i]->box, &b = all[j]->box;
            if (gone[i] || a.XMin != b.XMin || a.XMax != b.XMax || a.YMin != b.YMin || a.YMax != b.YMax ||
                !sameRing(all[i], all[j]))
                continue;
            TGF_Contour *c = all[j];
            root = TGF_Tree_Remove_Contour(root, &c, heap);
            gone[j] = true;
            break;
        }
    return root;
}

// Contours of one glyph may overlap (an ogonek or a cedilla laid over its letter): the glyph fills
// their union, but the overlay of two trees cuts each tree with the other alone, and uniting
// everything at once nests the loops of an overlap that four contours cover too deep for the
// selection by orientation. Each tree is therefore made free of its own overlaps first.
TGF_Contour *TGF_Tree_Unite_Own(TGF_Contour *root, int32_t outer)
{
    const int32_t inner = outer == TGF_CCW_ORIENTED ? TGF_CW_ORIENTED : TGF_CCW_ORIENTED;
    TGF_Free_Vertices();
    TGF_Tree_Cuts(root);
    if (!TGF_Vertices())
        return root;
    TGF_Link_Vertices();
    TGF_Contour *loops = nullptr;
    TGF_Trace_LCx(loops, nullptr);
    TGF_Free_Vertices();
    // Contours that meet at a point without crossing there (the checkers of U+2592 touching at
    // their corners) give walks through that point twice, whose offset turns back on itself at a
    // spike; such a tree is left as it was.
    if (pinched(loops)) {
        TGF_Delete_Contour_Tree(loops, nullptr);
        for (TGF_Contour *c : TGF_Tree_Contour_List(root))
            c->paintNumber = 0;
        return root;
    }
    loops = TGF_Keep_Uncut_LCx(loops, root, nullptr);
    TGF_Delete_Contour_Tree(root, nullptr);
    // The mode that keeps top-level loops running the outer way.
    loops = TGF_Dissolve_Tree(loops, outer == TGF_CCW_ORIENTED ? 2 : 1, nullptr);
    TGF_Contour *out = TGF_Tree_To_Segments(loops, nullptr);
    TGF_Delete_Contour_Tree(loops, nullptr);
    TGF_Tree_Set_Orientation(out, outer, inner);
    return out;
}

void TGF_Union_Trees(const TGF_Contour *A, const TGF_Contour *B, TGF_Contour *&out, VM_Heap heap)
{
    out = nullptr;
    TGF_Free_Vertices();
    TGF_Contour *a = TGF_Tree_Drop_Repeats(TGF_Tree_To_Segments(A, nullptr), nullptr);
    TGF_Contour *b = TGF_Tree_Drop_Repeats(TGF_Tree_To_Segments(B, nullptr), nullptr);
    TGF_Tree_Set_Orientation(a, TGF_CCW_ORIENTED, TGF_CW_ORIENTED);
    TGF_Tree_Set_Orientation(b, TGF_CCW_ORIENTED, TGF_CW_ORIENTED);
    a = TGF_Tree_Unite_Own(a, TGF_CCW_ORIENTED);
    b = TGF_Tree_Unite_Own(b, TGF_CCW_ORIENTED);
    TGF_Free_Vertices();
    TGF_Two_Tree_Cuts(a, b);
    TGF_Link_Vertices();
    TGF_Trace_LCx(out, heap);
    TGF_Free_Vertices();
    out = TGF_Keep_Uncut_LCx(out, a, heap);
    TGF_Delete_Contour_Tree(a, nullptr);
    out = TGF_Keep_Uncut_LCx(out, b, heap);
    TGF_Delete_Contour_Tree(b, nullptr);
    out = TGF_Dissolve_Tree(out, 2, heap);
}

void TGF_Combine_Signets(const TGF_Signet *S, const TGF_Signet *T, int32_t mode, TGF_Signet *&out)
{
    out = nullptr;
    if (!S)
        return;
    TGF_Free_Vertices();
    TGF_Contour *a = TGF_Tree_To_Segments(S->contours, nullptr);
    TGF_Contour *b = T ? TGF_Tree_To_Segments(T->contours, nullptr) : nullptr;
    TGF_Two_Tree_Cuts(a, b);
    TGF_Link_Vertices();
    newSignet(S, out);
    if (out) {
        TGF_Trace_LCx(out->contours, out->heap);
        out->contours = TGF_Keep_Uncut_LCx(out->contours, a, out->heap);
        out->contours = TGF_Keep_Uncut_LCx(out->contours, b, out->heap);
    }
    TGF_Free_Vertices();
    TGF_Delete_Contour_Tree(a, nullptr);
    TGF_Delete_Contour_Tree(b, nullptr);
    if (!out)
        return;
    out->contours = TGF_Dissolve_Tree(out->contours, mode, out->heap);
    TGF_Signet_Box_From_Tree(out, out->contours);
    TGF_Signet_Close_Contours(out);
}

void TGF_Overlay_Signets(const TGF_Signet *S, const TGF_Signet *T, TGF_Signet *&out)
{
    out = nullptr;
    if (!S)
        return;
    TGF_Free_Vertices();
    TGF_Free_Work_List();
    TGF_Work_List_Add_Tree(S->contours);
    if (T)
        TGF_Work_List_Add_Tree(T->contours);
    TGF_Cut_Work_List();
    TGF_Work_List_Cuts();
    TGF_Link_Vertices();
    newSignet(S, out);
    if (out)
        TGF_Trace_LCx(out->contours, out->heap);
    TGF_Free_Vertices();
    TGF_Free_Work_List();
    if (!out)
        return;
    TGF_Signet_Box_From_Tree(out, out->contours);
    TGF_Signet_Close_Contours(out);
}

void TGF_Signet_Fill_Overlaps(const TGF_Signet *S, TGF_Signet *&out)
{
    overlapRemoval(S, out, TGF_CCW_ORIENTED, TGF_CCW_ORIENTED, false);
}

void TGF_Signet_Remove_Overlaps(const TGF_Signet *S, TGF_Signet *&out)
{
    overlapRemoval(S, out, TGF_CCW_ORIENTED, TGF_CW_ORIENTED, false);
}

void TGF_Signet_Fill_Overlaps_Prune(const TGF_Signet *S, TGF_Signet *&out)
{
    overlapRemoval(S, out, TGF_CCW_ORIENTED, TGF_CCW_ORIENTED, true);
}
