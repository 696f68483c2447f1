#pragma once
// The X-disconnector back-end: an outline that crosses itself in an X is
// taken apart around a point inside the crossing (or four selected points):
// four bridge edges join four outline points, and the contours are rebuilt
// so that each runs straight through the crossing. ZR works directly, BE
// through ZR and back, QQ through BE. Messages go to standard output; not
// reentrant.
#include <cstdint>

// restartcontours, which moves every contour's start to a corner, is the
// I-disconnector's (idiscondriver.h).

// The BE outline of count points with the eight bridge descriptors behind
// them (total = count + 8) rebuilt through ZR into the result arrays
// (capacity points); total receives the result's count. Status 0, or 1
// without memory, when a conversion fails, a bridge end is not among the
// ZR points or the rebuild fails.
int xdisconbezier(const int *ncontours, const int *count, int *total, const int16_t *types,
                  const float *x, const float *y, int16_t *rtypes, float *rx, float *ry,
                  const int *capacity, int *status);

// format 1 ZR, 2 BE, 4 QQ; count in and out; the arrays (capacity points)
// change in place only on success, and the marked point (midx, midy, in
// outline units) never. selected: one
// flag per point. Status 0 done, 1 no memory, 2 the crossing not found or
// not rebuilt, no room for the bridges or the result, an unknown format.
int pivra_xdisconnector(int format, int *count, int16_t *types, float *x, float *y, int capacity,
                        float *midx, float *midy, const int32_t *selected, int unit);

// A debugging switch, off unless set: the QQ branch then writes its points
// before and after the conversion to BE into the test font file
// "xdiscon.zr" (characters 1 and 2). Returns the previous setting.
bool pivra_xdisconnector_test_writes(bool on);
