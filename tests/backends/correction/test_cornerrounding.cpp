// Corner rounding: arcs against the exact fillets of sympy, the tangent
// points set back along their edges, double corners of stem ends, the
// selection, and outlines that cannot be rounded.
#include "cornerrounding.h"

#include "curveroutines.h"
#include "kyvcorrfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

struct Rounded {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    int status = -1;
};

Rounded roundOutline(const CorrOutline &o, const RoundingParam &p,
                     const std::vector<int32_t> &selection = {}, int capacity = 30000)
{
    Rounded r;
    r.types = o.types;
    r.x = o.x;
    r.y = o.y;
    const size_t room = size_t(std::max(capacity, o.count()));
    r.types.resize(room, 0);
    r.x.resize(room, 0);
    r.y.resize(room, 0);
    std::vector<int16_t> ot(room);
    std::vector<float> ox(room), oy(room);
    std::vector<int32_t> sel = selection;
    sel.resize(room, 0);
    int n = o.count();
    const float tol = 10;
    round_driver(&p, r.types.data(), r.x.data(), r.y.data(), &n, sel.data(), &capacity, ot.data(),
                 ox.data(), oy.data(), &tol, &r.status);
    r.types.resize(size_t(n));
    r.x.resize(size_t(n));
    r.y.resize(size_t(n));
    return r;
}

// The exact fillet of radius r at corner C between P -> C and C -> Q, from
// sympy: centre and both tangent points.
struct Fillet {
    double cx, cy, t1x, t1y, t2x, t2y, r;
};

std::vector<Fillet> sympyFillets(const std::string &corners)
{
    const std::string out = corrOracle(R"(
import sys
from sympy import Point, Line, Rational, sqrt, nsimplify
for line in sys.stdin:
    v = line.split()
    if not v: continue
    px, py, cx, cy, qx, qy, r = [nsimplify(t) for t in v]
    P, C, Q = Point(px, py), Point(cx, cy), Point(qx, qy)
    d1, d2 = C - P, Q - C
    turn = 1 if d1.x * d2.y - d1.y * d2.x > 0 else -1
    def offset(a, b):
        d = b - a
        n = Point(-d.y, d.x) * turn / sqrt(d.x**2 + d.y**2)
        return Line(a + n * r, b + n * r)
    M = offset(P, C).intersection(offset(C, Q))[0]
    T1 = Line(P, C).projection(M)
    T2 = Line(C, Q).projection(M)
    print(*[float(t) for t in (M.x, M.y, T1.x, T1.y, T2.x, T2.y, r)])
)",
                                       corners);
    std::vector<Fillet> f;
    std::istringstream in(out);
    for (Fillet k; in >> k.cx >> k.cy >> k.t1x >> k.t1y >> k.t2x >> k.t2y >> k.r;)
        f.push_back(k);
    return f;
}

// The radius an outer corner gets for its turn: smaller for sharp corners,
// larger for shallow ones.
double radiusForTurn(double r, double theta)
{
    const double a = std::fabs(theta);
    return a > 1.5708 ? r * (3.14159 - a) / 1.5708 : r / (std::sin(theta) * std::sin(theta));
}

// Output points near (x, y), the closing copy of the start left out.
int nearPoints(const Rounded &r, double x, double y, double within)
{
    int k = 0;
    for (size_t i = 0; i + 1 < r.x.size(); ++i)
        k += std::hypot(r.x[i] - x, r.y[i] - y) < within;
    return k;
}

TEST(CornerRounding, ArcsMatchExactFillets)
{
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> pts;
        std::vector<int> inner; // places of concave corners
        int points;             // after rounding, closing point included
    } cases[] = {
        {"square of side 1000", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, {}, 21},
        {"trapezoid", {{0, 0}, {1000, 0}, {700, 600}, {300, 600}}, {}, 23},
        // The two ends of each 200 unit edge share one tangent point.
        {"L with one concave corner",
         {{0, 0}, {600, 0}, {600, 200}, {200, 200}, {200, 900}, {0, 900}}, {3}, 29},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon(c.pts);
        const RoundingParam p;
        const Rounded r = roundOutline(o, p);
        ASSERT_EQ(r.status, ROUND_OK) << c.what;
        EXPECT_EQ(int(r.x.size()), c.points) << c.what;
        EXPECT_EQ(r.types.front(), 12);
        EXPECT_EQ(r.x.front(), r.x.back());
        EXPECT_EQ(r.y.front(), r.y.back());
        const int m = int(c.pts.size());
        std::ostringstream corners;
        for (int j = 0; j < m; ++j) {
            const auto P = c.pts[size_t((j + m - 1) % m)], C = c.pts[size_t(j)],
                       Q = c.pts[size_t((j + 1) % m)];
            const double a1 = std::atan2(C.second - P.second, C.first - P.first);
            const double a2 = std::atan2(Q.second - C.second, Q.first - C.first);
            const double theta = std::remainder(a2 - a1, 2 * 3.14159265358979);
            const bool concave = std::find(c.inner.begin(), c.inner.end(), j) != c.inner.end();
            const double radius = concave ? 100 : radiusForTurn(100, theta);
            corners << P.first << ' ' << P.second << ' ' << C.first << ' ' << C.second << ' '
                    << Q.first << ' ' << Q.second << ' ' << radius << '\n';
        }
        const std::vector<Fillet> fillets = sympyFillets(corners.str());
        ASSERT_EQ(int(fillets.size()), m) << "sympy on /usr/bin/python3";
        for (int j = 0; j < m; ++j) {
            const Fillet &f = fillets[size_t(j)];
            // At least three arc points on the exact circle, none inside it.
            int onArc = 0;
            for (size_t i = 0; i < r.x.size(); ++i) {
                const double d = std::hypot(r.x[i] - f.cx, r.y[i] - f.cy);
                EXPECT_GT(d, f.r - 0.05) << c.what << " corner " << j << " point " << i;
                onArc += r.types[i] == 14 && std::fabs(d - f.r) < 0.05;
            }
            EXPECT_GE(onArc, 3) << c.what << " corner " << j;
            // The tangent points lie on their edges, a third of the smaller of
            // 2r/3 and the free half edge beyond the exact ones.
            const auto C = c.pts[size_t(j)];
            for (auto [tx, ty] : {std::pair{f.t1x, f.t1y}, std::pair{f.t2x, f.t2y}}) {
                const double t = std::hypot(tx - C.first, ty - C.second);
                const auto N = (tx == f.t1x && ty == f.t1y) ? c.pts[size_t((j + m - 1) % m)]
                                                             : c.pts[size_t((j + 1) % m)];
                const double edge = std::hypot(N.first - C.first, N.second - C.second);
                const double back = std::min(2 * f.r / 3, edge / 2 - t) / 3;
                const double ux = (tx - C.first) / t, uy = (ty - C.second) / t;
                EXPECT_EQ(nearPoints(r, tx + ux * back, ty + uy * back, 0.05), 1)
                    << c.what << " corner " << j << " tangent point near " << tx << "," << ty;
            }
        }
    }
    // The 22.2 of the square, spelled out at its first corner.
    CorrOutline sq;
    sq.polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    const Rounded r = roundOutline(sq, RoundingParam{});
    EXPECT_NEAR(r.y[0], 122.22f, 0.01f);
    EXPECT_EQ(r.x[0], 0.0f);
    EXPECT_EQ(r.types[1], 14);
    EXPECT_NEAR(r.x[4], 122.22f, 0.01f);
    EXPECT_NEAR(r.y[4], 0.0f, 1e-3f);
    EXPECT_EQ(r.types[4], 15);
}

TEST(CornerRounding, AngleWindow)
{
    // The corner at (1000, 0) turns by phi degrees (to the left, towards the
    // ink of this counterclockwise contour, or to the right). Turns just
    // inside the window are rounded, turns just outside are not; the lower
    // bound works on the sine, so a turn of 180 - minang or more is never
    // rounded, whatever the maximal angle.
    struct Case {
        float phi, maxang;
        int mark;
    } cases[] = {
        {90, 140, ROUND_OUTER},  {139.9f, 140, ROUND_OUTER}, {140.1f, 140, 0},
        {20.1f, 140, ROUND_OUTER}, {19.9f, 140, 0},          {165, 180, 0},
        {159.9f, 180, ROUND_OUTER}, {-90, 140, ROUND_INNER}, {-19.9f, 140, 0},
    };
    for (const Case &c : cases) {
        const double a = c.phi * 3.14159265358979 / 180;
        CorrOutline o;
        // The far point closes the contour counterclockwise on either side.
        const float farX = c.phi > 0 ? -3000 : 3000;
        o.polygon({{0, 0},
                   {1000, 0},
                   {float(1000 + 1000 * std::cos(a)), float(1000 * std::sin(a))},
                   {farX, 5000}});
        ASSERT_EQ(o.finish(), 0);
        RoundingParam p;
        p.outmaxang = c.maxang;
        std::vector<int32_t> marks(size_t(o.count()), -1);
        const int n = o.count();
        round_corner_geometry(o.types.data(), o.x.data(), o.y.data(), &n, o.table.data(), &p,
                              marks.data());
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (o.x[size_t(i)] == 1000 && std::fabs(o.y[size_t(i)]) < 1e-3f)
                at = i;
        ASSERT_GE(at, 0);
        EXPECT_EQ(marks[size_t(at)] % 1000, c.mark) << c.phi << " " << c.maxang;
    }
}

TEST(CornerRounding, WhichCornersAreRounded)
{
    const std::vector<std::pair<float, float>> L = {{0, 0},     {600, 0},   {600, 200},
                                                    {200, 200}, {200, 900}, {0, 900}};
    auto sharp = [](const Rounded &r, float x, float y) { return nearPoints(r, x, y, 0.01) > 0; };
    struct Case {
        const char *what;
        RoundingParam p;
        std::vector<int32_t> selection;
        std::vector<std::pair<float, float>> sharpCorners;
    } cases[] = {
        {"all", RoundingParam{}, {}, {}},
        {"outer radius 0: only the concave corner rounded",
         RoundingParam{0, 100, 20, 140, 0, 100, 20, 140, 500, 5000, 0, 1},
         {},
         {{0, 0}, {600, 0}, {600, 200}, {200, 900}, {0, 900}}},
        {"inner radius 0",
         RoundingParam{100, 0, 20, 140, 100, 0, 20, 140, 500, 5000, 0, 1},
         {},
         {{200, 200}}},
        {"maximal angle 80 excludes the 90 degree corners",
         RoundingParam{100, 100, 20, 80, 100, 100, 20, 80, 500, 5000, 0, 1},
         {},
         {{0, 0}, {600, 0}, {600, 200}, {200, 200}, {200, 900}, {0, 900}}},
        {"only the selected corner", RoundingParam{}, {0, 0, 1, 0, 0, 0, 0},
         {{0, 0}, {600, 0}, {200, 200}, {200, 900}, {0, 900}}},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon(L);
        const Rounded r = roundOutline(o, c.p, c.selection);
        ASSERT_EQ(r.status, ROUND_OK) << c.what;
        for (auto [x, y] : L) {
            const bool want = std::find(c.sharpCorners.begin(), c.sharpCorners.end(),
                                        std::pair{x, y})
                != c.sharpCorners.end();
            EXPECT_EQ(sharp(r, x, y), want) << c.what << " at " << x << "," << y;
        }
    }
}

TEST(CornerRounding, StemEnds)
{
    // A stem end of width w on stem edges 2000 long, rounded as one arc of
    // radius w / 2 from 500 units on, as two corners of radius 100 below.
    struct Case {
        float width, factor;
        int arcPoints;     // curve points of the end
        float tipY;        // the highest point
        float centreY;     // where the arc's widest points lie
    } cases[] = {
        {400, 1.0f, 6, 2000, -1},
        {500, 1.0f, 5, 2000, 1750},
        {500, 1.5f, 5, 2125, 1750},
        {500, 0.5f, 5, 2000, 1875},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon({{0, 0}, {c.width, 0}, {c.width, 2000}, {0, 2000}});
        RoundingParam p;
        p.outminang = 20;
        p.dblfactor = c.factor;
        // The bottom corners stay sharp: only the end is selected.
        const Rounded r = roundOutline(o, p, {0, 0, 1, 1, 0});
        ASSERT_EQ(r.status, ROUND_OK) << c.width << " " << c.factor;
        int curve = 0;
        float top = -1e9f;
        for (size_t i = 0; i < r.x.size(); ++i) {
            curve += r.types[i] == 14;
            top = std::max(top, r.y[i]);
        }
        EXPECT_EQ(curve, c.arcPoints) << c.width << " " << c.factor;
        EXPECT_NEAR(top, c.tipY, 0.05f) << c.width << " " << c.factor;
        if (c.centreY > 0) {
            // The middle arc point is on the axis; the arc is a half circle
            // (or ellipse) whose ends touch the stem edges.
            EXPECT_EQ(nearPoints(r, c.width / 2, c.tipY, 0.05), 1) << c.factor;
            const float h = c.width / 2;
            for (size_t i = 0; i < r.x.size(); ++i)
                if (r.types[i] == 14) {
                    const float dx = (r.x[i] - h) / h;
                    const float dy = (r.y[i] - c.centreY) / (c.tipY - c.centreY);
                    EXPECT_NEAR(dx * dx + dy * dy, 1.0f, 1e-3f) << c.factor << " point " << i;
                }
        }
    }
}

TEST(CornerRounding, CurvedStemEnds)
{
    // A stem end bulging slightly over three curve points: the curve points
    // go and the end is rounded as the straight one is, a half circle of
    // radius 250 through (250, 2000), when both its corners are selected.
    // Bulging too far (beyond a fifth of the width), or with a selection that
    // leaves a corner out, the curve points stay.
    struct Case {
        float bulge;
        std::vector<int32_t> selection;
        bool merged;
    } cases[] = {
        {20, {}, true},
        {20, {0, 0, 1, 0, 0, 0, 1, 0, 0}, true},
        {150, {}, false},
        {20, {0, 0, 1, 0, 0, 0, 0, 0, 0}, false},
        {20, {1, 1, 0, 0, 0, 0, 0, 1, 1}, false},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.contour({{0, 0, 13},
                   {500, 0, 13},
                   {500, 2000, 13},
                   {375, 2000 + c.bulge * 0.75f, 14},
                   {250, 2000 + c.bulge, 14},
                   {125, 2000 + c.bulge * 0.75f, 14},
                   {0, 2000, 13}});
        const Rounded r = roundOutline(o, RoundingParam{}, c.selection);
        ASSERT_EQ(r.status, ROUND_OK) << c.bulge;
        EXPECT_EQ(nearPoints(r, 250, 2000 + c.bulge, 0.01) == 1, !c.merged) << c.bulge;
        if (c.merged) {
            EXPECT_EQ(nearPoints(r, 250, 2000, 0.05), 1) << c.bulge;
            for (size_t i = 0; i < r.x.size(); ++i)
                if (r.types[i] == 14 && r.y[i] > 1000)
                    EXPECT_NEAR(std::hypot(r.x[i] - 250, r.y[i] - 1750), 250, 0.05f) << i;
        }
    }
}

TEST(CornerRounding, CornersBesideCurves)
{
    // A D: a stem edge and a half circle of curve points (radius 500 about
    // (0, 500)). At both corners the arc meets the bowl on the bowl itself
    // and without a kink: its end lies on the exact circle, and the arc's own
    // circle nearly touches it there: the arc leaves along the line that
    // touches the bowl's segment at its middle, so the two directions at the
    // end differ by less than half the segment's turn (7.5 degrees); the
    // arc along the corner's own tangent ended 10 units off the bowl. The
    // corner points go.
    const double pi = 3.14159265358979;
    std::vector<CorrPoint> pts = {{0, 0, 13}, {0, 1000, 13}};
    for (int k = 1; k < 12; ++k) {
        const double a = k * pi / 12;
        pts.push_back({float(500 * std::sin(a)), float(500 + 500 * std::cos(a)), 14});
    }
    CorrOutline o;
    o.contour(pts);
    const Rounded r = roundOutline(o, RoundingParam{});
    ASSERT_EQ(r.status, ROUND_OK);
    EXPECT_EQ(nearPoints(r, 0, 1000, 1), 0);
    EXPECT_EQ(nearPoints(r, 0, 0, 1), 0);
    const int n = int(r.x.size());
    auto offBowl = [&](int i) {
        return std::hypot(double(r.x[size_t(i)]), r.y[size_t(i)] - 500.0) - 500;
    };
    // The bowl's own points come back on the circle; the points between
    // them and the stem edge (x = 0) are the arcs.
    std::vector<int> ends; // the last arc point before a bowl point, or after
    for (int i = 0; i + 1 < n; ++i) {
        const int next = (i + 1) % (n - 1);
        const bool onI = std::fabs(offBowl(i)) < 0.01 && r.x[size_t(i)] > 120;
        const bool onN = std::fabs(offBowl(next)) < 0.01 && r.x[size_t(next)] > 120;
        if (onI != onN)
            ends.push_back(onI ? next : i);
    }
    ASSERT_EQ(ends.size(), 2u);
    for (int e : ends) {
        const int dir = r.y[size_t(e)] > 500 ? -1 : 1; // towards the arc
        const int p1 = (e + dir + n - 1) % (n - 1), p2 = (e + 2 * dir + n - 1) % (n - 1);
        EXPECT_LT(std::fabs(offBowl(e)), 0.5) << "arc end " << e;
        // The arc's circle through its end and two points before it.
        const double ax = r.x[size_t(e)], ay = r.y[size_t(e)], bx = r.x[size_t(p1)],
                     by = r.y[size_t(p1)], cx = r.x[size_t(p2)], cy = r.y[size_t(p2)];
        const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        ASSERT_GT(std::fabs(d), 1e-6);
        const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay)
                           + (cx * cx + cy * cy) * (ay - by)) / d;
        const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx)
                           + (cx * cx + cy * cy) * (bx - ax)) / d;
        // The angle at the end between the two centres, near 0 or 180: the
        // angle between the two circles' directions there.
        const double k = std::atan2((ux - ax) * (500 - ay) - (uy - ay) * (0 - ax),
                                    (ux - ax) * (0 - ax) + (uy - ay) * (500 - ay));
        EXPECT_LT(std::min(std::fabs(k), pi - std::fabs(k)), pi / 24) << "kink at " << e;
    }
}

// The closest two neighbouring output points (the closing copy left out)
// of which at least one is not an input point.
double closestNewPair(const Rounded &r, const CorrOutline &in)
{
    auto isInput = [&](size_t i) {
        for (size_t k = 0; k < in.x.size(); ++k)
            if (in.x[k] == r.x[i] && in.y[k] == r.y[i])
                return true;
        return false;
    };
    double best = 1e9;
    const size_t n = r.x.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        if (!isInput(i) || !isInput(j))
            best = std::min(best, std::hypot(double(r.x[i] - r.x[j]), double(r.y[i] - r.y[j])));
    }
    return best;
}

// Whether two edges of the closed polygon through the output points cross.
bool crossesItself(const Rounded &r)
{
    const size_t n = r.x.size() - 1;
    auto side = [&](size_t a, size_t b, size_t c) {
        return (double(r.x[b]) - r.x[a]) * (double(r.y[c]) - r.y[a])
            - (double(r.y[b]) - r.y[a]) * (double(r.x[c]) - r.x[a]);
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t k = i + 2; k < n; ++k) {
            const size_t i2 = i + 1, k2 = (k + 1) % n;
            if (k2 == i)
                continue;
            if (side(i, i2, k) * side(i, i2, k2) < 0 && side(k, k2, i) * side(k, k2, i2) < 0)
                return true;
        }
    return false;
}

// The radius of the circle through three output points.
double circleRadius(const Rounded &r, size_t a, size_t b, size_t c)
{
    const double ax = r.x[a], ay = r.y[a], bx = r.x[b], by = r.y[b], cx = r.x[c], cy = r.y[c];
    const double ab = std::hypot(bx - ax, by - ay), bc = std::hypot(cx - bx, cy - by),
                 ca = std::hypot(ax - cx, ay - cy);
    const double area2 = std::fabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
    return area2 > 0 ? ab * bc * ca / (2 * area2) : 1e9;
}

TEST(CornerRounding, NeighbourCloserThanTheRadius)
{
    // The corner at (1000, 1000) with radius 100 and a neighbour 30 units
    // away. A tangent point there, a curve beyond it: the reach walk goes on
    // over the curve, the tangent point is taken into the arc and the radius
    // stays 100. A corner there that is not rounded itself: the arc is cut
    // to the 30 units and its radius with it. Half a unit away: the corner
    // stays. Never a point the rounding wrote within the tolerance (10) of
    // its neighbour: the corner of radius 30 used to end on the neighbour
    // and double it.
    struct Case {
        const char *what;
        std::vector<CorrPoint> pts;
        float gone_x, gone_y; // an input point the arc takes, or -1
        double radius;        // of the arc at the corner; 0: the corner stays
    } cases[] = {
        {"tangent point, then a curve",
         {{0, 0, 13}, {1000, 0, 13}, {1000, 1000, 13}, {970, 1000, 15}, {700, 1150, 14},
          {300, 1150, 14}, {30, 1000, 15}, {0, 1000, 13}},
         970, 1000, 100},
        {"tangent point on the incoming side",
         {{0, 1000, 13}, {30, 1000, 15}, {300, 1150, 14}, {700, 1150, 14}, {970, 1000, 15},
          {1000, 1000, 13}, {1000, 0, 13}, {0, 0, 13}},
         970, 1000, 100},
        {"a straight point 30 units away",
         {{0, 0, 13}, {1000, 0, 13}, {1000, 1000, 13}, {970, 1001, 13}, {0, 1100, 13}},
         -1, -1, 30},
        {"half a unit away",
         {{0, 0, 13}, {1000, 0, 13}, {1000, 1000, 13}, {999.5f, 1000, 13}, {0, 1100, 13}},
         -1, -1, 0},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.contour(c.pts);
        const Rounded r = roundOutline(o, RoundingParam{});
        ASSERT_EQ(r.status, ROUND_OK) << c.what;
        EXPECT_GE(closestNewPair(r, o), 10.0) << c.what;
        EXPECT_FALSE(crossesItself(r)) << c.what;
        if (c.gone_x >= 0)
            EXPECT_EQ(nearPoints(r, c.gone_x, c.gone_y, 0.01), 0) << c.what;
        if (c.radius == 0) {
            EXPECT_EQ(nearPoints(r, 1000, 1000, 0.01), 1) << c.what;
            continue;
        }
        // The arc: the three curve points beside the tangent point where it
        // leaves the edge x = 1000.
        EXPECT_EQ(nearPoints(r, 1000, 1000, 0.01), 0) << c.what;
        size_t at = 0;
        for (size_t i = 3; i + 3 < r.x.size(); ++i)
            if (r.types[i] == 15 && std::fabs(r.x[i] - 1000) < 0.01f && r.y[i] > 500)
                at = i;
        ASSERT_GT(at, 0u) << c.what;
        const size_t a = r.types[at + 1] == 14 ? at + 1 : at - 3;
        EXPECT_NEAR(circleRadius(r, a, a + 1, a + 2), c.radius, 0.05 * c.radius) << c.what;
    }
}

TEST(CornerRounding, NeighbouringCornersOnUnequalEdgesShareTheShortOne)
{
    // The corners at (1000, 0) and (1000, 100) are 100 apart and both rounded
    // at radius 300; the flat corner at (500, 110) is not rounded. Each arc
    // may use half of the short edge: taken from the wrong neighbour, the arc
    // at (1000, 100) reaches over the other's and the outline turns back.
    CorrOutline o;
    o.polygon({{0, 0}, {1000, 0}, {1000, 100}, {500, 110}, {0, 100}});
    RoundingParam p;
    p.outroc = p.outric = 300;
    const Rounded r = roundOutline(o, p);
    ASSERT_EQ(r.status, ROUND_OK);
    ASSERT_GT(r.x.size(), 6u);
    EXPECT_FALSE(crossesItself(r));
    // Every turn of the point ring (the closing copy left out) goes one way.
    const size_t n = r.x.size() - 1;
    int left = 0, right = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = (i + n - 1) % n, b = (i + 1) % n;
        const double cross = double(r.x[i] - r.x[a]) * (r.y[b] - r.y[i]) - double(r.y[i] - r.y[a]) * (r.x[b] - r.x[i]);
        left += cross > 1e-3;
        right += cross < -1e-3;
    }
    EXPECT_TRUE(left == 0 || right == 0) << left << " left and " << right << " right turns";
}

TEST(CornerRounding, ArcsShareAShortCurveBetweenTheirCorners)
{
    // Two corners 150 apart joined by a short, slightly bulging curve,
    // both rounded with radius 100: each reaches over the curve to the
    // other, which keeps half the way for its own arc. The arcs stay on
    // their halves, in order along the side, and the outline never crosses
    // itself.
    // The lower corner's radius is at most what fits half the side: 75 at
    // a right angle, more where the curve leans out and the corner's angle
    // opens (radius 100 when the upper corner keeps no room).
    struct Case {
        const char *what;
        std::vector<CorrPoint> side; // between (1000, 0) and (1000, 150)
        double maxRadius;
    } cases[] = {
        {"two curve points", {{1004, 50, 14}, {1004, 100, 14}}, 76},
        {"three curve points", {{1003, 37.5f, 14}, {1005, 75, 14}, {1003, 112.5f, 14}}, 76},
        {"a tangent point and a curve point", {{1000, 40, 15}, {1006, 100, 14}}, 84},
    };
    for (const Case &c : cases) {
        // The end of a stem 150 wide, too narrow for a double corner.
        std::vector<CorrPoint> pts = {{0, 0, 13}, {1000, 0, 13}};
        pts.insert(pts.end(), c.side.begin(), c.side.end());
        pts.push_back({1000, 150, 13});
        pts.push_back({0, 150, 13});
        CorrOutline o;
        o.contour(pts);
        // Only the two corners of the short side.
        std::vector<int32_t> sel(size_t(o.count()), 0);
        sel[1] = 1;
        sel[1 + c.side.size() + 1] = 1;
        const Rounded r = roundOutline(o, RoundingParam{}, sel);
        ASSERT_EQ(r.status, ROUND_OK) << c.what;
        EXPECT_FALSE(crossesItself(r)) << c.what;
        EXPECT_EQ(nearPoints(r, 1000, 0, 0.01), 0) << c.what;
        EXPECT_EQ(nearPoints(r, 1000, 150, 0.01), 0) << c.what;
        // Along the side the points climb from one corner's edge to the
        // other's.
        float last = -1e9f;
        int onSide = 0;
        for (size_t i = 0; i + 1 < r.x.size(); ++i)
            if (r.x[i] > 900) {
                EXPECT_GT(r.y[i], last) << c.what << " point " << i;
                last = r.y[i];
                ++onSide;
            }
        EXPECT_GE(onSide, 6) << c.what;
        // The lower corner's arc: its three points after the tangent point
        // where it leaves y = 0.
        size_t at = 0;
        for (size_t i = 1; i + 3 < r.x.size(); ++i)
            if (r.types[i] == 15 && std::fabs(r.y[i]) < 0.01f && r.x[i] > 500)
                at = i;
        ASSERT_GT(at, 0u) << c.what;
        EXPECT_LT(circleRadius(r, at + 1, at + 2, at + 3), c.maxRadius) << c.what;
    }
}

TEST(CornerRounding, CurvePointsTakenIntoAnArc)
{
    // A curve or tangent point loses 10 from its type, in the input and in
    // its output copy (0: none written yet); the count of the side grows.
    // Any other type stays, and so does a copy that is not the point's.
    struct Case {
        int16_t type, outType;
        int outPoint;
        int16_t wantType, wantOut;
        int wantCount;
    } cases[] = {
        {14, 14, 1, 4, 4, 1}, {15, 15, 1, 5, 5, 1},   {14, 0, 0, 4, 0, 1},
        {13, 13, 1, 13, 13, 0}, {12, 12, 1, 12, 12, 0}, {4, 4, 1, 4, 4, 0},
        {14, 13, 1, 4, 13, 1},
    };
    for (const Case &c : cases) {
        int16_t types[3] = {13, c.type, 13};
        int16_t out[2] = {c.outType, 13};
        const int point = 2;
        int count = 0;
        consumecurvepoints(types, &point, out, &c.outPoint, &count);
        EXPECT_EQ(types[1], c.wantType) << c.type;
        EXPECT_EQ(types[0], 13);
        EXPECT_EQ(types[2], 13);
        EXPECT_EQ(out[0], c.wantOut) << c.type << " copy " << c.outType;
        EXPECT_EQ(count, c.wantCount) << c.type;
    }
}

TEST(CornerRounding, CloseNewPointsMerge)
{
    // Points closer than the tolerance merge where the rounding wrote one of
    // them; two input points that close, beside corners left alone, stay.
    struct Case {
        const char *what;
        CorrOutline o;
        RoundingParam p;
        std::vector<int32_t> selection;
        int minPoints; // the contour keeps at least these (closing included)
    };
    RoundingParam tiny;
    tiny.outroc = tiny.outric = tiny.innroc = tiny.innric = 8;
    CorrOutline square;
    square.polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    std::vector<Case> cases = {
        {"arcs smaller than the tolerance", square, tiny, {}, 5},
        {"input points 3 units apart", narrowPoints(), RoundingParam{}, {0, 0, 0, 0, 1, 1, 0, 0, 1}, 9},
    };
    for (const Case &c : cases) {
        const Rounded r = roundOutline(c.o, c.p, c.selection);
        ASSERT_EQ(r.status, ROUND_OK) << c.what;
        EXPECT_GE(closestNewPair(r, c.o), 10.0) << c.what;
        EXPECT_GE(int(r.x.size()), c.minPoints) << c.what;
        EXPECT_FALSE(crossesItself(r)) << c.what;
    }
    // The two narrow corners of the second case are still there.
    const Rounded r = roundOutline(cases[1].o, RoundingParam{}, cases[1].selection);
    EXPECT_EQ(nearPoints(r, 500, 0, 0.001), 1);
    EXPECT_EQ(nearPoints(r, 503, 2, 0.001), 1);
}

TEST(CornerRounding, BadInput)
{
    // Fewer than four points, an open contour: status 1, nothing changed.
    CorrOutline three;
    three.put(12, 0, 0);
    three.put(13, 100, 0);
    three.put(13, 0, 0);
    CorrOutline open;
    open.put(12, 0, 0);
    open.put(13, 1000, 0);
    open.put(13, 1000, 1000);
    open.put(13, 0, 1000);
    for (const CorrOutline *o : {&three, &open}) {
        const Rounded r = roundOutline(*o, RoundingParam{});
        EXPECT_EQ(r.status, ROUND_BAD_OUTLINE);
        EXPECT_EQ(r.x, o->x);
        EXPECT_EQ(r.types, o->types);
    }

    // Degenerate corners: a point repeated, a point on a straight edge, a
    // spike that turns straight back. Each keeps its point, where the
    // parallel edges used to lose the corner point altogether.
    CorrOutline d;
    d.polygon({{0, 0}, {500, 0}, {1000, 0}, {1000, 0}, {1000, 1000}, {1000, 2000}, {1000, 1000},
               {0, 1000}});
    const Rounded r = roundOutline(d, RoundingParam{});
    EXPECT_EQ(r.status, ROUND_OK);
    EXPECT_EQ(nearPoints(r, 500, 0, 0.01), 1);
    EXPECT_EQ(nearPoints(r, 1000, 2000, 0.01), 1);
    for (size_t i = 0; i < r.x.size(); ++i) {
        EXPECT_TRUE(std::isfinite(r.x[i]) && std::isfinite(r.y[i])) << i;
        EXPECT_GE(r.x[i], -0.01f);
        EXPECT_LE(r.x[i], 1000.01f);
    }

    // Too little room: status 2 and the outline as it was; the point
    // appender refuses at its capacity instead of overwriting the last
    // point.
    CorrOutline sq;
    sq.polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    for (int capacity : {5, 12, 20}) {
        const Rounded full = roundOutline(sq, RoundingParam{}, {}, capacity);
        EXPECT_EQ(full.status, ROUND_FULL) << capacity;
        EXPECT_EQ(full.x, sq.x) << capacity;
    }
    EXPECT_EQ(roundOutline(sq, RoundingParam{}, {}, 33).status, ROUND_OK);
    int16_t t[2] = {0, 0};
    float x[2] = {0, 0}, y[2] = {0, 0};
    int count = 0, status = -1;
    const int capacity = 2, type = 13;
    for (float v : {1.0f, 2.0f, 3.0f}) {
        round_setpoint(t, x, y, &count, &type, &v, &v, &capacity, &status);
        EXPECT_EQ(status, v < 3 ? ROUND_OK : ROUND_FULL);
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(x[1], 2.0f);
}

} // namespace
