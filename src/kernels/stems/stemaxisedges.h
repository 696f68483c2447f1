#pragma once
// The straight axis edges of a contour group: vertical and horizontal
// segments collected into two edge lists, made exactly vertical or
// horizontal, sorted by position and handed to the linking that pairs them
// into stems; and the list operations on edges that later phases use.
// Edge flags: side 1 or 2 of a vertical edge, 4 or 8 of a horizontal one (a
// stem pairs a lower edge of side 2 or 4 with an upper one of side 1 or 8);
// 0x10 attached, 0x20 and 0x40 reference, 0x80 linked into a stem.
// stemaxisedges itself is declared with the engine's phases (stemphases.h).
#include "stemworklists.h"

// Status 17 (STEM_EDGES_FULL) when an edge list has no room for an edge: the
// engine sizes the lists from the marking's segment counts, which a damaged
// outline can contradict.
enum { STEM_EDGES_FULL = 17 };

// The segments of contours firstContour .. lastContour into the two lists
// from index 0, their counts set; 0 or 17, the edges that fitted kept.
int axisedges_collect(StemPointTable *t, StemEdgeList *vertical, StemEdgeList *horizontal,
                      const StemParams *params, int firstContour, int lastContour);
// Both points of each edge, and the edge, moved to one coordinate of the
// axis (x for axis 1, y for axis 0): a zone height equal to either end on
// axis 0, else the rounded mean. A contour's start follows its repetition.
void axisedges_straighten(StemPointTable *t, StemEdgeList *list, const StemParams *params, int axis);
// Ascending position by exchanges only; equal positions end reversed.
int axisedges_sort(StemEdgeList *list);
// Exchanges two edges, link lists included. Always 0.
int axisedge_swap(StemEdgeList *list, int a, int b);
// Every field of source into target, the link list copied into target's own
// (obtained or enlarged to the source's capacity). 0 or 1004.
int axisedge_copy(StemEdge *target, const StemEdge *source);
// Capacity grown by 30 edges, each with an empty link list of 5, when the
// count has passed it. 0 or 1004.
int axisedges_grow(StemEdgeList *list);
int axisedge_cmp(const void *a, const void *b);
void axisedges_qsort(StemEdgeList *list);
// The edge's position written at its first point (and its second with both)
// of coordinates (count entries); the contours of the range then keep their
// start and its repetition equal. Returns lastContour.
int axisedge_writeback(double *coords, int count, const StemEdge *edge, const int *contourEnds, int firstContour,
                       int lastContour, int both);
