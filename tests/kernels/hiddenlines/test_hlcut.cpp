// The cutting pass of the hidden-lines core, its contour touch test and the
// line-line cut kernel.
#include "hlfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Contours = std::vector<std::vector<std::pair<float, float>>>;

// Both operands set straight into the tables and prepared as a combination
// prepares them.
void prepare(const Contours &a, const Contours &b)
{
    // w refers to the shared tables that hlSetSquares fills, so NC can be read right after the
    // call.
    HlWork &w = hl_work();
    hlSetSquares(a, b);
    w.PERIOD = 1;
    w.BOOLMODE = 3;
    // NC[1] is the last contour number of operand 1, and operand 2 is numbered on from it up to
    // NC[2]. One square against {} gives NC = 1, 1 and the value 2; {} against one square gives 0,
    // 1 and the value 1.
    w.OPEMPTY = (w.NC[1] <= 0 ? 1 : 0) + (w.NC[2] <= w.NC[1] ? 2 : 0);
    hl_boxes();
    int st = -1;
    hl_nesting(&st);
    ASSERT_EQ(st, 0);
}

// The count starts at -1, which no case expects, so a kernel that left it unset would fail the
// comparison.
HlCutResult lineLine(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    HlCutResult r;
    r.count = -1;
    hl_cut_line_line(&x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4, &r);
    return r;
}

} // namespace

// The squares cross at (10, 5) and (5, 10). Segments are numbered through both operands, 1 to 4
// and 5 to 8, so the pairs that meet are 2 with 5 and 3 with 8.
TEST(HlCutPass, TwoOverlappingSquares)
{
    prepare({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, {{{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
    int st = -1;
    hl_cut_pairs(&st);
    ASSERT_EQ(st, 0);
    const HlWork &w = hl_work();
    ASSERT_EQ(w.NCUT, 6);
    // A crossing takes three records: entry 10, crossing 1, exit 11. Entry and exit share a zone.
    // The kernel numbers zones from 1 for each pair, so the second pair's 1, 2, 1 must come out
    // moved up by the two already used, as 3, 4, 3.
    const int codes[6] = {10, 1, 11, 10, 1, 11}, zones[6] = {1, 2, 1, 3, 4, 3};
    for (int j = 1; j <= 6; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(w.CCODE[1][j], codes[j - 1]);
        EXPECT_EQ(w.CCODE[2][j], codes[j - 1]);
        EXPECT_EQ(w.CZONE[1][j], zones[j - 1]);
        EXPECT_EQ(w.CZONE[2][j], zones[j - 1]);
        EXPECT_EQ(w.CSEG[1][j], j <= 3 ? 2 : 3);
        EXPECT_EQ(w.CSEG[2][j], j <= 3 ? 5 : 8);
        EXPECT_EQ(w.CCONT[1][j], 1);
        EXPECT_EQ(w.CCONT[2][j], 2);
    }
    EXPECT_EQ(w.ZONEMAX, 4);
    EXPECT_FLOAT_EQ(w.CX[1][2], 10);
    EXPECT_FLOAT_EQ(w.CY[1][2], 5);
    // Positions are distances from the segment's start: (10, 0) to (10, 5) on segment 2 and (5, 5)
    // to (10, 5) on segment 5.
    EXPECT_FLOAT_EQ(w.CPOS[1][2], 5);
    EXPECT_FLOAT_EQ(w.CPOS[2][2], 5);
    EXPECT_FLOAT_EQ(w.CX[2][5], 5);
    EXPECT_FLOAT_EQ(w.CY[2][5], 10);
    // Entry and exit lie 0.1 either side of the crossing.
    EXPECT_NEAR(w.CY[1][1], 4.9f, 1e-5f);
    EXPECT_NEAR(w.CY[1][3], 5.1f, 1e-5f);
}

TEST(HlCutPass, RectangleAlongASideGivesTouchZones)
{
    // The rectangle's left side, segment 8, lies on the square's right side, segment 2. Segments 5
    // and 7 have one end on it and segment 6 is out of reach, so three pairs meet.
    prepare({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, {{{10, 2}, {20, 2}, {20, 8}, {10, 8}}});
    int st = -1;
    hl_cut_pairs(&st);
    ASSERT_EQ(st, 0);
    const HlWork &w = hl_work();
    ASSERT_EQ(w.NCUT, 6);
    const int segs[6] = {5, 5, 7, 7, 8, 8};
    for (int j = 1; j <= 6; ++j) {
        // Only the bounds 15 and 16 are expected, without the inner 5 that the kernel gives for a
        // T junction.
        EXPECT_EQ(w.CCODE[1][j], j % 2 ? 15 : 16) << j;
        EXPECT_EQ(w.CZONE[1][j], (j + 1) / 2) << j;
        EXPECT_EQ(w.CSEG[2][j], segs[j - 1]) << j;
        EXPECT_EQ(w.CSEG[1][j], 2) << j;
    }
    EXPECT_EQ(w.ZONEMAX, 3);
}

TEST(HlCutPass, EmptyOperandsUnmarkedSegmentsAndFullTable)
{
    HlWork &w = hl_work();
    int st = -1;
    prepare({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, {});
    hl_cut_pairs(&st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(w.NCUT, 0);
    prepare({}, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    hl_cut_pairs(&st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(w.NCUT, 0);

    // Unmarked segments of operand 2 are never cut.
    prepare({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, {{{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
    // A marked line has 10 in STYP. Putting back 0 must be enough to drop the six records these
    // same squares give otherwise.
    for (int i = 5; i <= 8; ++i)
        w.STYP[i] = 0;
    hl_cut_pairs(&st);
    EXPECT_EQ(w.NCUT, 0);

    // A serpentine of 401 rows crossed twice per row by a thin rectangle:
    // more than 2000 records.
    std::vector<std::pair<float, float>> snake;
    // Even rows run from x = 0 to 100 and odd rows back. The rectangle's sides at x = 50 and 51
    // cross all 401 rows, and 802 crossings at three records each ask for at least 2406.
    for (int k = 0; k <= 400; ++k) {
        const float a = k % 2 ? 100.0f : 0.0f, b = 100 - a;
        snake.push_back({a, float(k)});
        snake.push_back({b, float(k)});
    }
    prepare({snake}, {{{50, -1}, {51, -1}, {51, 1000}, {50, 1000}}});
    hl_cut_pairs(&st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(w.NCUT, kHlCuts);
}

TEST(HlCutPass, TouchTest)
{
    struct Case {
        const char *name;
        float gap;
        int result;
    } cases[] = {
        {"0.08 apart", 0.08f, 1},
        {"touching", 0, 1},
        {"overlapping", -3, 1},
        {"0.2 apart", 0.2f, 0},
        {"far apart", 50, 0},
    };
    for (const Case &c : cases) {
        // The gap is measured from the first contour's right side at x = 10; a negative one makes
        // the outlines cross.
        const float x = 10 + c.gap;
        hlSetSquares({{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                      {{x, 2}, {x + 10, 2}, {x + 10, 8}, {x + 5, 9}, {x, 8}}},
                     {});
        hl_boxes();
        int a = 1, b = 2, r = -1;
        hl_touch(&a, &b, &r);
        EXPECT_EQ(r, c.result) << c.name;
    }
    int a = 1, b = 7, r = -1;
    hl_touch(&a, &b, &r);
    EXPECT_EQ(r, 0);
}

TEST(HlCutLineLine, Figures)
{
    struct Row {
        // Distances from each segment's start. At a zone's bounds, a kind's tens digit tells that
        // the position is held at the segment's start (1) or end (2), as 24 does at position 10 of
        // a segment 10 long.
        float pos1, pos2;
        int kind1, kind2;
    };
    struct Case {
        const char *name;
        float x1, y1, x2, y2, x3, y3, x4, y4;
        std::vector<int> codes;
        std::vector<Row> rows;
    } cases[] = {
        {"right angle", 0, 5, 10, 5, 5, 0, 5, 10, {10, 1, 11},
         {{4.9f, 4.9f, 1, 2}, {5, 5, 0, 0}, {5.1f, 5.1f, 2, 1}}},
        {"diagonals", 0, 0, 10, 10, 0, 10, 10, 0, {10, 1, 11},
         {{6.971f, 6.971f, 2, 1}, {7.0711f, 7.0711f, 0, 0}, {7.171f, 7.171f, 1, 2}}},
        {"collinear overlap", 0, 0, 10, 0, 5, 0, 15, 0, {15, 16},
         {{4.9f, 0, 3, 13}, {10, 5.1f, 24, 4}}},
        {"antiparallel overlap", 0, 0, 10, 0, 15, 0, 5, 0, {15, 16},
         {{4.9f, 4.9f, 4, 4}, {10, 10, 23, 23}}},
        {"parallel 0.09 apart", 0, 0, 10, 0, 5, 0.09f, 15, 0.09f, {15, 16},
         {{4.9f, 0, 3, 13}, {10, 5.1f, 24, 4}}},
        {"corner", 0, 0, 10, 0, 10, 0, 10, 10, {15, 5, 16},
         {{9.9f, 0, 3, 14}, {10, 0, 0, 0}, {10, 0.1f, 23, 4}}},
        {"T junction", 0, 0, 10, 0, 5, 0, 5, 10, {15, 5, 16},
         {{4.9f, 0, 3, 12}, {5, 0, 0, 0}, {5.1f, 0.1f, 3, 1}}},
        {"ends 0.05 short of a side", 0, 0, 10, 0, 5, 10, 5, 0.05f, {15, 5, 16},
         {{4.9f, 9.9f, 4, 1}, {5, 10, 0, 2}, {5.1f, 9.95f, 4, 22}}},
        {"a point 0.06 off a segment", 3, 0.06f, 3, 0.06f, 0, 0, 10, 0, {15, 16},
         {{0, 2.92f, 11, 3}, {0, 3.08f, 22, 3}}},
        {"a point near a segment's start", 0, 0, 10, 0, 0.05f, 0.02f, 0.05f, 0.02f, {15, 16},
         {{0, 0, 13, 11}, {0.148f, 0, 3, 22}}},
        {"two close points", 1, 1, 1, 1, 1.05f, 1, 1.05f, 1, {15, 16},
         {{0, 0, 11, 11}, {0, 0, 22, 22}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HlCutResult r = lineLine(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
        ASSERT_EQ(r.count, int(c.codes.size()));
        for (int k = 1; k <= r.count; ++k) {
            SCOPED_TRACE(k);
            // The two sides of a touch bound need not be one point. In the antiparallel overlap
            // both positions are 4.9, which is x = 4.9 on the first segment and x = 10.1 on the
            // second, as each is followed in its own direction.
            const Row &w = c.rows[size_t(k - 1)];
            EXPECT_EQ(r.code[k], c.codes[size_t(k - 1)]);
            // The tolerance covers rounded figures such as 0.148: a point 0.02 off the line
            // reaches sqrt(0.01 - 0.0004) = 0.098 along it either way from 0.05, and the lower
            // bound, -0.048, is held at 0.
            EXPECT_NEAR(r.pos[1][k], w.pos1, 2e-3f);
            EXPECT_NEAR(r.pos[2][k], w.pos2, 2e-3f);
            EXPECT_EQ(r.kind[1][k], w.kind1);
            EXPECT_EQ(r.kind[2][k], w.kind2);
            // Each point lies on its segment at its position.
            const float L1 = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
            // A segment reduced to a point has no direction to divide out.
            if (L1 > 0.01f)
                EXPECT_NEAR(r.x[1][k], c.x1 + r.pos[1][k] * (c.x2 - c.x1) / L1, 1e-4f);
        }
        EXPECT_EQ(r.zone[1], 1);
        EXPECT_EQ(r.zone[r.count], 1);
        if (r.count == 3)
            EXPECT_EQ(r.zone[2], 2);
    }
}

// A nominal gap of 0.1 already counts as apart, where 0.09 still gave a touch zone.
TEST(HlCutLineLine, NoMeeting)
{
    struct Case {
        const char *name;
        float x1, y1, x2, y2, x3, y3, x4, y4;
    } cases[] = {
        {"parallel 0.1 apart", 0, 0, 10, 0, 0, 0.1f, 10, 0.1f},
        {"ends 0.15 short of a side", 0, 0, 10, 0, 5, 10, 5, 0.15f},
        {"crossing lines beyond the segments", 0, 0, 10, 0, 20, -5, 20, 5},
        {"collinear apart", 0, 0, 10, 0, 10.2f, 0, 20, 0},
        {"two points 0.1 apart", 1, 1, 1, 1, 1.1f, 1, 1.1f, 1},
        {"a point 0.11 off a segment", 0, 0, 10, 0, 5, 0.11f, 5, 0.11f},
    };
    for (const Case &c : cases) {
        const HlCutResult r = lineLine(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
        EXPECT_EQ(r.count, 0) << c.name;
    }
}

// Two loaded circles of curve points cut through the combination's steps:
// two clean crossings where the circles cross; the steps after the cut are
// not there yet, so the combination itself is refused.
TEST(HlCutPass, LoadedCirclesThroughTheCombination)
{
    ASSERT_EQ(hlLoad(ZrOutline().circle(0, 0, 1000, 16), ZrOutline().circle(1000, 0, 1000, 16, false))
                  .status2,
              0);
    HlWork &w = hl_work();
    w.BOOLMODE = 3;
    w.PERIOD = 1;
    // The capacity must match the sizes of t, x and y, which hl_cut gets as bare pointers.
    const int placement = 0, post = 1, capacity = kHlPoints;
    const float gap = 0;
    float advance = 0, frame[6] = {};
    int count = 0, st = -1;
    std::vector<int16_t> t(size_t(kHlPoints), 0);
    std::vector<float> x(size_t(kHlPoints), 0.0f), y(size_t(kHlPoints), 0.0f);
    hl_cut(&placement, &post, &gap, &capacity, &count, frame, t.data(), x.data(), y.data(), &advance,
           &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(w.OPEMPTY, 0);
    // The crossings became the traced contour's link points.
    std::vector<std::pair<float, float>> crossings;
    for (int j = 1; j <= w.NCUT; ++j)
        if (std::abs(w.CCODE[1][j]) == 30)
            crossings.push_back({w.CX[1][j], w.CY[1][j]});
    ASSERT_EQ(crossings.size(), 2u);
    // The checks below go by index, so the lower crossing must come first.
    std::sort(crossings.begin(), crossings.end(),
              [](auto &a, auto &b) { return a.second < b.second; });
    // Equal radii of 1000 and centres 1000 apart cross at x = 500 and y = 1000 * sqrt(3) / 2 =
    // 866.03, above and below the axis.
    EXPECT_NEAR(crossings[0].first, 500, 2);
    EXPECT_NEAR(crossings[0].second, -866.03f, 2);
    EXPECT_NEAR(crossings[1].first, 500, 2);
    EXPECT_NEAR(crossings[1].second, 866.03f, 2);
    EXPECT_GT(w.CAREA[1], 0);
    EXPECT_LT(w.CAREA[2], 0);

    // Loads that leave an operand empty skip the cut.
    ASSERT_EQ(hlLoad(ZrOutline().circle(0, 0, 1000, 16)).status2, 0);
    // hl_merge works out OPEMPTY itself, and no cut records may remain from the run above.
    hl_merge(&post, &capacity, &count, frame, t.data(), x.data(), y.data(), &st);
    EXPECT_EQ(w.OPEMPTY, 2);
    EXPECT_EQ(w.NCUT, 0);
}
