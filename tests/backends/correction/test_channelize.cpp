// Channelizing: nearly equal on-curve coordinates snapped to common values,
// curve points following, slanted glyphs set upright and back, excluded
// points left alone, and full group lists refused.
#include "channelize.h"

#include "kyvcorrfixtures.h"
#include "rwbcharacter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ChanRun {
    std::vector<float> header = std::vector<float>(RWB_HEADER_SIZE, 0);
    int status = -1;
};

ChanRun channelize(CorrOutline &o, float tolerance, float factor = 0, int capacity = kChannelGroups)
{
    EXPECT_EQ(o.finish(), 0);
    ChanRun r;
    r.header[RWB_H_POINT_COUNT] = float(o.count());
    r.header[RWB_H_XMIN] = *std::min_element(o.x.begin(), o.x.end());
    r.header[RWB_H_XMAX] = *std::max_element(o.x.begin(), o.x.end());
    r.header[RWB_H_LSB] = r.header[RWB_H_XMIN] - 0;
    r.header[RWB_H_RSB] = 50;
    std::vector<float> xl(size_t(capacity) + 1, -1), yl(xl.size(), -1), wc(size_t(o.count()));
    const int n = o.count();
    channelize_core(o.types.data(), o.x.data(), o.y.data(), &n, o.table.data(), r.header.data(),
                    &tolerance, &factor, xl.data(), yl.data(), &capacity, wc.data(), &r.status);
    return r;
}

TEST(Channelize, OnCurvePointsShareValues)
{
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> pts;
        float tolerance;
        std::vector<float> x; // x of every point after, closing point included
    } cases[] = {
        {"stems 60 apart, tolerance 100",
         {{1000, 0}, {1200, 2000}, {1060, 4000}, {-500, 6000}}, 100, {1030, 1200, 1030, -500, 1030}},
        {"stems 60 apart, tolerance 50",
         {{1000, 0}, {1200, 2000}, {1060, 4000}, {-500, 6000}}, 50, {1000, 1200, 1060, -500, 1000}},
        {"0, 80 and 160 all end at 120", {{0, 0}, {80, 2000}, {160, 4000}, {-900, 6000}}, 100,
         {120, 120, 120, -900, 120}},
        {"tolerance 0 joins equal values only", {{10, 0}, {10, 2000}, {11, 4000}, {500, 6000}}, 0,
         {10, 10, 11, 500, 10}},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon(c.pts);
        const std::vector<float> y0 = o.y;
        const std::vector<int16_t> t0 = o.types;
        const ChanRun r = channelize(o, c.tolerance);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(o.x, c.x) << c.what;
        EXPECT_EQ(o.y, y0) << c.what;
        EXPECT_EQ(o.types, t0) << c.what << ": every mark removed";
    }
}

TEST(Channelize, CurvePointsFollowTheirAnchors)
{
    // A bowl: two corners at x 0 and 1030 with curve points between; the
    // right corner snaps to its partner at 1000 and the curve points are
    // stretched proportionally; the curve point that turns back in x is
    // fixed.
    CorrOutline o;
    o.contour({{0, 1000, 13},
               {300, 300, 14},
               {500, 0, 14},
               {700, 300, 14},
               {1030, 1000, 13},
               {1000, 2000, 13},
               {0, 2000, 13}});
    const std::vector<float> x0 = o.x;
    channelize(o, 40);
    EXPECT_EQ(o.x[4], 1015.0f);
    EXPECT_EQ(o.x[5], 1015.0f);
    const float ratio = 1015.0f / 1030.0f;
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(o.x[size_t(i)], x0[size_t(i)] * ratio, 1e-3f) << i;

    // A corner kept in place (excluded) at x 1000 and a corner one unit
    // beyond it that snaps 99.5 units onto the channel of another contour,
    // with a curve point between them far out at x 3000: the ratio -98.5
    // would fling it by about 197000 units; it follows the anchors' shifts
    // instead and no point moves farther than the tolerance.
    CorrOutline w;
    w.polygon({{870, 10000}, {933, 12000}, {-5000, 15000}});
    w.contour({{0, 0, 13},
               {1000, 100, 13},
               {3000, 500, 14},
               {1001, 1000, 13},
               {5000, 3000, 13},
               {5000, -3000, 13}});
    w.types[5] = int16_t(w.types[5] + 1000);
    const std::vector<float> wx0 = w.x, wy0 = w.y;
    channelize(w, 100);
    EXPECT_EQ(w.x[5], 1000.0f);
    EXPECT_EQ(w.x[7], 901.5f);
    for (size_t i = 0; i < w.x.size(); ++i) {
        EXPECT_LE(std::fabs(w.x[i] - wx0[i]), 100.0f) << i;
        EXPECT_LE(std::fabs(w.y[i] - wy0[i]), 100.0f) << i;
    }
}

TEST(Channelize, SlantedGlyph)
{
    // Slant factor -0.2 (a forward-leaning italic angle is negative): the two
    // edges of an italic stem are one channel once upright; an untouched
    // point comes back exactly.
    CorrOutline o;
    o.polygon({{0, 0}, {500, 0}, {705, 1000}, {5000, 1017}, {200, 3000}, {-1000, 7000}});
    const std::vector<float> x0 = o.x;
    const float factor = -0.2f;
    const ChanRun r = channelize(o, 10, factor);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(o.x[1], 502.5f); // 500 and 705 - 200 meet at 502.5 upright
    EXPECT_EQ(o.x[2], 702.5f);
    EXPECT_EQ(o.x[3], x0[3]);
    EXPECT_EQ(o.x[5], x0[5]);
    // The header box is recomputed over the points and the references kept.
    EXPECT_EQ(r.header[RWB_H_XMIN], -1000.0f);
    EXPECT_EQ(r.header[RWB_H_XMAX], 5000.0f);
    EXPECT_EQ(r.header[RWB_H_RSB], 50.0f);
}

TEST(Channelize, ExcludedPointsStay)
{
    // Points marked excluded (+1000, as the back-end marks unselected ones)
    // neither move nor pull others.
    CorrOutline o;
    o.polygon({{0, 0}, {50, 2000}, {90, 4000}, {-900, 6000}});
    o.types[1] = int16_t(o.types[1] + 1000);
    const ChanRun r = channelize(o, 100);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(o.x[1], 50.0f);
    EXPECT_EQ(o.types[1], 13);
    EXPECT_EQ(o.x[0], 45.0f);
    EXPECT_EQ(o.x[2], 45.0f);
}

TEST(Channelize, FullGroupListsAreRefused)
{
    // More groups than the list holds: a status, and no point moved, where
    // the last list entry used to be reused for every further group.
    CorrOutline o;
    std::vector<std::pair<float, float>> pts;
    for (int k = 0; k < 8; ++k)
        pts.push_back({float(k * 1000), float(k % 2 ? 5000 : 0)});
    o.polygon(pts);
    const std::vector<float> x0 = o.x, y0 = o.y;
    const std::vector<int16_t> t0 = o.types;
    const ChanRun r = channelize(o, 10, 0, 1);
    EXPECT_EQ(r.status, CHANNEL_LISTS_FULL);
    EXPECT_EQ(o.x, x0);
    EXPECT_EQ(o.y, y0);
    EXPECT_EQ(o.types, t0);
    const ChanRun fits = channelize(o, 10, 0, 8);
    EXPECT_EQ(fits.status, 0);
}

} // namespace
