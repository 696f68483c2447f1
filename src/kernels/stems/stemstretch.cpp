/*
 * Turns stems into pairs of positions and targets and moves outline points by them.
 * stemstretch_build gathers the stem rows, passes each through stemstretch_stem and keeps a backup
 * copy of the x and y lists, from which stemstretch_select can refill them for one box.
 * stemstretch_fit then works on a single list and needs it sorted by position; nothing here sorts,
 * so that has to happen between building and fitting. stemedges_movepoints reads the finished
 * targets and needs ascending positions too.
 */
#include "stemstretch.h"

#include "stemaxisedges.h"
#include "stemengine.h"
#include "stemphases.h"
#include "stemservices.h"
#include "zovalloc.h"

#include <cmath>
#include <cstring>

namespace {

struct Pt {
    double x, y;
};

double sq(double v) { return v * v; }

// Appends one pair from the coordinates c and c2 with amount a.
void addPair(StemEdgeList *l, double c, double c2, double a, bool widen, double e, float factor)
{
    double lo = c < c2 ? c : c2, hi = c < c2 ? c2 : c;
    // The middle is taken before the sides are pushed out by e, so e shifts the positions only,
    // not the targets. Scaling 10 and 30 by 1.5 gives mid 20 and half 15: targets 5 and 35,
    // references 30 and 10.
    double half = (hi - lo) / 2;
    const double mid = lo + half;
    if (widen) {
        lo -= e;
        hi += e;
        half += a;
    } else {
        half *= factor;
    }
    StemEdge &low = l->edges[l->count++];
    low.position = lo;
    low.target = mid - half;
    low.reference = stemstretch_key(hi);
    StemEdge &high = l->edges[l->count++];
    high.position = hi;
    high.target = mid + half;
    high.reference = stemstretch_key(lo);
}

// The shortened end of an edge: hi - (hi - lo) / r on both axes.
Pt shorten(Pt a, Pt b, double r)
{
    // With r at least 1 the result stays inside the edge's box: for x from 0 to 100 and r = 2 it
    // is 50.
    const double xlo = std::fmin(a.x, b.x), xhi = std::fmax(a.x, b.x);
    const double ylo = std::fmin(a.y, b.y), yhi = std::fmax(a.y, b.y);
    return {xhi - (xhi - xlo) / r, yhi - (yhi - ylo) / r};
}

} // namespace

int stemstretch_key(double v)
{
    // Converting NaN or an out-of-range double to int is undefined in C++, so these cases are
    // settled before the cast.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

int stemstretch_stem(StemStretch *s, const double c[8], double w, int widen, float savedX, float savedY)
{
    // P[0]-P[1] and P[2]-P[3] are the stem's two edges; the pairs run across it, from P[0] to P[2]
    // and from P[1] to P[3]. Distances stay squared, since they are only compared or divided.
    const Pt P[4] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
    const double d12 = sq(P[0].x - P[1].x) + sq(P[0].y - P[1].y);
    const double d34 = sq(P[2].x - P[3].x) + sq(P[2].y - P[3].y);
    const double d13 = sq(P[0].x - P[2].x) + sq(P[0].y - P[2].y);
    const double d14 = sq(P[0].x - P[3].x) + sq(P[0].y - P[3].y);
    const double d23 = sq(P[1].x - P[2].x) + sq(P[1].y - P[2].y);
    const double d24 = sq(P[1].x - P[3].x) + sq(P[1].y - P[3].y);
    // An edge of length 0 has no ratio.
    if (!(d12 > 0) || !(d34 > 0))
        return 0;
    // The ratio of the longer edge to the shorter, whichever comes first: squared lengths 400 and
    // 100 give 2, and so do 100 and 400.
    double r = std::sqrt(d12 / d34);
    if (r < 1)
        r = 1 / r;
    // The tests and the shortening read P while only Q changes, so moving one end does not
    // influence the decision for another.
    Pt Q[4] = {P[0], P[1], P[2], P[3]};
    if (d24 > d13 && d24 > d14)
        Q[1] = shorten(P[0], P[1], r);
    if (d13 > d24 && d13 > d23)
        Q[0] = shorten(P[0], P[1], r);
    if (d24 > d13 && d24 > d23)
        Q[3] = shorten(P[2], P[3], r);
    if (d13 > d24 && d13 > d14)
        Q[2] = shorten(P[2], P[3], r);

    float fx = savedX, fy = savedY;
    double ex1 = 0, ex2 = 0, ey1 = 0, ey2 = 0, e = 0;
    if (widen) {
        double l12, l34, u13x, u13y, u24x, u24y, ux, uy;
        stempairdist(&P[0].x, &P[0].y, &P[1].x, &P[1].y, &l12, &ux, &uy);
        stempairdist(&P[2].x, &P[2].y, &P[3].x, &P[3].y, &l34, &ux, &uy);
        double l13, l24;
        stempairdist(&P[0].x, &P[0].y, &P[2].x, &P[2].y, &l13, &u13x, &u13y);
        stempairdist(&P[1].x, &P[1].y, &P[3].x, &P[3].y, &l24, &u24x, &u24y);
        // When the edges differ in length by more than a quarter, the directions across the two
        // ends can disagree, so one end's direction serves both. The end is chosen by comparing
        // P[1]-P[2] with P[0]-P[2].
        if ((l34 > 0 && l12 / l34 > 1.25) || (l12 > 0 && l34 / l12 > 1.25)) {
            if (d23 > d13) {
                u24x = u13x;
                u24y = u13y;
            } else {
                u13x = u24x;
                u13y = u24y;
            }
        }
        ex1 = std::fabs(u13x * w);
        ex2 = std::fabs(u24x * w);
        ey1 = std::fabs(u13y * w);
        ey2 = std::fabs(u24y * w);
        e = w / 15000;
        for (int axis = 0; axis < 2; ++axis) {
            float &f = axis == 0 ? fx : fy;
            double &a1 = axis == 0 ? ex1 : ey1, &a2 = axis == 0 ? ex2 : ey2;
            if (f < 0) {
                // A negative factor is a width to reach: no width, no factor.
                if (w == 0)
                    return 0;
                // Above -15000 the factor is the wanted width itself, otherwise a change of width
                // offset by 30000. With w = 100, -150 asks for 150 and gives 1.5; -29980 asks for
                // 100 + 20 and gives 1.2.
                const double target = f > -15000 ? -f : w + (f + 30000);
                f = float(target / w);
            }
            if (f != 0) {
                // Half the growth, because addPair adds it on both sides of the middle: an extent
                // of 100 at factor 1.5 gives 25 a side, 150 in all.
                a1 = (f * a1 - a1) / 2;
                a2 = (f * a2 - a2) / 2;
            }
        }
    }
    // The factor as passed in decides whether an axis takes part, as fx and fy may have been
    // rewritten above. Both failing returns come before this point, so a stem adds its entries
    // completely or not at all.
    if (savedX != 0) {
        addPair(&s->lists[STRETCH_X], Q[0].x, Q[2].x, ex1, widen, e, fx);
        addPair(&s->lists[STRETCH_X], Q[1].x, Q[3].x, ex2, widen, e, fx);
    }
    if (savedY != 0) {
        addPair(&s->lists[STRETCH_Y], Q[0].y, Q[2].y, ey1, widen, e, fy);
        addPair(&s->lists[STRETCH_Y], Q[1].y, Q[3].y, ey2, widen, e, fy);
    }
    return 1;
}

int stemstretch_build(StemPointTable *t, StemParams *params, StemWorkTable1 *w1, StemWorkTable2 *w2,
                      StemScratch *scratch, const StemSegmentCounts *counts, int *runState,
                      StemStretch *s)
{
    // The old lists are overwritten, not released: a stretch that was built before must go through
    // stemstretch_free first.
    for (StemEdgeList &l : s->lists)
        l = StemEdgeList{};
    s->owned = nullptr;
    s->diagonals = 0;
    const int state = *runState;
    int status = 0;
    if (state != 2 && (status = stemdiagonals(t, w2, params, scratch)))
        return status;
    if (state == 1 || state == 2) {
        if ((status = stemcurves_all(t, w1, params, scratch)))
            return status;
    } else if (state == -1) {
        // With these counts at 0, the room computed below covers the diagonal stems alone.
        w1->count8 = w1->count9 = w1->count10 = w1->count11 = 0;
    }
    const float fx = stemscale_x, fy = stemscale_y;
    // Summed in long long so that the check sees the true total before it is narrowed to int.
    const long long stems = (long long)w1->count8 + w1->count9 + w1->count10 + w1->count11 + w2->count5;
    if (stems < 0 || stems > STEM_MAX_POINTS / 4)
        return STEM_NO_MEMORY;
    // Each stem makes two pairs per axis, thus four entries: 3 stems need 12.
    const int T = int(4 * stems);
    const int xRoom = counts->vertical + (fx != 0 ? T : 0), yRoom = counts->horizontal + (fy != 0 ? T : 0);
    // The backups get the same room as their lists, which keeps the copying at the end within
    // bounds. A failure here or later leaves what was already allocated in s, for stemstretch_free
    // to release.
    if ((status = edgelist_new(&s->lists[STRETCH_X], xRoom)) || (status = edgelist_new(&s->lists[STRETCH_XBACKUP], xRoom))
        || (status = edgelist_new(&s->lists[STRETCH_Y], yRoom))
        || (status = edgelist_new(&s->lists[STRETCH_YBACKUP], yRoom)))
        return status;
    // At least one int is requested, so owned is not null after a successful build even without
    // diagonal stems.
    s->owned = static_cast<int *>(stemalloc((w2->count5 > 0 ? w2->count5 : 1) * int(sizeof(int))));
    if (!s->owned)
        return STEM_NO_MEMORY;
    s->diagonals = w2->count5;

    const bool widen = state == 2;
    double w = 0; // kind 5 stems carry none: the width read before them
    auto readList = [&](const StemRowList &rows, int count, bool diagonal) {
        for (int r = 0; r < count; ++r) {
            // The rows hold the second and third points the other way round from what
            // stemstretch_stem expects, so they are swapped here to make P1-P2 and P3-P4 the
            // edges.
            const double P[8] = {rows.c[0][r], rows.c[1][r], rows.c[4][r], rows.c[5][r],
                                 rows.c[2][r], rows.c[3][r], rows.c[6][r], rows.c[7][r]};
            if (!diagonal)
                w = rows.width[r];
            const bool made = stemstretch_stem(s, P, w, widen, fx, fy) != 0;
            // One number serves both axes, although an axis with factor 0 received no entries;
            // stemstretch_select allows for that.
            if (diagonal)
                s->owned[r] = made && (fx != 0 || fy != 0) ? 4 : 0;
        }
    };
    if (state != -1) {
        // The order matters when widening: the last width read here is the one that the diagonal
        // stems use.
        const int kinds[4] = {8, 10, 9, 11};
        const int *cnt[4] = {&w1->count8, &w1->count10, &w1->count9, &w1->count11};
        for (int k = 0; k < 4; ++k) {
            if (fx == 0 && fy == 0)
                break;
            readList(stemtab1_rows(w1, kinds[k]), *cnt[k], false);
        }
    }
    if (fx != 0 || fy != 0)
        readList(stemtab2_rows(w2), w2->count5, true);
    else
        for (int r = 0; r < w2->count5; ++r)
            s->owned[r] = 0;

    for (int a = 0; a < 2; ++a) {
        StemEdgeList &l = s->lists[a], &b = s->lists[a + 2];
        for (int i = 0; i < l.count; ++i)
            if ((status = axisedge_copy(&b.edges[i], &l.edges[i])))
                return status;
        b.count = l.count;
    }
    if (state == -1 && s->lists[STRETCH_X].count == 0 && s->lists[STRETCH_Y].count == 0) {
        stemstretch_free(s);
        *runState = 0;
    }
    return 0;
}

int stemstretch_select(StemStretch *s, const StemWorkTable2 *w2, const StemPointTable *t, double xmin,
                       double xmax, double ymin, double ymax, int *empty)
{
    *empty = 1;
    if (!s->lists[STRETCH_X].edges && !s->lists[STRETCH_Y].edges)
        return 0;
    const StemRowList rows = stemtab2_rows(w2);
    const int stems = w2->count5 < s->diagonals ? w2->count5 : s->diagonals;
    for (int a = 0; a < 2; ++a) {
        StemEdgeList &l = s->lists[a];
        const StemEdgeList &b = s->lists[a + 2];
        l.count = 0;
        // Entries are located by counting from the start of the backup. This fits a build in run
        // state -1, where no curve stem's entries precede those of the diagonals.
        int from = 0;
        for (int j = 0; j < stems; ++j) {
            const int owned = s->owned[j];
            // Stems that made nothing take no room in the backup. The second test passes over an
            // axis whose backup is empty because its factor was 0.
            if (!owned || from + owned > b.count)
                continue;
            bool inside = true;
            for (int k = 0; k < 4; ++k) {
                const int p = rows.p[k][j];
                // A bad index rules the stem out and must not be used to read the point arrays.
                if (p < 0 || p >= t->points.count) {
                    inside = false;
                    continue;
                }
                const double px = t->points.x[p], py = t->points.y[p];
                inside = inside && px >= xmin && px <= xmax && py >= ymin && py <= ymax;
            }
            if (inside)
                for (int k = 0; k < owned && l.count < l.capacity; ++k)
                    if (int st = axisedge_copy(&l.edges[l.count++], &b.edges[from + k]))
                        return st;
            // Advances for stems outside the box as well, or later stems would get their
            // neighbours' entries.
            from += owned;
        }
    }
    *empty = s->lists[STRETCH_X].count == 0 && s->lists[STRETCH_Y].count == 0;
    return 0;
}

void stemstretch_free(StemStretch *s)
{
    for (StemEdgeList &l : s->lists)
        edgelist_free(&l);
    zovfree(&s->owned);
    // With no diagonals recorded, stemstretch_select walks no stems of a released stretch.
    s->diagonals = 0;
}

int stemstretch_fit(StemEdgeList *list, int axis)
{
    const float a = axis == 1 ? stemscale_x : stemscale_y;
    const int n = list->count;
    if (a == 0 || n <= 0)
        return 0;
    StemEdge *E = list->edges;
    auto key = [](double v) { return stemstretch_key(v); };
    // 1. First targets from partners.
    for (int i = 0; i < n; ++i) {
        E[i].flags = int16_t(E[i].flags & ~(0x80 | 0x100));
        // Equal positions are recognised only as neighbours, hence the need for a sorted list.
        if (i > 0 && E[i].position == E[i - 1].position) {
            E[i].target = E[i - 1].target;
            continue;
        }
        const int k = key(E[i].position);
        // Partners match on whole numbers, so 30.2 and 30.9 both answer a reference of 30. For 10
        // and 30 at factor 1.5, d is 20 and h is 5: the targets become 35 and 5, with the centre
        // still at 20.
        for (int j = 0; j < n; ++j)
            if (E[j].reference == k) {
                const double d = E[i].position - E[j].position;
                const double h = (float(a * d) - d) / 2;
                E[i].target = E[i].position + h;
                E[j].target = E[j].position - h;
            }
    }
    // 2. Propagation.
    bool forward = true;
    // 0x80 marks a settled target, 0x400 an entry that was reached, 0x100 one from which to go on.
    // Take stems 10-30 and 30-50 at 1.5: 10 keeps its target 5 and sends 30 to 35, then 30 sends
    // 50 to 65, so the shared side gets one target. The pass limit ends the loop even if an entry
    // without a partner is never reached.
    for (int pass = 0; pass < n; ++pass) {
        bool pending = false;
        for (int i = 0; i < n; ++i)
            pending = pending || (E[i].flags & 0x100);
        // When a chain has run out, the next one is looked for from the other end of the list.
        if (pass > 0 && !pending)
            forward = !forward;
        int prev = -1;
        for (int step = 0; step < n; ++step) {
            const int i = forward ? step : n - 1 - step;
            if (pending && !(E[i].flags & 0x100))
                continue;
            if (prev >= 0 && E[i].position == E[prev].position) {
                E[i].flags = int16_t(E[i].flags & ~0x100);
                prev = i;
                continue;
            }
            prev = i;
            E[i].flags = int16_t(E[i].flags & ~0x100);
            const int k = key(E[i].position);
            bool found = false;
            for (int j = 0; j < n; ++j) {
                if ((E[j].flags & 0x80) || E[j].reference != k)
                    continue;
                found = true;
                E[j].target = E[i].target + float(a * (E[j].position - E[i].position));
                const double pi = E[i].position, pj = E[j].position, ti = E[i].target, tj = E[j].target;
                for (int m = 0; m < n; ++m) {
                    if (E[m].flags & 0x80)
                        continue;
                    // Every unsettled entry at either position takes the same target, so stems
                    // sharing a side stay joined. Only the far side becomes a new starting point.
                    if (E[m].position == pi) {
                        E[m].flags = int16_t(E[m].flags | 0x400 | 0x80);
                        E[m].target = ti;
                    } else if (E[m].position == pj) {
                        E[m].flags = int16_t(E[m].flags | 0x400 | 0x80 | 0x100);
                        E[m].target = tj;
                    }
                }
            }
            if (found)
                break;
        }
        bool all = true;
        for (int i = 0; i < n; ++i)
            all = all && (E[i].flags & 0x400);
        if (all)
            break;
    }
    // 3, 4. Each position once.
    for (int i = 0; i < n; ++i) {
        // From here 0x100 means a repeated position. All marks are set before any entry moves, as
        // the compaction overwrites earlier entries.
        E[i].flags = int16_t(E[i].flags & ~(0x100 | 0x400 | 0x80));
        if (i > 0 && E[i].position == E[i - 1].position)
            E[i].flags = int16_t(E[i].flags | 0x100);
    }
    int out = 0;
    for (int i = 0; i < list->count; ++i) {
        if (E[i].flags & 0x100)
            continue;
        // out never passes i, so no entry is overwritten before it has been read.
        if (out != i)
            if (int st = axisedge_copy(&E[out], &E[i]))
                return st;
        ++out;
    }
    list->count = out;
    return 0;
}

void stemedges_movepoints(const double *axis, const double *other, const StemEdgeList *list, double *out,
                          int first, int last)
{
    // An empty list leaves out unwritten, so the caller must have filled it already.
    const int n = list->count;
    if (n <= 0)
        return;
    const StemEdge *E = list->edges;
    for (int i = first; i <= last; ++i) {
        const double c = axis[i];
        if (c < E[0].position) {
            out[i] = c - E[0].position + E[0].target;
        } else if (c >= E[n - 1].position) {
            out[i] = c - E[n - 1].position + E[n - 1].target;
        } else {
            for (int j = 1; j < n; ++j)
                if (E[j - 1].position <= c && c < E[j].position) {
                    // Strictly ascending bounds in the test above keep the divisor from being 0.
                    // With edges 10 to 5 and 30 to 35, a point at 20 stays at 20, while one at 0
                    // goes to -5 and one at 40 to 45.
                    out[i] = E[j - 1].target
                        + (c - E[j - 1].position) * (E[j].target - E[j - 1].target) / (E[j].position - E[j - 1].position);
                    break;
                }
        }
    }
    // Where several edges share a position, the first pass used the last of them; here the first
    // edge whose extent ends at the point wins. The original coordinates are read again, so out
    // must not be the same array as axis or other.
    for (int i = first; i <= last; ++i)
        for (int j = 0; j < n; ++j)
            if (E[j].position == axis[i] && (E[j].extentStart == other[i] || E[j].extentEnd == other[i])) {
                out[i] = E[j].target;
                break;
            }
}
