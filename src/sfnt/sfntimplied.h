#pragma once
// Makes the on-curve points between two quadratic control points explicit in
// the three parallel point arrays (types, x, y) that the outline code works
// on. Type 12 starts a contour, 13 is on-curve, 14 a control point.
#include <cstdint>

// 0 done (arrays rewritten, *count updated); 1 no memory, 2 the result would
// exceed *capacity points. On 1 or 2 arrays and count are untouched.
int ttInsertImpliedPoints(int *count, int16_t *types, float *x, float *y, const int *capacity);
void ttInsertImpliedPointsByRef(int *count, int16_t **types, float **x, float **y, const int *capacity,
                                int *status);
