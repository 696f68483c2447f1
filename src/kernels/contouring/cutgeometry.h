#pragma once
// The cut geometry of the I-Disconnector and the helpers that Contouring
// and the corner joins share: box tests, line and circle cuts, cuts of BE
// and QQ segments with a line, and the nearest points and cuts. Arguments
// by address unless said, points numbered from 1.
#include <algorithm>
#include <cmath>
#include <cstdint>

// 0 when (px, py) lies in the box of the two corners (bounds included), else 1.
int inbox(const float *x1, const float *y1, const float *x2, const float *y2, const float *px,
          const float *py, int *result);
// The infinite line through 1 and 2 against the circle (cx, cy, |r|):
// status -1 degenerate, 0 missed, 2 touching (A = B = the foot of the
// perpendicular), 1 two points A, B.
int circlecut(const float *cx, const float *cy, const float *r, const float *x1, const float *y1,
              const float *x2, const float *y2, float *ax, float *ay, float *bx, float *by,
              int *status);

// What circlecut takes from the line alone, for a line cut with many
// circles; circlecut_line then gives circlecut's outputs, bit for bit.
struct CircleCutLine {
    float x1, y1;
    double m, q;
    bool steep, degenerate;
};

inline CircleCutLine circlecutline(float x1, float y1, float x2, float y2)
{
    CircleCutLine l{x1, y1, 0, 0, false, false};
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    // Written so that no number fails as degenerate.
    l.degenerate = !(std::fabs(dx) >= 0.1 || std::fabs(dy) >= 0.1);
    if (l.degenerate)
        return l;
    // The line as v = w + m u in coordinates about the centre, u along the
    // axis the line runs more along.
    l.steep = std::fabs(dy) > std::fabs(dx);
    l.m = l.steep ? dx / dy : dy / dx;
    l.q = 1 + l.m * l.m;
    return l;
}

inline void circlecut_line(const CircleCutLine &l, float cx, float cy, float r, float *ax, float *ay, float *bx,
                           float *by, int *status)
{
    const double R = std::fabs(r);
    if (!(R >= 0.1) || l.degenerate) {
        *status = -1;
        return;
    }
    const bool steep = l.steep;
    const double m = l.m, q = l.q;
    const double u1 = steep ? double(l.y1) - cy : double(l.x1) - cx;
    const double v1 = steep ? double(l.x1) - cx : double(l.y1) - cy;
    const double w = v1 - m * u1;
    const double D = w * w / q;
    auto put = [&](double u, double v, float *px, float *py) {
        *px = float(steep ? cx + v : cx + u);
        *py = float(steep ? cy + u : cy + v);
    };
    if (D > R * R + 0.2 * R) {
        *status = 0;
        return;
    }
    if (D > R * R - 0.2 * R) {
        const double fu = -m * w / q, fv = w / q;
        put(fu, fv, ax, ay);
        put(fu, fv, bx, by);
        *status = 2;
        return;
    }
    const double disc = std::sqrt(std::max(0.0, m * m * w * w - q * (w * w - R * R)));
    const double ua = (-m * w + disc) / q, ub = (-m * w - disc) / q;
    put(ua, w + m * ua, ax, ay);
    put(ub, w + m * ub, bx, by);
    *status = 1;
}
// Copies n 32-bit integers forwards, or |n| backwards for n < 0.
int icopy2(const int32_t *src, const int *n, int32_t *dst);
// 1-based position of the first of n values not below limit; 0 for none.
int firstatleast(int limit, const int *list, int n);
// Length of the cubic (quadratic) at x, y as n chords.
int bezchordlen(const float *x, const float *y, const int *n, float *length, int *status);
int quadchordlen(const float *x, const float *y, const int *n, float *length, int *status);
int quadpoint(const float *x0, const float *y0, const float *x1, const float *y1,
              const float *x2, const float *y2, const float *t, float *px, float *py);
// Cuts of the cubic (quadratic) at x, y with the infinite line, one chord
// per 20 units of length and at least one, appended to cx, cy while count
// is below capacity.
int idisc_segcut_be(const float *x, const float *y, const float *lx1, const float *ly1,
                    const float *lx2, const float *ly2, float *cx, float *cy, const int *capacity,
                    int *count, int *status);
int idisc_segcut_qq(const float *x, const float *y, const float *lx1, const float *ly1,
                    const float *lx2, const float *ly2, float *cx, float *cy, const int *capacity,
                    int *count, int *status);
// Removes every entry closer than distance to any earlier one.
int dropnear(int *indices, float *x, float *y, int *count, const float *distance);
// The point of first..last (range[0], range[1]) nearest to P.
int nearestinrange(const int *range, const float *x, const float *y, const float *px,
                   const float *py, float *distance, int *index);
// The nearest point of the active contours (ends(k): last point of contour
// k); status 1 when none holds a point.
int idisc_findpoint(const float *px, const float *py, const float *x, const float *y,
                    const int *ncontours, const int *ends, const int *active, int *point,
                    int *contour, int *status);
// Sorts the cut points by their distance to R, nearest first; status 100,
// nothing changed, without memory.
int idisc_sortcuts(const float *rx, const float *ry, int *indices, float *x, float *y,
                   const int *count, int *status);
// The nearest of n cut points: index from 1, or 0 and distance -1 for none.
int nearestcut(const float *px, const float *py, const float *cx, const float *cy, const int *n,
               int *index, float *distance);
