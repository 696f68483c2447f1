// Contouring's clean-up run on its own result changes nothing. A second
// offset necessarily grows the outline again, and a pass with offset 0
// still moves the points along their normals; so what runs on the grown
// glyph is what a pass does to an offset once offset: the overlap removal
// through the hidden-lines core and the finishing steps.
// KYV_WHOLE_FONTS=1 takes every glyph (every 50th of the CJK font) and
// prints the counts per font.
#include "cnfixtures.h"
#include "hlcombine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct FontSample {
    const char *path;
    int stride;
    int wholeStride;
    std::vector<int> glyphs = {}; // and these, once written holes first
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

} // namespace

TEST(CnSecondRun, CleanUpOfAGrownGlyphChangesNothing)
{
    const FontSample fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 307, 1},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 331, 1},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 613, 1, {267, 482}},
        {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", 401, 1},
        {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", 61, 1},
        {"/usr/share/fonts/truetype/arphic/uming.ttc", 2503, 50},
    };
    const FT_Outline_Funcs funcs = {BeOutline::move, BeOutline::line, BeOutline::conic,
                                    BeOutline::cubic, 0, 0};
    for (const FontSample &f : fonts) {
        const int stride = wholeFonts() ? f.wholeStride : f.stride;
        int upem = 0;
        beGlyph(f.path, 'a', &upem);
        ASSERT_GT(upem, 0) << f.path;
        const float d = float(20 * 15000.0 / upem);
        int runs = 0, failed = 0, changed = 0;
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
        });
        if (wholeFonts())
            printf("%s: %d runs, %d failed, %d changed by a second run\n", f.path, runs, failed, changed);
    }
}
