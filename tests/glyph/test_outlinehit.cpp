/*
 * Checks how clicks and rectangles in device pixels turn into selections at point, contour, group
 * and character level. The larger tests are tables: a row gives a current selection, flags and a
 * place, and the loop calls hitTest and compares what comes back. The old selection is only input
 * and the new one goes to a separate result, so rows do not depend on each other. A closed
 * contour's start and its closing copy are two indices at one place, and a click on either changes
 * both, which explains many of the expected ranges.
 */
#include "qzovoutline.h"
#include "qzovpaintmapping.h"

#include "rwbcharacter.h"
#include "rwbselect.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QRectF>

#include <memory>
#include <utility>
#include <vector>

namespace {

struct Pt {
    float x, y;
    short type;
};

// Pairs of first and last index, both included.
typedef std::vector<std::pair<uint32_t, uint32_t>> Ranges;

std::unique_ptr<QZOVOutline> make(const std::vector<Pt> &pts)
{
    std::vector<float> x, y;
    std::vector<short> types;
    for (const Pt &p : pts) {
        x.push_back(p.x);
        y.push_back(p.y);
        types.push_back(p.type);
    }
    return std::make_unique<QZOVBezierOutline>(int(x.size()), x.data(), y.data(), types.data(), nullptr, 900, 10,
                                               1000, 20, 1000);
}

// A closed contour of ten points (9 repeats 0) and an open one beside it.
const std::vector<Pt> kRun = {
    {0, 0, 12},     {100, 0, 13},   {200, 0, 13},   {300, 0, 13}, {300, 100, 13},
    {300, 200, 13}, {200, 200, 13}, {100, 200, 13}, {0, 200, 13}, {0, 0, 13},
    {500, 0, 12},   {600, 0, 13},   {700, 0, 13},   {800, 0, 13},
};

// An outer square (0-4), a hole inside it (5-9) and a triangle (10-13).
const std::vector<Pt> kGroups = {
    {0, 0, 12},     {300, 0, 13},   {300, 300, 13}, {0, 300, 13},   {0, 0, 13},
    {100, 100, 12}, {100, 200, 13}, {200, 200, 13}, {200, 100, 13}, {100, 100, 13},
    {400, 0, 12},   {500, 0, 13},   {500, 100, 13}, {400, 0, 13},
};

Ranges ranges(const ZOVIndexSelection &s)
{
    Ranges out;
    for (int r = 0; r < s.rangeCount(); ++r)
        out.emplace_back(s.rangeFirst(r), s.rangeLast(r));
    return out;
}

QZOVOutlineSelection selection(const Ranges &rs, int mode = QZOVOutlineSelection::Points,
                               uint32_t current = UINT32_MAX)
{
    QZOVOutlineSelection s(mode);
    for (auto [a, b] : rs)
        s.addRange(a, b);
    s.setCurrent(current);
    return s;
}

// Glyph units to device pixels at half size, y down, so that the radius
// of 4 pixels is 8 units.
QZOVPaintMapping halfSize()
{
    QZOVPaintMapping m;
    m.setUnitScale(0.5, -0.5);
    m.setUnitOffset(50, 400);
    return m;
}

// dx is added after the mapping and so counts in device pixels, the unit of the radius, not in
// glyph units.
QPointF deviceOf(const QZOVOutline &o, int n, const QZOVPaintMapping &m, double dx = 0)
{
    return m.toDevice(QPointF(o.xArray()[n], o.yArray()[n])) + QPointF(dx, 0);
}

constexpr uint32_t None = UINT32_MAX;
constexpr double kRadius = 4;

TEST(OutlineHit, PointAtTakesTheNearestAndTheLaterOnTies)
{
    auto o = make(kRun);
    const QZOVPaintMapping m = halfSize();
    struct Case {
        QPointF device;
        int point;
    } cases[] = {
        {deviceOf(*o, 3, m), 3},
        {deviceOf(*o, 3, m, 3.5), 3},  // 7 units off: inside the radius
        {deviceOf(*o, 3, m, 4.5), -1}, // 9 units off
        {deviceOf(*o, 0, m), 9},       // the closing copy wins over the start
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(o->pointAt(c.device.x(), c.device.y(), &m, kRadius), c.point);
    }
    // Two points at the same distance: the later one.
    auto pair = make({{0, 0, 12}, {10, 0, 13}, {20, 0, 13}});
    const QPointF mid = m.toDevice(QPointF(5, 0));
    EXPECT_EQ(pair->pointAt(mid.x(), mid.y(), &m, kRadius), 1);
    QZOVPaintMapping flat;
    // With an x scale of 0 a device position has no single glyph position behind it, so nothing is
    // hit even with a radius of 1000.
    flat.setUnitScale(0, 1);
    EXPECT_EQ(o->pointAt(50, 400, &flat, 1000), -1);
    EXPECT_EQ(o->pointAt(50, 400, nullptr, 1000), -1);
    auto empty = make({});
    EXPECT_EQ(empty->pointAt(50, 400, &m, 1000), -1);
}

TEST(OutlineHit, PointLevelClicks)
{
    auto o = make(kRun);
    const QZOVPaintMapping m = halfSize();
    // The three differ in one bit: 0x08 replaces, 0x10 is ctrl and 0x20 is shift. 0x40 marks a
    // click, where the rectangle tests pass 0x80, and the low three bits hold the level, 0 for
    // points.
    const int replace = 0x48, toggle = 0x50, extend = 0x60;
    struct Case {
        const char *what;
        Ranges current;
        // The anchor of a shift click. Within a closed contour the run goes forward from it,
        // through the seam if need be: from 5 to 2 it covers 5 to 9 and then 0 to 2. Whether the
        // anchor is selected decides if the run is added or removed: with 5 unselected, the same
        // run is taken out of 0 to 3 and 7, which leaves 3.
        uint32_t currentIndex;
        int flags;
        int point; // -1 clicks beside every point
        Ranges result;
        // A replace or ctrl click on the closing copy 9 reports the start 0, but a shift click on
        // it reports 9. A miss keeps the old index.
        uint32_t resultIndex;
        // Bits the call adds to flags: 0x100 when something was hit, and 0x200 as well when the
        // hit point ends up selected. A ctrl click that removes its point therefore gives 0x100.
        int out;
    } cases[] = {
        {"replace", {{1, 1}}, 1, replace, 3, {{3, 3}}, 3, 0x300},
        {"replace keeps a multiple selection", {{2, 4}}, 2, replace, 3, {{2, 4}}, 3, 0x300},
        {"start point with its closing copy", {}, None, replace, 9, {{0, 0}, {9, 9}}, 0, 0x300},
        {"miss", {{2, 4}}, 2, replace, -1, {{2, 4}}, 2, 0},
        {"shift down across the seam", {{5, 5}}, 5, extend, 2, {{0, 2}, {5, 9}}, 2, 0x300},
        {"shift up", {{2, 2}}, 2, extend, 5, {{2, 5}}, 5, 0x300},
        {"shift up to the closing copy", {{3, 3}}, 3, extend, 9, {{0, 0}, {3, 9}}, 9, 0x300},
        {"shift from the start", {{0, 0}, {9, 9}}, 0, extend, 3, {{0, 3}, {9, 9}}, 3, 0x300},
        {"shift into the open contour", {{3, 3}}, 3, extend, 12, {{0, 0}, {3, 12}}, 12, 0x300},
        // Into a closed contour the run goes forward from its seam.
        {"shift back out of the open contour", {{12, 12}}, 12, extend, 7, {{0, 7}, {9, 12}}, 7, 0x300},
        {"shift from an unselected anchor removes", {{0, 3}, {7, 7}}, 5, extend, 2, {{3, 3}}, 2, 0x100},
        {"shift without an anchor toggles", {{7, 7}}, None, extend, 2, {{2, 2}, {7, 7}}, 2, 0x300},
        {"shift from an anchor past the points", {{7, 7}}, 40, extend, 2, {{7, 7}}, 2, 0x100},
        {"ctrl adds", {{7, 7}}, 7, toggle, 2, {{2, 2}, {7, 7}}, 2, 0x300},
        {"ctrl removes", {{2, 2}, {7, 7}}, 7, toggle, 2, {{7, 7}}, 2, 0x100},
        {"ctrl on the start removes both ends", {{0, 0}, {4, 4}, {9, 9}}, 4, toggle, 9, {{4, 4}}, 0, 0x100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QZOVOutlineSelection current = selection(c.current, QZOVOutlineSelection::Points, c.currentIndex);
        const QPointF p = c.point >= 0 ? deviceOf(*o, c.point, m) : QPointF(1000, 1000);
        QZOVOutlineSelection result;
        // The output bits are set beforehand to show that hitTest clears them: the miss row must
        // come back without them.
        int flags = c.flags | 0x300;
        const bool changed = o->hitTest(&result, &flags, &current, &p, nullptr, kRadius, &m);
        EXPECT_EQ(ranges(result), c.result);
        EXPECT_EQ(result.current(), c.resultIndex);
        EXPECT_EQ(result.mode(), QZOVOutlineSelection::Points);
        EXPECT_EQ(flags, c.flags | c.out);
        EXPECT_EQ(changed, result != current);
    }
}

TEST(OutlineHit, PointLevelRectangles)
{
    auto o = make(kRun);
    const QZOVPaintMapping m = halfSize();
    // The rectangle over points 1 to 3, and one of zero size on point 6.
    const QPointF a = deviceOf(*o, 1, m), b = deviceOf(*o, 3, m);
    const QPointF six = deviceOf(*o, 6, m), beside = deviceOf(*o, 6, m, 10);
    struct Case {
        const char *what;
        Ranges current;
        // Ctrl deselects the points in the rectangle if all of them are selected, and otherwise
        // selects them all. Shift removes them if a single one is selected, such as 3, and adds
        // them if none is. Both together flip each point, so 3 to 4 against 1 to 3 gives 1, 2 and
        // 4.
        int flags;
        // Equal corners use the radius as reach. The place 3 pixels off both ways is about 4.24
        // pixels away and still takes point 6, so the reach of 4 is not a straight-line distance.
        QPointF p, q;
        Ranges result;
    } cases[] = {
        {"replace", {{7, 7}}, 0x88, a, b, {{1, 3}}},
        {"ctrl over selected points deselects them", {{0, 5}}, 0x90, a, b, {{0, 0}, {4, 5}}},
        {"ctrl over a mix selects them all", {{2, 2}, {7, 7}}, 0x90, a, b, {{1, 3}, {7, 7}}},
        {"shift over a touched selection removes", {{3, 4}}, 0xA0, a, b, {{4, 4}}},
        {"shift beside the selection adds", {{7, 7}}, 0xA0, a, b, {{1, 3}, {7, 7}}},
        {"ctrl and shift flip", {{3, 4}}, 0xB0, a, b, {{1, 2}, {4, 4}}},
        {"no modifier changes nothing", {{7, 7}}, 0x80, a, b, {{7, 7}}},
        {"zero size on a point", {}, 0x88, six, six, {{6, 6}}},
        {"zero size within the radius", {}, 0x88, six + QPointF(3, 3), six + QPointF(3, 3), {{6, 6}}},
        {"zero size beside every point", {{2, 2}}, 0x88, beside, beside, {}},
        {"empty rectangle with ctrl", {{2, 2}}, 0x90, beside, beside, {{2, 2}}},
        {"reversed corners", {}, 0x88, b, a, {{1, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A current index is set here so that the check of hasCurrent shows it being dropped: a
        // rectangle leaves none.
        const QZOVOutlineSelection current = selection(c.current, QZOVOutlineSelection::Points, 2);
        QZOVOutlineSelection result;
        int flags = c.flags;
        o->hitTest(&result, &flags, &current, &c.p, &c.q, kRadius, &m);
        EXPECT_EQ(ranges(result), c.result);
        EXPECT_FALSE(result.hasCurrent());
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(OutlineHit, ContourGroupAndCharacterLevels)
{
    auto o = make(kGroups);
    const QZOVPaintMapping m = halfSize();
    // The group rows depend on this nesting, so the test stops here if it does not hold.
    ASSERT_TRUE(o->contourInside(1, 0));
    ASSERT_FALSE(o->contourInside(0, 1));
    const int contours = QZOVOutlineSelection::Contours, groups = QZOVOutlineSelection::Groups;
    const int points = QZOVOutlineSelection::Points;
    struct Case {
        const char *what;
        Ranges current;
        // Rows with 4 in the low bits take their level from this mode: 0x4C on point 11 gives all
        // 14 points in character mode, and on point 6 just its contour in group mode. Rows with 1
        // there work on contours whatever the mode is, and the result keeps the mode it started
        // with.
        int mode;
        uint32_t currentIndex;
        int flags;
        int point; // clicked; -1: the rectangle over the hole and the triangle
        Ranges result;
        // A click reports the first point of what it hit, not the point clicked: 11 gives 10, and
        // 6 gives 0 if its whole group is selected, else 5. Unlike at point level, a miss clears
        // the index.
        uint32_t resultIndex;
        int out;
    } cases[] = {
        {"contour click", {}, contours, None, 0x49, 11, {{10, 13}}, 10, 0x300},
        {"contour click from point level keeps the mode", {{1, 1}}, points, None, 0x49, 11, {{10, 13}}, 10, 0x300},
        {"contour click on a selected contour", {{10, 13}}, contours, None, 0x49, 11, {{10, 13}}, 10, 0x300},
        {"group click on the hole of a selected group hits the root", {{0, 9}}, groups, None, 0x4C, 6, {{0, 9}}, 0,
         0x300},
        {"group ctrl-click on the hole deselects the group", {{0, 9}, {10, 13}}, groups, 10, 0x54, 6, {{10, 13}},
         0, 0x100},
        {"group click on the hole alone", {}, groups, None, 0x4C, 6, {{5, 9}}, 5, 0x300},
        {"group click on the outer contour takes its hole", {}, groups, None, 0x4C, 1, {{0, 9}}, 0, 0x300},
        {"contour shift-click adds the contours between", {{0, 4}}, contours, 0, 0x61, 11, {{0, 13}}, 10, 0x300},
        {"contour shift-click from an unselected anchor removes", {{5, 13}}, contours, 0, 0x61, 11, {}, 10, 0x100},
        {"contour ctrl-click adds", {{0, 4}}, contours, 0, 0x51, 11, {{0, 4}, {10, 13}}, 10, 0x300},
        {"character click", {}, QZOVOutlineSelection::Glyph, None, 0x4C, 11, {{0, 13}}, 10, 0x300},
        {"contour click beside everything", {{0, 4}}, contours, 0, 0x49, -2, {{0, 4}}, None, 0},
        {"contour rectangle replaces", {{0, 4}}, contours, 0, 0x89, -1, {{5, 13}}, None, 0},
        {"contour ctrl-rectangle over selected contours deselects", {{5, 13}}, contours, 0, 0x91, -1, {}, None, 0},
        {"contour ctrl-rectangle over a mix selects", {{0, 9}}, contours, 0, 0x91, -1, {{0, 13}}, None, 0},
        {"contour shift-rectangle over a touched selection removes", {{0, 9}}, contours, 0, 0xA1, -1, {{0, 4}},
         None, 0},
        {"contour ctrl-shift-rectangle flips", {{0, 9}}, contours, 0, 0xB1, -1, {{0, 4}, {10, 13}}, None, 0},
        {"levels past character change nothing", {{0, 4}}, contours, 0, 0x4D, 11, {{0, 4}}, 0, 0x100},
    };
    // A contour is taken for a point inside, not for a line that crosses. Of the triangle only
    // point 12 at (500, 100) lies in here, which is enough. A side of the outer square crosses at
    // x 300, but none of its points is inside, so it stays out.
    const QPointF corner1 = m.toDevice(QPointF(90, 90)), corner2 = m.toDevice(QPointF(510, 210));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QZOVOutlineSelection current = selection(c.current, c.mode, c.currentIndex);
        QZOVOutlineSelection result;
        int flags = c.flags;
        QPointF p = corner1, q = corner2;
        if (c.point >= 0)
            p = deviceOf(*o, c.point, m);
        else if (c.point == -2)
            p = QPointF(1000, 1000);
        // q is passed for clicks too, and the click flag makes the call ignore it.
        o->hitTest(&result, &flags, &current, &p, &q, kRadius, &m);
        EXPECT_EQ(ranges(result), c.result);
        EXPECT_EQ(result.current(), c.resultIndex);
        EXPECT_EQ(result.mode(), c.mode);
        EXPECT_EQ(flags, c.flags | c.out);
    }
}

TEST(OutlineHit, SelectionViewsAndHelpers)
{
    auto o = make(kGroups);
    // At character level any selection stands for every contour.
    EXPECT_EQ(ranges(o->contoursOf(selection({{12, 12}}, QZOVOutlineSelection::Glyph))), (Ranges{{0, 2}}));
    // The answer comes from the given set of contours; a contour that is not in the set, or does
    // not exist, gives -1.
    EXPECT_EQ(o->outermostContour(1, ZOVIndexSelection(0, 2)), 0);
    EXPECT_EQ(o->outermostContour(2, ZOVIndexSelection(0, 1)), -1);
    EXPECT_EQ(o->outermostContour(7, ZOVIndexSelection(0, 2)), -1);
    EXPECT_EQ(o->outermostContour(-1, ZOVIndexSelection(0, 2)), -1);

    QZOVOutlineSelection s(QZOVOutlineSelection::Groups);
    // The first flag selects or deselects, the second takes enclosed contours along: contour 0
    // with its hole is 0 to 9. Contour numbers up to 900 are cut at the last contour. The removal
    // without the second flag leaves the hole, points 5 to 9, selected.
    o->changeContours(ZOVIndexSelection(0), &s, true, true);
    EXPECT_EQ(ranges(s), (Ranges{{0, 9}}));
    o->changeContours(ZOVIndexSelection(1, 900), &s, true, false);
    EXPECT_EQ(ranges(s), (Ranges{{0, 13}}));
    o->changeContours(ZOVIndexSelection(0), &s, false, false);
    EXPECT_EQ(ranges(s), (Ranges{{5, 13}}));
    o->changeContours(ZOVIndexSelection(0), nullptr, true, true);

    QZOVOutlineSelection part = selection({{6, 6}}, QZOVOutlineSelection::Contours);
    o->expandToContours(&part);
    EXPECT_EQ(ranges(part), (Ranges{{5, 9}}));
    o->setSelection(selection({{1, 1}}, QZOVOutlineSelection::Contours));
    o->expandSelection();
    EXPECT_EQ(ranges(o->selection()), (Ranges{{0, 4}}));
    EXPECT_EQ(ranges(o->selectedContours()), (Ranges{{0, 0}}));
    EXPECT_EQ(ranges(o->selectedPoints()), (Ranges{{0, 4}}));

    QZOVOutlineSelection one;
    // One below the first index, one just past the last and one far away. selectPoint clears the
    // selection even for these, while selectContourPoints leaves it as it was.
    for (int bad : {-1, 14, 1 << 30}) {
        SCOPED_TRACE(bad);
        one = selection({{2, 2}});
        o->selectPoint(bad, &one);
        EXPECT_TRUE(ranges(one).empty());
        one = selection({{2, 2}});
        o->selectContourPoints(bad, &one);
        EXPECT_EQ(ranges(one), (Ranges{{2, 2}}));
    }
    // Adds to point 2, which the last pass of the loop left; the two calls by position further
    // down replace the selection instead.
    o->selectContourPoints(11, &one);
    EXPECT_EQ(ranges(one), (Ranges{{2, 2}, {10, 13}}));
    const QZOVPaintMapping m = halfSize();
    o->selectContourAt(deviceOf(*o, 7, m), &m, &one, kRadius);
    EXPECT_EQ(ranges(one), (Ranges{{5, 9}}));
    o->selectPointAt(deviceOf(*o, 4, m), &m, &one, kRadius);
    EXPECT_EQ(ranges(one), (Ranges{{0, 0}, {4, 4}}));

    // Modes 1 to 4 give the level one below them, and an unknown mode falls back to the point
    // level.
    EXPECT_EQ(QZOVOutline::hitLevelOfMode(1), 0);
    EXPECT_EQ(QZOVOutline::hitLevelOfMode(2), 1);
    EXPECT_EQ(QZOVOutline::hitLevelOfMode(3), 2);
    EXPECT_EQ(QZOVOutline::hitLevelOfMode(4), 3);
    EXPECT_EQ(QZOVOutline::hitLevelOfMode(9), 0);

    // Missing arguments hit nothing and change nothing.
    QZOVOutlineSelection result;
    int flags = 0x48;
    const QPointF p = deviceOf(*o, 1, m);
    EXPECT_FALSE(o->hitTest(nullptr, &flags, &one, &p, nullptr, kRadius, &m));
    EXPECT_FALSE(o->hitTest(&result, nullptr, &one, &p, nullptr, kRadius, &m));
    EXPECT_FALSE(o->hitTest(&result, &flags, &one, nullptr, nullptr, kRadius, &m));
    EXPECT_EQ(ranges(result), ranges(one));
    EXPECT_TRUE(o->hitTest(&result, &flags, nullptr, &p, nullptr, kRadius, &m));
    EXPECT_EQ(ranges(result), (Ranges{{1, 1}}));
    // A rectangle needs its second corner, so the null that a click accepts is refused here.
    flags = 0x88;
    EXPECT_FALSE(o->hitTest(&result, &flags, &one, &p, nullptr, kRadius, &m));
}

TEST(OutlineHit, AllSelectedFlagListsAndBounds)
{
    auto empty = make({});
    EXPECT_FALSE(empty->isAllSelected());
    EXPECT_EQ(empty->selectedPointList(), nullptr);
    EXPECT_EQ(empty->selectedContourList(), nullptr);

    auto o = make(kGroups);
    struct Case {
        Ranges selected;
        bool all;
    } cases[] = {{{}, false}, {{{0, 13}}, true}, {{{0, 12}}, false}, {{{0, 4}, {6, 13}}, false}};
    for (const Case &c : cases) {
        o->setSelection(selection(c.selected));
        EXPECT_EQ(o->isAllSelected(), c.all);
    }
    o->setSelection(selection({{6, 6}}, QZOVOutlineSelection::Contours));
    // One int per point here, and one per contour in the other list. The selection names just
    // point 6, but at contour level the flags cover its whole contour.
    const int *flags = o->selectedPointList();
    ASSERT_NE(flags, nullptr);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(flags[i], i >= 5 && i <= 9 ? 1 : 0) << i;
    const int *contourFlags = o->selectedContourList();
    EXPECT_EQ(std::vector<int>(contourFlags, contourFlags + 3), (std::vector<int>{0, 1, 0}));

    struct Box {
        Ranges selected;
        int mode;
        double xmin, xmax, ymin, ymax;
    } boxes[] = {
        {{{6, 7}}, QZOVOutlineSelection::Points, 100, 200, 200, 200},
        {{{6, 6}}, QZOVOutlineSelection::Contours, 100, 200, 100, 200},
        {{}, QZOVOutlineSelection::Points, 0, 0, 0, 0},
        // The side bearings: lsb 10; advance 900 gives rsb 390; the
        // vertical box 1000 from a top bearing of 20.
        {{}, QZOVOutlineSelection::Glyph, -10, 890, 0, 0},
        {{{11, 11}}, QZOVOutlineSelection::Glyph, -10, 890, 0, 0},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.mode);
        o->setSelection(selection(b.selected, b.mode));
        // Filled with -1 so that the zeros expected for an empty selection prove to have been
        // written.
        double v[4] = {-1, -1, -1, -1};
        o->selectionBounds(&v[0], &v[1], &v[2], &v[3]);
        EXPECT_EQ(v[0], b.xmin);
        EXPECT_EQ(v[1], b.xmax);
        if (b.mode != QZOVOutlineSelection::Glyph) {
            EXPECT_EQ(v[2], b.ymin);
            EXPECT_EQ(v[3], b.ymax);
        } else {
            EXPECT_LE(v[2], 0);
            EXPECT_GE(v[3], 300);
        }
    }
    // The record keeps the selection as point flags.
    o->setSelection(selection({{11, 11}}));
    // Each of the four outputs may be left out with null.
    o->selectionBounds(nullptr, nullptr, nullptr, nullptr);
    const int32_t *kept = rwb_selection(o->rwbCharacter(), RWB_SELECTION_GET);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept[11], 1);
    EXPECT_EQ(kept[10], 0);
    o->selectionBounds(nullptr, nullptr, nullptr, nullptr);
}

} // namespace
