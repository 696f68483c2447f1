#pragma once
// The T-Disconnector's layer around its kernel: the two points nearest to a
// click, the ZR cut with the untouched contours appended, and the cut of a
// BE outline through its ZR form. Arguments by address, points and contours
// numbered from 1 unless said otherwise, arrays passed by their first
// element. Not reentrant.
#include <cstdint>

// The most contours the per-contour tables of a cut hold.
inline constexpr int kTdiscContours = 7000;
// Words of the ZR contour table inside discosubprepare.
inline constexpr int kTdiscZrTable = 100000;
// The selector the T-Disconnector passes: the straight-line kernel with
// the value 328.
inline constexpr int kTdiscSelector = 4424;

// The point nearest to (x, y) and the nearest one at another position,
// with 0-based indices and contours and their distances. 0 found, 1 when
// there are no points or no second position.
int nearesttwopoints(const int *count, const int16_t *types, const float *xs, const float *ys,
                     const float *x, const float *y, int *first, int *second, int *firstContour,
                     int *secondContour, float *firstDistance, float *secondDistance);

// The T-cut of a ZR outline (count points, ncontours contours, ends the
// last point of each) between points first and second into the result
// arrays, the contours the kernel rebuilt first, every other contour after
// them unchanged and in order. count becomes the result's. The per-contour
// senses, flags, extremes and the six fit arrays are the caller's work
// areas (the kernel fits again). status 0, the kernel's negative code,
// -3 for a result beyond capacity, -128 for an unknown selector; on a
// negative status the result is the whole input.
int discosub_(const int *capacity, const int *ends, const int *senses, const int *flags,
              float *minx, float *maxx, float *miny, float *maxy, int16_t *types,
              int16_t *rtypes, float *xs, float *rxs, float *ys, float *rys, float *f1, float *f2,
              float *f3, float *f4, float *f5, float *f6, int *count, const int *ncontours,
              const int *selector, const int *overlap, const int *first, const int *second,
              const int *firstContour, const int *secondContour, int *status);

// The per-contour data of a ZR outline for discosub_: last points, rounded
// senses, flags 1, extremes. Status 1 for more than kTdiscContours
// contours or a bad table.
int tdisc_contourdata(const int16_t *table, const int16_t *types, const float *xs,
                      const float *ys, int *ncontours, int *ends, int *senses, int *flags,
                      float *minx, float *maxx, float *miny, float *maxy, int *status);

// The T-cut of a BE outline in place between its points first and second
// (contours firstContour, secondContour), through its ZR form and back.
// status 0 done, 1 failed with the arrays as they were.
int discosubprepare(const int *capacity, const int16_t *table, int16_t *types, float *xs,
                    float *ys, int *count, const int *ncontours, const int *selector,
                    const int *overlap, const int *first, const int *second,
                    const int *firstContour, const int *secondContour, int *status);
