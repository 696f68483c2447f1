/*
 * Chains open line and arc contours end to end into longer ones, then rebuilds the containment
 * tree. The join works on a flat list of the open contours: each in turn absorbs later pieces
 * until none fits or it closes, with orient turning the chains so that join can splice them.
 * Absorbed contours stay in the tree until all splicing is over; dropping them disturbs the
 * nesting, so boxes and containment are computed afresh at the end.
 */
#include "tgfjoin.h"

#include "tgfboxes.h"
#include "tgforientation.h"
#include "tgftreeedit.h"

#include <cmath>
#include <vector>

namespace {

struct Piece {
    TGF_Contour *contour;
    bool dropped;
};

TGF_Element *firstOf(const TGF_Contour *c)
{
    return static_cast<TGF_Element *>(c->data);
}

TGF_Element *lastOf(const TGF_Contour *c)
{
    TGF_Element *e = firstOf(c);
    while (e && e->next)
        e = e->next;
    return e;
}

bool meet(const TGF_Element *a, const TGF_Element *b, float t)
{
    return std::fabs(a->x - b->x) < t && std::fabs(a->y - b->y) < t;
}

void reverse(TGF_Contour *c)
{
    TGF_Element *e = firstOf(c);
    TGF_LCx_Reverse(e);
    c->data = e;
}

size_t nextOpen(const std::vector<Piece> &pieces, size_t i)
{
    for (++i; i < pieces.size(); ++i)
        if (!pieces[i].dropped)
            return i;
    return pieces.size();
}

// b's chain goes on from a's last point; false when no pair of ends meets.
bool orient(TGF_Contour *a, TGF_Contour *b, float t)
{
    const TGF_Element *af = firstOf(a), *al = lastOf(a), *bf = firstOf(b), *bl = lastOf(b);
    // join needs a's last point at b's first. Two first points meeting call for a reversed; when a
    // starts where b ends, both are reversed. A failed match leaves both untouched.
    if (meet(af, bf, t))
        reverse(a);
    else if (meet(al, bf, t)) {
    } else if (meet(al, bl, t))
        reverse(b);
    else if (meet(af, bl, t)) {
        reverse(a);
        reverse(b);
    } else
        return false;
    return true;
}

void join(TGF_Contour *a, TGF_Contour *b)
{
    TGF_Element *af = firstOf(a), *al = lastOf(a), *bf = firstOf(b), *bl = lastOf(b);
    // b's first point repeats a's last, so the splice skips it: chains of 3 and 4 elements give 6.
    al->next = bf->next;
    a->N += b->N - 1;
    a->closed = std::fabs(af->x - bl->x) < 1e-6f * (std::fabs(bl->x) + 1)
        && std::fabs(af->y - bl->y) < 1e-6f * (std::fabs(bl->y) + 1);
    // b keeps just its first element, so deleting b later cannot free the ones that now belong to
    // a.
    bf->next = nullptr;
    b->N = 1;
}

} // namespace

float TGF_Meeting_Tolerance(float tau)
{
    // With tau 0 the limit is still 1e-6, so the strict test in meet accepts equal points.
    return tau * 1e-6f + tau + 1e-6f;
}

void TGF_Signet_Drop_Contour(TGF_Signet *s, TGF_Contour **c)
{
    if (!s || !c || !*c)
        return;
    const TGF_Contour_Link l = TGF_Signet_Find_Contour(s, *c);
    if (!l.parent && l.slot == 0)
        return;
    // The links are saved before c is cleared, as c may be the very pointer that place refers to.
    TGF_Contour *gone = *c, *children = gone->children, *rest = gone->next;
    TGF_Contour **place = !l.parent ? &s->contours : (l.slot == 0 ? &l.parent->children : &l.parent->next);
    *c = nullptr;
    *place = children;
    TGF_Delete_Contour(gone, s->heap);
    if (!rest)
        return;
    if (!s->contours) {
        s->contours = rest;
        return;
    }
    // Later siblings are hung below the deepest first child merely to stay reachable; the nesting
    // does not show containment again until the contours are sorted.
    TGF_Contour *end = s->contours;
    while (end->children)
        end = end->children;
    end->children = rest;
}

void TGF_Close_Meeting_Ends(TGF_Contour *root, float tau)
{
    const float t = TGF_Meeting_Tolerance(tau);
    TGF_For_Each_Contour(root, [&](TGF_Contour *c) {
        if (c->closed || c->kind != TGF_KIND_LC || !c->data)
            return;
        TGF_Element *first = firstOf(c), *last = lastOf(c);
        if (!meet(first, last, t))
            return;
        c->closed = 1;
        first->x = last->x;
        first->y = last->y;
    });
}

void TGF_Signet_Join_Contours(TGF_Signet *s, float tau)
{
    if (!s)
        return;
    const float t = TGF_Meeting_Tolerance(tau);
    std::vector<Piece> pieces;
    TGF_For_Each_Contour(s->contours, [&](TGF_Contour *c) {
        if (!c->closed && c->kind == TGF_KIND_LC)
            pieces.push_back({c, false});
    });
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].dropped)
            continue;
        TGF_Contour *a = pieces[i].contour;
        for (size_t j = nextOpen(pieces, i); !a->closed && j < pieces.size();) {
            TGF_Contour *b = pieces[j].contour;
            if (!a->data || !b->data || !orient(a, b, t)) {
                j = nextOpen(pieces, j);
                continue;
            }
            join(a, b);
            pieces[j].dropped = true;
            // The search starts over because a has a new end, which a piece refused before may now
            // meet.
            j = nextOpen(pieces, i);
        }
    }
    bool deleted = false;
    for (Piece &p : pieces)
        if (p.dropped) {
            TGF_Signet_Drop_Contour(s, &p.contour);
            deleted = true;
        }
    TGF_Close_Meeting_Ends(s->contours, tau);
    // The boxes first: the containment sort reads them, and a joined contour's box is still
    // that of its first piece.
    if (deleted) {
        TGF_Signet_Bounds(s);
        TGF_Signet_Sort_Contours(s);
    }
}
