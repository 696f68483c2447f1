#pragma once
// ZR outlines to the conic-arc contour form and on to BE. In the conic-arc
// form 12 starts a contour, 15 is an on-curve point, 13 the control point
// of a conic arc (the meeting point of its end tangents) and the 14 after
// it holds the arc's shoulder value s = w / (1 + w) in x (y 0). Kernel
// style: every argument by address unless said, points numbered from 1,
// arrays passed by their first element; work arrays o, tx, ty, h, ex, ey as
// the spline tangents use them. Not reentrant.
#include "rwbcharacter.h"

#include <cstdint>

// The most dense samples one piece of a curve run takes.
inline constexpr int kZrPieceSamples = 512;

// Converts every contour of the outline (point count in header 7) into the
// conic-arc form, output scaled and counted in count; each closed contour
// is first restarted at a distinct point. At most one point: the table
// becomes empty and nothing is output. Status 17 when a piece needs more
// than 512 samples or the output would pass capacity. mode is not read.
int zrtoconic(const float *header, int16_t *table, const float *scale, int16_t *types, float *x,
              float *y, int16_t *otypes, float *ox, float *oy, const int *capacity, int *count,
              float *o, float *tx, float *ty, float *h, float *ex, float *ey, const float *eps,
              const int *mode, int *status);

// One contour F..L, appended to the output.
int zrtoconic_contour(const int *unused, const int *F, const int *L, const float *scale,
                      const int16_t *types, const float *x, const float *y, int16_t *otypes,
                      float *ox, float *oy, const int *capacity, int *count, float *o, float *tx,
                      float *ty, float *h, float *ex, float *ey, const float *eps, int *status);

// The record's conic-arc form to BE in place (each arc becomes the cubic
// that approximates it); sets format 2. Types other than 12 to 15, and a
// control point without both neighbours, are reported on standard output
// and skipped. Returns the record's status (103 for none).
int rwb_cntobe(RwbCharacter *rec);

// Replaces the control point at position i (numbered from 0, by value) and
// its shoulder slot by the two control points of the cubic; types is not
// read.
int conictocubic(const int16_t *types, float *x, float *y, int i);

// The pieces a curve run rs..re is cut into: from o, the end u of the piece
// that bends one way and has no x or y extremum inside; turned 1 when it
// ends where the polygon turns back in x or y. Rule 0 takes the turning
// sign of each segment with the clean-arc test and cuts at every change or
// sign 0; rule 1 takes the side test, cuts at a change of sign except before
// the run's last segment and between two segments of sign 0, and gives a
// segment of sign 0 its chord as start tangent.
int zrpieceend(const int *rule, const int *o, const int *re, const int16_t *types, float *tx,
               float *ty, const float *work, const float *ex, const float *ey, const float *h,
               int *u, int *turned);

// A marked end tangent set exactly horizontal (|cosine| above 0.999) or
// vertical (|sine| above 0.999).
int tangentsnap(float *c, float *s);
