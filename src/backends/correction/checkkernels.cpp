#include "checkkernels.h"

#include "contourcross.h"
#include "curveroutines.h"
#include "contouring.h"
#include "smalloutlineops.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbbetozr.h"
#include "rwbdetail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

bool contourRange(const int16_t *table, int k, int *first, int *last)
{
    int sense = 0, nesting = 0, st = 0;
    zr4poi(table, &k, &sense, &nesting, first, last, &st);
    return st == 0 && *first >= 1 && *first <= *last;
}

} // namespace

int markerlist_add(MarkerList *list, float x, float y, int code)
{
    if (!list || list->count < 0 || list->count >= list->capacity)
        return 0;
    for (int k = 0; k < list->count; ++k)
        if (list->x[k] == x && list->y[k] == y && list->code[k] == code)
            return 0;
    list->x[list->count] = x;
    list->y[list->count] = y;
    list->code[list->count] = code;
    ++list->count;
    return 0;
}

int zigzagcheck(MarkerList *list, const float *x, const float *y, const int16_t *table,
                const int *ncontours, const float *tolerance, const int16_t *labels, int *status)
{
    *status = 0;
    const int nc = std::min(*ncontours, rwbContourTotal(table));
    for (int k = 1; k <= nc; ++k) {
        int first = 0, last = 0;
        if (!contourRange(table, k, &first, &last) || last - first <= 3)
            continue;
        std::vector<int> w;
        for (int i = first + 2; i <= last - 2; ++i)
            w.insert(w.end(), {i - 1, i, i + 1, i + 2});
        w.insert(w.end(), {last - 2, last - 1, last, first + 1});
        w.insert(w.end(), {last - 1, last, first + 1, first + 2});
        w.insert(w.end(), {last, first + 1, first + 2, first + 3});
        for (size_t s = 0; s + 4 <= w.size(); s += 4) {
            const int i0 = w[s] - 1, i1 = w[s + 1] - 1, i2 = w[s + 2] - 1, i3 = w[s + 3] - 1;
            auto against = [&](const float *c) {
                return (c[i1] > c[i2] && c[i2] < c[i3] && c[i1] > c[i0])
                    || (c[i1] < c[i2] && c[i2] > c[i3] && c[i1] < c[i0]);
            };
            if (!against(y) && !against(x))
                continue;
            if (!(vecangle(&x[i0], &y[i0], &x[i1], &y[i1], &x[i2], &y[i2]) < 1.5708f)
                || !(vecangle(&x[i1], &y[i1], &x[i2], &y[i2], &x[i3], &y[i3]) < 1.5708f))
                continue;
            float d2 = 0, d3 = 0, ux, uy;
            int flag;
            projectpoint(&x[i2], &y[i2], &x[i0], &y[i0], &x[i1], &y[i1], &d2, &ux, &uy, &flag);
            projectpoint(&x[i3], &y[i3], &x[i0], &y[i0], &x[i1], &y[i1], &d3, &ux, &uy, &flag);
            if (!(std::fabs(d2) <= *tolerance) || !(std::fabs(d3) <= *tolerance))
                continue;
            markerlist_add(list, x[i1], y[i1], MARK_ZIGZAG);
            markerlist_add(list, x[i2], y[i2], MARK_ZIGZAG);
            std::printf("zigzag at dig %d/%d\n", labels[i1], labels[i2]);
            s += 8;
        }
    }
    return 0;
}

int flatcurvecheck(MarkerList *list, const int *n, const int16_t *types, const float *x,
                   const float *y, const float *tx, const float *ty, const float *work,
                   const float *cdx, const float *cdy)
{
    const int N = *n;
    auto type = [&](int i) { return types[i - 1] % 100; };
    // The contour of each point: its start and closing point.
    std::vector<int> cfirst(size_t(N) + 2, 1), clast(size_t(N) + 2, N);
    for (int i = 1, f = 1; i <= N; ++i) {
        if (type(i) == 12)
            f = i;
        cfirst[size_t(i)] = f;
    }
    for (int i = N, l = N; i >= 1; --i) {
        clast[size_t(i)] = l;
        if (type(i) == 12)
            l = i - 1;
    }
    // Segment a -> b is flat when its end tangents do not bend it cleanly.
    auto flat = [&](int a, int b) {
        const int ta = type(a) == 12 ? type(clast[size_t(a)]) : type(a);
        const int tb = type(b) == 12 ? type(clast[size_t(b)]) : type(b);
        (void)ta;
        float bx = tx[b - 1], by = ty[b - 1];
        if (tb == 13 && b >= 3) {
            bx = work[b - 3];
            by = work[b - 2];
        }
        float c1, c2, d1, d2;
        int f = 0;
        dirtest(&cdx[a - 1], &cdy[a - 1], &tx[a - 1], &ty[a - 1], &bx, &by, &c1, &c2, &d1, &d2,
                &f);
        return f == 0;
    };
    auto mark = [&](int i) { markerlist_add(list, x[i - 1], y[i - 1], MARK_FLAT_CURVE); };
    auto one = [&](int i) {
        mark(i);
        std::printf("flat curve at dig %d\n", i);
    };
    auto two = [&](const char *text, int i, int j) {
        mark(i);
        mark(j);
        std::printf(text, i, j);
    };
    for (int i = 2; i <= N; ++i) {
        if (type(i) == 12)
            continue;
        int prev = i - 1, p = type(i - 1);
        if (p == 12 && i != N) {
            prev = clast[size_t(i)];
            p = type(prev);
        }
        const int t = type(i);
        const bool closing = i == clast[size_t(i)];
        if (i != N && !closing && t == 14) {
            const int nx = type(i + 1);
            if (flat(i - 1, i) && flat(i, i + 1)) {
                if (p == 14 && nx == 14) {
                    one(prev);
                    two("flat curve at digs %d, %d\n", i, i + 1);
                } else if ((p == 14 && (nx == 15 || nx == 13)) || (p == 15 && (nx == 14 || nx == 15))) {
                    one(prev);
                    two("flat curve at dig %d, %d\n", i, i + 1);
                } else if (p == 15 && nx == 13) {
                    one(prev);
                    one(i);
                } else if (p == 13 && (nx == 14 || nx == 15)) {
                    two("flat curve at dig %d, %d\n", i, i + 1);
                } else if (p == 13 && nx == 13) {
                    one(i);
                }
                continue;
            }
        }
        const bool tested = (p == 14 && (t == 14 || t == 15 || t == 13)) || (p == 15 && t == 14)
            || (p == 13 && t == 14);
        if (tested && flat(i - 1, i)) {
            one(prev);
            one(i);
        }
    }
    return 0;
}

int narrowscan(const int16_t *types, const float *x, const float *y, const int32_t *starts,
               const int *ncontours, const int *n, const float *tolerance, const int *record,
               int *same, int *different, int16_t *list)
{
    *same = *different = 0;
    int entries = 0;
    for (int k = 0; k < *ncontours; ++k) {
        const int first = starts[k];
        const int last = k + 1 < *ncontours ? starts[k + 1] - 1 : *n;
        if (first < 1 || last > *n || last - first + 1 <= 4)
            continue;
        int points = last - first + 1;
        bool firstSame = false;
        auto pair = [&](int a, int b) {
            if (!(std::fabs(x[a - 1] - x[b - 1]) <= *tolerance)
                || !(std::fabs(y[a - 1] - y[b - 1]) <= *tolerance))
                return 0;
            --points;
            const bool s = types[a - 1] % 100 == types[b - 1] % 100;
            ++(s ? *same : *different);
            if (*record == 1 && entries < *n)
                list[entries++] = int16_t(s ? b : -b);
            return s ? 1 : 2;
        };
        firstSame = pair(last, first + 1) == 1;
        for (int t = first + 1; t + 1 <= last && points > 4; ++t) {
            if (firstSame && t == last - 1)
                break;
            if (pair(t, t + 1) == 1)
                ++t;
        }
    }
    return 0;
}

int narrowsame(MarkerList *list, const float *x, const float *y, const int *same,
               const int *different, const int16_t *narrow, const int *record)
{
    if (*same <= 0 || *record != 1)
        return 0;
    for (int k = 0; k < *same + *different; ++k) {
        const int p = narrow[k];
        if (p <= 0)
            continue;
        markerlist_add(list, x[p - 1], y[p - 1], MARK_NARROW);
        std::printf("narrow point (same label) at dig %d\n", p);
    }
    return 0;
}

int narrowdiff(MarkerList *list, const float *x, const float *y, const int *same,
               const int *different, const int16_t *narrow, const int *record)
{
    if (*different <= 0 || *record != 1)
        return 0;
    for (int k = 0; k < *same + *different; ++k) {
        const int p = -narrow[k];
        if (p <= 0)
            continue;
        markerlist_add(list, x[p - 1], y[p - 1], MARK_NARROW);
        std::printf("narrow point (different label) at dig %d\n", p);
    }
    return 0;
}

int contoursort(const float *x, const float *y, const int16_t *table, const int *ncontours,
                const int *capacity, int16_t *matrix, int32_t *depth, int16_t *order, int *status)
{
    const int nc = *ncontours;
    if (nc < 0 || nc > rwbContourTotal(table) || *capacity < nc * nc) {
        *status = 1;
        return 0;
    }
    *status = 0;
    std::fill(matrix, matrix + nc * nc, int16_t(0));
    // Work lists this thread keeps from call to call (the sort runs once or
    // more a glyph, and taking them each time was much of a small glyph's
    // sort); nothing here calls the sort again.
    thread_local std::vector<int> first, last;
    thread_local std::vector<char> placed;
    first.assign(size_t(nc) + 1, 0);
    last.assign(size_t(nc) + 1, 0);
    placed.assign(size_t(nc) + 1, 0);
    for (int i = 1; i <= nc; ++i) {
        depth[i - 1] = 0;
        order[i - 1] = 0;
        if (!contourRange(table, i, &first[size_t(i)], &last[size_t(i)])) {
            *status = 1;
            return 0;
        }
    }
    auto inside = [&](int i, int j) { return matrix[(i - 1) * nc + j - 1] != 0; };
    // A sample below, above or right of all of a contour's points crosses
    // its edges an even number of times (or none): windcount finds it
    // outside, so it is not asked. Not for a range holding a NaN.
    struct Extent {
        float xmax, ymin, ymax;
        bool usable;
    };
    thread_local std::vector<Extent> extents;
    extents.assign(size_t(nc) + 1, Extent{});
    for (int j = 1; j <= nc; ++j) {
        Extent &e = extents[size_t(j)];
        const int f = first[size_t(j)], l = last[size_t(j)];
        e.usable = f >= 1 && f <= l;
        if (!e.usable)
            continue;
        e.xmax = x[f - 1];
        e.ymin = e.ymax = y[f - 1];
        for (int k = f; k <= l; ++k) {
            const float px = x[k - 1], py = y[k - 1];
            if (std::isnan(px) || std::isnan(py))
                e.usable = false;
            e.xmax = std::max(e.xmax, px);
            e.ymin = std::min(e.ymin, py);
            e.ymax = std::max(e.ymax, py);
        }
    }
    // A contour drawn twice (a dot a composite places twice): whether its samples, which lie on the
    // other copy, count as inside is the rounding's choice. The later copy is taken to lie inside
    // the earlier, so that it follows it.
    auto same = [&](int i, int j) {
        const int f = first[size_t(i)], g = first[size_t(j)], d = last[size_t(i)] - f;
        if (d != last[size_t(j)] - g)
            return false;
        for (int k = 0; k <= d; ++k)
            if (x[f + k - 1] != x[g + k - 1] || y[f + k - 1] != y[g + k - 1])
                return false;
        return true;
    };
    for (int i = 1; i <= nc; ++i) {
        const int d = last[size_t(i)] - first[size_t(i)], k = std::min(d, 5);
        if (k <= 0)
            continue;
        for (int j = 1; j <= nc; ++j) {
            if (j == i)
                continue;
            if (same(i, j)) {
                if (j < i) {
                    matrix[(i - 1) * nc + j - 1] = 1;
                    ++depth[i - 1];
                }
                continue;
            }
            int in = 0;
            for (int a = 1; a <= k; ++a) {
                const int s = first[size_t(i)] + int(std::lround(double(a - 1) * d / k));
                const Extent &e = extents[size_t(j)];
                if (e.usable && (y[s - 1] < e.ymin || y[s - 1] > e.ymax || x[s - 1] > e.xmax))
                    continue;
                int r = 1;
                windcount(x, y, &first[size_t(j)], &last[size_t(j)], &x[s - 1], &y[s - 1], &r);
                in += r == -1;
            }
            if (in > k / 2) {
                matrix[(i - 1) * nc + j - 1] = 1;
                ++depth[i - 1];
            }
        }
    }
    // Two contours each inside the other (by their samples) would leave neither outer, and both
    // at the end in no order: the earlier holds the later, which then follows it.
    for (int i = 1; i <= nc; ++i)
        for (int j = i + 1; j <= nc; ++j)
            if (inside(i, j) && inside(j, i)) {
                matrix[(i - 1) * nc + j - 1] = 0;
                --depth[i - 1];
            }
    int count = 0;
    auto place = [&](int c) {
        if (placed[size_t(c)])
            return;
        placed[size_t(c)] = 1;
        order[count++] = int16_t(c);
    };
    // Each contour is followed by the contours inside it, the nearest
    // first (a hole, then the islands in that hole), so that an outer
    // contour comes before everything it encloses.
    auto placeTree = [&](auto &&self, int c) -> void {
        place(c);
        for (;;) {
            int next = 0;
            for (int j = 1; j <= nc; ++j)
                if (!placed[size_t(j)] && inside(j, c) && (next == 0 || depth[j - 1] < depth[next - 1]))
                    next = j;
            if (next == 0)
                return;
            self(self, next);
        }
    };
    for (int r = 1; r <= nc; ++r)
        if (depth[r - 1] == 0 && !placed[size_t(r)])
            placeTree(placeTree, r);
    for (int i = 0; i < count; ++i)
        if (order[i] != i + 1)
            *status = 4;
    for (int j = 1; j <= nc; ++j)
        if (!placed[size_t(j)]) {
            place(j);
            *status = 2;
        }
    return 0;
}

namespace {

// The work copies of the overlap checks, in rooms this thread keeps from
// check to check (taking and freeing fourteen blocks on every check was a
// good part of a small glyph's): an array is cleared where it is read beyond
// what is written.
struct OverlapWork {
    int16_t *types = nullptr, *table = nullptr;
    float *f[8] = {};
    float *hx = nullptr, *hy = nullptr;
    int32_t *a = nullptr, *b = nullptr;
    bool ok = false, held = false;

    struct Rooms {
        std::vector<int16_t> types, table;
        std::vector<float> f[8], hx, hy;
        std::vector<int32_t> a, b;
        bool busy = false;
    };
    static Rooms &rooms()
    {
        thread_local Rooms r;
        return r;
    }
    template <class T> static T *room(std::vector<T> &v, size_t n, bool clear)
    {
        if (v.size() < n)
            v.resize(n);
        if (clear)
            std::fill_n(v.data(), n, T(0));
        return v.data();
    }

    // fits: whether the arrays of the curve fits (all but the first two)
    // are taken now, as long as the points; else fitsFor takes them.
    OverlapWork(int n, int contours, bool fits = true)
    {
        Rooms &r = rooms();
        if (r.busy)
            return;
        const size_t m = size_t(10) * size_t(std::max(n, 1));
        try {
            // The points (types and the first two arrays) are read only as
            // far as they are written: copies of the input, or the ZR form.
            types = room(r.types, m, false);
            table = room(r.table, size_t(6 * contours + 12), true);
            for (int k = 0; k < 8; ++k)
                if (fits || k < 2)
                    f[k] = room(r.f[k], m, k >= 2);
            // The crossing lists are read only as far as the crossings
            // written.
            hx = room(r.hx, 1000, false);
            hy = room(r.hy, 1000, false);
            a = room(r.a, 1000, false);
            b = room(r.b, 1000, false);
        } catch (const std::bad_alloc &) {
            return;
        }
        r.busy = held = ok = true;
    }
    ~OverlapWork()
    {
        if (held)
            rooms().busy = false;
    }
    // The curve fit arrays for the points 1 .. count, cleared, with a few to
    // spare: the ZR form of a BE outline is mostly far shorter than the
    // room it is made in, and clearing that room was much of a small
    // glyph's check.
    bool fitsFor(int count)
    {
        if (!ok)
            return false;
        try {
            for (int k = 2; k < 8; ++k)
                f[k] = room(rooms().f[k], size_t(std::max(count, 0)) + 16, true);
        } catch (const std::bad_alloc &) {
            return ok = false;
        }
        return ok;
    }
    OverlapWork(const OverlapWork &) = delete;
    OverlapWork &operator=(const OverlapWork &) = delete;
};

int overlapcheck(bool self, const int *correct, const int16_t *types, const float *x,
                 const float *y, const int *n, const int16_t *table, MarkerList *list,
                 int *status)
{
    *status = 0;
    const int contours = rwbContourTotal(table);
    if (contours <= 0 || *n <= 0)
        return 0;
    OverlapWork w(*n, contours);
    if (!w.ok) {
        std::printf("not enough memory !\n");
        *status = 1;
        return 0;
    }
    int m = *n;
    std::copy(types, types + m, w.types);
    std::copy(x, x + m, w.f[0]);
    std::copy(y, y + m, w.f[1]);
    float *wx = w.f[0], *wy = w.f[1], *tx = w.f[2], *ty = w.f[3], *work = w.f[4], *cdx = w.f[5],
          *cdy = w.f[6], *clen = w.f[7];
    if (self)
        selfoverlap_prepare(&m, w.types, wx, wy);
    const int cap = 6 * contours + 12;
    int st = 0;
    fkhzr_(w.types, wx, wy, &m, w.table, &cap, &st);
    if (st != 0) {
        *status = st;
        return 0;
    }
    refitcurves(&m, w.types, wx, wy, tx, ty, work, cdx, cdy, clen);
    const int nc = rwbContourTotal(w.table), hits = 1000;
    int count = 0;
    if (self)
        self_crossings(w.types, wx, wy, w.table, tx, ty, work, &nc, w.a, w.b, w.hx, w.hy, &hits,
                       &count, &st);
    else
        contour_crossings(w.types, wx, wy, w.table, tx, ty, work, &nc, w.a, w.b, w.hx, w.hy,
                          &hits, &count, &st);
    count = std::clamp(count, 0, hits);
    for (int k = 0; k < count; ++k) {
        std::printf(self ? "selfoverlapping contour at x %d y %d\n"
                         : "two intersecting contours at x %d y %d\n",
                    int(w.hx[k]), int(w.hy[k]));
        markerlist_add(list, w.hx[k], w.hy[k], self ? MARK_SELF_OVERLAP : MARK_INTERSECTING);
    }
    if (count > 0 && *correct != 0)
        std::printf(self ? "seloverlapping contours could NOT be corrected automatically\n"
                         : "intersecting contours could NOT be corrected automatically\n");
    return 0;
}

} // namespace

int intersectcheck(const int *correct, const int16_t *types, const float *x, const float *y,
                   const int *n, const int16_t *table, MarkerList *list, int *status)
{
    return overlapcheck(false, correct, types, x, y, n, table, list, status);
}

int selfoverlapcheck(const int *correct, const int16_t *types, const float *x, const float *y,
                     const int *n, const int16_t *table, MarkerList *list, int *status)
{
    return overlapcheck(true, correct, types, x, y, n, table, list, status);
}

namespace {

// Where every point is typed 12 to 15 and the first 12, refitcurves fits
// each run of curve points between the on-curve points around it as
// fitcontour does contour by contour, and a contour's fit writes every slot
// its crossing tests read: the crossing checks then fit a contour only
// where they check it (a contour found in their kept results is not
// fitted at all).
bool fitsByContour(const int16_t *types, int count)
{
    if (count < 1 || types[0] != 12)
        return false;
    for (int i = 0; i < count; ++i)
        if (types[i] < 12 || types[i] > 15)
            return false;
    return true;
}

int overlapcheck_be(bool self, const char *typetext, const int *charno, const int16_t *types,
                    const float *x, const float *y, const int *n, const int16_t *table,
                    int *status, MarkerList *list)
{
    *status = 0;
    const int contours = rwbContourTotal(table);
    if (contours <= 0 || *n <= 0)
        return 0;
    OverlapWork w(*n, contours, false);
    const size_t m = size_t(10) * size_t(*n);
    // The copies the conversion may change, in room kept from check to
    // check (both checks of every glyph make them).
    thread_local std::vector<int16_t> bt;
    thread_local std::vector<float> bx, by;
    bool ok = w.ok;
    try {
        bt.assign(types, types + *n);
        bx.assign(x, x + *n);
        by.assign(y, y + *n);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        std::printf("typ %s char %d not enough memory !\n ", typetext, *charno);
        *status = 1;
        return 0;
    }
    float *zx = w.f[0], *zy = w.f[1];
    const float scale = 1.0f;
    const int capacity = int(m);
    int count = 0, st = 0;
    betozrcached(table, &scale, bt.data(), bx.data(), by.data(), w.types, zx, zy, &capacity,
                 &count, &st);
    if (st != 0) {
        if (!self)
            std::printf("BAD STATUS ISTA= %d\n", st);
        *status = st;
        return 0;
    }
    if (self)
        selfoverlap_prepare(&count, w.types, zx, zy);
    const int cap = 6 * contours + 12;
    // The crossing tests read only the contours' point ranges, which the
    // table without nesting and sense holds as the full one does.
    contourranges(w.types, zx, zy, &count, w.table, &cap, &st);
    if (st != 0) {
        if (!self)
            std::printf("BAD STATUS ISTA= %d\n", st);
        *status = st;
        return 0;
    }
    const int nc = rwbContourTotal(w.table), hits = 1000;
    int found = 0;
    if (!w.fitsFor(count)) {
        std::printf("typ %s char %d not enough memory !\n ", typetext, *charno);
        *status = 1;
        return 0;
    }
    float *tx = w.f[2], *ty = w.f[3], *work = w.f[4], *cdx = w.f[5], *cdy = w.f[6], *clen = w.f[7];
    const bool byContour = fitsByContour(w.types, count);
    if (!self && (nc < 2 || (!byContour && !contourboxesmeet(zx, zy, w.table, &nc)))) {
        // No pair of contours to cross: nothing reads the curve fits (fitted
        // by contour, none is fitted unless its box meets another's).
    } else if (self) {
        if (byContour) {
            selfcross_fitting(w.types, zx, zy, w.table, tx, ty, work, cdx, cdy, clen, &nc, w.a,
                              w.b, w.hx, w.hy, &hits, &found, &st);
        } else {
            refitcurves(&count, w.types, zx, zy, tx, ty, work, cdx, cdy, clen);
            self_crossings(w.types, zx, zy, w.table, tx, ty, work, &nc, w.a, w.b, w.hx, w.hy,
                           &hits, &found, &st);
        }
    } else {
        if (byContour) {
            contourcross_fitting(w.types, zx, zy, w.table, tx, ty, work, cdx, cdy, clen, &nc,
                                 w.a, w.b, w.hx, w.hy, &hits, &found, &st);
        } else {
            for (int k = 1; k <= nc; ++k) {
                int sense = 0, nesting = 0, first = 0, last = 0, s2 = 0;
                zr4poi(w.table, &k, &sense, &nesting, &first, &last, &s2);
                if (s2 == 0)
                    fitcontour(&first, &last, w.types, zx, zy, tx, ty, work, cdx, cdy, clen);
            }
            contour_crossings(w.types, zx, zy, w.table, tx, ty, work, &nc, w.a, w.b, w.hx, w.hy,
                              &hits, &found, &st);
        }
        if (st > 0)
            std::printf("BAD STATUS bes221 ISTA= %d\n", st);
    }
    found = std::clamp(found, 0, hits);
    for (int k = 0; k < found; ++k) {
        std::printf(self ? "typ %s char %d: selfoverlapping contour at x %d y %d \n "
                         : "typ %s char %d: two intersecting contours at x %d y %d \n ",
                    typetext, *charno, int(w.hx[k]), int(w.hy[k]));
        if (list)
            markerlist_add(list, w.hx[k], w.hy[k], self ? MARK_SELF_OVERLAP : MARK_INTERSECTING);
    }
    return 0;
}

} // namespace

int intersectcheck_be(const char *typetext, const int *charno, const int16_t *types,
                      const float *x, const float *y, const int *n, const int16_t *table,
                      int *status, MarkerList *list)
{
    return overlapcheck_be(false, typetext, charno, types, x, y, n, table, status, list);
}

int selfoverlapcheck_be(const char *typetext, const int *charno, const int16_t *types,
                        const float *x, const float *y, const int *n, const int16_t *table,
                        int *status, MarkerList *list)
{
    return overlapcheck_be(true, typetext, charno, types, x, y, n, table, status, list);
}
