// Directions at zone boundaries (kept or dropped beyond each zone), the
// zone status, and the resolution of overlapping zone pairs.
#include "hlinternal.h"

#include <algorithm>

using namespace hl;

namespace {

// The sign is ignored because signCode() uses it to mark the keep decision, so 10 and -10 both
// open a zone. Codes 7 and 8, set by hl_drop_overlaps(), match neither this test nor closes().
bool opens(int code)
{
    const int a = iabs(code);
    return a == 10 || a == 15;
}

bool closes(int code)
{
    const int a = iabs(code);
    return a == 11 || a == 16;
}

// Positive when b points to the left of a, with y upwards: (1,0) and (0,1) give 1.
float crossv(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// D0 of point (qx, qy) against vertex W of contour oc: -1 on its left.
// 2 when the contour turns back on itself there.
int vertexTest(int oc, int W, float qx, float qy)
{
    const HlWork &w = hl_work();
    float dx[2], dy[2];
    int err = 0;
    hl_vertex_directions(&oc, &W, dx, dy, &err);
    // hl_zone_directions() negates D0 when the area is negative, so this fallback gives D = 1 for
    // either sign of the area.
    if (err)
        return w.CAREA[oc] < 0 ? -1 : 1;
    // Reversing the incoming direction makes both arms point away from W. They split the plane
    // into two wedges, and the test asks which one holds the point.
    const float bx = -dx[0], by = -dy[0];
    const float tx = qx - w.SX[W], ty = qy - w.SY[W];
    const float bo = crossv(bx, by, dx[1], dy[1]);
    // Arms less than a right angle apart and almost parallel leave one wedge too thin to judge a
    // side.
    if (bx * dx[1] + by * dy[1] >= 0 && std::fabs(bo) <= 0.1f)
        return 2;
    const float bt = crossv(bx, by, tx, ty), ot = crossv(dx[1], dy[1], tx, ty);
    // On a left turn the left wedge is the narrow one, so both conditions must hold. Coming in
    // along (1,0) and leaving along (0,1), the point (-1,1) gives bt = -1 and ot = 1, hence -1. On
    // a right turn the right wedge is the narrow one and the test is mirrored.
    if (bo <= 0)
        return (bt < 0 && ot > 0) ? -1 : 1;
    return (bt > 0 && ot < 0) ? 1 : -1;
}

// Signs the boundary code of record j on side s by the keep rule.
void signCode(int j, int s, int oc, int D)
{
    HlWork &w = hl_work();
    const int wv = w.KEEPSIDE[s] * w.CSENSE[oc] * D;
    const int a = iabs(w.CCODE[s][j]);
    if (opens(a))
        w.CCODE[s][j] = wv == 1 ? -a : a;
    else
        w.CCODE[s][j] = wv == -1 ? -a : a;
}

// The test point between boundary record r and its neighbour rn along
// their contour, walking forwards (from a closing record) or backwards.
void testPoint(int r, int rn, int s, bool forwards, float &tx, float &ty)
{
    const HlWork &w = hl_work();
    const int c = w.CCONT[s][r];
    const int s1 = w.CSEG[s][r], s2 = w.CSEG[s][rn];
    const float rx = w.CX[s][r], ry = w.CY[s][r], nx = w.CX[s][rn], ny = w.CY[s][rn];
    const int count = segCount(c);
    int n = 0;
    // On a shared segment the step count alone is ambiguous: rn is either directly ahead (0 steps)
    // or behind, which means going round the whole contour.
    if (s1 == s2) {
        const bool ordered = forwards ? w.CPOS[s][rn] >= w.CPOS[s][r]
                                      : w.CPOS[s][rn] <= w.CPOS[s][r];
        n = ordered ? 0 : count;
    } else {
        for (int i = s1; i != s2 && n < count; i = forwards ? nextSeg(c, i) : prevSeg(c, i))
            ++n;
    }
    // Three or more steps are treated alike, since a vertex clear of both records' segments then
    // exists.
    n = std::min(n, 3);
    auto along = [&](int g, float ax, float ay, float bx, float by) {
        midpoint(ax, ay, bx, by, w.SRAD[g], w.STYP[g], tx, ty);
    };
    // midpoint() gets its ends in segment order, so a backward walk swaps the two records; the
    // signed radius of an arc depends on that order.
    if (n == 0) {
        if (forwards)
            along(s1, rx, ry, nx, ny);
        else
            along(s1, nx, ny, rx, ry);
        return;
    }
    // One vertex separates the records. If just one record is snapped onto it, the vertex would
    // coincide with that record, so the midpoint of the piece leading to the other record is used
    // instead.
    if (n == 1) {
        if (forwards) {
            const float px = w.SX[s2], py = w.SY[s2];
            const bool rs = snappedEnd(w.CSIT[s][r]), ns = snappedStart(w.CSIT[s][rn]);
            if (rs && !ns)
                along(s2, px, py, nx, ny);
            else if (ns && !rs)
                along(s1, rx, ry, px, py);
            else
                tx = px, ty = py;
        } else {
            const float px = w.SX[s1], py = w.SY[s1];
            const bool rs = snappedStart(w.CSIT[s][r]), ns = snappedEnd(w.CSIT[s][rn]);
            if (rs && !ns)
                along(s2, nx, ny, px, py);
            else if (ns && !rs)
                along(s1, px, py, rx, ry);
            else
                tx = px, ty = py;
        }
        return;
    }
    // Exactly one whole segment lies between the records, and its midpoint is away from both.
    if (n == 2) {
        const int g = forwards ? nextSeg(c, s1) : prevSeg(c, s1);
        const int e = nextSeg(c, g);
        along(g, w.SX[g], w.SY[g], w.SX[e], w.SY[e]);
        return;
    }
    const int v = forwards ? prevSeg(c, s2) : prevSeg(c, s1);
    tx = w.SX[v];
    ty = w.SY[v];
}

// The list entry next to k (forwards: the next whose opening record lies
// against oc; backwards: the previous whose closing record does), with its
// record; 0 when the contour's list has none.
int neighbour(int s, int k, int c, int oc, bool forwards, int &rec)
{
    const HlWork &w = hl_work();
    const int o = 3 - s;
    const int f = w.ZFIRST[c], l = w.ZLAST[c];
    rec = 0;
    if (f <= 0 || k < f || k > l)
        return 0;
    int q = k;
    for (int steps = 0; steps <= l - f; ++steps) {
        q = forwards ? (q < l ? q + 1 : f) : (q > f ? q - 1 : l);
        const int z = iabs(w.PL[s][q]);
        const int r = zoneRecord(z, forwards ? 1 : 2, s);
        if (r && w.CCONT[o][r] == oc) {
            rec = r;
            // Walking backwards can land on the second entry of an overlap pair. If the first
            // entry's closing record also lies against oc, that entry is returned instead.
            if (!forwards && w.PL[s][q] < 0 && w.FA[s][q] == 0 && w.FB[s][q] == 0 && q - 1 >= f) {
                const int r1 = zoneRecord(iabs(w.PL[s][q - 1]), 2, s);
                if (r1 && w.CCONT[o][r1] == oc) {
                    rec = r1;
                    return q - 1;
                }
            }
            return q;
        }
    }
    return 0;
}

// An open situation code has units digit 0, for example 20. Decided records hold a signed nonzero
// value such as -2 or 3 and fail the test.
bool undecided(int v)
{
    return v >= 0 && v % 10 == 0;
}

} // namespace

// Gives unit directions into (index 0) and out of (index 1) vertex v, in contour order. A segment
// shares its index with its start vertex. When err is 1, the directions must not be used.
int hl_vertex_directions(const int *cp, const int *vp, float *dx, float *dy, int *err)
{
    const HlWork &w = hl_work();
    const int c = *cp, v = *vp;
    *err = 0;
    dx[0] = dy[0] = dx[1] = dy[1] = 0;
    const float Vx = w.SX[v], Vy = w.SY[v];
    const int n = segCount(c);
    auto unit = [](float &x, float &y) {
        const float l = std::sqrt(x * x + y * y);
        if (l > 0) {
            x /= l;
            y /= l;
        }
    };
    // Incoming: back from v.
    bool found = false;
    for (int seg = prevSeg(c, v), steps = 0; steps < n; seg = prevSeg(c, seg), ++steps) {
        if (seg == v)
            break;
        // An arc gives its tangent whatever its length: the radius at the end point turned a
        // quarter left, reversed for a negative radius. With centre (0,0), end (1,0) and positive
        // radius this is (0,1).
        if (isArc(w.STYP[seg])) {
            const int e = nextSeg(c, seg);
            const float R = w.SRAD[seg];
            const float g = R < 0 ? -1.0f : 1.0f;
            dx[0] = g * -(w.SY[e] - w.SCY[seg]);
            dy[0] = g * (w.SX[e] - w.SCX[seg]);
            found = true;
            break;
        }
        // Straight pieces starting within 0.05 of v (0.0025 squared) are stepped over, as their
        // direction would be mostly rounding noise. Distance is measured from v itself, so a run
        // of tiny segments adds up.
        if (dist2(w.SX[seg], w.SY[seg], Vx, Vy) >= 0.0025f) {
            dx[0] = Vx - w.SX[seg];
            dy[0] = Vy - w.SY[seg];
            found = true;
            break;
        }
    }
    if (!found) {
        *err = 1;
        return 0;
    }
    found = false;
    // The same search forwards, starting with v's own segment; an arc here uses the tangent at its
    // start. Returning to v means nothing usable was found.
    for (int seg = v, steps = 0; steps < n; seg = nextSeg(c, seg), ++steps) {
        if (isArc(w.STYP[seg])) {
            const float g = w.SRAD[seg] < 0 ? -1.0f : 1.0f;
            dx[1] = g * -(w.SY[seg] - w.SCY[seg]);
            dy[1] = g * (w.SX[seg] - w.SCX[seg]);
            found = true;
            break;
        }
        const int q = nextSeg(c, seg);
        if (q == v)
            break;
        if (dist2(w.SX[q], w.SY[q], Vx, Vy) >= 0.0025f) {
            dx[1] = w.SX[q] - Vx;
            dy[1] = w.SY[q] - Vy;
            found = true;
            break;
        }
    }
    if (!found) {
        *err = 1;
        return 0;
    }
    unit(dx[0], dy[0]);
    unit(dx[1], dy[1]);
    return 0;
}

// Decides D, the side of the other contour on which the contour lies just beyond each zone
// boundary, then signs the code. Run it once, before hl_touch_directions(): it replaces the
// situation code in CSIT with a signed result, which a second run would misread as a fresh code.
int hl_zone_directions()
{
    HlWork &w = hl_work();
    for (int s = 1; s <= 2; ++s) {
        const int o = 3 - s;
        for (int j = 1; j <= w.NCUT; ++j) {
            const int code = w.CCODE[s][j];
            if (!opens(code) && !closes(code))
                continue;
            const int oc = w.CCONT[o][j];
            const int sit = w.CSIT[s][j];
            if (sit < 0)
                continue;
            // The tens digit h survives in the result, while the units digit l tells how the
            // record sits on segment S of the other contour. For example 23 gives h = 2 and l = 3,
            // the start vertex of S.
            const int h = sit / 10, l = sit % 10;
            const float qx = w.CX[s][j], qy = w.CY[s][j];
            const int S = w.CSEG[o][j];
            int D0 = 0;
            int vertex = 0;
            if (sit == 1)
                D0 = -1;
            else if (sit == 2)
                D0 = 1;
            else if (l == 0)
                continue;
            else if (l == 3)
                vertex = S;
            else if (l == 4)
                vertex = nextSeg(oc, S);
            else if (l == 1 || l == 2) {
                const int E = nextSeg(oc, S);
                const float Ax = w.SX[S], Ay = w.SY[S], Bx = w.SX[E], By = w.SY[E];
                // Below a length of 0.01 the segment has no reliable direction, and the division
                // by L further down needs a nonzero length.
                if (dist2(Ax, Ay, Bx, By) < 0.0001f) {
                    vertex = S;
                } else if (isArc(w.STYP[S])) {
                    const float R = w.SRAD[S], r = std::fabs(R), g = R < 0 ? -1.0f : 1.0f;
                    const float Cx = w.SCX[S], Cy = w.SCY[S];
                    const float ex = (Bx - Cx) / r, ey = (By - Cy) / r;
                    const float e2x = (Ax - Cx) / r, e2y = (Ay - Cy) / r;
                    const float tx = qx - Cx, ty = qy - Cy;
                    // Each cross product with a unit radius is the sideways distance from the
                    // arc's end or start radius, made positive along the arc by g. Within 0.05 of
                    // an end the single segment cannot tell the side, so the vertex with both its
                    // neighbours decides.
                    if (g * (ty * ex - tx * ey) > -0.05f)
                        vertex = E;
                    else if (g * (ty * e2x - tx * e2y) < 0.05f)
                        vertex = S;
                    else
                        D0 = g * (tx * tx + ty * ty - r * r) < 0 ? -1 : 1;
                } else {
                    const float L = std::sqrt(dist2(Ax, Ay, Bx, By));
                    const float ux = (Bx - Ax) / L, uy = (By - Ay) / L;
                    // Same rule for a line, with distances measured along it. Away from the ends
                    // the cross product decides: for a line from (0,0) to (10,0), the point (5,1)
                    // is on the left and gives -1.
                    if (ux * (Bx - qx) + uy * (By - qy) < 0.05f)
                        vertex = E;
                    else if (ux * (qx - Ax) + uy * (qy - Ay) < 0.05f)
                        vertex = S;
                    else
                        D0 = ux * (qy - Ay) - uy * (qx - Ax) > 0 ? -1 : 1;
                }
            } else {
                continue;
            }
            if (vertex) {
                D0 = vertexTest(oc, vertex, qx, qy);
                if (D0 == 2) {
                    // A units digit of 0 marks the record undecided for hl_touch_directions()
                    // while keeping h, so 23 becomes 20.
                    w.CSIT[s][j] = 10 * h;
                    continue;
                }
            }
            int D = D0;
            // Changes left or right of the running direction into a side that no longer depends on
            // which way the contour runs, to match what pointIn() returns in the touch pass.
            if (w.CAREA[oc] < 0)
                D = -D;
            // A zero h is replaced by 3, because the sign of D would be lost on zero. With h = 2
            // and D = -1 the record stores -2.
            w.CSIT[s][j] = (h == 0 ? 3 : h) * D;
            signCode(j, s, oc, D);
        }
    }
    return 0;
}

// Settles the records hl_zone_directions() left undecided, for zones opening with code 15, from
// what the contour does between this zone and its neighbour against the same other contour.
// Results are written at once, so later records can build on earlier ones.
int hl_touch_directions(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    if (w.NIDL <= 0)
        return 0;
    for (int s = 1; s <= 2; ++s) {
        const int o = 3 - s;
        for (int k = 1; k <= w.NIDL; ++k) {
            const int z = iabs(w.PL[s][k]);
            const int ro = zoneRecord(z, 1, s);
            if (!ro || iabs(w.CCODE[s][ro]) != 15)
                continue;
            for (int end = 1; end <= 2; ++end) {
                const int r = zoneRecord(z, end, s);
                if (!r || !undecided(w.CSIT[s][r]))
                    continue;
                const int c = w.CCONT[s][r], oc = w.CCONT[o][r];
                const int h = w.CSIT[s][r] / 10;
                // Two overlapping zones against the same contour leave no clear stretch between
                // them to judge from. Status 1 ends the pass at once, with the remaining records
                // still undecided.
                if (w.PL[s][k] < 0) {
                    const int partner = w.FA[s][k] == 1 ? k + 1 : k - 1;
                    if (partner >= 1 && partner <= w.NIDL) {
                        const int pr = zoneRecord(iabs(w.PL[s][partner]), 1, s);
                        if (pr && w.CCONT[o][pr] == oc) {
                            *status = 1;
                            return 0;
                        }
                    }
                }
                int rn = 0;
                // Beyond a closing record the contour runs on to the next zone; before an opening
                // record it comes from the previous one.
                const bool forwards = end == 2;
                const int kn = neighbour(s, k, c, oc, forwards, rn);
                int D;
                if (!kn || !rn) {
                    D = 1;
                } else if (w.PL[s][kn] < 0 || undecided(w.CSIT[s][rn])) {
                    float tx = 0, ty = 0;
                    testPoint(r, rn, s, forwards, tx, ty);
                    D = pointIn(tx, ty, oc);
                } else {
                    D = w.CSIT[s][rn] < 0 ? -1 : 1;
                }
                // Zero gives no side and would wipe out both h and the sign, so it counts as 1.
                if (D == 0)
                    D = 1;
                w.CSIT[s][r] = (h == 0 ? 3 : h) * D;
                signCode(r, s, oc, D);
            }
        }
    }
    return 0;
}

// Finds the side of the other contour on which the contour runs just before entry k opens,
// defaulting to 1. Unlike the touch pass, it hands on a 0 from pointIn(); both callers multiply by
// D, so 0 falls into their default choice.
int hl_side_before_zone(const int *sp, const int *kp, int *D)
{
    const HlWork &w = hl_work();
    const int s = *sp, k = *kp, o = 3 - s;
    *D = 1;
    if (k < 1 || k > w.NIDL)
        return 0;
    const int r = zoneRecord(iabs(w.PL[s][k]), 1, s);
    if (!r)
        return 0;
    const int c = w.CCONT[s][r], oc = w.CCONT[o][r];
    int rn = 0;
    const int kn = neighbour(s, k, c, oc, false, rn);
    if (!kn || !rn)
        return 0;
    if (w.PL[s][kn] > 0) {
        *D = w.CSIT[s][rn] < 0 ? -1 : 1;
        return 0;
    }
    float tx = 0, ty = 0;
    testPoint(r, rn, s, false, tx, ty);
    *D = pointIn(tx, ty, oc);
    return 0;
}

// Status 1 means the contour changes sides across the zone, 2 that it stays on one side and the
// zone is kept, 0 that the zone is ignored. It reads the signs set by signCode(), so the direction
// passes must come first.
int hl_zone_status()
{
    HlWork &w = hl_work();
    for (int z = 1; z <= w.ZONEMAX; ++z) {
        w.ZSTAT[z] = 0;
        const int p = w.POS[1][1][z];
        if (p < 1 || p > w.NCUT)
            continue;
        const int j = w.CORD[1][p];
        if (!opens(w.CCODE[1][j]) || w.CZONE[1][j] != z)
            continue;
        const int x = zoneRecord(z, 2, 1);
        const int e2 = zoneRecord(z, 1, 2);
        if (!x || !e2)
            continue;
        // Opening and closing codes are signed oppositely, so equal signs mean different sides.
        // With a sense factor of 1, D = 1 then -1 gives -10 and -11, product 110, status 1. D = 1
        // at both gives -10 and 11, so status 2 if side 2 agrees.
        const int prod = w.CCODE[1][j] * w.CCODE[1][x];
        if (prod >= 0)
            w.ZSTAT[z] = 1;
        else if (w.CCODE[1][j] < 0 && w.CCODE[2][e2] <= 0)
            w.ZSTAT[z] = 2;
    }
    return 0;
}

// Sets rel to 1 when a is an ancestor of b, 2 when b is an ancestor of a, and 0 when they are
// unrelated, equal or out of range. The step limit ends the climb even if the parent links form a
// loop.
int hl_contour_ancestry(const int *a, const int *b, int *rel)
{
    const HlWork &w = hl_work();
    *rel = 0;
    auto reaches = [&](int from, int to) {
        for (int p = w.CPARENT[from], steps = 0; p > 0 && p <= kHlContours && steps < kHlContours;
             p = w.CPARENT[p], ++steps)
            if (p == to)
                return true;
        return false;
    };
    if (*a < 1 || *b < 1 || *a > kHlContours || *b > kHlContours)
        return 0;
    if (reaches(*a, *b))
        *rel = 2;
    else if (reaches(*b, *a))
        *rel = 1;
    return 0;
}

// Tells whether more than 0.2 of one zone sticks out past the other. Mode 2 looks at zb beyond the
// closing of za; any other mode looks at za before the opening of zb.
int hl_zone_gap(const int *za, const int *zb, const int *sp, const int *mode, int *out)
{
    const HlWork &w = hl_work();
    const int s = *sp;
    *out = 0;
    if (*za < 1 || *za > kHlZones || *zb < 1 || *zb > kHlZones)
        return 0;
    const int ea = w.POS[s][1][*za], xa = w.POS[s][2][*za];
    const int eb = w.POS[s][1][*zb], xb = w.POS[s][2][*zb];
    float d = 0;
    if (*mode == 2) {
        // Positions are cyclic, so a zone may close at a lower position than it opens. With za
        // from 9 to 2, a closing at 10 or at 1 is inside. With za from 3 to 7 and zb closing at 9,
        // the distance from 7 to 9 is measured.
        const bool inside = ea <= xa ? (ea < xb && xb < xa) : (xb > ea || xb < xa);
        if (!inside) {
            hl_cut_distance(&xa, &xb, &s, &d);
            *out = d > 0.2f;
        }
    } else {
        const bool inside = eb <= xb ? (eb < ea && ea < xb) : (ea > eb || ea < xb);
        if (!inside) {
            hl_cut_distance(&ea, &eb, &s, &d);
            *out = d > 0.2f;
        }
    }
    return 0;
}

// Rewrites the zone's codes on both sides, code[0] for opening records and code[1] for closing
// ones, keeping each sign so that the keep decision survives.
int hl_set_zone_codes(const int *zp, const int *code, const int *clear)
{
    HlWork &w = hl_work();
    const int z = *zp;
    for (int s = 1; s <= 2; ++s)
        for (int k = 1; k <= 2; ++k) {
            const int r = zoneRecord(z, k, s);
            if (!r)
                continue;
            const int v = code[k - 1];
            w.CCODE[s][r] = w.CCODE[s][r] < 0 ? -v : v;
        }
    if (*clear && z >= 1 && z <= kHlZones)
        w.ZSTAT[z] = 0;
    return 0;
}

// Untangles entries k and k + 1 by handing out the positions they already occupy, so that all
// records of the chosen zone come before those of the other. With zones at 4, 8 and 6, 10, choice
// 1 gives 4, 6 and 8, 10.
int hl_reorder_overlap(const int *sp, const int *kp, const int *choice)
{
    HlWork &w = hl_work();
    const int s = *sp, k = *kp;
    if (k < 1 || k + 1 > w.NIDL)
        return 0;
    const int z1 = iabs(w.PL[s][k]), z2 = iabs(w.PL[s][k + 1]);
    const int first = *choice == 2 ? z2 : z1, second = *choice == 2 ? z1 : z2;
    struct Item {
        int zone, end, pos, rec;
    } items[6];
    int n = 0;
    for (int z : {first, second}) {
        const int ro = zoneRecord(z, 1, s);
        if (!ro)
            return 0;
        items[n++] = {z, 1, w.POS[s][1][z], ro};
        // A zone opening with code 10 also brings the opening record of zone z + 1, if that has a
        // position, and places it between its own opening and closing.
        if (iabs(w.CCODE[s][ro]) == 10 && z + 1 <= kHlZones && w.POS[s][1][z + 1] >= 1)
            items[n++] = {z + 1, 1, w.POS[s][1][z + 1], w.CORD[s][w.POS[s][1][z + 1]]};
        const int rc = zoneRecord(z, 2, s);
        if (!rc)
            return 0;
        items[n++] = {z, 2, w.POS[s][2][z], rc};
    }
    // Sorting starts at the first entry's opening and wraps round, so positions below start come
    // last. Items hold copies of the old positions and records, so the writes below cannot disturb
    // the sort.
    const int start = w.POS[s][1][z1];
    int pos[6];
    bool used[6] = {};
    for (int i = 0; i < n; ++i) {
        int best = -1;
        for (int q = 0; q < n; ++q)
            if (!used[q] && items[q].pos >= start && (best < 0 || items[q].pos < items[best].pos))
                best = q;
        if (best < 0)
            for (int q = 0; q < n; ++q)
                if (!used[q] && (best < 0 || items[q].pos < items[best].pos))
                    best = q;
        used[best] = true;
        pos[i] = items[best].pos;
    }
    for (int i = 0; i < n; ++i) {
        // CORD maps position to record and POS maps zone end to position; both must change
        // together to remain inverse.
        w.CORD[s][pos[i]] = items[i].rec;
        w.POS[s][items[i].end][items[i].zone] = pos[i];
    }
    return 0;
}

// Removes zones that are redundant, giving them codes 7 and 8 and status 0. It needs the results
// of hl_zone_status() and must precede hl_order_overlaps(), which skips pairs with a zero status.
int hl_drop_overlaps()
{
    HlWork &w = hl_work();
    const int codes[2] = {7, 8}, clear = 1;
    for (int s = 1; s <= 2; ++s) {
        const int o = 3 - s;
        const int c0 = s == 1 ? 1 : w.NC[1] + 1, c1 = s == 1 ? w.NC[1] : w.NC[2];
        for (int c = c0; c <= c1; ++c) {
            if (w.ZFIRST[c] <= 0)
                continue;
            // A negative CLINKS drops every zone on the contour, overlapping or not.
            if (w.CLINKS[c] < 0) {
                for (int k = w.ZFIRST[c]; k <= w.ZLAST[c]; ++k) {
                    const int z = iabs(w.PL[s][k]);
                    hl_set_zone_codes(&z, codes, &clear);
                }
                continue;
            }
            if (w.NOVL[s] <= 0)
                continue;
            for (int k = w.ZFIRST[c]; k <= w.ZLAST[c]; ++k) {
                if (w.PL[s][k] >= 0 || k + 1 > w.ZLAST[c])
                    continue;
                const int z1 = iabs(w.PL[s][k]), z2 = iabs(w.PL[s][k + 1]);
                const int kk = k;
                ++k;
                // A zone where the contour changes sides must stay, so the pair is left for
                // hl_order_overlaps().
                if (w.ZSTAT[z1] == 1 || w.ZSTAT[z2] == 1)
                    continue;
                const int r1 = zoneRecord(z1, 1, s), r2 = zoneRecord(z2, 1, s);
                if (!r1 || !r2)
                    continue;
                const int t1 = w.CSIT[s][r1], t2 = w.CSIT[s][r2];
                const int o1 = w.CCONT[o][r1], o2 = w.CCONT[o][r2];
                int z = 0;
                int rel = 0;
                hl_contour_ancestry(&o1, &o2, &rel);
                if (o1 == o2) {
                    if (t1 * t2 > 0)
                        continue;
                    int D = 1;
                    hl_side_before_zone(&s, &kk, &D);
                    // Against one contour with opposite signs, the zone whose opening agrees with
                    // the side before the pair is kept.
                    z = t1 * D > 0 ? z2 : z1;
                } else if (rel == 0) {
                    if (t1 * t2 > 0)
                        continue;
                    z = t1 < 0 ? z2 : z1;
                } else {
                    if (t1 * t2 < 0)
                        continue;
                    // With nested contours and equal signs one zone implies the other: on side 1
                    // the ancestor's zone is kept, on side -1 the descendant's. For rel = 1 and
                    // both signs positive, z2 is dropped.
                    z = ((t1 > 0 && rel == 1) || (t1 < 0 && rel == 2)) ? z2 : z1;
                }
                hl_set_zone_codes(&z, codes, &clear);
            }
        }
    }
    return 0;
}

// Decides which zone of each overlap pair comes first, records the rank in ZSTAT and reorders the
// cuts. The units digit stays the type, the tens digit holds the rank on side 1 and the hundreds
// digit the rank on side 2.
int hl_order_overlaps()
{
    HlWork &w = hl_work();
    for (int s = 1; s <= 2; ++s) {
        if (w.NOVL[s] <= 0)
            continue;
        const int o = 3 - s, weight = s == 1 ? 10 : 100;
        for (int k = 1; k + 1 <= w.NIDL; ++k) {
            if (w.PL[s][k] >= 0 || w.FA[s][k] != 1 || w.PL[s][k + 1] >= 0 || w.FA[s][k + 1] != 0)
                continue;
            const int z1 = iabs(w.PL[s][k]), z2 = iabs(w.PL[s][k + 1]);
            const int kk = k;
            ++k;
            if (w.ZSTAT[z1] <= 0 || w.ZSTAT[z2] <= 0)
                continue;
            const int t1 = w.ZSTAT[z1] % 10, t2 = w.ZSTAT[z2] % 10;
            const int r1 = zoneRecord(z1, 1, s), r2 = zoneRecord(z2, 1, s);
            if (!r1 || !r2)
                continue;
            const int q1 = w.CSIT[s][r1], q2 = w.CSIT[s][r2];
            const int o1 = w.CCONT[o][r1], o2 = w.CCONT[o][r2];
            int choice = 1;
            const int two = 2, one = 1;
            int g = 0;
            // When neither zone changes sides, z2 goes first only if z1 reaches more than 0.2 past
            // the closing of z2.
            if (t1 == 2 && t2 == 2) {
                hl_zone_gap(&z2, &z1, &s, &two, &g);
                if (g == 1)
                    choice = 2;
            } else if (o1 == o2) {
                if (t1 == 2 || t2 == 2) {
                    if ((t1 == 1 && q1 * q2 > 0) || (t2 == 1 && q1 * q2 < 0))
                        choice = 2;
                } else {
                    int D = 1;
                    hl_side_before_zone(&s, &kk, &D);
                    // The zone crossed first must open on the side the contour comes from; if z1
                    // does not, z2 goes first.
                    if (D * q1 < 0)
                        choice = 2;
                }
            } else {
                int rel = 0;
                hl_contour_ancestry(&o1, &o2, &rel);
                const bool any2 = t1 == 2 || t2 == 2;
                if (rel == 0) {
                    if (any2) {
                        if ((t1 == 1 && q1 > 0) || (t2 == 1 && q2 < 0))
                            choice = 2;
                    } else if (q1 > 0) {
                        choice = 2;
                    }
                } else if (any2) {
                    if (rel == 2 && ((t1 == 1 && q1 > 0) || (t2 == 1 && q2 > 0)))
                        choice = 2;
                    if (rel == 1 && ((t1 == 1 && q1 < 0) || (t2 == 1 && q2 < 0)))
                        choice = 2;
                } else if ((rel == 1 && q1 < 0) || (rel == 2 && q2 > 0)) {
                    choice = 2;
                }
            }
            // A zone of type 2 survives only if more than 0.2 of it shows outside the other:
            // before it when ranked first, after it when ranked second. Otherwise its status
            // becomes 0, which also makes the side 2 pass skip the pair.
            if (t1 == 2) {
                int keep = 0;
                if (choice == 1)
                    hl_zone_gap(&z1, &z2, &s, &one, &keep);
                else
                    hl_zone_gap(&z2, &z1, &s, &two, &keep);
                w.ZSTAT[z1] = keep ? w.ZSTAT[z1] + weight * choice : 0;
            } else {
                // With choice 2 on side 1, two zones of status 1 become 21 and 11.
                w.ZSTAT[z1] += weight * choice;
            }
            if (t2 == 2) {
                int keep = 0;
                if (choice == 1)
                    hl_zone_gap(&z1, &z2, &s, &two, &keep);
                else
                    hl_zone_gap(&z2, &z1, &s, &one, &keep);
                w.ZSTAT[z2] = keep ? w.ZSTAT[z2] + weight * (3 - choice) : 0;
            } else {
                w.ZSTAT[z2] += weight * (3 - choice);
            }
            // Must come last, because the gap tests above read the positions this call rearranges.
            hl_reorder_overlap(&s, &kk, &choice);
        }
    }
    return 0;
}
