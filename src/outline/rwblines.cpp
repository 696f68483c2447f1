#include "rwblines.h"

#include "rwbgeometry.h"
#include "smalloutlineops.h"

#include <algorithm>
#include <cmath>

namespace {

// A line as v = slope * u + offset over its main coordinate u: x for a
// flat line (y = F x + E), y for a steep one (x = F y + E).
struct LineForm {
    bool steep;
    float slope, offset;
};

LineForm lineForm(float xa, float ya, float dx, float dy, bool steep)
{
    if (steep) {
        const float f = dx / dy;
        return {true, f, xa - ya * f};
    }
    const float f = dy / dx;
    return {false, f, ya - xa * f};
}

bool degenerate(float xa, float ya, float xb, float yb)
{
    if (!std::isfinite(xa) || !std::isfinite(ya) || !std::isfinite(xb) || !std::isfinite(yb))
        return true;
    return xb - xa == 0 && yb - ya == 0;
}

// Point n becomes the first of first..last; nothing moves unless n lies
// after first within the range.
template <typename T> void rotateRange(int first, int last, int n, T *a)
{
    if (!(first < n && n <= last))
        return;
    std::rotate(a + first, a + n, a + last + 1);
}

bool near(float v, float end, float tol)
{
    return std::fabs(v - end) <= tol;
}

// The end note of one segment for a crossing at main-axis value v: start
// or end when within tol of it (a short segment's last test wins), 0 for
// neither, -1 when v lies beyond an end by more than tol.
int endNote(float xa, float ya, float xb, float yb, float vx, float vy, float tol, int atStart,
            int atEnd)
{
    const bool flat = std::fabs(yb - ya) < std::fabs(xb - xa);
    const float a = flat ? xa : ya, b = flat ? xb : yb, v = flat ? vx : vy;
    const float lo = a < b ? a : b, hi = a < b ? b : a;
    if (v < lo - tol || v > hi + tol)
        return -1;
    int note = 0;
    if (b > a) {
        if (near(v, a, tol))
            note = atStart;
        if (near(v, b, tol))
            note = atEnd;
    } else {
        if (near(v, b, tol))
            note = atEnd;
        if (near(v, a, tol))
            note = atStart;
    }
    return note;
}

bool boxesApart(float a1, float a2, float b1, float b2, float tol)
{
    const float hi = a1 > a2 ? a1 : a2, lo = a1 < a2 ? a1 : a2;
    return (b1 > hi + tol && b2 > hi + tol) || (b1 < lo - tol && b2 < lo - tol);
}

} // namespace

int lineintersect(const float *x1, const float *y1, const float *x2, const float *y2,
                  const float *x3, const float *y3, const float *x4, const float *y4,
                  const float *eps, const float *tol, float *x, float *y, int *status)
{
    *status = 0;
    if (degenerate(*x1, *y1, *x2, *y2)) {
        *status = -1;
        return 0;
    }
    if (degenerate(*x3, *y3, *x4, *y4)) {
        *status = -2;
        return 0;
    }
    const float dx1 = *x2 - *x1, dy1 = *y2 - *y1, dx2 = *x4 - *x3, dy2 = *y4 - *y3;
    const LineForm l1 = lineForm(*x1, *y1, dx1, dy1, std::fabs(dx1) < std::fabs(dy1));
    const LineForm l2 = lineForm(*x3, *y3, dx2, dy2, !(std::fabs(dy2) <= std::fabs(dx2)));
    float u, v;
    if (l1.steep == l2.steep) {
        if (std::fabs(l1.slope - l2.slope) < *eps) {
            const bool apart = std::fabs(l1.offset - l2.offset) > *tol;
            *status = apart ? 1 : (l1.steep ? 2 : 3);
            return 0;
        }
        u = (l2.offset - l1.offset) / (l1.slope - l2.slope);
        v = l1.slope * u + l1.offset;
        *x = l1.steep ? v : u;
        *y = l1.steep ? u : v;
        return 0;
    }
    // One steep, one flat: the slopes' product stays below 1 in magnitude.
    const LineForm &s = l1.steep ? l1 : l2, &f = l1.steep ? l2 : l1;
    u = (s.slope * f.offset + s.offset) / (1 - s.slope * f.slope); // x
    *x = u;
    *y = f.slope * u + f.offset;
    return 0;
}

int segintersect(const float *x1, const float *y1, const float *x2, const float *y2,
                 const float *x3, const float *y3, const float *x4, const float *y4,
                 const float *eps, const float *tol, const float *boxtol, float *x, float *y,
                 int *status)
{
    *status = 0;
    if (boxesApart(*x1, *x2, *x3, *x4, *boxtol) || boxesApart(*y1, *y2, *y3, *y4, *boxtol))
        return 0;
    float cx = 0, cy = 0;
    int s = 0;
    lineintersect(x1, y1, x2, y2, x3, y3, x4, y4, eps, tol, &cx, &cy, &s);
    if (s == -1 || s == -2 || s == 1) {
        *status = s;
        return 0;
    }
    if (s == 2 || s == 3) {
        const bool byY = s == 2;
        const float v1 = byY ? *y1 : *x1, v2 = byY ? *y2 : *x2;
        const float v3 = byY ? *y3 : *x3, v4 = byY ? *y4 : *x4;
        bool end2;
        bool start1 = false;
        if (v1 > v2) {
            end2 = v3 > v4 ? v2 < v4 : v1 > v4;
            start1 = !end2 && v3 <= v4;
        } else {
            end2 = v3 > v4 ? v1 < v4 : v2 > v4;
            start1 = !end2 && v3 > v4;
        }
        *x = end2 ? *x4 : (start1 ? *x1 : *x2);
        *y = end2 ? *y4 : (start1 ? *y1 : *y2);
        *status = 6;
        return 0;
    }
    const int n1 = endNote(*x1, *y1, *x2, *y2, cx, cy, *boxtol, 3, 4);
    const int n2 = endNote(*x3, *y3, *x4, *y4, cx, cy, *boxtol, 5, 7);
    if (n1 < 0 || n2 < 0)
        return 0;
    *status = n1 + n2 ? n1 + n2 : 2;
    *x = cx;
    *y = cy;
    return 0;
}

int perpfoot(const float *px, const float *py, const float *ax, const float *ay, const float *bx,
             const float *by, float *dist, float *ux, float *uy, float *fx, float *fy,
             int *where)
{
    float len;
    dirlen(ax, ay, bx, by, &len, ux, uy);
    const float dx = *px - *ax, dy = *py - *ay;
    // The projection taken directly: the cosine form divides by |AP|, which
    // is 0 for P on A.
    const float along = *ux * dx + *uy * dy;
    *dist = *ux * dy - *uy * dx;
    *where = along < 0 ? 1 : (along > len ? 2 : 0);
    *fx = *ax + along * *ux;
    *fy = *ay + along * *uy;
    return 0;
}

int irotate(const int *first, const int *last, const int *n, int16_t *shorts)
{
    rotateRange(*first, *last, *n, shorts);
    return 0;
}

int frotate(const int *first, const int *last, const int *n, float *floats)
{
    rotateRange(*first, *last, *n, floats);
    return 0;
}

int arcfit(const float *x1, const float *y1, const float *x2, const float *y2, const float *t1y,
           const float *, const float *t1x, const float *, const float *cx, const float *cy,
           const float *r, float *c1x, float *c1y, float *c2x, float *c2y)
{
    float d, ux, uy;
    dirlen(x1, y1, x2, y2, &d, &ux, &uy);
    const float e = std::atan2(uy, ux), c = std::atan2(*t1y, *t1x);
    const float mx = 0.5f * (*x1 + *x2), my = 0.5f * (*y1 + *y2);
    const float t = 0.5f * d, R = *r;
    // A radius shorter than the half chord has no arc: take it as a half
    // circle rather than a root of a negative number.
    const float q = R * R - t * t;
    const float w = q > 0 ? std::sqrt(q) : 0;
    const float h = R > 0 ? R - w : R + w;
    float hl, hx, hy;
    dirlen(cx, cy, &mx, &my, &hl, &hx, &hy);
    const float k43 = 4.0f / 3.0f, sgn = R >= 0 ? 1.0f : -1.0f;
    const float qx = mx + sgn * k43 * h * hx, qy = my + sgn * k43 * h * hy;
    float f;
    anglediff(&e, &c, &f);
    const float tau = std::tan(f);
    if (std::fabs(tau) > 0.0001f) {
        const float k = t - k43 * h / tau;
        *c1x = qx - k * ux;
        *c1y = qy - k * uy;
        *c2x = qx + k * ux;
        *c2y = qy + k * uy;
    } else {
        *c1x = *x1;
        *c1y = *y1;
        *c2x = *x2;
        *c2y = *y2;
    }
    return 0;
}
