// Format and unit conversion of a record: the dispatch, unit scaling, the
// metric rounding, and that a failed conversion keeps the caller's outline.
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbkernels.h"
#include "rwbpath.h"

#include <algorithm>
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

// A QQ contour as TrueType draws it: a square whose top is one quadratic
// arc and whose left side holds two off-curve points in a row.
Record quadraticGlyph(int unit)
{
    Record rec = newRecord();
    rwb_path_begin(rec.get());
    rwb_set_format(rec.get(), RWB_FORMAT_QQ);
    rwb_path_moveto(rec.get(), 100, 0);
    rwb_path_lineto(rec.get(), 600, 0);
    rwb_path_lineto(rec.get(), 600, 500);
    rwb_path_offcurve(rec.get(), 350, 750);
    rwb_path_lineto(rec.get(), 100, 500);
    rwb_path_offcurve(rec.get(), 50, 350);
    rwb_path_offcurve(rec.get(), 50, 150);
    rwb_path_close(rec.get());
    rwb_path_end(rec.get());
    rwb_set_metrics(rec.get(), 9, 700, 50, 1000, 0);
    rwb_set_unit(rec.get(), unit);
    return rec;
}

bool allFinite(const RwbCharacter *rec)
{
    for (int i = 0; i < rec->pointCount; ++i)
        if (!std::isfinite(rec->x[i]) || !std::isfinite(rec->y[i]))
            return false;
    return true;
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

// QQ to BE puts the outline back where it was and keeps its metrics; the
// unit comes from the record, or from the call when the record has none.
TEST(RwbConvert, QuadraticToCubicKeepsPlaceMetricsAndUnit)
{
    struct Case {
        const char *name;
        int recordUnit, newUnit, unitAfter;
        float factor; // coordinates after / before
    };
    const Case cases[] = {
        {"same unit", 2048, 2048, 2048, 1},
        {"new unit 0 keeps the record's", 2048, 0, 2048, 1},
        {"no unit, new unit 0", 0, 0, 0, 1},
        {"no unit, new unit 1000", 0, 1000, 0, 1},
        {"unit 1000 to 2000", 1000, 2000, 2000, 2},
        {"unit beyond 16 bits", 40000, 40000, 40000, 1},
    };
    for (const Case &c : cases) {
        Record rec = quadraticGlyph(c.recordUnit);
        ASSERT_EQ(rwb_convert(rec.get(), c.newUnit, RWB_FORMAT_BE), 0) << c.name;
        EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_BE) << c.name;
        EXPECT_EQ(rec->unit, c.unitAfter) << c.name;
        EXPECT_TRUE(allFinite(rec.get())) << c.name;
        const float *h = rec->header;
        EXPECT_EQ(h[RWB_H_XMIN], 50 * c.factor) << c.name;
        EXPECT_EQ(h[RWB_H_XMAX], 600 * c.factor) << c.name;
        EXPECT_EQ(rwb_get_lsb(rec.get()), 50 * c.factor) << c.name;
        EXPECT_EQ(rwb_get_width(rec.get()), 700 * c.factor) << c.name;
        EXPECT_EQ(h[RWB_H_LSB] + h[RWB_H_XSIZE] + h[RWB_H_RSB], h[RWB_H_WIDTH]) << c.name;
        // The arc's end points stay on the curve; the off-curve point of
        // the top arc becomes two controls two thirds of the way to it.
        int controls = 0;
        for (int i = 0; i < rec->pointCount; ++i)
            controls += rec->types[i] == RWB_CURVE;
        EXPECT_EQ(controls, 6) << c.name;
        bool topControl = false;
        for (int i = 0; i < rec->pointCount; ++i)
            topControl |= rec->types[i] == RWB_CURVE && std::abs(rec->x[i] - 433.3333f * c.factor) < 0.01f
                && std::abs(rec->y[i] - 666.6667f * c.factor) < 0.01f;
        EXPECT_TRUE(topControl) << c.name;
    }
}

// The record's left bearing need not be its left edge: the distance
// between them survives QQ to BE.
TEST(RwbConvert, QuadraticToCubicKeepsTheOrigin)
{
    Record rec = quadraticGlyph(1000);
    rwb_set_metrics(rec.get(), 9, 700, 30, 1000, 0);
    ASSERT_EQ(rwb_qqtobe(rec.get(), 1000), 0);
    EXPECT_EQ(rwb_get_lsb(rec.get()), 30);
    EXPECT_EQ(rec->header[RWB_H_LSB], 30);
    EXPECT_EQ(rec->header[RWB_H_XMIN], 50);
    EXPECT_EQ(rec->header[RWB_H_LSB] + rec->header[RWB_H_XSIZE] + rec->header[RWB_H_RSB], 700);
}

// A BE record without contours becomes an empty ZR record.
TEST(RwbConvert, CubicWithoutContoursBecomesEmptyZr)
{
    struct Case {
        const char *name;
        std::vector<OutlinePoint> points;
    };
    const Case cases[] = {
        {"no points", {}},
        {"points but no contour table", {{RWB_FIRST, 0, 0}, {RWB_CORNER, 100, 0}, {RWB_CORNER, 0, 0}}},
    };
    for (const Case &c : cases) {
        Record rec = newRecord();
        rwb_set_format(rec.get(), RWB_FORMAT_BE);
        putPoints(rec.get(), c.points);
        putContourTable(rec.get(), {});
        EXPECT_EQ(rwb_convert(rec.get(), 1000, RWB_FORMAT_ZR), 0) << c.name;
        EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_ZR) << c.name;
        EXPECT_EQ(rec->pointCount, 0) << c.name;
        EXPECT_GE(rec->pointCapacity, RWB_INITIAL_POINTS) << c.name;
    }
}

// A quarter circle as one cubic between two corners gets five curve points:
// at t = 0.12 and 0.88 near the corners, where the tangent has turned by 30
// and 60 degrees (t about 0.329 and 0.671), and at 0.5 between those.
TEST(RwbConvert, QuarterCircleGetsFiveCurvePoints)
{
    const float r = 1000, k = 0.5523f * r;
    Record rec = newRecord();
    rwb_path_begin(rec.get());
    rwb_set_format(rec.get(), RWB_FORMAT_BE);
    rwb_path_moveto(rec.get(), r, 0);
    rwb_path_curveto(rec.get(), r, k, k, r, 0, r);
    rwb_path_lineto(rec.get(), 0, 0);
    rwb_path_close(rec.get());
    rwb_path_end(rec.get());
    rwb_set_metrics(rec.get(), 1, 1000, 0, 1000, 0);
    const float cx[4] = {r, r, k, 0}, cy[4] = {0, k, r, r};
    ASSERT_EQ(rwb_convert(rec.get(), 1000, RWB_FORMAT_ZR), 0);
    std::vector<float> angles;
    int corners = 0;
    for (int i = 0; i < rec->pointCount; ++i) {
        if (rec->types[i] == RWB_CURVE) {
            angles.push_back(std::atan2(rec->y[i], rec->x[i]));
            EXPECT_NEAR(std::hypot(rec->x[i], rec->y[i]), r, 1.0f) << i;
        } else {
            corners += rec->types[i] == RWB_CORNER;
        }
    }
    std::sort(angles.begin(), angles.end());
    const float expected[] = {0.12f, 0.329f, 0.5f, 0.671f, 0.88f};
    ASSERT_EQ(angles.size(), std::size(expected));
    for (size_t j = 0; j < angles.size(); ++j) {
        float px = 0, py = 0;
        const int first = 1;
        bezpoint(cx, cy, &first, &expected[j], &px, &py);
        EXPECT_NEAR(angles[j], std::atan2(py, px), 0.01f) << "t = " << expected[j];
    }
    EXPECT_EQ(corners, 3);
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
