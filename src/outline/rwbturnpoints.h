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
// returns 0; the ZR pair 1, count 0, when the point detail table cannot be
// made.
#include <cstdint>

struct RwbCharacter;

int qq_turn_points(int n, const int16_t *types, const float *x, const float *y,
                   const int16_t *table, int capacity, float *outx, float *outy, int *count);
int qq_flat_segments(int n, const int16_t *types, const float *x, const float *y,
                     const int16_t *table, int capacity, float *outx, float *outy, int *count);
int be_turn_points(int n, const int16_t *types, const float *x, const float *y,
                   const int16_t *table, int capacity, float *outx, float *outy, int *count);
int be_flat_segments(int n, const int16_t *types, const float *x, const float *y,
                     const int16_t *table, int capacity, float *outx, float *outy, int *count);
int zr_turn_points(int n, const int16_t *types, const float *x, const float *y,
                   const int16_t *table, int capacity, float *outx, float *outy, int *count);
int zr_flat_segments(int n, const int16_t *types, const float *x, const float *y,
                     const int16_t *table, int capacity, float *outx, float *outy, int *count);

// The drawing callback of the ZR export: the caller's object, contour and
// point (from 0), point type, position, direction and outgoing direction
// (components within -1..1) and the orientation sign.
typedef int (*ZrPointCallback)(void *object, int contour, int point, short type, float x,
                               float y, float dx, float dy, float ox, float oy, float sign);

// Hands every point of the ZR record to callback with an estimated
// direction, contour by contour. 0; 100 without a record or work memory;
// 101 without a callback.
int zr_points_export(RwbCharacter *record, void *object, ZrPointCallback callback);

// Exports the contour first..last (from 0; the range is passed twice) with
// its sense of rotation and nesting count; tx, ty are the spline tangents
// of its points, indexed like the points. 0; 101 for a bad range or a
// missing array.
int zr_contour_export(void *object, int contour, int first, int last, int first2, int last2,
                      int sense, int nesting, const int16_t *types, const float *x, const float *y,
                      const float *tx, const float *ty, ZrPointCallback callback);
