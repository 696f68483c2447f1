#pragma once
// Point search helpers shared by the point edits and the glyph functions.
// Unlike the kernels they take plain values and number points and contours
// from 0; arrays are passed by their first element (point 0).
#include <cstdint>

// Index of the point nearest to (px, py), or -1; the first of equally near
// points wins, and none farther than about 31623 units is found. dist
// receives the distance (that of the search limit when none was found).
int nearestpoint(int n, const int16_t *types, const float *x, const float *y, float px, float py,
                 float *dist);

// nearestpoint over the points whose flag is non-zero.
int nearestselected(const int32_t *flags, int n, const int16_t *types, const float *x,
                    const float *y, float px, float py, float *dist);

// 0 with the contour of point k and its first and last point; 1, outputs
// untouched, when k lies in no contour.
int pointcontour(int k, const int16_t *table, int *first, int *last, int *contour);

// 1 when points i and j have exactly the same coordinates, else 0.
int samepoint(const float *x, const float *y, int i, int j);

// The neighbour of k in the closed contour first..last, direction 1
// forward or -1 backward; the closing point stands for the first one. A k
// outside the contour or another direction prints a line and gives last.
int nextind(int first, int last, int direction, int k);
