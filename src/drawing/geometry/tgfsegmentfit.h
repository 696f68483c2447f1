#pragma once
// Point contours (kind 0) fitted into segment contours (kind 5): straight runs become lines,
// runs of curve points biarcs, as a doubly linked chain (a ring when the source is closed). The
// source is never changed.
#include "tgfrecords.h"

TGF_Contour *TGF_Points_To_Segments(const TGF_Contour *c, VM_Heap heap);
TGF_Contour *TGF_Points_To_Segments_Tree(const TGF_Contour *root, VM_Heap heap);
TGF_Contour *TGF_Points_To_Segments_Branch(const TGF_Contour *c, VM_Heap heap);
TGF_Signet *TGF_Signet_Points_To_Segments(const TGF_Signet *s);
TGF_Segment *TGF_Fit_Segments(const TGF_Contour *c, const TGF_Point *points, int32_t N, int32_t i0, int32_t i1,
                              int32_t *count, VM_Heap heap);

// The chain being built and its current point.
struct TGF_Segment_Chain {
    const TGF_Contour *contour;
    TGF_Segment *head, *tail;
    int32_t count;
    double x, y;
    VM_Heap heap;
};
void TGF_Append_Line_Segment(double x, double y, TGF_Segment_Chain &chain);
void TGF_Append_Arc_Segment(double x, double y, double r, TGF_Segment_Chain &chain);
void TGF_Biarc_Run(const TGF_Point *points, int32_t i, int32_t j, const double *tx, const double *ty,
                   TGF_Segment_Chain &chain);
