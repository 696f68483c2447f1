// Hidden Lines over whole glyphs of real fonts, measured from outside:
// GEOS areas and validity of the result, FreeType renderings of the input
// with the non-zero rule against the result with the even-odd rule, and a
// second run that changes nothing.
#include "hlglyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

namespace {

struct FontCase {
    const char *path;
    int stride;
};

struct GlyphRun {
    int gid, status;
    std::vector<HlPolygon> in, out;
};

// Runs Hidden Lines over every stride-th glyph; failures are listed.
std::vector<GlyphRun> runFont(const FontCase &f, int &changed)
{
    std::vector<GlyphRun> runs;
    changed = 0;
    const bool opened = forEachGlyphZr(f.path, f.stride, [&](int gid, const ZrOutline &z) {
        GlyphRun r{gid, 0, hlLoadedPolygons(z), {}};
        ZrOutline once = z;
        r.status = hlHiddenLines(once);
        if (r.status != 0) {
            // The input as it was; judged below by its contours.
            EXPECT_EQ(once.types, z.types) << gid;
            EXPECT_EQ(once.x, z.x) << gid;
            runs.push_back(std::move(r));
            return;
        }
        r.out = hlLoadedPolygons(once);
        ZrOutline twice = once;
        if (hlHiddenLines(twice) != 0 || twice.types != once.types || twice.x != once.x
            || twice.y != once.y)
            ++changed;
        runs.push_back(std::move(r));
    });
    EXPECT_TRUE(opened) << f.path;
    return runs;
}

} // namespace

class HlGlyphs : public ::testing::TestWithParam<FontCase> {};

TEST_P(HlGlyphs, OverlapRemovalAgainstGeosAndFreeType)
{
    const FontCase f = GetParam();
    int changed = 0;
    const std::vector<GlyphRun> runs = runFont(f, changed);
    ASSERT_GT(runs.size(), 20u);
    EXPECT_EQ(changed, 0);

    std::ostringstream in;
    in.precision(9);
    for (const GlyphRun &r : runs) {
        in << "G " << r.gid << '\n';
        writePolygons(in, "I", r.in);
        writePolygons(in, "R", r.out);
    }
    const std::string out = shapelyRun(kHlShapelyScript, in.str());
    ASSERT_FALSE(out.empty()) << "python3-shapely";
    std::map<int, const GlyphRun *> byId;
    for (const GlyphRun &r : runs)
        byId[r.gid] = &r;
    std::istringstream lines(out);
    int gid = 0, valid = 0, simple = 0, measured = 0, invalid = 0, off = 0;
    double ain = 0, aout = 0, worst = 0;
    std::map<int, bool> selfOverlapping;
    while (lines >> gid >> ain >> aout >> valid >> simple) {
        ++measured;
        const GlyphRun &r = *byId[gid];
        // Overlaps within one contour are not the core's to remove: such
        // a contour comes out crossing itself as it went in.
        if (!simple) {
            selfOverlapping[gid] = true;
            continue;
        }
        if (r.status != 0) {
            ADD_FAILURE() << "glyph " << gid << " failed";
            continue;
        }
        const double tol = 0.1 * perimeter(r.in) + 0.5 * perimeter(r.out);
        worst = std::max(worst, std::fabs(ain - aout) / std::max(1.0, perimeter(r.in)));
        if (std::fabs(ain - aout) > tol) {
            ++off;
            ADD_FAILURE() << "glyph " << gid << " area " << aout << " against " << ain;
        }
        if (!valid) {
            ++invalid;
            ADD_FAILURE() << "glyph " << gid << " has crossing contours";
        }
    }
    EXPECT_EQ(measured, int(runs.size()));
    EXPECT_LT(selfOverlapping.size(), runs.size() / 4);
    printf("%s: %zu glyphs, %zu with self-overlapping contours, worst area difference %.3f x perimeter\n", f.path, runs.size(), selfOverlapping.size(), worst);

    // Renderings at about 1000 pixels to the body.
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    const int size = 640;
    const double scale = size / 16000.0;
    int bad = 0;
    for (const GlyphRun &r : runs) {
        if (selfOverlapping.count(r.gid) || r.status != 0)
            continue;
        double x0 = 1e30, y0 = 1e30;
        for (const HlPolygon &p : r.in)
            for (const auto &q : p) {
                x0 = std::min(x0, q.first);
                y0 = std::min(y0, q.second);
            }
        x0 -= 500;
        y0 -= 500;
        const auto a = hlRender(lib, r.in, false, scale, x0, y0, size);
        // The result's contours turn consistently: both rules fill it alike.
        const auto b = hlRender(lib, r.out, true, scale, x0, y0, size);
        const auto c = hlRender(lib, r.out, false, scale, x0, y0, size);
        int diff = 0;
        for (size_t i = 0; i < a.size(); ++i)
            diff += std::abs(int(a[i]) - int(b[i])) > 127 || std::abs(int(a[i]) - int(c[i])) > 127;
        const double boundary = perimeter(r.in) * scale;
        if (diff > 0.05 * boundary + 4) {
            ++bad;
            ADD_FAILURE() << "glyph " << r.gid << ": " << diff << " pixels differ (boundary "
                          << boundary << ")";
        }
    }
    FT_Done_FreeType(lib);
    EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, HlGlyphs,
                         ::testing::Values(FontCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 97},
                                           FontCase{"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 233},
                                           FontCase{"/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", 53}));

// Two glyphs overlapping each other in all four modes, against the GEOS
// areas of the same Boolean operation.
TEST(HlGlyphPairs, AllModesAgainstGeos)
{
    const char *dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char *serif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
    const char *inter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
    struct Pair {
        const char *font;
        unsigned long a, b;
        double dx, dy;
    } pairs[] = {
        {dejavu, 'O', 'X', 2500, 800}, {dejavu, 'B', 'o', 3000, 2000}, {dejavu, 'e', 'a', 1500, 700},
        {serif, 'g', 'S', 2000, 1500}, {serif, '&', '@', 3000, 0},     {inter, 'K', 'Q', 3000, 1000},
    };
    std::ostringstream in;
    in.precision(9);
    struct Run {
        double perimeter, resultPerimeter;
        int status;
    };
    std::vector<Run> runs;
    for (const Pair &p : pairs) {
        ZrOutline a = zrOfChar(p.font, p.a), b = zrOfChar(p.font, p.b);
        ASSERT_GT(a.count(), 0);
        ASSERT_GT(b.count(), 0);
        // Each operand free of overlaps first, as Hidden Lines leaves it.
        ASSERT_EQ(hlHiddenLines(a), 0);
        ASSERT_EQ(hlHiddenLines(b), 0);
        for (float &x : b.x)
            x = float(std::round(x + p.dx));
        for (float &y : b.y)
            y = float(std::round(y + p.dy));
        const auto pa = hlLoadedPolygons(a), pb = hlLoadedPolygons(b);
        for (int mode = 0; mode <= 3; ++mode) {
            const HlResult r = hlCombine(a, b, mode);
            EXPECT_EQ(r.status, 0) << char(p.a) << char(p.b) << " mode " << mode;
            in << "G " << runs.size() << ' ' << mode << '\n';
            writePolygons(in, "A", pa);
            writePolygons(in, "B", pb);
            const auto pr = r.status == 0 ? hlLoadedPolygons(r.z) : std::vector<HlPolygon>();
            writePolygons(in, "R", pr);
            runs.push_back({perimeter(pa) + perimeter(pb), perimeter(pr), r.status});
        }
    }
    const std::string out = shapelyRun(kHlShapelyPairScript, in.str());
    ASSERT_FALSE(out.empty()) << "python3-shapely";
    std::istringstream lines(out);
    size_t id = 0;
    int valid = 0, measured = 0;
    double want = 0, got = 0, worst = 0;
    std::vector<double> pairWorst(std::size(pairs), 0.0);
    while (lines >> id >> want >> got >> valid) {
        ++measured;
        ASSERT_LT(id, runs.size());
        if (runs[id].status != 0)
            continue;
        // Within a tenth of the operands' perimeter plus the rounding of
        // every result point to whole units.
        EXPECT_NEAR(got, want, 0.1 * runs[id].perimeter + 0.5 * runs[id].resultPerimeter)
            << "case " << id;
        const double off = std::fabs(got - want) / runs[id].perimeter;
        worst = std::max(worst, off);
        pairWorst[id / 4] = std::max(pairWorst[id / 4], off);
        EXPECT_GT(want, 0) << "case " << id;
        EXPECT_EQ(valid, 1) << "case " << id;
    }
    EXPECT_EQ(measured, int(runs.size()));
    for (size_t k = 0; k < std::size(pairs); ++k)
        printf("%s %c with %c: worst area difference %.3f x perimeter\n",
               std::strrchr(pairs[k].font, '/') + 1, char(pairs[k].a), char(pairs[k].b), pairWorst[k]);
    printf("glyph pairs: worst area difference %.3f x perimeter\n", worst);
}

namespace {

double segmentDistance(std::pair<double, double> q, std::pair<double, double> a,
                       std::pair<double, double> b)
{
    const double dx = b.first - a.first, dy = b.second - a.second, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((q.first - a.first) * dx + (q.second - a.second) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(q.first - a.first - t * dx, q.second - a.second - t * dy);
}

// The farthest that a point of the result's curves lies from every
// boundary of the operands.
double farthestFrom(const std::vector<HlPolygon> &result, const std::vector<HlPolygon> &operands)
{
    double worst = 0;
    for (const HlPolygon &p : result)
        for (const auto &q : p) {
            double nearest = 1e30;
            for (const HlPolygon &o : operands)
                for (size_t i = 0; i < o.size(); ++i)
                    nearest = std::min(nearest, segmentDistance(q, o[i], o[(i + 1) % o.size()]));
            worst = std::max(worst, nearest);
        }
    return worst;
}

} // namespace

// A long curve run (a corner, the thirds of a cubic, a corner) cut by the
// edge of a rectangle just past a curve point, in the middle of a span and
// near the run's end, and a closed run of curve points cut within one arc:
// what the result keeps of the runs follows the operand's curve within the
// rounding of its points.
TEST(HlGlyphPairs, CutCurveRunsFollowTheOperand)
{
    ZrOutline lobe;
    lobe.add(12, 0, 0).add(14, 3333, 667).add(14, 5111, 2444).add(13, 6000, 6000);
    lobe.add(13, 0, 6000).add(13, 0, 0);
    ASSERT_EQ(hlHiddenLines(lobe), 0);
    const auto pl = hlLoadedPolygons(lobe);
    for (double cut : {3440.0, 3900.0, 4500.0, 5850.0}) {
        const ZrOutline cutter = ZrOutline().polygon({{cut, -1000}, {9000, -1000}, {9000, 8000}, {cut, 8000}});
        auto ops = pl;
        for (const HlPolygon &p : hlLoadedPolygons(cutter))
            ops.push_back(p);
        for (int mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut << ", mode " << mode);
            const HlResult r = hlCombine(lobe, cutter, mode);
            ASSERT_EQ(r.status, 0);
            EXPECT_LT(farthestFrom(hlLoadedPolygons(r.z), ops), 2.0);
        }
    }
    // A cap cut off a large circle within one of its arcs (both cut points
    // on the same arc), short and long.
    const double pi = 3.14159265358979323846, R = 10000;
    const ZrOutline circle = ZrOutline().circle(0, 0, R, 16, true, (90 - 5.625) * pi / 180);
    for (double chord : {300.0, 1500.0}) {
        const double y = std::sqrt(R * R - chord * chord / 4);
        const ZrOutline cap = ZrOutline().polygon({{-R, y}, {R, y}, {R, R + 100}, {-R, R + 100}});
        auto ops = hlLoadedPolygons(circle);
        for (const HlPolygon &p : hlLoadedPolygons(cap))
            ops.push_back(p);
        for (int mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE(testing::Message() << "chord " << chord << ", mode " << mode);
            const HlResult r = hlCombine(circle, cap, mode);
            ASSERT_EQ(r.status, 0);
            EXPECT_LT(farthestFrom(hlLoadedPolygons(r.z), ops), 2.0);
        }
    }
}
