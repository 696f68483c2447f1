/*
 * Checks how a node list inserts, removes, copies and creates fixed-size items in a raw buffer
 * that may have header bytes before the items and trailer bytes after them. The calls take the
 * count and the buffer by address, because a change of size can replace the block. The expected
 * console text is compared as well as the result, so the wording of the error messages is part of
 * what is tested. Most tests hang a list named "List" under a bare root, which is why the messages
 * name "/List". Refused calls must leave count and items as they were.
 */
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "qzovffselection.h"
#include "sfntstatus.h"
#include "zovalloc.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// An item buffer with a 2-byte header "HH", 4-byte items holding their
// number and a 3-byte trailer "TTT", in the allocation kind asked for.
struct Items {
    // Lays out one block of header + 4 * n + trailer bytes; five items with the default sizes take
    // 2 + 20 + 3 = 25.
    explicit Items(std::vector<uint32_t> values, int kind = QZOVffOTFTabList::ItemsCHeap,
                   size_t header = 2, size_t trailer = 3)
        : kind(kind), header(header), trailer(trailer), count(uint32_t(values.size()))
    {
        const size_t size = header + 4 * values.size() + trailer;
        buffer = QZOVffOTFTabList::allocateItems(size, kind);
        auto *b = static_cast<char *>(buffer);
        std::memset(b, 'H', header);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!values.empty())
            std::memcpy(b + header, values.data(), 4 * values.size());
        std::memset(b + header + 4 * values.size(), 'T', trailer);
    }
    // Frees whatever block the list left in the buffer field, so the kind must still be the one
    // the list was told to use.
    ~Items() { QZOVffOTFTabList::freeItems(buffer, kind); }
    std::vector<uint32_t> values() const
    {
        std::vector<uint32_t> v(count);
        if (count)
            std::memcpy(v.data(), static_cast<const char *>(buffer) + header, 4 * v.size());
        return v;
    }
    std::string headerBytes() const { return std::string(static_cast<const char *>(buffer), header); }
    // Looks for the trailer behind the current count, not the original one. After items 1 to 3 of
    // five are removed it is read at 2 + 4 * 2 = 10, so a trailer that was not moved along shows
    // up as wrong bytes.
    std::string trailerBytes() const
    {
        return std::string(static_cast<const char *>(buffer) + header + 4 * count, trailer);
    }
    bool remove(QZOVffOTFTabList &l, uint32_t first, uint32_t last)
    {
        return l.removeItems(&count, &buffer, 4, header, trailer, kind, first, last);
    }
    // The default limit is the largest 32-bit count, so only callers that pass a smaller one test
    // the limit.
    bool paste(QZOVffOTFTabList &l, const QZOVffSelection &sel, const void *bytes, size_t n,
               uint32_t maxCount = 0xFFFFFFFFu)
    {
        return l.pasteItemBytes(&count, &buffer, 4, header, trailer, kind, sel, bytes, n, maxCount);
    }
    int kind;
    size_t header, trailer;
    uint32_t count;
    void *buffer;
};

// Serves both as the starting content and as the expected content after a refused call.
const std::vector<uint32_t> five{0, 1, 2, 3, 4};

} // namespace

// A last index past the end is lowered, so 2 to 100 removes the same items as 2 to 4. A first
// index past the end or a reversed range is refused instead.
TEST(TabListItems, RemoveKeepsHeaderTrailerAndTheOtherItems)
{
    struct Case {
        uint32_t first, last;
        std::vector<uint32_t> left;
        const char *message;
    };
    const Case cases[] = {
        {2, 100, {0, 1}, ""},
        {2, 4, {0, 1}, ""},
        {1, 3, {0, 4}, ""},
        {0, 0, {1, 2, 3, 4}, ""},
        {4, 4, {0, 1, 2, 3}, ""},
        {0, 4, {}, ""},
        {5, 6, five, "[ERROR] Invalid internal data while removing items 5 to 6 from list node \"/List\".\n"},
        {3, 1, five, "[ERROR] Invalid internal data while removing items 3 to 1 from list node \"/List\".\n"},
    };
    TestRoot root;
    QZOVffOTFTabList list(&root, "List");
    for (int kind : {0, 1})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last) + " kind " + std::to_string(kind));
            // Each case needs a fresh buffer, since a successful removal changes it.
            Items items(five, kind);
            StdoutCapture out;
            // An empty expected message doubles as the sign that the call must succeed.
            EXPECT_EQ(items.remove(list, c.first, c.last), !*c.message);
            EXPECT_EQ(out.take(), c.message);
            EXPECT_EQ(items.values(), c.left);
            EXPECT_EQ(items.headerBytes(), "HH");
            EXPECT_EQ(items.trailerBytes(), "TTT");
        }

    // Without a buffer nothing can be removed.
    uint32_t count = 3;
    // The count claims three items but there is no block, so the count must not be trusted on its
    // own.
    void *none = nullptr;
    StdoutCapture out;
    EXPECT_FALSE(list.removeItems(&count, &none, 4, 0, 0, 0, 0, 1));
    EXPECT_EQ(out.take(), "[ERROR] Invalid internal data while removing items 0 to 1 from list node \"/List\".\n");
    EXPECT_EQ(count, 3u);
}

// The first index of the selection is the insertion point and the selected items stay: 0 to 3
// inserts before item 0 and replaces nothing. With no index, or one past the end, the items are
// appended. The byte count must be a non-zero multiple of the item size.
TEST(TabListItems, PasteInsertsWholeItemsAtTheSelection)
{
    const uint32_t two[] = {70, 71};
    struct Case {
        const char *what;
        QZOVffSelection sel;
        size_t bytes;
        std::vector<uint32_t> after;
        const char *message;
    };
    const Case cases[] = {
        {"at index 1", QZOVffSelection("/List", 1, 1), 8, {0, 70, 71, 1, 2, 3, 4}, ""},
        {"at index 0", QZOVffSelection("/List", 0, 3), 4, {70, 0, 1, 2, 3, 4}, ""},
        {"no index", QZOVffSelection("/List"), 8, {0, 1, 2, 3, 4, 70, 71}, ""},
        {"beyond the count", QZOVffSelection("/List", 9, 9), 4, {0, 1, 2, 3, 4, 70}, ""},
        {"10 bytes", QZOVffSelection("/List", 1, 1), 10, five,
         "[ERROR] Invalid clipboard data while pasting new items to list node \"/List\".\n"},
        {"no bytes", QZOVffSelection("/List", 1, 1), 0, five,
         "[ERROR] Invalid clipboard data while pasting new items to list node \"/List\".\n"},
    };
    TestRoot root;
    QZOVffOTFTabList list(&root, "List");
    // Larger than the two items, so that the case with 10 bytes stays inside the array.
    char bytes[12] = {};
    std::memcpy(bytes, two, sizeof two);
    for (int kind : {0, 1})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(kind));
            Items items(five, kind);
            StdoutCapture out;
            EXPECT_EQ(items.paste(list, c.sel, bytes, c.bytes), !*c.message);
            EXPECT_EQ(out.take(), c.message);
            EXPECT_EQ(items.values(), c.after);
            EXPECT_EQ(items.headerBytes(), "HH");
            EXPECT_EQ(items.trailerBytes(), "TTT");
        }
}

TEST(TabListItems, PasteIntoAnEmptyArrayAndFromTheClipboard)
{
    TestRoot root;
    QZOVffOTFTabList list(&root, "List");
    const uint32_t one = 9;

    // An empty array may have no buffer yet; header and trailer come out zero.
    uint32_t count = 0;
    void *buffer = nullptr;
    ASSERT_TRUE(list.pasteItemBytes(&count, &buffer, 4, 2, 2, 0, QZOVffSelection("/List", 0, 0), &one, 4,
                                    0xFFFF));
    // Fatal checks guard the call above because the next line reads the new buffer.
    EXPECT_EQ(count, 1u);
    // Two header bytes, the item and two trailer bytes make 8. The 9 comes first in its item, so
    // the comparison expects a little-endian machine.
    EXPECT_EQ(std::memcmp(buffer, "\0\0\x09\0\0\0\0\0", 8), 0);

    // A block taken from a clipboard item; a missing block is no data.
    QZOVClipboard clip;
    clip.setBlock(&one, 4, "/List", -1);
    EXPECT_TRUE(list.pasteItems(&count, &buffer, 4, 2, 2, 0, QZOVffSelection("/List"), &clip, 0, 0xFFFF));
    EXPECT_EQ(count, 2u);
    StdoutCapture out;
    // The clipboard holds one block, so index 1 is missing; a null clipboard is reported in the
    // same way.
    EXPECT_FALSE(list.pasteItems(&count, &buffer, 4, 2, 2, 0, QZOVffSelection("/List"), &clip, 1, 0xFFFF));
    EXPECT_FALSE(list.pasteItems(&count, &buffer, 4, 2, 2, 0, QZOVffSelection("/List"), nullptr, 0, 0xFFFF));
    EXPECT_EQ(out.take(), "[ERROR] Invalid clipboard data while pasting new items to list node \"/List\".\n"
                          "[ERROR] Invalid clipboard data while pasting new items to list node \"/List\".\n");
    EXPECT_EQ(count, 2u);
    // Kind 0 memory comes from the C heap, so plain free matches it.
    std::free(buffer);

    // A count without a buffer is damaged internal data.
    uint32_t stale = 2;
    // A null buffer is accepted with a count of 0, as above, but not with a count of 2.
    void *missing = nullptr;
    StdoutCapture out2;
    EXPECT_FALSE(list.pasteItemBytes(&stale, &missing, 4, 0, 0, 0, QZOVffSelection("/List"), &one, 4, 0xFFFF));
    EXPECT_EQ(out2.take(), "[ERROR] Invalid internal data while pasting new items to list node \"/List\".\n");
}

// Uses the typed overload, which takes the item size from the pointer and the default limit from
// the type of the count.
TEST(TabListItems, PasteNeverWrapsTheCountField)
{
    TestRoot root;
    QZOVffOTFTabList list(&root, "List");
    struct Rec {
        uint16_t value;
    };
    const Rec two[2] = {{1}, {2}};
    const std::string refused = "[ERROR] Too many items while pasting new items to list node \"/List\".\n";

    // A 16-bit count field limits the count to 65535 by its type.
    uint16_t count = 65534;
    // The records are left unset, since only the appended one is read later.
    Rec *recs = static_cast<Rec *>(QZOVffOTFTabList::allocateItems(sizeof(Rec) * count, 0));
    StdoutCapture out;
    // 65534 + 2 would be 65536, which wraps to 0 in 16 bits. The paste is refused whole rather
    // than cut to the one record that still fits.
    EXPECT_FALSE(list.pasteItemBytes(&count, &recs, 0, 0, 0, QZOVffSelection("/List"), two, sizeof two));
    EXPECT_EQ(out.take(), refused);
    EXPECT_EQ(count, 65534);
    EXPECT_TRUE(list.pasteItemBytes(&count, &recs, 0, 0, 0, QZOVffSelection("/List"), two, sizeof(Rec)));
    EXPECT_EQ(count, 65535);
    EXPECT_EQ(recs[65534].value, 1);

    // A wider field that stands for a 16-bit count in the file takes its limit.
    uint32_t wide = 65535;
    // 65536 would fit this field, so only the limit passed as the last argument can refuse the
    // paste. The count matches the 65535 records now in the buffer.
    StdoutCapture out2;
    EXPECT_FALSE(list.pasteItemBytes(&wide, &recs, 0, 0, 0, QZOVffSelection("/List"), two, sizeof(Rec), 65535));
    EXPECT_EQ(out2.take(), refused);
    EXPECT_EQ(wide, 65535u);
    QZOVffOTFTabList::freeItems(recs, 0);
}

TEST(TabListItems, CopyStoresTheItemBytesUnderTheNodePath)
{
    TestRoot root;
    QZOVffOTFTabList list(&root, "List");
    Items items(five);
    QZOVClipboard clip;
    // The last index is lowered to the last item.
    ASSERT_TRUE(list.copyItems(&clip, items.count, items.buffer, 4, 2, 3, 100));
    // Items 3 and 4 travel as one block of 8 bytes, without header or trailer.
    ASSERT_EQ(clip.blockCount(), 1);
    EXPECT_STREQ(clip.lastName(), "/List");
    const char *data = nullptr;
    int size = 0;
    clip.lastBlock(&data, &size);
    ASSERT_EQ(size, 8);
    uint32_t got[2];
    std::memcpy(got, data, 8);
    EXPECT_EQ(got[0], 3u);
    EXPECT_EQ(got[1], 4u);

    // What was copied pastes back as the same items.
    EXPECT_TRUE(list.pasteItems(&items.count, &items.buffer, 4, 2, 3, 0, QZOVffSelection("/List", 0, 0), &clip, 0,
                                0xFFFF));
    EXPECT_EQ(items.values(), (std::vector<uint32_t>{3, 4, 0, 1, 2, 3, 4}));

    StdoutCapture out;
    // The count passed is the old 5, although the buffer now holds 7. The last index is lowered to
    // 4 before the range is checked, hence "5 to 4" in the message.
    EXPECT_FALSE(list.copyItems(&clip, 5, items.buffer, 4, 2, 5, 100));
    // With no items the last index stays 0 and is not lowered below it.
    EXPECT_FALSE(list.copyItems(&clip, 0, nullptr, 4, 2, 0, 0));
    EXPECT_EQ(out.take(), "[ERROR] Failed to copy items 5 to 4 from list node \"/List\" to clipboard.\n"
                          "[ERROR] Failed to copy items 0 to 0 from list node \"/List\" to clipboard.\n");
    EXPECT_EQ(clip.blockCount(), 1);
}

TEST(TabListItems, CreateInitialItemAndAllocationFailures)
{
    TestRoot root;
    QZOVffOTFTabList list(&root, "List");
    for (int kind : {0, 1}) {
        void *buffer = QZOVffOTFTabList::allocateItems(3, kind);
        // The old block is shorter and filled with 0x55, so six zero bytes can come neither from
        // its size nor from its content.
        std::memset(buffer, 0x55, 3);
        ASSERT_TRUE(list.createInitialItem(&buffer, 6, 0, 0, kind));
        EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0\0\0", 6), 0);
        QZOVffOTFTabList::freeItems(buffer, kind);
    }

    // An unknown kind allocates and frees nothing.
    StdoutCapture out;
    EXPECT_EQ(QZOVffOTFTabList::allocateItems(4, 2), nullptr);
    int local = 0;
    // The address of a local variable would be an invalid thing to free, so this also relies on
    // the kind being checked first.
    QZOVffOTFTabList::freeItems(&local, 7);
    EXPECT_EQ(out.take(), "[ERROR] Unknown memory allocation type 2.\n[ERROR] Unknown memory allocation type 7.\n");

    // Out of memory: each operation reports it and changes nothing.
    Items items(five);
    void *before = items.buffer;
    const uint32_t extra = 5;
    StdoutCapture out2;
    // From here each allocation fails until -1 switches this off. Removal is affected too, because
    // it also needs a new block.
    zovSetAllocFailAfter(0);
    EXPECT_FALSE(items.remove(list, 1, 2));
    EXPECT_FALSE(items.paste(list, QZOVffSelection("/List", 0, 0), &extra, 4));
    EXPECT_FALSE(list.createInitialItem(&items.buffer, 4, 0, 0, 0));
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(out2.take(), "[ERROR] Out of memory while removing items 1 to 2 from list node \"/List\".\n"
                           "[ERROR] Out of memory while pasting new items to list node \"/List\".\n"
                           "[ERROR] Out of memory while creating initial item for list node \"/List\".\n");
    // The same address shows that the old block was kept, not swapped for an equal copy.
    EXPECT_EQ(items.buffer, before);
    EXPECT_EQ(items.values(), five);
}

// The source path is compared without its font part, "/OTF" or "/TTC/OTF" with a number, and
// without a suffix such as "#3". What is left must name the same table and list, so another table,
// a non-numeric font index, a missing separator or a node below the list is refused.
TEST(TabListItems, ItemsPasteIntoTheSameListOfAnyFont)
{
    TestRoot root;
    // Declared from parent to child, so the children are destroyed before their parents.
    TestBranch ttc(&root, "TTC", nullptr), member(&ttc, "OTF2", nullptr), table(&member, "gasp", nullptr);
    QZOVffOTFTabList list(&table, "List");
    const QZOVffSelection sel("/TTC/OTF2/gasp/List", 0, 0);
    const struct {
        const char *block;
        bool accepted;
    } cases[] = {
        {"/OTF/gasp/List", true},          {"/TTC/OTF12/gasp/List#3", true}, {"/TTC/OTF2/gasp/List", true},
        {"/OTF/kern/List", false},         {"/TTC/OTFx/gasp/List", false},  {"/TTC/OTF1gasp/List", false},
        {"/OTF/gasp/List/rangeMaxPPEM", false},
    };
    for (const auto &c : cases) {
        QZOVClipboard clip;
        const uint32_t item = 0;
        clip.setBlock(&item, 4, c.block);
        EXPECT_EQ(list.canPasteClipboard(&clip, sel), c.accepted) << c.block;
    }
    QZOVClipboard empty;
    EXPECT_FALSE(list.canPasteClipboard(&empty, sel));
    EXPECT_FALSE(list.canPasteClipboard(nullptr, sel));
}

TEST(TableNodes, WithoutAFontATableNodeHasNoTableData)
{
    // No font file node was ever made here, so no font can be found.
    TestRoot root;
    QZOVffOTFExtTable table(&root, "abcd");
    EXPECT_EQ(tableDirectoryOf(&table), nullptr);
    // Non-null and non-zero starting values prove that the failed read clears both outputs.
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>("x");
    uint32_t count = 1;
    // The output is captured only to keep it off the console; its text is not checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(table.externalTableData(&bytes, &count), SFNT_TABLE_NOT_FOUND);
    EXPECT_EQ(table.setExternalTable(table.tag(), nullptr, 0), SFNT_INVALID);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(count, 0u);
}
