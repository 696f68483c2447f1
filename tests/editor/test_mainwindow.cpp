/*
 * Checks how a main window treats the functions of its editor while it is bound, closed, and given
 * menus and settings. The logging functions write each call as "name:call" into one shared log,
 * and a test clears that log just before the step whose call order it compares. The editor is a
 * member of the fixture and the windows are locals of the tests, so the editor outlives the
 * windows bound to it.
 */
#include "editorfixtures.h"
#include "qzoveditormainwindow.h"
#include "qzovgraphicseditorscene.h"
#include "qzovgraphicseditorview.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <memory>

namespace {

struct MainWindowTest : WidgetTest {
    // Declared before the editor and so destroyed after it: the functions keep a pointer to this
    // log.
    CallLog log;
    QZOVEditor editor;
    LoggingFunction *add(const QString &name, int answer)
    {
        auto *f = new LoggingFunction(name, &log);
        f->answer = answer;
        editor.addFunction(f);
        return f;
    }
    // Sends the event directly instead of calling QWidget::close(), so the window is not hidden
    // and can be asked again. A QCloseEvent starts out accepted; a refusal means the window called
    // ignore().
    static bool close(QZOVEditorMainWindow &window)
    {
        QCloseEvent event;
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }
};

} // namespace

TEST_F(MainWindowTest, BindingInstallsEveryFunctionInOrder)
{
    add(QStringLiteral("a"), 0);
    add(QStringLiteral("b"), 0);
    // The functions have already logged their joining, which is not part of the binding order
    // compared below.
    log.lines.clear();
    QZOVEditorMainWindow window(&editor);
    EXPECT_EQ(log.lines, QStringList({"a:install", "b:install"}));
    EXPECT_TRUE(window.dockOptions().testFlag(QMainWindow::ForceTabbedDocks));
    EXPECT_TRUE(window.dockOptions().testFlag(QMainWindow::AllowTabbedDocks));
    EXPECT_EQ(window.iconSize(), QSize(32, 32));

    // The same editor again still takes everything out and puts it back.
    log.lines.clear();
    window.setEditor(&editor);
    EXPECT_EQ(log.lines, QStringList({"a:uninstall", "b:uninstall", "a:install", "b:install"}));

    // A joining function installs itself; one that leaves takes its things.
    log.lines.clear();
    LoggingFunction *c = add(QStringLiteral("c"), 0);
    editor.removeFunction(c);
    EXPECT_EQ(log.lines, QStringList({"c:join", "c:read", "c:shortcuts", "c:install", "c:uninstall",
                                      "c:write", "c:leave"}));
    // A removed function belongs to the caller again.
    delete c;

    // Unbinding leaves the window deaf to the editor.
    window.setEditor(nullptr);
    log.lines.clear();
    add(QStringLiteral("d"), 0);
    // The filter matches "uninstall" as well, so neither call may appear. The function still joins
    // the editor, hence no check for an empty log.
    EXPECT_TRUE(log.lines.filter(QStringLiteral("install")).isEmpty());
    window.updateFunctionWidgets(nullptr, false);
}

TEST_F(MainWindowTest, ClosingAsksTheFunctionsAndKeepsTheAnswer)
{
    LoggingFunction *f = add(QStringLiteral("f"), 0);
    {
        QZOVEditorMainWindow window(&editor);
        window.resize(321, 123);
        EXPECT_TRUE(close(window));
        EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/mainwindow/geometry")));
        EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/mainwindow/state")));
    }

    struct Case {
        int stored;
        int answer;
        bool accepted;
        bool asked;
    };
    // The second row shows that a stored answer wins: the function would now say 0x10000, which
    // refuses in the last row, but 0x8000 is stored and the window closes unasked. With 0 stored
    // the function is asked and its answer decides.
    const Case cases[] = {
        {0x10000, 0, false, false}, // a stored No refuses without asking
        {0x8000, 0x10000, true, false},
        {0, 0x4000, true, true},
        {0, 0x10000, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        QZOVEditorMainWindow window(&editor);
        f->answer = c.stored;
        window.queryClose(0);
        EXPECT_EQ(window.queryResult(), c.stored);
        // Changed only after queryClose has stored the first answer, so a result that follows the
        // new one gives away a second question.
        f->answer = c.answer;
        log.lines.clear();
        EXPECT_EQ(close(window), c.accepted);
        EXPECT_EQ(!log.lines.filter(QStringLiteral("query")).isEmpty(), c.asked);
        if (!c.accepted) {
            // Refused: the next attempt asks again.
            EXPECT_EQ(window.queryResult(), 0);
            f->answer = 0;
            EXPECT_TRUE(close(window));
        }
    }

    // Without an editor a window answers 0 and closes.
    QZOVEditorMainWindow lonely;
    EXPECT_EQ(lonely.queryClose(0), 0);
    EXPECT_TRUE(close(lonely));
}

TEST_F(MainWindowTest, SettingsOfTheWrongTypeLeaveTheWindowAlone)
{
    QZOVSettings::setValue(QStringLiteral("/mainwindow/geometry"), 42);
    QZOVSettings::setValue(QStringLiteral("/mainwindow/state"), QStringLiteral("not a state"));
    QZOVEditorMainWindow window(&editor);
    // Resized after construction, so the size checked below can only change through readSettings.
    window.resize(300, 200);
    window.readSettings();
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(window.settingsKey(), QStringLiteral("/mainwindow"));
    EXPECT_EQ(window.mainWindowName(), QStringLiteral("Main Window"));
}

TEST_F(MainWindowTest, TheMenuSetupLeadsTheMenuBar)
{
    editor.addFunction(new QZOVFuncMenuSetup);
    auto *late = add(QStringLiteral("late"), 0);
    // Asks for Tools before Edit, yet Tools ends up last. The menu setup was added first and so
    // installs first, and the later request for Edit finds the menu already in the bar. The remove
    // flag is passed on so that the same code takes the entries out again.
    late->onInstall = [late](QWidget *window, bool remove) {
        late->menu(window, {QStringLiteral("&Tools")}, remove);
        late->menu(window, {QStringLiteral("&Edit"), QStringLiteral("Mode")}, remove);
    };
    QZOVEditorMainWindow window(&editor);
    QStringList titles;
    for (QAction *a : window.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Tools"}));
}

TEST_F(MainWindowTest, TheSceneOfTheCentralView)
{
    QZOVGraphicsEditorMainWindow window;
    EXPECT_EQ(window.editorScene(), nullptr);
    // A central widget that is not an editor view yields no scene, just like having none. The
    // window owns this widget and deletes it when the view replaces it.
    window.setCentralWidget(new QWidget);
    EXPECT_EQ(window.editorScene(), nullptr);
    QZOVGraphicsEditorScene scene;
    window.setCentralWidget(new QZOVGraphicsEditorView(&scene));
    window.setEditor(scene.editor());
    EXPECT_EQ(window.editorScene(), &scene);
    EXPECT_EQ(window.focusPolicy(), Qt::StrongFocus);
    // The scene is declared after the window and dies first, so the window has to let go of the
    // scene's editor while it still exists.
    window.setEditor(nullptr);
}
