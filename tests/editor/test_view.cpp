/*
 * Exercises the editor view: zoom steps and limits, fitting a rectangle, millimetre mappings,
 * rubber bands, and the link between a view and the functions of its scene. Expected transforms
 * are computed from the viewport's own resolution, so they hold on screens of any dpi, with fixed
 * numbers checked only at 96. The link tests compare the lines that LoggingFunction objects write
 * to the fixture's CallLog, which is cleared before each step because setup calls can write to it
 * too.
 */
#include "editorfixtures.h"
#include "qzovffcharactermainwindow.h"
#include "qzovgraphicseditorscene.h"
#include "qzovgraphicseditorview.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <cmath>
#include <memory>

namespace {

// The log is a fixture member so that it outlives the scenes and functions local to a test body,
// which are given its address.
struct ViewTest : WidgetTest {
    CallLog log;
};

} // namespace

TEST_F(ViewTest, ZoomFactorAndItsClamps)
{
    QZOVGraphicsEditorView view;
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 1.0);
    EXPECT_TRUE(view.transform().isIdentity());
    view.setZoomFactor(2.5);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2.5);
    EXPECT_DOUBLE_EQ(view.transform().m22(), 2.5);
    // Only zooming clamps.
    view.setZoomFactor(5000);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 5000);

    // Each case applies the same step twice. Steps double or halve the factor, and at the ends the
    // second one changes nothing: 1024 goes to 2048 and stays there, 1/1024 goes to 1/2048 and
    // stays there.
    struct Case {
        qreal start;
        bool out;
        qreal once, twice;
    };
    const Case cases[] = {
        {1024, false, 2048, 2048},
        {1.0 / 1024, true, 1.0 / 2048, 1.0 / 2048},
        {1, false, 2, 4},
        {1, true, 0.5, 0.25},
    };
    const QRectF centre(0, 0, 0, 0); // an empty rectangle: a step about its centre
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        view.setZoomFactor(c.start);
        view.applyZoom(&centre, c.out);
        EXPECT_DOUBLE_EQ(view.zoomFactor(), c.once);
        view.applyZoom(&centre, c.out);
        EXPECT_DOUBLE_EQ(view.zoomFactor(), c.twice);
    }
}

TEST_F(ViewTest, FittingARectangleTakesTheSmallerRatio)
{
    QGraphicsScene scene(-1000, -1000, 2000, 2000);
    QZOVGraphicsEditorView view(&scene);
    // Without frame and scroll bars the whole 400 by 100 widget is viewport, which the ratios
    // below depend on.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(400, 100);
    ASSERT_EQ(view.maximumViewportSize(), QSize(400, 100));
    const QRectF target(0, 0, 100, 50);
    // The width would allow 400 / 100 = 4 and the height 100 / 50 = 2, so the factor must be 2 for
    // the whole target to fit.
    view.applyZoom(&target, false);
    EXPECT_NEAR(view.zoomFactor(), 2.0, 1e-9);
    // The centre of a 400 by 100 pixel rectangle rounds down to (199, 49), half a scene unit off
    // at zoom 2, hence the tolerance of 1.
    const QPointF middle = view.mapToScene(view.viewport()->rect().center());
    EXPECT_NEAR(middle.x(), 50, 1.0);
    EXPECT_NEAR(middle.y(), 25, 1.0);
}

TEST_F(ViewTest, BaseMappingInMillimetres)
{
    QZOVGraphicsEditorView view;
    view.setBaseMapping(0, 0, 150, -150);
    // Dots per inch over 25.4 gives pixels per millimetre; at 96 dpi, 96 / 25.4 * 150 is about
    // 566.93.
    const qreal px = view.viewport()->logicalDpiX() / 25.4 * 150;
    const qreal py = view.viewport()->logicalDpiY() / 25.4 * 150;
    EXPECT_DOUBLE_EQ(view.transform().m11(), px);
    EXPECT_DOUBLE_EQ(view.transform().m22(), -py);
    if (view.viewport()->logicalDpiX() == 96)
        EXPECT_NEAR(view.transform().m11(), 566.93, 0.005);
    // The zoom factor leaves out the base mapping: it is still 1 although the transform already
    // scales by hundreds.
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 1.0);
    view.setZoomFactor(2);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2 * px);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 2.0);
    view.setBaseMapping(10, 20, 1, 1);
    // The offset is in millimetres as well, about 37.8 pixels for 10 at 96 dpi, and the zoom of 2
    // set above does not multiply it.
    EXPECT_DOUBLE_EQ(view.transform().dx(), view.viewport()->logicalDpiX() / 25.4 * 10);
}

// The character view's fixed scale against one built here from the
// viewport's own resolution: 150 mm per scene unit, y pointing up.
TEST_F(ViewTest, TheCharacterViewShowsASceneUnitAsOneHundredFiftyMillimetres)
{
    // Declared before the views so that it is destroyed after them.
    QGraphicsScene scene(-10, -10, 20, 20);
    std::unique_ptr<QZOVffCharacterView> plain = std::make_unique<QZOVffCharacterView>();
    std::unique_ptr<QZOVffCharacterView> withScene = std::make_unique<QZOVffCharacterView>(&scene, nullptr);
    EXPECT_EQ(plain->scene(), nullptr);
    EXPECT_EQ(withScene->scene(), &scene);
    for (QZOVffCharacterView *view : {plain.get(), withScene.get()}) {
        for (qreal zoom : {1.0, 2.0}) {
            SCOPED_TRACE(zoom);
            view->setZoomFactor(zoom);
            const qreal mmX = view->viewport()->logicalDpiX() / 25.4, mmY = view->viewport()->logicalDpiY() / 25.4;
            const QTransform expected(mmX * 150 * zoom, 0, 0, -mmY * 150 * zoom, 0, 0);
            EXPECT_NEAR(view->transform().m11(), expected.m11(), 1e-9);
            EXPECT_NEAR(view->transform().m22(), expected.m22(), 1e-9);
            EXPECT_EQ(view->transform().m12(), 0);
            EXPECT_EQ(view->transform().m21(), 0);
            EXPECT_NEAR(view->zoomFactor(), zoom, 1e-12);
            if (view->viewport()->logicalDpiX() == 96 && view->viewport()->logicalDpiY() == 96) {
                // The tolerance grows with the zoom because the rounding error in 566.93 is
                // multiplied by it.
                EXPECT_NEAR(view->transform().m11(), 566.93 * zoom, 0.01 * zoom);
                EXPECT_NEAR(view->transform().m22(), -566.93 * zoom, 0.01 * zoom);
            }
            // A larger scene y is drawn higher on the screen.
            view->resize(200, 200);
            // mapFromScene rounds to whole pixels, so the step must be large enough to survive
            // that; 0.1 units is about 57 pixels at 96 dpi.
            EXPECT_LT(view->mapFromScene(QPointF(0, 0.1)).y(), view->mapFromScene(QPointF(0, 0)).y());
            EXPECT_GT(view->mapFromScene(QPointF(0.1, 0)).x(), view->mapFromScene(QPointF(0, 0)).x());
        }
    }
    // The physical transform replaces the scale and keeps the zoom on top.
    plain->setPhysicalTransform(10, 20, 1, 2);
    const qreal mmX = plain->viewport()->logicalDpiX() / 25.4, mmY = plain->viewport()->logicalDpiY() / 25.4;
    EXPECT_NEAR(plain->transform().m11(), 2 * mmX, 1e-9);
    EXPECT_NEAR(plain->transform().m22(), 2 * 2 * mmY, 1e-9);
    EXPECT_NEAR(plain->transform().dx(), 10 * mmX, 1e-9);
    EXPECT_NEAR(plain->transform().dy(), 20 * mmY, 1e-9);
}

TEST_F(ViewTest, RubberBands)
{
    QGraphicsScene scene(-1000, -1000, 2000, 2000);
    QZOVGraphicsEditorView view(&scene);
    view.resize(300, 300);
    QZOVRubberBand *line = view.showLineRubberBand(true);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(view.showRectRubberBand(true), line); // an existing band keeps its shape
    EXPECT_EQ(line->shape(), QRubberBand::Line);
    // The second corner lies left of the first, as in a drag to the left. The geometry is put in
    // order, 4 to 10 by 10 to 20, and widened by one pixel on each side, while bandRect keeps the
    // corners as given.
    line->setBandRect(QRect(QPoint(10, 10), QPoint(4, 20)));
    EXPECT_EQ(line->geometry(), QRect(QPoint(3, 9), QPoint(11, 21)));
    EXPECT_EQ(line->bandRect().topLeft(), QPoint(10, 10));
    EXPECT_EQ(line->bandRect().bottomRight(), QPoint(4, 20));

    // After a zoom the band covers the same scene area.
    line->setBandRect(QRect(QPoint(100, 100), QPoint(160, 140)));
    // The corners are turned into scene points before zooming, since the same pixels show other
    // scene points afterwards.
    const QPointF a = view.mapToScene(QPoint(100, 100));
    const QPointF b = view.mapToScene(QPoint(160, 140));
    const QRectF none;
    view.applyZoom(&none, false);
    EXPECT_EQ(view.pressPos(), view.mapFromScene(a));
    EXPECT_EQ(line->bandRect().bottomRight(), view.mapFromScene(b));

    // Hiding drops the band, so the next request can create one of the other shape.
    EXPECT_EQ(view.showLineRubberBand(false), nullptr);
    EXPECT_EQ(view.rubberBand(), nullptr);
    QZOVRubberBand *rect = view.showRectRubberBand(true);
    rect->setBandRect(QRect(QPoint(10, 10), QPoint(4, 20)));
    // A rectangle band is put in order too, but gets no extra pixel around it.
    EXPECT_EQ(rect->geometry(), QRect(QPoint(4, 10), QPoint(10, 20)));
}

TEST_F(ViewTest, FunctionsAdaptTheViewOfTheirSceneOnly)
{
    QZOVGraphicsEditorScene first;
    QZOVGraphicsEditorScene second;
    auto *f = new LoggingFunction(QStringLiteral("f"), &log);
    auto *g = new LoggingFunction(QStringLiteral("g"), &log);
    first.addFunction(f);
    second.addFunction(g);
    QZOVGraphicsEditorView view(&first);
    log.lines.clear();
    f->notifyEditor();
    EXPECT_EQ(log.lines, QStringList({"f:view"}));

    // A view given another scene no longer follows the first one.
    view.setEditorScene(&second);
    log.lines.clear();
    f->notifyEditor();
    g->notifyEditor();
    EXPECT_EQ(log.lines, QStringList({"g:view"}));
    // A second connection would make one notification log the line twice.
    view.setEditorScene(&second); // again: still one link
    log.lines.clear();
    g->notifyEditor();
    EXPECT_EQ(log.lines, QStringList({"g:view"}));

    // With resize notification every function adapts on resizes.
    view.setResizeNotification(true);
    // A hidden widget puts off its resize events, so the view is shown before the resize is
    // tested.
    view.show();
    log.lines.clear();
    view.resize(220, 180);
    QCoreApplication::processEvents();
    // Showing and resizing may deliver more than one event, so the line must be present but its
    // count is left open.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("g:view")));
    log.lines.clear();
    // The view is still linked here, so the function first takes leave of it. Removal does not
    // delete the function, which the test does itself.
    second.removeFunction(g);
    EXPECT_EQ(log.lines.first(), QStringLiteral("g:view-leave"));
    delete g;
}

TEST_F(ViewTest, AViewForgetsADeletedScene)
{
    // Held by pointer so that the scene can be destroyed while the view lives on.
    auto scene = std::make_unique<QZOVGraphicsEditorScene>();
    QZOVGraphicsEditorView view(scene.get());
    scene.reset();
    EXPECT_EQ(view.scene(), nullptr);
    view.setEditorScene(nullptr);
    EXPECT_FALSE(view.connectScene());
}
