// A real window under an X server (the ctest entry runs it in Xvfb); with
// any other platform the cases skip.
#include "editorfixtures.h"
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
