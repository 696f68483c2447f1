/*
 * Turns the edges of one contour group into moved points. The edge lists get targets on the grid
 * and are completed, then either spaced directly or copied into the stretch lists, sorted and
 * fitted there; the points follow whichever lists result. Moves go into xCopy and yCopy while the
 * table keeps the old coordinates, so the x and the y move start from the same outline. The global
 * scales stemscale_x and stemscale_y steer the phases and are zeroed or restored between them by
 * run mode. Later phases read the targets and flags of earlier ones, so their order matters.
 */
#include "stemgroupadjust.h"

#include "stemaxisedges.h"
#include "stemedgegrid.h"
#include "stemengine.h"
#include "stemextremefit.h"
#include "stemphases.h"
#include "stemserifadjust.h"
#include "stemstretch.h"

#include <cmath>

namespace {

double roundAway(double v) { return v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5); }

bool validRow(const StemEdgeList *l, int k) { return k >= 0 && k < l->count; }

// One copy of edge e appended to the stretch list, its opposite position set.
int appendCopy(StemEdgeList *to, const StemEdge &e, int opposite, bool setOpposite)
{
    // The count goes up before the list grows and comes back down when growing fails, so that
    // failure leaves no unfilled entry counted.
    ++to->count;
    if (int s = axisedges_grow(to)) {
        --to->count;
        return s;
    }
    StemEdge &c = to->edges[to->count - 1];
    if (int s = axisedge_copy(&c, &e))
        return s;
    if (setOpposite)
        c.reference = opposite;
    if (!(e.flags & 0x10) && e.linkCount <= 0) {
        c.flags = int16_t(c.flags | 0x400);
        c.reference = -999999;
    }
    return 0;
}

} // namespace

// Entries go behind those already in the list, in the order of the edges, so the caller sorts
// afterwards. With a nonzero factor an edge with three links adds three entries; a link or
// reference outside the list gives the opposite 0.
int stemstretch_merge(StemEdgeList *to, const StemEdgeList *edges, float factor)
{
    for (int i = 0; i < edges->count; ++i) {
        const StemEdge &e = edges->edges[i];
        if (factor == 0) {
            if (int s = appendCopy(to, e, 0, false))
                return s;
            continue;
        }
        if (e.linkCount > 0) {
            for (int k = 0; k < e.linkCount; ++k) {
                const int l = e.links[k];
                const int opposite = validRow(edges, l) ? stemstretch_key(edges->edges[l].position) : 0;
                if (int s = appendCopy(to, e, opposite, true))
                    return s;
            }
        } else if (e.flags & 0x10) {
            const int ref = e.reference;
            const int opposite = validRow(edges, ref) ? stemstretch_key(edges->edges[ref].position) : 0;
            if (int s = appendCopy(to, e, opposite, true))
                return s;
        } else if (int s = appendCopy(to, e, 0, false)) {
            return s;
        }
    }
    return 0;
}

// One pass carries a push onward, because each comparison sees the targets already raised. With
// targets 10, 8, 20 and overlapping extents the push is roundAway(10 - 8 + 2) = 4, giving 10, 12,
// 24: the whole tail moves together and keeps its gaps.
void stemedges_space(StemEdgeList *l)
{
    StemEdge *E = l->edges;
    for (int i = 0; i + 1 < l->count; ++i) {
        const StemEdge &a = E[i], &b = E[i + 1];
        const double alo = std::fmin(a.extentStart, a.extentEnd), ahi = std::fmax(a.extentStart, a.extentEnd);
        const bool apart = (alo > b.extentStart && alo > b.extentEnd) || (b.extentStart > ahi && b.extentEnd > ahi);
        if (apart || !(a.target > b.target))
            continue;
        const double push = roundAway(a.target - b.target + 2);
        for (int k = i + 1; k < l->count; ++k)
            E[k].target += push;
    }
}

namespace {

// Fitted stretch targets on the grid; extremes at an entry's position become
// placed edges of their own.
void fitExtremes(StemEdgeList *entries, StemEdgeList *extremes, double step)
{
    for (int i = 0; i < entries->count; ++i)
        entries->edges[i].target = stemgrid_round(entries->edges[i].target, step);
    for (int k = 0; k < extremes->count; ++k) {
        StemEdge &x = extremes->edges[k];
        bool at = false;
        for (int i = 0; i < entries->count && !at; ++i)
            at = entries->edges[i].position == x.position;
        if (!at)
            continue;
        x.flags = int16_t(x.flags | 0x20);
        // An extreme placed on its own no longer hangs on a reference, so the tie is cut on both
        // sides. The reference loses all its links, not just the one to this extreme.
        if (x.flags & 0x10) {
            x.flags = int16_t(x.flags & ~0x10);
            if (validRow(extremes, x.reference)) {
                StemEdge &r = extremes->edges[x.reference];
                r.linkCount = 0;
                r.flags = int16_t(r.flags & ~0x40);
            }
        }
    }
    // The sign flips only after the loop, which needs the count as a length, also inside validRow.
    // stemgroup_adjust flips it again when runState is below 1 and movedExtremes is set.
    extremes->count = -extremes->count;
}

} // namespace

void stemedges_recentre(StemEdgeList *V, double gx)
{
    for (int i = 0; i < V->count; ++i) {
        StemEdge &A = V->edges[i];
        if ((A.flags & 0x10) || A.linkCount < 1)
            continue;
        int b = -1;
        double longest = -1;
        for (int k = 0; k < A.linkCount; ++k) {
            const int l = A.links[k];
            if (!validRow(V, l))
                continue;
            const double len = std::fabs(V->edges[l].extentEnd - V->edges[l].extentStart);
            // On equal lengths the later link wins; starting from -1 lets an edge of zero length
            // qualify.
            if (len >= longest) {
                longest = len;
                b = l;
            }
        }
        if (b < 0 || !(std::fabs(A.position - A.target) < 1))
            continue;
        StemEdge &B = V->edges[b];
        // With A at 100 and B at 150, targets 100 and 156, delta is (50 - 56) / 2 = -3: the
        // targets become 97 and 153, centred on 125 as the positions are. When A lies above B the
        // sign turns, since A must then move the other way. Rounding to the grid can still shift
        // the centre a little.
        double delta = (std::fabs(A.position - B.position) - std::fabs(A.target - B.target)) / 2;
        if (A.position > B.position)
            delta = -delta;
        A.target = stemgrid_round(A.target + delta, gx);
        B.target = stemgrid_round(B.target + delta, gx);
        for (int k = 0; k < A.linkCount; ++k) {
            const int l = A.links[k];
            if (validRow(V, l) && l != b)
                V->edges[l].target = stemgrid_round(V->edges[l].target + delta, gx);
        }
    }
}

// Mode -30 zeroes the scales for steps 2 to 9, mode -20 for steps 11 and 12, mode -43 for both
// spans. xCopy and yCopy should hold the group's coordinates on entry: an empty edge list skips
// its move, yet the last step still copies them back.
int stemgroup_adjust(StemPointTable *t, StemParams *params, const StemGroup *g, StemAdjustRun *run)
{
    const int m = run->runMode;
    StemEdgeList *V = run->vertical, *H = run->horizontal;
    auto restore = [&] {
        stemscale_x = run->savedX;
        stemscale_y = run->savedY;
    };
    int status = 0;
    // 1.
    if (m == -30 || m == -43)
        stemscale_x = stemscale_y = 0;
    // 2. Grid positioning.
    const double gx = params->hGridStep, gy = params->vGridStep;
    if ((status = stemedges_grid(run->gridFlag, m, t, V, gx, t->xmin, t->xmax))
        || (status = stemedges_grid(run->gridFlag, m, t, H, gy, t->ymin, t->ymax))
        || (status = stemedges_grid(run->gridFlag, m, t, run->xExtremes, gx, t->xmin, t->xmax))
        || (status = stemedges_grid(run->gridFlag, m, t, run->yExtremes, gy, t->ymin, t->ymax)))
        return status;
    // 3. Free vertical edges given up in zone mode.
    if (stemscale_x > 0 && run->zoneMode && m != -43)
        for (int i = 0; i < V->count; ++i)
            if (!(V->edges[i].flags & (0x10 | 0x40)))
                V->edges[i].flags = int16_t(V->edges[i].flags | 0x100);
    const bool single = stemscale_x > 0 && !run->zoneMode && run->runState < 1 && m == -10 && t->contourCount == 1;
    // 4. Doubled edges detached.
    if (single)
        for (int i = 0; i < V->count; ++i) {
            // Looks for a linked row at the same position as an edge that does not hang on a
            // reference. The row is unlinked and takes that edge's target, read beforehand because
            // the unlinking works on the same list. At most one link per edge is detached.
            StemEdge &e = V->edges[i];
            if (e.linkCount <= 1)
                continue;
            bool done = false;
            for (int k = 0; k < e.linkCount && !done; ++k) {
                const int l = e.links[k];
                if (!validRow(V, l))
                    continue;
                for (int j = 0; j < V->count; ++j) {
                    const StemEdge &E = V->edges[j];
                    if ((E.flags & 0x10) || E.position != V->edges[l].position)
                        continue;
                    const double target = E.target;
                    stemedge_unlink(l, V);
                    StemEdge &L = V->edges[l];
                    L.flags = int16_t(L.flags & ~(0x100 | 0x10 | 0x20));
                    L.target = target;
                    done = true;
                    break;
                }
            }
        }
    // 5. Completion; its failure ends the run like any other phase's.
    if (V->count > 0 && (status = stemedges_complete(t, V, params, gx, 1)))
        return status;
    if (H->count > 0 && (status = stemedges_complete(t, H, params, gy, 0)))
        return status;
    // 6. Unmoved stems re-centred.
    if (single)
        stemedges_recentre(V, gx);
    // 7, 8. Targets of the point move.
    const StemEdgeList *ySource = H;
    const bool merge = run->stretch && (run->runState == 2 || (run->runState != 0 && m == -10));
    if (merge) {
        // The copies land behind entries already there, hence the sort before fitting. The fit and
        // the rounding then change targets, and both lists are sorted again before any point
        // moves.
        StemEdgeList *xs = &run->stretch->lists[STRETCH_X], *ys = &run->stretch->lists[STRETCH_Y];
        if ((status = stemstretch_merge(ys, H, stemscale_y)) || (status = stemstretch_merge(xs, V, stemscale_x))
            || (status = axisedges_sort(xs)) || (status = axisedges_sort(ys)))
            return status;
        if (stemscale_x != 0 && m != -43) {
            if ((status = stemstretch_fit(xs, 1)))
                return status;
            fitExtremes(xs, run->xExtremes, gx);
        }
        if (stemscale_y != 0 && m != -43) {
            if ((status = stemstretch_fit(ys, 0)))
                return status;
            fitExtremes(ys, run->yExtremes, gy);
        }
        if ((status = axisedges_sort(xs)) || (status = axisedges_sort(ys)))
            return status;
        if (xs->count > 0)
            stemedges_movepoints(t->points.x, t->points.y, xs, run->xCopy, g->firstPoint, g->lastPoint);
        ySource = ys;
    } else {
        stemedges_space(H);
        stemedges_space(V);
        if (V->count > 0)
            stemedges_movepoints(t->points.x, t->points.y, V, run->xCopy, g->firstPoint, g->lastPoint);
    }
    // 9.
    if (ySource->count > 0)
        stemedges_movepoints(t->points.y, t->points.x, ySource, run->yCopy, g->firstPoint, g->lastPoint);
    // 10.
    restore();
    if (m == -20 || m == -43)
        stemscale_x = stemscale_y = 0;
    // For an axis fitted in the merge this undoes the flip made by fitExtremes; otherwise it is
    // the first flip.
    if (run->runState < 1 && run->movedExtremes) {
        run->xExtremes->count = -run->xExtremes->count;
        run->yExtremes->count = -run->yExtremes->count;
    }
    // 11. Serifs follow.
    if (run->zoneMode
        && (status = stemserif_refit(t, run->xCopy, run->yCopy, g->firstContour, g->lastContour, params)))
        return status;
    // 12. Extremes.
    if ((status = stemextremes_fit(run->yExtremes, run->xExtremes, run->widths3, run->widths4, run->ranges3,
                                   run->ranges4, params, t, g, run->xCopy, run->yCopy)))
        return status;
    // 13.
    restore();
    // A nonzero status has returned before this point, so a failed run never reaches the
    // write-back. lastPoint itself belongs to the group.
    for (int p = g->firstPoint; p <= g->lastPoint; ++p) {
        t->points.x[p] = run->xCopy[p];
        t->points.y[p] = run->yCopy[p];
    }
    return 0;
}
