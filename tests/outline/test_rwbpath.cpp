/*
 * Drives the path-building calls on a record and compares the stored points, the status and the
 * path bits afterwards. A path opens with begin or continue, each contour with a moveto, then come
 * lines, curves or single points, and close or end finishes; a step that does not fit the current
 * state gives status 108. Sequences are listed in tables as callable steps, and each table row
 * there runs on a fresh record. Further tests cover taking up existing points, entering curves
 * click by click, growth of the point arrays and null records.
 */
#include "outlinerecords.h"
#include "rwbcontours.h"
#include "rwbpath.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One call with its arguments already bound, so that a row can mix calls of different signatures.
typedef std::function<void(RwbCharacter *)> Step;

// In pathBits, 0x0100 is set while a path is active, 0x0200 while a contour is open and 0x0400
// while contours are closed automatically. begin therefore leaves 0x0500, a moveto makes it
// 0x0700, and a successful end brings it back to 0.
struct Expected {
    std::vector<OutlinePoint> points;
    int status;
    unsigned pathBits; // flag bits 0x0F00 after the steps
};

void expectPoints(const RwbCharacter *rec, const std::vector<OutlinePoint> &points)
{
    // A wrong count stops here, before the loop could read past the stored points. ASSERT_EQ
    // returns only from this helper, so the calling test goes on.
    ASSERT_EQ(rec->pointCount, int(points.size()));
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(rec->types[k], points[k].type) << k;
        EXPECT_EQ(rec->x[k], points[k].x) << k;
        EXPECT_EQ(rec->y[k], points[k].y) << k;
    }
}

Step begin = rwb_path_begin;
Step end = rwb_path_end;
Step closePath = rwb_path_close;
Step move(float x, float y)
{
    // The captures must be copies, because x and y are gone by the time the step runs.
    return [=](RwbCharacter *r) { rwb_path_moveto(r, x, y); };
}
Step line(float x, float y)
{
    return [=](RwbCharacter *r) { rwb_path_lineto(r, x, y); };
}
Step resume(int autoclose)
{
    return [=](RwbCharacter *r) { rwb_path_continue(r, autoclose); };
}
// d2 is a squared distance: with 4, a last point 1.5 from the start (2.25) is moved onto it, and
// one 2.5 away (6.25) stays.
Step snap(float d2)
{
    return [=](RwbCharacter *r) { rwb_path_snap_close(r, d2); };
}

const int16_t F = RWB_FIRST, C = RWB_CORNER, Q = RWB_CURVE, T = RWB_TANGENT;

} // namespace

TEST(PathBuilder, StepsAndStates)
{
    const std::vector<OutlinePoint> triangle{{F, 0, 0}, {C, 100, 0}, {C, 100, 100}};
    std::vector<OutlinePoint> closedTriangle = triangle;
    closedTriangle.push_back({C, 0, 0});
    // An error sticks: after a lineto without a moveto, the later moveto, lineto and end change
    // nothing and the bits stay 0x0500, until a new begin clears the status. Closing adds a corner
    // on the contour's start unless the last point already lies there, and leaves the path active
    // for another moveto.
    struct Case {
        const char *what;
        std::vector<Step> steps;
        Expected expected;
    } cases[] = {
        {"auto-close appends the start", {begin, move(0, 0), line(100, 0), line(100, 100), end},
         {closedTriangle, 0, 0}},
        {"open until ended", {begin, move(0, 0), line(100, 0), line(100, 100)},
         {triangle, 0, 0x0700}},
        {"closed contour, path still open", {begin, move(0, 0), line(100, 0), line(100, 100), closePath},
         {closedTriangle, 0, 0x0500}},
        {"moveto closes the previous contour",
         {begin, move(0, 0), line(100, 0), line(100, 100), move(5, 5), line(6, 5)},
         {{{F, 0, 0}, {C, 100, 0}, {C, 100, 100}, {C, 0, 0}, {F, 5, 5}, {C, 6, 5}}, 0, 0x0700}},
        {"without auto-close", {resume(0), move(0, 0), line(100, 0), line(100, 100), move(5, 5), line(6, 5), end},
         {{{F, 0, 0}, {C, 100, 0}, {C, 100, 100}, {F, 5, 5}, {C, 6, 5}}, 0, 0}},
        {"lineto before moveto", {begin, line(1, 1), move(0, 0), line(2, 2), end}, {{}, 108, 0x0500}},
        {"begin resets the status", {begin, line(1, 1), begin, move(3, 3), end}, {{{F, 3, 3}}, 0, 0}},
        {"already closed", {begin, move(0, 0), line(10, 0), line(0, 0), closePath, end},
         {{{F, 0, 0}, {C, 10, 0}, {C, 0, 0}}, 0, 0}},
        {"close twice", {begin, move(0, 0), line(10, 0), closePath, closePath},
         {{{F, 0, 0}, {C, 10, 0}, {C, 0, 0}}, 108, 0x0500}},
        {"snap close moves the last point",
         {begin, move(0, 0), line(10, 0), line(10, 10), line(1.5f, 0), snap(4), end},
         {{{F, 0, 0}, {C, 10, 0}, {C, 10, 10}, {C, 0, 0}}, 0, 0}},
        {"snap close too far", {begin, move(0, 0), line(10, 0), line(10, 10), line(2.5f, 0), snap(4)},
         {{{F, 0, 0}, {C, 10, 0}, {C, 10, 10}, {C, 2.5f, 0}}, 0, 0x0700}},
        {"snap close needs four points", {begin, move(0, 0), line(10, 0), line(1.5f, 0), snap(4)},
         {{{F, 0, 0}, {C, 10, 0}, {C, 1.5f, 0}}, 0, 0x0700}},
        {"end from idle", {end}, {{}, 108, 0}},
        {"moveto from idle", {move(1, 1)}, {{}, 108, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record rec = newRecord();
        for (const Step &s : c.steps)
            s(rec.get());
        expectPoints(rec.get(), c.expected.points);
        EXPECT_EQ(rwb_get_status(rec.get()), c.expected.status);
        EXPECT_EQ(rec->flags & 0x0F00u, c.expected.pathBits);
    }
}

TEST(PathBuilder, PointKinds)
{
    Record rec = newRecord();
    rwb_path_begin(rec.get());
    rwb_path_moveto(rec.get(), 0, 0);
    rwb_path_curveto(rec.get(), 1, 2, 3, 4, 5, 6);
    rwb_path_offcurve(rec.get(), 7, 8);
    rwb_path_add_point(rec.get(), 9, 10, T);
    // The run is shifted as a whole so that its first point lands on the given position: (100,
    // 200) goes to (20, 30), so (110, 190) becomes (30, 20) and (120, 180) becomes (40, 10). The
    // second call has count 0 and stores nothing, not even (99, 99).
    const int16_t types[] = {C, Q, C};
    const float xs[] = {100, 110, 120}, ys[] = {200, 190, 180};
    rwb_path_append_points(rec.get(), 20, 30, types, xs, ys, 3);
    rwb_path_append_points(rec.get(), 99, 99, types, xs, ys, 0);
    rwb_path_end(rec.get());
    EXPECT_EQ(rwb_get_status(rec.get()), 0);
    expectPoints(rec.get(), {{F, 0, 0}, {Q, 1, 2}, {Q, 3, 4}, {C, 5, 6}, {Q, 7, 8}, {T, 9, 10},
                             {C, 20, 30}, {Q, 30, 20}, {C, 40, 10}, {C, 0, 0}});
    // The end computes the header and the contour table once.
    EXPECT_EQ(rwb_get_xmax(rec.get()), 40);
    EXPECT_EQ(rwb_get_ymax(rec.get()), 30);
    int contours = 0, points = 0;
    contourcount(rec->contours, &contours, &points);
    EXPECT_EQ(contours, 1);
    EXPECT_EQ(points, 10);
}

TEST(PathBuilder, ContinuingARecord)
{
    // An unclosed last contour is taken up again, with pathStart at its first point, 1 in the
    // second row. After a closed contour none is open, so the lineto is refused and the points
    // stay. Points without a contour start are dropped, which is why the last row expects none.
    struct Case {
        const char *what;
        std::vector<OutlinePoint> before;
        int autoclose;
        unsigned bits;
        int pathStart;
        std::vector<OutlinePoint> afterLine; // after lineto (50, 50)
        int status;
    } cases[] = {
        {"onto a closed contour", closedSquare(0, 0, 10), 1, 0x0500, 0, closedSquare(0, 0, 10), 108},
        {"onto an open contour", {{C, 7, 7}, {F, 0, 0}, {C, 10, 0}}, 0, 0x0300, 1,
         {{C, 7, 7}, {F, 0, 0}, {C, 10, 0}, {C, 50, 50}}, 0},
        {"onto a one-point contour", {{F, 0, 0}}, 1, 0x0700, 0, {{F, 0, 0}, {C, 50, 50}}, 0},
        {"without a contour start", {{C, 1, 1}, {C, 2, 2}}, 0, 0x0100, 0, {}, 108},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record rec = newRecord();
        putPoints(rec.get(), c.before);
        rwb_path_continue(rec.get(), c.autoclose);
        EXPECT_EQ(rec->flags & 0x0F00u, c.bits);
        EXPECT_EQ(rec->pathStart, c.pathStart);
        rwb_path_lineto(rec.get(), 50, 50);
        EXPECT_EQ(rwb_get_status(rec.get()), c.status);
        expectPoints(rec.get(), c.afterLine);
    }
    // The blocking bit stops every step.
    Record rec = newRecord();
    rwb_path_begin(rec.get());
    rec->flags |= 0x0800;
    rwb_path_moveto(rec.get(), 1, 1);
    EXPECT_EQ(rwb_get_status(rec.get()), 108);
    EXPECT_EQ(rec->pointCount, 0);
}

TEST(PathBuilder, DigitizingBezierPoints)
{
    Record rec = newRecord();
    rwb_path_begin(rec.get());
    rwb_path_moveto(rec.get(), 0, 0); // A
    // result counts the clicks that the pending curve still needs. The first puts both handles and
    // the end on one spot (2), the next moves the second handle and the end (1), the third moves
    // the end alone (0). The clicks share one record, so their order matters.
    struct Click {
        float x, y;
        int type, result;
        std::vector<OutlinePoint> after;
    } clicks[] = {
        {10, 20, Q, 2, {{F, 0, 0}, {Q, 10, 20}, {Q, 10, 20}, {C, 10, 20}}},        // C: a pending curve
        {30, 0, C, 1, {{F, 0, 0}, {Q, 10, 20}, {Q, 30, 0}, {C, 30, 0}}},           // B ends it
        {40, -5, T, 0, {{F, 0, 0}, {Q, 10, 20}, {Q, 30, 0}, {C, 40, -5}}},         // D moves the end
        {50, 50, T, 0, {{F, 0, 0}, {Q, 10, 20}, {Q, 30, 0}, {C, 40, -5}, {T, 50, 50}}},
        {60, 60, 12, 0, {{F, 0, 0}, {Q, 10, 20}, {Q, 30, 0}, {C, 40, -5}, {T, 50, 50}}}, // not a BE type
    };
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(rwb_path_add_be_point(rec.get(), c.x, c.y, c.type), c.result);
        expectPoints(rec.get(), c.after);
    }
    Record idle = newRecord();
    EXPECT_EQ(rwb_path_add_be_point(idle.get(), 1, 1, Q), 0);
    EXPECT_EQ(rwb_get_status(idle.get()), 108);
}

TEST(PathBuilder, GrowsInStepsOf30000Points)
{
    // Capacity is the needed count rounded up to a multiple of 30000: 29999 + 1 just fits, 29999 +
    // 3 needs 60000, and 10 + 65000 takes several steps in a single call.
    struct Case {
        int before, added, capacity;
    } cases[] = {{29999, 1, 30000}, {30000, 1, 60000}, {29999, 3, 60000}, {10, 65000, 90000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        Record rec = newRecord();
        rwb_path_begin(rec.get());
        rwb_path_moveto(rec.get(), 0, 0);
        // Starts at 1 because the moveto has already stored the first point.
        for (int k = 1; k < c.before; ++k)
            rwb_path_lineto(rec.get(), float(k), 0);
        ASSERT_EQ(rec->pointCount, c.before);
        // curveto needs room for three points at once and ends at x 3. The appended run has equal
        // x values and is shifted to start at 5, so its last x is 5.
        if (c.added == 3) {
            rwb_path_curveto(rec.get(), 1, 1, 2, 2, 3, 3);
        } else {
            std::vector<int16_t> types(size_t(c.added), C);
            std::vector<float> xs(size_t(c.added), 1), ys(size_t(c.added), 2);
            rwb_path_append_points(rec.get(), 5, 5, types.data(), xs.data(), ys.data(), c.added);
        }
        EXPECT_EQ(rwb_get_status(rec.get()), 0);
        EXPECT_EQ(rec->pointCount, c.before + c.added);
        EXPECT_EQ(rwb_get_point_capacity(rec.get()), c.capacity);
        EXPECT_EQ(rec->x[c.before + c.added - 1], c.added == 3 ? 3.0f : 5.0f);
    }
    // Closing a full contour needs room for its closing point too.
    Record rec = newRecord();
    rwb_path_begin(rec.get());
    rwb_path_moveto(rec.get(), 0, 0);
    for (int k = 1; k < 30000; ++k)
        rwb_path_lineto(rec.get(), float(k), 1);
    rwb_path_end(rec.get());
    EXPECT_EQ(rwb_get_status(rec.get()), 0);
    EXPECT_EQ(rec->pointCount, 30001);
    EXPECT_EQ(rec->x[30000], 0);
}

TEST(PathBuilder, NullRecord)
{
    // Calls without a result only have to return; 103 is the status expected for a null record.
    rwb_path_begin(nullptr);
    rwb_path_continue(nullptr, 1);
    rwb_path_moveto(nullptr, 0, 0);
    rwb_path_lineto(nullptr, 0, 0);
    rwb_path_curveto(nullptr, 0, 0, 0, 0, 0, 0);
    rwb_path_close(nullptr);
    rwb_path_snap_close(nullptr, 1);
    rwb_path_end(nullptr);
    EXPECT_EQ(rwb_path_add_be_point(nullptr, 0, 0, RWB_CURVE), 0);
    EXPECT_EQ(rwb_path_reserve(nullptr, 1, 0x0300), 103);
}
