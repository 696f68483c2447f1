#pragma once
// Small services of the correction code: the nearest position on a QQ
// outline, one step of ordering contours by nesting, and the header of a
// debug test font file.
#include <cstdint>

// Nearest point to P on the quadratic segment p0, c, p1 (searched on its
// cubic form): parameter, distance and the search's residual along the
// tangent (converged under 0.01).
int nearestonquad(const float *px, const float *py, const float *x0, const float *y0,
                  const float *cx, const float *cy, const float *x1, const float *y1, float *t,
                  float *distance, float *residual);

// 0-based points: segment is the index of the point that starts the
// segment nearest to P, parameter its position on a quadratic (0 on a
// line); status 1 and segment -1 when the outline has no segment.
int nearestonqq(const int *n, const int16_t *types, const float *x, const float *y,
                const float *px, const float *py, float *parameter, int *segment, int *status);

// Places contour c in the order: appends it, marks its label taken
// (-label - 2) and clears its row of the n x n matrix.
int startlist2(int *label, int *order, int *count, const int *c, const int *n, int *matrix);

// The 72 words of a test font file's header for name.type, dated today.
int testfile_header(int16_t *header, const char *name, const char *type, const int *namelength,
                    const int *typelength);

// The names the corner rounding and the test writers call them by.
inline int nearestpositionqq(const int *n, const int16_t *types, const float *x, const float *y,
                             const float *px, const float *py, float *parameter, int *segment,
                             int *status)
{
    return nearestonqq(n, types, x, y, px, py, parameter, segment, status);
}
inline int testfile_write(int16_t *header, const char *name, const char *type,
                          const int *namelength, const int *typelength)
{
    return testfile_header(header, name, type, namelength, typelength);
}
