#pragma once
// Unit tangents of the points of a ZR curve run (types 12 start, 13 corner,
// 14 curve point, 15 tangent point) and the direction primitives that the
// tangent smoothing and the biarcs share. Kernel style: arguments by
// address unless said, points numbered from 1, arrays passed by their first
// element (point i at index i - 1). Chord i runs from point i to point i + 1
// and is stored at i. Not reentrant: module-level temporaries.
#include <cstdint>

// Capacity of the cyclic solver: the points of one closed all-curve contour.
inline constexpr int kClosedTangentCapacity = 8192;

// Fills tx, ty for first..last of the run inside the contour cfirst..clast.
// A run that ends at a corner leaves the corner's incoming tangent in
// work(last - 2), work(last - 1). Returns 0, or 17 with nothing written when
// a closed all-curve contour has more points than the cyclic solver holds.
int splinetangents2(int first, int last, int cfirst, int clast, const int16_t *types,
                    const float *x, const float *y, float *tx, float *ty, float *work, float *cdx,
                    float *cdy, float *clen);

// The chords of a run, one point earlier when it starts at a tangent point
// after the contour start, and one more at a tangent point that ends it.
int chords2(const int *first, const int *last, const int *cfirst, const int *clast,
            const int16_t *types, const float *x, const float *y, float *cdx, float *cdy,
            float *clen);

// The chord from point i to point j, stored at i; only an exactly zero
// length gets the direction (1, 0).
int chord2(const int *i, const int *j, const float *x, const float *y, float *cdx, float *cdy,
           float *clen);

// Tangents of a whole closed contour of curve points (first repeated at
// last) from the cyclic system; the last tangent equals the first. 17, nothing
// written, beyond the solver's capacity.
int closedtangents(const int *first, const int *last, const float *x, const float *y, float *tx,
                   float *ty, float *work, float *clen);

// Smooths the run's tangents so that the curve does not change its sense of
// turning without reason; tmpx, tmpy are scratch arrays over the run.
int tangentsmooth(const int *first, const int *last, const int16_t *types, const float *x,
                  const float *y, float *tx, float *ty, float *work, float *tmpx, float *tmpy);

// Back-substitution of the eliminated system from hi down to lo, normalising
// each tangent (a zero vector stays unscaled).
int tangentsolve(const int *lo, const int *hi, float *tx, float *ty, const float *work);

// -1 or +1, the turning sense of a chord (unit c) that carries a simple arc
// from tangent a to tangent b; 0 when it does not. s1, s2 receive |c x a|,
// |c x b| and c1, c2 receive c.a, c.b.
int sidetest(const float *cx, const float *cy, const float *ax, const float *ay, const float *bx,
             const float *by, float *s1, float *s2, float *c1, float *c2);

// Turns the unit vector (ux, uy) towards the sense s by a sine taken from
// the previous chord's sines m, o and the current chord's a, b; flag 1 when
// it was turned.
int turndir(const int *s, const float *m, const float *o, const float *a, const float *b,
            float *ux, float *uy, int *flag);
int turndir2(int s, const float *m, const float *o, const float *a, const float *b, float *ux,
             float *uy);

// Solves the tridiagonal rows lower(i) t(i-1) + diag(i) t(i) + upper(i)
// t(i+1) = r(i), i = 0..n-1, for three right-hand sides in place; arrays
// from index 0, diag overwritten.
void tridiagonal(int n, const double *lower, double *diag, double *upper, double *r1, double *r2,
                 double *r3);

// The same rows closed into a cycle (lower(0) couples t(n-1), upper(n-1)
// t(0)), n >= 3, for two right-hand sides in place; z: n doubles of work,
// diag overwritten.
void cyclictridiagonal(int n, const double *lower, double *diag, double *upper, double *r1,
                       double *r2, double *z);

// Distance and unit direction from point 1 to point 2; under 0.1 apart:
// length 0, direction (1, 0).
int dirlen2(const float *x1, const float *y1, const float *x2, const float *y2, float *len,
            float *dx, float *dy);
