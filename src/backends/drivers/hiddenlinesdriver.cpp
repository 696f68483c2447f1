#include "hiddenlinesdriver.h"

#include "backtobe.h"
#include "betozr.h"
#include "hiddenlines.h"
#include "pointarrays.h"
#include "rwbcharacter.h"
#include "rwbcontourorder.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbqq.h"
#include "rwbselect.h"
#include "rwbtangentmark.h"
#include "rwbzrprepare.h"
#include "sfntimplied.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWorkPoints = 30000;
constexpr int kTableWords = 1000;
constexpr float kBody = 15000.0f;
constexpr float kReuseTolerance = 10.0f;

// The box of values 0..n-1 as arrminmax takes it (0 for no values).
void range(const float *v, int n, float *lo, float *hi)
{
    *lo = *hi = 0;
    for (int i = 0; i < n; ++i) {
        if (i == 0 || v[i] < *lo)
            *lo = v[i];
        if (i == 0 || v[i] > *hi)
            *hi = v[i];
    }
}

// v as printf's "%f" writes it (the float taken as a double, six decimals,
// the nearest with ties to even), appended at out; the listing of a QQ run
// prints every point, and printf's general conversion was most of its cost.
// float times 10^6 is exact in a double (24 + 20 bits), so rounding that
// product is rounding the exact decimal value.
char *appendFixed(char *out, float v)
{
    const double d = double(v) * 1e6;
    if (!std::isfinite(d) || std::fabs(d) >= 9e18)
        return out + std::sprintf(out, "%f", double(v));
    const long long r = std::llrint(std::fabs(d));
    if (std::signbit(v))
        *out++ = '-';
    char digits[24];
    int n = std::sprintf(digits, "%lld", r / 1000000);
    std::memcpy(out, digits, size_t(n));
    out += n;
    *out++ = '.';
    long long frac = r % 1000000;
    for (int k = 5; k >= 0; --k) {
        out[k] = char('0' + frac % 10);
        frac /= 10;
    }
    return out + 6;
}

// "bezier nach hl %d: k %d x %f y %f\n" for one point of the listing.
void listPoint(int i, int type, float x, float y)
{
    char line[160];
    char *p = line + std::sprintf(line, "bezier nach hl %d: k %d x ", i, type);
    p = appendFixed(p, x);
    std::memcpy(p, " y ", 3);
    p = appendFixed(p + 3, y);
    *p++ = '\n';
    std::fwrite(line, 1, size_t(p - line), stdout);
}

// Points in three zovmalloc arrays.
struct Area {
    int16_t *types = nullptr;
    float *x = nullptr, *y = nullptr;
    int count = 0;
    bool take(int n)
    {
        types = static_cast<int16_t *>(zovmalloc(n * int(sizeof(int16_t))));
        x = static_cast<float *>(zovmalloc(n * int(sizeof(float))));
        y = static_cast<float *>(zovmalloc(n * int(sizeof(float))));
        return types && x && y;
    }
    void release()
    {
        zovfree(&types);
        zovfree(&x);
        zovfree(&y);
    }
    void put(int16_t t, float px, float py)
    {
        types[count] = t;
        x[count] = px;
        y[count] = py;
        ++count;
    }
};

// The work areas, taken once and kept for every later call: zeroing
// megabytes for each glyph would cost more than the glyph's overlap
// removal. The conversion area is sized per call.
struct Work {
    Area selected, other, result, zr, conversion;
    float *core[6] = {};
    int16_t *table = nullptr, *rtable = nullptr;
    bool ready = false;
    bool take()
    {
        selected.count = other.count = result.count = zr.count = 0;
        if (ready)
            return true;
        bool ok = selected.take(kWorkPoints) && other.take(kWorkPoints) && result.take(kWorkPoints)
            && zr.take(kWorkPoints);
        for (float *&c : core)
            ok = ok && (c = static_cast<float *>(zovmalloc(kWorkPoints * int(sizeof(float)))));
        table = static_cast<int16_t *>(zovmalloc(kTableWords * int(sizeof(int16_t))));
        rtable = static_cast<int16_t *>(zovmalloc(kTableWords * int(sizeof(int16_t))));
        ready = ok && table && rtable;
        if (!ready)
            release();
        return ready;
    }
    void release()
    {
        selected.release();
        other.release();
        result.release();
        zr.release();
        for (float *&c : core)
            zovfree(&c);
        zovfree(&table);
        zovfree(&rtable);
        ready = false;
    }
};

Work &work()
{
    static Work w;
    return w;
}

// A line, quadratic or cubic piece: its control polygon holds the curve.
struct Bez {
    int n; // points, 2 to 4
    float x[4], y[4];
    void box(float *x0, float *x1, float *y0, float *y1) const
    {
        *x0 = *x1 = x[0];
        *y0 = *y1 = y[0];
        for (int k = 1; k < n; ++k) {
            *x0 = std::min(*x0, x[k]);
            *x1 = std::max(*x1, x[k]);
            *y0 = std::min(*y0, y[k]);
            *y1 = std::max(*y1, y[k]);
        }
    }
    // The halves at t = 0.5 (de Casteljau).
    void split(Bez &a, Bez &b) const
    {
        float px[4][4], py[4][4];
        for (int k = 0; k < n; ++k) {
            px[0][k] = x[k];
            py[0][k] = y[k];
        }
        for (int r = 1; r < n; ++r)
            for (int k = 0; k < n - r; ++k) {
                px[r][k] = (px[r - 1][k] + px[r - 1][k + 1]) / 2;
                py[r][k] = (py[r - 1][k] + py[r - 1][k + 1]) / 2;
            }
        a.n = b.n = n;
        for (int k = 0; k < n; ++k) {
            a.x[k] = px[k][0];
            a.y[k] = py[k][0];
            b.x[k] = px[n - 1 - k][k];
            b.y[k] = py[n - 1 - k][k];
        }
    }
};

// Whether the two pieces may come within margin of each other: their
// boxes are split down until they part or are too small to tell.
bool piecesMeet(const Bez &p, const Bez &q, float margin, int depth)
{
    float ax0, ax1, ay0, ay1, bx0, bx1, by0, by1;
    p.box(&ax0, &ax1, &ay0, &ay1);
    q.box(&bx0, &bx1, &by0, &by1);
    if (ax0 - margin > bx1 || bx0 - margin > ax1 || ay0 - margin > by1 || by0 - margin > ay1)
        return false;
    const float sp = std::max(ax1 - ax0, ay1 - ay0), sq = std::max(bx1 - bx0, by1 - by0);
    if (depth >= 24 || std::max(sp, sq) < 4 * margin)
        return true;
    Bez h1, h2;
    if (sp >= sq) {
        p.split(h1, h2);
        return piecesMeet(h1, q, margin, depth + 1) || piecesMeet(h2, q, margin, depth + 1);
    }
    q.split(h1, h2);
    return piecesMeet(p, h1, margin, depth + 1) || piecesMeet(p, h2, margin, depth + 1);
}

// Whether the BE or QQ points (0..n-1, in body units; QQ with its implied
// points made explicit) may meet themselves anywhere: two pieces of
// different contours, or two of one contour that are not neighbours, that
// come within a unit of each other. Without any, a union has nothing to
// remove.
bool mayOverlap(const int16_t *types, const float *x, const float *y, int n)
{
    struct Seg {
        float x0, x1, y0, y1;
        int contour, index, last;
        Bez bez;
    };
    static std::vector<Seg> segs;
    segs.clear();
    const float margin = 1.0f;
    int contour = 0, first = 0;
    for (int i = 0; i < n;) {
        if (types[i] == 12) {
            ++contour;
            first = int(segs.size());
        }
        int j = i + 1;
        while (j < n && types[j] == 14)
            ++j;
        if (j >= n || types[j] == 12) {
            i = j;
            continue;
        }
        // More than two controls in a row: no piece of ours; say it may.
        if (j - i > 3)
            return true;
        Seg g{0, 0, 0, 0, contour, int(segs.size()) - first, 0, {}};
        g.bez.n = j - i + 1;
        for (int k = i; k <= j; ++k) {
            g.bez.x[k - i] = x[k];
            g.bez.y[k - i] = y[k];
        }
        g.bez.box(&g.x0, &g.x1, &g.y0, &g.y1);
        g.x0 -= margin;
        g.y0 -= margin;
        g.x1 += margin;
        g.y1 += margin;
        segs.push_back(g);
        i = j;
    }
    // Each piece learns the number of its contour's last one.
    for (size_t k = segs.size(); k-- > 0;)
        segs[k].last = k + 1 < segs.size() && segs[k + 1].contour == segs[k].contour ? segs[k + 1].last : segs[k].index;
    std::sort(segs.begin(), segs.end(), [](const Seg &a, const Seg &b) { return a.x0 < b.x0; });
    for (size_t a = 0; a < segs.size(); ++a)
        for (size_t b = a + 1; b < segs.size() && segs[b].x0 <= segs[a].x1; ++b) {
            const Seg &p = segs[a], &q = segs[b];
            if (q.y0 > p.y1 || q.y1 < p.y0)
                continue;
            if (p.contour == q.contour) {
                const int d = std::abs(p.index - q.index);
                if (d == 1 || d == p.last)
                    continue;
            }
            if (piecesMeet(p.bez, q.bez, margin, 0))
                return true;
        }
    return false;
}

// Whether contour c (from 1, points first..last from 0) takes part.
bool contourSelected(const RwbCharacter *rec, int c, int first, int last)
{
    if (!rec->selection)
        return true;
    if (rwb_get_selection_mode(rec) == RWB_SELECT_POINTS) {
        for (int i = first; i <= last; ++i)
            if (rec->selection[i])
                return true;
        return false;
    }
    return rec->selection[c - 1] != 0;
}

// The QQ result in w.selected: outer contours (even nesting) clockwise,
// holes counter-clockwise, and on-curve points midway between their two
// controls dropped. 1 when its contour table does not fit.
int orientQq(Work &w)
{
    int st = 0;
    fkhzr_(w.selected.types, w.selected.x, w.selected.y, &w.selected.count, w.rtable, &kTableWords, &st);
    if (st != 0)
        return 1;
    for (int k = 1;; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, found = 0;
        zr4poi(w.rtable, &k, &sense, &nesting, &first, &last, &found);
        if (found != 0)
            break;
        if ((nesting % 2 == 1 && sense == -1) || (nesting % 2 == 0 && sense == 1))
            reversecontour(&first, &last, w.selected.types, w.selected.x, w.selected.y);
    }
    qq_merge_midpoints(&w.selected.count, w.selected.types, w.selected.x, w.selected.y);
    return 0;
}

// The QQ path on the selected points (body units): the result, QQ, back
// in w.selected. Returns the status.
int hiddenLinesQq(Work &w, long mode)
{
    const int capacity = kWorkPoints;
    if (ttInsertImpliedPoints(&w.selected.count, w.selected.types, w.selected.x, w.selected.y, &capacity) != 0)
        return 1;
    const int n = w.selected.count;
    // A control point gives two cubic ones before the point it ends on.
    const int room = 2 * n > 0 ? 2 * n : 1;
    if (!w.conversion.take(room))
        return 1;
    int be = 0;
    if (qqtobe_points(w.selected.types, w.selected.x, w.selected.y, &n, w.conversion.types, w.conversion.x,
                      w.conversion.y, &be, &room)
        != 0)
        return 1;
    w.conversion.count = be;
    int st = 0;
    fkhzr_(w.conversion.types, w.conversion.x, w.conversion.y, &be, w.table, &kTableWords, &st);
    if (st != 0)
        return 1;
    int count = be, contours = 0;
    const int rcap = kWorkPoints, zcap = kWorkPoints;
    const float tol = kReuseTolerance;
    hl_be(w.table, w.conversion.types, w.conversion.x, w.conversion.y, &count, &contours, w.result.types,
          w.result.x, w.result.y, &rcap, w.rtable, &kTableWords, w.zr.types, w.zr.x, w.zr.y, &zcap, w.core[0],
          w.core[1], w.core[2], w.core[3], w.core[4], w.core[5], &tol, &mode, &st);
    if (st != 0)
        return st;
    w.result.count = count;
    for (int i = 0; i < count; ++i) {
        listPoint(i, int(w.result.types[i]), w.result.x[i], w.result.y[i]);
        if (w.result.types[i] == 15)
            w.result.types[i] = 13;
    }
    int qq = 0;
    st = backtoqq(&w.result.count, w.result.types, w.result.x, w.result.y, &w.selected.count, w.selected.types,
                  w.selected.x, w.selected.y, &w.conversion.count, w.conversion.types, w.conversion.x,
                  w.conversion.y, &qq, w.zr.types, w.zr.x, w.zr.y, &zcap);
    if (st != 0)
        return st;
    w.selected.count = 0;
    for (int i = 0; i < qq; ++i)
        w.selected.put(w.zr.types[i], w.zr.x[i], w.zr.y[i]);
    if (orientQq(w) != 0)
        return 1;
    w.conversion.release();
    return 0;
}


// --- Contours the core cannot take as they are ---------------------------
//
// The core fills an outline by the nesting of its contours and merges
// contours that cross or touch one another, but it leaves a contour that
// crosses itself as it is, and contours that coincide make it drop a
// counter. Before it runs, each self-crossing contour becomes the simple
// loops that bound its filled region (non-zero rule), and coinciding
// contours are taken once (the same way round) or not at all (opposite
// ways round, where they cancel).

struct ZrPoint {
    int16_t type;
    float x, y;
};
using ZrContour = std::vector<ZrPoint>; // without the closing repeat

double signedArea(const ZrContour &c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const ZrPoint &p = c[i], &q = c[(i + 1) % c.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

// How many times the closed polygon c winds around (x, y).
int windingAt(const std::vector<ZrPoint> &c, double x, double y)
{
    int w = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const ZrPoint &p = c[i], &q = c[(i + 1) % c.size()];
        const double cross = (double(q.x) - p.x) * (y - p.y) - (x - p.x) * (double(q.y) - p.y);
        if (p.y <= y && y < q.y && cross > 0)
            ++w;
        else if (q.y <= y && y < p.y && cross < 0)
            --w;
    }
    return w;
}

// Where the edges a0-a1 and b0-b1 cross inside both (not at their ends):
// the parameters along each.
bool properCross(const ZrPoint &a0, const ZrPoint &a1, const ZrPoint &b0, const ZrPoint &b1, double *ta,
                 double *tb)
{
    const double rx = double(a1.x) - a0.x, ry = double(a1.y) - a0.y;
    const double sx = double(b1.x) - b0.x, sy = double(b1.y) - b0.y;
    const double d = rx * sy - ry * sx;
    if (std::fabs(d) < 1e-12)
        return false;
    const double qx = double(b0.x) - a0.x, qy = double(b0.y) - a0.y;
    const double t = (qx * sy - qy * sx) / d, u = (qx * ry - qy * rx) / d;
    const double eps = 1e-6;
    if (t <= eps || t >= 1 - eps || u <= eps || u >= 1 - eps)
        return false;
    *ta = t;
    *tb = u;
    return true;
}

// The loops that bound the filled region of contour c, which crosses
// itself; false (c stays) when it does not or the crossings are too many.
bool splitSelfCrossing(const ZrContour &c, std::vector<ZrContour> &loops)
{
    const size_t m = c.size();
    if (m < 4)
        return false;
    struct Cut {
        double t;
        int id;
        float x, y;
    };
    // Edges by their lowest y: an edge meets only those that start below
    // its top, and most contours have no crossing at all.
    struct Found {
        size_t i, j;
        double ti, tj;
    };
    static std::vector<size_t> order;
    static std::vector<float> lo, hi;
    static std::vector<Found> found;
    order.resize(m);
    lo.resize(m);
    hi.resize(m);
    found.clear();
    for (size_t i = 0; i < m; ++i) {
        order[i] = i;
        lo[i] = std::min(c[i].y, c[(i + 1) % m].y);
        hi[i] = std::max(c[i].y, c[(i + 1) % m].y);
    }
    std::sort(order.begin(), order.end(), [](size_t a, size_t b) { return lo[a] < lo[b]; });
    for (size_t p = 0; p < m; ++p) {
        const size_t a = order[p];
        const float ax0 = std::min(c[a].x, c[(a + 1) % m].x), ax1 = std::max(c[a].x, c[(a + 1) % m].x);
        for (size_t q = p + 1; q < m && lo[order[q]] <= hi[a]; ++q) {
            const size_t b = order[q];
            if (std::max(c[b].x, c[(b + 1) % m].x) < ax0 || std::min(c[b].x, c[(b + 1) % m].x) > ax1)
                continue;
            const size_t i = std::min(a, b), j = std::max(a, b);
            if (j == i + 1 || (i == 0 && j == m - 1))
                continue;
            double ta, tb;
            if (!properCross(c[i], c[(i + 1) % m], c[j], c[(j + 1) % m], &ta, &tb))
                continue;
            if (found.size() >= 200)
                return false;
            found.push_back({i, j, ta, tb});
        }
    }
    if (found.empty())
        return false;
    std::vector<std::vector<Cut>> cuts(m);
    int crossings = 0;
    for (const Found &f : found) {
        ++crossings;
        const ZrPoint &a0 = c[f.i], &a1 = c[(f.i + 1) % m];
        const float x = float(a0.x + f.ti * (double(a1.x) - a0.x)), y = float(a0.y + f.ti * (double(a1.y) - a0.y));
        cuts[f.i].push_back({f.ti, crossings, x, y});
        cuts[f.j].push_back({f.tj, crossings, x, y});
    }
    // The contour with its crossings in place; each crossing comes twice.
    std::vector<ZrPoint> seq;
    std::vector<int> ids;
    for (size_t i = 0; i < m; ++i) {
        seq.push_back(c[i]);
        ids.push_back(0);
        std::sort(cuts[i].begin(), cuts[i].end(), [](const Cut &a, const Cut &b) { return a.t < b.t; });
        for (const Cut &k : cuts[i]) {
            seq.push_back({13, k.x, k.y});
            ids.push_back(k.id);
        }
    }
    // An edge bounds the filled region (non-zero rule) when one side of it
    // winds 0 times: the side on its right, as the contour runs, winds one
    // less than the side on its left. Such edges keep their direction.
    const size_t e = seq.size();
    std::vector<char> kept(e, 0);
    for (size_t k = 0; k < e; ++k) {
        const ZrPoint &p = seq[k], &q = seq[(k + 1) % e];
        const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, len = std::hypot(dx, dy);
        if (len == 0)
            continue;
        const double off = std::min(0.01, 0.001 * len);
        const double rx = (double(p.x) + q.x) / 2 + off * dy / len, ry = (double(p.y) + q.y) / 2 - off * dx / len;
        const int right = windingAt(seq, rx, ry);
        kept[k] = (right == 0) != (right + 1 == 0);
    }
    // Chained into loops: at a crossing the way on turns onto the other
    // strand where that bounds the region too, so that loops touch there
    // but never cross.
    std::vector<size_t> twin(e, e);
    for (size_t k = 0; k < e; ++k)
        for (size_t l = 0; l < e && ids[k] != 0; ++l)
            if (l != k && ids[l] == ids[k])
                twin[k] = l;
    std::vector<char> used(e, 0);
    loops.clear();
    for (size_t start = 0; start < e; ++start) {
        if (!kept[start] || used[start])
            continue;
        ZrContour loop;
        size_t k = start;
        for (size_t steps = 0; steps <= e; ++steps) {
            used[k] = 1;
            loop.push_back(seq[k]);
            const size_t next = (k + 1) % e;
            size_t to = next;
            if (twin[next] < e && kept[twin[next]] && !used[twin[next]])
                to = twin[next];
            if (to == start || (twin[next] == start && kept[start])) {
                k = start;
                break;
            }
            if (!kept[to] || used[to])
                return false;
            k = to;
        }
        if (k != start)
            return false;
        if (loop.size() >= 3 && std::fabs(signedArea(loop)) > 1.0)
            loops.push_back(loop);
    }
    return !loops.empty();
}

bool samePoint(const ZrPoint &a, const ZrPoint &b)
{
    return std::fabs(a.x - b.x) <= 0.5f && std::fabs(a.y - b.y) <= 0.5f;
}

// 1 when b runs through a's points the same way round, -1 the other way,
// 0 when the two differ.
int coincide(const ZrContour &a, const ZrContour &b)
{
    const size_t m = a.size();
    if (m != b.size() || m == 0)
        return 0;
    for (size_t s = 0; s < m; ++s) {
        if (!samePoint(a[0], b[s]))
            continue;
        bool forward = true, backward = true;
        for (size_t k = 1; k < m && (forward || backward); ++k) {
            forward = forward && samePoint(a[k], b[(s + k) % m]);
            backward = backward && samePoint(a[k], b[(s + m - k) % m]);
        }
        if (forward)
            return 1;
        if (backward)
            return -1;
    }
    return 0;
}

// The n points (from 0) with self-crossing contours split and coinciding
// contours settled, into out; false when nothing changed. Open contours
// are left as they are.
bool untangle(const int16_t *types, const float *x, const float *y, int n, std::vector<ZrPoint> &out)
{
    struct Entry {
        ZrContour points; // closed ones without their closing repeat
        bool closed = false;
        ZrPoint closing{};
    };
    std::vector<Entry> contours;
    std::vector<ZrPoint> loose; // points before the first start
    for (int i = 0; i < n; ++i) {
        if (types[i] == 12)
            contours.emplace_back();
        (contours.empty() ? loose : contours.back().points).push_back({types[i], x[i], y[i]});
    }
    for (Entry &e : contours) {
        ZrContour &c = e.points;
        if (c.size() >= 4 && c.back().x == c.front().x && c.back().y == c.front().y) {
            e.closing = c.back();
            c.pop_back();
            e.closed = true;
        }
    }
    bool changed = false;
    std::vector<bool> drop(contours.size(), false);
    for (size_t a = 0; a < contours.size(); ++a)
        for (size_t b = a + 1; b < contours.size() && !drop[a]; ++b) {
            if (drop[b] || !contours[a].closed || !contours[b].closed)
                continue;
            const int how = coincide(contours[a].points, contours[b].points);
            if (how != 0) {
                drop[b] = true;
                drop[a] = how < 0;
                changed = true;
            }
        }
    std::vector<Entry> result;
    for (size_t k = 0; k < contours.size(); ++k) {
        if (drop[k])
            continue;
        std::vector<ZrContour> loops;
        if (contours[k].closed && splitSelfCrossing(contours[k].points, loops)) {
            changed = true;
            for (ZrContour &l : loops) {
                Entry e;
                e.closed = true;
                // A loop that kept the contour's start closes as it did.
                e.closing = l[0].type == 12 ? contours[k].closing : ZrPoint{13, l[0].x, l[0].y};
                l[0].type = 12;
                e.points = std::move(l);
                result.push_back(std::move(e));
            }
        } else {
            result.push_back(contours[k]);
        }
    }
    if (!changed)
        return false;
    out = loose;
    for (const Entry &e : result) {
        out.insert(out.end(), e.points.begin(), e.points.end());
        if (e.closed)
            out.push_back(e.closing);
    }
    return true;
}
// The core can leave a spike where two straight edges of its operands ran
// along one line: a corner whose two neighbours are one point. The corner
// and one of the neighbours go.
int dropSpikes(int n, int16_t *types, float *x, float *y)
{
    const auto corner = [&](int i) { return types[i] == 13 || types[i] == 15; };
    int out = 0;
    for (int i = 0; i < n; ++i) {
        types[out] = types[i];
        x[out] = x[i];
        y[out] = y[i];
        ++out;
        // A spike is the middle of the last three points kept, all corners
        // of one contour (the first may be its start).
        while (out >= 3 && corner(out - 1) && corner(out - 2) && types[out - 3] != 14
               && std::fabs(x[out - 1] - x[out - 3]) <= 0.5f && std::fabs(y[out - 1] - y[out - 3]) <= 0.5f) {
            // The first of the three stays; where the last closed the
            // contour, the first closes it in its place.
            if (types[out - 3] != 12) {
                x[out - 3] = x[out - 1];
                y[out - 3] = y[out - 1];
            }
            out -= 2;
        }
    }
    return out;
}

// The core can write a contour that runs through one point twice (two
// loops that touch there); each loop becomes a contour of its own, so that
// no contour touches itself. The n points are rewritten in place; returns
// their new number, or n when they would not fit kHlPoints.
int splitPinched(int n, int16_t *types, float *x, float *y)
{
    std::vector<ZrPoint> in, out;
    for (int i = 0; i < n; ++i)
        in.push_back({types[i], x[i], y[i]});
    bool changed = false;
    std::vector<ZrContour> work;
    for (int a = 0; a < n;) {
        int b = a + 1;
        while (b < n && in[size_t(b)].type != 12)
            ++b;
        const bool closed = in[size_t(a)].type == 12 && b - a >= 4 && in[size_t(b - 1)].x == in[size_t(a)].x
            && in[size_t(b - 1)].y == in[size_t(a)].y;
        if (!closed) {
            out.insert(out.end(), in.begin() + a, in.begin() + b);
            a = b;
            continue;
        }
        work.assign(1, ZrContour(in.begin() + a, in.begin() + b - 1));
        const ZrPoint closing = in[size_t(b - 1)];
        for (size_t w = 0; w < work.size(); ++w) {
            bool split = true;
            while (split) {
                split = false;
                ZrContour &c = work[w];
                const size_t m = c.size();
                for (size_t i = 0; i < m && !split; ++i)
                    for (size_t j = i + 2; j < m && !split; ++j) {
                        if (c[i].x != c[j].x || c[i].y != c[j].y || (i == 0 && j == m - 1))
                            continue;
                        ZrContour loop(c.begin() + long(i), c.begin() + long(j));
                        ZrContour rest(c.begin() + long(j), c.end());
                        rest.insert(rest.end(), c.begin(), c.begin() + long(i));
                        if (loop.size() < 3 || rest.size() < 3)
                            continue;
                        loop[0].type = 13;
                        rest[0].type = 13;
                        c = std::move(rest);
                        work.push_back(std::move(loop));
                        split = changed = true;
                    }
            }
        }
        for (size_t w = 0; w < work.size(); ++w) {
            const ZrContour &c = work[w];
            const bool original = c[0].type == 12;
            out.push_back({12, c[0].x, c[0].y});
            out.insert(out.end(), c.begin() + 1, c.end());
            out.push_back(original ? closing : ZrPoint{13, c[0].x, c[0].y});
        }
        a = b;
    }
    if (!changed || int(out.size()) > kHlPoints)
        return n;
    for (size_t i = 0; i < out.size(); ++i) {
        types[i] = out[i].type;
        x[i] = out[i].x;
        y[i] = out[i].y;
    }
    return int(out.size());
}

// The chord arrays the loader fills, for a whole working outline.
float g_chordx[kHlPoints + 1], g_chordy[kHlPoints + 1], g_chordl[kHlPoints + 1];

int loadWorking(int role)
{
    HlWork &w = hl_work();
    int st = 0;
    hl_load_contour(&role, &w.WN, w.WFRAME + 1, w.WTYPES + 1, w.WX + 1, w.WY + 1, w.WAUX1 + 1, w.WAUX2 + 1,
                    w.WAUX3 + 1, g_chordx + 1, g_chordy + 1, g_chordl + 1, &st);
    return st;
}

int cutWorking()
{
    HlWork &w = hl_work();
    const int placement = 0, post = 1, capacity = kHlPoints;
    const float gap = 0;
    float advance = 0;
    int count = 0, st = 0;
    hl_cut(&placement, &post, &gap, &capacity, &count, w.WFRAME + 1, w.WTYPES + 1, w.WX + 1, w.WY + 1, &advance,
           &st);
    if (st == 0)
        w.WN = count;
    return st;
}

// Mode 1 of the driver on n points (at most kHlPoints): the core's groups
// combined one after another into its working outline. merged false when
// there was nothing to merge (the working outline is then of no use).
int combineGroups(const int *modeword, const int16_t *types, const float *x, const float *y, int n,
                  const float *header, bool *merged)
{
    HlWork &w = hl_work();
    *merged = false;
    w.BOOLMODE = *modeword;
    w.PERIOD = 1;
    int count = 0;
    float frame[6];
    hl_get(header, &count, frame);
    std::memcpy(w.WTYPES + 1, types, sizeof(int16_t) * size_t(n));
    std::memcpy(w.WX + 1, x, sizeof(float) * size_t(n));
    std::memcpy(w.WY + 1, y, sizeof(float) * size_t(n));
    w.WN = n;
    std::memcpy(w.WFRAME + 1, frame, sizeof frame);
    int st = 0;
    hl_init(&st);
    if (st == 0)
        hl_evaluate(&st);
    if (st != 0) {
        w.NGROUPS = 0;
        return 1;
    }
    if (w.NGROUPS <= 1)
        return 0;
    int g = 1;
    hl_collect(&g, &st);
    for (g = 2; g <= w.NGROUPS && st == 0; ++g) {
        st = loadWorking(1);
        if (st == 0)
            hl_collect(&g, &st);
        if (st == 0)
            st = loadWorking(2);
        if (st == 0)
            st = cutWorking();
    }
    if (st != 0)
        return st;
    // A last pass against nothing, as a difference: the result's contours
    // in the core's order and senses.
    w.BOOLMODE = 1;
    st = loadWorking(1);
    if (st == 0) {
        const int kept = w.WN;
        w.WN = 0;
        st = loadWorking(2);
        w.WN = kept;
    }
    if (st == 0)
        st = cutWorking();
    w.BOOLMODE = *modeword;
    if (st != 0)
        return st;
    *merged = true;
    return 0;
}

} // namespace

int hl_run(const int *mode, const int *step, const int *modeword, int16_t *types, float *x, float *y,
           float *w1, float *w2, float *w3, float *header, int *status)
{
    *status = 0;
    if (*mode == 1) {
        const int n = int(header[7]);
        if (n < 0 || n > kHlPoints) {
            *status = 1;
            return 0;
        }
        // Groups are planned on the outline as it is: with nothing to merge
        // the caller's points stay exactly as they were.
        std::vector<ZrPoint> untangled;
        const bool changed = untangle(types, x, y, n, untangled);
        if (changed && int(untangled.size()) > kHlPoints) {
            *status = 1;
            return 0;
        }
        std::vector<int16_t> t;
        std::vector<float> px, py;
        if (changed)
            for (const ZrPoint &p : untangled) {
                t.push_back(p.type);
                px.push_back(p.x);
                py.push_back(p.y);
            }
        const int m = changed ? int(untangled.size()) : n;
        bool merged = false;
        const int st = combineGroups(modeword, changed ? t.data() : types, changed ? px.data() : x,
                                     changed ? py.data() : y, m, header, &merged);
        if (st != 0) {
            *status = st;
            return 0;
        }
        HlWork &w = hl_work();
        if (merged) {
            int k = dropSpikes(w.WN, w.WTYPES + 1, w.WX + 1, w.WY + 1);
            k = splitPinched(k, w.WTYPES + 1, w.WX + 1, w.WY + 1);
            std::memcpy(types, w.WTYPES + 1, sizeof(int16_t) * size_t(k));
            std::memcpy(x, w.WX + 1, sizeof(float) * size_t(k));
            std::memcpy(y, w.WY + 1, sizeof(float) * size_t(k));
            header[7] = float(k);
        } else if (changed) {
            std::memcpy(types, t.data(), sizeof(int16_t) * size_t(m));
            std::memcpy(x, px.data(), sizeof(float) * size_t(m));
            std::memcpy(y, py.data(), sizeof(float) * size_t(m));
            header[7] = float(m);
        }
        return 0;
    }
    if (*mode == 2) {
        hl_driver(mode, step, modeword, types, x, y, w1, w2, w3, header, status);
        if (*status == 0 && *step == 3)
            header[7] = float(dropSpikes(int(header[7]), types, x, y));
    }
    return 0;
}

int hl_be(const int16_t *btable, int16_t *btypes, float *bx, float *by, int *bcount, const int *nselected,
          int16_t *rtypes, float *rx, float *ry, const int *rcapacity, int16_t *rtable, const int *rtablecap,
          int16_t *ztypes, float *zx, float *zy, const int *zcapacity, float *w1, float *w2, float *w3,
          float *w4, float *w5, float *w6, const float *tolerance, const long *modeword, int *status)
{
    (void)nselected;
    *status = 0;
    int contours = 0, t = 0;
    contourcount(btable, &contours, &t);
    for (int i = 2; i <= t; ++i)
        if (btypes[i - 1] == 15 && btypes[i - 2] != 14)
            btypes[i - 1] = 13;
    const float one = 1.0f;
    int zn = 0, st = 0;
    hl_from_be(btable, &one, btypes, bx, by, ztypes, zx, zy, zcapacity, &zn, &st);
    if (st != 0) {
        *status = 1;
        return 0;
    }
    fkhzr_(ztypes, zx, zy, &zn, rtable, rtablecap, &st);
    // The conversion passes over a contour it takes for open (one whose
    // area comes to nothing, a figure eight of equal loops): combining the
    // rest would lose it.
    int zcontours = 0, last = 0;
    contourcount(rtable, &zcontours, &last);
    if (st != 0 || zcontours < contours) {
        *status = 1;
        return 0;
    }
    for (int k = 1;; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, found = 0;
        zr4poi(rtable, &k, &sense, &nesting, &first, &last, &found);
        if (found != 0)
            break;
        relabeltangents(&first, &last, ztypes, zx, zy);
    }
    const float close = 1.0f;
    mergeclosepoints(&zn, ztypes, zx, zy, &close);
    float header[100] = {};
    header[2] = 3;
    header[3] = 1;
    header[5] = 12;
    header[6] = 1;
    header[7] = float(zn);
    range(zx, zn, &header[12], &header[13]);
    range(zy, zn, &header[14], &header[15]);
    header[16] = 1;
    const int mode = 1, step = 0, word = int(*modeword);
    hl_run(&mode, &step, &word, ztypes, zx, zy, w1, w2, w3, header, &st);
    // The core's status is the back-end's: on failure its points are the
    // input's, and a result made from them would pass for success.
    if (st != 0) {
        *status = st;
        return 0;
    }
    zn = int(std::lround(header[7]));
    fkhzr_(ztypes, zx, zy, &zn, rtable, rtablecap, &st);
    if (st != 0) {
        *status = 1;
        return 0;
    }
    int out = 0;
    backtobe_(&zn, rtable, ztypes, zx, zy, btable, btypes, bx, by, bcount, rtypes, rx, ry, rcapacity, &out, w1,
              w2, w3, w4, w5, w6, tolerance, &st);
    if (st != 0) {
        *status = 1;
        return 0;
    }
    *bcount = out;
    return 0;
}

int rwb_hidden_lines(RwbCharacter *rec, long mode)
{
    if (!rec)
        return RWB_NO_RECORD;
    const int format = rwb_get_format(rec);
    if (format != RWB_FORMAT_ZR && format != RWB_FORMAT_BE && format != RWB_FORMAT_QQ)
        return RWB_BAD_CONVERSION;
    if (mode < 0 || mode > 3)
        return RWB_BAD_ARGUMENT;
    const int n = rwb_get_point_count(rec);
    if (n <= 0 || !rec->types || !rec->x || !rec->y)
        return 0;
    Work &w = work();
    if (!w.take())
        return 1;
    // The conversion area lives for this call only.
    struct Release {
        Area &a;
        ~Release() { a.release(); }
    } releaseConversion{w.conversion};
    int unit = rwb_get_unit(rec, 15000);
    if (unit <= 0)
        unit = 15000;
    const float f = kBody / float(unit);

    // Points before the first contour start belong to no contour: they stay.
    int c = 0;
    for (int a = 0; a < n;) {
        int b = a + 1;
        while (b < n && rec->types[b] != 12)
            ++b;
        const bool contour = rec->types[a] == 12;
        // Only closed contours of three points and more enclose anything;
        // any other stays as it is, with the unselected ones.
        const bool closed = b - a >= 4 && rec->x[b - 1] == rec->x[a] && rec->y[b - 1] == rec->y[a];
        const bool chosen = contour && contourSelected(rec, ++c, a, b - 1) && closed;
        Area &to = chosen ? w.selected : w.other;
        if (to.count + (b - a) > kWorkPoints)
            return 1;
        for (int i = a; i < b; ++i)
            to.put(rec->types[i], rec->x[i], rec->y[i]);
        a = b;
    }
    if (w.selected.count == 0)
        return 0;
    int st = 0;
    fkhzr_(w.selected.types, w.selected.x, w.selected.y, &w.selected.count, w.table, &kTableWords, &st);
    if (st != 0)
        return 1;
    for (int i = 0; i < w.selected.count; ++i) {
        w.selected.x[i] *= f;
        w.selected.y[i] *= f;
    }

    const Area *result = &w.result;
    // A union of BE or QQ contours that meet nowhere leaves them as they
    // are; the QQ ones still get the senses and points of the QQ path.
    if (format == RWB_FORMAT_QQ) {
        const int capacity = kWorkPoints;
        if (ttInsertImpliedPoints(&w.selected.count, w.selected.types, w.selected.x, w.selected.y, &capacity) != 0)
            return 1;
    }
    if (mode == 3 && format != RWB_FORMAT_ZR && !mayOverlap(w.selected.types, w.selected.x, w.selected.y, w.selected.count)) {
        result = &w.selected;
        if (format == RWB_FORMAT_QQ && orientQq(w) != 0)
            return 1;
    } else if (format == RWB_FORMAT_ZR) {
        if (w.selected.count > kHlPoints)
            return 1;
        float header[100] = {};
        header[7] = float(w.selected.count);
        range(w.selected.x, w.selected.count, &header[12], &header[13]);
        const int run = 1, step = 0, word = int(mode);
        hl_run(&run, &step, &word, w.selected.types, w.selected.x, w.selected.y, w.core[0], w.core[1], w.core[2],
               header, &st);
        if (st != 0)
            return st;
        w.selected.count = int(std::lround(header[7]));
        result = &w.selected;
    } else if (format == RWB_FORMAT_BE) {
        int count = w.selected.count, contours = 0;
        const int rcap = kWorkPoints, zcap = kWorkPoints;
        const float tol = kReuseTolerance;
        hl_be(w.table, w.selected.types, w.selected.x, w.selected.y, &count, &contours, w.result.types, w.result.x,
              w.result.y, &rcap, w.rtable, &kTableWords, w.zr.types, w.zr.x, w.zr.y, &zcap, w.core[0], w.core[1],
              w.core[2], w.core[3], w.core[4], w.core[5], &tol, &mode, &st);
        if (st != 0)
            return st;
        w.result.count = count;
    } else {
        st = hiddenLinesQq(w, mode);
        if (st != 0)
            return st;
        result = &w.selected;
    }

    // Checked before anything is written: the record stays as it was.
    const int total = result->count + w.other.count;
    if (total > rwb_get_point_capacity(rec))
        return RWB_POINT_CAPACITY;
    for (int i = 0; i < result->count; ++i) {
        const int16_t t = result->types[i];
        rec->types[i] = format != RWB_FORMAT_ZR && t == 15 ? int16_t(13) : t;
        rec->x[i] = result->x[i] / f;
        rec->y[i] = result->y[i] / f;
    }
    std::memcpy(rec->types + result->count, w.other.types, sizeof(int16_t) * size_t(w.other.count));
    std::memcpy(rec->x + result->count, w.other.x, sizeof(float) * size_t(w.other.count));
    std::memcpy(rec->y + result->count, w.other.y, sizeof(float) * size_t(w.other.count));
    rwb_set_points(rec, total, rec->types, rec->x, rec->y);
    if (format == RWB_FORMAT_BE)
        marktangents(rec->types, rec->x, rec->y, rec->contours);
    return 0;
}
