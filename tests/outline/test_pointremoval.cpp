/*
 * Deletes the selected points of a record and checks what is left. Small contours are built,
 * flagged by index, passed to rwb_remove_selected_points and compared as text with the wanted
 * points; contourFault then judges the closed ones. A single BE point between two curves has a
 * test of its own, which compares the result with what bezfitpair gives for the same points. The
 * last test repeats the deletion on glyphs of two installed fonts and brings each record back from
 * a copy serialised before the edit.
 */
#include "editrecords.h"
#include "ftoutlinepath.h"
#include "realfonts.h"
#include "rwbremove.h"
#include "rwbselectedit.h"
#include "rwbserial.h"
#include "wholefonts.h"

#include "cubicfitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const int16_t S = RWB_FIRST, C = RWB_CORNER, Q = RWB_CURVE, T = RWB_TANGENT;

// Appends a second contour far to the right. Its indices start at the size of the contour given,
// so a row can show that removing points ahead of it leaves it whole and in order.
std::vector<OutlinePoint> withSquare(std::vector<OutlinePoint> points)
{
    for (const OutlinePoint &p : closedSquare(1000, 0, 100))
        points.push_back(p);
    return points;
}

struct RemovalCase {
    const char *name;
    int format;
    std::vector<OutlinePoint> points;
    std::vector<int> selected;
    std::vector<OutlinePoint> expected;
    bool open = false;
};

TEST(PointRemoval, KeepsContoursClosedInEveryFormat)
{
    const std::vector<OutlinePoint> zrSquare = {{S, 0, 0}, {C, 10, 0}, {C, 10, 10}, {C, 0, 10}, {C, 0, 0}};
    // An arc from (0, 0) over (100, 100) to (200, 0) in two cubics, closed by a line.
    const std::vector<OutlinePoint> beArc = {{S, 0, 0},      {Q, 0, 55},    {Q, 45, 100}, {T, 100, 100},
                                             {Q, 155, 100},  {Q, 200, 55},  {C, 200, 0},  {C, 0, 0}};
    // The ZR row with {4} and the BE row with {0} pick one of two coincident end points; both go,
    // and the last kept on-curve point becomes the start. In QQ, controls left side by side merge:
    // (50, -20) and (150, -40) give (100, -30). In the BE row with {3, 9} the square starts at
    // index 8, so 9 is its corner (1100, 0). The arc there keeps its outer controls (0, 55) and
    // (200, 55) as they are, unlike the fit made when its top is deleted alone.
    const RemovalCase cases[] = {
        {"ZR start and closing point: the last kept point closes it",
         RWB_FORMAT_ZR, zrSquare, {0, 4}, {{S, 0, 10}, {C, 10, 0}, {C, 10, 10}, {C, 0, 10}}},
        {"ZR closing point alone goes with its start", RWB_FORMAT_ZR, zrSquare, {4},
         {{S, 0, 10}, {C, 10, 0}, {C, 10, 10}, {C, 0, 10}}},
        {"ZR two-point contour goes whole", RWB_FORMAT_ZR, withSquare({{S, 0, 0}, {C, 10, 0}}), {1},
         closedSquare(1000, 0, 100)},
        {"ZR open contour: the next point starts it", RWB_FORMAT_ZR,
         {{S, 0, 0}, {C, 10, 0}, {Q, 20, 5}, {C, 30, 0}}, {0}, {{S, 10, 0}, {Q, 20, 5}, {C, 30, 0}}, true},
        {"QQ on-curve point between kept controls: one control at their middle", RWB_FORMAT_QQ,
         {{S, 0, 0}, {Q, 50, -20}, {C, 100, 0}, {Q, 150, -40}, {C, 200, 0}, {C, 200, 100}, {C, 0, 0}},
         {2}, {{S, 0, 0}, {Q, 100, -30}, {C, 200, 0}, {C, 200, 100}, {C, 0, 0}}},
        {"QQ contour left without on-curve points goes", RWB_FORMAT_QQ,
         withSquare({{S, 0, 0}, {Q, 50, 50}, {C, 100, 0}, {Q, 50, -50}, {C, 0, 0}}), {0, 2, 4},
         closedSquare(1000, 0, 100)},
        {"QQ contour starting off the curve, its start's neighbour removed", RWB_FORMAT_QQ,
         {{S, 0, 0}, {C, 100, 0}, {Q, 100, 100}, {C, 0, 100}, {Q, 0, 0}}, {1},
         {{S, 0, 100}, {Q, 50, 50}, {C, 0, 100}}},
        {"QQ contour starting off the curve, its start removed", RWB_FORMAT_QQ,
         {{S, 0, 0}, {C, 100, 0}, {Q, 100, 100}, {C, 0, 100}, {Q, 0, 0}}, {0, 4},
         {{S, 0, 100}, {C, 100, 0}, {Q, 100, 100}, {C, 0, 100}}},
        {"BE two points: their curves join on the outer controls", RWB_FORMAT_BE, withSquare(beArc),
         {3, 9}, {{S, 0, 0}, {Q, 0, 55}, {Q, 200, 55}, {C, 200, 0}, {C, 0, 0}, {S, 1000, 0},
                  {C, 1100, 100}, {C, 1000, 100}, {C, 1000, 0}}},
        {"BE curve point: both controls of its curve go", RWB_FORMAT_BE, beArc, {1},
         {{S, 0, 0}, {T, 100, 100}, {Q, 155, 100}, {Q, 200, 55}, {C, 200, 0}, {C, 0, 0}}},
        {"BE start: the joined curve runs from the next corner", RWB_FORMAT_BE, beArc, {0},
         {{S, 200, 0}, {Q, 0, 55}, {Q, 45, 100}, {T, 100, 100}, {Q, 155, 100}, {Q, 200, 55},
          {C, 200, 0}}},
        {"BE lines on both sides: the neighbours join", RWB_FORMAT_BE, zrSquare, {2},
         {{S, 0, 0}, {C, 10, 0}, {C, 0, 10}, {C, 0, 0}}},
    };
    for (const RemovalCase &c : cases) {
        Record rec = recordOf(c.format, c.points);
        selectPoints(rec.get(), c.selected);
        EXPECT_EQ(rwb_remove_selected_points(rec.get()), 0) << c.name;
        EXPECT_EQ(describe(pointsOf(rec.get())), describe(c.expected)) << c.name;
        if (!c.open)
            EXPECT_EQ(contourFault(rec.get()), "") << c.name;
        // The flag is read only when the count says there are flags; a record left without a
        // selection passes as well.
        EXPECT_EQ(rwb_selection_count(rec.get()) > 0 ? rec->selection[0] : 0, 0) << c.name;
    }
}

// The single deleted point between two curves: one cubic fitted to both,
// its controls where the outer ones were, close to the deleted point.
TEST(PointRemoval, SingleBePointRefitsItsTwoCurves)
{
    const std::vector<OutlinePoint> arc = {{S, 0, 0},     {Q, 0, 55},   {Q, 45, 100}, {T, 100, 100},
                                           {Q, 155, 100}, {Q, 200, 55}, {C, 200, 0},  {C, 0, 0}};
    // The two cubics share point 3 of the arc, so points 0 to 6 are what bezfitpair needs; the
    // closing point belongs to the line and is left out.
    float x[7], y[7], fx[4] = {}, fy[4] = {};
    for (int k = 0; k < 7; ++k) {
        x[k] = arc[size_t(k)].x;
        y[k] = arc[size_t(k)].y;
    }
    int fail = 1;
    bezfitpair(x, y, fx, fy, &fail);
    ASSERT_EQ(fail, 0);
    Record rec = recordOf(RWB_FORMAT_BE, arc);
    selectPoints(rec.get(), {3});
    ASSERT_EQ(rwb_remove_selected_points(rec.get()), 0);
    const std::vector<OutlinePoint> expected = {{S, 0, 0}, {Q, fx[1], fy[1]}, {Q, fx[2], fy[2]}, {C, 200, 0}, {C, 0, 0}};
    ASSERT_EQ(rec->pointCount, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rec->types[i], expected[size_t(i)].type) << i;
        EXPECT_FLOAT_EQ(rec->x[i], expected[size_t(i)].x) << i;
        EXPECT_FLOAT_EQ(rec->y[i], expected[size_t(i)].y) << i;
    }
    // The height of the fitted curve at t = 1/2, where the weights are 1/8, 3/8, 3/8 and 1/8 and
    // both ends lie at 0. Controls averaging 133.3 give 0.75 * 133.3 = 100, the height of the
    // deleted point.
    const float midY = 0.125f * (0 + 3 * fy[1] + 3 * fy[2] + 0);
    EXPECT_NEAR(midY, 100, 5);
}

TEST(PointRemoval, BadInputGivesItsStatus)
{
    EXPECT_EQ(rwb_remove_selected_points(nullptr), RWB_NO_RECORD);
    Record empty = newRecord();
    EXPECT_EQ(rwb_remove_selected_points(empty.get()), 0); // no selection
    rwb_set_format(empty.get(), RWB_FORMAT_QQ);
    // An empty index list on a record without points: nothing to delete is a success, not an
    // error.
    selectPoints(empty.get(), {});
    EXPECT_EQ(rwb_remove_selected_points(empty.get()), 0);
    EXPECT_EQ(empty->pointCount, 0);

    // An unknown format deletes nothing but still rebuilds the table.
    Record odd = recordOf(RWB_FORMAT_ZR, closedSquare(0, 0, 10));
    rwb_set_format(odd.get(), 3);
    selectPoints(odd.get(), {1});
    EXPECT_EQ(rwb_remove_selected_points(odd.get()), 1);
    EXPECT_EQ(odd->pointCount, 5);
    EXPECT_EQ(contourFault(odd.get()), "");

    // Kernel level: a negative count is refused.
    int n = -1, format = RWB_FORMAT_ZR, cap = 0;
    int16_t table[8] = {};
    // The point arrays are null, so the call has to return before it looks at a point.
    EXPECT_EQ(dropselected(&format, &n, nullptr, nullptr, nullptr, &cap, table, &cap, nullptr), 1);
}

// Every second on-curve point of every glyph deleted: the contours stay
// closed and counted, and the serialised copy taken before undoes it.
TEST(PointRemoval, EveryGlyphOfRealFontsStaysClosedAndUndoes)
{
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    // Every fourth glyph unless whole fonts are asked for.
    const int step = kyvSampleStep(1, 4);
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kFreeSerif}) {
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, path, 0, &face), 0) << path;
        int edited = 0;
        for (FT_UInt g = 0; g < FT_UInt(face->num_glyphs); g += FT_UInt(step)) {
            Record rec = newRecord();
            // Glyphs without points, such as a space, and those ftFillRecord turns down are passed
            // over. The lower bound on edited glyphs after the loop keeps this from quietly
            // emptying the test.
            if (!ftFillRecord(face, g, rec.get()) || rec->pointCount == 0)
                continue;
            Record before(rwb_clone(rec.get()));
            unsigned size = 0;
            // The first call, without a buffer, only asks for the size; the second fills the
            // buffer made from it.
            ASSERT_EQ(rwb_serialize(rec.get(), 1, nullptr, &size), 0);
            std::vector<char> saved(size);
            ASSERT_EQ(rwb_serialize(rec.get(), 1, saved.data(), &size), 0);
            std::vector<int> every;
            int on = 0;
            // The counter advances only at on-curve points, as && skips it for controls, and it
            // runs on from contour to contour. In two squares of five points each, 1 and 3 of the
            // first would be picked, then 5, 7 and 9 of the second, its start and closing point
            // among them.
            for (int i = 0; i < rec->pointCount; ++i)
                if (rec->types[i] != RWB_CURVE && on++ % 2 == 1)
                    every.push_back(i);
            selectPoints(rec.get(), every);
            ASSERT_EQ(rwb_remove_selected_points(rec.get()), 0) << path << " glyph " << g;
            ASSERT_EQ(contourFault(rec.get()), "") << path << " glyph " << g;
            ASSERT_EQ(rwb_get_header(rec.get())[RWB_H_POINT_COUNT], float(rec->pointCount));
            // The edited record itself is the target, so restoring it has to bring back the points
            // that the deletion took away.
            unsigned back = size;
            ASSERT_EQ(rwb_deserialize(rec.get(), saved.data(), &back), 0);
            ASSERT_EQ(rwb_compare(rec.get(), before.get(), 1), 0) << path << " glyph " << g;
            ++edited;
        }
        EXPECT_GT(edited, 1000) << path;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

} // namespace
