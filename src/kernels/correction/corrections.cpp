/*
 * Reworks contour points in place: one part hands curve runs to the spline routines, the other
 * merges listed points into their predecessors. extremefix calls splinetangents, splineinsert and
 * extremerun in that order on a run of type 14 points, and all three share the tangent and chord
 * arrays. narrowfix1 and narrowfix2 differ only in the flag they give narrowfix, which refits the
 * curves, moves the kept points while the point numbers still hold, and deletes the others in one
 * call at the end.
 */
#include "corrections.h"

#include "curveroutines.h"
#include "kernels/curvegeometry/contourchecks.h"
#include "kernels/curvegeometry/smalloutlineops.h"
#include "outline/records/rwbgeometry.h"
#include "outline/rwbsplinetangents.h"
#include "outline/rwbzrprepare.h"

#include <algorithm>
#include <cmath>
#include <vector>

int extremefix(const int *first, int *last, int16_t *types, float *x, float *y, float *tx,
               float *ty, float *work, float *cdx, float *cdy, float *clen, int *n,
               const int *capacity, float *tolerance, int *status)
{
    *status = 0;
    if (*first < 1 || *last > *n || *last - *first < 2 || *n > *capacity)
        return 0;
    int f = *first;
    for (int i = f + 1; i <= *last; ++i) {
        if (types[i - 1] != 14)
            continue;
        // The run takes in the point before the first type 14 point and the one that ends it: with
        // type 14 at points 3 and 4 only, start is 2 and end 5.
        int start = i - 1, end = i;
        while (end < *last && types[end - 1] == 14)
            ++end;
        // A single chord comes from a type 14 point at last itself and is left alone.
        if (end - start < 2) {
            i = end;
            continue;
        }
        splinetangents(&start, &end, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen);
        const int before = *n;
        int st = splineinsert(&start, &end, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen,
                              n, capacity);
        (void)before;
        if (st == 17) {
            *status = 17;
            return 0;
        }
        // extremerun gets a copy by address, so each run starts from the caller's tolerance.
        float tol = *tolerance;
        st = extremerun(&start, &end, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen, n,
                        capacity, &tol);
        if (st == 17) {
            *status = 17;
            return 0;
        }
        i = end;
    }
    return 0;
}

namespace {

// Intersection of the tangent lines at p and a when the tangents bend the
// chord cleanly one way.
bool tangentLinesMeet(const float *x, const float *y, const float *tx, const float *ty, int p,
                      int a, float *ox, float *oy)
{
    float len, ux, uy;
    dirlen(&x[p - 1], &y[p - 1], &x[a - 1], &y[a - 1], &len, &ux, &uy);
    if (len <= 0)
        return false;
    float c1, c2, d1, d2;
    int flag = 0;
    dirtest(&ux, &uy, &tx[p - 1], &ty[p - 1], &tx[a - 1], &ty[a - 1], &c1, &c2, &d1, &d2, &flag);
    if (flag == 0)
        return false;
    const float p2x = x[p - 1] + tx[p - 1], p2y = y[p - 1] + ty[p - 1];
    const float a2x = x[a - 1] + tx[a - 1], a2y = y[a - 1] + ty[a - 1];
    int st = 1;
    linecut(&x[p - 1], &y[p - 1], &p2x, &p2y, &x[a - 1], &y[a - 1], &a2x, &a2y, ox, oy, &st);
    return st == 0 && std::isfinite(*ox) && std::isfinite(*oy);
}

int narrowfix(bool all, int16_t *types, float *x, float *y, float *tx, float *ty, float *work,
              float *cdx, float *cdy, float *clen, int *n, const int32_t *starts,
              const int *ncontours, int *entries, int16_t *list, int *status)
{
    *status = 0;
    if (*n < 2 || *entries <= 0)
        return 0;
    const int nc = *ncontours;
    if (nc < 1 || *entries > *n) {
        *status = 1;
        return 0;
    }
    for (int c = 0; c < nc; ++c)
        if (starts[c] < 1 || starts[c] > *n || (c > 0 && starts[c] <= starts[c - 1])) {
            *status = 1;
            return 0;
        }
    // Runs while the points are still unmoved; tangentLinesMeet reads tx and ty in the loop below.
    refitcurves(n, types, x, y, tx, ty, work, cdx, cdy, clen);
    std::vector<int16_t> doomed;
    std::vector<int> corners;
    for (int e = 0; e < *entries; ++e) {
        const int raw = list[e];
        const int A = std::abs(raw);
        if (A < 2 || A > *n) {
            *status = 1;
            return 0;
        }
        // Finds the contour holding A, relying on the ascending starts checked above. With starts
        // 1 and 8 and 12 points, A = 9 gives first 8 and last 12.
        int c = 0;
        while (c + 1 < nc && starts[c + 1] <= A)
            ++c;
        const int first = starts[c], last = c + 1 < nc ? starts[c + 1] - 1 : *n;
        if (A <= first || A > last)
            continue;
        // The closing point stands for the first one, so the predecessor of first + 1 is last; in
        // that example P is 12, and point 8 receives its new position further down.
        const int P = A == first + 1 ? last : A - 1;
        bool same = raw > 0;
        bool toCorner = false;
        // Without all, a negative entry counts only when both points coincide exactly; P then
        // becomes type 13 after the loop.
        if (!same && !all) {
            if (x[P - 1] != x[A - 1] || y[P - 1] != y[A - 1])
                continue;
            same = true;
            toCorner = true;
        }
        // Only the last two digits of a type decide, so 114 counts as 14.
        const int tp = types[P - 1] % 100, ta = types[A - 1] % 100;
        float mx = (x[P - 1] + x[A - 1]) / 2, my = (y[P - 1] + y[A - 1]) / 2;
        if (tp == 14 && ta == 14) {
            float ix, iy;
            if (tangentLinesMeet(x, y, tx, ty, P, A, &ix, &iy)) {
                mx = ix;
                my = iy;
            }
            x[P - 1] = mx;
            y[P - 1] = my;
        } else if (same) {
            x[P - 1] = mx;
            y[P - 1] = my;
            if (tp == 15)
                types[P - 1] = 14;
        } else {
            // In an unequal pair P moves to A when P is type 14, or type 15 before a type 13;
            // otherwise it stays where it is.
            if (tp == 14 || (tp == 15 && ta == 13)) {
                x[P - 1] = x[A - 1];
                y[P - 1] = y[A - 1];
            }
            types[P - 1] = 13;
        }
        if (toCorner)
            corners.push_back(P);
        if (P == last) {
            x[first - 1] = x[P - 1];
            y[first - 1] = y[P - 1];
        }
        // A repeated or smaller number is not queued, which keeps the deletion list strictly
        // ascending.
        if (doomed.empty() || doomed.back() < A)
            doomed.push_back(int16_t(A));
    }
    // Deferred so that later entries of the loop do not see type 13 at these points.
    for (int p : corners)
        types[p - 1] = 13;
    const int nd = int(doomed.size());
    if (nd == 0) {
        *entries = 0;
        return 0;
    }
    if (deletepointlist(types, x, y, n, ncontours, starts, &nd, doomed.data()) != 0) {
        *status = 1;
        return 0;
    }
    std::copy(doomed.begin(), doomed.end(), list);
    *entries = nd;
    return 0;
}

} // namespace

int narrowfix1(int16_t *types, float *x, float *y, float *tx, float *ty, float *work, float *cdx,
               float *cdy, float *clen, int *n, const int32_t *starts, const int *ncontours,
               int *entries, int16_t *list, int *status)
{
    return narrowfix(false, types, x, y, tx, ty, work, cdx, cdy, clen, n, starts, ncontours,
                     entries, list, status);
}

int narrowfix2(int16_t *types, float *x, float *y, float *tx, float *ty, float *work, float *cdx,
               float *cdy, float *clen, int *n, const int32_t *starts, const int *ncontours,
               int *entries, int16_t *list, int *status)
{
    return narrowfix(true, types, x, y, tx, ty, work, cdx, cdy, clen, n, starts, ncontours,
                     entries, list, status);
}
