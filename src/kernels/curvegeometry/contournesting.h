#pragma once
// Nesting, containment and extent relations of contours, tested on a
// polygon made from the outline: 32 chords per cubic, edges cut below one
// unit, points against closed contours by ray crossing. Kernel style:
// arguments by address, points and contours numbered from 1, arrays by their
// first element.
#include <cstdint>

// BE outline (12 start, 13 corner, 14 control, 15 smooth) to a polygon: a
// cubic of two controls between on-curve points gives 32 chords, any other
// control run a line to its end. last[k - 1] is the last polygon point of
// contour k; ncontours their number. Status 1, the polygon incomplete, when
// it would outgrow capacity.
int flattenbe(const int *npoints, const int16_t *types, const float *x, const float *y,
              int32_t *last, int *ncontours, float *px, float *py, const int *capacity,
              int *status);

// Every edge of each contour cut into floor(length) + 1 pieces. Status 1,
// the output incomplete, when it would outgrow capacity.
int densify(const int *ncontours, const int32_t *lastin, const float *xin, const float *yin,
            int32_t *lastout, float *xout, float *yout, const int *capacity, int *status);

// Contour table (length words, then address, sense, nesting, 0 and count per
// contour) of the contours that start at type 12 points, with nesting counts.
// Status 17 when they do not fit capacity words.
int nestingtable(const int16_t *types, const float *x, const float *y, const int *npoints,
                 int16_t *table, const int *capacity, int *status);
// nestingtable, with the sense words 0 unless senses: for callers that read
// only the nesting counts.
int nestingcounts(const int16_t *types, const float *x, const float *y, const int *npoints,
                  int16_t *table, const int *capacity, int *status, bool senses);

// Nesting counts of the closed contours of a table of box entries (count,
// x min, x max, closed -1 or open -2, y min, y max); offset is the point
// before the first contour. nesting[c - 1] receives contour c's count; a
// contour of one point lies inside nothing.
int nestcount(const float *x, const float *y, const int *offset, const int16_t *table,
              const int *ncontours, int16_t *nesting);

// 1 when contour B (points firstb..lastb) lies inside contour A, else 0.
int contourinside(const int *firsta, const int *lasta, const int *firstb, const int *lastb,
                  const int16_t *types, const float *x, const float *y, int *result);

// How the y extents (vertical) and the x extents (horizontal) of contours a
// and b of the table relate: 0 equal, 1 a reaches further on both ends, 2 b
// does, 3 one contains the other strictly, 5 a beyond b, 6 b beyond a.
int extentrelation(const int *a, const int *b, const int16_t *table, const int16_t *types,
                   const float *x, const float *y, int *vertical, int *horizontal);

// The names the interpolation preparation calls them by.
inline int contour_polygons(const int *npoints, const int16_t *types, const float *x,
                            const float *y, int32_t *last, int *ncontours, float *px, float *py,
                            const int *capacity, int *status)
{
    return flattenbe(npoints, types, x, y, last, ncontours, px, py, capacity, status);
}
inline int polygon_pointlists(const int *ncontours, const int32_t *lastin, const float *xin,
                              const float *yin, int32_t *lastout, float *xout, float *yout,
                              const int *capacity, int *status)
{
    return densify(ncontours, lastin, xin, yin, lastout, xout, yout, capacity, status);
}
inline int polygon_contourtable(const int16_t *types, const float *x, const float *y,
                                const int *npoints, int16_t *table, const int *capacity,
                                int *status)
{
    return nestingtable(types, x, y, npoints, table, capacity, status);
}
inline int contour_inside(const int *firsta, const int *lasta, const int *firstb,
                          const int *lastb, const int16_t *types, const float *x, const float *y,
                          int *result)
{
    return contourinside(firsta, lasta, firstb, lastb, types, x, y, result);
}
inline int contour_relation(const int *a, const int *b, const int16_t *table,
                            const int16_t *types, const float *x, const float *y, int *vertical,
                            int *horizontal)
{
    return extentrelation(a, b, table, types, x, y, vertical, horizontal);
}
