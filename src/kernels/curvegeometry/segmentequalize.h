#pragma once
// Equal point counts on paired segments of two outlines: cubic runs are
// split at the same relative arc lengths, line runs get points on their
// edges. Kernel style: arguments by address, points numbered from 1, arrays
// by their first element. Each outline's arrays hold capacity points; a
// split that would outgrow them, or a breakpoint list that would outgrow
// its fixed size, gives status 17 with the outlines unchanged. A run of no
// length is left as it is.
#include <cstdint>

enum { kCubicBreakpoints = 1000, kLineBreakpoints = 20 };

// Length of the cubic at k (points k..k+3) as 100 chords.
int bezlength(const float *x, const float *y, const int *k, float *length);

// Relative cumulative lengths of the pieces of a cubic run b..e (or of the
// edges of a line run, edges under 0.1 counting 0): count entries, the last
// 1. total receives the run's length; count 0 when it is under 0.1.
int bezfractions(const float *x, const float *y, const int *b, const int *e, float *list,
                 int *count, float *total);
int linefractions(const float *x, const float *y, const int *b, const int *e, float *list,
                  int *count, float *total);

// Puts v into the ascending list unless it lies closer than tolerance to a
// neighbour there; status 17, nothing put, when the list holds capacity.
int breakpoint_insert(const float *v, float *list, const float *tolerance, int *length,
                      const int *capacity, int *status);

// The single cubic at tfirst of the target split after the reference's two
// (or three) pieces from rfirst, at their share of its length.
int bezsplit2(int *tn, int16_t *ttypes, float *tx, float *ty, const int *tcapacity,
              const int *rn, const int16_t *rtypes, const float *rx, const float *ry,
              const int *tfirst, const int *rfirst, int *status);
int bezsplit3(int *tn, int16_t *ttypes, float *tx, float *ty, const int *tcapacity,
              const int *rn, const int16_t *rtypes, const float *rx, const float *ry,
              const int *tfirst, const int *rfirst, int *status);

// The union of both runs' breakpoints cut into each: run b1..e1 of the first
// outline, b2..e2 of the second; e1 and e2 follow the insertions.
int curvepair_merge(int *n1, int16_t *types1, float *x1, float *y1, const int *capacity1,
                    int *n2, int16_t *types2, float *x2, float *y2, const int *capacity2,
                    const int *b1, int *e1, const int *b2, int *e2, int *status);
int curvepair_equalize(int *n1, int16_t *types1, float *x1, float *y1, const int *capacity1,
                       int *n2, int16_t *types2, float *x2, float *y2, const int *capacity2,
                       const int *b1, int *e1, const int *b2, int *e2, int *status);
int linepair_equalize(int *n1, int16_t *types1, float *x1, float *y1, const int *capacity1,
                      int *n2, int16_t *types2, float *x2, float *y2, const int *capacity2,
                      const int *b1, int *e1, const int *b2, int *e2, int *status);

// The names the interpolation preparation calls them by.
inline int cubic_split_match(int *n1, int16_t *types1, float *x1, float *y1, const int *capacity1,
                             int *n2, int16_t *types2, float *x2, float *y2,
                             const int *capacity2, const int *b1, int *e1, const int *b2, int *e2,
                             int *status)
{
    return curvepair_equalize(n1, types1, x1, y1, capacity1, n2, types2, x2, y2, capacity2, b1, e1,
                              b2, e2, status);
}
inline int line_split_match(int *n1, int16_t *types1, float *x1, float *y1, const int *capacity1,
                            int *n2, int16_t *types2, float *x2, float *y2, const int *capacity2,
                            const int *b1, int *e1, const int *b2, int *e2, int *status)
{
    return linepair_equalize(n1, types1, x1, y1, capacity1, n2, types2, x2, y2, capacity2, b1, e1,
                             b2, e2, status);
}
