/*
 * Checks the decoding of GDEF tables by building big-endian tables in memory, damaging chosen
 * fields, and comparing the status, the display lists and the text printed on the way. A typical
 * case starts from gdefBytes(), finds a part through the offsets stored in the table, patches one
 * field and hands the bytes to a Decoded, which runs the decode with stdout captured and frees the
 * record at scope end. A refused decode has to leave a null record, so the status is asserted
 * before the record is read. The last test feeds tables whose counts are huge for their size.
 */
#include "gdefbytes.h"
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "sfntgdef.h"
#include "zovalloc.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Flattens a class list into pairs so that one EXPECT_EQ compares length, order and values
// together and prints both lists when they differ.
Pairs pairsOf(const ClassDefGlyphList &l)
{
    Pairs out;
    for (uint32_t i = 0; i < l.count; ++i)
        out.emplace_back(l.entries[i].glyph, l.entries[i].classValue);
    return out;
}

// Also used for attachment points, which come in the same list type. A count of 0 gives an empty
// vector.
std::vector<int> glyphsOf(const CoverageIndexList &l)
{
    return std::vector<int>(l.glyphs, l.glyphs + l.count);
}

// Runs one decode and owns its record. The capture begins and ends inside the constructor, because
// gtest allows one stdout capture at a time and some tests start another while a Decoded is alive.
// The destructor also runs after a refused decode, which relies on SfntFreeGdef taking a null
// record. Copying a Decoded would free the same record twice.
struct Decoded {
    SfntStatus rc = 0;
    GdefTable *table = nullptr;
    std::string printed;
    explicit Decoded(const Bytes &b)
    {
        testing::internal::CaptureStdout();
        rc = SfntExtIntGdef(b.data(), uint32_t(b.size()), &table);
        printed = testing::internal::GetCapturedStdout();
    }
    ~Decoded() { SfntFreeGdef(&table); }
};

// What reading the caret list of gdefBytes() prints: glyph 50, then glyph 51
// up to its format 3 caret, then its unknown format 4 caret.
const std::string kCaretsOf50 = "<fillLigGlyph>CaretCount 1\n"
                                "Offset CaretValueOff # 0 is 4\n"
                                "    <fillCaretValueTable> format is 1\n";
// The three offsets are listed before the first caret is read. They follow from the layout: a
// count and three offsets take 8 bytes, the format 2 caret takes 4 more (12) and the format 3
// caret 6 more (18). The text stops before the third caret so that a test can insert what the
// device table of the second one prints.
const std::string kCaretsOf51 = "<fillLigGlyph>CaretCount 3\n"
                                "Offset CaretValueOff # 0 is 8\n"
                                "Offset CaretValueOff # 1 is 12\n"
                                "Offset CaretValueOff # 2 is 18\n"
                                "    <fillCaretValueTable> format is 2\n"
                                "    <fillCaretValueTable> format is 3\n";
// Kept apart from kCaretsOf51 because a bad device table prints its message between the two.
const std::string kUnknownCaret = "    <fillCaretValueTable> format is 4\n"
                                  "unknown caret value format: 4\n";

} // namespace

TEST(SfntGdef, FullTableGivesEveryDisplayList)
{
    Decoded d(gdefBytes());
    // Has to be an ASSERT: it leaves the test on failure, before the null record is dereferenced
    // below.
    ASSERT_EQ(d.rc, 0);
    const GdefTable &t = *d.table;
    EXPECT_EQ(t.version, 0x00010002u);
    // Class ranges come out as one entry per glyph, in the order of the table, so class 3 of glyph
    // 20 stands before class 2 of glyphs 30 and 31.
    EXPECT_EQ(pairsOf(t.glyphClasses), (Pairs{{10, 1}, {11, 1}, {12, 1}, {20, 3}, {30, 2}, {31, 2}}));
    ASSERT_EQ(t.attachGlyphs.count, 2);
    EXPECT_EQ(t.attachGlyphs.entries[0].glyphID, 40);
    EXPECT_EQ(glyphsOf(t.attachGlyphs.entries[0].points), (std::vector<int>{5, 9}));
    EXPECT_EQ(t.attachGlyphs.entries[1].glyphID, 41);
    EXPECT_EQ(glyphsOf(t.attachGlyphs.entries[1].points), (std::vector<int>{3}));
    // Glyph 61 lies between the two but has no entry, so gaps are not filled in.
    EXPECT_EQ(pairsOf(t.markAttachClasses), (Pairs{{60, 2}, {62, 1}}));
    ASSERT_EQ(t.markGlyphSets.count, 2);
    EXPECT_EQ(glyphsOf(t.markGlyphSets.lists[0]), (std::vector<int>{60, 62}));
    EXPECT_EQ(glyphsOf(t.markGlyphSets.lists[1]), (std::vector<int>{70, 71, 72}));
}

// Carets of each format: (format, coordinate, point index, deltas by size).
TEST(SfntGdef, CaretFormatsShowCoordinatePointAndDeltas)
{
    Decoded d(gdefBytes());
    ASSERT_EQ(d.rc, 0);
    const GdefLigCaretGlyphList &ligs = d.table->ligCaretGlyphs;
    ASSERT_EQ(ligs.count, 2);
    EXPECT_EQ(ligs.entries[0].glyphID, 50);
    EXPECT_EQ(ligs.entries[1].glyphID, 51);
    // A field that the caret's format does not carry has a fixed filler: 0 for the coordinate and
    // 0xFFFF for the point. The unknown format 4 therefore shows both fillers. The delta -128 is
    // the lowest value of a signed byte, which catches a decode that reads deltas as unsigned.
    const struct {
        int lig, caret, format, coordinate, point;
        Pairs deltas;
    } cases[] = {
        {0, 0, 1, 300, 0xFFFF, {}},
        {1, 0, 2, 0, 7, {}},
        {1, 1, 3, -20, 0xFFFF, {{11, -128}, {12, -1}, {13, 1}}},
        {1, 2, 4, 0, 0xFFFF, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const GdefCaretValueList &carets = ligs.entries[c.lig].carets;
        // Stops before an index past the list, since the next line takes a reference without a
        // check.
        ASSERT_LT(c.caret, carets.count);
        const GdefCaretValue &v = carets.entries[c.caret];
        EXPECT_EQ(v.format, c.format);
        EXPECT_EQ(v.coordinate, c.coordinate);
        EXPECT_EQ(v.pointIndex, c.point);
        Pairs deltas;
        for (uint16_t i = 0; i < v.deviceDeltas.count; ++i)
            deltas.emplace_back(v.deviceDeltas.entries[i].size, v.deviceDeltas.entries[i].delta);
        EXPECT_EQ(deltas, c.deltas);
    }
    // The whole trace is compared, so valid device deltas must print nothing between the second
    // and the third caret.
    EXPECT_EQ(d.printed, kCaretsOf50 + kCaretsOf51 + kUnknownCaret);
}

TEST(SfntGdef, HeaderVersionDecidesWhetherMarkGlyphSetsAreRead)
{
    // In the 1.0 table the glyph class definition follows the 12-byte
    // header: its non-zero format word is never taken for an offset.
    const Bytes v10 = gdefBytes(0x00010000);
    // Guards the premise of the 1.0 case. A 1.2 header keeps the offset of the mark glyph sets at
    // byte 12, so a decoder that ignored the version would read the 2 found here as that offset.
    ASSERT_EQ(be16(v10, 12), 2);
    Bytes v13 = gdefBytes(0x00010002);
    // Changes the version alone and leaves the 1.2 layout, which shows that a later minor version
    // still has its mark glyph sets read.
    put32(v13, 0, 0x00010003);
    const struct {
        const char *name;
        Bytes bytes;
        int sets;
    } cases[] = {{"1.0", v10, 0}, {"1.2", gdefBytes(0x00010002), 2}, {"1.3", v13, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d(c.bytes);
        ASSERT_EQ(d.rc, 0);
        EXPECT_EQ(d.table->markGlyphSets.count, c.sets);
        EXPECT_EQ(d.table->glyphClasses.count, 6u);
        // The text is dropped; capturing merely keeps the trace out of the test log. The capture
        // inside Decoded has already ended here.
        testing::internal::CaptureStdout();
        GdefTables *t = nullptr;
        ASSERT_EQ(SfntExtIntGdefTables(c.bytes.data(), uint32_t(c.bytes.size()), &t), 0);
        testing::internal::GetCapturedStdout();
        // Compares presence, not the value: the offset is nonzero exactly when sets are expected.
        EXPECT_EQ(t->markGlyphSetsDefOffset != 0, c.sets != 0);
        EXPECT_EQ(t->glyphClassDefFormat, 2);
        SfntFreeGdefClassDefs(&t);
        EXPECT_EQ(t, nullptr);
    }
}

TEST(SfntGdef, EmptyPartsGiveEmptyLists)
{
    // (header, what stays empty): all offsets 0; a caret list of no glyphs
    // whose coverage offset points far outside, which is never followed.
    Bytes none(14, 0);
    put32(none, 0, 0x00010002);
    Bytes noLigs = none;
    // The header is 14 bytes long, so offset 14 puts the caret list directly behind it.
    put16(noLigs, GdefLigCaretAt, 14);
    // Appends the coverage offset 0xFFF0 and the glyph count 0, which makes an 18-byte table.
    for (uint16_t v : {0xFFF0, 0}) {
        noLigs.push_back(uint8_t(v >> 8));
        noLigs.push_back(uint8_t(v));
    }
    for (const Bytes *b : {&none, &noLigs}) {
        Decoded d(*b);
        ASSERT_EQ(d.rc, 0);
        const GdefTable &t = *d.table;
        EXPECT_EQ(t.glyphClasses.count, 0u);
        EXPECT_EQ(t.attachGlyphs.count, 0);
        EXPECT_EQ(t.ligCaretGlyphs.count, 0);
        EXPECT_EQ(t.markAttachClasses.count, 0u);
        EXPECT_EQ(t.markGlyphSets.count, 0);
        // No ligature glyph is read, so the caret trace stays empty as well.
        EXPECT_EQ(d.printed, "");
    }
    GdefTables *t = nullptr;
    ASSERT_EQ(SfntExtIntGdefTables(noLigs.data(), uint32_t(noLigs.size()), &t), 0);
    ASSERT_NE(t->ligCaretList, nullptr);
    // The lower-level record does have the caret list, but its coverage stays unread, so the bad
    // offset 0xFFF0 causes no refusal.
    EXPECT_EQ(t->ligCaretList->coverage.format, nullptr);
    SfntFreeGdefClassDefs(&t);
}

TEST(SfntGdef, CoverageShorterThanItsGlyphCountGivesNoGlyphForTheRest)
{
    Bytes b = gdefBytes();
    // The attachment coverage (format 1, glyphs 40 41) cut to one glyph.
    const size_t attachList = be16(b, GdefAttachAt);
    // The first word of the attachment list is the coverage offset, counted from the start of the
    // list and not from the start of the table.
    const size_t coverage = attachList + be16(b, attachList);
    // The word after the coverage format is its glyph count. Glyph 41 is still in the bytes but no
    // longer counted.
    put16(b, coverage + 2, 1);
    Decoded d(b);
    ASSERT_EQ(d.rc, 0);
    ASSERT_EQ(d.table->attachGlyphs.count, 2);
    EXPECT_EQ(d.table->attachGlyphs.entries[0].glyphID, 40);
    // The second entry stays in the list with its points and gets the marker GDEF_NO_GLYPH, so a
    // short coverage is not a reason to refuse the table.
    EXPECT_EQ(d.table->attachGlyphs.entries[1].glyphID, GDEF_NO_GLYPH);
    EXPECT_EQ(glyphsOf(d.table->attachGlyphs.entries[1].points), (std::vector<int>{3}));
}

TEST(SfntGdef, OffsetsAndCountsOutsideTheTableRejectTheDecode)
{
    const Bytes good = gdefBytes();
    const size_t attachList = be16(good, GdefAttachAt);
    const size_t ligList = be16(good, GdefLigCaretAt);
    const size_t sets = be16(good, GdefMarkSetsAt);
    // One byte beyond the end, the nearest offset that is certainly outside the table.
    const uint16_t past = uint16_t(good.size() + 1);
    // Each case overwrites one field of a fresh copy. The field wide marks the mark glyph set
    // offsets, which are 32 bits long while the other patched fields have 16. The value 0x80000000
    // would turn negative in a signed 32-bit sum.
    const struct {
        const char *name;
        size_t at;
        uint32_t value;
        bool wide;
    } cases[] = {
        {"class definition offset", GdefClassDefAt, past, false},
        {"class range count", size_t(be16(good, GdefClassDefAt)) + 2, 0x7000, false},
        {"attachment glyph count", attachList + 2, 0x4000, false},
        {"attachment point offset", attachList + 4, 0xFFFF, false},
        {"attachment coverage offset", attachList, 0xFFF0, false},
        {"ligature glyph offset", ligList + 4, 0xFFF0, false},
        {"ligature glyph count", ligList + 2, 0x7FFF, false},
        {"mark class offset", GdefMarkClassAt, past, false},
        {"mark glyph set count", sets + 2, 0x1000, false},
        {"mark glyph set offset", sets + 4, 0x80000000u, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        if (c.wide)
            put32(b, c.at, c.value);
        else
            put16(b, c.at, uint16_t(c.value));
        Decoded d(b);
        EXPECT_EQ(d.rc, SFNT_INVALID);
        // A part that fails late must also take back the parts decoded before it.
        EXPECT_EQ(d.table, nullptr);
    }
}

// Every cut of the table, each byte short of the whole, is refused; none
// reads outside (the sanitizers watch).
TEST(SfntGdef, EveryTruncationIsRefused)
{
    // Both header lengths are covered, 12 bytes for 1.0 and 14 for 1.2.
    for (uint32_t version : {0x00010000u, 0x00010002u}) {
        const Bytes whole = gdefBytes(version);
        for (size_t n = 0; n < whole.size(); ++n) {
            // A separate copy of n bytes, so that a read past the cut leaves the buffer instead of
            // landing in the rest of the table. For this test the last byte of gdefBytes() has to
            // belong to a part: if the table ended in padding, a cut inside the padding would
            // decode.
            const Bytes cut(whole.begin(), whole.begin() + long(n));
            testing::internal::CaptureStdout();
            GdefTable *t = nullptr;
            const SfntStatus rc = SfntExtIntGdef(cut.data(), uint32_t(cut.size()), &t);
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(rc, SFNT_INVALID) << version << " cut to " << n;
            ASSERT_EQ(t, nullptr);
        }
    }
}

// A device table of an unknown delta format leaves its caret without deltas;
// a variation index is not reported at all.
TEST(SfntGdef, UnknownDeltaFormatsLeaveTheCaretWithoutDeltas)
{
    const struct {
        uint16_t format;
        const char *printed;
    } cases[] = {
        {0x8000, ""},
        {5, "<ExtIntDeviceTable> unexpected DeltaFormat: 5\n"},
    };
    for (const auto &c : cases) {
        Bytes b = gdefBytes();
        // The device table is the last part before the mark classes.
        const size_t device = be16(b, GdefMarkClassAt) - 10;
        // Confirms the position computed above. A device table of three 8-bit deltas takes 10
        // bytes, three header words and two delta words, and its first word is the smallest size,
        // 11.
        ASSERT_EQ(be16(b, device), 11);
        // The delta format is the third word of the device table, after the first and last size.
        put16(b, device + 4, c.format);
        Decoded d(b);
        ASSERT_EQ(d.rc, 0);
        const GdefCaretValue &v = d.table->ligCaretGlyphs.entries[1].carets.entries[1];
        EXPECT_EQ(v.format, 3);
        EXPECT_EQ(v.coordinate, -20);
        EXPECT_EQ(v.deviceDeltas.count, 0);
        // The device message comes after the line for format 3 and before the third caret, so
        // carets are finished one by one.
        EXPECT_EQ(d.printed, kCaretsOf50 + kCaretsOf51 + c.printed + kUnknownCaret);
    }
}

// The trace of a damaged caret list stops where the reading stops; an
// unknown caret format is kept and the decode goes on.
TEST(SfntGdef, DamagedCaretListsTraceWhatWasRead)
{
    const Bytes good = gdefBytes();
    const size_t ligList = be16(good, GdefLigCaretAt);
    // Glyph offsets start at byte 4 of the caret list, after the coverage offset and the count,
    // and are counted from the list itself.
    const size_t glyph50 = ligList + be16(good, ligList + 4);
    const size_t glyph51 = ligList + be16(good, ligList + 6);
    // Leaves out the line for offset 2, which some cases change.
    const std::string offsetsOf51 = "<fillLigGlyph>CaretCount 3\n"
                                    "Offset CaretValueOff # 0 is 8\n"
                                    "Offset CaretValueOff # 1 is 12\n";
    const std::string firstCaretsOf51 = "    <fillCaretValueTable> format is 2\n"
                                        "    <fillCaretValueTable> format is 3\n";
    // An offset from the start of glyph 51 that lands exactly on the end of the table, where not
    // even a format word is left.
    const uint16_t atEnd = uint16_t(good.size() - glyph51);
    // In glyph 51 the caret offsets stand at bytes 2, 4 and 6, and the first caret at byte 8. The
    // two cases that spoil offset 2 still trace the first two carets, so an offset is checked when
    // its caret is reached. The bad count of glyph 50 ends the decode before any offset is
    // printed.
    const struct {
        const char *name;
        size_t at;
        uint16_t value;
        SfntStatus rc;
        std::string printed;
    } cases[] = {
        {"unknown format of a caret", glyph51 + 8, 9, 0,
         kCaretsOf50 + offsetsOf51 + "Offset CaretValueOff # 2 is 18\n" +
             "    <fillCaretValueTable> format is 9\nunknown caret value format: 9\n" +
             "    <fillCaretValueTable> format is 3\n" + kUnknownCaret},
        {"caret offset past the table", glyph51 + 6, 0xFFF0, SFNT_INVALID,
         kCaretsOf50 + offsetsOf51 + "Offset CaretValueOff # 2 is 65520\n" + firstCaretsOf51},
        {"caret at the end of the table", glyph51 + 6, atEnd, SFNT_INVALID,
         kCaretsOf50 + offsetsOf51 + "Offset CaretValueOff # 2 is " + std::to_string(atEnd) + "\n" +
             firstCaretsOf51},
        {"caret count past the table", glyph50, 0x7FFF, SFNT_INVALID, "<fillLigGlyph>CaretCount 32767\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        put16(b, c.at, c.value);
        Decoded d(b);
        EXPECT_EQ(d.rc, c.rc);
        EXPECT_EQ(d.printed, c.printed);
        if (c.rc) {
            EXPECT_EQ(d.table, nullptr);
            continue;
        }
        ASSERT_NE(d.table, nullptr);
        const GdefCaretValue &v = d.table->ligCaretGlyphs.entries[1].carets.entries[0];
        EXPECT_EQ(v.format, 9);
        // The bytes still hold point 7 from the former format 2 caret, but under an unknown format
        // they are not taken as a point.
        EXPECT_EQ(v.pointIndex, 0xFFFF);
    }
}

TEST(SfntGdef, AllocationFailuresGiveNoMemoryAndNoRecord)
{
    const Bytes b = gdefBytes();
    int failures = 0;
    // Each round lets the allocation failure come later, until the decode gets through. Success is
    // the normal way out of the loop, so each allocation of the decode gets its turn to fail.
    for (int n = 0;; ++n) {
        zovSetAllocFailAfter(n);
        GdefTable *t = nullptr;
        testing::internal::CaptureStdout();
        const SfntStatus rc = SfntExtIntGdef(b.data(), uint32_t(b.size()), &t);
        testing::internal::GetCapturedStdout();
        // Switched off before the result is examined, so that later allocations do not fail too.
        zovSetAllocFailAfter(-1);
        if (rc == 0) {
            SfntFreeGdef(&t);
            break;
        }
        ++failures;
        ASSERT_EQ(rc, SFNT_NO_MEMORY) << n;
        ASSERT_EQ(t, nullptr);
    }
    // Shows that the failure hook really reaches the decoder. If it had no effect, the first round
    // would succeed and the count would be 0.
    EXPECT_GT(failures, 20);
}

// Two kinds of null are covered: a pointer to a null record, and no pointer at all.
TEST(SfntGdef, FreesAcceptNullRecords)
{
    GdefTable *t = nullptr;
    GdefTables *s = nullptr;
    SfntFreeGdef(&t);
    SfntFreeGdefClassDefs(&s);
    SfntFreeGdef(nullptr);
    SfntFreeGdefClassDefs(nullptr);
    EXPECT_EQ(SfntExtIntGdef(nullptr, 0, &t), SFNT_INVALID);
    EXPECT_EQ(t, nullptr);
}

namespace {

// A 1.0 header whose one part (at `field`) starts right behind it.
GdefWriter sharedPartsTable(size_t field)
{
    GdefWriter w;
    w.u32(0x00010000);
    for (int i = 0; i < 4; ++i)
        w.u16(0);
    // Linked after the header is complete, so the field gets the offset 12.
    w.link16(field, 0);
    return w;
}

// n offset fields at the end of w, all pointing at what follows them.
void sharedOffsets(GdefWriter &w, size_t base, uint32_t n, bool wide = false)
{
    // Works in two passes, since a link refers to the current end of the writer: the whole array
    // must be written before the first field is linked. Field i stands at first + 4 * i or first +
    // 2 * i.
    const size_t first = w.here();
    for (uint32_t i = 0; i < n; ++i)
        wide ? w.u32(0) : w.u16(0);
    for (uint32_t i = 0; i < n; ++i)
        wide ? w.link32(first + 4 * i, base) : w.link16(first + 2 * i, base);
}

Bytes sharedCarets(bool withDevice)
{
    GdefWriter w = sharedPartsTable(GdefLigCaretAt);
    const size_t list = w.here();
    const size_t coverage = w.u16(0);
    w.u16(0xFFFF);
    sharedOffsets(w, list, 0xFFFF);
    const size_t glyph = w.here();
    w.u16(0xFFFF);
    sharedOffsets(w, glyph, 0xFFFF);
    const size_t caret = w.u16(withDevice ? 3 : 1);
    w.u16(10);
    if (withDevice) {
        const size_t device = w.u16(0);
        w.link16(device, caret);
        w.u16(1);
        w.u16(0xFFFF);
        w.u16(3);
        // Sizes 1 to 0xFFFF need 65535 deltas of 8 bits. Two fit in a word, which makes 32768
        // words, or 0x8000.
        for (int i = 0; i < 0x8000; ++i)
            w.u16(0x0101);
    }
    w.link16(coverage, list);
    w.u16(1);
    w.u16(0);
    return w.b;
}

Bytes sharedPoints()
{
    GdefWriter w = sharedPartsTable(GdefAttachAt);
    const size_t list = w.here();
    const size_t coverage = w.u16(0);
    w.u16(0xFFFF);
    sharedOffsets(w, list, 0xFFFF);
    w.u16(0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i)
        w.u16(uint16_t(i));
    w.link16(coverage, list);
    w.u16(1);
    w.u16(0);
    return w.b;
}

// A 262168-byte table with 65535 sets that share one coverage. The coverage is of format 2 with a
// single range from glyph 0 to 0xFFFE, so each set names 65535 glyphs and the whole table about
// 4.3 billion.
Bytes sharedMarkSet()
{
    GdefWriter w;
    w.u32(0x00010002);
    for (int i = 0; i < 4; ++i)
        w.u16(0);
    const size_t sets = w.u16(0);
    w.link16(sets, 0);
    const size_t table = w.here();
    w.u16(1);
    w.u16(0xFFFF);
    sharedOffsets(w, table, 0xFFFF, true);
    for (uint16_t v : {2, 1, 0, 0xFFFE, 0})
        w.u16(v);
    return w.b;
}

} // namespace

// Offsets shared by every owner make a small table name billions of
// elements; the decode refuses them instead of exhausting memory.
TEST(SfntGdef, SharedSubtablesCannotExpandWithoutBound)
{
    const struct {
        const char *name;
        Bytes bytes;
    } cases[] = {
        {"carets", sharedCarets(false)},
        {"device deltas", sharedCarets(true)},
        {"attachment points", sharedPoints()},
        {"mark glyph sets", sharedMarkSet()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the premise true that the input is small. The largest case, the one with device
        // deltas, has 327710 bytes.
        ASSERT_LT(c.bytes.size(), 600000u);
        Decoded d(c.bytes);
        EXPECT_EQ(d.rc, SFNT_INVALID);
        EXPECT_EQ(d.table, nullptr);
    }
}
