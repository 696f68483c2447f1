// Sorted axis edges paired into stems: the pair test's rules one at a time,
// the first pass preferring the narrower stem, the second attaching further
// edges to references; and the sight line that keeps a counter or a stroke
// from lying between the two edges of a stem.
#include "stemaxislink.h"
#include "stemfixture.h"
#include "stemrecog.h"
#include "stemsightline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One hand-made edge: position is its coordinate across the stem, start and end its range along
// the edge. The side value goes straight into the edge's flags, and a pair needs the right side at
// each end: in the cases below, 2 then 1 links on axis 1, 4 then 8 on axis 0, in ascending
// position.
struct EdgeSpec {
    double position, start, end;
    int16_t side;
};

// Hand-made edges over a point table of the outline given (by default one
// segment far away), linked as the axis-edge phase links them.
struct Linking {
    StemRecords r;
    StemEdgeList list{};
    StemWidthList widths{};
    // Starts at a value no test accepts, so that only a call to link can set it to 0.
    int status = -1;
    // Fills records, parameters and edges but does not link, so a test can still change r.params
    // before it calls link.
    Linking(const std::vector<EdgeSpec> &specs, const StemOutline &outline) : r(outline.n())
    {
        setUp(r, outline);
        // A length of 0 switches the minimum length rule off in effect, since no extent falls
        // short of it.
        r.params.stemLength = 0;
        // Each band is a centre and a half-width: 100 and 100 accept distances from 0 to 200, so
        // the widths used here pass on either axis unless a test narrows its band.
        r.params.bands[0][0] = r.params.bands[1][0] = 100;
        r.params.bands[0][1] = r.params.bands[1][1] = 100;
        EXPECT_EQ(edgelist_new(&list, int(specs.size())), 0);
        // The edges are written into the list's storage directly, so the count has to be set by
        // hand.
        list.count = int(specs.size());
        for (size_t i = 0; i < specs.size(); ++i) {
            StemEdge &e = list.edges[i];
            e.position = specs[i].position;
            e.extentStart = specs[i].start;
            e.extentEnd = specs[i].end;
            e.flags = specs[i].side;
            // These edges come from no outline point, and -1 says so. The outline serves only as
            // something that can block the view between them.
            e.firstPoint = e.secondPoint = -1;
        }
        EXPECT_EQ(valuelist_new(&widths), 0);
    }
    ~Linking()
    {
        edgelist_free(&list);
        valuelist_free(&widths);
    }
    // Links over the whole point table, from 0 to the last point, so every segment of the outline
    // can block a pair.
    int link(int axis)
    {
        return status = axisedges_link(&r.points, &list, &widths, nullptr, &r.params, 0, r.points.points.count - 1,
                                       axis);
    }
    // Indices are those of the specs, so the checks rely on linking leaving the edges in the order
    // they were given.
    const StemEdge &operator[](int i) const { return list.edges[i]; }
};

// A segment one unit long that runs out and back, near (10000, 10000). The hand-made edges stay
// within 600, so it cannot lie between them, and the pair rules alone decide.
StemOutline farAway()
{
    StemOutline o;
    o.add(12, 10000, 10000);
    o.add(13, 10001, 10000);
    o.add(13, 10000, 10000);
    o.first.push_back(0);
    o.second.push_back(0);
    return o;
}

// The contour goes to the second point and returns to the first, which closes it without enclosing
// an area: a single stroke to put in the way of a sight line.
StemOutline segment(float x0, float y0, float x1, float y1)
{
    StemOutline o;
    o.add(12, x0, y0);
    o.add(13, x1, y1);
    o.add(13, x0, y0);
    o.first.push_back(0);
    o.second.push_back(0);
    return o;
}

} // namespace

TEST(StemAxisLink, FirstPassPrefersTheNarrowerStem)
{
    // Edges at 0 and 50 (lower) and 100 (upper): (0, 100) passes first, then
    // (50, 100) does and is linked instead; 0 joins only a reference 100.
    for (const bool longerTop : {false, true}) {
        // Both candidate widths, 100 and 50, lie inside the band, and 0 and 50 are on the same
        // side and cannot pair. The two runs differ only in the top edge's extent, 300 or 400,
        // which decides whether 50 or 100 becomes the reference.
        Linking l({{0, 0, 300, 2}, {50, 0, 300, 2}, {100, 0, longerTop ? 400.0 : 300.0, 1}}, farAway());
        ASSERT_EQ(l.link(1), 0);
        // Bit 0x80 marks a linked edge, 0x20 the reference of a stem and 0x10 an edge attached to
        // a reference.
        EXPECT_EQ(l[1].flags & 0x80, 0x80);
        EXPECT_EQ(l[2].flags & 0x80, 0x80);
        if (!longerTop) {
            EXPECT_EQ(l[1].flags & 0x20, 0x20) << "the first of equal extents is the reference";
            EXPECT_EQ(l[0].flags & 0x80, 0) << longerTop;
            EXPECT_EQ(l[0].target, 0) << "an unlinked edge keeps its own position";
            EXPECT_EQ(l[2].target, 100);
        } else {
            EXPECT_EQ(l[2].flags & 0x20, 0x20);
            EXPECT_EQ(l[0].flags & 0x90, 0x90) << "attached below the reference";
            EXPECT_EQ(l[0].reference, 2);
            EXPECT_EQ(l[0].target, 0);
            // The two links are edge 1 from the first pass and edge 0 from the second.
            EXPECT_EQ(l[2].linkCount, 2);
        }
    }
}

// The rows mostly come as neighbours on either side of one limit. With 0x10 set the overlap must
// reach a fifth of the distance, 20 for 100; without it, the whole distance. The last row has
// extents of 300 and 310 but shares only 290 to 300, and 10 is below 20: the overlap counts, not
// the extents.
TEST(StemAxisLink, PairTestRules)
{
    struct Case {
        const char *what;
        EdgeSpec a, b;
        int axis;
        int16_t flags;
        double bandCentre, bandHalf, stemLength;
        bool linked;
    } cases[] = {
        {"overlapping", {0, 0, 300, 2}, {100, 0, 300, 1}, 1, 0x14, 100, 100, 0, true},
        {"extents only touching", {0, 0, 100, 2}, {100, 100, 300, 1}, 1, 0x14, 100, 100, 0, false},
        {"upper edge first", {0, 0, 300, 1}, {100, 0, 300, 2}, 1, 0x14, 100, 100, 0, false},
        {"0x10: 20 for 100", {0, 0, 20, 4}, {100, 0, 20, 8}, 0, 0x14, 100, 100, 0, true},
        {"0x10: 19 for 100", {0, 0, 19, 4}, {100, 0, 19, 8}, 0, 0x14, 100, 100, 0, false},
        {"without 0x10: 100 for 100", {0, 0, 100, 4}, {100, 0, 100, 8}, 0, 0x04, 100, 100, 0, true},
        {"without 0x10: 99 for 100", {0, 0, 99, 4}, {100, 0, 99, 8}, 0, 0x04, 100, 100, 0, false},
        {"band edge", {0, 0, 300, 2}, {100, 0, 300, 1}, 1, 0x14, 50, 50, 0, true},
        {"outside the band", {0, 0, 300, 2}, {100, 0, 300, 1}, 1, 0x14, 50, 49, 0, false},
        {"stem length, axis 1", {0, 0, 300, 2}, {100, 0, 299, 1}, 1, 0x14, 100, 100, 300, false},
        {"stem length, not axis 0", {0, 0, 300, 4}, {100, 0, 299, 8}, 0, 0x14, 100, 100, 300, true},
        {"overlap too short for the factor", {0, 0, 300, 2}, {100, 290, 600, 1}, 1, 0x14, 100, 100, 0, false},
    };
    for (const Case &c : cases) {
        Linking l({c.a, c.b}, farAway());
        l.r.params.flags = c.flags;
        // With 300 required, an extent of 299 fails on axis 1, while axis 0 ignores the length.
        l.r.params.stemLength = c.stemLength;
        // Axis 1 reads the first band and axis 0 the second, so the case's band must go into the
        // row of its own axis.
        double *band = l.r.params.bands[c.axis == 1 ? 0 : 1];
        band[0] = c.bandCentre;
        // The band includes its ends: centre 50 and half-width 50 reach exactly 100 and accept it,
        // while half-width 49 stops at 99.
        band[1] = c.bandHalf;
        ASSERT_EQ(l.link(c.axis), 0) << c.what;
        EXPECT_EQ((l[0].flags & 0x80) != 0, c.linked) << c.what;
        EXPECT_EQ((l[1].flags & 0x80) != 0, c.linked) << c.what;
    }
}

TEST(StemAxisLink, AStrokeAcrossTheStemBlocksIt)
{
    // Vertical edges at 0 and 100 over 0 .. 300; the overlap box's diagonals
    // cross x 50 at y 150.
    struct Case {
        const char *what;
        StemOutline outline;
        bool linked;
    } cases[] = {
        {"nothing between", farAway(), true},
        {"across a diagonal", segment(50, 140, 50, 160), false},
        {"across a side only", segment(50, -10, 50, 10), false},
        {"beside the box", segment(150, 0, 150, 300), true},
    };
    for (const Case &c : cases) {
        // Distance 100 and overlap 300 satisfy every pair rule, so only the outline can prevent
        // the link. Positions are x here and extents y: the stroke at x 50 from y -10 to 10 misses
        // both diagonals but meets the box's side at y 0, and the one at x 150 is outside 0 to
        // 100.
        Linking l({{0, 0, 300, 2}, {100, 0, 300, 1}}, c.outline);
        ASSERT_EQ(l.link(1), 0) << c.what;
        EXPECT_EQ((l[0].flags & 0x80) != 0, c.linked) << c.what;
    }
}

TEST(StemAxisLink, BoxesAndStemsOfWholeOutlines)
{
    // A box whose sides are shorter than their distance is no stem across
    // them: the box's stem runs the other way.
    struct Case {
        // A side as long as the distance is enough, so the 100 by 100 box gives a stem each way.
        // At 100 by 80 the upright sides, 80 long, are too short for a distance of 100. The 5 by
        // 100 box gives none at all, not even of width 5.
        float w, h;
        int horizontal, vertical; // stems of non-zero width
    } cases[] = {{100, 80, 1, 0}, {80, 100, 0, 1}, {100, 100, 1, 1}, {5, 100, 0, 0}};
    for (const Case &c : cases) {
        StemOutline o;
        o.polygon({{0, 0}, {0, c.h}, {c.w, c.h}, {c.w, 0}});
        const int n = o.n(), words = 1;
        const int16_t limit = 50;
        const int room = 50;
        std::vector<float> coords(8 * 8 * limit), widths(8 * limit);
        std::vector<int> kinds(8 * limit), points(4 * 8 * limit), pairs(2 * room);
        // The status starts at -1, so the check for 0 also proves that the call wrote it.
        int16_t mode = 0, count = 0, status = -1;
        int c1 = 0, c2 = 0;
        const float unit = 1000;
        // Both pair lists go into the same buffer, which works here because neither list nor its
        // count is read afterwards.
        stemrecog(&mode, &n, o.first.data(), o.second.data(), &words, o.types.data(), o.x.data(), o.y.data(), &count,
                  coords.data(), widths.data(), kinds.data(), points.data(), &limit, &status, &unit, &c1,
                  reinterpret_cast<int (*)[2]>(pairs.data()), &c2, reinterpret_cast<int (*)[2]>(pairs.data()), &room);
        ASSERT_EQ(status, 0) << c.w << " x " << c.h;
        int h = 0, v = 0;
        for (int i = 0; i < count; ++i) {
            // Rows of width 0 stand for lone edges and are no stems, so they are not counted.
            if (widths[size_t(i)] == 0)
                continue;
            if (kinds[size_t(i)] == 1) {
                ++h;
                // A horizontal stem is measured across, so its width is the box's height. The sign
                // is left out of the comparison.
                EXPECT_EQ(std::fabs(widths[size_t(i)]), c.h);
            } else if (kinds[size_t(i)] == 2) {
                ++v;
                EXPECT_EQ(std::fabs(widths[size_t(i)]), c.w);
            }
        }
        EXPECT_EQ(h, c.horizontal) << c.w << " x " << c.h;
        EXPECT_EQ(v, c.vertical) << c.w << " x " << c.h;
    }
}

TEST(StemAxisLink, SpansUnionAndOverlap)
{
    // Ends may come in either order, as 10 to 0 shows. Spans that merely touch, 0 to 10 and 10 to
    // 20, have no overlap and give 1007, yet their union is still formed and also covers a gap
    // such as 10 to 11.
    struct Case {
        double a0, a1, b0, b1;
        int status;
        double lo, hi, u0, u1;
    } cases[] = {
        {0, 10, 5, 20, 0, 5, 10, 0, 20},   {10, 0, 20, 5, 0, 5, 10, 0, 20},
        {0, 10, 10, 20, 1007, 0, 0, 0, 20}, {0, 10, 11, 20, 1007, 0, 0, 0, 20},
        {0, 30, 10, 20, 0, 10, 20, 0, 30},
    };
    for (const Case &c : cases) {
        const double a[2] = {c.a0, c.a1}, b[2] = {c.b0, c.b1};
        double lo = 0, hi = 0, u[2] = {};
        EXPECT_EQ(spanoverlap(a, b, &lo, &hi), c.status);
        spanunion(a, b, u);
        EXPECT_EQ(u[0], c.u0);
        EXPECT_EQ(u[1], c.u1);
        // The overlap's ends are compared only on success; the zeros in the other rows are
        // fillers.
        if (!c.status) {
            EXPECT_EQ(lo, c.lo);
            EXPECT_EQ(hi, c.hi);
        }
    }
}

TEST(StemSightLine, CrossingsOfTheTestSegments)
{
    // A square bowl 0 .. 400 around a counter 100 .. 300.
    StemOutline bowl;
    bowl.polygon({{0, 0}, {0, 400}, {400, 400}, {400, 0}});
    bowl.polygon({{100, 100}, {300, 100}, {300, 300}, {100, 300}}, 1);
    // Two contours: the step from the first's last point (0, 0) to the
    // second's start (500, 500) is no segment.
    StemOutline two;
    two.polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    two.polygon({{500, 500}, {500, 600}, {600, 600}});
    struct Case {
        const char *what;
        StemOutline outline;
        double x1, y1, x2, y2;
        // Modes 10 and 11 test the given line alone, for axis 0 and axis 1. Modes 0 and 1 add two
        // sides of the box the line spans: left and right for axis 0, lower and upper for axis 1.
        // A status of 1007 means blocked.
        int mode, status;
    } cases[] = {
        {"ink between the bowl's sides", bowl, 0, 200, 100, 200, 11, 0},
        {"through the counter", bowl, 0, 200, 400, 200, 11, 1007},
        {"along y through the counter", bowl, 200, 0, 200, 400, 10, 1007},
        {"on a parallel side", bowl, 50, 0, 350, 0, 11, 0},
        {"the step between contours", two, 200, 300, 300, 200, 10, 0},
        {"three passes, axis 1: the lower side", segment(50, -1, 50, 1), 0, 0, 100, 50, 1, 1007},
        {"one pass misses the lower side", segment(50, -1, 50, 1), 0, 0, 100, 50, 11, 0},
        {"three passes, axis 1: the upper side", segment(50, 49, 50, 51), 0, 0, 100, 50, 1, 1007},
        {"the segment itself", segment(50, 24, 50, 26), 0, 0, 100, 50, 11, 1007},
        {"three passes, axis 0: the left side", segment(-1, 25, 1, 25), 0, 0, 100, 50, 0, 1007},
        {"axis 1 has no left side", segment(-1, 25, 1, 25), 0, 0, 100, 50, 1, 0},
        // A side that ends where the line starts, whose crossing with it
        // rounds to just inside the line (an o's bottom at 15000 units).
        {"a side ending at the line's end", segment(4004.60009765625, -69.19999694824219, 4592.28515625,
                                                     -212.40234375),
         4592.28515625, -212.40234375, 4592.28515625, 930.17578125, 10, 0},
    };
    for (const Case &c : cases) {
        StemRecords r(c.outline.n());
        setUp(r, c.outline);
        // Meeting a segment at the line's own end does not block: from (0, 200) to (100, 200) the
        // line touches the bowl's sides at both ends and gives 0. Running on to x 400 it crosses
        // the counter's sides at 100 and 300 and gives 1007.
        EXPECT_EQ(stemsightline(c.x1, c.y1, c.x2, c.y2, 0, c.outline.n() - 1, &r.points, c.mode), c.status)
            << c.what;
    }

}

// At x 90 the first diagonal is at y 45 and the other at y 5, and at x 10 it is the reverse, so a
// short stroke from y 43 to 47 meets just one of them. At y 20 the diagonals are at x 40 and 60,
// clear of the stroke from 20 to 22.
TEST(StemSightLine, BoxTestsBothDiagonalsAndBothSides)
{
    // The box (0, 0) .. (100, 50): its first diagonal runs from (0, 0) to
    // (100, 50), the other from (0, 50) to (100, 0).
    struct Case {
        const char *what;
        StemOutline outline;
        int axis, status;
    } cases[] = {
        {"across the first diagonal alone", segment(90, 43, 90, 47), 1, 1007},
        {"across the other diagonal alone", segment(10, 43, 10, 47), 1, 1007},
        {"the other diagonal, axis 0", segment(10, 43, 10, 47), 0, 1007},
        {"between the diagonals", segment(20, 20, 22, 20), 1, 0},
        {"the lower side, axis 1", segment(50, -1, 50, 1), 1, 1007},
        {"the upper side, axis 1", segment(50, 49, 50, 51), 1, 1007},
        {"the left side, axis 0", segment(-1, 25, 1, 25), 0, 1007},
        {"the right side, axis 0", segment(99, 25, 101, 25), 0, 1007},
        {"axis 1 has no right side", segment(99, 25, 101, 25), 1, 0},
        {"outside the box", segment(120, -10, 130, 60), 1, 0},
    };
    for (const Case &c : cases) {
        StemRecords r(c.outline.n());
        setUp(r, c.outline);
        const int last = c.outline.n() - 1;
        EXPECT_EQ(stemsightbox(0, 0, 100, 50, 0, last, &r.points, c.axis), c.status) << c.what;
        // The same as the two sight lines it stands for.
        const int apart = c.axis ? stemsightline(0, 0, 100, 50, 0, last, &r.points, 1)
                                       | stemsightline(0, 50, 100, 0, 0, last, &r.points, 1)
                                 : stemsightline(0, 0, 100, 50, 0, last, &r.points, 0)
                                       | stemsightline(100, 0, 0, 50, 0, last, &r.points, 0);
        // The two results are combined bitwise, so any non-zero value is first brought back to
        // 1007.
        EXPECT_EQ(apart ? 1007 : 0, c.status) << c.what;
    }

    // The 7s are markers: neither call could produce them, so an X still at 7 shows that nothing
    // was written.
    double X = 7, Y = 7;
    EXPECT_EQ(stemlinecross(0, 0, 10, 0, 0, 1, 10, 1, &X, &Y), 1007);
    EXPECT_EQ(X, 7) << "parallel lines write nothing";
    EXPECT_EQ(stemlinecross(0, 0, 10, 10, 0, 10, 10, 0, &X, &Y), 0);
    EXPECT_EQ(X, 5);
    EXPECT_EQ(Y, 5);
}
