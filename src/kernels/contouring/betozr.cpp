/*
 * Samples BE outlines into ZR points: a cubic becomes its start point and a row of type 14 points
 * on the curve, spaced by how far the tangent turns. betozrnostpcor_ takes the first samples from
 * partSamples, adds one near either end where needed, fills wide gaps and writes the points
 * through Out, which scales them. hl_be_to_zr runs the same conversion with a coarser angle, held
 * in the shared g_sampleAngle. relabeltangents stands apart and settles the types of a finished
 * contour by their neighbours.
 */
#include "betozr.h"

#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegree = 0.01745329f;
// Tangent turning per curve sample; the Hidden Lines conversion samples
// more sparsely.
float g_sampleAngle = 10 * kDegree;
constexpr float kFirstLimit = 0.12f, kLastLimit = 0.88f;
constexpr int kMaxSamples = 64;

struct Out {
    int16_t *types;
    float *x, *y;
    int capacity, count, status;
    float scale;
    bool put(int type, float px, float py)
    {
        if (count >= capacity) {
            status = 17;
            return false;
        }
        types[count] = int16_t(type);
        x[count] = px * scale;
        y[count] = py * scale;
        ++count;
        return true;
    }
    int lastType() const { return count > 0 ? types[count - 1] : 0; }
};

// The cubic's tangent angles, each parameter's taken once: the samples
// ask for the same ends and roots again and again.
struct Tangents {
    const float *sx, *sy;
    float t[kMaxSamples + 8], a[kMaxSamples + 8];
    int n = 0;
    Tangents(const float *x, const float *y) : sx(x), sy(y) {}
    float at(float u)
    {
        // Exact comparison is enough, as the callers pass the very same values again. Once the
        // table is full, angles are still computed but not kept.
        for (int k = 0; k < n; ++k)
            if (t[k] == u)
                return a[k];
        const int one = 1;
        float angle;
        beztangent(sx, sy, &one, &u, &angle);
        if (n < kMaxSamples + 8) {
            t[n] = u;
            a[n++] = angle;
        }
        return angle;
    }
    // The signed turning of the tangent from t0 to t1.
    float turning(float t0, float t1)
    {
        const float b = at(t1), c = at(t0);
        return anglediff2(&b, &c);
    }
};

// The parameter in lo..hi where the tangent points at target; the middle
// of the range when bisection lands on neither side of it.
float rootAt(const float *sx, const float *sy, float lo, float hi, float turn, float target)
{
    const int one = 1;
    float t;
    bisectroot(sx, sy, &one, &t, &lo, &hi, &turn, &target);
    return t > lo && t < hi ? t : (lo + hi) / 2;
}

int stepsOf(float turn)
{
    // Rounds to the nearest whole number: at 10 degrees a sample, a turn of 44 gives 4 steps and
    // 46 gives 5.
    return int(std::floor(std::fabs(turn) / g_sampleAngle + 0.5f));
}

// Samples of the part lo..hi of the cubic: n - 1 where the tangent has
// turned by 1/n, 2/n .. of the part, or the middle when fewer than minSteps.
void partSamples(Tangents &tangents, float lo, float hi, int minSteps, float *list, int *count,
                 int *steps)
{
    const float *sx = tangents.sx, *sy = tangents.sy;
    const float turn = tangents.turning(lo, hi);
    int n = stepsOf(turn);
    if (minSteps > 0 && n < minSteps)
        n = minSteps;
    *steps = n;
    if (n < 3 && minSteps == 0) {
        list[(*count)++] = (lo + hi) / 2;
        return;
    }
    const float start = tangents.at(lo);
    // Stopping at 56 leaves places in the caller's list for the inflection and the end samples.
    for (int k = 1; k < n && *count < kMaxSamples - 8; ++k) {
        float target = start + turn * float(k) / float(n);
        float folded;
        anglenorm(&target, &folded);
        list[(*count)++] = rootAt(sx, sy, lo, hi, turn, folded);
    }
}

} // namespace

int betozrnostpcor_(const int16_t *table, const float *scale, const int16_t *btypes,
                    const float *bx, const float *by, int16_t *types, float *x, float *y,
                    const int *capacity, int *count, int *status)
{
    Out out{types, x, y, *capacity, 0, 0, *scale};
    const int16_t *T = btypes - 1;
    const float *X = bx - 1, *Y = by - 1;
    for (int c = 1;; ++c) {
        int sense, nesting, first, last, st;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &st);
        if (st != 0)
            break;
        // A closed contour of at most five points with no area is left out altogether.
        if (last - first <= 4) {
            float area;
            int open;
            polyarea(bx, by, &first, &last, &area, &open);
            if (open == 0 && area == 0)
                continue;
        }
        float previousTurn = 0; // of the segment before, for the corner sample
        int i = first;
        while (i < last && out.status == 0) {
            if (T[i + 1] != 14 || i + 3 > last) {
                out.put(i == first ? 12 : 13, X[i], Y[i]);
                ++i;
                continue;
            }
            float sx[4], sy[4];
            for (int k = 0; k < 4; ++k) {
                sx[k] = X[i + k];
                sy[k] = Y[i + k];
            }
            const int one = 1;
            beztest(&one, &sx[0], &sy[0], &sx[1], &sy[1], &sx[2], &sy[2], &sx[3], &sy[3]);
            // A cubic that ends where it starts is dropped; moving first along lets the next point
            // still get type 12.
            if (sx[3] == sx[0] && sy[3] == sy[0]) {
                if (i == first)
                    first = i + 3;
                i += 3;
                continue;
            }
            int inflects;
            float ti;
            bezcoeffs(sx, sy, &one, &inflects, &ti);
            int startType = i == first ? 12 : 13;
            // Where pointangle gives no positive angle, the join counts as smooth: 14 after a 14,
            // otherwise 15. Without an inflection the start stays 13.
            if (i != first && inflects) {
                float angle = 1;
                int k = i;
                pointangle(btypes, bx, by, &k, &k, &angle);
                if (!(angle > 0))
                    startType = out.lastType() == 14 ? 14 : 15;
            }
            if (!out.put(startType, X[i], Y[i]))
                break;
            float list[kMaxSamples];
            int n = 0, steps = 0;
            Tangents tangents(sx, sy);
            if (inflects) {
                partSamples(tangents, 0, ti, 0, list, &n, &steps);
                list[n++] = ti;
                int after;
                partSamples(tangents, ti, 1, 2, list, &n, &after);
            } else {
                partSamples(tangents, 0, 1, 0, list, &n, &steps);
            }
            std::sort(list, list + n);
            const float turn = tangents.turning(0, 1);
            const bool turnedBack = previousTurn * turn < 0;
            previousTurn = turn;
            // Adds an early sample after a start, a corner or a change of turning direction:
            // list[0] = 0.2 gives 0.1, while 0.3 gives the limit 0.12.
            if ((startType == 12 || startType == 13 || turnedBack) && n > 0 && list[0] > kFirstLimit) {
                std::move_backward(list, list + n, list + n + 1);
                list[0] = std::min(list[1] / 2, kFirstLimit);
                ++n;
            }
            if (n > 0 && list[n - 1] < kLastLimit) {
                // The same at the far end: 0.8 gives 0.9, while 0.7 gives 0.85, raised to 0.88.
                const float t = std::max((list[n - 1] + 1) / 2, kLastLimit);
                list[n++] = t;
            }
            // steps covers the part before the inflection if there is one; 6 steps allow gaps of
            // 1/6, fewer than 4 use 0.1.
            const float maxGap = steps >= 4 ? 1.0f / float(steps) : 0.1f;
            // Fill the gaps from 0 to 1 at the halfway tangent of each.
            for (int g = 0; g <= n && n < kMaxSamples;) {
                const float lo = g == 0 ? 0 : list[g - 1], hi = g == n ? 1 : list[g];
                if (hi - lo <= maxGap) {
                    ++g;
                    continue;
                }
                const float part = tangents.turning(lo, hi);
                float target = tangents.at(lo) + part / 2, folded;
                anglenorm(&target, &folded);
                float t = rootAt(sx, sy, lo, hi, part, folded);
                // Where the tangent hardly turns the halfway direction is
                // anywhere; a gap must still shrink.
                if (t - lo < maxGap / 4 || hi - t < maxGap / 4)
                    t = (lo + hi) / 2;
                // g stays put after an insertion, so the new lower gap is tested again before the
                // walk moves on.
                std::move_backward(list + g, list + n, list + n + 1);
                list[g] = t;
                ++n;
            }
            for (int k = 0; k < n; ++k) {
                float px, py;
                const float t = list[k];
                bezpoint(sx, sy, &one, &t, &px, &py);
                if (!out.put(14, px, py))
                    break;
            }
            i += 3;
        }
        // The loop writes segment starts and samples, so the contour's last point is added here.
        if (out.status == 0)
            out.put(13, X[last], Y[last]);
        if (out.status != 0)
            break;
    }
    *count = out.count;
    *status = out.status;
    return 0;
}

int relabeltangents(const int *first, const int *last, int16_t *types, const float *,
                    const float *)
{
    const int f = *first, l = *last;
    if (l - f <= 2)
        return 0;
    int16_t *T = types - 1;
    // The start takes on the closing point's type during the checks, so a 14 there counts as a
    // curve neighbour of f + 1; it becomes 12 again at the end.
    T[f] = T[l];
    auto judge = [&](int i, int before, int after) {
        if (T[i] != 15)
            return;
        // A 15 between two 14s becomes 14, one with no 14 beside it becomes 13, and one with a
        // single 14 stays 15.
        const int curves = (T[before] == 14) + (T[after] == 14);
        if (curves == 2)
            T[i] = 14;
        else if (curves == 0)
            T[i] = 13;
    };
    for (int i = f + 1; i <= l - 1; ++i)
        judge(i, i - 1, i + 1);
    // The closing point repeats the start, so the neighbour after it is f + 1.
    judge(l, l - 1, f + 1);
    T[f] = 12;
    return 0;
}

int hl_be_to_zr(const int16_t *table, const float *scale, const int16_t *btypes, const float *bx,
                const float *by, int16_t *types, float *x, float *y, const int *capacity,
                int *count, int *status)
{
    // The angle is a shared variable, so it is set back to 10 degrees after the call; conversions
    // must not run at the same time.
    g_sampleAngle = 15 * kDegree;
    betozrnostpcor_(table, scale, btypes, bx, by, types, x, y, capacity, count, status);
    g_sampleAngle = 10 * kDegree;
    return 0;
}
