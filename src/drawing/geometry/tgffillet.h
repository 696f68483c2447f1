#pragma once
// Fillets on the corners of segment contours (kind 5): at every corner sharper than 2 degrees a
// circular arc of the given radius, tangent to both neighbours, replaces the corner; right turns
// take one radius and left turns another, 0 leaving those corners sharp. The fillet centre is
// where the two segments offset by the radius towards the inside of the corner meet. Double
// precision throughout, angles in degrees.
#include "tgfrecords.h"

// Segment flag bytes: the first marks both segments of a corner, the second the corners that
// TGF_Fillet_Contour_Into may round.
constexpr int TGF_SEGMENT_CUSP = 0;
constexpr int TGF_SEGMENT_PICKED = 1;

double TGF_Signed_Angle(double ux, double uy, double vx, double vy);
bool TGF_Offset_Lines_Meet(const TGF_Segment *A, const TGF_Segment *B, double d, double *tA, double *tB, double *x,
                           double *y);
bool TGF_Offset_Line_Circle_Meet(const TGF_Segment *A, const TGF_Segment *B, double d, bool order, double *tA,
                                 double *tB, double *x, double *y);
bool TGF_Circles_Meet(double x1, double y1, double r1, double x2, double y2, double r2, double *px, double *py,
                      double *qx, double *qy);
bool TGF_Offset_Circles_Meet(const TGF_Segment *A, const TGF_Segment *B, double d, double *tA, double *tB, double *x,
                             double *y);
// A is cut back to end at (ax, ay), B to start at (bx, by); the segments between them are freed
// and arcs about (mx, my) of radius -d, no more than 15 degrees each, lead from A to B.
TGF_Segment *TGF_Insert_Fillet(TGF_Segment *A, double ax, double ay, TGF_Segment *B, double bx, double by, double mx,
                               double my, double d, VM_Heap heap);

TGF_Contour *TGF_Fillet_Contour(TGF_Signet *s, const TGF_Contour *c, double right, double left);
void TGF_Fillet_Contour_Into(VM_Heap heap, TGF_Contour *out, const TGF_Contour *source, double right, double left);
TGF_Contour *TGF_Fillet_Tree(TGF_Signet *s, const TGF_Contour *root, double right, double left);
TGF_Contour *TGF_Fillet_Branch(TGF_Signet *s, const TGF_Contour *c, double right, double left);
TGF_Signet *TGF_Fillet_Signet(const TGF_Signet *s, double right, double left);

bool TGF_Find_Corner(const TGF_Contour *c, double x, double y, TGF_Segment **p, TGF_Segment **q);
bool TGF_Corner_Fillet(const TGF_Contour *c, TGF_Segment *p, TGF_Segment *q, double radius, double *tA, double *tB,
                       double *ax, double *ay, double *bx, double *by);
