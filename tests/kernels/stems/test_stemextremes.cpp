// Round stems between curve extremes, single extremes tied to zones or
// linked to straight edges, and the point links these give, on rings, dots
// and half-moons of curve points.
#include "stemcurveextremes.h"
#include "stemengine.h"
#include "stemextlinks.h"
#include "stemfixture.h"
#include "stemmarking.h"
#include "stemphases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Points = std::vector<std::pair<float, float>>;

// A closed contour of curve points through pts (types 12, then 14).
void curves(StemOutline &o, const Points &pts, int word)
{
    for (size_t k = 0; k <= pts.size(); ++k)
        o.add(k == 0 ? 12 : 14, pts[k % pts.size()].first, pts[k % pts.size()].second);
    o.first.push_back(word);
    o.second.push_back(0);
}

// Clockwise (y up), as recognition takes every contour; starts at the top.
Points circle(double cx, double cy, double r, int n = 16)
{
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = M_PI / 2 - 2 * M_PI * k / n;
        p.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
    }
    return p;
}

StemOutline ring(double cx, double cy, double outer, double inner)
{
    StemOutline o;
    curves(o, circle(cx, cy, outer), 0);
    curves(o, circle(cx, cy, inner), 1);
    return o;
}

int engine(StemRecords &r, int16_t mode = 0)
{
    const float zones[4] = {};
    return stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones);
}

// The marks and a contour group of everything, as the engine gives them
// before its group phases, with edge lists of room for every point.
struct Marked {
    StemRecords r;
    StemEdgeList xs{}, ys{};
    StemGroup g{};
    explicit Marked(const StemOutline &o) : r(o.n())
    {
        setUp(r, o);
        StemSegmentCounts counts{};
        stemcounts_clear(&counts);
        stemextremes(&r.points, &r.params, &counts);
        stemsegclass(&r.points, &r.params, &counts);
        edgelist_new(&xs, o.n());
        edgelist_new(&ys, o.n());
        g = {0, r.points.contourCount - 1, 0, o.n() - 1};
        // The bands of the plain run: widths 100 to 4000.
        for (double *band : {r.params.bands[2], r.params.bands[3]}) {
            band[0] = 2050;
            band[1] = 1950;
        }
    }
    ~Marked()
    {
        edgelist_free(&xs);
        edgelist_free(&ys);
    }
    int32_t flags(int p) const { return r.points.points.flags[p]; }
    int partner(int p) const { return r.points.points.partner[p]; }
};

void setZones(StemParams &q, std::vector<double> &storage, std::vector<int16_t> &kinds,
              const std::vector<std::pair<double, int16_t>> &zones)
{
    storage.clear();
    kinds.clear();
    for (const auto &[h, k] : zones) {
        storage.push_back(h);
        storage.push_back(h);
        kinds.push_back(k);
    }
    q.zones = storage.data();
    q.zoneKinds = kinds.data();
    q.zoneCount = q.zoneCapacity = int(zones.size());
}

} // namespace

TEST(StemExtremes, RingPairsOuterWithInner)
{
    // Outer contour points 0 .. 16, inner 17 .. 33; both start at the top,
    // so the extremes lie at k = 0, 4, 8, 12 of each.
    StemOutline o = ring(1000, 1000, 700, 550);
    StemRecords r(o.n());
    setUp(r, o);
    ASSERT_EQ(engine(r), 0);
    const int inner = 17;
    for (int k : {0, 4, 8, 12}) {
        const int p = inner + k;
        EXPECT_TRUE(r.points.points.flags[p] & 0x10000) << k;
        // The inner top's partner is the outer top, and so on; the start
        // point stands for its repetition.
        EXPECT_EQ(r.points.points.partner[p] % 17, k) << k;
        EXPECT_FALSE(r.points.points.flags[k == 0 ? 0 : k] & 0x10000) << "the outer extreme is the reference";
    }
}

TEST(StemExtremes, PairTestBoundsAndKinds)
{
    struct Case {
        const char *name;
        double outer, inner;
        bool paired;
    } cases[] = {
        {"150 apart", 700, 550, true},
        {"4000 apart", 6000, 2000, true},
        {"4000.5 apart", 6000, 1999.5, false},
        {"99 apart", 700, 601, false},
    };
    for (const Case &c : cases) {
        Marked m(ring(7000, 7000, c.outer, c.inner));
        m.r.params.bands[3][1] = m.r.params.bands[2][1] = 5000;
        ASSERT_EQ(stemcurvepairs(&m.r.points, &m.r.params, &m.xs, &m.ys, &m.g), 0) << c.name;
        EXPECT_EQ(bool(m.flags(17) & 0x10000), c.paired) << c.name;
        if (c.paired)
            EXPECT_EQ(m.partner(17), 0) << c.name;
    }
    // Two maxima both convex (two outer contours, one above the other) never
    // pair; each stays single.
    StemOutline two;
    curves(two, circle(1000, 1000, 300), 0);
    curves(two, circle(1000, 1800, 300), 0);
    Marked m(two);
    ASSERT_EQ(stemcurvepairs(&m.r.points, &m.r.params, &m.xs, &m.ys, &m.g), 0);
    for (int i = 0; i < m.ys.count; ++i)
        EXPECT_EQ(m.ys.edges[i].flags & 0xF0, 0xA0) << i;
}

TEST(StemExtremes, ZoneTies)
{
    // Ring bottom: outer at y 300 (convex), inner at 450; top outer 1700.
    struct Case {
        const char *name;
        std::vector<std::pair<double, int16_t>> zones;
        int outerBottomZone; // -1: not tied
    } cases[] = {
        {"a zone inside the stem wins over a nearer one outside", {{350, 2}, {280, 2}}, 0},
        {"without one inside, the nearest", {{280, 2}, {250, 2}}, 0},
        {"nothing within 375", {{-100, 2}}, -1},
        {"a later zone wins a tie", {{320, 2}, {320, 2}}, 1},
    };
    for (const Case &c : cases) {
        Marked m(ring(1000, 1000, 700, 550));
        std::vector<double> heights;
        std::vector<int16_t> kinds;
        setZones(m.r.params, heights, kinds, c.zones);
        ASSERT_EQ(stemcurvepairs(&m.r.points, &m.r.params, &m.xs, &m.ys, &m.g), 0) << c.name;
        const int bottom = 8;
        if (c.outerBottomZone < 0) {
            EXPECT_FALSE(m.flags(bottom) & 0x100000) << c.name;
        } else {
            EXPECT_TRUE(m.flags(bottom) & 0x100000) << c.name;
            EXPECT_EQ(m.partner(bottom), 65535 - c.outerBottomZone) << c.name;
        }
        m.r.params.zones = nullptr;
        m.r.params.zoneKinds = nullptr;
    }
    // A single y extreme is tied to the nearest zone within 375; a single x
    // extreme is only marked single. (An ellipse: a circle would be a dot.)
    StemOutline disc;
    Points ellipse = circle(1000, 1000, 600);
    for (auto &pt : ellipse)
        pt.second = float(1000 + (pt.second - 1000) * 2 / 3);
    curves(disc, ellipse, 0);
    Marked m(disc);
    std::vector<double> heights;
    std::vector<int16_t> kinds;
    setZones(m.r.params, heights, kinds, {{1650, 1}, {300, 2}});
    ASSERT_EQ(stemcurvepairs(&m.r.points, &m.r.params, &m.xs, &m.ys, &m.g), 0);
    EXPECT_EQ(m.partner(8), 65535 - 1);
    EXPECT_TRUE(m.flags(8) & 0x100000);
    EXPECT_EQ(m.partner(0), 65535 - 0);
    EXPECT_FALSE(m.flags(4) & 0x100000);
    for (int i = 0; i < m.xs.count; ++i)
        EXPECT_EQ(m.xs.edges[i].flags & 0xF0, 0xA0);
    m.r.params.zones = nullptr;
    m.r.params.zoneKinds = nullptr;
}

TEST(StemExtremes, ADotGetsNoFlags)
{
    StemOutline dot;
    curves(dot, circle(500, 500, 40, 8), 0);
    Marked m(dot);
    ASSERT_EQ(stemcurvepairs(&m.r.points, &m.r.params, &m.xs, &m.ys, &m.g), 0);
    ASSERT_EQ(m.xs.count, 2);
    ASSERT_EQ(m.ys.count, 2);
    for (const StemEdgeList *l : {&m.xs, &m.ys})
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(l->edges[i].flags & 0xF0, 0) << i;
}

TEST(StemExtremes, SingleExtremeLinksToAStraightEdge)
{
    // A half-moon: its left side a curve with one x extreme at (0, 500), its
    // right side straight at x = gap.
    struct Case {
        const char *name;
        float gap, top;
        bool linked;
    } cases[] = {
        {"150 apart", 150, 800, true},
        {"the extreme at an end of the edge's extent", 150, 500, false},
        {"the edge shorter than a fifth of the distance", 1400, 690, false},
    };
    for (const Case &c : cases) {
        StemOutline o;
        o.add(12, 300, 0);
        o.add(14, 100, 150);
        o.add(14, 0, 500);
        o.add(14, 100, 850);
        o.add(13, 300, 1000);
        o.add(13, c.gap, c.top);
        o.add(13, c.gap, c.top - (c.top == 690 ? 200 : 600));
        o.add(13, 300, 0);
        o.first.push_back(0);
        o.second.push_back(0);
        StemRecords r(o.n());
        setUp(r, o);
        ASSERT_EQ(engine(r), 0) << c.name;
        const int32_t *f = r.points.points.flags;
        EXPECT_EQ(bool(f[2] & 0x40000), c.linked) << c.name;
        if (c.linked) {
            // The straight edge lies above the half extent: its point links
            // to the extreme.
            const int s = (f[5] & 0x40000) ? 5 : 6;
            EXPECT_TRUE(f[s] & 0x40000) << c.name;
            EXPECT_TRUE(f[s] & 0x10000) << c.name;
            EXPECT_EQ(r.points.points.partner[s], 2) << c.name;
        }
    }
}

TEST(StemExtremes, ExtremeLinkPointsAndInsertion)
{
    // Straight edge S and extreme E as the phase leaves them: the lower one
    // links to the upper one when the link lies wholly above the half extent.
    struct Case {
        double straight, extreme, half;
        int linkedPoint, partner;
    } cases[] = {{300, 200, 100, 1, 0}, {300, 200, 250, 0, 1}, {300, 200, 400, 0, 1}, {200, 200, 100, 1, 0}};
    for (const auto &c : cases) {
        StemOutline o;
        o.polygon({{0, 0}, {0, 10}, {10, 10}});
        StemRecords r(o.n());
        setUp(r, o);
        StemEdgeList s{}, e{};
        edgelist_new(&s, 2);
        edgelist_new(&e, 2);
        s.count = e.count = 1;
        s.edges[0].position = c.straight;
        s.edges[0].firstPoint = 0;
        s.edges[0].flags = 0x1000;
        s.edges[0].word2 = 0;
        e.edges[0].position = c.extreme;
        e.edges[0].firstPoint = 1;
        stemextlink_points(&r.points, &s, &e, c.half, 0);
        EXPECT_TRUE(r.points.points.flags[0] & 0x80000);
        EXPECT_TRUE(r.points.points.flags[1] & 0x80000);
        EXPECT_TRUE(r.points.points.flags[c.linkedPoint] & 0x10000) << c.half;
        EXPECT_EQ(r.points.points.partner[c.linkedPoint], c.partner) << c.half;
        edgelist_free(&s);
        edgelist_free(&e);
    }
    // Insertion keeps the list sorted and renumbers references and links at
    // or after the new place; at the end nothing is renumbered.
    StemEdgeList l{};
    edgelist_new(&l, 3);
    l.count = 3;
    const double positions[3] = {100, 200, 300};
    for (int i = 0; i < 3; ++i) {
        l.edges[i].position = positions[i];
        l.edges[i].reference = i == 2 ? 1 : 0;
    }
    StemEdge copy = l.edges[0];
    copy.position = 250;
    copy.flags = 0x7FF3;
    int j = 2, p = -1;
    ASSERT_EQ(stemedge_insert(&l, &copy, &j, &p), 0);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(j, 3);
    EXPECT_EQ(l.count, 4);
    EXPECT_EQ(l.edges[2].flags, 0x803);
    EXPECT_DOUBLE_EQ(l.edges[3].position, 300);
    EXPECT_EQ(l.edges[3].reference, 1);
    copy.position = 900;
    j = 1;
    ASSERT_EQ(stemedge_insert(&l, &copy, &j, &p), 0);
    EXPECT_EQ(p, 4);
    EXPECT_EQ(j, 1);
    EXPECT_EQ(l.edges[3].reference, 1);
    edgelist_free(&l);
}
