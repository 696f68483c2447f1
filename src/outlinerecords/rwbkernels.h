#pragma once
// Numeric and array primitives of the conversion kernels. Kernel style:
// every argument by address, points numbered from 1, arrays passed by their
// first element; each returns 0 unless said. zr4poi0 alone numbers from 0
// and takes its contour by value.
#include "anglefold.h"

#include <cmath>
#include <cstdint>

// a folded once into -pi..pi (pi = 3.14159).
int anglenorm(const float *a, float *out);

// a - b brought into -pi..pi; a negative angle is first taken into 0..2pi
// when the two lie more than pi apart. Inline, as angfold: a turn sum takes
// a hundred of them.
inline float anglediff2(const float *a, const float *b)
{
    float A = *a, B = *b;
    if (std::fabs(A - B) > 3.1415925f) {
        if (B < 0)
            B += 6.283185f;
        if (A < 0)
            A += 6.283185f;
    }
    const float d = A - B;
    return angfold(&d);
}

// Inserts n points after point k; status 1, nothing changed, when count + n
// would reach the capacity or k lies outside 0..count.
int insertpoints(const int *k, const int *n, int *count, const int *capacity, const float *newx,
                 const float *newy, const int16_t *newtypes, float *x, float *y, int16_t *types,
                 int *status);

// Point at parameter t of the cubic segment at point i. Inline: a cubic's
// length takes a hundred of them.
inline int bezpoint(const float *x, const float *y, const int *i, const float *t, float *outx, float *outy)
{
    const int s = *i - 1;
    const float T = *t, u = 1 - T;
    const float k0 = u * u * u, k1 = 3 * u * u * T, k2 = 3 * u * T * T, k3 = T * T * T;
    *outx = k0 * x[s] + k1 * x[s + 1] + k2 * x[s + 2] + k3 * x[s + 3];
    *outy = k0 * y[s] + k1 * y[s + 1] + k2 * y[s + 2] + k3 * y[s + 3];
    return 0;
}

// Shoelace area of points first..last; open 1 when first and last differ.
int polyarea(const float *x, const float *y, const int *first, const int *last, float *area,
             int *open);

// Appends one point, coordinates times scale; status 17, nothing stored,
// when the arrays are full.
int appendpoint(const int *capacity, const float *scale, const int *type, const float *x,
                const float *y, int *count, int16_t *types, float *xs, float *ys, int *status);

// Cleans the control points of one cubic segment in place: legs within one
// unit collapse, a straight segment whose controls do not advance along the
// chord gets them at its thirds. i is not read.
int beztest(const int *i, const float *x0, const float *y0, float *x1, float *y1, float *x2,
            float *y2, const float *x3, const float *y3);

// The parameter between lo and hi at which the tangent of the segment at i
// reaches the target angle (within 0.005), by bisection in the turning
// direction of turn.
int bisectroot(const float *x, const float *y, const int *i, float *t, const float *lo,
               const float *hi, const float *turn, const float *target);

// Copies n 32-bit words increasing, or |n| decreasing for n < 0 (a shift to
// higher positions of the same array).
int icopy(const void *src, const int *n, void *dst);

// Rebuilds the table's addresses and point counts from the types; sense and
// nesting words stay as they were. Status 17, nothing written, when the
// table would need more than capacity words or a contour has more points
// than its count word holds.
int contourtable(const int16_t *types, const int *count, int16_t *table, const int *capacity,
                 int *status);

// zr4poi for contour c + 1, with first and last numbered from 0; returns its
// status.
int zr4poi0(const int16_t *table, int c, int *sense, int *nesting, int *first, int *last);
