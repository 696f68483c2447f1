#pragma once
// The Hausdorff distance of two chains of lines and arcs (TGF_Element lists), in double precision
// and with a proven bound rather than from samples alone.
//
// For each direction, sup over the points p of chain A of d(p, B), where d(p, B) is the exact
// distance to B's elements (closed form for a segment and an arc). A is cut into pieces; for a
// piece the distance at its ends and midpoint is a lower bound, and an upper bound comes from
// single elements b of B: sup over the piece of d(p, b) is found in closed form where the whole
// piece lies in b's region (the slab of a segment, the sector of an arc: nearest point is the
// foot or the radial projection there), else from the convexity of the distance to b's end
// points over the piece's hull (the chord, or the triangle of an arc piece's ends and its
// tangents' meeting point). A piece whose upper bound does not exceed the largest distance found
// so far plus eps is done; others are halved. So lower ≤ true value ≤ upper ≤ lower + eps, unless
// a piece got shorter than 1e-9 units first, whose bound then enters `upper` as it is.
//
// An arc element takes the centre that the contour geometry gives it (the chord's perpendicular
// bisector at sqrt(|r² − L²/4|) to the left for r > 0) and the radius from that centre to its
// start, so that the arc passes through both its ends.
#include "tgfrecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace chaindistance {

struct Span {
    double x0, y0, x1, y1;
    bool arc = false;
    double cx = 0, cy = 0, R = 0, a0 = 0, sweep = 0; // |sweep| ≤ π/2, signed like the radius
    double length = 0;
    double bx0, by0, bx1, by1; // a box holding the span
};

// The spans of a chain, arcs over a quarter turn cut into equal parts of at most a quarter.
inline std::vector<Span> spansOf(const TGF_Element *first)
{
    std::vector<Span> out;
    if (!first)
        return out;
    for (const TGF_Element *p = first, *e = first->next; e; p = e, e = e->next) {
        const double x0 = p->x, y0 = p->y, x1 = e->x, y1 = e->y;
        const double dx = x1 - x0, dy = y1 - y0, L = dx * dx + dy * dy;
        Span s{};
        s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
        if (e->type == 1 && L > 0 && std::isfinite(e->radius) && e->radius != 0) {
            const double r = e->radius;
            const double T = std::fabs(r * r - 0.25 * L);
            const double k = std::sqrt(T / L) * (r < 0 ? -1 : 1);
            const double cx = (x0 + x1) * 0.5 - dy * k, cy = (y0 + y1) * 0.5 + dx * k;
            const double R = std::hypot(x0 - cx, y0 - cy);
            const double a0 = std::atan2(y0 - cy, x0 - cx);
            double sw = std::atan2(y1 - cy, x1 - cx) - a0;
            while (r > 0 && sw < 0)
                sw += 2 * M_PI;
            while (r > 0 && sw > 2 * M_PI)
                sw -= 2 * M_PI;
            while (r < 0 && sw > 0)
                sw -= 2 * M_PI;
            while (r < 0 && sw < -2 * M_PI)
                sw += 2 * M_PI;
            if (std::isfinite(cx) && std::isfinite(cy) && R > 0 && sw != 0) {
                const int n = int(std::ceil(std::fabs(sw) / (M_PI / 2) - 1e-12));
                for (int i = 0; i < std::max(n, 1); ++i) {
                    Span a{};
                    a.arc = true;
                    a.cx = cx, a.cy = cy, a.R = R;
                    a.a0 = a0 + sw * i / n;
                    a.sweep = sw / n;
                    a.x0 = i == 0 ? x0 : cx + R * std::cos(a.a0);
                    a.y0 = i == 0 ? y0 : cy + R * std::sin(a.a0);
                    a.x1 = i == n - 1 ? x1 : cx + R * std::cos(a.a0 + a.sweep);
                    a.y1 = i == n - 1 ? y1 : cy + R * std::sin(a.a0 + a.sweep);
                    a.length = R * std::fabs(a.sweep);
                    // A quarter arc lies within its sagitta of its chord.
                    const double sag = R * (1 - std::cos(a.sweep * 0.5)) + 1e-12 * R;
                    a.bx0 = std::min(a.x0, a.x1) - sag, a.bx1 = std::max(a.x0, a.x1) + sag;
                    a.by0 = std::min(a.y0, a.y1) - sag, a.by1 = std::max(a.y0, a.y1) + sag;
                    out.push_back(a);
                }
                continue;
            }
        }
        s.length = std::sqrt(L);
        s.bx0 = std::min(x0, x1), s.bx1 = std::max(x0, x1), s.by0 = std::min(y0, y1), s.by1 = std::max(y0, y1);
        out.push_back(s);
    }
    return out;
}

inline void pointAt(const Span &s, double t, double &x, double &y)
{
    if (s.arc) {
        const double a = s.a0 + s.sweep * t;
        x = s.cx + s.R * std::cos(a);
        y = s.cy + s.R * std::sin(a);
    } else {
        x = s.x0 + (s.x1 - s.x0) * t;
        y = s.y0 + (s.y1 - s.y0) * t;
    }
}

// Whether the nearest point of the span to (x, y) is its foot or radial projection.
inline bool inRegion(const Span &s, double x, double y)
{
    if (s.arc) {
        const double vx = x - s.cx, vy = y - s.cy;
        const double ux0 = s.x0 - s.cx, uy0 = s.y0 - s.cy, ux1 = s.x1 - s.cx, uy1 = s.y1 - s.cy;
        const double sg = s.sweep > 0 ? 1 : -1;
        return sg * (ux0 * vy - uy0 * vx) >= 0 && sg * (vx * uy1 - vy * ux1) >= 0;
    }
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double t = (x - s.x0) * dx + (y - s.y0) * dy;
    return t >= 0 && t <= dx * dx + dy * dy;
}

inline double segmentDistance(double x0, double y0, double x1, double y1, double x, double y)
{
    const double dx = x1 - x0, dy = y1 - y0, L = dx * dx + dy * dy;
    double t = L > 0 ? ((x - x0) * dx + (y - y0) * dy) / L : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

inline double distance(const Span &s, double x, double y)
{
    if (!s.arc)
        return segmentDistance(s.x0, s.y0, s.x1, s.y1, x, y);
    if (inRegion(s, x, y))
        return std::fabs(std::hypot(x - s.cx, y - s.cy) - s.R);
    return std::min(std::hypot(x - s.x0, y - s.y0), std::hypot(x - s.x1, y - s.y1));
}

// A piece of a span: its parameter range, its ends and, for an arc, the tangents' meeting point;
// the piece lies in the hull of these three (two for a segment).
struct Piece {
    const Span *span;
    double t0, t1;
};

struct Hull {
    double x[3], y[3];
    int n;
};

inline Hull hullOf(const Span &s, double t0, double t1)
{
    Hull h{};
    pointAt(s, t0, h.x[0], h.y[0]);
    pointAt(s, t1, h.x[1], h.y[1]);
    h.n = 2;
    if (s.arc) {
        const double half = s.sweep * (t1 - t0) * 0.5, mid = s.a0 + s.sweep * (t0 + t1) * 0.5;
        const double f = s.R / std::cos(half);
        h.x[2] = s.cx + f * std::cos(mid);
        h.y[2] = s.cy + f * std::sin(mid);
        h.n = 3;
    }
    return h;
}

// Whether the direction angle w lies within the arc from angle a over the signed sweep sw.
inline bool angleWithin(double a, double sw, double w)
{
    double rel = std::remainder(w - a, 2 * M_PI);
    if (sw < 0) {
        rel = -rel;
        sw = -sw;
    }
    if (rel < 0)
        rel += 2 * M_PI;
    return rel <= sw;
}

// An upper bound of sup over the piece of d(p, b), exact where the piece lies in b's region.
inline double pieceBound(const Span &a, double t0, double t1, const Hull &h, const Span &b)
{
    bool inside = true;
    for (int i = 0; i < h.n && inside; ++i)
        inside = inRegion(b, h.x[i], h.y[i]);
    if (!a.arc) {
        if (!b.arc) // the distance to a segment is convex
            return std::max(distance(b, h.x[0], h.y[0]), distance(b, h.x[1], h.y[1]));
        if (inside) {
            const double r0 = std::hypot(h.x[0] - b.cx, h.y[0] - b.cy), r1 = std::hypot(h.x[1] - b.cx, h.y[1] - b.cy);
            const double rmin = segmentDistance(h.x[0], h.y[0], h.x[1], h.y[1], b.cx, b.cy);
            return std::max(std::max(r0, r1) - b.R, b.R - rmin);
        }
    } else if (inside) {
        const double th0 = a.a0 + a.sweep * t0, sw = a.sweep * (t1 - t0);
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        // A function c + k·u(θ) along the arc piece: extremes at the ends or where u(θ) = ±n.
        auto extremes = [&](double c, double nx, double ny) {
            auto at = [&](double th) {
                const double v = c + a.R * (nx * std::cos(th) + ny * std::sin(th));
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            };
            at(th0);
            at(th0 + sw);
            const double w = std::atan2(ny, nx);
            if (angleWithin(th0, sw, w))
                at(w);
            if (angleWithin(th0, sw, w + M_PI))
                at(w + M_PI);
        };
        if (!b.arc) {
            const double dx = b.x1 - b.x0, dy = b.y1 - b.y0, L = std::hypot(dx, dy);
            if (L > 0) {
                const double nx = -dy / L, ny = dx / L;
                extremes(nx * (a.cx - b.x0) + ny * (a.cy - b.y0), nx, ny);
                return std::max(std::fabs(lo), std::fabs(hi));
            }
        } else {
            // ρ(θ) = |D + R·u(θ)| is extreme where u(θ) = ±D/|D|, as is D·u(θ).
            const double Dx = a.cx - b.cx, Dy = a.cy - b.cy, D = std::hypot(Dx, Dy);
            double rlo, rhi;
            if (D > 0) {
                extremes(0, Dx / D, Dy / D); // lo, hi of R·(D̂·u)
                rlo = std::sqrt(std::max(0.0, D * D + a.R * a.R + 2 * D * lo));
                rhi = std::sqrt(std::max(0.0, D * D + a.R * a.R + 2 * D * hi));
            } else {
                rlo = rhi = a.R;
            }
            return std::max(rhi - b.R, b.R - rlo);
        }
    }
    // Outside b's region: d(p, b) ≤ d(p, end of b), convex, so at most its value at a hull vertex.
    auto farthest = [&](double ex, double ey) {
        double m = 0;
        for (int i = 0; i < h.n; ++i)
            m = std::max(m, std::hypot(h.x[i] - ex, h.y[i] - ey));
        return m;
    };
    if (!b.arc) {
        double m = 0;
        for (int i = 0; i < h.n; ++i)
            m = std::max(m, distance(b, h.x[i], h.y[i]));
        return m;
    }
    return std::min(farthest(b.x0, b.y0), farthest(b.x1, b.y1));
}

// B's spans filed in a uniform grid by their boxes.
class Grid {
public:
    Grid(const std::vector<Span> &spans, double cell) : spans_(spans), cell_(cell)
    {
        if (spans.empty())
            return;
        x0_ = y0_ = HUGE_VAL;
        double x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const Span &s : spans) {
            x0_ = std::min(x0_, s.bx0), y0_ = std::min(y0_, s.by0);
            x1 = std::max(x1, s.bx1), y1 = std::max(y1, s.by1);
        }
        // Keep the grid a manageable size whatever the extent.
        cell_ = std::max({cell_, (x1 - x0_) / 1024, (y1 - y0_) / 1024});
        nx_ = int(std::floor((x1 - x0_) / cell_)) + 1;
        ny_ = int(std::floor((y1 - y0_) / cell_)) + 1;
        start_.assign(size_t(nx_) * size_t(ny_) + 1, 0);
        auto each = [&](const Span &s, auto fn) {
            const int i0 = cellX(s.bx0), i1 = cellX(s.bx1), j0 = cellY(s.by0), j1 = cellY(s.by1);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    fn(size_t(j) * size_t(nx_) + size_t(i));
        };
        for (const Span &s : spans)
            each(s, [&](size_t k) { ++start_[k + 1]; });
        for (size_t k = 1; k < start_.size(); ++k)
            start_[k] += start_[k - 1];
        items_.resize(start_.back());
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (size_t n = 0; n < spans.size(); ++n)
            each(spans[n], [&](size_t k) { items_[fill[k]++] = uint32_t(n); });
        seen_.assign(spans.size(), 0);
    }

    bool empty() const { return spans_.empty(); }
    double cell() const { return cell_; }
    const std::vector<Span> &spans() const { return spans_; }

    // The spans filed in the 3×3 cells around (x, y); none when the point is off the grid.
    template <typename Fn> void near(double x, double y, Fn fn)
    {
        const double fx = (x - x0_) / cell_, fy = (y - y0_) / cell_;
        if (!(fx >= 0 && fy >= 0 && fx < nx_ && fy < ny_))
            return;
        ++stamp_;
        const int ci = int(fx), cj = int(fy);
        for (int j = std::max(cj - 1, 0); j <= std::min(cj + 1, ny_ - 1); ++j)
            for (int i = std::max(ci - 1, 0); i <= std::min(ci + 1, nx_ - 1); ++i) {
                const size_t k = size_t(j) * size_t(nx_) + size_t(i);
                for (uint32_t n = start_[k]; n < start_[k + 1]; ++n)
                    if (seen_[items_[n]] != stamp_) {
                        seen_[items_[n]] = stamp_;
                        fn(spans_[items_[n]]);
                    }
            }
    }

    // The exact distance of (x, y) from the chain: a span outside the 3×3 block is farther than
    // one cell, so a nearer one found there is the nearest.
    double distanceTo(double x, double y)
    {
        double best = HUGE_VAL;
        near(x, y, [&](const Span &s) { best = std::min(best, distance(s, x, y)); });
        if (best <= cell_)
            return best;
        for (const Span &s : spans_)
            best = std::min(best, distance(s, x, y));
        return best;
    }

private:
    int cellX(double x) const { return std::clamp(int(std::floor((x - x0_) / cell_)), 0, nx_ - 1); }
    int cellY(double y) const { return std::clamp(int(std::floor((y - y0_) / cell_)), 0, ny_ - 1); }

    const std::vector<Span> &spans_;
    double cell_, x0_ = 0, y0_ = 0;
    int nx_ = 0, ny_ = 0;
    std::vector<uint32_t> start_, items_, seen_;
    uint32_t stamp_ = 0;
};

struct Bound {
    double lower = 0, upper = 0;
    double x = 0, y = 0;     // where the distance `lower` was found
    int64_t evaluations = 0; // exact point distances taken
};

// sup over A of d(p, B) between `lower` and `upper`.
inline Bound directed(const std::vector<Span> &A, Grid &B, double eps, double firstPiece)
{
    Bound r;
    if (A.empty() || B.empty()) {
        r.lower = r.upper = A.empty() && B.empty() ? 0 : HUGE_VAL;
        return r;
    }
    std::vector<Piece> stack;
    double M = -1, stopped = 0;
    auto visit = [&](const Span &s, double t) {
        double x, y;
        pointAt(s, t, x, y);
        ++r.evaluations;
        const double d = B.distanceTo(x, y);
        if (d > M) {
            M = d;
            r.x = x;
            r.y = y;
        }
    };
    for (const Span &s : A) {
        const int n = std::max(1, int(std::ceil(s.length / firstPiece)));
        visit(s, 0);
        for (int i = 0; i < n; ++i) {
            visit(s, double(i + 1) / n);
            stack.push_back({&s, double(i) / n, double(i + 1) / n});
        }
    }
    while (!stack.empty()) {
        const Piece p = stack.back();
        stack.pop_back();
        const Span &s = *p.span;
        const Hull h = hullOf(s, p.t0, p.t1);
        const double mx = 0.5 * (h.x[0] + h.x[1]), my = 0.5 * (h.y[0] + h.y[1]);
        double U = HUGE_VAL;
        B.near(mx, my, [&](const Span &b) { U = std::min(U, pieceBound(s, p.t0, p.t1, h, b)); });
        // Farther than a cell the nearest element may be filed outside the block.
        if (U > B.cell())
            for (const Span &b : B.spans())
                U = std::min(U, pieceBound(s, p.t0, p.t1, h, b));
        if (U <= M + eps)
            continue;
        if ((p.t1 - p.t0) * s.length < 1e-9) {
            stopped = std::max(stopped, U);
            continue;
        }
        const double tm = 0.5 * (p.t0 + p.t1);
        visit(s, tm);
        stack.push_back({&s, p.t0, tm});
        stack.push_back({&s, tm, p.t1});
    }
    r.lower = M;
    r.upper = std::max(M + eps, stopped);
    return r;
}

// The Hausdorff distance of two chains, both directions.
inline Bound hausdorff(const TGF_Element *a, const TGF_Element *b, double eps = 1e-5)
{
    const std::vector<Span> A = spansOf(a), B = spansOf(b);
    Grid ga(A, 1.0), gb(B, 1.0);
    const Bound ab = directed(A, gb, eps, 0.5), ba = directed(B, ga, eps, 0.5);
    Bound r = ab.lower >= ba.lower ? ab : ba;
    r.upper = std::max(ab.upper, ba.upper);
    r.evaluations = ab.evaluations + ba.evaluations;
    return r;
}

} // namespace chaindistance
