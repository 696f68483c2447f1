#include "cornerrounding.h"

#include "curveedgeline.h"
#include "curveroutines.h"
#include "smalloutlineops.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159f, kHalfPi = 1.5708f, kTwoPi = 6.28318f;

// One contour as a ring of points (the closing copy left out): point
// numbers, real types (the start takes its closing point's type), the
// orientation factor and whether it is an inner contour.
struct Ring {
    std::vector<int> pt;
    std::vector<int> type;
    int orient = 1;
    bool inner = false;
    int size() const { return int(pt.size()); }
    int at(int j) const { return pt[size_t(((j % size()) + size()) % size())]; }
    int typeAt(int j) const { return type[size_t(((j % size()) + size()) % size())]; }
};

// Ring of contour k; false for a contour outside the points or open.
bool makeRing(const int16_t *types, const float *x, const float *y, const int16_t *table, int k,
              int n, Ring *ring)
{
    int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
    zr4poi(table, &k, &sense, &nesting, &first, &last, &st);
    if (st != 0 || first < 1 || last > n || last <= first)
        return false;
    float s = 0;
    contoursense(types, x, y, &first, &last, &s, &st);
    if (st != 0)
        return false;
    ring->pt.clear();
    ring->type.clear();
    for (int p = first; p < last; ++p) {
        ring->pt.push_back(p);
        ring->type.push_back(p == first ? types[last - 1] % 100 : types[p - 1] % 100);
    }
    ring->inner = nesting % 2 != 0;
    ring->orient = (ring->inner ? -1 : 1) * (s >= 1 ? 1 : -1);
    return true;
}

struct Vec {
    float x, y;
};

Vec unitOf(float ax, float ay, float bx, float by, float *len)
{
    Vec d{1, 0};
    dirlen(&ax, &ay, &bx, &by, len, &d.x, &d.y);
    return d;
}

// The output of one contour while it is written. A point the rounding
// wrote (fresh) may be merged into a neighbour closer than the tolerance;
// a point copied from the input keeps its place.
struct Out {
    int16_t *types;
    float *x, *y;
    int *count;
    const int *capacity;
    int start; // first output point of the contour
    float tolerance;
    std::vector<char> *fresh;
    int status = 0;
    bool writing = false; // the points put now are the rounding's own

    bool put(int type, float px, float py)
    {
        int st = 0;
        const int at = *count;
        round_setpoint(types, x, y, count, &type, &px, &py, capacity, &st);
        if (st != 0)
            status = st;
        else if (fresh && size_t(at) < fresh->size())
            (*fresh)[size_t(at)] = writing;
        return st == 0;
    }
    // The last output point of the contour that is not consumed, or -1.
    int last() const
    {
        for (int k = *count - 1; k >= start; --k)
            if (types[k] > 10)
                return k;
        return -1;
    }
    int lastType() const { return last() >= 0 ? types[last()] : 0; }
    bool nearLast(float px, float py) const
    {
        const int k = last();
        return k >= 0 && std::hypot(px - x[k], py - y[k]) < tolerance;
    }
    // A tangent point where an arc starts: skipped near the last point, which
    // then, a tangent point after a curve point, turns into a curve point.
    bool emitStart(float px, float py)
    {
        if (nearLast(px, py)) {
            const int k = last();
            int before = -1;
            for (int q = k - 1; q >= start && before < 0; --q)
                if (types[q] > 10)
                    before = q;
            if (types[k] == 15 && before >= 0 && types[before] == 14)
                types[k] = 14;
            return true;
        }
        return put(lastType() == 14 ? 14 : 15, px, py);
    }
    // A tangent point where an arc ends, before the point that follows.
    bool emitEnd(float px, float py, int nextType, float nx, float ny)
    {
        if (std::hypot(px - nx, py - ny) < tolerance)
            return true;
        return put(nextType == 14 ? 14 : 15, px, py);
    }
};

// What the rounding of one contour knows of its places beyond the points:
// which input points an arc consumed, and where each place's copy went in
// the output (-1 before it is written).
struct Walk {
    std::vector<int16_t> types; // per place; a consumed point's type is lowered by 10
    std::vector<int> outAt;
    int m = 0;
    void reset(const Ring &ring)
    {
        m = ring.size();
        types.assign(ring.type.begin(), ring.type.end());
        outAt.assign(size_t(m), -1);
    }
    size_t at(int j) const { return size_t(((j % m) + m) % m); }
    // Place j is the contour's start, whose corner the closing point ends.
    static bool wrapIsStart(const Ring &ring, int j) { return j % ring.size() == 0; }
    int type(int j) const { return types[at(j)]; }
    bool consumed(int j) const { return types[at(j)] <= 10; }
    // The type the reach walk sees: a consumed point counts as it was.
    int walkType(int j) const { return consumed(j) ? type(j) + 10 : type(j); }
};

// The point positions the rounding works on (copies, so that a pushed
// double corner never touches the input).
struct Pos {
    std::vector<float> x, y;
    // The spline tangents of the curve runs: at a corner the tangent with
    // which a run leaves it (tx, ty) and the one with which a run arrives
    // (work, two entries before the corner).
    std::vector<float> tx, ty, work;
    float X(int p) const { return x[size_t(p - 1)]; }
    float Y(int p) const { return y[size_t(p - 1)]; }
    static bool unit(float a, float b, Vec *d)
    {
        const float l = std::hypot(a, b);
        if (!(l > 0.5f) || !std::isfinite(l))
            return false;
        *d = {a / l, b / l};
        return true;
    }
    // Leaving corner p along the curve that starts there.
    bool leaving(int p, Vec *d) const
    {
        return p >= 1 && size_t(p) <= tx.size() && unit(tx[size_t(p - 1)], ty[size_t(p - 1)], d);
    }
    // Arriving at corner c (the closing point for a contour's start) along a
    // curve.
    bool arriving(int c, Vec *d) const
    {
        return c >= 3 && size_t(c - 1) <= work.size()
            && unit(work[size_t(c - 3)], work[size_t(c - 2)], d);
    }
};

// The set-back of a tangent point along an edge of the given length from
// the arc's corner: a third of the smaller of 2r/3 and the edge left free
// by the tangent length and by the room a neighbour that rounds its own
// corner keeps (reserve); -1 when the tangent length leaves nothing free.
float setback(float edge, float reserve, float t, float r)
{
    const float free = edge - reserve - t;
    if (free < 0)
        return -1;
    return std::min(2 * r / 3, free) / 3;
}

float cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}

float dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}

// One edge line of a corner: a point on it and its unit direction, both in
// the contour's direction, and the neighbour it runs to.
struct EdgeLine {
    Vec p, d;
    int place;    // ring place of the neighbour
    bool curve;   // the neighbour is a curve point
};

// The line where two edge lines meet; false for (nearly) parallel lines.
bool meet(const EdgeLine &a, const EdgeLine &b, Vec *k)
{
    const float c = cross(a.d, b.d);
    if (std::fabs(c) < 0.001f)
        return false;
    const float u = cross({b.p.x - a.p.x, b.p.y - a.p.y}, b.d) / c;
    *k = {a.p.x + a.d.x * u, a.p.y + a.d.y * u};
    return std::isfinite(k->x) && std::isfinite(k->y);
}

// The edge line on side dir (-1 incoming, +1 outgoing) of the corner at
// ring place j once taken points of that side are consumed. Beside a
// straight neighbour the chord. Beside a curve point N, once points are
// consumed (the arc then ends near N), N's tangent line when the tangent
// turns from the other edge further than the chord does and in the same
// sense; else the line through the junction of the biarc over the segment
// with the chord's direction, which touches the curve between its ends
// (N's tangent line before anything is consumed would lie off the curve
// where the arc ends); else the chord's line through N. other: the other
// edge's direction.
EdgeLine edgeLine(const Ring &ring, const Walk &w, int j, int dir, int taken, const Pos &pos,
                  Vec other)
{
    const int np = j + dir * (taken + 1), ep = j + dir * taken;
    const int N = ring.at(np), E = ring.at(ep), C = ring.at(j);
    EdgeLine e{{pos.X(N), pos.Y(N)}, {1, 0}, np, w.walkType(np) == 14};
    float len = 0;
    // The chord in the contour's direction.
    const Vec chord = dir < 0 ? unitOf(pos.X(N), pos.Y(N), pos.X(E), pos.Y(E), &len)
                              : unitOf(pos.X(E), pos.Y(E), pos.X(N), pos.Y(N), &len);
    e.d = chord;
    if (!e.curve || len <= 0)
        return e;
    Vec tn{0, 0};
    if (!pos.leaving(N, &tn))
        return e;
    auto turn = [&](Vec a) {
        const Vec from = dir < 0 ? a : other, to = dir < 0 ? other : a;
        return std::atan2(cross(from, to), dot(from, to));
    };
    const float tc = turn(chord), tt = turn(tn);
    // Once points are consumed the arc ends near N: the tangent there.
    if (taken > 0 && tc * tt > 0 && std::fabs(tt) > std::fabs(tc)) {
        e.d = tn;
        return e;
    }
    // The tangent of the curve at the segment's other end.
    Vec te{0, 0};
    bool have = false;
    if (taken == 0) {
        const int closing = Walk::wrapIsStart(ring, j) ? ring.at(-1) + 1 : C;
        have = dir < 0 ? pos.arriving(closing, &te) : pos.leaving(C, &te);
    } else {
        have = pos.leaving(E, &te);
    }
    if (have) {
        // The biarc runs from the segment's first point to its last.
        const float px[2] = {dir < 0 ? pos.X(N) : pos.X(E), dir < 0 ? pos.X(E) : pos.X(N)};
        const float py[2] = {dir < 0 ? pos.Y(N) : pos.Y(E), dir < 0 ? pos.Y(E) : pos.Y(N)};
        const float ptx[2] = {dir < 0 ? tn.x : te.x, dir < 0 ? te.x : tn.x};
        const float pty[2] = {dir < 0 ? tn.y : te.y, dir < 0 ? te.y : tn.y};
        const int a = 1, b = 2;
        float jx = 0, jy = 0, ra = 0, cax = 0, cay = 0, rb = 0, cbx = 0, cby = 0;
        int flag = 0;
        curvetangentline(px, py, &a, &b, &jx, &jy, &ra, &cax, &cay, &rb, &cbx, &cby, &flag, ptx,
                         pty);
        if (flag == 1)
            e.p = {jx, jy};
    }
    return e;
}

// Rounds the corner at ring place j with the signed radius R (positive:
// outer corner). The reach walk bounds the arc on each side by the first
// point that is not a curve or tangent point, lies more than six places or
// 3r away; a limit that rounds its own corner keeps half the way for it.
// An outer corner whose arc is longer than an edge consumes up to three
// curve or tangent points a side; the forward ones are counted in
// *advance, for the caller to pass over. Status ROUND_KEPT, the corner
// point stored as it is, when the corner cannot carry an arc.
int lgron(const Ring &ring, int j, float R, const Pos &pos, const int32_t *marks, Out &out,
          Walk &w, int *advance, int *status)
{
    *status = ROUND_OK;
    *advance = 0;
    const int m = ring.size();
    const int P = ring.at(j - 1), C = ring.at(j), Q = ring.at(j + 1);
    const float cx = pos.X(C), cy = pos.Y(C);
    const int keepType = ring.typeAt(j);
    auto keep = [&]() {
        *status = ROUND_KEPT;
        out.put(keepType, cx, cy);
        return 0;
    };
    if (m < 4)
        return keep();
    float L1 = 0, L2 = 0;
    Vec din = unitOf(pos.X(P), pos.Y(P), cx, cy, &L1);
    Vec dout = unitOf(cx, cy, pos.X(Q), pos.Y(Q), &L2);
    if (L1 <= 0 || L2 <= 0)
        return keep();
    const int closing = Walk::wrapIsStart(ring, j) ? ring.at(-1) + 1 : C;
    if (w.walkType(j - 1) == 14)
        pos.arriving(closing, &din);
    if (w.walkType(j + 1) == 14)
        pos.leaving(C, &dout);
    const float cross0 = cross(din, dout), dot0 = dot(din, dout);
    if (std::fabs(cross0) < 0.001f)
        return keep();
    float r = std::fabs(R);
    const int s = (R > 0 ? 1 : -1) * ring.orient;
    float theta = 0;
    if (R > 0) {
        theta = std::atan2(cross0, dot0);
        const float a = std::fabs(theta);
        if (a > kHalfPi)
            r = r * (kPi - a) / kHalfPi;
        else
            r = r / (std::sin(theta) * std::sin(theta));
    }
    // The places a side may reach: the limit (first place the walk stops
    // at), its distance from the corner and the room it keeps for itself.
    struct Reach {
        int limit = 1;
        Vec at{0, 0};
        float reserve = 0;
    };
    auto reach = [&](int dir, float rr) {
        Reach q;
        int k = 1;
        for (; k < m - 1; ++k) {
            const int p = ring.at(j + dir * k);
            const int t = w.walkType(j + dir * k);
            const float d = std::hypot(pos.X(p) - cx, pos.Y(p) - cy);
            if ((t != 14 && t != 15) || k > 6 || d > 3 * rr)
                break;
        }
        const int p = ring.at(j + dir * k);
        q.limit = k;
        q.at = {pos.X(p), pos.Y(p)};
        if (marks[p - 1] > 100 && p != C)
            q.reserve = std::hypot(q.at.x - cx, q.at.y - cy) / 2;
        return q;
    };
    // Whether side dir may take one more point: a curve or tangent point
    // before the limit, not yet consumed, with a curve point after it, and
    // never the neighbour of a limit that rounds its own corner.
    auto mayTake = [&](int dir, int taken, const Reach &q) {
        const int k = taken + 1;
        if (taken >= 3 || k + 1 > q.limit || taken + 1 + 2 > m - 3)
            return false;
        const int t = w.type(j + dir * k);
        if ((t != 14 && t != 15) || w.walkType(j + dir * (k + 1)) != 14)
            return false;
        if (k + 1 == q.limit && q.reserve > 0)
            return false;
        return !w.consumed(j + dir * (k + 1));
    };
    const Vec din0 = din, dout0 = dout;
    int takenIn = 0, takenOut = 0;
    EdgeLine ein{}, eout{};
    Vec K{cx, cy};
    float t = 0, ch = 0, sh = 0, lin = 0, lout = 0;
    bool ok = false;
    for (int attempt = 0; attempt < 16 && r >= 0.5f; ++attempt) {
        const Reach qb = reach(-1, r), qf = reach(+1, r);
        takenIn = takenOut = 0;
        // Edge lines, the arc's corner and its tangent length for the points
        // taken so far; false when the lines give no corner ahead of both
        // neighbours.
        auto measure = [&]() {
            ein = edgeLine(ring, w, j, -1, takenIn, pos, dout0);
            eout = edgeLine(ring, w, j, +1, takenOut, pos, din0);
            if (!meet(ein, eout, &K))
                return false;
            // The neighbours' own positions along the lines.
            const int np = ring.at(ein.place), nq = ring.at(eout.place);
            lin = dot({K.x - pos.X(np), K.y - pos.Y(np)}, ein.d);
            lout = dot({pos.X(nq) - K.x, pos.Y(nq) - K.y}, eout.d);
            // Lines that meet far from the corner stand for no curve near it.
            const float nearIn = std::hypot(pos.X(np) - cx, pos.Y(np) - cy);
            const float nearOut = std::hypot(pos.X(nq) - cx, pos.Y(nq) - cy);
            if (!(lin > 0) || !(lout > 0)
                || !(std::hypot(K.x - cx, K.y - cy) <= 0.5f * std::min(nearIn, nearOut)))
                return false;
            const float c = dot(ein.d, eout.d);
            ch = std::sqrt(std::max(0.0f, (1 - c) / 2));
            sh = std::sqrt(std::max(0.0f, 1 - ch * ch));
            // Lines that turn against the corner's sense would send the arc
            // the long way round.
            return sh > 1e-6f && ch > 1e-6f && cross(ein.d, eout.d) * float(s) > 0;
        };
        if (!measure()) {
            // The chords through the corner itself.
            ein = {{cx, cy}, unitOf(pos.X(P), pos.Y(P), cx, cy, &L1), j - 1, false};
            eout = {{cx, cy}, unitOf(cx, cy, pos.X(Q), pos.Y(Q), &L2), j + 1, false};
            K = {cx, cy};
            lin = L1;
            lout = L2;
            const float c = dot(ein.d, eout.d);
            if (!(cross(ein.d, eout.d) * float(s) >= 0.001f))
                return keep();
            ch = std::sqrt(std::max(0.0f, (1 - c) / 2));
            sh = std::sqrt(std::max(0.0f, 1 - ch * ch));
            if (!(sh > 1e-6f) || !(ch > 1e-6f))
                return keep();
        }
        t = r * ch / sh;
        auto limitCut = [&]() {
            const float tb = std::hypot(qb.at.x - K.x, qb.at.y - K.y) - qb.reserve;
            const float tf = std::hypot(qf.at.x - K.x, qf.at.y - K.y) - qf.reserve;
            return std::min(tb, tf);
        };
        t = std::min(t, limitCut());
        // The limits leave no room: a smaller radius reaches less far.
        if (t < 0) {
            r *= 0.7f;
            continue;
        }
        if (R < 0) {
            t = std::min({t, lin, lout});
        } else {
            // A neighbour closer than the tangent length: the curve beyond it
            // gives the arc room, a point at a time.
            while (t > lin + 0.01f || t > lout + 0.01f) {
                const int bi = takenIn, bo = takenOut;
                const EdgeLine si = ein, so = eout;
                const Vec sk = K;
                const float sli = lin, slo = lout, sch = ch, ssh = sh;
                bool took = false;
                if (t > lin + 0.01f && mayTake(-1, takenIn, qb)) {
                    ++takenIn;
                    took = true;
                }
                if (t > lout + 0.01f && mayTake(+1, takenOut, qf)) {
                    ++takenOut;
                    took = true;
                }
                if (!took)
                    break;
                if (!measure()) {
                    takenIn = bi;
                    takenOut = bo;
                    ein = si;
                    eout = so;
                    K = sk;
                    lin = sli;
                    lout = slo;
                    ch = sch;
                    sh = ssh;
                    break;
                }
                t = std::min(r * ch / sh, limitCut());
                if (t < 0)
                    break;
            }
            if (t < 0) {
                r *= 0.7f;
                continue;
            }
            t = std::min({t, lin, lout});
        }
        ok = true;
        break;
    }
    // An arc shorter than a unit would only double the corner.
    if (!ok || !(t >= 1))
        return keep();
    din = ein.d;
    dout = eout.d;
    r = t * sh / ch;
    // Points taken into the arc: marked in the walk and, where they were
    // written already, in the output.
    auto take = [&](int place) {
        const int p = int(w.at(place)) + 1;
        const int o = w.outAt[w.at(place)] + 1;
        int count = 0;
        consumecurvepoints(w.types.data(), &p, out.types, &o, &count);
    };
    for (int k = 1; k <= takenIn; ++k)
        take(j - k);
    for (int k = 1; k <= takenOut; ++k)
        take(j + k);
    const int nIn = ring.at(ein.place), nOut = ring.at(eout.place);
    // A neighbour that rounds its own corner keeps half its distance from
    // this corner for its arc, wherever the edge lines meet.
    const float inReserve
        = marks[nIn - 1] > 100 ? std::hypot(pos.X(nIn) - cx, pos.Y(nIn) - cy) / 2 : 0;
    const float outReserve
        = marks[nOut - 1] > 100 ? std::hypot(pos.X(nOut) - cx, pos.Y(nOut) - cy) / 2 : 0;
    const float tsx = K.x - din.x * t, tsy = K.y - din.y * t;
    const float a1 = std::atan2(din.y, din.x) - float(s) * kHalfPi;
    const float mx = tsx - r * std::cos(a1), my = tsy - r * std::sin(a1);
    float a2 = std::atan2(dout.y, dout.x) - float(s) * kHalfPi;
    if ((a2 - a1) * float(s) < 0)
        a2 += float(s) * kTwoPi;
    const float tex = mx + r * std::cos(a2), tey = my + r * std::sin(a2);

    out.writing = true;
    if (!ein.curve) {
        const float back = setback(lin, inReserve, t, r);
        if (back >= 0) {
            out.emitStart(tsx - din.x * back, tsy - din.y * back);
            if (back > 200)
                out.put(14, tsx, tsy);
        }
    } else {
        out.emitStart(tsx, tsy);
    }
    const int narc = std::max(3, int(std::lround(std::fabs(theta) / 0.52f)));
    for (int k = 1; k <= narc; ++k) {
        const float a = a1 + float(k) * (a2 - a1) / float(narc + 1);
        out.put(14, mx + r * std::cos(a), my + r * std::sin(a));
    }
    float ex = tex, ey = tey;
    bool end = true;
    if (!eout.curve) {
        const float back = setback(lout, outReserve, t, r);
        if (back < 0) {
            end = false;
        } else {
            if (back > 200)
                out.put(14, tex, tey);
            ex = tex + dout.x * back;
            ey = tey + dout.y * back;
        }
    }
    if (end)
        out.emitEnd(ex, ey, w.walkType(eout.place), pos.X(nOut), pos.Y(nOut));
    out.writing = false;
    *advance = takenOut;
    return 0;
}

// The geometry of the double corner at ring places j, j + 1 pushed out by
// the overhang: the radius of the circle touching the three edges and its
// tangent point on the short edge. false when the arc does not fit.
bool lgron_pass1(const Ring &ring, int j, Pos &pos, float overhang, float *R, float *tx,
                 float *ty)
{
    const int A = ring.at(j - 1), P1 = ring.at(j), P2 = ring.at(j + 1), B = ring.at(j + 2);
    float la = 0, lb = 0, L = 0;
    if (overhang > 0) {
        const Vec d1 = unitOf(pos.X(A), pos.Y(A), pos.X(P1), pos.Y(P1), &la);
        const Vec d2 = unitOf(pos.X(B), pos.Y(B), pos.X(P2), pos.Y(P2), &lb);
        pos.x[size_t(P1 - 1)] += d1.x * overhang;
        pos.y[size_t(P1 - 1)] += d1.y * overhang;
        pos.x[size_t(P2 - 1)] += d2.x * overhang;
        pos.y[size_t(P2 - 1)] += d2.y * overhang;
    }
    const Vec d1 = unitOf(pos.X(A), pos.Y(A), pos.X(P1), pos.Y(P1), &la);
    const Vec d2 = unitOf(pos.X(B), pos.Y(B), pos.X(P2), pos.Y(P2), &lb);
    const Vec u = unitOf(pos.X(P1), pos.Y(P1), pos.X(P2), pos.Y(P2), &L);
    const float c1 = std::sqrt(std::max(0.0f, (1 - (d1.x * u.x + d1.y * u.y)) / 2));
    const float c2 = std::sqrt(std::max(0.0f, (1 + (d2.x * u.x + d2.y * u.y)) / 2));
    const float s1 = std::sqrt(std::max(0.0f, 1 - c1 * c1)), s2 = std::sqrt(std::max(0.0f, 1 - c2 * c2));
    if (!(L > 0) || !(s1 > 1e-6f) || !(s2 > 1e-6f) || !(c1 > 1e-6f) || !(c2 > 1e-6f))
        return false;
    const float cot1 = c1 / s1, cot2 = c2 / s2;
    *R = L / (cot1 + cot2);
    *tx = pos.X(P2) - u.x * *R * cot2;
    *ty = pos.Y(P2) - u.y * *R * cot2;
    return *R * cot1 <= la + 0.01f && *R * cot2 <= lb + 0.01f;
}

// The arc of a double corner, stretched by factor along its axis.
void lgron_pass2(const Ring &ring, int j, const Pos &pos, float R, float tx, float ty,
                 float factor, const int32_t *marks, Out &out)
{
    const int A = ring.at(j - 1), P1 = ring.at(j), P2 = ring.at(j + 1), B = ring.at(j + 2);
    float la = 0, lb = 0, L = 0;
    const Vec d1 = unitOf(pos.X(P1), pos.Y(P1), pos.X(A), pos.Y(A), &la);
    const Vec d2 = unitOf(pos.X(P2), pos.Y(P2), pos.X(B), pos.Y(B), &lb);
    const Vec u = unitOf(pos.X(P1), pos.Y(P1), pos.X(P2), pos.Y(P2), &L);
    Vec nrm{-u.y, u.x};
    if (nrm.x * d1.x + nrm.y * d1.y > 0)
        nrm = {u.y, -u.x};
    const float cx = tx - R * nrm.x, cy = ty - R * nrm.y;
    const int s = ring.orient;
    const float a1 = std::atan2(-d1.y, -d1.x) - float(s) * kHalfPi;
    float a2 = std::atan2(d2.y, d2.x) - float(s) * kHalfPi;
    if ((a2 - a1) * float(s) < 0)
        a2 += float(s) * kTwoPi;
    const float t1 = std::hypot(pos.X(P1) - (cx + R * std::cos(a1)),
                                pos.Y(P1) - (cy + R * std::sin(a1)));
    const float t2 = std::hypot(pos.X(P2) - (cx + R * std::cos(a2)),
                                pos.Y(P2) - (cy + R * std::sin(a2)));
    const float back1 = setback(la, marks[A - 1] > 100 ? la / 2 : 0, t1, R);
    if (back1 >= 0)
        out.emitStart(cx + R * std::cos(a1) + d1.x * back1, cy + R * std::sin(a1) + d1.y * back1);
    const Vec perp{-nrm.y, nrm.x};
    for (int k = 1; k <= 5; ++k) {
        const float a = a1 + float(k) * (a2 - a1) / 6;
        const float px = R * std::cos(a), py = R * std::sin(a);
        const float along = px * nrm.x + py * nrm.y, across = px * perp.x + py * perp.y;
        out.put(14, cx + factor * along * nrm.x + across * perp.x,
                cy + factor * along * nrm.y + across * perp.y);
    }
    const float back2 = setback(lb, marks[B - 1] > 100 ? lb / 2 : 0, t2, R);
    if (back2 >= 0)
        out.emitEnd(cx + R * std::cos(a2) + d2.x * back2, cy + R * std::sin(a2) + d2.y * back2,
                    ring.typeAt(j + 2), pos.X(B), pos.Y(B));
}

// Which point of a close pair stays: a corner before a tangent point
// before a curve point.
int keepRank(int type)
{
    return type == 13 ? 3 : type == 15 ? 2 : 1;
}

// Merges the points start..count - 1 of one contour (its closing copy not
// yet written) that lie closer than the tolerance to their neighbour, where
// at least one of the two is the rounding's own: that one goes, or of two
// such the one of lesser rank. Points copied from the input keep their
// places, so that the outline beyond the rounded corners stays as it was.
void mergeclose(int16_t *t, float *x, float *y, char *fresh, int start, int *count, float tol)
{
    for (bool again = true; again;) {
        again = false;
        const int n = *count - start;
        if (n <= 3)
            return;
        for (int k = 0; k < n; ++k) {
            const int a = start + k, b = start + (k + 1) % n;
            if ((!fresh[a] && !fresh[b]) || !(std::hypot(x[a] - x[b], y[a] - y[b]) < tol))
                continue;
            int drop = b;
            if (fresh[a] != fresh[b])
                drop = fresh[a] ? a : b;
            else if (keepRank(t[a]) < keepRank(t[b]))
                drop = a;
            for (int q = drop; q + 1 < *count; ++q) {
                t[q] = t[q + 1];
                x[q] = x[q + 1];
                y[q] = y[q + 1];
                fresh[q] = fresh[q + 1];
            }
            --*count;
            again = true;
            break;
        }
    }
}

std::vector<int16_t> tableOf(const int16_t *types, const float *x, const float *y, int n,
                             int *status)
{
    int starts = 0;
    for (int i = 0; i < n; ++i)
        starts += types[i] % 100 == 12;
    std::vector<int16_t> table(size_t(2 + 6 * (starts + 2)), 0);
    const int capacity = int(table.size());
    fkhzr_(types, x, y, &n, table.data(), &capacity, status);
    return table;
}


// The search for curved double corners: from each outer corner over one to
// six curve points to the next outer corner, the corners as far apart as a
// double corner may be, both turning towards the ink by more than the
// minimal angle, the curve points within a fifth of the corners' distance
// of their line; both corners selected. The curve points are deleted (points compacted, the
// selection kept with them) and the first corner of each pair is listed.
bool round_cleanup(const RoundingParam *param, const std::vector<Ring> &rings,
                   std::vector<int16_t> &T, std::vector<float> &X, std::vector<float> &Y,
                   std::vector<int32_t> &S, const std::vector<int32_t> &marks, int *n,
                   std::vector<std::pair<float, float>> *pairs)
{
    const int N = *n;
    const size_t room = static_cast<size_t>(N);
    std::vector<float> tx(room), ty(room), work(room), cdx(room), cdy(room), clen(room);
    refitcurves(n, T.data(), X.data(), Y.data(), tx.data(), ty.data(), work.data(), cdx.data(),
                cdy.data(), clen.data());
    // The corner angles read the chords of the straight edges too.
    for (int i = 0; i + 1 < N; ++i)
        if (T[size_t(i)] % 100 != 14 && T[size_t(i + 1)] % 100 != 14 && T[size_t(i + 1)] % 100 != 12)
            dirlen(&X[size_t(i)], &Y[size_t(i)], &X[size_t(i + 1)], &Y[size_t(i + 1)],
                   &clen[size_t(i)], &cdx[size_t(i)], &cdy[size_t(i)]);
    bool changed = false;
    for (const Ring &ring : rings) {
        const int m = ring.size();
        if (m < 4)
            continue;
        const float minang = ring.inner ? param->innminang : param->outminang;
        const int sense = ring.orient * (ring.inner ? -1 : 1);
        const int first = ring.at(0), last = ring.at(m - 1) + 1;
        for (int j = 0; j < m; ++j) {
            const int a = ring.at(j);
            if (marks[size_t(a - 1)] != ROUND_OUTER || T[size_t(a - 1)] == 0 || !S[size_t(a - 1)])
                continue;
            int k = 1, b = 0;
            for (; k <= 7; ++k) {
                const int q = ring.at(j + k);
                if (marks[size_t(q - 1)] == ROUND_OUTER && S[size_t(q - 1)]) {
                    b = q;
                    break;
                }
                if (ring.typeAt(j + k) != 14 || T[size_t(q - 1)] == 0)
                    break;
            }
            if (b == 0 || k - 1 < 1 || k - 1 > 6 || b == a)
                continue;
            const float dist = std::hypot(X[size_t(b - 1)] - X[size_t(a - 1)],
                                          Y[size_t(b - 1)] - Y[size_t(a - 1)]);
            if (dist < param->dblmindist || dist > param->dblmaxdist)
                continue;
            float pa = 0, pb = 0;
            peakangle(&a, &first, &last, T.data(), tx.data(), ty.data(), work.data(), cdx.data(),
                      cdy.data(), &pa);
            peakangle(&b, &first, &last, T.data(), tx.data(), ty.data(), work.data(), cdx.data(),
                      cdy.data(), &pb);
            if (!(pa * float(sense) > minang) || !(pb * float(sense) > minang)
                || !(std::fabs(pa + pb) > 2 * minang))
                continue;
            bool near = true;
            for (int c = 1; c < k; ++c) {
                const int q = ring.at(j + c);
                float d = 0, ux = 0, uy = 0;
                sidedist(&X[size_t(q - 1)], &Y[size_t(q - 1)], &X[size_t(a - 1)], &Y[size_t(a - 1)],
                         &X[size_t(b - 1)], &Y[size_t(b - 1)], &d, &ux, &uy);
                near = near && std::fabs(d) <= dist / 5;
            }
            if (!near)
                continue;
            for (int c = 1; c < k; ++c)
                T[size_t(ring.at(j + c) - 1)] = 0;
            pairs->push_back({X[size_t(a - 1)], Y[size_t(a - 1)]});
            changed = true;
        }
    }
    if (!changed)
        return false;
    int kept = 0;
    for (int i = 0; i < N; ++i) {
        if (T[size_t(i)] == 0)
            continue;
        T[size_t(kept)] = T[size_t(i)];
        X[size_t(kept)] = X[size_t(i)];
        Y[size_t(kept)] = Y[size_t(i)];
        S[size_t(kept)] = S[size_t(i)];
        ++kept;
    }
    *n = kept;
    T.resize(size_t(kept));
    X.resize(size_t(kept));
    Y.resize(size_t(kept));
    S.resize(size_t(kept));
    return true;
}

} // namespace

int round_setpoint(int16_t *otypes, float *ox, float *oy, int *count, const int *type,
                   const float *x, const float *y, const int *capacity, int *status)
{
    *status = ROUND_OK;
    if (*count < 0 || *count >= *capacity) {
        *status = ROUND_FULL;
        return 0;
    }
    otypes[*count] = int16_t(*type);
    ox[*count] = *x;
    oy[*count] = *y;
    ++*count;
    return 0;
}

int consumecurvepoints(int16_t *types, const int *point, int16_t *otypes, const int *outpoint,
                       int *count)
{
    if (*point < 1)
        return 0;
    const int t = types[*point - 1];
    if (t != 14 && t != 15)
        return 0;
    types[*point - 1] = int16_t(t - 10);
    if (otypes && *outpoint >= 1 && otypes[*outpoint - 1] == t)
        otypes[*outpoint - 1] = int16_t(t - 10);
    ++*count;
    return 0;
}

int round_corner_geometry(const int16_t *types, const float *x, const float *y, const int *n,
                          const int16_t *table, const RoundingParam *param, int32_t *marks)
{
    std::fill(marks, marks + *n, 0);
    const float deg = 0.0174533f;
    const float d2min = param->dblmindist * param->dblmindist;
    const float d2max = param->dblmaxdist * param->dblmaxdist;
    Ring ring;
    for (int k = 1, nc = rwbContourTotal(table); k <= nc; ++k) {
        if (!makeRing(types, x, y, table, k, *n, &ring) || ring.size() < 3)
            continue;
        const float minang = ring.inner ? param->innminang : param->outminang;
        const float maxang = ring.inner ? param->innmaxang : param->outmaxang;
        const float outer = ring.inner ? param->innroc : param->outroc;
        const float inner = ring.inner ? param->innric : param->outric;
        const float cmax = std::cos(maxang * deg), smin = std::sin(minang * deg);
        const int m = ring.size();
        auto mark = [&](int j) -> int32_t & { return marks[ring.at(j) - 1]; };
        auto edge = [&](int j) {
            const int a = ring.at(j), b = ring.at(j + 1);
            return std::hypot(x[b - 1] - x[a - 1], y[b - 1] - y[a - 1]);
        };
        // The edge from place j to j + 1 is the short edge of a stem end only
        // when it is shorter than both edges beside it: the sides of a square
        // are not.
        auto shortEdge = [&](int j) { return edge(j) < edge(j - 1) && edge(j) < edge(j + 1); };
        float lastL2 = 0;
        // Places 1 .. m - 1, then the start, whose corner closes the contour.
        for (int step = 1; step <= m; ++step) {
            const int j = step % m;
            if (ring.typeAt(j) != 13)
                continue;
            const int P = ring.at(j - 1), C = ring.at(j), Q = ring.at(j + 1);
            float L1 = 0, L2 = 0;
            const Vec d1 = unitOf(x[P - 1], y[P - 1], x[C - 1], y[C - 1], &L1);
            const Vec d2 = unitOf(x[C - 1], y[C - 1], x[Q - 1], y[Q - 1], &L2);
            const float c = d1.x * d2.x + d1.y * d2.y;
            const float turn = (d1.x * d2.y - d1.y * d2.x) * float(ring.orient);
            if (step == m)
                lastL2 = L2;
            if (c >= cmax) {
                if (outer != 0 && turn > smin)
                    mark(j) = ROUND_OUTER;
                else if (inner != 0 && turn < -smin)
                    mark(j) = ROUND_INNER;
            }
            if (step > 1 && mark(j) > 100 && mark(j) == mark(j - 1) % 1000
                && mark(j) == ROUND_OUTER && L1 * L1 >= d2min && L1 * L1 <= d2max
                && shortEdge(j - 1)) {
                mark(j) += ROUND_DOUBLE_SECOND;
                if (mark(j - 1) <= 999)
                    mark(j - 1) += ROUND_DOUBLE_FIRST;
            }
        }
        // A double corner across the start: the start and the place after it.
        if (mark(0) % 1000 == ROUND_OUTER && mark(1) == ROUND_OUTER && mark(0) < 1000
            && lastL2 * lastL2 >= d2min && lastL2 * lastL2 <= d2max && shortEdge(0)) {
            mark(0) += ROUND_DOUBLE_FIRST;
            mark(1) += ROUND_DOUBLE_SECOND;
        }
    }
    return 0;
}

int round_driver(const RoundingParam *param, int16_t *types, float *x, float *y, int *n,
                 const int32_t *selection, const int *capacity, int16_t *otypes, float *ox,
                 float *oy, const float *tolerance, int *status)
{
    *status = ROUND_OK;
    if (*n <= 3 || *n > *capacity) {
        *status = ROUND_BAD_OUTLINE;
        return 0;
    }
    // The rounding works on copies, so that a refused outline stays whole.
    std::vector<int16_t> T(types, types + *n);
    std::vector<float> X(x, x + *n), Y(y, y + *n);
    std::vector<int32_t> S(size_t(*n), 1);
    bool anySelected = false;
    for (int i = 0; selection && i < *n; ++i)
        anySelected = anySelected || selection[i] != 0;
    for (int i = 0; anySelected && i < *n; ++i)
        S[size_t(i)] = selection[i] != 0;
    int N = *n;
    std::vector<Ring> rings;
    std::vector<int32_t> marks;
    auto analyse = [&]() {
        int st = 0;
        const std::vector<int16_t> table = tableOf(T.data(), X.data(), Y.data(), N, &st);
        const int nc = rwbContourTotal(table.data());
        if (st != 0 || nc < 1)
            return false;
        rings.assign(size_t(nc), Ring{});
        for (int k = 1; k <= nc; ++k)
            if (!makeRing(T.data(), X.data(), Y.data(), table.data(), k, N, &rings[size_t(k - 1)]))
                return false;
        marks.assign(size_t(N), 0);
        round_corner_geometry(T.data(), X.data(), Y.data(), &N, table.data(), param, marks.data());
        return true;
    };
    if (!analyse()) {
        *status = ROUND_BAD_OUTLINE;
        return 0;
    }
    // Curved double corners: their few nearly straight curve points go, and
    // the two corners are then rounded as one double corner.
    std::vector<std::pair<float, float>> pairs;
    if (round_cleanup(param, rings, T, X, Y, S, marks, &N, &pairs) && !analyse()) {
        *status = ROUND_BAD_OUTLINE;
        return 0;
    }
    for (const Ring &ring : rings)
        for (int j = 0; j < ring.size(); ++j) {
            const int p = ring.at(j), q = ring.at(j + 1);
            for (auto [px, py] : pairs)
                if (X[size_t(p - 1)] == px && Y[size_t(p - 1)] == py) {
                    marks[size_t(p - 1)] = ROUND_OUTER + ROUND_DOUBLE_FIRST;
                    marks[size_t(q - 1)] = ROUND_OUTER + ROUND_DOUBLE_SECOND;
                }
        }
    auto selected = [&](int p) { return S[size_t(p - 1)] != 0; };
    // Only selected corners are rounded; a double corner when either of its
    // corners is selected, else both lose the pairing.
    for (const Ring &ring : rings)
        for (int j = 0; j < ring.size(); ++j) {
            const int p = ring.at(j), q = ring.at(j + 1);
            int32_t &m = marks[size_t(p - 1)];
            if (m >= ROUND_DOUBLE_FIRST && m < ROUND_DOUBLE_SECOND
                && marks[size_t(q - 1)] >= ROUND_DOUBLE_SECOND) {
                if (!selected(p) && !selected(q)) {
                    m %= 1000;
                    marks[size_t(q - 1)] %= 1000;
                }
            }
        }
    for (const Ring &ring : rings)
        for (int j = 0; j < ring.size(); ++j) {
            const int p = ring.at(j);
            int32_t &m = marks[size_t(p - 1)];
            const bool paired = (m >= ROUND_DOUBLE_FIRST && m < ROUND_DOUBLE_SECOND
                                 && marks[size_t(ring.at(j + 1) - 1)] >= ROUND_DOUBLE_SECOND)
                || (m >= ROUND_DOUBLE_SECOND && marks[size_t(ring.at(j - 1) - 1)] >= ROUND_DOUBLE_FIRST
                    && marks[size_t(ring.at(j - 1) - 1)] < ROUND_DOUBLE_SECOND);
            if (!paired)
                m %= 1000;
            if (!paired && !selected(p))
                m = 0;
        }
    Pos pos{X, Y, {}, {}, {}};
    {
        pos.tx.assign(X.size(), 0);
        pos.ty.assign(X.size(), 0);
        pos.work.assign(X.size(), 0);
        std::vector<float> cdx(X.size()), cdy(X.size()), clen(X.size());
        refitcurves(&N, T.data(), X.data(), Y.data(), pos.tx.data(), pos.ty.data(),
                    pos.work.data(), cdx.data(), cdy.data(), clen.data());
    }
    int oc = 0;
    const float tol = *tolerance;
    std::vector<char> fresh(size_t(*capacity), 0);
    Walk w;
    for (const Ring &ring : rings) {
        const int m = ring.size();
        Out out{otypes, ox, oy, &oc, capacity, oc, tol, &fresh};
        w.reset(ring);
        auto mk = [&](int j) { return marks[size_t(ring.at(j) - 1)]; };
        // A place copied as it is; a point an arc consumed before the walk
        // came to it is left out.
        auto copy = [&](int j) {
            if (w.consumed(j))
                return;
            w.outAt[w.at(j)] = oc;
            out.put(ring.typeAt(j), pos.X(ring.at(j)), pos.Y(ring.at(j)));
        };
        if (m < 3) {
            for (int j = 0; j < m; ++j)
                copy(j);
        } else {
            // Never start inside a double corner.
            const int j0 = mk(0) >= ROUND_DOUBLE_SECOND ? 1 : 0;
            for (int step = 0; step < m && out.status == 0; ++step) {
                const int j = j0 + step;
                const int mark = mk(j);
                // The most points one corner writes: two tangent points, two
                // exact ones and the arc; short of them the corner stays.
                const bool room = oc + 12 <= *capacity;
                if (!room && mark > 100)
                    *status = ROUND_FULL;
                int advance = 0, s1 = 0;
                if (room && mark >= ROUND_DOUBLE_FIRST && mark < ROUND_DOUBLE_SECOND
                    && mk(j + 1) >= ROUND_DOUBLE_SECOND && step + 1 < m) {
                    float R = 0, tx = 0, ty = 0;
                    bool fits = lgron_pass1(ring, j, pos, param->dbloverhang, &R, &tx, &ty);
                    if (fits && param->dblfactor < 1) {
                        const float sx1 = pos.X(ring.at(j)), sy1 = pos.Y(ring.at(j));
                        const float sx2 = pos.X(ring.at(j + 1)), sy2 = pos.Y(ring.at(j + 1));
                        float R2 = 0, tx2 = 0, ty2 = 0;
                        if (lgron_pass1(ring, j, pos, (1 - param->dblfactor) * R, &R2, &tx2,
                                        &ty2)) {
                            R = R2;
                            tx = tx2;
                            ty = ty2;
                        } else {
                            pos.x[size_t(ring.at(j) - 1)] = sx1;
                            pos.y[size_t(ring.at(j) - 1)] = sy1;
                            pos.x[size_t(ring.at(j + 1) - 1)] = sx2;
                            pos.y[size_t(ring.at(j + 1) - 1)] = sy2;
                        }
                    }
                    if (fits) {
                        out.writing = true;
                        lgron_pass2(ring, j, pos, R, tx, ty, param->dblfactor, marks.data(), out);
                        out.writing = false;
                    } else {
                        lgron(ring, j, std::min(R, param->dblmaxdist), pos, marks.data(), out,
                              w, &advance, &s1);
                        if (oc + 12 <= *capacity)
                            lgron(ring, j + 1, std::min(R, param->dblmaxdist), pos,
                                  marks.data(), out, w, &advance, &s1);
                        else
                            copy(j + 1);
                    }
                    step += 1 + advance;
                    continue;
                }
                const int single = mark % 1000;
                if (room && (single == ROUND_OUTER || single == ROUND_INNER)) {
                    const float R = single == ROUND_OUTER
                        ? (ring.inner ? param->innroc : param->outroc)
                        : -(ring.inner ? param->innric : param->outric);
                    w.outAt[w.at(j)] = oc;
                    lgron(ring, j, R, pos, marks.data(), out, w, &advance, &s1);
                    step += advance;
                    continue;
                }
                copy(j);
            }
        }
        if (out.status != 0) {
            *status = ROUND_FULL;
            return 0;
        }
        // The consumed points go; the first point left starts the contour
        // and is repeated to close it.
        int kept = out.start;
        for (int k = out.start; k < oc; ++k) {
            if (otypes[k] <= 10)
                continue;
            otypes[kept] = otypes[k];
            ox[kept] = ox[k];
            oy[kept] = oy[k];
            fresh[size_t(kept)] = fresh[size_t(k)];
            ++kept;
        }
        oc = kept;
        mergeclose(otypes, ox, oy, fresh.data(), out.start, &oc, tol);
        if (oc > out.start) {
            const int realType = otypes[out.start];
            otypes[out.start] = 12;
            if (!out.put(realType, ox[out.start], oy[out.start])) {
                *status = ROUND_FULL;
                return 0;
            }
        }
    }
    if (*status != ROUND_OK)
        return 0;
    std::copy(otypes, otypes + oc, types);
    std::copy(ox, ox + oc, x);
    std::copy(oy, oy + oc, y);
    *n = oc;
    return 0;
}
