/*
 * Computes the tangents at the points of a curve run in two stages: a tridiagonal spline system
 * over the chords, weighted by inverse chord length, then a smoothing that passes forwards and
 * backwards and takes the mean direction. splinetangents2 drives both, with closedtangents for a
 * closed run of curve points and its own elimination plus tangentsolve otherwise. The chord arrays
 * double as scratch of the smoothing, so gChords keeps the chords meanwhile. The work array
 * carries first the elimination factors and afterwards the tangent arriving at a corner.
 */
#include "curvetangents.h"

#include "rwbgeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Weight of a chord in the spline system: degenerate chords count as 1.
float chordWeight(float len)
{
    return len > 0.1f ? 1.0f / len : 1.0f;
}

void normalise(float &x, float &y)
{
    const float len = std::sqrt(x * x + y * y);
    if (len > 0) {
        x /= len;
        y /= len;
    }
}

// Cyclic solver storage, one entry per unknown of a closed contour, for
// each thread (the checks run on worker threads), made on first use.
struct ClosedSolver {
    std::vector<double> diag, upper, yx, yy, z, lower;
};

ClosedSolver &closedSolver()
{
    thread_local ClosedSolver s;
    // An empty diag stands for all six vectors, since they are sized together and never again; the
    // data pointers taken from them stay valid.
    if (s.diag.empty())
        for (std::vector<double> *v : {&s.diag, &s.upper, &s.yx, &s.yy, &s.z, &s.lower})
            v->resize(kClosedTangentCapacity);
    return s;
}

} // namespace

// Elimination downwards, then substitution upwards, without pivoting, so no pivot may become 0;
// rows whose diagonal outweighs their couplings meet this. lower[0] and upper[n - 1] are not read,
// upper stays as given, and diag is left holding the pivots.
void tridiagonal(int n, const double *lower, double *diag, double *upper, double *r1, double *r2,
                 double *r3)
{
    for (int i = 1; i < n; ++i) {
        const double f = lower[i] / diag[i - 1];
        diag[i] -= f * upper[i - 1];
        r1[i] -= f * r1[i - 1];
        r2[i] -= f * r2[i - 1];
        r3[i] -= f * r3[i - 1];
    }
    for (int i = n - 1; i >= 0; --i) {
        if (i + 1 < n) {
            r1[i] -= upper[i] * r1[i + 1];
            r2[i] -= upper[i] * r2[i + 1];
            r3[i] -= upper[i] * r3[i + 1];
        }
        r1[i] /= diag[i];
        r2[i] /= diag[i];
        r3[i] /= diag[i];
    }
}

void cyclictridiagonal(int n, const double *lower, double *diag, double *upper, double *r1,
                       double *r2, double *z)
{
    // The wrap-around couplings as one extra column, taken out by the
    // Sherman-Morrison correction of the plain tridiagonal solve.
    const double corner = lower[0], gamma = -diag[0], cLast = upper[n - 1];
    // With every diagonal 4 and every coupling 1, gamma is -4, so diag[0] becomes 8 and diag[n -
    // 1] 4.25: the change strengthens both end rows instead of cancelling one.
    diag[0] -= gamma;
    diag[n - 1] -= corner * cLast / gamma;
    for (int k = 0; k < n; ++k)
        z[k] = 0;
    z[0] = gamma;
    z[n - 1] = cLast;
    tridiagonal(n, lower, diag, upper, r1, r2, z);
    const double vz = z[0] + corner / gamma * z[n - 1];
    const double vx = r1[0] + corner / gamma * r1[n - 1];
    const double vy = r2[0] + corner / gamma * r2[n - 1];
    // 1 + vz is the divisor of the correction; fx and fy say how much of the extra column z each
    // solution still contains.
    const double fx = vx / (1 + vz), fy = vy / (1 + vz);
    for (int k = 0; k < n; ++k) {
        r1[k] = r1[k] - fx * z[k];
        r2[k] = r2[k] - fy * z[k];
    }
}

namespace {

// The tangent that arrives at point q of the run: a corner that ends the run
// keeps it in the work array just before it.
void arrivingTangent(int q, int last, const int16_t *T, const float *tx, const float *ty,
                     const float *W, float &bx, float &by)
{
    if (q == last && T[q] == 13 && q - 2 >= 1) {
        bx = W[q - 2];
        by = W[q - 1];
    } else {
        bx = tx[q];
        by = ty[q];
    }
}

// The unit chords p -> p + 1 of a run, taken once for both passes: read
// backwards each is the negated chord (float differences and quotients
// change sign exactly), but a chord of length 0 stays (1, 0).
struct RunChords {
    std::vector<float> cx, cy;
    std::vector<char> zero;
    // The mirrored reading needs c, the sum of the run's first and last point; smoothRun sets it
    // before its backward pass.
    int base = 0, c = 0;
    void take(int first, int last, const float *X, const float *Y)
    {
        base = first;
        const size_t n = size_t(last - first);
        cx.resize(n);
        cy.resize(n);
        zero.resize(n);
        for (int p = first; p < last; ++p) {
            const size_t k = size_t(p - first);
            float dx = X[p + 1] - X[p], dy = Y[p + 1] - Y[p];
            const float len = std::sqrt(dx * dx + dy * dy);
            zero[k] = len == 0;
            if (len == 0) {
                dx = 1;
                dy = 0;
            } else {
                dx /= len;
                dy /= len;
            }
            cx[k] = dx;
            cy[k] = dy;
        }
    }
    // The same chords as chords2 left them (1-based arrays).
    void copy(int first, int last, const float *CX, const float *CY, const float *L)
    {
        base = first;
        const size_t n = size_t(last - first);
        cx.assign(CX + first, CX + last);
        cy.assign(CY + first, CY + last);
        zero.resize(n);
        for (size_t k = 0; k < n; ++k)
            zero[k] = L[first + int(k)] == 0;
    }
    template <bool Mirrored> void at(int p, float &x, float &y) const
    {
        // Entry p of the reversed run is point c - p, and its chord is stored under the lower
        // point, c - p - 1. For a run 3..7, c is 10: entry 3 reads the chord from 7 to 6, stored
        // at k = 3.
        const size_t k = size_t((Mirrored ? c - p - 1 : p) - base);
        if (Mirrored && zero[k]) {
            x = 1;
            y = 0;
        } else if (Mirrored) {
            x = -cx[k];
            y = -cy[k];
        } else {
            x = cx[k];
            y = cy[k];
        }
    }
};

// Kept between calls so that its vectors are not allocated for each run; whoever uses it must
// refill it with take or copy first.
thread_local RunChords gChords;

// One smoothing pass over the chords p -> p + 1 of entries first..last
// (the run's, or the run read backwards); writes turned and straightened
// tangents into the working arrays (tx, ty) and, when given, into (mx, my).
// With T, a corner that ends the run takes its stored arriving tangent.
template <bool Mirrored>
void smoothPass(int first, int last, float *tx, float *ty, float *mx, float *my,
                const int16_t *T, const float *W, const RunChords &chords)
{
    auto chordOf = [&](int p, float &cx, float &cy) { chords.at<Mirrored>(p, cx, cy); };
    auto endTangent = [&](int p, float &bx, float &by) {
        if (T)
            arrivingTangent(p + 1, last, T, tx, ty, W, bx, by);
        else {
            bx = tx[p + 1];
            by = ty[p + 1];
        }
    };
    float cx, cy, bx, by, m, o, c1, c2;
    chordOf(first, cx, cy);
    endTangent(first, bx, by);
    int e = sidetest(&cx, &cy, &tx[first], &ty[first], &bx, &by, &m, &o, &c1, &c2);
    // e, m and o always describe the chord before p, as it stood after any change to the tangent
    // at p - 1. Two chords of opposite sense meet at an inflection and are left alone.
    for (int p = first + 1; p <= last - 1; ++p) {
        float a, b;
        chordOf(p, cx, cy);
        endTangent(p, bx, by);
        int d = sidetest(&cx, &cy, &tx[p], &ty[p], &bx, &by, &a, &b, &c1, &c2);
        if (e != 0 && d == 0) {
            // The chord before carries an arc and this one does not, so both ends of this chord
            // are laid along it; the next chord then starts from the changed tangent at p + 1.
            tx[p] = tx[p + 1] = cx;
            ty[p] = ty[p + 1] = cy;
            if (mx) {
                mx[p] = mx[p + 1] = cx;
                my[p] = my[p + 1] = cy;
            }
        } else if (e != 0 && e == d && turndir2(e, &m, &o, &a, &b, &tx[p], &ty[p])) {
            // The turn changed the tangent at p, so the sines a and b must be taken anew before
            // they serve as m and o of the next chord.
            d = sidetest(&cx, &cy, &tx[p], &ty[p], &bx, &by, &a, &b, &c1, &c2);
            if (mx) {
                mx[p] = tx[p];
                my[p] = ty[p];
            }
        }
        e = d;
        m = a;
        o = b;
    }
}

} // namespace

int chord2(const int *i, const int *j, const float *x, const float *y, float *cdx, float *cdy,
           float *clen)
{
    const int a = *i - 1, b = *j - 1;
    const float dx = x[b] - x[a], dy = y[b] - y[a];
    const float len = std::sqrt(dx * dx + dy * dy);
    clen[a] = len;
    if (len == 0) {
        cdx[a] = 1;
        cdy[a] = 0;
    } else {
        cdx[a] = dx / len;
        cdy[a] = dy / len;
    }
    return 0;
}

int chords2(const int *first, const int *last, const int *cfirst, const int *clast,
            const int16_t *types, const float *x, const float *y, float *cdx, float *cdy,
            float *clen)
{
    const int16_t *T = types - 1;
    int start = *first;
    // A run that starts at a tangent point takes its direction from the chord before it, so that
    // chord has to exist as well.
    if (T[start] == 15 && start > *cfirst)
        --start;
    for (int i = start; i < *last; ++i) {
        const int j = i + 1;
        chord2(&i, &j, x, y, cdx, cdy, clen);
    }
    if (T[*last] == 15) {
        int j = *last + 1;
        // The contour's end is tested first, so that T[j] is not read beyond it. Where the last
        // point repeats the first, a chord to cfirst would have length 0; hence cfirst + 1.
        if (*last == *clast || T[j] <= 12)
            j = *cfirst + 1;
        chord2(last, &j, x, y, cdx, cdy, clen);
    }
    return 0;
}

int dirlen2(const float *x1, const float *y1, const float *x2, const float *y2, float *len,
            float *dx, float *dy)
{
    return dirlen(x1, y1, x2, y2, len, dx, dy);
}

int sidetest(const float *cx, const float *cy, const float *ax, const float *ay, const float *bx,
             const float *by, float *s1, float *s2, float *c1, float *c2)
{
    // For the chord (1, 0) with a = (0.8, 0.6) and b = (0.8, -0.6), sa is 0.6 and sb -0.6: the
    // tangents lie on opposite sides, both cosines are 0.8, and the result is -1.
    const float sa = *cx * *ay - *cy * *ax, sb = *cx * *by - *cy * *bx;
    *s1 = std::fabs(sa);
    *s2 = std::fabs(sb);
    *c1 = *cx * *ax + *cy * *ay;
    *c2 = *cx * *bx + *cy * *by;
    // Written so that NaN input fails every test and gives 0.
    if (!(sa * sb <= 0) || !(*s1 >= 0.0015f && *s2 >= 0.0015f) || !(*c1 >= 0.1f && *c2 >= 0.1f))
        return 0;
    return sa > 0 ? -1 : 1;
}

int turndir2(int s, const float *m, const float *o, const float *a, const float *b, float *ux,
             float *uy)
{
    // The factor s enters twice in v, so v is 0.343 * ((m - o) + (a - b)) for either sense. A sum
    // smaller than about 0.029 in size therefore leaves the vector as it is.
    const float f = 0.7f * float(s);
    const float p = f * (*m - *o), q = f * (*a - *b);
    float w = 0.7f * (p + q);
    const float v = f * w;
    if (v < 0) {
        if (v > -0.01f)
            return 0;
        if (v < f * p)
            w = p;
    } else if (v >= 0) {
        if (v < 0.01f)
            return 0;
        // With s = 1, m = 0.6, o = 0.2, a = 0.5 and b = 0.3, p is 0.28, q 0.14 and w 0.294; f * q
        // = 0.098 is below v = 0.206, so the turn uses the smaller sine 0.14.
        if (f * q < v)
            w = q;
    } else {
        // Reached only when v is NaN.
        return 0;
    }
    // w is used as a sine; beyond 1 the square root below would give NaN.
    if (w > 1)
        w = 1;
    else if (w < -1)
        w = -1;
    const float k = std::sqrt(1 - w * w);
    // A rotation by the angle whose sine is w, counterclockwise for positive w, which keeps the
    // vector's length.
    const float nx = k * *ux - w * *uy, ny = k * *uy + w * *ux;
    *ux = nx;
    *uy = ny;
    return 1;
}

int turndir(const int *s, const float *m, const float *o, const float *a, const float *b,
            float *ux, float *uy, int *flag)
{
    *flag = turndir2(*s, m, o, a, b, ux, uy);
    return 0;
}

int tangentsolve(const int *lo, const int *hi, float *tx, float *ty, const float *work)
{
    float *TX = tx - 1, *TY = ty - 1;
    const float *W = work - 1;
    for (int i = *hi; i >= *lo; --i) {
        // The row above needs the solved vector at its true length, so it is saved before the
        // entry is normalised.
        const float vx = TX[i], vy = TY[i];
        normalise(TX[i], TY[i]);
        if (i - 1 >= *lo) {
            TX[i - 1] -= vx * W[i - 1];
            TY[i - 1] -= vy * W[i - 1];
        }
    }
    return 0;
}

int closedtangents(const int *first, const int *last, const float *x, const float *y, float *tx,
                   float *ty, float *work, float *clen)
{
    const int f = *first, n = *last - *first;
    if (n < 1)
        return 0;
    // Tested before the first write, and needed because the solver's vectors have exactly this
    // many entries.
    if (n > kClosedTangentCapacity)
        return 17;
    ClosedSolver &solver = closedSolver();
    double *diag = solver.diag.data(), *upper = solver.upper.data(), *yx = solver.yx.data(),
           *yy = solver.yy.data(), *z = solver.z.data(), *lower = solver.lower.data();
    const float *X = x - 1, *Y = y - 1;
    float *TX = tx - 1, *TY = ty - 1, *W = work - 1, *L = clen - 1;
    // Chord k of the cycle runs from point f + k to f + k + 1; k = n - 1
    // closes on the repeated start.
    auto chord = [&](int k, float &len, float &dx, float &dy) {
        dirlen2(&X[f + k], &Y[f + k], &X[f + k + 1], &Y[f + k + 1], &len, &dx, &dy);
    };
    for (int k = 0; k < n; ++k) {
        float len, dx, dy, plen, pdx, pdy;
        chord(k, len, dx, dy);
        // The chord before chord 0 is the closing one: with n = 4, k = 0 gives 3.
        chord((k + n - 1) % n, plen, pdx, pdy);
        L[f + k] = len;
        const double wi = chordWeight(len), wp = chordWeight(plen);
        lower[k] = wp;
        upper[k] = wi;
        diag[k] = 2 * (wi + wp);
        // A unit chord times its weight is the coordinate difference over the squared length, the
        // form in which the continuity of the second derivative uses it.
        yx[k] = 3 * (wp * pdx + wi * dx);
        yy[k] = 3 * (wp * pdy + wi * dy);
    }
    if (n == 1) {
        // The only chord is its own neighbour, and the missing division by the diagonal does not
        // matter, as the vector is normalised below.
        TX[f] = float(yx[0]);
        TY[f] = float(yy[0]);
    } else if (n == 2) {
        // Both couplings of a two-point cycle reach the same neighbour.
        const double a = diag[0], b = lower[0] + upper[0];
        const double c = lower[1] + upper[1], d = diag[1];
        // With S the sum of both weights, a and d are 2S and b and c are S, so det is 3S * S: two
        // chords of length 10 give S = 0.2 and det = 0.12.
        const double det = a * d - b * c;
        if (det != 0) {
            TX[f] = float((yx[0] * d - b * yx[1]) / det);
            TY[f] = float((yy[0] * d - b * yy[1]) / det);
            TX[f + 1] = float((a * yx[1] - c * yx[0]) / det);
            TY[f + 1] = float((a * yy[1] - c * yy[0]) / det);
        }
    } else {
        cyclictridiagonal(n, lower, diag, upper, yx, yy, z);
        for (int k = 0; k < n; ++k) {
            TX[f + k] = float(yx[k]);
            TY[f + k] = float(yy[k]);
            // diag holds the pivots of the elimination here, no longer 2 * (wi + wp).
            W[f + k] = float(upper[k] / diag[k]);
        }
    }
    TX[f + n] = TX[f];
    TY[f + n] = TY[f];
    for (int i = f; i <= f + n; ++i)
        normalise(TX[i], TY[i]);
    return 0;
}

namespace {

void smoothRun(int F, int E, const int16_t *types, float *tx, float *ty, float *work, float *tmpx,
               float *tmpy, RunChords &chords)
{
    const int C = F + E;
    const int16_t *T = types - 1;
    float *TX = tx - 1, *TY = ty - 1, *W = work - 1, *MX = tmpx - 1, *MY = tmpy - 1;
    for (int p = F; p <= E; ++p) {
        MX[p] = TX[p];
        MY[p] = TY[p];
    }
    smoothPass<false>(F, E, TX, TY, MX, MY, T, W, chords);
    MX[E] = TX[E];
    MY[E] = TY[E];
    // Reverses and negates the tangents in place. Stopping at C / 2 swaps each pair once; in a run
    // 1..5 the middle point 3 meets itself and is just negated.
    for (int p = F; p <= C / 2; ++p) {
        const float ax = TX[p], ay = TY[p];
        TX[p] = -TX[C - p];
        TY[p] = -TY[C - p];
        TX[C - p] = -ax;
        TY[C - p] = -ay;
    }
    chords.c = C;
    // No types and no work array here: this pass ends at the run's first point, where T[last] and
    // the stored corner tangent would belong to the wrong end.
    smoothPass<true>(F, E, TX, TY, nullptr, nullptr, nullptr, W, chords);
    for (int p = F; p <= E; ++p) {
        // The backward result for point p sits at C - p and points the other way, so subtracting
        // it adds the two directions.
        float vx = MX[p] - TX[C - p], vy = MY[p] - TY[C - p];
        const float len = std::sqrt(vx * vx + vy * vy);
        if (len > 0) {
            vx /= len;
            vy /= len;
        } else {
            // The two passes gave opposite directions that cancel; a fixed unit vector avoids a
            // division by 0.
            vx = 0;
            vy = 1;
        }
        MX[p] = vx;
        MY[p] = vy;
    }
    for (int p = F; p <= E; ++p) {
        TX[p] = MX[p];
        TY[p] = MY[p];
    }
    if (T[E] != 14 && E - 2 >= 1) {
        W[E - 2] = TX[E];
        W[E - 1] = TY[E];
    }
}

} // namespace

int tangentsmooth(const int *first, const int *last, const int16_t *types, const float *x,
                  const float *y, float *tx, float *ty, float *work, float *tmpx, float *tmpy)
{
    const int F = *first, E = *last;
    if (E <= F)
        return 0;
    RunChords &chords = gChords;
    chords.take(F, E, x - 1, y - 1);
    smoothRun(F, E, types, tx, ty, work, tmpx, tmpy, chords);
    return 0;
}

int splinetangents2(int first, int last, int cfirst, int clast, const int16_t *types,
                    const float *x, const float *y, float *tx, float *ty, float *work, float *cdx,
                    float *cdy, float *clen)
{
    if (last <= first)
        return 0;
    const int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1;
    float *TX = tx - 1, *TY = ty - 1, *W = work - 1, *CX = cdx - 1, *CY = cdy - 1, *L = clen - 1;
    // Only a run from a start point to a curve point at the very same coordinates is solved as a
    // cycle; a contour closing on a corner goes the open way.
    const bool closed = X[last] == X[first] && Y[last] == Y[first] && T[last] == 14 && T[first] == 12;
    if (closed) {
        if (closedtangents(&first, &last, x, y, tx, ty, work, clen) != 0)
            return 17;
    } else {
        chords2(&first, &last, &cfirst, &clast, types, x, y, cdx, cdy, clen);
        auto w = [&](int i) { return chordWeight(L[i]); };
        int lo = first + 1;
        // W[i] and TX[i] hold the eliminated row t(i) + W[i] * t(i + 1) = TX[i]. A factor of 0
        // makes the start tangent a given value, and lo = first + 1 keeps the solve from touching
        // it; a start of type 14 uses what TX[first] already contains.
        W[first] = 0;
        if (T[first] == 15) {
            const int c = first > cfirst ? first - 1 : first;
            TX[first] = CX[c];
            TY[first] = CY[c];
        } else if (T[first] != 14) {
            // Free start: t(first) + 0.5 * t(first + 1) = 1.5 * chord, the condition of no
            // curvature at the end. This tangent is an unknown too, hence lo = first.
            W[first] = 0.5f;
            TX[first] = 1.5f * CX[first];
            TY[first] = 1.5f * CY[first];
            lo = first;
        }
        float wp = w(first);
        for (int i = first + 1; i <= last - 1; ++i) {
            const int p = i - 1;
            const float wi = w(i);
            // The pivot stays positive, as W[p] never exceeds 0.5. With chords of length 10 after
            // a free start, m is 1 / (0.4 - 0.05) = 2.857 and W[i] 0.286.
            const float m = 1.0f / (2 * wi + 2 * wp - W[p] * wp);
            W[i] = wi * m;
            TX[i] = (3 * wp * CX[p] + 3 * wi * CX[i] - TX[p] * wp) * m;
            TY[i] = (3 * wp * CY[p] + 3 * wi * CY[i] - TY[p] * wp) * m;
            wp = wi;
        }
        // The end condition; with no curve point between the ends it acts
        // on the start row itself.
        const int i = last - 1;
        // Type 14 with the contour going on means that TX[last] is taken as it stands; last !=
        // clast has to come before the look at T[last + 1].
        const bool endGiven =
            T[last] == 15 || (T[last] == 14 && last != clast && T[last + 1] > 12);
        int hi = last;
        if (endGiven) {
            if (T[last] == 15) {
                TX[last] = CX[last];
                TY[last] = CY[last];
            }
            // The known end tangent moves to the right-hand side of the last open row, so the
            // solve can begin at last - 1.
            TX[i] -= TX[last] * W[i];
            TY[i] -= TY[last] * W[i];
            hi = i;
        } else {
            // Free end: the mirror of the free start, t(i) + 2 * t(last) = 3 * chord, with row i
            // put in for t(i).
            TX[last] = (3 * CX[i] - TX[i]) / (2 - W[i]);
            TY[last] = (3 * CY[i] - TY[i]) / (2 - W[i]);
        }
        tangentsolve(&lo, &hi, tx, ty, work);
    }
    // Must wait until the solve is done, because tangentsolve still reads the factor in W[last -
    // 1].
    if (T[last] == 13 && last - 2 >= 1) {
        W[last - 2] = TX[last];
        W[last - 1] = TY[last];
    }
    // The smoothing uses the chord arrays as its scratch: an open run's
    // chords, already there, are kept aside and put back (as chords2 would
    // write them again), a closed run's are taken afresh.
    RunChords &chords = gChords;
    if (closed) {
        chords.take(first, last, X, Y);
        smoothRun(first, last, types, tx, ty, work, cdx, cdy, chords);
        // closedtangents fills only the lengths, with 0 for chords under 0.1; this writes the
        // directions over the scratch values and the plain lengths.
        chords2(&first, &last, &cfirst, &clast, types, x, y, cdx, cdy, clen);
    } else {
        chords.copy(first, last, CX, CY, L);
        // The smoothing's scratch covers last as well, one entry more than the run has chords, so
        // the chord leaving a tangent point there is saved apart.
        const float endx = CX[last], endy = CY[last];
        smoothRun(first, last, types, tx, ty, work, cdx, cdy, chords);
        std::copy(chords.cx.begin(), chords.cx.end(), CX + first);
        std::copy(chords.cy.begin(), chords.cy.end(), CY + first);
        if (T[last] == 15) {
            CX[last] = endx;
            CY[last] = endy;
        }
    }
    if (T[last] == 13 && (last == clast || T[last + 1] < 13) && X[last] == X[first] &&
        Y[last] == Y[first]) {
        // A corner that closes the contour gets the tangent leaving the start; the arriving one
        // was put into the work array by smoothRun, so this has to follow it.
        TX[last] = TX[cfirst];
        TY[last] = TY[cfirst];
    }
    return 0;
}
