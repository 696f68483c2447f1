// Format and unit conversion of a record: the dispatch, unit scaling, the
// metric rounding, and that a failed conversion keeps the caller's outline.
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbpath.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// A closed BE contour: a square whose top side bulges as one cubic.
Record bulgedSquare(int unit, int format = RWB_FORMAT_BE)
{
    Record rec = newRecord();
    rwb_path_begin(rec.get());
    rwb_set_format(rec.get(), format);
    rwb_path_moveto(rec.get(), 100, 0);
    rwb_path_lineto(rec.get(), 600, 0);
    rwb_path_lineto(rec.get(), 600, 500);
    rwb_path_curveto(rec.get(), 450, 650, 250, 650, 100, 500);
    rwb_path_close(rec.get());
    rwb_path_end(rec.get());
    rwb_set_metrics(rec.get(), 7, 700, 100, 1000, 80);
    rwb_set_unit(rec.get(), unit);
    return rec;
}

// Everything of the outline a caller could see: points, metrics, unit,
// format, header and contour table.
std::string outlineDifference(const RwbCharacter *a, const RwbCharacter *b)
{
    if (rwb_compare(a, b, 1))
        return "points, metrics or format differ";
    if (a->unit != b->unit)
        return "unit " + std::to_string(a->unit) + " != " + std::to_string(b->unit);
    if (std::memcmp(a->header, b->header, RWB_HEADER_SIZE * sizeof(float)))
        return "header differs";
    const int words = 6 * rwbContourTotal(a->contours) + 2;
    if (rwbContourTotal(a->contours) != rwbContourTotal(b->contours)
        || std::memcmp(a->contours, b->contours, size_t(words) * sizeof(int16_t)))
        return "contour table differs";
    return "";
}

TEST(RwbConvert, SameFormatDoublesEveryCoordinateAndMetric)
{
    Record rec = bulgedSquare(1000);
    Record before(rwb_clone(rec.get()));
    ASSERT_EQ(rwb_convert(rec.get(), 2000, RWB_FORMAT_BE), 0);
    EXPECT_EQ(rec->unit, 2000);
    EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_BE);
    ASSERT_EQ(rec->pointCount, before->pointCount);
    for (int i = 0; i < rec->pointCount; ++i) {
        EXPECT_EQ(rec->types[i], before->types[i]);
        EXPECT_EQ(rec->x[i], 2 * before->x[i]) << i;
        EXPECT_EQ(rec->y[i], 2 * before->y[i]) << i;
    }
    EXPECT_EQ(rwb_get_width(rec.get()), 1400);
    EXPECT_EQ(rwb_get_lsb(rec.get()), 200);
    EXPECT_EQ(rwb_get_height(rec.get()), 2000);
    EXPECT_EQ(rwb_get_tsb(rec.get()), 160);
    EXPECT_EQ(rec->header[RWB_H_XMAX], 1200);
    EXPECT_EQ(rec->header[RWB_H_YMAX], 2 * before->header[RWB_H_YMAX]);
}

TEST(RwbConvert, UnsupportedPairsKeepTheRecord)
{
    struct Case {
        const char *name;
        int recordFormat, unit, target;
    };
    const Case cases[] = {
        {"bitmap record to BE", RWB_FORMAT_BITMAP, 1000, RWB_FORMAT_BE},
        {"BE to format 3", RWB_FORMAT_BE, 1000, 3},
        {"BE to format 0", RWB_FORMAT_BE, 1000, 0},
        {"QQ to bitmap", RWB_FORMAT_QQ, 2048, RWB_FORMAT_BITMAP},
        {"unset format to QQ", RWB_FORMAT_UNSET, 0, RWB_FORMAT_QQ},
    };
    for (const Case &c : cases) {
        Record rec = bulgedSquare(c.unit, c.recordFormat);
        Record before(rwb_clone(rec.get()));
        EXPECT_EQ(rwb_convert(rec.get(), 2000, c.target), RWB_BAD_CONVERSION) << c.name;
        EXPECT_EQ(rwb_get_status(rec.get()), RWB_BAD_CONVERSION) << c.name;
        EXPECT_EQ(outlineDifference(rec.get(), before.get()), "") << c.name;
    }
}

TEST(RwbConvert, NullRecordGives103Everywhere)
{
    const std::vector<std::pair<const char *, std::function<int()>>> calls = {
        {"rwb_convert", [] { return rwb_convert(nullptr, 1000, RWB_FORMAT_BE); }},
        {"rwb_zrtobe", [] { return rwb_zrtobe(nullptr, 1000); }},
        {"rwb_zrtobe_tol", [] { return rwb_zrtobe_tol(nullptr, 1000, 0, 1, 30, 15); }},
        {"rwb_zrtoqq", [] { return rwb_zrtoqq(nullptr); }},
        {"rwb_zrtobe_dyn", [] { return rwb_zrtobe_dyn(nullptr, 1000, 0, 1, 30, 15); }},
        {"rwb_betozr", [] { return rwb_betozr(nullptr, 1000); }},
        {"rwb_betoqq", [] { return rwb_betoqq(nullptr, 1000); }},
        {"rwb_qqtobe", [] { return rwb_qqtobe(nullptr, 1000); }},
        {"rwb_qqtozr", [] { return rwb_qqtozr(nullptr, 1000); }},
        {"rwb_detail_digitize", [] { return rwb_detail_digitize(nullptr); }},
    };
    for (const auto &call : calls)
        EXPECT_EQ(call.second(), RWB_NO_RECORD) << call.first;
}

// Header 8..11 in, header 8..11 out.
struct MetricCase {
    const char *name;
    float in[4];
    float out[4];
};

// Header 8..11 after rounding the given values.
std::vector<float> roundedMetrics(const float (&in)[4])
{
    float h[RWB_HEADER_SIZE] = {};
    std::memcpy(h + RWB_H_WIDTH, in, sizeof in);
    rwb_round_metrics(h);
    return {h + RWB_H_WIDTH, h + RWB_H_WIDTH + 4};
}

TEST(RwbConvert, MetricRoundingAddsUpToTheAdvance)
{
    const MetricCase cases[] = {
        {"whole values stay", {700, 100, 500, 100}, {700, 100, 500, 100}},
        // 101 + 500 + 101 against 701: all lost half a unit, the left
        // bearing gives it back.
        {"halves away from zero", {700.5f, 100.5f, 499.5f, 100.5f}, {701, 100, 500, 101}},
        // 100.4 + 500.4 + 100.4 rounds to 700 against an advance of 701:
        // the left bearing lost as much as the others and takes the unit.
        {"sum below the advance", {701.2f, 100.4f, 500.4f, 100.4f}, {701, 101, 500, 100}},
        // 100.6 + 500.6 + 100.6 rounds to 703 against 702: the left bearing
        // gained no more than the others and gives the unit back.
        {"sum above the advance", {701.8f, 100.6f, 500.6f, 100.6f}, {702, 100, 501, 101}},
        // Parts 60 units short of the advance: spread one by one.
        {"parts short of the advance", {1060, 100, 800, 100}, {1060, 120, 820, 120}},
        {"parts far from the advance", {5000, 10, 20, 30}, {5000, 10, 20, 4970}},
        {"right bearing has the largest loss", {701.2f, 100.1f, 500.2f, 100.45f}, {701, 100, 500, 101}},
        {"negative bearings", {-0.5f, -100.5f, 200.2f, -100.2f}, {-1, -101, 200, -100}},
    };
    for (const MetricCase &c : cases)
        EXPECT_EQ(roundedMetrics(c.in), std::vector<float>(c.out, c.out + 4)) << c.name;
}

// Values no conversion should produce, but a header may hold: the walk
// ends with whole parts that add up to a whole advance.
TEST(RwbConvert, MetricRoundingEndsOnValuesThatAreNotNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char *name;
        float in[4];
    } cases[] = {
        {"NaN advance", {nan, 10, 20, 30}},       {"infinite bearing", {700, inf, 500, 100}},
        {"all NaN", {nan, nan, nan, nan}},        {"huge advance", {3e38f, 0, 0, 0}},
        {"huge negative box", {0, 0, -3e38f, 0}}, {"float step above one", {1e9f, 3e8f, 4e8f, 3e8f}},
    };
    for (const auto &c : cases) {
        const std::vector<float> m = roundedMetrics(c.in);
        for (float v : m)
            EXPECT_TRUE(std::isfinite(v) && v == std::trunc(v)) << c.name << " " << v;
        EXPECT_EQ(double(m[1]) + double(m[2]) + double(m[3]), double(m[0])) << c.name;
    }
}

} // namespace
