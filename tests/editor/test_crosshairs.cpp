// The cross hairs: lines through the mouse across the scene, shown while
// their View menu entry is checked, and every mouse move still reaching
// the tools behind them.
#include "glyphfixtures.h"
#include "qzovcrosshairs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

namespace {

// A tool behind the cross hairs that takes every mouse move.
class MoveCounter : public QZOVGraphicsEditorFunction
{
public:
    explicit MoveCounter(QZOVGraphicsEditorScene *scene) : QZOVGraphicsEditorFunction(scene)
    {
        setActivity(true, MouseMoveActivity);
    }
    int moves = 0;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        ++moves;
        event->accept();
    }
};

// A move without a button over the view, as the pointer makes it.
void moveTo(QGraphicsView *view, const QPointF &at)
{
    QWidget *viewport = view->viewport();
    const QPoint p = viewport->mapTo(view->window(), view->mapFromScene(at));
    QTest::mouseMove(view->window()->windowHandle(), p);
    QCoreApplication::processEvents();
}

struct CrossHairsTest : GlyphSceneTest {};

} // namespace

TEST_F(CrossHairsTest, TheLinesFollowTheMouseWhileTheEntryIsCheckedAndTheToolsStillHearIt)
{
    load(kDejaVuSans, 'o');
    QZOVFuncCrossHairs hairs(scene.get());
    MoveCounter behind(scene.get());
    QGraphicsView view(scene.get());
    view.resize(600, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.fitInView(scene->sceneRect());
    ASSERT_TRUE(hairs.action()->isCheckable());
    EXPECT_FALSE(hairs.action()->isChecked());
    const QRectF area = scene->sceneRect();
    ASSERT_FALSE(area.isEmpty());
    // Positions as the view maps its pixels back to the scene.
    const QPointF first = view.mapToScene(view.mapFromScene(area.center()));
    const QPointF second = view.mapToScene(view.mapFromScene(area.topLeft() + QPointF(area.width() / 4, area.height() / 3)));
    const QPointF aside = view.mapToScene(view.mapFromScene(area.topLeft() + QPointF(area.width() / 3, area.height() / 5)));

    struct Step {
        bool on;
        QPointF at;
        bool shown;
    } steps[] = {{false, aside, false}, {true, first, true}, {true, second, true}, {false, aside, false}};
    int moves = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.on);
        hairs.action()->setChecked(s.on);
        if (s.on)
            EXPECT_TRUE(view.viewport()->hasMouseTracking());
        moveTo(&view, s.at);
        if (s.on)
            EXPECT_EQ(behind.moves, ++moves) << "the tool behind gets every move";
        EXPECT_EQ(hairs.crossHairs() != nullptr, s.shown);
        if (!s.shown) {
            for (QGraphicsItem *i : scene->items())
                EXPECT_EQ(dynamic_cast<QZOVGraphicsCrossHairs *>(i), nullptr);
            continue;
        }
        QZOVGraphicsCrossHairs *item = hairs.crossHairs();
        EXPECT_EQ(item->scene(), scene.get());
        EXPECT_EQ(item->position(), s.at);
        EXPECT_GT(item->zValue(), 3000) << "above the tools' marks";
        EXPECT_EQ(item->boundingRect(), area);
        EXPECT_EQ(item->acceptedMouseButtons(), Qt::NoButton);

        // Painted: the lines run through the position from edge to edge,
        // and nowhere else.
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            QStyleOptionGraphicsItem option;
            painter.setTransform(QTransform::fromTranslate(-area.left(), -area.top()) *
                                 QTransform::fromScale(image.width() / area.width(), image.height() / area.height()));
            item->paint(&painter, &option, nullptr);
        }
        const int px = int((s.at.x() - area.left()) * image.width() / area.width());
        const int py = int((s.at.y() - area.top()) * image.height() / area.height());
        auto inked = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 0; };
        for (int k : {2, image.width() / 2, image.width() - 3}) {
            EXPECT_TRUE(inked(k, py) || inked(k, std::min(py + 1, image.height() - 1))) << "row at " << k;
            EXPECT_TRUE(inked(px, k) || inked(std::min(px + 1, image.width() - 1), k)) << "column at " << k;
        }
        EXPECT_FALSE(inked((px + image.width() / 2) % image.width(), (py + image.height() / 2) % image.height()));
    }
    // A scene that grows takes the lines along to its new edges.
    hairs.action()->setChecked(true);
    const QRectF grown = area.adjusted(-500, -400, 300, 200);
    scene->setSceneRect(grown);
    moveTo(&view, first);
    moveTo(&view, second);
    ASSERT_NE(hairs.crossHairs(), nullptr);
    EXPECT_EQ(hairs.crossHairs()->boundingRect(), grown);
    hairs.action()->setChecked(false);

    // The position is stored as given, also without a scene.
    QZOVGraphicsCrossHairs loose;
    loose.setPosition(QPointF(12.5, -3));
    EXPECT_EQ(loose.position(), QPointF(12.5, -3));
    EXPECT_TRUE(loose.boundingRect().isEmpty());
}

TEST_F(CrossHairsTest, TheEntryStandsInTheViewMenuOfTheGlyphWindow)
{
    QZOVffCharacterMainWindow window;
    auto *hairs = new QZOVFuncCrossHairs(window.characterScene());
    QMenu *view = nullptr;
    for (QAction *a : window.menuBar()->actions())
        if (a->text() == QStringLiteral("&View"))
            view = a->menu();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(hairs->action()));
    EXPECT_EQ(hairs->action()->text(), QStringLiteral("Cross &Hairs"));
}
