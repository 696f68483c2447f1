// The nested listers of coverage, class definition, device and anchor
// tables and of the GSUB and GPOS subtables, on records built by hand.
#include "layoutlistingfixture.h"

#include "layoutcoverage.h"

namespace {

// Lists one DeviceTable at indent 4 and returns its lines. The table only points to the words, so
// they must live until the dump is done, which the by-value parameter ensures; an empty vector
// gives a null pointer.
std::vector<std::string> deviceLines(uint16_t start, uint16_t end, uint16_t format, std::vector<uint16_t> words)
{
    DeviceTable d{start, end, format, words.empty() ? nullptr : words.data()};
    testing::internal::CaptureStdout();
    const std::string text = captured([&](FILE *f) { dumpDeviceTable(&d, f, 4); });
    testing::internal::GetCapturedStdout();
    return linesOf(text);
}

TEST(LayoutParts, DeviceTablesListTheirDeltasUpToEndSizeOnly)
{
    struct Case {
        const char *what;
        uint16_t start, end, format;
        std::vector<uint16_t> words;
        std::vector<std::string> deltas; // the lines between the format line and the end line
    };
    // The deltas are packed from the high bits down. 0x12F0 holds the nibbles 1, 2, F and 0, read
    // as 1, 2, -1 and 0, and sizes 9 to 11 use three of them. 0x7000 starts with the bit pairs 01
    // and 11, which are 1 and -1. In 0x80FF only the byte 0x80, which is -128, belongs to size 20.
    const Case cases[] = {
        {"format 2, three of four nibbles", 9, 11, 2, {0x12F0},
         {"            val [0]: 0x12f0", "                at 9 ppem:  0x0  =   1", "                at 10 ppem:  0x1  =   2",
          "                at 11 ppem:  0x2  =   -1"}},
        {"format 1, two of eight pairs", 12, 13, 1, {0x7000},
         {"            val [0]: 0x7000", "                at 12 ppem:  0x0  =   1", "                at 13 ppem:  0x1  =   -1"}},
        {"format 3, bytes", 20, 20, 3, {0x80FF}, {"            val [0]: 0x80ff", "                at 20 ppem:  0x0  =   -128"}},
        // A 16-bit count of EndSize - StartSize + 1 would wrap: no words.
        {"end below start", 12, 3, 1, {0x7000}, {}},
        {"format 0", 12, 13, 0, {}, {}},
        {"no words held", 12, 13, 1, {}, {}},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> lines = deviceLines(c.start, c.end, c.format, c.words);
        // The slice below runs from the sixth line up to, but not including, the last, so it needs
        // at least six lines. With exactly six it is empty, as in the cases without deltas.
        ASSERT_GE(lines.size(), 6u) << c.what;
        EXPECT_EQ(lines[0], "    Dump of DeviceTable") << c.what;
        EXPECT_EQ(lines[2], "        StartSize  : " + std::to_string(c.start)) << c.what;
        EXPECT_EQ(lines[4], "        DeltaFormat: " + std::to_string(c.format)) << c.what;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end() - 1), c.deltas) << c.what;
        EXPECT_EQ(lines.back(), "    (End dump of DeviceTable)") << c.what;
    }
}

TEST(LayoutParts, CoveragesListGlyphsAndRangesWithNamesOrSayTheyAreMissing)
{
    // The range 10 to 12 is listed by its two ends alone, so glyph 11 needs no name here.
    GlyphNames names({{10, "a"}, {12, "c"}});
    RangeRecord range{10, 12, 0};
    CoverageFormat2 f2{1, &range};
    CoverageTable ranges{2, &f2};
    uint16_t glyphs[] = {12};
    CoverageFormat1 f1{1, glyphs};
    CoverageTable list{1, &f1};
    // An unknown format is listed as a bare frame, and the table pointer, null here, must not be
    // followed.
    CoverageTable other{3, nullptr};
    struct Case {
        const CoverageTable *coverage;
        int indent;
        std::vector<std::string> lines;
    };
    // A null coverage gets the heading and one message but no end line. The indent shifts the
    // whole listing, and each inner level adds four more spaces.
    const Case cases[] = {
        {nullptr, 8,
         {"        dumpCoverageTable: List of the Coverage Table", "        --------------------------------------------",
          "        Pointer to Coverage Table is NULL, returning. "}},
        {&ranges, 4,
         {"    dumpCoverageTable: List of the Coverage Table", "    --------------------------------------------",
          "    Format of this Coverage Table: 2", "        Number of Range Records: 1",
          "            Range Record # 0 First GlyphID 10 <a> Last GlyphID 12 <c> Coverage Index of first GlyphID 0",
          "    (End of dump of the Coverage Table)", ""}},
        {&list, 0,
         {"dumpCoverageTable: List of the Coverage Table", "--------------------------------------------",
          "Format of this Coverage Table: 1", "    Number of Glyphs in the Glyph array: 1",
          "        Glyph ID # 0: 12 <c>", "(End of dump of the Coverage Table)", ""}},
        {&other, 0,
         {"dumpCoverageTable: List of the Coverage Table", "--------------------------------------------",
          "Format of this Coverage Table: 3", "(End of dump of the Coverage Table)", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linesOf(captured([&](FILE *f) { dumpCoverageTable(c.coverage, f, c.indent); })), c.lines);
}

TEST(LayoutParts, ClassDefinitionsFollowTheFormatGivenInThreeLayouts)
{
    uint16_t values[] = {1, 2};
    // Glyphs 5 and 6 get the classes 1 and 2 by position; f2 below gives class 4 to glyphs 3 to 9.
    ClassDefFormat1 f1;
    f1.format = 1;
    f1.startGlyphId = 5;
    f1.glyphCount = 2;
    f1.classValueArray = values;
    ClassRangeRecord range{3, 9, 4};
    ClassDefFormat2 f2;
    f2.format = 2;
    f2.classRangeCount = 1;
    f2.classRangeRecords = &range;
    struct Case {
        const char *what;
        std::function<void(FILE *)> list;
        std::vector<std::string> lines;
    };
    // For the indented lister the format argument decides, not the record's own field: format 3 is
    // refused although f1.format is 1. The pointer must therefore match the argument. The chain
    // lister has no such argument, and answers a null pointer with an error line.
    const Case cases[] = {
        {"indented, format 1", [&](FILE *f) { dumpClassDefinitionTableIndent(1, &f1, f, 4); },
         {"    Dump of the ClassDefinition Table", "    ---------------------------------", "        ClassFormat 1 ",
          "        StartGlyph  5 ", "        GlyphCount  2 ", "            ClassValueArray[0] = 1",
          "            ClassValueArray[1] = 2", "    (End Dump of the ClassDefinition Table)", ""}},
        {"indented, format 3", [&](FILE *f) { dumpClassDefinitionTableIndent(3, &f1, f, 0); },
         {"Dump of the ClassDefinition Table", "---------------------------------",
          "******* ClassDefinition Table  other than format 1/2 not supported ************"}},
        {"fixed, format 1", [&](FILE *f) { dumpClassDefinitionTableFixed(1, &f1, f); },
         {"    *********** Dump of the ClassDefinition Table  ********************", "", "        ClassFormat 1 ",
          "        StartGlyph  5 ", "        GlyphCount  2 ", "            ClassValueArray[0] = 1", "",
          "            ClassValueArray[1] = 2", ""}},
        {"fixed, format 2", [&](FILE *f) { dumpClassDefinitionTableFixed(2, &f2, f); },
         {"    *********** Dump of the ClassDefinition Table  ********************", "", "    ClassRangeCount 1 ", "",
          "        ClassRange 0 Start 3 End 9 Class 4 "}},
        {"chain, format 2", [&](FILE *f) { dumpChainContextClassDefTab(&f2, f, 2); },
         {"  Dump of the ChainContextSubstFormat2SubTab", "  ------------------------------------------",
          "  Format of this table: 2 ", "  ClassRangeCount: 1 ", "  ClassRangeRecord[0]: Start 3 End 9 Class 4",
          "  (End dump of the ChainContextSubstFormat2SubTab)"}},
        {"chain, none", [&](FILE *f) { dumpChainContextClassDefTab(nullptr, f, 2); }, {"  Error: Bad ClassDefTab 0: "}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linesOf(captured(c.list)), c.lines) << c.what;
}

TEST(LayoutParts, AFormat3AnchorListsBothDeviceTablesEvenWhenTheirOffsetsAre0)
{
    DeviceTable zero{};
    // The offsets are 0 but both pointers are set, and the lister still shows both device tables
    // for format 3. With sizes and delta format 0 they print their header lines and no deltas.
    AnchorTable a{3, -5, 700, 0, 0, 0, &zero, &zero};
    const std::vector<std::string> lines = linesOf(captured([&](FILE *f) { dumpAnchorTable(&a, f, 4); }));
    const std::vector<std::string> expected = {
        "    Format of this Anchor Table: 3", "    X/Yanc    -5/  700 ", " AnchorTableFmt3: Offset to XDeviceTable 0 ",
        "        Dump of DeviceTable", "        -------------------", "            StartSize  : 0",
        "            EndSize    : 0", "            DeltaFormat: 0", "        (End dump of DeviceTable)",
        " AnchorTableFmt3: Offset to YDeviceTable 0 ", "        Dump of DeviceTable", "        -------------------",
        "            StartSize  : 0", "            EndSize    : 0", "            DeltaFormat: 0",
        "        (End dump of DeviceTable)"};
    EXPECT_EQ(lines, expected);
}

// A subtable record in its lookup, decoded from bytes.
struct OneSubtable {
    LayoutDecoded decoded;
    // Builds a table with one lookup holding one subtable and decodes it as GPOS or GSUB. The
    // writer gets the assembler and a label name; its offsets count from that label, and it builds
    // its own labels by adding to the name.
    OneSubtable(bool gpos, uint16_t type, SubtableWriter writer, uint16_t flag = 0)
        : decoded(layoutTable({{type, flag, {std::move(writer)}}}).bytes(), gpos)
    {
    }
    // Returns an empty text when the decoding failed, so that sub(0) is not read from a failed
    // decode. EXPECT is used because ASSERT cannot stand in a function that returns a value. The
    // status the lister returns is dropped; only its text counts.
    std::string listing(uint16_t (*lister)(const SubTableStruct *, FILE *)) const
    {
        EXPECT_EQ(decoded.rc, 0) << decoded.printed;
        if (decoded.rc)
            return {};
        testing::internal::CaptureStdout();
        std::string text = captured([&](FILE *f) { lister(&decoded.sub(0), f); });
        testing::internal::GetCapturedStdout();
        return text;
    }
};

TEST(LayoutParts, SingleAdjustmentsListTheirGlyphsAndTheSetValueFields)
{
    GlyphNames names({{4, "A"}, {7, "B"}});
    // Format 1 over two glyphs, ValueFormat 0x0005: XPlacement then XAdvance.
    OneSubtable f1(true, 1, [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({0x0005, uint16_t(-20), 300});
        coverage1(a, s + "c", {4, 7});
    });
    // In format 1 one value serves all covered glyphs, so it is listed once, after them. The
    // stored values follow the order of the format bits: -20 for bit 1, then 300 for bit 4.
    const std::vector<std::string> expected1 = {
        "    Dump of the SingleAdjPosSubTab Format 1", "    ----------------------------------------", " ",
        "        For the following 2 GlyphID(s):", "          4 <A>", "          7 <B>", "      ", " ",
        "        the following Positioning must be done:", " ", "        XPLACEMENT: -20", "        XADVANCE:   300",
        " "};
    EXPECT_EQ(linesOf(f1.listing(dumpSingleAdjPosSubTab)), expected1);

    // Format 2 with one value record for two covered glyphs: only the first is listed.
    OneSubtable f2(true, 1, [](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).w({0x0004, 1, 55});
        coverage1(a, s + "c", {4, 7});
    });
    const std::vector<std::string> expected2 = {
        "    Dump of the SingleAdjPosSubTab Format 2", "    ----------------------------------------",
        "            Positioning for GlyphID 4 <A>", "            XADVANCE:   55", " "};
    EXPECT_EQ(linesOf(f2.listing(dumpSingleAdjPosSubTab)), expected2);
}

TEST(LayoutParts, PairsAreNumberedThroughAllSetsWithTheirValues)
{
    GlyphNames names({{4, "A"}, {5, "V"}});
    // ValueFormat2 is 0, so the right glyph has no value and a pair is two words: p0 holds two
    // pairs, (5, -80) and (6, -10). The left glyph of a set is the coverage entry with the same
    // index.
    OneSubtable pairs(true, 2, [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({0x0004, 0, 2}).off(s + "p0", s).off(s + "p1", s);
        coverage1(a, s + "c", {4, 5});
        a.label(s + "p0").w({2, 5, uint16_t(-80), 6, uint16_t(-10)});
        a.label(s + "p1").w({3, 4, uint16_t(-70), 8, 1, 9, 2});
    });
    const std::string text = pairs.listing(dumpPairPosSubTab);
    // The numbers run on from set to set: the first set holds pairs 1 and 2, and the second starts
    // at 3. Glyphs 6, 8 and 9 were given no name and show one made from their id.
    const std::vector<std::string> expected = {
        "        Dump of the PairPositionFormat1Subtable",
        "        ---------------------------------------",
        "        pPPF1ST->ValueFormat1 4",
        "        pPPF1ST->ValueFormat2 0",
        "        pPPF1ST->PairSetCount 2",
        "            Pair # 1: Left char. 4 <A> / Right char. 5 <V>",
        "                Position left char:  Xadvance -80",
        "            Pair # 2: Left char. 4 <A> / Right char. 6 <GID6>",
        "                Position left char:  Xadvance -10",
        "            Pair # 3: Left char. 5 <V> / Right char. 4 <A>",
        "                Position left char:  Xadvance -70",
        "            Pair # 4: Left char. 5 <V> / Right char. 8 <GID8>",
        "                Position left char:  Xadvance 1",
        "            Pair # 5: Left char. 5 <V> / Right char. 9 <GID9>",
        "                Position left char:  Xadvance 2",
    };
    EXPECT_EQ(linesOf(text), expected);
}

TEST(LayoutParts, AGlyphPastItsCoverageShowsAQuestionMarkAndNoNameIsRead)
{
    GlyphNames names({{4, "A"}});
    // Two alternate sets over a coverage of one glyph.
    OneSubtable alternates(false, 3, [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({2}).off(s + "a0", s).off(s + "a1", s);
        coverage1(a, s + "c", {4});
        a.label(s + "a0").w({1, 20});
        a.label(s + "a1").w({1, 21});
    });
    const std::string text = alternates.listing(dumpAlternateSubstSubTab);
    EXPECT_TRUE(hasLine(text, "Number of coverage values 1 does not match number of AlternateSets 2 ! ")) << text;
    EXPECT_TRUE(hasLine(text, "            Substitute GlyphID 4 <A> by one of these 1 IDs:")) << text;
    // The second set has no coverage entry, so its glyph is shown as -1. Used as an index, that
    // would read before the start of the name table, hence the plain question mark. The alternates
    // of that set are still listed.
    EXPECT_TRUE(hasLine(text, "            Substitute GlyphID -1 <?> by one of these 1 IDs:")) << text;
    EXPECT_TRUE(hasLine(text, "                      21 <GID21>")) << text;
}

TEST(LayoutParts, LigaturesRepeatTheirFirstComponentUnderEachLigatureOfTheSet)
{
    GlyphNames names({{4, "f"}, {5, "i"}, {6, "l"}, {30, "fi"}, {31, "fl"}});
    // The component count includes the covered glyph, which is not stored with the ligature: {30,
    // 2, 5} is glyph 4 followed by 5. The lister takes glyph 4 from the coverage again for the
    // second ligature.
    OneSubtable ligatures(false, 4, [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({1}).off(s + "s0", s);
        coverage1(a, s + "c", {4});
        a.label(s + "s0").w({2}).off(s + "l0", s + "s0").off(s + "l1", s + "s0");
        a.label(s + "l0").w({30, 2, 5});
        a.label(s + "l1").w({31, 2, 6});
    });
    const std::vector<std::string> expected = {
        " ",
        " ",
        "                List of the LigatureSubstitutionTable",
        "                -------------------------------------",
        "                Substitute ligature with GlyphID 30 <fi> by these 2 IDs:",
        "                   4 <f>",
        "                   5 <i> ",
        "                Substitute ligature with GlyphID 31 <fl> by these 2 IDs:",
        "                   4 <f>",
        "                   6 <l> ",
        " ",
        " ",
    };
    EXPECT_EQ(linesOf(ligatures.listing(dumpLigatureSubstSubTab)), expected);
}

TEST(LayoutParts, SingleSubstitutionsListTheDeltaOrEveryPair)
{
    GlyphNames names({{4, "a"}, {9, "a.sc"}});
    OneSubtable delta(false, 1, [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({uint16_t(-3)});
        coverage1(a, s + "c", {4});
    });
    // listing() wants a function returning uint16_t, so the lambda calls this lister for its
    // output alone and returns 0. Having no capture, it converts to the plain function pointer.
    const std::vector<std::string> lines = linesOf(delta.listing(
        [](const SubTableStruct *sub, FILE *f) -> uint16_t { return dumpSingleSubstSubTab(sub, f), 0; }));
    ASSERT_FALSE(lines.empty());
    // The delta is stored as 0xFFFD and must be shown as a signed number, not as 65533.
    EXPECT_EQ(lines.back(), "                Add to original GlyphID to get substitute GlyphID -3");
    OneSubtable list(false, 1, [](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).w({1, 9});
        coverage1(a, s + "c", {4});
    });
    const std::string text = list.listing(
        [](const SubTableStruct *sub, FILE *f) -> uint16_t { return dumpSingleSubstSubTab(sub, f), 0; });
    EXPECT_TRUE(hasLine(text, "                # 0: sub GID 4 <a> by GID 9 <a.sc>")) << text;
}

TEST(LayoutParts, ContextualFormat1IsRefusedWithItsLine)
{
    // The subtable is well formed and listing() expects it to decode. The refusal comes from the
    // lister, which shows neither the coverage nor the rule sets.
    OneSubtable context(true, 7, [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({0});
        coverage1(a, s + "c", {4});
    });
    const std::vector<std::string> expected = {
        "", "        Contextual Positioning Subtable", "        -------------------------------",
        "            Sorry, Contextual Positioning Subtable Format 1 not implemented yet."};
    EXPECT_EQ(linesOf(context.listing(dumpContextPosSubTab)), expected);
}

TEST(LayoutParts, ChainingSubstitutionFormat2ListsItsSetsAndRules)
{
    // The rule applies a second lookup: one naming its own lookup would be a cycle.
    const SubtableWriter single = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({1});
        coverage1(a, s + "c", {30});
    };
    // Two lookups are needed, so OneSubtable does not serve here. The chaining lookup stands at
    // index 0, where sub(0) finds it, and the single substitution at index 1, which is the
    // LookupListIndex expected below.
    LayoutDecoded chain(layoutTable({{6, 0, {chainContext2(1, 2)}}, {1, 0, {single}}}).bytes(), false);
    ASSERT_EQ(chain.rc, 0) << chain.printed;
    const std::string text = captured([&](FILE *f) { dumpChainContextSubstSubTab(&chain.sub(0), f); });
    // Only the presence of these lines is checked, neither their order nor what lies between them.
    for (const char *line : {"            Dump of the ChainContextSubstFormat2SubTab",
                             "            dump of BacktrackClassDef follows:", "            No BacktrackClassDef Table found.",
                             "                Dump of the ChainSubClassSetSubTable # 0",
                             "                        Dump of the ChainSubClassRuleSubTable # 0",
                             "                        InputGlyphCount 2", "                            Input[0] (GID) = 1",
                             "                            SubstLookupRecord[0] SequenceIndex 0 LookupListIndex 1",
                             "                    (End dump of the ChainSubClassSetSubTable # 0)",
                             "            (End dump of the ChainContextSubstFormat2SubTab)"})
        EXPECT_TRUE(hasLine(text, line)) << line << "\nin:\n" << text;
}

TEST(LayoutParts, FeatureParamsByTagWithTheirContinuationColumn)
{
    // One record type serves all the tags, and each tag shows its own fields. The empty braces set
    // the rest to zero, which is why fields not assigned here are expected as 0.
    FeatureParams size{};
    size.designSize = 100;
    size.subfamilyIdentifier = 1;
    size.subfamilyNameId = 256;
    size.rangeStart = 80;
    size.rangeEnd = 140;
    // Ten characters at eight to a line need two lines. The codes are padded to three digits, so
    // 0x41 gives 041 while 0x2019 keeps its four.
    uint32_t chars[10] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x2019, 0x1F600};
    FeatureParams cv{};
    cv.format = 0;
    cv.featUiLabelNameId = 256;
    cv.charCount = 10;
    cv.characters = chars;
    FeatureParams ss{};
    ss.uiNameId = 257;
    // Continuation lines start below the first field: an indent of 8, 15 characters for
    // "FeatureParams: " and 5 for the tag and a space make 28.
    const std::string col(28, ' ');
    struct Case {
        const char *tag;
        const FeatureParams *params;
        std::vector<std::string> lines;
    };
    // The tag alone chooses the layout. ss21 lies past the stylistic sets ss01 to ss20, so it is
    // refused just like liga.
    const Case cases[] = {
        {"size", &size,
         {"        FeatureParams: size design_size = 100", col + "subfamily_id = 1", col + "subfamily_name_id = 256",
          col + "min_size = 80", col + "max_size = 140", ""}},
        {"cv01", &cv,
         {"        FeatureParams: cv01 format = 0", col + "featUiLabelNameId = 256", col + "featUiTooltipTextNameId = 0",
          col + "sampleTextNameId = 0", col + "numNamedParameters = 0", col + "firstParamUiLabelNameId = 0",
          col + "charCount = 10", col + "list of characters with glyph variants (unicodes):",
          col + " 041 042 043 044 045 046 047 048", col + " 2019 1f600", ""}},
        {"ss03", &ss, {"        FeatureParams: ss03 Version = 0", col + "UINameID = 257", ""}},
        {"ss21", &ss, {"        FeatureParams: ss21 " + col + "dump not supported for this feature)", ""}},
        {"liga", &ss, {"        FeatureParams: liga " + col + "dump not supported for this feature)", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linesOf(captured([&](FILE *f) { dumpFeatureParams(SfntStringToTag(c.tag), c.params, 8, f); })),
                  c.lines)
            << c.tag;
    // A feature without parameters prints nothing, not even the line with its tag.
    EXPECT_EQ(captured([&](FILE *f) { dumpFeatureParams(SfntStringToTag("size"), nullptr, 8, f); }), "");
}

} // namespace

#include "ttdumpwrite.h"

namespace {

TEST(LayoutParts, CoverageWalksGiveWhatGetSingleCoverageValueGives)
{
    // Empty and reversed ranges count no glyphs; the walk goes forward,
    // back, past the end and forward again.
    RangeRecord ranges[] = {{10, 12, 0}, {20, 19, 3}, {5, 5, 3}, {30, 31, 4}};
    // The entries are 10, 11 and 12 at indices 0 to 2, none for the range 20 to 19, 5 at index 3,
    // and 30 and 31 at indices 4 and 5. Indices 6 and 9 in the order below therefore lie past the
    // end.
    CoverageFormat2 f2{4, ranges};
    CoverageTable two{2, &f2};
    uint16_t glyphs[] = {7, 3};
    CoverageFormat1 f1{2, glyphs};
    CoverageTable one{1, &f1};
    CoverageTable other{9, nullptr};
    const int32_t order[] = {0, 1, 2, 3, 4, 5, 6, 2, 9, 0, 5, -1, 3};
    for (const CoverageTable *c : {&two, &one, &other}) {
        // One walk serves the whole order of indices, so whatever position it keeps from one call
        // must not spoil the next, even after 9 or -1.
        CoverageWalk walk = ttCoverageWalk(c);
        for (int32_t index : order) {
            // 99 is in none of these coverages, so it would show if the reference call left its
            // output untouched. The notes printed to stdout must agree as well.
            int32_t expected = 99;
            testing::internal::CaptureStdout();
            GetSingleCoverageValue(c, index, &expected);
            const std::string expectedNote = testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            const int32_t got = ttCoverageGlyph(&walk, index);
            const std::string note = testing::internal::GetCapturedStdout();
            EXPECT_EQ(got, expected) << c->coverageFormat << " index " << index;
            EXPECT_EQ(note, expectedNote) << c->coverageFormat << " index " << index;
        }
    }
    CoverageWalk none = ttCoverageWalk(nullptr);
    EXPECT_EQ(ttCoverageGlyph(&none, 0), -1);
}

TEST(LayoutParts, OverlappingRangesListNoMoreGlyphsThanThereAreGlyphIds)
{
    // Two ranges of every glyph id count 131072 coverage entries.
    OneSubtable single(true, 1, [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({0x0004, 5});
        // Format 2 with two equal ranges, 0 to 0xFFFF. Each counts 65536 glyphs, so the total of
        // 131072 does not fit a 16-bit count.
        a.label(s + "c").w({2, 2, 0, 0xFFFF, 0, 0, 0xFFFF, 0});
    });
    GlyphNames names;
    const std::vector<std::string> lines = linesOf(single.listing(dumpSingleAdjPosSubTab));
    // Three heading lines, the count line, 65536 glyphs, the line that ends them and the note on
    // the rest, four lines up to the value and a closing one. The note counts what is left over:
    // 131072 - 65536 = 65536.
    ASSERT_EQ(lines.size(), 3 + 1 + 65536 + 2 + 4 + 1u);
    EXPECT_EQ(lines[3], "        For the following 131072 GlyphID(s):");
    EXPECT_EQ(lines[4 + 65535], "      65535 <GID65535>");
    EXPECT_EQ(lines[4 + 65536], "      ");
    EXPECT_EQ(lines[4 + 65537], "        (65536 further coverage entries not listed)");
    EXPECT_EQ(lines[lines.size() - 2], "        XADVANCE:   5");
}

} // namespace
