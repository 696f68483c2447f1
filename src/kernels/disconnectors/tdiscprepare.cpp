/*
 * Takes a cut from the caller's BE outline to the kernel and back. discosubprepare converts the
 * outline to ZR form, finds the two chosen points there by position, and passes contour facts to
 * the discosub_ defined here. That one unpacks the selector, runs the kernel, tidies the cut
 * contours and appends the untouched ones. The result is converted back in separate arrays and
 * copied over the caller's outline only when every step has succeeded; until then status stays 1.
 * The contour table must match the points at each conversion, so it is rebuilt after the cut.
 */
#include "tdiscprepare.h"

#include "backtobe.h"
#include "betozr.h"
#include "collinear.h"
#include "rwbcontours.h"
#include "tdisconnector.h"
#include "callblocks.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using Blocks = CallBlocks<32>;

// Moves the start of the closed contour f..l (P(l) repeats P(f), the start's
// own type kept at l) to its first corner; nothing when it starts at one or
// has none.
void restartAtCorner(int f, int l, int16_t *types, float *x, float *y)
{
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    if (l - f < 3 || T[l] == 13)
        return;
    int k = 0;
    for (int i = f + 1; i < l && k == 0; ++i)
        if (T[i] == 13)
            k = i;
    if (k == 0)
        return;
    // The start's own type comes back from the closing point before the turn, so no 12 is moved
    // inside the contour. With points 1 .. 5 and the corner at 3, the order becomes 3, 4, 1, 2,
    // and point 5 repeats the new start.
    T[f] = T[l];
    std::rotate(types + f - 1, types + k - 1, types + l - 1);
    std::rotate(x + f - 1, x + k - 1, x + l - 1);
    std::rotate(y + f - 1, y + k - 1, y + l - 1);
    T[l] = T[f];
    X[l] = X[f];
    Y[l] = Y[f];
    T[f] = 12;
}

int contourStart(const int *ends, int k) { return k == 0 ? 1 : ends[k - 1] + 1; }

} // namespace

// Finds the nearest point, then the nearest at another position, since a closing point repeats its
// start and could otherwise come second. Indices and contours count from 0, and ties go to the
// earlier point. With no points, or all at one place, it returns 1 and leaves the outputs alone.
int nearesttwopoints(const int *count, const int16_t *types, const float *xs, const float *ys,
                     const float *x, const float *y, int *first, int *second, int *firstContour,
                     int *secondContour, float *firstDistance, float *secondDistance)
{
    const int n = *count;
    int best = -1, bestContour = 0, contour = -1;
    float bestD = 0;
    for (int i = 0; i < n; ++i) {
        if (types[i] == 12)
            ++contour;
        const float dx = xs[i] - *x, dy = ys[i] - *y, d = dx * dx + dy * dy;
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
            bestContour = std::max(contour, 0);
        }
    }
    if (best < 0 || !(bestD == bestD))
        return 1;
    int next = -1, nextContour = 0;
    float nextD = 0;
    contour = -1;
    for (int i = 0; i < n; ++i) {
        if (types[i] == 12)
            ++contour;
        if (xs[i] == xs[best] && ys[i] == ys[best])
            continue;
        const float dx = xs[i] - *x, dy = ys[i] - *y, d = dx * dx + dy * dy;
        if (next < 0 || d < nextD) {
            next = i;
            nextD = d;
            nextContour = std::max(contour, 0);
        }
    }
    if (next < 0)
        return 1;
    *first = best;
    *second = next;
    *firstContour = bestContour;
    *secondContour = nextContour;
    *firstDistance = std::sqrt(bestD);
    *secondDistance = std::sqrt(nextD);
    return 0;
}

// Each contour must begin right after the one before, because the kernel derives starts from ends
// alone. When status stays 1 the arrays may be partly filled.
int tdisc_contourdata(const int16_t *table, const int16_t *types, const float *xs,
                      const float *ys, int *ncontours, int *ends, int *senses, int *flags,
                      float *minx, float *maxx, float *miny, float *maxy, int *status)
{
    *status = 1;
    const int nc = rwbContourTotal(table);
    if (nc < 1 || nc > kTdiscContours)
        return 0;
    for (int c = 1; c <= nc; ++c) {
        int sense = 0, nesting = 0, f = 0, l = 0, st = 0;
        zr4poi(table, &c, &sense, &nesting, &f, &l, &st);
        if (st != 0 || f < 1 || l < f || (c > 1 && f != ends[c - 2] + 1))
            return 0;
        float s = 0;
        int ss = 0;
        contoursense(types, xs, ys, &f, &l, &s, &ss);
        ends[c - 1] = l;
        senses[c - 1] = ss == 0 ? int(std::lround(s)) : 0;
        flags[c - 1] = 1;
        const int len = l - f + 1;
        minmax(types + f - 1, xs + f - 1, &len, &minx[c - 1], &maxx[c - 1]);
        minmax(types + f - 1, ys + f - 1, &len, &miny[c - 1], &maxy[c - 1]);
    }
    *ncontours = nc;
    *status = 0;
    return 0;
}

int discosub_(const int *capacity, const int *ends, const int *senses, const int *flags,
              float *minx, float *maxx, float *miny, float *maxy, int16_t *types,
              int16_t *rtypes, float *xs, float *rxs, float *ys, float *rys, float *f1, float *f2,
              float *f3, float *f4, float *f5, float *f6, int *count, const int *ncontours,
              const int *selector, const int *overlap, const int *first, const int *second,
              const int *firstContour, const int *secondContour, int *status)
{
    (void)senses;
    (void)firstContour;
    (void)secondContour;
    const int nc = *ncontours, n = *count;
    Blocks mem;
    float *box = mem.get<float>(4L * std::max(nc, 1));
    TdiscWork w{types, xs, ys, {f1, f2, f3, f4, f5, f6}, *capacity, n, nc, ends,
                reinterpret_cast<float(*)[4]>(box), flags, rtypes, rxs, rys, 0, 0, 0};
    // A refusal still fills the output with the source points, so an outline comes back along with
    // the code.
    auto wholeInput = [&](int code) {
        w.on = 0;
        discosub_range(&w, 1, std::min(n, w.capacity));
        *count = w.on;
        *status = code;
        return 0;
    };
    if (!box || nc < 1 || n < 2 || n > *capacity || ends[nc - 1] != n)
        return wholeInput(-3);
    // The low 12 bits are the mode and the rest picks the kernel: 0x1148 is 4096 with mode 0x148,
    // and 8192 + 250 is the curve kernel with a share of 0.25. With 0 above, the overlap is 0 and
    // plain edges close both sides.
    const int upper = *selector & ~4095;
    TdiscCall call{};
    call.w = &w;
    call.mode = *selector & 4095;
    call.overlap = upper == 0 ? 0 : *overlap;
    call.a = *first;
    call.b = *second;
    if (upper != 0 && upper != 4096 && upper != 8192)
        return wholeInput(-128);
    call.curves = upper == 8192;
    int st = 0;
    discosub_(&call, &st);
    if (st < 0)
        return wholeInput(st);
    // A cut contour ends before the next 12. The following start is taken from l after
    // dropcollinear, which receives l and the point count by address.
    for (int s = 1; s <= w.on;) {
        int l = s + 1;
        while (l <= w.on && rtypes[l - 1] != 12)
            ++l;
        --l;
        restartAtCorner(s, l, rtypes, rxs, rys);
        dropcollinear(&w.on, &s, &l, rtypes, rxs, rys);
        s = l + 1;
    }
    // Uncut contours go behind the cut ones, so the contour order can change. The kernel has set
    // ca and cb, which count from 1.
    for (int k = 0; k < nc; ++k) {
        if (k + 1 == call.ca || k + 1 == call.cb)
            continue;
        if (discosub_range(&w, contourStart(ends, k), ends[k]) != 0)
            return wholeInput(-3);
    }
    for (int k = 0; k < nc; ++k) {
        minx[k] = box[4 * k];
        maxx[k] = box[4 * k + 1];
        miny[k] = box[4 * k + 2];
        maxy[k] = box[4 * k + 3];
    }
    *count = w.on;
    *status = 0;
    return 0;
}

int discosubprepare(const int *capacity, const int16_t *table, int16_t *types, float *xs,
                    float *ys, int *count, const int *ncontours, const int *selector,
                    const int *overlap, const int *first, const int *second,
                    const int *firstContour, const int *secondContour, int *status)
{
    (void)ncontours;
    *status = 1;
    const int n = *count, cap = *capacity;
    if (n < 2 || n > cap || *first < 1 || *first > n || *second < 1 || *second > n)
        return 0;
    // The sampled ZR form holds many more points than the BE outline; only
    // the BE result has to fit in the caller's arrays.
    const int zcap = int(std::min<long>(std::max<long>(cap, 24L * n + 4000), 4000000L));
    Blocks mem;
    float *f[6];
    for (auto &a : f)
        a = mem.get<float>(zcap + 1);
    int16_t *zt = mem.get<int16_t>(zcap + 1), *rt = mem.get<int16_t>(zcap + 1);
    float *zx = mem.get<float>(zcap + 1), *zy = mem.get<float>(zcap + 1);
    float *rx = mem.get<float>(zcap + 1), *ry = mem.get<float>(zcap + 1);
    int *ends = mem.get<int>(kTdiscContours), *senses = mem.get<int>(kTdiscContours);
    int *flags = mem.get<int>(kTdiscContours);
    float *mnx = mem.get<float>(kTdiscContours), *mxx = mem.get<float>(kTdiscContours);
    float *mny = mem.get<float>(kTdiscContours), *mxy = mem.get<float>(kTdiscContours);
    int16_t *ztable = mem.get<int16_t>(kTdiscZrTable);
    int16_t *bt = mem.get<int16_t>(cap + 1);
    float *bx = mem.get<float>(cap + 1), *by = mem.get<float>(cap + 1);
    if (mem.failed) {
        std::printf("discosubprepare: not enough memory.");
        return 0;
    }
    const float one = 1.0f;
    int zn = 0, st = 0;
    betozrnostpcor_(table, &one, types, xs, ys, zt, zx, zy, &zcap, &zn, &st);
    if (st != 0) {
        std::printf("discosubprepare: bad status betozrnostpcor_ %d\n", st);
        return 0;
    }
    // The match is exact, so the conversion at scale 1 must have kept both points. The last match
    // counts; for a contour's start that can be the closing point, which the kernel treats as the
    // start.
    int zp = 0, zq = 0;
    for (int i = 1; i <= zn; ++i) {
        if (zx[i - 1] == xs[*first - 1] && zy[i - 1] == ys[*first - 1])
            zp = i;
        if (zx[i - 1] == xs[*second - 1] && zy[i - 1] == ys[*second - 1])
            zq = i;
    }
    if (zp == 0 || zq == 0) {
        std::printf("cannot find digs in zr format !");
        return 0;
    }
    const int tcap = kTdiscZrTable;
    fkhzr_(zt, zx, zy, &zn, ztable, &tcap, &st);
    int nc = 0;
    if (st == 0)
        tdisc_contourdata(ztable, zt, zx, zy, &nc, ends, senses, flags, mnx, mxx, mny, mxy, &st);
    if (st != 0) {
        std::printf("discosubprepare: bad status fkhzr_ %d\n", st);
        return 0;
    }
    // Goes in as the source count and comes back as the result's.
    int rn = zn;
    discosub_(&zcap, ends, senses, flags, mnx, mxx, mny, mxy, zt, rt, zx, rx, zy, ry, f[0], f[1],
              f[2], f[3], f[4], f[5], &rn, &nc, selector, overlap, &zp, &zq, firstContour,
              secondContour, &st);
    if (st != 0) {
        std::printf("discosubprepare: bad status discosub_ %d\n", st);
        return 0;
    }
    // The cut has changed the contours, so the old table no longer describes them.
    fkhzr_(rt, rx, ry, &rn, ztable, &tcap, &st);
    if (st != 0) {
        std::printf("discosubprepare: bad status fkhzr_ %d\n", st);
        return 0;
    }
    const float tol = 10.0f;
    int bn = 0;
    backtobe_(&rn, ztable, rt, rx, ry, table, types, xs, ys, count, bt, bx, by, &cap, &bn, f[0],
              f[1], f[2], f[3], f[4], f[5], &tol, &st);
    if (st != 0 || bn < 2 || bn > cap) {
        std::printf("discosubprepare: bad status backtobe_ %d\n", st);
        return 0;
    }
    std::memcpy(types, bt, sizeof(int16_t) * size_t(bn));
    std::memcpy(xs, bx, sizeof(float) * size_t(bn));
    std::memcpy(ys, by, sizeof(float) * size_t(bn));
    *count = bn;
    *status = 0;
    return 0;
}
