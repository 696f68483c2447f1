#pragma once
// Offsetting of line and arc contour trees: every contour moves sideways by x, so that the filled
// area grows (x > 0) or shrinks (x < 0) by x all round. Working copies (kind 5) are oriented with
// outer contours clockwise and holes counterclockwise, so that a segment's left is outside; each
// segment moves on its own (a line in parallel, an arc about its centre), the joints are trimmed,
// extended or bridged by a bevel or a round piece, contours too small for a shrinking offset
// vanish, each contour is cut at its own crossings and its wrong-way loops are dropped, and the
// contours are united with each other by the combination (tgfcombine). The result is a tree of
// kind-1 contours. Uses the process-wide vertex list: not reentrant.
#include "tgfrecords.h"

void TGF_Offset_Line(TGF_Segment *s, double x);
void TGF_Offset_Arc(TGF_Segment *s, double x);
void TGF_Offset_Segment(TGF_Segment *s, double x);
void TGF_Offset_Contour_Segments(TGF_Contour *c, double x);
void TGF_Offset_Tree_Segments(TGF_Contour **root, TGF_Contour *c, double x, VM_Heap heap);

void TGF_Move_Joint(TGF_Segment *s, TGF_Segment *t, double x, double y);
TGF_Segment *TGF_Insert_Bevel(TGF_Segment *s, TGF_Segment *t);
TGF_Segment *TGF_Insert_Round(TGF_Segment *s, TGF_Segment *t, double x);
void TGF_Repair_Joint(TGF_Segment *s, TGF_Segment *t, double x);
void TGF_Repair_Contour_Joints(TGF_Contour *c, double x);
void TGF_Repair_Tree_Joints(TGF_Contour *root, double x);

void TGF_Join_To_Previous(TGF_Segment *p, TGF_Segment *s);
void TGF_Drop_Degenerate(TGF_Contour *c, VM_Heap heap);
void TGF_Tree_Drop_Degenerate(TGF_Contour *root, VM_Heap heap);
TGF_Contour *TGF_Clean_Offset_Tree(TGF_Contour *root, VM_Heap heap);

void TGF_Offset_Tree(const TGF_Contour *tree, TGF_Contour *&out, float x, VM_Heap heap);
void TGF_Offset_Branch(const TGF_Contour *c, TGF_Contour *&out, float x, VM_Heap heap);
void TGF_Offset_Contour(const TGF_Signet *s, const TGF_Contour *c, TGF_Contour *&out, float x);
void TGF_Offset_Signet(const TGF_Signet *s, TGF_Signet *&out, float x);
