#pragma once
// The collinear clean-up that the disconnectors and a contour check run on
// rebuilt contours. Arguments by address, points numbered from 1.
#include <cstdint>

// Removes from the closed contour first..last every on-curve point whose
// neighbours continue it in a straight line (turn sine within 0.01) and
// every point on top of its neighbour; curve points and their neighbours
// stay. count and last drop with each removal; a removed closing point
// leaves the contour closed on its new last point.
int dropcollinear(int *count, const int *first, int *last, int16_t *types, float *x, float *y);
