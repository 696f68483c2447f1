#include "contouridentify.h"

#include "contourident.h"
#include "contournesting.h"
#include "keptways.h"
#include "rwbcontours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Word of contour c (from 1) at offset w (0 address high .. 5 count).
int16_t &word(int16_t *table, int c, int w) { return table[2 + 6 * (c - 1) + w]; }
int cword(const int16_t *table, int c, int w) { return table[2 + 6 * (c - 1) + w]; }
int nesting(const int16_t *table, int c) { return cword(table, c, 3); }
int points(const int16_t *table, int c) { return uint16_t(cword(table, c, 5)); }

char lastMessage[kSorconMessageLength + 1];

void putMessage(char *buffer, int length, const char *code, const char *text)
{
    std::memset(lastMessage, ' ', kSorconMessageLength);
    lastMessage[kSorconMessageLength] = 0;
    const size_t cl = std::min<size_t>(std::strlen(code), 15);
    std::memcpy(lastMessage, code, cl);
    if (text) {
        const size_t at = code[0] ? 15 : 0;
        std::memcpy(lastMessage + at, text, std::min<size_t>(std::strlen(text), 37));
    }
    if (buffer && length > 0)
        std::memcpy(buffer, lastMessage, std::min(length, int(kSorconMessageLength)));
    if (buffer && length > kSorconMessageLength)
        std::memset(buffer + kSorconMessageLength, ' ', length - kSorconMessageLength);
}

// A text that fills more than the code field, from the buffer's start.
void putWhole(char *buffer, int length, const char *text)
{
    putMessage(buffer, length, "", nullptr);
    std::memcpy(lastMessage, text, std::min<size_t>(std::strlen(text), kSorconMessageLength));
    if (buffer && length > 0)
        std::memcpy(buffer, lastMessage, std::min(length, int(kSorconMessageLength)));
}

// The texts of the identification's error codes, by code and class.
void errorMessage(int code, int kind, char *buffer, int length, int *status)
{
    struct Text {
        int code;
        const char *text;
    };
    static const Text texts[] = {
        {1002, "unknown kind of ZR2 contour ---------"}, {1003, "unknown kind of ZR3 contour ---------"},
        {1010, "buffer for contour-data too small ---"}, {1021, "too many digits in ZR-contour -------"},
        {1022, "khead-buffer too small --------------"}, {1023, "ZR-contour isnot closed -------------"},
        {1024, "division by zero --------------------"}, {1030, "wrong zrlage-data -------------------"},
        {1040, "buffer for contour-data too small ---"},
    };
    if (kind == 1) {
        if (code == 1001) {
            *status = 2;
            putWhole(buffer, length, "number of contours zr1/zr2 are not equal");
        } else {
            *status = 3;
            putMessage(buffer, length, "af-error 1099: ", "unknown type-1 error ----------------");
        }
        return;
    }
    *status = 3;
    for (const Text &t : texts)
        if (t.code == code) {
            char head[16];
            std::snprintf(head, sizeof head, "af-error %4d: ", code);
            putMessage(buffer, length, head, t.text);
            return;
        }
    putMessage(buffer, length, "", nullptr);
}

// The nesting counts of the outlines met last. A contour's count depends
// only on its own points, those of the others and the outline's largest
// coordinate, none of them on the order of the contours; the preparation
// asks again after every reordering, so an outline whose contours are those
// of a kept one, bit for bit in any order, takes the kept counts.
class NestingMemo
{
public:
    // Contours as the table gives them, each from a type 12 point, one after
    // the other from point 1 to n; false for any other layout.
    bool load(const int16_t *table, int contours, int n, const int16_t *types, const float *x,
              const float *y)
    {
        m_now.clear();
        int next = 1;
        for (int c = 1; c <= contours; ++c) {
            int f = 0, l = 0;
            khead_range(&c, table, &f, &l);
            if (f != next || l < f || l > n || types[f - 1] != 12)
                return false;
            m_now.push_back({f, l - f + 1, hashOf(types, x, y, f, l)});
            next = l + 1;
        }
        return next == n + 1;
    }

    // The kept counts for the loaded contours, into table; false when no
    // kept outline has the same contours.
    bool recall(int16_t *table, float largest, const int16_t *types, const float *x,
                const float *y)
    {
        for (Outline &o : m_kept) {
            if (o.contours.size() != m_now.size() || !sameBits(o.largest, largest))
                continue;
            m_used.assign(o.contours.size(), 0);
            m_found.clear();
            bool all = true;
            for (const Contour &c : m_now) {
                size_t j = 0;
                for (; j < o.contours.size(); ++j)
                    if (!m_used[j] && o.contours[j].hash == c.hash &&
                        o.contours[j].count == c.count && sameContour(o, o.contours[j], c, types, x, y))
                        break;
                if (j == o.contours.size()) {
                    all = false;
                    break;
                }
                m_used[j] = 1;
                m_found.push_back(o.nesting[j]);
            }
            if (!all)
                continue;
            for (size_t c = 0; c < m_found.size(); ++c)
                word(table, int(c) + 1, 3) = m_found[c];
            return true;
        }
        return false;
    }

    // The counts just computed for the loaded contours, kept in place of the
    // oldest outline.
    void keep(const int16_t *table, float largest, const int16_t *types, const float *x,
              const float *y, int n)
    {
        Outline &o = m_kept[m_oldest];
        m_oldest = (m_oldest + 1) % kKept;
        o.largest = largest;
        o.contours = m_now;
        o.types.assign(types, types + n);
        o.x.assign(x, x + n);
        o.y.assign(y, y + n);
        o.nesting.clear();
        for (size_t c = 0; c < m_now.size(); ++c)
            o.nesting.push_back(int16_t(cword(table, int(c) + 1, 3)));
    }

private:
    struct Contour {
        int first, count;
        uint64_t hash;
    };
    struct Outline {
        float largest = 0;
        std::vector<Contour> contours;
        std::vector<int16_t> types, nesting;
        std::vector<float> x, y;
    };
    // The two outlines of a pair, and room for those a caller alternates with.
    static constexpr int kKept = 4;

    static bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    static uint64_t hashOf(const int16_t *types, const float *x, const float *y, int f, int l)
    {
        return keptHashPoints(1469598103934665603ull, types, x, y, f, l);
    }

    static bool sameContour(const Outline &o, const Contour &kept, const Contour &now,
                            const int16_t *types, const float *x, const float *y)
    {
        const size_t k = size_t(kept.first - 1), p = size_t(now.first - 1), c = size_t(now.count);
        return std::memcmp(o.types.data() + k, types + p, sizeof(int16_t) * c) == 0 &&
               std::memcmp(o.x.data() + k, x + p, sizeof(float) * c) == 0 &&
               std::memcmp(o.y.data() + k, y + p, sizeof(float) * c) == 0;
    }

public:
    // The contours load took, in order.
    const std::vector<Contour> &loaded() const { return m_now; }

private:
    std::vector<Contour> m_now;
    Outline m_kept[kKept];
    int m_oldest = 0;
    std::vector<char> m_used;
    std::vector<int16_t> m_found;
};

NestingMemo nestingMemo;

float scaledX[kSorconPolygonPoints], scaledY[kSorconPolygonPoints];
float polyX[kSorconPolygonPoints], polyY[kSorconPolygonPoints];
int16_t polyTypes[kSorconPolygonPoints];
int32_t polyLast[kSorconPolygonPoints];

// The contours (numbers from 1, in order) that can take part in a nesting
// count, into taking: a contour whose box of scaled points lies more than
// two units from every other contour's box in x or in y is left out. Its
// polygon points lie within 0.05 of that box (a chord point is a sum of
// four products with weights of sum 1 within 1e-6, coordinates at most
// 29000), so that its rounded polygon box and every other's are apart, and
// the nesting counts test no pair it is in: its count is 0 and it adds to
// no other's. The polygons of the others, each made from its own points,
// and the scale of 1 of their boxes stay as they were. False, with every
// contour taking part, where this does not hold: a coordinate beyond that
// size or not finite, a type 12 inside a contour (the whole outline's
// polygon is refused then), or a polygon that could outgrow its capacity.
bool takingPart(const int16_t *types, int n, int contours, std::vector<int> &taking)
{
    taking.clear();
    const auto &loaded = nestingMemo.loaded();
    bool sure = int(loaded.size()) == contours && contours <= 256 && 32 * n < kSorconPolygonPoints;
    struct Box {
        float xmin, xmax, ymin, ymax;
    };
    thread_local std::vector<Box> boxes;
    boxes.clear();
    for (int c = 0; c < contours && sure; ++c) {
        const int f = loaded[size_t(c)].first, l = f + loaded[size_t(c)].count - 1;
        Box b{scaledX[f - 1], scaledX[f - 1], scaledY[f - 1], scaledY[f - 1]};
        for (int p = f; p <= l; ++p) {
            const float px = scaledX[p - 1], py = scaledY[p - 1];
            if (!(std::fabs(px) <= 29000 && std::fabs(py) <= 29000) || (p > f && types[p - 1] == 12)) {
                sure = false;
                break;
            }
            b.xmin = std::min(b.xmin, px);
            b.xmax = std::max(b.xmax, px);
            b.ymin = std::min(b.ymin, py);
            b.ymax = std::max(b.ymax, py);
        }
        boxes.push_back(b);
    }
    for (int c = 0; c < contours; ++c) {
        bool apart = sure;
        for (int d = 0; d < contours && apart; ++d) {
            const Box &a = boxes[size_t(c)], &b = boxes[size_t(d)];
            apart = d == c || a.xmax + 2 < b.xmin || b.xmax + 2 < a.xmin || a.ymax + 2 < b.ymin ||
                    b.ymax + 2 < a.ymin;
        }
        if (!apart)
            taking.push_back(c + 1);
    }
    return sure;
}

thread_local int curvePointsOnOutline = 0;

// The types that the polygon tests read: curve points on the outline made
// corners, so that the polygon runs through them.
const int16_t *polygonTypes(const int16_t *types, int n)
{
    if (!curvePointsOnOutline || n <= 0)
        return types;
    thread_local std::vector<int16_t> mapped;
    mapped.assign(types, types + n);
    std::replace(mapped.begin(), mapped.end(), int16_t(14), int16_t(13));
    return mapped.data();
}

int16_t subTypes[kSorconPolygonPoints];
float subX[kSorconPolygonPoints], subY[kSorconPolygonPoints];

} // namespace

int sorcon_curvepoints(const int *onOutline)
{
    const int before = curvePointsOnOutline;
    curvePointsOnOutline = *onOutline != 0;
    return before;
}

int khead_range(const int *c, const int16_t *table, int *first, int *last)
{
    const int address = rwbJoinWords(table + 2 + 6 * (*c - 1));
    *first = (address - 1) / 2;
    *last = *first + points(table, *c) - 1;
    return 0;
}

int segmap(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
           const int *capacity, int *status)
{
    *status = 0;
    if (*capacity < 8) {
        *status = RWB_KERNEL_FULL;
        return 0;
    }
    if (*n <= 0) {
        table[0] = 0;
        table[1] = 2;
        return 0;
    }
    if (*n == 1) {
        const int16_t one[8] = {0, 8, 0, 3, 0, 0, 0, 1};
        std::memcpy(table, one, sizeof one);
        return 0;
    }
    // The nesting counts come from the polygon: the table's own are made
    // only where there is no polygon to take them from.
    contourranges(types, x, y, n, table, capacity, status);
    if (*status != 0)
        return 0;
    const int contours = rwbContourTotal(table);
    if (contours >= 2) {
        for (int c = 1; c <= contours; ++c) {
            int f = 0, l = 0, st = 1;
            float sense = 0;
            khead_range(&c, table, &f, &l);
            contoursense(types, x, y, &f, &l, &sense, &st);
            word(table, c, 2) = st ? 0 : int16_t(sense);
        }
        const int length = rwbJoinWords(table);
        int nest = 0;
        sorcon_nesting(table, &length, types, x, y, &nest);
        if (nest == 0)
            return 0;
    }
    fkhzr_(types, x, y, n, table, capacity, status);
    return 0;
}

namespace {

// std::max over v[0] .. v[n - 1] in turn, kept in a register: the running
// value of a loop over both arrays went through memory. From a first value
// that is not NaN the fold skips every NaN and keeps the largest value, so
// eight running values from it, folded alike, end on the same one (a zero
// may end with the other sign, which the caller's test above 0 does not
// tell apart); a NaN first value stays.
[[gnu::noinline]] float largestOf(const float *v, int n)
{
    float m = v[0];
    if (std::isnan(m))
        return m;
    float lanes[8];
    for (float &l : lanes)
        l = m;
    int i = 1;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            lanes[j] = std::max(lanes[j], v[i + j]);
    for (; i < n; ++i)
        m = std::max(m, v[i]);
    for (float l : lanes)
        m = std::max(m, l);
    return m;
}

} // namespace

int sorcon_nesting(int16_t *table, const int *length, const int16_t *types, const float *x,
                   const float *y, int *status)
{
    (void)length;
    *status = 0;
    int contours = 0, n = 0;
    contourcount(table, &contours, &n);
    if (contours < 2)
        return 0;
    if (n < 1 || n > kSorconPolygonPoints) {
        *status = 1;
        return 0;
    }
    const float m = std::max(largestOf(x, n), largestOf(y, n));
    // An outline with no positive extent gives no scale to work with.
    if (!(m > 0)) {
        *status = 1;
        return 0;
    }
    // The outlines met before were read with cubic controls.
    const bool memo = !curvePointsOnOutline && nestingMemo.load(table, contours, n, types, x, y);
    if (memo && nestingMemo.recall(table, m, types, x, y))
        return 0;
    // The scaled copy leaves the caller's coordinates bit for bit as they were.
    const float f = 1000.0f / m;
    for (int i = 0; i < n; ++i) {
        scaledX[i] = x[i] * f;
        scaledY[i] = y[i] * f;
    }
    thread_local std::vector<int> taking;
    const bool apart = memo && takingPart(types, n, contours, taking) && int(taking.size()) < contours;
    const int16_t *ftypes = polygonTypes(types, n);
    const float *fx = scaledX, *fy = scaledY;
    int fn = n, fcontours = contours;
    if (apart) {
        // No pair left to test: every count is 0.
        if (taking.size() < 2) {
            for (int c = 1; c <= contours; ++c)
                word(table, c, 3) = 0;
            nestingMemo.keep(table, m, types, x, y, n);
            return 0;
        }
        const auto &loaded = nestingMemo.loaded();
        fn = 0;
        for (int c : taking) {
            const int f = loaded[size_t(c - 1)].first, count = loaded[size_t(c - 1)].count;
            std::copy(types + f - 1, types + f - 1 + count, subTypes + fn);
            std::copy(scaledX + f - 1, scaledX + f - 1 + count, subX + fn);
            std::copy(scaledY + f - 1, scaledY + f - 1 + count, subY + fn);
            fn += count;
        }
        ftypes = subTypes;
        fx = subX;
        fy = subY;
        fcontours = int(taking.size());
    }
    int pcontours = 0, cap = kSorconPolygonPoints, st = 0;
    flattenbe(&fn, ftypes, fx, fy, polyLast, &pcontours, polyX, polyY, &cap, &st);
    if (st != 0 || pcontours != fcontours) {
        *status = 1;
        return 0;
    }
    const int np = polyLast[pcontours - 1];
    // Every point 13 but the first of each contour, in one fill.
    std::fill(polyTypes, polyTypes + np, int16_t(13));
    for (int c = 0; c < pcontours; ++c) {
        const int first = c == 0 ? 1 : polyLast[c - 1] + 1;
        if (first <= np)
            polyTypes[first - 1] = 12;
    }
    std::vector<int16_t> ptable(6 * fcontours + 8);
    int pcap = int(ptable.size());
    nestingcounts(polyTypes, polyX, polyY, &np, ptable.data(), &pcap, &st, false);
    if (st != 0 || rwbContourTotal(ptable.data()) != fcontours) {
        *status = 1;
        return 0;
    }
    if (apart) {
        for (int c = 1; c <= contours; ++c)
            word(table, c, 3) = 0;
        for (int i = 0; i < fcontours; ++i)
            word(table, taking[size_t(i)], 3) = ptable[2 + 6 * i + 3];
    } else {
        for (int c = 1; c <= contours; ++c)
            word(table, c, 3) = ptable[2 + 6 * (c - 1) + 3];
    }
    if (memo)
        nestingMemo.keep(table, m, types, x, y, n);
    return 0;
}

int sorcon_counts(const int16_t *table1, const int16_t *table2, int *count, int *status)
{
    *status = 1;
    *count = 0;
    const int n1 = rwbContourTotal(table1), n2 = rwbContourTotal(table2);
    int n = std::min(n1, n2);
    const int16_t *larger = n1 > n2 ? table1 : table2;
    for (int c = n + 1; c <= std::max(n1, n2); ++c)
        if (points(larger, c) != 1)
            return 0;
    int used = 0;
    for (int c = 1; c <= n; ++c)
        if (points(table1, c) > 1 || points(table2, c) > 1)
            ++used;
    n = used;
    if (n == 0)
        return 0;
    for (int level = 0;; ++level) {
        int a = 0, b = 0;
        for (int c = 1; c <= n; ++c) {
            a += nesting(table1, c) == level;
            b += nesting(table2, c) == level;
        }
        if (a != b)
            return 0;
        if (a == 0)
            break;
    }
    *count = n;
    *status = 0;
    return 0;
}

int sorcon_labels(const int16_t *table1, const int16_t *types1, const float *x1, const float *y1,
                  const int16_t *table2, const int16_t *types2, const float *x2, const float *y2,
                  const int *count, int *status)
{
    *status = 0;
    const int n = std::min({*count, rwbContourTotal(table1), rwbContourTotal(table2)});
    for (int b = 1; b <= n; ++b)
        for (int c = b + 1; c <= n; ++c) {
            if (nesting(table1, b) != nesting(table1, c))
                continue;
            int v = 0, h = 0, v2 = 0, h2 = 0;
            contour_relation(&b, &c, table1, types1, x1, y1, &v, &h);
            contour_relation(&b, &c, table2, types2, x2, y2, &v2, &h2);
            const int hh = h * h2, vv = v * v2;
            if (hh == 30 || vv == 30 || (vv == 2 && hh <= 24) || (hh == 2 && vv <= 24) ||
                h + h2 == 7 || v + v2 == 7) {
                *status = 1;
                return 0;
            }
        }
    return 0;
}

int sorcon_reorder(const int *level, const int *count, int16_t *table, const int *tablecapacity,
                   int16_t *types, float *x, float *y, int16_t *wtypes, float *wx, float *wy,
                   const int *capacity, int *firstcontours, int *firstpoints, int *status)
{
    *status = 0;
    *firstcontours = 0;
    *firstpoints = 0;
    const int n = std::min(*count, rwbContourTotal(table));
    const int L = *level;
    std::vector<char> taken(n + 1, 0);
    std::vector<int> order;
    auto take = [&](int c) {
        taken[c] = 1;
        order.push_back(c);
    };
    // As far as the inside tests read.
    int reach = 0;
    for (int c = 1; c <= n; ++c) {
        int f = 0, l = 0;
        khead_range(&c, table, &f, &l);
        reach = std::max(reach, l);
    }
    const int16_t *inTypes = polygonTypes(types, reach);
    for (int c = 1; c <= n; ++c) {
        if (taken[c])
            continue;
        const int nc = nesting(table, c);
        if (!(nc <= L || (L == -1 && nc == 0)))
            continue;
        take(c);
        if (nc != L)
            continue;
        int fa, la;
        khead_range(&c, table, &fa, &la);
        for (int d = 1; d <= n; ++d) {
            if (taken[d] || nesting(table, d) != L + 1)
                continue;
            int fb, lb, inside = 0;
            khead_range(&d, table, &fb, &lb);
            contour_inside(&fa, &la, &fb, &lb, inTypes, x, y, &inside);
            if (inside)
                take(d);
        }
    }
    *firstcontours = int(order.size());
    for (int c : order)
        *firstpoints += points(table, c);
    for (int c = 1; c <= n; ++c)
        if (!taken[c] && nesting(table, c) > L + 1)
            take(c);
    // Contours of level + 1 inside no contour of the level keep their place at the end.
    for (int c = 1; c <= n; ++c)
        if (!taken[c])
            take(c);
    int total = 0, np = 0;
    contourcount(table, &total, &np);
    int out = 0;
    for (int c : order) {
        int f, l;
        khead_range(&c, table, &f, &l);
        if (f < 1 || l > np || out + (l - f + 1) > *capacity) {
            *status = 1;
            return 0;
        }
        for (int p = f; p <= l; ++p, ++out) {
            wtypes[out] = types[p - 1];
            wx[out] = x[p - 1];
            wy[out] = y[p - 1];
        }
    }
    // Points of contours beyond count stay behind the reordered ones.
    for (int p = out + 1; p <= np; ++p)
        if (out < *capacity) {
            wtypes[out] = types[p - 1];
            wx[out] = x[p - 1];
            wy[out] = y[p - 1];
            ++out;
        }
    std::memcpy(types, wtypes, sizeof(int16_t) * out);
    std::memcpy(x, wx, sizeof(float) * out);
    std::memcpy(y, wy, sizeof(float) * out);
    segmap(types, x, y, &out, table, tablecapacity, status);
    return 0;
}

int sorcon_identify(const int16_t *types1, const float *x1, const float *y1, const int *n1,
                    const int16_t *types2, const float *x2, const float *y2, const int *n2,
                    int32_t *partner, int *count, int *status, char *message, const int *length)
{
    afWeights[0][1] = 0.1f;
    afWeights[2][1] = 0.0f;
    afWeights[5][1] = 0.0f;
    afOutlineKind = 1;
    *status = 0;
    *count = 0;
    putMessage(message, length ? *length : 0, "", nullptr);
    AfWorkArea *w = afWorkArea();
    int16_t st = 0, kind = 0;
    int32_t c1 = 0, c2 = 0;
    contour_heads(types1, n1, &w->ranges[0], &c1, &st, &kind);
    if (st == 0)
        contour_heads(types2, n2, &w->ranges[1], &c2, &st, &kind);
    if (st == 0 && c1 != c2) {
        st = 1001;
        kind = 1;
    }
    if (st != 0) {
        errorMessage(st, kind, message, length ? *length : 0, status);
        return 0;
    }
    *count = c1;
    if (c1 == 1) {
        partner[0] = 1;
        return 0;
    }
    if (c1 == 2)
        afOutlineKind = 2;
    for (int i = 0; i < c1; ++i)
        partner[i] = 0;
    contour_features(types1, x1, y1, &c1, &w->ranges[0], &w->features[0], &w->relations[0], &st,
                     &kind);
    if (st == 0)
        contour_features(types2, x2, y2, &c2, &w->ranges[1], &w->features[1], &w->relations[1],
                         &st, &kind);
    std::vector<int32_t> assignment(kAfMaxContours + 1, 0);
    if (st == 0)
        afclass(&w->features[0], &w->features[1], &w->ranges[0], &w->ranges[1], &c1, &c2, x1, y1,
                x2, y2, &w->relations[0], &w->relations[1], &w->scores, assignment.data(), &st);
    if (st == 0)
        afclass_assign(&w->features[0], &w->features[1], &c1, &c2, &w->scores, assignment.data(),
                       &st, &kind);
    if (st != 0) {
        errorMessage(st, kind ? kind : 2, message, length ? *length : 0, status);
        return 0;
    }
    for (int i = 0; i < c1; ++i) {
        partner[i] = assignment[i];
        if (partner[i] < 1 || partner[i] > c2) {
            partner[i] = 0;
            *status = 1;
        }
    }
    if (*status == 1)
        putWhole(message, length ? *length : 0, " identification not completely possible !");
    return 0;
}

int sorcon_axisweights(const float *a, const float *b, const float *c, const float *d,
                       float *old1, float *old2, float *old3, float *old4)
{
    *old1 = afWeights[4][0];
    *old2 = afWeights[4][1];
    *old3 = afWeights[4][2];
    *old4 = afWeights[4][3];
    afWeights[4][0] = *a;
    afWeights[4][1] = *b;
    afWeights[4][2] = *c;
    afWeights[4][3] = *d;
    return 0;
}

const char *sorcon_message() { return lastMessage; }

int ccords(const char *caption, const int16_t *k, const int *koanf1, const int *koend1, const int16_t *kk,
           const int *koanf2, const int *koend2)
{
    std::printf("ccords: %s fortran koanf1 %d koend1 %d / koanf2 %d koend2 %d\n", caption ? caption : "", *koanf1,
                *koend1, *koanf2, *koend2);
    int i = *koanf1, j = *koanf2;
    for (; i <= *koend1 && j <= *koend2; ++i, ++j)
        if (k[i - 1] != kk[j - 1])
            std::printf("k[%d] != kk[%d]  ----  %d  %d\n", i, j, int(k[i - 1]), int(kk[j - 1]));
    std::fflush(stdout);
    return i;
}
