#pragma once
// The outline of a stroked path: the area a pen of half width w covers, with the line caps (0 butt,
// 1 round, 2 projecting square) and line joins (0 miter, 1 round, 2 bevel) of PostScript and its
// miter limit. Every path segment gets a clockwise ring of its two sides and two ends; consecutive
// rings are spliced at their common point with the join piece on the outer side of the turn, and
// the overlapping loops are cleaned by the combination (tgfcombine), keeping the clockwise outer
// loops with their counterclockwise holes. Uses the process-wide vertex list: not reentrant.
#include "tgfrecords.h"

TGF_Contour *TGF_Stroke_Contour(const TGF_Contour *c, float w, int32_t cap, int32_t join, float limit,
                                VM_Heap heap);
TGF_Contour *TGF_Stroke_Segments(const TGF_Contour *c, double w, int32_t cap, int32_t join, double limit,
                                 VM_Heap heap);
TGF_Segment *TGF_Stroke_Segment(const TGF_Segment *s, double w, int32_t cap, VM_Heap heap);
TGF_Segment *TGF_Stroke_Side(const TGF_Segment *s, double d, VM_Heap heap);
TGF_Segment *TGF_Stroke_Line(const TGF_Segment *s, double d, VM_Heap heap);
TGF_Segment *TGF_Stroke_Arc(const TGF_Segment *s, double d, VM_Heap heap);
TGF_Segment *TGF_Connect_Line(TGF_Segment *p, TGF_Segment *q, VM_Heap heap);
void TGF_Connect_Round(TGF_Segment *p, TGF_Segment *q, double cx, double cy, double w, double theta, VM_Heap heap);
void TGF_Connect_Miter(TGF_Segment *p, TGF_Segment *q, VM_Heap heap);
void TGF_Extend_For_Cap(TGF_Segment *s, double d, VM_Heap heap);
void TGF_Nudge_Connector(double w, TGF_Segment *c);
TGF_Segment *TGF_Stroke_Join(TGF_Segment *a, TGF_Segment *b, const TGF_Segment *s, double w, int32_t join,
                             double limit, VM_Heap heap);
TGF_Contour *TGF_Clean_Stroke(TGF_Contour *tree, VM_Heap heap);
void TGF_Tree_Set_Color(TGF_Contour *tree, int32_t color);
