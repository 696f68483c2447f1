#pragma once
// The contour table that indexes an outline's point arrays, and the contour
// analysis it rests on. Kernel style: every argument by address, points and
// contours numbered from 1, arrays passed by their first element (point 1).
//
// Table words: 0 and 1 the length L = 6 x contours + 2 as (L - 1) div 2048
// and the rest (1..2048); then per contour the point address 2 x first + 1
// split the same way, the sense of rotation, the nesting count, 0 and the
// point count.
#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Status of a kernel whose output or work array is full.
enum { RWB_KERNEL_FULL = 17 };
// The most points one contour's count word holds (read unsigned).
const int kMaxContourPoints = 65535;

// Builds the table of n points; status 17 when the contours do not fit in
// capacity words or one has more points than its count word holds.
int fkhzr_(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
           const int *capacity, int *status);
// fkhzr_ given what minmax gives over the n points: x min, x max, y min,
// y max, for callers that have just taken them.
int fkhzrInRange(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
                 const int *capacity, int *status, const float range[4]);
// The same table with only the contour ranges: sense and nesting words 0,
// for callers that walk the contours and ask nothing of their shape.
int contourranges(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
                  const int *capacity, int *status);

// Sense, nesting, first and last point of contour c; status 1, outputs
// untouched, when c is out of range.
int zr4poi(const int16_t *table, const int *c, int *sense, int *nesting, int *first, int *last,
           int *status);

// The number of contours and the last point of the last one (0 without any).
int contourcount(const int16_t *table, int *ncontours, int *npoints);

// Fills the nesting words of a provisional table (count, x min, x max,
// closed flag -1 or -2, y min, y max per contour); offset points precede
// the first contour.
int contournesting(const float *x, const float *y, const int *offset, int16_t *table,
                   const int *ncontours);

// 1.0 counterclockwise (y up), -1.0 clockwise; status 2 for first >= last,
// 1 for an open range, sense then unwritten.
int contoursense(const int16_t *types, const float *x, const float *y, const int *first,
                 const int *last, float *sense, int *status);

// Whether the polygon edge from point k to k + 1 (0-based) crosses the ray
// from (X, Y) to the left, for windcount's parity. A vertex on the ray counts
// where the outline passes through it, not where it only touches it; the
// vertex at k is asked about only when k has a point before it on the ray's
// side, as windcount's walk ensures.
inline int windedgecrossing(const float *x, const float *y, int k, float X, float Y)
{
    const float y0 = y[k], y1 = y[k + 1];
    if ((y0 < Y && Y < y1) || (y1 < Y && Y < y0)) {
        if (x[k] < X && x[k + 1] < X)
            return 1;
        const float d = (X - x[k]) * (y1 - y0) - (x[k + 1] - x[k]) * (Y - y0);
        return (y1 > y0 && d > 0) || (y1 < y0 && d < 0) ? 1 : 0;
    }
    if (y0 == Y && x[k] < X)
        return (y[k + 1] >= Y && y[k - 1] < Y) || (y[k + 1] < Y && y[k - 1] >= Y) ? 1 : 0;
    return 0;
}

// -1 when (px, py) lies inside the closed polygon first..last, else 1.
int windcount(const float *x, const float *y, const int *first, const int *last, const float *px,
              const float *py, int *result);

// Range of v over the points of non-negative type.
int minmax(const int16_t *types, const float *v, const int *n, float *min, float *max);
// minmax of x and of y over the same n points, in one pass.
void rwbBoxOfPoints(const int16_t *types, const float *x, const float *y, int n, float *xmin, float *xmax,
                    float *ymin, float *ymax);

// value split into (value - 1) div 2048 and the rest, as the table holds
// lengths and point addresses.
inline void rwbSplitWords(int value, int16_t *words)
{
    const int high = (value - 1) / 2048;
    words[0] = int16_t(high);
    words[1] = int16_t(value - 2048 * high);
}
#if defined(__SSE2__)
// Four lanes each of the x minima, x maxima, y minima and y maxima, stored
// to lanes and merged into the extremes in lane order.
inline void rwbMergeLanes(__m128 ax0, __m128 ax1, __m128 ay0, __m128 ay1, float lanes[4][4], float *x0, float *x1,
                          float *y0, float *y1)
{
    _mm_storeu_ps(lanes[0], ax0);
    _mm_storeu_ps(lanes[1], ax1);
    _mm_storeu_ps(lanes[2], ay0);
    _mm_storeu_ps(lanes[3], ay1);
    for (int l = 0; l < 4; ++l) {
        *x0 = std::min(*x0, lanes[0][l]);
        *x1 = std::max(*x1, lanes[1][l]);
        *y0 = std::min(*y0, lanes[2][l]);
        *y1 = std::max(*y1, lanes[3][l]);
    }
}
#endif
// An extreme *e merged from four lanes of v's points, as the point-by-point
// rule would take it. Each lane keeps the first of equal values; across the
// lanes only zeros can differ, in sign: with zeros of both signs among the
// lanes, a zero extreme is v's first zero.
inline void rwbSettleZero(float *e, const float lanes[4], const float *v)
{
    if (*e != 0.0f)
        return;
    bool negative = false, positive = false;
    for (int l = 0; l < 4; ++l)
        if (lanes[l] == 0.0f)
            (std::signbit(lanes[l]) ? negative : positive) = true;
    if (!negative || !positive)
        return;
    int i = 0;
    while (v[i] != 0.0f)
        ++i;
    *e = v[i];
}
// The first contour start (type 12) at or after from, numbered from 0, or
// points. Contours run to dozens of points: eight types are compared at
// once, and the first match is read off the compare's mask.
inline int rwbNextStart(const int16_t *types, int from, int points)
{
    int b = from;
#if defined(__SSE2__)
    const __m128i start = _mm_set1_epi16(12);
    for (; b + 8 <= points; b += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(types + b));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(w, start)));
        if (mask)
            return b + int(__builtin_ctz(mask) / 2);
    }
#endif
    while (b < points && types[b] != 12)
        ++b;
    return b;
}
// 2048 x words[0] + words[1], both read unsigned.
int rwbJoinWords(const int16_t *words);
// The number of contours, from the length words.
int rwbContourTotal(const int16_t *table);

// Contour c (from 1) of a ranges-only table, its first point numbered from
// 0, as contourranges writes it: for callers that find the contour starts
// while taking the points.
inline void rwbSetRangeRecord(int16_t *table, int c, int first, int count)
{
    int16_t *rc = table + 2 + 6 * (c - 1);
    rwbSplitWords(2 * first + 3, rc);
    rc[2] = 0;
    rc[3] = 0;
    rc[4] = 0;
    rc[5] = int16_t(count);
}
