// ZR contours to the core's straight and arc segments: the walk over the
// points shared by the operand loader and the planning conversion, the
// chord-length spline of a curve run and its biarcs.
#include "hiddenlines.h"

#include "curvetangents.h"
#include "rwbgeometry.h"

#include <cmath>

namespace {

// Appends a segment starting at (x, y); false when the table is full.
bool appendSegment(int *d, float x, float y, int kind, int ptype, float cx = 0, float cy = 0,
                   float rad = 0)
{
    HlWork &w = hl_work();
    if (*d < 0 || *d >= kHlSegments)
        return false;
    // *d is the number of the last used entry, so the tables count from 1: with *d = 4 the new
    // segment goes to entry 5. No end point is stored, because a segment ends where the next one
    // of its contour starts.
    ++*d;
    w.SX[*d] = x;
    w.SY[*d] = y;
    w.STYP[*d] = kind;
    w.SPT[*d] = ptype;
    w.SCX[*d] = cx;
    w.SCY[*d] = cy;
    w.SRAD[*d] = rad;
    return true;
}

// Tangents of a run from the outline core (the loader) or from the core's
// own spline (the planning conversion).
struct TangentSource {
    // Selects the tangent routine. When true, scratch stays unused; when false, only tx, ty and
    // scratch are passed on, so hl_from_zr can leave the other pointers null.
    bool core;
    float *tx, *ty, *tw, *cdx, *cdy, *clen, *scratch;
};

// What the walk wrote into its input, so that a failed load can give the
// caller its points back: the first type and each moved closing point.
struct InputEdits {
    int16_t firstType;
    bool typed;
    int moved;
    int index[kHlPoints + 1];
    float ox[kHlPoints + 1], oy[kHlPoints + 1];
};
// A single record serves both conversions, so two walks must not overlap.
InputEdits g_edits;

int walkPointsOnce(int n, int16_t *types, float *x, float *y, const TangentSource &src,
                   int closing, int *d, int *e);

// The walk of both conversions (one function, so both keep the same
// contours): 0, or 1 on a full table or a failed run, the input as it was.
int walkPoints(int n, int16_t *types, float *x, float *y, const TangentSource &src, int closing,
               int *d, int *e)
{
    g_edits.typed = false;
    g_edits.moved = 0;
    const int st = walkPointsOnce(n, types, x, y, src, closing, d, e);
    if (st != 0) {
        // Only the input points are put back. *d and *e keep the counts the walk had reached, so
        // after a failure they are no valid base for another load.
        for (int k = g_edits.moved - 1; k >= 0; --k) {
            x[g_edits.index[k] - 1] = g_edits.ox[k];
            y[g_edits.index[k] - 1] = g_edits.oy[k];
        }
        if (g_edits.typed)
            types[0] = g_edits.firstType;
    }
    return st;
}

int walkPointsOnce(int n, int16_t *types, float *x, float *y, const TangentSource &src,
                   int closing, int *d, int *e)
{
    HlWork &w = hl_work();
    // *d and *e come in as the counts of what is already loaded, so a second operand is appended
    // behind the first.
    if (n < 0 || n > kHlPoints || *d < 0 || *d > kHlSegments || *e < 0 || *e > kHlContours)
        return 1;
    if (n == 0)
        return 0;
    // The negated test also rejects NaN, for which both comparisons are false.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(x[i]) <= kHlCoordinateLimit && std::fabs(y[i]) <= kHlCoordinateLimit))
            return 1;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    auto firstSegment = [&]() { return *e == 0 ? 1 : w.KEND[*e] + 1; };
    // Closes the contour j0..last at a start or the end of the walk.
    auto closeContour = [&](int j0, int last, int16_t closingType) {
        // The difference is one less than the number of segments, so contours of fewer than three
        // are dropped. With f = 5 and *d = 6 there are two; *d goes back to 4 and the next contour
        // reuses the entries.
        const int f = firstSegment();
        if (*d - f <= 1 || !hl_counts_as_contour(types, j0, last)) {
            *d = f - 1;
            return true;
        }
        if (*e >= kHlContours)
            return false;
        // The first segment was stored with the type of the start point. The contour ends on that
        // same place, so the type of its last point replaces it.
        w.SPT[f] = closingType;
        ++*e;
        w.KEND[*e] = *d;
        return true;
    };
    int j0 = 1;
    for (int i = 1; i <= n; ++i) {
        // The first point is forced to be a start only while the segment table is empty;
        // walkPoints restores the type if the walk fails.
        if (*d == 0 && i == 1 && T[1] != 12) {
            g_edits.typed = true;
            g_edits.firstType = T[1];
            T[1] = 12;
        }
        const int t = T[i];
        if (t == 12 || i == 1) {
            const int previous = j0;
            j0 = i;
            if (t == 12) {
                // The start is written one entry ahead without being counted. A contour may begin
                // with a curve run, which reads this entry as the contour's first point before any
                // segment has been appended.
                if (*d >= kHlSegments)
                    return 1;
                w.SX[*d + 1] = X[i];
                w.SY[*d + 1] = Y[i];
                if (i > 1) {
                    if (!closeContour(previous, i - 1, T[i - 1]))
                        return 1;
                    // closeContour may have dropped the previous contour and lowered *d, so the
                    // start has to be written again at the entry that now comes next.
                    w.SX[*d + 1] = X[i];
                    w.SY[*d + 1] = Y[i];
                }
            }
            continue;
        }
        if (t == 14) {
            // The run begins at the point before the first 14 and takes in a closing 13 or 15, but
            // not a 12. For types 12 14 14 13 it is points 1 to 4; for 12 14 14 12 it is points 1
            // to 3.
            const int a = i - 1;
            while (i < n && T[i] == 14)
                ++i;
            const bool atStart = T[i] == 12;
            if (T[i] < 13 || T[i] > 15)
                --i;
            const int b = i;
            // A run that ends its contour gets its last point set exactly onto the contour's
            // start, before the tangents are computed, so that no gap remains between the last arc
            // and the first segment. The old position is noted first for the undo.
            if (atStart || (b == n && closing)) {
                const int f = firstSegment();
                if (g_edits.moved <= kHlPoints) {
                    g_edits.index[g_edits.moved] = b;
                    g_edits.ox[g_edits.moved] = X[b];
                    g_edits.oy[g_edits.moved] = Y[b];
                    ++g_edits.moved;
                }
                X[b] = w.SX[f];
                Y[b] = w.SY[f];
            }
            if (src.core) {
                chords2(&a, &b, &j0, &n, types, x, y, src.cdx, src.cdy, src.clen);
                if (splinetangents2(a, b, j0, n, types, x, y, src.tx, src.ty, src.tw, src.cdx,
                                    src.cdy, src.clen)
                    != 0)
                    return 1;
            } else {
                const int ts = 12, tc = 14, tt = 15;
                run_tangents(&a, &b, types, x, y, src.tx, src.ty, src.scratch, &ts, &tc, &tt, &j0,
                             &n);
            }
            int st = 0;
            hl_biarc_run(&a, &b, types, x, y, src.tx, src.ty, d, &st);
            if (st != 0)
                return 1;
            continue;
        }
        // The line is stored by its start, the previous point, with that point's type. Points of
        // types other than 12 to 15 add no segment.
        if (t == 13 || t == 15) {
            if (!appendSegment(d, X[i - 1], Y[i - 1], 0, T[i - 1]))
                return 1;
        }
    }
    // Without closing, the segments of the last contour stay counted in *d but get no KEND entry.
    if (closing && n > 0 && !closeContour(j0, n, T[n]))
        return 1;
    return 0;
}

} // namespace

int hl_load_zr(const int *n, int16_t *types, float *x, float *y, float *tx, float *ty, float *tw,
               float *cdx, float *cdy, float *clen, const int *closing, int *d, int *e,
               int *status)
{
    const TangentSource src{true, tx, ty, tw, cdx, cdy, clen, nullptr};
    *status = walkPoints(*n, types, x, y, src, *closing, d, e);
    return 0;
}

int hl_from_zr(const int *n, int16_t *types, float *x, float *y, float *tx, float *ty,
               float *scratch, const int *closing, int *d, int *e, int *status)
{
    const TangentSource src{false, tx, ty, nullptr, nullptr, nullptr, nullptr, scratch};
    *status = walkPoints(*n, types, x, y, src, *closing, d, e);
    return 0;
}

// Solves for the second derivatives of a cubic spline over chord length, x and y sharing one
// matrix. The caller sets the end moments first; the one at the last point must be zero, as the
// back substitution does not read it. The static arrays rule out concurrent calls.
int spline_moments(const int *r0, const int *r1, const float *x, const float *y, float *mx,
                   float *my, float *scratch)
{
    static float h[kHlPoints + 1], ux[kHlPoints + 1], uy[kHlPoints + 1];
    const int a = *r0, b = *r1;
    if (a < 1 || b > kHlPoints || b - a < 1)
        return 0;
    const float *X = x - 1, *Y = y - 1;
    float *MX = mx - 1, *MY = my - 1, *F = scratch - 1;
    for (int k = a; k < b; ++k) {
        const float dx = X[k + 1] - X[k], dy = Y[k + 1] - Y[k];
        h[k] = std::sqrt(dx * dx + dy * dy);
        if (h[k] > 0) {
            ux[k] = dx / h[k];
            uy[k] = dy / h[k];
        } else {
            ux[k] = 1;
            uy[k] = 1;
        }
    }
    F[a] = 0;
    for (int k = a + 1; k <= b - 1; ++k) {
        // Forward elimination, with F keeping the ratio for the way back. For chords of length 1
        // the first pivot is 4 and F is 0.25, the second pivot is 4 - 0.25 = 3.75. The pivot is
        // zero only when both chords are.
        const float p = 2 * (h[k - 1] + h[k]) - h[k - 1] * F[k - 1];
        const float m = p == 0 ? 1 : 1 / p;
        F[k] = h[k] * m;
        MX[k] = m * (6 * (ux[k] - ux[k - 1]) - h[k - 1] * MX[k - 1]);
        MY[k] = m * (6 * (uy[k] - uy[k - 1]) - h[k - 1] * MY[k - 1]);
    }
    if (b - a > 2)
        for (int k = b - 2; k >= a + 1; --k) {
            MX[k] -= F[k] * MX[k + 1];
            MY[k] -= F[k] * MY[k + 1];
        }
    return 0;
}

namespace {

void unit(float &vx, float &vy)
{
    const float l = std::sqrt(vx * vx + vy * vy);
    if (l > 0) {
        vx /= l;
        vy /= l;
    }
}

} // namespace

// Turns the moments into unit tangents in the same arrays. Going upwards matters: point k needs
// the moment of k + 1, which must not be overwritten yet. The last chord therefore computes both
// of its ends before storing either.
int spline_tangents(const int *r0, const int *r1, const float *x, const float *y, float *mx,
                    float *my)
{
    const int a = *r0, b = *r1;
    if (a < 1 || b - a < 1)
        return 0;
    const float *X = x - 1, *Y = y - 1;
    float *TX = mx - 1, *TY = my - 1;
    for (int k = a; k < b; ++k) {
        const float dx = X[k + 1] - X[k], dy = Y[k + 1] - Y[k];
        // The spline's slope is multiplied through by the chord length, which leaves the squared
        // length over 6 and needs neither a root nor a division. The scale vanishes in unit().
        const float g = (dx * dx + dy * dy) / 6;
        float tx = dx - g * (TX[k + 1] + 2 * TX[k]), ty = dy - g * (TY[k + 1] + 2 * TY[k]);
        if (k < b - 1) {
            unit(tx, ty);
            TX[k] = tx;
            TY[k] = ty;
        } else {
            float ex = dx + g * (2 * TX[b] + TX[b - 1]), ey = dy + g * (2 * TY[b] + TY[b - 1]);
            unit(tx, ty);
            unit(ex, ey);
            TX[k] = tx;
            TY[k] = ty;
            TX[b] = ex;
            TY[b] = ey;
        }
    }
    return 0;
}

int run_tangents(const int *r0, const int *r1, const int16_t *types, const float *x,
                 const float *y, float *tx, float *ty, float *scratch, const int *tstart,
                 const int *tcurve, const int *ttangent, const int *cstart, const int *n)
{
    const int a = *r0, b = *r1;
    if (b - a <= 1 || a < 1 || b > *n)
        return 0;
    const int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1;
    float *TX = tx - 1, *TY = ty - 1;
    // Zero end moments make the spline natural. tx and ty carry moments into spline_tangents and
    // hold tangents after it.
    TX[a] = TY[a] = TX[b] = TY[b] = 0;
    spline_moments(r0, r1, x, y, tx, ty, scratch);
    spline_tangents(r0, r1, x, y, tx, ty);
    const float ex = X[b] - X[a], ey = Y[b] - Y[a];
    // Ends at most 10 units apart, such as an offset of (6, 8), count as a closed curve. Both ends
    // then share the mean direction, so the joint has no corner.
    if (T[b] == *tcurve && ex * ex + ey * ey <= 100) {
        float sx = TX[a] + TX[b], sy = TY[a] + TY[b];
        unit(sx, sy);
        TX[a] = TX[b] = sx;
        TY[a] = TY[b] = sy;
        return 0;
    }
    float len;
    // A tangent point takes the direction of the neighbouring stretch instead of the spline's, so
    // that curve and line meet smoothly.
    if (T[a] == *ttangent && a > 1)
        dirlen(&X[a - 1], &Y[a - 1], &X[a], &Y[a], &len, &TX[a], &TY[a]);
    if (T[b] == *ttangent) {
        // Past the contour's end the neighbour is the point after its start, as the start itself
        // coincides with the closing point. For a contour of points 1 to 6 with b = 6, next
        // becomes 2.
        int next = b + 1;
        if (next > *n || T[next] == *tstart)
            next = *cstart + 1;
        if (next >= 1 && next <= *n)
            dirlen(&X[b], &Y[b], &X[next], &Y[next], &len, &TX[b], &TY[b]);
    }
    return 0;
}

int hl_biarc_run(const int *r0, const int *r1, const int16_t *types, const float *x,
                 const float *y, float *tx, float *ty, int *d, int *status)
{
    *status = 0;
    const int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1;
    const float *TX = tx - 1, *TY = ty - 1;
    const int first = *r0, last = *r1;
    auto straight = [&](int k) {
        if (!appendSegment(d, X[k], Y[k], 0, T[k]))
            *status = 1;
        return *status == 0;
    };
    if (last - first < 2) {
        straight(first);
        return 0;
    }
    struct Chord {
        float len, ux, uy, a, b, c0, c1;
        int sign;
    };
    auto compare = [](Chord &c, float t0x, float t0y, float t1x, float t1y) {
        c.c0 = c.c1 = 0;
        dirtest(&c.ux, &c.uy, &t0x, &t0y, &t1x, &t1y, &c.a, &c.b, &c.c0, &c.c1, &c.sign);
    };
    auto chordOf = [&](int k, float t0x, float t0y, float t1x, float t1y) {
        Chord c{};
        dirlen(&X[k], &Y[k], &X[k + 1], &Y[k + 1], &c.len, &c.ux, &c.uy);
        compare(c, t0x, t0y, t1x, t1y);
        return c;
    };
    float t0x = TX[first], t0y = TY[first], t1x = TX[first + 1], t1y = TY[first + 1];
    Chord cur = chordOf(first, t0x, t0y, t1x, t1y);
    for (int k = first; k < last; ++k) {
        const int m = k + 1;
        Chord next{};
        float t2x = 0, t2y = 0;
        if (m != last) {
            t2x = TX[m + 1];
            t2y = TY[m + 1];
            next = chordOf(m, t1x, t1y, t2x, t2y);
        }
        bool isStraight = cur.sign == 0;
        if (!isStraight && m != last) {
            bool changed = false;
            // The next chord stays a line, so the shared tangent is turned onto it, and so is the
            // tangent at its far end for the chord that follows. Only the local copies change, not
            // tx and ty.
            if (next.sign == 0) {
                t1x = t2x = next.ux;
                t1y = t2y = next.uy;
                changed = true;
            } else if (next.sign == cur.sign) {
                int turned = 0;
                turndir(&cur.sign, &cur.a, &cur.b, &next.a, &next.b, &t1x, &t1y, &turned);
                if (turned) {
                    // The shared tangent has moved, so both chords that meet there must be tested
                    // again; the current one may become straight by it.
                    compare(next, t1x, t1y, t2x, t2y);
                    changed = true;
                }
            }
            if (changed) {
                compare(cur, t0x, t0y, t1x, t1y);
                isStraight = cur.sign == 0;
            }
        }
        if (!isStraight) {
            const double ratio = (1.0 - cur.c1) / (1.0 - cur.c0);
            const double rb = cur.len / (cur.b + cur.a * ratio), ra = rb * ratio;
            // Radii outside 10 to 100000 become a line. The negated form also catches a NaN from
            // the divisions above.
            if (!(rb >= 10 && ra >= 10 && ra <= 100000 && rb <= 100000)) {
                isStraight = true;
            } else {
                const float sa = float(cur.sign < 0 ? -ra : ra), sb = float(cur.sign < 0 ? -rb : rb);
                // The arcs meet at q, where the first one runs parallel to the chord; both centres
                // lie on the normal through q, so the joint is smooth. From (0, 0) with tangent
                // (1, 0), sa = 100 and chord direction (0.6, 0.8), the centre is (0, 100) and q is
                // (80, 40).
                const float c1x = X[k] - sa * t0y, c1y = Y[k] + sa * t0x;
                const float qx = c1x + sa * cur.uy, qy = c1y - sa * cur.ux;
                const float c2x = qx - sb * cur.uy, c2y = qy + sb * cur.ux;
                // The joint q is no input point, so the second arc carries type 0.
                if (!appendSegment(d, X[k], Y[k], 1, T[k], c1x, c1y, sa)
                    || !appendSegment(d, qx, qy, 1, 0, c2x, c2y, sb)) {
                    *status = 1;
                    return 0;
                }
            }
        }
        if (isStraight && !straight(k))
            return 0;
        cur = next;
        t0x = t1x;
        t0y = t1y;
        t1x = t2x;
        t1y = t2y;
    }
    return 0;
}
