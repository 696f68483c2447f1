/*
 * Checks how a character record becomes a hint glyph, from building the glyph to freeing it. The
 * helpers turn a list of squares into a record: points first, then number and widths, then the
 * header, which is made from the points and so comes last. The tests read the resulting glyph
 * field by field, limit its room, leave out outputs and make allocations fail one by one. The
 * caller owns records and glyphs alike, so each test releases what it made.
 */
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbhintglyph.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct Square {
    float x0, y0, width, height;
    bool clockwise;
};

// Closed square contours, 5 points each, with the header made from them.
RwbCharacter *squares(const std::vector<Square> &list)
{
    std::vector<int16_t> types;
    std::vector<float> x, y;
    for (const Square &q : list) {
        const float x1 = q.x0 + q.width, y1 = q.y0 + q.height;
        float px[5] = {q.x0, x1, x1, q.x0, q.x0}, py[5] = {q.y0, q.y0, y1, y1, q.y0};
        // The corners run counterclockwise with y upwards; swapping corners 1 and 3 reverses the
        // direction and keeps the start point and the closing point.
        if (q.clockwise)
            std::swap(px[1], px[3]), std::swap(py[1], py[3]);
        for (int i = 0; i < 5; ++i) {
            // 12 starts a contour and 13 continues it, so with 5 points each the contours end at
            // indices 4, 9, 14.
            types.push_back(i == 0 ? 12 : 13);
            x.push_back(px[i]);
            y.push_back(py[i]);
        }
    }
    RwbCharacter *rec = rwb_new();
    EXPECT_EQ(rwb_set_points(rec, int(types.size()), types.data(), x.data(), y.data()), 0);
    rwb_set_number_and_widths(rec, 65, 700, 100);
    rwb_update_header(rec, 0, 1);
    return rec;
}

// The outlines span x 100 to 600 and y -50 to 400, which are the bounds the glyph must report.
RwbCharacter *twoSquares()
{
    return squares({{100, -50, 200, 450, false}, {400, -50, 200, 450, false}});
}

TEST(RwbHintGlyph, MadeFromTheRecordsHeaderPointsAndContours)
{
    RwbCharacter *rec = twoSquares();
    QjLists *lists = nullptr;
    HintGlyph *glyph = nullptr;
    ASSERT_EQ(rwb_hint_glyph_new(rec, &lists, &glyph), 0);
    ASSERT_TRUE(lists && glyph);
    EXPECT_GE(lists->list[0].capacity, 4);
    EXPECT_EQ(lists->list[0].count, 0);
    EXPECT_EQ(glyph->number, 65u);
    EXPECT_EQ(glyph->numPoints, 10u);
    EXPECT_EQ(glyph->pointCount, 10u);
    EXPECT_EQ(glyph->width, 700.0f);
    EXPECT_EQ(glyph->lsb, 100.0f);
    EXPECT_EQ(glyph->xMin, 100.0f);
    EXPECT_EQ(glyph->xMax, 600.0f);
    EXPECT_EQ(glyph->yMin, -50.0f);
    EXPECT_EQ(glyph->yMax, 400.0f);
    ASSERT_EQ(glyph->contourCount, 2u);
    EXPECT_EQ(glyph->contours[0].last, 4);
    EXPECT_EQ(glyph->contours[1].last, 9);
    EXPECT_EQ(glyph->points[5].type, 12);
    // Point 6 is the second corner of the second square: 400 + 200.
    EXPECT_EQ(glyph->points[6].x, 600.0f);
    EXPECT_FALSE(glyph->blocks);
    rwb_hint_glyph_delete(&lists, &glyph);
    EXPECT_FALSE(lists);
    EXPECT_FALSE(glyph);
    rwb_delete(&rec);
}

// Each contour carries the sense and nesting the contour table gives it.
TEST(RwbHintGlyph, ContoursCarrySenseAndNesting)
{
    struct Case {
        const char *name;
        std::vector<Square> squares;
        // In the order last point, sense, nesting, reserved. Counterclockwise gives sense 1 and
        // clockwise -1, whatever the depth; nesting counts the squares around this one.
        std::vector<HintContour> expected;
    };
    const Case cases[] = {
        {"side by side", {{0, 0, 100, 100, false}, {200, 0, 100, 100, false}}, {{4, 1, 0, 0}, {9, 1, 0, 0}}},
        {"counter inside", {{0, 0, 300, 300, false}, {100, 100, 100, 100, true}}, {{4, 1, 0, 0}, {9, -1, 1, 0}}},
        {"three deep", {{0, 0, 500, 500, true}, {100, 100, 300, 300, false}, {200, 200, 100, 100, true}},
         {{4, -1, 0, 0}, {9, 1, 1, 0}, {14, -1, 2, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RwbCharacter *rec = squares(c.squares);
        HintGlyph *glyph = nullptr;
        ASSERT_EQ(rwb_hint_glyph_new(rec, nullptr, &glyph), 0);
        ASSERT_EQ(glyph->contourCount, c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_EQ(glyph->contours[k].last, c.expected[k].last) << k;
            EXPECT_EQ(glyph->contours[k].sense, c.expected[k].sense) << k;
            EXPECT_EQ(glyph->contours[k].nesting, c.expected[k].nesting) << k;
            EXPECT_EQ(glyph->contours[k].reserved, 0) << k;
        }
        rwb_hint_glyph_delete(nullptr, &glyph);
        rwb_delete(&rec);
    }
}

// The fill never writes past the glyph's room, nor follows a table that
// names more points than the glyph holds.
TEST(RwbHintGlyph, FillStaysInsideTheGlyph)
{
    RwbCharacter *rec = twoSquares();
    // Room for 1 contour and 7 points, against 2 and 10 in the record: the points stop at 7, and
    // the contour ending at 9 is left out.
    HintGlyph *small = hint_glyph_new(1, 7);
    ASSERT_TRUE(small);
    EXPECT_EQ(rwb_fill_hint_glyph(rec, small), 0);
    EXPECT_EQ(small->pointCount, 7u);
    EXPECT_EQ(small->contourCount, 1u);
    EXPECT_EQ(small->contours[0].last, 4);
    hint_glyph_free(small);
    // hint_glyph_free leaves the struct itself allocated, so it is freed separately.
    std::free(small);

    HintGlyph *room = hint_glyph_new(4, 20);
    ASSERT_TRUE(room);
    EXPECT_EQ(hintglyph_set_points(-3, nullptr, nullptr, nullptr, room), 0);
    EXPECT_EQ(room->pointCount, 0u);
    // The table is valid, but the glyph holds no points yet, so even the contour ending at point 4
    // is refused. Points therefore have to be set before contours.
    EXPECT_EQ(hintglyph_set_contours(rec->contours, room), 0);
    EXPECT_EQ(room->contourCount, 0u);
    EXPECT_EQ(hintglyph_set_contours(nullptr, room), 0);
    EXPECT_EQ(room->contourCount, 0u);
    hint_glyph_free(room);
    std::free(room);
    rwb_delete(&rec);
}

// Either output alone, neither, an empty record, and null pointers to free.
TEST(RwbHintGlyph, OptionalOutputsAndEmptyRecords)
{
    RwbCharacter *rec = twoSquares();
    EXPECT_EQ(rwb_hint_glyph_new(rec, nullptr, nullptr), 0);
    QjLists *lists = nullptr;
    EXPECT_EQ(rwb_hint_glyph_new(rec, &lists, nullptr), 0);
    EXPECT_TRUE(lists);
    rwb_hint_glyph_delete(&lists, nullptr);
    HintGlyph *glyph = nullptr;
    EXPECT_EQ(rwb_hint_glyph_new(rec, nullptr, &glyph), 0);
    EXPECT_TRUE(glyph);
    rwb_hint_glyph_delete(nullptr, &glyph);
    rwb_delete(&rec);

    RwbCharacter *empty = rwb_new();
    ASSERT_EQ(rwb_hint_glyph_new(empty, nullptr, &glyph), 0);
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->pointCount, 0u);
    EXPECT_EQ(glyph->contourCount, 0u);
    rwb_hint_glyph_delete(nullptr, &glyph);
    rwb_delete(&empty);

    rwb_hint_glyph_delete(nullptr, nullptr);
    // Both pointers were nulled by the deletes above, so this covers valid addresses that hold
    // null.
    rwb_hint_glyph_delete(&lists, &glyph);
    EXPECT_EQ(rwb_fill_hint_glyph(nullptr, nullptr), 0);
}

} // namespace

// Moves the failure one allocation further each round until a round succeeds, so that each partly
// built state has to be cleaned up.
TEST(RwbHintGlyph, EachAllocationFailedInTurnLeavesBothNull)
{
    RwbCharacter *rec = twoSquares();
    bool failed = false;
    for (int k = 0; k < 50; ++k) {
        // A non-null junk value shows that a failing call really writes null to the outputs, not
        // just leaves them alone.
        QjLists *lists = reinterpret_cast<QjLists *>(8);
        HintGlyph *glyph = reinterpret_cast<HintGlyph *>(8);
        testing::internal::CaptureStderr();
        zovSetAllocFailAfter(k);
        const int status = rwb_hint_glyph_new(rec, &lists, &glyph);
        // Failing is switched off before the checks and deletes run.
        zovSetAllocFailAfter(-1);
        testing::internal::GetCapturedStderr();
        if (status == 0) {
            // Success in the very first round would mean that no failure was ever injected.
            EXPECT_TRUE(failed);
            ASSERT_TRUE(lists && glyph);
            EXPECT_EQ(glyph->blocks, nullptr);
            EXPECT_EQ(lists->list[0].capacity, 4);
            EXPECT_EQ(lists->list[1].capacity, 0);
            rwb_hint_glyph_delete(&lists, &glyph);
            rwb_delete(&rec);
            return;
        }
        failed = true;
        EXPECT_EQ(status, 100) << k;
        EXPECT_EQ(lists, nullptr);
        EXPECT_EQ(glyph, nullptr);
    }
    rwb_delete(&rec);
    // Reached only when all 50 rounds failed.
    FAIL() << "never made";
}
