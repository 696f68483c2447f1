#pragma once
// Sorted axis edges paired into straight stems: a lower edge (side 2 or 4)
// with an upper one (side 1 or 8) that overlaps it, is long enough for the
// width, lies inside the axis's width band and sees it through ink; then
// every reference edge collects further edges on its open side. Axis 1 is
// the vertical edges (positions in x), axis 0 the horizontal ones.
#include "stemworklists.h"

// 0, or the first nonzero status of a link or width record (1004).
int axisedges_link(StemPointTable *t, StemEdgeList *list, StemWidthList *widths, const StemRangeList *ranges,
                   const StemParams *params, int firstPoint, int lastPoint, int axis);
int axisedges_linkmore(StemPointTable *t, StemEdgeList *list, StemWidthList *widths, const StemRangeList *ranges,
                       const StemParams *params, int firstPoint, int lastPoint, int axis, double step,
                       double halfExtent, const double *band, int convert);
// 0 when edges i and j can form a stem, else 1007; *distance is written once
// their extents overlap. The extents are put in order in place.
int axisedge_pairtest(StemEdgeList *list, int i, int j, const double *band, const StemParams *params,
                      double *distance, const StemPointTable *t, int firstPoint, int lastPoint, int axis);
// The smallest interval holding both extents.
void spanunion(const double *a, const double *b, double *out);
// 0 and the common part of the two extents, or 1007 when they do not
// overlap (touching ends do not).
int spanoverlap(const double *a, const double *b, double *low, double *high);
