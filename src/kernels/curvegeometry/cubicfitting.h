#pragma once
// Cubic Bezier segments fitted to runs of outline points. Kernel style:
// arguments by address, points numbered from 1, arrays passed by their
// first element (point i at index i - 1). A fitted cubic is written as
// output entries 2, 3, 4 (two controls of type 14 and the end point of type
// 15), times the scale; entry 1, the start, is the caller's. Not reentrant:
// the solver's work area is module-level.
#include <cstdint>

// The most points one run given to the solver may have.
inline constexpr int kBezierCapacity = 512;
// The deviation that reports a failed fit.
inline constexpr float kBezierFailure = 32768.0f;

// One cubic through the run's ends with end tangents a (into the curve) and
// b (direction of travel at the end), as close as it gets to the interior
// points; dev is the largest distance of an interior point from it, or
// 32768 on failure with nothing written. Returns 0, or 17 (dev 32768) for a
// run beyond the solver's capacity.
int bezier(const int *n, const float *x, const float *y, const float *d, const float *ax,
           const float *ay, const float *bx, const float *by, const float *scale,
           const float *tol, float *dev, float *xo, float *yo, int16_t *types);

// Covers a run of distinct points with unit tangents by as few cubics as tol
// allows; count is 1 + 3 x cubics. The outputs hold 3 x (n - 1) + 1 entries.
// Returns 1, count 1, for non-finite input.
int bezierfit(const int *n, const float *scale, const float *tol, const float *x, const float *y,
              const float *tx, const float *ty, const float *d, int *count, int16_t *types,
              float *xo, float *yo);

// One cubic for two consecutive cubic segments x(1..7), y(1..7); flag 1 when
// none fits.
int bezfitpair(const float *x, const float *y, float *xo, float *yo, int *flag);

// The cubic of a run of two points d apart; it cannot fail.
int bezfit2(const float *x1, const float *y1, const float *x2, const float *y2, const float *d,
            const float *ax, const float *ay, const float *bx, const float *by,
            const float *scale, float *xo, float *yo, int16_t *types);

// The cubic of a run of three points with tangents tx, ty; d is not read.
int bezfit3(const float *x, const float *y, const float *d, const float *tx, const float *ty,
            const float *scale, const float *tol, float *dev, float *xo, float *yo,
            int16_t *types);

// A point M between P and Q on a curve leaving P along a and arriving at Q
// along b, with l1 = |M - P| and l2 = |Q - M|.
int tangentmidpoint(const float *px, const float *py, const float *qx, const float *qy,
                    const float *ax, const float *ay, const float *bx, const float *by, float *mx,
                    float *my, float *l1, float *l2);

// Signed distance e of Q from the cubic's tangent line at t (positive to
// the left of travel) and its distance p along that tangent (positive ahead).
int bezresidual(const float *x0, const float *x1, const float *x2, const float *x3,
                const float *y0, const float *y1, const float *y2, const float *y3,
                const float *qx, const float *qy, const float *t, float *e, float *p);

// The wording of the solver's last failure, 32 characters blank-filled.
const char *bezierfailure();
