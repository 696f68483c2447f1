// The rounding back-end's point tolerance is 10 units of a 15000-unit body
// in the glyph's own units: the arcs of a small font's radii keep their
// points, where a flat 10 units would merge them.
#include "roundingdrivers.h"

#include "rwbcharacter.h"
#include "rwbheader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RoundingBackEndUnits, ToleranceFollowsTheUnitSize)
{
    struct Case {
        int unit;
        float radius;
        int points; // closing point included
    } cases[] = {
        // Arc points about 2.3 units apart: kept at 1000 units (tolerance
        // 0.67), merged to one per corner at 15000 (tolerance 10).
        {1000, 6, 21},
        {2048, 6, 21},
        {15000, 6, 9},
        {15000, 100, 21},
    };
    for (const Case &c : cases) {
        RwbCharacter *r = rwb_new();
        const int16_t types[] = {12, 13, 13, 13, 13};
        const float x[] = {0, 1000, 1000, 0, 0}, y[] = {0, 0, 1000, 1000, 0};
        rwb_set_unit(r, c.unit);
        rwb_set_points(r, 5, types, x, y);
        rwb_set_format(r, RWB_FORMAT_ZR);
        rwb_update_header(r, 0, 1);
        RoundingParam p;
        p.outroc = p.outric = p.innroc = p.innric = c.radius;
        EXPECT_EQ(rwb_rounding(r, nullptr, &p), 0) << c.unit;
        const int n = rwb_get_point_count(r);
        EXPECT_EQ(n, c.points) << c.unit << " " << c.radius;
        for (int i = 0; i + 1 < n; ++i)
            EXPECT_GT(std::hypot(r->x[i + 1] - r->x[i], r->y[i + 1] - r->y[i]), 0.5f)
                << c.unit << " point " << i;
        rwb_delete(&r);
    }
}

} // namespace
