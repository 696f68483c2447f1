#pragma once
// Checks of the contours of one ZR outline: zigzags, flat curves, narrow
// points, nesting order, crossings between and within contours. Findings
// become problem markers and lines on standard output. Kernel style:
// arguments by address, points numbered from 1, arrays by their first
// element; not reentrant.
#include <cstdint>

// Problem markers: parallel arrays owned by the caller.
struct MarkerList {
    float *x;
    float *y;
    int32_t *code;
    int32_t capacity;
    int32_t count;
};

// Marker codes the kernels here record.
enum {
    MARK_FLAT_CURVE = 0,
    MARK_NARROW = 10,
    MARK_SELF_OVERLAP = 22,
    MARK_INTERSECTING = 23,
    MARK_ZIGZAG = 30,
};

// Appends (x, y, code) unless the list is full or holds it already.
int markerlist_add(MarkerList *list, float x, float y, int code);

// Zigzags: windows of four points whose middle step runs against both
// neighbours, sharp at both inner points and within the tolerance of the
// first step's line. labels: the number printed for each point.
int zigzagcheck(MarkerList *list, const float *x, const float *y, const int16_t *table,
                const int *ncontours, const float *tolerance, const int16_t *labels,
                int *status);

// Curve segments whose end tangents do not bend them cleanly one way.
int flatcurvecheck(MarkerList *list, const int *n, const int16_t *types, const float *x,
                   const float *y, const float *tx, const float *ty, const float *work,
                   const float *cdx, const float *cdy);

// Neighbouring points within the tolerance in x and in y. starts: first
// point of each contour; list: n entries, the second point of each pair,
// negative for points of different labels (record 1 only).
int narrowscan(const int16_t *types, const float *x, const float *y, const int32_t *starts,
               const int *ncontours, const int *n, const float *tolerance, const int *record,
               int *same, int *different, int16_t *list);
int narrowsame(MarkerList *list, const float *x, const float *y, const int *same,
               const int *different, const int16_t *narrow, const int *record);
// Reports the pairs of different labels only.
int narrowdiff(MarkerList *list, const float *x, const float *y, const int *same,
               const int *different, const int16_t *narrow, const int *record);

// Nesting order: every outer contour, then the contours inside it (each
// followed by those inside it in turn). Status 0 in order; 1 matrix
// smaller than ncontours²; 4 order differs from 1, 2, 3, ...; 2 or 3 when
// not all could be placed.
int contoursort(const float *x, const float *y, const int16_t *table, const int *ncontours,
                const int *capacity, int16_t *matrix, int32_t *depth, int16_t *order,
                int *status);

// Crossings between two contours (23) and of a contour with itself (22),
// marked and printed; never corrected. status 1 without memory.
int intersectcheck(const int *correct, const int16_t *types, const float *x, const float *y,
                   const int *n, const int16_t *table, MarkerList *list, int *status);
int selfoverlapcheck(const int *correct, const int16_t *types, const float *x, const float *y,
                     const int *n, const int16_t *table, MarkerList *list, int *status);

// The same checks of a cubic (BE) outline over its ZR form, reported with
// the caller's type text and character number, and marked (23, 22) in list
// when one is given. status 1 without memory, else the failing step's
// status.
int intersectcheck_be(const char *typetext, const int *charno, const int16_t *types,
                      const float *x, const float *y, const int *n, const int16_t *table,
                      int *status, MarkerList *list = nullptr);
int selfoverlapcheck_be(const char *typetext, const int *charno, const int16_t *types,
                        const float *x, const float *y, const int *n, const int16_t *table,
                        int *status, MarkerList *list = nullptr);
