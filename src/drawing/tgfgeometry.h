#pragma once
// The contour geometry that the PostScript interpreter's contour records ask of the drawing
// import (tgfservices.h): containment of two contours, the centre of a circle through two
// points, polynomial and B-spline values and the Signet dump. TGF_Register_Drawing_Services
// hands them to the records; the application calls it at start-up.
#include "tgfprimitives.h"
#include "tgfservices.h"

void TGF_Register_Drawing_Services();
const TGF_Services *TGF_Drawing_Services();

// The drawing import's own forms of the services, as the table holds them (the circle centre and
// the polynomial value come from the contour geometry's primitives).
bool TGF_Drawing_Contour_Inside(const TGF_Contour *outer, const TGF_Contour *inner);
float TGF_Drawing_BSpline_Eval(const float *knots, const float *coefficients, int32_t n, int32_t k, float t,
                               int32_t d);
void TGF_Drawing_Dump_Signet(const TGF_Signet *signet, int32_t flag);
