/*
 * Checks outline objects of three formats against the records behind them: a cubic one, and a
 * quadratic and a third one that each hold a converted cubic copy. Point lists become outlines
 * through make() or plain records through recordOf(); the tests then move, select, clone, edit and
 * paint them and compare points, ranges and contour tables. Edits run in brackets: a begin call
 * may refuse, and an end call follows only a begin that succeeded. Messages go to stdout, where
 * Posted catches them. The last tests look at the state of records handed out or used again.
 */
#include "qzovoutline.h"
#include "qzovpainterpath.h"
#include "qzovpaintmapping.h"

#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbselect.h"
#include "rwbturnpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Pt {
    float x, y;
    // In the lists of this file 12 opens a contour, 13 is a corner, 14 a handle or quadratic
    // control and 15 a smooth point; a closed contour ends with a copy of its start.
    short type;
};

// What postMessage writes while no application object exists.
struct Posted {
    // GoogleTest allows one stdout capture at a time, so each Posted needs exactly one take()
    // before the next Posted is built; a second take() would find no capture.
    Posted() { testing::internal::CaptureStdout(); }
    std::string take() { return testing::internal::GetCapturedStdout(); }
};

struct Points {
    std::vector<float> x, y;
    std::vector<short> types;
    // Splits the points into the parallel arrays that the record functions and constructors take.
    // The arrays belong to this object, so pointers into them end with it.
    explicit Points(const std::vector<Pt> &pts)
    {
        for (const Pt &p : pts) {
            x.push_back(p.x);
            y.push_back(p.y);
            types.push_back(p.type);
        }
    }
    int n() const { return int(x.size()); }
};

// The arrays die when make() returns, so the outline has to copy them in its constructor. The
// fixed numbers are advance width, left side bearing, vertical advance and top side bearing; the
// null pointer means no extra block.
template <class T> std::unique_ptr<QZOVOutline> make(const std::vector<Pt> &pts, int unit = 1000)
{
    Points p(pts);
    return std::make_unique<T>(p.n(), p.x.data(), p.y.data(), p.types.data(), nullptr, 600, 10, 900, 20, unit);
}

// An outer square, a hole inside it and a triangle beside them.
const std::vector<Pt> kGroups = {
    {0, 0, 12},     {300, 0, 13},   {300, 300, 13}, {0, 300, 13},   {0, 0, 13},
    {100, 100, 12}, {100, 200, 13}, {200, 200, 13}, {200, 100, 13}, {100, 100, 13},
    {400, 0, 12},   {500, 0, 13},   {500, 100, 13}, {400, 0, 13},
};

// One closed cubic contour: a corner, two handles, a smooth point between
// handles, a corner and the closing copy.
const std::vector<Pt> kCubic = {
    {0, 0, 12},     {100, 0, 13},   {150, 0, 14},   {200, 50, 14}, {200, 100, 15},
    {250, 150, 14}, {150, 200, 14}, {100, 200, 13}, {0, 200, 13},  {0, 0, 13},
};

// Pairs are inclusive at both ends and keep the selection's order, so comparing them also checks
// how ranges were split or joined; an empty selection gives an empty list.
std::vector<std::pair<uint32_t, uint32_t>> ranges(const ZOVIndexSelection &s)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (int r = 0; r < s.rangeCount(); ++r)
        out.emplace_back(s.rangeFirst(r), s.rangeLast(r));
    return out;
}

RwbCharacter *recordOf(int format, int unit, int number)
{
    RwbCharacter *r = rwb_new();
    Points p(kGroups);
    rwb_set_points(r, p.n(), p.types.data(), p.x.data(), p.y.data());
    rwb_set_metrics(r, number, 700, 5, 1000, 30);
    rwb_set_format(r, format);
    // Unit 0 leaves the record without a unit set by the test, and the outline then reports its
    // format's default, such as 2048 for RWB_FORMAT_QQ.
    if (unit)
        rwb_set_unit(r, unit);
    return r;
}

TEST(OutlineClasses, FromRecordPicksClassUnitAndNumber)
{
    struct Case {
        int recordFormat, unit, format;
        const char *name;
        int unitSize;
        bool ownBezier;
    } cases[] = {
        {RWB_FORMAT_QQ, 0, 1, "QuadraticSplineOutline", 2048, true},
        {RWB_FORMAT_BE, 0, 2, "BezierOutline", 1000, false},
        {RWB_FORMAT_ZR, 0, 3, "OstrelOutline", 15000, true},
        {RWB_FORMAT_BE, 64, 2, "BezierOutline", 64, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RwbCharacter *r = recordOf(c.recordFormat, c.unit, 42);
        // Marked on the source only, so the zero found on the outline's record below proves that
        // the mark is not copied.
        rwb_set_mark(r, 1);
        Posted posted; // the two own cubic records may report their conversion
        std::unique_ptr<QZOVOutline> o(QZOVOutline::fromRecord(r));
        // Taken before the first check: failure text also goes to stdout, and leaving the test
        // with the capture open would break the next Posted.
        posted.take();
        ASSERT_TRUE(o);
        EXPECT_EQ(o->format(), c.format);
        EXPECT_STREQ(o->formatName(), c.name);
        EXPECT_EQ(o->unitSize(), c.unitSize);
        EXPECT_EQ(o->number(), 42);
        EXPECT_EQ(o->pointCount(), int(kGroups.size()));
        EXPECT_EQ(o->contourCount(), 3);
        EXPECT_DOUBLE_EQ(o->advanceWidth(), 700);
        EXPECT_DOUBLE_EQ(o->topSideBearing(), 30);
        EXPECT_EQ(rwb_kxytype(o->rwbCharacter()), c.recordFormat);
        // The cubic class hands out one record for both calls, while the other two hold a second,
        // converted one.
        EXPECT_EQ(o->rwbCharacter() != o->bezierCharacter(), c.ownBezier);
        EXPECT_NE(o->rwbCharacter(), r);
        // The mark stays with the record.
        EXPECT_EQ(rwb_get_mark(o->rwbCharacter()), 0);
        rwb_delete(&r);
    }
}

TEST(OutlineClasses, FromRecordRefusesOtherFormats)
{
    for (int format : {RWB_FORMAT_UNSET, RWB_FORMAT_BITMAP, 3, 7}) {
        RwbCharacter *r = recordOf(format, 0, 1);
        EXPECT_EQ(QZOVOutline::fromRecord(r), nullptr) << format;
        rwb_delete(&r);
    }
    EXPECT_EQ(QZOVOutline::fromRecord(nullptr), nullptr);
    EXPECT_STREQ(QZOVOutline::formatName(0), "UnknownOutline");
}

TEST(OutlineClasses, CloneKeepsPointsMetricsMarkAndSelection)
{
    Posted posted; // the two own cubic records may report their conversion
    std::vector<std::unique_ptr<QZOVOutline>> outlines, clones;
    outlines.push_back(make<QZOVQSplineOutline>(kGroups, 2048));
    outlines.push_back(make<QZOVBezierOutline>(kGroups, 1000));
    outlines.push_back(make<QZOVOstrelOutline>(kGroups, 15000));
    for (auto &o : outlines) {
        rwb_set_number(o->rwbCharacter(), 9);
        rwb_set_mark(o->rwbCharacter(), 1);
        // Points 2..6 reach from the outer square into the hole, so the clone has a range, a mode
        // and a current item to carry over.
        QZOVOutlineSelection s(2, 6, QZOVOutlineSelection::Contours);
        s.setCurrent(3);
        o->setSelection(s);
        clones.emplace_back(o->clone());
    }
    posted.take();
    for (size_t k = 0; k < outlines.size(); ++k) {
        const auto &o = outlines[k];
        const auto &c = clones[k];
        SCOPED_TRACE(o->formatName());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->format(), o->format());
        ASSERT_EQ(c->pointCount(), o->pointCount());
        for (int i = 0; i < o->pointCount(); ++i) {
            EXPECT_EQ(c->xArray()[i], o->xArray()[i]);
            EXPECT_EQ(c->yArray()[i], o->yArray()[i]);
            EXPECT_EQ(c->pointTypes()[i], o->pointTypes()[i]);
        }
        EXPECT_EQ(c->unitSize(), o->unitSize());
        EXPECT_DOUBLE_EQ(c->advanceWidth(), 600);
        EXPECT_DOUBLE_EQ(c->leftSideBearing(), 10);
        EXPECT_DOUBLE_EQ(c->verticalAdvance(), 900);
        EXPECT_DOUBLE_EQ(c->topSideBearing(), 20);
        EXPECT_NE(rwb_get_mark(c->rwbCharacter()), 0);
        EXPECT_EQ(c->selection(), o->selection());
        // The number 9 set above is not copied; a clone is unnumbered, -1, like a freshly
        // constructed outline.
        EXPECT_EQ(c->number(), -1);
        EXPECT_NE(c->rwbCharacter(), o->rwbCharacter());
    }
}

TEST(OutlineClasses, ConstructedOutlineHasNoNumberAndBaseRecords)
{
    auto o = make<QZOVBezierOutline>(kCubic);
    EXPECT_EQ(o->number(), -1);
    EXPECT_TRUE(o->isValid());
    EXPECT_TRUE(o->isEditable());
    // A cubic outline has no exported directions to offer, so its list holds one zeroed record for
    // each point.
    const auto records = o->pointRecords();
    ASSERT_EQ(records.size(), kCubic.size());
    for (const auto &r : records)
        EXPECT_EQ(r, (QZOVOutline::PointRecord{}));
}

TEST(OutlineClasses, SetSelectionStaysWithinThePoints)
{
    auto o = make<QZOVBezierOutline>(kCubic);
    QZOVOutlineSelection s(QZOVOutlineSelection::Groups);
    s.addRange(2, 4);
    // kCubic ends at index 9, so 8..40 is cut to 8..9, while 2..4 and the current point 3 stay as
    // they are.
    s.addRange(8, 40);
    s.setCurrent(3);
    o->setSelection(s);
    EXPECT_EQ(ranges(o->selection()), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 4}, {8, 9}}));
    EXPECT_EQ(o->selection().mode(), QZOVOutlineSelection::Groups);
    EXPECT_EQ(o->selection().current(), 3u);

    auto empty = make<QZOVBezierOutline>({});
    // Without points no range can survive, yet the mode does. The flag lists are null instead of
    // empty arrays, so callers have to test for that.
    empty->setSelection(s);
    EXPECT_FALSE(empty->selection().hasItems());
    EXPECT_EQ(empty->selection().mode(), QZOVOutlineSelection::Groups);
    EXPECT_EQ(empty->selectedPointList(), nullptr);
    EXPECT_EQ(empty->selectedContourList(), nullptr);
}

TEST(OutlineClasses, SelectionEditBracketGivesPointsOfEachLevel)
{
    using R = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        int mode;
        R in;
        R out;
    } cases[] = {
        {QZOVOutlineSelection::Points, {{1, 2}, {11, 11}}, {{1, 2}, {11, 11}}},
        {QZOVOutlineSelection::Contours, {{0, 4}}, {{0, 4}}},
        {QZOVOutlineSelection::Contours, {{3, 3}}, {{0, 4}}},
        // The hole joins the outer contour's group; the triangle does not.
        {QZOVOutlineSelection::Groups, {{0, 4}}, {{0, 9}}},
        {QZOVOutlineSelection::Groups, {{5, 9}}, {{5, 9}}},
        {QZOVOutlineSelection::Glyph, {{12, 12}}, {{0, 13}}},
        {QZOVOutlineSelection::Glyph, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        auto o = make<QZOVBezierOutline>(kGroups);
        QZOVOutlineSelection s(c.mode);
        for (auto [a, b] : c.in)
            s.addRange(a, b);
        s.setCurrent(1);
        o->setSelection(s);
        // The begin call puts flags on the record and the end call reads them back as points, so a
        // wider level returns widened: point 3 at contour level comes back as the whole contour
        // 0..4. The end call also drops the current item and takes the flags off the record again.
        ASSERT_TRUE(o->beginSelectionEdit(RWB_SELECT_POINTS));
        EXPECT_NE(rwb_selection(o->rwbCharacter(), RWB_SELECTION_GET), nullptr);
        o->endSelectionEdit();
        EXPECT_EQ(ranges(o->selection()), c.out);
        EXPECT_EQ(o->selection().mode(), c.mode);
        EXPECT_FALSE(o->selection().hasCurrent());
        EXPECT_EQ(rwb_selection(o->rwbCharacter(), RWB_SELECTION_GET), nullptr);
    }
}

TEST(OutlineClasses, ContourFlagsComeBackAsWholeContours)
{
    auto o = make<QZOVBezierOutline>(kGroups);
    o->setSelection(QZOVOutlineSelection(11, 11, QZOVOutlineSelection::Contours));
    // There is one flag per contour: point 11 lies in the third contour, points 10..13, hence 0,
    // 0, 1.
    const int *flags = o->selectedContourList();
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{0, 0, 1}));
    ASSERT_TRUE(o->beginSelectionEdit(RWB_SELECT_CONTOURS));
    o->endSelectionEdit();
    EXPECT_EQ(ranges(o->selection()), (std::vector<std::pair<uint32_t, uint32_t>>{{10, 13}}));

    // A contour flag selects all points of its contour: contours 0 and 2 become 0..4 and 10..13.
    // Null flags, further down, clear the selection.
    const int contourFlags[3] = {1, 0, 1};
    o->takeSelectionFlags(contourFlags, RWB_SELECT_CONTOURS);
    EXPECT_EQ(ranges(o->selection()), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 4}, {10, 13}}));
    o->takeSelectionFlags(nullptr, RWB_SELECT_POINTS);
    EXPECT_FALSE(o->selection().hasItems());
}

TEST(OutlineClasses, BeginEditRefusesTooLittleRoom)
{
    auto o = make<QZOVBezierOutline>(kCubic);
    const int capacity = rwb_get_point_capacity(o->rwbCharacter());
    // The argument is the number of points the record must have room for. Exactly the present
    // capacity passes; one more is refused without growing the record.
    EXPECT_TRUE(o->beginEdit(capacity));
    o->endEdit();
    EXPECT_FALSE(o->beginEdit(capacity + 1));
    EXPECT_EQ(rwb_get_point_capacity(o->rwbCharacter()), capacity);
    EXPECT_EQ(o->pointCount(), int(kCubic.size()));
    // No end call follows a refused begin, so flags left on the record here would stay there; the
    // refusal must leave none.
    EXPECT_FALSE(o->beginEdit(capacity + 1, RWB_SELECT_POINTS, true));
    EXPECT_EQ(rwb_selection(o->rwbCharacter(), RWB_SELECTION_GET), nullptr);
}

TEST(OutlineClasses, EndEditDropsTheExtraBlock)
{
    const int32_t block[3] = {12, 7, 8};
    Points p(kCubic);
    QZOVBezierOutline o(p.n(), p.x.data(), p.y.data(), p.types.data(), block, 600, 10, 900, 20, 1000);
    ASSERT_NE(o.extraData(), nullptr);
    std::unique_ptr<QZOVOutline> c(o.clone());
    EXPECT_NE(c->extraData(), nullptr);
    ASSERT_TRUE(o.beginEdit());
    o.endEdit();
    EXPECT_EQ(o.extraData(), nullptr);
    // A selection bracket costs the block too, even with mode 0 and nothing selected.
    ASSERT_TRUE(c->beginSelectionEdit(0));
    c->endSelectionEdit();
    EXPECT_EQ(c->extraData(), nullptr);
}

// Moves point n of a fresh outline by (dx, dy) and gives the outline.
template <class T> std::unique_ptr<QZOVOutline> moved(const std::vector<Pt> &pts, int n, double x, double y)
{
    auto o = make<T>(pts);
    // A default mapping leaves coordinates unchanged, so x and y count as outline units and the
    // point lands exactly on them.
    QZOVPaintMapping identity;
    o->movePoint(n, x, y, &identity);
    return o;
}

std::vector<Pt> pointsOf(const QZOVOutline &o)
{
    std::vector<Pt> out;
    for (int i = 0; i < o.pointCount(); ++i)
        out.push_back({o.xArray()[i], o.yArray()[i], o.pointTypes()[i]});
    return out;
}

// The indices whose position differs between two point lists.
std::vector<int> changed(const std::vector<Pt> &a, const std::vector<Pt> &b)
{
    std::vector<int> out;
    // Positions are compared exactly and only up to the end of the shorter list; changed types and
    // extra points go unnoticed here.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            out.push_back(int(i));
    return out;
}

TEST(OutlineClasses, MovePointKeepsClosingCopyWithStart)
{
    // Point 4 is the closing copy of point 0. Moving the copy takes the start along, moving the
    // start leaves the copy behind, and an index outside 0..4 changes nothing.
    const std::vector<Pt> square = {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {0, 100, 13}, {0, 0, 13}};
    struct Case {
        int n;
        std::vector<int> moves;
    } cases[] = {{4, {0, 4}}, {0, {0}}, {2, {2}}, {-1, {}}, {5, {}}, {1000000, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        Posted posted; // the cubic copy may report its conversion
        auto q = moved<QZOVQSplineOutline>(square, c.n, -7, -9);
        posted.take();
        EXPECT_EQ(changed(square, pointsOf(*q)), c.moves);
        for (int i : c.moves) {
            EXPECT_EQ(q->xArray()[i], -7);
            EXPECT_EQ(q->yArray()[i], -9);
        }
        // The header follows the move.
        EXPECT_EQ(q->xMin(), c.moves.empty() ? 0 : -7);
    }
}

TEST(OutlineClasses, BezierMoveKeepsHandlesInLine)
{
    struct Case {
        const char *what;
        // Index into kCubic: 4 is the smooth point with handles 3 and 5, 1 and 7 are the corners
        // beside handles 2 and 6, and 9 is the closing copy of 0.
        int n;
        double x, y;
        std::vector<int> moves;
        // Null means that nothing at all may be printed. Moving the start parts it from its
        // closing copy, hence the warning there; -1 is the number of a constructed outline.
        const char *warning;
    } cases[] = {
        {"handle beside a smooth anchor turns the opposite handle", 3, 220, 40, {3, 5}, nullptr},
        {"handle beside a corner whose other side is a corner", 2, 160, 10, {2}, nullptr},
        {"smooth point takes both handles", 4, 210, 110, {3, 4, 5}, nullptr},
        {"corner moves alone", 7, 90, 210, {7}, nullptr},
        {"contour start", 0, 5, 5, {0}, "[WARNING] possibly open contour in character -1."},
        {"closing copy moves the start", 9, 5, 5, {0, 9}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Posted posted;
        auto o = moved<QZOVBezierOutline>(kCubic, c.n, c.x, c.y);
        const std::string text = posted.take();
        const auto after = pointsOf(*o);
        EXPECT_EQ(changed(kCubic, after), c.moves);
        EXPECT_EQ(after[size_t(c.n)].x, float(c.x));
        EXPECT_EQ(after[size_t(c.n)].y, float(c.y));
        if (c.warning)
            EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        else
            EXPECT_EQ(text, "");
    }
    // The turned handle keeps its distance to the anchor, on the far side
    // of the handle's place before the move.
    auto o = moved<QZOVBezierOutline>(kCubic, 3, 220, 40);
    const float ax = 200, ay = 100;
    EXPECT_NEAR(std::hypot(o->xArray()[5] - ax, o->yArray()[5] - ay), std::hypot(50.0, 50.0), 1e-3);
    // The turn uses the old place (200, 50), straight below the anchor, so the opposite handle
    // lands straight above it at 100 + 70.71 = 170.71. With the new place (220, 40) it would end
    // near (177.6, 167.1).
    EXPECT_NEAR(o->xArray()[5], 200, 1e-3);
    EXPECT_NEAR(o->yArray()[5], 100 + std::hypot(50.0, 50.0), 1e-3);
    // The smooth point's handles moved by the same delta.
    auto s = moved<QZOVBezierOutline>(kCubic, 4, 210, 110);
    // The delta is (10, 10): (200, 50) goes to (210, 60) and (250, 150) to (260, 160), so both
    // handles keep their offset from the anchor.
    EXPECT_EQ(s->xArray()[3], 210);
    EXPECT_EQ(s->yArray()[3], 60);
    EXPECT_EQ(s->xArray()[5], 260);
    EXPECT_EQ(s->yArray()[5], 160);
}

TEST(OutlineClasses, BezierMoveWarnsOnBadOrder)
{
    // A smooth point right after the start and a handle whose neighbours
    // are handles.
    const std::vector<Pt> early = {{0, 0, 12},    {0, 50, 14},  {50, 100, 15}, {100, 100, 14},
                                   {150, 50, 14}, {150, 0, 13}, {0, 0, 13}};
    const std::vector<Pt> twoHandles = {{0, 0, 12}, {50, 0, 14}, {60, 10, 14}, {70, 0, 14}, {0, 0, 13}};
    struct Case {
        const char *what;
        const std::vector<Pt> *pts;
        int n;
    } cases[] = {
        {"smooth point second after the start", &early, 2},
        {"handle whose anchor is a handle", &twoHandles, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Posted posted;
        auto o = moved<QZOVBezierOutline>(*c.pts, c.n, 33, 44);
        const std::string text = posted.take();
        EXPECT_NE(text.find("[WARNING] invalid bezier point order in character -1."), std::string::npos) << text;
        const auto after = pointsOf(*o);
        // The warning does not block the move: the point itself goes to its new place, but no
        // neighbour follows.
        EXPECT_EQ(changed(*c.pts, after), std::vector<int>{c.n});
    }
}

// An outline whose edit brackets always refuse.
class LockedOutline : public QZOVBezierOutline
{
public:
    using QZOVBezierOutline::QZOVBezierOutline;
    // This override alone makes beginEdit refuse, and with it the editing methods tested below,
    // before they touch a point.
    bool isEditable() const override { return false; }
};

TEST(OutlineClasses, RefusedBracketChangesNothing)
{
    const std::vector<Pt> halves = {{0.5f, 0.5f, 12}, {100.5f, 0, 13}, {0.5f, 0.5f, 13}};
    auto o = make<LockedOutline>(halves);
    EXPECT_FALSE(o->beginEdit());
    o->translate(10, 10);
    EXPECT_FALSE(o->round(1)); // refused: nothing was rounded
    QZOVPaintMapping identity;
    o->movePoint(1, 7, 7, &identity);
    EXPECT_EQ(changed(halves, pointsOf(*o)), std::vector<int>{});

    auto e = make<QZOVBezierOutline>(halves);
    e->translate(10, -10);
    EXPECT_EQ(e->xArray()[0], 10.5f);
    EXPECT_EQ(e->xMin(), 10.5f);
    EXPECT_TRUE(e->round(1));
    // Point 1 is at 110.5 before rounding. The check asks only for a whole number, so either
    // neighbour would do.
    EXPECT_EQ(e->xArray()[1], std::round(e->xArray()[1]));
}

TEST(OutlineClasses, ContourRangesOutsideTheOutlineFail)
{
    auto o = make<QZOVBezierOutline>(kGroups);
    // kGroups has contours 0..4, 5..9 and 10..13, so contour index 3 and point index 14 are the
    // first ones past the end.
    struct Case {
        int index;
        bool ofPoint;
        bool ok;
        int first, last;
    } cases[] = {
        {1, false, true, 5, 9},  {3, false, false, -1, -1}, {-1, false, false, -1, -1},
        {12, true, true, 10, 13}, {14, true, false, -1, -1}, {-5, true, false, -1, -1},
    };
    for (const Case &c : cases) {
        // Starting from 7 shows that a failure writes -1 to both instead of leaving the old
        // values.
        int first = 7, last = 7;
        const bool ok = c.ofPoint ? o->contourRangeOfPoint(c.index, &first, &last)
                                  : o->contourRange(c.index, &first, &last);
        EXPECT_EQ(ok, c.ok) << c.index;
        EXPECT_EQ(first, c.first) << c.index;
        EXPECT_EQ(last, c.last) << c.index;
    }
    int first = 0, last = 0;
    EXPECT_TRUE(o->bezierContourRange(2, &first, &last));
    EXPECT_EQ(last, 13);
}

TEST(OutlineClasses, TooLongContourIsRefusedNotCut)
{
    // More points than one contour's count word holds.
    const int n = 70000;
    // Only the count is unusual here: one start point, then corners with x in 0..999. Cut to 16
    // bits the count would read 70000 - 65536 = 4464.
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n), 0.0f);
    std::vector<short> types(size_t(n), 13);
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = float(i % 1000);
    types[0] = 12;
    Posted posted;
    QZOVBezierOutline o(n, x.data(), y.data(), types.data(), nullptr, 600, 0, 1000, 0, 1000);
    // The constructor reports the failure and leaves an empty, invalid outline; comparing the
    // whole text also rules out a second message.
    EXPECT_EQ(posted.take(), "[ERROR] QZOVOutline constructor failed.\n");
    EXPECT_FALSE(o.isValid());
    EXPECT_EQ(o.pointCount(), 0);
    EXPECT_EQ(o.contourCount(), 0);
    // The empty remainder is still safe to use.
    QZOVPaintMapping identity;
    o.movePoint(5, 1, 1, &identity);
    EXPECT_EQ(o.pointCount(), 0);
}

TEST(OutlineClasses, PointRecordsTakeTheExportsDirections)
{
    // Index 0 is not stored although it lies in the list, since the export fills records from 1
    // up; 4 and -1 lie outside and are dropped without a write.
    QZOVOutline::PointRecordList list(4, QZOVOutline::PointRecord{});
    struct Case {
        int point;
        bool stored;
    } cases[] = {{0, false}, {1, true}, {3, true}, {4, false}, {-1, false}};
    for (const Case &c : cases) {
        QZOVOutline::PointRecordList l = list;
        // The point's type and position (13, 5, 6) are not kept, only the last five numbers. The
        // callback returns 0 even when it stores nothing.
        EXPECT_EQ(QZOVOstrelOutline::storePointRecord(&l, 0, c.point, 13, 5, 6, 0.5f, -0.5f, 1, 0, -1), 0);
        for (int i = 0; i < 4; ++i) {
            const bool here = c.stored && i == c.point;
            EXPECT_EQ(l[size_t(i)], here ? (QZOVOutline::PointRecord{0.5f, -0.5f, 1, 0, -1})
                                         : QZOVOutline::PointRecord{})
                << c.point << " " << i;
        }
    }
    EXPECT_EQ(QZOVOstrelOutline::storePointRecord(nullptr, 0, 1, 13, 0, 0, 0, 0, 0, 0, 1), 0);
}

TEST(OutlineClasses, SetMetricsKeepsTheNumber)
{
    RwbCharacter *r = recordOf(RWB_FORMAT_BE, 0, 17);
    std::unique_ptr<QZOVOutline> o(QZOVOutline::fromRecord(r));
    rwb_delete(&r);
    EXPECT_TRUE(o->setMetrics(800, 15, 1200, 40));
    EXPECT_EQ(o->number(), 17);
    EXPECT_DOUBLE_EQ(o->advanceWidth(), 800);
    EXPECT_DOUBLE_EQ(o->leftSideBearing(), 15);
    EXPECT_DOUBLE_EQ(o->verticalAdvance(), 1200);
    EXPECT_DOUBLE_EQ(o->topSideBearing(), 40);
}

// The glyph origin sits left side bearing before the leftmost point.
TEST(OutlineClasses, GlyphXCountsFromTheGlyphOrigin)
{
    struct Case {
        // The leftmost point of kGroups is at x 0, so after the shift the minimum is the shift
        // itself and the result is x - shift + lsb: 100 - 40 + 10 = 70.
        float shift; // added to every x of the contours
        double lsb;
        float x, expected;
    } cases[] = {
        {0, 10, 0, 10}, {0, 10, -10, 0}, {40, 10, 40, 10}, {40, 10, 100, 70}, {-25, 0, -25, 0}, {0, -30, 0, -30},
    };
    for (const Case &c : cases) {
        std::vector<Pt> pts = kGroups;
        for (Pt &p : pts)
            p.x += c.shift;
        std::unique_ptr<QZOVOutline> o = make<QZOVBezierOutline>(pts);
        ASSERT_TRUE(o->setMetrics(600, c.lsb, 900, 20));
        EXPECT_FLOAT_EQ(o->glyphX(c.x), c.expected) << c.shift << " " << c.lsb << " " << c.x;
    }
}

} // namespace

namespace {

// Searches the cubic points for a position, whatever its index; the tolerance is for thirds, which
// floats cannot hold exactly.
bool hasPoint(const QZOVOutline &o, float x, float y)
{
    for (int i = 0; i < o.bezierPointCount(); ++i)
        if (std::fabs(o.bezierXArray()[i] - x) < 0.01f && std::fabs(o.bezierYArray()[i] - y) < 0.01f)
            return true;
    return false;
}

TEST(OutlineClasses, QuadraticOutlineKeepsACubicCopy)
{
    // A square whose right side bulges through one quadratic control.
    const std::vector<Pt> bulge = {{0, 0, 12},     {100, 0, 13}, {160, 50, 14},
                                   {100, 100, 13}, {0, 100, 13}, {0, 0, 13}};
    Posted posted;
    auto o = make<QZOVQSplineOutline>(bulge, 2048);
    EXPECT_EQ(posted.take(), "");
    ASSERT_NE(o->bezierCharacter(), o->rwbCharacter());
    EXPECT_EQ(rwb_kxytype(o->bezierCharacter()), RWB_FORMAT_BE);
    EXPECT_EQ(rwb_kxytype(o->rwbCharacter()), RWB_FORMAT_QQ);
    // The cubic controls lie two thirds of the way to the quadratic one.
    EXPECT_EQ(o->bezierPointCount(), 7);
    EXPECT_TRUE(hasPoint(*o, 140, 100.0f / 3));
    EXPECT_TRUE(hasPoint(*o, 140, 200.0f / 3));
    int first = 0, last = 0;
    EXPECT_TRUE(o->bezierContourRange(0, &first, &last));
    EXPECT_EQ(last, 6);

    // Every bracket refreshes the copy.
    QZOVPaintMapping identity;
    o->movePoint(3, 100, 130, &identity);
    EXPECT_TRUE(hasPoint(*o, 100, 130));
    // Looking for the old corner as well shows that the copy was rebuilt and not merely extended.
    EXPECT_FALSE(hasPoint(*o, 100, 100));
    std::unique_ptr<QZOVOutline> c(o->clone());
    EXPECT_EQ(c->bezierPointCount(), 7);
    EXPECT_TRUE(hasPoint(*c, 100, 130));
}

// A contour of 12000 control points in a row, as TrueType allows, has a
// cubic copy of three times its points: more than a fresh record holds.
TEST(OutlineClasses, QuadraticOutlineOfManyControlsKeepsItsWholeCubicCopy)
{
    std::vector<Pt> wavy = {{0, 0, 12}};
    for (int k = 1; k <= 12000; ++k)
        wavy.push_back({float(k), float(k % 2 ? 40 : -40), 14});
    wavy.push_back({0, 0, 13});
    Posted posted;
    auto o = make<QZOVQSplineOutline>(wavy, 2048);
    ASSERT_EQ(o->pointCount(), 12002);
    // Between neighbouring controls lies an implied on-curve point, so 12000 controls make 12000
    // curves of three cubic points each, plus the start: 36001. A fresh record holds 30000.
    EXPECT_EQ(o->bezierPointCount(), 36001);
    EXPECT_EQ(posted.take(), "");
    EXPECT_EQ(rwb_kxytype(o->bezierCharacter()), RWB_FORMAT_BE);
}

} // namespace

namespace {

TEST(OutlineClasses, ContourOutlineKeepsACubicCopyAndTakesExportedDirections)
{
    const std::vector<Pt> square = {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {0, 100, 13}, {0, 0, 13}};
    Posted posted;
    auto o = make<QZOVOstrelOutline>(square, 15000);
    EXPECT_EQ(posted.take(), "");
    ASSERT_NE(o->bezierCharacter(), o->rwbCharacter());
    EXPECT_EQ(rwb_kxytype(o->bezierCharacter()), RWB_FORMAT_BE);
    EXPECT_EQ(rwb_get_contour_count(o->bezierCharacter()), 1);
    EXPECT_NEAR(rwb_get_xmax(o->bezierCharacter()), 100, 0.01);
    EXPECT_NEAR(rwb_get_ymax(o->bezierCharacter()), 100, 0.01);

    // The drawing export fills records 1 and up; record 0 stays zero.
    auto *zr = static_cast<QZOVOstrelOutline *>(o.get());
    QZOVOutline::PointRecordList records = zr->pointRecordList();
    ASSERT_EQ(records.size(), 5u);
    ASSERT_EQ(zr_points_export(o->rwbCharacter(), &records, &QZOVOstrelOutline::storePointRecord), 0);
    EXPECT_EQ(records[0], QZOVOutline::PointRecord{});
    const float h = std::sqrt(0.5f);
    // The first pair is a unit vector at 45 degrees, 0.7071 in both parts; the second pair points
    // straight along y.
    EXPECT_NEAR(records[1][0], h, 1e-4);
    EXPECT_NEAR(records[1][1], h, 1e-4);
    EXPECT_NEAR(records[1][2], 0, 1e-4);
    EXPECT_NEAR(records[1][3], 1, 1e-4);
    // Checked for non-zero first: with 0 in both records the sign comparison below would pass
    // without meaning.
    EXPECT_NE(records[1][4], 0);
    // The closing point carries the opposite sign.
    EXPECT_EQ(records[4][4], -records[1][4]);
}

} // namespace

namespace {

// The contour table's words up to its length.
std::vector<int16_t> tableWords(RwbCharacter *r)
{
    const int16_t *t = rwb_get_contours(r);
    // The length is split over two words, the first counting 2048s: words 1 and 5 give 2053. The
    // unsigned casts keep a word above 32767 from turning negative.
    const int length = 2048 * int(uint16_t(t[0])) + int(uint16_t(t[1]));
    // Bounded by the capacity, so that a wrong length fails the comparison instead of reading past
    // the array.
    return std::vector<int16_t>(t, t + std::min(length, *rwb_get_contour_capacity(r)));
}

// However an outline is read first (its points, box and contour ranges, a
// painting, a copy), the record it hands out carries the table a record
// given the same points builds: senses and nestings included.
TEST(OutlineClasses, HandedOutRecordCarriesTheAnalysedContourTable)
{
    // The hole of kGroups turned the other way, and an open stroke.
    const std::vector<Pt> turned = {
        {0, 0, 12},     {300, 0, 13},   {300, 300, 13}, {0, 300, 13},   {0, 0, 13},
        {100, 100, 12}, {200, 100, 13}, {200, 200, 13}, {100, 200, 13}, {100, 100, 13},
        {400, 0, 12},   {500, 0, 13},   {500, 100, 13},
    };
    enum Read { PointsRead, Painted, Cloned, Bezier };
    struct Case {
        const char *name;
        const std::vector<Pt> *points;
        int format; // 1 QQ, 2 BE, 3 ZR
        Read read;
    } cases[] = {
        {"nested QQ read by points", &kGroups, 1, PointsRead},
        {"nested BE read by points", &kGroups, 2, PointsRead},
        {"nested ZR read by points", &kGroups, 3, PointsRead},
        {"turned hole BE painted", &turned, 2, Painted},
        {"turned hole QQ painted", &turned, 1, Painted},
        {"nested BE cloned", &kGroups, 2, Cloned},
        {"cubic BE's painting record", &kCubic, 2, Bezier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Points p(*c.points);
        RwbCharacter *plain = rwb_new();
        ASSERT_EQ(rwb_set_points(plain, p.n(), p.types.data(), p.x.data(), p.y.data()), 0);
        const std::vector<int16_t> expected = tableWords(plain);
        rwb_delete(&plain);

        Posted posted;
        std::unique_ptr<QZOVOutline> o = c.format == 1 ? make<QZOVQSplineOutline>(*c.points, 2048)
            : c.format == 2                            ? make<QZOVBezierOutline>(*c.points)
                                                       : make<QZOVOstrelOutline>(*c.points, 15000);
        EXPECT_EQ(posted.take(), "");
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        // These reads come before the test asks for the record, so the comparison further down
        // also shows that they leave the table in order.
        o->bounds(&x0, &x1, &y0, &y1);
        EXPECT_EQ(o->pointCount(), p.n());
        int first = -1, last = -1;
        EXPECT_TRUE(o->contourRange(o->contourCount() - 1, &first, &last));
        EXPECT_EQ(last, p.n() - 1);
        if (c.read == Painted) {
            QZOVPaintMapping m;
            m.setUnitScale(1000, -1000);
            m.setZoom(1000, 1000);
            QZOVPainterPath path;
            o->buildPainterPath(&path, &m, nullptr, nullptr);
            EXPECT_FALSE(path.closedPath().isEmpty());
        }
        RwbCharacter *handed = nullptr;
        // Declared outside the branch because handed points to the copy's record, which must still
        // exist when the tables are compared.
        std::unique_ptr<QZOVOutline> copy;
        if (c.read == Cloned) {
            copy.reset(o->clone());
            handed = copy->rwbCharacter();
        } else {
            handed = c.read == Bezier ? o->bezierCharacter() : o->rwbCharacter();
        }
        EXPECT_EQ(rwb_get_status(handed), 0);
        EXPECT_EQ(tableWords(handed), expected);
        // Asked again, the table stays as it is.
        EXPECT_EQ(tableWords(o->rwbCharacter()), expected);
    }
}

} // namespace

namespace {

// An outline's record goes back to the thread's spares when the outline
// goes; the next record starts as empty as a fresh one whatever was done
// with the outline (a record handed out may have had its table used as
// work room past its length).
TEST(OutlineClasses, RecordAfterADroppedOutlineStartsEmpty)
{
    enum Use { OnlyRead, HandedOutAndWritten, Painted };
    struct Case {
        const char *name;
        int format; // 1 QQ, 2 BE
        Use use;
    } cases[] = {
        {"BE only read", 2, OnlyRead},
        {"QQ only read", 1, OnlyRead},
        {"BE handed out, table written past its length", 2, HandedOutAndWritten},
        {"QQ handed out, table written past its length", 1, HandedOutAndWritten},
        {"BE painted", 2, Painted},
        {"QQ painted", 1, Painted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 6; ++round) {
            {
                // The inner block ends the outline's life before the records below are drawn;
                // while it lived, its records could not be among them.
                Posted posted;
                std::unique_ptr<QZOVOutline> o =
                    c.format == 1 ? make<QZOVQSplineOutline>(kGroups, 2048) : make<QZOVBezierOutline>(kGroups);
                EXPECT_EQ(o->contourCount(), 3);
                if (c.use == HandedOutAndWritten) {
                    RwbCharacter *r = o->rwbCharacter();
                    // Index 3000 lies far past the table of three contours, so clearing a record
                    // only up to its table's length would leave the 9 behind.
                    r->contours[3000] = 9;
                    // The cubic outline hands out one record under both names and is written once;
                    // the quadratic one has a second record to write to.
                    if (RwbCharacter *b = o->bezierCharacter(); b != r)
                        b->contours[3001] = 9;
                }
                if (c.use == Painted) {
                    QZOVPaintMapping m;
                    m.setUnitScale(1000, -1000);
                    m.setZoom(1000, 1000);
                    QZOVPainterPath path;
                    o->buildPainterPath(&path, &m, nullptr, nullptr);
                }
                EXPECT_EQ(posted.take(), "");
            }
            // Both records of a quadratic outline came back, kept with their
            // arrays or apart from them.
            RwbCharacter *recs[4] = {rwb_new_allocated(), rwb_new_allocated(), rwb_new(), rwb_new()};
            // All four are held at the same time, so they are four different records, and a
            // returned one cannot be missed because another was handed out twice.
            for (RwbCharacter *rec : recs) {
                ASSERT_EQ(rwb_get_point_capacity(rec), 30000);
                for (int i = 0; i < RWB_HEADER_SIZE; ++i)
                    ASSERT_EQ(rec->header[i], 0.0f) << i;
                for (int i = 0; i < RWB_INITIAL_CONTOUR_WORDS; ++i)
                    ASSERT_EQ(rec->contours[i], 0) << i;
            }
            for (RwbCharacter *&rec : recs)
                rwb_delete(&rec);
        }
    }
}

} // namespace
