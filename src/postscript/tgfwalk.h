/*
 * Visits a level and all its descendants with an explicit stack, so deep nesting cannot exhaust
 * the call stack.
 */
#pragma once
// The contour tree walk of tgfrecords.h.
#include <vector>

template <typename F> bool TGF_For_Each_Contour(TGF_Contour *level, F f)
{
    std::vector<TGF_Contour *> pending;
    for (TGF_Contour *c = level;;) {
        for (; c; c = c->next) {
            // f must keep c alive.
            f(c);
            if (c->children)
                pending.push_back(c->children);
        }
        if (pending.empty())
            return true;
        c = pending.back();
        pending.pop_back();
    }
}
