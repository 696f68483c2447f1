/*
 * Pairs sorted axis edges into straight stems in two passes over one list. axisedges_link takes
 * the unlinked edges that are not upper sides, looks upward for a partner that passes
 * axisedge_pairtest and hands the pair to axisedge_linkpair. axisedges_linkmore then searches
 * outward from the reference edges and attaches further unlinked edges to them. Both scans take
 * index order for position order, so the list must be sorted ascending first.
 */
#include "stemaxislink.h"

#include "stemedgelinks.h"
#include "stemengine.h"
#include "stemservices.h"
#include "stemsightline.h"

#include <algorithm>
#include <cmath>

namespace {

enum : int16_t { kLower = 2 | 4, kUpper = 1 | 8, kLinked = 0x80, kReference = 0x20 };

double extentLength(const StemEdge &e)
{
    return std::fabs(e.extentEnd - e.extentStart);
}

int units(const StemRangeList *ranges, double d, double step, const StemParams *params, int convert, int axis)
{
    int u = 0;
    if (convert) {
        stemwidth_units(ranges, d, step, &u, params->flags, axis);
    } else {
        const double q = d / stemgrid_step(step);
        // Rounds half away from zero, so 250 on a grid of 100 gives 3 and -250 gives -3. The clamp
        // keeps the cast to int in range, and a quotient that is not finite becomes 0 units.
        u = std::isfinite(q) ? int(std::clamp(q >= 0 ? std::floor(q + 0.5) : std::ceil(q - 0.5), -1e9, 1e9)) : 0;
    }
    return u;
}

// a and b are numbers of neighbouring points.
bool neighbours(int a, int b)
{
    // A negative number is no point; without the sign tests -1 and 0 would pass as neighbours.
    return a >= 0 && b >= 0 && (a - b == 1 || b - a == 1);
}

} // namespace

void spanunion(const double *a, const double *b, double *out)
{
    out[0] = std::min(std::min(a[0], a[1]), std::min(b[0], b[1]));
    out[1] = std::max(std::max(a[0], a[1]), std::max(b[0], b[1]));
}

int spanoverlap(const double *a, const double *b, double *low, double *high)
{
    const double alo = std::min(a[0], a[1]), ahi = std::max(a[0], a[1]);
    const double blo = std::min(b[0], b[1]), bhi = std::max(b[0], b[1]);
    if (blo >= ahi || alo >= bhi)
        return 1007;
    *low = std::max(alo, blo);
    *high = std::min(ahi, bhi);
    return 0;
}

int axisedge_pairtest(StemEdgeList *list, int i, int j, const double *band, const StemParams *params,
                      double *distance, const StemPointTable *t, int firstPoint, int lastPoint, int axis)
{
    StemEdge &ei = list->edges[i];
    StemEdge &ej = list->edges[j];
    double a[2] = {ei.extentStart, ei.extentEnd}, b[2] = {ej.extentStart, ej.extentEnd};
    double u[2];
    spanunion(a, b, u);
    const int overlap = stemsortpair(a, b, params->overlapFactor);
    // The ordered extents go back into the list before the pair can be rejected, so even a failed
    // test may change both edges.
    ei.extentStart = a[0];
    ei.extentEnd = a[1];
    ej.extentStart = b[0];
    ej.extentEnd = b[1];
    if (overlap != 0)
        return 1007;
    const double d = std::fabs(ej.position - ei.position);
    *distance = d;
    const double li = extentLength(ei), lj = extentLength(ej);
    // Each edge must be at least as long as the stem is wide, or a fifth of that under flag 0x10:
    // at distance 500 that is 500 or 100.
    const double f = params->flags & 0x10 ? 0.2 : 1.0;
    if (li < f * d || lj < f * d)
        return 1007;

    // Two edges that are the two sides of one small box are no stem.
    const StemPointPart &p = t->points;
    const int ends[4] = {ei.firstPoint, ei.secondPoint, ej.firstPoint, ej.secondPoint};
    int corners = 0;
    for (const int q : ends)
        if (q >= 0 && q < p.count && (p.flags[q] & 0x1) && (p.flags[q] & 0x2))
            ++corners;
    int count = corners;
    // Each end of edge i that neighbours an end of edge j adds 2 to the corner count, and four
    // corners add 1 more: four corners alone reach 5, two corners with two joined ends 6.
    for (int k = 0; k < 2; ++k)
        if (neighbours(ends[k], ends[2]) || neighbours(ends[k], ends[3]))
            count += 2;
    if (corners == 4)
        ++count;
    // With f at 1 the union is already at least d long, so this can reject only under flag 0x10.
    if (u[1] - u[0] < d && count > 4)
        return 1007;

    const float factor = axis == 1 ? stemscale_x : stemscale_y;
    // The length rule is applied again with the axis scale: at scale 2 the edges must be twice the
    // distance, or 0.4 of it under 0x10.
    double g = (stemflags & 2) && factor > 0 ? double(factor) : 1.0;
    if (params->flags & 0x10)
        g /= 5;
    if (li < g * d || lj < g * d)
        return 1007;
    if (axis == 1 && (li < params->stemLength || lj < params->stemLength))
        return 1007;
    // band holds a centre and a half width; the negated form also rejects a NaN distance.
    if (!(std::fabs(d - band[0]) <= band[1]))
        return 1007;
    double o0 = 0, o1 = 0;
    if (spanoverlap(a, b, &o0, &o1))
        return 1007;
    const double pi = ei.position, pj = ej.position;
    return axis == 0 ? stemsightbox(o1, pi, o0, pj, firstPoint, lastPoint, t, 0)
                     : stemsightbox(pi, o0, pj, o1, firstPoint, lastPoint, t, axis);
}

int axisedges_link(StemPointTable *t, StemEdgeList *list, StemWidthList *widths, const StemRangeList *ranges,
                   const StemParams *params, int firstPoint, int lastPoint, int axis)
{
    const double step = axis == 1 ? params->hGridStep : params->vGridStep;
    const double halfExtent = axis == 1 ? params->halfXExtent : params->halfYExtent;
    const double *band = params->bands[axis == 1 ? 0 : 1];
    const int convert = (params->flags & (0x20 | 0x40 | 0x80 | 0x8000)) ? 1 : 0;
    StemEdge *e = list->edges;
    const int n = list->count;
    for (int i = 0; i + 1 < n; ++i) {
        if (e[i].flags & (kLinked | 1 | 8))
            continue;
        for (int j = i + 1; j < n; ++j) {
            if (e[j].flags & (kLinked | 2 | 4))
                continue;
            double d = 0;
            if (axisedge_pairtest(list, i, j, band, params, &d, t, firstPoint, lastPoint, axis))
                continue;
            // An edge between the two that pairs with j makes the narrower stem.
            int between = -1;
            double dk = 0;
            // Going down from j finds the nearest lower edge that still pairs with it. With lower
            // edges at 100 and 300 and upper ones at 400 and 700, 300 takes 400 and edge 100 goes
            // on to try 700.
            for (int k = j - 1; k > i; --k) {
                if (e[k].flags & (kLinked | 1 | 8))
                    continue;
                if (axisedge_pairtest(list, k, j, band, params, &dk, t, firstPoint, lastPoint, axis) == 0
                    && e[k].position > e[i].position) {
                    between = k;
                    break;
                }
            }
            if (between >= 0) {
                if (int s = axisedge_linkpair(ranges, list, widths, params, t, step, dk, halfExtent, between, j,
                                              convert, axis))
                    return s;
                continue;
            }
            if (int s = axisedge_linkpair(ranges, list, widths, params, t, step, d, halfExtent, i, j, convert, axis))
                return s;
            break;
        }
    }
    // A target of 0 counts as unset; such edges aim at their own position before linkmore attaches
    // more edges.
    for (int i = 0; i < n; ++i)
        if (e[i].target == 0)
            e[i].target = e[i].position;
    return axisedges_linkmore(t, list, widths, ranges, params, firstPoint, lastPoint, axis, step, halfExtent, band,
                              convert);
}

int axisedges_linkmore(StemPointTable *t, StemEdgeList *list, StemWidthList *widths, const StemRangeList *ranges,
                       const StemParams *params, int firstPoint, int lastPoint, int axis, double step,
                       double halfExtent, const double *band, int convert)
{
    (void)halfExtent;
    StemEdge *e = list->edges;
    const int n = list->count;
    for (int i = 0; i < n; ++i) {
        if (!(e[i].flags & kReference))
            continue;
        const bool upward = (e[i].flags & kLower) != 0;
        // A lower side searches upward and an upper one downward, without stopping at the first
        // hit, so one reference can collect several edges.
        for (int k = upward ? i + 1 : i - 1; upward ? k < n : k >= 0; k += upward ? 1 : -1) {
            if (e[k].flags & kLinked)
                continue;
            if (upward ? (e[k].flags & kLower) : (e[k].flags & kUpper))
                continue;
            double d = 0;
            if (axisedge_pairtest(list, i, k, band, params, &d, t, firstPoint, lastPoint, axis))
                continue;
            const int u = units(ranges, d, step, params, convert, axis);
            // The sign gives the direction: an edge attached below its reference gets negative
            // units.
            if (int s = axisedge_attach(t, list, i, k, upward ? u : -u, step, 0))
                return s;
            if (params->flags & (1 | 8)) {
                const double w = params->flags & 0x1000 ? u * stemgrid_step(step) : d;
                if (int s = stemwidths_push(widths, w, t->tag))
                    return s;
            }
        }
    }
    return 0;
}
