// Output contours of a combination: the walk of a traced contour, boxes,
// nesting and writing order, the writer of ZR points and the removal of
// flat points.
#include "hlinternal.h"

#include <algorithm>

using namespace hl;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Short stays on one segment from r to b. ShortStraight joins r and b by a line and ignores the
// contour between them. Around runs over the segment ends and stops when it first reaches b's
// segment, while AroundTwice passes that segment once in full and stops at the second arrival.
enum PieceKind { Short, ShortStraight, Around, AroundTwice };

// One step of the walk of a traced contour: record a on the old side, the
// record r where the contour follows side s away from a's zone, the next
// record b and the kind of the piece from r to b.
struct WalkStep {
    // sold is the side of a and s = 3 - sold the other one. c, g and d belong to r on side s: its
    // contour, its segment and the travel direction, 1 with rising segments and -1 against them.
    // gb is b's segment on side s.
    int a, sold, s, r, c, g, d, b, gb, kind;
};

// Picks the POS row in which a zone's record is looked up on the other side. Code 32 gives row 2
// here, whereas the tests further down give row 2 to codes above 32, so the two are not
// interchangeable.
int rowOf(int code)
{
    const int a = iabs(code);
    return (a == 32 || a == 34) ? 2 : 1;
}

// Built contours lie one after another in RLIST and REND holds the last index of each, so the
// range starts one past the previous end: REND[1] = 4 and REND[2] = 10 give 5..10 for k = 2.
// Numbers above NRC are refused because REND holds a contour number for them, not an index.
bool builtRange(int k, int &f, int &l)
{
    const HlWork &w = hl_work();
    if (k < 1 || k > w.NRC)
        return false;
    f = k == 1 ? 1 : w.REND[k - 1] + 1;
    l = w.REND[k];
    return f >= 1 && l >= f && l <= kHlCuts;
}

// The step at RLIST position p (side sold before it); false when the
// records do not hold together.
bool stepAt(int p, int f, int l, int sold, WalkStep &st)
{
    const HlWork &w = hl_work();
    st.a = w.RLIST[p];
    st.sold = sold;
    if (st.a < 1 || st.a > w.NCUT)
        return false;
    // The zone of a, read on the old side, leads to the record where the path continues on the
    // other side. Code and zone must therefore be taken with sold, and everything from r onwards
    // with s.
    const int kk = rowOf(w.CCODE[sold][st.a]);
    const int z = w.CZONE[sold][st.a];
    st.s = 3 - sold;
    const int s = st.s;
    st.r = zoneRecord(z, kk, s);
    if (!st.r)
        return false;
    st.c = w.CCONT[s][st.r];
    st.g = w.CSEG[s][st.r];
    st.d = w.CCODE[s][st.r] < 0 ? -1 : 1;
    // The last record is followed by the first, which closes the contour. b must lie on the same
    // contour of side s as r, since otherwise no walk along c could reach it.
    st.b = w.RLIST[p < l ? p + 1 : f];
    if (st.b < 1 || st.b > w.NCUT || w.CCONT[s][st.b] != st.c)
        return false;
    st.gb = w.CSEG[s][st.b];
    int o = 0;
    if (st.gb == st.g) {
        // Without overlaps on this side the stored order decides: b behind r in travel direction
        // means going round the whole contour. With d = -1, pr = 3 and pb = 5 the product is -2,
        // so the piece is Around.
        if (w.NOVL[s] < 1) {
            const int kb = iabs(w.CCODE[s][st.b]) > 32 ? 2 : 1;
            const int pb = w.POS[s][kb][w.CZONE[s][st.b]];
            const int pr = w.POS[s][kk][z];
            st.kind = st.d * (pb - pr) < 0 ? Around : Short;
        } else {
            // The result of hl_cut_order has to be read by mode. For one shared segment (mode 0) 2
            // means once around, while for two different segments (mode 1) 0 means once around and
            // 2 means twice.
            const int mode = 0;
            hl_cut_order(&st.r, &st.b, &s, &mode, &o);
            st.kind = o == 2 ? Around : o == 1 ? ShortStraight : Short;
        }
    } else if (w.NOVL[s] < 1) {
        st.kind = Around;
    } else {
        const int mode = 1;
        hl_cut_order(&st.r, &st.b, &s, &mode, &o);
        st.kind = o == 0 ? Around : o == 2 ? AroundTwice : ShortStraight;
    }
    return true;
}

int stepSeg(const WalkStep &st, int i)
{
    return st.d > 0 ? nextSeg(st.c, i) : prevSeg(st.c, i);
}

// A part of a walk in travel order: from P to Q, an arc of travel radius
// R about C when arc.
struct Part {
    // A positive R turns counterclockwise and a negative one clockwise, so walking a segment
    // backwards needs its radius negated as well as its ends swapped. For a straight part R and
    // the centre carry no meaning.
    float px, py, qx, qy, R, cx, cy;
    bool arc;
};

// Every part of the piece of step st, with the jump from a when jumps.
template <class F> bool pieceParts(const WalkStep &st, bool jumps, F &&emit)
{
    // Parts go to emit while the walk is still running, so a false result can come after some
    // parts have already been handed over. Callers decide whether such a partial result counts.
    const HlWork &w = hl_work();
    const int s = st.s;
    const float rx = w.CX[s][st.r], ry = w.CY[s][st.r];
    const float bx = w.CX[s][st.b], by = w.CY[s][st.b];
    if (jumps)
        emit(Part{w.CX[st.sold][st.a], w.CY[st.sold][st.a], rx, ry, 0, 0, 0, false});
    auto seg = [&](int g, float ax, float ay, float qx, float qy, float sign) {
        emit(Part{ax, ay, qx, qy, sign * w.SRAD[g], w.SCX[g], w.SCY[g], isArc(w.STYP[g])});
    };
    if (st.kind == ShortStraight) {
        emit(Part{rx, ry, bx, by, 0, 0, 0, false});
        return true;
    }
    if (st.kind == Short) {
        seg(st.g, rx, ry, bx, by, float(st.d));
        return true;
    }
    const int c = st.c, g = st.g, gb = st.gb;
    // The first part covers the rest of r's segment. Segment g runs from vertex g to the next
    // start, so forward travel leaves it at the next start and backward travel at its own.
    if (st.d > 0) {
        const int e = nextSeg(c, g);
        seg(g, rx, ry, w.SX[e], w.SY[e], 1);
    } else {
        seg(g, rx, ry, w.SX[g], w.SY[g], -1);
    }
    const int n = segCount(c);
    int arrivals = 0;
    // The walk begins one segment past g. When gb equals g it therefore runs round the whole
    // contour before it stops.
    int i = stepSeg(st, g);
    for (int steps = 0;; ++steps) {
        // Two full rounds are the most that AroundTwice needs, so a longer walk means that gb is
        // not on this contour. The limit keeps such records from looping without end.
        if (steps > 2 * n + 2)
            return false;
        // On the first arrival AroundTwice just notes it and falls through, so gb is emitted once
        // as a whole segment before the second arrival ends the loop.
        if (i == gb) {
            if (st.kind != AroundTwice || arrivals == 1)
                break;
            arrivals = 1;
        }
        const int e = nextSeg(c, i);
        if (st.d > 0)
            seg(i, w.SX[i], w.SY[i], w.SX[e], w.SY[e], 1);
        else
            seg(i, w.SX[e], w.SY[e], w.SX[i], w.SY[i], -1);
        i = stepSeg(st, i);
    }
    if (st.d > 0) {
        seg(gb, w.SX[gb], w.SY[gb], bx, by, 1);
    } else {
        const int e = nextSeg(c, gb);
        seg(gb, w.SX[e], w.SY[e], bx, by, -1);
    }
    return true;
}

// Walks every step of built contour k.
template <class F> bool walkBuilt(int k, F &&onStep)
{
    int f, l;
    if (!builtRange(k, f, l))
        return false;
    // The first record of a built contour is taken on side 1, and each step hands its new side to
    // the next one. hl_result_testpoint and the opening point in hl_write_result rely on the same
    // start side.
    int s = 1;
    for (int p = f; p <= l; ++p) {
        WalkStep st;
        if (!stepAt(p, f, l, s, st))
            return false;
        if (!onStep(st))
            return false;
        s = st.s;
    }
    return true;
}

// The limits start inverted so that the first point added sets all four. If nothing is added, the
// box stays inverted and cannot enclose another one.
struct Box {
    float xmin = 1e20f, xmax = -1e20f, ymin = 1e20f, ymax = -1e20f;
    void add(float x, float y)
    {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
};

void addPart(Box &b, const Part &p)
{
    b.add(p.px, p.py);
    b.add(p.qx, p.qy);
    if (!p.arc)
        return;
    // The ends alone miss the bulge of an arc. If they lie on different sides of the vertical
    // through the centre, the arc passes the top or the bottom of its circle: counterclockwise
    // from the right it is the top. With centre (0,0), R = 5 and ends (5,0) and (-3,4), y = 5 is
    // added.
    const float R = std::fabs(p.R);
    const bool ccw = p.R > 0;
    const bool sRight = p.px >= p.cx, eRight = p.qx >= p.cx;
    if (sRight != eRight) {
        if (sRight == ccw)
            b.add(p.px, p.cy + R);
        else
            b.add(p.px, p.cy - R);
    }
    // The same test across the horizontal through the centre: counterclockwise from above passes
    // the leftmost point. An arc whose ends share a side in both tests adds nothing, so arcs are
    // taken to span no more than half a circle.
    const bool sAbove = p.py >= p.cy, eAbove = p.qy >= p.cy;
    if (sAbove != eAbove) {
        if (sAbove == ccw)
            b.add(p.cx - R, p.py);
        else
            b.add(p.cx + R, p.py);
    }
}

// Output numbers 1..NRC are contours built from RLIST; those above NRC are operand contours taken
// over whole, with their contour number in REND.
bool kept(int k)
{
    return k > hl_work().NRC;
}

} // namespace

// Tells whether zones z1 and z2 are direct neighbours in the PL list of side s. The first entry
// equal to -z1 decides. If its FA is 0, -z2 just before it gives 2; otherwise -z2 just after it
// with FA 0 gives 1. Everything else gives 0, meaning no known order.
int hl_pair_order(const int *z1, const int *z2, const int *sp, int *result)
{
    const HlWork &w = hl_work();
    const int s = *sp;
    *result = 0;
    for (int i = 1; i <= w.NIDL; ++i) {
        if (w.PL[s][i] != -*z1)
            continue;
        if (w.FA[s][i] == 0)
            *result = (i - 1 >= 1 && w.PL[s][i - 1] == -*z2) ? 2 : 0;
        else
            *result = (i + 1 <= w.NIDL && w.PL[s][i + 1] == -*z2 && w.FA[s][i + 1] == 0) ? 1 : 0;
        return 0;
    }
    return 0;
}

// Decides how records a and b follow each other where zones may overlap, so that stored order,
// segment numbers and distances can disagree. Mode 0 is for records on one segment and mode 1 for
// different segments. The answer goes to result and the return value is constantly 0.
int hl_cut_order(const int *ap, const int *bp, const int *sp, const int *mode, int *result)
{
    const HlWork &w = hl_work();
    const int a = *ap, b = *bp, s = *sp;
    *result = 0;
    const int ca = iabs(w.CCODE[s][a]), cb = iabs(w.CCODE[s][b]);
    const int da = w.CCODE[s][a] <= 0 ? -1 : 1;
    const int ka = ca > 32 ? 2 : 1, kb = cb > 32 ? 2 : 1;
    bool general = false;
    if (*mode == 0) {
        // A record of code 30 is compared under the zone number before its own. A code 30 record
        // of zone 5 and another record of zone 4 thus count as one zone and go on to the
        // comparison of positions.
        const int za = w.CZONE[s][a] - (ca == 30 ? 1 : 0);
        const int zb = w.CZONE[s][b] - (cb == 30 ? 1 : 0);
        bool step3 = true;
        if (za != zb) {
            int q = 0;
            hl_pair_order(&za, &zb, &s, &q);
            // Zones without a neighbour relation are ordered by distance along the segment alone.
            // With da = 1 and CPOS 7 for a and 3 for b, b lies behind and the result is 2.
            if (q == 0) {
                *result = (w.CPOS[s][b] - w.CPOS[s][a]) * float(da) < 0 ? 2 : 0;
                return 0;
            }
            if (ca != 30 && cb != 30) {
                general = true;
                step3 = false;
            }
        }
        if (step3) {
            // The stored order takes precedence over the distance. If it puts b ahead while the
            // distance puts it slightly behind, say CPOS 12.0 for a and 11.9 for b, the result is
            // 1 and the piece becomes a straight join instead of a trip round the contour.
            const int pa = w.POS[s][ka][w.CZONE[s][a]], pb = w.POS[s][kb][w.CZONE[s][b]];
            if (da * (pb - pa) < 1)
                *result = 2;
            else if ((w.CPOS[s][b] - w.CPOS[s][a]) * float(da) < 0)
                *result = 1;
            return 0;
        }
    } else {
        if (ca == 30 || cb == 30)
            return 0;
        general = true;
    }
    if (!general)
        return 0;
    const int za = w.CZONE[s][a], zb = w.CZONE[s][b];
    if (za == zb)
        return 0;
    // For both zones, e and x are the positions of the row 1 and row 2 records, and ge and gx
    // their segments. A zone wraps when it runs over the contour's start: its row 2 record lies on
    // a lower segment, or on the same one at least 0.05 further back.
    int e[2], x[2], ge[2], gx[2];
    bool wraps[2];
    const int zs[2] = {za, zb};
    for (int t = 0; t < 2; ++t) {
        e[t] = w.POS[s][1][zs[t]];
        x[t] = w.POS[s][2][zs[t]];
        const int re = recordAt(e[t], s), rx = recordAt(x[t], s);
        if (!re || !rx)
            return 0;
        ge[t] = w.CSEG[s][re];
        gx[t] = w.CSEG[s][rx];
        wraps[t] = gx[t] < ge[t] || (gx[t] == ge[t] && w.CPOS[s][rx] <= w.CPOS[s][re] - 0.05f);
    }
    // Both zones wrap, so both row 2 segments are lifted past the larger row 1 segment: ge = {9,
    // 8} and gx = {1, 2} give gx = {10, 11}. The zone whose row 2 position is not the larger has
    // both its positions moved up by the other's row 2 position.
    if (wraps[0] && wraps[1]) {
        const int m = std::max(ge[0], ge[1]);
        gx[0] += m;
        gx[1] += m;
        if (x[0] < x[1]) {
            e[0] += x[1];
            x[0] += x[1];
        } else {
            const int add = x[0];
            e[1] += add;
            x[1] += add;
        }
    } else {
        // At most one zone wraps here, and i is that one, or 0 if neither does. The lifting below
        // depends on which zone comes first, so zones that are not neighbours leave the result at
        // 0.
        const int i = wraps[1] ? 1 : 0, j = 1 - i;
        int q = 0;
        hl_pair_order(&zs[i], &zs[j], &s, &q);
        if (q == 0)
            return 0;
        if (wraps[i]) {
            if (q == 1) {
                const int add = ge[i];
                gx[i] += add;
                ge[j] += add;
                gx[j] += add;
                // big is fixed before the loop changes the values it came from. With e = {10, 2}
                // and x = {1, 4} all values below 10 rise by 10, giving e = {10, 12} and x = {11,
                // 14}, a rising order across the contour's start.
                const int big = std::max(e[0], e[1]);
                for (int *v : {&e[0], &e[1], &x[0], &x[1]})
                    if (*v < big)
                        *v += big;
            } else {
                gx[i] += gx[j];
                const int t = e[0] < e[1] ? 1 : 0;
                x[t] += e[t];
            }
        }
    }
    // dp is the step from a to b in stored order and dg the step in segments. If they agree in
    // sign the result stays 0, the plain walk. With dg = -1, dp = 2 and da = 1 they disagree and b
    // is ahead in travel, which gives 1; b behind gives 2.
    const int dg = (kb == 1 ? ge[1] : gx[1]) - (ka == 1 ? ge[0] : gx[0]);
    const int dp = (kb == 1 ? e[1] : x[1]) - (ka == 1 ? e[0] : x[0]);
    if (dp * dg < 1) {
        if (dp * da > 0)
            *result = 1;
        else if (dp * da < 0)
            *result = 2;
    }
    return 0;
}

// Gives the signed angle under which the point sees the segment from its first to its second end,
// positive counterclockwise. Summed over a closed contour these angles tell inside from outside,
// so an arc must count with its real sweep and not that of its chord.
int hl_segment_angle(const float *x1, const float *y1, const float *x2, const float *y2,
                     const float *radius, const float *cx, const float *cy, const int *kind,
                     const float *px, const float *py, float *angle)
{
    const float ux = *x1 - *px, uy = *y1 - *py, vx = *x2 - *px, vy = *y2 - *py;
    const float e = ux * vy - uy * vx, c = ux * vx + uy * vy;
    float a;
    // A dot product near 0 would make the quotient overflow, so the angle is set to a quarter
    // turn. A point on one of the ends makes both products 0 and gets plus a quarter turn.
    if (std::fabs(c) <= 1e-6f * std::fabs(e)) {
        a = e < 0 ? -kPi / 2 : kPi / 2;
    } else {
        // atan covers just the half plane ahead, so a negative dot product needs a half turn added
        // towards the other sign. e = 1 and c = -1 give -pi/4 first and then 3pi/4.
        a = std::atan(e / c);
        if (c < 0)
            a -= a < 0 ? -kPi : kPi;
    }
    if (isArc(*kind)) {
        // Within the circle the point may lie between chord and arc, where the chord's angle is a
        // full turn off. For the arc from (3,-4) to (3,4) about (0,0) with R = 5, the point (4,0)
        // gets -2.65 from the chord and 3.63 after the correction.
        const float qx = *px - *cx, qy = *py - *cy;
        if (qx * qx + qy * qy < *radius * *radius) {
            const float tx = *x2 - *x1, ty = *y2 - *y1, t2 = tx * tx + ty * ty;
            const float wv = ux * ty - uy * tx;
            if (t2 >= 0.0001f) {
                // Closer than 0.01 to the chord the sign of wv is not reliable, so the half turn
                // takes its sign from the radius. A chord shorter than 0.01 has no usable
                // direction and skips the correction.
                if (wv * wv / t2 < 0.0001f)
                    a = *radius < 0 ? -kPi : kPi;
                else if (wv * *radius <= 0)
                    a -= a < 0 ? -2 * kPi : 2 * kPi;
            }
        }
    }
    *angle = a;
    return 0;
}

// Adds up the angles of all parts as seen from the point: about a full turn either way if the
// contour surrounds it and about 0 if not, hence the limit of pi. The answer is -1 inside and 1
// outside. Records that do not hold together also give 1.
int hl_inside_result(const float *x, const float *y, const int *k, int *answer)
{
    *answer = 1;
    double sum = 0;
    auto add = [&](const Part &p) {
        const int kind = p.arc ? 1 : 0;
        float a = 0;
        hl_segment_angle(&p.px, &p.py, &p.qx, &p.qy, &p.R, &p.cx, &p.cy, &kind, x, y, &a);
        sum += a;
    };
    // The jumps between the two sides are included here because the sum reaches whole turns only
    // on a closed path.
    if (!walkBuilt(*k, [&](const WalkStep &st) { return pieceParts(st, true, add); }))
        return 0;
    *answer = std::fabs(sum) > kPi ? -1 : 1;
    return 0;
}

int hl_result_boxes()
{
    HlWork &w = hl_work();
    for (int k = 1; k <= w.NOUT; ++k) {
        Box b;
        if (kept(k)) {
            const int c = w.REND[k];
            // The braces fill Box in the order of its fields, so that order must stay xmin, xmax,
            // ymin, ymax.
            b = {w.BXMIN[c], w.BXMAX[c], w.BYMIN[c], w.BYMAX[c]};
        } else {
            walkBuilt(k, [&](const WalkStep &st) {
                return pieceParts(st, false, [&](const Part &p) { addPart(b, p); });
            });
        }
        w.RBXMIN[k] = b.xmin;
        w.RBXMAX[k] = b.xmax;
        w.RBYMIN[k] = b.ymin;
        w.RBYMAX[k] = b.ymax;
    }
    return 0;
}

// Supplies a point on contour k for the nesting test, taken from the middle of a piece and not
// from a vertex. It stays (0,0) if k is out of range or its records fail.
int hl_result_testpoint(const int *kp, float *x, float *y)
{
    const HlWork &w = hl_work();
    const int k = *kp;
    *x = *y = 0;
    if (k < 1 || k > w.NOUT)
        return 0;
    if (kept(k)) {
        const int c = w.REND[k];
        const int i = w.KEND[c] - 1 >= firstSeg(c) ? w.KEND[c] - 1 : w.KEND[c];
        const int e = nextSeg(c, i);
        midpoint(w.SX[i], w.SY[i], w.SX[e], w.SY[e], w.SRAD[i], w.STYP[i], *x, *y);
        return 0;
    }
    int f, l;
    if (!builtRange(k, f, l))
        return 0;
    WalkStep st;
    if (!stepAt(f, f, l, 1, st))
        return 0;
    const int s = st.s;
    const float rx = w.CX[s][st.r], ry = w.CY[s][st.r];
    // If the first piece stays on one segment, the middle between r and b is used. Otherwise it is
    // the middle between r and the end at which travel leaves r's segment.
    if (st.gb == st.g && (st.kind == Short || st.kind == ShortStraight)) {
        const int kind = st.kind == ShortStraight ? 0 : w.STYP[st.g];
        midpoint(rx, ry, w.CX[s][st.b], w.CY[s][st.b], float(st.d) * w.SRAD[st.g], kind, *x, *y);
        return 0;
    }
    const int e = st.d > 0 ? nextSeg(st.c, st.g) : st.g;
    midpoint(rx, ry, w.SX[e], w.SY[e], float(st.d) * w.SRAD[st.g], w.STYP[st.g], *x, *y);
    return 0;
}

// Finds the enclosers of each contour, then its parent, then the order in ROUT that
// hl_write_result follows. It reads the boxes, so hl_result_boxes must have run before. Status 1
// means that a contour has more than kHlEnclosers enclosers, and then ROUT is not filled.
int hl_output_order(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    const int n = w.NOUT;
    auto enclose = [&](int k, int j, int &cnt) {
        if (cnt >= kHlEnclosers)
            return false;
        w.CENCL[k][++cnt] = j;
        return true;
    };
    for (int k = 1; k <= n; ++k) {
        int cnt = 0;
        w.RPARENT[k] = 0;
        // k's box is shrunk by 1 on each side, so that small differences on a shared edge do not
        // rule out an encloser. A box 0..100 still passes against 0.5..99.5, because 99 <= 99.5
        // and 0.5 <= 1. The box test comes first because walking a contour costs far more.
        const float xmax = w.RBXMAX[k] - 1, xmin = w.RBXMIN[k] + 1;
        const float ymax = w.RBYMAX[k] - 1, ymin = w.RBYMIN[k] + 1;
        float qx, qy;
        hl_result_testpoint(&k, &qx, &qy);
        for (int j = 1; j <= n; ++j) {
            if (j == k || (kept(k) && kept(j)))
                continue;
            if (!(xmax <= w.RBXMAX[j] && w.RBXMIN[j] <= xmin && ymax <= w.RBYMAX[j]
                  && w.RBYMIN[j] <= ymin))
                continue;
            int ans = 1;
            if (kept(j))
                ans = pointIn(qx, qy, w.REND[j]);
            else
                hl_inside_result(&qx, &qy, &j, &ans);
            if (ans != 1 && !enclose(k, j, cnt)) {
                *status = 1;
                return 0;
            }
        }
        if (kept(k)) {
            const int c = w.REND[k];
            // Two kept contours were skipped in the geometric test; their nesting comes from the
            // operand links instead. Both chains go upwards through CPARENT, the step limit ends a
            // circular chain, and the duplicate check is needed because the chains can meet.
            for (int start : {w.CPARENT[c], w.CREF[c]}) {
                for (int a = start, steps = 0; a > 0 && a <= kHlContours && steps < kHlContours;
                     a = w.CPARENT[a], ++steps) {
                    for (int j = w.NRC + 1; j <= n; ++j)
                        if (w.REND[j] == a) {
                            bool dup = false;
                            for (int q = 1; q <= cnt && !dup; ++q)
                                dup = w.CENCL[k][q] == j;
                            if (!dup && !enclose(k, j, cnt)) {
                                *status = 1;
                                return 0;
                            }
                            break;
                        }
                }
            }
        }
        w.RNEST[k] = cnt;
    }
    for (int k = 1; k <= n; ++k) {
        if (w.RNEST[k] <= 0)
            continue;
        for (int q = 1; q <= w.RNEST[k]; ++q) {
            const int j = w.CENCL[k][q];
            // The direct parent is at most one level above. A contour of depth 2 with enclosers of
            // depth 0 and 1 rejects the first, as 0 < 1, and takes the second.
            if (w.RNEST[j] >= w.RNEST[k] - 1) {
                w.RPARENT[k] = j;
                break;
            }
        }
    }
    bool placed[kHlContours + 1] = {};
    int out = 0;
    auto put = [&](int e) {
        if (!placed[e]) {
            placed[e] = true;
            w.ROUT[++out] = e;
        }
    };
    // The family of t is t itself and each contour that lists t as an encloser.
    auto member = [&](int e, int t) {
        if (e == t)
            return true;
        for (int q = 1; q <= w.RNEST[e]; ++q)
            if (w.CENCL[e][q] == t)
                return true;
        return false;
    };
    for (int t = 1; t <= n; ++t) {
        if (w.RNEST[t] != 0 || placed[t])
            continue;
        int m = 0;
        for (int e = 1; e <= n; ++e)
            if (member(e, t))
                m = std::max(m, w.RNEST[e]);
        if (m < 2) {
            put(t);
            for (int e = 1; e <= n; ++e)
                if (e != t && member(e, t))
                    put(e);
            continue;
        }
        // Even depths go out from the deepest to 0, each followed at once by its direct children,
        // which have the odd depths. Nested depths 0, 1, 2, 3 give m = 2 and the order 2, 3, 0, 1.
        if (m % 2)
            --m;
        for (int v = m; v >= 0; v -= 2)
            for (int e = 1; e <= n; ++e) {
                if (!member(e, t) || w.RNEST[e] != v)
                    continue;
                put(e);
                for (int h = 1; h <= n; ++h)
                    if (member(h, t) && w.RPARENT[h] == e)
                        put(h);
            }
    }
    // Contours that the family rule does not reach (inconsistent nesting)
    // are still written, after the others.
    for (int k = 1; k <= n; ++k)
        put(k);
    return 0;
}

int hl_put_point(const int *capacity, int *count, int16_t *types, float *x, float *y,
                 const int *type, const float *px, const float *py, int *ix, int *iy,
                 int *status)
{
    // count is raised before the check, so a full array leaves it at capacity + 1, whereas a point
    // out of range takes it back. On either failure ix and iy stay unset, and callers must look at
    // status before using them.
    ++*count;
    if (*count > *capacity) {
        *status = 1;
        return 0;
    }
    const float rx = std::round(*px), ry = std::round(*py);
    // A point the geometry threw far off (a near-straight arc's centre
    // side) fails the writing rather than the conversion to int.
    if (!(std::fabs(rx) <= 2 * kHlCoordinateLimit && std::fabs(ry) <= 2 * kHlCoordinateLimit)) {
        --*count;
        *status = 1;
        return 0;
    }
    types[*count - 1] = int16_t(*type);
    x[*count - 1] = rx;
    y[*count - 1] = ry;
    *ix = int(rx);
    *iy = int(ry);
    return 0;
}

int hl_arc_point(const float *px, const float *py, const float *radius, const float *cx,
                 const float *cy, const float *distance, float *qx, float *qy)
{
    const float R = *radius;
    // c is the sine of half the turning angle, since distance is a chord of the circle. With R =
    // 100 and distance 100, c = 0.5 and cs = 0.5, a turn of 60 degrees. The radius must not be 0
    // and the distance must not exceed the diameter; a negative R turns clockwise.
    const float c = *distance / (2 * std::fabs(R));
    const float cs = 1 - 2 * c * c;
    const float q = 4 * (c * c - c * c * c * c);
    float sn = 0;
    if (q >= 1e-36f)
        sn = 2 * c * std::sqrt(std::max(0.0f, 1 - c * c));
    if (R < 0)
        sn = -sn;
    const float vx = *px - *cx, vy = *py - *cy;
    *qx = *cx + vx * cs - vy * sn;
    *qy = *cy + vx * sn + vy * cs;
    return 0;
}

namespace {

// The longest chord between the curve points written on a cut curve run.
constexpr float kOpenArcPiece = 800.0f;

// The writer's state: the caller's arrays and the last recorded point.
struct Writer {
    int capacity, *count;
    int16_t *types;
    float *x, *y;
    int status = 0;
    int lx = 0, ly = 0;
    bool hasLast = false;

    // Once status is set all further points are dropped, so callers need not check after each
    // call. With record false the point is written but not remembered, and the next corner is
    // still compared with the last recorded one.
    bool put(int type, float px, float py, bool record)
    {
        if (status)
            return false;
        int ix, iy;
        hl_put_point(&capacity, count, types, x, y, &type, &px, &py, &ix, &iy, &status);
        if (status)
            return false;
        if (record) {
            lx = ix;
            ly = iy;
            hasLast = true;
        }
        return true;
    }
    bool differs(float px, float py) const
    {
        // Compares rounded coordinates, as these are what was written; two cuts that round to the
        // same point thus yield one corner.
        return !hasLast || int(std::round(px)) != lx || int(std::round(py)) != ly;
    }
    bool differsBy(float px, float py, float d2) const
    {
        const float dx = px - float(lx), dy = py - float(ly);
        return !hasLast || dx * dx + dy * dy >= d2;
    }
    void corner(float px, float py)
    {
        if (differs(px, py))
            put(13, px, py, true);
    }
};

void writeKept(Writer &wr, int c)
{
    HlWork &w = hl_work();
    const int f = firstSeg(c), l = w.KEND[c];
    // The start is written as type 12 and the closing copy carries its own type t, which
    // hl_drop_flat reads at the end of the contour. SPT[f] keeps the 12 afterwards, so t must be
    // saved first.
    const int t = w.SPT[f];
    w.SPT[f] = 12;
    for (int j = f; j <= l; ++j)
        if (w.SPT[j] != 0)
            wr.put(w.SPT[j], w.SX[j], w.SY[j], true);
    wr.put(t, w.SX[f], w.SY[f], true);
}

// Curve points that split the arc from P to Q (travel radius R about C)
// into equal parts of chords up to kOpenArcPiece; none on a shorter arc.
void splitArc(Writer &wr, float px, float py, float qx, float qy, float R, float cx, float cy,
              bool record)
{
    const float chord = std::sqrt(dist2(px, py, qx, qy)), ar = std::fabs(R);
    // A chord as long as the diameter or longer would leave the range of asin, so such an arc is
    // not split.
    if (chord <= kOpenArcPiece || !(ar > 0) || chord >= 2 * ar)
        return;
    const float half = std::asin(chord / (2 * ar));
    const int parts = std::min(64, int(std::ceil(chord / kOpenArcPiece)));
    // Each point is measured from P, so errors do not add up. A chord of 2000 at radius 2000 has
    // half = 30 degrees and 3 parts, with points at chords 4000 sin 10 = 695 and 4000 sin 20 =
    // 1368.
    for (int k = 1; k < parts; ++k) {
        float part = 2 * ar * std::sin(half * float(k) / float(parts)), ax, ay;
        hl_arc_point(&px, &py, &R, &cx, &cy, &part, &ax, &ay);
        wr.put(14, ax, ay, record);
    }
}

// The curve points of an arc piece from P to Q of travel radius R about C
// (chord d2 squared): none below 50, its middle up to 200, else two, and
// on a long arc those that split it as well.
void arcPoints(Writer &wr, float px, float py, float qx, float qy, float R, float cx, float cy,
               float d2)
{
    // The limit is 200 squared. One point sits 50 from each end, the far one found by travelling
    // back from Q with the radius negated. The lower limit of 50 is checked by the callers; below
    // 200 this function writes the middle whatever the length.
    if (d2 > 40000) {
        const float fifty = 50, mR = -R;
        float ax, ay, bx, by;
        hl_arc_point(&px, &py, &R, &cx, &cy, &fifty, &ax, &ay);
        hl_arc_point(&qx, &qy, &mR, &cx, &cy, &fifty, &bx, &by);
        wr.put(14, ax, ay, false);
        splitArc(wr, px, py, qx, qy, R, cx, cy, false);
        wr.put(14, bx, by, false);
    } else {
        float mx, my;
        midpoint(px, py, qx, qy, R, 1, mx, my);
        wr.put(14, mx, my, false);
    }
}

void writeBuiltStep(Writer &wr, const WalkStep &st)
{
    HlWork &w = hl_work();
    const int s = st.s, c = st.c, g = st.g, gb = st.gb, d = st.d;
    const float rx = w.CX[s][st.r], ry = w.CY[s][st.r];
    const float bx = w.CX[s][st.b], by = w.CY[s][st.b];
    if (iabs(w.CCODE[st.sold][st.a]) != 30)
        wr.corner(rx, ry);
    const bool gLine = !isArc(w.STYP[g]), gbLine = !isArc(w.STYP[gb]);
    const float fd = float(d);
    auto X = [&](int v) { return w.SX[v]; };
    auto Y = [&](int v) { return w.SY[v]; };
    auto arcFrom = [&](float px, float py, int seg, float sign, bool record) {
        float R = sign * w.SRAD[seg], cx = w.SCX[seg], cy = w.SCY[seg], dist = 50, qx, qy;
        hl_arc_point(&px, &py, &R, &cx, &cy, &dist, &qx, &qy);
        wr.put(14, qx, qy, record);
    };
    if (st.kind == ShortStraight) {
        wr.corner(bx, by);
        return;
    }
    if (st.kind == Short) {
        const float d2 = dist2(rx, ry, bx, by);
        if (!gLine && d2 >= 2500)
            arcPoints(wr, rx, ry, bx, by, fd * w.SRAD[g], w.SCX[g], w.SCY[g], d2);
        wr.corner(bx, by);
        return;
    }
    auto fwd = [&](int v) { return stepSeg(st, v); };
    auto back = [&](int v) { return d > 0 ? prevSeg(c, v) : nextSeg(c, v); };
    // V1, V2, V3 are the vertices met after r, and W1, W2, W3 those before b, counted backwards.
    // G1 follows V1 and G2 leads to W1. Segments are named by their start, so backwards the index
    // shifts: with d = -1, g = 6 and gb = 3, V1 = 6, W1 = 4, G1 = 5 and G2 = 4.
    const int V1 = d > 0 ? nextSeg(c, g) : g;
    const int V2 = fwd(V1), V3 = fwd(V2);
    const int W1 = d > 0 ? gb : nextSeg(c, gb);
    const int W2 = back(W1), W3 = back(W2);
    const int G1 = d > 0 ? V1 : V2;
    const int G2 = d > 0 ? W2 : W1;
    const bool twice = st.kind == AroundTwice;
    auto isCT = [&](int v) { return w.SPT[v] == 13 || w.SPT[v] == 15; };
    if (!twice && w.SPT[V1] != 13) {
        const float dA = dist2(rx, ry, X(V1), Y(V1)), dB = dist2(bx, by, X(V1), Y(V1));
        // One vertex lies between r and b. If at most one leg is longer than 25, the longer one
        // decides: a line, or an arc shorter than 50, makes V1 a corner, while a longer arc gets
        // curve points and V1 is left out.
        if (G1 == gb) {
            if (!(dB > 625 && dA > 625)) {
                if (dB > 625) {
                    if (dB < 2500 || gbLine)
                        wr.put(13, X(V1), Y(V1), true);
                    else
                        arcPoints(wr, X(V1), Y(V1), bx, by, fd * w.SRAD[gb], w.SCX[gb], w.SCY[gb],
                                  dB > 40000 ? dB : 0);
                } else {
                    if (dA < 2500 || gLine)
                        wr.put(13, X(V1), Y(V1), true);
                    else
                        arcPoints(wr, rx, ry, X(V1), Y(V1), fd * w.SRAD[g], w.SCX[g], w.SCY[g],
                                  dA > 40000 ? dA : 0);
                }
                wr.corner(bx, by);
                return;
            }
        } else if (G1 == G2 && w.SPT[V2] != 13 && !(w.SPT[V1] == 15 && w.SPT[V2] == 15)
                   && dA <= 625 && dist2(bx, by, X(W1), Y(W1)) <= 625) {
            // Two vertices, each within 25 of its cut. A straight segment between them keeps both
            // as corners; an arc is shown by its curve points alone, or by nothing if it is
            // shorter than 50.
            if (!isArc(w.STYP[G1])) {
                wr.corner(X(V1), Y(V1));
                wr.corner(X(V2), Y(V2));
            } else {
                const float L = dist2(X(V1), Y(V1), X(W1), Y(W1));
                if (L >= 2500)
                    arcPoints(wr, X(V1), Y(V1), X(W1), Y(W1), fd * w.SRAD[G1], w.SCX[G1],
                              w.SCY[G1], L > 40000 ? L : 0);
            }
            wr.corner(bx, by);
            return;
        }
    }
    // The arc joints (starts of type 0) of the curve runs that a cut leaves
    // open at either end are written as curve points: without them the
    // interpolation through the few points that remain bends the long spans
    // of the run anew, far off the operand's curve. Positions count from V1
    // (0) to W1's last arrival (total).
    const int n = segCount(c);
    // Counts how often W1 must still be reached. If V1 is W1 the walk already stands there, so one
    // arrival is taken off, and the loops must not run at all when that leaves 0.
    int need = twice ? 2 : 1;
    if (V1 == W1)
        --need;
    int total = 0, headTo = -1, tailFrom = 0;
    if (isCT(V1)) {
        headTo = 0;
        tailFrom = 1;
    }
    for (int i = V1, arrivals = 0, steps = 0; need > 0 && steps <= 2 * n + 2; ++steps) {
        i = fwd(i);
        ++total;
        if (isCT(i)) {
            if (headTo < 0)
                headTo = total;
            // tailFrom is one past the last corner or tangent point and headTo the position of the
            // first. Types 0, 13, 0, 15, 0 give headTo = 1 and tailFrom = 4: positions 0 and 4 are
            // open, while position 2 lies between fixed points and is not written.
            tailFrom = total + 1;
        }
        if (i == W1 && ++arrivals >= need)
            break;
    }
    if (headTo < 0)
        headTo = total + 1;
    auto openRun = [&](int pos, int v) { return w.SPT[v] == 0 && (pos < headTo || pos >= tailFrom); };
    // Long arcs of those runs are split into equal parts by curve points
    // as well, so that the new ends of the run do not bend it.
    auto openArc = [&](float px, float py, float qx, float qy, int seg) {
        if (isArc(w.STYP[seg]))
            splitArc(wr, px, py, qx, qy, fd * w.SRAD[seg], w.SCX[seg], w.SCY[seg], true);
    };
    // The start vertex by the general rule.
    bool v1Written = false, writeV1 = false;
    // A type 15 vertex next to another 13 or 15 becomes a corner. The change is made in SPT itself
    // and stays after this step, like the changes to 14 below.
    auto tangentFix = [&](int v, int next) {
        if (isCT(next))
            w.SPT[v] = 13;
    };
    {
        const int t1 = w.SPT[V1];
        const float dA = dist2(rx, ry, X(V1), Y(V1));
        if (t1 == 13 && gLine) {
            writeV1 = true;
        } else if (dA >= 10000) {
            if (gLine && t1 == 15) {
                tangentFix(V1, V2);
            } else if (!gLine) {
                arcFrom(rx, ry, g, fd, true);
                openArc(rx, ry, X(V1), Y(V1), g);
            } else {
                wr.put(14, (rx + X(V1)) / 2, (ry + Y(V1)) / 2, true);
            }
            if (openRun(0, V1) && !gLine)
                w.SPT[V1] = 14;
            writeV1 = true;
        } else if (t1 == 13) {
            writeV1 = true;
        } else if (!gLine && t1 == 15) {
            tangentFix(V1, V2);
            writeV1 = true;
        } else if (dA >= 625) {
            if (t1 == 15) {
                tangentFix(V1, V2);
            } else if (dist2(X(V1), Y(V1), X(V2), Y(V2)) >= 625 && w.SPT[V1] == 0) {
                w.SPT[V1] = 14;
            }
            writeV1 = true;
        } else if (t1 == 15 && isCT(V2)) {
            tangentFix(V1, V2);
            writeV1 = true;
        } else {
            // V1 is too close to the cut to be written. Its place is taken by a curve point on the
            // next segment if that is longer than 100, or else V2 is turned into a curve point if
            // the segment after it is at least 25 long.
            if (dist2(X(V1), Y(V1), X(V2), Y(V2)) > 10000) {
                if (isArc(w.STYP[G1]))
                    arcFrom(X(V1), Y(V1), G1, fd, true);
                else
                    wr.put(14, (X(V1) + X(V2)) / 2, (Y(V1) + Y(V2)) / 2, true);
            } else if (dist2(X(V2), Y(V2), X(V3), Y(V3)) >= 625 && w.SPT[V2] == 0) {
                w.SPT[V2] = 14;
            }
        }
    }
    // v1Written matters when V1 and W1 are the same vertex: without it the end rule would write
    // that vertex a second time.
    if (writeV1 && w.SPT[V1] != 0 && wr.differs(X(V1), Y(V1))) {
        wr.put(w.SPT[V1], X(V1), Y(V1), true);
        v1Written = true;
    }
    // The starts between V1 and W1.
    int arrivals = 0;
    for (int i = V1, steps = 0; need > 0 && steps <= 2 * n + 2; ++steps) {
        const int prev = i;
        i = fwd(i);
        // steps + 1 is the position of i, counted as in the loop above. The segment that ends
        // there is open if it leads up to the first fixed point or starts at the last one, so the
        // comparison with headTo includes equality.
        if (steps + 1 <= headTo || steps + 1 >= tailFrom)
            openArc(X(prev), Y(prev), X(i), Y(i), d > 0 ? prev : i);
        if (i == W1 && ++arrivals >= need)
            break;
        if (w.SPT[i] != 0)
            wr.put(w.SPT[i], X(i), Y(i), true);
        else if (openRun(steps + 1, i) && wr.differsBy(X(i), Y(i), 625))
            wr.put(14, X(i), Y(i), true);
    }
    auto writeW1 = [&]() {
        if (w.SPT[W1] != 0 && !(W1 == V1 && v1Written))
            wr.put(w.SPT[W1], X(W1), Y(W1), true);
    };
    auto endTangentFix = [&]() {
        if (isCT(W2))
            w.SPT[W1] = 13;
        writeW1();
    };
    const float dB = dist2(bx, by, X(W1), Y(W1));
    const int tw = w.SPT[W1];
    if (tw == 13 && gbLine) {
        writeW1();
    } else if (dB < 10000) {
        if (tw == 13) {
            writeW1();
        } else if (gbLine || tw != 15) {
            const float dW = dist2(X(W1), Y(W1), X(W2), Y(W2));
            if (dB < 625 && !(tw == 15 && isCT(W2))) {
                if (dW > 10000) {
                    if (isArc(w.STYP[G2]))
                        arcFrom(X(W1), Y(W1), G2, -fd, false);
                    else
                        wr.put(14, (X(W1) + X(W2)) / 2, (Y(W1) + Y(W2)) / 2, false);
                } else if (w.SPT[W2] == 0 && dist2(X(W2), Y(W2), X(W3), Y(W3)) >= 625) {
                    wr.put(14, X(W2), Y(W2), false);
                }
            } else if (dB >= 625 && tw != 15) {
                if (dW >= 625 && w.SPT[W1] == 0)
                    w.SPT[W1] = 14;
                writeW1();
            } else {
                endTangentFix();
            }
        } else {
            endTangentFix();
        }
    } else {
        if (gbLine && tw == 15) {
            endTangentFix();
        } else {
            if (openRun(total, W1) && !gbLine && !(W1 == V1 && v1Written))
                w.SPT[W1] = 14;
            writeW1();
            if (!gbLine) {
                openArc(X(W1), Y(W1), bx, by, gb);
                arcFrom(bx, by, gb, -fd, true);
            }
            else
                wr.put(14, (X(W1) + bx) / 2, (Y(W1) + by) / 2, true);
        }
    }
    wr.corner(bx, by);
}

} // namespace

// Writes the contours in the order of ROUT, so hl_output_order must have succeeded before. If
// status is 1, the points written so far are incomplete and count may exceed the capacity by one.
int hl_write_result(const int *capacity, int *count, int16_t *types, float *x, float *y,
                    int *status)
{
    HlWork &w = hl_work();
    *count = 0;
    *status = 0;
    Writer wr{*capacity, count, types, x, y};
    for (int i = 1; i <= w.NOUT && !wr.status; ++i) {
        const int k = w.ROUT[i];
        if (k < 1 || k > w.NOUT) {
            *status = 1;
            return 0;
        }
        if (kept(k)) {
            writeKept(wr, w.REND[k]);
            continue;
        }
        int f, l;
        if (!builtRange(k, f, l)) {
            *status = 1;
            return 0;
        }
        const int a = w.RLIST[f];
        // Forgetting the last point keeps the end of the previous contour from suppressing a
        // corner here. The walk ends at the first record again, which supplies the closing point.
        wr.hasLast = false;
        wr.put(12, w.CX[1][a], w.CY[1][a], true);
        if (!walkBuilt(k, [&](const WalkStep &st) {
                writeBuiltStep(wr, st);
                return wr.status == 0;
            })) {
            *status = 1;
            return 0;
        }
    }
    if (wr.status)
        *status = 1;
    return 0;
}

namespace {

// Point q is flat if it lies within kHlFlat of the line through a and b and its foot falls between
// them. The second condition keeps spikes that run back along the line. If a and b coincide there
// is no direction and the answer is false.
bool flat(const float *x, const float *y, int q, int a, int b)
{
    const float dx = x[a] - x[b], dy = y[a] - y[b];
    const float L2 = dx * dx + dy * dy;
    if (L2 < 1e-6f)
        return false;
    const float L = std::sqrt(L2), ux = dx / L, uy = dy / L;
    const float qx = x[q] - x[b], qy = y[q] - y[b];
    const float dist = std::fabs(ux * qy - uy * qx);
    const float proj = ux * qx + uy * qy;
    return dist <= kHlFlat && proj >= 0 && proj <= L;
}

void removeAt(int &n, int16_t *T, float *X, float *Y, int p)
{
    for (int i = p; i < n; ++i) {
        T[i] = T[i + 1];
        X[i] = X[i + 1];
        Y[i] = Y[i + 1];
    }
    --n;
}

} // namespace

int hl_drop_flat(int *count, int16_t *types, float *x, float *y)
{
    int n = *count;
    // The shifted pointers allow indices from 1 to n. Each removal lowers n and leaves p in place,
    // so the point that moves up is tested against the same predecessor and a whole row of flat
    // points collapses.
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    auto ct = [&](int i) { return T[i] == 13 || T[i] == 15; };
    // A closed contour's start is the point its closing copy's type says:
    // a curve point there ends no straight piece.
    auto curveStart = [&](int s) {
        int e = s;
        while (e + 1 <= n && T[e + 1] != 12)
            ++e;
        return e > s && T[e] == 14 && X[e] == X[s] && Y[e] == Y[s];
    };
    int p = 1;
    while (p + 1 <= n) {
        const int i = p + 1;
        if (T[p] == 14 || !ct(i)) {
            p = i;
            continue;
        }
        if (ct(p)) {
            // Both neighbours must end straight pieces. A curve point before p, or a start whose
            // closing copy is a curve point, means that p also ends a curve and has to stay.
            if (p - 1 >= 1 && T[p - 1] != 14 && !(T[p - 1] == 12 && curveStart(p - 1))
                && flat(X, Y, p, p - 1, i)) {
                removeAt(n, T, X, Y, p);
                continue;
            }
            p = i;
            continue;
        }
        if (T[p] == 12) {
            int e = i;
            while (e + 1 <= n && T[e + 1] != 12)
                ++e;
            // The start itself is flat between the last point before the closing copy and its
            // successor i. It cannot simply be removed, because each contour needs a 12 at its
            // head and a copy of that point at its end.
            if (T[e] == 13 && e - 1 > i && ct(e - 1) && flat(X, Y, p, e - 1, i)) {
                // If i is a corner it becomes the new start and the closing copy moves onto it.
                // With start (50,0), i = (100,0) and the last point (0,0), the contour then opens
                // and closes at (100,0). After the removal the closing copy sits at e - 1.
                if (T[i] == 13) {
                    removeAt(n, T, X, Y, p);
                    T[p] = 12;
                    X[e - 1] = X[p];
                    Y[e - 1] = Y[p];
                    T[e - 1] = 13;
                } else {
                    // A tangent point must keep its type 15, so i cannot become the start. Instead
                    // the start moves back onto point e - 1, and removing the old copy at e makes
                    // that point the closing one.
                    X[p] = X[e - 1];
                    Y[p] = Y[e - 1];
                    removeAt(n, T, X, Y, e);
                }
                continue;
            }
            p = i;
            continue;
        }
        p = i;
    }
    *count = n;
    return 0;
}
