// The mirror-and-fold back-end on small ZR outlines whose halves and
// quadrants have areas worked out by hand, and on a real glyph, whose fold
// must come out symmetric about the centre line of its box.
#include "hlrecordglyphs.h"
#include "mirrorfold.h"
#include "rwbconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// One closed ZR polygon: a start (12), corners (13), the start repeated.
HlRecord polygon(const std::vector<std::pair<float, float>> &corners, int format = 1)
{
    // The loop runs once past the last corner and the modulo brings it back to the first, so n
    // corners make n + 1 points and the contour is closed: the three corners of kTriangle give the
    // four points 12, 13, 13, 13.
    std::vector<int16_t> t;
    std::vector<float> x, y;
    for (size_t i = 0; i <= corners.size(); ++i) {
        const auto &p = corners[i % corners.size()];
        t.push_back(i == 0 ? 12 : 13);
        x.push_back(p.first);
        y.push_back(p.second);
    }
    HlRecord r = hlRecordOf(format, 1000, t, x, y);
    // Folding cuts edges and adds the mirrored part, so the record gets room for far more points
    // than it holds: 4 * 4 + 64 = 80 for the triangle.
    rwb_resize_points(r.get(), 1, 4 * int(t.size()) + 64);
    return r;
}

void selectAll(RwbCharacter *r, bool on = true)
{
    // One flag per point, the repeated start included. The assertion macro returns from the
    // function it stands in, which is why this helper returns void; a failure here ends the
    // helper, not the calling test.
    std::vector<int32_t> flags(size_t(rwb_get_point_count(r)), on ? 1 : 0);
    ASSERT_EQ(rwb_set_selection(r, flags.data(), RWB_SELECT_POINTS), 0);
}

// The summed area of the contours, each by the shoelace over its corners.
double area(RwbCharacter *r)
{
    const int n = rwb_get_point_count(r);
    const int16_t *t = rwb_get_types(r);
    const float *x = rwb_get_x(r), *y = rwb_get_y(r);
    // The contour sum is closed off at each start point and once more at the end. Taking the
    // absolute value per contour makes the result independent of the direction of travel, and it
    // also means that a contour inside another adds its area instead of taking it away.
    double total = 0, contour = 0;
    for (int i = 0; i < n; ++i) {
        if (t[i] == 12) {
            total += std::fabs(contour);
            contour = 0;
        }
        // The last point of a contour is paired with itself and adds nothing, so the sum is right
        // only when the contour repeats its start. For kTriangle the terms are 0, 0.5 * 1000 *
        // 1000 and 0, together 500000.
        const int j = (i + 1 < n && t[i + 1] != 12) ? i + 1 : i;
        contour += 0.5 * (double(x[i]) * y[j] - double(x[j]) * y[i]);
    }
    return total + std::fabs(contour);
}

// How far the mirror image of a point strays from the outline's edges at
// worst: 0 for an outline that is its own mirror image.
double asymmetry(RwbCharacter *r, bool aboutX, float axis)
{
    // Each point is reflected about the axis and its distance to the nearest edge of the same
    // outline is taken; the largest of these distances is the result. Measuring against edges
    // rather than points allows the two halves to have their points in different places. An
    // outline without points gives 0, so callers must check separately that something is left.
    const int n = rwb_get_point_count(r);
    const int16_t *t = rwb_get_types(r);
    const float *x = rwb_get_x(r), *y = rwb_get_y(r);
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        const double mx = aboutX ? 2.0 * axis - x[i] : x[i], my = aboutX ? y[i] : 2.0 * axis - y[i];
        double best = 1e18;
        for (int k = 0; k + 1 < n; ++k) {
            if (t[k + 1] == 12)
                continue; // no edge between contours
            const double ax = x[k], ay = y[k], bx = x[k + 1] - ax, by = y[k + 1] - ay;
            const double len = bx * bx + by * by;
            // The foot of the perpendicular is held within the edge, so beyond its ends the
            // distance is to the end point. An edge of length 0 takes u = 0, which avoids the
            // division and measures to the point itself.
            const double u = len > 0 ? std::clamp(((mx - ax) * bx + (my - ay) * by) / len, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(ax + u * bx - mx, ay + u * by - my));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

// Area 500000 in a box 0..1000 both ways. The centre line at 500 cuts it into unequal parts of
// 375000 and 125000, so keeping the wrong half shows in the area.
const std::vector<std::pair<float, float>> kTriangle = {{0, 0}, {1000, 0}, {0, 1000}};

} // namespace

TEST(MirrorFold, MirrorsTheSelectedPointsInTheirBox)
{
    struct Case {
        int32_t mode;
        int status;
        float x, y; // where (150, 200) goes
    };
    // The box's edges add up to 600 in x and 700 in y, so a mirrored point lands at 600 - 150 =
    // 450 or 700 - 200 = 500. Mode 0 is refused with 101 and moves nothing.
    for (const Case &c : {Case{1, 0, 450, 200}, Case{2, 0, 150, 500}, Case{3, 0, 450, 500}, Case{0, 101, 150, 200}}) {
        SCOPED_TRACE(c.mode);
        // Selected: a box 100..500 by 100..600 with (150, 200) inside; the
        // last point is not selected and stays.
        HlRecord r = polygon({{100, 100}, {150, 200}, {500, 600}, {900, 900}});
        // The fifth flag belongs to the repeated start, which has to move along with the first
        // point for the contour to stay closed. Were the unselected (900, 900) counted in the box,
        // x would become 100 + 900 - 150 = 850.
        std::vector<int32_t> flags = {1, 1, 1, 0, 1};
        ASSERT_EQ(rwb_set_selection(r.get(), flags.data(), RWB_SELECT_POINTS), 0);
        EXPECT_EQ(rwb_mirror_or_fold(r.get(), &c.mode), c.status);
        EXPECT_EQ(rwb_get_x(r.get())[1], c.x);
        EXPECT_EQ(rwb_get_y(r.get())[1], c.y);
        EXPECT_EQ(rwb_get_x(r.get())[3], 900);
        EXPECT_EQ(rwb_get_y(r.get())[3], 900);
    }
    // A null record is accepted with status 0, even with a null mode.
    EXPECT_EQ(rwb_mirror_or_fold(nullptr, nullptr), 0);
}

TEST(MirrorFold, FoldsKeepOneHalfOrQuadrantAndItsMirrorImage)
{
    // The right triangle (0,0) (1000,0) (0,1000), folded: the areas follow
    // from the half or quadrant kept and the line it is mirrored about.
    struct Case {
        int32_t mode;
        double area;
        bool aboutX, aboutY; // symmetric about the box's vertical / horizontal centre
    };
    // Modes 4 and 5 keep the larger half, 2 * 375000, and modes 6 and 7 the smaller, 2 * 125000.
    // Mode 10 fits the full 500 by 500 quadrant taken four times. The values of 8 and 11 fit a
    // second fold about the box the first one leaves: the 250000 triangle, 500 across, splits into
    // 62500 and 187500, which double to 125000 and 375000.
    const Case cases[] = {
        {4, 750000, false, true},  {5, 750000, true, false},  {6, 250000, false, true},
        {7, 250000, true, false},  {8, 125000, true, true},   {10, 1000000, true, true},
        {11, 375000, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        HlRecord r = polygon(kTriangle);
        selectAll(r.get());
        ASSERT_EQ(rwb_mirror_or_fold(r.get(), &c.mode), 0);
        EXPECT_NEAR(area(r.get()), c.area, c.area * 0.005);
        // The axis is taken from the folded outline, because a double fold may leave a smaller box
        // than the triangle's.
        float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
        for (int i = 0; i < rwb_get_point_count(r.get()); ++i) {
            xmin = std::min(xmin, rwb_get_x(r.get())[i]);
            xmax = std::max(xmax, rwb_get_x(r.get())[i]);
            ymin = std::min(ymin, rwb_get_y(r.get())[i]);
            ymax = std::max(ymax, rwb_get_y(r.get())[i]);
        }
        if (c.aboutX)
            EXPECT_LE(asymmetry(r.get(), true, (xmin + xmax) / 2), 1.0);
        if (c.aboutY)
            EXPECT_LE(asymmetry(r.get(), false, (ymin + ymax) / 2), 1.0);
    }
}

TEST(MirrorFold, FoldsRefuseWhatTheyCannotDo)
{
    // A cubic or quadratic outline is not folded, and says so.
    for (int format : {2, 4}) {
        HlRecord r = polygon(kTriangle, format);
        selectAll(r.get());
        HlRecord before(rwb_clone(r.get()));
        const int32_t mode = 5;
        EXPECT_EQ(rwb_mirror_or_fold(r.get(), &mode), 112) << format;
        EXPECT_TRUE(hlSamePoints(r.get(), before.get()));
    }
    // A mode above 11 moves the selected points, unchanged, behind the rest.
    HlRecord two = polygon(kTriangle);
    {
        // The square's five points are appended to the triangle's four, giving one record of two
        // contours with the triangle first.
        HlRecord square = polygon({{2000, 0}, {3000, 0}, {3000, 1000}, {2000, 1000}});
        std::vector<int16_t> t(rwb_get_types(two.get()), rwb_get_types(two.get()) + 4);
        std::vector<float> x(rwb_get_x(two.get()), rwb_get_x(two.get()) + 4);
        std::vector<float> y(rwb_get_y(two.get()), rwb_get_y(two.get()) + 4);
        t.insert(t.end(), rwb_get_types(square.get()), rwb_get_types(square.get()) + 5);
        x.insert(x.end(), rwb_get_x(square.get()), rwb_get_x(square.get()) + 5);
        y.insert(y.end(), rwb_get_y(square.get()), rwb_get_y(square.get()) + 5);
        two = hlRecordOf(1, 1000, t, x, y);
    }
    std::vector<int32_t> flags = {1, 1, 1, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(rwb_set_selection(two.get(), flags.data(), RWB_SELECT_POINTS), 0);
    const int32_t beyond = 12;
    ASSERT_EQ(rwb_mirror_or_fold(two.get(), &beyond), 0);
    // The square now fills indices 0 to 4 and the triangle 5 to 8, so index 5 is a start again and
    // index 6 is the triangle's corner at x = 1000.
    ASSERT_EQ(rwb_get_point_count(two.get()), 9);
    EXPECT_EQ(rwb_get_x(two.get())[0], 2000);
    EXPECT_EQ(rwb_get_types(two.get())[5], 12);
    EXPECT_EQ(rwb_get_x(two.get())[6], 1000);
    // More points than the hidden-lines core takes: status 1, nothing changed.
    std::vector<std::pair<float, float>> many;
    // These corners on a circle of radius 5000 become 10002 points once the start is repeated.
    for (int i = 0; i < 10001; ++i)
        many.emplace_back(float(std::cos(i * 6.283185 / 10001) * 5000), float(std::sin(i * 6.283185 / 10001) * 5000));
    HlRecord big = polygon(many);
    selectAll(big.get());
    HlRecord bigBefore(rwb_clone(big.get()));
    const int32_t fold = 4;
    EXPECT_EQ(rwb_mirror_or_fold(big.get(), &fold), 1);
    EXPECT_TRUE(hlSamePoints(big.get(), bigBefore.get()));
}

TEST(MirrorFold, AGlyphFoldedLeftToRightIsItsOwnMirrorImage)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    for (unsigned long code : {'R', 'G', 'a', 'k'}) {
        SCOPED_TRACE(char(code));
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        // In the 15000-unit body the kernels' tolerances are made for.
        const float scale = 15000.0f / 2048;
        FT_Outline &o = face->glyph->outline;
        // The points are scaled in place in the face's glyph slot. Loading the glyph anew in each
        // round keeps the factor, about 7.32, from being applied twice.
        for (int i = 0; i < o.n_points; ++i) {
            o.points[i].x = FT_Pos(std::lround(o.points[i].x * scale));
            o.points[i].y = FT_Pos(std::lround(o.points[i].y * scale));
        }
        HlRecord r = hlGlyphRecord(o, false, 15000);
        // The record starts out quadratic, which a fold refuses with 112, so it is turned into
        // format 1 first. The capacity is set afterwards because the conversion can change the
        // number of points.
        ASSERT_EQ(rwb_convert(r.get(), 15000, 1), 0);
        rwb_resize_points(r.get(), 1, 4 * rwb_get_point_count(r.get()) + 64);
        selectAll(r.get());
        // The box is measured before the fold, since the original's centre line is the one the
        // result must be symmetric about.
        float xmin = 1e9f, xmax = -1e9f;
        for (int i = 0; i < rwb_get_point_count(r.get()); ++i) {
            xmin = std::min(xmin, rwb_get_x(r.get())[i]);
            xmax = std::max(xmax, rwb_get_x(r.get())[i]);
        }
        const int32_t mode = 5;
        ASSERT_EQ(rwb_mirror_or_fold(r.get(), &mode), 0);
        const float centre = std::round((xmin + xmax) / 2);
        // Within one unit of the font's em.
        EXPECT_LE(asymmetry(r.get(), true, centre) / scale, 1.0);
        // Guards against a vacuous pass: an outline folded away to nothing would have an asymmetry
        // of 0.
        EXPECT_GT(rwb_get_point_count(r.get()), 8);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(MirrorFold, BadRecordsGetAStatusAndStayAsTheyWere)
{
    struct Case {
        const char *name;
        int format, unit;
        std::vector<int16_t> t;
        std::vector<float> x, y;
        int32_t mode;
        int status;
    };
    // Degenerate outlines and unit sizes are accepted with status 0; a format that cannot be
    // folded gives 112 and a mode below 1 gives 101.
    const Case cases[] = {
        {"empty record, fold", 1, 1000, {}, {}, {}, 4, 0},
        {"empty record, mirror", 1, 1000, {}, {}, {}, 1, 0},
        {"one point, fold", 1, 1000, {12}, {5}, {5}, 5, 0},
        {"open contour, fold", 1, 1000, {12, 13, 13}, {0, 100, 0}, {0, 0, 100}, 4, 0},
        {"unit size 0, fold", 1, 0, {12, 13, 13, 13}, {0, 100, 0, 0}, {0, 0, 100, 0}, 5, 0},
        {"unit size below 0, mirror", 1, -5, {12, 13, 13, 13}, {0, 100, 0, 0}, {0, 0, 100, 0}, 2, 0},
        {"bitmap format, fold", 5, 1000, {12, 13, 13, 13}, {0, 100, 0, 0}, {0, 0, 100, 0}, 6, 112},
        {"mode below 0", 1, 1000, {12, 13, 13, 13}, {0, 100, 0, 0}, {0, 0, 100, 0}, -3, 101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HlRecord r = hlRecordOf(c.format, c.unit, c.t, c.x, c.y);
        rwb_resize_points(r.get(), 1, 64);
        if (!c.t.empty()) {
            std::vector<int32_t> flags(c.t.size(), 1);
            rwb_set_selection(r.get(), flags.data(), RWB_SELECT_POINTS);
        }
        HlRecord before(rwb_clone(r.get()));
        EXPECT_EQ(rwb_mirror_or_fold(r.get(), &c.mode), c.status);
        // Status 0 allows the points to change, so they are compared only after a refusal. The
        // capacity check below applies to both outcomes.
        if (c.status != 0)
            EXPECT_TRUE(hlSamePoints(r.get(), before.get()));
        EXPECT_LE(rwb_get_point_count(r.get()), rwb_get_point_capacity(r.get()));
    }
}
