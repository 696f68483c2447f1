// Polygons of BE outlines, nesting tables, containment against GEOS
// (python3-shapely) and extent relations.
#include "contournesting.h"

#include "curvefixtures.h"
#include "hlfixtures.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace {

// A BE circle of four cubics about (cx, cy), counter-clockwise unless told.
void addCircle(CurveRun &r, double cx, double cy, double radius, bool clockwise = false)
{
    const double k = 0.5522847498 * radius, s = clockwise ? -1 : 1;
    const double pts[13][2] = {{radius, 0},  {radius, k * s},  {k, radius * s},  {0, radius * s},
                               {-k, radius * s}, {-radius, k * s}, {-radius, 0},
                               {-radius, -k * s}, {-k, -radius * s}, {0, -radius * s},
                               {k, -radius * s}, {radius, -k * s}, {radius, 0}};
    for (int i = 0; i < 13; ++i)
        r.add(i == 0 ? 12 : i % 3 == 0 ? 15 : 14, cx + pts[i][0], cy + pts[i][1]);
}

void addBox(CurveRun &r, double x0, double y0, double x1, double y1)
{
    r.add(12, x0, y0).add(13, x1, y0).add(13, x1, y1).add(13, x0, y1).add(13, x0, y0);
}

struct Table {
    std::vector<int16_t> words;
    int contours() const { return rwbContourTotal(words.data()); }
    int nesting(int c) const { return words[size_t(2 + 6 * (c - 1) + 3)]; }
    int sense(int c) const { return words[size_t(2 + 6 * (c - 1) + 2)]; }
};

Table tableOf(const CurveRun &r, int capacity = 200, int *status = nullptr)
{
    Table t;
    t.words.assign(size_t(capacity), 0);
    const int n = r.count();
    int s = -1;
    nestingtable(r.types.data(), r.x.data(), r.y.data(), &n, t.words.data(), &capacity, &s);
    if (status)
        *status = s;
    return t;
}

// A NaN at a random point but a contour's first, which seeds its box;
// firsts holds the one-based first points.
int putNan(CurveRun &r, const std::vector<int> &firsts, std::mt19937 &rng, std::uniform_int_distribution<int> &pick)
{
    int p = 0;
    do
        p = std::uniform_int_distribution<int>(1, r.count() - 1)(rng);
    while (std::find(firsts.begin(), firsts.end(), p + 1) != firsts.end());
    (pick(rng) < 5 ? r.x : r.y)[size_t(p)] = std::nanf("");
    return 1;
}

// The box entries nestcount reads, from the contours' first points (firsts
// ends with one past the last point).
std::vector<int16_t> boxEntries(const CurveRun &r, const std::vector<int> &firsts)
{
    const int contours = int(firsts.size()) - 1;
    std::vector<int16_t> boxes(size_t(2 + 6 * contours), 0);
    for (int c = 1; c <= contours; ++c) {
        const int f = firsts[size_t(c - 1)], l = firsts[size_t(c)] - 1;
        float b[4] = {r.x[size_t(f - 1)], r.x[size_t(f - 1)], r.y[size_t(f - 1)], r.y[size_t(f - 1)]};
        for (int p = f; p <= l; ++p) {
            b[0] = std::min(b[0], r.x[size_t(p - 1)]);
            b[1] = std::max(b[1], r.x[size_t(p - 1)]);
            b[2] = std::min(b[2], r.y[size_t(p - 1)]);
            b[3] = std::max(b[3], r.y[size_t(p - 1)]);
        }
        const bool closed = r.x[size_t(f - 1)] == r.x[size_t(l - 1)] && r.y[size_t(f - 1)] == r.y[size_t(l - 1)];
        int16_t *e = boxes.data() + 2 + 6 * (c - 1);
        e[0] = int16_t(l - f + 1);
        e[1] = int16_t(b[0]), e[2] = int16_t(b[1]), e[3] = closed ? -1 : -2;
        e[4] = int16_t(b[2]), e[5] = int16_t(b[3]);
    }
    return boxes;
}

} // namespace

TEST(ContourNesting, FlattenAndDensify)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int, std::pair<float, float>>> points;
        int polygonPoints;
    } cases[] = {
        {"one cubic", {{12, {0, 0}}, {14, {0, 50}}, {14, {100, 50}}, {13, {100, 0}}}, 33},
        {"one control", {{12, {0, 0}}, {14, {50, 50}}, {13, {100, 0}}}, 2},
        {"three controls", {{12, {0, 0}}, {14, {0, 50}}, {14, {50, 80}}, {14, {100, 50}}, {13, {100, 0}}}, 2},
        {"controls ending the outline", {{12, {0, 0}}, {13, {10, 0}}, {14, {20, 5}}, {14, {30, 5}}}, 3},
    };
    for (const Case &c : cases) {
        CurveRun r;
        for (const auto &[type, p] : c.points)
            r.add(type, p.first, p.second);
        const int n = r.count(), capacity = 100;
        std::vector<float> px(100), py(100);
        int32_t last[4] = {0, 0, 0, 0};
        int contours = 0, status = -1;
        flattenbe(&n, r.types.data(), r.x.data(), r.y.data(), last, &contours, px.data(),
                  py.data(), &capacity, &status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(contours, 1) << c.what;
        EXPECT_EQ(last[0], c.polygonPoints) << c.what;
        EXPECT_EQ(px[size_t(last[0] - 1)], r.x.back()) << c.what;
        const int tight = c.polygonPoints - 1;
        flattenbe(&n, r.types.data(), r.x.data(), r.y.data(), last, &contours, px.data(),
                  py.data(), &tight, &status);
        EXPECT_EQ(status, 1) << c.what << ": one point short";
    }
    // The quarter-way sample of the cubic lies on it.
    CurveRun cubic;
    cubic.add(12, 0, 0).add(14, 0, 64).add(14, 64, 64).add(13, 64, 0);
    const int n = cubic.count(), capacity = 100;
    std::vector<float> px(100), py(100);
    int32_t last[1];
    int contours = 0, status = 0;
    flattenbe(&n, cubic.types.data(), cubic.x.data(), cubic.y.data(), last, &contours, px.data(),
              py.data(), &capacity, &status);
    EXPECT_NEAR(px[8], 64 * (3 * 0.75 * 0.25 * 0.25 + 0.25 * 0.25 * 0.25), 1e-3);
    EXPECT_NEAR(py[8], 64 * (3 * 0.75 * 0.75 * 0.25 + 3 * 0.75 * 0.25 * 0.25), 1e-3);
    // A cubic with room for all its chords and one cut short by the capacity
    // give the same points, bit for bit, as far as the short one goes.
    {
        CurveRun two;
        two.add(12, 3.7f, -1.25f).add(14, 10.1f, 77.3f).add(14, 91.9f, 60.2f).add(15, 99.3f, 0.6f);
        two.add(14, 80.5f, -40.25f).add(14, 20.3f, -33.3f).add(13, 3.7f, -1.25f);
        const int m = two.count();
        std::vector<float> ax(100), ay(100);
        int32_t al[1];
        int ac = 0, ast = -1;
        const int room = 100;
        flattenbe(&m, two.types.data(), two.x.data(), two.y.data(), al, &ac, ax.data(), ay.data(), &room, &ast);
        ASSERT_EQ(ast, 0);
        ASSERT_EQ(al[0], 65);
        for (int cap : {65, 64, 40, 33, 20}) {
            std::vector<float> bx(100, -1), by(100, -1);
            int32_t bl[1] = {0};
            int bc = 0, bst = -1;
            flattenbe(&m, two.types.data(), two.x.data(), two.y.data(), bl, &bc, bx.data(), by.data(), &cap, &bst);
            EXPECT_EQ(bst, cap < 65 ? 1 : 0) << cap;
            const size_t written = size_t(std::min(cap, 65));
            EXPECT_EQ(std::memcmp(ax.data(), bx.data(), written * sizeof(float)), 0) << cap;
            EXPECT_EQ(std::memcmp(ay.data(), by.data(), written * sizeof(float)), 0) << cap;
        }
    }

    struct Edge {
        float length;
        int pieces;
    } edges[] = {{3.5f, 4}, {0, 1}, {0.99f, 1}, {1, 2}, {10, 11}};
    for (const Edge &e : edges) {
        const float xin[2] = {5, 5 + e.length}, yin[2] = {7, 7};
        const int32_t lastin[1] = {2};
        int32_t lastout[1] = {0};
        std::vector<float> xo(64), yo(64);
        const int one = 1, cap = 64;
        int s = -1;
        densify(&one, lastin, xin, yin, lastout, xo.data(), yo.data(), &cap, &s);
        EXPECT_EQ(s, 0);
        // Two equal points make a closed contour, whose last point comes
        // once more.
        EXPECT_EQ(lastout[0], 1 + e.pieces + (e.length == 0)) << e.length;
        EXPECT_EQ(xo[size_t(lastout[0] - 1)], xin[1]) << e.length;
    }
    // A huge edge asks for more than the room there is: a status, not an
    // overrun.
    const float hx[2] = {0, 1.0e9f}, hy[2] = {0, 0};
    const int32_t hlast[1] = {2};
    int32_t hout[1] = {0};
    std::vector<float> xo(1000), yo(1000);
    const int one = 1, cap = 1000;
    int s = 0;
    densify(&one, hlast, hx, hy, hout, xo.data(), yo.data(), &cap, &s);
    EXPECT_EQ(s, 1);
}

TEST(ContourNesting, TablesWithNestingCounts)
{
    CurveRun o;
    addCircle(o, 5000, 5000, 3000);
    addCircle(o, 5000, 5000, 2000, true);
    addBox(o, 4500, 4500, 5500, 5500);
    o.add(12, 20000, 0).add(13, 21000, 0).add(13, 21000, 1000); // open, beyond 16-bit boxes
    const Table t = tableOf(o);
    ASSERT_EQ(t.contours(), 4);
    EXPECT_EQ(t.nesting(1), 0);
    EXPECT_EQ(t.nesting(2), 1);
    EXPECT_EQ(t.nesting(3), 2);
    EXPECT_EQ(t.nesting(4), 0) << "an open contour";
    EXPECT_EQ(t.sense(1), 1);
    EXPECT_EQ(t.sense(2), -1);
    EXPECT_EQ(t.sense(4), 0) << "no sense for an open contour";
    int sense, nesting, first, last, status;
    const int c3 = 3;
    zr4poi(t.words.data(), &c3, &sense, &nesting, &first, &last, &status);
    EXPECT_EQ(first, 27);
    EXPECT_EQ(last, 31);

    // A square inside an open contour's area is enclosed by nothing.
    CurveRun open;
    open.add(12, 0, 0).add(13, 1000, 0).add(13, 1000, 1000).add(13, 0, 1000);
    addBox(open, 400, 400, 600, 600);
    EXPECT_EQ(tableOf(open).nesting(2), 0);

    // Points before the first start are ignored; a one-point contour has no
    // sample to lie inside anything.
    CurveRun lead;
    lead.add(13, 1, 1).add(13, 2, 2);
    addBox(lead, 0, 0, 1000, 1000);
    lead.add(12, 500, 500);
    const Table tl = tableOf(lead);
    ASSERT_EQ(tl.contours(), 2);
    EXPECT_EQ(tl.nesting(2), 0);

    CurveRun none;
    none.add(13, 0, 0).add(13, 5, 5);
    EXPECT_EQ(tableOf(none).contours(), 0);
    CurveRun empty;
    EXPECT_EQ(tableOf(empty).contours(), 0);
    CurveRun single;
    single.add(13, 3, 4);
    const Table ts = tableOf(single);
    ASSERT_EQ(ts.contours(), 1);
    EXPECT_EQ(ts.words[2 + 1], 3) << "address of point 1";
    EXPECT_EQ(ts.words[2 + 5], 1);
    int full = -1;
    tableOf(o, 2 + 6 * 3, &full);
    EXPECT_EQ(full, 17);
}

TEST(ContourNesting, AContourInTheTipOfASpikeIsInsideIt)
{
    // A 12-gon with one vertex drawn out into a spike, a small triangle in
    // the spike's tip, beyond every other point of the 12-gon: its first
    // sample lies outside the box of the rest, so the spike's point must be
    // in the box that answers it without the winding test, wherever it lies
    // in the contour (the seed, the middle, the end) and whichever side of
    // the box it makes.
    const double pi = std::acos(-1.0);
    for (int spike = 0; spike < 12; ++spike) {
        CurveRun r;
        for (int k = 0; k <= 12; ++k) {
            const double a = 2 * pi * (k % 12) / 12, radius = k % 12 == spike ? 300 : 100;
            r.add(k == 0 ? 12 : 13, 1000 + radius * std::cos(a), 1000 + radius * std::sin(a));
        }
        const double a = 2 * pi * spike / 12, c = std::cos(a), s = std::sin(a);
        const double tx = 1000 + 250 * c - 1 * s, ty = 1000 + 250 * s + 1 * c;
        r.add(12, tx, ty).add(13, tx + 3 * c, ty + 3 * s).add(13, tx - 3 * s, ty + 3 * c).add(13, tx, ty);
        const Table t = tableOf(r);
        ASSERT_EQ(t.contours(), 2) << "spike " << spike;
        EXPECT_EQ(t.nesting(2), 1) << "spike " << spike;
        EXPECT_EQ(t.nesting(1), 0) << "spike " << spike;
    }
}

TEST(ContourNesting, NestingCountsAgreeWithTheWindingTestOfEverySample)
{
    // Small polygons on a coarse grid, so that samples fall on the edges,
    // vertices and box sides of the others, some with a NaN coordinate:
    // the table's counts against nestcount over the same box entries, which
    // asks the winding test of every sample. A sample outside a contour's
    // box is answered without that test only where the test says outside.
    std::mt19937 rng(85);
    // The first contour a rough square, the others mostly within its range.
    std::uniform_int_distribution<int> corner(0, 3), narrow(2, 14), contoursOf(2, 4), pointsOf(3, 6), pick(0, 9);
    const int square[4][2] = {{0, 0}, {13, 0}, {13, 13}, {0, 13}};
    int nested = 0, withNan = 0;
    for (int round = 0; round < 4000; ++round) {
        CurveRun r;
        const int contours = contoursOf(rng);
        std::vector<int> firsts;
        for (int c = 0; c < contours; ++c) {
            firsts.push_back(r.count() + 1);
            const int m = c == 0 ? 4 : pointsOf(rng);
            // One draw a declaration: a call's arguments are drawn in an order the compiler chooses.
            for (int k = 0; k < m; ++k) {
                const int x = c == 0 ? square[k][0] + corner(rng) : narrow(rng);
                const int y = c == 0 ? square[k][1] + corner(rng) : narrow(rng);
                r.add(k == 0 ? 12 : 13, x, y);
            }
            r.add(13, r.x[size_t(firsts.back() - 1)], r.y[size_t(firsts.back() - 1)]);
        }
        // A NaN anywhere but a contour's first point, which seeds its box.
        if (pick(rng) < 3)
            withNan += putNan(r, firsts, rng, pick);
        firsts.push_back(r.count() + 1);
        const std::vector<int16_t> boxes = boxEntries(r, firsts);
        std::vector<int16_t> expected(static_cast<size_t>(contours));
        const int offset = 0;
        nestcount(r.x.data(), r.y.data(), &offset, boxes.data(), &contours, expected.data());
        const Table t = tableOf(r);
        ASSERT_EQ(t.contours(), contours);
        for (int c = 1; c <= contours; ++c) {
            EXPECT_EQ(t.nesting(c), expected[size_t(c - 1)]) << "round " << round << " contour " << c;
            nested += expected[size_t(c - 1)] > 0;
        }
    }
    EXPECT_GT(nested, 500) << "too few nested contours to show anything";
    EXPECT_GT(withNan, 500);
}

TEST(ContourNesting, NestingCountsOfLongPolygonsAgreeWithThePlainWindingTest)
{
    // Polygons of many edges on a coarse grid: many bands, edges spanning
    // many of them, vertices and samples on band boundaries and on the
    // rays of others, a NaN now and then. nestcount files each polygon's
    // edges in bands; here every sample asks windcount over the whole
    // polygon, with the same samples and box entries.
    std::mt19937 rng(851);
    std::uniform_int_distribution<int> grid(0, 40), inner(8, 32), pointsOf(20, 150), contoursOf(2, 4), pick(0, 9);
    int nested = 0, withNan = 0;
    for (int round = 0; round < 600; ++round) {
        CurveRun r;
        const int contours = contoursOf(rng);
        std::vector<int> firsts;
        for (int c = 0; c < contours; ++c) {
            firsts.push_back(r.count() + 1);
            const int m = pointsOf(rng);
            for (int k = 0; k < m; ++k) {
                // The first contour walks round the grid's rim, long edges
                // among short ones; the others wander inside.
                float px = 0, py = 0;
                if (c == 0) {
                    const int side = 4 * k / m, along = grid(rng);
                    px = float(side == 0 ? along : side == 1 ? 40 : side == 2 ? 40 - along : 0);
                    py = float(side == 0 ? 0 : side == 1 ? along : side == 2 ? 40 : 40 - along);
                    if (pick(rng) < 3)
                        px = float(std::clamp(int(px) + (pick(rng) - 4), 0, 40));
                } else {
                    px = float(inner(rng));
                    py = float(inner(rng));
                }
                r.add(k == 0 ? 12 : 13, px, py);
            }
            r.add(13, r.x[size_t(firsts.back() - 1)], r.y[size_t(firsts.back() - 1)]);
        }
        if (pick(rng) < 2)
            withNan += putNan(r, firsts, rng, pick);
        firsts.push_back(r.count() + 1);
        const std::vector<int16_t> boxes = boxEntries(r, firsts);
        std::vector<int16_t> counts(static_cast<size_t>(contours), -1);
        const int offset = 0;
        nestcount(r.x.data(), r.y.data(), &offset, boxes.data(), &contours, counts.data());
        // The table makes its own boxes, and answers first samples outside
        // them without the winding test.
        const Table t = tableOf(r);
        ASSERT_EQ(t.contours(), contours);
        for (int c = 1; c <= contours; ++c) {
            const int16_t *ec = boxes.data() + 2 + 6 * (c - 1);
            const int cf = firsts[size_t(c - 1)], m = ec[0] - 1, k = std::min(m, 200);
            int expected = 0;
            for (int d = 1; d <= contours && ec[3] == -1 && k >= 1; ++d) {
                const int16_t *ed = boxes.data() + 2 + 6 * (d - 1);
                if (d == c || ed[3] != -1 || ec[2] < ed[1] || ed[2] < ec[1] || ec[5] < ed[4] || ed[5] < ec[4])
                    continue;
                const int df = firsts[size_t(d - 1)], dl = firsts[size_t(d)] - 1;
                bool inside = true;
                for (int i = 0; i < k && inside; ++i) {
                    const int p = cf + int(std::lround(double(i) * m / k));
                    int wind = 0;
                    windcount(r.x.data(), r.y.data(), &df, &dl, &r.x[size_t(p - 1)], &r.y[size_t(p - 1)], &wind);
                    inside = wind == -1;
                }
                expected += inside;
            }
            EXPECT_EQ(counts[size_t(c - 1)], expected) << "round " << round << " contour " << c;
            EXPECT_EQ(t.nesting(c), expected) << "round " << round << " contour " << c << " of the table";
            nested += expected > 0;
        }
    }
    EXPECT_GT(nested, 150) << "too few nested contours to show anything";
    EXPECT_GT(withNan, 60);
}

TEST(ContourNesting, ContainmentAgreesWithGeos)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> centre(2000, 12000), radius(300, 4000);
    std::ostringstream input;
    std::vector<int> ours;
    for (int k = 0; k < 60; ++k) {
        CurveRun r;
        const double ax = centre(random), ay = centre(random), ar = radius(random);
        double bx = centre(random), by = centre(random), br = radius(random);
        if (k % 3 == 0)
            bx = ax + 0.3 * ar, by = ay - 0.2 * ar, br = 0.5 * ar; // mostly inside
        addCircle(r, ax, ay, ar);
        if (k % 4 == 1)
            addBox(r, bx - br, by - br, bx + br, by + br);
        else
            addCircle(r, bx, by, br, k % 2 == 0);
        const int fa = 1, la = 13, fb = 14, lb = r.count();
        int inside = -1;
        contourinside(&fa, &la, &fb, &lb, r.types.data(), r.x.data(), r.y.data(), &inside);
        ours.push_back(inside);
        // Both contours as GEOS sees them: the circles densely sampled.
        auto emit = [&](int f, int l) {
            for (int p = f; p < l; ++p) {
                if (r.types[size_t(p)] == 14) {
                    for (int s = 1; s <= 64; ++s) {
                        const double t = s / 64.0, u = 1 - t;
                        const double x = u * u * u * r.X(p) + 3 * u * u * t * r.X(p + 1) +
                                         3 * u * t * t * r.X(p + 2) + t * t * t * r.X(p + 3);
                        const double y = u * u * u * r.Y(p) + 3 * u * u * t * r.Y(p + 1) +
                                         3 * u * t * t * r.Y(p + 2) + t * t * t * r.Y(p + 3);
                        input << x << ',' << y << ' ';
                    }
                    p += 2;
                } else {
                    input << r.X(p + 1) << ',' << r.Y(p + 1) << ' ';
                }
            }
            input << r.X(f) << ',' << r.Y(f) << ';';
        };
        emit(fa, la);
        emit(fb, lb);
        input << '\n';
    }
    const std::string out = shapelyRun(
        "import sys\n"
        "from shapely.geometry import Polygon\n"
        "for line in sys.stdin:\n"
        "    parts = [p for p in line.strip().split(\";\") if p]\n"
        "    polys = [Polygon([tuple(map(float, q.split(\",\"))) for q in p.split()]) for p in parts]\n"
        "    print(1 if polys[0].contains(polys[1]) else 0)\n",
        input.str());
    ASSERT_FALSE(out.empty()) << "python3-shapely is needed (scripts/setup.sh)";
    std::istringstream lines(out);
    int geos = 0, k = 0, insides = 0;
    while (lines >> geos) {
        ASSERT_LT(k, int(ours.size()));
        EXPECT_EQ(ours[size_t(k)], geos) << "pair " << k;
        insides += geos;
        ++k;
    }
    EXPECT_EQ(k, int(ours.size()));
    EXPECT_GT(insides, 10) << "the sample holds enough contained pairs";

    // Contours that share their first point are never inside each other.
    CurveRun r;
    addCircle(r, 5000, 5000, 3000);
    addCircle(r, 5000, 5000, 1000);
    const int f = 1, l = 13, f2 = 14, l2 = 26;
    int inside = -1;
    contourinside(&f, &l, &f2, &l2, r.types.data(), r.x.data(), r.y.data(), &inside);
    EXPECT_EQ(inside, 1);
    contourinside(&f, &l, &f, &l2, r.types.data(), r.x.data(), r.y.data(), &inside);
    EXPECT_EQ(inside, 0);
    r.add(12, 5000, 5000);
    const int lone = r.count();
    contourinside(&f, &l, &lone, &lone, r.types.data(), r.x.data(), r.y.data(), &inside);
    EXPECT_EQ(inside, 0) << "a single point lies inside nothing";

    // A range that holds more than one contour is not a contour: nothing
    // lies inside it and it lies inside nothing (its polygon would have
    // more contours than the test has room for).
    CurveRun three;
    addCircle(three, 5000, 5000, 3000);
    addCircle(three, 5000, 5000, 1000);
    addCircle(three, 5500, 5000, 200);
    const int a1 = 1, a2 = 13, b1 = 14, b2 = 26, c1 = 27, c2 = three.count();
    contourinside(&a1, &a2, &b1, &b2, three.types.data(), three.x.data(), three.y.data(), &inside);
    EXPECT_EQ(inside, 1);
    contourinside(&a1, &a2, &b1, &c2, three.types.data(), three.x.data(), three.y.data(), &inside);
    EXPECT_EQ(inside, 0);
    contourinside(&a1, &a2, &c1, &c2, three.types.data(), three.x.data(), three.y.data(), &inside);
    EXPECT_EQ(inside, 1);
    contourinside(&a1, &b2, &c1, &c2, three.types.data(), three.x.data(), three.y.data(), &inside);
    EXPECT_EQ(inside, 0);
}

TEST(ContourNesting, ContainmentAskedAgainFollowsThePoints)
{
    // The same contours asked about again, at other places in the arrays, in
    // the other role, or with a point moved since: each answer is the one
    // for the points as they are now.
    struct Case {
        const char *what;
        bool padded;   // a box before both contours
        double poke;   // x of the inner circle's leftmost point, 0 as drawn
        bool swapped;  // the inner circle asked to hold the outer one
        int expected;
    };
    const Case cases[] = {
        {"inside", false, 0, false, 1},
        {"the same pair further on", true, 0, false, 1},
        {"a point pulled out of the outer circle", false, 3500, false, 0},
        {"the pulled point back", true, 0, false, 1},
        {"roles swapped", false, 0, true, 0},
        {"asked once more", false, 0, false, 1},
    };
    for (const Case &c : cases) {
        CurveRun r;
        if (c.padded)
            addBox(r, 100, 100, 200, 200);
        const int before = r.count();
        addCircle(r, 5000, 5000, 1000);
        addCircle(r, 5000, 5000, 300);
        if (c.poke != 0)
            r.x[size_t(before + 13 + 6)] = float(c.poke);
        int fo = before + 1, lo = before + 13, fi = before + 14, li = before + 26;
        if (c.swapped) {
            std::swap(fo, fi);
            std::swap(lo, li);
        }
        int inside = -1;
        contourinside(&fo, &lo, &fi, &li, r.types.data(), r.x.data(), r.y.data(), &inside);
        EXPECT_EQ(inside, c.expected) << c.what;
    }
}

TEST(ContourNesting, OneOuterContourAskedAboutManyInTurn)
{
    // One outer circle asked about one inner circle after another, as the
    // contour pairing asks; in between the scale changes with an inner
    // circle beyond the outer's box, and the outer moves down with the
    // largest of its extents kept. Each inner circle is new, so each answer
    // is worked out afresh.
    struct Case {
        const char *what;
        double outerY;                  // the outer circle about (5000, outerY), radius 1000
        double innerX, innerY, innerR;  // the inner circle
        int expected;
    };
    const Case cases[] = {
        {"inside", 5000, 5100, 5000, 300, 1},
        {"another inside", 5000, 5000, 5000, 200, 1},
        {"first point outside", 5000, 5900, 5000, 300, 0},
        {"first point inside, the rest not", 5000, 4300, 5000, 600, 0},
        {"beyond the outer's box", 5000, 5000, 5000, 3000, 0},
        {"inside at the first scale again", 5000, 5050, 5000, 250, 1},
        {"the outer moved off its top", 4400, 5000, 5300, 150, 0},
        {"inside the moved outer only", 4400, 5000, 3700, 250, 1},
    };
    for (const Case &c : cases) {
        CurveRun r;
        addCircle(r, 5000, c.outerY, 1000);
        addCircle(r, c.innerX, c.innerY, c.innerR);
        const int fo = 1, lo = 13, fi = 14, li = 26;
        int inside = -1;
        contourinside(&fo, &lo, &fi, &li, r.types.data(), r.x.data(), r.y.data(), &inside);
        EXPECT_EQ(inside, c.expected) << c.what;
    }
}

TEST(ContourNesting, ExtentRelations)
{
    struct Case {
        float a0, a1, b0, b1;
        int code;
    } cases[] = {{0, 100, 0, 100, 0},   {10, 110, 0, 100, 1}, {0, 100, 10, 110, 2},
                 {0, 100, 10, 90, 3},   {10, 90, 0, 100, 3},  {200, 300, 0, 100, 5},
                 {0, 100, 200, 300, 6}, {0, 100, 0, 90, 1},   {0, 90, 0, 100, 2}};
    for (const Case &c : cases) {
        CurveRun r;
        addBox(r, c.a0, 1000 + c.a0, c.a1, 1000 + c.a1);
        addBox(r, c.b0, 1000 + c.b0, c.b1, 1000 + c.b1);
        const Table t = tableOf(r);
        const int a = 1, b = 2;
        int vertical = -1, horizontal = -1;
        extentrelation(&a, &b, t.words.data(), r.types.data(), r.x.data(), r.y.data(), &vertical,
                       &horizontal);
        EXPECT_EQ(vertical, c.code) << c.a0 << ".." << c.a1 << " against " << c.b0 << ".." << c.b1;
        EXPECT_EQ(horizontal, c.code);
    }
}
