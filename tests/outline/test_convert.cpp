// Format and unit conversion of a record: the dispatch, unit scaling, the
// metric rounding, and that a failed conversion keeps the caller's outline.
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbkernels.h"
#include "rwbpath.h"
#include "rwbselect.h"
#include "zovalloc.h"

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
// format, header, contour table and selection.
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
    if (!a->selection != !b->selection
        || (a->selection
            && std::memcmp(a->selection, b->selection, size_t(rwb_selection_count(a)) * sizeof(int32_t))))
        return "selection differs";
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

// A ZR "D": a start and a corner on the stem, five curve points around a
// half circle of radius 350 (times scale), and the closing corner.
Record zrHalfDisc(int unit, float scale = 1)
{
    std::vector<OutlinePoint> points = {{RWB_FIRST, 100, 0}, {RWB_CORNER, 100, 700}};
    for (int deg = 60; deg >= -60; deg -= 30) {
        const float a = float(deg) * 3.14159265f / 180;
        points.push_back({RWB_CURVE, 100 + 350 * std::cos(a), 350 + 350 * std::sin(a)});
    }
    points.push_back({RWB_CORNER, 100, 0});
    for (OutlinePoint &p : points) {
        p.x *= scale;
        p.y *= scale;
    }
    Record rec = newRecord();
    rwb_set_format(rec.get(), RWB_FORMAT_ZR);
    rwb_set_metrics(rec.get(), 4, 600 * scale, 100 * scale, 1000 * scale, 0);
    rwb_set_points(rec.get(), int(points.size()), nullptr, nullptr, nullptr);
    putPoints(rec.get(), points);
    rwb_set_points(rec.get(), int(points.size()), rec->types, rec->x, rec->y);
    rwb_set_unit(rec.get(), unit);
    return rec;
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

// Units around a ZR conversion: a record without one converts at the
// unit asked for (or the body's for 0) and stores none; no coordinate is
// divided by a unit of 0.
TEST(RwbConvert, ZrUnitsWithoutDivisionByZero)
{
    struct Case {
        const char *name;
        int recordUnit, newUnit, format, unitAfter;
        float xmax; // the half disc reaches x = 450
    };
    const Case cases[] = {
        {"no unit, new unit 1000 to BE", 0, 1000, RWB_FORMAT_BE, 0, 450},
        {"no unit, new unit 0 to BE", 0, 0, RWB_FORMAT_BE, 0, 450},
        {"no unit, new unit 0 to QQ", 0, 0, RWB_FORMAT_QQ, 0, 450},
        {"unit 1000, new unit 0 to QQ", 1000, 0, RWB_FORMAT_QQ, 1000, 450},
        {"unit 1000 to 2000 and BE", 1000, 2000, RWB_FORMAT_BE, 2000, 900},
    };
    for (const Case &c : cases) {
        Record rec = zrHalfDisc(c.recordUnit);
        ASSERT_EQ(rwb_convert(rec.get(), c.newUnit, c.format), 0) << c.name;
        EXPECT_EQ(rwb_kxytype(rec.get()), c.format) << c.name;
        EXPECT_EQ(rec->unit, c.unitAfter) << c.name;
        EXPECT_TRUE(allFinite(rec.get())) << c.name;
        EXPECT_NEAR(rec->header[RWB_H_XMAX], c.xmax, c.xmax / 100) << c.name;
    }
    // The record converter called directly with unit 0.
    Record rec = zrHalfDisc(0);
    ASSERT_EQ(rwb_zrtobe(rec.get(), 0), 0);
    EXPECT_TRUE(allFinite(rec.get()));
    EXPECT_NEAR(rec->header[RWB_H_XMAX], 450, 4.5);
}

TEST(RwbConvert, ZrToCubicRoundsTheMetricsAtTheBody)
{
    Record rec = zrHalfDisc(15000, 15);
    rwb_set_metrics(rec.get(), 4, 9000.4, 1500.3, 15000, 0);
    ASSERT_EQ(rwb_convert(rec.get(), 15000, RWB_FORMAT_BE), 0);
    const float *h = rec->header;
    for (int k = RWB_H_WIDTH; k <= RWB_H_RSB; ++k)
        EXPECT_EQ(h[k], std::trunc(h[k])) << "header " << k;
    EXPECT_EQ(h[RWB_H_LSB] + h[RWB_H_XSIZE] + h[RWB_H_RSB], h[RWB_H_WIDTH]);
    EXPECT_EQ(rwb_get_width(rec.get()), h[RWB_H_WIDTH]);
    EXPECT_EQ(rwb_get_lsb(rec.get()), h[RWB_H_LSB]);
}

TEST(RwbConvert, ZrToQuadraticLiesOnTheGrid)
{
    for (int unit : {1000, 2048}) {
        Record rec = zrHalfDisc(unit);
        testing::internal::CaptureStdout();
        ASSERT_EQ(rwb_convert(rec.get(), unit, RWB_FORMAT_QQ), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("rwb_zrtobe_dyn: body " + std::to_string(unit) + " targetgrid " + std::to_string(unit), 0), 0u)
            << out;
        EXPECT_EQ(out.find("qqtyp is noe 2"), std::string::npos);
        ASSERT_GE(rec->pointCount, 5);
        EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_QQ);
        for (int i = 0; i < rec->pointCount; ++i) {
            EXPECT_EQ(rec->x[i], std::trunc(rec->x[i])) << unit << " point " << i;
            EXPECT_EQ(rec->y[i], std::trunc(rec->y[i])) << unit << " point " << i;
        }
    }
}

TEST(RwbConvert, NegativeEpsFitsQuadraticsInModeTwo)
{
    Record rec = zrHalfDisc(1000);
    testing::internal::CaptureStdout();
    ASSERT_EQ(rwb_zrtobe_dyn(rec.get(), 0, 0, 1, 30, -15), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "rwb_zrtobe_dyn: body 1000 targetgrid 0 eps -15.000000 factor 15.000000 tol 30.000000 tdo "
              "1.000000\nqqtyp is noe 2\n");
    EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_QQ);
    // Whole numbers on the grid of 15000, so fifteenths in the record.
    for (int i = 0; i < rec->pointCount; ++i)
        EXPECT_NEAR(rec->x[i] * 15, std::round(rec->x[i] * 15), 1e-3) << i;
}

TEST(RwbConvert, EmptyZrBecomesEmptyQuadratic)
{
    Record rec = newRecord();
    rwb_set_format(rec.get(), RWB_FORMAT_ZR);
    rwb_set_unit(rec.get(), 1000);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rwb_convert(rec.get(), 1000, RWB_FORMAT_QQ), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_QQ);
    EXPECT_EQ(rec->pointCount, 0);
}

TEST(RwbConvert, DigitizingCornersGivesStraightSegments)
{
    Record rec = newRecord();
    rwb_set_format(rec.get(), RWB_FORMAT_ZR);
    const std::vector<OutlinePoint> square = closedSquare(100, 50, 400);
    putPoints(rec.get(), square);
    rwb_set_metrics(rec.get(), 1, 600, 100, 1000, 0);
    rwb_set_points(rec.get(), rec->pointCount, rec->types, rec->x, rec->y);
    ASSERT_EQ(rwb_detail_digitize(rec.get()), 0);
    EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_BE);
    ASSERT_EQ(rec->pointCount, int(square.size()));
    for (size_t i = 0; i < square.size(); ++i) {
        EXPECT_EQ(rec->types[i], square[i].type) << i;
        EXPECT_EQ(rec->x[i], square[i].x) << i;
        EXPECT_EQ(rec->y[i], square[i].y) << i;
    }
    EXPECT_EQ(rwb_get_lsb(rec.get()), 100);
}

// A closed circle of twelve curve points: the cubics through the biarcs
// stay on it.
TEST(RwbConvert, DigitizingCurvePointsFollowsTheirBiarcs)
{
    std::vector<OutlinePoint> circle;
    for (int k = 0; k <= 12; ++k) {
        const float a = float(k % 12) * 3.14159265f / 6;
        circle.push_back({int16_t(k ? RWB_CURVE : RWB_FIRST), 500 + 400 * std::cos(a), 500 + 400 * std::sin(a)});
    }
    Record rec = newRecord();
    rwb_set_format(rec.get(), RWB_FORMAT_ZR);
    putPoints(rec.get(), circle);
    rwb_set_metrics(rec.get(), 1, 1000, 100, 1000, 0);
    rwb_set_points(rec.get(), rec->pointCount, rec->types, rec->x, rec->y);
    ASSERT_EQ(rwb_detail_digitize(rec.get()), 0);
    EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_BE);
    // Two cubics per biarc: 12 x 2 segments of three points, and the start.
    EXPECT_EQ(rec->pointCount, 12 * 2 * 3 + 1);
    for (int i = 0; i < rec->pointCount; ++i) {
        if (rec->types[i] == RWB_CURVE)
            continue;
        EXPECT_NEAR(std::hypot(rec->x[i] - 500, rec->y[i] - 500), 400, 0.5) << i;
    }
    // Points along each cubic, not only its ends, lie on the circle.
    for (int i = 1; i + 3 <= rec->pointCount; i += 3) {
        const float t = 0.5f;
        float px = 0, py = 0;
        bezpoint(rec->x, rec->y, &i, &t, &px, &py);
        EXPECT_NEAR(std::hypot(px - 500, py - 500), 400, 0.5) << i;
    }
}

Record recordOf(int format, const std::vector<OutlinePoint> &points, int number = 2, float width = 1000,
                float lsb = 50)
{
    Record rec = newRecord();
    rwb_set_format(rec.get(), format);
    putPoints(rec.get(), points);
    rwb_set_metrics(rec.get(), number, width, lsb, 1000, 0);
    rwb_set_points(rec.get(), rec->pointCount, rec->types, rec->x, rec->y);
    rwb_set_unit(rec.get(), 1000);
    return rec;
}

// A record whose conversion fails is handed back as it came.
TEST(RwbConvert, FailedConversionKeepsTheRecord)
{
    // A quarter circle of 120 curve points bending one way is one piece of
    // more samples than the arc fitting takes.
    std::vector<OutlinePoint> arc = {{RWB_FIRST, 0, 0}, {RWB_CORNER, 1000, 0}};
    for (int k = 1; k <= 120; ++k) {
        const float a = float(k) / 121 * 3.14159265f / 2;
        arc.push_back({RWB_CURVE, 1000 * std::cos(a), 1000 * std::sin(a)});
    }
    arc.push_back({RWB_CORNER, 0, 1000});
    arc.push_back({RWB_CORNER, 0, 0});
    Record zr = recordOf(RWB_FORMAT_ZR, arc, 3, 1100, 0);
    rwb_set_selection_mode(zr.get(), RWB_SELECT_POINTS);
    rwb_selection(zr.get(), RWB_SELECTION_ALL);
    // A BE polygon of 3001 points needs ten times its points in QQ.
    std::vector<OutlinePoint> polygon;
    for (int k = 0; k < 3000; ++k) {
        const float a = float(k) / 3000 * 6.2831853f;
        polygon.push_back({int16_t(k ? RWB_CORNER : RWB_FIRST), 500 + 400 * std::cos(a), 500 + 400 * std::sin(a)});
    }
    polygon.push_back({RWB_CORNER, 900, 500});
    Record be = recordOf(RWB_FORMAT_BE, polygon, 5, 1000, 100);
    ASSERT_EQ(be->pointCapacity, RWB_INITIAL_POINTS);
    // A QQ contour of 12000 control points in a row has 36001 cubic points,
    // more than its record holds; its closing corner has turned smooth by
    // the time the kernel finds that out.
    std::vector<OutlinePoint> wavy = {{RWB_FIRST, 0, 0}};
    for (int k = 1; k <= 12000; ++k)
        wavy.push_back({RWB_CURVE, float(k), float(k % 2 ? 40 : -40)});
    wavy.push_back({RWB_CORNER, 0, 0});
    Record qq = recordOf(RWB_FORMAT_QQ, wavy, 7, 12000, 0);
    ASSERT_EQ(qq->pointCapacity, RWB_INITIAL_POINTS);

    struct Case {
        const char *name;
        RwbCharacter *rec;
        std::function<int(RwbCharacter *)> convert;
        int status;
    };
    const Case cases[] = {
        {"ZR to BE, piece of too many samples", zr.get(), [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_BE); },
         RWB_KERNEL_FULL},
        {"rwb_zrtobe_tol itself", zr.get(), [](RwbCharacter *r) { return rwb_zrtobe_tol(r, 1000, 0, 1, 30, 15); },
         RWB_KERNEL_FULL},
        {"ZR to QQ, piece of too many samples", zr.get(), [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_QQ); },
         RWB_KERNEL_FULL},
        {"BE to QQ, 3001 points in 30000", be.get(), [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_QQ); },
         RWB_POINT_CAPACITY},
        {"QQ to BE, 36001 points in 30000", qq.get(), [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_BE); },
         RWB_KERNEL_FULL},
        {"QQ to BE with the contour ranges only", qq.get(),
         [](RwbCharacter *r) {
             rwb_change_flags(r, RWB_RANGES_ONLY, 1);
             const int status = rwb_qqtobe(r, 1000);
             rwb_change_flags(r, RWB_RANGES_ONLY, 0);
             return status;
         },
         RWB_KERNEL_FULL},
        {"BE to format 3", be.get(), [](RwbCharacter *r) { return rwb_convert(r, 1000, 3); }, RWB_BAD_CONVERSION},
    };
    for (const Case &c : cases) {
        Record before(rwb_clone(c.rec));
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.convert(c.rec), c.status) << c.name;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rwb_get_status(c.rec), c.status) << c.name;
        EXPECT_EQ(outlineDifference(c.rec, before.get()), "") << c.name;
    }
}

// Converting from a source record leaves what copying it and converting
// the copy leaves, whatever the copy held before: fresh or holding another
// glyph's cubic form with a selection; at equal and other units, with and
// without the analysis; and on failure the copy of the source.
TEST(RwbConvert, QuadraticToCubicFromASourceIsItsCopyConverted)
{
    const int16_t S = RWB_FIRST, N = RWB_CORNER, C = RWB_CURVE;
    std::vector<OutlinePoint> wavy = {{S, 0, 0}};
    for (int k = 1; k <= 12000; ++k)
        wavy.push_back({C, float(k), float(k % 2 ? 40 : -40)});
    wavy.push_back({N, 0, 0});
    Record selected = quadraticGlyph(1000);
    rwb_set_selection_mode(selected.get(), RWB_SELECT_POINTS);
    rwb_selection(selected.get(), RWB_SELECTION_ALL);
    struct Source {
        const char *name;
        Record rec;
    };
    Source sources[] = {
        {"a glyph of straight sides, an arc and two controls in a row", quadraticGlyph(1000)},
        {"the same with every point selected", std::move(selected)},
        {"a contour starting off the curve",
         recordOf(RWB_FORMAT_QQ, {{S, 0, 0}, {C, 200, 0}, {C, 200, 200}, {C, 0, 200}, {C, 0, 0}})},
        {"an open contour and a closed one",
         recordOf(RWB_FORMAT_QQ, {{S, 0, 0}, {C, 100, 200}, {N, 200, 0}, {S, 300, 0}, {N, 400, 0}, {N, 300, 0}})},
        {"a single point", recordOf(RWB_FORMAT_QQ, {{S, 10, 20}})},
        {"no points", recordOf(RWB_FORMAT_QQ, {})},
        {"more cubic points than the copy holds", recordOf(RWB_FORMAT_QQ, wavy, 7, 12000, 0)},
    };
    // Another glyph's cubic copy, selection and all.
    Record held = quadraticGlyph(2048);
    rwb_set_selection_mode(held.get(), RWB_SELECT_POINTS);
    rwb_selection(held.get(), RWB_SELECTION_ALL);
    ASSERT_EQ(rwb_qqtobe(held.get(), 2048), 0);
    for (const Source &source : sources) {
        const Record before(rwb_clone(source.rec.get()));
        for (const bool fresh : {true, false})
            for (const int unit : {1000, 2048})
                for (const int rangesOnly : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << source.name << (fresh ? ", fresh copy" : ", used copy")
                                                    << ", unit " << unit << ", ranges only " << rangesOnly);
                    Record copied(fresh ? rwb_new() : rwb_clone(held.get())),
                        converted(fresh ? rwb_new() : rwb_clone(held.get()));
                    ASSERT_EQ(rwb_copy(copied.get(), source.rec.get()), 0);
                    rwb_change_flags(copied.get(), RWB_RANGES_ONLY, rangesOnly);
                    const int status = rwb_qqtobe(copied.get(), unit);
                    EXPECT_EQ(rwb_qqtobe_from(converted.get(), source.rec.get(), unit, rangesOnly), status);
                    EXPECT_EQ(converted->status, copied->status);
                    EXPECT_EQ(converted->flags, copied->flags);
                    EXPECT_EQ(converted->pointCapacity, copied->pointCapacity);
                    EXPECT_EQ(outlineDifference(converted.get(), copied.get()), "");
                    EXPECT_EQ(outlineDifference(source.rec.get(), before.get()), "");
                }
    }
    EXPECT_EQ(rwb_qqtobe_from(nullptr, sources[0].rec.get(), 1000, 0), RWB_NO_RECORD);
}

// Every allocation of a conversion failing in turn: status 100 (or a
// kernel's own status) and the record as it came, until the conversion
// has all it needs. BE to ZR and BE to QQ of a small glyph allocate
// nothing that can fail this way.
TEST(RwbConvert, OutOfMemoryKeepsTheRecord)
{
    struct Case {
        const char *name;
        std::function<Record()> make;
        std::function<int(RwbCharacter *)> convert;
        bool allocates = true;
    };
    const Case cases[] = {
        {"ZR to BE",
         [] {
             Record rec = zrHalfDisc(1000);
             rwb_set_selection_mode(rec.get(), RWB_SELECT_POINTS);
             rwb_selection(rec.get(), RWB_SELECTION_ALL);
             return rec;
         },
         [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_BE); }},
        {"ZR to QQ", [] { return zrHalfDisc(1000); }, [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_QQ); }},
        {"BE to ZR", [] { return bulgedSquare(1000); }, [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_ZR); }, false},
        {"BE to QQ", [] { return bulgedSquare(1000); }, [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_QQ); }, false},
        {"QQ to BE", [] { return quadraticGlyph(1000); }, [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_BE); }},
        {"QQ to ZR", [] { return quadraticGlyph(1000); }, [](RwbCharacter *r) { return rwb_convert(r, 1000, RWB_FORMAT_ZR); }},
        {"digitizing", [] { return zrHalfDisc(1000); }, [](RwbCharacter *r) { return rwb_detail_digitize(r); }},
    };
    for (const Case &c : cases) {
        int failures = 0;
        for (int allowed = 0; allowed < 100; ++allowed) {
            Record rec = c.make();
            Record before(rwb_clone(rec.get()));
            testing::internal::CaptureStdout();
            zovSetAllocFailAfter(allowed);
            const int status = c.convert(rec.get());
            zovSetAllocFailAfter(-1);
            testing::internal::GetCapturedStdout();
            if (status == RWB_OK)
                break;
            ++failures;
            EXPECT_TRUE(status == RWB_NO_MEMORY || status == RWB_KERNEL_FULL) << c.name << " " << allowed << ": " << status;
            EXPECT_EQ(outlineDifference(rec.get(), before.get()), "") << c.name << " " << allowed;
        }
        EXPECT_EQ(failures > 0, c.allocates) << c.name;
        EXPECT_LT(failures, 100) << c.name;
    }
}

// Points of one contour for each source format: a curve as the format
// writes it between a start and a corner.
std::vector<OutlinePoint> curveContour(int format, float x0, float y0, float size, bool closed)
{
    std::vector<OutlinePoint> p = {{RWB_FIRST, x0, y0}, {RWB_CORNER, x0 + size, y0}};
    if (format == RWB_FORMAT_QQ) {
        p.push_back({RWB_CURVE, x0 + size, y0 + size});
    } else {
        p.push_back({RWB_CURVE, x0 + size, y0 + size / 2});
        p.push_back({RWB_CURVE, x0 + size / 2, y0 + size});
    }
    p.push_back({RWB_CORNER, x0, y0 + size});
    if (closed)
        p.push_back({RWB_CORNER, x0, y0});
    return p;
}

// Bad input to every conversion: a status, the record kept when it fails,
// never a crash, a hang or a coordinate that is not a number.
TEST(RwbConvert, BadInputGivesAStatus)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        std::function<std::vector<OutlinePoint>(int format)> points;
    };
    const Case cases[] = {
        {"empty record", [](int) { return std::vector<OutlinePoint>(); }},
        {"single point", [](int) { return std::vector<OutlinePoint>{{RWB_FIRST, 10, 10}}; }},
        {"open contour", [](int f) { return curveContour(f, 0, 0, 500, false); }},
        {"coincident points", [](int f) { return curveContour(f, 40, 40, 0, true); }},
        {"NaN coordinate",
         [nan](int f) {
             std::vector<OutlinePoint> p = curveContour(f, 0, 0, 500, true);
             p[1].x = nan;
             return p;
         }},
        // 30 round contours of 1000 points: a few curves in ZR and BE,
        // every other point off the curve in QQ.
        {"full point capacity",
         [](int f) {
             std::vector<OutlinePoint> p;
             for (int c = 0; c < 30; ++c)
                 for (int k = 0; k < 1000; ++k) {
                     const float a = float(k % 999) / 999 * 6.2831853f;
                     const bool off = f == RWB_FORMAT_QQ ? k % 2 == 1
                                                         : k % 100 == 50 || (f == RWB_FORMAT_BE && k % 100 == 51);
                     p.push_back({int16_t(k == 0 ? RWB_FIRST : off && k < 999 ? RWB_CURVE : RWB_CORNER),
                                  float(c % 6) * 1000 + 400 * std::cos(a), float(c / 6) * 1000 + 400 * std::sin(a)});
                 }
             return p;
         }},
    };
    const int formats[] = {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ};
    const int allowed[] = {RWB_OK, RWB_KERNEL_FULL, RWB_NO_MEMORY, RWB_BAD_ARGUMENT, RWB_POINT_CAPACITY};
    for (const Case &c : cases)
        for (int from : formats)
            for (int to : formats) {
                if (from == to)
                    continue;
                const std::string name = std::string(c.name) + " " + std::to_string(from) + " to " + std::to_string(to);
                Record rec = recordOf(from, c.points(from));
                Record before(rwb_clone(rec.get()));
                testing::internal::CaptureStdout();
                const int status = rwb_convert(rec.get(), 1000, to);
                testing::internal::GetCapturedStdout();
                EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), status), std::end(allowed))
                    << name << ": " << status;
                EXPECT_EQ(rwb_get_status(rec.get()), status) << name;
                if (status) {
                    EXPECT_EQ(outlineDifference(rec.get(), before.get()), "") << name;
                } else {
                    EXPECT_EQ(rwb_kxytype(rec.get()), to) << name;
                    EXPECT_TRUE(allFinite(rec.get())) << name;
                }
                if (std::string(c.name) == "NaN coordinate")
                    EXPECT_EQ(status, RWB_BAD_ARGUMENT) << name;
            }
}

// An open contour ends where it ends, also at a control point: its cubic
// form never curves back to the start. Each contour is settled on its own.
TEST(RwbConvert, QuadraticOpenContourKeepsItsEnd)
{
    const int16_t S = RWB_FIRST, N = RWB_CORNER, C = RWB_CURVE, T = RWB_TANGENT;
    const float third = 200.0f / 3, twoThirds = 400.0f / 3;
    struct Case {
        const char *name;
        std::vector<OutlinePoint> qq, be;
    };
    const Case cases[] = {
        {"open, ending at a control point",
         {{S, 0, 0}, {N, 100, 0}, {C, 200, 100}},
         {{S, 0, 0}, {N, 100, 0}, {N, 200, 100}}},
        {"open, ending on the curve",
         {{S, 0, 0}, {C, 100, 100}, {N, 200, 0}},
         {{S, 0, 0}, {C, third, third}, {C, twoThirds, third}, {T, 200, 0}}},
        {"open contour before a closed one",
         {{S, 0, 0}, {N, 100, 0}, {C, 200, 100}, {S, 300, 0}, {N, 400, 0}, {C, 400, 100}, {N, 300, 0}},
         {{S, 0, 0}, {N, 100, 0}, {N, 200, 100},
          {S, 300, 0}, {N, 400, 0}, {C, 400, twoThirds / 2}, {C, 300 + twoThirds / 2, twoThirds / 2}, {T, 300, 0}}},
    };
    for (const Case &c : cases) {
        Record rec = recordOf(RWB_FORMAT_QQ, c.qq);
        ASSERT_EQ(rwb_qqtobe(rec.get(), 1000), 0) << c.name;
        ASSERT_EQ(rec->pointCount, int(c.be.size())) << c.name;
        for (int i = 0; i < rec->pointCount; ++i) {
            const OutlinePoint &e = c.be[size_t(i)];
            EXPECT_EQ(rec->types[i], e.type) << c.name << " " << i;
            EXPECT_NEAR(rec->x[i], e.x, 1e-3) << c.name << " " << i;
            EXPECT_NEAR(rec->y[i], e.y, 1e-3) << c.name << " " << i;
        }
    }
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

namespace {

struct Cubic {
    float x0, y0, x1, y1, x2, y2, x3, y3;
    auto key() const { return std::vector<long>{lround(x0 * 1000), lround(y0 * 1000), lround(x1 * 1000), lround(y1 * 1000), lround(x2 * 1000), lround(y2 * 1000), lround(x3 * 1000), lround(y3 * 1000)}; }
};

// The pieces of a BE outline, lines as cubics with their controls on the
// ends, sorted: two outlines of the same curves from different starts give
// the same list.
std::vector<std::vector<long>> cubicPieces(const RwbCharacter *rec)
{
    std::vector<std::vector<long>> pieces;
    for (int i = 0; i + 1 < rec->pointCount; ++i) {
        if (rec->types[i + 1] == RWB_FIRST)
            continue;
        if (rec->types[i] == RWB_CURVE)
            continue;
        const int16_t *t = rec->types;
        if (t[i + 1] == RWB_CURVE && i + 3 < rec->pointCount) {
            pieces.push_back(Cubic{rec->x[i], rec->y[i], rec->x[i + 1], rec->y[i + 1], rec->x[i + 2], rec->y[i + 2],
                                   rec->x[i + 3], rec->y[i + 3]}
                                 .key());
        } else {
            pieces.push_back(
                Cubic{rec->x[i], rec->y[i], rec->x[i], rec->y[i], rec->x[i + 1], rec->y[i + 1], rec->x[i + 1], rec->y[i + 1]}
                    .key());
        }
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

// The signed area of a BE outline, its cubics sampled finely.
double sampledArea(const RwbCharacter *rec)
{
    double area = 0;
    const auto add = [&area](double x0, double y0, double x1, double y1) { area += (x0 * y1 - x1 * y0) / 2; };
    for (int i = 0; i + 1 < rec->pointCount; ++i) {
        const int16_t *t = rec->types;
        if (t[i + 1] == RWB_FIRST || t[i] == RWB_CURVE)
            continue;
        if (t[i + 1] != RWB_CURVE || i + 3 >= rec->pointCount) {
            add(rec->x[i], rec->y[i], rec->x[i + 1], rec->y[i + 1]);
            continue;
        }
        const float *x = rec->x + i, *y = rec->y + i;
        double px = x[0], py = y[0];
        for (int k = 1; k <= 64; ++k) {
            const double u = k / 64.0, v = 1 - u;
            const double qx = v * v * v * x[0] + 3 * v * v * u * x[1] + 3 * v * u * u * x[2] + u * u * u * x[3];
            const double qy = v * v * v * y[0] + 3 * v * v * u * y[1] + 3 * v * u * u * y[2] + u * u * u * y[3];
            add(px, py, qx, qy);
            px = qx;
            py = qy;
        }
    }
    return area;
}

} // namespace

// A TrueType contour may start at an off-curve point; the record keeps the
// file's order and marks the case by a control point as the closing repeat.
// Its cubic form has the curves of the same contour started on the curve.
TEST(RwbConvert, QuadraticContourStartingOffTheCurve)
{
    const int16_t S = RWB_FIRST, N = RWB_CORNER, C = RWB_CURVE;
    struct Case {
        const char *name;
        std::vector<OutlinePoint> offStart, onStart; // the same contour from two starts
    };
    const Case cases[] = {
        {"counter-clockwise, on-curve point before the start",
         {{S, 0, 0}, {N, 100, 0}, {C, 200, 0}, {N, 200, 100}, {C, 200, 200}, {N, 100, 200}, {C, 0, 200}, {N, 0, 100}, {C, 0, 0}},
         {{S, 100, 0}, {C, 200, 0}, {N, 200, 100}, {C, 200, 200}, {N, 100, 200}, {C, 0, 200}, {N, 0, 100}, {C, 0, 0}, {N, 100, 0}}},
        {"clockwise, on-curve point before the start",
         {{S, 0, 0}, {N, 0, 100}, {C, 0, 200}, {N, 100, 200}, {C, 200, 200}, {N, 200, 100}, {C, 200, 0}, {N, 100, 0}, {C, 0, 0}},
         {{S, 0, 100}, {C, 0, 200}, {N, 100, 200}, {C, 200, 200}, {N, 200, 100}, {C, 200, 0}, {N, 100, 0}, {C, 0, 0}, {N, 0, 100}}},
        {"off-curve points only, the start implied between the last and the first",
         {{S, 0, 0}, {C, 200, 0}, {C, 200, 200}, {C, 0, 200}, {C, 0, 0}},
         {{S, 0, 100}, {C, 0, 0}, {C, 200, 0}, {C, 200, 200}, {C, 0, 200}, {N, 0, 100}}},
        {"off-curve start between off-curve points, a straight side after them",
         {{S, 50, 0}, {C, 200, 0}, {N, 200, 200}, {N, 0, 200}, {C, 0, 0}, {C, 50, 0}},
         {{S, 200, 200}, {N, 0, 200}, {C, 0, 0}, {C, 50, 0}, {C, 200, 0}, {N, 200, 200}}},
    };
    for (const Case &c : cases) {
        std::vector<std::vector<long>> converted[2];
        double area[2] = {0, 0};
        int k = 0;
        for (const auto *points : {&c.offStart, &c.onStart}) {
            Record rec = newRecord();
            rwb_set_format(rec.get(), RWB_FORMAT_QQ);
            ASSERT_EQ(rwb_set_points(rec.get(), 0, nullptr, nullptr, nullptr), 0);
            std::vector<int16_t> t;
            std::vector<float> x, y;
            for (const OutlinePoint &p : *points) {
                t.push_back(p.type);
                x.push_back(p.x);
                y.push_back(p.y);
            }
            ASSERT_EQ(rwb_set_points(rec.get(), int(t.size()), t.data(), x.data(), y.data()), 0) << c.name;
            Record round = newRecord();
            rwb_copy(round.get(), rec.get());
            ASSERT_EQ(rwb_qqtobe(rec.get(), 1000), 0) << c.name;
            converted[k] = cubicPieces(rec.get());
            // Through ZR and back the contour keeps its ink.
            ASSERT_EQ(rwb_convert(round.get(), 1000, RWB_FORMAT_ZR), 0) << c.name;
            ASSERT_EQ(rwb_convert(round.get(), 1000, RWB_FORMAT_BE), 0) << c.name;
            area[k] = sampledArea(round.get());
            ++k;
        }
        EXPECT_EQ(converted[0], converted[1]) << c.name;
        EXPECT_NEAR(area[0], area[1], std::abs(area[1]) * 0.01) << c.name;
    }
}
