/*
 * Exercises the node tree through paths, loading, change marking, refused operations and the
 * registry behind the children. Nodes are looked up with findNode, which loads the nodes it passes
 * through. A list shows one current item at a time through a single set of children, so an index
 * in a path also selects that item, and the order of lookups matters in the list tests. Expected
 * identities are compared as pointers, because a reload keeps nodes that are still wanted. The
 * last test needs no tree and checks the functions that work on path text alone.
 */
#include "nodefixtures.h"
#include "nodepath.h"

#include <QSignalSpy>
#include <functional>

namespace {

// Visits every node below (and including) n, loading as it goes.
void walk(QZOVffNode *n, const std::function<void(QZOVffNode *)> &f)
{
    f(n);
    // ChildrenLoad only asks for loading and lists nothing by itself, so it is combined with a
    // flag that does the listing.
    for (QZOVffNode *c : n->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenAlways))
        walk(c, f);
}

} // namespace

TEST(NodeTree, EveryNodePathResolvesBackToItsNode)
{
    TestTree t;
    auto *list = static_cast<TestList *>(t.root.findNode("font/List"));
    ASSERT_NE(list, nullptr);
    for (int item = 0; item < 4; ++item) {
        // The item has to be selected before the walk, because the list's children stand for the
        // current item and their paths carry its index.
        ASSERT_TRUE(list->selectItem(item));
        int visited = 0;
        walk(&t.root, [&](QZOVffNode *n) {
            ++visited;
            // While an item is selected, the list's own path ends in its index. That keeps the
            // lookup below harmless: a path ending in plain "List" would drop the current item in
            // the middle of the walk.
            QByteArray path = n->nodePath();
            EXPECT_EQ(t.root.findNode(path), n) << path.constData();
            // Resolving relative to any node with an absolute path reaches the same node.
            EXPECT_EQ(t.font->findNode(path), n) << path.constData();
        });
        // A lower bound, so that the test cannot pass on a walk that reached hardly anything.
        EXPECT_GE(visited, 9);
    }
    // Item 3 is still selected from the last round. nodePath includes the index, basePath leaves
    // it out.
    EXPECT_EQ(list->nodePath(), QByteArray("/font/List#3"));
    EXPECT_EQ(list->basePath(), QByteArray("/font/List"));
    EXPECT_EQ(t.root.findNode("/font/List#3/value")->nodePath(), QByteArray("/font/List#3/value"));
    EXPECT_EQ(t.root.nodePath(), QByteArray("/"));
    EXPECT_EQ(t.root.findNode("font/b/leaf")->depth(), 3);
}

TEST(NodeTree, RelativeAndSpecialPathsResolve)
{
    TestTree t;
    QZOVffNode *head = t.root.findNode("font/head");
    QZOVffNode *b = t.root.findNode("font/b");
    QZOVffNode *list = t.root.findNode("font/List");
    ASSERT_TRUE(head && b && list);
    // An empty or null path means the starting node itself. Going up from the root gives null, a
    // trailing slash is ignored, and a name that merely begins with a dot is not taken for a "."
    // step.
    struct Case {
        QZOVffNode *from;
        const char *path;
        QZOVffNode *expected;
    } cases[] = {
        {t.font, "", t.font},
        {t.font, nullptr, t.font},
        {head, "/", &t.root},
        {head, "/..", nullptr},
        {t.font, "head/", head},
        {t.font, "./head", head},
        {t.font, "head/../b", b},
        {t.font, "b/leaf/../..", t.font},
        {t.font, "nothing", nullptr},
        {t.font, ".hidden", nullptr},
        {head, "../List", list},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.from->findNode(c.path), c.expected) << (c.path ? c.path : "(null)");
}

TEST(NodeTree, ListComponentsSelectItemsOrWarn)
{
    TestTree t;
    auto *list = static_cast<TestList *>(t.root.findNode("font/List"));
    // A negative, non-numeric or too large index fails without a message; the list has four items,
    // so 9 is out of range. Warnings come only for an index on a node that is no list and for
    // stepping into a list that has no current item. Stepping up from such a list is allowed.
    struct Case {
        const char *path;
        bool found;
        const char *message; // substring of what is posted, or "" for silence
    } cases[] = {
        {"font/List#-1/tag", false, ""},
        {"font/List#abc/tag", false, ""},
        {"font/List#9/tag", false, ""},
        {"font/b/leaf#2", false, "[WARNING] Element index given for none list node \"leaf\"."},
        {"font/List/tag", false, "[WARNING] No index given for unloaded intermediate list node \"List\"."},
        {"font/List/..", true, ""},
        {"font/List#2/tag", true, ""},
    };
    for (const Case &c : cases) {
        // Each row starts without a current item. Otherwise "font/List/tag" could resolve through
        // an item that an earlier path had selected.
        list->unselectItem();
        StdoutCapture out;
        QZOVffNode *n = t.root.findNode(c.path);
        std::string posted = out.take();
        EXPECT_EQ(n != nullptr, c.found) << c.path;
        if (*c.message)
            EXPECT_NE(posted.find(c.message), std::string::npos) << c.path << ": " << posted;
        else
            EXPECT_EQ(posted, "") << c.path;
    }
    EXPECT_EQ(t.root.findNode("font/List#2/tag")->nodePath(), QByteArray("/font/List#2/tag"));
    // The lookup above has selected item 2 as a side effect.
    EXPECT_EQ(list->currentIndex(), 2);
    // An index alone applies to the node reached so far.
    EXPECT_EQ(list->findNode("#1"), list);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(t.root.intValue("font/List#1/value"), 20);
    // With a current item the list may stand in the middle without an index.
    EXPECT_EQ(t.root.intValue("font/List/value"), 20);
    // As the last component the list drops its current item.
    EXPECT_EQ(t.root.findNode("font/List"), list);
    EXPECT_FALSE(list->hasCurrentItem());
    EXPECT_EQ(t.root.findNode("font/List/.."), t.font);
}

TEST(NodeTree, PathsOverTheLimitAreRefused)
{
    TestTree t;
    QByteArray dots;
    for (int i = 0; i < 510; ++i)
        dots += "./";
    // Each "./" stays on the same node, so the prefix only adds length. 508 pairs make 1016 bytes
    // and "font/b/" adds 7, which gives 1023, the longest path accepted. Cutting at an even count
    // keeps the pairs whole.
    QByteArray ok = dots.left(1016) + "font/b/";
    ASSERT_EQ(ok.size(), 1023);
    EXPECT_EQ(t.root.findNode(ok), t.root.findNode("font/b"));

    // 509 pairs make 1018 bytes and "font/b" adds 6: 1024, one too many.
    QByteArray tooLong = dots.left(1018) + "font/b";
    ASSERT_EQ(tooLong.size(), 1024);
    StdoutCapture out;
    EXPECT_EQ(t.root.findNode(tooLong), nullptr);
    EXPECT_NE(out.take().find("[ERROR] Node path overflow with \""), std::string::npos);
    // The limit counts what follows the leading "/" of an absolute path.
    EXPECT_EQ(t.root.findNode(QByteArray("/") + ok), t.root.findNode("font/b"));
}

TEST(NodeTree, ChangeMarkingClimbsToTheRoot)
{
    TestTree t;
    auto *leaf = static_cast<QZOVffValue *>(t.root.findNode("font/b/leaf"));
    ASSERT_NE(leaf, nullptr);
    EXPECT_FALSE(t.root.isChanged());
    leaf->changeInt(9);
    for (QZOVffNode *n = leaf; n; n = n->parentNode())
        EXPECT_TRUE(n->isChanged()) << n->nodePath().constData();
    // One edit is recorded once, under the path of the value that changed, although each node up
    // to the root was marked.
    ASSERT_EQ(t.root.changes.size(), 1u);
    EXPECT_EQ(t.root.changes[0], QByteArray("/font/b/leaf"));
    EXPECT_FALSE(t.root.findNode("font/head")->isChanged());

    // The same value again is no change.
    leaf->changeInt(9);
    EXPECT_EQ(t.root.changes.size(), 1u);

    // Setting by path without notification marks only the value itself.
    TestTree u;
    // Needs a tree of its own, as the root of the first one is already marked as changed.
    u.root.setIntValue("font/b/leaf", 11, false);
    EXPECT_TRUE(u.root.findNode("font/b/leaf")->isChanged());
    EXPECT_FALSE(u.root.isChanged());
    EXPECT_EQ(u.root.intValue("font/b/leaf"), 11);
}

TEST(NodeTree, RebuildKeepsSurvivingChildrenAndDropsObsoleteOnes)
{
    TestTree t;
    auto *head = static_cast<TestStruct *>(t.root.findNode("font/head"));
    head->withExtra = true;
    // The flag is read when the children are built, so the node must be unloaded for the next
    // lookup to build them again.
    head->markUnloaded();
    QZOVffNode *tag = head->findNode("tag");
    QZOVffNode *value = head->findNode("value");
    ASSERT_NE(head->findNode("extra"), nullptr);
    QList<QZOVffNode *> before = head->childNodes(QZOVffNode::ChildrenIfLoaded);

    t.head.tag = 2048;
    head->withExtra = false;
    // Counted while the extra node still exists, so the drop by one after the reload is that node
    // alone.
    int live = liveNodeCount;
    head->markUnloaded();
    head->ensureLoaded();
    QList<QZOVffNode *> after = head->childNodes(QZOVffNode::ChildrenIfLoaded);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], tag);
    EXPECT_EQ(after[1], value);
    // These are pointers, so equality means the same node objects survived. The third entry of
    // before now points to a deleted node and must not be used.
    EXPECT_EQ(before.mid(0, 2), after);
    // The surviving node was refilled from the record, not just kept with its old value.
    EXPECT_EQ(static_cast<QZOVffValue *>(tag)->intValue(), 2048);
    EXPECT_EQ(head->child("extra"), nullptr);
    EXPECT_EQ(liveNodeCount, live - 1);

    // A later rebuild that adds the field again makes a new node.
    head->withExtra = true;
    head->markUnloaded();
    head->ensureLoaded();
    EXPECT_NE(head->child("extra"), nullptr);
    // The total is back at the earlier count. Addresses would prove nothing here, since a new node
    // may reuse freed memory.
    EXPECT_EQ(liveNodeCount, live);
}

TEST(NodeTree, IterationFollowsUpdateOrderThenNameOrder)
{
    // The root is declared first so that the local nodes below it are destroyed before their
    // parent.
    TestRoot root;
    TestBranch branch(&root, "x", [](TestBranch *b) {
        b->keep<QZOVffValue>("b", 5, 1, false, "b");
        b->keep<QZOVffValue>("a", 5, 2, false, "a");
    });
    auto names = [&] {
        QByteArrayList out;
        for (QZOVffNode *c : branch.childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
            out << c->name();
        return out;
    };
    // The order is that of the keep calls, not of the names.
    EXPECT_EQ(names(), (QByteArrayList{"b", "a"}));
    // A child entered outside an update drops the recorded order.
    new QZOVffValue(&branch, 5, 3, false, "c");
    EXPECT_EQ(names(), (QByteArrayList{"a", "b", "c"}));

    // The base load deletes every child and leaves the node loaded with none.
    QZOVffNode plain(&root, "plain");
    new QZOVffValue(&plain, 5, 3, false, "c");
    EXPECT_EQ(plain.child("c") != nullptr, true);
    plain.loadChildren();
    EXPECT_TRUE(plain.isLoaded());
    EXPECT_EQ(plain.childCount(), 0);
}

TEST(NodeTree, ChildListingFlagsAndAccessInheritance)
{
    TestTree t;
    // ChildrenIfLoaded never triggers a load: the list stays empty and the node stays unloaded.
    // Adding ChildrenLoad loads first and then lists the three children. ChildrenLoad alone
    // returns nothing even though the node is loaded by then.
    EXPECT_TRUE(t.font->childNodes(QZOVffNode::ChildrenIfLoaded).isEmpty());
    EXPECT_FALSE(t.font->isLoaded());
    EXPECT_EQ(t.font->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded).size(), 3);
    EXPECT_TRUE(t.font->childNodes(QZOVffNode::ChildrenLoad).isEmpty());

    // Own flags of 0 take over those of the parent; otherwise only the bits set in both remain, so
    // 2 and 3 give 2, and 1 and 3 give 1. A child can narrow its access but not widen it. Bit 2 is
    // the one that makes a node writable.
    struct Case {
        int parent, own, expected;
    } cases[] = {{1, 3, 1}, {1, 0, 1}, {3, 0, 3}, {3, 1, 1}, {2, 3, 2}};
    for (const Case &c : cases) {
        TestRoot root(c.parent);
        QZOVffNode child(&root, "c", c.own);
        EXPECT_EQ(child.accessFlags(), c.expected) << c.parent << "/" << c.own;
        EXPECT_EQ(child.isReadOnly(), !(c.expected & 2));
    }
}

TEST(NodeTree, PathsAreInvalidatedWithSignalsWhenAListItemChanges)
{
    TestTree t;
    auto *list = static_cast<TestList *>(t.root.findNode("font/List#0"));
    QZOVffNode *tag = t.root.findNode("font/List#0/tag");
    ASSERT_TRUE(list && tag);
    EXPECT_EQ(tag->nodePath(), QByteArray("/font/List#0/tag"));
    // Created after the first path was asked for and before the new selection, so the signals it
    // counts belong to the move.
    QSignalSpy spy(tag, &QZOVffNode::nodePathChanged);
    // The item's children are rebuilt in place, so the same node moves to item 3.
    ASSERT_TRUE(list->selectItem(3));
    EXPECT_EQ(t.root.findNode("font/List#3/tag"), tag);
    EXPECT_GE(spy.count(), 1);
    EXPECT_EQ(tag->nodePath(), QByteArray("/font/List#3/tag"));
}

TEST(NodeTree, ValueTextTellsNoValueFromNoNode)
{
    TestTree t;
    // Starts as true, so that the false below must have been written by the call.
    bool ok = true;
    EXPECT_EQ(t.root.valueText("font/head", &ok), QStringLiteral("noval"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(t.root.valueText("font/none", &ok), QStringLiteral("none"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(t.root.valueText("font/head/tag", &ok), QStringLiteral("1000"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(t.root.intValue("font/head/value", &ok), -5);
    EXPECT_TRUE(ok);
    // An integer node is not converted: reading it as a float gives 0.0 with ok false, and setting
    // a float on it is refused.
    EXPECT_DOUBLE_EQ(t.root.floatValue("font/head/value", &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(t.root.setFloatValue("font/head/value", 1.0, true));
    EXPECT_TRUE(t.root.setIntValue("font/head/value", 12, true));
    // The edit sits in the value node; storing the structure carries the 12 into the record behind
    // it.
    t.root.findNode("font/head")->storeIfLoaded();
    EXPECT_EQ(t.head.value, 12);
}

TEST(NodeTree, DefaultHandlersPostTheirMessages)
{
    TestTree t;
    QZOVffNode *b = t.root.findNode("font/b");
    // The null clipboards are enough, because these default handlers only post a message and
    // return false. The comparison below is exact, so one line per call is expected and nothing
    // more.
    struct Case {
        std::function<bool()> op;
        const char *text;
    } cases[] = {
        {[&] { return b->removeChild("/font/b/x", 0, false); },
         "[ERROR] Don't know how to remove child node \"/font/b/x\"."},
        {[&] { return b->copyToClipboard(nullptr); }, "[ERROR] Don't know how to copy node \"/font/b\"."},
        {[&] { return b->grow(QZOVffSelection()); }, "[ERROR] Don't know how to grow node \"/font/b\"."},
        {[&] { return b->pasteFromClipboard(nullptr, QZOVffSelection()); },
         "[ERROR] Don't know how to paste \"\" to node \"/font/b\"."},
    };
    for (const Case &c : cases) {
        StdoutCapture out;
        EXPECT_FALSE(c.op());
        EXPECT_EQ(out.take(), std::string(c.text) + "\n");
    }
}

TEST(NodeTree, RegistryMisuseIsReportedAndChangesNothing)
{
    // A node without a parent is enough to reach a registry. Its messages go to stderr, hence the
    // different capture.
    QZOVffNode owner(nullptr, "r");
    QZOVffRegistry &reg = *owner.registry();
    testing::internal::CaptureStderr();
    // Opens the update. Until finishUpdate, a second prepareUpdate and addChild are refused; after
    // it, finishing again and asking for obsolete values are refused.
    EXPECT_TRUE(reg.prepareUpdate());
    EXPECT_FALSE(reg.prepareUpdate());
    EXPECT_FALSE(reg.addChild("x", nullptr));
    EXPECT_TRUE(reg.finishUpdate(true));
    EXPECT_FALSE(reg.finishUpdate(true));
    EXPECT_TRUE(reg.obsoleteValues().empty());
    std::string err = testing::internal::GetCapturedStderr();
    // Each of the four misuses writes two lines, first the state and then the refused request, in
    // the order of the calls above.
    EXPECT_EQ(err,
              "[zovnode error]  : update not finished.\n"
              "[zovnode error]  : prepare update request within update.\n"
              "[zovnode error]  : update not finished.\n"
              "[zovnode error]  : add child request within update.\n"
              "[zovnode error]  : update not prepared.\n"
              "[zovnode error]  : finish update request out of update.\n"
              "[zovnode error]  : update not prepared.\n"
              "[zovnode error]  : obsolete value list request out of update.\n");
    EXPECT_FALSE(reg.isUpdating());
}

TEST(NodeTree, NodeCountersFollowConstructionAndDeletion)
{
    // The counters are global and other tests have used them, so only differences from these
    // starting values mean anything.
    int live = liveNodeCount, created = createdNodeCount;
    {
        TestTree t;
        t.root.findNode("font/List#1/tag");
        EXPECT_GT(liveNodeCount, live);
        EXPECT_GE(maxLiveNodeCount, liveNodeCount);
    }
    // The tree ended with the block above, and its deletion must bring the live count back
    // exactly. The count of created nodes is not lowered by deletion.
    EXPECT_EQ(liveNodeCount, live);
    EXPECT_GT(createdNodeCount, created);
}

TEST(NodePath, TextFunctions)
{
    // An index already on the last part is replaced, not added to: List#3 becomes List#5. Digits
    // without "#" belong to the name, so "12" becomes "12#5".
    struct {
        const char *path;
        unsigned index;
        const char *expected;
    } appendIndex[] = {
        {"/a/List#3", 5, "/a/List#5"}, {"/a/List", 5, "/a/List#5"}, {"/a/12", 5, "/a/12#5"}, {"", 0, "#0"}};
    for (auto &c : appendIndex)
        EXPECT_EQ(nodePathAppendIndex(c.path, c.index), QByteArray(c.expected)) << c.path;

    // A collection member's part becomes "/OTF"; anything that is not a
    // numbered member stays as it is.
    struct {
        const char *path, *expected;
    } fontRelative[] = {
        {"/TTC/OTF3/head", "/OTF/head"}, {"/TTC/OTF12/name/List#2", "/OTF/name/List#2"},
        {"/TTC/OTF3", "/OTF"},           {"/TTC/OTF/head", "/TTC/OTF/head"},
        {"/TTC/OTF", "/TTC/OTF"},        {"/TTC/OTF3x/head", "/TTC/OTF3x/head"},
        {"/OTF/head", "/OTF/head"},      {"/TTC", "/TTC"},
    };
    for (auto &c : fontRelative)
        EXPECT_EQ(nodePathFontRelative(c.path), QByteArray(c.expected)) << c.path;

    // k picks the component: 0 is the last one and 1 the one before it. The result is -1 when that
    // component has no index, as with a#7/b and k 0, when the index is not a number, or when the
    // path is null or too short.
    struct {
        const char *path;
        int k;
        int expected;
    } index[] = {{"/a#1/b#2", 0, 2}, {"/a#1/b#2", 1, 1}, {"a#7/b", -1, 7}, {"a#7/b", 0, -1},
                 {"a/b#x", 0, -1},   {"a/b#4", -2, 4},   {"a/b", 5, -1},   {nullptr, 0, -1}};
    for (auto &c : index)
        EXPECT_EQ(nodePathIndex(c.path, c.k), c.expected) << (c.path ? c.path : "(null)") << " k=" << c.k;

    // nodePathSameNode overlooks an index only on the last component, so List#2 matches List but
    // List#2/x does not match List/x. The other function overlooks indices in the middle too. Two
    // null paths are equal; null and a real path are not.
    struct {
        const char *a, *b;
        bool same, equalIgnoringIndices;
    } compare[] = {
        {"/f/List#2", "/f/List", true, true},       {"/f/List#2/x", "/f/List/x", false, true},
        {"/f/List#2/x", "/f/List#9/x", false, true}, {"/f/Lis", "/f/List", false, false},
        {nullptr, nullptr, true, true},              {"/f", nullptr, false, false},
    };
    for (auto &c : compare) {
        EXPECT_EQ(nodePathSameNode(c.a, c.b), c.same) << (c.a ? c.a : "null") << " ~ " << (c.b ? c.b : "null");
        EXPECT_EQ(nodePathEqualIgnoringIndices(c.a, c.b), c.equalIgnoringIndices)
            << (c.a ? c.a : "null") << " ~ " << (c.b ? c.b : "null");
    }

    // The parent loses its own index unless the second argument asks to keep it.
    EXPECT_EQ(nodePathParent("/a/List#3/x"), QByteArray("/a/List"));
    EXPECT_EQ(nodePathParent("/a/List#3/x", true), QByteArray("/a/List#3"));
    EXPECT_EQ(nodePathParent("plain"), QByteArray());
    QByteArray buf;
    // Without a slash there is no parent, and this variant says so with null where nodePathParent
    // returns an empty array.
    EXPECT_EQ(nodePathParentText("plain", buf), nullptr);
    EXPECT_STREQ(nodePathParentText("a/b", buf), "a");
    EXPECT_EQ(nodePathLastName("/a/List#3"), QByteArray("List#3"));
    // Only the index of the last component goes; #1 further up stays.
    EXPECT_EQ(nodePathStripIndex("/a#1/b#2"), QByteArray("/a#1/b"));
    EXPECT_EQ(nodePathStripIndex("/a#1/b"), QByteArray("/a#1/b"));
    EXPECT_EQ(nodePathIndexedChild("List", 4, "tag"), QByteArray("List#4/tag"));
    EXPECT_EQ(nodePathAppend("/a", "b"), QByteArray("/a/b"));
    EXPECT_EQ(nodePathAppend("/a", ""), QByteArray("/a"));
    EXPECT_TRUE(nodePathRelated("/a/b", "/a"));
    EXPECT_FALSE(nodePathRelated("", "/a"));
    EXPECT_FALSE(nodePathStartsWith("", "/a"));

    QByteArray name;
    int idx = 0;
    // Takes one component off the front: the leading slash is skipped, name and index are filled
    // in, and the rest begins after the next slash. Null means that this was the last component,
    // as in the second call, which also sets idx back to -1 instead of leaving the 12.
    const char *rest = nodePathParseIndex("/List#12/x/y", name, &idx);
    EXPECT_EQ(name, QByteArray("List"));
    EXPECT_EQ(idx, 12);
    EXPECT_STREQ(rest, "x/y");
    rest = nodePathParseIndex("last", name, &idx);
    EXPECT_EQ(rest, nullptr);
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(name, QByteArray("last"));

    // Whole components are compared, so OTF1 is not above OTF10, and a path counts as below
    // itself. An ancestor without an index covers each item of the list, while TDEntry#2 covers
    // only its own. An empty or null ancestor is above nothing.
    struct {
        const char *ancestor, *path;
        bool below;
    } below[] = {
        {"/TTC/OTF1", "/TTC/OTF10/head", false}, {"/TTC/OTF1", "/TTC/OTF1/head", true},
        {"/TTC/OTF1", "/TTC/OTF1", true},        {"/", "/OTF/head", true},
        {"/OTF/head/", "/OTF/head/Struct", true}, {"/OTF/hea", "/OTF/head", false},
        {"", "/OTF", false},                      {nullptr, "/OTF", false},
        {"/OTF/TDEntry", "/OTF/TDEntry#3/tag", true}, {"/OTF/TDEntry#2", "/OTF/TDEntry#3/tag", false},
        {"/OTF/TDEntry#3", "/OTF/TDEntry#3/tag", true}, {"/OTF/TDEntr", "/OTF/TDEntry#3", false},
    };
    for (auto &c : below)
        EXPECT_EQ(nodePathIsAtOrBelow(c.ancestor, c.path), c.below)
            << (c.ancestor ? c.ancestor : "null") << " above " << c.path;

    rest = nodePathMatchName("List", "List#7/tag", &idx);
    EXPECT_EQ(idx, 7);
    EXPECT_STREQ(rest, "tag");
    EXPECT_EQ(nodePathMatchName(nullptr, "x", &idx), nullptr);
}
