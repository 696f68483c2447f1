#pragma once
// The point detail table of a ZR outline: per point its tangent and chord,
// incoming and outgoing direction, turn, inflection, flat-curve behaviour
// and the biarc to the next point. Kernel style: every argument by address,
// points numbered from 1 in the arguments and from 0 in the table.
#include "zovalloc.h"

#include <cstdint>

struct RwbCharacter;

struct ZrDetail {
    int16_t ke; // point type
    int16_t kclose; // point type; at a contour's first point that of its closing point
    float X, Y;
    float C, S; // unit tangent
    float G; // spline work value (incoming corner tangents, see fitcontour)
    float C0, S0; // unit chord to the next point
    float DS; // chord length
    float sein, cein; // incoming direction (y, x)
    float saus, caus; // outgoing direction (y, x)
    float dphi; // signed turn from incoming to outgoing, radians
    int32_t infl; // 1 at an inflection
    int32_t islike; // 0, 13 (acts as a corner) or 15 (acts as a tangent point)
    int32_t circles; // 1 when the biarc fields hold a biarc
    float xh, yh; // junction of the two arcs
    float r1, xm1, ym1; // signed radius (positive turning left) and centre of arc 1
    float r2, xm2, ym2;
    float arc1, arc2; // arc lengths
    float weg; // path length to the next point
};

// Tangents of every curve run of the contour first..last into tx, ty (g the
// spline's work array; a run ending at a non-curve point k leaves its
// arriving tangent in g(k - 2), g(k - 1)), then chord directions and lengths
// of the whole contour. Nothing happens when first >= last. Every array is
// indexed by point number like the point arrays.
int fitcontour(const int *first, const int *last, const int16_t *types, const float *x,
               const float *y, float *tx, float *ty, float *g, float *cx, float *cy, float *clen);

// The detail table of n points over the contour table, or null (message on
// standard output) without memory or with a contour outside 1..n. Release
// with freeptr.
ZrDetail *zrdetail(const int *n, const int16_t *table, const int16_t *types, const float *x,
                   const float *y);

// Frees the block *p holds, if any, and nulls the pointer.
inline void freeptr(void **p)
{
    zovfree(p);
}
template <class T> void freeptr(T **p)
{
    zovfree(p);
}

// Readers of one record, k from 1; status 1 with nothing written when k is
// outside 1..n or there is no table.
struct ZrDetailValues {
    float C, S, G, C0, S0, DS, sein, cein, saus, caus;
    float inAngle, outAngle, dphi; // atan2 of the incoming and outgoing direction
};
int zrdetail_weg(const ZrDetail *table, const int *n, const int *k, float *weg, int *status);
int zrdetail_values(const ZrDetail *table, const int *n, const int *k, ZrDetailValues *values,
                    int *status);
int zrdetail_infl(const ZrDetail *table, const int *n, const int *k, int *infl, int *status);

// Debug listing of n records on standard output.
int zrdetail_print(const ZrDetail *table, const int *n);

// The detail table of the record's whole outline, owned by the caller; null
// without a record, points or contour table.
ZrDetail *rwb_detail(const RwbCharacter *rec);

// The detail table of contour k alone (its points counted from 1), owned by
// the caller; null when the contour does not exist or has no points. The
// non-null outputs get its point count, first and last point, or 0, 0, -1.
ZrDetail *rwb_contour_detail(const RwbCharacter *rec, int k, int *count, int *first, int *last);
