// The crossings that the three cut kernels report, against GEOS's
// intersections (python3-shapely) of random lines and arcs, the arcs sent as
// dense polylines.
#include "hlfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The kernels get the float ends, centre and signed radius; a0 and sweep, in radians, serve the
// description for GEOS. A line leaves the arc fields at 0.
struct Piece {
    bool arc;
    float sx, sy, ex, ey, cx, cy, r; // r signed, positive counterclockwise
    double a0, sweep;
};

Piece randomPiece(std::mt19937 &rng, bool arc)
{
    std::uniform_real_distribution<double> u(0, 1);
    Piece p{};
    p.arc = arc;
    if (!arc) {
        const double x = 60 * u(rng), y = 60 * u(rng), a = 6.2831853 * u(rng), l = 10 + 70 * u(rng);
        p.sx = float(x);
        p.sy = float(y);
        p.ex = float(x + l * std::cos(a));
        p.ey = float(y + l * std::sin(a));
        return p;
    }
    // Arcs as the loader makes them: a radius of 10 or more, under a
    // right-angle turn.
    const double R = 10 + 150 * u(rng);
    // The operands of one product are drawn in an order the compiler chooses: one a declaration.
    const double size = 0.2 + 1.2 * u(rng);
    const double sweep = size * (u(rng) < 0.5 ? -1 : 1);
    const double mx = 60 * u(rng), my = 60 * u(rng), a0 = 6.2831853 * u(rng);
    // The point (mx, my) is the arc's middle, not its centre: with R = 10, middle (30, 30) and a
    // middle angle of 0, the centre is (20, 30). This keeps arcs of a large radius near the other
    // pieces, so that enough pairs meet.
    p.cx = float(mx - R * std::cos(a0 + sweep / 2));
    p.cy = float(my - R * std::sin(a0 + sweep / 2));
    p.a0 = a0;
    p.sweep = sweep;
    p.r = float(sweep > 0 ? R : -R);
    // The ends are taken from the centre already rounded to float, the one that describe also
    // prints, so the kernels and GEOS work on the same circle.
    p.sx = float(p.cx + R * std::cos(a0));
    p.sy = float(p.cy + R * std::sin(a0));
    p.ex = float(p.cx + R * std::cos(a0 + sweep));
    p.ey = float(p.cy + R * std::sin(a0 + sweep));
    return p;
}

// Writes a letter and the numbers that geom in the script reads by position: four for a line, five
// for an arc, whose radius goes unsigned because the sweep carries the turn.
void describe(std::ostream &o, const Piece &p)
{
    if (p.arc)
        o << "A " << p.cx << ' ' << p.cy << ' ' << std::fabs(p.r) << ' ' << p.a0 << ' ' << p.sweep;
    else
        o << "L " << p.sx << ' ' << p.sy << ' ' << p.ex << ' ' << p.ey;
}

// A mixed pair must come with the line first: an arc followed by a line would reach the arc-arc
// kernel with the line's zero centre and radius. The test's choice of kinds keeps to this.
HlCutResult cut(const Piece &a, const Piece &b)
{
    HlCutResult r;
    if (!a.arc && !b.arc)
        hl_cut_line_line(&a.sx, &a.sy, &a.ex, &a.ey, &b.sx, &b.sy, &b.ex, &b.ey, &r);
    else if (!a.arc)
        hl_cut_line_arc(&a.sx, &a.sy, &a.ex, &a.ey, &b.sx, &b.sy, &b.ex, &b.ey, &b.cx, &b.cy, &b.r,
                        &r);
    else
        hl_cut_arc_arc(&a.sx, &a.sy, &a.ex, &a.ey, &a.cx, &a.cy, &a.r, &b.sx, &b.sy, &b.ex, &b.ey,
                       &b.cx, &b.cy, &b.r, &r);
    return r;
}

} // namespace

TEST(HlCutOracle, CrossingsAgreeWithGeos)
{
    std::mt19937 rng(4141);
    std::vector<std::pair<Piece, Piece>> pairs;
    std::ostringstream in;
    in.precision(9);
    for (int k = 0; k < 4500; ++k) {
        const int kind = k % 3; // line-line, line-arc, arc-arc
        const Piece a = randomPiece(rng, kind == 2), b = randomPiece(rng, kind >= 1);
        pairs.push_back({a, b});
        describe(in, a);
        in << " | ";
        describe(in, b);
        in << '\n';
    }
    // The script answers one line a pair: distance, number of points, coordinates, with -1 where
    // the intersection is more than points. With 256 chords over at most 1.4 radians and a radius
    // up to 160, a chord strays less than 0.001 from its arc.
    const std::string out = shapelyRun(
        "import sys, math\n"
        "from shapely.geometry import LineString\n"
        "def geom(t):\n"
        "    if t[0] == \"L\":\n"
        "        v = [float(s) for s in t[1:5]]\n"
        "        return LineString([(v[0], v[1]), (v[2], v[3])])\n"
        "    cx, cy, r, a0, sw = [float(s) for s in t[1:6]]\n"
        "    return LineString([(cx + r * math.cos(a0 + sw * k / 256), cy + r * math.sin(a0 + sw * k / 256)) for k in range(257)])\n"
        "for line in sys.stdin:\n"
        "    a, b = line.split(\"|\")\n"
        "    g1 = geom(a.split())\n"
        "    g2 = geom(b.split())\n"
        "    x = g1.intersection(g2)\n"
        "    pts = []\n"
        "    if x.geom_type == \"Point\":\n"
        "        pts = [x]\n"
        "    elif x.geom_type == \"MultiPoint\":\n"
        "        pts = list(x.geoms)\n"
        "    elif not x.is_empty:\n"
        "        pts = None\n"
        "    if pts is None:\n"
        "        print(g1.distance(g2), -1)\n"
        "    else:\n"
        "        print(g1.distance(g2), len(pts), \" \".join(\"%.9g %.9g\" % (p.x, p.y) for p in pts))\n",
        in.str());
    ASSERT_FALSE(out.empty()) << "python3-shapely is needed (scripts/setup.sh)";
    std::istringstream res(out);
    int apart = 0, crossings = 0, kernelCrossings = 0, byKind[3] = {0, 0, 0};
    for (size_t k = 0; k < pairs.size(); ++k) {
        const Piece &a = pairs[k].first, &b = pairs[k].second;
        double dist = 0;
        int n = 0;
        // A pair's answer is read in full before any continue, or the later pairs would be
        // compared with the wrong line.
        ASSERT_TRUE(res >> dist >> n);
        std::vector<std::pair<double, double>> geos;
        for (int i = 0; i < n; ++i) {
            double x, y;
            ASSERT_TRUE(res >> x >> y);
            geos.push_back({x, y});
        }
        if (n < 0)
            continue;
        const HlCutResult r = cut(a, b);
        SCOPED_TRACE("pair " + std::to_string(k));
        // The kernels' band is 0.1. The extra 0.01 leaves pairs at its very edge free to give a
        // touch zone or nothing.
        if (dist > 0.11) {
            EXPECT_EQ(r.count, 0);
            ++apart;
            continue;
        }
        if (n > 0)
            EXPECT_GT(r.count, 0);
        // Every clean crossing of the kernel is one of GEOS's.
        for (int q = 1; q <= r.count; ++q) {
            if (r.code[q] != 1)
                continue;
            ++kernelCrossings;
            double best = 1e9;
            for (const auto &g : geos)
                best = std::min(best, std::hypot(g.first - r.x[1][q], g.second - r.y[1][q]));
            EXPECT_LT(best, 0.1) << "kernel crossing " << r.x[1][q] << ", " << r.y[1][q];
        }
        // Every GEOS crossing away from the pieces' ends and from another
        // crossing is near an inner result of the kernel.
        for (const auto &g : geos) {
            // A crossing is judged only when it is more than 0.5 from the four ends and not within
            // 0.5 of another crossing.
            bool clear = true;
            for (const Piece *p : {&a, &b})
                clear = clear && std::hypot(g.first - p->sx, g.second - p->sy) > 0.5
                        && std::hypot(g.first - p->ex, g.second - p->ey) > 0.5;
            // The crossing itself is left out by address, so a second one at the same coordinates
            // still counts as a neighbour.
            for (const auto &h : geos)
                if (&h != &g && std::hypot(h.first - g.first, h.second - g.second) < 0.5)
                    clear = false;
            if (!clear)
                continue;
            ++crossings;
            ++byKind[k % 3];
            double best = 1e9;
            // Codes 10, 11, 15 and 16 bound a zone and are passed over. With no inner result best
            // stays at 1e9 and the check fails.
            for (int q = 1; q <= r.count; ++q)
                if (r.code[q] == 1 || r.code[q] == 5 || r.code[q] == 0)
                    best = std::min(best, std::hypot(g.first - r.x[1][q], g.second - r.y[1][q]));
            EXPECT_LT(best, 0.1) << "GEOS crossing " << g.first << ", " << g.second;
        }
    }
    // These floors keep the test from passing when nearly every pair was skipped.
    EXPECT_GT(apart, 1000);
    EXPECT_GT(kernelCrossings, 600);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_GT(byKind[kind], 150) << "line-line, line-arc, arc-arc: " << kind;
}
