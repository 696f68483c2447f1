#pragma once
// The Contouring layer entry for BE outlines: the outline is scaled into the
// 15000-unit body, prepared (straight cubics dropped, starts moved,
// converted to ZR, node curve points marked, scaled by the factors, outer
// contours grouped with their holes), offset once per used distance pair,
// and fitted back to cubics, keeping the input's nodes. Arguments by
// address; arrays passed by their first element.
#include <cstdint>

// header[7] holds the point count in and out; table (tablecap words) is
// rebuilt for the result, which replaces types, x, y (capacity points).
// slots: horizontal distances 1..6, then vertical 1..6 (entries 12 .. 15
// unread). corner: 0 round, 1 none, 2 cut; nomerge 1 keeps overlaps;
// nobaseline 1 leaves the result where the offset put it. Status 0; 1 no
// memory, more than 300 contours or a failed pass; 11 no used distance
// pair; 17 an array of 30000 points full; the conversion's own statuses.
int cn_kernel_be(float *header, int16_t *table, const int *tablecap, int16_t *types, float *x,
                 float *y, const int *capacity, const int *unit, const float *fx, const float *fy,
                 const float *slots, const int *corner, const int *nomerge, const int *keeporiginal,
                 const int *nobaseline, int *status);
