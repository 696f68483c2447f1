#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbhintglyph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two square contours, 5 points each, with the header made from them.
RwbCharacter *twoSquares()
{
    std::vector<int16_t> types;
    std::vector<float> x, y;
    for (int c = 0; c < 2; ++c) {
        const float x0 = 100.0f + 300.0f * c;
        const float px[5] = {x0, x0 + 200, x0 + 200, x0, x0}, py[5] = {-50, -50, 400, 400, -50};
        for (int i = 0; i < 5; ++i) {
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
    EXPECT_EQ(glyph->points[6].x, 600.0f);
    EXPECT_FALSE(glyph->blocks);
    rwb_hint_glyph_delete(&lists, &glyph);
    EXPECT_FALSE(lists);
    EXPECT_FALSE(glyph);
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
    rwb_hint_glyph_delete(&lists, &glyph);
    EXPECT_EQ(rwb_fill_hint_glyph(nullptr, nullptr), 0);
}

} // namespace
