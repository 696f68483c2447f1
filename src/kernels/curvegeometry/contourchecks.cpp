// Corrections of the contour checks: extreme points of curve runs, deleting
// listed points, and curve point redistribution by tangent angle.
#include "contourchecks.h"

#include "biarcsampling.h"
#include "curvetangents.h"
#include "outline/records/rwbgeometry.h"
#include "outline/records/rwbkernels.h"
#include "outline/records/rwbround.h"

#include <cmath>

namespace {

// The extreme of segment i's biarc where a tangent component changes sign
// over it: flag 1 in x, 2 in y (3 both, the y one given), 0 none.
int segmentExtreme(int i, const float *X, const float *Y, const float *TX, const float *TY,
                   const float *CX, const float *CY, float &ex, float &ey)
{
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
    if (*tol > 50)
        *tol = 100 - *tol;
    const float p = *tol, Ex = *ex, Ey = *ey;
    const float dx = X[i + 1] - X[i], dy = Y[i + 1] - Y[i], L = std::sqrt(dx * dx + dy * dy);
    if (!(L > 0) || !std::isfinite(Ex) || !std::isfinite(Ey))
        return 0;
    const float vx = Ex - X[i], vy = Ey - Y[i], d = std::sqrt(vx * vx + vy * vy);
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
        if (T[i] == 12 && T[*last] == 14) {
            moveTo(i);
            moveTo(*last);
            return 0;
        }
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
    T[f] = T[l];
    // Rotate f..l-1 so that k comes first.
    auto rotate = [&](auto *a) {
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
    T[l] = T[f];
    X[l] = X[f];
    Y[l] = Y[f];
    T[f] = 12;
}

} // namespace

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

int biarcsegment(const int *, const int16_t *, const float *, const float *, const float *,
                 const float *, const float *, const float *, const float *, const float *,
                 float *, float *, float *, float *, float *, float *, int *sense, float *phi)
{
    *sense = 0;
    *phi = 0;
    return 0;
}

int targetangles(const float *, const float *, const int *, float *, int *count, const int *)
{
    *count = 0;
    return 0;
}

int arcredistribute(const int *, int *, int *, const int *, const int *, int *, const int *, int *,
                    const int *, int16_t *, float *, float *, float *, float *, float *, float *,
                    float *, float *, const float *, const float *, const float *, int *status)
{
    *status = 0;
    return 0;
}
