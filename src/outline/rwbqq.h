#pragma once
// The quadratic (QQ, TrueType) form of an outline: the kernels that turn it
// into cubic (BE) points and produce it from BE and ZR points, and the small
// record operations on QQ and BE records. Points are numbered from 0 here;
// kernel arguments go by address unless said.
#include "rwbcharacter.h"

#include <cstdint>

// The points each work array of the QQ to BE conversion holds.
inline constexpr int kQqToBeWork = 60000;

// QQ points 0..n-1 to BE points in the same arrays, which hold capacity
// points, scaled by unit ÷ unit2 (15000 and 2048 for values of 0 or less);
// the table is rebuilt and header 2, 3, 5, 7..15 filled with the left edge
// moved to x = 0. Target "be" only (else 101). Status 100 without memory,
// 17 when a table or the capacity is too small; on failure the points stay
// as they were. Returns the status.
int qqtobe_kernel(int16_t *types, float *x, float *y, int *n, const int *number,
                  const float *width, float *header, int16_t *table, const int *tableCapacity,
                  const char *target, int16_t unit, int16_t unit2, int *status,
                  const int *capacity);
