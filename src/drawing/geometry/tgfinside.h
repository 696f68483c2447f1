#pragma once
// Containment of contours and the point-inside tests beneath it: an even-odd ray test in a
// randomly drawn direction, with the vertices classed against the ray and a decision table, and
// an exact segment-crossing test where the table cannot decide. Results of the point tests: 0
// outside, 4 inside or on the boundary. Every layout is decided in double precision, and a
// direction that passes within rounding of a vertex is replaced by a fresh one, so that the
// answer does not depend on the directions drawn before. Arcs of element chains count as arcs.
#include "tgfrecords.h"

// True when contour B lies inside the closed contour A: B's box inside A's, and every sample of
// B inside A or on its boundary.
bool TGF_Contour_Inside_Ray(const TGF_Contour *A, const TGF_Contour *B);
// A point against a point, element or polygon contour; a segment contour prints a line and gives 0.
int TGF_INSIDE(float x, float y, const TGF_Contour *contour);
// A point against a segment contour.
int TGF_Point_Inside_LCx(double x, double y, const TGF_Contour *contour);
bool TGF_Contour_Box_Inside(const TGF_Contour *A, const TGF_Contour *B);

// The parts, for their tests; the generator state lets a test pick the next direction.
uint32_t TGF_Ray_State();
void TGF_Set_Ray_State(uint32_t state);
void TGF_Random_Ray(float *p, float *q);
void TGF_Random_Ray_D(double *p, double *q);
int TGF_CCW(float x0, float y0, float x1, float y1, float x2, float y2);
int TGF_CCW_D(double x0, double y0, double x1, double y1, double x2, double y2);
// 0 when the segments touch or share a line, +1 apart, -1 crossing properly.
int TGF_Segments_Cross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy);
int TGF_Segments_Cross_D(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
int TGF_Ray_Class(double s, double a);
// The action for the classes of the previous and the current vertex.
int TGF_Ray_Action(int previous, int current);
