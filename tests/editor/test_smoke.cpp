// A real window under an X server (the ctest entry runs it in Xvfb); with
// any other platform the cases skip.
#include "editorfixtures.h"
#include "glyphfixtures.h"
#include "qzovffcharselect.h"
#include "qzovfuncview.h"
#include "qzovdockwidget.h"
#include "qzoveditormainwindow.h"
#include "qzovgraphicseditorview.h"
#include "qzovtoolbox.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QTest>
#include <QTemporaryDir>
#include <QImage>

namespace {

class PenPanel : public QLabel
{
public:
    PenPanel(QWidget *parent, Qt::WindowFlags flags) : QLabel(QStringLiteral("Pen parameters"), parent, flags) {}
};

class GridPanel : public QLabel
{
public:
    GridPanel(QWidget *parent, Qt::WindowFlags flags) : QLabel(QStringLiteral("Grid parameters"), parent, flags) {}
};

// A tool in the Tools menu, tool bar and tool box, with a page there.
class PenTool : public QZOVGraphicsEditorFunction
{
public:
    QAction *action = nullptr;
    void installActions(QWidget *window, bool remove) override
    {
        action = createAction(this, QStringLiteral("Pen"), nullptr, Checkable | Checked);
        action->setIcon(QIcon::fromTheme(QStringLiteral("edit")));
        installMenuAction(menu(window, {QStringLiteral("&Tools")}, remove), action, remove);
        installToolBarAction(toolBar(window, QStringLiteral("Tools"), remove), action, remove);
        QZOVToolBox *box = toolBox(window, QStringLiteral("Tools"), remove);
        // The last action out deletes the tool box: its page goes first.
        if (remove)
            installToolWidget<PenPanel>(box, action, true);
        installToolBoxAction(box, action, remove);
        if (!remove)
            installToolWidget<PenPanel>(box, action, false);
    }
};

// A function with a dock of its own and a View menu entry.
class GridTool : public QZOVGraphicsEditorFunction
{
public:
    void installActions(QWidget *window, bool remove) override
    {
        QAction *show = createAction(this, QStringLiteral("Show Grid"), nullptr, Checkable);
        installMenuAction(menu(window, {QStringLiteral("&View")}, remove), show, remove);
        installDockWidget<QZOVDockWidget<GridPanel>>(window, QStringLiteral("Grid"), remove);
    }
};

// Drags the point under a press to where the button is let go: one
// "shift point" step of the character function.
class PointDrag : public QZOVffCharacterFunction
{
public:
    PointDrag(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene) : QZOVffCharacterFunction(item, scene)
    {
        setActivity(true, MousePressActivity | MouseReleaseActivity);
    }
    int dragged = -1;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        dragged = event->button() == Qt::LeftButton ? pointAt(event) : -1;
        event->setAccepted(dragged >= 0);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        event->setAccepted(dragged >= 0);
        if (dragged >= 0)
            shiftPoint(event->scenePos(), 0);
        dragged = -1;
    }
};

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void expose(QWidget &window)
{
    window.show();
    for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList list;
    for (QAction *a : actions)
        list << a->text();
    return list;
}

struct EditorSmoke : WidgetTest {
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (!onX())
            GTEST_SKIP() << "needs an X server";
        QZOVEditorFunction::setStandardMenuPaths();
    }
    void TearDown() override
    {
        QZOVEditorFunction::dockMenuPath().clear();
        QZOVEditorFunction::toolBarMenuPath().clear();
        WidgetTest::TearDown();
    }
};

} // namespace

TEST_F(EditorSmoke, AWindowShowsWhatItsFunctionsInstall)
{
    QZOVGraphicsEditorScene scene;
    scene.addFunction(new QZOVFuncMenuSetup);
    auto *pen = new PenTool;
    scene.addFunction(pen);
    scene.addFunction(new GridTool);
    QZOVGraphicsEditorMainWindow window;
    window.setCentralWidget(new QZOVGraphicsEditorView(&scene));
    window.setEditor(scene.editor());
    window.resize(800, 560);
    window.move(0, 0);
    expose(window);

    EXPECT_EQ(texts(window.menuBar()->actions()), QStringList({"&File", "&Edit", "&View", "&Tools"}));
    QMenu *tools = pen->findMenu(&window, {QStringLiteral("&Tools")});
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(texts(tools->actions()), QStringList({"Pen"}));
    QMenu *docks = pen->findMenu(&window, QZOVEditorFunction::dockMenuPath());
    ASSERT_NE(docks, nullptr);
    EXPECT_EQ(texts(docks->actions()), QStringList({"Tools", "Grid"}));
    QMenu *bars = pen->findMenu(&window, QZOVEditorFunction::toolBarMenuPath());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(texts(bars->actions()), QStringList({"Tools"}));

    QToolBar *bar = pen->findToolBar(&window, QStringLiteral("Tools"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->widgetForAction(pen->action)->isVisible());
    QZOVToolBox *box = pen->findToolBox(&window, QStringLiteral("Tools"));
    ASSERT_NE(box, nullptr);
    auto *page = dynamic_cast<PenPanel *>(box->m_widget_stack->currentWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(box->m_function_label->text(), QStringLiteral("Pen"));
    auto *grid = window.findChild<QDockWidget *>(QStringLiteral("Grid.0.3"));
    ASSERT_NE(grid, nullptr);
    // The second dock is a tab beside the tool box; show it for the picture.
    EXPECT_EQ(window.tabifiedDockWidgets(grid).size(), 1);
    grid->raise();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(grid->widget()->isVisible());
    auto *boxDock = static_cast<QDockWidget *>(box->parentWidget());
    boxDock->raise();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(page->isVisible());

    const QByteArray shot = qgetenv("KYV_SMOKE_SCREENSHOT");
    if (!shot.isEmpty())
        QProcess::execute(QStringLiteral("import"), {"-window", "root", QString::fromLocal8Bit(shot)});

    // Taking the functions away empties the window again but for the
    // leading menus that never had an entry.
    scene.deleteFunctions();
    EXPECT_EQ(texts(window.menuBar()->actions()), QStringList({"&File", "&Edit"}));
    EXPECT_TRUE(window.findChildren<QDockWidget *>().isEmpty());
    EXPECT_TRUE(window.findChildren<QToolBar *>().isEmpty());
}

TEST_F(EditorSmoke, AZoomStepKeepsThePointUnderTheCursor)
{
    QGraphicsScene scene(-2000, -2000, 4000, 4000);
    QZOVGraphicsEditorView view(&scene);
    // Without scroll bars the visible area is the whole viewport.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(400, 300);
    view.move(0, 0);
    expose(view);
    const QPoint inside(300, 100);
    QCursor::setPos(view.viewport()->mapToGlobal(inside));
    QCoreApplication::processEvents();
    const QPointF target = view.mapToScene(inside);
    view.applyZoom(nullptr, false);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 2.0);
    const QPointF middle = view.mapToScene(view.viewport()->rect().center());
    EXPECT_NEAR(middle.x(), target.x(), 1.0);
    EXPECT_NEAR(middle.y(), target.y(), 1.0);
    const QPoint cursor = view.viewport()->mapFromGlobal(QCursor::pos());
    EXPECT_LE((cursor - view.mapFromScene(target)).manhattanLength(), 2);

    // From outside the view it zooms about its centre and leaves the cursor.
    const QPoint outside = view.mapToGlobal(QPoint(700, 700));
    QCursor::setPos(outside);
    QCoreApplication::processEvents();
    const QPointF centre = view.mapToScene(view.viewport()->rect().center());
    view.applyZoom(nullptr, true);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 1.0);
    const QPointF after = view.mapToScene(view.viewport()->rect().center());
    EXPECT_NEAR(after.x(), centre.x(), 1.0);
    EXPECT_NEAR(after.y(), centre.y(), 1.0);
    EXPECT_EQ(QCursor::pos(), outside);
}

// The glyph editor window on real glyphs: the picture, a point dragged with
// the mouse and the undo of it.
TEST_F(EditorSmoke, AGlyphOpensInItsEditorWindow)
{
    struct Case {
        const char *path;
        unsigned long code;
        const char *shot;
        bool stored; // whether the font takes the edited outline
    };
    const Case cases[] = {{kDejaVuSans, 'g', "dejavu-g.png", true}, {kFreeSerif, 'g', "freeserif-g.png", true}};
    MessageLog messages;
    QZOVMessageSink *previousSink = messageSink();
    setMessageSink(&messages);
    QTemporaryDir shots;
    const QByteArray shotDir = qgetenv("KYV_SMOKE_SCREENSHOT_DIR");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        QZOVffOTF file(QString::fromLatin1(c.path));
        QZOVffCharacterMainWindow window;
        QZOVffCharacterScene *scene = window.characterScene();
        QZOVffCharacterItem *item = window.characterItem();
        scene->addFunction(new QZOVFuncMenuSetup);
        new QZOVFuncView(scene);
        new QZOVffFuncCharSelect(item, scene);
        auto *drag = new PointDrag(item, scene);
        window.resize(800, 700);
        window.move(0, 0);
        window.setFontInfo(&file);
        expose(window);
        window.setCharInfo(glyphOfCode(c.path, c.code));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QZOVOutline *o = item->outline();
        ASSERT_NE(o, nullptr);
        ASSERT_GT(o->pointCount(), 4);
        EXPECT_EQ(texts(window.menuBar()->actions()), QStringList({"&File", "&Edit", "&View", "&Tools"}));

        const QString shot = (shotDir.isEmpty() ? shots.path() : QString::fromLocal8Bit(shotDir)) + "/" + c.shot;
        ASSERT_EQ(QProcess::execute(QStringLiteral("import"), {"-window", "root", shot}), 0);
        const QImage picture(shot);
        ASSERT_FALSE(picture.isNull());
        // The filled glyph: the centre of its box is painted dark somewhere
        // along the middle row of the box.
        auto *view = static_cast<QGraphicsView *>(window.centralWidget());
        const QRect box = view->mapFromScene(item->mapToScene(item->glyphRect()).boundingRect()).boundingRect();
        const QPoint origin = view->viewport()->mapTo(&window, QPoint(0, 0)) + window.geometry().topLeft();
        int dark = 0;
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPoint at = origin + QPoint(x, box.center().y());
            if (picture.rect().contains(at) && qGray(picture.pixel(at)) < 96)
                ++dark;
        }
        EXPECT_GT(dark, box.width() / 20);

        // A point far from the others, dragged by a few pixels.
        auto screen = [&](int n) {
            return view->mapFromScene(item->mapToScene(item->paintMapping().toDevice(QPointF(o->xArray()[n], o->yArray()[n]))));
        };
        int p = -1;
        const QRect inside = view->viewport()->rect().adjusted(20, 20, -20, -20);
        for (int i = 0; i < o->pointCount() && p < 0; ++i) {
            bool alone = inside.contains(screen(i));
            for (int j = 0; j < o->pointCount() && alone; ++j)
                alone = j == i || QLineF(screen(i), screen(j)).length() >= 40;
            if (alone)
                p = i;
        }
        ASSERT_GE(p, 0);
        RecordCopy before(rwb_clone(o->rwbCharacter()));
        const QPoint from = screen(p), to = from + QPoint(14, -11);
        const QPointF sceneDelta = view->mapToScene(to) - view->mapToScene(from);
        const double em = file.unitsPerEm(0);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        o = item->outline();
        ASSERT_EQ(o->pointCount(), rwb_get_point_count(before.rec));
        if (!c.stored) {
            EXPECT_EQ(rwb_compare(o->rwbCharacter(), before.rec, 1), 0);
            EXPECT_FALSE(drag->canUndo());
            EXPECT_GE(messages.errors(), 1);
            continue;
        }
        const float *x0 = rwb_get_x(before.rec), *y0 = rwb_get_y(before.rec);
        // The point lands where the button was let go: the scene travel in
        // glyph units (em per scene unit, y up in both), give or take the
        // half pixel of the press and the rounding to whole units.
        const QPointF target = drag->sceneToCharacter(view->mapToScene(to));
        EXPECT_NEAR(o->xArray()[p], target.x(), 0.5);
        EXPECT_NEAR(o->yArray()[p], target.y(), 0.5);
        const double slack = 0.5 * em / view->transform().m11() + 0.5;
        EXPECT_NEAR(o->xArray()[p] - x0[p], sceneDelta.x() * em, slack);
        EXPECT_NEAR(o->yArray()[p] - y0[p], sceneDelta.y() * em, slack);
        EXPECT_GT(std::abs(o->xArray()[p] - x0[p]), 5);
        // The others stay, but for the rounding to whole units that storing
        // a TrueType outline gives the implied midpoints, and for the control
        // across a smooth curve point from a dragged control, which turns
        // with it to keep the curve smooth.
        const int16_t *types = rwb_get_types(before.rec);
        auto keptSmooth = [&](int i) {
            const int between = (i + p) / 2;
            return std::abs(i - p) == 2 && types[between] == 15 && types[p] == 14 && types[i] == 14;
        };
        for (int i = 0; i < o->pointCount(); ++i)
            if (i != p && !keptSmooth(i) && (std::abs(o->xArray()[i] - x0[i]) > 0.5f || std::abs(o->yArray()[i] - y0[i]) > 0.5f))
                ADD_FAILURE() << "point " << i << " moved too";
        EXPECT_EQ(drag->undoText(QStringLiteral("Undo %1")), QStringLiteral("Undo shift point"));
        if (!shotDir.isEmpty()) {
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            QProcess::execute(QStringLiteral("import"), {"-window", "root", shot + ".dragged.png"});
        }
        drag->undo();
        EXPECT_EQ(rwb_compare(item->outline()->rwbCharacter(), before.rec, 1), 0);
        EXPECT_FALSE(drag->isModified());
    }
    setMessageSink(previousSink);
}
