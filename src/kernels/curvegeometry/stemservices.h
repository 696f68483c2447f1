#pragma once
// The geometric services of stem recognition that the curve geometry and the
// outline kernels call (scaling with stem control lives with the engine).
// Kernel style: arguments by address unless said; runs of points numbered
// from 0.
#include <cmath>
#include <cstdint>

// The 1-based indices of the type-12 points of types(1..n). Status 1 when
// there are more than capacity (count and list then hold the first
// capacity), 2 when there is none.
int startlist(const int16_t *types, const int *n, const int *capacity, int *count, int *list,
              int *status);

// The containment order of the ncontours contours whose type-12 points
// list holds (1-based, ascending; contour k ends before the next start or
// at point n): cell (i - 1) x ncontours + (j - 1) of matrix becomes 1 when
// contour j lies inside contour i, judged by the share of up to five of
// j's points inside i's polygon (three of five, or more than half of
// fewer), else 0. depth(k) counts the contours enclosing k; order (1-based
// contour numbers) lists each outermost contour, in its given order,
// followed depth first by the contours it encloses. Status 1, nothing
// written, when matrix holds fewer than ncontours squared cells.
int stemtopoints(const float *x, const float *y, const int *list, const int *ncontours,
                 const int *n, const int *matrixcap, int16_t *matrix, int *depth, int *order,
                 int *status);

// Rearranges the points 1..n so that the contours come in the given order
// (a permutation of 1..ncontours, as stemtopoints leaves it); list receives
// the new starts. The three work arrays hold n entries. Points before the
// first start stay in front.
int stemtable(int16_t *types, float *x, float *y, int *list, const int *ncontours, const int *n,
              const int *order, int16_t *wtypes, float *wx, float *wy);

// The conic arc from point 0 to point n (n from 1 to 32767) tangent there
// to t0 and t1 and closest to the points between, its weight w by least
// squares of the points' triangle areas. Single precision but for the two
// sums. On a fit (w above 0.001) it writes the apex (the tangent lines'
// meeting point), the sharpness w / (1 + w), at most 0.75 (beyond it the
// deviation is taken for weight 3), and ptsdeviation's deviation. Parallel
// tangents: sharpness 0, or 1 with deviation 99 when they are opposite,
// nothing else written. An apex that does not project into the chord gives
// deviation 99 when n > 3 and sharpness 0 when n <= 3. A non-finite run,
// tangent or apex writes sharpness 0 and deviation 99. Returns 1 when an
// apex was written with a sharpness above 0, else 0.
int fitbezier(const int *n, const float *x, const float *y, const float *t0x, const float *t0y,
              const float *t1x, const float *t1y, float *apexX, float *apexY, float *sharpness,
              float *dev);

// The two inner control points of the cubic that stands for fitbezier's
// arc from S: apex S + v, end point S + e, handles 4 x sharpness / 3 of the
// way from each end towards the apex (exact for a parabola at 0.5).
int bezhandles(const float *sx, const float *sy, const float *vx, const float *vy,
               const float *sharpness, const float *ex, const float *ey, float *c1x, float *c1y,
               float *c2x, float *c2y);

// Largest first-order distance |F| / |grad F| of points 0..n-1 from the
// conic F = 0 from point 0 to point n, tangent there to the lines towards
// the apex point 0 + (ax, ay), of weight w. 0 when the apex lies on the
// chord line; 99 (no fit) when a point sits where the gradient vanishes
// (the conic's centre), for a weight of 0 and for non-finite input.
int ptsdeviation(const int *n, const float *x, const float *y, const float *ax, const float *ay,
                 const float *w, float *dev);

// 1 when the projection of a onto the chord d falls inside it, else 0.
int inbetween(float ax, float ay, float dx, float dy);

// Distance and unit direction; under 1 apart: 0 and (1, 0).
int dlinefit(const double *x1, const double *y1, const double *x2, const double *y2,
             double *dist, double *ux, double *uy);

// The same with the differences taken in single precision; under 0.1 apart:
// 0 and (1, 0).
int stempairdist(const double *x1, const double *y1, const double *x2, const double *y2,
                 double *dist, double *ux, double *uy);

// stempairdist's arithmetic in the header, for the loops that measure every
// edge of a group.
inline void stempairdist_at(double x1, double y1, double x2, double y2, double &dist, double &ux, double &uy)
{
    const double dx = float(x2) - float(x1), dy = float(y2) - float(y1);
    dist = std::sqrt(dx * dx + dy * dy);
    if (!(dist >= 0.1)) {
        dist = 0;
        ux = 1;
        uy = 0;
    } else {
        ux = dx / dist;
        uy = dy / dist;
    }
}

// The extents a[0..1] and b[0..1] of two edges along their direction, each
// put in order in place first: 2 when they do not overlap (touching counts
// as apart), 1 when the overlap times the factor (the stem parameters'
// overlap factor) is still shorter than their joint extent, 0 for a real
// overlap.
int stemsortpair(double *a, double *b, double overlapFactor);

// The nearest integer, halves away from zero; beyond the type's range the
// nearest end of it, NaN 0.
int16_t nearest_short(double v);
int nearest_int(double v);

// The integer nearest to a / b: (a + b / 2) / b, or (a - b / 2) / b for a
// negative a, the fraction dropped; 0 when b is 0.
int nearest_steps(double a, double b);

// A cubic (BE) outline as ZR points, one for one: on-curve points typed by
// the angle the outline passes them at (10 degrees), the two control points
// of a cubic replaced by its points at 1/3 and 2/3; coordinates times scale,
// output from position 0. Segments are tidied in place in x and y. Status
// 17 when the output would exceed capacity (count then capacity + 1).
int bezr121(const int16_t *table, const float *scale, const int16_t *types, float *x, float *y,
            int16_t *outTypes, float *outX, float *outY, const int *capacity, int *count,
            int *status);
