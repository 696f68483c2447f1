// Contour tables and polygon moments of real TrueType glyphs, checked
// against FreeType's contours and the TrueType rule that outer contours run
// clockwise and holes counterclockwise.
#include "contourfromtypes.h"
#include "ftglyphs.h"
#include "realfonts.h"
#include "rungeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(RealContours, TablesAndMomentsOfTrueTypeGlyphs)
{
    // Both counters run over all glyphs of both fonts and are judged only at the end.
    int contoursChecked = 0, holes = 0;
    for (const std::string &path : {std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                   std::string(kLiberationMono)}) {
        forEachGlyphOutline(path, 300, [&](int gid, FT_Outline &o) {
            // Glyphs without contours, or whose outline FreeType does not find to be in TrueType
            // orientation, are passed over, since the sense checks below rest on that rule.
            if (o.n_contours == 0 || FT_Outline_Get_Orientation(&o) != FT_ORIENTATION_TRUETYPE)
                return;
            // ZR-like points: a type-12 start per contour, the start repeated.
            std::vector<int16_t> types;
            std::vector<float> x, y;
            std::vector<int> firsts;
            int start = 0;
            for (int c = 0; c < o.n_contours; ++c) {
                // Positions count from 1. Contours of 4 and 3 points take 5 and 4 entries with the
                // repeated start, so firsts becomes 1, 6 and, from the closing push after the
                // loop, 10.
                firsts.push_back(int(types.size()) + 1);
                for (int i = start; i <= o.contours[c]; ++i) {
                    // Bit 0 of a FreeType tag marks a point on the curve. The first point gets 12
                    // whatever its tag says.
                    types.push_back(i == start ? 12 : (o.tags[i] & 1) ? 13 : 14);
                    x.push_back(float(o.points[i].x));
                    y.push_back(float(o.points[i].y));
                }
                types.push_back(13);
                x.push_back(float(o.points[start].x));
                y.push_back(float(o.points[start].y));
                // FreeType stores the index of a contour's last point, so the next one starts
                // right after it.
                start = o.contours[c] + 1;
            }
            firsts.push_back(int(types.size()) + 1);
            // Two header words and six per contour: two contours need 14.
            const int n = int(types.size()), cap = 6 * o.n_contours + 2;
            std::vector<int16_t> table(size_t(cap), -1);
            int status = -1;
            buildcontours2(types.data(), x.data(), y.data(), &n, table.data(), &cap, &status);
            // An ASSERT returns only from this lambda, so the glyphs that follow are still
            // checked.
            ASSERT_EQ(status, 0) << path << " " << gid;
            ASSERT_EQ(2048 * table[0] + table[1], cap) << path << " " << gid;
            for (int c = 0; c < o.n_contours; ++c) {
                const int16_t *w = &table[size_t(2 + 6 * c)];
                const int first = firsts[size_t(c)], count = firsts[size_t(c + 1)] - first;
                // Positions are split over two words as 2048 * high + low. A contour whose first
                // entry is 6 must give 13.
                ASSERT_EQ(2048 * w[0] + w[1], 2 * first + 1) << path << " " << gid;
                ASSERT_EQ(w[5], count) << path << " " << gid;
                // The control polygon's signed area has the sense's sign,
                // and only holes (odd nesting) run counterclockwise.
                std::vector<float> px(x.begin() + first - 1, x.begin() + first - 1 + count);
                std::vector<float> py(y.begin() + first - 1, y.begin() + first - 1 + count);
                float area = 0, cx, cy, angle, i1, i2;
                int flag = 0;
                // The repeated start is left out: 5 entries are 4 corners.
                const int corners = count - 1;
                polymoments(&corners, px.data(), py.data(), &area, &cx, &cy, &angle, &i1, &i2,
                            &flag);
                if (flag)
                    continue;
                EXPECT_EQ(w[2], area > 0 ? 1 : -1) << path << " " << gid << " contour " << c;
                // Nesting 0 must go with sense -1, nesting 1 with 1 and nesting 2 with -1 again.
                EXPECT_EQ(w[2] == 1, w[3] % 2 == 1) << path << " " << gid << " contour " << c;
                ++contoursChecked;
                holes += w[3] % 2;
            }
        });
    }
    // GTEST_SKIP leaves the test, so the minimums below apply only when some contour was checked.
    // They keep the test from passing on a handful of glyphs.
    if (contoursChecked == 0)
        GTEST_SKIP() << "no real TrueType font installed";
    EXPECT_GT(contoursChecked, 500);
    EXPECT_GT(holes, 100);
}
