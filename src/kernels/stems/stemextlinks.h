#pragma once
// Single curve extremes linked to straight axis edges of the same axis,
// where one side of a stroke is a curve and the other straight: the
// nearest straight edge that can form a stem with the extreme is chosen
// (0x1000 on it, the extreme's index in its second word), and in a
// stem-adjust run a copy of the extreme joins the straight list (0x800),
// attached to its straight edge on the grid. Axis 1: vertical edges with x
// extremes; axis 0: horizontal edges with y extremes.
#include "stemworklists.h"

// 0 when extreme e and straight edge s can form a stem, else 1007; the
// distance is written once the extents overlap.
int stemextlink_test(const StemEdge *e, const StemEdge *s, const StemParams *params, int axis, double *distance,
                     const StemPointTable *t, int firstPoint, int lastPoint);
// A copy of e inserted in the sorted list: 0 or 1004; *j follows its edge.
int stemedge_insert(StemEdgeList *list, const StemEdge *e, int *j, int *position);
int stemextlink_insert(const StemEdge *e, StemEdgeList *list, int *j, double halfExtent, double step,
                       StemPointTable *t, int units, const StemParams *params, int axis);
