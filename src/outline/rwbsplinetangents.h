#pragma once
// Unit tangents of the points of a ZR curve run from a chord-length cubic
// spline, corrected so that every segment bends one way. A run goes from F
// (a non-curve point or the contour start) over curve points to L inside
// the contour CF..CL. Kernel style: every argument by address, points
// numbered from 1, arrays passed by their first element (point i at index
// i - 1). Work arrays: o (elimination factors; a run that ends at a corner
// leaves that corner's incoming tangent in o(L - 2), o(L - 1)), ex, ey the
// unit chord directions and h the chord lengths, chord i stored at point i.
// Not reentrant.
#include <cstdint>

// Tangents tx, ty of points F..L. Returns 0; 101, nothing written, for a
// run outside its contour; 17, nothing written, for a closed all-curve
// contour beyond the cyclic solver.
int splinetangents(const int *F, const int *L, const int *CF, const int *CL, const int16_t *types,
                   const float *x, const float *y, float *tx, float *ty, float *o, float *ex,
                   float *ey, float *h);

// Periodic tangents of the closed run F..L whose last point repeats its
// first; o and h are work arrays. Returns 0, or 17 beyond the solver.
int splineclosed(const int *F, const int *L, const float *x, const float *y, float *tx, float *ty,
                 float *o, float *h);

// Chord direction and length of each segment of the run (one earlier when
// it starts at a tangent point after the contour start, one more from a
// tangent point that ends it).
int chordlengths(const int *F, const int *L, const int *CF, const int *CL, const int16_t *types,
                 const float *x, const float *y, float *ex, float *ey, float *h);

// Makes every segment of F..L a clean arc where its neighbours allow; sx,
// sy are work arrays; the last argument is not read.
int tangentcorrect(const int *F, const int *L, const int16_t *types, const float *x,
                   const float *y, float *tx, float *ty, float *o, float *sx, float *sy,
                   const void *unused);
