// The shapes the construct back-end appends: their points by hand where the
// shape is small, their areas by formula where it is not.
#include "construct.h"
#include "hlrecordglyphs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kPi = 3.14159265358979;

// Its single contour has four points, so whatever a shape appends starts at index 4, the offset
// used throughout the tests below.
HlRecord emptyRecord(int format)
{
    // One contour already there, which no shape may change.
    return hlRecordOf(format, 1000, {12, 13, 13, 13}, {0, 10, 0, 0}, {0, 0, 10, 0});
}

ConstructParam shape(int s, float x1, float y1, float x2, float y2, int constrained = 0)
{
    ConstructParam p;
    // The defaults must come first, since they would overwrite the fields set below. The poly and
    // star counts keep their default values unless a test changes them afterwards.
    constructparam_defaults(&p);
    p.shape = s;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    p.constrained = constrained;
    return p;
}

// The area of the points from first on, cubic segments (a 14 after an
// on-curve point starts one) flattened finely.
double areaFrom(RwbCharacter *r, int first)
{
    const int n = rwb_get_point_count(r);
    const int16_t *t = rwb_get_types(r);
    const float *x = rwb_get_x(r), *y = rwb_get_y(r);
    std::vector<double> px, py;
    for (int i = first; i < n; ++i) {
        // The condition i > first ensures that x[i - 1], the segment's start, belongs to the shape
        // and not to the contour before it.
        if (t[i] == 14 && i + 1 < n && t[i + 1] == 14 && i + 2 < n && i > first) {
            // k starts at 1 because the segment's start point was already pushed, either as a
            // plain point or as the end of the previous cubic.
            for (int k = 1; k <= 64; ++k) {
                const double u = k / 64.0, v = 1 - u;
                px.push_back(v * v * v * x[i - 1] + 3 * v * v * u * x[i] + 3 * v * u * u * x[i + 1] + u * u * u * x[i + 2]);
                py.push_back(v * v * v * y[i - 1] + 3 * v * v * u * y[i] + 3 * v * u * u * y[i + 1] + u * u * u * y[i + 2]);
            }
            // Together with the loop's own ++i this passes both controls and the end point, which
            // k = 64 has already pushed.
            i += 2;
            continue;
        }
        px.push_back(x[i]);
        py.push_back(y[i]);
    }
    double a = 0;
    // Shoelace sum without a closing edge, so the contour must repeat its first point at the end.
    // Writing i + 1 < size also keeps an empty list from wrapping around. The sign depends on
    // direction, hence fabs below.
    for (size_t i = 0; i + 1 < px.size(); ++i)
        a += px[i] * py[i + 1] - px[i + 1] * py[i];
    return std::fabs(a) / 2;
}

} // namespace

TEST(Construct, SmallShapesPointByPoint)
{
    struct Case {
        const char *name;
        ConstructParam p;
        std::vector<std::pair<float, float>> points;
    };
    // Every outline ends on its first point, so four corners give five points. The constrained
    // square takes the longer side of the 200 by 100 drag. The triangle has its first corner 100
    // below the centre and the others at 100·cos 30° = 86.60254 and 100·sin 30° = 50.
    const Case cases[] = {
        {"rectangle", shape(2, 100, 100, 300, 200),
         {{100, 100}, {100, 200}, {300, 200}, {300, 100}, {100, 100}}},
        {"square", shape(2, 100, 100, 300, 200, 1),
         {{100, 100}, {100, 300}, {300, 300}, {300, 100}, {100, 100}}},
        {"polygon of 4", [] { ConstructParam p = shape(3, 0, 0, 100, 100); p.poly = 4; return p; }(),
         {{0, 100}, {100, 0}, {0, -100}, {-100, 0}, {0, 100}}},
        {"triangle to the lower left", shape(1, 0, 0, -100, -100),
         {{0, -100}, {-86.60254f, 50}, {86.60254f, 50}, {0, -100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HlRecord r = emptyRecord(RWB_FORMAT_ZR);
        ASSERT_EQ(rwb_construct(r.get(), &c.p), 0);
        // An ASSERT, because the reads below index up to this count.
        ASSERT_EQ(rwb_get_point_count(r.get()), 4 + int(c.points.size()));
        EXPECT_EQ(rwb_get_types(r.get())[4], 12);
        EXPECT_EQ(rwb_get_x(r.get())[1], 10); // the glyph's own points stay
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(rwb_get_x(r.get())[4 + i], c.points[i].first, 1e-3) << i;
            EXPECT_NEAR(rwb_get_y(r.get())[4 + i], c.points[i].second, 1e-3) << i;
        }
    }
}

TEST(Construct, AreasAsTheFormulasGive)
{
    struct Case {
        const char *name;
        int format;
        ConstructParam p;
        int points;
        double area;
        double tolerance; // relative
    };
    // The star count stays at its default, and the expected 11 points are 2·5 corners plus the
    // closing one. The area is ten triangles between radii 100 and 40, each ½·100·40·sin 36°,
    // about 11756 in total.
    ConstructParam star = shape(4, 0, 0, 40, 100);
    ConstructParam poly = shape(3, 0, 0, 100, 100);
    // Seven triangles of ½·100·100·sin(2π/7) give the 3.5 in the expected area, about 27364.
    poly.poly = 7;
    // The circle's radius is the length of the drag: from (50, 50) to (350, 450) is 300 by 400, so
    // 500.
    const Case cases[] = {
        {"BE circle", RWB_FORMAT_BE, shape(5, 50, 50, 350, 450), 13, kPi * 500 * 500, 0.001},
        {"ZR circle", RWB_FORMAT_ZR, shape(5, 0, 0, 300, 400), 13, 0, 0},
        {"BE ellipse", RWB_FORMAT_BE, shape(6, 0, 0, 300, 100), 25, kPi * 300 * 100, 0.002},
        {"BE ellipse taller than wide", RWB_FORMAT_BE, shape(6, 0, 0, 100, 300), 25, kPi * 300 * 100, 0.002},
        {"BE round ellipse", RWB_FORMAT_BE, shape(6, 0, 0, 200, 200), 25, kPi * 200 * 200, 0.002},
        {"star of 5", RWB_FORMAT_ZR, star, 11, 5 * 100 * 40 * std::sin(kPi / 5), 1e-5},
        {"polygon of 7", RWB_FORMAT_ZR, poly, 8, 3.5 * 100 * 100 * std::sin(2 * kPi / 7), 1e-5},
        {"QQ circle adds nothing", RWB_FORMAT_QQ, shape(5, 0, 0, 300, 400), 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HlRecord r = emptyRecord(c.format);
        ASSERT_EQ(rwb_construct(r.get(), &c.p), 0);
        ASSERT_EQ(rwb_get_point_count(r.get()), 4 + c.points);
        // An area of 0 means only the status and point count are checked, as for the ZR circle and
        // for QQ, where the call succeeds but appends nothing.
        if (c.area > 0)
            EXPECT_NEAR(areaFrom(r.get(), 4), c.area, c.area * c.tolerance);
    }
    // The two branches of the BE ellipse: from the top clockwise, or from the
    // right end counter-clockwise when the radii are equal or taller.
    HlRecord wide = emptyRecord(RWB_FORMAT_BE), round = emptyRecord(RWB_FORMAT_BE);
    const ConstructParam w = shape(6, 0, 0, 300, 100), e = shape(6, 0, 0, 200, 200);
    rwb_construct(wide.get(), &w);
    rwb_construct(round.get(), &e);
    EXPECT_EQ(rwb_get_x(wide.get())[4], 0);
    EXPECT_EQ(rwb_get_y(wide.get())[4], 100);
    EXPECT_EQ(rwb_get_x(round.get())[4], 200);
    EXPECT_EQ(rwb_get_y(round.get())[4], 0);
}

TEST(Construct, ShapesThatCannotBeMadeAppendNothing)
{
    struct Case {
        const char *name;
        int shape, poly, star, status;
    };
    // Each row gives the count its shape does not use a workable value (poly 4 or star 5), so a
    // 101 comes from the count under test.
    for (const Case &c : {Case{"polygon of 2", 3, 2, 5, 101}, Case{"polygon of 0", 3, 0, 5, 101},
                          Case{"star of 1", 4, 4, 1, 101}, Case{"star of -3", 4, 4, -3, 101},
                          Case{"star of 2", 4, 4, 2, 0}}) {
        SCOPED_TRACE(c.name);
        HlRecord r = emptyRecord(RWB_FORMAT_ZR);
        ConstructParam p = shape(c.shape, 0, 0, 50, 80);
        p.poly = c.poly;
        p.star = c.star;
        EXPECT_EQ(rwb_construct(r.get(), &p), c.status);
        // A star of 2 is still accepted and gives 4 + 2·2 + 1 = 9 points, while a refused shape
        // leaves the original 4.
        EXPECT_EQ(rwb_get_point_count(r.get()), c.status == 0 ? 4 + 2 * c.star + 1 : 4);
    }
    // An ordinary rectangle, so the 103 can only come from the null record.
    const ConstructParam p = shape(2, 0, 0, 1, 1);
    EXPECT_EQ(rwb_construct(nullptr, &p), 103);
}
