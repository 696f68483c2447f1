#pragma once
// Type 1 hints of one cubic glyph: its stems found as the TrueType
// autohinter finds them, their codes turned into stem hints and hint sets
// by the Type 1 hint builder, for the CFF writer to read.
#include "ahstems.h"

#include <cstdint>

enum { T1HINTS_ROOM = 1000 };

// The hint result of one glyph, in an em of 1000 units. Horizontal edges
// are measured from the baseline, vertical ones from the glyph's xmin, its
// leftmost point on or off the curves (the reader adds the left side
// bearing). Set s is in force for the
// points i with set_first_point[s] <= i < set_end_point[s] (the last set's
// end is the last point); its hints are the entries j with hint_set[j] = s,
// horizontal ones first.
struct T1Hints {
    int32_t hint_count;
    int32_t set_count;
    int32_t counter_group_count; // highest counter group, 0 for none
    int32_t *hint_set;
    int32_t *hint_axis; // 1 horizontal (y edges), 2 vertical (x edges)
    int32_t *hint_low;
    int32_t *hint_high;
    int32_t *set_first_point;
    int32_t *set_end_point;
    int32_t *counter_axis;
    int32_t *counter_group;
    int32_t *counter_first;
    int32_t *counter_second;
};

// A zero-filled block with its ten arrays of 1000 entries; null without
// memory.
T1Hints *t1hints_new();
// Frees the block at *hints and nulls it; nothing for a null address or
// pointer.
void t1hints_delete(T1Hints **hints);

// Hints the cubic outline of header (100 floats, 7 the point count),
// contour table (capacity words), types (12 start, 13 on-curve, 14
// control, 15 smooth), x and y, at unit (15000). The contours are put into
// their nesting order in the arrays given (kept in the stored order when
// that cannot be found), which is the order the hint point indices count.
// Flags used: 1 straight stems, 2 curve stems, 8 ignore baselines. Status
// 0 (hints, or a glyph without any); 1 out of memory ("malloc failed !\n"
// on standard error) or a failed recognition; the builder's status when
// the glyph is beyond its fixed areas. With a nonzero status the block
// holds no hints.
int autohint_glyph(float *header, int16_t *contours, const int *contourCapacity, int16_t *types, float *x, float *y,
                   const float *unit, const AutohintParams *params, T1Hints *hints);
