#include "rwbtangentmark.h"

#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwblines.h"

#include <cmath>

int pointanglein(const int16_t *types, const float *x, const float *y, const int *k,
                 const int *m, const int *npoints, float *angle)
{
    // pointangle reads k - 1 (k - 2 only from point 3 on), m + 1, and m + 2
    // when m + 1 is a control point.
    const int K = *k, M = *m, N = *npoints;
    if (K < 2 || K > N || M < 1 || M + 1 > N || (M + 2 > N && types[M] == 14))
        return 1;
    pointangle(types, x, y, k, m, angle);
    return 0;
}

namespace {

// The contours of a table whose points lie in 1..npoints, 1-based.
template <class F> void eachContour(const int16_t *table, F &&visit)
{
    int contours = 0, npoints = 0;
    contourcount(table, &contours, &npoints);
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, first, last, status = 0;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &status);
        if (status == 0 && first >= 1 && last >= first && last <= npoints)
            visit(first, last, npoints, sense, nesting);
    }
}

} // namespace

int marktangents(int16_t *types, const float *x, const float *y, const int16_t *table)
{
    eachContour(table, [&](int f, int l, int npoints, int, int) {
        for (int k = f + 1; k <= l; ++k) {
            int16_t &type = types[k - 1];
            if (type == 15)
                type = 13;
            const int next = k < l ? k + 1 : f + 1;
            if (type != 13 || (types[k - 2] != 14 && types[next - 1] != 14))
                continue;
            const int m = k < l ? k : f;
            float angle;
            if (pointanglein(types, x, y, &k, &m, &npoints, &angle) == 0 &&
                angle * 180 / 3.1415f < 5)
                type = 15;
        }
    });
    return 0;
}

int movestart(const int *first, const int *last, int16_t *types, float *x, float *y)
{
    const int f = *first, l = *last;
    if (f < 1 || l <= f || x[f - 1] != x[l - 1] || y[f - 1] != y[l - 1] || types[l - 1] == 13)
        return 0;
    const auto find = [&](int type) {
        for (int k = f + 1; k < l; ++k)
            if (types[k - 1] == type)
                return k;
        return 0;
    };
    int k = find(13);
    if (!k && types[l - 1] != 15)
        k = find(15);
    if (!k)
        return 0;
    types[f - 1] = types[l - 1];
    // The rotations take the indices of the arrays passed: from 0.
    const int lo = f - 1, hi = l - 2, at = k - 1;
    irotate(&lo, &hi, &at, types);
    frotate(&lo, &hi, &at, x);
    frotate(&lo, &hi, &at, y);
    types[l - 1] = types[f - 1];
    x[l - 1] = x[f - 1];
    y[l - 1] = y[f - 1];
    types[f - 1] = 12;
    return 0;
}

