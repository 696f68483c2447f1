#pragma once
// Curve routines that the contour checks, their corrections and the corner
// rounding share: spline tangents of every curve run, splitting, extremes
// and straightness of one cubic segment, and the compaction of deleted
// points. Kernel style: every argument by address, points numbered from 1,
// arrays by their first element (point i at index i - 1); not reentrant.
#include <cstdint>

// Spline arrays (unit tangents tx, ty; work; unit chord cdx, cdy and length
// clen) of every curve run of the n points. A run starts at the point before
// its first curve point and ends at the corner or tangent point after its
// last one, or at its last curve point before the next contour.
int refitcurves(const int *n, const int16_t *types, const float *x, const float *y, float *tx,
                float *ty, float *work, float *cdx, float *cdy, float *clen);

// De Casteljau at t of the cubic x[0..3], y[0..3]: Q1, R1, S, R2, Q2, so the
// halves are P0 Q1 R1 S and S R2 Q2 P3.
int bezsplit(const float *x, const float *y, const float *t, float *ox, float *oy);

// First parameter strictly inside (0, 1) where the cubic's x (or y) turns,
// with its point; found 0 and all outputs 0 without one.
int bezextremex(const float *x, const float *y, float *t, float *px, float *py, int *found);
int bezextremey(const float *x, const float *y, float *t, float *px, float *py, int *found);

// 1 when the cubic x[0..3], y[0..3] is covered by one straight piece within
// the tolerance, else 0.
int bezonesegment(const float *x, const float *y, const float *tolerance);

// Removes the points of type 0 from types, x, y and labels together.
int dropdeleted2(int *n, int16_t *types, float *x, float *y, int16_t *labels);
