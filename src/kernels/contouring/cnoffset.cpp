// Offset construction: every point of a closed contour moved to the new
// outline, with split, miter, cut or round joins at the corners.
#include "contouring.h"

#include "anglefold.h"
#include "cnprepare.h"
#include "curvetangents.h"
#include "cutgeometry.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "smalloutlineops.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>

namespace {

bool isCurve(int type)
{
    return type % 1000 == 14;
}

float sgn(float v)
{
    return v < 0 ? -1.0f : v > 0 ? 1.0f : 0.0f;
}

struct V {
    float x, y;
};

V unit(float ax, float ay, float bx, float by)
{
    float len;
    V d;
    dirlen(&ax, &ay, &bx, &by, &len, &d.x, &d.y);
    return d;
}

V moved(float x, float y, V t, float side)
{
    const CnCommon &c = cn_common();
    cn_move_point(&x, &y, &t.x, &t.y, &c.offx, &c.offy, &side);
    return {x, y};
}

// Puts a point after pos with its type, position, tangent and third value.
bool insertAfter(CnPts *p, int pos, int type, V at, V tangent, float third, int *status)
{
    const int one = 1;
    cn_insert_run(p, &pos, &one, status);
    if (*status != 0)
        return false;
    const int d = pos + 1;
    p->T(d) = int16_t(type);
    p->X(d) = at.x;
    p->Y(d) = at.y;
    p->TX(d) = tangent.x;
    p->TY(d) = tangent.y;
    p->TW(d) = third;
    return true;
}

// The type of point i, or of the closing point when i is the first.
void setType(CnPts *p, int i, int first, int last, int type)
{
    if (i == first)
        p->T(last) = int16_t(type);
    else
        p->T(i) = int16_t(type);
}

struct Corner {
    int i, first, last;
    V o, in, out;
    float side;
    int prev;  // index of the point before the corner
    int ptype; // its type (the closing point's for the first point)
    // Points last - tail .. last - 1 collapse onto tailAt when the loop
    // ends (the first of them takes type tailType, the others 13): a clip
    // from a corner near the start reached back across it. The loop stops
    // before them, and until then they keep their places, which the
    // corner before them takes its direction from.
    int tail;
    V tailAt;
    int tailType;
};

bool inTail(const Corner &c, int k)
{
    return c.tail > 0 && k >= c.last - c.tail && k <= c.last - 1;
}

// The type of point k of the contour; the first point's is its closing
// point's.
int typeOf(const CnPts *p, const Corner &c, int k)
{
    return k == c.first ? p->T(c.last) : p->T(k);
}

// Whether point k still holds its position before the offset: from the
// corner on, up to the points a clip settled; the closing point while the
// first is not done.
bool unmoved(const Corner &c, int k)
{
    if (k == c.last)
        return c.i == c.first;
    return k >= c.i && k <= c.last - 1 - c.tail;
}

// The point k steps after k inside the closed contour, passing from the
// closing point to the one after the first (and back before the first to
// the point before the closing one).
int step(const Corner &c, int k, int steps)
{
    const int period = c.last - c.first;
    int v = k + steps;
    while (v > c.last)
        v -= period;
    while (v < c.first)
        v += period;
    return v;
}

// The offset line of segment a -> b against the line L1 -> L2: hit H with
// the segment's direction D there, and the offset end of the segment.
// Points not offset yet are moved first; the closing point stands for the
// first once that is done.
bool cn_segment_hit(CnPts *p, const Corner &c, int a, int b, V l1, V l2, V *h, V *d, V *end)
{
    const int ta = typeOf(p, c, a), tb = typeOf(p, c, b);
    const V ta_ = a == c.first ? V{p->TX(c.last), p->TY(c.last)} : V{p->TX(a), p->TY(a)};
    V ds = isCurve(ta) ? ta_ : unit(p->X(a), p->Y(a), p->X(b), p->Y(b));
    V de;
    const bool bCorner = b == c.i || (b == c.last && c.i == c.first);
    if (tb % 1000 != 13)
        de = {p->TX(b), p->TY(b)};
    else if (isCurve(ta) && b >= 3)
        de = {p->TW(b - 2), p->TW(b - 1)};
    else if (bCorner)
        de = c.in;
    else
        de = unit(p->X(a), p->Y(a), p->X(b), p->Y(b));
    V s{p->X(a), p->Y(a)}, e{p->X(b), p->Y(b)};
    if (b == c.last && c.i != c.first)
        e = {p->X(c.first), p->Y(c.first)};
    if (inTail(c, a))
        s = c.tailAt;
    if (inTail(c, b))
        e = c.tailAt;
    if (unmoved(c, a))
        s = moved(s.x, s.y, ds, c.side);
    if (unmoved(c, b))
        e = moved(e.x, e.y, de, c.side);
    *end = e;
    if (isCurve(ta) || isCurve(tb)) {
        float jx, jy, r1, c1x, c1y, r2, c2x, c2y;
        int fail = 1;
        tangentcross(&s.x, &s.y, &ds.x, &ds.y, &e.x, &e.y, &de.x, &de.y, &jx, &jy, &r1, &c1x,
                     &c1y, &r2, &c2x, &c2y, &fail);
        if (fail == 0) {
            struct Arc {
                float cx, cy, r;
                V from, to;
            } arcs[2] = {{c1x, c1y, r1, s, {jx, jy}}, {c2x, c2y, r2, {jx, jy}, e}};
            for (const Arc &arc : arcs) {
                float ax, ay, bx, by;
                int st;
                circlecut(&arc.cx, &arc.cy, &arc.r, &l1.x, &l1.y, &l2.x, &l2.y, &ax, &ay, &bx,
                          &by, &st);
                if (st != 1 && st != 2)
                    continue;
                for (V q : {V{ax, ay}, V{bx, by}}) {
                    float a0 = std::atan2(arc.from.y - arc.cy, arc.from.x - arc.cx);
                    float a1 = std::atan2(arc.to.y - arc.cy, arc.to.x - arc.cx);
                    float aq = std::atan2(q.y - arc.cy, q.x - arc.cx);
                    float sweep = a1 - a0, at = aq - a0;
                    sweep = angfold(&sweep);
                    at = angfold(&at);
                    if (at * sweep < 0 || std::fabs(at) > std::fabs(sweep))
                        continue;
                    if ((q.x - s.x) * ds.x + (q.y - s.y) * ds.y < 0)
                        continue;
                    const float sr = arc.r < 0 ? -1.0f : 1.0f;
                    V rad = unit(arc.cx, arc.cy, q.x, q.y);
                    *h = q;
                    *d = {-rad.y * sr, rad.x * sr};
                    return true;
                }
            }
        }
    }
    float hx, hy;
    int st;
    linecut(&l1.x, &l1.y, &l2.x, &l2.y, &s.x, &s.y, &e.x, &e.y, &hx, &hy, &st);
    if (st != 0)
        return false;
    const V dir = unit(s.x, s.y, e.x, e.y);
    if ((hx - s.x) * dir.x + (hy - s.y) * dir.y < 0 || (e.x - hx) * dir.x + (e.y - hy) * dir.y < 0)
        return false;
    *h = {hx, hy};
    *d = dir;
    return true;
}

// The incoming offset line against the next segments: the points from the
// corner up to the hit collapse onto it. The walk passes the contour's end
// to the segments after its start.
bool cn_clip_forward(CnPts *p, Corner &c, V p1, V q1, int *status)
{
    // Never as far as the segment that ends at the corner.
    const int tries = std::min(4, c.last - c.first - 1);
    for (int k = 0, v = c.i; k < tries; ++k, v = step(c, v, 1)) {
        if (v == c.last)
            v = c.first;
        const int w = v + 1;
        V h, d, e;
        if (!cn_segment_hit(p, c, v, w, p1, q1, &h, &d, &e))
            continue;
        const V stop{h.x - 5 * d.x, h.y - 5 * d.y};
        int from = c.i;
        if (isCurve(c.ptype)) {
            setType(p, c.i, c.first, c.last, 15);
            p->X(c.i) = p1.x;
            p->Y(c.i) = p1.y;
            from = c.i + 1;
        }
        // The start of the hit segment joins the collapsed points, so that
        // the offset of the segment runs on from there.
        const bool wrapped = v < c.i;
        auto collapse = [&](int j) {
            if (j == c.first)
                p->T(c.last) = 13;
            else if (j != c.last)
                p->T(j) = 13;
            p->X(j) = stop.x;
            p->Y(j) = stop.y;
            p->TX(j) = d.x;
            p->TY(j) = d.y;
        };
        if (!wrapped) {
            for (int j = from; j <= v; ++j)
                collapse(j);
        } else {
            for (int j = from; j <= c.last - 1; ++j)
                collapse(j);
            for (int j = c.first; j <= v; ++j)
                collapse(j);
        }
        // The hit itself starts the curve of the hit segment, unless the
        // outline turns back sharply there.
        int added = 0;
        if (isCurve(typeOf(p, c, w))) {
            // The last point before the collapsed ones that lies apart from
            // them.
            V before = p1;
            for (int j = step(c, from, -1), n = 0; n < c.last - c.first; j = step(c, j, -1), ++n)
                if (std::fabs(p->X(j) - stop.x) > 0.01f || std::fabs(p->Y(j) - stop.y) > 0.01f) {
                    before = {p->X(j), p->Y(j)};
                    break;
                }
            const float angle = vecangle(&before.x, &before.y, &stop.x, &stop.y, &e.x, &e.y);
            if (std::fabs(3.1415927f - angle) < 2.09f) {
                if (!insertAfter(p, v, 15, h, d, p->TW(c.i), status))
                    return true;
                added = 1;
            }
        }
        c.last += added;
        if (wrapped) {
            // Everything from the corner on is in place now.
            c.i = c.last;
        } else {
            c.i = v + added;
        }
        return true;
    }
    return false;
}

// The outgoing offset line against the earlier segments: the points from
// the hit on collapse onto it. The walk passes the contour's start back to
// the segments before its end; points reached there take their final place.
bool cn_clip_backward(CnPts *p, Corner &c, V p2, V q2, int *status)
{
    const int tries = std::min(10, (c.last - c.first + 1) / 3);
    int u = c.i == c.first ? c.last : c.i;
    for (int k = 0; k < tries; ++k, u = u == c.first + 1 ? c.last : u - 1) {
        V h, d, e;
        if (!cn_segment_hit(p, c, u - 1, u, p2, q2, &h, &d, &e))
            continue;
        const bool wrapped = u > c.i;
        auto collapse = [&](int j) {
            if (j == c.first)
                p->T(c.last) = 13;
            else
                p->T(j) = 13;
            p->X(j) = h.x;
            p->Y(j) = h.y;
        };
        if (!wrapped) {
            for (int j = u; j <= c.i; ++j)
                collapse(j);
        } else {
            // The closing point follows the first at the end, the points
            // u .. last - 1 when the loop ends.
            for (int j = c.first; j <= c.i; ++j)
                collapse(j);
            if (u < c.last) {
                c.tail = c.last - u;
                c.tailAt = h;
                c.tailType = 13;
            }
        }
        if (isCurve(typeOf(p, c, u - 1))) {
            const V after{h.x + 5 * d.x, h.y + 5 * d.y};
            const bool near = std::fabs(after.x - h.x) < 5 && std::fabs(after.y - h.y) < 5;
            if (wrapped && u < c.last)
                c.tailType = near ? 13 : 15;
            else
                setType(p, u == c.last ? c.first : u, c.first, c.last, near ? 13 : 15);
            if (!insertAfter(p, c.i, 13, after, d, p->TW(c.i), status))
                return true;
            ++c.i;
            ++c.last;
        }
        if (c.i + 1 <= c.last && isCurve(p->T(c.i + 1))) {
            if (!insertAfter(p, c.i, 15, p2, unit(p2.x, p2.y, q2.x, q2.y), p->TW(c.i), status))
                return true;
            ++c.i;
            ++c.last;
        }
        return true;
    }
    return false;
}

// Inner corner: two points, and a small loop that the clean-up cuts away.
void cn_corner_split(CnPts *p, Corner &c, int *status)
{
    const V a = moved(c.o.x, c.o.y, c.in, c.side), b = moved(c.o.x, c.o.y, c.out, c.side);
    p->X(c.i) = a.x;
    p->Y(c.i) = a.y;
    if (insertAfter(p, c.i, 1013, b, c.out, p->TW(c.i), status)) {
        ++c.i;
        ++c.last;
    }
}

void cn_corner_cut(CnPts *p, Corner &c, int miter, V x, float rin, float rout, int *status)
{
    const float r = std::max(rin, rout);
    V b;
    cn_bisector(&c.in.x, &c.in.y, &c.out.x, &c.out.y, &b.x, &b.y);
    const V ux = unit(c.o.x, c.o.y, x.x, x.y);
    const V cp{c.o.x + r * ux.x, c.o.y + r * ux.y}, cq{cp.x + 10 * b.x, cp.y + 10 * b.y};
    const V a1{c.o.x + rin * c.side * -c.in.y, c.o.y + rin * c.side * c.in.x};
    const V a2{c.o.x + rout * c.side * -c.out.y, c.o.y + rout * c.side * c.out.x};
    V k1 = x, k2 = x;
    int st;
    linecut(&a1.x, &a1.y, &x.x, &x.y, &cp.x, &cp.y, &cq.x, &cq.y, &k1.x, &k1.y, &st);
    if (st != 0)
        k1 = x;
    linecut(&x.x, &x.y, &a2.x, &a2.y, &cp.x, &cp.y, &cq.x, &cq.y, &k2.x, &k2.y, &st);
    if (st != 0)
        k2 = x;
    p->X(miter) = k1.x;
    p->Y(miter) = k1.y;
    if (!insertAfter(p, miter, 13, k2, b, 0, status))
        return;
    ++c.i;
    ++c.last;
}

void cn_corner_miter(CnPts *p, Corner &c, int *status)
{
    const CnCommon &cc = cn_common();
    const V p1 = moved(c.o.x, c.o.y, c.in, c.side), q1{p1.x + 10 * c.in.x, p1.y + 10 * c.in.y};
    const V p2 = moved(c.o.x, c.o.y, c.out, c.side),
            q2{p2.x + 10 * c.out.x, p2.y + 10 * c.out.y};
    V x;
    int st;
    linecut(&p1.x, &p1.y, &q1.x, &q1.y, &p2.x, &p2.y, &q2.x, &q2.y, &x.x, &x.y, &st);
    if (st != 0) {
        p->X(c.i) = p1.x;
        p->Y(c.i) = p1.y;
        if (insertAfter(p, c.i, 13, p2, c.out, p->TW(c.i), status)) {
            ++c.i;
            ++c.last;
        }
        return;
    }
    if (cc.offx * cc.offy != 0) {
        const bool behind = c.in.x * (x.x - p1.x) + c.in.y * (x.y - p1.y) < 0;
        const bool nearP1 = std::hypot(x.x - p1.x, x.y - p1.y) <= 2.0f;
        if (behind && !nearP1 && cn_clip_backward(p, c, p2, q2, status))
            return;
        const bool beyond = c.out.x * (x.x - p2.x) + c.out.y * (x.y - p2.y) > 0;
        const bool nearP2 = std::hypot(x.x - p2.x, x.y - p2.y) <= 2.0f;
        if (beyond && !nearP2 && cn_clip_forward(p, c, p1, q1, status))
            return;
    }
    int miter = c.i;
    const bool nextCurve = c.i + 1 <= c.last && isCurve(p->T(c.i + 1));
    if (isCurve(c.ptype)) {
        p->X(c.i) = p1.x;
        p->Y(c.i) = p1.y;
        setType(p, c.i, c.first, c.last, 14);
        if (!insertAfter(p, c.i, 13, x, c.out, p->TW(c.i), status))
            return;
        ++c.i;
        ++c.last;
        miter = c.i;
    } else {
        p->X(c.i) = x.x;
        p->Y(c.i) = x.y;
    }
    if (cc.corner == 2 && c.in.x * c.out.x + c.in.y * c.out.y < -0.7071f) {
        const float rin = cc.offx + (cc.offy - cc.offx) * c.in.x * c.in.x;
        const float rout = cc.offx + (cc.offy - cc.offx) * c.out.x * c.out.x;
        cn_corner_cut(p, c, miter, x, rin, rout, status);
        if (*status != 0)
            return;
    }
    if (nextCurve) {
        if (!insertAfter(p, c.i, 14, p2, c.out, p->TW(c.i), status))
            return;
        ++c.i;
        ++c.last;
    }
}

void cn_corner_round(CnPts *p, Corner &c, int *status)
{
    // Both ends come from the offset of their own direction, so that the
    // arc meets the edges when the x and y distances differ.
    const V s = moved(c.o.x, c.o.y, c.in, c.side), e = moved(c.o.x, c.o.y, c.out, c.side);
    p->X(c.i) = s.x;
    p->Y(c.i) = s.y;
    p->TX(c.i) = c.in.x;
    p->TY(c.i) = c.in.y;
    setType(p, c.i, c.first, c.last, isCurve(c.ptype) ? 14 : 15);
    const float cross = c.in.x * c.out.y - c.in.y * c.out.x;
    const float dot = c.in.x * c.out.x + c.in.y * c.out.y;
    float angle = std::atan2(cross, dot);
    angle = angfold(&angle);
    const int n = std::min(7, int(std::floor(std::fabs(angle) / 0.5235988f)) + 1);
    const float t0 = std::atan2(s.y - c.o.y, s.x - c.o.x);
    float sweep = std::atan2(e.y - c.o.y, e.x - c.o.x) - t0;
    sweep = angfold(&sweep);
    if (sweep * angle < 0)
        sweep = angle;
    const float step = sweep / float(n);
    const float r0 = std::hypot(s.x - c.o.x, s.y - c.o.y), r1 = std::hypot(e.x - c.o.x, e.y - c.o.y);
    const bool nextCurve = c.i + 1 <= c.last && isCurve(p->T(c.i + 1));
    const float third = p->TW(c.i);
    int at = c.i;
    for (int k = 1; k <= n; ++k) {
        V q, t;
        int type = 14;
        if (k < n) {
            const float tk = t0 + float(k) * step, r = r0 + (r1 - r0) * float(k) / float(n);
            q = {c.o.x + r * std::cos(tk), c.o.y + r * std::sin(tk)};
            t = {-sgn(step) * std::sin(tk), sgn(step) * std::cos(tk)};
        } else {
            q = e;
            t = c.out;
            type = nextCurve ? 14 : 15;
        }
        if (!insertAfter(p, at, type, q, t, third, status))
            return;
        ++at;
        ++c.last;
    }
    c.i = at;
}

} // namespace

int cn_move_point(float *x, float *y, const float *tx, const float *ty, const float *ox,
                  const float *oy, const float *side)
{
    const float s = *side;
    if (*ox == *oy) {
        *x += -*ox * *ty * s;
        *y += *oy * *tx * s;
    } else {
        *x += -s * *ox * sgn(*ty) * std::sqrt(std::fabs(*ty));
        *y += s * *oy * sgn(*tx) * std::sqrt(std::fabs(*tx));
    }
    return 0;
}

int cn_bisector(const float *ix, const float *iy, const float *ox, const float *oy, float *bx,
                float *by)
{
    const float cross = *ix * *oy - *iy * *ox, dot = *ix * *ox + *iy * *oy;
    const float c = cross < 0 ? -1.0f : 1.0f;
    if (std::fabs(*ix) >= 0.99f) {
        *bx = 0;
        *by = sgn(*ix) * c;
    } else if (std::fabs(*iy) >= 0.99f) {
        *bx = -sgn(*iy) * c;
        *by = 0;
    } else if (std::fabs(*ox) >= 0.99f) {
        *bx = 0;
        *by = -sgn(*ox) * c;
    } else if (std::fabs(*oy) >= 0.99f) {
        *bx = sgn(*oy) * c;
        *by = 0;
    } else {
        float a = std::atan2(*iy, *ix), t = std::atan2(cross, dot);
        a = angfold(&a);
        t = angfold(&t);
        float d = a + t / 2;
        d = angfold(&d);
        *bx = std::cos(d);
        *by = std::sin(d);
        if (std::fabs(*bx) >= 0.99f) {
            *bx = sgn(*bx);
            *by = 0;
        } else if (std::fabs(*by) >= 0.99f) {
            *by = sgn(*by);
            *bx = 0;
        }
    }
    const CnCommon &cc = cn_common();
    if (cc.snap == 1) {
        float sx = std::cos(cc.snapangle), sy = std::sin(cc.snapangle);
        if (sx * *ix + sy * *iy < 0) {
            sx = -sx;
            sy = -sy;
        }
        if (std::fabs(sx * *bx + sy * *by) < 0.99f) {
            *bx = sx;
            *by = sy;
        }
    }
    return 0;
}

float vecangle(const float *ax, const float *ay, const float *bx, const float *by,
               const float *cx, const float *cy)
{
    const float ux = *ax - *bx, uy = *ay - *by, vx = *cx - *bx, vy = *cy - *by;
    const float lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (!(lu > 0) || !(lv > 0))
        return 3.1415927f;
    const float c = std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0f, 1.0f);
    return std::acos(c);
}

namespace {

int plainType(int t)
{
    return t > 1000 ? t % 1000 : t;
}

// The spline tangents of every curve run of the contour cf..cl of q whose
// runs begin from index from on (types: the plain types of q); each run
// found is reported to done.
template <class Done>
void splineRuns(CnPts *q, const int16_t *types, int from, int cf, int cl, int end, Done done)
{
    for (int i = from; i <= end; ++i) {
        if (types[i - 1] != 14 || types[i - 2] == 14)
            continue;
        const int a = i - 1;
        int b = i;
        while (b < end && types[b - 1] == 14)
            ++b;
        if (b - a > 1 || types[b - 1] != 14) {
            splinetangents2(a, b, cf, cl, types, q->x, q->y, q->tx, q->ty, q->tw, q->cdx, q->cdy,
                            q->clen);
            done(a, b);
        }
        i = b;
    }
}

// A contour that starts inside a curve run or at a tangent point: its runs
// are taken on a copy turned to start at an on-curve point r, with the
// point before r in front and the one after r behind, so that the run
// through the start ends and begins with its true neighbours.
int turnedRunTangents(CnPts *p, int f, int l, int r)
{
    const int period = l - f, m = period + 3;
    auto *types = static_cast<int16_t *>(zovmalloc(int(sizeof(int16_t)) * (m + 1)));
    auto *vals = static_cast<float *>(zovmalloc(int(sizeof(float)) * 8 * (m + 1)));
    if (!types || !vals) {
        zovfree(&types);
        zovfree(&vals);
        return 1;
    }
    float *a[8];
    for (int k = 0; k < 8; ++k)
        a[k] = vals + k * (m + 1);
    CnPts q{types, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], m + 1, m};
    // Copy index t holds the contour's point orig(t); the first point
    // stands for the closing point, whose type it takes.
    auto orig = [&](int t) {
        int o = r + t - 2;
        while (o >= l)
            o -= period;
        while (o < f)
            o += period;
        return o;
    };
    for (int t = 1; t <= m; ++t) {
        const int o = orig(t);
        q.T(t) = int16_t(plainType(o == f ? p->T(l) : p->T(o)));
        q.X(t) = p->X(o);
        q.Y(t) = p->Y(o);
        q.TX(t) = p->TX(o);
        q.TY(t) = p->TY(o);
        q.TW(t) = p->TW(o);
    }
    q.T(1) = 13;
    splineRuns(&q, types, 3, 1, m, period + 2, [&](int ra, int rb) {
        for (int t = ra; t <= rb; ++t) {
            const int o = orig(t);
            p->TX(o) = q.TX(t);
            p->TY(o) = q.TY(t);
            p->TW(o) = q.TW(t);
            p->CX(o) = q.CX(t);
            p->CY(o) = q.CY(t);
            p->CL(o) = q.CL(t);
        }
        // A run ending at a corner keeps the corner's arriving tangent in
        // the two entries before the corner's own index.
        const int oc = orig(rb);
        if (q.T(rb) == 13 && rb - 2 >= 1 && oc - 2 >= f) {
            p->TW(oc - 2) = q.TW(rb - 2);
            p->TW(oc - 1) = q.TW(rb - 1);
        }
    });
    p->TX(l) = p->TX(f);
    p->TY(l) = p->TY(f);
    zovfree(&types);
    zovfree(&vals);
    return 0;
}

} // namespace

int cn_run_tangents(CnPts *p, const int *first, const int *last)
{
    const int f = *first, l = *last;
    if (l - f < 1)
        return 0;
    // A point outside every curve run keeps the direction of its chords.
    for (int i = f; i <= l; ++i) {
        const int a = i > f ? i - 1 : l - 1, b = i < l ? i + 1 : f + 1;
        const V d = unit(p->X(a), p->Y(a), p->X(b), p->Y(b));
        p->TX(i) = d.x;
        p->TY(i) = d.y;
    }
    const int start = plainType(p->T(l));
    const bool closed = l - f >= 3 && p->X(f) == p->X(l) && p->Y(f) == p->Y(l);
    if (closed && (start == 14 || start == 15)) {
        int r = 0;
        for (int want : {13, 15})
            for (int i = f + 1; i < l && r == 0; ++i)
                if (plainType(p->T(i)) == want)
                    r = i;
        // A contour of curve points alone is one closed run.
        if (r != 0)
            return turnedRunTangents(p, f, l, r);
    }
    // The tangent routine knows the plain types only; marks are stripped in
    // a copy that it reads at the same indices.
    auto *types = static_cast<int16_t *>(zovmalloc(int(sizeof(int16_t)) * (l + 1)));
    if (!types)
        return 1;
    for (int i = f; i <= l; ++i)
        types[i - 1] = int16_t(plainType(p->T(i)));
    splineRuns(p, types, f + 1, f, l, l, [](int, int) {});
    zovfree(&types);
    return 0;
}

int cn_drop_collapsing(CnPts *p, const int *first, int *last)
{
    float xmin = p->X(*first), xmax = xmin, ymin = p->Y(*first), ymax = ymin;
    for (int i = *first; i <= *last; ++i) {
        xmin = std::min(xmin, p->X(i));
        xmax = std::max(xmax, p->X(i));
        ymin = std::min(ymin, p->Y(i));
        ymax = std::max(ymax, p->Y(i));
    }
    const CnCommon &c = cn_common();
    if (2 * c.offx >= xmax - xmin || 2 * c.offy >= ymax - ymin) {
        const int pos = *first - 1, k = *last - *first + 1;
        cn_delete_points(p, &pos, &k);
        *last = *first - 1;
    }
    return 0;
}

namespace {

// The offset of one contour; the tangents come from tangentTypes (all
// points, indexed as the arrays) when given, else from the point types.
int offsetOne(CnPts *p, const int *first, int *last, const int *sense, const int *parity,
              int16_t *tangentTypes, int *status)
{
    *status = 0;
    CnCommon &cc = cn_common();
    const int corner = cc.corner;
    if (cc.corner == 0 && (cc.offx < 80 || cc.offy < 80))
        cc.corner = 1;
    const int f = *first;
    CnPts tp = *p;
    if (tangentTypes)
        tp.t = tangentTypes;
    if (cn_run_tangents(&tp, first, last) != 0) {
        cc.corner = corner;
        *status = 1;
        return 0;
    }
    const float side = -float(*sense * *parity) * cc.sign;
    V prev{p->X(*last - 1), p->Y(*last - 1)};
    int tail = 0, tailType = 13;
    V tailAt{0, 0};
    for (int i = f; i <= *last - 1 - tail && *status == 0; ++i) {
        const bool corner13 = p->T(i) % 1000 == 13 || (i == f && p->T(*last) % 1000 == 13);
        if (!corner13) {
            prev = {p->X(i), p->Y(i)};
            const V t = i == f ? V{p->TX(*last), p->TY(*last)} : V{p->TX(i), p->TY(i)};
            cn_move_point(&p->X(i), &p->Y(i), &t.x, &t.y, &cc.offx, &cc.offy, &side);
            continue;
        }
        Corner c;
        c.i = i;
        c.first = f;
        c.last = *last;
        c.side = side;
        c.prev = i == f ? *last - 1 : i - 1;
        c.tail = tail;
        c.tailAt = tailAt;
        c.tailType = tailType;
        const int ptype = i == f + 1 ? p->T(*last) : p->T(c.prev);
        c.ptype = ptype;
        c.o = {p->X(i), p->Y(i)};
        const int stored = i == f ? *last : i;
        if (isCurve(ptype) && stored >= 3)
            c.in = {p->TW(stored - 2), p->TW(stored - 1)};
        else
            c.in = unit(prev.x, prev.y, c.o.x, c.o.y);
        if (isCurve(p->T(i + 1)))
            c.out = {p->TX(i), p->TY(i)};
        else
            c.out = unit(c.o.x, c.o.y, p->X(i + 1), p->Y(i + 1));
        prev = c.o;
        const float cross = c.in.x * c.out.y - c.in.y * c.out.x;
        if (cross * side > 0) {
            cn_corner_split(p, c, status);
        } else if (cc.corner == 0) {
            cn_corner_round(p, c, status);
        } else {
            cn_corner_miter(p, c, status);
        }
        i = c.i;
        *last = c.last;
        tail = c.tail;
        tailAt = c.tailAt;
        tailType = c.tailType;
    }
    for (int j = *last - tail; j <= *last - 1; ++j) {
        p->T(j) = int16_t(j == *last - tail ? tailType : 13);
        p->X(j) = tailAt.x;
        p->Y(j) = tailAt.y;
    }
    p->X(*last) = p->X(f);
    p->Y(*last) = p->Y(f);
    cc.corner = corner;
    return 0;
}

} // namespace

int cn_offset_one(CnPts *p, const int *first, int *last, const int *sense, const int *parity,
                  int *status)
{
    return offsetOne(p, first, last, sense, parity, nullptr, status);
}

int cn_unmark_types(const int *n, int16_t *types)
{
    for (int i = 0; i < *n; ++i)
        if (types[i] == kCnNode)
            types[i] = 14;
    return 0;
}

namespace {

bool holdsNodes(const CnPts *p, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (p->T(i) == kCnNode)
            return true;
    return false;
}

// Node curve points of first..last become plain curve points; where they
// now lie goes to the node list when record is set. The closing point's
// mark is the start's, which begins a segment of the BE result anyway;
// recorded, it would mark the closing point of a result contour that
// starts there as well.
void unmarkNodes(CnPts *p, int first, int last, bool record)
{
    for (int i = first + 1; i <= last; ++i) {
        if (p->T(i) != kCnNode)
            continue;
        p->T(i) = 14;
        if (record && i != last)
            cn_nodes_add(p->X(i), p->Y(i));
    }
}

// Turns the closed contour first..last to start at its lowest corner (the
// leftmost of the lowest): the offset and its clean-up take corners and
// loops in contour order, so that a contour gives one result wherever it
// started. A contour without corners keeps its start.
void startAtLowestCorner(CnPts *p, int first, int last)
{
    int r = 0;
    for (int i = first; i < last; ++i) {
        const int t = i == first ? p->T(last) : p->T(i);
        if (t != 13)
            continue;
        if (r == 0 || p->Y(i) < p->Y(r) || (p->Y(i) == p->Y(r) && p->X(i) < p->X(r)))
            r = i;
    }
    if (r == 0 || r == first)
        return;
    const int len = last - first, shift = r - first;
    p->T(first) = p->T(last);
    auto turn = [&](auto *a) {
        std::rotate(a + first - 1, a + first - 1 + shift, a + first - 1 + len);
    };
    turn(p->t);
    for (float *a : {p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy, p->clen})
        turn(a);
    p->T(first) = 12;
    p->T(last) = 13;
    p->X(last) = p->X(first);
    p->Y(last) = p->Y(first);
}

} // namespace

int cn_offset_one_be(CnPts *p, const int *first, int *last, const int *sense, const int *parity,
                     int *status)
{
    *status = 0;
    // The tangents come from a copy of the types with the node marks taken
    // off; the joins read the marked types, where a node is a curve point.
    const int n = *last;
    auto *plain = static_cast<int16_t *>(zovmalloc(int(sizeof(int16_t)) * n));
    if (!plain)
        return 0; // the contour stays as it was
    std::copy(p->t + *first - 1, p->t + *last, plain + *first - 1);
    cn_unmark_types(&n, plain);
    offsetOne(p, first, last, sense, parity, plain, status);
    zovfree(&plain);
    if (*status == 0)
        unmarkNodes(p, *first, *last, true);
    return 0;
}

int cn_offset_contours(CnPts *p, const int *ncontours, int16_t *table, const int *tablecap,
                       const int *nesting, int *starts, int *status)
{
    *status = 0;
    CnCommon &cc = cn_common();
    int shift = 0;
    for (int k = 1; k <= *ncontours; ++k) {
        const int c = k + shift;
        int sense, nest, first, last, st;
        zr4poi(table, &c, &sense, &nest, &first, &last, &st);
        // A contour the table does not hold stops the pass; the range of
        // the one before must not be offset again.
        if (st != 0) {
            *status = 1;
            return 0;
        }
        const bool closed = p->X(first) == p->X(last) && p->Y(first) == p->Y(last);
        if (last - first <= 2 || !closed) {
            // Kept as it is and out of the merge.
            unmarkNodes(p, first, last, false);
            starts[k - 1] = -first;
        } else {
            const int parity = nesting[k - 1] % 2 == 0 ? 1 : -1;
            if (cc.sign * float(parity) < 0)
                cn_drop_collapsing(p, &first, &last);
            if (last >= first) {
                startAtLowestCorner(p, first, last);
                float fs = 1;
                contoursense(p->t, p->x, p->y, &first, &last, &fs, &st);
                const int s = fs < 0 ? -1 : 1;
                if (cc.offx == 0 && cc.offy == 0)
                    unmarkNodes(p, first, last, false);
                if (cc.offx != 0 || cc.offy != 0) {
                    if (holdsNodes(p, first, last))
                        cn_offset_one_be(p, &first, &last, &s, &parity, status);
                    else
                        cn_offset_one(p, &first, &last, &s, &parity, status);
                    if (*status != 0)
                        return 0;
                    cn_merge_near_points(p, &first, &last, &cc.merge1, &cc.merge2);
                }
                int pieces = 1;
                if (last >= first)
                    cn_cleanup_contour(p, &s, &parity, &k, &first, &last, starts, &pieces, status);
                if (*status != 0)
                    return 0;
            }
            int pieces = 0;
            for (int i = first; i <= last; ++i)
                pieces += p->T(i) == 12;
            shift += pieces - 1;
        }
        contourranges(p->t, p->x, p->y, &p->n, table, tablecap, &st);
        if (st != 0) {
            *status = st;
            return 0;
        }
    }
    return 0;
}
