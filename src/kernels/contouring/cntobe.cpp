/*
 * Turns ZR contours into BE contours of lines and cubics. cn_to_be finds each contour's point
 * range and hands it to cn_contour_to_be, which copies the straight points, cuts each curve run
 * into pieces and samples a piece into the g_ arrays. cn_fit_run then covers the samples with
 * cubics from cn_fit_lsq, or from cn_fit_single once a single interval is left. Both append
 * through Out to the same output arrays and count, and status 17 ends the conversion. The arrays
 * in w carry tangents from splinetangents2 through the cutting to biarcsample2, so these steps
 * must keep their order.
 */
#include "cntobe.h"

#include "cubictangents.h"
#include "biarcsampling.h"
#include "cnprepare.h"
#include "curvetangents.h"
#include "raycut.h"
#include "rwbgeometry.h"
#include "stemservices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Samples of the current piece only, 0..a: each curved piece overwrites them, so they must be
// fitted before the next one is sampled.
float g_sx[kCnPieceSamples + 1], g_sy[kCnPieceSamples + 1], g_stx[kCnPieceSamples + 1],
    g_sty[kCnPieceSamples + 1], g_sl[kCnPieceSamples + 1];
int g_tags[kCnPieceSamples + 1];

int sgn(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// True only when bezstartangle's sum for the cubic px, py is surely 0.001
// or more in size, found without its hundred atan2 calls. The tangents are
// made as beztangent makes them; when each turns from the one before by
// less than a right angle (dot > 0) and all the same way (the cross
// products' signs are exact in double), the summed turn is at least the
// angle between the first and the last tangent, and differs from the float
// sum by under 2e-3 (100 terms of a few units in the last place, partial
// sums below 157). Anything else, or tangents too short to trust, is left
// to the exact sum.
bool surelyTurns(const float *px, const float *py)
{
    float vx[101], vy[101];
    cubictangentsamples(px, py, vx, vy);
    double size = 0;
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(px[k]) || !std::isfinite(py[k]))
            return false;
        // The largest coordinate distance from the start point makes the length limit below follow
        // the size of the cubic.
        size = std::max({size, std::fabs(double(px[k]) - px[0]), std::fabs(double(py[k]) - py[0])});
    }
    const double shortest = 1e-3 * size;
    int sense = 0;
    for (int k = 0; k <= 100; ++k) {
        const double x = vx[k], y = vy[k];
        // Negated so that NaN fails too. A cubic shrunk to one point has size 0 and tangents of 0,
        // and 0 > 0 leaves it undecided.
        if (!(std::fabs(x) + std::fabs(y) > shortest))
            return false;
        if (k == 0)
            continue;
        const double x0 = vx[k - 1], y0 = vy[k - 1];
        if (!(x0 * x + y0 * y > 0))
            return false;
        const double c = x0 * y - y0 * x;
        const int cs = c > 0 ? 1 : c < 0 ? -1 : 0;
        // A zero cross product neither sets nor clears the sense, so a straight stretch inside a
        // bend does no harm.
        if (cs != 0 && sense != 0 && cs != sense)
            return false;
        if (cs != 0)
            sense = cs;
    }
    const double x0 = vx[0], y0 = vy[0], x1 = vx[100], y1 = vy[100];
    // atan2 gives the turn less whole circles, which is never larger than the real one: a turn of
    // 270 degrees shows as 90. The limit 0.01 stays clear of 0.001 plus the 2e-3 the float sum may
    // differ by.
    return std::fabs(std::atan2(x0 * y1 - y0 * x1, x0 * x1 + y0 * y1)) >= 0.01;
}

// Appends points to the caller's arrays, multiplied by scale. It holds a pointer to the shared
// count, so the Out of cn_fit_run continues where that of cn_contour_to_be stopped.
struct Out {
    int16_t *t;
    float *x, *y;
    int *tags;
    int *count;
    int cap;
    float scale;
    bool put(int type, float px, float py, int tag)
    {
        // A full output is left as it is; the callers turn false into status 17.
        if (*count >= cap)
            return false;
        t[*count] = int16_t(type);
        x[*count] = px * scale;
        y[*count] = py * scale;
        tags[*count] = tag;
        ++*count;
        return true;
    }
};

// Puts a nearly axis-parallel unit tangent exactly on the axis, within about 2.6 degrees: (0.9995,
// 0.0316) becomes (1, 0).
void snap(float *tx, float *ty)
{
    if (std::fabs(*tx) > 0.999f) {
        *tx = *tx > 0 ? 1.0f : -1.0f;
        *ty = 0;
    } else if (std::fabs(*ty) > 0.999f) {
        *ty = *ty > 0 ? 1.0f : -1.0f;
        *tx = 0;
    }
}

} // namespace

bool cn_surely_turns(const float *px, const float *py)
{
    return surelyTurns(px, py);
}

// With lo 1 and hi 5 the forward walk is 2, 3, 4, 5, 2 and the backward one 5, 4, 3, 2, 5: the
// shared point is reported as hi. An index outside the range or an unknown dir also gives hi.
int nextind3(int lo, int hi, int dir, int a)
{
    if (a < lo || a > hi)
        return hi;
    if (lo == hi)
        return lo;
    if (dir == 1)
        return a == lo || a == hi ? lo + 1 : a + 1;
    if (dir == -1) {
        if (a == lo || a == hi)
            return hi - 1;
        return a == lo + 1 ? hi : a - 1;
    }
    return hi;
}

int nint_store(const float *value, float *target)
{
    *target = std::round(*value);
    return 0;
}

// On 1 the controls are left untouched, and cn_fit_run writes the end point alone.
int cn_fit_single(const float *sx, const float *sy, const float *ax, const float *ay,
                  const float *bx, const float *by, float *c1x, float *c1y, float *c2x,
                  float *c2y)
{
    const int one = 1;
    float mx, my, f;
    if (!raycut(&one, sx, sy, ax, ay, bx, by, &mx, &my, &f))
        return 1;
    const float vx = mx - sx[0], vy = my - sy[0], ex = sx[1] - sx[0], ey = sy[1] - sy[0];
    bezhandles(&sx[0], &sy[0], &vx, &vy, &f, &ex, &ey, c1x, c1y, c2x, c2y);
    return 0;
}

int cn_fit_lsq(const int *n, const float *sx, const float *sy, const float *ax, const float *ay,
               const float *bx, const float *by, float *c1x, float *c1y, float *c2x, float *c2y,
               const float *tol, const float *scale, float *err)
{
    // A sharpness above 0.75 comes only from opposite end tangents, which
    // give no apex: the run is split, not straightened.
    float tx = 0, ty = 0, f = 0, dev = 0;
    fitbezier(n, sx, sy, ax, ay, bx, by, &tx, &ty, &f, &dev);
    // Written as a negation so that NaN counts as straight too. An err of -1 passes the caller's
    // tolerance test and is then read as a line.
    if (!(f > 0)) {
        *err = -1;
        return 0;
    }
    if (f > 0.75f) {
        *err = *tol + 1;
        return 0;
    }
    *err = dev;
    // The controls are not set here; err above tol makes cn_fit_run try a shorter run.
    if (dev > *tol)
        return 0;
    const float vx = tx - sx[0], vy = ty - sy[0], ex = sx[*n] - sx[0], ey = sy[*n] - sy[0];
    bezhandles(&sx[0], &sy[0], &vx, &vy, &f, &ex, &ey, c1x, c1y, c2x, c2y);
    // The cubic as it will be stored: scaled and whole.
    float px[4] = {sx[0], *c1x, *c2x, sx[*n]}, py[4] = {sy[0], *c1y, *c2y, sy[*n]};
    // The straightness tests must see the rounded points: with scale 1 and a chord along x from 0,
    // a control at (400, 0.4) becomes (400, 0) and no longer bends anything.
    for (int k = 0; k < 4; ++k) {
        px[k] = std::round(px[k] * *scale);
        py[k] = std::round(py[k] * *scale);
    }
    float cl, cux, cuy;
    dirlen(&px[0], &py[0], &px[3], &py[3], &cl, &cux, &cuy);
    // Compares the sine of the angle between the chord and the line from the start to control k. A
    // control at (400, 1) over a level chord gives 0.0025 and is off it; a control on the start
    // point counts as on the chord.
    auto offChord = [&](int k) {
        const float dx = px[k] - px[0], dy = py[k] - py[0], l = std::sqrt(dx * dx + dy * dy);
        return l > 0 && std::fabs((cux * dy - cuy * dx) / l) >= 0.001f;
    };
    // The cheap test can only prove a turn, so its false still needs the exact sum.
    auto flat = [&] {
        if (surelyTurns(px, py))
            return false;
        const int one = 1;
        float turn = 0;
        bezstartangle(px, py, &one, &turn);
        return std::fabs(turn) < 0.001f;
    };
    // The turn is worked out only when a control is off the chord. Either finding overrides a good
    // fit, and the controls are then ignored.
    if ((!offChord(1) && !offChord(2)) || flat())
        *err = -1;
    return 0;
}

int cn_fit_run(const int *a, const float *scale, const float *tol, const float *sx,
               const float *sy, const float *stx, const float *sty, const int *stags,
               int *written, int16_t *otypes, float *ox, float *oy, int *tags, int *count,
               const int *capacity, int *status)
{
    Out out{otypes, ox, oy, tags, count, *capacity, *scale};
    *written = 0;
    // c is the sample the next cubic starts from, e the end being tried, and k the number of parts
    // the rest c..a is divided into.
    int c = 0, e = *a, k = 1;
    while (c < *a) {
        float c1x = 0, c1y = 0, c2x = 0, c2y = 0, err = -1;
        bool straight;
        if (e - c == 1) {
            straight = cn_fit_single(&sx[c], &sy[c], &stx[c], &sty[c], &stx[e], &sty[e], &c1x,
                                     &c1y, &c2x, &c2y)
                       != 0;
        } else {
            const int m = e - c;
            cn_fit_lsq(&m, &sx[c], &sy[c], &stx[c], &sty[c], &stx[e], &sty[e], &c1x, &c1y, &c2x,
                       &c2y, tol, scale, &err);
            // Each failure divides the rest into one part more. From 0 with a = 20 the ends tried
            // are 20, 10, 7 and 5; the next would be 4, but k = 5 is no longer below that length,
            // so e drops to 1. A single interval is accepted without a tolerance test, which ends
            // the search.
            if (err > *tol) {
                ++k;
                e = c + int(std::lround(float(*a - c) / float(k)));
                if (k >= e - c)
                    e = c + 1;
                if (e <= c)
                    e = c + 1;
                continue;
            }
            straight = err < 0;
        }
        if (!straight) {
            if (!out.put(14, c1x, c1y, -1) || !out.put(14, c2x, c2y, -1)) {
                *status = 17;
                return 0;
            }
            *written += 2;
        }
        if (!out.put(15, sx[e], sy[e], stags[e])) {
            *status = 17;
            return 0;
        }
        ++*written;
        if (e >= *a)
            break;
        // The next cubic starts where this one ended and first tries the whole rest again.
        c = e;
        e = *a;
        k = 1;
    }
    return 0;
}

int cn_contour_to_be(const int *first, const int *last, const float *scale, int16_t *types,
                     const float *x, const float *y, int16_t *otypes, float *ox, float *oy,
                     int *ocount, const int *ocapacity, float *const *w, const float *tol,
                     int *status, int *tags)
{
    const int f = *first, l = *last;
    thread_local std::vector<int16_t> copy;
    copy.clear();
    try {
        copy.assign(types + f - 1, types + l);
    } catch (...) {
        std::printf("malloc failed , not enough memory\n");
    }
    // Asks the saved types, since the loop below turns node points into 14 in the array itself.
    auto marked = [&](int i) {
        return copy.empty() ? types[i - 1] == kCnNode : copy[size_t(i - f)] == kCnNode;
    };
    // Node points must read as 14 so that the run search and the tangents pass through them; the
    // closing point l keeps its type.
    for (int i = f; i < l; ++i)
        if (types[i - 1] == kCnNode)
            types[i - 1] = 14;
    // Shifted by one so that T, TX, TY, CX and CY take point numbers from 1, while x, y and types
    // are read at i - 1.
    const int16_t *T = types - 1;
    float *TX = w[0] - 1, *TY = w[1] - 1, *CX = w[3] - 1, *CY = w[4] - 1;
    Out out{otypes, ox, oy, tags, ocount, *ocapacity, *scale};
    for (int i = f; i <= l && *status == 0;) {
        if (T[i] != 14) {
            if (!out.put(T[i] == 12 ? 12 : 15, x[i - 1], y[i - 1], i)) {
                *status = 17;
                return 0;
            }
            ++i;
            continue;
        }
        // The run goes from the point before the first curve point, already written, to the next
        // point that is not 14, or to l at the latest.
        const int r0 = i - 1;
        int r1 = i;
        while (r1 < l && T[r1] == 14)
            ++r1;
        // The curve is the whole contour, so its two ends meet in one point and are treated like
        // inner cuts.
        const bool whole = r0 == f && r1 == l;
        if (splinetangents2(r0, r1, f, l, types, x, y, w[0], w[1], w[2], w[3], w[4], w[5]) != 0) {
            *status = 17;
            return 0;
        }
        int o = r0;
        while (o < r1) {
            int u = o, psense = 0;
            for (;;) {
                if (u > o) {
                    const int sx1 = sgn(CX[u - 1]), sx2 = sgn(CX[u]);
                    const int sy1 = sgn(CY[u - 1]), sy2 = sgn(CY[u]);
                    bool extremum = (sx1 * sx2 < 0) || (sy1 * sy2 < 0);
                    // Looks past one zero: with CX of 3, 0, -2 both neighbouring products are 0,
                    // but 3 and -2 still show the change. The look back stays inside the piece.
                    if (!extremum && u - 2 >= o
                        && ((sx1 == 0 && sgn(CX[u - 2]) * sx2 < 0)
                            || (sy1 == 0 && sgn(CY[u - 2]) * sy2 < 0)))
                        extremum = true;
                    if (extremum)
                        break;
                }
                int s = 0;
                biarcsense(u, types, x, y, w[0], w[1], w[2], w[3], w[4], w[5], &s);
                // An interval without a sense gets its CX, CY as tangent, which must happen before
                // biarcsample2 reads w[0] and w[1].
                if (s == 0) {
                    TX[u] = CX[u];
                    TY[u] = CY[u];
                }
                // A change of sense cuts the piece before interval u, except at the last interval
                // of the run, which stays with it. Zeros are passed over: 1, 0, -1 cuts at the
                // third.
                if (s != 0 && psense != 0 && s != psense && u + 1 < r1)
                    break;
                if (psense == 0)
                    psense = s;
                ++u;
                // Tested after the step, so a node point at o starts a piece without ending it at
                // once.
                if (u >= r1 || marked(u))
                    break;
            }
            if (u == o)
                u = o + 1;
            if (u - o == 1 && psense == 0) {
                if (!out.put(15, x[u - 1], y[u - 1], u)) {
                    *status = 17;
                    return 0;
                }
                o = u;
                continue;
            }
            const int a = 5 * (u - o);
            // Five steps per interval allow 102 intervals, a = 510; 103 would need 515.
            if (a > kCnPieceSamples - 1) {
                *status = 17;
                return 0;
            }
            biarcsample2(x, y, w[0], w[1], w[3], w[4], w[5], o, u, g_sx, g_sy, g_stx, g_sty, g_sl,
                         4);
            // Every fifth sample is a source point: with o = 7, sample 10 carries tag 9. The
            // samples between carry -1.
            for (int k = 0; k <= a; ++k)
                g_tags[k] = k % 5 == 0 ? o + k / 5 : -1;
            // Only ends inside the curve are snapped. Where the run meets a straight part, the
            // tangent keeps its direction.
            const bool startSplit = whole || o > r0;
            const bool endSplit = whole || u < r1;
            if (startSplit)
                snap(&g_stx[0], &g_sty[0]);
            if (endSplit)
                snap(&g_stx[a], &g_sty[a]);
            // Compared exactly; end tangents snapped to the same axis direction meet this as well.
            if (g_stx[0] == g_stx[a] && g_sty[0] == g_sty[a]) {
                if (!out.put(15, x[u - 1], y[u - 1], u)) {
                    *status = 17;
                    return 0;
                }
            } else {
                int written = 0;
                const float one = 1;
                // Fitted with scale 1, so tol is measured in the units of the samples.
                cn_fit_run(&a, &one, tol, g_sx, g_sy, g_stx, g_sty, g_tags, &written, otypes, ox,
                           oy, tags, ocount, ocapacity, status);
                if (*status != 0)
                    return 0;
                // The samples are in body units; the scale applies once.
                for (int k = *ocount - written; k < *ocount; ++k) {
                    ox[k] *= *scale;
                    oy[k] *= *scale;
                }
                // The end lands exactly on its ZR point.
                ox[*ocount - 1] = x[u - 1] * *scale;
                oy[*ocount - 1] = y[u - 1] * *scale;
            }
            o = u;
        }
        // Point r1 was written as the end of the last piece, so the walk goes on after it.
        i = r1 + 1;
    }
    if (!copy.empty())
        for (int i = f; i <= l; ++i)
            types[i - 1] = copy[size_t(i - f)];
    return 0;
}

int cn_to_be(const int16_t *types, const float *x, const float *y, const int *n, const int *nc,
             const int *lasts, float *w1, float *w2, float *w3, float *w4, float *w5, float *w6,
             const float *scale, const float *tol, int16_t *otypes, float *ox, float *oy,
             int *tags, int *ocount, const int *ocapacity)
{
    *ocount = 0;
    // Must come first, as the two short cases below write element 0.
    if (*ocapacity < 1)
        return 17;
    // No points still give one start point at the origin, with tag 0, which no source point has.
    if (*n <= 0) {
        otypes[0] = 12;
        ox[0] = oy[0] = 0;
        tags[0] = 0;
        *ocount = 1;
        return 0;
    }
    if (*n == 1) {
        otypes[0] = types[0];
        ox[0] = x[0] * *scale;
        oy[0] = y[0] * *scale;
        tags[0] = 1;
        *ocount = 1;
        return 0;
    }
    // A copy, because cn_contour_to_be rewrites types while it works.
    std::vector<int16_t> work(types, types + *n);
    float *const w[6] = {w1, w2, w3, w4, w5, w6};
    int status = 0;
    for (int k = 0; k < *nc && status == 0; ++k) {
        // Each contour takes one place more than its distinct points. With lasts 3 and 8 the
        // ranges are 1..5 and 6..10, where 5 and 10 are the closing copies.
        const int first = (k == 0 ? 0 : lasts[k - 1] + 2) + 1;
        const int last = lasts[k] + 2;
        if (last > *n || first < 1 || last - first <= 2)
            continue;
        cn_contour_to_be(&first, &last, scale, work.data(), x, y, otypes, ox, oy, ocount,
                         ocapacity, w, tol, &status, tags);
    }
    return status;
}
