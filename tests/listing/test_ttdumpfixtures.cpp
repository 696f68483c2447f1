// The listings of small fonts built here: every edge case the real fonts
// lack (no installed font has 'hdmx', 'LTSH', 'VDMX' or cmap formats 0 and
// 2), the statuses of missing and malformed tables.
#include "listingfixture.h"
#include <gtest/gtest.h>

#include "ttdump.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <tuple>

namespace {

// The 'head' listing prints its dates as calendar text, so the expected strings hold only under a
// fixed time zone. tzset makes the C library take up the new TZ value, and the setting stays for
// the rest of the process.
void utc()
{
    setenv("TZ", "UTC", 1);
    tzset();
}

// Removes the date line together with the blank line after it, so that the rest of the title block
// can be compared as one exact string whatever the time of the run.
std::string withoutDate(const std::string &text)
{
    return std::regex_replace(text, std::regex("   Date:\t[^\n]*\n\n"), "");
}

// Builds a 'head' table of 54 bytes. The default dates count seconds from the start of 1904, so
// 2082844800 is the first second of 1970 and the modified date falls one day later. Each date is
// 64 bits wide, which is why a zero word goes before it.
Bytes headBytes(int16_t locFormat, uint32_t created = 2082844800u, uint32_t modified = 2082844800u + 86400)
{
    TableBytes t;
    t.u32(0x00010000).u32(0x00028000).u32(0x0012ABCD).u32(0x5F0F3CF5).u16(0x000B).u16(1000);
    t.u32(0).u32(created).u32(0).u32(modified);
    // The table stores xMin, yMin, xMax, yMax, whereas the listing prints XMin, XMax, YMin, YMax.
    // Four different values make a mix-up of the two orders visible.
    t.u16(uint16_t(-10)).u16(uint16_t(-20)).u16(500).u16(800);
    t.u16(3).u16(9).u16(uint16_t(-2)).u16(uint16_t(locFormat)).u16(0);
    return t.b;
}

// Builds a 'hhea' table of 36 bytes. The words 5 to 9 differ from each other so that a listing
// line that reads the wrong word shows it. The count of long metrics is the parameter because the
// 'hmtx' tests depend on it.
Bytes hheaBytes(uint16_t numberOfHMetrics)
{
    TableBytes t;
    t.u32(0x00010000).u16(900).u16(uint16_t(-200)).u16(50).u16(1200).u16(uint16_t(-30)).u16(uint16_t(-40));
    t.u16(1100).u16(1).u16(0).u16(5).u16(6).u16(7).u16(8).u16(9).u16(0).u16(numberOfHMetrics);
    return t.b;
}

// The six-byte form of 'maxp', with a version and a glyph count only. Read as a fixed number,
// 0x00005000 is 20480/65536 = 0.3125, the version that the listing shows.
Bytes maxpShort(uint16_t numGlyphs, uint32_t version = 0x00005000)
{
    return TableBytes().u32(version).u16(numGlyphs).b;
}

// The directory is what stands before the last slash, without the slash itself. Thus a path with
// no slash and a file directly under the root both list an empty directory, and blanks inside a
// folder name are kept.
TEST(TitleBlock, SplitsThePathAtItsLastSlash)
{
    const struct {
        const char *path, *directory, *file;
    } cases[] = {
        {"C:/fonts/sample.ttf", "C:/fonts", "sample.ttf"},
        {"sample.ttf", "", "sample.ttf"},
        {"/sample.ttf", "", "sample.ttf"},
        {"/usr/share/fonts/a b/x.otf", "/usr/share/fonts/a b", "x.otf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        MemFont font({}, c.path);
        const Listed l = listed(ttdumpHeader, font.font);
        EXPECT_EQ(l.status, 0);
        // The date is taken out for the exact comparison and then checked below by its shape
        // alone, since its value changes with each run.
        EXPECT_EQ(withoutDate(l.text), std::string("   True Type Table Listing\n   -----------------------\n\n")
                                           + "   Directory:\t" + c.directory + "\n\n   Filename:\t" + c.file
                                           + "\n\n\n");
        // The date is the asctime text of now, followed by a blank line.
        EXPECT_TRUE(std::regex_search(
            l.text, std::regex("\n\n   Date:\t(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z][a-z] [ 123][0-9] "
                               "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] 20[0-9][0-9]\n\n   Directory:")));
    }
}

// ttdumpHeader starts the file anew while ttdumpGasp adds to it, so the title has to be the first
// listing written. After two rounds the file must hold just the second one.
TEST(TitleBlock, TruncatesTheFileSoASecondListingStandsAlone)
{
    MemFont font({{"gasp", TableBytes().u16(1).u16(0).b}});
    ListingFile file;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ttdumpHeader(font.font, file.path.c_str()), 0);
        ASSERT_EQ(ttdumpGasp(font.font, file.path.c_str()), 0);
    }
    const std::string text = file.text();
    // The first and the last place of a text are the same only when it occurs once. A header that
    // appended would leave two titles and two 'gasp' sections.
    EXPECT_EQ(text.find("True Type Table Listing"), text.rfind("True Type Table Listing"));
    EXPECT_EQ(text.find("'gasp'"), text.rfind("'gasp'"));
}

TEST(Directory, ListsVersionCountsAndEntries)
{
    const std::string heading = "   ****************************************\n"
                                "   *********** Table Directory ************\n"
                                "   ****************************************\n\n";
    const std::string columns = "   tag       offset      length      checksum\n"
                                "   ------------------------------------------\n";
    {
        SCOPED_TRACE("empty directory");
        // A font without tables is still listed with status 0: the heading, the zero counts and
        // the column titles appear, followed by no rows.
        MemFont font({});
        const Listed l = listed(ttdumpDirectory, font.font);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.text, heading
                              + "   version:         1.00\n   numTables:          0\n   searchRange:        0\n"
                                "   entrySelector:      0\n   rangeShift:         0\n\n"
                              + columns + "\n\n");
    }
    {
        SCOPED_TRACE("CFF font with two tables");
        // The version is printed as a fixed number even when it holds a tag: 0x4F54544F has the
        // high half 20308 and the low half 21583/65536, about 0.33, which gives 20308.33.
        MemFont font({{"head", headBytes(0)}, {"OS/2", Bytes(96)}}, "/f.otf", 0x4F54544F);
        // The search fields and the offsets are set by hand to values the test can recognise. The
        // expected rows put 'OS/2' before 'head' although it was given second and has the larger
        // offset, so neither of those orders is the one listed. Checksums are printed in
        // hexadecimal without leading zeros.
        font.font->directory->searchRange = 32;
        font.font->directory->entrySelector = 1;
        font.font->directory->rangeShift = 0;
        font.entry("OS/2")->offset = 300;
        font.entry("OS/2")->checkSum = 0x00ABCDEF;
        font.entry("head")->offset = 44;
        font.entry("head")->checkSum = 0xF00D0001;
        const Listed l = listed(ttdumpDirectory, font.font);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.text, heading
                              + "   version:       20308.33\n   numTables:          2\n   searchRange:       32\n"
                                "   entrySelector:      1\n   rangeShift:         0\n\n"
                              + columns
                              + "   OS/2         300          96        ABCDEF\n"
                                "   head          44          54      F00D0001\n\n\n");
    }
}

TEST(HeaderListings, HeadListsEveryFieldWithItsDates)
{
    // This has to come before the listing is made, because the two date lines are converted while
    // it is written.
    utc();
    MemFont font({{"head", headBytes(1)}});
    const Listed l = listed(ttdumpHead, font.font);
    EXPECT_EQ(l.status, 0);
    // The last argument of banner is the table's length in bytes, here the 54 of headBytes. The
    // raw dates appear in hexadecimal with their calendar text on the line below, and the signed
    // fields, such as -10 and the direction hint -2, keep their sign.
    EXPECT_EQ(l.text, banner(40, "   ********* 'head' - font header *********", 54)
                          + "   Version:               1.0000\n"
                            "   FontRevision:          2.5000\n"
                            "   CheckSumAdjustment:  0012ABCD\n"
                            "   MagicNumber:         5F0F3CF5\n"
                            "   Flags:                   000B\n"
                            "   UnitsPerEm:              1000\n"
                            "   Created:             7c25b080\n"
                            "        Thu Jan  1 00:00:00 1970\n"
                            "   Modified:            7c270200\n"
                            "        Fri Jan  2 00:00:00 1970\n"
                            "   XMin:                     -10\n"
                            "   XMax:                     500\n"
                            "   YMin:                     -20\n"
                            "   YMax:                     800\n"
                            "   MacStyle:                   3\n"
                            "   LowestRecPPEM:              9\n"
                            "   FontDirectionHint:         -2\n"
                            "   IndexToLocFormat:           1\n"
                            "   GlyphDataFormat:            0\n\n\n");
}

TEST(HeaderListings, HheaNamesTheReservedFieldsAndMaxpTheShortForm)
{
    // One font serves both listings, since each lister looks up just the tables it needs.
    MemFont font({{"hhea", hheaBytes(3)}, {"maxp", maxpShort(7)}});
    const Listed hhea = listed(ttdumpHhea, font.font);
    EXPECT_EQ(hhea.status, 0);
    EXPECT_EQ(hhea.text, banner(40, "   ****** 'hhea' - horizontal header ******", 36)
                             + "   Version:                 1.0000\n"
                               "   Ascender:                   900\n"
                               "   Descender:                 -200\n"
                               "   LineGap:                     50\n"
                               "   AdvanceWidthMax:           1200\n"
                               "   MinLeftSideBearing:         -30\n"
                               "   MinRightSideBearing:        -40\n"
                               "   XMaxExtend:                1100\n"
                               "   CaretSlopeRise:               1\n"
                               "   CaretSlopeRun:                0\n"
                               "   MaxInterCharExpansion:        5\n"
                               "   MaxInterCharCompression:      6\n"
                               "   SpaceCharMax:                 7\n"
                               "   SpaceCharMin:                 8\n"
                               "   SlopRatio:                    9\n"
                               "   MetricDataFormat:             0\n"
                               "   NumberLongMetrics:            3\n\n\n");
    const Listed maxp = listed(ttdumpMaxp, font.font);
    EXPECT_EQ(maxp.status, 0);
    std::string expected = banner(40, "   ******* 'maxp' - maximum profile *******", 6)
        + "   Version:               0.3125\n   NumGlyphs:                  7\n";
    // The short table ends after the glyph count, yet the listing prints the 13 further fields of
    // the long form. They must all read 0 and not whatever the memory held.
    for (const char *label : {"MaxPoints:             ", "MaxContours:           ", "MaxCompositePoints:    ",
                              "MaxCompositeContours:  ", "MaxZones:              ", "MaxTwilightPoints:     ",
                              "MaxStorage:            ", "MaxFunctionDefs:       ", "MaxInstructionDefs:    ",
                              "MaxStackElements:      ", "MaxSizeOfInstructions: ", "MaxComponentElements:  ",
                              "MaxComponentDepth:     "})
        expected += std::string("   ") + label + "     0\n";
    EXPECT_EQ(maxp.text, expected + "\n\n");
}

// The table holds two long metrics of 4 bytes and then two bare side bearings of 2 bytes, 12 in
// all. Glyphs 2 and 3 have no advance width of their own, so the listing puts a ditto mark in that
// column and still shows their bearings.
TEST(HeaderListings, HmtxWritesDittoLinesAfterTheLongMetrics)
{
    const Bytes hmtx = TableBytes().u16(500).u16(10).u16(600).u16(uint16_t(-20)).u16(30).u16(uint16_t(-40)).b;
    MemFont font({{"hhea", hheaBytes(2)}, {"maxp", maxpShort(4)}, {"hmtx", hmtx}});
    const Listed l = listed(ttdumpHmtx, font.font);
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.text, banner(40, "   ***** 'hmtx' - horizontal metrics ******", 12)
                          + "   index  advanceWidth  leftSideBearing\n"
                            "   ------------------------------------\n\n"
                            "        0     500        10\n"
                            "        1     600       -20\n"
                            "        2     \"       30\n"
                            "        3     \"      -40\n\n");
}

// The short format stores half of each offset, so the listing doubles it: the stored 4 is shown as
// 8, and 0x8000 as 65536, which no longer fits in 16 bits. The long format is shown as stored and
// unsigned, so 0x80000000 reads 2147483648.
TEST(HeaderListings, LocaRowsOfFive)
{
    const struct {
        int16_t format;
        Bytes loca;
        std::string body;
    } cases[] = {
        {0, TableBytes().u16(0).u16(1).u16(2).u16(3).u16(4).b,
         "   5 locations:\n   -------------\n\n"
         "       0->     0       1->     2       2->     4       3->     6       4->     8\n\n\n\n"},
        {0, TableBytes().u16(0).u16(1).u16(2).u16(3).u16(4).u16(0x8000).b,
         "   6 locations:\n   -------------\n\n"
         "       0->     0       1->     2       2->     4       3->     6       4->     8\n"
         "       5->"
         " 65536\n\n\n"},
        {1, TableBytes().u32(0).u32(70000).u32(0x80000000u).b,
         "   3 locations:\n   -------------\n\n       0->     0       1-> 70000       2->2147483648\n\n\n"},
    };
    // A row ends its own line after the fifth entry, so the table of exactly five locations closes
    // with one newline more than the tables whose last row is partly filled.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        MemFont font({{"head", headBytes(c.format)}, {"loca", c.loca}});
        const Listed l = listed(ttdumpLoca, font.font);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.text, banner(40, "   ****** 'loca' - Index to Location ******", uint32_t(c.loca.size())) + c.body);
    }
}

// Builds an 'hdmx' table with values that can be worked out again: record r has pixel size 8 + r,
// maximum width 20 + r, and width r + g for glyph g. The expected text in the test below relies on
// these formulas.
Bytes hdmxBytes(int records, int glyphs)
{
    const uint32_t size = padded(uint32_t(2 + glyphs));
    TableBytes t;
    t.u16(0).u16(uint16_t(records)).u32(size);
    for (int r = 0; r < records; ++r) {
        t.u8(uint8_t(8 + r)).u8(uint8_t(20 + r));
        // Two bytes of the record are already written, so the loop fills it up to exactly the
        // stated size. Bytes past the last glyph are zero, which lets the next record start where
        // the size field says.
        for (uint32_t g = 0; g + 2 < size; ++g)
            t.u8(uint8_t(g < uint32_t(glyphs) ? r + g : 0));
    }
    return t.b;
}

TEST(DeviceListings, HdmxContinuesRowsAfterSixteenWidths)
{
    // Three records fit in one row, 17 leave a single width in the second row, and 32 end exactly
    // at a row break.
    for (int records : {3, 17, 32}) {
        SCOPED_TRACE(records);
        MemFont font({{"maxp", maxpShort(2)}, {"hdmx", hdmxBytes(records, 2)}});
        const Listed l = listed(ttdumpHdmx, font.font);
        ASSERT_EQ(l.status, 0);
        char head[256];
        snprintf(head, sizeof head,
                 "   Version:                         0\n   Number of device records:   %6d\n"
                 "   Size of each device record:      4\n\n   Pixel Size:    Maximum Width:\n",
                 records);
        std::string expected = banner(40, "   ** 'hdmx' - horizontal device metrics **", uint32_t(8 + 4 * records))
            + head + "   " + std::string(29, '-') + "\n";
        for (int r = 0; r < records; ++r) {
            char line[64];
            snprintf(line, sizeof line, "   %3d            %3d\n", 8 + r, 20 + r);
            expected += line;
        }
        expected += "\n\n   Glyph Index:  Advance Widths:\n   " + std::string(31, '-') + "\n";
        for (int g = 0; g < 2; ++g) {
            expected += "     " + std::to_string(g) + "        ";
            for (int r = 0; r < records; ++r) {
                char width[8];
                snprintf(width, sizeof width, "%4d", r + g);
                expected += width;
                // The break depends on the number of records and not just on the position, so a
                // table of exactly 16 records would keep its widths in one row without a break.
                // With 17 records the break comes after r = 15 and one width follows it.
                if (records > 16 && (r + 1) % 16 == 0)
                    expected += "\n" + std::string(14, ' ');
            }
            expected += "\n";
        }
        EXPECT_EQ(l.text, expected + "\n");
    }
    // With 32 records each glyph's last row holds only the 14 blanks.
    MemFont font({{"maxp", maxpShort(2)}, {"hdmx", hdmxBytes(32, 2)}});
    // The last width of glyph 0 is 31 + 0 = 31. The break after it has already written the 14
    // blanks of a new row, so the line end that closes the glyph leaves these blanks standing
    // alone.
    const std::string text = listed(ttdumpHdmx, font.font).text;
    EXPECT_NE(text.find("  31\n              \n     1        "), std::string::npos);
}

// The label of a row is written as soon as the row before it is full. With 20 glyphs the second
// row fills at glyph 19, so a label 20 follows with no values. The length is 4 header bytes plus
// 20.
TEST(DeviceListings, LtshLabelsEveryTenthGlyph)
{
    TableBytes t;
    t.u16(0).u16(20);
    for (int g = 0; g < 20; ++g)
        t.u8(uint8_t(g + 1));
    MemFont font({{"LTSH", t.b}});
    const Listed l = listed(ttdumpLTSH, font.font);
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.text, banner(40, "   ****** 'LTSH' - Linear Threshold *******", 24)
                          + "   version:              0\n   numTables:           20\n\n"
                            "   Glyph Index:    Vertical pel height:\n   "
                          + std::string(36, '-')
                          + "\n"
                            "       0:              1    2    3    4    5    6    7    8    9   10\n"
                            "      10:             11   12   13   14   15   16   17   18   19   20\n"
                            "      20:          \n\n");
}

TEST(DeviceListings, VdmxListsASharedGroupOncePerRatio)
{
    TableBytes t;
    // The counts are one group and two ratios, so the group starts at 6 + 2 * 4 + 2 * 2 = 18.
    t.u16(1).u16(1).u16(2);
    t.u8(1).u8(1).u8(1).u8(1).u8(0).u8(2).u8(1).u8(3);
    // Both ratios point at the same group, and the listing follows each offset separately. That is
    // why the group is expected twice, numbered 0 and 1 after the ratios and not after the groups.
    t.u16(18).u16(18);
    // The group has two entries, a start size of 8 and an end size of 9. Each entry is a height, a
    // maximum and a minimum, of which the minimum is negative here to show that it is read as
    // signed.
    t.u16(2).u8(8).u8(9).u16(8).u16(7).u16(uint16_t(-2)).u16(9).u16(8).u16(uint16_t(-3));
    MemFont font({{"VDMX", t.b}});
    const Listed l = listed(ttdumpVDMX, font.font);
    EXPECT_EQ(l.status, 0);
    std::string expected = banner(40, "   *** 'VDMX' - vertical device metrics ***", uint32_t(t.b.size()))
        + "   Version:        1\n   NumRecs:        1\n   NumRatios:      2\n\n"
          "   bCharSet   xRatio   yStartRatio   yEndRatio\n   "
        + std::string(43, '-')
        + "\n"
          "      1          1        1             1\n"
          "      0          2        1             3\n\n";
    // The two blocks differ only in their number; the offset and the entries are the same.
    for (int r = 0; r < 2; ++r)
        expected += "  **************\n  *  group   " + std::to_string(r)
            + " *\n  **************\n\n   Offset: 18\n\n   recs:     2  starz:   8  endz:   9\n\n"
              "   record   yPelHeight   yMax   yMin\n   "
            + std::string(33, '-')
            + "\n"
              "      0        8            7     -2\n"
              "      1        9            8     -3\n\n\n";
    EXPECT_EQ(l.text, expected + "\n\n");
}

TEST(DeviceListings, GaspListsItsRanges)
{
    const std::string title = "   * 'gasp' - Greyscale Table        *";
    {
        MemFont font({{"gasp", TableBytes().u16(1).u16(0).b}});
        const Listed l = listed(ttdumpGasp, font.font);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.text, banner(35, title, 4) + "   Version:                 1\n   Number of Ranges:        0\n\n");
    }
    // The upper limit 0xFFFF of the last range is expected as 65535, so the field must be read as
    // unsigned. Four header bytes and two ranges of 4 bytes give the length 12.
    MemFont font({{"gasp", TableBytes().u16(1).u16(2).u16(8).u16(2).u16(0xFFFF).u16(15).b}});
    const Listed l = listed(ttdumpGasp, font.font);
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.text, banner(35, title, 12)
                          + "   Version:                 1\n   Number of Ranges:        2\n"
                            "   RangeMaxPPeM:            8\n   Behaviour   :            2\n"
                            "   RangeMaxPPeM:        65535\n   Behaviour   :           15\n\n");
}

// A 'cmap' of the given subtables (platform, encoding, bytes), laid out in order.
Bytes cmapOf(const std::vector<std::tuple<int, int, Bytes>> &subtables)
{
    TableBytes t;
    t.u16(0).u16(uint16_t(subtables.size()));
    // The first subtable starts behind the 4 header bytes and 8 bytes for each record. With seven
    // subtables, as in the test below, that is 60. The offsets then grow by the size of each
    // subtable, so records and bodies must be written in the same order.
    uint32_t at = 4 + 8 * uint32_t(subtables.size());
    for (const auto &[platform, encoding, bytes] : subtables) {
        t.u16(uint16_t(platform)).u16(uint16_t(encoding)).u32(at);
        at += uint32_t(bytes.size());
    }
    for (const auto &s : subtables)
        t.bytes(std::get<2>(s));
    return t.b;
}

// Builds a format 0 subtable of 6 header bytes and 256 glyph bytes, 262 in all. Codes beyond the
// given glyphs map to glyph 0, and entries beyond 256 are ignored.
Bytes format0(const Bytes &glyphs)
{
    TableBytes t;
    t.u16(0).u16(262).u16(0);
    for (int c = 0; c < 256; ++c)
        t.u8(c < int(glyphs.size()) ? glyphs[size_t(c)] : 0);
    return t.b;
}

// Format 4 of delta segments (start, end, delta) and a 0xFFFF segment;
// segCountX2 as given when not 0.
Bytes format4(const std::vector<std::array<int, 3>> &segments, int segCountX2 = 0, int cut = 0)
{
    // The closing 0xFFFF segment is counted too, so nine given segments make ten.
    const int n = int(segments.size()) + 1;
    TableBytes t;
    // The length is 16 fixed bytes plus 8 for each segment, two in each of the four arrays. A cut
    // shortens both this field and the bytes at the end, so the two stay in step. A given
    // segCountX2 changes the field alone and leaves the arrays as they are.
    t.u16(4).u16(uint16_t(16 + 8 * n - cut)).u16(0).u16(uint16_t(segCountX2 ? segCountX2 : 2 * n));
    // These search fields fit ten segments: 2 * 8 = 16, the exponent 3, and 20 - 16 = 4. They stay
    // the same for other segment counts.
    t.u16(16).u16(3).u16(4);
    for (const auto &s : segments)
        t.u16(uint16_t(s[1]));
    // The zero after the last end code is the reserved word that separates the end codes from the
    // start codes.
    t.u16(0xFFFF).u16(0);
    for (const auto &s : segments)
        t.u16(uint16_t(s[0]));
    t.u16(0xFFFF);
    for (const auto &s : segments)
        t.u16(uint16_t(s[2]));
    // With a delta of 1 the closing code 0xFFFF wraps to glyph 0 in 16-bit arithmetic. The 'post'
    // test below depends on this mapping.
    t.u16(1);
    // A range offset of 0 means that a glyph is the code plus the delta, so no glyph array is
    // needed.
    for (int i = 0; i < n; ++i)
        t.u16(0);
    t.b.resize(t.b.size() - size_t(cut));
    return t.b;
}

TEST(CmapListing, ListsEachSubtableByFormat)
{
    Bytes glyphs(256);
    for (int c = 0; c < 256; ++c)
        glyphs[size_t(c)] = uint8_t(c);
    TableBytes f2;
    // The length 530 is made of 6 header bytes, 512 bytes of keys, one subheader of 8 bytes and
    // two glyph indexes.
    f2.u16(2).u16(530).u16(0);
    for (int h = 0; h < 256; ++h)
        f2.u16(0);
    f2.u16(0).u16(2).u16(0).u16(2).u16(5).u16(6);
    std::vector<std::array<int, 3>> ten;
    // Nine segments (1 to 5, 11 to 15 and so on up to 81 to 85) and the closing one fill a row of
    // ten exactly, the case in which a label without values follows.
    for (int i = 0; i < 9; ++i)
        ten.push_back({10 * i + 1, 10 * i + 5, 100});
    const Bytes f6 = TableBytes().u16(6).u16(16).u16(0).u16(65).u16(3).u16(7).u16(8).u16(9).b;
    // One group of 12 bytes follows the 16-byte header, which gives the length 28. Its first and
    // last character are the same, so the listing counts one glyph.
    const Bytes f12 = TableBytes().u16(12).u16(0).u32(28).u32(0).u32(1).u32(0x1F600).u32(0x1F600).u32(42).b;
    TableBytes f14;
    // The length is written as its parts: a header of 10, one selector record of 11, a default
    // table of 4 + 4 and a non-default table of 4 + 5, together 38. The record's offsets follow
    // from them: 10 + 11 = 21 and 21 + 8 = 29.
    f14.u16(14).u32(10 + 11 + 4 + 4 + 4 + 5).u32(1);
    f14.u8(0).u16(0xFE00).u32(21).u32(29);
    // Unicode values take three bytes here, which are written as a zero byte and a 16-bit word.
    // The byte 2 after the first value is the additional count of the range, while the 77 on the
    // next line is a full 16-bit glyph index.
    f14.u32(1).u8(0).u16(0x4E00).u8(2);
    f14.u32(1).u8(0).u16(0x4E08).u16(77);
    const Bytes f8 = TableBytes().u16(8).u16(0).u32(16).u32(0).u32(0).b;
    // The subtables are not sorted by platform, and two pairs of platform and encoding occur
    // twice. The listing has to keep the order of the records and number them from 1.
    MemFont font({{"cmap", cmapOf({{1, 0, format0(glyphs)},
                                    {3, 2, f2.b},
                                    {3, 1, format4(ten)},
                                    {1, 0, f6},
                                    {3, 10, f12},
                                    {0, 5, f14.b},
                                    {3, 1, f8}})}});
    const Listed l = listed(ttdumpCmap, font.font);
    ASSERT_EQ(l.status, 0);
    const std::string &text = l.text;
    // Builds the heading that opens each subtable. Most checks below end with the heading of the
    // next subtable, so they also pin the blank lines between the two and would notice any extra
    // output there.
    auto table = [&](int n, int platform, int encoding, int format) {
        char head[256];
        snprintf(head, sizeof head,
                 "\n   --------------------\n   %d. Table\n   --------------------\n\n"
                 "   Platform ID:     %6d\n   Encoding ID:     %6d\n   Format:          %6d\n",
                 n, platform, encoding, format);
        return std::string(head);
    };
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // listing begins with the banner, the counts and the first heading.
    EXPECT_EQ(text.rfind(banner(40, "   * 'cmap' - character to glyph mapping  *", font.entry("cmap")->length)
                             + "   version:              0\n   numTables:            7\n\n" + table(1, 1, 0, 0),
                         0),
              0u);
    // Format 0: 25 rows of ten, a last row of six labelled 250, one blank.
    std::string f0 = table(1, 1, 0, 0) + "   Length:             262\n   Version:              0\n\n"
        + "   GlyphIndexArray:\n   ----------------\n\n";
    // The glyph bytes equal their codes, so the row that starts at 10 * row simply counts on. Row
    // 25 covers the codes 250 to 255 and stops there.
    for (int row = 0; row < 26; ++row) {
        char label[16];
        snprintf(label, sizeof label, "   %3d:", 10 * row);
        f0 += label;
        for (int c = 10 * row; c < 10 * row + 10 && c < 256; ++c) {
            char v[16];
            snprintf(v, sizeof v, " %6d", c);
            f0 += v;
        }
        f0 += "\n";
    }
    EXPECT_NE(text.find(f0 + "\n" + table(2, 3, 2, 2)), std::string::npos) << text.substr(0, 3000);
    // Format 2 with every key 0: one subheader, then the glyph indexes.
    EXPECT_NE(text.find("   subHeaders:\n   -----------\n\n"
                        "     0. first:     0, count:     2, idDelta:     0, i dRangeOffset:     2\n\n"
                        "   GlyphIndexArray:\n   ----------------\n\n     0:      5      6\n\n"
                        + table(3, 3, 1, 4)),
              std::string::npos);
    // Format 4 of ten segments: each block one row of ten, then the label 10.
    EXPECT_NE(text.find("   SegCountX2:          20\n   SearchRange:         16\n   EntrySelector:        3\n"
                        "   RangeShift:           4\n\n   EndCount [dec]:\n   --------------- \n\n"
                        "     0:      5     15     25     35     45     55     65     75     85  65535\n"
                        "    10:\n\n   ReservedPad:          0\n\n   StartCount [dec]:\n   -----------------\n\n"
                        "     0:      1     11     21     31     41     51     61     71     81  65535\n"
                        "    10:\n\n   IdDelta:\n   --------\n\n"
                        "     0:    100    100    100    100    100    100    100    100    100      1\n"
                        "    10:\n\n   RangeOffset:\n   ------------\n\n"
                        "     0:      0      0      0      0      0      0      0      0      0      0\n"
                        "    10:\n\n   GlyphIndexArray:\n   ----------------\n\n     0:\n\n\n\n"
                        + table(4, 1, 0, 6)),
              std::string::npos);
    // Format 6 labels its glyphs with their codes.
    EXPECT_NE(text.find("   FirstCode:           65\n   EntryCount:           3\n\n   GlyphIdArray:\n"
                        "   -------------\n\n    65:      7      8      9\n\n"
                        + table(5, 3, 10, 12)),
              std::string::npos);
    // Format 12 has no 16-bit length lines; a group of one character.
    EXPECT_NE(text.find(table(5, 3, 10, 12)
                        + "   Length:           28\n   Language:          0\n   NumOfGroups:       1\n\n"
                          "       group    0 StrtCode: 1f600 EndCode: 1f600 StrtGID:    42 (#Glfs 1)\n\n\n"),
              std::string::npos);
    // Format 14 lists 0 as its 16-bit length and language.
    EXPECT_NE(text.find(table(6, 0, 5, 14)
                        + "   Length:               0\n   Version:              0\n\n"
                          "   CMAP Type 14 found.\n   -------------------\n   Length (long) :         38\n"
                          "   NumVarSelectorRecords:          1\n\n"
                          "        List of VarSelectorRecord #0 :  \n        VarSelector:     fe00\n"
                          "        defaultUVSOffset:     21\n        nondefaultUVSOffset:     29\n\n"
                          "            Listing of the DefaultUVS follows:\n"
                          "            numUnicodeValueRanges:     1\n\n"
                          "                #0 startUnicodeValue 4e00 count 2\n"
                          "            Listing of the NonDefaultUVS follows:\n"
                          "            numUVSMappings:     1\n"
                          "                #0 unicodeValue 4e08 glyphID 77\n\n\n"),
              std::string::npos);
    // Any other format gets its note; the listing ends with one newline.
    EXPECT_TRUE(text.size() > 60 && text.substr(text.size() - 60).find("   Format 8 not implemented yet !\n\n\n\n\n")
                != std::string::npos)
        << text.substr(text.size() - 200);
}

TEST(CmapListing, CountsStayInsideTheSubtableBody)
{
    // segCountX2 of 200 in a body of two segments; a format 6 entryCount of
    // 50 with three glyphs; format 2 keys all negative, and keys cut short.
    const Bytes f4 = format4({{0x41, 0x42, 5}}, 200);
    // The subtable has 16 bytes, of which 10 are header, so only three glyph indexes can be read
    // whatever the count of 50 says.
    const Bytes f6 = TableBytes().u16(6).u16(16).u16(0).u16(65).u16(50).u16(7).u16(8).u16(9).b;
    TableBytes f2;
    // The length covers the header and the 256 keys and nothing else. Each key 0xFFF0 is -16 when
    // read as signed, so no subheader is selected and both parts after the keys must stay empty.
    f2.u16(2).u16(6 + 512).u16(0);
    for (int h = 0; h < 256; ++h)
        f2.u16(0xFFF0);
    // The length 12 leaves room for three keys: 0, 8 and 0. The key 8 would select a second
    // subheader, but the body has ended by then, so the listing shows the three keys and no
    // subheader.
    const Bytes f2short = TableBytes().u16(2).u16(12).u16(0).u16(0).u16(8).u16(0).b;
    MemFont font({{"cmap", cmapOf({{3, 1, f4}, {1, 0, f6}, {1, 1, f2.b}, {1, 2, f2short}})}});
    const Listed l = listed(ttdumpCmap, font.font);
    ASSERT_EQ(l.status, 0);
    // The field is printed as stored, 200, while the arrays are bounded by the body: (32 - 16) / 8
    // = 2 segments. Their end codes are 0x42 = 66 and 65535.
    EXPECT_NE(l.text.find("   SegCountX2:         200\n"), std::string::npos);
    EXPECT_NE(l.text.find("   EndCount [dec]:\n   --------------- \n\n     0:     66  65535\n\n"),
              std::string::npos);
    EXPECT_NE(l.text.find("   GlyphIdArray:\n   -------------\n\n    65:      7      8      9\n\n"),
              std::string::npos);
    EXPECT_NE(l.text.find("   subHeaders:\n   -----------\n\n\n   GlyphIndexArray:\n   ----------------\n\n     0:\n"),
              std::string::npos);
    EXPECT_NE(l.text.find("     0:      0      8      0\n\n   subHeaders:\n   -----------\n\n\n"), std::string::npos);
}

// Builds a format 0 'name' table from records of platform, encoding, language, name ID and raw
// string bytes. The strings are taken as they are, so a test chooses the character width itself
// and can give bytes that are no valid text.
Bytes nameBytes(const std::vector<std::tuple<int, int, int, int, Bytes>> &records)
{
    TableBytes t;
    t.u16(0).u16(uint16_t(records.size())).u16(uint16_t(6 + 12 * records.size()));
    Bytes strings;
    for (const auto &[platform, encoding, language, nameID, bytes] : records) {
        t.u16(uint16_t(platform)).u16(uint16_t(encoding)).u16(uint16_t(language)).u16(uint16_t(nameID));
        // The offset is the size of the string area before this record's bytes are added, so the
        // strings lie one after the other without gaps.
        t.u16(uint16_t(bytes.size())).u16(uint16_t(strings.size()));
        strings.insert(strings.end(), bytes.begin(), bytes.end());
    }
    return t.bytes(strings).b;
}

TEST(NameListing, ShowsEachRecordAsTextAndTableBytes)
{
    Bytes regular;
    // Each character gets a zero byte in front, which makes big-endian 16-bit text of 14 bytes.
    for (const char *c = "Regular"; *c; ++c)
        regular.insert(regular.end(), {0, uint8_t(*c)});
    // The records cover 16-bit text, a character whose two bytes both look like ASCII, a byte
    // above 127, and an empty string on a platform and encoding without names. Name ID 2 stands
    // before 1 to show that the listing keeps the order of the table.
    MemFont font({{"name", nameBytes({{3, 1, 0x409, 2, regular},
                                      {3, 1, 0x409, 1, {0x4E, 0x2D}},
                                      {1, 0, 0, 0, {'(', 0xA9, ')'}},
                                      {7, 40, 3, 9, {}}})}});
    const Listed l = listed(ttdumpName, font.font);
    ASSERT_EQ(l.status, 0);
    const std::string heading = "   Index:  Length:  PlatformID:       EncodingID:   LanguageID:   NameID:\n   "
        + std::string(86, '-') + "\n";
    // The text part works on single bytes: the zero bytes of "Regular" vanish, 4E 2D appears as
    // "N-", and 0xA9 is written as an escape. The hex part shows the bytes unchanged in groups of
    // four. The empty record still gets both titles, and its column for the name stays blank.
    EXPECT_EQ(l.text, banner(40, "   ********* 'name' - naming table ********", font.entry("name")->length)
                          + "   Format selector:        0\n   Number of NameRecords:  4\n\n" + heading
                          + "    0        14      3, Microsoft      1, UGL         1033         2, Font Subfamily Name\n\n"
                            "    ASCII:\n    Regular\n\n    HEX:\n    00520065 00670075 006c0061 0072\n\n"
                          + heading
                          + "    1         2      3, Microsoft      1, UGL         1033         1, Font Family Name\n\n"
                            "    ASCII:\n    N-\n\n    HEX:\n    4e2d\n\n"
                          + heading
                          + "    2         3      1, Macintosh      0, Roman          0         0, Copyright Notice\n\n"
                            "    ASCII:\n    (\\xa9)\n\n    HEX:\n    28a929\n\n"
                          + heading
                          + "    3         0      7,               40,                3         9, \n\n"
                            "    ASCII:\n    \n\n    HEX:\n\n\n\n");
}

TEST(NameListing, HexRowsHoldThirtyTwoBytes)
{
    // Forty bytes fill one row of 32, eight groups of four, and leave two groups for the second
    // row. The letters start again after 26, so byte 26 is once more 'A', or 41.
    Bytes long40(40);
    for (size_t i = 0; i < long40.size(); ++i)
        long40[i] = uint8_t('A' + i % 26);
    MemFont font({{"name", nameBytes({{1, 0, 0, 4, long40}})}});
    const std::string text = listed(ttdumpName, font.font).text;
    EXPECT_NE(text.find("    HEX:\n    41424344 45464748 494a4b4c 4d4e4f50 51525354 55565758 595a4142 43444546\n"
                        "    4748494a 4b4c4d4e\n\n"),
              std::string::npos)
        << text;
}

TEST(Os2Listing, VersionDecidesTheTrailingLines)
{
    // The tables grow with the version from 78 to 100 bytes. Version 1 adds the two code page
    // words and version 3 five further fields. Version 5 is expected to list the common lines
    // alone, although its table also contains those fields.
    const struct {
        int version;
        int length;
        std::vector<std::string> extra;
    } cases[] = {
        {0, 78, {}},
        {1, 86, {"   CodePageRange[0]:   20000001", "   CodePageRange[1]:   00000000"}},
        {3, 96,
         {"   CodePageRange[0]:   20000001", "   CodePageRange[1]:   00000000", "   xHeight:               530",
          "   CapHeight:             -12", "   DefaultChar:             0", "   BreakChar:              32",
          "   MaxContext:              3"}},
        {5, 100, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        TableBytes t;
        // The type word 0x8004 has its top bit set and is listed as a signed number, 0x8004 -
        // 0x10000 = -32764.
        t.u16(uint16_t(c.version)).u16(uint16_t(-5)).u16(400).u16(5).u16(0x8004);
        // Ten consecutive words, from the subscript sizes to the strike-out position, receive -30,
        // -20 and so on up to 60, so each line of the listing has its own value.
        for (int i = 0; i < 10; ++i)
            t.u16(uint16_t(10 * i - 30));
        // The family class is signed and widened to 32 bits before it is printed in hexadecimal,
        // so the stored 0xF7FF appears as fffff7ff.
        t.u16(uint16_t(-0x0801));
        // The PANOSE bytes are signed too, so 0xFE in the fourth place is listed as -2.
        t.bytes({2, 11, 6, 0xFE, 5, 3, 2, 2, 4, 9});
        t.u32(0x80000001u).u32(0).u32(0).u32(0x12);
        // The vendor field has four bytes with a zero in the third. The listing stops at that zero
        // and does not show the 'Z'.
        t.text("Ab").u8(0).u8('Z');
        t.u16(64).u16(32).u16(0xFFFD).u16(800).u16(uint16_t(-200)).u16(90).u16(1000).u16(300);
        // The tests on the length nest: a table of 96 bytes gets the code page words and the five
        // fields, and one of 100 bytes gets two more words behind them.
        if (c.length > 78)
            t.u32(0x20000001).u32(0);
        if (c.length > 86)
            t.u16(530).u16(uint16_t(-12)).u16(0).u16(32).u16(3);
        if (c.length > 96)
            t.u16(10).u16(20);
        MemFont font({{"OS/2", t.b}});
        const Listed l = listed(ttdumpOS2, font.font);
        ASSERT_EQ(l.status, 0);
        std::string expected = banner(45, "   * 'OS/2' - OS/2 and Windows specific metrix *", uint32_t(c.length))
            + "   Version:            " + (c.version ? "     " : "     ") + std::to_string(c.version) + "\n"
            + "   AvgCharWidth:           -5\n   WeightClass:           400\n   WidthClass:              5\n"
              "   FsType:             -32764\n"
              "   SubscriptXSize:        -30\n   SubscriptYSize:        -20\n   SubscriptXOffset:      -10\n"
              "   SubscriptYOffset:        0\n   SuperscriptXSize:       10\n   SuperscriptYSize:       20\n"
              "   SuperscriptXOffset:     30\n   SuperscriptYOffset:     40\n   StrikeOutSize:          50\n"
              "   StrikeOutPosition:      60\n   FamilyClass [hex]:  fffff7ff\n"
              "   PANOSE.bFamilyType:      2\n   PANOSE.bSerifStyle:     11\n   PANOSE.bWeight:          6\n"
              "   PANOSE.bProportion:     -2\n   PANOSE.bContrast:        5\n   PANOSE.bStrokeVariation: 3\n"
              "   PANOSE.bArmStyle:        2\n   PANOSE.bLetterform:      2\n   PANOSE.bMidline:         4\n"
              "   PANOSE.bXHeight:         9\n"
              "   UnicodeRange[0]:    80000001\n   UnicodeRange[1]:    00000000\n   UnicodeRange[2]:    00000000\n"
              "   UnicodeRange[3]:    00000012\n   VendorID:               Ab\n"
              "   fsSelection:            64\n   FirstCharIndex:         32\n   LastCharIndex:       65533\n"
              "   TypoAscender:          800\n   TypoDescender:        -200\n   TypoLineGap:            90\n"
              "   WinAscent:            1000\n   WinDescent:            300\n";
        for (const std::string &line : c.extra)
            expected += line + "\n";
        EXPECT_EQ(l.text, expected + "\n");
    }
}

// Builds the 32-byte header that all 'post' formats share. Format 2 data can be put directly
// behind it. The isFixedPitch and last memory fields are set to 1 and 7, so that a shift by one
// field shows in the listing.
Bytes postHeader(uint32_t version, uint32_t italicAngle)
{
    return TableBytes().u32(version).u32(italicAngle).u16(uint16_t(-100)).u16(50).u32(1).u32(0).u32(0).u32(0).u32(7).b;
}

TEST(PostListing, HeaderByFormat)
{
    const std::string numbers = "   underlinePosition:        -100\n   underlineThickness:         50\n"
                                "   isFixedPitch:                1\n   minMemType42:                0\n"
                                "   maxMemType42:                0\n   minMemType1:                 0\n"
                                "   maxMemType1:                 7\n\n";
    // The numbers are fixed values: 0xFFF38000 is -13 + 0.5 = -12.5, and 0x00025000 is 2 +
    // 20480/65536 = 2.3125. Formats 1 and 3 list the header alone, while 2.3125 gets a note after
    // it.
    const struct {
        uint32_t version, angle;
        std::string first, rest;
    } cases[] = {
        {0x00030000, 0xFFF38000, "   FormatType:             3.0000\n   ItalicAngle:          -12.5000\n", "\n"},
        {0x00010000, 0, "   FormatType:             1.0000\n   ItalicAngle:            0.0000\n", "\n"},
        {0x00025000, 0x00010000, "   FormatType:             2.3125\n   ItalicAngle:            1.0000\n",
         "   Format     2.3125 not implemented yet !\n\n"},
    };
    // The 'post' lister needs a 'cmap' table even for a format without glyph lines, and gives the
    // status of the missing 'cmap'. The cases below therefore carry an empty one.
    MemFont noCmap({{"post", postHeader(0x00030000, 0)}});
    EXPECT_EQ(listed(ttdumpPost, noCmap.font).status, 9);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        MemFont font({{"cmap", cmapOf({})}, {"post", postHeader(c.version, c.angle)}});
        const Listed l = listed(ttdumpPost, font.font);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.text, banner(40, "   **** 'post' - PostScript information ***", 32) + c.first + numbers + c.rest);
    }
}

TEST(PostListing, GlyphLinesOfFormatTwo)
{
    // Glyph 2 has Macintosh codes 65 and 66; code 0x20 shows glyph 1 and
    // 0x21 glyph 2 in Unicode. Glyph 3's name index lies past the strings.
    Bytes mac(256);
    // Code 0 is sent to glyph 9, which the 'post' table does not have, so the first Macintosh code
    // left for glyph 0 is 1. For glyph 2, with the codes 65 and 66, the lower one is expected.
    mac[0] = 9;
    mac[65] = mac[66] = 2;
    TableBytes post;
    // Name indexes from 258 on refer to the strings in the table: 258 is the first, "foo", and 259
    // would be a second that does not exist, so its name stays blank. The lower indexes 0 and 3
    // are shown as numbers without a name.
    post.bytes(postHeader(0x00020000, 0)).u16(4).u16(0).u16(3).u16(258).u16(259).u8(3).text("foo");
    MemFont font({{"cmap", cmapOf({{1, 0, format0(mac)}, {3, 1, format4({{0x20, 0x21, int(1 - 0x20)}})}})},
                  {"post", post.b}});
    const Listed l = listed(ttdumpPost, font.font);
    ASSERT_EQ(l.status, 0);
    const size_t at = l.text.find("   GlyphInd");
    ASSERT_NE(at, std::string::npos);
    // The UGL column is hexadecimal. Glyph 0 shows ffff because the closing segment maps 0xFFFF +
    // 1 to 0. Glyph 3 has no code in either subtable and shows -1 on the Macintosh side and 0 on
    // the Unicode side.
    EXPECT_EQ(l.text.substr(at), "   GlyphInd QuickDraw   UGL    PSInd    PSName \n   " + std::string(44, '-')
                                     + "\n"
                                       "      0         1      ffff       0  \n"
                                       "      1        -1        20       3  \n"
                                       "      2        65        21     258     foo\n"
                                       "      3        -1         0     259     \n\n");
}

TEST(PostListing, GlyphCountIsBoundedByTheTable)
{
    // numGlyphs says 1000; the table holds two name indexes and no strings.
    TableBytes post;
    // Only 4 bytes follow the glyph count, enough for two indexes, so two lines are expected and
    // not 1000.
    post.bytes(postHeader(0x00020000, 0)).u16(1000).u16(0).u16(300);
    MemFont font({{"cmap", cmapOf({})}, {"post", post.b}});
    const Listed l = listed(ttdumpPost, font.font);
    ASSERT_EQ(l.status, 0);
    // Without any subtable every glyph shows -1 and ffff. This differs from the test above, where
    // a Unicode subtable exists and a glyph it does not reach shows 0. Index 300 has no string, so
    // its name is blank.
    EXPECT_EQ(l.text.substr(l.text.find("   GlyphInd")),
              "   GlyphInd QuickDraw   UGL    PSInd    PSName \n   " + std::string(44, '-')
                  + "\n      0        -1      ffff       0  \n      1        -1      ffff     300     \n\n");
}

TEST(ListerStatus, MissingTablesAreLookedUpInOrderAndNothingIsWritten)
{
    const Bytes cmap = cmapOf({});
    // The status names the table that is missing and not the lister that looked for it: a missing
    // 'maxp' gives 5 from the 'maxp', 'hmtx' and 'hdmx' listers alike, and a missing 'cmap' gives
    // 9 from both 'cmap' and 'post'. For listers that need several tables, the cases leave out one
    // at a time.
    const struct {
        const char *name;
        Lister lister;
        std::vector<std::pair<std::string, Bytes>> tables;
        uint16_t status;
    } cases[] = {
        {"head", ttdumpHead, {}, 3},
        {"hhea", ttdumpHhea, {}, 7},
        {"maxp", ttdumpMaxp, {}, 5},
        {"hmtx", ttdumpHmtx, {{"hhea", hheaBytes(1)}, {"maxp", maxpShort(1)}}, 6},
        {"hmtx without hhea", ttdumpHmtx, {{"hmtx", Bytes(4)}, {"maxp", maxpShort(1)}}, 7},
        {"hmtx without maxp", ttdumpHmtx, {{"hmtx", Bytes(4)}, {"hhea", hheaBytes(1)}}, 5},
        {"loca", ttdumpLoca, {{"loca", Bytes(4)}}, 3},
        {"loca without loca", ttdumpLoca, {{"head", headBytes(0)}}, 4},
        {"hdmx", ttdumpHdmx, {{"hdmx", hdmxBytes(1, 1)}}, 5},
        {"hdmx without hdmx", ttdumpHdmx, {{"maxp", maxpShort(1)}}, 15},
        {"LTSH", ttdumpLTSH, {}, 17},
        {"VDMX", ttdumpVDMX, {}, 21},
        {"gasp", ttdumpGasp, {}, 46},
        {"cmap", ttdumpCmap, {}, 9},
        {"name", ttdumpName, {}, 11},
        {"OS/2", ttdumpOS2, {}, 12},
        {"post without cmap", ttdumpPost, {{"post", postHeader(0x00030000, 0)}}, 9},
        {"post", ttdumpPost, {{"cmap", cmap}}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemFont font(c.tables);
        const Listed l = listed(c.lister, font.font);
        EXPECT_EQ(l.status, c.status);
        // An empty text shows that the lookup fails before even the banner is written.
        EXPECT_EQ(l.text, "");
    }
}

TEST(ListerStatus, MalformedTablesGiveTheDecoderStatusAndNothing)
{
    // Every table here is shorter than its counts, sizes or offsets claim.
    TableBytes vdmx;
    // The group offset 12 is right, since 6 + 4 + 2 = 12, but the group claims five entries of 6
    // bytes and the table ends after its 4-byte head.
    vdmx.u16(1).u16(1).u16(1).u8(1).u8(1).u8(1).u8(1).u16(12).u16(5).u8(8).u8(9);
    TableBytes hdmx;
    // The record size field says 400 where each of the two records really has only two bytes.
    hdmx.u16(0).u16(2).u32(400).u8(8).u8(9).u8(4).u8(4);
    TableBytes post;
    // Eight bytes are given where the header needs 32.
    post.u32(0x00020000).u32(0);
    // The two numberOfHMetrics cases have enough bytes and are refused for the count itself: 0
    // leaves no advance width to repeat, and 5 is more than the 4 glyphs. In the 'hdmx' widths
    // case, 9 glyphs need 11 bytes and the record has 4. The last case shows that 'post' also
    // reports a 'cmap' it cannot decode.
    const struct {
        const char *name;
        Lister lister;
        std::vector<std::pair<std::string, Bytes>> tables;
    } cases[] = {
        {"short head", ttdumpHead, {{"head", Bytes(20)}}},
        {"short head for loca", ttdumpLoca, {{"head", Bytes(20)}, {"loca", Bytes(4)}}},
        {"short hhea", ttdumpHhea, {{"hhea", Bytes(20)}}},
        {"short hhea for hmtx", ttdumpHmtx, {{"hhea", Bytes(20)}, {"hmtx", Bytes(8)}, {"maxp", maxpShort(2)}}},
        {"short maxp", ttdumpMaxp, {{"maxp", Bytes(4)}}},
        {"short hmtx", ttdumpHmtx, {{"hhea", hheaBytes(2)}, {"hmtx", Bytes(6)}, {"maxp", maxpShort(4)}}},
        {"numberOfHMetrics 0", ttdumpHmtx, {{"hhea", hheaBytes(0)}, {"hmtx", Bytes(16)}, {"maxp", maxpShort(4)}}},
        {"numberOfHMetrics above numGlyphs", ttdumpHmtx,
         {{"hhea", hheaBytes(5)}, {"hmtx", Bytes(40)}, {"maxp", maxpShort(4)}}},
        {"hdmx record size past the table", ttdumpHdmx, {{"maxp", maxpShort(2)}, {"hdmx", hdmx.b}}},
        {"hdmx widths past the table", ttdumpHdmx, {{"maxp", maxpShort(9)}, {"hdmx", hdmxBytes(1, 2)}}},
        {"LTSH count past the table", ttdumpLTSH, {{"LTSH", TableBytes().u16(0).u16(9).u8(1).b}}},
        {"VDMX group past the table", ttdumpVDMX, {{"VDMX", vdmx.b}}},
        {"VDMX ratios past the table", ttdumpVDMX, {{"VDMX", TableBytes().u16(0).u16(0).u16(3).b}}},
        {"short post", ttdumpPost, {{"cmap", cmapOf({})}, {"post", post.b}}},
        {"short OS/2", ttdumpOS2, {{"OS/2", Bytes(70)}}},
        {"name string past the table", ttdumpName, {{"name", TableBytes().u16(0).u16(1).u16(18).u16(1).u16(0).u16(0).u16(1).u16(40).u16(0).b}}},
        {"cmap records past the table", ttdumpCmap, {{"cmap", TableBytes().u16(0).u16(4).u32(0).b}}},
        {"cmap subtable past the table for post", ttdumpPost,
         {{"cmap", TableBytes().u16(0).u16(1).u16(3).u16(1).u32(400).b}, {"post", postHeader(0x00030000, 0)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemFont font(c.tables);
        const Listed l = listed(c.lister, font.font);
        // All of these share one status, so a failure here does not tell which check was hit; the
        // trace name above tells which case it was.
        EXPECT_EQ(l.status, 7006);
        // Decoding has to be finished before the first line is written, otherwise a banner would
        // stand here without its table.
        EXPECT_EQ(l.text, "");
    }
}

TEST(ListerStatus, AFileThatCannotBeOpenedGivesTen)
{
    MemFont font({{"head", headBytes(0)}, {"gasp", TableBytes().u16(1).u16(0).b}});
    const char *path = "/nonexistent-kyv-folder/listing.txt";
    // The font has no 'loca' table, so that lister answers 4 even though the path cannot be opened
    // either. Tables are thus looked up before the file is opened, and the other listers, whose
    // tables are present, reach the open and give 10.
    for (Lister lister : {ttdumpHeader, ttdumpDirectory, ttdumpHead, ttdumpGasp, ttdumpLoca})
        EXPECT_EQ(lister(font.font, path), lister == ttdumpLoca ? 4 : 10);
}

} // namespace
