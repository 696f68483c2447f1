#pragma once
// The contour geometry that the PostScript interpreter's contour records ask of the drawing
// import (tgfservices.h): containment of two contours, the centre of a circle through two
// points, polynomial and B-spline values and the Signet dump. TGF_Register_Drawing_Services
// hands them to the records; the application calls it at start-up.
#include "tgfservices.h"

void TGF_Register_Drawing_Services();
const TGF_Services *TGF_Drawing_Services();

// The drawing import's own forms of the services, as the table holds them.
bool TGF_Drawing_Contour_Inside(const TGF_Contour *outer, const TGF_Contour *inner);
bool TGF_Drawing_Circle_Center(float x1, float y1, float x2, float y2, float radius, float *cx, float *cy);
float TGF_Drawing_Horner(const float *coefficients, int32_t degree, float x);
float TGF_Drawing_BSpline_Eval(const float *knots, const float *coefficients, int32_t n, int32_t k, float t,
                               int32_t d);
void TGF_Drawing_Dump_Signet(const TGF_Signet *signet, int32_t flag);
