// The autohinters' stem engine (a plain run that also hands back the round
// stems as point pairs) and their recognition front with its set-up.
#include "ahfixture.h"
#include "ahstems.h"

#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Reduces the pairs to values that can be compared and that outlive the freed list. With a count
// of 0 the pointer is not read, so an empty list may be null.
Pairs pairsOf(const CurveStemPair *p, int count)
{
    Pairs out;
    for (int i = 0; i < count; ++i)
        out.push_back({p[i].point, p[i].reference});
    return out;
}

// Two rings side by side: two contour groups of 34 points each (outer 0 to
// 16 from its top clockwise, inner 17 to 33), the second from point 34.
AhOutline twoRings()
{
    AhOutline o;
    o.ring(1000, 1000, 700, 550);
    o.ring(4000, 1000, 700, 550);
    return o;
}

} // namespace

TEST(AutohintEngine, RoundStemsPairInnerAndOuterExtremesGroupByGroup)
{
    const AhOutline o = twoRings();
    AhRecords r(o);
    ASSERT_EQ(r.status, 0);
    // The list must start zeroed, because a run adds to what it finds there instead of starting
    // afresh.
    CurveStemPairs pairs{};
    ASSERT_EQ(r.run(&pairs), 0);
    // Each outer extreme (k = 0, 4, 8, 12 of its circle) is paired with the
    // inner one at the same place: along y the bottoms and tops, along x
    // the left and right sides, in the order of the extreme edge lists.
    const Pairs alongY = {{8, 17 + 8}, {0, 17}, {34 + 8, 34 + 17 + 8}, {34, 34 + 17}};
    // Point numbers run through the whole outline. For the second ring the outer left side is 34 +
    // 12 = 46 and the inner one 34 + 17 + 12 = 63.
    const Pairs alongX = {{12, 17 + 12}, {4, 17 + 4}, {34 + 12, 34 + 17 + 12}, {34 + 4, 34 + 17 + 4}};
    EXPECT_EQ(pairsOf(pairs.first, pairs.count1), alongY);
    EXPECT_EQ(pairsOf(pairs.second, pairs.count2), alongX);

    // A second run appends behind the first's pairs.
    AhRecords again(o);
    // New records are used but the same pair list, so the expected result is the first run's pairs
    // twice over, and four pairs along x become eight.
    ASSERT_EQ(again.run(&pairs), 0);
    Pairs twice = alongY;
    twice.insert(twice.end(), alongY.begin(), alongY.end());
    EXPECT_EQ(pairsOf(pairs.first, pairs.count1), twice);
    EXPECT_EQ(pairs.count2, 8);
    curvestempairs_free(&pairs);
    EXPECT_EQ(pairs.first, nullptr);
}

TEST(AutohintEngine, NegativeModesRunPlainAndNothingMoves)
{
    AhOutline o = twoRings();
    o.contour({{6000, 0}, {6000, 1500}, {6200, 1500}, {6200, 0}}, 0); // a vertical bar
    struct Run {
        int status, stems, counters[STEMS_COUNTERS];
        Pairs y, x;
        std::vector<double> px;
    };
    // Each mode gets its own records and pair list, so no run can influence the next. Everything
    // compared later is copied out here, because the records end with the call and the pairs are
    // freed before it returns.
    auto run = [&](int16_t mode) {
        AhRecords r(o);
        CurveStemPairs pairs{};
        Run out{};
        out.status = r.run(&pairs, mode);
        out.stems = r.list.stemCount;
        for (int k = 0; k < STEMS_COUNTERS; ++k)
            out.counters[k] = r.list.counters[k];
        out.y = pairsOf(pairs.first, pairs.count1);
        out.x = pairsOf(pairs.second, pairs.count2);
        out.px.assign(r.points.points.x, r.points.points.x + o.n());
        curvestempairs_free(&pairs);
        return out;
    };
    const Run plain = run(0);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(plain.counters[STEMS_VERTICAL], 1);
    // The two positive modes in this list are held to the same result as the negative ones: equal
    // status, stem count, counters and pairs.
    for (int16_t mode : {-10, -20, -43, 10000, 1000}) {
        SCOPED_TRACE(mode);
        const Run r = run(mode);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.stems, plain.stems);
        for (int k = 0; k < STEMS_COUNTERS; ++k)
            EXPECT_EQ(r.counters[k], plain.counters[k]) << "counter " << k;
        EXPECT_EQ(r.y, plain.y);
        EXPECT_EQ(r.x, plain.x);
        // Compared with the input outline and not with the plain run, and without a tolerance: an
        // x changed by any amount fails.
        for (int p = 0; p < o.n(); ++p)
            ASSERT_EQ(r.px[size_t(p)], o.x[size_t(p)]) << "point " << p;
    }
}

TEST(AutohintEngine, DiagonalStemsOnlyWithFlag4)
{
    AhOutline o;
    // A bar leaning to the right: both long sides rise 700 over 400 and lie 200 apart along x, so
    // they are parallel but neither upright nor level.
    o.contour({{0, 0}, {400, 700}, {600, 700}, {200, 0}}, 0);
    for (bool flag : {true, false}) {
        AhRecords r(o);
        // Only bit 4 is cleared and the other flags stay as the fixture set them, so the
        // difference in the counter comes from this bit alone.
        if (!flag)
            r.params.flags = int16_t(r.params.flags & ~0x4);
        CurveStemPairs pairs{};
        EXPECT_EQ(r.run(&pairs), 0);
        EXPECT_EQ(r.list.counters[STEMS_DIAGONAL], flag ? 1 : 0);
        curvestempairs_free(&pairs);
    }
}

TEST(AutohintEngine, APairListThatCannotGrowEndsTheRunAndKeepsItsPairs)
{
    const AhOutline o = twoRings();
    Pairs full;
    {
        // The complete result is taken first, as the measure for the partial lists of the failing
        // runs below.
        AhRecords r(o);
        CurveStemPairs pairs{};
        ASSERT_EQ(r.run(&pairs), 0);
        full = pairsOf(pairs.first, pairs.count1);
        curvestempairs_free(&pairs);
    }
    // Every allocation of the run failed in turn: 1004 or 0, the pairs
    // held a prefix of the full run's, nothing leaks.
    bool partial = false;
    // With each k the failure comes one allocation later, until a run gets through without meeting
    // it. That run ends the test; the bound of 400 only keeps the loop finite.
    for (int k = 0; k < 400; ++k) {
        AhRecords r(o);
        CurveStemPairs pairs{};
        zovSetAllocFailAfter(k);
        const int status = r.run(&pairs);
        // Failing is switched off straight after the run, before the pairs are copied and freed.
        zovSetAllocFailAfter(-1);
        const Pairs got = pairsOf(pairs.first, pairs.count1);
        curvestempairs_free(&pairs);
        if (status == 0) {
            EXPECT_EQ(got, full);
            // Success counts only if some earlier failure left a list that was neither empty nor
            // complete. Otherwise the prefix check would have been passed by empty lists alone.
            EXPECT_TRUE(partial);
            return;
        }
        ASSERT_EQ(status, 1004) << k;
        // The length has to be checked before std::equal, which walks the full list for as many
        // entries as the partial one has.
        ASSERT_LE(got.size(), full.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), full.begin())) << k;
        partial = partial || (!got.empty() && got.size() < full.size());
    }
    FAIL() << "the run never finished";
}

namespace {

// One call of the recognition front with its output arrays, its printed text and its pairs. The
// count, status, kinds and points start at -1, so a test can see what the call left alone.
struct Front {
    // Widths must stay declared before kinds and points, because those two take their size from it
    // and members are initialised in the order of declaration.
    std::vector<float> coords, widths;
    std::vector<int> kinds, points;
    int16_t count = -1, status = -1;
    CurveStemPairs pairs{};
    std::string out;
    explicit Front(const AhOutline &o, int16_t limit = 500, AutohintParams params = {0x7, 0, 150, 15000, {}})
        : coords(size_t(64 * (limit > 0 ? limit : 1))), widths(size_t(8 * (limit > 0 ? limit : 1))),
          kinds(widths.size(), -1), points(4 * widths.size(), -1)
    {
        const int16_t mode = 0;
        const int n = o.n();
        const float unit = 15000;
        // Standard output is captured around the call alone, so that out holds just the line the
        // front prints and can be compared whole.
        testing::internal::CaptureStdout();
        lgestem1(&mode, &n, o.first.data(), o.second.data(), o.types.data(), o.x.data(), o.y.data(), &count,
                 coords.data(), widths.data(), kinds.data(), points.data(), &limit, &status, &unit, &params, &pairs);
        out = testing::internal::GetCapturedStdout();
    }
    // The pairs belong to this object and are freed with it, whether the call succeeded or failed;
    // a Front is therefore not to be copied.
    ~Front() { curvestempairs_free(&pairs); }
};

// n horizontal bars 3000 wide and 200 high, 600 apart: one horizontal
// stem each.
AhOutline bars(int n)
{
    AhOutline o;
    for (int k = 0; k < n; ++k) {
        // Bar k reaches from 600k to 600k + 200, so 400 units stay free between neighbours; bar 1
        // lies at 600 to 800.
        const float y0 = 600.0f * float(k);
        o.contour({{0, y0}, {0, y0 + 200}, {3000, y0 + 200}, {3000, y0}}, 0);
    }
    return o;
}

} // namespace

TEST(AutohintFront, StemsCopiedOutOrOverflow)
{
    // One bar gives a count of 3: its horizontal stem and two lone side edges. 501 bars have more
    // stems than the limit of 500, so the status is 6 and the count keeps its starting -1.
    struct Case {
        const char *name;
        AhOutline o;
        int16_t limit, status, count;
        int horizontal;
        const char *line;
    } cases[] = {
        {"no stem", AhOutline().contour({{0, 0}, {0, 50}, {50, 50}, {50, 0}}, 0), 500, 0, 0, 0, ""},
        // A bar's sides come out as lone vertical edges (width 0).
        {"one bar", bars(1), 500, 0, 3, 1, ""},
        {"501 bars", bars(501), 500, 6, -1, 0, " stem rcognition overflow ! \n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Front f(c.o, c.limit);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.out, c.line);
        if (c.status)
            EXPECT_EQ(f.kinds[0], -1) << "nothing copied";
        int horizontal = 0;
        // After an overflow the count is -1, so the loop does not run and the number of horizontal
        // stems stays 0, as expected below.
        for (int s = 0; s < f.count; ++s) {
            if (f.kinds[size_t(s)] != 1)
                continue;
            ++horizontal;
            EXPECT_EQ(f.widths[size_t(s)], 200.0f);
            // x1, x2, y1, y2: the first edge's two ends, at one height.
            EXPECT_EQ(f.coords[size_t(8 * s + 2)], f.coords[size_t(8 * s + 3)]);
            // A stem takes eight coordinates, four for each edge. Entry 2 is the first edge's
            // height and entry 6 the second's, so their distance is the bar's height of 200.
            EXPECT_EQ(std::abs(f.coords[size_t(8 * s + 2)] - f.coords[size_t(8 * s + 6)]), 200.0f);
        }
        EXPECT_EQ(horizontal, c.status ? 0 : c.horizontal);
    }
}

TEST(AutohintFront, SetUpTakesToleranceAndLengthFromTheParameters)
{
    const AhOutline o = bars(2);
    struct Case {
        float tolerance, length;
    } cases[] = {{0, 150}, {2.5f, 300}};
    for (const Case &c : cases) {
        AhRecords plain(o), ah(o);
        // The flags, the 999 and the heights differ from what the other tests pass. If the set-up
        // took any of them into the values compared below, the two sets of records would no longer
        // agree.
        const AutohintParams params{0xFF, c.tolerance, c.length, 999, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
        const int n = o.n();
        const float unit = 15000;
        autohint_stemsetup(&ah.points, &ah.w1, &ah.w2, &ah.w3, &ah.list, &ah.params, &n, o.types.data(), o.x.data(),
                           o.y.data(), o.first.data(), o.second.data(), int(o.first.size()), &params, &unit);
        plain.params.axisTolerance = c.tolerance;
        plain.params.stemLength = c.length;
        // The tolerance is also kept in this work constant. With it and the two parameters above
        // replaced, the plain records must match the others value for value.
        plain.w1.constants[6] = c.tolerance;
        const StemParams &p = plain.params, &a = ah.params;
        const double plainValues[] = {p.axisTolerance, p.overlapFactor, p.secondFactor, p.halfXExtent, p.halfYExtent,
                                      p.stemLength, p.zoneDepth, p.zoneTolerance, p.limitB, p.hGridStep,
                                      p.vGridStep, p.unitSize, p.dirCos, p.dirSin};
        const double ahValues[] = {a.axisTolerance, a.overlapFactor, a.secondFactor, a.halfXExtent, a.halfYExtent,
                                   a.stemLength, a.zoneDepth, a.zoneTolerance, a.limitB, a.hGridStep,
                                   a.vGridStep, a.unitSize, a.dirCos, a.dirSin};
        for (int k = 0; k < 14; ++k)
            EXPECT_EQ(plainValues[k], ahValues[k]) << "value " << k << ", tolerance " << c.tolerance;
        EXPECT_EQ(a.flags, p.flags) << "the autohint flags are not read";
        EXPECT_EQ(a.countC, p.countC);
        EXPECT_EQ(a.hGridCount, p.hGridCount);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(plain.w1.constants[k], ah.w1.constants[k]) << k;
    }
}

TEST(AutohintFront, AllocationFailuresHaveTheirStatusAndLine)
{
    const AhOutline o = bars(2);
    bool table = false, scratch = false;
    for (int k = 0; k < 200; ++k) {
        // The failure is armed before the Front is built and cleared after it, so it covers the
        // whole call. The loop ends at the first k the call survives.
        zovSetAllocFailAfter(k);
        const Front f(o);
        zovSetAllocFailAfter(-1);
        if (f.status == 0)
            break;
        // Status 6 is kept for the overflow; running out of memory must not be reported as too
        // many stems.
        EXPECT_NE(f.status, 6);
        if (f.status == 1 || f.status == 2)
            EXPECT_EQ(f.out, " error allocating memory ! \n");
        if (f.status == 5)
            EXPECT_EQ(f.out, " error during stem rcognition ! \n");
        table = table || f.status == 1;
        scratch = scratch || f.status == 2;
        EXPECT_EQ(f.count, -1);
    }
    // Statuses 1 and 2 print the same line, so only these flags show that both ways of failing
    // were reached. Status 5 has its text checked when it occurs but is not required to occur.
    EXPECT_TRUE(table);
    EXPECT_TRUE(scratch);
}
