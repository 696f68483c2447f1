/*
 * Forwards the tangent calculations for runs of points to the shared curve tangent routines and
 * returns their status. Only splinetangents tests its run first; the other three pass their
 * arguments straight on, so their callers must supply valid ranges.
 */
#include "rwbsplinetangents.h"

#include "curvetangents.h"

int splinetangents(const int *F, const int *L, const int *CF, const int *CL, const int16_t *types,
                   const float *x, const float *y, float *tx, float *ty, float *o, float *ex,
                   float *ey, float *h)
{
    // The solver reads around the run: a start point before the contour or
    // an end beyond it would reach outside the arrays.
    if (*F < 1 || *CF < 1 || *CF > *F || *L > *CL)
        return 101;
    return splinetangents2(*F, *L, *CF, *CL, types, x, y, tx, ty, o, ex, ey, h);
}

int splineclosed(const int *F, const int *L, const float *x, const float *y, float *tx, float *ty,
                 float *o, float *h)
{
    return closedtangents(F, L, x, y, tx, ty, o, h);
}

int chordlengths(const int *F, const int *L, const int *CF, const int *CL, const int16_t *types,
                 const float *x, const float *y, float *ex, float *ey, float *h)
{
    return chords2(F, L, CF, CL, types, x, y, ex, ey, h);
}

int tangentcorrect(const int *F, const int *L, const int16_t *types, const float *x,
                   const float *y, float *tx, float *ty, float *o, float *sx, float *sy,
                   const void *)
{
    return tangentsmooth(F, L, types, x, y, tx, ty, o, sx, sy);
}
