#pragma once
// Deleting selected points from ZR, BE and QQ point arrays so that every
// contour keeps a start on the outline, a closed contour stays closed and no
// control point is left without its curve. Kernel style: every argument by
// address, arrays by their first element (point 0 here), flags one per
// point (non-zero = delete).
#include <cstdint>

// Deletes the flagged points; the contour table is rebuilt in every case.
// Returns 0, or 1 (points unchanged) for a format other than 1, 2 and 4.
// A closed contour's start and closing point go together. The BE refit of
// the two curves around a single deleted on-curve point takes mode 1 of
// bedropselected. capacity is not read; the BE pass may set further flags.
int dropselected(const int *format, int *n, int16_t *types, float *x, float *y,
                 const int *capacity, int16_t *table, const int *tableCapacity, int32_t *flags);

// The BE pass: the kept points into the output arrays (which hold 2n),
// n their number, the table built for them. Mode 1 refits the two curves
// around one deleted on-curve point as one cubic when it is the only
// flagged point. Widens the flags to the controls that go with a point.
int bedropselected(const int *mode, int *n, const int16_t *types, const float *x, const float *y,
                   int16_t *table, const int *tableCapacity, int32_t *flags, int16_t *otypes,
                   float *ox, float *oy);
