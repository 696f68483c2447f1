#pragma once
// The contours of a cut's QQ result turned the way TrueType fills them:
// outer contours clockwise (sense -1), the holes in them counter-clockwise,
// alternating with the depth of nesting.
#include <cstdint>

// Whether contour c (first..last, the last point repeating the first) lies
// inside contour j (jf..jl): at least one point of c inside j and none
// outside it, points on j's edges aside. A stroke that the cut left lying
// over another is not inside it, however many of its points lie in it.
bool contourinside(const float *x, const float *y, int first, int last, int jf, int jl);

// Reverses every contour of the count points whose sense disagrees with
// its depth (the number of contours it lies inside by contourinside): an
// even depth wants -1, an odd one +1. Status 1, points unchanged, when the
// contour table does not fit in tableWords.
int orientcutcontours(const int *count, int16_t *types, float *x, float *y, int tableWords,
                      int *status);
