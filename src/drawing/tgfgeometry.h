#pragma once
// The contour geometry that the PostScript interpreter's contour records ask of the drawing
// import (tgfservices.h): containment of two contours, the centre of a circle through two
// points, polynomial and B-spline values and the Signet dump. TGF_Register_Drawing_Services
// hands them to the records and binds the font operators and `library` into the interpreter's
// opcode table; the application and the EPS import call it.
#include "tgfbspline.h"
#include "tgfdumps.h"
#include "tgfprimitives.h"
#include "tgfservices.h"

void TGF_Register_Drawing_Services();
const TGF_Services *TGF_Drawing_Services();

