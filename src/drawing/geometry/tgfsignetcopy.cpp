/*
 * Copies contours, trees and Signets, and joins the contours of one Signet to another. A copier
 * for one contour, either for a single kind or TGF_Copy_Contour_Kind, which picks by kind, is
 * handed to TGF_Copy_Tree_With, which applies it to a tree or to one branch. The Signet copies
 * create the new Signet first, because its heap receives the contours. Merge and append copy the
 * source tree the same way, then place the copies, renew the box and widen the metric lines.
 */
#include "tgfsignetcopy.h"

#include "tgfboxes.h"
#include "tgfcopywalk.h"
#include "tgfsegmentchains.h"

#include <algorithm>

namespace {

VM_Heap heapOf(const TGF_Signet *s)
{
    return s ? s->heap : nullptr;
}

const char *nameOf(const TGF_Signet *s)
{
    return s->name.c_str() ? s->name.c_str() : "";
}

// Merging and appending take the outer metric lines of both; a fresh target starts unset.
void joinMetrics(TGF_Signet *t, const TGF_Signet *s)
{
    // With LSB 10 and 4 the target gets 4; with RSB 500 and 620 it gets 620.
    t->LSB = std::min(t->LSB, s->LSB);
    t->RSB = std::max(t->RSB, s->RSB);
    t->LMin = std::min(t->LMin, s->LMin);
    t->RMax = std::max(t->RMax, s->RMax);
}

} // namespace

TGF_Contour *TGF_Copy_Point_Contour(TGF_Signet *s, const TGF_Contour *c)
{
    if (!c || c->kind != TGF_KIND_POINTS)
        return nullptr;
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_POINTS, heapOf(s));
    if (!out)
        return nullptr;
    TGF_Copy_Contour_Attributes(c, out);
    if (c->data && c->N > 0) {
        TGF_Contour_Alloc_Points(s, out, c->N);
        if (out->data)
            std::copy_n(static_cast<const TGF_Point *>(c->data), c->N, static_cast<TGF_Point *>(out->data));
    }
    return out;
}

void TGF_Copy_LCx_Chain(TGF_Signet *s, const TGF_Element *first, TGF_Element **copy)
{
    if (!copy)
        return;
    *copy = nullptr;
    // place is the link that the next element goes into, at first copy itself, so the first
    // element needs no case of its own.
    TGF_Element **place = copy;
    for (const TGF_Element *e = first; e; e = e->next) {
        TGF_Element *n = nullptr;
        VM_New(int32_t(sizeof(TGF_Element)), &n, heapOf(s));
        if (!n)
            return;
        n->type = e->type;
        n->x = e->x;
        n->y = e->y;
        if (e->type == 1)
            n->radius = e->radius;
        *place = n;
        place = &n->next;
    }
}

TGF_Contour *TGF_Copy_LCx_Contour(TGF_Signet *s, const TGF_Contour *c)
{
    if (!c || c->kind != TGF_KIND_LC)
        return nullptr;
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_LC, heapOf(s));
    if (!out)
        return nullptr;
    TGF_Copy_Contour_Attributes(c, out);
    out->N = c->N;
    TGF_Element *chain = nullptr;
    TGF_Copy_LCx_Chain(s, static_cast<const TGF_Element *>(c->data), &chain);
    out->data = chain;
    return out;
}

TGF_Contour *TGF_Copy_Contour_Kind(TGF_Signet *s, const TGF_Contour *c)
{
    if (!c)
        return nullptr;
    switch (c->kind) {
    case TGF_KIND_POINTS:
        return TGF_Copy_Point_Contour(s, c);
    case TGF_KIND_LC:
        return TGF_Copy_LCx_Contour(s, c);
    case TGF_KIND_SEGMENTS:
        return TGF_Copy_Segment_Contour(c, heapOf(s));
    // Another kind yields no copy, so TGF_Copy_Signet takes over contours of these three kinds
    // alone.
    default:
        return nullptr;
    }
}

TGF_Contour *TGF_Copy_Tree_Kind(TGF_Signet *s, const TGF_Contour *root)
{
    // true takes in the siblings of root; the branch forms pass false and copy one contour with
    // what lies below it.
    return TGF_Copy_Tree_With(root, true, [s](const TGF_Contour *c) { return TGF_Copy_Contour_Kind(s, c); });
}

TGF_Contour *TGF_Copy_Branch_Kind(TGF_Signet *s, const TGF_Contour *c)
{
    return TGF_Copy_Tree_With(c, false, [s](const TGF_Contour *k) { return TGF_Copy_Contour_Kind(s, k); });
}

TGF_Contour *TGF_Copy_Point_Tree(TGF_Signet *s, const TGF_Contour *root)
{
    return TGF_Copy_Tree_With(root, true, [s](const TGF_Contour *c) { return TGF_Copy_Point_Contour(s, c); });
}

TGF_Contour *TGF_Copy_Point_Branch(TGF_Signet *s, const TGF_Contour *c)
{
    return TGF_Copy_Tree_With(c, false, [s](const TGF_Contour *k) { return TGF_Copy_Point_Contour(s, k); });
}

TGF_Signet *TGF_Copy_Signet(const TGF_Signet *s)
{
    if (!s)
        return nullptr;
    TGF_Signet *out = nullptr;
    TGF_Create_Signet(out, nameOf(s));
    if (!out)
        return nullptr;
    out->copyOnRef = s->copyOnRef;
    // A single release frees the copy.
    out->refs = 0;
    out->EE = s->EE;
    out->LSB = s->LSB;
    out->RSB = s->RSB;
    out->LMin = s->LMin;
    out->RMax = s->RMax;
    out->attributes[0] = s->attributes[0];
    out->attributes[1] = s->attributes[1];
    out->contours = TGF_Copy_Tree_Kind(out, s->contours);
    return out;
}

TGF_Signet *TGF_Copy_Signet_Points(const TGF_Signet *s)
{
    if (!s)
        return nullptr;
    TGF_Signet *out = nullptr;
    TGF_Create_Signet(out, nameOf(s));
    if (!out)
        return nullptr;
    TGF_Copy_Signet_Attributes(s, out);
    out->contours = TGF_Copy_Point_Tree(out, s->contours);
    return out;
}

void TGF_Copy_Signet_LCx(const TGF_Signet *s, TGF_Signet **result)
{
    if (!result)
        return;
    *result = nullptr;
    if (!s)
        return;
    TGF_Signet *out = nullptr;
    // The copy gets this fixed name, not the source's, and result is set only once the contours
    // are in place.
    TGF_Create_Signet(out, "Temporaer");
    if (!out)
        return;
    TGF_Copy_Signet_Attributes(s, out);
    out->contours = TGF_Copy_Tree_With(s->contours, true, [out](const TGF_Contour *c) { return TGF_Copy_LCx_Contour(out, c); });
    *result = out;
}

void TGF_Signet_Merge(TGF_Signet *&target, const TGF_Signet *source)
{
    if (!source)
        return;
    if (!target)
        TGF_Create_Signet(target, nameOf(source));
    if (!target)
        return;
    // The merge is given copies made in the target's heap, so the source keeps its own tree; the
    // box is then taken from the root that the merge returns.
    TGF_Contour *copies = TGF_Copy_Tree_Kind(target, source->contours);
    target->contours = TGF_Merge_Contour_Tree(target->contours, copies);
    TGF_Signet_Box_From_Tree(target, target->contours);
    joinMetrics(target, source);
}

// Hangs the source's whole top level under the end of the target's first-child path, with no test
// of what encloses what. If the target's first contour A has the first child B and B has none, the
// copies become the children of B; the siblings of A and B play no part.
void TGF_Signet_Append(TGF_Signet *&target, const TGF_Signet *source)
{
    if (!source)
        return;
    if (!target)
        TGF_Create_Signet(target, nameOf(source));
    if (!target)
        return;
    TGF_Contour *copies = TGF_Copy_Tree_Kind(target, source->contours);
    if (!target->contours)
        target->contours = copies;
    else {
        TGF_Contour *c = target->contours;
        while (c->children)
            c = c->children;
        c->children = copies;
    }
    TGF_Signet_Box_From_Tree(target, target->contours);
    joinMetrics(target, source);
}

// Walks the code table and the list. A Signet reached through both is set twice to the same value,
// which does no harm.
void TGF_Font_Set_Signet_Flag(TGF_Font *font, uint8_t value)
{
    if (!font)
        return;
    for (TGF_Signet *s : font->codes)
        if (s)
            s->copyOnRef = value;
    for (TGF_Signet_Node *n = font->list; n; n = n->next)
        if (n->signet)
            n->signet->copyOnRef = value;
}

void TGF_Sort_All_Contours(TGF_Font *font)
{
    if (!font)
        return;
    for (TGF_Signet_Node *n = font->list; n; n = n->next)
        TGF_Signet_Sort_Contours(n->signet);
}

// Sets the flag alone: points and links stay as they are, so a segment chain does not become a
// ring here.
void TGF_Signet_Set_Closed(TGF_Signet *s, uint8_t value)
{
    if (s)
        TGF_For_Each_Contour(s->contours, [value](TGF_Contour *c) { c->closed = value; });
}

// Table gaps and nodes without a Signet need no test, since TGF_Signet_Set_Closed ignores null.
void TGF_Font_Set_Closed(TGF_Font *font, uint8_t value)
{
    if (!font)
        return;
    for (TGF_Signet_Node *n = font->list; n; n = n->next)
        TGF_Signet_Set_Closed(n->signet, value);
    for (TGF_Signet *s : font->codes)
        TGF_Signet_Set_Closed(s, value);
}
