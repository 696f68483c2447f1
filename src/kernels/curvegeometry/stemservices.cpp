#include "stemservices.h"

#include <algorithm>
#include <cmath>

int startlist(const int16_t *types, const int *n, const int *capacity, int *count, int *list,
              int *status)
{
    int found = 0, stored = 0;
    for (int i = 1; i <= *n; ++i)
        if (types[i - 1] == 12) {
            ++found;
            if (stored < *capacity)
                list[stored++] = i;
        }
    *count = stored;
    *status = found == 0 ? 2 : found > stored ? 1 : 0;
    return 0;
}

int fitbezier(const int *n, const float *x, const float *y, const float *ax, const float *ay,
              const float *bx, const float *by, float *tx, float *ty, float *factor, float *dev)
{
    const int N = *n;
    if (N < 1)
        return 0;
    const double p0x = x[0], p0y = y[0], p3x = x[N], p3y = y[N];
    const double Dx = p3x - p0x, Dy = p3y - p0y, L2 = Dx * Dx + Dy * Dy;
    const double ab = double(*ax) * *by - double(*ay) * *bx;
    if (!(std::fabs(ab) > 1e-9) || !(L2 > 0))
        return 0;
    // The start tangent line P0 + s a meets the end tangent line P3 - r b.
    const double s = (Dx * *by - Dy * *bx) / ab;
    const double Tx = p0x + s * *ax, Ty = p0y + s * *ay;
    if (!std::isfinite(Tx) || !std::isfinite(Ty))
        return 0;
    auto chord = [&](int i) { return std::hypot(double(x[i]) - x[i - 1], double(y[i]) - y[i - 1]); };
    double total = 0;
    for (int i = 1; i <= N; ++i)
        total += chord(i);
    // B(t) = B0(t) + h G(t) with h = 4/3 factor.
    auto parts = [&](double T, double &b0x, double &b0y, double &gx, double &gy) {
        const double u = 1 - T, k0 = u * u * u + 3 * u * u * T, k3 = 3 * u * T * T + T * T * T;
        b0x = k0 * p0x + k3 * p3x;
        b0y = k0 * p0y + k3 * p3y;
        gx = 3 * u * u * T * (Tx - p0x) + 3 * u * T * T * (Tx - p3x);
        gy = 3 * u * u * T * (Ty - p0y) + 3 * u * T * T * (Ty - p3y);
    };
    double gg = 0, gr = 0, along = 0;
    for (int i = 1; i < N; ++i) {
        double b0x, b0y, gx, gy;
        along += chord(i);
        parts(along / total, b0x, b0y, gx, gy);
        gg += gx * gx + gy * gy;
        gr += gx * (x[i] - b0x) + gy * (y[i] - b0y);
    }
    if (!(gg / L2 >= 0.001) || !std::isfinite(gr))
        return 0;
    const double h = gr / gg;
    double worst = 0;
    along = 0;
    for (int i = 1; i < N; ++i) {
        double b0x, b0y, gx, gy;
        along += chord(i);
        parts(along / total, b0x, b0y, gx, gy);
        worst = std::max(worst, std::hypot(x[i] - b0x - h * gx, y[i] - b0y - h * gy));
    }
    *tx = float(Tx);
    *ty = float(Ty);
    *factor = float(0.75 * h);
    *dev = float(worst);
    return 1;
}

int bezhandles(const float *sx, const float *sy, const float *vx, const float *vy,
               const float *factor, const float *ex, const float *ey, float *c1x, float *c1y,
               float *c2x, float *c2y)
{
    const float h = 4.0f / 3.0f * *factor;
    *c1x = *sx + h * *vx;
    *c1y = *sy + h * *vy;
    *c2x = *sx + *ex + h * (*vx - *ex);
    *c2y = *sy + *ey + h * (*vy - *ey);
    return 0;
}

int ptsdeviation(const int *n, const float *x, const float *y, const float *cx, const float *cy,
                 const float *w, float *dev)
{
    *dev = 0;
    const double Dx = double(x[*n]) - x[0], Dy = double(y[*n]) - y[0];
    const double Tx = *cx, Ty = *cy;
    bool finite = std::isfinite(Dx * Dy * Tx * Ty * *w);
    for (int j = 0; j < *n && finite; ++j)
        finite = std::isfinite(x[j]) && std::isfinite(y[j]);
    if (!finite) {
        // Not a distance: the fits take it as a miss.
        *dev = 99;
        return 0;
    }
    // Signed sub-areas of the triangle start, control, end: a point's
    // barycentric coordinates; the conic of weight w is v^2 = 4 w^2 s (u - s - v).
    const double u = (Dx * Ty - Dy * Tx) / 2;
    if (u == 0)
        return 0;
    const double w4 = 4.0 * double(*w) * *w;
    double worst = 0;
    for (int j = 0; j < *n; ++j) {
        const double px = double(x[j]) - x[0], py = double(y[j]) - y[0];
        const double s = (Ty * px - Tx * py) / 2, v = (Dx * py - Dy * px) / 2;
        const double f = v * v - w4 * s * (u - s - v);
        const double dvx = -Dy / 2, dvy = Dx / 2, dsx = Ty / 2, dsy = -Tx / 2;
        const double gx = 2 * v * dvx - w4 * (dsx * (u - s - v) - s * (dsx + dvx));
        const double gy = 2 * v * dvy - w4 * (dsy * (u - s - v) - s * (dsy + dvy));
        const double g = std::hypot(gx, gy);
        if (g > 0)
            worst = std::max(worst, std::fabs(f) / g);
    }
    *dev = float(worst);
    return 0;
}

int inbetween(float ax, float ay, float dx, float dy)
{
    return ax * dx + ay * dy >= 0 && dx * (dx - ax) + dy * (dy - ay) >= 0 ? 1 : 0;
}

namespace {

void unitOrNothing(double dx, double dy, double below, double *dist, double *ux, double *uy)
{
    *dist = std::sqrt(dx * dx + dy * dy);
    if (!(*dist >= below)) {
        *dist = 0;
        *ux = 1;
        *uy = 0;
    } else {
        *ux = dx / *dist;
        *uy = dy / *dist;
    }
}

} // namespace

int dlinefit(const double *x1, const double *y1, const double *x2, const double *y2,
             double *dist, double *ux, double *uy)
{
    unitOrNothing(*x2 - *x1, *y2 - *y1, 1.0, dist, ux, uy);
    return 0;
}

int stempairdist(const double *x1, const double *y1, const double *x2, const double *y2,
                 double *dist, double *ux, double *uy)
{
    const float dx = float(*x2) - float(*x1), dy = float(*y2) - float(*y1);
    unitOrNothing(dx, dy, 0.1, dist, ux, uy);
    return 0;
}
