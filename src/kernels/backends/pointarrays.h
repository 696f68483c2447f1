#pragma once
// Point-array kernels of the glyph function back-ends that the outline
// conversions share. Arguments by address, points numbered from 1, arrays
// passed by their first element.
#include <cstdint>

// QQ contours (12 start, 13 on-curve, 14 off-curve; two off-curve points in
// a row imply the on-curve midpoint) as BE points from output point 1: each
// off-curve point becomes two cubic control points (14) of the same curve,
// an implied midpoint an on-curve point, on-curve points 13, or 15 after an
// off-curve point, and each contour's start 12. An off-curve point that ends
// its contour closes it to the contour's start. Status 17 when the output
// is full; count holds the points written so far.
int contourorder(const int16_t *table, const int16_t *types, const float *x, const float *y,
                 int16_t *otypes, float *ox, float *oy, const int *capacity, int *count,
                 int *status);

// Removes every point of type 0, keeping the order of the others; n becomes
// their number.
int dropdeleted(int *n, int16_t *types, float *x, float *y);
