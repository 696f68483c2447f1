#pragma once
// Segment lists of a contour pair: corners, lines, curves and inflection
// marks with point range, length, direction, turn, curvature sign and
// coarse location, in one static record (list 1 from segment 1, list 2
// directly behind it), and the edits the matching and the corrections make
// on it. Kernel style: arguments by address, points and segments numbered
// from 1; not reentrant.
#include <cstdint>

enum { kSegCapacity = 1000 };

enum SegKind { SEG_CORNER = 1, SEG_LINE = 2, SEG_CURVE = 3, SEG_INFLECTION = 4, SEG_MARKED = 5, SEG_WLINE = 6 };

// Segment s at index s (index 0 unused).
struct SegRecord {
    int art[kSegCapacity + 1];
    int anf[kSegCapacity + 1];
    int end[kSegCapacity + 1];
    int kr[kSegCapacity + 1];
    int lgv[kSegCapacity + 1];
    float laenge[kSegCapacity + 1];
    float richtung[kSegCapacity + 1];
    float dphi[kSegCapacity + 1];
    int partner[kSegCapacity + 1]; // class x 1000 + partner segment, 0 unmatched
};
extern SegRecord seg;

// Only 2 switches the listings on.
int set_contour_listing(const int *value);
int contour_listing();

int seglist_clear();

// BE contour first..last from segment firstseg on. Status 1 for
// first >= last, 2 when the record would overflow.
int seglist_build(const int16_t *types, const float *x, const float *y, const int *first,
                  const int *last, const int *firstseg, int *lastseg, int *status);

// seglist_build for the matching: where a cubic's turn is surely clear of 0
// by the quick sum's error, its hundred-step sum is left to be taken when
// a decision needs it (seglist_turn, seglist_turnbounds); dphi holds only
// its sign until then. Everything else is as seglist_build makes it.
int seglist_build_open(const int16_t *types, const float *x, const float *y, const int *first,
                       const int *last, const int *firstseg, int *lastseg, int *status);

// The turn of segment s, summed now if it was left open.
float seglist_turn(int s);
// Bounds of the turn of segment s and true where it is still open; else
// both are the turn and false.
bool seglist_turnbounds(int s, double *lo, double *hi);

// Fitted ZR contour (fit arrays tx, ty, work, cdx, cdy, clen as the curve
// run tangents fill them). Status 1 for first >= last, 2 past capacity.
int seglist_build_zr(const int *first, const int *last, const int16_t *types, const float *x,
                     const float *y, const float *tx, const float *ty, const float *work,
                     const float *cdx, const float *cdy, const float *clen, const int *firstseg,
                     int *lastseg, int *status);

// Location codes of segments firstseg..lastseg on a columns x rows grid
// over the box of points first..last, and the box's diagonal; a grid size
// of 0 becomes 5.
int seglist_length(const int *first, const int *last, const float *x, const float *y,
                   const int *firstseg, const int *lastseg, int *columns, int *rows,
                   float *diagonal);

int seglist_print(const int *contour, const int *f1, const int *l1, const int *f2, const int *l2);
int seglist_renumber(const int *f1, const int *l1, const int *f2, const int *l2, const int *removed);
int seglist_compact(int *f1, int *l1, int *f2, int *l2);
int seglist_merge_next(int *f1, int *l1, int *f2, int *l2, const int *s);
int seglist_merge_prev(int *f1, int *l1, int *f2, int *l2, const int *s);
int seglist_rotate(const int *first, const int *last, const int *newfirst);
int seglist_move(const int *from, const int *count, const int *to);
// Refinement of ZR curve runs; with a tolerance of 0 nothing changes.
// A positive tolerance marks short curves turning over 80 degrees (kind 5).
int seglist_merge(const int *f1, const int *l1, const int *f2, const int *l2, const int *mode,
                  const float *tolerance, int *status);

// Signed turn from the direction arriving at point i to the one leaving it,
// neighbours taken cyclically within first..last - 1.
int pointangle_cyclic(const int16_t *types, const float *x, const float *y, const int *i,
                      const int *first, const int *last, float *angle);
