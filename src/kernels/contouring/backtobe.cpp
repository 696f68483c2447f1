/*
 * Turns a ZR outline back into BE form by copying, cutting or refitting its curves. backtobe_
 * walks the contour table and hands each contour to backtobe_contour, which copies the points
 * between curves and splits off the runs of curve points. Within a run besegmatch looks for whole
 * input cubics to copy; the stretches between them go to flush, which first tries a piece of an
 * input cubic through bepartialreuse and otherwise samples the stretch, fits cubics and splits
 * them at inflections. All output is appended to one BeTarget, so stretches must be written in
 * order.
 */
#include "backtobe.h"

#include "cubicfitting.h"
#include "curvetangents.h"
#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "smalloutlineops.h"

#include <cmath>

namespace {

// A ZR point stands for a BE on-curve point within this in x and in y: the
// hidden-lines core writes whole units, moving a point by up to half a unit.
constexpr float kMatch = 0.6f;
// The search along a run gives up once the tangent has turned this far from where it started.
constexpr float kGiveUpTurn = 1.6580628f; // 95 degrees
constexpr float kReuseEnd = 1.0f;
constexpr float kReuseNear = 5.0f;
// A run of n points needs 2 n - 1 samples, so 256 points (511 samples) fit and 257 (513) do not.
constexpr int kSamples = 512;

// Filled by zrrunsample and read by bezierfit within one flush; the next flush overwrites them.
float g_sx[kSamples + 1], g_sy[kSamples + 1], g_stx[kSamples + 1], g_sty[kSamples + 1],
    g_sd[kSamples + 1];

bool near(float ax, float ay, float bx, float by, float d)
{
    return std::fabs(ax - bx) < d && std::fabs(ay - by) < d;
}

// The BE contour that holds point i (1-based): its first and last point.
bool beContourOf(const BeSource *be, int i, int *first, int *last, int *number = nullptr)
{
    for (int c = 1;; ++c) {
        int sense, nesting, f, l, st;
        zr4poi(be->table, &c, &sense, &nesting, &f, &l, &st);
        if (st != 0 || f > be->count)
            return false;
        if (l > be->count)
            l = be->count;
        if (i >= f && i <= l) {
            *first = f;
            *last = l;
            if (number)
                *number = c;
            return true;
        }
    }
}

bool put(BeTarget *out, int type, float x, float y, int *status)
{
    if (out->count >= out->capacity) {
        *status = 17;
        return false;
    }
    out->types[out->count] = int16_t(type);
    out->x[out->count] = x;
    out->y[out->count] = y;
    ++out->count;
    return true;
}

float turnBetween(float ax, float ay, float bx, float by)
{
    // Cross and dot product give the unsigned angle whatever the lengths: (2, 0) and (0, 3) give
    // atan2(6, 0), a right angle.
    return std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
}

void unitOf(float *x, float *y)
{
    // A zero vector stays zero instead of being divided by zero.
    const float l = std::sqrt(*x * *x + *y * *y);
    if (l > 0) {
        *x /= l;
        *y /= l;
    }
}

// Tangent of run point k: the arriving tangent at a corner that ends it.
void runTangent(const int16_t *T, const float *TX, const float *TY, const float *W, int k, int r1,
                float *x, float *y)
{
    // At a closing corner the tangent comes from the pair in W just before k; k >= 3 keeps the
    // index k - 2 inside the array.
    if (k == r1 && T[k] != 14 && T[k] != 15 && k >= 3) {
        *x = W[k - 2];
        *y = W[k - 1];
    } else {
        *x = TX[k];
        *y = TY[k];
    }
    unitOf(x, y);
}

// Writes ZR points a..b as cubics behind the last point out, which must already stand for a.
// Failures come back in status, while a split that finds no room just sets noroom and lets the
// conversion go on.
int flush(const BeSource *be, int16_t *ztypes, const float *zx, const float *zy, int a, int b,
          BeTarget *out, int *status, bool *noroom)
{
    int found = 0;
    bepartialreuse(be, &zx[a - 1], &zy[a - 1], &zx[b - 1], &zy[b - 1], out, &found, status);
    if (*status != 0 || found)
        return 0;
    int ns = 0;
    zrrunsample(ztypes, zx, zy, out->w[0], out->w[1], out->w[2], &a, &b, g_sx, g_sy, g_stx, g_sty,
                g_sd, &ns, status);
    if (*status != 0)
        return 0;
    // The fit writes behind the run's start, which is the last point out.
    if (out->count < 1 || out->count + 3 * (ns - 1) > out->capacity) {
        *status = 17;
        return 0;
    }
    const float one = 1;
    // The fit gets the last point out as its own first point, so the new cubics join on without a
    // repeated point.
    int count = 1;
    const int start = out->count;
    const int fs = bezierfit(&ns, &one, &out->tol, g_sx, g_sy, g_stx, g_sty, g_sd, &count,
                             out->types + start - 1, out->x + start - 1, out->y + start - 1);
    if (fs != 0) {
        *status = fs;
        return 0;
    }
    // count includes that shared start: with start 10 and count 4 the last output point is 13.
    out->count = start - 1 + count;
    // The fit's end lands on the run's end point.
    out->x[out->count - 1] = zx[b - 1];
    out->y[out->count - 1] = zy[b - 1];
    const float flat = 0;
    int st = 0;
    splitinflections(out, &start, &flat, &st);
    if (st != 0)
        *noroom = true;
    return 0;
}

} // namespace

// Finds the input on-curve point at ZR point j, then tests the cubic leaving it and, failing that,
// the one arriving there. A match needs a later ZR point, up to e, at the cubic's other end before
// the tangent turns too far. s and end may be read when dir is not 0.
int besegmatch(const BeSource *be, const float *zx, const float *zy, const float *tx,
               const float *ty, const int *j, const int *e, int *dir, int *s, int *end,
               int *extremum)
{
    *dir = 0;
    *extremum = 0;
    const int16_t *T = be->types - 1;
    const float *X = be->x - 1, *Y = be->y - 1;
    const float px = zx[*j - 1], py = zy[*j - 1];
    int found = 0;
    for (int i = 1; i <= be->count; ++i) {
        if (near(X[i], Y[i], px, py, kMatch) && T[i] != 14) {
            found = i;
            break;
        }
    }
    if (found == 0)
        return 0;
    int f, l;
    if (!beContourOf(be, found, &f, &l))
        return 0;
    *s = found;
    // The closing point l repeats f, so the neighbour before f is l - 1 and the one after l is f +
    // 1.
    const int before = found == f ? l - 1 : found - 1;
    const int after = found == l ? f + 1 : found + 1;
    // Controls on both sides that nearly share x or y suggest a vertical or horizontal tangent,
    // where backtobe_contour may end a pending stretch.
    if (before >= f && after <= l && T[before] == 14 && T[after] == 14
        && (std::fabs(X[before] - X[after]) < kMatch || std::fabs(Y[before] - Y[after]) < kMatch))
        *extremum = 1;
    float t0x = tx[*j - 1], t0y = ty[*j - 1];
    unitOf(&t0x, &t0y);
    auto search = [&](int target) {
        for (int k = *j + 1; k <= *e; ++k) {
            if (near(zx[k - 1], zy[k - 1], X[target], Y[target], kMatch)) {
                *end = k;
                return true;
            }
            float kx = tx[k - 1], ky = ty[k - 1];
            unitOf(&kx, &ky);
            if (turnBetween(t0x, t0y, kx, ky) > kGiveUpTurn)
                return false;
        }
        return false;
    };
    if (found + 3 <= l && T[found + 1] == 14 && T[found + 2] == 14 && T[found + 3] != 14) {
        if (search(found + 3)) {
            *dir = 1;
            *extremum = 0;
            return 0;
        }
    }
    // A reversed contour meets the segment that ends at s.
    int b = found == f ? l : found;
    // At the start of a contour the arriving cubic is the one that ends at l, hence b. s moves
    // there too, so that the caller's s - 1, s - 2 and s - 3 are its points in reverse.
    if (b - 3 >= f && T[b - 1] == 14 && T[b - 2] == 14 && T[b - 3] != 14 && search(b - 3)) {
        *dir = -1;
        *s = b;
        *extremum = 0;
    }
    return 0;
}

// Keeps the closest position so far in best while going over cubics and straight segments. seg, t
// and dist are set when status is 0, so callers must test status first.
int nearestonbe(const BeSource *be, const int *c, const float *px, const float *py, int *seg,
                float *t, float *dist, int *status)
{
    *status = 1;
    int sense, nesting, f, l, st;
    zr4poi(be->table, c, &sense, &nesting, &f, &l, &st);
    if (st != 0 || f < 1 || f > be->count)
        return 0;
    if (l > be->count)
        l = be->count;
    const int16_t *T = be->types - 1;
    const float *X = be->x - 1, *Y = be->y - 1;
    float best = 1e30f;
    for (int i = f; i < l;) {
        if (T[i] == 14) {
            ++i;
            continue;
        }
        if (i + 3 <= l && T[i + 1] == 14 && T[i + 2] == 14) {
            float x0 = X[i], x1 = X[i], y0 = Y[i], y1 = Y[i];
            for (int k = 1; k <= 3; ++k) {
                x0 = std::fmin(x0, X[i + k]);
                x1 = std::fmax(x1, X[i + k]);
                y0 = std::fmin(y0, Y[i + k]);
                y1 = std::fmax(y1, Y[i + k]);
            }
            const bool inside = *px >= x0 && *px <= x1 && *py >= y0 && *py <= y1;
            // A cubic lies within the box of its four points, so if the box is farther away than
            // best in x or y, the costlier search can be skipped.
            const bool close = *px - x1 <= best && x0 - *px <= best && *py - y1 <= best
                               && y0 - *py <= best;
            if (inside || close) {
                float tt, e, p;
                nearestonseg(px, py, &X[i], &Y[i], &X[i + 1], &Y[i + 1], &X[i + 2], &Y[i + 2],
                             &X[i + 3], &Y[i + 3], &tt, &e, &p);
                if (std::isfinite(tt) && std::fabs(p) < 0.01f && tt >= 0 && tt <= 1) {
                    float qx, qy;
                    bezpoint(be->x, be->y, &i, &tt, &qx, &qy);
                    const float d = std::hypot(qx - *px, qy - *py);
                    if (d < best) {
                        best = d;
                        *seg = i;
                        *t = tt;
                        *status = 0;
                    }
                }
            }
            i += 3;
            continue;
        }
        float across, ux, uy;
        int outside;
        projectpoint(px, py, &X[i], &Y[i], &X[i + 1], &Y[i + 1], &across, &ux, &uy, &outside);
        if (outside == 0 && std::fabs(across) < best) {
            best = std::fabs(across);
            // The projection over the length gives the parameter: from (0, 0) to (10, 0) the point
            // (4, 3) gets t 0.4. A segment without length gets 0.
            const float len = std::hypot(X[i + 1] - X[i], Y[i + 1] - Y[i]);
            *seg = i;
            *t = len > 0 ? ((*px - X[i]) * ux + (*py - Y[i]) * uy) / len : 0;
            *status = 0;
        }
        ++i;
    }
    if (*status == 0)
        *dist = best;
    return 0;
}

// Tries A as the anchor, then B. The anchor must lie at an on-curve input point, and the other end
// is projected onto that contour. If it falls on a cubic touching the anchor, the cubic is cut
// there and the part next to the anchor is appended in the run's direction.
int bepartialreuse(const BeSource *be, const float *ax, const float *ay, const float *bx,
                   const float *by, BeTarget *out, int *found, int *status)
{
    *found = 0;
    const int16_t *T = be->types - 1;
    const float *X = be->x - 1, *Y = be->y - 1;
    auto isCubicAt = [&](int i, int l) {
        return i + 3 <= l && T[i] != 14 && T[i + 1] == 14 && T[i + 2] == 14 && T[i + 3] != 14;
    };
    // The five results are the first part's controls (0, 1), the cut (2) and the second part's
    // controls (3, 4).
    auto split = [&](int seg, float t, float *xo, float *yo) {
        lerppoint(&X[seg], &Y[seg], &t, xo, yo);
    };
    auto emit = [&](float c1x, float c1y, float c2x, float c2y, float ex, float ey) {
        // Room for all three points is checked first, so no half-written cubic is left behind.
        if (out->count + 3 > out->capacity) {
            *status = 17;
            return;
        }
        put(out, 14, c1x, c1y, status);
        put(out, 14, c2x, c2y, status);
        put(out, 13, ex, ey, status);
        *found = 1;
    };
    for (int pass = 0; pass < 2; ++pass) {
        const float px = pass == 0 ? *ax : *bx, py = pass == 0 ? *ay : *by;
        const float qx = pass == 0 ? *bx : *ax, qy = pass == 0 ? *by : *ay;
        for (int s = 1; s <= be->count; ++s) {
            if (T[s] == 14 || !near(X[s], Y[s], px, py, kReuseEnd))
                continue;
            int f, l, c;
            if (!beContourOf(be, s, &f, &l, &c))
                continue;
            const bool starts = isCubicAt(s, l);
            const bool ends = s - 3 >= f && isCubicAt(s - 3, l);
            if (pass == 0 ? !starts : !ends)
                continue;
            int seg, st;
            float t, d;
            nearestonbe(be, &c, &qx, &qy, &seg, &t, &d, &st);
            if (st != 0 || d > kReuseNear)
                continue;
            float xo[5], yo[5];
            if (pass == 0 && seg == s) {
                split(seg, t, xo, yo);
                emit(xo[0], yo[0], xo[1], yo[1], xo[2], yo[2]);
            } else if (pass == 0 && ends && seg == s - 3) {
                // This cubic arrives at A, so its second part is taken backwards, controls 4 and
                // 3, ending at the cut.
                split(seg, t, xo, yo);
                emit(xo[4], yo[4], xo[3], yo[3], xo[2], yo[2]);
            } else if (pass == 1 && seg == s - 3) {
                // This cubic arrives at B, so its second part is taken in order; it starts from
                // the last point already out.
                split(seg, t, xo, yo);
                emit(xo[3], yo[3], xo[4], yo[4], *bx, *by);
            } else if (pass == 1 && starts && seg == s) {
                split(seg, t, xo, yo);
                emit(xo[1], yo[1], xo[0], yo[0], *bx, *by);
            } else {
                continue;
            }
            return 0;
        }
    }
    return 0;
}

// Joins neighbouring points by two arcs that keep the tangents at both ends and meet where the
// curve runs parallel to the chord. Even entries are the run's points, odd ones the meeting
// points, and the last has step 0.
int zrrunsample(const int16_t *ztypes, const float *zx, const float *zy, const float *tx,
                const float *ty, const float *work, const int *r0, const int *r1, float *sx,
                float *sy, float *stx, float *sty, float *sd, int *ns, int *status)
{
    const int n = *r1 - *r0 + 1;
    *ns = 0;
    if (n < 2 || 2 * n - 1 > kSamples) {
        *status = n < 2 ? 0 : 17;
        return 0;
    }
    const int16_t *T = ztypes - 1;
    const float *X = zx - 1, *Y = zy - 1, *TX = tx - 1, *TY = ty - 1, *W = work - 1;
    int m = 0;
    for (int k = *r0; k <= *r1; ++k) {
        float tpx, tpy;
        runTangent(T, TX, TY, W, k, *r1, &tpx, &tpy);
        sx[m] = X[k];
        sy[m] = Y[k];
        stx[m] = tpx;
        sty[m] = tpy;
        sd[m] = 0;
        if (k == *r1) {
            ++m;
            break;
        }
        float tqx, tqy;
        runTangent(T, TX, TY, W, k + 1, *r1, &tqx, &tqy);
        float d, ux, uy;
        dirlen(&X[k], &Y[k], &X[k + 1], &Y[k + 1], &d, &ux, &uy);
        float s1, s2, c1 = 0, c2 = 0;
        int sign;
        dirtest(&ux, &uy, &tpx, &tpy, &tqx, &tqy, &s1, &s2, &c1, &c2, &sign);
        float r1 = 0, r2 = 0;
        if (sign != 0 && c1 < 1 && c2 < 1) {
            // The arcs' radii from the chord length and the sines and cosines at its ends: d = 10,
            // s1 = s2 = 1 and c1 = c2 = 0 give 10 / (1 + 1) = 5 for both, a half circle.
            r2 = d / (s1 * (1 - c2) / (1 - c1) + s2);
            r1 = r2 * (1 - c2) / (1 - c1);
        }
        const int h = m + 1;
        stx[h] = ux;
        sty[h] = uy;
        // Written as !(r >= 1) so that a NaN also leads here; such a pair is sampled as a straight
        // line, split at the chord's middle.
        if (sign == 0 || !(r1 >= 1) || !(r2 >= 1) || !std::isfinite(r1) || !std::isfinite(r2)) {
            sx[h] = (X[k] + X[k + 1]) / 2;
            sy[h] = (Y[k] + Y[k + 1]) / 2;
            sd[m] = d / 2;
            sd[h] = d / 2;
        } else {
            float a1 = std::atan2(s1, c1), a2 = std::atan2(s2, c2);
            sd[m] = r1 * std::fabs(a1);
            sd[h] = r2 * std::fabs(a2);
            const float sr1 = float(sign) * r1;
            // The centre lies r1 across the tangent: (0, 0) with tangent (0, 1), sign -1 and r1 =
            // 5 gives (5, 0). For a chord along x the arcs then meet at (5, 5).
            const float cx = X[k] - sr1 * tpy, cy = Y[k] + sr1 * tpx;
            sx[h] = cx + sr1 * uy;
            sy[h] = cy - sr1 * ux;
        }
        m += 2;
    }
    *ns = m;
    return 0;
}

int splitinflections(BeTarget *out, const int *from, const float *flat, int *status)
{
    *status = 0;
    int k = *from;
    bool dropped = false;
    while (k + 3 <= out->count) {
        int16_t *T = out->types - 1;
        float *X = out->x - 1, *Y = out->y - 1;
        if (T[k + 1] != 14 || T[k + 2] != 14) {
            ++k;
            continue;
        }
        int found = 0;
        float t = 0;
        bezcoeffs(out->x, out->y, &k, &found, &t);
        if (found) {
            if (out->count + 3 > out->capacity) {
                *status = 1;
                break;
            }
            float xo[5], yo[5];
            lerppoint(&X[k], &Y[k], &t, xo, yo);
            // Moving from the last point down keeps points from being overwritten before they have
            // moved.
            for (int i = out->count; i >= k + 3; --i) {
                T[i + 3] = T[i];
                X[i + 3] = X[i];
                Y[i + 3] = Y[i];
            }
            const int16_t types[5] = {14, 14, 13, 14, 14};
            for (int i = 0; i < 5; ++i) {
                T[k + 1 + i] = types[i];
                X[k + 1 + i] = xo[i];
                Y[k + 1 + i] = yo[i];
            }
            out->count += 3;
        }
        float d1, d2, ux, uy;
        // After a split k still names the first half; the step of 3 below brings the second half
        // under the same tests.
        sidedist(&X[k + 1], &Y[k + 1], &X[k], &Y[k], &X[k + 3], &Y[k + 3], &d1, &ux, &uy);
        sidedist(&X[k + 2], &Y[k + 2], &X[k], &Y[k], &X[k + 3], &Y[k + 3], &d2, &ux, &uy);
        if (std::fabs(d1) <= *flat && std::fabs(d2) <= *flat) {
            // Type 0 just marks the controls, since removing them here would shift the points
            // still to be walked; dropdeleted closes the gaps afterwards.
            T[k + 1] = 0;
            T[k + 2] = 0;
            dropped = true;
        }
        k += 3;
    }
    if (dropped)
        dropdeleted(&out->count, out->types, out->x, out->y);
    return 0;
}

// Needs status 0 on entry, or nothing is converted, and an on-curve first point, since a run
// starts at the point before its first 14. It changes ztypes when the last point is a 14.
int backtobe_contour(const BeSource *be, int16_t *ztypes, const float *zx, const float *zy,
                     const int *first, const int *last, BeTarget *out, int *status)
{
    int16_t *T = ztypes - 1;
    const float *X = zx - 1, *Y = zy - 1;
    const int f = *first, l = *last;
    const int start = out->count + 1;
    bool noroom = false;
    if (T[l] == 14)
        T[l] = 13;
    for (int i = f; i <= l && *status == 0;) {
        if (T[i] != 14) {
            if (!put(out, i == f ? 12 : 13, X[i], Y[i], status))
                break;
            ++i;
            continue;
        }
        const int r0 = i - 1;
        int r1 = i;
        while (r1 < l && T[r1] == 14)
            ++r1;
        const int cf = f, cl = l;
        if (splinetangents2(r0, r1, cf, cl, ztypes, zx, zy, out->w[0], out->w[1], out->w[2],
                            out->w[3], out->w[4], out->w[5])
            != 0) {
            *status = 17;
            break;
        }
        // pending is where the unmatched stretch began, 0 for none. In a run 4..12 with a match
        // from 7 to 10, flush takes 4..7, the input cubic is copied, and pending restarts at 10
        // for a final flush of 10..12.
        int j = r0, pending = 0;
        while (j < r1 && *status == 0) {
            int dir, s, end, extremum;
            besegmatch(be, zx, zy, out->w[0], out->w[1], &j, &r1, &dir, &s, &end, &extremum);
            if (dir != 0) {
                if (pending)
                    flush(be, ztypes, zx, zy, pending, j, out, status, &noroom);
                pending = 0;
                if (*status != 0)
                    break;
                const float *BX = be->x - 1, *BY = be->y - 1;
                // With dir -1 and s = 7 the points 6, 5 and 4 are copied, which reverses the
                // cubic.
                const int a = s + dir, b = s + 2 * dir, c = s + 3 * dir;
                if (out->count + 3 > out->capacity) {
                    *status = 17;
                    break;
                }
                put(out, 14, BX[a], BY[a], status);
                put(out, 14, BX[b], BY[b], status);
                put(out, 13, BX[c], BY[c], status);
                j = end;
                continue;
            }
            // Ending the stretch here lets the output have a cubic end at the extremum; the next
            // stretch starts from the same point.
            if (extremum && pending && pending < j) {
                flush(be, ztypes, zx, zy, pending, j, out, status, &noroom);
                pending = j;
            }
            if (!pending)
                pending = j;
            ++j;
        }
        if (pending && *status == 0)
            flush(be, ztypes, zx, zy, pending, r1, out, status, &noroom);
        i = r1 + 1;
    }
    // Copied input points can differ slightly from the ZR points, so the last point is set to the
    // start to close the contour exactly.
    if (*status == 0 && out->count >= start) {
        out->x[out->count - 1] = out->x[start - 1];
        out->y[out->count - 1] = out->y[start - 1];
        if (noroom)
            *status = 1;
    }
    return 0;
}

int backtobe_(const int *zn, const int16_t *ztable, int16_t *ztypes, const float *zx,
              const float *zy, const int16_t *btable, const int16_t *btypes, const float *bx,
              const float *by, const int *bn, int16_t *otypes, float *ox, float *oy,
              const int *ocapacity, int *ocount, float *w1, float *w2, float *w3, float *w4,
              float *w5, float *w6, const float *tol, int *status)
{
    *status = 0;
    *ocount = 0;
    if (*zn <= 1)
        return 0;
    const BeSource be{btable, btypes, bx, by, *bn};
    BeTarget out{otypes, ox, oy, *ocapacity, 0, {w1, w2, w3, w4, w5, w6}, *tol};
    bool noroom = false;
    for (int c = 1;; ++c) {
        int sense, nesting, f, l, st;
        zr4poi(ztable, &c, &sense, &nesting, &f, &l, &st);
        if (st != 0)
            break;
        if (f < 1 || l > *zn || l < f) {
            *status = 1;
            break;
        }
        if (sense == 0) {
            *status = 1;
            break;
        }
        backtobe_contour(&be, ztypes, zx, zy, &f, &l, &out, status);
        *ocount = out.count;
        // Status 1 is remembered and cleared, because backtobe_contour does nothing while status
        // is nonzero; it is given back at the end unless another failure came first.
        if (*status == 1) {
            noroom = true;
            *status = 0;
        } else if (*status != 0) {
            break;
        }
    }
    *ocount = out.count;
    if (*status == 0 && noroom)
        *status = 1;
    return 0;
}
