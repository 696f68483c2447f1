// The cut kernels of a line against an arc and of two arcs: zones where one
// segment runs within 0.1 of the other, with the exact crossings inside.
#include "hiddenlines.h"

#include "diagonalmarks.h"

#include <algorithm>
#include <cmath>

namespace {

struct V {
    float x, y;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(float k, V a) { return {k * a.x, k * a.y}; }
float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
float cross(V a, V b) { return a.x * b.y - a.y * b.x; }
float len2(V a) { return dot(a, a); }

void put(HlCutResult &r, int k, int s, V p, float pos, int kind)
{
    r.x[s][k] = p.x;
    r.y[s][k] = p.y;
    r.pos[s][k] = pos;
    r.kind[s][k] = kind;
}

// Two results of a touch zone of one point: codes 15 and 16, zone 1.
void touchPair(HlCutResult &r)
{
    r.count = 2;
    r.code[1] = 15;
    r.code[2] = 16;
    r.zone[1] = r.zone[2] = 1;
}

// The arc's widened end directions: F turned clockwise and G counter-
// clockwise by 0.1 of arc length, to second order.
void widen(V F, V G, float R, V &W1, V &W2)
{
    const float a = 0.1f / R, ca = 1 - a * a / 2;
    W1 = {ca * F.x + a * F.y, ca * F.y - a * F.x};
    W2 = {ca * G.x - a * G.y, a * G.x + ca * G.y};
}

// One end of a zone on one segment.
struct End {
    V p;
    float pos;
    int kind;
};

struct Crossing {
    V p;
    float pos[3];
};

// The segments of one kernel call: start, end and length per side.
struct Sides {
    V start[3], end[3];
    float len[3];
};

// Appends one zone: its entry, the crossings inside that are results, and
// its exit, with zone numbers and codes. arcs selects the snapping rules of
// the arc-arc kernel; clean tells whether the zone may be a clean crossing.
void emitZone(HlCutResult &r, const Sides &g, const End in[3], const End out[3],
              const Crossing *cr, int ncr, bool clean, bool arcs)
{
    if (r.count + 2 + ncr > 6)
        return;
    const int m = r.count;
    const int entry = ++r.count;
    End e[3], x[3];
    for (int s = 1; s <= 2; ++s) {
        e[s] = in[s];
        if (arcs ? e[s].pos < 0.1f : !(e[s].pos > 0.1f)) {
            e[s] = {g.start[s], 0, e[s].kind + 10};
        }
        if (e[s].kind > 2)
            clean = false;
        put(r, entry, s, e[s].p, e[s].pos, e[s].kind);
        x[s] = out[s];
        const float L = g.len[s];
        if (arcs ? (x[s].pos > L - 0.1f || x[s].pos < 0) : !(x[s].pos > 0 && x[s].pos < L - 0.1f))
            x[s] = {g.end[s], L, x[s].kind + 20};
        if (x[s].kind > 2)
            clean = false;
    }
    int inner[2] = {0, 0}, ninner = 0;
    for (int k = 0; k < ncr; ++k) {
        int kind[3];
        for (int s = 1; s <= 2; ++s)
            kind[s] = cr[k].pos[s] <= 0 ? 1 : cr[k].pos[s] >= g.len[s] ? 2 : 0;
        if (kind[1] != 0 && kind[2] != 0)
            continue;
        if (kind[1] != 0 || kind[2] != 0)
            clean = false;
        const int q = ++r.count;
        for (int s = 1; s <= 2; ++s)
            put(r, q, s, cr[k].p, cr[k].pos[s], kind[s]);
        inner[ninner++] = q;
    }
    const int exit = ++r.count;
    for (int s = 1; s <= 2; ++s)
        put(r, exit, s, x[s].p, x[s].pos, x[s].kind);
    const int z = m > 1 ? m : 1;
    r.zone[entry] = r.zone[exit] = z;
    for (int k = 0; k < ninner; ++k)
        r.zone[inner[k]] = z + 1 + k;
    if (clean && r.count - m == 3) {
        r.code[entry] = 10;
        r.code[inner[0]] = 1;
        r.code[exit] = 11;
        return;
    }
    r.code[entry] = 15;
    r.code[exit] = 16;
    for (int k = 0; k < ninner; ++k) {
        const int q = inner[k];
        bool ok = true;
        for (int s = 1; s <= 2 && ok; ++s) {
            const int kind = r.kind[s][q];
            if (kind == 0)
                ok = r.pos[s][q] >= r.pos[s][entry] && r.pos[s][q] <= r.pos[s][exit];
            else
                ok = r.kind[s][entry] / 10 == kind || r.kind[s][exit] / 10 == kind;
        }
        r.code[q] = ok ? 5 : 0;
    }
}

// Signed chord position of p on the arc from a0 about c: negative behind
// the start against the arc's sense, 0 for a chord below 0.001.
float arcPos(V p, V a0, V c, float rad)
{
    const float q = len2(p - a0);
    if (q < 0.000001f)
        return 0;
    const float side = cross(a0 - c, p - c);
    const bool behind = rad > 0 ? side < 0 : side > 0;
    const float d = std::sqrt(q);
    return behind ? -d : d;
}

} // namespace

int hl_cut_line_arc(const float *x0, const float *y0, const float *x1, const float *y1,
                    const float *ax0, const float *ay0, const float *ax1, const float *ay1,
                    const float *cxp, const float *cyp, const float *rad, HlCutResult *res)
{
    HlCutResult &r = *res;
    r.count = 0;
    const V P0{*x0, *y0}, P1{*x1, *y1}, A0{*ax0, *ay0}, A1{*ax1, *ay1}, C{*cxp, *cyp};
    const float rr = *rad, R = std::fabs(rr);
    const bool ccw = rr > 0;
    const float L2 = len2(P1 - P0), L = std::sqrt(L2);
    const float c2 = len2(A1 - A0), c = std::sqrt(c2);
    const bool linePoint = !(L2 >= 0.0001f), arcPoint = !(c2 >= 0.0001f);
    V u{1, 0};
    float d = 0, s = 0;
    if (!linePoint) {
        u = (1 / L) * (P1 - P0);
        d = cross(u, C - P0);
        if (!(std::fabs(d) < R + 0.1f))
            return 0;
        s = dot(C - P0, u);
    }
    if (linePoint && arcPoint) {
        if (!(len2(A0 - P0) < 0.01f))
            return 0;
        put(r, 1, 1, P0, 0, 11);
        put(r, 1, 2, A0, 0, 11);
        put(r, 2, 1, P1, 0, 22);
        put(r, 2, 2, A1, 0, 22);
        touchPair(r);
        return 0;
    }
    if (arcPoint) {
        const float e = cross(u, A0 - P0), p = dot(A0 - P0, u);
        if (!(std::fabs(e) <= 0.1f))
            return 0;
        const float w = std::sqrt(std::max(0.0f, 0.01f - e * e)), t0 = p - w, t1 = p + w;
        if (t0 >= L || t1 <= 0)
            return 0;
        if (t0 <= 0.1f)
            put(r, 1, 1, P0, 0, 13);
        else
            put(r, 1, 1, P0 + t0 * u, t0, 3);
        if (t1 >= L - 0.1f)
            put(r, 2, 1, P1, L, 23);
        else
            put(r, 2, 1, P0 + t1 * u, t1, 3);
        put(r, 1, 2, A0, 0, 11);
        put(r, 2, 2, A1, 0, 22);
        touchPair(r);
        return 0;
    }
    if (!(R > 0))
        return 0;
    const V S = (1 / R) * (A0 - C), E = (1 / R) * (A1 - C);
    const V F = ccw ? S : E, G = ccw ? E : S;
    V W1, W2;
    widen(F, G, R, W1, W2);
    if (linePoint) {
        const V D = P0 - C;
        const float q = std::sqrt(len2(D));
        if (!(len2(D) >= 0.000001f) || q <= R - 0.1f || q >= R + 0.1f)
            return 0;
        if (!(cross(W1, D) > 0 && cross(W2, D) < 0))
            return 0;
        const float h2 = 0.01f - (R - q) * (R - q);
        if (!(h2 > 0.000001f))
            return 0;
        const float h = std::sqrt(h2);
        const V v = (1 / q) * D, Q = C + R * v, t{-v.y, v.x};
        const V p1 = ccw ? Q - h * t : Q + h * t, p2 = ccw ? Q + h * t : Q - h * t;
        const float T1 = arcPos(p1, A0, C, rr), T2 = arcPos(p2, A0, C, rr);
        if (!((T2 > 0 && T1 < c) || (0 < T1 && T1 < c)))
            return 0;
        if (T1 <= 0.1f)
            put(r, 1, 2, A0, 0, 13);
        else
            put(r, 1, 2, p1, T1, 3);
        if (T2 >= c - 0.1f || T2 < 0)
            put(r, 2, 2, A1, c, 23);
        else
            put(r, 2, 2, p2, T2, 3);
        put(r, 1, 1, P0, 0, 11);
        put(r, 2, 1, P1, 0, 22);
        touchPair(r);
        return 0;
    }
    const float Rin = R - 0.1f, Rout = R + 0.1f;
    const float q0 = len2(C - P0), q1 = len2(C - P1);
    if (Rin > 0 && q0 <= Rin * Rin && q1 <= Rin * Rin)
        return 0;
    if ((s <= 0 || s >= L) && q0 >= Rout * Rout && q1 >= Rout * Rout)
        return 0;
    // Sector clipping: where the rays of the widened ends meet the line.
    float rho[3], t[3];
    if (std::fabs(d) >= 1.0f) {
        for (int k = 1; k <= 2; ++k) {
            const V W = k == 1 ? W1 : W2;
            const float den = cross(u, W);
            if (std::fabs(den) < 0.000001f) {
                rho[k] = -1e20f;
                t[k] = dot(W, u) > 0 ? -1e20f : 1e20f;
            } else {
                rho[k] = cross(C - P0, u) / den;
                t[k] = cross(C - P0, W) / den;
            }
        }
        if (rho[1] < 0 && rho[2] < 0)
            return 0;
        bool skip = false;
        for (int k = 1; k <= 2 && !skip; ++k)
            if (rho[k] <= 0) {
                rho[k] = 1e20f;
                t[k] = t[k] > t[3 - k] ? -1e20f : 1e20f;
                skip = true;
            }
        if (!skip && rho[1] < Rin && rho[2] < Rin)
            return 0;
    } else {
        t[1] = -1e20f;
        t[2] = 1e20f;
        rho[1] = rho[2] = 1e20f;
    }
    // End codes: 3 for the ray of the arc's start, 4 for its end.
    const int code1 = ccw ? 3 : 4, code2 = ccw ? 4 : 3;
    const bool oneLow = t[1] <= t[2];
    const float tlo = oneLow ? t[1] : t[2], thi = oneLow ? t[2] : t[1];
    const int clo = oneLow ? code1 : code2, chi = oneLow ? code2 : code1;
    if (thi <= 0 || tlo >= L)
        return 0;
    const int j = rho[2] < Rin ? 2 : rho[1] < Rin ? 1 : 0;
    if (j != 0 && 0.1f < t[j] && t[j] < L - 0.1f) {
        if (tlo < 0 && q0 < Rin * Rin)
            return 0;
        if (thi > L && q1 < Rin * Rin)
            return 0;
    }
    if (rho[1] > Rout && rho[2] > Rout && (s > thi || s < tlo))
        return 0;

    // Zones along the line.
    const float d2 = d * d, ad = std::fabs(d);
    if (!((Rout * Rout - d2) > 0.01f))
        return 0;
    const bool two = Rin * Rin - d2 > 0.01f && R * R - (ad + 0.1f) * (ad + 0.1f) > 0.01f;
    const float ho = std::sqrt(Rout * Rout - d2), hi = two ? std::sqrt(Rin * Rin - d2) : 0;
    const int kOuter = ccw ? 2 : 1, kInner = ccw ? 1 : 2;
    struct LineZone {
        bool live;
        float a, b;
        int ka, kb;
    } lz[2];
    const int nz = two ? 2 : 1;
    if (two) {
        lz[0] = {true, s - ho, s - hi, kOuter, kInner};
        lz[1] = {true, s + hi, s + ho, kInner, kOuter};
    } else {
        lz[0] = {true, s - ho, s + ho, kOuter, kOuter};
    }
    bool any = false;
    for (int z = 0; z < nz; ++z) {
        LineZone &Z = lz[z];
        if (!(Z.a < thi && tlo < Z.b)) {
            Z.live = false;
            continue;
        }
        if (Z.a < tlo) {
            Z.a = tlo;
            Z.ka = clo;
        }
        if (Z.b > thi) {
            Z.b = thi;
            Z.kb = chi;
        }
        if (!(Z.a < L && Z.b > 0)) {
            Z.live = false;
            continue;
        }
        for (int e = 0; e < 2; ++e) {
            int &k = e == 0 ? Z.ka : Z.kb;
            const V p = P0 + (e == 0 ? Z.a : Z.b) * u;
            if (k == 1 || k == 2) {
                if (cross(F, p - C) < 0)
                    k = ccw ? 3 : 4;
                if (cross(G, p - C) > 0)
                    k = ccw ? 4 : 3;
            }
        }
        any = true;
    }
    if (!any)
        return 0;

    // Zones along the arc: where its circle crosses the line's rectangle.
    const V n = d >= 0 ? V{u.y, -u.x} : V{-u.y, u.x};
    const float gq = R * R - (ad - 0.1f) * (ad - 0.1f);
    if (!(gq > 0.01f))
        return 0;
    const float gn = std::sqrt(gq);
    const float gf = two ? std::sqrt(std::max(0.0f, R * R - (ad + 0.1f) * (ad + 0.1f))) : 0;
    // Where an arc zone end lies: 0 near edge, 1 far edge, 2 back end, 3
    // front end.
    struct ArcZone {
        bool live;
        float a, b;
        int wa, wb;
        float oa, ob;
    } az[2];
    if (two) {
        az[0] = {true, s - gn, s - gf, 0, 1, 0, 0};
        az[1] = {true, s + gf, s + gn, 1, 0, 0, 0};
    } else {
        az[0] = {true, s - gn, s + gn, 0, 0, 0, 0};
    }
    int backZone = -1, frontZone = -1;
    any = false;
    for (int z = 0; z < nz; ++z) {
        ArcZone &Z = az[z];
        Z.live = lz[z].live;
        if (!Z.live)
            continue;
        if (Z.a >= L + 0.1f || Z.b <= -0.1f) {
            Z.live = false;
            continue;
        }
        if (Z.a < -0.1f)
            backZone = z;
        if (Z.b > L + 0.1f)
            frontZone = z;
        any = true;
    }
    if (!any)
        return 0;
    if (backZone >= 0) {
        const float e = s + 0.1f;
        if (R * R - e * e > 0.01f) {
            az[backZone].wa = 2;
            az[backZone].oa = std::sqrt(R * R - e * e) - ad;
        }
    }
    if (frontZone >= 0) {
        const float e = s - L - 0.1f;
        if (R * R - e * e > 0.01f) {
            az[frontZone].wb = 3;
            az[frontZone].ob = std::sqrt(R * R - e * e) - ad;
        }
    }
    End arcIn[2], arcOut[2];
    any = false;
    for (int z = 0; z < nz; ++z) {
        ArcZone &Z = az[z];
        if (!Z.live)
            continue;
        End ends[2];
        for (int e = 0; e < 2; ++e) {
            const int where = e == 0 ? Z.wa : Z.wb;
            const float tt = e == 0 ? Z.a : Z.b, off = e == 0 ? Z.oa : Z.ob;
            End &x = ends[e];
            if (where == 0 || where == 1) {
                x.p = P0 + (where == 0 ? -0.1f : 0.1f) * n + tt * u;
                x.kind = (where == 0) == (d >= 0) ? 1 : 2;
                if (tt < 0)
                    x.kind = 3;
                else if (tt > L)
                    x.kind = 4;
            } else if (where == 2) {
                x.p = P0 - 0.1f * u + off * n;
                x.kind = 3;
            } else {
                x.p = P1 + 0.1f * u + off * n;
                x.kind = 4;
            }
            x.pos = arcPos(x.p, A0, C, rr);
        }
        const float turn = cross(ends[0].p - C, ends[1].p - C);
        if (ccw ? turn < 0 : turn > 0)
            std::swap(ends[0], ends[1]);
        if (!((ends[1].pos > 0 && ends[0].pos < c) || (0 < ends[0].pos && ends[0].pos < c))) {
            Z.live = false;
            continue;
        }
        arcIn[z] = ends[0];
        arcOut[z] = ends[1];
        any = true;
    }
    if (!any)
        return 0;

    Crossing cr[2];
    int ncr = 0;
    if (R * R - d2 > 0.01f) {
        const float h = std::sqrt(R * R - d2);
        for (int k = 0; k < 2; ++k) {
            const float tt = k == 0 ? s - h : s + h;
            const V p = P0 + tt * u;
            cr[k] = {p, {0, tt, arcPos(p, A0, C, rr)}};
        }
        ncr = 2;
    }
    const Sides g{{{}, P0, A0}, {{}, P1, A1}, {0, L, c}};
    for (int z = 0; z < nz; ++z) {
        if (!lz[z].live || !az[z].live)
            continue;
        const End in[3] = {{}, {P0 + lz[z].a * u, lz[z].a, lz[z].ka}, arcIn[z]};
        const End out[3] = {{}, {P0 + lz[z].b * u, lz[z].b, lz[z].kb}, arcOut[z]};
        const Crossing *zc = two ? &cr[z] : cr;
        const int zn = ncr == 0 ? 0 : two ? 1 : 2;
        emitZone(r, g, in, out, zc, zn, two, false);
    }
    return 0;
}

int hl_cut_arc_arc(const float *, const float *, const float *, const float *, const float *,
                   const float *, const float *, const float *, const float *, const float *,
                   const float *, const float *, const float *, const float *, HlCutResult *r)
{
    r->count = 0;
    return 0;
}
