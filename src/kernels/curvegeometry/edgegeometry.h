#pragma once
// Edge geometry for stem recognition: the curve-run tangent scheme in
// double precision on the stem engine's point table, where point kinds are
// flag bits (0x400 tangent point, 0x100 corner whose arrival tangent is
// stored apart, 0x200 curve point, 0x80 contour start), and evenly spaced
// samples along two edges on their chords' biarcs. Kernel style: arguments
// by address unless said, points numbered from 1, arrays passed by their
// first element (point i at index i - 1). Not reentrant: module-level
// temporaries.
#include "stempointpart.h"
#include "stemservices.h"

#include <cstdint>

struct RunArcMemo;

// Result codes of the stem engine.
enum {
    STEM_NO_ARC = 1007,
    STEM_CLOCKWISE = 2021,
    STEM_COUNTERCLOCKWISE = 2022,
    STEM_TURNED = 2023,
    STEM_NOT_TURNED = 2024,
};

// The unit direction and length of every chord of the run range[0..1]
// inside the contour crange[0..1], stored at the chord's start: one chord
// earlier when the run starts at a tangent point after the contour start,
// and one more from a tangent point that ends it.
int stemedgedir(const StemPointPart *table, const int *range, const int *crange, double *dx,
                double *dy, double *len);

// Unit tangents of a closed contour first..last whose last point repeats
// its first, from the cyclic spline system; t(last) = t(first). w1 and w2
// are work arrays over the contour. 17, nothing written, for a contour
// beyond the solver's capacity.
int closedtangents_d(const int *first, const int *last, const double *x, const double *y,
                     double *tx, double *ty, double *w1, double *w2);

// Smooths the run's tangents tx, ty so that no chord turns against its
// neighbours without reason; the result goes to outx, outy and back into
// tx, ty. stored holds the arrival tangent of a corner at i in entries
// i - 2, i - 1; a run that does not end at a curve point stores its last
// tangent there again. cdx, cdy, clen (may be null) are the chords' unit
// directions and lengths as stemedgedir leaves them for the run, none of
// them where outx, outy lie: a chord of at least 1 unit is taken from them.
int tangentsmooth_d(const StemPointPart *table, const int *range, double *tx, double *ty,
                    double *stored, double *outx, double *outy, const double *cdx = nullptr,
                    const double *cdy = nullptr, const double *clen = nullptr);

// tangentsmooth_d with workx, worky only its working room: the result is
// left in tx, ty alone.
int tangentsmooth_work_d(const StemPointPart *table, const int *range, double *tx, double *ty,
                         double *stored, double *workx, double *worky, const double *cdx,
                         const double *cdy, const double *clen);

// The turning sense of unit chord c from tangent a to tangent b: 2021
// clockwise, 2022 counterclockwise, 1007 when it carries no simple arc.
// s1, s2 receive |c x a|, |c x b| and c1, c2 receive c.a, c.b.
int sidetest_d(double cx, double cy, double ax, double ay, double bx, double by, double *s1,
               double *s2, double *c1, double *c2);

// Turns the unit vector u towards the sense s (+1 or -1) by a sine taken
// from the previous chord's sines m, o and the current chord's a, b: 2023
// when it turned, 2024 when the sine lay within 0.01 of zero.
int turndir_d(int16_t s, double m, double o, double a, double b, double *ux, double *uy);

// The contour around point i: first is the nearest start (type 12 modulo
// 100) at or before it, last the point before the next start or n. flag 1,
// first = last = 0, when i is outside 1..n or no start precedes it.
int contourspan(const int16_t *types, const int *n, const int *i, int *first, int *last,
                int *flag);

// Resamples edge A (points i1 to i2, chord lengths lenA from the smaller
// index on) and edge B (j1 to j2, lenB) at nsub equal arc-length steps into
// xa, ya and xb, yb, which receive nsub + 2 entries each, running from the
// edge's first point to its second. a1, a2 and b1, b2 are the curve-decision
// indices of arcpoints for each edge. flag 1, nothing written, for an edge
// of more than 100 chords or nsub outside 0..9, else 0.
int edgeresample(const int16_t *types, const float *x, const float *y, const float *tx,
                 const float *ty, const float *work, const float *cdx, const float *cdy,
                 const float *clen, const int *a1, const int *a2, const int *b1, const int *b2,
                 const int *i1, const int *i2, const int *j1, const int *j2, const float *lenA,
                 const float *lenB, float *xa, float *ya, float *xb, float *yb, const int *nsub,
                 int *flag);
// One edge of edgeresample alone: points i1 to i2 (lengths len, curve
// decisions a1, a2) at nsub steps into xo, yo, nsub + 2 entries, exactly as
// edgeresample writes that edge; flag 1, nothing written, for an edge of
// more than 100 chords or nsub outside 0..9. memo (may be null) keeps the
// chords' biarcs for the run arrays given.
int edgeresample_one(const int16_t *types, const float *x, const float *y, const float *tx,
                     const float *ty, const float *work, const float *cdx, const float *cdy,
                     const float *clen, const int *a1, const int *a2, const int *i1, const int *i2,
                     const float *len, float *xo, float *yo, const int *nsub, int *flag,
                     RunArcMemo *memo = nullptr);
