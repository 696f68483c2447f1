#pragma once
// The trip of a BE or QQ outline through ZR and back around a ZR kernel
// (corner rounding, the X-disconnector): QQ to ZR, a snapshot of the ZR
// outline before the kernel, and the conversion back that copies a contour
// the kernel left alone from the input, takes an input segment back
// wherever the changed ZR contour still runs along it (forwards or
// backwards, also when the contour counts differ) and fits only the runs
// in between. Kernel style: arguments by address, arrays by their first
// element (point i at index i - 1), contour tables as the outline records
// keep them; status 0 on success. The work arrays live for one call.
#include <cstdint>

struct ZrDetail;

// The ZR outline before the kernel ran, with the first 17 header values.
struct RwbSnapshot {
    int glyph;
    int count;
    int16_t *types;
    float *x, *y;
    int16_t *table; // as many words as its length words give
    int tableWords;
    float header[17];
};

// A new snapshot owning copies of everything, or null without memory or
// with a count or table length below 0.
RwbSnapshot *rwbsnap_new(const int *glyph, const int *count, const int16_t *types, const float *x,
                         const float *y, const int16_t *table, const float *header);
// Frees the snapshot and nulls the pointer; null is ignored.
void rwbsnap_free(RwbSnapshot **snapshot);

// QQ points (implied on-curve points explicit) to ZR points through BE:
// 0, or 1 when a step fails or the output is full.
int qqtozr_round(const int16_t *qtypes, const float *qx, const float *qy, const int *qcount,
                 const int16_t *qtable, int16_t *ztypes, float *zx, float *zy, int *zcount,
                 const int *zcapacity);

// The match table of one back conversion, sized by the changed ZR outline.
// Per ZR point (from 0): the direction of the input segment whose run it
// starts or lies inside (+1 forwards, -1 backwards, 0 none), that segment's
// first input point (from 1), the input contour, and the first and last ZR
// point (from 1) of the run; a run's last point is left to the run that may
// start there. Per ZR contour (from 0): its box, whether it is identical to
// an input contour, and that contour's first and last point (from 1).
struct BackMatch {
    int points, contours;
    int *dir, *segment, *incontour, *runfirst, *runlast;
    float *xmin, *xmax, *ymin, *ymax;
    int *same, *infirst, *inlast;
};

// Allocates the table for n ZR points in c contours, everything cleared;
// 1 without memory (nothing held). back_match_free releases it.
int back_match_new(BackMatch *m, const int *n, const int *c);
void back_match_free(BackMatch *m);

// Boxes and identities: a ZR contour is identical to an input contour when
// a snapshot contour holding its first point has exactly its points in
// order and an input contour holds that point too.
int back_match_contours(const int *scount, const int16_t *stable, const float *sx, const float *sy,
                        const int *rcount, const int16_t *rtable, const float *rx, const float *ry,
                        const int *icount, const int16_t *itable, const float *ix, const float *iy,
                        BackMatch *m);

// Marks the runs of the changed ZR points that follow an input segment
// within the tolerances: its ends on the segment's own points, or within 1
// unit of them on points that are not curve points, and every curve point
// between within 10 units of it with its nearest outline position on it.
// All forward matches first, then the backward ones, which win where they
// overlap.
// quadratic 0: cubic input segments (on, 14, 14, on), 1: quadratic ones
// (on, 14, on). Status 1 without memory.
int backbe_matchsegments(const int *quadratic, const int *rcount, const int16_t *rtable,
                         const int16_t *rtypes, const float *rx, const float *ry,
                         const int *icount, const int16_t *itable, const int16_t *itypes,
                         const float *ix, const float *iy, BackMatch *m, int *status);

// The total turning (radians, every step's tangent change added up) of the
// ZR run a..b (from 1) with its spline tangents, arriving at a corner that
// ends it with the tangent work keeps for it.
float run_turning(const int *a, const int *b, const int16_t *rtypes, const float *tx,
                  const float *ty, const float *work);

// Fits cubics to the ZR run a..b (from 1): its points with their tangents
// (the arriving one at a corner that ends it) and between each two the
// junction of the step's biarc (chord midpoint when it has none), fitted
// at 1.0 within the tolerance. Appends the points after the first to the
// output; status 17 when the output is full.
int backbe_fitrun(const int *a, const int *b, const int16_t *rtypes, const float *rx,
                  const float *ry, const float *tx, const float *ty, const float *work,
                  const ZrDetail *detail, const float *tolerance, int16_t *otypes, float *ox,
                  float *oy, int *ocount, const int *ocapacity, int *status);

// The BE outline back from the changed ZR outline: snapshot (the ZR points
// before the change), rounded (after it) and the BE input the snapshot was
// made from. Status 1 without memory or for an empty changed outline, 17
// when the output is full.
int backbe(const int *glyph, const int *scount, const int16_t *stable, const int16_t *stypes,
           const float *sx, const float *sy, const int *rcount, const int16_t *rtable,
           const int16_t *rtypes, const float *rx, const float *ry, const int *bcount,
           const int16_t *btable, const int16_t *btypes, const float *bx, const float *by,
           int *ocount, int16_t *otypes, float *ox, float *oy, const int *ocapacity,
           const float *tolerance, int *status);

// The same for a QQ input: matched quadratic segments come back, new runs
// go through the ZR to QQ kernel and get their implied on-curve points.
int backqq(const int *glyph, const int *scount, const int16_t *stable, const int16_t *stypes,
           const float *sx, const float *sy, const int *rcount, const int16_t *rtable,
           const int16_t *rtypes, const float *rx, const float *ry, const int *qcount,
           const int16_t *qtable, const int16_t *qtypes, const float *qx, const float *qy,
           int *ocount, int16_t *otypes, float *ox, float *oy, const int *ocapacity,
           const float *tolerance, int *status);
