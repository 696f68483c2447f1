#pragma once
// Contour order and cubic points for the autohinters. Arrays and point
// numbers count from 1; types 12 start, 13 on-curve, 14 off-curve, 15
// smooth; a closed contour ends with a repeat of its first point.
#include <cstdint>

// Which of the l contours (their starts in list, the last ending at point
// n) lies inside which, and the order the autohinters hint them in: for
// each outermost contour the islands deepest inside it first, each followed
// by the contours inside it, then the contour itself and its holes. Cell
// (i - 1) x l + (j - 1) of matrix becomes 1 when contour i lies inside
// contour j; depth counts the contours holding each. The contours' own
// stemtopoints of the contouring (outer contours first) is another order.
// Status 0; 1 more than capacity cells needed (nothing written); 2 a
// contour was left over and appended; 3 the order is not a permutation of
// 1..l; 4 the order differs from the stored one (not an error).
int autohint_stemtopoints(const float *x, const float *y, const int *list, const int *l, const int *n,
                          const int *capacity, int16_t *matrix, int *depth, int16_t *order, int *status);

// Puts the contours of the n points (room for l of them in starts) into the
// order above, in place, through the copy arrays of n points each; an order
// that cannot be found (status 1 or 3 of autohint_stemtopoints, as with over
// 100 contours) keeps the stored one, so that the points stay whole. matrix,
// depth and order hold cells entries.
void autohint_reorder_contours(int16_t *types, float *x, float *y, int n, int l, int cells, int *starts,
                               int16_t *matrix, int *depth, int16_t *order, int16_t *copyTypes, float *copyX,
                               float *copyY);

// The quadratic contours of table as cubic points: every off-curve point
// becomes its two cubic control points (the second stands for it in map),
// an on-curve point after an off-curve one is typed 15. map holds one entry
// per input point (0 for one with no cubic point). Status 0; 1 a contour
// ends off the curve, has two off-curve points in a row, or lies outside
// the n points; 17 more than capacity cubic points.
int qq_to_be_points(const int16_t *table, const int *n, const int16_t *types, const float *x, const float *y,
                    int16_t *cubicTypes, float *cubicX, float *cubicY, int *map, const int *capacity, int *count,
                    int *status);
