// Hidden Lines run on its own result changes nothing: the same contours in
// the same order from the same start points, on real glyphs of Latin,
// Arabic, Devanagari and CJK fonts. KYV_WHOLE_FONTS=1 takes every glyph
// (every 50th of the CJK font) and prints the counts per font.
#include "hlglyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct FontSample {
    const char *path;
    int stride;               // every stride-th glyph
    std::vector<int> glyphs;  // and these: merge groups once reordered, a flat contour
                              // kept, touching counters filled
    int wholeStride;
};

bool wholeFonts()
{
    const char *all = std::getenv("KYV_WHOLE_FONTS");
    return all && *all == '1';
}

} // namespace

TEST(HlSecondRun, ChangesNothingOnRealGlyphs)
{
    const FontSample fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 37, {3690}, 1},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 43, {}, 1},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 61, {5188}, 1},
        {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", 29, {416, 941, 1304, 4710, 6386}, 1},
        {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", 13, {}, 1},
        {"/usr/share/fonts/truetype/arphic/uming.ttc", 997, {11550}, 50},
    };
    for (const FontSample &f : fonts) {
        const int stride = wholeFonts() ? f.wholeStride : f.stride;
        int runs = 0, failed = 0, changed = 0;
        const bool opened = forEachGlyphZr(f.path, 1, [&](int gid, const ZrOutline &z) {
            if (gid % stride != 0 && std::find(f.glyphs.begin(), f.glyphs.end(), gid) == f.glyphs.end())
                return;
            ++runs;
            ZrOutline once = z;
            if (hlHiddenLines(once) != 0) {
                ++failed;
                return;
            }
            ZrOutline twice = once;
            const int st = hlHiddenLines(twice);
            if (st != 0 || twice.types != once.types || twice.x != once.x || twice.y != once.y) {
                ++changed;
                float moved = 0;
                if (twice.count() == once.count())
                    for (size_t i = 0; i < once.x.size(); ++i)
                        moved = std::max({moved, std::fabs(twice.x[i] - once.x[i]), std::fabs(twice.y[i] - once.y[i])});
                ADD_FAILURE() << f.path << " glyph " << gid << ": status " << st << ", "
                              << once.count() << " points, then " << twice.count()
                              << ", moved by up to " << moved;
            }
        });
        EXPECT_TRUE(opened) << f.path;
        if (wholeFonts())
            printf("%s: %d glyphs, %d failed, %d changed by a second run\n", f.path, runs, failed, changed);
    }
}

// A contour whose points lie on one line comes out of the first run as a
// line out and back, which no load takes for a contour: it is dropped
// then, not by the second run.
TEST(HlSecondRun, AFlatContourGoesInTheFirstRun)
{
    ZrOutline z = hlSquare(0, 0, 1000);
    z.add(12, 2000, 0).add(13, 2100, 0).add(13, 2300, 0).add(13, 2200, 0).add(13, 2000, 0);
    ASSERT_EQ(hlHiddenLines(z), 0);
    EXPECT_EQ(zrContours(z).size(), 1u);
    ZrOutline twice = z;
    ASSERT_EQ(hlHiddenLines(twice), 0);
    EXPECT_EQ(twice.types, z.types);
    EXPECT_EQ(twice.x, z.x);
    EXPECT_EQ(twice.y, z.y);
}

// Counters that touch each other or their outer contour at a point stay
// counters: one operand holds them as they are, and none is merged alone
// (where a union would take it for filled).
TEST(HlSecondRun, TouchingCountersStay)
{
    const ZrOutline diamond = ZrOutline().polygon({{0, 2500}, {300, 2200}, {600, 2500}, {300, 2800}});
    ZrOutline z = hlConcat({hlSquare(0, 0, 3000, false), hlSquare(1000, 1000, 1000), hlSquare(2000, 2000, 500),
                            diamond});
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const ZrOutline in = z;
        ASSERT_EQ(hlHiddenLines(z), 0);
        ASSERT_EQ(zrContours(z).size(), 4u);
        double area = 0;
        for (auto c : zrContours(z))
            area += polygonArea2(z, c) / 2;
        EXPECT_NEAR(std::fabs(area), 9e6 - 1e6 - 250000 - 180000, 1);
        if (run == 2) {
            EXPECT_EQ(z.types, in.types);
            EXPECT_EQ(z.x, in.x);
            EXPECT_EQ(z.y, in.y);
        }
    }
}
