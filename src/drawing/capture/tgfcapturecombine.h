#pragma once
// Captures that outline stroked paths and unite overlapping painted areas, instead of only filing
// contours by containment: the stroke of a subpath becomes the area its pen covers (line width,
// caps, joins and miter limit of the graphics state), and the combining forms unite every new
// area with what the Signet holds, so that only the outer boundary with its holes remains.
// Nothing binds them to an operator. Every result is a BE point contour tree (curve points are
// cubic control points), as the plain capture leaves, and a BE contour is read back the same way:
// a curveto's two control points are never taken for points on the outline. They use the
// process-wide work lists of the combination: not reentrant.
#include "pspath.h"
#include "tgfrecords.h"

// Unites a tree (taken over and deleted) with the Signet's tree and refreshes its boxes. Each
// top-level contour of the tree is united in turn with its holes, so overlapping siblings merge
// as well and a hole stays a hole.
void PS_To_BE_Combine(TGF_Signet *signet, TGF_Contour *tree);

// As the fill capture, but each subpath is first outlined by its stroke; a width of 0 files the
// contour as it is.
PS_Item *PS_To_BE_Stroke(PS_Environment *env);
// As the fill capture, but each paint's area is united with its colour Signet.
PS_Item *PS_To_BE_Fill_Combine(PS_Environment *env);
// As the stroke capture, the outlines united with their colour Signet; the current Signet
// "PS_To_BE" is made when there is none.
PS_Item *PS_To_BE_Stroke_Combine(PS_Environment *env);
// As the glyph capture, with the paint counter counted: each subpath outlined by its stroke, the
// collected outlines oriented clockwise outside and counterclockwise one level down.
PS_Item *PS_To_BE_Glyph_Stroke(PS_Environment *env);
// As the glyph capture, with the paint counter counted: the paint united with the current Signet.
PS_Item *PS_To_BE_Glyph_Combine(PS_Environment *env);
// As the glyph stroke capture, the outlines united one by one as they come, then united with the
// current Signet.
PS_Item *PS_To_BE_Glyph_Stroke_Combine(PS_Environment *env);

// The half width of the pen in device units: half the line width scaled by the square root of the
// CTM's determinant, which every rotation and uniform scale keeps exact.
double PS_Stroke_Half_Width(const PS_GState *gs);
// A BE point contour tree read as lines and cubics, each cubic fitted by biarcs between points on
// it that take its own tangents (a span turns by at most 5 degrees): a segment tree (kind 5) in
// the heap; other kinds are copied as the combination copies them.
TGF_Contour *TGF_BE_Tree_To_Segments(const TGF_Contour *root, VM_Heap heap);
// A line and arc tree (kind 1 or 5) as BE point contours in the Signet's heap: lines end in corner
// points, each arc is cut into cubics of at most 30 degrees; lines along one line and arcs along
// one circle are joined first, and specks left out. The source is not changed.
TGF_Contour *TGF_Tree_To_BE_Points(TGF_Signet *signet, const TGF_Contour *root);
