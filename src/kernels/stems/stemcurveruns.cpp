/*
 * Solves tangents along runs of curve points as a chord-length spline, marks inflections from
 * them, and cuts the contours into curve pieces and straight segments. The run pass must come
 * first: it fills the scratch arrays and sets the inflection flags at which the runs are cut. It
 * also keeps copies of repeatable solves in thread-local storage, so a piece that is a whole run
 * can be copied back. Those copies are matched by table, scratch and point count, so the points
 * must stay unchanged until the copies are forgotten.
 */
#include "stemcurveruns.h"

#include "edgegeometry.h"
#include "stemcurvefields.h"
#include "stemgeometry.h"
#include "stemservices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace stemcurve;

namespace {

bool isCurve(const StemPointTable *t, int p) { return (t->points.flags[p] & kStemCurvePoint) != 0; }
bool isCorner(const StemPointTable *t, int p) { return (t->points.flags[p] & kStemCornerPoint) != 0; }
bool isTangent(const StemPointTable *t, int p) { return (t->points.flags[p] & kStemTangentPoint) != 0; }
// An index past the table counts as a start, so e + 1 can be asked about at the last point.
bool isStart(const StemPointTable *t, int p)
{
    return p >= t->points.count || (t->points.flags[p] & kStemContourStart) != 0;
}

// Refuses a contour of fewer than two points or one outside the table; the callers index the whole
// range on the strength of this.
bool contourRange(const StemPointTable *t, int c, int *first, int *last)
{
    contour_bounds(t->contourEnds, c, first, last);
    return *first >= 0 && *last > *first && *last < t->points.count;
}

// The reciprocal of a chord's length: 4 gives 0.25. Chords of 0.1 or less, repeated points
// included, weigh 1, so nothing divides by zero.
double weight(double len) { return len > 0.1 ? 1.0 / len : 1.0; }

void normalise(double &x, double &y)
{
    const double l = std::sqrt(x * x + y * y);
    if (l > 0) {
        x /= l;
        y /= l;
    }
}

// Visits every run [s, e] of contour first .. last.
template <typename F>
void forRuns(const StemPointTable *t, int first, int last, F f)
{
    // A run takes in the point on either side of its curve points: curve points 2 and 3 in contour
    // 0 .. 6 give [1, 4]. Testing inner points alone keeps k - 1 and k + 1 inside the contour.
    int s = -1;
    for (int k = first + 1; k <= last - 1; ++k) {
        if (!isCurve(t, k))
            continue;
        if (!isCurve(t, k - 1) || k - 1 == first)
            s = k - 1;
        if (s >= 0 && (!isCurve(t, k + 1) || k + 1 == last)) {
            f(s, k + 1);
            s = -1;
        }
    }
}

// The smoothing's output, kept for the thread: the runs of a glyph are many
// and short. Null without memory.
struct SmoothingBuffer {
    double *data = nullptr;
    int room = 0;
    ~SmoothingBuffer() { std::free(data); }
};
thread_local SmoothingBuffer smoothing;

double *smoothingBuffer(int n)
{
    // Holds two arrays of n doubles. The old block goes only once the new one is there, and its
    // contents are not carried over.
    if (n <= 0 || n > (1 << 26))
        return nullptr;
    if (smoothing.room < n) {
        double *grown = static_cast<double *>(std::malloc(2 * size_t(n) * sizeof(double)));
        if (!grown)
            return nullptr;
        std::free(smoothing.data);
        smoothing.data = grown;
        smoothing.room = n;
    }
    return smoothing.data;
}

// Grows a malloc'd array to hold need entries; false, the array as it was,
// without memory.
template <typename T>
bool growTo(T *&data, size_t &room, size_t need)
{
    if (need <= room)
        return true;
    // Doubling keeps the copying small when runs are appended one by one. realloc moves bytes, so
    // T must be trivially copyable.
    const size_t want = need < 2 * room ? 2 * room : need;
    T *grown = static_cast<T *>(std::realloc(data, want * sizeof(T)));
    if (!grown)
        return false;
    data = grown;
    room = want;
    return true;
}

// The run pass's solves of the runs whose solve reads nothing but the points
// and what it writes itself: an open run from a point off the curve, with no
// corner inside, not ending where it starts. A piece that is such a run
// would write the same values again, so it takes them back. Kept for the
// thread, for the piece measures that follow the run pass on the same table.
struct KeptRun {
    int s, e;
    int cfFrom;    // the first coefficient the solve writes (e - 2 before s)
    int chordFrom; // its first chord (one before s from a tangent point)
    bool lenAtEnd; // a tangent point at the end gets its chord's length
    size_t at;     // where its values begin
};

struct KeptSolves {
    const StemPointTable *table = nullptr;
    const StemScratch *scratch = nullptr;
    int count = 0;
    KeptRun *runs = nullptr;
    size_t runCount = 0, runRoom = 0;
    double *values = nullptr;
    size_t used = 0, valueRoom = 0;
    int *byStart = nullptr; // a run's entry by its first point, checked
    size_t startRoom = 0;
    ~KeptSolves()
    {
        std::free(runs);
        std::free(values);
        std::free(byStart);
    }
};
thread_local KeptSolves kept;

// A kept solve holds six values a point, s .. e: tangent, coefficient
// (none at e), chord direction and length (at e only from a tangent point),
// then the coefficient before s and the chord before s where it writes them.
void keepRun(const StemPointTable *t, const StemScratch *scratch, int s, int e, int first)
{
    const double *x = t->points.x, *y = t->points.y;
    // A start on the curve uses the tangent already in the scratch, and a closed run may be solved
    // cyclically or write to the contour's first point, so neither is kept. The table differs when
    // byStart could not grow.
    if (kept.table != t || isCurve(t, s) || (x[e] == x[s] && y[e] == y[s]))
        return;
    for (int q = s + 1; q < e; ++q)
        if (isCorner(t, q))
            return;
    const bool storesEnd = (isCorner(t, e) || !isCurve(t, e)) && e >= 2;
    const int cfFrom = storesEnd && e - 2 < s ? e - 2 : s;
    const int chordFrom = isTangent(t, s) && s > first ? s - 1 : s;
    // Six values a point and four for what lies before s: run 4 .. 7 needs 28. Without room the
    // run is solved again later.
    const size_t need = kept.used + size_t(6 * (e - s + 1) + 4);
    if (!growTo(kept.values, kept.valueRoom, need) || !growTo(kept.runs, kept.runRoom, kept.runCount + 1))
        return;
    const double *tx = scratch->a[0], *ty = scratch->a[1], *cf = scratch->a[2];
    const double *dx = scratch->a[3], *dy = scratch->a[4], *len = scratch->a[5];
    double *v = kept.values + kept.used;
    for (int i = s; i <= e; ++i, v += 6) {
        v[0] = tx[i];
        v[1] = ty[i];
        v[2] = cf[i];
        v[3] = dx[i];
        v[4] = dy[i];
        v[5] = len[i];
    }
    if (cfFrom < s)
        v[0] = cf[s - 1];
    if (chordFrom < s) {
        v[1] = dx[s - 1];
        v[2] = dy[s - 1];
        v[3] = len[s - 1];
    }
    kept.byStart[s] = int(kept.runCount);
    kept.runs[kept.runCount++] = {s, e, cfFrom, chordFrom, isTangent(t, e), kept.used};
    kept.used = need;
}

bool takeBack(const StemPointTable *t, StemScratch *scratch, int s, int e)
{
    if (kept.table != t || kept.scratch != scratch || kept.count != t->points.count)
        return false;
    const int k = kept.byStart[s];
    // byStart is not cleared between passes, so its entry may be old; it counts only if the run it
    // names has this start and end.
    if (k < 0 || size_t(k) >= kept.runCount || kept.runs[k].s != s || kept.runs[k].e != e)
        return false;
    const KeptRun &r = kept.runs[k];
    double *tx = scratch->a[0], *ty = scratch->a[1], *cf = scratch->a[2];
    double *dx = scratch->a[3], *dy = scratch->a[4], *len = scratch->a[5];
    const double *v = kept.values + r.at;
    for (int i = s; i < e; ++i, v += 6) {
        tx[i] = v[0];
        ty[i] = v[1];
        cf[i] = v[2];
        dx[i] = v[3];
        dy[i] = v[4];
        len[i] = v[5];
    }
    // The end is written apart: the copied coefficient at e, and the length unless e is a tangent
    // point, are not this solve's own and could overwrite another run's.
    tx[e] = v[0];
    ty[e] = v[1];
    dx[e] = v[3];
    dy[e] = v[4];
    if (r.lenAtEnd)
        len[e] = v[5];
    v += 6;
    if (r.cfFrom < s)
        cf[s - 1] = v[0];
    if (r.chordFrom < s) {
        dx[s - 1] = v[1];
        dy[s - 1] = v[2];
        len[s - 1] = v[3];
    }
    return true;
}

// curvetangents; true when its smoothing had its own buffer.
bool solveRun(StemPointTable *t, int s, int e, int first, int last, StemScratch *scratch);

} // namespace

void curvetangents(StemPointTable *t, int s, int e, int first, int last, StemScratch *scratch)
{
    solveRun(t, s, e, first, last, scratch);
}

// No coordinates are compared before a kept solve is reused, so a caller that moves points must
// call stemkeptruns_clear first.
void piecetangents(StemPointTable *t, int s, int e, int first, int last, StemScratch *scratch)
{
    if (e <= s || s < 0 || e >= t->points.count || !takeBack(t, scratch, s, e))
        solveRun(t, s, e, first, last, scratch);
}

void stemkeptruns_clear()
{
    // Otherwise another table at the same address with as many points would match. The arrays stay
    // allocated for the next run pass.
    kept.table = nullptr;
    kept.scratch = nullptr;
}

namespace {

// An open run is a tridiagonal system: the forward sweep stores t[i] = tx[i] - cf[i] * t[i + 1],
// the back substitution resolves this and makes unit vectors, and the smoothing follows. Chord i
// runs from point i to i + 1. False comes back for a bad range, a closed run or a missing buffer,
// and such a run is not kept.
bool solveRun(StemPointTable *t, int s, int e, int first, int last, StemScratch *scratch)
{
    if (e <= s || s < 0 || e >= t->points.count)
        return false;
    double *tx = scratch->a[0], *ty = scratch->a[1], *cf = scratch->a[2];
    double *dx = scratch->a[3], *dy = scratch->a[4], *len = scratch->a[5];
    const double *x = t->points.x, *y = t->points.y;
    // The routines called here count points from 1: run 3 .. 7 goes out as 4 .. 8.
    const int range[2] = {s + 1, e + 1}, crange[2] = {first + 1, last + 1};
    const bool periodic = x[e] == x[s] && y[e] == y[s] && isCurve(t, e);
    if (periodic) {
        // A contour beyond the cyclic solver's room keeps its chord tangents.
        if (closedtangents_d(&range[0], &range[1], x, y, tx, ty, cf, len) != 0) {
            stemedgedir(&t->points, range, crange, dx, dy, len);
            for (int i = s; i < e; ++i) {
                tx[i] = dx[i];
                ty[i] = dy[i];
            }
            tx[e] = tx[s];
            ty[e] = ty[s];
        }
    } else {
        stemedgedir(&t->points, range, crange, dx, dy, len);
        int from = s;
        if (isTangent(t, s) && s > first) {
            // The chord before s fixes the tangent. The zero coefficient keeps the next tangent
            // out of it, and from = s + 1 stops the back substitution from changing it.
            cf[s] = 0;
            tx[s] = dx[s - 1];
            ty[s] = dy[s - 1];
            from = s + 1;
        } else if (isCurve(t, s)) {
            cf[s] = 0;
            from = s + 1;
        } else {
            // A free start has no curvature: 2 t[s] + t[s + 1] = 3 d[s], hence 1.5 d[s] and the
            // coefficient 0.5.
            cf[s] = 0.5;
            tx[s] = 1.5 * dx[s];
            ty[s] = 1.5 * dy[s];
        }
        int top = e; // where the back substitution begins
        for (int i = s + 1; i <= e - 1; ++i) {
            // The row wp t[i - 1] + 2 (wp + wi) t[i] + wi t[i + 1] = 3 (wp d[i - 1] + wi d[i]),
            // with t[i - 1] eliminated. Two chords of length 10 after a free start give d = 1 /
            // (0.4 - 0.05) = 2.86 and cf = 0.29. Coefficients stay at 0.5 or below, so the divisor
            // is positive.
            const double wp = weight(len[i - 1]), wi = weight(len[i]);
            const double d = 1.0 / (2 * (wp + wi) - cf[i - 1] * wp);
            cf[i] = d * wi;
            tx[i] = d * (3 * wp * dx[i - 1] + 3 * wi * dx[i] - wp * tx[i - 1]);
            ty[i] = d * (3 * wp * dy[i - 1] + 3 * wi * dy[i] - wp * ty[i - 1]);
            if (i != e - 1)
                continue;
            // An end on the curve inside the contour is a cut between pieces; its tangent is taken
            // from the scratch as it stands. Whole runs from forRuns do not end this way.
            const bool storedEnd = isCurve(t, e) && e != last && !isStart(t, e + 1);
            if (isTangent(t, e) || storedEnd) {
                if (isTangent(t, e)) {
                    tx[e] = dx[e];
                    ty[e] = dy[e];
                }
                tx[e - 1] -= cf[e - 1] * tx[e];
                ty[e - 1] -= cf[e - 1] * ty[e];
                top = e - 1;
            } else {
                // The free end mirrors the free start: t[e - 1] + 2 t[e] = 3 d[e - 1], with t[e -
                // 1] eliminated.
                const double wl = 2 - cf[e - 1];
                tx[e] = (3 * dx[e - 1] - tx[e - 1]) / wl;
                ty[e] = (3 * dy[e - 1] - ty[e - 1]) / wl;
            }
        }
        // Each tangent goes into the one before it while still unscaled, since the equations do
        // not hold for unit vectors.
        for (int i = top; i >= from; --i) {
            if (i - 1 >= from) {
                tx[i - 1] -= cf[i - 1] * tx[i];
                ty[i - 1] -= cf[i - 1] * ty[i];
            }
            normalise(tx[i], ty[i]);
        }
    }
    // These two places are free only now: the back substitution above still reads the coefficients
    // in them.
    if (isCorner(t, e) && e - 2 >= 0) {
        cf[e - 2] = tx[e];
        cf[e - 1] = ty[e];
    }
    // The smoothing works in a buffer of its own, so that the chord
    // directions of an open run, taken above, need not be taken again; it
    // leaves its last tangent where the chords end, as it did in dx, dy.
    double *work = periodic ? nullptr : smoothingBuffer(t->points.count);
    if (work) {
        tangentsmooth_work_d(&t->points, range, tx, ty, cf, work, work + t->points.count, dx, dy, len);
        // At a tangent point dx[e] is the chord leaving the run and has to stay.
        if (!isTangent(t, e)) {
            dx[e] = tx[e];
            dy[e] = ty[e];
        }
    } else {
        // Here dx and dy are the smoothing's work space, so the chord directions have to be taken
        // after it.
        tangentsmooth_d(&t->points, range, tx, ty, cf, dx, dy);
        stemedgedir(&t->points, range, crange, dx, dy, len);
    }
    if (isCorner(t, e) && (e == last || isStart(t, e + 1)) && x[e] == x[s] && y[e] == y[s]) {
        tx[first] = tx[e];
        ty[first] = ty[e];
    }
    return work != nullptr;
}

} // namespace

int segturn(const StemPointTable *t, const StemScratch *scratch, int i, int j)
{
    double d, ux, uy, s1, s2, c1, c2;
    dlinefit(&t->points.x[i], &t->points.y[i], &t->points.x[j], &t->points.y[j], &d, &ux, &uy);
    return sidetest_d(ux, uy, scratch->a[0][i], scratch->a[1][i], scratch->a[0][j], scratch->a[1][j], &s1, &s2,
                      &c1, &c2);
}

void stemruntangents(StemPointTable *t, StemScratch *scratch)
{
    const int n = t->points.count;
    // Nothing is kept over from the table before. If byStart cannot grow, the table stays null and
    // the pass goes on without keeping runs.
    kept.table = nullptr;
    kept.runCount = 0;
    kept.used = 0;
    const size_t room = kept.startRoom;
    if (n > 0 && growTo(kept.byStart, kept.startRoom, size_t(n))) {
        std::fill(kept.byStart + room, kept.byStart + kept.startRoom, -1);
        kept.table = t;
        kept.scratch = scratch;
        kept.count = n;
    }
    for (int c = 0; c < t->contourCount; ++c) {
        int first = 0, last = 0;
        if (!contourRange(t, c, &first, &last))
            continue;
        forRuns(t, first, last, [&](int s, int e) {
            // Kept at once, since the next run may start at e and write over the values there.
            if (solveRun(t, s, e, first, last, scratch))
                keepRun(t, scratch, s, e, first);
            // An inflection needs two of segturn's chords: a run of two
            // chords tests one.
            if (e - s < 3)
                return;
            // segturn's chords, as the solve left them in the scratch.
            const double *tx = scratch->a[0], *ty = scratch->a[1], *cdx = scratch->a[3], *cdy = scratch->a[4];
            int sense = 0;
            // Compares each chord's side with the last decided one; 1007 decides nothing and is
            // passed over. Sides 2021, 1007, 2022 from l = s mark point s + 3, the far end of the
            // chord that turns.
            for (int l = s; l <= e - 2; ++l) {
                double s1, s2, c1, c2;
                const int r = sidetest_d(cdx[l], cdy[l], tx[l], ty[l], tx[l + 1], ty[l + 1], &s1, &s2, &c1, &c2);
                if (r == 1007)
                    continue;
                if (sense && r != sense)
                    t->points.flags[l + 1] |= kStemInflection;
                sense = r;
            }
        });
    }
}

// Lists the partners of inner points flagged 0x10000, at most points.count of them. Their range is
// not checked here, so readers must do it.
void stemlinkedpts(StemPointTable *t, StemWorkTable1 *w1)
{
    int &count = linkedCount(w1);
    count = 0;
    const int n = t->points.count;
    for (int c = 0; c < t->contourCount; ++c) {
        int first = 0, last = 0;
        if (!contourRange(t, c, &first, &last))
            continue;
        for (int k = first + 1; k <= last - 1 && count < n; ++k)
            if (t->points.flags[k] & 0x10000)
                linked(w1)[count++] = t->points.partner[k];
    }
}

// Pieces are numbered on through groups and contours in order, so the counts lead from one to the
// next. Once the list is full, later pieces are dropped.
void stemcurvepieces(StemPointTable *t, StemWorkTable1 *w1)
{
    stemlinkedpts(t, w1);
    const int n = t->points.count;
    const int32_t split = 0x8 | 0x10 | 0x20 | 0x40 | kStemInflection | 0x8000000;
    int p = -1;
    bool open = false;
    for (int g = 0; g < t->groupCount && g < n; ++g)
        piecesOfGroup(w1)[g] = 0;
    for (int g = 0; g < t->groupCount; ++g) {
        int c0 = 0, c1 = -1;
        contour_bounds(t->groupEnds, g, &c0, &c1);
        for (int c = c0; c <= c1 && c < t->contourCount; ++c) {
            if (c < n)
                piecesOfContour(w1)[c] = 0;
            int first = 0, last = 0;
            if (!contourRange(t, c, &first, &last))
                continue;
            auto begin = [&](int at) {
                if (p + 1 >= n) {
                    open = false;
                    return;
                }
                ++p;
                pieceStart(w1)[p] = at;
                pieceEnd(w1)[p] = at;
                pieceContour(w1)[p] = c;
                ++piecesOfContour(w1)[c];
                if (g < n)
                    ++piecesOfGroup(w1)[g];
                open = true;
            };
            open = false;
            for (int k = first + 1; k <= last - 1; ++k) {
                if (!isCurve(t, k))
                    continue;
                if (!isCurve(t, k - 1) || k - 1 == first)
                    begin(k - 1);
                // A cut point ends one piece and starts the next: run 2 .. 8 cut at 5 gives 2 .. 5
                // and 5 .. 8. Testing between start and end lets a run's first and last curve
                // points be cuts too.
                if (open && (t->points.flags[k] & split)) {
                    pieceEnd(w1)[p] = k;
                    begin(k);
                }
                if (open && (!isCurve(t, k + 1) || k + 1 == last)) {
                    pieceEnd(w1)[p] = k + 1;
                    open = false;
                }
            }
        }
    }
    pieceCount(w1) = p + 1;
}

void stemlinesegs(StemPointTable *t, StemWorkTable1 *w1)
{
    stemlinkedpts(t, w1);
    const int n = t->points.count;
    std::vector<char> inList(size_t(n > 0 ? n : 1), 0);
    for (int k = 0; k < linkedCount(w1); ++k) {
        const int q = linked(w1)[k];
        if (q >= 0 && q < n)
            inList[size_t(q)] = 1;
    }
    const int32_t links = 0x10000 | 0x40000 | 0x80000;
    int &count = segCount(w1);
    count = 0;
    for (int g = 0; g < t->groupCount; ++g) {
        if (g < n)
            segsOfGroup(w1)[g] = 0;
        int c0 = 0, c1 = -1;
        contour_bounds(t->groupEnds, g, &c0, &c1);
        for (int c = c0; c <= c1 && c < t->contourCount; ++c) {
            if (c < n)
                segsOfContour(w1)[c] = 0;
            int first = 0, last = 0;
            if (!contourRange(t, c, &first, &last))
                continue;
            // For k = first + 1 the contour's last point stands in for its first: contour 0 .. 4
            // tests 4 and 1 and stores the segment 0, 1.
            for (int k = first + 1; k <= last && count < n; ++k) {
                const int prev = k == first + 1 ? last : k - 1;
                if (isCurve(t, prev) || isCurve(t, k))
                    continue;
                if ((t->points.flags[prev] & links) || (t->points.flags[k] & links))
                    continue;
                if (inList[size_t(prev)] || inList[size_t(k)])
                    continue;
                segFirst(w1)[count] = prev == last ? first : prev;
                segSecond(w1)[count] = k;
                segContour(w1)[count] = c;
                ++segsOfContour(w1)[c];
                if (g < n)
                    ++segsOfGroup(w1)[g];
                ++count;
            }
        }
    }
}
