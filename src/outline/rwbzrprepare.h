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

// Flag 1 when segment i..i + 1 has an x extremum (its end tangents' x
// components differ in sign), 2 for a y extremum, 3 for both, 0 for none
// or when the segment has no biarc; (cx, cy) is the extremum on the biarc
// (the y one for flag 3). The first and eighth arguments are not read.
int curvesign(const int16_t *types, const float *x, const float *y, const float *tx,
              const float *ty, const float *ex, const float *ey, const void *unused, const int *i,
              float *cx, float *cy, int *flag);

// Places the extremum c of segment i..i + 1 of the run F..L in contour
// number contour (CF..CL): within margin percent of an end it moves a
// curve point there, otherwise it inserts one, rebuilding the table and
// refreshing CF, CL; c is kept one unit off the segment's end coordinates.
// A margin above 50 becomes 100 - margin. Mode 1 only adjusts c. Returns 0;
// 17, nothing inserted, when the point does not fit below capacity or into
// the table.
int extremainsert(int16_t *types, float *x, float *y, float *cx, float *cy, const int *i,
                  const int *capacity, int *count, int16_t *table, const int *F, int *L,
                  const int *contour, int *CF, int *CL, int *margin, const int *mode);

// Adds curve points at the x and y extrema of the run F..L of contour
// number contour, recomputing the run's tangents after each; up to 10
// passes while a polygon turning point keeps a slanted tangent. Mode 1
// inserts nothing. Returns 0, or 17 when an insertion did not fit.
int bezcontrols(const int *F, int *L, int *CF, int *CL, int16_t *types, float *x, float *y,
                float *tx, float *ty, float *o, float *ex, float *ey, float *h,
                const int *contour, int16_t *table, int *count, const int *capacity, int *margin,
                const int *mode, const void *unused);

// Prepares every contour of the table: run tangents, biarc junctions and
// extrema as curve points, restarts; then the header's box, bearings,
// advance width and point count. Returns 0, or 17 when an insertion did
// not fit below capacity (the outline is prepared as far as it went).
int zrtobe_prepare(float *x, float *y, int16_t *types, float *tx, float *ty, float *o, float *ex,
                   float *ey, float *h, float *header, int16_t *table, const int *capacity,
                   const int *mode, int *count, int *margin);

// Moves the start of the closed contour F..L (P(F) equal to P(L)) to its
// first corner, else to its first pair of tangent points, else to the first
// reversal of travel in x or y; nothing for an open contour, one that ends
// at a corner, or when no such point exists.
int restartcontour(const int *F, const int *L, int16_t *types, float *x, float *y);

// Merges every point with its successor when they lie within tolerance,
// keeping contour starts and their closing points in step; count drops by
// one for each merge.
int mergeclosepoints(int *count, int16_t *types, float *x, float *y, const float *tolerance);
