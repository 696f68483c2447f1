#pragma once
// Snapping selected points to the guidelines of a glyph, and the table of
// points where its guidelines cross, which the snapping to intersections
// and the glyph painter read. Coordinates as in rwbguidelines.h.
#include "rwbguidelines.h"

#include <cstdint>

struct ZovGlIntersections {
    int32_t count;
    int32_t capacity;
    float *x;
    float *y;
};

enum : int32_t { GLADJUST_INTERSECTION_CAPACITY = 500 };

void gladjust_defaults(ZovGlAdjustParam *param);
// A table of the set's crossings for mode 4, else (or without memory) null.
ZovGlIntersections *guidelines_adjust_prepare(const ZovGuidelines *set, const ZovGlAdjustParam *param);
void guidelines_adjust_free(ZovGlIntersections **table);
// Snaps (x, y) in place; always 0.
int guidelines_adjust_point(float *x, float *y, const ZovGuidelines *set, const ZovGlAdjustParam *param,
                            const ZovGlIntersections *table);
// Appends every crossing of the set's guidelines to xs, ys (capacity
// entries) counting in *count; 1 once the capacity is reached, else the
// status of the last parabolic pass (0 when none failed).
int guidelines_intersections(const ZovGuidelines *set, float *xs, float *ys, int capacity, int32_t *count);
// Index of the table point nearest to (x, y) (the first of equal ones), -1
// for an empty table; *dist its distance or -1.
int nearestguide(const float *x, const float *y, const float *xs, const float *ys, int count, float *dist);
// Proper crossings of segment (x1, y1)-(x2, y2) with the sampled parabolic
// guideline, up to capacity; 1 when its tangents are parallel, 2 when a
// crossing found no room.
int parabola_line_intersections(float x1, float y1, float x2, float y2, const ZovGuideline *parabola, float *xs,
                                float *ys, int capacity, int *count);
int parabola_parabola_intersections(const ZovGuideline *a, const ZovGuideline *b, float *xs, float *ys,
                                    int capacity, int *count);
