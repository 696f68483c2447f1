#include "stemcurveruns.h"

#include "edgegeometry.h"
#include "stemcurvefields.h"
#include "stemgeometry.h"
#include "stemservices.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace stemcurve;

namespace {

bool isCurve(const StemPointTable *t, int p) { return (t->points.flags[p] & kStemCurvePoint) != 0; }
bool isCorner(const StemPointTable *t, int p) { return (t->points.flags[p] & kStemCornerPoint) != 0; }
bool isTangent(const StemPointTable *t, int p) { return (t->points.flags[p] & kStemTangentPoint) != 0; }
bool isStart(const StemPointTable *t, int p)
{
    return p >= t->points.count || (t->points.flags[p] & kStemContourStart) != 0;
}

bool contourRange(const StemPointTable *t, int c, int *first, int *last)
{
    contour_bounds(t->contourEnds, c, first, last);
    return *first >= 0 && *last > *first && *last < t->points.count;
}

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

} // namespace

void curvetangents(StemPointTable *t, int s, int e, int first, int last, StemScratch *scratch)
{
    if (e <= s || s < 0 || e >= t->points.count)
        return;
    double *tx = scratch->a[0], *ty = scratch->a[1], *cf = scratch->a[2];
    double *dx = scratch->a[3], *dy = scratch->a[4], *len = scratch->a[5];
    const double *x = t->points.x, *y = t->points.y;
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
            cf[s] = 0;
            tx[s] = dx[s - 1];
            ty[s] = dy[s - 1];
            from = s + 1;
        } else if (isCurve(t, s)) {
            cf[s] = 0;
            from = s + 1;
        } else {
            cf[s] = 0.5;
            tx[s] = 1.5 * dx[s];
            ty[s] = 1.5 * dy[s];
        }
        int top = e; // where the back substitution begins
        for (int i = s + 1; i <= e - 1; ++i) {
            const double wp = weight(len[i - 1]), wi = weight(len[i]);
            const double d = 1.0 / (2 * (wp + wi) - cf[i - 1] * wp);
            cf[i] = d * wi;
            tx[i] = d * (3 * wp * dx[i - 1] + 3 * wi * dx[i] - wp * tx[i - 1]);
            ty[i] = d * (3 * wp * dy[i - 1] + 3 * wi * dy[i] - wp * ty[i - 1]);
            if (i != e - 1)
                continue;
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
                const double wl = 2 - cf[e - 1];
                tx[e] = (3 * dx[e - 1] - tx[e - 1]) / wl;
                ty[e] = (3 * dy[e - 1] - ty[e - 1]) / wl;
            }
        }
        for (int i = top; i >= from; --i) {
            if (i - 1 >= from) {
                tx[i - 1] -= cf[i - 1] * tx[i];
                ty[i - 1] -= cf[i - 1] * ty[i];
            }
            normalise(tx[i], ty[i]);
        }
    }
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
        if (!isTangent(t, e)) {
            dx[e] = tx[e];
            dy[e] = ty[e];
        }
    } else {
        tangentsmooth_d(&t->points, range, tx, ty, cf, dx, dy);
        stemedgedir(&t->points, range, crange, dx, dy, len);
    }
    if (isCorner(t, e) && (e == last || isStart(t, e + 1)) && x[e] == x[s] && y[e] == y[s]) {
        tx[first] = tx[e];
        ty[first] = ty[e];
    }
}

int segturn(const StemPointTable *t, const StemScratch *scratch, int i, int j)
{
    double d, ux, uy, s1, s2, c1, c2;
    dlinefit(&t->points.x[i], &t->points.y[i], &t->points.x[j], &t->points.y[j], &d, &ux, &uy);
    return sidetest_d(ux, uy, scratch->a[0][i], scratch->a[1][i], scratch->a[0][j], scratch->a[1][j], &s1, &s2,
                      &c1, &c2);
}

void stemruntangents(StemPointTable *t, StemScratch *scratch)
{
    for (int c = 0; c < t->contourCount; ++c) {
        int first = 0, last = 0;
        if (!contourRange(t, c, &first, &last))
            continue;
        forRuns(t, first, last, [&](int s, int e) {
            curvetangents(t, s, e, first, last, scratch);
            // An inflection needs two of segturn's chords: a run of two
            // chords tests one.
            if (e - s < 3)
                return;
            // segturn's chords, as the solve left them in the scratch.
            const double *tx = scratch->a[0], *ty = scratch->a[1], *cdx = scratch->a[3], *cdy = scratch->a[4];
            int sense = 0;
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
