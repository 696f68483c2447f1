#pragma once
// Scaling with stem control: an outline scaled in x and y about an origin
// while its stems keep their widths. After each scaling the stem engine's
// scaling run moves the points so that the stems get back their unscaled
// widths, and the scaling is repeated with a corrected factor until the
// outline's width (or height) is within one unit of the target.
//
// Statuses: 0 success or nothing to do; 1 memory for a copy, a table or the
// point table; 2 the scratch; 3 the engine failed; 4 a stem-list counter
// exceeds 500; 10 a negative factor, or both 0. On a failure the caller's
// points, side bearings and zone heights are as they were handed in.
#include <cstdint>

// variant 1 clears the parameters' flag 0x4 for the engine (curve and
// diagonal stems stretched too, all contours one group), 2 sets flag 0x2.
// senses and nestings: one per contour (a contour of sense -1 keeps its
// direction, the others are reversed for the engine); null: none reversed,
// nesting 0. The first |zoneCount| zone heights are scaled with y; a
// zoneCount below -3 moves contours that do not reach zone heights 1 to 4
// instead of scaling them. plain 0 adds 10000 to the engine's mode word;
// zoneMode 1 runs the x pass in the engine's zone mode. Advance modes: 0 the
// side bearings scale with x; 1 they scale and are rebalanced to keep the
// advance; 2 the advance scales and gives the x factor; 3 they stay.
int stemrecog2(const int *variant, int16_t *types, float *x, float *y, const int *n, float *lsb,
               float *rsb, const int *senses, const int *nestings, const float *xfactor,
               const float *yfactor, const float *zoneDepth, float *zoneHeights,
               const int *zoneCount, const float *xorigin, const float *yorigin,
               const int *plain, const int *zoneMode, const int *advanceMode, int *status,
               const float *unit);
