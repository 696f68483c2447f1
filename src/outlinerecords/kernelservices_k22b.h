#pragma once
// A copy primitive of the outline-font-file layer that the run kernels use
// for their 16-bit type arrays. Kernel style: arguments by address.
#include <cstdint>

// Copies n values from src(1..n) to dst(1..n) in increasing index order, or
// |n| values last first for a negative n, so that a move of a block towards
// higher indices of the same array keeps every value; 0 copies nothing.
int zr_wordcopy(const int16_t *src, const int *n, int16_t *dst);
