#pragma once
// Point-array kernels of the glyph function back-ends that the outline
// conversions share. Arguments by address, points numbered from 1, arrays
// passed by their first element.
#include <cstdint>

// QQ contours (12 start, 13 on-curve, 14 off-curve; two off-curve points in
// a row imply the on-curve midpoint) as BE points from output point 1: each
// off-curve point becomes two cubic control points (14) of the same curve,
// an implied midpoint an on-curve point, on-curve points 13, or 15 after an
// off-curve point, and each contour's start 12. An off-curve point that ends
// its contour closes it to the contour's start. Status 17 when the output
// is full; count holds the points written so far.
int contourorder(const int16_t *table, const int16_t *types, const float *x, const float *y,
                 int16_t *otypes, float *ox, float *oy, const int *capacity, int *count,
                 int *status);
// contourorder of the n points' own contours, found from their types as
// contourranges finds them (each start, type 12, opens one; points before
// the first belong to none), that also writes the output's contour table
// as contourranges would build it from the output (ranges only) into
// otable of tableCapacity words: the converter knows where each contour
// starts. Status 17 as well when the table does not fit.
int contourorderofstarts(const int16_t *types, const float *x, const float *y, const int *n, int16_t *otypes,
                         float *ox, float *oy, const int *capacity, int *count, int16_t *otable,
                         const int *tableCapacity, int *status);

// Removes every point of type 0, keeping the order of the others; n becomes
// their number.
int dropdeleted(int *n, int16_t *types, float *x, float *y);

// Copies n points into the target arrays (numbered from 0) and sets count
// to n; 101, nothing copied, for a negative n or a missing array.
int copypoints(int n, const int16_t *types, const float *x, const float *y, int *count,
               int16_t *ttypes, float *tx, float *ty);

// Reverses points first..last (numbered from 1) in place; the types at both
// ends stay where they are, so the range keeps its start at its first
// position. Nothing for first >= last or first < 1.
int reversecontour(const int *first, const int *last, int16_t *types, float *x, float *y);

// The two cubic controls of the quadratic p0, c, p1: two thirds of the way
// from each end to c, or both at the middle of p0 and p1 when the three
// points lie on one line.
int quadtocubic(const float *x0, const float *y0, const float *cx, const float *cy,
                const float *x1, const float *y1, float *c1x, float *c1y, float *c2x, float *c2y);

// QQ points 0..n-1 (implied on-curve points explicit) as BE points from
// output point 0: each quadratic curve a cubic (14, 14, 13), each line its
// end (13), each contour's start 12. A closed contour whose closing repeat
// is a control point starts off the curve; it is written from its first
// on-curve point. A control with no on-curve point after it curves to the
// contour's start. Status 17 when the output's capacity is reached (count
// holds the points written), 101 for a negative n.
int qqtobe_points(const int16_t *types, const float *x, const float *y, const int *n,
                  int16_t *otypes, float *ox, float *oy, int *count, const int *capacity);

// A BE outline (ncount points) that a kernel made from the cubic form
// (ccount points, from qqtobe_points) of the QQ outline (qcount points)
// back as QQ points: every cubic segment found unchanged in the cubic form,
// forwards or backwards within 1 unit, takes its quadratic segment back;
// any other curve gets the control where its end tangents meet (their
// middle when they are parallel on a straight cubic; a bend with parallel
// end tangents goes back as two quadratics meeting at its middle). Contours end where the cubic ones do and
// close exactly on their start. 17 when the output's capacity is reached,
// 101 for a negative count, 100 without memory; out count holds the points
// written.
int backtoqq(const int *ncount, const int16_t *ntypes, const float *nx, const float *ny,
             const int *qcount, const int16_t *qtypes, const float *qx, const float *qy,
             const int *ccount, const int16_t *ctypes, const float *cx, const float *cy,
             int *ocount, int16_t *otypes, float *ox, float *oy, const int *capacity);

// Debug listings on standard output of the segments backtoqq cuts points
// 0..n-1 into, cubic (BE) or quadratic (QQ), each block headed by label.
void backtoqq_list_be(const char *label, const int16_t *types, const float *x, const float *y, int n);
void backtoqq_list_qq(const char *label, const int16_t *types, const float *x, const float *y, int n);

// x rounded to n decimals, halves away from zero (2.25 to 2.3, -2.25 to
// -2.3). A value whose scaled form leaves the 32-bit range, or is not a
// number, comes back unchanged.
float round_to_decimals(float x, int n);

// Comparators for qsort. compare36: pairs of a 32-bit integer and a float,
// by the float ascending. longcompare: 32-bit integers ascending; two equal
// values other than 0 are reported on standard output.
int compare36(const void *a, const void *b);
int longcompare(const void *a, const void *b);
