/*
 * Cuts straight lines with circles, cubics and quadratics, and thins, orders and searches lists of
 * points. A curve is handled as a run of chords: a coarse walk measures its length, that length
 * sets the number of chords for a second walk, and each chord is cut with the line. Cuts are
 * appended to arrays of the caller under a running count. Such lists can then be thinned or sorted
 * in place, each point moving together with its index.
 */
#include "cutgeometry.h"

#include "smalloutlineops.h"
#include "zovalloc.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

int inbox(const float *x1, const float *y1, const float *x2, const float *y2, const float *px,
          const float *py, int *result)
{
    // Each axis is tested both ways round, so the two corners may come in any order. A coordinate
    // that is no number fails every comparison and counts as outside.
    const bool inx = (*px >= *x1 && *px <= *x2) || (*px >= *x2 && *px <= *x1);
    const bool iny = (*py >= *y1 && *py <= *y2) || (*py >= *y2 && *py <= *y1);
    *result = inx && iny ? 0 : 1;
    return 0;
}

int circlecut(const float *cx, const float *cy, const float *r, const float *x1, const float *y1,
              const float *x2, const float *y2, float *ax, float *ay, float *bx, float *by,
              int *status)
{
    circlecut_line(circlecutline(*x1, *y1, *x2, *y2), *cx, *cy, *r, ax, ay, bx, by, status);
    return 0;
}

int icopy2(const int32_t *src, const int *n, int32_t *dst)
{
    const int count = std::abs(*n);
    for (int k = 0; k < count; ++k) {
        // Going backwards lets dst overlap src from above: with n = -3 and dst = src + 1 the order
        // 2, 1, 0 reads each value before it is overwritten.
        const int i = *n < 0 ? count - 1 - k : k;
        dst[i] = src[i];
    }
    return 0;
}

int firstatleast(int limit, const int *list, int n)
{
    // The list is scanned from the front and need not be sorted: limit 5 in {2, 7, 5} gives 2.
    for (int i = 0; i < n; ++i)
        if (list[i] >= limit)
            return i + 1;
    return 0;
}

namespace {

void cubicAt(const float *x, const float *y, double t, float *px, float *py)
{
    // At t = 1 the weight u is exactly 0, so the last chord of a walk ends on the curve's own end
    // point.
    const double u = 1 - t, b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    *px = float(b0 * x[0] + b1 * x[1] + b2 * x[2] + b3 * x[3]);
    *py = float(b0 * y[0] + b1 * y[1] + b2 * y[2] + b3 * y[3]);
}

void quadAt(const float *x, const float *y, double t, float *px, float *py)
{
    const float ft = float(t);
    quadpoint(&x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &ft, px, py);
}

template <class At>
void chordlen(const float *x, const float *y, int n, float *length, At at)
{
    // Chords cut across the bends, so the sum does not exceed the curve's length beyond rounding;
    // more chords bring it closer.
    double sum = 0;
    float px = x[0], py = y[0];
    for (int k = 1; k <= n; ++k) {
        float qx, qy;
        at(x, y, double(k) / n, &qx, &qy);
        sum += std::hypot(double(qx) - px, double(qy) - py);
        px = qx;
        py = qy;
    }
    *length = float(sum);
}

template <class At>
void segcut(const float *x, const float *y, const float *lx1, const float *ly1, const float *lx2,
            const float *ly2, float *cx, float *cy, const int *capacity, int *count, float length,
            At at)
{
    // A segment under 20 units still gets one chord: a short segment that
    // the line crosses must not lose its cut.
    double chords = std::floor(double(length) / 20);
    // Written as a negation so that a length that is no number also ends up with one chord. Both
    // limits must come before the conversion to int, which is undefined for values out of its
    // range.
    if (!(chords >= 1))
        chords = 1;
    if (chords > 10000)
        chords = 10000;
    // A length of 130 gives floor(6.5) = 6 chords; from 200000 units on the number stays at 10000.
    const int n = int(chords);
    float px = x[0], py = y[0];
    for (int k = 1; k <= n; ++k) {
        float qx, qy;
        at(x, y, double(k) / n, &qx, &qy);
        float sx, sy;
        int st;
        linecut(&px, &py, &qx, &qy, lx1, ly1, lx2, ly2, &sx, &sy, &st);
        int out = 1;
        // The line is not bounded by its two points, so the box of the chord decides whether the
        // cut lies on this piece. The bounds count as inside, so a cut on the joint of two chords
        // can be recorded for both.
        if (st == 0)
            inbox(&px, &py, &qx, &qy, &sx, &sy, &out);
        // count is read as well as written: the caller sets it before the first segment, and cuts
        // of further segments go after those already there.
        if (st == 0 && out == 0 && *count < *capacity) {
            cx[*count] = sx;
            cy[*count] = sy;
            ++*count;
        }
        px = qx;
        py = qy;
    }
}

} // namespace

int bezchordlen(const float *x, const float *y, const int *n, float *length, int *status)
{
    *status = *n < 1 ? 1 : 0;
    *length = 0;
    if (*n >= 1)
        chordlen(x, y, *n, length, cubicAt);
    return 0;
}

int quadchordlen(const float *x, const float *y, const int *n, float *length, int *status)
{
    *status = *n < 1 ? 1 : 0;
    *length = 0;
    if (*n >= 1)
        chordlen(x, y, *n, length, quadAt);
    return 0;
}

int quadpoint(const float *x0, const float *y0, const float *x1, const float *y1,
              const float *x2, const float *y2, const float *t, float *px, float *py)
{
    const double T = *t, u = 1 - T;
    *px = float(u * u * *x0 + 2 * u * T * *x1 + T * T * *x2);
    *py = float(u * u * *y0 + 2 * u * T * *y1 + T * T * *y2);
    return 0;
}

int idisc_segcut_be(const float *x, const float *y, const float *lx1, const float *ly1,
                    const float *lx2, const float *ly2, float *cx, float *cy, const int *capacity,
                    int *count, int *status)
{
    // Ten chords are enough here, as the length only chooses how finely segcut divides the curve.
    // With ten, the status is always 0.
    const int ten = 10;
    float length;
    bezchordlen(x, y, &ten, &length, status);
    segcut(x, y, lx1, ly1, lx2, ly2, cx, cy, capacity, count, length, cubicAt);
    return 0;
}

int idisc_segcut_qq(const float *x, const float *y, const float *lx1, const float *ly1,
                    const float *lx2, const float *ly2, float *cx, float *cy, const int *capacity,
                    int *count, int *status)
{
    const int ten = 10;
    float length;
    quadchordlen(x, y, &ten, &length, status);
    segcut(x, y, lx1, ly1, lx2, ly2, cx, cy, capacity, count, length, quadAt);
    return 0;
}

int dropnear(int *indices, float *x, float *y, int *count, const float *distance)
{
    // Decided on the original positions first, so that a removed entry still
    // removes those near it.
    const int n = *count;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        bool near = false;
        // j also runs over entries already marked. With distance 4 and points at 0, 3 and 6 on a
        // line, 3 goes because of 0, and 6 goes because of 3 although it is 6 away from 0.
        for (int j = 0; j < i && !near; ++j)
            near = std::hypot(x[i] - x[j], y[i] - y[j]) < *distance;
        if (near)
            indices[i] = INT32_MIN; // a dropped entry's index is not kept
    }
    // kept never passes i, so closing the gaps in place overwrites no entry still to be read.
    // INT32_MIN is the mark for removal, so no incoming index may have that value.
    for (int i = 0; i < n; ++i) {
        if (indices[i] == INT32_MIN)
            continue;
        indices[kept] = indices[i];
        x[kept] = x[i];
        y[kept] = y[i];
        ++kept;
    }
    *count = kept;
    return 0;
}

int nearestinrange(const int *range, const float *x, const float *y, const float *px,
                   const float *py, float *distance, int *index)
{
    // Squared distances are compared and the root is taken once at the end. A point 100000 units
    // away or further never gets below this start, and index then keeps the caller's value. Of
    // equally near points the first wins.
    double best = 1.0e10;
    for (int i = range[0]; i <= range[1]; ++i) {
        const double dx = double(x[i - 1]) - *px, dy = double(y[i - 1]) - *py;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            *index = i;
        }
    }
    *distance = float(std::sqrt(best));
    return 0;
}

int idisc_findpoint(const float *px, const float *py, const float *x, const float *y,
                    const int *ncontours, const int *ends, const int *active, int *point,
                    int *contour, int *status)
{
    *status = 1;
    float best = 4.0e7f;
    for (int k = 1; k <= *ncontours; ++k) {
        // With ends {4, 9} contour 1 is 1..4 and contour 2 is 5..9. A contour without points
        // repeats the end before it, which makes the range run backwards, and it is skipped.
        const int range[2] = {k == 1 ? 1 : ends[k - 2] + 1, ends[k - 1]};
        if (active[k - 1] != 1 || range[1] < range[0])
            continue;
        float d;
        // Stays 0 when nearestinrange finds nothing within its reach, which the test below relies
        // on.
        int i = 0;
        nearestinrange(range, x, y, px, py, &d, &i);
        if (i > 0 && d < best) {
            best = d;
            *point = i;
            *contour = k;
            *status = 0;
        }
    }
    return 0;
}

namespace {

struct CutRecord {
    float x, y;
    int32_t index;
    float distance;
};
static_assert(sizeof(CutRecord) == 16);

int byDistance(const void *a, const void *b)
{
    const float p = static_cast<const CutRecord *>(a)->distance;
    const float q = static_cast<const CutRecord *>(b)->distance;
    // Compared instead of subtracted, since a difference of 0.3 would become 0 as an int. qsort
    // leaves the order of equal distances open.
    return p < q ? -1 : p > q ? 1 : 0;
}

} // namespace

int idisc_sortcuts(const float *rx, const float *ry, int *indices, float *x, float *y,
                   const int *count, int *status)
{
    *status = 0;
    if (*count < 2)
        return 0;
    auto *records = static_cast<CutRecord *>(zovmalloc(size_t(*count) * sizeof(CutRecord)));
    if (!records) {
        *status = 100;
        return 0;
    }
    // Distances are worked out once, before sorting, and each record carries its index along with
    // the point.
    for (int i = 0; i < *count; ++i)
        records[i] = {x[i], y[i], indices[i], float(std::hypot(x[i] - *rx, y[i] - *ry))};
    std::qsort(records, size_t(*count), sizeof(CutRecord), byDistance);
    for (int i = 0; i < *count; ++i) {
        x[i] = records[i].x;
        y[i] = records[i].y;
        indices[i] = records[i].index;
    }
    zovfree(reinterpret_cast<void **>(&records));
    return 0;
}

int nearestcut(const float *px, const float *py, const float *cx, const float *cy, const int *n,
               int *index, float *distance)
{
    *index = 0;
    *distance = -1;
    for (int i = 1; i <= *n; ++i) {
        const float d = float(std::hypot(cx[i - 1] - *px, cy[i - 1] - *py));
        // The test for index 0 lets the first cut in; against the starting distance of -1 no cut
        // could ever be nearer.
        if (*index == 0 || d < *distance) {
            *index = i;
            *distance = d;
        }
    }
    return 0;
}
