#pragma once
// The improve back-end: a glyph outline checked for construction faults
// (missing extreme points, aligned or open contours, identical contours,
// single tangent points, overlaps) and, unless only a display is asked
// for, corrected in place. Report lines go to standard output; findings
// become problem markers.
#include "checkkernels.h"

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

// The cubic controls of the quadratic from S by Q to E: two thirds of the
// way from each end towards Q, or both at the middle of S and E when Q lies
// on the line through them. Returns 0.
int quadtocubic2(const float *sx, const float *sy, const float *qx, const float *qy,
                 const float *ex, const float *ey, float *c1x, float *c1y, float *c2x, float *c2y);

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

// The check calls: one check, chosen by (class, code), on the caller's
// arrays (1-based by their first element), contour table, label table (one
// entry per point of the capacity; reports name points by it) and marker
// arrays (mcount grows). displayOnly 1 reports and marks without
// correcting. Threshold slots: 0 the extreme-point shift, 1 the distance or
// area of the check (aligned lines, narrow or double points, identical
// contours, tiny contours), 2 the straight-section deviation, 3 the
// inflection deviation. A pair a routine does not hold does nothing; the
// result is the check's status.
//   contourcheck_zr: (2, 8) tiny contours, (2, 9) start points.
//   startcheck_qq:   (2, 9) start points.
//   outlinecheck_zr: (1, 14) extreme points, (1, 8) aligned lines, (1, 6)
//                    narrow points, (1, 4) identical contours, (1, 5) open
//                    contours, (1, 13) single tangent points, (3, 1) contour
//                    order, (2, 2) intersections, (2, 3) self-overlaps.
//   outlinecheck_be: (1, 12) inflections, (1, 13) straight sections, (1, 14)
//                    extreme-point violations, (1, 8), (1, 6), (1, 5),
//                    (1, 4), (3, 1), (2, 2), (2, 3) as on ZR.
//   controlcheck_be: (2, 9) start points and odd control points, (1, 20)
//                    tangent continuity.
int contourcheck_zr(int32_t *slot, int *n, int16_t *types, float *x, float *y, int *capacity,
                    int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                    float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                    const int *code, const int *displayOnly);
int startcheck_qq(int32_t *slot, int *n, int16_t *types, float *x, float *y, int *capacity,
                  int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                  float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                  const int *code, const int *displayOnly);
int outlinecheck_zr(int32_t *slot, int *n, int16_t *types, float *x, float *y, int *capacity,
                    int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                    float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                    const int *code, const int *displayOnly);
int outlinecheck_be(int32_t *slot, int *n, int16_t *types, float *x, float *y, int *capacity,
                    int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                    float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                    const int *code, const int *displayOnly);
int controlcheck_be(int32_t *slot, int *n, int16_t *types, float *x, float *y, int *capacity,
                    int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                    float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                    const int *code, const int *displayOnly);

// Conic arcs fitted within the tolerance to the curve runs of a ZR outline
// (0-based arrays): of every contour that holds a selected point, or
// without a selection of the run around the curve point nearest the click.
// Prints the point counts before and after. Returns 0; 100, nothing
// changed, without memory for the work arrays.
int fitconic(int *n, int16_t *types, float *x, float *y, int capacity, int tablecap,
             int16_t *table, const float *tolerance, const int32_t *selection, const float *clickx,
             const float *clicky);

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
// when all went well); 100, the outline and markers as they were, without
// memory for the label table, and 100 from a step without memory for its
// work arrays, which leaves the outline as that step found it. Insertions
// that do not fit the capacity are refused and reported.
int pivra_improver(int format, float *header, int *count, int16_t *types, float *x, float *y,
                   int *capacity, int16_t *table, int *tablecapacity, const int32_t *selection,
                   const ImproveParam *param, float unit, MarkerList *markers);
