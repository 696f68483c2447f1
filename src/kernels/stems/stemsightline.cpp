#include "stemsightline.h"

#include <algorithm>
#include <cmath>

namespace {

bool within(double v, double a, double b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// Inside and clear of both ends: a segment through an end of the sight line
// (the two points it joins lie on the outline) must not block it by the
// rounding of its crossing point.
bool strictlyWithin(double v, double a, double b)
{
    const double margin = 1e-7 * (1 + std::fabs(a) + std::fabs(b));
    return v > std::min(a, b) + margin && v < std::max(a, b) - margin;
}

} // namespace

int stemlinecross(double xa, double ya, double xb, double yb, double xc, double yc, double xd, double yd,
                  double *X, double *Y)
{
    const double a1 = ya - yb, b1 = xb - xa, c1 = a1 * xa + b1 * ya;
    const double a2 = yc - yd, b2 = xd - xc, c2 = a2 * xc + b2 * yc;
    const double det = a1 * b2 - a2 * b1;
    // A NaN determinant counts as parallel too: no crossing is known.
    if (!(std::fabs(det) >= 1e-10))
        return 1007;
    *X = (c1 * b2 - c2 * b1) / det;
    *Y = (a1 * c2 - a2 * c1) / det;
    return 0;
}

namespace {

// One test segment with its box: along the axis lo .. hi, across it olo .. ohi.
struct Sight {
    double x1, y1, x2, y2, lo, hi, olo, ohi;
};

Sight sightOf(double x1, double y1, double x2, double y2, int axis)
{
    Sight s{x1, y1, x2, y2, 0, 0, 0, 0};
    s.lo = axis != 0 ? std::min(y1, y2) : std::min(x1, x2);
    s.hi = axis != 0 ? std::max(y1, y2) : std::max(x1, x2);
    s.olo = axis != 0 ? std::min(x1, x2) : std::min(y1, y2);
    s.ohi = axis != 0 ? std::max(x1, x2) : std::max(y1, y2);
    return s;
}

bool blocks(const Sight &s, int axis, double xi, double yi, double xj, double yj)
{
    const double ci = axis != 0 ? yi : xi, cj = axis != 0 ? yj : xj;
    if ((ci < s.lo && cj < s.lo) || (ci > s.hi && cj > s.hi))
        return false;
    // A blocking crossing lies inside the segment's box and the sight
    // line's along the other axis too: segments beside it are passed.
    const double oi = axis != 0 ? xi : yi, oj = axis != 0 ? xj : yj;
    if ((oi < s.olo && oj < s.olo) || (oi > s.ohi && oj > s.ohi))
        return false;
    double X = 0, Y = 0;
    if (stemlinecross(s.x1, s.y1, s.x2, s.y2, xi, yi, xj, yj, &X, &Y))
        return false;
    return axis != 0
        ? strictlyWithin(X, s.x1, s.x2) && within(X, xi, xj) && within(Y, s.y1, s.y2) && within(Y, yi, yj)
        : strictlyWithin(Y, s.y1, s.y2) && within(X, s.x1, s.x2) && within(X, xi, xj) && within(Y, yi, yj);
}

// The answer is whether any segment blocks any test segment, so one walk
// over the outline serves them all: a segment clear of the box holding
// every test segment blocks none of them.
int sightlines(const Sight *lines, int n, int first, int last, const StemPointTable *t, int axis)
{
    const StemPointPart &p = t->points;
    if (first < 0)
        first = 0;
    if (last > p.count - 1)
        last = p.count - 1;
    double lo = lines[0].lo, hi = lines[0].hi, olo = lines[0].olo, ohi = lines[0].ohi;
    for (int k = 1; k < n; ++k) {
        lo = std::min(lo, lines[k].lo);
        hi = std::max(hi, lines[k].hi);
        olo = std::min(olo, lines[k].olo);
        ohi = std::max(ohi, lines[k].ohi);
    }
    const double *c = axis != 0 ? p.y : p.x, *o = axis != 0 ? p.x : p.y;
    for (int i = first; i < last; ++i) {
        const double ci = c[i], cj = c[i + 1];
        if ((ci < lo && cj < lo) || (ci > hi && cj > hi))
            continue;
        const double oi = o[i], oj = o[i + 1];
        if ((oi < olo && oj < olo) || (oi > ohi && oj > ohi))
            continue;
        if (p.flags[i + 1] & int32_t(kStemContourStart))
            continue;
        const double xi = p.x[i], yi = p.y[i], xj = p.x[i + 1], yj = p.y[i + 1];
        for (int k = 0; k < n; ++k)
            if (blocks(lines[k], axis, xi, yi, xj, yj))
                return 1007;
    }
    return 0;
}

// The test segments of stemsightline's passes: the segment itself, then
// below 10 its box's two sides along the axis.
int sightsOf(double x1, double y1, double x2, double y2, int mode, Sight *out)
{
    const int axis = mode >= 10 ? mode - 10 : mode;
    out[0] = sightOf(x1, y1, x2, y2, axis);
    if (mode >= 10)
        return 1;
    const double xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const double ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    for (int pass = 1; pass < 3; ++pass) {
        if (axis != 0)
            y1 = y2 = pass == 1 ? ymin : ymax;
        else
            x1 = x2 = pass == 1 ? xmin : xmax;
        out[pass] = sightOf(x1, y1, x2, y2, axis);
    }
    return 3;
}

} // namespace

int stemsightline(double x1, double y1, double x2, double y2, int first, int last, const StemPointTable *t,
                  int mode)
{
    Sight lines[3];
    const int n = sightsOf(x1, y1, x2, y2, mode, lines);
    return sightlines(lines, n, first, last, t, mode >= 10 ? mode - 10 : mode);
}

int stemsightbox(double x1, double y1, double x2, double y2, int first, int last, const StemPointTable *t,
                 int axis)
{
    // The other diagonal's box sides are the first's.
    Sight lines[4];
    sightsOf(x1, y1, x2, y2, axis, lines);
    lines[3] = axis != 0 ? sightOf(x1, y2, x2, y1, axis) : sightOf(x2, y1, x1, y2, axis);
    return sightlines(lines, 4, first, last, t, axis);
}
