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

int stemsightline(double x1, double y1, double x2, double y2, int first, int last, const StemPointTable *t,
                  int mode)
{
    const StemPointPart &p = t->points;
    if (first < 0)
        first = 0;
    if (last > p.count - 1)
        last = p.count - 1;
    const int passes = mode >= 10 ? 1 : 3;
    const int axis = mode >= 10 ? mode - 10 : mode;
    const double xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const double ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) {
            if (axis != 0)
                y1 = y2 = pass == 1 ? ymin : ymax;
            else
                x1 = x2 = pass == 1 ? xmin : xmax;
        }
        const double lo = axis != 0 ? std::min(y1, y2) : std::min(x1, x2);
        const double hi = axis != 0 ? std::max(y1, y2) : std::max(x1, x2);
        // A blocking crossing lies inside the segment's box and the sight
        // line's along the other axis too: segments beside it are passed.
        const double olo = axis != 0 ? std::min(x1, x2) : std::min(y1, y2);
        const double ohi = axis != 0 ? std::max(x1, x2) : std::max(y1, y2);
        for (int i = first; i < last; ++i) {
            if (p.flags[i + 1] & int32_t(kStemContourStart))
                continue;
            const double xi = p.x[i], yi = p.y[i], xj = p.x[i + 1], yj = p.y[i + 1];
            const double ci = axis != 0 ? yi : xi, cj = axis != 0 ? yj : xj;
            if ((ci < lo && cj < lo) || (ci > hi && cj > hi))
                continue;
            const double oi = axis != 0 ? xi : yi, oj = axis != 0 ? xj : yj;
            if ((oi < olo && oj < olo) || (oi > ohi && oj > ohi))
                continue;
            double X = 0, Y = 0;
            if (stemlinecross(x1, y1, x2, y2, xi, yi, xj, yj, &X, &Y))
                continue;
            const bool blocks = axis != 0
                ? strictlyWithin(X, x1, x2) && within(X, xi, xj) && within(Y, y1, y2) && within(Y, yi, yj)
                : strictlyWithin(Y, y1, y2) && within(X, x1, x2) && within(X, xi, xj) && within(Y, yi, yj);
            if (blocks)
                return 1007;
        }
    }
    return 0;
}
