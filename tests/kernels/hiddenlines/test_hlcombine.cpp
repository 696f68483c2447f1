// Boolean combinations of small ZR outlines through the whole core: link
// step, tracing, whole contours, output order and writing.
#include "hlcombine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

double totalArea2(const ZrOutline &z)
{
    double a = 0;
    for (auto c : zrContours(z))
        a += polygonArea2(z, c);
    return a;
}

std::string dump(const ZrOutline &z)
{
    std::string s;
    for (int i = 0; i < z.count(); ++i)
        s += std::to_string(z.types[size_t(i)]) + ":" + std::to_string(int(z.x[size_t(i)])) + ","
             + std::to_string(int(z.y[size_t(i)])) + " ";
    return s;
}

} // namespace

TEST(HlCombine, TwoSquaresInEveryMode)
{
    const ZrOutline a = hlSquare(0, 0, 100), b = hlSquare(50, 50, 100);
    struct Case {
        int mode;
        int contours;
        double area2;
    } cases[] = {
        {3, 1, 2 * 17500.0}, {0, 1, 2 * 2500.0}, {1, 1, 2 * 7500.0}, {2, 1, 2 * 7500.0},
        {7, 1, 2 * 17500.0}, {-1, 1, 2 * 2500.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        const HlResult r = hlCombine(a, b, c.mode);
        ASSERT_EQ(r.status, 0);
        SCOPED_TRACE(dump(r.z));
        EXPECT_EQ(int(zrContours(r.z).size()), c.contours);
        EXPECT_NEAR(std::fabs(totalArea2(r.z)), c.area2, 1);
    }
}

namespace {

int countType(const ZrOutline &z, int t)
{
    int n = 0;
    for (int16_t v : z.types)
        n += v == t;
    return n;
}

bool integral(const ZrOutline &z)
{
    for (int i = 0; i < z.count(); ++i)
        if (z.x[size_t(i)] != std::round(z.x[size_t(i)]) || z.y[size_t(i)] != std::round(z.y[size_t(i)]))
            return false;
    return true;
}

} // namespace

// The link step's figures: its keep rule, crossings that trace one
// contour, touch links, and contours kept or dropped whole.
TEST(HlCombine, LinkStepFigures)
{
    HlWork &w = hl_work();
    // Apart: no cut records; the union keeps both whole, the intersection
    // nothing, with a frame of 0.
    HlResult apart = hlCombine(hlSquare(0, 0, 100), hlSquare(300, 0, 100), 3);
    ASSERT_EQ(apart.status, 0);
    EXPECT_EQ(w.NCUT, 0);
    EXPECT_EQ(w.NRC, 0);
    EXPECT_EQ(w.NOUT, 2);
    EXPECT_EQ(apart.z.count(), 10);
    apart = hlCombine(hlSquare(0, 0, 100), hlSquare(300, 0, 100), 0, 2);
    ASSERT_EQ(apart.status, 0);
    EXPECT_EQ(apart.z.count(), 0);
    EXPECT_EQ(apart.frame[0], 0);
    EXPECT_EQ(apart.frame[1], 0);

    struct Mode {
        int mode, keep1, keep2;
    } modes[] = {{-1, -1, -1}, {0, -1, -1}, {1, 1, -1}, {2, -1, 1}, {3, 1, 1}, {7, 1, 1}};
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.mode);
        ASSERT_EQ(hlCombine(hlSquare(0, 0, 100), hlSquare(50, 50, 100), m.mode).status, 0);
        EXPECT_EQ(w.KEEPSIDE[1], m.keep1);
        EXPECT_EQ(w.KEEPSIDE[2], m.keep2);
    }

    // Two squares crossing twice: two crossing links, one traced contour
    // of two records, starting at a crossing and closing on it.
    const HlResult u = hlCombine(hlSquare(0, 0, 100), hlSquare(50, 50, 100), 3);
    ASSERT_EQ(u.status, 0);
    EXPECT_EQ(w.NRC, 1);
    EXPECT_EQ(w.REND[1], 2);
    EXPECT_EQ(w.CLINKS[1], 2);
    EXPECT_EQ(w.CLINKS[2], 2);
    EXPECT_EQ(w.ROUT[1], 1);
    EXPECT_EQ(w.RNEST[1], 0);
    for (int j = 1; j <= w.NCUT; ++j)
        if (std::abs(w.CCODE[1][j]) >= 20)
            EXPECT_EQ(std::abs(w.CCODE[1][j]), 30);
    // The start at a crossing, six corners, the other crossing and the
    // closing corner at the start.
    ASSERT_EQ(u.z.count(), 9);
    EXPECT_EQ(u.z.types[0], 12);
    EXPECT_EQ(u.z.x[0], u.z.x[8]);
    EXPECT_EQ(u.z.y[0], u.z.y[8]);
    EXPECT_EQ(countType(u.z, 13), 8);

    // Squares touching along part of an edge from outside: one zone whose
    // ends link both contours (22 and 23, or 21 and 24), kept on both sides.
    for (const ZrOutline &b : {hlSquare(100, 30, 100), hlSquare(100, 30, 50), hlSquare(100, -20, 100)}) {
        const HlResult t = hlCombine(hlSquare(0, 0, 100), b, 3);
        ASSERT_EQ(t.status, 0);
        EXPECT_EQ(w.CLINKS[1], 2);
        EXPECT_EQ(w.CLINKS[2], 2);
        std::vector<int> links;
        for (int j = 1; j <= w.NCUT; ++j)
            if (std::abs(w.CCODE[1][j]) >= 20)
                links.push_back(std::abs(w.CCODE[1][j]) % 10);
        std::sort(links.begin(), links.end());
        EXPECT_TRUE(links == std::vector<int>({2, 3}) || links == std::vector<int>({1, 4}));
        EXPECT_EQ(zrContours(t.z).size(), 1u);
        const double both = 2 * (10000.0 + std::fabs(polygonArea2(b, {0, b.count() - 1})) / 2);
        EXPECT_NEAR(totalArea2(t.z), both, 1);
    }

    // A square inside a filled square: dropped by the union, kept with the
    // enclosing square as its reference by the intersection.
    HlResult in = hlCombine(hlSquare(40, 40, 20), hlSquare(0, 0, 100), 3);
    ASSERT_EQ(in.status, 0);
    EXPECT_EQ(w.NOUT, 1);
    EXPECT_EQ(w.REND[1], 2);
    EXPECT_NEAR(totalArea2(in.z), 20000, 1);
    in = hlCombine(hlSquare(40, 40, 20), hlSquare(0, 0, 100), 0);
    ASSERT_EQ(in.status, 0);
    EXPECT_EQ(w.NOUT, 1);
    EXPECT_EQ(w.REND[1], 1);
    EXPECT_EQ(w.CREF[1], 2);
    EXPECT_NEAR(totalArea2(in.z), 800, 1);
    // Inside a hole of the other operand: the union keeps it.
    const ZrOutline ring = hlConcat({hlSquare(0, 0, 100), hlSquare(20, 20, 60, false)});
    in = hlCombine(hlSquare(40, 40, 20), ring, 3);
    ASSERT_EQ(in.status, 0);
    EXPECT_EQ(w.CREF[1], 3);
    EXPECT_EQ(w.NOUT, 3);
    EXPECT_NEAR(totalArea2(in.z), 2 * (10000 - 3600 + 400), 1);
    // The writing order: outer contour first, then its hole, the island
    // inside the hole before them.
    EXPECT_EQ(w.ROUT[1], 1);
    EXPECT_EQ(w.ROUT[2], 2);
    EXPECT_EQ(w.ROUT[3], 3);
}

// Curve points of an arc piece between two cut points: none for a chord
// of 40, the arc's middle for 120, two points 50 from the ends for 300;
// every written coordinate a whole number.
TEST(HlCombine, CurvePointsOfArcPieces)
{
    struct Case {
        double chord;
        int curvePoints;
    } cases[] = {{40, 0}, {120, 1}, {300, 2}};
    const double pi = 3.14159265358979323846;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chord);
        // The chord spans a third of one arc of the circle's biarcs, the
        // arc's middle at the top.
        const double R = c.chord / (2 * std::sin(2 * pi / 180));
        const double a0 = (90 - 5.625) * pi / 180;
        const ZrOutline circle = ZrOutline().circle(0, 0, R, 16, true, a0);
        const double sag = R - std::sqrt(R * R - c.chord * c.chord / 4);
        const double y = R - sag;
        const ZrOutline cap = ZrOutline().polygon({{-R, y}, {R, y}, {R, R + 100}, {-R, R + 100}});
        const HlResult r = hlCombine(circle, cap, 0);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(countType(r.z, 14), c.curvePoints);
        EXPECT_EQ(countType(r.z, 12), 1);
        EXPECT_TRUE(integral(r.z));
        for (int i = 0; i < r.z.count(); ++i) {
            const double d = std::hypot(r.z.x[size_t(i)], r.z.y[size_t(i)]);
            if (r.z.types[size_t(i)] == 14)
                EXPECT_NEAR(d, R, 1.5);
        }
        // Two curve points lie 50 (chord) from their ends of the arc.
        for (int i = 0; i < r.z.count() && c.curvePoints == 2; ++i) {
            if (r.z.types[size_t(i)] != 14)
                continue;
            double nearest = 1e9;
            for (int j = 0; j < r.z.count(); ++j)
                if (r.z.types[size_t(j)] != 14)
                    nearest = std::min(nearest, (double)std::hypot(r.z.x[size_t(i)] - r.z.x[size_t(j)],
                                                           r.z.y[size_t(i)] - r.z.y[size_t(j)]));
            EXPECT_NEAR(nearest, 50, 1.5);
        }
    }
}

namespace {

// A combination into arrays filled with a sentinel; true when a failed
// combination left them, the count and the frame as they were.
struct Guarded {
    int status = -1, count = -7;
    std::vector<int16_t> t;
    std::vector<float> x, y;
    float frame[6] = {1, 2, 3, 4, 5, 6};
    bool untouched() const
    {
        const bool arrays = std::all_of(t.begin(), t.end(), [](int16_t v) { return v == 99; })
                            && std::all_of(x.begin(), x.end(), [](float v) { return v == -3; });
        return arrays && count == -7 && frame[0] == 1 && frame[5] == 6;
    }
};

Guarded guardedCombine(const ZrOutline &a, const ZrOutline &b, int mode, int capacity)
{
    hlLoad(a, b);
    HlWork &w = hl_work();
    w.BOOLMODE = mode;
    w.PERIOD = 1;
    Guarded g;
    g.t.assign(size_t(kHlPoints), 99);
    g.x.assign(size_t(kHlPoints), -3);
    g.y.assign(size_t(kHlPoints), -3);
    const int placement = 0, post = 1;
    const float gap = 0;
    float advance = 0;
    hl_combine(&placement, &post, &gap, &capacity, &g.count, g.frame, g.t.data(), g.x.data(),
               g.y.data(), &advance, &g.status);
    return g;
}

// A comb of n teeth whose tips cross the line y = 0.
ZrOutline comb(int n)
{
    ZrOutline z;
    z.add(12, 0, -100);
    for (int k = 0; k < n; ++k) {
        z.add(13, k * 20.0 + 5, 50);
        z.add(13, k * 20.0 + 10, -100);
    }
    z.add(13, n * 20.0, -200);
    z.add(13, 0, -200);
    return z.add(13, 0, -100);
}

} // namespace

// Outlines a combination must take without a crash or a hang: a status,
// and for status 0 a sound result.
TEST(HlCombine, BadInputEndsWithAStatus)
{
    const ZrOutline sq = hlSquare(0, 0, 100), circle = ZrOutline().circle(50, 50, 60, 8);
    const ZrOutline spike =
        ZrOutline().polygon({{50, 50}, {150, 50}, {150, 80}, {300, 80}, {150, 80}, {150, 150}, {50, 150}});
    struct Case {
        const char *name;
        ZrOutline a, b;
        double unionArea2; // 0: only a status is asked for
    } cases[] = {
        {"identical squares", sq, sq, 20000},
        {"identical circles", circle, circle, 0},
        {"a square and its reverse", sq, hlSquare(0, 0, 100, false), 0},
        {"shared edge", sq, hlSquare(100, 0, 100), 40000},
        {"shared corner", sq, hlSquare(100, 100, 100), 40000},
        {"edge along a part", sq, hlSquare(100, 20, 50), 25000},
        {"inner shared edge", sq, hlSquare(0, 0, 50), 20000},
        {"a spike", spike, sq, 0},
        {"spike against a spike", spike, spike, 0},
        {"degenerate sliver", ZrOutline().polygon({{0, 0}, {100, 0.01}, {200, 0}}), sq, 0},
        {"empty first", ZrOutline(), sq, 20000},
        {"both empty", ZrOutline(), ZrOutline(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE(mode);
            const HlResult r = hlCombine(c.a, c.b, mode);
            EXPECT_TRUE(r.status == 0 || r.status == 1);
            if (r.status == 0 && mode == 3 && c.unionArea2 > 0)
                EXPECT_NEAR(std::fabs(totalArea2(r.z)), c.unionArea2, 1);
        }
    }
    // Huge coordinates: sound up to the core's limit, refused beyond it
    // with the input as it was; never a point outside int range.
    struct Huge {
        double size;
        int status;
    } huge[] = {{1e5, 0}, {4e5, 0}, {2e6, 1}, {1e15, 1}, {3e38, 1}};
    for (const Huge &h : huge) {
        SCOPED_TRACE(h.size);
        const double s = h.size;
        const ZrOutline a = hlSquare(0, 0, s), b = hlSquare(s / 2, s / 4, s);
        for (int mode = 0; mode <= 3; ++mode) {
            const HlResult r = hlCombine(a, b, mode);
            EXPECT_EQ(r.status, h.status) << mode;
            if (r.status == 0 && mode == 3)
                EXPECT_NEAR(std::fabs(totalArea2(r.z)) / (s * s), 2 * 1.625, 1e-4);
        }
        ZrOutline z = hlConcat({a, b});
        const ZrOutline before = z;
        EXPECT_EQ(hlHiddenLines(z), h.status);
        if (h.status != 0) {
            EXPECT_EQ(z.x, before.x);
            EXPECT_EQ(z.types, before.types);
        }
    }
    // Coinciding squares: each is the other's; the union keeps one.
    ASSERT_EQ(hlCombine(sq, sq, 3).status, 0);
    EXPECT_EQ(hl_work().NOUT, 1);
    EXPECT_EQ(hl_work().CLINKS[1], -1);
    EXPECT_EQ(hl_work().CREF[1], 2);
}

// Every full table and a result that does not fit end with status 1 and
// leave the caller's arrays, count and frame as they were.
TEST(HlCombine, FullTablesLeaveTheCallerAlone)
{
    const ZrOutline band = ZrOutline().polygon({{-50, -10}, {30000, -10}, {30000, 10}, {-50, 10}});
    // Each tooth crosses the band twice: 3 records per crossing.
    Guarded g = guardedCombine(comb(100), band, 3, kHlPoints);
    EXPECT_EQ(g.status, 0);
    EXPECT_FALSE(g.untouched());
    g = guardedCombine(comb(400), band, 3, kHlPoints);
    EXPECT_EQ(g.status, 1);
    EXPECT_EQ(hl_work().NCUT, kHlCuts);
    EXPECT_TRUE(g.untouched());

    // A capacity one point short of the result.
    const HlResult fits = hlCombine(hlSquare(0, 0, 100), hlSquare(50, 50, 100), 3);
    ASSERT_EQ(fits.status, 0);
    g = guardedCombine(hlSquare(0, 0, 100), hlSquare(50, 50, 100), 3, fits.z.count() - 1);
    EXPECT_EQ(g.status, 1);
    EXPECT_TRUE(g.untouched());
    g = guardedCombine(hlSquare(0, 0, 100), hlSquare(50, 50, 100), 3, fits.z.count());
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(g.count, fits.z.count());
}

// Output contours whose nesting the writing order cannot follow are still
// written, each once, after the ones it placed.
TEST(HlCombine, UnplacedOutputContoursAreWritten)
{
    hlSetSquares({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{300, 0}, {400, 0}, {400, 100}, {300, 100}},
                  {{600, 0}, {700, 0}, {700, 100}, {600, 100}}},
                 {});
    HlWork &w = hl_work();
    hl_boxes();
    w.NRC = 0;
    w.NOUT = 3;
    for (int k = 1; k <= 3; ++k) {
        w.REND[k] = k;
        w.CREF[k] = 0;
    }
    // Contours 1 and 2 name each other as their parent: neither is top
    // level, so no family reaches them.
    w.CPARENT[1] = 2;
    w.CPARENT[2] = 1;
    w.CPARENT[3] = 0;
    hl_result_boxes();
    int st = -1;
    hl_output_order(&st);
    ASSERT_EQ(st, 0);
    std::vector<int> order(w.ROUT + 1, w.ROUT + 4);
    EXPECT_EQ(order, std::vector<int>({3, 1, 2}));
}

// Random small polygons on a coarse grid, so that vertices, edges and
// crossings coincide often: every combination ends with a status, and a
// result of status 0 holds whole closed contours.
TEST(HlCombine, RandomGridPolygonsEndWithAStatus)
{
    unsigned seed = 12345;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % 7);
    };
    auto polygon = [&](int n) {
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < n; ++i)
            p.push_back({next() * 100.0, next() * 100.0});
        return ZrOutline().polygon(p);
    };
    int ok = 0;
    for (int round = 0; round < 150; ++round) {
        const ZrOutline a = polygon(3 + round % 5), b = polygon(3 + (round / 5) % 5);
        const HlResult r = hlCombine(a, b, round % 4);
        ASSERT_TRUE(r.status == 0 || r.status == 1) << round;
        if (r.status != 0)
            continue;
        ++ok;
        for (auto c : zrContours(r.z)) {
            EXPECT_EQ(r.z.types[size_t(c.first)], 12);
            EXPECT_EQ(r.z.x[size_t(c.first)], r.z.x[size_t(c.second)]) << round;
            EXPECT_EQ(r.z.y[size_t(c.first)], r.z.y[size_t(c.second)]) << round;
        }
    }
    EXPECT_GT(ok, 75);
}

namespace {

// The area that the non-zero rule fills, counted over 100-unit cells (exact
// for outlines of straight pieces on a 100-unit grid).
double nonzeroArea(const ZrOutline &z, double x0, double y0, double x1, double y1)
{
    const auto contours = zrContours(z);
    double area = 0;
    for (double y = y0 + 50; y < y1; y += 100)
        for (double x = x0 + 50; x < x1; x += 100) {
            int wind = 0;
            for (auto c : contours)
                for (int i = c.first; i < c.second; ++i) {
                    const double ax = z.x[size_t(i)], ay = z.y[size_t(i)];
                    const double bx = z.x[size_t(i + 1)], by = z.y[size_t(i + 1)];
                    const double side = (bx - ax) * (y - ay) - (x - ax) * (by - ay);
                    if (ay <= y && y < by && side > 0)
                        ++wind;
                    else if (by <= y && y < ay && side < 0)
                        --wind;
                }
            area += wind != 0 ? 10000 : 0;
        }
    return area;
}

} // namespace

// A contour that crosses itself four times (a loop, a stem and an arm over
// one another; the square where the stem and the arm cross is covered
// twice) merged with a bar that crosses it. Where the bar's edges cross it
// only between singly covered parts, every crossing switches between the
// boundaries and the union comes out whole; where they cross into the
// doubly covered square, a crossing switches nothing, the links do not form
// closed loops, and Hidden Lines fails and leaves the outline as it was.
TEST(HlCombine, SelfCrossingContourCrossedByAnother)
{
    struct Case {
        double left, right;
        int status;
        double area;
    } cases[] = {
        {3000, 4000, 0, 26000000},   // across the arm
        {-1800, -1200, 0, 20000000}, // across the loop
        {-500, -200, 0, 17300000},   // across the loop and its hole
        {100, 900, 1, 0},         // across the doubly covered square
        {200, 500, 1, 0},
    };
    const ZrOutline loop = ZrOutline().polygon({{6000, 0}, {-2000, 0}, {-2000, 3000}, {1000, 3000},
                                                {1000, -1000}, {0, -1000}, {0, 2000}, {-1000, 2000},
                                                {-1000, 1000}, {6000, 1000}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left);
        // Turning as the loop does, so that the input's non-zero fill is
        // the union.
        const ZrOutline in = hlConcat(
            {loop, ZrOutline().polygon({{c.left, -5000}, {c.left, 8000}, {c.right, 8000}, {c.right, -5000}})});
        ZrOutline z = in;
        ASSERT_EQ(hlHiddenLines(z), c.status);
        if (c.status != 0) {
            EXPECT_EQ(z.types, in.types);
            EXPECT_EQ(z.x, in.x);
            EXPECT_EQ(z.y, in.y);
            continue;
        }
        EXPECT_EQ(nonzeroArea(in, -2500, -5500, 6500, 8500), c.area);
        EXPECT_EQ(nonzeroArea(z, -2500, -5500, 6500, 8500), c.area);
    }
}
