/*
 * Runs the whole engine on one small outline and checks what is left behind in the caller's
 * records and in the globals stemrun, stemflags and stemscale_x/y. A test fills records with
 * setUp, overrides a few parameters, then calls run with a mode word. That word is input and
 * output at once, and a run also changes the parameters, so repeated runs have to set again
 * whatever they rely on. The mode decoder and the zone builder are also called directly, and a
 * last test makes allocations fail one by one.
 */
#include "stemengine.h"
#include "stemfixture.h"
#include "stemworklists.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

namespace {

// Three contours, numbered 0 to 2: a rectangle, a second one inside it wound the other way, and a
// separate triangle that adds a slanted edge.
StemOutline twoSquares()
{
    StemOutline o;
    o.polygon({{0, 0}, {400, 0}, {400, 300}, {0, 300}}, 0);
    o.polygon({{100, 100}, {100, 200}, {300, 200}, {300, 100}}, 1);
    o.polygon({{600, 0}, {700, 0}, {700, 100}}, 0);
    return o;
}

// Passes four zero heights when no zones are given. The engine's status is returned, while the
// decoded mode word comes back through mode.
int run(StemRecords &r, int16_t *mode, const float *zones = nullptr)
{
    const float none[4] = {};
    return stemengine(mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones ? zones : none);
}

} // namespace

// Offsets of 10000 and 1000 are taken off the word first: 11002 gives 1002, then 2, with both
// flags set. Each offset may leave a remainder down to -43, so 9957 becomes -43 with the moved
// flag, while 9956 would give -44 and loses only 1000, ending as 8956. Words -41 and -42 become
// run mode -40 with subtypes 1 and 2; -3 keeps its run mode but hands back 3.
TEST(StemEngine, ModeWords)
{
    struct Case {
        int16_t in, out;
        int runMode, subtype;
        bool moved, grid;
        int pass;
    } cases[] = {
        {0, 0, 0, 0, false, false, 0},      {1, 1, 0, 0, false, false, 1},
        {10001, 1, 0, 0, true, false, 1},   {1003, 3, 0, 0, false, true, 3},
        {11002, 2, 0, 0, true, true, 2},    {-41, 0, -40, 1, false, false, 0},
        {-42, 0, -40, 2, false, false, 0},  {-40, 0, -40, 0, false, false, 0},
        {-3, 3, -3, 0, false, false, 3},    {-9, 9, -9, 0, false, false, 0},
        {-10, 0, -10, 0, false, false, 0},  {9957, 0, -43, 0, true, false, 0},
        {957, 0, -43, 0, false, true, 0},   {10957, 0, -43, 0, true, true, 0},
        {9956, 8956, 0, 0, false, true, 0}, {5, 5, 0, 0, false, false, 0},
        {9980, 0, -20, 0, true, false, 0},  {970, 0, -30, 0, false, true, 0},
    };
    for (const Case &c : cases) {
        const StemMode m = stemmode_decode(c.in);
        EXPECT_EQ(m.word, c.out) << c.in;
        EXPECT_EQ(m.runMode, c.runMode) << c.in;
        EXPECT_EQ(m.subtype, c.subtype) << c.in;
        EXPECT_EQ(m.movedExtremes, c.moved) << c.in;
        EXPECT_EQ(m.gridFlag, c.grid) << c.in;
        EXPECT_EQ(m.curvePass, c.pass) << c.in;

        // A whole run leaves the decoded word with the caller and finds the
        // same straight stems whatever the word asks for.
        const StemOutline o = twoSquares();
        int straight = 0;
        {
            StemRecords plain(o.n());
            setUp(plain, o);
            int16_t zero = 0;
            EXPECT_EQ(run(plain, &zero), 0);
            straight = plain.list.counters[STEMS_HORIZONTAL] + plain.list.counters[STEMS_VERTICAL];
            // Without this, the comparison below would also hold if no run found a stem at all.
            EXPECT_GT(straight, 0);
        }
        StemRecords r(o.n());
        setUp(r, o);
        int16_t word = c.in;
        EXPECT_EQ(run(r, &word), 0) << c.in;
        EXPECT_EQ(word, c.out) << c.in;
        EXPECT_EQ(stemrun.mode.runMode, c.runMode) << c.in;
        EXPECT_EQ(r.list.counters[STEMS_HORIZONTAL] + r.list.counters[STEMS_VERTICAL], straight) << c.in;
        EXPECT_EQ(r.w1.count8 + r.w1.count9 + r.w1.count10 + r.w1.count11, 0) << c.in;
        EXPECT_EQ(r.points.groupCount, 1);
        // The end is the index of the group's last contour, so 2 covers all three.
        EXPECT_EQ(r.points.groupEnds[0], 2) << "one group list of all contours";
        EXPECT_EQ(stemflags, c.runMode == -10 ? 3 : 1) << c.in;
        const bool adjusting = c.runMode < 0 && c.runMode != -40;
        EXPECT_EQ((r.params.flags & 0x8000) != 0, adjusting) << c.in;
        EXPECT_EQ(r.params.flags & 0x10, 0x10) << "set after the axis edges";
        EXPECT_EQ(r.params.zones, nullptr) << "the engine's zone list is released";
    }
}

// The divisor is the larger of the two grid steps but at least 1: steps 2.0 and 1.5 turn 10 into
// 5, not into 10 / 3, and steps 0.5 and 0.8 leave it at 10.
TEST(StemEngine, ScalingRunsDivideTheStemLengthOnce)
{
    struct Case {
        double h, v;
        double divisor;
    } cases[] = {{2.0, 1.5, 2.0}, {1.5, 1.5, 1.5}, {1.5, 2.0, 2.0}, {0.5, 0.8, 1.0}, {0, 0, 1.0}};
    for (const Case &c : cases) {
        const StemOutline o = twoSquares();
        StemRecords r(o.n());
        setUp(r, o, 1000);
        r.params.hGridStep = c.h;
        r.params.vGridStep = c.v;
        int16_t word = -10;
        EXPECT_EQ(run(r, &word), 0);
        EXPECT_DOUBLE_EQ(r.params.stemLength, 10 / c.divisor) << c.h << "/" << c.v;
        EXPECT_DOUBLE_EQ(r.params.overlapFactor, 10 / c.divisor) << c.h << "/" << c.v;
        EXPECT_EQ(r.params.hGridStep, 1.0);
        EXPECT_EQ(r.params.vGridStep, 1.0);
        EXPECT_EQ(stemscale_x, float(c.h)) << "the saved factors stay";
        EXPECT_EQ(stemscale_y, float(c.v));
        // The x bands follow the x factor: centre (100 + 4000) s / 2 / h.
        const double s = double(float(1000.0 / 15000));
        const double centre = (100 * s + 4000 * s) / 2;
        EXPECT_NEAR(r.params.bands[0][0], c.h > 0 ? centre / float(c.h) : centre, 1e-9);
        EXPECT_NEAR(r.params.bands[1][0], c.v > 0 ? centre / float(c.v) : centre, 1e-9);
    }
    // Outside scaling runs the factors are 0 at return and the steps stay.
    const StemOutline o = twoSquares();
    StemRecords r(o.n());
    setUp(r, o);
    r.params.hGridStep = 2.0;
    int16_t word = -20;
    EXPECT_EQ(run(r, &word), 0);
    EXPECT_EQ(stemscale_x, 2.0f) << "-20 is a scaling run";
    word = -5;
    // A scaling run resets the steps to 1, so the step is set again. The factor 2 left in the
    // global by the run before must be cleared by this one.
    r.params.hGridStep = 2.0;
    EXPECT_EQ(run(r, &word), 0);
    EXPECT_EQ(stemscale_x, 0.0f);
    EXPECT_EQ(r.params.hGridStep, 2.0);
    word = -40;
    // The step is still 2 here, so the 0 below does not come from a missing factor.
    EXPECT_EQ(run(r, &word), 0);
    EXPECT_EQ(stemscale_x, 0.0f) << "-40 puts its factor aside";
}

// A negative count is made positive and recorded as flag 0x100, so 0x14 becomes 0x114. A clear
// flag 0x4 is set by the run and selects state 1.
TEST(StemEngine, PointCountsAndFlags)
{
    struct Case {
        int count;
        int16_t flagsIn;
        int16_t flagsOut;
        int runState;
    } cases[] = {
        {1, 0x14, 0x14, 0}, {-1, 0x14, 0x114, 0}, {0, 0x14, 0x14, 0}, {1, 0x10, 0x14, 1},
    };
    for (const Case &c : cases) {
        StemOutline o;
        o.add(12, 5, 5);
        StemRecords r(1);
        setUp(r, o);
        r.points.count = c.count;
        r.params.flags = c.flagsIn;
        int16_t word = 0;
        EXPECT_EQ(run(r, &word), 0) << c.count;
        EXPECT_EQ(r.params.flags, c.flagsOut) << c.count;
        EXPECT_EQ(r.points.count, c.count < 0 ? -c.count : c.count);
        EXPECT_EQ(stemrun.runState, c.runState);
        EXPECT_EQ(r.list.stemCount, 0);
    }
    // With flag 0x4 clear a whole outline runs in state 1.
    const StemOutline o = twoSquares();
    StemRecords r(o.n());
    setUp(r, o);
    r.params.flags = 0x10;
    int16_t word = 0;
    EXPECT_EQ(run(r, &word), 0);
    EXPECT_EQ(r.params.flags & 0x4, 0x4);
    EXPECT_EQ(stemrun.runState, 1);
    EXPECT_EQ(r.list.counters[STEMS_DIAGONAL], 0);
    // Run mode -10 with flag 0x2 clears it and runs in state -1; without
    // scale factors (both grid steps 0) no stretch entry is made, and the
    // run goes on in state 0.
    setUp(r, o);
    r.params.flags = 0x16;
    r.params.hGridStep = r.params.vGridStep = 0;
    word = -10;
    EXPECT_EQ(run(r, &word), 0);
    EXPECT_EQ(r.params.flags & 0x2, 0);
    EXPECT_EQ(stemrun.runState, 0);
    setUp(r, o);
    // 9957 decodes to run mode -43, which ends in state 2.
    word = 9957;
    EXPECT_EQ(run(r, &word), 0);
    EXPECT_EQ(stemrun.runState, 2);
}

TEST(StemEngine, ZoneHeights)
{
    const StemOutline o = twoSquares();
    StemRecords r(o.n());
    setUp(r, o);
    // The negative count switches zone mode on; the heights passed are then stored with the last
    // one negated, 20 becoming -20.
    r.points.count = -o.n();
    const float zones[4] = {0, 1400, 1000, 20};
    int16_t word = -5;
    EXPECT_EQ(run(r, &word, zones), 0);
    EXPECT_TRUE(stemrun.zoneMode);
    EXPECT_EQ(std::vector<double>(stemrun.zoneHeights, stemrun.zoneHeights + 4),
              (std::vector<double>{0, 1400, 1000, -20}));
    EXPECT_EQ(r.params.zoneCount, 4);
    setUp(r, o);
    // With the count from setUp the same heights are ignored and zeros are stored, which also
    // shows that nothing remains from the run before.
    EXPECT_EQ(run(r, &word, zones), 0);
    EXPECT_FALSE(stemrun.zoneMode);
    EXPECT_EQ(std::vector<double>(stemrun.zoneHeights, stemrun.zoneHeights + 4),
              (std::vector<double>{0, 0, 0, 0}));

    // The stem-adjust zone list: four zones on the grid, kinds 2, 1, 1, 2.
    StemParams p{};
    // Each zone is stored as its height followed by that height rounded to a multiple of 3: 1400 /
    // 3 is 466.67, giving 467 * 3 = 1401, and 1000.5 / 3 is 333.5, which rounds up to 334 and
    // gives 1002.
    p.vGridStep = 3.0;
    const double heights[4] = {0, 1400, 1000.5, -20};
    ASSERT_EQ(stemzones_engine(&p, heights), 0);
    EXPECT_EQ(p.zoneCount, 4);
    EXPECT_EQ(std::vector<double>(p.zones, p.zones + 8), (std::vector<double>{0, 0, 1400, 1401, 1000.5, 1002, -20, -21}));
    EXPECT_EQ(std::vector<int16_t>(p.zoneKinds, p.zoneKinds + 4), (std::vector<int16_t>{2, 1, 1, 2}));
    // The zone arrays were allocated into this local p, so the test has to release them itself.
    stemparams_free_arrays(&p);
}

// Every allocation of a stem-adjust run in zone mode failing in turn ends
// the run with 1004 and leaks nothing.
TEST(StemEngine, AllocationFailuresEndTheRun)
{
    const StemOutline o = twoSquares();
    int failures = 0;
    for (int fail = 0; fail < 40; ++fail) {
        // Fresh records for each round, built before the failure is armed so that their own
        // allocations do not count.
        StemRecords r(o.n());
        setUp(r, o);
        r.points.count = -o.n();
        int16_t word = -5;
        // The first fail allocations succeed and the next one fails. Once fail reaches the number
        // a run needs, the run returns 0 and the loop ends.
        zovSetAllocFailAfter(fail);
        const int status = run(r, &word);
        zovSetAllocFailAfter(-1);
        if (status == 0)
            break;
        EXPECT_EQ(status, 1004) << fail;
        ++failures;
    }
    // At least 32 failing rounds: 2 for the copies, 2 for the zones and 4 for each of the seven
    // list sets. The loop's limit of 40 must stay above this sum.
    EXPECT_GE(failures, 2 + 2 + 7 * 4) << "copies, zones, seven width and range lists";
}
