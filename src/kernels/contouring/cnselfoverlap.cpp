// Self-overlap removal of one offset contour: the contour as straight
// segments and biarcs, every crossing of two segments that are not
// neighbours splitting a loop off as a piece of its own, the pieces kept or
// dropped by their sense, area or extent, and the survivors written back.
#include "contouring.h"

#include "curvetangents.h"
#include "cutgeometry.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Kinds of a list entry (code = 16 x kind + the ZR type of its point, or 0
// for a biarc junction).
enum { kStart = 1, kLine = 2, kArcCw = 3, kArcCcw = 4 };

struct SoList {
    int n = 0, cap = 0;
    int16_t *code = nullptr;
    float *x = nullptr, *y = nullptr, *rx = nullptr, *ry = nullptr, *rad = nullptr;
    void *block = nullptr;

    bool make(int capacity)
    {
        cap = capacity;
        const int bytes = (capacity + 1) * int(sizeof(int16_t) + 5 * sizeof(float));
        block = zovmalloc(bytes);
        if (!block)
            return false;
        auto *f = static_cast<float *>(block);
        x = f;
        y = f + (capacity + 1);
        rx = f + 2 * (capacity + 1);
        ry = f + 3 * (capacity + 1);
        rad = f + 4 * (capacity + 1);
        code = reinterpret_cast<int16_t *>(f + 5 * (capacity + 1));
        return true;
    }
    void release() { zovfree(&block); }
    int kind(int i) const { return code[i] / 16; }
    int type(int i) const { return code[i] % 16; }
    bool arc(int i) const { return kind(i) == kArcCw || kind(i) == kArcCcw; }
    // Entries 1..n, as the points are numbered.
    bool add(int c, float px, float py, float qx = 0, float qy = 0, float r = 0)
    {
        if (n + 1 >= cap)
            return false;
        ++n;
        set(n, c, px, py, qx, qy, r);
        return true;
    }
    void set(int i, int c, float px, float py, float qx, float qy, float r)
    {
        code[i] = int16_t(c);
        x[i] = px;
        y[i] = py;
        rx[i] = qx;
        ry[i] = qy;
        rad[i] = r;
    }
    void copy(int to, int from)
    {
        set(to, code[from], x[from], y[from], rx[from], ry[from], rad[from]);
    }
    // Opens k entries after pos.
    bool open(int pos, int k)
    {
        if (n + k >= cap)
            return false;
        for (int i = n; i > pos; --i)
            copy(i + k, i);
        n += k;
        return true;
    }
    void remove(int pos, int k)
    {
        for (int i = pos + 1; i + k <= n; ++i)
            copy(i, i + k);
        n -= k;
    }
    // The centre of the arc that ends at entry i.
    void centre(int i, float *cx, float *cy) const
    {
        *cx = x[i - 1] - rx[i];
        *cy = y[i - 1] - ry[i];
    }
    // The piece that starts at the code-28 entry h: its closing entry.
    int pieceEnd(int h) const
    {
        int l = h + 1;
        while (l <= n && kind(l) != kStart)
            ++l;
        return l - 1;
    }
};

bool near(float ax, float ay, float bx, float by, float d)
{
    return std::fabs(ax - bx) <= d && std::fabs(ay - by) <= d;
}

bool cn_so_biarcs(CnPts *p, int first, int last, SoList *s)
{
    if (!s->add(16 * kStart + 12, p->X(first), p->Y(first)))
        return false;
    for (int i = first + 1; i <= last; ++i) {
        const int q = i - 1, ti = p->T(i) % 1000, tq = p->T(q) % 1000;
        if (ti == 14 || tq == 14) {
            const float t0x = p->TX(q), t0y = p->TY(q);
            float t1x = p->TX(i), t1y = p->TY(i);
            if (ti == 13 && i >= 3) {
                t1x = p->TW(i - 2);
                t1y = p->TW(i - 1);
            }
            float len, cx, cy;
            dirlen2(&p->X(q), &p->Y(q), &p->X(i), &p->Y(i), &len, &cx, &cy);
            float s0, s1, c0, c1;
            const int sense = sidetest(&cx, &cy, &t0x, &t0y, &t1x, &t1y, &s0, &s1, &c0, &c1);
            if (sense != 0 && len > 0) {
                const float m = (1 - c1) / (1 - c0);
                float r2 = len / (m * s0 + s1), r1 = m * r2;
                // Arcs flatter than a twentieth of a unit are written as the
                // chord: circles of near-infinite radius lose their
                // crossings to rounding.
                const float flat = len * len / 8;
                const bool straight = flat < 0.05f * r1 && flat < 0.05f * r2;
                if (r1 >= 0 && r2 >= 0 && r1 <= 5e15f && r2 <= 5e15f && !straight) {
                    r1 *= float(sense);
                    r2 *= float(sense);
                    const float c1x = p->X(q) - r1 * t0y, c1y = p->Y(q) + r1 * t0x;
                    const float jx = p->X(q) + r1 * (cy - t0y), jy = p->Y(q) + r1 * (t0x - cx);
                    const float c2x = p->X(i) - r2 * t1y, c2y = p->Y(i) + r2 * t1x;
                    const int k = sense < 0 ? kArcCw : kArcCcw;
                    if (!s->add(16 * k, jx, jy, p->X(q) - c1x, p->Y(q) - c1y, std::fabs(r1))
                        || !s->add(16 * k + ti, p->X(i), p->Y(i), jx - c2x, jy - c2y,
                                   std::fabs(r2)))
                        return false;
                    continue;
                }
            }
        }
        if (!s->add(16 * kLine + ti, p->X(i), p->Y(i)))
            return false;
    }
    return true;
}

// A box that holds every crossing cn_so_cross can accept on the segment
// ending at entry e, arcs included: segcut looks no further than the
// endpoints' box and its margin, and pickcut keeps only points within the
// chord's length (plus the lens) of both ends, which |dx| + |dy| bounds.
// Padded so rounding never rejects a pair the exact tests would keep; open
// (never rejecting) when a coordinate is not finite.
struct SoBox {
    double x0, x1, y0, y1;
};

SoBox soBox(const SoList &s, int e)
{
    const double ax = s.x[e - 1], ay = s.y[e - 1], bx = s.x[e], by = s.y[e];
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return {-HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL};
    const CnCommon &cc = cn_common();
    const double dx = std::fabs(bx - ax), dy = std::fabs(by - ay);
    const double slack = 0.01 + 1e-6 * (std::fabs(ax) + std::fabs(ay) + dx + dy);
    const double e0 = std::fabs(double(cc.boxmargin));
    const double lens = std::fabs(double(cc.lens));
    const double mx = std::max(dy + lens, e0) + slack, my = std::max(dx + lens, e0) + slack;
    return {std::min(ax, bx) - mx, std::max(ax, bx) + mx, std::min(ay, by) - my,
            std::max(ay, by) + my};
}

bool apart(const SoBox &p, const SoBox &q)
{
    return p.x0 > q.x1 || q.x0 > p.x1 || p.y0 > q.y1 || q.y0 > p.y1;
}

// The boxes of one piece's segments, kept between the scan's steps (a split
// changes the piece, and the cache is built again), and the union box of
// each run of kSoRun segments: a run whose union is apart from A's box holds
// no segment that could cross A, so the scan passes over it whole and still
// meets the same first crossing.
constexpr int kSoRun = 16;

struct SoBoxes {
    std::vector<SoBox> box, run;
    std::vector<char> usable; // a run with a NaN bound is never passed over
    int first = 0;            // the piece's first segment entry

    void build(const SoList &s, int h, int l)
    {
        first = h + 1;
        box.resize(size_t(std::max(l + 1, 0)));
        const int runs = l >= first ? (l - first) / kSoRun + 1 : 0;
        run.resize(size_t(runs));
        usable.resize(size_t(runs));
        for (int j = 0; j < runs; ++j) {
            SoBox u{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
            bool ok = true;
            const int e0 = first + j * kSoRun, e1 = std::min(l, e0 + kSoRun - 1);
            for (int e = e0; e <= e1; ++e) {
                const SoBox b = soBox(s, e);
                box[size_t(e)] = b;
                ok = ok && !std::isnan(b.x0) && !std::isnan(b.x1) && !std::isnan(b.y0)
                     && !std::isnan(b.y1);
                u.x0 = std::min(u.x0, b.x0);
                u.x1 = std::max(u.x1, b.x1);
                u.y0 = std::min(u.y0, b.y0);
                u.y1 = std::max(u.y1, b.y1);
            }
            run[size_t(j)] = u;
            usable[size_t(j)] = ok;
        }
    }
    // The entries from b on that can be passed over against A's box: up to
    // the end of b's run when b starts a run apart from A, else none.
    int skip(int b, const SoBox &boxA) const
    {
        const int k = b - first;
        if (k < 0 || k % kSoRun != 0)
            return 0;
        const size_t j = size_t(k / kSoRun);
        return j < run.size() && usable[j] && apart(run[j], boxA) ? kSoRun : 0;
    }
};

// The crossing of segment B (entry b - 1 to b) with segment A (a - 1 to a).
bool cn_so_cross(const SoList &s, int b, int a, bool haveLast, float lastx, float lasty,
                 float *ox, float *oy)
{
    const float *x = s.x, *y = s.y;
    bool arcB = s.arc(b), arcA = s.arc(a);
    for (int e : {b - 1, b, a - 1, a})
        if (haveLast && x[e] == lastx && y[e] == lasty)
            arcB = arcA = false;
    float px = 0, py = 0, qx = 0, qy = 0;
    int flag = 1;
    if (!arcB && !arcA) {
        int kind;
        segcut(&x[b - 1], &y[b - 1], &x[b], &y[b], &x[a - 1], &y[a - 1], &x[a], &y[a], ox, oy,
               &kind);
        return kind > 1;
    }
    if (arcB && arcA) {
        float c1x, c1y, c2x, c2y;
        s.centre(b, &c1x, &c1y);
        s.centre(a, &c2x, &c2y);
        const int sense = s.kind(b) == kArcCw ? -1 : 1;
        int kind;
        circlecircle(&c1x, &c1y, &s.rad[b], &sense, &c2x, &c2y, &s.rad[a], &px, &py, &qx, &qy,
                     &kind);
        if (kind != 2)
            return false;
    } else {
        const int arc = arcB ? b : a, line = arcB ? a : b;
        float cx, cy;
        s.centre(arc, &cx, &cy);
        int st;
        circlecut(&cx, &cy, &s.rad[arc], &x[line - 1], &y[line - 1], &x[line], &y[line], &px, &py,
                  &qx, &qy, &st);
        if (st != 1 && st != 2)
            return false;
    }
    pickcut(&x[b - 1], &y[b - 1], &x[b], &y[b], &x[a - 1], &y[a - 1], &x[a], &y[a], &px, &py, &qx,
            &qy, ox, oy, &flag);
    return flag == 0;
}

// The entry that ends at X on the segment ending at entry e: the same kind
// (same centre and radius), point type 13.
void cutEntry(const SoList &s, int e, float fromx, float fromy, int16_t *code, float *rx,
              float *ry, float *r)
{
    *code = int16_t(16 * s.kind(e) + 13);
    *rx = *ry = *r = 0;
    if (s.arc(e)) {
        float cx, cy;
        s.centre(e, &cx, &cy);
        *rx = fromx - cx;
        *ry = fromy - cy;
        *r = s.rad[e];
    }
}

// The arc that entry e ends, now leaving X (centre c): when X lies more than
// 5 degrees from its end, a curve point 2.5 degrees along it from X keeps
// the curve's tangent at the cut. Writes that entry at w + 1 when it is
// needed; the arc's start (X or the new point) comes back in sx, sy.
bool arcFromX(SoList &s, int e, float cx, float cy, float px, float py, int w, float *sx,
              float *sy)
{
    *sx = px;
    *sy = py;
    const double ux = px - cx, uy = py - cy, vx = s.x[e] - cx, vy = s.y[e] - cy;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu <= 0 || lv <= 0 || (ux * vx + uy * vy) / (lu * lv) >= 0.9962)
        return false;
    const double t = s.kind(e) == kArcCw ? -0.04360266 : 0.04360266;
    const float qx = float(cx + ux * std::cos(t) - uy * std::sin(t));
    const float qy = float(cy + ux * std::sin(t) + uy * std::cos(t));
    s.set(w + 1, 16 * s.kind(e) + 14, qx, qy, px - cx, py - cy, s.rad[e]);
    *sx = qx;
    *sy = qy;
    return true;
}

// Deletes entry i of a piece; an arc after it keeps its centre.
void removeEntry(SoList &s, int i)
{
    if (i + 1 <= s.n && s.arc(i + 1)) {
        float cx, cy;
        s.centre(i + 1, &cx, &cy);
        s.rx[i + 1] = s.x[i - 1] - cx;
        s.ry[i + 1] = s.y[i - 1] - cy;
    }
    s.remove(i - 1, 1);
}

// Splits the piece h..l at the crossing X of B (b - 1 -> b) and A (a - 1 ->
// a): the main piece keeps h..b - 1, X, a..l; the loop X, b..a - 1, X goes
// to the end of the list.
bool cn_so_split_loop(SoList &s, int h, int *l, int b, int a, float px, float py)
{
    const int loopCount = a - b; // entries b .. a - 1
    if (s.n + loopCount + 8 >= s.cap)
        return false;
    float cbx = 0, cby = 0, cax = 0, cay = 0;
    if (s.arc(b))
        s.centre(b, &cbx, &cby);
    if (s.arc(a))
        s.centre(a, &cax, &cay);
    // The loop, written past the end first.
    const int loopStart = s.n + 1;
    int w = s.n;
    s.set(++w, 16 * kStart + 12, px, py, 0, 0, 0);
    float sx = px, sy = py;
    const bool extraB = s.arc(b) && arcFromX(s, b, cbx, cby, px, py, w, &sx, &sy);
    w += extraB;
    s.copy(++w, b);
    if (s.arc(b)) {
        s.rx[w] = sx - cbx;
        s.ry[w] = sy - cby;
        if (!extraB && s.type(w) == 0)
            s.code[w] = int16_t(16 * s.kind(w) + 14);
    }
    for (int i = b + 1; i <= a - 1; ++i)
        s.copy(++w, i);
    int16_t code;
    float rx, ry, r;
    cutEntry(s, a, s.x[a - 1], s.y[a - 1], &code, &rx, &ry, &r);
    s.set(++w, code, px, py, rx, ry, r);
    // The arc of A from X, then the main piece: X and that arc replace
    // b .. a - 1.
    const bool extraA = s.arc(a) && arcFromX(s, a, cax, cay, px, py, w, &sx, &sy);
    const float ax = sx, ay = sy;
    const float qx = s.x[w + 1], qy = s.y[w + 1], qrx = s.rx[w + 1], qry = s.ry[w + 1];
    const int16_t qcode = s.code[w + 1];
    const float qr = s.rad[w + 1];
    int16_t xcode;
    float xrx, xry, xr;
    cutEntry(s, b, s.x[b - 1], s.y[b - 1], &xcode, &xrx, &xry, &xr);
    s.n = w;
    const int keep = 1 + extraA;
    int loopAt = loopStart;
    if (keep > loopCount) {
        if (!s.open(a - 1, keep - loopCount))
            return false;
        loopAt += keep - loopCount;
    } else if (keep < loopCount) {
        s.remove(b + keep - 1, loopCount - keep);
        loopAt -= loopCount - keep;
    }
    *l += keep - loopCount;
    s.set(b, xcode, px, py, xrx, xry, xr);
    if (extraA)
        s.set(b + 1, qcode, qx, qy, qrx, qry, qr);
    const int e = b + keep; // A's end entry
    if (s.arc(e)) {
        s.rx[e] = ax - cax;
        s.ry[e] = ay - cay;
        if (!extraA && s.type(e) == 0)
            s.code[e] = int16_t(16 * s.kind(e) + 14);
    }
    // Entries that X duplicates go, in the loop first (it lies after the
    // main piece, whose numbering stays).
    const int loopEnd = s.n;
    if (loopEnd - loopAt + 1 > 3 && near(s.x[loopEnd - 1], s.y[loopEnd - 1], px, py, 1.0f))
        removeEntry(s, loopEnd - 1);
    if (s.n - loopAt + 1 > 3 && near(s.x[loopAt + 1], s.y[loopAt + 1], px, py, 0.01f))
        removeEntry(s, loopAt + 1);
    if (near(s.x[b - 1], s.y[b - 1], px, py, 0.01f)) {
        // B's start is the crossing: it stays, as a corner.
        if (b - 1 > h && s.type(b - 1) == 0)
            s.code[b - 1] = int16_t(16 * s.kind(b - 1) + 13);
        removeEntry(s, b);
        --*l;
    } else if (e < *l && near(s.x[e], s.y[e], px, py, 0.01f)) {
        removeEntry(s, e);
        --*l;
    }
    return true;
}

bool cn_so_scan_contour(SoList &s, int h, int *l, int *status)
{
    // No crossing yet: one near the origin is as real as any other.
    bool haveLast = false;
    float lastx = 0, lasty = 0;
    int a = h + 2, splits = 0;
    SoBoxes boxes;
    boxes.build(s, h, *l);
    // Each split is bounded: crossings that keep coming back stop the scan.
    while (*l - h + 1 > 4 && a + 1 <= *l && splits < 200) {
        bool split = false;
        // B runs over the segments before A, from the closing one on.
        const int b0 = a + 1 == *l ? h + 2 : h + 1;
        const SoBox boxA = boxes.box[size_t(a + 1)];
        for (int b = b0; b <= a - 1 && !split; ++b) {
            if (const int k = boxes.skip(b, boxA)) {
                b += k - 1;
                continue;
            }
            float px, py;
            if (apart(boxes.box[size_t(b)], boxA) || !cn_so_cross(s, b, a + 1, haveLast, lastx, lasty, &px, &py))
                continue;
            if (b == a - 1 && near(s.x[b], s.y[b], s.x[a], s.y[a], 1.5f))
                continue;
            if (a + 1 == *l && b == h + 1 && near(s.x[h], s.y[h], s.x[h + 1], s.y[h + 1], 1.5f))
                continue;
            if (haveLast && near(px, py, lastx, lasty, 1.0f))
                continue;
            haveLast = true;
            lastx = px;
            lasty = py;
            if (!cn_so_split_loop(s, h, l, b, a + 1, px, py)) {
                *status = 1;
                return false;
            }
            split = true;
            ++splits;
            a = std::max(h + 2, b - 1);
            boxes.build(s, h, *l);
        }
        if (!split)
            ++a;
    }
    return true;
}

double signedArea(const SoList &s, int h, int l)
{
    double sum = 0;
    for (int i = h; i < l; ++i)
        sum += double(s.x[i]) * s.y[i + 1] - double(s.x[i + 1]) * s.y[i];
    sum += double(s.x[l]) * s.y[h] - double(s.x[h]) * s.y[l];
    return sum / 2;
}

void cn_so_select(SoList &s, int sense, int parity)
{
    const bool shrinking = cn_common().sign * float(parity) <= 0;
    int keepGrown = 0;
    float widest = -1;
    if (!shrinking)
        for (int h = 1; h <= s.n; h = s.pieceEnd(h) + 1) {
            const int l = s.pieceEnd(h);
            const double area = signedArea(s, h, l);
            const int ps = area > 0 ? 1 : area < 0 ? -1 : 0;
            if (ps != sense && ps != 0)
                continue;
            float lo = s.x[h], hi = s.x[h];
            for (int i = h; i <= l; ++i) {
                lo = std::min(lo, s.x[i]);
                hi = std::max(hi, s.x[i]);
            }
            if (hi - lo > widest) {
                widest = hi - lo;
                keepGrown = h;
            }
        }
    for (int h = 1; h <= s.n;) {
        const int l = s.pieceEnd(h);
        const double area = signedArea(s, h, l);
        const int ps = area > 0 ? 1 : area < 0 ? -1 : 0;
        bool drop;
        if (shrinking)
            drop = ps != sense || std::fabs(area) < 100;
        else
            drop = (ps == sense || ps == 0) && h != keepGrown;
        if (drop) {
            s.remove(h - 1, l - h + 1);
            if (keepGrown > h)
                keepGrown -= l - h + 1;
            continue;
        }
        h = l + 1;
    }
}

} // namespace

int cn_self_overlap(CnPts *p, const int *first, int *last, const int *sense, const int *parity,
                    int *pieces, int *status)
{
    *status = 0;
    *pieces = 1;
    const int f = *first;
    if (*last < f)
        return 0;
    const int n = *last - f + 1;
    if (n < 4)
        return 0;
    SoList s;
    if (!s.make(4 * n + 256)) {
        *status = 1;
        return 0;
    }
    cn_run_tangents(p, first, last);
    if (!cn_so_biarcs(p, f, *last, &s)) {
        s.release();
        *status = 1;
        return 0;
    }
    for (int h = 1; h <= s.n; h = s.pieceEnd(h) + 1) {
        int l = s.pieceEnd(h);
        if (!cn_so_scan_contour(s, h, &l, status)) {
            s.release();
            return 0;
        }
        if (s.n > 4000) // more loops than any contour makes: stop splitting
            break;
    }
    int count = 0;
    for (int h = 1; h <= s.n; h = s.pieceEnd(h) + 1)
        ++count;
    if (count > 1000) {
        s.release();
        *status = 2;
        return 0;
    }
    cn_so_select(s, *sense, *parity);
    int points = 0;
    for (int i = 1; i <= s.n; ++i)
        points += s.type(i) > 0;
    if (p->n - n + points >= p->cap) {
        s.release();
        *status = 1;
        return 0;
    }
    // The contour's points give way to the collected ones.
    const int pos = f - 1;
    cn_delete_points(p, &pos, &n);
    cn_insert_run(p, &pos, &points, status);
    if (*status != 0) {
        s.release();
        return 0;
    }
    int w = f;
    *pieces = 0;
    for (int i = 1; i <= s.n; ++i) {
        if (s.type(i) == 0)
            continue;
        p->T(w) = int16_t(s.type(i));
        p->X(w) = s.x[i];
        p->Y(w) = s.y[i];
        *pieces += s.type(i) == 12 && s.kind(i) == kStart;
        ++w;
    }
    *last = f + points - 1;
    s.release();
    // Every piece restarted at a corner and tidied.
    for (int pf = f; pf <= *last;) {
        int pl = pf + 1;
        while (pl <= *last && p->T(pl) != 12)
            ++pl;
        --pl;
        cn_restart(&pf, &pl, p->t, p->x, p->y);
        const float limit = 100;
        if (pl - pf > 2)
            cn_fix_short_chords(p, &pf, &pl, &limit);
        const int before = pl;
        if (pl - pf > 3)
            cn_merge_near_points(p, &pf, &pl, &cn_common().merge1, &cn_common().merge2);
        *last -= before - pl;
        pf = pl + 1;
    }
    return 0;
}
