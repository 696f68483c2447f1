#pragma once
// Open line and arc contours (kind 1) whose ends touch are chained into longer contours,
// reversing pieces where needed; the absorbed pieces are deleted, contours whose two ends meet
// are marked closed, and the Signet's containment tree is rebuilt.
#include "tgfrecords.h"

// Ends meet when both coordinates differ by less than tau * 1e-6 + tau + 1e-6.
float TGF_Meeting_Tolerance(float tau);
void TGF_Signet_Join_Contours(TGF_Signet *s, float tau);
// A closed contour keeps its first element a line and its last element's kind; both ends take
// the last point.
void TGF_Close_Meeting_Ends(TGF_Contour *root, float tau);
void TGF_Signet_Drop_Contour(TGF_Signet *s, TGF_Contour **c);
