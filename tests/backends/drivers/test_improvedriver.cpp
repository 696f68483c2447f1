// The improve back-end over ZR point arrays: each check switched on alone,
// in correcting and display-only mode, with the points, report lines and
// markers it leaves; the switches that do nothing for a format; labels that
// keep naming input points after removals.
#include "improvedriver.h"

#include "kyvcorrfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// What one run of the improver leaves behind. `codes` is sorted so a test can compare it with a
// plain list, while `at` keeps the order in which the markers were reported. The two lists
// therefore match index by index only when there is a single marker.
struct Result {
    CorrOutline o;
    // Starts at -1, so it can't pass for the 0 that the tests expect from a completed run.
    int status = -1;
    std::string out;
    std::vector<int32_t> codes; // sorted
    std::vector<std::pair<float, float>> at;
};

// Finishes a copy of the outline, switches on what `set` asks for and runs pivra_improver once. In
// the calls below format 1 is ZR, 2 is BE and 4 is QQ; 3 stands for none of them. `extra` is the
// number of spare points on top of those in use, and a test whose check inserts points has to pass
// enough of them.
Result improve(CorrOutline o, const std::function<void(ImproveParam &)> &set, int format = 1,
               int extra = 0)
{
    Result r;
    EXPECT_EQ(o.finish(), 0);
    // Taken before reserve(), because count() afterwards includes the spare points. A square of 5
    // points with extra = 4 goes in as n = 5 and capacity = 9.
    const int used = o.count();
    o.reserve(extra);
    // Defaults come first and `set` second, so a test names only what it changes and is judged by
    // the default thresholds for the rest.
    ImproveParam p;
    improve_param_init(&p);
    set(p);
    int n = used, capacity = o.count(), tablecap = int(o.table.size());
    // The marker arrays are filled with -1, a code that no test expects. The list claims 3 old
    // markers on entry, so a run that appended to them or left the count alone would bring -1 into
    // the sorted codes.
    std::vector<float> mx(50, -1), my(50, -1), header(16, 0);
    std::vector<int32_t> mc(50, -1);
    // Markers of an earlier run are replaced, never kept.
    MarkerList list{mx.data(), my.data(), mc.data(), 50, 3};
    // All zeros means that no point is selected. ConicFitting needs a selection and so calls the
    // improver itself.
    std::vector<int32_t> selection(size_t(capacity), 0);
    // The report goes to standard output, so capturing starts right before the call and ends right
    // after it. An assertion placed in between would have its own failure text mixed into the
    // report.
    testing::internal::CaptureStdout();
    r.status = pivra_improver(format, header.data(), &n, o.types.data(), o.x.data(), o.y.data(),
                              &capacity, o.table.data(), &tablecap, selection.data(), &p, 1,
                              &list);
    r.out = testing::internal::GetCapturedStdout();
    // Cuts the arrays from the capacity to the n points now in use. This drops the unused spare
    // points and those behind a removal, and without it samePoints() would fail on length alone.
    // The table keeps its size.
    o.types.resize(size_t(n));
    o.x.resize(size_t(n));
    o.y.resize(size_t(n));
    r.o = o;
    for (int k = 0; k < list.count; ++k) {
        r.codes.push_back(mc[size_t(k)]);
        r.at.push_back({mx[size_t(k)], my[size_t(k)]});
    }
    // Sorts the codes but leaves `at` alone, so the pairing of code and position is lost from here
    // on.
    std::sort(r.codes.begin(), r.codes.end());
    return r;
}

// Builds an outline of straight-sided contours. The closing copy of the first point is added on
// the way, so four corners count as 5 points, and the expected counts and point numbers in the
// tests include it.
CorrOutline polygons(const std::vector<std::vector<std::pair<float, float>>> &contours)
{
    CorrOutline o;
    for (const auto &c : contours)
        o.polygon(c);
    return o;
}

// Four corners, 5 points once closed. In an outline that has this square first, a second contour
// starts at point number 6, index 5.
const std::vector<std::pair<float, float>> kSquare = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};

// Compares types and coordinates exactly, lengths included, so a coordinate moved by the smallest
// step already counts as a change. The contour table is not compared.
bool samePoints(const CorrOutline &a, const CorrOutline &b)
{
    return a.types == b.types && a.x == b.x && a.y == b.y;
}

} // namespace

TEST(ImproveDriver, ParameterDefaults)
{
    ImproveParam p;
    // Fills the whole structure, taken as 25 values of 4 bytes, with a pattern that differs from
    // all defaults. The 8 thresholds, 15 switches and 2 click coordinates checked below add up to
    // those 25. A new field needs a larger count here and a check of its own, or an initializer
    // that forgets it would go unnoticed.
    std::fill_n(reinterpret_cast<int32_t *>(&p), 25, 7);
    improve_param_init(&p);
    // A null pointer has to be accepted; the call only needs to return.
    improve_param_init(nullptr);
    // Listed in the same order as `expected`, since the loop pairs the two arrays by index.
    const float thresholds[] = {p.maxshiftext, p.maxareatiny, p.maxdevalign, p.maxdistdblp,
                                p.maxdistdblc, p.chantol,     p.mindeviflct, p.fitctol};
    const float expected[] = {30, 4, 1, 1, 10, 10, 25, 30};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(thresholds[k], expected[k]) << k;
    // `mode` is in the list as well: 0 means correcting, so a caller has to ask for display-only
    // mode.
    const int32_t switches[] = {p.extr_pnt_correction, p.tiny_contours, p.aligned_lines,
                                p.double_points, p.double_contours, p.channelize, p.inflections,
                                p.fit_conic, p.sequence_of_contours, p.overlaps, p.open_contours,
                                p.start_point_correction, p.single_tangent_points,
                                p.tangent_continuity, p.mode};
    for (int32_t s : switches)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(p.clickx, 0);
    EXPECT_EQ(p.clicky, 0);
}

TEST(ImproveDriver, ChecksOneByOne)
{
    // The edge after the corner is 2 units long, so the corner is about 0.3 off the line for 0.15
    // rad and about 0.4 for 0.2 rad. Both are within the default maxdevalign of 1. That only the
    // first one is removed therefore comes from the angle and not from the distance.
    const auto turn = [](double rad) {
        // A corner at (1000, 0) turning by rad, with an edge of 2 units after
        // it, so the corner lies within a unit of the line past it.
        return polygons({{{0, 0},
                          {1000, 0},
                          {float(1000 + 2 * std::cos(rad)), float(2 * std::sin(rad))},
                          {500, 800}}});
    };
    // Of the three tangent points, number 4 is proper, since it joins a straight line to a curve.
    // Numbers 2 and 6 have the same kind of neighbour on both sides, hence two markers and no
    // mention of dig 4.
    CorrOutline curves;
    // Tangent points 2 (between corners), 4 (between a corner and a curve
    // point) and 6 (between curve points).
    curves.contour({{0, 0, 13}, {300, -100, 15}, {600, 0, 13}, {900, 300, 15}, {1000, 800, 14},
                    {500, 900, 15}, {200, 700, 14}});
    const CorrOutline narrow = narrowPoints();
    // Squares centred on the origin, so the one with the smaller h lies inside the other and is
    // its hole.
    const auto square = [](float h) {
        return std::vector<std::pair<float, float>>{{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    };
    // Shared by the correcting and the display-only row, because the proposed order is printed in
    // both modes. The blank line after each entry belongs to the ZR wording; the cubic form of
    // this report has none.
    const std::vector<std::string> reordering = {
        "improper sequence of contours !\n", "new contour # 1 should be old contour # 2\n\n",
        "new contour # 2 should be old contour # 1\n\n"};
    // One row per run. An `absent` entry of "\n" demands that not a single line is printed.
    // `unchanged` set to true requires identical points, while false asserts nothing, so rows that
    // correct something rely on `points`, `lines` and `also`.
    struct Case {
        const char *what;
        CorrOutline in;
        // Runs on top of the defaults, so a row that sets no threshold is measured against them.
        // With maxdistdblc at 10, a second square with one corner 9 units away still counts as
        // identical, and with that corner 11 units away it does not.
        std::function<void(ImproveParam &)> set;
        int format;
        int points;                      // after the run, -1: as before
        std::vector<int32_t> codes;      // sorted
        std::vector<std::string> lines;  // in the output
        std::vector<std::string> absent; // not in the output
        bool unchanged;
        // The default lets the rows without an extra check end at `unchanged`.
        std::function<void(const Result &)> also = nullptr;
    } cases[] = {
        {"every switch off", polygons({kSquare, {{200, 200}, {200, 400}, {400, 200}}}),
         [](ImproveParam &) {}, 1, -1, {}, {}, {"\n"}, true},
        {"aligned corner 0.1 off its line, correcting",
         polygons({{{0, 0}, {500, 0.1f}, {1000, 0}, {1000, 1000}, {0, 1000}}}),
         [](ImproveParam &p) { p.aligned_lines = 1; }, 1, 5, {6},
         {"aligned straight lines at dig  1\n", "aligned straights removed deleting dig 2 \n\n"},
         {}, false},
        {"aligned corner, display only",
         polygons({{{0, 0}, {500, 0.1f}, {1000, 0}, {1000, 1000}, {0, 1000}}}),
         [](ImproveParam &p) {
             // In display-only mode the aligned corner is marked 7 instead of 6. The row after
             // this one gets 7 in correcting mode too, because its aligned point is the contour's
             // start and stays: 7 stands for found but not corrected.
             p.aligned_lines = 1;
             p.mode = 1;
         },
         1, -1, {7}, {"aligned straight lines at dig  1\n"}, {"removed"}, true},
        {"aligned start point of the first contour is kept",
         polygons({{{500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, kSquare}),
         [](ImproveParam &p) { p.aligned_lines = 1; }, 1, -1, {7},
         {"aligned straight lines at dig  5\n", "could NOT be corrected automatically \n"},
         {"removed"}, true},
        {"a turn of 0.15 rad next to the line", turn(0.15),
         [](ImproveParam &p) { p.aligned_lines = 1; }, 1, 4, {6}, {"deleting dig 2 "}, {}, false},
        {"a turn of 0.2 rad next to the line", turn(0.2),
         [](ImproveParam &p) { p.aligned_lines = 1; }, 1, -1, {}, {}, {"aligned"}, true},
        {"two identical squares, correcting", polygons({kSquare, kSquare}),
         [](ImproveParam &p) { p.double_contours = 1; }, 1, 5, {16, 16, 16, 16},
         {"identical contours  dig 1 thru 5 and dig 6 thru 10\n",
          "double contours corrected by deleting one contour\n"},
         {}, false},
        {"two identical squares, display only", polygons({kSquare, kSquare}),
         [](ImproveParam &p) {
             // The pair is still reported, now with 17 in place of 16, and both squares stay, so
             // the count remains at 10 instead of falling to 5.
             p.double_contours = 1;
             p.mode = 1;
         },
         1, -1, {17, 17, 17, 17}, {"identical contours"}, {"deleting"}, true},
        {"the same square from another start point",
         polygons({kSquare, {{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}}),
         [](ImproveParam &p) { p.double_contours = 1; }, 1, -1, {}, {}, {"identical"}, true},
        {"one point 9 units away",
         polygons({kSquare, {{0, 0}, {1009, 0}, {1000, 1000}, {0, 1000}}}),
         [](ImproveParam &p) { p.double_contours = 1; }, 1, 5, {16, 16, 16, 16},
         {"identical"}, {}, false},
        {"one point 11 units away",
         polygons({kSquare, {{0, 0}, {1011, 0}, {1000, 1000}, {0, 1000}}}),
         [](ImproveParam &p) { p.double_contours = 1; }, 1, -1, {}, {}, {"identical"}, true},
        {"single tangent points, correcting", curves,
         [](ImproveParam &p) { p.single_tangent_points = 1; }, 1, -1, {8, 8},
         {"single tangent point dig 2\n", "corrected by changing label\n\n",
          "single tangent point dig 6\n"},
         {"dig 4"}, false},
        {"single tangent points, display only", curves,
         [](ImproveParam &p) {
             // The labels of points 2 and 6 stay as they were and the markers turn from 8 to 9.
             p.single_tangent_points = 1;
             p.mode = 1;
         },
         1, -1, {9, 9}, {"single tangent point dig 2\n"}, {"changing"}, true},
        {"single tangent points on BE", polygons({kSquare}),
         [](ImproveParam &p) { p.single_tangent_points = 1; }, 2, -1, {},
         {"Correction of single tangent points not supported on BE/QQ format\n"}, {"dig"}, true},
        {"tangent continuity on ZR", curves, [](ImproveParam &p) { p.tangent_continuity = 1; }, 1,
         -1, {}, {"Correction of tangent_continuity not supported on ZR format\n"}, {"dig"},
         true},
        {"a format of none of the three", polygons({kSquare}),
         [](ImproveParam &p) {
             // Two switches are on, yet a format that is none of the three gives one message, no
             // check output and still a status of 0.
             p.aligned_lines = 1;
             p.single_tangent_points = 1;
         },
         3, -1, {}, {"Unknown Format (no ZR/BE/QQ) .\n"}, {"dig"}, true},
        {"narrow points, correcting", narrow,
         [](ImproveParam &p) {
             // The distance has to be raised for this fixture: with the default maxdistdblp of 1,
             // as the third narrow row shows, nothing is reported.
             p.double_points = 1;
             p.maxdistdblp = 5;
         },
         1, 7, {10},
         {"narrow point (different label) at dig 6\n",
          "narrow point (different label) corrected\n"},
         {"same label"}, false},
        {"narrow points, display only", narrow,
         [](ImproveParam &p) {
             // Unlike most of the other checks, this one uses the same marker code, 10, in both
             // modes. Only the "corrected" line and the point count tell the modes apart.
             p.double_points = 1;
             p.maxdistdblp = 5;
             p.mode = 1;
         },
         1, -1, {10}, {"narrow point (different label) at dig 6\n"}, {"corrected"}, true},
        {"narrow points beyond the distance", narrow,
         [](ImproveParam &p) { p.double_points = 1; }, 1, -1, {}, {}, {"\n"}, true},
        {"hole before its outer contour, correcting", polygons({square(50), square(100)}),
         [](ImproveParam &p) { p.sequence_of_contours = 1; }, 1, -1, {}, reordering, {}, false,
         [](const Result &r) {
             // Checked here and not in `reordering`, because the display-only row shares that list
             // and must not print this line.
             EXPECT_NE(r.out.find("sequence of contours corrected\n\n"), std::string::npos);
             // The outer square, h = 100, has to come first now. The total is the same before and
             // after, so only the coordinates can show the swap.
             EXPECT_EQ(r.o.x[0], -100);
             // Index 5 is the first point of the second contour, as the square before it takes up
             // 5 points with its closing copy.
             EXPECT_EQ(r.o.x[5], -50);
         }},
        {"hole before its outer contour, display only", polygons({square(50), square(100)}),
         [](ImproveParam &p) {
             // The proposed order is printed as before, but the hole stays in front and nothing is
             // called corrected.
             p.sequence_of_contours = 1;
             p.mode = 1;
         },
         1, -1, {}, reordering, {"corrected"}, true},
        {"outer contour before its hole", polygons({square(100), square(50)}),
         [](ImproveParam &p) { p.sequence_of_contours = 1; }, 1, -1, {}, {}, {"\n"}, true},
        {"a figure eight and two crossing squares",
         polygons({{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}},
                   {{3000, 0}, {4000, 0}, {4000, 1000}, {3000, 1000}},
                   {{3500, 500}, {4500, 500}, {4500, 1500}, {3500, 1500}}}),
         [](ImproveParam &p) { p.overlaps = 1; }, 1, -1, {22, 23, 23},
         {"selfoverlapping contour at x 500 y 500", "two intersecting contours at x 4000 y 500",
          "two intersecting contours at x 3500 y 1000",
          "intersecting contours could NOT be corrected automatically"},
         {}, true},
    };
    // The last row expects markers without any change although it runs in correcting mode:
    // crossings are only reported. The figure eight crosses itself at (500, 500), marked 22, and
    // the two squares cross at (4000, 500) and (3500, 1000), marked 23 each.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorrOutline before = c.in;
        // No spare points are passed, so the capacity equals the number of points. A row whose
        // check inserts points does not belong in this table.
        Result r = improve(c.in, c.set, c.format);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.o.count(), c.points < 0 ? before.count() : c.points);
        EXPECT_EQ(r.codes, c.codes);
        for (const std::string &l : c.lines)
            EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        for (const std::string &l : c.absent)
            EXPECT_EQ(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        // Guards against a silent change that leaves the number of points alone, such as a moved
        // coordinate or a changed label.
        if (c.unchanged)
            EXPECT_TRUE(samePoints(r.o, before));
        if (c.also)
            c.also(r);
        // Whatever the check did, the table describes the points left.
        int first = 0, last = 0;
        // Ends as the number of the last point of the last contour, which must equal the point
        // count. After one of two identical squares is deleted both are 5; a table still listing
        // the deleted contour would end at 10.
        int total = 0;
        // Contour numbers start at 1, and zr4poi takes its arguments by address, the loop counter
        // included.
        for (int k = 1; k <= r.o.contours(); ++k) {
            int sense = 0, nesting = 0, st = 0;
            zr4poi(r.o.table.data(), &k, &sense, &nesting, &first, &last, &st);
            EXPECT_EQ(st, 0);
            total = last;
        }
        EXPECT_EQ(total, r.o.count());
    }
}

TEST(ImproveDriver, OpenContours)
{
    // The last point 0.001 from the start, and a contour of one point.
    CorrOutline open = polygons({kSquare});
    // Moves the closing copy and not a corner of the square: polygon() put it last, at (0, 0).
    open.x.back() = 0.001f;
    struct Case {
        int mode;
        std::vector<int32_t> codes;
        const char *line;
        // Whether the closing copy is expected to sit exactly on the start after the run.
        bool closed;
    } cases[] = {
        {0, {14}, "corrected by shifting the end point onto the start point\n\n", true},
        {1, {15}, "open contour found at dig 1\n", false},
    };
    for (const Case &c : cases) {
        // The lambda may refer to the row by reference, since improve() calls it before returning.
        Result r = improve(open, [&](ImproveParam &p) {
            p.open_contours = 1;
            p.mode = c.mode;
        });
        EXPECT_EQ(r.codes, c.codes) << c.mode;
        // The finding itself is reported in both modes; `line` holds what differs.
        EXPECT_NE(r.out.find("open contour found at dig 1\n"), std::string::npos);
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        // An exact comparison on purpose: the end has to land on the start's coordinate, and the
        // remaining 0.001 would count as open.
        EXPECT_EQ(r.o.x.back() == 0, c.closed) << c.mode;
        // Stops the test here if the number of markers is wrong, because the next statement reads
        // at[0].
        ASSERT_EQ(r.at.size(), 1u);
        // The marker sits on the start point, not on the end point 0.001 beside it.
        EXPECT_EQ(r.at[0], std::make_pair(0.f, 0.f));
    }
    CorrOutline single;
    // Builds the contour by hand, as contour() would append a closing copy and make it two points.
    // Starts are numbered from 1.
    single.starts.push_back(1);
    single.put(12, 5, 5);
    Result r = improve(single, [](ImproveParam &p) { p.open_contours = 1; });
    EXPECT_NE(r.out.find("open single start point contour found at dig 1\n"
                         "correction possible by single start point option"),
              std::string::npos)
        << r.out;
    // A contour of one point is described and left to the start point option, so it gets no marker
    // even in correcting mode.
    EXPECT_TRUE(r.codes.empty());
}

TEST(ImproveDriver, LabelsNameInputPoints)
{
    // Two aligned corners: after the first is removed the second is still
    // reported by its number in the input.
    Result r = improve(polygons({{{0, 0}, {500, 0.1f}, {1000, 0}, {1000, 1000}, {0, 1000},
                                  {0.1f, 500}}}),
                       [](ImproveParam &p) { p.aligned_lines = 1; });
    // The number is that of the point removed, (500, 0.1).
    EXPECT_NE(r.out.find("deleting dig 2 \n"), std::string::npos) << r.out;
    // The point (0.1, 500) was number 6 in the input but is the fifth once point 2 has gone.
    // Printing its current position would give "dig 5" and point the user at the wrong place.
    EXPECT_NE(r.out.find("deleting dig 6 \n"), std::string::npos) << r.out;
    // Six corners and the closing copy make 7 points, less the two removed.
    EXPECT_EQ(r.o.count(), 5);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{6, 6}));
}

TEST(ImproveDriver, ExtremePointsAndChannels)
{
    // Curve points of an ellipse that miss its x and y extremes.
    CorrOutline ellipse;
    std::vector<CorrPoint> pts;
    // Eight curve points at steps of 45 degrees, turned by 0.3 rad so that none falls on an axis.
    // The largest x is then 1000 * cos(0.3), about 955.
    for (int k = 0; k < 8; ++k) {
        const double t = 0.3 + 2 * 3.14159265358979 * k / 8;
        pts.push_back({float(1000 * std::cos(t)), float(600 * std::sin(t)), 14});
    }
    ellipse.contour(pts);
    struct Case {
        int mode;
        bool moved;
        // The complete output, not a part of it: display-only mode has to print nothing at all
        // here.
        const char *line;
    } cases[] = {{0, true, "improved extreme points if possible\n"}, {1, false, ""}};
    for (const Case &c : cases) {
        Result r = improve(
            ellipse,
            [&](ImproveParam &p) {
                // The run gets 40 spare points, room for the extreme points to be inserted.
                p.extr_pnt_correction = 1;
                p.mode = c.mode;
            },
            1, 40);
        EXPECT_EQ(r.out, c.line);
        // Looks for the largest coordinate instead of a certain index, so the test does not depend
        // on where new points are placed.
        const float maxX = *std::max_element(r.o.x.begin(), r.o.x.end());
        const float maxY = *std::max_element(r.o.y.begin(), r.o.y.end());
        if (c.moved) {
            // The input's points reach x 955 and y 574 only; its curve comes
            // close to the ellipse's 1000 and 600.
            EXPECT_GT(maxX, 980);
            EXPECT_LT(maxX, 1010);
            EXPECT_GT(maxY, 590);
            EXPECT_LT(maxY, 610);
        } else {
            EXPECT_TRUE(samePoints(r.o, ellipse));
        }
    }
    // Channelize runs for every format before the format's own checks, also
    // in display-only mode.
    for (int format : {1, 2, 3}) {
        // The right side leans by 4 units, from x 1000 to x 1004, which is less than the default
        // chantol of 10.
        Result r = improve(polygons({{{0, 0}, {1000, 0}, {1004, 1000}, {0, 1000}}}),
                           [](ImproveParam &p) {
                               p.channelize = 1;
                               p.mode = 1;
                           },
                           format);
        // Format 3 takes part in the run, but nothing is asserted about its points.
        if (format == 3)
            continue;
        // The side has to become exactly vertical. Which x it takes is left open, as long as it
        // lies between the two it had.
        EXPECT_EQ(r.o.x[1], r.o.x[2]) << format;
        EXPECT_GE(r.o.x[1], 1000) << format;
        EXPECT_LE(r.o.x[1], 1004) << format;
    }
}

TEST(ImproveDriver, TinyContours)
{
    // A 2 by 2 square has area 4, the threshold: kept; 1.9 by 2 is tiny.
    const auto outline = [](float w) {
        // A large square that has to stay, then the small contour, which starts at point 6. With w
        // = 1.9 its area is 3.8, just below the default maxareatiny of 4.
        return polygons({kSquare, {{300, 300}, {300 + w, 300}, {300 + w, 302}, {300, 302}}});
    };
    // The marker is 29 whether or not the contour is removed, so for this check the code does not
    // show the mode; the point count and the second report line do.
    struct Case {
        const char *what;
        float width;
        int format, mode;
        int points;
        std::vector<int32_t> codes;
        const char *line;
    } cases[] = {
        {"area at the threshold", 2, 1, 0, 10, {}, ""},
        {"below it, correcting", 1.9f, 1, 0, 5, {29},
         "tiny contour at dig 6\ncorrected by removing tiny contour\n"},
        {"below it, display only", 1.9f, 1, 1, 10, {29}, "tiny contour at dig 6\n"},
        {"below it, BE", 1.9f, 2, 0, 5, {29},
         "tiny contour at dig 6\ncorrected by removing tiny contour\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = improve(outline(c.width), [&](ImproveParam &p) {
            p.tiny_contours = 1;
            p.mode = c.mode;
        }, c.format);
        EXPECT_EQ(r.o.count(), c.points);
        EXPECT_EQ(r.codes, c.codes);
        // The whole text is compared, so the contour at the threshold must not print anything.
        EXPECT_EQ(r.out, c.line);
        // Both contours have 5 points, closing copy included: 10 points mean 2 contours, 5 points
        // mean 1. This shows that the table lost its entry along with the points.
        EXPECT_EQ(r.o.contours(), c.points / 5);
    }
}

TEST(ImproveDriver, StartPoints)
{
    // A ZR contour starting at a curve point, a QQ contour ending at an
    // off-curve point, and one ending at a corner.
    CorrOutline zr;
    // contour() gives the first point the start type 12 and leaves the given type, here 14, on the
    // closing copy. The checks thus learn from the end of a contour what kind of point its start
    // is.
    zr.contour({{500, 0, 14}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}, {0, 0, 13}});
    CorrOutline qq;
    // The same points read as QQ, where 14 is an off-curve control, so the contour would start at
    // a point its curve does not pass through.
    qq.contour({{500, 0, 14}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}, {0, 0, 13}});
    CorrOutline qqCorner = polygons({kSquare});
    struct Case {
        const char *what;
        CorrOutline in;
        int format, mode;
        std::vector<int32_t> codes;
        const char *line;
        bool unchanged;
    } cases[] = {
        {"ZR, correcting", zr, 1, 0, {12}, "corrected startpoint at dig 1\n", false},
        {"ZR, display only", zr, 1, 1, {13}, "improper startpoint at dig 1\n", true},
        {"QQ, correcting", qq, 4, 0, {12}, "corrected startpoint at dig 1\n", false},
        {"QQ ending at a corner", qqCorner, 4, 0, {}, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = improve(c.in, [&](ImproveParam &p) {
            p.start_point_correction = 1;
            p.mode = c.mode;
        }, c.format);
        EXPECT_EQ(r.codes, c.codes);
        EXPECT_EQ(r.out, c.line);
        EXPECT_EQ(samePoints(r.o, c.in), c.unchanged);
        // In both modes the marker shows the old, improper start at (500, 0), not the corner that
        // replaces it. The guard is needed because the row without codes has no at[0].
        if (!c.codes.empty()) {
            EXPECT_EQ(r.at[0], std::make_pair(500.f, 0.f));
        }
        // The list has been rotated: (1000, 0), the second input point and first corner, now leads
        // with type 12, and the closing copy has moved with it. Checking both ends catches a
        // rotation that forgets the copy.
        if (!c.unchanged) {
            // The contour now starts and ends at its first corner.
            EXPECT_EQ(r.o.types.front(), 12);
            EXPECT_EQ(std::make_pair(r.o.x.front(), r.o.y.front()), std::make_pair(1000.f, 0.f));
            EXPECT_EQ(std::make_pair(r.o.x.back(), r.o.y.back()), std::make_pair(1000.f, 0.f));
        }
    }
    // QQ without a start point at 1, display only: reported, type kept.
    CorrOutline noStart = polygons({kSquare});
    // Takes the start label away after polygons() has set it, leaving an ordinary corner in first
    // place.
    noStart.types[0] = 13;
    Result r = improve(noStart, [](ImproveParam &p) {
        p.start_point_correction = 1;
        p.mode = 1;
    }, 4);
    EXPECT_NE(r.out.find("startpoint missing at dig 1\n"), std::string::npos) << r.out;
    // Display-only mode may report the absent start label but must not put it back; the marker is
    // accordingly 13, not 12.
    EXPECT_EQ(r.o.types[0], 13);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{13}));
}

TEST(ImproveDriver, ConicFitting)
{
    // A circle with corners at (1000, 0) and (-1000, 0) and a run of 23
    // curve points above and below, and a square beside it.
    CorrOutline o;
    std::vector<CorrPoint> pts;
    // Steps of 7.5 degrees. k = 0 and k = 24 are the corners, so k = 1 to 23 form the upper run
    // and k = 25 to 47 the lower one.
    for (int k = 0; k < 48; ++k) {
        const double t = 3.14159265358979 * k / 24;
        pts.push_back({float(1000 * std::cos(t)), float(1000 * std::sin(t)),
                       k % 24 == 0 ? 13 : 14});
    }
    o.contour(pts);
    // With its closing copy the circle takes up points 1 to 49, so the square is 50 to 54 and the
    // selected point 52 belongs to it.
    o.polygon({{3000, 0}, {4000, 0}, {4000, 1000}, {3000, 1000}});
    // The click (5, 1010) lies beside the curve point (0, 1000), so only the upper run is fitted.
    // A selection takes precedence over the click: with a circle point selected both runs are
    // fitted although the click is far away, and with a square point selected the same click at
    // (5, 1010) does nothing.
    struct Case {
        const char *what;
        int selected; // 1-based, 0 for none
        float clickx, clicky;
        // `fewer` expects the fit to save points; `lowerKept` expects the lower run to still have
        // its 23 curve points.
        bool fewer, lowerKept;
    } cases[] = {
        {"click beside a curve point", 0, 5, 1010, true, true},
        {"click at a corner", 0, 3990, 10, false, true},
        {"a selected point of the circle", 1, 4000, 4000, true, false},
        {"a selected point of the square", 52, 5, 1010, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorrOutline in = o;
        ASSERT_EQ(in.finish(), 0);
        const int before = in.count();
        // The capacity equals the points in use, so the fit has to manage without spare room.
        int n = before, capacity = before, tablecap = int(in.table.size());
        ImproveParam p;
        improve_param_init(&p);
        p.fit_conic = 1;
        p.clickx = c.clickx;
        p.clicky = c.clicky;
        std::vector<int32_t> selection(size_t(before), 0);
        // Selected numbers count from 1 and the array from 0.
        if (c.selected)
            selection[size_t(c.selected - 1)] = 1;
        testing::internal::CaptureStdout();
        // Called directly and not through improve(), because a row may need a selection. The
        // header and the marker list are passed as null, so this also covers a caller who wants no
        // markers.
        EXPECT_EQ(pivra_improver(1, nullptr, &n, in.types.data(), in.x.data(), in.y.data(),
                                 &capacity, in.table.data(), &tablecap, selection.data(), &p, 1,
                                 nullptr),
                  0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(n < before, c.fewer) << n;
        // The line is printed for each row, with equal numbers when nothing was fitted.
        EXPECT_EQ(out, "fitconic: #digs before " + std::to_string(before) + " after "
                           + std::to_string(n) + "\n");
        // The square is never touched, and the circle stays a circle.
        in.types.resize(size_t(n));
        int sq = 0, lower = 0;
        for (int i = 0; i < n; ++i) {
            // The circle reaches no further than x 1000, so x from 3000 on identifies the square.
            // Of the circle's points, those that are not of type 14 have to lie within 1 unit of
            // its radius, and the remaining ones below the axis are counted.
            if (in.x[size_t(i)] >= 3000)
                ++sq;
            else if (in.types[size_t(i)] != 14)
                EXPECT_NEAR(std::hypot(in.x[size_t(i)], in.y[size_t(i)]), 1000, 1);
            else if (in.y[size_t(i)] < 0)
                ++lower;
        }
        EXPECT_EQ(sq, 5);
        // Compares two truth values: a lower run of 23 is demanded where it must survive, and a
        // different number where it must have been fitted.
        EXPECT_EQ(lower == 23, c.lowerKept) << lower;
    }
}

TEST(ImproveDriver, CubicAndQuadraticOutlines)
{
    // One cubic from (0, 0) by its control points to the on-curve point e,
    // closed by straight lines.
    const auto cubic = [](std::pair<float, float> c1, std::pair<float, float> c2,
                          std::pair<float, float> e, std::pair<float, float> back) {
        // Five points and the closing copy make 6. In a cubic outline type 14 marks a control
        // point and 13 an on-curve corner.
        CorrOutline o;
        o.contour({{0, 0, 13},
                   {c1.first, c1.second, 14},
                   {c2.first, c2.second, 14},
                   {e.first, e.second, 13},
                   {back.first, back.second, 13}});
        return o;
    };
    // Turns by about 100 degrees; C1 lies 5 beside and 55 above the start.
    const CorrOutline turn100 = cubic({5, 55}, {-35, 95}, {-95, 90}, {-150, -50});
    // A quarter turn with axis-parallel handles, and a turn of about 87
    // degrees.
    const CorrOutline quarter = cubic({0, 55}, {45, 100}, {100, 100}, {100, -200});
    // Differs from `quarter` in the end point alone, which is 3 higher. The curve leaves straight
    // up and arrives along (55, 3), about 3 degrees above level, so it turns by about 87 degrees,
    // below the quarter turn.
    const CorrOutline turn87 = cubic({0, 55}, {45, 100}, {100, 103}, {100, -200});
    // Both handles lie 0.5 above the chord. They are deleted and leave a straight line, so 6
    // points become 4.
    const CorrOutline flat = cubic({300, 0.5f}, {700, 0.5f}, {1000, 0}, {500, 800});
    // The handles lie 0.5 to either side of the chord. The curve is as flat as the one before but
    // has an inflection, and it must not be reported.
    const CorrOutline sShape = cubic({300, 0.5f}, {600, -0.5f}, {1000, 0}, {500, 800});
    // With the handles 3 off the chord the section is still reported as straight, but it keeps its
    // points and is marked 3 instead of 2.
    const CorrOutline bulge = cubic({300, 3}, {700, 3}, {1000, 0}, {500, 800});
    // The second and third points are about 0.7 apart, within the default maxdistdblp of 1.
    const CorrOutline doubled
        = polygons({{{0, 0}, {1000, 0}, {1000.5f, 0.5f}, {1000, 1000}, {0, 1000}}});
    CorrOutline open = polygons({{{0, 0}, {1000, 0}, {1000.4f, 1000}, {0, 1000}}});
    // Moves the closing copy 3 units away from the start. On a cubic outline the gap is closed by
    // adding a point, so 5 points become 6, whereas the ZR check shifts the end.
    open.x.back() = 3;
    // Makes a setter for one switch, named by a pointer to member. The inner lambda copies that
    // pointer, because the parameter is gone by the time the setter runs.
    const auto on = [](int ImproveParam::*sw) {
        return [sw](ImproveParam &p) { p.*sw = 1; };
    };
    // The same as `on`, with display-only mode added.
    const auto shown = [](int ImproveParam::*sw) {
        return [sw](ImproveParam &p) {
            p.*sw = 1;
            p.mode = 1;
        };
    };
    // Here too `unchanged` asserts something only when it is true.
    struct Case {
        const char *what;
        CorrOutline in;
        std::function<void(ImproveParam &)> set;
        int format;
        int points; // -1: as before
        std::vector<int32_t> codes;
        std::vector<std::string> lines, absent;
        bool unchanged;
        std::function<void(const Result &)> also = nullptr;
    } cases[] = {
        {"a 100 degree turn, correcting", turn100, on(&ImproveParam::extr_pnt_correction), 2, -1,
         {4, 4},
         {"extrem point violation at dig 1, dphi ", "control point adjusted, dig 2\n",
          "control point adjusted, dig 3\n"},
         {"NOT"}, false,
         [](const Result &r) {
             EXPECT_EQ(r.o.x[1], 0);   // C1 above the start
             EXPECT_EQ(r.o.y[2], 90); // C2 level with the end
         }},
        {"a 100 degree turn, display only", turn100, shown(&ImproveParam::extr_pnt_correction),
         2, -1, {5}, {"extrem point violation at dig 1, dphi "}, {"adjusted"}, true},
        {"a quarter turn", quarter, on(&ImproveParam::extr_pnt_correction), 2, -1, {}, {},
         {"violation"}, true},
        {"an 87 degree turn", turn87, on(&ImproveParam::extr_pnt_correction), 2, -1, {}, {},
         {"violation"}, true},
        {"a flat cubic", flat, on(&ImproveParam::aligned_lines), 2, 4, {2, 2},
         {"straight section after dig 1, dphi ",
          "straight section removed by deleting points 2 and 3\n"},
         {}, false},
        {"a flat S-shaped cubic", sShape, on(&ImproveParam::aligned_lines), 2, -1, {}, {},
         {"straight"}, true},
        {"a flat cubic with handles off the chord", bulge, on(&ImproveParam::aligned_lines), 2,
         -1, {3, 3}, {"straight section could NOT be removed automatically\n"}, {"deleting"},
         true},
        {"double on-curve points, correcting", doubled, on(&ImproveParam::double_points), 2, 5,
         {10}, {"double points after dig 2\n", "corrected by deleting one anchor point\n"}, {},
         false},
        {"double on-curve points, display only", doubled, shown(&ImproveParam::double_points), 2,
         -1, {11}, {"double points after dig 2\n"}, {"deleting"}, true},
        {"an open contour, correcting", open, on(&ImproveParam::open_contours), 2, 6, {14},
         {"open contour found at dig 1\n", "corrected by adding another point\n"}, {}, false,
         [](const Result &r) {
             EXPECT_EQ(r.o.x[2], 1000.4f); // as it was: a second run finds nothing to do
             EXPECT_EQ(std::make_pair(r.o.x[5], r.o.y[5]), std::make_pair(0.f, 0.f));
             EXPECT_EQ(r.o.types[5], 13);
         }},
        {"an open contour, display only", open, shown(&ImproveParam::open_contours), 2, 5, {15},
         {"open contour found at dig 1\n"}, {"adding"}, false,
         [](const Result &r) {
             // Left as it was, not closed.
             EXPECT_EQ(r.o.x[2], 1000.4f);
             EXPECT_EQ(r.o.x[4], 3);
         }},
        {"a cubic outline with the hole first",
         polygons({{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}},
                   {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}}),
         on(&ImproveParam::sequence_of_contours), 2, -1, {},
         {"improper sequence of contours !\n", "new contour # 1 should be old contour # 2\n",
          "sequence of contours corrected\n"},
         {"\n\n"}, false, [](const Result &r) { EXPECT_EQ(r.o.x[0], -100); }},
        {"a cubic outline in order",
         polygons({{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}},
                   {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}}),
         on(&ImproveParam::sequence_of_contours), 2, -1, {}, {}, {"\n"}, true},
        {"a self-overlapping cubic outline",
         polygons({{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1500}}}), on(&ImproveParam::overlaps), 2,
         -1, {22}, {"selfoverlapping contour at x "}, {}, true},
        {"an aligned point of a QQ outline",
         polygons({{{0, 0}, {500, 0.1f}, {1000, 0}, {1000, 1000}, {0, 1000}}}),
         on(&ImproveParam::aligned_lines), 4, 5, {6},
         {"aligned straights removed deleting dig 2\n"}, {"dig 2 \n"}, false},
        {"double points of a QQ outline", doubled, on(&ImproveParam::double_points), 4, 5, {10},
         {"double points after dig 2\n"}, {}, false},
    };
    // The wording depends on the format, and some rows pin that down: the QQ report ends "deleting
    // dig 2" without the blank that the ZR report has before its line end, and the cubic contour
    // order is printed without empty lines.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Four spare points leave room for the one that closing the open contour adds.
        Result r = improve(c.in, c.set, c.format, 4);
        EXPECT_EQ(r.o.count(), c.points < 0 ? c.in.count() : c.points);
        EXPECT_EQ(r.codes, c.codes);
        for (const std::string &l : c.lines)
            EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        for (const std::string &l : c.absent)
            EXPECT_EQ(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        if (c.unchanged)
            EXPECT_TRUE(samePoints(r.o, c.in));
        if (c.also)
            c.also(r);
    }
}

TEST(ImproveDriver, CubicStartAndControlPoints)
{
    // Starts at a smooth join between two cubics; its first corner is
    // (1000, 500).
    CorrOutline smoothStart;
    // contour() labels the first point 12 and leaves 15 on the closing copy, so the smooth join
    // shows at the end of the contour only.
    smoothStart.contour({{500, 0, 15},
                         {700, 0, 14},
                         {800, 200, 14},
                         {1000, 500, 13},
                         {1000, 1000, 13},
                         {0, 1000, 13},
                         {0, 500, 13},
                         {200, 200, 14},
                         {300, 0, 14}});
    // A square whose closing point is marked smooth though no control point
    // is beside it: the tangent marks make it a corner, so the start stays.
    CorrOutline falseSmooth;
    falseSmooth.contour({{0, 0, 15}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}});
    // Puts the given control points on the bottom side of a square, between (0, 0) and (1000, 0).
    // Two of them make a proper cubic, while one or three do not fit the pairs a cubic needs.
    const auto withControls = [](const std::vector<std::pair<float, float>> &controls) {
        CorrOutline o;
        std::vector<CorrPoint> pts = {{0, 0, 13}};
        for (auto [cx, cy] : controls)
            pts.push_back({cx, cy, 14});
        for (CorrPoint p : std::vector<CorrPoint>{{1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}})
            pts.push_back(p);
        o.contour(pts);
        return o;
    };
    struct Case {
        const char *what;
        CorrOutline in;
        int mode;
        // One control makes a contour of 6 points, and a second control is added on the anchor
        // (1000, 0), giving 7. Three controls make 8, and two points are added: a smooth anchor at
        // (750, -75), midway between (600, -100) and (900, -50), and a partner for the last
        // control at (1000, 0). That gives 10 points and two markers.
        int points; // -1: as before
        std::vector<int32_t> codes;
        std::vector<std::string> lines, absent;
        // Looked up by exact position and type anywhere in the result. Two points may share a
        // position, as the control and the anchor at (1000, 0) do, so the type is what tells them
        // apart.
        std::vector<CorrPoint> has; // points of the result
    } cases[] = {
        {"a start at a smooth join", smoothStart, 0, -1, {12},
         {"corrected startpoint at dig 1\n"}, {"odd"}, {{1000, 500, 12}}},
        {"a start at a smooth join, display only", smoothStart, 1, -1, {13},
         {"improper startpoint at dig 1\n"}, {"odd"}, {{500, 0, 12}}},
        {"a false smooth closing point", falseSmooth, 0, -1, {}, {}, {"startpoint"},
         {{0, 0, 12}, {0, 0, 13}}},
        {"pairs of control points", withControls({{300, -100}, {700, -100}}), 0, -1, {}, {},
         {"\n"}, {}},
        {"one control point", withControls({{500, -100}}), 0, 7, {12},
         {"odd control point at dig 3\n", "corrected by inserting one more controlpoint\n"},
         {}, {{1000, 0, 14}, {1000, 0, 13}}},
        {"one control point, display only", withControls({{500, -100}}), 1, -1, {13},
         {"odd control point at dig 3\n"}, {"inserting"}, {}},
        {"three control points", withControls({{300, -100}, {600, -100}, {900, -50}}), 0, 10,
         {12, 12}, {"corrected by inserting one more anchorpoint\n"}, {},
         {{750, -75, 15}, {1000, 0, 14}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = improve(c.in, [&](ImproveParam &p) {
            p.start_point_correction = 1;
            p.mode = c.mode;
        }, 2, 4);
        EXPECT_EQ(r.o.count(), c.points < 0 ? c.in.count() : c.points);
        EXPECT_EQ(r.codes, c.codes);
        for (const std::string &l : c.lines)
            EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        for (const std::string &l : c.absent)
            EXPECT_EQ(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        for (const CorrPoint &p : c.has) {
            bool found = false;
            for (int i = 0; i < r.o.count(); ++i)
                found = found
                        || (r.o.x[size_t(i)] == p.x && r.o.y[size_t(i)] == p.y
                            && r.o.types[size_t(i)] == p.type);
            EXPECT_TRUE(found) << p.x << " " << p.y << " " << p.type;
        }
        // Holds for the display-only rows as a whole, so they need no flag of their own.
        if (c.mode == 1)
            EXPECT_TRUE(samePoints(r.o, c.in));
    }
}

TEST(ImproveDriver, QuadraticToCubicContours)
{
    struct Case {
        const char *what;
        std::vector<CorrPoint> qq; // one contour, the closing repeat included
        // Room for the cubic points. The last row offers 3 where 5 are needed and expects status
        // 17 together with the three points that did fit.
        int capacity;
        int status;
        // A quadratic's control Q becomes two cubic ones, each two thirds of the way from an end
        // to Q. From (0, 0) and (150, 150) with Q at (150, 0) this gives (100, 0) and (150, 50).
        // Between two controls in a row their midpoint becomes a smooth on-curve point, (300, 150)
        // in the third row. A control on the chord puts both cubic controls at the chord's middle,
        // (45, 0).
        std::vector<CorrPoint> be;
    } cases[] = {
        {"on-curve points only",
         {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {0, 0, 13}},
         20, 0,
         {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {0, 0, 13}}},
        {"one quadratic",
         {{0, 0, 12}, {150, 0, 14}, {150, 150, 13}, {0, 0, 13}},
         20, 0,
         {{0, 0, 12}, {100, 0, 14}, {150, 50, 14}, {150, 150, 15}, {0, 0, 13}}},
        {"two off-curve points in a row",
         {{0, 0, 12}, {300, 0, 14}, {300, 300, 14}, {0, 300, 13}, {0, 0, 13}},
         20, 0,
         {{0, 0, 12},
          {200, 0, 14},
          {300, 50, 14},
          {300, 150, 15},
          {300, 250, 14},
          {200, 300, 14},
          {0, 300, 15},
          {0, 0, 13}}},
        {"a control on the chord",
         {{0, 0, 12}, {60, 0, 14}, {90, 0, 13}, {0, 90, 13}, {0, 0, 13}},
         20, 0,
         {{0, 0, 12}, {45, 0, 14}, {45, 0, 14}, {90, 0, 15}, {0, 90, 13}, {0, 0, 13}}},
        {"a closing repeat off the curve",
         {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {0, 100, 13}, {0, 0, 14}},
         20, 0,
         {{100, 0, 12},
          {100, 100, 13},
          {0, 100, 13},
          {0, 100.f / 3, 14},
          {100.f / 3, 0, 14},
          {100, 0, 15}}},
        {"too little room", {{0, 0, 12}, {150, 0, 14}, {150, 150, 13}, {0, 0, 13}}, 3, 17,
         {{0, 0, 12}, {100, 0, 14}, {150, 50, 14}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorrOutline q;
        // put() is used instead of contour(), because the rows spell out the start label and the
        // closing repeat themselves, one of them with an off-curve repeat. In that row the cubic
        // contour has to start at the first on-curve point, (100, 0).
        for (const CorrPoint &p : c.qq)
            q.put(p.type, p.x, p.y);
        q.starts.push_back(1);
        ASSERT_EQ(q.finish(), 0);
        std::vector<int16_t> bt(size_t(c.capacity), -1);
        std::vector<float> bx(size_t(c.capacity)), by(size_t(c.capacity));
        // Both begin at -1 to show that the routine sets them on success as well as on failure.
        int count = -1, status = -1;
        qqtobe_contours(q.table.data(), q.types.data(), q.x.data(), q.y.data(), bt.data(),
                        bx.data(), by.data(), &c.capacity, &count, &status);
        EXPECT_EQ(status, c.status);
        // Ends the test on a wrong count, because the loop below indexes both lists up to it.
        ASSERT_EQ(count, int(c.be.size()));
        for (int i = 0; i < count; ++i) {
            // Types have to match exactly; coordinates get a small margin, since thirds such as
            // 100 / 3 are rounded in float.
            EXPECT_EQ(bt[size_t(i)], c.be[size_t(i)].type) << i;
            EXPECT_NEAR(bx[size_t(i)], c.be[size_t(i)].x, 1e-3) << i;
            EXPECT_NEAR(by[size_t(i)], c.be[size_t(i)].y, 1e-3) << i;
        }
    }
}

TEST(ImproveDriver, QuadraticChecksOverTheCubicForm)
{
    const auto square = [](float h) {
        return std::vector<std::pair<float, float>>{{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    };
    CorrOutline curved;
    // One quadratic below the bottom side and three straight sides. With nothing to correct, the
    // outline has to come back point for point, although the check looks at its cubic form.
    curved.contour({{0, 0, 13}, {500, -300, 14}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}});
    struct Case {
        const char *what;
        CorrOutline in;
        std::function<void(ImproveParam &)> set;
        std::vector<std::string> lines;
        bool unchanged;
        std::function<void(const Result &)> also = nullptr;
    } cases[] = {
        {"a self-overlapping QQ contour", polygons({{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1500}}}),
         [](ImproveParam &p) { p.overlaps = 1; }, {"selfoverlapping contour at x "}, true},
        {"a QQ curve with nothing to find", curved, [](ImproveParam &p) { p.overlaps = 1; }, {},
         true},
        {"a QQ hole first", polygons({square(50), square(100)}),
         [](ImproveParam &p) { p.sequence_of_contours = 1; },
         {"improper sequence of contours !\n", "sequence of contours corrected\n"}, false,
         [](const Result &r) {
             // The points themselves are also checked for number: the way to the cubic form and
             // back must not add or drop any for two plain squares.
             EXPECT_EQ(r.o.count(), 10);
             EXPECT_EQ(r.o.x[0], -100);
             EXPECT_EQ(r.o.x[5], -50);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // In cubic form a quadratic has two controls instead of one, so an outline may need more
        // points than it came with; 20 spare ones are offered.
        Result r = improve(c.in, c.set, 4, 20);
        for (const std::string &l : c.lines)
            EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        if (c.unchanged)
            EXPECT_TRUE(samePoints(r.o, c.in)) << r.o.count();
        if (c.also)
            c.also(r);
    }
}

TEST(ImproveDriver, QuadraticDisplayOnlyKeepsThePoints)
{
    // Points the way back through the cubic form would rewrite: an implied
    // on-curve point between two controls, a smooth on-curve point.
    CorrOutline implied, smooth;
    // The on-curve point between the two controls, (300, 150), is implied and not stored. Writing
    // it out would change the count.
    implied.contour({{0, 0, 13}, {300, 0, 14}, {300, 300, 14}, {0, 300, 13}});
    // The point at (1000, 0) has the smooth label 15, which a rewrite could turn into another type
    // without moving it.
    smooth.contour({{0, 0, 13}, {500, -300, 14}, {1000, 0, 15}, {1000, 1000, 13}, {0, 1000, 13}});
    struct Case {
        const char *what;
        std::function<void(ImproveParam &)> set;
        bool unchanged;
    } cases[] = {
        {"overlaps", [](ImproveParam &p) { p.overlaps = 1; }, true},
        {"contour order", [](ImproveParam &p) { p.sequence_of_contours = 1; }, true},
        {"tangent continuity", [](ImproveParam &p) { p.tangent_continuity = 1; }, true},
        {"straight sections", [](ImproveParam &p) { p.aligned_lines = 1; }, true},
        // Extreme points are inserted in display-only mode too.
        {"extreme points", [](ImproveParam &p) { p.extr_pnt_correction = 1; }, false},
    };
    for (const Case &c : cases)
        for (const CorrOutline *in : {&implied, &smooth}) {
            // Names the outline by comparing addresses, so a failure shows which of the two was in
            // use.
            SCOPED_TRACE(std::string(c.what) + (in == &implied ? ", implied" : ", smooth"));
            // `mode` is set after the row's own setter, which makes the run display-only whatever
            // the setter does.
            const Result r = improve(*in, [&](ImproveParam &p) {
                c.set(p);
                p.mode = 1;
            }, 4, 20);
            // The implied point's contour has no extreme to insert.
            EXPECT_EQ(samePoints(r.o, *in), c.unchanged || in == &implied) << r.o.count();
        }
}

TEST(ImproveDriver, TangentContinuity)
{
    // Two cubics bending left meet at (1000, 0): the first arrives along +x,
    // the second leaves turned by kink degrees; its first control point
    // lies 300 from the joint.
    const auto joint = [](double kink) {
        // Degrees to radians; the second curve's first control is then placed 300 from the joint
        // in that direction.
        const double a = kink * 3.14159265358979 / 180;
        CorrOutline o;
        o.contour({{0, 200, 13},
                   {300, 0, 14},
                   {700, 0, 14},
                   {1000, 0, 13},
                   {float(1000 + 300 * std::cos(a)), float(300 * std::sin(a)), 14},
                   {1700, 300, 14},
                   {2000, 700, 13},
                   {0, 700, 13}});
        return o;
    };
    // The rows bracket what is taken for a faulty joint: 10 degrees is reported, while half a
    // degree passes as smooth and 20 degrees as an intended corner. The codes run the other way
    // round from most checks here: 27 is corrected and 26 only shown.
    struct Case {
        const char *what;
        double kink;
        int format, mode;
        std::vector<int32_t> codes;
        std::vector<std::string> lines, absent;
        bool unchanged;
    } cases[] = {
        {"a 10 degree kink", 10, 2, 0, {27},
         {"bad tangent continuity dig 4 angle 10.0", "bad tangent continuity at dig 4 corrected\n"},
         {}, false},
        {"a 10 degree kink, display only", 10, 2, 1, {26},
         {"bad tangent continuity dig 4 angle 10.0"}, {"corrected"}, true},
        {"half a degree", 0.5, 2, 0, {}, {}, {"tangent"}, true},
        {"20 degrees", 20, 2, 0, {}, {}, {"tangent"}, true},
        // Turned the other way, the two curves turn by 97 degrees together.
        {"curves turning a quarter circle or more", -10, 2, 0, {}, {}, {"tangent"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CorrOutline in = joint(c.kink);
        Result r = improve(in, [&](ImproveParam &p) {
            p.tangent_continuity = 1;
            p.mode = c.mode;
        }, c.format);
        EXPECT_EQ(r.codes, c.codes);
        for (const std::string &l : c.lines)
            EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        for (const std::string &l : c.absent)
            EXPECT_EQ(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        // Compares in both directions, so a row with `unchanged` false fails if nothing was
        // corrected.
        EXPECT_EQ(samePoints(r.o, in), c.unchanged);
        if (!c.unchanged) {
            // The control point turned onto the arriving tangent, 300 away.
            EXPECT_NEAR(r.o.x[4], 1300, 0.01);
            EXPECT_NEAR(r.o.y[4], 0, 0.01);
            // The joint was a corner, type 13, and has to be labelled smooth once its tangents
            // agree.
            EXPECT_EQ(r.o.types[3], 15);
        }
    }
    // A QQ joint with a 10 degree kink, judged on the cubic form: the
    // quadratic control after it comes back on the arriving tangent.
    const double a = 10 * 3.14159265358979 / 180;
    CorrOutline qq;
    // The same joint with one quadratic to either side. The control after it lies 500 away, turned
    // by 10 degrees, at about (1492.4, 86.8).
    qq.contour({{0, 200, 13},
                {500, 0, 14},
                {1000, 0, 13},
                {float(1000 + 500 * std::cos(a)), float(500 * std::sin(a)), 14},
                {2000, 700, 13},
                {0, 700, 13}});
    Result r = improve(qq, [](ImproveParam &p) { p.tangent_continuity = 1; }, 4, 20);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{27}));
    // The correction has to keep the number of points, and the checks below rely on index 3 being
    // the control after the joint.
    ASSERT_EQ(r.o.count(), qq.count());
    EXPECT_NEAR(r.o.y[3], 0, 0.5);
    // The tangent at the far end (2000, 700) stays, so the new control is where that tangent meets
    // the arriving one. The line from (2000, 700) through the old control (1492.4, 86.8) reaches y
    // = 0 at x = 1420.5.
    EXPECT_NEAR(r.o.x[3], 1420.5, 2);
    // Only the control moves; the joint stays exactly where it was.
    EXPECT_EQ(std::make_pair(r.o.x[2], r.o.y[2]), std::make_pair(1000.f, 0.f));
}

TEST(ImproveDriver, CubicExtremeInsertion)
{
    // An arch over (0, 0)..(1000, 0) whose top (500, 412.5) is no point.
    CorrOutline arch;
    // At the middle of the curve y is three quarters of the handles' height, 0.75 * 550 = 412.5.
    // With the closing copy the contour has 6 points.
    arch.contour({{0, 0, 13}, {0, 550, 14}, {1000, 550, 14}, {1000, 0, 13}, {500, -300, 13}});
    // The top lies about 648 from both ends, so a tolerance of 700 suppresses the split and 30
    // does not. A split adds an on-curve point and two controls, which is why room for 2 ends in
    // status 17 with the count as it was.
    struct Case {
        const char *what;
        float tolerance;
        int room;
        int status, added;
    } cases[] = {
        {"split at its top", 30, 10, 0, 3},
        {"a tolerance of 0 works as 1", 0, 10, 0, 3},
        {"the top nearer the ends than the tolerance", 700, 10, 0, 0},
        {"no room for three points", 30, 2, 17, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorrOutline o = arch;
        ASSERT_EQ(o.finish(), 0);
        const int before = o.count();
        // Comes after `before` is taken, as count() then gives the capacity and no longer the
        // points in use.
        o.reserve(c.room);
        int n = before, status = -1;
        const int capacity = o.count(), contour = 1, tablecap = int(o.table.size());
        extremeinsert_be(&n, o.types.data(), o.x.data(), o.y.data(), &capacity, &contour,
                         o.table.data(), &tablecap, &c.tolerance, &status);
        EXPECT_EQ(status, c.status);
        ASSERT_EQ(n, before + c.added);
        if (c.added) {
            // The arch was points 0 to 3. After the split index 3 is the new top, 4 and 5 are the
            // controls of the second half, and the old end has moved to index 6.
            EXPECT_EQ(o.types[3], 13);
            EXPECT_NEAR(o.x[3], 500, 1e-3);
            EXPECT_NEAR(o.y[3], 412.5, 1e-3);
            // The halves: handles level with the top, ends kept.
            EXPECT_NEAR(o.y[2], 412.5, 1e-3);
            EXPECT_NEAR(o.y[4], 412.5, 1e-3);
            EXPECT_EQ(std::make_pair(o.x[6], o.y[6]), std::make_pair(1000.f, 0.f));
            // The table has to take in the three new points without showing a further contour.
            EXPECT_EQ(o.contours(), 1);
        }
    }
    // A shallow dip beside the start: its bottom (39.68, -2.571) lies 39.8
    // from the start but only 2.57 below it, so the start lies 2.57 from the
    // new handles' line, which must be half the tolerance.
    CorrOutline dip;
    dip.contour({{0, 0, 13}, {300, -40, 14}, {700, 400, 14}, {1000, 400, 13}, {1000, -800, 13},
                 {0, -800, 13}});
    const struct {
        float tolerance;
        int added;
    } dips[] = {{30, 0}, {6, 0}, {4, 3}};
    // The start is 2.57 from the handles' line, which is compared with half the tolerance. A
    // tolerance of 6 gives 3, more than 2.57, so nothing is inserted; 4 gives 2, and the dip is
    // split. At 30 the bottom would be far enough from the start, 39.8, but half of it is 15.
    for (const auto &c : dips) {
        SCOPED_TRACE(c.tolerance);
        CorrOutline o = dip;
        ASSERT_EQ(o.finish(), 0);
        const int before = o.count();
        o.reserve(10);
        int n = before, status = -1;
        const int capacity = o.count(), contour = 1, tablecap = int(o.table.size());
        extremeinsert_be(&n, o.types.data(), o.x.data(), o.y.data(), &capacity, &contour,
                         o.table.data(), &tablecap, &c.tolerance, &status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(n, before + c.added);
        if (c.added) {
            EXPECT_NEAR(o.x[3], 39.68, 0.01);
            EXPECT_NEAR(o.y[3], -2.571, 1e-3);
        }
    }
    // Through the driver the insertion happens in display-only mode too.
    Result r = improve(arch, [](ImproveParam &p) {
        p.extr_pnt_correction = 1;
        p.mode = 1;
    }, 2, 10);
    // Three points more in display-only mode, the same number as the direct call adds.
    EXPECT_EQ(r.o.count(), arch.count() + 3);
}

TEST(ImproveDriver, CubicInflections)
{
    // An S-shaped cubic from (0, 0) to (1000, 0); with a bulge of 300 it
    // turns at t = 0.48748, (450.31, 5.63).
    const auto sCurve = [](float bulge) {
        CorrOutline o;
        // With these handles y is 3 * bulge * t * (1 - t) * (1 - 2t). At t = 0.48748 and a bulge
        // of 300 that gives the 5.63 expected below.
        o.contour({{0, 0, 13},
                   {300, bulge, 14},
                   {600, -bulge, 14},
                   {1000, 0, 13},
                   {1000, -800, 13},
                   {0, -800, 13}});
        return o;
    };
    // An inflection is marked 0 in both modes, so the point count and the "division" line show
    // whether the curve was split. With handles only 20 from the chord it is called ignored and
    // gets no marker, and for ZR the switch prints nothing.
    struct Case {
        const char *what;
        float bulge;
        int format, mode;
        int added;
        std::vector<int32_t> codes;
        std::vector<std::string> lines, absent;
    } cases[] = {
        {"split, correcting", 300, 2, 0, 3, {0}, {"infl. dig 1, dphi ", "removed by division\n\n"},
         {"ignored"}},
        {"display only", 300, 2, 1, 0, {0}, {"infl. dig 1, dphi "}, {"division", "ignored"}},
        {"handles near the chord", 20, 2, 0, 0, {}, {"infl. ignored.\n\n"}, {"division"}},
        {"on ZR", 300, 1, 0, 0, {}, {}, {"infl"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CorrOutline in = sCurve(c.bulge);
        // Passes 6 spare points, more than the 3 that one division needs.
        Result r = improve(in, [&](ImproveParam &p) {
            p.inflections = 1;
            p.mode = c.mode;
        }, c.format, 6);
        EXPECT_EQ(r.o.count(), in.count() + c.added);
        EXPECT_EQ(r.codes, c.codes);
        for (const std::string &l : c.lines)
            EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        for (const std::string &l : c.absent)
            EXPECT_EQ(r.out.find(l), std::string::npos) << l << "\n" << r.out;
        if (!c.codes.empty()) {
            // Rows without a marker skip this part, as there is no position to read.
            ASSERT_EQ(r.at.size(), 1u);
            EXPECT_NEAR(r.at[0].first, 450.31, 0.05);
            EXPECT_NEAR(r.at[0].second, 5.63, 0.05);
        }
        if (c.added) {
            // The inflection becomes an on-curve point at index 3, behind the two controls of the
            // first half, at the place the marker shows.
            EXPECT_EQ(r.o.types[3], 13);
            EXPECT_NEAR(r.o.x[3], 450.31, 0.05);
        }
    }
}

TEST(ImproveDriver, CheckCallsRunOneCheck)
{
    using CheckCall = int (*)(int32_t *, int *, int16_t *, float *, float *, int *, int16_t *,
                              int *, int16_t *, const float *, float *, float *, int32_t *,
                              const int *, int *, const int *, const int *, const int *);
    // One outline with both kinds of crossing, so that the two ZR overlap rows can show that the
    // check asked for reports its own kind and leaves out the other.
    const CorrOutline overlapping
        = polygons({{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}},
                    {{3000, 0}, {4000, 0}, {4000, 1000}, {3000, 1000}},
                    {{3500, 500}, {4500, 500}, {4500, 1500}, {3500, 1500}}});
    CorrOutline flat;
    flat.contour({{0, 0, 13}, {300, 0.5f, 14}, {700, 0.5f, 14}, {1000, 0, 13}, {500, 800, 13}});
    CorrOutline qqStart = polygons({kSquare});
    // Turns the start label into an ordinary corner, which the QQ start check has to put right.
    qqStart.types[0] = 13;
    struct Case {
        const char *what;
        CheckCall call;
        // The pair that picks a single check within a routine. With outlinecheck_zr, 2 and 2 find
        // the intersections, 23, while 2 and 3 find the self-overlap, 22. A pair the routine does
        // not hold changes nothing, leaves no markers and still returns 0.
        int cls, code;
        CorrOutline in;
        std::vector<int32_t> codes; // sorted
        int points;                 // after, -1: as before
    } cases[] = {
        {"ZR aligned lines", outlinecheck_zr, 1, 8,
         polygons({{{0, 0}, {500, 0.1f}, {1000, 0}, {1000, 1000}, {0, 1000}}}), {6}, 5},
        {"ZR intersections only", outlinecheck_zr, 2, 2, overlapping, {23, 23}, -1},
        {"ZR self-overlaps only", outlinecheck_zr, 2, 3, overlapping, {22}, -1},
        {"a pair the routine does not hold", outlinecheck_zr, 1, 12,
         polygons({{{0, 0}, {500, 0.1f}, {1000, 0}, {1000, 1000}, {0, 1000}}}), {}, -1},
        {"ZR tiny contours", contourcheck_zr, 2, 8,
         polygons({kSquare, {{300, 300}, {300.5f, 300}, {300.5f, 301}, {300, 301}}}), {29}, 5},
        {"BE straight sections", outlinecheck_be, 1, 13, flat, {2, 2}, 4},
        {"BE aligned lines leave the straight sections", outlinecheck_be, 1, 8, flat, {}, -1},
        {"QQ start points", startcheck_qq, 2, 9, qqStart, {12}, -1},
        {"BE odd control points", controlcheck_be, 2, 9, flat, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorrOutline o = c.in;
        ASSERT_EQ(o.finish(), 0);
        const int before = o.count();
        o.reserve(8);
        int n = before, capacity = o.count(), tablecap = int(o.table.size());
        // Labels count from 1 and cover the spare points too, so the array is as long as the point
        // arrays.
        std::vector<int16_t> labels(static_cast<size_t>(capacity));
        for (int i = 0; i < capacity; ++i)
            labels[size_t(i)] = int16_t(i + 1);
        const float slots[7] = {30, 1, 1, 25, 0, 0, 0};
        std::vector<float> mx(20), my(20);
        std::vector<int32_t> mc(20);
        int32_t slot = 0;
        // The marker capacity has to agree with the length of mx, my and mc above. Zero for
        // displayOnly makes the checks correct what they find.
        const int mcap = 20, displayOnly = 0;
        int mcount = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.call(&slot, &n, o.types.data(), o.x.data(), o.y.data(), &capacity,
                         o.table.data(), &tablecap, labels.data(), slots, mx.data(), my.data(),
                         mc.data(), &mcap, &mcount, &c.cls, &c.code, &displayOnly),
                  0);
        // Ends the capture and drops the text; this test judges the calls by their markers and
        // point counts.
        testing::internal::GetCapturedStdout();
        // Takes the first mcount entries, since the rest of the array holds nothing the call
        // reported.
        std::vector<int32_t> codes(mc.begin(), mc.begin() + mcount);
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(n, c.points < 0 ? before : c.points);
    }
}

TEST(ImproveDriver, ChannelizingMovesAStartWithItsClosingCopy)
{
    // The start is a smooth point between controls, 4 units beside a
    // vertical line: channelizing leaves it out as it leaves out its closing
    // copy, so the contour stays closed and a second run finds it as the
    // first left it.
    CorrOutline o;
    // The vertical line runs from (4, 0) to (4, 200), and the start at (0, 500) is 4 beside it,
    // closer than the default chantol of 10.
    o.contour({{0, 500, 15}, {0, 800, 14}, {200, 1000, 14}, {500, 1000, 13}, {1000, 1000, 13},
               {1000, 0, 13}, {4, 0, 13}, {4, 200, 13}, {0, 300, 14}, {0, 400, 14}});
    const auto channelize = [](ImproveParam &p) { p.channelize = 1; };
    const Result once = improve(o, channelize, 2);
    // The comparisons after this mean nothing if the first run failed, so the test stops here in
    // that case.
    ASSERT_EQ(once.status, 0);
    const int last = once.o.count() - 1;
    // Start and closing copy must agree exactly. If only one of them were moved onto the channel,
    // the contour would be open.
    EXPECT_EQ(once.o.x[0], once.o.x[size_t(last)]);
    EXPECT_EQ(once.o.y[0], once.o.y[size_t(last)]);
    // The start keeps its own x and is not pulled to the line at x 4. Equality with the closing
    // copy would not show this, since both could have moved together.
    EXPECT_EQ(once.o.x[0], 0);
    // Feeds the result back in: a correction that is complete finds nothing more to do, so the
    // points have to be the same.
    const Result twice = improve(once.o, channelize, 2);
    EXPECT_TRUE(samePoints(twice.o, once.o));
}

TEST(ImproveDriver, RunsLeaveNothingToTheNext)
{
    // The work blocks a run leaves to the next one on the thread hold the
    // labels and points of the last glyph: a smaller glyph after a larger
    // one (and the larger one again) comes out as it does alone.
    CorrOutline small, large;
    small.contour({{0, 0, 13}, {500, -300, 14}, {1000, 0, 15}, {1000, 1000, 13}, {0, 1000, 13}});
    // Six contours of 6 points and a closing copy, 42 points against 6 in the small glyph. They
    // are 1000 wide and 2000 apart, so they do not overlap one another.
    for (int k = 0; k < 6; ++k) {
        const float d = float(k) * 2000;
        large.contour({{d, 0, 13}, {d + 500, -300, 14}, {d + 1000, 0, 15}, {d + 1000, 1000, 13},
                       {d + 500, 1300, 14}, {d, 1000, 13}});
    }
    // Switches on several checks at once, inserting as well as removing ones, so that the runs
    // make use of the labels and points.
    const auto set = [](ImproveParam &p) {
        p.extr_pnt_correction = p.aligned_lines = p.double_points = p.overlaps = 1;
    };
    const Result smallAlone = improve(small, set, 4, 20);
    // The order of the four runs matters: small, large, small, large. It puts each glyph once more
    // behind one of the other size, on the same thread.
    const Result largeAlone = improve(large, set, 4, 4000);
    const Result smallAfter = improve(small, set, 4, 20);
    const Result largeAfter = improve(large, set, 4, 4000);
    // Pairs of pointers, so the results are compared in place and not copied.
    for (const auto &[alone, after] :
         {std::pair{&smallAlone, &smallAfter}, {&largeAlone, &largeAfter}}) {
        EXPECT_TRUE(samePoints(alone->o, after->o)) << after->o.count();
        // The report prints point labels, so text left over from another glyph's labels would show
        // here even if the points agreed.
        EXPECT_EQ(alone->out, after->out);
        EXPECT_EQ(alone->codes, after->codes);
    }
    // Makes sure the large glyph really gained points, as the comparison would say little if its
    // runs had inserted nothing.
    EXPECT_GT(largeAlone.o.count(), large.count());
}
