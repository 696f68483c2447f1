#pragma once
// Matching the segment lists of two corresponding contours: a similarity
// test, the start pair, six rules of falling strictness writing match codes
// into list 1, and a penalty that chooses among candidates. Kernel style:
// arguments by address, segments numbered from 1; not reentrant.
#include <cstdint>

enum { kSegCandidates = 10 };

int seglist_similar(const int *s, const int *c, const int *curvature, const int *location,
                    const float *length, const float *turn, const float *direction,
                    const float *d1, const float *d2, int *result);
int seglist_window(const int *s, const int *f1, const int *l1, const int *f2, const int *l2,
                   int *wfirst, int *wlast);
int seglist_penalty(const int *s, const int *ncand, const int *cand, int *choice, const int *f1,
                    const int *l1, const int *f2, const int *l2, const float *d1, const float *d2);
int seglist_level3(const int *f1, const int *l1, const int *f2, const int *l2, const float *d1,
                   const float *d2);
// Start pair; both 0 when none is found.
int seglist_pair(int *start1, int *start2, const int *f1, const int *l1, const int *f2,
                 const int *l2, const float *d1, const float *d2, const float *x1,
                 const float *y1, const float *x2, const float *y2);
