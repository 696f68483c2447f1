/*
 * Checks the decoders for coverage, class definition and device tables, and the flat lists built
 * from them, on small tables written out as 16-bit words. A typical test packs the words into
 * big-endian bytes, decodes them, expands the result into a list and compares that with glyphs or
 * deltas worked out by hand. Decoding and listing fail separately: some tables decode with status
 * 0 and are refused when they are listed. Lists and tables have their own release calls, and the
 * tests check that a failed or released list is empty. Messages on standard output are captured,
 * and compared where their text matters.
 */
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "layoutcoverage.h"
#include "layoutlists.h"
#include "zovalloc.h"

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Packs each value high byte first, as font files store it: 300 becomes 0x01 0x2C.
Bytes words(std::initializer_list<uint16_t> values)
{
    Bytes b;
    for (uint16_t v : values) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    return b;
}

// Copies the glyphs out, so the result can be compared after the list is freed.
std::vector<int> listOf(const CoverageIndexList &l)
{
    return std::vector<int>(l.glyphs, l.glyphs + l.count);
}

// Decodes on construction and frees on destruction, whatever the status, so a test can return
// early from a failed ASSERT without leaking.
struct Coverage {
    CoverageTable table{};
    // Must stay below table: members are initialised in the order they are declared, and the
    // initialiser of rc writes into table.
    SfntStatus rc;
    explicit Coverage(const Bytes &b) : rc(fillCoverageTable(b.data(), b.size(), &table)) {}
    ~Coverage() { freeCoverageTable(&table); }
};

// Like Coverage, but the decoder allocates the table and hands back a pointer, which stays null
// when the bytes are refused.
struct ClassDef {
    ClassDefTable *table = nullptr;
    SfntStatus rc;
    explicit ClassDef(const Bytes &b) : rc(ExtIntClassDefTab(b.data(), b.size(), &table)) {}
    ~ClassDef() { freeClassDefPointer(&table); }
};

// (glyph at each index 0 .. n) of a coverage, -1 past its end.
std::vector<int> glyphsByIndex(const CoverageTable &c, int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        // Starts at 0 so that a -1 in the result must have been written by the call.
        int32_t g = 0;
        GetSingleCoverageValue(&c, i, &g);
        out.push_back(g);
    }
    return out;
}

} // namespace

// Checks the same glyphs three ways: by count, by index and as a list.
TEST(LayoutCoverage, DecodesBothFormatsAndCountsTheirGlyphs)
{
    const struct {
        const char *name;
        Bytes bytes;
        int count;
        std::vector<int> byIndex; // one index past the end
    } cases[] = {
        {"format 1", words({1, 3, 4, 8, 9}), 3, {4, 8, 9, -1}},
        // startCoverageIndex is not consulted; a reversed range covers none.
        {"format 2", words({2, 3, 10, 12, 77, 30, 29, 0, 20, 21, 3}), 5, {10, 11, 12, 20, 21, -1}},
        {"format 2 to the last glyph", words({2, 1, 65534, 65535, 0}), 2, {65534, 65535, -1}},
        {"format 1 empty", words({1, 0}), 0, {-1}},
    };
    // In the "format 2" case the ranges 10-12, 30-29 and 20-21 give 3, 0 and 2 glyphs, so the
    // count is 5 and index 3 lands on glyph 20. The start index 77 of the first range has no
    // effect.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Coverage cov(c.bytes);
        ASSERT_EQ(cov.rc, 0);
        // Starts at -1, so the empty table passes only if the call really stores 0.
        int32_t n = -1;
        GetNumberOfCoverageValues(&cov.table, &n);
        EXPECT_EQ(n, c.count);
        testing::internal::CaptureStdout();
        EXPECT_EQ(glyphsByIndex(cov.table, int(c.byIndex.size())), c.byIndex);
        // The last index of every case lies past the end and prints a message. Just its common
        // beginning is compared, since the format and the numbers differ from case to case.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("GetSingleCoverageValue: bad coverage index (format "), std::string::npos);
        CoverageIndexList list{};
        ASSERT_EQ(CoverageIndexListAlloc(&cov.table, &list), 0);
        // Drops the closing -1, which stands for the index past the end and has no place in the
        // list.
        std::vector<int> expected(c.byIndex.begin(), c.byIndex.end() - 1);
        EXPECT_EQ(listOf(list), expected);
        CoverageIndexListFree(&list);
        EXPECT_EQ(list.glyphs, nullptr);
    }
}

// An unknown format is not a decoding error: the table keeps its format number, has no format
// record and gets status 0. The lookup by index is what reports it.
TEST(LayoutCoverage, BadIndicesAndFormatsGiveMinusOne)
{
    // Five glyphs have the indices 0 to 4, so 5 is the first one too high.
    Coverage five(words({1, 5, 1, 2, 3, 4, 5}));
    Coverage other(words({3, 1, 2}));
    ASSERT_EQ(other.rc, 0);
    EXPECT_EQ(other.table.coverageFormat, 3);
    EXPECT_EQ(other.table.format, nullptr);
    const struct {
        const CoverageTable *table;
        int index;
        const char *printed;
    } cases[] = {
        {&five.table, 5, "GetSingleCoverageValue: bad coverage index (format 1) 5 GlyphCount 5 !\n"},
        {&five.table, -1, "GetSingleCoverageValue: bad coverage index (format 1) -1 GlyphCount 5 !\n"},
        {&other.table, 0, "GetSingleCoverageValue: bad CoverageFormat !\n"},
    };
    for (const auto &c : cases) {
        int32_t g = 1234;
        testing::internal::CaptureStdout();
        GetSingleCoverageValue(c.table, c.index, &g);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(g, -1);
    }
    // Listing an unknown format also succeeds and gives no glyphs; whatever it prints is dropped.
    CoverageIndexList list{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(CoverageIndexListAlloc(&other.table, &list), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(list.count, 0);
}

TEST(LayoutCoverage, TruncatedTablesAreRefused)
{
    // In order: a format without a count, three glyphs promised but two present, a second range
    // that ends after its first word, and half a word.
    const Bytes coverages[] = {words({1}), words({1, 3, 4, 8}), words({2, 2, 10, 12, 0, 20}), {0x00}};
    for (const Bytes &b : coverages) {
        CoverageTable t{};
        EXPECT_EQ(fillCoverageTable(b.data(), b.size(), &t), SFNT_INVALID) << b.size();
        EXPECT_EQ(t.format, nullptr);
    }
    // In order: no glyph count, three classes promised but two present, a range without its class,
    // and no bytes at all.
    const Bytes classDefs[] = {words({1, 5}), words({1, 5, 3, 1, 2}), words({2, 1, 10, 12}), {}};
    for (const Bytes &b : classDefs) {
        ClassDefTable *t = nullptr;
        EXPECT_EQ(ExtIntClassDefTab(b.data(), b.size(), &t), SFNT_INVALID) << b.size();
        EXPECT_EQ(t, nullptr);
    }
    // In order: no format; sizes 11 to 26 at 8 bits, which need 8 words but have 1; sizes 0 to 15
    // at 2 bits, which need 2 words but have none.
    const Bytes devices[] = {words({11, 13}), words({11, 26, 3, 0}), words({0, 15, 1})};
    for (const Bytes &b : devices) {
        DeviceTable d{};
        EXPECT_EQ(ExtIntDeviceTable(b.data(), b.size(), &d), SFNT_INVALID) << b.size();
        EXPECT_EQ(d.deltaValues, nullptr);
    }
}

TEST(LayoutClassDef, GlyphListsFollowTheDefinitionOrder)
{
    using Pairs = std::vector<std::pair<int, int>>;
    // Glyphs of class 0 are left out: in "format 1" glyphs 5, 6 and 7 have classes 2, 0 and 1, so
    // 6 is missing. Three classes starting at glyph 65534 would reach 65536, which is no 16-bit
    // glyph, so the third is dropped. Ranges are listed as they stand in the table, not sorted.
    const struct {
        const char *name;
        Bytes bytes;
        Pairs expected;
    } cases[] = {
        {"format 1", words({1, 5, 3, 2, 0, 1}), {{5, 2}, {7, 1}}},
        {"format 1 at the last glyph", words({1, 65534, 3, 4, 4, 4}), {{65534, 4}, {65535, 4}}},
        {"format 2", words({2, 3, 20, 21, 1, 3, 4, 0, 65535, 65535, 9}), {{20, 1}, {21, 1}, {65535, 9}}},
        {"format 2 empty", words({2, 0}), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClassDef def(c.bytes);
        ASSERT_EQ(def.rc, 0);
        ClassDefGlyphList list{};
        ASSERT_EQ(ClassDefGlyphListAlloc(def.table, def.table->format, &list), 0);
        Pairs got;
        for (uint32_t i = 0; i < list.count; ++i)
            got.emplace_back(list.entries[i].glyph, list.entries[i].classValue);
        EXPECT_EQ(got, c.expected);
        ClassDefGlyphListFree(&list);
        EXPECT_EQ(list.count, 0u);
    }
}

TEST(LayoutClassDef, BadFormatsAndMismatchesAreReported)
{
    const Bytes three = words({3, 0, 0});
    ClassDefTable *t = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExtIntClassDefTab(three.data(), three.size(), &t), SFNT_BAD_FORMAT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<ExtIntClassDefTab> Bad Class 3\n");
    EXPECT_EQ(t, nullptr);

    // The format passed in has to agree with the table's own, here 1 against 2. A null table is no
    // error and gives an empty list.
    ClassDef one(words({1, 5, 1, 1}));
    ClassDefGlyphList list{};
    EXPECT_EQ(ClassDefGlyphListAlloc(one.table, 2, &list), SFNT_INVALID);
    EXPECT_EQ(ClassDefGlyphListAlloc(nullptr, 1, &list), 0);
    EXPECT_EQ(list.count, 0u);
    // Overlapping ranges naming more glyphs than exist.
    ClassDef overlapping(words({2, 2, 0, 65535, 1, 5, 5, 2}));
    // The first range alone names 65536 glyphs, and the second adds glyph 5 again for 65537.
    EXPECT_EQ(ClassDefGlyphListAlloc(overlapping.table, 2, &list), SFNT_INVALID);
    EXPECT_EQ(list.entries, nullptr);
}

// One glyph per class value up to 30000: a walk per class value would cost
// glyphs times classes (nine hundred million steps); the list takes one pass.
TEST(LayoutClassDef, GlyphListCostFollowsTheGlyphsNotTheClassValues)
{
    // Format 1 starting at glyph 0 with 30000 classes: glyph c - 1 gets class c, so the last entry
    // is glyph 29999 with class 30000.
    std::vector<uint16_t> values{1, 0, 30000};
    for (uint16_t c = 1; c <= 30000; ++c)
        values.push_back(c);
    Bytes b;
    for (uint16_t v : values) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    ClassDef def(b);
    ASSERT_EQ(def.rc, 0);
    // The clock covers the building of the list but not the decoding, and steady_clock is not
    // moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    ClassDefGlyphList list{};
    ASSERT_EQ(ClassDefGlyphListAlloc(def.table, 1, &list), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(list.count, 30000u);
    EXPECT_EQ(list.entries[29999].glyph, 29999);
    EXPECT_EQ(list.entries[29999].classValue, 30000);
    EXPECT_LT(seconds, 0.5);
    ClassDefGlyphListFree(&list);
}

// Formats 1, 2 and 3 use 2, 4 and 8 bits per delta, rounded up to whole words: 9 sizes at 2 bits
// make 18 bits, so 2 words. Formats 0 and 0x8000 carry no deltas and are accepted with 0 words,
// while 4 is refused.
TEST(LayoutDevice, WordCountsFollowSizesAndFormat)
{
    const struct {
        uint32_t sizes;
        uint16_t format;
        uint32_t words;
        SfntStatus status;
    } cases[] = {
        {4, 1, 1, 0}, {4, 3, 2, 0}, {9, 1, 2, 0}, {5, 2, 2, 0}, {3, 0, 0, 0}, {4, 0x8000, 0, 0}, {4, 4, 0, SFNT_INVALID},
    };
    for (const auto &c : cases) {
        // 99 is none of the expected statuses, so a call that leaves it unset fails.
        SfntStatus status = 99;
        EXPECT_EQ(DeviceDeltaWordCount(c.sizes, c.format, &status), c.words) << c.sizes << " " << c.format;
        EXPECT_EQ(status, c.status);
    }
}

// Deltas of every format, sign-extended from their fields: the extremes of
// each width and -1, 1.
TEST(LayoutDevice, DeltaListsSignExtendEveryFormat)
{
    using Pairs = std::vector<std::pair<int, int>>;
    const struct {
        const char *name;
        Bytes bytes;
        Pairs expected;
    } cases[] = {
        // 2 bits: -2 -1 0 1 (10 11 00 01).
        {"format 1", words({11, 14, 1, 0xB100}), {{11, -2}, {12, -1}, {13, 0}, {14, 1}}},
        // 4 bits: -8 -1 1 7.
        {"format 2", words({11, 14, 2, 0x8F17}), {{11, -8}, {12, -1}, {13, 1}, {14, 7}}},
        // 8 bits: -128 -1 1.
        {"format 3", words({11, 13, 3, 0x80FF, 0x0100}), {{11, -128}, {12, -1}, {13, 1}}},
    };
    // Deltas are taken from the high end of each word, and the list stops at endSize: in "format
    // 3" the sizes 11 to 13 use three bytes and the fourth is padding.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceTable d{};
        ASSERT_EQ(ExtIntDeviceTable(c.bytes.data(), c.bytes.size(), &d), 0);
        DeviceDeltaList list{};
        ASSERT_EQ(DeviceDeltaListAlloc(&d, &list), 0);
        Pairs got;
        for (uint16_t i = 0; i < list.count; ++i)
            got.emplace_back(list.entries[i].size, list.entries[i].delta);
        EXPECT_EQ(got, c.expected);
        DeviceDeltaListFree(&list);
        freeDeviceTable(&d);
    }
    // A variation index: outer and inner index, no deltas and nothing printed.
    const Bytes variation = words({1, 2, 0x8000});
    DeviceTable d{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExtIntDeviceTable(variation.data(), variation.size(), &d), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(d.startSize, 1);
    EXPECT_EQ(d.endSize, 2);
    EXPECT_EQ(d.deltaFormat, 0x8000);
    EXPECT_EQ(d.deltaValues, nullptr);
    DeviceDeltaList list{};
    EXPECT_EQ(DeviceDeltaListAlloc(nullptr, &list), 0);
    // With format 0x8000 the first two words are not sizes: startSize is returned as the outer
    // index and endSize as the inner one.
    EXPECT_EQ(DeviceDeltaListAlloc(&d, &list), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.deltaFormat, 0x8000);
    EXPECT_EQ(list.outerIndex, 1);
    EXPECT_EQ(list.innerIndex, 2);
    const Bytes unknown = words({1, 2, 4});
    testing::internal::CaptureStdout();
    // d can be decoded into again because the variation index left no delta array to free.
    EXPECT_EQ(ExtIntDeviceTable(unknown.data(), unknown.size(), &d), SFNT_INVALID);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<ExtIntDeviceTable> unexpected DeltaFormat: 4\n");
    // The decoder refuses sizes that run backwards; a record built so by
    // hand lists nothing.
    DeviceTable backwards{14, 11, 3, nullptr};
    EXPECT_EQ(DeviceDeltaListAlloc(&backwards, &list), 0);
    EXPECT_EQ(list.count, 0);
    uint16_t word = 0;
    // Built by hand to get past the decoder, which refuses format 4. deltaValues points at a local
    // variable, so this record must not go to freeDeviceTable.
    DeviceTable bad{11, 12, 4, &word};
    EXPECT_EQ(DeviceDeltaListAlloc(&bad, &list), SFNT_INVALID);
    EXPECT_EQ(list.entries, nullptr);
}

TEST(LayoutLists, CoverageListListStopsAtTheFirstFailingCoverage)
{
    CoverageTable tables[3]{};
    const Bytes good = words({1, 2, 7, 9});
    // Two ranges of 65536 glyphs each are well formed, so this table decodes; the failure comes
    // when its glyphs are listed.
    const Bytes tooMany = words({2, 2, 0, 65535, 0, 0, 65535, 0});
    ASSERT_EQ(fillCoverageTable(good.data(), good.size(), &tables[0]), 0);
    ASSERT_EQ(fillCoverageTable(tooMany.data(), tooMany.size(), &tables[1]), 0);
    ASSERT_EQ(fillCoverageTable(good.data(), good.size(), &tables[2]), 0);
    CoverageIndexListList lists{};
    ASSERT_EQ(CoverageIndexListListAlloc(1, tables, &lists), 0);
    ASSERT_EQ(lists.count, 1);
    EXPECT_EQ(listOf(lists.lists[0]), (std::vector<int>{7, 9}));
    // This is the release call that matches CoverageIndexListListAlloc, despite its different
    // name.
    GlyphClassDefinitionLayoutIndexListListFree(&lists);
    EXPECT_EQ(lists.lists, nullptr);
    // The first table lists without trouble before the second fails, yet the caller gets nothing
    // back, so there is no partial result to free.
    EXPECT_EQ(CoverageIndexListListAlloc(3, tables, &lists), SFNT_INVALID);
    EXPECT_EQ(lists.count, 0);
    EXPECT_EQ(lists.lists, nullptr);
    // A count of 0 and a null array both succeed with an empty result.
    EXPECT_EQ(CoverageIndexListListAlloc(0, tables, &lists), 0);
    EXPECT_EQ(CoverageIndexListListAlloc(2, nullptr, &lists), 0);
    EXPECT_EQ(lists.count, 0);
    for (CoverageTable &t : tables)
        freeCoverageTable(&t);
}

TEST(LayoutLists, AllocationFailuresLeaveEmptyLists)
{
    Coverage cov(words({2, 2, 1, 3, 0, 8, 9, 3}));
    ClassDef def(words({2, 1, 4, 6, 2}));
    DeviceTable d{};
    const Bytes device = words({11, 13, 3, 0x80FF, 0x0100});
    ASSERT_EQ(ExtIntDeviceTable(device.data(), device.size(), &d), 0);
    // The tables are decoded before this point, because decoding allocates too. From here the
    // checks are EXPECTs, so the test runs on to the call that turns the failures off again.
    zovSetAllocFailAfter(0);
    CoverageIndexList c{};
    CoverageIndexListList cc{};
    ClassDefGlyphList g{};
    DeviceDeltaList dd{};
    EXPECT_EQ(CoverageIndexListAlloc(&cov.table, &c), SFNT_NO_MEMORY);
    EXPECT_EQ(CoverageIndexListListAlloc(1, &cov.table, &cc), SFNT_NO_MEMORY);
    EXPECT_EQ(ClassDefGlyphListAlloc(def.table, 2, &g), SFNT_NO_MEMORY);
    EXPECT_EQ(DeviceDeltaListAlloc(&d, &dd), SFNT_NO_MEMORY);
    // One allocation now succeeds, so the call fails later, with part of its result built, and
    // still has to leave cc empty.
    zovSetAllocFailAfter(1);
    EXPECT_EQ(CoverageIndexListListAlloc(1, &cov.table, &cc), SFNT_NO_MEMORY);
    // Turns the failures off; the setting outlives the test and would otherwise reach the tests
    // that follow.
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(c.count + cc.count + dd.count, 0);
    EXPECT_EQ(g.count, 0u);
    EXPECT_EQ(cc.lists, nullptr);
    freeDeviceTable(&d);
}
