/*
 * Finds slanted stems by measuring straight slanted segments against each other and keeping the
 * pairs that can bound one stroke. stemdiag_run lists the segments group by group, pairs them
 * within each group, then renumbers the points of the resulting rows; pairing depends on the
 * segment order and group counts left by the first step. StemWorkTable2 carries the data between
 * steps, and its constants hold both inputs and values the pairing overwrites. Cheap geometric
 * tests come first, because the rung test needs a one-based copy of the outline, made only when a
 * pair gets that far.
 */
#include "stemdiagonals.h"

#include "stemgeometry.h"
#include "stemlistbuild.h"
#include "stemphases.h"
#include "stemservices.h"

#include <cmath>
#include <vector>

namespace {

enum { kStart = 0, kEnd = 1, kContour = 6 };

// Cross product of the direction with the vector from s to p: positive on the left of the
// direction (y up), negative on the right. Direction (1, 0), s at the origin and p at (3, 5) give
// 5. It is a distance only while (ux, uy) has length 1.
double signedDist(double ux, double uy, double sx, double sy, double px, double py)
{
    return ux * (py - sy) - uy * (px - sx);
}

struct Edge {
    int a, b, contour, index;
    double len, ux, uy;
    int sense;
};

// atan2(c, d) > bound for c, d >= 0, deciding by the bound's tangent where
// c - d tan(bound) is clear of every rounding of both sides and leaving the
// rest (near the bound, no numbers, bounds from 1.5 up) to the arc tangent.
// Within 1e-12 (c + d) of the bound the angles differ by at least 7e-14
// there, far beyond the arc tangent's and the tangent's few units of
// 2^-53.
// The tangent is taken for the bound (byTangent) before a group's pairs are
// met, where there are any.
struct TanCache {
    // NaN equals nothing, so the first bound within range gets its tangent computed.
    double bound = std::nan(""), tangent = 0;
    bool byTangent = false;

    void take(double b)
    {
        byTangent = b > 0 && b < 1.5;
        if (byTangent && !(bound == b)) {
            bound = b;
            tangent = std::tan(b);
        }
    }
};

inline bool angleAbove(double c, double d, double bound, const TanCache &cache)
{
    if (cache.byTangent) {
        const double r = c - d * cache.tangent, margin = 1e-12 * (c + d);
        if (r > margin)
            return true;
        if (r < -margin)
            return false;
    }
    return std::atan2(c, d) > bound;
}

// stempairdist's length alone, inline: its unit vector is not wanted.
double pointDist(const StemPointTable *t, int i, int j)
{
    // Coordinates are rounded to float before subtracting, and lengths under 0.1 become 0, so
    // distances of 0.05 and 0.08 compare as equal.
    const double dx = float(t->points.x[j]) - float(t->points.x[i]);
    const double dy = float(t->points.y[j]) - float(t->points.y[i]);
    const double d = std::sqrt(dx * dx + dy * dy);
    return d >= 0.1 ? d : 0;
}

} // namespace

void stemdiag_segments(StemPointTable *t, StemWorkTable2 *w2)
{
    const int32_t *f = t->points.flags;
    const double *x = t->points.x, *y = t->points.y;
    const int n = t->points.count;
    int total = 0;
    for (int g = 0; g < t->groupCount; ++g) {
        int c0 = 0, c1 = -1;
        contour_bounds(t->groupEnds, g, &c0, &c1);
        int count = 0;
        for (int c = c0; c <= c1 && c < t->contourCount; ++c) {
            int first = 0, last = 0;
            contour_bounds(t->contourEnds, c, &first, &last);
            if (first < 0 || last >= n || last <= first)
                continue;
            for (int k = first + 1; k <= last && total < n; ++k) {
                const int s = k - 1;
                if (!(f[s] & kStemSlantedSegment) || !(f[k] & kStemSlantedSegment))
                    continue;
                // Horizontal and vertical segments are left out even when both ends carry the
                // slanted flag.
                if (x[s] == x[k] || y[s] == y[k])
                    continue;
                w2->ints1[kStart][total] = s;
                w2->ints1[kEnd][total] = k;
                w2->ints1[kContour][total] = c;
                // Clears the role; one left from an earlier run would swap the edges of a new
                // stem.
                w2->ints3[total] = 0;
                ++total;
                ++count;
            }
        }
        // stemdiag_pairs finds a group's entries by adding up these counts: with counts 3 and 2
        // the second group starts at entry 3. A group without segments must therefore still store
        // 0.
        if (g < n)
            w2->ints2[g] = count;
    }
}

int stemdiag_crossings(StemOneBased *copy, int a, int b, int c, int d, int *crossings)
{
    *crossings = 0;
    const float *x = copy->x, *y = copy->y;
    const float a1 = std::atan2(y[b] - y[a], x[b] - x[a]) * 180.0f / 3.1415f;
    const float a2 = std::atan2(y[d] - y[c], x[d] - x[c]) * 180.0f / 3.1415f;
    // Edges at 60 and -120 degrees differ by 180, so c and d trade places and the rungs join
    // facing points instead of crossing each other.
    if (std::fabs(a1 - a2) > 90) {
        const int s = c;
        c = d;
        d = s;
    }
    float px[9], py[9], qx[9], qy[9];
    for (int k = 0; k < 9; ++k) {
        // Rungs sit at 0.1 to 0.9 of both edges, which leaves out the end points, where
        // neighbouring segments touch the edges.
        const float f = float(k + 1) / 10.0f;
        px[k] = x[a] + f * (x[b] - x[a]);
        py[k] = y[a] + f * (y[b] - y[a]);
        qx[k] = x[c] + f * (x[d] - x[c]);
        qy[k] = y[c] + f * (y[d] - y[c]);
    }
    // One crossing rejects the pair, so the cuts stop there; the rungs after
    // the first gather their segments once.
    for (int k = 0; k < 9; ++k) {
        if (k == 1)
            stemonebased_narrow(copy, px, py, qx, qy, 9);
        *crossings += stemonebased_crossings(copy, px[k], py[k], qx[k], qy[k], true);
        if (*crossings)
            break;
    }
    // The copy is shared by all pairs of a run, so the narrowing for this pair has to be undone
    // before the next one is tested.
    stemonebased_widen(copy);
    return 0;
}

int stemdiag_pairs(StemPointTable *t, StemScratch *scratch, StemWorkTable2 *w2)
{
    w2->count5 = 0;
    const int n = t->points.count;
    // The list holds as many stems as the tables were made for.
    const int room = t->count > 0 && t->count < n ? t->count : n;
    const double *x = t->points.x, *y = t->points.y;
    StemRowList rows = stemtab2_rows(w2);
    StemOneBased copy;
    bool copied = false;
    int status = 0;
    int base = 0;
    TanCache tanCache;
    // Keeps its capacity between calls on a thread. It must not grow during the pair loops, since
    // e1 and e2 refer into it.
    thread_local std::vector<Edge> edges;
    for (int g = 0; g < t->groupCount && g < n && !status; ++g) {
        const int count = w2->ints2[g];
        auto edgeOf = [&](int i) {
            Edge e{};
            e.index = i;
            e.a = w2->ints1[kStart][i];
            e.b = w2->ints1[kEnd][i];
            e.contour = w2->ints1[kContour][i];
            stempairdist_at(x[e.a], y[e.a], x[e.b], y[e.b], e.len, e.ux, e.uy);
            e.sense = (t->contourFlags[e.contour] & 2) ? 1 : -1;
            return e;
        };
        // Every edge of the group meets every other: each is measured once,
        // and only those long enough are kept, in order.
        edges.clear();
        for (int i = base; i < base + count; ++i) {
            const Edge e = edgeOf(i);
            if (!(e.len < w2->constants[1]))
                edges.push_back(e);
        }
        const size_t kept = edges.size();
        const double bound = w2->constants[3];
        if (kept > 1)
            tanCache.take(bound);
        for (size_t a = 0; a < kept && !status; ++a) {
            const Edge &e1 = edges[a];
            const int i = e1.index;
            for (size_t b = a + 1; b < kept && !status; ++b) {
                const Edge &e2 = edges[b];
                const int j = e2.index;
                const double dot = e1.ux * e2.ux + e1.uy * e2.uy;
                const double cross = e1.ux * e2.uy - e1.uy * e2.ux;
                // Absolute values fold the angle into 0 to a right angle, so edges running in
                // opposite directions count as parallel: cross 0.1 with dot -0.99 gives about 0.1
                // radians.
                if (angleAbove(std::fabs(cross), std::fabs(dot), bound, tanCache))
                    continue;
                const double limit = 0.66 * (e1.len + e2.len);
                w2->constants[0] = limit;
                const double da = signedDist(e2.ux, e2.uy, x[e2.a], y[e2.a], x[e1.a], y[e1.a]);
                const double db = signedDist(e2.ux, e2.uy, x[e2.a], y[e2.a], x[e1.b], y[e1.b]);
                const double d2 = signedDist(e1.ux, e1.uy, x[e1.a], y[e1.a], x[e2.a], y[e2.a]);
                const double db2 = signedDist(e1.ux, e1.uy, x[e1.a], y[e1.a], x[e2.b], y[e2.b]);
                // Both ends of each edge must lie strictly on one side of the other edge's line; a
                // zero product, where an end touches the line, is rejected too.
                if (!(da * db > 0) || !(d2 * db2 > 0))
                    continue;
                if (std::fabs(da) < 0.5 || std::fabs(db) < 0.5)
                    continue;
                // Too far apart only when all four distances exceed the limit. Lengths 100 and 200
                // give a limit of 198, and a single distance of 150 keeps the pair.
                if (std::fabs(da) > limit && std::fabs(db) > limit && std::fabs(d2) > limit && std::fabs(db2) > limit)
                    continue;
                const int s1 = e1.sense, s2 = e2.sense;
                // Pairs that pass these tests have e2 on the right of e1 when s1 is 1 and on its
                // left when s1 is -1. Within one contour the edges must run in opposite
                // directions. Across contours two edges of sense 1 never pair, two of sense -1
                // must run oppositely, and mixed senses must run the same way.
                if (e1.contour == e2.contour) {
                    if (!(dot < 0))
                        continue;
                    if ((s1 == 1 && d2 > 0) || (s1 == -1 && d2 < 0))
                        continue;
                } else {
                    if (s1 == 1 && s2 == 1)
                        continue;
                    if (s1 == -1 && s2 == -1 && dot >= 0)
                        continue;
                    if (s1 * s2 == -1 && dot <= 0)
                        continue;
                    if (s1 == -1 && s2 == -1 && d2 < 0)
                        continue;
                    if (s1 * s2 == -1 && ((s1 == 1 && d2 > 0) || (s1 == -1 && d2 < 0)))
                        continue;
                }
                // The shorter edge projected onto the longer one.
                const Edge &lg = e2.len >= e1.len ? e2 : e1;
                const Edge &sh = e2.len >= e1.len ? e1 : e2;
                double pa = (x[sh.a] - x[lg.a]) * lg.ux + (y[sh.a] - y[lg.a]) * lg.uy;
                double pb = (x[sh.b] - x[lg.a]) * lg.ux + (y[sh.b] - y[lg.a]) * lg.uy;
                const double lo = pa < pb ? pa : pb, hi = pa < pb ? pb : pa;
                const double third = (hi - lo) / 3;
                w2->constants[2] = third;
                // At least a third of the projection must reach over the longer edge. On a longer
                // edge of 90, a projection from -50 to 10 has a third of 20 but reaches only 10,
                // so it fails; one from -30 to 30 passes.
                if (hi < third || lg.len - lo < third)
                    continue;
                int ma = e2.a, mb = e2.b;
                // Makes ma the point facing e1.a and mb the one facing e1.b. The rungs, the
                // partner links and the row layout below rely on this matching.
                if (pointDist(t, e1.a, e2.a) > pointDist(t, e1.a, e2.b) || pointDist(t, e1.b, e2.b) > pointDist(t, e1.b, e2.a)) {
                    ma = e2.b;
                    mb = e2.a;
                }
                if (!copied) {
                    status = stemonebased_make(t, scratch, &copy);
                    if (status)
                        break;
                    copied = true;
                }
                int crossings = 0;
                stemdiag_crossings(&copy, e1.a, e1.b, ma, mb, &crossings);
                if (crossings > 0)
                    continue;
                if (w2->count5 >= room) {
                    status = STEM_LIST_FULL;
                    break;
                }
                const int r = w2->count5++;
                int p[4];
                int firstSeg = i, secondSeg = j;
                // Roles from earlier stems are kept where possible. If segments 0 and 1 pair
                // first, 1 becomes a second edge; when 1 then meets 2, the order is swapped, so 2
                // is the first edge and 1 stays second.
                if (w2->ints3[i] == 2 || w2->ints3[j] == 1) {
                    p[0] = ma;
                    p[1] = mb;
                    p[2] = e1.a;
                    p[3] = e1.b;
                    firstSeg = j;
                    secondSeg = i;
                } else {
                    p[0] = e1.a;
                    p[1] = e1.b;
                    p[2] = ma;
                    p[3] = mb;
                }
                // Only the first edge's points get a partner, and a later stem on the same points
                // overwrites it.
                t->points.partner[p[0]] = p[2];
                t->points.partner[p[1]] = p[3];
                w2->ints3[firstSeg] = 1;
                w2->ints3[secondSeg] = 2;
                // Point numbers are stored edge by edge, but coordinates alternate between the
                // edges, so each point is followed by the one facing it.
                static const int kOrder[4] = {0, 2, 1, 3}; // slots p1, p3, p2, p4
                for (int k = 0; k < 4; ++k) {
                    rows.p[k][r] = p[k];
                    rows.c[2 * k][r] = x[p[kOrder[k]]];
                    rows.c[2 * k + 1][r] = y[p[kOrder[k]]];
                }
            }
        }
        // Advances by the full count, including segments dropped as too short, or later groups
        // would read the wrong entries.
        base += count;
    }
    stemonebased_free(&copy);
    return status;
}

// Mirrors point numbers within contours that have flag 8: in a contour of points 10 to 20, point
// 12 becomes 18. Only the rows' point numbers change, not their coordinates. A second call would
// turn 18 back into 12, so it must run once per pairing.
int stemdiag_renumber(StemPointTable *t, StemWorkTable2 *w2)
{
    bool any = false;
    for (int c = 0; c < t->contourCount; ++c)
        any = any || (t->contourFlags[c] & 8);
    if (!any)
        return w2->count5;
    StemRowList rows = stemtab2_rows(w2);
    for (int r = 0; r < w2->count5; ++r)
        for (int k = 0; k < 4; ++k) {
            const int p = rows.p[k][r];
            const int c = contour_of_point(t->contourEnds, t->contourCount, p);
            if (c < 0 || !(t->contourFlags[c] & 8))
                continue;
            int first = 0, last = 0;
            contour_bounds(t->contourEnds, c, &first, &last);
            rows.p[k][r] = first + last - p;
        }
    return w2->count5;
}

int stemdiag_run(StemPointTable *t, StemScratch *scratch, StemWorkTable2 *w2)
{
    stemdiag_segments(t, w2);
    // A failure here does not skip the renumbering, because stems found before it stay in the list
    // and need the same numbering.
    const int status = stemdiag_pairs(t, scratch, w2);
    stemdiag_renumber(t, w2);
    return status;
}

int stemdiagonals(StemPointTable *t, StemWorkTable2 *w2, StemParams *, StemScratch *scratch)
{
    return stemdiag_run(t, scratch, w2);
}
