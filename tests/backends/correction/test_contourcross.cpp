// Crossings between and within contours, against GEOS (python3-shapely) for
// straight contours and against the circles' own crossings for curved ones;
// the collinear clean-up before the self-overlap check.
#include "contourcross.h"

#include "collinear.h"
#include "curvefixtures.h"
#include "hlfixtures.h"
#include "rwbcontours.h"
#include "rwbdetail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

struct Outline {
    CurveRun r;
    std::vector<int16_t> table;
    int contours = 0;
    // Closed polygon contours of corner points.
    void polygon(const std::vector<std::pair<float, float>> &pts)
    {
        for (size_t k = 0; k < pts.size(); ++k)
            r.add(k == 0 ? 12 : 13, pts[k].first, pts[k].second);
        r.add(13, pts[0].first, pts[0].second);
    }
    // A circle of curve points with its exact tangents.
    void circle(float cx, float cy, float radius, int n)
    {
        const int start = r.count();
        for (int k = 0; k <= n; ++k) {
            const double a = 2 * kTestPi * k / n;
            r.add(k == 0 ? 12 : 14, cx + radius * std::cos(a), cy + radius * std::sin(a));
            r.tx.back() = float(-std::sin(a));
            r.ty.back() = float(std::cos(a));
        }
        (void)start;
    }
    void finish()
    {
        table.assign(size_t(2 + 6 * 64), 0);
        const int n = r.count(), capacity = int(table.size());
        int status = 0;
        fkhzr_(r.types.data(), r.x.data(), r.y.data(), &n, table.data(), &capacity, &status);
        contours = rwbContourTotal(table.data());
    }
};

struct Found {
    std::vector<int32_t> a, b;
    std::vector<float> x, y;
    int count = 0, status = 0;
    explicit Found(int capacity) : a(size_t(capacity)), b(size_t(capacity)), x(size_t(capacity)), y(size_t(capacity)) {}
};

Found between(Outline &o, int capacity = 1000)
{
    Found f(capacity);
    contourcross(o.r.types.data(), o.r.x.data(), o.r.y.data(), o.table.data(), o.r.tx.data(),
                 o.r.ty.data(), o.r.work.data(), &o.contours, f.a.data(), f.b.data(), f.x.data(),
                 f.y.data(), &capacity, &f.count, &f.status);
    return f;
}

Found within(Outline &o, int capacity = 1000)
{
    Found f(capacity);
    selfcross(o.r.types.data(), o.r.x.data(), o.r.y.data(), o.table.data(), o.r.tx.data(),
              o.r.ty.data(), o.r.work.data(), &o.contours, f.a.data(), f.b.data(), f.x.data(),
              f.y.data(), &capacity, &f.count, &f.status);
    return f;
}

} // namespace

TEST(ContourCross, PieceCheck)
{
    const float a1x = 0, a1y = 0, a2x = 100, a2y = 0, b1x = 50, b1y = -50, b2x = 50, b2y = 50;
    struct Case {
        float px, py;
        int status;
    } cases[] = {{50, 0, 0}, {100.05f, 0, 0}, {100.2f, 0, 1}, {-0.05f, 0, 0}, {-0.2f, 0, 1}};
    for (const Case &c : cases) {
        // The second piece runs along the first here, so that only the
        // first piece's ends decide.
        const float bx2 = 200;
        float ox = -1, oy = -1;
        int status = -1;
        const float tol = 0.1f, far = 5000;
        piececheck(&a1x, &a1y, &a2x, &a2y, &a1x, &a1y, &a2x, &a2y, &far, &far, &c.px, &c.py, &tol,
                   &ox, &oy, &status);
        EXPECT_EQ(status, c.status) << c.px;
        (void)b1x, (void)b1y, (void)b2x, (void)b2y, (void)bx2;
    }
    // Candidates a few units in the last place either side of the reach
    // (the chord plus the tolerance, by hypot) of random pieces: taken
    // exactly where they lie within it.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> coord(-3000, 3000), turn(0, 2 * float(kTestPi));
    int taken = 0, left = 0;
    for (int round = 0; round < 20000; ++round) {
        const float sx = std::round(coord(rng)), sy = std::round(coord(rng));
        const float ex = sx + std::round(coord(rng) / 10), ey = sy + std::round(coord(rng) / 10);
        const float tol = 0.1f;
        const double reach = std::hypot(double(ex - sx), double(ey - sy)) + tol;
        const double a = turn(rng);
        float px = float(sx + reach * std::cos(a)), py = float(sy + reach * std::sin(a));
        for (int step = int(rng() % 7) - 3; step != 0; step += step > 0 ? -1 : 1) {
            px = std::nextafter(px, step > 0 ? HUGE_VALF : -HUGE_VALF);
            py = std::nextafter(py, step > 0 ? HUGE_VALF : -HUGE_VALF);
        }
        const auto within = [&](float qx, float qy, float ax, float ay) {
            return double(qx - ax) * (qx - ax) + double(qy - ay) * (qy - ay) <= reach * reach;
        };
        const bool want = within(px, py, sx, sy) && within(px, py, ex, ey);
        const float far = 1e6f;
        float ox = 0, oy = 0;
        int status = -1;
        piececheck(&sx, &sy, &ex, &ey, &sx, &sy, &ex, &ey, &px, &py, &far, &far, &tol, &ox, &oy,
                   &status);
        EXPECT_EQ(status, want ? 0 : 1) << round;
        (want ? taken : left)++;
    }
    EXPECT_GT(taken, 1000);
    EXPECT_GT(left, 1000);
}

TEST(ContourCross, StraightContoursAgreeWithGeos)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> at(1000, 9000);
    std::ostringstream input;
    std::vector<std::vector<std::pair<float, float>>> ours;
    for (int k = 0; k < 25; ++k) {
        Outline o;
        std::vector<std::pair<float, float>> p1, p2;
        for (int i = 0; i < 5; ++i)
            p1.push_back({at(random), at(random)});
        for (int i = 0; i < 4; ++i)
            p2.push_back({at(random), at(random)});
        o.polygon(p1);
        o.polygon(p2);
        o.finish();
        const Found f = between(o);
        EXPECT_EQ(f.status, 0);
        std::vector<std::pair<float, float>> pts;
        for (int i = 0; i < f.count; ++i)
            pts.push_back({f.x[size_t(i)], f.y[size_t(i)]});
        ours.push_back(pts);
        for (const auto &p : {p1, p2}) {
            for (const auto &q : p)
                input << q.first << ',' << q.second << ' ';
            input << p[0].first << ',' << p[0].second << ';';
        }
        input << '\n';
    }
    const std::string out = shapelyRun(
        "import sys\n"
        "from shapely.geometry import LineString\n"
        "for line in sys.stdin:\n"
        "    parts = [p for p in line.strip().split(\";\") if p]\n"
        "    a, b = [LineString([tuple(map(float, q.split(\",\"))) for q in p.split()]) for p in parts]\n"
        "    g = a.intersection(b)\n"
        "    pts = [g] if g.geom_type == \"Point\" else list(getattr(g, \"geoms\", []))\n"
        "    print(len(pts), \" \".join(\"%f %f\" % (p.x, p.y) for p in pts if p.geom_type == \"Point\"))\n",
        input.str());
    ASSERT_FALSE(out.empty()) << "python3-shapely is needed (scripts/setup.sh)";
    std::istringstream lines(out);
    std::string line;
    size_t k = 0;
    int total = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(k, ours.size());
        std::istringstream fields(line);
        int n = 0;
        fields >> n;
        EXPECT_EQ(int(ours[k].size()), n) << "pair " << k;
        total += n;
        for (int i = 0; i < n; ++i) {
            float gx = 0, gy = 0;
            fields >> gx >> gy;
            const bool matched = std::any_of(ours[k].begin(), ours[k].end(), [&](auto p) {
                // Float crossings of nearly parallel sides move along them by a few hundredths.
                return std::fabs(p.first - gx) < 0.1f && std::fabs(p.second - gy) < 0.1f;
            });
            std::ostringstream mine;
            for (auto p : ours[k])
                mine << p.first << "," << p.second << " ";
            EXPECT_TRUE(matched) << "pair " << k << " crossing " << gx << "," << gy << " ours " << mine.str();
        }
        ++k;
    }
    EXPECT_EQ(k, ours.size());
    EXPECT_GT(total, 20);
}

TEST(ContourCross, CurvedContoursCrossWhereTheirCirclesDo)
{
    struct Case {
        float d;
        int crossings;
    } cases[] = {{3000, 2}, {1500, 2}, {4500, 0}, {500, 0}};
    for (const Case &c : cases) {
        Outline o;
        o.circle(5000, 5000, 2000, 24);
        o.circle(5000 + c.d, 5000, 1500, 24);
        o.finish();
        const Found f = between(o);
        ASSERT_EQ(f.count, c.crossings) << c.d;
        // The circles' own crossings.
        const double a = (c.d * c.d + 2000.0 * 2000 - 1500.0 * 1500) / (2 * c.d);
        const double h = std::sqrt(std::max(0.0, 2000.0 * 2000 - a * a));
        for (int i = 0; i < f.count; ++i) {
            EXPECT_NEAR(f.x[size_t(i)], 5000 + a, 3) << c.d;
            EXPECT_NEAR(std::fabs(f.y[size_t(i)] - 5000), h, 3) << c.d;
        }
    }
    // A straight box through a circle: four crossings.
    Outline o;
    o.circle(5000, 5000, 2000, 24);
    // Its sides meet the circle between the circle's points (a crossing
    // on a point is found by both segments that share it).
    o.polygon({{4100, 2000}, {5900, 2000}, {5900, 8000}, {4100, 8000}});
    o.finish();
    const Found f = between(o);
    EXPECT_EQ(f.count, 4);
    for (int i = 0; i < f.count; ++i)
        EXPECT_NEAR(std::hypot(f.x[size_t(i)] - 5000, f.y[size_t(i)] - 5000), 2000, 3);
}

TEST(ContourCross, SelfCrossingsAndFullLists)
{
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> pts;
        int crossings;
    } cases[] = {
        {"square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 0},
        {"figure eight", {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}, 1},
        {"star", {{500, 1000}, {800, 0}, {0, 650}, {1000, 650}, {200, 0}}, 5},
        // Segments on both sides of a doubled point touch there.
        {"a doubled corner", {{0, 0}, {1000, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 0},
        {"a corner doubled half a unit off", {{0, 0}, {1000, 0}, {1000.5f, 0.3f}, {1000, 1000}, {0, 1000}}, 0},
        // A contour that comes back through one of its corners touches
        // itself there; its last edge crosses two others in their middle.
        {"a loop through its own corner",
         {{0, 0}, {1000, 0}, {1000, 1000}, {500, 1000}, {1000, 0}, {1500, 500}, {0, 500}}, 2},
    };
    for (const Case &c : cases) {
        Outline o;
        o.polygon(c.pts);
        o.finish();
        const Found f = within(o);
        EXPECT_EQ(f.status, 0) << c.what;
        EXPECT_EQ(f.count, c.crossings) << c.what;
    }
    Outline star;
    star.polygon({{500, 1000}, {800, 0}, {0, 650}, {1000, 650}, {200, 0}});
    star.finish();
    const Found full = within(star, 3);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.count, 3) << "the crossings found so far are kept";

    // Boxes apart are never compared; a full list ends with -1.
    Outline apart;
    apart.polygon({{0, 0}, {100, 0}, {100, 100}});
    apart.polygon({{500, 500}, {600, 500}, {600, 600}});
    apart.finish();
    EXPECT_EQ(between(apart).count, 0);
    Outline grid;
    grid.polygon({{0, 0}, {1000, 0}, {1000, 100}, {0, 100}});
    grid.polygon({{100, -50}, {200, -50}, {200, 150}, {100, 150}});
    grid.finish();
    const Found two = between(grid, 2);
    EXPECT_EQ(two.status, -1);
    EXPECT_EQ(two.count, 2);
}

TEST(ContourCross, CollinearPointsGo)
{
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> pts; // closed by a repeat of the first
        int left;
    } cases[] = {
        {"extra corner mid-side", {{0, 0}, {100, 0}, {200, 0}, {200, 100}, {0, 100}}, 5},
        {"0.2 off the line", {{0, 0}, {100, 0.2f}, {200, 0}, {200, 100}, {0, 100}}, 5},
        {"2 off the line", {{0, 0}, {100, 2}, {200, 0}, {200, 100}, {0, 100}}, 6},
        // Turning by a sine of 0.01 at 0.50001 off the line.
        {"just beyond the bound", {{0, 0}, {100, 0.5001f}, {200, 0}, {200, 100}, {0, 100}}, 6},
        {"just within the bound", {{0, 0}, {100, 0.4999f}, {200, 0}, {200, 100}, {0, 100}}, 5},
        {"within the bound, far out",
         {{0, 0}, {1e6f, 4999}, {2e6f, 0}, {2e6f, 1e6f}, {0, 1e6f}}, 5},
        {"a point on top of its neighbour", {{0, 0}, {200, 0}, {200, 0}, {200, 100}, {0, 100}}, 5},
        {"closing point on a straight side", {{100, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}}, 5},
    };
    for (const Case &c : cases) {
        CurveRun r;
        for (size_t k = 0; k < c.pts.size(); ++k)
            r.add(k == 0 ? 12 : 13, c.pts[k].first, c.pts[k].second);
        r.add(13, c.pts[0].first, c.pts[0].second);
        int n = r.count();
        dropcollinear_all(&n, r.types.data(), r.x.data(), r.y.data());
        EXPECT_EQ(n, c.left) << c.what;
        EXPECT_EQ(r.x[0], r.x[size_t(n - 1)]) << c.what << ": still closed";
        EXPECT_EQ(r.y[0], r.y[size_t(n - 1)]) << c.what;
    }
    // A curve point and its neighbours stay.
    CurveRun curve;
    curve.add(12, 0, 0).add(13, 100, 0).add(14, 200, 0).add(13, 300, 0).add(13, 300, 100).add(13, 0, 0);
    int n = curve.count();
    dropcollinear_all(&n, curve.types.data(), curve.x.data(), curve.y.data());
    EXPECT_EQ(n, 6);
}

// The self-crossing check keeps what a contour gave from glyph to glyph:
// the same star after one square, after two and between two (its segments
// at other numbers each time), in one thread, gives the crossings it gives
// alone, at its own segments. So it does where the check between contours
// made the star's shapes first (squares lying on it): a second star is
// first met that way, before it is checked alone.
TEST(ContourCross, AContourCrossesItselfWhereverItLies)
{
    const auto square = [](float at) {
        return std::vector<std::pair<float, float>>{
            {at, 0}, {at + 1000, 0}, {at + 1000, 1000}, {at, 1000}};
    };
    struct Order {
        int before, after;
        bool meet; // the squares lie on the star, and contourcross runs first
    };
    const struct Star {
        const char *what;
        std::vector<std::pair<float, float>> points;
        std::vector<Order> early, orders; // early: checked before the star alone
    } stars[] = {
        {"star",
         {{500, 1000}, {800, 0}, {0, 650}, {1000, 650}, {200, 0}},
         {},
         {{1, 0, false}, {2, 0, false}, {1, 1, false}, {2, 0, true}, {0, 1, true}}},
        {"star met by a square first",
         {{550, 1100}, {880, 0}, {0, 715}, {1100, 715}, {220, 0}},
         {{1, 0, true}},
         {{2, 0, true}, {1, 0, true}, {1, 1, false}, {0, 2, true}}},
    };
    for (const Star &star : stars) {
        SCOPED_TRACE(star.what);
        // The crossings of the star placed as order says, and its first point.
        const auto check = [&](const Order &order, Found *got) {
            Outline o;
            for (int k = 0; k < order.before; ++k)
                o.polygon(square(order.meet ? 100 * float(k) : 5000 + 2000 * float(k)));
            const int offset = o.r.count();
            o.polygon(star.points);
            for (int k = 0; k < order.after; ++k)
                o.polygon(square(order.meet ? -100 * float(k) : -5000 - 2000 * float(k)));
            o.finish();
            if (order.meet)
                between(o);
            *got = within(o);
            return offset;
        };
        std::vector<std::pair<Order, Found>> early;
        std::vector<int> earlyAt;
        for (const Order &order : star.early) {
            early.emplace_back(order, Found(1000));
            earlyAt.push_back(check(order, &early.back().second));
        }
        Outline one;
        one.polygon(star.points);
        one.finish();
        const Found alone = within(one);
        ASSERT_EQ(alone.count, 5);
        const auto same = [&](const Order &order, const Found &got, int offset) {
            SCOPED_TRACE(testing::Message() << order.before << " before, " << order.after
                                            << " after, meet " << order.meet);
            ASSERT_EQ(got.status, 0);
            ASSERT_EQ(got.count, alone.count);
            for (int k = 0; k < got.count; ++k) {
                EXPECT_EQ(got.a[size_t(k)], alone.a[size_t(k)] + offset);
                EXPECT_EQ(got.b[size_t(k)], alone.b[size_t(k)] + offset);
                EXPECT_EQ(got.x[size_t(k)], alone.x[size_t(k)]);
                EXPECT_EQ(got.y[size_t(k)], alone.y[size_t(k)]);
            }
        };
        for (size_t k = 0; k < early.size(); ++k)
            same(early[k].first, early[k].second, earlyAt[k]);
        for (const Order &order : star.orders) {
            Found f(1000);
            const int offset = check(order, &f);
            same(order, f, offset);
        }
    }
}

// The self-crossing check keeps what a contour gave by its bits, in a table
// that fills and gives slots up: bowties and squares at more places than it
// holds, each asked once, then all again in a shuffled order (some found
// kept, some made again, some slots taken over): each bowtie crosses at its
// own middle, the second time as the first, and no square crosses.
TEST(ContourCross, ManyContoursKeptAndGivenUp)
{
    constexpr int kBowties = 20000;
    const auto bowtie = [](int k) {
        const float x0 = 300 * float(k % 100), y0 = 300 * float(k / 100);
        Outline o;
        if (k % 3 == 2)
            o.polygon({{x0, y0}, {x0 + 100, y0}, {x0 + 100, y0 + 100}, {x0, y0 + 100}});
        else
            o.polygon({{x0, y0}, {x0 + 100, y0 + 100}, {x0 + 100, y0}, {x0, y0 + 100}});
        o.finish();
        return o;
    };
    std::vector<float> firstX(kBowties), firstY(kBowties);
    std::vector<int> order(kBowties);
    for (int k = 0; k < kBowties; ++k)
        order[size_t(k)] = k;
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < kBowties; ++n) {
            const int k = round == 0 ? n : order[size_t(n)];
            Outline o = bowtie(k);
            const Found f = within(o, 4);
            ASSERT_EQ(f.status, 0) << k;
            ASSERT_EQ(f.count, k % 3 == 2 ? 0 : 1) << k;
            if (f.count == 0)
                continue;
            EXPECT_EQ(f.a[0], 1);
            EXPECT_EQ(f.b[0], 3);
            if (round == 0) {
                EXPECT_NEAR(f.x[0], 300 * float(k % 100) + 50, 0.5f) << k;
                EXPECT_NEAR(f.y[0], 300 * float(k / 100) + 50, 0.5f) << k;
                firstX[size_t(k)] = f.x[0];
                firstY[size_t(k)] = f.y[0];
            } else {
                ASSERT_EQ(f.x[0], firstX[size_t(k)]) << k;
                ASSERT_EQ(f.y[0], firstY[size_t(k)]) << k;
            }
        }
    }
}

// The check between contours keeps what a pair gave from glyph to glyph:
// two crossing squares, alone, after a far square, with one between them,
// give the same crossings at their own segments; one of them moved gives
// the crossings of where it lies now, and a list too short for the kept
// crossings ends full.
TEST(ContourCross, TwoContoursCrossWhereverTheyLie)
{
    using Contour = std::vector<std::pair<float, float>>;
    const auto square = [](float x0, float y0, float side) {
        return Contour{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    };
    const Contour a = square(0, 0, 100), b = square(50, 50, 100), moved = square(60, 60, 100),
                  far = square(5000, 5000, 10);
    struct Crossing {
        int first, second; // counted from the first point of each contour
        float x, y;
    };
    const struct Case {
        const char *what;
        std::vector<Contour> contours;
        int one, two; // the crossing contours, numbered from 0
        std::vector<Crossing> want;
    } cases[] = {
        {"alone", {a, b}, 0, 1, {{1, 0, 100, 50}, {2, 3, 50, 100}}},
        {"after a far square", {far, a, b}, 1, 2, {{1, 0, 100, 50}, {2, 3, 50, 100}}},
        {"a far square between", {a, far, b}, 0, 2, {{1, 0, 100, 50}, {2, 3, 50, 100}}},
        {"one moved", {a, moved}, 0, 1, {{1, 0, 100, 60}, {2, 3, 60, 100}}},
        {"alone again", {a, b}, 0, 1, {{1, 0, 100, 50}, {2, 3, 50, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outline o;
        std::vector<int> starts;
        for (const Contour &contour : c.contours) {
            starts.push_back(o.r.count() + 1);
            o.polygon(contour);
        }
        o.finish();
        const Found f = between(o);
        ASSERT_EQ(f.status, 0);
        ASSERT_EQ(f.count, int(c.want.size()));
        for (int k = 0; k < f.count; ++k) {
            const Crossing &w = c.want[size_t(k)];
            EXPECT_EQ(f.a[size_t(k)], starts[size_t(c.one)] + w.first);
            EXPECT_EQ(f.b[size_t(k)], starts[size_t(c.two)] + w.second);
            EXPECT_EQ(f.x[size_t(k)], w.x);
            EXPECT_EQ(f.y[size_t(k)], w.y);
        }
        const Found short1 = between(o, 1);
        EXPECT_EQ(short1.status, -1);
        ASSERT_EQ(short1.count, 1);
        EXPECT_EQ(short1.a[0], f.a[0]);
        EXPECT_EQ(short1.x[0], f.x[0]);
    }
}

// The crossing lists do not depend on which segment pairs are looked at:
// every pair segmentcross is asked about on its own, in the lists' order,
// gives the same lists, over random contours of corners and curve points
// with random tangents (arcs that bulge far beyond their points), short
// ones, ones long enough for the runs of boxes and ones for the sweep. The
// pairs asked on their own test every piece of an arc, so the boxes that
// leave pairs and pieces out are held to what these find.
TEST(ContourCross, EveryPairAskedGivesTheSameLists)
{
    std::mt19937 rng(74);
    std::uniform_real_distribution<float> coord(0, 1000), angle(0, 2 * float(kTestPi));
    const float piecetol = 0.1f, boxtol = 0.1f, eps = 0.00001f, linetol = 0.1f;
    int crossings = 0, selfCrossings = 0;
    for (int round = 0; round < 300; ++round) {
        Outline o;
        const int contours = 1 + int(rng() % 3);
        for (int c = 0; c < contours; ++c) {
            // Some contours long enough for the sweep along x: wavy rings,
            // their tangents near the ring's.
            const bool ring = round % 10 == 0;
            const int points = !ring ? 3 + int(rng() % 10)
                               : round % 30 == 0 ? 260 + int(rng() % 40)
                                                 : 70 + int(rng() % 40);
            const float cx = 300 + coord(rng) * 0.4f, cy = 300 + coord(rng) * 0.4f;
            const int start = o.r.count();
            for (int k = 0; k <= points; ++k) {
                const bool closing = k == points;
                const int type = k == 0 ? 12 : closing ? 13 : rng() % 2 ? 14 : 13;
                const float around = 2 * float(kTestPi) * float(k) / float(points);
                const float radius = 250 + coord(rng) * 0.05f;
                const float px = closing ? o.r.x[size_t(start)]
                                 : ring  ? cx + radius * std::cos(around)
                                         : coord(rng);
                const float py = closing ? o.r.y[size_t(start)]
                                 : ring  ? cy + radius * std::sin(around)
                                         : coord(rng);
                o.r.add(type, px, py);
                const float a = ring ? around + float(kTestPi) / 2 + (angle(rng) - float(kTestPi)) * 0.1f
                                     : angle(rng);
                o.r.tx.back() = std::cos(a);
                o.r.ty.back() = std::sin(a);
            }
        }
        // The incoming tangents of the corners, two entries before each.
        for (float &v : o.r.work)
            v = std::cos(angle(rng));
        o.finish();
        const int16_t *t = o.r.types.data();
        const float *x = o.r.x.data(), *y = o.r.y.data(), *tx = o.r.tx.data(), *ty = o.r.ty.data(),
                    *w = o.r.work.data();
        const auto cross = [&](int i, int j, float *px, float *py) {
            const int ie = i + 1, je = j + 1;
            int found = 1;
            segmentcross(t, x, y, tx, ty, w, &i, &ie, &j, &je, &piecetol, &boxtol, &eps, &linetol,
                         px, py, &found);
            return found == 0;
        };
        const auto range = [&](int c, int *f, int *l) {
            int sense = 0, nesting = 0, st = 0;
            zr4poi(o.table.data(), &c, &sense, &nesting, f, l, &st);
            return st == 0;
        };
        const auto box = [&](int f, int l, float b[4]) {
            b[0] = *std::min_element(x + f - 1, x + l);
            b[2] = *std::max_element(x + f - 1, x + l);
            b[1] = *std::min_element(y + f - 1, y + l);
            b[3] = *std::max_element(y + f - 1, y + l);
        };
        std::vector<std::tuple<int, int, float, float>> betweenPairs, withinPairs;
        for (int c1 = 1; c1 <= o.contours; ++c1) {
            int f1 = 0, l1 = 0;
            if (!range(c1, &f1, &l1))
                continue;
            for (int c2 = c1 + 1; c2 <= o.contours; ++c2) {
                int f2 = 0, l2 = 0;
                float b1[4], b2[4];
                if (!range(c2, &f2, &l2))
                    continue;
                box(f1, l1, b1);
                box(f2, l2, b2);
                if (b1[2] < b2[0] || b2[2] < b1[0] || b1[3] < b2[1] || b2[3] < b1[1])
                    continue;
                for (int i = f1; i < l1; ++i)
                    for (int j = f2; j < l2; ++j) {
                        float px = 0, py = 0;
                        if (cross(i, j, &px, &py))
                            betweenPairs.emplace_back(i, j, px, py);
                    }
            }
            for (int i = f1; i <= l1 - 2; ++i)
                for (int j = i + 1; j <= l1 - 1; ++j) {
                    float px = 0, py = 0;
                    if (!cross(i, j, &px, &py))
                        continue;
                    const auto near = [&](int p) {
                        return std::fabs(px - x[p - 1]) <= 1 && std::fabs(py - y[p - 1]) <= 1;
                    };
                    if ((j == i + 1 && near(i + 1)) || (i == f1 && j == l1 - 1 && near(f1)))
                        continue;
                    withinPairs.emplace_back(i, j, px, py);
                }
        }
        const auto same = [&](const Found &f, const std::vector<std::tuple<int, int, float, float>> &want,
                              const char *what) {
            ASSERT_EQ(f.count, int(want.size())) << what << " round " << round;
            for (int k = 0; k < f.count; ++k) {
                const auto [i, j, px, py] = want[size_t(k)];
                EXPECT_EQ(f.a[size_t(k)], i) << what << " round " << round;
                EXPECT_EQ(f.b[size_t(k)], j) << what << " round " << round;
                EXPECT_EQ(f.x[size_t(k)], px) << what << " round " << round;
                EXPECT_EQ(f.y[size_t(k)], py) << what << " round " << round;
            }
        };
        const Found b = between(o), s = within(o);
        ASSERT_EQ(b.status, 0);
        ASSERT_EQ(s.status, 0);
        same(b, betweenPairs, "between");
        same(s, withinPairs, "within");
        // The self-crossing check takes the shapes the check between
        // contours made only for the very points and tangents they came
        // from: with every tangent turned a little, it finds what it finds
        // with nothing kept.
        Outline turned = o;
        for (size_t k = 0; k < turned.r.tx.size(); ++k) {
            const float c = std::cos(0.05f), sn = std::sin(0.05f);
            const float vx = turned.r.tx[k], vy = turned.r.ty[k];
            turned.r.tx[k] = c * vx - sn * vy;
            turned.r.ty[k] = sn * vx + c * vy;
        }
        Outline other;
        other.polygon({{0, 0}, {10, 0}, {10, 10}});
        other.polygon({{5, 5}, {15, 5}, {15, 15}});
        other.finish();
        between(other);
        const Found alone = within(turned);
        between(o);
        const Found after = within(turned);
        ASSERT_EQ(after.count, alone.count) << "round " << round;
        for (int k = 0; k < alone.count; ++k) {
            EXPECT_EQ(after.a[size_t(k)], alone.a[size_t(k)]) << "round " << round;
            EXPECT_EQ(after.b[size_t(k)], alone.b[size_t(k)]) << "round " << round;
            EXPECT_EQ(after.x[size_t(k)], alone.x[size_t(k)]) << "round " << round;
            EXPECT_EQ(after.y[size_t(k)], alone.y[size_t(k)]) << "round " << round;
        }
        crossings += b.count;
        selfCrossings += s.count;
    }
    // The random contours do cross, between and within.
    EXPECT_GT(crossings, 100);
    EXPECT_GT(selfCrossings, 100);
}

// Whether the check between contours has a pair to look at: two contours
// whose point boxes overlap or touch, not one contour alone or boxes apart
// by a hair.
TEST(ContourCross, ContourBoxesMeet)
{
    using Square = std::vector<std::pair<float, float>>;
    const auto square = [](float x0, float y0, float side) {
        return Square{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    };
    const struct Case {
        const char *what;
        std::vector<Square> contours;
        int meet;
    } cases[] = {
        {"one contour", {square(0, 0, 100)}, 0},
        {"side by side", {square(0, 0, 100), square(100.01f, 0, 100)}, 0},
        {"one above the other", {square(0, 0, 100), square(0, 100.01f, 100)}, 0},
        {"touching", {square(0, 0, 100), square(100, 50, 100)}, 1},
        {"a hole", {square(0, 0, 100), square(25, 25, 50)}, 1},
        {"the third meets the first", {square(0, 0, 100), square(300, 0, 10), square(50, 50, 100)}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outline o;
        for (const Square &s : c.contours)
            o.polygon(s);
        o.finish();
        ASSERT_EQ(o.contours, int(c.contours.size()));
        EXPECT_EQ(contourboxesmeet(o.r.x.data(), o.r.y.data(), o.table.data(), &o.contours), c.meet);
    }
}

// Where every point is typed 12 to 15 and the first 12, the checks fit a
// contour only where they check it and key their kept results by the points
// alone: the lists are those of the checks over every contour fitted first,
// for curved contours that cross each other and themselves, in other orders
// and places (their kept results found again), for one moved a little and
// for contours that meet no other (fitted by the self-crossing check alone).
TEST(ContourCross, ContoursFittedWhereCheckedGiveTheSameLists)
{
    struct Point {
        int type;
        double x, y;
    };
    using Contour = std::vector<Point>;
    // A closed curve of n curve points through r(t) about the origin, a
    // corner or tangent point at the middle, starting and closing at t = 0.
    const auto curve = [](int n, int middle, auto r) {
        Contour c;
        for (int k = 0; k <= n; ++k) {
            const double t = 2 * kTestPi * k / n;
            const auto [px, py] = r(t);
            c.push_back({k == 0 ? 12 : k == n ? 13 : k == n / 2 ? middle : 14, px, py});
        }
        return c;
    };
    const Contour lobe = curve(24, 13, [](double t) {
        return std::pair{300 * std::cos(t) * (1 + 0.2 * std::cos(3 * t)), 200 * std::sin(t)};
    });
    const Contour eight = curve(32, 14, [](double t) {
        // Crossing itself between its points, at t = -0.1 and pi - 0.1.
        return std::pair{250 * std::sin(2 * (t + 0.1)) + 150, 300 * std::sin(t + 0.1) + 40};
    });
    const Contour tangent = curve(20, 15, [](double t) {
        return std::pair{180 * std::cos(t) - 200, 180 * std::sin(t) + 120};
    });
    const Contour far = {{12, 9000, 9000}, {13, 9100, 9000}, {13, 9100, 9100}, {13, 9000, 9000}};
    const auto shifted = [](Contour c, double dx) {
        for (Point &p : c)
            p.x += dx;
        return c;
    };
    const struct Case {
        const char *what;
        std::vector<Contour> contours;
    } cases[] = {
        {"three", {lobe, eight, tangent}},
        {"after a far one", {far, lobe, eight, tangent}},
        {"the other way round", {tangent, eight, lobe}},
        {"two", {eight, far, lobe}},
        {"one moved", {lobe, shifted(eight, 0.5), tangent}},
        {"alone", {eight}},
        {"alone elsewhere", {shifted(eight, 7)}},
        {"apart from the others", {shifted(lobe, -3000), tangent}},
    };
    int crossingsBetween = 0, crossingsWithin = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outline o;
        for (const Contour &contour : c.contours)
            for (const Point &p : contour)
                o.r.add(p.type, p.x, p.y);
        o.finish();
        // Every contour fitted, then both checks.
        Outline fitted = o;
        for (int k = 1; k <= o.contours; ++k) {
            int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
            zr4poi(o.table.data(), &k, &sense, &nesting, &first, &last, &st);
            ASSERT_EQ(st, 0);
            CurveRun &r = fitted.r;
            fitcontour(&first, &last, r.types.data(), r.x.data(), r.y.data(), r.tx.data(),
                       r.ty.data(), r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data());
        }
        const Found wantBetween = between(fitted), wantWithin = within(fitted);
        // Each check on arrays of its own, cleared, fitting as it goes.
        const int capacity = 1000;
        const auto lazily = [&](bool self) {
            Outline w = o;
            CurveRun &r = w.r;
            Found f(capacity);
            (self ? selfcross_fitting : contourcross_fitting)(
                r.types.data(), r.x.data(), r.y.data(), w.table.data(), r.tx.data(), r.ty.data(),
                r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &w.contours,
                f.a.data(), f.b.data(), f.x.data(), f.y.data(), &capacity, &f.count, &f.status);
            return f;
        };
        const Found gotBetween = lazily(false), gotWithin = lazily(true);
        for (const auto &[got, want] : {std::pair{&gotBetween, &wantBetween},
                                        std::pair{&gotWithin, &wantWithin}}) {
            EXPECT_EQ(got->status, want->status);
            ASSERT_EQ(got->count, want->count);
            for (int k = 0; k < got->count; ++k) {
                EXPECT_EQ(got->a[size_t(k)], want->a[size_t(k)]);
                EXPECT_EQ(got->b[size_t(k)], want->b[size_t(k)]);
                EXPECT_EQ(got->x[size_t(k)], want->x[size_t(k)]);
                EXPECT_EQ(got->y[size_t(k)], want->y[size_t(k)]);
            }
        }
        crossingsBetween += wantBetween.count;
        crossingsWithin += wantWithin.count;
    }
    // The contours do cross, each other and the eight itself.
    EXPECT_GT(crossingsBetween, 0);
    EXPECT_GT(crossingsWithin, 0);
}
