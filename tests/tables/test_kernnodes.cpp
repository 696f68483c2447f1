/*
 * Checks how a font's kern table is shown, edited and saved through a tree of nodes, for table
 * versions 0 and 1. A typical test builds kern bytes, puts them into a font file in a temporary
 * directory, opens that file through Opened, reads or edits values by node path, and compares the
 * decoded records, the posted messages or the saved table bytes with what is expected. Edits land
 * in the records that the list nodes hand out through record(), and save() writes them back to the
 * same file. Two tests work on the kern tables of real fonts and let FreeType and fontTools judge
 * the result.
 */
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "kernbytes.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffkernnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "sfntkern.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

using namespace kernbytes;

namespace {

// The table tag is the four ASCII letters k, e, r, n packed into 32 bits with the first letter in
// the highest byte.
const uint32_t tagKern = 0x6B65726E;
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The QByteArray constructor makes a deep copy, so the result stays valid after a temporary b is
// gone.
QByteArray qbytes(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// Deliberately not sorted by left glyph (5, 3, 9), so a test can tell whether an operation kept
// the file order or sorted. Three pairs take 18 bytes, which the length checks below rely on.
const std::vector<Pair> threePairs = {{5, 7, -10}, {3, 4, 20}, {9, 1, -300}};

// A font opened as a node tree, with the kern table converted; what the
// opening posted is in `opening`.
struct Opened {
    QString path;
    std::string opening;
    // Must stay declared before file: members are constructed in declaration order, and the
    // capture has to be running while the font is opened.
    StdoutCapture quiet;
    QZOVffOTF file;
    explicit Opened(const QString &path) : path(path), file(path)
    {
        // Looking up a node below the table forces the conversion now, so that its messages land
        // in this capture and not in the one of a later test step.
        file.findNode("/OTF/kern/List");
        opening = quiet.take();
    }
    // Null when the table could not be converted and has no List node, since dynamic_cast passes a
    // null pointer through. Tests therefore assert the result before using it.
    QZOVffKernSubList *list() { return dynamic_cast<QZOVffKernSubList *>(file.findNode("/OTF/kern/List")); }
    // Null for an item without a KerningPairs node, as in version 1 tables; a version 0 item of
    // another format has the node, but with no pairs in it.
    QZOVffKernPairList *pairs(int item)
    {
        return dynamic_cast<QZOVffKernPairList *>(
            file.findNode(("/OTF/kern/List#" + std::to_string(item) + "/KerningPairs").c_str()));
    }
    int value(const std::string &path) { return file.intValue(("/OTF/kern/" + path).c_str()); }
    // Saves and returns what was posted.
    std::string save()
    {
        StdoutCapture out;
        file.storeChildren();
        return out.take();
    }
};

// Copies the pairs out of the decoded record, bypassing the nodes, so that a test sees what an
// operation really stored. A subtable for which SfntKernFormat0 gives null yields an empty vector.
std::vector<Pair> pairsOf(const KernSubtable *s)
{
    std::vector<Pair> out;
    const KernFormat0Header *h = SfntKernFormat0(s);
    for (uint32_t i = 0; h && i < h->nPairs; ++i)
        out.push_back({SfntKernPairs(s)[i].left, SfntKernPairs(s)[i].right, SfntKernPairs(s)[i].value});
    return out;
}

// Two calls with the same name in one directory address the same file, so a test that keeps two
// fonts open at once has to pass different names.
QString kernFont(const QTemporaryDir &dir, const Bytes &kern, const char *name = "kern.ttf")
{
    return fontWithTable(dir, kLiberationMono, name, tagKern, qbytes(kern));
}

} // namespace

// The first subtable is 32 bytes long: a 6-byte subtable header, the 8-byte format 0 header and
// three pairs of 6 bytes. Pairs keep their file order, so pair 1 is (3, 4, 20) although its left
// glyph is smaller than that of pair 0.
TEST(KernNodes, VersionZeroItemsShowTheirSubtableAndItsPairs)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0005, format0Body({{1, 2, 3}}))})));
    ASSERT_NE(o.list(), nullptr);
    EXPECT_EQ(o.value("Header/version"), 0);
    EXPECT_EQ(o.value("Header/nTables"), 2);
    EXPECT_EQ(o.list()->columnNames(), (std::vector<std::string>{"version", "length", "format", "coverage",
                                                                  "KerningPairs"}));
    // (path, value, writable)
    const struct {
        const char *path;
        int value;
        bool writable;
    } cases[] = {
        {"List#0/version", 0, false},         {"List#0/length", 6 + 8 + 18, false},
        {"List#0/format", 0, false},          {"List#0/coverage", 1, true},
        {"List#0/KerningPairs#1/left", 3, true}, {"List#0/KerningPairs#2/value", -300, true},
        {"List#1/coverage", 5, true},         {"List#1/KerningPairs#0/right", 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(o.value(c.path), c.value);
        QZOVffNode *n = o.file.findNode(("/OTF/kern/" + std::string(c.path)).c_str());
        ASSERT_NE(n, nullptr);
        // Version, length and format follow from the data and are read-only; coverage and the pair
        // fields are the values a user may edit.
        EXPECT_EQ(!n->isReadOnly(), c.writable);
    }
    EXPECT_EQ(o.pairs(0)->count(), 3u);
    EXPECT_EQ(o.pairs(1)->count(), 1u);
    // The tuple index exists only in version 1 subtable headers, so no such node may appear here.
    EXPECT_EQ(o.file.findNode("/OTF/kern/List#0/tupleIndex"), nullptr);
}

// Version 1 subtables have a different header, with a tuple index and without a version field, and
// their pairs are not offered as nodes even in format 0.
TEST(KernNodes, VersionOneItemsShowTheirHeadersOnly)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v1Table({v1Sub(0x8000, format0Body(threePairs, {}, true), -1, 2),
                                    v1Sub(0x0001, stateBody())})));
    ASSERT_NE(o.list(), nullptr);
    // Version 1 is stored as a 32-bit fixed-point number, so 1.0 reads as 0x00010000.
    EXPECT_EQ(o.value("Header/version"), 0x10000);
    EXPECT_EQ(dynamic_cast<QZOVffValue *>(o.file.findNode("/OTF/kern/Header/version"))->valueType(), 15);
    EXPECT_EQ(o.value("Header/nTables"), 2);
    // An 8-byte subtable header, the 8-byte format 0 header, 18 bytes of pairs and a 6-byte
    // terminating entry, 40 in all. The terminating entry counts towards the length though it is
    // not one of the three pairs.
    EXPECT_EQ(o.value("List#0/length"), 8 + 8 + 18 + 6);
    EXPECT_EQ(o.value("List#0/coverage"), 0x8000);
    EXPECT_EQ(o.value("List#0/tupleIndex"), 2);
    // Version 1 keeps the format in the low byte of coverage, so 0x0001 means format 1. The edit
    // to 0x2001 below changes only the high byte and leaves the format as it was.
    EXPECT_EQ(o.value("List#1/format"), 1);
    EXPECT_EQ(o.file.findNode("/OTF/kern/List#0/KerningPairs"), nullptr);
    EXPECT_EQ(o.file.findNode("/OTF/kern/List#0/version"), nullptr);
    // Saved unchanged but for the coverage edit; both subtables come back.
    o.file.setIntValue("/OTF/kern/List#1/coverage", 0x2001, true);
    EXPECT_EQ(o.save().find("[ERROR]"), std::string::npos);
    EXPECT_EQ(tableOf(o.path, tagKern),
              qbytes(v1Table({v1Sub(0x8000, format0Body(threePairs, {}, true), -1, 2), v1Sub(0x2001, stateBody())})));
}

// The format 0 header holds values derived from the pair count, and the subtable length depends on
// it too, so removing a pair has to renew them all in the same step.
TEST(KernNodes, RemovingPairsRecomputesSearchWordsAndLength)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs))})));
    QZOVffKernPairList *pairs = o.pairs(0);
    ASSERT_NE(pairs, nullptr);
    ASSERT_TRUE(pairs->removeSelection(QZOVffSelection(pairs->basePath(), 1, 1), 1, true));
    const KernFormat0Header *h = SfntKernFormat0(pairs->record());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->nPairs, 2);
    // Two pairs are left: the largest power of two not above 2 is 2, so searchRange is 2 * 6 = 12,
    // entrySelector is log2(2) = 1 and rangeShift is 2 * 6 - 12 = 0. The length becomes 6 + 8 + 12
    // = 26.
    EXPECT_EQ(h->searchRange, 12);
    EXPECT_EQ(h->entrySelector, 1);
    EXPECT_EQ(h->rangeShift, 0);
    EXPECT_EQ(o.value("List#0/length"), 26);
    EXPECT_EQ(pairsOf(pairs->record()), (std::vector<Pair>{{5, 7, -10}, {9, 1, -300}}));
    StdoutCapture out;
    // Only pairs 0 and 1 remain, so a range starting at 2 lies wholly past the end and is refused
    // with a message.
    EXPECT_FALSE(pairs->removeRange(2, 4));
    EXPECT_NE(out.take().find("[ERROR] Cannot remove kerning pair range [2 - 4]."), std::string::npos);
}

// Mode 1 leaves the pairs alone, mode 3 sorts them by left and right glyph, and mode 4 also drops
// repeats. A repeat is judged by its two glyphs and not by its value: (5, 7, -10) and (5, 7, -30)
// count as the same pair.
TEST(KernNodes, PairFixupSortsAndDropsRepeatedPairs)
{
    // (mode, pairs after the fixup; the mode 4 survivor of (5,7) is either)
    const struct {
        int mode;
        std::vector<std::pair<int, int>> keys;
    } cases[] = {
        {4, {{3, 4}, {5, 7}}},
        {3, {{3, 4}, {5, 7}, {5, 7}}},
        {1, {{5, 7}, {3, 4}, {5, 7}}},
    };
    QTemporaryDir dir;
    const QString path = kernFont(dir, v0Table({v0Sub(0x0001, format0Body({{5, 7, -10}, {3, 4, 20}, {5, 7, -30}}))}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        Opened o(path);
        QZOVffKernPairList *pairs = o.pairs(0);
        ASSERT_NE(pairs, nullptr);
        pairs->fixup(c.mode);
        // The node's own count and the count taken from the record must agree after the fixup; a
        // stale one would show pairs that are gone.
        EXPECT_EQ(pairs->count(), c.keys.size());
        EXPECT_EQ(pairs->pairCount(), c.keys.size());
        std::vector<std::pair<int, int>> keys;
        // Only the glyphs are compared, because which value survives for a repeated pair is left
        // open.
        for (const Pair &p : pairsOf(pairs->record()))
            keys.push_back({p.left, p.right});
        EXPECT_EQ(keys, c.keys);
    }
}

// Only subtables equal in their pairs too are dropped: a second subtable of
// the same coverage and format but other pairs stays.
TEST(KernNodes, SubtableFixupDropsOnlySubtablesEqualInTheirPairs)
{
    // Mode 3 only sorts by coverage, mode 4 also drops equals. In the third case the equal
    // subtables are still separated by another one of the same coverage after sorting, so
    // comparing neighbours alone would miss them. The version 1 case shows that a terminating
    // entry does not make two subtables differ.
    const struct {
        const char *what;
        Bytes table;
        int mode;
        std::vector<int> kept; // coverage of each subtable left, in order
        std::vector<size_t> pairs;
    } cases[] = {
        {"equal pairs", v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0001, format0Body(threePairs))}), 4,
         {0x0001}, {3}},
        {"other pairs", v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0001, format0Body({{1, 1, 1}}))}), 4,
         {0x0001, 0x0001}, {3, 1}},
        {"equal apart from one in between",
         v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0001, format0Body({{1, 1, 1}})),
                  v0Sub(0x0004, format0Body({})), v0Sub(0x0001, format0Body(threePairs, {1, 1, 1}))}),
         4, {0x0001, 0x0001, 0x0004}, {3, 1, 0}},
        {"sorted by flags", v0Table({v0Sub(0x0004, format0Body({})), v0Sub(0x0001, format0Body(threePairs))}), 3,
         {0x0001, 0x0004}, {3, 0}},
        {"version 1", v1Table({v1Sub(0x8000, format0Body(threePairs)), v1Sub(0x0000, format0Body(threePairs)),
                               v1Sub(0x8000, format0Body(threePairs, {}, true))}),
         4, {0x0000, 0x8000}, {3, 3}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Opened o(kernFont(dir, c.table));
        QZOVffKernSubList *list = o.list();
        ASSERT_NE(list, nullptr);
        list->fixup(c.mode);
        ASSERT_EQ(list->count(), c.kept.size());
        std::vector<int> kept;
        std::vector<size_t> pairs;
        // Reads the record rather than the nodes, so the check covers the order and content that a
        // save would encode.
        for (uint32_t i = 0; i < list->record()->nTables; ++i) {
            kept.push_back(list->record()->subtables[i].coverage);
            pairs.push_back(pairsOf(&list->record()->subtables[i]).size());
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(pairs, c.pairs);
    }
}

// In version 0 the high byte of coverage holds the format. The record says format 0, so the
// planted 0x07 is overwritten and 0x0701 becomes 0x0001, with the flags in the low byte kept.
TEST(KernNodes, FixupWritesTheFormatIntoTheCoverage)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs))})));
    ASSERT_NE(o.list(), nullptr);
    o.list()->record()->subtables[0].coverage = 0x0701;
    o.list()->fixup(2);
    EXPECT_EQ(o.list()->record()->subtables[0].coverage, 0x0001);
}

// Creating an item makes an initial subtable that replaces whatever the list held: the version 0
// table starts with one subtable of three pairs and ends with one that has none, and the empty
// version 1 table also ends with one.
TEST(KernNodes, NewSubtableAndFirstPair)
{
    QTemporaryDir dir;
    for (const Bytes &table : {v0Table({v0Sub(0x0001, format0Body(threePairs))}), v1Table({})}) {
        // The version is big-endian at the start of the table: 00 00 for version 0 and 00 01 00 00
        // for version 1, so the second byte tells them apart.
        const bool v1 = table[1] == 1;
        SCOPED_TRACE(v1);
        Opened o(kernFont(dir, table));
        QZOVffKernSubList *list = o.list();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->createItem());
        ASSERT_EQ(list->record()->nTables, 1u);
        const KernSubtable &s = list->record()->subtables[0];
        EXPECT_EQ(s.format, 0);
        // The two versions mark horizontal kerning differently: version 0 sets bit 0, while
        // version 1 leaves all flags clear.
        EXPECT_EQ(s.coverage, v1 ? 0 : 1);
        // Version 1 needs 8 + 8 + 6 = 22 bytes, because even an empty pair list carries its
        // terminating entry; version 0 needs just 6 + 8 = 14.
        EXPECT_EQ(s.length, v1 ? 22u : 14u);
        EXPECT_EQ(SfntKernFormat0(&s)->nPairs, 0);
        // Version 1 items have no KerningPairs node, so the pair steps below would find nothing to
        // work on.
        if (v1)
            continue;
        QZOVffKernPairList *pairs = o.pairs(0);
        ASSERT_NE(pairs, nullptr);
        EXPECT_EQ(pairs->count(), 0u);
        ASSERT_TRUE(pairs->createItem());
        EXPECT_EQ(pairs->count(), 1u);
        EXPECT_EQ(SfntKernFormat0(pairs->record())->nPairs, 1);
        EXPECT_EQ(pairsOf(pairs->record()), (std::vector<Pair>{{0, 0, 0}}));
    }
}

// The second subtable has coverage 0x0201, which is format 2 in version 0. Its data must not be
// taken for pairs, so the pair list stays empty and refuses both ways of adding to it.
TEST(KernNodes, PairsAreNeitherCreatedNorPastedInOtherFormats)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0201, Bytes{0, 1, 0, 2})})));
    QZOVClipboard clip;
    // Copies real pairs first, so that the paste below is refused because of the target's format
    // and not because the clipboard is empty.
    ASSERT_TRUE(o.pairs(0)->copySelection(&clip, QZOVffSelection(o.pairs(0)->basePath(), 0, 1)));
    QZOVffKernPairList *other = o.pairs(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->count(), 0u);
    StdoutCapture out;
    EXPECT_FALSE(other->createItem());
    EXPECT_FALSE(other->pasteFromClipboard(&clip, QZOVffSelection(other->basePath())));
    const std::string text = out.take();
    EXPECT_NE(text.find("[ERROR] Kerning pairs can only be created in a format 0 subtable."), std::string::npos);
    EXPECT_NE(text.find("[ERROR] Kerning pairs can only be pasted into a format 0 subtable."), std::string::npos);
    // Still the 6-byte header plus the 4 data bytes, so neither refused operation touched the
    // subtable.
    EXPECT_EQ(other->record()->length, 10u);
    EXPECT_EQ(o.save().find("[ERROR]"), std::string::npos);
}

TEST(KernNodes, PairsCopyAndPasteAsSixByteItems)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs))})));
    QZOVffKernPairList *pairs = o.pairs(0);
    ASSERT_NE(pairs, nullptr);
    QZOVClipboard clip;
    // The range 1 to 7 runs past the last pair and is cut to 1 to 2, giving two pairs of 6 bytes,
    // 12 in all.
    ASSERT_TRUE(pairs->copySelection(&clip, QZOVffSelection(pairs->basePath(), 1, 7)));
    const char *data = nullptr;
    int size = 0;
    clip.lastBlock(&data, &size);
    EXPECT_EQ(size, 12);
    // Pasting at item 0 inserts in front of it and replaces nothing. The next paste has no item
    // range and appends at the end, so the list grows from 3 to 5 and then to 7 pairs.
    ASSERT_TRUE(pairs->pasteFromClipboard(&clip, QZOVffSelection(pairs->basePath(), 0, 0)));
    ASSERT_TRUE(pairs->pasteFromClipboard(&clip, QZOVffSelection(pairs->basePath())));
    EXPECT_EQ(pairsOf(pairs->record()), (std::vector<Pair>{{3, 4, 20}, {9, 1, -300}, {5, 7, -10}, {3, 4, 20},
                                                            {9, 1, -300}, {3, 4, 20}, {9, 1, -300}}));
    EXPECT_EQ(pairs->count(), 7u);
    // For 7 pairs the largest power of two not above the count is 4, and 4 * 6 = 24.
    EXPECT_EQ(SfntKernFormat0(pairs->record())->searchRange, 24);
    QZOVClipboard odd;
    // Five bytes are not a whole number of 6-byte pairs, so the block is refused before anything
    // is inserted.
    odd.setBlock("12345", 5, pairs->basePath().constData(), -1);
    StdoutCapture out;
    EXPECT_FALSE(pairs->pasteFromClipboard(&odd, QZOVffSelection(pairs->basePath())));
    EXPECT_NE(out.take().find("do not match target"), std::string::npos);
    EXPECT_EQ(pairs->count(), 7u);
}

// A version 1 format 0 subtable is copied without its terminating entry and
// pastes back whole; a version 1 block is refused by a version 0 table.
TEST(KernNodes, SubtablesCopyAndPasteWithinTheirVersion)
{
    QTemporaryDir dir;
    const Bytes v1 = v1Table({v1Sub(0x0000, format0Body(threePairs, {}, true)), v1Sub(0x0001, stateBody())});
    // Named apart from the version 0 font made further down, which is opened while this one is
    // still in use.
    Opened o(kernFont(dir, v1, "v1.ttf"));
    QZOVffKernSubList *list = o.list();
    ASSERT_NE(list, nullptr);
    QZOVClipboard clip;
    // The end of the range is cut to the last subtable, so both are copied.
    ASSERT_TRUE(list->copySelection(&clip, QZOVffSelection(list->basePath(), 0, 5)));
    const char *data = nullptr;
    int size = 0;
    clip.lastBlock(&data, &size);
    // A 2-byte start, one 20-byte entry per subtable, then the data of both: 8 + 18 bytes of
    // format 0 without the 6-byte terminating entry, and 36 bytes of state table. That makes 104.
    EXPECT_EQ(size, 2 + 2 * 20 + (8 + 18) + 36);
    ASSERT_TRUE(list->pasteFromClipboard(&clip, QZOVffSelection(list->basePath())));
    EXPECT_EQ(list->count(), 4u);
    o.file.setIntValue("/OTF/kern/List#3/coverage", 0x4001, true);
    list->setChanged(list->nodePath());
    EXPECT_EQ(o.value("Header/nTables"), 4);
    EXPECT_EQ(o.save().find("[ERROR]"), std::string::npos);
    // The pasted format 0 subtable has its terminating entry again, although the block did not
    // carry it: the entry is made anew when the table is written.
    EXPECT_EQ(tableOf(o.path, tagKern),
              qbytes(v1Table({v1Sub(0x0000, format0Body(threePairs, {}, true)), v1Sub(0x0001, stateBody()),
                              v1Sub(0x0000, format0Body(threePairs, {}, true)), v1Sub(0x4001, stateBody())})));

    // Damaged blocks change nothing.
    QByteArray shortBlock(data, size);
    shortBlock[2 + 16] = 5; // first data offset not 2 + 20 n
    QByteArray lying(data, size);
    lying[2 + 20 + 4] = 99; // the state table's length no longer matches its data
    // The third block is cut after 2 + 20 bytes, so it ends behind its first entry and has neither
    // the second entry nor any data.
    for (const QByteArray &bad : {shortBlock, lying, QByteArray(data, 22)}) {
        QZOVClipboard badClip;
        badClip.setBlock(bad.constData(), int(bad.size()), list->basePath().constData(), -1);
        StdoutCapture out;
        EXPECT_FALSE(list->pasteFromClipboard(&badClip, QZOVffSelection(list->basePath())));
        EXPECT_NE(out.take().find("do not match target"), std::string::npos);
        EXPECT_EQ(list->count(), 4u);
    }

    Opened v0(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs))}), "v0.ttf"));
    ASSERT_NE(v0.list(), nullptr);
    StdoutCapture out;
    // The same block that pasted well above is refused here because of its version alone, and the
    // target keeps its single subtable.
    EXPECT_FALSE(v0.list()->pasteFromClipboard(&clip, QZOVffSelection(v0.list()->basePath())));
    EXPECT_NE(out.take().find("[ERROR] Cannot copy version 1 subtables to version 0 kern table"), std::string::npos);
    EXPECT_EQ(v0.list()->count(), 1u);
}

TEST(KernNodes, RemovingSubtablesUpdatesTheCount)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0004, format0Body({{1, 2, 3}})),
                                    v0Sub(0x0201, Bytes{0, 9})})));
    QZOVffKernSubList *list = o.list();
    ASSERT_NE(list, nullptr);
    // Removes items 0 and 1, so the former third subtable moves up to index 0. Its coverage 0x0201
    // gives the format 2 that is checked below.
    ASSERT_TRUE(list->removeSelection(QZOVffSelection(list->basePath(), 0, 1), 1, true));
    EXPECT_EQ(list->count(), 1u);
    EXPECT_EQ(o.value("Header/nTables"), 1);
    EXPECT_EQ(o.value("List#0/format"), 2);
    StdoutCapture out;
    // One subtable is left, at index 0, so index 1 is already out of range.
    EXPECT_FALSE(list->removeRange(1, 1));
    EXPECT_NE(out.take().find("[ERROR] Cannot remove kern subtable range [1 - 1]."), std::string::npos);
    EXPECT_EQ(o.save().find("[ERROR]"), std::string::npos);
    EXPECT_EQ(tableOf(o.path, tagKern), qbytes(v0Table({v0Sub(0x0201, Bytes{0, 9})})));
}

// A version 0 subtable grown past 10920 pairs no longer fits its length:
// the save reports the encoder's refusal and keeps the table as read.
TEST(KernNodes, SubtableTooLongForVersionZeroIsReportedNotWrapped)
{
    QTemporaryDir dir;
    const Bytes kern = v0Table({v0Sub(0x0001, format0Body(threePairs))});
    Opened o(kernFont(dir, kern));
    QZOVffKernPairList *pairs = o.pairs(0);
    ASSERT_NE(pairs, nullptr);
    // Adds 10918 pairs to the 3 present, 10921 in all: 14 + 6 * 10921 = 65540, just over the 65535
    // that a 16-bit length can hold. With 10920 pairs the length would be 65534 and still fit.
    const QByteArray many(6 * 10918, '\1');
    QZOVClipboard clip;
    clip.setBlock(many.constData(), int(many.size()), pairs->basePath().constData(), -1);
    {
        // The length shown no longer fits its 16-bit value either.
        StdoutCapture out;
        ASSERT_TRUE(pairs->pasteClipboard(&clip, QZOVffSelection(pairs->basePath()), 1, true));
        EXPECT_NE(out.take().find("length\" value 65540 out of range"), std::string::npos);
    }
    // The paste itself succeeds; the limit belongs to the file format and is enforced only when
    // the table is encoded.
    EXPECT_EQ(pairs->count(), 10921u);
    const std::string text = o.save();
    EXPECT_NE(text.find("[ERROR] Intern to extern conversion of 'kern' table failed with error code 7023."),
              std::string::npos)
        << text;
    // The file must hold the old table whole, not one whose length wrapped to 65540 - 65536 = 4.
    EXPECT_EQ(tableOf(o.path, tagKern), qbytes(kern));
}

// A table that cannot be decoded still gets its node, but without children and with an error
// status, and its original bytes have to survive a save.
TEST(KernNodes, DamagedTableIsReportedAndSavedAsRead)
{
    QTemporaryDir dir;
    Bytes hugePairs = v0Table({v0Sub(0x0001, format0Body(threePairs))});
    // Behind the 4-byte table header and the 6-byte subtable header comes the pair count. Setting
    // its high byte turns 3 into 0x4003 = 16387 pairs, which need far more data than the table
    // has.
    hugePairs.at(4 + 6) = 0x40;
    const Bytes cases[] = {
        hugePairs,
        v0Table({v0Sub(0x0001, format0Body(threePairs))}, 3),
        v1Table({v1Sub(0x0001, stateBody(0))}),
        Bytes{0, 1, 0},
    };
    for (const Bytes &kern : cases) {
        SCOPED_TRACE(kern.size());
        const QString path = kernFont(dir, kern);
        Opened o(path);
        EXPECT_EQ(o.file.findNode("/OTF/kern/List"), nullptr);
        QZOVffNode *node = o.file.findNode("/OTF/kern");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->childCount(), 0);
        EXPECT_EQ(node->status(), 2);
        const std::string &text = o.opening;
        EXPECT_NE(text.find("[ERROR] Extern to intern conversion of 'kern' table failed with error code 7006."),
                  std::string::npos)
            << text;
        // Edits a different table, so that the save has a change to write while kern itself stays
        // undecoded and must come out byte for byte.
        o.file.setIntValue("/OTF/hhea/Struct/ascender", 1234, true);
        o.save();
        EXPECT_EQ(o.file.lastSaveStatus(), 0);
        EXPECT_EQ(tableOf(path, tagKern), qbytes(kern));
    }
}

// An edited pair value is what FreeType reads from the saved font, and the
// font still passes ots-sanitize.
TEST(KernNodes, EditedPairValueIsSavedAndSeenByFreeType)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const char *source : {kDejaVuSans, kLiberationSans}) {
        SCOPED_TRACE(source);
        QTemporaryDir dir;
        const QString path = copyInto(dir, source);
        // Taken before the edit, since a source font may already be rejected; the test asks only
        // that the verdict does not change.
        const bool otsBefore = otsAccepts(path);
        int left = 0, right = 0;
        {
            // The inner block closes the font before the other libraries read the file from disk.
            Opened o(path);
            ASSERT_NE(o.pairs(0), nullptr);
            // Makes sure that pair 17, edited below, exists in either font.
            ASSERT_GT(o.pairs(0)->count(), 20u);
            left = o.value("List#0/KerningPairs#17/left");
            right = o.value("List#0/KerningPairs#17/right");
            o.file.setIntValue("/OTF/kern/List#0/KerningPairs#17/value", -321, true);
            EXPECT_EQ(o.save().find("[ERROR]"), std::string::npos);
            ASSERT_EQ(o.file.lastSaveStatus(), 0);
        }
        EXPECT_EQ(otsAccepts(path), otsBefore);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face), 0);
        FT_Vector v;
        // Unscaled mode returns plain font units and needs no size set on the face, so the result
        // can be compared directly with the stored value.
        ASSERT_EQ(FT_Get_Kerning(face, FT_UInt(left), FT_UInt(right), FT_KERNING_UNSCALED, &v), 0);
        EXPECT_EQ(v.x, -321);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

// fontTools reads the re-encoded table of each real font as it reads the
// original.
TEST(KernNodes, ReencodedRealTablesReadAsTheOriginalsInFontTools)
{
    // Decodes and encodes without the node tree, so a difference here points to the codec. The
    // tables are compared as fontTools prints them and not byte by byte.
    for (const char *source : {kDejaVuSans, kLiberationSans, kFreeSerif}) {
        SCOPED_TRACE(source);
        const QByteArray original = tableOf(QString::fromLatin1(source), tagKern);
        ASSERT_FALSE(original.isEmpty());
        KernTable *t = nullptr;
        ASSERT_EQ(SfntExtIntKern(reinterpret_cast<const uint8_t *>(original.constData()), uint32_t(original.size()),
                                 &t),
                  0);
        uint8_t *bytes = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(SfntIntExtKern(t, &bytes, &length), 0);
        SfntFreeKern(&t);
        // Copies the encoded bytes, so that the buffer from the encoder, which the caller has to
        // release, can be freed at once.
        const QByteArray encoded(reinterpret_cast<const char *>(bytes), qsizetype(length));
        std::free(bytes);
        QTemporaryDir dir;
        const QString copy = fontWithTable(dir, source, "copy.ttf", tagKern, encoded);
        const std::string before = fontToolsTableXml(source, "kern");
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(fontToolsTableXml(QFile::encodeName(copy).toStdString(), "kern"), before);
    }
}

// A list that takes a record of the other version rebuilds its values; a
// header of a version the codec never makes shows nothing and says so.
TEST(KernNodes, ValuesFollowTheVersionOfTheRecord)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs))})));
    QZOVffKernSubList *list = o.list();
    ASSERT_NE(list, nullptr);
    KernTable *own = list->record();
    const Bytes v1 = v1Table({v1Sub(0x8000, format0Body({{1, 2, 3}}), -1, 6)});
    KernTable *other = nullptr;
    ASSERT_EQ(SfntExtIntKern(v1.data(), uint32_t(v1.size()), &other), 0);
    // (record, length type, names that must be there, names that must not)
    const struct {
        KernTable *record;
        int lengthType;
        std::vector<const char *> present, absent;
    } cases[] = {
        {other, 17, {"length", "format", "coverage", "tupleIndex"}, {"version", "KerningPairs"}},
        {own, 10, {"version", "length", "format", "coverage", "KerningPairs"}, {"tupleIndex"}},
    };
    // The list's own record comes last on purpose: other is freed after the loop, and by then the
    // list must no longer point to it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lengthType);
        list->setRecord(c.record);
        for (const char *name : c.present)
            EXPECT_NE(list->child(name), nullptr) << name;
        for (const char *name : c.absent)
            EXPECT_EQ(list->child(name), nullptr) << name;
        EXPECT_EQ(list->findValueChild("length")->valueType(), c.lengthType);
        // The value nodes show one item at a time, so an item has to be selected before its
        // coverage can be compared with the record.
        ASSERT_TRUE(list->selectItem(0));
        EXPECT_EQ(list->findValueChild("coverage")->intValue(), c.record->subtables[0].coverage);
    }
    SfntFreeKern(&other);

    // Filled in by hand, because decoding yields only versions 0 and 1.
    KernTable odd{2, 0, 0, nullptr};
    TestRoot root;
    auto *header = new QZOVffKernHeaderStruct(&odd, &root, 0);
    StdoutCapture out;
    EXPECT_EQ(header->childCount(), 0);
    EXPECT_NE(out.take().find("[NOTE] 'kern' table version 2 not supported."), std::string::npos);
}

// Every operation that cannot have its memory reports so and changes nothing.
TEST(KernNodes, OperationsWithoutMemoryChangeNothing)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0004, format0Body({{1, 2, 3}}))})));
    QZOVffKernSubList *list = o.list();
    QZOVffKernPairList *pairs = o.pairs(0);
    ASSERT_NE(pairs, nullptr);
    // Both clipboards are filled before allocations are made to fail, so that the pastes below
    // fail on their own memory needs.
    QZOVClipboard subtables, pairClip;
    ASSERT_TRUE(list->copyRange(&subtables, 0, 1));
    ASSERT_TRUE(pairs->copyRange(&pairClip, 0, 0));
    // Kept across all cases: because a failed operation must leave the record in place, this
    // pointer has to stay valid and keep showing the same three pairs.
    KernSubtable *subtable = pairs->record();
    const QZOVffSelection all(list->basePath());
    const struct {
        const char *message;
        std::function<bool()> op;
    } cases[] = {
        {"[ERROR] Not enough memory to remove kern subtables.", [&] { return list->removeRange(0, 0); }},
        {"[ERROR] Not enough memory to paste kern subtables.", [&] { return list->pasteFromClipboard(&subtables, all); }},
        {"[ERROR] Not enough memory to create initial kern subtable.", [&] { return list->createItem(); }},
        {"[ERROR] No memory to remove kerning pairs.", [&] { return pairs->removeRange(0, 0); }},
        {"[ERROR] No memory to paste clipboard data.",
         [&] { return pairs->pasteFromClipboard(&pairClip, QZOVffSelection(pairs->basePath())); }},
        {"[ERROR] Not enough memory to create initial kerning pair.", [&] { return pairs->createItem(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        StdoutCapture out;
        // From here on the first allocation fails. The switch is set back right after the
        // operation, so that the checks and the next case can allocate normally.
        zovSetAllocFailAfter(0);
        const bool ok = c.op();
        zovSetAllocFailAfter(-1);
        EXPECT_FALSE(ok);
        EXPECT_NE(out.take().find(c.message), std::string::npos);
        EXPECT_EQ(list->record()->nTables, 2u);
        EXPECT_EQ(pairsOf(subtable), threePairs);
    }
}

// A table replaced under a loaded node (as a paste of a whole table does) is
// shown from its new bytes, with the values of its own version.
TEST(KernNodes, ReplacedTableIsShownFromItsNewBytes)
{
    QTemporaryDir dir;
    Opened o(kernFont(dir, v0Table({v0Sub(0x0001, format0Body(threePairs))})));
    auto *node = dynamic_cast<QZOVffKernNode *>(o.file.findNode("/OTF/kern"));
    ASSERT_NE(node, nullptr);
    // Reads a value first, so that the nodes are really loaded from the old table before it is
    // replaced.
    EXPECT_EQ(o.value("List#0/KerningPairs#2/left"), 9);
    const Bytes v1 = v1Table({v1Sub(0x8000, format0Body({{1, 2, 3}}), -1, 6), v1Sub(0x0002, Bytes{0, 1})});
    // Rounds the buffer up to a multiple of four, so 41 bytes would get 44, and calloc leaves the
    // padding zero. The length passed on is still the unpadded one. The buffer is handed to the
    // node and not freed here.
    auto *bytes = static_cast<uint8_t *>(std::calloc(1, (v1.size() + 3) & ~size_t(3)));
    std::memcpy(bytes, v1.data(), v1.size());
    StdoutCapture out;
    ASSERT_EQ(node->setExternalTable(tagKern, bytes, uint32_t(v1.size())), 0);
    // The new bytes are already in place, so dropping the decoded record makes the next lookup
    // decode them. Without this step the nodes would still rest on the old version 0 record.
    node->dropRecord();
    EXPECT_EQ(o.value("Header/nTables"), 2);
    EXPECT_EQ(o.value("List#0/tupleIndex"), 6);
    EXPECT_EQ(o.value("List#1/format"), 2);
    EXPECT_EQ(o.file.findNode("/OTF/kern/List#0/KerningPairs"), nullptr);
    // The columns follow the new version as well: the tuple index is there, while the subtable
    // version and the pairs are gone.
    EXPECT_EQ(o.list()->columnNames(), (std::vector<std::string>{"length", "format", "coverage", "tupleIndex"}));
}
