#include "stemfixture.h"
#include "stemlistbuild.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Twelve points with flags set by hand; no set-up phase marks them.
struct Marked {
    StemOutline o;
    std::unique_ptr<StemRecords> r;
    explicit Marked(int n = 12)
    {
        for (int i = 0; i < n; ++i)
            o.add(i == 0 ? 12 : 13, float(10 * i), float(100 + i));
        o.first.push_back(0);
        o.second.push_back(0);
        r = std::make_unique<StemRecords>(n);
        setUp(*r, o);
    }
    int32_t *flags() { return r->points.points.flags; }
    int build() { return stemlist_build(&r->points, &r->w1, &r->w2, &r->w3, &r->list); }
};

void axisRow(StemAxisRows &rows, int r, std::vector<int> p, std::vector<double> c)
{
    for (int k = 0; k < 4; ++k)
        rows.p[k][r] = p[size_t(k)];
    for (int k = 0; k < 8; ++k)
        rows.c[k][r] = c[size_t(k)];
}

} // namespace

TEST(StemListBuild, PointListsFromTheFlags)
{
    Marked m;
    int32_t *f = m.flags();
    f[1] |= 0x8 | 0x40000 | 0x10000; // x extreme held: counter 11 only
    f[2] |= 0x10 | 0x10000;          // x extreme loose: counter 5
    f[3] |= 0x20 | 0x80000;          // y extreme held
    f[4] |= 0x40 | 0x10000 | 0x8000; // y extreme loose and a y peak
    f[5] |= 0x4000;
    f[6] |= 0x4; // slanted pair 6, 7
    f[7] |= 0x4;
    f[8] |= 0x4; // 8 to 9 shares y: no pair
    m.r->points.points.y[9] = m.r->points.points.y[8];
    f[9] |= 0x4;
    f[11] |= 0x4; // the last point has no successor
    ASSERT_EQ(m.build(), 0);
    const StemList &l = m.r->list;
    const int expected[16] = {0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 2, 1, 1, 2, 2};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(l.counters[k], expected[k]) << "counter " << k + 1;
    EXPECT_EQ(l.stemCount, 0) << "point lists never count as stems";
    EXPECT_EQ(std::vector<int>(l.xExtremes, l.xExtremes + 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(std::vector<int>(l.yExtremes, l.yExtremes + 2), (std::vector<int>{3, 4}));
    EXPECT_EQ(l.yPeaks[0], 4);
    EXPECT_EQ(l.xPeaks[0], 5);
    EXPECT_EQ(l.xExtXY[0][1], 20);
    EXPECT_EQ(l.yExtXY[1][1], 104);
    EXPECT_EQ(l.slanted[0][0], 6);
    EXPECT_EQ(l.slanted[1][0], 7);
    EXPECT_EQ(l.slanted[0][1], 7) << "7 and 8 differ in x and y";
    EXPECT_EQ(l.slantedXY[2][0], 70);
    EXPECT_EQ(l.slantedXY[3][0], 107);
}

TEST(StemListBuild, AxisRowsKindsWidthsAndReordering)
{
    Marked m;
    StemWorkTable3 &w3 = m.r->w3;
    // Three horizontal rows with one first edge, second edges 10, 30, 20
    // long; then a row of its own whose second edge lies below its first.
    axisRow(w3.horizontal, 0, {0, 1, 2, 3}, {0, 0, 50, 0, 0, 40, 10, 40});
    axisRow(w3.horizontal, 1, {0, 1, 4, 5}, {0, 0, 50, 0, 0, 60, 30, 60});
    axisRow(w3.horizontal, 2, {0, 1, 6, 7}, {0, 0, 50, 0, 0, 80, 20, 80});
    axisRow(w3.horizontal, 3, {8, 9, 10, 11}, {0, 100, 50, 100, 0, 70, 50, 70});
    w3.horizontalCount = 4;
    // A vertical row without a partner repeats its first edge: width 0.
    axisRow(w3.vertical, 0, {2, 3, 2, 3}, {30, 0, 30, 90, 30, 0, 30, 90});
    w3.verticalCount = 1;
    m.flags()[2] = 0x200;
    m.flags()[3] = 0x400;
    m.flags()[4] = 0;
    ASSERT_EQ(m.build(), 0);
    const StemList &l = m.r->list;
    ASSERT_EQ(l.stemCount, 5);
    EXPECT_EQ(l.counters[STEMS_HORIZONTAL], 4);
    EXPECT_EQ(l.counters[STEMS_VERTICAL], 1);
    const int kinds[5] = {1, 1, 1, 1, 2};
    const double widths[5] = {60, 40, 80, -30, 0};
    const int p3[5] = {4, 2, 6, 10, 2};
    const double x4[5] = {30, 10, 20, 50, 30};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.kind[i], kinds[i]) << i;
        EXPECT_EQ(l.width[i], widths[i]) << i;
        EXPECT_EQ(l.p[2][i], p3[i]) << i;
        EXPECT_EQ(l.c[6][i], x4[i]) << i;
        EXPECT_EQ(l.p[0][i], i < 3 ? 0 : i == 3 ? 8 : 2) << "first edges stay";
    }
    EXPECT_EQ(l.t[0][0], 12) << "point 0 carries only the start flag";
    EXPECT_EQ(l.t[1][0], 13);
    EXPECT_EQ(l.t[0][4], 14);
    EXPECT_EQ(l.t[1][4], 15);
    EXPECT_EQ(l.t[2][0], 12) << "no type flag";
}

TEST(StemListBuild, SlotOrderAndDiagonalWidth)
{
    Marked m;
    // A kind 5 stem between two parallel slanted lines 10 apart, stored in
    // the slot order 1, 3, 2, 4; a kind 8 and a kind 11 stem after it.
    const StemRowList k5 = stemtab2_rows(&m.r->w2);
    const double s = std::sqrt(0.5);
    const double slots[8] = {0, 0, 10 * s, -10 * s, 100, 100, 100 + 10 * s, 100 - 10 * s}; // x1 y1 x3 y3 x2 y2 x4 y4
    for (int k = 0; k < 8; ++k)
        k5.c[k][0] = slots[k];
    for (int k = 0; k < 4; ++k)
        k5.p[k][0] = k + 1;
    m.r->w2.count5 = 1;
    for (int kind : {8, 11}) {
        const StemRowList rl = stemtab1_rows(&m.r->w1, kind);
        for (int k = 0; k < 8; ++k)
            rl.c[k][0] = kind + k;
        rl.width[0] = kind * 1.5;
    }
    m.r->w1.count8 = m.r->w1.count11 = 1;
    ASSERT_EQ(m.build(), 0);
    const StemList &l = m.r->list;
    ASSERT_EQ(l.stemCount, 3);
    EXPECT_EQ(l.kind[0], 5);
    EXPECT_NEAR(l.width[0], 10, 1e-4);
    EXPECT_EQ(l.c[2][0], 100) << "x2 from slot array 5";
    EXPECT_NEAR(l.c[4][0], 10 * s, 1e-12) << "x3 from slot array 3";
    EXPECT_EQ(l.kind[1], 8);
    EXPECT_EQ(l.kind[2], 11);
    EXPECT_EQ(l.width[2], 16.5);
    const double want[8] = {11, 12, 15, 16, 13, 14, 17, 18};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(l.c[k][2], want[k]) << k;
    EXPECT_EQ(l.counters[STEMS_DIAGONAL] + l.counters[STEMS_CURVE8] + l.counters[STEMS_CURVE11], 3);
}

// More rows than the list's n entries end the transfer with 17, and no
// stem array is written past its room.
TEST(StemListBuild, RowsBeyondTheListsRoom)
{
    struct Case {
        int horizontal, vertical, curve9;
        int status;
    } cases[] = {{12, 0, 0, 0}, {6, 6, 0, 0}, {13, 0, 0, 17}, {6, 6, 1, 17}, {-1, 0, 0, 17}, {0, 0, 40, 17}};
    for (const Case &c : cases) {
        Marked m;
        m.r->w3.horizontalCount = c.horizontal;
        m.r->w3.verticalCount = c.vertical;
        m.r->w1.count9 = c.curve9;
        EXPECT_EQ(m.build(), c.status) << c.horizontal << "+" << c.vertical << "+" << c.curve9;
        EXPECT_EQ(m.r->list.stemCount, c.status ? 0 : c.horizontal + c.vertical + c.curve9);
    }
}
