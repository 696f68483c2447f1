/*
 * Checks the clipboard item, a list of named byte blocks plus a text, and the functions that pack
 * a list of such items into one block and unpack it again. Small helpers build items and copy
 * blocks out, so that the tests compare plain bytes. The first tests cover a single item: how
 * blocks are added, replaced, copied and dumped. The later ones fix the packed byte layout, take
 * it through a round trip, and feed the unpacking with wrong names, cut data and impossible
 * counts, where the result has to be an empty list.
 */
#include <gtest/gtest.h>

#include "qzovclipboard.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Returns "<null>" when there is no such block, which keeps a missing block apart from one of zero
// bytes; that one gives "" and so needs a data pointer that is not null.
std::string blockBytes(const QZOVClipboard &c, int i)
{
    const char *data = nullptr;
    int size = -1;
    c.block(i, &data, &size);
    return data ? std::string(data, size_t(size)) : std::string("<null>");
}

// The QByteArray holds its own copy of the bytes, so it stays valid when the clipboard is changed
// afterwards.
QByteArray lastBlockBytes(const QZOVClipboard &c)
{
    const char *data = nullptr;
    int size = 0;
    c.lastBlock(&data, &size);
    return QByteArray(data, size);
}

// Appends the four bytes in the byte order of the machine, so the expected layouts built with it
// are in that order too.
void appendU32(QByteArray &out, uint32_t v)
{
    out.append(reinterpret_cast<const char *>(&v), 4);
}

// Item 1: one block "abc" -> "xy"; item 2: one unnamed block of five bytes.
QList<QZOVClipboard> twoItems()
{
    QZOVClipboard a, b;
    a.setBlock("xy", 2, "abc", -1);
    // Packing leaves the text out; it is set here so that a packed text would change the expected
    // bytes and the total of 38.
    a.setText(QStringLiteral("not packed"));
    b.setBlock("12345", 5, nullptr, -1);
    return {a, b};
}

// Builds an item whose last and single block is the given one, the place where unpacking looks.
// The name may be null.
QZOVClipboard sourceWith(const QByteArray &block, const char *name = "glyphs")
{
    QZOVClipboard c;
    c.setBlock(block.constData(), int(block.size()), name, -1);
    return c;
}

} // namespace

TEST(Clipboard, FreshItemIsEmpty)
{
    QZOVClipboard c;
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.blockCount(), 0);
    EXPECT_EQ(c.lastName(), nullptr);
    EXPECT_EQ(c.name(0), nullptr);
    // Both start with values other than the expected ones, which shows that lastBlock writes to
    // them even when there is no block.
    const char *data = "x";
    int size = 7;
    c.lastBlock(&data, &size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    c.block(0, nullptr, nullptr); // either out may be null
}

TEST(Clipboard, SetBlockReplacesInRangeAndAppendsOtherwise)
{
    // Two blocks exist before the call, so index 0 and 1 replace one of them, name and data alike,
    // while 2, 5 and -1 append. The third entries stay null where the count is 2.
    struct Case { int index; int count; const char *names[3]; const char *data[3]; } cases[] = {
        {5, 3, {"one", "two", "new"}, {"11", "22", "NN"}},
        {-1, 3, {"one", "two", "new"}, {"11", "22", "NN"}},
        {2, 3, {"one", "two", "new"}, {"11", "22", "NN"}},
        {0, 2, {"new", "two"}, {"NN", "22"}},
        {1, 2, {"one", "new"}, {"11", "NN"}},
    };
    for (const Case &k : cases) {
        QZOVClipboard c;
        c.setBlock("11", 2, "one", -1);
        c.setBlock("22", 2, "two", -1);
        c.setBlock("NN", 2, "new", k.index);
        ASSERT_EQ(c.blockCount(), k.count) << k.index;
        for (int i = 0; i < k.count; ++i) {
            EXPECT_STREQ(c.name(i), k.names[i]) << k.index << " block " << i;
            EXPECT_EQ(blockBytes(c, i), k.data[i]) << k.index << " block " << i;
        }
        EXPECT_EQ(c.name(k.count), nullptr);
        EXPECT_EQ(blockBytes(c, k.count), "<null>");
        EXPECT_EQ(blockBytes(c, -1), "<null>");
    }
}

TEST(Clipboard, SetBlockSizes)
{
    // Null bytes with a positive size give that many zero bytes, and a negative size counts as 0.
    // The block is added in all of these cases, even when it ends up empty.
    struct Case { const char *bytes; int size; std::string expected; } cases[] = {
        {nullptr, 4, std::string(4, '\0')},
        {"abcd", 4, "abcd"},
        {"abcd", 0, ""},
        {"abcd", -3, ""},
        {nullptr, -1, ""},
    };
    for (const Case &k : cases) {
        QZOVClipboard c;
        c.setBlock(k.bytes, k.size, "n", -1);
        ASSERT_EQ(c.blockCount(), 1) << k.size;
        EXPECT_EQ(blockBytes(c, 0), k.expected) << k.size;
        EXPECT_STREQ(c.lastName(), "n");
    }
}

TEST(Clipboard, CopyIsIndependentAndClearEmptiesAll)
{
    QZOVClipboard a;
    a.setBlock("abc", 3, "/OTF/head", -1);
    a.setText(QStringLiteral("note"));
    QZOVClipboard b = a;
    // Changing the source after the copy must not reach b, and clearing b further down must not
    // reach a.
    a.setBlock("zz", 2, "other", 0);
    EXPECT_STREQ(b.name(0), "/OTF/head");
    EXPECT_EQ(blockBytes(b, 0), "abc");
    EXPECT_EQ(b.text(), QStringLiteral("note"));

    b.clear();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.lastName(), nullptr);
    EXPECT_TRUE(b.text().isEmpty());
    EXPECT_STREQ(a.name(0), "other");
}

TEST(Clipboard, DumpAndListDumpFormat)
{
    QList<QZOVClipboard> list = twoItems();
    // The dump goes to standard output, so capturing has to start before the call;
    // GetCapturedStdout ends it. The block set with a null name still counts as a name and prints
    // as "".
    testing::internal::CaptureStdout();
    clipboardListDump(list);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "2 clipboards in list\n"
              "clipboard #0:\n"
              "1 blocks, 1 names\n"
              "#0 : 2 bytes named \"abc\"\n"
              "clipboard #1:\n"
              "1 blocks, 1 names\n"
              "#0 : 5 bytes named \"\"\n");
}

TEST(Clipboard, PackGivesTheDocumentedLayout)
{
    QZOVClipboard target;
    // Packing replaces what the target held, its blocks and its text, so both are filled
    // beforehand.
    target.setBlock("old", 3, "old", -1);
    target.setText(QStringLiteral("old"));
    clipboardPackGlyphList(twoItems(), target, "glyphs");
    ASSERT_EQ(target.blockCount(), 1);
    EXPECT_STREQ(target.lastName(), "glyphs");
    EXPECT_TRUE(target.text().isEmpty());

    // The layout is the item count, then per item its block count, then per block the name length,
    // name, data length and data, with no terminators. A null name is written as length 0. That
    // makes 4 + (4 + 4 + 3 + 4 + 2) + (4 + 4 + 0 + 4 + 5) = 38 bytes.
    QByteArray expected;
    appendU32(expected, 2);
    appendU32(expected, 1);
    appendU32(expected, 3);
    expected.append("abc");
    appendU32(expected, 2);
    expected.append("xy");
    appendU32(expected, 1);
    appendU32(expected, 0);
    appendU32(expected, 5);
    expected.append("12345");
    EXPECT_EQ(expected.size(), 38);
    EXPECT_EQ(lastBlockBytes(target), expected);
}

TEST(Clipboard, PackUnpackRoundTrip)
{
    QZOVClipboard multi;
    multi.setBlock("A", 1, "first", -1);
    multi.setBlock(nullptr, 0, "empty", -1);
    multi.setBlock("CCC", 3, "", -1);
    QList<QZOVClipboard> in = twoItems();
    in.append(multi);
    // An item without blocks must come back as an item of its own, not vanish from the list.
    in.append(QZOVClipboard());

    QZOVClipboard packed;
    clipboardPackGlyphList(in, packed, "glyphs");
    QList<QZOVClipboard> out;
    out.append(QZOVClipboard()); // must be replaced, not appended to
    clipboardUnpackGlyphList(out, packed, "glyphs");
    ASSERT_EQ(out.size(), in.size());
    for (int i = 0; i < in.size(); ++i) {
        ASSERT_EQ(out[i].blockCount(), in[i].blockCount()) << i;
        for (int j = 0; j < in[i].blockCount(); ++j) {
            EXPECT_STREQ(out[i].name(j), in[i].name(j)) << i << "/" << j;
            EXPECT_EQ(blockBytes(out[i], j), blockBytes(in[i], j)) << i << "/" << j;
        }
        EXPECT_TRUE(out[i].text().isEmpty());
    }
}

TEST(Clipboard, PackAndUnpackInPlace)
{
    // The target or the source may be an item of the list itself.
    QList<QZOVClipboard> list = twoItems();
    // The target is also the first item to be packed. A size of 38 shows that its old block was
    // still read before the result replaced it.
    clipboardPackGlyphList(list, list[0], "glyphs");
    ASSERT_EQ(list[0].blockCount(), 1);
    EXPECT_EQ(lastBlockBytes(list[0]).size(), 38);

    QList<QZOVClipboard> again = twoItems();
    QZOVClipboard packed;
    clipboardPackGlyphList(again, packed, "glyphs");
    again[1] = packed;
    // The source lies in the list that is being refilled, so its bytes must stay readable until
    // the new items are complete.
    clipboardUnpackGlyphList(again, again[1], "glyphs");
    ASSERT_EQ(again.size(), 2);
    EXPECT_STREQ(again[0].name(0), "abc");
    EXPECT_EQ(blockBytes(again[1], 0), "12345");
}

TEST(Clipboard, UnpackUsesOnlyTheLastBlockAndItsName)
{
    QZOVClipboard packed;
    clipboardPackGlyphList(twoItems(), packed, "glyphs");
    const QByteArray full = lastBlockBytes(packed);

    // The name must match in full and in case; a null wanted name matches a block stored with a
    // null name but not the one called "glyphs".
    struct Case { const char *sourceName; const char *wanted; bool lastBlock; int expected; } cases[] = {
        {"glyphs", "glyphs", true, 2},
        {"glyphs", "glyph", true, 0},
        {"glyphs", "glyphs2", true, 0},
        {"Glyphs", "glyphs", true, 0},
        {"glyphs", "glyphs", false, 0}, // another block follows the packed one
        {"glyphs", nullptr, true, 0},
        {nullptr, nullptr, true, 2},
    };
    for (const Case &k : cases) {
        QZOVClipboard source = sourceWith(full, k.sourceName);
        // The extra block carries the right name but a single byte, too short for the item count.
        // Falling back to the valid block before it would give 2 items.
        if (!k.lastBlock)
            source.setBlock("x", 1, "glyphs", -1);
        // The list starts with one item, so a result of 0 means it was really emptied and not just
        // left as it was.
        QList<QZOVClipboard> out{QZOVClipboard()};
        clipboardUnpackGlyphList(out, source, k.wanted);
        EXPECT_EQ(out.size(), k.expected)
            << (k.sourceName ? k.sourceName : "null") << " / " << (k.wanted ? k.wanted : "null");
    }

    QList<QZOVClipboard> out{QZOVClipboard()};
    clipboardUnpackGlyphList(out, QZOVClipboard(), "glyphs");
    EXPECT_TRUE(out.isEmpty());
}

TEST(Clipboard, EveryTruncationGivesAnEmptyList)
{
    QZOVClipboard packed;
    clipboardPackGlyphList(twoItems(), packed, "glyphs");
    const QByteArray full = lastBlockBytes(packed);
    ASSERT_EQ(full.size(), 38);
    // A cut may fall after a complete item: 21 bytes hold the count and all of the first item.
    // Even then no partial list may be returned.
    for (int length = 0; length < full.size(); ++length) {
        QList<QZOVClipboard> out{QZOVClipboard()};
        clipboardUnpackGlyphList(out, sourceWith(full.left(length)), "glyphs");
        EXPECT_TRUE(out.isEmpty()) << "cut at " << length;
    }
}

TEST(Clipboard, GarbageCountsAndLengthsGiveAnEmptyList)
{
    // Each block is built field by field; a count or length that does not fit
    // the bytes left must stop the unpack before anything is allocated.
    auto make = [](std::initializer_list<uint32_t> fields, const QByteArray &tail = {}) {
        QByteArray b;
        for (uint32_t f : fields)
            appendU32(b, f);
        return b + tail;
    };
    // The limits are tried from both sides: {2, 0} promises two items but has room for one block
    // count, while {2, 0, 0} is just enough. Lengths such as 0xfffffff0 would wrap when added to a
    // 32-bit position, and 0x80000000 turns negative as an int, so they have to be compared with
    // the bytes left.
    struct Case { const char *what; QByteArray block; int expected; } cases[] = {
        {"huge item count, 4-byte block", make({0x7fffffffu}), 0},
        {"item count all bits", make({0xffffffffu}), 0},
        {"item count one too many", make({2, 0}), 0},
        {"huge block count", make({1, 0x7fffffffu}), 0},
        {"name length past end", make({1, 1, 0xfffffff0u, 0}), 0},
        {"name length one too long", make({1, 1, 5}, "abcd"), 0},
        {"data length past end", make({1, 1, 0, 0x80000000u}), 0},
        {"data length one too long", make({1, 1, 0, 3}, "ab"), 0},
        {"second item truncated", make({2, 0, 1}), 0},
        {"zero items", make({0}), 0},
        {"two empty items", make({2, 0, 0}), 2},
        {"exact fit", make({1, 1, 1}, "n") + make({2}, "dd"), 1},
    };
    for (const Case &k : cases) {
        QList<QZOVClipboard> out{QZOVClipboard()};
        clipboardUnpackGlyphList(out, sourceWith(k.block), "glyphs");
        EXPECT_EQ(out.size(), k.expected) << k.what;
    }
}
