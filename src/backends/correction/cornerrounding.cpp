#include "cornerrounding.h"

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

// The output of one contour while it is written.
struct Out {
    int16_t *types;
    float *x, *y;
    int *count;
    const int *capacity;
    int start; // first output point of the contour
    float tolerance;
    int status = 0;

    bool put(int type, float px, float py)
    {
        int st = 0;
        round_setpoint(types, x, y, count, &type, &px, &py, capacity, &st);
        if (st != 0)
            status = st;
        return st == 0;
    }
    bool any() const { return *count > start; }
    int lastType() const { return any() ? types[*count - 1] : 0; }
    bool nearLast(float px, float py) const
    {
        return any() && std::hypot(px - x[*count - 1], py - y[*count - 1]) < tolerance;
    }
    // A tangent point where an arc starts: skipped near the last point, which
    // then, a tangent point after a curve point, turns into a curve point.
    bool emitStart(float px, float py)
    {
        if (nearLast(px, py)) {
            if (lastType() == 15 && *count - 1 > start && types[*count - 2] == 14)
                types[*count - 1] = 14;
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

bool isCurve(int t)
{
    return t == 14;
}

// The free length of an edge for the set-back of a tangent point: half the
// edge when the neighbour rounds its own corner, less the tangent length.
float setback(float edge, bool neighbourRounded, float t, float r)
{
    const float free = (neighbourRounded ? edge / 2 : edge) - t;
    if (free < 0)
        return -1;
    return std::min(2 * r / 3, free) / 3;
}

// Rounds the corner at ring place j with the signed radius R. Status
// ROUND_KEPT when the corner cannot carry an arc: the corner point is then
// stored as it is.
int lgron(const Ring &ring, int j, float R, const Pos &pos, const int32_t *marks, Out &out,
          int *status)
{
    *status = ROUND_OK;
    const int P = ring.at(j - 1), C = ring.at(j), Q = ring.at(j + 1);
    const float cx = pos.X(C), cy = pos.Y(C);
    float L1 = 0, L2 = 0;
    Vec din = unitOf(pos.X(P), pos.Y(P), cx, cy, &L1);
    Vec dout = unitOf(cx, cy, pos.X(Q), pos.Y(Q), &L2);
    // Next to a curve the edge is the curve's tangent at the corner, so that
    // the arc joins the curve smoothly.
    const int closing = j % ring.size() == 0 ? ring.at(-1) + 1 : C;
    if (isCurve(ring.typeAt(j - 1)))
        pos.arriving(closing, &din);
    if (isCurve(ring.typeAt(j + 1)))
        pos.leaving(C, &dout);
    const float cross = din.x * dout.y - din.y * dout.x, dot = din.x * dout.x + din.y * dout.y;
    const int keepType = ring.typeAt(j);
    // Parallel edges (straight on or turned back) and edges of no length
    // have no arc: the corner keeps its point.
    if (std::fabs(cross) < 0.001f || L1 <= 0 || L2 <= 0) {
        *status = ROUND_KEPT;
        out.put(keepType, cx, cy);
        return 0;
    }
    float r = std::fabs(R);
    const int s = (R > 0 ? 1 : -1) * ring.orient;
    float theta = 0;
    if (R > 0) {
        theta = std::atan2(cross, dot);
        const float a = std::fabs(theta);
        if (a > kHalfPi)
            r = r * (kPi - a) / kHalfPi;
        else
            r = r / (std::sin(theta) * std::sin(theta));
    }
    const bool prevRounded = marks[P - 1] > 100, nextRounded = marks[Q - 1] > 100;
    const float availIn = L1 - (prevRounded ? L1 / 2 : 0);
    const float availOut = L2 - (nextRounded ? L2 / 2 : 0);
    const float ch = std::sqrt(std::max(0.0f, (1 - dot) / 2));
    const float sh = std::sqrt(std::max(0.0f, 1 - ch * ch));
    if (!(sh > 1e-6f) || !(ch > 1e-6f)) {
        *status = ROUND_KEPT;
        out.put(keepType, cx, cy);
        return 0;
    }
    float t = r * ch / sh;
    t = std::min({t, availIn, availOut, L1, L2});
    if (!(t > 0)) {
        *status = ROUND_KEPT;
        out.put(keepType, cx, cy);
        return 0;
    }
    r = t * sh / ch;
    const float tsx = cx - din.x * t, tsy = cy - din.y * t;
    const float a1 = std::atan2(din.y, din.x) - float(s) * kHalfPi;
    const float mx = tsx - r * std::cos(a1), my = tsy - r * std::sin(a1);
    float a2 = std::atan2(dout.y, dout.x) - float(s) * kHalfPi;
    if ((a2 - a1) * float(s) < 0)
        a2 += float(s) * kTwoPi;
    const float tex = mx + r * std::cos(a2), tey = my + r * std::sin(a2);

    const int prevType = ring.typeAt(j - 1), nextType = ring.typeAt(j + 1);
    if (!isCurve(prevType)) {
        const float back = setback(L1, prevRounded, t, r);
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
    if (!isCurve(nextType)) {
        const float back = setback(L2, nextRounded, t, r);
        if (back < 0)
            return 0;
        if (back > 200)
            out.put(14, tex, tey);
        ex = tex + dout.x * back;
        ey = tey + dout.y * back;
    }
    out.emitEnd(ex, ey, nextType, pos.X(Q), pos.Y(Q));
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
    const float back1 = setback(la, marks[A - 1] > 100, t1, R);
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
    const float back2 = setback(lb, marks[B - 1] > 100, t2, R);
    if (back2 >= 0)
        out.emitEnd(cx + R * std::cos(a2) + d2.x * back2, cy + R * std::sin(a2) + d2.y * back2,
                    ring.typeAt(j + 2), pos.X(B), pos.Y(B));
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
    for (const Ring &ring : rings) {
        const int m = ring.size();
        Out out{otypes, ox, oy, &oc, capacity, oc, tol};
        auto mk = [&](int j) { return marks[size_t(ring.at(j) - 1)]; };
        if (m < 3) {
            for (int j = 0; j < m; ++j)
                out.put(ring.typeAt(j), pos.X(ring.at(j)), pos.Y(ring.at(j)));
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
                        lgron_pass2(ring, j, pos, R, tx, ty, param->dblfactor, marks.data(), out);
                    } else {
                        int s1 = 0;
                        lgron(ring, j, std::min(R, param->dblmaxdist), pos, marks.data(), out,
                              &s1);
                        if (oc + 12 <= *capacity)
                            lgron(ring, j + 1, std::min(R, param->dblmaxdist), pos,
                                  marks.data(), out, &s1);
                        else
                            out.put(ring.typeAt(j + 1), pos.X(ring.at(j + 1)),
                                    pos.Y(ring.at(j + 1)));
                    }
                    ++step;
                    continue;
                }
                const int single = mark % 1000;
                if (room && (single == ROUND_OUTER || single == ROUND_INNER)) {
                    const float R = single == ROUND_OUTER
                        ? (ring.inner ? param->innroc : param->outroc)
                        : -(ring.inner ? param->innric : param->outric);
                    int s1 = 0;
                    lgron(ring, j, R, pos, marks.data(), out, &s1);
                    continue;
                }
                out.put(ring.typeAt(j), pos.X(ring.at(j)), pos.Y(ring.at(j)));
            }
        }
        if (out.status == 0 && out.any()) {
            const int realType = otypes[out.start];
            otypes[out.start] = 12;
            out.put(realType, ox[out.start], oy[out.start]);
        }
        if (out.status != 0) {
            *status = ROUND_FULL;
            return 0;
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
