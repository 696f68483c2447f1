#pragma once
// The straight line that stands in for a curve segment beside a corner: the
// junction of the segment's biarc, where the biarc runs parallel to the
// segment's chord. Kernel style: every argument by address, points numbered
// from 1, arrays by their first element (point i at index i - 1).
#include <cstdint>

// Biarc from point a (unit tangent tx, ty at a) to point b (the tangent at
// b): two circular arcs, tangent to the curve at both ends, meeting at the
// junction where their direction equals the chord's. Radii are signed (the
// sense of turning), centres and junction in outline units. flag 1 with a
// result; 0, the outputs untouched, when the tangents do not carry a simple
// arc over the chord or either radius would be below 10 units.
int curvetangentline(const float *x, const float *y, const int *a, const int *b, float *jx,
                     float *jy, float *ra, float *cax, float *cay, float *rb, float *cbx,
                     float *cby, int *flag, const float *tx, const float *ty);
