#pragma once
// Conic and parabola fits that turn a sampled run into the quadratic pieces
// of QQ outlines. A run is points 0..n of float arrays x, y; tangents are
// unit vectors a at point 0 and b at point n (direction of travel).
// Arguments by address unless said. Not reentrant: module-level halves.

// The most points of a run that the split into two parabolas holds.
inline constexpr int kConicSplitCapacity = 512;

// Largest first-order deviation of points 0..n-1 from the parabola from
// point 0 to point n with control point 0 + (cx, cy). Returns 1, or 0 (dev
// 0) when the control point lies on the chord line (dev 99 for non-finite
// input).
int parabdev(const int *n, const float *x, const float *y, const float *cx, const float *cy,
             float *dev);

// Kind 1 (one parabola, control k1) or 2 (two, k1 and k2) when the run's
// conic with fixed end tangents (bezfit_a) or free end tangents (bezfit_b)
// and its parabolas come within tol; kind 0 when no quadratic fits; the kind
// stays as the caller set it when the conic misses tol. bezfit_b returns 0
// when its free conic is unusable, else 1.
int bezfit_a(const int *n, const float *x, const float *y, const float *ax, const float *ay,
             const float *bx, const float *by, float *k1x, float *k1y, float *k2x, float *k2y,
             const float *tol, float *dev, int *kind);
int bezfit_b(const int *n, const float *x, const float *y, const float *ax, const float *ay,
             const float *bx, const float *by, float *k1x, float *k1y, float *k2x, float *k2y,
             const float *tol, float *dev, int *kind);

// The conic with the given end tangents: control point (cx, cy), shape value
// rho (0 when none) and deviation (99 for a control point outside the chord
// or tangents turning back).
int conicfixed(const int *n, const float *x, const float *y, const float *ax, const float *ay,
               const float *bx, const float *by, float *cx, float *cy, float *rho, float *dev);

// The conic through points 0 and n fitted by least squares. Returns 0 when
// its control point falls outside the chord, else 1 (rho 0 for a singular
// system).
int conicfree(const int *n, const float *x, const float *y, float *cx, float *cy, float *rho,
              float *dev);

// Normal equations of the free conic: m(0..8) the 3 x 3 matrix by rows,
// m(9..11) the right-hand side.
int conicnormal(const int *n, const float *x, const float *y, double *m);

// The two parabolas of the conic with control offset (cx, cy) and shape
// value rho, split at its shoulder: controls k1, k2 and the deviation of the
// last half measured; dev 99 when a control point cannot be placed. Returns
// 17 (dev 99) for a run beyond the split's capacity, else 0.
int conicsplit2(const int *n, const float *x, const float *y, const float *cx, const float *cy,
                const float *rho, const float *ax, const float *ay, const float *bx,
                const float *by, const float *tol, float *k1x, float *k1y, float *k2x, float *k2y,
                float *dev);

// Where the line through the origin along d1 meets the line through A along
// d2, as lambda d1; 1 when the two line parameters have strictly opposite
// signs, else 0 and nothing written.
int raycut3(float ax, float ay, float d1x, float d1y, float d2x, float d2y, float *ox, float *oy);
