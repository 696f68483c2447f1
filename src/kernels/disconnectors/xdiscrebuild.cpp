/*
 * Finds the four outline points around a crossing, joins them with four bridge edges, and walks
 * outline and bridges into new closed contours. krstring delivers 1-based points; xdisc_crosspairs
 * or xdisc_ringpairs writes the bridges as eight descriptors behind the outline and raises the
 * count by 8. xdisc_rebuild reads them just behind its count, so it needs the count from before
 * that raise. It writes to separate result arrays, marking bridge ends 113, and
 * xdisc_resolvecutends then settles those marks in place. Between the two, a contour's first point
 * has type 12 and its closing point carries the start's real kind.
 */
#include "xdiscrebuild.h"

#include "cutgeometry.h"
#include "pointwriter.h"
#include "rwbgeometry.h"
#include "xdisconnector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kCutEnd = 113;
// About 0.1745 radians, ten degrees: how far from straight a walk may bend at its own start and
// still run on through it.
constexpr float kStartStraightness = 10 * 0.0174544444f;
constexpr float kFullTurn = 6.28318f;
// A cut end this close to the line of its neighbours (in the 15000-unit
// body) is dropped as lying on it.
constexpr float kStraightDistance = 1.0f;

float dist2(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// Each pair of p gives two neighbouring descriptors, so descriptors 2b and 2b + 1 are the ends of
// bridge b, which xdisc_rebuild relies on. Coordinates are read back from the same arrays, so the
// points must lie within the outline already there.
int putPairs(int *count, const int *p, const int (*pairs)[2], int16_t *types, float *x, float *y)
{
    int k = *count;
    for (int b = 0; b < 4; ++b)
        for (int e = 0; e < 2; ++e) {
            const int point = p[pairs[b][e]];
            types[k] = int16_t(point);
            x[k] = x[point - 1];
            y[k] = y[point - 1];
            ++k;
        }
    *count = k;
    return 0;
}

// Outline edges are followed only from from to to, which keeps the contour's direction; bridges
// may be taken either way. used makes sure an edge enters the result once.
struct Edge {
    int from, to; // 1-based point numbers
    bool bridge;
    bool used;
};

using Out = PointWriter;

} // namespace

int krstring(const float *mx, const float *my, const float *radius, int *points,
             const int16_t *types, const float *x, const float *y, const int *count,
             const int *ends, const int *flags, const int *ncontours, const int *onCurveOnly,
             int *status)
{
    for (int k = 0; k < 4; ++k)
        points[k] = 0;
    *status = 0;
    const float r2 = *radius * *radius;
    int chosen[4];
    int stretches = 0;
    bool failed = false;
    int first = 1;
    for (int c = 0; c < *ncontours && stretches <= 4; ++c) {
        const int last = std::min(ends[c], *count);
        const int f = first;
        // Moved on before the skip below, so that a contour without its flag still shifts the
        // start of the next one.
        first = ends[c] + 1;
        if (!flags[c] || last - f < 1)
            continue;
        const int m = last - f; // points of the contour without the closing one
        auto inside = [&](int j) { // j counts from 0 round the contour
            const int i = f - 1 + (j % m);
            return dist2(x[i], y[i], *mx, *my) < r2;
        };
        // Begin the walk at a point outside, so that no stretch is split.
        int begin = -1;
        for (int j = 0; j < m; ++j)
            if (!inside(j)) {
                begin = j;
                break;
            }
        // Records one stretch by its nearest point, the earlier one on equal distance. A fifth
        // stretch is counted but not stored, as chosen has room for four; the count alone then
        // stops the loops and gives status 1.
        auto take = [&](int from, int len) {
            int best = -1;
            float bd = 0;
            for (int j = from; j < from + len; ++j) {
                const int i = f - 1 + (j % m);
                if (*onCurveOnly && types[i] == 14)
                    continue;
                const float d = dist2(x[i], y[i], *mx, *my);
                if (best < 0 || d < bd) {
                    best = i;
                    bd = d;
                }
            }
            if (stretches < 4)
                chosen[stretches] = best;
            // Happens with onCurveOnly when the stretch holds nothing but type 14 points.
            if (best < 0)
                failed = true;
            ++stretches;
        };
        if (begin < 0) {
            take(0, m); // the whole contour lies inside
            continue;
        }
        int j = begin;
        // Runs one full turn from begin, with indices wrapping in inside and take. With m = 6,
        // points 5, 0 and 1 inside and begin = 2, the stretch is j = 5..7, taken as one instead of
        // two.
        while (j < begin + m && stretches <= 4) {
            if (!inside(j)) {
                ++j;
                continue;
            }
            int e = j;
            while (e < begin + m && inside(e))
                ++e;
            take(j, e - j);
            j = e;
        }
    }
    if (stretches != 4 || failed) {
        *status = 1;
        return 1;
    }
    // Two chosen points at one place would give a bridge of no length, which has no direction to
    // compare at a fork.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (x[chosen[a]] == x[chosen[b]] && y[chosen[a]] == y[chosen[b]]) {
                *status = 1;
                return 1;
            }
    // chosen is still 0-based here; the shift to 1-based numbers comes after the ordering.
    xdisc_angles(chosen, x, y);
    for (int k = 0; k < 4; ++k)
        points[k] = chosen[k] + 1;
    return 0;
}

int xdisc_crosspairs(int *count, const int *points, int16_t *types, float *x, float *y)
{
    static const int pairs[4][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}};
    return putPairs(count, points, pairs, types, x, y);
}

int xdisc_ringpairs(int *count, const int *points, int16_t *types, float *x, float *y)
{
    static const int pairs[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    return putPairs(count, points, pairs, types, x, y);
}

// Measures each point's angle about the mean of the four and sorts by it. For (0,0), (10,0),
// (10,10), (0,10) the mean is (5,5) and the angles are 225, 315, 45 and 135 degrees, so the order
// becomes third, fourth, first, second. Equal angles keep their input order.
int angleorder4xy(int *points, const float *xs, const float *ys)
{
    float cx = 0, cy = 0;
    for (int k = 0; k < 4; ++k) {
        cx += xs[k] / 4;
        cy += ys[k] / 4;
    }
    float angle[4];
    for (int k = 0; k < 4; ++k) {
        float len, ux, uy;
        dirlen(&cx, &cy, &xs[k], &ys[k], &len, &ux, &uy);
        angle[k] = std::atan2(uy, ux);
        if (angle[k] < 0)
            angle[k] += kFullTurn;
    }
    int order[4] = {0, 1, 2, 3};
    std::stable_sort(order, order + 4, [&](int a, int b) { return angle[a] < angle[b]; });
    int sorted[4];
    for (int k = 0; k < 4; ++k)
        sorted[k] = points[order[k]];
    std::copy(sorted, sorted + 4, points);
    return 0;
}

int angleorder4(int *points, const float *x, const float *y)
{
    float xs[4], ys[4];
    for (int k = 0; k < 4; ++k) {
        xs[k] = x[points[k]];
        ys[k] = y[points[k]];
    }
    return angleorder4xy(points, xs, ys);
}

int xdisc_rebuild(const int *ncontours, const int *ends, const int16_t *types, int16_t *rtypes,
                  const float *x, float *rx, const float *y, float *ry, const int *count,
                  int *total, const int *capacity, int *status)
{
    *status = 0;
    const int n = *count, nc = *ncontours;
    // The result arrays may already hold points when this is called; the zero total tells the
    // caller that none of them count.
    auto fail = [&](int s) {
        *status = s;
        *total = 0;
        return s;
    };
    auto firstOf = [&](int c) { return c == 0 ? 1 : ends[c - 1] + 1; };
    // The bridge ends and the contours that hold them.
    int bridgeEnd[kXdiscDescriptors];
    std::vector<bool> affected(size_t(std::max(nc, 0)), false);
    for (int d = 0; d < kXdiscDescriptors; ++d) {
        const int p = types[n + d];
        const int c = firstatleast(p, ends, nc);
        // Also refuses a number that falls before the start of the contour found for it.
        if (p < 1 || p > n || c == 0 || p < firstOf(c - 1))
            return fail(2);
        bridgeEnd[d] = p;
        affected[size_t(c - 1)] = true;
    }
    std::vector<int> startOf(size_t(n + 1), 0); // a start's contour closing point
    std::vector<Edge> edges;
    for (int c = 0; c < nc; ++c) {
        if (!affected[size_t(c)])
            continue;
        const int f = firstOf(c), l = ends[c];
        if (l - f < 2)
            return fail(2);
        startOf[size_t(f)] = l;
        for (int i = f; i < l - 1; ++i)
            edges.push_back({i, i + 1, false, false});
        // The closing point repeats the start, so it gets no edge of its own: contour 1..5 gives
        // 1-2, 2-3, 3-4 and 4-1.
        edges.push_back({l - 1, f, false, false});
        if (int(edges.size()) > kXdiscEdgeLimit)
            return fail(1);
    }
    std::vector<int> edgeFrom(size_t(n + 1), -1);
    for (size_t k = 0; k < edges.size(); ++k)
        edgeFrom[size_t(edges[k].from)] = int(k);
    // Bridges go in after edgeFrom is filled, so that table knows outline edges only and the
    // bridges are the last four entries.
    const int bridgeBase = int(edges.size());
    for (int b = 0; b < 4; ++b)
        edges.push_back({bridgeEnd[2 * b], bridgeEnd[2 * b + 1], true, false});
    auto isBridgeEnd = [&](int p) {
        return std::find(bridgeEnd, bridgeEnd + kXdiscDescriptors, p)
            != bridgeEnd + kXdiscDescriptors;
    };
    // A contour start takes its kind from its closing point.
    auto ownType = [&](int p) {
        // Tested before the type, so a start that is also a bridge end is marked 113 when the walk
        // closes on it.
        if (isBridgeEnd(p))
            return kCutEnd;
        const int t = types[p - 1];
        if (t == 12)
            return startOf[size_t(p)] ? (types[startOf[size_t(p)] - 1] == 14 ? 14 : 13) : 13;
        return t;
    };
    Out out{rtypes, rx, ry, *capacity, 0, false};
    auto copyContour = [&](int c) {
        for (int i = firstOf(c); i <= ends[c]; ++i)
            out.put(types[i - 1], x[i - 1], y[i - 1]);
    };
    // Ends within the table, because the descriptor check above marked at least one contour.
    int firstAffected = 0;
    while (!affected[size_t(firstAffected)])
        ++firstAffected;
    for (int c = 0; c < firstAffected; ++c)
        copyContour(c);
    // Each edge still unused starts a new contour, bridges included. With contours 1 to 4 and
    // bridges touching 2 and 4, the result is 1, the rebuilt ones, then 3.
    for (size_t s = 0; s < edges.size(); ++s) {
        if (edges[s].used)
            continue;
        Edge &e0 = edges[s];
        e0.used = true;
        const int start = e0.from;
        out.put(12, x[start - 1], y[start - 1]);
        int prev = start, cur = e0.to;
        out.put(ownType(cur), x[cur - 1], y[cur - 1]);
        for (;;) {
            int best = -1, bestTo = 0;
            float bestAngle = -1;
            // The outline edge leaving the current point and the bridges
            // at it: a point has one of the first and at most four others.
            int cands[1 + 4];
            // Counts candidates and hides the contour count of the same name inside this loop.
            int nc = 0;
            if (edgeFrom[size_t(cur)] >= 0)
                cands[nc++] = edgeFrom[size_t(cur)];
            for (int b = 0; b < 4; ++b)
                cands[nc++] = bridgeBase + b;
            for (int q = 0; q < nc; ++q) {
                const size_t k = size_t(cands[q]);
                const Edge &e = edges[k];
                if (e.used || k <= s)
                    continue;
                int to = 0;
                if (e.from == cur)
                    to = e.to;
                else if (e.bridge && e.to == cur)
                    to = e.from;
                // Going straight back is refused, as when a bridge joins two neighbouring points
                // and so lies over the outline edge just walked.
                if (to == 0 || to == prev)
                    continue;
                const float a = std::fabs(angle3(x[prev - 1], y[prev - 1], x[cur - 1],
                                                 y[cur - 1], x[to - 1], y[to - 1]));
                // Equal angles go to the edge first in the list.
                if (a > bestAngle || (a == bestAngle && int(k) < best)) {
                    bestAngle = a;
                    best = int(k);
                    bestTo = to;
                }
            }
            if (best < 0)
                break;
            // Back at the start the contour normally ends, but if an unused edge continues within
            // ten degrees of straight, the walk passes through and has to return again.
            if (cur == start && std::fabs(bestAngle - 3.14159f) > kStartStraightness)
                break;
            edges[size_t(best)].used = true;
            prev = cur;
            cur = bestTo;
            out.put(ownType(cur), x[cur - 1], y[cur - 1]);
        }
        // Every rebuilt contour must close on its start.
        if (cur != start)
            return fail(2);
    }
    for (int c = firstAffected + 1; c < nc; ++c)
        if (!affected[size_t(c)])
            copyContour(c);
    // Room is judged once, after all writing, so a walk that does not close is reported as 2
    // first.
    if (out.full)
        return fail(1);
    *total = out.n;
    return 0;
}

int xdisc_resolvecutends(int *count, int16_t *types, float *x, float *y)
{
    if (*count < 4)
        return 0;
    int f = 1;
    while (f <= *count) {
        int l = f;
        while (l < *count && types[l] != 12) // types[l] is point l + 1
            ++l;
        if (l - f >= 2) {
            bool back = true;
            // The start is settled first, so its direction must be worked out. If one cut end
            // follows it, the cut edge lies ahead and the start looks back; if none follows, the
            // cut edge arrives from behind and it looks forward.
            if (types[l - 1] == kCutEnd) {
                int run = 0;
                for (int i = f + 1; i < l && types[i - 1] == kCutEnd; ++i)
                    ++run;
                back = run % 2 != 0;
            }
            std::vector<int> marks;
            bool startMarked = false;
            // Takes the kind from the neighbour on the uncut side, then flips the side for the
            // next cut end. Where that neighbour would be the first point, the closing point is
            // read instead, since the first holds only type 12.
            auto settle = [&](int p) {
                if (types[p - 1] != kCutEnd)
                    return;
                int nb;
                if (back)
                    nb = p - 1 == f ? l : p - 1;
                else
                    nb = p == l ? f + 1 : p + 1;
                types[p - 1] = int16_t(types[nb - 1] == 14 ? 14 : 13);
                back = !back;
                if (p != l)
                    marks.push_back(p);
                else
                    startMarked = true;
            };
            settle(l); // the start, represented by the closing point
            for (int p = f + 1; p < l; ++p)
                settle(p);
            // Only cut ends that lie on the straight line of their
            // neighbours go: the outline the user did not cut stays.
            auto straight = [&](int a, int p, int b) {
                const float ux = x[b - 1] - x[a - 1], uy = y[b - 1] - y[a - 1];
                const float len = std::sqrt(ux * ux + uy * uy);
                const float vx = x[p - 1] - x[a - 1], vy = y[p - 1] - y[a - 1];
                if ((vx == 0 && vy == 0) || (x[p - 1] == x[b - 1] && y[p - 1] == y[b - 1]))
                    return true;
                // along keeps the foot of the point between the neighbours, and the cross product
                // over len is its distance from their line. With neighbours (0,0) and (100,0),
                // point (40,0.8) gives 80 against 100 and goes; (40,3) gives 300 and stays.
                const float along = vx * ux + vy * uy;
                return len > 0 && along > 0 && along < len * len
                    && std::fabs(ux * vy - uy * vx) <= kStraightDistance * len;
            };
            // Shifts the points of all later contours too, and lowers l so that the next contour
            // is still found at l + 1.
            auto erase = [&](int p) {
                for (int i = p; i < *count; ++i) {
                    types[i - 1] = types[i];
                    x[i - 1] = x[i];
                    y[i - 1] = y[i];
                }
                --*count;
                --l;
            };
            // Runs from the highest number down, so an erased point does not shift the marks still
            // to be tested. The limit of 4 leaves at least three points and the closing one.
            for (auto it = marks.rbegin(); it != marks.rend(); ++it)
                if (l - f >= 4 && straight(*it - 1, *it, *it + 1))
                    erase(*it);
            // A start on the line: its successor starts the contour.
            if (startMarked && l - f >= 4 && straight(l - 1, f, f + 1)) {
                // The successor's kind must reach the closing point before type 12 overwrites it.
                types[l - 1] = types[f];
                x[l - 1] = x[f];
                y[l - 1] = y[f];
                types[f] = 12;
                erase(f);
            }
        } else {
            // Too short to have neighbours worth reading, so marks simply become 13.
            for (int p = f; p <= l; ++p)
                if (types[p - 1] == kCutEnd)
                    types[p - 1] = 13;
        }
        f = l + 1;
    }
    return 0;
}
