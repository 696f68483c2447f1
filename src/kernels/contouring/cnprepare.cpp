/*
 * Edits outlines in place, held as parallel arrays of point types and coordinates. The routines
 * that add or reorder points check their room before moving any and report failure through status,
 * since every int-returning routine here returns 0. Two routines turn type 14 into kCnNode: one by
 * exact match with a second outline, the other by distance to the shared node list. That list must
 * therefore be reset, then filled through cn_nodes_add, before cn_remark_nodes reads it.
 */
#include "cnprepare.h"

#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "stemservices.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// One list for the whole process, unlike the per-thread list in cn_mark_controls.
CnNodes g_nodes{};

} // namespace

CnNodes &cn_nodes() { return g_nodes; }

// Old positions stay in the arrays; readers stop at n, so clearing the count is enough.
void cn_nodes_reset() { g_nodes.n = 0; }

void cn_nodes_add(float x, float y)
{
    if (g_nodes.n >= kCnNodeCapacity)
        return;
    g_nodes.x[g_nodes.n] = x;
    g_nodes.y[g_nodes.n] = y;
    ++g_nodes.n;
}

int cn_drop_collinear(int *count, int16_t *types, float *x, float *y)
{
    // Shifted by one so that T[1] is the first point; index 0 must not be touched.
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    bool dropped = false;
    for (int b = 2; b <= *count - 3; ++b) {
        if (T[b] != 14 || T[b + 1] != 14)
            continue;
        float d1, d2, ux, uy;
        sidedist(&X[b], &Y[b], &X[b - 1], &Y[b - 1], &X[b + 2], &Y[b + 2], &d1, &ux, &uy);
        sidedist(&X[b + 1], &Y[b + 1], &X[b - 1], &Y[b - 1], &X[b + 2], &Y[b + 2], &d2, &ux, &uy);
        if (std::fabs(d1) <= 1 && std::fabs(d2) <= 1) {
            // Only marked here: removing at once would shift the points that later steps of b
            // index.
            T[b] = 0;
            T[b + 1] = 0;
            dropped = true;
        }
    }
    if (dropped)
        dropdeleted(count, types, x, y);
    return 0;
}

// The points turn within f..l and no contour changes length, so the table stays valid throughout.
int cn_rotate_start(const int16_t *table, int16_t *types, float *x, float *y)
{
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    auto onCurve = [](int t) { return t == 13 || t == 15; };
    for (int c = 1;; ++c) {
        int sense, nesting, f, l, st;
        zr4poi(table, &c, &sense, &nesting, &f, &l, &st);
        if (st != 0)
            break;
        if (l - f <= 4 || T[f + 1] != 14 || !onCurve(T[l]) || !onCurve(T[l - 1]))
            continue;
        // The last point must repeat the first. With f = 1 and l = 7, A B C D E F A becomes F A B
        // C D E F: the old start A turns into an inner point, so it first takes the closing
        // point's type.
        T[f] = T[l];
        std::rotate(T + f, T + l - 1, T + l);
        std::rotate(X + f, X + l - 1, X + l);
        std::rotate(Y + f, Y + l - 1, Y + l);
        // Must come before T[f] becomes 12, or the closing point would be typed as a start.
        T[l] = T[f];
        X[l] = X[f];
        Y[l] = Y[f];
        T[f] = 12;
    }
    return 0;
}

int cn_mark_controls(const int *zn, int16_t *ztypes, const float *zx, const float *zy,
                     const int *bn, const int16_t *btypes, const float *bx, const float *by)
{
    // The nodes sorted in a list kept per thread, looked up by halving (a
    // tree of them cost two dozen allocations per glyph). A position with
    // a NaN is no node and has none: in the tree a NaN broke the order,
    // and curve points at no node were marked.
    thread_local std::vector<std::pair<float, float>> nodes;
    nodes.clear();
    for (int i = 0; i < *bn; ++i)
        if (btypes[i] != 14 && !std::isnan(bx[i]) && !std::isnan(by[i]))
            nodes.push_back({bx[i], by[i]});
    std::sort(nodes.begin(), nodes.end());
    // The comparison is exact, so a point shifted by the smallest rounding step finds no node.
    for (int i = 0; i < *zn; ++i)
        if (ztypes[i] == 14 && !std::isnan(zx[i]) && !std::isnan(zy[i])
            && std::binary_search(nodes.begin(), nodes.end(), std::pair{zx[i], zy[i]}))
            ztypes[i] = int16_t(kCnNode);
    return 0;
}

int cn_remark_nodes(const int *n, int16_t *types, const float *x, const float *y)
{
    const CnNodes &l = g_nodes;
    for (int i = 0; i < *n; ++i) {
        if (types[i] != 14)
            continue;
        for (int k = 0; k < l.n; ++k) {
            // A distance below 1 has both sides below 1: most nodes are
            // passed over without the hypot.
            const float dx = x[i] - l.x[k], dy = y[i] - l.y[k];
            // Offsets of 0.8 and 0.8 pass both side tests, but their distance of about 1.13 is
            // rejected.
            if (std::fabs(dx) < 1 && std::fabs(dy) < 1 && std::hypot(dx, dy) < 1) {
                types[i] = int16_t(kCnNode);
                break;
            }
        }
    }
    return 0;
}

int cn_group_contours(const int *, const int *n, float *x, float *y, int16_t *types,
                      const int *cap2, float *x2, float *y2, int16_t *types2,
                      const int *startcap, int *ncontours, int *starts, int *hmax, int *nesting,
                      const int16_t *table, int *status)
{
    *status = 0;
    *ncontours = 0;
    *hmax = 0;
    if (*n <= 0)
        return 0;
    int count = 0, st = 0;
    startlist(types, n, startcap, &count, starts, &st);
    if (st == 1) {
        *status = 2;
        return 0;
    }
    if (st == 2 || count == 0)
        return 0;
    // Tested before any point is written, though startlist has already filled starts.
    if (*cap2 < *n) {
        *status = 1;
        return 0;
    }
    const size_t nc = static_cast<size_t>(count);
    std::vector<int> first(nc), last(nc), level(nc);
    int h = 0;
    for (int k = 0; k < count; ++k) {
        first[size_t(k)] = starts[k];
        last[size_t(k)] = k + 1 < count ? starts[k + 1] - 1 : *n;
        int sense, nest = 0, f, l, s;
        const int c = k + 1;
        zr4poi(table, &c, &sense, &nest, &f, &l, &s);
        // A contour the table lookup fails on counts as level 0, an outer one.
        level[size_t(k)] = s == 0 ? nest : 0;
        h = std::max(h, level[size_t(k)]);
    }
    // Even levels are outer contours and odd ones holes. A deepest level of 3 gives h = 2, and its
    // holes are still found as lv + 1.
    if (h % 2 == 1)
        --h;
    std::vector<int> order;
    std::vector<bool> placed(nc, false);
    for (int lv = h; lv >= 0; lv -= 2) {
        for (int k = 0; k < count; ++k) {
            if (placed[size_t(k)] || level[size_t(k)] != lv)
                continue;
            placed[size_t(k)] = true;
            order.push_back(k);
            for (bool more = true; more;) {
                more = false;
                for (int j = 0; j < count; ++j) {
                    if (placed[size_t(j)] || level[size_t(j)] != lv + 1)
                        continue;
                    // The third point of the hole stands for the whole hole; a shorter contour
                    // uses its last point.
                    const int probe = std::min(first[size_t(j)] + 2, last[size_t(j)]);
                    int in = 1;
                    windcount(x, y, &first[size_t(k)], &last[size_t(k)], &x[probe - 1],
                              &y[probe - 1], &in);
                    if (in == -1) {
                        placed[size_t(j)] = true;
                        order.push_back(j);
                        more = true;
                        break;
                    }
                }
            }
        }
    }
    // Holes found inside no outer contour go last, so the copy below loses no points.
    for (int k = 0; k < count; ++k)
        if (!placed[size_t(k)])
            order.push_back(k);
    int m = 0;
    for (size_t o = 0; o < order.size(); ++o) {
        const int k = order[o];
        // Overwriting starts is possible only because first and last hold the old ranges.
        starts[o] = m + 1;
        nesting[o] = level[size_t(k)];
        for (int i = first[size_t(k)]; i <= last[size_t(k)]; ++i, ++m) {
            types2[m] = types[i - 1];
            x2[m] = x[i - 1];
            y2[m] = y[i - 1];
        }
    }
    std::copy(types2, types2 + *n, types);
    std::copy(x2, x2 + *n, x);
    std::copy(y2, y2 + *n, y);
    *ncontours = count;
    *hmax = h;
    return 0;
}

int cn_close_open_contour(const int *first, int *last, int *end, int16_t *types, float *x,
                          float *y, const int *capacity, int *status)
{
    *status = 0;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    const int f = *first, l = *last;
    if (l <= f || (X[f] == X[l] && Y[f] == Y[l]))
        return 0;
    const int n = l - f + 1;
    // The contour grows by its n points reversed plus one closing point: 3 points become 7.
    if (*end + n + 1 > *capacity) {
        *status = 1;
        return 0;
    }
    T[l] = 13;
    // Runs from the end down, so no point is overwritten before it has moved.
    for (int i = *end; i > l; --i) {
        T[i + n + 1] = T[i];
        X[i + n + 1] = X[i];
        Y[i + n + 1] = Y[i];
    }
    for (int k = 0; k < n; ++k) {
        T[l + 1 + k] = T[l - k];
        X[l + 1 + k] = X[l - k];
        Y[l + 1 + k] = Y[l - k];
    }
    // This is the copy of the start point; left as 12 it would begin a second contour.
    T[l + n] = 13;
    T[l + n + 1] = 13;
    X[l + n + 1] = X[f];
    Y[l + n + 1] = Y[f];
    if (T[l + 1] == 12)
        T[l + 1] = 13;
    // Moves point i two units along (-uy, ux), the left normal of a to b: for a segment running
    // along +x, y grows by 2.
    auto leftOf = [&](int i, int a, int b) {
        float len, ux, uy;
        dirlen(&X[a], &Y[a], &X[b], &Y[b], &len, &ux, &uy);
        X[i] -= 2 * uy;
        Y[i] += 2 * ux;
    };
    leftOf(l, l - 1, l);
    leftOf(l + n, f, f + 1);
    *last = l + n + 1;
    *end += n + 1;
    return 0;
}
