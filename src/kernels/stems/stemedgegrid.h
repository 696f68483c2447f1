#pragma once
// The targets of a contour group's edges in a stem-adjust run: grid
// positioning by run mode, and the completion that collapses edges at one
// position, merges edges whose targets coincide and removes those given up.
// Edge flags: 0x10 hangs on a reference, 0x20 reference (or a placed single
// edge), 0x40 reference of others, 0x80 linked into a stem, 0x100 given up;
// edges with 0x800 or 0x1000 belong to other phases and are left alone.
// Statuses: 0, or 1004 when a link list or a copy cannot be had.
#include "stemworklists.h"

// grid(v): the nearest multiple of the step (halves away from zero).
double stemgrid_round(double v, double step);

int stemedges_grid(int gridFlag, int runMode, StemPointTable *t, StemEdgeList *list, double step,
                   double low, double high);
int stemedges_complete(StemPointTable *t, StemEdgeList *list, const StemParams *params, double step, int axis);
void stemedge_unlink(int row, StemEdgeList *list);
void stemedge_moveto(StemPointTable *t, const StemEdge *edge, double value, int axis);
int stemedge_mergelinks(int row, int other, StemEdgeList *list);
