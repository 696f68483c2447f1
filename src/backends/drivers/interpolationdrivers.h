#pragma once
// The interpolation back-end: two outline records made point-compatible
// (contours paired and reordered, start points corrected, points inserted)
// and blended point by point. Diagnostics go to standard output.
#include "bestartpoint.h"

#include <cstdint>

struct RwbCharacter;

// Contours of outline 2 put into the order of outline 1 (both reordered
// parent then children). Status 0, or 1 for counts, positions, sizes or an
// identification that do not agree. The tables are rebuilt within their
// capacities.
int sorcon(int16_t *table1, int16_t *types1, float *x1, float *y1, const int *capacity1,
           int16_t *table2, int16_t *types2, float *x2, float *y2, const int *capacity2,
           int *status);

// Start-point correction of two BE outlines contour by contour; the point
// counts follow insertions. Status 1 without memory or for a segment list
// that cannot be built, 10 for different contour counts.
int kxycor(KxyOutline *a, KxyOutline *b, const int *unit, const int *mode, int *status);

// ZR start-point correction and point equalisation: contours paired (unless
// code is 55), turned to the same sense, fitted, matched segment by segment
// and given equal points; both tables and header entries 7 follow. Status 0;
// the sorcon status; 3 for an open contour; 4 for a segment list that
// cannot be built; 6 when the equalisation fails. On any failure both
// outlines are restored as they came.
int kxycor_zr(const int *code, float *header1, KxyOutline *a, float *header2, KxyOutline *b,
              const int *columns, const int *rows, const float *tolerance, int *status);

// Curve runs of a ZR outline prepared for matching: extra curve points where
// a run turns sharply and at its x and y extremes within margin percent
// (tolerance) of a chord, every closed contour restarted at a corner; then
// the box, bearings, advance width and point count (7) of the header, and
// the x minimum moved to 0 in the points and the header. Returns 0, or 17
// when an insertion did not fit below capacity (prepared as far as it went).
int zrcurveprep(float *x, float *y, int16_t *types, float *tx, float *ty, float *o, float *ex,
                float *ey, float *h, float *header, int16_t *table, const int *capacity,
                const int *mode, int *count, const float *tolerance);

// 1 when both records have the same format, point count (> 0) and types.
int rwb_interpol_compatible(const RwbCharacter *a, const RwbCharacter *b);

// 0 when the records are compatible afterwards, else 1. ZR points come out
// in drawing coordinates (record x + left side bearing - x minimum), with
// the header's box and left side bearing to match.
int rwb_interpol_prepare(RwbCharacter *a, RwbCharacter *b);

// Appends the blend of a and b to t: x = (1 - fx) xa + fx xb, y likewise,
// plus the offsets; mode bits 0-1 anchor the lower left corner (1 on a, 2 on
// b, 3 their mean), bit 2 blends the advance width. 101 for sources that do
// not match point for point.
int rwb_interpolate(RwbCharacter *t, RwbCharacter *a, RwbCharacter *b, const float *fx,
                    const float *fy, const float *dx, const float *dy, const unsigned *mode);
