#pragma once
// The stretch entries of the scaling runs and the point move that follows
// edges. A stretch entry is an edge record of which only the position (a
// side of a stem now), the target (that side after scaling) and, in the
// reference field, the opposite side's position (truncated) are set; entries
// come in pairs, lower side first, and pairs in fours (the two ends of a stem).
#include "stemworklists.h"

struct StemStretch {
    StemEdgeList lists[4]; // x, y, x backup, y backup
    int diagonals;         // kind 5 stems read
    int *owned;            // per kind 5 stem the backup entries it made (0 or 4)
};
enum { STRETCH_X = 0, STRETCH_Y = 1, STRETCH_XBACKUP = 2, STRETCH_YBACKUP = 3 };

struct StemSegmentCounts;

// A position as the whole number an opposite position holds: truncated
// toward zero, beyond the range of int its nearest end, NaN 0.
int stemstretch_key(double v);

// Builds the stretch lists from the curve and diagonal stem lists (running
// those phases first as the run state asks: 2 stroke scaling, 1 or -1 a
// scaling run). The entries follow stemscale_x and stemscale_y. A stem one
// of whose edges has length 0, or a stem whose negative factor meets a width
// of 0, makes no entries: its ratio or factor has no value. Status 0, 1004,
// or a phase's status. In run state -1 with nothing generated the lists are
// released and *runState becomes 0.
int stemstretch_build(StemPointTable *t, StemParams *params, StemWorkTable1 *w1, StemWorkTable2 *w2,
                      StemScratch *scratch, const StemSegmentCounts *counts, int *runState,
                      StemStretch *stretch);
// The entries of one stem with the points P1 .. P4 (x, y each) and width w
// appended (the lists need room for four more each): per axis whose factor
// is not 0, a pair at each end. widen: run state 2, the sides move apart by
// the widening amounts; else the half width is multiplied by the factor.
// 1, or 0 and nothing appended when the stem has no ratio or factor.
int stemstretch_stem(StemStretch *stretch, const double points[8], double w, int widen, float fx, float fy);
// The entries of the kind 5 stems that lie in the box, rebuilt from the
// backups. *empty is 1 when both lists end up empty.
int stemstretch_select(StemStretch *stretch, const StemWorkTable2 *w2, const StemPointTable *t, double xmin,
                       double xmax, double ymin, double ymax, int *empty);
void stemstretch_free(StemStretch *stretch);

// The targets of one stretch list: partnered entries a factor apart around
// their centre, and the rest propagated from entry to entry; then each
// position kept once. The factor is stemscale_x for axis 1, stemscale_y for
// axis 0. 0 or 1004.
int stemstretch_fit(StemEdgeList *list, int axis);

// New coordinates on one axis for points first .. last: piecewise linear
// between the edges' positions and targets, shifted beyond the ends; a
// point that ends an edge (its position, and an extent value on the other
// axis) takes the edge's target exactly.
void stemedges_movepoints(const double *axis, const double *other, const StemEdgeList *list, double *out,
                          int first, int last);
