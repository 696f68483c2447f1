// Containment, boxes, areas and nesting of the hidden-lines core, with GEOS
// (python3-shapely) as the outside measure of containment.
#include "hlfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Contour 1: the circle of radius R about (cx, cy) as four quarter arcs,
// counterclockwise or clockwise.
void setCircle(float cx, float cy, float R, bool ccw)
{
    HlWork &w = hl_work();
    for (int k = 0; k < 4; ++k) {
        const double a = (ccw ? 1 : -1) * k * 3.14159265358979323846 / 2;
        w.SX[k + 1] = cx + R * float(std::cos(a));
        w.SY[k + 1] = cy + R * float(std::sin(a));
        w.STYP[k + 1] = 1;
        w.SCX[k + 1] = cx;
        w.SCY[k + 1] = cy;
        w.SRAD[k + 1] = ccw ? R : -R;
    }
    w.KEND[1] = 4;
    w.NC[1] = w.NC[2] = 1;
}

int inside(float x, float y, int c = 1)
{
    int r = 7;
    hl_point_in_contour(&x, &y, &c, &r);
    return r;
}

using Poly = std::vector<std::pair<float, float>>;

Poly reversed(Poly p)
{
    std::reverse(p.begin() + 1, p.end());
    return p;
}

} // namespace

TEST(HlContain, PointInSquareAndCircle)
{
    const Poly sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char *name;
        float x, y;
        int result;
    } squareCases[] = {
        {"centre", 5, 5, -1},
        {"right of it", 15, 5, 1},
        {"on the right side", 10, 5, 0},
        {"0.04 off the right side", 10.04f, 5, 0},
        {"0.06 off the right side", 10.06f, 5, 1},
        {"0.06 inside the right side", 9.94f, 5, -1},
        {"on a vertex", 10.03f, 9.97f, 0},
        {"on the bottom edge", 5, 0, 0},
        {"0.06 above the bottom edge", 5, 0.06f, -1},
        {"0.06 below the bottom edge", 5, -0.06f, 1},
        {"below, under the left vertex", 0, -5, 1},
        {"above", 5, 15, 1},
    };
    for (bool ccw : {true, false}) {
        hlSetSquares({ccw ? sq : reversed(sq)}, {});
        for (const Case &c : squareCases)
            EXPECT_EQ(inside(c.x, c.y), c.result) << c.name << (ccw ? " ccw" : " cw");
    }
    Case circleCases[] = {
        {"centre", 0, 0, -1},
        {"near the centre", 0.3f, 0.2f, -1},
        {"inside, upper left", -60, 60, -1},
        {"just outside", 100.06f, 0, 1},
        {"just outside at 45 degrees", 70.8f, 70.8f, 1},
        {"0.04 outside", 0, -100.04f, 0},
        {"0.04 inside", -99.96f, 0, 0},
        {"on the circle at 30 degrees", 86.6025f, 50, 0},
        {"just inside at 30 degrees", 86.5f, 49.9f, -1},
        {"far above", 0, 300, 1},
        {"below, right of the centre", 50, -300, 1},
    };
    for (bool ccw : {true, false}) {
        setCircle(0, 0, 100, ccw);
        for (const Case &c : circleCases)
            EXPECT_EQ(inside(c.x, c.y), c.result) << c.name << (ccw ? " ccw" : " cw");
    }
}

TEST(HlContain, RaysThroughVerticesAndSlivers)
{
    // A house whose roof top lies straight above the test points.
    hlSetSquares({{{0, 0}, {10, 0}, {10, 10}, {5, 20}, {0, 10}}}, {});
    EXPECT_EQ(inside(5, 5), -1);
    EXPECT_EQ(inside(5, -5), 1);
    EXPECT_EQ(inside(5, 25), 1);
    // A zigzag bottom with a vertex straight below.
    hlSetSquares({{{0, 0}, {5, 5}, {10, 0}, {10, 10}, {0, 10}}}, {});
    EXPECT_EQ(inside(5, 7), -1);
    EXPECT_EQ(inside(5, 2), 1);
    // Every vertex within the band: the boundary wherever the point lies.
    hlSetSquares({{{5, 0}, {5.02f, 0}, {5.02f, 10}, {5, 10}}}, {});
    for (float y : {-20.0f, 5.0f, 40.0f})
        EXPECT_EQ(inside(5, y), 0) << y;
    // A contour number outside the loaded ones.
    EXPECT_EQ(inside(5, 5, 2), 1);
    EXPECT_EQ(inside(5, 5, 0), 1);
}

TEST(HlContain, ArcBoxes)
{
    HlWork &w = hl_work();
    struct Case {
        const char *name;
        float sx, sy, ex, ey, r;
        float xmin, xmax, ymin, ymax;
    } cases[] = {
        {"ccw quarter from (R,0) to (0,R)", 10, 0, 0, 10, 10, 0, 10, 0, 10},
        {"ccw half from (R,0) to (-R,0)", 10, 0, -10, 0, 10, -10, 10, 0, 10},
        {"cw half from (-R,0) to (R,0)", -10, 0, 10, 0, -10, -10, 10, 0, 10},
        {"cw half from (R,0) to (-R,0)", 10, 0, -10, 0, -10, -10, 10, -10, 0},
        {"ccw over the left", 0, 10, 0, -10, 10, -10, 0, -10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two arcs: the case and its way back on the other side.
        w.SX[1] = c.sx;
        w.SY[1] = c.sy;
        w.SX[2] = c.ex;
        w.SY[2] = c.ey;
        w.STYP[1] = 1;
        w.STYP[2] = 0;
        w.SCX[1] = 0;
        w.SCY[1] = 0;
        w.SRAD[1] = c.r;
        w.KEND[1] = 2;
        w.NC[1] = w.NC[2] = 1;
        hl_boxes();
        EXPECT_FLOAT_EQ(w.BXMIN[1], c.xmin);
        EXPECT_FLOAT_EQ(w.BXMAX[1], c.xmax);
        EXPECT_FLOAT_EQ(w.BYMIN[1], c.ymin);
        EXPECT_FLOAT_EQ(w.BYMAX[1], c.ymax);
        EXPECT_FLOAT_EQ(w.OBXMAX[1], c.xmax + 1);
    }
}

TEST(HlContain, MarksAreasAndNesting)
{
    HlWork &w = hl_work();
    // Operand 1: a ring; operand 2: a square touching operand 1's grown box
    // with one side and one far away in the same contour set.
    hlSetSquares({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{20, 20}, {20, 80}, {80, 80}, {80, 20}}},
                 {{{101, 10}, {150, 10}, {150, 50}, {101, 50}}});
    w.PERIOD = 1;
    hl_boxes();
    hl_areas();
    int st = -1;
    hl_nesting(&st);
    ASSERT_EQ(st, 0);
    EXPECT_FLOAT_EQ(w.CAREA[1], 20000);
    EXPECT_FLOAT_EQ(w.CAREA[2], -7200);
    EXPECT_EQ(w.CNEST[1], 0);
    EXPECT_EQ(w.CNEST[2], 1);
    EXPECT_EQ(w.CPARENT[2], 1);
    EXPECT_EQ(w.CSENSE[1], 1);
    EXPECT_EQ(w.CSENSE[2], -1);
    EXPECT_EQ(w.CCLASS[2], 1);
    // Segments of operand 2 that reach operand 1's grown box are marked; the
    // far right side is not.
    EXPECT_EQ(w.STYP[9], 10);
    EXPECT_EQ(w.STYP[10], 0);
    EXPECT_EQ(w.STYP[11], 10);
    EXPECT_EQ(w.STYP[12], 10);

    // The four-arc circle's doubled area.
    setCircle(0, 0, 100, true);
    w.NC[2] = 1;
    hl_boxes();
    hl_areas();
    EXPECT_NEAR(w.CAREA[1], 2 * 3.14159265 * 100 * 100, 1.0);

    // Two identical contours run along each other: the nesting fails.
    hlSetSquares({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, {});
    hl_boxes();
    hl_nesting(&st);
    EXPECT_EQ(st, 1);
    // 31 nested squares: one too many enclosers for the innermost.
    std::vector<std::vector<std::pair<float, float>>> nest;
    for (int k = 0; k < 32; ++k) {
        const float a = float(k), b = 100 - float(k);
        nest.push_back({{a, a}, {b, a}, {b, b}, {a, b}});
    }
    hlSetSquares(nest, {});
    hl_boxes();
    hl_nesting(&st);
    EXPECT_EQ(st, 1);
    nest.pop_back();
    hlSetSquares(nest, {});
    hl_boxes();
    hl_nesting(&st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(w.CNEST[31], 30);
    EXPECT_EQ(w.CPARENT[31], 30);
    EXPECT_EQ(w.CSENSE[31], 1);
}

// Random star polygons and circles loaded from curve points, tested against
// GEOS's contains at points more than 0.1 from the boundary (the arcs sent
// to GEOS as dense polylines).
TEST(HlContain, AgreesWithShapelyAwayFromTheBand)
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> u(0, 1);
    struct Query {
        int shape;
        float x, y;
        int ours;
    };
    std::vector<Query> queries;
    std::ostringstream in;
    in.precision(9);
    for (int shape = 0; shape < 60; ++shape) {
        ZrOutline z;
        if (shape % 3 == 2) {
            // One draw a declaration: a call's arguments are drawn in an order the compiler chooses.
            const double cx = 500 * u(rng), cy = 500 * u(rng), radius = 50 + 400 * u(rng);
            const int steps = 5 + int(8 * u(rng));
            const bool turn = u(rng) < 0.5f;
            z.circle(cx, cy, radius, steps, turn, 6.28 * u(rng));
        } else {
            const int n = 5 + int(9 * u(rng));
            std::vector<std::pair<double, double>> pts;
            for (int k = 0; k < n; ++k) {
                const double a = 6.2831853 * (k + 0.8 * u(rng)) / n, r = 50 + 300 * u(rng);
                pts.push_back({400 + r * std::cos(a), 400 + r * std::sin(a)});
            }
            z.polygon(pts);
        }
        ASSERT_EQ(hlLoad(z).status1, 0);
        const HlWork &w = hl_work();
        ASSERT_EQ(w.NC[1], 1);
        // The chain as GEOS sees it: every arc sampled densely.
        in << "P";
        for (int i = 1; i <= w.KEND[1]; ++i) {
            const int j = i < w.KEND[1] ? i + 1 : 1;
            if (w.STYP[i] % 10 == 0) {
                in << ' ' << w.SX[i] << ' ' << w.SY[i];
                continue;
            }
            const double cx = w.SCX[i], cy = w.SCY[i], r = std::fabs(w.SRAD[i]);
            const double a0 = std::atan2(w.SY[i] - cy, w.SX[i] - cx);
            double sweep = std::atan2(w.SY[j] - cy, w.SX[j] - cx) - a0;
            while (w.SRAD[i] > 0 && sweep < 0)
                sweep += 6.283185307179586;
            while (w.SRAD[i] < 0 && sweep > 0)
                sweep -= 6.283185307179586;
            for (int k = 0; k < 256; ++k)
                in << ' ' << cx + r * std::cos(a0 + sweep * k / 256) << ' '
                   << cy + r * std::sin(a0 + sweep * k / 256);
        }
        in << '\n';
        for (int q = 0; q < 40; ++q) {
            const float x = -100 + 1100 * u(rng), y = -100 + 1100 * u(rng);
            queries.push_back({shape, x, y, inside(x, y)});
            in << "Q " << x << ' ' << y << '\n';
        }
    }
    const std::string out = shapelyRun(
        "import sys\n"
        "from shapely.geometry import Polygon, Point\n"
        "poly = None\n"
        "for line in sys.stdin:\n"
        "    t = line.split()\n"
        "    if t[0] == \"P\":\n"
        "        v = [float(s) for s in t[1:]]\n"
        "        poly = Polygon(list(zip(v[0::2], v[1::2])))\n"
        "    else:\n"
        "        p = Point(float(t[1]), float(t[2]))\n"
        "        print(int(poly.contains(p)), poly.exterior.distance(p))\n",
        in.str());
    ASSERT_FALSE(out.empty()) << "python3-shapely is needed (scripts/setup.sh)";
    std::istringstream res(out);
    int compared = 0, insideCount = 0;
    for (const Query &q : queries) {
        int contains = 0;
        double dist = 0;
        ASSERT_TRUE(res >> contains >> dist);
        if (dist <= 0.1)
            continue;
        EXPECT_EQ(q.ours, contains ? -1 : 1) << "shape " << q.shape << " at " << q.x << ", " << q.y;
        ++compared;
        insideCount += contains;
    }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(insideCount, 150);
}
