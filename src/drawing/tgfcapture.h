#pragma once
// The capture operator of the EPS import: every painted subpath becomes a point contour (start,
// corner and curve points; arcs as cubics), inserted by containment into the Signet of its paint
// colour.
#include "pspath.h"

// Paints are captured until this many points are held; past it they only clear the path.
constexpr int32_t TGF_CAPTURE_POINT_LIMIT = 29999;

PS_Item *PS_To_BE_Fill(PS_Environment *env);
// The point contour of one subpath (none for a subpath without a drawing segment).
TGF_Contour *PS_Subpath_To_Contour(TGF_Signet *work, const PS_Subpath *subpath);
// The colour a Signet collects: red + green * 256 + blue * 65536 of the 8-bit components.
int32_t PS_Capture_Color(const PS_GState *gs);
