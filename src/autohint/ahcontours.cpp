/*
 * Reorders the contours of an outline by how they nest, and separately turns quadratic outlines
 * into cubic ones. For the reordering, startlist finds where the contours begin,
 * autohint_stemtopoints works out the order and stemtable applies it to the points. Contour and
 * point numbers count from 1, so the code subtracts 1 or shifts the array pointers. The caller
 * supplies the work arrays, and results come back through a status number.
 */
#include "ahcontours.h"

#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbkernels.h"
#include "stemservices.h"

#include <cmath>
#include <cstdint>

namespace {

// Halves away from zero, as the stem code rounds.
int roundAway(float v)
{
    return int(v >= 0 ? v + 0.5f : v - 0.5f);
}

} // namespace

int autohint_stemtopoints(const float *x, const float *y, const int *list, const int *l, const int *n,
                          const int *capacity, int16_t *matrix, int *depth, int16_t *order, int *status)
{
    *status = 0;
    const int nc = *l > 0 ? *l : 0;
    // The product is taken in 64 bits so that a large count cannot overflow and pass the test.
    if (int64_t(nc) * nc > *capacity) {
        *status = 1;
        return 0;
    }
    // Only the entries the walk reads are cleared: the caller's arrays
    // need hold no more than l entries and l x l cells.
    for (int k = 0; k < nc; ++k)
        depth[k] = order[k] = 0;
    for (int c = 0; c < nc * nc; ++c)
        matrix[c] = 0;
    // cell(i, j) is 1 when contour i lies inside contour j.
    auto cell = [&](int i, int j) -> int16_t & { return matrix[size_t(i - 1) * size_t(nc) + size_t(j - 1)]; };
    // A contour ends just before the next one starts, the last at *n: starts 1 and 9 with 20
    // points give 1 to 8 and 9 to 20.
    auto lastOf = [&](int i) { return i == nc ? *n : list[i] - 1; };

    for (int i = 1; i <= nc; ++i) {
        const int first = list[i - 1], last = lastOf(i), len = last - first;
        // Up to five points vote, and more than half must be inside: 3 of 5, or 3 of 4. A
        // one-point contour has len 0 and is skipped, so it counts as outermost.
        const int m = len < 5 ? len : 5, half = m / 2;
        if (m <= 0)
            continue;
        for (int j = 1; j <= nc; ++j) {
            if (j == i)
                continue;
            int fj = list[j - 1], lj = lastOf(j), inside = 0;
            for (int k = 1; k <= m; ++k) {
                // Spreads the samples along the contour: first 1 and len 7 give points 1, 2, 4, 5
                // and 7.
                const int s = first + roundAway(float(k - 1) * float(len) / float(m));
                int wind = 1;
                windcount(x, y, &fj, &lj, &x[s - 1], &y[s - 1], &wind);
                inside += wind == -1;
            }
            if (inside > half) {
                cell(i, j) = 1;
                ++depth[i - 1];
            }
        }
    }

    int placed = 0;
    auto place = [&](int c) {
        order[placed++] = int16_t(c);
        // Makes the depth negative as the mark for "placed", even for depth 0, which becomes -2.
        // Depth 3 becomes -5, and the last loop turns it back into 3. Clearing the row then hides
        // the contour from later searches.
        depth[c - 1] = -depth[c - 1] - 2;
        for (int j = 1; j <= nc; ++j)
            cell(c, j) = 0;
    };
    auto placeInside = [&](int k) {
        for (int c = 1; c <= nc && placed < nc; ++c)
            if (cell(c, k) == 1)
                place(c);
    };
    for (int k = 1; k <= nc && placed < nc; ++k) {
        if (depth[k - 1] != 0)
            continue;
        // Within an outermost contour k, the deepest contour of even depth goes first, together
        // with what it still contains; k and the rest follow. Three nested contours 1, 2 and 3
        // with depths 0, 1 and 2 come out as 3, 1, 2.
        for (;;) {
            int island = 0;
            for (int c = 1; c <= nc; ++c)
                if (cell(c, k) == 1 && depth[c - 1] >= 0 && depth[c - 1] % 2 == 0 &&
                    (!island || depth[c - 1] > depth[island - 1]))
                    island = c;
            if (!island || placed >= nc)
                break;
            place(island);
            placeInside(island);
        }
        if (placed < nc) {
            place(k);
            placeInside(k);
        }
    }
    for (int k = 0; k < nc; ++k)
        if (order[k] != k + 1) {
            *status = 4;
            break;
        }
    int listed = placed;
    // Contours the walk did not reach follow in number order. Two contours that each count as
    // inside the other both have depth 1, so neither starts a walk.
    for (int c = 1; c <= nc; ++c)
        if (depth[c - 1] >= 0) {
            if (listed >= nc) {
                *status = 3;
                return 0;
            }
            order[listed++] = int16_t(c);
            *status = 2;
        }
    if (listed != nc)
        *status = 3;
    for (int k = 0; k < nc; ++k)
        if (depth[k] < 0)
            depth[k] = std::abs(depth[k] + 2);
    return 0;
}

// Keeps on-curve points and replaces a control point (type 14) by two cubic ones. Types 12, 14, 15
// become 12, 14, 14, 15, with map 1, 3, 4: a control maps to the second of its pair. An input
// point that produced no output keeps 0.
int qq_to_be_points(const int16_t *table, const int *n, const int16_t *types, const float *x, const float *y,
                    int16_t *cubicTypes, float *cubicX, float *cubicY, int *map, const int *capacity, int *count,
                    int *status)
{
    *status = 0;
    *count = 0;
    const int contours = table ? rwbContourTotal(table) : 0;
    const float one = 1.0f;
    for (int i = 0; i < *n; ++i)
        map[i] = 0;
    if (contours == 0)
        return 0;
    const int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1;
    auto append = [&](int type, float px, float py, int i) {
        appendpoint(capacity, &one, &type, &px, &py, count, cubicTypes, cubicX, cubicY, status);
        if (*status) {
            *status = 17;
            return false;
        }
        map[i - 1] = *count;
        return true;
    };
    for (int k = 1; k <= contours; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &st);
        if (st || first < 1 || last < first || last > *n) {
            *status = 1;
            return 0;
        }
        for (int i = first; i <= last; ++i) {
            if (i == first) {
                // A contour must end on the curve, or its last curve would lack an end point.
                if (T[last] == 14) {
                    *status = 1;
                    return 0;
                }
                if (!append(12, X[i], Y[i], i))
                    return 0;
            } else if (T[i] == 13 || T[i] == 15) {
                if (!append(T[i - 1] == 14 ? 15 : 13, X[i], Y[i], i))
                    return 0;
            } else if (T[i] == 14) {
                // Two controls in a row are refused because quadtocubic needs a curve point on
                // either side.
                if (T[i - 1] == 14) {
                    *status = 1;
                    return 0;
                }
                const int p2 = i == last ? first + 1 : i + 1;
                float c1x = 0, c1y = 0, c2x = 0, c2y = 0;
                quadtocubic(&X[i - 1], &Y[i - 1], &X[i], &Y[i], &X[p2], &Y[p2], &c1x, &c1y, &c2x, &c2y);
                if (!append(14, c1x, c1y, i) || !append(14, c2x, c2y, i))
                    return 0;
                if (T[p2] == 14 || i == last) {
                    *status = 1;
                    return 0;
                }
            }
        }
    }
    return 0;
}

void autohint_reorder_contours(int16_t *types, float *x, float *y, int n, int l, int cells, int *starts,
                               int16_t *matrix, int *depth, int16_t *order, int16_t *copyTypes, float *copyX,
                               float *copyY)
{
    int found = 0, status = 0;
    startlist(types, &n, &l, &found, starts, &status);
    if (found <= 0 || status != 0)
        return;
    autohint_stemtopoints(x, y, starts, &found, &n, &cells, matrix, depth, order, &status);
    // Statuses 2 and 4 still come with a complete order; 1 and 3 do not, so stemtable must not
    // run.
    if (status == 1 || status == 3)
        return;
    int *chosen = depth; // the depths are not read again
    // Widens the order to int, the type of the list stemtable takes, in the depth buffer.
    for (int k = 0; k < found; ++k)
        chosen[k] = order[k];
    stemtable(types, x, y, starts, &found, &n, chosen, copyTypes, copyX, copyY);
}
