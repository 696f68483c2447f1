/*
 * Computes area, centroid and principal moments by turning a whole outline into one closed
 * polygon. The wrapper builds the contour table and the box, then the prepare step copies the
 * points, orients each contour by its nesting depth and passes the joined path to polymoments.
 * Holes subtract because they run against the outer contours. The caller's points are never
 * changed.
 */
#include "outlinemoments.h"

#include "pointarrays.h"
#include "rungeometry.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"

#include <cmath>
#include <vector>

int outline_moments_prepare(const int16_t *types, const float *x, const float *y,
                            const int16_t *table, const float *header, int16_t *wtypes, float *wx,
                            float *wy, float *area, float *cx, float *cy, float *angle,
                            float *largest, float *smallest, int *status)
{
    *status = 1;
    // Status stays 1 until the very end and the results are written last, so an early return
    // leaves them untouched.
    const int n = int(header[RWB_H_POINT_COUNT]);
    int contours = 0, tablepoints = 0;
    contourcount(table, &contours, &tablepoints);
    if (n < 3 || contours < 1 || tablepoints > n)
        return 0;
    // Coordinates are taken from the middle of the box, which keeps the float products small; the
    // centre is added back to the centroid at the end.
    const float xc = (header[RWB_H_XMIN] + header[RWB_H_XMAX]) / 2;
    const float yc = (header[RWB_H_YMIN] + header[RWB_H_YMAX]) / 2;
    for (int i = 0; i < n; ++i) {
        wtypes[i] = types[i];
        wx[i] = x[i] - xc;
        wy[i] = y[i] - yc;
    }
    // The polygon runs through every contour and back over the closing
    // points of the middle ones; those connecting steps cancel. The last
    // contour ends the point list, so the first contour's start closes it.
    int m = tablepoints;
    // With four contours the closing points of 3 and then 2 are appended, retracing the steps that
    // led from 2 to 3 and from 3 to 4.
    for (int k = contours; k >= 1; --k) {
        int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &st);
        if (st != 0 || first < 1 || last > tablepoints || last - first < 2)
            return 0;
        float s = 0;
        contoursense(wtypes, wx, wy, &first, &last, &s, &st);
        if (st != 0)
            return 0;
        if (k > 1 && k < contours) {
            wtypes[m] = wtypes[last - 1];
            wx[m] = wx[last - 1];
            wy[m] = wy[last - 1];
            ++m;
        }
        // Odd nesting is a hole. An outer contour is reversed unless its sense is positive, a hole
        // when it is positive, so an island inside a hole (nesting 2) adds area again.
        const bool hole = nesting % 2 != 0;
        if ((s > 0) == hole)
            reversecontour(&first, &last, wtypes, wx, wy);
    }
    // The work arrays hold twice the points; polymoments writes one more.
    if (m + 1 > 2 * n)
        return 0;
    int flag = 0;
    float a = 0, mx = 0, my = 0, phi = 0, i1 = 0, i2 = 0;
    polymoments(&m, wx, wy, &a, &mx, &my, &phi, &i1, &i2, &flag);
    // A zero area has no centroid, and the finite test also catches NaN.
    if (flag != 0 || a == 0 || !std::isfinite(a))
        return 0;
    *area = a;
    *cx = mx + xc;
    *cy = my + yc;
    *angle = phi;
    *largest = i1;
    *smallest = i2;
    *status = 0;
    return 0;
}

int outlinemoments(const int *n, const int16_t *types, const float *x, const float *y, float *area, float *cx,
                   float *cy, float *angle, float *largest, float *smallest)
{
    if (*n < 3)
        return 1;
    constexpr int kTableWords = 10000;
    // Twice the point count leaves room for the appended closing points and the extra one
    // polymoments writes.
    std::vector<int16_t> table(kTableWords), wtypes(size_t(2 * *n));
    std::vector<float> wx(wtypes.size()), wy(wtypes.size());
    float header[RWB_HEADER_SIZE] = {};
    // Only the count and the box are filled in, the header entries the prepare step reads.
    header[RWB_H_POINT_COUNT] = float(*n);
    minmax(types, x, n, &header[RWB_H_XMIN], &header[RWB_H_XMAX]);
    minmax(types, y, n, &header[RWB_H_YMIN], &header[RWB_H_YMAX]);
    int status = 0;
    fkhzr_(types, x, y, n, table.data(), &kTableWords, &status);
    if (status != 0)
        return 1;
    outline_moments_prepare(types, x, y, table.data(), header, wtypes.data(), wx.data(), wy.data(), area, cx, cy,
                            angle, largest, smallest, &status);
    return status == 0 ? 0 : 1;
}

int outlinemoments_args(int n, const int16_t *types, const float *x, const float *y, float *area, float *cx,
                        float *cy, float *angle, float *largest, float *smallest)
{
    return outlinemoments(&n, types, x, y, area, cx, cy, angle, largest, smallest);
}
