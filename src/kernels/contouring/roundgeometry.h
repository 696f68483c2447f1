#pragma once
// Geometry and bookkeeping steps of corner rounding: the biarc between two
// points with given tangents, the shallow short arcs the clean-up flattens,
// the consumption of replaced points, the end points of a rounding and the
// types of new points, and a list of remembered positions. Types above 100
// and the offsets 1000 / 2000 are marks of the rounding; a type lowered by
// 10 marks a consumed point; a point of (plain) type above 10 is standing.
// Arguments by address, points numbered from 1, arrays passed by their
// first element.
#include <cstdint>

// Remembered (x, y) positions, grown one pair at a time.
struct PtList {
    int count;
    float *xy;
};
// An empty list, or null without memory.
PtList *ptlist_new();
// Appends a pair; 1 (list unchanged) for a missing list or no memory.
int ptlist_add(PtList *list, float x, float y);
// 1 when exactly (x, y) is in the list.
int ptlist_has(const PtList *list, float x, float y);
// Releases the list and sets the pointer to null.
void ptlist_free(PtList **list);

// Two arcs from point i to point j with the unit tangents tx, ty there,
// meeting at J where they run parallel to the chord: signed radii and
// centres; flag 1 on success, 0 when there is none (tangents on one side,
// too steep or too flat, or a share of the chord under 10).
int biarc(const float *x, const float *y, const int *i, const int *j, float *c1x, float *c1y,
          float *r1, float *c2x, float *c2y, float *r2, float *jx, float *jy, int *flag,
          const float *tx, const float *ty);

// Marks the shallow short arcs of the contour first..last: between two
// points of type 113 at most 7 apart with 1 to 6 curve points between,
// dmin <= distance <= dmax, both peak angles times sense above limit and
// the curve points within a fifth of the distance from the chord, the curve
// points are deleted (0) and the ends marked +1000 and +2000. The curve
// data are the run tangents, work values and chords of the contour; plain
// holds the types without marks.
int round_flatarcs(int16_t *types, const float *x, const float *y, const float *tx,
                   const float *ty, const float *work, const float *cdx, const float *cdy,
                   const int16_t *plain, const int *first, const int *last, const int *sense,
                   const float *dmin, const float *dmax, const float *limit);

// Consumes point s when it is a curve or tangent point (count + 1, type
// lowered by 10) and lowers its partner in ptypes: with mode v % 10 = 2 the
// partner is s + p2 - p (one less when v <= 10 and q = r), none when q < s
// or it is 1 or less; with another mode p3.
int round_consume(const int *v, const int *p, const int *q, const int *r, const int *s,
                  const int *p2, const int *p3, int16_t *types, int16_t *ptypes, int *count);

// Places a rounding's end point: L = 2R/3, at most a - b (a/2 - b when the
// point, or for a start the next standing point, carries a mark above 100);
// the point moves by L/3 along d (flag 1 when that exceeds 200), or by L
// when L is not positive. old receives its position before.
int round_tangentpoint(const int16_t *types, const int *index, const int *next, const float *a,
                       const float *b, float *x, float *y, const float *dx, const float *dy,
                       const float *radius, float *oldx, float *oldy, float *length, int *flag);

// The type (14 or 15) of a new rounding point N placed before (after) the
// point at index of the contour first..last, from the nearest standing
// point behind (ahead of) it, and whether it is to be stored (store 1): at
// a contour start, or farther than dmax from that point, when s >= 0.
int round_typebefore(const int16_t *types, const float *x, const float *y, const int *index,
                     const int *first, const int *last, const float *nx, const float *ny,
                     const float *dmax, const int *s, int *type, int *store);
int round_typeafter(const int16_t *types, const float *x, const float *y, const int *index,
                    const int *first, const int *last, const float *nx, const float *ny,
                    const float *dmax, const int *s, int *type, int *store);
