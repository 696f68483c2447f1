#pragma once
// Round stems between opposite curve extremes of a contour group (the two
// sides of a bowl: the outer, convex extreme with the inner, concave one of
// the same kind), gathered into an x-extreme and a y-extreme edge list and
// paired; each pair becomes a point link, extremes left single are marked
// for the links to straight edges, and single y extremes and the outer
// edges of horizontal extreme stems are tied to alignment zones.
// Edge flags: 0x1 / 0x2 x extreme passed upwards / downwards, 0x4 / 0x8 y
// extreme passed to the right / left, 0x10 second edge, 0x20 reference or
// single, 0x40 reference, 0x80 taken. Axis 0 is the y-extreme list, 1 the x.
#include "stemworklists.h"

// The zone tolerance of this phase, fixed, not scaled with the unit size.
constexpr double kStemExtremeZoneTolerance = 375.0;

// 0, or 17 when an edge list has no room for the group's extremes.
int stemext_collect(StemPointTable *t, StemEdgeList *xExtremes, StemEdgeList *yExtremes, int firstContour,
                    int lastContour);
int stemext_pairall(StemPointTable *t, StemEdgeList *list, const StemParams *params, int axis, int firstPoint,
                    int lastPoint);
// 0 when edges i and j (i before j) can form a stem, else 1007; *width is
// their distance.
int stemext_pairtest(const StemEdgeList *list, int i, int j, const double *band, const StemPointTable *t,
                     double *width, int axis, int firstPoint, int lastPoint);
// 0, or 1004 when the reference's link list cannot grow.
int stemext_link(StemPointTable *t, StemEdgeList *list, int a, int b);
void stemext_outerzone(StemPointTable *t, StemEdgeList *list, const StemParams *params, int i, double tolerance);
