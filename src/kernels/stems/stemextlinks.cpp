/*
 * Pairs single curve extremes with straight edges in two passes. The first pass of stemextlinks
 * only marks the nearest edge that stemextlink_test accepts; the second takes the marked pairs and
 * either flags both sides as taken or, in an adjusting run, has a copy of the extreme inserted and
 * put on the grid. The index kept in word2 carries a pair from pass to pass and on to
 * stemextlink_points, which writes it into the point flags and partners. That function therefore
 * needs the marks of an earlier stemextlinks and the extremes list in unchanged order.
 */
#include "stemextlinks.h"

#include "stemaxisedges.h"
#include "stemedgelinks.h"
#include "stemengine.h"
#include "stemphases.h"
#include "stemsightline.h"

#include <cmath>

namespace {

// On a straight edge, eTaken or eLinked keeps it out of the choice, so one edge never serves two
// extremes.
enum : int16_t { eAttached = 0x10, eSingle = 0x20, eReference = 0x40, eTaken = 0x80, eCopy = 0x800, eLinked = 0x1000 };

} // namespace

int stemextlink_test(const StemEdge *e, const StemEdge *s, const StemParams *params, int axis, double *distance,
                     const StemPointTable *t, int firstPoint, int lastPoint)
{
    // The side bits depend on the axis. Two edges on the same side cannot bound a stem, and a high
    // extreme must not lie below its partner, nor a low one at or above it.
    const int16_t high = axis == 0 ? 8 : 1, low = axis == 0 ? 4 : 2;
    if (((e->flags & high) && (s->flags & high)) || ((e->flags & low) && (s->flags & low)))
        return 1007;
    if ((e->flags & high) && e->position < s->position)
        return 1007;
    if ((e->flags & low) && s->position <= e->position)
        return 1007;
    const double lo = std::fmin(s->extentStart, s->extentEnd), hi = std::fmax(s->extentStart, s->extentEnd);
    // Strict on both sides: an extreme level with an end of the straight edge is refused.
    if (!(e->extentStart > lo && e->extentStart < hi))
        return 1007;
    const double d = std::fabs(e->position - s->position);
    *distance = d;
    const double length = hi - lo;
    // Without flag 0x10 the stem may not be wider than the straight edge is long.
    if (d > length && !(params->flags & 0x10))
        return 1007;
    double g = 1.0;
    if (stemflags & 2) {
        const float scale = axis == 1 ? stemscale_x : stemscale_y;
        if (scale > 0)
            g = scale;
    }
    // With g at 1 an edge of length 20 accepts distances up to 100; a larger scale asks for a
    // longer edge.
    if (length < g / 5 * d)
        return 1007;
    const double *band = params->bands[axis == 0 ? 5 : 6];
    // The band is a centre and a half-width: {80, 20} admits distances from 60 to 100.
    if (std::fabs(d - band[0]) > band[1])
        return 1007;
    // The line runs from the extreme straight across to the edge's position. Positions are y on
    // axis 0 and x on axis 1, hence the swapped arguments.
    const int blocked = axis == 0
        ? stemsightline(e->extentStart, e->position, e->extentStart, s->position, firstPoint, lastPoint, t, 10)
        : stemsightline(e->position, e->extentStart, s->position, e->extentStart, firstPoint, lastPoint, t, 11);
    return blocked ? 1007 : 0;
}

int stemedge_insert(StemEdgeList *list, const StemEdge *e, int *j, int *position)
{
    int p = list->count;
    // Appending moves no index. Otherwise the copy goes before the first greater position, after
    // equal ones: 60 put into 10, 50, 90 gets index 2, and references, links and *j that were 2 or
    // more go up by one.
    if (list->count > 0 && !(list->edges[list->count - 1].position <= e->position)) {
        p = 0;
        while (p < list->count && !(list->edges[p].position > e->position))
            ++p;
        for (int k = 0; k < list->count; ++k) {
            StemEdge &x = list->edges[k];
            if (x.reference >= p)
                ++x.reference;
            for (int l = 0; l < x.linkCount; ++l)
                if (x.links[l] >= p)
                    ++x.links[l];
        }
        if (*j >= p)
            ++*j;
    }
    ++list->count;
    if (axisedges_grow(list)) {
        --list->count;
        return 1004;
    }
    // From the top down, so that each edge is copied before its slot is overwritten.
    for (int k = list->count - 1; k > p; --k)
        if (axisedge_copy(&list->edges[k], &list->edges[k - 1]))
            return 1004;
    StemEdge &copy = list->edges[p];
    // The slot keeps its own link array; the plain assignment would otherwise leave it sharing the
    // pointer of e.
    const int16_t keepCapacity = copy.linkCapacity;
    int *keepLinks = copy.links;
    copy = *e;
    copy.links = keepLinks;
    copy.linkCapacity = keepCapacity;
    copy.linkCount = 0;
    copy.reference = 0;
    // Only the four side bits survive. Without eLinked the copy is passed over when the loop in
    // stemextlinks reaches it.
    copy.flags = int16_t((e->flags & 0xF) | eCopy);
    *position = p;
    return 0;
}

int stemextlink_insert(const StemEdge *e, StemEdgeList *list, int *j, double halfExtent, double step,
                       StemPointTable *t, int units, const StemParams *params, int axis)
{
    const int point = e->firstPoint;
    if (point >= 0 && point < t->points.count)
        t->points.flags[point] &= ~0x100000;
    int p = 0;
    if (stemedge_insert(list, e, j, &p))
        return 1004;
    // Zones are looked up for horizontal edges only. Without a zone the pair goes to the grid with
    // the lower edge first.
    const int z = axis == 0 ? axisedge_zone(&list->edges[*j], params) : -1;
    int status = 0;
    if (z < 0) {
        status = list->edges[p].position <= list->edges[*j].position
            ? axisedge_gridlink(list, t, p, *j, halfExtent, step, units)
            : axisedge_gridlink(list, t, *j, p, halfExtent, step, units);
    } else {
        axisedge_setzone(&list->edges[*j], &params->zones[2 * z]);
        // The sign gives the direction from the zone edge to the copy: positive when the copy
        // comes later in the sorted list.
        status = axisedge_attach(t, list, *j, p, *j < p ? units : -units, step, 0);
        if (status)
            return status;
    }
    if ((params->flags & 0x8000) && (list->edges[p].flags & eAttached) && point >= 0 && point < t->points.count)
        t->points.flags[point] |= 0x20000;
    return status;
}

int stemextlinks(StemPointTable *t, StemParams *params, StemEdgeList *straight, StemEdgeList *extremes, int axis,
                 StemRangeList *ranges, StemWidthList *widths, int adjust, const StemGroup *g)
{
    for (int i = 0; i < extremes->count; ++i) {
        StemEdge &e = extremes->edges[i];
        if (!(e.flags & eSingle) || (e.flags & eReference))
            continue;
        int best = -1;
        double bestDistance = 0;
        for (int k = 0; k < straight->count; ++k) {
            const StemEdge &s = straight->edges[k];
            if (s.flags & (eTaken | eLinked))
                continue;
            double d = 0;
            if (stemextlink_test(&e, &s, params, axis, &d, t, g->firstPoint, g->lastPoint) || d == 0)
                continue;
            // On equal distances the earlier edge stays chosen.
            if (best < 0 || d < bestDistance) {
                best = k;
                bestDistance = d;
            }
        }
        if (best >= 0) {
            straight->edges[best].flags = int16_t(straight->edges[best].flags | eLinked);
            straight->edges[best].word2 = i;
        }
    }
    const double step = stemgrid_step(axis == 1 ? params->hGridStep : params->vGridStep);
    const double half = axis == 1 ? params->halfXExtent : params->halfYExtent;
    for (int j = 0; j < straight->count; ++j) {
        StemEdge &s = straight->edges[j];
        if (!(s.flags & eLinked) || (s.flags & eTaken))
            continue;
        const int ei = s.word2;
        if (ei < 0 || ei >= extremes->count)
            continue;
        StemEdge &e = extremes->edges[ei];
        const double d = std::fabs(s.position - e.position);
        int units = 0;
        if (!adjust) {
            s.flags = int16_t(s.flags | eTaken);
            e.flags = int16_t(e.flags | eTaken);
        } else {
            // Width and units are worked out before the insertion, which can shift the straight
            // list; j comes back pointing at the same edge, so the loop neither repeats nor skips
            // one.
            stemwidth_units(ranges, d, step, &units, params->flags, axis);
            const StemEdge copy = e;
            const int status = stemextlink_insert(&copy, straight, &j, half, step, t, units, params, axis);
            if (status)
                return status;
        }
        if (params->flags & (1 | 8)) {
            // With flag 0x1000 an adjusting run records the grid width, so 2 units of step 32 give
            // 64 even where 70 was measured.
            const double w = adjust && (params->flags & 0x1000) ? units * step : d;
            const int status = stemwidths_push(widths, w, t->tag);
            if (status)
                return status;
        }
    }
    return 0;
}

int stemextlink_points(StemPointTable *t, StemEdgeList *straight, StemEdgeList *extremes, double halfExtent,
                       int axis)
{
    const int32_t mark = axis == 0 ? 0x80000 : 0x40000;
    const int n = t->points.count;
    for (int j = 0; j < straight->count; ++j) {
        const StemEdge &S = straight->edges[j];
        if (!(S.flags & eLinked) || S.word2 < 0 || S.word2 >= extremes->count)
            continue;
        const StemEdge &E = extremes->edges[S.word2];
        const int s = S.firstPoint, e = E.firstPoint;
        if (s < 0 || s >= n || e < 0 || e >= n)
            continue;
        t->points.flags[s] |= mark;
        t->points.flags[e] |= mark;
        const StemEdge &L = E.position <= S.position ? E : S;
        const StemEdge &U = &L == &E ? S : E;
        // A stem wholly in the upper half stores the partner on its lower edge, any other on its
        // upper edge. With the middle at 500, edges at 600 and 700 mark the point at 600, edges at
        // 100 and 200 the one at 200.
        if (halfExtent <= L.position) {
            t->points.flags[L.firstPoint] |= 0x10000;
            t->points.partner[L.firstPoint] = U.firstPoint;
        } else {
            t->points.flags[U.firstPoint] |= 0x10000;
            t->points.partner[U.firstPoint] = L.firstPoint;
        }
    }
    return 0;
}
