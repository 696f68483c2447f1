// One Contouring pass over ZR contours: offset and clean-up of every
// contour, removal of tiny contours, the merge of the offset contours
// through the hidden-lines core, and the finishing steps.
#include "contouring.h"

#include "hiddenlines.h"
#include "rwbcontours.h"
#include "rwbkernels.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kListCapacity = 1000;

int typeRank(int16_t t)
{
    return t == 13 ? 3 : t == 15 ? 2 : t == 14 ? 1 : 0;
}

// The points from first on in whole units, as the core writes its result:
// operands a fraction of a unit apart would otherwise stay apart here and
// overlap once written, and a clean-up of the result would unite them. A
// point that lands on the one before it goes, its stronger type kept; split
// follows the points that go before it.
void roundOperands(CnPts *p, int first, int &split)
{
    for (int i = first; i <= p->n; ++i) {
        // Adding 0 turns a rounded -0 into 0.
        p->x[i - 1] = std::round(p->x[i - 1]) + 0.0f;
        p->y[i - 1] = std::round(p->y[i - 1]) + 0.0f;
    }
    for (int i = first + 1; i <= p->n;) {
        int16_t &before = p->t[i - 2];
        const int16_t t = p->t[i - 1];
        if (t == 12 || p->x[i - 1] != p->x[i - 2] || p->y[i - 1] != p->y[i - 2]) {
            ++i;
            continue;
        }
        if (before != 12 && typeRank(t) > typeRank(before))
            before = t;
        const int at = i - 1, one = 1;
        cn_delete_points(p, &at, &one);
        if (i < split)
            --split;
    }
}

} // namespace

int cn_drop_small(int16_t *types, float *x, float *y, int *n, int *status)
{
    *status = 0;
    const float limit = cn_common().arealimit;
    int pos = 0;
    for (;;) {
        int first, last;
        cn_next_contour(&pos, n, types, &first, &last);
        if (first == 0)
            break;
        float area;
        int open;
        polyarea(x, y, &first, &last, &area, &open);
        if (open != 0) {
            *status = 1;
            pos = last;
            continue;
        }
        if (std::fabs(area) < limit) {
            const int at = first - 1, k = last - first + 1;
            deletepoints(&at, &k, n, types, x, y);
            pos = first - 1;
            continue;
        }
        pos = last;
    }
    return 0;
}

int cn_hl_merge_pair(const int *mode, CnPts *p, const int *first, const int *split, int *status)
{
    // Operand 1: first .. split - 1; operand 2: split .. n.
    *status = 0;
    int split2 = *split;
    roundOperands(p, *first, split2);
    HlWork &w = hl_work();
    w.BOOLMODE = *mode;
    w.PERIOD = 1;
    const float frame[6] = {0, 0, 0, 0, 0, 0};
    int n1 = split2 - *first, n2 = p->n - split2 + 1, role = 1, st = 0;
    const int at = *first - 1;
    hl_load_operand(&role, &n1, frame, p->t + at, p->x + at, p->y + at, p->tx + at, p->ty + at,
                    p->tw + at, p->cdx + at, p->cdy + at, p->clen + at, &st);
    if (st != 0) {
        *status = 20;
        return 0;
    }
    role = 2;
    const int at2 = split2 - 1;
    hl_load_operand(&role, &n2, frame, p->t + at2, p->x + at2, p->y + at2, p->tx + at2,
                    p->ty + at2, p->tw + at2, p->cdx + at2, p->cdy + at2, p->clen + at2, &st);
    if (st != 0) {
        *status = 20;
        return 0;
    }
    const int post = 1, capacity = p->cap - at;
    int count = 0;
    float outframe[6] = {0, 0, 0, 0, 0, 0};
    hl_merge(&post, &capacity, &count, outframe, p->t + at, p->x + at, p->y + at, &st);
    if (st != 0) {
        *status = 22;
        return 0;
    }
    p->n = at + count;
    return 0;
}

int cn_merge_outward(CnPts *p, const int *ncontours, const int *nesting, const int *starts,
                     int *status)
{
    *status = 0;
    const int nc = std::min(*ncontours, kListCapacity);
    const int mode = 3;
    {
        // From the last outer contour back: each one, with the holes that
        // follow it, is united with the union of everything after it.
        int remembered = 0;
        for (int k = nc; k >= 1; --k) {
            const int s = starts[k - 1];
            const int next = k < nc ? starts[k] : p->n + 1;
            if (s <= 0 || s == next || nesting[k - 1] % 2 != 0)
                continue;
            if (remembered == 0) {
                remembered = s;
                continue;
            }
            cn_hl_merge_pair(&mode, p, &s, &remembered, status);
            if (*status != 0)
                return 0;
            remembered = s;
        }
    }
    return 0;
}

int cn_merge_inward(CnPts *p, const int *ncontours, const int *nesting, const int *starts,
                    int *status)
{
    *status = 0;
    const int nc = std::min(*ncontours, kListCapacity);
    // Each outer contour minus the union of its holes, worked on at the end
    // of the arrays.
    for (int k = nc; k >= 1; --k) {
        const int s = starts[k - 1];
        if (s <= 0 || nesting[k - 1] % 2 != 0)
            continue;
        int holes = 0;
        while (k + holes + 1 <= nc && nesting[k + holes] % 2 != 0)
            ++holes;
        if (holes == 0)
            continue;
        const int end = k + holes < nc ? starts[k + holes] - 1 : p->n;
        const int size = end - s + 1, hole = starts[k] - s;
        auto toEnd = [&](auto *a) { std::rotate(a + s - 1, a + end, a + p->n); };
        toEnd(p->t);
        for (float *a : {p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy, p->clen})
            toEnd(a);
        const int g = p->n - size + 1; // the group's new start
        // The holes' starts in the moved group.
        int hs[kListCapacity];
        for (int j = 1; j <= holes; ++j)
            hs[j - 1] = g + starts[k + j - 1] - s;
        const int three = 3, one = 1;
        for (int j = holes - 1; j >= 1; --j) {
            cn_hl_merge_pair(&three, p, &hs[j - 1], &hs[j], status);
            if (*status != 0)
                return 0;
        }
        const int split = g + hole;
        cn_hl_merge_pair(&one, p, &g, &split, status);
        if (*status != 0)
            return 0;
    }
    return 0;
}

int cn_merge(CnPts *p, const int *ncontours, const int *nesting, const int *starts, int *status)
{
    if (cn_common().sign > 0)
        return cn_merge_outward(p, ncontours, nesting, starts, status);
    return cn_merge_inward(p, ncontours, nesting, starts, status);
}

int cn_finish(int *n, int16_t *types, float *x, float *y)
{
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    int pos = 0;
    for (;;) {
        int f, l;
        cn_next_contour(&pos, n, types, &f, &l);
        if (f == 0)
            break;
        // On a closed contour the start is a point like any other: its type
        // is its closing point's, its neighbours lie across the start.
        const bool closed = l - f > 2 && X[f] == X[l] && Y[f] == Y[l];
        auto type = [&](int i) -> int16_t & { return closed && i == f ? T[l] : T[i]; };
        auto before = [&](int i) { return closed && i == f ? l - 1 : i - 1; };
        // A tangent point between straight neighbours is a corner.
        for (int i = closed ? f : f + 1; i < l; ++i) {
            const int a = type(before(i)), b = type(i + 1);
            if (type(i) == 15 && (a == 15 || a == 13) && (b == 15 || b == 13))
                type(i) = 13;
        }
        // Points on a straight line between their neighbours go. An open
        // contour keeps its points: closing it onto its last point would
        // move its start.
        if (closed) {
            const float limit = cn_common().straight;
            auto straight = [&](int i) {
                const int a = before(i), b = i + 1;
                if (type(i) == 14 || type(a) == 14 || type(b) == 14)
                    return false;
                const float dx = X[b] - X[a], dy = Y[b] - Y[a], L = std::hypot(dx, dy);
                if (!(L > 0))
                    return false;
                const float ux = dx / L, uy = dy / L;
                const float ex = X[b] - X[i], ey = Y[b] - Y[i];
                const float e = ex * uy - ey * ux, v = ex * ux + ey * uy;
                if (std::fabs(e) <= limit && v > 5.0f && v < L)
                    return true;
                // A point within 5 units of the next that the overlap
                // removal's flat test takes as on the line: a later clean-up
                // through that removal would drop it, so it goes now.
                return std::fabs(e) <= kHlFlat && v >= 0 && v <= L;
            };
            // A point that goes leaves its neighbours with new neighbours of
            // their own, so the walk steps back and the start is looked at
            // until no point goes: a second finish then finds none.
            for (bool gone = true; gone;) {
                gone = false;
                for (int i = f + 1; i < l && l - f > 2;) {
                    if (!straight(i)) {
                        ++i;
                        continue;
                    }
                    const int at = i - 1, one = 1;
                    deletepoints(&at, &one, n, types, x, y);
                    --l;
                    gone = true;
                    if (i > f + 1)
                        --i;
                }
                // The start goes as well: the point after it starts the
                // contour and its type moves to the closing point.
                while (l - f > 2 && straight(f)) {
                    const int16_t next = T[f + 1];
                    const int at = f - 1, one = 1;
                    deletepoints(&at, &one, n, types, x, y);
                    --l;
                    T[f] = 12;
                    T[l] = next;
                    X[l] = X[f];
                    Y[l] = Y[f];
                    gone = true;
                }
            }
            X[f] = X[l];
            Y[f] = Y[l];
            cn_restart(&f, &l, types, x, y);
        }
        pos = l;
    }
    int st;
    cn_drop_small(types, x, y, n, &st);
    return 0;
}

int cn_drop_small_ranges(CnPts *p, CnRange *ranges, int *nr, float limit)
{
    // From the last range back, so that only ranges already done move.
    for (int r = *nr - 1; r >= 0; --r) {
        CnRange &g = ranges[r];
        int pos = g.first - 1;
        for (;;) {
            int first, last;
            const int end = g.last;
            cn_next_contour(&pos, &end, p->t, &first, &last);
            if (first == 0)
                break;
            float area;
            int open;
            polyarea(p->x, p->y, &first, &last, &area, &open);
            if (open == 0 && std::fabs(area) < limit) {
                const int at = first - 1, k = last - first + 1;
                cn_delete_points(p, &at, &k);
                g.last -= k;
                for (int q = r + 1; q < *nr; ++q) {
                    ranges[q].first -= k;
                    ranges[q].last -= k;
                }
                pos = first - 1;
                continue;
            }
            pos = last;
        }
    }
    return 0;
}

int cn_hole_parents(const int16_t *table, const float *x, const float *y, const int *nc,
                    const int *nesting, int *parent)
{
    const int n = *nc;
    for (int k = 1; k <= n; ++k) {
        parent[k - 1] = -1;
        if (nesting[k - 1] % 2 == 0)
            continue;
        int s, ne, f, l, st;
        zr4poi(table, &k, &s, &ne, &f, &l, &st);
        if (st != 0 || l - f < 2)
            continue;
        const int points = l - f, samples = std::min(20, points);
        const double stride = double(points - 1) / std::max(1, samples - 1);
        int best = 0;
        for (int j = 1; j <= n; ++j) {
            if (j == k || nesting[j - 1] != nesting[k - 1] - 1)
                continue;
            int sj, nj, fj, lj;
            zr4poi(table, &j, &sj, &nj, &fj, &lj, &st);
            if (st != 0 || lj - fj < 2 || x[fj - 1] != x[lj - 1] || y[fj - 1] != y[lj - 1])
                continue;
            int inside = 0;
            for (int v = 0; v < samples; ++v) {
                const int at = f + int(std::lround(v * stride));
                int r = 1;
                windcount(x, y, &fj, &lj, &x[at - 1], &y[at - 1], &r);
                inside += r != 1;
            }
            if (inside > samples / 2 && inside > best) {
                best = inside;
                parent[k - 1] = j - 1;
            }
        }
    }
    return 0;
}

int cn_merge_ranges(CnPts *p, CnRange *ranges, int *nr, int *nesting, int *starts, int *m)
{
    *m = 0;
    auto present = [&](int id) {
        for (int q = 0; q < *nr; ++q)
            if (ranges[q].id == id)
                return q;
        return -1;
    };
    auto empty = [](const CnRange &g) { return g.last < g.first; };
    // When the ink shrinks, the holes of an outer contour that vanished
    // have nothing left to cut: they go with it.
    const bool shrinking = cn_common().sign < 0;
    for (int r = *nr - 1; r >= 0; --r) {
        CnRange &g = ranges[r];
        bool drop = empty(g);
        if (!drop && shrinking && g.merge && g.parent >= 0) {
            const int q = present(g.parent);
            drop = q >= 0 && empty(ranges[q]);
        }
        if (!drop)
            continue;
        const int at = g.first - 1, k = g.last - g.first + 1;
        if (k > 0)
            cn_delete_points(p, &at, &k);
        for (int q = r + 1; q < *nr; ++q) {
            ranges[q].first -= k;
            ranges[q].last -= k;
        }
        // Kept as an empty range until the walk is done: a hole before
        // its parent still finds it.
        g.last = g.first - 1;
    }
    int kept = 0;
    for (int r = 0; r < *nr; ++r)
        if (!empty(ranges[r]))
            ranges[kept++] = ranges[r];
    *nr = kept;
    if (*nr == 0)
        return 0;
    // The new order: contours that stay as they were first, out of the
    // merge; then every outer contour followed by its holes, wherever the
    // outline had put them.
    auto *order = static_cast<int *>(zovmalloc(int(sizeof(int)) * *nr));
    if (!order)
        return 1;
    int no = 0;
    for (int r = 0; r < *nr; ++r)
        if (!ranges[r].merge)
            order[no++] = r;
    for (int r = 0; r < *nr; ++r) {
        const CnRange &g = ranges[r];
        if (!g.merge)
            continue;
        const int q = g.parent >= 0 ? present(g.parent) : -1;
        if (q >= 0 && ranges[q].merge && ranges[q].nesting % 2 == 0)
            continue; // placed with its parent
        order[no++] = r;
        if (g.nesting % 2 != 0)
            continue;
        for (int h = 0; h < *nr; ++h)
            if (ranges[h].merge && ranges[h].parent == g.id)
                order[no++] = h;
    }
    const int total = p->n;
    const int bytes = total * int(sizeof(int16_t) + 8 * sizeof(float));
    auto *tmp = static_cast<char *>(zovmalloc(std::max(bytes, 1)));
    if (!tmp) {
        zovfree(&order);
        return 1;
    }
    auto *tt = reinterpret_cast<float *>(tmp);
    float *arrays[8] = {p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy, p->clen};
    auto *types = reinterpret_cast<int16_t *>(tt + 8 * total);
    int w = 0;
    static CnRange moved[kListCapacity];
    for (int o = 0; o < no; ++o) {
        const CnRange &g = ranges[order[o]];
        const int len = g.last - g.first + 1;
        for (int a = 0; a < 8; ++a)
            std::memcpy(tt + a * total + w, arrays[a] + g.first - 1, sizeof(float) * size_t(len));
        std::memcpy(types + w, p->t + g.first - 1, sizeof(int16_t) * size_t(len));
        moved[o] = g;
        moved[o].first = w + 1;
        moved[o].last = w + len;
        w += len;
    }
    for (int a = 0; a < 8; ++a)
        std::memcpy(arrays[a], tt + a * total, sizeof(float) * size_t(w));
    std::memcpy(p->t, types, sizeof(int16_t) * size_t(w));
    p->n = w;
    for (int o = 0; o < no; ++o) {
        ranges[o] = moved[o];
        if (ranges[o].merge) {
            nesting[*m] = ranges[o].nesting;
            starts[*m] = ranges[o].first;
            ++*m;
        }
    }
    *nr = no;
    zovfree(&tmp);
    zovfree(&order);
    return 0;
}

namespace {

// The merged pass result in the order the hidden-lines core writes an
// outline: each outer contour with what lies inside it, a family with
// filled islands from the deepest level out, each contour followed by its
// holes. The contours that stayed out of the merge come first otherwise,
// holes before their outer contour, and the next overlap removal would
// reorder them.
void orderFamilies(int n, int16_t *types, float *x, float *y)
{
    struct Range {
        int first, last;
    };
    std::vector<Range> rs;
    for (int pos = 0;;) {
        int f = 0, l = 0;
        cn_next_contour(&pos, &n, types, &f, &l);
        if (f == 0)
            break;
        rs.push_back({f, l});
        pos = l;
    }
    const int nc = int(rs.size());
    if (nc < 2 || nc > 1000)
        return;
    auto closed = [&](const Range &r) {
        return r.last - r.first >= 3 && x[r.first - 1] == x[r.last - 1] && y[r.first - 1] == y[r.last - 1];
    };
    // j encloses k when more than half of k's samples lie inside j.
    std::vector<std::vector<char>> in(size_t(nc), std::vector<char>(size_t(nc), 0));
    std::vector<int> nest(size_t(nc), 0), parent(size_t(nc), -1), top(size_t(nc), -1);
    for (int k = 0; k < nc; ++k) {
        if (!closed(rs[size_t(k)]))
            continue;
        const int pts = rs[size_t(k)].last - rs[size_t(k)].first, samples = std::min(20, pts);
        for (int j = 0; j < nc; ++j) {
            if (j == k || !closed(rs[size_t(j)]))
                continue;
            int inside = 0;
            for (int v = 0; v < samples; ++v) {
                const int at = rs[size_t(k)].first + v * pts / samples;
                int r = 1;
                windcount(x, y, &rs[size_t(j)].first, &rs[size_t(j)].last, &x[at - 1], &y[at - 1], &r);
                inside += r != 1;
            }
            if (inside > samples / 2) {
                in[size_t(k)][size_t(j)] = 1;
                ++nest[size_t(k)];
            }
        }
    }
    for (int k = 0; k < nc; ++k)
        for (int j = 0; j < nc && parent[size_t(k)] < 0; ++j)
            if (in[size_t(k)][size_t(j)] && nest[size_t(j)] == nest[size_t(k)] - 1)
                parent[size_t(k)] = j;
    for (int k = 0; k < nc; ++k) {
        int t = k;
        for (int steps = 0; parent[size_t(t)] >= 0 && steps < nc; ++steps)
            t = parent[size_t(t)];
        top[size_t(k)] = nest[size_t(t)] == 0 ? t : -1;
    }
    std::vector<int> order;
    std::vector<char> placed(size_t(nc), 0);
    auto put = [&](int e) {
        if (!placed[size_t(e)]) {
            placed[size_t(e)] = 1;
            order.push_back(e);
        }
    };
    for (int t = 0; t < nc; ++t) {
        if (nest[size_t(t)] != 0 || top[size_t(t)] != t)
            continue;
        int m = 0;
        for (int e = 0; e < nc; ++e)
            if (top[size_t(e)] == t)
                m = std::max(m, nest[size_t(e)]);
        if (m < 2) {
            put(t);
            for (int e = 0; e < nc; ++e)
                if (top[size_t(e)] == t)
                    put(e);
            continue;
        }
        for (int v = m - m % 2; v >= 0; v -= 2)
            for (int e = 0; e < nc; ++e) {
                if (top[size_t(e)] != t || nest[size_t(e)] != v)
                    continue;
                put(e);
                for (int h = 0; h < nc; ++h)
                    if (top[size_t(h)] == t && parent[size_t(h)] == e)
                        put(h);
            }
    }
    for (int k = 0; k < nc; ++k)
        put(k);
    // The core turns what it writes as the first outer contour turns, holes
    // the other way. A contour that stayed out of the merge, or a loop the
    // self-overlap removal left beside its contour, is turned so here: a
    // clean-up of the result would turn it.
    auto turn = [&](const Range &r) {
        double a = 0;
        for (int i = r.first; i < r.last; ++i)
            a += double(x[i - 1]) * y[i] - double(x[i]) * y[i - 1];
        return a > 0 ? 1 : a < 0 ? -1 : 0;
    };
    int outer = 0;
    for (size_t o = 0; o < order.size() && !outer; ++o)
        if (nest[size_t(order[o])] == 0 && closed(rs[size_t(order[o])]))
            outer = turn(rs[size_t(order[o])]);
    for (int k = 0; k < nc && outer; ++k) {
        const Range &r = rs[size_t(k)];
        const int want = nest[size_t(k)] % 2 == 0 ? outer : -outer, has = closed(r) ? turn(r) : 0;
        if (has != 0 && has != want) {
            std::reverse(types + r.first, types + r.last - 1);
            std::reverse(x + r.first, x + r.last - 1);
            std::reverse(y + r.first, y + r.last - 1);
        }
    }
    bool same = true;
    for (int k = 0; k < nc && same; ++k)
        same = order[size_t(k)] == k;
    if (same)
        return;
    const int start = rs[0].first;
    std::vector<int16_t> t2;
    std::vector<float> x2, y2;
    for (int k : order)
        for (int i = rs[size_t(k)].first; i <= rs[size_t(k)].last; ++i) {
            t2.push_back(types[i - 1]);
            x2.push_back(x[i - 1]);
            y2.push_back(y[i - 1]);
        }
    std::copy(t2.begin(), t2.end(), types + start - 1);
    std::copy(x2.begin(), x2.end(), x + start - 1);
    std::copy(y2.begin(), y2.end(), y + start - 1);
}

} // namespace

int cn_offset_all(int16_t *types, float *x, float *y, const int *cap, float *tx, float *ty,
                  float *tw, float *cdx, float *cdy, float *clen, int16_t *table,
                  const int *tablecap, float *header, const int *nomerge, int *status)
{
    *status = 0;
    const int half = std::min(*cap / 2, 10000);
    const int n = int(header[7]);
    if (n > half || n < 0) {
        *status = 1;
        return 0;
    }
    CnPts p{types, x, y, tx, ty, tw, cdx, cdy, clen, *cap, n};
    int nc = 0, np = 0;
    contourcount(table, &nc, &np);
    if (nc > kListCapacity || np > n) {
        *status = 17;
        return 0;
    }
    static int nesting[kListCapacity], starts[kListCapacity];
    for (int k = 1; k <= nc; ++k) {
        int s, ne, f, l, st;
        zr4poi(table, &k, &s, &ne, &f, &l, &st);
        nesting[k - 1] = ne;
        starts[k - 1] = 0;
    }
    // Which outer contour holds each hole, while the contours are as given.
    static int parent[kListCapacity];
    cn_hole_parents(table, x, y, &nc, nesting, parent);
    CnCommon &cc = cn_common();
    cn_offset_contours(&p, &nc, table, tablecap, nesting, starts, status);
    if (*status != 0)
        return 0;
    // The range each contour's offset took, in the order of the points.
    static CnRange ranges[kListCapacity];
    // A contour of which nothing is left has an empty range.
    int nr = nc, next = p.n + 1;
    for (int k = nc; k >= 1; --k) {
        const int s = starts[k - 1];
        const int first = s != 0 ? std::abs(s) : next;
        ranges[k - 1] = {first, next - 1, nesting[k - 1], s >= 0, k - 1, parent[k - 1]};
        next = first;
    }
    if (cc.offx < 10 && cc.offy < 10)
        cn_drop_small_ranges(&p, ranges, &nr, 100);
    if (cc.merge == 1 || cc.merge > 3) {
        *status = 0;
        if (*nomerge == 0) {
            int m = 0;
            if (cn_merge_ranges(&p, ranges, &nr, nesting, starts, &m) != 0)
                *status = 100;
            else
                cn_merge(&p, &m, nesting, starts, status);
        }
        if (*status != 0 || p.n == 0) {
            header[7] = float(p.n);
            if (*status == 0)
                *status = 1;
            return 0;
        }
        cn_finish(&p.n, types, x, y);
        if (*nomerge == 0)
            orderFamilies(p.n, types, x, y);
    }
    if (p.n == 0)
        *status = 1;
    header[7] = float(p.n);
    return 0;
}
