#include "tdiscondriver.h"

#include "cutorientation.h"

#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbtangentmark.h"
#include "tdiscprepare.h"
#include "callblocks.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using Work = CallBlocks<24>;

// The 1-based number of the last on-curve BE point (13) at (x, y), 0 when
// there is none.
int beTwin(const int16_t *t, const float *x, const float *y, int n, float px, float py)
{
    int found = 0;
    for (int i = 0; i < n; ++i)
        if (t[i] == 13 && x[i] == px && y[i] == py)
            found = i + 1;
    return found;
}

bool closedContour(const int16_t *table, int c, const float *x, const float *y, int n)
{
    int sense = 0, nesting = 0, f = 0, l = 0, st = 0;
    zr4poi(table, &c, &sense, &nesting, &f, &l, &st);
    return st == 0 && f >= 1 && l <= n && l - f >= 3 && x[f - 1] == x[l - 1] && y[f - 1] == y[l - 1];
}

int cutQq(int *count, int16_t *types, float *xs, float *ys, int capacity, int p, int q, int pc,
          int qc, int overlap, int sel)
{
    const int n = *count;
    // Every implied on-curve point of a QQ contour becomes a BE point of
    // its own, so the cubic form may need more than twice the points; the
    // conversion back from the cut's ZR form works within the room it is
    // given, which a cut that adds curves may need up to the caller's.
    const long wl = 3L * std::max(n, capacity) + 64;
    Work mem;
    const int w = int(std::min<long>(wl, 1L << 24));
    int16_t *bt = mem.get<int16_t>(w), *ct = mem.get<int16_t>(w), *ot = mem.get<int16_t>(capacity);
    float *bx = mem.get<float>(w), *by = mem.get<float>(w), *cx = mem.get<float>(w),
          *cy = mem.get<float>(w), *ox = mem.get<float>(capacity), *oy = mem.get<float>(capacity);
    int16_t *table = mem.get<int16_t>(kTdiscTableWords);
    if (mem.failed)
        return 1;
    int bn = 0;
    if (qqtobe_points(types, xs, ys, &n, bt, bx, by, &bn, &w) != 0 || bn < 2)
        return 1;
    const int words = kTdiscTableWords;
    int st = 0;
    fkhzr_(bt, bx, by, &bn, table, &words, &st);
    if (st != 0)
        return 1;
    // A chosen point without an on-curve twin (a control point nearest to
    // the click) cannot be cut at.
    const int bp = beTwin(bt, bx, by, bn, xs[p - 1], ys[p - 1]);
    const int bq = beTwin(bt, bx, by, bn, xs[q - 1], ys[q - 1]);
    if (bp == 0 || bq == 0)
        return 1;
    std::memcpy(ct, bt, sizeof(int16_t) * size_t(bn));
    std::memcpy(cx, bx, sizeof(float) * size_t(bn));
    std::memcpy(cy, by, sizeof(float) * size_t(bn));
    int cn = bn, nc = rwbContourTotal(table);
    discosubprepare(&w, table, ct, cx, cy, &cn, &nc, &sel, &overlap, &bp, &bq, &pc, &qc, &st);
    if (st != 0)
        return 1;
    int on = 0;
    if (backtoqq(&cn, ct, cx, cy, &n, types, xs, ys, &bn, bt, bx, by, &on, ot, ox, oy,
                 &capacity) != 0 || on < 2 || on > capacity)
        return 1;
    // An extension lies over the other part; by the table's sampled
    // nesting it could pass for a hole in it.
    orientcutcontours(&on, ot, ox, oy, words, &st);
    if (st != 0)
        return 1;
    std::memcpy(types, ot, sizeof(int16_t) * size_t(on));
    std::memcpy(xs, ox, sizeof(float) * size_t(on));
    std::memcpy(ys, oy, sizeof(float) * size_t(on));
    *count = on;
    return 0;
}

int cutZr(int *count, int16_t *types, float *xs, float *ys, int capacity, const int16_t *table,
          int p, int q, int pc, int qc, int overlap, int sel)
{
    Work mem;
    int *ends = mem.get<int>(kTdiscContours), *senses = mem.get<int>(kTdiscContours);
    int *flags = mem.get<int>(kTdiscContours);
    float *mnx = mem.get<float>(kTdiscContours), *mxx = mem.get<float>(kTdiscContours);
    float *mny = mem.get<float>(kTdiscContours), *mxy = mem.get<float>(kTdiscContours);
    // The kernel keeps its scratch behind the input points: a copy with
    // the caller's capacity keeps the caller's arrays as they were.
    int16_t *zt = mem.get<int16_t>(capacity + 1), *rt = mem.get<int16_t>(capacity + 1);
    float *zx = mem.get<float>(capacity + 1), *zy = mem.get<float>(capacity + 1);
    float *rx = mem.get<float>(capacity + 1), *ry = mem.get<float>(capacity + 1);
    float *f[6];
    for (auto &a : f)
        a = mem.get<float>(capacity + 1);
    if (mem.failed)
        return 1;
    int nc = 0, st = 0;
    tdisc_contourdata(table, types, xs, ys, &nc, ends, senses, flags, mnx, mxx, mny, mxy, &st);
    if (st != 0)
        return 1;
    std::memcpy(zt, types, sizeof(int16_t) * size_t(*count));
    std::memcpy(zx, xs, sizeof(float) * size_t(*count));
    std::memcpy(zy, ys, sizeof(float) * size_t(*count));
    int rn = *count;
    discosub_(&capacity, ends, senses, flags, mnx, mxx, mny, mxy, zt, rt, zx, rx, zy, ry, f[0],
              f[1], f[2], f[3], f[4], f[5], &rn, &nc, &sel, &overlap, &p, &q, &pc, &qc, &st);
    if (st != 0) {
        std::printf("status discosubprepare = %d\n", st);
        return 1;
    }
    std::memcpy(types, rt, sizeof(int16_t) * size_t(rn));
    std::memcpy(xs, rx, sizeof(float) * size_t(rn));
    std::memcpy(ys, ry, sizeof(float) * size_t(rn));
    *count = rn;
    return 0;
}

int cutBe(int *count, int16_t *types, float *xs, float *ys, int capacity, int16_t *table, int p,
          int q, int pc, int qc, int overlap, int sel)
{
    int nc = rwbContourTotal(table), st = 0;
    discosubprepare(&capacity, table, types, xs, ys, count, &nc, &sel, &overlap, &p, &q, &pc,
                    &qc, &st);
    if (st != 0) {
        std::printf("status discosubprepare = %d\n", st);
        return 1;
    }
    const int words = kTdiscTableWords;
    fkhzr_(types, xs, ys, count, table, &words, &st);
    if (st == 0)
        marktangents(types, xs, ys, table);
    return 0;
}

} // namespace

int pivra_tdisconnector(int format, const float *x, const float *y, int *count, int16_t *types,
                        float *xs, float *ys, int capacity, const int32_t *selected, int overlap,
                        int unit)
{
    return tdisconnector_selecting(kTdiscSelector, format, x, y, count, types, xs, ys, capacity,
                                   selected, overlap, unit);
}

int tdisconnector_selecting(int selector, int format, const float *x, const float *y, int *count,
                            int16_t *types, float *xs, float *ys, int capacity,
                            const int32_t *selected, int overlap, int unit)
{
    (void)unit;
    if (!x || !y || !count || !types || !xs || !ys || *count < 2 || *count > capacity)
        return 1;
    const int n = *count;
    Work mem;
    int16_t *table = mem.get<int16_t>(kTdiscTableWords);
    if (!table)
        return 1;
    const int words = kTdiscTableWords;
    int st = 0;
    fkhzr_(types, xs, ys, &n, table, &words, &st);
    if (st != 0)
        return 1;
    int chosen = 0, pick[2] = {0, 0}, pickContour[2] = {0, 0}, contour = -1;
    for (int i = 0; i < n && selected; ++i) {
        if (types[i] == 12)
            ++contour;
        if (selected[i] == 0)
            continue;
        if (types[i] == 14)
            return 2;
        if (types[i] != 13 && types[i] != 15)
            continue;
        if (chosen == 2) {
            chosen = 3;
            break;
        }
        pick[chosen] = i;
        pickContour[chosen] = std::max(contour, 0);
        ++chosen;
    }
    if (chosen == 0) {
        float d1 = 0, d2 = 0;
        if (nearesttwopoints(&n, types, xs, ys, x, y, &pick[0], &pick[1], &pickContour[0],
                             &pickContour[1], &d1, &d2) != 0)
            return 1;
    } else if (chosen != 2) {
        return 2;
    }
    const int p = pick[0] + 1, q = pick[1] + 1, pc = pickContour[0] + 1, qc = pickContour[1] + 1;
    // The kernel walks closed contours only: an open one (its last point
    // not on its first) is not cut.
    if (!closedContour(table, pc, xs, ys, n) || !closedContour(table, qc, xs, ys, n))
        return 1;
    switch (format) {
    case 4:
        return cutQq(count, types, xs, ys, capacity, p, q, pc, qc, overlap, selector);
    case 1:
        return cutZr(count, types, xs, ys, capacity, table, p, q, pc, qc, overlap, selector);
    default:
        return cutBe(count, types, xs, ys, capacity, table, p, q, pc, qc, overlap, selector);
    }
}
