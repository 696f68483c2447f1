// Diagonal stems made wider, narrower or a given width: the subtypes and
// their value checks, shared edges, the move of one edge by the neighbours
// at its ends, and the phase's messages.
#include "stemdiagadjust.h"
#include "stemfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A horizontal gap g between two lines of this slant is g * 2 / sqrt(5) across, so 50 * sqrt(5) =
// 111.803 gives the width of 100 that the cases start from.
const double kRight = 111.80339887498948; // 100 across the slant (1, 2)

// A slanted bar, clockwise: its left edge 0 -> 1 and its right edge
// 2 -> 3 lie 100 apart; with notch, the right side is cut at heights 150
// to 250 into two edges 2 -> 3 and 6 -> 7 on one line.
StemOutline bar(bool notch)
{
    StemOutline o;
    // The corners are floats, so the bar is 100 wide only to within rounding; the checks on widths
    // allow for that.
    const float r = float(kRight);
    if (!notch)
        o.polygon({{0, 0}, {200, 400}, {200 + r, 400}, {r, 0}});
    else
        o.polygon({{0, 0}, {200, 400}, {200 + r, 400}, {125 + r, 250}, {115 + r, 250}, {65 + r, 150},
                   {75 + r, 150}, {r, 0}});
    return o;
}

// Point indices of the two edges: p[0] -> p[1] is the absolute edge, p[2] -> p[3] the relative
// one. They count through the whole outline, closing points included, so a contour that follows a
// four-cornered one starts at 5.
struct Stem {
    int p[4];
};

// Enters the stems by hand in place of a recognition run. Each becomes a kind 5 stem of width 100,
// and the diagonal counter and the total get the same number, so a case that wants another kind
// must change both kind and counter afterwards.
void setStems(StemRecords &r, const std::vector<Stem> &stems)
{
    r.list.counters[STEMS_DIAGONAL] = int(stems.size());
    r.list.stemCount = int(stems.size());
    for (size_t s = 0; s < stems.size(); ++s) {
        r.list.kind[s] = 5;
        r.list.width[s] = 100;
        for (int k = 0; k < 4; ++k)
            r.list.p[k][s] = stems[s].p[k];
    }
}

double fromLine(const StemPointTable &t, int p, int a, int b)
{
    const double *x = t.points.x, *y = t.points.y;
    // The cross product of the edge with the vector from a to p, divided by the edge's length, is
    // the distance of p from the endless line through a and b. The sign is dropped, so p may lie
    // on either side; a and b must be different places.
    return std::fabs((x[b] - x[a]) * (y[p] - y[a]) - (y[b] - y[a]) * (x[p] - x[a])) / std::hypot(x[b] - x[a], y[b] - y[a]);
}

// The mean distance of the second edge's ends from the first edge's line.
double width(const StemPointTable &t, const Stem &s)
{
    return (fromLine(t, s.p[2], s.p[0], s.p[1]) + fromLine(t, s.p[3], s.p[0], s.p[1])) / 2;
}

// Builds the expected console line: the text filled with blanks to the given number of columns,
// then a newline that is not counted in them. A text longer than that would be cut by the resize.
std::string padded(const char *text, int columns)
{
    std::string s = text;
    s.resize(size_t(columns), ' ');
    return s + "\n";
}

} // namespace

TEST(DiagonalAdjust, Subtypes)
{
    const struct {
        const char *name;
        int subtype;
        // Read according to the subtype: a factor for 0, the new width for 1, a signed change for
        // 2; subtype 3 ignores it.
        float value;
        // 0 is success, also when there was nothing to do; 2 means the value was refused, and the
        // outline must then keep its width of 100.
        int status;
        double width;
        // Null stands for no output at all.
        const char *message;
    } cases[] = {
        {"factor 1.005: nothing to do", 0, 1.005f, 0, 100, nullptr},
        {"change 0.005: nothing to do", 2, 0.005f, 0, 100, nullptr},
        {"factor 1.2", 0, 1.2f, 0, 120, nullptr},
        {"width 120", 1, 120, 0, 120, nullptr},
        {"30 wider", 2, 30, 0, 130, nullptr},
        {"30 narrower", 2, -30, 0, 70, nullptr},
        {"no change", 3, 99, 0, 100, nullptr},
        {"width 0", 1, 0, 2, 100, " Wrong data in diagonalstem-administration "},
        {"width 15000", 1, 15000, 2, 100, " Wrong data in diagonalstem-administration "},
        {"change 15000", 2, 15000, 2, 100, " Wrong data in diagonalstem-administration "},
        {"change -15000", 2, -15000, 2, 100, " Wrong data in diagonalstem-administration "},
        {"negative factor", 0, -1, 2, 100, " Wrong data in diagonalstem-administration "},
        {"only the low two bits count", 4 + 2, 30, 0, 130, nullptr},
    };
    const Stem stem{{0, 1, 2, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StemOutline o = bar(false);
        // The adjustment works on the records in place, so each case gets fresh ones.
        StemRecords r(o.n());
        setUp(r, o);
        setStems(r, {stem});
        // The expected widths are all worked out from 100: factor 1.2 gives 120, a change of -30
        // gives 70. A wrong start would make them meaningless.
        ASSERT_NEAR(width(r.points, stem), 100, 1e-4);
        // No valid status is -1, so a call that never wrote its status would show up.
        int status = -1;
        testing::internal::CaptureStdout();
        diagstem_adjust(&c.subtype, &c.value, &r.points, &r.list, &status);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_NEAR(width(r.points, stem), c.width, 1e-3);
        EXPECT_EQ(out, c.message ? padded(c.message, 79) : "");
        // The closing point follows the moved start.
        EXPECT_EQ(r.points.points.x[0], r.points.points.x[4]);
        EXPECT_EQ(r.points.points.y[0], r.points.points.y[4]);
        // The ends slide along the horizontal top and bottom.
        for (int p = 0; p < 4; ++p)
            EXPECT_NEAR(r.points.points.y[p], o.y[size_t(p)], 1e-3) << p;
        // A single call sets up and gives back its own work buffers, and this holds for the
        // refused values too.
        int count = -1;
        EXPECT_EQ(diagstem_stems(&count), nullptr) << "the buffers are released";
    }
}

TEST(DiagonalAdjust, SharedEdges)
{
    // Two stems on the notched bar: sharing their left edge (absolute in
    // both), or their left edge as the relative line of both.
    const struct {
        const char *name;
        // The left edge is 0 -> 1, the upper right part 2 -> 3 and the lower right part 6 -> 7.
        // The second shape names the same edges with the pairs swapped, so the shared one comes
        // last.
        std::vector<Stem> stems;
    } shapes[] = {
        {"shared absolute edge", {{{0, 1, 2, 3}}, {{0, 1, 6, 7}}}},
        {"shared relative edge", {{{2, 3, 0, 1}}, {{6, 7, 0, 1}}}},
    };
    // Each subtype once; the first two reach 120 by different ways, as a factor and as a plain
    // width.
    const struct {
        int subtype;
        float value;
        double width;
    } runs[] = {{0, 1.2f, 120}, {1, 120, 120}, {2, 30, 130}, {3, 0, 100}};
    for (const auto &s : shapes)
        for (const auto &run : runs) {
            SCOPED_TRACE(std::string(s.name) + " subtype " + std::to_string(run.subtype));
            const StemOutline o = bar(true);
            StemRecords r(o.n());
            setUp(r, o);
            setStems(r, s.stems);
            int status = -1;
            diagstem_adjust(&run.subtype, &run.value, &r.points, &r.list, &status);
            EXPECT_EQ(status, 0);
            // Both stems must come out right together. If the shared edge moved 10 once for each
            // stem, a wanted width of 120 would end at 20 + 10 more, that is 130.
            for (const Stem &st : s.stems) {
                // Measured across the longer left edge.
                const Stem across = st.p[0] == 0 ? st : Stem{{st.p[2], st.p[3], st.p[0], st.p[1]}};
                EXPECT_NEAR(width(r.points, across), run.width, 1e-3);
            }
        }
    // The displacements themselves: subtype 1 moves the later
    // stem's shared edge not at all and its other edge by the rest.
    const StemOutline o = bar(true);
    StemRecords r(o.n());
    setUp(r, o);
    setStems(r, {{{0, 1, 2, 3}}, {{0, 1, 6, 7}}});
    const int subtype = 1;
    const float value = 120;
    // Runs the steps one by one to see the displacements before they are applied. The order is
    // alloc, collect, offsets, release, and each answers 1 on success, unlike the 0 that
    // diagstem_adjust hands out.
    ASSERT_EQ(diagstem_alloc(&r.list, &r.points), 1);
    ASSERT_EQ(diagstem_collect(&r.list, &r.points), 1);
    int count = 0;
    DiagStem *stems = diagstem_stems(&count);
    ASSERT_EQ(count, 2);
    // The mask asks for both bits and leaves the other flags free.
    EXPECT_EQ(stems[1].absolute.flags & 0x101, 0x101);
    EXPECT_EQ(stems[1].absolute.partner, 0);
    // Stems are taken in list order, because the later one counts on the move already given to the
    // shared edge by the earlier one.
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(diagstem_offsets(&subtype, &value, &r.points, &stems[k]), 1);
    // Going from 100 to 120 leaves 20 to add, which the first stem splits evenly over its two
    // edges.
    EXPECT_NEAR(stems[0].absolute.displacement, 10, 1e-3);
    EXPECT_NEAR(stems[0].relative.displacement, 10, 1e-3);
    // The shared edge already moves 10 for the first stem, so this stem adds nothing to it and
    // puts the remaining 20 - 10 = 10 on its own edge.
    EXPECT_EQ(stems[1].absolute.displacement, 0);
    EXPECT_NEAR(stems[1].relative.displacement, 10, 1e-3);
    EXPECT_EQ(diagstem_release(), 1);
}

TEST(DiagonalAdjust, BadStemsGiveStatuses)
{
    const StemOutline o = bar(false);
    const struct {
        const char *name;
        std::vector<Stem> stems;
        int kind;
        int status;
        // With null, neither the output nor the coordinates are checked, just the status and the
        // release of the buffer.
        const char *message;
    } cases[] = {
        {"two stems sharing both edges", {{{0, 1, 2, 3}}, {{0, 1, 2, 3}}}, 5, 0, nullptr},
        {"an edge across two contours", {{{0, 1, 2, 7}}}, 5, 2, " Wrong data in diagonalstem-administration "},
        {"a point beyond the outline", {{{0, 1, 2, 99}}}, 5, 2, " Wrong data in diagonalstem-administration "},
        {"no diagonal stem", {{{0, 1, 2, 3}}}, 1, 2, " There are no diagonal stems in the current character "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The bar takes points 0 to 4 with its closing point and the triangle 5 to 8, so index 7
        // belongs to the other contour and 99 to none.
        StemOutline two = o;
        two.polygon({{500, 0}, {600, 0}, {600, 100}});
        StemRecords r(two.n());
        setUp(r, two);
        setStems(r, c.stems);
        for (size_t s = 0; s < c.stems.size(); ++s)
            r.list.kind[s] = c.kind;
        // setStems counted every stem as diagonal; the counter has to agree with the changed kind.
        if (c.kind != 5)
            r.list.counters[STEMS_DIAGONAL] = 0;
        // Copied before the call, as the coordinates are changed in place when an adjustment
        // succeeds.
        const std::vector<double> x(r.points.points.x, r.points.points.x + two.n());
        const int subtype = 2;
        const float value = 30;
        int status = -1;
        testing::internal::CaptureStdout();
        diagstem_adjust(&subtype, &value, &r.points, &r.list, &status);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        if (c.message) {
            EXPECT_EQ(out, padded(c.message, 78));
            EXPECT_EQ(std::vector<double>(r.points.points.x, r.points.points.x + two.n()), x) << "unchanged";
        }
        // A failure on the way must release the buffer just as success does.
        int count = -1;
        EXPECT_EQ(diagstem_points(&count), nullptr);
    }
}

TEST(DiagonalAdjust, MovingOneEdge)
{
    // A displacement of 10 at right angles to a 45 degree edge is 7.071 along x and along y.
    // Positive values go to the left of the edge's direction: 1 -> 2 runs up and left, so point 1
    // goes from (100, 100) to (92.93, 92.93).
    const double h = 10 / std::sqrt(2.0);
    // A diamond: the edge 1 -> 2 meets both neighbours at 90 degrees; with
    // the point after it nearly in line, its end q stays.
    const struct {
        const char *name;
        std::vector<std::pair<float, float>> corners;
        int p, q;
        // In the second case the next edge is only about 0.14 degrees off the moved one. The two
        // lines would meet some 4000 units away for a shift of 10, which is why q is expected to
        // stay where it is.
        float delta;
        std::vector<std::pair<int, std::pair<double, double>>> moved; // point, new place
    } cases[] = {
        {"90 degree ends", {{0, 0}, {100, 100}, {0, 200}, {-100, 100}}, 1, 2, 10,
         {{1, {100 - h, 100 - h}}, {2, {-h, 200 - h}}}},
        {"neighbour almost in line", {{0, 0}, {100, 100}, {0, 200}, {-100, 300.5f}}, 1, 2, 10,
         {{1, {100 - h, 100 - h}}, {2, {0, 200}}}},
        {"no displacement", {{0, 0}, {100, 100}, {0, 200}, {-100, 100}}, 1, 2, 0, {{1, {100, 100}}, {2, {0, 200}}}},
        // The edge from the first point takes the repeating last point.
        {"edge from the first point", {{0, 0}, {100, 100}, {0, 200}, {-100, 100}}, 0, 1, 10,
         {{0, {-h, h}}, {4, {-h, h}}, {1, {100 - h, 100 + h}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StemOutline o;
        o.polygon(c.corners);
        StemRecords r(o.n());
        setUp(r, o);
        // The stem names one edge twice; the edge is then driven by hand, without
        // diagstem_collect.
        setStems(r, {{{c.p, c.q, c.p, c.q}}});
        ASSERT_EQ(diagstem_alloc(&r.list, &r.points), 1);
        ASSERT_EQ(diagstem_contour_points(&c.p, &c.q, &r.points), 1);
        DiagLine line{};
        ASSERT_EQ(diagstem_line_setup(1, &c.p, &c.q, &r.points, &line), 1);
        // Set after the setup and before the move, in the place where diagstem_offsets would
        // otherwise supply it.
        line.displacement = c.delta;
        ASSERT_EQ(diagstem_move_line(&r.points, &line), 1);
        int count = 0;
        // The moved places are read from the work buffer, not from the outline in r, and this must
        // happen before diagstem_release.
        const DiagPoint *pts = diagstem_points(&count);
        for (const auto &[point, at] : c.moved) {
            EXPECT_NEAR(pts[point].x, at.first, 1e-4) << point;
            EXPECT_NEAR(pts[point].y, at.second, 1e-4) << point;
        }
        diagstem_release();
    }
}

TEST(DiagonalAdjust, ControlPointsFollowTheEdge)
{
    // After the edge 1 -> 2 a curve runs straight up from its end: its
    // control points keep their x and move on y by their share of the
    // displacement, nothing at the curve's end 5.
    StemOutline o;
    o.add(12, 0, 0);
    o.add(13, 100, 100);
    o.add(13, 0, 200);
    o.add(14, 0, 250);
    o.add(14, 0, 300);
    o.add(13, 0, 350);
    o.add(13, -100, 200);
    o.add(13, 0, 0);
    // Points added singly leave the contour's two words to be entered by hand, one pair for the
    // one contour.
    o.first.push_back(0);
    o.second.push_back(0);
    const struct {
        float delta;
        // The share falls with the height left to the curve's end at 350. Point 3 is 100 of 150
        // away and takes 2/3 of 7.071, giving 245.29; point 4 is 50 away and takes 1/3, giving
        // 297.64.
        double y3, y4;
    } cases[] = {{10, 250 - 10 * (100.0 / 150) / std::sqrt(2.0), 300 - 10 * (50.0 / 150) / std::sqrt(2.0)},
                 {0, 250, 300}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.delta);
        StemRecords r(o.n());
        setUp(r, o);
        setStems(r, {{{1, 2, 1, 2}}});
        const int p = 1, q = 2;
        ASSERT_EQ(diagstem_alloc(&r.list, &r.points), 1);
        ASSERT_EQ(diagstem_contour_points(&p, &q, &r.points), 1);
        DiagLine line{};
        ASSERT_EQ(diagstem_line_setup(1, &p, &q, &r.points, &line), 1);
        line.displacement = c.delta;
        ASSERT_EQ(diagstem_move_line(&r.points, &line), 1);
        int count = 0;
        const DiagPoint *pts = diagstem_points(&count);
        EXPECT_EQ(pts[3].x, 0);
        EXPECT_EQ(pts[4].x, 0);
        EXPECT_NEAR(pts[3].y, c.y3, 1e-4);
        EXPECT_NEAR(pts[4].y, c.y4, 1e-4);
        EXPECT_EQ(pts[5].y, 350);
        // The type must read as it was added, so that later steps still see a control point.
        EXPECT_EQ(pts[3].type, 14) << "marks are undone";
        diagstem_release();
    }
}

TEST(DiagonalAdjust, Messages)
{
    const struct {
        // Up to 1000 a status passes through silently. Above that its text is printed and 1000
        // returned, so a caller that reports the result again prints nothing more.
        int status;
        int result;
        std::string out;
    } reports[] = {
        {1, 1, ""},
        {999, 999, ""},
        {1000, 1000, ""},
        {1001, 1000, padded(" Memory allocation failed ", 78)},
        {1012, 1000, padded(" Release of memory for XECS_POINT-buffer failed ", 78)},
        // A status outside the table gets its number in the first text.
        {1020, 1000, padded(" ecd error: 1020 ", 78)},
    };
    for (const auto &c : reports) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(diagstem_report(c.status), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.status;
    }
    const struct {
        // Turns the inner status into the one the caller sees: 1 becomes 0, 999 becomes 3, and
        // 1000 or more becomes 2. Status 1000 stays silent, while 1006 still gets its text, one
        // column wider than from diagstem_report.
        int status;
        int result;
        std::string out;
    } finishes[] = {
        {1, 0, ""}, {999, 3, ""}, {1000, 2, ""}, {1006, 2, padded(" Failure in stem-administration ", 79)},
    };
    for (const auto &c : finishes) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(diagstem_finish(c.status), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.status;
    }
    // Entry 0 is the format used for a status without a text of its own, as with 1020 above.
    EXPECT_STREQ(diagstem_message(0), " ecd error: %4u ");
    EXPECT_STREQ(diagstem_message(7), " There are no diagonal stems in the current character ");
    EXPECT_STREQ(diagstem_message(8), " Wrong data in diagonalstem-administration ");
}
