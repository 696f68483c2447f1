/*
 * Places the edges of a stem list on the grid, then shrinks the list to the edges still needed.
 * stemedges_grid works on targets and links: by run mode it centres widths, turns stems round so
 * that they hang on an edge they share, and re-centres overlapping stems of opposite direction.
 * stemedges_complete marks rows with 0x100, with the help of the unlink, move and merge functions,
 * and deletes them last, because deletion renumbers the rows that links and reference hold. A
 * failure to grow or copy a link list is passed up at once.
 */
#include "stemedgegrid.h"

#include "stemaxisedges.h"
#include "stemedgelinks.h"
#include "stemgeometry.h"
#include "stemservices.h"

#include <cmath>
#include <initializer_list>

namespace {

double roundAway(double v) { return v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5); }

bool has(const StemEdge &e, int bits) { return (e.flags & bits) != 0; }
void set(StemEdge &e, int bits) { e.flags = int16_t(e.flags | bits); }
void clear(StemEdge &e, int bits) { e.flags = int16_t(e.flags & ~bits); }

bool isReference(const StemEdge &e) { return has(e, 0x20) && !has(e, 0x10 | 0x800 | 0x1000); }

bool validLink(const StemEdgeList *l, int k) { return k >= 0 && k < l->count; }

} // namespace

double stemgrid_round(double v, double step)
{
    const double g = stemgrid_step(step);
    return g * roundAway(v / g);
}

int stemedges_grid(int gridFlag, int m, StemPointTable *t, StemEdgeList *list, double step, double low,
                   double high)
{
    const int n = list->count;
    if (n <= 0 || m == 0 || m < -30)
        return 0;
    const double g = stemgrid_step(step);
    StemEdge *E = list->edges;
    // 1. Width centring.
    if (m >= -30 && m <= -20 && g == 1) {
        // Each c is half of what rounding added to the width of one link; the reference is placed
        // again from its true position plus the middle of the smallest and largest c. With
        // positions 20.6 and 10.3 and targets 21 and 11, c is (10 - 10.3) / 2 = -0.15, so the
        // reference goes to round(20.45) = 20 and its link to 10.
        for (int r = 0; r < n; ++r) {
            StemEdge &R = E[r];
            if (!isReference(R))
                continue;
            const double T0 = R.target;
            double lo = 999999, hi = -999999;
            int links = 0;
            for (int k = 0; k < R.linkCount; ++k) {
                if (!validLink(list, R.links[k]))
                    continue;
                const StemEdge &L = E[R.links[k]];
                const double c = ((T0 - L.target) - (R.position - L.position)) / 2;
                lo = std::fmin(lo, c);
                hi = std::fmax(hi, c);
                ++links;
            }
            if (!links)
                continue;
            R.target = stemgrid_round(R.position + (lo + hi) / 2, g);
            // Without gridFlag an edge on the low or high limit keeps its own rounding instead of
            // the centred place.
            if (!gridFlag && (R.position == low || R.position == high))
                R.target = stemgrid_round(R.position, g);
            for (int k = 0; k < R.linkCount; ++k) {
                if (!validLink(list, R.links[k]))
                    continue;
                const StemEdge &L = E[R.links[k]];
                const double units = roundAway((T0 - L.target) / g);
                if (!gridFlag && (L.position == low || L.position == high))
                    R.target = stemgrid_round(L.position + units * g, g);
            }
            // Link targets are rewritten only now, since the loop above still reads the old ones
            // to get the widths in steps.
            for (int k = 0; k < R.linkCount; ++k) {
                if (!validLink(list, R.links[k]))
                    continue;
                StemEdge &L = E[R.links[k]];
                L.target = R.target - roundAway((T0 - L.target) / g) * g;
            }
        }
    }
    // 2. Shared edges.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 2 && m == -1)
            break;
        // A stem whose attached edge L lies at the position of another reference r is turned
        // round: L becomes the reference and J hangs on it. J must have a single link, since its
        // link list is emptied on the way.
        if (pass < 2) {
            for (int r = 0; r < n; ++r) {
                if (!isReference(E[r]) || (pass == 1 && E[r].linkCount <= 1))
                    continue;
                for (int j = 0; j < n; ++j) {
                    StemEdge &J = E[j];
                    if (j == r || !isReference(J) || J.linkCount != 1 || !validLink(list, J.links[0]))
                        continue;
                    const int l = J.links[0];
                    StemEdge &L = E[l];
                    if (L.position != E[r].position || l == j)
                        continue;
                    // Signed steps from L to J, as axisedge_attach adds them to the target of L:
                    // with g = 10, targets 70 for J and 40 for L give 3. Mode -1 with a step other
                    // than 1 measures true positions instead.
                    const int units = nearest_int(m == -1 && g != 1 ? (J.position - L.position) / g
                                                                    : (J.target - L.target) / g);
                    clear(J, 0x20);
                    clear(L, 0x10);
                    J.linkCount = 0;
                    if (m > -20)
                        L.target = stemgrid_round(L.position, g);
                    if (int s = axisedge_attach(t, list, l, j, units, g, 0))
                        return s;
                    E = list->edges;
                }
            }
        } else {
            // Only the first reference r is compared with the later ones. A reference K whose
            // links all lie at the position of r moves with them and keeps its width: with r at
            // 50, the link at 48 and K at 80, the link goes to 50 and K to 82.
            int r = 0;
            while (r < n && !isReference(E[r]))
                ++r;
            if (r == n)
                break;
            for (int k = r + 1; k < n; ++k) {
                StemEdge &K = E[k];
                if (!isReference(K) || K.linkCount < 1)
                    continue;
                bool all = true;
                for (int q = 0; q < K.linkCount; ++q)
                    all = all && validLink(list, K.links[q]) && E[K.links[q]].position == E[r].position;
                if (!all)
                    continue;
                const double tr = E[r].target, tk = K.target, tl = E[K.links[0]].target;
                for (int q = 0; q < K.linkCount; ++q)
                    E[K.links[q]].target = tr;
                K.target = tr + (tk - tl);
            }
        }
    }
    // 3. Re-centring opposite stems.
    if (m == -10) {
        // Spreads the change of width evenly over both edges, starting from the true positions:
        // edges at 100 and 140 with targets 60 apart give h = 10 and go to 90 and 150.
        auto recentre = [&](StemEdge &A, StemEdge &B) {
            const double w0 = std::fabs(A.position - B.position), w1 = std::fabs(A.target - B.target);
            const double h = (w1 - w0) / 2;
            if (A.position < B.position) {
                A.target = stemgrid_round(A.position - h, g);
                B.target = stemgrid_round(B.position + h, g);
            } else {
                A.target = stemgrid_round(A.position + h, g);
                B.target = stemgrid_round(B.position - h, g);
            }
        };
        for (int a = 0; a < n; ++a) {
            StemEdge &A = E[a];
            if (has(A, 0x10 | 0x800 | 0x1000) || A.linkCount != 1 || !validLink(list, A.links[0]))
                continue;
            StemEdge &B = E[A.links[0]];
            bool first = true;
            for (int c = a + 1; c < n; ++c) {
                StemEdge &C = E[c];
                if (has(C, 0x10 | 0x800 | 0x1000) || C.linkCount != 1 || !validLink(list, C.links[0]))
                    continue;
                StemEdge &D = E[C.links[0]];
                // A negative product means that the two stems run in opposite directions from
                // reference to attached edge; a stem of zero width fails here too.
                if (!((A.position - B.position) * (C.position - D.position) < 0))
                    continue;
                const double top = std::fmax(A.position, B.position), bottom = std::fmin(A.position, B.position);
                if ((C.position > top && D.position > top) || (C.position < bottom && D.position < bottom))
                    continue;
                if (first) {
                    recentre(A, B);
                    first = false;
                }
                recentre(C, D);
            }
        }
    }
    return 0;
}

void stemedge_unlink(int row, StemEdgeList *list)
{
    if (row < 0 || row >= list->count)
        return;
    StemEdge &e = list->edges[row];
    const int ref = e.reference;
    if (ref >= 0 && ref < list->count && ref != row) {
        StemEdge &R = list->edges[ref];
        int k = 0;
        while (k < R.linkCount && R.links[k] != row)
            ++k;
        if (k < R.linkCount) {
            for (int q = k + 1; q < R.linkCount; ++q)
                R.links[q - 1] = R.links[q];
            --R.linkCount;
            if (R.linkCount == 0)
                clear(R, 0x40 | 0x80);
        }
    }
    set(e, 0x100);
}

void stemedge_moveto(StemPointTable *t, const StemEdge *edge, double value, int axis)
{
    if (edge->position == value)
        return;
    StemPointPart &p = t->points;
    double *c = axis == 1 ? p.x : p.y;
    const int n = t->count < p.count ? t->count : p.count;
    const int contour = edge->firstPoint >= 0 && edge->firstPoint < n
        ? contour_of_point(t->contourEnds, t->contourCount, edge->firstPoint)
        : -1;
    int first = -1, last = -1;
    if (contour >= 0)
        contour_bounds(t->contourEnds, contour, &first, &last);
    for (int pt : {edge->firstPoint, edge->secondPoint}) {
        if (pt < 0 || pt >= n)
            continue;
        c[pt] = value;
        // When the point is the contour's last, the first point follows, so that the two stay
        // level on this axis.
        if (pt == last && first >= 0 && first < n)
            c[first] = value;
    }
}

// A link that other already has is left alone, one whose target equals that of a link of other is
// given up, and the rest are appended. Nothing is taken over when other has no links. The caller
// must pass valid rows.
int stemedge_mergelinks(int row, int other, StemEdgeList *list)
{
    StemEdge &R = list->edges[row];
    for (int k = 0; k < R.linkCount; ++k) {
        const int a = R.links[k];
        StemEdge &O = list->edges[other];
        if (O.linkCount <= 0)
            return 0;
        bool done = false;
        for (int q = 0; q < O.linkCount && !done; ++q) {
            if (O.links[q] == a) {
                done = true;
            } else if (validLink(list, a) && validLink(list, O.links[q])
                       && list->edges[O.links[q]].target == list->edges[a].target) {
                set(list->edges[a], 0x100);
                done = true;
            }
        }
        if (!done)
            if (int s = axisedge_addlink(a, other, list))
                return s;
    }
    return 0;
}

int stemedges_complete(StemPointTable *t, StemEdgeList *list, const StemParams *params, double step, int axis)
{
    StemEdge *E = list->edges;
    const int n = list->count;
    // 1. Runs of equal position.
    for (int b = 0; b < n;) {
        // Only neighbours are compared, and exactly, so the edges must be sorted by position for a
        // run to be complete.
        int e = b + 1;
        while (e < n && E[e].position == E[b].position)
            ++e;
        int withRef = -1, withHang = -1;
        for (int k = b; k < e; ++k) {
            if (withRef < 0 && has(E[k], 0x20))
                withRef = k;
            if (withHang < 0 && has(E[k], 0x10))
                withHang = k;
        }
        // A placed edge settles the run: unplaced companions are given up, and a hanging one also
        // leaves its reference's link list, so that no link to it remains when its row is deleted.
        if (withRef >= 0) {
            for (int k = b; k < e; ++k) {
                if (k == withRef || has(E[k], 0x20 | 0x800 | 0x1000))
                    continue;
                set(E[k], 0x100);
                if (has(E[k], 0x10))
                    stemedge_unlink(k, list);
            }
        } else if (withHang >= 0) {
            for (int k = b; k < e; ++k) {
                if (!has(E[k], 0x800 | 0x1000) && !has(E[k], 0x80))
                    set(E[k], 0x100);
                if (k > withHang && has(E[k], 0x10))
                    stemedge_unlink(k, list);
            }
        } else {
            axisedge_snap(&E[b], step, axis, params);
            set(E[b], 0x20 | 0x80);
            for (int k = b + 1; k < e; ++k)
                set(E[k], 0x100);
        }
        b = e;
    }
    // 2. Coinciding targets.
    for (int i = 0; i + 1 < n; ++i) {
        StemEdge &A = E[i], &F = E[i + 1];
        if (!(std::fabs(A.target - F.target) < 0.1))
            continue;
        if (has(A, 0x20) && !has(F, 0x80))
            set(F, 0x100);
        if (has(F, 0x20) && !has(A, 0x80))
            set(A, 0x100);
        if (has(A, 0x20) && has(F, 0x20) && !has(A, 0x100) && !has(F, 0x100)) {
            // Of two placed edges the one without links of its own goes, A before F, and its
            // points move to the position of the edge that stays. When both carry links, A goes
            // and F takes its links over.
            if (!has(A, 0x40 | 0x1000)) {
                set(A, 0x100);
                stemedge_moveto(t, &A, F.position, axis);
            } else if (!has(F, 0x40 | 0x1000)) {
                set(F, 0x100);
                stemedge_moveto(t, &F, A.position, axis);
            } else {
                set(A, 0x100);
                if (int s = stemedge_mergelinks(i, i + 1, list))
                    return s;
                E = list->edges;
            }
        }
    }
    // 3. A run all given up keeps its first edge.
    for (int b = 0; b < n;) {
        // A run of several edges thus keeps one row in the list, while a single edge that was
        // given up is removed.
        int e = b + 1;
        bool all = has(E[b], 0x100);
        while (e < n && E[e].position == E[b].position) {
            all = all && has(E[e], 0x100);
            ++e;
        }
        if (all && e - b > 1)
            clear(E[b], 0x100);
        b = e;
    }
    // 4. Removal, with the indices above a removed edge renumbered.
    for (int i = 0; i < list->count;) {
        if (!has(E[i], 0x100)) {
            ++i;
            continue;
        }
        for (int k = i + 1; k < list->count; ++k)
            if (int s = axisedge_copy(&E[k - 1], &E[k]))
                return s;
        --list->count;
        for (int k = 0; k < list->count; ++k) {
            // An index equal to i stays and now means the row that slid into its place, which
            // suits links merged from row i into row i + 1. With i = 2, index 4 becomes 3 and
            // index 1 stays 1.
            if (E[k].reference > i)
                --E[k].reference;
            for (int q = 0; q < E[k].linkCount; ++q)
                if (E[k].links[q] > i)
                    --E[k].links[q];
        }
    }
    return 0;
}
