#pragma once
// The diagonal marks of the channelize tool, the side test of three points
// and the sign transfer of the outline kernels. Arguments by address,
// points numbered from 1, arrays passed by their first element.
#include <cstdint>

// Adds 1000 to the types of both ends of every straight segment (corner or
// tangent points at both ends, neither horizontal nor vertical) that runs
// within tol degrees of 45 degrees, contour by contour of the table.
int diagmark(int16_t *types, const float *x, const float *y, const int16_t *table,
             const float *tol);

// 1 when B lies clockwise of A seen from O ((A - O) x (B - O) negative), -1
// when counterclockwise, 0 when the three are collinear.
int turnside(const float *ax, const float *ay, const float *ox, const float *oy, const float *bx,
             const float *by);

// |a| with the sign of b, b = 0 counting as positive.
double signof(const float *a, const float *b);
