// Nesting counts of a ZR outline from a dense polyline along its curves, so
// that a curve bulging past its points still encloses what it encloses.
#include "contouring.h"

#include "contourfromtypes.h"
#include "curvetangents.h"
#include "rwbcontours.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

bool isCurve(int type)
{
    return type % 1000 == 14;
}

struct Dense {
    int16_t *t;
    float *x, *y;
    int *n;
    int cap;
    bool add(int type, float px, float py)
    {
        if (*n >= cap)
            return false;
        t[*n] = int16_t(type);
        x[*n] = px;
        y[*n] = py;
        ++*n;
        return true;
    }
};

bool sampleLine(Dense &d, float ax, float ay, float bx, float by, float step)
{
    const float len = std::hypot(bx - ax, by - ay);
    const int v = int(std::lround(len / step));
    for (int w = 1; w <= v && float(w) * step < len; ++w)
        if (!d.add(13, ax + (bx - ax) * float(w) / float(v), ay + (by - ay) * float(w) / float(v)))
            return false;
    return true;
}

// The interval j -> j + 1 along its biarc, or straight when it has none.
bool sampleInterval(Dense &d, const CnPts &p, int j, float step)
{
    const float ax = p.X(j), ay = p.Y(j), bx = p.X(j + 1), by = p.Y(j + 1);
    const float t0x = p.TX(j), t0y = p.TY(j);
    float t1x = p.TX(j + 1), t1y = p.TY(j + 1);
    if (p.T(j + 1) % 1000 == 13 && j >= 2) {
        t1x = p.TW(j - 1);
        t1y = p.TW(j);
    }
    float len, cx, cy;
    dirlen2(&ax, &ay, &bx, &by, &len, &cx, &cy);
    float s0, s1, c0, c1;
    const int s = len > 0 ? sidetest(&cx, &cy, &t0x, &t0y, &t1x, &t1y, &s0, &s1, &c0, &c1) : 0;
    if (s != 0) {
        const float m = (1 - c1) / (1 - c0);
        const float r2 = len / (m * s0 + s1), r1 = m * r2;
        if (r1 > 0 && r2 > 0 && std::isfinite(r1) && std::isfinite(r2)) {
            const float sr1 = r1 * float(s), sr2 = r2 * float(s);
            const float o1x = ax - sr1 * t0y, o1y = ay + sr1 * t0x;
            const float o2x = bx - sr2 * t1y, o2y = by + sr2 * t1x;
            const float a1 = std::atan2(s0, c0), a2 = std::atan2(s1, c1);
            const float l1 = r1 * a1, l2 = r2 * a2, total = l1 + l2;
            const int count = int(std::lround(total / step));
            for (int w = 1; w <= count; ++w) {
                const float at = step * float(w);
                float px, py;
                if (at <= l1) {
                    const float phi = float(s) * a1 * at / l1;
                    const float vx = ax - o1x, vy = ay - o1y;
                    px = o1x + vx * std::cos(phi) - vy * std::sin(phi);
                    py = o1y + vx * std::sin(phi) + vy * std::cos(phi);
                } else if (at < total) {
                    // Back from the end by what is left of the second arc.
                    const float phi = -float(s) * a2 * (total - at) / l2;
                    const float vx = bx - o2x, vy = by - o2y;
                    px = o2x + vx * std::cos(phi) - vy * std::sin(phi);
                    py = o2y + vx * std::sin(phi) + vy * std::cos(phi);
                } else {
                    break;
                }
                if (!d.add(13, px, py))
                    return false;
            }
            return true;
        }
    }
    return sampleLine(d, ax, ay, bx, by, step);
}

// windcount over one closed contour, with the height range of each run of
// kRun edges found once, so that each probe tests only the edges of the runs
// that reach its height. An edge counts for a probe at height Y only when Y
// lies in the edge's height range (between its ends, or at its start),
// which lies in its run's: the crossings, and each edge's test, are
// windcount's.
class RunContour {
public:
    static constexpr int kRun = 16;

    RunContour(const float *x, const float *y, int first, int last)
        : x_(x), y_(y), f_(first - 1), l_(last - 1)
    {
        if (l_ <= f_ || x[f_] != x[l_] || y[f_] != y[l_])
            return;
        for (int k = f_; k <= l_; ++k)
            if (!std::isfinite(y[k]))
                return;
        const int edges = l_ - f_, runs = (edges + kRun - 1) / kRun;
        lo_.resize(size_t(runs));
        hi_.resize(size_t(runs));
        for (int r = 0; r < runs; ++r) {
            const int k0 = f_ + r * kRun, k1 = std::min(l_, k0 + kRun);
            float lo = y[k0], hi = y[k0];
            for (int k = k0 + 1; k <= k1; ++k) {
                lo = std::min(lo, y[k]);
                hi = std::max(hi, y[k]);
            }
            lo_[size_t(r)] = lo;
            hi_[size_t(r)] = hi;
        }
        runs_ = true;
    }

    // -1 inside, 1 outside, as windcount gives it.
    int wind(float X, float Y) const
    {
        if (!runs_ || std::isnan(X) || std::isnan(Y)) {
            const int first = f_ + 1, last = l_ + 1;
            int r = 1;
            windcount(x_, y_, &first, &last, &X, &Y, &r);
            return r;
        }
        const float *x = x_, *y = y_;
        auto passes = [&](int prev, int next) {
            return (y[next] >= Y && y[prev] < Y) || (y[next] < Y && y[prev] >= Y);
        };
        int crossings = 0, start = f_;
        if (y[f_] == Y && x[f_] < X) {
            crossings += passes(l_ - 1, f_ + 1);
            start = f_ + 1;
        }
        for (size_t r = 0; r < lo_.size(); ++r) {
            if (Y < lo_[r] || Y > hi_[r])
                continue;
            const int k0 = std::max(start, f_ + int(r) * kRun);
            const int k1 = std::min(l_, f_ + int(r) * kRun + kRun);
            for (int k = k0; k < k1; ++k)
                crossings += windedgecrossing(x, y, k, X, Y);
        }
        return crossings % 2 ? -1 : 1;
    }

private:
    const float *x_, *y_;
    int f_, l_;
    bool runs_ = false;
    std::vector<float> lo_, hi_; // each run's lowest and highest point
};

// Room for the dense outline, left unset: it is written from its start,
// point by point, and read only as far as written, so zeroing its hundred
// or more entries per input point bought nothing.
template <typename T> T *unsetArray(int count)
{
    if (count <= 0 || size_t(count) > SIZE_MAX / sizeof(T))
        return nullptr;
    return static_cast<T *>(zovrealloc(nullptr, sizeof(T) * size_t(count)));
}

// The dense outline's room: one kept per thread and grown as needed, so
// that glyph after glyph does not map and fault in fresh pages for it; a
// huge one, one asked for while the first is in use, or any while failures
// are being injected, is allocated and freed as before.
class DenseRoom {
public:
    explicit DenseRoom(int dcap)
    {
        thread_local Kept kept;
        if (!kept.busy && !zovAllocFailArmed() && dcap > 0 && dcap <= kKept) {
            if (kept.cap < dcap) {
                kept.t.reset(new (std::nothrow) int16_t[size_t(dcap)]);
                kept.xy.reset(new (std::nothrow) float[2 * size_t(dcap)]);
                kept.cap = kept.t && kept.xy ? dcap : 0;
            }
            if (kept.cap >= dcap) {
                kept.busy = true;
                kept_ = &kept;
                t = kept.t.get();
                xy = kept.xy.get();
                return;
            }
        }
        t = unsetArray<int16_t>(dcap);
        xy = unsetArray<float>(2 * dcap);
    }
    ~DenseRoom()
    {
        if (kept_) {
            kept_->busy = false;
            return;
        }
        zovfree(&t);
        zovfree(&xy);
    }
    DenseRoom(const DenseRoom &) = delete;
    DenseRoom &operator=(const DenseRoom &) = delete;

    int16_t *t = nullptr;
    float *xy = nullptr;

private:
    static constexpr int kKept = 1 << 21;
    struct Kept {
        std::unique_ptr<int16_t[]> t;
        std::unique_ptr<float[]> xy;
        int cap = 0;
        bool busy = false;
    };
    Kept *kept_ = nullptr;
};

} // namespace

int cn_sample_contour(const int16_t *types, const float *x, const float *y, float *tx,
                      float *ty, float *tw, float *cdx, float *cdy, float *clen,
                      const int *first, const int *last, int16_t *dtypes, float *dx, float *dy,
                      int *dn, const int *dcap, const float *step, int *status)
{
    *status = 0;
    CnPts p{const_cast<int16_t *>(types), const_cast<float *>(x), const_cast<float *>(y),
            tx, ty, tw, cdx, cdy, clen, *last + 1, *last};
    Dense d{dtypes, dx, dy, dn, *dcap};
    const int f = *first, l = *last;
    if (l > f)
        cn_run_tangents(&p, first, last);
    for (int j = f; j < l; ++j) {
        if (!d.add(j == f ? types[j - 1] : 13, x[j - 1], y[j - 1])) {
            *status = 1;
            return 0;
        }
        const bool curved = isCurve(types[j - 1]) || (isCurve(types[j]) && j + 1 < l);
        const bool ok = curved ? sampleInterval(d, p, j, *step)
                               : sampleLine(d, x[j - 1], y[j - 1], x[j], y[j], *step);
        if (!ok) {
            *status = 1;
            return 0;
        }
    }
    if (!d.add(l == f ? types[l - 1] : 13, x[l - 1], y[l - 1]))
        *status = 1;
    return 0;
}

namespace {

// The dense table; the senses only when asked for (the nesting refiners
// take the nesting counts alone, and each sense is an area over every
// dense point).
void denseTable(const int16_t *types, const float *x, const float *y, const int *n,
                int16_t *table, const int *cap, int *status, bool senses)
{
    contourranges(types, x, y, n, table, cap, status);
    if (*status != 0)
        return;
    int nc = 0, np = 0;
    contourcount(table, &nc, &np);
    struct Box {
        float x0, x1, y0, y1;
        bool closed;
        int first, last;
    };
    auto *boxes = static_cast<Box *>(zovmalloc(int(sizeof(Box)) * (nc + 1)));
    if (!boxes) {
        *status = 100;
        return;
    }
    for (int k = 1; k <= nc; ++k) {
        int s, ne, f, l, st;
        zr4poi(table, &k, &s, &ne, &f, &l, &st);
        Box &b = boxes[k - 1];
        b = {x[f - 1], x[f - 1], y[f - 1], y[f - 1], false, f, l};
        for (int i = f; i <= l; ++i) {
            b.x0 = std::min(b.x0, x[i - 1]);
            b.x1 = std::max(b.x1, x[i - 1]);
            b.y0 = std::min(b.y0, y[i - 1]);
            b.y1 = std::max(b.y1, y[i - 1]);
        }
        b.closed = l > f && std::fabs(x[f - 1] - x[l - 1]) <= 0.01f
                   && std::fabs(y[f - 1] - y[l - 1]) <= 0.01f;
        if (senses) {
            float sense = 0;
            contoursense(types, x, y, &f, &l, &sense, &st);
            table[2 + 6 * (k - 1) + 2] = int16_t(st != 0 ? 0 : sense < 0 ? -1 : 1);
        }
        table[2 + 6 * (k - 1) + 3] = 0;
    }
    // Each contour's runs are measured when a probe first needs them.
    std::vector<std::unique_ptr<RunContour>> measured(static_cast<size_t>(nc));
    for (int i = 1; i <= nc; ++i) {
        const Box &bi = boxes[i - 1];
        if (!bi.closed)
            continue;
        const int points = bi.last - bi.first + 1;
        const int f = std::min(20, points - 1);
        int nest = 0;
        for (int j = 1; j <= nc; ++j) {
            const Box &bj = boxes[j - 1];
            if (j == i || !bj.closed || bj.x1 < bi.x0 || bi.x1 < bj.x0 || bj.y1 < bi.y0
                || bi.y1 < bj.y0)
                continue;
            // The probes stop once the majority is settled. A probe left of,
            // above or below the other contour's box meets none of its edges,
            // so windcount would find it outside.
            int inside = 0;
            for (int v = 1; v <= f && inside <= f / 2 && inside + (f - v + 1) > f / 2; ++v) {
                const int at = bi.first + int(std::lround(double(v - 1) * (points - 1) / f));
                const float px = x[at - 1], py = y[at - 1];
                if (px < bj.x0 || py < bj.y0 || py > bj.y1)
                    continue;
                auto &bc = measured[size_t(j - 1)];
                if (!bc)
                    bc = std::make_unique<RunContour>(x, y, bj.first, bj.last);
                inside += bc->wind(px, py) != 1;
            }
            nest += inside > f / 2;
        }
        table[2 + 6 * (i - 1) + 3] = int16_t(nest);
    }
    zovfree(&boxes);
}

} // namespace

int cn_dense_table(const int16_t *types, const float *x, const float *y, const int *n,
                   int16_t *table, const int *cap, int *status)
{
    denseTable(types, x, y, n, table, cap, status, true);
    return 0;
}

int cn_table_nesting(const int16_t *types, const float *x, const float *y, const int *n,
                     int16_t *table, const int *cap, int *status)
{
    buildcontours2(types, x, y, n, table, cap, status);
    if (*status != 0 || *n < 2)
        return 0;
    int nc = 0, np = 0;
    contourcount(table, &nc, &np);
    const int count = *n, room = count + 10;
    const int dcap = count > 300000 ? 30000000 : 100 * count;
    const int tcap = 6 * nc + 12;
    auto *ct = static_cast<int16_t *>(zovmalloc(int(sizeof(int16_t)) * room));
    auto *fa = static_cast<float *>(zovmalloc(int(sizeof(float)) * room * 8));
    DenseRoom dense(dcap);
    int16_t *dt = dense.t;
    float *dxy = dense.xy;
    auto *t2 = static_cast<int16_t *>(zovmalloc(int(sizeof(int16_t)) * tcap));
    auto release = [&] {
        zovfree(&ct);
        zovfree(&fa);
        zovfree(&t2);
    };
    if (!ct || !fa || !dt || !dxy || !t2) {
        release();
        return 0;
    }
    std::copy(types, types + count, ct);
    std::copy(x, x + count, fa);
    std::copy(y, y + count, fa + room);
    float *cx = fa, *cy = fa + room, *w[6];
    for (int k = 0; k < 6; ++k)
        w[k] = fa + (2 + k) * room;
    const float x0 = *std::min_element(cx, cx + count), x1 = *std::max_element(cx, cx + count);
    const float y0 = *std::min_element(cy, cy + count), y1 = *std::max_element(cy, cy + count);
    const float size = std::max(x1 - x0, y1 - y0);
    if (!(size >= 10)) {
        release();
        return 0;
    }
    const float step = size / 100;
    int dn = 0;
    for (int k = 1; k <= nc; ++k) {
        int s, ne, f, l, st;
        zr4poi(table, &k, &s, &ne, &f, &l, &st);
        if (st != 0) {
            *status = st;
            release();
            return 0;
        }
        cn_sample_contour(ct, cx, cy, w[0], w[1], w[2], w[3], w[4], w[5], &f, &l, dt, dxy,
                          dxy + dcap, &dn, &dcap, &step, &st);
        if (st != 0) {
            *status = st;
            release();
            return 0;
        }
    }
    // A lone contour nests in nothing: its dense count would be 0 or the
    // builder's would stand, and when the builder's is 0 the table is
    // final (the sampling above still tells whether the dense room held
    // the outline).
    if (nc == 1 && table[2 + 3] == 0) {
        release();
        return 0;
    }
    int st = 0;
    denseTable(dt, dxy, dxy + dcap, &dn, t2, &tcap, &st, false);
    int dnc = 0;
    contourcount(t2, &dnc, &np);
    if (st == 0 && dnc == nc)
        for (int k = 1; k <= nc; ++k)
            table[2 + 6 * (k - 1) + 3] = t2[2 + 6 * (k - 1) + 3];
    release();
    return 0;
}

int fkhrefine(const int16_t *types, const float *x, const float *y, const int *n,
              int16_t *table, const int *cap, int *status)
{
    fkhzr_(types, x, y, n, table, cap, status);
    if (*status != 0 || *n < 2)
        return 0;
    int nc = 0, np = 0;
    contourcount(table, &nc, &np);
    const int count = *n;
    if (nc == 1 && table[2 + 3] == 0) {
        // A lone contour nests in nothing: the dense count would be 0 or
        // the builder's would stand, and the builder's is 0. Only the
        // check of the control runs is made, for its message.
        const float x0 = *std::min_element(x, x + count), x1 = *std::max_element(x, x + count);
        const float y0 = *std::min_element(y, y + count), y1 = *std::max_element(y, y + count);
        if (!(std::max(x1 - x0, y1 - y0) >= 10))
            return 0;
        for (int i = 1; i < count; ++i) {
            if (types[i] != 14)
                continue;
            int e = i;
            while (e < count && types[e] == 14)
                ++e;
            if (e - i != 2 || e >= count) {
                printf("fkhrefine: strange data, %d control points in a row at point %d; the "
                       "standard nesting is kept\n", e - i, i + 1);
                return 0;
            }
            i = e;
        }
        return 0;
    }
    const int dcap = count > 200000 ? 30000000 : 150 * count;
    const int tcap = 6 * nc + 12;
    DenseRoom dense(dcap);
    int16_t *dt = dense.t;
    float *dxy = dense.xy;
    auto *t2 = static_cast<int16_t *>(zovmalloc(int(sizeof(int16_t)) * tcap));
    auto release = [&] { zovfree(&t2); };
    if (!dt || !dxy || !t2) {
        printf("fkhrefine: no memory for the dense outline, the standard nesting is kept\n");
        release();
        return 0;
    }
    const float x0 = *std::min_element(x, x + count), x1 = *std::max_element(x, x + count);
    const float y0 = *std::min_element(y, y + count), y1 = *std::max_element(y, y + count);
    const float size = std::max(x1 - x0, y1 - y0);
    if (!(size >= 10)) {
        release();
        return 0;
    }
    const float g = size / 100;
    int dn = 0;
    Dense d{dt, dxy, dxy + dcap, &dn, dcap};
    bool ok = d.add(types[0], x[0], y[0]);
    float lx = x[0], ly = y[0];
    for (int i = 1; i < count && ok; ++i) {
        if (types[i] == 14) {
            int e = i;
            while (e < count && types[e] == 14)
                ++e;
            if (e - i != 2 || e >= count) {
                printf("fkhrefine: strange data, %d control points in a row at point %d; the "
                       "standard nesting is kept\n", e - i, i + 1);
                release();
                return 0;
            }
            const float p0x = x[i - 1], p0y = y[i - 1], p3x = x[e], p3y = y[e];
            const float l = std::sqrt(1.5f * ((p0x - p3x) * (p0x - p3x) + (p0y - p3y) * (p0y - p3y)));
            const float dt1 = l > 0 ? g / l : 1;
            for (int w = 1; ok && float(w) * dt1 < 1; ++w) {
                const float t = float(w) * dt1, s = 1 - t;
                const float b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
                ok = d.add(13, b0 * p0x + b1 * x[i] + b2 * x[i + 1] + b3 * p3x,
                           b0 * p0y + b1 * y[i] + b2 * y[i + 1] + b3 * p3y);
            }
            ok = ok && d.add(13, p3x, p3y);
            lx = p3x;
            ly = p3y;
            i = e;
        } else if (types[i] == 12) {
            ok = d.add(12, x[i], y[i]);
            lx = x[i];
            ly = y[i];
        } else {
            const float len = std::hypot(x[i] - lx, y[i] - ly);
            for (float walked = g; ok && walked < len - g; walked += g)
                ok = d.add(13, lx + (x[i] - lx) * walked / len, ly + (y[i] - ly) * walked / len);
            ok = ok && d.add(13, x[i], y[i]);
            lx = x[i];
            ly = y[i];
        }
    }
    int st = 0;
    if (ok)
        denseTable(dt, dxy, dxy + dcap, &dn, t2, &tcap, &st, false);
    else
        st = 17;
    int dnc = 0;
    if (st == 0)
        contourcount(t2, &dnc, &np);
    if (st != 0)
        printf("fkhrefine: the contour table builder cn_dense_table failed with status %d; the "
               "standard nesting is kept\n", st);
    else if (dnc == nc)
        for (int k = 1; k <= nc; ++k)
            table[2 + 6 * (k - 1) + 3] = t2[2 + 6 * (k - 1) + 3];
    release();
    return 0;
}
