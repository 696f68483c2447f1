// Contouring passes over ZR contours built in the test: joins, shrinking,
// loops at inner corners, self-overlaps, bad input and nesting counts.
#include "cnfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace {

using Pts = std::vector<std::pair<double, double>>;

// Clockwise polygons (outer contours of a glyph run clockwise).
const Pts kSquare = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
const Pts kL = {{0, 0}, {0, 1000}, {300, 1000}, {300, 300}, {1000, 300}, {1000, 0}};

ZrOutline polygon(const Pts &p)
{
    ZrOutline z;
    z.polygon(p);
    return z;
}

// A closed circle of n curve points, exactly closed.
ZrOutline circle(double cx, double cy, double r, int n, bool ccw)
{
    ZrOutline z;
    z.circle(cx, cy, r, n, ccw);
    z.x.back() = z.x.front();
    z.y.back() = z.y.front();
    return z;
}

ZrOutline join(ZrOutline a, const ZrOutline &b)
{
    for (int i = 0; i < b.count(); ++i)
        a.add(b.types[size_t(i)], b.x[size_t(i)], b.y[size_t(i)]);
    return a;
}

std::set<std::pair<long, long>> cornerSet(const ZrOutline &o)
{
    std::set<std::pair<long, long>> s;
    for (int i = 0; i < o.count(); ++i)
        s.insert({std::lround(o.x[size_t(i)]), std::lround(o.y[size_t(i)])});
    return s;
}

int contours(const ZrOutline &o)
{
    return int(std::count(o.types.begin(), o.types.end(), int16_t(12)));
}

// Signed shoelace areas of the contours.
std::vector<double> areas(const ZrOutline &o)
{
    std::vector<double> a;
    for (int i = 0; i < o.count(); ++i) {
        if (o.types[size_t(i)] == 12)
            a.push_back(0);
        const int j = i + 1 < o.count() && o.types[size_t(i + 1)] != 12 ? i + 1 : -1;
        if (j > 0)
            a.back() += 0.5 * (double(o.x[size_t(i)]) * o.y[size_t(j)]
                               - double(o.x[size_t(j)]) * o.y[size_t(i)]);
    }
    return a;
}

} // namespace

TEST(Contouring, SquareJoins)
{
    struct Case {
        int corner;
        float ox, oy;
        std::set<std::pair<long, long>> corners; // what the result must hold
        int points;
    } cases[] = {
        {1, 300, 300, {{-300, -300}, {-300, 1300}, {1300, 1300}, {1300, -300}}, 5},
        {2, 300, 300, {{-300, -300}, {-300, 1300}, {1300, 1300}, {1300, -300}}, 5},
        // Vertical sides move by x, horizontal ones by y.
        {1, 300, 0, {{-300, 0}, {-300, 1000}, {1300, 1000}, {1300, 0}}, 5},
        {1, 100, 250, {{-100, -250}, {-100, 1250}, {1100, 1250}, {1100, -250}}, 5},
        // Round: each corner the moved corner, the arc points (90 degrees
        // come to 3.0000001 steps of 30 in single precision: three) and the end.
        {0, 300, 300, {{-300, 0}, {0, 1300}, {1300, 1000}, {1000, -300}}, 21},
        // Below 80 units the corners of the pass are mitered.
        {0, 50, 50, {{-50, -50}, {-50, 1050}, {1050, 1050}, {1050, -50}}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner << " offset " << c.ox << ","
                                        << c.oy);
        const CnRun r = cnPass(polygon(kSquare), c.ox, c.oy, c.corner);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.out.count(), c.points);
        EXPECT_EQ(contours(r.out), 1);
        const auto got = cornerSet(r.out);
        for (const auto &p : c.corners)
            EXPECT_TRUE(got.count(p)) << p.first << "," << p.second;
        if (c.corner == 0 && c.ox >= 80)
            for (int i = 0; i < r.out.count(); ++i) {
                // Every point lies 300 from the square.
                const double x = r.out.x[size_t(i)], y = r.out.y[size_t(i)];
                const double dx = std::max({0.0 - x, 0.0, x - 1000}),
                             dy = std::max({0.0 - y, 0.0, y - 1000});
                EXPECT_NEAR(std::hypot(dx, dy), 300, 0.5) << x << "," << y;
            }
    }
}

TEST(Contouring, RoundCornersMeetTheirEdgesWhenTheDistancesDiffer)
{
    // Distances 300 in x and 150 in y: the arcs must end on the edges at
    // x = -300, 1300 and y = -150, 1150, where the straight sides run.
    const CnRun r = cnPass(polygon(kSquare), 300, 150, 0);
    ASSERT_EQ(r.status, 0);
    for (int i = 0; i < r.out.count(); ++i) {
        const float x = r.out.x[size_t(i)], y = r.out.y[size_t(i)];
        // Between the two distances from the square everywhere.
        const double dx = std::max({0.0 - x, 0.0, x - 1000.0}),
                     dy = std::max({0.0 - y, 0.0, y - 1000.0});
        EXPECT_GE(std::hypot(dx, dy), 149.5) << x << "," << y;
        EXPECT_LE(std::hypot(dx, dy), 300.5) << x << "," << y;
        if (r.out.types[size_t(i)] != 14) {
            const bool onSide = std::fabs(x + 300) < 0.5f || std::fabs(x - 1300) < 0.5f;
            const bool onBar = std::fabs(y + 150) < 0.5f || std::fabs(y - 1150) < 0.5f;
            EXPECT_TRUE(onSide || onBar) << "an arc end off its edge at " << x << "," << y;
        }
    }
}

TEST(Contouring, SharpCornersGetAChamferWithCut)
{
    // A thin spike turning by far more than 135 degrees at its tip.
    const Pts spike = {{0, 0}, {500, 3000}, {1000, 0}};
    const CnRun miter = cnPass(polygon(spike), 100, 100, 1);
    const CnRun cut = cnPass(polygon(spike), 100, 100, 2);
    ASSERT_EQ(miter.status, 0);
    ASSERT_EQ(cut.status, 0);
    float mtop = -1e9f, ctop = -1e9f;
    for (float y : miter.out.y)
        mtop = std::max(mtop, y);
    for (float y : cut.out.y)
        ctop = std::max(ctop, y);
    EXPECT_GT(mtop, 3000 + 500) << "the miter runs out far beyond the tip";
    EXPECT_LT(ctop, mtop - 100);
    EXPECT_GE(ctop, 3000 + 99) << "the chamfer keeps the distance at the tip";
    EXPECT_EQ(cut.out.count(), miter.out.count() + 1);
}

TEST(Contouring, InnerCornersAndClosedCounters)
{
    // The L grown by 100: the inner corner's loop is cut away, leaving the
    // six corners of the grown L.
    const CnRun l = cnPass(polygon(kL), 100, 100, 1);
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(cornerSet(l.out), (std::set<std::pair<long, long>>{
                                    {-100, -100}, {-100, 1100}, {400, 1100}, {400, 400},
                                    {1100, 400}, {1100, -100}}));
    // A ring whose counter opens by a gap of 100: grown by 100 the gap
    // closes, the counter stays as a hole of the other sense.
    const Pts ring = {{0, 0},     {0, 1000},   {1000, 1000}, {1000, 550}, {800, 550}, {800, 800},
                      {200, 800}, {200, 200},  {800, 200},   {800, 450},  {1000, 450}, {1000, 0}};
    const CnRun r = cnPass(polygon(ring), 100, 100, 1);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(contours(r.out), 2);
    std::vector<double> a = areas(r.out);
    std::sort(a.begin(), a.end());
    EXPECT_NEAR(a[0], -1200.0 * 1200, 1);
    EXPECT_NEAR(a[1], 400.0 * 400, 1);
}

TEST(Contouring, ShrinkingAndCurves)
{
    // A circle of radius 1000 shrunk or grown by 200 stays a circle.
    for (float d : {200.0f, -200.0f}) {
        const CnRun r = cnPass(circle(0, 0, 1000, 24, false), d, d, 0);
        ASSERT_EQ(r.status, 0);
        for (int i = 0; i < r.out.count(); ++i)
            EXPECT_NEAR(std::hypot(r.out.x[size_t(i)], r.out.y[size_t(i)]), 1000 + d, 2) << d;
    }
    // A contour narrower than twice the shrinking distance disappears; with
    // nothing left the pass fails.
    EXPECT_EQ(cnPass(polygon(kSquare), -500, -500, 1).status, 1);
    const ZrOutline two = join(polygon(kSquare), polygon({{2000, 0}, {2000, 200}, {5000, 200},
                                                         {5000, 0}}));
    const CnRun r = cnPass(two, -150, -150, 1);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(cornerSet(r.out), (std::set<std::pair<long, long>>{
                                    {150, 150}, {150, 850}, {850, 850}, {850, 150}}));
}

TEST(Contouring, BadInputGivesStatusesNeverACrash)
{
    const float nan = std::nanf("");
    ZrOutline withNan = polygon(kSquare);
    withNan.x[2] = nan;
    ZrOutline open;
    open.add(12, 0, 0).add(13, 0, 1000).add(13, 1000, 1000).add(13, 1000, 0);
    ZrOutline tiny = polygon({{0, 0}, {0, 30}, {30, 30}, {30, 0}});
    ZrOutline three;
    three.add(12, 0, 0).add(13, 0, 100).add(13, 0, 0);
    struct Case {
        const char *what;
        ZrOutline in;
        float d;
        bool ok; // status 0 expected
    } cases[] = {
        {"zero distances", polygon(kSquare), 0, true},
        {"a distance larger than the glyph", polygon(kSquare), 20000, true},
        {"shrunk by more than the glyph", polygon(kSquare), -20000, false},
        {"a coordinate that is no number", withNan, 100, true},
        {"an open contour", open, 100, true},
        {"a tiny contour grown large", tiny, 100, true},
        {"a contour of three points", three, 100, false},
        {"a tiny grown contour", tiny, 5, false},
    };
    for (const Case &c : cases) {
        const CnRun r = cnPass(c.in, c.d, c.d, 1);
        if (c.ok)
            EXPECT_EQ(r.status, 0) << c.what;
        else
            EXPECT_NE(r.status, 0) << c.what;
    }
    // Zero distances leave the square as it is.
    const CnRun same = cnPass(polygon(kSquare), 0, 0, 1);
    EXPECT_EQ(cornerSet(same.out), cornerSet(polygon(kSquare)));
    // The open contour stays as it was.
    const CnRun o = cnPass(open, 100, 100, 1);
    EXPECT_EQ(cornerSet(o.out), cornerSet(open));
    // Grown beyond the glyph's size the square is still one clean square.
    const CnRun big = cnPass(polygon(kSquare), 20000, 20000, 1);
    EXPECT_EQ(cornerSet(big.out), (std::set<std::pair<long, long>>{
                                      {-20000, -20000}, {-20000, 21000}, {21000, 21000},
                                      {21000, -20000}}));
}

TEST(Contouring, PassRefusesMorePointsThanItsRoom)
{
    ZrOutline sq = polygon(kSquare);
    std::vector<int16_t> t(sq.types), table(64);
    std::vector<float> x(sq.x), y(sq.y), w(5, 0);
    const int cap = 8, tcap = 64; // half of 8 is less than the 5 points
    int n = 5, st = 0;
    fkhzr_(t.data(), x.data(), y.data(), &n, table.data(), &tcap, &st);
    float header[100] = {};
    header[7] = 5;
    const int nomerge = 1;
    cn_set_pass(100, 100, 1);
    t.resize(8);
    x.resize(8);
    y.resize(8);
    w.resize(8);
    std::vector<float> w2(w), w3(w), w4(w), w5(w), w6(w);
    cn_offset_all(t.data(), x.data(), y.data(), &cap, w.data(), w2.data(), w3.data(), w4.data(),
                  w5.data(), w6.data(), table.data(), &tcap, header, &nomerge, &st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(x[0], 0) << "nothing moved";
}

TEST(Contouring, AContourTheTableDoesNotHoldStopsThePass)
{
    // Two squares, and one contour more asked for than the table holds:
    // the pass stops with a status instead of offsetting the second square
    // again under the missing contour's number.
    const ZrOutline two =
        join(polygon(kSquare), polygon({{3000, 0}, {3000, 1000}, {4000, 1000}, {4000, 0}}));
    const int cap = 400;
    std::vector<int16_t> t(cap), table(64);
    std::vector<float> a[8];
    for (auto &v : a)
        v.assign(cap, 0);
    std::copy(two.types.begin(), two.types.end(), t.begin());
    std::copy(two.x.begin(), two.x.end(), a[0].begin());
    std::copy(two.y.begin(), two.y.end(), a[1].begin());
    const int tcap = 64;
    int n = two.count(), st = 0;
    fkhzr_(t.data(), a[0].data(), a[1].data(), &n, table.data(), &tcap, &st);
    CnPts p{t.data(), a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
            a[5].data(), a[6].data(), a[7].data(), cap, n};
    cn_set_pass(100, 100, 1);
    const int nc = 3;
    int nesting[3] = {0, 0, 0}, starts[3] = {0, 0, 0};
    cn_offset_contours(&p, &nc, table.data(), &tcap, nesting, starts, &st);
    EXPECT_EQ(st, 1);
    ZrOutline out;
    for (int i = 1; i <= p.n; ++i)
        out.add(p.T(i), p.X(i), p.Y(i));
    EXPECT_TRUE(cornerSet(out).count({2900, -100})) << "the second square offset once";
    EXPECT_FALSE(cornerSet(out).count({2800, -200}));
}

TEST(Contouring, NearPointsMerge)
{
    struct Case {
        Pts pts;
        int points; // after the merge
    } cases[] = {
        // Two corners 1.5 apart where the contour turns the same way: kept.
        {{{0, 0}, {0, 1000}, {1000, 1000}, {1001.5f, 998.5f}, {1000, 0}}, 6},
        // A tiny zigzag: merged pair by pair until it is gone.
        {{{0, 0}, {0, 1000}, {500, 1000}, {501, 1001}, {502, 1000}, {1000, 1000}, {1000, 0}}, 6},
        // Points on one position: merged.
        {{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 1000}, {1000, 0}}, 5},
    };
    for (const Case &c : cases) {
        ZrOutline z = polygon(c.pts);
        const int cap = 64;
        std::vector<int16_t> t(cap);
        std::vector<float> a[8];
        for (auto &v : a)
            v.assign(cap, 0);
        std::copy(z.types.begin(), z.types.end(), t.begin());
        std::copy(z.x.begin(), z.x.end(), a[0].begin());
        std::copy(z.y.begin(), z.y.end(), a[1].begin());
        CnPts p{t.data(), a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
                a[5].data(), a[6].data(), a[7].data(), cap, z.count()};
        int f = 1, l = z.count();
        const float d = 2;
        cn_merge_near_points(&p, &f, &l, &d, &d);
        EXPECT_EQ(l, c.points) << c.pts.size();
    }
    // A contour that comes down to two points goes entirely.
    ZrOutline z;
    z.add(12, 0, 0).add(13, 0, 0.2f).add(13, 0, 0);
    const int cap = 8;
    std::vector<int16_t> t(z.types);
    t.resize(cap);
    std::vector<float> a[8];
    for (auto &v : a)
        v.assign(cap, 0);
    std::copy(z.x.begin(), z.x.end(), a[0].begin());
    std::copy(z.y.begin(), z.y.end(), a[1].begin());
    CnPts p{t.data(), a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
            a[5].data(), a[6].data(), a[7].data(), cap, 3};
    int f = 1, l = 3;
    const float d = 2;
    cn_merge_near_points(&p, &f, &l, &d, &d);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(p.n, 0);
}

TEST(Contouring, FinishDropsStraightPointsAndTinyContours)
{
    ZrOutline z = polygon({{0, 0}, {0, 500}, {0, 1000}, {500, 1002}, {1000, 1000}, {1000, 0}});
    z = join(z, polygon({{3000, 0}, {3000, 20}, {3020, 20}, {3020, 0}}));
    int n = z.count();
    cn_set_pass(0, 0, 1);
    cn_finish(&n, z.types.data(), z.x.data(), z.y.data());
    z.types.resize(size_t(n));
    z.x.resize(size_t(n));
    z.y.resize(size_t(n));
    EXPECT_EQ(cornerSet(z), cornerSet(polygon(kSquare)));
}

TEST(Contouring, ClippedMiterStartsACurveAtTheHit)
{
    // A corner turning by 70 degrees on slanted edges, grown by 300 across
    // and 30 along y: its miter passes the offset of the next edge and is
    // clipped there. When that edge is a curve, the corner ends 5 units
    // short of the hit and the hit itself starts the curve as a tangent
    // point; when it is straight the corner alone stays.
    for (const bool curved : {true, false}) {
        SCOPED_TRACE(curved ? "curved" : "straight");
        const double h = 3000, half = 55 * M_PI / 180, turn = 2 * M_PI / 3;
        auto at = [&](double x, double y) {
            return std::make_pair(x * std::cos(turn) - y * std::sin(turn),
                                  x * std::sin(turn) + y * std::cos(turn));
        };
        const auto left = at(-h * std::tan(half), -h), right = at(h * std::tan(half), -h);
        ZrOutline z;
        z.add(12, left.first, left.second).add(13, 0, 0);
        for (int k = 1; k <= 3; ++k) {
            const double t = k / 4.0, bulge = curved ? std::sin(M_PI * t) : 0;
            const auto q = at(h * std::tan(half) * t + 40 * bulge, -h * t + 20 * bulge);
            z.add(curved ? 14 : 13, q.first, q.second);
        }
        z.add(13, right.first, right.second).add(13, left.first, left.second);
        const CnRun r = cnPass(z, 300, 30, 1);
        ASSERT_EQ(r.status, 0);
        const ZrOutline &o = r.out;
        int tangents = 0;
        for (int i = 1; i + 1 < o.count(); ++i) {
            if (o.types[size_t(i)] != 15)
                continue;
            ++tangents;
            EXPECT_EQ(o.types[size_t(i - 1)], 13);
            EXPECT_EQ(o.types[size_t(i + 1)], 14);
            EXPECT_NEAR(std::hypot(o.x[size_t(i)] - o.x[size_t(i - 1)],
                                   o.y[size_t(i)] - o.y[size_t(i - 1)]),
                        5, 0.05);
        }
        EXPECT_EQ(tangents, curved ? 1 : 0);
    }
}

TEST(Contouring, FinishTreatsTheStartAsAnyPoint)
{
    // The square with two straight points, started at each of its points:
    // the straight points go wherever they sit, the start among them.
    const Pts ring = {{0, 0}, {0, 500}, {0, 1000}, {500, 1002}, {1000, 1000}, {1000, 0}};
    cn_set_pass(0, 0, 1);
    for (size_t k = 0; k < ring.size(); ++k) {
        SCOPED_TRACE("start " + std::to_string(k));
        Pts turned(ring.begin() + long(k), ring.end());
        turned.insert(turned.end(), ring.begin(), ring.begin() + long(k));
        ZrOutline z = polygon(turned);
        int n = z.count();
        cn_finish(&n, z.types.data(), z.x.data(), z.y.data());
        EXPECT_EQ(n, 5);
        if (n != 5)
            continue;
        z.types.resize(size_t(n));
        z.x.resize(size_t(n));
        z.y.resize(size_t(n));
        EXPECT_EQ(cornerSet(z), cornerSet(polygon(kSquare)));
        EXPECT_EQ(z.types[0], 12);
        EXPECT_EQ(z.types[4], 13);
        EXPECT_EQ(z.x[0], z.x[4]);
        EXPECT_EQ(z.y[0], z.y[4]);
    }
    // A tangent point between straight neighbours is a corner at the start
    // too: the closing point says so, and the contour keeps its start.
    ZrOutline t = polygon({{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    t.types.back() = 15;
    int n = t.count();
    cn_finish(&n, t.types.data(), t.x.data(), t.y.data());
    ASSERT_EQ(n, 5);
    EXPECT_EQ(t.types[4], 13);
    EXPECT_EQ(t.x[0], 0);
    EXPECT_EQ(t.y[0], 1000);
}

TEST(Contouring, NestingByDenseResampling)
{
    // A circle of four curve points bulges past the diamond of its points;
    // a small square between the two is inside the curve.
    ZrOutline bowl = circle(0, 0, 1000, 4, false);
    const ZrOutline inside = polygon({{780, 280}, {820, 280}, {820, 320}, {780, 320}});
    struct Case {
        ZrOutline o;
        std::vector<int> nesting;
    } cases[] = {
        {join(bowl, inside), {0, 1}},
        // Overlapping outer squares: neither holds more than half the other.
        {join(polygon(kSquare), polygon({{600, 0}, {600, 1000}, {1600, 1000}, {1600, 0}})),
         {0, 0}},
        // An open contour inside a square counts as nested in nothing.
        {join(polygon(kSquare), [] {
             ZrOutline o;
             o.add(12, 200, 200).add(13, 200, 800).add(13, 800, 800);
             return o;
         }()),
         {0, 0}},
        // Three nested squares.
        {join(join(polygon(kSquare), polygon({{100, 100}, {900, 100}, {900, 900}, {100, 900}})),
              polygon({{200, 200}, {200, 800}, {800, 800}, {800, 200}})),
         {0, 1, 2}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> t(c.o.types), table(64);
        std::vector<float> x(c.o.x), y(c.o.y);
        const int tcap = 64;
        int n = c.o.count(), st = 0;
        cn_table_nesting(t.data(), x.data(), y.data(), &n, table.data(), &tcap, &st);
        ASSERT_EQ(st, 0);
        std::vector<int> got;
        for (int k = 1; k <= int(c.nesting.size()); ++k) {
            int s, ne, f, l;
            zr4poi(table.data(), &k, &s, &ne, &f, &l, &st);
            ASSERT_EQ(st, 0);
            got.push_back(ne);
        }
        EXPECT_EQ(got, c.nesting);
    }
    // A lone contour nests in nothing, and one whose dense outline does
    // not fit the room (a hundred samples per point: corner to corner
    // zigzags) still gives the sampling's status.
    const ZrOutline zigzag =
        polygon({{0, 0}, {1000, 1000}, {0, 2}, {1000, 998}, {0, 4}, {1000, 996}});
    struct Lone {
        const char *name;
        ZrOutline o;
        int status;
    } lone[] = {{"bowl", bowl, 0}, {"square", polygon(kSquare), 0}, {"zigzag", zigzag, 1}};
    for (const Lone &c : lone) {
        std::vector<int16_t> t(c.o.types), table(64);
        std::vector<float> x(c.o.x), y(c.o.y);
        const int tcap = 64;
        int n = c.o.count(), st = 0;
        cn_table_nesting(t.data(), x.data(), y.data(), &n, table.data(), &tcap, &st);
        EXPECT_EQ(st, c.status) << c.name;
        int s, ne = -1, f, l, one = 1, got = 0;
        zr4poi(table.data(), &one, &s, &ne, &f, &l, &got);
        EXPECT_EQ(ne, 0) << c.name;
    }
    // Too many contours for the table: status 17.
    std::vector<int16_t> t(inside.types), table(4);
    std::vector<float> x(inside.x), y(inside.y);
    const int small = 4;
    int n = inside.count(), st = 0;
    cn_table_nesting(t.data(), x.data(), y.data(), &n, table.data(), &small, &st);
    EXPECT_EQ(st, 17);
}

namespace {

// BE points: 12 start, 13 on-curve, 14 control; a closed contour repeats
// its start.
struct BePts {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    BePts &add(int type, float px, float py)
    {
        t.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
    BePts &square(float x0, float y0, float s)
    {
        return add(12, x0, y0).add(13, x0, y0 + s).add(13, x0 + s, y0 + s).add(13, x0 + s, y0)
            .add(13, x0, y0);
    }
    // A lens between (0, 0) and (w, 0) of two cubics whose controls lie at
    // height +-h: the curve peaks at 0.75 h, well inside its controls.
    BePts &lens(float w, float h)
    {
        return add(12, 0, 0).add(14, 0, -h).add(14, w, -h).add(13, w, 0).add(14, w, h)
            .add(14, 0, h).add(13, 0, 0);
    }
};

struct Table {
    std::vector<int16_t> words;
    int status = -1;
    std::string out;
    std::vector<int> nesting, sense;
};

Table tableOf(const BePts &b, bool refine)
{
    Table r;
    r.words.assign(64, 0);
    const int cap = 64, n = int(b.t.size());
    testing::internal::CaptureStdout();
    if (refine)
        fkhrefine(b.t.data(), b.x.data(), b.y.data(), &n, r.words.data(), &cap, &r.status);
    else
        fkhzr_(b.t.data(), b.x.data(), b.y.data(), &n, r.words.data(), &cap, &r.status);
    r.out = testing::internal::GetCapturedStdout();
    for (int k = 1;; ++k) {
        int s, ne, f, l, st;
        zr4poi(r.words.data(), &k, &s, &ne, &f, &l, &st);
        if (st != 0)
            break;
        r.nesting.push_back(ne);
        r.sense.push_back(s);
    }
    return r;
}

BePts joined(BePts a, const BePts &b)
{
    for (size_t i = 0; i < b.t.size(); ++i)
        a.add(b.t[i], b.x[i], b.y[i]);
    return a;
}

} // namespace

// BE nesting from the cubics themselves: a contour between a curve and its
// controls is outside, one under the curve inside; overlapping outer
// contours hold each other only past half their samples; a tiny outline,
// an open contour and a run of three controls keep the builder's table.
TEST(Contouring, BeNestingFollowsTheCubics)
{
    BePts three;
    three.square(0, 0, 1000);
    three.t.insert(three.t.begin() + 2, 14);
    three.x.insert(three.x.begin() + 2, 300);
    three.y.insert(three.y.begin() + 2, 1100);
    three.t[1] = three.t[3] = 14;
    BePts tinyThree = three;
    for (float &v : tinyThree.x)
        v /= 200;
    for (float &v : tinyThree.y)
        v /= 200;
    BePts open = BePts().square(0, 0, 1000);
    open.add(12, 200, 200).add(13, 200, 800).add(13, 800, 800);
    struct Case {
        const char *name;
        BePts b;
        std::vector<int> nesting; // from fkhrefine
        bool sameAsBuilder;       // the builder's table word for word
        const char *says;         // a word of the standard-output line, or ""
    } cases[] = {
        {"square above the curve, under its controls", joined(BePts().lens(1000, 800), BePts().square(450, 650, 50)),
         {0, 0}, false, ""},
        {"square under the curve", joined(BePts().lens(1000, 800), BePts().square(450, 400, 50)), {0, 1},
         true, ""},
        {"outer squares overlapping by half", joined(BePts().square(0, 0, 1000), BePts().square(500, 0, 1000)),
         {0, 0}, true, ""},
        {"a square inside a square", joined(BePts().square(0, 0, 1000), BePts().square(100, 100, 800)),
         {0, 1}, true, ""},
        {"an outline below 10 units", joined(BePts().lens(8, 4), BePts().square(3.5f, 3.2f, 0.5f)),
         {}, true, ""},
        {"an open contour in a square", open, {0, 0}, true, ""},
        {"three controls in a row", three, {}, true, "strange"},
        {"a lone contour", BePts().lens(1000, 800), {0}, true, ""},
        {"three controls in a row below 10 units", tinyThree, {}, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Table ref = tableOf(c.b, false), got = tableOf(c.b, true);
        ASSERT_EQ(ref.status, 0);
        EXPECT_EQ(got.status, 0);
        if (!c.nesting.empty())
            EXPECT_EQ(got.nesting, c.nesting);
        // Only nesting words ever change.
        EXPECT_EQ(got.sense, ref.sense);
        if (c.sameAsBuilder)
            EXPECT_EQ(got.words, ref.words);
        else
            EXPECT_NE(got.nesting, ref.nesting);
        if (*c.says)
            EXPECT_NE(got.out.find(c.says), std::string::npos) << got.out;
        else
            EXPECT_EQ(got.out, "");
    }
    // The builder's own failure is the status; its table stands.
    const BePts many = joined(joined(BePts().square(0, 0, 10), BePts().square(20, 0, 10)), BePts().square(40, 0, 10));
    std::vector<int16_t> words(8, 0);
    const int small = 8, n = int(many.t.size());
    int st = 0;
    fkhrefine(many.t.data(), many.x.data(), many.y.data(), &n, words.data(), &small, &st);
    EXPECT_EQ(st, 17);
}

TEST(Contouring, ALoopCutWithoutRoomKeepsTheContourAndItsStatus)
{
    // A V notch with curved sides: grown, its inner corner splits into two
    // points and a loop whose cut puts curve points beside the crossing.
    ZrOutline z;
    z.add(12, 0, 0).add(13, 0, 2000).add(13, 200, 2000).add(14, 150, 825).add(13, 500, 500);
    z.add(14, 850, 825).add(13, 800, 2000).add(13, 1000, 2000).add(13, 1000, 0).add(13, 0, 0);
    struct Case {
        int room; // points the arrays hold beyond the offset contour
        int status;
    } cases[] = {{50, 0}, {1, 1}};
    for (const Case &c : cases) {
        const int cap = 64;
        std::vector<int16_t> t(cap);
        std::vector<float> a[8];
        for (auto &v : a)
            v.assign(cap, 0);
        std::copy(z.types.begin(), z.types.end(), t.begin());
        std::copy(z.x.begin(), z.x.end(), a[0].begin());
        std::copy(z.y.begin(), z.y.end(), a[1].begin());
        CnPts p{t.data(), a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
                a[5].data(), a[6].data(), a[7].data(), cap, z.count()};
        cn_set_pass(100, 100, 1);
        int f = 1, l = z.count(), st = 0;
        const int sense = -1, parity = 1;
        cn_offset_one(&p, &f, &l, &sense, &parity, &st);
        ASSERT_EQ(st, 0);
        ASSERT_TRUE(std::count(t.begin(), t.begin() + l, int16_t(1013)) == 1);
        const std::vector<float> bx(a[0].begin(), a[0].begin() + l);
        const int before = l;
        p.cap = p.n + c.room;
        cn_remove_loops(&p, &sense, &parity, &f, &l, &st);
        EXPECT_EQ(st, c.status) << "room " << c.room;
        if (c.status == 0) {
            EXPECT_EQ(l, before + 1) << "the loop's two points became a crossing between two "
                                        "curve points";
        } else {
            EXPECT_EQ(l, before);
            EXPECT_EQ(std::vector<float>(a[0].begin(), a[0].begin() + l), bx);
        }
    }
}

namespace {

struct SoRun {
    ZrOutline out;
    int pieces = -1, status = -1;
};

// Self-overlap removal of the one contour of z in a pass of sign d.
SoRun selfOverlap(const ZrOutline &z, float d)
{
    const int cap = 4 * z.count() + 200;
    std::vector<int16_t> t(static_cast<size_t>(cap));
    std::vector<float> a[8];
    for (auto &v : a)
        v.assign(size_t(cap), 0);
    std::copy(z.types.begin(), z.types.end(), t.begin());
    std::copy(z.x.begin(), z.x.end(), a[0].begin());
    std::copy(z.y.begin(), z.y.end(), a[1].begin());
    CnPts p{t.data(), a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
            a[5].data(), a[6].data(), a[7].data(), cap, z.count()};
    cn_set_pass(d, d, 1);
    int f = 1, l = z.count(), st = 0;
    float fs = 1;
    contoursense(t.data(), a[0].data(), a[1].data(), &f, &l, &fs, &st);
    const int sense = fs < 0 ? -1 : 1, parity = 1;
    SoRun r;
    cn_self_overlap(&p, &f, &l, &sense, &parity, &r.pieces, &r.status);
    for (int i = 1; i <= p.n; ++i)
        r.out.add(p.T(i), p.X(i), p.Y(i));
    return r;
}

} // namespace

TEST(Contouring, SelfOverlapPiecesKeptByTheirSense)
{
    // The square's right side makes a fish tail (a loop of the other
    // sense, crossing at 1100,400) or a curl of its own sense (area 64,
    // crossing at 1000,358).
    const Pts fish = {{0, 0},      {0, 1000},   {1000, 1000}, {1000, 500},
                      {1200, 300}, {1200, 500}, {1000, 300},  {1000, 0}};
    const Pts curl = {{0, 0},     {0, 1000},  {1000, 1000}, {1000, 350},
                      {992, 350}, {992, 358}, {1010, 358},  {1010, 0}};
    // The fish again with a point every 10 units: its crossing joins
    // segments far apart along the contour, past runs of segments nowhere
    // near it.
    Pts fine;
    for (size_t c = 0; c < fish.size(); ++c) {
        const auto [ax, ay] = fish[c];
        const auto [bx, by] = fish[(c + 1) % fish.size()];
        const int parts = std::max(1, int(std::lround(std::hypot(bx - ax, by - ay) / 10)));
        for (int k = 0; k < parts; ++k)
            fine.push_back({ax + (bx - ax) * k / parts, ay + (by - ay) * k / parts});
    }
    using Corners = std::set<std::pair<long, long>>;
    struct Case {
        const char *what;
        Pts pts;
        float d;
        int pieces;
        Corners has, hasNot;
    } cases[] = {
        {"a square grown", kSquare, 20, 1, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, {}},
        {"a fish tail grown", fish, 20, 2, {{1100, 400}, {1200, 300}, {1200, 500}}, {}},
        {"a fish tail shrunk", fish, -20, 1, {{1100, 400}, {1000, 500}},
         {{1200, 300}, {1200, 500}}},
        {"a fine fish tail grown", fine, 20, 2, {{1100, 400}, {1200, 300}, {1200, 500}}, {}},
        {"a fine fish tail shrunk", fine, -20, 1, {{1100, 400}}, {{1200, 300}, {1200, 500}}},
        {"a curl shrunk", curl, -20, 1, {{1000, 358}, {1010, 0}}, {{992, 350}, {992, 358}}},
        {"a curl grown", curl, 20, 1, {{1000, 358}, {1010, 0}}, {{992, 350}, {992, 358}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SoRun r = selfOverlap(polygon(c.pts), c.d);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.pieces, c.pieces);
        EXPECT_EQ(contours(r.out), c.pieces);
        const Corners got = cornerSet(r.out);
        for (const auto &q : c.has)
            EXPECT_TRUE(got.count(q)) << q.first << "," << q.second;
        for (const auto &q : c.hasNot)
            EXPECT_FALSE(got.count(q)) << q.first << "," << q.second;
        // Every piece is closed.
        for (int i = 0; i < r.out.count(); ++i)
            if (r.out.types[size_t(i)] == 12) {
                int j = i + 1;
                while (j < r.out.count() && r.out.types[size_t(j)] != 12)
                    ++j;
                EXPECT_EQ(r.out.x[size_t(j - 1)], r.out.x[size_t(i)]);
                EXPECT_EQ(r.out.y[size_t(j - 1)], r.out.y[size_t(i)]);
            }
    }
}

TEST(Contouring, SelfOverlapCutsCurvesAtTheirCrossing)
{
    // A limacon r = 500 + 1000 cos t crosses itself at the origin (where
    // no earlier crossing may be taken for this one); grown, the inner
    // loop (of the same sense, narrower) goes and the outer curve stays,
    // with a corner at the crossing and its curve points on the curve.
    const double pi = 3.14159265358979323846;
    auto at = [&](double t) {
        const double r = 500 + 1000 * std::cos(t);
        return std::make_pair(r * std::cos(t), r * std::sin(t));
    };
    ZrOutline z;
    const int n = 64; // no curve point on the crossing
    for (int k = 0; k <= n; ++k) {
        const auto q = at(2 * pi * k / n);
        z.add(k == 0 ? 12 : 14, q.first, q.second);
    }
    z.x.back() = z.x.front();
    z.y.back() = z.y.front();
    const SoRun r = selfOverlap(z, 20);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.pieces, 1);
    std::vector<std::pair<double, double>> dense;
    for (int k = 0; k < 20000; ++k)
        dense.push_back(at(2 * pi * k / 20000));
    bool corner = false;
    for (int i = 0; i < r.out.count(); ++i) {
        const double x = r.out.x[size_t(i)], y = r.out.y[size_t(i)];
        double best = 1e9;
        for (const auto &q : dense)
            best = std::min(best, std::hypot(q.first - x, q.second - y));
        EXPECT_LT(best, 3.0) << x << "," << y << " type " << r.out.types[size_t(i)];
        if (r.out.types[size_t(i)] == 13 && std::hypot(x, y) < 2)
            corner = true;
    }
    EXPECT_TRUE(corner) << "the crossing is a corner";
    // The inner loop reaches x = 500 at y = 0, where the outer curve is not.
    for (int i = 0; i < r.out.count(); ++i)
        EXPECT_FALSE(r.out.x[size_t(i)] > 100 && r.out.x[size_t(i)] < 1000
                     && std::fabs(r.out.y[size_t(i)]) < 300)
            << "a point of the inner loop at " << r.out.x[size_t(i)];
    // The old start of the smooth curve stays smooth.
    for (int i = 0; i < r.out.count(); ++i)
        if (std::fabs(r.out.x[size_t(i)] - 1500) < 0.01f)
            EXPECT_EQ(r.out.types[size_t(i)], 14);
}

TEST(Contouring, HolesOfAVanishedOuterContourGoWithIt)
{
    // Shrunk by 200, the small square (400 wide) vanishes; its hole must not
    // stay behind as a contour of its own, inverted ink outside any outer.
    const ZrOutline in = join(join(polygon(kSquare), polygon({{2000, 0}, {2000, 400}, {2400, 400},
                                                             {2400, 0}})),
                              polygon({{2100, 100}, {2300, 100}, {2300, 300}, {2100, 300}}));
    const CnRun r = cnPass(in, -200, -200, 1, 0);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(cornerSet(r.out), (std::set<std::pair<long, long>>{
                                    {200, 200}, {200, 800}, {800, 800}, {800, 200}}));
}

TEST(Contouring, MergeUnitesGrownContoursAndKeepsHoles)
{
    const Pts right = {{1100, 0}, {1100, 1000}, {2100, 1000}, {2100, 0}};
    const Pts hole = {{300, 300}, {700, 300}, {700, 700}, {300, 700}};
    const Pts wideHole = {{150, 150}, {850, 150}, {850, 850}, {150, 850}};
    ZrOutline open;
    open.add(12, 5000, 0).add(13, 5000, 1000).add(13, 6000, 1000);
    struct Case {
        const char *what;
        ZrOutline in;
        float d;
        int status;
        std::vector<double> areas; // sorted
        std::set<std::pair<long, long>> has = {};
    } cases[] = {
        {"two squares whose offsets overlap", join(polygon(kSquare), polygon(right)), 100, 0,
         {-2300.0 * 1200}},
        {"two squares apart", join(polygon(kSquare), polygon(right)), 40, 0,
         {-1080.0 * 1080, -1080.0 * 1080}},
        {"a square with a hole, grown", join(polygon(kSquare), polygon(hole)), 100, 0,
         {-1200.0 * 1200, 200.0 * 200}},
        {"a square with a hole, shrunk", join(polygon(kSquare), polygon(hole)), -100, 0,
         {-800.0 * 800, 600.0 * 600}},
        // The hole of the right square listed between the two squares.
        {"a hole listed before its outer contour",
         join(join(polygon(kSquare), polygon({{1400, 300}, {1800, 300}, {1800, 700}, {1400, 700}})),
              polygon(right)),
         100, 0, {-2300.0 * 1200, 200.0 * 200}},
        // The open contour stays as it is (the sum over its open polyline
        // is 2000000), out of the union.
        {"an open contour beside them", join(join(polygon(kSquare), open), polygon(right)), 100,
         0, {-2300.0 * 1200, 2000000}, {{5000, 0}, {5000, 1000}, {6000, 1000}}},
        {"a hole that outgrows its shrunk square", join(polygon(kSquare), polygon(wideHole)),
         -100, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CnRun r = cnPass(c.in, c.d, c.d, 1, 0);
        EXPECT_EQ(r.status, c.status);
        if (c.status != 0)
            continue;
        std::vector<double> a = areas(r.out);
        std::sort(a.begin(), a.end());
        ASSERT_EQ(a.size(), c.areas.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], c.areas[i], 1e-3 * std::fabs(c.areas[i]));
        const auto got = cornerSet(r.out);
        for (const auto &q : c.has)
            EXPECT_TRUE(got.count(q)) << q.first << "," << q.second;
    }
}

namespace {

// A dense closed polyline through the corners, a point every `step` units
// along each side, the start repeated at the end.
void addDense(std::vector<int16_t> &t, std::vector<float> &x, std::vector<float> &y,
              const Pts &corners, double step)
{
    for (size_t c = 0; c < corners.size(); ++c) {
        const auto [ax, ay] = corners[c];
        const auto [bx, by] = corners[(c + 1) % corners.size()];
        const int parts = std::max(1, int(std::lround(std::hypot(bx - ax, by - ay) / step)));
        for (int k = 0; k < parts; ++k) {
            t.push_back(int16_t(c == 0 && k == 0 ? 12 : 13));
            x.push_back(float(ax + (bx - ax) * k / parts));
            y.push_back(float(ay + (by - ay) * k / parts));
        }
    }
    t.push_back(13);
    x.push_back(float(corners[0].first));
    y.push_back(float(corners[0].second));
}

} // namespace

// The probes of a dense table lie at the very heights of the other
// contour's points and horizontal edges: every edge at a probe's height has
// to be found, wherever the edges are kept.
TEST(Contouring, DenseNestingCountsEdgesAtTheProbesHeight)
{
    // A comb: a base 0..200 high and five teeth up to 1000, each 100 wide
    // with gaps of 100; its points lie every 10 units, at the heights of the
    // first small squares' points.
    Pts comb = {{0, 0}, {0, 1000}};
    for (int k = 0; k < 5; ++k) {
        const double left = 200.0 * k;
        if (k > 0)
            comb.insert(comb.end(), {{left, 200}, {left, 1000}});
        comb.insert(comb.end(), {{left + 100, 1000}, {left + 100, 200}});
    }
    comb.insert(comb.end(), {{900, 200}, {900, 0}});
    auto square = [](double x0, double y0) {
        return Pts{{x0, y0}, {x0 + 40, y0}, {x0 + 40, y0 + 40}, {x0, y0 + 40}};
    };
    // A square of sixteen edges, fifteen short ones on three sides and the
    // whole left side last: every probe's ray meets that one edge alone.
    Pts frame;
    for (int k = 0; k < 5; ++k)
        frame.push_back({200.0 * k, 0});
    for (int k = 0; k < 5; ++k)
        frame.push_back({1000, 200.0 * k});
    for (int k = 0; k < 5; ++k)
        frame.push_back({1000 - 200.0 * k, 1000});
    frame.push_back({0, 1000});
    struct Case {
        const char *where;
        Pts inner;
        int nest;
        Pts outer = {};
    } cases[] = {
        {"in a frame whose left side is one edge", square(400, 400), 1, frame},
        {"in the first tooth", square(30, 300), 1},
        {"in the last tooth", square(830, 950), 1},
        {"in a gap between teeth", square(330, 300), 0},
        {"in the last gap, up to the teeth's top", square(730, 960), 0},
        {"in the base", square(430, 80), 1},
        {"in the base below a gap", square(530, 150), 1},
        // Between the comb's point heights: the edges around a probe reach
        // above and below it.
        {"in a tooth, between point heights", square(230, 505), 1},
        {"in a gap, between point heights", square(730, 415), 0},
        {"in the base, between point heights", square(130, 43), 1},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> t;
        std::vector<float> x, y;
        if (c.outer.empty()) {
            addDense(t, x, y, comb, 10);
        } else {
            for (size_t k = 0; k < c.outer.size(); ++k) {
                t.push_back(int16_t(k == 0 ? 12 : 13));
                x.push_back(float(c.outer[k].first));
                y.push_back(float(c.outer[k].second));
            }
            t.push_back(13);
            x.push_back(float(c.outer[0].first));
            y.push_back(float(c.outer[0].second));
        }
        addDense(t, x, y, c.inner, 10);
        std::vector<int16_t> table(64);
        const int cap = 64;
        int n = int(t.size()), st = 0;
        cn_dense_table(t.data(), x.data(), y.data(), &n, table.data(), &cap, &st);
        ASSERT_EQ(st, 0) << c.where;
        int nest[2] = {-1, -1};
        for (int k = 1; k <= 2; ++k) {
            int s, f, l;
            zr4poi(table.data(), &k, &s, &nest[k - 1], &f, &l, &st);
            ASSERT_EQ(st, 0) << c.where;
        }
        EXPECT_EQ(nest[0], 0) << c.where;
        EXPECT_EQ(nest[1], c.nest) << c.where;
    }
}
