#pragma once
// Bringing a ZR outline into the form that the arc and segment fitting of
// the conversions follows closely: close points merged, curve points added
// at sharp turns and at extrema, closed contours restarted at a distinct
// point. Kernel style: every argument by address, points numbered from 1,
// arrays passed by their first element (point i at index i - 1). Not
// reentrant.
#include <cstdint>

// Inserts a curve point at the biarc junction of every segment of the run
// F..L whose end tangents differ by more than 0.71 rad, and recomputes the
// run's tangents; L, CL and count rise with each insertion and tangents
// move with their points. Returns 0; 17 when an insertion did not fit below
// capacity (that segment stays as it is); 101 for a run outside count.
int splineinsert(const int *F, int *L, const int *CF, int *CL, int16_t *types, float *x, float *y,
                 float *tx, float *ty, float *o, float *ex, float *ey, float *h, int *count,
                 const int *capacity);

// Moves the start of the closed contour F..L (P(F) equal to P(L)) to its
// first corner, else to its first pair of tangent points, else to the first
// reversal of travel in x or y; nothing for an open contour, one that ends
// at a corner, or when no such point exists.
int restartcontour(const int *F, const int *L, int16_t *types, float *x, float *y);

// Merges every point with its successor when they lie within tolerance,
// keeping contour starts and their closing points in step; count drops by
// one for each merge.
int mergeclosepoints(int *count, int16_t *types, float *x, float *y, const float *tolerance);
