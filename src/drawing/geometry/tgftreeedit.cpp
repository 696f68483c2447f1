/*
 * Edits contour trees in place, treating a contour's place as the one field that points at it: the
 * root, or the children or next field of another contour. Closing pulls nearly meeting ends
 * together and records the outcome in the closed flag, which the extraction of open contours reads
 * without measuring again, so the flags must be current by then. Removal and detaching first look
 * up the place, then refill it and put the remaining contours back into the tree. Functions that
 * take a root by value return the new root, which the caller must store; the Signet versions
 * update the Signet itself.
 */
#include "tgftreeedit.h"

#include "tgfboxes.h"
#include "tgfsignetcopy.h"

#include <cmath>
#include <vector>

namespace {

float closeTolerance = 1e-6f;

// The last point is the reference.
bool meet(float ax, float ay, float bx, float by)
{
    // The allowed gap grows with the reference coordinate: at the default tolerance it is about
    // 0.0001 at 99 and 0.000001 near 0. Both axes must pass, and the comparison is strict, so with
    // a tolerance of 0 not even equal points meet.
    return closeTolerance * (std::fabs(bx) + 1) > std::fabs(ax - bx) &&
           closeTolerance * (std::fabs(by) + 1) > std::fabs(ay - by);
}

// The field that holds the contour found by a link, or the root itself.
TGF_Contour **slotOf(TGF_Contour *&root, const TGF_Contour_Link &l)
{
    // A link that was not found has no parent either and would yield the root here, so callers
    // test found() first.
    if (!l.parent)
        return &root;
    return l.slot == 0 ? &l.parent->children : &l.parent->next;
}

bool found(const TGF_Contour_Link &l)
{
    // Slot 1 without a parent is the root; slot 0 without a parent is the mark for a contour that
    // is not in the tree.
    return l.parent || l.slot == 1;
}

// Unlinks c from the tree: its place takes its next contour; c keeps its own links.
void unlink(TGF_Contour *&root, const TGF_Contour_Link &l, TGF_Contour *c)
{
    *slotOf(root, l) = c->next;
}

} // namespace

void TGF_Set_Close_Tolerance(float v)
{
    closeTolerance = std::fabs(v);
}

float TGF_Get_Close_Tolerance()
{
    return closeTolerance;
}

bool TGF_Close_Point_Array(TGF_Point *points, int32_t N)
{
    if (!points || N <= 2)
        return false;
    TGF_Point &a = points[0], &b = points[N - 1];
    if (!meet(a.x, a.y, b.x, b.y))
        return false;
    // Both ends move to the midpoint, so afterwards they are exactly equal and not just within the
    // tolerance. When the ends do not meet, the coordinates stay as they were.
    const float x = (a.x + b.x) * 0.5f, y = (a.y + b.y) * 0.5f;
    a.x = b.x = x;
    a.y = b.y = y;
    return true;
}

bool TGF_Close_LCx_Chain(TGF_Element *first)
{
    if (!first)
        return false;
    TGF_Element *last = first;
    while (last->next)
        last = last->next;
    if (!meet(first->x, first->y, last->x, last->y))
        return false;
    const float x = (first->x + last->x) * 0.5f, y = (first->y + last->y) * 0.5f;
    first->x = last->x = x;
    first->y = last->y = y;
    return true;
}

bool TGF_Close_Contour(TGF_Contour *c)
{
    if (!c)
        return false;
    // The kind decides what data points to: an array of N points, or the first element of a chain
    // that is walked to its end. Other kinds are never reported as closed.
    if (c->kind == TGF_KIND_POINTS)
        return TGF_Close_Point_Array(static_cast<TGF_Point *>(c->data), c->N);
    if (c->kind == TGF_KIND_LC)
        return TGF_Close_LCx_Chain(static_cast<TGF_Element *>(c->data));
    return false;
}

void TGF_Close_Contour_Tree(TGF_Contour *level)
{
    // The flag is written for both outcomes, so a contour marked closed earlier loses the mark
    // when its ends do not meet.
    TGF_For_Each_Contour(level, [](TGF_Contour *c) { c->closed = TGF_Close_Contour(c) ? 1 : 0; });
}

void TGF_Signet_Close_Contours(TGF_Signet *s)
{
    if (s)
        TGF_Close_Contour_Tree(s->contours);
}

void TGF_Flatten_Contour_Tree(TGF_Contour **root)
{
    if (!root || !*root)
        return;
    std::vector<TGF_Contour *> order, pending{*root};
    while (!pending.empty()) {
        TGF_Contour *c = pending.back();
        pending.pop_back();
        if (!c)
            continue;
        order.push_back(c);
        // The stack hands back the last entry first, so children go on after next and are visited
        // before it.
        pending.push_back(c->next);
        pending.push_back(c->children);
    }
    TGF_Contour *prev = nullptr;
    // The links are rewritten only once the order is complete, because the walk above still needs
    // them. A with child B and sibling C becomes A, B, C along children, with C's next pointing to
    // B and B's next to A.
    for (TGF_Contour *c : order) {
        c->next = prev;
        c->children = nullptr;
        if (prev)
            prev->children = c;
        prev = c;
    }
    *root = order.front();
}

void TGF_List_Drop_Back_Links(TGF_Contour *first)
{
    // Meant for a flattened list only: in a real tree, next holds siblings, and clearing it would
    // cut them off.
    for (TGF_Contour *c = first; c; c = c->children)
        c->next = nullptr;
}

TGF_Contour_Link TGF_Tree_Find_Contour(TGF_Contour *root, const TGF_Contour *c)
{
    if (!c)
        return {nullptr, 0};
    if (root == c)
        return {nullptr, 1};
    // Each entry: a contour and the link by which it hangs.
    struct Item {
        TGF_Contour *at;
        TGF_Contour_Link link;
    };
    std::vector<Item> pending;
    if (root)
        pending.push_back({root, {nullptr, 1}});
    while (!pending.empty()) {
        const Item it = pending.back();
        pending.pop_back();
        if (it.at == c)
            return it.link;
        if (it.at->next)
            pending.push_back({it.at->next, {it.at, 1}});
        if (it.at->children)
            pending.push_back({it.at->children, {it.at, 0}});
    }
    return {nullptr, 0};
}

TGF_Contour_Link TGF_Signet_Find_Contour(TGF_Signet *s, const TGF_Contour *c)
{
    return s ? TGF_Tree_Find_Contour(s->contours, c) : TGF_Contour_Link{nullptr, 0};
}

TGF_Contour *TGF_Tree_Remove_Contour(TGF_Contour *root, TGF_Contour **c, VM_Heap heap)
{
    if (!c || !*c)
        return root;
    const TGF_Contour_Link l = TGF_Tree_Find_Contour(root, *c);
    if (!found(l))
        return root;
    // Both links are read before the contour is deleted, as they cannot be taken from it
    // afterwards.
    TGF_Contour *gone = *c, *children = gone->children, *rest = gone->next;
    // The caller's pointer may be the very field that holds the contour: cleared first, then
    // the place takes the next contour.
    *c = nullptr;
    TGF_Delete_Contour(gone, heap);
    *slotOf(root, l) = rest;
    return TGF_Merge_Contour_Tree(root, children);
}

TGF_Contour *TGF_Tree_Detach_Contour(TGF_Contour *root, TGF_Contour *c)
{
    if (!c)
        return root;
    const TGF_Contour_Link l = TGF_Tree_Find_Contour(root, c);
    if (!found(l))
        return root;
    TGF_Contour *children = c->children;
    // Unlinking reads the contour's next field to fill the gap, so the contour's own links may be
    // cleared only after it.
    unlink(root, l, c);
    c->children = nullptr;
    c->next = nullptr;
    return TGF_Merge_Contour_Tree(root, children);
}

TGF_Contour *TGF_Tree_Detach_Branch(TGF_Contour *root, TGF_Contour *c)
{
    if (!c)
        return root;
    const TGF_Contour_Link l = TGF_Tree_Find_Contour(root, c);
    if (!found(l))
        return root;
    // The children field is left alone, so the whole subtree leaves with the contour; only its
    // later siblings stay behind.
    unlink(root, l, c);
    c->next = nullptr;
    return root;
}

TGF_Contour *TGF_Tree_Delete_Contour_Branch(TGF_Contour *root, TGF_Contour **c, VM_Heap heap)
{
    // Membership is checked before the subtree goes, so a contour of another tree keeps its
    // children.
    if (!c || !*c || !found(TGF_Tree_Find_Contour(root, *c)))
        return root;
    TGF_Delete_Contour_Tree((*c)->children, heap);
    return TGF_Tree_Remove_Contour(root, c, heap);
}

void TGF_Signet_Remove_Contour(TGF_Signet *s, TGF_Contour **c)
{
    if (!s || !c || !*c)
        return;
    const TGF_Contour_Link l = TGF_Tree_Find_Contour(s->contours, *c);
    if (!found(l))
        return;
    TGF_Contour *gone = *c, *children = gone->children, *rest = gone->next;
    *c = nullptr;
    TGF_Delete_Contour(gone, s->heap);
    *slotOf(s->contours, l) = children;
    // The former siblings hang below the last contour along children; the rebuild sorts all.
    if (rest) {
        if (!s->contours)
            s->contours = rest;
        else {
            // With A holding B and B's sibling C, removing a childless B empties A's children
            // field; the walk then ends at A and C is hung there.
            TGF_Contour *end = s->contours;
            while (end->children)
                end = end->children;
            end->children = rest;
        }
    }
    TGF_Signet_Box_From_Tree(s, s->contours);
    TGF_Signet_Sort_Contours(s);
}

void TGF_Signet_Delete_Contour_Branch(TGF_Signet *s, TGF_Contour **c)
{
    if (!s || !c || !*c || !found(TGF_Tree_Find_Contour(s->contours, *c)))
        return;
    TGF_Delete_Contour_Tree((*c)->children, s->heap);
    TGF_Signet_Remove_Contour(s, c);
}

TGF_Signet *TGF_Signet_Extract_Open_Contours(TGF_Signet *s)
{
    if (!s)
        return nullptr;
    TGF_Signet *color = nullptr;
    // Post-order over the tree as a binary tree of children and next: both are done before the
    // contour, so moving a contour's children behind its siblings revisits nothing.
    struct Item {
        // The field is kept instead of the contour, because a removed contour is replaced by
        // writing to the field that held it.
        TGF_Contour **slot;
        int state;
    };
    std::vector<Item> pending{{&s->contours, 0}};
    while (!pending.empty()) {
        Item &it = pending.back();
        TGF_Contour *c = *it.slot;
        if (!c) {
            pending.pop_back();
            continue;
        }
        if (it.state == 0) {
            // The state is advanced before the push, since push_back may move the entries and
            // leave the reference dangling.
            it.state = 1;
            pending.push_back({&c->children, 0});
            continue;
        }
        if (it.state == 1) {
            it.state = 2;
            pending.push_back({&c->next, 0});
            continue;
        }
        TGF_Contour **slot = it.slot;
        pending.pop_back();
        if (c->closed)
            continue;
        if (!color)
            TGF_Create_Signet(color, "Color");
        TGF_Contour *copy = color ? TGF_Copy_Contour_Kind(color, c) : nullptr;
        // A contour that cannot be copied stays where it is rather than being lost.
        if (!copy)
            continue;
        color->contours = TGF_Merge_Contour_Tree(color->contours, copy);
        // Read only now: open contours below and behind this one are already gone, so these fields
        // hold just what stays in the source.
        TGF_Contour *children = c->children, *rest = c->next;
        if (children) {
            if (!rest)
                rest = children;
            else {
                TGF_Contour *end = rest;
                while (end->next)
                    end = end->next;
                end->next = children;
            }
        }
        *slot = rest;
        TGF_Delete_Contour(c, s->heap);
    }
    if (color && !color->contours)
        TGF_Release_Signet(color);
    if (color)
        TGF_Signet_Box_From_Tree(color, color->contours);
    return color;
}
