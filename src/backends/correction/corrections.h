#pragma once
// Corrections of ZR contours after the checks: curve points set on the
// extremes, narrow points merged. Kernel style: arguments by address, points
// numbered from 1, arrays by their first element; not reentrant.
#include <cstdint>

// Every curve run of the contour first..last: its tangents, a curve point
// inserted where the tangent turns by more than 0.71 rad, curve points moved
// onto the run's x and y extremes within the shift tolerance. n and last
// follow insertions. status 0, or 17 when a point did not fit below the
// capacity (the runs so far corrected).
int extremefix(const int *first, int *last, int16_t *types, float *x, float *y, float *tx,
               float *ty, float *work, float *cdx, float *cdy, float *clen, int *n,
               const int *capacity, float *tolerance, int *status);

// Merges the narrow pairs of the list of narrowscan: narrowfix1 the pairs of
// one label (and coincident pairs of two labels), narrowfix2 all of them.
// The second point of each merged pair is deleted; n drops and the list
// holds the deleted numbers, entries their count. status 1, nothing
// changed, for a list or contour starts that do not fit the points.
int narrowfix1(int16_t *types, float *x, float *y, float *tx, float *ty, float *work, float *cdx,
               float *cdy, float *clen, int *n, const int32_t *starts, const int *ncontours,
               int *entries, int16_t *list, int *status);
int narrowfix2(int16_t *types, float *x, float *y, float *tx, float *ty, float *work, float *cdx,
               float *cdy, float *clen, int *n, const int32_t *starts, const int *ncontours,
               int *entries, int16_t *list, int *status);

// Replaces the curve points of each section of a curve run of the contour
// first..last (within the window wstart..wend, the end following the points
// a fit removes) by one to four points on one
// conic arc fitted within the tolerance, when that needs no more points. A
// section turns one way by at most 0.7 pi, keeps its x and y directions and
// has at most 102 segments, so that its samples fit their 512-entry lists;
// a section whose fit fails stays as it was. n and last drop by the points
// saved. status 0.
int fitconic_run(const int *first, int *last, int16_t *types, float *x, float *y, float *tx,
                 float *ty, float *work, float *cdx, float *cdy, float *clen, int *n,
                 const int *wstart, const int *wend, const float *tolerance, int *status);

// Spreads the curve points of each curve run of the contour first..last
// over its arcs: a run is cut into sections that turn one way by at most a
// full turn, and each section gets points at most 30 degrees of tangent
// apart, old points put back where the new curve strays more than tau.
// spacing and minradius bound the new points. n and last follow; status 0,
// else the redistribution's status (the run so far kept).
int redistribute(const int *first, int *last, int *n, const int *capacity, int16_t *types,
                 float *x, float *y, float *tx, float *ty, float *work, float *cdx, float *cdy,
                 float *clen, const float *tau, const float *spacing, const float *minradius,
                 int *status);
