// Axis edges of a contour group: collected from the marked segments with
// their sides, straightened to one coordinate, sorted, and the edge list
// operations the later phases use.
#include "stemaxisedges.h"
#include "stemfixture.h"
#include "stemmarking.h"
#include "stemphases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The outline set up and its segments marked, as the engine leaves them
// before the axis edges.
struct Marked {
    StemRecords r;
    StemEdgeList vertical{}, horizontal{};
    StemSegmentCounts counts{};
    Marked(const StemOutline &o, double tolerance, double length, int roomV = -1, int roomH = -1) : r(o.n())
    {
        setUp(r, o);
        r.params.axisTolerance = tolerance;
        r.params.stemLength = length;
        stemcounts_clear(&counts);
        EXPECT_EQ(stemextremes(&r.points, &r.params, &counts), 0);
        EXPECT_EQ(stemsegclass(&r.points, &r.params, &counts), 0);
        EXPECT_EQ(edgelist_new(&vertical, roomV < 0 ? counts.vertical : roomV), 0);
        EXPECT_EQ(edgelist_new(&horizontal, roomH < 0 ? counts.horizontal : roomH), 0);
    }
    ~Marked()
    {
        edgelist_free(&vertical);
        edgelist_free(&horizontal);
    }
    int collect() { return axisedges_collect(&r.points, &vertical, &horizontal, &r.params, 0, r.points.contourCount - 1); }
    int32_t &flags(int p) { return r.points.points.flags[p]; }
};

// A clockwise rectangle: points 0 (x0, y0), 1 up, 2 right, 3 down, 4 = 0.
StemOutline rectangle(double x0, double y0, double x1, double y1)
{
    StemOutline o;
    o.polygon({{float(x0), float(y0)}, {float(x0), float(y1)}, {float(x1), float(y1)}, {float(x1), float(y0)}});
    return o;
}

} // namespace

TEST(StemAxisEdges, CollectedWithSidesAndTheLengthRule)
{
    struct Case {
        double length;
        int vertical, horizontal;
    } cases[] = {{10, 2, 2}, {99, 2, 2}, {100, 2, 0}, {299, 2, 0}, {300, 0, 0}};
    for (const Case &c : cases) {
        Marked m(rectangle(0, 0, 100, 300), 0, c.length);
        ASSERT_EQ(m.collect(), 0);
        EXPECT_EQ(m.vertical.count, c.vertical) << c.length;
        EXPECT_EQ(m.horizontal.count, c.horizontal) << c.length;
    }
    // A clockwise outer contour: the left side is the lower edge of the
    // vertical stem (2), the bottom that of the horizontal one (4). The
    // segment leaving the start point is examined as (last, first + 1).
    Marked m(rectangle(0, 0, 100, 300), 0, 10);
    ASSERT_EQ(m.collect(), 0);
    const StemEdge *v = m.vertical.edges, *h = m.horizontal.edges;
    EXPECT_EQ(v[0].flags, 1);
    EXPECT_EQ(v[0].position, 100);
    EXPECT_EQ(v[1].flags, 2);
    EXPECT_EQ(v[1].position, 0);
    EXPECT_EQ(v[1].firstPoint, 4);
    EXPECT_EQ(v[1].secondPoint, 1);
    EXPECT_EQ(v[1].extentStart, 0);
    EXPECT_EQ(v[1].extentEnd, 300);
    EXPECT_EQ(h[0].flags, 8);
    EXPECT_EQ(h[0].position, 300);
    EXPECT_EQ(h[1].flags, 4);
    EXPECT_EQ(h[1].position, 0);

    // The same rectangle as an inner contour (odd nesting) turns every side.
    StemOutline inner = rectangle(0, 0, 100, 300);
    inner.first[0] = 1;
    Marked mi(inner, 0, 10);
    ASSERT_EQ(mi.collect(), 0);
    EXPECT_EQ(mi.vertical.edges[0].flags, 2);
    EXPECT_EQ(mi.horizontal.edges[0].flags, 4);
}

TEST(StemAxisEdges, SerifPointsKeepTheirSegmentsOut)
{
    // 0x2000 lies between a serif's stem point and its tip; 0x1000 is a tip.
    // Point 2 ends the top (1, 2) and starts the right side (2, 3).
    struct Case {
        int32_t flags;
        int vertical, horizontal;
    } cases[] = {{0, 2, 2}, {0x2000, 1, 1}, {0x3000, 1, 2}, {0x1000, 2, 2}};
    for (const Case &c : cases) {
        Marked m(rectangle(0, 0, 100, 300), 0, 10);
        m.flags(2) |= c.flags;
        ASSERT_EQ(m.collect(), 0);
        EXPECT_EQ(m.vertical.count, c.vertical) << std::hex << c.flags;
        EXPECT_EQ(m.horizontal.count, c.horizontal) << std::hex << c.flags;
    }
    // A horizontal segment with 0x2000 at an end and no tip is left out.
    Marked m(rectangle(0, 0, 100, 300), 0, 10);
    m.flags(3) |= 0x2000;
    m.flags(4) |= 0x2000 | 0x1000;
    m.flags(0) |= 0x2000 | 0x1000;
    ASSERT_EQ(m.collect(), 0);
    EXPECT_EQ(m.horizontal.count, 1) << "the bottom (3, 4) needs a tip at 3";
}

TEST(StemAxisEdges, StraightenedToOneCoordinate)
{
    struct Case {
        double a, b, want;
    } cases[] = {{100.2, 100.6, 100}, {99.5, 100.5, 100}, {100.3, 100.9, 101}, {-100.3, -100.9, -101}};
    for (const Case &c : cases) {
        // The left side runs from the repetition of the start (x a) to point 1 (x b).
        StemOutline o;
        o.polygon({{float(c.a), 0}, {float(c.b), 300}, {400, 300}, {400, 0}});
        Marked m(o, 1, 10);
        ASSERT_EQ(m.collect(), 0);
        axisedges_straighten(&m.r.points, &m.vertical, &m.r.params, 1);
        const StemPointPart &p = m.r.points.points;
        EXPECT_EQ(p.x[1], c.want) << c.a;
        EXPECT_EQ(p.x[4], c.want) << c.a;
        EXPECT_EQ(p.x[0], c.want) << "the start follows its repetition";
        EXPECT_EQ(p.x[2], 400);
        bool found = false;
        for (int i = 0; i < m.vertical.count; ++i)
            found = found || m.vertical.edges[i].position == c.want;
        EXPECT_TRUE(found) << c.a;
    }
    // On axis 0 a zone height equal to an end wins over the rounded mean.
    // The outline arrives in single precision: the zone holds that value.
    double zones[2] = {double(500.4f), 500};
    int16_t kinds[1] = {1};
    for (const bool zoned : {true, false}) {
        StemOutline o;
        o.polygon({{0, 0}, {0, 500.4f}, {400, 499.6f}, {400, 0}});
        Marked m(o, 1, 10);
        if (zoned) {
            m.r.params.zones = zones;
            m.r.params.zoneKinds = kinds;
            m.r.params.zoneCount = m.r.params.zoneCapacity = 1;
        }
        ASSERT_EQ(m.collect(), 0);
        axisedges_straighten(&m.r.points, &m.horizontal, &m.r.params, 0);
        const StemPointPart &p = m.r.points.points;
        EXPECT_EQ(p.y[1], zoned ? zones[0] : 500) << zoned;
        EXPECT_EQ(p.y[2], p.y[1]) << zoned;
        m.r.params.zones = nullptr;
        m.r.params.zoneKinds = nullptr;
    }
}

TEST(StemAxisEdges, ListsWithoutRoomEndTheCollection)
{
    // Lists sized short of the segments give 17 and keep what fitted; the
    // segments come top, right, bottom, left.
    struct Case {
        int roomV, roomH, status, vertical, horizontal;
    } cases[] = {{2, 2, 0, 2, 2}, {1, 2, 17, 1, 2}, {2, 1, 17, 1, 1}, {0, 0, 17, 0, 0}};
    for (const Case &c : cases) {
        Marked m(rectangle(0, 0, 100, 300), 0, 10, c.roomV, c.roomH);
        EXPECT_EQ(m.collect(), c.status) << c.roomV << " " << c.roomH;
        EXPECT_EQ(m.vertical.count, c.vertical) << c.roomV << " " << c.roomH;
        EXPECT_EQ(m.horizontal.count, c.horizontal) << c.roomV << " " << c.roomH;
    }
    // The whole phase hands the status on.
    Marked m(rectangle(0, 0, 100, 300), 0, 10, 1, 2);
    StemWidthList w[2]{};
    StemRangeList ranges[2]{};
    const StemGroup g{0, 0, 0, 4};
    EXPECT_EQ(stemaxisedges(&m.r.points, &m.r.params, &m.vertical, &m.horizontal, &w[0], &w[1], &ranges[0],
                            &ranges[1], &g),
              17);
}

namespace {

StemEdgeList handList(const std::vector<double> &positions)
{
    StemEdgeList l{};
    EXPECT_EQ(edgelist_new(&l, int(positions.size())), 0);
    l.count = int(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        l.edges[i].position = positions[i];
        l.edges[i].firstPoint = int(i);
        l.edges[i].links[0] = 100 + int(i);
        l.edges[i].linkCount = 1;
    }
    return l;
}

} // namespace

TEST(StemAxisEdges, SortedByExchangesEqualOnesReversed)
{
    struct Case {
        std::vector<double> positions;
        std::vector<int> order; // first points after the sort
    } cases[] = {
        {{5, 3, 5}, {1, 2, 0}},
        {{1, 2}, {0, 1}},
        {{2, 2}, {1, 0}},
        {{7}, {0}},
        {{4, 3, 2, 1}, {3, 2, 1, 0}},
        {{1, 1, 1}, {2, 1, 0}},
    };
    for (const Case &c : cases) {
        StemEdgeList l = handList(c.positions);
        ASSERT_EQ(axisedges_sort(&l), 0);
        for (size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(l.edges[i].firstPoint, c.order[i]) << i;
            EXPECT_EQ(l.edges[i].links[0], 100 + c.order[i]) << "the link list moves with its edge";
        }
        axisedges_qsort(&l);
        for (int i = 1; i < l.count; ++i)
            EXPECT_LE(l.edges[i - 1].position, l.edges[i].position);
        edgelist_free(&l);
    }
}

TEST(StemAxisEdges, CopyGrowAndWriteBack)
{
    StemEdgeList l = handList({1, 2});
    StemEdge &source = l.edges[0];
    source.links = static_cast<int *>(std::realloc(source.links, 12 * sizeof(int)));
    source.linkCapacity = 12;
    source.linkCount = 7;
    for (int k = 0; k < 7; ++k)
        source.links[k] = 40 + k;
    source.flags = 0x21;
    source.target = 9;
    ASSERT_EQ(axisedge_copy(&l.edges[1], &source), 0);
    const StemEdge &copy = l.edges[1];
    EXPECT_EQ(copy.linkCapacity, 12);
    EXPECT_EQ(copy.linkCount, 7);
    EXPECT_NE(copy.links, source.links);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(copy.links[k], 40 + k);
    EXPECT_EQ(copy.flags, 0x21);
    EXPECT_EQ(copy.target, 9);
    EXPECT_EQ(copy.position, 1);

    // Growth by 30 once the count has passed the capacity.
    l.count = 3;
    ASSERT_EQ(axisedges_grow(&l), 0);
    EXPECT_EQ(l.capacity, 32);
    EXPECT_EQ(l.edges[31].linkCapacity, 5);
    EXPECT_EQ(l.edges[31].linkCount, 0);
    l.count = 32;
    ASSERT_EQ(axisedges_grow(&l), 0);
    EXPECT_EQ(l.capacity, 32);
    edgelist_free(&l);

    // A contour 0 .. 4 whose last point repeats its first: writing either
    // keeps the two equal; the other points stay.
    struct Case {
        int first, second, both;
        std::vector<double> want;
    } cases[] = {
        {4, 1, 1, {7, 7, 0, 0, 7}},
        {4, 1, 0, {7, 0, 0, 0, 7}},
        {0, 2, 0, {7, 0, 0, 0, 7}},
        {2, 3, 1, {0, 0, 7, 7, 0}},
        {-1, 9, 1, {0, 0, 0, 0, 0}},
    };
    const int ends[1] = {4};
    for (const Case &c : cases) {
        std::vector<double> coords(5, 0);
        StemEdge e{};
        e.position = 7;
        e.firstPoint = c.first;
        e.secondPoint = c.second;
        EXPECT_EQ(axisedge_writeback(coords.data(), 5, &e, ends, 0, 0, c.both), 0);
        EXPECT_EQ(coords, c.want) << c.first << " " << c.second;
    }
}
