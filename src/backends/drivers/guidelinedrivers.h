#pragma once
// The guideline back-ends: the selected points of an outline moved onto a
// glyph's guidelines, and the tangent directions at two points of a ZR
// outline through which the Guidelines tool lays a parabolic guideline.
#include "rwbguideadjust.h"

#include <cstdint>

struct RwbCharacter;

// Moves the selected points of rec onto the guidelines of set as param
// says, in drawing coordinates (x plus the left side bearing less the
// header's x minimum). 0, also when there is no set, parameter, point or
// selection (nothing moves); the point-array check's status when the arrays
// cannot be had. The header is not recomputed.
int rwb_gl_adjust(RwbCharacter *rec, const ZovGuidelines *set, const ZovGlAdjustParam *param);

// Directions (y component first) at the 0-based points first and second of
// a ZR outline of n points: 0 written; 1 neither point is a curve point; 2
// not usable (same point, a point in no contour, or no detail table could
// be made), nothing read.
int rwb_guideline_tangents(int n, const int16_t *types, const float *x, const float *y, const int16_t *table,
                           int first, int second, float *firstDy, float *firstDx, float *secondDy,
                           float *secondDx);
