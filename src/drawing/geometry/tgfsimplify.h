#pragma once
// Removal of redundant elements from contours of every kind (repeated points, joints between
// collinear lines, arcs that run straight back, empty parameter ranges), with a tolerance that is
// relative for large coordinates and absolute near 0, and removal of the contours that become
// degenerate, repairing the containment tree afterwards.
#include "tgfrecords.h"

// a equals the later point b: |a - b| <= t * (|b| + 1) in both coordinates.
bool TGF_Points_Equal(float ax, float ay, float bx, float by, float t);
bool TGF_Points_Equal_D(double ax, double ay, double bx, double by, double t);

void TGF_Simplify_Signet(TGF_Signet *s, float t);
int32_t TGF_Simplify_Tree(TGF_Contour **root, float t, VM_Heap heap);
void TGF_Signet_Remove_Outer_Contours(TGF_Signet *s);
void TGF_Simplify_Contour(TGF_Contour **c, float t, VM_Heap heap);
bool TGF_Contour_Degenerate(const TGF_Contour *c);

void TGF_Simplify_Points(TGF_Contour *c, float t, VM_Heap heap);
void TGF_Simplify_LCx(TGF_Contour *c, float t, VM_Heap heap);
void TGF_Simplify_Arrays(TGF_Contour *c, float t, VM_Heap heap);
void TGF_Simplify_Poly(TGF_Contour *c, VM_Heap heap);
void TGF_Simplify_BSpline(TGF_Contour *c, VM_Heap heap);
void TGF_Simplify_Segments(TGF_Contour *c, double t, VM_Heap heap);

// Line: direction, parameter length 1 and box from the end points; arc: centre, sweep and box,
// or a line when no centre exists.
void TGF_Segment_Update(TGF_Segment *g);

struct TGF_Segment_Cursor {
    TGF_Contour *contour;
    VM_Heap heap;
    TGF_Segment *current;
};
// Unlinks and frees the current segment; the next one takes over its start point. The cursor
// moves to where the scan goes on: the previous segment, else the new first one, else null.
void TGF_Segment_Remove(TGF_Segment_Cursor *cursor);
