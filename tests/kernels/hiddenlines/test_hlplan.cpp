// Merge-group planning of whole outlines, Fold through the driver's steps,
// and outlines that the core must refuse or pass without a crash.
#include "hlglyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Groups of the outline z as lists of contour numbers.
std::vector<std::vector<int>> plan(const ZrOutline &z)
{
    HlWork &w = hl_work();
    w.WN = z.count();
    for (int i = 1; i <= z.count(); ++i) {
        w.WTYPES[i] = z.types[size_t(i - 1)];
        w.WX[i] = z.x[size_t(i - 1)];
        w.WY[i] = z.y[size_t(i - 1)];
    }
    int st = -1;
    hl_save_outline(&st);
    EXPECT_EQ(st, 0);
    hl_plan_groups(&st);
    EXPECT_EQ(st, 0);
    std::vector<std::vector<int>> groups;
    for (int g = 1; g <= w.NGROUPS; ++g) {
        groups.emplace_back();
        for (int p = w.GEND[g - 1] + 1; p <= w.GEND[g]; ++p)
            groups.back().push_back(w.GORDER[p]);
    }
    return groups;
}

ZrOutline glyphZr(const char *path, unsigned long code)
{
    return zrOfChar(path, code);
}

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

ZrOutline rect(double x0, double y0, double x1, double y1, bool ccw = true)
{
    if (ccw)
        return ZrOutline().polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return ZrOutline().polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

} // namespace

TEST(HlPlan, GroupsOfWholeOutlines)
{
    using G = std::vector<std::vector<int>>;
    const ZrOutline lshape =
        ZrOutline().polygon({{0, 0}, {1000, 0}, {1000, 200}, {200, 200}, {200, 1000}, {0, 1000}});
    struct Case {
        const char *name;
        ZrOutline z;
        G groups;
    } cases[] = {
        {"one contour", rect(0, 0, 100, 100), {}},
        {"o", glyphZr(kDejaVu, 'o'), {}},
        {"8", glyphZr(kDejaVu, '8'), {}},
        {"crossing strokes", hlConcat({rect(0, 400, 1000, 600), rect(400, 0, 600, 1000)}), {{1}, {2}}},
        {"two overlap, one apart",
         hlConcat({rect(0, 0, 100, 100), rect(50, 50, 150, 150), rect(500, 0, 600, 100)}),
         {{1, 3}, {2}}},
        {"in the corner of an L", hlConcat({lshape, rect(400, 400, 600, 600)}), {{1, 2}}},
        {"a dot in a counter",
         hlConcat({rect(0, 0, 1000, 1000), rect(100, 100, 900, 900, false), rect(400, 400, 600, 600),
                   rect(2000, 0, 2100, 100)}),
         {{1, 2, 3, 4}}},
        {"two dots in a counter",
         hlConcat({rect(0, 0, 1000, 1000), rect(100, 100, 900, 900, false), rect(200, 200, 300, 300),
                   rect(600, 600, 700, 700)}),
         {}},
        // Within 0.1 of its outer contour: held back to a merge of its own.
        {"touching its outer contour",
         hlConcat({rect(0, 0, 1000, 1000), rect(0.05, 400, 200, 600)}),
         {{1}, {2}}},
        // A counter listed before its outer contour is planned with it.
        {"counter first", hlConcat({rect(100, 100, 900, 900, false), rect(0, 0, 1000, 1000)}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.z.count(), 0);
        EXPECT_EQ(plan(c.z), c.groups);
    }
    // The same counter-first outline through the driver keeps its counter.
    ZrOutline b = glyphZr(kDejaVu, 'B');
    const size_t contours = zrContours(b).size();
    ASSERT_EQ(contours, 3u);
    ASSERT_EQ(hlHiddenLines(b), 0);
    EXPECT_EQ(zrContours(b).size(), contours);
    // A piece conversion that needs more than 15000 pieces: status 1.
    ZrOutline big;
    for (int k = 0; k < 10; ++k)
        big = hlConcat({big, ZrOutline().circle(k * 50000.0, 0, 20000, 990)});
    ASSERT_LE(big.count(), kHlPoints);
    HlWork &w = hl_work();
    w.WN = big.count();
    for (int i = 1; i <= big.count(); ++i) {
        w.WTYPES[i] = big.types[size_t(i - 1)];
        w.WX[i] = big.x[size_t(i - 1)];
        w.WY[i] = big.y[size_t(i - 1)];
    }
    int st = -1;
    hl_plan_groups(&st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(w.NGROUPS, 0);
}

namespace {

// Fold of z about the vertical line x = fold, keeping the left half.
int fold(ZrOutline &z, float fold)
{
    float header[100] = {};
    std::vector<float> s(size_t(kHlPoints), 0.0f);
    float xmin = 1e30f, ymin = 1e30f, ymax = -1e30f;
    for (int i = 0; i < z.count(); ++i) {
        xmin = std::min(xmin, z.x[size_t(i)]);
        ymin = std::min(ymin, z.y[size_t(i)]);
        ymax = std::max(ymax, z.y[size_t(i)]);
    }
    ZrOutline half = rect(xmin - 1000, ymin - 1000, fold, ymax + 1000);
    const int mode = 2;
    int st = 0;
    auto step = [&](int k, ZrOutline &o, int boolmode) {
        header[7] = float(o.count());
        o.types.resize(size_t(kHlPoints));
        o.x.resize(size_t(kHlPoints));
        o.y.resize(size_t(kHlPoints));
        hl_driver(&mode, &k, &boolmode, o.types.data(), o.x.data(), o.y.data(), s.data(), s.data(),
                  s.data(), header, &st);
        const size_t n = size_t(header[7]);
        o.types.resize(n);
        o.x.resize(n);
        o.y.resize(n);
        return st;
    };
    ZrOutline kept = z;
    if (step(1, kept, 0) || step(2, half, 0) || step(3, kept, 0))
        return st;
    ZrOutline mirror = kept;
    for (float &x : mirror.x)
        x = 2 * fold - x;
    if (step(1, kept, 3) || step(2, mirror, 3) || step(3, kept, 3))
        return st;
    z = kept;
    return 0;
}

} // namespace

// Fold unites the kept half with its mirror image: the result is
// mirror-symmetric, rendered with FreeType against its own mirror.
TEST(HlPlan, FoldIsMirrorSymmetric)
{
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    struct Case {
        const char *font;
        unsigned long code;
    } cases[] = {{kDejaVu, 'A'}, {kDejaVu, 'R'}, {"/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", 'B'},
                 {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 'g'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, char(c.code)));
        ZrOutline z = glyphZr(c.font, c.code);
        ASSERT_GT(z.count(), 0);
        const float axis = (*std::min_element(z.x.begin(), z.x.end()) + *std::max_element(z.x.begin(), z.x.end())) / 2;
        ZrOutline f = z;
        ASSERT_EQ(fold(f, std::round(axis)), 0);
        ASSERT_GT(f.count(), 0);
        ZrOutline m = f;
        for (float &x : m.x)
            x = 2 * std::round(axis) - x;
        const auto pf = hlLoadedPolygons(f), pm = hlLoadedPolygons(m);
        const double scale = 640 / 16000.0;
        const auto a = hlRender(lib, pf, true, scale, axis - 8000, -3000, 640);
        const auto b = hlRender(lib, pm, true, scale, axis - 8000, -3000, 640);
        int diff = 0, ink = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            diff += std::abs(int(a[i]) - int(b[i])) > 127;
            ink += a[i] > 127;
        }
        EXPECT_GT(ink, 1000);
        EXPECT_LE(diff, perimeter(pf) * scale * 0.05 + 4);
        // Nothing of the folded half is left beyond the mirror's reach.
        for (float x : f.x)
            EXPECT_LE(std::fabs(x - axis), 9000);
    }
    // An outline wholly on the discarded side folds to nothing.
    ZrOutline right = rect(5000, 0, 6000, 1000);
    ASSERT_EQ(fold(right, 1000), 0);
    EXPECT_EQ(right.count(), 0);
    FT_Done_FreeType(lib);
}
