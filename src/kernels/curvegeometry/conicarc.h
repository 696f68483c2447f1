#pragma once
// One conic arc (a rational quadratic segment) fitted through a run of
// points by least squares, its deviation from them and its points. Points
// numbered from 0 here; n at most 512.
#include <cstdint>

enum { kConicArcMaxPoints = 512 };

// The arc from P0 to P(n-1) nearest to the others: control point and weight
// w (0 <= w < 1, 0 a straight line) written only when the deviation is
// within tolerance; weight 0 alone when the control point's projection falls
// outside the chord, the deviation then untouched; deviation 99 and nothing
// else written for a singular system (collinear points), fewer than three
// points or more than 512.
int conicarcfit(const int *n, const float *x, const float *y, float *cx, float *cy, float *w,
                const float *tolerance, float *deviation);

// Largest distance, to first order, of the points from the arc given by its
// control point relative to P0 (a, b) and shape q.
int conicdeviation(const int *n, const float *x, const float *y, const double *a,
                   const double *b, const double *q, double *deviation);

// The arc's point at t; weight 0 the chord's.
int conicpoint(const float *ax, const float *ay, const float *cx, const float *cy,
               const float *bx, const float *by, const float *w, const float *t, float *x,
               float *y);

// The name the contour checks call the fit by.
inline int conicfit_arc(const int *n, const float *x, const float *y, float *cx, float *cy,
                        float *w, const float *tolerance, float *deviation)
{
    return conicarcfit(n, x, y, cx, cy, w, tolerance, deviation);
}
