/*
 * Checks the edits that act on a record's selected contours or points: removing, appending to
 * another record, changing sense, sorting, moving the start point and splicing. A test builds a
 * record from a point list, marks a selection, runs one edit and compares the points, types or
 * bearings that come out. The selection mode decides whether the flags stand for contours or
 * points, so it has to match the edit. Horizontal positions are judged against the record's
 * origin, which edits that drop or reorder contours must keep.
 */
#include "editrecords.h"
#include "rwbqueries.h"
#include "rwbselectedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int16_t S = RWB_FIRST, C = RWB_CORNER, Q = RWB_CURVE, T = RWB_TANGENT;

// Concatenates contours in order. Each part has to begin with its own first-point type, as nothing
// is added here to separate them.
std::vector<OutlinePoint> join(std::initializer_list<std::vector<OutlinePoint>> parts)
{
    std::vector<OutlinePoint> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The mode is set before the flags are fetched, so that entry c stands for contour c. The flags
// come back cleared, which leaves just the listed contours selected; an index must be below the
// contour count, as it is not checked here.
void selectContours(RwbCharacter *rec, const std::vector<int> &contours)
{
    rwb_set_selection_mode(rec, RWB_SELECT_CONTOURS);
    int32_t *flags = rwb_selection(rec, RWB_SELECTION_CLEAR);
    for (int c : contours)
        flags[c] = 1;
}

// Returns 1 for a counterclockwise contour and -1 for a clockwise one. The other variables are
// there only to receive what the call stores.
int senseOf(RwbCharacter *rec, int c)
{
    short sense = 0, nesting = 0, reserved = 0;
    unsigned short points = 0;
    int first = 0;
    rwb_contour_access(rec, c, 0, &sense, &nesting, &reserved, &points, &first);
    return sense;
}

// The left bearing is the distance from the origin to the leftmost point, so subtracting it from
// xmin gives the origin in point coordinates.
double originX(const RwbCharacter *rec)
{
    return rwb_get_xmin(rec) - rwb_get_lsb(rec);
}

TEST(SelectionEdits, RemovingContoursKeepsTheOrigin)
{
    Record rec = recordOf(RWB_FORMAT_ZR, join({closedSquare(0, 0, 10), closedSquare(100, 0, 20), closedSquare(300, 0, 5)}));
    rwb_set_lsb(rec.get(), 50);
    const double origin = originX(rec.get());
    selectContours(rec.get(), {0, 2});
    EXPECT_EQ(rwb_remove_selected_contours(rec.get()), 0);
    EXPECT_EQ(describe(pointsOf(rec.get())), describe(closedSquare(100, 0, 20)));
    // The origin lies at 0 - 50 = -50. With the first square gone xmin is 100, so the bearing has
    // to grow to 150 to keep it there.
    EXPECT_DOUBLE_EQ(rwb_get_lsb(rec.get()), 150);
    EXPECT_DOUBLE_EQ(originX(rec.get()), origin);
    // Point mode: nothing to do.
    selectPoints(rec.get(), {0});
    EXPECT_EQ(rwb_remove_selected_contours(rec.get()), 0);
    EXPECT_EQ(rec->pointCount, 5);
}

// Source and destination differ in curve format, units per em and origin, so one append has to
// convert all three. The appended contour ends up as the selected one, and the destination's
// earlier contour does not.
TEST(SelectionEdits, AppendedContoursAreConvertedAndSelected)
{
    Record src = recordOf(RWB_FORMAT_QQ, join({closedSquare(0, 0, 100), closedSquare(200, 0, 100)}));
    rwb_set_unit(src.get(), 1000);
    rwb_set_lsb(src.get(), 10); // origin at -10
    selectContours(src.get(), {1});
    Record dest = recordOf(RWB_FORMAT_BE, closedSquare(0, 0, 1500));
    rwb_set_unit(dest.get(), 15000);
    rwb_set_lsb(dest.get(), 0);
    EXPECT_EQ(rwb_append_selected_contours(dest.get(), src.get()), 0);
    EXPECT_EQ(rwb_get_selection_mode(dest.get()), RWB_SELECT_CONTOURS);
    ASSERT_EQ(rwb_get_contour_count(dest.get()), 2);
    EXPECT_EQ(dest->selection[0], 0);
    EXPECT_EQ(dest->selection[1], 1);
    int first = 0, last = 0;
    rwb_get_contour_range(dest.get(), 1, &first, &last, nullptr);
    // 210 units right of the source origin at 1000 units: 3150 at 15000.
    float xmin = 1e9f, xmax = -1e9f;
    // The range includes its last point, hence the comparison with <=.
    for (int i = first; i <= last; ++i) {
        xmin = std::min(xmin, dest->x[i]);
        xmax = std::max(xmax, dest->x[i]);
    }
    // The source square starts 200 + 10 = 210 units from its origin, and 15000 / 1000 scales that
    // by 15. Its side of 100 becomes 1500 the same way. The tolerance of 1 leaves room for
    // rounding in the conversion.
    EXPECT_NEAR(xmin - originX(dest.get()), 3150, 1);
    EXPECT_NEAR(xmax - xmin, 1500, 1);
    EXPECT_EQ(contourFault(dest.get()), "");
}

struct PointCopyCase {
    const char *name;
    int format;
    std::vector<OutlinePoint> src;
    std::vector<int> selected;
    std::vector<OutlinePoint> dest; // empty: a fresh record
    std::vector<int> destSelected;
    std::vector<OutlinePoint> expected;
};

// A run is a stretch of neighbouring selected points, taken round the end of a closed contour. In
// the first case 3, 4, 0, 1 is one run, and the coincident points 4 and 0 come out once. In the
// last case the run is shifted by (-500, -500) so that its first point falls on the selected point
// of dest, and its other two points go in after dest's first point.
TEST(SelectionEdits, AppendedPointRuns)
{
    const std::vector<OutlinePoint> square = closedSquare(0, 0, 10);
    // (0, 0) (10, 0) (10, 10) (0, 10) (0, 0)
    const std::vector<OutlinePoint> arc = {{S, 0, 0},     {Q, 0, 50},    {Q, 50, 100}, {T, 100, 100},
                                           {Q, 150, 100}, {Q, 200, 50},  {C, 200, 0},  {C, 0, 0}};
    const PointCopyCase cases[] = {
        {"a run across the start stays one open path", RWB_FORMAT_ZR, square, {3, 4, 0, 1}, {}, {},
         {{S, 0, 10}, {C, 0, 0}, {C, 10, 0}}},
        {"two runs, two contours", RWB_FORMAT_ZR, square, {1, 3}, {}, {}, {{S, 10, 0}, {S, 0, 10}}},
        {"a BE curve point brings its whole segment", RWB_FORMAT_BE, arc, {1}, {}, {},
         {{S, 0, 0}, {Q, 0, 50}, {Q, 50, 100}, {T, 100, 100}}},
        {"a run joins at dest's closing point after its first point", RWB_FORMAT_ZR,
         {{S, 500, 500}, {C, 510, 500}, {C, 510, 520}}, {0, 1, 2}, square, {4},
         {{S, 0, 0}, {C, 10, 0}, {C, 10, 20}, {C, 10, 0}, {C, 10, 10}, {C, 0, 10}, {C, 0, 0}}},
    };
    for (const PointCopyCase &c : cases) {
        Record src = recordOf(c.format, c.src);
        selectPoints(src.get(), c.selected);
        Record dest = recordOf(c.format, c.dest);
        // Both records share one origin before the append, so the expected points can be written
        // in source coordinates. The bearings are derived from the origin and therefore come
        // second.
        rwb_set_origin_from(dest.get(), src.get());
        rwb_set_bearings_from_origin(dest.get());
        if (!c.destSelected.empty())
            selectPoints(dest.get(), c.destSelected);
        EXPECT_EQ(rwb_append_selected_points(dest.get(), src.get()), 0) << c.name;
        EXPECT_EQ(describe(pointsOf(dest.get())), describe(c.expected)) << c.name;
    }
}

// Both contours start with sense 1. Mode 0 reverses each, 1 makes both -1 and 2 makes both 1. Mode
// 3 gives the outer contour -1 and the inner 1, and mode 4 the opposite. Mode 5 depends on the
// format: it acts like 3 for ZR and like 4 for BE. Mode 6 is refused with status 1 and changes
// nothing.
TEST(SelectionEdits, SenseModes)
{
    // A counterclockwise square around a counterclockwise counter.
    const auto points = join({closedSquare(0, 0, 100), closedSquare(10, 10, 10)});
    struct Case {
        int mode;
        int format;
        int status, outer, inner;
    };
    const Case cases[] = {
        {0, RWB_FORMAT_ZR, 0, -1, -1}, {1, RWB_FORMAT_ZR, 0, -1, -1}, {2, RWB_FORMAT_ZR, 0, 1, 1},
        {3, RWB_FORMAT_ZR, 0, -1, 1},  {4, RWB_FORMAT_ZR, 0, 1, -1},  {5, RWB_FORMAT_ZR, 0, -1, 1},
        {5, RWB_FORMAT_BE, 0, 1, -1},  {6, RWB_FORMAT_ZR, 1, 1, 1},
    };
    for (const Case &c : cases) {
        Record rec = recordOf(c.format, points);
        selectContours(rec.get(), {0, 1});
        EXPECT_EQ(rwb_set_contour_sense(rec.get(), c.mode), c.status) << c.mode;
        EXPECT_EQ(senseOf(rec.get(), 0), c.outer) << "mode " << c.mode << " format " << c.format;
        EXPECT_EQ(senseOf(rec.get(), 1), c.inner) << "mode " << c.mode << " format " << c.format;
        EXPECT_EQ(contourFault(rec.get()), "");
    }
    // An open contour has no sense: Reverse leaves it, every other mode
    // reverses it.
    const std::vector<OutlinePoint> open = {{S, 0, 0}, {C, 10, 0}, {C, 10, 10}};
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        Record rec = recordOf(RWB_FORMAT_ZR, open);
        selectContours(rec.get(), {0});
        EXPECT_EQ(rwb_set_contour_sense(rec.get(), mode), 0);
        // Reversing the open path puts its last point, (10, 10), first.
        EXPECT_EQ(rec->x[0], mode == 0 ? 0 : 10);
        EXPECT_EQ(rec->y[0], mode == 0 ? 0 : 10);
    }
}

// The counter comes first in the input but lies inside outer, so it moves to the end. The two
// contours that lie in no other keep their order.
TEST(SelectionEdits, SortingByNestingPutsOuterContoursFirst)
{
    const auto counter = closedSquare(10, 10, 10), outer = closedSquare(0, 0, 100), other = closedSquare(300, 0, 50);
    Record rec = recordOf(RWB_FORMAT_ZR, join({counter, outer, other}));
    const double origin = originX(rec.get());
    // A second argument of 1 is refused for these three contours, yet the single contour below
    // accepts it.
    EXPECT_EQ(rwb_sort_contours_by_nesting(rec.get(), 1), RWB_BAD_CONVERSION);
    EXPECT_EQ(rwb_sort_contours_by_nesting(rec.get(), 0), 0);
    EXPECT_EQ(describe(pointsOf(rec.get())), describe(join({outer, other, counter})));
    EXPECT_DOUBLE_EQ(originX(rec.get()), origin);
    Record one = recordOf(RWB_FORMAT_ZR, counter);
    EXPECT_EQ(rwb_sort_contours_by_nesting(one.get(), 1), 0);
}

// The result is the index, in the old numbering, of the point that became the start, or -1 if
// nothing moved. A curve point cannot be the start, so a neighbouring corner or smooth point is
// taken: from point 3 at (200, 50), point 4 is 50 units away and point 1 about 112, so 4 is
// chosen.
TEST(SelectionEdits, MovingTheStartPoint)
{
    // Curve point 3 between a corner at 1 and a smooth point at 4.
    const std::vector<OutlinePoint> be = {{S, 0, 0},   {C, 100, 0}, {Q, 150, 0},  {Q, 200, 50},
                                          {T, 200, 100}, {Q, 200, 150}, {Q, 150, 200}, {C, 100, 200}, {C, 0, 0}};
    struct Case {
        const char *name;
        std::vector<OutlinePoint> points;
        int n, result;
        int16_t startType;
        float sx, sy;
    };
    const Case cases[] = {
        {"the nearer candidate after it", be, 3, 4, S, 200, 100},
        {"of two equally near candidates the one before", be, 6, 7, S, 100, 200},
        {"a corner itself", be, 1, 1, S, 100, 0},
        {"an open contour", {{S, 0, 0}, {C, 10, 0}, {C, 10, 10}}, 1, -1, S, 0, 0},
        {"a bad index", be, 40, -1, S, 0, 0},
    };
    for (const Case &c : cases) {
        Record rec = recordOf(RWB_FORMAT_BE, c.points);
        EXPECT_EQ(rwb_move_start_point(rec.get(), c.n), c.result) << c.name;
        // The new start takes the first-point type whatever it was before; point 4 was a tangent
        // point.
        EXPECT_EQ(rec->types[0], c.startType) << c.name;
        EXPECT_EQ(rec->x[0], c.sx) << c.name;
        EXPECT_EQ(rec->y[0], c.sy) << c.name;
        if (c.result >= 0) {
            EXPECT_EQ(contourFault(rec.get()), "") << c.name;
            // A closed contour repeats its start as its last point. Moving the start replaces that
            // repeat, so the count stays the same.
            EXPECT_EQ(rec->pointCount, int(c.points.size())) << c.name;
        }
    }
}

// A negative count removes points after the given index and a positive count inserts them. Five
// points less the two after index 3 leave 3, and inserting 2 at the end gives 5 again, the new
// ones with type 0.
TEST(SelectionEdits, SplicesClampAndRefuse)
{
    EXPECT_EQ(rwb_points_splice(nullptr, 0, 1), RWB_NO_RECORD);
    Record rec = recordOf(RWB_FORMAT_ZR, closedSquare(0, 0, 10));
    EXPECT_EQ(rwb_points_splice(rec.get(), 3, -10), 0); // clamped to the two after 3
    EXPECT_EQ(rec->pointCount, 3);
    EXPECT_EQ(rwb_points_splice(rec.get(), 9, -1), 0); // beyond the end: nothing
    EXPECT_EQ(rec->pointCount, 3);
    EXPECT_EQ(rwb_points_splice(rec.get(), 99, 2), 0); // clamped to the end
    EXPECT_EQ(rec->pointCount, 5);
    EXPECT_EQ(rec->types[3], 0);
    // Unlike the splice positions, a contour index out of range is an error and is not clamped.
    EXPECT_EQ(rwb_delete_contour(rec.get(), 5), RWB_BAD_ARGUMENT);
    Record empty = newRecord();
    EXPECT_EQ(rwb_move_start_point(empty.get(), 0), -1);
    // Source and destination may be the same record when it is empty, and a null source counts as
    // nothing to append. A null record to edit is an error instead.
    EXPECT_EQ(rwb_append_selected_points(empty.get(), empty.get()), 0);
    EXPECT_EQ(rwb_append_selected_contours(empty.get(), nullptr), 0);
    EXPECT_EQ(rwb_set_contour_sense(nullptr, 0), RWB_NO_RECORD);
}

} // namespace
