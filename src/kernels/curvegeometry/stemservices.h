#pragma once
// The geometric services of stem recognition that the curve geometry calls,
// in the least form the curve kernels need. Kernel style: arguments by
// address unless said; runs of points numbered from 0.
#include <cstdint>

// One entry of the stem engine's point table.
struct StemPoints {
    uint32_t flags;
    double x, y;
};
// Flag bits of a StemPoints entry that the curve geometry reads.
enum : uint32_t {
    kStemTangentPoint = 0x400,
    kStemStoredTangent = 0x100, // a corner whose arriving tangent is kept apart
    kStemContourStart = 0x80,
};

// The 1-based indices of the type-12 points of types(1..n). Status 1 when
// there are more than capacity (count and list then hold the first
// capacity), 2 when there is none.
int startlist(const int16_t *types, const int *n, const int *capacity, int *count, int *list,
              int *status);

// The cubic through points 0..n that leaves point 0 along a and arrives at
// point n along b, with controls on the segments to the tangent lines'
// meeting point (tx, ty): handles of 4/3 x factor of those distances, the
// factor by least squares at chord-length parameters; dev the largest
// distance of a point from the cubic at its parameter. Returns 1, or 0 when
// the tangent lines do not meet or the normal value is below 0.001.
int fitbezier(const int *n, const float *x, const float *y, const float *ax, const float *ay,
              const float *bx, const float *by, float *tx, float *ty, float *factor, float *dev);

// The two control points of the cubic from S whose tangent-line point is S
// + v and end point S + e, the handles 4/3 x factor of the distances to it.
int bezhandles(const float *sx, const float *sy, const float *vx, const float *vy,
               const float *factor, const float *ex, const float *ey, float *c1x, float *c1y,
               float *c2x, float *c2y);

// Largest first-order distance (implicit value over gradient length) of
// points 0..n-1 from the conic from point 0 to point n with control point 0
// + (cx, cy) and weight w; 0 when the control point lies on the chord line,
// 99 for non-finite input.
int ptsdeviation(const int *n, const float *x, const float *y, const float *cx, const float *cy,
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
