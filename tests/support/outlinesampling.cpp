#include "outlinesampling.h"

#include "rwbconvert.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace outlinesampling {

bool gFine = false;

namespace {

constexpr int kPairedSteps = 8; // steps of each curve sampled alike

Pt lerp(Pt a, Pt b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

int stepsFor(std::initializer_list<Pt> controls)
{
    if (!gFine)
        return kPairedSteps;
    double length = 0;
    for (auto p = controls.begin(); p + 1 != controls.end(); ++p)
        length += std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    return std::clamp(int(length / 6), 2, 200);
}

void addQuadratic(std::vector<Pt> &out, Pt p0, Pt c, Pt p1)
{
    const int steps = stepsFor({p0, c, p1});
    for (int k = 1; k <= steps; ++k) {
        const double t = double(k) / steps;
        out.push_back(lerp(lerp(p0, c, t), lerp(c, p1, t), t));
    }
}

void addCubic(std::vector<Pt> &out, Pt p0, Pt c1, Pt c2, Pt p1)
{
    const int steps = stepsFor({p0, c1, c2, p1});
    for (int k = 1; k <= steps; ++k) {
        const double t = double(k) / steps;
        const Pt a = lerp(p0, c1, t), b = lerp(c1, c2, t), c = lerp(c2, p1, t);
        out.push_back(lerp(lerp(a, b, t), lerp(b, c, t), t));
    }
}

// One contour of a BE or QQ record walked around from an on-curve point and
// appended to out; a closing point that repeats the start is left out.
void sampleContour(const std::vector<Pt> &p, const std::vector<bool> &off, bool cubic, std::vector<Pt> &out)
{
    const int m = int(p.size());
    const size_t first = out.size();
    // A contour starting off the curve is walked from where the curve
    // through its first point begins, as FreeType and the conversions
    // start it: the point before it, or their implied midpoint.
    if (m > 1 && off[0] && off[m - 1]) {
        std::vector<Pt> q{lerp(p[m - 1], p[0], 0.5)};
        std::vector<bool> qoff{false};
        q.insert(q.end(), p.begin(), p.end());
        qoff.insert(qoff.end(), off.begin(), off.end());
        sampleContour(q, qoff, cubic, out);
        return;
    }
    int s = m > 1 && off[0] ? m - 1 : 0;
    while (s < m && off[s])
        ++s;
    if (s == m) {
        // Off-curve points only: a quadratic contour through their midpoints.
        for (int k = 0; k < m; ++k)
            addQuadratic(out, lerp(p[k], p[(k + 1) % m], 0.5), p[(k + 1) % m],
                         lerp(p[(k + 1) % m], p[(k + 2) % m], 0.5));
        return;
    }
    const auto at = [&](int k) { return p[(s + k) % m]; };
    const auto isOff = [&](int k) { return bool(off[(s + k) % m]); };
    out.push_back(at(0));
    int k = 0;
    while (k < m) {
        if (!isOff(k + 1)) {
            if (k + 1 < m)
                out.push_back(at(k + 1));
            ++k;
        } else if (cubic && isOff(k + 2) && !isOff(k + 3)) {
            addCubic(out, at(k), at(k + 1), at(k + 2), at(k + 3));
            k += 3;
        } else {
            // Quadratic pieces up to the next on-curve point, consecutive
            // off-curve points implying their midpoints.
            Pt from = at(k);
            int j = k + 1;
            while (isOff(j + 1)) {
                const Pt mid = lerp(at(j), at(j + 1), 0.5);
                addQuadratic(out, from, at(j), mid);
                from = mid;
                ++j;
            }
            addQuadratic(out, from, at(j), at(j + 1));
            k = j + 1;
        }
    }
    if (out.size() > first + 1 && out.back().x == out[first].x && out.back().y == out[first].y)
        out.pop_back();
}

double signedArea(const Pt *c, size_t n)
{
    double a = 0;
    for (size_t k = 0; k < n; ++k) {
        const Pt &p = c[k], &q = c[(k + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

double signedArea(const Outline &o, size_t c)
{
    return signedArea(o.points.data() + o.begin(c), o.end(c) - o.begin(c));
}

// A contour of fewer than three points or without area draws no ink;
// conversions may drop it.
void addContour(const std::vector<Pt> &p, const std::vector<bool> &off, bool cubic, Outline &out)
{
    if (p.size() < 3)
        return;
    const size_t first = out.points.size();
    sampleContour(p, off, cubic, out.points);
    if (std::abs(signedArea(out.points.data() + first, out.points.size() - first)) > 0)
        out.ends.push_back(out.points.size());
    else
        out.points.resize(first);
}

} // namespace

void sampleRecord(const RwbCharacter *rec, Outline &out)
{
    const bool cubic = rwb_kxytype(rec) == RWB_FORMAT_BE;
    out.points.clear();
    out.ends.clear();
    static std::vector<Pt> p;
    static std::vector<bool> off;
    for (int i = 0; i < rec->pointCount;) {
        int j = i + 1;
        while (j < rec->pointCount && rec->types[j] != RWB_FIRST)
            ++j;
        p.clear();
        off.clear();
        for (int k = i; k < j; ++k) {
            p.push_back({rec->x[k], rec->y[k]});
            off.push_back(rec->types[k] == RWB_CURVE);
        }
        // The closing repeat of a quadratic contour tells whether it starts
        // off the curve.
        if (p.size() > 1 && p.back().x == p.front().x && p.back().y == p.front().y) {
            if (!cubic)
                off.front() = off.back();
            p.pop_back();
            off.pop_back();
        }
        addContour(p, off, cubic, out);
        i = j;
    }
}

// The segments of an outline listed by the square cells of a coarse grid
// over its box, so that the distance of a point to the outline looks at
// its neighbourhood only.
namespace {

class SegmentGrid {
public:
    static constexpr int kRings = 4; // exact up to (kRings - 1) cells
    static constexpr int kWindow = 3; // segments either side of a walk's seed

    void build(const Outline &outline)
    {
        ax_.clear();
        ay_.clear();
        bx_.clear();
        by_.clear();
        x0_ = y0_ = 1e30;
        double x1 = -1e30, y1 = -1e30;
        for (size_t c = 0; c < outline.contours(); ++c) {
            const Pt *p = outline.points.data() + outline.begin(c);
            const size_t n = outline.end(c) - outline.begin(c);
            for (size_t k = 0; k < n; ++k) {
                const Pt a = p[k], b = p[(k + 1) % n];
                ax_.push_back(a.x);
                ay_.push_back(a.y);
                bx_.push_back(b.x);
                by_.push_back(b.y);
                x0_ = std::min(x0_, a.x);
                y0_ = std::min(y0_, a.y);
                x1 = std::max(x1, a.x);
                y1 = std::max(y1, a.y);
            }
        }
        if (ax_.empty())
            return;
        cell_ = std::max({8.0, (x1 - x0_) / 48, (y1 - y0_) / 48});
        cols_ = int((x1 - x0_) / cell_) + 1;
        rows_ = int((y1 - y0_) / cell_) + 1;
        // Two passes: count the segments of each cell, then list them.
        start_.assign(size_t(cols_ * rows_ + 1), 0);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass) {
                segments_.resize(size_t(start_.back()));
                fill_ = start_;
            }
            for (int s = 0; s < int(ax_.size()); ++s) {
                cellsOf(s);
                for (int cell : hits_) {
                    if (pass)
                        segments_[size_t(fill_[size_t(cell)]++)] = s;
                    else
                        ++start_[size_t(cell) + 1];
                }
            }
            if (!pass)
                for (size_t c = 1; c < start_.size(); ++c)
                    start_[c] += start_[c - 1];
        }
    }

    // The distance of q to the outline, or a bound above the exact range;
    // nearest receives the segment found, when one lies in that range.
    double distance(Pt q, int *nearest) const
    {
        if (ax_.empty())
            return 1e30;
        const int cx = int(std::floor((q.x - x0_) / cell_)), cy = int(std::floor((q.y - y0_) / cell_));
        double best = 1e30;
        for (int r = 0; r <= kRings; ++r) {
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; x += (y == cy - r || y == cy + r || r == 0) ? 1 : 2 * r) {
                    if (x < 0 || y < 0 || x >= cols_ || y >= rows_)
                        continue;
                    const int cell = y * cols_ + x;
                    for (int k = start_[size_t(cell)]; k < start_[size_t(cell) + 1]; ++k) {
                        const int s = segments_[size_t(k)];
                        const double d = segmentDistance(q, s);
                        if (d < best) {
                            best = d;
                            *nearest = s;
                        }
                    }
                }
            if (best <= (r - 1) * cell_)
                return best;
        }
        return std::max(best, kRings * cell_);
    }

    // A bound above the distance of q from the outline: its distance from
    // the few segments around seed, which moves to the nearest of them.
    // Along an outline that follows this one, that is the exact distance
    // nearly always, at a fraction of the cost.
    double near(Pt q, int *seed) const
    {
        const int count = int(ax_.size());
        if (count == 0)
            return 1e30;
        const int from = std::max(0, *seed - kWindow), to = std::min(count - 1, *seed + kWindow);
        double best = 1e30;
        for (int s = from; s <= to; ++s) {
            const double d = segmentDistance(q, s);
            if (d < best) {
                best = d;
                *seed = s;
            }
        }
        return best;
    }

private:
    double segmentDistance(Pt q, int s) const
    {
        const double ax = ax_[size_t(s)], ay = ay_[size_t(s)];
        const double dx = bx_[size_t(s)] - ax, dy = by_[size_t(s)] - ay, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((q.x - ax) * dx + (q.y - ay) * dy) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const double ex = q.x - ax - t * dx, ey = q.y - ay - t * dy;
        return std::sqrt(ex * ex + ey * ey);
    }

    // The cells that segment s passes through, stepping half a cell.
    void cellsOf(int s)
    {
        hits_.clear();
        const double dx = bx_[size_t(s)] - ax_[size_t(s)], dy = by_[size_t(s)] - ay_[size_t(s)];
        const int steps = int(std::hypot(dx, dy) / (cell_ / 2)) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const int x = std::clamp(int((ax_[size_t(s)] + dx * t - x0_) / cell_), 0, cols_ - 1);
            const int y = std::clamp(int((ay_[size_t(s)] + dy * t - y0_) / cell_), 0, rows_ - 1);
            const int cell = y * cols_ + x;
            if (std::find(hits_.begin(), hits_.end(), cell) == hits_.end())
                hits_.push_back(cell);
        }
    }

    std::vector<double> ax_, ay_, bx_, by_;
    std::vector<int> start_, segments_; // segments of cell c: start_[c] .. start_[c + 1]
    std::vector<int> fill_, hits_;
    double x0_ = 1e30, y0_ = 1e30, cell_ = 8;
    int cols_ = 0, rows_ = 0;
};

} // namespace

struct Workspace::Grids {
    SegmentGrid a, b;
};

Workspace::Workspace() : grids(std::make_unique<Grids>()) {}
Workspace::~Workspace() = default;

namespace {

// The largest distance of the samples of one outline from the other: a
// sample is measured exactly only where the walk along the other outline
// finds it farther off than the largest distance so far.
double farthest(const Outline &from, const SegmentGrid &to)
{
    double worst = 0;
    int seed = 0;
    for (const Pt &p : from.points)
        if (to.near(p, &seed) > worst)
            worst = std::max(worst, to.distance(p, &seed));
    return worst;
}

// When both outlines were sampled alike (the same pieces from the same
// start), their samples pair up one by one: the largest distance of the
// pairs, or -1 when they do not pair up.
double pairedDistance(const Outline &a, const Outline &b)
{
    if (a.ends != b.ends)
        return -1;
    double worst = 0;
    for (size_t k = 0; k < a.points.size(); ++k)
        worst = std::max(worst, std::hypot(a.points[k].x - b.points[k].x, a.points[k].y - b.points[k].y));
    return worst;
}

} // namespace

Deviation compareSamples(const Sampler &original, const Sampler &converted, Workspace &w)
{
    Outline &a = w.a, &b = w.b;
    gFine = false;
    original(a);
    converted(b);
    Deviation d;
    d.distance = pairedDistance(a, b);
    if (d.distance < 0 || d.distance > 0.01) {
        gFine = true;
        original(a);
        converted(b);
        w.grids->a.build(a);
        w.grids->b.build(b);
        d.distance = std::max(farthest(a, w.grids->b), farthest(b, w.grids->a));
    }
    double areaA = 0, areaB = 0;
    for (size_t c = 0; c < a.contours(); ++c)
        areaA += signedArea(a, c);
    for (size_t c = 0; c < b.contours(); ++c)
        areaB += signedArea(b, c);
    d.area = areaA != 0 ? 100 * std::abs(areaB - areaA) / std::abs(areaA) : std::abs(areaB);
    double perimeter = 0;
    for (size_t c = 0; c < a.contours(); ++c)
        for (size_t k = a.begin(c); k < a.end(c); ++k) {
            const Pt &p = a.points[k], &q = a.points[k + 1 < a.end(c) ? k + 1 : a.begin(c)];
            perimeter += std::hypot(q.x - p.x, q.y - p.y);
        }
    d.offset = perimeter > 0 ? std::abs(areaB - areaA) / perimeter : 0;
    d.sameContours = a.contours() == b.contours();
    for (size_t c = 0; d.sameContours && c < a.contours(); ++c)
        d.sameContours = (signedArea(a, c) > 0) == (signedArea(b, c) > 0);
    return d;
}

// FreeType's contours walked from where FreeType starts them.
void sampleFreeType(const FT_Outline &o, double dx, bool cubic, Outline &out)
{
    out.points.clear();
    out.ends.clear();
    static std::vector<Pt> p;
    static std::vector<bool> off;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int last = o.contours[c];
        p.clear();
        off.clear();
        for (int k = first; k <= last; ++k) {
            p.push_back({double(o.points[k].x) + dx, double(o.points[k].y)});
            off.push_back(FT_CURVE_TAG(o.tags[k]) != FT_CURVE_TAG_ON);
        }
        first = last + 1;
        // A last point repeating the first draws nothing.
        while (p.size() > 1 && !off.back() && !off.front() && p.back().x == p.front().x && p.back().y == p.front().y) {
            p.pop_back();
            off.pop_back();
        }
        addContour(p, off, cubic, out);
    }
}

Deviation compareOutlines(const RwbCharacter *original, const RwbCharacter *converted, Workspace &w)
{
    return compareSamples([original](Outline &o) { sampleRecord(original, o); },
                          [converted](Outline &o) { sampleRecord(converted, o); }, w);
}

} // namespace outlinesampling
