/*
 * Answers lookups on an outline by plain scans: the nearest point, optionally among flagged ones,
 * and the contour that holds a point. Both nearest-point entries share one loop, while contour
 * ranges are read from the table, which must match the current point numbering.
 */
#include "rwbpointsearch.h"

#include "rwbcontours.h"
#include "rwbkernels.h"
#include "smalloutlineops.h"

#include <cmath>
#include <cstdio>

namespace {

// Squared distances in single precision from a start of 1e9: the search
// radius the callers rely on.
int nearest(const int32_t *flags, int n, const float *x, const float *y, float px, float py,
            float *dist)
{
    float best = 1e9f;
    int found = -1;
    if (x && y) {
        for (int k = 0; k < n; ++k) {
            // Null flags admit all points.
            if (flags && !flags[k])
                continue;
            const float dx = x[k] - px, dy = y[k] - py;
            const float d = dx * dx + dy * dy;
            // A NaN distance fails this comparison, so such a point is not chosen.
            if (d < best) {
                best = d;
                found = k;
            }
        }
    }
    if (dist)
        *dist = std::sqrt(best);
    return found;
}

} // namespace

int nearestpoint(int n, const int16_t *, const float *x, const float *y, float px, float py,
                 float *dist)
{
    return nearest(nullptr, n, x, y, px, py, dist);
}

int nearestselected(const int32_t *flags, int n, const int16_t *, const float *x, const float *y,
                    float px, float py, float *dist)
{
    // Without flags no point is selected.
    return nearest(flags, flags ? n : 0, x, y, px, py, dist);
}

int pointcontour(int k, const int16_t *table, int *first, int *last, int *contour)
{
    if (!table || k < 0)
        return 1;
    const int total = rwbContourTotal(table);
    for (int c = 0; c < total; ++c) {
        int sense, nesting, f, l;
        if (zr4poi0(table, c, &sense, &nesting, &f, &l) != 0)
            return 1;
        // Both ends belong to the contour, so the closing point is found as well.
        if (f <= k && k <= l) {
            *first = f;
            *last = l;
            *contour = c;
            return 0;
        }
    }
    return 1;
}

int samepoint(const float *x, const float *y, int i, int j)
{
    // Exact comparison, without tolerance: points that differ only by rounding do not count as the
    // same.
    return x[i] == x[j] && y[i] == y[j] ? 1 : 0;
}

int nextind(int first, int last, int direction, int k)
{
    if (k < first || k > last) {
        std::printf("nextind.c bad index %d %d %d\n", k, first, last);
        return last;
    }
    // A one-point contour is its own neighbour.
    if (first == last)
        return last;
    if (direction != 1 && direction != -1) {
        std::printf("nextind.c bad function switch %d\n", direction);
        return last;
    }
    // Preset to last, so that is the answer if the kernel leaves next unwritten.
    int next = last;
    nextind2(&first, &last, &direction, &k, &next);
    return next;
}
