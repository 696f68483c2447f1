/*
 * Checks how the point transforms move an outline record's coordinates and when they touch its
 * header. Each table case builds a fresh record, makes one call and compares the result with
 * values worked out by hand, so no case sees another's changes. A header argument decides whether
 * the stored extents and bearings follow the points, and the tests pass it both ways. The last
 * test gives the same calls a null record and a record without points.
 */
#include "outlinerecords.h"
#include "rwbheader.h"
#include "rwbtransform.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<float, float>> Coords;

// Reads just the first pointCount entries, so a record without points gives an empty list and its
// arrays are not touched.
Coords coordsOf(const RwbCharacter *rec)
{
    Coords out;
    for (int k = 0; k < rec->pointCount; ++k)
        out.emplace_back(rec->x[k], rec->y[k]);
    return out;
}

} // namespace

// With factors a, b, c, d and offsets dx, dy, the new x is a*x + c*y + dx and the new y is b*x +
// d*y + dy, both from the old pair. The shear case takes (20, 5) to 20 + 2*5 + 3 = 33 and 0.5*20 +
// 5 - 1 = 14. Ranges include both ends; one that starts below 0, reaches the point count or runs
// backwards changes nothing.
TEST(RecordTransform, PointsAndRanges)
{
    const std::vector<OutlinePoint> points{{RWB_FIRST, 10, 0}, {RWB_CORNER, 20, 5}, {RWB_CORNER, -4, 8}};
    struct Case {
        const char *what;
        std::function<void(RwbCharacter *)> apply;
        Coords after;
    } cases[] = {
        {"identity", [](RwbCharacter *r) { rwb_transform(r, 0, 1, 0, 0, 1, 0, 0); },
         {{10, 0}, {20, 5}, {-4, 8}}},
        {"rotation by 90 degrees", [](RwbCharacter *r) { rwb_transform(r, 0, 0, 1, -1, 0, 0, 0); },
         {{0, 10}, {-5, 20}, {-8, -4}}},
        {"shear and offset from the old x and y", [](RwbCharacter *r) { rwb_transform(r, 0, 1, 0.5f, 2, 1, 3, -1); },
         {{13, 4}, {33, 14}, {15, 5}}},
        {"one point", [](RwbCharacter *r) { rwb_transform_range(r, 1, 1, 0, 2, 0, 0, 2, 0, 0); },
         {{10, 0}, {40, 10}, {-4, 8}}},
        {"last at the point count", [](RwbCharacter *r) { rwb_transform_range(r, 0, 3, 0, 2, 0, 0, 2, 0, 0); },
         {{10, 0}, {20, 5}, {-4, 8}}},
        {"last before first", [](RwbCharacter *r) { rwb_translate_range(r, 2, 1, 0, 5, 5); },
         {{10, 0}, {20, 5}, {-4, 8}}},
        {"negative first", [](RwbCharacter *r) { rwb_translate_range(r, -1, 1, 0, 5, 5); },
         {{10, 0}, {20, 5}, {-4, 8}}},
        {"translated range", [](RwbCharacter *r) { rwb_translate_range(r, 1, 2, 0, 5, -5); },
         {{10, 0}, {25, 0}, {1, 3}}},
        {"translated", [](RwbCharacter *r) { rwb_translate(r, 0, -10, 1); }, {{0, 1}, {10, 6}, {-14, 9}}},
        {"scaled", [](RwbCharacter *r) { rwb_scale(r, 0, 2, -1); }, {{20, 0}, {40, -5}, {-8, -8}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record rec = newRecord();
        putPoints(rec.get(), points);
        c.apply(rec.get());
        // Exact float comparison is fine here, since the factors and results are small whole
        // numbers or halves.
        EXPECT_EQ(coordsOf(rec.get()), c.after);
    }
}

TEST(RecordTransform, HeaderFollowsWhenAsked)
{
    Record rec = newRecord();
    putPoints(rec.get(), closedSquare(10, 20, 100));
    rwb_set_width(rec.get(), 300);
    rwb_set_lsb(rec.get(), 10);
    rwb_update_header(rec.get(), 0, 1);

    rwb_translate(rec.get(), 0, 5, 0);
    EXPECT_EQ(rwb_get_xmin(rec.get()), 10); // not asked
    rwb_transform(rec.get(), 1, 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(rwb_get_xmin(rec.get()), 15); // identity, header recomputed
    EXPECT_EQ(rwb_get_xmax(rec.get()), 115);
    // Points 2 and 3 are the top edge, so ymax goes from 120 to 170 and ymin keeps its 20.
    rwb_transform_range(rec.get(), 2, 3, 1, 1, 0, 0, 1, 0, 50);
    EXPECT_EQ(rwb_get_ymax(rec.get()), 170);
    EXPECT_EQ(rwb_get_ymin(rec.get()), 20);
}

TEST(RecordTransform, ScalingTheHeader)
{
    // Header 8 becomes the sum of the scaled bearings and box width: a
    // right bearing out of step with the advance shows it.
    struct Case {
        int header;
        float rsbBefore;
        float width, lsb, xsize, rsb, xmin, xmax, ymin, ymax;
    } cases[] = {
        {1, 190, 600, 20, 200, 380, 20, 220, -60, -180},
        {1, 40, 300, 20, 200, 80, 20, 220, -60, -180},
        {0, 190, 300, 10, 100, 190, 10, 110, 20, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rsbBefore);
        Record rec = newRecord();
        putPoints(rec.get(), {{RWB_FIRST, 10, 20}, {RWB_CORNER, 110, 60}, {RWB_CORNER, 10, 20}});
        rwb_set_width(rec.get(), 300);
        rwb_set_lsb(rec.get(), 10);
        rwb_update_header(rec.get(), 0, 1);
        // The advance less the left bearing and the box width: 300 - 10 - 100 = 190.
        EXPECT_EQ(rec->header[RWB_H_RSB], 190);
        // Stored directly, so the header disagrees with the advance. Scaling x by 2 then gives a
        // width of 20 + 200 + 80 = 300 for a bearing of 40, and 20 + 200 + 380 = 600 for 190.
        rec->header[RWB_H_RSB] = c.rsbBefore;
        rwb_scale(rec.get(), c.header, 2, -3);
        const float *h = rec->header;
        EXPECT_EQ(h[RWB_H_WIDTH], c.width);
        EXPECT_EQ(h[RWB_H_LSB], c.lsb);
        EXPECT_EQ(h[RWB_H_XSIZE], c.xsize);
        EXPECT_EQ(h[RWB_H_RSB], c.rsb);
        EXPECT_EQ(h[RWB_H_XMIN], c.xmin);
        EXPECT_EQ(h[RWB_H_XMAX], c.xmax);
        // The extents are multiplied in place and not reordered: a factor of -3 turns 20 and 60
        // into -60 and -180, so ymin ends up the larger.
        EXPECT_EQ(h[RWB_H_YMIN], c.ymin);
        EXPECT_EQ(h[RWB_H_YMAX], c.ymax);
        EXPECT_EQ(rwb_get_width(rec.get()), 300); // the record's own width stays
        EXPECT_EQ(rwb_get_lsb(rec.get()), 10);
        EXPECT_EQ(rec->x[1], 220);
        EXPECT_EQ(rec->y[1], -180);
    }
}

TEST(RecordTransform, EmptyAndNullRecords)
{
    // These calls have no result to check; the test is that they return.
    rwb_transform(nullptr, 1, 1, 0, 0, 1, 0, 0);
    rwb_transform_range(nullptr, 0, 0, 1, 1, 0, 0, 1, 0, 0);
    rwb_translate(nullptr, 1, 1, 1);
    rwb_scale(nullptr, 1, 2, 2);
    Record rec = newRecord();
    rwb_transform(rec.get(), 1, 2, 0, 0, 2, 0, 0);
    rwb_scale(rec.get(), 1, 2, 2);
    EXPECT_EQ(rec->header, nullptr); // nothing to do allocates nothing
    EXPECT_EQ(rwb_get_status(rec.get()), 0);
}
