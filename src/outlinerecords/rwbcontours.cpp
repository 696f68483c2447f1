#include "rwbcontours.h"

#include "rwbround.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <vector>

namespace {

// Word offsets inside one contour record of the final and the provisional
// table.
enum { W_ADDRESS = 0, W_SENSE = 2, W_NESTING = 3, W_ZERO = 4, W_COUNT = 5 };
enum { P_COUNT = 0, P_XMIN = 1, P_XMAX = 2, P_CLOSED = 3, P_YMIN = 4, P_YMAX = 5 };
const int16_t kClosed = -1, kOpen = -2;

int16_t *record(int16_t *table, int c)
{
    return table + 2 + 6 * (c - 1);
}

const int16_t *record(const int16_t *table, int c)
{
    return table + 2 + 6 * (c - 1);
}

int16_t scaled(float v, float s)
{
    return int16_t(std::clamp(rwbRoundInt(v / s), -32768, 32767));
}

bool boxesOverlap(const int16_t *a, const int16_t *b)
{
    return a[P_XMIN] <= b[P_XMAX] && a[P_XMAX] >= b[P_XMIN] && a[P_YMIN] <= b[P_YMAX]
        && a[P_YMAX] >= b[P_YMIN];
}

// The range of a contour's points; nan when any coordinate is NaN, which
// leaves the range unusable for the skips of the nesting test below. No
// member initialisers: the tables of them on the stack are written before
// they are read, and clearing them cost more than small glyphs' analysis.
struct Extent {
    float xmin, xmax, ymin, ymax;
    bool nan;
};

// Minima are the first smallest and maxima the last largest value, as
// std::minmax_element takes them.
Extent extentOf(const float *x, const float *y, int first, int end)
{
    Extent e{0, 0, 0, 0, false};
    if (end <= first)
        return e;
    e.xmin = e.xmax = x[first];
    e.ymin = e.ymax = y[first];
    bool nan = std::isnan(x[first]) || std::isnan(y[first]);
    int k = first + 1;
#if defined(__SSE2__)
    // Four points at a time. Among numbers the least and the greatest come out the same whichever
    // of equal values is taken (zeros of either sign compare and scale alike); a NaN anywhere
    // leaves the extent unused.
    if (end - k >= 8) {
        __m128 x0 = _mm_set1_ps(e.xmin), x1 = x0, y0 = _mm_set1_ps(e.ymin), y1 = y0, bad = _mm_setzero_ps();
        for (; k + 4 <= end; k += 4) {
            const __m128 vx = _mm_loadu_ps(x + k), vy = _mm_loadu_ps(y + k);
            bad = _mm_or_ps(bad, _mm_cmpunord_ps(vx, vy));
            x0 = _mm_min_ps(x0, vx);
            x1 = _mm_max_ps(x1, vx);
            y0 = _mm_min_ps(y0, vy);
            y1 = _mm_max_ps(y1, vy);
        }
        float lanes[4][4];
        _mm_storeu_ps(lanes[0], x0);
        _mm_storeu_ps(lanes[1], x1);
        _mm_storeu_ps(lanes[2], y0);
        _mm_storeu_ps(lanes[3], y1);
        for (int i = 0; i < 4; ++i) {
            e.xmin = std::min(e.xmin, lanes[0][i]);
            e.xmax = std::max(e.xmax, lanes[1][i]);
            e.ymin = std::min(e.ymin, lanes[2][i]);
            e.ymax = std::max(e.ymax, lanes[3][i]);
        }
        nan = nan || _mm_movemask_ps(bad) != 0;
    }
#endif
    for (; k < end; ++k) {
        const float px = x[k], py = y[k];
        nan = nan || std::isnan(px) || std::isnan(py);
        if (px < e.xmin)
            e.xmin = px;
        if (!(px < e.xmax))
            e.xmax = px;
        if (py < e.ymin)
            e.ymin = py;
        if (!(py < e.ymax))
            e.ymax = py;
    }
    e.nan = nan;
    return e;
}

// The contours whose extents are kept on the stack for the nesting test.
enum { kRanged = 256 };
// Above this many contours the nesting test asks only contours whose boxes
// can meet; below it, sorting them costs more than it saves.
enum { kSweptContours = 48 };

int nestContours(const float *x, const float *y, const int *offset, int16_t *table, const int *ncontours,
                 const Extent *extents);

} // namespace

int rwbJoinWords(const int16_t *words)
{
    return 2048 * int(uint16_t(words[0])) + int(uint16_t(words[1]));
}

namespace {

// The extremes of K coordinate arrays over the same points, those of a
// negative type skipped; K = 2 runs both chains of a glyph's x and y side
// by side.
template <int K>
void rangesOf(const int16_t *types, const float *const (&v)[K], int count, float (&lo)[K], float (&hi)[K])
{
    for (int a = 0; a < K; ++a)
        lo[a] = hi[a] = count > 0 && types[0] >= 0 ? v[a][0] : 0.0f;
    int k = 1;
#if defined(__SSE2__)
    // Any skipped point among 1..count-1: the types' sign bits, eight at a
    // time.
    unsigned bits = 0;
    int i = 1;
    __m128i signs = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8)
        signs = _mm_or_si128(signs, _mm_loadu_si128(reinterpret_cast<const __m128i *>(types + i)));
    if (_mm_movemask_epi8(signs) & 0xAAAA)
        bits = 0x8000u;
    for (; i < count; ++i)
        bits |= uint16_t(types[i]);
    // Without skipped points, four at a time: _mm_min_ps(w, m) is
    // w < m ? w : m, std::min(m, w), so a NaN start stays and a later NaN is
    // passed over in every lane as below, and the lanes merge the same way.
    if (!(bits & 0x8000u) && count >= 9) {
        __m128 l[K], h[K];
        for (int a = 0; a < K; ++a) {
            l[a] = _mm_set1_ps(lo[a]);
            h[a] = _mm_set1_ps(hi[a]);
        }
        for (; k + 4 <= count; k += 4)
            for (int a = 0; a < K; ++a) {
                const __m128 w = _mm_loadu_ps(v[a] + k);
                l[a] = _mm_min_ps(w, l[a]);
                h[a] = _mm_max_ps(w, h[a]);
            }
        for (int a = 0; a < K; ++a) {
            float lanes[2][4];
            _mm_storeu_ps(lanes[0], l[a]);
            _mm_storeu_ps(lanes[1], h[a]);
            for (int j = 0; j < 4; ++j) {
                lo[a] = std::min(lo[a], lanes[0][j]);
                hi[a] = std::max(hi[a], lanes[1][j]);
            }
            rwbSettleZero(&lo[a], lanes[0], v[a]);
            rwbSettleZero(&hi[a], lanes[1], v[a]);
        }
    }
#endif
    for (; k < count; ++k) {
        if (types[k] < 0)
            continue;
        for (int a = 0; a < K; ++a) {
            lo[a] = std::min(lo[a], v[a][k]);
            hi[a] = std::max(hi[a], v[a][k]);
        }
    }
}

} // namespace

int minmax(const int16_t *types, const float *v, const int *n, float *min, float *max)
{
    // Locals: the results may lie in v as far as the compiler knows, which
    // would make it store and reload them on every point.
    float lo[1], hi[1];
    rangesOf<1>(types, {v}, *n, lo, hi);
    *min = lo[0];
    *max = hi[0];
    return 0;
}

void rwbBoxOfPoints(const int16_t *types, const float *x, const float *y, int n, float *xmin, float *xmax,
                    float *ymin, float *ymax)
{
    float lo[2], hi[2];
    rangesOf<2>(types, {x, y}, n, lo, hi);
    *xmin = lo[0];
    *xmax = hi[0];
    *ymin = lo[1];
    *ymax = hi[1];
}

int windcount(const float *x, const float *y, const int *first, const int *last, const float *px,
              const float *py, int *result)
{
    const int f = *first - 1, l = *last - 1;
    const float X = *px, Y = *py;
    *result = 1;
    if (l <= f || x[f] != x[l] || y[f] != y[l])
        return 0;
    // A vertex on the ray counts when the outline crosses the ray there,
    // not when it only touches it from one side.
    auto passes = [&](int prev, int next) {
        return (y[next] >= Y && y[prev] < Y) || (y[next] < Y && y[prev] >= Y);
    };
    int crossings = 0;
    int start = f;
    if (y[f] == Y && x[f] < X) {
        crossings += passes(l - 1, f + 1);
        start = f + 1;
    }
    for (int k = start; k < l; ++k)
        crossings += windedgecrossing(x, y, k, X, Y);
    *result = crossings % 2 ? -1 : 1;
    return 0;
}

int contoursense(const int16_t *types, const float *x, const float *y, const int *first,
                 const int *last, float *sense, int *status)
{
    const int f = *first - 1, l = *last - 1;
    if (f >= l) {
        *status = 2;
        return 0;
    }
    if (std::fabs(x[f] - x[l]) > 0.01f || std::fabs(y[f] - y[l]) > 0.01f) {
        *status = 1;
        return 0;
    }
    double sum = 0;
    // Without skipped points each point pairs with the next, in the same order of sums.
    int16_t lowest = 0;
    for (int k = f; k <= l; ++k)
        lowest = std::min(lowest, types[k]);
    if (lowest >= 0) {
        for (int k = f; k < l; ++k)
            sum += double(x[k]) * y[k + 1] - double(x[k + 1]) * y[k];
        *sense = sum < 0 ? -1.0f : 1.0f;
        *status = 0;
        return 0;
    }
    for (int k = f; k < l; ++k) {
        if (types[k] < 0)
            continue;
        int next = k + 1;
        // A skipped point is bridged; past the closing point the contour
        // wraps to its start.
        if (types[next] < 0)
            next = k + 2 <= l ? k + 2 : f;
        sum += double(x[k]) * y[next] - double(x[next]) * y[k];
    }
    *sense = sum < 0 ? -1.0f : 1.0f;
    *status = 0;
    return 0;
}

int contournesting(const float *x, const float *y, const int *offset, int16_t *table,
                   const int *ncontours)
{
    Extent extents[kRanged];
    int first = *offset;
    for (int c = 1; c <= *ncontours && c <= kRanged; ++c) {
        const int count = uint16_t(record(table, c)[P_COUNT]);
        extents[c - 1] = extentOf(x, y, first, first + count);
        first += count;
    }
    return nestContours(x, y, offset, table, ncontours, extents);
}

namespace {

// extents: those of the first kRanged contours. A sample outside a
// contour's height meets none of its edges; one right of all its points
// sees the whole line through it cross the closed contour an even number of
// times. Either way the winding test gives "outside" and is skipped.
int nestContours(const float *x, const float *y, const int *offset, int16_t *table, const int *ncontours,
                 const Extent *extents)
{
    const int n = *ncontours;
    // Where each contour's points start; with many contours, the contours by
    // the left side of their boxes, so that each asks only those whose boxes
    // can reach its own (the widest box bounds how far left they start).
    // The count of enclosing contours does not depend on the order asked.
    const bool swept = n > kSweptContours;
    int few[kSweptContours + 1];
    std::vector<int> many, byLeft;
    // The boxes in that order, side by side, so that the sweep tells the boxes that meet a
    // contour's own without looking up their records.
    std::vector<int16_t> lefts, rights, heights;
    if (swept)
        many.resize(size_t(n) + 1);
    int *starts = swept ? many.data() : few;
    {
        int first = *offset + 1;
        for (int c = 1; c <= n; ++c) {
            starts[c - 1] = first;
            first += uint16_t(record(table, c)[P_COUNT]);
        }
        starts[n] = first;
    }
    int widest = 0;
    if (swept) {
        byLeft.reserve(size_t(n));
        for (int j = 1; j <= n; ++j) {
            const int16_t *rj = record(table, j);
            if (rj[P_CLOSED] == kOpen)
                continue;
            byLeft.push_back(j);
            widest = std::max(widest, int(rj[P_XMAX]) - int(rj[P_XMIN]));
        }
        std::stable_sort(byLeft.begin(), byLeft.end(), [&](int a, int b) {
            return record(table, a)[P_XMIN] < record(table, b)[P_XMIN];
        });
        lefts.reserve(byLeft.size());
        rights.reserve(byLeft.size());
        heights.reserve(2 * byLeft.size());
        for (int j : byLeft) {
            const int16_t *rj = record(table, j);
            lefts.push_back(rj[P_XMIN]);
            rights.push_back(rj[P_XMAX]);
            heights.push_back(rj[P_YMIN]);
            heights.push_back(rj[P_YMAX]);
        }
    }
    for (int c = 1; c <= n; ++c) {
        int16_t *rc = record(table, c);
        const int count = uint16_t(rc[P_COUNT]);
        const int cfirst = starts[c - 1];
        if (rc[P_CLOSED] == kOpen)
            continue;
        const int m = count - 1;
        const int samples = std::min(5, m);
        // The sample points of c, the same for every other contour: (s - 1)
        // m / samples rounded half up, taken when a contour first needs them.
        int picks[5];
        bool picked = false;
        int enclosing = 0;
        const auto ask = [&](int j) {
            const int16_t *rj = record(table, j);
            const int jcount = uint16_t(rj[P_COUNT]);
            const int jf = starts[j - 1], jl = jf + jcount - 1;
            if (j == c || rj[P_CLOSED] == kOpen || !boxesOverlap(rc, rj))
                return;
            const bool ranged = j <= kRanged && jcount > 0 && !extents[j - 1].nan;
            if (!picked) {
                for (int s = 1; s <= samples; ++s)
                    picks[s - 1] = cfirst + (2 * (s - 1) * m + samples) / (2 * samples);
                picked = true;
            }
            int inside = 0;
            for (int s = 1; s <= samples; ++s) {
                // Decided either way: the remaining samples cannot change it.
                if (inside > samples / 2 || inside + (samples - s + 1) <= samples / 2)
                    break;
                const int k = picks[s - 1];
                const float px = x[k - 1], py = y[k - 1];
                if (ranged
                    && (py < extents[j - 1].ymin || py > extents[j - 1].ymax || px > extents[j - 1].xmax))
                    continue;
                int w = 1;
                windcount(x, y, &jf, &jl, &x[k - 1], &y[k - 1], &w);
                inside += w == -1;
            }
            if (inside > samples / 2)
                ++enclosing;
        };
        if (swept) {
            const int from = int(rc[P_XMIN]) - widest, to = rc[P_XMAX];
            size_t k = size_t(std::lower_bound(lefts.begin(), lefts.end(), from,
                                               [](int16_t l, int v) { return l < v; })
                              - lefts.begin());
            const int16_t x0 = rc[P_XMIN], y0 = rc[P_YMIN], y1 = rc[P_YMAX];
            for (; k < lefts.size() && lefts[k] <= to; ++k)
                if (rights[k] >= x0 && heights[2 * k] <= y1 && heights[2 * k + 1] >= y0)
                    ask(byLeft[k]);
        } else {
            for (int j = 1; j <= n; ++j)
                ask(j);
        }
        rc[P_CLOSED] = int16_t(enclosing);
    }
    for (int c = 1; c <= n; ++c)
        if (record(table, c)[P_CLOSED] == kOpen)
            record(table, c)[P_CLOSED] = 0;
    return 0;
}

// analyse false: the table's contour ranges alone, sense and nesting words 0.
int buildTable(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
               const int *capacity, int *status, bool analyse, const float *range = nullptr)
{
    *status = 0;
    const int points = *n;
    const int maxContours = (*capacity - 2) / 6;
    if (*capacity < 2 || (points == 1 && maxContours < 1)) {
        *status = RWB_KERNEL_FULL;
        return 0;
    }
    if (points <= 0) {
        rwbSplitWords(2, table);
        return 0;
    }
    if (points == 1) {
        const int16_t one[8] = {0, 8, 0, 3, 0, 0, 0, 1};
        std::copy(one, one + 8, table);
        return 0;
    }
    float s = 1;
    if (analyse) {
        float xmin, xmax, ymin, ymax;
        if (range) {
            xmin = range[0];
            xmax = range[1];
            ymin = range[2];
            ymax = range[3];
        } else {
            minmax(types, x, n, &xmin, &xmax);
            minmax(types, y, n, &ymin, &ymax);
        }
        s = std::max({xmax, std::fabs(xmin), ymax, std::fabs(ymin)}) / 30000.0f;
        if (s <= 1)
            s = 1;
    }

    int start = 0;
    while (start < points && types[start] != 12)
        ++start;
    if (start == points) {
        rwbSplitWords(2, table);
        return 0;
    }
    const int offset = start;
    Extent extents[kRanged];
    int contours = 0;
    for (int a = start; a < points;) {
        int b = rwbNextStart(types, a + 1, points);
        // A point count beyond 16 bits cannot be written either.
        if (++contours > maxContours || b - a > kMaxContourPoints) {
            *status = RWB_KERNEL_FULL;
            return 0;
        }
        int16_t *rc = record(table, contours);
        rc[P_COUNT] = int16_t(b - a);
        if (analyse) {
            Extent e = extentOf(x, y, a, b);
            if (e.nan) {
                const auto [x0, x1] = std::minmax_element(x + a, x + b);
                const auto [y0, y1] = std::minmax_element(y + a, y + b);
                e = {*x0, *x1, *y0, *y1, true};
            }
            if (contours <= kRanged)
                extents[contours - 1] = e;
            rc[P_XMIN] = scaled(e.xmin, s);
            rc[P_XMAX] = scaled(e.xmax, s);
            rc[P_CLOSED] = x[a] == x[b - 1] && y[a] == y[b - 1] ? kClosed : kOpen;
            rc[P_YMIN] = scaled(e.ymin, s);
            rc[P_YMAX] = scaled(e.ymax, s);
        } else {
            rc[P_CLOSED] = 0;
        }
        a = b;
    }
    rwbSplitWords(6 * contours + 2, table);
    if (analyse)
        nestContours(x, y, &offset, table, &contours, extents);

    int first = offset + 1;
    for (int c = 1; c <= contours; ++c) {
        int16_t *rc = record(table, c);
        const int count = uint16_t(rc[P_COUNT]);
        const int last = first + count - 1;
        float sense = 0;
        int senseStatus = 1;
        if (analyse)
            contoursense(types, x, y, &first, &last, &sense, &senseStatus);
        rwbSplitWords(2 * first + 1, rc + W_ADDRESS);
        rc[W_SENSE] = senseStatus ? 0 : int16_t(sense);
        rc[W_ZERO] = 0;
        rc[W_COUNT] = int16_t(count);
        first = last + 1;
    }
    return 0;
}

} // namespace

int fkhzr_(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
           const int *capacity, int *status)
{
    return buildTable(types, x, y, n, table, capacity, status, true);
}

int fkhzrInRange(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
                 const int *capacity, int *status, const float range[4])
{
    return buildTable(types, x, y, n, table, capacity, status, true, range);
}

int contourranges(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
                  const int *capacity, int *status)
{
    return buildTable(types, x, y, n, table, capacity, status, false);
}

int zr4poi(const int16_t *table, const int *c, int *sense, int *nesting, int *first, int *last,
           int *status)
{
    const int contours = rwbContourTotal(table);
    if (*c < 1 || *c > contours) {
        *status = 1;
        return 0;
    }
    // The address word, not a sum of counts: points before the first
    // contour belong to none.
    const int16_t *rc = record(table, *c);
    *sense = rc[W_SENSE];
    *nesting = rc[W_NESTING];
    *first = (rwbJoinWords(rc + W_ADDRESS) - 1) / 2;
    *last = *first + uint16_t(rc[W_COUNT]) - 1;
    *status = 0;
    return 0;
}

int contourcount(const int16_t *table, int *ncontours, int *npoints)
{
    *ncontours = rwbContourTotal(table);
    *npoints = 0;
    int sense, nesting, first, status;
    if (*ncontours > 0)
        zr4poi(table, ncontours, &sense, &nesting, &first, npoints, &status);
    return 0;
}

int rwbContourTotal(const int16_t *table)
{
    const int length = rwbJoinWords(table);
    return length < 2 ? 0 : (length - 2) / 6;
}
