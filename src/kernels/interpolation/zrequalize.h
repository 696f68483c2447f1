#pragma once
// Equal points on two matched ZR contours: both turned to start at their
// start pair, then points inserted wherever matched segments or unmatched
// runs differ in their number of points, as copies of a junction point or
// at corresponding relative arc lengths on the fitted curve. Kernel style:
// arguments by address, points and segments numbered from 1; static work
// state, not reentrant.
#include <cstdint>

enum {
    kZrJunctionMismatch = 240,
    kZrCapacity = 241,
    kZrStartMismatch = 250,
    kZrRunEnd = 270,
    kZrWalkFailed = 6,
    kZrMaxSpan = 200,
};

// One contour of a fitted ZR outline: the point arrays with the six fit
// arrays, the outline's point count and capacity, and the contour's first
// and last point (both follow insertions).
struct ZrSide {
    int16_t *types;
    float *x, *y;
    float *tx, *ty, *work, *cdx, *cdy, *clen;
    int *count;
    int capacity;
    int *first, *last;
};

int seglist_startrotate(const int *start1, const int *start2, ZrSide *a, ZrSide *b, const int *f1,
                        const int *l1, const int *f2, const int *l2);

// Status 0, or 6 when an insertion failed (points inserted so far stay).
int seglist_equalize(ZrSide *a, ZrSide *b, const int *f1, const int *l1, const int *f2,
                     const int *l2, int *status);

// Status 240, 241 or 250 as the walk needs them.
int seglist_copypoints_2(ZrSide *a, ZrSide *b, const int *m, const int *n, const int *fromseg,
                         const int *f2, const int *l2, int *status);
int seglist_copypoints_1(ZrSide *a, ZrSide *b, const int *m, const int *n, const int *fromseg,
                         const int *f1, const int *l1, int *status);
int seglist_pairpoints(ZrSide *a, ZrSide *b, const int *s, const int *t, const int *f1,
                       const int *l1, const int *f2, const int *l2, int *status);
int seglist_spreadcurve(ZrSide *a, ZrSide *b, const int *s, const int *t, const int *f1,
                        const int *l1, const int *f2, const int *l2, int *status);
int seglist_spreadpoints(ZrSide *a, ZrSide *b, const int *a1, const int *e1, const int *a2,
                         const int *e2, const int *f1, const int *l1, const int *f2,
                         const int *l2, int *status);

// The count of contour k taken from first..last; later addresses follow,
// header entry 7 (when given) takes the new total.
int khead_setcount(const int *k, const int *ncontours, const int *first, const int *last,
                   const int *total, float *header, int16_t *table);
