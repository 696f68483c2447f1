// The GDEF listing of small tables built in memory, and the short listing
// of a lookup list's offsets.
#include "gdefbytes.h"
#include "listingfixture.h"
#include <gtest/gtest.h>

#include "layoutmodel.h"
#include "ttdumpgdef.h"
#include "ttdumplayout.h"

namespace {

// Fills the global ttdumpGlyphNames for as long as an instance lives, so that glyph 40 is listed
// as <g40>. The destructor frees whatever the global holds at that moment, so two instances must
// not overlap.
struct GlyphNames {
    GlyphNames()
    {
        // One row of 32 bytes for each 16-bit glyph index; the longest name, g65535, needs seven
        // bytes with its terminator.
        ttdumpGlyphNames = static_cast<char(*)[32]>(calloc(65536, 32));
        for (int g = 0; g < 65536; ++g)
            snprintf(ttdumpGlyphNames[g], 32, "g%d", g);
    }
    ~GlyphNames()
    {
        free(ttdumpGlyphNames);
        // Cleared so that the global doesn't keep pointing at freed rows once the listing is done.
        ttdumpGlyphNames = nullptr;
    }
};

// Lists one GDEF table from a font that holds nothing else. The names are declared first, so they
// exist before the dump runs and are freed only after the result has been built.
Listed gdefListing(const Bytes &gdef)
{
    GlyphNames names;
    MemFont font({{"GDEF", gdef}});
    return listed(ttdumpGDEF, font.font);
}

// The text between two lines of a listing, both included.
std::string section(const std::string &text, const std::string &from, const std::string &to)
{
    // The search for the closing text starts at the opening one, so an earlier occurrence can't be
    // taken. If either is absent the result is "<missing>", which fails the comparisons and
    // searches made on it with a readable value. With the opening at 10 and a closing of 5
    // characters at 50, 45 characters are returned.
    const size_t a = text.find(from);
    const size_t b = a == std::string::npos ? a : text.find(to, a);
    return b == std::string::npos ? "<missing>" : text.substr(a, b + to.size() - a);
}

TEST(GdefListing, EveryPartInItsSection)
{
    const Bytes gdef = gdefBytes();
    const Listed l = gdefListing(gdef);
    ASSERT_EQ(l.status, 0);
    char header[512];
    // The offsets are read back from the table's own bytes, so the expected text follows the
    // layout that gdefBytes builds. The version is listed in hexadecimal without leading zeros:
    // 0x00010002 appears as 10002.
    snprintf(header, sizeof header,
             "    **************************************\n    *  'GDEF' - Glyph Definition Table   *\n"
             "    **************************************\n\n    Offset:        0\n    Length: %8d\n\n"
             "    Version 10002 \n    Offset to class definition table for glyphs: %d \n"
             "    Offset to list of glyphs with attachment: %d \n"
             "    Offset to list of positioning points for ligature carets: %d \n"
             "    Offset to class definition table for mark attachments: %d \n\n"
             "    Offset to the table of mark set definitions: %d \n\n"
             "    *********** Dump of Glyph ClassDefinition Table ********************\n\n"
             "        Pre-defined class values are:\n\n        "
             "    1: Simple glyph\n            2: Ligature glyph\n            3: Mark glyph\n"
             "            4: Component glyph\n        Dump of the ClassDefinition Table\n",
             int(gdef.size()), be16(gdef, GdefClassDefAt), be16(gdef, GdefAttachAt), be16(gdef, GdefLigCaretAt),
             be16(gdef, GdefMarkClassAt), be16(gdef, GdefMarkSetsAt));
    EXPECT_EQ(l.text.substr(0, strlen(header)), header);
    EXPECT_NE(l.text.find("        ClassRange 2 Start 30 End 31 Class 2 \n"), std::string::npos);
    // Start of the attachment list. Its first 16 bits are the coverage offset, the next the glyph
    // count, and the two point table offsets follow at +4 and +6; the listing shows them as
    // stored, relative to this list.
    const size_t attach = be16(gdef, GdefAttachAt);
    char attachText[2048];
    snprintf(attachText, sizeof attachText,
             "    *********** Dump of AttachList ********************\n\n"
             "        Dump of the AttachListTable\n        ---------------------------\n"
             "        Offset to CoverageTable: %d\n        GlyphCount:              2\n"
             "        Dump of Coverage Table follows:\n"
             "            dumpCoverageTable: List of the Coverage Table\n"
             "            --------------------------------------------\n"
             "            Format of this Coverage Table: 1\n"
             "                Number of Glyphs in the Glyph array: 2\n"
             "                    Glyph ID # 0: 40 <g40>\n                    Glyph ID # 1: 41 <g41>\n"
             "            (End of dump of the Coverage Table)\n\n"
             // Both offsets before both point tables.
             "        Offset to AttachPointTable:              %d\n        Offset to AttachPointTable:              %d\n"
             "        Dump of AttachPointTable\n        ------------------------\n        PointCount 2\n"
             "            PointIndex[0]: 5 \n            PointIndex[1]: 9 \n"
             "        Dump of AttachPointTable\n        ------------------------\n        PointCount 1\n"
             "            PointIndex[0]: 3 \n"
             "    (End dump of AttachList) \n\n\n\n",
             be16(gdef, attach), be16(gdef, attach + 4), be16(gdef, attach + 6));
    // Compared as a whole, so the order of the lines and the empty lines at the end count too.
    EXPECT_EQ(section(l.text, "    *********** Dump of AttachList", "(End dump of AttachList) \n\n\n\n"), attachText);
    const std::string carets = section(l.text, "    *********** Dump of LigatureCaretList", "(End dump LigatureCaretList)\n\n\n\n");
    // Each part may stand anywhere in the caret section, so their order is not checked here. The
    // coordinate of -20 shows that the value is read as signed.
    for (const char *part : {
             "        LigGlyphCount is 2\n\n        dumpCoverageTable: List of the Coverage Table\n",
             "        (End of dump of the Coverage Table)\n\n\n        Dump of LigatureGlyph 0 \n"
             "        -------------------------\n        CaretCount 1 \n"
             "            Dump of CaretValueTable #0 at offset 4\n            Format of CaretValueTable is 1\n"
             "            Coordinate: 300\n\n        Dump of LigatureGlyph 1 \n",
             "            Format of CaretValueTable is 2\n            CaretValuePoint: 7\n",
             // The device table at 20 wherever the section stands; the
             // caret of format 4 leaves nothing before the empty line.
             "            Format of CaretValueTable is 3\n            Coordinate: -20\n            DeviceTableOff: 10\n"
             "                    Dump of DeviceTable\n                    -------------------\n"
             "                        StartSize  : 11\n",
             "\n\n    (End dump LigatureCaretList)\n"}) {
        EXPECT_NE(carets.find(part), std::string::npos) << part << "\n" << carets;
    }
    // The caret of unknown format must not leave a format line in the listing; its message goes to
    // standard output, which a later test captures.
    EXPECT_EQ(carets.find("is 4"), std::string::npos);
    // Searched only inside this section, because the glyph class definition is also a class table
    // and a match there would prove nothing.
    EXPECT_NE(section(l.text, "    *********** Dump of MarkAttachmentClassDef", "(End dump MarkAttachmentClassDef)")
                  .find("            StartGlyph  60 \n"),
              std::string::npos);
    const std::string sets = section(l.text, "    *********** Dump of MarkGlyphSetsTable", "(End dump MarkGlyphSetsTable)\n\n");
    EXPECT_NE(sets.find("\n\n        MarkSetTableFormat is 1\n        MarkSetCount is 2\n\n        MarkSet coverage table #0:\n"
                        "            dumpCoverageTable: List of the Coverage Table\n"),
              std::string::npos)
        << sets;
    EXPECT_NE(sets.find("        MarkSet coverage table #1:\n"), std::string::npos);
    // 35 is the length of the closing line: 4 blanks, 29 characters and 2 newlines. Nothing may
    // follow it.
    EXPECT_EQ(l.text.substr(l.text.size() - 35), "    (End dump MarkGlyphSetsTable)\n\n");
}

// Each case leaves out something different, and the listing must say so and still return 0, since
// an absent part is not an error.
TEST(GdefListing, AbsentPartsAndVersionOne)
{
    Bytes v10 = gdefBytes(0x00010000);
    Bytes noAttach = gdefBytes();
    put16(noAttach, GdefAttachAt, 0);
    Bytes noLigatures = gdefBytes();
    // Skips the 16-bit coverage offset to reach the ligature glyph count. The list itself stays
    // present, so the expected text goes straight from the count to the end line, without a
    // coverage dump.
    put16(noLigatures, be16(noLigatures, GdefLigCaretAt) + 2, 0);
    // Just the 12-byte header of version 1.0: the version and four offsets, with no field for mark
    // sets.
    Bytes nothing = TableBytes().u32(0x00010000).u16(0).u16(0).u16(0).u16(0).b;
    const struct Case {
        const char *name;
        Bytes gdef;
        std::vector<std::string> parts;
    } cases[] = {
        {"version 1.0", v10,
         {"    Offset to the table of mark set definitions: 0 \n",
          "    *********** Dump of MarkGlyphSetsTable ********************\n\n"
          "        Offset is 0, No MarkGlyphSetsTable present.\n    (End dump MarkGlyphSetsTable)\n\n"}},
        {"no attachment list", noAttach,
         {"    *********** Dump of AttachList ********************\n\n        Offset is 0, No AttachList present\n"
          "    (End dump of AttachList) \n\n\n\n"}},
        {"no ligature glyphs", noLigatures,
         {"    *********** Dump of LigatureCaretList ********************\n\n        LigGlyphCount is 0\n\n"
          "    (End dump LigatureCaretList)\n\n\n\n"}},
        {"every offset 0", nothing,
         {"\n        Offset is 0, No GlyphClassDefinition Table present\n    (End dump of Glyph ClassDefinition Table)\n\n\n",
          "\n        Offset is 0, No LigCaretList present\n    (End dump LigatureCaretList)\n",
          "\n        Offset is 0, No MarkAttachClassDefinition table present.\n    (End dump MarkAttachmentClassDef)\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Listed l = gdefListing(c.gdef);
        EXPECT_EQ(l.status, 0);
        for (const std::string &part : c.parts)
            EXPECT_NE(l.text.find(part), std::string::npos) << part << "\n" << l.text;
    }
}

TEST(GdefListing, MissingTruncatedAndUnwritable)
{
    // A font with some other table but no GDEF: one line is listed and the status is 0.
    MemFont none({{"head", Bytes(54, 0)}});
    const Listed missing = listed(ttdumpGDEF, none.font);
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.text, "    NO GDEF TABLE PRESENT\n");
    const Bytes gdef = gdefBytes();
    // The cuts fall inside the version, one byte before the end of the 14-byte header, in the
    // middle, and before the last byte. Each must give 7006 and an empty listing, even where the
    // earlier parts are complete.
    for (size_t cut : {size_t(3), size_t(13), gdef.size() / 2, gdef.size() - 1}) {
        const Listed l = gdefListing(Bytes(gdef.begin(), gdef.begin() + long(cut)));
        EXPECT_EQ(l.status, 7006) << cut;
        EXPECT_EQ(l.text, "") << cut;
    }
    MemFont font({{"GDEF", gdef}});
    // The table is intact here, so 10 can only come from the output path, whose directory doesn't
    // exist.
    EXPECT_EQ(ttdumpGDEF(font.font, "/nonexistent/dir/listing.txt"), 10);
}

TEST(GdefListing, UnknownCaretFormatIsReportedOnStandardOutput)
{
    testing::internal::CaptureStdout();
    const Listed l = gdefListing(gdefBytes());
    // The capture ends before the checks, so their own messages are not swallowed. The status
    // stays 0: an unknown caret format is reported but doesn't fail the dump.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(l.status, 0);
    EXPECT_NE(out.find("unknown caret value format: 4\n"), std::string::npos);
}

TEST(LookupListOffsets, LookupsAndTheirSubtables)
{
    SubTableStruct subs[2] = {{14, 1, nullptr}, {90, 2, nullptr}};
    // The first lookup has two subtables, the second a count of 0 and a null array that must not
    // be followed.
    LookupTable lookups[2] = {{1, 0, 0, 2, subs}, {4, 0, 0, 0, nullptr}};
    // The lookups' offsets are held apart from the lookups, in the same order: 6 belongs to the
    // first, 40 to the second.
    uint16_t offsets[2] = {6, 40};
    const struct Case {
        LookupListTable list;
        std::string text;
    } cases[] = {
        {{0, nullptr, nullptr},
         "\n\n    List of the LookupListTable\n    ----------------------------\n\n"
         "    Number of Lookups in this table: 0\n\n"},
        {{2, offsets, lookups},
         "\n\n    List of the LookupListTable\n    ----------------------------\n\n"
         "    Number of Lookups in this table: 2\n\n"
         "        Offset to Lookup Table # 0: 6\n\n\n                List of the LookupTable # 0\n"
         "                Offset to SubTable # 0: 14\n                Offset to SubTable # 1: 90\n"
         // A lookup without subtables: its title alone.
         "        Offset to Lookup Table # 1: 40\n\n\n                List of the LookupTable # 1\n"},
    };
    for (const Case &c : cases) {
        ListingFile file;
        FILE *f = fopen(file.path.c_str(), "a+");
        ASSERT_TRUE(f);
        EXPECT_EQ(dumpLookupListOffsets(&c.list, f), 0);
        // Closed before the text is read back, because buffered output may not have reached the
        // file until then.
        fclose(f);
        EXPECT_EQ(file.text(), c.text);
    }
}

} // namespace
