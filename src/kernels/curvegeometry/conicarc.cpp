/*
 * Fits one rational quadratic arc through the ends of a point run, and measures and evaluates such
 * arcs. conicarcfit solves a 3 by 3 least-squares system, turns the solution into a control point
 * relative to the first point and a shape q, and lets conicdeviation judge them before it writes
 * the control point. It stores the weight as q / (q + 1), which conicpoint turns back into q.
 */
#include "conicarc.h"

#include "stemservices.h"

#include <cmath>

int conicdeviation(const int *n, const float *x, const float *y, const double *a,
                   const double *b, const double *q, double *deviation)
{
    *deviation = 0;
    if (*n < 2 || *q == 0)
        return 0;
    const double U = double(x[*n - 1]) - x[0], W = double(y[*n - 1]) - y[0];
    const double A = *a, B = *b, Q = *q;
    const double g = U - 2 * A, l = W - 2 * B, m = (1 - Q * Q) / (Q * Q);
    const double o = 2 * (U * B - A * W);
    if (o == 0)
        return 0;
    const double r = -(g * l + m * U * W) / o, t = (l * l + m * W * W) / o,
                 s = (g * g + m * U * U) / o;
    double worst = 0;
    for (int k = 0; k < *n; ++k) {
        const double u = double(x[k]) - x[0], v = double(y[k]) - y[0];
        // F is zero on the conic, with P0 as origin; its size over the length of its gradient is
        // the first-order distance, so a point with zero gradient is passed over.
        const double F = s * v * v + t * u * u + 2 * r * u * v + 2 * A * v - 2 * B * u;
        const double gx = 2 * t * u + 2 * r * v - 2 * B, gy = 2 * s * v + 2 * r * u + 2 * A;
        const double gl = std::hypot(gx, gy);
        if (gl > 0)
            worst = std::fmax(worst, std::fabs(F) / gl);
    }
    *deviation = worst;
    return 0;
}

int conicarcfit(const int *n, const float *x, const float *y, float *cx, float *cy, float *w,
                const float *tolerance, float *deviation)
{
    const int count = *n;
    if (count < 3 || count > kConicArcMaxPoints) {
        *deviation = 99;
        return 0;
    }
    const double U = double(x[count - 1]) - x[0], W = double(y[count - 1]) - y[0];
    const double g = U * U + W * W;
    if (g == 0) {
        *deviation = 99;
        return 0;
    }
    double M[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, R[3] = {0, 0, 0};
    for (int k = 0; k < count; ++k) {
        const double u = double(x[k]) - x[0], v = double(y[k]) - y[0];
        // All three terms and r vanish at both end points, so every solution passes through them
        // and only the inner points shape the fit.
        const double e[3] = {v * (W - v), u * (U - u), W * u + U * v - 2 * u * v};
        const double r = U * v - W * u;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                M[i][j] += e[i] * e[j] / g;
            R[i] += e[i] * r / g;
        }
    }
    auto det3 = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double D = det3(M);
    if (!(std::fabs(D) > 1e-7)) {
        *deviation = 99;
        return 0;
    }
    double c[3];
    // Cramer's rule: column col of M is replaced by R.
    for (int col = 0; col < 3; ++col) {
        double Mc[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Mc[i][j] = j == col ? R[i] : M[i][j];
        c[col] = det3(Mc) / D;
    }
    const double a = (U - U * c[2] - c[0] * W) / 2, b = (W + U * c[1] + c[2] * W) / 2;
    if (!inbetween(float(a), float(b), float(U), float(W))) {
        *w = 0;
        return 0;
    }
    const double k = 1 + c[0] * c[1] - c[2] * c[2];
    // With k = 1, q is 1 and w 0.5, a parabola; a negative k has no real root and is given the
    // same shape.
    const double q = k < 0 ? 1 : 1 / std::sqrt(k);
    double dev = 0;
    conicdeviation(n, x, y, &a, &b, &q, &dev);
    *deviation = float(dev);
    // Callers must test deviation first: above the tolerance cx, cy and w keep their old values.
    if (dev <= *tolerance) {
        *cx = float(x[0] + a);
        *cy = float(y[0] + b);
        *w = float(q / (q + 1));
    }
    return 0;
}

int conicpoint(const float *ax, const float *ay, const float *cx, const float *cy,
               const float *bx, const float *by, const float *w, const float *t, float *x,
               float *y)
{
    const double T = *t, u = 1 - T;
    if (*w >= 1) {
        // The limit of an ever heavier control point.
        const bool end = T <= 0 || T >= 1;
        *x = end ? (T <= 0 ? *ax : *bx) : *cx;
        *y = end ? (T <= 0 ? *ay : *by) : *cy;
        return 0;
    }
    // The general formula with c = 0 would stay on the chord but run unevenly, reaching only a
    // tenth of it at t = 0.25.
    if (*w == 0) {
        *x = float(*ax + T * (*bx - *ax));
        *y = float(*ay + T * (*by - *ay));
        return 0;
    }
    const double c = *w / (1 - double(*w));
    const double d = u * u + 2 * c * T * u + T * T;
    *x = float((u * u * *ax + 2 * c * T * u * *cx + T * T * *bx) / d);
    *y = float((u * u * *ay + 2 * c * T * u * *cy + T * T * *by) / d);
    return 0;
}
