#pragma once
// Start-point correction of two BE outlines whose contours correspond:
// senses of rotation made equal, start points moved to corresponding
// places, and points inserted where matched lines or curves differ in
// their number of points. Kernel style: arguments by address, points and
// contours numbered from 1; static work state, not reentrant.
#include <cstdint>

// One outline's arrays as the correction reads and changes them.
struct KxyOutline {
    int16_t *table;
    int tableCapacity;
    int16_t *types;
    float *x, *y;
    int *count;
    int capacity;
};

// The same outline as ZR points with its contour table and the six fit
// arrays of its contours (tangent x, y, corner work, chord x, y, length).
struct KxyZr {
    int16_t *table;
    int16_t *types;
    float *x, *y;
    float *tx, *ty, *work, *cdx, *cdy, *clen;
};

// Prints "hello elblo_dummy_for_linker".
int elblo_dummy_for_linker();

// Each contour of outline 2 turned to the sense of its partner; status 1
// when the contour counts differ.
int kxy_typecheck(const int16_t *table1, const int16_t *types1, const float *x1, const float *y1,
                  int16_t *table2, int16_t *types2, float *x2, float *y2, int *status);

// Start points of contour k of both BE outlines, chosen on their ZR forms.
// Status 1 different contour counts, 2 contour k missing in a table or out
// of its arrays, 3 or 5 segment list 1 or 2 not built.
int kxy_contour(const int *k, KxyOutline *be1, KxyOutline *be2, const KxyZr *zr1,
                const KxyZr *zr2, int *fallback, int *status);

int kxy_roundcheck(const int *k, const int *f1, const int *l1, const int *f2, const int *l2,
                   int *result);

// Corners removed from both lists, lower match codes cleared; status 0.
int kxy_level3(const int *k, int *f1, int *l1, int *f2, int *l2, int *status);

// Matched lines and curves made to span as many points; both tables
// rebuilt. Status 17 when an outline's arrays or table are too small.
int kxy_insertpoints(KxyOutline *be1, KxyOutline *be2, const int *f1, const int *l1,
                     const int *f2, const int *l2, int *status);

// Moves the start of the closed BE contour first..last to point i.
int kxy_movestart(const int *first, const int *last, const int *i, int16_t *types, float *x,
                  float *y);
