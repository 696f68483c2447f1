/*
 * Checks how ZR outlines, made of corners and runs of curve points, turn into conic arcs and from
 * there into cubic BE curves. ZrToConic holds the input, header, contour table, work arrays and
 * output of one conversion: its constructor prepares them, run() converts, and outTypes() and
 * toBe() read the result, so run() has to come first. The first two tests feed conictocubic and
 * rwb_cntobe by hand; the later ones go through ZrToConic and look at point types, closeness to a
 * circle, cut positions, limits and damaged runs.
 */
#include "curvesamples.h"
#include "outlinerecords.h"
#include "pointarrayfixture.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbzrtoconic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A ZR outline through the conic-arc form, with every array the
// conversion needs.
struct ZrToConic {
    PointArrays zr;
    std::vector<float> header = std::vector<float>(100, 0);
    std::vector<int16_t> table = std::vector<int16_t>(602);
    std::vector<float> o, tx, ty, h, ex, ey;
    // count and status start at -9, a value no test expects, so a conversion that leaves them
    // unset shows up. outTypes() and toBe() take count as a length and therefore need a finished
    // run().
    int capacity, count = -9, status = -9, mode = 2;
    float scale = 1, eps = 0.5f;
    std::vector<int16_t> types;
    std::vector<float> x, y;

    ZrToConic(const PointArrays &p, int cap)
        : zr(p), capacity(cap), types(size_t(cap)), x(size_t(cap)), y(size_t(cap))
    {
        const int n = zr.count(), words = int(table.size());
        // zrtoconic takes no separate point count: it gets the header and the contour table that
        // fkhzr_ fills from the points, so both must describe the same points as zr.
        header[RWB_H_POINT_COUNT] = float(n);
        int st = 0;
        fkhzr_(zr.types.data(), zr.x.data(), zr.y.data(), &n, table.data(), &words, &st);
        for (auto *v : {&o, &tx, &ty, &h, &ex, &ey})
            v->assign(size_t(n + 2), 0);
    }
    int run()
    {
        zrtoconic(header.data(), table.data(), &scale, zr.types.data(), zr.x.data(), zr.y.data(),
                  types.data(), x.data(), y.data(), &capacity, &count, o.data(), tx.data(), ty.data(),
                  h.data(), ex.data(), ey.data(), &eps, &mode, &status);
        return status;
    }
    std::vector<int16_t> outTypes() const { return {types.begin(), types.begin() + count}; }
    // The conic form through rwb_cntobe, in a record.
    Record toBe() const
    {
        Record rec = newRecord();
        rwb_set_flags(rec.get(), RWB_FORMAT_ZR);
        rwb_set_points(rec.get(), count, types.data(), x.data(), y.data());
        rwb_cntobe(rec.get());
        return rec;
    }
};

// The largest distance of a BE record's curve from the circle.
float offCircle(RwbCharacter *rec, float r)
{
    float worst = 0;
    for (const Sample &s : sampleOutline(rec->types, rec->x, rec->y, rec->pointCount, false, 32))
        worst = std::max(worst, std::fabs(std::hypot(s.x, s.y) - r));
    return worst;
}

bool hasOnCurvePoint(const ZrToConic &k, float px, float py)
{
    // Types 13 and 14 are passed over because neither lies on the curve: 13 is an arc's control
    // point, and a 14 entry carries the shoulder in x instead of a position.
    for (int i = 0; i < k.count; ++i)
        if (k.types[size_t(i)] != 13 && k.types[size_t(i)] != 14
            && std::fabs(k.x[size_t(i)] - px) < 1e-3f && std::fabs(k.y[size_t(i)] - py) < 1e-3f)
            return true;
    return false;
}

} // namespace

// The cubic controls sit k = 4/3 s of the way from each end towards the
// conic's control point.
TEST(ConicToCubic, ShoulderWeights)
{
    // The arc runs from (0, 0) to (100, 100) with its control point at (100, 0); entry 2 holds the
    // shoulder. For 0.5, k is 2/3 and the cubic controls become (66.67, 0) and (100, 33.33). For 0
    // they fall on the two ends, which leaves the straight chord.
    struct Case {
        float shoulder, k;
    } cases[] = {{0.5f, 2.0f / 3}, {0.41421356f, 0.55228475f}, {0.25f, 1.0f / 3}, {0, 0}};
    for (const Case &c : cases) {
        float x[4] = {0, 100, c.shoulder, 100}, y[4] = {0, 0, 0, 100};
        conictocubic(nullptr, x, y, 1);
        EXPECT_NEAR(x[1], 100 * c.k, 1e-3) << c.shoulder;
        EXPECT_NEAR(y[1], 0, 1e-3) << c.shoulder;
        EXPECT_NEAR(x[2], 100, 1e-3) << c.shoulder;
        EXPECT_NEAR(y[2], 100 - 100 * c.k, 1e-3) << c.shoulder;
        EXPECT_EQ(x[3], 100);
    }
}

TEST(ConicToBe, TypesAndStrayPoints)
{
    // An on-curve 15 becomes 13, and the 13, 14 pair of a complete arc becomes two cubic controls
    // of type 14. A point that fits neither pattern is reported but keeps its type and place, so
    // the point count stays the same.
    struct Case {
        const char *name;
        std::vector<int16_t> types, be;
        std::string printed;
    } cases[] = {
        {"arc between on-curve points", {12, 13, 14, 15}, {12, 14, 14, 13}, ""},
        {"straight pieces", {12, 15, 15, 15}, {12, 13, 13, 13}, ""},
        {"stray type", {12, 15, 11, 15}, {12, 13, 11, 13},
         "[ERROR] rwb_cntobe() : unexpected point type 11 at index 2."},
        {"control point without its end", {12, 15, 13, 14}, {12, 13, 13, 14},
         "[ERROR] rwb_cntobe() : unexpected point type 13 at index 2."
         "[ERROR] rwb_cntobe() : unexpected point type 14 at index 3."},
        {"control point first", {13, 14, 15}, {13, 14, 13},
         "[ERROR] rwb_cntobe() : unexpected point type 13 at index 0."
         "[ERROR] rwb_cntobe() : unexpected point type 14 at index 1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = newRecord();
        rwb_set_flags(rec.get(), RWB_FORMAT_ZR);
        const std::vector<float> x = {0, 100, 0.5f, 100}, y = {0, 0, 0, 100};
        rwb_set_points(rec.get(), int(c.types.size()), c.types.data(), x.data(), y.data());
        // Stray points do not change the return value, which stays 0; the text on standard output
        // is the one sign of them, with no line break between messages.
        testing::internal::CaptureStdout();
        EXPECT_EQ(rwb_cntobe(rec.get()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(std::vector<int16_t>(rec->types, rec->types + rec->pointCount), c.be);
        EXPECT_EQ(rwb_kxytype(rec.get()), RWB_FORMAT_BE);
    }
    EXPECT_EQ(rwb_cntobe(nullptr), 103);
}

TEST(ZrToConic, ContoursOfCornersAndRuns)
{
    // The numbers differ between the two forms: in the ZR input 13 is a corner and 14 a curve
    // point, while in the conic form 15 ends a line or an arc. A run that does not bend gives line
    // ends instead of arcs.
    struct Case {
        const char *name;
        PointArrays zr;
        std::vector<int16_t> conic;
    } cases[] = {
        {"corners only", PointArrays().square(0, 0, 100), {12, 15, 15, 15, 15}},
        {"lone curve point ending an open contour is a corner",
         PointArrays().add(12, 0, 0).add(13, 100, 0).add(13, 100, 100).add(14, 0, 100),
         {12, 15, 15, 15}},
        {"run along a straight line",
         PointArrays().add(12, 0, 0).add(14, 100, 0).add(14, 200, 0).add(13, 300, 0),
         {12, 15, 15, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZrToConic k(c.zr, 64);
        ASSERT_EQ(k.run(), 0);
        EXPECT_EQ(k.outTypes(), c.conic);
        EXPECT_EQ(k.x[size_t(k.count - 1)], c.zr.x.back());
        EXPECT_EQ(k.y[size_t(k.count - 1)], c.zr.y.back());
    }
    for (int n : {0, 1}) {
        PointArrays one;
        if (n)
            one.add(12, 5, 5);
        ZrToConic k(one, 8);
        EXPECT_EQ(k.run(), 0);
        EXPECT_EQ(k.count, 0);
        EXPECT_EQ(rwbContourTotal(k.table.data()), 0);
    }
}

// Whole circles of curve points come back as arcs that follow the circle.
TEST(ZrToConic, CircleFollowsThroughBe)
{
    struct Case {
        int points;
        float r, scale, eps;
    } cases[] = {{8, 1000, 1, 0.5f}, {12, 1000, 1, 2}, {16, 300, 2, 0.5f}, {7, 5000, 0.5f, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points");
        ZrToConic k(circle(c.r, c.points), 200);
        // The scale is applied to the output, so the result is measured against r * scale: radius
        // 300 at scale 2 must stay within 6 of a circle of radius 600.
        k.scale = c.scale;
        k.eps = c.eps;
        ASSERT_EQ(k.run(), 0);
        const std::vector<int16_t> types = k.outTypes();
        EXPECT_GE(std::count(types.begin(), types.end(), 13), 4);
        Record be = k.toBe();
        ASSERT_EQ(rwb_kxytype(be.get()), RWB_FORMAT_BE);
        // The ZR spline is not a true circle: a fraction of the radius.
        EXPECT_LT(offCircle(be.get(), c.r * c.scale), c.r * c.scale * 0.01f);
    }
}

// An S-shaped run is cut where its turning changes and where y turns back:
// on-curve points at the inflection and at both extrema.
TEST(ZrToConic, SBendIsCutAtTheInflection)
{
    PointArrays zr;
    // One sine period: up to (50, 100), through (100, 0), down to (150, -100) and back to (200,
    // 0).
    for (int k = 0; k <= 8; ++k)
        zr.add(k == 0 ? 12 : k == 8 ? 13 : 14, float(25 * k), float(100 * std::sin(kPi * k / 4)));
    ZrToConic k(zr, 200);
    ASSERT_EQ(k.run(), 0);
    EXPECT_TRUE(hasOnCurvePoint(k, 100, zr.y[4]));
    EXPECT_TRUE(hasOnCurvePoint(k, 50, 100));
    EXPECT_TRUE(hasOnCurvePoint(k, 150, -100));
    // Every arc turns one way: its control point lies on the side of the
    // hump it belongs to.
    for (int i = 1; i + 2 < k.count; ++i) {
        if (k.types[size_t(i)] != 13)
            continue;
        // An arc takes four entries: start at i - 1, control point at i, shoulder at i + 1 and end
        // at i + 2. Left of x = 100 the curve bulges upwards, so the control point must lie above
        // the middle of the chord; to the right it must not.
        const float midx = (k.x[size_t(i - 1)] + k.x[size_t(i + 2)]) / 2;
        EXPECT_EQ(k.y[size_t(i)] > (k.y[size_t(i - 1)] + k.y[size_t(i + 2)]) / 2, midx < 100) << i;
    }
}

TEST(ZrToConic, FullOutputAndLongPieces)
{
    ZrToConic all(circle(1000, 8), 200);
    ASSERT_EQ(all.run(), 0);
    for (int capacity = 0; capacity < all.count; ++capacity) {
        ZrToConic k(circle(1000, 8), capacity);
        EXPECT_EQ(k.run(), 17) << capacity;
        EXPECT_LE(k.count, capacity);
    }
    // A run inside one quadrant has no extremum: 102 segments make 511
    // samples, 103 one too many.
    struct Case {
        int segments, status;
    } cases[] = {{102, 0}, {103, 17}};
    for (const Case &c : cases) {
        // With room for 2000 output points, status 17 comes from the length of the run here and
        // not from a full output as in the loop above.
        ZrToConic k(arc(0, 0, 10000, 2, 88, c.segments, 12, 13), 2000);
        EXPECT_EQ(k.run(), c.status) << c.segments;
    }
}

// Broken runs convert without reading or writing outside the arrays; the
// contour still ends at its last point.
TEST(ZrToConic, DegenerateRuns)
{
    for (const NamedPoints &c : degenerateZrRuns()) {
        SCOPED_TRACE(c.name);
        ZrToConic k(c.points, 64);
        EXPECT_EQ(k.run(), 0);
        ASSERT_GT(k.count, 0);
        EXPECT_LE(k.count, 64);
        EXPECT_EQ(k.types[0], 12);
        EXPECT_EQ(k.types[size_t(k.count - 1)], 15);
    }
}
