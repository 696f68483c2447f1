#pragma once
// Where the tangent rays at the two ends of a sampled run meet: the control
// point of a quadratic piece, or the apex of a cubic's handles. Arguments
// by address unless said; points 0..i of x, y; directions are unit vectors
// in the direction of travel.

// The handle factor that goes with a meeting point found by raycut.
inline constexpr float kRaycutFactor = 0.48f;

// 1 when the ray from point 0 along d0 and the ray arriving at point i
// along d1 meet ahead of the first and behind the second, neither along
// the chord (sine above 0.001) nor parallel; then (xo, yo) is the meeting
// point and factor 0.48. Otherwise 0 and nothing written.
int raycut(const int *i, const float *x, const float *y, const float *d0x, const float *d0y,
           const float *d1x, const float *d1y, float *xo, float *yo, float *factor);

// The same for samples 0..n with the tangent cosine and sine at both ends;
// count becomes 1 when the point is found.
int raycut2(int n, const float *x, const float *y, const float *c0, const float *s0,
            const float *c1, const float *s1, float *xo, float *yo, int *count);
