// The stem-adjust runs on real glyphs, driven as the Stem Adjust back-end
// drives them: straight and round stems made wider by a number of units and
// measured by a new recognition, diagonal stems widened or scaled and
// measured across their edge lines, the outlines still valid by shapely.
#include "stemruns.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char *kLatin = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A stem a plain recognition finds: straight (kind 1 along y, 2 along x)
// with its width, or a round stem between two linked curve extremes (-1
// along y, -2 along x) with the distance of its two points.
struct Measured {
    int kind;
    double width;
};

// A straight stem the runs move lies between two axis edges: its points p0,
// p1 and p2, p3 share the coordinate across the stem (x for kind 2, y for
// kind 1) in the outline. Any other a plain recognition finds has a side
// that no adjustment moves: it is left as it is drawn.
bool betweenAxisEdges(const StemGlyph &g, const StemList &list, int s)
{
    const std::vector<float> &across = list.kind[s] == 2 ? g.x : g.y;
    auto edge = [&](int a, int b) {
        return a >= 0 && b >= 0 && a < g.n() && b < g.n() && across[size_t(a)] == across[size_t(b)];
    };
    return edge(list.p[0][s], list.p[1][s]) && edge(list.p[2][s], list.p[3][s]);
}

std::vector<Measured> measure(const StemGlyph &g, float unit, int *left = nullptr)
{
    StemOutline o;
    o.types = g.types;
    o.x = g.x;
    o.y = g.y;
    o.first = g.nestings;
    o.second = g.senses;
    StemRecords r(o.n());
    setUp(r, o, unit);
    int16_t mode = 0;
    const float zones[4] = {};
    std::vector<Measured> out;
    if (stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones))
        return out;
    const StemPointPart &pp = r.points.points;
    for (int p = 0; p < pp.count; ++p) {
        const int32_t f = pp.flags[p];
        const int q = pp.partner[p];
        if (!(f & 0x10000) || (f & 0x100000) || q < 0 || q >= pp.count)
            continue;
        const int32_t h = pp.flags[q];
        if ((f & 0x60) && (h & 0x60))
            out.push_back({-1, std::fabs(pp.y[p] - pp.y[q])});
        if ((f & 0x18) && (h & 0x18))
            out.push_back({-2, std::fabs(pp.x[p] - pp.x[q])});
    }
    // Single edges come as stems of width 0.
    for (int s = 0; s < r.list.stemCount; ++s)
        if ((r.list.kind[s] == 1 || r.list.kind[s] == 2) && r.list.width[s] != 0) {
            if (betweenAxisEdges(g, r.list, s))
                out.push_back({r.list.kind[s], std::fabs(r.list.width[s])});
            else if (left)
                ++*left;
        }
    return out;
}

// The diagonal stems of a plain recognition, by their four points.
struct Diagonal {
    int p[4];
};

std::vector<Diagonal> diagonals(const StemGlyph &g, float unit)
{
    StemOutline o;
    o.types = g.types;
    o.x = g.x;
    o.y = g.y;
    o.first = g.nestings;
    o.second = g.senses;
    StemRecords r(o.n());
    setUp(r, o, unit);
    int16_t mode = 0;
    const float zones[4] = {};
    std::vector<Diagonal> out;
    if (stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones))
        return out;
    for (int s = 0; s < r.list.stemCount; ++s)
        if (r.list.kind[s] == 5)
            out.push_back({{r.list.p[0][s], r.list.p[1][s], r.list.p[2][s], r.list.p[3][s]}});
    return out;
}

// The width of a diagonal stem: the mean distance of the shorter edge's two
// ends from the longer edge's line.
double diagonalWidth(const StemGlyph &g, const Diagonal &d)
{
    auto length = [&](int a, int b) { return std::hypot(g.x[size_t(b)] - g.x[size_t(a)], g.y[size_t(b)] - g.y[size_t(a)]); };
    auto fromLine = [&](int p, int a, int b) {
        const double ax = g.x[size_t(a)], ay = g.y[size_t(a)], bx = g.x[size_t(b)], by = g.y[size_t(b)];
        const double px = g.x[size_t(p)], py = g.y[size_t(p)];
        return std::fabs((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / std::hypot(bx - ax, by - ay);
    };
    if (length(d.p[2], d.p[3]) >= length(d.p[0], d.p[1]))
        return (fromLine(d.p[0], d.p[2], d.p[3]) + fromLine(d.p[1], d.p[2], d.p[3])) / 2;
    return (fromLine(d.p[2], d.p[0], d.p[1]) + fromLine(d.p[3], d.p[0], d.p[1])) / 2;
}

} // namespace

TEST(StemRuns, StraightAndRoundStemsGrowByTheUnitsAsked)
{
    // The stem code's fixed lengths are those of a body of 15000 units.
    const auto glyphs = stemGlyphs(kFreeSerif, kLatin, 15);
    ASSERT_EQ(glyphs.size(), 52u);
    std::vector<std::string> rings;
    int stems = 0;
    for (const auto &[ch, original] : glyphs) {
        StemGlyph g = original;
        ASSERT_EQ(stemRuns(g, widenRuns(30), 15000), 0) << ch;
        int leftBefore = 0, leftAfter = 0;
        const std::vector<Measured> before = measure(original, 15000, &leftBefore),
                                    after = measure(g, 15000, &leftAfter);
        ASSERT_EQ(after.size(), before.size()) << ch;
        // The stems the runs leave alone are still found.
        EXPECT_EQ(leftAfter, leftBefore) << ch;
        for (size_t k = 0; k < before.size(); ++k) {
            EXPECT_EQ(after[k].kind, before[k].kind) << ch << " stem " << k;
            EXPECT_NEAR(after[k].width, before[k].width + 30, 2) << ch << " stem " << k << " kind " << before[k].kind;
        }
        stems += int(before.size());
        rings.push_back(stemRings(g));
    }
    EXPECT_GT(stems, 100) << "the letters' straight and round stems were found";
    const std::vector<int> valid = shapelyValid(rings);
    ASSERT_EQ(valid.size(), rings.size());
    for (size_t k = 0; k < valid.size(); ++k)
        EXPECT_EQ(valid[k], 1) << kLatin[k];
}

TEST(StemRuns, DiagonalStemsWidenOrScale)
{
    struct Font {
        const char *path;
        const char *letters;
        float unit;
    } fonts[] = {{kDejaVuSans, "AVWX", 2048},
                 {kLiberationSans, "AV", 2048},
                 {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", "AVvy", 2048}};
    // Subtype 2 adds 30 units; subtype 0 scales by 1.2.
    const struct {
        int16_t mode;
        float value;
    } runs[] = {{-42, 30}, {-40, 1.2f}};
    std::vector<std::string> rings;
    for (const Font &f : fonts) {
        const auto glyphs = stemGlyphs(f.path, f.letters);
        ASSERT_EQ(glyphs.size(), std::string(f.letters).size());
        for (const auto &[ch, original] : glyphs) {
            const std::vector<Diagonal> found = diagonals(original, f.unit);
            EXPECT_FALSE(found.empty()) << ch;
            for (const auto &run : runs) {
                StemGlyph g = original;
                ASSERT_EQ(stemRuns(g, {{run.mode, run.value, 0}}, f.unit), 0) << ch;
                for (const Diagonal &d : found) {
                    const double w0 = diagonalWidth(original, d), w1 = diagonalWidth(g, d);
                    const double want = run.mode == -42 ? w0 + 30 : 1.2 * w0;
                    EXPECT_NEAR(w1, want, 1.0) << ch << " " << run.mode << " from " << w0;
                }
                rings.push_back(stemRings(g));
            }
        }
    }
    const std::vector<int> valid = shapelyValid(rings);
    ASSERT_EQ(valid.size(), rings.size());
    for (size_t k = 0; k < valid.size(); ++k)
        EXPECT_EQ(valid[k], 1) << rings[k];
}
TEST(StemRuns, FactorsAtTheEdgesOfTheirRanges)
{
    // Factors of +-15000 and beyond, a factor of 0 on one axis, NaN: every
    // run answers with a status, the points stay finite.
    const auto glyphs = stemGlyphs(kDejaVuSans, "HoAx", 15000 / 2048.0f);
    ASSERT_EQ(glyphs.size(), 4u);
    const float nan = std::nanf("");
    const float factors[] = {15000, -15000, 14999, -14999, -44999, -45000, 0, 1e30f, nan};
    for (const auto &[ch, original] : glyphs)
        for (float f : factors) {
            SCOPED_TRACE(std::string(1, ch) + " " + std::to_string(f));
            StemGlyph g = original;
            const std::vector<StemRunStep> runs = {{-42, f, 0}, {-40, f, 0}, {9957, f, f}, {9980, f, 0},
                                                   {9980, 0, f}, {9970, f, 0}, {9970, 0, f}, {-10, f, f}};
            // 2: the diagonal adjustment refused its value (and said so).
            testing::internal::CaptureStdout();
            const int status = stemRuns(g, runs, 15000);
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(status == 0 || status == 2 || status == 17) << status;
            for (int i = 0; i < g.n(); ++i)
                ASSERT_TRUE(std::isfinite(g.x[size_t(i)]) && std::isfinite(g.y[size_t(i)])) << i;
        }
}
