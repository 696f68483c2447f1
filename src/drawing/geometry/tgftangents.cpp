/*
 * Finds unit tangents at the points of a curve by treating each run as a cubic spline whose spans
 * are parametrised by their chord length. TGF_Curve_Tangents chooses the end conditions from the
 * point types and from whether the contour closes, then passes the run to the shared tridiagonal
 * elimination or to the cyclic solver. Both take their coefficients from TGF_Span_Weights and
 * scale the solution to unit length at the end. Results go into the caller's tx and ty, which are
 * indexed by point number from 1 like the points themselves, so consecutive runs can fill the same
 * arrays.
 */
#include "tgftangents.h"

#include "vmutil.h"

#include <cmath>

namespace {

// Point numbers start at 1, while the array behind them starts at 0.
const TGF_Point &pt(const TGF_Point *points, int32_t i)
{
    return points[i - 1];
}

// Points closer than 1e-6, or a distance that is not finite, give the direction (1, 0), so a
// clamped end is a unit vector even beside repeated points.
void unitDirection(const TGF_Point &p, const TGF_Point &q, double *x, double *y)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, L = std::sqrt(dx * dx + dy * dy);
    if (L > 1e-6 && std::isfinite(L)) {
        *x = dx / L;
        *y = dy / L;
    } else {
        *x = 1;
        *y = 0;
    }
}

// Vectors of length 0 or of no finite length stay as they are, so a caller can still meet a zero
// tangent.
void normalise(double *tx, double *ty, int32_t from, int32_t to)
{
    for (int32_t i = from; i <= to; ++i) {
        const double L = std::sqrt(tx[i] * tx[i] + ty[i] * ty[i]);
        if (L > 0 && std::isfinite(L)) {
            tx[i] /= L;
            ty[i] /= L;
        }
    }
}

// A pivot that is 0 or not finite yields 0, which zeroes its row instead of spreading infinities
// through the rest of the elimination.
double reciprocal(double m)
{
    return m != 0 && std::isfinite(m) ? 1 / m : 0;
}

// One tridiagonal elimination over the run a..b: the start row is D_a = the clamped tangent or
// the free start's row, the end row the clamped tangent or the free end's row.
void solve(const TGF_Point *points, int32_t a, int32_t b, int32_t N, bool clampStart, bool clampEnd, double *tx,
           double *ty)
{
    // A run needs at least one inner point; shorter ones leave tx and ty untouched.
    if (!points || a < 1 || b > N || b - a < 2)
        return;
    double *factor = nullptr;
    const int32_t size = int32_t(sizeof(double)) * (b - a + 1);
    VM_New(size, &factor, nullptr);
    if (!factor)
        return;
    // Shifted so that f takes the same point numbers as tx and ty; only f[a] to f[b] lie inside
    // the allocation.
    double *f = factor - a;
    double w, gx, gy, sx = 0, sy = 0;
    TGF_Span_Weights(pt(points, a), pt(points, a + 1), &w, &gx, &gy);
    if (clampStart) {
        // A factor of 0 uncouples the first row from its neighbour, so the back substitution keeps
        // the clamped tangent.
        f[a] = 0;
        TGF_Start_Tangent(points, a, N, &tx[a], &ty[a]);
        sx = tx[a];
        sy = ty[a];
    } else {
        // The free start's row is 2w * D_a + w * D_(a+1) = g, meaning no curvature at the end;
        // divided by 2w it leaves the factor 0.5.
        f[a] = 0.5;
        tx[a] = gx / (2 * w);
        ty[a] = gy / (2 * w);
    }
    double wPrev = w, gxPrev = gx, gyPrev = gy;
    for (int32_t i = a + 1; i < b; ++i) {
        TGF_Span_Weights(pt(points, i), pt(points, i + 1), &w, &gx, &gy);
        // The row of an inner point, wPrev * D_(i-1) + 2(wPrev + w) * D_i + w * D_(i+1) = gPrev +
        // g, makes the second derivative continuous there. Substituting the previous row removes
        // D_(i-1), and f[i] keeps what still multiplies D_(i+1).
        const double r = reciprocal(2 * (wPrev + w) - wPrev * f[i - 1]);
        f[i] = w * r;
        tx[i] = (gxPrev + gx - wPrev * tx[i - 1]) * r;
        ty[i] = (gyPrev + gy - wPrev * ty[i - 1]) * r;
        wPrev = w;
        gxPrev = gx;
        gyPrev = gy;
    }
    double ex, ey;
    if (clampEnd)
        TGF_End_Tangent(points, b, N, &ex, &ey);
    else {
        // The free end mirrors the free start: wPrev * D_(b-1) + 2 wPrev * D_b = gPrev.
        const double r = reciprocal(2 * wPrev - wPrev * f[b - 1]);
        ex = (gxPrev - wPrev * tx[b - 1]) * r;
        ey = (gyPrev - wPrev * ty[b - 1]) * r;
    }
    tx[b] = ex;
    ty[b] = ey;
    // Back substitution from the known end. For (0,0), (1,0), (1,1) with both ends free, f is 0.5
    // then 2/7 and the end tangent is (-0.25, 1.25); the middle one becomes (3/7 + 1/14, 6/7 -
    // 5/14) = (0.5, 0.5), and the first (1.25, -0.25), before scaling to unit length.
    for (int32_t i = b - 1; i >= a; --i) {
        tx[i] -= f[i] * tx[i + 1];
        ty[i] -= f[i] * ty[i + 1];
    }
    VM_Delete(size, &factor, nullptr);
    normalise(tx, ty, a, b);
    // Clamped values are unit vectors already and stand as computed.
    if (clampStart) {
        tx[a] = sx;
        ty[a] = sy;
    }
    if (clampEnd) {
        tx[b] = ex;
        ty[b] = ey;
    }
}

} // namespace

// The tolerance grows with the first point's coordinates: at x = 99 the ends may differ by just
// under 1e-4, at 0 by just under 1e-6.
bool TGF_Points_Closed(const TGF_Point *points, int32_t N)
{
    if (!points || N < 2)
        return false;
    const TGF_Point &p = pt(points, 1), &q = pt(points, N);
    return std::fabs(double(p.x) - q.x) < 1e-6 * (std::fabs(double(p.x)) + 1) &&
           std::fabs(double(p.y) - q.y) < 1e-6 * (std::fabs(double(p.y)) + 1);
}

// The weight is 1 / length and the right side 3 * difference / length squared. The span from (0,0)
// to (3,4) gives w = 0.2 and g = (0.36, 0.48). A span too short to measure acts as one of length 1
// along +x.
void TGF_Span_Weights(const TGF_Point &p, const TGF_Point &q, double *w, double *gx, double *gy)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, s = dx * dx + dy * dy;
    if (s > 1e-12 && std::isfinite(s)) {
        *w = 1 / std::sqrt(s);
        *gx = 3 * dx / s;
        *gy = 3 * dy / s;
    } else {
        // Overflowing spans count as zero-length ones, which keeps the elimination finite.
        *w = 1;
        *gx = 3;
        *gy = 0;
    }
}

// The direction of the span that leads into point a. Point 1 has none before it and takes the last
// span of the contour, which is its neighbour only when the contour is closed.
void TGF_Start_Tangent(const TGF_Point *points, int32_t a, int32_t N, double *x, double *y)
{
    if (a > 1)
        unitDirection(pt(points, a - 1), pt(points, a), x, y);
    else if (N >= 2)
        unitDirection(pt(points, N - 1), pt(points, N), x, y);
    else {
        *x = 1;
        *y = 0;
    }
}

// The counterpart for the span leaving point b, wrapping from point N to the first span.
void TGF_End_Tangent(const TGF_Point *points, int32_t b, int32_t N, double *x, double *y)
{
    if (b < N)
        unitDirection(pt(points, b), pt(points, b + 1), x, y);
    else if (N >= 2)
        unitDirection(pt(points, 1), pt(points, 2), x, y);
    else {
        *x = 1;
        *y = 0;
    }
}

// Clamped ends follow the neighbouring span outside the run, so the curve joins it without a
// corner.
void TGF_Tangents_Clamped(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty)
{
    solve(points, a, b, N, true, true, tx, ty);
}

void TGF_Tangents_Free_Start(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty)
{
    solve(points, a, b, N, false, true, tx, ty);
}

void TGF_Tangents_Free_End(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty)
{
    solve(points, a, b, N, true, false, tx, ty);
}

void TGF_Tangents_Free(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty)
{
    solve(points, a, b, N, false, false, tx, ty);
}

// The closed contour has no ends: each of its M points gets an inner point's row, with the
// neighbours taken cyclically. If a work array cannot be allocated, tx and ty are left unchanged.
void TGF_Tangents_Periodic(const TGF_Point *points, int32_t N, double *tx, double *ty)
{
    const int32_t M = N - 1; // unknowns D_1..D_M, point N being point 1
    if (!points || M < 1)
        return;
    // Span i runs from point i to point i + 1; span 0 is span M (into point 1).
    const int32_t size = int32_t(sizeof(double)) * (N + 1);
    double *w = nullptr, *gx = nullptr, *gy = nullptr;
    VM_New(size, &w, nullptr);
    VM_New(size, &gx, nullptr);
    VM_New(size, &gy, nullptr);
    if (w && gx && gy) {
        for (int32_t i = 1; i <= M; ++i)
            TGF_Span_Weights(pt(points, i), pt(points, i + 1), &w[i], &gx[i], &gy[i]);
        w[0] = w[M];
        gx[0] = gx[M];
        gy[0] = gy[M];
        if (M <= 2) {
            // Too few rows for a cycle: the couplings fall on the same pair of unknowns.
            double A[2][2] = {{0, 0}, {0, 0}}, bx[2] = {0, 0}, by[2] = {0, 0};
            for (int32_t i = 1; i <= M; ++i) {
                // Zero-based columns of the previous and next unknown; adding M keeps the
                // remainder from going negative at i = 1. With M = 2 both are the other point,
                // with M = 1 both are the point itself, hence the additions into A.
                const int32_t r = i - 1, p = (i - 2 + M) % M, n = i % M;
                A[r][p] += w[i - 1];
                A[r][r] += 2 * (w[i - 1] + w[i]);
                A[r][n] += w[i];
                bx[r] = gx[i - 1] + gx[i];
                by[r] = gy[i - 1] + gy[i];
            }
            if (M == 1) {
                const double q = reciprocal(A[0][0]);
                tx[1] = bx[0] * q;
                ty[1] = by[0] * q;
            } else {
                const double q = reciprocal(A[0][0] * A[1][1] - A[0][1] * A[1][0]);
                tx[1] = (bx[0] * A[1][1] - A[0][1] * bx[1]) * q;
                ty[1] = (by[0] * A[1][1] - A[0][1] * by[1]) * q;
                tx[2] = (A[0][0] * bx[1] - A[1][0] * bx[0]) * q;
                ty[2] = (A[0][0] * by[1] - A[1][0] * by[0]) * q;
            }
        } else {
            // Cholesky factor of the symmetric cyclic matrix: reciprocal diagonal rl, sub-diagonal
            // s and the last row's fill-in z (work arrays w, gx, gy reused after the right sides
            // are taken into tx and ty).
            for (int32_t i = 1; i <= M; ++i) {
                tx[i] = gx[i - 1] + gx[i];
                ty[i] = gy[i - 1] + gy[i];
            }
            double *rl = gx, *s = gy, *z = nullptr;
            const int32_t zsize = int32_t(sizeof(double)) * (N + 1);
            VM_New(zsize, &z, nullptr);
            if (z) {
                // Reads w for every row, so w must stay intact while gx and gy are overwritten.
                auto diag = [&](int32_t i) { return 2 * (w[i - 1] + w[i]); };
                auto clamp = [](double v) { return v > 1e15 ? 1e15 : (v < -1e15 ? -1e15 : v); };
                const double corner = w[M];
                auto root = [](double p) { return p > 0 && std::isfinite(p) ? 1 / std::sqrt(p) : 0.0; };
                // The last pivot is gathered along the way, losing the square of each entry in the
                // last row as that entry is found.
                double last = diag(M);
                rl[1] = root(diag(1));
                s[1] = w[1] * rl[1];
                z[1] = corner * rl[1];
                last -= z[1] * z[1];
                for (int32_t i = 2; i <= M - 1; ++i) {
                    rl[i] = root(diag(i) - s[i - 1] * s[i - 1]);
                    const double zp = clamp(z[i - 1]);
                    if (i < M - 1) {
                        s[i] = w[i] * rl[i];
                        z[i] = -zp * s[i - 1] * rl[i];
                        last -= z[i] * z[i];
                    } else
                        s[i] = (w[i] - zp * s[i - 1]) * rl[i];
                }
                last -= s[M - 1] * s[M - 1];
                rl[M] = root(last);
                for (int32_t c = 0; c < 2; ++c) {
                    double *x = c ? ty : tx;
                    double acc = 0;
                    // Forward substitution with the factor, then backward with its transpose; x[M]
                    // is multiplied by rl[M] once for each.
                    x[1] *= rl[1];
                    for (int32_t i = 2; i <= M - 1; ++i) {
                        x[i] = (x[i] - s[i - 1] * x[i - 1]) * rl[i];
                    }
                    for (int32_t i = 1; i <= M - 2; ++i)
                        acc += clamp(z[i]) * x[i];
                    x[M] = (x[M] - acc - s[M - 1] * x[M - 1]) * rl[M];
                    x[M] *= rl[M];
                    x[M - 1] = (x[M - 1] - s[M - 1] * x[M]) * rl[M - 1];
                    for (int32_t i = M - 2; i >= 1; --i)
                        x[i] = (x[i] - s[i] * x[i + 1] - clamp(z[i]) * x[M]) * rl[i];
                }
                VM_Delete(zsize, &z, nullptr);
            }
        }
        normalise(tx, ty, 1, M);
        // Point N repeats point 1 and has no unknown of its own.
        tx[N] = tx[1];
        ty[N] = ty[1];
    }
    if (w)
        VM_Delete(size, &w, nullptr);
    if (gx)
        VM_Delete(size, &gx, nullptr);
    if (gy)
        VM_Delete(size, &gy, nullptr);
}

// Copies whatever tx[1] and ty[1] hold at the time, so the run that starts at point 1 has to be
// solved before the one that ends at N.
void TGF_Tangent_Close(const TGF_Point *points, int32_t N, double *tx, double *ty)
{
    if (points && N >= 1 && pt(points, N).type == TGF_POINT_CURVE) {
        tx[N] = tx[1];
        ty[N] = ty[1];
    }
}

void TGF_Curve_Tangents(const TGF_Point *points, int32_t a, int32_t b, int32_t N, double *tx, double *ty)
{
    if (!points || !tx || !ty || b - a < 2 || a < 1 || b > N)
        return;
    auto is = [&](int32_t i, int32_t type) { return pt(points, i).type == type; };
    if (TGF_Points_Closed(points, N)) {
        if (a == 1 && b == N) {
            // Only a smooth seam makes the whole contour cyclic; any other type at N leaves both
            // ends of the run free.
            if (is(N, TGF_POINT_CURVE))
                TGF_Tangents_Periodic(points, N, tx, ty);
            else {
                TGF_Tangents_Free(points, a, b, N, tx, ty);
                TGF_Tangent_Close(points, N, tx, ty);
            }
        } else if (is(a, TGF_POINT_TANGENT) || (a == 1 && is(N, TGF_POINT_TANGENT))) {
            if (is(b, TGF_POINT_TANGENT))
                TGF_Tangents_Clamped(points, a, b, N, tx, ty);
            else {
                TGF_Tangents_Free_End(points, a, b, N, tx, ty);
                TGF_Tangent_Close(points, N, tx, ty);
            }
        } else if (is(b, TGF_POINT_TANGENT))
            TGF_Tangents_Free_Start(points, a, b, N, tx, ty);
        else {
            TGF_Tangents_Free(points, a, b, N, tx, ty);
            TGF_Tangent_Close(points, N, tx, ty);
        }
        return;
    }
    // An open contour has no span before point 1 or after point N, so a tangent type there has
    // nothing to follow and the end stays free.
    if (is(a, TGF_POINT_TANGENT) && a > 1) {
        if (is(b, TGF_POINT_TANGENT) && b < N)
            TGF_Tangents_Clamped(points, a, b, N, tx, ty);
        else
            TGF_Tangents_Free_End(points, a, b, N, tx, ty);
    } else if (is(b, TGF_POINT_TANGENT) && b < N)
        TGF_Tangents_Free_Start(points, a, b, N, tx, ty);
    else
        TGF_Tangents_Free(points, a, b, N, tx, ty);
}
