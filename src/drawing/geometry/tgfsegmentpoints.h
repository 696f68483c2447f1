#pragma once
// Points and tangents of line and circle segments by their common parameter t (0 at the start,
// 1 at the end; a circle's parameter length is its sweep angle in degrees), and the sweep angle.
#include "tgfrecords.h"

void TGF_Segment_Point(const TGF_Segment *s, double t, double *x, double *y);
void TGF_Segment_Tangent(const TGF_Segment *s, double t, double *dx, double *dy);
double TGF_Sweep_Angle(double ux, double uy, double vx, double vy, double s);
