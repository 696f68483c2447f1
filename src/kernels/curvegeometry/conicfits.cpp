/*
 * Fits a sampled run with one or two parabolas by way of a conic. bezfit_a takes its conic from
 * conicfixed and bezfit_b from conicfree; both pass it to quadraticsOf, which tries a single
 * parabola with parabdev and then two with conicsplit2. Between these steps failure travels mostly
 * in values: a shape value of 0 ends in kind 0, and a deviation of 99 fails the tolerance test as
 * long as tol is smaller. The conic fits hand back an absolute control point, while parabdev and
 * conicsplit2 want an offset from point 0. Nothing is kept between calls.
 */
#include "conicfits.h"

#include "stemservices.h"

#include <algorithm>
#include <cmath>

namespace {

bool finiteRun(int n, const float *x, const float *y)
{
    for (int i = 0; i <= n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return false;
    return true;
}

// The steps after a conic fit shared by both fits: one parabola with the
// conic's control point, else two split at its shoulder.
void quadraticsOf(const int *n, const float *x, const float *y, float cx, float cy, float rho,
                  float ax, float ay, float bx, float by, float *k1x, float *k1y, float *k2x,
                  float *k2y, const float *tol, float *dev, int *kind)
{
    // The negated test also catches NaN. It must come first, because a fit that leaves rho at 0
    // may not have written dev or the control point.
    if (!(rho > 0)) {
        *kind = 0;
        return;
    }
    if (!(*dev <= *tol))
        return;
    const float ox = cx - x[0], oy = cy - y[0];
    float pdev = 0;
    if (!parabdev(n, x, y, &ox, &oy, &pdev)) {
        *kind = 0;
        return;
    }
    *dev = pdev;
    if (pdev <= *tol) {
        *kind = 1;
        *k1x = cx;
        *k1y = cy;
        return;
    }
    float s1x = 0, s1y = 0, s2x = 0, s2y = 0;
    conicsplit2(n, x, y, &ox, &oy, &rho, &ax, &ay, &bx, &by, tol, &s1x, &s1y, &s2x, &s2y, dev);
    if (*dev <= *tol) {
        *kind = 2;
        *k1x = s1x;
        *k1y = s1y;
        *k2x = s2x;
        *k2y = s2y;
    }
}

} // namespace

int parabdev(const int *n, const float *x, const float *y, const float *cx, const float *cy,
             float *dev)
{
    *dev = 0;
    if (!finiteRun(*n, x, y) || !std::isfinite(*cx) || !std::isfinite(*cy)) {
        *dev = 99;
        return 0;
    }
    const float Dx = x[*n] - x[0], Dy = y[*n] - y[0], c1 = *cx, c2 = *cy;
    // Twice the cross product of chord and control offset, 0 when both lie on one line. Chord (2,
    // 0) with control (1, 1) gives 4.
    const float k = 2 * (Dx * c2 - Dy * c1);
    if (k == 0 || !std::isfinite(k))
        return 0;
    const float ex = Dx - 2 * c1, ey = Dy - 2 * c2;
    // Coefficients of the parabola's implicit equation f = 0. With the numbers above ex = 0, ey =
    // -2, A = 0, B = 1, C = 0, so f = x*x + 2 (y - x), which is 0 at both ends and at the middle
    // point (1, 0.5).
    const float A = ex * ex / k, B = ey * ey / k, C = -ex * ey / k;
    float worst = 0;
    for (int j = 0; j < *n; ++j) {
        const float px = x[j] - x[0], py = y[j] - y[0];
        const float f = B * px * px + 2 * C * px * py + A * py * py + 2 * (c1 * py - c2 * px);
        const float gx = 2 * B * px + 2 * C * py - 2 * c2, gy = 2 * C * px + 2 * A * py + 2 * c1;
        // f divided by the length of its gradient approximates the distance. At (1, 0.6) in that
        // example f = 0.2 and g = 2, giving 0.1.
        const float g = std::sqrt(gx * gx + gy * gy);
        if (g > 0)
            worst = std::max(worst, std::fabs(f) / g);
    }
    *dev = worst;
    return 1;
}

int raycut3(float ax, float ay, float d1x, float d1y, float d2x, float d2y, float *ox, float *oy)
{
    const float den = d1x * d2y - d1y * d2x;
    if (den == 0)
        return 0;
    // lambda runs along d1 from the origin, mu along d2 from A. For A (2, 0), d1 (1, 1) and d2 (1,
    // -1): den = -2, lambda = 1, mu = -1, and the lines meet at (1, 1), ahead on the first and
    // behind on the second.
    const float lambda = (ax * d2y - ay * d2x) / den, mu = (ax * d1y - ay * d1x) / den;
    if (!((lambda > 0 && mu < 0) || (lambda < 0 && mu > 0)))
        return 0;
    *ox = lambda * d1x;
    *oy = lambda * d1y;
    return 1;
}

int conicfixed(const int *n, const float *x, const float *y, const float *ax, const float *ay,
               const float *bx, const float *by, float *cx, float *cy, float *rho, float *dev)
{
    *rho = 0;
    const int N = *n;
    if (N < 1 || !finiteRun(N, x, y) || !std::isfinite(*ax * *ay * *bx * *by)) {
        *dev = 99;
        return 0;
    }
    const float Dx = x[N] - x[0], Dy = y[N] - y[0];
    const float ab = *ax * *by - *ay * *bx;
    // Nearly parallel tangents have no usable crossing. If they point opposite ways, rho = 1
    // passes the first test in quadraticsOf and dev 99 fails the second, so kind is kept; if they
    // agree, rho stays 0 and kind becomes 0.
    if (std::fabs(ab) <= 0.001f) {
        if (*ax * *bx + *ay * *by < 0) {
            *dev = 99;
            *rho = 1;
        }
        return 0;
    }
    const float lambda = (*by * Dx - *bx * Dy) / ab;
    const float Tx = lambda * *ax, Ty = lambda * *ay;
    const float u = (Dx * Ty - Dy * Tx) / 2;
    float s1 = 0, s2 = 0;
    for (int i = 1; i < N; ++i) {
        const float px = x[i] - x[0], py = y[i] - y[0];
        const float w = (Ty * px - Tx * py) / 2, v = (Dx * py - Dy * px) / 2;
        // u, w and v are signed triangle areas, and a conic of middle weight W obeys v*v = W*W * 4
        // w (u - w - v), so the ratio of the sums estimates W squared. For chord (2, 0), control
        // (1, 1) and point (1, 0.5): u = 1, w = 0.25, v = 0.5, both sums get 0.25 and the weight
        // is 1, a parabola.
        s1 += 4 * w * (u - w - v);
        s2 += v * v;
    }
    if (s1 != 0 && s2 != 0) {
        const float w2 = s2 / s1;
        const float w = w2 < 0 ? 1 : std::sqrt(w2);
        if (w > 0.001f) {
            ptsdeviation(n, x, y, &Tx, &Ty, &w, dev);
            *cx = x[0] + Tx;
            *cy = y[0] + Ty;
            *rho = w / (w + 1);
            // Shape 0.75 is weight 3; a sharper conic is held there and measured again with that
            // weight.
            if (*rho > 0.75f) {
                const float three = 3;
                ptsdeviation(n, x, y, &Tx, &Ty, &three, dev);
                *rho = 0.75f;
            }
        }
    }
    if (!inbetween(Tx, Ty, Dx, Dy)) {
        if (N > 3)
            *dev = 99;
        else
            *rho = 0;
    }
    return 0;
}

int conicnormal(const int *n, const float *x, const float *y, double *m)
{
    for (int k = 0; k < 12; ++k)
        m[k] = 0;
    const double Dx = double(x[*n]) - x[0], Dy = double(y[*n]) - y[0];
    for (int j = 0; j < *n; ++j) {
        const double px = double(x[j]) - x[0], py = double(y[j]) - y[0];
        // Each of these functions is 0 at point 0 and at point n, so whatever the coefficients,
        // the conic passes through both ends.
        const double phi[3] = {Dy * py - py * py, Dx * px - px * px,
                               Dx * py + Dy * px - 2 * px * py};
        const double g = Dx * py - Dy * px;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[3 * r + c] += phi[r] * phi[c];
            m[9 + r] += phi[r] * g;
        }
    }
    return 0;
}

int conicfree(const int *n, const float *x, const float *y, float *cx, float *cy, float *rho,
              float *dev)
{
    const int N = *n;
    if (N < 1 || !finiteRun(N, x, y))
        return 0;
    double m[12];
    conicnormal(n, x, y, m);
    const double Dx = double(x[N]) - x[0], Dy = double(y[N]) - y[0], L2 = Dx * Dx + Dy * Dy;
    if (!(L2 > 0))
        return 0;
    for (double &v : m)
        v /= L2;
    auto det3 = [](const double *a, const double *b, const double *c) {
        return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    };
    const double r0[3] = {m[0], m[1], m[2]}, r1[3] = {m[3], m[4], m[5]}, r2[3] = {m[6], m[7], m[8]};
    const double det = det3(r0, r1, r2);
    // Fewer than three inner points cannot fix three coefficients and end here, rounding aside.
    // cx, cy and dev stay unwritten.
    if (!(std::fabs(det) > 1e-7)) {
        *rho = 0;
        return 1;
    }
    // Cramer's rule: column k of the matrix replaced by the right-hand side.
    double c[3];
    for (int k = 0; k < 3; ++k) {
        double a[3] = {r0[0], r0[1], r0[2]}, b[3] = {r1[0], r1[1], r1[2]},
               d[3] = {r2[0], r2[1], r2[2]};
        a[k] = m[9];
        b[k] = m[10];
        d[k] = m[11];
        c[k] = det3(a, b, d) / det;
    }
    // Half the conic's tangent direction at point 0 in this scaling, which is exactly where the
    // two end tangents meet.
    const float Kx = float((Dx - Dx * c[2] - Dy * c[0]) / 2);
    const float Ky = float((Dy + Dx * c[1] + Dy * c[2]) / 2);
    if (!inbetween(Kx, Ky, float(Dx), float(Dy)))
        return 0;
    // A parabola has c0 c1 = c2 c2, so q = 1 and w = 1; an ellipse has q above 1 and a smaller
    // weight. Where q is not positive, weight 1 is used.
    const double q = c[0] * c[1] + 1 - c[2] * c[2];
    const float w = q <= 0 ? 1.0f : float(1 / std::sqrt(q));
    ptsdeviation(n, x, y, &Kx, &Ky, &w, dev);
    *cx = x[0] + Kx;
    *cy = y[0] + Ky;
    *rho = w / (w + 1);
    return 1;
}

int conicsplit2(const int *n, const float *x, const float *y, const float *cx, const float *cy,
                const float *rho, const float *ax, const float *ay, const float *bx,
                const float *by, const float *tol, float *k1x, float *k1y, float *k2x, float *k2y,
                float *dev)
{
    const int N = *n;
    if (N + 1 > kConicSplitCapacity) {
        *dev = 99;
        return 17;
    }
    if (N < 2 || !finiteRun(N, x, y) || !std::isfinite(*cx * *cy * *rho * *ax * *ay * *bx * *by)) {
        *dev = 99;
        return 0;
    }
    const float w = *rho / (1 - *rho);
    const float Dx = x[N] - x[0], Dy = y[N] - y[0], L = std::sqrt(Dx * Dx + Dy * Dy);
    // The conic at its middle parameter, with point weights 1/4, w/2 and 1/4. Chord (2, 0),
    // control (1, 1) and w = 1 give (1, 0.5).
    const float Sx = (Dx / 4 + w / 2 * *cx) / ((w + 1) / 2);
    const float Sy = (Dy / 4 + w / 2 * *cy) / ((w + 1) / 2);
    // At the shoulder the conic runs parallel to the chord, so the chord direction serves as the
    // tangent shared by both halves.
    const float ex = Dx / L, ey = Dy / L;
    float K1x = 0, K1y = 0, K2x = 0, K2y = 0;
    const int cut1 = raycut3(Sx, Sy, *ax, *ay, ex, ey, &K1x, &K1y);
    const int cut2 = raycut3(Dx - Sx, Dy - Sy, ex, ey, *bx, *by, &K2x, &K2y);
    *k1x = x[0] + K1x;
    *k1y = y[0] + K1y;
    *k2x = x[0] + Sx + K2x;
    *k2y = y[0] + Sy + K2y;
    // A refused control point makes its half a straight line whose
    // deviation is never measured: no split.
    if (!cut1 || !cut2) {
        *dev = 99;
        return 0;
    }
    const float shoulder = Sx * Sx + Sy * Sy;
    int J = 1;
    while (J < N - 1) {
        const float px = x[J] - x[0], py = y[J] - y[0];
        if (px * px + py * py >= shoulder)
            break;
        ++J;
    }
    // The halves of the run split at its conic's shoulder.
    float halfX[kConicSplitCapacity], halfY[kConicSplitCapacity];
    for (int j = 0; j < J; ++j) {
        halfX[j] = x[j];
        halfY[j] = y[j];
    }
    halfX[J] = x[0] + Sx;
    halfY[J] = y[0] + Sy;
    parabdev(&J, halfX, halfY, &K1x, &K1y, dev);
    if (!(*dev <= *tol))
        return 0;
    const int second = N - J;
    halfX[0] = x[0] + Sx;
    halfY[0] = y[0] + Sy;
    for (int j = 1; j <= second; ++j) {
        halfX[j] = x[J + j];
        halfY[j] = y[J + j];
    }
    parabdev(&second, halfX, halfY, &K2x, &K2y, dev);
    return 0;
}

int bezfit_a(const int *n, const float *x, const float *y, const float *ax, const float *ay,
             const float *bx, const float *by, float *k1x, float *k1y, float *k2x, float *k2y,
             const float *tol, float *dev, int *kind)
{
    float cx = 0, cy = 0, rho = 0;
    conicfixed(n, x, y, ax, ay, bx, by, &cx, &cy, &rho, dev);
    quadraticsOf(n, x, y, cx, cy, rho, *ax, *ay, *bx, *by, k1x, k1y, k2x, k2y, tol, dev, kind);
    return 0;
}

int bezfit_b(const int *n, const float *x, const float *y, const float *ax, const float *ay,
             const float *bx, const float *by, float *k1x, float *k1y, float *k2x, float *k2y,
             const float *tol, float *dev, int *kind)
{
    (void)ax;
    (void)ay;
    (void)bx;
    (void)by;
    float cx = 0, cy = 0, rho = 0;
    if (!conicfree(n, x, y, &cx, &cy, &rho, dev))
        return 0;
    // The free conic has its own end tangents: towards and away from its
    // control point.
    const int N = *n;
    float sx = cx - x[0], sy = cy - y[0], tx = x[N] - cx, ty = y[N] - cy;
    const float ls = std::sqrt(sx * sx + sy * sy), lt = std::sqrt(tx * tx + ty * ty);
    if (ls > 0 && lt > 0) {
        sx /= ls;
        sy /= ls;
        tx /= lt;
        ty /= lt;
    }
    quadraticsOf(n, x, y, cx, cy, rho, sx, sy, tx, ty, k1x, k1y, k2x, k2y, tol, dev, kind);
    return 1;
}
