// The BE side of Contouring: straight cubics dropped, starts moved to a
// straight segment, outer contours grouped with their holes, open contours
// closed as thin shapes, node marks, and the offset ZR contours fitted back
// as cubics; the start-point correction's small steps beside them.
#include "cnfixtures.h"
#include "cnpassbe.h"
#include "cnprepare.h"
#include "cntobe.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "startpointgeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct Pts {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    Pts &add(int type, float px, float py)
    {
        t.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
    int n() const { return int(t.size()); }
};

std::vector<int16_t> table(Pts p)
{
    std::vector<int16_t> tb(2000);
    const int cap = 2000;
    int n = p.n(), st;
    fkhzr_(p.t.data(), p.x.data(), p.y.data(), &n, tb.data(), &cap, &st);
    return tb;
}

struct Be {
    Pts out;
    std::vector<int> tags;
    int status = -1;
};

// cn_to_be of a ZR outline, tolerance 25, capacity cap.
Be toBe(Pts z, int cap = 4000)
{
    std::vector<int> lasts;
    for (int i = 1; i <= z.n(); ++i)
        if (i == z.n() || z.t[size_t(i)] == 12)
            lasts.push_back(i - 2);
    std::vector<float> w[6];
    for (auto &v : w)
        v.assign(size_t(z.n()) + 2, 0);
    std::vector<int16_t> ot(static_cast<size_t>(cap));
    std::vector<float> ox(static_cast<size_t>(cap)), oy(static_cast<size_t>(cap));
    std::vector<int> tags(static_cast<size_t>(cap));
    const float one = 1, tol = 25;
    int n = z.n(), nc = int(lasts.size()), count = 0;
    Be r;
    r.status = cn_to_be(z.t.data(), z.x.data(), z.y.data(), &n, &nc, lasts.data(), w[0].data(),
                        w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(), &one,
                        &tol, ot.data(), ox.data(), oy.data(), tags.data(), &count, &cap);
    for (int i = 0; i < count; ++i) {
        r.out.add(ot[size_t(i)], ox[size_t(i)], oy[size_t(i)]);
        r.tags.push_back(tags[size_t(i)]);
    }
    return r;
}

Pts circle(float r, int n, int markAt = -1)
{
    Pts z;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * 3.14159265358979 * k / n + 0.3;
        int type = k == 0 ? 12 : 14;
        if (k == markAt)
            type = kCnNode;
        z.add(type, float(r * std::cos(a)), float(r * std::sin(a)));
    }
    return z;
}

// Largest distance of the cubics of a BE outline from the circle.
double circleError(const Pts &be, double r)
{
    double worst = 0;
    for (int i = 0; i + 3 < be.n(); ++i) {
        if (be.t[size_t(i + 1)] != 14)
            continue;
        for (int k = 0; k <= 20; ++k) {
            const double t = k / 20.0, u = 1 - t;
            const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
            double px = 0, py = 0;
            for (int m = 0; m < 4; ++m) {
                px += w[m] * be.x[size_t(i + m)];
                py += w[m] * be.y[size_t(i + m)];
            }
            worst = std::max(worst, std::fabs(std::hypot(px, py) - r));
        }
        i += 2;
    }
    return worst;
}

} // namespace

TEST(CnToBe, StraightCirclesNodesAndLimits)
{
    // Straight contour: one on-curve point per corner, no controls.
    Pts square;
    square.add(12, 0, 0).add(13, 1000, 0).add(13, 1000, 1000).add(13, 0, 1000).add(13, 0, 0);
    Be s = toBe(square);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.out.n(), 5);
    for (int16_t t : s.out.t)
        EXPECT_NE(t, 14);

    // A circle of curve points: nodes at its four extrema, a cubic a quarter.
    struct Case {
        const char *name;
        int mark;
        int nodes;
    } cases[] = {{"plain", -1, 4}, {"node mark inside a quarter", 5, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Pts z = circle(1000, 40, c.mark);
        Be b = toBe(z);
        ASSERT_EQ(b.status, 0);
        // Nodes between the start and its closing copy.
        int nodes = 0;
        for (int i = 1; i + 1 < b.out.n(); ++i)
            nodes += b.out.t[size_t(i)] != 14;
        EXPECT_EQ(nodes, c.nodes);
        EXPECT_LT(circleError(b.out, 1000), 25);
        if (c.mark >= 0) {
            bool found = false;
            for (int i = 0; i < b.out.n(); ++i)
                found |= b.tags[size_t(i)] == c.mark + 1 && b.out.t[size_t(i)] != 14;
            EXPECT_TRUE(found);
        }
        // Every extremum node lies on an axis of the circle.
        // Every extremum node lies within one point spacing (9 degrees) of an
        // axis of the circle.
        for (int i = 1; i + 1 < b.out.n(); ++i) {
            if (b.out.t[size_t(i)] == 14 || b.tags[size_t(i)] == c.mark + 1)
                continue;
            const float ax = std::fabs(b.out.x[size_t(i)]), ay = std::fabs(b.out.y[size_t(i)]);
            EXPECT_LT(std::min(ax, ay), 1000 * 0.17f) << i;
        }
    }
    // A run of more than 102 intervals between splits: too many samples.
    Pts wave;
    wave.add(12, 0, 0);
    for (int k = 1; k <= 110; ++k)
        wave.add(14, float(k * 100), float(2000 * std::sin(k * 0.013)));
    wave.add(13, 11100, -3000).add(13, 0, -3000).add(13, 0, 0);
    EXPECT_EQ(toBe(wave).status, 17);
    // Output full.
    EXPECT_EQ(toBe(circle(3000, 40), 6).status, 17);

    struct Step {
        int dir, from, to;
    } steps[] = {{1, 20, 11}, {-1, 10, 19}, {-1, 11, 20}, {1, 15, 16}, {2, 15, 20}, {1, 25, 20}};
    for (const Step &st : steps)
        EXPECT_EQ(nextind3(10, 20, st.dir, st.from), st.to) << st.dir << " " << st.from;
    float v = -2.5f, out;
    nint_store(&v, &out);
    EXPECT_EQ(out, -3);
}

TEST(CnPrepare, BeStepsBeforeThePasses)
{
    // Straight cubics: controls 0.8 off the chord go, 1.2 off stay.
    for (float off : {0.8f, 1.2f}) {
        Pts p;
        p.add(12, 0, 0).add(14, 300, off).add(14, 600, -off).add(13, 900, 0).add(13, 900, 900)
            .add(13, 0, 0);
        int n = p.n();
        cn_drop_collinear(&n, p.t.data(), p.x.data(), p.y.data());
        EXPECT_EQ(n, off < 1 ? 4 : 6) << off;
    }
    // A contour starting with a curve and ending with a line starts where
    // that line begins; five points or fewer stay.
    Pts r;
    r.add(12, 0, 0).add(14, 100, 200).add(14, 300, 200).add(13, 400, 0).add(13, 400, -300)
        .add(13, 0, -300).add(13, 0, 0);
    cn_rotate_start(table(r).data(), r.t.data(), r.x.data(), r.y.data());
    EXPECT_EQ(r.t[0], 12);
    EXPECT_EQ(r.x[0], 0);
    EXPECT_EQ(r.y[0], -300);
    EXPECT_EQ(r.x[6], 0);
    EXPECT_EQ(r.y[6], -300);
    EXPECT_EQ(r.t[2], 14);
    Pts small;
    small.add(12, 0, 0).add(14, 100, 200).add(14, 300, 200).add(13, 400, 0).add(13, 0, 0);
    const Pts keep = small;
    cn_rotate_start(table(small).data(), small.t.data(), small.x.data(), small.y.data());
    EXPECT_EQ(small.x, keep.x);

    // Two "o" shapes listed outer, outer, hole, hole: each outer contour is
    // followed by its own counter.
    Pts o;
    auto sq = [&](float x0, float y0, float s, bool ccw) {
        if (ccw)
            o.add(12, x0, y0).add(13, x0 + s, y0).add(13, x0 + s, y0 + s).add(13, x0, y0 + s).add(13, x0, y0);
        else
            o.add(12, x0, y0).add(13, x0, y0 + s).add(13, x0 + s, y0 + s).add(13, x0 + s, y0).add(13, x0, y0);
    };
    sq(0, 0, 1000, true);
    sq(2000, 0, 1000, true);
    sq(2300, 300, 400, false);
    sq(300, 300, 400, false);
    std::vector<int16_t> t2(100);
    std::vector<float> x2(100), y2(100);
    std::vector<int> starts(10), nesting(10);
    const int cap = 100, cap2 = 100, scap = 10;
    int n = o.n(), nc = 0, h = -1, st = -1;
    cn_group_contours(&cap, &n, o.x.data(), o.y.data(), o.t.data(), &cap2, x2.data(), y2.data(),
                      t2.data(), &scap, &nc, starts.data(), &h, nesting.data(), table(o).data(), &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(nc, 4);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(std::vector<int>(nesting.begin(), nesting.begin() + 4), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(o.x[5], 300); // the first outer's counter follows it
    EXPECT_EQ(o.x[10], 2000);
    EXPECT_EQ(o.x[15], 2300);
    const int one = 1;
    cn_group_contours(&cap, &n, o.x.data(), o.y.data(), o.t.data(), &cap2, x2.data(), y2.data(),
                      t2.data(), &one, &nc, starts.data(), &h, nesting.data(), table(o).data(), &st);
    EXPECT_EQ(st, 2);

    // An open contour of three points becomes seven, two units wide.
    Pts open;
    open.add(12, 0, 0).add(13, 100, 0).add(13, 200, 0);
    open.t.resize(20);
    open.x.resize(20);
    open.y.resize(20);
    int first = 1, last = 3, end = 3, cap20 = 20;
    cn_close_open_contour(&first, &last, &end, open.t.data(), open.x.data(), open.y.data(), &cap20,
                          &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(last, 7);
    EXPECT_EQ(end, 7);
    EXPECT_FLOAT_EQ(open.y[2], 2);    // the end, moved left of its segment
    EXPECT_FLOAT_EQ(open.y[3], 0);    // its copy, back
    EXPECT_FLOAT_EQ(open.y[5], 2);    // the start's copy, moved left
    EXPECT_EQ(open.x[6], 0);
    EXPECT_EQ(open.y[6], 0);
    int tight = 6;
    last = 3;
    end = 3;
    Pts again;
    again.add(12, 0, 0).add(13, 100, 0).add(13, 200, 0);
    again.t.resize(6);
    again.x.resize(6);
    again.y.resize(6);
    cn_close_open_contour(&first, &last, &end, again.t.data(), again.x.data(), again.y.data(),
                          &tight, &st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(last, 3);
}

TEST(CnPrepare, NodeMarksTakeExactlyTheNodesOfTheirOwnCall)
{
    // A curve point is marked when a BE node (any type but 14) has exactly
    // its position; -0 and 0 are one position, the next float is another.
    // A NaN anywhere marks no NaN point and keeps the others' marks.
    const float nan = std::nanf(""), next = std::nextafter(5.0f, 6.0f);
    struct Case {
        const char *name;
        std::vector<int16_t> bt;
        std::vector<float> bx, by;
        std::vector<float> zx, zy; // curve points, each 14
        std::vector<int> marked;
    } cases[] = {
        {"equal", {12, 14, 13}, {5, 1, 0}, {5, 1, 2}, {5, 1, 0}, {5, 1, 2}, {1, 0, 1}},
        {"next float", {12, 13}, {5, 7}, {5, 7}, {next, 5}, {5, 5}, {0, 1}},
        {"signed zero", {12, 13}, {-0.0f, 3}, {0, 3}, {0.0f, 3}, {-0.0f, 4}, {1, 0}},
        {"NaN node", {12, 13, 13}, {nan, 2, 4}, {0, 2, 4}, {nan, 2, 4}, {0, 2, 5}, {0, 1, 0}},
        {"NaN point", {12, 13}, {1, 2}, {1, 2}, {nan, 2}, {1, 2}, {0, 1}},
        // The nodes of the case before are gone.
        {"no nodes", {14, 14}, {5, 7}, {5, 7}, {5, 7}, {5, 7}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> zt(c.zx.size(), 14);
        const int zn = int(zt.size()), bn = int(c.bt.size());
        cn_mark_controls(&zn, zt.data(), c.zx.data(), c.zy.data(), &bn, c.bt.data(), c.bx.data(),
                         c.by.data());
        for (size_t i = 0; i < zt.size(); ++i)
            EXPECT_EQ(zt[i] == kCnNode, c.marked[i] == 1) << i;
    }
    // The remarking takes the nodes nearer than one unit, on a slant too.
    cn_nodes_reset();
    cn_nodes_add(10, 10);
    struct Near {
        float dx, dy;
        bool marked;
    } near[] = {{0, 0, true},       {0.99f, 0, true}, {1, 0, false},     {0, -1, false},
                {0.7f, 0.7f, true}, {-0.71f, 0.71f, false}, {0.5f, 3, false}, {nan, 0, false}};
    for (const Near &q : near) {
        int16_t t = 14;
        float x = 10 + q.dx, y = 10 + q.dy;
        const int one = 1;
        cn_remark_nodes(&one, &t, &x, &y);
        EXPECT_EQ(t == kCnNode, q.marked) << q.dx << " " << q.dy;
    }
    cn_nodes_reset();
}

TEST(CnPrepare, NodeMarksSurviveTheOffsetWithinOneUnit)
{
    // BE circle of four cubics, its ZR: the curve points on the BE nodes
    // are marked; after a 20-unit growth each node's moved position is found
    // again.
    BeOutline be;
    const float k = 0.5523f * 3000;
    be.add(12, 3000, 0);
    be.add(14, 3000, k);
    be.add(14, k, 3000);
    be.add(13, 0, 3000);
    be.add(14, -k, 3000);
    be.add(14, -3000, k);
    be.add(13, -3000, 0);
    be.add(14, -3000, -k);
    be.add(14, -k, -3000);
    be.add(13, 0, -3000);
    be.add(14, k, -3000);
    be.add(14, 3000, -k);
    be.add(13, 3000, 0);
    int st;
    ZrOutline zr = beToZr(be, &st);
    ASSERT_EQ(st, 0);
    // The disconnectors' conversion keeps nodes as corners; as curve points
    // (the Contouring conversion's choice) they are what the marks find.
    for (size_t i = 1; i + 1 < zr.types.size(); ++i)
        if (zr.types[i] == 13)
            zr.types[i] = 14;
    int zn = zr.count(), bn = be.count();
    cn_mark_controls(&zn, zr.types.data(), zr.x.data(), zr.y.data(), &bn, be.types.data(),
                     be.x.data(), be.y.data());
    int marked = 0;
    for (int16_t t : zr.types)
        marked += t == kCnNode;
    EXPECT_EQ(marked, 3); // the start and its closing copy are no curve points
    cn_nodes_reset();
    for (size_t i = 0; i < zr.types.size(); ++i)
        if (zr.types[i] == kCnNode) {
            const float r = std::hypot(zr.x[i], zr.y[i]);
            cn_nodes_add(zr.x[i] * (r + 20) / r, zr.y[i] * (r + 20) / r);
        }
    for (auto &t : zr.types)
        if (t == kCnNode)
            t = 14;
    const CnRun grown = cnPass(zr, 20, 20, 1);
    ASSERT_EQ(grown.status, 0);
    ZrOutline g = grown.out;
    int gn = g.count();
    cn_remark_nodes(&gn, g.types.data(), g.x.data(), g.y.data());
    int found = 0;
    for (int16_t t : g.types)
        found += t == kCnNode;
    EXPECT_EQ(found, 3);
    // The list keeps at most its capacity.
    cn_nodes_reset();
    for (int i = 0; i < kCnNodeCapacity + 5; ++i)
        cn_nodes_add(float(i), 0);
    EXPECT_EQ(cn_nodes().n, kCnNodeCapacity);
    cn_nodes_reset();
}

TEST(StartPointGeometry, SmallSteps)
{
    Pts p;
    p.add(12, 0, 0).add(13, 100, 0).add(14, 150, 300).add(14, 50, 300).add(15, 0, 200).add(13, 0, 0);
    const int f = 1, l = 6;
    EXPECT_EQ(highestpoint(p.t.data(), p.x.data(), p.y.data(), &f, &l), 5);
    Pts controls;
    controls.add(14, 0, 0).add(14, 0, 5).add(14, 0, 0);
    const int l3 = 3;
    EXPECT_EQ(highestpoint(controls.t.data(), controls.x.data(), controls.y.data(), &f, &l3), -1);

    Pts line;
    line.add(12, 0, 0).add(13, 100, 0).add(13, 200, 0).add(13, 100, 0).add(13, 100, 0).add(13, 0, 0);
    const int l6 = 6;
    struct Turn {
        int r, s;
        float angle;
    } turns[] = {{2, 2, 0}, {3, 3, 3.14159265f}, {5, 5, 3.14159265f}};
    for (const Turn &t : turns)
        EXPECT_NEAR(turnangle(line.t.data(), line.x.data(), line.y.data(), &t.r, &t.s, &f, &l6),
                    t.angle, 1e-5)
            << t.r;

    // mergetype: equal types in every mode; the mode rules otherwise.
    Pts a, b;
    a.add(12, 0, 0).add(13, 1, 0).add(15, 2, 0).add(14, 3, 0).add(13, 4, 0).add(13, 0, 0);
    b.add(12, 0, 0).add(15, 1, 0).add(13, 2, 0).add(13, 3, 0).add(14, 4, 0).add(13, 0, 0);
    struct Merge {
        int mode, i1, i2, type, status;
    } merges[] = {{1, 2, 3, 13, 0}, {2, 2, 3, 13, 0}, {3, 2, 3, 13, 0}, {1, 2, 2, 15, 0},
                  {1, 3, 3, 15, 0}, {1, 5, 2, 13, 0}, {1, 1, 2, 0, 275}, {2, 3, 3, 15, 0},
                  {2, 2, 5, 14, 0}, {3, 4, 2, 14, 0}, {3, 2, 2, 15, 0}, {4, 2, 3, 0, 275}};
    for (const Merge &m : merges) {
        int type = 0, st = -1;
        mergetype(&m.mode, &m.i1, &m.i2, &f, &l6, &f, &l6, a.t.data(), b.t.data(), &type, &st);
        EXPECT_EQ(st, m.status) << m.mode << " " << m.i1 << " " << m.i2;
        if (m.status == 0)
            EXPECT_EQ(type, m.type) << m.mode << " " << m.i1 << " " << m.i2;
    }

    // seglist_rotate over the types and eight arrays.
    Pts q;
    q.add(12, 0, 0).add(13, 1, 0).add(15, 2, 0).add(13, 3, 0).add(14, 0, 0);
    std::vector<std::vector<float>> arrays(8);
    for (int k = 0; k < 8; ++k)
        arrays[size_t(k)] = {float(10 * k + 1), float(10 * k + 2), float(10 * k + 3),
                             float(10 * k + 4), float(10 * k + 1)};
    const int l5 = 5, at = 3;
    seglist_rotate(&f, &l5, &at, q.t.data(), arrays[0].data(), arrays[1].data(), arrays[2].data(),
                   arrays[3].data(), arrays[4].data(), arrays[5].data(), arrays[6].data(),
                   arrays[7].data());
    EXPECT_EQ(q.t, (std::vector<int16_t>{12, 13, 14, 13, 15}));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(arrays[size_t(k)], (std::vector<float>{float(10 * k + 3), float(10 * k + 4),
                                                         float(10 * k + 1), float(10 * k + 2),
                                                         float(10 * k + 3)}));
}

TEST(CnPassBe, NodesFollowTheirPointsThroughTheOffset)
{
    // A circle of 24 curve points of radius 3000 (clockwise, an outer
    // contour) with node marks at every sixth point, and an open line whose
    // mark is taken off without a record. Grown and shrunk by 20 with each
    // join kind, every node lands in the list 20 units out or in at its own
    // angle, and no mark leaves the pass.
    for (const float d : {20.0f, -20.0f}) {
        for (const int corner : {0, 1, 2}) {
            SCOPED_TRACE("distance " + std::to_string(d) + " corner " + std::to_string(corner));
            ZrOutline in;
            in.circle(0, 0, 3000, 24, false, 0.1);
            in.x.back() = in.x.front();
            in.y.back() = in.y.front();
            for (int k = 6; k < 24; k += 6)
                in.types[size_t(k)] = int16_t(kCnNode);
            in.add(12, 5000, 0).add(kCnNode, 5000, 500).add(13, 5000, 1000);
            const int cap = 8000;
            std::vector<int16_t> t(size_t(cap), 0), table(2000, 0);
            std::vector<float> a[8];
            for (auto &v : a)
                v.assign(size_t(cap), 0);
            std::copy(in.types.begin(), in.types.end(), t.begin());
            std::copy(in.x.begin(), in.x.end(), a[0].begin());
            std::copy(in.y.begin(), in.y.end(), a[1].begin());
            const int tcap = int(table.size());
            int n = in.count(), st = 0;
            cn_table_nesting(t.data(), a[0].data(), a[1].data(), &n, table.data(), &tcap, &st);
            ASSERT_EQ(st, 0);
            cn_set_pass(d, std::fabs(d), corner);
            cn_nodes_reset();
            float header[100] = {};
            header[7] = float(n);
            const int nomerge = 1;
            cn_offset_all_be(t.data(), a[0].data(), a[1].data(), &cap, a[2].data(), a[3].data(),
                             a[4].data(), a[5].data(), a[6].data(), a[7].data(), table.data(),
                             &tcap, header, &nomerge, &st);
            ASSERT_EQ(st, 0);
            for (int i = 0; i < int(header[7]); ++i)
                EXPECT_NE(t[size_t(i)], kCnNode) << i;
            const CnNodes &nodes = cn_nodes();
            ASSERT_EQ(nodes.n, 3);
            for (int k = 0; k < 3; ++k) {
                const double want = std::atan2(in.y[size_t(6 * k + 6)], in.x[size_t(6 * k + 6)]);
                EXPECT_NEAR(std::hypot(nodes.x[k], nodes.y[k]), 3000 + d, 0.5) << k;
                EXPECT_NEAR(std::atan2(nodes.y[k], nodes.x[k]), want, 1e-4) << k;
            }
            cn_nodes_reset();
        }
    }
}

// The quick straightness answer never claims a turn the exact sum of
// tangent angles does not reach: plain bends, near-straight cubics, S-bends
// that cancel out, cusps, degenerate handles, and many seeded cubics with
// whole coordinates (as fitted cubics are stored) around the threshold.
TEST(CnToBe, QuickTurnAnswerAgreesWithTheSummedAngles)
{
    struct Case {
        std::array<float, 4> x, y;
        bool decided; // the quick answer is expected to decide
    };
    const Case cases[] = {
        {{0, 100, 200, 300}, {0, 60, 60, 0}, true},       // plain bend
        {{0, 100, 200, 300}, {0, 0, 0, 0}, false},        // straight
        {{0, 100, 200, 300}, {0, 0.1f, 0.1f, 0}, false},  // turns by about 0.001
        {{0, 100, 200, 300}, {0, 80, -80, 0}, false},     // S-bend
        {{0, 300, 0, 300}, {0, 100, 100, 0}, false},      // cusp
        {{0, 0, 200, 300}, {0, 0, 60, 0}, true},          // first handle on its point
        {{0, 0, 0, 0}, {0, 0, 0, 0}, false},              // a point
        {{0, NAN, 200, 300}, {0, 60, 60, 0}, false},      // not finite
    };
    auto summed = [](const float *x, const float *y) {
        const int one = 1;
        float turn = 0;
        bezstartangle(x, y, &one, &turn);
        return turn;
    };
    for (const Case &c : cases) {
        const bool quick = cn_surely_turns(c.x.data(), c.y.data());
        EXPECT_EQ(quick, c.decided) << c.x[1] << "," << c.y[1];
        if (quick)
            EXPECT_GE(std::fabs(summed(c.x.data(), c.y.data())), 0.001f);
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-40, 40), span(1, 3000);
    int decided = 0;
    for (int k = 0; k < 4000; ++k) {
        const float len = float(span(rng));
        const float scale = k % 2 ? 1.0f : 0.05f; // half of them all but straight
        float x[4] = {0, std::round(len / 3 + coord(rng) * scale),
                      std::round(2 * len / 3 + coord(rng) * scale), len};
        float y[4] = {0, std::round(coord(rng) * scale * 3), std::round(coord(rng) * scale * 3),
                      std::round(coord(rng) * scale)};
        if (cn_surely_turns(x, y)) {
            ++decided;
            ASSERT_GE(std::fabs(summed(x, y)), 0.001f) << k;
        }
    }
    EXPECT_GT(decided, 500); // the quick answer does its work
}
