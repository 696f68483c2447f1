/*
 * Checks that rounding an outline to a design grid, and converting it between formats with a grid,
 * leaves its coordinates on multiples of unit divided by grid. A small owner builds a character
 * from points, format and unit; the tests call the library on it and read the coordinates back
 * from the same character.
 */
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbtargetgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Record {
    RwbCharacter *r = rwb_new();
    Record(const std::vector<float> &x, const std::vector<float> &y, const std::vector<short> &t, int format,
           int unit)
    {
        rwb_set_points(r, int(x.size()), t.data(), x.data(), y.data());
        // A unit of 0 skips the call, so the character keeps whatever unit it already has.
        if (unit)
            rwb_set_unit(r, unit);
        rwb_set_format(r, format);
    }
    ~Record() { rwb_delete(&r); }
    float x(int i) const { return rwb_get_x(r)[i]; }
    float y(int i) const { return rwb_get_y(r)[i]; }
};

TEST(TargetGrid, RoundingToTheGrid)
{
    // The step is unit / grid: 1000 / 100 and 15000 / 1500 are both 10, so 123 becomes 120 and 457
    // becomes 460. Halves go away from zero (125 to 130, -125 to -130), and a grid of 0 leaves the
    // coordinates as they are.
    struct Case {
        int format, unit, grid;
        float x, y, ex, ey;
    } cases[] = {
        {RWB_FORMAT_BE, 1000, 100, 123, 457, 120, 460},
        {RWB_FORMAT_BE, 1000, 100, 125, -125, 130, -130},
        {RWB_FORMAT_BE, 1000, 0, 123.4f, 457.6f, 123.4f, 457.6f},
        {RWB_FORMAT_QQ, 0, 1500, 123, 457, 120, 460}, // no unit: 15000
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grid);
        Record r({c.x, 500, c.x}, {c.y, 0, c.y}, {12, 13, 13}, c.format, c.unit);
        const int status = c.format == RWB_FORMAT_BE ? rwb_grid_be(r.r, c.grid) : rwb_grid_qq(r.r, c.grid);
        EXPECT_EQ(status, 0);
        EXPECT_FLOAT_EQ(r.x(0), c.ex);
        EXPECT_FLOAT_EQ(r.y(0), c.ey);
    }
    EXPECT_EQ(rwb_round_to_grid(nullptr, 100), 0);
    EXPECT_EQ(rwb_grid_betoqq(nullptr, 100), 103);
    EXPECT_EQ(rwb_grid_qqtobe(nullptr, 100), 103);
}

TEST(TargetGrid, ConversionsLandOnTheGrid)
{
    // A square with a rounded corner in each format, unit 1000, grid 100.
    struct Case {
        int format;
        bool quadratic;
        int expected;
    } cases[] = {
        {RWB_FORMAT_ZR, false, RWB_FORMAT_BE},
        {RWB_FORMAT_ZR, true, RWB_FORMAT_QQ},
        {RWB_FORMAT_BE, true, RWB_FORMAT_QQ},
        {RWB_FORMAT_QQ, false, RWB_FORMAT_BE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format * 10 + c.quadratic);
        const short curve = RWB_CURVE;
        // The three formats share these coordinates, of which only 517 is off the step of 10;
        // points that a conversion computes from the curve have to be rounded as well.
        Record r({0, 400, 510, 517, 520, 0, 0}, {0, 0, 40, 90, 500, 500, 0},
                 c.format == RWB_FORMAT_BE ? std::vector<short>{12, 13, 14, 14, 13, 13, 13}
                 : c.format == RWB_FORMAT_QQ ? std::vector<short>{12, 13, 14, 13, 13, 13, 13}
                                             : std::vector<short>{12, 13, curve, curve, 13, 13, 13},
                 c.format, 1000);
        int status = -1;
        if (c.format == RWB_FORMAT_ZR)
            status = c.quadratic ? rwb_zrtoqq_grid(r.r, 100, 0, 15) : rwb_zrtobe_grid(r.r, 100, 0, 15);
        else if (c.format == RWB_FORMAT_BE)
            status = rwb_grid_betoqq(r.r, 100);
        else
            status = rwb_grid_qqtobe(r.r, 100);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(rwb_kxytype(r.r), c.expected);
        const int n = rwb_get_point_count(r.r);
        ASSERT_GT(n, 4);
        for (int i = 0; i < n; ++i) {
            // std::remainder measures to the nearest multiple, so 119.9999 gives about -0.0001,
            // where fmod would give 9.9999.
            EXPECT_NEAR(std::remainder(r.x(i), 10.0f), 0, 1e-3) << i;
            EXPECT_NEAR(std::remainder(r.y(i), 10.0f), 0, 1e-3) << i;
        }
    }
}

} // namespace
