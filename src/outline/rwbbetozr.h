#pragma once
// Cubic (BE) contours to ZR contours: on-curve points become starts,
// corners, curve or tangent points by the angles and inflections around
// them, and each cubic is followed by curve points placed where its tangent
// has turned by steps of about 30 degrees. Kernel style: every argument by
// address, points numbered from 1, arrays passed by their first element.
#include <cstdint>

// Converts the contours of table into ZR points, coordinates times scale.
// The input is changed: every cubic's controls are cleaned in place and a
// zero-length cubic at a contour start moves the start mark. Status 0; 17
// when the output is full (the points so far are kept); 101 for a missing
// array.
int betozrkernel(const int16_t *table, const float *scale, int16_t *types, float *x, float *y,
                 int16_t *outtypes, float *outx, float *outy, const int *capacity, int *count,
                 int *status);

// betozrkernel with the last conversion kept (one per thread): asked again
// with the same table, points, scale and capacity, it gives back the same
// output and leaves the input as that conversion left it, without
// converting again. The contour-order and overlap checks convert one
// outline up to three times in a row.
int betozrcached(const int16_t *table, const float *scale, int16_t *types, float *x, float *y,
                 int16_t *outtypes, float *outx, float *outy, const int *capacity, int *count,
                 int *status);

// A stand-in for bezstartangle's total turn of the cubic px, py (four
// points), found without its atan2 sums: true only when the turn is surely
// 1e-3 or more in size and below two and a half 30-degree steps, and then
// proxy has its sign. False leaves it undecided.
bool rwb_quick_turn(const float *px, const float *py, float *proxy);
