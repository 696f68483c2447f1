/*
 * Pairs the curve extremes of a contour group into stems and ties outer or unpaired y extremes to
 * zones. stemcurvepairs collects the flagged points into an x and a y list, sorts both and runs
 * stemext_pairall on y, then on x. There stemext_pairtest judges two extremes and stemext_link
 * joins them, the convex one becoming the reference. Results go into the edge lists and into the
 * point table, where partner holds a point number under kLinked or a zone code under kZoned. The
 * lists must be ascending, as the tests read the lower index as the lower extreme.
 */
#include "stemcurveextremes.h"

#include "stemaxisedges.h"
#include "stemdots.h"
#include "stemedgelinks.h"
#include "stemengine.h"
#include "stemgeometry.h"
#include "stemphases.h"
#include "stemserifs.h"
#include "stemsightline.h"

#include <cmath>

namespace {

enum : uint32_t {
    kXMin = 0x8,
    kXMax = 0x10,
    kYMin = 0x20,
    kYMax = 0x40,
    kStart = 0x80,
    kLinked = 0x10000,
    kZoned = 0x100000,
    kConvex = 0x8000000,
    kUp = 0x10000000,
    kDown = 0x20000000,
    kRight = 0x40000000,
    kLeft = 0x80000000,
};

enum : int16_t { eSecond = 0x10, eSingle = 0x20, eReference = 0x40, eTaken = 0x80 };

// Unsigned, since kLeft occupies the sign bit of the stored 32-bit flags.
uint32_t flagsOf(const StemPointTable *t, int p) { return uint32_t(t->points.flags[p]); }
bool convex(const StemPointTable *t, int p) { return (flagsOf(t, p) & kConvex) != 0; }

void tieToZone(StemPointTable *t, int p, int z)
{
    // partner has one meaning at a time, so kLinked is cleared when a zone code replaces a point
    // number.
    t->points.flags[p] = int32_t((flagsOf(t, p) | kZoned) & ~kLinked);
    t->points.partner[p] = stemzone_code(z);
}

// The neighbours of p on its closed contour, the repeated start skipped.
void neighbours(const StemPointTable *t, int p, int lastPoint, int *pred, int *succ)
{
    const int n = t->points.count;
    if (flagsOf(t, p) & kStart) {
        // The contour's last point repeats its start, so the predecessor is the point before that
        // one: on points 0 to 4, the start 0 gets 3 and 1.
        int last = p + 1;
        while (last + 1 <= lastPoint && last + 1 < n && !(flagsOf(t, last + 1) & kStart))
            ++last;
        *pred = last - 1 >= 0 ? last - 1 : p;
        *succ = p + 1 < n ? p + 1 : p;
        return;
    }
    // The repeated start must give the same answer as the start: point 4 of 0 to 4 also gets 3 and
    // 1.
    if (p == lastPoint || p + 1 >= n || (flagsOf(t, p + 1) & kStart)) {
        int start = p;
        while (start > 0 && !(flagsOf(t, start) & kStart))
            --start;
        *succ = start + 1 < n ? start + 1 : p;
        *pred = p - 1 >= 0 ? p - 1 : p;
        return;
    }
    *pred = p - 1 >= 0 ? p - 1 : p;
    *succ = p + 1;
}

} // namespace

int stemext_collect(StemPointTable *t, StemEdgeList *xs, StemEdgeList *ys, int firstContour, int lastContour)
{
    xs->count = ys->count = 0;
    const int n = t->points.count;
    for (int c = firstContour; c <= lastContour && c < t->contourCount; ++c) {
        int first = 0, last = 0;
        contour_bounds(t->contourEnds, c, &first, &last);
        if (first < 0 || last >= n || last <= first)
            continue;
        // Stops before last, which repeats first, so an extreme at the start is taken once.
        for (int p = first; p < last; ++p) {
            const uint32_t f = flagsOf(t, p);
            auto add = [&](StemEdgeList *l, double position, double other, int16_t side) {
                if (l->count >= l->capacity)
                    return false;
                StemEdge &e = l->edges[l->count++];
                // An edge here is a single point: position is its coordinate across the stem,
                // extentStart the one along it.
                e.position = position;
                e.firstPoint = p;
                e.extentStart = other;
                e.flags = side;
                return true;
            };
            if ((f & (kXMin | kXMax))
                && !add(xs, t->points.x[p], t->points.y[p], (f & kDown) ? 0x2 : (f & kUp) ? 0x1 : 0))
                return 17;
            if ((f & (kYMin | kYMax))
                && !add(ys, t->points.y[p], t->points.x[p], (f & kLeft) ? 0x8 : (f & kRight) ? 0x4 : 0))
                return 17;
        }
    }
    return 0;
}

int stemext_pairtest(const StemEdgeList *list, int i, int j, const double *band, const StemPointTable *t,
                     double *width, int axis, int firstPoint, int lastPoint)
{
    const StemEdge &ei = list->edges[i], &ej = list->edges[j];
    const int pi = ei.firstPoint, pj = ej.firstPoint;
    const double *other = axis == 0 ? t->points.x : t->points.y;
    int ai, bi, aj, bj;
    neighbours(t, pi, lastPoint, &ai, &bi);
    neighbours(t, pj, lastPoint, &aj, &bj);
    // The curves do not face each other when both neighbours of j lie beyond the same end of i's
    // neighbour span: against 200 to 600, neighbours at 700 and 900 fail, 500 and 900 pass.
    const double lo = std::fmin(other[ai], other[bi]), hi = std::fmax(other[ai], other[bi]);
    if ((other[aj] < lo && other[bj] < lo) || (other[aj] > hi && other[bj] > hi))
        return 1007;
    // Exactly one point must be convex: the outer curve of the stem against the inner one.
    if (convex(t, pi) == convex(t, pj))
        return 1007;
    const uint32_t low = axis == 0 ? kYMin : kXMin, high = axis == 0 ? kYMax : kXMax;
    const uint32_t fi = flagsOf(t, pi), fj = flagsOf(t, pj);
    // A minimum never pairs with a maximum: at the bottom of an o, the outer minimum goes with the
    // counter's minimum.
    if (((fi & low) && (fj & high)) || ((fi & high) && (fj & low)))
        return 1007;
    // i is the lower extreme, as callers pass ascending indices. For minima the convex point must
    // therefore be i, for maxima j: convex 0 with inner 1000 passes at the bottom, inner 9000 with
    // convex 10000 at the top.
    if ((fi & low) && convex(t, pj))
        return 1007;
    if (convex(t, pi) && (fj & high))
        return 1007;
    if (ei.position == ej.position)
        return 1007;
    const double w = std::fabs(ei.position - ej.position);
    // The width limits are divided by the axis scale: at scale 2 they become 50 and 2000.
    double wLo = 100, wHi = 4000;
    if (stemflags & 2) {
        const float scale = axis == 1 ? stemscale_x : stemscale_y;
        if (scale > 0) {
            wLo /= scale;
            wHi /= scale;
        }
    }
    if (!(w >= wLo && w <= wHi))
        return 1007;
    if (std::fabs(ei.extentStart - ej.extentStart) > 3 * w)
        return 1007;
    if (std::fabs(w - band[0]) > band[1])
        return 1007;
    const double *x = t->points.x, *y = t->points.y;
    if (stemsightline(x[pi], y[pi], x[pj], y[pj], firstPoint, lastPoint, t, axis + 10) != 0)
        return 1007;
    const double bx0 = std::fmin(x[pi], x[pj]), bx1 = std::fmax(x[pi], x[pj]);
    const double by0 = std::fmin(y[pi], y[pj]), by1 = std::fmax(y[pi], y[pj]);
    // One other point strictly inside the box is tolerated, a second rejects. Contour starts are
    // left out because their repetition at the end would count them twice.
    int inside = 0;
    for (int k = firstPoint; k <= lastPoint && k < t->points.count; ++k)
        if (x[k] > bx0 && x[k] < bx1 && y[k] > by0 && y[k] < by1 && !(flagsOf(t, k) & kStart) && ++inside > 1)
            return 1007;
    *width = w;
    return 0;
}

int stemext_link(StemPointTable *t, StemEdgeList *list, int a, int b)
{
    const int pa = list->edges[a].firstPoint, pb = list->edges[b].firstPoint;
    if (!convex(t, pa) && !convex(t, pb))
        return 0;
    const int r = convex(t, pa) ? a : b, s = r == a ? b : a;
    StemEdge &R = list->edges[r], &S = list->edges[s];
    R.flags = int16_t(R.flags | eSingle | eReference | eTaken);
    // Emptied so that the new partner is the first link, which stemext_outerzone reads as the
    // other side of the stem.
    R.linkCount = 0;
    if (axisedge_addlink(s, r, list))
        return 1004;
    S.flags = int16_t(S.flags | eTaken | eSecond);
    S.reference = r;
    t->points.flags[S.firstPoint] = int32_t(flagsOf(t, S.firstPoint) | kLinked);
    t->points.partner[S.firstPoint] = R.firstPoint;
    return 0;
}

void stemext_outerzone(StemPointTable *t, StemEdgeList *list, const StemParams *params, int i, double tolerance)
{
    const StemEdge &e = list->edges[i];
    if (e.linkCount < 1 || !e.links)
        return;
    const double c = t->points.y[e.firstPoint];
    const double u = t->points.y[list->edges[e.links[0]].firstPoint];
    int best = -1;
    double bestDistance = tolerance;
    for (int z = 0; z < params->zoneCount; ++z) {
        if (!(params->zoneKinds[z] & 3) || !stemzone_near(z, c, params, tolerance))
            continue;
        const double h = params->zones[2 * z];
        // Heights within the stem come first: for an edge at 0 with its partner at 1000, a zone at
        // 30 is taken before a nearer one at -20, if both are within tolerance.
        if (h < std::fmin(c, u) || h > std::fmax(c, u))
            continue;
        if (std::fabs(h - c) <= bestDistance) {
            bestDistance = std::fabs(h - c);
            best = z;
        }
    }
    if (best < 0)
        best = stemzone_find(c, params, tolerance, 3);
    if (best >= 0)
        tieToZone(t, e.firstPoint, best);
}

int stemext_pairall(StemPointTable *t, StemEdgeList *list, const StemParams *params, int axis, int firstPoint,
                    int lastPoint)
{
    const double *band = params->bands[axis == 0 ? 3 : 2];
    StemEdge *e = list->edges;
    for (int i = 0; i < list->count; ++i) {
        if (e[i].flags & eTaken)
            continue;
        int best = -1;
        double bestWidth = 0;
        for (int j = i + 1; j < list->count; ++j) {
            double w = 0;
            if ((e[j].flags & eTaken) || (e[i].flags & eTaken)
                || stemext_pairtest(list, i, j, band, t, &w, axis, firstPoint, lastPoint))
                continue;
            const double d = std::fabs(e[i].extentStart - e[j].extentStart);
            bool inner = false;
            // An extreme k between i and j that pairs with j and lies closer to it along the stem
            // gets it instead: with i at 0, k at 800 and j at 1000, 200 beats 1000.
            for (int k = j - 1; k > i; --k) {
                double wk = 0;
                if ((e[k].flags & eTaken) || stemext_pairtest(list, k, j, band, t, &wk, axis, firstPoint, lastPoint))
                    continue;
                if (std::fabs(e[k].extentStart - e[j].extentStart) < d) {
                    if (stemext_link(t, list, k, j))
                        return 1004;
                    inner = true;
                    break;
                }
            }
            if (inner)
                continue;
            // The narrowest stem wins, the first of equals; i is linked only after every j has
            // been tried.
            if (best < 0 || w < bestWidth) {
                best = j;
                bestWidth = w;
            }
        }
        // The best candidate may have been taken as an inner partner since.
        if (best >= 0 && !(e[best].flags & eTaken) && stemext_link(t, list, i, best))
            return 1004;
    }
    // Runs once pairing is finished, when a missing eTaken really means unpaired.
    for (int i = 0; i < list->count; ++i) {
        const int p = e[i].firstPoint;
        if (!(e[i].flags & eTaken)) {
            e[i].flags = int16_t(e[i].flags | eSingle | eTaken);
            // Zones are heights in y, so unpaired x extremes are only marked.
            if (axis == 0) {
                const int z = stemzone_find(t->points.y[p], params, kStemExtremeZoneTolerance, 3);
                if (z >= 0)
                    tieToZone(t, p, z);
            }
        } else if (axis == 0 && convex(t, p) && (e[i].flags & eReference)) {
            stemext_outerzone(t, list, params, i, kStemExtremeZoneTolerance);
        }
    }
    return 0;
}

int stemcurvepairs(StemPointTable *t, StemParams *params, StemEdgeList *xExtremes, StemEdgeList *yExtremes,
                   const StemGroup *g)
{
    int status = stemext_collect(t, xExtremes, yExtremes, g->firstContour, g->lastContour);
    if (status)
        return status;
    status = axisedges_sort(xExtremes);
    if (!status)
        status = axisedges_sort(yExtremes);
    if (status)
        return status;
    int dot[4];
    // Two extremes on each axis may be a dot, which gets no stems; the lists stay filled and
    // sorted.
    if (xExtremes->count == 2 && yExtremes->count == 2 && stemdot_test(t, g->firstPoint, g->lastPoint, dot) == 0)
        return 0;
    // A point in both lists has a single partner entry, so if both axes link it, the x pass,
    // running second, leaves its own.
    if (yExtremes->count > 0)
        status = stemext_pairall(t, yExtremes, params, 0, g->firstPoint, g->lastPoint);
    if (!status && xExtremes->count > 0)
        status = stemext_pairall(t, xExtremes, params, 1, g->firstPoint, g->lastPoint);
    return status;
}
