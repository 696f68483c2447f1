// Clean-up of one offset contour: points that fell onto each other, kinks
// where a tight curve doubles back, the small loops near them, short end
// chords of curve runs and zigzags; then its self-overlaps.
#include "contouring.h"

#include "rungeometry.h"
#include "rwbgeometry.h"
#include "zovalloc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

namespace {

bool isCurve(int type)
{
    return type % 1000 == 14;
}

float crossOf(const CnPts *p, int a, int b)
{
    return p->CX(a) * p->CY(b) - p->CY(a) * p->CX(b);
}

float dotOf(const CnPts *p, int a, int b)
{
    return p->CX(a) * p->CX(b) + p->CY(a) * p->CY(b);
}

// v brought into first..last - 1 of a closed contour (first and last are
// the same point).
int wrap(int v, int first, int last)
{
    const int period = last - first;
    if (period <= 0)
        return first;
    while (v < first)
        v += period;
    while (v >= last)
        v -= period;
    return v;
}

void midpoint(CnPts *p, int i, int j)
{
    p->X(i) = (p->X(i) + p->X(j)) / 2;
    p->Y(i) = (p->Y(i) + p->Y(j)) / 2;
}

void deleteOne(CnPts *p, int j, int *last)
{
    const int pos = j - 1, one = 1;
    cn_delete_points(p, &pos, &one);
    --*last;
}

} // namespace

int cn_merge_near_points(CnPts *p, const int *first, int *last, const float *d1,
                         const float *d2)
{
    const int f = *first;
    bool removed = true;
    while (removed && *last - f + 1 > 2) {
        removed = false;
        cn_chords(p, first, last);
        for (int i = f + 1; i <= *last && *last - f + 1 > 2;) {
            const int j = i + 1 > *last ? f + 1 : i + 1;
            const int ti = p->T(i), tj = p->T(j);
            const float dx = std::round(std::fabs(p->X(i) - p->X(j)));
            const float dy = std::round(std::fabs(p->Y(i) - p->Y(j)));
            bool drop = false;
            if (dx == 0 && dy == 0) {
                const bool smooth = (ti == 15 && tj == 15) || (isCurve(ti) && isCurve(tj));
                if (i != f)
                    p->T(i) = int16_t(smooth ? 14 : 13);
                p->X(i) = std::round(p->X(i));
                p->Y(i) = std::round(p->Y(i));
                drop = true;
            } else if (ti == tj) {
                const float ax = std::fabs(p->X(i) - p->X(j)), ay = std::fabs(p->Y(i) - p->Y(j));
                const int prev = i - 1 == f ? *last : i - 1;
                if (ti == 13 && ax < *d1 && ay < *d1) {
                    const float a = crossOf(p, i, prev), b = crossOf(p, j, i);
                    if (a * b <= 0) {
                        midpoint(p, i, j);
                        drop = true;
                    }
                } else if (ti != 13 && ax < *d2 && ay < *d2 && dotOf(p, j, prev) < 0.8661f) {
                    midpoint(p, i, j);
                    if (p->T(i) == 15)
                        p->T(i) = 14;
                    drop = true;
                }
            }
            if (!drop) {
                ++i;
                continue;
            }
            removed = true;
            deleteOne(p, j, last);
            if (j < i)
                --i;
            if (i > *last)
                break;
        }
        p->X(f) = p->X(*last);
        p->Y(f) = p->Y(*last);
    }
    if (*last - f + 1 == 2) {
        const int pos = f - 1, two = 2;
        cn_delete_points(p, &pos, &two);
        *last = f - 1;
    }
    return 0;
}

int cn_mark_kinks(CnPts *p, const int *first, const int *last)
{
    const int f = *first, l = *last;
    if (l - f < 3)
        return 0;
    cn_chords(p, first, last);
    for (int i = f + 1; i <= l; ++i) {
        const int t = p->T(i), prev = i - 1, next = i == l ? f + 1 : i + 1;
        const bool curveNeighbour =
            p->T(next) == 14 || p->T(prev) == 14 || p->T(prev) == 1014;
        if (!(t == 14 || (t == 15 && curveNeighbour)))
            continue;
        if (dotOf(p, i, prev) < 0.342f)
            p->T(i) = int16_t(t + 1000);
    }
    // A kink counts only beside another one: a single sharp point is a
    // corner of the offset, not a loop.
    for (int i = f + 1; i <= l; ++i) {
        if (p->T(i) <= 1000 || p->T(i) == 1013)
            continue;
        bool partner = false;
        for (int dir : {1, -1}) {
            for (int s = 1; s <= 8 && !partner; ++s) {
                const int j = wrap(i + dir * s, f, l);
                if (j == i || p->T(j) == 15)
                    break;
                partner = p->T(j) > 1000;
            }
        }
        if (!partner)
            p->T(i) = int16_t(p->T(i) - 1000);
    }
    return 0;
}

namespace {

struct Crossing {
    int c, d, e, f;
    float x, y;
};

} // namespace

int cn_find_crossing(CnPts *p, const int16_t *plain, const int *mark, const int *window,
                     const int *first, const int *last, const int *sense, const int *parity,
                     int *c, int *d, int *e, int *f, float *ox, float *oy, int *flag)
{
    *flag = 1;
    const int i = *mark, fst = *first, lst = *last;
    const float side = -float(*sense * *parity) * cn_common().sign;
    const bool split = p->T(i) == 1013;
    // Another inner corner's second point bounds the walks: the loop there
    // is that corner's own, except for a split right beside this one.
    const int back2 = wrap(i - 2, fst, lst), ahead2 = wrap(i + 2, fst, lst);
    // Once the forward walk met such a point, no pair reaches that far.
    int jlimit = *window;
    for (int w = 1; w <= *window; ++w) {
        for (int k = 1; k <= w; ++k) {
            if (k < w && w > jlimit)
                continue;
            const int dd = wrap(split ? i - k : i - k + 1, fst, lst);
            if (p->T(dd) == 1013 && dd != back2)
                break;
            const int cc = wrap(dd - 1, fst, lst);
            for (int j = k < w ? w : 1; j <= w && j <= jlimit; ++j) {
                const int ee = wrap(i + j - 1, fst, lst);
                const int ff = wrap(ee + 1, fst, lst);
                if (p->T(ff) == 1013 && ff != ahead2) {
                    jlimit = j - 1;
                    break;
                }
                if (dd == ee || cc == ee || dd == ff)
                    continue;
                if (ff == cc)
                    return 0;
                float x, y;
                int miss;
                // A segment that ends on the start ends on the closing
                // point, which holds the end tangent of the run before it.
                const int dEnd = dd == fst ? lst : dd, fEnd = ff == fst ? lst : ff;
                cn_join(plain, p->x, p->y, p->tx, p->ty, p->tw, &cc, &dEnd, &ee, &fEnd, &x, &y,
                        &miss);
                if (miss != 0)
                    continue;
                float ax, ay, bx, by;
                cn_corner(plain, p->x, p->y, p->tx, p->ty, p->tw, &cc, &dEnd, &x, &y, &ax, &ay);
                cn_corner(plain, p->x, p->y, p->tx, p->ty, p->tw, &ee, &fEnd, &x, &y, &bx, &by);
                if ((ax * by - ay * bx) * side > 0) {
                    *c = cc;
                    *d = dd;
                    *e = ee;
                    *f = ff;
                    *ox = x;
                    *oy = y;
                    *flag = 0;
                    return 0;
                }
                // A crossing of the wrong sense ends the forward walk.
                break;
            }
        }
    }
    return 0;
}

namespace {

struct NewPoint {
    int type;
    float x, y, tx, ty;
};

// The angle from P to Q about O, turning the way of sign s (in [0, 2 pi)).
float arcAngle(float ox, float oy, float px, float py, float qx, float qy, float s)
{
    const float ux = px - ox, uy = py - oy, vx = qx - ox, vy = qy - oy;
    float a = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * s;
    if (a < 0)
        a += 6.28318531f;
    return a;
}

// From X (on arc 2 when second, else arc 1) along the biarc a -> J -> b by
// the tangent turn amount: forwards towards b when forwards, else back
// towards a. The point, its arc's centre and sign; false when the walk
// would leave the biarc.
bool walkBiarc(bool second, bool forwards, float px, float py, float ax, float ay, float bx,
               float by, float jx, float jy, float c1x, float c1y, float r1, float c2x, float c2y,
               float r2, float amount, float *qx, float *qy, float *ox, float *oy, float *s)
{
    const float s1 = r1 < 0 ? -1.0f : 1.0f, s2 = r2 < 0 ? -1.0f : 1.0f;
    auto rotate = [](float cx, float cy, float x, float y, float phi, float *rx, float *ry) {
        const float vx = x - cx, vy = y - cy;
        *rx = cx + vx * std::cos(phi) - vy * std::sin(phi);
        *ry = cy + vx * std::sin(phi) + vy * std::cos(phi);
    };
    // The arcs of the walk in order, each from where the walk enters it to
    // where it leaves it.
    struct Leg {
        float cx, cy, s, fx, fy, tx, ty;
    } legs[2];
    int n = 0;
    if (forwards) {
        if (!second)
            legs[n++] = {c1x, c1y, s1, px, py, jx, jy};
        legs[n++] = {c2x, c2y, s2, second ? px : jx, second ? py : jy, bx, by};
    } else {
        if (second)
            legs[n++] = {c2x, c2y, s2, px, py, jx, jy};
        legs[n++] = {c1x, c1y, s1, second ? jx : px, second ? jy : py, ax, ay};
    }
    float left = amount;
    for (int k = 0; k < n; ++k) {
        const Leg &g = legs[k];
        // Forwards an arc turns the way of its sign, backwards the other way.
        const float way = forwards ? g.s : -g.s;
        const float span = arcAngle(g.cx, g.cy, g.fx, g.fy, g.tx, g.ty, way);
        if (left <= span || (k == n - 1 && left <= span + 1e-4f)) {
            rotate(g.cx, g.cy, g.fx, g.fy, way * std::min(left, span), qx, qy);
            *ox = g.cx;
            *oy = g.cy;
            *s = g.s;
            return true;
        }
        left -= span;
    }
    return false;
}

// The point where the tangent of the curved segment a -> b (plain types)
// has turned by half its turn up to X, when that half exceeds 5 degrees
// and stays below the angle between a's tangent and the chord; from the
// end b backwards when fromEnd. The tangent at X goes to tx, ty.
bool arcPoint(const CnPts *p, const int16_t *plain, int a, int b, float px, float py, bool fromEnd,
              NewPoint *out, float *tx, float *ty)
{
    if (plain[a - 1] != 14 && plain[b - 1] != 14)
        return false;
    float ax = p->X(a), ay = p->Y(a), bx = p->X(b), by = p->Y(b);
    float t0x = p->TX(a), t0y = p->TY(a), t1x = p->TX(b), t1y = p->TY(b);
    if (plain[b - 1] == 13 && b >= 3) {
        t1x = p->TW(b - 2);
        t1y = p->TW(b - 1);
    }
    float jx, jy, r1, c1x, c1y, r2, c2x, c2y;
    int fail = 1;
    tangentcross(&ax, &ay, &t0x, &t0y, &bx, &by, &t1x, &t1y, &jx, &jy, &r1, &c1x, &c1y, &r2, &c2x,
                 &c2y, &fail);
    if (fail != 0)
        return false;
    const float chx = bx - ax, chy = by - ay;
    const bool second = (px - jx) * chx + (py - jy) * chy > 0;
    const float ox = second ? c2x : c1x, oy = second ? c2y : c1y;
    const float r = second ? r2 : r1, s = r < 0 ? -1.0f : 1.0f;
    const float rl = std::hypot(px - ox, py - oy);
    if (!(rl > 0))
        return false;
    *tx = -(py - oy) / rl * s;
    *ty = (px - ox) / rl * s;
    // The turn from the far end to X, taken from the end it is measured at.
    const float ex = fromEnd ? t1x : t0x, ey = fromEnd ? t1y : t0y;
    const float turn = std::atan2(ex * *ty - ey * *tx, ex * *tx + ey * *ty);
    const float half = std::fabs(turn) / 2;
    const float cl = std::hypot(chx, chy);
    if (!(cl > 0))
        return false;
    const float chord = std::acos(std::clamp((ex * chx + ey * chy) / cl, -1.0f, 1.0f));
    if (!(half > 0.08726646f) || !(half < chord))
        return false;
    // Half the turn back towards the end it is measured from, along the
    // biarc: past the junction on the other arc, never beyond that end.
    float qx, qy, qox, qoy, qs;
    if (!walkBiarc(second, fromEnd, px, py, ax, ay, bx, by, jx, jy, c1x, c1y, r1, c2x, c2y, r2,
                   half, &qx, &qy, &qox, &qoy, &qs))
        return false;
    const float ql = std::hypot(qx - qox, qy - qoy);
    if (!(ql > 0))
        return false;
    *out = {14, qx, qy, -(qy - qoy) / ql * qs, (qx - qox) / ql * qs};
    return true;
}

// Replaces the loop d..e by the crossing, with a curve point before and
// after it where a curved segment needs one. Returns the crossing's index;
// status 1 and the contour as it was when there is no room.
int cn_cut_loop(CnPts *p, const int16_t *plain, int first, int *last, const Crossing &x,
                int *status)
{
    NewPoint pts[3];
    int m = 0;
    NewPoint before, after;
    float xtx = 0, xty = 0, ytx, yty;
    const int dEnd = x.d == first ? *last : x.d, fEnd = x.f == first ? *last : x.f;
    const bool hasBefore = arcPoint(p, plain, x.c, dEnd, x.x, x.y, false, &before, &xtx, &xty);
    const bool hasAfter = arcPoint(p, plain, x.e, fEnd, x.x, x.y, true, &after, &ytx, &yty);
    if (hasBefore)
        pts[m++] = before;
    pts[m++] = {13, x.x, x.y, xtx, xty};
    if (hasAfter)
        pts[m++] = after;
    const int len = *last - first;
    const int loop = x.d <= x.e ? x.e - x.d + 1 : len - (x.d - x.e) + 1;
    // Room first: nothing changes when it is not there.
    if (m > loop) {
        if (p->n + (m - loop) >= p->cap) {
            *status = 1;
            return x.d;
        }
    }
    int at = x.d;
    if (x.d > x.e) {
        // The loop runs over the contour's start: turn the contour so that
        // it starts with the loop.
        const int shift = x.d - first;
        auto turn = [&](auto *a) {
            std::rotate(a + first - 1, a + first - 1 + shift, a + first - 1 + len);
        };
        turn(p->t);
        for (float *a : {p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy, p->clen})
            turn(a);
        at = first;
    }
    // The loop's points give way to the new ones.
    if (m > loop) {
        const int pos = at + loop - 1, k = m - loop;
        cn_insert_run(p, &pos, &k, status);
        if (*status != 0)
            return at;
    } else if (m < loop) {
        const int pos = at + m - 1, k = loop - m;
        cn_delete_points(p, &pos, &k);
    }
    *last += m - loop;
    for (int j = 0; j < m; ++j) {
        const int i = at + j;
        p->T(i) = int16_t(pts[j].type);
        p->X(i) = pts[j].x;
        p->Y(i) = pts[j].y;
        p->TX(i) = pts[j].tx;
        p->TY(i) = pts[j].ty;
    }
    const int next = at + m;
    if (next <= *last && p->T(next) > 1000 && p->T(next) < 10000)
        p->T(next) = int16_t(p->T(next) - 1000);
    if (at != first)
        return at + (hasBefore ? 1 : 0);
    // The contour starts on the crossing, a corner: no curve run passes
    // its start, so later steps see the runs as they would elsewhere. The
    // closing point follows it.
    if (hasBefore) {
        const int len2 = *last - first;
        auto turn = [&](auto *a) { std::rotate(a + first - 1, a + first, a + first - 1 + len2); };
        turn(p->t);
        for (float *a : {p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy, p->clen})
            turn(a);
    }
    p->T(first) = 12;
    p->T(*last) = 13;
    p->X(*last) = p->X(first);
    p->Y(*last) = p->Y(first);
    return first;
}

} // namespace

namespace {

// The stripped types of cn_remove_loops, sized for the point arrays and
// zero where the stripping has not written them. One is kept per thread
// and handed back with the entries written set to zero again: zeroing a
// fresh room for the whole arrays per contour cost more than the loop
// search. One asked for while the kept one is in use, or any while
// failures are being injected, is allocated and freed as before.
class PlainRoom {
public:
    explicit PlainRoom(int count)
    {
        thread_local Kept kept;
        if (!kept.busy && !zovAllocFailArmed() && count > 0 && count <= kKept) {
            if (kept.count < count) {
                kept.t.reset(new (std::nothrow) int16_t[size_t(count)]());
                kept.count = kept.t ? count : 0;
            }
            if (kept.count >= count) {
                kept.busy = true;
                kept_ = &kept;
                t = kept.t.get();
                return;
            }
        }
        t = static_cast<int16_t *>(zovmalloc(int(sizeof(int16_t)) * count));
    }
    ~PlainRoom()
    {
        if (kept_) {
            if (lo_ < hi_)
                std::fill(t + lo_, t + hi_, int16_t(0));
            kept_->busy = false;
            return;
        }
        zovfree(&t);
    }
    PlainRoom(const PlainRoom &) = delete;
    PlainRoom &operator=(const PlainRoom &) = delete;
    // Entries from..to - 1 are about to be written.
    void writing(int from, int to)
    {
        lo_ = std::min(lo_, from);
        hi_ = std::max(hi_, to);
    }

    int16_t *t = nullptr;

private:
    static constexpr int kKept = 1 << 20;
    struct Kept {
        std::unique_ptr<int16_t[]> t;
        int count = 0;
        bool busy = false;
    };
    Kept *kept_ = nullptr;
    int lo_ = INT_MAX, hi_ = 0;
};

} // namespace

int cn_remove_loops(CnPts *p, const int *sense, const int *parity, const int *first, int *last,
                    int *status)
{
    *status = 0;
    const CnCommon &cc = cn_common();
    if (cc.merge > 1 || *last - *first < 3)
        return 0;
    // Sized for the arrays, as cuts may add points.
    PlainRoom room(p->cap + 1);
    int16_t *plain = room.t;
    if (!plain)
        return 0;
    auto strip = [&] {
        room.writing(*first - 1, *last);
        for (int i = *first; i <= *last; ++i) {
            const int t = p->T(i);
            plain[i - 1] = int16_t(t > 1000 ? t % 1000 : t);
        }
    };
    strip();
    cn_run_tangents(p, first, last);
    const int window = 5;
    for (int i = *first + 1; i <= *last && *last - *first > 3; ++i) {
        if (p->T(i) <= 1000)
            continue;
        Crossing x;
        int found;
        cn_find_crossing(p, plain, &i, &window, first, last, sense, parity, &x.c, &x.d, &x.e,
                         &x.f, &x.x, &x.y, &found);
        if (found != 0)
            continue;
        i = cn_cut_loop(p, plain, *first, last, x, status);
        if (*status != 0)
            break;
        // The stripped types follow the points after a cut. The tangents
        // stay those of the contour before any cut (they move with their
        // points, the cut's new points bring their own), so that no cut
        // depends on the ones before it, whose order follows where the
        // contour starts.
        strip();
    }
    for (int i = *first; i <= *last; ++i)
        if (p->T(i) > 1000 && p->T(i) < 10000)
            p->T(i) = int16_t(p->T(i) - 1000);
    cn_drop_zigzags(p, first, last);
    return 0;
}

int cn_fix_short_chords(CnPts *p, const int *first, const int *last, const float *limit)
{
    const int f = *first, l = *last;
    cn_run_tangents(p, first, last);
    cn_chords(p, first, last);
    for (int a = f; a < l; ++a) {
        if (isCurve(p->T(a)) || !isCurve(p->T(a + 1)))
            continue;
        int b = a + 1;
        while (b < l && isCurve(p->T(b)))
            ++b;
        if (b - a < 3 || isCurve(p->T(b))) {
            a = b - 1;
            continue;
        }
        float q1x = p->X(a + 1), q1y = p->Y(a + 1), tx, ty;
        const bool shortStart = p->CL(a) < *limit, shortEnd = p->CL(b - 1) < *limit;
        if (shortStart) {
            const int i = a + 1;
            const float at = 0.3f;
            arcpoints(&i, &i, &i, &at, p->t, p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy,
                      p->clen, &q1x, &q1y, &ty, &tx);
        }
        if (shortEnd && b - 2 > a + 1) {
            const int i = b - 2;
            const float at = 0.7f;
            float qx, qy;
            arcpoints(&i, &i, &i, &at, p->t, p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy,
                      p->clen, &qx, &qy, &ty, &tx);
            p->X(b - 1) = qx;
            p->Y(b - 1) = qy;
        }
        if (shortStart) {
            p->X(a + 1) = q1x;
            p->Y(a + 1) = q1y;
        }
        a = b - 1;
    }
    return 0;
}

int cn_drop_zigzags(CnPts *p, const int *first, int *last)
{
    const int f = *first;
    if (*last - f + 1 <= 7)
        return 0;
    cn_chords(p, first, last);
    auto smooth = [](int t) { return t == 14 || t == 15; };
    for (int i = f + 1; i < *last; ++i) {
        const int next = i + 1, prev = i - 1;
        if (!smooth(p->T(i)) || !smooth(p->T(next)))
            continue;
        const float a = crossOf(p, prev, i), b = crossOf(p, i, next);
        if (dotOf(p, i, prev) < 0 && dotOf(p, i, next) < 0 && a * b < 0) {
            midpoint(p, i, next);
            if (p->T(i) != 15)
                p->T(i) = 14;
            deleteOne(p, next, last);
            cn_chords(p, first, last);
        }
    }
    p->X(*last) = p->X(f);
    p->Y(*last) = p->Y(f);
    return 0;
}

int cn_cleanup_contour(CnPts *p, const int *sense, const int *parity, const int *k,
                       const int *first, int *last, int *starts, int *pieces, int *status)
{
    *status = 0;
    *pieces = 1;
    const CnCommon &cc = cn_common();
    if (cc.merge == 0)
        return 0;
    if (*last > *first) {
        cn_mark_kinks(p, first, last);
        cn_remove_loops(p, sense, parity, first, last, status);
        if (*status != 0)
            return 0;
        const float limit = 100, one = 1;
        if (*last - *first > 2)
            cn_fix_short_chords(p, first, last, &limit);
        cn_merge_near_points(p, first, last, &one, &one);
    }
    if (*last < *first) {
        *pieces = 0;
        return 0;
    }
    if (cc.merge == 1 || cc.merge > 2) {
        cn_self_overlap(p, first, last, sense, parity, pieces, status);
        if (*status == 0 && *k >= 1 && *k <= 1000)
            starts[*k - 1] = *first;
    }
    return 0;
}
