// The curve stem pass: curve runs with their tangents, inflections and
// pieces, the measures of pieces and segments, the width sampler and the
// pairing of curve pieces into stems, on small outlines.
#include "stemcurvefields.h"
#include "stemcurvepairing.h"
#include "stemcurvemeasure.h"
#include "stemcurveruns.h"
#include "stemengine.h"
#include "stemfixture.h"
#include "stemmarking.h"
#include "stemonebased.h"
#include "stemphases.h"
#include "stemwidthsample.h"

#include "edgegeometry.h"
#include "lineservices.h"
#include "rwbgeometry.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace stemcurve;

namespace {

using Points = std::vector<std::pair<float, float>>;

// A closed contour: the corners get type 13, the points of curves 14; a
// point is a curve point when its index is in curves.
void contour(StemOutline &o, const Points &pts, const std::vector<bool> &curve, int word)
{
    for (size_t k = 0; k <= pts.size(); ++k) {
        const size_t i = k % pts.size();
        o.add(k == 0 ? 12 : (curve[i] ? 14 : 13), pts[i].first, pts[i].second);
    }
    o.first.push_back(word);
    o.second.push_back(0);
}

Points circle(double cx, double cy, double r, int n, bool clockwise)
{
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n * (clockwise ? -1 : 1);
        p.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
    }
    return p;
}

// A ring: two clockwise circles of n curve points, the inner one nested.
StemOutline ringOutline(double cx, double cy, double outer, double inner, int n)
{
    StemOutline o;
    contour(o, circle(cx, cy, outer, n, true), std::vector<bool>(n, true), 0);
    contour(o, circle(cx, cy, inner, n, true), std::vector<bool>(n, true), 1);
    return o;
}

// Every corner taken as a curve point.
void smoothCorners(StemOutline &o)
{
    for (auto &t : o.types)
        if (t == 13)
            t = 14;
}

// The pass's preparation and measures run by hand on a set-up table.
struct Prepared {
    StemRecords r;
    // afresh: every piece solved again, nothing taken back from the runs.
    // Without turns, the turning and curvature rows hold kUntouched before
    // the measures.
    static constexpr double kUntouched = -12345.5;
    explicit Prepared(const StemOutline &o, bool marks, bool afresh = false, bool turns = true) : r(o.n())
    {
        setUp(r, o);
        r.points.groupCount = 1;
        r.points.groupEnds[0] = r.points.contourCount - 1;
        if (marks) {
            StemSegmentCounts counts{};
            stemcounts_clear(&counts);
            stemextremes(&r.points, &r.params, &counts);
            stemsegclass(&r.points, &r.params, &counts);
        }
        stemruntangents(&r.points, &r.scratch);
        stemcurvepieces(&r.points, &r.w1);
        stemlinesegs(&r.points, &r.w1);
        if (afresh)
            stemkeptruns_clear();
        if (!turns)
            for (const int k : {8, 9})
                std::fill(pieceMeasure(&r.w1, k), pieceMeasure(&r.w1, k) + r.points.points.count, kUntouched);
        stempiecemeasure(&r.points, &r.scratch, &r.w1, turns);
        stemsegmeasure(&r.points, &r.w1);
    }
    int inflections() const
    {
        int k = 0;
        for (int i = 0; i < r.points.points.count; ++i)
            k += (r.points.points.flags[i] & kStemInflection) != 0;
        return k;
    }
};

int engine(StemRecords &r, int16_t mode)
{
    const float zones[4] = {};
    return stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones);
}

} // namespace

TEST(StemCurves, AngleDifferences)
{
    const struct {
        double a, b, want;
    } cases[] = {{3, -3, 6 - 2 * M_PI}, {-3, 3, 2 * M_PI - 6}, {1, 0.5, 0.5}, {0, 0, 0}, {-1, 1, -2}};
    for (const auto &c : cases)
        EXPECT_NEAR(anglediff_d(c.a, c.b), c.want, 1e-6) << c.a << " " << c.b;
}

TEST(StemCurves, QuarterCircleAndSegmentMeasures)
{
    // A quarter circle of radius 100, curve points 30 degrees apart, closed
    // by two straight sides through the centre.
    StemOutline o;
    contour(o, {{100, 0}, {86.60254f, 50}, {50, 86.60254f}, {0, 100}, {0, 0}}, {false, true, true, false, false}, 0);
    Prepared p(o, false);
    ASSERT_EQ(pieceCount(&p.r.w1), 1);
    EXPECT_EQ(pieceStart(&p.r.w1)[0], 0);
    EXPECT_EQ(pieceEnd(&p.r.w1)[0], 3);
    EXPECT_NEAR(pieceMeasure(&p.r.w1, 7)[0], 157.08, 1.6);
    // The natural ends of the spline turn its end tangents 7.5 degrees
    // towards the chords.
    EXPECT_NEAR(pieceMeasure(&p.r.w1, 9)[0], 0.01, 0.002);
    EXPECT_EQ(pieceExcluded(&p.r.w1)[0], 0);
    // The straight sides: vertical slope 57.29, horizontal 0; 100 units are
    // below the minimum length.
    ASSERT_EQ(segCount(&p.r.w1), 2);
    EXPECT_DOUBLE_EQ(segMeasure(&p.r.w1, 2)[0], 57.29);
    EXPECT_DOUBLE_EQ(segMeasure(&p.r.w1, 2)[1], 0);
    EXPECT_DOUBLE_EQ(segMeasure(&p.r.w1, 3)[0], 100);
    EXPECT_EQ(segExcluded(&p.r.w1)[0], 1);

    // At ten times the size the piece and the sides count.
    StemOutline big;
    contour(big, {{1000, 0}, {866.0254f, 500}, {500, 866.0254f}, {0, 1000}, {0, 0}}, {false, true, true, false, false},
            0);
    Prepared q(big, false);
    EXPECT_NEAR(pieceMeasure(&q.r.w1, 7)[0], 1570.8, 16);
    EXPECT_EQ(pieceExcluded(&q.r.w1)[0], 0);
    EXPECT_EQ(segExcluded(&q.r.w1)[0], 0);
}

// A piece's arc length sums its chords: straight where the chord touches a
// corner or carries no biarc, else the two arcs of the chord's biarc, bit for
// bit as segbiarc gives them from the points and the tangents left.
TEST(StemCurves, PieceArcsSumTheirChordsBiarcs)
{
    const struct {
        const char *name;
        Points pts;
        std::vector<bool> curve;
        int straight, arcs;
    } cases[] = {
        {"quarter circle", {{100, 0}, {86.60254f, 50}, {50, 86.60254f}, {0, 100}, {0, 0}},
         {false, true, true, false, false}, 1, 2},
        {"straight run", {{0, 0}, {300, 0}, {600, 0}, {900, 0}, {900, 500}}, {false, true, true, false, false}, 3, 0},
        {"closed run", circle(500, 500, 400, 12, true), std::vector<bool>(12, true), 0, 12},
        {"bent run", {{0, 0}, {300, 40}, {500, 200}, {600, 500}, {0, 500}}, {false, true, true, false, false}, 1, 2},
    };
    for (const auto &c : cases) {
        StemOutline o;
        contour(o, c.pts, c.curve, 0);
        Prepared p(o, false);
        ASSERT_EQ(pieceCount(&p.r.w1), 1) << c.name;
        const StemPointTable &t = p.r.points;
        const double *x = t.points.x, *y = t.points.y;
        const int a = pieceStart(&p.r.w1)[0], b = pieceEnd(&p.r.w1)[0];
        double arc = 0;
        int straight = 0, arcs = 0;
        for (int l = a; l < b; ++l) {
            double jx, jy, r1, c1x, c1y, c2x, c2y, r2;
            const bool corner = (t.points.flags[l] | t.points.flags[l + 1]) & kStemCornerPoint;
            if (segbiarc(&t, &p.r.scratch, l, l + 1, &jx, &jy, &r1, &c1x, &c1y, &c2x, &c2y, &r2) == 1007 || corner) {
                double d, ux, uy;
                stempairdist(&x[l], &y[l], &x[l + 1], &y[l + 1], &d, &ux, &uy);
                arc += std::fabs(d);
                ++straight;
                continue;
            }
            const double d1 = (x[l] - jx) * (x[l] - jx) + (y[l] - jy) * (y[l] - jy);
            const double d2 = (x[l + 1] - jx) * (x[l + 1] - jx) + (y[l + 1] - jy) * (y[l + 1] - jy);
            auto angle = [](double v) { return std::acos(std::clamp(v, -1.0, 1.0)); };
            arc += std::fabs(r1 * angle(1 - d1 / (2 * r1 * r1))) + std::fabs(r2 * angle(1 - d2 / (2 * r2 * r2)));
            ++arcs;
        }
        EXPECT_EQ(straight, c.straight) << c.name;
        EXPECT_EQ(arcs, c.arcs) << c.name;
        EXPECT_EQ(pieceMeasure(&p.r.w1, 7)[0], arc) << c.name;
    }
}

// The curve pass measures its pieces without their turns, which it never
// reads: every other measure and every exclusion is the same bit for bit,
// the turning and curvature rows keep what they held, and asked for, the
// turns are there.
TEST(StemCurves, PieceMeasuresWithoutTurnsAreTheOthersUnchanged)
{
    const struct {
        const char *name;
        Points pts;
        std::vector<bool> curve;
    } cases[] = {
        {"quarter circle", {{100, 0}, {86.60254f, 50}, {50, 86.60254f}, {0, 100}, {0, 0}},
         {false, true, true, false, false}},
        {"closed run", circle(500, 500, 400, 12, true), std::vector<bool>(12, true)},
        {"bent run", {{0, 0}, {300, 40}, {500, 200}, {600, 500}, {0, 500}}, {false, true, true, false, false}},
        {"tiny run", {{0, 0}, {0.2f, 0.1f}, {0.4f, 0}, {0.4f, -5}}, {false, true, false, false}},
    };
    auto same = [](const double *a, const double *b, int n) { return std::memcmp(a, b, size_t(n) * sizeof(double)) == 0; };
    for (const auto &c : cases)
        for (const bool marks : {false, true}) {
            StemOutline o;
            contour(o, c.pts, c.curve, 0);
            Prepared with(o, marks), without(o, marks, false, false);
            const int pieces = pieceCount(&with.r.w1);
            ASSERT_EQ(pieces, pieceCount(&without.r.w1)) << c.name;
            ASSERT_GT(pieces, 0) << c.name;
            for (int k = 0; k < 8; ++k)
                EXPECT_TRUE(same(pieceMeasure(&with.r.w1, k), pieceMeasure(&without.r.w1, k), pieces))
                    << c.name << " " << marks << " measure " << k;
            for (int p = 0; p < pieces; ++p) {
                EXPECT_EQ(pieceExcluded(&with.r.w1)[p], pieceExcluded(&without.r.w1)[p]) << c.name;
                EXPECT_EQ(pieceMeasure(&without.r.w1, 8)[p], Prepared::kUntouched) << c.name;
                EXPECT_EQ(pieceMeasure(&without.r.w1, 9)[p], Prepared::kUntouched) << c.name;
                EXPECT_NE(pieceMeasure(&with.r.w1, 8)[p], Prepared::kUntouched) << c.name;
                EXPECT_TRUE(std::isfinite(pieceMeasure(&with.r.w1, 9)[p])) << c.name;
            }
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(same(with.r.scratch.a[i], without.r.scratch.a[i], with.r.points.points.count))
                    << c.name << " scratch " << i;
        }
}

TEST(StemCurves, RunsPiecesAndInflections)
{
    struct Case {
        const char *name;
        StemOutline outline;
        bool marks;
        int pieces, inflections, segments;
    };
    std::vector<Case> cases;
    {
        // A square whose corners are each rounded by one curve point.
        StemOutline o;
        contour(o, {{100, 0}, {0, 0}, {0, 100}, {0, 900}, {0, 1000}, {100, 1000}, {900, 1000}, {1000, 1000},
                    {1000, 900}, {1000, 100}, {1000, 0}, {900, 0}},
                {false, true, false, false, true, false, false, true, false, false, true, false}, 0);
        cases.push_back({"rounded square", o, false, 4, 0, 4});
    }
    {
        // A contour of curve points only: one closed run, split at its four
        // extremes.
        StemOutline o;
        contour(o, circle(500, 500, 400, 12, true), std::vector<bool>(12, true), 0);
        for (auto &t : o.types)
            if (t == 13)
                t = 14;
        cases.push_back({"periodic contour", o, true, 4, 0, 0});
    }
    {
        // An S: a run that turns left, then right.
        StemOutline o;
        Points pts = {{0, 0}};
        std::vector<bool> curve = {false};
        for (int k = 1; k <= 9; ++k) {
            pts.push_back({float(100 * k), float(200 * std::sin(M_PI * k / 5))});
            curve.push_back(true);
        }
        pts.push_back({1000, 0});
        curve.push_back(false);
        pts.push_back({1000, -1000});
        curve.push_back(false);
        pts.push_back({0, -1000});
        curve.push_back(false);
        contour(o, pts, curve, 0);
        cases.push_back({"S-shaped run", o, false, 1, 1, 3});
    }
    {
        // Curve points on a straight line: no sense, no inflection.
        StemOutline o;
        contour(o, {{0, 0}, {300, 0}, {600, 0}, {900, 0}, {900, 500}}, {false, true, true, false, false}, 0);
        cases.push_back({"straight run", o, false, 1, 0, 2});
    }
    for (const Case &c : cases) {
        Prepared p(c.outline, c.marks);
        // The S gets its inflection, which splits its run into two pieces.
        const int wantPieces = c.pieces + c.inflections;
        EXPECT_EQ(pieceCount(&p.r.w1), wantPieces) << c.name;
        EXPECT_EQ(p.inflections(), c.inflections) << c.name;
        EXPECT_EQ(segCount(&p.r.w1), c.segments) << c.name;
        for (int k = 0; k < pieceCount(&p.r.w1); ++k) {
            EXPECT_LT(pieceStart(&p.r.w1)[k], pieceEnd(&p.r.w1)[k]) << c.name;
            const double tx = p.r.scratch.a[0][pieceStart(&p.r.w1)[k]], ty = p.r.scratch.a[1][pieceStart(&p.r.w1)[k]];
            EXPECT_NEAR(std::hypot(tx, ty), 1, 1e-9) << c.name << " unit tangents";
        }
    }
}

// The outline copy takes the chord arrays too: after a run's tangents they
// hold the run's chord directions and lengths, and where the run ends
// without a tangent point its last tangent.
TEST(StemCurves, RunTangentsLeaveTheChordsOfTheRun)
{
    struct Case {
        const char *name;
        StemOutline outline;
    };
    std::vector<Case> cases;
    const Points square = {{100, 0}, {0, 0},       {0, 100},    {0, 900},   {0, 1000},   {100, 1000},
                           {900, 1000}, {1000, 1000}, {1000, 900}, {1000, 100}, {1000, 0}, {900, 0}};
    const std::vector<bool> roundedCorners = {false, true, false, false, true, false,
                                              false, true, false, false, true, false};
    {
        StemOutline o;
        contour(o, square, roundedCorners, 0);
        cases.push_back({"runs between corners", o});
    }
    {
        // Runs that end, and one that starts, at tangent points.
        StemOutline o;
        contour(o, square, roundedCorners, 0);
        o.types[2] = o.types[6] = o.types[9] = 15;
        cases.push_back({"runs at tangent points", o});
    }
    {
        StemOutline o;
        Points pts = {{0, 0}};
        std::vector<bool> curve = {false};
        for (int k = 1; k <= 9; ++k) {
            pts.push_back({float(100 * k), float(200 * std::sin(M_PI * k / 5))});
            curve.push_back(true);
        }
        pts.push_back({1000, 0});
        curve.push_back(false);
        pts.push_back({0, -1000});
        curve.push_back(false);
        contour(o, pts, curve, 0);
        cases.push_back({"S-shaped run", o});
    }
    {
        StemOutline o;
        contour(o, circle(500, 500, 400, 12, true), std::vector<bool>(12, true), 0);
        for (auto &t : o.types)
            if (t == 13)
                t = 14;
        cases.push_back({"periodic contour", o});
    }
    for (const Case &c : cases) {
        StemRecords r(c.outline.n());
        setUp(r, c.outline);
        StemPointTable &t = r.points;
        const int first = 0, last = t.points.count - 1;
        auto curve = [&](int p) { return (t.points.flags[p] & kStemCurvePoint) != 0; };
        int runs = 0;
        for (int k = first + 1, s = -1; k <= last - 1; ++k) {
            if (!curve(k))
                continue;
            if (!curve(k - 1) || k - 1 == first)
                s = k - 1;
            if (s < 0 || (curve(k + 1) && k + 1 != last))
                continue;
            const int e = k + 1;
            ++runs;
            for (int i = 0; i < 6; ++i)
                std::fill(r.scratch.a[i], r.scratch.a[i] + t.points.count, -7.0);
            curvetangents(&t, s, e, first, last, &r.scratch);
            std::vector<double> dx(size_t(t.points.count), -7.0), dy = dx, len = dx;
            const int range[2] = {s + 1, e + 1}, crange[2] = {first + 1, last + 1};
            stemedgedir(&t.points, range, crange, dx.data(), dy.data(), len.data());
            const bool tangentEnd = (t.points.flags[e] & kStemTangentPoint) != 0;
            for (int i = 0; i < t.points.count; ++i) {
                if (dx[size_t(i)] == -7.0)
                    continue;
                EXPECT_EQ(r.scratch.a[3][i], dx[size_t(i)]) << c.name << " run " << s << " chord " << i;
                EXPECT_EQ(r.scratch.a[4][i], dy[size_t(i)]) << c.name << " run " << s << " chord " << i;
                EXPECT_EQ(r.scratch.a[5][i], len[size_t(i)]) << c.name << " run " << s << " chord " << i;
            }
            if (!tangentEnd) {
                EXPECT_EQ(r.scratch.a[3][e], r.scratch.a[0][e]) << c.name << " run " << s;
                EXPECT_EQ(r.scratch.a[4][e], r.scratch.a[1][e]) << c.name << " run " << s;
            }
            s = -1;
        }
        EXPECT_GT(runs, 0) << c.name;
    }
}

// The piece measures take back the run pass's solve for a piece that is a
// whole run: tangents, coefficients, chords and measures are bit for bit
// those of solving every piece again, beside pieces that are parts of runs,
// closed runs and runs between tangent points.
TEST(StemCurves, PiecesTakingBackTheirRunsSolveAreSolvedAgain)
{
    // A closed contour typed point by point; its repeated start gets the
    // first type given.
    auto typed = [](StemOutline &o, const Points &pts, const std::vector<int16_t> &types, int word) {
        for (size_t k = 0; k <= pts.size(); ++k)
            o.add(k == 0 ? 12 : types[k % pts.size()], pts[k % pts.size()].first, pts[k % pts.size()].second);
        o.first.push_back(word);
        o.second.push_back(0);
    };
    const Points square = {{100, 0},    {0, 0},      {0, 100},      {0, 900},   {0, 1000}, {100, 1000},
                           {900, 1000}, {1000, 1000}, {1000, 900}, {1000, 100}, {1000, 0}, {900, 0}};
    const std::vector<int16_t> rounded = {13, 14, 13, 13, 14, 13, 13, 14, 13, 13, 14, 13};
    Points wave = {{0, 0}};
    std::vector<int16_t> waveTypes = {13};
    for (int k = 1; k <= 9; ++k) {
        wave.push_back({float(100 * k), float(200 * std::sin(M_PI * k / 5))});
        waveTypes.push_back(14);
    }
    wave.insert(wave.end(), {{1000, 0}, {1000, -1000}, {0, -1000}});
    waveTypes.insert(waveTypes.end(), {13, 13, 13});
    struct Case {
        const char *name;
        StemOutline outline;
    };
    std::vector<Case> cases;
    {
        StemOutline o;
        typed(o, square, rounded, 0);
        cases.push_back({"rounded square", o});
    }
    {
        // Runs from and to tangent points, the first one after the start.
        std::vector<int16_t> types = rounded;
        types[0] = types[2] = types[6] = types[8] = 15;
        StemOutline o;
        typed(o, square, types, 0);
        cases.push_back({"tangent ends", o});
    }
    {
        // An S split at its inflection, beside a square of whole runs.
        StemOutline o;
        typed(o, wave, waveTypes, 0);
        typed(o, {{2000, 0}, {2000, 500}, {2100, 600}, {2600, 600}, {2700, 500}, {2700, 0}},
              {13, 13, 14, 13, 14, 13}, 0);
        cases.push_back({"S beside a square", o});
    }
    {
        // A run round the whole contour from its start, a corner, back to
        // it; and one of curve points only.
        StemOutline o;
        Points ring = circle(500, 500, 400, 12, true);
        std::vector<int16_t> curve(12, 14);
        curve[0] = 13;
        typed(o, ring, curve, 0);
        typed(o, circle(500, 500, 200, 12, true), std::vector<int16_t>(12, 14), 1);
        cases.push_back({"closed runs", o});
    }
    auto same = [](const double *a, const double *b, int n) { return std::memcmp(a, b, size_t(n) * sizeof(double)) == 0; };
    for (const Case &c : cases)
        for (const bool marks : {false, true}) {
            Prepared kept(c.outline, marks);
            Prepared solved(c.outline, marks, true);
            const int n = kept.r.points.points.count;
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(same(kept.r.scratch.a[i], solved.r.scratch.a[i], n)) << c.name << " " << marks << " " << i;
            const int pieces = pieceCount(&kept.r.w1);
            ASSERT_EQ(pieces, pieceCount(&solved.r.w1)) << c.name;
            EXPECT_GT(pieces, 0) << c.name;
            for (int k = 0; k < 10; ++k)
                EXPECT_TRUE(same(pieceMeasure(&kept.r.w1, k), pieceMeasure(&solved.r.w1, k), pieces))
                    << c.name << " " << marks << " measure " << k;
            for (int p = 0; p < pieces; ++p)
                EXPECT_EQ(pieceExcluded(&kept.r.w1)[p], pieceExcluded(&solved.r.w1)[p]) << c.name;
        }
}

TEST(StemCurves, LinkedSegmentEndsAreSkipped)
{
    StemOutline o;
    o.polygon({{0, 0}, {0, 1000}, {500, 1000}, {500, 0}});
    const struct {
        int point;
        int32_t flag;
        int partnerOf;
    } cases[] = {{1, 0x10000, -1}, {1, 0x40000, -1}, {2, 0x80000, -1}, {3, 0, 2}};
    for (const auto &c : cases) {
        StemRecords r(o.n());
        setUp(r, o);
        r.points.groupCount = 1;
        r.points.groupEnds[0] = 0;
        r.points.points.flags[c.point] |= c.flag;
        if (c.partnerOf >= 0) {
            r.points.points.flags[c.partnerOf] |= 0x10000;
            r.points.points.partner[c.partnerOf] = c.point;
        }
        stemlinesegs(&r.points, &r.w1);
        // Every segment touching the marked (or partnered) point is gone.
        int touching = 0;
        for (int s = 0; s < segCount(&r.w1); ++s)
            touching += segFirst(&r.w1)[s] == c.point || segSecond(&r.w1)[s] == c.point
                || segFirst(&r.w1)[s] == c.partnerOf || segSecond(&r.w1)[s] == c.partnerOf;
        EXPECT_EQ(touching, 0) << c.point;
        EXPECT_LT(segCount(&r.w1), 4);
    }
}

TEST(StemCurves, WidthSampling)
{
    // Two bars side by side, their facing sides a gap apart; with a third
    // contour lying across the gap.
    struct Case {
        float gap;
        bool across;
        int width;
        bool crossed;
    } cases[] = {{80, false, 80, false}, {80, true, 80, true}, {80.5f, false, 81, false}, {80.49f, false, 80, false}};
    for (const Case &c : cases) {
        StemOutline o;
        o.polygon({{0, 0}, {0, 1000}, {100, 1000}, {100, 0}});
        o.polygon({{100 + c.gap, 0}, {100 + c.gap, 1000}, {300, 1000}, {300, 0}});
        if (c.across)
            o.polygon({{120, 300}, {120, 700}, {160, 700}, {160, 300}}, 1);
        StemRecords r(o.n());
        setUp(r, o);
        StemOneBased copy;
        ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
        int width = -1, crossings = -1;
        // The right side of the first bar (3 -> 2... points 2 to 3) against
        // the left side of the second (points 5 and 6).
        EXPECT_EQ(stempairwidth(&copy, 2, 3, 6, 5, &width, &crossings), 0);
        EXPECT_EQ(width, c.width) << c.gap;
        EXPECT_EQ(crossings > 0, c.crossed) << c.gap;
        stemonebased_free(&copy);
    }
}

// Whether the sampler turns the second side round: the angles of the two
// directions (degrees with pi as 3.1415) more than 90 apart, across the arc
// tangent's cut too.
TEST(StemCurves, SidesRunningAgainstEachOther)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float dx1, dy1, dx2, dy2;
        bool opposed;
    } cases[] = {
        {1, 0, 1, 0.1f, false},       {1, 0, -1, 0, true},          {0, 1, 0, -1, true},
        {-1, 0.1f, -1, -0.1f, true},  // either side of the cut: 174 and -174 degrees
        {-1, 0, -1, -0.0f, true},     {-1, 0, -1, 0.1f, false},     {-1, -0.0f, -1, -0.1f, false},
        {1, 0.1f, 1, -0.1f, false},   {0, 0, 1, 0, false},          {0, 0, -1, 0, true},
        {-0.0f, -0.0f, 1, 0, true},   {0, 0, 0, 0, false},          {1, 0, 0.001f, 1, false},
        {1, 0, -0.001f, 1, true},     {1e30f, 1e30f, -1e-30f, 1e-30f, true},
        {3e38f, 1, 3e38f, -1, false}, {1e-45f, 0, -1e-45f, 1e-45f, true},
        {inf, 0, 1, 0, false},        {nan, 0, -1, 0, false},       {inf, inf, -1, 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stemsidesopposed(c.dx1, c.dy1, c.dx2, c.dy2), c.opposed)
            << c.dx1 << " " << c.dy1 << " " << c.dx2 << " " << c.dy2;

    // Against the angles themselves, all round and close to the bound (the
    // 90 of those degrees is 89.9974 true degrees).
    auto byAngles = [](float dx1, float dy1, float dx2, float dy2) {
        const float a1 = std::atan2(dy1, dx1) * 180.0f / 3.1415f, a2 = std::atan2(dy2, dx2) * 180.0f / 3.1415f;
        return a1 - a2 > 90 || a1 - a2 < -90;
    };
    std::vector<double> turns;
    for (int k = 0; k < 360; k += 3)
        turns.push_back(k);
    for (double near : {89.9974, 90.0, 270.0026, 80.0, 100.0, 180.0})
        for (double d = -0.002; d <= 0.002; d += 0.0001)
            turns.push_back(near + d);
    int checked = 0, opposed = 0;
    for (int a = 0; a < 360; a += 7)
        for (double t : turns)
            for (float length : {1.0f, 37.5f, 1e-3f}) {
                const double r1 = a * M_PI / 180, r2 = (a + t) * M_PI / 180;
                const float dx1 = float(std::cos(r1)), dy1 = float(std::sin(r1));
                const float dx2 = float(length * std::cos(r2)), dy2 = float(length * std::sin(r2));
                const bool want = byAngles(dx1, dy1, dx2, dy2);
                ASSERT_EQ(stemsidesopposed(dx1, dy1, dx2, dy2), want) << a << " turned " << t << " at " << length;
                ++checked;
                opposed += want;
            }
    EXPECT_GT(opposed, checked / 3);
    EXPECT_LT(opposed, checked * 3 / 4);
}

// The sampler keeps the samples of the sides it has met and takes those of
// a side met the other way round in reverse: every pair measures as it
// does without kept samples.
TEST(StemCurves, SidesMetBothWaysRoundMeasureAsNew)
{
    StemOutline ring = ringOutline(1000, 1000, 700, 550, 16);
    smoothCorners(ring);
    StemRecords r(ring.n());
    setUp(r, ring);
    stemruntangents(&r.points, &r.scratch);
    StemOneBased copy;
    ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
    ASSERT_NE(copy.sides, nullptr);
    // An outer arc and the inner one beside it (the inner contour starts at
    // 17), a shorter inner arc, and a side that crosses the outer start.
    const int pairs[][4] = {{2, 5, 19, 22},  {22, 19, 5, 2},  {5, 2, 22, 19}, {19, 22, 2, 5},
                            {2, 5, 20, 21},  {21, 20, 5, 2},  {14, 16, 31, 33}, {33, 31, 16, 14},
                            {3, 4, 20, 21}, {4, 3, 21, 20}};
    for (const auto &q : pairs) {
        int width = -1, crossings = -1, freshWidth = -2, freshCrossings = -2;
        float chords[11][4], fresh[11][4];
        const int status = stemwidthsample(&copy, q[0] + 1, q[1] + 1, q[2] + 1, q[3] + 1, &crossings, &width, chords);
        StemSideCache *kept = copy.sides;
        copy.sides = nullptr;
        const int freshStatus =
            stemwidthsample(&copy, q[0] + 1, q[1] + 1, q[2] + 1, q[3] + 1, &freshCrossings, &freshWidth, fresh);
        copy.sides = kept;
        ASSERT_EQ(status, freshStatus) << q[0] << " " << q[2];
        EXPECT_EQ(width, freshWidth) << q[0] << " " << q[2];
        EXPECT_EQ(crossings, freshCrossings) << q[0] << " " << q[2];
        EXPECT_GT(width, 100) << q[0] << " " << q[2];
        for (int k = 0; k < 11; ++k)
            for (int m = 0; m < 4; ++m)
                EXPECT_EQ(chords[k][m], fresh[k][m]) << q[0] << " " << q[2] << " chord " << k;
    }
    stemonebased_free(&copy);
}

// Every pair of short sides of a ring, asked in turn of one copy, measures as
// it does without kept samples: pairs whose sides share a slot of the
// sampler's table among them. A second copy, of another ring, is lent the
// first one's table and finds none of its sides there.
TEST(StemCurves, KeptSidesAnswerAsNewForEveryPairAndCopy)
{
    struct Ring {
        double outer, inner;
    } rings[] = {{700, 550}, {640, 600}};
    std::vector<std::array<int, 2>> sides;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 16; ++k)
            for (int span = 1; span <= 3; ++span) {
                const int first = 17 * c;
                sides.push_back({first + k, first + (k + span) % 16});
            }
    for (const Ring &ring : rings) {
        StemOutline o = ringOutline(1000, 1000, ring.outer, ring.inner, 16);
        smoothCorners(o);
        StemRecords r(o.n());
        setUp(r, o);
        stemruntangents(&r.points, &r.scratch);
        StemOneBased copy;
        ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
        ASSERT_NE(copy.sides, nullptr);
        int compared = 0;
        for (const auto &a : sides)
            for (const auto &b : sides) {
                int width = -1, crossings = -1, freshWidth = -2, freshCrossings = -2;
                float chords[11][4], fresh[11][4];
                const int status = stemwidthsample(&copy, a[0] + 1, a[1] + 1, b[0] + 1, b[1] + 1, &crossings, &width, chords);
                StemSideCache *kept = copy.sides;
                copy.sides = nullptr;
                const int freshStatus =
                    stemwidthsample(&copy, a[0] + 1, a[1] + 1, b[0] + 1, b[1] + 1, &freshCrossings, &freshWidth, fresh);
                copy.sides = kept;
                ASSERT_EQ(status, freshStatus) << a[0] << "-" << a[1] << " " << b[0] << "-" << b[1];
                if (status)
                    continue;
                ASSERT_EQ(width, freshWidth) << a[0] << "-" << a[1] << " " << b[0] << "-" << b[1];
                ASSERT_EQ(crossings, freshCrossings) << a[0] << "-" << a[1] << " " << b[0] << "-" << b[1];
                ++compared;
                for (int k = 0; k < 11; ++k)
                    for (int m = 0; m < 4; ++m)
                        ASSERT_EQ(chords[k][m], fresh[k][m])
                            << a[0] << "-" << a[1] << " " << b[0] << "-" << b[1] << " chord " << k;
            }
        EXPECT_GT(compared, int(sides.size() * sides.size() / 2)) << ring.outer;
        stemonebased_free(&copy);
    }
}

TEST(StemCurves, SidesOfMoreThanAHundredSegments)
{
    StemOutline o;
    Points pts;
    for (int k = 0; k <= 101; ++k)
        pts.push_back({0, float(10 * k)});
    pts.push_back({-100, 1010});
    pts.push_back({-100, 0});
    contour(o, pts, std::vector<bool>(pts.size(), false), 0);
    o.polygon({{80, 0}, {80, 1010}, {200, 1010}, {200, 0}});
    StemRecords r(o.n());
    setUp(r, o);
    StemOneBased copy;
    ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
    int width = -1, crossings = -1;
    const int b = int(pts.size()) + 1;
    EXPECT_EQ(stempairwidth(&copy, 0, 101, b, b + 1, &width, &crossings), STEM_SIDE_TOO_LONG);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(crossings, 0);
    EXPECT_EQ(stempairwidth(&copy, 1, 101, b, b + 1, &width, &crossings), 0) << "100 segments are measured";
    EXPECT_EQ(width, 80);
    stemonebased_free(&copy);
}

TEST(StemCurves, PassesByModeAndRingPairs)
{
    // A ring, 150 thick. Recognition takes every contour clockwise (y up),
    // inner ones too; the nesting word tells them apart.
    StemOutline o = ringOutline(1000, 1000, 700, 550, 16);
    smoothCorners(o);
    // A ring with a bar as its straight partner to the right.
    StemOutline mixed = o;
    mixed.polygon({{1850, 200}, {1850, 1800}, {2100, 1800}, {2100, 200}}, 0);
    struct Case {
        int16_t mode;
        bool pieces, curveCurve, segments;
    } cases[] = {{1, true, true, true}, {2, true, true, false}, {3, true, false, true}, {0, false, false, false},
                 {4, false, false, false}};
    for (const Case &c : cases) {
        StemRecords r(mixed.n());
        setUp(r, mixed);
        ASSERT_EQ(engine(r, c.mode), 0) << c.mode;
        EXPECT_EQ(pieceCount(&r.w1) > 0, c.pieces) << c.mode;
        EXPECT_EQ(r.w1.count8 > 0, c.curveCurve) << c.mode;
        EXPECT_EQ(segCount(&r.w1) > 0, c.segments) << c.mode;
        for (int s = 0; s < r.list.stemCount; ++s)
            if (r.list.kind[s] == 8)
                EXPECT_NEAR(r.list.width[s], 150, 6) << c.mode;
    }
}

// The pairing keeps its working rows for the thread: a pass over one
// outline finds what it finds on a thread that has paired nothing before.
TEST(StemCurves, PassesFindTheSameAfterOtherOutlines)
{
    StemOutline ring = ringOutline(1000, 1000, 700, 550, 16);
    smoothCorners(ring);
    StemOutline barred = ring;
    barred.polygon({{1850, 200}, {1850, 1800}, {2100, 1800}, {2100, 200}}, 0);
    StemOutline small = ringOutline(300, 300, 200, 120, 8);
    smoothCorners(small);
    small.polygon({{600, 0}, {600, 700}, {700, 700}, {700, 0}}, 0);
    const StemOutline *outlines[] = {&barred, &small, &ring};

    auto stems = [](const StemOutline &o, int16_t mode) {
        StemRecords r(o.n());
        setUp(r, o);
        std::vector<double> out;
        out.push_back(engine(r, mode));
        for (int s = 0; s < r.list.stemCount; ++s) {
            out.push_back(r.list.kind[s]);
            out.push_back(r.list.width[s]);
            for (int k = 0; k < 4; ++k)
                out.push_back(r.list.p[k][s]);
            for (int k = 0; k < 8; ++k)
                out.push_back(r.list.c[k][s]);
        }
        return out;
    };
    for (int16_t mode : {1, 2, 3}) {
        std::vector<std::vector<double>> fresh;
        size_t found = 0;
        for (const StemOutline *o : outlines) {
            std::vector<double> got;
            std::thread([&] { got = stems(*o, mode); }).join();
            found += got.size() - 1;
            fresh.push_back(got);
        }
        ASSERT_GT(found, 0u) << mode;
        // Large, small, large again, then the other way round.
        for (int round = 0; round < 2; ++round)
            for (int k = 0; k < 3; ++k) {
                const int i = round ? 2 - k : k;
                EXPECT_EQ(stems(*outlines[i], mode), fresh[size_t(i)]) << mode << " outline " << i << " round " << round;
            }
    }
}

// Rings side by side in one group, their outer circles first and their
// inner ones after all of them, with a lone quarter circle between: a piece
// meets its partner some hundred places on in rows of odd and even lengths,
// and each ring pairs as it does alone.
TEST(StemCurves, RingsOfOneLongGroupPairAsEachRingAlone)
{
    const int perContour = 17; // 16 points closed by a repeat of the first
    const Points quarter = {{-4000, -5000}, {-4134, -4500}, {-4500, -4134}, {-5000, -4000}, {-5000, -5000}};
    const int between = int(quarter.size()) + 1;
    auto rings = [&](int count) {
        StemOutline o;
        for (int side = 0; side < 2; ++side) {
            for (int m = 0; m < count; ++m) {
                const double at = 1000 + 4096.0 * m;
                contour(o, circle(at, at, side ? 550 - 4 * m : 700, 16, true), std::vector<bool>(16, true), side);
            }
            if (!side)
                contour(o, quarter, {false, true, true, false, false}, 0);
        }
        return o;
    };
    // Each stem as its ring, its four points as in a ring alone, and its width.
    auto pairs = [&](int count) {
        Prepared p(rings(count), true);
        StemOneBased copy;
        EXPECT_EQ(stemonebased_make(&p.r.points, &p.r.scratch, &copy), 0);
        EXPECT_EQ(stempair_cc(&p.r.points, &copy, &p.r.w1), 0);
        stemonebased_free(&copy);
        const StemRowList rows = stemtab1_rows(&p.r.w1, 8);
        const int inner = count * perContour + between;
        std::vector<std::vector<int>> found;
        for (int s = 0; s < p.r.w1.count8; ++s) {
            std::vector<int> row{rows.p[0][s] / perContour};
            for (int k = 0; k < 4; ++k) {
                const int q = rows.p[k][s];
                row.push_back(q < count * perContour ? q % perContour
                              : q >= inner           ? perContour + (q - inner) % perContour
                                                     : -1);
            }
            row.push_back(int(rows.width[s]));
            found.push_back(row);
        }
        std::sort(found.begin(), found.end());
        return std::pair{pieceCount(&p.r.w1), found};
    };
    const auto [onePieces, one] = pairs(1);
    ASSERT_GT(one.size(), 1u);
    for (int count : {3, 17, 20, 21}) {
        const auto [pieces, got] = pairs(count);
        EXPECT_EQ(pieces, count * (onePieces - 1) + 1) << count;
        ASSERT_EQ(got.size(), count * one.size()) << count;
        for (size_t s = 0; s < got.size(); ++s) {
            const int ring = int(s / one.size());
            std::vector<int> want = one[s % one.size()];
            want[0] = ring;
            // Each inner circle is 4 units smaller than the last.
            want[5] += 4 * ring;
            EXPECT_EQ(got[s], want) << count << " stem " << s;
        }
    }
}

// A curve pass lays out each group's pieces once for both of its pairings:
// it finds what the two pairings find run one after the other, each on its
// own, group by group.
TEST(StemCurves, APassPairsAsItsTwoPairingsApart)
{
    StemOutline o;
    std::vector<int> ends;
    for (int m = 0; m < 3; ++m) {
        StemOutline ring = ringOutline(1000 + 5000 * m, 1000, 700, 550 - 20 * m, 16);
        smoothCorners(ring);
        for (size_t k = 0; k < ring.types.size(); ++k)
            o.add(ring.types[k], ring.x[k], ring.y[k]);
        o.first.insert(o.first.end(), ring.first.begin(), ring.first.end());
        o.second.insert(o.second.end(), ring.second.begin(), ring.second.end());
        // A shallow arc facing a bar.
        const float at = 2000 + 5000 * m, bulge = 40 + 10 * m;
        contour(o,
                {{at, 200},
                 {at, 1800},
                 {at + 300, 1800},
                 {at + 300 + bulge / 2, 1500},
                 {at + 300 + bulge * 7 / 8, 1250},
                 {at + 300 + bulge, 1000},
                 {at + 300 + bulge * 7 / 8, 750},
                 {at + 300 + bulge / 2, 500},
                 {at + 300, 200}},
                {false, false, false, true, true, true, true, true, false}, 0);
        const float bar = at + 490;
        o.polygon({{bar, 200}, {bar, 1800}, {bar + 250, 1800}, {bar + 250, 200}}, 0);
        ends.push_back(int(o.first.size()) - 1);
    }
    auto grouped = [&](StemRecords &r) {
        setUp(r, o);
        r.points.groupCount = int(ends.size());
        for (size_t g = 0; g < ends.size(); ++g)
            r.points.groupEnds[g] = ends[g];
        StemSegmentCounts counts{};
        stemcounts_clear(&counts);
        stemextremes(&r.points, &r.params, &counts);
        stemsegclass(&r.points, &r.params, &counts);
    };
    auto lists = [](StemRecords &r) {
        std::vector<std::vector<double>> out;
        const int counts[4] = {r.w1.count8, r.w1.count9, r.w1.count10, r.w1.count11};
        for (int kind = 8; kind <= 11; ++kind) {
            const StemRowList rows = stemtab1_rows(&r.w1, kind);
            for (int s = 0; s < counts[kind - 8]; ++s) {
                std::vector<double> row{double(kind), rows.width[s]};
                for (int k = 0; k < 4; ++k)
                    row.push_back(rows.p[k][s]);
                out.push_back(row);
            }
        }
        return out;
    };
    StemRecords whole(o.n());
    grouped(whole);
    ASSERT_EQ(stemcurves_all(&whole.points, &whole.w1, &whole.params, &whole.scratch), 0);
    const auto found = lists(whole);

    StemRecords apart(o.n());
    grouped(apart);
    stemruntangents(&apart.points, &apart.scratch);
    stemcurvepieces(&apart.points, &apart.w1);
    stemlinesegs(&apart.points, &apart.w1);
    stempiecemeasure(&apart.points, &apart.scratch, &apart.w1);
    stemsegmeasure(&apart.points, &apart.w1);
    StemOneBased copy;
    ASSERT_EQ(stemonebased_make(&apart.points, &apart.scratch, &copy), 0);
    EXPECT_EQ(stempair_cc(&apart.points, &copy, &apart.w1), 0);
    EXPECT_EQ(stempair_cl(&apart.points, &copy, &apart.w1), 0);
    stemonebased_free(&copy);
    EXPECT_EQ(lists(apart), found);
    // Every ring pairs with itself, and every arc with its bar.
    EXPECT_GE(whole.w1.count8, 3 * 4);
    EXPECT_GE(whole.w1.count9 + whole.w1.count10 + whole.w1.count11, 3);

    // Pieces meet only those of their own group: a ring's circles in groups
    // of their own pair with nothing.
    StemOutline ring = ringOutline(1000, 1000, 700, 550, 16);
    smoothCorners(ring);
    for (int groups : {1, 2}) {
        StemRecords r(ring.n());
        setUp(r, ring);
        r.points.groupCount = groups;
        r.points.groupEnds[0] = groups == 1 ? 1 : 0;
        r.points.groupEnds[1] = 1;
        StemSegmentCounts counts{};
        stemcounts_clear(&counts);
        stemextremes(&r.points, &r.params, &counts);
        stemsegclass(&r.points, &r.params, &counts);
        ASSERT_EQ(stemcurves_all(&r.points, &r.w1, &r.params, &r.scratch), 0);
        EXPECT_EQ(r.w1.count8 > 0, groups == 1) << groups;
    }
}

TEST(StemCurves, AContourBetweenTheSidesRejectsThePair)
{
    StemOutline ring = ringOutline(1000, 1000, 700, 400, 16);
    StemOutline dotted = ring;
    // A dot inside the stroke at the top.
    dotted.polygon({{980, 1530}, {980, 1570}, {1020, 1570}, {1020, 1530}}, 1);
    dotted.polygon({{980, 430}, {980, 470}, {1020, 470}, {1020, 430}}, 1);
    int found[2] = {};
    const StemOutline *outlines[2] = {&ring, &dotted};
    for (int k = 0; k < 2; ++k) {
        StemRecords r(outlines[k]->n());
        setUp(r, *outlines[k]);
        ASSERT_EQ(engine(r, 2), 0);
        found[k] = r.w1.count8;
    }
    EXPECT_GT(found[0], 0);
    EXPECT_LT(found[1], found[0]);
}

TEST(StemCurves, AFullListEndsThePass)
{
    // The ring gives several curve-curve stems; lists of room for one end
    // the pairing with 17 and keep the first.
    StemOutline ring = ringOutline(1000, 1000, 700, 550, 16);
    StemRecords r(ring.n());
    setUp(r, ring);
    ASSERT_EQ(engine(r, 2), 0);
    ASSERT_GT(r.w1.count8, 1);
    StemOneBased copy;
    ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
    r.points.count = 1;
    EXPECT_EQ(stempair_cc(&r.points, &copy, &r.w1), 17);
    EXPECT_EQ(r.w1.count8, 1);
    stemonebased_free(&copy);
}

TEST(StemCurves, BadOutlinesGiveStatusesNotFaults)
{
    struct Case {
        const char *name;
        StemOutline outline;
        bool fits; // status 0 expected; else 17
    };
    std::vector<Case> cases;
    {
        StemOutline o;
        for (int k = 0; k < 4; ++k)
            contour(o, circle(1000, 1000, 600, 12, true), std::vector<bool>(12, true), k % 2);
        cases.push_back({"stacked copies of one contour", o, true});
    }
    {
        // Tangent points whose tangents run along their chords.
        StemOutline o;
        for (int k = 0; k <= 8; ++k)
            o.add(k == 0 ? 12 : 15, float(100 * k), float(k % 2 ? 300 : 0));
        o.add(15, 0, 0);
        o.first.push_back(0);
        o.second.push_back(0);
        cases.push_back({"tangents along their chords", o, true});
    }
    {
        StemOutline o = ringOutline(500, 500, 400, 300, 200);
        cases.push_back({"sides of over 100 segments", o, true});
    }
    {
        StemOutline o;
        for (int k = 0; k < 6; ++k)
            o.add(k == 0 ? 12 : 14, 300, 300);
        o.first.push_back(0);
        o.second.push_back(0);
        contour(o, {{0, 0}, {0, 0}, {0, 1000}, {0, 1000}, {500, 1000}, {500, 0}, {500, 0}},
                std::vector<bool>(7, false), 0);
        cases.push_back({"runs of equal points", o, true});
    }
    {
        StemOutline o;
        for (int c = 0; c < 3001; ++c)
            o.polygon({{float(10 * c), 0}, {float(10 * c), 5}, {float(10 * c + 5), 5}});
        cases.push_back({"3001 contours", o, false});
    }
    for (const Case &c : cases)
        for (int16_t mode : {0, 1, 2, 3}) {
            StemRecords r(c.outline.n());
            ASSERT_EQ(r.status, 0);
            setUp(r, c.outline);
            const int status = engine(r, mode);
            // Beyond the copies of the crossing tests only the passes that cut
            // lines end with 17; the straight stems alone have no such bound.
            if (c.fits || mode == 0)
                EXPECT_EQ(status, 0) << c.name << " mode " << mode;
            else
                EXPECT_EQ(status, 17) << c.name << " mode " << mode;
            // Arc lengths stay numbers (the arc cosines are clamped).
            for (int p = 0; p < pieceCount(&r.w1); ++p)
                EXPECT_TRUE(std::isfinite(pieceMeasure(&r.w1, 7)[p])) << c.name;
            for (int s = 0; s < r.list.stemCount; ++s) {
                EXPECT_TRUE(std::isfinite(r.list.width[s])) << c.name;
                for (int k = 0; k < 4; ++k) {
                    EXPECT_GE(r.list.p[k][s], 0) << c.name;
                    EXPECT_LT(r.list.p[k][s], c.outline.n()) << c.name;
                }
            }
        }
}

// Lines cut after the segments near them were gathered count the crossings
// of the whole outline: lines across the gap, along a side, across the whole
// glyph, beside it, with a contour start in reach; a line whose box is no
// number gathers nothing.
TEST(StemCurves, NarrowedCrossingsCountAsTheWholeOutline)
{
    StemOutline o;
    o.polygon({{0, 0}, {0, 1000}, {100, 1000}, {100, 0}});
    o.polygon({{180, 0}, {180, 1000}, {300, 1000}, {300, 0}});
    o.polygon({{120, 300}, {120, 700}, {160, 700}, {160, 300}}, 1);
    StemRecords r(o.n());
    setUp(r, o);
    StemOneBased copy;
    ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
    const float lines[][4] = {{100, 500, 180, 500}, {100, 100, 180, 120}, {100, 0, 100, 1000}, {-50, 650, 350, 640},
                              {400, 0, 500, 1000}, {0, 0, 180, 1000},   {120, 300, 160, 700}, {-10, -10, 310, 1010}};
    const int count = int(std::size(lines));
    int whole[std::size(lines)];
    for (int k = 0; k < count; ++k)
        whole[k] = stemonebased_crossings(&copy, lines[k][0], lines[k][1], lines[k][2], lines[k][3]);
    EXPECT_EQ(whole[0], 2) << "the counter's two sides";
    EXPECT_EQ(whole[4], 0);
    for (int from = 0; from < count; ++from) {
        float px[2], py[2], qx[2], qy[2];
        for (int j = 0; j < 2; ++j) {
            const float *l = lines[(from + j) % count];
            px[j] = l[0];
            py[j] = l[1];
            qx[j] = l[2];
            qy[j] = l[3];
        }
        stemonebased_narrow(&copy, px, py, qx, qy, 2);
        EXPECT_TRUE(copy.narrowed);
        for (int j = 0; j < 2; ++j) {
            const int k = (from + j) % count;
            EXPECT_EQ(stemonebased_crossings(&copy, px[j], py[j], qx[j], qy[j]), whole[k]) << k;
            EXPECT_EQ(stemonebased_crossings(&copy, px[j], py[j], qx[j], qy[j], true), whole[k] > 0 ? 1 : 0) << k;
        }
        stemonebased_widen(&copy);
    }
    // A line whose box is no number: nothing gathered, the crossings as before.
    const float nan = std::numeric_limits<float>::quiet_NaN(), y = 500;
    const int before = stemonebased_crossings(&copy, nan, y, nan, y);
    stemonebased_narrow(&copy, &nan, &y, &nan, &y, 1);
    EXPECT_FALSE(copy.narrowed);
    EXPECT_EQ(stemonebased_crossings(&copy, nan, y, nan, y), before);
    stemonebased_free(&copy);
}

// Across the wall of a ring the crossings are those of cutting every contour
// whole and keeping the hits inside the line's box shrunk by 0.1: lines that
// end on the two circles (their only hits fall outside the kept box), lines
// reaching past them, chords across the whole ring.
TEST(StemCurves, CrossingsOfCurvesCountAsWholeContourCuts)
{
    StemOutline ring = ringOutline(1000, 1000, 700, 550, 16);
    StemRecords r(ring.n());
    setUp(r, ring);
    ASSERT_EQ(engine(r, 1), 0);
    StemOneBased copy;
    ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
    auto whole = [&](float px, float py, float qx, float qy) {
        const float bx1 = std::min(px, qx) + 0.1f, bx2 = std::max(px, qx) - 0.1f;
        const float by1 = std::min(py, qy) + 0.1f, by2 = std::max(py, qy) - 0.1f;
        int total = 0;
        for (int c = 0; c < copy.contours; ++c) {
            int ids[20], found = 0, status = 0;
            float xs[20], ys[20];
            const int room = 20;
            contourlinecuts(copy.types, copy.x, copy.y, copy.s[0], copy.s[1], copy.s[2], &copy.first[c],
                            &copy.last[c], &px, &py, &qx, &qy, ids, xs, ys, &room, &found, &status);
            clipbox(&bx1, &by1, &bx2, &by2, ids, xs, ys, &found);
            total += found;
        }
        return total;
    };
    // On each circle the point at angle a as the curve's copy has it: the
    // contour's own points and the middles between them.
    int ended = 0, reaching = 0;
    for (int k = 0; k < 32; ++k) {
        const double a = 2 * M_PI * (k + 0.37) / 32;
        const double c = std::cos(a), s = std::sin(a);
        const float lines[][4] = {
            {float(1000 + 700 * c), float(1000 + 700 * s), float(1000 + 550 * c), float(1000 + 550 * s)},
            {float(1000 + 720 * c), float(1000 + 720 * s), float(1000 + 530 * c), float(1000 + 530 * s)},
            {float(1000 + 800 * c), float(1000 + 800 * s), float(1000 - 800 * s), float(1000 + 800 * c)},
        };
        for (const auto &l : lines) {
            const int expected = whole(l[0], l[1], l[2], l[3]);
            EXPECT_EQ(stemonebased_crossings(&copy, l[0], l[1], l[2], l[3]), expected) << k << " " << l[0];
            ended += &l == &lines[0] && expected == 0;
            reaching += &l == &lines[1] && expected == 2;
        }
    }
    // The lines ending on the circles mostly end on the curves' own
    // biarcs; those reaching past them cross both.
    EXPECT_GT(ended, 16);
    EXPECT_EQ(reaching, 32);
    stemonebased_free(&copy);
}

// A contour whose segments none has a hit in a line's kept box is passed
// before its runs are gathered: the counts are those of gathering its runs
// every time, for lines ending on the ring's circles, reaching past them and
// across the whole ring, whole and narrowed.
TEST(StemCurves, ContoursPassedWithoutRunsCountAsWithRuns)
{
    StemOutline ring = ringOutline(1000, 1000, 700, 550, 16);
    ring.polygon({{900, 1300}, {900, 1400}, {1100, 1400}, {1100, 1300}}); // inside the counter
    StemRecords r(ring.n());
    setUp(r, ring);
    ASSERT_EQ(engine(r, 1), 0);
    StemOneBased copy;
    ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
    ASSERT_EQ(copy.contours, 3);
    std::vector<int> asMade(copy.typedAsMade, copy.typedAsMade + copy.contours);
    EXPECT_EQ(asMade, std::vector<int>(3, 1));
    auto both = [&](float px, float py, float qx, float qy, bool atMostOne) {
        std::copy(asMade.begin(), asMade.end(), copy.typedAsMade);
        const int passed = stemonebased_crossings(&copy, px, py, qx, qy, atMostOne);
        std::fill(copy.typedAsMade, copy.typedAsMade + copy.contours, 0);
        const int gathered = stemonebased_crossings(&copy, px, py, qx, qy, atMostOne);
        std::copy(asMade.begin(), asMade.end(), copy.typedAsMade);
        return std::make_pair(passed, gathered);
    };
    int crossed = 0, lines = 0;
    for (int k = 0; k < 32; ++k) {
        const double a = 2 * M_PI * (k + 0.37) / 32;
        const double c = std::cos(a), s = std::sin(a);
        const float l[][4] = {
            {float(1000 + 700 * c), float(1000 + 700 * s), float(1000 + 550 * c), float(1000 + 550 * s)},
            {float(1000 + 720 * c), float(1000 + 720 * s), float(1000 + 530 * c), float(1000 + 530 * s)},
            {float(1000 + 800 * c), float(1000 + 800 * s), float(1000 - 800 * s), float(1000 + 800 * c)},
            {float(1000 + 550 * c), float(1000 + 550 * s), float(1000 - 550 * c), float(1000 - 550 * s)},
        };
        const float px[4] = {l[0][0], l[1][0], l[2][0], l[3][0]}, py[4] = {l[0][1], l[1][1], l[2][1], l[3][1]};
        const float qx[4] = {l[0][2], l[1][2], l[2][2], l[3][2]}, qy[4] = {l[0][3], l[1][3], l[2][3], l[3][3]};
        for (int narrowed = 0; narrowed < 2; ++narrowed) {
            if (narrowed)
                stemonebased_narrow(&copy, px, py, qx, qy, 4);
            for (int j = 0; j < 4; ++j)
                for (int atMostOne = 0; atMostOne < 2; ++atMostOne) {
                    const auto [passed, gathered] = both(px[j], py[j], qx[j], qy[j], atMostOne != 0);
                    EXPECT_EQ(passed, gathered) << k << " " << j << " " << narrowed << " " << atMostOne;
                    crossed += passed > 0;
                    ++lines;
                }
            stemonebased_widen(&copy);
        }
    }
    // Lines that cross something and lines that do not, both well tried.
    EXPECT_GT(crossed, lines / 4);
    EXPECT_LT(crossed, 3 * lines / 4);
    stemonebased_free(&copy);
}

// Lines narrowed together count as each line cut alone, whether their
// segments are tested four boxes at a time (up to 64 gathered) or one by one:
// eleven lines across a ring's wall in one place or all round it, for rings
// of few and of many segments.
TEST(StemCurves, NarrowedLinesCountAsLinesCutAlone)
{
    struct Case {
        int n;          // curve points on each circle
        double spread;  // the angle the eleven lines cover
        bool manyGathered;
    };
    const Case cases[] = {{8, 2 * M_PI, false}, {48, 0.3, false}, {48, 2 * M_PI, true}};
    for (const Case &t : cases) {
        StemOutline ring = ringOutline(1000, 1000, 700, 550, t.n);
        StemRecords r(ring.n());
        setUp(r, ring);
        ASSERT_EQ(engine(r, 1), 0);
        StemOneBased copy;
        ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
        // Lines ending on the circles, reaching past them, and chords across
        // the counter, in turn.
        float px[11], py[11], qx[11], qy[11];
        for (int k = 0; k < 11; ++k) {
            const double a = 0.37 + t.spread * k / 11, c = std::cos(a), s = std::sin(a);
            const double from = k % 3 == 0 ? 700 : k % 3 == 1 ? 720 : 550, to = k % 3 == 0 ? 550 : k % 3 == 1 ? 530 : -550;
            px[k] = float(1000 + from * c);
            py[k] = float(1000 + from * s);
            qx[k] = float(1000 + to * c);
            qy[k] = float(1000 + to * s + (k % 3 == 2 ? 40 : 0));
        }
        int alone[11][2];
        for (int k = 0; k < 11; ++k)
            for (int atMostOne = 0; atMostOne < 2; ++atMostOne)
                alone[k][atMostOne] = stemonebased_crossings(&copy, px[k], py[k], qx[k], qy[k], atMostOne != 0);
        stemonebased_narrow(&copy, px, py, qx, qy, 11);
        ASSERT_TRUE(copy.narrowed);
        EXPECT_EQ(copy.candidateCount > 64, t.manyGathered) << t.n << " " << copy.candidateCount;
        int crossed = 0;
        for (int k = 0; k < 11; ++k)
            for (int atMostOne = 0; atMostOne < 2; ++atMostOne) {
                EXPECT_EQ(stemonebased_crossings(&copy, px[k], py[k], qx[k], qy[k], atMostOne != 0), alone[k][atMostOne])
                    << t.n << " " << k << " " << atMostOne;
                crossed += alone[k][atMostOne] > 0;
            }
        stemonebased_widen(&copy);
        // Crossed lines and lines that are not, both.
        EXPECT_GT(crossed, 0) << t.n;
        EXPECT_LT(crossed, 22) << t.n;
        stemonebased_free(&copy);
    }
}

// Lines narrowed together over an outline of several contours count as each
// line cut alone: contours that none of the gathered segments of a line
// meet, contours with a start typed inside them (their runs are cut however
// the gathering went), sets of lines not a multiple of four, and lines with
// one end that is no number (its box still has a number on that axis).
TEST(StemCurves, NarrowedLinesOverSeveralContoursCountAsLinesCutAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int oddStart; // the contour with a second start, -1 for none
        int count;    // the lines narrowed together
        int nanLine;  // the line whose first x is no number, -1 for none
    };
    const Case cases[] = {{-1, 11, -1}, {-1, 5, -1}, {3, 11, -1}, {2, 9, -1}, {-1, 11, 6}, {3, 3, 1}};
    for (const Case &t : cases) {
        StemOutline o = ringOutline(1000, 1000, 700, 550, 16);
        contour(o, circle(1000, 1000, 100, 8, true), std::vector<bool>(8, true), 2); // in the counter
        contour(o, circle(2000, 1000, 120, 8, true), std::vector<bool>(8, true), 3); // beside the ring
        o.polygon({{-300, 900}, {-300, 1100}, {-100, 1100}, {-100, 900}}, 4);
        StemRecords r(o.n());
        setUp(r, o);
        ASSERT_EQ(engine(r, 1), 0);
        StemOneBased copy;
        ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
        ASSERT_EQ(copy.contours, 5);
        if (t.oddStart >= 0) {
            // As a copy of types with a start inside the contour is made.
            copy.types[copy.first[t.oddStart] + 2] = 12;
            copy.typedAsMade[t.oddStart] = 0;
        }
        // Across the counter (through the dot or beside it), across the
        // wall, ending on the circles, from the ring to the contours beside
        // it, and far from everything.
        const float lines[][4] = {{450, 1000, 1550, 1010}, {1000, 450, 1010, 1550}, {460, 1200, 1540, 1190},
                                  {300, 1000, 450, 1000},  {1700, 1000, 1880, 1000}, {1549, 1020, 1701, 1030},
                                  {-100, 1000, 300, 1000}, {1000, 1700, 1000, 1449},  {2120, 1000, 2300, 1100},
                                  {3000, 3000, 3100, 3050}, {850, 850, 1150, 1150}};
        float px[11], py[11], qx[11], qy[11];
        for (int k = 0; k < 11; ++k) {
            px[k] = k == t.nanLine ? nan : lines[k][0];
            py[k] = lines[k][1];
            qx[k] = lines[k][2];
            qy[k] = lines[k][3];
        }
        int alone[11][2];
        for (int k = 0; k < t.count; ++k)
            for (int atMostOne = 0; atMostOne < 2; ++atMostOne)
                alone[k][atMostOne] = stemonebased_crossings(&copy, px[k], py[k], qx[k], qy[k], atMostOne != 0);
        stemonebased_narrow(&copy, px, py, qx, qy, t.count);
        ASSERT_TRUE(copy.narrowed) << t.oddStart << " " << t.count;
        ASSERT_LE(copy.candidateCount, 64);
        int crossed = 0;
        for (int k = 0; k < t.count; ++k)
            for (int atMostOne = 0; atMostOne < 2; ++atMostOne) {
                EXPECT_EQ(stemonebased_crossings(&copy, px[k], py[k], qx[k], qy[k], atMostOne != 0), alone[k][atMostOne])
                    << t.oddStart << " " << t.count << " " << k << " " << atMostOne;
                crossed += alone[k][atMostOne] > 0;
            }
        stemonebased_widen(&copy);
        EXPECT_GT(crossed, 0) << t.oddStart << " " << t.count;
        EXPECT_LT(crossed, 2 * t.count) << t.oddStart << " " << t.count;
        stemonebased_free(&copy);
    }
}

// A copy taken in the block of the last one, of the same counts, keeps that
// copy's boxes and biarcs only while the points, their types and the first
// three scratch arrays are the same bit for bit: after any change it holds
// what a copy taken in a fresh block holds. The boxes are made with a copy's
// first line cut, so the block may be lent before or after they are made.
TEST(StemCurves, CopiesInALentBlockAreThoseOfAFreshBlock)
{
    StemOutline ring = ringOutline(1000, 1000, 700, 550, 16);
    StemRecords r(ring.n());
    setUp(r, ring);
    ASSERT_EQ(engine(r, 1), 0);
    StemPointTable &t = r.points;
    const int n = t.points.count;
    struct Snapshot {
        std::vector<float> floats;
        std::vector<double> doubles;
        std::vector<int> ints;
    };
    auto snapshot = [&](StemOneBased &c) {
        stemonebased_crossings(&c, 0, 0, 0, 0);
        Snapshot s;
        auto add = [&](const float *a, int count) { s.floats.insert(s.floats.end(), a, a + count); };
        add(c.x, n);
        add(c.y, n);
        for (const float *a : c.s)
            add(a, n);
        add(c.box, 4 * c.contours);
        // What the cuts read (the rest is never read): the boxes and biarc
        // flags of every contour's segments, the biarcs and arc boxes of the
        // biarcs made, the block boxes of eight segments of one contour.
        for (int k = 0; k < c.contours; ++k) {
            const int first = c.first[k] - 1, last = c.last[k] - 1;
            for (int q = first; q < last; ++q) {
                add(c.segBox + 4 * q, 4);
                add(c.arcs + 10 * q, c.arcs[10 * q] == 1 ? 10 : 1);
                if (c.arcs[10 * q] == 1 && c.arcs[10 * q + 1] == 0)
                    s.doubles.insert(s.doubles.end(), c.arcBoxes + 10 * q, c.arcBoxes + 10 * q + 10);
            }
            for (int q = (first + 7) & ~7; q + 8 <= last; q += 8)
                add(c.blockBox + 4 * (q >> 3), 4);
        }
        s.ints.assign(c.types, c.types + n);
        s.ints.insert(s.ints.end(), c.first, c.first + c.contours);
        s.ints.insert(s.ints.end(), c.last, c.last + c.contours);
        s.ints.insert(s.ints.end(), c.spanFirst, c.spanFirst + n);
        s.ints.insert(s.ints.end(), c.spanLast, c.spanLast + n);
        s.ints.push_back(c.contours);
        return s;
    };
    auto same = [](const Snapshot &a, const Snapshot &b) {
        auto bits = [](const auto &u, const auto &v) {
            return u.size() == v.size() && std::memcmp(u.data(), v.data(), u.size() * sizeof(u[0])) == 0;
        };
        return bits(a.floats, b.floats) && bits(a.doubles, b.doubles) && a.ints == b.ints;
    };
    const int p = 5; // a curve point of the outer circle
    ASSERT_TRUE(t.points.flags[p] & kStemCurvePoint);
    struct Change {
        const char *what;
        double *at;
        double by;
        bool type;
    } changes[] = {
        {"nothing", nullptr, 0, false},          {"x", &t.points.x[p], 1, false},
        {"y", &t.points.y[p], -0.25, false},     {"the tangent's x", &r.scratch.a[0][p], 0.01, false},
        {"the tangent's y", &r.scratch.a[1][p], -0.01, false}, {"the corner tangents", &r.scratch.a[2][p], 0.5, false},
        {"the fifth array", &r.scratch.a[4][p], 3, false},   {"a type", nullptr, 0, true},
    };
    for (const Change &c : changes)
        for (const bool cutFirst : {true, false}) {
            StemOneBased before, held, fresh, lent;
            ASSERT_EQ(stemonebased_make(&t, &r.scratch, &before), 0);
            Snapshot original;
            if (cutFirst)
                original = snapshot(before);
            stemonebased_free(&before);
            // Taken again unchanged: the lent block as it was.
            ASSERT_EQ(stemonebased_make(&t, &r.scratch, &held), 0);
            if (!cutFirst) {
                StemOneBased other;
                ASSERT_EQ(stemonebased_make(&t, &r.scratch, &other), 0);
                original = snapshot(other);
                stemonebased_free(&other);
            }
            EXPECT_TRUE(same(snapshot(held), original)) << c.what << " " << cutFirst;
            const int32_t flags = t.points.flags[p];
            if (c.at)
                *c.at += c.by;
            if (c.type)
                t.points.flags[p] = (flags & ~int32_t(kStemCurvePoint)) | int32_t(kStemCornerPoint);
            // While the first holds the lent block, a fresh one; then the first's
            // block lent to a copy of the changed outline.
            ASSERT_EQ(stemonebased_make(&t, &r.scratch, &fresh), 0);
            stemonebased_free(&held);
            ASSERT_EQ(stemonebased_make(&t, &r.scratch, &lent), 0);
            const Snapshot changed = snapshot(fresh);
            EXPECT_TRUE(same(snapshot(lent), changed)) << c.what << " " << cutFirst;
            EXPECT_EQ(same(changed, original), c.at == nullptr && !c.type) << c.what << " " << cutFirst;
            stemonebased_free(&fresh);
            stemonebased_free(&lent);
            if (c.at)
                *c.at -= c.by;
            t.points.flags[p] = flags;
        }
}

// The biarcs the line cuts take from a copy are tangentcross's bit for bit,
// the failing ones too: tangents that are no number, zero, along the chord,
// on one side of it, turned back or too long to square, and a chord too
// short to give a direction. Each is put at a contour's first segments and at
// its last, in rings of 15 and 16 segments a contour (the copy makes them
// four at a time, the rest one by one); the arc boxes are arcboxfill's, and a
// segment's box holds its two points and its biarc's joint.
TEST(StemCurves, CopyBiarcsAreTangentcrossBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *what;
        double tx, ty; // the tangent put at the point (nan: the solved one)
        double moveTo; // the point moved this far past its predecessor (0: not; -1: its
                       // tangent taken along the chord from there)
        bool fails;    // some biarc fails (one that is no number passes every test)
        bool back = false; // the solved tangent turned back
    } cases[] = {
        {"solved", nan, nan, 0, false},       {"no number", nan, 0, 0, false},
        {"zero", 0, 0, 0, true},              {"along the chord", 0, 0, -1, true},
        {"one side", 0, -1, 0, true},         {"turned back", nan, nan, 0, true, true},
        {"too long", 3e38, 3e38, 0, true},    {"short chord", nan, nan, 0.05, true},
        {"a unit chord", nan, nan, 1, true},
    };
    // The sign of a value that is no number is the compiler's: no test that
    // reads it tells one from another.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); };
    for (const Case &k : cases)
        for (const int count : {15, 16})
            for (const int p : {1, 2, 3, 4, count - 1}) {
                const std::string at = std::string(k.what) + " " + std::to_string(count) + " " + std::to_string(p);
                StemOutline ring = ringOutline(1000, 1000, 700, 550, count);
                StemRecords r(ring.n());
                setUp(r, ring);
                stemruntangents(&r.points, &r.scratch);
                if (!std::isnan(k.tx) || !std::isnan(k.ty)) {
                    r.scratch.a[0][p] = k.tx;
                    r.scratch.a[1][p] = k.ty;
                }
                if (k.back) {
                    r.scratch.a[0][p] = -r.scratch.a[0][p];
                    r.scratch.a[1][p] = -r.scratch.a[1][p];
                }
                if (k.moveTo < 0) {
                    const double dx = r.points.points.x[p] - r.points.points.x[p - 1];
                    const double dy = r.points.points.y[p] - r.points.points.y[p - 1];
                    r.scratch.a[0][p] = dx / std::hypot(dx, dy);
                    r.scratch.a[1][p] = dy / std::hypot(dx, dy);
                } else if (k.moveTo != 0) {
                    r.points.points.x[p] = r.points.points.x[p - 1] + k.moveTo;
                    r.points.points.y[p] = r.points.points.y[p - 1];
                }
                StemOneBased c;
                ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &c), 0);
                stemonebased_crossings(&c, 0, 0, 0, 0);
                int failed = 0;
                for (int m = 0; m < c.contours; ++m)
                    for (int q = c.first[m] - 1; q < c.last[m] - 1; ++q) {
                        const int e = q + 1;
                        float out[8] = {};
                        int fail = 1;
                        tangentcross(&c.x[q], &c.y[q], &c.s[0][q], &c.s[1][q], &c.x[e], &c.y[e], &c.s[0][e],
                                     &c.s[1][e], &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6],
                                     &out[7], &fail);
                        const float *arc = c.arcs + 10 * q;
                        EXPECT_EQ(arc[0], 1) << at << " " << q;
                        EXPECT_EQ(arc[1], float(fail)) << at << " " << q;
                        for (int i = 0; i < 8; ++i)
                            EXPECT_TRUE(same(arc[2 + i], out[i])) << at << " " << q << " " << i;
                        failed += fail;
                        float lo[2] = {std::fmin(c.x[q], c.x[e]), std::fmin(c.y[q], c.y[e])};
                        float hi[2] = {std::fmax(c.x[q], c.x[e]), std::fmax(c.y[q], c.y[e])};
                        if (fail == 0) {
                            double boxes[2][5];
                            arcboxfill(c.x[q], c.y[q], out[0], out[1], boxes[0]);
                            arcboxfill(out[0], out[1], c.x[e], c.y[e], boxes[1]);
                            for (int i = 0; i < 10; ++i)
                                EXPECT_TRUE(same(c.arcBoxes[10 * q + i], boxes[i / 5][i % 5]))
                                    << at << " " << q << " " << i;
                            // A joint that is not finite leaves a box that every line meets.
                            const bool finite = std::isfinite(out[0]) && std::isfinite(out[1]);
                            for (int i = 0; i < 2; ++i) {
                                lo[i] = finite ? std::fmin(lo[i], out[i]) : -HUGE_VALF;
                                hi[i] = finite ? std::fmax(hi[i], out[i]) : HUGE_VALF;
                            }
                        }
                        const float *box = c.segBox + 4 * q;
                        EXPECT_TRUE(box[0] == lo[0] && box[1] == lo[1] && box[2] == hi[0] && box[3] == hi[1])
                            << at << " " << q << ": " << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
                    }
                EXPECT_EQ(failed > 0, k.fails) << at;
                stemonebased_free(&c);
            }
}

// The copy's contour of every point is the one contourspan finds from the
// types: contours of one, three and many points, and points out of range.
TEST(StemCurves, CopySpansAreThoseOfTheTypes)
{
    StemOutline o;
    o.polygon({{0, 0}, {0, 100}, {100, 100}});
    contour(o, circle(1000, 1000, 300, 9, true), std::vector<bool>(9, true), 0);
    o.polygon({{500, 0}, {500, 40}, {540, 40}, {540, 0}});
    StemRecords r(o.n());
    setUp(r, o);
    StemOneBased copy;
    ASSERT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
    for (int k = 1; k <= copy.n; ++k) {
        int first = -1, last = -1, flag = -1;
        contourspan(copy.types, &copy.n, &k, &first, &last, &flag);
        EXPECT_EQ(copy.spanFirst[k - 1], first) << k;
        EXPECT_EQ(copy.spanLast[k - 1], last) << k;
    }
    EXPECT_EQ(copy.spanFirst[0], 1);
    EXPECT_EQ(copy.spanLast[copy.n - 1], copy.n);
    stemonebased_free(&copy);
}
