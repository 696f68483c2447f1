#include "stemedgelinks.h"
#include "stemengine.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The engine's scale factors for one test, restored afterwards.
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
    double position, start, end;
    int16_t flags;
    int firstPoint;
};

// An edge list of the edges given, each with its own link list of 5.
struct Edges {
    StemEdgeList list{};
    explicit Edges(const std::vector<EdgeSpec> &specs)
    {
        EXPECT_EQ(edgelist_new(&list, int(specs.size())), 0);
        list.count = int(specs.size());
        for (size_t i = 0; i < specs.size(); ++i) {
            StemEdge &e = list.edges[i];
            e.position = specs[i].position;
            e.extentStart = specs[i].start;
            e.extentEnd = specs[i].end;
            e.flags = specs[i].flags;
            e.firstPoint = e.secondPoint = specs[i].firstPoint;
            e.reference = -1;
        }
    }
    ~Edges() { edgelist_free(&list); }
    StemEdge &operator[](int i) { return list.edges[i]; }
};

// Zones as {height, grid height, kind}, with the grid steps and bands.
struct Params {
    std::vector<double> entries;
    std::vector<int16_t> kinds;
    StemParams p{};
    Params(const std::vector<std::vector<double>> &zones, double hStep = 1, double vStep = 1,
           int16_t flags = 0)
    {
        for (const auto &z : zones) {
            entries.push_back(z[0]);
            entries.push_back(z[1]);
            kinds.push_back(int16_t(z[2]));
        }
        p.flags = flags;
        p.hGridStep = hStep;
        p.vGridStep = vStep;
        p.halfXExtent = p.halfYExtent = 500;
        p.zoneCount = p.zoneCapacity = int(zones.size());
        p.zones = entries.empty() ? nullptr : entries.data();
        p.zoneKinds = kinds.empty() ? nullptr : kinds.data();
        p.bands[0][0] = p.bands[1][0] = 100; // widths 50 to 150 on both axes
        p.bands[0][1] = p.bands[1][1] = 50;
    }
};

// A point table of n points for the link marks, tag 7.
struct Points {
    std::vector<int32_t> flags, partner;
    std::vector<double> x, y;
    StemPointTable t{};
    explicit Points(int n) : flags(n), partner(n), x(n), y(n)
    {
        t.tag = 7;
        t.points = {n, flags.data(), partner.data(), x.data(), y.data()};
    }
};

struct WidthList {
    StemWidthList list{};
    WidthList() { EXPECT_EQ(valuelist_new(&list), 0); }
    ~WidthList() { valuelist_free(&list); }
};

} // namespace

TEST(StemEdgeLinks, WidthUnitsFollowTheScaleFactors)
{
    struct Case {
        double width, step;
        float sx, sy;
        int axis, units;
    } cases[] = {
        {81.4, 1, 0, 0, 1, 81},
        {81.5, 1, 0, 0, 1, 82},
        {-81.5, 1, 0, 0, 1, -82},
        {40, 1, 2, 0, 1, 80},          // a factor
        {40, 1, -60, 0, 1, 60},        // a fixed width
        {-40, 1, -60, 0, 1, -60},      // with the width's sign
        {40, 1, -15020, 0, 1, 15020},  // 40 + 14980
        {-40, 1, -15020, 0, 1, -15020},
        {40, 1, -15000, 0, 1, 40},     // no change
        {40, 1, 2, 3, 0, 120},         // axis 0 takes the y factor
        {40, 1, 0, 2, 1, 40},          // axis 1 ignores it
        {81, 2, 0, 0, 1, 41},          // 40.5 away from zero
        {-81, 2, 0, 0, 1, -41},
        {81.4, 0, 0, 0, 1, 81},        // a step of 0 counts as 1
        {81.4, -5, 0, 0, 0, 81},       // and so does a negative one
        {40, 0, 2, 0, 1, 80},
    };
    for (const Case &c : cases) {
        Scales scales(c.sx, c.sy);
        int units = -999;
        StemRangeList ranges{};
        EXPECT_EQ(stemwidth_units(&ranges, c.width, c.step, &units, 0x8000, c.axis), 0);
        EXPECT_EQ(units, c.units) << c.width << " step " << c.step << " factors " << c.sx << ", " << c.sy;
    }
}

TEST(StemEdgeLinks, ZonesAndSnapping)
{
    // Zones: 0 (bottom, grid 0), 500 (top, grid 512), 500.5 (top, grid 520),
    // 700 without a kind, 700.5 (top, grid 704).
    Params zones({{0, 0, 2}, {500, 512, 1}, {500.5, 520, 1}, {700, 700, 0}, {700.5, 704, 1}});
    struct Case {
        double position, vStep, step;
        int axis;
        int zone;
        double target;
    } cases[] = {
        {500.4, 1, 1, 0, 1, 512},    // the first of two zones in reach
        {501.2, 1, 1, 0, 2, 520},    // only the later one within 1
        {501.6, 1, 1, 0, -1, 502},   // none: rounded to the grid
        {700, 1, 1, 0, 4, 704},      // a zone without kind is passed by
        {-1, 1, 1, 0, 0, 0},         // the tolerance holds its bound
        {-1.01, 1, 1, 0, -1, -1},
        {503, 4, 1, 0, 1, 512},      // the tolerance is the vertical step
        {503, 0, 1, 0, -1, 503},     // 0 counts as 1
        {503, -3, 1, 0, -1, 503},
        {500.4, 1, 1, 1, 1, 500},    // axis 1 never takes a zone
        {125, 1, 10, 1, 1, 130},     // halves away from zero
        {-125, 1, 10, 1, 1, -130},
        {123.4, 1, 0, 1, 1, 123},    // a step of 0 counts as 1
        {123.5, 1, -7, 1, 1, 124},
    };
    for (const Case &c : cases) {
        zones.p.vGridStep = c.vStep;
        Edges edges({{c.position, 0, 100, 4, 0}});
        if (c.axis == 0)
            EXPECT_EQ(axisedge_zone(&edges[0], &zones.p), c.zone) << c.position;
        axisedge_snap(&edges[0], c.step, c.axis, &zones.p);
        EXPECT_DOUBLE_EQ(edges[0].target, c.target) << c.position << " step " << c.step;
    }
    Params none({});
    Edges edges({{500, 0, 100, 4, 0}});
    EXPECT_EQ(axisedge_zone(&edges[0], &none.p), -1);
}

TEST(StemEdgeLinks, GridLinkChoosesTheReference)
{
    struct Case {
        EdgeSpec a, b;
        double halfExtent;
        int units;
        int reference;
        double targetA, targetB;
    } cases[] = {
        // The longer extent is the reference, the first one on a tie.
        {{100.4, 0, 300, 2, 1}, {180.2, 0, 200, 1, 2}, 500, 80, 0, 100, 180},
        {{100.4, 0, 200, 2, 1}, {180.2, 0, 300, 1, 2}, 500, 80, 1, 100, 180},
        {{100.4, 300, 0, 2, 1}, {180.2, 0, 300, 1, 2}, 500, 80, 0, 100, 180},
        // An extreme copy: the reference by the half extent, not by length.
        {{100.4, 0, 10, 0x802, 1}, {180.2, 0, 300, 1, 2}, 500, 80, 0, 100, 180},
        {{100.4, 0, 300, 2, 1}, {180.2, 0, 10, 0x801, 2}, 50, 80, 1, 100, 180},
        {{100.4, 0, 300, 2, 1}, {180.2, 0, 10, 0x801, 2}, 100.4, 80, 1, 100, 180},
    };
    for (const Case &c : cases) {
        Edges edges({c.a, c.b});
        Points points(4);
        ASSERT_EQ(axisedge_gridlink(&edges.list, &points.t, 0, 1, c.halfExtent, 1, c.units), 0);
        const int attached = 1 - c.reference;
        EXPECT_DOUBLE_EQ(edges[0].target, c.targetA);
        EXPECT_DOUBLE_EQ(edges[1].target, c.targetB);
        EXPECT_EQ(edges[c.reference].flags & 0xF0, 0xE0);
        EXPECT_EQ(edges[attached].flags & 0xF0, 0x90);
        EXPECT_EQ(edges[attached].reference, c.reference);
        ASSERT_EQ(edges[c.reference].linkCount, 1);
        EXPECT_EQ(edges[c.reference].links[0], attached);
        EXPECT_EQ(edges[attached].linkCount, 0);
        EXPECT_EQ(points.flags[1] | points.flags[2], 0) << "no mark from the grid link";
    }
}

TEST(StemEdgeLinks, AttachPlacesAndMarks)
{
    struct Case {
        int units;
        double step;
        int mark;
        double target;
    } cases[] = {
        {-3, 10, 0, 170},  // below its reference
        {3, 10, 1, 230},
        {3, 0, 1, 203},    // a step of 0 counts as 1
        {-3, -2, 0, 197},
    };
    for (const Case &c : cases) {
        Edges edges({{200, 0, 100, 2, 3}, {175, 0, 100, 1, 5}});
        edges[0].target = 200;
        Points points(6);
        points.flags[5] = 0x100;
        ASSERT_EQ(axisedge_attach(&points.t, &edges.list, 0, 1, c.units, c.step, c.mark), 0);
        EXPECT_DOUBLE_EQ(edges[1].target, c.target);
        EXPECT_EQ(points.flags[5], c.mark ? 0x10100 : 0x100);
        EXPECT_EQ(points.partner[5], c.mark ? 3 : 0);
        EXPECT_EQ(edges[1].reference, 0);
    }
}

TEST(StemEdgeLinks, LinkPairWithZonesAndWidths)
{
    // Bottom zone at 0 (grid 0), top zone at 700 (grid 704).
    struct Case {
        double low, high;
        int axis;
        int16_t flags;
        int convert;
        float sy;
        bool linked;
        double targetLow, targetHigh;
        std::vector<double> widths;
    } cases[] = {
        // Both in zones: nothing linked, no width.
        {0.5, 700.4, 0, 1, 0, 0, false, 0, 0, {}},
        // The lower in a zone: it takes the zone, the upper is attached above.
        {0.5, 170.7, 0, 1, 0, 0, true, 0, 170, {170.2}},
        // The upper in a zone: the lower is attached below it.
        {530.2, 700.4, 0, 0x1008, 0, 0, true, 534, 704, {170}},
        // Axis 1 never looks at zones.
        {0.5, 700.4, 1, 0, 0, 0, true, 1, 701, {}},
        // The conversion flag lets the y factor give the units.
        {0.5, 170.7, 0, 0x1001, 1, 2, true, 0, 340, {340}},
        // Neither in a zone: the longer (here the first) goes on the grid.
        {100.4, 270.6, 0, 8, 0, 0, true, 100, 270, {170.2}},
    };
    for (const Case &c : cases) {
        Scales scales(0, c.sy);
        Params zones({{0, 0, 2}, {700, 704, 1}}, 1, 1, c.flags);
        Edges edges({{c.low, 0, 300, 4, 1}, {c.high, 0, 200, 8, 2}});
        Points points(4);
        WidthList widths;
        StemRangeList ranges{};
        const double d = c.high - c.low;
        ASSERT_EQ(axisedge_linkpair(&ranges, &edges.list, &widths.list, &zones.p, &points.t, 1, d, 500, 0,
                                    1, c.convert, c.axis),
                  0);
        const int linked = (edges[0].flags | edges[1].flags) & 0x80;
        EXPECT_EQ(linked != 0, c.linked) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(edges[0].target, c.targetLow) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(edges[1].target, c.targetHigh) << c.low << " " << c.high;
        ASSERT_EQ(widths.list.count, int(c.widths.size()));
        for (size_t k = 0; k < c.widths.size(); ++k) {
            EXPECT_NEAR(widths.list.widths[k], c.widths[k], 1e-9);
            EXPECT_EQ(widths.list.ids[k], 7) << "the point table's tag";
        }
    }
}

TEST(StemEdgeLinks, ListsGrowInTheirSteps)
{
    std::vector<EdgeSpec> specs{{0, 0, 1000, 2, 0}};
    for (int i = 1; i <= 11; ++i)
        specs.push_back({double(10 * i), 0, 100, 1, i});
    Edges edges(specs);
    Points points(12);
    std::vector<int> capacities;
    for (int i = 1; i <= 11; ++i) {
        ASSERT_EQ(axisedge_attach(&points.t, &edges.list, 0, i, i, 1, 0), 0);
        capacities.push_back(edges[0].linkCapacity);
    }
    EXPECT_EQ(capacities, (std::vector<int>{5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15}));
    ASSERT_EQ(edges[0].linkCount, 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(edges[0].links[i], i + 1);

    // A link list that cannot grow: 1004, the target and flags already set stay.
    Edges full(specs);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(axisedge_addlink(i, 0, &full.list), 0);
    zovSetAllocFailAfter(0);
    EXPECT_EQ(axisedge_attach(&points.t, &full.list, 0, 6, 4, 1, 0), STEM_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(full[0].linkCount, 5);
    EXPECT_EQ(full[0].linkCapacity, 5);
    EXPECT_DOUBLE_EQ(full[6].target, 4);
    EXPECT_EQ(full[6].flags & 0x90, 0x90);

    WidthList widths;
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ(stemwidths_push(&widths.list, i + 0.5, i), 0);
    EXPECT_EQ(widths.list.capacity, 150);
    EXPECT_EQ(widths.list.count, 101);
    EXPECT_EQ(widths.list.widths[100], 100.5);
    EXPECT_EQ(widths.list.ids[49], 49);
    EXPECT_EQ(widths.list.widths[50], 50.5);
    while (widths.list.count < widths.list.capacity)
        ASSERT_EQ(stemwidths_push(&widths.list, 1, 1), 0);
    for (int fail = 0; fail < 2; ++fail) {
        zovSetAllocFailAfter(fail);
        EXPECT_EQ(stemwidths_push(&widths.list, 2, 2), STEM_NO_MEMORY) << fail;
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(widths.list.count, 150) << "nothing stored past the arrays";
        EXPECT_EQ(widths.list.capacity, 150);
    }
    ASSERT_EQ(stemwidths_push(&widths.list, 2, 2), 0);
    EXPECT_EQ(widths.list.capacity, 200);
}

TEST(StemEdgeLinks, LinkFirstPair)
{
    struct Case {
        double first, second;
        int16_t flags0, flags1;
        double step;
        double band0, band1;
        bool linked;
        double target1;
    } cases[] = {
        {100, 180.4, 2, 1, 1, 100, 50, true, 180},
        {100, 180.4, 0x82, 1, 1, 100, 50, false, 0},   // already in a stem
        {100, 180.4, 2, 0x81, 1, 100, 50, false, 0},
        {100, 160, 2, 1, 60, 60, 50, false, 0},         // not beyond the grid step
        {100, 160, 2, 1, 40, 60, 50, true, 200},        // 1.5 steps: 2
        {100, 100.8, 2, 1, 0, 1, 5, false, 0},          // a step of 0 counts as 1
        {100, 101.6, 2, 1, 0, 1, 5, true, 102},
        {100, 260, 2, 1, 1, 100, 50, false, 0},         // outside the band
        {100, 40, 2, 1, 1, 100, 50, false, 0},          // the wrong order
    };
    for (const Case &c : cases) {
        for (int axis = 0; axis < 2; ++axis) {
            Params params({}, 1, 1, 1);
            (axis == 1 ? params.p.hGridStep : params.p.vGridStep) = c.step;
            params.p.bands[1 - axis][0] = c.band0;
            params.p.bands[1 - axis][1] = c.band1;
            Edges edges({{c.first, 0, 300, c.flags0, 1}, {c.second, 0, 200, c.flags1, 2}});
            Points points(4);
            WidthList widths;
            StemRangeList ranges{};
            ASSERT_EQ(axisedges_linkfirst(&edges.list, &points.t, &widths.list, &ranges, &params.p, axis, 0),
                      0);
            EXPECT_EQ(edges[1].reference == 0, c.linked) << c.second << " axis " << axis;
            EXPECT_DOUBLE_EQ(edges[1].target, c.target1) << c.second << " axis " << axis;
            EXPECT_EQ(widths.list.count, c.linked ? 1 : 0);
            EXPECT_TRUE(std::isfinite(edges[0].target));
        }
    }
    // Fewer than two edges: nothing to link.
    Params params({});
    Edges one({{100, 0, 300, 2, 1}});
    Points points(2);
    WidthList widths;
    EXPECT_EQ(axisedges_linkfirst(&one.list, &points.t, &widths.list, nullptr, &params.p, 1, 0), 0);
    EXPECT_EQ(one[0].flags, 2);
}
