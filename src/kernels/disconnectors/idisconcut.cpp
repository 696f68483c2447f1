/*
 * Cuts a ZR outline along the line A-B: two cut points are chosen or inserted, the outline is
 * rebuilt through them, and the marks at the cut ends become ordinary points. idiscon_c takes the
 * cut points from existing outline points or from the line's hits on the flagged contours, then
 * has idisc_orient split one contour or join two. Insertion moves point numbers, so the contour
 * ends are counted again before the cut points are assigned to contours, and the marks are cleared
 * only after the overlap step. The BE and QQ line cuts share one walk along a contour.
 */
#include "idisconcut.h"

#include "collinear.h"
#include "cutgeometry.h"
#include "idisconnector.h"
#include "lineservices.h"
#include "smalloutlineops.h"
#include "rwbgeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One straight segment i-j against the line, kept while there is room.
void straightCut(const float *x, const float *y, int i, int j, const float *x1, const float *y1,
                 const float *x2, const float *y2, float *xs, float *ys, int *ids, int room,
                 int *found)
{
    // Both flags begin at 1, the refusing value. A hit counts only when linecut reports a meeting
    // point and inbox then places it in the box spanned by i and j, which drops a meeting with the
    // segment's extension.
    float hx, hy;
    int st = 1, out = 1;
    linecut(&x[i], &y[i], &x[j], &y[j], x1, y1, x2, y2, &hx, &hy, &st);
    if (st == 0)
        inbox(&x[i], &y[i], &x[j], &y[j], &hx, &hy, &out);
    if (st == 0 && out == 0 && *found < room) {
        xs[*found] = hx;
        ys[*found] = hy;
        ids[*found] = i;
        ++*found;
    }
}

int segmentCuts(bool cubic, const int16_t *types, const float *x, const float *y,
                const int *first, const int *last, const float *x1, const float *y1,
                const float *x2, const float *y2, float *xs, float *ys, int *ids, const int *room,
                int *found, int *status)
{
    *found = 0;
    *status = 0;
    if (*last - *first <= 0) {
        *status = 1;
        return 0;
    }
    const int room0 = std::max(0, *room);
    for (int i = *first; i < *last;) {
        const int j = i + 1;
        const int need = cubic ? 3 : 2;
        if (types[j] == 14 && i + need <= *last && (!cubic || types[j + 1] == 14)) {
            const int before = *found;
            int st = 0;
            if (cubic)
                idisc_segcut_be(&x[i], &y[i], x1, y1, x2, y2, xs, ys, &room0, found, &st);
            else
                idisc_segcut_qq(&x[i], &y[i], x1, y1, x2, y2, xs, ys, &room0, found, &st);
            // The curve cutters append hits without knowing point numbers, so the new entries get
            // their segment's index here.
            for (int k = before; k < *found; ++k)
                ids[k] = i;
            i += need;
            continue;
        }
        // A lone control of a BE cubic, or one running past the range, is
        // passed over as the segment it cannot end.
        if (types[j] == 14) {
            ++i;
            continue;
        }
        straightCut(x, y, i, j, x1, y1, x2, y2, xs, ys, ids, room0, found);
        i = j;
    }
    // A line through a point shared by two segments can hit both of them there; such twins must
    // come out as one hit.
    if (*found > 1) {
        const float one = 1.0f;
        dropnear(ids, xs, ys, found, &one);
    }
    return 0;
}

// The ends rise, so the first one not below i belongs to i's contour: with ends 5 and 9, point 6
// gives 2. A point behind the last end gives 0.
int contourOfPoint(int i, int nc, const int *ends)
{
    for (int k = 1; k <= nc; ++k)
        if (i <= ends[k - 1])
            return k;
    return 0;
}

} // namespace

int contourlinecuts_be(const int16_t *types, const float *x, const float *y, const int *first,
                       const int *last, const float *x1, const float *y1, const float *x2,
                       const float *y2, float *xs, float *ys, int *ids, const int *room,
                       int *found, int *status)
{
    return segmentCuts(true, types, x, y, first, last, x1, y1, x2, y2, xs, ys, ids, room, found,
                       status);
}

int contourlinecuts_qq(const int16_t *types, const float *x, const float *y, const int *first,
                       const int *last, const float *x1, const float *y1, const float *x2,
                       const float *y2, float *xs, float *ys, int *ids, const int *room,
                       int *found, int *status)
{
    return segmentCuts(false, types, x, y, first, last, x1, y1, x2, y2, xs, ys, ids, room, found,
                       status);
}

int idiscon_c(const int *operation, const int *pick, const float *ax, const float *ay,
              const float *bx, const float *by, const int *overlap, int *count,
              const int *capacity, const int16_t *types, const float *x, const float *y,
              const int *ncontours, const int *ends, const int *flags, int16_t *rtypes, float *rx,
              float *ry, float *f1, float *f2, float *f3, float *f4, float *f5, float *f6,
              int *status)
{
    const int op = *operation, n = *count, cap = *capacity, nc = *ncontours;
    if (op < 1 || op > 3) {
        *status = 1;
        return 0;
    }
    if (nc <= 0 || n <= 2 || types[0] != 12) {
        *status = 2;
        return 0;
    }
    // With cap above n, the resizing of the work copy below only adds room and cannot cut points
    // off.
    if (n >= cap) {
        *status = 3;
        return 0;
    }
    // The contour table must describe the points it is given.
    for (int k = 1; k <= nc; ++k) {
        // Each contour begins right behind the previous end and holds at least one point. Later
        // steps index the points through ends without testing again.
        const int f = k == 1 ? 1 : ends[k - 2] + 1;
        if (ends[k - 1] < f || ends[k - 1] > n) {
            *status = 2;
            return 0;
        }
    }
    float len = 0, ux = 1, uy = 0;
    dirlen(ax, ay, bx, by, &len, &ux, &uy);
    float a[2] = {*ax, *ay}, b[2] = {*bx, *by};
    // With direction (1, 0), A (0, 0) and B (100, 0) become (-1, 0) and (101, 0), so hits right at
    // the given ends stay within the box test.
    if (op == 1) {
        a[0] -= ux;
        a[1] -= uy;
        b[0] += ux;
        b[1] += uy;
    }
    // The cut works on a copy: the caller's points stay as they came.
    std::vector<int16_t> wt(types, types + n);
    std::vector<float> wx(x, x + n), wy(y, y + n);
    wt.resize(size_t(cap));
    wx.resize(size_t(cap));
    wy.resize(size_t(cap));
    int wn = n, c1 = 0, c2 = 0;
    // A point cut inserts nothing: both cut points exist already, so only their places within one
    // contour can rule it out here.
    if (op == 3) {
        int k1 = 0, k2 = 0, st1 = 1, st2 = 1;
        idisc_findpoint(&a[0], &a[1], x, y, ncontours, ends, flags, &c1, &k1, &st1);
        idisc_findpoint(&b[0], &b[1], x, y, ncontours, ends, flags, &c2, &k2, &st2);
        if (st1 != 0 || st2 != 0) {
            *status = 4;
            return 0;
        }
        if (k1 == k2) {
            // The neighbour tests look only within the contour: nothing is
            // written behind the last point nor read past it.
            const int f = k1 == 1 ? 1 : ends[k1 - 2] + 1, l = ends[k1 - 1];
            const int lo = std::min(c1, c2), hi = std::max(c1, c2);
            if (lo == hi || (lo == f && hi == l)) {
                *status = 5;
                return 0;
            }
            // The closing point l repeats the start f, so f is also next to l - 1, and l next to f
            // + 1. In a contour 1..5, points 1 and 4 are refused just like 1 and 2.
            if (hi - lo == 1 || (lo == f && hi == l - 1) || (lo == f + 1 && hi == l)) {
                *status = 6;
                return 0;
            }
        }
    } else {
        int ids[kIdiscHits];
        float cx[kIdiscHits], cy[kIdiscHits];
        int nh = 0;
        for (int k = 1; k <= nc; ++k) {
            if (flags[k - 1] == 0)
                continue;
            int f = k == 1 ? 1 : ends[k - 2] + 1, l = ends[k - 1];
            const int m = l - f + 1;
            float xmin, xmax, ymin, ymax;
            arrminmax(&x[f - 1], &m, &xmin, &xmax);
            arrminmax(&y[f - 1], &m, &ymin, &ymax);
            // A contour lying wholly on one side of the box of A and B is passed over. This limits
            // pick 1 as well, where no box test follows.
            if ((xmin > a[0] && xmin > b[0]) || (xmax < a[0] && xmax < b[0])
                || (ymin > a[1] && ymin > b[1]) || (ymax < a[1] && ymax < b[1]))
                continue;
            // The contours share the hit arrays: each call appends at nh and gets only the room
            // left over.
            const int room = kIdiscHits - nh;
            int found = 0, st = 0;
            contourlinecuts(wt.data(), x, y, f1, f2, f3, &f, &l, &a[0], &a[1], &b[0], &b[1],
                            ids + nh, cx + nh, cy + nh, &room, &found, &st);
            if (st != 0) {
                *status = 7;
                return 0;
            }
            nh += found;
        }
        if (*pick == 1) {
            const float mx = (a[0] + b[0]) / 2, my = (a[1] + b[1]) / 2;
            int st = 0;
            idisc_sortcuts(&mx, &my, ids, cx, cy, &nh, &st);
            nh = std::min(nh, 2);
        } else {
            int kept = 0;
            for (int h = 0; h < nh; ++h) {
                int out = 1;
                inbox(&a[0], &a[1], &b[0], &b[1], &cx[h], &cy[h], &out);
                if (out != 0)
                    continue;
                ids[kept] = ids[h];
                cx[kept] = cx[h];
                cy[kept] = cy[h];
                ++kept;
            }
            nh = kept;
            if (nh > 2) {
                *status = 9;
                return 0;
            }
        }
        if (nh < 2) {
            *status = 8;
            return 0;
        }
        // Insertion places a point by its segment alone, so two hits on one segment would have no
        // order along it.
        if (ids[0] == ids[1]) {
            *status = 10;
            return 0;
        }
        int h1 = 0, h2 = 1;
        if (ids[1] < ids[0])
            std::swap(h1, h2);
        const int s1 = ids[h1], s2 = ids[h2];
        // A hit on an existing point (either end of its segment) is that
        // point; otherwise it is inserted after the segment's first point.
        auto place = [&](int s, float px, float py, int *cut) {
            for (int p : {s, s + 1})
                if (p <= wn && wx[p - 1] == px && wy[p - 1] == py) {
                    *cut = p;
                    return true;
                }
            // Positions count from 0, so position s gives the new corner the number s + 1. The
            // comparison above is exact: a hit slightly off an existing point is inserted as well.
            const int type = 13;
            int st = 0;
            idisc_insert(wt.data(), wx.data(), wy.data(), &type, &px, &py, &s, &wn, &cap, &st);
            *cut = s + 1;
            return st == 0;
        };
        // The later segment goes first, so that its insertion leaves s1 valid; the second
        // insertion then pushes c2 on by one. With s1 = 3 and s2 = 7, c2 is first 8, then c1 is 4
        // and c2 becomes 9. A hit on an existing point leaves wn, and so c2, unchanged.
        if (!place(s2, cx[h2], cy[h2], &c2)) {
            *status = 3;
            return 0;
        }
        const int before = wn;
        if (!place(s1, cx[h1], cy[h1], &c1)) {
            *status = 3;
            return 0;
        }
        if (wn > before)
            ++c2;
    }
    // A closing point stands for its contour's start.
    std::vector<int> wends(static_cast<size_t>(nc));
    {
        // The insertions have moved the caller's ends, so they are counted anew from the type-12
        // starts. A different number of starts means that table and types disagree.
        int first = 0, got = 0, st = 0;
        contourends(&wn, wt.data(), &first, &got, wends.data(), &nc, &st);
        if (st != 0 || got != nc) {
            *status = 2;
            return 0;
        }
    }
    for (int *c : {&c1, &c2}) {
        const int k = contourOfPoint(*c, nc, wends.data());
        const int f = k == 1 ? 1 : wends[k - 2] + 1;
        if (k > 0 && *c == wends[k - 1] && *c > f)
            *c = f;
    }
    const int k1 = contourOfPoint(c1, nc, wends.data()), k2 = contourOfPoint(c2, nc, wends.data());
    // Two hits can prove to be one point only now, after a closing point has been renumbered to
    // its start.
    if (k1 == k2 && c1 == c2) {
        *status = 5;
        return 0;
    }
    const int mode = k1 == k2 ? 1 : 2;
    int rn = wn, st = 0;
    idisc_orient(&mode, wt.data(), rtypes, wx.data(), rx, wy.data(), ry, &c1, &c2, &rn, &cap, &st);
    if (st != 0) {
        *status = 3;
        return 0;
    }
    // A failed overlap does not fail the cut: ost is not passed on, and marks still standing
    // become corners next.
    if (*overlap != 0) {
        const float ov = float(*overlap);
        int ost = 0;
        idisc_cutcontour(&rn, rtypes, rx, ry, f1, f2, f3, f4, f5, f6, &ux, &uy, &ov, &cap, &ost);
    }
    for (int i = 0; i < rn; ++i)
        if (rtypes[i] == kCutMark)
            rtypes[i] = 13;
    // No marks are left at this point, so the call serves to drop collinear corners. It can lower
    // rn, which is why count is set after it.
    resolvecutmarks(&rn, rtypes, rx, ry);
    *count = rn;
    *status = 0;
    return 0;
}

// Marks are taken in pairs, the two ends of a cut edge: the first looks back along the outline for
// its neighbour, the second forward, and back flips after each mark.
int resolvecutmarks(int *count, int16_t *types, float *x, float *y)
{
    if (*count < 4)
        return 0;
    int16_t *T = types - 1;
    int f = 1;
    while (f <= *count) {
        int l = f;
        while (l < *count && T[l + 1] != 12)
            ++l;
        if (l - f >= 2) {
            // The start is represented by its closing point.
            auto at = [&](int i) -> int16_t & { return i == f ? T[l] : T[i]; };
            // Decides whether a marked start opens a pair or closes one begun at l - 1. An odd run
            // of marks behind it leaves one over as its partner; an even run, zero included, pairs
            // up without it. Marks at f and f + 1 give run 1 and back stays true; marks at f and l
            // - 1 give run 0 and back turns false.
            bool back = true;
            if (T[l] == kCutMark) {
                int run = 0;
                for (int i = f + 1; i < l && T[i] == kCutMark; ++i)
                    ++run;
                if (run % 2 == 0)
                    back = false;
            }
            for (int i = f; i < l; ++i) {
                if (at(i) != kCutMark)
                    continue;
                // Behind f comes l - 1, because l is the same place as f. A neighbour f is read at
                // l, since type 12 does not tell whether it is a curve point.
                const int nb = back ? (i == f ? l - 1 : i - 1) : i + 1;
                const int16_t seen = nb == f ? T[l] : T[nb];
                at(i) = seen == 14 ? 14 : 13;
                back = !back;
            }
            int last = l;
            // Dropping points moves the contour's end and everything behind it, so the walk goes
            // on from the updated end.
            dropcollinear(count, &f, &last, types, x, y);
            l = last;
        }
        f = l + 1;
    }
    return 0;
}
