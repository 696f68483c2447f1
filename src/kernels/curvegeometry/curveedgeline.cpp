/*
 * Turns two 1-based point numbers into indices, checks them and both tangents, lets tangentcross
 * work out the biarc into locals, and copies these out only once every check has passed, so that a
 * caller sees either a full result with flag 1 or untouched outputs with flag 0.
 */
#include "curveedgeline.h"

#include "rwbgeometry.h"

#include <cmath>
#include <initializer_list>

int curvetangentline(const float *x, const float *y, const int *a, const int *b, float *jx,
                     float *jy, float *ra, float *cax, float *cay, float *rb, float *cbx,
                     float *cby, int *flag, const float *tx, const float *ty)
{
    *flag = 0;
    const int i = *a - 1, k = *b - 1;
    if (i < 0 || k < 0 || i == k)
        return 0;
    // Tangents that are no unit vectors say nothing about the curve.
    for (int p : {i, k}) {
        const float l = std::hypot(tx[p], ty[p]);
        if (!(l > 0.5f && l < 1.5f))
            return 0;
    }
    float hx = 0, hy = 0, r1 = 0, m1x = 0, m1y = 0, r2 = 0, m2x = 0, m2y = 0;
    int fail = 1;
    tangentcross(&x[i], &y[i], &tx[i], &ty[i], &x[k], &y[k], &tx[k], &ty[k], &hx, &hy, &r1, &m1x,
                 &m1y, &r2, &m2x, &m2y, &fail);
    // The negated comparisons also turn away NaN radii, which a plain < 10 would let through.
    if (fail != 0 || !(std::fabs(r1) >= 10) || !(std::fabs(r2) >= 10) || !std::isfinite(hx)
        || !std::isfinite(hy))
        return 0;
    *jx = hx;
    *jy = hy;
    *ra = r1;
    *cax = m1x;
    *cay = m1y;
    *rb = r2;
    *cbx = m2x;
    *cby = m2y;
    *flag = 1;
    return 0;
}
