// Area, centroid and principal moments of whole outlines, holes subtracted,
// against the exact values of squares and against fontTools' StatisticsPen.
#include "outlinemoments.h"

#include "rwbcharacter.h"
#include "kyvcorrfixtures.h"
#include "ftglyphs.h"
#include "glyphrecords.h"
#include "wholefonts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

namespace {

// Two routes lead to the same results here. Hand-made outlines go through moments(), which builds
// the header and work arrays itself and calls outline_moments_prepare. Raw point arrays go to
// outlinemoments and outlinemoments_args, which need only the points and their count. Expected
// values come either from closed formulas or from a Python script that gets the contours as text
// on its input and prints its measurements. Only the squares check the principal moments and the
// angle against known values; the comparisons with the pen cover area and centroid. The status
// starts at -1, so a call that never sets it cannot pass for success (0) or refusal (1).
struct Moments {
    float area = 0, cx = 0, cy = 0, angle = 0, large = 0, small = 0;
    int status = -1;
};

// The outline must hold at least one point, because the box is read through the iterators of
// min_element and max_element. The checks inside are EXPECT, since gtest's ASSERT cannot be used
// in a function that returns a value.
Moments moments(CorrOutline &o)
{
    // This has to succeed for refused outlines too, so the status 1 expected in RefusedOutlines
    // comes from outline_moments_prepare and not from building the table.
    EXPECT_EQ(o.finish(), 0);
    std::vector<float> header(RWB_HEADER_SIZE, 0);
    header[RWB_H_POINT_COUNT] = float(o.count());
    header[RWB_H_XMIN] = *std::min_element(o.x.begin(), o.x.end());
    header[RWB_H_XMAX] = *std::max_element(o.x.begin(), o.x.end());
    header[RWB_H_YMIN] = *std::min_element(o.y.begin(), o.y.end());
    header[RWB_H_YMAX] = *std::max_element(o.y.begin(), o.y.end());
    // The work arrays have room for twice the outline's points.
    std::vector<int16_t> wt(size_t(2 * o.count()));
    std::vector<float> wx(wt.size()), wy(wt.size());
    // Copies taken before the call show that the caller's coordinates survive it, even when
    // contours have to be reversed for the computation.
    const std::vector<float> x0 = o.x, y0 = o.y;
    Moments m;
    outline_moments_prepare(o.types.data(), o.x.data(), o.y.data(), o.table.data(),
                            header.data(), wt.data(), wx.data(), wy.data(), &m.area, &m.cx,
                            &m.cy, &m.angle, &m.large, &m.small, &m.status);
    EXPECT_EQ(o.x, x0);
    EXPECT_EQ(o.y, y0);
    return m;
}

// Corners run counterclockwise from the lower left with y pointing up. The clockwise form reverses
// all but the first point, so both directions start at the same corner.
std::vector<std::pair<float, float>> square(float cx, float cy, float side, bool ccw)
{
    const float h = side / 2;
    std::vector<std::pair<float, float>> p = {
        {cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
    if (!ccw)
        std::reverse(p.begin() + 1, p.end());
    return p;
}

TEST(OutlineMoments, Squares)
{
    // A square of side s has the moment s^4 / 12 about each axis through its centre: 100^4 / 12 =
    // 8333333, less 50^4 / 12 = 520833 for the hole, leaves 7812500. The hole shares the centre,
    // so no shift term is needed.
    const float pi = 3.14159265f;
    struct Case {
        bool ccw, hole, holeCcw;
        float area, large;
    } cases[] = {
        {true, false, false, 10000, 100000000.0f / 12},
        {false, false, false, 10000, 100000000.0f / 12},  // reversed first
        {true, true, false, 7500, 100000000.0f / 12 - 6250000.0f / 12},
        {true, true, true, 7500, 100000000.0f / 12 - 6250000.0f / 12},  // hole the wrong way
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon(square(500, 500, 100, c.ccw));
        if (c.hole)
            o.polygon(square(500, 500, 50, c.holeCcw));
        const Moments m = moments(o);
        ASSERT_EQ(m.status, 0);
        EXPECT_NEAR(m.area, c.area, 1e-2f);
        EXPECT_NEAR(m.cx, 500, 1e-3f);
        EXPECT_NEAR(m.cy, 500, 1e-3f);
        EXPECT_NEAR(m.large, c.large, c.large * 1e-5f);
        // Both principal moments of a square are equal, so the small one is held to the large
        // one's value.
        EXPECT_NEAR(m.small, c.large, c.large * 1e-5f);
        // With equal moments no axis is preferred; the test pins the angle reported for that case
        // to a quarter of pi.
        EXPECT_NEAR(m.angle, pi / 4, 1e-6f);
    }
}

TEST(OutlineMoments, RefusedOutlines)
{
    // An open contour and a contour without area give status 1.
    CorrOutline open;
    open.put(12, 0, 0);
    open.put(13, 100, 0);
    open.put(13, 100, 100);
    // The last point is (0, 100) and the start (0, 0) is not repeated, which leaves the contour
    // open.
    open.put(13, 0, 100);
    EXPECT_EQ(moments(open).status, 1);
    CorrOutline flat;
    flat.polygon({{0, 0}, {100, 0}, {200, 0}});
    EXPECT_EQ(moments(flat).status, 1);
}

TEST(OutlineMoments, AgreesWithStatisticsPen)
{
    // An L-shaped outer contour with a triangular hole and a separate
    // island, measured by fontTools over the same polygons.
    CorrOutline o;
    // By hand the area is 260000 for the L, less 25000 for the triangle, plus 65000 for the
    // island: 300000.
    const std::vector<std::vector<std::pair<float, float>>> contours = {
        {{0, 0}, {600, 0}, {600, 200}, {200, 200}, {200, 900}, {0, 900}},
        {{50, 100}, {50, 600}, {150, 300}},  // clockwise: a hole
        {{800, 500}, {1100, 450}, {1000, 900}},
    };
    std::ostringstream in;
    // One line of text per contour, x and y alternating, which is how the script tells contours
    // apart.
    for (const auto &c : contours) {
        o.polygon(c);
        for (auto [x, y] : c)
            in << x << ' ' << y << ' ';
        in << '\n';
    }
    const Moments m = moments(o);
    ASSERT_EQ(m.status, 0);
    const std::string out = corrOracle(R"(
import sys
from fontTools.pens.statisticsPen import StatisticsPen
pen = StatisticsPen()
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    if not v: continue
    pts = list(zip(v[0::2], v[1::2]))
    pen.moveTo(pts[0])
    for p in pts[1:]: pen.lineTo(p)
    pen.closePath()
print(pen.area, pen.meanX, pen.meanY)
)",
                                         in.str());
    ASSERT_FALSE(out.empty()) << "fontTools on /usr/bin/python3";
    std::istringstream r(out);
    double area, mx, my;
    r >> area >> mx >> my;
    // The pen's area is signed by the winding, hence the absolute value; at 300000 the tolerance
    // is 300.
    EXPECT_NEAR(m.area, std::fabs(area), 1e-3 * std::fabs(area));
    EXPECT_NEAR(m.cx, mx, 0.05);
    EXPECT_NEAR(m.cy, my, 0.05);
}

} // namespace

namespace {

TEST(OutlineMoments, EveryGlyphOfACffFontAgreesWithStatisticsPen)
{
    // The points alone, contour table and box built by outlinemoments, over
    // every glyph of FreeSerif (every third unless whole fonts are asked
    // for), each contour the polygon of its points.
    const int step = kyvSampleStep(1, 3);
    std::ostringstream in;
    std::vector<std::array<float, 3>> ours;
    std::vector<int> gids;
    int refused = 0;
    const bool opened = forEachGlyphOutline(
        "/usr/share/fonts/opentype/freefont/FreeSerif.otf", 1 << 30, [&](int gid, FT_Outline &o) {
            std::vector<int16_t> t;
            std::vector<float> x, y;
            // uni26C2's outer contours overlap, where nesting and the pen's
            // signed sum count the shared parts differently.
            if (gid % step != 0 || gid == 5187 || o.n_contours == 0 || !glyphPoints(o, true, t, x, y))
                return;
            const int n = int(t.size());
            std::array<float, 3> m{};
            float angle = 0, large = 0, small = 0;
            if (outlinemoments(&n, t.data(), x.data(), y.data(), &m[0], &m[1], &m[2], &angle, &large, &small)
                != 0) {
                ++refused;
                return;
            }
            // ours, gids and the text lines grow together, and only for glyphs that were accepted,
            // so entry g of each belongs to the same glyph.
            ours.push_back(m);
            gids.push_back(gid);
            // Each point is a triple of type, x and y, all of a glyph on one line; the script
            // opens a new contour at each type 12.
            for (int i = 0; i < n; ++i)
                in << t[i] << ' ' << x[i] << ' ' << y[i] << ' ';
            in << '\n';
        });
    ASSERT_TRUE(opened);
    // Without a minimum count, a callback that skipped nearly everything would still pass.
    ASSERT_GT(ours.size(), 3000u);
    EXPECT_EQ(refused, 0);
    // The sign of the area depends on the font's winding, so the script prints its absolute value.
    // The means need no such step, being quotients in which the sign cancels.
    const std::string out = corrOracle(R"(
import sys
from fontTools.pens.statisticsPen import StatisticsPen
for line in sys.stdin:
    v = line.split()
    pen = StatisticsPen()
    started = False
    xs = [float(a) for a in v[1::3]]
    ys = [float(a) for a in v[2::3]]
    for t, x, y in zip(v[0::3], xs, ys):
        if t == '12':
            if started: pen.closePath()
            pen.moveTo((x, y))
            started = True
        else:
            pen.lineTo((x, y))
    pen.closePath()
    print(abs(pen.area), pen.meanX, pen.meanY, max(xs) - min(xs), max(ys) - min(ys))
)",
                                         in.str());
    ASSERT_FALSE(out.empty()) << "fontTools on /usr/bin/python3";
    std::istringstream r(out);
    for (size_t g = 0; g < ours.size(); ++g) {
        double area = 0, mx = 0, my = 0, w = 0, h = 0;
        ASSERT_TRUE(r >> area >> mx >> my >> w >> h) << g;
        // The centroid within 0.1 % of the glyph's size.
        EXPECT_NEAR(ours[g][0], area, 1e-3 * area) << "glyph " << gids[g];
        // The tolerance follows the glyph's larger side, not the coordinate, which may be close to
        // zero: a glyph 700 units high may be off by 0.7.
        EXPECT_NEAR(ours[g][1], mx, 1e-3 * std::max(w, h)) << "glyph " << gids[g];
        EXPECT_NEAR(ours[g][2], my, 1e-3 * std::max(w, h)) << "glyph " << gids[g];
    }
}

} // namespace

// The count-by-value form gives what the address form gives: a 200 by 100
// rectangle with a 50 by 50 hole at its left.
TEST(OutlineMoments, TheArgumentFormCallsTheAddressForm)
{
    // Two closed contours of five points, each ending on a copy of its start; the hole runs
    // clockwise inside a counterclockwise rectangle.
    const std::vector<int16_t> t = {12, 13, 13, 13, 13, 12, 13, 13, 13, 13};
    const std::vector<float> x = {0, 200, 200, 0, 0, 25, 25, 75, 75, 25};
    const std::vector<float> y = {0, 0, 100, 100, 0, 25, 75, 75, 25, 25};
    const int n = int(t.size());
    float a[6] = {}, b[6] = {};
    ASSERT_EQ(outlinemoments(&n, t.data(), x.data(), y.data(), &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]), 0);
    ASSERT_EQ(outlinemoments_args(n, t.data(), x.data(), y.data(), &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]), 0);
    EXPECT_NEAR(a[0], 20000 - 2500, 0.5);
    // The hole pulls the centre of gravity to the right of 100.
    EXPECT_NEAR(a[1], (20000 * 100.0 - 2500 * 50.0) / 17500, 0.01);
    // Rectangle and hole are both symmetric about y = 50, so the hole moves the centre only in x,
    // to 1875000 / 17500 = 107.14.
    EXPECT_NEAR(a[2], 50, 0.01);
    // Exact equality is meant: both forms must run the same computation on the same input.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
    // Cut to its first two points, the outline is a single open edge and is refused.
    EXPECT_EQ(outlinemoments_args(2, t.data(), x.data(), y.data(), &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]), 1);
}
