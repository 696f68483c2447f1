#pragma once
// The offset ZR contours of Contouring back as BE contours of cubics: each
// curve run cut at inflections, extrema and node curve points (10014), each
// piece sampled along its biarcs and covered by as few cubics as the
// tolerance allows. Arrays passed by their first element; points numbered
// from 1 unless said.
#include <cstdint>

inline constexpr int kCnPieceSamples = 511;

// Converts n ZR points of nc contours (lasts: 0-based index of each
// contour's last distinct point, before its closing copy) into BE types
// (12 start, 15 on-curve, 14 control), x, y times scale, with the source
// index of every on-curve point in tags (-1 for controls). Contours of
// three points or fewer are dropped. Returns the status: 0, or 17 a piece
// has too many samples or the output is full.
int cn_to_be(const int16_t *types, const float *x, const float *y, const int *n, const int *nc,
             const int *lasts, float *w1, float *w2, float *w3, float *w4, float *w5, float *w6,
             const float *scale, const float *tol, int16_t *otypes, float *ox, float *oy,
             int *tags, int *ocount, const int *ocapacity);
inline int cn_run(const int16_t *types, const float *x, const float *y, const int *n,
                  const int *nc, const int *lasts, float *w1, float *w2, float *w3, float *w4,
                  float *w5, float *w6, const float *scale, const float *tol, int16_t *otypes,
                  float *ox, float *oy, int *tags, int *ocount, const int *ocapacity)
{
    return cn_to_be(types, x, y, n, nc, lasts, w1, w2, w3, w4, w5, w6, scale, tol, otypes, ox, oy,
                    tags, ocount, ocapacity);
}

// One contour first..last (closing copy at last).
int cn_contour_to_be(const int *first, const int *last, const float *scale, int16_t *types,
                     const float *x, const float *y, int16_t *otypes, float *ox, float *oy,
                     int *ocount, const int *ocapacity, float *const *w, const float *tol,
                     int *status, int *tags);

// Cubics over samples 0..a (tangents stx, sty), appended from output
// point count + 1: two controls (14) unless straight, then the end (15).
int cn_fit_run(const int *a, const float *scale, const float *tol, const float *sx,
               const float *sy, const float *stx, const float *sty, const int *stags,
               int *written, int16_t *otypes, float *ox, float *oy, int *tags, int *count,
               const int *capacity, int *status);

// True only when bezstartangle's total turn of the cubic px, py (four
// points) is surely 0.001 or more in size; false leaves it undecided.
bool cn_surely_turns(const float *px, const float *py);

// The least-squares cubic over samples 0..n with fixed end tangents; err -1
// straight, tol + 1 when the handles come out too long.
int cn_fit_lsq(const int *n, const float *sx, const float *sy, const float *ax, const float *ay,
               const float *bx, const float *by, float *c1x, float *c1y, float *c2x, float *c2y,
               const float *tol, const float *scale, float *err);

// The cubic of one interval from the rays of its end tangents: 0 with the
// controls, 1 when the rays do not meet (straight).
int cn_fit_single(const float *sx, const float *sy, const float *ax, const float *ay,
                  const float *bx, const float *by, float *c1x, float *c1y, float *c2x,
                  float *c2y);

// The next index of the closed range lo..hi, lo and hi being one point.
int nextind3(int lo, int hi, int dir, int a);

// value rounded to the nearest integer, halves away from zero.
int nint_store(const float *value, float *target);
