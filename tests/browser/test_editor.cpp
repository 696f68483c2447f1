/*
 * Checks how an editor builds, places, names and reports the widget for a node, mostly through a
 * small test editor on a file whose nodes are made by hand. Setting an edit type leads to
 * makeWidget(), which keeps, replaces or drops the widget, and the tests then look at the signals,
 * the parent, the title and the scroll values that result. The current editor is shared by all
 * editors, so focus tests depend on editors giving it up when they are destroyed. The last test
 * sets up its own application object and settings directory instead of using the fixture.
 */
#include "appfixture.h"
#include "nodefixtures.h"
#include "qzovffeditor.h"
#include "qzovfffile.h"
#include "qzovffotf.h"
#include "qzovfftableeditor.h"
#include "qzovfftreeeditor.h"
#include "realfonts.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// An editor whose widget kind names a plain widget; kind 0 or an unresolved
// path leaves it without one. It records the scroll values it is given.
class KindEditor : public QZOVffEditor
{
public:
    using QZOVffEditor::QZOVffEditor;
    void makeWidget() override
    {
        // Counted before anything is decided, so calls that keep or drop the widget are included.
        ++builds;
        // The change is bracketed by beginMakeWidget() and endMakeWidget(), so deleting the old
        // widget and setting the new one is reported as a single change.
        beginMakeWidget();
        const QString kind = QString::number(widgetKind());
        if (widgetKind() == 0 || !node()) {
            // The object name records the kind a widget was built for. A rebuild for kind 2 keeps
            // a widget named "2", while kind 3 finds the name different and replaces it.
            deleteWidget();
        } else if (!widget() || widget()->objectName() != kind) {
            deleteWidget();
            auto *w = new QWidget;
            w->setObjectName(kind);
            attachWidget(parentWidget(), w);
            setWidget(w);
        }
        endMakeWidget();
    }
    // The two values differ so that mixed up directions would be noticed.
    int getScrollValue(Qt::Orientation o) override { return o == Qt::Horizontal ? 11 : 22; }
    void setScrollValue(Qt::Orientation o, int v) override { scrolls.append({o, v}); }
    void setFocus() override
    {
        // Counts the call and still passes it on, because the base version is what makes this
        // editor the current one.
        ++focusCalls;
        QZOVffEditor::setFocus();
    }
    int builds = 0;
    int focusCalls = 0;
    QList<QPair<Qt::Orientation, int>> scrolls;
};

// A file whose tree the test builds by hand.
class HandFile : public QZOVffFile
{
public:
    // The default access of 3 gives a title without a suffix; the title test passes 1 to get
    // "(read only)".
    explicit HandFile(const QString &path = QStringLiteral("/fonts/hand.otf"), int access = 3)
        : QZOVffFile(path, access)
    {
        setLoaded(true);
    }
};

struct EditorBase : WidgetTest {
    void SetUp() override
    {
        WidgetTest::SetUp();
        file = std::make_unique<HandFile>();
        // The node hangs below the file and is found as "/node". TearDown frees just the file, so
        // this pointer must not be used after that.
        node = new QZOVffNode(file.get(), "node");
    }
    void TearDown() override
    {
        file.reset();
        WidgetTest::TearDown();
    }
    std::unique_ptr<HandFile> file;
    QZOVffNode *node = nullptr;
};

} // namespace

TEST_F(EditorBase, ANewEditorHasNoWidgetAndResolvesItsPath)
{
    KindEditor editor(file.get(), "/node", nullptr, "probe");
    EXPECT_EQ(editor.objectName(), QStringLiteral("probe"));
    EXPECT_EQ(editor.widget(), nullptr);
    EXPECT_EQ(editor.editType(), 0);
    EXPECT_EQ(editor.node(), node);
    EXPECT_EQ(editor.fileNode(), file.get());
    EXPECT_EQ(editor.editTitle(), QString());
    EXPECT_FALSE(editor.hasFocus());
    EXPECT_EQ(editor.selection(), QZOVffSelection("/node", -1, -1));

    // A path that leads nowhere and a missing file both give a null node.
    KindEditor lost(file.get(), "/gone");
    EXPECT_EQ(lost.node(), nullptr);
    KindEditor none(nullptr, "/node");
    EXPECT_EQ(none.node(), nullptr);
}

TEST_F(EditorBase, WidgetIsBuiltOnlyForANewTypeAndReportedOnlyWhenItChanges)
{
    QWidget host;
    KindEditor editor(file.get(), "/node");
    QSignalSpy changed(&editor, &QZOVffEditor::widgetChanged);
    // Setting the parent first builds nothing; the widget comes with the edit type. The host has
    // no layout of its own, so the one examined below was made while placing the widget.
    editor.setParentWidget(&host, 0);
    editor.setEditType(EditType(2));
    ASSERT_NE(editor.widget(), nullptr);
    EXPECT_EQ(editor.widget()->parentWidget(), &host);
    EXPECT_EQ(host.layout()->indexOf(editor.widget()), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QWidget *>(), editor.widget());

    // The same type again builds nothing.
    editor.setEditType(EditType(2));
    EXPECT_EQ(editor.builds, 1);
    // A rebuild that keeps the widget reports nothing.
    QWidget *kept = editor.widget();
    editor.makeWidget();
    EXPECT_EQ(editor.widget(), kept);
    EXPECT_EQ(changed.size(), 1);

    // Another kind replaces it.
    editor.setEditType(EditType(3));
    EXPECT_EQ(editor.widget()->objectName(), QStringLiteral("3"));
    // The second signal is the only one for the replacement: removing the old widget does not
    // report a null in between. The layout count of 1 shows that the old widget has left the host.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(host.layout()->count(), 1);

    // Ending without widget after having one reports a null widget.
    editor.setEditType(EditNone);
    EXPECT_EQ(editor.widget(), nullptr);
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.at(2).at(0).value<QWidget *>(), nullptr);
    // Going from no widget to no widget is not a change, so the count stays at 3.
    editor.makeWidget();
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(EditorBase, VisibilityIsKeptAcrossRebuilds)
{
    QWidget host;
    host.show();
    KindEditor editor(file.get(), "/node");
    editor.setParentWidget(&host, 0);
    editor.setEditType(EditType(2));
    // A new widget starts hidden even though its host is shown. The wish to be visible is kept by
    // the editor, which applies it to each replacement.
    EXPECT_FALSE(editor.widget()->isVisible());
    editor.show();
    EXPECT_TRUE(editor.widget()->isVisible());
    editor.setEditType(EditType(3));
    EXPECT_TRUE(editor.widget()->isVisible());
    editor.hide();
    // The type changes while the editor is hidden, so the new widget must come up hidden as well.
    editor.setEditType(EditType(2));
    EXPECT_FALSE(editor.widget()->isVisible());
}

TEST_F(EditorBase, TitleNamesFileAndPathAndIsSignalledOnlyWhenItChanges)
{
    KindEditor editor(file.get(), "/node");
    QSignalSpy titles(&editor, &QZOVffEditor::editTitleChanged);
    // Without widget there is nothing to carry a title.
    editor.setEditTitle(QStringLiteral("x"));
    EXPECT_EQ(titles.size(), 0);
    editor.setEditType(EditType(2));
    // Building the widget sets the title by itself: the file's path followed directly by the
    // node's path.
    EXPECT_EQ(editor.editTitle(), QStringLiteral("/fonts/hand.otf/node"));
    ASSERT_EQ(titles.size(), 1);
    editor.setEditTitle(editor.editTitle());
    EXPECT_EQ(titles.size(), 1);

    HandFile readOnly(QStringLiteral("/fonts/ro.otf"), 1);
    // The node is not kept in a variable because it belongs to the file, which must outlive the
    // editor made below.
    new QZOVffNode(&readOnly, "node");
    KindEditor ro(&readOnly, "/node");
    ro.setEditType(EditType(2));
    EXPECT_EQ(ro.editTitle(), QStringLiteral("/fonts/ro.otf(read only)/node"));

    KindEditor orphan(nullptr, "/node");
    // Type 2 would normally give a widget, but without a node makeWidget() takes the deleting
    // branch. Asking for a title afterwards must cope with that and leave it empty.
    orphan.setEditType(EditType(2));
    EXPECT_EQ(orphan.widget(), nullptr);
    orphan.updateEditTitle();
    EXPECT_EQ(orphan.editTitle(), QString());
}

TEST_F(EditorBase, ParentModesPlaceTheWidget)
{
    struct Case {
        const char *name;
        bool mainWindow;
        int mode;
        bool inCentralLayout;
        bool inHostLayout;
    };
    // The mode matters for a main window: 1 puts the widget into the central widget's layout, 2
    // into neither layout. For a plain parent the modes 0 to 2 all end in the host's own layout.
    const Case cases[] = {
        {"plain parent, mode 0", false, 0, false, true},
        {"plain parent, mode 1", false, 1, false, true},
        {"plain parent, mode 2", false, 2, false, true},
        {"main window, mode 1", true, 1, true, false},
        {"main window, mode 2", true, 2, false, false},
    };
    for (const Case &c : cases) {
        QMainWindow window;
        auto *central = new QWidget;
        new QVBoxLayout(central);
        window.setCentralWidget(central);
        QWidget plain;
        QWidget *host = c.mainWindow ? static_cast<QWidget *>(&window) : &plain;
        // Declared after both possible hosts, so the editor is destroyed before them.
        KindEditor editor(file.get(), "/node");
        editor.setEditType(EditType(2));
        // Taken before the parent is set, so the checks also show that the existing widget is
        // moved and not rebuilt.
        QWidget *w = editor.widget();
        editor.setParentWidget(host, c.mode);
        EXPECT_EQ(central->layout()->indexOf(w) >= 0, c.inCentralLayout) << c.name;
        // The plain host has no layout until the editor gives it one, so the pointer is tested
        // before use.
        EXPECT_EQ(host->layout() && host->layout()->indexOf(w) >= 0, c.inHostLayout) << c.name;
        // The editor's parent is where the widget actually is.
        EXPECT_EQ(editor.parentWidget(), w->parentWidget()) << c.name;
    }

    // Without widget the parent is taken as given.
    QWidget host;
    KindEditor bare(file.get(), "/node");
    bare.setParentWidget(&host, 2);
    EXPECT_EQ(bare.parentWidget(), &host);
}

TEST_F(EditorBase, DestroyedParentAndWidgetAreForgotten)
{
    // Allocated on the heap so that it can be destroyed while the editor lives on.
    auto *host = new QWidget;
    KindEditor editor(file.get(), "/node");
    editor.setParentWidget(host, 0);
    editor.setEditType(EditType(2));
    ASSERT_NE(editor.widget(), nullptr);
    // Qt deletes the widget along with its parent, so one deletion must clear two pointers in the
    // editor. Keeping either would leave it dangling for the next build.
    delete host;
    EXPECT_EQ(editor.parentWidget(), nullptr);
    EXPECT_EQ(editor.widget(), nullptr);
    // Building again works without host.
    editor.setEditType(EditType(3));
    ASSERT_NE(editor.widget(), nullptr);
    EXPECT_EQ(editor.widget()->parentWidget(), nullptr);
}

TEST_F(EditorBase, GeometryGoesToTheParentElseTheWidget)
{
    KindEditor editor(file.get(), "/node");
    editor.setGeometry(QRect(1, 2, 30, 40)); // nothing to move: nothing happens
    editor.setEditType(EditType(2));
    editor.setGeometry(QRect(5, 6, 70, 80));
    EXPECT_EQ(editor.widget()->geometry(), QRect(5, 6, 70, 80));

    QWidget host;
    host.setGeometry(0, 0, 200, 200);
    editor.setParentWidget(&host, 0);
    const QRect before = editor.widget()->geometry();
    // With a parent set, the rectangle moves the host and the widget keeps the geometry it had.
    editor.setGeometry(QRect(10, 20, 300, 310));
    EXPECT_EQ(host.geometry(), QRect(10, 20, 300, 310));
    EXPECT_EQ(editor.widget()->geometry(), before);
}

TEST_F(EditorBase, EditStateRestoresScrollingOnlyForTheSameTypeAndPath)
{
    new QZOVffNode(file.get(), "other");
    KindEditor source(file.get(), "/node");
    source.setEditType(EditType(2));
    // The focus is reported by hand here, so the saved state says focused without a shown window.
    source.updateFocus(true);
    QZOVffEditState state;
    source.saveEditState(state);
    EXPECT_TRUE(state.valid);
    EXPECT_TRUE(state.focused);
    EXPECT_EQ(state.editType, 2);
    EXPECT_EQ(state.nodePath, QByteArray("/node"));
    EXPECT_EQ(state.horizontal, 11);
    EXPECT_EQ(state.vertical, 22);

    struct Case {
        const char *name;
        const char *path;
        int type;
        bool valid;
        int focusCalls;
        int scrolls;
    };
    // A valid record gives the focus back whatever the type or path, but scrolling needs both to
    // match. For "other type" the record holds 2 and the target 3, so there is one focus call and
    // no scroll call. An invalid record does nothing.
    const Case cases[] = {
        {"same type and path", "/node", 2, true, 1, 2},
        {"other type", "/node", 3, true, 1, 0},
        {"other path", "/other", 2, true, 1, 0},
        {"invalid record", "/node", 2, false, 0, 0},
    };
    for (const Case &c : cases) {
        KindEditor target(file.get(), c.path);
        target.setEditType(EditType(c.type));
        QZOVffEditState s = state;
        s.valid = c.valid;
        target.restoreEditState(s);
        EXPECT_EQ(target.focusCalls, c.focusCalls) << c.name;
        // Stops the test on a wrong count, because the entries are read by index below.
        ASSERT_EQ(target.scrolls.size(), c.scrolls) << c.name;
        if (c.scrolls) {
            // The order counts too: horizontal is restored before vertical.
            EXPECT_EQ(target.scrolls[0], qMakePair(Qt::Horizontal, 11));
            EXPECT_EQ(target.scrolls[1], qMakePair(Qt::Vertical, 22));
        }
    }
}

TEST_F(EditorBase, CurrentEditorFollowsFocusReportsAndDestruction)
{
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto first = std::make_unique<KindEditor>(file.get(), "/node");
    KindEditor second(file.get(), "/node");
    EXPECT_EQ(QZOVffEditor::currentEditor(), nullptr);
    // Reporting a loss of focus must not make an editor current.
    first->updateFocus(false);
    EXPECT_EQ(QZOVffEditor::currentEditor(), nullptr);
    first->updateFocus(true);
    EXPECT_EQ(QZOVffEditor::currentEditor(), first.get());
    EXPECT_TRUE(first->hasFocus());
    second.setFocus();
    EXPECT_EQ(QZOVffEditor::currentEditor(), &second);
    // Clearing another editor's focus leaves the current one.
    first->clearFocus();
    EXPECT_EQ(QZOVffEditor::currentEditor(), &second);
    second.clearFocus();
    EXPECT_EQ(QZOVffEditor::currentEditor(), nullptr);

    first->updateFocus(true);
    // The destructor has to withdraw the editor as the current one, or later callers would get a
    // pointer to a deleted object.
    first.reset();
    EXPECT_EQ(QZOVffEditor::currentEditor(), nullptr);
}

TEST_F(EditorBase, BaseCommandsSayWhatTheyCannotDo)
{
    KindEditor editor(file.get(), "/node");
    EXPECT_FALSE(editor.isFontDisplayType());
    EXPECT_FALSE(editor.hasFontDisplay());
    // Types 4 to 6 count as font displays by their number alone, with no look at the widget.
    for (int type : {4, 5, 6}) {
        KindEditor display(file.get(), "/node");
        display.setEditType(EditType(type));
        EXPECT_TRUE(display.isFontDisplayType()) << type;
    }
    StdoutCapture out;
    // Import, export and print each write one error line with the node's path. The five calls
    // after them must stay silent, since the captured text is compared as a whole.
    editor.importFile();
    editor.exportFile();
    editor.print();
    editor.copy();
    editor.cut();
    editor.paste();
    editor.create();
    editor.fixup(5);
    EXPECT_EQ(out.take(), "[ERROR] Don't know how to import file to node \"/node\".\n"
                          "[ERROR] Don't know how to export node \"/node\" to file.\n"
                          "[ERROR] Don't know how to print node \"/node\".\n");
    EXPECT_EQ(editor.getScrollValue(Qt::Vertical), 22);
    QZOVffEditor plain(file.get(), "/node");
    // The base class answers -1 for a scroll value; the 22 above comes from the override in the
    // test editor.
    EXPECT_EQ(plain.getScrollValue(Qt::Vertical), -1);
}

TEST_F(EditorBase, TableEditorPicksTheWidgetByNodeKindAndDropsItWhenThePathIsGone)
{
    // Takes up whatever is printed while the font and its editors are made. It is emptied before
    // the second capture starts, so that one sees the output of the lost path alone.
    StdoutCapture quiet;
    QZOVffOTF font(QString::fromLatin1(kLiberationMono), 1);
    struct Case {
        const char *path;
        const char *widgetClass;
    };
    const Case cases[] = {
        {"/", "QZOVffEditorTreeWidget"},
        {"/OTF/TDEntry", "QZOVffEditorListTable"},
        {"/OTF/head/Struct", "QZOVffEditorStructTable"},
        {"/OTF", "QZOVffEditorStructTable"},
    };
    for (const Case &c : cases) {
        QZOVffTableEditor editor(&font, c.path);
        editor.setEditType(EditTable);
        ASSERT_NE(editor.widget(), nullptr) << c.path;
        EXPECT_STREQ(editor.widget()->metaObject()->className(), c.widgetClass);
        // The widget kind is 1 for each of these nodes although the classes differ, so the class
        // must come from the node and not from the kind.
        EXPECT_EQ(editor.widgetKind(), 1);
    }
    quiet.take();

    // A path that no longer resolves leaves no widget and says nothing.
    QZOVffTableEditor lost(&font, "/OTF/none");
    StdoutCapture out;
    lost.setEditType(EditTable);
    EXPECT_EQ(lost.widget(), nullptr);
    EXPECT_EQ(out.take(), "");

    // Types 5 and 6 show the table editor's widget.
    QZOVffTableEditor family(&font, "/OTF/head/Struct");
    family.setEditType(EditType(5));
    EXPECT_NE(qobject_cast<QZOVffEditorStructTable *>(family.widget()), nullptr);
}

TEST_F(EditorBase, WidgetInterfaceReportsThroughItsObject)
{
    KindEditor editor(file.get(), "/node");
    QList<QByteArray> selected, taken;
    QList<bool> focus;
    QObject::connect(&editor, &QZOVffEditorInterface::selectNode, &editor,
                     [&](QZOVffFile *, const char *p) { selected.append(p); });
    QObject::connect(&editor, &QZOVffEditorInterface::takeNode, &editor,
                     [&](QZOVffFile *, const char *p) { taken.append(p); });
    QObject::connect(&editor, &QZOVffEditorInterface::focusChanged, &editor, [&](bool in) { focus.append(in); });
    // One interface reports through the editor, the other has no object to report through. Its
    // "/x" must vanish without harm, which the one-entry lists below confirm.
    QZOVffWidgetInterface reporting(&editor), silent;
    reporting.reportSelectNode(file.get(), "/node");
    reporting.reportTakeNode(file.get(), "/other");
    reporting.reportFocusChanged(true);
    silent.reportSelectNode(file.get(), "/x");
    EXPECT_EQ(selected, QList<QByteArray>{"/node"});
    EXPECT_EQ(taken, QList<QByteArray>{"/other"});
    EXPECT_EQ(focus, QList<bool>{true});
}

#include "qzovffbrowserapplication.h"
#include "qzovsettings.h"

namespace {

class DisplayApp : public QZOVffBrowserApplication
{
public:
    using QZOVffBrowserApplication::QZOVffBrowserApplication;
    // The test editor names its widget after the kind, so "4" is the widget built for
    // EditFontDisplay. A null widget is answered with false.
    bool isFontDisplay(QWidget *w) override { return w && w->objectName() == QStringLiteral("4"); }
};

} // namespace

TEST(EditorApplication, TheBrowserApplicationSaysWhichWidgetIsAFontDisplay)
{
    QTemporaryDir settings;
    // Settings already open would keep their old location, because setPath() does not affect
    // existing QSettings objects. They are released first so that the application opens them in
    // the temporary directory.
    QZOVSettings::release();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // The application keeps references to argc and argv, so both are declared outside the block
    // and outlive it.
    int argc = 1;
    char arg0[] = "pivra";
    char *argv[] = {arg0, nullptr};
    {
        // Locals are destroyed in reverse order, so the editor and its widget go first, then the
        // file and last the application, which widgets need while they exist.
        DisplayApp app(argc, argv);
        HandFile file;
        new QZOVffNode(&file, "node");
        KindEditor editor(&file, "/node");
        editor.setEditType(EditFontDisplay);
        EXPECT_TRUE(editor.hasFontDisplay());
        editor.setEditType(EditNodeWidget);
        EXPECT_FALSE(editor.hasFontDisplay());
        // Taking the focus runs the application's action update.
        editor.updateFocus(true);
        EXPECT_EQ(QZOVffEditor::currentEditor(), &editor);
    }
    // Released once more after the application is gone, so that no later test goes on using
    // settings in a directory about to be removed.
    QZOVSettings::release();
}
