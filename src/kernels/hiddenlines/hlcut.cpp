// The cutting pass over nearby segment pairs of the two operands, the
// contour touch test, and the line-line cut kernel.
#include "hiddenlines.h"

#include <algorithm>
#include <cmath>

namespace {

// Must agree with the marking in hl_boxes, which turns kinds 0 and 1 into 10 and 11: a marked line
// is still a line.
bool isArc(int kind)
{
    return kind != 0 && kind != 10;
}

// Contours lie one after another in a shared 1-based segment list, so each begins just after the
// end of the one before.
int firstSegmentOf(int c)
{
    return c <= 1 ? 1 : hl_work().KEND[c - 1] + 1;
}

// An axis-parallel box with closed edges. Boxes that merely touch do meet, and the inverted box of
// an empty operand meets no ordinary box.
struct Box {
    float xmin, xmax, ymin, ymax;
    // Widening one of two boxes is enough to find pairs whose gap is at most m in both directions.
    Box grown(float m) const { return {xmin - m, xmax + m, ymin - m, ymax + m}; }
    bool meets(const Box &o) const
    {
        return xmin <= o.xmax && o.xmin <= xmax && ymin <= o.ymax && o.ymin <= ymax;
    }
};

// Reads what hl_boxes stored, so that routine must have run on the current contours.
Box contourBox(int c)
{
    const HlWork &w = hl_work();
    return {w.BXMIN[c], w.BXMAX[c], w.BYMIN[c], w.BYMAX[c]};
}

// Segment i of contour c: its ends and its box with the arc's extremes.
struct Piece {
    // The radius keeps its sign: positive for counterclockwise travel, negative for clockwise. The
    // centre and radius matter only when arc is true.
    float sx, sy, ex, ey, cx, cy, r;
    bool arc;
    Box box;
};

Piece pieceOf(int c, int i)
{
    const HlWork &w = hl_work();
    // The last segment ends at the contour's first start, which closes the contour.
    const int j = i < w.KEND[c] ? i + 1 : firstSegmentOf(c);
    Piece p{w.SX[i], w.SY[i], w.SX[j], w.SY[j], w.SCX[i], w.SCY[i], w.SRAD[i], isArc(w.STYP[i]), {}};
    p.box = {std::min(p.sx, p.ex), std::max(p.sx, p.ex), std::min(p.sy, p.ey),
             std::max(p.sy, p.ey)};
    if (p.arc) {
        const float R = std::fabs(p.r);
        const bool ccw = p.r > 0;
        const bool sRight = p.sx >= p.cx, eRight = p.ex >= p.cx;
        // The end points alone miss the bulge. From (-3,4) to (3,4) clockwise about (0,0) with
        // radius 5, both sRight and ccw are false, so the top is passed and ymax becomes 5. The
        // rule must stay in step with segmentBox, which builds the contour boxes.
        if (sRight != eRight) {
            if (sRight == ccw)
                p.box.ymax = std::max(p.box.ymax, p.cy + R);
            else
                p.box.ymin = std::min(p.box.ymin, p.cy - R);
        }
        const bool sAbove = p.sy >= p.cy, eAbove = p.ey >= p.cy;
        // Likewise for the left and right extremes, when the ends lie on different sides of the
        // horizontal centre line.
        if (sAbove != eAbove) {
            if (sAbove == ccw)
                p.box.xmin = std::min(p.box.xmin, p.cx - R);
            else
                p.box.xmax = std::max(p.box.xmax, p.cx + R);
        }
    }
    return p;
}

// Runs the kernel that fits the two pieces; swapped tells that the
// kernel's first operand is b (a line against an arc of a).
void cutPieces(const Piece &a, const Piece &b, HlCutResult &r, bool &swapped)
{
    // The mixed kernel takes the line first. When a is the arc, the operands are therefore
    // exchanged, and the caller has to map the results back.
    swapped = false;
    if (!a.arc && !b.arc) {
        hl_cut_line_line(&a.sx, &a.sy, &a.ex, &a.ey, &b.sx, &b.sy, &b.ex, &b.ey, &r);
    } else if (!a.arc) {
        hl_cut_line_arc(&a.sx, &a.sy, &a.ex, &a.ey, &b.sx, &b.sy, &b.ex, &b.ey, &b.cx, &b.cy, &b.r,
                        &r);
    } else if (!b.arc) {
        swapped = true;
        hl_cut_line_arc(&b.sx, &b.sy, &b.ex, &b.ey, &a.sx, &a.sy, &a.ex, &a.ey, &a.cx, &a.cy, &a.r,
                        &r);
    } else {
        hl_cut_arc_arc(&a.sx, &a.sy, &a.ex, &a.ey, &a.cx, &a.cy, &a.r, &b.sx, &b.sy, &b.ex, &b.ey,
                       &b.cx, &b.cy, &b.r, &r);
    }
}

// Decides from the sense and class set by hl_nesting whether two contours can cut each other at
// all. With a period of 2 in mode 1 or 2, contours of equal sense pass with classes 1 and 2, since
// 1 + 2 = 3, but not with 1 and 1. Opposite senses need equal classes. The other modes exchange
// the two rules.
bool passesNestingFilter(int i, int j)
{
    const HlWork &w = hl_work();
    // Below a period of 2 there are no classes to tell apart, so all pairs pass.
    if (w.PERIOD < 2)
        return true;
    const bool sameSense = w.CSENSE[i] == w.CSENSE[j];
    const bool sumMatches = w.CCLASS[i] + w.CCLASS[j] == w.PERIOD + 1;
    const bool equalClass = w.CCLASS[i] == w.CCLASS[j];
    if (w.BOOLMODE == 1 || w.BOOLMODE == 2)
        return sameSense ? sumMatches : equalClass;
    return sameSense ? equalClass : sumMatches;
}

// Checks the whole table at once, so that later loops can index segments without further tests.
// One bad contour rejects everything, unlike hl_nesting, which skips it. A table with no contours
// is valid.
bool contoursValid()
{
    const HlWork &w = hl_work();
    if (w.NC[1] < 0 || w.NC[2] < w.NC[1] || w.NC[2] > kHlContours)
        return false;
    for (int c = 1; c <= w.NC[2]; ++c)
        if (w.KEND[c] < firstSegmentOf(c) || w.KEND[c] > kHlSegments)
            return false;
    return true;
}

} // namespace

// Compares segments of operand 1 with marked segments of operand 2 through ever finer box tests,
// and appends the kernel results to the cut table. It relies on the boxes and marks of hl_boxes
// and, from period 2 on, on the classes of hl_nesting.
int hl_cut_pairs(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    // Cleared before the early returns, so an empty operand or a bad table leaves no cuts of an
    // earlier run behind.
    w.NCUT = 0;
    w.ZONEMAX = 0;
    if (w.OPEMPTY != 0)
        return 0;
    if (!contoursValid()) {
        *status = 1;
        return 0;
    }
    int offset = 0;
    const Box op2{w.OBXMIN[2], w.OBXMAX[2], w.OBYMIN[2], w.OBYMAX[2]};
    // ROUT is borrowed as scratch space for the candidate list; its previous contents are
    // overwritten from index 1.
    int *candidates = w.ROUT;
    HlCutResult r;
    for (int i = 1; i <= w.NC[1]; ++i) {
        const Box bi = contourBox(i);
        if (!bi.meets(op2))
            continue;
        const Box wide = bi.grown(1.0f);
        int ncand = 0;
        // Collecting the candidates once for each contour saves repeating the nesting filter for
        // each segment.
        for (int j = w.NC[1] + 1; j <= w.NC[2]; ++j)
            if (contourBox(j).meets(wide) && passesNestingFilter(i, j))
                candidates[++ncand] = j;
        if (ncand == 0)
            continue;
        for (int s = firstSegmentOf(i); s <= w.KEND[i]; ++s) {
            const Piece ps = pieceOf(i, s);
            if (!ps.box.meets(op2))
                continue;
            const Box sw = ps.box.grown(1.0f);
            for (int k = 1; k <= ncand; ++k) {
                const int j = candidates[k];
                if (!contourBox(j).meets(sw))
                    continue;
                for (int u = firstSegmentOf(j); u <= w.KEND[j]; ++u) {
                    // hl_boxes adds 10 only to segments of operand 2 near the box of operand 1;
                    // the rest cannot take part.
                    if (w.STYP[u] < 10)
                        continue;
                    const Piece pu = pieceOf(j, u);
                    if (!pu.box.meets(sw))
                        continue;
                    bool swapped = false;
                    cutPieces(ps, pu, r, swapped);
                    if (r.count <= 0)
                        continue;
                    // Results of the kernel's first operand go to side a.
                    const int a = swapped ? 2 : 1, b = 3 - a;
                    // Starts at the current offset, so a pair whose results are all dropped leaves
                    // the zone numbering as it was.
                    int highest = offset;
                    for (int q = 1; q <= r.count && q <= 6; ++q) {
                        // Codes 0 and 5 tag results that are not stored. When at least three
                        // results follow, the zones from q + 2 on move down by one to close the
                        // gap. For a three-result line cut with the second dropped, 2 + 3 > 3, so
                        // the zones stay.
                        if (r.code[q] == 0 || r.code[q] == 5) {
                            if (q + 3 <= r.count)
                                for (int z = q + 2; z <= r.count; ++z)
                                    --r.zone[z];
                            continue;
                        }
                        // The table is full. The cuts stored so far remain, but the pass ends with
                        // status 1 and the list is incomplete.
                        if (w.NCUT >= kHlCuts) {
                            *status = 1;
                            return 0;
                        }
                        const int n = ++w.NCUT;
                        // The kernel numbers zones from 1 for each pair; the offset makes them
                        // unique over the run. With offset 4, zones 1, 2, 1 become 5, 6, 5, and
                        // the next pair starts from 6.
                        const int zone = offset + r.zone[q];
                        for (int side = 1; side <= 2; ++side) {
                            // Side 1 in the table is operand 1 throughout. After a swap its data
                            // sit in the kernel's second slot, so a is 2 there.
                            const int from = side == 1 ? a : b;
                            w.CX[side][n] = r.x[from][q];
                            w.CY[side][n] = r.y[from][q];
                            w.CPOS[side][n] = r.pos[from][q];
                            w.CSIT[side][n] = r.kind[from][q];
                            w.CCODE[side][n] = r.code[q];
                            w.CZONE[side][n] = zone;
                        }
                        w.CCONT[1][n] = i;
                        w.CSEG[1][n] = s;
                        w.CCONT[2][n] = j;
                        w.CSEG[2][n] = u;
                        highest = std::max(highest, zone);
                    }
                    // Moved on only after the whole pair, because all its results must share the
                    // same offset.
                    offset = highest;
                    w.ZONEMAX = highest;
                }
            }
        }
    }
    return 0;
}

// Reports 1 as soon as a kernel returns a result for some pair of pieces. Codes are not looked at,
// so results that hl_cut_pairs would drop count as well. Bad indices or a bad table give 0. The
// marks on the segments play no part here.
int hl_touch(const int *a, const int *b, int *result)
{
    const HlWork &w = hl_work();
    *result = 0;
    if (*a < 1 || *b < 1 || *a > kHlContours || *b > kHlContours || !contoursValid()
        || *a > w.NC[2] || *b > w.NC[2])
        return 0;
    const int na = w.KEND[*a] - firstSegmentOf(*a) + 1, nb = w.KEND[*b] - firstSegmentOf(*b) + 1;
    // The contour with more segments is the outer one, since its pieces can be rejected early
    // against the inner contour's box. On equal counts b is the outer one.
    const int outer = na > nb ? *a : *b, inner = outer == *a ? *b : *a;
    const Box wide = contourBox(inner).grown(1.0f);
    HlCutResult r;
    // The inner contour's pieces, made once for every piece of the outer.
    static Piece pieces[kHlSegments + 1];
    // The array outlives the call, so it is refilled from 0 each time and only the first m entries
    // are current. Calls running at the same time would share it.
    int m = 0;
    for (int u = firstSegmentOf(inner); u <= w.KEND[inner]; ++u)
        pieces[m++] = pieceOf(inner, u);
    for (int s = firstSegmentOf(outer); s <= w.KEND[outer]; ++s) {
        const Piece ps = pieceOf(outer, s);
        if (!ps.box.meets(wide))
            continue;
        const Box sw = ps.box.grown(1.0f);
        for (int k = 0; k < m; ++k) {
            const Piece &pu = pieces[k];
            if (!pu.box.meets(sw))
                continue;
            bool swapped = false;
            cutPieces(ps, pu, r, swapped);
            if (r.count > 0) {
                *result = 1;
                return 0;
            }
        }
    }
    return 0;
}

namespace {

// Positive when b points to the left of a. For unit vectors it is the sine of the angle between
// them, and for a unit vector and an offset the signed distance from the line.
float cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

} // namespace

// Finds the stretch of each segment that lies within 0.1 of the other. The results are the entry,
// sometimes the crossing of the centre lines, and the exit. (0,0)-(10,0) against (5,-5)-(5,5)
// gives positions 4.9, 5 and 5.1 on both, with codes 10, 1, 11 and zones 1, 2, 1.
int hl_cut_line_line(const float *x1, const float *y1, const float *x2, const float *y2,
                     const float *x3, const float *y3, const float *x4, const float *y4,
                     HlCutResult *res)
{
    HlCutResult &r = *res;
    // Set first, so each early return below means no contact.
    r.count = 0;
    const float sx[3] = {0, *x1, *x3}, sy[3] = {0, *y1, *y3};
    const float ex[3] = {0, *x2, *x4}, ey[3] = {0, *y2, *y4};
    float L[3], ux[3], uy[3];
    for (int j = 1; j <= 2; ++j) {
        const float dx = ex[j] - sx[j], dy = ey[j] - sy[j];
        L[j] = std::sqrt(dx * dx + dy * dy);
        // A segment without length gets the direction (1,0) to avoid dividing by zero.
        ux[j] = L[j] > 0 ? dx / L[j] : 1;
        uy[j] = L[j] > 0 ? dy / L[j] : 0;
    }
    // A segment of length below about 0.01 is handled as a point, because its direction carries no
    // meaning.
    const bool point1 = L[1] * L[1] < 0.0001f, point2 = L[2] * L[2] <= 0.0001f;
    auto set = [&](int k, int j, float x, float y, float pos, int kind) {
        r.x[j][k] = x;
        r.y[j][k] = y;
        r.pos[j][k] = pos;
        r.kind[j][k] = kind;
    };
    if (point1 && point2) {
        const float dx = sx[2] - sx[1], dy = sy[2] - sy[1];
        // Two points touch when they are closer than 0.1, compared as squares.
        if (dx * dx + dy * dy >= 0.01f)
            return 0;
        for (int j = 1; j <= 2; ++j) {
            set(1, j, sx[j], sy[j], 0, 11);
            set(2, j, ex[j], ey[j], 0, 22);
        }
        r.count = 2;
        r.code[1] = 15;
        r.code[2] = 16;
        r.zone[1] = r.zone[2] = 1;
        return 0;
    }
    if (point1 || point2) {
        // p is the point and q the real segment; d is the point's distance from the line of q and
        // f its position along it.
        const int p = point1 ? 1 : 2, q = 3 - p;
        const float vx = sx[p] - sx[q], vy = sy[p] - sy[q];
        const float d = cross(ux[q], uy[q], vx, vy), f = ux[q] * vx + uy[q] * vy;
        if (std::fabs(d) > 0.1f)
            return 0;
        // Half the stretch of q that lies within 0.1 of the point. With d = 0.06 this is 0.08, so
        // f = 5 gives the stretch 4.92 to 5.08.
        const float h = std::sqrt(std::max(0.0f, 0.01f - d * d));
        if (f + h <= 0 || f - h >= L[q])
            return 0;
        float a = f - h, b = f + h;
        int ka = 3, kb = 3;
        // Stretch ends within 0.1 of a segment end are moved onto it. The tens digit of the kind
        // records this: 1 for the start, 2 for the end.
        if (a <= 0.1f) {
            a = 0;
            ka = 13;
        }
        if (b >= L[q] - 0.1f) {
            b = L[q];
            kb = 23;
        }
        set(1, q, sx[q] + a * ux[q], sy[q] + a * uy[q], a, ka);
        set(2, q, sx[q] + b * ux[q], sy[q] + b * uy[q], b, kb);
        set(1, p, sx[p], sy[p], 0, 11);
        set(2, p, ex[p], ey[p], 0, 22);
        r.count = 2;
        r.code[1] = 15;
        r.code[2] = 16;
        r.zone[1] = r.zone[2] = 1;
        return 0;
    }
    const float big = std::fabs(ux[1]) >= std::fabs(uy[1]) ? std::fabs(ux[1]) : std::fabs(uy[1]);
    const float det = cross(ux[1], uy[1], ux[2], uy[2]);
    const bool parallel = std::fabs(det) / big <= 0.000001f;
    const float dotu = ux[1] * ux[2] + uy[1] * uy[2];
    // Per segment j: the positions of its two edge crossings, their
    // positions along the other segment and their kinds.
    float c[3][2], a[3][2];
    int kind[3][2];
    float t[3] = {0, 0, 0};
    // Where segment j's centre line meets the line of the other segment
    // shifted by b across it: position along j and along the other.
    auto meet = [&](int j, float b, float &cj, float &ao) {
        // Solves for the point shared by both lines using cross products. The division by dj is
        // the reason this is called only for segments that are not parallel.
        const int o = 3 - j;
        const float nx = -uy[o], ny = ux[o];
        const float qx = sx[o] + b * nx - sx[j], qy = sy[o] + b * ny - sy[j];
        const float dj = cross(ux[j], uy[j], ux[o], uy[o]);
        cj = cross(qx, qy, ux[o], uy[o]) / dj;
        ao = cross(qx, qy, ux[j], uy[j]) / dj;
    };
    // The position along j where it crosses the other's end line at a.
    auto endLine = [&](int j, float at) {
        const int o = 3 - j;
        const float px = sx[j] - sx[o], py = sy[j] - sy[o];
        // Divides by the cosine between the segments, so callers first rule out a right angle.
        return (at - (ux[o] * px + uy[o] * py)) / (ux[j] * ux[o] + uy[j] * uy[o]);
    };
    if (!parallel) {
        for (int j = 1; j <= 2; ++j) {
            const int o = 3 - j;
            for (int e = 0; e < 2; ++e) {
                meet(j, e == 0 ? 0.1f : -0.1f, c[j][e], a[j][e]);
                // Kinds 1 and 2 name the left and right edge of the other segment's band; 3 and 4
                // say that the meeting point lies before its start or past its end.
                kind[j][e] = e == 0 ? 1 : 2;
                if (a[j][e] <= 0)
                    kind[j][e] = 3;
                else if (a[j][e] >= L[o])
                    kind[j][e] = 4;
            }
            // Both edges are met beyond the same end of the other segment by more than the
            // tolerance, so there is no contact.
            if ((a[j][0] <= -0.1f && a[j][1] <= -0.1f)
                || (a[j][0] >= L[o] + 0.1f && a[j][1] >= L[o] + 0.1f))
                return 0;
            if (j == 1 && ((c[1][0] <= 0 && c[1][1] <= 0) || (c[1][0] >= L[1] && c[1][1] >= L[1])))
                return 0;
        }
        float ao;
        meet(1, 0, t[1], ao);
        t[2] = ao;
    } else {
        // Parallel lines have no crossing, so only their distance counts; from 0.1 on they do not
        // touch.
        const float d = cross(ux[1], uy[1], sx[2] - sx[1], sy[2] - sy[1]);
        if (std::fabs(d) >= 0.1f)
            return 0;
        for (int j = 1; j <= 2; ++j) {
            const int o = 3 - j;
            // These huge positions force the loop below to take both ends of the stretch from the
            // other segment's end lines, which also gives c its values.
            a[j][0] = -1e20f;
            a[j][1] = 1e20f;
            (void)o;
        }
    }
    for (int j = 1; j <= 2; ++j) {
        const int o = 3 - j;
        for (int e = 0; e < 2; ++e) {
            // The band ends 0.1 beyond the other segment's ends, so an edge met farther out is
            // replaced by the crossing with that end line. At a right angle the end line is never
            // reached, hence no contact.
            if (a[j][e] <= -0.1f) {
                if (std::fabs(dotu) <= 0.000001f)
                    return 0;
                c[j][e] = endLine(j, -0.1f);
                kind[j][e] = 3;
            } else if (a[j][e] >= L[o] + 0.1f) {
                if (std::fabs(dotu) <= 0.000001f)
                    return 0;
                c[j][e] = endLine(j, L[o] + 0.1f);
                kind[j][e] = 4;
            }
        }
    }
    float entry[3], exit[3];
    int kin[3], kout[3];
    for (int j = 1; j <= 2; ++j) {
        // Orders the two limits along segment j, keeping each kind with its position.
        const int lo = c[j][0] <= c[j][1] ? 0 : 1;
        entry[j] = c[j][lo];
        kin[j] = kind[j][lo];
        exit[j] = c[j][1 - lo];
        kout[j] = kind[j][1 - lo];
        // The stretch lies wholly before the start or past the end of segment j.
        if (exit[j] <= 0 || entry[j] >= L[j])
            return 0;
    }
    bool moved = false;
    int k = 1;
    for (int j = 1; j <= 2; ++j) {
        float p = entry[j];
        int kd = kin[j];
        // An entry less than 0.1 after the start, or before it, moves to the start, and 10 is
        // added to the kind. The exit is treated the same way at the end, with 20.
        if (p < 0.1f) {
            p = 0;
            kd += 10;
            moved = true;
        }
        set(k, j, sx[j] + p * ux[j], sy[j] + p * uy[j], p, kd);
    }
    bool crossingClean = false;
    if (!parallel) {
        int ck[3];
        // 0 means the crossing lies on segment j, 1 that it falls before the start, 2 past the
        // end. It is stored if it lies on at least one of the segments.
        for (int j = 1; j <= 2; ++j)
            ck[j] = t[j] < 0 ? 1 : t[j] > L[j] ? 2 : 0;
        if (ck[1] == 0 || ck[2] == 0) {
            ++k;
            // Both sides get the same coordinates, computed along segment 1, so the two contours
            // agree on the point exactly.
            const float px = sx[1] + t[1] * ux[1], py = sy[1] + t[1] * uy[1];
            for (int j = 1; j <= 2; ++j)
                set(k, j, px, py, t[j], ck[j]);
            crossingClean = ck[1] == 0 && ck[2] == 0;
        }
    }
    ++k;
    for (int j = 1; j <= 2; ++j) {
        float p = exit[j];
        int kd = kout[j];
        if (p > L[j] - 0.1f) {
            p = L[j];
            kd += 20;
            moved = true;
        }
        set(k, j, sx[j] + p * ux[j], sy[j] + p * uy[j], p, kd);
    }
    r.count = k;
    r.zone[1] = 1;
    r.zone[k] = 1;
    if (k == 3)
        r.zone[2] = 2;
    // A plain crossing enters and leaves through the long sides of both bands, with nothing moved
    // to an end. Only then are codes 10, 1 and 11 given.
    const bool sidesOnly = kin[1] <= 2 && kin[2] <= 2 && kout[1] <= 2 && kout[2] <= 2;
    if (k == 3 && !moved && sidesOnly && crossingClean) {
        r.code[1] = 10;
        r.code[2] = 1;
        r.code[3] = 11;
        return 0;
    }
    r.code[1] = 15;
    r.code[k] = 16;
    if (k == 3) {
        bool agrees = true;
        for (int j = 1; j <= 2; ++j) {
            // Tests whether the middle result fits the stretch: a crossing on the segment must lie
            // between entry and exit, and one beyond an end needs an entry or exit moved to that
            // same end. Kind 13 / 10 = 1 matches a crossing before the start.
            const int ck = r.kind[j][2];
            if (ck == 0)
                agrees = agrees && r.pos[j][2] >= r.pos[j][1] && r.pos[j][2] <= r.pos[j][3];
            else
                agrees = agrees && (r.kind[j][1] / 10 == ck || r.kind[j][3] / 10 == ck);
        }
        // hl_cut_pairs stores neither 5 nor 0, so such a contact is kept there by its entry and
        // exit alone.
        r.code[2] = agrees ? 5 : 0;
    }
    return 0;
}
