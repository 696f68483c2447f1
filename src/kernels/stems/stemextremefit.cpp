/*
 * Moves a group's curves to the grid while the point table keeps the old coordinates.
 * stemextremes_fit drives the steps: edge positions are refreshed, targets are set, and the
 * targets are written to the copies as anchors. stemcurves_interpolate then walks each contour
 * from anchor to anchor and scales the points between by the ratio of new to old distance. It
 * finds the anchors by the extreme marks, so marks may be dropped only after both axes are done.
 */
#include "stemextremefit.h"

#include "stemdots.h"
#include "stemedgegrid.h"
#include "stemedgelinks.h"
#include "stemgeometry.h"
#include "stemphases.h"

#include <cmath>
#include <cstdlib>

namespace {

const int32_t kExtremes = 0x78, kCurve = 0x200, kSerif = 0x2000;

bool curveNoSerif(int32_t f) { return (f & kCurve) && !(f & kSerif); }

// The next point of a closed contour first .. last (last repeats first).
int after(int i, int first, int last) { return i >= last ? first + 1 : i + 1; }

// Follows the curve from s to the next anchor: a point that is no curve point, has the serif bit
// or is an extreme of this axis. Coming back to s, or 1000 steps without an anchor, returns s
// itself, which lerp treats as nothing to do.
int runEnd(const StemPointTable *t, int s, int first, int last, int axis)
{
    const int32_t *f = t->points.flags;
    int i = after(s, first, last);
    for (int steps = 0; steps < 1000; ++steps) {
        if (i == s)
            return s;
        if (!(f[i] & kCurve) || (f[i] & kSerif) || stemcurve_isextreme(f[i], axis))
            return i;
        i = after(i, first, last);
    }
    return s;
}

void lerp(const double *old, double *now, int s, int e, int first, int last)
{
    if (s == e || s < 0 || e < 0 || old[s] == old[e])
        return;
    // If the ends move from 100 and 200 to 96 and 192, r is 0.96 and a point at 150 lands on 96 +
    // 0.96 * 50 = 144.
    const double r = (now[s] - now[e]) / (old[s] - old[e]);
    int i = after(s, first, last);
    for (int guard = 0; i != e && guard <= last - first + 1; ++guard) {
        now[i] = now[s] + r * (old[i] - old[s]);
        // The contour's last point repeats its first, so both must receive the same value.
        if (i == last)
            now[first] = now[i];
        if (i == first)
            now[last] = now[i];
        i = after(i, first, last);
    }
}

// The point before the next curve point without the serif bit after from,
// before last; -1 when there is none.
int nextAnchor(const int32_t *f, int from, int last)
{
    for (int i = from + 1; i < last; ++i)
        if (curveNoSerif(f[i]))
            return i - 1;
    return -1;
}

} // namespace

int stemcurve_isextreme(int32_t f, int axis)
{
    if (!(f & kCurve))
        return 0;
    // Axis 1 looks at the x extremes, 0x8 minimum and 0x10 maximum; axis 0 at the y extremes, 0x20
    // and 0x40.
    return axis == 1 ? (f & 0x18) != 0 : (f & 0x60) != 0;
}

int stemcurve_contourcheck(const StemPointTable *t, int first, int last)
{
    const StemPointPart &p = t->points;
    // One point that is not a curve point is enough to pass. The first point is left out, its
    // repeat at last standing for it.
    for (int i = first + 1; i <= last; ++i)
        if (!(p.flags[i] & kCurve))
            return 0;
    for (int i = first; i < last; ++i)
        if (p.x[i] == p.x[i + 1] || p.y[i] == p.y[i + 1])
            return 2014;
    int marked = 0;
    for (int i = first; i < last; ++i)
        marked += (p.flags[i] & kExtremes) != 0;
    // An all-curve contour needs at least four marked points; a point with two marks counts once
    // and the repeat is not counted.
    return marked <= 3 ? 2014 : 0;
}

void stemextremes_refresh(const double *x, const double *y, StemEdgeList *yExtremes, StemEdgeList *xExtremes,
                          int n)
{
    // An edge whose point number is out of range keeps its old position. Targets are not touched.
    for (int i = 0; i < yExtremes->count; ++i) {
        StemEdge &e = yExtremes->edges[i];
        if (e.firstPoint >= 0 && e.firstPoint < n) {
            e.position = y[e.firstPoint];
            e.extentStart = x[e.firstPoint];
        }
    }
    for (int i = 0; i < xExtremes->count; ++i) {
        StemEdge &e = xExtremes->edges[i];
        if (e.firstPoint >= 0 && e.firstPoint < n) {
            e.position = x[e.firstPoint];
            e.extentStart = y[e.firstPoint];
        }
    }
}

int stemextremes_grid(StemEdgeList *list, const StemRangeList *ranges, const StemParams *params, int axis)
{
    const double g = stemgrid_step(axis == 1 ? params->hGridStep : params->vGridStep);
    for (int i = 0; i < list->count; ++i) {
        StemEdge &e = list->edges[i];
        if (e.flags & 0x20)
            e.target = stemgrid_round(e.position, g);
        if ((e.flags & 0x40) && e.linkCount > 0 && e.links[0] >= 0 && e.links[0] < list->count) {
            StemEdge &L = list->edges[e.links[0]];
            const double w = std::fabs(e.position - L.position);
            int units = 0;
            stemwidth_units(ranges, w, g, &units, params->flags, axis);
            // The linked edge is set from the target of e and stays on its own side: with e at
            // 100, target 96, and its link at 30, 2 units of 32 give 96 - 64 = 32.
            L.target = e.position > L.position ? e.target - units * g : e.target + units * g;
        }
    }
    return 0;
}

void stemcurves_interpolate(StemPointTable *t, double *copy, int axis, int firstContour, int lastContour)
{
    const StemPointPart &p = t->points;
    const int32_t *f = p.flags;
    const double *old = axis == 1 ? p.x : p.y;
    for (int c = firstContour; c <= lastContour; ++c) {
        int first, last;
        contour_bounds(t->contourEnds, c, &first, &last);
        if (first < 0 || last >= p.count || last - first < 2)
            continue;
        if (stemcurve_contourcheck(t, first, last) == 2014)
            continue;
        // Three curve points followed by a closing point that is none: such a contour keeps the
        // copy as it stands.
        if (last - first == 4 && curveNoSerif(f[first + 1]) && curveNoSerif(f[first + 2]) && curveNoSerif(f[first + 3])
            && !curveNoSerif(f[last]))
            continue;
        int s;
        bool backward = false;
        // When the contour starts at an extreme but its end is none on this axis, the walk begins
        // at the last such extreme before the end. Its first run may then pass the contour's end:
        // with points 0 to 12 and that extreme at 9, it can end at 3.
        if (f[first] & kExtremes) {
            if (stemcurve_isextreme(f[last], axis)) {
                s = first;
            } else {
                s = -1;
                for (int i = last - 1; i > first; --i)
                    if (stemcurve_isextreme(f[i], axis)) {
                        s = i;
                        break;
                    }
                if (s < 0)
                    continue;
                backward = true;
            }
        } else {
            s = nextAnchor(f, first, last);
            if (s < 0)
                continue;
        }
        const int start = s;
        for (int guard = 0; guard <= last - first + 1; ++guard) {
            const int e = runEnd(t, s, first, last, axis);
            // Apart from that first run, an end at or before s means the walk has gone round.
            if (!backward && s >= e)
                break;
            backward = false;
            // Ends at nearly equal old coordinates would make the ratio huge, so their points are
            // left alone.
            if (std::fabs(old[s] - old[e]) >= 1e-7)
                lerp(old, copy, s, e, first, last);
            if (f[e] & kExtremes) {
                if (e == start || e == last)
                    break;
                s = e;
            } else {
                // After an end without an extreme mark, the walk skips to the point where the next
                // curve run begins.
                s = nextAnchor(f, e, last);
                if (s < 0)
                    break;
            }
        }
    }
}

int stemextremes_fit(StemEdgeList *yExtremes, StemEdgeList *xExtremes, StemWidthList *, StemWidthList *,
                     StemRangeList *ranges3, StemRangeList *ranges4, StemParams *params, StemPointTable *t,
                     const StemGroup *g, double *xCopy, double *yCopy)
{
    StemPointPart &p = t->points;
    const int n = t->count < p.count ? t->count : p.count;
    // 1. Refresh.
    if (yExtremes->count < 0 || xExtremes->count < 0) {
        // A negative count on either list signals that positions must be read from the copies
        // instead of the table. The counts are made positive again before they are used as loop
        // limits.
        yExtremes->count = std::abs(yExtremes->count);
        xExtremes->count = std::abs(xExtremes->count);
        stemextremes_refresh(xCopy, yCopy, yExtremes, xExtremes, n);
    } else {
        stemextremes_refresh(p.x, p.y, yExtremes, xExtremes, n);
    }
    // 2. Placement.
    int dot[4];
    // Only two extremes on each axis can make a dot; everything else is rounded edge by edge.
    if (yExtremes->count == 2 && xExtremes->count == 2 && stemdot_test(t, g->firstPoint, g->lastPoint, dot) == 0) {
        if (stemdot_hint(xExtremes, yExtremes, t, params, dot))
            return 1004;
    } else {
        stemextremes_grid(yExtremes, ranges3, params, 0);
        stemextremes_grid(xExtremes, ranges4, params, 1);
    }
    // 3. Writing.
    for (int i = 0; i < yExtremes->count; ++i) {
        const StemEdge &e = yExtremes->edges[i];
        // An extreme fixes its own axis only; its other coordinate is left to the interpolation.
        if (e.firstPoint >= 0 && e.firstPoint < n)
            yCopy[e.firstPoint] = e.target;
    }
    for (int i = 0; i < xExtremes->count; ++i) {
        const StemEdge &e = xExtremes->edges[i];
        if (e.firstPoint >= 0 && e.firstPoint < n)
            xCopy[e.firstPoint] = e.target;
    }
    for (int c = g->firstContour; c <= g->lastContour; ++c) {
        int first, last;
        contour_bounds(t->contourEnds, c, &first, &last);
        // Only a closed contour has a repeat to keep with its start.
        if (first >= 0 && last < n && first < last && p.x[first] == p.x[last] && p.y[first] == p.y[last]) {
            xCopy[last] = xCopy[first];
            yCopy[last] = yCopy[first];
        }
    }
    // 4. Interpolation.
    stemcurves_interpolate(t, xCopy, 1, g->firstContour, g->lastContour);
    stemcurves_interpolate(t, yCopy, 0, g->firstContour, g->lastContour);
    // 5. Marks the moved outline no longer bears out.
    for (int c = g->firstContour; c <= g->lastContour; ++c) {
        int first, last;
        contour_bounds(t->contourEnds, c, &first, &last);
        if (first < 0 || last >= n || last - first < 2)
            continue;
        for (int j = first; j <= last; ++j) {
            int32_t &f = p.flags[j];
            if (!(f & kExtremes))
                continue;
            // Neighbours skip the repeated point, which would otherwise compare equal to its twin
            // and cost it the mark.
            const int pr = j == first ? last - 1 : j - 1, q = j == last ? first + 1 : j + 1;
            const double *X = xCopy, *Y = yCopy;
            const int32_t before = f;
            // A mark needs a strict extreme: if rounding puts a neighbour on the same x, say both
            // at 64, the mark goes.
            if ((f & 0x8) && (X[j] >= X[pr] || X[j] >= X[q]))
                f &= ~0x8;
            if ((f & 0x10) && (X[pr] >= X[j] || X[q] >= X[j]))
                f &= ~0x10;
            if ((f & 0x20) && (Y[j] >= Y[pr] || Y[j] >= Y[q]))
                f &= ~0x20;
            if ((f & 0x40) && (Y[pr] >= Y[j] || Y[q] >= Y[j]))
                f &= ~(0x40 | 0x100000);
            if (f != before) {
                f &= ~0x10000;
                // Links from other points to j are dropped too, and the whole table is searched
                // because a partner may lie in another contour.
                for (int k = 0; k < n; ++k)
                    if ((p.flags[k] & 0x10000) && p.partner[k] == j)
                        p.flags[k] &= ~0x10000;
            }
        }
    }
    return 0;
}
