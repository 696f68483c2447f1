/*
 * Moves selected points by four kinds of shift and checks what the points beside them do in
 * answer. The function shift turns the kind named in a table row into a library call, so one loop
 * serves all rows: it builds the record, flags the points, shifts them and compares the outcome
 * with the wanted contour. Types are compared along with coordinates, because a shift can also
 * relabel on-curve points. The last test covers calls that must leave the points where they are.
 */
#include "editrecords.h"
#include "rwbshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const int16_t S = RWB_FIRST, C = RWB_CORNER, Q = RWB_CURVE, T = RWB_TANGENT;

enum Shift { Plain, Extended, Constrained, AlongTangent };

// A value outside the enum gives -1, which fails the row, as the table expects status 0
// throughout.
int shift(Shift how, RwbCharacter *rec, float dx, float dy)
{
    switch (how) {
    case Plain: return rwb_shift_selected_points(rec, dx, dy);
    case Extended: return rwb_shift_selected_points_ex(rec, dx, dy);
    case Constrained: return rwb_shift_selected_points_stemctl(rec, dx, dy);
    case AlongTangent: return rwb_shift_selected_points_tangent(rec, dx, dy);
    }
    return -1;
}

// Two cubics from (0, 0) over (100, 100) to (200, 0), closed by a line.
const std::vector<OutlinePoint> kArc = {{S, 0, 0},     {Q, 0, 50},    {Q, 50, 100}, {C, 100, 100},
                                        {Q, 150, 100}, {Q, 200, 50},  {C, 200, 0},  {C, 0, 0}};

// The arc followed by a third cubic from (200, 0) to (300, -100) whose
// junction at (200, 0) is smooth or turns by 90 degrees.
std::vector<OutlinePoint> longArc(bool smooth)
{
    // The control before (200, 0) is (200, 50). With (200, -50) after it the three lie on one
    // line; with (250, 0) the direction turns from down to right.
    return {{S, 0, 0},     {Q, 0, 50},   {Q, 50, 100},  {C, 100, 100},
            {Q, 150, 100}, {Q, 200, 50}, {C, 200, 0},   {Q, smooth ? 200.0f : 250.0f, smooth ? -50.0f : 0.0f},
            {Q, 250, -100}, {C, 300, -100}, {C, 300, -200}, {C, 0, -200}, {C, 0, 0}};
}

struct ShiftCase {
    const char *name;
    int format;
    Shift how;
    std::vector<OutlinePoint> points;
    std::vector<int> selected;
    float dx, dy;
    std::vector<OutlinePoint> expected;
};

TEST(PointShift, TableOfShifts)
{
    // A corner at (100, 0) beside a smooth point whose other side is straight.
    const std::vector<OutlinePoint> straight = {{S, 0, 0},     {C, 100, 0},   {T, 200, 0}, {C, 300, 0},
                                                {C, 300, 100}, {C, 0, 100},   {C, 0, 0}};
    // A smooth point at (200, 0) with a straight side and one handle.
    const std::vector<OutlinePoint> handle = {{S, 0, 0},     {C, 100, 0},   {T, 200, 0}, {Q, 250, 50},
                                              {Q, 300, 100}, {C, 300, 200}, {C, 0, 200}, {C, 0, 0}};
    // The moved point is (200, 10) and its straight side comes from (100, 0), so the direction is
    // (100, 10). The handle keeps its length, 70.71 from (200, 0) to (250, 50), and is laid along
    // that direction, ending near (270.36, 17.04).
    const float aimX = 200 + 70.71068f * 100 / std::hypot(100.0f, 10.0f);
    const float aimY = 10 + 70.71068f * 10 / std::hypot(100.0f, 10.0f);
    std::vector<OutlinePoint> square = closedSquare(0, 0, 10);
    std::vector<OutlinePoint> movedSquare = square;
    movedSquare[0] = {S, 5, 0};
    movedSquare[4] = {C, 5, 0};
    const std::vector<OutlinePoint> qq = {{S, 0, 0}, {Q, 50, 50}, {C, 100, 0}, {C, 0, 0}};
    // The extended rows scale a curve from its far end: the top goes from 100 to 120, so a control
    // at height 50 goes to 60. A smooth junction moves too, by half the shift, to (200, 10); the
    // control before it comes to 10 + 50 * 1.1 = 65 and the one after it to -100 + 50 * 1.1 = -45.
    // The constrained point moves by (0, 10) projected on its neighbours' line (150, 50): 500 /
    // 25000 = 0.02 of it, (3, 1). Along the tangent only the 20 of (5, 20) counts.
    const ShiftCase cases[] = {
        {"BE corner beside a smooth point lands on its tangent", RWB_FORMAT_BE, Plain, straight, {1}, 10, 10,
         {{S, 0, 0}, {C, 110, 0}, {T, 200, 0}, {C, 300, 0}, {C, 300, 100}, {C, 0, 100}, {C, 0, 0}}},
        {"BE smooth point re-aims its handle along the straight side", RWB_FORMAT_BE, Plain, handle, {2}, 0, 10,
         {{S, 0, 0}, {C, 100, 0}, {T, 200, 10}, {Q, aimX, aimY}, {Q, 300, 100}, {C, 300, 200}, {C, 0, 200}, {C, 0, 0}}},
        {"BE corner takes its handles along", RWB_FORMAT_BE, Plain, kArc, {3}, 0, 20,
         {{S, 0, 0}, {Q, 0, 50}, {Q, 50, 120}, {C, 100, 120}, {Q, 150, 120}, {Q, 200, 50}, {C, 200, 0}, {C, 0, 0}}},
        {"QQ plain shift moves the selected point only", RWB_FORMAT_QQ, Plain, qq, {1}, 10, 0,
         {{S, 0, 0}, {Q, 60, 50}, {C, 100, 0}, {C, 0, 0}}},
        {"ZR closing point takes its start along", RWB_FORMAT_ZR, Plain, square, {4}, 5, 0, movedSquare},
        {"extended: both curves stretch towards their far ends", RWB_FORMAT_BE, Extended, kArc, {3}, 0, 20,
         {{S, 0, 0}, {Q, 0, 60}, {Q, 50, 120}, {T, 100, 120}, {Q, 150, 120}, {Q, 200, 60}, {C, 200, 0}, {C, 0, 0}}},
        {"extended: a smooth junction carries the stretch on", RWB_FORMAT_BE, Extended, longArc(true), {3}, 0, 20,
         {{S, 0, 0},     {Q, 0, 60},   {Q, 50, 120},  {T, 100, 120}, {Q, 150, 120}, {Q, 200, 65},  {T, 200, 10},
          {Q, 200, -45}, {Q, 250, -100}, {C, 300, -100}, {C, 300, -200}, {C, 0, -200}, {T, 0, 0}}},
        {"extended: no stretch across a sharp junction", RWB_FORMAT_BE, Extended, longArc(false), {3}, 0, 20,
         {{S, 0, 0},    {Q, 0, 60},     {Q, 50, 120},   {T, 100, 120},  {Q, 150, 120}, {Q, 200, 60},  {C, 200, 0},
          {Q, 250, 0},  {Q, 250, -100}, {C, 300, -100}, {C, 300, -200}, {C, 0, -200},  {T, 0, 0}}},
        {"extended ZR: the curve points beside stretch", RWB_FORMAT_ZR, Extended,
         {{S, 0, 0}, {Q, 50, 50}, {C, 100, 100}, {C, 200, 0}, {C, 0, 0}}, {2}, 0, 20,
         {{S, 0, 0}, {Q, 50, 60}, {C, 100, 120}, {C, 200, 0}, {C, 0, 0}}},
        {"constrained: a corner stays", RWB_FORMAT_BE, Constrained, straight, {1}, 10, 10, straight},
        {"constrained: a smooth point slides along its neighbours' line", RWB_FORMAT_BE, Constrained, handle, {2}, 0, 10,
         {{S, 0, 0}, {C, 100, 0}, {T, 203, 1}, {Q, 250, 50}, {Q, 300, 100}, {C, 300, 200}, {C, 0, 200}, {C, 0, 0}}},
        {"along the tangent: the first control slides, its partner grows as much", RWB_FORMAT_BE, AlongTangent,
         {{S, 0, 0}, {Q, 0, 50}, {Q, 50, 100}, {C, 100, 100}, {C, 0, 0}}, {1, 2}, 5, 20,
         {{S, 0, 0}, {Q, 0, 70}, {Q, 30, 100}, {C, 100, 100}, {C, 0, 0}}},
    };
    for (const ShiftCase &c : cases) {
        Record rec = recordOf(c.format, c.points);
        selectPoints(rec.get(), c.selected);
        EXPECT_EQ(shift(c.how, rec.get(), c.dx, c.dy), 0) << c.name;
        // A shift adds and removes no points. The loop below indexes expected by the record's
        // count, so a mismatch has to end the test here.
        ASSERT_EQ(rec->pointCount, int(c.expected.size())) << c.name;
        bool same = true;
        for (int i = 0; i < rec->pointCount; ++i) {
            const OutlinePoint &e = c.expected[size_t(i)];
            same = same && rec->types[i] == e.type && std::fabs(rec->x[i] - e.x) < 0.01f
                && std::fabs(rec->y[i] - e.y) < 0.01f;
        }
        EXPECT_TRUE(same) << c.name << "\n got  " << describe(pointsOf(rec.get())) << "\n want "
                          << describe(c.expected);
    }
}

TEST(PointShift, BadInputMovesNothing)
{
    EXPECT_EQ(rwb_shift_selected_points(nullptr, 1, 1), RWB_NO_RECORD);
    EXPECT_EQ(rwb_shift_selected_points_ex(nullptr, 1, 1), RWB_NO_RECORD);
    Record none = recordOf(RWB_FORMAT_BE, kArc);
    EXPECT_EQ(rwb_shift_selected_points_ex(none.get(), 5, 5), 0); // no flags
    EXPECT_EQ(describe(pointsOf(none.get())), describe(kArc));
    // The record is filled under a known format and switched to 3 afterwards, so points and flags
    // are in order and the format alone accounts for the status 1.
    Record odd = recordOf(RWB_FORMAT_ZR, kArc);
    rwb_set_format(odd.get(), 3);
    selectPoints(odd.get(), {3});
    EXPECT_EQ(rwb_shift_selected_points(odd.get(), 5, 5), 1);
    EXPECT_EQ(rwb_shift_selected_points_ex(odd.get(), 5, 5), 1);
    EXPECT_EQ(describe(pointsOf(odd.get())), describe(kArc));
    // The kernel is called directly, since a list of flags, one for each point, cannot name an
    // index that does not exist. Eight points end at index 7, which makes k = 8 the first one too
    // many.
    int format = RWB_FORMAT_BE, n = 8, k = 8, cap = 0;
    float d = 1;
    int16_t types[8] = {}, table[8] = {};
    float x[8] = {}, y[8] = {};
    EXPECT_EQ(shiftone(&format, &n, types, x, y, &cap, &d, &d, table, &cap, &k), 1); // k past the end
}

} // namespace
