#pragma once
// Three corrections of the contour checks on ZR outlines: points at the
// extremes of curve runs, deleting a list of points, and redistributing the
// curve points of an arc by tangent angle. Kernel style: every argument by
// address, points numbered from 1, arrays passed by their first element
// (point i at index i - 1); the six tangent arrays are those of
// splinetangents2 (tx, ty, work, cdx, cdy, clen). Not reentrant.
#include <cstdint>

// Places the extreme E of segment i..i + 1: moves a near curve point onto
// it or inserts a curve point after i (count, end and last grow). A
// tolerance above 50 becomes 100 - tolerance in *tol. Returns 0, or 17 with
// nothing inserted when the arrays are full.
int extremeplace(int16_t *types, float *x, float *y, const float *ex, const float *ey,
                 const int *i, const int *capacity, int *count, const int *start, int *end,
                 const int *first, int *last, float *tol);

// Adds the extremes of the curve run start..end of the contour first..last,
// up to 10 passes while an oblique tangent sits at a turning point. Returns
// 0, or 17 when a point did not fit (the run stays as far as it got), 1 for
// a run outside the contour or the arrays.
int extremerun(const int *start, int *end, const int *first, int *last, int16_t *types, float *x,
               float *y, float *tx, float *ty, float *work, float *cdx, float *cdy, float *clen,
               int *count, const int *capacity, float *tol);

// Deletes the listed points (ascending) contour by contour, closing again a
// closed contour whose closing point goes; count shrinks by ndel, starts
// stay. Returns 0, or 1 with nothing changed for a list or contour starts
// that are not ascending within 1..count.
int deletepointlist(int16_t *types, float *x, float *y, int *count, const int *ncontours,
                    const int *starts, const int *ndel, const int16_t *list);

// The biarc of segment i: radius and centre of the arc at i and of the arc
// at i + 1, the sense (+1, -1, 0 unusable) and the turn phi from the
// tangent at i to the tangent at i + 1.
int biarcsegment(const int *i, const int16_t *types, const float *x, const float *y,
                 const float *tx, const float *ty, const float *work, const float *cdx,
                 const float *cdy, const float *clen, float *r0, float *c0x, float *c0y, float *r1,
                 float *c1x, float *c1y, int *sense, float *phi);

// Target tangent angles from start to end turning the given way: every
// multiple of 90 degrees passed and at most 30 degrees apart, in -pi..pi.
// Writes at most capacity angles; returns 17 when more were needed.
int targetangles(const float *start, const float *end, const int *sense, float *list, int *count,
                 const int *capacity);

// Replaces the curve points of the arc a..b (sense sigma) by points at the
// target angles and puts old points back where the new curve strays more
// than tau. Returns 0; 1 when the refinement would exceed 100 points or the
// capacity (arc restored); 2 when the new points do not fit (nothing
// changed).
int arcredistribute(const int *first, int *last, int *n, const int *capacity, const int *a, int *b,
                    const int *runstart, int *runend, const int *sigma, int16_t *types, float *x,
                    float *y, float *tx, float *ty, float *work, float *cdx, float *cdy,
                    float *clen, const float *tau, const float *spacing, const float *minradius,
                    int *status);
