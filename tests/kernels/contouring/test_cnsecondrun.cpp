// Contouring's clean-up run on its own result changes nothing. A second
// offset necessarily grows the outline again, and a pass with offset 0
// still moves the points along their normals; so what runs on the grown
// glyph is what a pass does to an offset once offset: the overlap removal
// through the hidden-lines core and the finishing steps.
// KYV_WHOLE_FONTS=1 takes every glyph (every 50th of the CJK font) and
// prints the counts per font.
#include "cnfixtures.h"
#include "hlcombine.h"
#include "typedpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct FontSample {
    const char *path;
    int stride;
    int wholeStride;
    std::vector<int> glyphs = {}; // and these, each once changed by a second run
    // Still changed by a second run: the whole-font run counts them apart,
    // so that it fails on any other glyph, and names those that now hold.
    std::vector<int> known = {};
};

bool wholeFonts()
{
    const char *all = std::getenv("KYV_WHOLE_FONTS");
    return all && *all == '1';
}

// What a pass does to an offset after offsetting it: the overlap removal
// (a union through the hidden-lines core) and the finishing steps.
CnRun cleanUp(const ZrOutline &in)
{
    CnRun r;
    r.out = in;
    r.status = hlHiddenLines(r.out);
    if (r.status != 0)
        return r;
    int n = r.out.count();
    cn_finish(&n, r.out.types.data(), r.out.x.data(), r.out.y.data());
    r.out.types.resize(size_t(n));
    r.out.x.resize(size_t(n));
    r.out.y.resize(size_t(n));
    return r;
}

ZrOutline points(const std::vector<TypedPoint> &ps)
{
    ZrOutline z;
    for (const TypedPoint &p : ps)
        z.add(p.t, p.x, p.y);
    return z;
}

std::vector<TypedPoint> typedPoints(const ZrOutline &z)
{
    std::vector<TypedPoint> out;
    for (int i = 0; i < z.count(); ++i)
        out.push_back({z.types[size_t(i)], z.x[size_t(i)], z.y[size_t(i)]});
    return out;
}

} // namespace

// A corner a few units before a tangent point, on the line from the corner
// before it (FreeSerif's X grown by 20): the finish's own straight test
// spares points within 5 units of the next, the overlap removal's flat test
// does not, so the finish must drop what the removal would.
TEST(CnSecondRun, FinishDropsWhatTheOverlapRemovalTakesAsFlat)
{
    // The contour starts at (from, 0); near sits between it and the
    // tangent point (0, 1000) that starts a curve.
    struct Case {
        const char *name;
        float from;
        TypedPoint near;
        bool goes;
    } cases[] = {
        {"on the line, 4 units before", 0, {13, 0, 996}, true},
        {"0.012 off the line, 4 units before", 3, {13, 0, 996}, true},
        {"a tangent point on the line, 4 units before", 0, {15, 0, 996}, true},
        {"1 unit off the line, 4 units before", 0, {13, 1, 996}, false},
        {"3 units off the line, 6 units before", 0, {13, 3, 994}, true},
    };
    cn_set_pass(0, 0, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TypedPoint> ring = {{12, c.from, 0},   c.near,           {15, 0, 1000},
                                        {14, 500, 1300},   {15, 1000, 1000}, {13, 1000, 0},
                                        {13, c.from, 0}};
        ZrOutline z = points(ring);
        int n = z.count();
        cn_finish(&n, z.types.data(), z.x.data(), z.y.data());
        z.types.resize(size_t(n));
        z.x.resize(size_t(n));
        z.y.resize(size_t(n));
        if (c.goes)
            ring.erase(ring.begin() + 1);
        std::vector<TypedPoint> want = typedPoints(points(ring));
        EXPECT_EQ(showPoints(typedPoints(z)), showPoints(want));
        const CnRun again = cleanUp(z);
        ASSERT_EQ(again.status, 0);
        EXPECT_EQ(showPoints(typedPoints(again.out)), showPoints(typedPoints(z)));
    }
}

// Two grown contours that the merge unites, the corner of the first near a
// slanted edge of the second (DejaVuSans' uni2674 grown by 20). 0.14 units
// outside the edge, that corner is 0.15 inside it once written in whole
// units, so the merge must decide on the points as it writes them, or a
// clean-up of its result unites what it left apart.
TEST(CnSecondRun, MergeDecidesOnThePointsItWrites)
{
    struct Case {
        const char *name;
        float cornerX;
        int contours;
    } cases[] = {
        {"apart in fractions, overlapping in whole units", 8942.871f, 1},
        {"a unit apart", 8942.0f, 2},
        {"overlapping", 8950.0f, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZrOutline a, b;
        a.polygon({{4790.039, 2585.449}, {4790.039, 3427}, {c.cornerX, 3560}, {c.cornerX, 2585.449}});
        b.polygon({{7189.382, 1341.127}, {9125.977, 2715.193}, {9125.977, -51.373}});
        const int n = a.count() + b.count(), cap = 4 * n + 400;
        std::vector<int16_t> t(size_t(cap), 0);
        std::vector<float> v[8];
        for (auto &arr : v)
            arr.assign(size_t(cap), 0);
        for (int i = 0; i < n; ++i) {
            const ZrOutline &o = i < a.count() ? a : b;
            const size_t k = size_t(i < a.count() ? i : i - a.count());
            t[size_t(i)] = o.types[k];
            v[0][size_t(i)] = o.x[k];
            v[1][size_t(i)] = o.y[k];
        }
        CnPts p{t.data(), v[0].data(), v[1].data(), v[2].data(), v[3].data(), v[4].data(),
                v[5].data(), v[6].data(), v[7].data(), cap, n};
        const int mode = 3, first = 1, split = a.count() + 1;
        int st = -1;
        cn_hl_merge_pair(&mode, &p, &first, &split, &st);
        ASSERT_EQ(st, 0);
        ZrOutline merged;
        for (int i = 0; i < p.n; ++i)
            merged.add(t[size_t(i)], v[0][size_t(i)], v[1][size_t(i)]);
        EXPECT_EQ(int(zrContours(merged).size()), c.contours);
        const CnRun again = cleanUp(merged);
        ASSERT_EQ(again.status, 0);
        EXPECT_EQ(showPoints(typedPoints(again.out)), showPoints(typedPoints(merged)));
    }
}

// Contours that no merge reaches (outer contours without holes when the
// ink shrinks, or a loop the self-overlap removal leaves beside its
// contour, FreeSerif's taml_pa_uu.psts grown by 20) keep the turn the
// offset gave them; the overlap removal turns every contour as the first
// outer one, holes the other way, and so must the pass.
TEST(CnSecondRun, PassTurnsContoursAsTheOverlapRemovalDoes)
{
    using Pts = std::vector<std::pair<double, double>>;
    const Pts cw = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    const Pts ccw = {{2000, 0}, {3000, 0}, {3000, 1000}, {2000, 1000}};
    const Pts hole = {{300, 300}, {700, 300}, {700, 700}, {300, 700}};
    struct Case {
        const char *name;
        std::vector<Pts> contours;
        float d;
    } cases[] = {
        {"two outer contours turning apart, shrunk", {cw, ccw}, -20},
        {"the same grown", {cw, ccw}, 20},
        {"an outer contour with a hole and one turning apart, shrunk", {cw, hole, ccw}, -20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZrOutline in;
        for (const Pts &p : c.contours) {
            ZrOutline one;
            one.polygon(p);
            for (int i = 0; i < one.count(); ++i)
                in.add(one.types[size_t(i)], one.x[size_t(i)], one.y[size_t(i)]);
        }
        const CnRun once = cnPass(in, c.d, c.d, 1, 0);
        ASSERT_EQ(once.status, 0);
        const CnRun again = cleanUp(once.out);
        ASSERT_EQ(again.status, 0);
        EXPECT_EQ(showPoints(typedPoints(again.out)), showPoints(typedPoints(once.out)));
    }
}

TEST(CnSecondRun, CleanUpOfAGrownGlyphChangesNothing)
{
    // The glyphs listed lost a corner beside a tangent point (DejaVuSans-Bold
    // 870 and 5044, FreeSerif 58), had contours united in whole units
    // (3916 of both DejaVu fonts, DejaVuSans-Bold 3304) or turned (FreeSerif
    // 9344) by a second run. Known: two outer contours that the self-overlap
    // removal leaves touching at a point, which the overlap removal joins
    // (FreeSerif 1403 and 6113); holes that overlap another contour's ink,
    // where the merge and the overlap removal plan differently (Amiri 3315,
    // 3346 and 3983); a hole just above the smallest contour kept (uming 27000).
    const FontSample fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 307, 1, {3916}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 331, 1, {870, 3304, 3916, 5044}},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 613, 1, {58, 267, 482, 9344}, {1403, 6113}},
        {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", 401, 1, {}, {3315, 3346, 3983}},
        {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", 61, 1},
        {"/usr/share/fonts/truetype/arphic/uming.ttc", 2503, 50, {}, {27000}},
    };
    const FT_Outline_Funcs funcs = {BeOutline::move, BeOutline::line, BeOutline::conic,
                                    BeOutline::cubic, 0, 0};
    for (const FontSample &f : fonts) {
        const int stride = wholeFonts() ? f.wholeStride : f.stride;
        int upem = 0;
        beGlyph(f.path, 'a', &upem);
        ASSERT_GT(upem, 0) << f.path;
        const float d = float(20 * 15000.0 / upem);
        int runs = 0, failed = 0, changed = 0, knownChanged = 0;
        forEachGlyphOutline(f.path, 1 << 30, [&](int gid, FT_Outline &o) {
            const bool listed = std::find(f.glyphs.begin(), f.glyphs.end(), gid) != f.glyphs.end();
            if ((gid % stride != 0 && !listed) || o.n_contours == 0)
                return;
            BeOutline be;
            be.scale = 15000.0 / upem;
            FT_Outline_Decompose(&o, &funcs, &be);
            int st = -1;
            const ZrOutline zr = beToZr(be, &st);
            if (st != 0 || zr.count() < 3)
                return;
            const bool known = std::find(f.known.begin(), f.known.end(), gid) != f.known.end();
            const int changedBefore = changed;
            // Round, plain and cut corners.
            for (int corner : {0, 1, 2}) {
                ++runs;
                CnRun once = cnPass(zr, d, d, corner, 0);
                if (once.status != 0) {
                    ++failed;
                    continue;
                }
                // In whole units, as the back-end hands the result back.
                int rounded = once.out.count();
                const float unit = 1;
                const int curvePoints = 0;
                cn_whole_units(&rounded, once.out.types.data(), once.out.x.data(),
                               once.out.y.data(), &unit, &curvePoints);
                once.out.types.resize(size_t(rounded));
                once.out.x.resize(size_t(rounded));
                once.out.y.resize(size_t(rounded));
                const CnRun twice = cleanUp(once.out);
                if (twice.status != 0 || twice.out.types != once.out.types
                    || twice.out.x != once.out.x || twice.out.y != once.out.y) {
                    ++changed;
                    if (known) {
                        ++knownChanged;
                        continue;
                    }
                    float moved = 0;
                    int types = 0;
                    if (twice.out.count() == once.out.count())
                        for (size_t i = 0; i < once.out.x.size(); ++i) {
                            moved = std::max({moved, std::fabs(twice.out.x[i] - once.out.x[i]), std::fabs(twice.out.y[i] - once.out.y[i])});
                            types += twice.out.types[i] != once.out.types[i];
                        }
                    ADD_FAILURE() << f.path << " glyph " << gid << " corner " << corner
                                  << ": status " << twice.status << ", " << once.out.count()
                                  << " points, then " << twice.out.count() << ", moved by up to " << moved << ", types changed " << types;
                }
            }
            if (known && changed == changedBefore)
                printf("%s: known glyph %d holds now\n", f.path, gid);
        });
        if (wholeFonts())
            printf("%s: %d runs, %d failed, %d changed by a second run (%d of known glyphs)\n", f.path,
                   runs, failed, changed, knownChanged);
    }
}
