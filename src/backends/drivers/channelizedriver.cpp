#include "channelizedriver.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "zovalloc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kExtraRoom = 20;
// Runs that hold the points at new folds before the folding contours are
// given back whole.
constexpr int kShapeRounds = 4;
constexpr double kPi = 3.14159265358979323846;
// Splits of a run of values that a settling tries when the run as a whole
// would fold a contour.
constexpr size_t kSplitTries = 3;
// Runs on the result after the first; two were always enough on the fonts
// tried.
constexpr int kMoreRuns = 3;
// Runs made again with the held points that a run on the result frees.
constexpr int kRedoRuns = 3;
// The header floats a slanted run updates (the box and the bearings).
constexpr int kSlantedHeader = RWB_H_XMAX + 1;

// Contour k's range when it is closed (its last point repeats the first);
// open contours are left to themselves, as the routines of the passes do.
bool closedRange(const int16_t *table, int k, int n, const float *x, const float *y, int *first,
                 int *last)
{
    int sense = 0, nesting = 0, st = 0;
    zr4poi(table, &k, &sense, &nesting, first, last, &st);
    return st == 0 && *first >= 1 && *last <= n && *first < *last
        && std::fabs(x[*first - 1] - x[*last - 1]) <= 0.01f
        && std::fabs(y[*first - 1] - y[*last - 1]) <= 0.01f;
}

// Each list entry within the tolerance of an extra position takes it, and
// the extra positions the list does not hold yet are appended.
void mergeExtra(float *list, int *count, int capacity, const float *extra, int extraCount,
                float tol)
{
    for (int e = 0; e < extraCount; ++e) {
        bool held = false;
        for (int v = 0; v < *count; ++v) {
            if (std::fabs(list[v] - extra[e]) <= tol)
                list[v] = extra[e];
            held = held || list[v] == extra[e];
        }
        if (!held && *count < capacity)
            list[(*count)++] = extra[e];
    }
}

// One direction: c the coordinate of the pass, o the other (1-based points
// as the routines take them, 0-based arrays here).
void channelPass(int16_t *types, float *c, float *o, const int *n, const float *list, int count,
                 float *work, const int16_t *table, const float *tolerance)
{
    if (count <= 0)
        return;
    std::copy(c, c + *n, work);
    const float tol = *tolerance;
    const int nc = rwbContourTotal(table);
    // A point takes the last value of the list that is within reach of it
    // (later channels win), so the list is searched from its end, once for
    // every point rather than the contours once for every value.
    for (int k = 1; k <= nc; ++k) {
        int first = 0, last = 0;
        if (!closedRange(table, k, *n, work, o, &first, &last))
            continue;
        for (int i = first; i <= last; ++i) {
            const int own = types[i - 1];
            if (own < 0 || own >= 100)
                continue;
            // A start goes as its closing copy goes, marks included.
            // The channel is measured from where the point was before
            // the pass: a later channel wins, but no chain of channels
            // takes a point farther than the tolerance.
            const int t = own == 12 ? types[last - 1] : own;
            if (t != 13 && t != 15)
                continue;
            const float w = work[i - 1];
            for (int v = count; v-- > 0;)
                if (std::fabs(w - list[v]) <= tol) {
                    c[i - 1] = list[v];
                    break;
                }
        }
    }
    chanalign(types, c, o, n, table, tolerance);
    chanfinish(types, work, o, n, c, table, tolerance);
    for (int i = 0; i < *n; ++i)
        if (types[i] >= 1000)
            types[i] = int16_t(types[i] % 100);
}


// --- the shape guard ------------------------------------------------------------
// Lining up points can fold a contour: a short edge whose two ends take one
// channel in x and another in y shrinks to a point, and the curve beside it
// turns into a loop. Where a contour comes out crossing or touching itself,
// or crossing or touching another contour, and did not before, the on-curve
// points at the ends of the segments that meet are held and the run is made
// again from the points as they came; a contour that still folds after a
// few rounds gets its points back.

// Grows a vector without setting what it adds: a ring is made in room
// kept from the contour before, and every vertex is written.
template <class T> struct Unset : std::allocator<T> {
    template <class U> struct rebind {
        using other = Unset<U>;
    };
    Unset() = default;
    template <class U> Unset(const Unset<U> &) noexcept {}
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};

template <class T> using Room = std::vector<T, Unset<T>>;

struct Ring {
    Room<double> x, y; // the closing point not repeated
    // The outline segment of the edge that ends at each vertex: the on-curve
    // points (1-based) it runs between; the edge from the last vertex back
    // to the first belongs to the first vertex.
    Room<int> from, to;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The weights of a curve's points at t = 1/8 .. 8/8, each product formed
// in the order the terms of the curve's sum take it (u·u·u, 3·u·u·t, ...),
// so that a weight times a point is the term as written out.
struct CurveSteps {
    double w[8][4];
};

constexpr CurveSteps cubicSteps()
{
    CurveSteps c{};
    for (int s = 1; s <= 8; ++s) {
        const double t = s / 8.0, u = 1 - t;
        c.w[s - 1][0] = u * u * u;
        c.w[s - 1][1] = 3 * u * u * t;
        c.w[s - 1][2] = 3 * u * t * t;
        c.w[s - 1][3] = t * t * t;
    }
    return c;
}

constexpr CurveSteps quadSteps()
{
    CurveSteps c{};
    for (int s = 1; s <= 8; ++s) {
        const double t = s / 8.0, u = 1 - t;
        c.w[s - 1][0] = u * u;
        c.w[s - 1][1] = 2 * u * t;
        c.w[s - 1][2] = t * t;
    }
    return c;
}

constexpr CurveSteps kCubicSteps = cubicSteps(), kQuadSteps = quadSteps();

// The contour first..last (1-based) as a polygon: BE cubics and QQ
// quadratics in 8 steps each, ZR points as they are. Made in r, whose
// room is kept: the fold checks make a contour's ring again and again.
// A vertex equal to the one before is left out.
void flattenInto(Ring &r, int format, const int16_t *types, const float *x, const float *y,
                 int first, int last)
{
    r.xmin = r.xmax = r.ymin = r.ymax = 0;
    // At most eight vertices for every point after the first, and the first.
    const size_t most = 8 * size_t(last - first) + 1;
    r.x.resize(most);
    r.y.resize(most);
    r.from.resize(most);
    r.to.resize(most);
    double *rx = r.x.data(), *ry = r.y.data();
    int *rf = r.from.data(), *rt = r.to.data();
    size_t k = 0;
    const auto add = [&](double px, double py, int from, int to) {
        if (k > 0 && rx[k - 1] == px && ry[k - 1] == py)
            return;
        rx[k] = px;
        ry[k] = py;
        rf[k] = from;
        rt[k] = to;
        ++k;
    };
    double px = x[first - 1], py = y[first - 1];
    int ps = first;
    add(px, py, first, first);
    for (int j = first + 1; j <= last;) {
        if (types[j - 1] < 0) {
            ++j;
            continue;
        }
        int e = j;
        while (e <= last && types[e - 1] % 100 == 14)
            ++e;
        const int controls = e - j;
        if (e > last) {
            for (int q = j; q <= last; ++q)
                add(x[q - 1], y[q - 1], ps, last);
            break;
        }
        const double ex = x[e - 1], ey = y[e - 1];
        if (format == RWB_FORMAT_BE && controls == 2) {
            const double x1 = x[j - 1], y1 = y[j - 1], x2 = x[j], y2 = y[j];
            for (int s = 0; s < 8; ++s) {
                const double *w = kCubicSteps.w[s];
                add(w[0] * px + w[1] * x1 + w[2] * x2 + w[3] * ex,
                    w[0] * py + w[1] * y1 + w[2] * y2 + w[3] * ey, ps, e);
            }
        } else if (format == RWB_FORMAT_QQ && controls == 1) {
            const double x1 = x[j - 1], y1 = y[j - 1];
            for (int s = 0; s < 8; ++s) {
                const double *w = kQuadSteps.w[s];
                add(w[0] * px + w[1] * x1 + w[2] * ex, w[0] * py + w[1] * y1 + w[2] * ey, ps, e);
            }
        } else {
            for (int q = j; q <= e; ++q)
                add(x[q - 1], y[q - 1], ps, e);
        }
        px = ex;
        py = ey;
        ps = e;
        j = e + 1;
    }
    while (k > 1 && rx[k - 1] == rx[0] && ry[k - 1] == ry[0]) {
        rf[0] = rf[k - 1];
        rt[0] = rt[k - 1];
        --k;
    }
    r.x.resize(k);
    r.y.resize(k);
    r.from.resize(k);
    r.to.resize(k);
    if (k > 0) {
        const auto [x0, x1] = std::minmax_element(r.x.begin(), r.x.end());
        const auto [y0, y1] = std::minmax_element(r.y.begin(), r.y.end());
        r.xmin = *x0, r.xmax = *x1, r.ymin = *y0, r.ymax = *y1;
    }
}

Ring flatten(int format, const int16_t *types, const float *x, const float *y, int first, int last)
{
    Ring r;
    flattenInto(r, format, types, x, y, first, last);
    return r;
}

double orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

bool within(double ax, double ay, double bx, double by, double px, double py)
{
    return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py
        && py <= std::max(ay, by);
}

// Whether segments ab and cd share a point, ends included.
bool meet(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double o1 = orient(ax, ay, bx, by, cx, cy), o2 = orient(ax, ay, bx, by, dx, dy);
    const double o3 = orient(cx, cy, dx, dy, ax, ay), o4 = orient(cx, cy, dx, dy, bx, by);
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && within(ax, ay, bx, by, cx, cy)) || (o2 == 0 && within(ax, ay, bx, by, dx, dy))
        || (o3 == 0 && within(cx, cy, dx, dy, ax, ay)) || (o4 == 0 && within(cx, cy, dx, dy, bx, by));
}

struct Segment {
    double ax, ay, bx, by;
    int ring, index;
    int from, to; // the outline segment's on-curve ends
    double lx, hx, ly, hy; // the box
};

// The ring's segments appended to the first *used of out, with only those
// whose box meets the box of other when it is given: no other segment can
// meet one of the other ring's. out only grows: what lies past *used is
// room, not segments.
void addSegments(const Ring &r, int ring, std::vector<Segment> &out, size_t *used,
                 const Ring *other = nullptr)
{
    const size_t m = r.x.size();
    if (out.size() < *used + m)
        out.resize(*used + m);
    Segment *dst = out.data() + *used;
    size_t k = 0;
    for (size_t i = 0; i < m; ++i) {
        const size_t j = i + 1 < m ? i + 1 : 0;
        const double ax = r.x[i], ay = r.y[i], bx = r.x[j], by = r.y[j];
        const double lx = std::min(ax, bx), hx = std::max(ax, bx), ly = std::min(ay, by),
                     hy = std::max(ay, by);
        if (other && (hx < other->xmin || lx > other->xmax || hy < other->ymin || ly > other->ymax))
            continue;
        dst[k++] = {ax, ay, bx, by, ring, int(i), r.from[j], r.to[j], lx, hx, ly, hy};
    }
    *used += k;
}

// Whether two segments that meet are a fault: any two of different rings,
// two of one ring that are not neighbours, and neighbours that fold back
// onto each other.
inline bool faulty(const Segment &s, const Segment &t, size_t ringSize)
{
    if (s.ring != t.ring)
        return true;
    const int m = int(ringSize);
    const int d = std::abs(s.index - t.index);
    if (d != 1 && d != m - 1)
        return true;
    // Neighbours share one end: a fault only when they run back along each
    // other (collinear, pointing apart from the shared end on one side).
    const Segment &a = (t.index == (s.index + 1) % m) ? s : t;
    const Segment &b = &a == &s ? t : s;
    if (orient(a.ax, a.ay, a.bx, a.by, b.bx, b.by) != 0)
        return false;
    return (a.ax - a.bx) * (b.bx - b.ax) + (a.ay - a.by) * (b.by - b.ay) > 0;
}

using Keyed = std::pair<double, uint32_t>;

// Sorts by key (the order of equal keys is left open). The left ends of a
// ring's segments, taken round the ring, rise and fall in a few long runs:
// the runs are found and merged, which saves part of a sort's work.
void sortKeyed(std::vector<Keyed> &v)
{
    const size_t n = v.size();
    if (n < 2)
        return;
    for (const Keyed &e : v)
        if (std::isnan(e.first)) {
            std::sort(v.begin(), v.end(), [](const Keyed &s, const Keyed &t) { return s.first < t.first; });
            return;
        }
    thread_local std::vector<size_t> starts, next;
    thread_local std::vector<Keyed> other;
    starts.clear();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        if (j < n && v[j].first < v[i].first) {
            while (j < n && v[j].first < v[j - 1].first)
                ++j;
            std::reverse(v.begin() + std::ptrdiff_t(i), v.begin() + std::ptrdiff_t(j));
        } else {
            while (j < n && !(v[j].first < v[j - 1].first))
                ++j;
        }
        starts.push_back(i);
        i = j;
    }
    if (starts.size() == 1)
        return;
    starts.push_back(n);
    other.resize(n);
    const auto less = [](const Keyed &s, const Keyed &t) { return s.first < t.first; };
    while (starts.size() > 2) {
        next.clear();
        size_t r = 0;
        for (; r + 2 < starts.size(); r += 2) {
            std::merge(v.begin() + std::ptrdiff_t(starts[r]), v.begin() + std::ptrdiff_t(starts[r + 1]),
                       v.begin() + std::ptrdiff_t(starts[r + 1]), v.begin() + std::ptrdiff_t(starts[r + 2]),
                       other.begin() + std::ptrdiff_t(starts[r]), less);
            next.push_back(starts[r]);
        }
        if (r + 1 < starts.size()) {
            std::copy(v.begin() + std::ptrdiff_t(starts[r]), v.begin() + std::ptrdiff_t(starts[r + 1]),
                      other.begin() + std::ptrdiff_t(starts[r]));
            next.push_back(starts[r]);
        }
        next.push_back(n);
        v.swap(other);
        starts.swap(next);
    }
}

// Whether a segment of one ring (segs before own) meets one of the other
// (from own on), with culprits as ringFault gives them. Each ring's
// segments are sorted by their left ends apart, and every segment looks
// only at the other ring's whose left ends lie within its x range (those
// of the first ring from equal left ends on, those of the second beyond
// them): the same pairs as one sweep over both, without walking past the
// pairs of one ring, which most of the time are nearly all.
bool crossFault(const Segment *segs, size_t own, size_t total, std::vector<int> *culprits)
{
    thread_local std::vector<Keyed> first, second;
    const auto sorted = [&](std::vector<Keyed> &order, size_t from, size_t to) {
        order.resize(to - from);
        for (size_t i = from; i < to; ++i)
            order[i - from] = {segs[i].lx, uint32_t(i)};
        sortKeyed(order);
    };
    sorted(first, 0, own);
    sorted(second, own, total);
    bool found = false;
    // The segments of the other ring whose left ends from start on lie
    // within s's x range.
    const auto sweep = [&](const Segment &s, const std::vector<std::pair<double, uint32_t>> &other,
                           size_t start) {
        for (size_t j = start; j < other.size() && other[j].first <= s.hx; ++j) {
            const Segment &t = segs[other[j].second];
            if (t.hy < s.ly || t.ly > s.hy)
                continue;
            if (meet(s.ax, s.ay, s.bx, s.by, t.ax, t.ay, t.bx, t.by)) {
                if (!culprits)
                    return true;
                found = true;
                culprits->insert(culprits->end(), {s.from, s.to, t.from, t.to});
            }
        }
        return false;
    };
    const auto key = [](const std::pair<double, uint32_t> &e, double v) { return e.first < v; };
    const auto keyAbove = [](double v, const std::pair<double, uint32_t> &e) { return v < e.first; };
    for (const auto &e : first) {
        const Segment &s = segs[e.second];
        const size_t start = size_t(std::lower_bound(second.begin(), second.end(), s.lx, key) - second.begin());
        if (sweep(s, second, start))
            return true;
    }
    for (const auto &e : second) {
        const Segment &s = segs[e.second];
        const size_t start = size_t(std::upper_bound(first.begin(), first.end(), s.lx, keyAbove) - first.begin());
        if (sweep(s, first, start))
            return true;
    }
    return found;
}

// Whether the rings (one, or two with ring numbers 0 and 1) have a fault:
// a sweep over the segments sorted by their left end. With culprits, every
// fault adds the on-curve ends of the outline segments that meet (a ring
// without area adds all of its own).
bool ringFault(const Ring *a, const Ring *b, std::vector<int> *culprits = nullptr)
{
    if (b && (a->xmax < b->xmin || b->xmax < a->xmin || a->ymax < b->ymin || b->ymax < a->ymin))
        return false;
    if (!b) {
        double area = 0;
        for (size_t i = 0, m = a->x.size(); i < m; ++i) {
            const size_t j = i + 1 < m ? i + 1 : 0;
            area += a->x[i] * a->y[j] - a->x[j] * a->y[i];
        }
        if (a->x.size() < 3 || area == 0) {
            if (culprits)
                for (size_t i = 0; i < a->from.size(); ++i)
                    culprits->insert(culprits->end(), {a->from[i], a->to[i]});
            return true;
        }
    }
    // The buffers are kept from call to call: a run asks this for every
    // group it puts.
    thread_local std::vector<Segment> segs;
    thread_local std::vector<std::pair<double, uint32_t>> order;
    size_t used = 0;
    addSegments(*a, 0, segs, &used, b);
    if (b) {
        const size_t own = used;
        addSegments(*b, 1, segs, &used, a);
        if (own == 0 || own == used)
            return false;
        return crossFault(segs.data(), own, used, culprits);
    }
    // Every pair whose x ranges meet is visited once whatever the order of
    // equal left ends, so what is found does not depend on it.
    order.resize(used);
    for (size_t i = 0; i < used; ++i)
        order[i] = {segs[i].lx, uint32_t(i)};
    sortKeyed(order);
    bool found = false;
    for (size_t i = 0; i < order.size(); ++i) {
        const Segment &s = segs[order[i].second];
        const double right = s.hx, lo = s.ly, hi = s.hy;
        for (size_t j = i + 1; j < order.size() && order[j].first <= right; ++j) {
            const Segment &t = segs[order[j].second];
            if (b && s.ring == t.ring)
                continue;
            if (t.hy < lo || t.ly > hi)
                continue;
            // Neighbours always meet at their shared end: whether they fold
            // back, one orientation, is asked before whether they meet.
            if (faulty(s, t, s.ring == 0 ? a->x.size() : b->x.size())
                && meet(s.ax, s.ay, s.bx, s.by, t.ax, t.ay, t.bx, t.by)) {
                if (!culprits)
                    return true;
                found = true;
                culprits->insert(culprits->end(), {s.from, s.to, t.from, t.to});
            }
        }
    }
    return found;
}

struct Contour {
    int first, last;
    bool changed;
    Ring before, after;
};

// The closed contours of the points as they came (x0, y0) and as they are.
std::vector<Contour> contoursOf(int format, const int16_t *table, int n, const int16_t *types,
                                const float *x, const float *y, const float *x0, const float *y0)
{
    std::vector<Contour> cs;
    for (int k = 1, nc = rwbContourTotal(table); k <= nc; ++k) {
        int first = 0, last = 0;
        if (!closedRange(table, k, n, x0, y0, &first, &last))
            continue;
        bool changed = false;
        for (int i = first - 1; i < last && !changed; ++i)
            changed = x[i] != x0[i] || y[i] != y0[i];
        cs.push_back({first, last, changed, flatten(format, types, x0, y0, first, last), Ring()});
        cs.back().after = changed ? flatten(format, types, x, y, first, last) : cs.back().before;
    }
    return cs;
}

// What the single-ring fold check gave for a contour's points, kinds and
// format, by their bits: glyphs that share a contour (an accented letter
// and its base) ask it for the very same points. The faults' points are
// kept counted from the contour's first point. A slot holds one contour;
// another with the same slot takes its place.
struct KeptRing {
    bool used = false;
    int format = 0;
    uint64_t hash = 0;
    std::vector<signed char> kinds;
    std::vector<float> x, y;
    std::vector<int> found;
    bool fault = false;
};

uint64_t ringHash(int format, const std::vector<signed char> &kinds, const std::vector<float> &x,
                  const std::vector<float> &y)
{
    uint64_t h = 1469598103934665603ull ^ uint64_t(uint32_t(format));
    const auto mix = [&h](uint32_t w) { h = (h ^ w) * 1099511628211ull; };
    for (size_t i = 0; i < x.size(); ++i) {
        uint32_t a, b;
        std::memcpy(&a, &x[i], sizeof a);
        std::memcpy(&b, &y[i], sizeof b);
        mix(a);
        mix(b);
    }
    for (signed char k : kinds)
        mix(uint32_t(uint8_t(k)));
    return h ^ (h >> 29);
}

template <class T, class A> bool sameBits(const std::vector<T, A> &a, const std::vector<T, A> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// What ringFault gives for r alone, from was, a ring of the same contour
// with as many vertices that it found clear: a pair of segments that are
// the same in both (ends, outline segment, place in the ring) meets as it
// did, so only pairs with a segment that changed are asked. False where
// that cannot be told so (the rings differ in size or in outline segments,
// or a vertex is not finite, where the sweep's order is not a box test);
// otherwise *fault and culprits are what ringFault would give, the
// culprits in another order.
bool ringFaultSince(const Ring &r, const Ring &was, bool *fault, std::vector<int> *culprits)
{
    const size_t m = r.x.size();
    if (m < 3 || was.x.size() != m || !sameBits(r.from, was.from) || !sameBits(r.to, was.to))
        return false;
    thread_local std::vector<Segment> segs;
    thread_local std::vector<uint32_t> moved;
    thread_local std::vector<char> isMoved;
    segs.resize(m);
    isMoved.assign(m, 0);
    moved.clear();
    for (size_t i = 0; i < m; ++i) {
        if (!std::isfinite(r.x[i]) || !std::isfinite(r.y[i]))
            return false;
        const size_t j = i + 1 < m ? i + 1 : 0;
        const double ax = r.x[i], ay = r.y[i], bx = r.x[j], by = r.y[j];
        segs[i] = {ax, ay, bx, by, 0, int(i), r.from[j], r.to[j], std::min(ax, bx), std::max(ax, bx),
                   std::min(ay, by), std::max(ay, by)};
        if (ax != was.x[i] || ay != was.y[i] || bx != was.x[j] || by != was.y[j]) {
            moved.push_back(uint32_t(i));
            isMoved[i] = 1;
        }
    }
    // The zero-area test as ringFault makes it, sum for sum.
    double area = 0;
    for (size_t i = 0; i < m; ++i) {
        const size_t j = i + 1 < m ? i + 1 : 0;
        area += r.x[i] * r.y[j] - r.x[j] * r.y[i];
    }
    if (area == 0) {
        for (size_t i = 0; i < m; ++i)
            culprits->insert(culprits->end(), {r.from[i], r.to[i]});
        *fault = true;
        return true;
    }
    // Moved segments come in a few runs round the ring (the points a group
    // moves and the curves beside them): a segment outside a run's box is
    // passed over for the whole run.
    bool found = false;
    for (size_t q = 0; q < moved.size();) {
        size_t e = q + 1;
        while (e < moved.size() && moved[e] == moved[e - 1] + 1)
            ++e;
        double lx = segs[moved[q]].lx, hx = segs[moved[q]].hx, ly = segs[moved[q]].ly, hy = segs[moved[q]].hy;
        for (size_t u = q + 1; u < e; ++u) {
            const Segment &s = segs[moved[u]];
            lx = std::min(lx, s.lx), hx = std::max(hx, s.hx), ly = std::min(ly, s.ly), hy = std::max(hy, s.hy);
        }
        const size_t i0 = moved[q], i1 = moved[e - 1];
        for (size_t k = 0; k < m; ++k) {
            const Segment &t = segs[k];
            if (t.lx > hx || lx > t.hx || t.hy < ly || t.ly > hy)
                continue;
            for (size_t i = i0; i <= i1; ++i) {
                // A pair of two moved segments is asked once, from the first.
                if (k == i || (isMoved[k] && k < i))
                    continue;
                const Segment &s = segs[i];
                if (t.lx > s.hx || s.lx > t.hx || t.hy < s.ly || t.ly > s.hy)
                    continue;
                if (faulty(s, t, m) && meet(s.ax, s.ay, s.bx, s.by, t.ax, t.ay, t.bx, t.by)) {
                    found = true;
                    culprits->insert(culprits->end(), {s.from, s.to, t.from, t.to});
                }
            }
        }
        q = e;
    }
    *fault = found;
    return true;
}

// The fold checks of one run. The points as they came, the contour table
// and the point count stay the same through a run, so the contours and
// their rings as they came are made once, with what they fault; a
// contour's ring as it is now is made again only when its points moved
// since it was last made. Rings depend on the kinds of the points (left
// out, control, on-curve): a change of kinds makes a contour's rings anew.
class FoldChecks {
public:
    FoldChecks(int format, const int16_t *table, int n, const float *x0, const float *y0)
        : format_(format), n_(n), x0_(x0), y0_(y0)
    {
        for (int k = 1, nc = rwbContourTotal(table); k <= nc; ++k) {
            int first = 0, last = 0;
            if (closedRange(table, k, n, x0, y0, &first, &last)) {
                if (m_ == cs_.size())
                    cs_.emplace_back();
                cs_[m_].reset(first, last);
                ++m_;
            }
        }
    }

    // The on-curve points that moved at the ends of the segments that meet
    // at the faults the run made (1-based, starts given as their closing
    // copies); empty when it made none. With px and py, points for which
    // this gave none as well, only the contours that differ from those are
    // checked: the others, alone and with each other, give what they gave
    // then.
    std::vector<int> newFaults(const int16_t *types, const float *x, const float *y,
                               const float *px = nullptr, const float *py = nullptr)
    {
        // Nothing moved, nothing folds: the contours need not be flattened.
        if (std::equal(x, x + n_, x0_) && std::equal(y, y + n_, y0_))
            return {};
        const size_t m = m_;
        std::vector<char> changed(m), touched(m, 1);
        bool kindsChanged = false;
        for (size_t k = 0; k < m; ++k) {
            Entry &e = cs_[k];
            const size_t a = size_t(e.first - 1), b = size_t(e.last);
            if (!sameKinds(e, types)) {
                e.kinds.resize(b - a);
                for (size_t i = a; i < b; ++i)
                    e.kinds[i - a] = kindOf(types[i]);
                e.beforeMade = e.afterMade = e.clearMade = false;
                kindsChanged = true;
            }
            changed[k] = !std::equal(x + a, x + b, x0_ + a) || !std::equal(y + a, y + b, y0_ + a);
            if (px && py)
                touched[k] = !std::equal(x + a, x + b, px + a) || !std::equal(y + a, y + b, py + a);
        }
        if (kindsChanged)
            pairsBefore_.clear();
        // Each contour's ring once for all the pairs it is in.
        std::vector<const Ring *> rings(m, nullptr);
        const auto ring = [&](size_t k) -> const Ring & {
            if (!rings[k])
                rings[k] = changed[k] ? &after(k, types, x, y) : &before(k, types);
            return *rings[k];
        };
        std::vector<int> culprits;
        for (size_t k = 0; k < m; ++k) {
            if (!changed[k] || !touched[k])
                continue;
            Entry &e = cs_[k];
            after(k, types, x, y);
            if (e.afterFault < 0)
                keptRingFault(format_, e);
            if (e.afterFault && !beforeFault(k, types))
                culprits.insert(culprits.end(), e.afterFound.begin(), e.afterFound.end());
        }
        for (size_t i = 0; i < m; ++i)
            for (size_t j = i + 1; j < m; ++j) {
                if ((!changed[i] && !changed[j]) || (!touched[i] && !touched[j]))
                    continue;
                std::vector<int> found;
                if (ringFault(&ring(i), &ring(j), &found) && !beforeFault(i, j, types))
                    culprits.insert(culprits.end(), found.begin(), found.end());
            }
        // Holding a point that did not move cannot undo a fold.
        culprits.erase(std::remove_if(culprits.begin(), culprits.end(),
                                      [&](int p) { return x[p - 1] == x0_[p - 1] && y[p - 1] == y0_[p - 1]; }),
                       culprits.end());
        for (int &p : culprits)
            for (size_t k = 0; k < m; ++k)
                if (p == cs_[k].first)
                    p = cs_[k].last;
        std::sort(culprits.begin(), culprits.end());
        culprits.erase(std::unique(culprits.begin(), culprits.end()), culprits.end());
        return culprits;
    }

private:
    struct Entry {
        int first = 0, last = 0;
        std::vector<signed char> kinds;
        bool beforeMade = false, afterMade = false;
        Ring before, after;
        signed char beforeFault = -1, afterFault = -1; // -1 not asked yet
        std::vector<float> ax, ay; // the points the ring after was made of
        std::vector<int> afterFound;
        // The last ring after checked clear, with these kinds.
        Ring clear;
        bool clearMade = false;

        void reset(int from, int to)
        {
            first = from;
            last = to;
            kinds.clear();
            beforeMade = afterMade = clearMade = false;
            beforeFault = afterFault = -1;
            ax.clear();
            ay.clear();
            afterFound.clear();
        }
    };

    static std::vector<Entry> &pool()
    {
        thread_local std::vector<Entry> entries;
        return entries;
    }

    static signed char kindOf(int16_t t) { return t < 0 ? 0 : t % 100 == 14 ? 1 : 2; }

    bool sameKinds(const Entry &e, const int16_t *types) const
    {
        const size_t a = size_t(e.first - 1), b = size_t(e.last);
        if (e.kinds.size() != b - a)
            return false;
        for (size_t i = a; i < b; ++i)
            if (e.kinds[i - a] != kindOf(types[i]))
                return false;
        return true;
    }

    const Ring &before(size_t k, const int16_t *types)
    {
        Entry &e = cs_[k];
        if (!e.beforeMade) {
            flattenInto(e.before, format_, types, x0_, y0_, e.first, e.last);
            e.beforeMade = true;
            e.beforeFault = -1;
        }
        return e.before;
    }

    const Ring &after(size_t k, const int16_t *types, const float *x, const float *y)
    {
        Entry &e = cs_[k];
        const size_t a = size_t(e.first - 1), b = size_t(e.last);
        if (!e.afterMade || !std::equal(x + a, x + b, e.ax.begin()) || !std::equal(y + a, y + b, e.ay.begin())) {
            flattenInto(e.after, format_, types, x, y, e.first, e.last);
            e.ax.assign(x + a, x + b);
            e.ay.assign(y + a, y + b);
            e.afterMade = true;
            e.afterFault = -1;
        }
        return e.after;
    }

    // The single-ring check of e's ring after (made of e.ax, e.ay), from
    // the kept table where it holds the same contour.
    static void keptRingFault(int format, Entry &e)
    {
        constexpr size_t kSlots = 1024;
        thread_local std::vector<KeptRing> table(kSlots);
        const uint64_t hash = ringHash(format, e.kinds, e.ax, e.ay);
        KeptRing &k = table[size_t(hash % kSlots)];
        if (k.used && k.hash == hash && k.format == format && sameBits(k.kinds, e.kinds)
            && sameBits(k.x, e.ax) && sameBits(k.y, e.ay)) {
            e.afterFault = k.fault;
            e.afterFound.resize(k.found.size());
            for (size_t i = 0; i < k.found.size(); ++i)
                e.afterFound[i] = k.found[i] + e.first;
            keepIfClear(e);
            return;
        }
        e.afterFound.clear();
        bool fault = false;
        if (e.clearMade && ringFaultSince(e.after, e.clear, &fault, &e.afterFound)) {
            e.afterFault = fault;
        } else {
            e.afterFault = ringFault(&e.after, nullptr, &e.afterFound);
        }
        keepIfClear(e);
        k.used = true;
        k.format = format;
        k.hash = hash;
        k.kinds = e.kinds;
        k.x = e.ax;
        k.y = e.ay;
        k.fault = e.afterFault != 0;
        k.found.resize(e.afterFound.size());
        for (size_t i = 0; i < e.afterFound.size(); ++i)
            k.found[i] = e.afterFound[i] - e.first;
    }

    static void keepIfClear(Entry &e)
    {
        if (e.afterFault != 0)
            return;
        e.clear.x = e.after.x;
        e.clear.y = e.after.y;
        e.clear.from = e.after.from;
        e.clear.to = e.after.to;
        e.clearMade = true;
    }

    bool beforeFault(size_t k, const int16_t *types)
    {
        const Ring &r = before(k, types);
        Entry &e = cs_[k];
        if (e.beforeFault < 0)
            e.beforeFault = ringFault(&r, nullptr);
        return e.beforeFault != 0;
    }

    bool beforeFault(size_t i, size_t j, const int16_t *types)
    {
        const uint64_t key = uint64_t(i) * m_ + j;
        const auto it = pairsBefore_.find(key);
        if (it != pairsBefore_.end())
            return it->second;
        const bool fault = ringFault(&before(i, types), &before(j, types));
        pairsBefore_.emplace(key, fault);
        return fault;
    }

    int format_, n_;
    const float *x0_, *y0_;
    // The first m_ entries of one list kept for the thread from run to run
    // (a run makes one set of checks at a time), with their room.
    std::vector<Entry> &cs_ = pool();
    size_t m_ = 0;
    std::unordered_map<uint64_t, bool> pairsBefore_;
};

// Gives back the points of every closed contour that the run made fault
// where it had none.
void keepShapes(int format, const int16_t *table, int n, const int16_t *types, float *x, float *y,
                const float *x0, const float *y0)
{
    std::vector<Contour> cs = contoursOf(format, table, n, types, x, y, x0, y0);
    auto restore = [&](Contour &c) {
        std::copy(x0 + c.first - 1, x0 + c.last, x + c.first - 1);
        std::copy(y0 + c.first - 1, y0 + c.last, y + c.first - 1);
        c.changed = false;
        c.after = c.before;
    };
    for (Contour &c : cs)
        if (c.changed && ringFault(&c.after, nullptr) && !ringFault(&c.before, nullptr))
            restore(c);
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < cs.size(); ++i)
            for (size_t j = i + 1; j < cs.size(); ++j) {
                Contour &a = cs[i], &b = cs[j];
                if ((!a.changed && !b.changed) || !ringFault(&a.after, &b.after)
                    || ringFault(&a.before, &b.before))
                    continue;
                if (a.changed)
                    restore(a);
                if (b.changed)
                    restore(b);
                again = true;
            }
    }
}

// --- settling ------------------------------------------------------------------
// The group finder averages as it goes and measures each channel from where
// the point was before the pass, so a run can leave two values within the
// tolerance of each other (channels 881 and 884, or 40 and 120 from points at
// 0, 80 and 160): a second run would join them. Settling gives every run of
// such values one value that lies within the tolerance of where each of its
// points came from; values more than the tolerance apart are what a run
// leaves as it finds them.

struct Member {
    int i; // 1-based; a start stands for its closing copy as well
    float now, was;
};

// The values just below and just above a run of members, which the run's
// values are to stay more than the tolerance from: a value pushed within
// reach of a neighbour outside the run is one a second run would join.
struct Neighbours {
    double below = -1e30, above = 1e30;
};

// Whether v keeps clear of the values of points held where they are: equal
// to one, or more than the tolerance from each.
bool clearOf(const std::vector<float> *fixed, double v, float tol)
{
    if (!fixed)
        return true;
    for (float f : *fixed)
        if (double(f) != v && std::fabs(v - double(f)) <= tol)
            return false;
    return true;
}

// One group of members (sorted by now) onto one value: the mean of where
// they are, brought within the tolerance of where each came from and, with
// neighbours, more than the tolerance from them (gap apart). False when no
// value is within reach of them all.
bool groupValue(const std::vector<Member> &ms, size_t from, size_t to, float tol, float *value,
                const Neighbours &near = Neighbours(), double gap = 0,
                const std::vector<float> *fixed = nullptr)
{
    double lo = near.below + gap, hi = near.above - gap, sum = 0;
    for (size_t m = from; m < to; ++m) {
        lo = std::max(lo, double(ms[m].was) - tol);
        hi = std::min(hi, double(ms[m].was) + tol);
        sum += ms[m].now;
    }
    if (lo > hi)
        return false;
    const double mean = sum / double(to - from);
    const auto fits = [&](float v) {
        // The float may round out of reach.
        for (size_t m = from; m < to; ++m)
            if (std::fabs(v - ms[m].was) > tol)
                return false;
        return v - near.below > tol && near.above - v > tol && clearOf(fixed, v, tol);
    };
    *value = float(std::clamp(mean, lo, hi));
    if (fits(*value))
        return true;
    if (!fixed)
        return false;
    // Kept clear of the held values: on one of them, or just past one.
    bool found = false;
    const double step = gap > tol ? gap : double(tol) + std::max(1e-3, double(tol) * 1e-4);
    for (float f : *fixed)
        for (double v : {double(f), double(f) - step, double(f) + step})
            if (v >= lo && v <= hi && fits(float(v))
                && (!found || std::fabs(v - mean) < std::fabs(double(*value) - mean))) {
                *value = float(v);
                found = true;
            }
    return found;
}

// Values for groups that their means leave within the tolerance of each
// other: each group's value stays within reach of where its points came
// from, and values follow each other by more than the tolerance, as near to
// the means as that allows. False when their reaches do not allow it.
// Group pinned, when its points share one value now, keeps that value.
bool pushApart(const std::vector<Member> &ms, std::vector<std::pair<size_t, float>> &groups,
               size_t end, float tol, double margin, const Neighbours &near,
               const std::vector<float> *fixed, size_t pinned = SIZE_MAX)
{
    const size_t count = groups.size();
    std::vector<double> lo(count), hi(count), low(count);
    for (size_t g = 0; g < count; ++g) {
        const size_t to = g + 1 < count ? groups[g + 1].first : end;
        lo[g] = -1e30, hi[g] = 1e30;
        for (size_t m = groups[g].first; m < to; ++m) {
            lo[g] = std::max(lo[g], double(ms[m].was) - tol);
            hi[g] = std::min(hi[g], double(ms[m].was) + tol);
            if (g == pinned && ms[m].now != ms[groups[g].first].now)
                return false;
        }
        if (g == pinned) {
            const double now = ms[groups[g].first].now;
            if (now < lo[g] || now > hi[g])
                return false;
            lo[g] = hi[g] = now;
            groups[g].second = float(now);
        }
    }
    const double gap = double(tol) + margin;
    lo[0] = std::max(lo[0], near.below + gap);
    hi[count - 1] = std::min(hi[count - 1], near.above - gap);
    for (size_t g = 0; g < count; ++g) {
        low[g] = g == 0 ? lo[g] : std::max(lo[g], low[g - 1] + gap);
        if (low[g] > hi[g])
            return false;
    }
    std::vector<float> v(count);
    for (size_t g = count; g-- > 0;) {
        const double top = g + 1 < count ? std::min(hi[g], double(v[g + 1]) - gap) : hi[g];
        v[g] = float(std::clamp(double(groups[g].second), low[g], top));
    }
    for (size_t g = 0; g < count; ++g) {
        const size_t to = g + 1 < count ? groups[g + 1].first : end;
        for (size_t m = groups[g].first; m < to; ++m)
            if (std::fabs(v[g] - ms[m].was) > tol)
                return false;
        if (g > 0 && !(v[g] - v[g - 1] > tol))
            return false;
    }
    if (!(v[0] - near.below > tol) || !(near.above - v[count - 1] > tol))
        return false;
    for (size_t g = 0; g < count; ++g)
        if (!clearOf(fixed, v[g], tol))
            return false;
    for (size_t g = 0; g < count; ++g)
        groups[g].second = v[g];
    return true;
}

// The on-curve points of closed contours that a run may move (marked holds
// the exclusions of the run, 1000 and more), in coordinate c, settled group
// by group, the curve points between them following as in a pass; c0 holds
// the values as the points came. A group stays only when accept() agrees
// (a group that would fold a contour keeps its points as the runs left
// them). The values of the held points flagged in fixedPoint are fixed:
// every settled value is one of them or more than the tolerance from each;
// the held points flagged in released settle as members all the same.
// spread lets a split run try its groups at the ends of their reaches.
// Whether any point moved.
template <class Accept>
bool settleAxis(const int16_t *table, int n, const int16_t *marked, const char *fixedPoint,
                const char *released, bool spread, float *c, const float *o, const float *c0,
                float tol, Accept accept)
{
    // Kept for the thread from call to call with their room: a run settles
    // its two axes one after the other, and most find nothing to settle.
    thread_local std::vector<Member> ms;
    thread_local std::vector<int> lastOf;
    thread_local std::vector<float> fixedValues;
    ms.clear();
    lastOf.assign(size_t(n) + 1, 0);
    fixedValues.clear();
    for (int k = 1, nc = rwbContourTotal(table); k <= nc; ++k) {
        int first = 0, last = 0;
        if (!closedRange(table, k, n, c, o, &first, &last))
            continue;
        for (int i = first; i < last; ++i) {
            if (fixedPoint[i - 1] || (i == first && fixedPoint[last - 1]))
                fixedValues.push_back(c[i - 1]);
            const int own = marked[i - 1];
            if (own < 0 || (own >= 100 && !(released && released[i - 1])))
                continue;
            const int t = own == 12 ? marked[last - 1] : own;
            const int at = own == 12 ? last : i;
            if (t == 13 || t == 15 || (released && released[at - 1] && (t == 1013 || t == 1015))) {
                ms.push_back({i, c[i - 1], c0[i - 1]});
                if (i == first)
                    lastOf[size_t(i)] = last;
            }
        }
    }
    std::sort(ms.begin(), ms.end(), [](const Member &a, const Member &b) {
        return a.now < b.now || (a.now == b.now && a.i < b.i);
    });
    const std::vector<float> *fixed = fixedValues.empty() ? nullptr : &fixedValues;
    // Made at the first group put: most runs find nothing to settle.
    std::vector<float> before;
    std::vector<int16_t> types;
    bool moved = false;
    // Whether the group of members from..to took the value v, or has it
    // already; a group that would fold a contour is given back.
    const auto put = [&](size_t from, size_t to, float v) {
        before.assign(c, c + n);
        bool any = false;
        for (size_t m = from; m < to; ++m) {
            const int i = ms[m].i;
            if (c[i - 1] == v)
                continue;
            c[i - 1] = v;
            if (lastOf[size_t(i)] > 0)
                c[lastOf[size_t(i)] - 1] = v;
            any = true;
        }
        if (!any)
            return true;
        types.assign(marked, marked + n);
        chanalign(types.data(), c, o, &n, table, &tol);
        chanfinish(types.data(), before.data(), o, &n, c, table, &tol);
        if (accept()) {
            moved = true;
            return true;
        }
        std::copy(before.begin(), before.end(), c);
        return false;
    };
    // Groups (first member, value) up to end, all kept or none.
    std::vector<float> start;
    const auto putAll = [&](const std::vector<std::pair<size_t, float>> &groups, size_t end) {
        start.assign(c, c + n);
        for (size_t g = 0; g < groups.size(); ++g)
            if (!put(groups[g].first, g + 1 < groups.size() ? groups[g + 1].first : end,
                     groups[g].second)) {
                std::copy(start.begin(), start.end(), c);
                return false;
            }
        return true;
    };
    // The members from..to as groups of the given first members, each on its
    // mean brought within reach, or pushed apart by a margin over the
    // tolerance that float values keep; empty when their reaches do not
    // allow values more than the tolerance apart.
    const double margin = std::max(1e-3, double(tol) * 1e-4);
    Neighbours near;
    const auto apartGroups = [&](std::vector<size_t> firsts, size_t to) {
        std::vector<std::pair<size_t, float>> groups;
        for (size_t g = 0; g < firsts.size(); ++g) {
            float v = 0;
            if (!groupValue(ms, firsts[g], g + 1 < firsts.size() ? firsts[g + 1] : to, tol, &v,
                            Neighbours(), 0, fixed))
                return std::vector<std::pair<size_t, float>>();
            groups.push_back({firsts[g], v});
        }
        bool apart = groups.front().second - near.below > tol && near.above - groups.back().second > tol;
        for (size_t g = 1; g < groups.size(); ++g)
            apart = apart && groups[g].second - groups[g - 1].second > tol;
        for (const auto &g : groups)
            apart = apart && clearOf(fixed, g.second, tol);
        if (!apart && !pushApart(ms, groups, to, tol, margin, near, fixed))
            groups.clear();
        return groups;
    };
    for (size_t a = 0; a < ms.size();) {
        size_t b = a + 1;
        while (b < ms.size() && ms[b].now - ms[b - 1].now <= tol)
            ++b;
        const bool unsettled = ms[b - 1].now != ms[a].now || !clearOf(fixed, ms[a].now, tol);
        if (unsettled) {
            // One value for the run when one reaches them all; else groups
            // from the lowest up, each as far as one value reaches. When that
            // would fold a contour, the run split in two at one of its
            // widest gaps. A run left as it is keeps values within the
            // tolerance of each other, which a second run would join.
            // The runs below are settled; the next one keeps clear of this.
            near.above = b < ms.size() ? double(ms[b].now) : 1e30;
            float v = 0;
            bool done = groupValue(ms, a, b, tol, &v, near, tol + margin, fixed) && putAll({{a, v}}, b);
            if (!done) {
                std::vector<size_t> firsts;
                for (size_t g = a; g < b;) {
                    size_t h = g + 1;
                    float next = 0;
                    while (h < b && groupValue(ms, g, h + 1, tol, &next))
                        ++h;
                    firsts.push_back(g);
                    g = h;
                }
                if (firsts.size() > 1) {
                    const auto groups = apartGroups(firsts, b);
                    done = !groups.empty() && putAll(groups, b);
                }
            }
            if (!done) {
                std::vector<size_t> gaps;
                for (size_t m = a + 1; m < b; ++m)
                    gaps.push_back(m);
                std::stable_sort(gaps.begin(), gaps.end(), [&](size_t p, size_t q) {
                    return ms[p].now - ms[p - 1].now > ms[q].now - ms[q - 1].now;
                });
                for (size_t k = 0; !done && k < gaps.size() && k < kSplitTries; ++k) {
                    const auto groups = apartGroups({a, gaps[k]}, b);
                    done = !groups.empty() && putAll(groups, b);
                }
                // In three at two of them: a middle that one value reaches
                // with either end but not with both. A run the channels left
                // where it came is found there again.
                bool movedAny = false;
                for (size_t m = a; m < b; ++m)
                    movedAny = movedAny || ms[m].now != ms[m].was;
                for (size_t k = 0; movedAny && !done && k < gaps.size() && k < kSplitTries; ++k)
                    for (size_t l = k + 1; !done && l < gaps.size() && l < kSplitTries; ++l) {
                        const auto groups = apartGroups(
                            {a, std::min(gaps[k], gaps[l]), std::max(gaps[k], gaps[l])}, b);
                        done = !groups.empty() && putAll(groups, b);
                    }
                // A top that a channel moved, which no value keeps clear of
                // both the rest and the run above (a start between two
                // channels of other contours), joins that run on the value
                // the run would take: left as it is, it stays within reach
                // of the rest. A top the runs left where it came is found
                // there again.
                if (!done && b < ms.size()) {
                    size_t b2 = b + 1;
                    double sum = ms[b].now;
                    for (; b2 < ms.size() && ms[b2].now - ms[b2 - 1].now <= tol; ++b2)
                        sum += ms[b2].now;
                    const float aboveMean = float(sum / double(b2 - b));
                    const double above = near.above;
                    near.above = b2 < ms.size() ? double(ms[b2].now) : 1e30;
                    std::vector<float> nows;
                    for (size_t k = 0; !done && k < gaps.size() && k < kSplitTries; ++k) {
                        bool movedTop = false;
                        for (size_t m = gaps[k]; m < b; ++m)
                            movedTop = movedTop || ms[m].now != ms[m].was;
                        if (!movedTop)
                            continue;
                        // Counted at the run's mean, so that the joined group
                        // is valued as the run above would be alone.
                        nows.clear();
                        for (size_t m = gaps[k]; m < b; ++m) {
                            nows.push_back(ms[m].now);
                            ms[m].now = aboveMean;
                        }
                        const auto groups = apartGroups({a, gaps[k]}, b2);
                        for (size_t m = gaps[k]; m < b; ++m)
                            ms[m].now = nows[m - gaps[k]];
                        done = !groups.empty() && putAll(groups, b2);
                    }
                    if (done)
                        b = b2;
                    else
                        near.above = above;
                }
                // Values pushed apart can fold a contour, or take a curve
                // point too far, where the value one group has as it is
                // does not: that group stays, the others are pushed past
                // it, each as near to its mean as that allows. Last, not
                // kept clear of the values of held points: a run on the
                // result holds those again, or frees them to settle.
                // With spread, then all at the top of what their reaches
                // allow, and all at the bottom.
                const auto pinnedApart = [&](const std::vector<size_t> &firsts) {
                    const size_t count = firsts.size(), tries = count + (spread ? 2 : 0);
                    for (size_t pass = 0; pass < 2; ++pass)
                        for (size_t pin = 0; pin < tries; ++pin) {
                            std::vector<std::pair<size_t, float>> groups;
                            for (size_t g = 0; g < count; ++g) {
                                const size_t to = g + 1 < count ? firsts[g + 1] : b;
                                double sum = 0;
                                for (size_t m = firsts[g]; m < to; ++m)
                                    sum += ms[m].now;
                                const float edge = pin == count ? 1e30f : -1e30f;
                                groups.push_back({firsts[g], pin < count
                                                                 ? float(sum / double(to - firsts[g]))
                                                                 : edge});
                            }
                            if (pushApart(ms, groups, b, tol, margin, near,
                                          pass == 0 ? fixed : nullptr, pin)
                                && putAll(groups, b))
                                return true;
                        }
                    return false;
                };
                for (size_t k = 0; !done && k < gaps.size() && k < kSplitTries; ++k)
                    done = pinnedApart({a, gaps[k]});
            }
        }
        for (size_t m = a; m < b; ++m)
            near.below = std::max(near.below, double(c[ms[m].i - 1]));
        a = b;
    }
    return moved;
}

} // namespace

int chankernel(int16_t *types, float *x, float *y, const int *n, float *xlist, float *ylist,
               const int *capacity, float *work, float *header, const int16_t *table,
               int *find, const int *extraYCount, const int *refCount, const float *extraY,
               const float *refs, const float *tolerance, const float *slant,
               const int *slantMode, const int *extraXCount, const float *extraX,
               const float *finder1, const float *finder2, const float *finder3)
{
    (void)refCount;
    (void)refs;
    (void)finder1;
    (void)finder2;
    (void)finder3;
    int xcount = 0, ycount = 0;
    if (*slant != 0 && *slantMode != 2)
        chanslant(n, types, x, y, header, slant);
    if (*find > 0)
        chanfind(types, x, y, table, n, capacity, xlist, ylist, &xcount, &ycount, tolerance);
    if (*extraXCount > 0)
        mergeExtra(xlist, &xcount, *capacity, extraX, *extraXCount, *tolerance);
    channelPass(types, x, y, n, xlist, xcount, work, table, tolerance);
    if (*extraYCount > 0)
        mergeExtra(ylist, &ycount, *capacity, extraY, *extraYCount, *tolerance);
    channelPass(types, y, x, n, ylist, ycount, work, table, tolerance);
    // The exclusions come back: 4xx from the finder, and 1000 and more where
    // no pass ran to clear them.
    for (int i = 0; i < *n; ++i) {
        if (types[i] >= 1000)
            types[i] = int16_t(types[i] % 100);
        else if (types[i] > 100)
            types[i] = int16_t(types[i] - 400);
    }
    if (*slant != 0 && *slantMode != 0) {
        const float back = -*slant;
        chanslant(n, types, x, y, header, &back);
    }
    return 0;
}

namespace {

// One run over the points: the passes, the shape guard and the settling.
int channelizeRun(int format, float *header, const int16_t *table, int *count, int16_t *types,
                  float *x, float *y, int capacity, const float *tolerance, const float *angle,
                  const int32_t *selection, std::vector<char> *heldOut = nullptr,
                  const std::vector<char> *obstacles = nullptr,
                  const std::vector<char> *released = nullptr, bool spread = false)
{
    (void)capacity;
    if (format != RWB_FORMAT_ZR && format != RWB_FORMAT_BE && format != RWB_FORMAT_QQ) {
        std::printf("Unknown format %ld\n", long(format));
        return CHANNELIZE_BAD_FORMAT;
    }
    if (!header || !table || !count || !types || !x || !y || !tolerance || !angle)
        return CHANNELIZE_MISSING_ARRAY;
    const int n = *count;
    if (n <= 0)
        return 0;
    if (!(*tolerance >= 0 && *tolerance <= kChannelToleranceLimit))
        return CHANNELIZE_BAD_TOLERANCE;

    // The lists, the work copy, the extra positions and the points as they
    // came, in one block. It is taken uncleared (through the same
    // allocation hook): the finder writes a list entry before a pass reads
    // it, a pass copies its coordinate into the work copy first, and no
    // extra position is given, so none is read.
    const int lists = kChannelGroups;
    const long long floats = 2LL * lists + 3LL * n + 3LL * kExtraRoom;
    if (floats * 4 > INT_MAX)
        return CHANNELIZE_NO_MEMORY;
    auto *block = static_cast<float *>(zovrealloc(nullptr, size_t(floats * 4)));
    if (!block)
        return CHANNELIZE_NO_MEMORY;
    float *xlist = block, *ylist = block + lists, *work = block + 2 * lists;
    float *extraX = work + n, *extraY = extraX + kExtraRoom, *refs = extraY + kExtraRoom;
    float *x0 = refs + kExtraRoom, *y0 = x0 + n;
    std::copy(x, x + n, x0);
    std::copy(y, y + n, y0);

    double degrees = double(*angle) * 180.0 / kPi;
    degrees = std::isfinite(degrees) ? std::clamp(degrees, -kChannelAngleLimit, kChannelAngleLimit) : 0;
    const double radians = degrees * kPi / 180.0;
    const float t = degrees == 0 ? 0.0f : float(std::sin(radians) / std::cos(radians));

    bool any = false;
    for (int i = 0; selection && i < n; ++i)
        any = any || selection[i] != 0;
    if (any)
        for (int i = 0; i < n; ++i)
            if (!selection[i] && types[i] != 12 && types[i] != 14 && types[i] >= 0)
                types[i] = int16_t(types[i] + 1000);
    // On-curve points inside a curve run do not move by themselves.
    if (format != RWB_FORMAT_ZR)
        for (int k = 1, nc = rwbContourTotal(table); k <= nc; ++k) {
            int first = 0, last = 0;
            if (!closedRange(table, k, n, x, y, &first, &last) || last - first < 2)
                continue;
            for (int i = first + 1; i <= last; ++i) {
                const int next = i < last ? i + 1 : first + 1;
                const int own = types[i - 1];
                if ((own == 13 || own == 15) && types[i - 2] % 100 == 14
                    && types[next - 1] % 100 == 14)
                    types[i - 1] = int16_t(own + 1000);
            }
        }

    const int none = 0, slantMode = 1;
    const float unused = 0;
    std::vector<int16_t> marked(types, types + n);
    std::vector<char> held(static_cast<size_t>(n), 0);
    FoldChecks folds(format, table, n, x0, y0);
    for (int round = 1;; ++round) {
        int find = 1;
        chankernel(types, x, y, &n, xlist, ylist, &lists, work, header, table, &find, &none, &none,
                   extraY, refs, tolerance, &t, &slantMode, &none, extraX, &unused, &unused, &unused);
        const std::vector<int> culprits = folds.newFaults(types, x, y);
        if (culprits.empty())
            break;
        bool anyHeld = false;
        for (int p : culprits) {
            int16_t &m = marked[size_t(p - 1)];
            if (m == 13 || m == 15) {
                m = int16_t(m + 1000);
                held[size_t(p - 1)] = 1;
                anyHeld = true;
            }
        }
        if (!anyHeld || round == kShapeRounds) {
            keepShapes(format, table, n, types, x, y, x0, y0);
            break;
        }
        std::copy(x0, x0 + n, x);
        std::copy(y0, y0 + n, y);
        std::copy(marked.begin(), marked.end(), types);
    }
    // Settled in the kernel's upright frame, so that a run on the result
    // finds nothing to line up; the points the runs held stay held.
    {
        std::vector<float> ux(static_cast<size_t>(n)), ux0(ux);
        // Upright, the shift is a zero: adding it still makes -0 a +0.
        const auto slanted = [&](float px, float py) {
            return t == 0 ? px + 0.0f : px + float(std::lround(double(t) * py));
        };
        for (int i = 0; i < n; ++i) {
            ux[size_t(i)] = types[i] < 0 ? x[i] : slanted(x[i], y[i]);
            ux0[size_t(i)] = types[i] < 0 ? x0[i] : slanted(x0[i], y0[i]);
        }
        const auto slantBack = [&] {
            if (t == 0) {
                std::copy(ux.begin(), ux.end(), x);
                return;
            }
            for (int i = 0; i < n; ++i)
                x[i] = types[i] < 0 ? ux[size_t(i)]
                                    : ux[size_t(i)] - float(std::lround(double(t) * y[i]));
        };
        // A group is kept when no point ends farther than the tolerance from
        // where it came (curve points follow from where the runs left them)
        // and no contour folds. The points as last kept made no new fault,
        // so only the contours a group moves need to be looked at.
        std::vector<float> keptX(x, x + n), keptY(y, y + n);
        const auto accept = [&] {
            slantBack();
            for (int i = 0; i < n; ++i)
                if (types[i] >= 0
                    && (std::fabs(x[i] - x0[i]) > *tolerance || std::fabs(y[i] - y0[i]) > *tolerance))
                    return false;
            if (!folds.newFaults(types, x, y, keptX.data(), keptY.data()).empty())
                return false;
            std::copy(x, x + n, keptX.begin());
            std::copy(y, y + n, keptY.begin());
            return true;
        };
        std::vector<char> fixedPoints(static_cast<size_t>(n), 0);
        for (int i = 0; obstacles && i < n; ++i)
            fixedPoints[size_t(i)] = held[size_t(i)] && (*obstacles)[size_t(i)]
                                     && !(released && (*released)[size_t(i)]);
        const char *freeToJoin = released ? released->data() : nullptr;
        settleAxis(table, n, marked.data(), fixedPoints.data(), freeToJoin, spread, ux.data(), y,
                   ux0.data(), *tolerance, accept);
        settleAxis(table, n, marked.data(), fixedPoints.data(), freeToJoin, spread, y, ux.data(),
                   y0, *tolerance, accept);
        if (heldOut)
            *heldOut = held;
        slantBack();
    }
    // The slant left the header's box over the points as they came out of
    // the kernel; contours given back may lie elsewhere.
    if (t != 0) {
        const float zero = 0;
        chanslant(&n, types, x, y, header, &zero);
    }
    zovfree(&block);
    return 0;
}

// Whether a run surely gives the kinds back as they came (it gives held
// kinds of 100 and more, and starts of other kinds that it marks, back as
// others) and every x with its bits (its upright frame makes a -0 a +0).
bool runKeepsKindsAndBits(int n, const int16_t *types, const float *x)
{
    for (int i = 0; i < n; ++i)
        if (types[i] < 0 || types[i] >= 100 || (x[i] == 0 && std::signbit(x[i])))
            return false;
    return true;
}

// Whether a run on these points surely leaves them where they are (an
// upright run): every closed contour's closing point has its start's bits,
// and in each axis any two values of points that may seed or take a
// channel (on-curve points and starts, held ones included) that lie within
// the tolerance of each other have the same bits. The finder's means are
// then values of points, a pass puts a point only onto its own value, the
// finish of a pass finds no contour moved and the settling finds every run
// of values on one. Never while the failure hook counts: it counts the
// run's allocations.
bool runLeavesAsIs(const int16_t *table, int n, const int16_t *types, const float *x,
                   const float *y, float tol, const float *angle)
{
    if (!angle || *angle != 0 || zovAllocFailArmed())
        return false;
    const auto counts = [](int16_t t) {
        const int kind = t % 100;
        return t >= 0 && (kind == 12 || kind == 13 || kind == 15);
    };
    const auto apart = [tol](float a, float b) {
        return !(std::fabs(a - b) <= tol) || std::memcmp(&a, &b, sizeof(float)) == 0;
    };
    // Neighbours along a contour first (the ends of a straight edge), where
    // most of what a run would line up lies.
    for (int i = 0, before = -1; i < n; ++i) {
        if (!counts(types[i]))
            continue;
        if (before >= 0 && (!apart(x[i], x[before]) || !apart(y[i], y[before])))
            return false;
        before = i;
    }
    for (int k = 1, nc = rwbContourTotal(table); k <= nc; ++k) {
        int first = 0, last = 0;
        if (closedRange(table, k, n, x, y, &first, &last)
            && (std::memcmp(&x[first - 1], &x[last - 1], sizeof(float)) != 0
                || std::memcmp(&y[first - 1], &y[last - 1], sizeof(float)) != 0))
            return false;
    }
    thread_local std::vector<float> values;
    for (const float *c : {x, y}) {
        values.clear();
        for (int i = 0; i < n; ++i) {
            if (!counts(types[i]))
                continue;
            // Far from where a mean of two could overflow.
            if (!(std::fabs(c[i]) <= 1e37f))
                return false;
            // A value with the bits of the one before (the ends of a lined-up
            // edge) asks nothing more.
            if (values.empty() || std::memcmp(&values.back(), &c[i], sizeof(float)) != 0)
                values.push_back(c[i]);
        }
        std::sort(values.begin(), values.end());
        for (size_t k = 1; k < values.size(); ++k)
            if (values[k] - values[k - 1] <= tol
                && std::memcmp(&values[k], &values[k - 1], sizeof(float)) != 0)
                return false;
    }
    return true;
}

} // namespace

int pivra_channelize(int format, float *header, const int16_t *table, int *count,
                     int16_t *types, float *x, float *y, int capacity, const float *tolerance,
                     const float *angle, const int32_t *selection)
{
    const int n = count && x && y && types ? std::max(*count, 0) : 0;
    // Points a run leaves as they are, with kinds and bits it gives back as
    // they came, and a header it does not touch upright: nothing to do, nor
    // to run again.
    if (n > 0 && header && table && tolerance && angle
        && (format == RWB_FORMAT_ZR || format == RWB_FORMAT_BE || format == RWB_FORMAT_QQ)
        && *tolerance >= 0 && *tolerance <= kChannelToleranceLimit
        && 2LL * kChannelGroups + 3LL * n + 3LL * kExtraRoom <= INT_MAX / 4
        && runKeepsKindsAndBits(n, types, x) && runLeavesAsIs(table, n, types, x, y, *tolerance, angle))
        return 0;
    const std::vector<float> x0(x, x + n), y0(y, y + n);
    const std::vector<int16_t> t0(types, types + n);
    const std::vector<float> box0(header ? header : x, header ? header + kSlantedHeader : x);
    std::vector<char> held;
    int status = channelizeRun(format, header, table, count, types, x, y, capacity, tolerance,
                               angle, selection, &held);
    // A run on the result judges folds from the points it is given and can
    // free points this run held, which then join values beside them that
    // no longer lie within reach of where the others came from. Held points
    // that such a run frees are kept clear of: the run is made again with
    // their values as fixed ones that the settled values keep away from.
    std::vector<char> freed(static_cast<size_t>(n), 0);
    // The last run on the result that made no redo: the first of the runs
    // below would be made on the very same points, kinds and header.
    bool checked = false;
    std::vector<float> checkX, checkY, checkBox;
    for (int redo = 0; status == 0 && redo < kRedoRuns
                       && std::find(held.begin(), held.end(), 1) != held.end();
         ++redo) {
        std::vector<float> rx(x, x + n), ry(y, y + n);
        std::vector<int16_t> rt(types, types + n);
        std::vector<float> box(header, header + kSlantedHeader);
        int rn = n;
        if (channelizeRun(format, header, table, &rn, rt.data(), rx.data(), ry.data(), capacity,
                          tolerance, angle, selection) != 0)
            break;
        std::vector<float> boxAfter(header, header + kSlantedHeader);
        std::copy(box.begin(), box.end(), header);
        bool near = true, more = false;
        for (int i = 0; i < n; ++i) {
            near = near && (types[i] < 0
                || (std::fabs(rx[size_t(i)] - x0[size_t(i)]) <= *tolerance
                    && std::fabs(ry[size_t(i)] - y0[size_t(i)]) <= *tolerance));
            if (held[size_t(i)] && !freed[size_t(i)] && (rx[size_t(i)] != x[i] || ry[size_t(i)] != y[i])) {
                freed[size_t(i)] = 1;
                more = true;
            }
        }
        if (near || !more) {
            checked = true;
            checkX = std::move(rx);
            checkY = std::move(ry);
            checkBox = std::move(boxAfter);
            break;
        }
        std::copy(x0.begin(), x0.end(), x);
        std::copy(y0.begin(), y0.end(), y);
        std::copy(t0.begin(), t0.end(), types);
        std::copy(box0.begin(), box0.end(), header);
        status = channelizeRun(format, header, table, count, types, x, y, capacity, tolerance,
                               angle, selection, &held, &freed);
    }
    // A run judges its folds and its channels from the points it is given:
    // on its own result it can free points it held at a fold that no longer
    // needs them, and join values that others' moves brought within reach.
    // It goes again on its result while that moves no point farther than
    // the tolerance from where it came, so that the user's next run finds
    // nothing it may do. Whether the result is one a run leaves as it is;
    // far gets the points that the run which stopped the runs moved.
    const auto runsOnResult = [&](bool useChecked, std::vector<char> *far) {
        // A run that moved nothing would see the same points again.
        if (std::equal(x0.begin(), x0.end(), x) && std::equal(y0.begin(), y0.end(), y))
            return true;
        for (int again = 0; again < kMoreRuns; ++again) {
            std::vector<float> rx(x, x + n), ry(y, y + n), box(header, header + kSlantedHeader);
            if (again == 0 && useChecked) {
                rx = std::move(checkX);
                ry = std::move(checkY);
                std::copy(checkBox.begin(), checkBox.end(), header);
            } else {
                if (runLeavesAsIs(table, n, types, x, y, *tolerance, angle))
                    return true;
                std::vector<int16_t> rt(types, types + n);
                int rn = n;
                if (channelizeRun(format, header, table, &rn, rt.data(), rx.data(), ry.data(),
                                  capacity, tolerance, angle, selection)
                    != 0)
                    return false;
            }
            if (std::equal(rx.begin(), rx.end(), x) && std::equal(ry.begin(), ry.end(), y))
                return true;
            bool near = true;
            for (int i = 0; i < n && near; ++i)
                near = types[i] < 0
                    || (std::fabs(rx[size_t(i)] - x0[size_t(i)]) <= *tolerance
                        && std::fabs(ry[size_t(i)] - y0[size_t(i)]) <= *tolerance);
            if (!near) {
                std::copy(box.begin(), box.end(), header);
                if (far) {
                    far->assign(size_t(n), 0);
                    for (int i = 0; i < n; ++i)
                        (*far)[size_t(i)] = rx[size_t(i)] != x[i] || ry[size_t(i)] != y[i];
                }
                return false;
            }
            std::copy(rx.begin(), rx.end(), x);
            std::copy(ry.begin(), ry.end(), y);
        }
        return false;
    };
    std::vector<char> far;
    if (status == 0 && !runsOnResult(checked, &far) && far.size() == size_t(n)) {
        // A run on the result would take points farther than the tolerance
        // from where they came. Where it freed points this run held at a
        // fold and joined them with values beside them, the fold is the
        // run's own, from the values its kernel gave, not from where the
        // points can settle: the run is made again with those points
        // settling as the others do (a group that would fold is still
        // refused).
        std::vector<char> released(static_cast<size_t>(n), 0);
        bool anyReleased = false;
        for (size_t i = 0; i < size_t(n); ++i) {
            released[i] = held.size() == size_t(n) && held[i] && far[i];
            anyReleased = anyReleased || released[i];
        }
        // Made again from the points as they came; kept when a run leaves
        // the result as it is, else the result stays as it was.
        const auto remake = [&](const std::vector<char> *freeToJoin, bool spread) {
            const std::vector<float> keptX(x, x + n), keptY(y, y + n);
            const std::vector<int16_t> keptT(types, types + n);
            const std::vector<float> keptBox(header, header + kSlantedHeader);
            std::copy(x0.begin(), x0.end(), x);
            std::copy(y0.begin(), y0.end(), y);
            std::copy(t0.begin(), t0.end(), types);
            std::copy(box0.begin(), box0.end(), header);
            std::vector<char> heldAgain;
            const bool fixed = channelizeRun(format, header, table, count, types, x, y, capacity,
                                             tolerance, angle, selection, &heldAgain, &freed,
                                             freeToJoin, spread)
                    == 0
                && runsOnResult(false, nullptr);
            if (!fixed) {
                std::copy(keptX.begin(), keptX.end(), x);
                std::copy(keptY.begin(), keptY.end(), y);
                std::copy(keptT.begin(), keptT.end(), types);
                std::copy(keptBox.begin(), keptBox.end(), header);
            }
            return fixed;
        };
        // Last, a settling that finds no values for a run pushed apart
        // towards its groups' means or from one group as it is tries them
        // all at the top of their reaches, then all at the bottom: a run
        // on the result would otherwise join groups left within reach.
        if (!(anyReleased && remake(&released, false)))
            remake(anyReleased ? &released : nullptr, true);
    }
    return status;
}
