/*
 * Exercises file nodes as the root of a node tree, along with struct nodes, selections and the
 * typed child helpers. TestFile builds a small tree over its own record, so an edit made by node
 * path can be followed through the change signals, the printed notes, the last selection and
 * finally the record itself, which is updated when checkAccess succeeds. Rebuilding children runs
 * between beginChildUpdate and endChildUpdate, and a child not added again in between is dropped.
 * Several tests compare liveNodeCount before and after a step to see whether nodes were created or
 * destroyed.
 */
#include "nodefixtures.h"
#include "qzovfffile.h"
#include "qzovffstruct.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A file node with one record below it, built on load.
class TestFile : public QZOVffFile
{
public:
    TestFile(const QString &path, int access = 0) : QZOVffFile(path, access) {}
    // Can run more than once. An existing "head" is added again so that it survives the update and
    // pointers to it stay valid; otherwise a new node is created with this file as its parent. The
    // dynamic_cast also yields null for a child of another class, which leads to a new node too.
    void loadChildren() override
    {
        beginChildUpdate();
        if (auto *s = dynamic_cast<TestStruct *>(child("head")))
            addChild(s);
        else
            new TestStruct(this, "head", &record);
        endChildUpdate();
    }
    // The node "head" is given the address of this record, so the save test can read stored values
    // straight from here.
    TestRecord record{1000, 2};
};

// The content is flushed when the QFile goes out of scope, so the file is complete by the time the
// path is returned.
QString touch(const QTemporaryDir &dir, const char *name, const QByteArray &content = "x")
{
    QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

} // namespace

TEST(FileNode, RootsTheTreeAndReportsEveryChange)
{
    QTemporaryDir dir;
    TestFile file(touch(dir, "a.otf"));
    EXPECT_EQ(file.nodePath(), QByteArray("/"));
    EXPECT_EQ(file.fileNode(), &file);
    EXPECT_EQ(file.fileName(), QStringLiteral("a.otf"));
    // formatChanged is overloaded, with and without a path; qOverload picks the one to spy on. One
    // change must emit both.
    QSignalSpy format(&file, qOverload<>(&QZOVffFile::formatChanged));
    QSignalSpy formatPath(&file, qOverload<const char *>(&QZOVffFile::formatChanged));
    QSignalSpy flag(&file, &QZOVffFile::changedFlagChanged);

    StdoutCapture out;
    file.setIntValue("head/tag", 2048, true);
    file.setIntValue("head/value", 7, true);
    EXPECT_EQ(out.take(), "[NOTE] \"a.otf\" has been changed at \"/head/tag\".\n"
                          "[NOTE] \"a.otf\" has been changed at \"/head/value\".\n");
    EXPECT_EQ(format.count(), 2);
    EXPECT_EQ(formatPath.count(), 2);
    // Two edits but one signal: the flag is reported when it flips, not per edit. clearChanged()
    // flips it back and brings the count to 2.
    EXPECT_EQ(flag.count(), 1);
    EXPECT_TRUE(file.isChanged());
    ASSERT_NE(file.lastChangeSelection(), nullptr);
    EXPECT_STREQ(file.lastChangeSelection()->nodepath(), "/head/value");
    // Every node below sees the file's selection records.
    EXPECT_EQ(file.findNode("head/tag")->lastChangeSelection(), file.lastChangeSelection());

    file.clearChanged();
    EXPECT_EQ(flag.count(), 2);
    EXPECT_FALSE(file.isChanged());
}

TEST(FileNode, BlockedSignalsStillMarkTheChange)
{
    QTemporaryDir dir;
    TestFile file(touch(dir, "a.ttf"));
    // The tree is built before signals are blocked, so the edit is the only thing that happens in
    // the blocked stretch.
    file.ensureLoaded();
    QSignalSpy format(&file, qOverload<>(&QZOVffFile::formatChanged));
    file.blockSignals(true);
    StdoutCapture out;
    file.setIntValue("head/tag", 5, true);
    // The note is silenced together with the signals, yet the changed flag and the last selection
    // are still recorded, as the checks below show.
    EXPECT_EQ(out.take(), "");
    file.blockSignals(false);
    EXPECT_EQ(format.count(), 0);
    EXPECT_TRUE(file.isChanged());
    EXPECT_STREQ(file.lastChangeSelection()->nodepath(), "/head/tag");
}

TEST(FileNode, AttributesAndAccess)
{
    QTemporaryDir dir;
    QString path = touch(dir, "a.otf");
    TestFile file(path);
    file.addAttribute("a");
    // A null attribute is skipped and leaves no empty item: the result is "a,b", not "a,,b".
    file.addAttribute(nullptr);
    file.addAttribute("b");
    EXPECT_EQ(file.attributes(), QByteArray("a,b"));
    file.clearAttributes();
    file.addAttribute("cff_subrize");
    // The test is not for a whole item: "cff" is found inside "cff_subrize".
    EXPECT_TRUE(file.hasAttribute("cff"));
    EXPECT_FALSE(file.hasAttribute("ugl"));
    file.addAttribute("uglnohints");
    // This call empties the attributes as well, here "cff_subrize" and "uglnohints".
    file.clearAttachmentText();
    EXPECT_TRUE(file.attributes().isEmpty());
    EXPECT_FALSE(file.hasAttribute("cff"));

    // Own flags rule; without them the file's rights do.
    EXPECT_EQ(file.accessFlags(), 2);
    EXPECT_FALSE(file.findNode("head/tag")->isReadOnly());
    // Same path as the writable node above, so the flag 1 alone makes the difference, and it
    // reaches the nodes below the file.
    TestFile readOnly(path, 1);
    EXPECT_EQ(readOnly.accessFlags(), 1);
    EXPECT_TRUE(readOnly.findNode("head/tag")->isReadOnly());
    TestFile missing(dir.filePath(QStringLiteral("no/such/file.otf")));
    EXPECT_EQ(missing.accessFlags(), 0);
}

TEST(FileNode, SaveAsSwitchesPathAndKeepsTheOldTarget)
{
    QTemporaryDir dir;
    QString path = touch(dir, "a.otf");
    // The target exists beforehand with known content, so that truncating it too early would show.
    QString target = touch(dir, "b.otf", "keep me");
    TestFile file(path);
    file.setIntValue("head/tag", 4096, false);
    QSignalSpy moved(&file, &QZOVffFile::filePathChanged);

    // Saving under the same path stores the tree and moves nothing.
    EXPECT_EQ(file.checkAccess(path), 1);
    EXPECT_EQ(file.record.tag, 4096);
    EXPECT_EQ(moved.count(), 0);

    // A second value is needed: the record already holds 4096, so only a new number proves that
    // switching the path stores the tree again.
    file.setIntValue("head/tag", 8192, false);
    EXPECT_EQ(file.checkAccess(target), 1);
    EXPECT_EQ(file.filePath(), target);
    EXPECT_EQ(file.localFilePath(), QFile::encodeName(target));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(file.record.tag, 8192);
    // Until a complete new file is written, the old target stays as it was.
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));

    // The directory does not exist, so the check returns 2, reports the denied path and keeps the
    // path set before.
    QString denied = dir.filePath(QStringLiteral("missing/c.otf"));
    StdoutCapture out;
    EXPECT_EQ(file.checkAccess(denied), 2);
    EXPECT_EQ(out.take(), "[ERROR] File \"" + denied.toStdString() + "\" access denied.\n");
    EXPECT_EQ(file.filePath(), target);

    // Closing drops the tree and resets the status.
    int live = liveNodeCount;
    EXPECT_EQ(file.close(), 1);
    EXPECT_EQ(file.status(), 1);
    EXPECT_LT(liveNodeCount, live);
    // Asks only for children that are already loaded; loading here would build "head" again and
    // hide that close() removed it.
    EXPECT_EQ(file.childNodes(QZOVffNode::ChildrenIfLoaded).size(), 0);
}

TEST(StructNode, FactoriesRefreshInPlace)
{
    TestRoot root;
    QZOVffStruct s(&root, "s");
    s.beginChildUpdate();
    QZOVffValue *a = s.addIntValue("a", 10, 1);
    // Adding the same name twice within one update returns the same node with the new value, so
    // "a" appears once in the order below and keeps its first place.
    QZOVffValue *again = s.addIntValue("a", 10, 2);
    QZOVffValue *t = s.addTextValue("t", QStringLiteral("x"));
    QZOVffValue *r = s.addRawValue("r", 4, "abcd");
    QZOVffValue *f = s.addFloatValue("f", 19, 0.5);
    s.endChildUpdate();
    EXPECT_EQ(a, again);
    EXPECT_EQ(a->intValue(), 2);
    QList<QZOVffNode *> order = s.childNodes(QZOVffNode::ChildrenIfLoaded);
    EXPECT_EQ(order, (QList<QZOVffNode *>{a, t, r, f}));

    // A refresh changes type, hex mode and access along with the value.
    s.beginChildUpdate();
    // 255 with the hex flag reads "0xff", and the access value 1 makes the node read-only. The
    // node itself stays the same, so pointers held elsewhere survive a refresh.
    EXPECT_EQ(s.addIntValue("a", 5, 255, true, 1), a);
    EXPECT_EQ(s.addTextValue("t", QStringLiteral("y")), t);
    s.endChildUpdate();
    EXPECT_EQ(a->valueType(), 5);
    EXPECT_EQ(a->text(), QStringLiteral("0xff"));
    EXPECT_TRUE(a->isReadOnly());
    EXPECT_EQ(t->text(), QStringLiteral("y"));
    // "r" and "f" were not added again in the second update, so they are gone and the pointers r
    // and f must not be used any more.
    EXPECT_EQ(s.child("r"), nullptr);
    EXPECT_EQ(s.child("f"), nullptr);
}

TEST(Selection, RangesAndAssignment)
{
    // A last index of -1 means a single item (5 becomes 5 to 5), reversed bounds are swapped (7, 3
    // becomes 3 to 7), and a first index of -1 means no range whatever the last one is. Index 0 is
    // a valid range.
    struct Case {
        int first, last;
        int expFirst, expLast;
    } cases[] = {{5, -1, 5, 5}, {7, 3, 3, 7}, {-1, 9, -1, -1}, {0, 0, 0, 0}};
    for (const Case &c : cases) {
        QZOVffSelection sel("/a/List", c.first, c.last);
        EXPECT_EQ(sel.first(), c.expFirst);
        EXPECT_EQ(sel.last(), c.expLast);
        EXPECT_EQ(sel.hasRange(), c.expFirst != -1);
    }
    QZOVffSelection none("/a");
    // Without a first index there is nothing to extend, so setting the last one leaves the
    // selection without a range.
    none.setLast(9);
    EXPECT_FALSE(none.hasRange());
    QZOVffSelection one("/a", 2, 4);
    one.setLast(8);
    EXPECT_EQ(one.last(), 8);

    QZOVffSelection two("/a", 1, 2);
    two.indices().addRange(5, 6);
    EXPECT_EQ(two.indices().rangeCount(), 2);
    QZOVffSelection copy;
    copy = two;
    // Assignment carries over the path and the first range only: 1 to 2 arrives, 5 to 6 does not.
    EXPECT_EQ(copy.indices().rangeCount(), 1);
    EXPECT_EQ(copy, QZOVffSelection("/a", 1, 2));
    EXPECT_FALSE(QZOVffSelection(nullptr).hasNodepath());
    // Touching ranges merge.
    QZOVffSelection merged("/a", 1, 2);
    merged.indices().addRange(3, 4);
    EXPECT_EQ(merged.indices().rangeCount(), 1);
    EXPECT_EQ(merged.last(), 4);
}

TEST(TypedChildren, FindAndCreateCheckTheClass)
{
    TestTree t;
    t.font->ensureLoaded();
    EXPECT_NE(QZOVff::find<TestStruct>(t.font, "head"), nullptr);
    EXPECT_EQ(QZOVff::find<TestList>(t.font, "head"), nullptr);
    int live = liveNodeCount;
    EXPECT_EQ(QZOVff::find<TestStruct>(t.font, "missing"), nullptr);
    // Looking for a child that does not exist must not create one.
    EXPECT_EQ(liveNodeCount, live);
    EXPECT_NE(QZOVff::find<QZOVffList>(t.font, "List"), nullptr);

    // A slot keeps a child of the right class and replaces one of another.
    struct ItemList : QZOVffList {
        ItemList(void *, QZOVffNode *parent, const char *name, int access) : QZOVffList(parent, name, access) {}
    };
    struct OtherList : QZOVffList {
        OtherList(void *, QZOVffNode *parent, const char *name, int access) : QZOVffList(parent, name, access) {}
    };
    TestRoot root;
    ItemList *made = QZOVff::create<ItemList>(nullptr, &root, "Items");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(root.child("Items"), made);
    EXPECT_EQ(QZOVff::create<ItemList>(made, &root, "Items"), made);
    int before = liveNodeCount;
    // Replaces the child, so made dangles from here on and must not be dereferenced.
    OtherList *other = QZOVff::create<OtherList>(made, &root, "Items");
    // The old child is gone, so the new one may well take its address: the
    // class tells them apart.
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<ItemList *>(static_cast<QZOVffNode *>(other)), nullptr);
    EXPECT_EQ(root.child("Items"), other);
    // One node was destroyed and one created, so an equal count shows that the replaced list did
    // not leak.
    EXPECT_EQ(liveNodeCount, before);
}
