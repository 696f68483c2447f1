// Kerning pairs from GPOS pair adjustments and from 'kern', on small tables
// that show each rule, on damaged input, and on real fonts against a
// fontTools expansion of the same rules.
#include "kernbytes.h"
#include "metricsfixture.h"
#include "pythonrun.h"
#include "realfonts.h"

#include "metricsclasses.h"
#include "metricskern.h"
#include "sfntkern.h"
#include "ttcfile.h"

#include <chrono>
#include <tuple>

namespace {

using namespace metrics;
using namespace kernbytes;
using Triple = std::tuple<int, int, int>;

// Copies the pairs in list order, so the result stays valid after the list is freed, refilled or
// shortened.
std::vector<Triple> triples(const KerningPairList &list)
{
    std::vector<Triple> out;
    for (int i = 0; i < list.count; ++i)
        out.emplace_back(list.first[i], list.second[i], list.value[i]);
    return out;
}

// What one extraction leaves behind: the status, the pairs in order and the text of both streams.
struct Extracted {
    int result;
    std::vector<Triple> pairs;
    Captured streams;
};

// Runs the extraction on a font built from the given tables. The pairs are copied before the list
// is freed, and the font lives until the call is over. Without names, notices give glyph IDs
// alone.
Extracted fromGpos(std::vector<std::pair<std::string, Bytes>> tables, const char *const *names = nullptr)
{
    MemFont font(std::move(tables));
    KerningPairList list;
    kern_list_init(&list);
    Extracted e{};
    e.streams = captureStreams([&] { e.result = get_kern_values_from_gpos(font.get(), &list, names); });
    e.pairs = triples(list);
    kern_list_free(&list);
    return e;
}

// Adds the maxp table that the extraction needs. The glyph count matters for class 0 of the second
// glyph, which takes in each unclassified glyph below it.
Extracted fromGpos(const std::vector<TestFeature> &features, const std::vector<TestLookup> &lookups,
                   uint16_t numGlyphs = 10)
{
    return fromGpos({{"maxp", maxpTable(numGlyphs)}, {"GPOS", gposTable(features, lookups)}});
}

TEST(KerningPairs, GposRulesGiveThePairsInOrder)
{
    // Negative values are passed as their 16-bit pattern, so -50 is stored as 65486 and has to
    // come back as -50.
    const auto sharedPairs = pairPos1({1}, 4, {{{2, {uint16_t(-50)}}, {3, {uint16_t(-30)}}}});
    struct Case {
        const char *what;
        // The index of a feature's lookup refers to the position in lookups below. With {1, 0} the
        // second lookup is read first, so 4, 5 comes before 1, 2, and the third lookup, which no
        // feature names, gives nothing.
        std::vector<TestFeature> features;
        std::vector<TestLookup> lookups;
        // Compared in order. For class 0 of the first glyph, coverage {3, 1, 2} without the
        // classified 1 leaves 3 and then 2, both with value 7 against glyph 5. For class 0 of the
        // second, ten glyphs without 2 to 7 leave 0, 1, 8 and 9.
        std::vector<Triple> pairs;
        // The complete standard output, so an unexpected notice fails a case too. In the mixed
        // format case, glyph 2 repeats -50 and is a duplicate, glyph 3 has -20 against the stored
        // -30 and is ambiguous, and glyph 4 is new and joins the list.
        std::string notices;
    } cases[] = {
        {"a lookup of two features is read once",
         {{"kern", {0}}, {"liga", {0}}},
         {{2, {sharedPairs}}},
         {{1, 2, -50}, {1, 3, -30}},
         ""},
        {"lookups in the order of first reference, unreferenced ones never",
         {{"kern", {1, 0}}},
         {{2, {pairPos1({1}, 4, {{{2, {10}}}})}}, {2, {pairPos1({4}, 4, {{{5, {20}}}})}},
          {2, {pairPos1({6}, 4, {{{7, {30}}}})}}},
         {{4, 5, 20}, {1, 2, 10}},
         ""},
        {"format 1 keeps a pair listed twice",
         {{"kern", {0}}},
         {{2, {pairPos1({1}, 4, {{{2, {uint16_t(-50)}}, {2, {uint16_t(-50)}}}})}}},
         {{1, 2, -50}, {1, 2, -50}},
         ""},
        {"the x-advance behind the placements of value format 7",
         {{"kern", {0}}},
         {{2, {pairPos1({1, 3}, 7, {{{2, {1, 2, uint16_t(-40)}}}, {{4, {5, 6, 70}}}})}}},
         {{1, 2, -40}, {3, 4, 70}},
         ""},
        {"format 1 without an x-advance gives nothing",
         {{"kern", {0}}},
         {{2, {pairPos1({1}, 1, {{{2, {33}}}})}}},
         {},
         ""},
        {"format 2 after format 1: the first value stays, duplicate and ambiguous notices",
         {{"kern", {0}}},
         {{2,
           {sharedPairs,
            pairPos2({1}, {{1, 1, 1}}, {{2, 2, 1}, {3, 3, 2}, {4, 4, 3}}, {{0, 0, 0, 0}, {0, -50, -20, -10}})}}},
         {{1, 2, -50}, {1, 3, -30}, {1, 4, -10}},
         "Duplicate kerning value skipped: GID 1 <---> GID 2 kerning -50\n"
         "Ambiguous Kerning value not superseeded : GID 1 <---> GID 3 kerning -20 oldvalue -30\n"},
        {"value formats 5/0 are skipped with their notice",
         {{"kern", {0}}},
         {{2, {pairPos2({1}, {{1, 1, 1}}, {{2, 2, 1}}, {{0, 0}, {0, -50}}, 5)}}},
         {},
         "A combination of ValueFormat1 == 4 and ValueFormat2 == 0 was expected - found 5/0. Subtable skipped. \n"},
        {"class pairs of value 0 give no pairs; class 0 of the first is the covered unclassified glyphs",
         {{"kern", {0}}},
         {{2, {pairPos2({3, 1, 2}, {{1, 1, 1}}, {{5, 5, 1}}, {{0, 7}, {0, 0}})}}},
         {{3, 5, 7}, {2, 5, 7}},
         ""},
        {"class 0 of the second is every unclassified glyph of the font",
         {{"kern", {0}}},
         {{2, {pairPos2({1}, {{1, 1, 1}}, {{2, 7, 1}}, {{0, 0}, {-5, 0}})}}},
         {{1, 0, -5}, {1, 1, -5}, {1, 8, -5}, {1, 9, -5}},
         ""},
        {"lookups of other types and extension lookups are passed over",
         {{"kern", {0, 1}}},
         {{9, {extension(pairPos1({1}, 4, {{{2, {10}}}}))}}, {1, {[](LayoutAsm &a, const std::string &st) {
              // A single adjustment of glyph 1 by 9. Its value format 4 is the one that pair
              // lookups use, so the lookup type has to keep it out.
              a.w({1}).off(st + "C", st).w({4, 9});
              a.label(st + "C").w({1, 1, 1});
          }}}},
         {},
         ""},
        {"lookup indices past the lookup list are passed over",
         {{"kern", {7, 0, 65535}}},
         {{2, {pairPos1({1}, 4, {{{2, {10}}}})}}},
         {{1, 2, 10}},
         ""},
        {"a pair set past the end of the coverage has no first glyph",
         {{"kern", {0}}},
         {{2, {pairPos1({1}, 4, {{{2, {10}}}, {{3, {20}}}})}}},
         {{1, 2, 10}},
         ""},
    };
    for (const Case &c : cases) {
        const Extracted e = fromGpos(c.features, c.lookups);
        EXPECT_EQ(e.result, 0) << c.what << "\n" << e.streams.out;
        EXPECT_EQ(e.pairs, c.pairs) << c.what;
        EXPECT_EQ(e.streams.out, c.notices) << c.what;
    }
}

TEST(KerningPairs, NoticesNameTheGlyphsWhenNamesAreGiven)
{
    // Indexed by glyph ID, with one name for each of the four glyphs in maxp. The class subtable
    // repeats -80 for A and V, a duplicate, and gives -61 for A and W where -60 is stored, an
    // ambiguous value.
    const char *names[] = {".notdef", "A", "V", "W"};
    const Extracted e = fromGpos(
        {{"maxp", maxpTable(4)},
         {"GPOS", gposTable({{"kern", {0}}}, {{2,
                                                {pairPos1({1}, 4, {{{2, {uint16_t(-80)}}, {3, {uint16_t(-60)}}}}),
                                                 pairPos2({1}, {{1, 1, 1}}, {{2, 2, 1}, {3, 3, 2}},
                                                          {{0, 0, 0}, {0, -80, -61}})}}})}},
        names);
    EXPECT_EQ(e.streams.out, "Duplicate kerning value skipped: A (GID 1) <---> V (GID 2) kerning -80\n"
                             "Ambiguous Kerning value not superseeded : A (GID 1) <---> W (GID 3) kerning -61 "
                             "oldvalue -60\n");
}

TEST(KerningPairs, DamagedOrMissingTablesGiveTheirStatus)
{
    const Bytes gpos = gposTable({{"kern", {0}}}, {{2, {pairPos1({1}, 4, {{{2, {10}}}})}}});
    // The cut leaves the table header whole, but its offset to the lookup list now points past the
    // end.
    const Bytes truncated(gpos.begin(), gpos.begin() + gpos.size() / 2);
    // Shorter than the version field alone. MemFont pads the storage to four bytes, but the entry
    // still says three.
    const Bytes shortMaxp = {0, 0, 0x50};
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, Bytes>> tables;
        // A missing GPOS has its own status, 2, while a missing or unreadable maxp and an
        // unreadable GPOS give 1. A bad class definition inside a readable GPOS spoils its
        // subtable and leaves the status at 0.
        int result;
        std::string out;
    } cases[] = {
        {"no maxp", {{"GPOS", gpos}}, 1, "cannot get MAXP Table - NumOfGlyphs \n"},
        {"truncated maxp", {{"maxp", shortMaxp}, {"GPOS", gpos}}, 1, "error during decode MAXP table.\n"},
        {"no GPOS", {{"maxp", maxpTable(10)}}, 2, ""},
        {"truncated GPOS", {{"maxp", maxpTable(10)}, {"GPOS", truncated}}, 1, "cannot get internal format gpos\n"},
        {"class definition of format 3: the subtable gives nothing",
         {{"maxp", maxpTable(10)},
          {"GPOS", gposTable({{"kern", {0}}}, {{2, {pairPos2({1}, {{1, 1, 1}}, {{2, 2, 1}}, {{0, 0}, {0, 5}}, 4, 3)}}})}},
         0,
         "<ExtIntClassDefTab> Bad Class 3"},
    };
    for (const Case &c : cases) {
        const Extracted e = fromGpos(c.tables);
        EXPECT_EQ(e.result, c.result) << c.what;
        EXPECT_TRUE(e.pairs.empty()) << c.what;
        // The message is searched for within the output, so other text may surround it. An empty
        // entry means that the output is not checked.
        if (!c.out.empty())
            EXPECT_NE(e.streams.out.find(c.out), std::string::npos) << c.what << ": " << e.streams.out;
    }
}

TEST(KerningPairs, ClassZeroAgainstClassZeroStopsAtTheListLimit)
{
    // 65535 covered unclassified first glyphs (0 to 65534) against 65535 second glyphs
    // would be 2^32 pairs; the list ends at its limit with 1.
    const auto allPairs = [](LayoutAsm &a, const std::string &st) {
        // Both class definitions share one label, and the class matrix is a single cell, so one
        // value of -1 stands for every pair.
        a.w({2}).off(st + "C", st).w({4, 0}).off(st + "D", st).off(st + "D", st).w({1, 1, uint16_t(-1)});
        // One coverage range from glyph 0 to 65534, starting at coverage index 0.
        a.label(st + "C").w({2, 1, 0, 65534, 0});
        // A class definition without ranges leaves every glyph in class 0.
        a.label(st + "D").w({2, 0});
    };
    const auto started = std::chrono::steady_clock::now();
    MemFont font({{"maxp", maxpTable(65535)}, {"GPOS", gposTable({{"kern", {0}}}, {{2, {allPairs}}})}});
    KerningPairList list;
    kern_list_init(&list);
    const Captured c = captureStreams([&] { EXPECT_EQ(get_kern_values_from_gpos(font.get(), &list, nullptr), 1); });
    EXPECT_EQ(list.count, kKerningPairLimit);
    // The second glyph runs fastest, so the pair at index i has first glyph i / 65535 and second
    // glyph i % 65535. Index 65536, for example, is the pair 1, 1. The last entry thus shows that
    // no pair was left out or repeated on the way to the limit.
    EXPECT_EQ(list.first[list.count - 1], (kKerningPairLimit - 1) / 65535);
    EXPECT_EQ(list.second[list.count - 1], (kKerningPairLimit - 1) % 65535);
    EXPECT_EQ(c.out, "");
    kern_list_free(&list);
    // The time covers building the font as well as the extraction. The bound is wide and catches a
    // run that goes on through the pairs after the list is full.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 60.0);
}

TEST(KerningPairs, KernTableFormatZeroPairs)
{
    // The pair 1, 2 comes in two subtables with different values. Both stay, unlike in the GPOS
    // path, where the first value wins and a notice is printed.
    const Bytes version0 = v0Table({v0Sub(0x0001, format0Body({{1, 2, -50}, {1, 3, 20}})),
                                    v0Sub(0x0201, Bytes(8, 0)), // format 2: not taken
                                    v0Sub(0x0001, format0Body({{1, 2, -40}}))});
    // Holds a well-formed format 0 pair and decodes with status 0, yet the extraction takes no
    // pairs from it.
    const Bytes version1 = v1Table({v1Sub(0x0000, format0Body({{1, 2, -50}}))});
    struct Case {
        const char *what;
        Bytes table;
        std::vector<Triple> pairs;
    } cases[] = {
        {"version 0: every format 0 pair in table order, no duplicate test", version0,
         {{1, 2, -50}, {1, 3, 20}, {1, 2, -40}}},
        {"version 1: empty", version1, {}},
    };
    for (const Case &c : cases) {
        KernTable *kern = nullptr;
        ASSERT_EQ(SfntExtIntKern(c.table.data(), uint32_t(c.table.size()), &kern), 0) << c.what;
        KerningPairList list;
        // The list starts with room and a foreign pair, so the comparison below fails if the
        // extraction appends instead of replacing.
        ASSERT_EQ(kern_list_alloc(&list, 3), 0);
        kern_list_add(&list, 9, 9, 9, nullptr); // replaced, never leaked
        EXPECT_EQ(get_kern_values_from_kern(kern, &list), 0) << c.what;
        EXPECT_EQ(triples(list), c.pairs) << c.what;
        // The index follows the replaced list: the first pair is found again.
        if (!c.pairs.empty()) {
            // The list holds 1, 2 with -50 and later with -40. A search that ended at the later
            // entry would report an ambiguous value, so the duplicate notice shows that the first
            // one is found.
            const Captured cap = captureStreams([&] { kern_list_add(&list, 1, 2, -50, nullptr); });
            EXPECT_EQ(cap.out, "Duplicate kerning value skipped: GID 1 <---> GID 2 kerning -50\n");
        }
        kern_list_free(&list);
        SfntFreeKern(&kern);
    }
    KerningPairList list;
    kern_list_init(&list);
    // No table counts as a font without kerning: status 0 and an empty list. A missing list is an
    // error, even when the table is missing too.
    EXPECT_EQ(get_kern_values_from_kern(nullptr, &list), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(get_kern_values_from_kern(nullptr, nullptr), 1);
    kern_list_free(&list);
}

TEST(KerningPairs, ListAllocationAndValueRecordPrint)
{
    KerningPairList list;
    EXPECT_EQ(kern_list_alloc(nullptr, 4), 1);
    // The list has not been initialised at this point, so the failing call itself must set its
    // pointers to null.
    EXPECT_EQ(kern_list_alloc(&list, -1), 2);
    EXPECT_EQ(list.first, nullptr);
    // A capacity of 0 is valid, and the list then has to grow as pairs are added.
    EXPECT_EQ(kern_list_alloc(&list, 0), 0);
    // i % 37 and i / 37 together determine i, so all 1000 pairs differ and none is dropped as a
    // duplicate. The last has value 999.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(kern_list_add(&list, i % 37, i / 37, i, nullptr), 0);
    EXPECT_EQ(list.count, 1000);
    EXPECT_EQ(list.value[999], 999);
    kern_list_free(&list);

    // First glyphs that agree in their low 16 bits are still different pairs;
    // a list its owner shortened is searched as it now stands.
    kern_list_init(&list);
    Captured c = captureStreams([&] {
        kern_list_add(&list, 1, 2, 5, nullptr);
        // 65537 is 0x10001 and shares its low 16 bits with 1. The pair is new here, and the next
        // call, with the same value, is the duplicate.
        kern_list_add(&list, 65537, 2, 6, nullptr);
        kern_list_add(&list, 65537, 2, 6, nullptr);
        kern_list_add(&list, 1, 3, 7, nullptr);
    });
    EXPECT_EQ(triples(list), (std::vector<Triple>{{1, 2, 5}, {65537, 2, 6}, {1, 3, 7}}));
    EXPECT_EQ(c.out, "Duplicate kerning value skipped: GID 65537 <---> GID 2 kerning 6\n");
    // Leaves just 1, 2 with 5. The pair 1, 3 is then added afresh with 8, although it was stored
    // with 7 before, while 1, 2 with 9 still meets the old value 5.
    list.count = 1;
    c = captureStreams([&] {
        kern_list_add(&list, 1, 3, 8, nullptr);
        kern_list_add(&list, 1, 2, 9, nullptr);
    });
    EXPECT_EQ(triples(list), (std::vector<Triple>{{1, 2, 5}, {1, 3, 8}}));
    EXPECT_EQ(c.out, "Ambiguous Kerning value not superseeded : GID 1 <---> GID 2 kerning 9 oldvalue 5\n");
    kern_list_free(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);

    // The record holds values for the set bits alone, lowest bit first. Format 5 has bits 0 and 2,
    // so 10 goes to the first place and 20 to the third. Bits above the low four print nothing, so
    // 0xFF reads the same as 15.
    const int16_t record[] = {10, 20, 30, 40};
    struct Case {
        uint16_t format;
        const char *text;
    } cases[] = {{0, "<0 0 0 0>"}, {4, "<0 0 10 0>"}, {5, "<10 0 20 0>"}, {15, "<10 20 30 40>"}, {0xFF, "<10 20 30 40>"}};
    for (const Case &c : cases)
        EXPECT_EQ(captureStreams([&] { print_value_record(c.format, record); }).out, c.text) << c.format;
}

TEST(KerningPairs, ClassExpansion)
{
    ClassDefFormat1 f1{};
    f1.format = 1;
    // Classes of the glyphs from 3 on: 3 is in class 2, 4 in class 0, 5 in class 1 and 6 in class
    // 2. Of the 8 glyphs, 0, 1, 2 and 7 lie outside the array and fall into class 0 with 4.
    uint16_t values[] = {2, 0, 1, 2};
    f1.startGlyphId = 3;
    f1.glyphCount = 4;
    f1.classValueArray = values;
    ExpandedClassDefinition *e = ExpandClassDefinitionTable(1, &f1, 8);
    ASSERT_NE(e, nullptr);
    // Reads a class through its count and its index, the way a caller walks it. A class without
    // glyphs has count 0 and gives an empty list.
    auto members = [&](int cls) {
        std::vector<int> out;
        for (int k = 0; k < ClassMemberCount(e, cls); ++k)
            out.push_back(ClassMember(e, cls, k));
        return out;
    };
    EXPECT_EQ(members(1), std::vector<int>({5}));
    EXPECT_EQ(members(2), std::vector<int>({3, 6}));
    EXPECT_EQ(members(0), std::vector<int>({0, 1, 2, 4, 7}));
    EXPECT_EQ(members(3), std::vector<int>());
    CoverageFormat1 cov{};
    // Not sorted, so that the order can be followed. Glyph 3 drops out because it is in class 2,
    // glyphs 0 and 2 because they are not covered, which leaves 7, 4, 1 in coverage order.
    uint16_t glyphs[] = {7, 3, 4, 1};
    cov.glyphCount = 4;
    cov.glyphArray = glyphs;
    CoverageTable coverage{1, &cov};
    EXPECT_EQ(RestrictClassZeroToCoverage(e, &coverage), 0);
    // Class zero as restricted to the coverage is read under the number -1.
    EXPECT_EQ(members(-1), std::vector<int>({7, 4, 1}));
    // Class 2 has the members 3 and 6, so index 2 is one too far. The returned 0 is also a valid
    // glyph ID, so a caller must stay below ClassMemberCount rather than test the result.
    const Captured c = captureStreams([&] { EXPECT_EQ(ClassMember(e, 2, 2), 0); });
    EXPECT_EQ(c.err, "<ClassMember> internal error. class member not found.\n");
    FreeExpandedClassDefinition(&e);
    EXPECT_EQ(e, nullptr);
    const Captured bad = captureStreams([&] { EXPECT_EQ(ExpandClassDefinitionTable(3, &f1, 8), nullptr); });
    EXPECT_EQ(bad.err, "<ExpandClassDefinitionTable> Error: Format 1 or 2 expected.\n");

    // The fifth value is not zero, yet format 0x1F counts as zero: the fields above the low four
    // bits do not matter.
    const int16_t zero[] = {0, 0, 0, 0, 9};
    const int16_t advance[] = {0, 0, 3, 0};
    EXPECT_TRUE(ValueRecordIsZero(0x1F, zero));
    EXPECT_FALSE(ValueRecordIsZero(0x0F, advance));
    // Format 3 covers the first two values, so the 3 behind them is not looked at; under 0x0F
    // above it is. A null record counts as zero.
    EXPECT_TRUE(ValueRecordIsZero(0x03, advance));
    EXPECT_TRUE(ValueRecordIsZero(4, nullptr));
}

std::vector<Triple> oraclePairs(const std::string &mode, const std::string &path)
{
    // Runs the oracle script as the main program through a short Python text. The script name is
    // put in front of mode and path, so it sees the arguments of a direct start.
    const std::string text = runPython(
        "import runpy, sys\nsys.argv = ['metricsoracle.py'] + sys.argv[1:]\nrunpy.run_path('" KYV_TEST_DATA
        "/metricsoracle.py', run_name='__main__')\n",
        {mode, path});
    std::vector<Triple> out;
    std::istringstream in(text);
    int a, b, v;
    // Stops at the first text that is not three integers. A run that prints nothing gives an empty
    // list, which the comparison with the font's pairs then shows.
    while (in >> a >> b >> v)
        out.emplace_back(a, b, v);
    return out;
}

TEST(KerningPairs, RealFontsAgreeWithFontTools)
{
    // The returned text says what is missing and becomes the skip message; empty text means that
    // the fonts are there.
    if (!missingRealFonts().empty())
        GTEST_SKIP() << missingRealFonts();
    const struct {
        const char *path;
        // Expected from GPOS and from 'kern' alike. The number belongs to the installed font file,
        // so a different release of the font may need a new one.
        size_t pairs;
    } fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 2727},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 49440},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 907},
    };
    for (const auto &f : fonts) {
        SfntFont *font = nullptr;
        ASSERT_EQ(SfntRead(&font, f.path), 0) << f.path;
        KerningPairList list;
        kern_list_init(&list);
        const Captured gposStreams =
            captureStreams([&] { EXPECT_EQ(get_kern_values_from_gpos(font, &list, nullptr), 0) << f.path; });
        // Copied now, because the same list is passed to the 'kern' extraction below, which
        // replaces its contents.
        const std::vector<Triple> gpos = triples(list);
        SfntTableEntry *entry = nullptr;
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("kern"), &entry)) << f.path;
        KernTable *kern = nullptr;
        // The entry points into the font, so the table is decoded and its pairs are copied before
        // the font is closed.
        ASSERT_EQ(SfntExtIntKern(entry->data, entry->length, &kern), 0) << f.path;
        EXPECT_EQ(get_kern_values_from_kern(kern, &list), 0);
        const std::vector<Triple> fromKern = triples(list);
        kern_list_free(&list);
        SfntFreeKern(&kern);
        SfntClose(&font);

        const std::vector<Triple> expectedGpos = oraclePairs("gpos", f.path);
        const std::vector<Triple> expectedKern = oraclePairs("kern", f.path);
        EXPECT_EQ(gpos.size(), f.pairs) << f.path;
        EXPECT_EQ(fromKern.size(), f.pairs) << f.path;
        // Compares order as well as content, so the oracle has to list its pairs in the order of
        // extraction.
        EXPECT_TRUE(gpos == expectedGpos) << f.path << ": GPOS pairs differ from fontTools";
        EXPECT_TRUE(fromKern == expectedKern) << f.path << ": 'kern' pairs differ from fontTools";
    }
}

} // namespace
