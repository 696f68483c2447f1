#pragma once
// Small operations on angles, boxes, indices and outline positions, and the
// line, projection and split helpers of the contour checks. Like every
// outline kernel they take their arguments by address, number points from 1
// and take arrays by their first element (point i at index i - 1), unless
// said; each returns 0 unless said.
#include "anglefold.h"

#include <cmath>
#include <cstdint>

// The box of two corners.
int sortbox(const float *x1, const float *y1, const float *x2, const float *y2, float *xmin,
            float *ymin, float *xmax, float *ymax);

// The neighbour of i in direction dir (+1 or -1) in the closed range
// first..last, whose first index never comes back: it is the same point as
// last; a range of one point is its own neighbour. Any other dir leaves
// next unchanged.
int nextind2(const int *first, const int *last, const int *dir, const int *i, int *next);

// The segment or point of first..last nearest to Q. Segments into a curve
// point take their direction and length from the chord arrays. index is the
// start of the nearest segment, side 1 when Q lies nearer its end than its
// start, else 0; for a nearest point index is that point and side -1.
int nearestelement(const int *first, const int *last, const int16_t *types, const float *x,
                   const float *y, const float *cdx, const float *cdy, const float *clen,
                   const float *qx, const float *qy, float *dist, int *index, int *side);

// 0-based, scalars by value: the first contour (type 12) that starts at or
// after from, start -1 when there is none; end is the index before the next
// start, or n - 1.
int contourrange(int n, const int16_t *types, int from, int *start, int *end);

// The parameter t of the cubic nearest to Q by bisection on the tangential
// offset, with the residuals e (across) and p (along) of its last
// evaluation. Returns 1, outputs then not finite, for non-finite input.
int nearestonseg(const float *qx, const float *qy, const float *x0, const float *y0,
                 const float *x1, const float *y1, const float *x2, const float *y2,
                 const float *x3, const float *y3, float *t, float *e, float *p);

// Makes on-curve point i of the contour cfirst..clast smooth (type 15) by
// aligning its control-point neighbours on one line through it; status 1,
// nothing changed, when it is no tangent point (or corner, with allowcorner)
// next to a control point, or the contour has one point only.
int smoothpoint(int16_t *types, float *x, float *y, const int *i, const int *cfirst,
                const int *clast, const int *allowcorner, int *status);

// The crossing (x, y) of the lines through points 1, 2 and points 3, 4.
// Status 0 when they cross; -1, -2 when the first or second pair coincides;
// 1 parallel; 3 or 2 the same line (nearer horizontal or vertical). The
// outputs change only with status 0.
int linecut(const float *x1, const float *y1, const float *x2, const float *y2, const float *x3,
            const float *y3, const float *x4, const float *y4, float *x, float *y, int *status);

// Slope and offset tolerances under which linecut takes two lines as
// parallel or the same.
inline constexpr float kLinecutSlopeTolerance = 0.00001f;
inline constexpr float kLinecutOffsetTolerance = 0.1f;

// One line of linecut in the form it is cut in, for a line cut with many:
// linecut_forms of two such gives linecut's outputs, bit for bit.
struct LinecutForm {
    float x, y; // the first point
    float s, o;
    bool flat, point;
};

inline LinecutForm linecutform(float x1, float y1, float x2, float y2)
{
    LinecutForm f{x1, y1, 0, 0, false, false};
    const float dx = x2 - x1, dy = y2 - y1;
    f.point = dx == 0 && dy == 0;
    if (f.point)
        return f;
    // The form that never divides by the smaller component: y = s x + o when
    // the line is nearer horizontal, x = s y + o otherwise.
    f.flat = std::fabs(dy) <= std::fabs(dx);
    f.s = f.flat ? dy / dx : dx / dy;
    f.o = f.flat ? y1 - f.s * x1 : x1 - f.s * y1;
    return f;
}

inline void linecut_forms(const LinecutForm &a, const LinecutForm &b, float *x, float *y, int *status)
{
    if (a.point) {
        *status = -1;
        return;
    }
    if (b.point) {
        *status = -2;
        return;
    }
    const float s1 = a.s, s2 = b.s, o1 = a.o, o2 = b.o;
    float xs, ys;
    if (a.flat == b.flat) {
        if (std::fabs(s1 - s2) < kLinecutSlopeTolerance) {
            *status = std::fabs(o1 - o2) <= kLinecutOffsetTolerance ? (a.flat ? 3 : 2) : 1;
            return;
        }
        const float u = (o2 - o1) / (s1 - s2), v = o1 + s1 * u;
        xs = a.flat ? u : v;
        ys = a.flat ? v : u;
    } else if (a.flat) {
        ys = (s1 * a.x - a.y - o2 * s1) / (s2 * s1 - 1);
        xs = o2 + s2 * ys;
    } else {
        ys = (s2 * b.x - o1 * s2 - b.y) / (s1 * s2 - 1);
        xs = o1 + s1 * ys;
    }
    *x = xs;
    *y = ys;
    *status = 0;
}

// Signed distance of P from the line A -> B (positive to its left), the
// line's unit direction, flag 0 when P's foot lies inside the segment.
int projectpoint(const float *px, const float *py, const float *ax, const float *ay,
                 const float *bx, const float *by, float *across, float *ux, float *uy,
                 int *flag);

// De Casteljau split at t of the cubic x(1..4), y(1..4): the second and third
// points of the first half, the split point, the second and third points of
// the second half.
int lerppoint(const float *x, const float *y, const float *t, float *xo, float *yo);

// Euclidean distance of two points.
int pointdist(const float *x1, const float *y1, const float *x2, const float *y2, float *d);

// Turning angle in degrees at point i of the contour first..last, from the
// arriving and leaving directions (curve tangents next to curve points).
int peakangle(const int *i, const int *first, const int *last, const int16_t *types,
              const float *tx, const float *ty, const float *work, const float *cdx,
              const float *cdy, float *angle);

// First and last point of contour n of the table; returns 1, outputs
// untouched, when n is out of range.
int kxy_labelcount(const int *n, const int16_t *table, int *first, int *last);
