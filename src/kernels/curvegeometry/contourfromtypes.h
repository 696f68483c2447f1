#pragma once
// The contour table of a ZR point list rebuilt from its point types alone,
// for point lists that never had one (imported drawings, refitted offset
// contours). Kernel style: every argument by address, points numbered from 1.
#include <cstdint>

// Every type-12 point starts a contour that runs up to the next one or the
// last point; sense and nesting count are filled in. Status 17 when the
// contours do not fit in cap words; points before the first start belong
// to no contour.
int buildcontours2(const int16_t *types, const float *x, const float *y, const int *n,
                   int16_t *table, const int *cap, int *status);
