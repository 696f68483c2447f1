/*
 * Checks how editor functions put menus, tool bars, docks, tool boxes and dialog windows into a
 * main window and take them out again. Two functions, f and g, work on one bare window; a test
 * asks through them for a container, fills it, and repeats the call with the last flag true to
 * remove its part or to look up a shared container without creating it. Containers are found again
 * by object name: the key plus ".0.0" for shared ones and ".0.1" for those of f, whose id is 1. A
 * container that loses its last entry is deleted along with its menu entry, so the tests watch
 * through QPointer. The menu paths are static and are set before the editor is made.
 */
#include "editorfixtures.h"
#include "qzovdockwidget.h"
#include "qzoveditor.h"
#include "qzovtoolbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QTranslator>
#include <memory>

namespace {

// A panel with the constructor the dock and tool box templates call.
class TestPanel : public QLabel
{
public:
    // The class has no Q_OBJECT, so tests must tell it apart with dynamic_cast; its meta-object is
    // that of QLabel.
    TestPanel(QWidget *parent, Qt::WindowFlags flags) : QLabel(QStringLiteral("panel"), parent, flags) {}
};

// A second panel class with the same constructor, needed to show that a tool's page is replaced
// when a different class is asked for under the same action.
class OtherPanel : public QLabel
{
public:
    OtherPanel(QWidget *parent, Qt::WindowFlags flags) : QLabel(QStringLiteral("other"), parent, flags) {}
};

struct InstallTest : WidgetTest {
    // The functions get the address of this log. It is declared before the editor, so it is
    // destroyed after it.
    CallLog log;
    std::unique_ptr<QZOVEditor> editor;
    std::unique_ptr<QMainWindow> window;
    // Both are handed to the editor in SetUp() and not deleted by the fixture; don't use them once
    // the editor has been reset.
    LoggingFunction *f = nullptr;
    LoggingFunction *g = nullptr;

    void SetUp() override
    {
        WidgetTest::SetUp();
        // The tool bar and dock calls list their entries under these static paths, so the paths
        // have to be there before a function installs anything.
        QZOVEditorFunction::setStandardMenuPaths();
        editor = std::make_unique<QZOVEditor>();
        window = std::make_unique<QMainWindow>();
        f = new LoggingFunction(QStringLiteral("f"), &log);
        g = new LoggingFunction(QStringLiteral("g"), &log);
        editor->addFunction(f);
        editor->addFunction(g);
    }
    void TearDown() override
    {
        // The window goes first, with the containers the functions have filled, and then the
        // editor the functions were added to.
        window.reset();
        editor.reset();
        // The paths are static and would otherwise carry over into the next test.
        QZOVEditorFunction::dockMenuPath().clear();
        QZOVEditorFunction::toolBarMenuPath().clear();
        WidgetTest::TearDown();
    }
    // The texts in the menu that lists the docks, in menu order. findMenu() does not create the
    // menu, so a menu that is absent or was pruned gives an empty list.
    QStringList dockMenuEntries()
    {
        QMenu *m = f->findMenu(window.get(), QZOVEditorFunction::dockMenuPath());
        QStringList texts;
        if (m) {
            for (QAction *a : m->actions())
                texts << a->text();
        }
        return texts;
    }
};

} // namespace

// Walks a nested menu through its whole life: made by f, found by g, filled by both and pruned
// when both have let go.
TEST_F(InstallTest, MenusAreSharedAndPrunedWithTheirLastEntry)
{
    const QStringList path{QStringLiteral("&Tools"), QStringLiteral("Shapes")};
    // One call creates both levels of the path and returns the innermost menu.
    QMenu *shapes = f->menu(window.get(), path, false);
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes->objectName(), QStringLiteral("Shapes.0.0"));
    // With the flag true the call still returns the menu: a shared menu is looked up, not removed,
    // and goes only when its last action does.
    EXPECT_EQ(g->menu(window.get(), path, true), shapes);
    QPointer<QMenu> tools = f->findMenu(window.get(), {QStringLiteral("&Tools")});
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->objectName(), QStringLiteral("&Tools.0.0"));
    EXPECT_EQ(f->findMenu(window.get(), {QStringLiteral("&Tools"), QStringLiteral("None")}), nullptr);
    // An empty title anywhere in the path makes the whole request fail, even though the first
    // level exists.
    EXPECT_EQ(f->menu(window.get(), {QStringLiteral("&Tools"), QString()}, false), nullptr);

    // QPointer, because uninstalling the last reference deletes the action and the test has to see
    // that.
    QPointer<QAction> a = f->createAction(f, QStringLiteral("Circle"));
    QPointer<QAction> b = g->createAction(g, QStringLiteral("Circle"));
    EXPECT_NE(a, b);
    f->installMenuAction(shapes, a, false);
    g->installMenuAction(shapes, b, false);
    f->installMenuAction(shapes, a, false); // already there: counted once
    EXPECT_EQ(f->actionReferences(a), 1);
    EXPECT_EQ(shapes->actions().size(), 2);

    // The menu was the only place of this action, so its count falls from 1 to 0 and it is
    // deleted. The menus stay, since g's action is still in there.
    f->installMenuAction(shapes, a, true);
    EXPECT_TRUE(a.isNull());
    ASSERT_FALSE(tools.isNull());
    EXPECT_EQ(shapes->actions().size(), 1);
    g->installMenuAction(shapes, b, true);
    // The last entry takes its menu and the parent it emptied along.
    EXPECT_TRUE(tools.isNull());
    EXPECT_EQ(f->findMenu(window.get(), path), nullptr);
}

// An action counts the containers it is in. With menu and tool bar the count is 2, the first
// removal leaves it alive and the second deletes it.
TEST_F(InstallTest, AnActionInTwoContainersLivesUntilTheLastLets)
{
    QMenu *m = f->menu(window.get(), {QStringLiteral("&Edit")}, false);
    QToolBar *bar = f->toolBar(window.get(), QStringLiteral("Edit"), false);
    ASSERT_NE(bar, nullptr);
    QPointer<QAction> a = f->createAction(f, QStringLiteral("Cut"));
    // The last argument makes the difference to "Cut": this action has to survive when no
    // container holds it any more.
    QPointer<QAction> kept = f->createAction(f, QStringLiteral("Copy"), nullptr, 0, false, true);
    for (QAction *action : {a.data(), kept.data()}) {
        f->installMenuAction(m, action, false);
        f->installToolBarAction(bar, action, false);
    }
    EXPECT_EQ(f->actionReferences(a), 2);
    f->installMenuAction(m, a, true);
    EXPECT_FALSE(a.isNull());
    f->installToolBarAction(bar, a, true);
    EXPECT_TRUE(a.isNull());
    f->installMenuAction(m, kept, true);
    // Taken before the last removal, as bar itself dangles afterwards.
    QPointer<QToolBar> guard = bar;
    f->installToolBarAction(bar, kept, true);
    EXPECT_FALSE(kept.isNull());
    // The tool bar went with its last button, and so did its menu entry.
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(f->findMenu(window.get(), QZOVEditorFunction::toolBarMenuPath()), nullptr);
}

TEST_F(InstallTest, ToolBarsAreFoundAgainAndListedOnce)
{
    QToolBar *bar = f->toolBar(window.get(), QStringLiteral("Tools"), false);
    EXPECT_EQ(bar->objectName(), QStringLiteral("Tools.0.0"));
    EXPECT_EQ(g->toolBar(window.get(), QStringLiteral("Tools"), false), bar);
    QMenu *listing = f->findMenu(window.get(), QZOVEditorFunction::toolBarMenuPath());
    ASSERT_NE(listing, nullptr);
    // The bar was asked for twice, by f and by g, but its toggle action must be listed once.
    EXPECT_EQ(listing->actions(), QList<QAction *>({bar->toggleViewAction()}));
    // Removal mode creates nothing: a tool bar that isn't there stays absent and the answer is
    // null.
    EXPECT_EQ(f->toolBar(window.get(), QStringLiteral("Other"), true), nullptr);
    EXPECT_EQ(f->toolBar(window.get(), QString(), false), nullptr);

    QLineEdit *edit = f->toolBarLineEdit(bar, QStringLiteral("code"), false);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), QStringLiteral("code.0.1"));
    EXPECT_EQ(f->toolBarLineEdit(bar, QStringLiteral("code"), false), edit);
    // Removing answers null and deletes the line edit at once; the next check finds none left
    // without running the event loop.
    EXPECT_EQ(f->toolBarLineEdit(bar, QStringLiteral("code"), true), nullptr);
    EXPECT_EQ(bar->findChild<QLineEdit *>(), nullptr);
    // With the line edit gone the bar is empty and can be pruned.
    EXPECT_EQ(f->createToolBar(window.get(), QStringLiteral("Tools"), true), nullptr);
    EXPECT_EQ(f->findToolBar(window.get(), QStringLiteral("Tools")), nullptr);
}

// Follows docks that belong to one function each: where they land, when they join as tabs, how
// they are found again and what goes with them.
TEST_F(InstallTest, DocksGoRightAndTabifyWithTheFirstThere)
{
    window->show();
    auto *first = f->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QStringLiteral("Grid"), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("Grid.0.1"));
    EXPECT_EQ(window->dockWidgetArea(first), Qt::RightDockWidgetArea);
    EXPECT_TRUE(window->tabifiedDockWidgets(first).isEmpty());
    // The panel is the dock's own widget, created by the dock template.
    EXPECT_NE(dynamic_cast<TestPanel *>(first->widget()), nullptr);
    EXPECT_NE(qobject_cast<QZOVDockWidgetBase *>(first), nullptr);
    // A class template can't have a meta-object of its own, so className() names the base class.
    // Code that looks docks up through the meta-object has to use that base.
    EXPECT_STREQ(first->metaObject()->className(), "QZOVDockWidgetBase");

    auto *second = g->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QStringLiteral("Grid"), false);
    ASSERT_NE(second, first); // another function, another dock
    QCoreApplication::processEvents(); // the tabs are laid out
    EXPECT_EQ(window->tabifiedDockWidgets(second), QList<QDockWidget *>({first}));
    EXPECT_EQ(f->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QStringLiteral("Grid"), false), first);
    // Two docks with the same title give two entries, one for each function, and asking again for
    // f's dock adds no third.
    EXPECT_EQ(dockMenuEntries(), QStringList({"Grid", "Grid"}));

    // Top and bottom are refused; floating is not.
    for (Qt::DockWidgetArea area : {Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea})
        EXPECT_FALSE(first->isAreaAllowed(area));
    EXPECT_TRUE(first->isAreaAllowed(Qt::LeftDockWidgetArea));
    EXPECT_TRUE(first->features().testFlag(QDockWidget::DockWidgetFloatable));

    // A dock moved to the left is not used for tabifying.
    window->addDockWidget(Qt::LeftDockWidgetArea, first);
    window->addDockWidget(Qt::LeftDockWidgetArea, second);
    auto *third = f->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QStringLiteral("Measure"), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->dockWidgetArea(third), Qt::RightDockWidgetArea);
    EXPECT_TRUE(window->tabifiedDockWidgets(third).isEmpty());

    // Removing takes the menu entry along; the last entry takes its menus.
    QPointer<QDockWidget> guard = third;
    EXPECT_EQ(f->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QStringLiteral("Measure"), true), nullptr);
    EXPECT_TRUE(guard.isNull());
    // Removing what is already gone must do nothing and answer null.
    EXPECT_EQ(f->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QStringLiteral("Measure"), true), nullptr);
    f->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QStringLiteral("Grid"), true);
    g->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QStringLiteral("Grid"), true);
    EXPECT_EQ(f->findMenu(window.get(), {QStringLiteral("&View")}), nullptr);
}

// Empty keys, null parents and a parent that is no main window must each give null or do nothing,
// and leave no half-made dock or menu behind.
TEST_F(InstallTest, BadRequestsCreateNothing)
{
    EXPECT_EQ(f->installDockWidget<QZOVDockWidget<TestPanel>>(window.get(), QString(), false), nullptr);
    EXPECT_EQ(f->installDockWidget<QZOVDockWidget<TestPanel>>(nullptr, QStringLiteral("Grid"), false), nullptr);
    // An ordinary widget, which has no dock areas to put a dock into.
    QWidget plain;
    EXPECT_EQ(f->installDockWidget<QZOVDockWidget<TestPanel>>(&plain, QStringLiteral("Grid"), false), nullptr);
    EXPECT_EQ(f->toolBox(window.get(), QString(), false), nullptr);
    EXPECT_EQ(f->dockWidget(window.get(), QString(), false), nullptr);
    EXPECT_EQ(f->menu(window.get(), {}, false), nullptr);
    EXPECT_EQ(f->menu(nullptr, {QStringLiteral("&File")}, false), nullptr);
    EXPECT_EQ(f->dockContent<TestPanel>(nullptr, QStringLiteral("x"), false), nullptr);
    EXPECT_EQ(f->installToolWidget<TestPanel>(nullptr, nullptr, false), nullptr);
    f->installWidgetAction(nullptr, nullptr, false);
    f->installToolBoxAction(nullptr, nullptr, true);
    EXPECT_TRUE(window->findChildren<QDockWidget *>().isEmpty());
    // QMainWindow makes a menu bar on demand, so menuBar() can't be null here; what counts is that
    // it is empty.
    EXPECT_TRUE(window->menuBar()->actions().isEmpty());
}

// Runs a tool box from its first tool to its last and then once more, to show that nothing stale
// is left under its key.
TEST_F(InstallTest, ToolBoxesAreSharedAndGoWithTheirDock)
{
    QZOVToolBox *box = f->toolBox(window.get(), QStringLiteral("Tools"), false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("Tools.0.0"));
    // The tool box sits in a dock with the same object name, and both carry the shared ".0.0".
    EXPECT_EQ(box->parentWidget()->objectName(), QStringLiteral("Tools.0.0"));
    EXPECT_EQ(g->toolBox(window.get(), QStringLiteral("Tools"), false), box);
    EXPECT_EQ(f->id(), 1); // the shared dock borrowed id 0 only for the call

    QAction *pen = f->createAction(f, QStringLiteral("Pen"), nullptr, QZOVEditorFunction::Checkable);
    QAction *knife = g->createAction(g, QStringLiteral("Knife"), nullptr, QZOVEditorFunction::Checkable);
    f->installToolBoxAction(box, pen, false);
    g->installToolBoxAction(box, knife, false);
    auto *page = f->installToolWidget<TestPanel>(box, pen, false);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(box->toolWidget(pen), page);
    // Asking again with the same class and action returns the page that is there.
    EXPECT_EQ(f->installToolWidget<TestPanel>(box, pen, false), page);
    // A page of another class is replaced.
    QPointer<TestPanel> old = page;
    auto *other = f->installToolWidget<OtherPanel>(box, pen, false);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(box->toolWidget(pen), other);
    EXPECT_EQ(f->installToolWidget<OtherPanel>(box, pen, true), nullptr);
    EXPECT_EQ(box->toolWidget(pen), nullptr);
    EXPECT_EQ(dockMenuEntries(), QStringList({"Tools"}));

    QPointer<QZOVToolBox> guard = box;
    // g's tool is still in the box, so the box has to stay; only the second removal empties it.
    f->installToolBoxAction(box, pen, true);
    EXPECT_FALSE(guard.isNull());
    g->installToolBoxAction(box, knife, true);
    // The empty tool box took its dock and menu entry along...
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(window->findChildren<QDockWidget *>().isEmpty());
    EXPECT_TRUE(dockMenuEntries().isEmpty());
    // ...so that tools can be installed there again.
    QZOVToolBox *again = g->toolBox(window.get(), QStringLiteral("Tools"), false);
    ASSERT_NE(again, nullptr);
    QAction *brush = g->createAction(g, QStringLiteral("Brush"), nullptr, QZOVEditorFunction::Checkable);
    g->installToolBoxAction(again, brush, false);
    EXPECT_NE(g->installToolWidget<TestPanel>(again, brush, false), nullptr);
}

// A shared dock holds panels of several functions under one key, unlike the docks above that
// belong to a single function.
TEST_F(InstallTest, SharedDocksStackTheirPanelsFromTheTop)
{
    QDockWidget *dock = f->dockWidget(window.get(), QStringLiteral("Properties"), false);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(g->dockWidget(window.get(), QStringLiteral("Properties"), true), dock);
    auto *a = f->dockContent<TestPanel>(dock, QStringLiteral("Metrics"), false);
    auto *b = g->dockContent<TestPanel>(dock, QStringLiteral("Metrics"), false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The same key gives each function a panel of its own, and both are stacked in the order they
    // were added.
    EXPECT_NE(a, b);
    EXPECT_EQ(f->dockContent<TestPanel>(dock, QStringLiteral("Metrics"), false), a);
    QLayout *layout = dock->widget()->layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->alignment().testFlag(Qt::AlignTop));
    EXPECT_EQ(layout->indexOf(a), 0);
    EXPECT_EQ(layout->indexOf(b), 1);
    // Pruning a dock that still has panels changes nothing and hands the same dock back.
    EXPECT_EQ(f->pruneDockWidget(dock), dock);
    EXPECT_EQ(f->dockContent<TestPanel>(dock, QStringLiteral("Metrics"), true), nullptr);
    EXPECT_EQ(g->dockContent<TestPanel>(dock, QStringLiteral("Metrics"), true), nullptr);
    QPointer<QDockWidget> guard = dock;
    // Removing the panels did not remove the dock. It takes this call, which answers null once the
    // empty dock is deleted.
    EXPECT_EQ(f->pruneDockWidget(dock), nullptr);
    EXPECT_TRUE(guard.isNull());
}

// Dialog panels differ from the other containers in one way: they are deleted later, through the
// event queue, and not within the removing call.
TEST_F(InstallTest, DialogWindowsAreFoundByTheirKey)
{
    auto *panel = f->installDialogWidget<TestPanel>(window.get(), QStringLiteral("Merge"), Qt::Dialog,
                                                    Qt::ApplicationModal, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("Merge.0.1"));
    EXPECT_EQ(panel->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Merge"));
    EXPECT_EQ(f->installDialogWidget<TestPanel>(window.get(), QStringLiteral("Merge"), Qt::Dialog,
                                                Qt::ApplicationModal, false),
              panel);
    // Still set after the removal below; it turns null only when the deferred delete is delivered.
    QPointer<TestPanel> guard = panel;
    EXPECT_EQ(f->installDialogWidget<TestPanel>(window.get(), QStringLiteral("Merge"), Qt::Dialog,
                                                Qt::ApplicationModal, true),
              nullptr);
    // Gone from the lookup at once, so a new one can be made before the
    // old one is deleted.
    auto *fresh = f->installDialogWidget<TestPanel>(window.get(), QStringLiteral("Merge"), Qt::Dialog,
                                                    Qt::ApplicationModal, false);
    // The old panel has not been freed yet, so the new one can't have got the same address and the
    // comparison is meaningful.
    EXPECT_NE(fresh, panel);
    // No event loop runs in the test, so the deferred deletes must be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// Titles are translated but object names are not. A window state saved in one language must
// therefore fit a window built in another.
TEST_F(InstallTest, DockKeysDoNotFollowTheLanguage)
{
    // A catalog that translates the context "FN".
    class German : public QTranslator
    {
    public:
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            if (qstrcmp(context, "FN") == 0 && qstrcmp(source, "Tools") == 0)
                return QStringLiteral("Werkzeuge");
            // A null string means that this translator has no entry, so Qt goes on to use the
            // source text.
            return QString();
        }
        // A QTranslator without a loaded catalog counts as empty; this one has its words in code
        // and has to say otherwise.
        bool isEmpty() const override { return false; }
    } german;

    window->resize(600, 400);
    QZOVToolBox *box = f->toolBox(window.get(), QStringLiteral("Tools"), false);
    // New docks go to the right. Moving this one to the left before saving gives the restored
    // state a visible effect.
    window->addDockWidget(Qt::LeftDockWidgetArea, static_cast<QDockWidget *>(box->parentWidget()));
    const QByteArray state = window->saveState();

    QCoreApplication::installTranslator(&german);
    QMainWindow translated;
    translated.resize(600, 400);
    QZOVToolBox *other = f->toolBox(&translated, QStringLiteral("Tools"), false);
    auto *dock = static_cast<QDockWidget *>(other->parentWidget());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Werkzeuge"));
    EXPECT_EQ(dock->objectName(), QStringLiteral("Tools.0.0"));
    // The lookup still works by the untranslated key, although the title now reads differently.
    EXPECT_EQ(f->toolBox(&translated, QStringLiteral("Tools"), true), other);
    EXPECT_EQ(translated.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // restoreState() matches docks by object name, so the dock moves from right to left only if
    // both windows use the same name.
    EXPECT_TRUE(translated.restoreState(state));
    EXPECT_EQ(translated.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    // The translator is local to this test and applies to the whole application, so it is taken
    // out before it goes out of scope.
    QCoreApplication::removeTranslator(&german);
}
