#pragma once
// Keeping BE outlines consistent around edits: smooth joins marked as
// tangent points, contour starts moved to corners, and contours scaled with
// their stems kept. Kernel style: every argument by address, points
// numbered from 1 unless said.
#include <cstdint>

// Re-types the on-curve points of every contour: a corner next to a
// control point whose join bends by less than 5 degrees becomes a tangent
// point (15), every other tangent point a corner (13).
int marktangents(int16_t *types, const float *x, const float *y, const int16_t *table);

// marktangents over n points (stored from index 0) with a contour table of
// their own; 17 when the contours do not fit its 10000 words, 100 without
// memory. Plain values.
int marktangentpoints(int16_t *types, const float *x, const float *y, int n);

// Moves the start of the closed contour first..last to its first corner,
// or without one to its first tangent point, when its closing point is not
// a corner; the shape stays.
int movestart(const int *first, const int *last, int16_t *types, float *x, float *y);

// Scales the contours of a BE outline of n points by sx, sy about (cx, cy)
// while the stem engine keeps their stems; out1, out2 receive the engine's
// side bearings, n the point count (unchanged). limit is not read. Status
// 17 when the outline exceeds the 30000-point work arrays, 101 when the
// table's contours reach beyond n, 100 without memory, else the engine's
// status. The caller's points change only on 0,
// apart from handles within a unit of their end point, which the
// conversion to ZR points moves onto it.
int stemshift(const int *control, const int16_t *table, int16_t *types, float *x, float *y,
              int *n, const int *limit, float *out1, float *out2, const float *sx,
              const float *sy, const float *cx, const float *cy, const float *unit);

// The shifted ZR points (table, types, x, y; x0, y0 before the shift) back
// as BE segments into the output arrays, one point for each: a curve
// segment whose four points moved by at most 1 unit takes the original BE
// segment from bx, by; the others are fitted to the shifted points. End
// points come out as corners. types0 and btypes are not read. Returns 0, or
// 100 when the point detail cannot be made.
int zrdetail_contours(const int16_t *table, const int16_t *types, const float *x, const float *y,
                      const int16_t *types0, const float *x0, const float *y0,
                      const int16_t *btypes, const float *bx, const float *by,
                      int16_t *outTypes, float *outX, float *outY);
