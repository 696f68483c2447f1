/*
 * Turns curve runs with known tangents into samples along biarcs, and covers sampled runs with
 * conic and straight pieces. A biarc is two circular arcs joined over a chord: sidetest supplies
 * sense, sines and cosines, radii adds the radii, and sampleRun or the height and sense functions
 * use the result. The sampled points and tangents have the form conicsegments takes, which tries
 * conicrun on longer pieces and conic2 on a single chord. Nothing is kept between calls; the biarc
 * functions shift their arrays by one element so that the helpers can index from 1.
 */
#include "biarcsampling.h"

#include "curvetangents.h"
#include "rwbround.h"
#include "smalloutlineops.h"

#include <algorithm>
#include <cmath>

namespace {

// The biarc of one chord: its sense, the sines and cosines of its end
// tangents against the chord and the two radii, unsigned.
struct Biarc {
    int sense = 0;
    float s1 = 0, s2 = 0, c1 = 0, c2 = 0, rp = 0, rq = 0;
};

// Radii from the side test's values; no biarc when one comes out zero.
void radii(Biarc &b, float len)
{
    if (b.sense == 0)
        return;
    // Both arcs rise to the same height over the chord, rp (1 - c1) = rq (1 - c2), and their
    // widths add up to len. Two right angles over len 2 give r = 1 and both radii 1, a half
    // circle.
    const float r = (1 - b.c2) / (1 - b.c1);
    b.rq = len / (b.s2 + b.s1 * r);
    b.rp = b.rq * r;
    // A tangent along the chord leads to a zero, infinite or NaN radius here, and the chord is
    // then treated as straight.
    if (b.rq == 0 || b.rp == 0 || !std::isfinite(b.rq) || !std::isfinite(b.rp))
        b.sense = 0;
}

// The biarc of chord i by the side test, b being the end tangent.
Biarc chordBiarc(float cx, float cy, float len, float ax, float ay, float bx, float by)
{
    Biarc b;
    b.sense = sidetest(&cx, &cy, &ax, &ay, &bx, &by, &b.s1, &b.s2, &b.c1, &b.c2);
    radii(b, len);
    return b;
}

// End tangent of chord i for the biarc tests: a corner that ends the run
// left its arriving tangent in the work array.
Biarc storedBiarc(int i, const int16_t *T, const float *TX, const float *TY, const float *W,
                  const float *CX, const float *CY, const float *L)
{
    float bx = TX[i + 1], by = TY[i + 1];
    // The index test keeps W[i - 1] inside the work array, since the shifted arrays begin at 1;
    // chord 1 therefore uses TX and TY.
    if (T[i + 1] != 14 && i - 1 >= 1) {
        bx = W[i - 1];
        by = W[i];
    }
    return chordBiarc(CX[i], CY[i], L[i], TX[i], TY[i], bx, by);
}

// Samples pieces per chord of first..last into entries from base; the
// point arrays are numbered from 1 (shifted).
void sampleRun(const float *X, const float *Y, const float *TX, const float *TY,
               const float *CX, const float *CY, const float *L, int first, int last,
               float *ox, float *oy, float *otx, float *oty, float *olen, int pieces)
{
    int o = 0;
    bool lastStraight = false;
    auto put = [&](float px, float py, float ux, float uy, float len) {
        ox[o] = px;
        oy[o] = py;
        otx[o] = ux;
        oty[o] = uy;
        olen[o] = len;
        ++o;
    };
    for (int i = first; i < last; ++i) {
        const Biarc b = chordBiarc(CX[i], CY[i], L[i], TX[i], TY[i], TX[i + 1], TY[i + 1]);
        if (b.sense == 0) {
            const float piece = L[i] / float(pieces);
            put(X[i], Y[i], TX[i], TY[i], piece);
            for (int k = 1; k < pieces; ++k) {
                const float f = float(k) / float(pieces);
                put(X[i] + CX[i] * L[i] * f, Y[i] + CY[i] * L[i] * f, CX[i], CY[i], piece);
            }
            lastStraight = true;
            continue;
        }
        lastStraight = false;
        const float s = float(b.sense);
        const float thetaP = std::atan2(TY[i], TX[i]), thetaC = std::atan2(CY[i], CX[i]);
        // alpha and beta are the turns of the two arcs, so radius times angle gives their lengths,
        // and the equal pieces are measured along the joined arcs.
        const float alpha = std::atan2(b.s1, b.c1), beta = std::atan2(b.s2, b.c2);
        const float lp = alpha * b.rp, lq = beta * b.rq, lt = lp + lq;
        const float piece = lt / float(pieces);
        const float rp = s * b.rp, rq = s * b.rq;
        // The centre lies a signed radius along the left normal: from (0, 0) with tangent (0, -1),
        // sense +1 and radius 1 it is (1, 0).
        const float cpx = X[i] - rp * TY[i], cpy = Y[i] + rp * TX[i];
        const float cqx = X[i + 1] - rq * TY[i + 1], cqy = Y[i + 1] + rq * TX[i + 1];
        put(X[i], Y[i], TX[i], TY[i], piece);
        for (int k = 1; k < pieces; ++k) {
            const float f = float(k) / float(pieces);
            float angle, px, py;
            // Up to lp the tangent turns from thetaP to the chord direction on the first arc,
            // beyond it from the chord direction to the end tangent on the second. A point follows
            // from its tangent angle as centre plus (r sin, -r cos).
            if (lp < lt * f) {
                angle = thetaC + s * (beta * (lt * f - lp) / lq);
                px = cqx + rq * std::sin(angle);
                py = cqy - rq * std::cos(angle);
            } else {
                angle = thetaP + s * (alpha * (lt * f) / lp);
                px = cpx + rp * std::sin(angle);
                py = cpy - rp * std::cos(angle);
            }
            const float folded = angfold(&angle);
            put(px, py, std::cos(folded), std::sin(folded), piece);
        }
    }
    put(X[last], Y[last], TX[last], TY[last], 0);
    // After a straight chord the end sample repeats the tangent of the sample before it instead of
    // the point's own.
    if (lastStraight && o >= 2) {
        otx[o - 1] = otx[o - 2];
        oty[o - 1] = oty[o - 2];
    }
}

} // namespace

int angfold2(const float *a, float *out)
{
    *out = angfold(a);
    return 0;
}

int biarcheight(const int *i, const int16_t *types, const float *x, const float *y,
                const float *tx, const float *ty, const float *work, const float *cdx,
                const float *cdy, const float *clen, float *h, int *sense)
{
    (void)x;
    (void)y;
    const Biarc b = storedBiarc(*i, types - 1, tx - 1, ty - 1, work - 1, cdx - 1, cdy - 1,
                                clen - 1);
    *sense = b.sense;
    *h = b.sense ? b.rq * (1 - b.c2) : 0;
    return 0;
}

int biarcsense(int i, const int16_t *types, const float *x, const float *y, const float *tx,
               const float *ty, const float *work, const float *cdx, const float *cdy,
               const float *clen, int *sense)
{
    (void)x;
    (void)y;
    *sense =
        storedBiarc(i, types - 1, tx - 1, ty - 1, work - 1, cdx - 1, cdy - 1, clen - 1).sense;
    return 0;
}

int biarcsample(const float *x, const float *y, const float *tx, const float *ty,
                const float *cdx, const float *cdy, const float *clen, const int *first,
                const int *last, float *ox, float *oy, float *otx, float *oty, float *olen)
{
    sampleRun(x - 1, y - 1, tx - 1, ty - 1, cdx - 1, cdy - 1, clen - 1, *first, *last, ox, oy,
              otx, oty, olen, 5);
    return 0;
}

int biarcsample2(const float *x, const float *y, const float *tx, const float *ty,
                 const float *cdx, const float *cdy, const float *clen, int first, int last,
                 float *ox, float *oy, float *otx, float *oty, float *olen, int nsub)
{
    sampleRun(x - 1, y - 1, tx - 1, ty - 1, cdx - 1, cdy - 1, clen - 1, first, last, ox, oy, otx,
              oty, olen, nsub + 1);
    return 0;
}

int conic2(const float *x1, const float *x2, const float *y1, const float *y2, const float *ax,
           const float *ay, const float *bx, const float *by, float *cx, float *cy, float *rho,
           int *kind)
{
    *kind = 0;
    const float Dx = *x2 - *x1, Dy = *y2 - *y1, L = std::sqrt(Dx * Dx + Dy * Dy);
    if (!(L > 0) || !std::isfinite(L))
        return 0;
    const float ex = Dx / L, ey = Dy / L;
    // Sines of the tangents against the chord: opposite signs mean the curve bends one way, equal
    // signs an inflection that no conic follows.
    const float sa = ex * *ay - ey * *ax, sb = ex * *by - ey * *bx;
    if (!(std::fabs(sa) + std::fabs(sb) >= 0.001f) || !(sa * sb < 0))
        return 0;
    const float ab = *ax * *by - *ay * *bx;
    if (!(std::fabs(ab) >= 0.001f))
        return 0;
    // Solves D = lambda a + mu b: from (0, 0) along (1, 0) to (1, 1) along (0, 1) both are 1 and
    // the control point is (1, 0).
    const float lambda = (Dx * *by - Dy * *bx) / ab, mu = (*ax * Dy - *ay * Dx) / ab;
    // Tangent lines that meet behind an end belong to the conic's other
    // branch: the piece between the ends would turn the wrong way.
    if (!(lambda > 0 && mu > 0))
        return 0;
    *cx = *x1 + lambda * *ax;
    *cy = *y1 + lambda * *ay;
    // For unit tangents q is 1 plus the cosine of the turn, and rho is the shape of a circular arc
    // when both legs are equal: a right angle has q = 1 and rho = 0.414. Near q = 2 the fraction
    // tends to 0 / 0, so a line reaching 0.5 there replaces it.
    const float q = *ax * *bx + *ay * *by + 1;
    *rho = q <= 1.99f ? (std::sqrt(2 * q) - q) / (2 - q) : 0.06266f * q + 0.37468f;
    *kind = 15;
    return 0;
}

int conicrun(const int *m, const float *x, const float *y, const float *ax, const float *ay,
             const float *bx, const float *by, float *cx, float *cy, float *rho, float *dev)
{
    *dev = 1000;
    const int M = *m;
    if (M < 2)
        return 0;
    const double Ax = *ax, Ay = *ay, Bx = *bx, By = *by;
    const double p0x = x[0], p0y = y[0], p2x = x[M - 1], p2y = y[M - 1];
    const double Dx = p2x - p0x, Dy = p2y - p0y;
    const double ab = Ax * By - Ay * Bx;
    if (!(std::fabs(ab) >= 0.001))
        return 0;
    const double lambda = (By * Dx - Bx * Dy) / ab, mu = (Ax * Dy - Ay * Dx) / ab;
    // Sample points on the other branch would pass the distance test; only
    // a control point ahead of the start and behind the end makes the arc.
    if (!(lambda > 0 && mu > 0))
        return 0;
    const double Cx = p0x + lambda * Ax, Cy = p0y + lambda * Ay;
    if (!std::isfinite(Cx) || !std::isfinite(Cy))
        return 0;
    *cx = float(Cx);
    *cy = float(Cy);
    // The frame has its origin opposite the control point in the parallelogram over the two ends:
    // the end point sits at (1, 0), the start at (0, 1), the control point at (1, 1).
    const double ox = p0x - Cx + p2x, oy = p0y - Cy + p2y;
    const double ux = Cx - p0x, uy = Cy - p0y, vx = Cx - p2x, vy = Cy - p2y;
    const double uv = ux * vy - uy * vx;
    if (uv == 0)
        return 0;
    auto frame = [&](int j, double &u, double &v) {
        const double wx = x[j] - ox, wy = y[j] - oy;
        u = (wx * vy - wy * vx) / uv;
        v = (ux * wy - uy * wx) / uv;
    };
    // In that frame the conics form the family u u + v v - 1 = 2k (1 - u)(1 - v). k is chosen so
    // that the equation's residuals over the inner points sum to zero; k = 0 is the unit circle, k
    // = 1 a parabola.
    double sf = 0, sg = 0;
    for (int j = 1; j < M - 1; ++j) {
        double u, v;
        frame(j, u, v);
        sf += 1 - u * u - v * v;
        sg += u + v - u * v - 1;
    }
    if (sg == 0 || !std::isfinite(sf) || !std::isfinite(sg))
        return 0;
    const double k = sf / (2 * sg);
    if (k <= -0.5)
        return 0;
    // The fraction is 0 / 0 at k = 1, hence the linear form around 0.5; k = 0 gives 0.414.
    const double r = std::fabs(1 - k) < 0.01 ? 0.5 - 0.0625 * (1 - k)
                                             : (std::sqrt(2 * (1 + k)) - (1 + k)) / (1 - k);
    *rho = float(r);
    double worst = 0;
    // With M = 3 the single inner point fixes k exactly, so the deviation is 0.
    if (M > 3)
        for (int j = 1; j < M - 1; ++j) {
            double u, v;
            frame(j, u, v);
            const double len = std::sqrt(u * u + v * v);
            if (len == 0)
                continue;
            const double uh = u / len, vh = v / len, g = 1 - 2 * k * uh * vh;
            if (g == 0)
                continue;
            // The roots -p +- sqrt((1 + 2k) / g + p^2), p = k (uh + vh) / g, of
            // g s^2 + 2k (uh + vh) s - (1 + 2k) = 0, taken in the form that
            // keeps its digits when g is nearly 0; a ray that misses the
            // conic measures to its closest approach.
            const double b = 2 * k * (uh + vh), c = -(1 + 2 * k);
            const double disc = std::sqrt(std::max(0.0, b * b - 4 * g * c));
            const double q = -0.5 * (b + (b < 0 ? -disc : disc));
            const double r1 = q / g, r2 = q != 0 ? c / q : r1;
            const double root = std::fabs(r1 - len) <= std::fabs(r2 - len) ? r1 : r2;
            const double qx = ox + root * (uh * ux + vh * vx), qy = oy + root * (uh * uy + vh * vy);
            worst = std::max(worst, std::hypot(x[j] - qx, y[j] - qy));
        }
    *dev = float(worst);
    return 0;
}

int conicsegments(const int *n, const float *scale, const float *x, const float *y,
                  const float *tx, const float *ty, int *count, int16_t *types, float *xo,
                  float *yo, const float *tol)
{
    const int N = *n;
    *count = 1;
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(tx[i]) ||
            !std::isfinite(ty[i]))
            return 1;
    if (N < 2 || !std::isfinite(*tol) || !std::isfinite(*scale))
        return N < 2 ? 0 : 1;
    // Entry 1 is left unwritten. Each accepted piece advances at least one point and writes up to
    // three entries, so the output arrays need room for 3 (N - 1) + 1.
    int cnt = 1, first = 1, last = N, k = 1;
    auto put = [&](int type, float px, float py) {
        ++cnt;
        types[cnt - 1] = int16_t(type);
        xo[cnt - 1] = px;
        yo[cnt - 1] = py;
    };
    for (;;) {
        if (last <= first)
            last = first + 1;
        const int m = last - first + 1, f = first - 1, l = last - 1;
        int kind = 15;
        float dev = 0, cx = 0, cy = 0, rho = 0;
        // conicrun needs an inner point to find the shape, so a single chord goes to conic2, which
        // takes it from the tangents.
        if (m == 2)
            conic2(&x[f], &x[l], &y[f], &y[l], &tx[f], &ty[f], &tx[l], &ty[l], &cx, &cy, &rho,
                   &kind);
        else
            conicrun(&m, &x[f], &y[f], &tx[f], &ty[f], &tx[l], &ty[l], &cx, &cy, &rho, &dev);
        if (kind == 15) {
            // A two-point conic always fits: refusing it under a negative
            // tolerance would shorten the piece forever.
            if (m != 2 && !(dev <= *tol)) {
                // Tries ever smaller fractions of the rest: with N = 41 and first = 1, last goes
                // 41, 21, 14, 11. The negated test above also refuses a NaN deviation.
                ++k;
                if (k >= last)
                    last = last - 1;
                else
                    last = first + rwbRoundInt(float(N - first) / float(k));
                continue;
            }
            put(13, cx * *scale, cy * *scale);
            put(14, rho, 0);
        }
        put(15, x[l] * *scale, y[l] * *scale);
        if (last >= N)
            break;
        // The next piece starts at the accepted end point and first tries the whole remainder.
        first = last;
        last = N;
        k = 1;
    }
    *count = cnt;
    return 0;
}
