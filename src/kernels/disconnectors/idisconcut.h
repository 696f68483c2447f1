#pragma once
// The I-Disconnector's cut of a ZR outline along a straight line, the cuts
// of BE and QQ contours with a line, and the clean-up of the cut-end marks
// that the X-Disconnector shares. Arguments by address, points numbered
// from 1 unless said, arrays passed by their first element. Not reentrant.
#include <cstdint>

// How many hits a cut collects at most.
inline constexpr int kIdiscHits = 30;

// Cuts of the BE (QQ) contour first..last, numbered from 0, with the
// infinite line through (x1, y1), (x2, y2): each hit's x, y and the 0-based
// index of its segment's first point, while fewer than room are stored
// (further hits are dropped); hits within 1 unit of an earlier one are
// dropped. Status 1 when last - first <= 0.
int contourlinecuts_be(const int16_t *types, const float *x, const float *y, const int *first,
                       const int *last, const float *x1, const float *y1, const float *x2,
                       const float *y2, float *xs, float *ys, int *ids, const int *room,
                       int *found, int *status);
int contourlinecuts_qq(const int16_t *types, const float *x, const float *y, const int *first,
                       const int *last, const float *x1, const float *y1, const float *x2,
                       const float *y2, float *xs, float *ys, int *ids, const int *room,
                       int *found, int *status);

// The cut of the ZR outline (count points, ncontours contours, ends the
// last point of each, flags non-zero for the contours that take part)
// along A-B into the result arrays (capacity points, count updated on
// success). operation 1 guideline cut, 2 line cut, 3 point cut; pick 0
// keeps the hits inside the box of A and B, 1 the two nearest to their
// middle. f1..f3 hold the contours' fit (fitcontour); f1..f6 serve as work
// arrays of capacity entries afterwards. The input points are left as they
// came. Cut ends come out as corners, collinear corners dropped; moving the
// contours' starts to corners is left to the caller. Status 0 done; 1 bad
// operation; 2 no contour or at most 2 points; 3 no room; 4 no point near A
// or B; 5 one point, or a contour's start and closing point; 6 neighbours;
// 7 a contour of one point or more than 30 hits; 8 fewer than 2 hits; 9
// more than 2 hits in the box; 10 both hits on one segment.
int idiscon_c(const int *operation, const int *pick, const float *ax, const float *ay,
              const float *bx, const float *by, const int *overlap, int *count,
              const int *capacity, const int16_t *types, const float *x, const float *y,
              const int *ncontours, const int *ends, const int *flags, int16_t *rtypes, float *rx,
              float *ry, float *f1, float *f2, float *f3, float *f4, float *f5, float *f6,
              int *status);

// Every cut-end mark (113) becomes a corner, or a curve point when the
// neighbour away from its cut edge is one; then collinear corners go.
int resolvecutmarks(int *count, int16_t *types, float *x, float *y);
