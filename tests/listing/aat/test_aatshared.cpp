// The AAT lookup and state tables and the feature names that every AAT
// lister shares, on tables built byte by byte.
#include "aatlistingfixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// What one read leaves behind: its status, the table it filled and the cursor position where it
// stopped. The table is handed over unfreed, so each caller ends with aatLookupTableFree, after a
// failed read too.
struct ReadLookup {
    SfntStatus status;
    AatLookupTable table;
    size_t end;
};

// The caller passes at least the two bytes of the format word. That word is decoded here as
// big-endian, and the cursor starts at 2 because the reader receives the format as an argument.
// The end position still counts from the first byte, so it includes the format word.
ReadLookup readLookup(const Bytes &bytes)
{
    SfntCursor c = sfntCursor(bytes.data(), bytes.size(), 2);
    const uint16_t format = uint16_t(bytes[0] << 8 | bytes[1]);
    ReadLookup r{};
    r.status = aatLookupTableRead(&c, format, &r.table);
    r.end = c.pos;
    return r;
}

// A null second argument is enough for these listings, so no font has to be built for them.
std::string lookupListing(const AatLookupTable &t)
{
    return written([&](FILE *f) { ttdumpAatLookupTable(f, nullptr, &t); });
}

TEST(AatLookupTable, FormatsReadAndListAsTheirUnitsSay)
{
    // Each row lists the table words in file order, with the format first, then the expected
    // status and unit count. The strings in present and absent are looked at only when the status
    // is 0, so the rows expecting 7006 leave both empty.
    struct Case {
        const char *name;
        Bytes bytes;
        SfntStatus status;
        uint32_t nUnits;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"format 2, unit size 6: two segments, lastGlyph first",
         TableBytes().u16(2).u16(6).u16(2).u16(12).u16(1).u16(0).u16(20).u16(10).u16(7).u16(40).u16(30).u16(9).b, 0, 2,
         {"   Lookup Table Format 2 ('Segment single format')", "   UnitSize:            6",
          "   LastGlyph:    FirstGlyph:    Value:\n   -----------------------------------\n\n"
          "       20             10            7\n       40             30            9\n\n\n"},
         {}},
        {"format 2, unit size 8: 32-bit signed values",
         TableBytes().u16(2).u16(8).u16(1).u16(8).u16(0).u16(0).u16(20).u16(10).u32(0xFFFFFFF6).b, 0, 1,
         {"       20             10          -10\n"}, {}},
        {"format 4, nUnits 3: four segments read, three listed",
         TableBytes().u16(4).u16(6).u16(3).u16(12).u16(1).u16(6).u16(5).u16(1).u16(40).u16(9).u16(6).u16(50)
             .u16(15).u16(10).u16(60).u16(0xFFFF).u16(0xFFFF).u16(0).b,
         0, 3, {"        5              1           40\n", "       15             10           60\n\n\n"},
         {"    65535"}},
        {"format 6, unit size 4",
         TableBytes().u16(6).u16(4).u16(2).u16(8).u16(1).u16(0).u16(3).u16(30).u16(4).u16(38).b, 0, 2,
         {"   Entry:    Glyph:    Value:", "        0         3        30\n        1         4        38\n"}, {}},
        {"format 8: unit count glyphCount + 2, named unknown, not supported",
         TableBytes().u16(8).u16(5).u16(3).u16(1).u16(2).u16(3).b, 0, 5,
         {"   Lookup Table Format 8 ('unknown')", "   LookupTable Format 8 not supported !"}, {"Binary"}},
        {"format 0: heading only", TableBytes().u16(0).b, 0, 0, {"   Glyph:    Value:\n   ----------------\n\n\n\n"},
         {"Binary"}},
        {"format 3: nothing read", TableBytes().u16(3).u16(6).b, 0, 0,
         {"   Lookup Table Format 3 ('Unknown')", "   LookupTable Format 3 not supported !"}, {}},
        {"unit size below the format's fields: no units",
         TableBytes().u16(2).u16(4).u16(200).u16(0).u16(0).u16(0).b, 0, 0, {"   NUnits:            200"},
         {"    0    "}},
        {"units past the end", TableBytes().u16(2).u16(6).u16(3).u16(0).u16(0).u16(0).u16(1).u16(2).u16(3).b, 7006, 0,
         {}, {}},
        {"format 8 counts past the end", TableBytes().u16(8).u16(0).u16(0xFFFF).b, 7006, 0, {}, {}},
        {"binary search header cut short", TableBytes().u16(6).u16(4).u16(1).b, 7006, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReadLookup r = readLookup(c.bytes);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 0) {
            // This is the count of units kept after reading, which can differ from the count in
            // the header. With unit size 4, format 2 cannot hold its two glyphs and a value, so
            // the row claiming 200 units keeps 0 while the listing still prints 200.
            EXPECT_EQ(r.table.nUnits, c.nUnits);
            const std::string text = lookupListing(r.table);
            for (const std::string &p : c.present)
                EXPECT_TRUE(contains(text, p)) << p << "\n---\n" << text;
            for (const std::string &a : c.absent)
                EXPECT_FALSE(contains(text, a)) << a << "\n---\n" << text;
        }
        // Runs outside the status check, so tables from failed reads are released as well.
        aatLookupTableFree(&r.table);
    }
}

TEST(AatLookupTable, Format8WideCountAndCursorEnd)
{
    // 65535 values and the two header words: the count must not wrap.
    TableBytes t;
    // First glyph 7 and a count of 65535. Both words are stored in front of the values and counted
    // as units, giving 65535 + 2 = 65537, which would become 1 in 16 bits.
    t.u16(8).u16(7).u16(0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i)
        t.u16(unsigned(i));
    ReadLookup r = readLookup(t.b);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.table.nUnits, 65537u);
    // Index 0 holds the first glyph and index 1 the count, so value i sits at i + 2. The last one,
    // 65534, is therefore at 65536 and reads 0xFFFE.
    EXPECT_EQ(r.table.header[65536], 0xFFFE);
    EXPECT_EQ(r.end, t.b.size());
    aatLookupTableFree(&r.table);

    // Format 4 ends behind its terminating segment, format 6 values follow.
    ReadLookup f6 = readLookup(TableBytes().u16(6).u16(6).u16(1).u16(0).u16(0).u16(0).u16(9).u32(70000).b);
    ASSERT_EQ(f6.status, 0);
    // Starts at a value the table does not contain, so a call that leaves the output untouched
    // fails the comparison. 70000 does not fit in 16 bits, which shows that unit size 6 is read as
    // a glyph and a 32-bit value.
    uint32_t value = 1;
    aatLookupUnitValue(0, &f6.table, &value);
    EXPECT_EQ(value, 70000u);
    // Format word 2, binary search header 10 and one unit of 6 bytes make 18.
    EXPECT_EQ(f6.end, 18u);
    aatLookupTableFree(&f6.table);
}

// A state table: header, class subtable, state array, entry subtable.
Bytes stateTable(uint16_t stateSize, uint16_t nGlyphs, uint16_t states, const std::vector<uint16_t> &flags,
                 bool withEntryTable = true)
{
    // The header is four words, so the classes start at 8. Their subtable has two words and one
    // byte per glyph, padded to an even length: 25 glyphs give 8 + 4 + 25 + 1 = 38 for the state
    // array. Two states of 4 bytes then put the entries at 46.
    const unsigned classAt = 8, stateAt = classAt + 4 + nGlyphs + (nGlyphs & 1);
    const unsigned entryAt = stateAt + states * stateSize;
    TableBytes t;
    // An entry offset of 0 means that there is no entry table, and the states then run up to the
    // table's length.
    t.u16(stateSize).u16(classAt).u16(stateAt).u16(withEntryTable ? entryAt : 0);
    // The first glyph is 100, and the classes repeat 4, 5, 6 from there. Glyph 110 is the
    // eleventh, 10 % 3 is 1, so its class is 5.
    t.u16(100).u16(nGlyphs);
    for (unsigned g = 0; g < nGlyphs; ++g)
        t.u8(4 + g % 3);
    if (nGlyphs & 1)
        t.u8(0);
    // The cells alternate between entry 0 and entry 1.
    for (unsigned i = 0; i < unsigned(states) * stateSize; ++i)
        t.u8(i % 2);
    // Each entry is four bytes: the offset of the new state, here the first row for all of them,
    // and the flags.
    for (size_t i = 0; i < flags.size(); ++i)
        t.u16(unsigned(stateAt)).u16(flags[i]);
    return t.b;
}

// Tests look only at the status and the text, since the table is already released when they
// receive this.
struct ReadState {
    SfntStatus status;
    AatStateTable *table;
    std::string text;
};

ReadState readState(const Bytes &bytes, uint32_t length)
{
    SfntCursor c = sfntCursor(bytes.data(), bytes.size());
    ReadState r{};
    // The length is passed separately from the bytes, so a test can claim more than the buffer
    // holds.
    r.status = aatStateTableRead(&c, &r.table, 0, length);
    // The listing has to be made before the free below, and only from a table that was read
    // successfully.
    if (r.status == 0)
        r.text = written([&](FILE *f) { ttdumpAatStateTable(f, r.table, length); });
    aatStateTableFree(&r.table);
    return r;
}

TEST(AatStateTable, ClassRowsStatesAndEntries)
{
    // 58 bytes in all: states from 38 to 46, then three entries of four bytes. 0xC005 combines
    // 0x8000 for the push, 0x4000 for not advancing and an offset of 5 in the remaining bits.
    const Bytes bytes = stateTable(4, 25, 2, {0, 0xC005, 0x8000});
    const ReadState r = readState(bytes, uint32_t(bytes.size()));
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.text, "   4 ->   3 = Defined by font developer"));
    EXPECT_TRUE(contains(r.text, "\n     100:   4     5     6  "));
    EXPECT_TRUE(contains(r.text, "\n     110:   5     6     4  "));
    // The last row is a short one: glyphs 120 to 124 are what is left of the 25.
    EXPECT_TRUE(contains(r.text, "\n     120:   6     4     5     6     4  \n\n\n")) << r.text;
    EXPECT_TRUE(contains(r.text, "     0. State (start of text state)\t(Offset =     38)"));
    EXPECT_TRUE(contains(r.text, "     1. State (start of line state)\t(Offset =     42)"));
    // The state rows stop where the entry table starts, so entry bytes are not listed as a third
    // state.
    EXPECT_FALSE(contains(r.text, "  2. State"));
    EXPECT_TRUE(contains(r.text, "        0        38             0      - No action\n"));
    EXPECT_TRUE(contains(r.text, "        1        38          c005      - Push this glyph onto the kerning stack\n"
                                 + std::string(39, ' ')
                                 + "- Don't advance to the next glyph beforegoing to the new state\n"
                                 + std::string(38, ' ') + "- Offset from start of state table = 5\n"));
    EXPECT_TRUE(contains(r.text, "     8000      - Push this glyph onto the kerning stack\n" + std::string(39, ' ')
                                     + "- Offset from start of state table = 0\n\n\n\n"));
}

TEST(AatStateTable, CountsFromBrokenHeadersStayInTheTable)
{
    // States fill the space from the state array to the entry table, or to the length if the entry
    // offset is 0. Entries take four bytes each from their table to the length. Both divisions
    // round down: with 12 and 21, (21 - 12) / 4 gives 2. An entry table at 60 still bounds the
    // states although the length is 40, so (60 - 8) / 4 gives 13.
    struct Case {
        const char *name;
        uint16_t stateSize, stateArray, entryTable;
        uint32_t length, states, entries;
    } cases[] = {
        {"stateSize 0 has no states", 0, 8, 20, 40, 0, 5},
        {"an end below the state array has no states", 4, 30, 20, 40, 0, 5},
        {"an entry table at the end has no entries", 4, 8, 40, 40, 8, 0},
        {"an entry table past the end has no entries", 4, 8, 60, 40, 13, 0},
        {"no entry table: states up to the length", 3, 8, 0, 20, 4, 0},
        {"odd bytes left: entries rounded down", 2, 8, 12, 21, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aatStateCount(c.stateSize, c.stateArray, c.entryTable, c.length), c.states);
        EXPECT_EQ(aatEntryCount(c.entryTable, c.length), c.entries);
    }
    // Read: stateSize 0 lists no state rows; a class array past the end and
    // states past the bytes give 7006.
    Bytes zero = stateTable(4, 3, 1, {1});
    // Overwrites the first header word, the state size, which is the divisor of the state count.
    put16(zero, 0, 0);
    const ReadState r = readState(zero, uint32_t(zero.size()));
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(contains(r.text, "StateArray"));
    Bytes classes = stateTable(4, 3, 1, {1});
    // Offset 10 is the glyph count of the class subtable, behind its first glyph at 8. 0x7FFF
    // classes cannot fit in this small buffer.
    put16(classes, 10, 0x7FFF);
    EXPECT_EQ(readState(classes, uint32_t(classes.size())).status, 7006);
    // Without an entry table the length alone limits the states. The buffer has 32 bytes with the
    // state array at 16, which is 4 states. The claimed 96 bytes would give 20 if the length were
    // not cut.
    const Bytes states = stateTable(4, 3, 4, {}, false);
    EXPECT_EQ(readState(states, uint32_t(states.size()) + 64).status, 0) << "the length is cut to the bytes";
    // Three bytes end inside the second word of the eight-byte header.
    EXPECT_EQ(readState(Bytes{0, 4, 0}, 3).status, 7006);
}

TEST(AatFeatureNames, TypesAndSettings)
{
    struct Case {
        uint16_t type, setting;
        const char *typeName, *settingName;
    } cases[] = {
        {3, 5, "Letter Case", "InitilalCaps and SmallCaps"},
        {0, 1, "All typographic features ", "Features Off"},
        {21, 1, "Number case", "Lining"},
        {17, 1, "Unknown", "Unknown"},
        {22, 0, "Unknown", "Unknown"},
        {1, 16, "Unknown", "Unknown"},
    };
    for (const Case &c : cases) {
        const std::string text = written([&](FILE *f) { ttdumpAatFeatureSetting(f, c.type, c.setting); });
        char expected[256];
        // Type 17 with setting 1 is the row where only the setting is unknown: the type name
        // expected here replaces the one in its row. The whole output is compared, so spacing and
        // line ends count too.
        snprintf(expected, sizeof expected, "   FeatureType:    %8d ('%s')\n   FeatureSetting: %8d ('%s')\n", c.type,
                 c.type == 17 && c.setting == 1 ? "Character alternatives" : c.typeName, c.setting, c.settingName);
        EXPECT_EQ(text, expected);
    }
}

TEST(AatGlyphNumbers, CmapAndTheEmptyChaTable)
{
    // A format 4 subtable mapping 'A' (0x41) to glyph 3 and a format 0 one.
    TableBytes cmap;
    // Two records after a four-byte header put the first subtable at 4 + 2 * 8 = 20. It is 32
    // bytes long, so the second starts at 52. The first is under platform 3, encoding 1, the
    // second under platform 1, encoding 0.
    cmap.u16(0).u16(2).u16(3).u16(1).u32(20).u16(1).u16(0).u32(52);
    // The delta 0xFFC2 is added modulo 65536: 0x41 + 0xFFC2 = 0x10003, which leaves glyph 3. The
    // segment at 0xFFFF is the one that format 4 requires at the end.
    cmap.u16(4).u16(32).u16(0).u16(4).u16(4).u16(1).u16(0).u16(0x41).u16(0xFFFF).u16(0).u16(0x41).u16(0xFFFF)
        .u16(0xFFC2).u16(1).u16(0).u16(0);
    cmap.u16(0).u16(262).u16(0);
    for (int c = 0; c < 256; ++c)
        cmap.u8(c == 0x61 ? 3 : 0);
    MemFont font({{"cmap", cmap.b}});
    uint16_t glyph = 3, sjis = 0;
    int32_t zov = 0, uni = 0, vzov = 0;
    int16_t qd = 0;
    // With a glyph given and the other numbers 0, the call fills in the codes: uni from the format
    // 4 subtable, qd from the format 0 one.
    EXPECT_EQ(aatGlyphNumbers(font.font, &glyph, &zov, &qd, &sjis, &uni, &vzov), 0);
    EXPECT_EQ(uni, 0x41);
    EXPECT_EQ(qd, 0x61);
    EXPECT_EQ(zov, 0);
    // Now the other direction: glyph 0 and a code in uni make the call look up the glyph. qd is
    // cleared so that the code left from the first call cannot supply the answer.
    glyph = 0;
    uni = 0x41;
    qd = 0;
    EXPECT_EQ(aatGlyphNumbers(font.font, &glyph, &zov, &qd, &sjis, &uni, &vzov), 0);
    EXPECT_EQ(glyph, 3);
    MemFont none({{"head", Bytes(54)}});
    glyph = 7;
    // A font without a cmap gives status 9 and leaves the glyph as it was passed in.
    EXPECT_EQ(aatGlyphNumbers(none.font, &glyph, &zov, &qd, &sjis, &uni, &vzov), 9);
    EXPECT_EQ(glyph, 7);
}

// The Shift-JIS column comes from the format 2 lookup, whose subHeaders end with the body
// however many entries they claim: a body of keys that all name far subHeaders, with counts
// past its end, costs no more than its words.
TEST(AatGlyphNumbers, ShiftJisEndsWithTheFormatTwoBody)
{
    // Builds a cmap with one format 2 subtable at 12. Its length covers 6 header bytes, 256 keys,
    // two subHeaders of four words and two glyph words. A key is eight times the subHeader number,
    // so 8 for high byte 0x81 selects subHeader 1. Keys of 0 select subHeader 0, which has no
    // entries.
    const auto cmapOfFormat2 = [](uint16_t firstKey, uint16_t entries) {
        TableBytes t;
        t.u16(0).u16(1).u16(3).u16(2).u32(12);
        t.u16(2).u16(uint16_t(6 + 2 * (256 + 8 + 2))).u16(0);
        for (int h = 0; h < 256; ++h)
            t.u16(h == 0x81 ? 8 : h == 0 ? firstKey : 0);
        // subHeader 1: low bytes from 0x40, idDelta 10, entries 5 and 6 at the body's end.
        t.u16(0).u16(0).u16(0).u16(0).u16(0x40).u16(entries).u16(10).u16(2);
        return t.u16(5).u16(6).b;
    };
    // Entry count 2 matches the body, 0xFFFF claims far more. The answer has to be the same: glyph
    // 16 is the second word, 6, plus the delta 10, and the second low byte from 0x40 is 0x41,
    // hence 0x8141.
    for (const uint16_t entries : {uint16_t(2), uint16_t(0xFFFF)}) {
        MemFont font({{"cmap", cmapOfFormat2(0, entries)}});
        uint16_t glyph = 16, sjis = 0;
        int32_t zov = 0, uni = 0, vzov = 0;
        int16_t qd = 0;
        EXPECT_EQ(aatGlyphNumbers(font.font, &glyph, &zov, &qd, &sjis, &uni, &vzov), 0);
        EXPECT_EQ(sjis, 0x8141) << entries;
    }
    // High byte 0 names subHeader 8191, far past the body.
    MemFont far({{"cmap", cmapOfFormat2(0xFFF8, 0xFFFF)}});
    // A steady clock is not moved by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    uint32_t found = 0;
    // Starts at 1 because glyph 0 would ask for the lookup from code to glyph instead.
    for (uint16_t g = 1; g <= 5000; ++g) {
        uint16_t glyph = g, sjis = 0;
        int32_t zov = 0, uni = 0, vzov = 0;
        int16_t qd = 0;
        aatGlyphNumbers(far.font, &glyph, &zov, &qd, &sjis, &uni, &vzov);
        found += sjis != 0;
    }
    // Only glyphs 15 and 16, the words 5 and 6 plus the delta 10, have a code. More hits would
    // mean that bytes behind the body were taken as entries.
    EXPECT_EQ(found, 2u);
    // A loose limit for 5000 lookups, meant to catch work that grows with the claimed entry counts
    // and not to measure speed.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 10.0);
}

} // namespace
