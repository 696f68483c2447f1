/*
 * Checks the per-record array of selection flags: how it is created, filled, inverted, resized and
 * freed, and which box the selected points span. Each test starts from the same fifteen points in
 * three contours. The selection mode decides whether flag i stands for contour i or point i, and
 * so how many flags are in use, while the array itself is sized by the point capacity. The tests
 * therefore look into rec->selection directly as well as at the returned values.
 */
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbselect.h"

#include "zovalloc.h"

#include <vector>

namespace {

// Three closed squares: at the origin, to the right, and far up.
Record threeSquares()
{
    // closedSquare gives five points, the last closing the square, so the contours hold points 0
    // to 4, 5 to 9 and 10 to 14. The contour table must list the same lengths in the same order as
    // the points are appended.
    Record rec = newRecord();
    std::vector<OutlinePoint> points = closedSquare(0, 0, 10);
    for (const auto &more : {closedSquare(100, 0, 20), closedSquare(0, 500, 5)})
        points.insert(points.end(), more.begin(), more.end());
    putPoints(rec.get(), points);
    putContourTable(rec.get(), {{5, 1, 0}, {5, 1, 0}, {5, -1, 0}});
    return rec;
}

TEST(RwbSelect, OperationsOnTheFlagArray)
{
    struct Case {
        const char *name;
        std::vector<int> ops;
        bool present;
        int flag0; // when present
    };
    // Operations run in order on one record. In {5, 3, 2}, 5 sets the flags, 3 clears them, and 2
    // then finds nothing selected and frees the array; without the 3 it keeps it.
    const Case cases[] = {
        {"get creates nothing", {0}, false, 0},
        {"create", {1}, true, 0},
        {"all then drop empty keeps it", {5, 2}, true, 1},
        {"clear then drop empty frees it", {5, 3, 2}, false, 0},
        {"clear creates", {3}, true, 0},
        {"free", {5, 4}, false, 0},
        {"unknown op changes nothing", {5, 9}, true, 1},
    };
    for (const Case &c : cases) {
        Record rec = threeSquares();
        rwb_set_selection_mode(rec.get(), RWB_SELECT_POINTS);
        int32_t *flags = nullptr;
        // Only the last result counts, since a later operation may free or create the array an
        // earlier one returned.
        for (int op : c.ops)
            flags = rwb_selection(rec.get(), op);
        EXPECT_EQ(flags != nullptr, c.present) << c.name;
        EXPECT_EQ(rec->selection, flags) << c.name;
        if (flags) {
            EXPECT_EQ(flags[0], c.flag0) << c.name;
            // The last slot lies at the end of the capacity, so this shows that a fill reaches
            // past the points in use.
            EXPECT_EQ(flags[rec->pointCapacity - 1], c.flag0) << c.name;
        }
        EXPECT_EQ(rwb_get_status(rec.get()), 0);
    }
    EXPECT_EQ(rwb_selection(nullptr, 5), nullptr);
}

TEST(RwbSelect, FlagsInUseFollowTheMode)
{
    struct Case {
        int mode;
        int count;
    };
    // Modes that name neither contours nor points, such as 0 and 0x40, leave no flag in use.
    const Case cases[] = {{RWB_SELECT_CONTOURS, 3}, {RWB_SELECT_POINTS, 15}, {0, 0}, {0x40, 0}};
    for (const Case &c : cases) {
        Record rec = threeSquares();
        rwb_set_selection_mode(rec.get(), c.mode);
        EXPECT_EQ(rwb_selection_count(rec.get()), c.count) << c.mode;
    }
    EXPECT_EQ(rwb_selection_count(nullptr), 0);
}

TEST(RwbSelect, InvertTurnsFlagsInUse)
{
    Record rec = threeSquares();
    // 7 is there because any nonzero flag counts as selected and has to turn into 0, not into some
    // other nonzero value.
    const int32_t given[] = {0, 1, 7};
    ASSERT_EQ(rwb_set_selection(rec.get(), given, RWB_SELECT_CONTOURS), 0);
    rec->selection[3] = 5; // beyond the flags in use
    rwb_invert_selection(rec.get());
    EXPECT_EQ(rec->selection[0], 1);
    EXPECT_EQ(rec->selection[1], 0);
    EXPECT_EQ(rec->selection[2], 0);
    EXPECT_EQ(rec->selection[3], 5);
    // Without an array there is nothing to invert, and the call must not create one.
    Record none = threeSquares();
    rwb_invert_selection(none.get());
    EXPECT_EQ(none->selection, nullptr);
}

TEST(RwbSelect, SetSelectionCopiesOnlyTheFlagsInUse)
{
    Record rec = threeSquares();
    std::vector<int32_t> given(15, 1);
    // Sets the flags to 1 beforehand, so that a 0 in slot 3 later proves the old flags were
    // cleared.
    rwb_selection(rec.get(), RWB_SELECTION_ALL);
    // The extra bits 0x05 must be dropped from the stored mode.
    ASSERT_EQ(rwb_set_selection(rec.get(), given.data(), RWB_SELECT_CONTOURS | 0x05), 0);
    EXPECT_EQ(rwb_get_selection_mode(rec.get()), RWB_SELECT_CONTOURS);
    EXPECT_EQ(rec->selection[2], 1);
    EXPECT_EQ(rec->selection[3], 0); // cleared, not copied
    // Null flags free the array but still store the mode.
    ASSERT_EQ(rwb_set_selection(rec.get(), nullptr, RWB_SELECT_CONTOURS), 0);
    EXPECT_EQ(rec->selection, nullptr);
    EXPECT_EQ(rwb_get_selection_mode(rec.get()), RWB_SELECT_CONTOURS);

    // The array is gone at this point, so the next call has to allocate and meets the failure.
    // Allocation is restored before the checks, so that nothing after it fails by accident.
    zovSetAllocFailAfter(0);
    const int status = rwb_set_selection(rec.get(), given.data(), RWB_SELECT_POINTS);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(status, 100);
    EXPECT_EQ(rec->selection, nullptr);
    EXPECT_EQ(rwb_set_selection(nullptr, nullptr, 0), 103);
}

TEST(RwbSelect, SelectionFlagsFollowAResize)
{
    Record rec = threeSquares();
    rwb_selection(rec.get(), RWB_SELECTION_ALL);
    ASSERT_EQ(rwb_resize_points(rec.get(), 1, 40000), 0);
    // Slot 39999 exists only if the resize enlarged the flags together with the points, and slot
    // 14 shows the old flags were kept.
    rec->selection[39999] = 3; // the array grew with the points
    EXPECT_EQ(rec->selection[14], 1);
}

TEST(RwbSelect, SelectionBox)
{
    struct Case {
        const char *name;
        int mode;
        std::vector<int> selected;
        int covered;
        float xmin, xmax, ymin, ymax;
    };
    // Points 1 and 12 lie at (10, 0) and (5, 505), hence the box 5 to 10 by 0 to 505. With
    // contours selected the result still counts points, five for each contour.
    const Case cases[] = {
        {"no point selected", RWB_SELECT_POINTS, {}, 0, 0, 0, 0, 0},
        {"one point", RWB_SELECT_POINTS, {6}, 1, 120, 120, 0, 0},
        {"points of two contours", RWB_SELECT_POINTS, {1, 12}, 2, 5, 10, 0, 505},
        {"one contour", RWB_SELECT_CONTOURS, {1}, 5, 100, 120, 0, 20},
        {"two contours", RWB_SELECT_CONTOURS, {1, 2}, 10, 0, 120, 0, 505},
        {"no mode", 0, {0, 1}, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Record rec = threeSquares();
        std::vector<int32_t> flags(15, 0);
        for (int i : c.selected)
            flags[size_t(i)] = 1;
        rwb_set_selection(rec.get(), flags.data(), c.mode);
        // Starting at -1 shows that the box is written as zeros even when nothing is selected.
        float box[4] = {-1, -1, -1, -1};
        EXPECT_EQ(rwb_selection_bbox(rec.get(), &box[0], &box[1], &box[2], &box[3]), c.covered) << c.name;
        EXPECT_EQ(box[0], c.xmin) << c.name;
        EXPECT_EQ(box[1], c.xmax) << c.name;
        EXPECT_EQ(box[2], c.ymin) << c.name;
        EXPECT_EQ(box[3], c.ymax) << c.name;
    }
    Record rec = threeSquares();
    EXPECT_EQ(rwb_selection_bbox(rec.get(), nullptr, nullptr, nullptr, nullptr), 0);
}

} // namespace
