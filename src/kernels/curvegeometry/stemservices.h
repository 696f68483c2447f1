#pragma once
// The geometric services of stem recognition that the curve geometry and the
// outline kernels call, in the least form their callers need. The stem
// engine keeps no stems yet: recognition finds none and scaling with stem
// control scales plainly. Kernel style: arguments by address unless said;
// runs of points numbered from 0.
#include <cstdint>

// One entry of the stem engine's point table.
struct StemPoints {
    uint32_t flags;
    double x, y;
};
// Flag bits of a StemPoints entry that the curve geometry reads.
enum : uint32_t {
    kStemTangentPoint = 0x400,
    kStemStoredTangent = 0x100, // a corner whose arriving tangent is kept apart
    kStemContourStart = 0x80,
};

// The 1-based indices of the type-12 points of types(1..n). Status 1 when
// there are more than capacity (count and list then hold the first
// capacity), 2 when there is none.
int startlist(const int16_t *types, const int *n, const int *capacity, int *count, int *list,
              int *status);

// The containment order of the ncontours contours whose type-12 points
// list holds (1-based, ascending; contour k ends before the next start or
// at point n): cell (i - 1) x ncontours + (j - 1) of matrix becomes 1 when
// contour j lies inside contour i, judged by the share of up to five of
// j's points inside i's polygon (three of five, or more than half of
// fewer), else 0. depth(k) counts the contours enclosing k; order (1-based
// contour numbers) lists each outermost contour, in its given order,
// followed depth first by the contours it encloses. Status 1, nothing
// written, when matrix holds fewer than ncontours squared cells.
int stemtopoints(const float *x, const float *y, const int *list, const int *ncontours,
                 const int *n, const int *matrixcap, int16_t *matrix, int *depth, int *order,
                 int *status);

// Rearranges the points 1..n so that the contours come in the given order
// (a permutation of 1..ncontours, as stemtopoints leaves it); list receives
// the new starts. The three work arrays hold n entries. Points before the
// first start stay in front.
int stemtable(int16_t *types, float *x, float *y, int *list, const int *ncontours, const int *n,
              const int *order, int16_t *wtypes, float *wx, float *wy);

// The cubic through points 0..n that leaves point 0 along a and arrives at
// point n along b, with controls on the segments to the tangent lines'
// meeting point (tx, ty): handles of 4/3 x factor of those distances, the
// factor by least squares at chord-length parameters; dev the largest
// distance of a point from the cubic at its parameter. Returns 1, or 0 when
// the tangent lines do not meet or the normal value is below 0.001.
int fitbezier(const int *n, const float *x, const float *y, const float *ax, const float *ay,
              const float *bx, const float *by, float *tx, float *ty, float *factor, float *dev);

// The chord lengths fitbezier parameterises by: chords[i] = |P(i) - P(i-1)|
// for i in 1..n (chords[0] unused), so a caller fitting many runs of the
// same points measures each chord once.
void fitchords(const int *n, const float *x, const float *y, double *chords);

// fitbezier with the chords of fitchords given (chords[1..n] for these
// points): the same results.
int fitbezierchords(const int *n, const float *x, const float *y, const double *chords,
                    const float *ax, const float *ay, const float *bx, const float *by, float *tx,
                    float *ty, float *factor, float *dev);

// The two control points of the cubic from S whose tangent-line point is S
// + v and end point S + e, the handles 4/3 x factor of the distances to it.
int bezhandles(const float *sx, const float *sy, const float *vx, const float *vy,
               const float *factor, const float *ex, const float *ey, float *c1x, float *c1y,
               float *c2x, float *c2y);

// Largest first-order distance (implicit value over gradient length) of
// points 0..n-1 from the conic from point 0 to point n with control point 0
// + (cx, cy) and weight w; 0 when the control point lies on the chord line,
// 99 for non-finite input.
int ptsdeviation(const int *n, const float *x, const float *y, const float *cx, const float *cy,
                 const float *w, float *dev);

// 1 when the projection of a onto the chord d falls inside it, else 0.
int inbetween(float ax, float ay, float dx, float dy);

// Distance and unit direction; under 1 apart: 0 and (1, 0).
int dlinefit(const double *x1, const double *y1, const double *x2, const double *y2,
             double *dist, double *ux, double *uy);

// The same with the differences taken in single precision; under 0.1 apart:
// 0 and (1, 0).
int stempairdist(const double *x1, const double *y1, const double *x2, const double *y2,
                 double *dist, double *ux, double *uy);

// A cubic (BE) outline as ZR points, one for one: on-curve points typed by
// the angle the outline passes them at (10 degrees), the two control points
// of a cubic replaced by its points at 1/3 and 2/3; coordinates times scale,
// output from position 0. Segments are tidied in place in x and y. Status
// 17 when the output would exceed capacity (count then capacity + 1).
int bezr121(const int16_t *table, const float *scale, const int16_t *types, float *x, float *y,
            int16_t *outTypes, float *outX, float *outY, const int *capacity, int *count,
            int *status);

// Scales the n points of a ZR or QQ outline in place about the origin by
// the two factors (0 or 1: that axis stays), the side bearings with x
// (advance mode 0 or 1; 1 then keeps the advance, 2 scales the advance, 3
// leaves them); the first |zone count| zone heights go with y; every
// coordinate ends whole. The point count never changes. Status 10 for a
// negative factor or both 0.
int stemrecog2(const int *variant, int16_t *types, float *x, float *y, const int *n, float *lsb,
               float *rsb, const int *senses, const int *nestings, const float *xfactor,
               const float *yfactor, const float *zoneDepth, float *zoneHeights,
               const int *zoneCount, const float *xorigin, const float *yorigin,
               const int *plain, const int *zoneMode, const int *advanceMode, int *status,
               const float *unit);

// Stem recognition over ZR points: status 0, no stems, both pair counts 0.
int stemrecog(int16_t *curveStems, int *pointCount, int *contourNesting, int *contourWord4,
              int16_t *types, float *x, float *y, int16_t *stemCount, float *work,
              float *stemWidth, int *stemKind, int *stemPoints, int16_t *maxStems,
              int16_t *status, float *unit, int *pairCount1, int pairs1[][2], int *pairCount2,
              int pairs2[][2]);

// The same for a BE outline with its contour table, through bezr121 into
// work arrays of 30000 points; status 1 when they cannot be had or the
// outline does not fit them.
int stemrecog_prepare(int16_t *curveStems, const int16_t *table, int *pointCount,
                      int *contourNesting, int *contourWord4, int16_t *types, float *x, float *y,
                      int16_t *stemCount, float *work, float *stemWidth, int *stemKind,
                      int *stemPoints, int16_t *maxStems, int16_t *status, float *unit,
                      int *pairCount1, int pairs1[][2], int *pairCount2, int pairs2[][2]);
