#pragma once
// Small steps of the start-point correction of interpolation: the fallback
// start of a contour, the turn at a segment boundary, the type a pair of
// corresponding points receives, and the rotation of a closed contour with
// the arrays that run beside it. (The length of a cubic is bezlength of the
// curve geometry.) Arguments by address, points numbered from 1, arrays
// passed by their first element.
#include <cstdint>

// The highest point of first..last - 1 that is no control point (the first
// on equal y), or -1.
int highestpoint(const int16_t *types, const float *x, const float *y, const int *first,
                 const int *last);

// The turn (0 .. pi) from the side arriving at r to the side leaving s of
// the closed contour first..last; pi when a side has no direction.
float turnangle(const int16_t *types, const float *x, const float *y, const int *r, const int *s,
                const int *first, const int *last);

// The type of point i1 of the first outline and i2 of the second: mode 1
// both old points, 2 the second's just inserted, 3 the first's. Status 275
// for a start against another type in mode 1, or an unknown mode.
int mergetype(const int *mode, const int *i1, const int *i2, const int *first1, const int *last1,
              const int *first2, const int *last2, const int16_t *types1, const int16_t *types2,
              int *type, int *status);

// Moves the start of the closed contour first..last to point k in the
// types and the eight float arrays beside them; the closing point copies
// the new first point.
int seglist_rotate(const int *first, const int *last, const int *k, int16_t *types, float *a1,
                   float *a2, float *a3, float *a4, float *a5, float *a6, float *a7, float *a8);
