#include <gtest/gtest.h>

#include "rwbcharacter.h"

#include <memory>

namespace {

struct RecordDeleter {
    void operator()(RwbCharacter *rec) const { rwb_delete(&rec); }
};
using Record = std::unique_ptr<RwbCharacter, RecordDeleter>;

Record newRecord()
{
    return Record(rwb_new());
}

TEST(RwbCharacter, FreshRecordIsEmptyUntilFirstUse)
{
    Record rec = newRecord();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rwb_get_point_count(rec.get()), 0);
    EXPECT_EQ(rwb_get_number(rec.get()), -1);
    EXPECT_EQ(rwb_get_xmin(rec.get()), 0.0f);
    EXPECT_EQ(rec->header, nullptr);
    EXPECT_EQ(rwb_get_point_capacity(rec.get()), 30000);
    ASSERT_NE(rec->header, nullptr);
    EXPECT_EQ(*rwb_get_contour_capacity(rec.get()), 6000);
    EXPECT_EQ(rwb_get_bitmap_capacity(rec.get()), 0);
    rwb_set_format(rec.get(), RWB_FORMAT_BITMAP);
    EXPECT_EQ(rwb_get_bitmap_capacity(rec.get()), 60000);
    EXPECT_EQ(rwb_get_bitmap_size(rec.get()), 29998);
}

TEST(RwbCharacter, NullRecordGivesNeutralValues)
{
    EXPECT_EQ(rwb_get_status(nullptr), 103);
    EXPECT_EQ(rwb_get_unit(nullptr, 15000), 15000);
    EXPECT_EQ(rwb_get_number(nullptr), -1);
    EXPECT_EQ(rwb_get_point_capacity(nullptr), 0);
    EXPECT_EQ(rwb_get_header(nullptr), nullptr);
    EXPECT_EQ(rwb_resize_points(nullptr, 1, 10), 103);
    EXPECT_EQ(rwb_resize_contours(nullptr, 1, 10), 103);
    EXPECT_EQ(rwb_set_number(nullptr, 3), 103);
    EXPECT_EQ(rwb_used_slots(nullptr), 0);
    RwbCharacter *none = nullptr;
    rwb_delete(&none);
    rwb_delete(nullptr);
}

} // namespace
