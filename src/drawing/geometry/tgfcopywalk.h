#pragma once
// The tree walk shared by every copy and conversion of a contour tree: sibling chains in a loop,
// children through a stack of pending levels, so that neither a long level nor a deep tree
// deepens the call stack. A contour that gives no copy is left out and its children move up into
// its place; its later siblings follow them, so nothing after it is lost.
#include "tgfrecords.h"

#include <vector>

template <typename F> TGF_Contour *TGF_Copy_Tree_With(const TGF_Contour *root, bool withSiblings, F copyOne)
{
    struct Level {
        const TGF_Contour *source;
        TGF_Contour **place;
        bool single;
    };
    TGF_Contour *result = nullptr;
    std::vector<Level> pending;
    if (root)
        pending.push_back({root, &result, !withSiblings});
    std::vector<const TGF_Contour *> rest;
    while (!pending.empty()) {
        const Level l = pending.back();
        pending.pop_back();
        TGF_Contour **place = l.place;
        bool single = l.single;
        rest.clear();
        for (const TGF_Contour *c = l.source;;) {
            if (!c) {
                if (rest.empty())
                    break;
                c = rest.back();
                rest.pop_back();
                continue;
            }
            const TGF_Contour *after = single ? nullptr : c->next;
            single = false;
            TGF_Contour *out = copyOne(c);
            if (!out) {
                if (after)
                    rest.push_back(after);
                c = c->children;
                continue;
            }
            out->children = nullptr;
            out->next = nullptr;
            *place = out;
            place = &out->next;
            if (c->children)
                pending.push_back({c->children, &out->children, false});
            c = after;
        }
    }
    return result;
}

// Every contour of a level and the levels below, in pre-order, gathered with a stack: operations
// that move or replace contours take them from this list made before anything changes.
template <typename C> std::vector<C *> TGF_Tree_Contour_List(C *level)
{
    std::vector<C *> out, pending;
    if (level)
        pending.push_back(level);
    while (!pending.empty()) {
        C *c = pending.back();
        pending.pop_back();
        for (; c; c = c->children) {
            out.push_back(c);
            if (c->next)
                pending.push_back(c->next);
        }
    }
    return out;
}
