#pragma once
// The capture of painted paths: every subpath that a drawing fills or strokes becomes a point
// contour of start, corner, curve and tangent points (the BE reading: a curveto keeps its two
// control points, an arc becomes curve points at most 30 degrees apart), filed by containment in
// the Signet of its paint colour.
#include "pspath.h"
#include "tgfboxes.h"

// Once the captured contours hold this many points, the next capture ends the run with status 1:
// the EPS conversion refuses such an outline anyway, and placing more contours by containment
// costs the square of their number.
constexpr int32_t TGF_CAPTURE_POINT_LIMIT = 30000;
// The statuses a capture leaves in the environment when it ends the run.
constexpr int32_t PS_CAPTURE_TOO_MANY_POINTS = 1;
constexpr int32_t PS_CAPTURE_NOT_A_NUMBER = 4;

// The angle between two direction vectors in degrees, 0 to 180; 0 for a zero vector. A vector of
// size 1e11 or more counts as the same direction; the first one prints a line, once per process.
double PS_A_E(double x1, double y1, double x2, double y2);
// Whether that line has been printed.
bool PS_A_E_Message_Printed();
// At most 10 degrees apart.
bool PS_Nearly_Same_Direction(double x1, double y1, double x2, double y2);

void PS_To_BE_Add_Point(TGF_Signet *signet, TGF_Contour *contour, int32_t type, double x, double y);
// Removes point n - 1 (n counts from 1).
void PS_To_BE_Remove_Point(TGF_Signet *signet, TGF_Contour *contour, int32_t n);
int PS_To_BE_Curvature_Sign(const double *cubicX, const double *cubicY, double t);
bool PS_To_BE_Curvature_Differs(double a, double b, double c, double d, const double *cubicX, const double *cubicY,
                                double t);
// One subpath as a point contour (null for fewer than two points), not linked into a tree. The
// Signet gives the heap; without one a temporary Signet serves the call. Lines and curves that
// end where they start are taken out of the path first.
void PS_To_BE_Contour(PS_Environment *env, PS_Segment *first, TGF_Signet *signet, TGF_Contour **contour);

// The capture operator bound to stroke, fill and eofill: 0 (null) always.
PS_Item *PS_To_BE_Fill(PS_Environment *env);
// The glyph capture: the path goes into the environment's current Signet.
PS_Item *PS_To_BE_Glyph(PS_Environment *env);
// The Signet of the current colour, made and listed when missing.
TGF_Signet *PS_To_BE_Colour_Signet(PS_Environment *env);
// Merges a tree into a Signet by containment and refreshes its boxes.
void PS_To_BE_Merge(TGF_Signet *signet, TGF_Contour *tree);
// The colour key of a state: the components times 255, cut to 8 bits, packed red | green << 8 |
// blue << 16.
int32_t PS_Capture_Color(const PS_GState *gs);
