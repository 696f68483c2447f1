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

namespace {

constexpr int kListCapacity = 1000;

int contourCount(const int16_t *types, int n)
{
    int c = 0;
    for (int i = 0; i < n; ++i)
        c += types[i] == 12;
    return c;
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
    HlWork &w = hl_work();
    w.BOOLMODE = *mode;
    w.PERIOD = 1;
    const float frame[6] = {0, 0, 0, 0, 0, 0};
    int n1 = *split - *first, n2 = p->n - *split + 1, role = 1, st = 0;
    const int at = *first - 1;
    hl_load_operand(&role, &n1, frame, p->t + at, p->x + at, p->y + at, p->tx + at, p->ty + at,
                    p->tw + at, p->cdx + at, p->cdy + at, p->clen + at, &st);
    if (st != 0) {
        *status = 20;
        return 0;
    }
    role = 2;
    const int at2 = *split - 1;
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
        // A tangent point between straight neighbours is a corner.
        for (int i = f + 1; i < l; ++i) {
            const int a = T[i - 1], b = T[i + 1];
            if (T[i] == 15 && (a == 15 || a == 13) && (b == 15 || b == 13))
                T[i] = 13;
        }
        // Points on a straight line between their neighbours go. An open
        // contour keeps its points: closing it onto its last point would
        // move its start.
        const bool closed = X[f] == X[l] && Y[f] == Y[l];
        if (l - f > 2 && closed) {
            const float limit = cn_common().straight;
            for (int i = f + 1; i < l && l - f > 2;) {
                const int a = i - 1, b = i + 1;
                if (T[i] == 14 || T[a] == 14 || T[b] == 14) {
                    ++i;
                    continue;
                }
                const float dx = X[b] - X[a], dy = Y[b] - Y[a], L = std::hypot(dx, dy);
                if (!(L > 0)) {
                    ++i;
                    continue;
                }
                const float ux = dx / L, uy = dy / L;
                const float ex = X[b] - X[i], ey = Y[b] - Y[i];
                const float e = ex * uy - ey * ux, v = ex * ux + ey * uy;
                if (std::fabs(e) <= limit && v > 5.0f && v < L) {
                    const int at = i - 1, one = 1;
                    deletepoints(&at, &one, n, types, x, y);
                    --l;
                    continue;
                }
                ++i;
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
    CnCommon &cc = cn_common();
    cn_offset_contours(&p, &nc, table, tablecap, nesting, starts, status);
    if (*status != 0)
        return 0;
    if (cc.offx < 10 && cc.offy < 10) {
        const float kept = cc.arealimit;
        cc.arealimit = 100;
        int st;
        cn_drop_small(types, x, y, &p.n, &st);
        cc.arealimit = kept;
    }
    if (cc.merge == 1 || cc.merge > 3) {
        *status = 0;
        if (*nomerge == 0) {
            // Nesting and starts of the contours as the offsets left them.
            cn_table_nesting(types, x, y, &p.n, table, tablecap, status);
            int m = 0;
            if (*status == 0)
                contourcount(table, &m, &np);
            if (m > kListCapacity)
                *status = 17;
            for (int k = 1; k <= m && *status == 0; ++k) {
                int s, f, l, st;
                zr4poi(table, &k, &s, &nesting[k - 1], &f, &l, &st);
                starts[k - 1] = f;
            }
            if (*status == 0)
                cn_merge(&p, &m, nesting, starts, status);
        }
        if (*status != 0 || p.n == 0) {
            header[7] = float(p.n);
            if (*status == 0)
                *status = 1;
            return 0;
        }
        cn_finish(&p.n, types, x, y);
    }
    if (p.n == 0)
        *status = 1;
    header[7] = float(p.n);
    return 0;
}
