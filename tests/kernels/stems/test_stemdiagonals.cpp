// Diagonal stems between slanted straight edges, through whole recognition
// runs on small outlines: which edge pairs become kind 5 stems and with what
// width.
#include "stemdiagonals.h"
#include "stemengine.h"
#include "stemfixture.h"
#include "stemlistbuild.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Found {
    int status = -1;
    std::vector<double> widths;
    std::vector<std::array<int, 4>> points;
};

Found recognise(const StemOutline &o, int16_t mode = 0)
{
    StemRecords r(o.n());
    EXPECT_EQ(r.status, 0);
    setUp(r, o);
    const float zones[4] = {};
    Found f;
    f.status = stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones);
    for (int s = 0; s < r.list.stemCount; ++s)
        if (r.list.kind[s] == 5) {
            f.widths.push_back(r.list.width[s]);
            f.points.push_back({r.list.p[0][s], r.list.p[1][s], r.list.p[2][s], r.list.p[3][s]});
        }
    return f;
}

using Corners = std::vector<std::pair<float, float>>;

// A slanted bar, clockwise (y up) as outer contours run: its left edge from
// (0, 0) to (dx, h), its right edge dx + w back to w.
Corners bar(float dx, float h, float w, float topShift = 0)
{
    return {{0, 0}, {dx, h}, {dx + w + topShift, h}, {w, 0}};
}

} // namespace

TEST(StemDiagonals, PairsOfSlantedEdges)
{
    const double barWidth = 200 * 700 / std::hypot(400.0, 700.0);
    struct Case {
        const char *name;
        std::vector<Corners> contours;
        int stems;
        double width;
    } cases[] = {
        {"a slanted bar", {bar(400, 700, 200)}, 1, barWidth},
        {"edges 46 degrees apart", {{{0, 0}, {400, 700}, {600, 700}, {800, 0}}}, 0, 0},
        {"edges under 250 units", {bar(100, 175, 50)}, 0, 0},
        {"a contour across the gap", {bar(400, 700, 200), {{280, 330}, {280, 370}, {320, 370}, {320, 330}}}, 0, 0},
        {"a counter between two strokes", {{{0, 0}, {400, 700}, {1400, 700}, {1000, 0}},
                                            {{300, 100}, {1000, 100}, {1050, 200}, {350, 200}}}, 0, 0},
        {"two outer bars side by side", {bar(400, 700, 200), {{1000, 0}, {1400, 700}, {1600, 700}, {1200, 0}}}, 2,
         barWidth},
    };
    for (const Case &c : cases) {
        StemOutline o;
        int word = 0;
        for (const Corners &k : c.contours)
            o.polygon(k, word++ == 0 ? 0 : (c.contours.size() > 1 && std::string(c.name) == "two outer bars side by side" ? 0 : 1));
        const Found f = recognise(o);
        EXPECT_EQ(f.status, 0) << c.name;
        ASSERT_EQ(int(f.widths.size()), c.stems) << c.name;
        for (double w : f.widths)
            EXPECT_NEAR(w, c.width, 0.5) << c.name;
    }
}

TEST(StemDiagonals, EdgesKeepOneRoleAndMirroredContours)
{
    // A W-like zigzag: three strokes whose middle edges each serve two stems.
    StemOutline o;
    o.polygon({{0, 700}, {200, 700}, {400, 100}, {600, 700}, {800, 700}, {500, 0}, {300, 0}});
    StemRecords r(o.n());
    setUp(r, o);
    int16_t mode = 0;
    const float zones[4] = {};
    ASSERT_EQ(stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones), 0);
    const StemRowList rows = stemtab2_rows(&r.w2);
    ASSERT_GE(r.w2.count5, 1);
    // Each segment serves as first edge or as second, never as both.
    for (int i = 0; i < r.w2.count5; ++i)
        for (int j = 0; j < r.w2.count5; ++j)
            EXPECT_FALSE(rows.p[0][i] == rows.p[2][j] && rows.p[1][i] == rows.p[3][j]) << i << " " << j;

    // With contour flag 8 the indices are reported mirrored in the contour.
    std::vector<std::array<int, 4>> before;
    for (int i = 0; i < r.w2.count5; ++i)
        before.push_back({rows.p[0][i], rows.p[1][i], rows.p[2][i], rows.p[3][i]});
    r.points.contourFlags[0] |= 8;
    stemdiag_renumber(&r.points, &r.w2);
    const int last = r.points.contourEnds[0];
    for (int i = 0; i < r.w2.count5; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rows.p[k][i], last - before[size_t(i)][size_t(k)]);
}

TEST(StemDiagonals, AFullListEndsThePhase)
{
    // Two bars side by side give two stems; a list of one room ends with 17
    // and keeps the first.
    StemOutline o;
    o.polygon(bar(400, 700, 200));
    o.polygon({{1000, 0}, {1400, 700}, {1600, 700}, {1200, 0}});
    StemRecords r(o.n());
    setUp(r, o);
    int16_t mode = 0;
    const float zones[4] = {};
    ASSERT_EQ(stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones), 0);
    ASSERT_EQ(r.w2.count5, 2);
    r.points.count = 1;
    EXPECT_EQ(stemdiag_pairs(&r.points, &r.scratch, &r.w2), STEM_LIST_FULL);
    EXPECT_EQ(r.w2.count5, 1);
}

TEST(StemDiagonals, TheAngleBoundHoldsToTheLastBit)
{
    // The edges' angle is compared with the bound exactly as the arc tangent
    // gives it, however the comparison is made: a bound one unit below the
    // angle turns the pair away, the angle itself keeps it.
    struct Shape {
        const char *name;
        Corners corners;
    } shapes[] = {{"parallel edges", bar(400, 700, 200)},
                  // Angles whose tangent, times the cosine, falls a unit off the sine.
                  {"a top 1 unit wider", bar(400, 700, 200, 1)},
                  {"a top 13 units wider", bar(400, 700, 200, 13)},
                  {"edges 2.4 degrees apart", bar(400, 700, 200, 40)},
                  {"edges 20 degrees apart", {{0, 0}, {400, 700}, {1024.2f, 700}, {200, 0}}}};
    for (const Shape &sh : shapes) {
        StemOutline o;
        o.polygon(sh.corners);
        StemRecords r(o.n());
        setUp(r, o);
        int16_t mode = 0;
        const float zones[4] = {};
        ASSERT_EQ(stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones), 0)
            << sh.name;
        ASSERT_EQ(r.w2.count5, 1) << sh.name;
        const StemRowList rows = stemtab2_rows(&r.w2);
        const double *x = r.points.points.x, *y = r.points.points.y;
        double u[2][3];
        for (int e = 0; e < 2; ++e) {
            const int a = rows.p[2 * e][0], b = rows.p[2 * e + 1][0];
            stempairdist(&x[a], &y[a], &x[b], &y[b], &u[e][0], &u[e][1], &u[e][2]);
        }
        const double angle = std::atan2(std::fabs(u[0][1] * u[1][2] - u[0][2] * u[1][1]),
                                        std::fabs(u[0][1] * u[1][1] + u[0][2] * u[1][2]));
        const struct {
            double bound;
            int stems;
        } bounds[] = {
            {angle, 1},
            {std::nextafter(angle, -1.0), 0},
            {std::nextafter(angle, 2.0), 1},
            {angle * (1 - 1e-13), angle > 0 ? 0 : 1},
            {angle * (1 + 1e-9) + 1e-12, 1},
            {angle * (1 - 1e-9) - 1e-12, 0},
            {0, angle > 0 ? 0 : 1},
            {-1, 0},
            {1.5, 1},
            {1.6, 1},
            {std::nan(""), 1},
        };
        for (const auto &c : bounds) {
            r.w2.constants[3] = c.bound;
            ASSERT_EQ(stemdiag_pairs(&r.points, &r.scratch, &r.w2), 0) << sh.name << " " << c.bound;
            EXPECT_EQ(r.w2.count5, c.stems) << sh.name << " bound " << c.bound << " angle " << angle;
        }
    }
}
