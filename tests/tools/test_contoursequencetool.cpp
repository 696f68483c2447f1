// The contour sequence tool on real glyphs: contours moved to the end or
// the start, the automatic nesting order, start points moved by selection
// and by click, and the refusals that leave no undo step.
#include "glyphfixtures.h"
#include "qzovffcontoursequencetool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>

#include <utility>
#include <vector>

namespace {

using Point = std::pair<float, float>;

// Runs the tool on real letters and compares the outline before and after by coordinates, because
// contour and point numbers are just what the tool changes. The helpers set the selection that
// tells the tool what to move, and read back the order, the selection and the undo count. Each
// test loads a glyph, sets an order, selects and then executes or clicks. A helper fetches the
// outline from the item at every call, so it sees the current one after an execute or undo.
struct ContourSequenceTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    // Each contour named by its start point.
    std::vector<Point> starts() const
    {
        std::vector<Point> out;
        const QZOVOutline *o = item->outline();
        for (int c = 0; c < o->contourCount(); ++c) {
            // Both ends are inclusive: last is the contour's final point, not one past it.
            int first = 0, last = 0;
            o->contourRange(c, &first, &last);
            out.emplace_back(o->xArray()[first], o->yArray()[first]);
        }
        return out;
    }
    // The full point sequence, which shows a moved start or a changed order even when the set of
    // points is the same.
    std::vector<Point> points() const
    {
        std::vector<Point> out;
        const QZOVOutline *o = item->outline();
        for (int i = 0; i < o->pointCount(); ++i)
            out.emplace_back(o->xArray()[i], o->yArray()[i]);
        return out;
    }
    // The mode sets the level of the selection. The click test passes Points to select the same
    // range at the other level.
    void selectContour(int c, int mode = QZOVOutlineSelection::Contours)
    {
        int first = 0, last = 0;
        item->outline()->contourRange(c, &first, &last);
        item->outline()->setSelection(QZOVOutlineSelection(uint32_t(first), uint32_t(last), mode));
    }
    void selectPoint(int n)
    {
        item->outline()->setSelection(QZOVOutlineSelection(uint32_t(n), uint32_t(n), QZOVOutlineSelection::Points));
    }
    // Writes the selected ranges out as single contour numbers, so that a test can compare them
    // with a plain list.
    std::vector<int> selectedContours() const
    {
        std::vector<int> out;
        const ZOVIndexSelection s = item->outline()->selectedContours();
        for (int r = 0; r < s.rangeCount(); ++r)
            for (uint32_t c = s.rangeFirst(r); c <= s.rangeLast(r); ++c)
                out.push_back(int(c));
        return out;
    }
    // The box area of contour c: the outer contour of a glyph has the largest.
    double boxArea(int c) const
    {
        int first = 0, last = 0;
        item->outline()->contourRange(c, &first, &last);
        // The limits start inverted, so the contour's first point replaces all four. Off-curve
        // points count too, so this is the box of the points and not of the drawn curve.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int i = first; i <= last; ++i) {
            x0 = std::min(x0, item->outline()->xArray()[i]);
            x1 = std::max(x1, item->outline()->xArray()[i]);
            y0 = std::min(y0, item->outline()->yArray()[i]);
            y1 = std::max(y1, item->outline()->yArray()[i]);
        }
        return double(x1 - x0) * (y1 - y0);
    }
};

} // namespace

TEST_F(ContourSequenceTest, TheSelectedContoursMoveToTheEndOrTheStart)
{
    struct Case {
        int order;
        std::vector<int> want; // the old contour numbers in their new order
        std::vector<int> selected;
    };
    // Contour 1 of three is the one moved, so both orders give a visible change. Moved to the end,
    // 0 1 2 becomes 0 2 1 and the selection follows it to number 2; moved to the start, it becomes
    // 1 0 2 with number 0 selected.
    const Case cases[] = {{QZOVffFuncCharContourSequence::MoveToEnd, {0, 2, 1}, {2}},
                          {QZOVffFuncCharContourSequence::MoveToStart, {1, 0, 2}, {0}}};
    for (const char *path : {kDejaVuSans, kFreeSerif}) {
        load(path, 'B');
        QZOVffFuncCharContourSequence tool(item, scene.get());
        const std::vector<Point> before = starts();
        // The wanted orders index this list up to 2, so a glyph with another number of contours
        // must stop the test.
        ASSERT_EQ(before.size(), 3u) << path;
        const int count = item->outline()->pointCount();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(path) + " order " + std::to_string(c.order));
            tool.setParameter(c.order);
            selectContour(1);
            EXPECT_EQ(tool.executableState(), 1);
            tool.execute();
            std::vector<Point> want;
            for (int k : c.want)
                want.push_back(before[size_t(k)]);
            EXPECT_EQ(starts(), want);
            EXPECT_EQ(item->outline()->pointCount(), count);
            EXPECT_EQ(selectedContours(), c.selected);
            EXPECT_EQ(undos(), 1);
            // Puts the glyph back for the next case, which again starts from the order in before
            // and again expects a count of one step.
            tool.undo();
            EXPECT_EQ(starts(), before);
        }
        EXPECT_EQ(messages.errors(), 0);
    }
}

TEST_F(ContourSequenceTest, AutomaticPutsTheOuterContourFirstAndThenChangesNothing)
{
    for (const char *path : {kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(path);
        load(path, 'B');
        QZOVffFuncCharContourSequence tool(item, scene.get());
        // A counter in front of its bowl.
        int outer = 0;
        for (int c = 1; c < 3; ++c)
            if (boxArea(c) > boxArea(outer))
                outer = c;
        tool.setParameter(QZOVffFuncCharContourSequence::MoveToEnd);
        // Sends the largest contour to the end, which gives the automatic order something to
        // correct.
        selectContour(outer);
        tool.execute();
        // Checks the set-up: without a smaller contour in front, the automatic run below would
        // prove nothing.
        ASSERT_LT(boxArea(0), boxArea(2));

        tool.setParameter(QZOVffFuncCharContourSequence::Automatic);
        item->outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Contours));
        EXPECT_EQ(tool.executableState(), 3); // nothing selected, yet executable
        tool.execute();
        // Only the outer contour's place is fixed here; the two counters may come in either order.
        EXPECT_GT(boxArea(0), boxArea(1));
        EXPECT_GT(boxArea(0), boxArea(2));
        EXPECT_TRUE(selectedContours().empty());

        // Already in order: the points stay where they are.
        const std::vector<Point> ordered = points();
        const int steps = undos();
        tool.execute();
        EXPECT_EQ(points(), ordered);
        EXPECT_TRUE(selectedContours().empty());
        // A run that changes nothing may record a step or not; both are accepted.
        EXPECT_LE(undos(), steps + 1);
        EXPECT_EQ(messages.errors(), 0);
    }
}

TEST_F(ContourSequenceTest, AStartPointMovesToThePickedPointOrItsNearerOnCurveNeighbour)
{
    // A cubic control point cannot start a contour: the start goes to the
    // on-curve point fewer places away, the earlier on a tie. A quadratic
    // off-curve point can, as TrueType allows.
    for (const char *path : {kFreeSerif, kDejaVuSans}) {
        SCOPED_TRACE(path);
        load(path, 'o');
        // Compares addresses, not text, which works because the loop takes its paths from these
        // same constants.
        const bool cubic = path == kFreeSerif;
        QZOVffFuncCharContourSequence tool(item, scene.get());
        QZOVOutline *o = item->outline();
        int first = 0, last = 0;
        o->contourRange(0, &first, &last);
        int ctrl = -1;
        // Type 14 stands for an off-curve point in both fonts here. The search keeps two places
        // away from either end, which leaves room to look for neighbours on both sides within the
        // contour.
        for (int i = first + 2; i < last - 2 && ctrl < 0; ++i)
            if (o->pointTypes()[i] == 14)
                ctrl = i;
        ASSERT_GE(ctrl, 0);
        int want = ctrl;
        if (cubic) {
            int before = ctrl - 1, after = ctrl + 1;
            while (o->pointTypes()[before] == 14)
                --before;
            while (o->pointTypes()[after] == 14)
                ++after;
            // With on-curve points at 10 and 13 and controls at 11 and 12, a ctrl of 12 is 1 place
            // from 13 and 2 from 10, so 13 wins. The strict comparison gives a tie to the earlier
            // point.
            want = after - ctrl < ctrl - before ? after : before;
        }
        // Kept as coordinates, since the point has another index once it starts the contour.
        const Point start{o->xArray()[want], o->yArray()[want]};
        const int count = o->pointCount();

        selectPoint(ctrl);
        // A point selection adds 4 to the 1 that a contour selection gives with the move orders.
        EXPECT_EQ(tool.executableState(), 1 | 4);
        tool.execute();
        ASSERT_EQ(undos(), 1);
        // Execute may have put another outline in the item's place, so the old pointer must not be
        // used any more.
        o = item->outline();
        EXPECT_EQ(starts()[0], start);
        EXPECT_EQ(o->pointCount(), count);
        // The selection follows the point to the contour's first index.
        EXPECT_EQ(o->selection().rangeFirst(0), uint32_t(first));

        // The start itself: a note, and no step.
        messages.lines.clear();
        selectPoint(first);
        tool.execute();
        // Still the one step of the move above.
        EXPECT_EQ(undos(), 1);
        EXPECT_EQ(messages.lines.filter(QStringLiteral("[NOTE] Refused to move start point at index %1 to itself.")
                                            .arg(first))
                      .size(),
                  1)
            << messages.lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ContourSequenceTest, AClickPicksOnlyWhereTheOrderWantsAPick)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharContourSequence tool(item, scene.get());
    tool.action()->setChecked(true);
    struct Case {
        int parameter;
        int level;
        int activities; // the mouse bits
    };
    // Without MoveByClick there is no pick at any level tried here. With it, only the automatic
    // order at contour level goes without one, as the first two rows show.
    const Case cases[] = {
        {QZOVffFuncCharContourSequence::Automatic | QZOVffFuncCharContourSequence::MoveByClick,
         QZOVOutlineSelection::Contours, 8},
        {QZOVffFuncCharContourSequence::Automatic | QZOVffFuncCharContourSequence::MoveByClick,
         QZOVOutlineSelection::Points, 15},
        {QZOVffFuncCharContourSequence::MoveToEnd | QZOVffFuncCharContourSequence::MoveByClick,
         QZOVOutlineSelection::Contours, 15},
        {QZOVffFuncCharContourSequence::MoveToEnd, QZOVOutlineSelection::Points, 8},
    };
    for (const Case &c : cases) {
        // Packs both values into one number for the trace: the last digit is the level, as long as
        // that is below 10.
        SCOPED_TRACE(c.parameter * 10 + c.level);
        selectContour(0, c.level);
        tool.setParameter(c.parameter);
        tool.updateActivities();
        // Only the low four bits are compared; others may be set. Bit 8 is there in every case,
        // and a pick adds 1, 2 and 4.
        EXPECT_EQ(tool.activities() & 15, c.activities);
    }

    // A left click on a point at the points level makes it the start, as one step.
    tool.setParameter(QZOVffFuncCharContourSequence::MoveToEnd | QZOVffFuncCharContourSequence::MoveByClick);
    int first = 0, last = 0;
    item->outline()->contourRange(0, &first, &last);
    int target = -1;
    // Takes the first on-curve point after the start, so the click names a point that can start
    // the contour itself and no neighbour has to stand in.
    for (int i = first + 1; i < last && target < 0; ++i)
        if (item->outline()->pointTypes()[i] != 14)
            target = i;
    ASSERT_GT(target, first);
    const Point want{item->outline()->xArray()[target], item->outline()->yArray()[target]};
    // Brings the selection to point level, where the click moves a start point, and selects a
    // point other than the target, so the position of the click has to decide.
    selectPoint(first);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setScenePos(item->mapToScene(item->paintMapping().toDevice(QPointF(want.first, want.second))));
    // The press alone does the move; no release is sent.
    tool.mousePressEvent(&press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(undos(), 1);
    EXPECT_EQ(starts()[0], want);
}

TEST_F(ContourSequenceTest, AGlyphWithoutContoursIsRefusedWithoutAStep)
{
    load(kDejaVuSans, ' ');
    QZOVffFuncCharContourSequence tool(item, scene.get());
    // A space still has an outline object, only without contours, so the selection below can be
    // set on it.
    ASSERT_NE(item->outline(), nullptr);
    // This order needs no selection, so the refusal comes from the empty glyph and not from
    // nothing being selected.
    tool.setParameter(QZOVffFuncCharContourSequence::Automatic);
    item->outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Contours));
    tool.execute();
    EXPECT_EQ(undos(), 0);
    EXPECT_EQ(messages.lines.filter(QStringLiteral("[ERROR] Invalid input data for function \"Sequence of Points / "
                                                   "Contours\"."))
                  .size(),
              1)
        << messages.lines.join(QLatin1Char('\n')).toStdString();
}
