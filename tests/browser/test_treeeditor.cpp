/*
 * Checks the tree that a table editor shows for the nodes of a font file: which items exist, what
 * they are called, when a table gets decoded, and how selection and focus are announced. Most
 * tests build a file node and an editor on it, set the edit type to EditTable and only then take
 * the tree out of the editor. Changes go in through the file, the editor or the tree, and the
 * results are read from the items and from the signals gathered in NodeSignals. expectSubtree
 * walks nodes and items side by side, so one set of rules covers both freshly opened and already
 * decoded tables.
 */
#include "cellfixtures.h"
#include "appfixture.h"
#include "nodefixtures.h"
#include "nodepath.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfnodedict.h"
#include "qzovffotftabnode.h"
#include "qzovffstruct.h"
#include "qzovfftableeditor.h"
#include "qzovfftreeeditor.h"
#include "qzovnodetypes.h"
#include "qzovffnodedictionary.h"
#include "realfonts.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <map>
#include <memory>


namespace {


// A file whose children are named branches in an order the test sets; each
// branch holds one leaf branch, so that its item has a child to expand.
class OrderFile : public QZOVffFile
{
public:
    // The names are moved into order, and the children are built from it only when loadChildren
    // runs.
    explicit OrderFile(std::vector<QByteArray> names)
        : QZOVffFile(QStringLiteral("/fonts/order.otf"), 3), order(std::move(names))
    {
    }
    // Rebuilds the child list from order. A name that already has a child gets the same node added
    // again, so its identity lasts over a reload; a new name gets a fresh TestBranch. With a, b, c
    // loaded and order now c, b, d, the nodes c and b are reused, d is created and a is not added
    // again.
    void loadChildren() override
    {
        beginChildUpdate();
        for (const QByteArray &n : order) {
            if (QZOVffNode *c = child(n.constData()))
                addChild(c);
            else
                new TestBranch(this, n.constData(),
                               [](TestBranch *b) { b->keep<TestBranch>("leaf", "leaf", nullptr); });
        }
        endChildUpdate();
    }
    // May be rewritten between loads; markUnloaded must follow, so that the next load reads the
    // new names.
    std::vector<QByteArray> order;
};

// Records the node signals of an editor; the path texts live only while
// the signal runs, so they are copied.

struct TreeEditor : DictionaryTest {
    // Gives null when the editor's widget is no tree, so callers assert on the result before using
    // it.
    static QZOVffEditorTreeWidget *treeOf(QZOVffTableEditor &editor)
    {
        return qobject_cast<QZOVffEditorTreeWidget *>(editor.widget());
    }
    // Null when the tree has no item for the path.
    static QZOVffTWItem *itemOf(QZOVffEditorTreeWidget *tree, const char *path)
    {
        return dynamic_cast<QZOVffTWItem *>(tree->findItem(QByteArray(path)));
    }
    // Comparing two of these maps checks the set of paths and, through the pointers, that each
    // item is still the same object.
    static std::map<QByteArray, QTreeWidgetItem *> itemsByPath(QZOVffEditorTreeWidget *tree)
    {
        std::map<QByteArray, QTreeWidgetItem *> out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            out[dynamic_cast<QZOVffTWItem *>(*it)->path()] = *it;
        return out;
    }
};

// The items the tree must hold below a node, by the rules of the tree.
void expectSubtree(QZOVffNode *node, QTreeWidgetItem *item, int &count)
{
    // Counted before the checks, so an item is included even if one of them ends this call.
    ++count;
    auto *twItem = dynamic_cast<QZOVffTWItem *>(item);
    // A failed ASSERT leaves only this call; the loop of the calling level goes on with the next
    // child.
    ASSERT_NE(twItem, nullptr);
    // The path compared next must be that of the list itself, without the index of a selected
    // item.
    if (auto *list = qobject_cast<QZOVffList *>(node))
        list->unselectItem();
    EXPECT_EQ(twItem->path(), node->nodePath());
    EXPECT_EQ(item->text(0), dictNodeLabel(node));
    if (twItem->isDeferred()) {
        // A table nobody looked at stays undecoded, collapsed, with the
        // indicator that it can be opened.
        EXPECT_NE(qobject_cast<QZOVffOTFTabNode *>(node), nullptr) << node->nodePath().constData();
        EXPECT_FALSE(node->isLoaded()) << node->nodePath().constData();
        EXPECT_FALSE(item->isExpanded()) << node->nodePath().constData();
        EXPECT_EQ(item->childCount(), 0) << node->nodePath().constData();
        EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        // A deferred table thus adds one to the count, whatever lies below it.
        return;
    }
    EXPECT_TRUE(item->isExpanded()) << node->nodePath().constData();
    // Lists and structs are the leaves of the tree: /OTF/head/Struct has an item, its value
    // unitsPerEm has none.
    if (isListNode(node) || qobject_cast<QZOVffStruct *>(node)) {
        EXPECT_EQ(item->childCount(), 0) << node->nodePath().constData();
        return;
    }
    // Children without a name get no item, so they are dropped before the numbers are compared.
    QList<QZOVffNode *> children;
    for (QZOVffNode *c : node->childNodes(3))
        if (!c->name().isEmpty())
            children.append(c);
    // Has to be fatal, since child(i) gives null once i runs past the items.
    ASSERT_EQ(item->childCount(), children.size()) << node->nodePath().constData();
    for (int i = 0; i < children.size(); ++i)
        expectSubtree(children[i], item->child(i), count);
}

} // namespace

// Walks the whole tree twice for each font, first as opened and then after three tables were
// decoded in different ways.
TEST_F(TreeEditor, ARealFontShowsAsATreeOfItsNodes)
{
    for (const char *font : {kLiberationMono, kFreeSerif}) {
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(font), 1);
        QZOVffTableEditor editor(&file, "/");
        editor.setEditType(EditTable);
        QZOVffEditorTreeWidget *tree = treeOf(editor);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->headerItem()->text(0), QFileInfo(QString::fromLatin1(font)).fileName());
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        int count = 0;
        expectSubtree(&file, tree->topLevelItem(0), count);
        // Guards against a walk that passes because it met hardly any nodes.
        EXPECT_GT(count, 15) << font;
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Root"));
        EXPECT_EQ(itemOf(tree, "/OTF/head")->text(0), QStringLiteral("'head' table"));
        // Not each font has this table: those with CFF outlines do without it.
        if (QZOVffTWItem *loca = itemOf(tree, "/OTF/loca"))
            EXPECT_EQ(loca->text(0), QStringLiteral("'loca' table"));
        // Lists carry no item index in the tree; values have no items.
        EXPECT_NE(itemOf(tree, "/OTF/TDEntry"), nullptr);
        EXPECT_EQ(itemOf(tree, "/OTF/head/Struct/unitsPerEm"), nullptr);

        // Opening a table by hand, or selecting a path inside one, decodes
        // just that table and gives it its items.
        QZOVffTWItem *head = itemOf(tree, "/OTF/head");
        QZOVffTWItem *hhea = itemOf(tree, "/OTF/hhea");
        // Both must still be deferred, or the checks below could not show that opening head leaves
        // hhea alone.
        ASSERT_TRUE(head && head->isDeferred() && hhea && hhea->isDeferred());
        head->setExpanded(true);
        EXPECT_FALSE(head->isDeferred());
        EXPECT_NE(itemOf(tree, "/OTF/head/Struct"), nullptr);
        EXPECT_TRUE(hhea->isDeferred());
        tree->selectPath("/OTF/hhea/Struct");
        EXPECT_EQ(tree->selectedPath(), QByteArray("/OTF/hhea/Struct"));
        EXPECT_TRUE(hhea->isExpanded());
        // The table exists but has no such child, so the selection ends up empty instead of
        // staying on hhea.
        tree->selectPath("/OTF/maxp/Nothing");
        EXPECT_TRUE(tree->selectedPath().isEmpty());
        EXPECT_FALSE(itemOf(tree, "/OTF/maxp")->isDeferred()) << "the table was opened on the way";
        count = 0;
        // Now head, hhea and maxp take the decoded branch of expectSubtree, while untouched tables
        // still take the deferred one.
        expectSubtree(&file, tree->topLevelItem(0), count);
        quiet.take();
    }
}

TEST_F(TreeEditor, AChangeResetsOnlyTheItemOfThePathAndKeepsItems)
{
    QTemporaryDir dir;
    StdoutCapture quiet;
    // The test edits the font, so it works on a copy in the temporary directory.
    QZOVffOTF file(writableCopy(dir, kLiberationMono, QStringLiteral("a.ttf")));
    QZOVffTableEditor editor(&file, "/");
    editor.setEditType(EditTable);
    QZOVffEditorTreeWidget *tree = treeOf(editor);
    ASSERT_NE(tree, nullptr);
    // Opened first, so that the subtree of head has items below it to look at.
    itemOf(tree, "/OTF/head")->setExpanded(true);
    const auto before = itemsByPath(tree);
    // With a wrong text on each item, those that read correctly later are the ones the tree has
    // set again.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setText(0, QStringLiteral("stale"));

    // A value has no item: nothing in the tree moves.
    file.setValueText("/OTF/head/Struct/unitsPerEm", QStringLiteral("1000"), true);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        EXPECT_EQ((*it)->text(0), QStringLiteral("stale"));

    // A change at a table's path sets that item and its subtree again, and
    // only those; every item stays the same object.
    file.findNode("/OTF/head")->setChanged("/OTF/head");
    EXPECT_EQ(itemsByPath(tree), before);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QByteArray path = dynamic_cast<QZOVffTWItem *>(*it)->path();
        const bool inHead = nodePathIsAtOrBelow("/OTF/head", path.constData());
        // Compares two truths: an item is stale exactly when it lies outside head.
        // /OTF/head/Struct must have its label back, /OTF/hhea must not.
        EXPECT_EQ((*it)->text(0) == QStringLiteral("stale"), !inHead) << path.constData();
    }
    quiet.take();
}

// Selects one path, removes another and looks where the selection lands. With /OTF/head/Struct
// selected and /OTF/head removed, the parent is gone as well, so /OTF is the nearest one left.
TEST_F(TreeEditor, RemovingTheSelectedNodeSelectsItsNearestSurvivingAncestor)
{
    struct Case {
        const char *selected;
        const char *removed;
        const char *expected;
        // Signals caused by the removal alone; the one from the first selection is cleared before
        // it.
        int selectSignals;
    };
    const Case cases[] = {
        {"/OTF/FFTM", "/OTF/FFTM", "/OTF", 1},
        {"/OTF/head/Struct", "/OTF/head", "/OTF", 1},
        // The selection survives: nothing is said.
        {"/OTF/hhea", "/OTF/FFTM", "/OTF/hhea", 0},
        {"/OTF", "/OTF/FFTM", "/OTF", 0},
    };
    for (const Case &c : cases) {
        // A removal changes the font, so each case starts from its own copy.
        QTemporaryDir dir;
        StdoutCapture quiet;
        QZOVffOTF file(writableCopy(dir, kFreeSerif, QStringLiteral("b.otf")));
        QZOVffTableEditor editor(&file, "/");
        editor.setEditType(EditTable);
        QZOVffEditorTreeWidget *tree = treeOf(editor);
        ASSERT_NE(tree, nullptr);
        // Must listen before the selection, whose single signal is checked as well.
        NodeSignals heard(&editor);
        editor.setNodeSelected(c.selected);
        ASSERT_EQ(heard.selected.size(), 1) << c.selected;
        EXPECT_EQ(editor.selection(), QZOVffSelection(c.selected));
        heard.selected.clear();

        ASSERT_TRUE(file.removeSelection(QZOVffSelection(c.removed), 1, true)) << c.removed;
        EXPECT_EQ(tree->findItem(c.removed), nullptr) << c.removed;
        EXPECT_EQ(tree->selectedPath(), QByteArray(c.expected)) << c.selected;
        EXPECT_EQ(tree->selectedItems().size(), 1);
        ASSERT_EQ(heard.selected.size(), c.selectSignals) << c.selected;
        // Only these cases have a recorded entry to read.
        if (c.selectSignals) {
            EXPECT_EQ(heard.selected.at(0).first, &file);
            EXPECT_EQ(heard.selected.at(0).second, QByteArray(c.expected));
        }
        quiet.take();
    }
}

TEST_F(TreeEditor, ItemsFollowTheOrderOfTheirNodesAndKeepTheirState)
{
    OrderFile file({"a", "b", "c"});
    QZOVffTableEditor editor(&file, "/");
    editor.setEditType(EditTable);
    QZOVffEditorTreeWidget *tree = treeOf(editor);
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 3);
    QTreeWidgetItem *a = itemOf(tree, "/a"), *b = itemOf(tree, "/b"), *c = itemOf(tree, "/c");
    QTreeWidgetItem *bLeaf = itemOf(tree, "/b/leaf");
    ASSERT_TRUE(a && b && c && bLeaf);
    // Selecting scrolls to the item, which opens its ancestors: select first.
    editor.setNodeSelected("/b/leaf");
    // New items open expanded, so a collapsed one proves that the old item and its state were
    // kept.
    b->setExpanded(false);
    c->setExpanded(false);
    bLeaf->setExpanded(false);
    // Created after the selection, so anything heard comes from the reload.
    NodeSignals heard(&editor);

    // Reordered, one removed, one new.
    file.order = {"c", "b", "d"};
    // Without this the file would keep its loaded children; setChanged then makes the tree follow
    // the new ones.
    file.markUnloaded();
    StdoutCapture out;
    file.setChanged("/");
    out.take();
    ASSERT_EQ(root->childCount(), 3);
    // Pointers are compared, not paths: c moved from place 2 to 0 as the same item.
    EXPECT_EQ(root->child(0), c);
    EXPECT_EQ(root->child(1), b);
    EXPECT_EQ(dynamic_cast<QZOVffTWItem *>(root->child(2))->path(), QByteArray("/d"));
    EXPECT_EQ(itemOf(tree, "/a"), nullptr);
    EXPECT_EQ(itemOf(tree, "/b/leaf"), bLeaf);
    // Kept items keep their state, also inside a moved item; new ones open.
    EXPECT_FALSE(b->isExpanded());
    EXPECT_FALSE(c->isExpanded());
    EXPECT_FALSE(bLeaf->isExpanded());
    // Never collapsed, so it stays open although its parent is closed and has moved.
    EXPECT_TRUE(itemOf(tree, "/c/leaf")->isExpanded());
    EXPECT_TRUE(root->child(2)->isExpanded());
    // The selection survived: kept and not announced again.
    EXPECT_EQ(tree->selectedPath(), QByteArray("/b/leaf"));
    EXPECT_EQ(heard.selected.size(), 0);
}

TEST_F(TreeEditor, SelectingAndDoubleClickingAnnounceNodes)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    QZOVffTableEditor editor(&file, "/");
    editor.setEditType(EditTable);
    QZOVffEditorTreeWidget *tree = treeOf(editor);
    ASSERT_NE(tree, nullptr);
    NodeSignals heard(&editor);

    editor.setNodeSelected("/OTF/maxp");
    ASSERT_EQ(heard.selected.size(), 1);
    EXPECT_EQ(heard.selected.at(0).second, QByteArray("/OTF/maxp"));
    // Selecting another item clears the first without a signal for it.
    editor.setNodeSelected("/OTF/hhea");
    ASSERT_EQ(heard.selected.size(), 2);
    EXPECT_EQ(heard.selected.at(1).second, QByteArray("/OTF/hhea"));
    EXPECT_EQ(tree->selectedItems().size(), 1);
    // A path without item clears the selection.
    editor.setNodeSelected("/OTF/head/Struct/unitsPerEm");
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(editor.selection(), QZOVffSelection());
    // Still two, as clearing the selection sends no selected signal.
    EXPECT_EQ(heard.selected.size(), 2);
    // Gives setNoSelection something to clear.
    editor.setNodeSelected("/OTF/head");
    editor.setNoSelection();
    EXPECT_TRUE(tree->selectedItems().isEmpty());

    // Calls tellNode directly instead of sending a mouse event; the node arrives in taken, not in
    // selected.
    tree->tellNode(tree->findItem("/OTF/TDEntry"));
    ASSERT_EQ(heard.taken.size(), 1);
    EXPECT_EQ(heard.taken.at(0).first, &file);
    EXPECT_EQ(heard.taken.at(0).second, QByteArray("/OTF/TDEntry"));
    quiet.take();
}

TEST_F(TreeEditor, FocusMakesTheEditorCurrent)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    // Declared before the editor, so it is destroyed after it.
    QWidget host;
    QZOVffTableEditor editor(&file, "/");
    editor.setParentWidget(&host, 0);
    editor.setEditType(EditTable);
    editor.show();
    host.show();
    host.activateWindow();
    // Qt gives keyboard focus only within the active window, so the test cannot go on before the
    // host is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    editor.widget()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QZOVffEditor::currentEditor(), &editor);
    editor.widget()->clearFocus();
    // Losing the focus keeps the editor current until another takes it.
    EXPECT_EQ(QZOVffEditor::currentEditor(), &editor);
    quiet.take();
}
