// The steps of a stem-adjust run on small edge lists and outlines: stretch
// entries, the stretch fit and point move, grid positioning and target
// completion, spacing and re-centring, the extreme edge phase and the serif
// lengths, each as a table of the cases that tell a fault.
#include "stemaxisedges.h"
#include "stemdots.h"
#include "stemedgelinks.h"
#include "stemedgegrid.h"
#include "stemengine.h"
#include "stemextremefit.h"
#include "stemfixture.h"
#include "stemgroupadjust.h"
#include "stemphases.h"
#include "stemserifadjust.h"
#include "stemstretch.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Scales {
    float x0 = stemscale_x, y0 = stemscale_y;
    Scales(float x, float y)
    {
        stemscale_x = x;
        stemscale_y = y;
    }
    ~Scales()
    {
        stemscale_x = x0;
        stemscale_y = y0;
    }
};

struct EdgeSpec {
    double position, target;
    int16_t flags;
    std::vector<int> links;
    double extentStart = 0, extentEnd = 0;
    int reference = -1;
};

// An edge list owning its records.
struct Edges {
    StemEdgeList list{};
    explicit Edges(const std::vector<EdgeSpec> &specs, int room = 0)
    {
        const int n = int(specs.size()) > room ? int(specs.size()) : room;
        EXPECT_EQ(edgelist_new(&list, n), 0);
        for (const EdgeSpec &s : specs) {
            StemEdge &e = list.edges[list.count++];
            e.position = s.position;
            e.target = s.target;
            e.flags = s.flags;
            e.extentStart = s.extentStart;
            e.extentEnd = s.extentEnd;
            e.reference = s.reference;
            e.firstPoint = e.secondPoint = -1;
            for (int l : s.links)
                EXPECT_EQ(axisedge_addlink(l, int(&s - specs.data()), &list), 0);
        }
    }
    ~Edges() { edgelist_free(&list); }
    StemEdge &operator[](int i) { return list.edges[i]; }
    std::vector<double> targets() const
    {
        std::vector<double> t;
        for (int i = 0; i < list.count; ++i)
            t.push_back(list.edges[i].target);
        return t;
    }
};

// Stretch lists with room for a few stems.
struct Stretch {
    StemStretch s{};
    Stretch()
    {
        for (StemEdgeList &l : s.lists)
            EXPECT_EQ(edgelist_new(&l, 16), 0);
    }
    ~Stretch() { stemstretch_free(&s); }
    const StemEdgeList &x() const { return s.lists[STRETCH_X]; }
    const StemEdgeList &y() const { return s.lists[STRETCH_Y]; }
};

} // namespace

TEST(StemAdjust, StretchEntriesOfOneStem)
{
    const double vertical[8] = {100, 0, 100, 200, 140, 0, 140, 200};
    const struct {
        const char *name;
        int widen;
        float fx, fy;
        double w;
        int made;
        std::vector<double> xTargets, yTargets; // in list order
    } cases[] = {
        // A scaling run: the half width times the factor, both ends.
        {"kind 8 stem doubled in x", 0, 2, 0, 40, 1, {80, 160, 80, 160}, {}},
        // Stroke scaling: -29990 asks for 50 units, -30010 for 30, -45 for 45
        // (the factor 1.25, 0.75 and 1.125 of a 40-unit stem).
        {"-29990: 50 wide", 1, -29990, 0, 40, 1, {95, 145, 95, 145}, {}},
        {"-30010: 30 wide", 1, -30010, 0, 40, 1, {105, 135, 105, 135}, {}},
        {"-45: 45 wide", 1, -45, 0, 40, 1, {97.5, 142.5, 97.5, 142.5}, {}},
        {"no factors: nothing", 0, 0, 0, 40, 1, {}, {}},
        {"a negative factor meets width 0", 1, -45, 0, 0, 0, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Stretch st;
        EXPECT_EQ(stemstretch_stem(&st.s, vertical, c.w, c.widen, c.fx, c.fy), c.made);
        ASSERT_EQ(st.x().count, int(c.xTargets.size()));
        EXPECT_EQ(st.y().count, int(c.yTargets.size()));
        for (int i = 0; i < st.x().count; ++i) {
            // The widening run opens the sides by w / 15000 before moving them.
            EXPECT_NEAR(st.x().edges[i].target, c.xTargets[size_t(i)], 1e-9 + c.widen * 0.01) << i;
            EXPECT_EQ(st.x().edges[i].reference, int(st.x().edges[i % 2 ? i - 1 : i + 1].position)) << "opposite";
            EXPECT_NEAR(st.x().edges[i].position, i % 2 ? 140 : 100, c.widen * 0.01);
        }
    }
    // Edges of length 0 have no ratio: no entry, no NaN.
    const double zeroEdges[2][8] = {{100, 0, 100, 0, 140, 0, 140, 200}, {100, 0, 100, 200, 140, 50, 140, 50}};
    for (const double *p : zeroEdges) {
        Stretch st;
        EXPECT_EQ(stemstretch_stem(&st.s, p, 40, 1, 2, 2), 0);
        EXPECT_EQ(st.x().count + st.y().count, 0);
    }
}

TEST(StemAdjust, StretchDirectionsUnifyBeyondAQuarter)
{
    // P1P2 250 long; P3P4 200 (exactly 25 % apart) or 199. The second end's
    // amount follows the slanted P2 -> P4 until the lengths differ by more
    // than a quarter, then the first end's direction (1, 0).
    const struct {
        double p4y;
        double half; // the second pair's half width after widening
    } cases[] = {{200, 20 + 40 * (40 / std::hypot(40.0, 50.0)) / 2}, {199, 20 + 40.0 / 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p4y);
        const double p[8] = {0, 0, 0, 250, 40, 0, 40, c.p4y};
        Stretch st;
        ASSERT_EQ(stemstretch_stem(&st.s, p, 40, 1, 2, 0), 1);
        ASSERT_EQ(st.x().count, 4);
        EXPECT_NEAR(st.x().edges[3].target - st.x().edges[2].target, 2 * c.half, 1e-6);
        EXPECT_NEAR(st.x().edges[1].target - st.x().edges[0].target, 2 * (20 + 20), 1e-6);
    }
}

TEST(StemAdjust, StretchFitAndPointMove)
{
    {
        Scales scales(1.5f, 0);
        // Partners 100 and 160; a second entry at 160 follows and goes.
        Edges e({{100, 0, 0, {}, 0, 0, 160}, {160, 0, 0, {}, 0, 0, 100}, {160, 0, 0, {}, 0, 0, 100}});
        ASSERT_EQ(stemstretch_fit(&e.list, 1), 0);
        EXPECT_EQ(e.targets(), (std::vector<double>{85, 175}));
        // The y factor is not the x list's.
        Scales other(1.5f, 3);
        Edges f({{100, 0, 0, {}, 0, 0, 160}, {160, 0, 0, {}, 0, 0, 100}});
        ASSERT_EQ(stemstretch_fit(&f.list, 1), 0);
        EXPECT_EQ(f.targets(), (std::vector<double>{85, 175}));
    }
    const struct {
        const char *name;
        std::vector<EdgeSpec> edges;
        std::vector<double> in, out;
    } cases[] = {
        {"one edge shifts all", {{100, 104, 0, {}}}, {0, 100, 250}, {4, 104, 254}},
        {"two edges", {{100, 104, 0, {}}, {200, 190, 0, {}}}, {150, 250, 50}, {147, 240, 54}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Edges e(c.edges);
        std::vector<double> other(c.in.size(), 7), out(c.in.size(), -1);
        stemedges_movepoints(c.in.data(), other.data(), &e.list, out.data(), 0, int(c.in.size()) - 1);
        EXPECT_EQ(out, c.out);
    }
    // Two edges at one position: the point that ends the first takes its
    // target exactly, though the interpolation follows the second.
    Edges e({{100, 104, 0, {}, 0, 50}, {100, 110, 0, {}, 60, 90}});
    const double in[2] = {100, 100}, other[2] = {50, 75};
    double out[2] = {};
    stemedges_movepoints(in, other, &e.list, out, 0, 1);
    EXPECT_EQ(out[0], 104);
    EXPECT_EQ(out[1], 110);
}

TEST(StemAdjust, GridPositioning)
{
    StemOutline o;
    o.polygon({{0, 0}, {10, 0}, {10, 10}});
    StemRecords r(o.n());
    setUp(r, o);
    // Re-centring in run mode -10: A 100 (target 100.4) with B 140 (150),
    // and an opposite overlapping stem C 130 over D 110.
    {
        Edges e({{100, 100.4, 0x20, {3}}, {110, 111, 0x90, {}}, {130, 129, 0x20, {1}}, {140, 150, 0x90, {}}});
        ASSERT_EQ(stemedges_grid(0, -10, &r.points, &e.list, 1, 0, 500), 0);
        EXPECT_EQ(e[0].target, 95);
        EXPECT_EQ(e[3].target, 145);
        // C, D: w0 20, w1 18: each end 1 inwards.
        EXPECT_EQ(e[2].target, 129);
        EXPECT_EQ(e[1].target, 111);
    }
    // Width centring: with the grid flag clear a reference edge on the
    // outline's lowest coordinate keeps it.
    const struct {
        int gridFlag;
        double reference, linked;
    } cases[] = {{0, 10, 60}, {1, 5, 55}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gridFlag);
        Edges e({{10, 12, 0x20 | 0x40 | 0x80, {1}}, {50, 62, 0x90, {}}});
        ASSERT_EQ(stemedges_grid(c.gridFlag, -20, &r.points, &e.list, 1, 10, 400), 0);
        EXPECT_EQ(e[0].target, c.reference);
        EXPECT_EQ(e[1].target, c.linked);
    }
    // Nothing for run mode 0 or beyond -30.
    for (int m : {0, -31, -43}) {
        Edges e({{10, 12.3, 0x20, {1}}, {50, 62.7, 0x90, {}}});
        ASSERT_EQ(stemedges_grid(0, m, &r.points, &e.list, 1, 10, 400), 0);
        EXPECT_EQ(e.targets(), (std::vector<double>{12.3, 62.7})) << m;
    }
}

TEST(StemAdjust, TargetCompletion)
{
    StemOutline o;
    o.polygon({{0, 0}, {10, 0}, {10, 10}});
    StemRecords r(o.n());
    setUp(r, o);
    const struct {
        const char *name;
        std::vector<EdgeSpec> edges;
        std::vector<double> positions, targets;
    } cases[] = {
        {"three plain edges at one position become one, snapped",
         {{100.3, 0, 0, {}}, {100.3, 0, 0, {}}, {100.3, 0, 0, {}}},
         {100.3},
         {100}},
        {"reference targets 0.05 apart merge", {{100, 0, 0xA0, {}}, {101, 0.05, 0xA0, {}}}, {101}, {0.05}},
        {"0.1 apart they stay", {{100, 0, 0xA0, {}}, {101, 0.1, 0xA0, {}}}, {100, 101}, {0, 0.1}},
        {"a run all given up keeps its first edge",
         {{50, 50, 0x20, {}}, {100, 7, 0x100 | 0x800, {}}, {100, 8, 0x100 | 0x800, {}}},
         {50, 100},
         {50, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Edges e(c.edges);
        ASSERT_EQ(stemedges_complete(&r.points, &e.list, &r.params, 1, 1), 0);
        ASSERT_EQ(e.list.count, int(c.positions.size()));
        for (int i = 0; i < e.list.count; ++i) {
            EXPECT_EQ(e[i].position, c.positions[size_t(i)]) << i;
            EXPECT_NEAR(e[i].target, c.targets[size_t(i)], 1e-9) << i;
        }
    }
    // Handing links over needs room; without memory the completion says so
    // (and the engine's run ends with it).
    {
        Edges full({{100, 0, 0xE0, {2}}, {101, 0.05, 0xE0, {3, 3, 3, 3, 3}}, {150, 150, 0x90, {}}, {160, 160, 0x90, {}}});
        zovSetAllocFailAfter(0);
        const int status = stemedges_complete(&r.points, &full.list, &r.params, 1, 1);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, 1004);
    }
    // A removal renumbers the links above it.
    Edges e({{50, 50, 0x100, {}}, {60, 60, 0x20 | 0x40, {2}}, {80, 80, 0x90, {}}});
    e[2].reference = 1;
    ASSERT_EQ(stemedges_complete(&r.points, &e.list, &r.params, 1, 1), 0);
    ASSERT_EQ(e.list.count, 2);
    EXPECT_EQ(e[0].links[0], 1);
    EXPECT_EQ(e[1].reference, 0);
}

TEST(StemAdjust, SpacingMergeAndRecentring)
{
    const struct {
        const char *name;
        std::vector<EdgeSpec> edges;
        std::vector<double> targets;
    } cases[] = {
        {"overlapping 210 over 200 pushes later ones by 12",
         {{0, 210, 0, {}, 0, 100}, {1, 200, 0, {}, 50, 150}, {2, 300, 0, {}, 500, 600}},
         {210, 212, 312}},
        {"touching extents overlap", {{0, 210, 0, {}, 0, 100}, {1, 200, 0, {}, 100, 150}}, {210, 212}},
        {"apart extents do not", {{0, 210, 0, {}, 0, 100}, {1, 200, 0, {}, 101, 150}}, {210, 200}},
        {"in order nothing moves", {{0, 200, 0, {}, 0, 100}, {1, 210, 0, {}, 50, 150}}, {200, 210}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Edges e(c.edges);
        stemedges_space(&e.list);
        EXPECT_EQ(e.targets(), c.targets);
    }
    // Re-centring an unmoved reference: 100 (100.4) and its link 140 (150)
    // shift by (40 - 49.6) / 2 = -4.8.
    Edges r({{100, 100.4, 0x20 | 0x40, {1}}, {140, 150, 0x90, {}, 0, 10}});
    stemedges_recentre(&r.list, 1);
    EXPECT_EQ(r.targets(), (std::vector<double>{96, 145}));

    // The merge without a factor, as in stroke scaling: each edge once,
    // those that neither hang nor link marked for the fit to skip.
    Edges axis({{10, 10, 0x20 | 0x40, {1}}, {50, 50, 0x90, {}}, {90, 90, 0, {}}});
    axis[1].reference = 0;
    const struct {
        float factor;
        std::vector<int> opposite;
    } merges[] = {{0, {0, 0, -999999}}, {1.5f, {50, 10, -999999}}};
    for (const auto &m : merges) {
        SCOPED_TRACE(m.factor);
        StemEdgeList to{};
        ASSERT_EQ(stemstretch_merge(&to, &axis.list, m.factor), 0);
        ASSERT_EQ(to.count, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(to.edges[i].reference, i == 0 && m.factor == 0 ? axis[0].reference : m.opposite[size_t(i)]) << i;
            EXPECT_EQ((to.edges[i].flags & 0x400) != 0, i == 2) << i;
        }
        edgelist_free(&to);
    }
}

namespace {

// A bowl of curve points: right, top, left and bottom extremes on a circle
// of radius 100, the start at the right one.
StemOutline bowl()
{
    StemOutline o;
    const double a = 100 / std::sqrt(2.0);
    const float pts[9][2] = {{100, 0}, {float(a), float(a)}, {0, 100}, {-float(a), float(a)}, {-100, 0},
                             {-float(a), -float(a)}, {0, -100}, {float(a), -float(a)}, {100, 0}};
    for (int i = 0; i < 9; ++i)
        o.add(i == 0 ? 12 : 14, pts[i][0], pts[i][1]);
    o.first.push_back(0);
    o.second.push_back(0);
    return o;
}

void markBowl(StemPointTable &t)
{
    int32_t *f = t.points.flags;
    f[0] |= 0x10;
    f[8] |= 0x10;
    f[2] |= 0x40;
    f[4] |= 0x8;
    f[6] |= 0x20;
}

} // namespace

TEST(StemAdjust, ExtremesAndCurveInterpolation)
{
    const StemOutline o = bowl();
    StemRecords r(o.n());
    setUp(r, o);
    markBowl(r.points);
    std::vector<double> x(r.points.points.x, r.points.points.x + 9), y(r.points.points.y, r.points.points.y + 9);
    // The top extreme up by 6: the curve points follow by their share on y.
    y[2] = 106;
    stemcurves_interpolate(&r.points, y.data(), 0, 0, 0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(y[size_t(i)], -100 + (206.0 / 200) * (o.y[size_t(i)] + 100), 1e-4) << i;
        EXPECT_EQ(x[size_t(i)], o.x[size_t(i)]) << "x stays";
    }
    // The check after the move: a top that is no longer above both
    // neighbours loses its bit, and the points linked to it their link.
    // (Without the bottom mark the contour is not interpolated.)
    r.points.points.flags[6] = (r.points.points.flags[6] & ~0x20) | 0x10000;
    r.points.points.partner[6] = 2;
    y.assign(r.points.points.y, r.points.points.y + 9);
    y[2] = 60;
    StemEdgeList none[2]{};
    StemGroup g{0, 0, 0, 8};
    ASSERT_EQ(stemextremes_fit(&none[0], &none[1], nullptr, nullptr, nullptr, nullptr, &r.params, &r.points, &g,
                               x.data(), y.data()),
              0);
    EXPECT_EQ(r.points.points.flags[2] & 0x40, 0);
    EXPECT_EQ(r.points.points.flags[6] & 0x10000, 0);
    EXPECT_EQ(r.points.points.flags[4] & 0x8, 0x8) << "the left extreme stays one";

    // All-curve contours with at most three marked extremes are not
    // interpolated; with four they are.
    const struct {
        int marked;
        int status;
    } checks[] = {{2, 2014}, {3, 2014}, {4, 0}};
    for (const auto &c : checks) {
        StemRecords q(o.n());
        setUp(q, o);
        for (int i = 0; i < q.points.points.count; ++i)
            q.points.points.flags[i] |= 0x200;
        const int at[4] = {2, 4, 6, 1};
        for (int k = 0; k < c.marked; ++k)
            q.points.points.flags[at[k]] |= 0x20;
        EXPECT_EQ(stemcurve_contourcheck(&q.points, 0, 8), c.status) << c.marked;
    }
}

namespace {

// A contour with a serif at its foot: stem point, the serif's inner corner,
// its tip at x tip, and the rest of the contour. mirrored puts the tip to
// the right of the stem.
StemOutline serif(float tip, bool mirrored)
{
    const float m = mirrored ? -1 : 1;
    StemOutline o;
    o.polygon({{m * 100, 300}, {m * 100, 10}, {m * 60, 10}, {m * tip, 0}, {m * 200, 0}, {m * 200, 300}});
    return o;
}

void markSerif(StemPointTable &t, int r, int between, int s)
{
    t.points.flags[r] |= 0x800;
    t.points.flags[between] |= 0x2000;
    t.points.flags[s] |= 0x1000;
}

} // namespace

TEST(StemAdjust, SerifLengths)
{
    // A serif 103 long on a grid of 10 becomes 100: the tip side moves 3
    // towards the stem, left or right.
    const struct {
        const char *name;
        float tip;
        bool mirrored;
        double step;
        double tipX, cornerX;
    } cases[] = {
        {"tip left of the stem", -3, false, 10, 0, 63},
        {"tip right of the stem", -3, true, 10, 0, -63},
        {"already whole", -3, false, 1, -3, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StemOutline o = serif(c.tip, c.mirrored);
        StemRecords r(o.n());
        setUp(r, o);
        markSerif(r.points, 1, 2, 3);
        r.params.hGridStep = c.step;
        StemRangeList ranges{};
        ASSERT_EQ(stemserif_lengths(&r.points, &r.params, nullptr, &ranges), 0);
        EXPECT_EQ(r.points.points.x[3], c.tipX);
        EXPECT_EQ(r.points.points.x[2], c.cornerX);
        EXPECT_EQ(r.points.points.x[1], c.mirrored ? -100 : 100) << "the stem point stays";
    }
    // Across the start point: the stem point is the last point (and the
    // first), the serif begins after the first.
    {
        StemOutline o;
        o.polygon({{100, 10}, {60, 10}, {-3, 0}, {200, 0}, {200, 300}, {100, 300}});
        StemRecords r(o.n());
        setUp(r, o);
        markSerif(r.points, 6, 1, 2);
        r.points.points.flags[0] |= 0x800;
        r.params.hGridStep = 10;
        ASSERT_EQ(stemserif_lengths(&r.points, &r.params, nullptr, nullptr), 0);
        EXPECT_EQ(r.points.points.x[2], 0);
        EXPECT_EQ(r.points.points.x[0], r.points.points.x[6]) << "closed";
    }
    // Two tips without a stem point between them.
    {
        const StemOutline o = serif(-3, false);
        StemRecords r(o.n());
        setUp(r, o);
        r.points.points.flags[2] |= 0x1000;
        r.points.points.flags[3] |= 0x1000;
        EXPECT_EQ(stemserif_lengths(&r.points, &r.params, nullptr, nullptr), 2011);
    }
}

TEST(StemAdjust, SerifRefitFollowsItsZone)
{
    // The stem edge leans: from the stem point (100, 10) up to (120, 300).
    StemOutline o;
    o.polygon({{120, 300}, {100, 10}, {60, 10}, {-3, 0.4f}, {200, 0.4f}, {200, 300}});
    StemRecords r(o.n());
    setUp(r, o);
    markSerif(r.points, 1, 2, 3);
    const double heights[4] = {0.4, 500, 700, -200};
    ASSERT_EQ(stemzones_engine(&r.params, heights), 0);
    r.points.points.partner[3] = stemzone_code(0);
    std::vector<double> x(r.points.points.x, r.points.points.x + o.n()), y(r.points.points.y, r.points.points.y + o.n());
    ASSERT_EQ(stemserif_refit(&r.points, x.data(), y.data(), 0, 0, &r.params), 0);
    const double h = -0.4 * 20 / 290;
    for (int i : {1, 2, 3}) {
        EXPECT_NEAR(r.points.points.y[i], o.y[size_t(i)] - 0.4, 1e-6) << i;
        EXPECT_NEAR(r.points.points.x[i], o.x[size_t(i)] + h, 1e-6) << i;
    }
    EXPECT_EQ(r.points.points.x[4], 200) << "beyond the tip nothing moves";
    stemparams_free_arrays(&r.params);
}

TEST(StemAdjust, ADotIsPlacedAsADot)
{
    // A small round contour, 50 wide and 46 high: as a dot it takes one
    // whole number of grid steps both ways; the grid fit alone would round
    // each extreme on its own (to 50 by 40 here).
    StemOutline o;
    const float cx = 121, cy = 29, rx = 25, ry = 23, a = 0.70710678f;
    const float pts[9][2] = {{cx + rx, cy},          {cx + a * rx, cy + a * ry}, {cx, cy + ry},
                             {cx - a * rx, cy + a * ry}, {cx - rx, cy},          {cx - a * rx, cy - a * ry},
                             {cx, cy - ry},          {cx + a * rx, cy - a * ry}, {cx + rx, cy}};
    for (int i = 0; i < 9; ++i)
        o.add(i == 0 ? 12 : 14, pts[i][0], pts[i][1]);
    o.first.push_back(0);
    o.second.push_back(0);
    StemRecords r(o.n());
    setUp(r, o);
    markBowl(r.points);
    // The extremes of a dot are convex (a marking bit of their own).
    for (int i : {0, 2, 4, 6, 8})
        r.points.points.flags[i] |= 0x8000000;
    r.params.hGridStep = r.params.vGridStep = 10;
    Edges xs({{cx - rx, 0, 0x20, {}}, {cx + rx, 0, 0x20, {}}}), ys({{cy - ry, 0, 0x20, {}}, {cy + ry, 0, 0x20, {}}});
    xs[0].firstPoint = 4;
    xs[1].firstPoint = 0;
    ys[0].firstPoint = 6;
    ys[1].firstPoint = 2;
    int dot[4];
    ASSERT_EQ(stemdot_test(&r.points, 0, 8, dot), 0) << "a dot";
    std::vector<double> x(r.points.points.x, r.points.points.x + 9), y(r.points.points.y, r.points.points.y + 9);
    StemGroup g{0, 0, 0, 8};
    ASSERT_EQ(stemextremes_fit(&ys.list, &xs.list, nullptr, nullptr, nullptr, nullptr, &r.params, &r.points, &g,
                               x.data(), y.data()),
              0);
    const double w = x[0] - x[4], h = y[2] - y[6];
    EXPECT_EQ(w, h) << "one number of steps both ways";
    EXPECT_EQ(std::fmod(w, 10), 0);
}
