// The rounding back-end over outline records: ZR rounded in
// place, BE and QQ through a ZR copy with untouched contours kept, other
// formats refused.
#include "roundingdrivers.h"

#include "kyvcorrfixtures.h"
#include "rwbcharacter.h"
#include "rwbheader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RecordDeleter {
    void operator()(RwbCharacter *r) const { rwb_delete(&r); }
};
using Record = std::unique_ptr<RwbCharacter, RecordDeleter>;

Record record(int format, const std::vector<int16_t> &types, const std::vector<float> &x,
              const std::vector<float> &y)
{
    Record r(rwb_new());
    rwb_set_points(r.get(), int(types.size()), types.data(), x.data(), y.data());
    rwb_set_format(r.get(), format);
    rwb_update_header(r.get(), 0, 1);
    return r;
}

Record squareRecord(int format)
{
    return record(format, {12, 13, 13, 13, 13}, {0, 1000, 1000, 0, 0}, {0, 0, 1000, 1000, 0});
}

// An on-curve point at (x, y); a quadratic arc of a 90 degree corner has
// its control point on the corner itself.
bool hasPoint(const RwbCharacter *r, float x, float y)
{
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        if (r->types[i] != 14 && std::fabs(r->x[i] - x) < 0.01f && std::fabs(r->y[i] - y) < 0.01f)
            return true;
    return false;
}

TEST(RoundingBackEnd, FormatsAndRefusals)
{
    const RoundingParam p;
    struct Case {
        int format;
        int status;
        const char *out;
    } cases[] = {
        {RWB_FORMAT_ZR, 0, ""},
        {RWB_FORMAT_BE, 0, ""},
        {RWB_FORMAT_QQ, 0, ""},
        {RWB_FORMAT_BITMAP, 1, "Rounding: Up to now only ZR/BE Format supported.\n"},
        {RWB_FORMAT_UNSET, 1, "Rounding: Up to now only ZR/BE Format supported.\n"},
    };
    for (const Case &c : cases) {
        Record r = squareRecord(c.format);
        testing::internal::CaptureStdout();
        EXPECT_EQ(rwb_rounding(r.get(), nullptr, &p), c.status) << c.format;
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.status != 0)
            EXPECT_EQ(out, c.out) << c.format;
        EXPECT_EQ(rwb_kxytype(r.get()), c.format);
        const float *h = rwb_get_header(r.get());
        EXPECT_EQ(int(h[RWB_H_POINT_COUNT]), rwb_get_point_count(r.get()));
        if (c.status == 0) {
            // The corners are gone, the box stays.
            for (auto [x, y] : {std::pair{0.f, 0.f}, {1000.f, 0.f}, {1000.f, 1000.f}, {0.f, 1000.f}})
                EXPECT_FALSE(hasPoint(r.get(), x, y)) << c.format << " " << x << "," << y;
            EXPECT_NEAR(h[RWB_H_XMIN], 0, 0.5f) << c.format;
            EXPECT_NEAR(h[RWB_H_XMAX], 1000, 0.5f) << c.format;
            EXPECT_NEAR(h[RWB_H_YMAX], 1000, 0.5f) << c.format;
        } else {
            EXPECT_EQ(rwb_get_point_count(r.get()), 5);
        }
    }
    // BE: four straight sides between on-curve points and one cubic for
    // each corner, its end points on the tangent points of the arc; the
    // contour starts where the rounded one does, on the arc of its start.
    Record be = squareRecord(RWB_FORMAT_BE);
    ASSERT_EQ(rwb_rounding(be.get(), nullptr, &p), 0);
    ASSERT_EQ(rwb_get_point_count(be.get()), 17);
    const std::vector<int16_t> want = {12, 14, 14, 13, 13, 14, 14, 13, 13, 14, 14, 13, 13, 14, 14, 13, 13};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(be->types[i], want[size_t(i)]) << i;
    EXPECT_NEAR(be->y[0], 122.22f, 0.01f);
    EXPECT_NEAR(be->x[3], 122.22f, 0.01f);
    EXPECT_NEAR(be->x[4], 877.78f, 0.01f);
    // ZR: the square's 21 points of the kernel.
    Record zr = squareRecord(RWB_FORMAT_ZR);
    ASSERT_EQ(rwb_rounding(zr.get(), nullptr, &p), 0);
    EXPECT_EQ(rwb_get_point_count(zr.get()), 21);
}

TEST(RoundingBackEnd, UntouchedBeContoursComeBackAsTheyWere)
{
    // A BE circle of four smooth quarter arcs has no corner: it comes back
    // point for point, its smooth points as corners; the square beside it is
    // rounded.
    const float k = 552.28f;
    std::vector<int16_t> types = {12, 14, 14, 15, 14, 14, 15, 14, 14, 15, 14, 14, 15};
    std::vector<float> x = {1000, 1000, k, 0, -k, -1000, -1000, -1000, -k, 0, k, 1000, 1000};
    std::vector<float> y = {0, k, 1000, 1000, 1000, k, 0, -k, -1000, -1000, -1000, -k, 0};
    for (auto [px, py] : {std::pair{2000.f, -500.f}, {3000.f, -500.f}, {3000.f, 500.f},
                          {2000.f, 500.f}, {2000.f, -500.f}}) {
        types.push_back(types.size() == 13 ? 12 : 13);
        x.push_back(px);
        y.push_back(py);
    }
    Record r = record(RWB_FORMAT_BE, types, x, y);
    const RoundingParam p;
    ASSERT_EQ(rwb_rounding(r.get(), nullptr, &p), 0);
    const int n = rwb_get_point_count(r.get());
    ASSERT_GT(n, 18);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(r->x[i], x[size_t(i)]) << i;
        EXPECT_EQ(r->y[i], y[size_t(i)]) << i;
        EXPECT_EQ(r->types[i], i == 0 ? 12 : types[size_t(i)] == 15 ? 13 : types[size_t(i)]) << i;
    }
    EXPECT_FALSE(hasPoint(r.get(), 3000, 500));
    EXPECT_EQ(r->types[13], 12);
}

TEST(RoundingBackEnd, UnchangedCurvesOfARoundedContourComeBack)
{
    // A BE D: its two stem corners are rounded, its bowl of two cubics
    // joins the straight edges smoothly and comes back point for point.
    const std::vector<int16_t> types = {12, 13, 15, 14, 14, 15, 14, 14, 15, 13};
    const std::vector<float> x = {0, 0, 300, 600, 700, 700, 700, 600, 300, 0};
    const std::vector<float> y = {0, 1000, 1000, 1000, 800, 500, 200, 0, 0, 0};
    Record r = record(RWB_FORMAT_BE, types, x, y);
    const RoundingParam p;
    ASSERT_EQ(rwb_rounding(r.get(), nullptr, &p), 0);
    EXPECT_FALSE(hasPoint(r.get(), 0, 1000));
    EXPECT_FALSE(hasPoint(r.get(), 0, 0));
    // The bowl: on-curve (300, 1000), controls, (700, 500), controls,
    // (300, 0), in a row.
    int at = -1;
    for (int i = 0; i < rwb_get_point_count(r.get()); ++i)
        if (r->x[i] == 300 && r->y[i] == 1000)
            at = i;
    ASSERT_GE(at, 0);
    ASSERT_LE(at + 6, rwb_get_point_count(r.get()) - 1);
    for (int k = 0; k <= 6; ++k) {
        EXPECT_EQ(r->x[at + k], x[size_t(2 + k)]) << k;
        EXPECT_EQ(r->y[at + k], y[size_t(2 + k)]) << k;
        EXPECT_EQ(r->types[at + k] == 14, types[size_t(2 + k)] == 14) << k;
    }
}

} // namespace
