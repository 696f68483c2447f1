/*
 * Checks copying, cloning and comparing of whole records, both outlines and bitmaps. Most tests
 * start from sampleRecord(), copy or alter a record, and let rwb_compare() judge the result, where
 * 0 means equal and 1 different and the last argument says whether the number counts. As that
 * comparison passes over the selection, origin, header and contour table, the copy test checks
 * such fields one by one.
 */
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbextra.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbselect.h"

#include <cstring>

namespace {

// Two calls give records that compare equal, which the comparison test relies on. The flags 0x1014
// combine format 4, selection mode 0x10 and the mark, and the extra block's first word, 12, is its
// length in bytes.
Record sampleRecord()
{
    Record rec = newRecord();
    putPoints(rec.get(), closedSquare(10, 20, 30));
    rec->number = 65;
    rec->unit = 1000;
    rec->width = 600;
    rec->lsb = 10;
    rec->height = 1000;
    rec->tsb = 80;
    rec->flags = 0x1014;
    rwb_update_header(rec.get(), 0, 1);
    const int32_t extra[3] = {12, 7, 8};
    rwb_set_extra(rec.get(), extra);
    return rec;
}

TEST(RwbCopy, CopyKeepsEveryStoredFieldButTheOrigin)
{
    Record src = sampleRecord();
    // Clearing also creates the selection array, which the next line writes to.
    rwb_selection(src.get(), RWB_SELECTION_CLEAR);
    src->selection[2] = 1;
    src->pathStart = 3;
    src->originX = 5;
    Record dst = newRecord();
    dst->originX = 77;
    // The destination is cut to 2 slots so that the copy has to enlarge it for the 5 points.
    rwb_resize_points(dst.get(), 2, 2);
    ASSERT_EQ(rwb_copy(dst.get(), src.get()), 0);
    EXPECT_EQ(rwb_compare(dst.get(), src.get(), 1), 0);
    EXPECT_EQ(dst->originX, 77.0);
    EXPECT_EQ(dst->pathStart, 3);
    EXPECT_EQ(dst->flags, src->flags);
    EXPECT_EQ(std::memcmp(dst->header, src->header, RWB_HEADER_SIZE * sizeof(float)), 0);
    EXPECT_EQ(rwb_get_contour_count(dst.get()), 1);
    // Extra block and selection must be the destination's own copies; shared pointers would be
    // freed by both records.
    EXPECT_NE(dst->extra, src->extra);
    ASSERT_NE(dst->selection, nullptr);
    EXPECT_NE(dst->selection, src->selection);
    EXPECT_EQ(dst->selection[2], 1);
    EXPECT_EQ(dst->selection[3], 0);
    EXPECT_GE(dst->pointCapacity, 5);

    // A source without flags takes the destination's away.
    rwb_selection(src.get(), RWB_SELECTION_FREE);
    ASSERT_EQ(rwb_copy(dst.get(), src.get()), 0);
    EXPECT_EQ(dst->selection, nullptr);
}

TEST(RwbCopy, CopyOntoItselfOrFromNothing)
{
    Record rec = sampleRecord();
    rec->status = 5;
    EXPECT_EQ(rwb_copy(rec.get(), rec.get()), 0);
    EXPECT_EQ(rwb_get_point_count(rec.get()), 5);
    // A null source empties the destination and is no error, whereas a null destination gives 103.
    EXPECT_EQ(rwb_copy(rec.get(), nullptr), 0);
    EXPECT_EQ(rwb_get_point_count(rec.get()), 0);
    EXPECT_EQ(rwb_get_number(rec.get()), -1);
    EXPECT_EQ(rwb_get_extra(rec.get()), nullptr);
    EXPECT_EQ(rwb_copy(nullptr, rec.get()), 103);
}

TEST(RwbCopy, CloneOfABitmapCarriesItsRunsAndTable)
{
    Record src = newRecord();
    rwb_allocate(src.get());
    rwb_set_format(src.get(), RWB_FORMAT_BITMAP);
    // Each row takes three run words ending in 32000. The table holds 9 run words, 3 rows and then
    // the rows' starts counted from 1: 1, 4 and 7. The point count is never set, so the clone has
    // to take its extent from the table.
    const uint16_t runs[] = {1, 4, 32000, 2, 3, 32000, 0, 1, 32000};
    std::memcpy(src->bitmapRuns, runs, sizeof runs);
    const int32_t table[] = {9, 3, 1, 4, 7};
    std::memcpy(src->bitmapTable, table, sizeof table);
    Record copy(rwb_clone(src.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(rwb_get_status(copy.get()), 0);
    EXPECT_EQ(rwb_compare(copy.get(), src.get(), 1), 0);
    EXPECT_EQ(rwb_get_bitmap_run_count(copy.get()), 9);
    EXPECT_EQ(rwb_get_bitmap_row_index(copy.get())[2], 7);
    EXPECT_EQ(rwb_get_bitmap_runs(copy.get())[8], 32000);
    // The last run word, and later the last table word, is changed to show that the comparison
    // reaches the end of both. The run is restored in between so that the table alone differs.
    copy->bitmapRuns[8] = 31999;
    EXPECT_EQ(rwb_compare(copy.get(), src.get(), 1), 1);
    copy->bitmapRuns[8] = 32000;
    copy->bitmapTable[4] = 6;
    EXPECT_EQ(rwb_compare(copy.get(), src.get(), 1), 1);
}

TEST(RwbCopy, CompareLooksAtStoredDataOnly)
{
    struct Case {
        const char *name;
        void (*change)(RwbCharacter *);
        int withoutNumber;
        int withNumber;
    };
    // Each change is made to one of two equal records. Derived or passing data does not count, nor
    // does a unit of 0, which stands for not set and matches 1000, while 2048 differs. Of the flag
    // word, format and mark count but the 0x0300 bits do not.
    const Case cases[] = {
        {"nothing", [](RwbCharacter *) {}, 0, 0},
        {"selection", [](RwbCharacter *r) { rwb_selection(r, RWB_SELECTION_ALL); }, 0, 0},
        {"origin", [](RwbCharacter *r) { r->originY = 3; }, 0, 0},
        {"header", [](RwbCharacter *r) { r->header[RWB_H_XMAX] = -1; }, 0, 0},
        {"contour table", [](RwbCharacter *r) { r->contours[4] = -1; }, 0, 0},
        {"status and path bits", [](RwbCharacter *r) { r->status = 4, r->flags |= 0x0300; }, 0, 0},
        {"unit not set", [](RwbCharacter *r) { r->unit = 0; }, 0, 0},
        {"number", [](RwbCharacter *r) { r->number = 66; }, 0, 1},
        {"unit", [](RwbCharacter *r) { r->unit = 2048; }, 1, 1},
        {"width", [](RwbCharacter *r) { r->width = 600.0001; }, 1, 1},
        {"tsb", [](RwbCharacter *r) { r->tsb = -80; }, 1, 1},
        {"point count", [](RwbCharacter *r) { r->pointCount = 4; }, 1, 1},
        {"format", [](RwbCharacter *r) { rwb_set_format(r, RWB_FORMAT_BE); }, 1, 1},
        {"mark", [](RwbCharacter *r) { rwb_set_mark(r, 0); }, 1, 1},
        {"a point type", [](RwbCharacter *r) { r->types[4] = RWB_TANGENT; }, 1, 1},
        {"a y", [](RwbCharacter *r) { r->y[4] = 20.5f; }, 1, 1},
        {"extra bytes", [](RwbCharacter *r) { static_cast<int32_t *>(r->extra)[2] = 9; }, 1, 1},
        {"no extra", [](RwbCharacter *r) { rwb_set_extra(r, nullptr); }, 1, 1},
    };
    for (const Case &c : cases) {
        Record a = sampleRecord();
        Record b = sampleRecord();
        c.change(b.get());
        EXPECT_EQ(rwb_compare(a.get(), b.get(), 0), c.withoutNumber) << c.name;
        EXPECT_EQ(rwb_compare(a.get(), b.get(), 1), c.withNumber) << c.name;
    }
    Record a = sampleRecord();
    EXPECT_EQ(rwb_compare(a.get(), a.get(), 1), 0);
    EXPECT_EQ(rwb_compare(a.get(), nullptr, 0), 1);
    // A null record equals nothing, not even another null.
    EXPECT_EQ(rwb_compare(nullptr, nullptr, 0), 1);
}

} // namespace
