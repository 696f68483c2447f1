#pragma once
// Crossings of line and arc segments (kind-5 chains, double precision) and the vertex records
// that the combination, offsetting and stroking of contours trace: every accepted crossing of A
// and B becomes two vertices, one arriving along A and leaving along B, one the other way round.
// Also the shared small routines (box tests, coincidence, end tangents, segment refresh) and the
// two repairs that keep the search out of degenerate cases: a segment touching another at an
// end is stretched a little, a line lying on another line is shifted sideways.
//
// The vertex list is one per process, kept in this module (head and tail): an operation empties
// it before its first crossing search and frees it after tracing, so that it is empty between
// operations. Not reentrant.
#include "tgfrecords.h"

struct TGF_Vertex {
    TGF_Vertex *next; // creation order
    TGF_Segment *seg_in; // null at the start of an open contour
    double t_in;
    TGF_Segment *seg_out; // null at the end of an open contour
    double t_out;
    TGF_Vertex *link; // the next vertex along seg_out, set when the vertices are linked
    uint8_t visited;
    double x, y;
};

// The first vertex of the list (null when empty), and its length.
TGF_Vertex *TGF_Vertices();
int32_t TGF_Vertex_Count();
// Frees every vertex and leaves the list empty.
void TGF_Free_Vertices();
TGF_Vertex *TGF_New_Vertex(TGF_Segment *seg_in, double t_in, TGF_Segment *seg_out, double t_out, double x,
                           double y);

bool TGF_Contour_Boxes_Meet(const TGF_Box &a, const TGF_Box &b);
bool TGF_Segment_Box_Meets(const TGF_Box_D &a, const TGF_Box &b);
bool TGF_Segment_Boxes_Meet(const TGF_Box_D &a, const TGF_Box_D &b);
bool TGF_Segment_Boxes_Near(const TGF_Box_D &a, const TGF_Box_D &b);
bool TGF_Points_Coincide(double x1, double y1, double x2, double y2);
// Where the end tangent of A meets the start tangent of B: true when ahead of A and before B.
bool TGF_Tangents_Meet(const TGF_Segment *A, const TGF_Segment *B, double *x, double *y);
void TGF_Segment_Refresh(TGF_Segment *s);

// The crossing routines leave their outputs alone when they find nothing.
void TGF_Line_Line_Cut(const TGF_Segment *A, const TGF_Segment *B, double *tA, double *tB);
// A LINE, B CIRCLE; crossing i at parameters (tA[i], tB[i]) and point (x[i], y[i]).
void TGF_Line_Circle_Cut(const TGF_Segment *A, const TGF_Segment *B, double tA[2], double tB[2], double x[2],
                         double y[2]);
bool TGF_Circle_Circle_Points(double xm1, double ym1, double r1, double xm2, double ym2, double r2, double x[2],
                              double y[2]);
void TGF_Circle_Circle_Cut(const TGF_Segment *A, const TGF_Segment *B, double tA[2], double tB[2], double x[2],
                           double y[2]);

bool TGF_Cut_At_End(double tA, double tB, const TGF_Segment *A, const TGF_Segment *B);
// Lengthens s at its start (end 0) or end (1) by 1e-5 of its chord; the neighbour there follows.
void TGF_Segment_Stretch(TGF_Segment *s, int32_t end);
bool TGF_Segment_Cuts(TGF_Segment *A, TGF_Segment *B);

// At most this many shifts: a very short line, or one far from the origin, may never leave the
// other line's carrier by the cross-product test.
constexpr int32_t TGF_COLLINEAR_SHIFTS = 16;
bool TGF_Separate_Collinear(TGF_Segment *A, TGF_Segment *B);
void TGF_Contour_Separate_Collinear(TGF_Contour *c);
