#pragma once
// Geometry along ZR runs for interpolation, corner rounding and the
// corrections: a chord described by its biarc, points on that biarc, point
// insertion into the run arrays and two array tools. Kernel style: every
// argument by address, points numbered from 1, arrays passed by their first
// element (point i at index i - 1). The run arrays are those of the
// curve-run tangents: types, x, y, unit tangents tx, ty, the work array
// whose entries i - 1, i hold the arrival tangent of a corner at i + 1, and
// chord i (point i to i + 1) as unit direction cdx, cdy and length clen.
// A chord's biarc counts only when both its radii are at least 1 unit.
#include <cstdint>

// Chord i as its biarc: the start tangent's angle, the signed turn over
// the chord, the biarc's length, the radius of smaller magnitude (signed by
// the sense, positive counterclockwise) and the sense -1, 0 or +1. Without
// a biarc: sense, turn and radius 0, the chord's angle and length.
int segdirections(const int *i, const int16_t *types, const float *x, const float *y,
                  const float *tx, const float *ty, const float *work, const float *cdx,
                  const float *cdy, const float *clen, float *angle, float *turn, float *length,
                  float *radius, int *sense);

// The point at fraction f (below 0 taken as 0) of chord i and its unit
// tangent, written y first. a and b tell whether the chord may be curved:
// it is straight when a < i and neither end is a curve point, or when
// i = a and neither point b nor point i + 1 is one.
int arcpoints(const int *i, const int *a, const int *b, const float *f, const int16_t *types,
              const float *x, const float *y, const float *tx, const float *ty, const float *work,
              const float *cdx, const float *cdy, const float *clen, float *px, float *py,
              float *outty, float *outtx);

// What segdirections and arcpoints work out for each chord, kept for run
// arrays that do not change while it lives: the same results, each chord's
// biarc and arc tangents found once. Null when it cannot be had (the
// callers then pass null, which keeps nothing).
struct RunArcMemo;
RunArcMemo *runarcmemo_new(int n);
void runarcmemo_free(RunArcMemo *memo);
int segdirections_kept(RunArcMemo *memo, const int *i, const int16_t *types, const float *tx, const float *ty,
                       const float *work, const float *cdx, const float *cdy, const float *clen, float *angle,
                       float *turn, float *length, float *radius, int *sense);
int arcpoints_kept(RunArcMemo *memo, const int *i, const int *a, const int *b, const float *f,
                   const int16_t *types, const float *x, const float *y, const float *tx, const float *ty,
                   const float *work, const float *cdx, const float *cdy, const float *clen, float *px,
                   float *py, float *outty, float *outtx);
// One side of points i1 to i2 (either way round) in one walk over its
// chords: its length, the sum of segdirections' lengths from the smaller
// index on, and nsub + 2 samples into xo, yo, from i1 to i2, bit for bit
// those that edgeresample_one takes from those lengths with curve decisions
// a and b. flag 1, length 0 and nothing else written, for more than 100
// chords or nsub outside 0..9. memo may be null.
int edgesamples_kept(RunArcMemo *memo, const int *a, const int *b, const int *i1, const int *i2, const int *nsub,
                     const int16_t *types, const float *x, const float *y, const float *tx, const float *ty,
                     const float *work, const float *cdx, const float *cdy, const float *clen, float *length,
                     float *xo, float *yo, int *flag);

// The cumulative fractions of chords chord lengths len summing to total, the
// last one exactly 1; lengths without a sum (none, or no number) are spread
// evenly instead of divided by, and the answer says so.
bool chordfractions(const float *len, int chords, float total, float *fractions);

// Copies n entries of all nine run arrays from index from to index to, last
// first when moving up, so that overlapping moves keep every entry.
int shiftrun(int16_t *types, float *x, float *y, float *tx, float *ty, float *work, float *cdx,
             float *cdy, float *clen, const int *from, const int *n, const int *to);

// Inserts a point after point i of run arrays used up to last (they need
// room for one more entry) and recomputes the two chords beside it. The
// point's tangent also goes into the corner slot of the chord ending at
// it. spare is not read. Nothing happens for i outside 1..last.
int insertrunpoint(const int *i, const int *type, const float *px, const float *py,
                   const float *ptx, const float *pty, const void *spare, const int *last,
                   int16_t *types, float *x, float *y, float *tx, float *ty, float *work,
                   float *cdx, float *cdy, float *clen);

// Rotates a(first..last) in place so that the old a(mid) comes first; only
// when first < mid <= last.
int rotaterange(const int *first, const int *last, const int *mid, float *a);

// Signed area, centroid, principal axis angle and principal moments of the
// closed polygon 1..n (clockwise gives negative values). Point n + 1 is
// written as a copy of point 1. A zero area sets flag to 1 and writes
// nothing else; otherwise flag stays as it was.
int polymoments(const int *n, float *x, float *y, float *area, float *cx, float *cy,
                float *angle, float *i1, float *i2, int *flag);
