#pragma once
// The cut geometry of the I-Disconnector and the helpers that Contouring
// and the corner joins share: box tests, line and circle cuts, cuts of BE
// and QQ segments with a line, and the nearest points and cuts. Arguments
// by address unless said, points numbered from 1.
#include <cstdint>

// 0 when (px, py) lies in the box of the two corners (bounds included), else 1.
int inbox(const float *x1, const float *y1, const float *x2, const float *y2, const float *px,
          const float *py, int *result);
// The infinite line through 1 and 2 against the circle (cx, cy, |r|):
// status -1 degenerate, 0 missed, 2 touching (A = B = the foot of the
// perpendicular), 1 two points A, B.
int circlecut(const float *cx, const float *cy, const float *r, const float *x1, const float *y1,
              const float *x2, const float *y2, float *ax, float *ay, float *bx, float *by,
              int *status);
// Copies n 32-bit integers forwards, or |n| backwards for n < 0.
int icopy2(const int32_t *src, const int *n, int32_t *dst);
// 1-based position of the first of n values not below limit; 0 for none.
int firstatleast(int limit, const int *list, int n);
// Length of the cubic (quadratic) at x, y as n chords.
int bezchordlen(const float *x, const float *y, const int *n, float *length, int *status);
int quadchordlen(const float *x, const float *y, const int *n, float *length, int *status);
int quadpoint(const float *x0, const float *y0, const float *x1, const float *y1,
              const float *x2, const float *y2, const float *t, float *px, float *py);
// Cuts of the cubic (quadratic) at x, y with the infinite line, one chord
// per 20 units of length and at least one, appended to cx, cy while count
// is below capacity.
int idisc_segcut_be(const float *x, const float *y, const float *lx1, const float *ly1,
                    const float *lx2, const float *ly2, float *cx, float *cy, const int *capacity,
                    int *count, int *status);
int idisc_segcut_qq(const float *x, const float *y, const float *lx1, const float *ly1,
                    const float *lx2, const float *ly2, float *cx, float *cy, const int *capacity,
                    int *count, int *status);
// Removes every entry closer than distance to any earlier one.
int dropnear(int *indices, float *x, float *y, int *count, const float *distance);
// The point of first..last (range[0], range[1]) nearest to P.
int nearestinrange(const int *range, const float *x, const float *y, const float *px,
                   const float *py, float *distance, int *index);
// The nearest point of the active contours (ends(k): last point of contour
// k); status 1 when none holds a point.
int idisc_findpoint(const float *px, const float *py, const float *x, const float *y,
                    const int *ncontours, const int *ends, const int *active, int *point,
                    int *contour, int *status);
// Sorts the cut points by their distance to R, nearest first; status 100,
// nothing changed, without memory.
int idisc_sortcuts(const float *rx, const float *ry, int *indices, float *x, float *y,
                   const int *count, int *status);
// The nearest of n cut points: index from 1, or 0 and distance -1 for none.
int nearestcut(const float *px, const float *py, const float *cx, const float *cy, const int *n,
               int *index, float *distance);
