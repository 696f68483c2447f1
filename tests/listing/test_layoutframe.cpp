// The GSUB, GPOS and VORG listers on whole tables of a font held in memory:
// the frame of script, feature and lookup lists, missing tables and bad input.
#include "layoutlistingfixture.h"

#include "ttdumplisters.h"

namespace {

// latn with a default language system and TRK (required feature 3), grek
// without a default; one feature 'liga' of lookup 0; two GSUB lookups: a
// single substitution flagged 0x0010 with mark filtering set 2 and a
// ligature substitution flagged 0x0008.
Bytes sampleGsub()
{
    LayoutAsm a;
    // The header is a 32-bit version and three 16-bit offsets, ten bytes in all, so the script
    // list starts at byte 10. The damaged-table test relies on this: it patches the ScriptList
    // offset at byte 4 and the ScriptCount at byte 10.
    a.label("T").l(0x00010000).off("SL", "T").off("FL", "T").off("LL", "T");
    a.label("SL").w({2}).l(layoutTag("grek")).off("S1", "SL").l(layoutTag("latn")).off("S0", "SL");
    a.label("S0").off("DL", "S0").w({1}).l(layoutTag("TRK ")).off("LS", "S0");
    // After a zero word comes the required feature, 0xFFFF for none, then a count and that many
    // feature indices. This system requires nothing and names feature 0.
    a.label("DL").w({0, 0xFFFF, 1, 0});
    // Required feature 3 lies past the feature list, which has one entry. The listing shows the
    // index as stored, and the status is still expected to be 0.
    a.label("LS").w({0, 3, 0});
    a.label("S1").w({0, 0});
    a.label("FL").w({1}).l(layoutTag("liga")).off("F0", "FL");
    a.label("F0").w({0, 1, 0});
    a.label("LL").w({2}).off("L0", "LL").off("L1", "LL");
    // Flag 0x0010 calls for one more word after the subtable offsets, here the mark filtering set
    // 2. Lookup L1 lacks that flag, so nothing follows its offsets.
    a.label("L0").w({1, 0x0010, 1}).off("L0S0", "L0").w({2});
    a.label("L1").w({4, 0x0008, 1}).off("L1S0", "L1");
    a.label("L0S0").w({2}).off("c0", "L0S0").w({1, 9});
    coverage1(a, "c0", {4});
    a.label("L1S0").w({1}).off("c1", "L1S0").w({1}).off("ls", "L1S0");
    coverage1(a, "c1", {4});
    a.label("ls").w({1}).off("lg", "ls");
    // The component count 2 includes the first glyph, which comes from coverage c1, so only glyph
    // 5 is stored: 4 and 5 become 30. These three words are the last six bytes written, and the
    // damaged-table test cuts six bytes from the end to lose this record.
    a.label("lg").w({30, 2, 5});
    return a.bytes();
}

// Writes a mark attachment subtable of format 1 with one mark class, two empty coverages and two
// empty arrays. The caller must set label s just before the call, since the offsets count from it,
// and s must differ from call to call because the inner labels are built from it.
void markBase(LayoutAsm &a, const std::string &s)
{
    a.w({1}).off(s + "m", s).off(s + "b", s).w({1}).off(s + "ma", s).off(s + "ba", s);
    coverage1(a, s + "m", {});
    coverage1(a, s + "b", {});
    a.label(s + "ma").w({0});
    a.label(s + "ba").w({0});
}

// Features kern and dist naming lookup 0 (a pair adjustment), mkmk naming
// lookup 1 (mark-to-mark, two subtables) and lookup 7 (past the list);
// lookup 2 (a single adjustment) is named by no feature.
Bytes sampleGpos()
{
    LayoutAsm a;
    a.label("T").l(0x00010000).off("SL", "T").off("FL", "T").off("LL", "T");
    a.label("SL").w({1}).l(layoutTag("latn")).off("S0", "SL");
    a.label("S0").off("DL", "S0").w({0});
    a.label("DL").w({0, 0xFFFF, 3, 0, 1, 2});
    // The features stand in tag order, dist 0, kern 1 and mkmk 2, and the default language system
    // names them by these indices. The list starts at byte 34, so the 40-byte cut in the
    // damaged-table test ends right after the tag dist, before its offset.
    a.label("FL").w({3}).l(layoutTag("dist")).off("F0", "FL").l(layoutTag("kern")).off("F1", "FL");
    a.l(layoutTag("mkmk")).off("F2", "FL");
    a.label("F0").w({0, 1, 0});
    a.label("F1").w({0, 1, 0});
    a.label("F2").w({0, 2, 1, 7});
    a.label("LL").w({3}).off("L0", "LL").off("L1", "LL").off("L2", "LL");
    a.label("L0").w({2, 0, 1}).off("L0S0", "L0");
    a.label("L1").w({6, 0, 2}).off("L1S0", "L1").off("L1S1", "L1");
    a.label("L2").w({1, 0, 1}).off("L2S0", "L2");
    // ValueFormat1 is 4, an XAdvance alone, and ValueFormat2 is 0, so a pair record is just the
    // second glyph and one value: in p0, glyph 5 and -80.
    a.label("L0S0").w({1}).off("c0", "L0S0").w({4, 0, 1}).off("p0", "L0S0");
    coverage1(a, "c0", {4});
    a.label("p0").w({1, 5, uint16_t(-80)});
    a.label("L1S0");
    markBase(a, "L1S0");
    a.label("L1S1");
    markBase(a, "L1S1");
    a.label("L2S0").w({1}).off("c2", "L2S0").w({4, 10});
    coverage1(a, "c2", {4});
    return a.bytes();
}

// The line after the first line equal to line, or "" when none.
std::string after(const std::string &text, const std::string &line)
{
    const std::vector<std::string> lines = linesOf(text);
    const auto it = std::find(lines.begin(), lines.end(), line);
    // An empty result has three sources: no such line, a match on the last line, or a blank line
    // after the match.
    return it == lines.end() || it + 1 == lines.end() ? "" : *(it + 1);
}

TEST(LayoutFrame, GsubListsItsScriptsLanguageSystemsAndLookupsInOrder)
{
    GlyphNames names({{4, "f"}, {5, "i"}, {9, "f.alt"}, {30, "f_i"}});
    MemFont font({{"GSUB", sampleGsub()}});
    Scratch scratch;
    const Listed l = listWith(ttdumpGSUB, font.get(), scratch);
    ASSERT_EQ(l.status, 0);
    const std::string &t = l.text;
    const std::vector<std::string> lines = linesOf(t);
    ASSERT_GE(lines.size(), 8u);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    char offset[32], length[32];
    // The offset depends on where MemFont places the table, so it is taken from the font's entry
    // instead of being written out as a number.
    snprintf(offset, sizeof offset, "    Offset: %8u", unsigned(font.entries[0].offset));
    snprintf(length, sizeof length, "    Length: %8u", unsigned(sampleGsub().size()));
    const std::vector<std::string> expectedHead = {"    ***************************************",
                                                   "    *  'GSUB' - Glyph Substitution Table  *",
                                                   "    ***************************************",
                                                   "",
                                                   offset,
                                                   length,
                                                   "",
                                                   "    version:         1.00"};
    EXPECT_EQ(head, expectedHead);
    // grek comes first, in table order; its default offset 0 has no listing.
    EXPECT_EQ(after(t, "            Offset to DefaultLangSysTable: 0"),
              "            Number of LangSysRecords for this script: 0");
    EXPECT_EQ(after(t, "                List of DefaultLangSys table"), "                ----------------------------");
    EXPECT_TRUE(hasLine(t, "                Index of a feature required for this language system: (none)")) << t;
    EXPECT_TRUE(hasLine(t, "                Index of a feature required for this language system: 3")) << t;
    EXPECT_TRUE(hasLine(t, "                    ---> see \"List of FeatureRecord # 0\" below")) << t;
    EXPECT_TRUE(hasLine(t, "                (End dump of LangSys table")) << t;
    // The flag is printed in hexadecimal without a prefix, so 0x0010 reads 10. That bit brings the
    // extra MarkFilteringSet line; after flag 0x0008 the subtable count follows at once.
    EXPECT_EQ(after(t, "            LookupFlag: 10"), "            MarkFilteringSet: 2");
    EXPECT_EQ(after(t, "            LookupFlag: 8"), "            Number of subtables for this lookup: 1");
    EXPECT_TRUE(hasLine(t, "                # 0: sub GID 4 <f> by GID 9 <f.alt>")) << t;
    EXPECT_TRUE(hasLine(t, "                Substitute ligature with GlyphID 30 <f_i> by these 2 IDs:")) << t;
    EXPECT_EQ(countLines(t, "            List of the LookupTable"), 2);
}

// Lookups are reached through the features here, unlike in the GSUB listing, which shows its
// second lookup though no feature names it. A lookup named twice is therefore written twice, and
// one that is not named is left out.
TEST(LayoutFrame, GposListsEachLookupOncePerFeatureThatNamesIt)
{
    GlyphNames names;
    MemFont font({{"GPOS", sampleGpos()}});
    Scratch scratch;
    const Listed l = listWith(ttdumpGPOS, font.get(), scratch);
    ASSERT_EQ(l.status, 0);
    const std::string &t = l.text;
    EXPECT_EQ(linesOf(t)[1], "    *  'GPOS' - Glyph Positioning Table  *");
    // dist and kern list lookup 0, mkmk lookup 1; lookup 2 is listed nowhere.
    EXPECT_EQ(countLines(t, "        List of the LookupTable"), 3);
    EXPECT_EQ(countLines(t, "            Pair # 1: Left char. 4 <GID4> / Right char. 5 <GID5>"), 2);
    // One line for each of the two subtables of lookup 1. A lookup type that cannot be listed
    // neither ends the listing nor changes the status.
    EXPECT_EQ(countLines(t, "Sorry, GPOS Lookup Type 6 cannot be listed yet !"), 2);
    // Index 7 points past a list of three lookups. The lister writes one line for it and still
    // returns 0, and the feature's printed count stays at the stored 2.
    EXPECT_EQ(countLines(t, "LookupList index 7 out of range"), 1);
    EXPECT_FALSE(t.find("SingleAdjPosSubTab") != std::string::npos) << t;
    EXPECT_EQ(after(t, "        FeatureTag: mkmk"), "");
    EXPECT_TRUE(hasLine(t, "            Number of LookupList indices for this feature: 2")) << t;
}

TEST(LayoutFrame, AnEmptyLookupListEndsTheGsubListingAfterItsCount)
{
    LayoutAsm a;
    a.label("T").l(0x00010000).off("SL", "T").off("FL", "T").off("LL", "T");
    a.label("SL").w({0});
    a.label("FL").w({0});
    a.label("LL").w({0});
    MemFont font({{"GSUB", a.bytes()}});
    Scratch scratch;
    GlyphNames names;
    const Listed l = listWith(ttdumpGSUB, font.get(), scratch);
    ASSERT_EQ(l.status, 0);
    const std::string end = "    Number of Lookups in this table: 0\n\n\n";
    // Without this check a short text would make the subtraction below wrap around and substr
    // throw.
    ASSERT_GE(l.text.size(), end.size());
    EXPECT_EQ(l.text.substr(l.text.size() - end.size()), end);
}

TEST(LayoutFrame, MissingTablesGiveTheirStatusOrTheirLineAfterTheTitleBlock)
{
    MemFont font({});
    Scratch scratch;
    struct Case {
        const char *tag;
        uint16_t status;
        std::string text;
    };
    const Case cases[] = {
        {"GPOS", 48, ""},
        {"GSUB", 49, ""},
        {"VORG", 0, "    No VORG Table present\n"},
    };
    for (const Case &c : cases) {
        const TableListerRow *row = ttdumpFindLister(SfntStringToTag(c.tag));
        ASSERT_NE(row, nullptr) << c.tag;
        const Listed l = listWith(row->list, font.get(), scratch, std::string(c.tag) + ".txt");
        EXPECT_EQ(l.status, c.status) << c.tag;
        EXPECT_EQ(l.text, c.text) << c.tag;
        EXPECT_NE(l.title.find("True Type Table Listing\n"), std::string::npos) << c.tag;
    }
}

TEST(LayoutFrame, AListingPathInAMissingFolderGives10)
{
    // Both tables are present, so the 10 speaks of the path: for absent tables these two listers
    // return 48 and 49, as the test above shows.
    MemFont font({{"GSUB", sampleGsub()}, {"GPOS", sampleGpos()}});
    GlyphNames names;
    const std::string path = std::string(KYV_TEST_CONFIG) + "/no-such-folder/listing.txt";
    EXPECT_EQ(ttdumpHeader(font.get(), path.c_str()), 10);
    // VORG is absent: its lister writes the line that says so.
    for (const char *tag : {"GPOS", "GSUB", "VORG"})
        EXPECT_EQ(ttdumpFindLister(SfntStringToTag(tag))->list(font.get(), path.c_str()), 10) << tag;
}

TEST(LayoutFrame, DamagedTablesGiveTheDecodersStatusAndWriteNothing)
{
    const Bytes gsub = sampleGsub();
    const Bytes gpos = sampleGpos();
    struct Case {
        const char *what, *tag;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"GSUB cut in its lookups", "GSUB", Bytes(gsub.begin(), gsub.end() - 6)},
        {"GSUB header alone", "GSUB", Bytes(gsub.begin(), gsub.begin() + 6)},
        {"GPOS cut in its features", "GPOS", Bytes(gpos.begin(), gpos.begin() + 40)},
    };
    Bytes offsets = gpos;
    put16(offsets, 4, 0xFFF0); // the ScriptList offset past the end
    cases.push_back({"GPOS offset out of range", "GPOS", offsets});
    Bytes counts = gsub;
    // 0x7FFF script records of six bytes each would need 196602 bytes, far more than the table
    // holds.
    put16(counts, 10, 0x7FFF); // ScriptCount past the end
    cases.push_back({"GSUB count past the end", "GSUB", counts});
    // A VORG table is an eight-byte header and four bytes for each metric. The count at byte 6
    // asks for 20 bytes of metrics where 4 exist; the last case cuts the header itself after 5
    // bytes.
    Bytes vorg(8 + 4);
    put16(vorg, 0, 1);
    put16(vorg, 6, 5); // five metrics, room for one
    cases.push_back({"VORG cut in its metrics", "VORG", vorg});
    cases.push_back({"VORG header cut", "VORG", Bytes(vorg.begin(), vorg.begin() + 5)});
    GlyphNames names;
    Scratch scratch;
    for (const Case &c : cases) {
        MemFont font({{c.tag, c.bytes}});
        // The case's index goes into the file name because the tags repeat, so that no case reads
        // text left by another.
        const Listed l = listWith(ttdumpFindLister(SfntStringToTag(c.tag))->list, font.get(), scratch,
                                  std::string(c.tag) + std::to_string(&c - cases.data()));
        EXPECT_EQ(l.status, 7006) << c.what;
        EXPECT_EQ(l.text, "") << c.what;
    }
}

TEST(LayoutFrame, VorgListsEveryMetricWithZeroPaddedColumns)
{
    // The count is above 32767, so it would turn negative if it were held in a signed 16-bit
    // variable, yet it fits the table's unsigned word.
    const uint32_t n = 40000;
    Bytes vorg(8 + 4 * n);
    put16(vorg, 0, 1);
    put16(vorg, 4, 880);
    put16(vorg, 6, uint16_t(n));
    put16(vorg, 8, 7);
    put16(vorg, 10, 880);
    put16(vorg, 12, 9);
    put16(vorg, 14, uint16_t(-12));
    // Metric i starts at byte 8 + 4 * i, with the glyph first and the origin two bytes on. The
    // glyph ids go on from 12, after the 7 and 9 set above, and end at 39999 + 10 = 40009, so they
    // keep rising and stay within 16 bits.
    for (uint32_t i = 2; i < n; ++i) {
        put16(vorg, 8 + 4 * i, uint16_t(i + 10));
        put16(vorg, 10 + 4 * i, 1);
    }
    MemFont font({{"VORG", vorg}});
    Scratch scratch;
    const Listed l = listWith(ttdumpVORG, font.get(), scratch);
    ASSERT_EQ(l.status, 0);
    const std::vector<std::string> lines = linesOf(l.text);
    ASSERT_EQ(lines.size(), 6 + n);
    // The number columns are five characters wide and the sign counts towards the width, so -12 is
    // shown as -0012.
    const std::vector<std::string> expected = {"    VORG Header",
                                               "    -----------",
                                               "    majorVersion 1",
                                               "    minorVersion 0",
                                               "    defaultVertOriginY 880",
                                               "    numVertOriginYMetrics 40000",
                                               "        #0 GlyphIndex 00007 VertOriginY 00880",
                                               "        #1 GlyphIndex 00009 VertOriginY -0012"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), expected);
    EXPECT_EQ(lines.back(), "        #39999 GlyphIndex 40009 VertOriginY 00001");
}

} // namespace

namespace {

TEST(LayoutFrame, TheCombinedListingFollowsGposWithShortGdefAndVorgListings)
{
    SfntFont *font = nullptr;
    ASSERT_EQ(SfntRead(&font, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0);
    GlyphNames names;
    Scratch scratch;
    const Listed l = listWith(ttdumpGPOSCombined, font, scratch);
    // The listing is already held in l, so the font can be closed before the checks. A failing
    // ASSERT returns from the test and would otherwise leave it open.
    SfntClose(&font);
    ASSERT_EQ(l.status, 0);
    // In this order, each once.
    const std::vector<std::string> marks = {
        "    *  'GPOS' - Glyph Positioning Table  *", "    List of the ScriptListTable",
        "    List of the FeatureListTable",          "            Offset to FeatureParams (MUST BE 0): 0",
        "    List of the LookupListTable",           "    Trying to dump the GDEF Table...",
        "    *  'GDEF' - Glyph Definition Table   *", "    Version 10000 ",
        "    *********** ClassDefinition Table ********************",
        "    *********** AttachList ********************",
        "    *********** LigatureCaretList ********************", "    Trying to dump the VORG Table...",
        "    No VORG Table present"};
    const std::vector<std::string> lines = linesOf(l.text);
    auto at = lines.begin();
    // Each search starts where the previous mark was found, so the marks must occur in this order,
    // though other lines may lie between them.
    for (const std::string &m : marks) {
        at = std::find(at, lines.end(), m);
        ASSERT_NE(at, lines.end()) << m;
    }
    EXPECT_EQ(lines.back(), "    No VORG Table present");
    EXPECT_NE(l.text.find(" (Mark glyph)\n"), std::string::npos);

    // With no tables at all the combined lister returns 0 and writes nothing, where ttdumpGPOS
    // alone returns 48.
    MemFont none({});
    const Listed empty = listWith(ttdumpGPOSCombined, none.get(), scratch, "none.txt");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.text, "");
}

} // namespace

#include "ttcfile.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// Past the file size limit the listing takes no more text: the lister stops
// and reports that the file could not be kept.
TEST(LayoutFrame, AListingThatCannotGrowStopsWithStatus40)
{
    TTCFont *ttc = nullptr;
    ASSERT_EQ(TTCRead(&ttc, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"), 0);
    GlyphNames names;
    Scratch scratch;
    const std::string path = scratch.file("limited.txt");
    ASSERT_EQ(ttdumpHeader(ttc->header->fonts[0], path.c_str()), 0);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored
    // the write fails with an error instead, which the lister can turn into its status.
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    // Only the soft limit is lowered, to 300 * 1024 = 307200 bytes. The hard limit stays as it
    // was, so the process may raise the soft one again below.
    limit.rlim_cur = 300 << 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    testing::internal::CaptureStdout();
    const uint16_t status = ttdumpGPOS(ttc->header->fonts[0], path.c_str());
    testing::internal::GetCapturedStdout();
    // The limit and the signal handling hold for the whole process, so both are put back before
    // the results are checked and before later tests write files of their own.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, handler);
    TTCClose(&ttc);
    EXPECT_EQ(status, 40);
    const std::string text = fileText(path);
    EXPECT_LE(text.size(), size_t(300) << 10);
    // What was written before the failure stays in the file, so the start of the listing can still
    // be read.
    EXPECT_NE(text.find("    *  'GPOS' - Glyph Positioning Table  *"), std::string::npos);
}

} // namespace
