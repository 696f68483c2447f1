#pragma once
// The tangent of a cubic at 101 even steps of its parameter, for the sums
// of its turn. An end whose handle lies on its point takes the direction to
// the other handle. Points px[0..3], py[0..3].
void cubictangentsamples(const float *px, const float *py, float *vx, float *vy);
