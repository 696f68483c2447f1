/*
 * Works out how deeply each contour is nested and reverses those whose sense does not fit that
 * depth. orientcutcontours has a contour table built, reads every range and sense from it, counts
 * through contourinside how many others hold each contour, and only then reverses. Point numbers
 * start at 1, so point i is x[i - 1], and a contour's last point is taken to repeat its first.
 */
#include "cutorientation.h"

#include "pointarrays.h"
#include "rwbcontours.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A point this close to an edge of the other contour is taken as lying on
// it: the cuts share their bridge and cut ends between the parts.
constexpr float kOnEdge = 0.01f;

bool onEdges(const float *x, const float *y, int jf, int jl, float px, float py)
{
    // Edge k runs from point k to point k + 1; stopping before jl still covers the closing edge,
    // because point jl repeats jf.
    for (int k = jf; k < jl; ++k) {
        const float ax = x[k - 1], ay = y[k - 1], bx = x[k] - ax, by = y[k] - ay;
        const float len2 = bx * bx + by * by;
        // An edge of no length takes t = 0, which measures the distance to its start instead of
        // dividing by zero.
        float t = len2 > 0 ? ((px - ax) * bx + (py - ay) * by) / len2 : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        if (std::hypot(px - ax - t * bx, py - ay - t * by) <= kOnEdge)
            return true;
    }
    return false;
}

struct Box {
    float x0, x1, y0, y1;
};

Box boxOf(const float *x, const float *y, int f, int l)
{
    Box b{x[f - 1], x[f - 1], y[f - 1], y[f - 1]};
    for (int i = f; i <= l; ++i) {
        b.x0 = std::min(b.x0, x[i - 1]);
        b.x1 = std::max(b.x1, x[i - 1]);
        b.y0 = std::min(b.y0, y[i - 1]);
        b.y1 = std::max(b.y1, y[i - 1]);
    }
    return b;
}

} // namespace

bool contourinside(const float *x, const float *y, int first, int last, int jf, int jl)
{
    if (last - first < 2 || jl - jf < 3)
        return false;
    const Box c = boxOf(x, y, first, last), j = boxOf(x, y, jf, jl);
    // A cheap rejection before the winding tests, widened by kOnEdge so that a point lying on j's
    // edge is not refused here.
    if (c.x0 < j.x0 - kOnEdge || c.x1 > j.x1 + kOnEdge || c.y0 < j.y0 - kOnEdge
        || c.y1 > j.y1 + kOnEdge)
        return false;
    int inside = 0;
    for (int i = first; i < last; ++i) {
        const float px = x[i - 1], py = y[i - 1];
        if (onEdges(x, y, jf, jl, px, py))
            continue;
        int w = 1;
        windcount(x, y, &jf, &jl, &px, &py, &w);
        if (w != -1)
            return false;
        ++inside;
    }
    // With all points on j's edges the answer is false, so two coinciding contours do not deepen
    // each other.
    return inside > 0;
}

int orientcutcontours(const int *count, int16_t *types, float *x, float *y, int tableWords,
                      int *status)
{
    *status = 1;
    // Status stays 1 until the end, so each early return reports failure, and nothing is reversed
    // before the whole table has been read.
    std::vector<int16_t> table(size_t(std::max(tableWords, 2)), 0);
    const int words = int(table.size());
    int st = 0;
    fkhzr_(types, x, y, count, table.data(), &words, &st);
    if (st != 0)
        return 0;
    const int nc = rwbContourTotal(table.data());
    const size_t m = size_t(std::max(nc, 0));
    std::vector<int> first(m), last(m), sense(m);
    for (int c = 1; c <= nc; ++c) {
        int nesting = 0, s = 0;
        zr4poi(table.data(), &c, &sense[size_t(c - 1)], &nesting, &first[size_t(c - 1)],
               &last[size_t(c - 1)], &s);
        if (s != 0)
            return 0;
    }
    std::vector<int> depth(size_t(nc), 0);
    for (int c = 0; c < nc; ++c)
        for (int j = 0; j < nc; ++j)
            if (j != c
                && contourinside(x, y, first[size_t(c)], last[size_t(c)], first[size_t(j)],
                                 last[size_t(j)]))
                ++depth[size_t(c)];
    for (int c = 0; c < nc; ++c) {
        const int s = sense[size_t(c)];
        // Depth 1 with sense -1 is reversed, as is depth 2 with sense 1; a sense of 0 is left
        // alone.
        if ((depth[size_t(c)] % 2 == 1 && s == -1) || (depth[size_t(c)] % 2 == 0 && s == 1))
            reversecontour(&first[size_t(c)], &last[size_t(c)], types, x, y);
    }
    *status = 0;
    return 0;
}
