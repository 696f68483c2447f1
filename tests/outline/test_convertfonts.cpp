// Conversions of the glyphs of two real fonts (every glyph for the exact
// path, a fixed stride for the fitting ones), measured against the original
// outline by sampling both curves: the largest distance between them, the
// signed area, the number and direction of the contours.
#include <gtest/gtest.h>

#include "ftoutlinepath.h"
#include "outlinerecords.h"
#include "rwbconvert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kFreeSerifOtf = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

struct Pt {
    double x, y;
};
using Polyline = std::vector<Pt>; // a closed contour, the first point not repeated

// Curves are sampled at a fixed number of steps each, so that two outlines
// of the same pieces pair up sample by sample, or finely by the length of
// their control polygon, so that the polyline stays within a fraction of
// a unit of the curve.
constexpr int kPairedSteps = 8;
bool gFine = false;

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

void addQuadratic(Polyline &out, Pt p0, Pt c, Pt p1)
{
    const int steps = stepsFor({p0, c, p1});
    for (int k = 1; k <= steps; ++k) {
        const double t = double(k) / steps;
        out.push_back(lerp(lerp(p0, c, t), lerp(c, p1, t), t));
    }
}

void addCubic(Polyline &out, Pt p0, Pt c1, Pt c2, Pt p1)
{
    const int steps = stepsFor({p0, c1, c2, p1});
    for (int k = 1; k <= steps; ++k) {
        const double t = double(k) / steps;
        const Pt a = lerp(p0, c1, t), b = lerp(c1, c2, t), c = lerp(c2, p1, t);
        out.push_back(lerp(lerp(a, b, t), lerp(b, c, t), t));
    }
}

// One contour of a BE or QQ record walked around from an on-curve point;
// a closing point that repeats the start is left out.
Polyline sampleContour(const std::vector<Pt> &p, const std::vector<bool> &off, bool cubic)
{
    const int m = int(p.size());
    Polyline out;
    // A contour starting off the curve is walked from where the curve
    // through its first point begins, as FreeType and the conversions
    // start it: the point before it, or their implied midpoint.
    if (m > 1 && off[0] && off[m - 1]) {
        std::vector<Pt> q{lerp(p[m - 1], p[0], 0.5)};
        std::vector<bool> qoff{false};
        q.insert(q.end(), p.begin(), p.end());
        qoff.insert(qoff.end(), off.begin(), off.end());
        return sampleContour(q, qoff, cubic);
    }
    int s = m > 1 && off[0] ? m - 1 : 0;
    while (s < m && off[s])
        ++s;
    if (s == m) {
        // Off-curve points only: a quadratic contour through their midpoints.
        for (int k = 0; k < m; ++k)
            addQuadratic(out, lerp(p[k], p[(k + 1) % m], 0.5), p[(k + 1) % m],
                         lerp(p[(k + 1) % m], p[(k + 2) % m], 0.5));
        return out;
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
    if (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y)
        out.pop_back();
    return out;
}

double signedArea(const Polyline &c)
{
    double a = 0;
    for (size_t k = 0; k < c.size(); ++k) {
        const Pt &p = c[k], &q = c[(k + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

std::vector<Polyline> sampleRecord(const RwbCharacter *rec)
{
    const bool cubic = rwb_kxytype(rec) == RWB_FORMAT_BE;
    std::vector<Polyline> out;
    for (int i = 0; i < rec->pointCount;) {
        int j = i + 1;
        while (j < rec->pointCount && rec->types[j] != RWB_FIRST)
            ++j;
        std::vector<Pt> p;
        std::vector<bool> off;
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
        // A contour of fewer than three points or without area draws no ink;
        // conversions may drop it.
        if (p.size() >= 3) {
            Polyline c = sampleContour(p, off, cubic);
            if (std::abs(signedArea(c)) > 0)
                out.push_back(std::move(c));
        }
        i = j;
    }
    return out;
}

double segmentDistance(Pt q, Pt a, Pt b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy);
}

// The segments of an outline listed by the square cells of a coarse grid
// over its box, so that the distance of a point to the outline looks at
// its neighbourhood only.
class SegmentGrid {
public:
    static constexpr int kRings = 4; // exact up to (kRings - 1) cells

    explicit SegmentGrid(const std::vector<Polyline> &outline)
    {
        double x1 = -1e30, y1 = -1e30;
        for (const Polyline &c : outline)
            for (size_t k = 0; k < c.size(); ++k) {
                const Pt a = c[k], b = c[(k + 1) % c.size()];
                ax_.push_back(a.x);
                ay_.push_back(a.y);
                bx_.push_back(b.x);
                by_.push_back(b.y);
                x0_ = std::min(x0_, a.x);
                y0_ = std::min(y0_, a.y);
                x1 = std::max(x1, a.x);
                y1 = std::max(y1, a.y);
            }
        if (ax_.empty())
            return;
        cell_ = std::max({8.0, (x1 - x0_) / 48, (y1 - y0_) / 48});
        cols_ = int((x1 - x0_) / cell_) + 1;
        rows_ = int((y1 - y0_) / cell_) + 1;
        // Two passes: count the segments of each cell, then list them.
        std::vector<int> hits;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int> fill(pass ? start_ : std::vector<int>());
            if (!pass)
                start_.assign(size_t(cols_ * rows_ + 1), 0);
            else
                segments_.resize(size_t(start_.back()));
            for (int s = 0; s < int(ax_.size()); ++s) {
                cellsOf(s, hits);
                for (int cell : hits) {
                    if (pass)
                        segments_[size_t(fill[size_t(cell)]++)] = s;
                    else
                        ++start_[size_t(cell) + 1];
                }
            }
            if (!pass)
                for (size_t c = 1; c < start_.size(); ++c)
                    start_[c] += start_[c - 1];
        }
    }

    // The distance of q to the outline, or a bound above the exact range.
    double distance(Pt q) const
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
                        best = std::min(best, segmentDistance(q, {ax_[s], ay_[s]}, {bx_[s], by_[s]}));
                    }
                }
            if (best <= (r - 1) * cell_)
                return best;
        }
        return std::max(best, kRings * cell_);
    }

private:
    // The cells that segment s passes through, stepping half a cell.
    void cellsOf(int s, std::vector<int> &hits) const
    {
        hits.clear();
        const double dx = bx_[s] - ax_[s], dy = by_[s] - ay_[s];
        const int steps = int(std::hypot(dx, dy) / (cell_ / 2)) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const int x = std::clamp(int((ax_[s] + dx * t - x0_) / cell_), 0, cols_ - 1);
            const int y = std::clamp(int((ay_[s] + dy * t - y0_) / cell_), 0, rows_ - 1);
            const int cell = y * cols_ + x;
            if (std::find(hits.begin(), hits.end(), cell) == hits.end())
                hits.push_back(cell);
        }
    }

    std::vector<double> ax_, ay_, bx_, by_;
    std::vector<int> start_, segments_; // segments of cell c: start_[c] .. start_[c + 1]
    double x0_ = 1e30, y0_ = 1e30, cell_ = 8;
    int cols_ = 0, rows_ = 0;
};

// When both outlines were sampled alike (the same pieces from the same
// start), their samples pair up one by one: the largest distance of the
// pairs, or -1 when they do not pair up.
double pairedDistance(const std::vector<Polyline> &a, const std::vector<Polyline> &b)
{
    if (a.size() != b.size())
        return -1;
    double worst = 0;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size())
            return -1;
        for (size_t k = 0; k < a[c].size(); ++k)
            worst = std::max(worst, std::hypot(a[c][k].x - b[c][k].x, a[c][k].y - b[c][k].y));
    }
    return worst;
}

// How far a converted outline lies from the original one.
struct Deviation {
    double distance = 0; // largest, in either direction
    double area = 0; // signed area difference in percent of the original's
    double offset = 0; // the same difference spread along the original outline, in units
    bool sameContours = true; // count and direction of every contour
};

Deviation compareOutlines(const RwbCharacter *original, const RwbCharacter *converted)
{
    gFine = false;
    std::vector<Polyline> a = sampleRecord(original), b = sampleRecord(converted);
    Deviation d;
    d.distance = pairedDistance(a, b);
    if (d.distance < 0 || d.distance > 0.01) {
        gFine = true;
        a = sampleRecord(original);
        b = sampleRecord(converted);
        d.distance = 0;
        const SegmentGrid ga(a), gb(b);
        for (const Polyline &c : a)
            for (const Pt &p : c)
                d.distance = std::max(d.distance, gb.distance(p));
        for (const Polyline &c : b)
            for (const Pt &p : c)
                d.distance = std::max(d.distance, ga.distance(p));
    }
    double areaA = 0, areaB = 0;
    for (const Polyline &c : a)
        areaA += signedArea(c);
    for (const Polyline &c : b)
        areaB += signedArea(c);
    d.area = areaA != 0 ? 100 * std::abs(areaB - areaA) / std::abs(areaA) : std::abs(areaB);
    double perimeter = 0;
    for (const Polyline &c : a)
        for (size_t k = 0; k < c.size(); ++k)
            perimeter += std::hypot(c[(k + 1) % c.size()].x - c[k].x, c[(k + 1) % c.size()].y - c[k].y);
    d.offset = perimeter > 0 ? std::abs(areaB - areaA) / perimeter : 0;
    d.sameContours = a.size() == b.size();
    for (size_t k = 0; d.sameContours && k < a.size(); ++k)
        d.sameContours = (signedArea(a[k]) > 0) == (signedArea(b[k]) > 0);
    return d;
}

// What a conversion path may lose, in font units for a body of 1000.
struct Path {
    const char *name;
    std::vector<int> formats; // the formats passed through, after the font's own
    double distance; // largest distance per 1000 units
    int stride; // every stride-th glyph
};

struct FontRun {
    int glyphs = 0, failed = 0, changedContours = 0, overArea = 0, overDistance = 0, overHalfPercent = 0;
    double worstDistance = 0, worstArea = 0;
};

FontRun runFont(const char *path, const Path &p)
{
    FontRun run;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path, 0, &face)) {
        ADD_FAILURE() << path << " cannot be opened";
        if (lib)
            FT_Done_FreeType(lib);
        return run;
    }
    const int unit = face->units_per_EM;
    const double limit = p.distance * unit / 1000.0;
    Record original = newRecord(), rec = newRecord();
    for (FT_UInt g = 0; g < FT_UInt(face->num_glyphs); g += FT_UInt(p.stride)) {
        if (!ftFillRecord(face, g, original.get()))
            continue;
        rwb_set_unit(original.get(), unit);
        rwb_copy(rec.get(), original.get());
        ++run.glyphs;
        int status = 0;
        for (int f : p.formats)
            if (!status)
                status = rwb_convert(rec.get(), unit, f);
        if (status) {
            ++run.failed;
            std::printf("%s %s: glyph %u failed with status %d\n", path, p.name, g, status);
            continue;
        }
        const Deviation d = compareOutlines(original.get(), rec.get());
        run.worstDistance = std::max(run.worstDistance, d.distance);
        run.worstArea = std::max(run.worstArea, d.area);
        if (!d.sameContours) {
            ++run.changedContours;
            std::printf("%s %s: glyph %u changed its contours\n", path, p.name, g);
        }
        // A thin or small glyph may differ by more than 0.5 % within the
        // tolerance; then its outline may not have moved by more than a
        // quarter of the tolerance on average.
        run.overHalfPercent += d.area >= 0.5;
        if (d.area >= 0.5 && d.offset > limit / 4) {
            ++run.overArea;
            std::printf("%s %s: glyph %u area differs by %.3f %%, %.3f units on average\n", path, p.name, g,
                        d.area, d.offset);
        }
        if (d.distance > limit) {
            ++run.overDistance;
            std::printf("%s %s: glyph %u lies %.3f units off\n", path, p.name, g, d.distance);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return run;
}

void expectRun(const char *path, const char *name, const FontRun &run)
{
    std::printf("%s %s: %d glyphs, worst distance %.3f, worst area %.4f %%, %d above 0.5 %% in area\n", path,
                name, run.glyphs, run.worstDistance, run.worstArea, run.overHalfPercent);
    EXPECT_GT(run.glyphs, 100) << name;
    EXPECT_EQ(run.failed, 0) << name;
    EXPECT_EQ(run.changedContours, 0) << name;
    EXPECT_EQ(run.overArea, 0) << name;
    EXPECT_EQ(run.overDistance, 0) << name;
}

void expectFaithful(const char *path, const Path &p)
{
    expectRun(path, p.name, runFont(path, p));
}

} // namespace

// Raising a quadratic to a cubic loses nothing: every glyph.
TEST(RwbConvertFonts, QuadraticToCubicIsExactOnEveryGlyph)
{
    expectFaithful(kDejaVuSans, {"QQ to BE", {RWB_FORMAT_BE}, 0.01, 1});
}

// The fitting paths, every 61st glyph each: the tolerance per 1000 units
// is the fitting tolerance of the path and what the sampling between its
// fitted points adds. BE to QQ fits within 25 units of the 15000 body
// (1.7); ZR to BE within 15 of the body (1.0) after curve points placed by
// turn, not by distance; ZR to QQ within 15 units of the record's own unit
// (7.3 at 2048).
TEST(RwbConvertFonts, CubicToQuadraticStaysNearTheOriginal)
{
    expectFaithful(kFreeSerifOtf, {"BE to QQ", {RWB_FORMAT_QQ}, 2.5, 61});
}

TEST(RwbConvertFonts, CubicThroughZrStaysNearTheOriginal)
{
    expectFaithful(kFreeSerifOtf, {"BE to ZR to BE", {RWB_FORMAT_ZR, RWB_FORMAT_BE}, 5.0, 61});
}

TEST(RwbConvertFonts, QuadraticThroughZrStaysNearTheOriginal)
{
    testing::internal::CaptureStdout();
    const FontRun run = runFont(kDejaVuSans, {"QQ to ZR to QQ", {RWB_FORMAT_ZR, RWB_FORMAT_QQ}, 9.0, 61});
    const std::string out = testing::internal::GetCapturedStdout();
    // The ZR to QQ converter reports its grid on every call.
    std::string rest;
    for (size_t at = 0, end; at < out.size(); at = end + 1) {
        end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        if (out.compare(at, 15, "rwb_zrtobe_dyn:") != 0)
            rest += out.substr(at, end - at) + "\n";
    }
    std::printf("%s", rest.c_str());
    expectRun(kDejaVuSans, "QQ to ZR to QQ", run);
}
