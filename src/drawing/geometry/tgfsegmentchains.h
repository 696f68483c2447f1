#pragma once
// Line and arc outlines in their two forms converted into each other: the element chain of a
// kind-1 contour (float end points, a signed radius per arc) and the segment chain of a kind-5
// contour (double precision, start, end, centre, sweep and box per segment; a closed chain is a
// ring). Each at four levels: chain, contour, tree (siblings included; the branch form copies one
// contour with its children) and Signet. Every result is new; the source is never changed.
#include "tgfrecords.h"

TGF_Segment *TGF_LCx_To_Segments(const TGF_Element *first, VM_Heap heap);
TGF_Segment *TGF_Copy_Segments(const TGF_Segment *first, VM_Heap heap);
TGF_Element *TGF_Segments_To_LCx(const TGF_Segment *first, VM_Heap heap);

TGF_Contour *TGF_LCx_Contour_To_Segments(const TGF_Contour *c, VM_Heap heap);
TGF_Contour *TGF_Copy_Segment_Contour(const TGF_Contour *c, VM_Heap heap);
TGF_Contour *TGF_Segment_Contour_To_LCx(const TGF_Contour *c, VM_Heap heap);

TGF_Contour *TGF_LCx_To_Segments_Tree(const TGF_Contour *root, VM_Heap heap);
TGF_Contour *TGF_Copy_Segment_Tree(const TGF_Contour *root, VM_Heap heap);
TGF_Contour *TGF_Segments_To_LCx_Tree(const TGF_Contour *root, VM_Heap heap);
TGF_Contour *TGF_Copy_Segment_Branch(const TGF_Contour *c, VM_Heap heap);

TGF_Signet *TGF_Signet_LCx_To_Segments(const TGF_Signet *s);
TGF_Signet *TGF_Copy_Segment_Signet(const TGF_Signet *s);
TGF_Signet *TGF_Signet_Segments_To_LCx(const TGF_Signet *s);
