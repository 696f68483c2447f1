// The kerning, control value, program, embedded bitmap and baseline
// listings of small fonts built in memory, with the malformed cases that
// must stay bounded.
#include "listingfixture.h"
#include <gtest/gtest.h>

#include "ttdump.h"

namespace {

// Counts matches that do not overlap, since each search resumes behind the previous hit. The
// sought text must not be empty: an empty one matches everywhere without advancing, and the loop
// would not end.
size_t countOf(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A version 0 'kern' of one subtable with the given coverage and body.
Bytes kernV0(unsigned coverage, const Bytes &body)
{
    // The first two words are the table version and the subtable count, the next three the
    // subtable's own header. Its length field covers that 6-byte header too, so a body of 26 bytes
    // gives 32. The high byte of the coverage selects the format: 0x0001 is format 0, 0x0100
    // format 1 and 0x0200 format 2.
    return TableBytes().u16(0).u16(1).u16(0).u16(unsigned(6 + body.size())).u16(coverage).bytes(body).b;
}

// A state table body: stateSize, 20 classes from glyph 3, two states, two
// entries (the second with flags 0xC005) and two values.
Bytes stateBody(unsigned stateSize)
{
    TableBytes t;
    // The offsets count from the start of the body and fit the parts exactly: the 10-byte header,
    // a class table of 4 + 20 bytes up to 34, two states of four bytes up to 42, two entries of
    // four bytes up to 50, and two values up to 54. The tests that patch single bytes rely on this
    // layout and on big-endian words.
    t.u16(stateSize).u16(10).u16(34).u16(42).u16(50);
    t.u16(3).u16(20);
    for (int i = 0; i < 20; ++i)
        t.u8(unsigned(i % 4));
    t.u8(0).u8(1).u8(2).u8(3).u8(1).u8(1).u8(0).u8(0);
    // Each entry is a new state, given as a body offset, and its flags. 34 is the first state and
    // 38 the second. In 0xC005 the top two bits ask for a push and for no advance, and the low 14
    // bits hold the value offset 5.
    t.u16(34).u16(0).u16(38).u16(0xC005);
    t.u16(0xFFF6).u16(7);
    return t.b;
}

TEST(KernListing, ThreePairsEndWithTwoEmptyLines)
{
    // The values cover both signs and the lower limit: 0xFFEC lists as -20 and 0x8000 as -32768,
    // while the glyph index 65535 must stay unsigned. The search fields suit three pairs of 6
    // bytes: 12 is the largest power of two times 6, and 18 - 12 leaves 6.
    const Bytes body = TableBytes().u16(3).u16(12).u16(1).u16(6).u16(1).u16(2).u16(0xFFEC).u16(1).u16(7).u16(5)
                           .u16(9).u16(65535).u16(0x8000).b;
    const Bytes table = kernV0(0x0001, body);
    MemFont font({{"kern", table}});
    const Listed l = listed(ttdumpKern, font.font);
    EXPECT_EQ(l.status, 0);
    // The whole text is compared, so a change in any column width or empty line fails here. The
    // banner takes the size of the whole table, 36 bytes, whereas the Length line shows the 32 of
    // the subtable.
    const std::string expected = banner(40, "   ******** 'kern' - kerning table ********", uint32_t(table.size()))
                                 + "   Kerning table header\n   --------------------\n\n"
                                   "   Version:       0\n   NTables:       1\n\n"
                                   "     1. Kerning Subtable:\n   ----------------------\n\n"
                                   "   Kerning table subtable header\n   -----------------------------\n\n"
                                   "   Format:              0\n   Version:             0\n"
                                   "   Length:             32\n   Coverage (hex):      1\n\n"
                                   "   Kerning pairs subtable (Format 0)\n   ---------------------------------\n\n"
                                   "   NPairs:              3\n   SearchRange:        12\n"
                                   "   EntrySelector:       1\n   RangeShift:          6\n\n"
                                   "   pair:  left Index:  right Index:  value:\n"
                                   "   ----------------------------------------\n"
                                   "     0          1          2           -20\n"
                                   "     1          1          7             5\n"
                                   "     2          9      65535        -32768\n\n\n";
    EXPECT_EQ(l.text, expected);
}

TEST(KernListing, StateTableOfVersionOneAndOfVersionZero)
{
    // The codec turns a version 1 body's words into host order; a version 0
    // table keeps a format 1 body as stored. Both list alike.
    const Bytes body = stateBody(4);
    // A version 1 subtable header has 8 bytes: a 32-bit length, the coverage and one more word.
    // Here the format sits in the low byte of the coverage, so 0x0001 means format 1, where
    // version 0 needs 0x0100.
    const Bytes v1 = TableBytes().u32(0x00010000).u32(1).u32(uint32_t(8 + body.size())).u16(0x0001).u16(0)
                         .bytes(body).b;
    for (const Bytes &table : {v1, kernV0(0x0100, body)}) {
        MemFont font({{"kern", table}});
        const Listed l = listed(ttdumpKern, font.font);
        ASSERT_EQ(l.status, 0);
        // In the version 1 form, 16 is the 8-byte table header plus the 8-byte subtable header.
        // The version 0 table is expected to show the same number, although its own headers take
        // 10 bytes.
        EXPECT_NE(l.text.find("   State subtable (Format 1) (Offset = 16)\n"), std::string::npos);
        EXPECT_NE(l.text.find("   StateSize:        4\n   ClassTable:      10\n   StateArray:      34\n"
                              "   EntryTable:      42\n\n   ValueTable:      50\n\n"),
                  std::string::npos);
        // The developer's classes run from 4 to stateSize - 1. A state size of 4 leaves none,
        // which the listing shows as the range 4 -> 3.
        EXPECT_NE(l.text.find("   4 ->   3 = Defined by font developer\n"), std::string::npos);
        // 20 classes: two full rows, then a row holding only its label.
        EXPECT_NE(l.text.find("\n       3:   0     1     2     3     0     1     2     3     0     1  \n"
                              "      13:   2     3     0     1     2     3     0     1     2     3  \n"
                              "      23:\n\n\n"),
                  std::string::npos);
        // The number of states follows from the gap between two parts: (42 - 34) / 4 = 2. The
        // printed offsets 34 and 38 are the ones the entries name as their new states.
        EXPECT_NE(l.text.find("     0. State (start of text state)\t(Offset =     34)\n   ----------\n\n"
                              "       0:   0     1     2     3  \n\n\n"
                              "     1. State (start of line state)\t(Offset =     38)\n"),
                  std::string::npos);
        // Flags of 0 give the single "No action" note. 0xC005 gives one note for each of its two
        // set action bits and a last one for the value offset.
        EXPECT_NE(l.text.find("        0        34             0      - No action\n"
                              "        1        38          c005      - Push this glyph onto the kerning stack\n"
                              "                                       - Don't advance to the next glyph before going"
                              " to the new state\n"
                              "                                      - Offset from start of state table = 5\n"),
                  std::string::npos);
        EXPECT_NE(l.text.find("   Value Table (Offset = 50)\n"), std::string::npos);
        EXPECT_NE(l.text.find("        0         fff6                -10\n        1            7                  7\n"),
                  std::string::npos);
    }
}

TEST(KernListing, MalformedStateTablesStayInsideTheBody)
{
    // The expected numbers of lines for each body. States and entries are compared exactly, but
    // for values the test checks just whether the value table's heading appears, so any nonzero
    // number there means "present".
    struct Case {
        const char *name;
        Bytes body;
        size_t states;
        size_t entries;
        size_t values;
    };
    // With a state size of 0 the number of states cannot come from a division by it. The entries
    // and values do not depend on that size, so two of each are still expected.
    Bytes zero = stateBody(0);
    Bytes past = stateBody(4);
    // Class table, state array and entry table far behind the body.
    past[2] = 0x10, past[4] = 0x20, past[6] = 0x30, past[8] = 0x40;
    Bytes reversed = stateBody(4);
    // With the state array at 44 and the entry table at 42, the gap that gives the number of
    // states is negative. The entries would likewise run from 42 back to 38. The values reach from
    // 38 to the end at 54, which makes the 8 words of the expected case.
    reversed[5] = 44; // state array behind the entry table
    reversed[9] = 38; // value table ahead of the entry table
    Bytes manyStates = stateBody(1);
    // The state array now starts at the same byte as the class table, and 42 - 10 gives the 32
    // states.
    manyStates[5] = 10; // states up to the entry table: 32 of one byte
    const Case cases[] = {
        {"stateSize 0 lists no states", zero, 0, 2, 2},
        {"parts past the body are left out", past, 0, 0, 0},
        {"reversed parts give no counts", reversed, 0, 0, 8},
        {"state size 1", manyStates, 32, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemFont font({{"kern", kernV0(0x0100, c.body)}});
        const Listed l = listed(ttdumpKern, font.font);
        ASSERT_EQ(l.status, 0);
        EXPECT_EQ(countOf(l.text, ". State ("), c.states);
        // Each entry of these bodies ends in exactly one of the two notes: flags of 0 give "No
        // action", 0xC005 gives the offset note. Their sum is therefore the number of entries
        // listed.
        EXPECT_EQ(countOf(l.text, "- No action") + countOf(l.text, "- Offset from start"), c.entries);
        EXPECT_EQ(l.text.find("   Value Table") != std::string::npos, c.values != 0);
    }
    // The codec refuses a version 1 state table of state size 0.
    const Bytes body = stateBody(0);
    // The same body lists with status 0 in a version 0 table, as the first case above shows. The
    // refusal thus belongs to the version 1 form, and 7006 is the status the other malformed
    // tables in these tests give as well.
    MemFont v1({{"kern", TableBytes().u32(0x00010000).u32(1).u32(uint32_t(8 + body.size())).u16(0x0001).u16(0)
                             .bytes(body).b}});
    EXPECT_EQ(listed(ttdumpKern, v1.font).status, 7006);
}

TEST(KernListing, OtherFormatsGetANote)
{
    MemFont font({{"kern", kernV0(0x0200, TableBytes().u16(6).u16(0).u16(0).u16(0).b)}});
    const Listed l = listed(ttdumpKern, font.font);
    EXPECT_EQ(l.status, 0);
    EXPECT_NE(l.text.find("   Format:              2\n"), std::string::npos);
    // Comparing the tail of the text proves that nothing follows the note. The text has to be at
    // least as long as the expected tail, or the start position wraps and substr throws.
    const std::string end = "   Coverage (hex):    200\n\n   Kerning Table Format 2 not implemented yet\n";
    EXPECT_EQ(l.text.substr(l.text.size() - end.size()), end);
}

TEST(CvtListing, RowsOfEight)
{
    TableBytes t;
    // The values run from -300 to 1200. The mask turns a negative one into its 16-bit pattern, so
    // -300 is stored as 0xFED4 and must come back signed.
    for (int i = 0; i < 16; ++i)
        t.u16(unsigned(i * 100 - 300) & 0xFFFF);
    MemFont font({{"cvt ", t.b}});
    const Listed l = listed(ttdumpCvt, font.font);
    EXPECT_EQ(l.status, 0);
    // Sixteen values are 32 bytes and fill two rows exactly. The row label is written after every
    // eighth value, so the listing ends with a label 16 that has no values behind it.
    EXPECT_EQ(l.text, banner(40, "   ****** 'cvt' - Control Value Table *****", 32)
                          + "          Cvt Values:\n   Index:\n\n"
                            "       0:      -300    -200    -100       0     100     200     300     400  \n"
                            "       8:       500     600     700     800     900    1000    1100    1200  \n"
                            "      16:    \n\n\n");
}

TEST(ProgramListings, MnemonicsAndPushedValuesInFieldsOfFourteen)
{
    // The body is what must follow the banner, which differs between the two tables.
    struct Case {
        const char *name;
        Bytes program;
        std::string body;
    };
    // Right-aligns a text in 14 columns. A longer text would make the unsigned subtraction wrap,
    // so the texts here must stay within 14; the longest, for the undefined opcode, has 12.
    auto field = [](const std::string &s) { return std::string(14 - s.size(), ' ') + s; };
    // PUSHB[001] pushes two bytes, and 7, pushed last, is on top of the stack and listed first. A
    // row holds five fields, so the sixth instruction opens a new one. PUSHW[000] takes the single
    // word 0xFFFE, listed as 65534 rather than -2. NPUSHW announces 3 words but has three bytes
    // left: the label keeps the 3, one whole word, 9, is listed, and the odd byte is dropped.
    const Case cases[] = {
        {"PUSHB[001] lists the last pushed value first", {0xB1, 5, 7},
         "   " + field("PUSHB[001]") + field("7") + field("5") + "\n\n\n"},
        {"the sixth field starts a new row", {0x00, 0x01, 0x00, 0x01, 0x00, 0x01},
         "   " + field("SVTCA[0]") + field("SVTCA[1]") + field("SVTCA[0]") + field("SVTCA[1]") + field("SVTCA[0]")
             + "\n   " + field("SVTCA[1]") + "\n\n\n"},
        {"an empty program", {}, "   \n\n\n"},
        {"an undefined opcode", {0x83}, "   " + field("UNKOWN: 0x83") + "\n\n\n"},
        {"words are unsigned", {0xB8, 0xFF, 0xFE}, "   " + field("PUSHW[000]") + field("65534") + "\n\n\n"},
        {"a program ending inside NPUSHW lists what it holds", {0x41, 3, 0x00, 0x09, 0x01},
         "   " + field("NPUSHW[3]") + field("9") + "\n\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables must give the same body for the same program, so each case runs through both
        // listers and just the tag and the title change.
        const struct {
            const char *tag;
            Lister lister;
            const char *title;
        } programs[] = {{"fpgm", ttdumpFpgm, "   ********* 'fpgm' - font program ********"},
                        {"prep", ttdumpPrep, "   ********** 'prep' - CVT program ********"}};
        for (const auto &[tag, lister, title] : programs) {
            // The case without any bytes makes a table of length 0. It has to count as present,
            // since status 0 and a banner with size 0 are expected.
            MemFont font({{tag, c.program}});
            const Listed l = listed(lister, font.font);
            EXPECT_EQ(l.status, 0);
            EXPECT_EQ(l.text, banner(40, title, uint32_t(c.program.size())) + c.body);
        }
    }
}

// 'EBLC' and 'EBDT' of two strikes. Strike 1 (12 ppem): glyphs 1 to 3 in
// index format 1 with byte-aligned images 8 and 9 pixels wide and a third
// image far outside 'EBDT'; glyph 5 in index format 5, a bit-aligned image
// 3 x 2 of the byte 0xA8. Strike 2 (13 ppem): glyphs 2 and 3 in index
// format 2, and an index format 1 subtable whose range is reversed.
struct BitmapFont {
    // Both tables are filled by the constructor and belong together, because the image offsets in
    // this one point into the other. Tests that need damaged data change a copy.
    Bytes eblc;
    Bytes ebdt;
    BitmapFont()
    {
        // Glyph 1 has 8 bytes of metrics, height and width first, and two rows of one byte, which
        // ends it at 14. Glyph 2 is 9 pixels wide and needs two bytes a row, so it takes 8 + 4
        // bytes up to 26. The single byte of glyph 5 has no metrics here, as they stand in its
        // index subtable. The table is 27 bytes long.
        ebdt = TableBytes()
                   .u32(0x00020000)
                   .u8(2).u8(8).u8(0).u8(2).u8(9).u8(0).u8(0).u8(2) // glyph 1 at 4
                   .u8(0xF0).u8(0x0F)
                   .u8(2).u8(9).u8(0).u8(2).u8(10).u8(0).u8(0).u8(2) // glyph 2 at 14
                   .u8(0xFF).u8(0x80).u8(0x00).u8(0x80)
                   .u8(0xA8) // glyph 5 at 26
                   .b;
        // The first subtable array follows the 8-byte header and two strike records of 48 bytes,
        // so it starts at 104.
        const uint32_t array1 = 8 + 2 * 48;
        // Subtable offsets count from the start of their array. Two array entries of 8 bytes put
        // the first subtable at 16. Its 8-byte header and four 32-bit offsets put the second at
        // 40.
        const uint32_t sub1 = 16, sub2 = sub1 + 8 + 16;
        // The format 5 subtable takes 28 bytes: header 8, image size 4, metrics 8, glyph count 4,
        // one glyph index and two bytes of padding. The second array therefore starts at 104 + 40
        // + 28 = 172.
        const uint32_t array2 = array1 + sub2 + 28;
        // The format 2 subtable takes 20 bytes, namely header 8, image size 4 and metrics 8, so
        // the reversed one starts at 36.
        const uint32_t sub3 = 16, sub4 = sub3 + 20;
        auto size = [](TableBytes &t, uint32_t array, uint32_t count, uint32_t tablesSize, unsigned start,
                       unsigned end, unsigned ppem) {
            // Writes one strike record of 48 bytes: 16 here, two line metrics of 12 and 8 more at
            // the end. The size of the subtables goes before their count, in the opposite order to
            // the parameters.
            t.u32(array).u32(tablesSize).u32(count).u32(0);
            for (int m = 0; m < 2; ++m)
                t.u8(10).u8(0xFE).u8(9).u8(1).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
            t.u16(start).u16(end).u8(ppem).u8(ppem).u8(1).u8(1);
        };
        TableBytes t;
        t.u32(0x00020000).u32(2);
        size(t, array1, 2, sub2 + 28, 1, 5, 12);
        // The glyph range of this strike, 2 to 4, is wider than that of its usable subtable, 2 to
        // 3.
        size(t, array2, 2, sub4 + 8, 2, 4, 13);
        t.u16(1).u16(3).u32(sub1).u16(5).u16(5).u32(sub2);
        // An image runs from the image data offset 4 plus the glyph's own offset up to the next
        // glyph's. Three glyphs thus need four offsets: glyph 1 lies at 4 to 14, glyph 2 starts at
        // 14, and glyph 3 would lie at 1004 to 1014, far behind the 27 bytes of 'EBDT'.
        t.u16(1).u16(6).u32(4).u32(0).u32(10).u32(1000).u32(1010);
        t.u16(5).u16(5).u32(26).u32(1).u8(2).u8(3).u8(0).u8(2).u8(4).u8(0).u8(0).u8(2).u32(1).u16(5).u16(0);
        // The second range goes from 4 down to 2. A count taken as last - first + 2 gives 0
        // offsets, which is why that subtable has just its header.
        t.u16(2).u16(3).u32(sub3).u16(4).u16(2).u32(sub4);
        t.u16(2).u16(5).u32(26).u32(1).u8(2).u8(3).u8(0).u8(2).u8(4).u8(0).u8(0).u8(2);
        t.u16(1).u16(6).u32(4);
        eblc = t.b;
    }
};

// Fixes the two glyph arguments so that the function has the signature of the other listers and
// can be passed to listed().
uint16_t ebdtAll(SfntFont *font, const char *path) { return ttdumpEBDT(font, path, 0, 7); }

TEST(BitmapListings, LocationListingDrawsEveryImage)
{
    const BitmapFont b;
    MemFont font({{"EBLC", b.eblc}, {"EBDT", b.ebdt}});
    const Listed l = listed(ttdumpEBLC, font.font);
    ASSERT_EQ(l.status, 0);
    const std::string head = std::string("   ") + std::string(44, '*')
                                         + "\n   **'EBLC' - embedded Bitmap Location Table **\n"
                                           "   **'EBDT' - embedded Bitmap Data Table     **\n   "
                                         + std::string(44, '*')
                                         + "\n\n   Embedded Bitmap Location Table header\n   "
                                         + std::string(37, '-')
                                         + "\n\n   Version  :               2.0000\n   # strikes:                    2\n\n\n"
                                           "   strike number      1\n";
    // The beginning is compared as a whole; the parts below are looked up on their own, so their
    // order is not checked.
    EXPECT_EQ(l.text.substr(0, head.size()), head);
    const std::string b16(16, ' ');
    // Rows are drawn from the highest bit down. The byte-aligned glyph 2 starts each row at a new
    // byte, so 0x00 0x80 is eight dots and a star. The bit-aligned 0xA8 is 10101000 and splits
    // into 101 and 010 without padding between the rows, giving *.* and .*. with two bits left
    // over. The listed offsets are the stored ones, before the 4 is added.
    const struct {
        const char *name;
        std::string text;
    } parts[] = {
        {"the array", "             #  firstGlyph  lastGlyph  AddOffset\n           -------------------------------------\n"
                      "             1           1          3         16\n"
                      "             2           5          5         40\n \n       List Of Index Sub Tables:\n"},
        {"the offsets", "             Offsets:        \n             " + std::string("     0     10   1000   1010\n\n")},
        {"width 8 takes one byte a row", "\n      0\n          GlyphID (test)             1\n"
                                        "             height                  2\n"},
        {"byte-aligned rows", "\n" + b16 + "****....\n" + b16 + "....****\n" + b16
                                  + "     10\n          GlyphID (test)             2\n"},
        {"width 9 takes two bytes a row", "\n" + b16 + "*********\n" + b16 + "........*\n" + b16
                                              + "   1000\n          GlyphID (test)             3\n\n"},
        {"the 3 x 2 image 0xA8", "             Glyph Codes:        \n           " + std::string("     5\n\n      5\n\n")
                                     + b16 + "*.*\n" + b16 + ".*.\n" + b16 + "\n\n"},
        {"other index formats", "       Unimplemented Index Format !!!\n"},
    };
    for (const auto &p : parts)
        EXPECT_NE(l.text.find(p.text), std::string::npos) << p.name;
    // The reversed range lists no glyphs; the listing ends with its header.
    EXPECT_EQ(countOf(l.text, "Unimplemented Index Format"), 1u);
    // This label belongs to the glyphs 1 to 3 of the index format 1 subtable. Glyph 5 is listed
    // under "Glyph Codes" instead.
    EXPECT_EQ(countOf(l.text, "GlyphID (test)"), 3u);
    const std::string end = "             Offsets:        \n\n\n";
    EXPECT_EQ(l.text.substr(l.text.size() - end.size()), end);
}

TEST(BitmapListings, DataListingListsTheImagesOfEachGlyph)
{
    const BitmapFont b;
    MemFont font({{"EBLC", b.eblc}, {"EBDT", b.ebdt}});
    const Listed l = listed(ebdtAll, font.font);
    ASSERT_EQ(l.status, 0);
    const std::string stars = "      " + std::string(41, '*') + "\n";
    // Builds the heading that precedes each glyph. The formatted line has 48 characters, so the
    // buffer of 64 holds it whole.
    auto block = [&](int g) {
        char head[64];
        snprintf(head, sizeof head, "      ************ glyph [%6d] *************\n", g);
        return stars + head + stars + "\n";
    };
    const std::string ppem12 = "       horizontal pixels per em:           12\n       vertical pixels per em:             12\n";
    // Glyph 4 lies outside every index subtable of the first strike.
    EXPECT_NE(l.text.find(block(4) + ppem12 + "\n" + stars), std::string::npos);
    EXPECT_NE(l.text.find(block(1) + ppem12 + "             height                  2\n"), std::string::npos);
    const std::string b16(16, ' ');
    EXPECT_NE(l.text.find("             image size              1\n"), std::string::npos);
    // The metrics come from the index subtable and end with the vertical advance, after which the
    // glyph index and the drawing follow.
    EXPECT_NE(l.text.find("             vertAdvance             2\n      5\n\n" + b16 + "*.*\n" + b16 + ".*.\n" + b16
                          + "\n\n"),
              std::string::npos);
    // The second strike's format 2 subtable holds glyphs 2 and 3 only.
    EXPECT_EQ(countOf(l.text, "       Unimplemented Index Format !!!\n"), 2u);
    // The two strikes share the 14 headings, seven each for the arguments 0 and 7. Glyphs that a
    // strike does not hold get a heading too.
    EXPECT_EQ(countOf(l.text, "glyph ["), 14u);
    EXPECT_EQ(countOf(l.text, "   strike number "), 2u);
}

TEST(BitmapListings, MissingTablesAndImagesOutsideTheData)
{
    const BitmapFont b;
    {
        // 'EBDT' alone: the listing holds only the status text.
        MemFont font({{"EBDT", b.ebdt}});
        const Listed l = listed(ebdtAll, font.font);
        EXPECT_EQ(l.status, 0);
        // The data lister reports a missing table as text with status 0, while the location lister
        // returns a status of its own: 44 for 'EBLC' and 45 for 'EBDT'.
        EXPECT_EQ(l.text, "'EBLC' table not found !\n");
        EXPECT_EQ(listed(ttdumpEBLC, font.font).status, 44);
    }
    {
        MemFont font({{"EBLC", b.eblc}});
        EXPECT_EQ(listed(ebdtAll, font.font).text, "'EBDT' table not found !\n");
        EXPECT_EQ(listed(ttdumpEBLC, font.font).status, 45);
    }
    {
        // Equal offsets: glyph 1 has no image, glyph 2 takes the first one.
        Bytes eblc = b.eblc;
        // Skips the header, the strike records, the array and the subtable header, and lands on
        // the low byte of the second offset. This turns 0, 10 into 0, 0: glyph 1 gets length 0,
        // and glyph 2 starts at 4, where it reads the height 2 and width 8 of the first image.
        eblc[8 + 96 + 16 + 8 + 7] = 0;
        MemFont font({{"EBLC", eblc}, {"EBDT", b.ebdt}});
        const Listed l = listed(ttdumpEBLC, font.font);
        EXPECT_NE(l.text.find("          GlyphID (test)             1\n      0\n          GlyphID (test)             2\n"
                              "             height                  2\n             width                   8\n"),
                  std::string::npos);
    }
    {
        // 'EBDT' cut short: images that no longer fit are listed undrawn.
        const Bytes cut(b.ebdt.begin(), b.ebdt.begin() + 20);
        MemFont font({{"EBLC", b.eblc}, {"EBDT", cut}});
        for (Lister lister : {ttdumpEBLC, ebdtAll}) {
            const Listed l = listed(lister, font.font);
            EXPECT_EQ(l.status, 0);
            EXPECT_NE(l.text.find("****...."), std::string::npos);
            // The line breaks and the indent are part of the search, because nine stars alone
            // would also match the star lines of the headings.
            EXPECT_EQ(l.text.find("\n                *********\n"), std::string::npos);
            EXPECT_EQ(l.text.find("*.*"), std::string::npos);
        }
    }
}

TEST(BitmapListings, LocationOffsetsAndCountsAreCheckedAgainstTheTable)
{
    const BitmapFont b;
    // Each case overwrites one byte of 'EBLC', which is 216 bytes long. A strike count of 9 would
    // need 8 + 9 * 48 = 440 bytes, and a subtable count of 2 becomes 0x1002, or 4098. The last
    // glyph 3 becomes 0xFF03, so the range would need 65284 offsets. The remaining cases set the
    // top byte of a 32-bit field, which puts it far beyond the table.
    struct Case {
        const char *name;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"strike count past the table", 7, 9},
        {"index subtable array past the table", 8 + 0, 0x70},
        {"subtable count past the table", 8 + 8 + 2, 0x10},
        {"additional offset past the table", 8 + 96 + 4, 0x7F},
        {"format 1 range past the table", 8 + 96 + 2, 0xFF},
        {"format 5 glyph count past the table", 8 + 96 + 40 + 20, 0x40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = b.eblc;
        bad[c.at] = c.value;
        MemFont font({{"EBLC", bad}, {"EBDT", b.ebdt}});
        EXPECT_EQ(listed(ttdumpEBLC, font.font).status, 7006);
        // For the same damage the data lister still returns 0. Unlike with a missing table it
        // writes no message, so the empty text is the one sign of the failure.
        const Listed l = listed(ebdtAll, font.font);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.text, "");
    }
}

// A 'BASE' with a horizontal axis only: no tag list, one script 'latn'
// with one base value -120 and a default min/max without min record.
Bytes baseTable()
{
    // Each offset counts from the start of the part that holds it. The axis at 8 puts the script
    // list at 12, whose offset 8 leads to the script at 20. From there 6 leads to the base values
    // at 26 and 16 to the min/max at 36. Their coordinates lie at 26 + 6 = 32, with 0xFF88 for
    // -120, and at 36 + 6 = 42, with 50.
    return TableBytes()
        .u32(0x00010000).u16(8).u16(0)
        .u16(0).u16(4)
        .u16(1).text("latn").u16(8)
        .u16(6).u16(16).u16(0)
        .u16(0).u16(1).u16(6)
        .u16(1).u16(0xFF88)
        .u16(0).u16(6).u16(0)
        .u16(1).u16(50)
        .b;
}

TEST(BaseListing, OneAxisWithoutTagListOrMinRecord)
{
    const Bytes table = baseTable();
    MemFont font({{"BASE", table}});
    // The lister writes its complaint about an unknown format to standard output and not to the
    // listing, so both are collected. The capture has to start before the call and be fetched
    // after it.
    testing::internal::CaptureStdout();
    const Listed l = listed(ttdumpBASE, font.font);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.text, banner(35, "   * 'BASE' - Baseline Table         *", uint32_t(table.size()))
                          + "   version:         1.00\n"
                            "   Offset to horizontal Axis Table:        8\n"
                            "   Offset to vertical Axis Table:          0\n\n\n"
                            "   List of Horizontal Axis Table \n   ----------------------------- \n"
                            "   Offset to BaseTagList table 0 \n   Offset to BaseScriptList table 4 \n\n"
                            "   No BaseTagListTable found\n"
                            "   BaseScriptCount 1\n\n"
                            "       Tag:  latn  Offset: 8\n\n"
                            "           List of BaseScriptTable\n           -----------------------\n"
                            "           Offset to BaseValuesTable 6\n"
                            "               Index Number of default baseline for this script 0\n"
                            "               Number of BaseCoord tables defined 1\n"
                            "                   offset to BaseCoord 6\n"
                            "\t\t\t\t Format of this BaseCoord is 1\n"
                            "\t\t\t\t X/Y value is -120\n"
                            "           Offset to Default MinMaxTable 16\n"
                            "               Offset to BaseCoord table defining min ext value 0\n"
                            "\t\t\t\t Format of this BaseCoord is 0\n"
                            "               Offset to BaseCoord table defining max ext value 6\n"
                            "\t\t\t\t Format of this BaseCoord is 1\n"
                            "\t\t\t\t X/Y value is 50\n"
                            "               Number of FeatMinMaxRecords 0\n"
                            "           Number of BaseLangSysRecords 0\n\n"
                            "   No Vertical Axis Table found\n   ---------------------------- \n\n");
    // The minimum has offset 0 and thus no record. It is listed with format 0, which brings this
    // message once, and the listing goes on to the maximum with status 0.
    EXPECT_EQ(out, "dumpBaseCoordFormatx: UNKNOWN FORMAT for BaseCoordFormat 0\n");
}

TEST(NewListers, MissingTablesMalformedTablesAndUnopenableFiles)
{
    // One row for each lister that reads a single table, with the status it returns when that
    // table is absent. The malformed 'kern' announces three subtables and ends after its header;
    // the malformed 'BASE' puts its axis at 200 in a table of 8 bytes.
    struct Case {
        const char *name;
        Lister lister;
        const char *tag;
        uint16_t missing;
        Bytes malformed; // empty: the lister decodes nothing that can fail
    } cases[] = {
        {"kern", ttdumpKern, "kern", 16, TableBytes().u16(0).u16(3).b},
        {"cvt", ttdumpCvt, "cvt ", 13, {}},
        {"fpgm", ttdumpFpgm, "fpgm", 14, {}},
        {"prep", ttdumpPrep, "prep", 18, {}},
        {"BASE", ttdumpBASE, "BASE", 47, TableBytes().u32(0x00010000).u16(200).u16(0).b},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The font needs some table other than the one under test, so that the status is about
        // that table and not about an empty font.
        MemFont none({{"head", Bytes(54)}});
        const Listed missing = listed(c.lister, none.font);
        EXPECT_EQ(missing.status, c.missing);
        EXPECT_EQ(missing.text, "");
        if (!c.malformed.empty()) {
            MemFont bad({{c.tag, c.malformed}});
            const Listed l = listed(c.lister, bad.font);
            EXPECT_EQ(l.status, 7006);
            EXPECT_EQ(l.text, "");
        }
        // The choice of data fits 'BASE' and the three tables without a malformed case, for which
        // two bytes are enough. For 'kern' it would put 'BASE' data under the wrong tag, so that
        // lister is left out of the check below.
        MemFont good({{c.tag, c.malformed.empty() ? Bytes{0, 1} : baseTable()}});
        if (c.lister != ttdumpKern)
            EXPECT_EQ(c.lister(good.font, "/nonexistent/dir/listing.txt"), 10);
    }
    const BitmapFont b;
    MemFont bitmaps({{"EBLC", b.eblc}, {"EBDT", b.ebdt}});
    // The bitmap listers need two tables at once, which the rows above cannot express, so their
    // check for a file that cannot be opened stands apart.
    EXPECT_EQ(ttdumpEBLC(bitmaps.font, "/nonexistent/dir/listing.txt"), 10);
    EXPECT_EQ(ttdumpEBDT(bitmaps.font, "/nonexistent/dir/listing.txt", 0, 7), 10);
}

} // namespace
