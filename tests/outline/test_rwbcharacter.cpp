/*
 * Checks the life of a glyph record: how its arrays come into being on first need, how they grow
 * and shrink, what the field, flag and header accessors return, and what is left after a drop or a
 * refused allocation. The record carries a status that tests read back beside return values: 100
 * for an allocation that failed, 103 for a null record, 106 and 107 for too few points or contour
 * words. Tests that force a failure arm the shared zovSetAllocFailAfter counter for the call under
 * test and set it back to -1 straight afterwards, since a counter left armed would refuse
 * allocations in later tests.
 */
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbcharacter.h"
#include "rwbextra.h"
#include "rwbheader.h"
#include "rwbqueries.h"

#include "zovalloc.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(RwbCharacter, FreshRecordIsEmptyUntilFirstUse)
{
    // The order of the checks matters. Count, number, xmin and unit answer from defaults and leave
    // the header null, while asking for the point capacity allocates the arrays, so the null check
    // has to come before it.
    Record rec = newRecord();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rwb_get_point_count(rec.get()), 0);
    EXPECT_EQ(rwb_get_number(rec.get()), -1);
    EXPECT_EQ(rwb_get_xmin(rec.get()), 0.0f);
    EXPECT_EQ(rec->header, nullptr);
    EXPECT_EQ(rwb_get_unit(rec.get(), 15000), 15000);
    EXPECT_EQ(rwb_get_point_capacity(rec.get()), 30000);
    ASSERT_NE(rec->header, nullptr);
    EXPECT_EQ(*rwb_get_contour_capacity(rec.get()), 6000);
    EXPECT_EQ(rwb_get_bitmap_capacity(rec.get()), 0);
    EXPECT_EQ(rwb_get_bitmap_runs(rec.get()), nullptr);
    // The bitmap getters give 0 and null until the format says bitmap. The run words are 16 bits
    // wide and lie over the 4-byte x slots, two to a slot, so 30000 slots hold 60000. The row
    // table lies over y, where two words for the run count and the row count come first, leaving
    // 29998 for rows.
    rwb_set_format(rec.get(), RWB_FORMAT_BITMAP);
    EXPECT_EQ(rwb_get_bitmap_capacity(rec.get()), 60000);
    EXPECT_EQ(rwb_get_bitmap_size(rec.get()), 29998);
    EXPECT_EQ(static_cast<void *>(rwb_get_bitmap_runs(rec.get())), static_cast<void *>(rec->x));
    EXPECT_EQ(static_cast<void *>(rwb_get_bitmap_row_index(rec.get())), static_cast<void *>(rec->y + 2));
    for (int i = 0; i < RWB_HEADER_SIZE; ++i)
        EXPECT_EQ(rec->header[i], 0.0f) << i;
}

// A record as it comes on fresh storage once its arrays are asked for.
void expectFreshRecord(RwbCharacter *rec)
{
    // Asking for the capacity brings the arrays, without which the header and contour loops would
    // read through null. A failed ASSERT here leaves just this helper, and the calling test goes
    // on with its next round.
    ASSERT_EQ(rwb_get_point_capacity(rec), 30000);
    ASSERT_NE(rec->header, nullptr);
    for (int i = 0; i < RWB_HEADER_SIZE; ++i)
        ASSERT_EQ(rec->header[i], 0.0f) << i;
    for (int i = 0; i < RWB_INITIAL_CONTOUR_WORDS; ++i)
        ASSERT_EQ(rec->contours[i], 0) << i;
    EXPECT_EQ(rwb_get_point_count(rec), 0);
    EXPECT_EQ(rwb_get_contour_count(rec), 0);
    EXPECT_EQ(rwb_get_number(rec), -1);
    EXPECT_EQ(rwb_get_flags(rec), 0);
    // The second argument is the fallback for a record without a unit, so a unit left over from an
    // earlier record, such as 1000, would show up here in place of 15000.
    EXPECT_EQ(rwb_get_unit(rec, 15000), 15000);
    EXPECT_EQ(rwb_get_status(rec), 0);
    EXPECT_EQ(rec->selection, nullptr);
}

// Arrays of a dropped record serve the next one: it must start as empty as a
// record on fresh storage, whatever the one before held.
TEST(RwbCharacter, RecordAfterADroppedOneStartsEmpty)
{
    // Each 12 begins a contour and the 13s continue it, so these eight points make the two
    // contours asserted below.
    const int16_t types[] = {12, 13, 13, 13, 12, 13, 13, 13};
    const float x[] = {0, 100, 100, 0, 20, 80, 80, 20}, y[] = {0, 0, 100, 0, 20, 20, 80, 20};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        {
            // The inner scope ends this record before the next is taken, so its filled arrays are
            // already given up when newRecord() runs.
            Record full = newRecord();
            ASSERT_EQ(rwb_set_points(full.get(), 8, types, x, y), 0);
            ASSERT_EQ(rwb_set_metrics(full.get(), 7, 500, 10, 900, 5), 0);
            ASSERT_EQ(rwb_get_contour_count(full.get()), 2);
        }
        Record rec = newRecord();
        expectFreshRecord(rec.get());
    }
}

// A record dropped as built (its table written once, by the build of its
// points) lets the next record start empty too, whatever the records before
// left, taken new or new with its arrays; a record whose table was written
// past its length is dropped as any other and does the same.
TEST(RwbCharacter, RecordAfterABuiltOneStartsEmpty)
{
    const int16_t types[] = {12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13};
    const float x[] = {0, 100, 100, 0, 20, 80, 80, 20, 200, 300, 300, 200};
    const float y[] = {0, 0, 100, 0, 20, 20, 80, 20, 0, 0, 100, 0};
    enum Before { Built, WrittenPastTheLength };
    for (bool allocated : {false, true}) {
        // Built comes round again after the record with the stray table word, to show that the
        // shorter way of dropping still leaves an empty table after it.
        for (Before before : {Built, WrittenPastTheLength, Built}) {
            SCOPED_TRACE(testing::Message() << "allocated " << allocated << ", before " << int(before));
            for (int round = 0; round < 6; ++round) {
                RwbCharacter *full = allocated ? rwb_new_allocated() : rwb_new();
                // The flag, metrics and unit are set so that there is something to leak:
                // expectFreshRecord() wants flags 0, number -1 and no unit from the next record.
                rwb_change_flags(full, RWB_RANGES_ONLY, 1);
                ASSERT_EQ(rwb_set_points(full, 12, types, x, y), 0);
                ASSERT_EQ(rwb_set_metrics(full, 7, 500, 10, 900, 5), 0);
                rwb_set_unit(full, 1000);
                ASSERT_EQ(rwb_get_contour_count(full), 3);
                if (before == WrittenPastTheLength) {
                    // Three contours need 6 * 3 + 2 = 20 table words, so word 4000 is inside the
                    // 6000-word table but far past its length. Clearing that stops at the length
                    // would leave the 7 for the next record, which is why this one goes through
                    // rwb_delete() and not rwb_delete_built().
                    full->contours[4000] = 7;
                    rwb_delete(&full);
                } else {
                    rwb_delete_built(&full);
                }
                EXPECT_EQ(full, nullptr);
                Record rec(allocated ? rwb_new_allocated() : rwb_new());
                expectFreshRecord(rec.get());
            }
        }
    }
    RwbCharacter *none = nullptr;
    // Both a pointer to a null record and a null pointer are accepted. There is no result to check
    // beyond the calls returning.
    rwb_delete_built(&none);
    rwb_delete_built(nullptr);
}

// While the failure hook counts, kept arrays are not handed out: the
// allocation it is set to refuse is still refused.
TEST(RwbCharacter, FailureHookReachesARecordAfterADroppedOne)
{
    {
        Record full = newRecord();
        ASSERT_EQ(rwb_get_point_capacity(full.get()), 30000);
    }
    // The record is made before the hook is armed, so the first allocation refused is one of its
    // arrays. Were kept arrays handed out here, rwb_allocate() would succeed and the status would
    // not be 100.
    Record rec = newRecord();
    zovSetAllocFailAfter(0);
    const int status = rwb_allocate(rec.get());
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(status, 100);
    EXPECT_EQ(rec->header, nullptr);
}

// The same for a record taken with its arrays: a built record kept from
// before is not handed out while the hook counts, and a refused array
// shows in the new record's status.
TEST(RwbCharacter, FailureHookReachesARecordTakenWithItsArrays)
{
    const int16_t types[] = {12, 13, 13, 13};
    const float x[] = {0, 100, 100, 0}, y[] = {0, 0, 100, 0};
    for (int allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        RwbCharacter *full = rwb_new_allocated();
        rwb_change_flags(full, RWB_RANGES_ONLY, 1);
        ASSERT_EQ(rwb_set_points(full, 4, types, x, y), 0);
        rwb_delete_built(&full);
        zovSetAllocFailAfter(allowed);
        Record rec(rwb_new_allocated());
        zovSetAllocFailAfter(-1);
        // With no allocation allowed even the record itself cannot be had. With one allowed the
        // record is made and the next request, for an array, is refused, which leaves a usable
        // record with a null header and status 100.
        if (allowed == 0) {
            EXPECT_EQ(rec, nullptr);
        } else {
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(rwb_get_status(rec.get()), 100);
            EXPECT_EQ(rec->header, nullptr);
        }
    }
}

TEST(RwbCharacter, NullRecordGivesNeutralValues)
{
    // Setters and allocating calls report 103 for a null record, while getters give what an empty
    // record would: number -1, the caller's fallback unit, zero counts and null pointers.
    EXPECT_EQ(rwb_get_status(nullptr), 103);
    EXPECT_EQ(rwb_get_unit(nullptr, 15000), 15000);
    EXPECT_EQ(rwb_get_number(nullptr), -1);
    EXPECT_EQ(rwb_get_point_capacity(nullptr), 0);
    EXPECT_EQ(rwb_get_header(nullptr), nullptr);
    EXPECT_EQ(rwb_get_types(nullptr), nullptr);
    EXPECT_EQ(rwb_get_contour_capacity(nullptr), nullptr);
    EXPECT_EQ(rwb_allocate(nullptr), 103);
    EXPECT_EQ(rwb_resize_points(nullptr, 1, 10), 103);
    EXPECT_EQ(rwb_resize_contours(nullptr, 1, 10), 103);
    EXPECT_EQ(rwb_set_number(nullptr, 3), 103);
    EXPECT_EQ(rwb_set_flags(nullptr, 3), 103);
    EXPECT_EQ(rwb_set_unit(nullptr, 3), 103);
    EXPECT_EQ(rwb_set_extra(nullptr, nullptr), 103);
    EXPECT_EQ(rwb_set_user_status(nullptr, 3), 103);
    EXPECT_EQ(rwb_used_slots(nullptr), 0);
    EXPECT_EQ(rwb_is_not_found(nullptr), 0);
    EXPECT_EQ(rwb_get_header_value16(nullptr), 0);
    // The box starts at ones so that the zero sum shows the outputs were written and not merely
    // left alone.
    double box[4] = {1, 1, 1, 1};
    rwb_get_bbox(nullptr, &box[0], &box[1], &box[2], &box[3]);
    EXPECT_EQ(box[0] + box[1] + box[2] + box[3], 0.0);
    rwb_change_flags(nullptr, 1, 1);
    rwb_set_format(nullptr, 1);
    RwbCharacter *none = nullptr;
    rwb_delete(&none);
    rwb_delete(nullptr);
}

TEST(RwbCharacter, PointCapacityFollowsTheResizeMode)
{
    struct Step {
        int mode;
        int n;
        int status;
        int capacity;
    };
    // The steps share one record, so each starts from the capacity the step before left. Bit 1 of
    // the mode permits growing and bit 2 shrinking; a size that already fits succeeds without a
    // change. After {2, 100} the capacity is 100, so {0, 100} passes, whereas {0, 2} against a
    // capacity of 1 gives 106.
    const Step steps[] = {
        {0, 30001, 106, 30000}, // growing not allowed
        {1, 30001, 0, 30001},
        {1, 100, 0, 30001}, // shrinking not allowed
        {2, 100, 0, 100},
        {0, 100, 0, 100},
        {3, 0, 0, 1}, // below 1 counts as 1
        {2, -7, 0, 1},
        {1, INT_MAX, 100, 1}, // cannot be had: the old arrays stay
        {0, 2, 106, 1},
        {1, 40, 0, 40},
    };
    Record rec = newRecord();
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "mode " << step.mode << " n " << step.n);
        EXPECT_EQ(rwb_resize_points(rec.get(), step.mode, step.n), step.status);
        EXPECT_EQ(rwb_get_status(rec.get()), step.status);
        EXPECT_EQ(rec->pointCapacity, step.capacity);
        // The bitmap pointers alias x and y, so a resize that moves those arrays has to renew the
        // pointers and both capacities too, or they would point at the old storage.
        EXPECT_EQ(rec->bitmapRunCapacity, 2 * step.capacity);
        EXPECT_EQ(rec->bitmapTableCapacity, step.capacity);
        EXPECT_EQ(static_cast<void *>(rec->bitmapRuns), static_cast<void *>(rec->x));
        EXPECT_EQ(static_cast<void *>(rec->bitmapTable), static_cast<void *>(rec->y));
    }
}

TEST(RwbCharacter, ResizeKeepsPointsAndSelection)
{
    Record rec = newRecord();
    putPoints(rec.get(), closedSquare(10, 20, 30));
    // The selection holds one 32-bit word per point slot and has to move with the points. Index 4
    // belongs to the closing point, the last one kept when the capacity drops to 5.
    rec->selection = static_cast<int32_t *>(zovmalloc(rec->pointCapacity * 4));
    rec->selection[4] = 7;
    ASSERT_EQ(rwb_resize_points(rec.get(), 1, 40000), 0);
    ASSERT_EQ(rwb_resize_points(rec.get(), 2, 5), 0);
    EXPECT_EQ(rec->pointCapacity, 5);
    EXPECT_EQ(rec->types[0], RWB_FIRST);
    EXPECT_EQ(rec->x[2], 40.0f);
    EXPECT_EQ(rec->y[3], 50.0f);
    EXPECT_EQ(rec->selection[4], 7);
    EXPECT_EQ(rec->pointCount, 5);
}

TEST(RwbCharacter, ShrinkingStopsAtThePointsInUse)
{
    Record rec = newRecord();
    putPoints(rec.get(), closedSquare(0, 0, 10));
    // The request for 2 slots succeeds but is raised to the 5 points in use, so no stored point is
    // lost.
    EXPECT_EQ(rwb_resize_points(rec.get(), 2, 2), 0);
    EXPECT_EQ(rec->pointCapacity, 5);
    EXPECT_EQ(rec->pointCount, 5);
    EXPECT_EQ(rec->x[4], 0.0f);
}

TEST(RwbCharacter, ContourCapacityFollowsTheResizeMode)
{
    struct Step {
        int mode;
        int n;
        int status;
        int capacity;
    };
    // The capacity is in words, 6n + 2 for n contours: 999 need 5996 and fit the initial 6000, and
    // 10 shrink the table to 62. For INT_MAX the sum would wrap to -4 in 32 bits and pass as
    // fitting, so 100 and 107 show it is worked out in a wider type.
    const Step steps[] = {
        {0, 999, 0, 6000},
        {0, 1000, 107, 6000}, // 6002 words needed
        {1, 1000, 0, 6002},
        {1, 10, 0, 6002},
        {2, 10, 0, 62},
        {2, -5, 0, 2}, // the two length words stay
        {1, INT_MAX, 100, 2}, // 6n + 2 words do not wrap into a small table
        {0, INT_MAX, 107, 2},
    };
    Record rec = newRecord();
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "mode " << step.mode << " n " << step.n);
        EXPECT_EQ(rwb_resize_contours(rec.get(), step.mode, step.n), step.status);
        EXPECT_EQ(rwb_get_status(rec.get()), step.status);
        EXPECT_EQ(rec->contourCapacity, step.capacity);
    }
}

TEST(RwbCharacter, FailedAllocationLeavesAnEmptyRecord)
{
    // Each round lets one more allocation through before the refusal, so arrays already obtained
    // have to be given back whichever one fails.
    for (int allowed = 0; allowed < 5; ++allowed) {
        SCOPED_TRACE(allowed);
        Record rec = newRecord();
        // A unit is set beforehand so that the zero below shows the failure resets the record's
        // fields as well as its arrays.
        rwb_set_unit(rec.get(), 1000);
        zovSetAllocFailAfter(allowed);
        const int status = rwb_allocate(rec.get());
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, 100);
        EXPECT_EQ(rwb_get_status(rec.get()), 100);
        EXPECT_EQ(rec->header, nullptr);
        EXPECT_EQ(rec->x, nullptr);
        EXPECT_EQ(rec->pointCapacity, 0);
        EXPECT_EQ(rec->unit, 0);
        // A failed record is not stuck: the next request for capacity allocates again and gets the
        // full initial size.
        EXPECT_EQ(rwb_get_point_capacity(rec.get()), 30000);
    }
}

TEST(RwbCharacter, FailedGrowthKeepsThePreviousArrays)
{
    // With a selection present, growing needs four arrays: types, x, y and the selection. Each
    // round refuses a different one, and the old set must stay in place until all of the new ones
    // are there.
    for (int allowed = 0; allowed < 4; ++allowed) {
        SCOPED_TRACE(allowed);
        Record rec = newRecord();
        putPoints(rec.get(), closedSquare(1, 2, 3));
        rwb_resize_points(rec.get(), 2, 5);
        rec->selection = static_cast<int32_t *>(zovmalloc(5 * 4));
        zovSetAllocFailAfter(allowed);
        const int status = rwb_resize_points(rec.get(), 1, 50);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, 100);
        EXPECT_EQ(rec->pointCapacity, 5);
        EXPECT_EQ(rec->x[2], 4.0f);
        EXPECT_EQ(rec->bitmapRunCapacity, 10);
    }
}

TEST(RwbCharacter, UserStatusesAreOffsetByAThousand)
{
    struct Case {
        int status;
        int user;
        int notFound;
    };
    // A user status is stored as 1000 plus its value, and anything below 1000 reads back as user
    // status 0. So 1000 itself also gives 0, and 18 is the one value here that counts as not
    // found.
    const Case cases[] = {{1005, 5, 0}, {1000, 0, 0}, {112, 0, 0}, {18, 0, 1}, {0, 0, 0}};
    Record rec = newRecord();
    EXPECT_EQ(rwb_set_user_status(rec.get(), 5), 1005);
    for (const Case &c : cases) {
        rec->status = c.status;
        EXPECT_EQ(rwb_get_user_status(rec.get()), c.user) << c.status;
        EXPECT_EQ(rwb_is_not_found(rec.get()), c.notFound) << c.status;
    }
}

TEST(RwbCharacter, FlagWordFieldsChangeOnlyTheirBits)
{
    struct Case {
        const char *name;
        void (*apply)(RwbCharacter *);
        int before;
        int after;
    };
    // Setters mask their argument to their own field. Format 0x25 keeps just its low digit,
    // turning 0x1F32 into 0x1F35, and selection mode 0x1F adds only 0x10, leaving the format digit
    // 2 alone.
    const Case cases[] = {
        {"format", [](RwbCharacter *r) { rwb_set_format(r, 0x25); }, 0x1F32, 0x1F35},
        {"selection mode", [](RwbCharacter *r) { rwb_set_selection_mode(r, 0x1F); }, 0x1F32, 0x1F12},
        {"mark on", [](RwbCharacter *r) { rwb_set_mark(r, 1); }, 0x0002, 0x1002},
        {"mark off", [](RwbCharacter *r) { rwb_set_mark(r, 0); }, 0x1F02, 0x0F02},
        {"bits on", [](RwbCharacter *r) { rwb_change_flags(r, 0x0300, 1); }, 0x0001, 0x0301},
        {"bits off", [](RwbCharacter *r) { rwb_change_flags(r, 0x0300, 0); }, 0x0701, 0x0401},
        {"whole word", [](RwbCharacter *r) { rwb_set_flags(r, 0x0042); }, 0x1F35, 0x0042},
    };
    for (const Case &c : cases) {
        Record rec = newRecord();
        rec->flags = uint32_t(c.before);
        rec->status = 7;
        c.apply(rec.get());
        EXPECT_EQ(rwb_get_flags(rec.get()), c.after) << c.name;
    }
    Record rec = newRecord();
    rwb_set_flags(rec.get(), 0x1F35);
    // The getters return the field in place, not shifted down: selection mode 3 reads as 0x30 and
    // a set mark as 0x1000.
    EXPECT_EQ(rwb_kxytype(rec.get()), 5);
    EXPECT_EQ(rwb_get_selection_mode(rec.get()), 0x30);
    EXPECT_EQ(rwb_get_mark(rec.get()), 0x1000);
    rec->status = 7;
    rwb_change_flags(rec.get(), 1, 0);
    EXPECT_EQ(rwb_get_status(rec.get()), 7);
}

TEST(RwbCharacter, HeaderGettersReadTheirIndices)
{
    Record rec = newRecord();
    float *h = rwb_get_header(rec.get());
    ASSERT_NE(h, nullptr);
    // Entry i holds i + 0.5, so the value a getter returns tells which index it read: 10.5 can
    // only come from entry 10. The halves also put the rounding getters to the test.
    for (int i = 0; i < 17; ++i)
        h[i] = float(i) + 0.5f;
    h[6] = -2.5f;
    rec->height = 900;
    rec->tsb = 100;
    EXPECT_EQ(rwb_get_xsize(rec.get()), 10.5f);
    EXPECT_EQ(rwb_get_rsb(rec.get()), 11.5f);
    EXPECT_EQ(rwb_get_xmin(rec.get()), 12.5f);
    EXPECT_EQ(rwb_get_ymax(rec.get()), 15.5f);
    // No header entry holds these two values, as they are computed: ysize is 15.5 - 14.5 = 1, and
    // bsb is height less tsb less ysize, 900 - 100 - 1 = 799.
    EXPECT_EQ(rwb_get_ysize(rec.get()), 1.0f);
    EXPECT_EQ(rwb_get_bsb(rec.get()), 799.0f);
    EXPECT_EQ(rwb_get_header_value4(rec.get()), 5); // 4.5 rounds away from zero
    EXPECT_EQ(rwb_get_header_value6(rec.get()), -3);
    EXPECT_EQ(rwb_get_header_value16(rec.get()), 17);
    double box[4];
    rwb_get_bbox(rec.get(), &box[0], &box[1], &box[2], &box[3]);
    EXPECT_EQ(box[0], 12.5);
    EXPECT_EQ(box[3], 15.5);
    // Outputs the caller does not want may be null.
    rwb_get_bbox(rec.get(), nullptr, nullptr, nullptr, nullptr);
}

TEST(RwbCharacter, SetNumberAllocatesAndWritesTheHeader)
{
    Record rec = newRecord();
    // No array exists yet, so setting the number has to allocate them before it can write the
    // header entry beside the field.
    EXPECT_EQ(rwb_set_number(rec.get(), 65), 0);
    EXPECT_EQ(rwb_get_number(rec.get()), 65);
    ASSERT_NE(rec->header, nullptr);
    EXPECT_EQ(rec->header[RWB_H_NUMBER], 65.0f);
}

TEST(RwbCharacter, BitmapRecordOccupiesItsRunsAndRows)
{
    struct Case {
        int runWords;
        int rows;
        int slots;
    };
    // The slots used fit one more than the larger of half the run words and rows + 2, held between
    // 0 and the capacity. For 9 and 4 that is 6 + 1 = 7, for 20 and 4 it is 10 + 1 = 11, and
    // INT_MAX stops at 30000 without overflowing.
    const Case cases[] = {
        {9, 4, 7}, {20, 4, 11}, {0, 0, 3}, {-50, -50, 0}, {INT_MAX, 1, 30000}, {1, INT_MAX, 30000},
    };
    for (const Case &c : cases) {
        Record rec = newRecord();
        rwb_allocate(rec.get());
        rwb_set_format(rec.get(), RWB_FORMAT_BITMAP);
        rec->pointCount = 2;
        rec->bitmapTable[0] = c.runWords;
        rec->bitmapTable[1] = c.rows;
        EXPECT_EQ(rwb_used_slots(rec.get()), c.slots) << c.runWords << " " << c.rows;
        EXPECT_EQ(rwb_get_bitmap_run_count(rec.get()), c.runWords);
        EXPECT_EQ(rwb_get_bitmap_rows(rec.get()), c.rows);
        // The same record read as points occupies its pointCount of 2, whatever the table words
        // say.
        rwb_set_format(rec.get(), RWB_FORMAT_QQ);
        EXPECT_EQ(rwb_used_slots(rec.get()), 2);
        EXPECT_EQ(rwb_get_bitmap_rows(rec.get()), 0);
    }
}

TEST(RwbCharacter, ExtraBlockIsCopiedByItsLengthWord)
{
    struct Case {
        const char *name;
        int32_t length;
        bool kept;
    };
    // The first word is the length of the whole block in bytes, itself included, so 4 is the
    // smallest block kept and anything shorter leaves the record without one.
    const Case cases[] = {{"sixteen bytes", 16, true}, {"four bytes", 4, true}, {"length 3", 3, false},
                          {"length 0", 0, false}, {"negative", -16, false}};
    for (const Case &c : cases) {
        Record rec = newRecord();
        unsigned char block[16] = {};
        std::memcpy(block, &c.length, 4);
        block[4] = 0xAB;
        // A status set beforehand shows that the call returns the record's status untouched, both
        // when it copies the block and when it ignores it.
        rec->status = 9;
        EXPECT_EQ(rwb_set_extra(rec.get(), block), 9) << c.name;
        ASSERT_EQ(rwb_get_extra(rec.get()) != nullptr, c.kept) << c.name;
        EXPECT_EQ(extra_size(rwb_get_extra(rec.get())), c.kept ? c.length : 0) << c.name;
        if (c.kept) {
            EXPECT_NE(rwb_get_extra(rec.get()), static_cast<void *>(block));
            EXPECT_EQ(extra_compare(rwb_get_extra(rec.get()), block), 0);
        }
    }
    Record rec = newRecord();
    const int32_t block[4] = {16, 1, 2, 3};
    rwb_set_extra(rec.get(), block);
    const int32_t other[2] = {8, 5};
    // The new copy must be had before the old block is let go: after the refusal the 16-byte block
    // is still there.
    zovSetAllocFailAfter(0);
    EXPECT_EQ(rwb_set_extra(rec.get(), other), 100);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(extra_size(rwb_get_extra(rec.get())), 16);
    rwb_set_extra(rec.get(), nullptr);
    EXPECT_EQ(rwb_get_extra(rec.get()), nullptr);
}

TEST(RwbCharacter, DefaultNameCarriesTheNumber)
{
    struct Case {
        int number;
        const char *name;
    };
    // 0 is a proper number and gets its digits; -1, the number of an empty record, gives the fixed
    // name, as does a null record.
    const Case cases[] = {{65, "ZOV65"}, {0, "ZOV0"}, {-1, "ZOVNONAME"}, {INT_MAX, "ZOV2147483647"}};
    for (const Case &c : cases) {
        Record rec = newRecord();
        rec->number = c.number;
        EXPECT_STREQ(rwb_default_name(rec.get()), c.name);
    }
    EXPECT_STREQ(rwb_default_name(nullptr), "ZOVNONAME");
}

} // namespace
