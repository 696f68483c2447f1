/*
 * Checks the commands of the node widget, the selection they act on and the windows they open. The
 * fixture shows "/Pairs" of a small file made in memory; tests select items, trigger an action and
 * then look at the keys, the clipboard, the selection or the new top-level windows. The actions
 * and the selection belong to the outermost widget, and nested widgets pass on to it. Changes to
 * the file come back to the widgets, which adjust their height, squeeze-ins and selection.
 */
#include "clipfixtures.h"
#include "cellfixtures.h"
#include "qzovclipboard.h"
#include "qzovffdumper.h"
#include "qzovffnodewindow.h"
#include "qzovffwidget.h"
#include "qzovffxnode.h"
#include "qzovsqueezetree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <vector>

namespace {

// Separators become "-", so one comparison covers the order and the grouping of a menu.
QStringList actionTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// The order of topLevelWidgets() is not defined, so callers must not rely on positions when more
// than one window is open.
template <class T> QList<T *> topLevels()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w))
            out << t;
    return out;
}

struct NodeWidgetApp : ClipApp {
    std::unique_ptr<PairFile> file;
    std::unique_ptr<QZOVffWidget> widget;

    void SetUp() override
    {
        ClipApp::SetUp();
        // The keys of "/Pairs" are unsorted, so sorting has a visible effect.
        file = std::make_unique<PairFile>(QStringLiteral("/fonts/pairs.otf"), std::initializer_list<int>{5, 3, 9, 1},
                                          std::initializer_list<int>{7});
        widget = std::make_unique<QZOVffWidget>();
        widget->resize(600, 400);
        widget->show();
        show("/Pairs");
    }
    void TearDown() override
    {
        // Windows opened by a test show nodes of the file and have to go before it. Only the two
        // kinds the commands open are deleted; other top-level widgets stay untouched.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != widget.get() && (qobject_cast<QZOVffMainWindow *>(w) || qobject_cast<QZOVffDumper *>(w)))
                delete w;
        widget.reset();
        file.reset();
        ClipApp::TearDown();
    }
    void show(const char *path, QZOVffSqueezeInTree *tree = nullptr)
    {
        widget->setNode(QZOVffXNode(file->findNode(path)), 0, tree, nullptr);
    }
    // Cut, Copy, Paste, Grow, Sort, Fixup, Up, Dump.
    std::vector<bool> states() const
    {
        std::vector<bool> out;
        // An action that does not exist counts as disabled.
        for (QAction *a : {widget->cutAction(), widget->copyAction(), widget->pasteAction(), widget->growAction(),
                           widget->sortAction(), widget->fixupAction(), widget->upAction(), widget->dumpAction()})
            out.push_back(a && a->isEnabled());
        return out;
    }
    QZOVffSelection sel() const { return *widget->selection(); }
};

} // namespace

TEST_F(NodeWidgetApp, TheRootMakesTheCommandsAndTheContextMenu)
{
    EXPECT_EQ(actionTexts(widget->contextMenu()),
              (QStringList{"C&ut", "Co&py", "Pas&te", "&Grow", "Sort", "Fixup", "-", "Up", "Dump"}));
    QMenu edit, view;
    widget->addEditActions(&edit);
    widget->addViewActions(&view);
    EXPECT_EQ(actionTexts(&edit), (QStringList{"C&ut", "Co&py", "Pas&te", "&Grow", "-", "Sort", "Fixup"}));
    EXPECT_EQ(actionTexts(&view), (QStringList{"Up", "Dump"}));
    EXPECT_EQ(widget->cutAction()->shortcuts(), QZOVShortcutObject::instance()->shortcutTable().entry(5));
    EXPECT_EQ(widget->growAction()->shortcuts(), QZOVShortcutObject::instance()->shortcutTable().entry(9));

    // A nested widget hands everything to the root.
    QZOVffSqueezeInTree tree(nullptr, "/");
    new QZOVffSqueezeInTree(&tree, "Pairs");
    show("/", &tree);
    auto *inner = widget->findChildren<QZOVffWidget *>(Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(inner, nullptr);
    // There is one menu and one set of actions, the same objects at every level, so enabling them
    // in one place is enough.
    EXPECT_EQ(inner->contextMenu(), widget->contextMenu());
    EXPECT_EQ(inner->cutAction(), widget->cutAction());
    // The spy sits on the outer widget, so it proves that a selection made in the nested one
    // arrives there.
    QSignalSpy changed(widget.get(), &QZOVffWidget::selectionChanged);
    inner->selectItems("/Pairs", 1, 1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(sel(), QZOVffSelection("/Pairs", 1, 1));
}

TEST_F(NodeWidgetApp, CommandsAreEnabledWhereTheyApply)
{
    struct Case {
        const char *name;
        QZOVffSelection selection;
        bool copyFirst;
        std::vector<bool> expected; // Cut, Copy, Paste, Grow, Sort, Fixup, Up, Dump
    };
    // Sort, Fixup, Up and Dump work on the shown node when nothing is selected, so they stay
    // enabled. The second and last cases both select items and differ in Paste because only the
    // last has something on the clipboard.
    const Case cases[] = {
        {"nothing selected", QZOVffSelection(), false, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"a range of items", QZOVffSelection("/Pairs", 1, 2), false, {1, 1, 0, 1, 1, 1, 1, 1}},
        {"a path that names nothing", QZOVffSelection("/Nowhere"), false, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"items over a clipboard of items", QZOVffSelection("/Pairs", 0, 0), true, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        // The clipboard belongs to the application and would otherwise carry a copy from one case
        // into the next.
        app->currentClipboard().clear();
        if (c.copyFirst) {
            widget->setSelection(QZOVffSelection("/Pairs", 2, 3));
            widget->copyAction()->trigger();
        }
        widget->setSelection(c.selection);
        EXPECT_EQ(states(), c.expected) << c.name;
    }

    // The shown file itself has no parent to go up to.
    show("/");
    // Only the shown node matters here, not the selection.
    EXPECT_FALSE(widget->upAction()->isEnabled());
}

TEST_F(NodeWidgetApp, CutCopyPasteGrowSortAndFixupChangeTheNodes)
{
    widget->selectItems("/Pairs", 1, 2);
    widget->copyAction()->trigger();
    EXPECT_FALSE(app->currentClipboard().isEmpty());
    EXPECT_EQ(keys(file->pairsTable), (std::vector<int>{5, 3, 9, 1})) << "copy changes nothing";
    EXPECT_FALSE(file->isChanged());

    widget->selectItems("/Pairs", 0, 0);
    widget->cutAction()->trigger();
    // Item 0 held key 5, so 3, 9, 1 remain and the 5 is on the clipboard.
    EXPECT_EQ(keys(file->pairsTable), (std::vector<int>{3, 9, 1}));
    EXPECT_TRUE(file->isChanged());
    EXPECT_EQ(app->currentClipboardIndex(), 1) << "the cut went into a fresh entry of the ring";

    widget->selectItems("/Pairs", 2, 2);
    widget->pasteAction()->trigger();
    // Item 2 held key 1; the pasted 5 takes its place, so the number of items stays at three.
    EXPECT_EQ(keys(file->pairsTable), (std::vector<int>{3, 9, 5})) << "the cut item replaced the selected one";

    const size_t before = keys(file->pairsTable).size();
    widget->selectItems("/Pairs", 0, 0);
    widget->growAction()->trigger();
    EXPECT_EQ(keys(file->pairsTable).size(), before + 1);

    // Without item numbers the selection is the list itself, and the sort covers all of it.
    widget->selectItems("/Pairs", -1, -1);
    widget->sortAction()->trigger();
    const std::vector<int> sorted = keys(file->pairsTable);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));

    // The root is never sorted or fixed up.
    logText();
    widget->selectItems("/", -1, -1);
    widget->fixupAction()->trigger();
    widget->sortAction()->trigger();
    // The call to logText() before these commands discards what the earlier steps logged, so
    // anything found here would come from the two commands.
    EXPECT_EQ(logText(), "");
}

TEST_F(NodeWidgetApp, ACutThatCannotCopyRemovesNothing)
{
    // Removing stays allowed but copying does not. A cut needs both, as it would otherwise lose
    // the items.
    file->pairs->setEditFlags(QZOVffList::EditRemove);
    widget->selectItems("/Pairs", 0, 1);
    EXPECT_FALSE(widget->cutAction()->isEnabled());
    // Called directly because a disabled action does not trigger; the method has to refuse by
    // itself.
    widget->editCut();
    EXPECT_EQ(keys(file->pairsTable), (std::vector<int>{5, 3, 9, 1}));
}

TEST_F(NodeWidgetApp, ClicksSelectAndDeselectItems)
{
    struct Case {
        const char *name;
        QZOVffSelection before;
        const char *path;
        bool extend, force, keep;
        QZOVffSelection after;
    };
    const QZOVffSelection none;
    // The path may name an item or a field in it: "/Pairs#3/b" counts as item 3, so Shift from
    // item 1 gives 1 to 3. Without keep, a click inside a range does not preserve it; with keep, a
    // range that contains the item is left alone, as with item 2 in 1 to 3.
    const Case cases[] = {
        {"a click selects the item", none, "/Pairs#2/a", false, false, false, QZOVffSelection("/Pairs", 2, 2)},
        {"the only selected item again clears", QZOVffSelection("/Pairs", 2, 2), "/Pairs#2/a", false, false, false,
         none},
        {"... unless kept", QZOVffSelection("/Pairs", 2, 2), "/Pairs#2/a", false, true, true,
         QZOVffSelection("/Pairs", 2, 2)},
        {"shift extends the range", QZOVffSelection("/Pairs", 1, 1), "/Pairs#3/b", true, false, false,
         QZOVffSelection("/Pairs", 1, 3)},
        {"another item replaces the range", QZOVffSelection("/Pairs", 1, 3), "/Pairs#0", false, false, false,
         QZOVffSelection("/Pairs", 0, 0)},
        {"a focused field inside the range keeps it", QZOVffSelection("/Pairs", 1, 3), "/Pairs#2/a", false, false,
         true, QZOVffSelection("/Pairs", 1, 3)},
        {"shift without a range changes nothing", none, "/Pairs#2/a", true, false, false, none},
    };
    for (const Case &c : cases) {
        // Every case starts from its own selection, so the cases do not depend on their order.
        widget->setSelection(c.before);
        widget->updateSelection(c.path, c.extend, c.force, c.keep);
        EXPECT_EQ(sel(), c.after) << c.name;
    }

    // In a record a click selects the child and a second one deselects it.
    show("/");
    widget->setSelection(none);
    widget->updateSelection("/Other", false, false, false);
    EXPECT_EQ(sel(), QZOVffSelection("/Other"));
    // The same call as before, now on a selected child, so it has to clear the selection.
    widget->updateSelection("/Other", false, false, false);
    EXPECT_EQ(sel(), none);
}

TEST_F(NodeWidgetApp, AChangeInsideASqueezedInPartDropsItsSqueezeInsAndMovesTheSelection)
{
    QZOVffSqueezeInTree tree(nullptr, "/");
    new QZOVffSqueezeInTree(&tree, "Pairs");
    new QZOVffSqueezeInTree(&tree, "Other");
    show("/", &tree);
    ASSERT_EQ(widget->widgetsInUse(QZOVffWidget::NestedKind), 2);
    const int tall = widget->contentHeight();
    widget->selectItems("/Pairs", 1, 2);

    // Removing items changes the list: the widgets showing it follow at once.
    widget->cutAction()->trigger();
    // The numbers 1 and 2 no longer name the removed items, so the selection falls back to the
    // list.
    EXPECT_EQ(sel(), QZOVffSelection("/Pairs"));
    // Two items were cut, so the nested table and with it the whole content lose two rows.
    EXPECT_EQ(widget->contentHeight(), tall - 2 * widget->rowHeight());
    EXPECT_EQ(tree.childTrees().size(), 2) << "the squeeze-ins above the change stay";

    // A change of the shown node itself drops every squeeze-in.
    file->setChanged("/");
    // setChanged("/") names the shown node itself, so what is squeezed in below it can no longer
    // be relied on.
    EXPECT_TRUE(tree.childTrees().isEmpty());
    EXPECT_EQ(widget->widgetsInUse(QZOVffWidget::NestedKind), 0);
    EXPECT_EQ(sel(), QZOVffSelection("/"));
}

TEST_F(NodeWidgetApp, OpeningTheShownNodeKeepsItsSqueezeInsAndSelection)
{
    QZOVffSqueezeInTree tree(nullptr, "/");
    new QZOVffSqueezeInTree(&tree, "Pairs");
    show("/", &tree);
    widget->selectItems("/Pairs", 1, 2);
    widget->openNewFFWindow(widget->currentXNode());
    QList<QZOVffMainWindow *> windows = topLevels<QZOVffMainWindow>();
    ASSERT_EQ(windows.size(), 1);
    QZOVffMainWindow *same = windows[0];
    EXPECT_TRUE(same->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(same->testAttribute(Qt::WA_QuitOnClose));
    QZOVffWidget *inside = same->nodeWidget();
    ASSERT_NE(inside->squeezeTree(), nullptr);
    // The window outlives this test's local tree, so it needs one of its own.
    EXPECT_NE(inside->squeezeTree(), &tree) << "a copy, not the shown tree";
    EXPECT_EQ(inside->squeezeTree()->childTrees().size(), 1);
    EXPECT_EQ(*inside->selection(), QZOVffSelection("/Pairs", 1, 2));
    EXPECT_EQ(same->geometry().topLeft(), widget->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(actionTexts(same->editMenu()), (QStringList{"C&ut", "Co&py", "Pas&te", "&Grow", "-", "Sort", "Fixup"}));
    EXPECT_EQ(actionTexts(same->viewMenu()), (QStringList{"Up", "Dump"}));

    // Up opens the parent in a window of two thirds of the desktop.
    show("/Pairs");
    widget->upAction()->trigger();
    windows = topLevels<QZOVffMainWindow>();
    ASSERT_EQ(windows.size(), 2);
    // The list has no fixed order, so the new window is the one that is not the first.
    QZOVffMainWindow *up = windows[0] == same ? windows[1] : windows[0];
    EXPECT_STREQ(up->nodeWidget()->currentXNode().path(), "/");
    const QRect desk = widget->screen()->availableGeometry();
    // Multiplied before dividing, as the integers would lose more the other way round: a desktop
    // of 1920 by 1080 gives 1280 by 720.
    EXPECT_EQ(up->geometry().size(), QSize(2 * desk.width() / 3, 2 * desk.height() / 3));

    // Closing the file closes the windows on it.
    delete up;
    file.reset();
    // The node widget goes first, then the window it closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(topLevels<QZOVffMainWindow>().isEmpty());
    // The fixture's own widget is closed as well, but its unique_ptr still owns it, so it is
    // hidden and not deleted.
    EXPECT_FALSE(widget->isVisible());
}

TEST_F(NodeWidgetApp, DumpOpensADumperOnTheShownNode)
{
    widget->dumpAction()->trigger();
    QList<QZOVffDumper *> dumpers = topLevels<QZOVffDumper>();
    ASSERT_EQ(dumpers.size(), 1);
    // Nobody keeps a pointer to the dumper, so it has to delete itself when closed. Closing it
    // must not end the application either.
    EXPECT_TRUE(dumpers[0]->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(dumpers[0]->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_STREQ(dumpers[0]->xnode().path(), "/Pairs");
    EXPECT_TRUE(dumpers[0]->isVisible());
}

TEST_F(NodeWidgetApp, TheWindowShowsThePasteInfoBeforeTheContextMenu)
{
    QZOVffMainWindow window;
    window.setNode(QZOVffXNode(file->findNode("/Pairs")), 0, nullptr, nullptr);
    // The list has only four items, yet the message shows the range 2 to 5 just as it was
    // selected.
    window.nodeWidget()->selectItems("/Pairs", 2, 5);
    // Emitted by hand, so the status text can be checked without opening a menu.
    emit window.nodeWidget()->aboutToShowContextMenu();
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Paste Info : selection = \"/Pairs#[2-5]\", clipboard is empty."));
}
