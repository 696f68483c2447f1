#pragma once
// Two edges of an edge list made into a stem: one becomes the reference,
// placed on the grid or on an alignment zone, and the other is attached to
// it at a whole number of grid steps; widths are converted into grid units
// with the engine's scale factors and recorded in width lists.
// Axis 1 is the vertical edges (positions in x), axis 0 the horizontal ones.
// A grid step of 0 or less counts as 1.0 wherever this file divides or
// rounds by it: the stem-adjust runs carry scale factors in those fields.
// Statuses: 0, or 1004 (STEM_NO_MEMORY) when a list cannot grow; the links
// and targets set before stay.
#include "stemworklists.h"

// The grid step as it is used: 1.0 for a step of 0 or less.
double stemgrid_step(double step);

// The number of grid units of width w, after the axis's scale factor
// (stemscale_x on axis 1, stemscale_y on axis 0): above 0 a factor, between
// -15000 and 0 a fixed width of its size with the sign of w, below -15000
// an added amount of factor + 30000. The ranges and flags do not change it.
int stemwidth_units(const StemRangeList *ranges, double width, double step, int *units, int flags,
                    int axis);

// The first zone (bit 1 or 2 in its kind) within the vertical grid step of
// the edge's position, or -1.
int axisedge_zone(const StemEdge *edge, const StemParams *params);
// The edge's target becomes the zone's {height, height on the grid} grid height.
void axisedge_setzone(StemEdge *edge, const double *zoneEntry);
// A single edge placed: on its zone on axis 0, else on the nearest grid step.
void axisedge_snap(StemEdge *edge, double step, int axis, const StemParams *params);

// The attached row appended to the reference's link list, which grows by 5.
int axisedge_addlink(int attached, int reference, StemEdgeList *list);
// The attached edge placed units grid steps from the reference and linked to
// it; with mark, its first point is flagged linked to the reference's first.
int axisedge_attach(StemPointTable *t, StemEdgeList *list, int reference, int attached, int units,
                    double step, int mark);
// The reference of the two chosen (an extreme copy by the half extent, else
// the longer extent, row on a tie) and put on the grid; the other attached.
int axisedge_gridlink(StemEdgeList *list, StemPointTable *t, int row, int row2, double halfExtent,
                      double step, int units);
// The stem of rows row and row2, distance apart: zones first on axis 0,
// both in zones leaving them unlinked; its width recorded with flag 1 or 8.
int16_t axisedge_linkpair(const StemRangeList *ranges, StemEdgeList *list, StemWidthList *widths,
                          const StemParams *params, StemPointTable *t, double step, double distance,
                          double halfExtent, int row, int row2, int convert, int axis);

// A width and its identifier appended; the list grows by 50.
int stemwidths_push(StemWidthList *list, double width, int id);

// The first two edges of the list linked as one stem when both are free,
// further apart than the grid step and inside the axis's band.
int axisedges_linkfirst(StemEdgeList *list, StemPointTable *t, StemWidthList *widths,
                        const StemRangeList *ranges, const StemParams *params, int axis, int convert);
