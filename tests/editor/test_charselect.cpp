// The selection function driven by mouse events through the glyph view.
#include "editorfixtures.h"
#include "glyphfixtures.h"
#include "qzovffcharselect.h"
#include "qzovgraphicseditorview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

namespace {

// Sends real mouse events to the viewport of a shown window and reads the selection from the
// outline. A second function that logs presses stands behind the selection function, so a test can
// tell whether a press was passed on.
struct CharSelectTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharSelect *select = nullptr;
    LoggingFunction *next = nullptr;
    CallLog log;
    QZOVGraphicsEditorView *view = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        // A fixed size gives the tests a view with room for the glyph and for empty space around
        // it.
        window->resize(700, 600);
        view = qobject_cast<QZOVGraphicsEditorView *>(window->centralWidget());
        select = new QZOVffFuncCharSelect(window->characterItem(), window->characterScene());
        // Sees the presses that the selection passes on.
        next = new LoggingFunction(QStringLiteral("next"), &log, window->characterScene());
        // Without this activity the logging function would not be offered any presses, and every
        // press would look as if the selection had kept it.
        next->setActivity(true, QZOVEditorFunction::MousePressActivity);
        window->show();
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window->setFontInfo(font.get());
        window->setCharInfo(glyphOfCode(kDejaVuSans, 'g'));
        item = window->characterItem();
    }
    void TearDown() override
    {
        // The window goes first, as it refers to the font and owns the view used here.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    QZOVOutline *outline() const { return item->outline(); }
    // Follows a glyph coordinate through each system in turn: font units to device, item to scene,
    // scene to viewport pixels. The result suits QTest, which expects viewport positions.
    QPoint onScreen(const QPointF &glyph) const
    {
        return view->mapFromScene(item->mapToScene(item->paintMapping().toDevice(glyph)));
    }
    QPoint pointOnScreen(int n) const { return onScreen(QPointF(outline()->xArray()[n], outline()->yArray()[n])); }
    // Unfolds the ranges into single point numbers. Both ends of a range belong to it, so a range
    // from 3 to 5 gives 3, 4 and 5.
    std::vector<uint32_t> selected() const
    {
        std::vector<uint32_t> out;
        const QZOVOutlineSelection &s = outline()->selection();
        for (int r = 0; r < s.rangeCount(); ++r)
            for (uint32_t i = s.rangeFirst(r); i <= s.rangeLast(r); ++i)
                out.push_back(i);
        return out;
    }
    // A point of the first contour at least 40 pixels from every other point.
    int lonelyPoint() const
    {
        // Goes through all points of the outline and returns the first that qualifies, or -1. The
        // distance is measured on screen, so it depends on the window size and zoom; it keeps a
        // click on this point from reaching a neighbour.
        const int n = outline()->pointCount();
        for (int i = 0; i < n; ++i) {
            bool alone = true;
            for (int j = 0; j < n && alone; ++j)
                if (j != i && (QLineF(pointOnScreen(i), pointOnScreen(j)).length() < 40))
                    alone = false;
            if (alone)
                return i;
        }
        return -1;
    }
};

} // namespace

TEST_F(CharSelectTest, ClicksByModifier)
{
    ASSERT_TRUE(outline());
    const int p = lonelyPoint();
    ASSERT_GE(p, 0);
    // A spot near the corner of the viewport, away from the glyph.
    const QPoint empty(5, 5);
    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        bool onPoint;
        bool preselected;
        size_t selectedAfter;
        bool passedOn;
    };
    // Preselecting the point makes the difference visible: the plain click on empty space drops it
    // and the one with Shift keeps it. A press on empty space starts a band and is not passed on.
    const Case cases[] = {
        {"plain click on a point selects it and passes on", Qt::NoModifier, true, false, 1, true},
        {"Ctrl toggles a selected point off", Qt::ControlModifier, true, true, 0, false},
        {"Alt selects nothing and passes on", Qt::AltModifier, true, false, 0, true},
        {"plain click on empty space clears", Qt::NoModifier, false, true, 0, false},
        {"Shift on empty space keeps", Qt::ShiftModifier, false, true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is set up inside an item update, so the item learns of the change before
        // the mouse events arrive.
        item->beginUpdate();
        outline()->selection().reset();
        if (c.preselected)
            outline()->selection().add(uint32_t(p));
        item->finishUpdate();
        // Removes the presses of earlier cases, which would otherwise satisfy the check below.
        log.lines.clear();
        const QPoint at = c.onPoint ? pointOnScreen(p) : empty;
        QTest::mousePress(view->viewport(), Qt::LeftButton, c.modifiers, at);
        EXPECT_EQ(log.lines.contains(QStringLiteral("next:press")), c.passedOn);
        // A rubber band only from empty space.
        EXPECT_EQ(view->rubberBand() && view->rubberBand()->isVisible(), !c.onPoint && c.modifiers != Qt::AltModifier);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, c.modifiers, at);
        // After the release no gesture may be left over, or the next case would begin in the
        // middle of one.
        EXPECT_EQ(select->gestureState(), 0u);
        EXPECT_FALSE(view->rubberBand() && view->rubberBand()->isVisible());
        EXPECT_EQ(selected().size(), c.selectedAfter);
        if (c.selectedAfter == 1)
            EXPECT_EQ(selected()[0], uint32_t(p));
    }
}

TEST_F(CharSelectTest, RubberBandAndDoubleClick)
{
    ASSERT_TRUE(outline());
    // A band around the whole glyph from empty space selects every point.
    const QRectF box = item->mapToScene(item->glyphRect()).boundingRect();
    // The corners lie 20 pixels outside the glyph rectangle to the left and right, and 20 pixels
    // inside it at top and bottom. The test needs all points to fall within that band.
    const QPoint a = view->mapFromScene(box.topLeft()) + QPoint(-20, 20);
    const QPoint b = view->mapFromScene(box.bottomRight()) + QPoint(20, -20);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(view->viewport(), b);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, b);
    EXPECT_TRUE(outline()->isAllSelected());
    // The action's caption follows the selection: with everything selected it offers the opposite,
    // and triggering it then clears the selection.
    EXPECT_EQ(select->selectAllAction()->text(), QStringLiteral("Deselect All"));
    select->selectAllAction()->trigger();
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(select->selectAllAction()->text(), QStringLiteral("Select All"));
    select->selectAllAction()->trigger();
    EXPECT_TRUE(outline()->isAllSelected());

    // A double click far from the glyph takes the nearest point's contour.
    select->deselectAllPoints();
    const int p = lonelyPoint();
    int first = -1, last = -1;
    // Gives the first and last point of the contour, both included, which is what the ends of the
    // selection are compared with.
    ASSERT_TRUE(outline()->contourRangeOfPoint(p, &first, &last));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOnScreen(p));
    const std::vector<uint32_t> s = selected();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), uint32_t(first));
    EXPECT_EQ(s.back(), uint32_t(last));
}

TEST_F(CharSelectTest, ModeActionsFollowTheGlyph)
{
    ASSERT_TRUE(outline());
    EXPECT_TRUE(select->modeAction(1)->isChecked());
    select->modeAction(2)->trigger();
    // Triggering the action changes the mode stored in the outline's selection, and the check mark
    // then follows that mode.
    EXPECT_EQ(outline()->selection().mode(), 2);
    EXPECT_TRUE(select->modeAction(2)->isChecked());
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int flags;
    };
    // Ctrl gives 16 and Shift 32, so both together give 16 + 32 = 48. No modifier has a value of
    // its own, 8. Alt gives 0 and overrides Ctrl.
    const Case cases[] = {{Qt::NoModifier, 8},
                          {Qt::ControlModifier, 16},
                          {Qt::ShiftModifier, 32},
                          {Qt::ControlModifier | Qt::ShiftModifier, 48},
                          {Qt::AltModifier, 0},
                          {Qt::ControlModifier | Qt::AltModifier, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(QZOVffFuncCharSelect::modifierFlags(c.modifiers), c.flags);
    // Without an outline no mode can be chosen and none is checked.
    window->setCharInfo(unsigned(font->glyphCount(0)) + 1);
    // The id set above lies past the last glyph of the font, so the item has no outline and the
    // mode reads 0, which matches none of the actions.
    EXPECT_EQ(select->selectionMode(), 0);
    // Triggering a checkable action would normally check it, so the tool has to take the mark back
    // when there is no outline to hold the mode.
    select->modeAction(3)->trigger();
    for (int mode = 1; mode <= 4; ++mode)
        EXPECT_FALSE(select->modeAction(mode)->isChecked()) << mode;
}
