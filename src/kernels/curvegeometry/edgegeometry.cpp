#include "edgegeometry.h"

#include "curvetangents.h"
#include "rungeometry.h"

#include <cmath>

namespace {

const uint32_t kCurve = kStemCurvePoint;

// The most chords of one resampled edge, and of one closed contour that the
// cyclic solver holds.
const int kEdgeChords = 100;
const int kMaxSamples = 9;
const int kClosedCapacity = 8192;

uint32_t flagsOf(const StemPointPart *table, int i)
{
    return uint32_t(table->flags[i - 1]);
}

double weightOf(double len)
{
    return len >= 0.1 ? 1.0 / len : 1.0;
}

// Normalised in place; false, vector untouched, for a zero one.
bool normalise(double &x, double &y)
{
    const double len = std::sqrt(x * x + y * y);
    if (!(len > 0))
        return false;
    x /= len;
    y /= len;
    return true;
}

// Cyclic solver storage, one entry per chord of a closed contour.
double gLower[kClosedCapacity], gDiag[kClosedCapacity], gUpper[kClosedCapacity];
double gRx[kClosedCapacity], gRy[kClosedCapacity], gZ[kClosedCapacity];

// turndir_d's turn, inline in the smoothing passes, which call it for
// every chord that keeps its sense.
inline int turnTowards(int16_t s, double m, double o, double a, double b, double *ux, double *uy)
{
    const double f = 0.7 * s;
    const double p = f * (m - o), q = f * (a - b);
    double w = 0.7 * (p + q);
    const double v = f * w;
    if (v < 0) {
        if (v > -0.01)
            return STEM_NOT_TURNED;
        if (v < f * p)
            w = p;
    } else if (v >= 0) {
        if (v < 0.01)
            return STEM_NOT_TURNED;
        if (f * q < v)
            w = q;
    } else {
        return STEM_NOT_TURNED;
    }
    // A sine beyond one would turn the vector into no numbers.
    if (w > 1)
        w = 1;
    else if (w < -1)
        w = -1;
    const double k = std::sqrt(1 - w * w);
    const double nx = k * *ux - w * *uy, ny = k * *uy + w * *ux;
    *ux = nx;
    *uy = ny;
    return STEM_TURNED;
}

// One smoothing pass over the chords p -> p + 1 of entries first..last
// (read through at(p) as a point index), turning and straightening the
// working tangents. A corner at the chord's end brings its stored arrival
// tangent when stored is given. Chords of at least 1 unit whose direction
// is in known (stemedgedir's, at the chord's first point, with its length)
// are taken from there: the same differences, root and quotients, negated
// for a pass over the run reversed, where the chord runs the other way.
template <typename At>
void smoothPass(const StemPointPart *table, int first, int last, At at, double *tx, double *ty,
                const double *stored, const double *knownX, const double *knownY, const double *knownLen)
{
    auto chordOf = [&](int p, double &cx, double &cy) {
        const int a = at(p) - 1, b = at(p + 1) - 1;
        if (knownLen) {
            const int from = a < b ? a : b;
            if (knownLen[from] >= 1) {
                cx = a < b ? knownX[from] : -knownX[from];
                cy = a < b ? knownY[from] : -knownY[from];
                return;
            }
        }
        cx = table->x[b] - table->x[a];
        cy = table->y[b] - table->y[a];
        const double len = std::sqrt(cx * cx + cy * cy);
        if (len == 0) {
            cx = 1;
            cy = 0;
        } else {
            cx /= len;
            cy /= len;
        }
    };
    auto endTangent = [&](int p, double &bx, double &by) {
        const int q = p + 1;
        if (stored && (flagsOf(table, q) & kStemStoredTangent) && q - 2 >= 1) {
            bx = stored[q - 3];
            by = stored[q - 2];
        } else {
            bx = tx[q - 1];
            by = ty[q - 1];
        }
    };
    double cx, cy, bx, by, m, o, c1, c2;
    chordOf(first, cx, cy);
    endTangent(first, bx, by);
    int e = sidetest_d(cx, cy, tx[first - 1], ty[first - 1], bx, by, &m, &o, &c1, &c2);
    for (int p = first + 1; p <= last - 1; ++p) {
        // The last chord's test only serves a chord before it that keeps
        // its sense, and its test after a turn nothing.
        if (p == last - 1 && e == STEM_NO_ARC)
            break;
        double a, b;
        chordOf(p, cx, cy);
        endTangent(p, bx, by);
        int d = sidetest_d(cx, cy, tx[p - 1], ty[p - 1], bx, by, &a, &b, &c1, &c2);
        if (e != STEM_NO_ARC && d == STEM_NO_ARC) {
            tx[p - 1] = tx[p] = cx;
            ty[p - 1] = ty[p] = cy;
        } else if (e != STEM_NO_ARC && e == d) {
            const int16_t sense = e == STEM_CLOCKWISE ? -1 : 1;
            if (turnTowards(sense, m, o, a, b, &tx[p - 1], &ty[p - 1]) == STEM_TURNED && p < last - 1)
                d = sidetest_d(cx, cy, tx[p - 1], ty[p - 1], bx, by, &a, &b, &c1, &c2);
        }
        e = d;
        m = a;
        o = b;
    }
}

// The samples of one edge from point from to point to into ox, oy.
void resampleEdge(const int16_t *types, const float *x, const float *y, const float *tx,
                  const float *ty, const float *work, const float *cdx, const float *cdy,
                  const float *clen, int lo, int hi, int from, int to, const float *len,
                  float *ox, float *oy, int nsub, RunArcMemo *memo = nullptr)
{
    const int chords = to > from ? to - from : from - to;
    const int low = from < to ? from : to;
    ox[0] = x[from - 1];
    oy[0] = y[from - 1];
    ox[nsub + 1] = x[to - 1];
    oy[nsub + 1] = y[to - 1];
    if (chords == 0) {
        for (int k = 1; k <= nsub; ++k) {
            ox[k] = ox[0];
            oy[k] = oy[0];
        }
        return;
    }
    float total = 0;
    for (int j = 0; j < chords; ++j)
        total += len[j];
    float fractions[kEdgeChords];
    const bool even = chordfractions(len, chords, total, fractions);
    const float step = 1.0f / float(nsub + 1);
    float f = 0;
    for (int k = 1; k <= nsub; ++k) {
        f += step;
        int j = 0;
        while (j < chords - 1 && !(fractions[j] >= f))
            ++j;
        const float share = even ? 1.0f / float(chords) : len[j] / total;
        const float t = 1 - (fractions[j] - f) / share;
        const int chord = low + j;
        const int slot = from < to ? k : nsub + 1 - k;
        float px, py, ptx, pty;
        arcpoints_kept(memo, &chord, &lo, &hi, &t, types, x, y, tx, ty, work, cdx, cdy, clen, &px, &py,
                       &pty, &ptx);
        ox[slot] = px;
        oy[slot] = py;
    }
}

int chordCount(int a, int b)
{
    return a > b ? a - b : b - a;
}

} // namespace

// The smoothing's runs are a few points long: its loops vectorised spend more
// on their overlap tests and remainders than they save (the same results:
// the lanes round as the scalar operations do).
#if defined(__GNUC__) && !defined(__clang__)
#define SCALAR_LOOPS __attribute__((optimize("no-tree-vectorize")))
#else
#define SCALAR_LOOPS
#endif

int stemedgedir(const StemPointPart *table, const int *range, const int *crange, double *dx,
                double *dy, double *len)
{
    const int first = range[0], last = range[1], cfirst = crange[0], clast = crange[1];
    int start = first;
    if ((flagsOf(table, first) & kStemTangentPoint) && first > cfirst)
        --start;
    // dlinefit's unit vector and length, inline: the runs' solves take it
    // for every chord.
    auto chord = [&](int i, int j) {
        const double cx = table->x[j - 1] - table->x[i - 1], cy = table->y[j - 1] - table->y[i - 1];
        const double d = std::sqrt(cx * cx + cy * cy);
        if (!(d >= 1.0)) {
            len[i - 1] = 0;
            dx[i - 1] = 1;
            dy[i - 1] = 0;
        } else {
            len[i - 1] = d;
            dx[i - 1] = cx / d;
            dy[i - 1] = cy / d;
        }
    };
    for (int i = start; i < last; ++i)
        chord(i, i + 1);
    if (flagsOf(table, last) & kStemTangentPoint) {
        const bool wraps = last == clast || (flagsOf(table, last + 1) & kStemContourStart);
        chord(last, wraps ? cfirst + 1 : last + 1);
    }
    return 0;
}

int closedtangents_d(const int *first, const int *last, const double *x, const double *y,
                     double *tx, double *ty, double *w1, double *w2)
{
    const int f = *first, n = *last - *first;
    if (n < 1)
        return 0;
    if (n > kClosedCapacity)
        return 17;
    // Chord k of the cycle runs from point f + k to f + k + 1; k = n - 1
    // closes on the repeated start.
    auto chord = [&](int k, double &l, double &cx, double &cy) {
        const int a = f + k - 1;
        stempairdist(&x[a], &y[a], &x[a + 1], &y[a + 1], &l, &cx, &cy);
    };
    for (int k = 0; k < n; ++k) {
        double l, cx, cy, pl, pcx, pcy;
        chord(k, l, cx, cy);
        chord((k + n - 1) % n, pl, pcx, pcy);
        w2[f + k - 1] = l;
        const double wi = weightOf(l), wp = weightOf(pl);
        gLower[k] = wp;
        gUpper[k] = wi;
        gDiag[k] = 2 * (wi + wp);
        gRx[k] = 3 * (wp * pcx + wi * cx);
        gRy[k] = 3 * (wp * pcy + wi * cy);
    }
    double *TX = tx + f - 1, *TY = ty + f - 1;
    if (n == 1) {
        TX[0] = gRx[0];
        TY[0] = gRy[0];
    } else if (n == 2) {
        // Both couplings of a two-point cycle reach the same neighbour.
        const double a = gDiag[0], b = gLower[0] + gUpper[0];
        const double c = gLower[1] + gUpper[1], d = gDiag[1];
        const double det = a * d - b * c;
        if (det != 0) {
            TX[0] = (gRx[0] * d - b * gRx[1]) / det;
            TY[0] = (gRy[0] * d - b * gRy[1]) / det;
            TX[1] = (a * gRx[1] - c * gRx[0]) / det;
            TY[1] = (a * gRy[1] - c * gRy[0]) / det;
        }
    } else {
        cyclictridiagonal(n, gLower, gDiag, gUpper, gRx, gRy, gZ);
        for (int k = 0; k < n; ++k) {
            TX[k] = gRx[k];
            TY[k] = gRy[k];
            w1[f + k - 1] = gUpper[k] / gDiag[k];
        }
    }
    TX[n] = TX[0];
    TY[n] = TY[0];
    for (int k = 0; k <= n; ++k)
        normalise(TX[k], TY[k]);
    return 0;
}

SCALAR_LOOPS int tangentsmooth_work_d(const StemPointPart *table, const int *range, double *tx, double *ty,
                                      double *stored, double *workx, double *worky, const double *cdx,
                                      const double *cdy, const double *clen)
{
    if (!cdx || !cdy)
        clen = nullptr;
    const int F = range[0], E = range[1], C = F + E;
    if (E <= F)
        return 0;
    // The forward pass stays in tx, ty; the backward one runs on the run
    // reversed and turned round in workx, worky, and the two meet in tx, ty.
    smoothPass(table, F, E, [](int p) { return p; }, tx, ty, stored, cdx, cdy, clen);
    for (int p = F; p <= E; ++p) {
        workx[p - 1] = -tx[C - p - 1];
        worky[p - 1] = -ty[C - p - 1];
    }
    smoothPass(table, F, E, [C](int p) { return C - p; }, workx, worky, nullptr, cdx, cdy, clen);
    for (int p = F; p <= E; ++p) {
        double vx = tx[p - 1] - workx[C - p - 1], vy = ty[p - 1] - worky[C - p - 1];
        if (!normalise(vx, vy)) {
            vx = 0;
            vy = 1;
        }
        tx[p - 1] = vx;
        ty[p - 1] = vy;
    }
    if (!(flagsOf(table, E) & kCurve) && E - 2 >= 1) {
        stored[E - 3] = tx[E - 1];
        stored[E - 2] = ty[E - 1];
    }
    return 0;
}

SCALAR_LOOPS int tangentsmooth_d(const StemPointPart *table, const int *range, double *tx, double *ty,
                                 double *stored, double *outx, double *outy, const double *cdx, const double *cdy,
                                 const double *clen)
{
    if (range[1] <= range[0])
        return 0;
    tangentsmooth_work_d(table, range, tx, ty, stored, outx, outy, cdx, cdy, clen);
    for (int p = range[0]; p <= range[1]; ++p) {
        outx[p - 1] = tx[p - 1];
        outy[p - 1] = ty[p - 1];
    }
    return 0;
}

int sidetest_d(double cx, double cy, double ax, double ay, double bx, double by, double *s1,
               double *s2, double *c1, double *c2)
{
    const double p = cx * ay - cy * ax, q = cx * by - cy * bx;
    *s1 = std::fabs(p);
    *s2 = std::fabs(q);
    *c1 = cx * ax + cy * ay;
    *c2 = cx * bx + cy * by;
    // Written so that NaN input fails every test.
    if (!(p * q <= 0) || !(*s1 >= 0.0015 && *s2 >= 0.0015) || !(*c1 >= 0.1 && *c2 >= 0.1))
        return STEM_NO_ARC;
    return p > 0 ? STEM_CLOCKWISE : STEM_COUNTERCLOCKWISE;
}

int turndir_d(int16_t s, double m, double o, double a, double b, double *ux, double *uy)
{
    return turnTowards(s, m, o, a, b, ux, uy);
}

int contourspan(const int16_t *types, const int *n, const int *i, int *first, int *last,
                int *flag)
{
    const int count = *n, k = *i;
    auto isStart = [&](int p) { return types[p - 1] % 100 == 12; };
    *first = *last = 0;
    *flag = 1;
    if (k < 1 || k > count)
        return 0;
    int start = k;
    while (start >= 1 && !isStart(start))
        --start;
    if (start < 1)
        return 0;
    int end = k + 1;
    while (end <= count && !isStart(end))
        ++end;
    *first = start;
    *last = end - 1;
    *flag = 0;
    return 0;
}

int edgeresample(const int16_t *types, const float *x, const float *y, const float *tx,
                 const float *ty, const float *work, const float *cdx, const float *cdy,
                 const float *clen, const int *a1, const int *a2, const int *b1, const int *b2,
                 const int *i1, const int *i2, const int *j1, const int *j2, const float *lenA,
                 const float *lenB, float *xa, float *ya, float *xb, float *yb, const int *nsub,
                 int *flag)
{
    // The fraction buffers hold 100 chords and the outputs 11 entries.
    if (chordCount(*i1, *i2) > kEdgeChords || chordCount(*j1, *j2) > kEdgeChords || *nsub < 0
        || *nsub > kMaxSamples) {
        *flag = 1;
        return 0;
    }
    *flag = 0;
    resampleEdge(types, x, y, tx, ty, work, cdx, cdy, clen, *a1, *a2, *i1, *i2, lenA, xa, ya,
                 *nsub);
    resampleEdge(types, x, y, tx, ty, work, cdx, cdy, clen, *b1, *b2, *j1, *j2, lenB, xb, yb,
                 *nsub);
    return 0;
}

int edgeresample_one(const int16_t *types, const float *x, const float *y, const float *tx,
                     const float *ty, const float *work, const float *cdx, const float *cdy,
                     const float *clen, const int *a1, const int *a2, const int *i1, const int *i2,
                     const float *len, float *xo, float *yo, const int *nsub, int *flag, RunArcMemo *memo)
{
    if (chordCount(*i1, *i2) > kEdgeChords || *nsub < 0 || *nsub > kMaxSamples) {
        *flag = 1;
        return 0;
    }
    *flag = 0;
    resampleEdge(types, x, y, tx, ty, work, cdx, cdy, clen, *a1, *a2, *i1, *i2, len, xo, yo, *nsub, memo);
    return 0;
}
