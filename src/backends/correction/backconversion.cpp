#include "backconversion.h"

#include "correctionsteps.h"
#include "cubicfitting.h"
#include "curveroutines.h"
#include "cutgeometry.h"
#include "pointarrays.h"
#include "rwbbetozr.h"
#include "rwbcontours.h"
#include "rwbdetail.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwbpointedit.h"
#include "rwbqq.h"
#include "sfntimplied.h"
#include "zovalloc.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr float kEndNear = 1.0f; // a run's ends within 1 unit of the segment's
constexpr float kAlongNear = 10.0f; // its curve points within 10 units of it
constexpr float kSplitTurning = 3.15905f; // pi and one degree
constexpr int kFitPoints = 256; // 511 samples of the 512 the cubic solver holds
constexpr int kQqRunPoints = 1000;

template <class T> T *cleared(int n)
{
    return static_cast<T *>(zovmalloc(int(sizeof(T)) * (n > 0 ? n : 1)));
}

bool exactly(float ax, float ay, float bx, float by)
{
    return ax == bx && ay == by;
}

bool within(float ax, float ay, float bx, float by, float d)
{
    return std::hypot(ax - bx, ay - by) < d;
}

// The contours of a table: first and last point (from 1), clamped to n.
bool contourOf(const int16_t *table, int c, int n, int *f, int *l)
{
    int sense = 0, nesting = 0, st = 0;
    zr4poi(table, &c, &sense, &nesting, f, l, &st);
    if (st != 0 || *f < 1 || *f > n)
        return false;
    if (*l > n)
        *l = n;
    return *l >= *f;
}

struct Out {
    int16_t *types;
    float *x, *y;
    int *count;
    int capacity;
    int *status;
    bool put(int type, float px, float py)
    {
        if (*count >= capacity) {
            *status = RWB_KERNEL_FULL;
            return false;
        }
        types[*count] = int16_t(type);
        x[*count] = px;
        y[*count] = py;
        ++*count;
        return true;
    }
};

struct NearIndex;

// What the back conversion reads of its input: the BE or QQ outline and
// whether its segments are quadratic; near, when given, lets the search for
// the nearest segment look at the contours near a point first.
struct Input {
    int n;
    const int16_t *table, *types;
    const float *x, *y;
    bool quadratic;
    NearIndex *near = nullptr;
    int span() const { return quadratic ? 2 : 3; }
    bool startsSegment(int j, int l) const
    {
        if (j + span() > l || types[j - 1] == 14 || types[j + span() - 1] == 14)
            return false;
        for (int k = 1; k < span(); ++k)
            if (types[j + k - 1] != 14)
                return false;
        return true;
    }
};

void segmentPoint(const Input &in, int j, float t, float *qx, float *qy);

// The input's contours with their boxes, and room for the points of those
// near a point, gathered in order.
struct NearIndex {
    struct Contour {
        int start, end; // from 0, the end its last point
        float x0, x1, y0, y1;
    };
    std::vector<Contour> contours;
    std::vector<int16_t> t;
    std::vector<float> x, y;
    std::vector<int> offset; // per gathered contour: its first input point
    std::vector<int> gathered;
};

void nearIndexOf(const Input &in, NearIndex *ix)
{
    const int nc = in.table ? rwbContourTotal(in.table) : 0;
    for (int c = 1; c <= nc; ++c) {
        int f, l;
        if (!contourOf(in.table, c, in.n, &f, &l))
            continue;
        NearIndex::Contour k{f - 1, l - 1, in.x[f - 1], in.x[f - 1], in.y[f - 1], in.y[f - 1]};
        for (int i = f - 1; i < l; ++i) {
            k.x0 = std::fmin(k.x0, in.x[i]);
            k.x1 = std::fmax(k.x1, in.x[i]);
            k.y0 = std::fmin(k.y0, in.y[i]);
            k.y1 = std::fmax(k.y1, in.y[i]);
        }
        ix->contours.push_back(k);
    }
}

void searchNearest(const Input &in, const int *n, const int16_t *types, const float *x,
                   const float *y, float px, float py, float *t, int *s, int *st)
{
    if (in.quadratic)
        nearestpositionqq(n, types, x, y, &px, &py, t, s, st);
    else
        nearestposition(n, types, x, y, &px, &py, t, s, st);
}

// The distance from P to input segment s (from 0) at t: the curve's point,
// or the foot on a straight segment.
float footDistance(const Input &in, int s, float t, float px, float py)
{
    if (s + in.span() < in.n && in.types[s + 1] == 14) {
        float qx = 0, qy = 0;
        segmentPoint(in, s + 1, t, &qx, &qy);
        return std::hypot(px - qx, py - qy);
    }
    const float ex = in.x[s + 1] - in.x[s], ey = in.y[s + 1] - in.y[s];
    const float len2 = ex * ex + ey * ey;
    const float u = len2 > 0 ? std::fmax(0.f, std::fmin(1.f, ((px - in.x[s]) * ex + (py - in.y[s]) * ey) / len2)) : 0;
    return std::hypot(px - in.x[s] - u * ex, py - in.y[s] - u * ey);
}

// The nearest position among the contours whose box lies within reach +
// kEndNear of P, when it lies within reach: then no contour left out can
// hold a nearer one, and the search over the whole input would find the
// same. False otherwise.
bool nearestAmongNear(const Input &in, float px, float py, float reach, float *t, int *s)
{
    NearIndex &ix = *in.near;
    ix.t.clear();
    ix.x.clear();
    ix.y.clear();
    ix.offset.clear();
    ix.gathered.clear();
    const float r = reach + kEndNear;
    for (const NearIndex::Contour &k : ix.contours) {
        const float dx = std::fmax(0.f, std::fmax(k.x0 - px, px - k.x1));
        const float dy = std::fmax(0.f, std::fmax(k.y0 - py, py - k.y1));
        if (!(dx <= r && dy <= r && std::hypot(dx, dy) <= r))
            continue;
        ix.offset.push_back(k.start);
        ix.gathered.push_back(int(ix.t.size()));
        ix.t.insert(ix.t.end(), in.types + k.start, in.types + k.end + 1);
        ix.x.insert(ix.x.end(), in.x + k.start, in.x + k.end + 1);
        ix.y.insert(ix.y.end(), in.y + k.start, in.y + k.end + 1);
    }
    if (ix.t.empty())
        return false;
    const int m = int(ix.t.size());
    int ss = -1, st = 0;
    float tt = 0;
    searchNearest(in, &m, ix.t.data(), ix.x.data(), ix.y.data(), px, py, &tt, &ss, &st);
    if (st != 0 || ss < 0)
        return false;
    size_t g = 0;
    while (g + 1 < ix.gathered.size() && ix.gathered[g + 1] <= ss)
        ++g;
    const int orig = ix.offset[g] + (ss - ix.gathered[g]);
    if (!(footDistance(in, orig, tt, px, py) <= reach))
        return false;
    *t = tt;
    *s = orig;
    return true;
}

// The input segment nearest to P (its first point from 1, 0 for none) and
// the distance to it; reach, when not negative, is a distance within which
// one is likely to lie.
int nearestSegment(const Input &in, float px, float py, float *dist, float reach = -1)
{
    float t = 0;
    int s = -1, st = 0;
    if (in.near && reach >= 0 && nearestAmongNear(in, px, py, reach, &t, &s)) {
        // found among the contours near P
    } else if (in.quadratic) {
        nearestpositionqq(&in.n, in.types, in.x, in.y, &px, &py, &t, &s, &st);
        if (st != 0 || s < 0) {
            std::printf("<bbe_find_zr_section_qq> bad status findindex_and_dist_qq for zr dig %ld\n",
                        long(st));
            return 0;
        }
    } else {
        nearestposition(&in.n, in.types, in.x, in.y, &px, &py, &t, &s, &st);
        if (st != 0 || s < 0) {
            std::printf("Internal error, no point found.\n");
            return 0;
        }
    }
    if (s + in.span() >= in.n || in.types[s + 1] != 14) {
        *dist = 1e30f;
        return s + 1;
    }
    float qx = 0, qy = 0;
    if (in.quadratic) {
        quadpoint(&in.x[s], &in.y[s], &in.x[s + 1], &in.y[s + 1], &in.x[s + 2], &in.y[s + 2], &t,
                  &qx, &qy);
    } else {
        const int i = s + 1;
        bezpoint(in.x, in.y, &i, &t, &qx, &qy);
    }
    *dist = std::hypot(px - qx, py - qy);
    return s + 1;
}

// The point of input segment j at t.
void segmentPoint(const Input &in, int j, float t, float *qx, float *qy)
{
    const int s = j - 1;
    if (in.quadratic) {
        quadpoint(&in.x[s], &in.y[s], &in.x[s + 1], &in.y[s + 1], &in.x[s + 2], &in.y[s + 2], &t,
                  qx, qy);
    } else {
        bezpoint(in.x, in.y, &j, &t, qx, qy);
    }
}

// The distance of P from input segment j: sampled, then refined around the
// nearest sample; it also holds on segments whose control point sits on an
// end, where the nearest-position search may find no foot.
float segmentDistance(const Input &in, int j, float px, float py)
{
    constexpr int kSamples = 32;
    float best = 1e30f, bt = 0;
    for (int k = 0; k <= kSamples; ++k) {
        float qx, qy;
        const float t = float(k) / kSamples;
        segmentPoint(in, j, t, &qx, &qy);
        const float d = std::hypot(px - qx, py - qy);
        if (d < best) {
            best = d;
            bt = t;
        }
    }
    float lo = std::fmax(0.f, bt - 1.f / kSamples), hi = std::fmin(1.f, bt + 1.f / kSamples);
    for (int k = 0; k < 30; ++k) {
        const float a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        float ax, ay, bx, by;
        segmentPoint(in, j, a, &ax, &ay);
        segmentPoint(in, j, b, &bx, &by);
        if (std::hypot(px - ax, py - ay) < std::hypot(px - bx, py - by))
            hi = b;
        else
            lo = a;
    }
    float qx, qy;
    segmentPoint(in, j, (lo + hi) / 2, &qx, &qy);
    return std::fmin(best, std::hypot(px - qx, py - qy));
}

// Whether P lies on input segment j: within 10 units of it, and the
// outline's nearest position is on it. Another segment nearer by less than
// a unit counts as a tie: where two segments meet, or along a quadratic
// whose control sits on an end, the ZR points (made from cubics whose
// controls the conversion cleaned) stray a little from the segment they
// follow. No nearest position: not on it.
bool onSegment(const Input &in, int j, float px, float py)
{
    const float dj = segmentDistance(in, j, px, py);
    if (!(dj <= kAlongNear))
        return false;
    float dist = 0;
    const int s = nearestSegment(in, px, py, &dist, dj + kEndNear);
    return s == j || (s != 0 && dj < dist + kEndNear);
}

// Finds the runs of the ZR contours that follow input segment j in
// direction dir and marks them in the match table.
void bbe_find_zr_section(const Input &in, int j, int jc, int dir, const int *rcount,
                         const int16_t *rtable, const int16_t *rtypes, const float *rx,
                         const float *ry, BackMatch *m)
{
    const float sx = in.x[j - 1], sy = in.y[j - 1];
    const int e = j + in.span();
    const float ex = in.x[e - 1], ey = in.y[e - 1];
    for (int c = 1; c <= m->contours; ++c) {
        if (m->same[c - 1])
            continue;
        if (sx < m->xmin[c - 1] - 1 || sx > m->xmax[c - 1] + 1 || sy < m->ymin[c - 1] - 1
            || sy > m->ymax[c - 1] + 1)
            continue;
        int f, l;
        if (!contourOf(rtable, c, *rcount, &f, &l) || l - f < 1)
            continue;
        // A run ends on the input's own point, or near it on a point that
        // is not a curve point: a tiny arc's curve points near a corner it
        // replaced end no run, so the corner is not brought back.
        auto endsAt = [&](int k, float px, float py) {
            return exactly(rx[k - 1], ry[k - 1], px, py)
                || (rtypes[k - 1] != 14 && within(rx[k - 1], ry[k - 1], px, py, kEndNear));
        };
        for (int k0 = f; k0 <= l; ++k0) {
            if (!endsAt(k0, sx, sy))
                continue;
            // The closing point is the start: a forward run leaves from the
            // start, a backward one from the closing point.
            int k = k0;
            if (dir > 0 && k == l && exactly(rx[l - 1], ry[l - 1], rx[f - 1], ry[f - 1]))
                k = f;
            if (dir < 0 && k == f && exactly(rx[l - 1], ry[l - 1], rx[f - 1], ry[f - 1]))
                k = l;
            int end = 0;
            // The walk may pass every point of the contour: a cubic that
            // loops or nearly so turns into many more ZR points than the
            // 40 a shorter walk would pass.
            for (int cur = k, steps = 0; steps < l - f; ++steps) {
                const int next = cur + dir;
                if (next < f || next > l)
                    break;
                const float px = rx[next - 1], py = ry[next - 1];
                if (endsAt(next, ex, ey)) {
                    end = next;
                    break;
                }
                if (rtypes[next - 1] != 14)
                    break;
                if (!onSegment(in, j, px, py))
                    break;
                cur = next;
            }
            if (end == 0)
                continue;
            // The run's last point is left to the run that may start there.
            const int lo = dir > 0 ? k : end, hi = dir > 0 ? end : k;
            for (int p = lo; p < hi; ++p) {
                m->dir[p - 1] = dir;
                m->segment[p - 1] = j;
                m->incontour[p - 1] = jc;
                m->runfirst[p - 1] = lo;
                m->runlast[p - 1] = hi;
            }
        }
    }
}

// The tangent of run point k that ends at b: the arriving tangent at a
// corner that ends the run.
void runTangent(const int16_t *rtypes, const float *tx, const float *ty, const float *work, int k,
                int b, float *x, float *y)
{
    if (k == b && rtypes[k - 1] != 14 && rtypes[k - 1] != 15 && k >= 3
        && (work[k - 3] != 0 || work[k - 2] != 0)) {
        *x = work[k - 3];
        *y = work[k - 2];
    } else {
        *x = tx[k - 1];
        *y = ty[k - 1];
    }
    const float len = std::hypot(*x, *y);
    if (len > 0) {
        *x /= len;
        *y /= len;
    }
}

// The matched run starting at ZR point k, if one does.
bool runStart(const BackMatch *m, int k)
{
    return m->dir[k - 1] != 0 && m->runfirst[k - 1] == k && m->runlast[k - 1] > k;
}

// The input points a matched run brings back: start, the controls, end.
void runPoints(const Input &in, const BackMatch *m, int k, int *pts)
{
    const int j = m->segment[k - 1];
    for (int q = 0; q <= in.span(); ++q)
        pts[q] = m->dir[k - 1] > 0 ? j + q : j + in.span() - q;
}

bool extreme(const float *v, int k)
{
    return (v[k - 1] - v[k - 2]) * (v[k] - v[k - 1]) < 0;
}

// The ZR run a..b (from 1) as quadratics through the ZR to QQ kernel, its
// implied on-curve points made explicit; the points after the first are
// appended.
int fitQqRun(int a, int b, const float *rx, const float *ry, const float *tolerance, Out &out)
{
    const int n = b - a + 1;
    const int cap = 16 * n + 16;
    int status = 0;
    int16_t *t = cleared<int16_t>(n), *ot = cleared<int16_t>(cap);
    float *x = cleared<float>(n), *y = cleared<float>(n), *ox = cleared<float>(cap),
          *oy = cleared<float>(cap);
    float *w[6];
    for (float *&p : w)
        p = cleared<float>(n + 10);
    bool ok = t && ot && x && y && ox && oy;
    for (float *p : w)
        ok = ok && p;
    if (ok) {
        for (int k = 0; k < n; ++k) {
            t[k] = int16_t(k == 0 || k == n - 1 ? 13 : 14);
            x[k] = rx[a - 1 + k];
            y[k] = ry[a - 1 + k];
        }
        const int mode = 2, start = 0, end = n - 1;
        // The conversion's own 15 of a 15000-unit em, as the tolerance is 10.
        const float one = 1, eps = 1.5f * *tolerance;
        int count = 0;
        zrtoqq_kernel(&mode, &start, &end, &one, t, x, y, ot, ox, oy, &cap, &count, w[0], w[1],
                      w[2], w[3], w[4], w[5], &eps, &status, nullptr);
        if (status == 0 && ttInsertImpliedPoints(&count, ot, ox, oy, &cap) != 0)
            status = RWB_KERNEL_FULL;
        for (int k = 1; status == 0 && k < count; ++k) {
            const bool last = k == count - 1;
            if (!out.put(ot[k] == 14 && !last ? 14 : 13, last ? rx[b - 1] : ox[k],
                         last ? ry[b - 1] : oy[k]))
                status = RWB_KERNEL_FULL;
        }
    } else {
        status = 1;
    }
    zovfree(&t);
    zovfree(&ot);
    zovfree(&x);
    zovfree(&y);
    zovfree(&ox);
    zovfree(&oy);
    for (float *&p : w)
        zovfree(&p);
    return status;
}

struct Rounded {
    const int *count;
    const int16_t *table, *types;
    const float *x, *y;
    float *tx, *ty, *work, *cdx, *cdy, *clen;
    ZrDetail *detail;
};

// One changed ZR contour f..l back as BE or QQ points.
void backbe_contour(const Input &in, const Rounded &r, const BackMatch *m, int f, int l,
                    const float *tolerance, Out &out)
{
    const int16_t *T = r.types;
    const float *X = r.x, *Y = r.y;
    const int first = *out.count;
    int pts[4];
    // The coordinates ZR point k is written with: the input's own at the
    // start of a matched run.
    auto at = [&](int k, float *px, float *py) {
        if (runStart(m, k)) {
            runPoints(in, m, k, pts);
            *px = in.x[pts[0] - 1];
            *py = in.y[pts[0] - 1];
            return true;
        }
        *px = X[k - 1];
        *py = Y[k - 1];
        return false;
    };
    float px, py;
    at(f, &px, &py);
    if (!out.put(12, px, py))
        return;
    int i = f;
    while (i < l && *out.status == 0) {
        if (runStart(m, i)) {
            runPoints(in, m, i, pts);
            const float sx = in.x[pts[0] - 1], sy = in.y[pts[0] - 1];
            const int o = *out.count - 1;
            if ((out.x[o] != sx || out.y[o] != sy) && !out.put(13, sx, sy))
                return;
            for (int q = 1; q <= in.span(); ++q)
                if (!out.put(q < in.span() ? 14 : 13, in.x[pts[q] - 1], in.y[pts[q] - 1]))
                    return;
            i = m->runlast[i - 1];
            continue;
        }
        if (T[i] != 14) {
            at(i + 1, &px, &py);
            if (!out.put(13, px, py))
                return;
            ++i;
            continue;
        }
        int b = i + 1;
        while (b < l && T[b - 1] == 14 && !runStart(m, b))
            ++b;
        if (!in.quadratic && run_turning(&i, &b, T, r.tx, r.ty, r.work) > kSplitTurning)
            for (int k = i + 1; k < b; ++k)
                if (T[k - 1] == 14 && (extreme(X, k) || extreme(Y, k))) {
                    b = k;
                    break;
                }
        if (in.quadratic && b - i + 1 > kQqRunPoints)
            b = i + kQqRunPoints - 1;
        at(b, &px, &py);
        // The fit runs between the rounded points; where its ends are
        // written on the input's own points, the controls next to them move
        // along, so the tangents stay.
        const int from = *out.count;
        const float sdx = out.x[from - 1] - X[i - 1], sdy = out.y[from - 1] - Y[i - 1];
        if (b == i + 1) {
            if (!out.put(13, px, py))
                return;
        } else if (in.quadratic) {
            const int st = fitQqRun(i, b, X, Y, tolerance, out);
            if (st != 0) {
                *out.status = st;
                return;
            }
        } else {
            int st = 0;
            backbe_fitrun(&i, &b, T, X, Y, r.tx, r.ty, r.work, r.detail, tolerance, out.types,
                          out.x, out.y, out.count, &out.capacity, &st);
            if (st != 0) {
                *out.status = st;
                return;
            }
        }
        const int to = *out.count - 1;
        if (to - from >= 1 && out.types[from] == 14) {
            out.x[from] += sdx;
            out.y[from] += sdy;
        }
        if (to - from >= 1 && out.types[to - 1] == 14) {
            out.x[to - 1] += px - X[b - 1];
            out.y[to - 1] += py - Y[b - 1];
        }
        out.x[to] = px;
        out.y[to] = py;
        i = b;
    }
    // The contour closes exactly on its start.
    const int last = *out.count - 1;
    if (last > first) {
        out.x[last] = out.x[first];
        out.y[last] = out.y[first];
    }
}

int backconvert(const Input &in, const int *scount, const int16_t *stable, const float *sx,
                const float *sy, const int *rcount, const int16_t *rtable, const int16_t *rtypes,
                const float *rx, const float *ry, int *ocount, int16_t *otypes, float *ox,
                float *oy, const int *ocapacity, const float *tolerance, int *status)
{
    *status = 0;
    *ocount = 0;
    const int n = *rcount;
    const int nc = rtable ? rwbContourTotal(rtable) : 0;
    if (n <= 0 || nc <= 0 || !rtypes || !rx || !ry) {
        *status = 1;
        return 0;
    }
    BackMatch m{};
    if (back_match_new(&m, &n, &nc) != 0) {
        *status = 1;
        return 0;
    }
    Rounded r{rcount, rtable, rtypes, rx, ry, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr};
    float **arrays[] = {&r.tx, &r.ty, &r.work, &r.cdx, &r.cdy, &r.clen};
    bool ok = true;
    for (float **a : arrays)
        ok = (*a = cleared<float>(n + 10)) != nullptr && ok;
    if (ok) {
        back_match_contours(scount, stable, sx, sy, rcount, rtable, rx, ry, &in.n, in.table, in.x,
                            in.y, &m);
        const int quadratic = in.quadratic ? 1 : 0;
        int st = 0;
        backbe_matchsegments(&quadratic, rcount, rtable, rtypes, rx, ry, &in.n, in.table,
                             in.types, in.x, in.y, &m, &st);
        refitcurves(rcount, rtypes, rx, ry, r.tx, r.ty, r.work, r.cdx, r.cdy, r.clen);
        if (!in.quadratic)
            r.detail = zrdetail(rcount, rtable, rtypes, rx, ry);
        ok = st == 0 && (in.quadratic || r.detail);
    }
    if (!ok) {
        *status = 1;
    } else {
        Out out{otypes, ox, oy, ocount, *ocapacity, status};
        for (int c = 1; c <= nc && *status == 0; ++c) {
            int f, l;
            if (!contourOf(rtable, c, n, &f, &l))
                continue;
            if (m.same[c - 1]) {
                for (int k = m.infirst[c - 1]; k <= m.inlast[c - 1] && *status == 0; ++k)
                    out.put(k == m.infirst[c - 1] ? 12 : in.types[k - 1], in.x[k - 1],
                            in.y[k - 1]);
                continue;
            }
            backbe_contour(in, r, &m, f, l, tolerance, out);
        }
    }
    freeptr(&r.detail);
    for (float **a : arrays)
        zovfree(a);
    back_match_free(&m);
    return 0;
}

} // namespace

RwbSnapshot *rwbsnap_new(const int *glyph, const int *count, const int16_t *types, const float *x,
                         const float *y, const int16_t *table, const float *header)
{
    const int n = count ? *count : 0;
    const int words = table ? int(table[0]) * 2048 + int(table[1]) : 0;
    if (n < 0 || words < 0 || (n > 0 && (!types || !x || !y)))
        return nullptr;
    RwbSnapshot *s = cleared<RwbSnapshot>(1);
    if (!s)
        return nullptr;
    s->glyph = glyph ? *glyph : -1;
    s->count = n;
    s->tableWords = words;
    s->types = cleared<int16_t>(n);
    s->x = cleared<float>(n);
    s->y = cleared<float>(n);
    s->table = cleared<int16_t>(words);
    if (!s->types || !s->x || !s->y || !s->table) {
        rwbsnap_free(&s);
        return nullptr;
    }
    if (n > 0) {
        std::memcpy(s->types, types, sizeof(int16_t) * size_t(n));
        std::memcpy(s->x, x, sizeof(float) * size_t(n));
        std::memcpy(s->y, y, sizeof(float) * size_t(n));
    }
    if (words > 0)
        std::memcpy(s->table, table, sizeof(int16_t) * size_t(words));
    if (header)
        std::memcpy(s->header, header, sizeof s->header);
    return s;
}

void rwbsnap_free(RwbSnapshot **snapshot)
{
    if (!snapshot || !*snapshot)
        return;
    zovfree(&(*snapshot)->types);
    zovfree(&(*snapshot)->x);
    zovfree(&(*snapshot)->y);
    zovfree(&(*snapshot)->table);
    zovfree(snapshot);
}

int qqtozr_round(const int16_t *qtypes, const float *qx, const float *qy, const int *qcount,
                 const int16_t *qtable, int16_t *ztypes, float *zx, float *zy, int *zcount,
                 const int *zcapacity)
{
    (void)qtable; // the BE form gets a table of its own
    *zcount = 0;
    const int n = *qcount;
    if (n <= 0)
        return 1;
    const int capacity = 2 * n;
    int16_t *bt = cleared<int16_t>(capacity);
    float *bx = cleared<float>(capacity), *by = cleared<float>(capacity);
    const int tableWords = 2 + 6 * (n + 1);
    int16_t *table = cleared<int16_t>(tableWords);
    int failed = !bt || !bx || !by || !table;
    int count = 0;
    if (!failed)
        failed = qqtobe_points(qtypes, qx, qy, &n, bt, bx, by, &count, &capacity) != 0;
    int st = 0;
    if (!failed) {
        fkhzr_(bt, bx, by, &count, table, &tableWords, &st);
        failed = st != 0;
    }
    if (!failed) {
        const float one = 1;
        betozrkernel(table, &one, bt, bx, by, ztypes, zx, zy, zcapacity, zcount, &st);
        failed = st != 0;
    }
    zovfree(&bt);
    zovfree(&bx);
    zovfree(&by);
    zovfree(&table);
    return failed ? 1 : 0;
}

int back_match_new(BackMatch *m, const int *n, const int *c)
{
    *m = BackMatch{};
    m->points = *n;
    m->contours = *c;
    int **ints[] = {&m->dir, &m->segment, &m->incontour, &m->runfirst, &m->runlast};
    int **cints[] = {&m->same, &m->infirst, &m->inlast};
    float **boxes[] = {&m->xmin, &m->xmax, &m->ymin, &m->ymax};
    bool ok = *n >= 0 && *c >= 0;
    for (int **p : ints)
        ok = ok && (*p = cleared<int>(*n)) != nullptr;
    for (int **p : cints)
        ok = ok && (*p = cleared<int>(*c)) != nullptr;
    for (float **p : boxes)
        ok = ok && (*p = cleared<float>(*c)) != nullptr;
    if (!ok) {
        back_match_free(m);
        return 1;
    }
    return 0;
}

void back_match_free(BackMatch *m)
{
    for (int **p : {&m->dir, &m->segment, &m->incontour, &m->runfirst, &m->runlast, &m->same,
                    &m->infirst, &m->inlast})
        zovfree(p);
    for (float **p : {&m->xmin, &m->xmax, &m->ymin, &m->ymax})
        zovfree(p);
    m->points = m->contours = 0;
}

int back_match_contours(const int *scount, const int16_t *stable, const float *sx, const float *sy,
                        const int *rcount, const int16_t *rtable, const float *rx, const float *ry,
                        const int *icount, const int16_t *itable, const float *ix, const float *iy,
                        BackMatch *m)
{
    const int sn = stable ? rwbContourTotal(stable) : 0, in = itable ? rwbContourTotal(itable) : 0;
    for (int c = 1; c <= m->contours; ++c) {
        m->same[c - 1] = 0;
        int f, l;
        if (!contourOf(rtable, c, *rcount, &f, &l))
            continue;
        float x0 = rx[f - 1], x1 = x0, y0 = ry[f - 1], y1 = y0;
        for (int k = f; k <= l; ++k) {
            x0 = std::fmin(x0, rx[k - 1]);
            x1 = std::fmax(x1, rx[k - 1]);
            y0 = std::fmin(y0, ry[k - 1]);
            y1 = std::fmax(y1, ry[k - 1]);
        }
        m->xmin[c - 1] = x0;
        m->xmax[c - 1] = x1;
        m->ymin[c - 1] = y0;
        m->ymax[c - 1] = y1;
        const float px = rx[f - 1], py = ry[f - 1];
        bool same = false;
        for (int s = 1; s <= sn && !same; ++s) {
            int sf, sl;
            if (!contourOf(stable, s, *scount, &sf, &sl) || sl - sf != l - f)
                continue;
            bool holds = false;
            for (int k = sf; k <= sl && !holds; ++k)
                holds = exactly(sx[k - 1], sy[k - 1], px, py);
            same = holds;
            for (int k = 0; same && k <= l - f; ++k)
                same = exactly(sx[sf - 1 + k], sy[sf - 1 + k], rx[f - 1 + k], ry[f - 1 + k]);
        }
        if (!same)
            continue;
        // The input contour that starts there, else one that holds it.
        int hit = 0, hf = 0, hl = 0;
        for (int pass = 0; pass < 2 && hit == 0; ++pass)
            for (int b = 1; b <= in && hit == 0; ++b) {
                int bf, bl;
                if (!contourOf(itable, b, *icount, &bf, &bl))
                    continue;
                for (int k = bf; k <= (pass == 0 ? bf : bl) && hit == 0; ++k)
                    if (exactly(ix[k - 1], iy[k - 1], px, py)) {
                        hit = b;
                        hf = bf;
                        hl = bl;
                    }
            }
        if (hit) {
            m->same[c - 1] = 1;
            m->infirst[c - 1] = hf;
            m->inlast[c - 1] = hl;
        }
    }
    return 0;
}

int backbe_matchsegments(const int *quadratic, const int *rcount, const int16_t *rtable,
                         const int16_t *rtypes, const float *rx, const float *ry,
                         const int *icount, const int16_t *itable, const int16_t *itypes,
                         const float *ix, const float *iy, BackMatch *m, int *status)
{
    *status = 0;
    NearIndex near;
    Input in{*icount, itable, itypes, ix, iy, *quadratic != 0};
    nearIndexOf(in, &near);
    in.near = &near;
    const int nc = itable ? rwbContourTotal(itable) : 0;
    for (int dir : {1, -1})
        for (int c = 1; c <= nc; ++c) {
            int f, l;
            if (!contourOf(itable, c, *icount, &f, &l))
                continue;
            for (int j = f; j < l; ++j)
                if (in.startsSegment(j, l))
                    bbe_find_zr_section(in, j, c, dir, rcount, rtable, rtypes, rx, ry, m);
        }
    return 0;
}

float run_turning(const int *a, const int *b, const int16_t *rtypes, const float *tx,
                  const float *ty, const float *work)
{
    float total = 0, px, py;
    runTangent(rtypes, tx, ty, work, *a, *b, &px, &py);
    for (int k = *a + 1; k <= *b; ++k) {
        float qx, qy;
        runTangent(rtypes, tx, ty, work, k, *b, &qx, &qy);
        total += std::fabs(std::atan2(px * qy - py * qx, px * qx + py * qy));
        px = qx;
        py = qy;
    }
    return total;
}

int backbe_fitrun(const int *a, const int *b, const int16_t *rtypes, const float *rx,
                  const float *ry, const float *tx, const float *ty, const float *work,
                  const ZrDetail *detail, const float *tolerance, int16_t *otypes, float *ox,
                  float *oy, int *ocount, const int *ocapacity, int *status)
{
    // Scratch for each thread: the improver runs on worker threads.
    thread_local float sx[kBezierCapacity], sy[kBezierCapacity], stx[kBezierCapacity],
        sty[kBezierCapacity], sd[kBezierCapacity];
    thread_local float fx[3 * kBezierCapacity], fy[3 * kBezierCapacity];
    thread_local int16_t ft[3 * kBezierCapacity];
    *status = 0;
    if (*ocount < 1) {
        *status = 1;
        return 0;
    }
    // Runs beyond the solver's samples are fitted piece by piece.
    for (int from = *a; from < *b;) {
        const int to = *b - from > kFitPoints - 1 ? from + kFitPoints - 1 : *b;
        int ns = 0;
        for (int k = from; k <= to; ++k) {
            float kx, ky;
            runTangent(rtypes, tx, ty, work, k, *b, &kx, &ky);
            if (ns > 0 && exactly(sx[ns - 1], sy[ns - 1], rx[k - 1], ry[k - 1]))
                --ns; // a repeated point adds no sample
            sx[ns] = rx[k - 1];
            sy[ns] = ry[k - 1];
            stx[ns] = kx;
            sty[ns] = ky;
            sd[ns] = 0;
            ++ns;
            if (k == to)
                break;
            const ZrDetail &d = detail[k - 1];
            float len = 0, ux = 1, uy = 0;
            dirlen(&rx[k - 1], &ry[k - 1], &rx[k], &ry[k], &len, &ux, &uy);
            if (len <= 0)
                continue;
            if (d.circles == 1 && d.arc1 > 0 && d.arc2 > 0 && std::isfinite(d.xh)
                && std::isfinite(d.yh)) {
                sx[ns] = d.xh;
                sy[ns] = d.yh;
                sd[ns - 1] = d.arc1;
                sd[ns] = d.arc2;
            } else {
                sx[ns] = (rx[k - 1] + rx[k]) / 2;
                sy[ns] = (ry[k - 1] + ry[k]) / 2;
                sd[ns - 1] = len / 2;
                sd[ns] = len / 2;
            }
            stx[ns] = ux;
            sty[ns] = uy;
            ++ns;
        }
        const float one = 1;
        int count = 1;
        fx[0] = sx[0];
        fy[0] = sy[0];
        ft[0] = 13;
        if (ns >= 2
            && bezierfit(&ns, &one, tolerance, sx, sy, stx, sty, sd, &count, ft, fx, fy) != 0)
            count = 1;
        if (count < 4) {
            // Nothing fitted: the piece's end as a straight step.
            count = 4;
            fx[1] = (2 * sx[0] + rx[to - 1]) / 3;
            fy[1] = (2 * sy[0] + ry[to - 1]) / 3;
            fx[2] = (sx[0] + 2 * rx[to - 1]) / 3;
            fy[2] = (sy[0] + 2 * ry[to - 1]) / 3;
            ft[1] = ft[2] = 14;
        }
        fx[count - 1] = rx[to - 1];
        fy[count - 1] = ry[to - 1];
        for (int q = 1; q < count; ++q) {
            if (*ocount >= *ocapacity) {
                *status = RWB_KERNEL_FULL;
                return 0;
            }
            otypes[*ocount] = int16_t(ft[q] == 14 ? 14 : 13);
            ox[*ocount] = fx[q];
            oy[*ocount] = fy[q];
            ++*ocount;
        }
        from = to;
    }
    return 0;
}

int backbe(const int *glyph, const int *scount, const int16_t *stable, const int16_t *stypes,
           const float *sx, const float *sy, const int *rcount, const int16_t *rtable,
           const int16_t *rtypes, const float *rx, const float *ry, const int *bcount,
           const int16_t *btable, const int16_t *btypes, const float *bx, const float *by,
           int *ocount, int16_t *otypes, float *ox, float *oy, const int *ocapacity,
           const float *tolerance, int *status)
{
    (void)glyph;
    (void)stypes;
    const Input in{*bcount, btable, btypes, bx, by, false};
    return backconvert(in, scount, stable, sx, sy, rcount, rtable, rtypes, rx, ry, ocount, otypes,
                       ox, oy, ocapacity, tolerance, status);
}

int backqq(const int *glyph, const int *scount, const int16_t *stable, const int16_t *stypes,
           const float *sx, const float *sy, const int *rcount, const int16_t *rtable,
           const int16_t *rtypes, const float *rx, const float *ry, const int *qcount,
           const int16_t *qtable, const int16_t *qtypes, const float *qx, const float *qy,
           int *ocount, int16_t *otypes, float *ox, float *oy, const int *ocapacity,
           const float *tolerance, int *status)
{
    (void)glyph;
    (void)stypes;
    const Input in{*qcount, qtable, qtypes, qx, qy, true};
    const int st = backconvert(in, scount, stable, sx, sy, rcount, rtable, rtypes, rx, ry, ocount,
                               otypes, ox, oy, ocapacity, tolerance, status);
    // Smooth points are on-curve points in a QQ outline.
    for (int k = 0; k < *ocount; ++k)
        if (otypes[k] == 15)
            otypes[k] = 13;
    return st;
}
