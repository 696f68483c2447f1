#pragma once
// The ZR reading of painted paths: every subpath becomes a point contour that holds points on the
// outline only (start, corner, curve and tangent points), from which the ZR format rebuilds its
// curves. A curveto is sampled at its inflection, wherever its tangent has turned by a further
// step of at most 30 degrees and at most 0.3 apart in its parameter; an arc gives points on the
// arc at most 30 degrees apart; both get an approach point close to an end that meets a corner.
// Lines, closing and pruning follow the BE reading; the conversion state and the message flag of
// the angle measure are this reading's own.
#include "pspath.h"
#include "tgfboxes.h"

// Whether this reading has printed the line of the angle measure for a huge vector.
bool PS_To_ZR_A_E_Message_Printed();

void PS_To_ZR_Add_Point(TGF_Signet *signet, TGF_Contour *contour, int32_t type, double x, double y);
// Removes point n - 1 (n counts from 1).
void PS_To_ZR_Remove_Point(TGF_Signet *signet, TGF_Contour *contour, int32_t n);

// The parameter of an inflection strictly between 0 and 1, when there is one.
bool PS_To_ZR_Inflection(const TGF_Poly3 &x, const TGF_Poly3 &y, double *t);
// A parameter in (tMin, tMax) where the tangent is parallel to (dx, dy), and its point.
bool PS_To_ZR_Direction_Parameter(const TGF_Poly3 &x, const TGF_Poly3 &y, double dx, double dy, double tMin,
                                  double tMax, double *t, double *px, double *py);
// Appends curve points strictly between t0 and t1; tLast is the parameter of the last one (t0
// when none).
void PS_To_ZR_Sample_Curve(TGF_Signet *signet, TGF_Contour *contour, const TGF_Poly3 &x, const TGF_Poly3 &y,
                           double t0, double t1, double *tLast);
// The end type of a curve from the segment after it, and whether an approach point goes before
// the end. A segment that is not a curveto prints a line and leaves a corner, without approach.
bool PS_To_ZR_Curve_End(TGF_Signet *signet, TGF_Contour *contour, const PS_Segment *curve, double d1x, double d1y,
                        int32_t *type);
// Appends the points of one curveto, its end included; (dx, dy), the direction at the last point,
// becomes the curve's end tangent.
void PS_To_ZR_Curveto(TGF_Signet *signet, TGF_Contour *contour, const PS_Segment *curve, double *dx, double *dy);

// One subpath as a point contour (null for fewer than two points), not linked into a tree; the
// Signet gives the heap. Lines and curves that end where they start are taken out of the path.
void PS_To_ZR_Contour(PS_Environment *env, PS_Segment *first, TGF_Signet *signet, TGF_Contour **contour);

// The glyph capture: the path goes into the environment's current Signet (made as "PS_To_ZR"
// when there is none), its contours marked with the colour key. 0 (null) always.
PS_Item *PS_To_ZR_Glyph(PS_Environment *env);
