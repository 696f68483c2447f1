#pragma once
// The improve back-end: a glyph outline checked for construction faults
// (missing extreme points, aligned or open contours, identical contours,
// single tangent points, overlaps) and, unless only a display is asked
// for, corrected in place. Report lines go to standard output; findings
// become problem markers.
#include "../../correction/checkkernels.h"

#include <cstdint>

// 25 words of 32 bits: the switches (0 off) and thresholds of the checks.
struct ImproveParam {
    int32_t extr_pnt_correction;
    float maxshiftext;
    int32_t tiny_contours;
    float maxareatiny;
    int32_t aligned_lines;
    float maxdevalign;
    int32_t double_points;
    float maxdistdblp;
    int32_t double_contours;
    float maxdistdblc;
    int32_t channelize;
    float chantol;
    int32_t inflections;
    float mindeviflct;
    int32_t fit_conic;
    float fitctol;
    int32_t sequence_of_contours;
    int32_t overlaps;
    int32_t open_contours;
    int32_t start_point_correction;
    int32_t single_tangent_points;
    int32_t tangent_continuity;
    int32_t mode; // 0 correct, 1 display only, 2 clear marks (not run)
    float clickx;
    float clicky;
};
static_assert(sizeof(ImproveParam) == 25 * 4, "ImproveParam is 25 words");

// The QQ points of the contours of table as BE points (1-based arrays by
// their first element): each quadratic segment a cubic, implied on-curve
// points between two off-curve points made explicit (smooth), a contour
// whose closing repeat is off the curve started at its first on-curve
// point. status 17 when the BE points pass the capacity (count holds those
// written).
int qqtobe_contours(const int16_t *table, const int16_t *qtypes, const float *qx,
                    const float *qy, int16_t *btypes, float *bx, float *by, const int *capacity,
                    int *count, int *status);

// Splits the cubic segments of one contour of a BE outline (1-based arrays
// by their first element) at their x extremes, else their y extremes, where
// the split point lies at least the tolerance (at least 1) from both ends
// and the ends at least half of it from the new handles' line; the walk
// starts again after each split. status 17, the splits so far kept, when
// three more points do not fit the capacity.
int extremeinsert_be(int *n, int16_t *types, float *x, float *y, const int *capacity,
                     const int *contour, int16_t *table, const int *tablecapacity,
                     const float *tolerance, int *status);

// Every switch off, thresholds at their defaults; a null record is left.
void improve_param_init(ImproveParam *p);

// Runs the switched-on checks on the n points (0-based arrays) of format 1
// ZR, 2 BE or 4 QQ; count follows removals and insertions, the contour
// table is kept in step. Tiny contours and channelizing run for every
// format; on ZR every check but the inflections (which are BE only). On BE
// every check but single tangent points and conic fitting (ZR only). On QQ
// the checks that work on the quadratic points themselves (aligned lines,
// double points, identical and open contours, start points) and, over
// their BE form, the extreme-point checks, straight sections, contour
// order, overlaps and tangent continuity. The markers found replace those
// in markers (when given). Returns the status of the last step that ran (0
// when all went well).
int pivra_improver(int format, float *header, int *count, int16_t *types, float *x, float *y,
                   int *capacity, int16_t *table, int *tablecapacity, const int32_t *selection,
                   const ImproveParam *param, float unit, MarkerList *markers);
