/*
 * Tests the storage and the set-up behind one stem recognition. The allocation tests make records
 * under a failure hook and count, pointer by pointer, how far the allocation got. The set-up tests
 * pass small outlines through the fixture or stemsetup and compare parameters, contours and point
 * flags with values worked out by hand. The last test takes and gives record sets, where order
 * matters: the thread keeps one set, so a set not given back changes what the next take receives.
 * The hook is shared state, and -1 switches it off.
 */
#include "stemfixture.h"
#include "stemtables.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The array is taken by reference so that N comes from its declared type. Slots added to a record
// are then counted without a change here, but the expected totals in the tests have to grow with
// them.
template <class T, int N> int present(T *const (&arrays)[N])
{
    int k = 0;
    for (T *a : arrays)
        k += a != nullptr;
    return k;
}

// The arrays each record holds, in the calling order of one recognition.
std::vector<int> arraysHeld(const StemRecords &r)
{
    // Each comparison adds 0 or 1. The sums can stand for allocations because an array not
    // obtained leaves its pointer null.
    const StemPointTable &p = r.points;
    const int points = (p.groupEnds != nullptr) + (p.contourEnds != nullptr) + (p.contourFlags != nullptr)
        + (p.firstWords != nullptr) + (p.secondWords != nullptr) + (p.points.flags != nullptr)
        + (p.points.partner != nullptr) + (p.points.x != nullptr) + (p.points.y != nullptr)
        + (p.spare != nullptr);
    const StemWorkTable1 &a = r.w1;
    const int w1 = present(a.ints1) + present(a.ints2) + present(a.doubles1) + present(a.ints3)
        + present(a.ints4) + present(a.doubles2);
    const StemWorkTable2 &b = r.w2;
    const int w2 = present(b.ints1) + (b.ints2 != nullptr) + present(b.coords) + (b.ints3 != nullptr);
    const StemList &l = r.list;
    const int list = present(l.p) + present(l.c) + (l.width != nullptr) + present(l.t) + (l.kind != nullptr)
        + present(l.slanted) + (l.yExtremes != nullptr) + (l.xExtremes != nullptr) + (l.yPeaks != nullptr)
        + (l.xPeaks != nullptr) + present(l.slantedXY) + present(l.yExtXY) + present(l.xExtXY)
        + present(l.yPeakXY) + present(l.xPeakXY);
    const StemWorkTable3 &c = r.w3;
    const int w3 = present(c.horizontal.p) + present(c.horizontal.c) + present(c.vertical.p) + present(c.vertical.c);
    return {points, w1, w2, list, w3, present(r.scratch.a)};
}

} // namespace

// Each array failing in turn: the records before it are whole, the failing
// one holds exactly the arrays obtained before the failure, the rest none;
// the release (the fixture's destructor, checked by the leak sanitizer)
// frees them all.
TEST(StemTables, EachAllocationFailingInTurn)
{
    // Arrays per record in the order of allocation; the entries must match those of arraysHeld one
    // for one.
    const int sizes[6] = {10, 81, 17, 36, 24, 6};
    int total = 0;
    for (int s : sizes)
        total += s;
    ASSERT_EQ(total, 174);
    // The hook grants fail allocations and refuses the next. The bound is inclusive, so the last
    // round, with 174 granted, sees a complete set.
    for (int fail = 0; fail <= total; ++fail) {
        zovSetAllocFailAfter(fail);
        StemRecords r(40);
        zovSetAllocFailAfter(-1);
        const std::vector<int> held = arraysHeld(r);
        // What remains of the granted allocations when record k begins. With fail = 100 the points
        // use 10 and work table 1 uses 81, so work table 2 must hold 9 and the later records none.
        int left = fail;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(held[size_t(k)], std::min(left, sizes[k])) << "failing at " << fail << ", record " << k;
            left = std::max(0, left - sizes[k]);
        }
        // The last six allocations are the scratch arrays: failures 168 to 173 report 1004,
        // earlier ones 1, and 174 is success.
        const int expected = fail == total ? 0 : fail >= total - 6 ? 1004 : 1;
        EXPECT_EQ(r.status, expected) << fail;
    }
}

TEST(StemTables, FourthAllocationFailingLeavesThreeWholeTables)
{
    // The stem list's fifth array fails: points, work tables 1 and 2 whole.
    zovSetAllocFailAfter(10 + 81 + 17 + 4);
    StemRecords r(12);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(arraysHeld(r), (std::vector<int>{10, 81, 17, 4, 0, 0}));
    // A set whose scratch was not reached must not claim room for 12 points.
    EXPECT_EQ(r.scratch.size, 0);
}

TEST(StemTables, ArraysAreZeroFilledAndSized)
{
    StemRecords r(3000);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.scratch.size, 3000);
    EXPECT_EQ(r.list.room, 3000);
    // First and last entry; the last one also needs the arrays to be as long as was asked.
    for (int i : {0, 2999}) {
        EXPECT_EQ(r.points.points.flags[i], 0);
        EXPECT_EQ(r.w1.doubles2[30][i], 0.0);
        EXPECT_EQ(r.list.xPeakXY[1][i], 0.0);
        EXPECT_EQ(r.w3.vertical.c[7][i], 0.0);
        EXPECT_EQ(r.scratch.a[5][i], 0.0);
    }
    // The kind lists sit where the work tables keep them.
    const StemRowList k8 = stemtab1_rows(&r.w1, 8), k11 = stemtab1_rows(&r.w1, 11), k5 = stemtab2_rows(&r.w2);
    // Pointers are compared, not contents: a row list is a view into the work table's own arrays
    // and must not outlive them.
    EXPECT_EQ(k8.p[0], r.w1.ints1[2]);
    EXPECT_EQ(k8.width, r.w1.doubles1[18]);
    EXPECT_EQ(k11.p[3], r.w1.ints4[13]);
    EXPECT_EQ(k11.c[0], r.w1.doubles2[22]);
    EXPECT_EQ(k11.width, r.w1.doubles2[30]);
    EXPECT_EQ(k5.p[0], r.w2.ints1[2]);
    EXPECT_EQ(k5.c[7], r.w2.coords[7]);
}

TEST(StemTables, AnImpossibleSizeIsRefused)
{
    // One point over the limit is turned down before any array is obtained, with the same status
    // as a failed table.
    StemRecords r(STEM_MAX_POINTS + 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(arraysHeld(r), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST(StemSetup, DefaultsFollowTheUnitSize)
{
    // The unit arrives as a float, and 1000.9 has no exact float. Widening the same float gives
    // the value the set-up scales with; the double 1000.9 would be too far off for
    // EXPECT_DOUBLE_EQ.
    const double kU = double(1000.9f);
    // Zero, a negative unit and NaN fall back to 15000. Other units scale the lengths by unit /
    // 15000, so 1000 gives a stem length of 150 / 15 = 10. The grid count drops the fraction,
    // 1000.9 to 1000, and an infinite unit is held at the largest 32-bit int.
    struct Case {
        float unit;
        double length, depth, tolerance, limit;
        int grid;
    } cases[] = {
        {0, 150, 1700, 340, 100, 15000},
        {-3, 150, 1700, 340, 100, 15000},
        {std::numeric_limits<float>::quiet_NaN(), 150, 1700, 340, 100, 15000},
        {15000, 150, 1700, 340, 100, 15000},
        {1000, 10, 1700.0 / 15, 340.0 / 15, 100.0 / 15, 1000},
        {1000.9f, 150 * (kU / 15000), 1700 * (kU / 15000), 340 * (kU / 15000), 100 * (kU / 15000), 1000},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity(), 2147483647},
    };
    StemOutline o;
    o.polygon({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    for (const Case &c : cases) {
        StemRecords r(o.n());
        // Leftovers as from an earlier use: the set-up has to reset these counts itself.
        r.list.counters[3] = r.list.stemCount = r.w1.count8 = r.w2.count5 = r.w3.verticalCount = 77;
        setUp(r, o, c.unit);
        const StemParams &p = r.params;
        EXPECT_DOUBLE_EQ(p.stemLength, c.length) << c.unit;
        EXPECT_DOUBLE_EQ(p.zoneDepth, c.depth) << c.unit;
        EXPECT_DOUBLE_EQ(p.zoneTolerance, c.tolerance) << c.unit;
        EXPECT_DOUBLE_EQ(p.limitB, c.limit) << c.unit;
        EXPECT_EQ(p.hGridCount, c.grid) << c.unit;
        EXPECT_EQ(p.vGridCount, c.grid) << c.unit;
        EXPECT_EQ(p.hGridStep, 1.0);
        EXPECT_EQ(p.vGridStep, 1.0);
        EXPECT_EQ(p.flags, 0x14);
        EXPECT_EQ(p.countC, 4);
        EXPECT_EQ(p.overlapFactor, 10.0);
        EXPECT_EQ(p.secondFactor, 20.0);
        // Half of the outline's 400 by 300 box, whatever the unit.
        EXPECT_EQ(p.halfXExtent, 200.0);
        EXPECT_EQ(p.halfYExtent, 150.0);
        EXPECT_EQ(p.dirCos, 0.9998476951563903);
        EXPECT_EQ(p.dirSin, 0.017452406432237513);
        // The constant is 250 at a stem length of 150 and scales along: a length of 10 gives
        // 16.67.
        EXPECT_DOUBLE_EQ(r.w1.constants[0], 250 * c.length / 150);
        EXPECT_DOUBLE_EQ(r.w2.constants[1], 250 * c.length / 150);
        EXPECT_EQ(r.list.counters[3], 0);
        EXPECT_EQ(r.list.stemCount, 0);
        EXPECT_EQ(r.w1.count8, 0);
        EXPECT_EQ(r.w2.count5, 0);
        EXPECT_EQ(r.w3.verticalCount, 0);
    }
}

TEST(StemSetup, PointsAndContours)
{
    // Two contours: words 3 (odd) and 0, then a second pair 2 and 70000
    // (kept to 16 bits); an unknown type stays unflagged but bounds the box.
    StemOutline o;
    // Three corners make four points here, since contour 0 ends at index 3; the second contour
    // runs from 4 to 8.
    o.polygon({{0, 0}, {400, 0}, {400, 300}}, 3, 11);
    o.add(12, 10, 10);
    o.add(14, 20, 40);
    o.add(15, 30, 10);
    o.add(99, -50, 700);
    o.add(13, 10, 10);
    o.first.push_back(70000);
    o.second.push_back(-2);
    StemRecords r(o.n());
    setUp(r, o);
    const StemPointTable &t = r.points;
    EXPECT_EQ(t.contourCount, 2);
    EXPECT_EQ(t.contourEnds[0], 3);
    EXPECT_EQ(t.contourEnds[1], 8);
    // The odd word 3 gives 5. The word 70000 is cut to 70000 - 65536 = 4464, which is even and
    // gives 6.
    EXPECT_EQ(t.contourFlags[0], 5);
    EXPECT_EQ(t.contourFlags[1], 6);
    EXPECT_EQ(t.firstWords[1], int16_t(70000));
    EXPECT_EQ(t.secondWords[0], 11);
    EXPECT_EQ(t.secondWords[1], -2);
    const std::vector<int32_t> flags(t.points.flags, t.points.flags + o.n());
    // Types 12, 13, 14 and 15 become 0x80, 0x100, 0x200 and 0x400; entry 7 is the point of type
    // 99.
    EXPECT_EQ(flags, (std::vector<int32_t>{0x80, 0x100, 0x100, 0x100, 0x80, 0x200, 0x400, 0, 0x100}));
    // Both -50 and 700 come from the unflagged point, so the extent is 400 + 50 = 450.
    EXPECT_EQ(t.xmin, -50);
    EXPECT_EQ(t.xmax, 400);
    EXPECT_EQ(t.ymin, 0);
    EXPECT_EQ(t.ymax, 700);
    EXPECT_EQ(t.rightEdge, 400);
    EXPECT_EQ(t.xExtent, 450);
    EXPECT_EQ(t.tag, 1);
    EXPECT_EQ(t.count, o.n());
    EXPECT_EQ(t.points.count, o.n());
    EXPECT_EQ(t.count3, o.n());
    EXPECT_EQ(t.points.x[6], 30.0);
    EXPECT_EQ(t.groupCount, 0);
}

// Outlines the set-up is not meant for: nothing outside the tables is
// written (the sanitizers watch), and the counts stay sound.
TEST(StemSetup, OutlinesWithoutProperStarts)
{
    // Start points (type 12) alone decide the contours, not the number of words. A contour runs to
    // the point before the next start, and points ahead of the first start open none: starts at 0,
    // 2 and 4 of six points give the ends 1, 3 and 5.
    struct Case {
        const char *what;
        std::vector<int16_t> types;
        int words;
        int contours;
        std::vector<int> ends;
    } cases[] = {
        {"no start point", {13, 14, 13}, 2, 0, {}},
        {"points before the first start", {13, 13, 12, 13, 13}, 1, 1, {4}},
        {"more starts than words", {12, 13, 12, 13, 12, 13}, 1, 3, {1, 3, 5}},
        {"starts and no words", {12, 12, 12}, 0, 3, {0, 1, 2}},
        {"one point", {12}, 1, 1, {0}},
    };
    for (const Case &c : cases) {
        const int n = int(c.types.size());
        std::vector<float> x(size_t(n), 1), y(size_t(n), 2);
        const std::vector<int> words(size_t(c.words), 1);
        StemRecords r(n);
        // Called directly and not through setUp, so that the number of words can disagree with the
        // number of starts.
        stemsetup(&r.points, &r.w1, &r.w2, &r.w3, &r.list, &r.params, n, c.types.data(), x.data(), y.data(),
                  words.data(), words.data(), c.words, 1000);
        EXPECT_EQ(r.points.contourCount, c.contours) << c.what;
        EXPECT_EQ(std::vector<int>(r.points.contourEnds, r.points.contourEnds + c.contours), c.ends) << c.what;
        for (int k = c.words; k < c.contours; ++k)
            EXPECT_EQ(r.points.contourFlags[k], 6) << c.what << ": a contour without words is even";
    }
    // With no points the null inputs must not be read, and the extent must still come out as 0.
    StemRecords none(0);
    ASSERT_EQ(none.status, 0);
    stemsetup(&none.points, &none.w1, &none.w2, &none.w3, &none.list, &none.params, 0, nullptr, nullptr, nullptr,
              nullptr, nullptr, 0, 1000);
    EXPECT_EQ(none.points.contourCount, 0);
    EXPECT_EQ(none.points.xExtent, 0);
}

// A recognition's records come from those the thread keeps when they are
// free: the arrays a recognition reads before writing them zeroed as fresh
// ones over the n entries asked for, whatever the last user wrote (the work
// tables and the list, written before they are read, need not be). Taken
// while lent, beyond the kept size, or while failures are injected, they
// are the records' own (and a failure is reported as before).
TEST(StemTables, KeptRecordsAreLentZeroed)
{
    StemRecordSet a;
    ASSERT_EQ(stemrecords_take(&a, 60), 0);
    // Dirties 60 entries, more than the 40 taken next, so zeros found later must come from the
    // take and not from untouched memory.
    for (int i = 0; i < 60; ++i) {
        a.points.points.x[i] = 5;
        a.points.groupEnds[i] = 3;
        a.points.contourEnds[i] = 4;
        a.points.contourFlags[i] = 2;
        a.points.secondWords[i] = 7;
        a.scratch.a[0][i] = 6;
        a.scratch.a[5][i] = 1;
    }
    // Remembered now, because giving the set back clears its pointers.
    const double *lent = a.points.points.x;
    EXPECT_TRUE(a.kept);
    stemrecords_give(&a);
    EXPECT_EQ(a.points.points.x, nullptr);

    StemRecordSet b;
    ASSERT_EQ(stemrecords_take(&b, 40), 0);
    EXPECT_TRUE(b.kept);
    EXPECT_EQ(b.points.points.x, lent);
    EXPECT_EQ(b.list.room, 40);
    EXPECT_EQ(b.scratch.size, 40);
    StemRecordSet c;
    ASSERT_EQ(stemrecords_take(&c, 40), 0);
    EXPECT_FALSE(c.kept) << "the kept records are lent to b";
    EXPECT_NE(c.points.points.x, b.points.points.x);
    // b must be rid of a's values, c must start as zeroed as b. Entry 39 is the last one asked
    // for; nothing is promised beyond it.
    for (const StemRecordSet *r : {&b, &c})
        for (int i : {0, 39}) {
            EXPECT_EQ(r->points.groupEnds[i], 0);
            EXPECT_EQ(r->points.contourEnds[i], 0);
            EXPECT_EQ(r->points.contourFlags[i], 0);
            EXPECT_EQ(r->points.secondWords[i], 0);
            EXPECT_EQ(r->scratch.a[0][i], 0.0);
            EXPECT_EQ(r->scratch.a[5][i], 0.0);
        }
    stemrecords_give(&c);
    stemrecords_give(&b);

    StemRecordSet none;
    ASSERT_EQ(stemrecords_take(&none, 0), 0);
    EXPECT_NE(none.points.points.x, nullptr) << "an empty outline still gets arrays";
    EXPECT_EQ(none.list.room, 0);
    stemrecords_give(&none);

    StemRecordSet big;
    ASSERT_EQ(stemrecords_take(&big, 5000), 0);
    EXPECT_FALSE(big.kept);
    EXPECT_EQ(big.list.room, 5000);
    stemrecords_give(&big);

    // The tables' third array failing: 1; the scratch's first: 2.
    for (const auto &[fail, status] : {std::pair{2, 1}, std::pair{168, 2}}) {
        StemRecordSet f;
        // 168 is 10 + 81 + 17 + 36 + 24, the arrays ahead of the scratch. The take reports a
        // scratch failure as 2, where the fixture's status is 1004.
        zovSetAllocFailAfter(fail);
        const int s = stemrecords_take(&f, 40);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(s, status) << fail;
        EXPECT_FALSE(f.kept);
        // A failed take is given back too, since arrays obtained before the failure still belong
        // to f.
        stemrecords_give(&f);
    }
}
