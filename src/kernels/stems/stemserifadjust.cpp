/*
 * Adjusts serifs that are already marked in the point table, in two separate steps.
 * stemserif_lengths measures each serif and lets stemserif_fit and stemserif_shift bring its
 * length to whole grid steps, in place. stemserif_refit works later with old coordinates in the
 * table and new ones in the copies, and carries each serif along with its moved stem point. Both
 * find their serifs through pairSerifs, which hands over a stem point r and a tip s.
 */
#include "stemserifadjust.h"

#include "stemedgelinks.h"
#include "stemgeometry.h"
#include "stemserifs.h"
#include "stemservices.h"

#include <cmath>

namespace {

const int32_t kStemPoint = 0x800, kTip = 0x1000, kOnSerif = 0x2000, kCurve = 0x200, kTangent = 0x400;

// The next point in direction c around the closed contour first .. last.
int step(int i, int c, int first, int last)
{
    i += c;
    if (i > last)
        return first;
    if (i < first)
        return last;
    return i;
}

// The stem points and tips of a contour paired in scan order; each pair
// handed to fn(r, s). 2011 at a second pending mark.
template <class Fn> int pairSerifs(const StemPointTable *t, int first, int last, Fn fn)
{
    const int32_t *f = t->points.flags;
    // The start point is stored at first and again at last, so the scan normally leaves out first.
    // If a serif runs on from a stem point at the closing, it starts at first instead and leaves
    // out last, so that both marks are met together.
    int from = first + 1, to = last;
    if ((f[last] & kStemPoint) && first + 1 <= last && (f[first + 1] & kOnSerif)) {
        from = first;
        to = last - 1;
    }
    // The two marks may come in either order, and a pair is handed over as soon as it is whole. A
    // single mark left at the contour's end is dropped without an error.
    int r = -1, s = -1;
    for (int i = from; i <= to; ++i) {
        if (f[i] & kStemPoint) {
            if (r >= 0)
                return 2011;
            r = i;
        }
        if (f[i] & kTip) {
            if (s >= 0)
                return 2011;
            s = i;
        }
        if (r >= 0 && s >= 0) {
            if (int st = fn(r, s))
                return st;
            r = s = -1;
        }
    }
    return 0;
}

} // namespace

// A positive delta shortens the serif and a negative one lengthens it: the sign is turned when the
// tip lies right of the stem point, so the tip side moves towards the stem in both cases. Curve
// points met first from b on move in proportion to their distance from b, the points after them by
// the whole delta.
void stemserif_shift(StemPointTable *t, int first, int last, int s, int b, int c, double delta, int r)
{
    StemPointPart &p = t->points;
    double *x = p.x;
    if (x[r] < x[s])
        delta = -delta;
    const double span = std::fabs(x[b] - x[s]);
    int i = b;
    int rigid = -1;
    for (int guard = 0; guard <= last - first + 1; ++guard) {
        if (i == s) {
            rigid = step(b, c, first, last);
            break;
        }
        if (!(p.flags[i] & kCurve)) {
            rigid = i;
            break;
        }
        if (span > 0)
            x[i] += delta * std::fabs(x[b] - x[i]) / span;
        i = step(i, c, first, last);
    }
    if (rigid < 0)
        return;
    if (p.flags[rigid] & kTangent)
        rigid = rigid == last ? step(first, c, first, last) : step(rigid, c, first, last);
    i = rigid;
    for (int guard = 0; guard <= last - first + 1; ++guard) {
        // The start point is stored twice, so a move of one copy is repeated in the other to keep
        // the contour closed.
        x[i] += delta;
        if (i == first)
            x[last] = x[i];
        else if (i == last)
            x[first] = x[i];
        if (i == s)
            break;
        i = step(i, c, first, last);
    }
}

int stemserif_fit(StemPointTable *t, int first, int last, const StemParams *params, int c,
                  const StemRangeList *ranges, int s, int r, double W)
{
    // b is where the shift may begin. If a curve point follows r, two more points are passed over:
    // r = 4 and c = 1 give b = 7, and 5 and 6 stay.
    int b = step(r, c, first, last);
    if (t->points.flags[b] & kCurve)
        b = step(step(b, c, first, last), c, first, last);
    const double g = stemgrid_step(params->hGridStep);
    int units = 0;
    stemwidth_units(ranges, W, g, &units, params->flags, 1);
    // With W = 57, a grid step of 10 and 6 units, delta is -3 and the serif grows by 3.
    stemserif_shift(t, first, last, s, b, c, W - units * g, r);
    return 0;
}

int stemserif_lengths(StemPointTable *t, StemParams *params, StemWidthList *, StemRangeList *ranges)
{
    const int n = t->count < t->points.count ? t->count : t->points.count;
    for (int k = 0; k < t->contourCount; ++k) {
        int first, last;
        contour_bounds(t->contourEnds, k, &first, &last);
        if (first < 0 || last >= n || last - first < 2)
            continue;
        const int st = pairSerifs(t, first, last, [&](int r, int s) {
            const int c = s < r ? -1 : 1;
            // The length is the whole extent between r and s, not the distance between them: x
            // values 100, 40, 45 give 60. As c leads from r to s by index, the walk does not cross
            // the contour's closing.
            double lo = t->points.x[r], hi = lo;
            for (int i = r, guard = 0; guard <= last - first + 1; ++guard) {
                lo = std::fmin(lo, t->points.x[i]);
                hi = std::fmax(hi, t->points.x[i]);
                if (i == s)
                    break;
                i = step(i, c, first, last);
            }
            return stemserif_fit(t, first, last, params, c, ranges, s, r, hi - lo);
        });
        if (st)
            return st;
    }
    return 0;
}

int stemserif_refit(StemPointTable *t, double *nx, double *ny, int firstContour, int lastContour,
                    const StemParams *params)
{
    StemPointPart &p = t->points;
    const int n = t->count < p.count ? t->count : p.count;
    for (int k = firstContour; k <= lastContour; ++k) {
        int first, last;
        contour_bounds(t->contourEnds, k, &first, &last);
        if (first < 0 || last >= n || last - first < 2)
            continue;
        auto keepClosed = [&](int i) {
            if (i == first) {
                nx[last] = nx[first];
                ny[last] = ny[first];
            } else if (i == last) {
                nx[first] = nx[last];
                ny[first] = ny[last];
            }
        };
        const int st = pairSerifs(t, first, last, [&](int r, int s) {
            const int c = s < r ? -1 : 1;
            // The neighbour of r on the side away from the serif gives the stem edge. At the
            // closing the second copy of r is passed over, as it would give a line without length.
            int a;
            if (c == 1 && r == first)
                a = last - 1;
            else if (c == -1 && r == last)
                a = first + 1;
            else
                a = step(r, -c, first, last);
            double dist, ux, uy;
            dlinefit(&p.x[r], &p.y[r], &p.x[a], &p.y[a], &dist, &ux, &uy);
            const double dx = nx[r] - p.x[r];
            for (int i = step(r, c, first, last), guard = 0; guard <= last - first + 1; ++guard) {
                nx[i] = p.x[i] + dx;
                keepClosed(i);
                if (i == s)
                    break;
                i = step(i, c, first, last);
            }
            // The partner entry counts zones down from 65535, so 65533 is zone 2. A value that
            // gives no valid zone leaves the height unshifted.
            const int z = 65535 - p.partner[s];
            double shift = 0;
            if (z >= 0 && z < params->zoneCount && params->zones)
                shift = params->zones[2 * z + 1] - params->zones[2 * z];
            // The serif slides along the stem edge to its new height: an edge with ux / uy = 0.25
            // and a height difference of 12 gives H = 3. A level edge gives no slide.
            const double H = uy != 0 ? ux * (p.y[r] + shift - ny[r]) / uy : 0;
            for (int i = r, guard = 0; guard <= last - first + 1; ++guard) {
                ny[i] = p.y[i] + shift;
                nx[i] = nx[i] + H;
                keepClosed(i);
                if (i == s)
                    break;
                i = step(i, c, first, last);
            }
            return 0;
        });
        if (st)
            return st;
        // Copied only after the contour's last serif, since each pair reads old coordinates. After
        // 2011 this contour keeps its old ones, while earlier contours already have the new.
        for (int i = first; i <= last; ++i) {
            p.x[i] = nx[i];
            p.y[i] = ny[i];
        }
    }
    return 0;
}
