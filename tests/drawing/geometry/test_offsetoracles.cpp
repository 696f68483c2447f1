// Offsets of fitted DejaVuSans glyphs by +20 and -20 units against shapely's buffer of the same
// chains (bench/shapely_offset_union.py; the bench kyv_bench_offsetunion runs it on every glyph).
// Our joints are mitres without a limit, so the buffer is asked for mitre joins with no limit;
// round joins are compared on glyphs without corners, where the two kinds agree. Where an arc meets
// a corner, our mitre follows the moved arc's end tangent and GEOS the last chord of its sampled
// arc, which turns from the tangent by half the chord's angle: the tips of long mitres part a
// little, so glyphs with curves are compared whole within the limit and also away from the tips
// of mitres longer than twice the distance. Extended along its circle, the arc had put the notch
// of B shrunk by 20 some 26 units off.
#include "shapelypeer.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

TEST(ContourOffsetOracle, GlyphOffsetsAgreeWithShapelyBuffer)
{
    UseDrawingServices services;
    const std::set<std::string> straight = {"E", "H", "I", "L", "T", "Z"}, smooth = {"o", "O", "zero"};
    std::vector<std::string> names(straight.begin(), straight.end());
    names.insert(names.end(), smooth.begin(), smooth.end());
    for (const char *n : {"n", "a", "e", "g", "s", "A", "V", "B", "R", "ampersand"})
        names.push_back(n);
    const ShapelyFigures f = compareWithShapely(names, "o", 20, 0, 0);
    if (!f.skipped.empty())
        GTEST_SKIP() << f.skipped;
    ASSERT_EQ(f.offsets.size(), names.size()) << f.text.substr(0, 800);
    // Both outlines are sampled within kShapelySagitta of their arcs before they are compared.
    const double sampling = 2 * kShapelySagitta;
    double worst = 0, worstStraight = 0, worstTips = 0;
    for (const std::string &name : names) {
        for (const double d : {20.0, -20.0}) {
            SCOPED_TRACE(name + " by " + std::to_string(int(d)));
            ASSERT_TRUE(f.offsets.at(name).count(d));
            const ShapelyFigures::Offset &o = f.offsets.at(name).at(d);
            if (straight.count(name)) {
                EXPECT_LE(o.h, 0.01);
                worstStraight = std::max(worstStraight, o.h);
            } else if (smooth.count(name)) {
                EXPECT_LE(o.h, 2 + sampling);
            } else {
                EXPECT_LE(o.h, 2 + sampling);
                EXPECT_LE(o.hTips, 2 + sampling);
                worstTips = std::max(worstTips, o.hTips);
            }
            if (smooth.count(name))
                EXPECT_LE(o.hRound, 2 + sampling);
            worst = std::max(worst, o.h);
            if (!o.before.empty()) {
                ASSERT_EQ(o.after.size(), o.before.size()) << f.text.substr(0, 800);
                for (size_t i = 0; i < o.before.size(); ++i)
                    EXPECT_NEAR(o.after[i] - o.before[i], 2 * d, 0.5) << "run " << i;
            }
        }
    }
    std::printf("glyph offsets against shapely: %zu glyphs by +-20, Hausdorff "
                "distance at most %.4f, %.4f away from "
                "sharp tips, %.5f for straight-sided glyphs\n",
                names.size(), worst, worstTips, worstStraight);
}
