/*
 * Exercises QZOVffXNode, a reference made of an owner and a path that looks up its node on demand
 * and caches it. XFile supplies a small tree that can be unloaded, rebuilt and closed, and XTree
 * pairs it with the records behind its list. Many tests disturb the tree and then ask the
 * reference again; the global counters xnodeValidateCount and xnodeCheckpathCount tell whether it
 * had to resolve its path anew, and since they keep running, they are compared with a reading
 * taken just before. The rest covers path building, signals forwarded from the owner, accessors,
 * cursors and selection calls.
 */
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovfffile.h"
#include "qzovffxnode.h"
#include "qzovvalidator.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

// A file node whose tree is built on load:
// /OTF { head { Struct { unitsPerEm, flags } }, gasp { List of records } }
class XFile : public QZOVffFile
{
public:
    // The records are borrowed, not copied: the list built below works on the caller's vector,
    // which has to outlive the file.
    explicit XFile(std::vector<TestRecord> *items, int kind = 11)
        : QZOVffFile(QStringLiteral("/nowhere/fonts/Sample.otf"), 3), items(items)
    {
        setFileKind(kind);
    }
    // This can run again over a tree that is still loaded. An existing OTF branch is then added
    // again instead of being replaced, so the same node object lives on through the update.
    void loadChildren() override
    {
        ++loads;
        beginChildUpdate();
        if (auto *otf = dynamic_cast<TestBranch *>(child("OTF")))
            addChild(otf);
        else
            new TestBranch(this, "OTF", [this](TestBranch *o) { buildOtf(o); });
        endChildUpdate();
    }
    void buildOtf(TestBranch *o)
    {
        o->keep<TestBranch>("head", "head", [this](TestBranch *h) {
            h->keep<TestBranch>("Struct", "Struct", [this](TestBranch *s) {
                // The field unitsPerEm is read when this builder runs. A test that sets it to 2048
                // sees the new number once the branch has been unloaded and built again.
                s->keep<QZOVffValue>("unitsPerEm", QZOVValidator::VT_USHORT, unitsPerEm, false, "unitsPerEm");
                s->keep<QZOVffValue>("flags", QZOVValidator::VT_USHORT, 3, false, "flags");
            });
        });
        o->keep<TestBranch>("gasp", "gasp", [this](TestBranch *g) { g->keep<TestList>("List", "List", items); });
    }
    std::vector<TestRecord> *items;
    int unitsPerEm = 1000;
    int loads = 0;
};

// The records are declared before the file because the file's initializer takes their address. The
// destructor deletes the file while the vector still exists, as members are destroyed only after
// the destructor body.
struct XTree {
    std::vector<TestRecord> items{{8, 10}, {16, 20}, {24, 30}, {32, 40}, {65535, 50}};
    XFile *file = new XFile(&items);
    ~XTree() { delete file; }
    // The pointer returned is good only until a branch above the node is unloaded, so tests look
    // nodes up afresh after such a step.
    QZOVffNode *at(const char *path) { return file->findNode(path); }
};

const char *const kUnits = "/OTF/head/Struct/unitsPerEm";

} // namespace

TEST(XNode, SurvivesUnloadAndReloadOfAnAncestor)
{
    XTree t;
    QZOVffXNode x;
    x.setPath(t.file, kUnits);
    // A QPointer turns null when its object is destroyed, so the test can prove that the old node
    // is gone without touching it.
    QPointer<QZOVffNode> old = x.node();
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(old->nodePath(), QByteArray(kUnits));

    t.at("/OTF/head")->unloadChildren();
    ASSERT_TRUE(old.isNull());
    t.file->unitsPerEm = 2048;
    // The count is read after the unload and right before the lookup, so exactly one resolution
    // may follow. The second node() call further down must add none.
    const uint32_t validations = xnodeValidateCount;
    QZOVffNode *fresh = x.node();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(xnodeValidateCount, validations + 1);
    EXPECT_EQ(fresh, t.at(kUnits));
    EXPECT_EQ(x.valueText(), QStringLiteral("2048"));
    // Resolved and unchanged: answered from the cache.
    x.node();
    EXPECT_EQ(xnodeValidateCount, validations + 1);
}

TEST(XNode, PathsAreStoredWithoutTheLastIndex)
{
    XTree t;
    auto *list = qobject_cast<QZOVffList *>(t.at("/OTF/gasp/List"));
    ASSERT_NE(list, nullptr);
    // With item 2 selected the list reports its path with #2. The reference drops that index,
    // because the same list node stands for the list whichever item is selected.
    ASSERT_TRUE(list->selectItem(2));
    ASSERT_EQ(list->nodePath(), QByteArray("/OTF/gasp/List#2"));

    QZOVffXNode fromNode(list);
    EXPECT_STREQ(fromNode.path(), "/OTF/gasp/List");
    EXPECT_EQ(fromNode.owner(), t.file);

    QZOVffXNode fromText;
    fromText.setPath(t.file, "/OTF/gasp/List#2");
    EXPECT_STREQ(fromText.path(), "/OTF/gasp/List");
    EXPECT_EQ(fromText, fromNode);
    EXPECT_EQ(fromText.listNode(), list);
    EXPECT_EQ(fromText.itemCount(), 5);

    // An index inside the path names an item field and stays.
    fromText.setPath("/OTF/gasp/List#3/value");
    EXPECT_STREQ(fromText.path(), "/OTF/gasp/List#3/value");
    // Index 3 is the fourth record, {32, 40}, as indexes start at 0.
    EXPECT_EQ(fromText.intValue(), 40);

    // The owner itself is stored as "/", and being the top of the tree it has no parent node.
    QZOVffXNode root(t.file);
    EXPECT_STREQ(root.path(), "/");
    EXPECT_EQ(root.node(), t.file);
    EXPECT_EQ(root.parentNode(), nullptr);
}

TEST(XNode, ParentPathChangesAreCheckedAndReResolvedOnlyWhenNeeded)
{
    XTree t;

    // The parent rebuilds and keeps the node: checked, not resolved again.
    {
        QZOVffXNode x;
        x.setPath(t.file, kUnits);
        QZOVffNode *n = x.node();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(x.parentNode(), t.at("/OTF/head/Struct"));
        const uint32_t checks = xnodeCheckpathCount, validations = xnodeValidateCount;
        // Running the load without an unload first rebuilds over live nodes. The field survives,
        // so the check counter rises while the validation counter stands still and the cached
        // pointer remains valid.
        t.at("/OTF/head")->loadChildren();
        EXPECT_GT(xnodeCheckpathCount, checks);
        EXPECT_EQ(x.node(), n);
        EXPECT_EQ(xnodeValidateCount, validations);
    }

    // The list moves to another item and the field node now shows that item:
    // its base path changed, so the stored item is selected again.
    {
        QZOVffXNode x;
        x.setPath(t.file, "/OTF/gasp/List#1/value");
        QZOVffNode *n = x.node();
        ASSERT_NE(n, nullptr);
        auto *list = qobject_cast<QZOVffList *>(t.at("/OTF/gasp/List"));
        ASSERT_TRUE(list->selectItem(4));
        const uint32_t validations = xnodeValidateCount;
        // Reading through a reference can move the list's selection. The stored path names item 1,
        // so this read selects it again, returns 20 from {16, 20} and leaves the list at 1 instead
        // of 4.
        EXPECT_EQ(x.intValue(), 20);
        EXPECT_EQ(xnodeValidateCount, validations + 1);
        EXPECT_EQ(list->currentIndex(), 1);
    }

    // The node is taken out of its parent alive and another takes its name:
    // same base path, but the path now resolves to the other node.
    {
        QZOVffXNode x;
        x.setPath(t.file, kUnits);
        QZOVffNode *st = t.at("/OTF/head/Struct");
        QZOVffNode *old = x.node();
        ASSERT_NE(old, nullptr);
        st->registry()->dropChild(old->registry());
        auto *other = new QZOVffValue(st, QZOVValidator::VT_USHORT, 77, false, "unitsPerEm");
        st->invalidatePaths();
        // The detached node still reports the same base path, so comparing path texts could not
        // reveal the swap. Only looking the path up again leads to the other node.
        EXPECT_EQ(old->basePath(), QByteArray(kUnits));
        const uint32_t validations = xnodeValidateCount;
        EXPECT_EQ(x.node(), other);
        EXPECT_EQ(xnodeValidateCount, validations + 1);
        // The detached node is deleted by the test itself. The reference has already moved on to
        // the other node, so this deletion must not disturb it.
        delete old;
        EXPECT_EQ(x.node(), other);
    }
}

TEST(XNode, ItemFieldReferenceDropsNodesTheListRebuilds)
{
    XTree t;
    QZOVffXNode x;
    x.setPath(t.file, "/OTF/gasp/List#0/tag");
    QPointer<QZOVffNode> n = x.node();
    ASSERT_FALSE(n.isNull());
    // Unselecting unloads the item's fields.
    auto *list = qobject_cast<QZOVffList *>(t.at("/OTF/gasp/List"));
    list->unselectItem();
    list->unloadChildren();
    ASSERT_TRUE(n.isNull());
    // The reference still holds its path, so it selects item 0 and gets new field nodes, reading
    // tag 8 from {8, 10}.
    EXPECT_EQ(x.intValue(), 8);
}

TEST(XNode, ClosingAndDeletingTheFileEmptiesEveryReference)
{
    std::vector<TestRecord> items{{1, 2}};
    // XTree is not used here because the file has to be deleted in the middle of the test.
    auto *file = new XFile(&items);
    // These cover different states: a resolved path, a path never resolved, the owner itself as
    // the node, and a path that leads nowhere. The copy added below must follow the owner on its
    // own account.
    QZOVffXNode resolved, unresolved, root, toNothing;
    resolved.setPath(file, kUnits);
    unresolved.setPath(file, "/OTF/gasp/List");
    root = file;
    toNothing.setPath(file, "/OTF/missing");
    QPointer<QZOVffNode> units = resolved.node();
    ASSERT_FALSE(units.isNull());
    ASSERT_EQ(root.node(), file);
    EXPECT_EQ(toNothing.node(), nullptr);
    QZOVffXNode copy(resolved);

    QZOVffXNode *all[] = {&resolved, &unresolved, &root, &toNothing, &copy};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QZOVffXNode *x : all)
        spies.push_back(std::make_unique<QSignalSpy>(x, &QZOVffXNode::droppedOwner));

    // Closing unloads the tree: cached nodes go, the owner stays.
    file->close();
    EXPECT_TRUE(units.isNull());
    for (QZOVffXNode *x : all)
        EXPECT_EQ(x->owner(), file);
    for (auto &spy : spies)
        EXPECT_EQ(spy->count(), 0);
    // Two references are asked again after the close, so the deletion meets references used since
    // then as well as one that was never resolved.
    resolved.node();
    copy.node();

    delete file;
    for (size_t i = 0; i < spies.size(); ++i) {
        // The signal must come exactly once for each reference, even for root, whose cached node
        // is the very object being deleted.
        EXPECT_EQ(spies[i]->count(), 1) << i;
        EXPECT_TRUE(all[i]->isNull());
        EXPECT_EQ(all[i]->owner(), nullptr);
        EXPECT_STREQ(all[i]->path(), "");
        EXPECT_EQ(all[i]->node(), nullptr);
        EXPECT_EQ(all[i]->valueText(), QStringLiteral("none"));
        EXPECT_EQ(all[i]->filePath(), QString());
    }
    // An emptied reference has lost both owner and path, so it equals the shared null reference.
    EXPECT_EQ(nullXNode, resolved);
}

TEST(XNode, ForwardsTheSignalsOfItsCurrentOwnerOnly)
{
    std::vector<TestRecord> items;
    XFile a(&items), b(&items);
    QZOVffXNode x;
    x.setPath(&a, kUnits);
    x.setPath(&a, "/OTF/head"); // same owner again: nothing connected twice
    // The temporary copy is destroyed at the end of this statement. Neither the assignment nor
    // that destruction may double or cut the connections that x has to its owner.
    x = QZOVffXNode(x);

    QSignalSpy format(&x, qOverload<const char *>(&QZOVffXNode::formatChanged));
    QSignalSpy formatPlain(&x, qOverload<>(&QZOVffXNode::formatChanged));
    QSignalSpy changed(&x, &QZOVffXNode::changedFlagChanged);
    QSignalSpy attachment(&x, &QZOVffXNode::attachmentChanged);
    QSignalSpy attributes(&x, &QZOVffXNode::attributesChanged);
    QSignalSpy dropped(&x, &QZOVffXNode::droppedOwner);
    // The order is formatChanged with a path, formatChanged without one, changed flag, attachment,
    // attributes, dropped owner. The vectors compared below depend on it.
    auto counts = [&] {
        return std::vector<qsizetype>{format.count(), formatPlain.count(), changed.count(),
                                      attachment.count(), attributes.count(), dropped.count()};
    };
    auto fire = [](XFile &f) {
        emit f.formatChanged("/OTF/head");
        emit f.formatChanged();
        emit f.changedFlagChanged();
        emit f.attachmentChanged("/OTF/gasp");
        emit f.attributesChanged();
    };

    fire(a);
    EXPECT_EQ(counts(), (std::vector<qsizetype>{1, 1, 1, 1, 1, 0}));
    // The spy stores the pointer and not the characters, which works here because the emitted
    // paths are string literals.
    EXPECT_STREQ(format.at(0).at(0).value<const char *>(), "/OTF/head");
    EXPECT_STREQ(attachment.at(0).at(0).value<const char *>(), "/OTF/gasp");

    x.setPath(&b, "/OTF/head");
    // After the switch to b, signals from a must no longer pass, so the counts stay at 1. The last
    // count stays 0 because changing the owner is not the same as losing it.
    fire(a);
    EXPECT_EQ(counts(), (std::vector<qsizetype>{1, 1, 1, 1, 1, 0}));
    fire(b);
    EXPECT_EQ(counts(), (std::vector<qsizetype>{2, 2, 2, 2, 2, 0}));

    x.clear();
    fire(b);
    EXPECT_EQ(counts(), (std::vector<qsizetype>{2, 2, 2, 2, 2, 0}));
}

TEST(XNode, OldOwnerDyingLeavesAReassignedReferenceAlone)
{
    std::vector<TestRecord> items;
    auto *a = new XFile(&items);
    XFile b(&items);
    QZOVffXNode x;
    x.setPath(a, kUnits);
    ASSERT_NE(x.node(), nullptr);
    // Moving to another owner has to end the tie with the first one completely. Otherwise deleting
    // a would empty a reference that now belongs to b.
    x.setPath(&b, kUnits);
    QSignalSpy dropped(&x, &QZOVffXNode::droppedOwner);
    delete a;
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(x.owner(), &b);
    EXPECT_EQ(x.node(), b.findNode(kUnits));
}

TEST(XNode, ValueTextTellsNoValueFromNoNode)
{
    XTree t;
    // The text "noval" means that a node was found but carries no value, as with a branch or a
    // list. The text "none" means that there is no node at all, be it for a wrong path, an empty
    // path or a missing owner.
    struct Case {
        QZOVffNode *owner;
        const char *path;
        const char *text;
        bool ok;
    } cases[] = {
        {t.file, kUnits, "1000", true},
        {t.file, "/OTF/head/Struct", "noval", false},
        {t.file, "/OTF/gasp/List", "noval", false},
        {t.file, "/OTF/head/nothing", "none", false},
        {t.file, "", "none", false},
        {nullptr, kUnits, "none", false},
    };
    for (const Case &c : cases) {
        QZOVffXNode x;
        x.setPath(c.owner, c.path);
        // The flag starts as the opposite of the expected result, so the check passes only if
        // valueText really writes it.
        bool ok = !c.ok;
        EXPECT_EQ(x.valueText(&ok), QString::fromLatin1(c.text)) << c.path;
        EXPECT_EQ(ok, c.ok) << c.path;
        EXPECT_EQ(x.hasValueNode(), c.ok) << c.path;
        // isNull looks at owner and path alone: /OTF/head/nothing finds no node and still is not
        // null.
        EXPECT_EQ(x.isNull(), !c.owner || !*c.path) << c.path;
        x.intValue(&ok);
        EXPECT_EQ(ok, c.ok) << c.path;
    }
}

TEST(XNode, SetChildPathBuildsTheNewPath)
{
    XTree t;
    // An index of -1 means that none is given. Then a relative name is appended and an absolute
    // one replaces the path. With an index the name must be relative: 3 and numRanges give
    // List#3/numRanges, while /OTF/head gives an empty path. A missing or empty name also gives an
    // empty path. Below "/" the index is ignored and no second slash appears.
    struct Case {
        const char *from;
        int index;
        const char *name;
        const char *expected;
    } cases[] = {
        {"/OTF/gasp/List", 3, "numRanges", "/OTF/gasp/List#3/numRanges"},
        {"/OTF/gasp/List", -1, "/OTF/head", "/OTF/head"},
        {"/OTF/gasp/List", 2, nullptr, ""},
        {"/OTF/gasp/List", 2, "", ""},
        {"/OTF/gasp/List", 2, "/OTF/head", ""},
        {"/OTF/gasp/List", -1, nullptr, ""},
        {"/OTF", -1, "head", "/OTF/head"},
        {"/", -1, "OTF", "/OTF"},
        {"/", 4, "OTF", "/OTF"},
        // The new last component loses its index as every stored path does.
        {"/OTF/gasp", -1, "List#2", "/OTF/gasp/List"},
    };
    for (const Case &c : cases) {
        QZOVffXNode x;
        x.setPath(t.file, c.from);
        // childXNode returns a new reference and leaves x as it was, while setChildPath changes x
        // itself. Both have to arrive at the same path, and the owner is kept even when that path
        // is empty.
        const QZOVffXNode child = x.childXNode(c.index, c.name);
        EXPECT_STREQ(child.path(), c.expected) << c.from << " " << c.index << " " << (c.name ? c.name : "(null)");
        EXPECT_EQ(child.owner(), t.file);
        EXPECT_STREQ(x.path(), c.from);
        x.setChildPath(c.index, c.name);
        EXPECT_EQ(x, child);
    }
    QZOVffXNode x;
    x.setPath(t.file, "/OTF/gasp/List");
    // Unlike a reset to the null reference, clearPath keeps the owner. The reference is null all
    // the same, because it needs both parts.
    x.clearPath();
    EXPECT_STREQ(x.path(), "");
    EXPECT_EQ(x.owner(), t.file);
    EXPECT_TRUE(x.isNull());
    EXPECT_EQ(x.pathString(), QString());
}

TEST(XNode, EqualityIgnoresTheResolvedNode)
{
    XTree t;
    std::vector<TestRecord> items;
    XFile other(&items);
    QZOVffXNode a, b, c;
    a.setPath(t.file, kUnits);
    b.setPath(t.file, kUnits);
    c.setPath(&other, kUnits);
    // Only a is resolved before the comparison, so a cached node on one side must not make the two
    // unequal.
    ASSERT_NE(a.node(), nullptr);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a != c);
    EXPECT_EQ(QZOVffXNode(a), a);
    // This overload replaces the path and keeps the owner, so the inequality comes from the path
    // alone.
    b.setPath("/OTF/head");
    EXPECT_TRUE(a != b);
    b = a;
    EXPECT_TRUE(a == b);
    // The cast selects the assignment from a node pointer. A null node clears owner and path
    // alike.
    b = static_cast<QZOVffNode *>(nullptr);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(b, nullXNode);
}

TEST(XNode, AccessorsFollowTheReferencedNode)
{
    XTree t;
    QZOVffXNode st;
    st.setPath(t.file, "/OTF/head/Struct");
    EXPECT_EQ(st.filePath(), QStringLiteral("/nowhere/fonts/Sample.otf"));
    EXPECT_EQ(st.fileDisplayPath(), QStringLiteral("Sample.otf"));
    // The 11 is the default kind that the XFile constructor passes to setFileKind.
    EXPECT_EQ(st.fileType(), 11);
    EXPECT_FALSE(st.isReadOnly());
    EXPECT_EQ(st.childCount(), 2);
    EXPECT_EQ(st.childNames(), (std::vector<std::string>{"unitsPerEm", "flags"}));
    EXPECT_EQ(st.childIndex("flags"), 1);
    EXPECT_EQ(st.childIndex("nothing"), -1);
    EXPECT_EQ(st.childNode("flags"), t.at("/OTF/head/Struct/flags"));
    bool ok = false;
    EXPECT_EQ(st.childIntValue("unitsPerEm", &ok), 1000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(st.childValueText("nothing", &ok), QStringLiteral("none"));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(st.setChildIntValue("flags", 9, false));
    EXPECT_EQ(st.childIntValue("flags"), 9);
    // Not a font interface; no owner is no font either.
    EXPECT_EQ(st.font(), nullptr);
    EXPECT_EQ(nullXNode.font(), nullptr);

    QZOVffXNode units = st.childXNode("unitsPerEm");
    EXPECT_EQ(units.valueType(), int(QZOVValidator::VT_USHORT));
    {
        StdoutCapture notes; // the edit posts its change note
        units.setValueText(QStringLiteral("512"));
    }
    EXPECT_EQ(units.intValue(), 512);

    QZOVffXNode list;
    list.setPath(t.file, "/OTF/gasp/List");
    // For a list the child names are the fields of one record, not its five items.
    EXPECT_EQ(list.childNames(), (std::vector<std::string>{"tag", "value"}));
    EXPECT_EQ(list.itemIntValue(3, "value", &ok), 40);
    EXPECT_TRUE(ok);
    // Valid indexes run from 0 to 4. For 9 the text is "none", for -1 the integer is 0, and both
    // calls lower the flag.
    EXPECT_EQ(list.itemValueText(9, "value", &ok), QStringLiteral("none"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(list.itemIntValue(-1, "value", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(list.itemChild(2, "tag"), t.at("/OTF/gasp/List#2/tag"));
    EXPECT_EQ(list.itemChild(5, "tag"), nullptr);
    // Edits made through the reference reach the borrowed vector, where they are checked below: 99
    // in the second record and the text "7" as the number 7 in the first.
    EXPECT_TRUE(list.setChildInt(1, "value", 99, false));
    list.setChildString(0, "tag", QStringLiteral("7"), false);
    ASSERT_NE(list.listItem(4), nullptr);
    EXPECT_EQ(t.items[1].value, 99);
    EXPECT_EQ(t.items[0].tag, 7);
    EXPECT_EQ(list.listItem(5), nullptr);

    // Without an owner every accessor needs a neutral answer: counts of 0, empty names, null
    // nodes, and read-only, so nothing appears editable.
    QZOVffXNode empty;
    EXPECT_TRUE(empty.isReadOnly());
    EXPECT_EQ(empty.fileType(), 0);
    EXPECT_EQ(empty.childCount(), 0);
    EXPECT_TRUE(empty.childNames().empty());
    EXPECT_EQ(empty.itemCount(), 0);
    EXPECT_EQ(empty.listItem(0), nullptr);
    EXPECT_EQ(empty.childFloatValue("x", &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(empty.fileDisplayPath(), QString());
}

TEST(XNode, CursorsWalkChildrenAndNames)
{
    XTree t;
    QZOVffXNode st;
    st.setPath(t.file, "/OTF/head/Struct");
    QZOVffXNode::childCursor children(st);
    std::vector<std::string> seen;
    // A new cursor already stands on the first child, so the loop tests the index before its first
    // step and calls next only afterwards.
    for (bool more = children.index >= 0; more; more = children.next())
        seen.push_back(children.child.path());
    EXPECT_EQ(seen, (std::vector<std::string>{"/OTF/head/Struct/unitsPerEm", "/OTF/head/Struct/flags"}));
    EXPECT_EQ(children.count, 2);
    // Running off the end sets the index to -1 but leaves the count, and further calls of next
    // keep returning false.
    EXPECT_EQ(children.index, -1);
    EXPECT_FALSE(children.next());

    QZOVffXNode list;
    list.setPath(t.file, "/OTF/gasp/List");
    QZOVffXNode::nameCursor names(list);
    EXPECT_EQ(names.count, 2);
    EXPECT_EQ(names.name, QByteArray("tag"));
    EXPECT_TRUE(names.next());
    EXPECT_EQ(names.name, QByteArray("value"));
    EXPECT_FALSE(names.next());
    EXPECT_EQ(names.index, -1);

    QZOVffXNode nowhere;
    // The reference has an owner but its path finds no node. Its cursor must start exhausted, just
    // like the name cursor built from no reference at all.
    nowhere.setPath(t.file, "/OTF/none");
    const QZOVffXNode::childCursor none(nowhere);
    const QZOVffXNode::nameCursor blank;
    EXPECT_EQ(none.index, -1);
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.child.isNull());
    EXPECT_EQ(blank.index, -1);
    EXPECT_EQ(blank.count, 0);
}

TEST(XNode, SelectionTestsAndOperationsGoThroughTheOwner)
{
    XTree t;
    QZOVffXNode x;
    x.setPath(t.file, kUnits);
    QZOVffXNode none;
    QZOVClipboard clip;
    // What is tested is the path in the selection, not the one in the reference: x points to
    // unitsPerEm and yet answers for records of the list. The reference contributes its owner.
    const QZOVffSelection items("/OTF/gasp/List", 1, 2);
    const QZOVffSelection noPath;
    EXPECT_TRUE(x.canCopySelection(&clip, items));
    EXPECT_TRUE(x.canCut(&clip, items));
    EXPECT_TRUE(x.canGrowSelection(items));
    EXPECT_FALSE(x.canPasteClipboard(&clip, items));
    // Copying and cutting were possible with an empty clipboard. Pasting becomes possible only
    // once the clipboard holds a block for this list.
    clip.setBlock("x", 1, "/OTF/gasp/List");
    EXPECT_TRUE(x.canPasteClipboard(&clip, items));
    EXPECT_FALSE(x.canCopySelection(nullptr, items));
    // Without an owner there is nobody to ask, so each answer is false whether or not the
    // selection has a path.
    for (const QZOVffSelection *sel : {&items, &noPath}) {
        EXPECT_FALSE(none.canCut(&clip, *sel));
        EXPECT_FALSE(none.canCopySelection(&clip, *sel));
        EXPECT_FALSE(none.canPasteClipboard(&clip, *sel));
        EXPECT_FALSE(none.canGrowSelection(*sel));
    }
    EXPECT_FALSE(x.canCopySelection(&clip, noPath));
    EXPECT_FALSE(x.canGrowSelection(QZOVffSelection("/OTF/head/Struct/nothing")));

    // The refused call comes first. The size of 3 afterwards shows that only the second call
    // removed the two selected records from the five.
    EXPECT_FALSE(none.removeSelection(items, 0, false));
    EXPECT_TRUE(x.removeSelection(items, 0, false));
    EXPECT_EQ(t.items.size(), 3u);
    EXPECT_TRUE(x.touchSelection(QZOVffSelection(kUnits), 0, false));
}
