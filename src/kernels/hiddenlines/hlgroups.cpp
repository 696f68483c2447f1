// Merge-group planning for the overlap removal of a whole outline: nests
// of contours that do not touch, spread over groups whose nests' boxes do
// not overlap, so that each combination merges two overlap-free operands.
#include "hlinternal.h"

#include <cmath>

using namespace hl;

namespace {

struct Box {
    float xmin, xmax, ymin, ymax;
};

Box boxOf(int c)
{
    const HlWork &w = hl_work();
    return {w.BXMIN[c], w.BXMAX[c], w.BYMIN[c], w.BYMAX[c]};
}

// b within a, with the margin of 1.0.
bool within(const Box &b, const Box &a)
{
    return b.xmin >= a.xmin - 1 && b.ymin >= a.ymin - 1 && b.xmax <= a.xmax + 1
           && b.ymax <= a.ymax + 1;
}

bool overlap(const Box &a, const Box &b)
{
    return a.xmin - 1 <= b.xmax && b.xmin <= a.xmax + 1 && a.ymin - 1 <= b.ymax
           && b.ymin <= a.ymax + 1;
}


bool touches(int i, int j)
{
    int r = 0;
    hl_touch(&i, &j, &r);
    return r == 1;
}

// How many samples of contour a (its segment starts and middles) lie
// inside and outside contour b; those on b count for neither.
void sides(int a, int b, int &in, int &out)
{
    const HlWork &w = hl_work();
    in = out = 0;
    const int f = a == 1 ? 1 : w.KEND[a - 1] + 1, l = w.KEND[a];
    for (int s = f; s <= l; ++s) {
        const int e = s < l ? s + 1 : f;
        float mx = 0, my = 0;
        midpoint(w.SX[s], w.SY[s], w.SX[e], w.SY[e], w.SRAD[s], w.STYP[s], mx, my);
        for (int k = 0; k < 2; ++k) {
            const int r = k == 0 ? pointIn(w.SX[s], w.SY[s], b) : pointIn(mx, my, b);
            in += r == -1;
            out += r == 1;
        }
    }
}

// i inside j by the start of its last segment, or, where that lies on j
// (a counter touching its outer contour there), by its samples.
bool inside(int i, int j)
{
    const HlWork &w = hl_work();
    const int r = pointIn(w.SX[w.KEND[i]], w.SY[w.KEND[i]], j);
    if (r != 0)
        return r == -1;
    int in = 0, out = 0;
    sides(i, j, in, out);
    return in > out;
}

// Contours that meet must go to different nests, to be merged, unless one
// operand can hold them as they are: touching from outside, or a counter
// (of the other sense) touching the contour around it from inside.
bool mustMerge(int a, int b)
{
    if (!touches(a, b))
        return false;
    const HlWork &w = hl_work();
    int ia = 0, oa = 0, ib = 0, ob = 0;
    sides(a, b, ia, oa);
    sides(b, a, ib, ob);
    if (ia == 0 && ib == 0 && oa > 0 && ob > 0)
        return false;
    const bool opposite = (w.CAREA[a] < 0) != (w.CAREA[b] < 0);
    const bool aWithin = ia > 0 && oa == 0 && ib == 0, bWithin = ib > 0 && ob == 0 && ia == 0;
    return !(opposite && (aWithin || bWithin));
}

// perm(1 .. e): every contour after the one that encloses it, else in
// outline order; the outline's order when the nesting cannot be found.
void makeOrder(int e, int *perm)
{
    HlWork &w = hl_work();
    int st = 0;
    hl_nesting(&st);
    int n = 0;
    static bool seen[kHlContours + 1];
    for (int c = 1; c <= e; ++c)
        seen[c] = false;
    // A contour that the one around it crosses keeps its place: it is no
    // counter, and the nests see the two meet. Nor is one that runs the
    // same way round as the one around it (a bar across a counter): in the
    // nest it would count as a hole, and the counter it crosses, put in a
    // nest of its own, as filled.
    hl_areas();
    static int parent[kHlContours + 1];
    for (int c = 1; c <= e; ++c) {
        parent[c] = st == 0 ? w.CPARENT[c] : 0;
        if (parent[c] > 0 && (mustMerge(c, parent[c]) || (w.CAREA[c] < 0) == (w.CAREA[parent[c]] < 0)))
            parent[c] = 0;
    }
    // Inside two outer contours that cross each other (a glyph and its
    // shifted copy) a counter has no parent by the nesting counts, or one
    // whose own counter it crosses: in a nest alone it would count as
    // filled. It goes to the smallest contour around it that runs the
    // other way and whose counters it does not meet.
    const auto meetsChildOf = [&](int c, int p) {
        for (int d = 1; d <= e; ++d)
            if (d != c && parent[d] == p && touches(c, d))
                return true;
        return false;
    };
    for (int c = 1; c <= e && st == 0; ++c) {
        if (w.CNEST[c] == 0 || (parent[c] > 0 && !meetsChildOf(c, parent[c])))
            continue;
        int best = 0;
        for (int k = 1; k <= w.CNEST[c] && k <= kHlEnclosers; ++k) {
            const int q = w.CENCL[c][k];
            if (q < 1 || q > e || q == parent[c] || touches(c, q) || (w.CAREA[c] < 0) == (w.CAREA[q] < 0)
                || meetsChildOf(c, q))
                continue;
            if (best == 0 || std::fabs(w.CAREA[q]) < std::fabs(w.CAREA[best]))
                best = q;
        }
        if (best > 0)
            parent[c] = best;
    }
    if (st == 0) {
        static int stack[kHlContours + 1];
        for (int top = 1; top <= e; ++top) {
            if (parent[top] != 0)
                continue;
            int sp = 0;
            stack[sp++] = top;
            while (sp > 0) {
                const int c = stack[--sp];
                if (seen[c])
                    continue;
                seen[c] = true;
                perm[++n] = c;
                // Children pushed last to first, so they come out in order.
                for (int d = e; d >= 1; --d)
                    if (parent[d] == c && !seen[d] && sp < kHlContours)
                        stack[sp++] = d;
            }
        }
    }
    for (int c = 1; c <= e; ++c)
        if (!seen[c])
            perm[++n] = c;
}

} // namespace

int hl_plan_groups(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    w.NGROUPS = 0;
    int d = 0, e = 0, st = 0;
    const int closing = 1;
    hl_from_zr(&w.WN, w.WTYPES + 1, w.WX + 1, w.WY + 1, w.WAUX1 + 1, w.WAUX2 + 1, w.WAUX3 + 1,
               &closing, &d, &e, &st);
    if (st != 0) {
        *status = 1;
        return 0;
    }
    // Groups are taken from the saved outline by contour number; both
    // counts come from one rule, and a difference would mix contours up.
    if (e != w.SNC) {
        *status = 1;
        return 0;
    }
    if (e < 2)
        return 0;
    w.NC[1] = w.NC[2] = e;
    w.OPEMPTY = 2;
    hl_boxes();
    hl_areas();
    // Nests are runs of contours with the outer one first. An outline may
    // list a counter before its outer contour; in a group of its own the
    // counter would count as filled and a union would drop it. So the
    // contours are taken outer before inner, each followed by the ones it
    // encloses (the outline's order where it already is so).
    static int perm[kHlContours + 1];
    makeOrder(e, perm);
    int nn = 1, o = 1;
    w.NFIRST[1] = w.NLAST[1] = 1;
    w.NFOLLOW[1] = 0;
    auto open = [&](int i, int follow) {
        ++nn;
        w.NFIRST[nn] = w.NLAST[nn] = i;
        w.NFOLLOW[nn] = follow;
        o = i;
    };
    for (int i = 2; i <= e; ++i) {
        const Box bi = boxOf(perm[i]), bo = boxOf(perm[o]);
        if (!within(bi, bo) || mustMerge(perm[i], perm[o])) {
            open(i, 0);
        } else if (!inside(perm[i], perm[o])) {
            open(i, within(bo, bi) && inside(perm[o], perm[i]) ? 0 : 1);
        } else {
            int decided = -1, depth = 1;
            for (int j = o + 1; j <= i - 1 && decided < 0; ++j) {
                const Box bj = boxOf(perm[j]);
                if (!overlap(bj, bi))
                    continue;
                // A contour inside a counter of the nest stays in the nest:
                // as a nest of its own it would meet the counter's outer
                // contour without the counter, and every further one would
                // open a nest beside it, the counter held back alone and
                // taken for filled. So only touching and enclosing decide.
                if (mustMerge(perm[i], perm[j]))
                    decided = 0;
                else if (within(bj, bi) && inside(perm[j], perm[i]))
                    decided = 0;
                else if (within(bi, bj) && inside(perm[i], perm[j]))
                    ++depth;
            }
            // The nest fills by depth: a contour whose sense says otherwise
            // (a filled one on a filled one) is merged from a nest of its own.
            const bool sameSense = (w.CAREA[perm[i]] < 0) == (w.CAREA[perm[o]] < 0);
            if (decided < 0 && sameSense == (depth % 2 == 1))
                decided = 0;
            if (decided >= 0)
                open(i, decided);
            else
                w.NLAST[nn] = i;
        }
    }
    if (nn == 1)
        return 0;
    int len = 0;
    while (nn > 0) {
        for (int k = 1; k < nn; ++k) {
            if (w.NFIRST[k] < 0)
                continue;
            Box wide = boxOf(perm[w.NFIRST[k]]);
            wide = {wide.xmin - 1, wide.xmax + 1, wide.ymin - 1, wide.ymax + 1};
            for (int l = k + 1; l <= nn; ++l) {
                if (w.NFIRST[l] < 0)
                    continue;
                if (!overlap(boxOf(perm[w.NFIRST[l]]), wide))
                    continue;
                if (w.NFIRST[l] == w.NLAST[k] + 1 && w.NFOLLOW[l] == 1)
                    continue;
                w.NFIRST[l] = -w.NFIRST[l];
            }
        }
        int held = 0;
        for (int k = 1; k <= nn; ++k) {
            if (w.NFIRST[k] > 0) {
                for (int c = w.NFIRST[k]; c <= w.NLAST[k]; ++c)
                    w.GORDER[++len] = perm[c];
            } else {
                ++held;
                w.NFIRST[held] = -w.NFIRST[k];
                w.NLAST[held] = w.NLAST[k];
                w.NFOLLOW[held] = w.NFOLLOW[k];
            }
        }
        ++w.NGROUPS;
        w.GEND[w.NGROUPS] = len;
        nn = held;
    }
    w.GEND[0] = 0;
    return 0;
}
