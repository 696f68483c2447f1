/*
 * Sends hand-built Qt events to a graphics editor scene and checks who hears of them: the
 * functions registered with the scene first, then the items through Qt's own delivery. Logging
 * functions write their calls into a log shared by the fixture, which tests clear or filter before
 * comparing it with the calls they expect. Further tests follow ownership, as functions and ground
 * items move between scenes or come off in the middle of an event. The last ones check the
 * arithmetic that turns event positions and view zoom into distances.
 */
#include "editorfixtures.h"
#include "qzovgraphicseditorscene.h"
#include "qzovgraphicseditorview.h"

#include <gtest/gtest.h>

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <memory>

namespace {

// An item whose own event handlers say whether the scene passed events on.
class ProbeItem : public QZOVGraphicsEditorItem
{
public:
    // Plain data, so a test can move the bounds itself, between beginUpdate and finishUpdate for
    // instance; boundingRect reports the new value at once.
    QRectF rect{0, 0, 10, 10};
    int presses = 0;
    int keys = 0;
    QRectF boundingRect() const override { return rect; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        ++presses;
        // An ignored press leaves the item without the mouse grab. The next press is then
        // delivered by position again, and no release has to be sent in between.
        event->ignore();
    }
    void keyPressEvent(QKeyEvent *event) override { ++keys; }
};

struct Ground : QZOVGraphicsEditorGroundItem {
    int draws = 0;
    void draw(QPainter *, const QRectF &, QGraphicsView *) override { ++draws; }
};

struct SceneTest : WidgetTest {
    // Declared before the scene and so destroyed after it, because the registered functions hold a
    // pointer to this log.
    CallLog log;
    std::unique_ptr<QZOVGraphicsEditorScene> scene;
    void SetUp() override
    {
        WidgetTest::SetUp();
        scene = std::make_unique<QZOVGraphicsEditorScene>();
    }
    void TearDown() override
    {
        // The scene goes while the base fixture's setup still stands, the reverse of the order in
        // SetUp.
        scene.reset();
        WidgetTest::TearDown();
    }
    LoggingFunction *add(const QString &name, int activities)
    {
        auto *f = new LoggingFunction(name, &log);
        f->setActivities(activities);
        scene->addFunction(f);
        return f;
    }
    // Delivers a left press at (5, 5), the middle of a ProbeItem's default 10 by 10 rectangle.
    // sendEvent returns only after delivery, so the caller can check the results at once.
    void press()
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setButton(Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        event.setScenePos(QPointF(5, 5));
        QCoreApplication::sendEvent(scene.get(), &event);
    }
    // Returns the accepted state that delivery left on the event. The mime data is empty and lives
    // only for this call.
    bool drag(QEvent::Type type)
    {
        QMimeData data;
        QGraphicsSceneDragDropEvent event(type);
        event.setMimeData(&data);
        event.setScenePos(QPointF(5, 5));
        event.setPossibleActions(Qt::CopyAction);
        event.setProposedAction(Qt::CopyAction);
        QCoreApplication::sendEvent(scene.get(), &event);
        return event.isAccepted();
    }
};

} // namespace

TEST_F(SceneTest, TheFirstAcceptingFunctionWins)
{
    auto *item = new ProbeItem;
    scene->addEditorItem(item);
    // An item can take the focus only with this flag set, so it has to come before setFocusItem.
    item->setFlag(QGraphicsItem::ItemIsFocusable);
    scene->setFocusItem(item);

    struct Case {
        bool firstAccepts;
        QStringList calls;
    };
    const Case cases[] = {
        {true, {"a:press"}},
        {false, {"a:press", "b:press"}},
    };
    LoggingFunction *a = add(QStringLiteral("a"), QZOVEditorFunction::MousePressActivity);
    // With no activity bits this function must not show up in either expected list, although it
    // stands between a and b.
    add(QStringLiteral("idle"), 0);
    LoggingFunction *b = add(QStringLiteral("b"), QZOVEditorFunction::MousePressActivity);
    for (const Case &c : cases) {
        a->acceptEvents = c.firstAccepts;
        // Registration is logged too, as a bind line, so the log is emptied before each press.
        log.lines.clear();
        const int before = item->presses;
        press();
        EXPECT_EQ(log.lines, c.calls);
        // The scene's own press handling runs whatever the functions did.
        EXPECT_EQ(item->presses, before + 1);
    }

    // A key press that a function accepts never reaches the focus item.
    a->setActivities(QZOVEditorFunction::KeyPressActivity);
    // With b silenced, only a can keep the key from the focus item.
    b->setActivities(0);
    for (bool accepts : {true, false}) {
        a->acceptEvents = accepts;
        const int before = item->keys;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(scene.get(), &key);
        EXPECT_EQ(item->keys, before + (accepts ? 0 : 1));
    }
}

TEST_F(SceneTest, DragsFollowTheDragEnterAnswer)
{
    LoggingFunction *enterOnly = add(QStringLiteral("e"), QZOVEditorFunction::DragEnterActivity);
    EXPECT_TRUE(drag(QEvent::GraphicsSceneDragEnter));
    EXPECT_TRUE(enterOnly->dragAccepted());
    // Drag moves are answered from the flag, without a call.
    EXPECT_TRUE(drag(QEvent::GraphicsSceneDragMove));
    EXPECT_TRUE(log.lines.filter(QStringLiteral("dragmove")).isEmpty());
    // The leave clears the flag that the accepted enter had set, so the same move that was
    // accepted before is now refused.
    drag(QEvent::GraphicsSceneDragLeave);
    EXPECT_FALSE(enterOnly->dragAccepted());
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDragMove));

    // A function with the drag-move bit is called for moves.
    enterOnly->setActivities(QZOVEditorFunction::DragEnterActivity | QZOVEditorFunction::DragMoveActivity);
    // No new enter has come since the leave and the flag is still down, so this acceptance can
    // only come from the function's own answer.
    EXPECT_TRUE(drag(QEvent::GraphicsSceneDragMove));
    EXPECT_EQ(log.lines.filter(QStringLiteral("dragmove")).size(), 1);
}

TEST_F(SceneTest, ItemAreasGrowTheSceneRectAndReachEveryFunction)
{
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 1, 1));
    add(QStringLiteral("idle"), 0);
    auto *item = new ProbeItem;
    // An empty rectangle keeps the adding itself from growing the scene rectangle, which must
    // still be the starting 1 by 1 when the cases begin.
    item->rect = QRectF(0, 0, 0, 0);
    scene->addEditorItem(item);
    log.lines.clear();

    // The cases build on each other, as the scene rectangle only grows. The area 0,0,0,40 has no
    // width and so counts as empty, although it reaches down to y 40. The last one spans x 5 to 25
    // and y 5 to 15, which stretches -10..10 to -10..25 and -10..15, hence 35 by 25.
    struct Case {
        QRectF area;
        QRectF sceneRect;
    };
    const Case cases[] = {
        {QRectF(-10, -10, 20, 20), QRectF(-10, -10, 20, 20)},
        {QRectF(0, 0, 5, 5), QRectF(-10, -10, 20, 20)},
        {QRectF(0, 0, 0, 40), QRectF(-10, -10, 20, 20)},
        {QRectF(5, 5, 20, 10), QRectF(-10, -10, 35, 25)},
    };
    for (const Case &c : cases) {
        // The answer is true even when the rectangle does not grow; it says that the item belongs
        // to this scene.
        EXPECT_TRUE(scene->itemAreaChanged(item, c.area, false));
        EXPECT_EQ(scene->sceneRect(), c.sceneRect);
    }
    // A function with no activity at all still hears of item changes.
    EXPECT_EQ(log.lines.size(), 4);
    EXPECT_EQ(log.lines.first(), QStringLiteral("idle:item -10,-10,20,20"));

    // Areas of items elsewhere are refused.
    ProbeItem loose;
    EXPECT_FALSE(scene->itemAreaChanged(&loose, QRectF(0, 0, 100, 100), false));
    EXPECT_FALSE(scene->itemAreaChanged(nullptr, QRectF(0, 0, 100, 100), false));

    // The change protocol announces old and new bounds together.
    log.lines.clear();
    // These are the old bounds, which beginUpdate keeps. Together with the new ones, x 10 to 14,
    // they give the single area 0,0,14,4.
    item->rect = QRectF(0, 0, 4, 4);
    item->beginUpdate();
    item->rect = QRectF(10, 0, 4, 4);
    item->finishUpdate();
    EXPECT_EQ(log.lines, QStringList({"idle:item 0,0,14,4"}));
    // The kept bounds are dropped once the change is announced, so a later update cannot pick up
    // stale ones.
    EXPECT_TRUE(item->cachedRect().isNull());
    // An item in no scene can go through the same pair of calls and must end with nothing kept.
    loose.beginUpdate();
    loose.finishUpdate();
    EXPECT_TRUE(loose.cachedRect().isNull());
}

TEST_F(SceneTest, GroundItemsAreOwnedOnce)
{
    auto *g = new Ground;
    scene->addGroundItem(g);
    scene->addGroundItem(g);
    auto *h = new Ground;
    scene->addGroundItem(h);
    // Adding an item again does not duplicate it but moves it to the end of the list, so g now
    // comes after h.
    scene->addGroundItem(g);
    EXPECT_EQ(scene->groundItems(), QList<QZOVGraphicsEditorGroundItem *>({h, g}));
    Ground outside;
    scene->removeGroundItem(&outside);
    EXPECT_EQ(scene->groundItems().size(), 2);
    // A null item is not stored; the draw below and the later list comparison would show it.
    scene->addGroundItem(nullptr);

    QSignalSpy changed(scene.get(), &QZOVGraphicsEditorScene::groundChanged);
    g->update();
    EXPECT_EQ(changed.size(), 1);
    scene->drawGroundItems(nullptr, QRectF(), nullptr);
    // One draw each, although g was added three times.
    EXPECT_EQ(g->draws + h->draws, 2);

    // Moving to another scene takes it off this one.
    QZOVGraphicsEditorScene other;
    other.addGroundItem(h);
    EXPECT_EQ(scene->groundItems(), QList<QZOVGraphicsEditorGroundItem *>({g}));
    EXPECT_EQ(h->scene(), &other);
    scene->removeGroundItem(g);
    EXPECT_EQ(g->scene(), nullptr);
    // A removed ground item belongs to the caller again, whereas h stays with the other scene.
    delete g;
}

namespace {

// Counts how often its settings are read, which tells whether registration reached this override.
// While a base constructor runs, a virtual call still goes to the base version.
class SettingsFunction : public QZOVGraphicsEditorFunction
{
public:
    using QZOVGraphicsEditorFunction::QZOVGraphicsEditorFunction;
    int reads = 0;
    void exchangeSettings(bool write) override
    {
        if (!write)
            ++reads;
    }
};

} // namespace

TEST_F(SceneTest, RegistrationThroughTheScene)
{
    // Built with the scene, the subclass is not there yet when registering.
    auto *early = new SettingsFunction(scene.get());
    EXPECT_EQ(early->reads, 0);
    EXPECT_EQ(early->scene(), scene.get());
    auto *late = new SettingsFunction;
    scene->addFunction(late);
    EXPECT_EQ(late->reads, 1);

    // Binding comes before the editor tells its listeners.
    QList<QZOVGraphicsEditorScene *> seen;
    // The connection ends with this object. The lambda refers to the local list, while the scene
    // and its editor live on until TearDown, so it must not outlast the test. Being declared after
    // the list, the context is destroyed first.
    QObject context;
    QObject::connect(scene->editor(), &QZOVEditor::functionChanged, &context, [&](QZOVEditorFunction *f, bool) {
        seen << static_cast<QZOVGraphicsEditorFunction *>(f)->scene();
    });
    auto *f = add(QStringLiteral("f"), 0);
    EXPECT_EQ(seen, QList<QZOVGraphicsEditorScene *>({scene.get()}));
    EXPECT_EQ(log.lines.filter(QStringLiteral("f:")).last(), QStringLiteral("f:bind"));

    // Another scene takes the function over.
    QZOVGraphicsEditorScene other;
    other.addFunction(f);
    EXPECT_EQ(f->scene(), &other);
    // Only early and late remain with the first scene.
    EXPECT_EQ(scene->editor()->functions().size(), 2);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("f:unbind")));
}

TEST_F(SceneTest, FunctionsRemovedWhileHandlingAnEvent)
{
    LoggingFunction *a = add(QStringLiteral("a"), QZOVEditorFunction::MousePressActivity);
    LoggingFunction *b = add(QStringLiteral("b"), QZOVEditorFunction::MousePressActivity);
    a->acceptEvents = false;
    // The handler takes away the function that would be asked next and then its own. Since a does
    // not accept the press, the scene would go on to b, and must not touch it once it is deleted.
    a->onPress = [&] {
        scene->removeFunction(b);
        delete b;
        // Only removed and not deleted here, because a's own handler is still running.
        scene->removeFunction(a);
    };
    press();
    EXPECT_EQ(log.lines.filter(QStringLiteral("press")), QStringList({"a:press"}));
    EXPECT_TRUE(scene->editor()->functions().isEmpty());
    EXPECT_EQ(a->scene(), nullptr);
    delete a;
    // With no functions left, a press must still pass through.
    press();
}

TEST_F(SceneTest, SnapDistanceFollowsTheZoomOfTheEventsView)
{
    QZOVGraphicsEditorView view(scene.get());
    view.setZoomFactor(2.0);
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    EXPECT_DOUBLE_EQ(scene->snapDistance(&event, 5), 5.0); // no view
    // The event names the viewport it came through, and the scene finds the view from it. At zoom
    // 2, 5 pixels cover 2.5 scene units; without a view the pixels are taken as scene units.
    event.setWidget(view.viewport());
    EXPECT_EQ(scene->viewOfEvent(&event), &view);
    EXPECT_DOUBLE_EQ(scene->snapDistance(&event, 5), 2.5);
    EXPECT_DOUBLE_EQ(scene->snapDistance(&event), 2.5); // the default 5 pixels
    EXPECT_DOUBLE_EQ(scene->snapDistance(&event, 0), 0.0);
    EXPECT_DOUBLE_EQ(scene->snapDistance(nullptr, 4), 4.0);
}

// The delta runs from where the button went down to the current position. Constrained, the
// component with the smaller absolute value becomes 0: (-7, 2) gives (-7, 0), and the tie (3, -3)
// keeps x. A null event gives a zero delta.
TEST(MouseDragDelta, KeepsTheLargerComponentWhenConstrained)
{
    struct Case {
        QPointF from, to;
        bool constrain;
        QPointF delta;
    };
    const Case cases[] = {
        {{1, 1}, {4, 9}, false, {3, 8}},
        {{1, 1}, {4, 9}, true, {0, 8}},
        {{0, 0}, {-7, 2}, true, {-7, 0}},
        {{0, 0}, {3, -3}, true, {3, 0}},
    };
    for (const Case &c : cases) {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
        event.setButtonDownScenePos(Qt::LeftButton, c.from);
        event.setScenePos(c.to);
        EXPECT_EQ(mouseDragDelta(&event, Qt::LeftButton, c.constrain), c.delta);
    }
    EXPECT_EQ(mouseDragDelta(nullptr, Qt::LeftButton, true), QPointF());
}
