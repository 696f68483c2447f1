#pragma once
// Area, centre of gravity and principal moments of a whole ZR outline, holes
// subtracted, every contour taken as the polygon of its points. Kernel
// style: arguments by address, points numbered from 1, arrays by their first
// element; not reentrant.
#include <cstdint>

// header: the character header, whose point count (7) and box (12..15) the
// caller has filled; wtypes, wx, wy: work arrays of twice the point count.
// Status 1, results not valid, for an open contour, a zero area, a table
// that does not fit the points or work arrays too small.
int outline_moments_prepare(const int16_t *types, const float *x, const float *y,
                            const int16_t *table, const float *header, int16_t *wtypes, float *wx,
                            float *wy, float *area, float *cx, float *cy, float *angle,
                            float *largest, float *smallest, int *status);

// The same over n points alone (numbered from 0): their contour table and
// box are built here. 0 with the six results; 1, results untouched, when
// the outline has no area (no closed contour, too many contours, none).
int outlinemoments(const int *n, const int16_t *types, const float *x, const float *y, float *area, float *cx,
                   float *cy, float *angle, float *largest, float *smallest);

// outlinemoments with the count by value, for a debugger's call line.
int outlinemoments_args(int n, const int16_t *types, const float *x, const float *y, float *area, float *cx,
                        float *cy, float *angle, float *largest, float *smallest);
