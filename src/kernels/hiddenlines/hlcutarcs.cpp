// The cut kernels of a line against an arc and of two arcs: zones where one
// segment runs within 0.1 of the other, with the exact crossings inside.
#include "hiddenlines.h"

#include "diagonalmarks.h"

#include <algorithm>
#include <cmath>

namespace {

// Plain 2D vector for the whole geometry. The sign of cross(a, b) drives the side and order tests:
// it is positive when b lies counterclockwise of a, so cross({1,0}, {0,1}) is 1.
struct V {
    float x, y;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(float k, V a) { return {k * a.x, k * a.y}; }
float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
float cross(V a, V b) { return a.x * b.y - a.y * b.x; }
float len2(V a) { return dot(a, a); }

// Row k and side s both count from 1 in the result arrays. Filling a row leaves r.count alone, so
// the caller has to raise it, through touchPair or in emitZone.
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
    // Only the count, codes and zones are set here; rows 1 and 2 must be filled with put by the
    // caller.
    r.count = 2;
    r.code[1] = 15;
    r.code[2] = 16;
    r.zone[1] = r.zone[2] = 1;
}

// The arc's widened end directions: F turned clockwise and G counter-
// clockwise by 0.1 of arc length, to second order.
void widen(V F, V G, float R, V &W1, V &W2)
{
    // R must be above zero. With R = 1 the angle a is 0.1 and ca is 0.995, so F = {1,0} becomes
    // {0.995,-0.1} and G = {0,1} becomes {-0.1,0.995}. The results are only nearly unit length,
    // close enough for the sign tests and ray cuts that use them.
    const float a = 0.1f / R, ca = 1 - a * a / 2;
    W1 = {ca * F.x + a * F.y, ca * F.y - a * F.x};
    W2 = {ca * G.x - a * G.y, a * G.x + ca * G.y};
}

// One end of a zone on one segment.
struct End {
    V p;
    // Distance from the start: along the line for a line, a signed chord for an arc (see arcPos).
    float pos;
    // Why the zone ends here: 1 and 2 mean the left and right edge of the other segment's band,
    // seen in its own sense; 3 and 4 mean beyond its start and its end. emitZone adds 10 when the
    // end snaps to this segment's own start and 20 when it snaps to its own end, so 23 is kind 3
    // snapped to the end.
    int kind;
};

struct Crossing {
    V p;
    // Indexed by side 1 and 2; slot 0 stays unused, as in the other per-side arrays.
    float pos[3];
};

// The segments of one kernel call: start, end and length per side.
struct Sides {
    V start[3], end[3];
    // For an arc this is the chord from start to end, the same measure arcPos gives, so positions
    // and lengths can be compared directly.
    float len[3];
};

// Appends one zone: its entry, the crossings inside that are results, and
// its exit, with zone numbers and codes. arcs selects the snapping rules of
// the arc-arc kernel; clean tells whether the zone may be a clean crossing.
void emitZone(HlCutResult &r, const Sides &g, const End in[3], const End out[3],
              const Crossing *cr, int ncr, bool clean, bool arcs)
{
    // Checked before anything is written, so a zone that could overrun six rows is dropped whole.
    // Two zones with one crossing each fill exactly 3 + 3 rows; one zone with two crossings takes
    // 4.
    if (r.count + 2 + ncr > 6)
        return;
    const int m = r.count;
    const int entry = ++r.count;
    End e[3], x[3];
    for (int s = 1; s <= 2; ++s) {
        e[s] = in[s];
        // An entry within 0.1 of the segment's start moves onto the start. The two kernels differ
        // at exactly 0.1: the line kernel snaps there, the arc kernel does not.
        if (arcs ? e[s].pos < 0.1f : !(e[s].pos > 0.1f)) {
            e[s] = {g.start[s], 0, e[s].kind + 10};
        }
        // A clean crossing needs all four zone ends on band edges, kinds 1 or 2. A snapped end or
        // one beyond the other segment's end rules it out.
        if (e[s].kind > 2)
            clean = false;
        put(r, entry, s, e[s].p, e[s].pos, e[s].kind);
        x[s] = out[s];
        const float L = g.len[s];
        // A negative exit position belongs to a zone that runs more than half a turn past the
        // arc's start, where arcPos changes sign. The callers have already dropped zones lying
        // before the start, so such an exit counts as beyond the end and snaps there.
        if (arcs ? (x[s].pos > L - 0.1f || x[s].pos < 0) : !(x[s].pos > 0 && x[s].pos < L - 0.1f))
            x[s] = {g.end[s], L, x[s].kind + 20};
        if (x[s].kind > 2)
            clean = false;
    }
    int inner[2] = {0, 0}, ninner = 0;
    for (int k = 0; k < ncr; ++k) {
        int kind[3];
        // 0 is inside the segment, 1 at or before its start, 2 at or past its end. A crossing
        // outside both segments is dropped; one outside a single segment stays as a row but ends
        // the clean state, and its code is decided below.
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
    // A zone with n rows uses n - 1 numbers: one shared by entry and exit, one for each crossing.
    // The next free number therefore equals the rows already present. After rows 1 to 3 with zones
    // 1, 2, 1, the second zone gets 3 and its crossing 4.
    const int z = m > 1 ? m : 1;
    r.zone[entry] = r.zone[exit] = z;
    for (int k = 0; k < ninner; ++k)
        r.zone[inner[k]] = z + 1 + k;
    // Three rows mean entry, exactly one crossing and exit. This test also guards inner[0], which
    // would not be a valid row in a zone without crossings.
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
            // A crossing inside the segment must lie between the zone's ends on it. One beyond an
            // end counts only if the zone was snapped to that same end: kind 1 needs an entry or
            // exit of 11 to 14, kind 2 one of 21 to 24, which the division by 10 picks out. A
            // failed crossing keeps its row with code 0.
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
    // Only the sign of rad matters, so the arc-arc kernel passes plus or minus 1. With a0 - c =
    // {1,0} and a counterclockwise arc, p - c = {0,1} gives 1.414 and {0,-1} gives -1.414. The
    // value grows only up to half a turn from the start and is negative beyond, which the overlap
    // tests and emitZone's exit rule allow for.
    const float q = len2(p - a0);
    if (q < 0.000001f)
        return 0;
    const float side = cross(a0 - c, p - c);
    const bool behind = rad > 0 ? side < 0 : side > 0;
    const float d = std::sqrt(q);
    return behind ? -d : d;
}

} // namespace

// Settles point-like segments first, then clips the line to the arc's sector, finds matching zones
// along the line (lz) and along the arc (az), and hands each pair to emitZone. It returns 0 on
// every path; res->count carries the outcome and stays 0 when nothing comes close. The sign of rad
// gives the arc's sense, positive being counterclockwise.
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
    // Below 0.01 in length a segment is treated as a point. The negated comparison also sends NaN
    // lengths this way.
    const bool linePoint = !(L2 >= 0.0001f), arcPoint = !(c2 >= 0.0001f);
    V u{1, 0};
    float d = 0, s = 0;
    if (!linePoint) {
        u = (1 / L) * (P1 - P0);
        // d is the signed distance of the centre from the line, positive when the centre lies to
        // the left; s below is the position of its foot along the line. Both stay 0 for a
        // point-like line, whose branches do not use them.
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
        // The line runs within 0.1 of the point over a half width w. With e = 0.06, w is 0.08, so
        // a foot at 5 gives the zone 4.92 to 5.08. The max guards against a small negative value
        // from rounding when e is close to 0.1.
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
    // F and G are the end directions in counterclockwise order whatever the arc's sense, so the
    // sector tests need no case split.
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
        // The part of the arc near the point, measured along the tangent at the closest circle
        // point Q. With the point 0.06 off the circle, h is 0.08. p1 is always the earlier point
        // in the arc's own sense.
        const float h2 = 0.01f - (R - q) * (R - q);
        if (!(h2 > 0.000001f))
            return 0;
        const float h = std::sqrt(h2);
        const V v = (1 / q) * D, Q = C + R * v, t{-v.y, v.x};
        const V p1 = ccw ? Q - h * t : Q + h * t, p2 = ccw ? Q + h * t : Q - h * t;
        const float T1 = arcPos(p1, A0, C, rr), T2 = arcPos(p2, A0, C, rr);
        // The second alternative keeps a zone whose exit position went negative because it lies
        // more than half a turn from the start.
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
    // A disc is convex, so a segment with both ends in the inner circle stays inside it and never
    // reaches the band. Rin has to be positive because its square would hide a negative value.
    if (Rin > 0 && q0 <= Rin * Rin && q1 <= Rin * Rin)
        return 0;
    // With the foot of the centre outside the segment, the nearest point is one of its ends, so
    // two ends outside the outer circle suffice to reject.
    if ((s <= 0 || s >= L) && q0 >= Rout * Rout && q1 >= Rout * Rout)
        return 0;
    // Sector clipping: where the rays of the widened ends meet the line.
    float rho[3], t[3];
    // Each ray C + rho * W is intersected with the line at P0 + t * u. With P0 = {0,0}, u = {1,0},
    // C = {5,-3} and W = {0,1}, rho is 3 and t is 5. If the line passes within 1 of the centre, no
    // clipping is done; the infinite values set in the else branch let the later rho tests pass.
    if (std::fabs(d) >= 1.0f) {
        for (int k = 1; k <= 2; ++k) {
            const V W = k == 1 ? W1 : W2;
            const float den = cross(u, W);
            if (std::fabs(den) < 0.000001f) {
                rho[k] = -1e20f;
                // The parallel ray is recorded as a backward hit at infinity; the rho <= 0 step
                // below then flips it to the side the ray really points to.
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
                // This ray meets the line only when extended backward, so the sector is open on
                // the side away from that hit. With t of 8 for this ray and 3 for the other, it
                // becomes -1e20 and the window runs from minus infinity to 3.
                t[k] = t[k] > t[3 - k] ? -1e20f : 1e20f;
                skip = true;
            }
        // Both limits of the window lie in the inner circle, and so does the stretch between them.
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
    // If one ray meets the segment inside the inner circle and the segment's end on the open side
    // of the window is inside it too, the remaining piece stays in that disc and cannot touch the
    // band.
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
    // The line is split into two zones only if it passes through the inner circle and the arc's
    // circle passes through the line's far edge, each with a half chord above 0.1. Otherwise one
    // long zone covers the touch.
    const bool two = Rin * Rin - d2 > 0.01f && R * R - (ad + 0.1f) * (ad + 0.1f) > 0.01f;
    // With R = 5 and d = 3, ho is 4.124 and hi is 3.874, so the two zones run from s - 4.124 to s
    // - 3.874 and from s + 3.874 to s + 4.124.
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
        // Clip to the sector window first, then test against the segment. A clipped end takes the
        // code of the ray that cut it.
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
                // Here the unwidened radials are used: an end within the 0.1 margin beyond the
                // arc's end keeps its position but is coded as past that end.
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
    // Positions where the circle crosses the two edges, measured from s. For R = 5 and d = 3, gn
    // is 4.073 and gf is 3.923.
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
        // Index z means the same crossing region in lz and az, so a zone lost on the line is lost
        // on the arc as well.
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
        // The zone sticks out behind the line's start, so it ends where the circle crosses the
        // rectangle's back edge, 0.1 before P0. With R = 5, s = 3.9 and ad = 2.95, e is 4, the
        // circle stands 3 from the centre and the offset from the line is 0.05. If the half chord
        // there is too short, the end stays on its long edge and gets kind 3 from its negative
        // position.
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
        // The ends were built in the line's order; the arc's entry must come first in the arc's
        // own sense.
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
    // Two zones imply a positive test here, since the inner circle is already cut. cr[0] then
    // belongs to the lower zone and cr[1] to the upper, while a single zone takes both.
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

namespace {

// One arc of the arc-arc kernel with the values both arcs need.
struct ArcData {
    V S, F, C;
    // K is the chord from S to F, 0 for a point-like arc.
    float R, K;
    bool ccw, point;
    V rad1, rad2, ext1, ext2; // counterclockwise order: rad1 sweeps to rad2
    // Per side 1, 2: whether the arc has points there and the squared
    // distances from the other centre at the two ends of that part.
    bool has[3] = {false, false, false};
    double dA[3] = {0, 0, 0}, dB[3] = {0, 0, 0};
    bool crossesLine = false;
};

// 1 inside the sweep of o's widened radials, 2 clockwise of the first only,
// 3 counterclockwise of the second only, 4 both.
int placeFlag(const ArcData &o, V dir)
{
    // With ext1 at 0 and ext2 at 90 degrees, a direction at 45 gives 1, at -30 gives 2, at 120
    // gives 3 and at 225 gives 4.
    const bool cwFirst = cross(o.ext1, dir) < 0, ccwSecond = cross(o.ext2, dir) > 0;
    return cwFirst ? (ccwSecond ? 4 : 2) : (ccwSecond ? 3 : 1);
}

struct ZonePts {
    bool live;
    End p[2];
};

} // namespace

// Works in a frame along e, from the larger circle's centre to the smaller one's. It classes the
// circles in rel, builds zone ends per arc in Z, trims them to the other arc's sweep, orders them
// and calls emitZone. It returns 0 on every path, with the result in res->count.
int hl_cut_arc_arc(const float *sx1, const float *sy1, const float *fx1, const float *fy1,
                   const float *cx1, const float *cy1, const float *r1, const float *sx2,
                   const float *sy2, const float *fx2, const float *fy2, const float *cx2,
                   const float *cy2, const float *r2, HlCutResult *res)
{
    HlCutResult &r = *res;
    r.count = 0;
    ArcData A[3];
    A[1].S = {*sx1, *sy1};
    A[1].F = {*fx1, *fy1};
    A[1].C = {*cx1, *cy1};
    A[1].R = std::fabs(*r1);
    A[1].ccw = *r1 > 0;
    A[2].S = {*sx2, *sy2};
    A[2].F = {*fx2, *fy2};
    A[2].C = {*cx2, *cy2};
    A[2].R = std::fabs(*r2);
    A[2].ccw = *r2 > 0;
    for (int a = 1; a <= 2; ++a) {
        const float c2 = len2(A[a].F - A[a].S);
        // Ends within 0.01 of each other make the arc a point. Only such an arc may have radius 0,
        // because the others are divided by R.
        A[a].point = !(c2 > 0.0001f);
        A[a].K = A[a].point ? 0 : std::sqrt(c2);
        if (!(A[a].R > 0) && !A[a].point)
            return 0;
    }
    const int big = A[1].R >= A[2].R ? 1 : 2, small = 3 - big;
    const double Rb = A[big].R, Rs = A[small].R;
    const V dv = A[small].C - A[big].C;
    const double D2 = double(dv.x) * dv.x + double(dv.y) * dv.y, D = std::sqrt(D2);
    const V e = D > 0 ? V{float(dv.x / D), float(dv.y / D)} : V{1, 0};
    // Side 1 is left of e and side 2 right of it; has, open, nrm and cr share this numbering.
    const V nrm[3] = {{}, {-e.y, e.x}, {e.y, -e.x}};
    const Sides g{{{}, A[1].S, A[2].S}, {{}, A[1].F, A[2].F}, {0, A[1].K, A[2].K}};

    // Both arcs single points.
    if (A[1].point && A[2].point) {
        if (!(len2(A[1].S - A[2].S) < 0.01f))
            return 0;
        for (int a = 1; a <= 2; ++a) {
            put(r, 1, a, A[a].S, 0, 11);
            put(r, 2, a, A[a].F, 0, 22);
        }
        touchPair(r);
        return 0;
    }

    // 0 is a proper crossing with one zone per side, 1 an outside touch, 2 an inside touch, 3
    // nearly the same circle, 4 a common centre. Later tests override earlier ones: radii 5 and 5
    // at distance 0.05 satisfy both the test for 2 and that for 3, and must end as 3. The band
    // crossings below can still change the class.
    int rel = 0;
    if (D2 <= 0.0001) {
        if (Rs <= Rb - 0.1)
            return 0;
        rel = 4;
    } else {
        const double R1 = A[1].R, R2 = A[2].R;
        if (R1 + R2 + 0.1 <= D || D + Rs <= Rb - 0.1)
            return 0;
        if (R1 + R2 - 0.1 <= D)
            rel = 1;
        if (D + Rs <= Rb + 0.1)
            rel = 2;
        if (D + Rb - 0.1 <= Rs)
            rel = 3;
    }

    // End radials, widened radials, and the reach of each arc per side.
    for (int a = 1; a <= 2; ++a) {
        ArcData &q = A[a];
        if (q.point)
            continue;
        const V s = (1 / q.R) * (q.S - q.C), f = (1 / q.R) * (q.F - q.C);
        q.rad1 = q.ccw ? s : f;
        q.rad2 = q.ccw ? f : s;
        widen(q.rad1, q.rad2, q.R, q.ext1, q.ext2);
        q.has[1] = q.has[2] = false;
        q.crossesLine = false;
        if (rel >= 3)
            continue;
        const V oc = A[3 - a].C;
        const V pa = q.C + q.R * q.rad1, pb = q.C + q.R * q.rad2;
        const int sa = cross(e, pa - A[big].C) > 0 ? 1 : 2, sb = cross(e, pb - A[big].C) > 0 ? 1 : 2;
        const double da = len2(pa - oc), db = len2(pb - oc);
        if (sa == sb) {
            q.has[sa] = true;
            q.dA[sa] = da;
            q.dB[sa] = db;
        } else {
            q.crossesLine = true;
            // The circle point on the centre line passed going from sa to sb.
            const bool isBig = a == big;
            // Counterclockwise from side 1 a circle meets the centre line at its -e point, from
            // side 2 at its +e point. That is the far point from the other centre in one case and
            // the near one in the other, so each part's distance to that centre runs steadily
            // between dA and dB.
            const bool far = (sa == 1) == isBig;
            const V x = q.C + (far == isBig ? -q.R : q.R) * e;
            const double dx = len2(x - oc);
            q.has[sa] = q.has[sb] = true;
            q.dA[sa] = da;
            q.dB[sa] = dx;
            q.dA[sb] = dx;
            q.dB[sb] = db;
        }
    }
    bool open[3] = {false, true, true};
    if (rel < 3 && !A[1].point && !A[2].point) {
        // At a touch, an arc ending almost on the centre line may fall on either side by rounding.
        // If both arcs do so, the side test is left out, as it could reject a real touch at their
        // ends.
        bool skip = (rel == 1 || rel == 2) && !A[1].crossesLine && !A[2].crossesLine;
        for (int a = 1; a <= 2 && skip; ++a)
            skip = std::fabs(cross(A[a].rad1, e)) <= 0.01f || std::fabs(cross(A[a].rad2, e)) <= 0.01f;
        if (!skip) {
            bool any = false;
            for (int j = 1; j <= 2; ++j) {
                open[j] = A[1].has[j] && A[2].has[j];
                for (int a = 1; a <= 2 && open[j]; ++a) {
                    const double ro = A[3 - a].R + 0.1, ri = A[3 - a].R - 0.1;
                    const double p = A[a].dA[j], q = A[a].dB[j];
                    // Distance varies steadily along the part, so two ends beyond the same band
                    // limit mean no point of it is in the band.
                    if ((p >= ro * ro && q >= ro * ro) || (ri > 0 && p <= ri * ri && q <= ri * ri))
                        open[j] = false;
                }
                any = any || open[j];
            }
            if (!any)
                return 0;
        }
    }

    // One arc a single point P against the proper arc Q.
    if (A[1].point || A[2].point) {
        const int pa = A[1].point ? 1 : 2, qa = 3 - pa;
        const ArcData &Q = A[qa];
        const V P = A[pa].S, dP = P - Q.C;
        const float dd2 = len2(dP), dd = std::sqrt(dd2);
        if (!(dd2 >= 0.000001f) || dd <= Q.R - 0.1f || dd >= Q.R + 0.1f)
            return 0;
        if (!(cross(Q.ext1, dP) > 0 && cross(Q.ext2, dP) < 0))
            return 0;
        const float h2 = 0.01f - (Q.R - dd) * (Q.R - dd);
        if (!(h2 > 0.000001f))
            return 0;
        const float h = std::sqrt(h2);
        const V v = (1 / dd) * dP, M = Q.C + Q.R * v;
        // t follows the arc's own sense, which puts pin before pout without a swap.
        const V t = Q.ccw ? V{-v.y, v.x} : V{v.y, -v.x};
        const V pin = M - h * t, pout = M + h * t;
        const float tin = arcPos(pin, Q.S, Q.C, Q.ccw ? 1.0f : -1.0f),
                    tout = arcPos(pout, Q.S, Q.C, Q.ccw ? 1.0f : -1.0f);
        if (tin >= Q.K || (tin <= 0 && tout <= 0))
            return 0;
        if (tin <= 0.1f)
            put(r, 1, qa, Q.S, 0, 13);
        else
            put(r, 1, qa, pin, tin, 3);
        if (tout >= Q.K - 0.1f || tout < 0)
            put(r, 2, qa, Q.F, Q.K, 23);
        else
            put(r, 2, qa, pout, tout, 3);
        put(r, 1, pa, A[pa].S, 0, 11);
        put(r, 2, pa, A[pa].F, 0, 22);
        touchPair(r);
        return 0;
    }

    // Band crossings: circle p about the big centre with circle q about the
    // small one, at x along e; half chord only when it exceeds 0.1.
    auto xof = [&](double p, double q) { return (D2 + p * p - q * q) / (2 * D); };
    struct BandCross {
        bool ok;
        double x, h;
    };
    auto band = [&](double p, double q) {
        BandCross b{false, xof(p, q), 0};
        if (p * p - b.x * b.x > 0.01) {
            b.ok = true;
            b.h = std::sqrt(p * p - b.x * b.x);
        }
        return b;
    };
    BandCross x1{}, x2{}, x3{}, x4{};
    // Each missing band crossing either ends the call or moves rel to a touch class. The order
    // matters, since later steps test the rel left by earlier ones and the zones below read only
    // the crossings found for their class.
    if (rel < 3) {
        x1 = band(Rb, Rs + 0.1);
        if (!x1.ok) {
            if (x1.x > 0)
                return 0;
            rel = 3;
        }
        if (rel == 0) {
            x2 = band(Rb, Rs - 0.1);
            if (!x2.ok)
                rel = Rb < D ? 1 : 2;
        }
        if (rel < 3 && rel != 2) {
            x3 = band(Rb + 0.1, Rs);
            if (!x3.ok) {
                if (rel == 1)
                    return 0;
                rel = 2;
            }
        }
        if (rel < 3 && rel != 1) {
            x4 = band(Rb - 0.1, Rs);
            if (!x4.ok) {
                if (rel == 2 && x4.x > 0)
                    return 0;
                rel = x4.x < 0 ? 3 : 1;
                if (rel == 1 && !x3.ok) {
                    x3 = band(Rb + 0.1, Rs);
                    if (!x3.ok)
                        return 0;
                }
            }
        }
    }
    // The point of a band crossing on side j, with its kind against the
    // other arc o (whose band circle it crosses).
    auto bandPoint = [&](const BandCross &b, int j, int o, bool outer) {
        // The position is left at 0 here and in cap; it is filled in once the ends are ordered
        // along the arc.
        const V p = A[big].C + float(b.x) * e + float(b.h) * nrm[j];
        const ArcData &O = A[o];
        int kind = outer == O.ccw ? 2 : 1;
        const V dir = p - O.C;
        if (cross(O.rad1, dir) < 0)
            kind = O.ccw ? 3 : 4;
        if (cross(O.rad2, dir) > 0)
            kind = O.ccw ? 4 : 3;
        return End{p, 0, kind};
    };
    // The cap of arc a at the widened radial m (1 first, 2 second) of o.
    auto cap = [&](int a, int m, bool plusFree, End &pt) {
        const ArcData &O = A[3 - a];
        const V v = m == 1 ? O.ext1 : O.ext2;
        const double dxv = cross(dv, v), ddv = dot(dv, v);
        // Solves for lam, the distance from O's centre along v at which circle a is met. With a
        // the big arc, R = 5, D = 3, O.R = 2 and v = e, lam is 2 or -8, and only 2 lies in O's
        // band. Exactly one root has to count; otherwise pt stays untouched. plusFree accepts the
        // larger root without the band test.
        const double q = double(A[a].R) * A[a].R - dxv * dxv;
        if (q <= 0.01)
            return false;
        const double sg = a == big ? -1 : 1, root = std::sqrt(q);
        double found = 0;
        int counting = 0;
        for (int k = 0; k < 2; ++k) {
            const double lam = sg * ddv + (k == 0 ? root : -root);
            if ((k == 0 && plusFree) || (lam > O.R - 0.1 && lam < O.R + 0.1)) {
                ++counting;
                found = lam;
            }
        }
        if (counting != 1)
            return false;
        const int kind = (m == 1) == O.ccw ? 3 : 4;
        pt = {O.C + float(found) * v, 0, kind};
        return true;
    };

    ZonePts Z[3][3] = {}; // [zone][arc]
    int nz = 1;
    if (rel == 4) {
        for (int a = 1; a <= 2; ++a) {
            const ArcData &O = A[3 - a];
            Z[1][a].live = true;
            Z[1][a].p[0] = {A[a].C + A[a].R * O.ext1, 0, O.ccw ? 3 : 4};
            Z[1][a].p[1] = {A[a].C + A[a].R * O.ext2, 0, O.ccw ? 4 : 3};
        }
    } else if (rel == 3) {
        for (int a = 1; a <= 2; ++a)
            Z[1][a].live = cap(a, 1, true, Z[1][a].p[0]) && cap(a, 2, true, Z[1][a].p[1]);
    } else {
        if (rel == 0) {
            nz = 2;
            for (int j = 1; j <= 2; ++j) {
                if (!open[j])
                    continue;
                // p[0] is at the outer band edge and p[1] at the inner one. A side that is not
                // open keeps its zero-initialised, dead zone.
                Z[j][big] = {true, {bandPoint(x1, j, small, true), bandPoint(x2, j, small, false)}};
                Z[j][small] = {true, {bandPoint(x3, j, big, true), bandPoint(x4, j, big, false)}};
            }
        } else {
            // A touch has a single zone with p[0] on side 1 and p[1] on side 2. The small arc is
            // limited by the big one's outer edge when the touch is outside and by its inner edge
            // when inside.
            const BandCross &bs = rel == 1 ? x3 : x4;
            Z[1][big] = {true, {bandPoint(x1, 1, small, true), bandPoint(x1, 2, small, true)}};
            Z[1][small] = {true, {bandPoint(bs, 1, big, rel == 1), bandPoint(bs, 2, big, rel == 1)}};
        }
        // End caps where the zone ends at the other arc's end.
        bool split[3] = {false, false, false};
        // Adds 1 when p[0] was capped and 2 when p[1] was, so 3 means both.
        int cappedSum[3] = {0, 0, 0};
        ZonePts second[3] = {};
        for (int a = 1; a <= 2; ++a) {
            const ArcData &O = A[3 - a];
            const double ga = a == big ? x1.x - x2.x : x3.x - x4.x;
            for (int j = 1; j <= nz; ++j) {
                ZonePts &zp = Z[j][a];
                if (!zp.live)
                    continue;
                if (rel == 0) {
                    const double ro = A[a].R + 0.1, ri = A[a].R - 0.1;
                    const double p = O.dA[j], q = O.dB[j];
                    // The other arc passes right through this arc's band on this side, so its ends
                    // cannot shorten the zone.
                    if ((p >= ro * ro && q <= ri * ri) || (q >= ro * ro && p <= ri * ri))
                        continue;
                }
                // f is the index of the end that comes first counterclockwise about O's centre, s
                // the other. T marks zones so wide, about a diameter (1) or about half a turn (2),
                // that the flags of the two ends alone do not settle the case.
                int T = 0, f = 0;
                if (rel == 0) {
                    T = std::fabs(ga) > 1.9 * O.R ? 1 : 0;
                    if (std::fabs(ga) < 0.3)
                        f = cross(zp.p[0].p - O.C, zp.p[1].p - O.C) < 0 ? 1 : 0;
                    else
                        f = (j == 1 && ga < 0) || (j == 2 && ga > 0) ? 1 : 0;
                } else {
                    f = rel == 1 && a == big ? 0 : 1;
                    if (rel == 2 && ((a == small && x4.x < 0.1 * Rb) || (a == big && x1.x - D < 0.1 * Rs)))
                        T = 2;
                }
                const int s = 1 - f;
                const int ff = placeFlag(O, zp.p[f].p - O.C), fs = placeFlag(O, zp.p[s].p - O.C);
                enum { Keep, Void, CapS, CapF, CapBoth, Special } act = Void;
                const bool t0 = T == 0;
                // Ends inside O's sweep stay, ends outside are moved to the widened radial they
                // passed, and a zone wholly to one side is void. For instance, ff = 2 and fs = 3
                // mean the zone starts before O's sweep and ends after it, so both ends are
                // capped. Combinations not listed stay Void.
                if (ff == 1 && fs == 1)
                    act = t0 ? Keep : Special;
                else if (ff == 1 && fs == 2)
                    act = t0 ? Void : CapS;
                else if (ff == 1)
                    act = CapS;
                else if (ff == 3 && fs == 1)
                    act = t0 ? Void : CapF;
                else if (fs == 1)
                    act = CapF;
                else if (ff == 2 && fs == 3)
                    act = CapBoth;
                else if ((ff == 4 && fs == 3) || (ff == 2 && fs == 4))
                    act = t0 ? Void : CapBoth;
                else if (ff == fs)
                    act = t0 ? Void : Special;
                if (act == Special) {
                    // A direction from the middle of the zone decides. If both ends are in the
                    // sweep but the middle is not, the gap between O's ends falls inside the zone;
                    // if both ends are outside and the middle is flagged differently, the sweep
                    // lies within the zone.
                    const V ref = T == 2 ? e : nrm[j];
                    const int fr = placeFlag(O, ref);
                    if (ff == 1) {
                        if (fr == 1)
                            act = Keep;
                        else if (T == 1)
                            act = Void;
                        else {
                            // Split: zone 2 takes the second point on.
                            End c1{}, c2{};
                            const bool ok1 = cap(a, 1, true, c1), ok2 = cap(a, 2, true, c2);
                            second[a] = {true, {zp.p[1], ok2 ? c2 : zp.p[1]}};
                            if (ok1)
                                zp.p[1] = c1;
                            split[a] = true;
                            act = Keep;
                        }
                    } else {
                        act = fr == ff ? Void : CapBoth;
                    }
                }
                if (act == Void) {
                    zp.live = false;
                    continue;
                }
                if (act == CapF || act == CapBoth) {
                    // When cap finds no single point, the end keeps its place and is not counted
                    // in cappedSum.
                    if (cap(a, 1, false, zp.p[f]))
                        cappedSum[a] += f + 1;
                }
                if (act == CapS || act == CapBoth) {
                    if (cap(a, 2, false, zp.p[s]))
                        cappedSum[a] += s + 1;
                }
            }
        }
        // A split leaves two separate zones, so the case continues as rel 0, with one crossing per
        // zone. The arc that was not split takes part in both, unless just one of its ends was
        // capped: then the zone with that end's number is dropped.
        if (rel == 2 && (split[1] || split[2])) {
            rel = 0;
            nz = 2;
            for (int a = 1; a <= 2; ++a) {
                if (split[a]) {
                    Z[2][a] = second[a];
                    continue;
                }
                Z[2][a] = Z[1][a];
                if (cappedSum[a] == 1 || cappedSum[a] == 2)
                    Z[cappedSum[a]][a].live = false;
            }
        }
    }

    // Order along each arc and the positions.
    for (int j = 1; j <= nz; ++j)
        for (int a = 1; a <= 2; ++a) {
            ZonePts &zp = Z[j][a];
            if (!zp.live)
                continue;
            const float turn = cross(zp.p[0].p - A[a].C, zp.p[1].p - A[a].C);
            if (A[a].ccw ? turn < 0 : turn > 0)
                std::swap(zp.p[0], zp.p[1]);
            float q[2];
            for (int k = 0; k < 2; ++k) {
                const float c2 = len2(zp.p[k].p - A[a].S);
                const float side = cross(A[a].S - A[a].C, zp.p[k].p - A[a].C);
                // Squared signed chords suffice for the overlap test, so roots are taken only for
                // zones that stay.
                q[k] = (A[a].ccw ? side < 0 : side > 0) ? -c2 : c2;
            }
            if (q[0] >= A[a].K * A[a].K || (q[0] <= 0 && q[1] <= 0)) {
                zp.live = false;
                continue;
            }
            for (int k = 0; k < 2; ++k) {
                const float m = std::sqrt(std::fabs(q[k]));
                zp.p[k].pos = std::fabs(q[k]) < 0.000001f ? 0.0f : float(signof(&m, &q[k]));
            }
        }

    // The proper crossings of the two circles.
    Crossing cr[3];
    bool haveCross = false;
    // Concentric circles have no proper crossings, and xof would divide by a distance near 0.
    if (rel != 4) {
        const double x0 = xof(Rb, Rs);
        if (Rb * Rb - x0 * x0 >= 0.01) {
            const double h0 = std::sqrt(Rb * Rb - x0 * x0);
            for (int j = 1; j <= 2; ++j) {
                const V p = A[big].C + float(x0) * e + float(h0) * nrm[j];
                cr[j].p = p;
                for (int a = 1; a <= 2; ++a)
                    cr[j].pos[a] = arcPos(p, A[a].S, A[a].C, A[a].ccw ? 1.0f : -1.0f);
            }
            haveCross = true;
        }
    }
    for (int j = 1; j <= nz; ++j) {
        if (!Z[j][1].live || !Z[j][2].live)
            continue;
        const End in[3] = {{}, Z[j][1].p[0], Z[j][2].p[0]};
        const End out[3] = {{}, Z[j][1].p[1], Z[j][2].p[1]};
        // A zone on side j takes that side's crossing; a single zone takes both, which lie next to
        // each other from cr[1].
        const Crossing *zc = rel == 0 ? &cr[j] : &cr[1];
        const int n = !haveCross ? 0 : rel == 0 ? 1 : 2;
        emitZone(r, g, in, out, zc, n, rel == 0, true);
    }
    return 0;
}
