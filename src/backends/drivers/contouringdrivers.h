#pragma once
// Contouring: offset copies of the selected contours of an outline record,
// up to three, each at its own horizontal and vertical distance (a negative
// horizontal distance works inward), with the chosen corners, overlaps
// removed among the copies of one distance pair, the originals kept and the
// baseline kept on request. ZR outlines run through cn_kernel_zr; BE
// outlines through cn_kernel_be, which scales them into the 15000-unit
// body, prepares them (straight cubics dropped, starts moved, converted to
// ZR, node curve points marked, scaled by the factors, outer contours
// grouped with their holes), offsets them once per used distance pair and
// fits them back to cubics keeping the input's nodes; QQ outlines through
// BE and back. Arguments by address; arrays passed by their first element.
// Not reentrant: the kernels share one parameter block.
#include <cstdint>

struct RwbCharacter;

// The contouring parameter record: lengths in units of the record's font.
// A contour whose two distances are both 0 is unused.
struct CN_PARAM {
    float contour1x, contour1y;
    float contour2x, contour2y;
    float contour3x, contour3y;
    float factor_x, factor_y; // scale of the selected contours before the offset
    int32_t keep_original;
    int32_t corners_cut;
    int32_t corners_round; // wins over corners_cut
    int32_t remove_overlaps;
    int32_t keep_baseline;

    static CN_PARAM defaults() { return {300, 300, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1}; }
};
static_assert(sizeof(CN_PARAM) == 13 * 4);

// The five flags as one word: bit 0 keep_original, 1 corners_cut, 2
// corners_round, 3 remove_overlaps, 4 keep_baseline.
int cn_param_flags(const CN_PARAM *p);
void cn_param_set_flags(CN_PARAM *p, int flags);

// Multiplies x and y of points 1..count and header entries 8..15 (0-based:
// width, left side bearing, x extent, right side bearing, x and y extremes)
// by factor.
int cn_scale_body(const float *factor, const int *count, float *x, float *y, float *header);

// header[7] holds the point count in and out; table (tablecap words) is
// rebuilt for the result, which replaces types, x, y (capacity points).
// unit: of the coordinates (0 counts as 15000). slots: horizontal
// distances 1..6, then vertical 1..6 (entries 12 .. 15 unread); the used
// slots are taken in slot order, a horizontal distance of 0 working
// outward. corner: 0 round, 1 none, 2 cut; nomerge 1 keeps overlaps;
// nobaseline 1 leaves the result where the offset put it. A single input
// point is kept, scaled by the factors, when keeporiginal is set, and
// dropped otherwise. Status 0; 1 no memory, more than 300 contours or a
// failed pass; 11 no used distance pair; 17 an array of 30000 points full
// (the kept originals included); the conversion's own statuses.
int cn_kernel_be(float *header, int16_t *table, const int *tablecap, int16_t *types, float *x,
                 float *y, const int *capacity, const int *unit, const float *fx, const float *fy,
                 const float *slots, const int *corner, const int *nomerge, const int *keeporiginal,
                 const int *nobaseline, int *status);

// ZR points (input table itable): for each used slot in slot order, a copy
// of every flagged contour scaled by the factors (slots entries 12 and 13),
// open ones closed by running them back, offset as one block; then the
// unflagged contours and, with keeporiginal, the flagged ones, scaled by the
// factors; outer contours turned clockwise and holes counter-clockwise. The
// result (header[7] points, capacity at most) goes to otypes, ox, oy with
// its table in otable (otablecap words); w1..w6 hold capacity floats. Status
// 0; a bad contour number of the table; 1 when the output is full. A block
// the offset refuses stays as copied.
int cn_kernel_zr(const int16_t *itypes, const float *ix, const float *iy, int16_t *otypes, float *ox,
                 float *oy, float *w1, float *w2, float *w3, float *w4, float *w5, float *w6,
                 const int *capacity, float *header, const int16_t *itable, int16_t *otable,
                 const int *otablecap, const float *slots, const int *keeporiginal,
                 const int *corner, const int *nomerge, int *status, const int *flags);

// The record entry: the contours whose flag (one per contour, in the
// record's order) is non-zero are contoured in the 15000-unit body (the
// record's unit; the unit argument is not read) and written first, the
// others follow unchanged. Status 0; 1 for any failure (no memory, more
// than 30000 selected points, a kernel status, a failed QQ conversion, a
// format other than ZR, BE, QQ); 106 when the result and the other contours
// exceed the record's capacity and it cannot grow; 103 no record. On any
// status but 0 the record is unchanged.
int rwb_contouring(RwbCharacter *rec, int unit, const CN_PARAM *param, const int *flags);
