#pragma once
// Unit tangents at the points of a run of curve points: those of the cubic spline through the
// run, parameterised by chord length, its end conditions chosen by the types of the end points.
// Points are numbered 1..N (point i is points[i - 1]); the tangent arrays hold N + 1 doubles,
// indexed by point number, and only the run's entries are written.
#include "tgfrecords.h"

void TGF_Curve_Tangents(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty);
void TGF_Span_Weights(const TGF_Point &p, const TGF_Point &q, double *w, double *gx, double *gy);
void TGF_Start_Tangent(const TGF_Point *points, int32_t a, int32_t N, double *x, double *y);
void TGF_End_Tangent(const TGF_Point *points, int32_t b, int32_t N, double *x, double *y);
void TGF_Tangents_Clamped(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty);
void TGF_Tangents_Free_Start(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty);
void TGF_Tangents_Free_End(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty);
void TGF_Tangents_Free(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty);
void TGF_Tangents_Periodic(const TGF_Point *points, int32_t N, double *tx, double *ty);
void TGF_Tangent_Close(const TGF_Point *points, int32_t N, double *tx, double *ty);
// Point 1 and point N coincide.
bool TGF_Points_Closed(const TGF_Point *points, int32_t N);
