// Corrections of the contour checks: extreme points of curve runs, deleting
// listed points, and curve point redistribution by tangent angle.
#include "contourchecks.h"

#include "biarcsampling.h"
#include "curvetangents.h"
#include "rungeometry.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwbround.h"

#include <cmath>
#include <vector>

namespace {

// The extreme of segment i's biarc where a tangent component changes sign
// over it: flag 1 in x, 2 in y (3 both, the y one given), 0 none.
int segmentExtreme(int i, const float *X, const float *Y, const float *TX, const float *TY,
                   const float *CX, const float *CY, float &ex, float &ey)
{
    // The signs must differ strictly: a tangent already on an axis gives 0, so an extreme that has
    // been placed is not reported again. TX from 0.6 to -0.6 with TY at 0.8 gives flag 1.
    int flag = (TX[i] * TX[i + 1] < 0 ? 1 : 0) + (TY[i] * TY[i + 1] < 0 ? 2 : 0);
    if (flag == 0)
        return 0;
    float xh, yh, r1, xm1, ym1, r2, xm2, ym2;
    int fail = 0;
    tangentcross(&X[i], &Y[i], &TX[i], &TY[i], &X[i + 1], &Y[i + 1], &TX[i + 1], &TY[i + 1], &xh,
                 &yh, &r1, &xm1, &ym1, &r2, &xm2, &ym2, &fail);
    if (fail)
        return 0;
    // The extreme lies on the first arc while the start tangent still runs
    // against the chord in that component.
    if (flag == 1) {
        if (TX[i] * CX[i] <= 0) {
            // On a left turn, upward travel passes the rightmost point of the circle: centre x 10,
            // radius 5 and TY > 0 give 15. Downward travel passes the leftmost, 5.
            ex = xm1 + (TY[i] < 0 ? -1 : 1) * r1;
            ey = ym1;
        } else {
            ex = xm2 + (CY[i] < 0 ? -1 : 1) * r2;
            ey = ym2;
        }
        return flag;
    }
    if (TY[i] * CY[i] <= 0) {
        ex = xm1;
        ey = ym1 - (TX[i] < 0 ? -1 : 1) * r1;
    } else {
        ex = xm2;
        ey = ym2 - (CX[i] < 0 ? -1 : 1) * r2;
    }
    return flag;
}

} // namespace

// Puts an extreme on segment i by moving one of its end points or inserting a new point, according
// to where its projection falls on the chord. Returns 17 for lack of room, else 0, also when it
// does nothing. An insertion raises end and last, so callers must reread them.
int extremeplace(int16_t *types, float *x, float *y, const float *ex, const float *ey,
                 const int *ip, const int *capacity, int *count, const int *start, int *end,
                 const int *first, int *last, float *tol)
{
    (void)start;
    const int i = *ip;
    if (i < 1 || i >= *count)
        return 0;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    // A tolerance above 50 is mirrored and written back to the caller: 80 becomes 20 and stays so.
    if (*tol > 50)
        *tol = 100 - *tol;
    const float p = *tol, Ex = *ex, Ey = *ey;
    const float dx = X[i + 1] - X[i], dy = Y[i + 1] - Y[i], L = std::sqrt(dx * dx + dy * dy);
    if (!(L > 0) || !std::isfinite(Ex) || !std::isfinite(Ey))
        return 0;
    const float vx = Ex - X[i], vy = Ey - Y[i], d = std::sqrt(vx * vx + vy * vy);
    // Length of the projection in percent of the chord, without sign. Chord (10, 0) and offset (3,
    // 4) give d = 5, cosine 0.6 and m = 30.
    const float m = d > 0 ? std::fabs((dx * vx + dy * vy) / (L * d)) * d / L * 100 : 0;
    if (p <= m && m <= 100 - p) {
        const float rx = rwbRound(Ex), ry = rwbRound(Ey);
        if (rx == rwbRound(X[i]) || rx == rwbRound(X[i + 1]) || ry == rwbRound(Y[i])
            || ry == rwbRound(Y[i + 1]))
            return 0;
    }
    auto moveTo = [&](int k) {
        X[k] = Ex;
        Y[k] = Ey;
    };
    if (m < p) {
        if (T[i] == 14) {
            moveTo(i);
            return 0;
        }
        // The start and closing points of a contour are one place, so both move, and just when the
        // closing point is a curve point.
        if (T[i] == 12 && T[*last] == 14) {
            moveTo(i);
            moveTo(*last);
            return 0;
        }
        // The end point may not move, which leaves two cases: below 5 percent the extreme is
        // dropped, from 5 up to p it is inserted. With p = 20, m = 3 is dropped and m = 10 goes
        // in.
        if (m < 5)
            return 0;
    } else if (m > 100 - p) {
        if (T[i + 1] == 14) {
            moveTo(i + 1);
            if (i + 1 == *last)
                moveTo(*first);
            return 0;
        }
        if (m > 95)
            return 0;
    }
    if (*count + 1 >= *capacity)
        return 17;
    const int one = 1;
    const int16_t curve = 14;
    int st = 0;
    insertpoints(&i, &one, count, capacity, &Ex, &Ey, &curve, x, y, types, &st);
    if (st != 0)
        return 17;
    ++*end;
    ++*last;
    return 0;
}

// Places extreme points along start..end in up to ten passes. After a placement tangents() must
// run again, since segmentExtreme reads the tangents and chord directions it leaves. Returns 1 for
// indices out of order, 17 when room or the first tangent computation fails.
int extremerun(const int *start, int *end, const int *first, int *last, int16_t *types, float *x,
               float *y, float *tx, float *ty, float *work, float *cdx, float *cdy, float *clen,
               int *count, const int *capacity, float *tol)
{
    if (*first < 1 || *start < *first || *end <= *start || *last < *end || *count < *last
        || *count > *capacity)
        return 1;
    const int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1, *TX = tx - 1, *TY = ty - 1;
    const float *CX = cdx - 1, *CY = cdy - 1;
    if (*end - *start == 2 && X[*start] == X[*end] && Y[*start] == Y[*end])
        return 0;
    // Cosine and sine of about 2.6 degrees: a tangent whose x part lies between 0.0447 and 0.999
    // in size is away from both axes.
    const float c = 0.999f, s = std::sqrt(1 - c * c);
    auto tangents = [&]() {
        return splinetangents2(*start, *end, *first, *last, types, x, y, tx, ty, work, cdx, cdy,
                               clen);
    };
    if (tangents() != 0)
        return 17;
    if (*start == *first && *end == *last) {
        float e1x, e1y, e2x, e2y;
        const int a = *start, b = *end - 1;
        // When the run is the whole contour, both extremes are found from the same tangents before
        // either is placed. Segment b goes first, because a point inserted there leaves index a
        // valid.
        if (segmentExtreme(a, X, Y, TX, TY, CX, CY, e1x, e1y)
            && segmentExtreme(b, X, Y, TX, TY, CX, CY, e2x, e2y)) {
            float zero = 0;
            if (extremeplace(types, x, y, &e2x, &e2y, &b, capacity, count, start, end, first, last,
                             &zero)
                != 0)
                return 17;
            zero = 0;
            if (extremeplace(types, x, y, &e1x, &e1y, &a, capacity, count, start, end, first, last,
                             &zero)
                != 0)
                return 17;
            tangents();
        }
    }
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = *start; i < *end; ++i) {
            float ex, ey;
            if (!segmentExtreme(i, X, Y, TX, TY, CX, CY, ex, ey))
                continue;
            const float px = X[i], py = Y[i], qx = X[i + 1], qy = Y[i + 1];
            const int before = *count;
            if (extremeplace(types, x, y, &ex, &ey, &i, capacity, count, start, end, first, last,
                             tol)
                != 0)
                return 17;
            tangents();
            float h = 0;
            int sense = 0;
            biarcheight(&i, types, x, y, tx, ty, work, cdx, cdy, clen, &h, &sense);
            // The saved coordinates go back when the biarc has no sense after the placement. A
            // start or closing point takes its twin along, so that the contour stays closed.
            if (sense == 0) {
                X[i] = px;
                Y[i] = py;
                X[i + 1] = qx;
                Y[i + 1] = qy;
                if (T[i] == 12) {
                    X[*last] = px;
                    Y[*last] = py;
                }
                if (i + 1 == *last) {
                    X[*first] = qx;
                    Y[*first] = qy;
                }
                tangents();
            }
            // The point just placed has an axis tangent; its own segment
            // is not searched again in this pass.
            if (*count > before)
                ++i;
        }
        bool again = false;
        // Another pass is needed when the path reverses in x or y at an inner point whose tangent
        // is not near an axis. X values 0, 5, 3 with TX = 0.5 ask for one; with TX = 0.01 they do
        // not.
        for (int k = *start + 1; k <= *end - 1 && !again; ++k) {
            const bool turnsX = (X[k] - X[k - 1]) * (X[k + 1] - X[k]) < 0;
            const bool turnsY = (Y[k] - Y[k - 1]) * (Y[k + 1] - Y[k]) < 0;
            if ((turnsX || turnsY) && s < std::fabs(TX[k]) && std::fabs(TX[k]) < c)
                again = true;
        }
        if (!again)
            break;
    }
    return 0;
}

namespace {

// Moves the start of the closed contour f..l to a corner point, rotating
// its points; nothing when its closing point already is a corner.
void restartAtCorner(int f, int l, int16_t *T, float *X, float *Y)
{
    if (l - f < 2 || X[f] != X[l] || Y[f] != Y[l] || T[l] == 13)
        return;
    int k = 0;
    for (int j = f + 1; j < l && k == 0; ++j)
        if (T[j] == 13)
            k = j;
    if (k == 0)
        return;
    // The old start becomes an inner point, so it takes the closing point's type in place of the
    // start mark 12.
    T[f] = T[l];
    // Rotate f..l-1 so that k comes first.
    auto rotate = [&](auto *a) {
        // Point l repeats f and stays out of the rotation. With f = 1, l = 5 and k = 3 the order 1
        // 2 3 4 becomes 3 4 1 2, and point 5 is then copied from the new start.
        const int n = l - f, shift = k - f;
        for (int r = 0; r < shift; ++r) {
            const auto first = a[f];
            for (int j = f; j < f + n - 1; ++j)
                a[j] = a[j + 1];
            a[f + n - 1] = first;
        }
    };
    rotate(T);
    rotate(X);
    rotate(Y);
    // Copied before the new start is marked 12, so that the closing point gets the corner type.
    T[l] = T[f];
    X[l] = X[f];
    Y[l] = Y[f];
    T[f] = 12;
}

} // namespace

// Checks its input before moving a point, so a return of 1 leaves the arrays and count as they
// were. starts and list must rise strictly and hold indices counted from 1.
int deletepointlist(int16_t *types, float *x, float *y, int *count, const int *ncontours,
                    const int *starts, const int *ndel, const int16_t *list)
{
    const int n = *count, nc = *ncontours, nd = *ndel;
    if (nd <= 0)
        return nd < 0 ? 1 : 0;
    if (nc < 1 || nd > n)
        return 1;
    for (int c = 0; c < nc; ++c)
        if (starts[c] < 1 || starts[c] > n || (c > 0 && starts[c] <= starts[c - 1]))
            return 1;
    for (int j = 0; j < nd; ++j)
        if (list[j] < 1 || list[j] > n || (j > 0 && list[j] <= list[j - 1]))
            return 1;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    auto lastOf = [&](int c) { return c + 1 < nc ? starts[c + 1] - 1 : n; };
    int c = 0, B = 0;
    for (int j = 1; j <= nd; ++j) {
        const int d = list[j - 1];
        while (c < nc - 1
               && (d > lastOf(c) || (d == lastOf(c) && starts[c] == d && d != n))) {
            ++c;
            B = j - 1;
        }
        if (d == n) {
            *count = n - nd;
            return 0;
        }
        const int upto = j < nd ? list[j] - 1 : n;
        for (int k = d + 1; k <= upto; ++k) {
            T[k - j] = T[k];
            X[k - j] = X[k];
            Y[k - j] = Y[k];
        }
        if (d == lastOf(c)) {
            // The contour has lost its closing point, so the start takes the place of the new last
            // point to close it again. Contours 1..5, 6..10 and 11..14 with list 3, 10: at the
            // second deletion B = 1 and j = 2, so f = 5 and l = 8.
            const int f = starts[c] - B, l = lastOf(c) - j;
            if (l > f) {
                X[f] = X[l];
                Y[f] = Y[l];
                restartAtCorner(f, l, T, X, Y);
            }
        }
    }
    *count = n - nd;
    return 0;
}

// Describes segment i as two arcs that meet where the tangent is parallel to the chord. With sense
// 0 there are no usable arcs: radii and phi are 0 and the centres unwritten. The tangents and
// chord data passed in must match the present points.
int biarcsegment(const int *ip, const int16_t *types, const float *x, const float *y,
                 const float *tx, const float *ty, const float *work, const float *cdx,
                 const float *cdy, const float *clen, float *r0, float *c0x, float *c0y, float *r1,
                 float *c1x, float *c1y, int *sense, float *phi)
{
    const int i = *ip;
    const int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1, *TX = tx - 1, *TY = ty - 1, *W = work - 1;
    *sense = 0;
    *phi = 0;
    *r0 = *r1 = 0;
    float ux = cdx[i - 1], uy = cdy[i - 1];
    const float L = clen[i - 1];
    float t0x = TX[i], t0y = TY[i], t1x = TX[i + 1], t1y = TY[i + 1];
    // At an end point that is not a curve point the incoming tangent is read from work, since tx
    // and ty there serve as the start tangent of the next segment.
    if (T[i + 1] != 14 && i - 1 >= 1) {
        t1x = W[i - 1];
        t1y = W[i];
    }
    float s0 = 0, s1 = 0, cc0 = 0, cc1 = 0;
    int flag = 0;
    dirtest(&ux, &uy, &t0x, &t0y, &t1x, &t1y, &s0, &s1, &cc0, &cc1, &flag);
    if (flag == 0)
        return 0;
    // Equal arc heights, q0 (1 - cc0) = q1 (1 - cc1), together with s0 q0 + s1 q1 = L fix both
    // radii. L = 10 with s0 = s1 = 0.5 and equal cosines gives 10 and 10.
    const float dd = (1 - cc1) / (1 - cc0);
    float q1 = L / (s1 + s0 * dd), q0 = dd * q1;
    if (!(q0 != 0 && q1 != 0) || !std::isfinite(q0) || !std::isfinite(q1))
        return 0;
    // A negative radius puts the centre to the right of travel: from (0, 0) along (1, 0), radius 5
    // has its centre at (0, 5) and radius -5 at (0, -5).
    if (flag < 0) {
        q0 = -q0;
        q1 = -q1;
    }
    *r0 = q0;
    *r1 = q1;
    *c0x = X[i] - q0 * t0y;
    *c0y = Y[i] + q0 * t0x;
    *c1x = X[i + 1] - q1 * t1y;
    *c1y = Y[i + 1] + q1 * t1x;
    *sense = flag;
    *phi = std::atan2(t0x * t1y - t0y * t1x, t0x * t1x + t0y * t1y);
    return 0;
}

namespace {

constexpr float kTwoPi = 6.28318530718f, kPi = 3.14159265359f;
constexpr int kArcPoints = 100;

// The target angles unwrapped along the turn (before they are folded).
int targetsUnwrapped(float start, float end, int sense, float *list, int capacity)
{
    // About 30 degrees, a hair above pi / 6, so a quarter turn divides to just under 3 and yields
    // two inner targets.
    const float step = 0.52359897f;
    int n = 0;
    auto push = [&](float a) {
        if (n >= capacity)
            return false;
        list[n++] = a;
        return true;
    };
    if (!push(start))
        return -1;
    float cur = start, e2 = end;
    if (cur < 0)
        cur += kTwoPi;
    if (e2 < 0)
        e2 += kTwoPi;
    list[0] = cur;
    if (sense > 0) {
        if (!(e2 > cur))
            e2 += kTwoPi;
        for (int q = 1; q < 16; ++q) {
            // Axis directions on the way are targets themselves, and the stretch between two of
            // them is divided evenly. From 0 to 2.0: k = 2 gives 0.524 and 1.047, then come 1.571
            // and, with k = 0, the end 2.0.
            const float e = std::min(q * kPi / 2, e2);
            if (e < cur)
                continue;
            const float quot = (e - cur) / step;
            int k = int(std::floor(quot));
            if (float(k) == quot && k > 0)
                --k;
            const float gap = (e - cur) / float(k + 1);
            for (int j = 1; j <= k; ++j)
                if (!push(cur + j * gap))
                    return -1;
            if (e > cur && !push(e))
                return -1;
            cur = e;
            if (e >= e2)
                break;
        }
    } else {
        if (!(e2 < cur))
            cur += kTwoPi;
        list[0] = cur;
        for (int q = 11; q > -16; --q) {
            const float e = std::max(q * kPi / 2, e2);
            if (e > cur)
                continue;
            const float quot = (cur - e) / step;
            int k = int(std::floor(quot));
            if (float(k) == quot && k > 0)
                --k;
            const float gap = (cur - e) / float(k + 1);
            for (int j = 1; j <= k; ++j)
                if (!push(cur - j * gap))
                    return -1;
            if (e < cur && !push(e))
                return -1;
            cur = e;
            if (e <= e2)
                break;
        }
    }
    return n;
}

// Two rounds are enough because the unwrapped targets stay below 4 pi; 4.71 becomes -1.57.
float fold(float a)
{
    for (int k = 0; k < 2 && a > kPi; ++k)
        a -= kTwoPi;
    return a;
}

float normalised(float d)
{
    while (d > kPi)
        d -= kTwoPi;
    while (d < -kPi)
        d += kTwoPi;
    return d;
}

} // namespace

int targetangles(const float *start, const float *end, const int *sense, float *list, int *count,
                 const int *capacity)
{
    const int n = targetsUnwrapped(*start, *end, *sense, list, *capacity);
    if (n < 0) {
        *count = *capacity;
        for (int k = 0; k < *count; ++k)
            list[k] = fold(list[k]);
        return 17;
    }
    *count = n;
    for (int k = 0; k < n; ++k)
        list[k] = fold(list[k]);
    return 0;
}

// Replaces the points a..b of one turn by points at regular tangent angles, then puts back old
// points that the new curve misses by more than tau. The outcome is in status, the return value
// being 0 throughout: 2 for no room, 1 for a failure after which the old points are restored, 0
// otherwise, also for runs left alone. When points are replaced, b, last, n and runend follow the
// new point count.
int arcredistribute(const int *first, int *last, int *n, const int *capacity, const int *ap, int *b,
                    const int *runstart, int *runend, const int *sigma, int16_t *types, float *x,
                    float *y, float *tx, float *ty, float *work, float *cdx, float *cdy,
                    float *clen, const float *tau, const float *spacing, const float *minradius,
                    int *status)
{
    *status = 0;
    const int a = *ap, sg = *sigma;
    const int m = *b - a + 1;
    if (sg == 0 || m > kArcPoints || m < 2)
        return 0;
    if (*first < 1 || a < *first || *b > *last || *last > *n || *n > *capacity
        || *runstart > a || *runend < *b || *runend > *last)
        return 0;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1, *TX = tx - 1, *TY = ty - 1, *W = work - 1;
    const float K = *spacing;
    // D1 and D2 are squared distances, so 0.0025 K K means a spacing of K / 20. Flat arcs, with a
    // radius above 5 K, must keep K between points, more curved ones just K / 20.
    float D1 = K * K, D2 = 0.0025f * K * K, R5 = 5 * K, rho = *minradius;
    if (a == *first && *b == *last) {
        float xmin = X[a], xmax = X[a], ymin = Y[a], ymax = Y[a];
        for (int k = a; k <= *b; ++k) {
            xmin = std::min(xmin, X[k]);
            xmax = std::max(xmax, X[k]);
            ymin = std::min(ymin, Y[k]);
            ymax = std::max(ymax, Y[k]);
        }
        // For a whole contour the spacing is held to a quarter of the smaller box side: 40 by 80
        // gives u = 10, and a K of 25 then works as 10.
        const float u = std::min(xmax - xmin, ymax - ymin) / 4;
        if (K > u) {
            D1 = u * u;
            D2 = 0.0025f * u * u;
            R5 = 5 * u;
            rho = u / 2;
        }
    }
    // The old arc: coordinates and tangent angles.
    // Scratch for each thread: the checks run on worker threads.
    thread_local float ox[kArcPoints + 1], oy[kArcPoints + 1], otheta[kArcPoints + 1];
    for (int k = 0; k < m; ++k) {
        ox[k] = X[a + k];
        oy[k] = Y[a + k];
        otheta[k] = std::atan2(TY[a + k], TX[a + k]);
    }
    float endAngle = otheta[m - 1];
    if (T[*b] == 13 && *b - 2 >= 1)
        endAngle = std::atan2(W[*b - 1], W[*b - 2]);
    const float delta = normalised(endAngle - otheta[0]);
    // A full circle also has a delta near 0, so the limits on m keep it from being taken for a
    // straight piece.
    if (std::fabs(delta) < 0.613f && T[*b] != 14 && m <= 3)
        return 0;
    if (std::fabs(delta) < 0.01f && m < 3)
        return 0;
    thread_local float tgt[kArcPoints + 2];
    int N = targetsUnwrapped(otheta[0], endAngle, sg, tgt, kArcPoints);
    if (N < 2)
        return 0;
    // Unwrapped old angles along the arc, from the biarc turns.
    thread_local float oun[kArcPoints + 1];
    // Old angles are summed up from the turns of the segments, so they run steadily in the same
    // range as the targets instead of jumping at pi.
    oun[0] = tgt[0];
    thread_local float qx[kArcPoints + 2], qy[kArcPoints + 2], qt[kArcPoints + 2];
    int nq = 0;
    qx[nq] = X[a];
    qy[nq] = Y[a];
    qt[nq] = tgt[0];
    ++nq;
    int k = 1;
    bool endsAtB = false;
    for (int i = a; i < *b; ++i) {
        float r0, c0x, c0y, r1, c1x, c1y, phi;
        int sense;
        biarcsegment(&i, types, x, y, tx, ty, work, cdx, cdy, clen, &r0, &c0x, &c0y, &r1, &c1x,
                     &c1y, &sense, &phi);
        if (sense == 0)
            return 0;
        const float run = oun[i - a] + phi;
        oun[i - a + 1] = run;
        const float chord = std::atan2(cdy[i - 1], cdx[i - 1]);
        // The two arcs meet where the tangent equals the chord direction, so chordU tells which
        // arc holds a target.
        const float chordU = oun[i - a] + normalised(chord - oun[i - a]);
        while (k < N - 1) {
            const float target = tgt[k];
            bool keep = false;
            float px = 0, py = 0;
            bool flat = false;
            if (std::fabs(run - target) < 0.01f) {
                if (i + 1 == *b) {
                    endsAtB = true;
                    ++k;
                    break;
                }
                px = X[i + 1];
                py = Y[i + 1];
                flat = std::fabs(r0) > R5 && std::fabs(r1) > R5;
                keep = true;
            } else if (sg * (run - target) < 0) {
                break;
            } else {
                const bool firstArc = sg * (chordU - target) >= 0;
                const float r = firstArc ? r0 : r1, cx = firstArc ? c0x : c1x,
                            cy = firstArc ? c0y : c1y;
                if (std::fabs(r) > rho) {
                    // The point of the circle whose tangent has the target angle: centre (0, 5),
                    // radius 5 and angle 0 give (0, 0).
                    px = cx + r * std::sin(target);
                    py = cy - r * std::cos(target);
                    flat = firstArc ? std::fabs(r0) > R5 : std::fabs(r1) >= R5;
                    keep = true;
                }
            }
            if (keep) {
                const float dx = px - qx[nq - 1], dy = py - qy[nq - 1];
                if (dx * dx + dy * dy > (flat ? D1 : D2) && nq < kArcPoints) {
                    qx[nq] = px;
                    qy[nq] = py;
                    qt[nq] = target;
                    ++nq;
                }
            }
            ++k;
        }
        if (endsAtB)
            break;
    }
    if (nq > 1) {
        const float dx = X[*b] - qx[nq - 1], dy = Y[*b] - qy[nq - 1];
        // An inner point almost on top of b gives way to it; the start is never dropped.
        if (dx * dx + dy * dy <= D2)
            --nq;
    }
    qx[nq] = X[*b];
    qy[nq] = Y[*b];
    qt[nq] = tgt[N - 1];
    ++nq;
    N = nq;
    const int E = m - N;
    if (*n - E > *capacity)
        return *status = 2, 0;
    // Keep what the arc and everything after it were, for a restore.
    thread_local std::vector<int16_t> keptTypes;
    thread_local std::vector<float> keptXs, keptYs;
    if (keptTypes.empty()) {
        keptTypes.resize(10001);
        keptXs.resize(10001);
        keptYs.resize(10001);
    }
    int16_t *keptT = keptTypes.data();
    float *keptX = keptXs.data(), *keptY = keptYs.data();
    const int oldN = *n, oldB = *b, oldLast = *last, oldRunEnd = *runend;
    if (oldN - a + 1 > 10000)
        return *status = 2, 0;
    for (int j = a; j <= oldN; ++j) {
        keptT[j - a] = T[j];
        keptX[j - a] = X[j];
        keptY[j - a] = Y[j];
    }
    auto restore = [&]() {
        for (int j = a; j <= oldN; ++j) {
            T[j] = keptT[j - a];
            X[j] = keptX[j - a];
            Y[j] = keptY[j - a];
        }
        *n = oldN;
        *b = oldB;
        *last = oldLast;
        *runend = oldRunEnd;
    };
    if (E != 0) {
        // Point b and what follows it move so that exactly N - 2 inner slots remain between a and
        // b. With m = 9 and N = 6, b moves down by 3; a negative E moves it up.
        const int from = *b, cnt = *n - *b + 1, to = *b - E;
        shiftrun(types, x, y, tx, ty, work, cdx, cdy, clen, &from, &cnt, &to);
        *n -= E;
        *last -= E;
        *b -= E;
        *runend -= E;
    }
    for (int j = 1; j <= N - 2; ++j) {
        T[a + j] = 14;
        X[a + j] = qx[j];
        Y[a + j] = qy[j];
    }
    // Refinement: old points that the new curve misses go back in.
    for (int round = 0; round < 2 * kArcPoints; ++round) {
        if (splinetangents2(*runstart, *runend, *first, *last, types, x, y, tx, ty, work, cdx, cdy,
                            clen)
            != 0) {
            restore();
            return *status = 1, 0;
        }
        float worst = *tau;
        int worstJ = -1, worstK = -1;
        for (int j = 1; j <= m - 2; ++j) {
            const float th = oun[j];
            int kk = 1;
            while (kk < N && sg * (qt[kk] - th) < 0)
                ++kk;
            if (kk >= N)
                return 0;
            // An old point whose angle nearly equals that of a neighbouring new point counts as
            // covered, whatever its distance.
            if (std::fabs(qt[kk] - th) < 0.01f || std::fabs(qt[kk - 1] - th) < 0.01f)
                continue;
            const int seg = a + kk - 1;
            float r0, c0x, c0y, r1, c1x, c1y, phi;
            int sense;
            biarcsegment(&seg, types, x, y, tx, ty, work, cdx, cdy, clen, &r0, &c0x, &c0y, &r1,
                         &c1x, &c1y, &sense, &phi);
            float dev = 0;
            const float ux = cdx[seg - 1], uy = cdy[seg - 1];
            if (sense == 0) {
                const float vx = ox[j] - X[seg], vy = oy[j] - Y[seg];
                const float along = vx * ux + vy * uy;
                if (along >= 0 && along <= clen[seg - 1])
                    dev = std::fabs(vx * uy - vy * ux);
            } else {
                // Both centres and the joint lie on one line square to the chord, so the side of
                // the first centre decides the arc.
                const bool firstArc = (ox[j] - c0x) * ux + (oy[j] - c0y) * uy <= 0;
                const float cx = firstArc ? c0x : c1x, cy = firstArc ? c0y : c1y;
                const float r = firstArc ? r0 : r1;
                dev = std::fabs(std::hypot(ox[j] - cx, oy[j] - cy) - std::fabs(r));
            }
            if (dev > worst) {
                worst = dev;
                worstJ = j;
                worstK = kk;
            }
        }
        if (worstJ < 0)
            return 0;
        if (N >= kArcPoints || *n >= *capacity) {
            restore();
            // restore gives back points, types and indices alone, so tangents and chord data are
            // computed again from the old points.
            splinetangents2(*runstart, *runend, *first, *last, types, x, y, tx, ty, work, cdx,
                            cdy, clen);
            return *status = 1, 0;
        }
        // The old point goes in before new point worstK.
        const int at = a + worstK;
        // Runs down from the end so that nothing is overwritten. The tangents need not move,
        // because the next round computes them anew.
        for (int j = *n; j >= at; --j) {
            T[j + 1] = T[j];
            X[j + 1] = X[j];
            Y[j + 1] = Y[j];
        }
        T[at] = 14;
        X[at] = ox[worstJ];
        Y[at] = oy[worstJ];
        // qt stays parallel to the points a..b, in order of the turn, which the search for kk
        // relies on.
        for (int j = N; j > worstK; --j)
            qt[j] = qt[j - 1];
        qt[worstK] = oun[worstJ];
        ++N;
        ++*n;
        ++*last;
        ++*b;
        ++*runend;
    }
    return 0;
}
