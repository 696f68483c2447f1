#pragma once
// A BE outline as the ZR working outline of the disconnectors and the
// Hidden Lines back-end: every on-curve point kept in place as a corner, the
// cubics sampled into curve points between them. Arguments by address,
// points numbered from 1.
#include <cstdint>

// Appends the ZR points of every contour of the BE table, coordinates times
// scale; count starts at 0. Status 17 when the output would exceed the
// capacity (count then is the capacity).
int betozrnostpcor_(const int16_t *table, const float *scale, const int16_t *btypes,
                    const float *bx, const float *by, int16_t *types, float *x, float *y,
                    const int *capacity, int *count, int *status);

// The same with one curve sample per 15 degrees of tangent turning, as the
// Hidden Lines back-end converts; hl_from_be is its other name.
int hl_be_to_zr(const int16_t *table, const float *scale, const int16_t *btypes, const float *bx,
                const float *by, int16_t *types, float *x, float *y, const int *capacity,
                int *count, int *status);
inline int hl_from_be(const int16_t *table, const float *scale, const int16_t *btypes,
                      const float *bx, const float *by, int16_t *types, float *x, float *y,
                      const int *capacity, int *count, int *status)
{
    return hl_be_to_zr(table, scale, btypes, bx, by, types, x, y, capacity, count, status);
}

// Tangent points of the closed ZR contour first..last between two curve
// points become curve points, between two others corners.
int relabeltangents(const int *first, const int *last, int16_t *types, const float *x,
                    const float *y);
