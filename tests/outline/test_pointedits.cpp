/*
 * Edits one outline point picked by a click: inserting, relabelling, deleting and shifting it. The
 * tests fill a record through recordOf, make the rwb_ call and compare the point list with a
 * wanted one. For the cubic split the wanted points come from fontTools, run as a child process
 * with the curve parameter that nearestposition finds for the same click. For the other edits they
 * are written out by hand, a closed contour repeating its first point at the end. The last test
 * shrinks its records to their point count, so that nothing can be added.
 */
#include "editrecords.h"
#include "rwbpointedit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Single letters keep a contour on one or two table lines. Q depends on the format: in BE two of
// them between on-curve points are the controls of a cubic, in QQ one is the control of a
// quadratic.
const int16_t S = RWB_FIRST, C = RWB_CORNER, Q = RWB_CURVE, T = RWB_TANGENT;

// fontTools' halves of the cubic split at t: seven points.
std::vector<float> fontToolsSplit(const float *x, const float *y, float t)
{
    char args[512];
    std::snprintf(args, sizeof args, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", x[0], y[0], x[1], y[1],
                  x[2], y[2], x[3], y[3], t);
    // The shell gets the script in double quotes, hence the single quotes inside it. The halves
    // share the split point, so the second drops its first point: 4 + 3 points, 14 numbers. Error
    // output is discarded, and a Python that lacks fontTools shows only as too few numbers.
    const std::string cmd = std::string("/usr/bin/python3 -c \"import sys\n"
                                        "from fontTools.misc.bezierTools import splitCubicAtT\n"
                                        "v = [float(a) for a in sys.argv[1:]]\n"
                                        "p = [(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])]\n"
                                        "a, b = splitCubicAtT(*p, v[8])\n"
                                        "print(' '.join('%.6f %.6f' % q for q in list(a) + list(b)[1:]))\" ")
        + args + " 2>/dev/null";
    std::vector<float> out;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    float v;
    while (std::fscanf(pipe, "%f", &v) == 1)
        out.push_back(v);
    pclose(pipe);
    return out;
}

TEST(PointEdits, InsertedCubicPointEqualsFontToolsSplit)
{
    // A closed contour of one cubic and a line; clicks near the curve.
    const std::vector<OutlinePoint> cubic = {{S, 0, 0}, {Q, 30, 250}, {Q, 270, 300}, {C, 400, 0}, {C, 0, 0}};
    for (const float clickX : {60.0f, 200.0f, 340.0f}) {
        Record rec = recordOf(RWB_FORMAT_BE, cubic);
        const float x[4] = {0, 30, 270, 400}, y[4] = {0, 250, 300, 0};
        float t = 0;
        int s = -1, status = 1, n = 5;
        const float clickY = 200;
        // The kernel is asked first for the t of this click, since the insertion is expected to
        // split there. An end of the curve, t = 0 or 1, would shrink one half to a point and make
        // the comparison worthless.
        nearestposition(&n, rec->types, rec->x, rec->y, &clickX, &clickY, &t, &s, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(s, 0);
        ASSERT_GT(t, 0.0f);
        ASSERT_LT(t, 1.0f);
        const std::vector<float> want = fontToolsSplit(x, y, t);
        ASSERT_EQ(want.size(), 14u) << "fontTools (python3-fonttools) did not answer";
        ASSERT_EQ(rwb_insert_point(rec.get(), clickX, clickY, 0), 0);
        // Four controls replace two and one on-curve point is new: 5 + 3 = 8. The new point is T
        // because both halves have the same tangent there. The loop covers the seven points of the
        // cubic; the closing point at index 7 is only counted.
        ASSERT_EQ(rec->pointCount, 8);
        const int16_t types[] = {S, Q, Q, T, Q, Q, C};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(rec->types[i], types[i]) << i;
            EXPECT_NEAR(rec->x[i], want[size_t(2 * i)], 0.01) << "t " << t << " point " << i;
            EXPECT_NEAR(rec->y[i], want[size_t(2 * i + 1)], 0.01) << "t " << t << " point " << i;
        }
    }
}

// One table row: the edit is made at (x, y) as often as times says, then the record must equal
// expected. Only Insert and Shift pass mode on.
struct EditCase {
    const char *name;
    int format;
    std::vector<OutlinePoint> points;
    enum { Insert, Label, Delete, Shift } edit;
    float x, y;
    int mode, times;
    std::vector<OutlinePoint> expected;
};

TEST(PointEdits, TableOfEdits)
{
    const std::vector<OutlinePoint> zr = {{S, 0, 0}, {C, 100, 0}, {Q, 100, 100}, {C, 0, 100}, {C, 0, 0}};
    const std::vector<OutlinePoint> be = closedSquare(0, 0, 300);
    // A quadratic contour that starts off the curve.
    const std::vector<OutlinePoint> qqOff = {{S, 0, 0}, {C, 100, 0}, {C, 100, 100}, {C, 0, 100}, {Q, 0, 0}};
    // A ZR label goes from Q to T and from C to Q, so three changes come round to Q again. The
    // toggled BE line from 0 to 300 gets its controls at the thirds, 100 and 200, and keeps its
    // shape. With its start (0, 0) deleted, the ZR contour begins and ends at its last kept point,
    // (0, 100). The click (60, 8) is about 41 from (100, 0) and 61 from (0, 0), so the shift moves
    // (100, 0). The QQ row ends with a contour that starts on the curve, at (100, 0).
    const EditCase cases[] = {
        {"ZR label: three changes restore a curve point", RWB_FORMAT_ZR, zr, EditCase::Label, 101, 99, 0, 3, zr},
        {"ZR label: one change makes it a tangent point", RWB_FORMAT_ZR, zr, EditCase::Label, 101, 99, 0, 1,
         {{S, 0, 0}, {C, 100, 0}, {T, 100, 100}, {C, 0, 100}, {C, 0, 0}}},
        {"ZR label: the first point's change goes to its closing point", RWB_FORMAT_ZR, zr, EditCase::Label, 1, 1, 0, 1,
         {{S, 0, 0}, {C, 100, 0}, {Q, 100, 100}, {C, 0, 100}, {Q, 0, 0}}},
        {"ZR insert on the line, clicked beside it", RWB_FORMAT_ZR, zr, EditCase::Insert, 50, 7, 1, 1,
         {{S, 0, 0}, {C, 50, 0}, {C, 100, 0}, {Q, 100, 100}, {C, 0, 100}, {C, 0, 0}}},
        {"ZR insert as clicked", RWB_FORMAT_ZR, zr, EditCase::Insert, 50, 7, 0, 1,
         {{S, 0, 0}, {Q, 50, 7}, {C, 100, 0}, {Q, 100, 100}, {C, 0, 100}, {C, 0, 0}}},
        {"BE insert on a line: a corner at the foot", RWB_FORMAT_BE, be, EditCase::Insert, 120, -9, 0, 1,
         {{S, 0, 0}, {C, 120, 0}, {C, 300, 0}, {C, 300, 300}, {C, 0, 300}, {C, 0, 0}}},
        {"BE toggle twice gives the line back", RWB_FORMAT_BE, be, EditCase::Insert, 120, -9, 1, 2, be},
        {"BE toggle once curves the line on itself", RWB_FORMAT_BE, be, EditCase::Insert, 120, -9, 1, 1,
         {{S, 0, 0}, {Q, 100, 0}, {Q, 200, 0}, {C, 300, 0}, {C, 300, 300}, {C, 0, 300}, {C, 0, 0}}},
        {"BE label: a corner between lines stays", RWB_FORMAT_BE, be, EditCase::Label, 300, 0, 0, 1, be},
        {"delete a closed contour's start: its closing point goes too", RWB_FORMAT_ZR, zr, EditCase::Delete, 0, 0, 0, 1,
         {{S, 0, 100}, {C, 100, 0}, {Q, 100, 100}, {C, 0, 100}}},
        {"delete on an open contour: one point", RWB_FORMAT_ZR, {{S, 0, 0}, {C, 100, 0}, {C, 100, 100}},
         EditCase::Delete, 100, 1, 0, 1, {{S, 0, 0}, {C, 100, 100}}},
        {"shift mode 0: exactly onto the position", RWB_FORMAT_ZR, zr, EditCase::Shift, 110, 5, 0, 1,
         {{S, 0, 0}, {C, 110, 5}, {Q, 100, 100}, {C, 0, 100}, {C, 0, 0}}},
        {"shift ZR mode 1: onto the outline", RWB_FORMAT_ZR, zr, EditCase::Shift, 60, 8, 1, 1,
         {{S, 0, 0}, {C, 60, 0}, {Q, 100, 100}, {C, 0, 100}, {C, 0, 0}}},
        {"QQ label on a line of a contour starting off the curve: a curve", RWB_FORMAT_QQ, qqOff, EditCase::Label, 100, 50, 0, 1,
         {{S, 100, 0}, {Q, 100, 50}, {C, 100, 100}, {C, 0, 100}, {Q, 0, 0}, {C, 100, 0}}},
    };
    for (const EditCase &c : cases) {
        Record rec = recordOf(c.format, c.points);
        for (int i = 0; i < c.times; ++i) {
            int s = -1;
            switch (c.edit) {
            case EditCase::Insert: s = rwb_insert_point(rec.get(), c.x, c.y, c.mode); break;
            case EditCase::Label: s = rwb_change_point_label(rec.get(), c.x, c.y); break;
            case EditCase::Delete: s = rwb_delete_point(rec.get(), c.x, c.y); break;
            case EditCase::Shift: s = rwb_shift_point(rec.get(), c.x, c.y, c.mode); break;
            }
            EXPECT_EQ(s, 0) << c.name;
        }
        // The count is compared first, so that a differing one keeps the loop from reading past
        // the end of expected.
        bool same = rec->pointCount == int(c.expected.size());
        for (int i = 0; same && i < rec->pointCount; ++i) {
            const OutlinePoint &e = c.expected[size_t(i)];
            same = rec->types[i] == e.type && std::fabs(rec->x[i] - e.x) < 0.01f && std::fabs(rec->y[i] - e.y) < 0.01f;
        }
        EXPECT_TRUE(same) << c.name << "\n got  " << describe(pointsOf(rec.get())) << "\n want " << describe(c.expected);
        // Rows whose contour was closed at the outset, its last point equal to its first, go on to
        // the table check; the open one does not. The table must end at the new point count, which
        // is 4 once the closed start is deleted.
        if (rec->pointCount > 2 && c.points.front().x == c.points.back().x && c.points.front().y == c.points.back().y) {
            int contours = 0, last = 0;
            rwb_update_header(rec.get(), 0, 1);
            contourcount(rec->contours, &contours, &last);
            EXPECT_EQ(last, rec->pointCount) << c.name;
        }
    }
}

// A QQ insertion splits the quadratic exactly: the halves' controls are
// where the tangents meet. The contour that starts off the curve stays
// closed.
TEST(PointEdits, QuadraticInsertionSplitsTheCurve)
{
    // At t = 1/2 the curve passes (100, 100), just below the click. The control (100, 200) gives
    // way to (50, 100) and (150, 100), the middles of the two sides of the control polygon.
    Record rec = recordOf(RWB_FORMAT_QQ, {{S, 0, 0}, {Q, 100, 200}, {C, 200, 0}, {C, 0, 0}});
    ASSERT_EQ(rwb_insert_point(rec.get(), 100, 120, 0), 0);
    EXPECT_EQ(describe(pointsOf(rec.get())),
              describe({{S, 0, 0}, {Q, 50, 100}, {C, 100, 100}, {Q, 150, 100}, {C, 200, 0}, {C, 0, 0}}));
    // The quadratic clicked here runs from (0, 100) over the control (0, 0) to (100, 0), across
    // the contour's end and start. At t = 1/4 it is at (6.25, 56.25), close to the click at (2,
    // 50).
    Record off = recordOf(RWB_FORMAT_QQ, {{S, 0, 0}, {C, 100, 0}, {C, 100, 100}, {C, 0, 100}, {Q, 0, 0}});
    ASSERT_EQ(rwb_insert_point(off.get(), 2, 50, 0), 0);
    EXPECT_EQ(contourFault(off.get()), "");
}

TEST(PointEdits, BadInputAndFullRecordsChangeNothing)
{
    EXPECT_EQ(rwb_insert_point(nullptr, 0, 0, 0), RWB_NO_RECORD);
    EXPECT_EQ(rwb_delete_point(nullptr, 0, 0), RWB_NO_RECORD);
    Record empty = newRecord();
    rwb_set_format(empty.get(), RWB_FORMAT_BE);
    EXPECT_EQ(rwb_insert_point(empty.get(), 0, 0, 0), 1);
    EXPECT_EQ(rwb_change_point_label(empty.get(), 0, 0), 1);
    EXPECT_EQ(rwb_delete_point(empty.get(), 0, 0), 1);
    EXPECT_EQ(rwb_shift_point(empty.get(), 0, 0, 0), 1);

    const std::vector<OutlinePoint> square = closedSquare(0, 0, 300);
    struct Case {
        const char *name;
        int format;
        std::vector<OutlinePoint> points;
        float x, y;
        int mode, status;
    };
    // The click of the BE curve row is chosen to mislead: four points in a row read as a cubic,
    // with (100, 0) as second control and (0, 0) as end, give exactly (56.25, 18.75) at t = 1/2.
    // The QQ row has two controls side by side, whose implied on-curve point (150, 100) would need
    // room too.
    const Case cases[] = {
        {"BE insert in a full record", RWB_FORMAT_BE, square, 120, -9, 0, RWB_POINT_CAPACITY},
        {"BE toggle in a full record", RWB_FORMAT_BE, square, 120, -9, 1, RWB_POINT_CAPACITY},
        {"BE insert with no place on the outline", RWB_FORMAT_BE, square, 900, 900, 0, 1},
        {"ZR insert in a full record", RWB_FORMAT_ZR, square, 120, -9, 1, 1},
        {"QQ insert whose implied points do not fit", RWB_FORMAT_QQ,
         {{S, 0, 0}, {Q, 100, 100}, {Q, 200, 100}, {C, 300, 0}, {C, 0, 0}}, 150, 90, 0, 1},
        {"BE toggle of a curve that lacks its second control", RWB_FORMAT_BE,
         {{S, 0, 0}, {Q, 50, 50}, {C, 100, 0}, {C, 0, 0}}, 56.25f, 18.75f, 1, 1},
        {"unknown format", 3, square, 120, -9, 0, 1},
    };
    for (const Case &c : cases) {
        Record rec = recordOf(c.format, c.points);
        rwb_resize_points(rec.get(), 2, int(c.points.size())); // no room left
        // Had the capacity not come down to the count, the full-record rows would have spare room
        // and their insertions could succeed.
        ASSERT_EQ(rec->pointCapacity, int(c.points.size()));
        EXPECT_EQ(rwb_insert_point(rec.get(), c.x, c.y, c.mode), c.status) << c.name;
        EXPECT_EQ(describe(pointsOf(rec.get())), describe(c.points)) << c.name;
    }
}

} // namespace
