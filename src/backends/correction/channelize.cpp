#include "channelize.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Contour k's first and last point when it is closed: a table entry inside
// the n points whose last point repeats the first in c and o (as the
// contour's sense is taken, within 0.01).
bool closedContour(const int16_t *table, int k, int n, const float *c, const float *o, int *first,
                   int *last)
{
    int sense = 0, nesting = 0, st = 0;
    zr4poi(table, &k, &sense, &nesting, first, last, &st);
    return st == 0 && *first >= 1 && *last <= n && *first < *last
        && std::fabs(c[*first - 1] - c[*last - 1]) <= 0.01f
        && std::fabs(o[*first - 1] - o[*last - 1]) <= 0.01f;
}

int contours(const int16_t *table)
{
    return rwbContourTotal(table);
}

// The type a point counts as, without the marks of 1000 and more: a start
// takes its closing point's type, an exclusion (4xx) included, so that the
// two copies always move together.
int realType(const int16_t *types, int i, int first, int last)
{
    const int own = types[i - 1] % 1000;
    return i == first && own % 100 == 12 ? types[last - 1] % 1000 : own;
}

bool isCurve(int16_t t)
{
    return t >= 0 && t % 1000 == 14;
}

} // namespace

int chanslant(const int *n, const int16_t *types, float *x, const float *y, float *header,
              const float *factor)
{
    const float leftRef = header[RWB_H_XMIN] - header[RWB_H_LSB];
    const float rightRef = header[RWB_H_XMAX] + header[RWB_H_RSB];
    float xmin = 0, xmax = 0;
    bool any = false;
    for (int i = 0; i < *n; ++i) {
        if (types[i] < 0)
            continue;
        x[i] += float(std::lround(double(*factor) * y[i]));
        xmin = any ? std::min(xmin, x[i]) : x[i];
        xmax = any ? std::max(xmax, x[i]) : x[i];
        any = true;
    }
    if (!any)
        return 0;
    header[RWB_H_XMIN] = xmin;
    header[RWB_H_XMAX] = xmax;
    header[RWB_H_LSB] = xmin - leftRef;
    header[RWB_H_RSB] = rightRef - xmax;
    header[RWB_H_XSIZE] = xmax - xmin;
    return 0;
}

int chanfind(int16_t *types, const float *x, const float *y, const int16_t *table, const int *n,
             const int *capacity, float *xlist, float *ylist, int *xcount, int *ycount,
             const float *tolerance)
{
    for (int i = 0; i < *n; ++i)
        if (types[i] >= 1000)
            types[i] = int16_t(types[i] - 600);
    if (*capacity <= 0)
        return 0;
    // Kept for the thread with their room: a run asks once per round, and
    // the fold checks' rounds and the runs on the result ask again.
    thread_local std::vector<char> joinedX, joinedY;
    joinedX.assign(size_t(std::max(*n, 0)) + 1, 0);
    joinedY.assign(joinedX.size(), 0);
    int first = 0, last = 0;
    // A start seeds only when its closing copy could: an excluded start
    // would line others up on a value it does not take itself.
    auto eligible = [&](int i) {
        const int t = types[i - 1];
        if (t < 0 || t >= 300)
            return false;
        if (i == first && t % 100 == 12)
            return types[last - 1] >= 0 && types[last - 1] < 300;
        return t % 100 == 12 || t % 100 == 13 || t % 100 == 15;
    };
    // The seed's entry, made at its first join; a full list lends its last.
    auto entry = [&](int *count) {
        if (*count < *capacity)
            return (*count)++;
        return *capacity - 1;
    };
    const float tol = *tolerance;
    // The points that may join, in order: a seed looks at no other.
    thread_local std::vector<int> joiners;
    for (int k = 1, nc = contours(table); k <= nc; ++k) {
        if (!closedContour(table, k, *n, x, y, &first, &last))
            continue;
        joiners.clear();
        for (int p = first; p <= last; ++p)
            if (eligible(p))
                joiners.push_back(p);
        for (size_t si = 0; si < joiners.size(); ++si) {
            const int s = joiners[si];
            float sx = x[s - 1], sy = y[s - 1];
            int xi = -1, yi = -1;
            for (size_t pi = si + 1; pi < joiners.size(); ++pi) {
                const int p = joiners[pi];
                if (s == first && p == last)
                    continue;
                if (!joinedX[size_t(p)] && std::fabs(sx - x[p - 1]) <= tol) {
                    joinedX[size_t(p)] = 1;
                    sx = (sx + x[p - 1]) / 2;
                    if (xi < 0)
                        xi = entry(xcount);
                    xlist[xi] = sx;
                } else if (!joinedY[size_t(p)] && std::fabs(sy - y[p - 1]) <= tol) {
                    joinedY[size_t(p)] = 1;
                    sy = (sy + y[p - 1]) / 2;
                    if (yi < 0)
                        yi = entry(ycount);
                    ylist[yi] = sy;
                }
            }
        }
    }
    return 0;
}

int chanalign(int16_t *types, const float *c, const float *o, const int *n, const int16_t *table,
              const float *tolerance)
{
    (void)tolerance;
    for (int k = 1, nc = contours(table); k <= nc; ++k) {
        int first = 0, last = 0;
        if (!closedContour(table, k, *n, c, o, &first, &last) || last - first < 3)
            continue;
        for (int j = first; j < last; ++j) {
            // The start is examined at its closing copy.
            const int e = j == first ? last : j;
            const int16_t te = types[e - 1];
            if (te != 14)
                continue;
            const int prev = j == first ? last - 1 : (j == first + 1 ? last : j - 1);
            const int next = j + 1;
            if (!isCurve(types[prev - 1]) || !isCurve(types[next - 1]))
                continue;
            const float dc1 = c[e - 1] - c[prev - 1], do1 = o[e - 1] - o[prev - 1];
            const float dc2 = c[next - 1] - c[e - 1], do2 = o[next - 1] - o[e - 1];
            if (dc1 * dc2 < 0 && do1 * do2 > 0) {
                types[e - 1] = int16_t(types[e - 1] + 1000);
                if (e == last && types[first - 1] < 1000)
                    types[first - 1] = int16_t(types[first - 1] + 1000);
            }
        }
    }
    return 0;
}

int chanfinish(const int16_t *types, const float *c0, const float *o, const int *n, float *c1,
               const int16_t *table, const float *tolerance)
{
    for (int k = 1, nc = contours(table); k <= nc; ++k) {
        int first = 0, last = 0;
        if (!closedContour(table, k, *n, c0, o, &first, &last) || last - first < 2)
            continue;
        // The points first..last - 1 in a ring; the closing point repeats
        // the start and follows it at the end.
        const int ring = last - first;
        auto anchor = [&](int i) {
            const int16_t t = types[i - 1];
            return t >= 1000 || realType(types, i, first, last) % 100 != 14;
        };
        int a0 = -1;
        for (int i = first; i < last; ++i)
            if (anchor(i)) {
                a0 = i;
                break;
            }
        if (a0 < 0)
            continue;
        // A ring the pass left where it was keeps every run as it is (each
        // run's anchors stayed).
        bool still = true;
        for (int i = first; i < last && still; ++i)
            still = c1[i - 1] == c0[i - 1];
        int a = a0;
        for (int step = still ? ring : 0; step < ring;) {
            int b = a, inner = 0;
            do {
                b = b + 1 < last ? b + 1 : first;
                ++step;
                ++inner;
            } while (!anchor(b) && step < ring);
            if (inner > 1) {
                const float ca0 = c0[a - 1], cb0 = c0[b - 1], ca1 = c1[a - 1], cb1 = c1[b - 1];
                const float ratio = ca0 != cb0 ? (cb1 - ca1) / (cb0 - ca0) : 0;
                // Anchors that stayed keep their run as it is: the ratio of
                // one still moves points by a rounding error, and a second
                // run on a channelized outline would move them again.
                const bool stayed = ca0 == ca1 && cb0 == cb1;
                if (ratio != 0 && !stayed) {
                    const float bound =
                        std::max({std::fabs(ca1 - ca0), std::fabs(cb1 - cb0), *tolerance});
                    bool wild = false;
                    for (int m = a + 1 < last ? a + 1 : first; m != b;
                         m = m + 1 < last ? m + 1 : first)
                        if (std::fabs((c0[m - 1] - ca0) * ratio + ca1 - c0[m - 1]) > bound)
                            wild = true;
                    for (int m = a + 1 < last ? a + 1 : first; m != b;
                         m = m + 1 < last ? m + 1 : first) {
                        if (!wild) {
                            c1[m - 1] = (c0[m - 1] - ca0) * ratio + ca1;
                        } else {
                            const float s =
                                std::clamp((c0[m - 1] - ca0) / (cb0 - ca0), 0.0f, 1.0f);
                            c1[m - 1] = c0[m - 1] + (ca1 - ca0) + ((cb1 - cb0) - (ca1 - ca0)) * s;
                        }
                    }
                }
            }
            a = b;
        }
        c1[last - 1] = c1[first - 1];
    }
    return 0;
}
