// The view function: scroll by hand, zoom by click and rectangle, the space
// bar and Shift.
#include "glyphfixtures.h"
#include "qzovfuncview.h"
#include "qzovgraphicseditorview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QTest>

namespace {

// Opens a real glyph window, since drag mode, cursor and zoom factor belong to a view. view is the
// window's central widget and is valid only as long as window is.
struct FuncViewTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVFuncView *zoomer = nullptr;
    QZOVGraphicsEditorView *view = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        window->resize(600, 500);
        view = qobject_cast<QZOVGraphicsEditorView *>(window->centralWidget());
        zoomer = new QZOVFuncView(window->characterScene());
        window->show();
    }
    void TearDown() override
    {
        // The window and its scene go before the base fixture cleans up what they may still use.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    // Sends the key straight to the scene, so keyboard focus plays no part. The event carries no
    // modifiers even for Shift: the key code alone must do. repeat marks the events a held key
    // produces.
    void key(int k, bool press, bool repeat = false)
    {
        QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(window->characterScene(), &e);
    }
    Qt::CursorShape cursor() const { return view->viewport()->cursor().shape(); }
};

} // namespace

TEST_F(FuncViewTest, KeysSwitchTheTransientModes)
{
    struct Step {
        const char *name;
        std::function<void(FuncViewTest &)> act;
        int state;
        QGraphicsView::DragMode drag;
    };
    // The steps build on each other and state carries over. With zoom on the state is 0x04; Shift
    // adds 0x08, giving 0x0C, and its release brings 0x04 back. Scrolling by hand then replaces
    // zoom and leaves 0x01.
    const Step steps[] = {
        {"space held scrolls by hand", [](FuncViewTest &t) { t.key(Qt::Key_Space, true); }, 0x02,
         QGraphicsView::ScrollHandDrag},
        {"a repeat changes nothing", [](FuncViewTest &t) { t.key(Qt::Key_Space, true, true); }, 0x02,
         QGraphicsView::ScrollHandDrag},
        {"space released", [](FuncViewTest &t) { t.key(Qt::Key_Space, false); }, 0, QGraphicsView::NoDrag},
        {"zoom on", [](FuncViewTest &t) { t.zoomer->zoomAction()->setChecked(true); }, 0x04, QGraphicsView::NoDrag},
        {"Shift turns zooming out", [](FuncViewTest &t) { t.key(Qt::Key_Shift, true); }, 0x0C, QGraphicsView::NoDrag},
        {"zoom in once keeps zooming out", [](FuncViewTest &t) { t.zoomer->zoomIn(); }, 0x0C, QGraphicsView::NoDrag},
        {"Shift released", [](FuncViewTest &t) { t.key(Qt::Key_Shift, false); }, 0x04, QGraphicsView::NoDrag},
        {"zoom on again changes nothing", [](FuncViewTest &t) { t.zoomer->activateZoom(true); }, 0x04,
         QGraphicsView::NoDrag},
        {"scroll by hand replaces zoom", [](FuncViewTest &t) { t.zoomer->scrollAction()->setChecked(true); }, 0x01,
         QGraphicsView::ScrollHandDrag},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act(*this);
        EXPECT_EQ(zoomer->state(), s.state);
        EXPECT_EQ(view->dragMode(), s.drag);
        // Any of the three lowest bits means that a mode is on and more events are wanted: 0x0C &
        // 0x07 is 4, so 63 is expected. State 0 gives 48.
        EXPECT_EQ(zoomer->activities(), (s.state & 0x07) ? 63 : 48);
        if (s.state & 0x04)
            EXPECT_TRUE(view->viewport()->testAttribute(Qt::WA_SetCursor));
    }
    // The last step switched zoom off through the other action, and the zoom action's check mark
    // has to follow.
    EXPECT_FALSE(zoomer->zoomAction()->isChecked());
}

TEST_F(FuncViewTest, ZoomByClickStepAndRectangle)
{
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    zoomer->zoomIn();
    // One step doubles or halves the factor: 1 becomes 2, and zooming out returns it to 1.
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 2.0);
    zoomer->zoomOut();
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    // Single steps do not leave a mode switched on.
    EXPECT_EQ(zoomer->state(), 0);

    zoomer->zoomAction()->setChecked(true);
    const QPoint c = view->viewport()->rect().center();
    // A right press is taken but starts no rectangle.
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, c);
    // Bit 0x10 is set only while a rectangle is being dragged.
    EXPECT_EQ(zoomer->state() & 0x10, 0);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, c);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    // A click without dragging: one step.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 2.0);
    // A dragged rectangle fills the view with it.
    const QPoint a = c - QPoint(40, 30), b = c + QPoint(40, 30);
    // Taken before the drag, because the same pixels map to other scene points once the zoom
    // changes. Normalizing keeps width and height positive when the y axis points up.
    const QRectF wanted = QRectF(view->mapToScene(a), view->mapToScene(b)).normalized();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, a);
    EXPECT_EQ(zoomer->state() & 0x10, 0x10);
    // Shift while dragging changes nothing.
    key(Qt::Key_Shift, true);
    EXPECT_EQ(zoomer->state() & 0x08, 0);
    QTest::mouseMove(view->viewport(), b);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, b);
    // The release ends the rectangle but leaves zoom on, and the Shift pressed meanwhile has not
    // switched to zooming out.
    EXPECT_EQ(zoomer->state(), 0x04);
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_NEAR(visible.center().x(), wanted.center().x(), wanted.width() * 0.05);
    EXPECT_NEAR(visible.center().y(), wanted.center().y(), wanted.height() * 0.05);
    // The rectangle is 80 by 60 pixels. Filling a view 600 pixels wide would magnify it 7.5 times;
    // borders make that less, so more than five times the earlier 2.0 is asked for.
    EXPECT_GT(view->zoomFactor(), 2.0 * 5);
    key(Qt::Key_Shift, false);
}
