/*
 * Rebuilds an outline for a cut between two of its points, splitting one contour into two or
 * joining two into one, and can then make the two sides overlap. idisc_rebuild orders and checks
 * the points, tables the contour ends and calls idisc_split or idisc_join, which build a work copy
 * and commit it when it fitted. Both repeat the cut points and mark them kCutMark; idisc_overlap
 * finds the cut edges by these marks, so it must run before they are cleared. A contour's closing
 * point repeats its start and carries the mark for it, as the start keeps type 12.
 */
#include "idisconnector.h"

#include "curvetangents.h"
#include "cutgeometry.h"
#include "lineservices.h"
#include "pointwriter.h"
#include "rwbcontours.h"

#include <cmath>
#include <vector>

namespace {

using Writer = PointWriter;

// Contours count from 1; the callers take 0 to mean that no contour holds the point.
int contourOf(const IdiscContours *c, int i)
{
    return firstatleast(i, c->ends, c->n);
}

void rangeOf(const IdiscContours *c, int k, int *first, int *last)
{
    *first = k == 1 ? 1 : c->ends[k - 2] + 1;
    *last = c->ends[k - 1];
}

// The write is whole or nothing: the destination changes only when the
// rebuilt outline fitted.
int commit(const Writer &w, int16_t *dtypes, float *dx, float *dy, int *count, int grow,
           int *status)
{
    if (w.full) {
        *status = 17;
        return 0;
    }
    // By now the source has been read in full, so source and destination may be the same arrays.
    // grow is the known gain in points, 3 for a split and 1 for a join.
    for (int i = 0; i < w.n; ++i) {
        dtypes[i] = w.t[i];
        dx[i] = w.x[i];
        dy[i] = w.y[i];
    }
    *count += grow;
    *status = 0;
    return 0;
}

} // namespace

// The position is the number of points that stay in front: 0 puts the new point first, count
// appends it. Both refusals come before the first move and leave the arrays untouched.
int idisc_insert(int16_t *types, float *x, float *y, const int *type, const float *px,
                 const float *py, const int *position, int *count, const int *capacity,
                 int *status)
{
    if (*position < 0 || *position > *count) {
        *status = 1;
        return 0;
    }
    if (*count >= *capacity) {
        *status = 17;
        return 0;
    }
    // Runs from the end downwards; going up, each point would be overwritten before it was moved.
    for (int i = *count; i > *position; --i) {
        types[i] = types[i - 1];
        x[i] = x[i - 1];
        y[i] = y[i - 1];
    }
    types[*position] = int16_t(*type);
    x[*position] = *px;
    y[*position] = *py;
    ++*count;
    *status = 0;
    return 0;
}

// A type-12 point ends the contour before it, and the last contour runs to count: types 12 13 13
// 12 13 give the ends 3 and 5. Points before the first start get no entry of their own.
int contourends(const int *count, const int16_t *types, int *first, int *ncontours, int *ends,
                const int *capacity, int *status)
{
    *first = 1;
    *ncontours = 0;
    *status = 0;
    for (int i = 1; i <= *count; ++i) {
        if (types[i - 1] != 12)
            continue;
        // Set before the capacity test, so that on status 17 the contours already counted have
        // their ends.
        if (*ncontours > 0)
            ends[*ncontours - 1] = i - 1;
        if (*ncontours >= *capacity) {
            *status = 17;
            return 0;
        }
        ++*ncontours;
    }
    if (*ncontours > 0)
        ends[*ncontours - 1] = *count;
    return 0;
}

// The old contour keeps its points up to lo and from hi on; a new one runs from lo to hi and back
// to lo. A contour 1..5 cut at 2 and 4 gives 1 2 4 5 and 2 3 4 2, three points more, with the cut
// edges 2-4 and 4-2.
int idisc_split(const IdiscContours *c, const int16_t *stypes, int16_t *dtypes, const float *sx,
                float *dx, const float *sy, float *dy, const int *lo, const int *hi, int *count,
                const int *capacity, int *status)
{
    const int p = contourOf(c, *lo);
    if (p == 0 || contourOf(c, *hi) != p || *lo >= *hi) {
        *status = 1;
        return 0;
    }
    int ps, pe;
    rangeOf(c, p, &ps, &pe);
    const int n = *count;
    // The result is n + 3 points at most: the work copy needs no more than
    // that of the capacity, which may be far larger.
    const int room = std::max(1, std::min(*capacity, n + 8));
    std::vector<int16_t> t(static_cast<size_t>(room));
    std::vector<float> x(t.size()), y(t.size());
    // A capacity of 0 or less is handed on as it is, although the arrays hold one entry, so the
    // writer is not promised room the caller lacks.
    Writer w{t.data(), x.data(), y.data(), *capacity > 0 ? room : *capacity, 0, false};
    for (int i = 1; i < ps; ++i)
        w.copy(stypes, sx, sy, i);
    // When lo is the start, it has to stay type 12, and the closing point pe takes the mark
    // further down.
    for (int i = ps; i <= *lo; ++i)
        w.copy(stypes, sx, sy, i, i == *lo && *lo != ps ? kCutMark : -1);
    w.copy(stypes, sx, sy, *hi, kCutMark);
    for (int i = *hi + 1; i <= pe; ++i)
        w.copy(stypes, sx, sy, i, i == pe && *lo == ps ? kCutMark : -1);
    w.copy(stypes, sx, sy, *lo, 12);
    for (int i = *lo + 1; i < *hi; ++i)
        w.copy(stypes, sx, sy, i);
    w.copy(stypes, sx, sy, *hi, kCutMark);
    w.copy(stypes, sx, sy, *lo, kCutMark);
    // Every point after the contour follows: a cut never loses the rest.
    for (int i = pe + 1; i <= n; ++i)
        w.copy(stypes, sx, sy, i);
    return commit(w, dtypes, dx, dy, count, 3, status);
}

// Contour q is spliced into p at lo. With p 1..5, q 6..10, lo 2 and hi 8, the forward result is 1
// 2 8 9 10 7 8 2 3 4 5, one point more than before; backwards, the middle reads 8 7 10 9 8. The
// edges 2-8 and 8-2 are the cut.
int idisc_join(const IdiscContours *c, const int16_t *stypes, int16_t *dtypes, const float *sx,
               float *dx, const float *sy, float *dy, const int *lo, const int *hi, int *count,
               const int *capacity, int *status)
{
    const int p = contourOf(c, *lo), q = contourOf(c, *hi);
    if (p == 0 || q == 0 || p >= q) {
        *status = 1;
        return 0;
    }
    int ps, pe, qs, qe;
    rangeOf(c, p, &ps, &pe);
    rangeOf(c, q, &qs, &qe);
    // A cut point of either contour inside the other makes them nested, which windcount reports as
    // -1. The second test runs only when the first did not find this.
    int inside = 1;
    windcount(sx, sy, &ps, &pe, &sx[*hi - 1], &sy[*hi - 1], &inside);
    if (inside != -1)
        windcount(sx, sy, &qs, &qe, &sx[*lo - 1], &sy[*lo - 1], &inside);
    const bool nested = inside == -1;
    float sp = 0, sq = 0;
    int st1 = 0, st2 = 0;
    contoursense(stypes, sx, sy, &ps, &pe, &sp, &st1);
    contoursense(stypes, sx, sy, &qs, &qe, &sq, &st2);
    if (st1 != 0 || st2 != 0) {
        *status = 1;
        return 0;
    }
    // The joined contour needs one consistent sense. Separate contours of equal sense, or nested
    // ones of opposite sense, are walked as they stand; in the other two cases q is walked
    // backwards.
    const bool equal = (sp > 0) == (sq > 0);
    const bool forward = nested != equal;
    const int n = *count;
    // The result is n + 3 points at most: the work copy needs no more than
    // that of the capacity, which may be far larger.
    const int room = std::max(1, std::min(*capacity, n + 8));
    std::vector<int16_t> t(static_cast<size_t>(room));
    std::vector<float> x(t.size()), y(t.size());
    Writer w{t.data(), x.data(), y.data(), *capacity > 0 ? room : *capacity, 0, false};
    for (int i = 1; i < ps; ++i)
        w.copy(stypes, sx, sy, i);
    for (int i = ps; i <= *lo; ++i)
        w.copy(stypes, sx, sy, i, i == *lo && *lo != ps ? kCutMark : -1);
    w.copy(stypes, sx, sy, *hi, kCutMark);
    const bool hiFirst = *hi == qs;
    // The start qs is left out because its type 12 would open a contour in the middle; qe stands
    // for the same place. When hi is itself the start, qe is left out too, as hi is already
    // written.
    if (forward) {
        for (int i = *hi + 1; i <= (hiFirst ? qe - 1 : qe); ++i)
            w.copy(stypes, sx, sy, i);
        for (int i = qs + 1; i < *hi; ++i)
            w.copy(stypes, sx, sy, i);
    } else {
        for (int i = *hi - 1; i > qs; --i)
            w.copy(stypes, sx, sy, i);
        for (int i = hiFirst ? qe - 1 : qe; i > *hi; --i)
            w.copy(stypes, sx, sy, i);
    }
    w.copy(stypes, sx, sy, *hi, kCutMark);
    w.copy(stypes, sx, sy, *lo, kCutMark);
    for (int i = *lo + 1; i <= pe; ++i)
        w.copy(stypes, sx, sy, i, i == pe && *lo == ps ? kCutMark : -1);
    // Contours between p and q follow the joined one in their old order, and q's former place is
    // skipped.
    for (int i = pe + 1; i < qs; ++i)
        w.copy(stypes, sx, sy, i);
    for (int i = qe + 1; i <= n; ++i)
        w.copy(stypes, sx, sy, i);
    return commit(w, dtypes, dx, dy, count, 1, status);
}

int idisc_rebuild(const int *mode, const int16_t *stypes, int16_t *dtypes, const float *sx,
                  float *dx, const float *sy, float *dy, const int *cut1, const int *cut2,
                  int *count, const int *capacity, int *status)
{
    int lo = *cut1, hi = *cut2;
    if (lo > hi) {
        lo = *cut2;
        hi = *cut1;
    }
    // Passing this test also means that count is at least 1, so stypes[0] can be read below.
    if (lo < 1 || hi > *count || lo > kIdiscLowLimit || hi > kIdiscHighLimit
        || (*mode != 1 && *mode != 2)) {
        *status = 1;
        return 0;
    }
    // Each contour has a start of its own, so count entries are enough for the ends.
    std::vector<int> ends(static_cast<size_t>(*count));
    int first, nc, st = 0;
    const int cap = *count;
    contourends(count, stypes, &first, &nc, ends.data(), &cap, &st);
    if (st != 0 || nc == 0 || stypes[0] != 12) {
        *status = 1;
        return 0;
    }
    const IdiscContours c{nc, ends.data()};
    if (*mode == 1)
        return idisc_split(&c, stypes, dtypes, sx, dx, sy, dy, &lo, &hi, count, capacity, status);
    return idisc_join(&c, stypes, dtypes, sx, dx, sy, dy, &lo, &hi, count, capacity, status);
}

// Splits the contour into runs from one point not of type 14 to the next and fits those with curve
// points between. Types 12 14 14 13 13 13 give the run 1-4 to splinetangents2, while 4-5 and 5-6
// are straight and fit nothing. Neighbouring runs share their end point.
int idisc_fitcontour(const int *first, const int *last, const int16_t *types, const float *x,
                     const float *y, float *tx, float *ty, float *work, float *cdx, float *cdy,
                     float *clen)
{
    if (*first < 1 || *first >= *last)
        return 0;
    for (int i = *first; i <= *last; ++i) {
        tx[i - 1] = 1;
        ty[i - 1] = 0;
    }
    int s = *first;
    while (s < *last) {
        int e = s + 1;
        while (e < *last && types[e - 1] == 14)
            ++e;
        if (e - s > 1)
            splinetangents2(s, e, *first, *last, types, x, y, tx, ty, work, cdx, cdy, clen);
        s = e;
    }
    return 0;
}

// Carries the cut edge of one side across the cut by overlap along the normal of (ux, uy), and
// gives that side two new corners where the carried line meets the other side's contour. A
// refusal, status 1 to 6, leaves the outline and its marks as they came. Success adds 2 points; up
// to 3 points are left alone with status 0.
int idisc_overlap(int *count, int16_t *types, float *x, float *y, float *w1, float *w2, float *w3,
                  float *w4, float *w5, float *w6, const float *ux, const float *uy,
                  const float *overlap, const int *capacity, int *status)
{
    *status = 0;
    const int n = *count;
    if (n <= 3)
        return 0;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    std::vector<int> ends(static_cast<size_t>(n));
    int first, nc, st = 0;
    contourends(count, types, &first, &nc, ends.data(), &n, &st);
    // Points before the first start belong to no contour: no cut edge.
    if (types[0] != 12) {
        *status = 2;
        return 0;
    }
    const IdiscContours c{nc, ends.data()};
    struct Pair {
        int b, s, contour, f, l;
        bool flag;
    } pairs[2];
    int np = 0;
    // A contour's start is the closing point, whose type tells.
    auto typeAt = [&](int i, int f, int l) { return i == f ? T[l] : T[i]; };
    // Records the first cut edge of contour k that begins at or behind point from, seen as two
    // marks in a row around the ring. A mark without a marked neighbour gives 1. With f = 1 and l
    // = 5 there are 4 distinct points, and 4 is followed by 1.
    auto collect = [&](int k, int from) {
        int f, l;
        rangeOf(&c, k, &f, &l);
        const int m = l - f; // distinct points f .. l - 1
        if (m < 2)
            return 0;
        for (int a = 0; a < m; ++a) {
            const int i = f + a;
            if (typeAt(i, f, l) != kCutMark)
                continue;
            const int next = f + (a + 1) % m, prev = f + (a + m - 1) % m;
            if (typeAt(next, f, l) != kCutMark && typeAt(prev, f, l) != kCutMark)
                return 1;
        }
        for (int a = 0; a < m && np < 2; ++a) {
            const int i = f + a, next = f + (a + 1) % m;
            if (i < from)
                continue;
            if (typeAt(i, f, l) == kCutMark && typeAt(next, f, l) == kCutMark) {
                pairs[np++] = {i, next, k, f, l, false};
                return 0;
            }
        }
        return 0;
    };
    for (int k = 1; k <= nc && np < 2; ++k) {
        if (collect(k, 0) != 0) {
            *status = 1;
            return 0;
        }
    }
    // Both edges may lie in one contour, as after a join, so the search goes on behind the first.
    // An edge that wraps from l - 1 to f can be found a second time, and then it does not count.
    if (np == 1) {
        const Pair p = pairs[0];
        collect(p.contour, p.s + 1);
        if (np == 2 && pairs[1].b == p.b)
            np = 1;
    }
    if (np != 2) {
        *status = 2;
        return 0;
    }
    for (int k = 0; k < 2; ++k) {
        Pair &p = pairs[k];
        const int prev = p.b == p.f ? p.l - 1 : p.b - 1;
        const float ex = X[p.b] - X[prev], ey = Y[p.b] - Y[prev];
        // Tells from which side the outline comes into the cut edge: for direction (1, 0), an
        // incoming edge (0, 10) gives true and (0, -10) false.
        p.flag = *ux * ey - *uy * ex > 0;
    }
    // Within one contour the two edges are passed in opposite senses, so the second flag follows
    // from the first.
    if (pairs[1].contour == pairs[0].contour)
        pairs[1].flag = !pairs[0].flag;
    if (pairs[0].flag == pairs[1].flag) {
        *status = 3;
        return 0;
    }
    const Pair mv = pairs[0].flag ? pairs[1] : pairs[0];
    const Pair other = pairs[0].flag ? pairs[0] : pairs[1];
    if (n + 2 > *capacity) {
        *status = 6;
        return 0;
    }
    // For direction (1, 0) and overlap 20 the shift is (0, -20). The moved side is the one whose
    // outline comes in towards negative y, so its edge is carried on past the cut.
    const float nx = *overlap * *uy, ny = -*overlap * *ux;
    const float l1x = X[mv.b] + nx, l1y = Y[mv.b] + ny;
    const float l2x = X[mv.s] + nx, l2y = Y[mv.s] + ny;
    // The cut marks of the other side are plain corners for the cutting.
    std::vector<int16_t> plain(types, types + n);
    // Works on a copy, because the refusals below must still leave the marks in place.
    for (auto &t : plain)
        if (t == kCutMark)
            t = 13;
    idisc_fitcontour(&other.f, &other.l, plain.data(), x, y, w1, w2, w3, w4, w5, w6);
    int ids[10], found = 0, cst = 0;
    float cx[10], cy[10];
    const int room = 10;
    contourlinecuts(plain.data(), x, y, w1, w2, w3, &other.f, &other.l, &l1x, &l1y, &l2x, &l2y,
                    ids, cx, cy, &room, &found, &cst);
    if (cst != 0 || found < 2) {
        *status = 4;
        return 0;
    }
    int ib, is;
    float db, ds;
    nearestcut(&X[mv.b], &Y[mv.b], cx, cy, &found, &ib, &db);
    nearestcut(&X[mv.s], &Y[mv.s], cx, cy, &found, &is, &ds);
    if (ib == is) {
        *status = 5;
        return 0;
    }
    float ax = cx[ib - 1], ay = cy[ib - 1], bx = cx[is - 1], by = cy[is - 1];
    const float ox = X[mv.s] - X[mv.b], oy = Y[mv.s] - Y[mv.b];
    // The hits have to run the same way as the edge from b to s; otherwise the new path from b
    // over both hits to s would double back.
    if ((bx - ax) * ox < 0 || (by - ay) * oy < 0) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // Every cut mark becomes a corner; a start stands for its closing point.
    for (const Pair &p : pairs) {
        for (int i : {p.b, p.s}) {
            if (i == p.f)
                T[p.l] = 13;
            else
                T[i] = 13;
        }
    }
    const int type = 13;
    int cnt = n, ist;
    // Both go in right behind b, the later one first, so the path becomes b, a, the second hit, s.
    // The test of n + 2 against the capacity has already secured the room.
    idisc_insert(types, x, y, &type, &bx, &by, &mv.b, &cnt, capacity, &ist);
    idisc_insert(types, x, y, &type, &ax, &ay, &mv.b, &cnt, capacity, &ist);
    X = x - 1;
    Y = y - 1;
    T = types - 1;
    // s moves on by two unless it is the contour's start, which lies before b: b = 3 and s = 4
    // give 6.
    const int b = mv.b, s = mv.s > mv.b ? mv.s + 2 : mv.s;
    const int sl = mv.l + 2; // the closing point, moved on by the two corners
    // The old cut ends now join the outline to the new corners. Each becomes a curve point when
    // its neighbour away from the cut is one: b looks back, s forward, and a start has its type
    // written at the closing point.
    if (b == mv.f)
        T[sl] = T[sl - 1] == 14 ? 14 : 13;
    else
        T[b] = T[b - 1] == 14 ? 14 : 13;
    const int after = s == sl ? mv.f + 1 : s + 1;
    if (s == sl || s == mv.f)
        T[sl] = T[after] == 14 ? 14 : 13;
    else
        T[s] = T[after] == 14 ? 14 : 13;
    *count = cnt;
    return 0;
}
