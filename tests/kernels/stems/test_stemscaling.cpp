// Scaling with stem control: the box reaches its target while the stems keep
// their widths, on small outlines and on real glyphs measured by a new
// recognition, with shapely's validity of the result.
#include "stemengine.h"
#include "stemfixture.h"
#include "stemglyphs.h"
#include "stemscaling.h"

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
             float *zones = nullptr, int zoneCount = 0, float xo = 0, float yo = 0)
{
    Scaled s{g};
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
    for (int s = 0; s < r.list.stemCount; ++s)
        if (r.list.kind[s] == kind)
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
