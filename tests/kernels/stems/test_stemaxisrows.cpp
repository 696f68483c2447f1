// The straight stems of a group into the axis rows of the third work table:
// one row per attached edge, one row of width 0 for a lone edge, nothing of
// an attached edge itself, and no row past the table's room.
#include "stemaxisedges.h"
#include "stemedgelinks.h"
#include "stemfixture.h"
#include "stemphases.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Row {
    int p[4];
    double c[8];
};

struct RowsRun {
    StemRecords r;
    StemEdgeList h{}, v{};
    explicit RowsRun(int points) : r(points)
    {
        StemOutline o;
        for (int i = 0; i < points; ++i)
            o.add(i == 0 ? 12 : 13, float(10 * i), float(100 + i));
        o.first.push_back(0);
        o.second.push_back(0);
        setUp(r, o);
        EXPECT_EQ(edgelist_new(&h, 6), 0);
        EXPECT_EQ(edgelist_new(&v, 6), 0);
    }
    ~RowsRun()
    {
        edgelist_free(&h);
        edgelist_free(&v);
    }
    // An edge of points (2k, 2k + 1) with flags and links.
    static void edge(StemEdgeList &l, int16_t flags, std::vector<int> links = {})
    {
        StemEdge &e = l.edges[l.count];
        e.firstPoint = 2 * l.count;
        e.secondPoint = 2 * l.count + 1;
        e.flags = flags;
        for (int g : links)
            EXPECT_EQ(axisedge_addlink(g, l.count, &l), 0);
        ++l.count;
    }
    int run() { return stemaxisrows(&r.points, &r.w3, &h, &v); }
    Row row(bool horizontal, int i) const
    {
        const StemAxisRows &rows = horizontal ? r.w3.horizontal : r.w3.vertical;
        Row out{};
        for (int k = 0; k < 4; ++k)
            out.p[k] = rows.p[k][i];
        for (int k = 0; k < 8; ++k)
            out.c[k] = rows.c[k][i];
        return out;
    }
};

// x of point p is 10 p, y is 100 + p.
double X(int p) { return 10.0 * p; }
double Y(int p) { return 100.0 + p; }

} // namespace

TEST(StemAxisRows, PairsLoneEdgesAndAttachedOnes)
{
    RowsRun t(12);
    // Horizontal: a reference with one attached edge; a lone edge; a
    // reference with three attached edges; an edge linked to a y extreme.
    RowsRun::edge(t.h, 0xA0, {1});
    RowsRun::edge(t.h, 0x90);
    RowsRun::edge(t.h, 0);
    RowsRun::edge(t.h, 0xE0, {4, 5, 1});
    RowsRun::edge(t.h, 0x90);
    RowsRun::edge(t.h, 0x1000);
    ASSERT_EQ(t.run(), 0);
    ASSERT_EQ(t.r.w3.horizontalCount, 5);
    struct Want {
        int p[4];
    } want[] = {{{0, 1, 2, 3}}, {{4, 5, 4, 5}}, {{6, 7, 8, 9}}, {{6, 7, 10, 11}}, {{6, 7, 2, 3}}};
    for (int i = 0; i < 5; ++i) {
        const Row r = t.row(true, i);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.p[k], want[i].p[k]) << i;
        // x1, y1, x2, y2, x3, y3, x4, y4: x of each point, y of each edge's first.
        EXPECT_EQ(r.c[0], X(r.p[0]));
        EXPECT_EQ(r.c[2], X(r.p[1]));
        EXPECT_EQ(r.c[4], X(r.p[2]));
        EXPECT_EQ(r.c[6], X(r.p[3]));
        EXPECT_EQ(r.c[1], Y(r.p[0]));
        EXPECT_EQ(r.c[3], Y(r.p[0]));
        EXPECT_EQ(r.c[5], Y(r.p[2]));
        EXPECT_EQ(r.c[7], Y(r.p[2]));
    }

    // Vertical: the same roles of x and y exchanged; an edge linked to an x
    // extreme gives one row repeating itself, its links unused.
    RowsRun u(12);
    RowsRun::edge(u.v, 0xA0, {1});
    RowsRun::edge(u.v, 0x90);
    RowsRun::edge(u.v, 0x1000 | 0xA0, {3});
    RowsRun::edge(u.v, 0x90);
    ASSERT_EQ(u.run(), 0);
    ASSERT_EQ(u.r.w3.verticalCount, 2);
    const Row a = u.row(false, 0), b = u.row(false, 1);
    EXPECT_EQ(a.p[2], 2);
    EXPECT_EQ(a.c[0], X(0));
    EXPECT_EQ(a.c[2], X(0));
    EXPECT_EQ(a.c[4], X(2));
    EXPECT_EQ(a.c[6], X(2));
    EXPECT_EQ(a.c[1], Y(0));
    EXPECT_EQ(a.c[3], Y(1));
    EXPECT_EQ(a.c[5], Y(2));
    EXPECT_EQ(a.c[7], Y(3));
    EXPECT_EQ(b.p[0], 4);
    EXPECT_EQ(b.p[2], 4);
    EXPECT_EQ(b.p[3], 5);
}

TEST(StemAxisRows, RowsAccumulateUpToTheTablesRoom)
{
    // Tables made for 4 points hold 4 rows: a fifth ends the phase with 17.
    for (const int edges : {2, 4, 5}) {
        RowsRun t(4);
        for (int i = 0; i < edges; ++i) {
            RowsRun::edge(t.h, 0);
            t.h.edges[i].firstPoint = t.h.edges[i].secondPoint = i % 4;
        }
        t.r.w3.horizontalCount = 1; // a row of an earlier group
        EXPECT_EQ(t.run(), edges + 1 > 4 ? 17 : 0) << edges;
        EXPECT_LE(t.r.w3.horizontalCount, 4);
    }
    // Links or points outside the list and the table are passed over.
    RowsRun t(4);
    RowsRun::edge(t.h, 0xA0, {7, -1});
    t.h.edges[0].firstPoint = 1;
    t.h.edges[0].secondPoint = 2;
    RowsRun::edge(t.v, 0);
    t.v.edges[0].firstPoint = 9;
    ASSERT_EQ(t.run(), 0);
    EXPECT_EQ(t.r.w3.horizontalCount, 1);
    EXPECT_EQ(t.row(true, 0).p[2], 1);
    EXPECT_EQ(t.r.w3.verticalCount, 0);
}
