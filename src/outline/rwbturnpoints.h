#pragma once
// Markers of the outline display: turn points, where an outline changes the
// side it bends to, and flat segments, curve segments that are almost
// straight; one pair of functions per outline format. Plain values, points
// and contours numbered from 0, arrays by their first element.
//
// Every marker function takes the point count, types, x, y and contour
// table, writes at most capacity positions into outx, outy and their number
// into count: turn points and ZR flat points one position each, BE and QQ
// flat segments a pair (start, end) written only when both fit. Each
// returns 0.
#include <cstdint>

int qq_turn_points(int n, const int16_t *types, const float *x, const float *y,
                   const int16_t *table, int capacity, float *outx, float *outy, int *count);
int qq_flat_segments(int n, const int16_t *types, const float *x, const float *y,
                     const int16_t *table, int capacity, float *outx, float *outy, int *count);
int be_turn_points(int n, const int16_t *types, const float *x, const float *y,
                   const int16_t *table, int capacity, float *outx, float *outy, int *count);
int be_flat_segments(int n, const int16_t *types, const float *x, const float *y,
                     const int16_t *table, int capacity, float *outx, float *outy, int *count);
