// Decoding of GSUB and GPOS tables: what the model holds for each edge of the
// formats, and that damaged tables give a status, never a fault.
#include "layoutfixture.h"
#include <gtest/gtest.h>

#include "layoutcoverage.h"
#include "layoutdecode.h"
#include "layoutrelease.h"
#include "zovalloc.h"

#include <string>
#include <vector>

namespace {

using Decoded = LayoutDecoded;

// With two constructor arguments extension lookups stay wrapped: a lookup of type 7 still reads as
// type 7 until LayoutResolveExtensionLookups is called. Tests that want them resolved at once pass
// true as a third argument instead of using this helper.
Decoded gsub(const std::vector<LookupSpec> &lookups, uint32_t version = 0x00010000)
{
    return Decoded(layoutTable(lookups, version).bytes(), false);
}

Decoded gpos(const std::vector<LookupSpec> &lookups, uint32_t version = 0x00010000)
{
    return Decoded(layoutTable(lookups, version).bytes(), true);
}

// The count starts at -1, so a call that writes nothing cannot be mistaken for a coverage of zero
// glyphs.
int glyphs(const CoverageTable *c)
{
    int32_t n = -1;
    GetNumberOfCoverageValues(c, &n);
    return n;
}

// ---- Subtable writers ----

SubtableWriter singleSubst(std::initializer_list<uint16_t> covered, uint16_t delta)
{
    // The array behind an initializer_list lives only as long as the caller's expression, while
    // the writer may run later, so the glyphs are copied into a vector that the lambda captures by
    // value.
    std::vector<uint16_t> g(covered);
    return [g, delta](LayoutAsm &a, const std::string &s) {
        // The string s is the label of the subtable's start, such as L1S0 for subtable 0 of lookup
        // 1. Labels built from it stay unique when one writer is used for several subtables, and
        // offsets name it as the place they count from.
        a.w({1}).off(s + "c", s).w({delta});
        a.label(s + "c").w({1, uint16_t(g.size())});
        for (uint16_t x : g)
            a.w({x});
    };
}

// The component count includes the first glyph, which comes from the coverage and is not stored
// again. With a count of 3, glyph 20 is covered and 21 and 22 are written. A count of 0 writes no
// component and makes a ligature the decoder must refuse.
SubtableWriter ligature(uint16_t componentCount)
{
    return [componentCount](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({1}).off(s + "s", s);
        coverage1(a, s + "c", {20});
        a.label(s + "s").w({1}).off(s + "g", s + "s");
        a.label(s + "g").w({99, componentCount});
        for (uint16_t i = 1; i < componentCount; ++i)
            a.w({uint16_t(20 + i)});
    };
}

// A subtable of the given format with nothing behind it.
SubtableWriter formatOnly(uint16_t format)
{
    // Three zero words follow the format, so offsets and counts there read as absent or empty. The
    // subtable is 8 bytes long, and the expected offsets in
    // UnknownLookupTypeKeepsItsSubtableOffsets depend on that size.
    return [format](LayoutAsm &a, const std::string &) { a.w({format, 0, 0, 0}); };
}

// The offset to the wrapped subtable takes 4 bytes and counts from the extension's own start. The
// inner writer gets the label s + "x", so its offsets count from the inner subtable; nesting this
// writer gives "xx" and still no label clashes.
SubtableWriter extension(uint16_t type, SubtableWriter inner)
{
    return [type, inner](LayoutAsm &a, const std::string &s) {
        a.w({1, type}).off(s + "x", s, 4);
        a.label(s + "x");
        inner(a, s + "x");
    };
}

// The number of values and the number of covered glyphs are separate arguments so that a test can
// make them disagree. Format 1 ignores valueCount and stores one record for all covered glyphs.
SubtableWriter singlePos(uint16_t format, uint16_t valueFormat, uint16_t valueCount, uint16_t coverageGlyphs)
{
    return [=](LayoutAsm &a, const std::string &s) {
        a.w({format}).off(s + "c", s).w({valueFormat});
        if (format == 2)
            a.w({valueCount});
        // Each bit set in the low byte of the value format stands for one stored word. 0x0105 has
        // bits 0x0001 and 0x0004 there, so its records hold two words, and the bit 0x0100 adds
        // none.
        const int fields = __builtin_popcount(valueFormat & 0xFF);
        for (int i = 0; i < (format == 2 ? valueCount : 1) * fields; ++i)
            a.w({uint16_t(100 + i)});
        a.label(s + "c").w({1, coverageGlyphs});
        for (uint16_t i = 0; i < coverageGlyphs; ++i)
            a.w({uint16_t(40 + i)});
    };
}

// Pair adjustment format 2 of count1 x count2 classes, both value formats 0:
// records that take no bytes at all.
SubtableWriter emptyPairClasses(uint16_t count1, uint16_t count2)
{
    return [=](LayoutAsm &a, const std::string &s) {
        // Both class definitions point at the same label, so one small table serves as first and
        // second. The class records would follow the two counts but take no space: 255 x 255
        // classes ask the decoder for 65025 records out of a few bytes.
        a.w({2}).off(s + "c", s).w({0, 0}).off(s + "d", s).off(s + "d", s).w({count1, count2});
        coverage1(a, s + "c", {7});
        // Class definition format 2 with no ranges, which puts each glyph in class 0.
        a.label(s + "d").w({2, 0});
    };
}

// Reverse chaining substitution laid out as the encoder writes it: the
// header with its substitutes, then the input, backtrack and lookahead
// coverages.
SubtableWriter reverseChain()
{
    return [](LayoutAsm &a, const std::string &s) {
        // The substitutes pair up with the covered glyphs by position, 10 with 60 and 11 with 61,
        // so their count has to follow the size of the input coverage.
        a.w({1}).off(s + "c", s).w({2}).off(s + "b0", s).off(s + "b1", s).w({1}).off(s + "l0", s).w({2, 60, 61});
        coverage1(a, s + "c", {10, 11});
        coverage1(a, s + "b0", {20});
        coverage1(a, s + "b1", {21, 22});
        coverage1(a, s + "l0", {30});
    };
}

// GSUB and GPOS number their lookup types differently (7 is an extension in one and a context
// lookup in the other), so a table must be released by the function of its own kind.
void freeTable(LayoutTable **t, bool isGpos)
{
    if (isGpos)
        freeGposTable(t);
    else
        freeGsubTable(t);
}

} // namespace

// What the model holds for the edges of the formats (no damage in any).
TEST(LayoutDecode, ScriptsFeaturesAndLookupsAsStored)
{
    // Lookup flag 0x0010 announces a mark filtering set, a word stored behind the subtable
    // offsets. Only the second lookup sets it, with the value 7.
    Decoded d = gsub({{1, 0x0000, {singleSubst({10, 11}, 5)}}, {1, 0x0010, {singleSubst({12}, 1)}, 7}});
    ASSERT_EQ(d.rc, 0);
    const ScriptRecord &script = d.table->scriptList.scriptRecords[0];
    EXPECT_EQ(script.scriptTag, layoutTag("latn"));
    // 0xFFFF is the stored value for a language system without a required feature, and the model
    // passes it on unchanged.
    EXPECT_EQ(script.script.defaultLangSys.requiredFeatureIndex, 0xFFFF);
    EXPECT_EQ(script.script.defaultLangSys.featureIndexCount, 1);
    EXPECT_EQ(d.table->featureList.featureRecords[0].lookupListIndices[0], 0);
    // The words behind the first lookup's subtable offsets are the second
    // lookup's header, not a filtering set.
    EXPECT_EQ(d.lookup(0).markFilteringSet, 0);
    EXPECT_EQ(d.lookup(1).markFilteringSet, 7);
    const auto *s = d.record<SingleSubstFormat1Subtable>(0);
    EXPECT_EQ(s->deltaGlyphId, 5);
    EXPECT_EQ(glyphs(&s->coverage), 2);
    EXPECT_EQ(d.printed, "");
}

TEST(LayoutDecode, FeatureParametersFollowTheTag)
{
    // The tag decides how the parameter bytes are read. "cv05" and "cv7 " are read as character
    // variants and "ss03" as a stylistic set, while "cv00" and "ss21" lie outside the numbered
    // ranges cv01 to cv99 and ss01 to ss20, so their fields stay zero although parameter bytes are
    // present.
    const struct {
        const char *tag;
        bool withParams;
        uint16_t format, version, uiNameId, designSize, charCount;
    } cases[] = {
        {"size", false, 0, 0, 0, 0, 0},  {"size", true, 0, 0, 0, 100, 0}, {"cv05", true, 3, 0, 0, 0, 2},
        {"cv7 ", true, 3, 0, 0, 0, 2},   {"cv00", true, 0, 0, 0, 0, 0},    {"ss03", false, 0, 0, 0, 0, 0},
        {"ss03", true, 0, 3, 256, 0, 0}, {"ss21", true, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.withParams ? " with" : " without"));
        LayoutAsm a;
        a.label("T").l(0x00010000).off("", "T").off("FL", "T").off("", "T");
        // layoutTag takes an array of five characters, a size that c.tag lost when it became a
        // pointer. The cast restores it, so each tag in the list has to be four characters and the
        // terminator; a shorter one such as cv7 is filled up with a space.
        a.label("FL").w({1}).l(layoutTag(*reinterpret_cast<const char(*)[5]>(c.tag))).off("F", "FL");
        a.label("F").off(c.withParams ? "P" : "", "F").w({0});
        // Read as size: 100 3 256 0 0; as a stylistic set: 3 256; as a
        // character variant: format 3 ... charCount 2 and two characters.
        a.label("P");
        if (std::string(c.tag).rfind("cv", 0) == 0)
            a.w({3, 1, 2, 3, 4, 5, 2, 0x0001, 0x2345, 0x6789});
        else if (std::string(c.tag) == "size")
            a.w({100, 3, 256, 0, 0});
        else
            a.w({3, 256});
        Decoded d(a.bytes(), true);
        ASSERT_EQ(d.rc, 0);
        const FeatureParams &p = d.table->featureList.featureRecords[0].featureParams;
        EXPECT_EQ(p.format, c.format);
        EXPECT_EQ(p.version, c.version);
        EXPECT_EQ(p.uiNameId, c.uiNameId);
        EXPECT_EQ(p.designSize, c.designSize);
        EXPECT_EQ(p.charCount, c.charCount);
        if (c.charCount) {
            // Characters are 24-bit numbers packed without padding: the words 0001 2345 6789 split
            // into 000123 and 456789.
            EXPECT_EQ(p.characters[0], 0x000123u);
            EXPECT_EQ(p.characters[1], 0x456789u);
        }
    }
}

TEST(LayoutDecode, ScriptWithoutDefaultLanguageSystem)
{
    LayoutAsm a;
    a.label("T").l(0x00010000).off("SL", "T").off("", "T").off("", "T");
    a.label("SL").w({1}).l(layoutTag("arab")).off("S", "SL");
    // The first word is the offset of the default language system, zero here, and the second says
    // that one language record follows.
    a.label("S").w({0, 1}).l(layoutTag("URD ")).off("U", "S");
    // The words are a reserved 0, required feature 2, a count of 2 and the feature indices 4 and
    // 5.
    a.label("U").w({0, 2, 2, 4, 5});
    Decoded d(a.bytes(), false);
    ASSERT_EQ(d.rc, 0);
    const ScriptTable &s = d.table->scriptList.scriptRecords[0].script;
    EXPECT_EQ(s.defaultLangSysOffset, 0);
    EXPECT_EQ(s.defaultLangSys.featureIndexCount, 0);
    EXPECT_EQ(s.defaultLangSys.featureIndices, nullptr);
    ASSERT_EQ(s.langSysCount, 1);
    EXPECT_EQ(s.langSysRecords[0].langSys.requiredFeatureIndex, 2);
    EXPECT_EQ(s.langSysRecords[0].langSys.featureIndices[1], 5);
}

// Formats the model keeps no record of, per table and lookup type: what is
// printed, and that the table still decodes; the context formats kept as
// their bytes beside them.
TEST(LayoutDecode, FormatsWithoutRecord)
{
    // The record column tells whether the subtable pointer is set. An empty text is no sign of a
    // kept record: cursive format 2 prints nothing and still has none.
    const struct {
        const char *name;
        bool gpos;
        uint16_t type, format;
        bool record;
        const char *printed;
    } cases[] = {
        {"GSUB context 3", false, 5, 3, true, ""},
        {"GSUB context 1", false, 5, 1, true, ""},
        {"GSUB chain 1", false, 6, 1, true, ""},
        {"GSUB chain 4", false, 6, 4, false, "Error: unknown CHAINING_CONTEXT_SUBSTITUTION Format 4\n"},
        {"GSUB ligature 2", false, 4, 2, false,
         "Error: pSubTableStruct->SubstFormat == 1 expected !\nunknown format identifier for ligature subst subtable ! "
         "2\n"},
        {"GPOS context 1", true, 7, 1, true, ""},
        {"GPOS context 3", true, 7, 3, true, ""},
        {"GPOS context 4", true, 7, 4, false,
         "<fillContextualPositioningSubtable> Unsupported SubstFormat 4, 2 was expected.\n"},
        {"GPOS single 3", true, 1, 3, false,
         "Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected !\nunknown format identifier for single "
         "positioning subtable ! 3\n"},
        {"GPOS cursive 2", true, 3, 2, false, ""},
        {"GSUB reverse chain 2", false, 8, 2, false,
         "Error: unknown REVERSE_CHAINING_CONTEXT_SINGLE_SUBSTITUTION Format 2\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d(layoutTable({{c.type, 0, {formatOnly(c.format)}}}).bytes(), c.gpos);
        ASSERT_EQ(d.rc, 0);
        // The format number is stored even where no record is made, so a subtable that was left
        // out can still be told from one that was never looked at, whose format stays 0.
        EXPECT_EQ(d.sub(0).SubstFormat, c.format);
        EXPECT_EQ(d.sub(0).subtable != nullptr, c.record);
        EXPECT_EQ(d.printed, c.printed);
    }
}

TEST(LayoutDecode, UnknownLookupTypeKeepsItsSubtableOffsets)
{
    Decoded d = gpos({{10, 0, {formatOnly(1), formatOnly(1), formatOnly(2)}}});
    ASSERT_EQ(d.rc, 0);
    ASSERT_EQ(d.lookup(0).subTableCount, 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(d.sub(0, j).subtable, nullptr);
        EXPECT_EQ(d.sub(0, j).SubstFormat, 0);
        // The offsets count from the lookup: 6 bytes of header and three 2-byte offsets put the
        // first subtable at 12, and each one is 8 bytes long, giving 12, 20 and 28.
        EXPECT_EQ(d.sub(0, j).subtableOffset, 12 + 8 * j);
    }
    // The message comes once for each subtable, not once for the lookup.
    std::string three;
    for (int i = 0; i < 3; ++i)
        three += "<fillLookupTableGpos> unknown Lookup Type: 10 !\n";
    EXPECT_EQ(d.printed, three);
}

TEST(LayoutDecode, ValueRecordsFollowTheirFormat)
{
    // In format 2 the entries follow the stored value count, but one beyond the coverage has no
    // glyph to serve and is null: 4 values for 3 glyphs give three records and a null.
    const struct {
        const char *name;
        uint16_t format, valueFormat, valueCount, coverage;
        std::vector<int> sizes; // fields of each entry, -1 for a null entry
    } cases[] = {
        {"format 1, value format 0", 1, 0, 0, 3, {0}},
        {"format 1, bit 0x0100 ignored", 1, 0x0105, 0, 3, {2}},
        {"format 2, as many as the coverage", 2, 0x0004, 3, 3, {1, 1, 1}},
        {"format 2, one more than the coverage", 2, 0x0004, 4, 3, {1, 1, 1, -1}},
        // Fewer values than covered glyphs: only those stored are read.
        {"format 2, one less than the coverage", 2, 0x0004, 2, 3, {1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = gpos({{1, 0, {singlePos(c.format, c.valueFormat, c.valueCount, c.coverage)}}});
        ASSERT_EQ(d.rc, 0);
        const auto *s = d.record<SinglePosSubtable>(0);
        // For format 1 the count stays 0 although entry 0 holds the shared record, so code that
        // walks the records cannot rely on the count alone.
        EXPECT_EQ(s->valueCount, c.format == 2 ? c.valueCount : 0);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            if (c.sizes[i] < 0) {
                EXPECT_EQ(s->valueRecords[i], nullptr);
                continue;
            }
            // A value format of 0 still gives a record, one with no fields, as the first case
            // shows.
            ASSERT_NE(s->valueRecords[i], nullptr);
            // The writer numbers its words from 100 on across all records, so entry i starts at
            // 100 + i * fields. The third entry of a one-field format must hold 102, which shows
            // that records are neither skipped nor read twice.
            for (int k = 0; k < c.sizes[i]; ++k)
                EXPECT_EQ(s->valueRecords[i][k], 100 + int(i) * c.sizes[i] + k);
        }
    }
}

TEST(LayoutDecode, PairAdjustmentEdges)
{
    // An empty coverage is read like any other: value formats and sets as stored.
    Decoded empty = gpos({{2, 0, {[](LayoutAsm &a, const std::string &s) {
                               // Both value formats are 4, and one pair set is announced although
                               // the coverage holds no glyph, so the set count must come from the
                               // subtable and not from the coverage.
                               a.w({1}).off(s + "c", s).w({4, 4, 1}).off(s + "p", s);
                               a.label(s + "c").w({1, 0});
                               a.label(s + "p").w({0});
                           }}}});
    ASSERT_EQ(empty.rc, 0);
    const auto *p1 = empty.record<PairPosFormat1Subtable>(0);
    EXPECT_NE(p1->coverage, nullptr);
    EXPECT_EQ(p1->valueFormat1, 4);
    EXPECT_EQ(p1->pairSetCount, 1);
    ASSERT_NE(p1->pairSets, nullptr);
    EXPECT_EQ(p1->pairSets[0].pairValueCount, 0);

    // Class records under value format 0 hold null pointers.
    Decoded classes = gpos({{2, 0, {emptyPairClasses(2, 3)}}});
    ASSERT_EQ(classes.rc, 0);
    const auto *p2 = classes.record<PairPosFormat2Subtable>(0);
    ASSERT_EQ(p2->class1Count, 2);
    // Indices 1 and 2 are the last of 2 x 3 classes, so the full grid of records exists even
    // though none has a value.
    EXPECT_EQ(p2->class1Records[1][2].value1, nullptr);
    EXPECT_EQ(p2->classDef1Format, 2);
    EXPECT_EQ(p2->classDef2->format, 2);
}

TEST(LayoutDecode, AnchorsAndDevicesOfMarkToBase)
{
    Decoded d = gpos({{4, 0, {[](LayoutAsm &a, const std::string &s) {
                          // After the two coverages comes the number of mark classes, 2. It sets
                          // how many anchor offsets each base record holds, which is why the base
                          // array below writes two offsets for its single base.
                          a.w({1}).off(s + "m", s).off(s + "b", s).w({2}).off(s + "ma", s).off(s + "ba", s);
                          coverage1(a, s + "m", {50});
                          coverage1(a, s + "b", {60});
                          // One base: class 0 anchored, class 1 without anchor.
                          a.label(s + "ba").w({1}).off(s + "a0", s + "ba").off("", s + "ba");
                          a.label(s + "a0").w({3, 10, 20}).off(s + "dx", s + "a0").off("", s + "a0");
                          // Sizes 11 to 14 are four deltas of 2 bits each in format 1, 8 bits in
                          // all, so one word holds them.
                          a.label(s + "dx").w({11, 14, 1, 0x1234});
                          a.label(s + "ma").w({1, 1}).off(s + "a1", s + "ma");
                          // An anchor of format 2 ends with a contour point, 9, which is checked
                          // at the end of the test.
                          a.label(s + "a1").w({2, 5, 6, 9});
                      }}}});
    ASSERT_EQ(d.rc, 0);
    const auto *m = d.record<MarkBasePosSubtable>(0);
    ASSERT_EQ(m->baseArray.BaseCount, 1);
    const BaseAnchorRecord *base = m->baseArray.baseRecords[0];
    EXPECT_EQ(base[0].anchor.anchorFormat, 3);
    EXPECT_EQ(base[0].anchor.xCoordinate, 10);
    ASSERT_NE(base[0].anchor.xDevice, nullptr);
    EXPECT_EQ(base[0].anchor.xDevice->startSize, 11);
    EXPECT_EQ(base[0].anchor.xDevice->deltaValues[0], 0x1234);
    // A format 3 anchor gets a device record for both axes even if the table gives only one. A
    // missing device therefore shows as null deltaValues, while an anchor that is absent
    // altogether has null device pointers.
    ASSERT_NE(base[0].anchor.yDevice, nullptr);
    EXPECT_EQ(base[0].anchor.yDevice->deltaValues, nullptr);
    EXPECT_EQ(base[1].anchorOffset, 0);
    EXPECT_EQ(base[1].anchor.anchorFormat, 0);
    EXPECT_EQ(base[1].anchor.xDevice, nullptr);
    EXPECT_EQ(m->markArray.markRecords[0].markClass, 1);
    EXPECT_EQ(m->markArray.markRecords[0].markAnchor.anchorPoint, 9);
}

TEST(LayoutDecode, ExtensionLookupsResolveToWhatTheyWrap)
{
    Decoded d = gsub({{7, 0, {extension(4, ligature(3)), extension(4, ligature(2))}}});
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.lookup(0).lookupType, 7);
    EXPECT_EQ(d.record<ExtensionSubtable>(0)->extensionLookupType, 4);
    // The second argument is the lookup type that counts as an extension, 7 in GSUB and 9 in GPOS.
    // The list is changed in place: the lookup takes the wrapped type, and its subtables become
    // the wrapped ones.
    ASSERT_EQ(LayoutResolveExtensionLookups(&d.table->lookupList, 7), 0);
    EXPECT_EQ(d.lookup(0).lookupType, 4);
    EXPECT_EQ(d.sub(0, 1).SubstFormat, 1);
    const auto *lig = d.record<LigatureSubstSubtable>(0, 1);
    EXPECT_EQ(lig->ligatureSets[0].ligatures[0].componentCount, 2);
    // The first component is the covered glyph 20, so the stored ids begin with 21.
    EXPECT_EQ(lig->ligatureSets[0].ligatures[0].componentGlyphIds[0], 21);
}

// Backtrack coverages stay in stored order (the nearest glyph first); the
// table reads back as it was written, directly and inside an extension.
TEST(LayoutDecode, ReverseChainingHoldsItsContextAndSubstitutes)
{
    const Bytes bytes = layoutTable({{8, 0, {reverseChain()}}}).bytes();
    for (const Bytes &table : {bytes, layoutTable({{7, 0, {extension(8, reverseChain())}}}).bytes()}) {
        // The third argument resolves extensions while decoding, so the plain and the wrapped
        // table must give the same model, lookup type 8 in both.
        Decoded d(table, false, true);
        ASSERT_EQ(d.rc, 0) << d.printed;
        EXPECT_EQ(d.printed, "");
        ASSERT_EQ(d.lookup(0).lookupType, 8);
        const auto *r = d.record<ReverseChainSingleSubstSubtable>(0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(glyphs(r->coverage), 2);
        ASSERT_EQ(r->backtrackGlyphCount, 2);
        EXPECT_EQ(glyphs(&r->backtrackCoverages[0]), 1);
        EXPECT_EQ(glyphs(&r->backtrackCoverages[1]), 2);
        ASSERT_EQ(r->lookaheadGlyphCount, 1);
        EXPECT_EQ(glyphs(&r->lookaheadCoverages[0]), 1);
        ASSERT_EQ(r->glyphCount, 2);
        EXPECT_EQ(r->substituteGlyphIds[0], 60);
        EXPECT_EQ(r->substituteGlyphIds[1], 61);
        // The status starts as non-zero, so the check for 0 below proves that encode has set it.
        SfntStatus rc = 1;
        // The whole result is compared, without cutting off padding. Encoded tables are padded, so
        // this holds only while the fixture's own length needs none; keep that in mind when
        // changing the glyphs in reverseChain.
        EXPECT_EQ(d.encode(0, &rc), bytes);
        EXPECT_EQ(rc, 0);
        // The argument 1 writes the lookup inside an extension. Reading that back resolved and
        // encoding it plainly must lead to the first bytes again.
        Decoded again(d.encode(1, &rc), false, true);
        ASSERT_EQ(again.rc, 0);
        EXPECT_EQ(again.encode(0, &rc), bytes);
    }
}

// A model that still mixes wrapped types (built by hand: the decoders
// refuse such tables) is left as it is.
TEST(LayoutDecode, ResolvingMixedExtensionsIsRefused)
{
    Decoded a = gsub({{7, 0, {extension(4, ligature(2))}}});
    Decoded b = gsub({{7, 0, {extension(1, singleSubst({3}, 1))}}});
    ASSERT_EQ(a.rc | b.rc, 0);
    LookupTable &lookup = a.table->lookupList.lookups[0];
    // These are shallow copies: the records behind them still belong to the two decoded tables,
    // and the array itself lives on the stack.
    SubTableStruct both[2] = {lookup.subTables[0], b.table->lookupList.lookups[0].subTables[0]};
    SubTableStruct *own = lookup.subTables;
    lookup.subTables = both;
    lookup.subTableCount = 2;
    // The checks from here to the restored pointer are EXPECT and not ASSERT, because a return at
    // this point would leave the stack array in the model when it is released.
    EXPECT_EQ(LayoutResolveExtensionLookups(&a.table->lookupList, 7), SFNT_INVALID);
    EXPECT_EQ(lookup.lookupType, 7);
    // The model gets its own array and count back before it goes out of scope. Otherwise its
    // release would reach the stack array and the extension that the other table also releases.
    lookup.subTables = own;
    lookup.subTableCount = 1;
    EXPECT_EQ(LayoutResolveExtensionLookups(nullptr, 7), 0);
}

// The refusal comes with a message that names the wrapped type. The nested GSUB extension in
// DamagedTablesAreRefused is checked for its status alone.
TEST(LayoutDecode, GposExtensionOfAnExtensionIsNamed)
{
    Decoded d = gpos({{9, 0, {extension(9, singlePos(1, 1, 0, 1))}}});
    EXPECT_EQ(d.rc, SFNT_INVALID);
    EXPECT_EQ(d.printed, "<fillPosTableExtension> unknown Lookup Type: 9 !\n");
}

// An extension lookup that is never resolved is released through the types
// its subtables wrap (LeakSanitizer checks the rest).
TEST(LayoutDecode, UnresolvedExtensionsAreReleasedByTheirWrappedType)
{
    // The two wrapped subtables differ in format, 2 and 1, so the release has to look at each
    // one's own format as well as at the wrapped type.
    Decoded d = gpos({{9, 0, {extension(1, singlePos(2, 0x0005, 2, 2)), extension(1, singlePos(1, 1, 0, 1))}}});
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(static_cast<const ExtensionSubtable *>(d.sub(0, 0).subtable)->subtable->SubstFormat, 2);
}

TEST(LayoutDecode, FeatureVariationsAreKeptAsBytes)
{
    // Version 0x00010001 makes the fixture add feature variations, labelled FV, at the end of the
    // table. The kept length is therefore compared with the distance from that label to the last
    // byte.
    const LayoutAsm a = layoutTable({{1, 0, {singleSubst({10}, 1)}}}, 0x00010001);
    const Bytes bytes = a.bytes();
    Decoded d(bytes, false);
    ASSERT_EQ(d.rc, 0);
    // The field has three states in this test: 0 when the table has no variations, 1 when their
    // bytes are kept, and 2 when they are present but could not be kept.
    EXPECT_EQ(d.table->featureVariationsKept, 1);
    EXPECT_EQ(d.table->featureVariationsOffset, a.at.at("FV"));
    ASSERT_EQ(d.table->featureVariationsLength, bytes.size() - a.at.at("FV"));
    EXPECT_TRUE(std::equal(bytes.begin() + a.at.at("FV"), bytes.end(), d.table->featureVariations));

    // A condition of a format whose size is not known here: the rest of the
    // table decodes and the variations are marked as not kept.
    Bytes unknown = bytes;
    put16(unknown, a.at.at("FVC0"), 2);
    Decoded notKept(unknown, false);
    ASSERT_EQ(notKept.rc, 0);
    EXPECT_EQ(notKept.table->featureVariationsKept, 2);
    EXPECT_EQ(notKept.table->featureVariations, nullptr);

    Decoded plain = gsub({{1, 0, {singleSubst({10}, 1)}}});
    EXPECT_EQ(plain.table->featureVariationsKept, 0);
    EXPECT_EQ(plain.table->featureVariations, nullptr);
}

// Tables that are refused as a whole: the status, and no table.
TEST(LayoutDecode, DamagedTablesAreRefused)
{
    // The first argument of chainContext2 is the lookup that its record applies. In the pair of
    // lookups 0 applies 1 and 1 applies 0, and in the extension case lookup 0 reaches itself
    // through the subtable it wraps.
    const struct {
        const char *name;
        bool gpos;
        std::vector<LookupSpec> lookups;
    } cases[] = {
        {"ligature of no components", false, {{4, 0, {ligature(0)}}}},
        {"context rule of no input glyphs", false, {{6, 0, {chainContext2(0, 0)}}}},
        {"lookup calling itself", false, {{6, 0, {chainContext2(0)}}}},
        {"two lookups calling each other", false, {{6, 0, {chainContext2(1)}}, {6, 0, {chainContext2(0)}}}},
        {"cycle through an extension", true, {{9, 0, {extension(8, chainContext2(0))}}}},
        {"extension of mixed types", false, {{7, 0, {extension(4, ligature(2)), extension(1, singleSubst({3}, 1))}}}},
        {"extension inside an extension", false, {{7, 0, {extension(7, extension(4, ligature(2)))}}}},
        {"shared subtables beyond the budget", true,
         {{2, 0, std::vector<SubtableWriter>(40, emptyPairClasses(255, 255))}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = layoutTable(c.lookups).bytes();
        // The row is picked out by its name, so renaming it in the list also means changing it
        // here; without the patch below the subtables would not be shared.
        if (std::string(c.name) == "shared subtables beyond the budget") {
            // Every subtable offset of the lookup names the first subtable.
            const size_t lookup = be16(bytes, be16(bytes, 8) + 2) + be16(bytes, 8);
            // The word at byte 8 of the table leads to the lookup list, and the word behind the
            // list's count leads to lookup 0, whose subtable offsets start at byte 6. Sharing one
            // subtable 40 times asks for 40 x 65025 = 2601000 records while the table hardly
            // grows.
            for (size_t j = 1; j < 40; ++j)
                put16(bytes, lookup + 6 + 2 * j, be16(bytes, lookup + 6));
        }
        Decoded d(bytes, c.gpos);
        EXPECT_EQ(d.rc, SFNT_INVALID);
        EXPECT_EQ(d.table, nullptr);
    }
}

TEST(LayoutDecode, AcyclicLookupCallsAndStrayIndicesAreKept)
{
    // Lookup 0 applies 1 and 1 applies 2, a chain that ends in a plain substitution. Lookup 3
    // names number 500, which is not in the list: such an index leads nowhere, so it closes no
    // cycle and does not refuse the table.
    Decoded d = gsub({{6, 0, {chainContext2(1)}}, {6, 0, {chainContext2(2)}}, {1, 0, {singleSubst({30}, 1)}},
                      {6, 0, {chainContext2(500)}}});
    EXPECT_EQ(d.rc, 0);
    // A budget that holds one subtable's records holds them once.
    Decoded one = gpos({{2, 0, {emptyPairClasses(255, 255)}}});
    // These 65025 records pass when they are referenced once, which shows that the refusal of the
    // 40 shared references comes from their sum and not from the size of one subtable.
    EXPECT_EQ(one.rc, 0);
}

// A zero offset where the format needs a table reads as an absent table,
// never as the table's own start.
TEST(LayoutDecode, ZeroOffsetsOfRequiredTablesAreAbsent)
{
    // Each lookup leaves out a different kind of required table: the coverage of a single
    // substitution, the coverage and the set of an alternate substitution, and the 4-byte offset
    // of an extension.
    Decoded d = gsub({{1, 0, {[](LayoutAsm &a, const std::string &) { a.w({1, 0, 3}); }}},
                      {3, 0, {[](LayoutAsm &a, const std::string &s) { a.w({1, 0, 1}).off("", s); }}},
                      {7, 0, {[](LayoutAsm &a, const std::string &) { a.w({1, 4}).l(0); }}}});
    ASSERT_EQ(d.rc, 0);
    // This coverage is embedded in the record and cannot be null, so format 0 marks it as absent.
    // The alternate substitution holds its coverage by pointer, and there null does.
    EXPECT_EQ(d.record<SingleSubstFormat1Subtable>(0)->coverage.coverageFormat, 0);
    const auto *alt = d.record<AlternateSubstSubtable>(1);
    EXPECT_EQ(alt->coverage, nullptr);
    EXPECT_EQ(alt->alternateSets[0].alternateGlyphIds, nullptr);
    // The extension still gets its inner subtable entry; only the record inside that entry is
    // missing, so both levels have to be tested when walking it.
    EXPECT_EQ(d.record<ExtensionSubtable>(2)->subtable->subtable, nullptr);

    LayoutAsm lists;
    lists.label("T").l(0x00010000).off("", "T").off("", "T").off("L", "T");
    // Two lookups are announced and the first has offset 0. It stays in the list as an empty entry
    // of type 0, so the second keeps its index 1.
    lists.label("L").w({2, 0}).off("L1", "L");
    lists.label("L1").w({1, 0, 1, 0});
    Decoded l(lists.bytes(), false);
    ASSERT_EQ(l.rc, 0);
    EXPECT_EQ(l.table->scriptList.scriptCount, 0);
    EXPECT_EQ(l.lookup(0).lookupType, 0);
    EXPECT_EQ(l.lookup(1).subTables[0].subtable, nullptr);
}

// Device words of value records become numbers of the subtable's device
// tables, each place read once: two pair sets (whose offsets count from the
// set) naming one table share it, another set names its own, and a word
// leading past the table names none.
TEST(LayoutDecode, ValueRecordDevicesAreReadOncePerPlace)
{
    Decoded d = gpos({{2, 0, {[](LayoutAsm &a, const std::string &s) {
                           // Value format 0x0044 stores two words for each first glyph, the
                           // horizontal advance and the offset of its device table. The second
                           // glyph has format 0 and stores nothing.
                           a.w({1}).off(s + "c", s).w({0x0044, 0, 3}).off(s + "p", s).off(s + "q", s).off(s + "r", s);
                           coverage1(a, s + "c", {5, 6, 7});
                           a.label(s + "p").w({1, 20, uint16_t(-40)}).off(s + "v", s + "p");
                           a.label(s + "q").w({1, 21, uint16_t(-60)}).off(s + "v", s + "q");
                           // The second pair's device offset, 0xFFF0, lies far beyond the table.
                           // It is dropped for that one value and does not refuse the subtable.
                           a.label(s + "r").w({2, 22, 5}).off(s + "d", s + "r").w({23, 6, 0xFFF0});
                           // With 0x8000 as its format this is a variation index: the first two
                           // words are indices, not sizes, and no delta words follow.
                           a.label(s + "v").w({0, 3, 0x8000});
                           a.label(s + "d").w({11, 12, 1, 0x4000});
                       }}}});
    ASSERT_EQ(d.rc, 0);
    const auto *p = d.record<PairPosFormat1Subtable>(0);
    ASSERT_EQ(p->devices.count, 2);
    EXPECT_EQ(p->devices.devices[0].deltaFormat, 0x8000);
    EXPECT_EQ(p->devices.devices[0].endSize, 3);
    EXPECT_EQ(p->devices.devices[1].startSize, 11);
    ASSERT_NE(p->devices.devices[1].deltaValues, nullptr);
    EXPECT_EQ(p->devices.devices[1].deltaValues[0], 0x4000);
    // The second value word no longer holds an offset after decoding but a number counted from 1,
    // where 0 means no device. Number 1 stands for devices[0] and number 2 for devices[1].
    const auto word = [p](int set, int pair) { return p->pairSets[set].pairValueRecords[pair].value1->values[1]; };
    EXPECT_EQ(word(0, 0), 1);
    EXPECT_EQ(word(1, 0), 1);
    EXPECT_EQ(word(2, 0), 2);
    EXPECT_EQ(word(2, 1), 0);
}

TEST(LayoutDecode, DeviceTablesEndingBelowTheirStartAreRefused)
{
    // The number of words follows from the sizes and the format. Sizes 11 to 14 are four deltas: 2
    // bits each in format 1 fill one word, 8 bits each in format 3 fill two.
    const struct {
        std::vector<uint16_t> words;
        SfntStatus rc;
        int count; // words kept
    } cases[] = {
        {{11, 14, 1, 0xAAAA}, 0, 1},
        {{11, 14, 3, 0x0102, 0x0304}, 0, 2},
        {{14, 11, 1, 0xAAAA}, SFNT_INVALID, 0},
        {{14, 11, 0x8000}, 0, 0}, // a variation index: outer 14, inner 11, no words
    };
    for (const auto &c : cases) {
        Bytes b;
        for (uint16_t w : c.words) {
            b.push_back(uint8_t(w >> 8));
            b.push_back(uint8_t(w));
        }
        DeviceTable device{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(ExtIntDeviceTable(b.data(), b.size(), &device), c.rc);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(device.deltaValues != nullptr, c.count > 0);
        if (c.count == 2)
            EXPECT_EQ(device.deltaValues[1], 0x0304);
        // The release also runs after a refusal, so the decoder has to leave the structure in a
        // state that can be released.
        freeDeviceTable(&device);
    }
    // Inside an anchor the backwards table refuses the GPOS; the variation
    // index does not.
    for (uint16_t format : {1, 0x8000}) {
        Decoded d = gpos({{3, 0, {[format](LayoutAsm &a, const std::string &s) {
                              a.w({1}).off(s + "c", s).w({1}).off(s + "a", s).off("", s);
                              coverage1(a, s + "c", {5});
                              a.label(s + "a").w({3, 0, 0}).off(s + "d", s + "a").off("", s + "a");
                              // A word follows the format in both cases, so the table does not end
                              // right behind the header, and the two runs differ only in the
                              // format word: 1 makes 14 and 11 a backwards size range, 0x8000
                              // makes them indices.
                              a.label(s + "d").w({14, 11, format, 0});
                          }}}});
        EXPECT_EQ(d.rc, format == 1 ? SFNT_INVALID : 0) << format;
    }
}

// A fixture of most subtable kinds; every truncation, every word set to
// 0xFFFF or 0 and every allocation failure gives a status or a table, never a
// fault, and a table only where the status is 0.
std::vector<std::pair<Bytes, bool>> damageFixtures()
{
    SubtableWriter markLig = [](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "m", s).off(s + "l", s).w({1}).off(s + "ma", s).off(s + "la", s);
        coverage1(a, s + "m", {50});
        coverage1(a, s + "l", {70});
        a.label(s + "la").w({1}).off(s + "at", s + "la");
        // The ligature has two components and only the first has an anchor, so the damage tests
        // also pass through an absent anchor.
        a.label(s + "at").w({2}).off(s + "a", s + "at").off("", s + "at");
        a.label(s + "a").w({1, 3, 4});
        a.label(s + "ma").w({1, 0}).off(s + "a2", s + "ma");
        a.label(s + "a2").w({1, 1, 2});
    };
    SubtableWriter chain3 = [](LayoutAsm &a, const std::string &s) {
        // Backtrack and input share one coverage, there is no lookahead, and the single record
        // applies lookup 1 at position 0. Lookup 1 must therefore exist in any table that uses
        // this writer and must not lead back to it.
        a.w({3, 1}).off(s + "c", s).w({1}).off(s + "c", s).w({0, 1, 0, 1});
        coverage1(a, s + "c", {8, 9});
    };
    // Each pair holds the table's bytes and whether it is GPOS. In the GSUB table lookup 2 applies
    // 3 and 3 applies 1, in the GPOS table 3 applies 1. Inserting a lookup in front shifts these
    // numbers and can close a cycle, which would refuse the undamaged table.
    return {
        {layoutTable({{1, 0, {singleSubst({10, 11}, 5)}}, {4, 0x10, {ligature(3)}, 1},
                      {7, 0, {extension(6, chainContext2(0 + 3, 2))}}, {6, 0, {chain3}},
                      {8, 0, {reverseChain()}}, {7, 0, {extension(8, reverseChain())}}},
                     0x00010001)
             .bytes(),
         false},
        {layoutTable({{1, 0, {singlePos(2, 0x0045, 2, 2)}}, {2, 0, {emptyPairClasses(2, 2)}}, {5, 0, {markLig}},
                      {9, 0, {extension(8, chain3)}}})
             .bytes(),
         true},
    };
}

TEST(LayoutDecode, TruncationsAreRefused)
{
    for (const auto &[bytes, isGpos] : damageFixtures()) {
        {
            // The undamaged table must decode first; otherwise the refusals below would prove
            // nothing about the cuts.
            Decoded whole(bytes, isGpos);
            ASSERT_EQ(whole.rc, 0);
        }
        // Even a table short of its last byte must be refused, so each fixture has to end in bytes
        // that the decoder needs. Unused bytes at the end would make the last cuts succeed.
        for (size_t n = 0; n < bytes.size(); ++n) {
            const Bytes part(bytes.begin(), bytes.begin() + n);
            Decoded d(part, isGpos);
            EXPECT_EQ(d.rc, SFNT_INVALID) << n;
            EXPECT_EQ(d.table, nullptr) << n;
        }
    }
}

TEST(LayoutDecode, OverwrittenWordsNeverFault)
{
    for (const auto &[bytes, isGpos] : damageFixtures()) {
        for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
            for (uint16_t v : {0xFFFF, 0x0000, 0x0001}) {
                Bytes b = bytes;
                put16(b, at, v);
                Decoded d(b, isGpos);
                EXPECT_EQ(d.table != nullptr, d.rc == 0) << at;
                // A table that decodes must also resolve. Mixed wrapped types, the case the
                // resolver refuses, have to be caught by the decoder already, even when the damage
                // hits an extension's type word.
                if (d.table)
                    EXPECT_EQ(LayoutResolveExtensionLookups(&d.table->lookupList, isGpos ? 9 : 7), 0);
            }
        }
    }
}

TEST(LayoutDecode, AllocationFailuresGiveNoMemory)
{
    for (const auto &[bytes, isGpos] : damageFixtures()) {
        int failures = 0;
        // Each round lets one more allocation succeed before the failure, so the allocations fail
        // one after another. The loop ends with the first round that needs no more than n of them.
        for (int n = 0;; ++n) {
            LayoutTable *table = nullptr;
            zovSetAllocFailAfter(n);
            testing::internal::CaptureStdout();
            const SfntStatus rc =
                isGpos ? SfntExtIntGpos(bytes.data(), bytes.size(), &table) : SfntExtIntGsub(bytes.data(), bytes.size(), &table);
            testing::internal::GetCapturedStdout();
            // The limit is lifted before the result is looked at, since it is global and would
            // otherwise reach the code and the tests that follow.
            zovSetAllocFailAfter(-1);
            if (rc == 0) {
                freeTable(&table, isGpos);
                break;
            }
            // Running out of memory must keep its own status: reporting it as invalid would blame
            // an intact table.
            EXPECT_EQ(rc, SFNT_NO_MEMORY) << n;
            EXPECT_EQ(table, nullptr);
            ++failures;
        }
        // If the limit had no effect, the first round would succeed and the loop would end without
        // testing anything; the lower bound catches that.
        EXPECT_GT(failures, 20);
    }
}

TEST(LayoutDecode, HugeCountsInTinyTables)
{
    LayoutAsm a;
    // All three lists consist of a count of 65535 and no entries, so the counts have to be held
    // against the bytes that are left. The header has the same layout in both tables, and the same
    // bytes serve for GSUB and GPOS.
    a.label("T").l(0x00010000).off("S", "T").off("F", "T").off("L", "T");
    a.label("S").w({0xFFFF});
    a.label("F").w({0xFFFF});
    a.label("L").w({0xFFFF});
    for (bool isGpos : {false, true}) {
        Decoded d(a.bytes(), isGpos);
        EXPECT_EQ(d.rc, SFNT_INVALID);
    }
}

TEST(LayoutRelease, NullAndRepeatedReleasesDoNothing)
{
    LayoutTable *table = nullptr;
    // Two kinds of null are tried: a pointer to a null table here, and a null argument below.
    freeGsubTable(&table);
    freeGposTable(&table);
    freeGsubTable(nullptr);
    const Bytes bytes = layoutTable({{1, 0, {singleSubst({10}, 1)}}}).bytes();
    ASSERT_EQ(SfntExtIntGsub(bytes.data(), bytes.size(), &table), 0);
    freeGsubTable(&table);
    // The release clears the caller's pointer, and this is what turns the second call into one on
    // a null table.
    EXPECT_EQ(table, nullptr);
    freeGsubTable(&table);
}

TEST(LayoutRelease, UnknownPairFormatIsLeftAlone)
{
    // The record lives on the stack, so a release that tried to free it in spite of the unknown
    // format would fault. The pointer must stay set, because the record still belongs to the
    // caller.
    PairPosFormat1Subtable record{};
    SubTableStruct sub{0, 3, &record};
    testing::internal::CaptureStdout();
    EXPECT_EQ(freeGposSubtable(&sub, 2), SFNT_BAD_FORMAT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected !\n");
    EXPECT_EQ(sub.subtable, &record);

    // A format 3 anchor whose device tables were never allocated.
    auto *cursive = static_cast<CursivePosSubtable *>(zovmalloc(sizeof(CursivePosSubtable)));
    // Only the fields needed to reach the anchor are filled in; the rest stay as zovmalloc leaves
    // them. Both blocks come from zovmalloc because the release takes them over.
    cursive->entryExitCount = 1;
    cursive->entryExitRecords = static_cast<EntryExitRecord *>(zovmalloc(sizeof(EntryExitRecord)));
    cursive->entryExitRecords[0].entryAnchor.anchorFormat = 3;
    SubTableStruct cur{0, 1, cursive};
    EXPECT_EQ(freeGposSubtable(&cur, 3), 0);
    // After a successful release the subtable pointer is cleared, unlike after the refused format
    // above.
    EXPECT_EQ(cur.subtable, nullptr);
}
