/*
 * Fits single cubics to runs of points and chains them along longer runs. bezierfit hands each
 * piece to bezfit2, bezfit3 or bezier by its point count and shortens it until the result is
 * within tolerance. bezfit3 and bezfitpair build a denser run and pass it to bezier, a
 * least-squares solver that alternates between solving for the two control legs and moving the
 * point parameters with bezresidual. The solver reports a failed fit through dev, while its return
 * value singles out only an oversized run. The failure text is module state that a later failure
 * can overwrite.
 */
#include "cubicfitting.h"

#include "rwbkernels.h"
#include "rwbround.h"

#include <algorithm>

#include <cmath>
#include <cstring>

int bezresidual(const float *x0, const float *x1, const float *x2, const float *x3,
                const float *y0, const float *y1, const float *y2, const float *y3,
                const float *qx, const float *qy, const float *t, float *e, float *p)
{
    const float T = *t, u = 1 - T;
    const float bx = u * u * u * *x0 + 3 * u * u * T * *x1 + 3 * u * T * T * *x2 + T * T * T * *x3;
    const float by = u * u * u * *y0 + 3 * u * u * T * *y1 + 3 * u * T * T * *y2 + T * T * T * *y3;
    // This is a third of the derivative; the missing factor would cancel when the vector is
    // normalised.
    float tx = -u * u * *x0 + (u * u - 2 * u * T) * *x1 + (2 * u * T - T * T) * *x2 + T * T * *x3;
    float ty = -u * u * *y0 + (u * u - 2 * u * T) * *y1 + (2 * u * T - T * T) * *y2 + T * T * *y3;
    float len = std::sqrt(tx * tx + ty * ty);
    if (len == 0) {
        // A control point on its end point stops the curve there; the chord
        // then stands for the tangent.
        tx = *x3 - *x0;
        ty = *y3 - *y0;
        len = std::sqrt(tx * tx + ty * ty);
        if (len == 0) {
            // The ends coincide as well, so no direction is left. ty is already 0, and the x axis
            // keeps the division below defined.
            tx = 1;
            len = 1;
        }
    }
    tx /= len;
    ty /= len;
    const float rx = *qx - bx, ry = *qy - by;
    *e = tx * ry - ty * rx;
    *p = rx * tx + ry * ty;
    return 0;
}

namespace {

// The text of the last failure.
char gFailure[33] = "                                ";

bool finite(float v)
{
    return std::isfinite(v);
}

bool allFinite(const float *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!finite(v[i]))
            return false;
    return true;
}

// Failure is signalled by dev alone, since the return value is 0. A null text keeps the previous
// wording; a given one is cut or blank-filled to 32 characters, leaving the final terminator in
// place.
int fail(float *dev, const char *text)
{
    if (text) {
        std::memset(gFailure, ' ', 32);
        std::memcpy(gFailure, text, std::min<size_t>(std::strlen(text), 32));
    }
    *dev = kBezierFailure;
    return 0;
}

// Writes the cubic P1, P2, P3 at output entries 2..4 (index 1..3).
void writeCubic(float x1, float y1, float x2, float y2, float x3, float y3, float scale,
                float *xo, float *yo, int16_t *types)
{
    xo[1] = x1 * scale;
    yo[1] = y1 * scale;
    xo[2] = x2 * scale;
    yo[2] = y2 * scale;
    xo[3] = x3 * scale;
    yo[3] = y3 * scale;
    if (types) {
        types[1] = 14;
        types[2] = 14;
        types[3] = 15;
    }
}

float cubicAt(float p0, float p1, float p2, float p3, float t)
{
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// A zero vector yields a zero direction instead of a division by zero.
void unit(float dx, float dy, float &ux, float &uy)
{
    const float len = std::sqrt(dx * dx + dy * dy);
    ux = len > 0 ? dx / len : 0;
    uy = len > 0 ? dy / len : 0;
}

} // namespace

// The pointer is to the shared buffer, so copy the text before another fit can fail. A successful
// fit does not clear it.
const char *bezierfailure()
{
    return gFailure;
}

// The tangents must have unit length, and d[i] must be the chord from point i to the next. At
// least one interior point is needed: with two points the sums below stay empty and the
// determinant test fails the run, which is why bezierfit sends such pieces to bezfit2.
int bezier(const int *n, const float *x, const float *y, const float *d, const float *ax,
           const float *ay, const float *bx, const float *by, const float *scale,
           const float *tol, float *dev, float *xo, float *yo, int16_t *types)
{
    const int N = *n;
    if (N > kBezierCapacity) {
        fail(dev, " rUN BEYOND CAPACITY IN bezier");
        return 17;
    }
    if (N < 2)
        return fail(dev, " dETERMINAT(a) -> 0  IN bezier");
    if (!allFinite(x, N) || !allFinite(y, N) || !allFinite(d, N - 1) || !finite(*ax) ||
        !finite(*ay) || !finite(*bx) || !finite(*by) || !finite(*tol))
        return fail(dev, " nOT FINITE IN bezier");
    const float *X = x - 1, *Y = y - 1, *D = d - 1;
    // Each chord later divides a parameter step, so none may be zero.
    for (int i = 1; i < N; ++i)
        if (!(D[i] > 0))
            return fail(dev, " zERO CHORD IN bezier");
    const float Ax = *ax, Ay = *ay, Bx = *bx, By = *by;
    const float p0x = X[1], p0y = Y[1], p3x = X[N], p3y = Y[N];
    const float c = Ax * Bx + Ay * By, s = Ax * By - Ay * Bx;
    // One parameter per point of the run, current and refined.
    float t[kBezierCapacity + 1], tr[kBezierCapacity + 1];
    t[1] = 0;
    // Parameters start proportional to the length travelled: chords 1 and 3 give t = 0, 0.25, 1.
    // The ends keep 0 and 1 throughout.
    for (int i = 1; i < N; ++i)
        t[i + 1] = t[i] + D[i];
    const float total = t[N];
    for (int i = 2; i <= N; ++i)
        t[i] /= total;
    const float aP0 = Ax * p0x + Ay * p0y, aP3 = Ax * p3x + Ay * p3y;
    const float bP0 = Bx * p0x + By * p0y, bP3 = Bx * p3x + By * p3y;
    for (int pass = 0;; ++pass) {
        if (pass == 25)
            return fail(dev, nullptr);
        // Normal equations, divided by 9, for the legs alpha and beta in P1 = P0 + alpha a and P2
        // = P3 - beta b. The squares of a and b are taken as 1, so tangents of another length
        // would give wrong legs.
        float a11 = 0, a33 = 0, a22 = 0, r1 = 0, r2 = 0;
        for (int i = 2; i < N; ++i) {
            const float T = t[i], u = 1 - T;
            const float u2 = u * u, t2 = T * T;
            const float aQ = Ax * X[i] + Ay * Y[i], bQ = Bx * X[i] + By * Y[i];
            a11 += u2 * u2 * t2;
            a33 += u2 * u * t2 * T;
            a22 += u2 * t2 * t2;
            r1 += u2 * T * aQ / 3 - (u2 * u2 * t2 + u2 * u2 * u * T / 3) * aP0 -
                  (u2 * u * t2 * T + u2 * t2 * t2 / 3) * aP3;
            r2 += u * t2 * bQ / 3 - (u2 * u * t2 * T + u2 * u2 * t2 / 3) * bP0 -
                  (u2 * t2 * t2 + u * t2 * t2 * T / 3) * bP3;
        }
        const float A11 = a11, A12 = -c * a33, A21 = c * a33, A22 = -a22;
        const float det = A11 * A22 - A12 * A21;
        // The comparison is negated so that a NaN determinant fails too; the test on the legs
        // below works the same way.
        if (!(std::fabs(det) >= 1e-8f))
            return fail(dev, " dETERMINAT(a) -> 0  IN bezier");
        const float alpha = (r1 * A22 - r2 * A12) / det, beta = (r2 * A11 - r1 * A21) / det;
        // A negative leg would make the curve leave or arrive against its given tangent.
        if (!(alpha >= 0 && beta >= 0))
            return fail(dev, " nEGATIVE LEG IN bezier");
        if (s != 0) {
            const float Dx = p3x - p0x, Dy = p3y - p0y;
            // lambda and mu are the distances from P0 along a and from P3 back along b to where
            // the two tangent lines meet. If both fall within the legs, the legs cross and the fit
            // is refused. Parallel tangents, with s = 0, have no such meeting point.
            const float lambda = (Dx * By - Dy * Bx) / s, mu = (Dy * Ax - Dx * Ay) / s;
            if (lambda >= 0 && lambda <= alpha && mu >= 0 && mu <= beta)
                return fail(dev, " cROSSING LEGS IN bezier");
        }
        const float p1x = p0x + alpha * Ax, p1y = p0y + alpha * Ay;
        const float p2x = p3x - beta * Bx, p2y = p3y - beta * By;
        float deviation = 0;
        bool settled = true;
        for (int i = 2; i < N; ++i) {
            float T = t[i], m = 0;
            for (int k = 0;; ++k) {
                float e, p;
                bezresidual(&p0x, &p1x, &p2x, &p3x, &p0y, &p1y, &p2y, &p3y, &X[i], &Y[i], &T, &e,
                            &p);
                // p is a length along the tangent, turned into a parameter step by the ratio of
                // the neighbouring parameter gap to its chord. With p = 2, a chord of 10 and a gap
                // of 0.1, t moves by 0.02. The chord ahead serves a positive p, the one behind a
                // negative p.
                float step = 0;
                if (p > 0)
                    step = p * (t[i + 1] - t[i]) / D[i];
                else if (p < 0)
                    step = p * (t[i] - t[i - 1]) / D[i - 1];
                // m remembers the direction of travel. A step that turns back is halved to damp
                // oscillation, and clearing m lets the next step set a new direction.
                if (m == 0)
                    m = step;
                else if ((step > 0) != (m > 0)) {
                    step /= 2;
                    m = 0;
                }
                if (k > 8)
                    return fail(dev, " nO CONVERGENCE IN bezier");
                T += step;
                if (!(T > 0 && T < 1))
                    return fail(dev, " t OUTSIDE UNIT RANGE IN bezier");
                deviation = std::max(deviation, std::fabs(e));
                // Either a small step or a small offset ends the search, so a successful fit can
                // still report a dev above tol. Callers that need the tolerance must compare dev
                // themselves.
                if (std::fabs(step) <= 0.001f || std::fabs(e) <= *tol) {
                    tr[i] = T;
                    break;
                }
                settled = false;
            }
        }
        // The refined values wait in tr until now because the steps of the later points still use
        // their neighbours' current parameters.
        for (int i = 2; i < N; ++i)
            t[i] = tr[i];
        // Accepted only when each interior point stopped at its first look. The deviation then
        // holds one measurement per point, taken on this cubic, with none from abandoned steps.
        if (settled) {
            writeCubic(p1x, p1y, p2x, p2y, p3x, p3y, *scale, xo, yo, types);
            *dev = deviation;
            return 0;
        }
    }
}

int bezfit2(const float *x1, const float *y1, const float *x2, const float *y2, const float *d,
            const float *ax, const float *ay, const float *bx, const float *by,
            const float *scale, float *xo, float *yo, int16_t *types)
{
    const float p0x = *x1, p0y = *y1, p3x = *x2, p3y = *y2;
    float h = *d / 3;
    float p1x = p0x + h * *ax, p1y = p0y + h * *ay, p2x = p3x - h * *bx, p2y = p3y - h * *by;
    // Each leg should be a third of the curve's length, but that length depends on the legs. Three
    // rounds measure the cubic by eight chords and reset the legs. With both tangents along a
    // chord of 30, the legs start at 10 and stay there.
    for (int round = 0; round < 3; ++round) {
        float len = 0, px = p0x, py = p0y, t = 0;
        for (int k = 1; k <= 8; ++k) {
            t += 0.125f;
            const float qx = k == 8 ? p3x : cubicAt(p0x, p1x, p2x, p3x, t);
            const float qy = k == 8 ? p3y : cubicAt(p0y, p1y, p2y, p3y, t);
            len += std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
            px = qx;
            py = qy;
        }
        h = len / 3;
        p1x = p0x + h * *ax;
        p1y = p0y + h * *ay;
        p2x = p3x - h * *bx;
        p2y = p3y - h * *by;
    }
    writeCubic(p1x, p1y, p2x, p2y, p3x, p3y, *scale, xo, yo, types);
    return 0;
}

int tangentmidpoint(const float *px, const float *py, const float *qx, const float *qy,
                    const float *ax, const float *ay, const float *bx, const float *by, float *mx,
                    float *my, float *l1, float *l2)
{
    const float Dx = *qx - *px, Dy = *qy - *py, L = std::sqrt(Dx * Dx + Dy * Dy);
    // l1 and l2 are left untouched here, so the caller must have preset them.
    if (L == 0) {
        *mx = 0;
        *my = 0;
        return 0;
    }
    // The S-shaped or straight case: the chord's midpoint moved along a - b.
    const float sx = (*px + *qx) / 2 + L / 4 * (*ax - *bx),
                sy = (*py + *qy) / 2 + L / 4 * (*ay - *by);
    // Tangents turning to opposite sides of the chord mean a simple arc; the same side means an S
    // shape, for which the bisectors below are not used.
    const bool crossB = Dx * *by - Dy * *bx < 0, crossA = Dx * *ay - Dy * *ax < 0;
    if (crossB == crossA) {
        *mx = sx;
        *my = sy;
    } else {
        // M is where the bisectors between chord and tangent at P and at Q meet. For P = (0,0), Q
        // = (2,0), a = (0,1), b = (0,-1), v is (1,1), w is (1,-1) and lambda is 1, giving M =
        // (1,1), the top of the half circle.
        const float ex = Dx / L, ey = Dy / L;
        const float vx = ex + *ax, vy = ey + *ay, wx = ex + *bx, wy = ey + *by;
        const float den = wy * vx - wx * vy;
        if (den == 0) {
            *mx = (*px + *qx) / 2;
            *my = (*py + *qy) / 2;
        } else {
            const float lambda = (wy * Dx - wx * Dy) / den;
            *mx = *px + lambda * vx;
            *my = *py + lambda * vy;
        }
    }
    auto measure = [&] {
        *l1 = std::sqrt((*mx - *px) * (*mx - *px) + (*my - *py) * (*my - *py));
        *l2 = std::sqrt((*qx - *mx) * (*qx - *mx) + (*qy - *my) * (*qy - *my));
    };
    measure();
    // A point almost on P or Q would give a nearly zero chord, so the shifted midpoint replaces it
    // and both lengths are measured again.
    if (L > 1024 * *l1 || L > 1024 * *l2) {
        *mx = sx;
        *my = sy;
        measure();
    }
    return 0;
}

int bezfit3(const float *x, const float *y, const float *d, const float *tx, const float *ty,
            const float *scale, const float *tol, float *dev, float *xo, float *yo,
            int16_t *types)
{
    (void)d;
    // Coincident neighbours leave their chords at 0, which the solver
    // refuses, rather than a midpoint at the origin.
    float px[5], py[5], chords[4] = {0, 0, 0, 0};
    // The given points take places 0, 2 and 4, with a constructed point between each pair. One
    // interior point alone would make the solver's determinant zero for parallel end tangents;
    // three at different parameters avoid that. The middle tangent acts only through the
    // constructed points.
    px[0] = x[0];
    py[0] = y[0];
    px[2] = x[1];
    py[2] = y[1];
    px[4] = x[2];
    py[4] = y[2];
    for (int k = 0; k < 2; ++k)
        tangentmidpoint(&x[k], &y[k], &x[k + 1], &y[k + 1], &tx[k], &ty[k], &tx[k + 1],
                        &ty[k + 1], &px[2 * k + 1], &py[2 * k + 1], &chords[2 * k],
                        &chords[2 * k + 1]);
    const int five = 5;
    return bezier(&five, px, py, chords, &tx[0], &ty[0], &tx[2], &ty[2], scale, tol, dev, xo, yo,
                  types);
}

int bezfitpair(const float *x, const float *y, float *xo, float *yo, int *flag)
{
    *flag = 0;
    float ax, ay, bx, by;
    // A control lying on its end point gives no direction, so the other control of that segment is
    // used. The far end does the same.
    if (x[0] == x[1] && y[0] == y[1])
        unit(x[2] - x[0], y[2] - y[0], ax, ay);
    else
        unit(x[1] - x[0], y[1] - y[0], ax, ay);
    if (x[5] == x[6] && y[5] == y[6])
        unit(x[6] - x[4], y[6] - y[4], bx, by);
    else
        unit(x[6] - x[5], y[6] - y[5], bx, by);
    // Both segments are sampled at tenths: 0, 10 and 20 are the on-curve points, 1 to 9 and 11 to
    // 19 lie between them.
    float sx[21], sy[21], chords[20];
    sx[0] = x[0];
    sy[0] = y[0];
    sx[10] = x[3];
    sy[10] = y[3];
    sx[20] = x[6];
    sy[20] = y[6];
    const int firstSegment = 1, secondSegment = 4;
    for (int j = 1; j <= 9; ++j) {
        const float t = float(j) * 0.1f;
        bezpoint(x, y, &firstSegment, &t, &sx[j], &sy[j]);
        bezpoint(x, y, &secondSegment, &t, &sx[j + 10], &sy[j + 10]);
    }
    for (int j = 0; j < 20; ++j)
        chords[j] = std::sqrt((sx[j + 1] - sx[j]) * (sx[j + 1] - sx[j]) +
                              (sy[j + 1] - sy[j]) * (sy[j + 1] - sy[j]));
    const int n = 21;
    const float scale = 1.0f, tol = 15.0f;
    float dev;
    bezier(&n, sx, sy, chords, &ax, &ay, &bx, &by, &scale, &tol, &dev, xo, yo, nullptr);
    // The tolerance of 15 only lets the solver's parameter search stop early. A larger deviation
    // is still accepted, and flag reports just a failed solve, which leaves xo and yo unwritten.
    if (!(dev <= 32767.0f))
        *flag = 1;
    return 0;
}

int bezierfit(const int *n, const float *scale, const float *tol, const float *x, const float *y,
              const float *tx, const float *ty, const float *d, int *count, int16_t *types,
              float *xo, float *yo)
{
    const int N = *n;
    *count = 1;
    if (N < 2)
        return 0;
    if (!allFinite(x, N) || !allFinite(y, N) || !allFinite(tx, N) || !allFinite(ty, N) ||
        !allFinite(d, N - 1) || !finite(*tol) || !finite(*scale))
        return 1;
    // cnt is the index of the last entry written, which doubles as the start of the next cubic.
    // first and last bound the piece being tried, counted from 1, and k counts the attempts on it.
    int cnt = 0, first = 1, last = N, k = 1;
    for (;;) {
        // Rounding can bring last down to first; a piece needs two points, and a two-point piece
        // is accepted without a tolerance test, so the loop always advances.
        if (last <= first)
            last = first + 1;
        const int m = last - first + 1;
        const int f = first - 1, l = last - 1;
        // A whole closed contour is always cut; a two-point piece, which
        // always fits, is not, so that a zero chord cannot shorten forever.
        const bool cut = m > 256 || (m > 2 && x[f] == x[l] && y[f] == y[l]);
        if (!cut) {
            float dev = 0;
            float *px = xo + cnt, *py = yo + cnt;
            int16_t *pt = types + cnt;
            if (m == 2)
                bezfit2(&x[f], &y[f], &x[l], &y[l], &d[f], &tx[f], &ty[f], &tx[l], &ty[l], scale,
                        px, py, pt);
            else if (m == 3)
                bezfit3(&x[f], &y[f], &d[f], &tx[f], &ty[f], scale, tol, &dev, px, py, pt);
            else
                bezier(&m, &x[f], &y[f], &d[f], &tx[f], &ty[f], &tx[l], &ty[l], scale, tol, &dev,
                       px, py, pt);
            // The second comparison keeps a failed fit out even when tol is 32768 or more.
            if (m == 2 || (dev <= *tol && dev < kBezierFailure)) {
                cnt += 3;
                if (last >= N) {
                    *count = cnt + 1;
                    return 0;
                }
                // The next piece starts on the point where this one ended and first tries all that
                // remains.
                first = last;
                last = N;
                k = 1;
                continue;
            }
        }
        // From first = 1 and N = 13, rejected attempts set last to 7, 5 and 4, after which k has
        // caught up with last and it drops by one point at a time.
        ++k;
        if (k >= last)
            last = last - 1;
        else
            last = first + rwbRoundInt(float(N - first) / float(k));
    }
}
