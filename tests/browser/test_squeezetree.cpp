/*
 * Checks the tree that records which children of a node are opened in place, and the row
 * arithmetic built on it. A tree holds only names: "Struct" for a plain child, "#3/x" for child x
 * of list item 3. The functions under test turn paths into such names, find the node for a name,
 * and add up heights and offsets by walking nodes and names together. Tests with exact row numbers
 * use a real font or a small list made by hand, whose items are loaded one at a time.
 */
#include "cellfixtures.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffvalue.h"
#include "qzovffxnode.h"
#include "qzovsqueezetree.h"

#include <QStringList>
#include <functional>

namespace {

// No file lies behind it: the path is empty and it is marked as loaded at once, so the nodes hung
// under it are its whole content.
class HandFile : public QZOVffFile
{
public:
    HandFile() : QZOVffFile(QString(), 3) { setLoaded(true); }
};

// A list of records: each item has a value "tag" and a record "rec" of three values.
class RecordList : public QZOVffList
{
public:
    RecordList(QZOVffNode *parent, const char *name, uint32_t count) : QZOVffList(parent, name)
    {
        m_columnNames = {"tag", "rec"};
        setCount(count);
    }
    // Makes item n the content of the list. Children left from an earlier item are added again
    // between beginChildUpdate and endChildUpdate, and a child is created only where none is
    // found. Item 4 thus has tag = 4 and the same rec as the other items.
    bool loadItem(uint32_t n) override
    {
        beginChildUpdate();
        if (QZOVffValue *tag = findValueChild("tag")) {
            tag->setInt(int(n));
            addChild(tag);
        } else {
            new QZOVffValue(this, 10, int(n), false, "tag");
        }
        if (QZOVffNode *rec = child("rec"))
            addChild(rec);
        else
            new TestBranch(this, "rec", [](TestBranch *b) {
                // These three values do not depend on n, so a rec that is found again needs no
                // update. They also make an opened rec four rows high: its header and a, b, c.
                b->keep<QZOVffValue>("a", 5, 1, false, "a");
                b->keep<QZOVffValue>("b", 5, 2, false, "b");
                b->keep<QZOVffValue>("c", 5, 3, false, "c");
            });
        endChildUpdate();
        return true;
    }
};

// The file has to stay the first member, because the initializers of both lists hang their new
// node under it. The list has ten items, numbered 0 to 9.
struct HandTree {
    HandFile file;
    RecordList *list = new RecordList(&file, "L", 10);
    RecordList *empty = new RecordList(&file, "E", 0);
};

// "a(b(c) d)" style listing of a tree's names below its root.
QString shape(const QZOVffSqueezeInTree *tree)
{
    // Brackets appear only around children that exist. A name is taken as it is, so the table "cvt
    // " with its trailing space lists as "cvt (List)".
    QStringList parts;
    for (const QZOVffSqueezeInTree *child : tree->childTrees()) {
        QString part = QString::fromLatin1(child->name());
        if (!child->childTrees().isEmpty())
            part += QLatin1Char('(') + shape(child) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

struct SqueezeTest : FontTest {
};

struct HandSqueezeTest : WidgetTest {
};

} // namespace

TEST(SqueezeTree, LastPathComponentNamesTheSqueezeChild)
{
    // The result is the text after the last slash, unless the component before it carries an item
    // number: then it starts at that number's #. "/L#3/x#2" gives "#3/x#2", as the #2 belongs to
    // the last component itself. Without the number, x of item 3 and x of item 4 would share one
    // name.
    struct {
        const char *path;
        const char *component;
    } cases[] = {
        {"/OTF/glyf/Glyphs#12/Outline", "#12/Outline"},
        {"/OTF/head/Struct", "Struct"},
        {"Struct", "Struct"},
        {"/OTF", "OTF"},
        {"/L#3/x", "#3/x"},
        {"L#3/x", "#3/x"},
        {"/L#3/x#2", "#3/x#2"},
        {"/a/b#1/c#4/d", "#4/d"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lastPathComponent(c.path), QByteArray(c.component)) << (c.path ? c.path : "null");
}

TEST(SqueezeTree, ToggleTwiceLeavesTheTreeAsItWas)
{
    QZOVffSqueezeInTree tree(nullptr, "/OTF");
    new QZOVffSqueezeInTree(&tree, "head");
    EXPECT_TRUE(toggleSqueezeChild(&tree, "/OTF/glyf/Glyphs#12/Outline"));
    // Only the last component is compared, so a path with another beginning finds the same child.
    EXPECT_TRUE(hasSqueezeChild(&tree, "/anywhere/Glyphs#12/Outline"));
    EXPECT_EQ(shape(&tree), QStringLiteral("head #12/Outline"));
    EXPECT_FALSE(toggleSqueezeChild(&tree, "/OTF/glyf/Glyphs#12/Outline"));
    EXPECT_EQ(shape(&tree), QStringLiteral("head"));
    // Without a tree there is nothing to toggle or find, and both calls answer false.
    EXPECT_FALSE(toggleSqueezeChild(nullptr, "/OTF/head"));
    EXPECT_FALSE(hasSqueezeChild(nullptr, "/OTF/head"));
    clearSqueezeChildren(&tree);
    EXPECT_TRUE(tree.childTrees().isEmpty());
}

TEST(SqueezeTree, NextSqueezedItemFollowsEveryChangeOfTheChildren)
{
    // Only "#" with a number that fits an int counts as an item, so "x", "#x/y" and
    // "#99999999999/z" are passed over. Item 5 is named twice but listed once, which leaves 2 and
    // 5.
    QZOVffSqueezeInTree tree(nullptr, "/L");
    for (const char *name : {"#5/a", "#2/b", "#5/c", "x", "#x/y", "#99999999999/z"})
        new QZOVffSqueezeInTree(&tree, name);
    // The search includes its starting number: from 2 it finds 2, from 3 it finds 5. A negative
    // start finds the first item, and -1 means that none follows.
    struct {
        int first;
        int next;
    } cases[] = {{0, 2}, {2, 2}, {3, 5}, {5, 5}, {6, -1}, {-4, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(nextSqueezedItem(&tree, c.first), c.next) << c.first;
    EXPECT_EQ(tree.squeezedItems(), (std::vector<int>{2, 5}));

    // The item numbers have been asked for above, so an answer kept from then would be out of date
    // after each step below. The steps cover toggling, creating, deleting a child directly and
    // clearing.
    EXPECT_TRUE(toggleSqueezeChild(&tree, "/L#7/y"));
    EXPECT_EQ(nextSqueezedItem(&tree, 6), 7);
    findOrCreateSqueezeChild(&tree, "z", 6, true);
    EXPECT_EQ(nextSqueezedItem(&tree, 6), 6);
    // The child is found by its object name, which has to equal its tree name for this to delete
    // anything.
    delete tree.findChild<QZOVffSqueezeInTree *>(QStringLiteral("#2/b"));
    EXPECT_EQ(nextSqueezedItem(&tree, 0), 5);
    clearSqueezeChildren(&tree);
    EXPECT_EQ(nextSqueezedItem(&tree, 0), -1);
    EXPECT_EQ(nextSqueezedItem(nullptr, 0), -1);
}

TEST(SqueezeTree, FindOrCreateNamesChildrenOfListItems)
{
    // An item number of 0 or more goes into the name in front of the child's own, while -1 leaves
    // the name plain. "x" of item 3 and plain "x" are therefore two children. With false as the
    // last argument a missing child gives null and nothing is added.
    QZOVffSqueezeInTree tree(nullptr, "/L");
    EXPECT_EQ(findOrCreateSqueezeChild(&tree, "x", 3, false), nullptr);
    QZOVffSqueezeInTree *item = findOrCreateSqueezeChild(&tree, "x", 3, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), QByteArray("#3/x"));
    EXPECT_EQ(item->objectName(), QStringLiteral("#3/x"));
    QZOVffSqueezeInTree *plain = findOrCreateSqueezeChild(&tree, "x", -1, true);
    EXPECT_EQ(plain->name(), QByteArray("x"));
    EXPECT_EQ(findOrCreateSqueezeChild(&tree, "x", 3, true), item) << "found, not made again";
    EXPECT_EQ(findOrCreateSqueezeChild(&tree, "x", -1, false), plain);
    EXPECT_EQ(tree.childTrees().size(), 2);
    EXPECT_EQ(findOrCreateSqueezeChild(nullptr, "x", -1, true), nullptr);
}

TEST(SqueezeTree, ACopyHasTheSameNamesAndNoLinkToItsSource)
{
    QObject owner;
    auto *source = new QZOVffSqueezeInTree(&owner, "/OTF");
    auto *head = new QZOVffSqueezeInTree(source, "head");
    new QZOVffSqueezeInTree(head, "Struct");
    new QZOVffSqueezeInTree(source, "#2/x");
    auto *copy = new QZOVffSqueezeInTree(&owner, "/OTF", source);
    EXPECT_EQ(copy->name(), QByteArray("/OTF"));
    EXPECT_EQ(shape(copy), QStringLiteral("head(Struct) #2/x"));
    EXPECT_EQ(nextSqueezedItem(copy, 0), 2);

    // Changing the copy and deleting the source show that the two share no child objects.
    toggleSqueezeChild(copy, "/OTF/maxp");
    delete source;
    EXPECT_EQ(shape(copy), QStringLiteral("head(Struct) #2/x maxp"));

    // A tree copied into itself copies what was there before.
    auto *self = new QZOVffSqueezeInTree(copy, "inner", copy);
    // The new tree is itself a child of the tree it copies. Its listing has no "inner", so the
    // children were taken as they stood before it was added; otherwise the copy would contain
    // itself.
    EXPECT_EQ(shape(self), QStringLiteral("head(Struct) #2/x maxp"));
    // Here the new tree hangs one level deeper, under head. The copied head still lists only
    // Struct and not "again", while "inner" from the step before is now part of the copy.
    auto *deep = new QZOVffSqueezeInTree(copy->childTrees().first(), "again", copy);
    EXPECT_EQ(shape(deep), QStringLiteral("head(Struct) #2/x maxp inner(head(Struct) #2/x maxp)"));
}

TEST_F(SqueezeTest, BlockHeightCountsRowsOfTheNodeAndItsSqueezedChildren)
{
    const int h = 20;
    QZOVffNode *otf = node("/OTF");
    const int tables = int(otf->childCount());
    ASSERT_EQ(tables, 18);
    const int entries = file->intValue("/OTF/TDHeader/numTables");
    QZOVffSqueezeInTree tree(nullptr, "/OTF");
    // The steps build on each other, so their order matters. A block is one header row plus one
    // row for each child, and an opened child adds its own block: head adds 2 rows (header and
    // Struct), Struct adds 18 (header and 17 fields), the directory adds 1 + entries.
    struct Case {
        std::function<void()> change;
        int rows;
    } cases[] = {
        {[] {}, 1 + tables},
        {[&] { toggleSqueezeChild(&tree, "/OTF/head"); }, 1 + tables + 2},
        {[&] { toggleSqueezeChild(findOrCreateSqueezeChild(&tree, "head", -1, false), "/OTF/head/Struct"); },
         1 + tables + 2 + 18},
        {[&] { toggleSqueezeChild(&tree, "/OTF/TDEntry"); }, 1 + tables + 2 + 18 + 1 + entries},
        // A child tree that names nothing still takes a row.
        {[&] { toggleSqueezeChild(&tree, "/OTF/nothere"); }, 1 + tables + 2 + 18 + 1 + entries + 1},
        {[&] { clearSqueezeChildren(&tree); }, 1 + tables},
    };
    for (const Case &c : cases) {
        c.change();
        EXPECT_EQ(blockHeight(otf, &tree, h), c.rows * h) << shape(&tree).toStdString();
    }
    EXPECT_EQ(blockHeight(node("/OTF/TDEntry"), nullptr, h), (1 + entries) * h);
    // Without a node only the header row remains.
    EXPECT_EQ(blockHeight(nullptr, &tree, h), h);
}

TEST_F(HandSqueezeTest, BlockHeightOfAListAndItsItems)
{
    HandTree t;
    QZOVffSqueezeInTree tree(nullptr, "/L");
    // Ten items and the header make 11 rows. Opening rec of item 4 adds its header and three
    // values, 15. Item 12 does not exist, so its entry adds a single row, 16.
    EXPECT_EQ(blockHeight(t.list, &tree, 1), 11);
    findOrCreateSqueezeChild(&tree, "rec", 4, true);
    EXPECT_EQ(blockHeight(t.list, &tree, 1), 15);
    findOrCreateSqueezeChild(&tree, "rec", 12, true);
    EXPECT_EQ(blockHeight(t.list, &tree, 1), 16) << "an item past the end is one row";
    EXPECT_EQ(blockHeight(t.empty, nullptr, 7), 7);
}

TEST_F(SqueezeTest, NodeForSqueezeChildResolvesListItems)
{
    QZOVffNode *entries = node("/OTF/TDEntry");
    auto *list = qobject_cast<QZOVffList *>(entries);
    ASSERT_NE(list, nullptr);
    // A list needs an item number in the name and another node takes a relative path, which may
    // have several components. The directory has 16 records, so #15 is the last that resolves. An
    // empty name, an empty field after the number and an absolute path find nothing.
    struct {
        QZOVffNode *node;
        const char *name;
        const char *path; // null: nothing
    } cases[] = {
        {entries, "#3/tag", "/OTF/TDEntry#3/tag"},
        {entries, "#15/length", "/OTF/TDEntry#15/length"},
        {entries, "#16/tag", nullptr},
        {entries, "#3/nothere", nullptr},
        {entries, "tag", nullptr},
        {entries, "#3/", nullptr},
        {node("/OTF/head"), "Struct", "/OTF/head/Struct"},
        {node("/OTF"), "head/Struct", "/OTF/head/Struct"},
        {node("/OTF"), "nothere", nullptr},
        {node("/OTF/head"), "", nullptr},
        {node("/OTF/head"), "/OTF", nullptr},
        {nullptr, "Struct", nullptr},
    };
    // Each path is read before the next case runs, because looking up another item changes which
    // item the list holds.
    for (const auto &c : cases) {
        QZOVffNode *found = nodeForSqueezeChild(c.node, c.name);
        EXPECT_EQ(found ? found->nodePath() : QByteArray(), QByteArray(c.path ? c.path : "")) << c.name;
    }
    nodeForSqueezeChild(entries, "#7/tag");
    EXPECT_EQ(list->currentIndex(), 7) << "the item is made current";
}

TEST_F(SqueezeTest, SqueezeInRecursivelyOpensNonValueChildrenToTheGivenDepth)
{
    // Values are never opened, so a record that holds only values gives an empty tree at any
    // depth. A depth of 0 or a child limit of 0 also opens nothing. The limit applies to each node
    // and not to the whole tree: with 11, all eleven tables up to head are opened and their own
    // children come on top.
    struct {
        const char *path;
        int depth, maxItems, maxChildren;
        const char *shape;
    } cases[] = {
        {"/OTF/head", 0, 10, 100, ""},
        {"/OTF/head", 3, 10, 0, ""},
        {"/OTF/head/Struct", 3, 10, 100, ""},
        {"/OTF/head", 1, 10, 100, "Struct"},
        {"/OTF", 1, 10, 3, "TDHeader TDEntry FFTM"},
        {"/OTF", 2, 10, 11,
         "TDHeader TDEntry FFTM GDEF(Header GlyphClassDef AttachList LigCaretList MarkAttachClassDef "
         "MarkGlyphSetsDef) OS2(Struct) cmap(Header List) cvt (List) fpgm(Instructions) gasp(Header List) "
         "glyf(List) head(Struct)"},
        // The directory's records hold values only.
        {"/OTF/TDEntry", 3, 10, 100, ""},
    };
    for (const auto &c : cases) {
        QZOVffSqueezeInTree tree(nullptr, c.path);
        squeezeInRecursively(&tree, node(c.path), c.depth, c.maxItems, c.maxChildren);
        EXPECT_EQ(shape(&tree), QString::fromLatin1(c.shape)) << c.path << " depth " << c.depth;
    }
    QZOVffSqueezeInTree tree(nullptr, "/");
    squeezeInRecursively(&tree, nullptr, 3, 10, 100);
    EXPECT_TRUE(tree.childTrees().isEmpty());
}

TEST_F(HandSqueezeTest, SqueezeInRecursivelyOpensTheRecordsOfListItems)
{
    HandTree t;
    // maxItems bounds the items looked at and maxChildren the records opened, and the smaller one
    // decides: 20 and 3 stop after item 2. In the last case neither limit is reached, so only the
    // count of ten items is checked.
    struct {
        int maxItems, maxChildren;
        const char *shape;
    } cases[] = {{2, 100, "#0/rec #1/rec"}, {0, 100, ""}, {20, 3, "#0/rec #1/rec #2/rec"}, {20, 100, nullptr}};
    for (const auto &c : cases) {
        QZOVffSqueezeInTree tree(nullptr, "/L");
        squeezeInRecursively(&tree, t.list, 1, c.maxItems, c.maxChildren);
        if (c.shape)
            EXPECT_EQ(shape(&tree), QString::fromLatin1(c.shape)) << c.maxItems << " " << c.maxChildren;
        else
            EXPECT_EQ(tree.squeezedItems().size(), 10u);
    }
}

TEST_F(SqueezeTest, RowOffsetCountsTheRowsAboveATarget)
{
    // LiberationMono: TDHeader, TDEntry, FFTM, GDEF, OS2, cmap, "cvt ", fpgm, gasp, glyf, head, ...
    QZOVffXNode otf(node("/OTF"));
    QZOVffSqueezeInTree none(nullptr, "/OTF");
    QZOVffSqueezeInTree entry(nullptr, "/OTF");
    toggleSqueezeChild(&entry, "/OTF/TDEntry");
    QZOVffSqueezeInTree headOpen(nullptr, "/OTF");
    toggleSqueezeChild(&headOpen, "/OTF/head");
    toggleSqueezeChild(findOrCreateSqueezeChild(&headOpen, "head", -1, false), "/OTF/head/Struct");
    // Row 0 is the header of the node, so its first child is in row 1. A name that is not found
    // gives row 1 too. last picks an item inside the target: with the directory open, its own row
    // is 2, its block's header 3, item 0 is in row 4 and item 3 in row 7. If the directory is
    // closed or the item is past the end, the directory's own row 2 is the answer.
    struct {
        const char *path;
        int last;
        QZOVffSqueezeInTree *tree;
        int row;
    } cases[] = {
        {"TDHeader", -1, &none, 1},
        {"head", -1, &none, 11},
        {"nothere", -1, &none, 1},
        // The open directory above head adds its header and its records.
        {"head", -1, &entry, 11 + 17},
        {"TDEntry", 3, &entry, 1 + 1 + (1 + 3) + 1},
        {"TDEntry", 3, &none, 2},
        {"TDEntry", 99, &entry, 2},
        // head row 11; its table: header 12, Struct 13; the record: header 14, unitsPerEm sixth.
        {"head/Struct/unitsPerEm", -1, &headOpen, 20},
        {"head/Struct", -1, &headOpen, 1 + 10 + 1 + 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowOffset(c.path, c.last, otf, -1, c.tree, 1), c.row) << c.path << " " << c.last;
    EXPECT_EQ(rowOffset("head", -1, otf, -1, &none, 3), 3 + 3 * 10) << "in units of the row unit";
    EXPECT_EQ(rowOffset("head", -1, QZOVffXNode(), -1, &none, 1), 1);
}

TEST_F(HandSqueezeTest, RowOffsetInAListSkipsTheSqueezedItemsAbove)
{
    HandTree t;
    QZOVffXNode list(t.list);
    QZOVffSqueezeInTree tree(nullptr, "/L");
    // Opening rec of item 2 puts four more rows below that item's row.
    findOrCreateSqueezeChild(&tree, "rec", 2, true);
    // Item i is in row 1 + i, plus 4 if it comes after item 2. Item 2 itself stays in row 3, since
    // its opened block lies below it. Inside the block the header is row 4, a is 5 and c is 7. An
    // item of -1 or 10 is outside the list and gives row 1.
    struct {
        const char *path;
        int last, item;
        int row;
    } cases[] = {
        {"", 1, -1, 1 + 1},
        {"", 5, -1, 1 + 5 + 4},
        {"", 2, -1, 1 + 2},
        {"", 10, -1, 1},
        {"", -1, -1, 1},
        {"rec", -1, 2, 1 + 2},
        {"rec/a", -1, 2, 1 + 2 + 1 + 1},
        {"rec/c", -1, 2, 1 + 2 + 1 + 3},
        // A field of the item that is not squeezed in: rows of the other squeezed
        // children of that item still count.
        {"tag", -1, 2, 1 + 2 + 4},
        {"tag", -1, 3, 1 + 3 + 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowOffset(c.path, c.last, list, c.item, &tree, 1), c.row)
            << c.path << " last " << c.last << " item " << c.item;
}
