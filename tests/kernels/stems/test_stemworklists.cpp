/*
 * Tests the lists and conversions that stem recognition works on. Lists are made, filled, grown or
 * copied, and freed; a freed block may be lent to a later list of the thread, so tests dirty the
 * memory first and then look for cleared contents. Other tests derive parameters, flags, zones and
 * bands from settings, and carry points, contours and header values between a record's form and a
 * point table. Failures are injected through zovSetAllocFailAfter, which has to go back to -1
 * before ordinary allocations follow.
 */
#include "growablevaluelist.h"
#include "rwbcharacter.h"
#include "stemedgelinks.h"
#include "stemworklists.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

TEST(StemWorkLists, CentreAndHalfExtent)
{
    // The centre lies midway between the smallest and largest value, and the half extent is half
    // their distance: 2, 8 and 5 give (2 + 8) / 2 = 5 and (8 - 2) / 2 = 3. No values give 0 for
    // both.
    struct Case {
        std::vector<double> v;
        double centre, half;
    } cases[] = {{{2, 8, 5}, 5, 3}, {{}, 0, 0}, {{-4}, -4, 0}, {{-10, 10, 3}, 0, 10}};
    for (const Case &c : cases) {
        // No row expects 9, so the empty row shows that its zeros are written and not just left
        // there.
        double centre = 9, half = 9;
        dminmax(c.v.data(), int(c.v.size()), &centre, &half);
        EXPECT_EQ(centre, c.centre);
        EXPECT_EQ(half, c.half);
    }
}

TEST(StemWorkLists, RangeBands)
{
    // The range 100 to 4000 has centre 2050 and half extent 1950, which a second value of 30
    // widens to 1980. With 0x4 or 0x8 set, zero second values are replaced by the half extent; the
    // band stays at 1950, so the replacement does not count towards it. 0x14 contains 0x4 and
    // fills them as well.
    struct Case {
        double lo, hi;
        std::vector<double> seconds;
        int flags;
        double centre, half;
        std::vector<double> secondsAfter;
    } cases[] = {
        {100, 4000, {0, 0}, 0, 2050, 1950, {0, 0}},
        {100, 4000, {0, 0}, 0x4, 2050, 1950, {1950, 1950}},
        {100, 4000, {0, 0}, 0x8, 2050, 1950, {1950, 1950}},
        {100, 4000, {0, 30}, 0x10, 2050, 1980, {0, 30}},
        {6.666, 266.666, {0, 0}, 0x14, 136.666, 130, {130, 130}},
    };
    for (const Case &c : cases) {
        StemRangeList list{};
        ASSERT_EQ(stemrange_new(&list, c.lo, c.hi), 0);
        // The two bounds of the range are stored as two entries.
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(list.capacity, 50);
        list.second[0] = c.seconds[0];
        list.second[1] = c.seconds[1];
        double band[2] = {7, 7};
        stemrange_band(band, &list, c.flags);
        EXPECT_DOUBLE_EQ(band[0], c.centre);
        EXPECT_DOUBLE_EQ(band[1], c.half);
        EXPECT_DOUBLE_EQ(list.second[0], c.secondsAfter[0]);
        EXPECT_DOUBLE_EQ(list.second[1], c.secondsAfter[1]);
        rangelist_free(&list);
        EXPECT_EQ(list.first, nullptr);
    }
}

TEST(StemWorkLists, RangeListsGrowAndCopy)
{
    StemRangeList source{}, target{};
    ASSERT_EQ(rangelist_new50(&source), 0);
    ASSERT_EQ(rangelist_new50(&target), 0);
    EXPECT_EQ(source.codes[49], 0) << "identifiers start cleared";
    while (source.count < 120) {
        // The room must be checked before the write. Growth adds 50 entries, at 50 and again at
        // 100, so 120 entries end with a capacity of 150.
        if (source.count == source.capacity)
            ASSERT_EQ(growpairs(&source), 0);
        source.first[source.count] = source.count;
        source.second[source.count] = -source.count;
        // Each array gets a different multiple, so a copy that mixed them up would show.
        source.codes[source.count] = 3 * source.count;
        ++source.count;
    }
    // Source first, target second; the target has room for 50 and must grow.
    ASSERT_EQ(rangelist_assign(&source, &target), 0);
    EXPECT_EQ(target.count, 120);
    EXPECT_EQ(target.capacity, 150);
    EXPECT_EQ(target.first[119], 119);
    EXPECT_EQ(target.second[119], -119);
    EXPECT_EQ(target.codes[119], 357);

    // A failing creation keeps nothing; a failing growth reports at once.
    StemRangeList failed{};
    // A list is three arrays, so failing after 0, 1 and 2 allocations covers each of them. Since
    // nothing is kept, the same list can be tried again without a release.
    for (int fail = 0; fail < 3; ++fail) {
        zovSetAllocFailAfter(fail);
        EXPECT_EQ(rangelist_new50(&failed), STEM_NO_MEMORY);
        zovSetAllocFailAfter(-1);
        EXPECT_TRUE(!failed.first && !failed.second && !failed.codes && failed.capacity == 0) << fail;
    }
    // Has room for 50 and needs 120, so the copy must grow it and meets the failure at once.
    StemRangeList small{};
    ASSERT_EQ(rangelist_new50(&small), 0);
    zovSetAllocFailAfter(0);
    EXPECT_EQ(rangelist_assign(&source, &small), STEM_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    rangelist_free(&small);
    rangelist_free(&source);
    rangelist_free(&target);
}

TEST(StemWorkLists, WidthAndShortLists)
{
    StemWidthList lists[7];
    // Lists that a failed creation does not reach are still passed to valuelist_free, so they must
    // be in their empty state first.
    for (StemWidthList &l : lists)
        valuelist_init(&l);
    // Each list takes two allocations: four for the first two lists, the fifth for the third
    // list's widths.
    zovSetAllocFailAfter(5); // the third list's identifiers
    EXPECT_EQ(valuelists_new7(lists), STEM_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    // Unlike a range list, the set is not rolled back on failure, so the caller has to free the
    // lists.
    EXPECT_NE(lists[2].widths, nullptr) << "kept for the release";
    EXPECT_EQ(lists[2].ids, nullptr);
    EXPECT_EQ(lists[3].widths, nullptr);
    for (StemWidthList &l : lists)
        valuelist_free(&l);
    // Freed lists can be made again without another valuelist_init.
    ASSERT_EQ(valuelists_new7(lists), 0);
    EXPECT_EQ(lists[6].capacity, 50);
    EXPECT_EQ(lists[6].count, 0);
    for (StemWidthList &l : lists)
        valuelist_free(&l);

    StemShortList s{};
    ASSERT_EQ(shortlist_new(&s), 0);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.capacity, 50);
    shortlist_free(&s);
    EXPECT_EQ(s.entries, nullptr);
}

// Lists given back lend their blocks to the next lists of the thread: those
// start cleared whatever was left in them, grown blocks serve as well, and
// while the failure hook counts every block is a new allocation again.
TEST(StemWorkLists, GivenBackBlocksStartNewListsCleared)
{
    // The blocks given back have room for 50, 100 or 150 entries.
    for (int grow = 0; grow <= 2; ++grow) {
        std::vector<StemRangeList> ranges(6);
        std::vector<StemWidthList> widths(6);
        for (StemRangeList &r : ranges) {
            ASSERT_EQ(rangelist_new50(&r), 0);
            for (int g = 0; g < grow; ++g)
                ASSERT_EQ(growpairs(&r), 0);
            // Filled up to the capacity and not just to 50, so a grown block goes back dirty over
            // its whole length.
            for (int i = 0; i < r.capacity; ++i) {
                r.first[i] = r.second[i] = -3.5;
                r.codes[i] = 77;
            }
            r.count = r.capacity;
        }
        for (StemWidthList &w : widths) {
            ASSERT_EQ(valuelist_new(&w), 0);
            for (int i = 0; i < w.capacity; ++i) {
                w.widths[i] = 12.25;
                w.ids[i] = -9;
            }
        }
        for (StemRangeList &r : ranges)
            rangelist_free(&r);
        for (StemWidthList &w : widths)
            valuelist_free(&w);
        EXPECT_EQ(ranges[0].first, nullptr);
        EXPECT_EQ(widths[0].ids, nullptr);

        std::vector<StemRangeList> heldRanges;
        std::vector<StemWidthList> heldWidths;
        // The even lists go back at once and six odd ones are held, so at most six of each kind
        // are alive, as many as were given back above.
        for (int k = 0; k < 12; ++k) {
            StemRangeList r{};
            StemWidthList w{};
            ASSERT_EQ(stemrange_new(&r, 10, 20), 0) << grow << " list " << k;
            ASSERT_EQ(valuelist_new(&w), 0) << grow << " list " << k;
            // The lent block may have room for 150, but a new list must report 50 whatever it was
            // lent.
            EXPECT_EQ(r.capacity, 50);
            EXPECT_EQ(w.capacity, 50);
            EXPECT_EQ(r.first[0], 10);
            EXPECT_EQ(r.first[1], 20);
            for (int i = 0; i < 50; ++i) {
                // Entries 0 and 1 hold the bounds 10 and 20.
                if (i >= 2)
                    EXPECT_EQ(r.first[i], 0) << grow << " list " << k << " entry " << i;
                EXPECT_EQ(r.second[i], 0) << grow << " list " << k << " entry " << i;
                EXPECT_EQ(r.codes[i], 0) << grow << " list " << k << " entry " << i;
                EXPECT_EQ(w.widths[i], 0) << grow << " list " << k << " entry " << i;
                EXPECT_EQ(w.ids[i], 0) << grow << " list " << k << " entry " << i;
            }
            // Every other list is given back at once, to be lent again.
            if (k % 2) {
                // The copies in the vectors take over the arrays. r and w end here without a
                // release, so the arrays are freed once, by the loops below.
                heldRanges.push_back(r);
                heldWidths.push_back(w);
            } else {
                rangelist_free(&r);
                valuelist_free(&w);
            }
        }
        for (StemRangeList &r : heldRanges)
            rangelist_free(&r);
        for (StemWidthList &w : heldWidths)
            valuelist_free(&w);
    }

    // Blocks are kept now; the hook still reaches each of the three.
    StemRangeList kept{};
    ASSERT_EQ(rangelist_new50(&kept), 0);
    rangelist_free(&kept);
    for (int fail = 0; fail < 3; ++fail) {
        StemRangeList failed{};
        zovSetAllocFailAfter(fail);
        EXPECT_EQ(rangelist_new50(&failed), STEM_NO_MEMORY) << fail;
        zovSetAllocFailAfter(-1);
        EXPECT_TRUE(!failed.first && !failed.second && !failed.codes) << fail;
    }
    StemWidthList failedWidths{};
    zovSetAllocFailAfter(0);
    EXPECT_EQ(valuelist_new(&failedWidths), STEM_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    valuelist_free(&failedWidths);
}

TEST(StemWorkLists, EdgeLists)
{
    // Size 0 is valid: the creation succeeds without records, and the release accepts the null
    // pointer.
    StemEdgeList empty{};
    EXPECT_EQ(edgelist_new(&empty, 0), 0);
    EXPECT_EQ(empty.capacity, 0);
    EXPECT_EQ(empty.edges, nullptr);
    edgelist_free(&empty);

    StemEdgeList list{};
    ASSERT_EQ(edgelist_new(&list, 4), 0);
    EXPECT_EQ(list.capacity, 4);
    EXPECT_EQ(list.count, 0);
    for (int i = 0; i < 4; ++i) {
        list.edges[i].linkCount = 3;
        list.edges[i].links[4] = 9;
    }
    // Clearing resets the counts alone. The link values and their room stay, so entries from
    // linkCount on are stale and must not be read as links.
    edgelist_clear_links(&list);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.edges[i].linkCount, 0);
        EXPECT_EQ(list.edges[i].linkCapacity, 5);
        EXPECT_EQ(list.edges[i].links[4], 9);
    }
    edgelist_free(&list);
    EXPECT_EQ(list.edges, nullptr);

    // The third link list fails: the list keeps its records for the release.
    zovSetAllocFailAfter(3);
    StemEdgeList partial{};
    EXPECT_EQ(edgelist_new(&partial, 6), STEM_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    // The records take one allocation and each edge's links one more. Three succeed, for the
    // records and edges 0 and 1, and edge 2 fails. The capacity is already 6 and the edges not
    // reached hold null links, so a release can go over the whole list.
    EXPECT_EQ(partial.capacity, 6);
    EXPECT_EQ(partial.edges[1].linkCapacity, 5);
    EXPECT_EQ(partial.edges[2].linkCapacity, 0);
    EXPECT_EQ(partial.edges[5].links, nullptr);
    edgelist_free(&partial);

    StemParams params{};
    // Must be set before the lists are sized: the horizontal list gets 1 segment + 2 zones = 3
    // edges.
    params.zoneCount = 2;
    StemSegmentCounts counts{};
    counts.vertical = 3;
    counts.horizontal = 1;
    counts.yExtremes = 2;
    StemEdgeList v{}, h{}, xe{}, ye{};
    ASSERT_EQ(edgelists_new4(&counts, &v, &h, &xe, &ye, &params), 0);
    EXPECT_EQ(v.capacity, 3);
    EXPECT_EQ(h.capacity, 3) << "horizontal segments and zones";
    EXPECT_EQ(xe.capacity, 0);
    EXPECT_EQ(ye.capacity, 2);
    for (StemEdgeList *l : {&v, &h, &xe, &ye})
        edgelist_free(l);
}

TEST(StemWorkLists, EdgeListsLentAgain)
{
    // A list given back with its records set and its link lists grown, then
    // a list of another size made: its records and links come zeroed, with
    // the capacity asked for whatever the block it is lent holds.
    struct Case {
        // The second size is smaller, larger or equal, so the list is made after blocks of too
        // much, too little and just enough room were returned.
        int first, second;
    } cases[] = {{8, 3}, {3, 8}, {5, 5}, {40, 1}, {1, 40}};
    for (const Case &c : cases) {
        StemEdgeList used{};
        ASSERT_EQ(edgelist_new(&used, c.first), 0);
        for (int i = 0; i < c.first; ++i) {
            StemEdge &e = used.edges[i];
            e.position = e.target = e.extentStart = e.extentEnd = 7;
            e.reference = e.word1 = e.word2 = e.firstPoint = e.secondPoint = 3;
            e.flags = 0x80;
            // Seven links exceed the first room of 5 and make each link list grow. The values
            // start at 1, so a stale link cannot pass for a cleared one.
            for (int k = 0; k < 7; ++k)
                ASSERT_EQ(axisedge_addlink(k + 1, i, &used), 0);
        }
        used.count = c.first;
        edgelist_free(&used);
        EXPECT_EQ(used.edges, nullptr);

        StemEdgeList list{};
        ASSERT_EQ(edgelist_new(&list, c.second), 0) << c.first << " then " << c.second;
        EXPECT_EQ(list.capacity, c.second);
        EXPECT_EQ(list.count, 0);
        for (int i = 0; i < c.second; ++i) {
            const StemEdge &e = list.edges[i];
            EXPECT_TRUE(e.position == 0 && e.target == 0 && e.extentStart == 0 && e.extentEnd == 0 && e.reference == 0
                        && e.word1 == 0 && e.word2 == 0 && e.firstPoint == 0 && e.secondPoint == 0 && e.flags == 0
                        && e.linkCount == 0)
                << c.first << " then " << c.second << ", edge " << i;
            // Back to 5, even where the earlier link lists had grown.
            EXPECT_EQ(e.linkCapacity, 5);
            ASSERT_NE(e.links, nullptr);
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(e.links[k], 0) << c.first << " then " << c.second << ", edge " << i << " link " << k;
        }
        edgelist_free(&list);
    }

    // Blocks are kept now; the hook still reaches the records and each link list.
    for (int fail = 0; fail < 3; ++fail) {
        StemEdgeList failed{};
        zovSetAllocFailAfter(fail);
        EXPECT_EQ(edgelist_new(&failed, 2), STEM_NO_MEMORY) << fail;
        zovSetAllocFailAfter(-1);
        // A partly made edge list keeps what it obtained, so it is freed after a failure too.
        edgelist_free(&failed);
    }
}

TEST(StemWorkLists, Primitives)
{
    const char a[] = "stems", b[] = "stemz";
    char c[6] = {};
    // The source comes first and the target second, the reverse of memcpy. Length 6 takes in the
    // terminating zero, so c can be read as a string.
    EXPECT_EQ(stemcopy(a, c, 6), c);
    EXPECT_STREQ(c, "stems");
    EXPECT_EQ(stemcompare(a, c, 6), 0);
    // The strings differ in their fifth character, so five characters compare as less and four as
    // equal.
    EXPECT_LT(stemcompare(a, b, 5), 0);
    EXPECT_EQ(stemcompare(a, b, 4), 0);
    // A negative size is answered with null, so it cannot turn into a huge unsigned request.
    EXPECT_EQ(stemalloc(-1), nullptr);
}

TEST(StemWorkLists, ParametersFromSettings)
{
    // The step is the unit size over the grid count: 1000 / 500 = 2 and 1000 / 250 = 4. Mode 26
    // sets the counts aside and takes the unit size as the count, with step 1. Counts of 0 and -3
    // cannot serve as divisors; they stay as given, and the step is 1.
    struct Case {
        int mode, hCount, vCount;
        double unit, switchValue;
        double hStep, vStep, limit;
        int hGrid, vGrid;
    } cases[] = {
        {0, 500, 250, 1000, 0, 2.0, 4.0, 100, 500, 250},
        {26, 500, 250, 1000, 0, 1.0, 1.0, 100, 1000, 1000},
        {0, 0, -3, 2048, 1.0, 1.0, 1.0, 0, 0, -3},
    };
    for (const Case &c : cases) {
        StemHintSettings s{};
        // Zone data other than 0 adds 0x40 to the default 0x14, hence the flags 0x54 below.
        s.zoneData = 1;
        s.modeCode = c.mode;
        s.countC = 6;
        s.unitSize = c.unit;
        s.zoneDepth = 50;
        s.stemLength = 12;
        s.switchValue = c.switchValue;
        s.hGridCount = c.hCount;
        s.vGridCount = c.vCount;
        StemParams p{};
        stemparams_from_settings(&p, &s);
        EXPECT_EQ(p.hGridStep, c.hStep) << c.mode << " " << c.hCount;
        EXPECT_EQ(p.vGridStep, c.vStep);
        EXPECT_EQ(p.hGridCount, c.hGrid);
        EXPECT_EQ(p.vGridCount, c.vGrid);
        EXPECT_EQ(p.limitB, c.limit);
        EXPECT_EQ(p.zoneTolerance, 10);
        EXPECT_EQ(p.secondFactor, 300);
        EXPECT_DOUBLE_EQ(p.halfYExtent, 0.22 * c.unit);
        EXPECT_EQ(p.flags, 0x54);
        EXPECT_EQ(p.countC, 6);
    }
}

TEST(StemWorkLists, FlagsFromTheSettingsModes)
{
    // The rows are changes to 0x14: variant 1 takes away 0x4, variant 2 adds 0x2, zone request 1
    // adds 0x100 while 2 adds nothing, and zone data other than 0 adds 0x40. The last row combines
    // three: 0x10 + 0x100 + 0x40 = 0x150.
    struct Case {
        int variant, zoneRequest, zoneData;
        int16_t flags;
    } cases[] = {
        {0, 0, 0, 0x14},  // the set-up's defaults
        {1, 0, 0, 0x10},  // no diagonal stems: the engine's run state 1
        {2, 0, 0, 0x16},  // the scaling run's run state -1
        {3, 0, 0, 0x14},  // other variants change nothing
        {0, 1, 0, 0x114}, // the engine's zone mode
        {0, 2, 0, 0x14},
        {1, 1, 5, 0x150}, // zone heights in the data block
    };
    for (const Case &c : cases) {
        StemHintSettings s{};
        s.variant = c.variant;
        s.zoneRequest = c.zoneRequest;
        s.zoneData = c.zoneData;
        s.modeCode = 26;
        EXPECT_EQ(stemflags_from_settings(&s), c.flags) << c.variant << " " << c.zoneRequest << " " << c.zoneData;
    }
}

namespace {

// A record of one closed contour whose header, as a record's own header
// does, holds the box of its points; the points then move, the header stays.
struct HeaderRecord {
    // Owned by the struct and deleted by its destructor, so a copy of the struct would delete the
    // record twice.
    RwbCharacter *rec = rwb_new_allocated();
    HeaderRecord()
    {
        const int16_t types[] = {12, 13, 14, 14, 13, 13};
        const float x[] = {10, 600, 640, 640, 10, 10}, y[] = {-20, -20, 100, 700, 700, -20};
        for (int i = 0; i < 6; ++i) {
            rec->types[i] = types[i];
            // The shift tells the points from the header: the moved points reach x = 645, while
            // the header's xmax stays 640.
            rec->x[i] = x[i] + 5;
            rec->y[i] = y[i] - 3;
        }
        rec->pointCount = 6;
        // One contour of 6 points; the 8 is the length of the table, two leading words and six for
        // the contour.
        const int16_t table[] = {0, 8, 0, 3, 0, 2, 0, 6};
        std::copy(std::begin(table), std::end(table), rec->contours);
        // Entry 2 holds the place of the values, which start one past it: 3 puts the twelve at
        // entries 4 to 15. Entry 7 is the point count, and entries 12 to 15 are xmin, xmax, ymin
        // and ymax.
        const float header[17] = {0, 0, 3, 65, 0, 12, 1, 6, 700, 10, 630, 60, 10, 640, -20, 700, 1};
        std::copy(std::begin(header), std::end(header), rec->header);
    }
    ~HeaderRecord() { rwb_delete(&rec); }
};

} // namespace

TEST(StemWorkLists, HeaderValuesComeFromTheRecordsHeader)
{
    HeaderRecord r;
    ASSERT_NE(r.rec, nullptr);
    StemPointTable t{};
    ASSERT_EQ(stempoints_alloc(&t, 6), 0);
    ASSERT_EQ(stempoints_from_record(&t, r.rec), 0);
    EXPECT_EQ(t.tag, 0);
    EXPECT_EQ(t.marker1, 12);
    EXPECT_EQ(t.marker2, 1);
    EXPECT_EQ(t.count, 6);
    EXPECT_EQ(t.points.count, 6);
    // The box is the header's, not that of the moved points.
    EXPECT_EQ(std::vector<double>({t.rightEdge, t.zero1, t.xExtent, t.zero2, t.xmin, t.xmax, t.ymin, t.ymax}),
              std::vector<double>({700, 10, 630, 60, 10, 640, -20, 700}));
    EXPECT_EQ(t.points.x[1], 605);
    EXPECT_EQ(t.contourCount, 1);
    EXPECT_EQ(t.points.flags[0], 0x80);

    // Back into a header of its own: the same twelve values in the same
    // place, nothing else touched.
    std::vector<float> out(RWB_HEADER_SIZE, -7);
    out[2] = 3;
    t.count = -6;
    ASSERT_EQ(stempoints_header_out(&t, out.data()), 0);
    EXPECT_EQ(std::vector<float>(out.begin() + 4, out.begin() + 16),
              std::vector<float>({0, 12, 1, -6, 700, 10, 630, 60, 10, 640, -20, 700}));
    // Entries 3 and 16 border the twelve values and must keep the filler -7.
    EXPECT_EQ(out[3], -7);
    EXPECT_EQ(out[16], -7);
    // A negated count asks for the zone mode and is read as it stands.
    std::copy(out.begin(), out.begin() + 17, r.rec->header);
    ASSERT_EQ(stempoints_from_record(&t, r.rec), 0);
    EXPECT_EQ(t.count, -6);
    // The number of points still comes from the record, so loops over the points must use
    // points.count and not count.
    EXPECT_EQ(t.points.count, 6);

    // Headers that name no place for the values, hold values that fit no
    // field, or count other points than the record: the table stays.
    const struct {
        // The header entry to spoil. The place in entry 2 must be a whole number, not negative,
        // with room for twelve values after it. Entry 7 must agree with the record's 6 points
        // apart from its sign, 40000 in entry 5 exceeds the signed 16-bit range, and the xmin in
        // entry 12 must be finite.
        int at;
        float value;
    } bad[] = {{2, 88}, {2, -1}, {2, 2.5f}, {2, NAN}, {7, 5}, {7, 1e10f}, {5, 40000}, {12, INFINITY}};
    for (const auto &b : bad) {
        SCOPED_TRACE(b.at);
        HeaderRecord broken;
        broken.rec->header[b.at] = b.value;
        // A plain copy shares its arrays with t, so it can show changes to the plain fields but
        // not to the points.
        StemPointTable before = t;
        EXPECT_EQ(stempoints_from_record(&t, broken.rec), 1);
        EXPECT_EQ(t.count, before.count);
        EXPECT_EQ(t.xmin, before.xmin);
        // Writing needs a usable place as well; the other spoiled entries are values it would
        // overwrite.
        if (b.at == 2)
            EXPECT_EQ(stempoints_header_out(&t, broken.rec->header), 1);
    }
    // The last place that holds all twelve.
    out.assign(RWB_HEADER_SIZE, 0);
    // The values take the twelve entries after the place, so the last falls on RWB_HEADER_SIZE -
    // 1. One step further would run past the header.
    out[2] = RWB_HEADER_SIZE - 13;
    EXPECT_EQ(stempoints_header_out(&t, out.data()), 0);
    EXPECT_EQ(out[RWB_HEADER_SIZE - 1], 700);
    EXPECT_EQ(stempoints_header(&t, out.data()), 0);
    out[2] += 1;
    EXPECT_EQ(stempoints_header(&t, out.data()), 1);
    stempoints_release(&t);
}

TEST(StemWorkLists, ZoneList)
{
    StemHintSettings s{};
    StemParams p{};
    p.vGridStep = 2.0;
    p.flags = 0x40;
    // The data claims nine further heights but holds two.
    const int16_t data[] = {9, 501, 1401};
    const double bottoms[] = {0.6, -401}, tops[] = {1401, 777};
    // The 3 counts the words really present and bounds the reading, whatever the first word
    // claims. The 8 is the room for zones, filled exactly by four fixed zones, two from the data,
    // one bottom and one top.
    ASSERT_EQ(stemzones_build(&p, &s, 1400, 1000, 400, data, 3, 8, bottoms, 2, tops, 2), 0);
    ASSERT_EQ(p.zoneCount, 8);
    const std::vector<double> heights(p.zones, p.zones + 2 * p.zoneCount);
    // Pairs of a height and the height rounded to the grid step of 2, halves away from zero: 501 /
    // 2 = 250.5 becomes 251 and so 502, and -401 becomes -402. The 400 passed in is entered as
    // -400. The 1401 in both data and tops makes one zone, and 0.6 adds none beside the zone at 0.
    EXPECT_EQ(heights, (std::vector<double>{0, 0, 1400, 1400, 1000, 1000, -400, -400, 501, 502, 1401, 1402,
                                            -401, -402, 777, 778}));
    const std::vector<int16_t> kinds(p.zoneKinds, p.zoneKinds + p.zoneCount);
    // Kind 2 marks 0, -400 and the bottom -401; kind 1 marks 1400, 1000 and the tops. The 501 from
    // the data has kind 0, while 1401, also listed as a top, has kind 1.
    EXPECT_EQ(kinds, (std::vector<int16_t>{2, 1, 1, 2, 0, 1, 2, 1}));
    stemparams_free_arrays(&p);
    EXPECT_EQ(p.zones, nullptr);

    // No room beyond the four fixed zones, and header kinds switched off.
    s.switchWord = 1;
    ASSERT_EQ(stemzones_build(&p, &s, 1400, 1000, -400, data, 3, 2, bottoms, 2, tops, 2), 0);
    // The four fixed zones are entered even though the room given is 2; the room limits what is
    // added to them.
    EXPECT_EQ(p.zoneCount, 4);
    EXPECT_EQ(std::vector<int16_t>(p.zoneKinds, p.zoneKinds + 4), (std::vector<int16_t>{2, 0, 0, 0}));
    stemparams_free_arrays(&p);

    // The second allocation fails with the first already made, so the arrays still have to be
    // freed afterwards.
    zovSetAllocFailAfter(1);
    EXPECT_EQ(stemzones_build(&p, &s, 1, 2, 3, nullptr, 0, 4, nullptr, 0, nullptr, 0), STEM_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    stemparams_free_arrays(&p);
}

TEST(StemWorkLists, ContourTableRoundTrip)
{
    // Two contours: 5 points turning one way (nesting 0), 4 the other
    // (nesting 1), then an open one of 3 (sense 0).
    const std::vector<int16_t> table = {0, 20, 0, 3, 1, 0, 7, 5, 0, 13, -1, 1, 9, 4, 0, 21, 0, 2, 0, 3};
    const std::vector<int16_t> types = {12, 13, 14, 15, 13, 12, 13, 13, 13, 12, 14, 13};
    StemPointTable t{};
    ASSERT_EQ(stempoints_alloc(&t, 12), 0);
    ASSERT_EQ(stemcontours_from_table(&t, table.data(), 12), 0);
    EXPECT_EQ(t.contourCount, 3);
    // Ends are indices of last points and run on across contours: 5 - 1 = 4, 4 + 4 = 8, 8 + 3 =
    // 11.
    EXPECT_EQ(std::vector<int>(t.contourEnds, t.contourEnds + 3), (std::vector<int>{4, 8, 11}));
    // Nesting 0 and 2 give the bit 2 and nesting 1 the bit 1; the sense adds 8 for 1, 4 for -1 and
    // 16 for 0.
    EXPECT_EQ(std::vector<int16_t>(t.contourFlags, t.contourFlags + 3), (std::vector<int16_t>{2 | 8, 1 | 4, 2 | 16}));
    EXPECT_EQ(t.secondWords[1], 9);
    EXPECT_EQ(stemflags_from_types(&t, types.data(), 12), 0);
    // The copy out takes no count, so the number of points has to stand in the table.
    t.points.count = 12;
    // Quarters are exact in float, so the copies can be compared without a tolerance.
    for (int i = 0; i < 12; ++i)
        t.points.x[i] = i + 0.25;
    std::vector<int16_t> back(12), table2(20);
    std::vector<float> x(12), y(12);
    stempoints_to_arrays(&t, back.data(), x.data(), y.data());
    EXPECT_EQ(back, types);
    EXPECT_EQ(x[3], 3.25f);
    ASSERT_EQ(stemcontours_to_table(&t, table2.data(), 20), 0);
    EXPECT_EQ(table2, table);
    // A table of 19 words cannot take the 20 needed, which is reported as 17.
    EXPECT_EQ(stemcontours_to_table(&t, table2.data(), 19), 17);

    // Types the set-up does not know, and tables that claim too much.
    const std::vector<int16_t> odd = {12, 13, 99};
    // stemsetup lets type 99 through without a flag; here it is an error.
    EXPECT_EQ(stemflags_from_types(&t, odd.data(), 3), 1012);
    // Claims 13 points where the caller has 12; if accepted, the contour's end would lie past the
    // point arrays.
    const std::vector<int16_t> tooMany = {0, 8, 0, 3, 1, 0, 0, 13};
    EXPECT_EQ(stemcontours_from_table(&t, tooMany.data(), 12), 1);
    const std::vector<int16_t> negative = {0, 8, 0, 3, 1, 0, 0, -2};
    EXPECT_EQ(stemcontours_from_table(&t, negative.data(), 12), 1);
    stempoints_release(&t);
    EXPECT_EQ(t.points.x, nullptr);
}

TEST(StemWorkLists, BandsFromSettingArrays)
{
    // Group k holds the range [10 k, 100 k + 60] with second values 0 and
    // k; the seventh holds 120 entries, past one list's first 50.
    std::vector<std::vector<double>> firsts(7), seconds(7);
    StemRangeArrays groups[7];
    for (int k = 0; k < 7; ++k) {
        firsts[size_t(k)] = {10.0 * k, 100.0 * k + 60};
        seconds[size_t(k)] = {0, double(k)};
        // The added entries of 100 lie inside the range 60 to 660 and have second value 0, so they
        // lengthen the list without changing its band.
        if (k == 6)
            for (int i = 0; i < 118; ++i) {
                firsts[6].push_back(100);
                seconds[6].push_back(0);
            }
        // The group holds raw pointers into the vectors, so it is filled after the last push_back,
        // which could have moved the data.
        groups[k] = {int(firsts[size_t(k)].size()), firsts[size_t(k)].data(), seconds[size_t(k)].data()};
    }
    StemParams p{};
    ASSERT_EQ(stembands_from_arrays(&p, groups), 0);
    // Band numbers count from 1, hence the - 1 below; groups 0 and 1 change places, as do 2 and 3.
    // Group 2 goes to band 4 with centre (20 + 260) / 2 = 140 and half extent 120 + 2 = 122.
    const int bandOf[7] = {2, 1, 4, 3, 5, 6, 7};
    for (int k = 0; k < 7; ++k) {
        const double lo = 10.0 * k, hi = 100.0 * k + 60;
        EXPECT_DOUBLE_EQ(p.bands[bandOf[k] - 1][0], (lo + hi) / 2) << k;
        EXPECT_DOUBLE_EQ(p.bands[bandOf[k] - 1][1], (hi - lo) / 2 + k) << k;
    }
    for (int fail = 0; fail < 4; ++fail) {
        zovSetAllocFailAfter(fail);
        EXPECT_EQ(stembands_from_arrays(&p, groups), STEM_NO_MEMORY) << fail;
        zovSetAllocFailAfter(-1);
    }
}
