// Scaling with stem control: the box reaches its target while the stems keep
// their widths, on small outlines and on real glyphs measured by a new
// recognition, with shapely's validity of the result.
#include "stemengine.h"
#include "stemfixture.h"
#include "stemglyphs.h"
#include "stemscaling.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

struct Scaled {
    StemGlyph g;
    float lsb = 50, rsb = 50;
    int status = -1;
};

Scaled scale(StemGlyph g, float fx, float fy, int advanceMode = 3, int variant = 0, float unit = 2048,
             float *zones = nullptr, int zoneCount = 0, float xo = 0, float yo = 0, float lsb = 50, float rsb = 50)
{
    Scaled s{g, lsb, rsb};
    const int n = s.g.n(), plain = 1, zoneMode = 0;
    const float zoneDepth = 0;
    stemrecog2(&variant, s.g.types.data(), s.g.x.data(), s.g.y.data(), &n, &s.lsb, &s.rsb, s.g.senses.data(),
               s.g.nestings.data(), &fx, &fy, &zoneDepth, zones, &zoneCount, &xo, &yo, &plain, &zoneMode,
               &advanceMode, &s.status, &unit);
    return s;
}

// The widths of the vertical (kind 2) or horizontal (kind 1) stems a plain
// recognition finds, in ascending order.
std::vector<double> stemWidths(const StemGlyph &g, int kind, float unit = 2048)
{
    StemOutline o;
    o.types = g.types;
    o.x = g.x;
    o.y = g.y;
    o.first = g.nestings;
    o.second.assign(g.nestings.size(), 0);
    StemRecords r(o.n());
    setUp(r, o, unit);
    int16_t mode = 0;
    const float zones[4] = {};
    std::vector<double> w;
    if (stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones))
        return w;
    // Single edges come as stems of width 0.
    for (int s = 0; s < r.list.stemCount; ++s)
        if (r.list.kind[s] == kind && r.list.width[s] != 0)
            w.push_back(std::fabs(r.list.width[s]));
    std::sort(w.begin(), w.end());
    return w;
}

// The thickness of a bowl's sides: an outline's and its counter's x
// extremes apart, left and right.
std::vector<double> bowlWidths(const StemGlyph &g)
{
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    int contour = -1;
    for (int i = 0; i < g.n(); ++i) {
        if (g.types[size_t(i)] == 12)
            ++contour;
        const int k = g.nestings[size_t(contour)] ? 1 : 0;
        lo[k] = std::fmin(lo[k], g.x[size_t(i)]);
        hi[k] = std::fmax(hi[k], g.x[size_t(i)]);
    }
    return {lo[1] - lo[0], hi[0] - hi[1]};
}

float width(const StemGlyph &g)
{
    const auto [lo, hi] = std::minmax_element(g.x.begin(), g.x.end());
    return *hi - *lo;
}

} // namespace

TEST(StemScaling, RealGlyphsKeepTheirStems)
{
    struct Font {
        const char *path;
        const char *letters;
        float unit;
    } fonts[] = {{kDejaVuSans, "HnoE", 2048}, {kFreeSerif, "Hn", 1000}};
    std::vector<std::string> rings;
    for (const Font &f : fonts) {
        const auto glyphs = stemGlyphs(f.path, f.letters);
        ASSERT_EQ(glyphs.size(), std::string(f.letters).size()) << f.path;
        for (const auto &[ch, g] : glyphs)
            for (float factor : {0.8f, 1.25f}) {
                const Scaled s = scale(g, factor, 0, 3, 0, f.unit);
                ASSERT_EQ(s.status, 0) << ch << " " << factor;
                EXPECT_NEAR(width(s.g), factor * width(g), 1.0) << ch << " " << factor;
                const bool round = ch == 'o';
                const std::vector<double> before = round ? bowlWidths(g) : stemWidths(g, 2, f.unit);
                const std::vector<double> after = round ? bowlWidths(s.g) : stemWidths(s.g, 2, f.unit);
                EXPECT_FALSE(before.empty()) << ch;
                ASSERT_EQ(after.size(), before.size()) << ch << " " << factor;
                for (size_t k = 0; k < before.size(); ++k)
                    EXPECT_NEAR(after[k], before[k], 1.0) << ch << " " << factor << " stem " << k;
                for (int i = 0; i < s.g.n(); ++i)
                    ASSERT_TRUE(s.g.x[size_t(i)] == std::round(s.g.x[size_t(i)])
                                && s.g.y[size_t(i)] == std::round(s.g.y[size_t(i)]));
                rings.push_back(stemRings(s.g));
            }
    }
    const std::vector<int> valid = shapelyValid(rings);
    ASSERT_EQ(valid.size(), rings.size());
    for (size_t k = 0; k < valid.size(); ++k)
        EXPECT_EQ(valid[k], 1) << "outline " << k << ": " << rings[k];
}

namespace {

// Two stems 400 wide, 1200 apart, with a bar between them: an H of one
// contour, clockwise, drawn in a body of 15000 units.
StemGlyph letterH()
{
    StemGlyph g;
    const float pts[][2] = {{0, 0},      {0, 1000},   {100, 1000}, {100, 550}, {300, 550}, {300, 1000},
                            {400, 1000}, {400, 0},    {300, 0},    {300, 450}, {100, 450}, {100, 0}};
    for (size_t i = 0; i < std::size(pts); ++i) {
        g.types.push_back(i == 0 ? 12 : 13);
        g.x.push_back(4 * pts[i][0]);
        g.y.push_back(4 * pts[i][1]);
    }
    g.types.push_back(13);
    g.x.push_back(0);
    g.y.push_back(0);
    g.nestings = {0};
    g.senses = {-1};
    return g;
}

} // namespace

TEST(StemScaling, FactorsAndModes)
{
    const StemGlyph h = letterH();
    const struct {
        const char *name;
        float fx, fy;
        int advanceMode;
        int status;
        float width, height; // of the box afterwards; < 0: untouched
        float lsb, rsb;
    } cases[] = {
        {"factors 1, 1", 1, 1, 0, 0, -1, -1, 50, 50},
        {"x only", 0.8f, 1, 0, 0, 1280, 4000, 40, 40},
        {"y only", 1, 0.5f, 0, 0, 1600, 2000, 50, 50},
        // Advance mode 1 keeps lsb + width + rsb at 1700.
        {"advance kept", 0.8f, 0, 1, 0, 1280, 4000, 210, 210},
        {"side bearings left", 1.25f, 0, 3, 0, 2000, 4000, 50, 50},
        {"negative x factor", -1, 1, 0, 10, -1, -1, 50, 50},
        {"negative y factor", 1, -0.5f, 0, 10, -1, -1, 50, 50},
        {"both factors 0", 0, 0, 0, 10, -1, -1, 50, 50},
        {"not a number", std::nanf(""), 1, 0, 10, -1, -1, 50, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Scaled s = scale(h, c.fx, c.fy, c.advanceMode, 0, 15000);
        EXPECT_EQ(s.status, c.status);
        if (c.width < 0) {
            EXPECT_EQ(s.g.x, h.x);
            EXPECT_EQ(s.g.y, h.y);
        } else {
            const auto [xlo, xhi] = std::minmax_element(s.g.x.begin(), s.g.x.end());
            const auto [ylo, yhi] = std::minmax_element(s.g.y.begin(), s.g.y.end());
            EXPECT_NEAR(*xhi - *xlo, c.width, 1);
            EXPECT_NEAR(*yhi - *ylo, c.height, 1);
            // The stems keep their 400 units, the bar its 400.
            const std::vector<double> v = stemWidths(s.g, 2, 15000), b = stemWidths(s.g, 1, 15000);
            // (Each leg is a stem above and below the bar.)
            EXPECT_EQ(v.size(), 4u);
            for (double w : v)
                EXPECT_NEAR(w, 400, 1);
            EXPECT_EQ(b.size(), 1u);
            for (double w : b)
                EXPECT_NEAR(w, 400, 1);
            for (int i = 0; i < s.g.n(); ++i)
                ASSERT_TRUE(s.g.x[size_t(i)] == std::round(s.g.x[size_t(i)]) && s.g.y[size_t(i)] == std::round(s.g.y[size_t(i)]));
        }
        EXPECT_EQ(s.lsb, c.lsb);
        EXPECT_EQ(s.rsb, c.rsb);
    }
}

// Scaled side bearings are whole units; halves go away from zero on both
// sides, so a glyph and its mirror image get mirrored bearings.
TEST(StemScaling, ScaledSideBearingsRoundHalvesAwayFromZero)
{
    const struct {
        float lsbIn, rsbIn, lsb, rsb;
    } cases[] = {
        {-15, 15, -8, 8},
        {-5, 5, -3, 3},
        {-14, 14, -7, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lsbIn);
        const Scaled s = scale(letterH(), 0.5f, 1, 0, 0, 15000, nullptr, 0, 0, 0, c.lsbIn, c.rsbIn);
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(s.lsb, c.lsb);
        EXPECT_EQ(s.rsb, c.rsb);
    }
}

TEST(StemScaling, ContoursOutsideTheZonesMoveWhole)
{
    // The H and a small square beside it that reaches none of the zone
    // heights: scaled by 0.5 in x, the square keeps its size and keeps half
    // its offset from the H's centre.
    StemGlyph g = letterH();
    const float sq[][2] = {{2000, 1600}, {2000, 1700}, {2100, 1700}, {2100, 1600}, {2000, 1600}};
    for (size_t i = 0; i < std::size(sq); ++i) {
        g.types.push_back(i == 0 ? 12 : 13);
        g.x.push_back(sq[i][0]);
        g.y.push_back(sq[i][1]);
    }
    g.nestings.push_back(0);
    g.senses.push_back(-1);
    float zones[4] = {4000, 0, 0, 4000};
    const Scaled s = scale(g, 0.5f, 0, 3, 0, 15000, zones, -4);
    ASSERT_EQ(s.status, 0);
    const int first = 13;
    EXPECT_EQ(s.g.x[first + 2] - s.g.x[first], 100) << "not scaled";
    EXPECT_EQ(s.g.y[first + 1] - s.g.y[first], 100);
    const auto [xlo, xhi] = std::minmax_element(s.g.x.begin(), s.g.x.begin() + first);
    const double centre = (*xlo + *xhi) / 2, square = (s.g.x[first] + s.g.x[first + 2]) / 2.0;
    EXPECT_NEAR(square - centre, (2050 - 800) * 0.5, 1);
    EXPECT_EQ(s.g.y[first], 1600) << "y was not scaled";
}

TEST(StemScaling, AFailureLeavesTheCallersPoints)
{
    const StemGlyph h = letterH();
    // Memory that runs out in the tables, the point table, the scratch or
    // within an engine run (status 3), in the first pass or a later one.
    int failures = 0;
    for (int failAfter = 0; failAfter < 400; failAfter += 7) {
        SCOPED_TRACE(failAfter);
        zovSetAllocFailAfter(failAfter);
        const Scaled s = scale(h, 0.8f, 0.9f, 1, 0, 15000);
        zovSetAllocFailAfter(-1);
        EXPECT_TRUE(s.status >= 0 && s.status <= 3) << s.status;
        if (s.status) {
            ++failures;
            EXPECT_EQ(s.g.x, h.x);
            EXPECT_EQ(s.g.y, h.y);
            EXPECT_EQ(s.g.types, h.types);
            EXPECT_EQ(s.lsb, 50);
            EXPECT_EQ(s.rsb, 50);
        }
    }
    EXPECT_GT(failures, 10);
    // One-point contours and coincident points give a status, no crash.
    StemGlyph odd;
    odd.types = {12, 12, 13, 13};
    odd.x = {5, 5, 5, 5};
    odd.y = {5, 5, 5, 5};
    odd.nestings = {0, 0};
    odd.senses = {-1, 1};
    const Scaled s = scale(odd, 2, 2, 0, 1, 15000);
    EXPECT_EQ(s.status, 0);
    for (float v : s.g.x)
        EXPECT_TRUE(std::isfinite(v));
}
