#pragma once
// Crossings between two contours and within one contour of a ZR outline,
// for the contour checks, which mark them and cannot correct them. A curved
// segment (an end is a curve point) is taken as the biarc of its end points
// and tangents. Kernel style: arguments by address, points numbered from 1,
// arrays by their first element; the tangent arrays are those of the
// spline tangent routine (unit tangents, and the incoming tangent of a
// corner kept in work at the two entries before it).
#include <cstdint>

enum { kSelfCrossingsPerContour = 100 };

// The first of the candidates p1, p2 that lies on piece a1 -> a2 and on
// piece b1 -> b2 (within the tolerance beyond their ends): status 0 with
// it, 1 none.
int piececheck(const float *a1x, const float *a1y, const float *a2x, const float *a2y,
               const float *b1x, const float *b1y, const float *b2x, const float *b2y,
               const float *p1x, const float *p1y, const float *p2x, const float *p2y,
               const float *tolerance, float *ox, float *oy, int *status);

// The crossing of segments s1..e1 and s2..e2: status 0 with (cx, cy), 1 none.
int segmentcross(const int16_t *types, const float *x, const float *y, const float *tx,
                 const float *ty, const float *work, const int *s1, const int *e1, const int *s2,
                 const int *e2, const float *piecetol, const float *boxtol, const float *eps,
                 const float *linetol, float *cx, float *cy, int *status);

// Crossings of every pair of contours whose boxes overlap, appended to the
// lists (segment starts and the crossing); status -1 when they are full,
// the crossings found so far kept.
int contourcross(const int16_t *types, const float *x, const float *y, const int16_t *table,
                 const float *tx, const float *ty, const float *work, const int *ncontours,
                 int32_t *firsts, int32_t *seconds, float *hx, float *hy, const int *capacity,
                 int *count, int *status);

// 1 when the boxes of some two contours overlap, so that contourcross has
// pairs to look at, else 0.
int contourboxesmeet(const float *x, const float *y, const int16_t *table, const int *ncontours);

// Crossings of one contour with itself, the touches of neighbouring
// segments at their shared point left out; at most 100, status -1 beyond.
int selfcross_contour(const int16_t *types, const float *x, const float *y, const int *first,
                      const int *last, const float *tx, const float *ty, const float *work,
                      int32_t *firsts, int32_t *seconds, float *hx, float *hy, int *count,
                      int *status);

// selfcross_contour over every contour, appended to the lists; status 1
// when a contour or the lists are full.
int selfcross(const int16_t *types, const float *x, const float *y, const int16_t *table,
              const float *tx, const float *ty, const float *work, const int *ncontours,
              int32_t *firsts, int32_t *seconds, float *hx, float *hy, const int *capacity,
              int *count, int *status);

// contourcross and selfcross for an outline whose points are all typed 12
// to 15 and the first 12, with the tangent arrays cleared: each contour's
// tangents (fitcontour) are fitted only where a check needs them.
int contourcross_fitting(const int16_t *types, const float *x, const float *y,
                         const int16_t *table, float *tx, float *ty, float *work, float *cdx,
                         float *cdy, float *clen, const int *ncontours, int32_t *firsts,
                         int32_t *seconds, float *hx, float *hy, const int *capacity, int *count,
                         int *status);
int selfcross_fitting(const int16_t *types, const float *x, const float *y, const int16_t *table,
                      float *tx, float *ty, float *work, float *cdx, float *cdy, float *clen,
                      const int *ncontours, int32_t *firsts, int32_t *seconds, float *hx,
                      float *hy, const int *capacity, int *count, int *status);

// Removes, contour by contour, the on-curve points whose neighbours
// continue them in a straight line.
int dropcollinear_all(int *n, int16_t *types, float *x, float *y);

// Writes the text to standard output as it is.
int printtext(const char *text);

// The names the contour checks call them by.
inline int contour_crossings(const int16_t *types, const float *x, const float *y,
                             const int16_t *table, const float *tx, const float *ty,
                             const float *work, const int *ncontours, int32_t *firsts,
                             int32_t *seconds, float *hx, float *hy, const int *capacity,
                             int *count, int *status)
{
    return contourcross(types, x, y, table, tx, ty, work, ncontours, firsts, seconds, hx, hy,
                        capacity, count, status);
}
inline int selfoverlap_prepare(int *n, int16_t *types, float *x, float *y)
{
    return dropcollinear_all(n, types, x, y);
}
inline int self_crossings(const int16_t *types, const float *x, const float *y,
                          const int16_t *table, const float *tx, const float *ty,
                          const float *work, const int *ncontours, int32_t *firsts,
                          int32_t *seconds, float *hx, float *hy, const int *capacity, int *count,
                          int *status)
{
    return selfcross(types, x, y, table, tx, ty, work, ncontours, firsts, seconds, hx, hy,
                     capacity, count, status);
}
inline int print_string(const char *text)
{
    return printtext(text);
}
