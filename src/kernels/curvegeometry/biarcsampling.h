#pragma once
// Biarcs over the chords of a ZR curve run whose tangents are known, dense
// samples along them, and conic pieces covering such samples. Kernel style:
// arguments by address unless said, points numbered from 1, arrays passed by
// their first element (point i at index i - 1); the arrays are those of the
// curve-run tangents (chord i from point i to i + 1).
#include <cstdint>

// Height of the biarc of chord i above the chord and its sense (-1, +1, or 0
// when the chord carries none). A chord that ends on a point other than a
// curve point takes the corner tangent stored in work(i - 1), work(i).
int biarcheight(const int *i, const int16_t *types, const float *x, const float *y,
                const float *tx, const float *ty, const float *work, const float *cdx,
                const float *cdy, const float *clen, float *h, int *sense);

// The sense of the biarc of chord i alone.
int biarcsense(int i, const int16_t *types, const float *x, const float *y, const float *tx,
               const float *ty, const float *work, const float *cdx, const float *cdy,
               const float *clen, int *sense);

// Samples the run first..last along its biarcs, five pieces a chord, from
// output entry 1: point, unit tangent and the length of the piece after it.
// 5 (last - first) + 1 entries.
int biarcsample(const float *x, const float *y, const float *tx, const float *ty,
                const float *cdx, const float *cdy, const float *clen, const int *first,
                const int *last, float *ox, float *oy, float *otx, float *oty, float *olen);

// The same with nsub + 1 pieces a chord, written from output entry 0.
int biarcsample2(const float *x, const float *y, const float *tx, const float *ty,
                 const float *cdx, const float *cdy, const float *clen, int first, int last,
                 float *ox, float *oy, float *otx, float *oty, float *olen, int nsub);

// Covers the sampled run x(1..n) with tangents by conic pieces (control
// point type 13, shape value in x with type 14, end point type 15) and
// straight pieces (end point type 15), each within tol, from entry 2; count
// is the last entry written. Returns 1, count 1, for non-finite input.
int conicsegments(const int *n, const float *scale, const float *x, const float *y,
                  const float *tx, const float *ty, int *count, int16_t *types, float *xo,
                  float *yo, const float *tol);

// The conic from point 1 (tangent a) to point 2 (tangent b): kind 15 with
// its control point and shape value, or 0 when only a straight piece fits.
int conic2(const float *x1, const float *x2, const float *y1, const float *y2, const float *ax,
           const float *ay, const float *bx, const float *by, float *cx, float *cy, float *rho,
           int *kind);

// The conic from point 1 to point m with end tangents a and b fitted to the
// points between; dev is their largest distance from it, 1000 when no conic
// forms.
int conicrun(const int *m, const float *x, const float *y, const float *ax, const float *ay,
             const float *bx, const float *by, float *cx, float *cy, float *rho, float *dev);

// a folded once into -pi..pi, as angfold.
int angfold2(const float *a, float *out);
