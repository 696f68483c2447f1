#include "rwbzrprepare.h"

#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwblines.h"
#include "rwbsplinetangents.h"

#include <cmath>

namespace {

int sign(float v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// True when the travel into point i (from i - 1) and out of it (to i + 1)
// run opposite ways in x or in y.
bool reverses(const float *X, const float *Y, int prev, int i, int next)
{
    return sign(X[i] - X[prev]) * sign(X[next] - X[i]) < 0 ||
           sign(Y[i] - Y[prev]) * sign(Y[next] - Y[i]) < 0;
}

// The new start of the closed contour F..L, or 0 for none.
int restartPoint(int F, int L, const int16_t *T, const float *X, const float *Y)
{
    for (int i = F + 1; i <= L - 1; ++i)
        if (T[i] == 13)
            return i;
    if (T[L] == 15 && T[F + 1] == 15)
        return 0;
    for (int i = F + 1; i < L - 1; ++i)
        if (T[i] == 15 && T[i + 1] == 15)
            return i;
    for (int i = F; i <= L; ++i)
        if (T[i] < 0)
            return 0;
    // On the closed path the start lies between L - 1 and F + 1.
    if (reverses(X, Y, L - 1, F, F + 1))
        return 0;
    for (int i = F + 1; i <= L - 1; ++i)
        if (reverses(X, Y, i - 1, i, i + 1))
            return i;
    return 0;
}

void removePoint(int j, int *count, int16_t *T, float *X, float *Y)
{
    for (int m = j; m < *count; ++m) {
        T[m] = T[m + 1];
        X[m] = X[m + 1];
        Y[m] = Y[m + 1];
    }
    --*count;
}

// Inserts a curve point at (px, py) after point i when it fits below the
// capacity; the tangents of the later points move up with them.
bool insertCurvePoint(int i, float px, float py, int *count, const int *capacity, int16_t *types,
                      float *x, float *y, float *tx, float *ty)
{
    const int one = 1, before = *count;
    const int16_t type = 14;
    int status = 0;
    insertpoints(&i, &one, count, capacity, &px, &py, &type, x, y, types, &status);
    if (status != 0)
        return false;
    if (tx && ty) {
        for (int m = before; m > i; --m) {
            tx[m] = tx[m - 1];
            ty[m] = ty[m - 1];
        }
    }
    return true;
}

// The tangent with which the run arrives at point q: a point other than a
// curve point keeps it in the work array just before it.
void arrivingTangent(int q, const int16_t *T, const float *TX, const float *TY, const float *O,
                     float &cx, float &cy)
{
    if (T[q] != 14 && q - 2 >= 1) {
        cx = O[q - 2];
        cy = O[q - 1];
    } else {
        cx = TX[q];
        cy = TY[q];
    }
}

float tangentAngle(float tx, float ty)
{
    const float a = std::atan2(ty, tx);
    float folded;
    anglenorm(&a, &folded);
    return folded;
}

} // namespace

int splineinsert(const int *F, int *L, const int *CF, int *CL, int16_t *types, float *x, float *y,
                 float *tx, float *ty, float *o, float *ex, float *ey, float *h, int *count,
                 const int *capacity)
{
    if (*F < 1 || *CF > *F || *F > *L || *L > *CL || *CL > *count)
        return 101;
    const int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1, *TX = tx - 1, *TY = ty - 1, *O = o - 1;
    int result = 0;
    for (int i = *F; i < *L; ++i) {
        const int j = i + 1;
        float cx, cy;
        arrivingTangent(j, T, TX, TY, O, cx, cy);
        float xh, yh, r1, xm1, ym1, r2, xm2, ym2;
        int fail = 0;
        tangentcross(&X[i], &Y[i], &TX[i], &TY[i], &X[j], &Y[j], &cx, &cy, &xh, &yh, &r1, &xm1,
                     &ym1, &r2, &xm2, &ym2, &fail);
        if (fail)
            continue;
        const float a = tangentAngle(TX[i], TY[i]), b = tangentAngle(cx, cy);
        float d;
        anglediff(&b, &a, &d);
        if (!(std::fabs(d) > 0.71f))
            continue;
        if (!insertCurvePoint(i, xh, yh, count, capacity, types, x, y, tx, ty)) {
            result = RWB_KERNEL_FULL;
            continue;
        }
        ++*L;
        ++*CL;
        splinetangents(F, L, CF, CL, types, x, y, tx, ty, o, ex, ey, h);
    }
    return result;
}

int restartcontour(const int *F, const int *L, int16_t *types, float *x, float *y)
{
    const int f = *F, l = *L;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    if (l - f < 2 || X[f] != X[l] || Y[f] != Y[l] || T[l] == 13)
        return 0;
    const int k = restartPoint(f, l, T, X, Y);
    if (k == 0)
        return 0;
    T[f] = T[l];
    // The rotations index the arrays as passed, from 0.
    const int lo = f - 1, hi = l - 2, mid = k - 1;
    irotate(&lo, &hi, &mid, types);
    frotate(&lo, &hi, &mid, x);
    frotate(&lo, &hi, &mid, y);
    T[l] = T[f];
    X[l] = X[f];
    Y[l] = Y[f];
    T[f] = 12;
    return 0;
}

int mergeclosepoints(int *count, int16_t *types, float *x, float *y, const float *tolerance)
{
    if (*count < 2)
        return 0;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    const float t2 = *tolerance * *tolerance;
    int i = 1;
    while (i < *count) {
        const int j = i + 1;
        const float dx = X[j] - X[i], dy = Y[j] - Y[i], d2 = dx * dx + dy * dy;
        const int a = T[i], b = T[j], sum = a + b;
        bool merge = false;
        if (d2 <= t2) {
            if (a == b && d2 < t2)
                merge = true;
            else if (sum >= 26 && b != 12) {
                merge = true;
                if (b == 13)
                    T[i] = 13;
            }
        }
        if (!merge) {
            ++i;
            continue;
        }
        if (sum == 30)
            T[i] = 14;
        else if (sum == 29)
            T[i] = 15;
        if (sum == 24) {
            X[i] = X[j];
            Y[i] = Y[j];
        } else {
            X[i] = 0.5f * (X[i] + X[j]);
            Y[i] = 0.5f * (Y[i] + Y[j]);
        }
        // The contour's closing point follows a moved start, and a start
        // follows a moved closing point.
        int last = j;
        while (last < *count && T[last + 1] != 12)
            ++last;
        if (T[i] == 12 && last > j) {
            X[last] = X[i];
            Y[last] = Y[i];
        }
        if (j == *count || T[j + 1] == 12) {
            int s = i;
            while (s > 1 && T[s] != 12)
                --s;
            if (T[s] == 12) {
                X[s] = X[i];
                Y[s] = Y[i];
            }
        }
        removePoint(j, count, T, X, Y);
    }
    return 0;
}
