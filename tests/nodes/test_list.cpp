#include "nodefixtures.h"
#include "pairlist.h"
#include "qzovclipboard.h"
#include "qzovffotftablist.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>


TEST(List, SelectsOneItemAtATime)
{
    TestTree t;
    auto *list = static_cast<TestList *>(t.root.findNode("font/List"));
    EXPECT_FALSE(list->selectItem(4));
    EXPECT_FALSE(list->hasCurrentItem());
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(list->selectItem(3));
    EXPECT_EQ(list->intValue("tag"), 4);
    // Selecting the current item again neither stores nor reloads it.
    int loads = list->loads, stores = list->stores;
    EXPECT_TRUE(list->selectItem(3));
    EXPECT_EQ(list->loads, loads);
    EXPECT_EQ(list->stores, stores);
    // The last item has no next one.
    EXPECT_FALSE(list->selectNextItem());
    EXPECT_FALSE(list->hasCurrentItem());
    EXPECT_TRUE(list->selectFirstItem());
    EXPECT_TRUE(list->selectNextItem());
    EXPECT_EQ(list->currentIndex(), 1);
    // An edit of the current item is stored when another item is selected.
    list->setIntValue("value", 99, true);
    list->selectItem(0);
    EXPECT_EQ(t.items[1].value, 99);
    EXPECT_EQ(list->selectListItem(2, "value"), QStringLiteral("30"));
    EXPECT_EQ(list->selectListItem(7, "value"), QString());
}

TEST(List, ForgetsItsItemWhenAnAncestorIsUnloaded)
{
    TestTree t;
    auto *list = static_cast<TestList *>(t.root.findNode("font/List#2"));
    t.font->markUnloaded();
    EXPECT_EQ(list->currentIndex(), -1);
    // The next load re-selects the same item.
    list->ensureLoaded();
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(list->intValue("tag"), 3);
    // A new count drops the current item.
    list->setCount(3);
    EXPECT_FALSE(list->hasCurrentItem());
}

TEST(List, RemovesRangesFromTheHighestDown)
{
    TestRoot root;
    std::vector<TestRecord> items(8);
    for (int i = 0; i < 8; ++i)
        items[size_t(i)].tag = i;
    auto *list = new TestList(&root, "List", &items);
    QZOVffSelection sel("/List", 5, 6);
    sel.indices().addRange(1, 2);
    EXPECT_TRUE(list->removeSelection(sel, 2, true));
    EXPECT_EQ(list->calls, (std::vector<std::string>{"remove 5-6", "fixup 0", "remove 1-2", "fixup 2"}));
    std::vector<int> tags;
    for (auto &r : items)
        tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<int>{0, 3, 4, 7}));
    ASSERT_EQ(root.changes.size(), 1u);
    EXPECT_EQ(root.changes[0], QByteArray("/List"));

    EXPECT_FALSE(list->canRemoveSelection(nullptr, QZOVffSelection("/List", 4, 4)));
    EXPECT_TRUE(list->canRemoveSelection(nullptr, QZOVffSelection("/List", 3, 3)));
    EXPECT_FALSE(list->canRemoveSelection(nullptr, QZOVffSelection("/List")));
}

TEST(List, GrowsByDuplicatingOrCreating)
{
    TestRoot root;
    std::vector<TestRecord> none;
    auto *empty = new TestList(&root, "Empty", &none);
    EXPECT_TRUE(empty->growSelection(QZOVffSelection("/Empty"), 1, true));
    EXPECT_EQ(empty->calls, (std::vector<std::string>{"create", "fixup 1"}));
    EXPECT_EQ(empty->count(), 1u);

    PairTable t;
    fill(t, {1, 2, 3});
    auto *pairs = new PairList(&root, &t);
    EXPECT_TRUE(pairs->growSelection(QZOVffSelection("/Pairs"), 0, false));
    EXPECT_EQ(keys(t), (std::vector<int>{1, 1, 2, 3}));
    // A range is duplicated directly behind itself.
    EXPECT_TRUE(pairs->growSelection(QZOVffSelection("/Pairs", 2, 3), 0, false));
    EXPECT_EQ(keys(t), (std::vector<int>{1, 1, 2, 3, 2, 3}));
    EXPECT_EQ(pairs->count(), 6u);

    // Growing an empty array list creates its first, zero-filled item.
    PairTable e;
    auto *fresh = new PairList(&root, &e);
    // A second node under a living sibling's name takes its place.
    ASSERT_EQ(root.child("Pairs"), fresh);
    EXPECT_TRUE(fresh->growSelection(QZOVffSelection("/Pairs"), 0, false));
    EXPECT_EQ(keys(e), (std::vector<int>{0}));
}

TEST(List, CopyAndPasteThroughTheClipboard)
{
    TestRoot root;
    PairTable t;
    fill(t, {10, 20, 30, 40});
    auto *list = new PairList(&root, &t);
    QZOVClipboard clip;
    ASSERT_TRUE(list->copySelection(&clip, QZOVffSelection("/Pairs", 1, 2)));
    ASSERT_EQ(clip.blockCount(), 1);
    EXPECT_STREQ(clip.lastName(), "/Pairs");

    // Pasted items replace the selected ones; fixup 3 sorts by key.
    ASSERT_TRUE(list->pasteClipboard(&clip, QZOVffSelection("/Pairs", 3, 3), 3, true));
    EXPECT_EQ(keys(t), (std::vector<int>{10, 20, 20, 30, 30}));
    // Fixup 4 also drops duplicate keys.
    list->touchSelection(QZOVffSelection("/Pairs"), 4, true);
    EXPECT_EQ(keys(t), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(list->count(), 3u);
    EXPECT_EQ(t.pairs[1].b, -20);

    // A block from another list is not pasted here.
    QZOVClipboard other;
    other.setBlock("\x01\0\0\0\0\0\0\0", 8, "/Elsewhere", -1);
    EXPECT_FALSE(list->canPasteClipboard(&other, QZOVffSelection("/Pairs", 0, 0)));
    EXPECT_FALSE(list->pasteClipboard(&other, QZOVffSelection("/Pairs", 0, 0), 3, true));
    EXPECT_EQ(keys(t), (std::vector<int>{10, 20, 30}));
}

TEST(List, RefusedOperationsPostTheirMessageAndChangeNothing)
{
    TestRoot root;
    PairTable t;
    fill(t, {1, 2, 3});
    auto *list = new PairList(&root, &t);

    // A truncated block claims an element it does not hold.
    QZOVClipboard bad;
    bad.setBlock("\x02\0\0\0\x01\0", 6, "/Pairs", -1);
    StdoutCapture out;
    EXPECT_FALSE(list->pasteFromClipboard(&bad, QZOVffSelection("/Pairs", 1, 1)));
    EXPECT_EQ(out.take(), "[ERROR] Paste clipboard to node \"/Pairs\" failed with error code 8.\n");
    EXPECT_EQ(keys(t), (std::vector<int>{1, 2, 3}));

    // An empty range is nothing to do and says nothing.
    StdoutCapture out3;
    EXPECT_TRUE(list->removeRangeChecked(2, 1, &t, 0, pairAccessor));
    EXPECT_EQ(out3.take(), "");

    // Creating the first item fails cleanly when memory runs out.
    PairTable e;
    auto *fresh = new PairList(&root, &e);
    zovSetAllocFailAfter(0);
    StdoutCapture out4;
    EXPECT_FALSE(fresh->createItem());
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(out4.take(), "[ERROR] Create initial item for list node \"/Pairs\" failed with error code 11.\n");
    EXPECT_EQ(e.count, 0);

    // The base list knows none of these.
    TestRoot r2;
    QZOVffList plain(&r2, "plain");
    StdoutCapture out5;
    plain.removeRange(1, 2);
    plain.copyRange(nullptr, 3, 4);
    plain.createItem();
    EXPECT_EQ(out5.take(),
              "[ERROR] Don't know how to remove range 1 - 2 from node \"/plain\".\n"
              "[ERROR] Don't know how to copy range 3 - 4 of node \"/plain\".\n"
              "[ERROR] Don't know how to create \"/plain\" list item from scratch.\n");
}
