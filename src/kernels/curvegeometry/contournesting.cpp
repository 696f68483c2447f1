#include "contournesting.h"

#include "cubicweights.h"
#include "keptways.h"
#include "rwbcontours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum { kWorkCapacity = 100000, kNestSamples = 200, kInsideSamples = 100 };
enum { B_COUNT = 0, B_XMIN = 1, B_XMAX = 2, B_CLOSED = 3, B_YMIN = 4, B_YMAX = 5 };
constexpr int16_t kClosed = -1, kOpen = -2;

int roundHalfAway(double v)
{
    return int(std::lround(v));
}

// roundHalfAway(double(i) * m / k) for 0 <= i, 1 <= k, in integers: a
// quotient of these at a half is exact in double, and any other lies at
// least 1 / (2k) from a half, far beyond the division's rounding.
int sampleIndex(int i, int m, int k)
{
    return int((2 * int64_t(i) * m + k) / (2 * int64_t(k)));
}

// The box of a polygon's points (a NaN left out); a point below, above or
// left of it is outside the polygon by windcount's own arithmetic. Below or
// above, no edge spans the point's height or ends at it. Left of it, no
// vertex lies left of the point, and the rounded products of an edge's side
// test keep the order of the exact ones, so none turns the point's way;
// an edge with a NaN counts nothing. Right of it every edge that spans the
// point's height counts, an even number around a closed polygon, but only
// while no coordinate is NaN.
struct PolygonBox {
    float xmin, xmax, ymin, ymax;
    bool outside(float X, float Y) const { return Y < ymin || Y > ymax || X < xmin; }
};

const int16_t *entry(const int16_t *table, int c)
{
    return table + 2 + 6 * (c - 1);
}
int16_t *entry(int16_t *table, int c)
{
    return table + 2 + 6 * (c - 1);
}

// windcount over one closed polygon asked many times: its edges filed by
// the bands of height they span, so a point meets only the edges of its
// band. Only an edge whose height range holds the point's y can count for
// it, and every such edge is in that band, so the parity is windcount's.
class BandedPolygon
{
public:
    BandedPolygon(const float *x, const float *y, int first, int last) : m_x(x), m_y(y), m_f(first - 1), m_l(last - 1)
    {
        m_lo = m_hi = y[m_f];
        for (int k = m_f; k <= m_l; ++k) {
            m_lo = std::min(m_lo, y[k]);
            m_hi = std::max(m_hi, y[k]);
        }
        const int edges = m_l - m_f;
        m_bands = std::clamp(edges / 2, 1, 256);
        m_height = (m_hi - m_lo) / float(m_bands);
        if (!(m_height > 0))
            m_bands = 1;
        m_scale = m_bands > 1 ? float(m_bands) / (m_hi - m_lo) : 0;
        m_open = m_l <= m_f || x[m_f] != x[m_l] || y[m_f] != y[m_l];
        m_start.assign(size_t(m_bands) + 1, 0);
        // Each point's band, found once for the two edges that end there:
        // an edge spans the bands of its lower and its higher end, in the
        // order its heights compare, kept for the pass that files it. (An
        // edge with a NaN end may come out with its bands reversed: it is
        // filed nowhere.) A long edge spans many bands: its count goes in
        // as a step up at its first band and down past its last, summed
        // over the bands after.
        thread_local std::vector<int> spans, fill, steps;
        spans.resize(2 * size_t(std::max(edges, 0)));
        steps.assign(size_t(m_bands) + 1, 0);
        int *sp = spans.data(), *step = steps.data();
        for (int k = m_f, here = m_l > m_f ? band(y[m_f]) : 0; k < m_l; ++k, sp += 2) {
            const int next = band(y[k + 1]);
            const bool rising = y[k] < y[k + 1];
            const int b0 = rising ? here : next, b1 = rising ? next : here;
            sp[0] = b0;
            sp[1] = b1;
            if (b0 <= b1) {
                ++step[b0];
                --step[b1 + 1];
            }
            here = next;
        }
        for (int b = 0, count = 0; b < m_bands; ++b) {
            count += step[b];
            m_start[size_t(b) + 1] = m_start[size_t(b)] + count;
        }
        // Every entry is written by the filing below.
        m_edges.reset(new int[size_t(m_start[size_t(m_bands)]) + 1]);
        fill.assign(m_start.begin(), m_start.end() - 1);
        int *at = fill.data(), *edgesOut = m_edges.get();
        sp = spans.data();
        for (int k = m_f; k < m_l; ++k, sp += 2)
            for (int c = sp[0]; c <= sp[1]; ++c)
                edgesOut[at[c]++] = k;
    }
    // -1 inside, 1 outside, as windcount answers.
    int wind(float X, float Y) const
    {
        if (m_open || Y < m_lo || Y > m_hi)
            return 1;
        int crossings = 0;
        const bool startOnRay = m_y[m_f] == Y && m_x[m_f] < X;
        if (startOnRay) {
            const float a = m_y[m_l - 1], b = m_y[m_f + 1];
            crossings += (b >= Y && a < Y) || (b < Y && a >= Y);
        }
        const int b = band(Y);
        const int *e = m_edges.get() + m_start[size_t(b)], *end = m_edges.get() + m_start[size_t(b) + 1];
        if (!startOnRay) {
            for (; e < end; ++e)
                crossings += windedgecrossing(m_x, m_y, *e, X, Y);
        } else {
            for (; e < end; ++e)
                if (*e != m_f)
                    crossings += windedgecrossing(m_x, m_y, *e, X, Y);
        }
        return crossings % 2 ? -1 : 1;
    }

private:
    // Any band that grows with v files every edge where a point of its
    // height looks for it.
    int band(float v) const
    {
        if (m_bands == 1)
            return 0;
        const float b = (v - m_lo) * m_scale;
        return !(b >= 1) ? 0 : (b >= float(m_bands - 1) ? m_bands - 1 : int(b));
    }
    const float *m_x, *m_y;
    int m_f, m_l;
    float m_lo = 0, m_hi = 0, m_height = 0, m_scale = 0;
    int m_bands = 1;
    bool m_open = true;
    std::vector<int> m_start;
    std::unique_ptr<int[]> m_edges;
};

// The weights of the cubic's points at the chord ends u = step / 32: each
// product is the flattening's own, v * v * v times x0 and so on.
const CubicWeights<32> chordWeights;

// The same weights by point, for the chords 1 to 31 (the 32nd ends on the
// cubic's end point): a cubic that surely fits is flattened in one loop
// over the steps, each product and sum the one of the step's own sum.
struct ChordLanes {
    float w[4][31];
    ChordLanes()
    {
        for (int step = 1; step < 32; ++step)
            for (int j = 0; j < 4; ++j)
                w[j][step - 1] = chordWeights.k[step][j];
    }
};
const ChordLanes chordLanes;

bool isOnCurve(int16_t t)
{
    return t >= 13 && t <= 15;
}

// Work arrays of the containment test, kept between calls.
std::vector<int16_t> copyTypes;
std::vector<float> copyX, copyY, flatX, flatY, denseX, denseY;
std::vector<int> denseEnds;

// The enclosing contour of the last containment test, by its scaled
// points (all that its polygon is made of), with its polygon at the head of
// flatX / flatY and its bands once made: the contour pairing asks one
// contour about every candidate inside it in turn, at the same scale while
// the candidates lie within its box.
struct LastOuter {
    bool valid = false;
    int count = 0;
    std::vector<int16_t> types;
    std::vector<float> x, y;
    std::optional<BandedPolygon> bands;
    // denseBound over the polygon alone, once asked.
    std::optional<double> bound;
};
LastOuter lastOuter;

// int(floor(hypot(dx, dy))) of float legs without hypot where no whole
// number lies near the length. The squares of float legs are exact in
// double and their sum s within 2^-53 of exact; a floor n with n^2 and
// (n + 1)^2 (exact below 2^50) farther than s * 2^-19 from s holds the
// exact length strictly between n and n + 1 by more than 2^-21 of it, far
// beyond what hypot may be off. Otherwise, and for legs that are not finite
// or long, hypot answers.
int floorLength(float dx, float dy)
{
    const double a = double(dx), b = double(dy);
    const double s = a * a + b * b;
    if (s == 0)
        return 0;
    if (s < 0x1p50) {
        const double n = std::floor(std::sqrt(s)), margin = s * 0x1p-19;
        if (n * n < s - margin && (n + 1) * (n + 1) > s + margin)
            return int(n);
    }
    return int(std::floor(std::hypot(a, b)));
}

// The points densify makes of the polygon contour first..last, without
// making them all: the containment test asks for a hundred of them. An
// edge gives its pieces from the end of the pieces before it.
class DensePoints
{
public:
    DensePoints(const float *x, const float *y, int first, int last) : m_x(x), m_y(y), m_first(first), m_last(last)
    {
        denseEnds.clear();
        int count = 1;
        for (int k = first; k < last; ++k) {
            const float dx = x[k] - x[k - 1], dy = y[k] - y[k - 1];
            count += floorLength(dx, dy) + 1;
            denseEnds.push_back(count);
        }
        m_closed = x[first - 1] == x[last - 1] && y[first - 1] == y[last - 1];
        m_count = count + m_closed;
    }
    int count() const { return m_count; }
    // Point r (from 0) of the dense contour.
    void at(int r, float *px, float *py) const
    {
        if (r == 0 || r >= m_count - m_closed) {
            const int p = r == 0 ? m_first : m_last;
            *px = m_x[p - 1];
            *py = m_y[p - 1];
            return;
        }
        // The first edge ending past r, as upper_bound finds it: the test
        // asks in increasing order, so the search goes on from the last.
        if (m_cursor > 0 && denseEnds[m_cursor - 1] > r)
            m_cursor = 0;
        while (m_cursor < denseEnds.size() && denseEnds[m_cursor] <= r)
            ++m_cursor;
        const size_t e = m_cursor;
        const int k = m_first + int(e), before = e ? denseEnds[e - 1] : 1;
        const int s = denseEnds[e] - before, i = r - before + 1;
        const float dx = m_x[k] - m_x[k - 1], dy = m_y[k] - m_y[k - 1];
        *px = i == s ? m_x[k] : m_x[k - 1] + i * dx / s;
        *py = i == s ? m_y[k] : m_y[k - 1] + i * dy / s;
    }

private:
    const float *m_x, *m_y;
    int m_first, m_last, m_count = 0;
    bool m_closed = false;
    mutable size_t m_cursor = 0;
};

// Whether densify could run out of capacity on the polygon: never when the
// pieces' count stays within it even with every edge as long as its legs'
// sum. Unsure for edges that are not finite.
// The bound goes on from the one of the contours before, contour by contour.
double denseBound(const float *x, const float *y, int first, int last, double bound)
{
    bound += 2;
    for (int k = first; k < last; ++k)
        bound += std::fabs(double(x[k] - x[k - 1])) + std::fabs(double(y[k] - y[k - 1])) + 1;
    return bound;
}

bool denseMayOverflow(double bound, int capacity)
{
    return !(bound + 1 < double(capacity));
}

} // namespace

int flattenbe(const int *npoints, const int16_t *types, const float *x, const float *y,
              int32_t *last, int *ncontours, float *px, float *py, const int *capacity,
              int *status)
{
    *status = 0;
    *ncontours = 0;
    const int n = *npoints, cap = *capacity;
    if (n <= 0)
        return 0;
    int count = 0;
    auto append = [&](float ax, float ay) {
        if (count >= cap)
            return false;
        px[count] = ax;
        py[count] = ay;
        ++count;
        return true;
    };
    if (!append(x[0], y[0])) {
        *status = 1;
        return 0;
    }
    int k = 2;
    while (k <= n) {
        const int16_t t = types[k - 1];
        if (t == 12) {
            last[(*ncontours)++] = count;
            if (!append(x[k - 1], y[k - 1])) {
                *status = 1;
                return 0;
            }
            ++k;
            continue;
        }
        if (t != 14) {
            if (!append(x[k - 1], y[k - 1])) {
                *status = 1;
                return 0;
            }
            ++k;
            continue;
        }
        const int s = k - 1;
        int e = k;
        while (e + 1 <= n && types[e] == 14)
            ++e;
        const bool endsOnCurve = e + 1 <= n && isOnCurve(types[e]);
        const int end = endsOnCurve ? e + 1 : e;
        if (endsOnCurve && e - k + 1 == 2) {
            const float x0 = x[s - 1], y0 = y[s - 1], x1 = x[k - 1], y1 = y[k - 1];
            const float x2 = x[k], y2 = y[k], x3 = x[end - 1], y3 = y[end - 1];
            if (count + 32 <= cap) {
                float *__restrict ox = px + count;
                float *__restrict oy = py + count;
                const float *w0 = chordLanes.w[0], *w1 = chordLanes.w[1], *w2 = chordLanes.w[2],
                            *w3 = chordLanes.w[3];
                for (int step = 0; step < 31; ++step) {
                    ox[step] = w0[step] * x0 + w1[step] * x1 + w2[step] * x2 + w3[step] * x3;
                    oy[step] = w0[step] * y0 + w1[step] * y1 + w2[step] * y2 + w3[step] * y3;
                }
                ox[31] = x3;
                oy[31] = y3;
                count += 32;
                k = end + 1;
                continue;
            }
            for (int step = 1; step <= 32; ++step) {
                const float *w = chordWeights.k[step];
                const float bx = step == 32 ? x3 : w[0] * x0 + w[1] * x1 + w[2] * x2 + w[3] * x3;
                const float by = step == 32 ? y3 : w[0] * y0 + w[1] * y1 + w[2] * y2 + w[3] * y3;
                if (!append(bx, by)) {
                    *status = 1;
                    return 0;
                }
            }
        } else if (!append(x[end - 1], y[end - 1])) {
            *status = 1;
            return 0;
        }
        k = end + 1;
    }
    last[(*ncontours)++] = count;
    return 0;
}

int densify(const int *ncontours, const int32_t *lastin, const float *xin, const float *yin,
            int32_t *lastout, float *xout, float *yout, const int *capacity, int *status)
{
    *status = 0;
    const int cap = *capacity;
    int count = 0;
    int first = 1;
    for (int c = 1; c <= *ncontours; ++c) {
        const int lastc = lastin[c - 1];
        if (lastc < first) {
            lastout[c - 1] = count;
            continue;
        }
        auto append = [&](float ax, float ay) {
            if (count >= cap)
                return false;
            xout[count] = ax;
            yout[count] = ay;
            ++count;
            return true;
        };
        if (!append(xin[first - 1], yin[first - 1])) {
            *status = 1;
            return 0;
        }
        for (int k = first; k < lastc; ++k) {
            const float dx = xin[k] - xin[k - 1], dy = yin[k] - yin[k - 1];
            const double length = std::hypot(double(dx), double(dy));
            // A huge edge would ask for more pieces than any capacity.
            if (length + 1 > double(cap - count)) {
                *status = 1;
                return 0;
            }
            const int s = int(std::floor(length)) + 1;
            for (int i = 1; i <= s; ++i) {
                const float ax = i == s ? xin[k] : xin[k - 1] + i * dx / s;
                const float ay = i == s ? yin[k] : yin[k - 1] + i * dy / s;
                if (!append(ax, ay)) {
                    *status = 1;
                    return 0;
                }
            }
        }
        if (xin[first - 1] == xin[lastc - 1] && yin[first - 1] == yin[lastc - 1] &&
            !append(xin[lastc - 1], yin[lastc - 1])) {
            *status = 1;
            return 0;
        }
        lastout[c - 1] = count;
        first = lastc + 1;
    }
    return 0;
}

namespace {

// The box of points f..l as std::min and std::max fold it from the first
// point: from a NaN it stays NaN; from any other value it skips every NaN
// and ends on the smallest and largest values, so four running values from
// the first point, folded alike, end on the same ones (a zero may end with
// the other sign, which neither the rounded table words nor the box's
// comparisons tell apart).
PolygonBox boxOfRange(const float *x, const float *y, int f, int l)
{
    PolygonBox b{x[f - 1], x[f - 1], y[f - 1], y[f - 1]};
    int p = f;
#if defined(__SSE2__)
    // minps(v, m) is (v < m) ? v : m, std::min(m, v) lane by lane; maxps
    // likewise std::max.
    __m128 x0 = _mm_set1_ps(b.xmin), x1 = x0, y0 = _mm_set1_ps(b.ymin), y1 = y0;
    for (; p + 3 <= l; p += 4) {
        const __m128 px = _mm_loadu_ps(x + p - 1), py = _mm_loadu_ps(y + p - 1);
        x0 = _mm_min_ps(px, x0);
        x1 = _mm_max_ps(px, x1);
        y0 = _mm_min_ps(py, y0);
        y1 = _mm_max_ps(py, y1);
    }
    float lx0[4], lx1[4], ly0[4], ly1[4];
    _mm_storeu_ps(lx0, x0);
    _mm_storeu_ps(lx1, x1);
    _mm_storeu_ps(ly0, y0);
    _mm_storeu_ps(ly1, y1);
    for (int j = 0; j < 4; ++j) {
        b.xmin = std::min(b.xmin, lx0[j]);
        b.xmax = std::max(b.xmax, lx1[j]);
        b.ymin = std::min(b.ymin, ly0[j]);
        b.ymax = std::max(b.ymax, ly1[j]);
    }
#endif
    for (; p <= l; ++p) {
        b.xmin = std::min(b.xmin, x[p - 1]);
        b.xmax = std::max(b.xmax, x[p - 1]);
        b.ymin = std::min(b.ymin, y[p - 1]);
        b.ymax = std::max(b.ymax, y[p - 1]);
    }
    return b;
}

// nestcount, with each contour's box when the caller has them at hand.
int nestcountBoxed(const float *x, const float *y, const int *offset, const int16_t *table,
                   const int *ncontours, int16_t *nesting, const PolygonBox *boxes)
{
    const int n = *ncontours;
    std::vector<int> firsts(size_t(std::max(n, 0)) + 1);
    int first = *offset + 1;
    for (int c = 1; c <= n; ++c) {
        firsts[c - 1] = first;
        first += uint16_t(entry(table, c)[B_COUNT]);
    }
    // Each contour's bands, made when it is first asked to enclose another.
    std::vector<std::unique_ptr<BandedPolygon>> banded(size_t(std::max(n, 0)));
    // Whether a contour has a NaN (-1 not yet looked at), looked at when a
    // first sample lies right of its box.
    thread_local std::vector<signed char> hasNan;
    if (boxes)
        hasNan.assign(size_t(std::max(n, 0)), -1);
    auto nanIn = [&](int d, int f, int l) {
        signed char &h = hasNan[size_t(d - 1)];
        if (h < 0) {
            bool nan = false;
            for (int p = f; p <= l; ++p)
                nan |= std::isnan(x[p - 1]) | std::isnan(y[p - 1]);
            h = nan;
        }
        return h != 0;
    };
    for (int c = 1; c <= n; ++c) {
        const int16_t *ec = entry(table, c);
        nesting[c - 1] = 0;
        if (ec[B_CLOSED] == kOpen)
            continue;
        const int cfirst = firsts[c - 1];
        const int m = uint16_t(ec[B_COUNT]) - 1;
        const int k = std::min(m, int(kNestSamples));
        // Without a sample nothing shows a contour inside another: a single
        // point would count every box it touches as enclosing it.
        if (k < 1)
            continue;
        int enclosing = 0;
        for (int d = 1; d <= n; ++d) {
            const int16_t *ed = entry(table, d);
            if (d == c || ed[B_CLOSED] == kOpen)
                continue;
            if (ec[B_XMAX] < ed[B_XMIN] || ed[B_XMAX] < ec[B_XMIN] || ec[B_YMAX] < ed[B_YMIN] ||
                ed[B_YMAX] < ec[B_YMIN])
                continue;
            const int dfirst = firsts[d - 1];
            const int dlast = dfirst + uint16_t(ed[B_COUNT]) - 1;
            std::unique_ptr<BandedPolygon> &polygon = banded[size_t(d - 1)];
            bool inside = true;
            for (int l = 1; l <= k && inside; ++l) {
                const int p = cfirst + sampleIndex(l - 1, m, k);
                // Most contours asked about lie outside at the first sample:
                // the bands are made only for one that passes it.
                if (!polygon && l == 1) {
                    if (boxes && (boxes[d - 1].outside(x[p - 1], y[p - 1]) ||
                                  (x[p - 1] > boxes[d - 1].xmax && !nanIn(d, dfirst, dlast)))) {
                        inside = false;
                        continue;
                    }
                    int wind = 1;
                    windcount(x, y, &dfirst, &dlast, &x[p - 1], &y[p - 1], &wind);
                    inside = wind == -1;
                    continue;
                }
                if (!polygon)
                    polygon = std::make_unique<BandedPolygon>(x, y, dfirst, dlast);
                inside = polygon->wind(x[p - 1], y[p - 1]) == -1;
            }
            enclosing += inside;
        }
        nesting[c - 1] = int16_t(enclosing);
    }
    return 0;
}

} // namespace

int nestcount(const float *x, const float *y, const int *offset, const int16_t *table,
              const int *ncontours, int16_t *nesting)
{
    return nestcountBoxed(x, y, offset, table, ncontours, nesting, nullptr);
}

int nestingtable(const int16_t *types, const float *x, const float *y, const int *npoints,
                 int16_t *table, const int *capacity, int *status)
{
    return nestingcounts(types, x, y, npoints, table, capacity, status, true);
}

int nestingcounts(const int16_t *types, const float *x, const float *y, const int *npoints,
                  int16_t *table, const int *capacity, int *status, bool senses)
{
    *status = 0;
    const int n = *npoints;
    const int maxContours = (*capacity - 2) / 6;
    if (*capacity < 2) {
        *status = 17;
        return 0;
    }
    rwbSplitWords(2, table);
    if (n <= 0)
        return 0;
    if (n == 1) {
        if (maxContours < 1) {
            *status = 17;
            return 0;
        }
        rwbSplitWords(8, table);
        int16_t *e = entry(table, 1);
        rwbSplitWords(3, e);
        e[2] = 0, e[3] = 0, e[4] = 0, e[5] = 1;
        return 0;
    }
    // The running maximum from 0 never takes a NaN and sees only values of
    // at least +0, so it is the largest of them in any order: x and y go in
    // four chains each, a skipped point taken as +0.
    float scaleX = 0, scaleY = 0;
    int p0 = 0;
#if defined(__SSE2__)
    {
        // maxps(v, m) is (v > m) ? v : m, std::max(m, v) lane by lane.
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 mx = _mm_setzero_ps(), my = _mm_setzero_ps();
        for (; p0 + 4 <= n; p0 += 4) {
            const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(types + p0));
            const __m128i take16 = _mm_cmpgt_epi16(t, _mm_set1_epi16(-1));
            const __m128 take = _mm_castsi128_ps(_mm_unpacklo_epi16(take16, take16));
            const __m128 ax = _mm_and_ps(_mm_and_ps(_mm_loadu_ps(x + p0), magnitude), take);
            const __m128 ay = _mm_and_ps(_mm_and_ps(_mm_loadu_ps(y + p0), magnitude), take);
            mx = _mm_max_ps(ax, mx);
            my = _mm_max_ps(ay, my);
        }
        float lx[4], ly[4];
        _mm_storeu_ps(lx, mx);
        _mm_storeu_ps(ly, my);
        for (int j = 0; j < 4; ++j) {
            scaleX = std::max(scaleX, lx[j]);
            scaleY = std::max(scaleY, ly[j]);
        }
    }
#endif
    for (int p = p0; p < n; ++p) {
        if (types[p] < 0)
            continue;
        scaleX = std::max(scaleX, std::fabs(x[p]));
        scaleY = std::max(scaleY, std::fabs(y[p]));
    }
    const float scale = std::max(std::max(scaleX, scaleY) / 30000, 1.0f);
    int start = 1;
    while (start <= n && types[start - 1] != 12)
        ++start;
    if (start > n)
        return 0;
    // The contours' starts, then their boxes; each box starts from its first
    // point and takes every point of the contour, that one included.
    thread_local std::vector<int> firsts;
    thread_local std::vector<PolygonBox> boxes;
    firsts.clear();
    boxes.clear();
    for (int p = start; p <= n; ++p)
        if (types[p - 1] == 12)
            firsts.push_back(p);
    for (size_t c = 0; c < firsts.size(); ++c)
        boxes.push_back(boxOfRange(x, y, firsts[c], c + 1 < firsts.size() ? firsts[c + 1] - 1 : n));
    const int contours = int(firsts.size());
    if (contours > maxContours) {
        *status = 17;
        return 0;
    }
    for (int c = 1; c <= contours; ++c) {
        const int f = firsts[c - 1], l = c < contours ? firsts[c] - 1 : n;
        const PolygonBox &b = boxes[size_t(c - 1)];
        const float xmin = b.xmin, xmax = b.xmax, ymin = b.ymin, ymax = b.ymax;
        int16_t *e = entry(table, c);
        e[B_COUNT] = int16_t(l - f + 1);
        e[B_XMIN] = int16_t(roundHalfAway(xmin / scale));
        e[B_XMAX] = int16_t(roundHalfAway(xmax / scale));
        e[B_CLOSED] = x[f - 1] == x[l - 1] && y[f - 1] == y[l - 1] ? kClosed : kOpen;
        e[B_YMIN] = int16_t(roundHalfAway(ymin / scale));
        e[B_YMAX] = int16_t(roundHalfAway(ymax / scale));
    }
    rwbSplitWords(6 * contours + 2, table);
    const int offset = start - 1;
    std::vector<int16_t> nesting(static_cast<size_t>(contours));
    nestcountBoxed(x, y, &offset, table, &contours, nesting.data(), boxes.data());
    for (int c = 1; c <= contours; ++c) {
        const int f = firsts[c - 1], l = c < contours ? firsts[c] - 1 : n;
        int16_t *e = entry(table, c);
        float sense = 0;
        int senseStatus = senses ? 0 : 1;
        if (senses)
            contoursense(types, x, y, &f, &l, &sense, &senseStatus);
        rwbSplitWords(2 * f + 1, e);
        e[2] = senseStatus == 0 ? int16_t(sense) : 0;
        e[3] = nesting[c - 1];
        e[4] = 0;
        e[5] = int16_t(l - f + 1);
    }
    return 0;
}

namespace {

int insideOf(int fa, int la, int fb, int lb, const int16_t *types, const float *x, const float *y)
{
    auto box = [&](int f, int l, float b[4]) {
        b[0] = b[2] = x[f - 1];
        b[1] = b[3] = y[f - 1];
        for (int p = f; p <= l; ++p) {
            b[0] = std::min(b[0], x[p - 1]);
            b[2] = std::max(b[2], x[p - 1]);
            b[1] = std::min(b[1], y[p - 1]);
            b[3] = std::max(b[3], y[p - 1]);
        }
    };
    float ba[4], bb[4];
    box(fa, la, ba);
    box(fb, lb, bb);
    if (ba[2] < bb[0] || bb[2] < ba[0] || ba[3] < bb[1] || bb[3] < ba[1])
        return 0;
    const int na = la - fa + 1, nb = lb - fb + 1, n = na + nb;
    if (n > kWorkCapacity)
        return 0;
    copyTypes.resize(size_t(n));
    copyX.resize(size_t(n));
    copyY.resize(size_t(n));
    std::copy(types + fa - 1, types + la, copyTypes.begin());
    std::copy(types + fb - 1, types + lb, copyTypes.begin() + na);
    std::copy(x + fa - 1, x + la, copyX.begin());
    std::copy(x + fb - 1, x + lb, copyX.begin() + na);
    std::copy(y + fa - 1, y + la, copyY.begin());
    std::copy(y + fb - 1, y + lb, copyY.begin() + na);
    // Each copy starts a contour of its own, whatever its first type.
    copyTypes[0] = 12;
    copyTypes[size_t(na)] = 12;
    const float largest = std::max(std::max(ba[2], bb[2]), std::max(ba[3], bb[3]));
    if (largest > 0) {
        const float scale = 1000 / largest;
        for (int p = 0; p < n; ++p) {
            copyX[size_t(p)] *= scale;
            copyY[size_t(p)] *= scale;
        }
    }
    // The polygon has a contour for every start point: a range with more
    // than its own is not one contour, and would overrun the table of two.
    for (int p = 1; p < n; ++p)
        if (p != na && copyTypes[size_t(p)] == 12)
            return 0;
    const int capacity = kWorkCapacity;
    flatX.resize(kWorkCapacity);
    flatY.resize(kWorkCapacity);
    int32_t flatLast[2] = {0, 0};
    int contours = 0, status = 0;
    // Most contours asked about lie outside at the first sample, the first
    // point of b: a's polygon alone (the same points as a's part of both)
    // answers that, and b is flattened only for one that passes it. Any
    // refusal on the way answers "not inside" as well.
    const bool sameOuter = lastOuter.valid && int(lastOuter.types.size()) == na &&
                           std::memcmp(lastOuter.types.data(), copyTypes.data(), sizeof(int16_t) * size_t(na)) == 0 &&
                           std::memcmp(lastOuter.x.data(), copyX.data(), sizeof(float) * size_t(na)) == 0 &&
                           std::memcmp(lastOuter.y.data(), copyY.data(), sizeof(float) * size_t(na)) == 0;
    if (sameOuter) {
        flatLast[0] = lastOuter.count;
        contours = 1;
    } else {
        lastOuter.valid = false;
        lastOuter.bands.reset();
        lastOuter.bound.reset();
        flattenbe(&na, copyTypes.data(), copyX.data(), copyY.data(), flatLast, &contours, flatX.data(),
                  flatY.data(), &capacity, &status);
        if (status != 0 || contours != 1)
            return 0;
        lastOuter.types.assign(copyTypes.begin(), copyTypes.begin() + na);
        lastOuter.x.assign(copyX.begin(), copyX.begin() + na);
        lastOuter.y.assign(copyY.begin(), copyY.begin() + na);
        lastOuter.count = flatLast[0];
        lastOuter.valid = true;
    }
    // Nearly every first sample passes, and the later ones ask the bands
    // anyway: they are made for the first one too.
    if (!lastOuter.bands)
        lastOuter.bands.emplace(flatX.data(), flatY.data(), 1, flatLast[0]);
    if (lastOuter.bands->wind(copyX[size_t(na)], copyY[size_t(na)]) != -1)
        return 0;
    // Flattening both would make a's polygon again, point for point (b's
    // start type ends a's last run in either case): b is flattened alone
    // after it, within what a left of the capacity.
    {
        const int aCount = flatLast[0], bCapacity = capacity - aCount;
        int32_t bLast = 0;
        flattenbe(&nb, copyTypes.data() + na, copyX.data() + na, copyY.data() + na, &bLast, &contours,
                  flatX.data() + aCount, flatY.data() + aCount, &bCapacity, &status);
        if (status != 0 || contours != 1)
            return 0;
        flatLast[1] = aCount + bLast;
        contours = 2;
    }
    // The samples of b are points of its densified polygon. Where the whole
    // densification surely fits its capacity only they are made; otherwise
    // it runs in full, for its refusal.
    int m = 0, f = 0;
    std::optional<DensePoints> points;
    if (!lastOuter.bound)
        lastOuter.bound = denseBound(flatX.data(), flatY.data(), 1, flatLast[0], 0);
    if (!denseMayOverflow(denseBound(flatX.data(), flatY.data(), flatLast[0] + 1, flatLast[1], *lastOuter.bound),
                          capacity)) {
        points.emplace(flatX.data(), flatY.data(), flatLast[0] + 1, flatLast[1]);
        m = points->count() - 1;
    } else {
        denseX.resize(kWorkCapacity);
        denseY.resize(kWorkCapacity);
        int32_t denseLast[2] = {0, 0};
        densify(&contours, flatLast, flatX.data(), flatY.data(), denseLast, denseX.data(),
                denseY.data(), &capacity, &status);
        if (status != 0)
            return 0;
        f = denseLast[0] + 1;
        m = denseLast[1] - f;
    }
    auto dense = [&](int r, float *sx, float *sy) {
        if (points) {
            points->at(r, sx, sy);
        } else {
            *sx = denseX[size_t(f - 1 + r)];
            *sy = denseY[size_t(f - 1 + r)];
        }
    };
    const int k = std::min(m, int(kInsideSamples));
    if (k < 1)
        return 0;
    // The dense points of b lie on the edges of its flattened polygon, so
    // a's polygon answers the winding test alike at a fraction of the cost.
    // The first dense point is b's first point, which passed above.
    float sx = 0, sy = 0;
    const BandedPolygon &polygon = *lastOuter.bands;
    for (int i = 2; i <= k; ++i) {
        dense(sampleIndex(i - 1, m, k), &sx, &sy);
        if (polygon.wind(sx, sy) != -1)
            return 0;
    }
    return 1;
}

// The containment tests of earlier calls, by the bits of both contours: an
// outline's pairs are asked again as its contours are reordered, and other
// outlines repeat them (an accented letter keeps its base letter's contours
// in place). The answer reads nothing but the points of the two ranges.
struct KeptInside {
    bool used = false;
    int result = 0, na = 0;
    std::vector<int16_t> types;
    std::vector<float> x, y;
};
constexpr size_t kKeptInside = 2048;
KeptWays<KeptInside> keptInside(kKeptInside);

} // namespace

int contourinside(const int *firsta, const int *lasta, const int *firstb, const int *lastb,
                  const int16_t *types, const float *x, const float *y, int *result)
{
    *result = 0;
    const int fa = *firsta, la = *lasta, fb = *firstb, lb = *lastb;
    // A single point (lb == fb) lies inside nothing.
    if (fa == fb || la == lb || la < fa || lb <= fb || fa < 1 || fb < 1)
        return 0;
    const int na = la - fa + 1, nb = lb - fb + 1;
    uint64_t h = 1469598103934665603ull ^ uint32_t(na);
    h = keptHashPoints(h, types, x, y, fa, la);
    h = keptHashPoints(h, types, x, y, fb, lb);
    auto same = [&](const KeptInside &kept, size_t at, int f, int n) {
        return std::memcmp(kept.types.data() + at, types + f - 1, sizeof(int16_t) * size_t(n)) == 0 &&
               std::memcmp(kept.x.data() + at, x + f - 1, sizeof(float) * size_t(n)) == 0 &&
               std::memcmp(kept.y.data() + at, y + f - 1, sizeof(float) * size_t(n)) == 0;
    };
    if (const KeptInside *kept = keptInside.find(h, [&](const KeptInside &e) {
            return e.used && e.na == na && int(e.types.size()) == na + nb && same(e, 0, fa, na) &&
                   same(e, size_t(na), fb, nb);
        })) {
        *result = kept->result;
        return 0;
    }
    *result = insideOf(fa, la, fb, lb, types, x, y);
    KeptInside &kept = keptInside.slot(h, [](const KeptInside &e) { return e.used; });
    kept.used = true;
    kept.result = *result;
    kept.na = na;
    kept.types.assign(types + fa - 1, types + la);
    kept.types.insert(kept.types.end(), types + fb - 1, types + lb);
    kept.x.assign(x + fa - 1, x + la);
    kept.x.insert(kept.x.end(), x + fb - 1, x + lb);
    kept.y.assign(y + fa - 1, y + la);
    kept.y.insert(kept.y.end(), y + fb - 1, y + lb);
    return 0;
}

int extentrelation(const int *a, const int *b, const int16_t *table, const int16_t *types,
                   const float *x, const float *y, int *vertical, int *horizontal)
{
    (void)types;
    int sense, nesting, first[2], last[2], status = 0;
    zr4poi(table, a, &sense, &nesting, &first[0], &last[0], &status);
    if (status != 0)
        return 0;
    zr4poi(table, b, &sense, &nesting, &first[1], &last[1], &status);
    if (status != 0)
        return 0;
    float lo[2][2], hi[2][2]; // [contour][0 y, 1 x]
    for (int c = 0; c < 2; ++c) {
        lo[c][0] = lo[c][1] = 60000;
        hi[c][0] = hi[c][1] = -20000;
        for (int p = first[c]; p <= last[c]; ++p) {
            lo[c][0] = std::min(lo[c][0], y[p - 1]);
            hi[c][0] = std::max(hi[c][0], y[p - 1]);
            lo[c][1] = std::min(lo[c][1], x[p - 1]);
            hi[c][1] = std::max(hi[c][1], x[p - 1]);
        }
    }
    int codes[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
        const float minA = lo[0][d], maxA = hi[0][d], minB = lo[1][d], maxB = hi[1][d];
        int code = 0;
        if (maxA >= maxB && minA >= minB)
            code = 1;
        if (maxB >= maxA && minB >= minA)
            code = 2;
        if (maxA == maxB && minA == minB)
            code = 0;
        if ((maxA > maxB && minB > minA) || (maxB > maxA && minA > minB))
            code = 3;
        if (minA > maxB)
            code = 5;
        if (minB > maxA)
            code = 6;
        codes[d] = code;
    }
    *vertical = codes[0];
    *horizontal = codes[1];
    return 0;
}
