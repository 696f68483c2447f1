#pragma once
// A ZR outline that a disconnector or the hidden-lines core made from a BE
// outline, back as BE: every stretch of curve that still follows a cubic
// segment of the input takes that segment back as it was, a stretch that
// covers part of one takes the matching piece of it, and only the rest is
// refitted. Arguments by address, points numbered from 1, arrays passed by
// their first element. Not reentrant: the resampled run and the pending run
// live in module-level storage.
#include <cstdint>

// The input BE outline the ZR points were made from.
struct BeSource {
    const int16_t *table; // contour table (two length words, six a contour)
    const int16_t *types; // 12 start, 13 / 15 on-curve, 14 control
    const float *x, *y;
    int count;
};

// The output and the six work arrays (at least the ZR count each).
struct BeTarget {
    int16_t *types;
    float *x, *y;
    int capacity;
    int count;
    float *w[6];
    float tol;
};

// Converts the ZR outline (n points, contour table) contour by contour.
// Status 0; 1 an open contour (sense 0), or no room to split a fitted cubic
// at its inflection (the conversion goes on); 17 the output or the
// resampling (2 n - 1 of 512 samples) is full; a failure of the fit.
int backtobe_(const int *zn, const int16_t *ztable, int16_t *ztypes, const float *zx,
              const float *zy, const int16_t *btable, const int16_t *btypes, const float *bx,
              const float *by, const int *bn, int16_t *otypes, float *ox, float *oy,
              const int *ocapacity, int *ocount, float *w1, float *w2, float *w3, float *w4,
              float *w5, float *w6, const float *tol, int *status);

// One ZR contour first..last (sense not 0), appended to out.
int backtobe_contour(const BeSource *be, int16_t *ztypes, const float *zx, const float *zy,
                     const int *first, const int *last, BeTarget *out, int *status);

// The input segment that the ZR curve segment from j follows within the run
// up to e (tx, ty its tangents): dir +1 forward from BE point s, -1 backward,
// 0 none; end the ZR point where the match ends. extremum 1 when the BE
// on-curve point at j has both control neighbours within 0.4 in x or y.
int besegmatch(const BeSource *be, const float *zx, const float *zy, const float *tx,
               const float *ty, const int *j, const int *e, int *dir, int *s, int *end,
               int *extremum);

// For a run from ZR point A to B that covers part of one input cubic:
// appends the piece of it (14, 14, 13); found 0 when none fits.
int bepartialreuse(const BeSource *be, const float *ax, const float *ay, const float *bx,
                   const float *by, BeTarget *out, int *found, int *status);

// Nearest position to P on input contour c: the start of its segment, the
// parameter (0..1 along the segment) and the distance; status 1 when none.
int nearestonbe(const BeSource *be, const int *c, const float *px, const float *py, int *seg,
                float *t, float *dist, int *status);

// The 2 n - 1 samples of the run r0..r1 (points, unit tangents, the length
// of the half step after each) from its spline tangents tx, ty and the
// corner tangent in work; status 17 beyond 512 samples.
int zrrunsample(const int16_t *ztypes, const float *zx, const float *zy, const float *tx,
                const float *ty, const float *work, const int *r0, const int *r1, float *sx,
                float *sy, float *stx, float *sty, float *sd, int *ns, int *status);

// Splits every cubic from output point from on with an inflection inside
// 0.1 .. 0.9 there, and drops the controls of one within flat of its chord.
// Status 1 when a split finds no room (the walk stops).
int splitinflections(BeTarget *out, const int *from, const float *flat, int *status);
