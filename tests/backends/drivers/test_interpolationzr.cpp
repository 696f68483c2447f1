// Preparing two ZR outlines for interpolation: points at one place merged,
// curve runs given their extremes, contours restarted at a corner, the
// points moved into drawing coordinates, then matched point for point.
#include "interpolationfixtures.h"

#include "interpolationdrivers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One closed ZR contour of the given points (the first repeated at the
// end with the last type) in a record with that left side bearing.
RecordPtr zrContour(const std::vector<std::tuple<int16_t, float, float>> &points, int16_t closing,
                    double lsb)
{
    Points p;
    for (const auto &[t, x, y] : points)
        p.add(t, x, y);
    p.add(closing, std::get<1>(points[0]), std::get<2>(points[0]));
    RecordPtr r = newRecord();
    rwb_set_points(r.get(), p.count(), p.types.data(), p.x.data(), p.y.data());
    rwb_set_format(r.get(), RWB_FORMAT_ZR);
    rwb_set_number_and_widths(r.get(), 1, 300, lsb);
    return r;
}

RecordPtr square(float x0, float size, double lsb, int startCorner = 0)
{
    std::vector<std::pair<float, float>> corners = {
        {x0, 0}, {x0 + size, 0}, {x0 + size, size}, {x0, size}};
    std::vector<std::tuple<int16_t, float, float>> points;
    for (int i = 0; i < 4; ++i) {
        const auto &[x, y] = corners[size_t((startCorner + i) % 4)];
        points.emplace_back(i == 0 ? 12 : 13, x, y);
    }
    return zrContour(points, 13, lsb);
}

// Curve points at 45, 135, 225 and 315 degrees of a circle about (cx, 0).
RecordPtr diamondCircle(float cx, float r, double lsb)
{
    std::vector<std::tuple<int16_t, float, float>> points;
    for (int i = 0; i < 4; ++i) {
        const double a = M_PI / 4 + M_PI / 2 * i;
        points.emplace_back(i == 0 ? 12 : 14, float(cx + r * std::cos(a)), float(r * std::sin(a)));
    }
    return zrContour(points, 14, lsb);
}

float minX(const RwbCharacter *r)
{
    float m = r->x[0];
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        m = std::min(m, r->x[i]);
    return m;
}

float maxX(const RwbCharacter *r)
{
    float m = r->x[0];
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        m = std::max(m, r->x[i]);
    return m;
}

TEST(InterpolationZr, PreparationGivesItsFigures)
{
    const double kCircleLeft = 100 + 20 - (200 - 100 * std::sqrt(0.5));
    struct Case {
        const char *name;
        RecordPtr a, b;
        int points;          // of each prepared record
        float xmin, xmax;    // of A's points, in drawing coordinates
        float startX, startY; // where both contours start
        float within = 1e-3f;
    } cases[] = {
        // The x minimum goes to 0 and the bearing is added: 50..150 with a
        // bearing of 20 is drawn at 20..120.
        {"equal squares", square(50, 100, 20), square(50, 100, 20), 5, 20, 120, 20, 0},
        // The second square starts at its top right corner: its contour is
        // turned to start where the first one does.
        {"start corner", square(50, 100, 20), square(50, 100, 20, 2), 5, 20, 120, 20, 0},
        // A bearing below the box and a negative one.
        {"bearing 0", square(-40, 80, 0), square(-40, 80, 0), 5, 0, 80, 0, 0},
        {"bearing -15", square(300, 60, -15), square(300, 60, -15), 5, -15, 45, -15, 0},
        // Two corners at one place are one corner (tolerance 0).
        {"doubled corner",
         zrContour({{12, 50, 0}, {13, 150, 0}, {13, 150, 0}, {13, 150, 100}, {13, 50, 100}}, 13, 20),
         square(50, 100, 20), 5, 20, 120, 20, 0},
        // Curve points at the diagonals only: the runs turn by a quarter
        // between neighbours, so points go in on the arcs until no step
        // turns by more than 0.71 rad (two in each quarter),
        // and the contour starts at the first reversal of travel, its top.
        // The leftmost point is the circle's, left of the points' box; the
        // arcs through the given points run within about a unit of the
        // circle.
        {"circle", diamondCircle(200, 100, 20), diamondCircle(200, 100, 20), 13, float(kCircleLeft),
         float(kCircleLeft + 200), float(kCircleLeft + 100), 100, 1.5f},
    };
    for (Case &c : cases) {
        const double width = rwb_get_width(c.a.get());
        testing::internal::CaptureStdout();
        const int answer = rwb_interpol_prepare(c.a.get(), c.b.get());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(answer, 0) << c.name << ": " << out;
        EXPECT_EQ(rwb_interpol_compatible(c.a.get(), c.b.get()), 1) << c.name;
        for (RwbCharacter *r : {c.a.get(), c.b.get()}) {
            ASSERT_EQ(rwb_get_point_count(r), c.points) << c.name;
            EXPECT_NEAR(minX(r), c.xmin, c.within) << c.name;
            EXPECT_NEAR(maxX(r), c.xmax, c.within) << c.name;
            EXPECT_NEAR(r->x[0], c.startX, c.within) << c.name;
            EXPECT_NEAR(r->y[0], c.startY, c.within) << c.name;
            EXPECT_EQ(r->types[0], 12) << c.name;
            const int n = rwb_get_point_count(r);
            EXPECT_EQ(r->x[n - 1], r->x[0]) << c.name << ": closed";
            EXPECT_EQ(r->y[n - 1], r->y[0]) << c.name << ": closed";
            // The header says what the points are: its box is theirs, and the
            // bearing is the box's left edge, so the outline is drawn where
            // it was; the advance width stays.
            EXPECT_EQ(rwb_get_xmin(r), minX(r)) << c.name;
            EXPECT_FLOAT_EQ(float(rwb_get_lsb(r)), minX(r)) << c.name;
            EXPECT_EQ(rwb_get_width(r), width) << c.name;
            EXPECT_EQ(r->header[RWB_H_POINT_COUNT], float(n)) << c.name;
        }
    }
}

TEST(InterpolationZr, PreparedSourcesBlendWhereTheyAreDrawn)
{
    // A blend of the prepared sources lands where the blend of the sources
    // as they came lands: the preparation moves the points, not the outline.
    struct Case {
        const char *name;
        float x0, size;
        double lsb;
    } cases[] = {{"box right of its bearing", 50, 100, 20}, {"box left of it", -70, 40, 35}};
    for (const Case &c : cases) {
        RecordPtr a = square(c.x0, c.size, c.lsb), b = square(c.x0 + 10, c.size + 30, c.lsb + 5);
        RecordPtr pa(rwb_clone(a.get()), [](RwbCharacter *p) { rwb_delete(&p); });
        RecordPtr pb(rwb_clone(b.get()), [](RwbCharacter *p) { rwb_delete(&p); });
        testing::internal::CaptureStdout();
        ASSERT_EQ(rwb_interpol_prepare(pa.get(), pb.get()), 0) << c.name;
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(rwb_interpol_compatible(a.get(), b.get()), 1) << c.name;
        for (unsigned mode : {0u, 3u}) {
            RecordPtr t1 = square(500, 10, 30), t2 = square(500, 10, 30);
            const float fx = 0.25f, fy = 0.75f, dx = 3, dy = -4;
            ASSERT_EQ(rwb_interpolate(t1.get(), a.get(), b.get(), &fx, &fy, &dx, &dy, &mode), 0);
            ASSERT_EQ(rwb_interpolate(t2.get(), pa.get(), pb.get(), &fx, &fy, &dx, &dy, &mode), 0);
            ASSERT_EQ(rwb_get_point_count(t1.get()), rwb_get_point_count(t2.get()));
            for (int i = 0; i < rwb_get_point_count(t1.get()); ++i) {
                EXPECT_NEAR(t1->x[i], t2->x[i], 1e-3) << c.name << " mode " << mode << " point " << i;
                EXPECT_NEAR(t1->y[i], t2->y[i], 1e-3) << c.name << " mode " << mode << " point " << i;
            }
        }
    }
}

} // namespace
