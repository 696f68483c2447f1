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
// as they were. Returns the status. analyse false leaves the table with the
// contour ranges only (see contourranges).
int qqtobe_kernel(int16_t *types, float *x, float *y, int *n, const int *number,
                  const float *width, float *header, int16_t *table, const int *tableCapacity,
                  const char *target, int16_t unit, int16_t unit2, int *status,
                  const int *capacity, bool analyse = true);
// The same from the input arrays into output arrays apart from them, which
// hold capacity points; on failure the output holds nothing of use.
int qqtobe_kernel_into(const int16_t *types, const float *x, const float *y, int *n, const int *number,
                       const float *width, float *header, int16_t *otypes, float *ox, float *oy, int16_t *table,
                       const int *tableCapacity, const char *target, int16_t unit, int16_t unit2, int *status,
                       const int *capacity, bool analyse = true);

// The most samples of one sampled run that the QQ fitting takes.
inline constexpr int kQqSamples = 512;

// The QQ output of the BE and ZR to QQ kernels: types (12 start, 15
// on-curve, 14 off-curve), x and y scaled, and per point the input point it
// came from (-1 for a fitted off-curve point; origins may be null). count is
// the number of points written; no point goes beyond capacity (status 17).

// BE points 0..n-1 whose contours end at ends[0..contours-1] to QQ points;
// contours of fewer than four points are dropped. n <= 0 gives one start at
// (0, 0). Returns the status (0, or 17 when the output is full).
int betoqq_kernel(const int16_t *types, const float *x, const float *y, const int *n,
                  const int *contours, const int *ends, const float *scale, const float *tolerance,
                  int16_t *otypes, float *ox, float *oy, int *origins, int *count,
                  const int *capacity, const int *mode);

// One BE contour start..end, appended to the output.
int betoqq_contour(const int *mode, const int *start, const int *end, const float *scale,
                   const int16_t *types, const float *x, const float *y, int16_t *otypes, float *ox,
                   float *oy, int *count, const int *capacity, const float *tolerance, int *status,
                   int *origins);

// Covers samples 0..n (x, y, tangent cosine and sine, input origin or -1)
// with quadratic pieces within the tolerance, appending for each its
// off-curve points and its end sample. A piece that cannot be fitted is
// shortened down to a single interval; one whose end tangents do not meet
// is a straight piece when the samples stay within the tolerance of its
// chord. mode and flag choose the refits. Status 17 when the output is full.
int betoqq_segments(int n, const float *scale, const float *tolerance, const float *sx,
                    const float *sy, const float *sc, const float *ss, const int *sorigins,
                    int *count, int16_t *otypes, float *ox, float *oy, int *origins, int mode,
                    int flag, const int *capacity, int *status);

// ZR points 0..n-1 whose contours end at ends[0..contours-1] to QQ points
// scaled by factor; every contour of two or more points is converted, n <= 0
// gives one start at (0, 0). Work arrays o, tx, ty, h, ex, ey as the spline
// tangents use them. Returns the status (0; 17 when a piece needs more than
// 512 samples or the output is full).
int zrtoqq_contours(const int16_t *types, const float *x, const float *y, const int *n,
                    const int *contours, const int *ends, float *o, float *tx, float *ty, float *h,
                    float *ex, float *ey, const float *factor, const float *eps, int16_t *otypes,
                    float *ox, float *oy, int *origins, int *count, const int *capacity,
                    const int *mode);

// One ZR contour start..end, appended to the output: its curve runs cut
// into pieces that bend one way without an x or y extremum inside, each
// sampled along its biarcs and covered by quadratic pieces.
int zrtoqq_kernel(const int *mode, const int *start, const int *end, const float *factor,
                  const int16_t *types, const float *x, const float *y, int16_t *otypes, float *ox,
                  float *oy, const int *capacity, int *count, float *o, float *tx, float *ty,
                  float *h, float *ex, float *ey, const float *eps, int *status, int *origins);

// Drops each on-curve point (13) that lies less than one unit in x and in y
// from the midpoint of its two off-curve neighbours; n is lowered.
int qq_merge_midpoints(int *n, int16_t *types, float *x, float *y);

// QQ record: the implied on-curve points made explicit, header updated.
// 103 null record, 100 no memory, 106 over the point capacity (nothing
// changed).
int rwb_qq_reduce(RwbCharacter *rec);

// QQ record: qq_merge_midpoints, header updated.
int rwb_qq_prepare_hints(RwbCharacter *rec);

// BE record: smooth joins marked as tangent points (marktangents).
int rwb_be_mark_tangents(RwbCharacter *rec);
