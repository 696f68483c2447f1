// The writer's debugging listings: language systems, lookup information,
// value records, the name comparator, a class definition with glyph names
// and the GSUB lookup list.
#include "feadiagnostics.h"
#include "feafixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fea::Names;
using fea::written;

// The listings take no stream of their own, so the FILE handed over by written goes unused and the
// text comes from its second argument, which collects what the call prints.
std::string printedBy(const std::function<void()> &print)
{
    std::string out;
    written([&](FILE *) { print(); }, &out);
    return out;
}

} // namespace

TEST(FeaDiagnostics, LanguageSystemsAndLookupInformation)
{
    LangSysList *list = NewLangSysList();
    ASSERT_NE(list, nullptr);
    AddLangSys(list, "DFLT", "dflt");
    AddLangSys(list, "latn", "TRK ");
    // A tag prints with all four characters, so the blank that fills up "TRK " stands before the
    // line break. Both listings number the entries in the order of the AddLangSys calls.
    EXPECT_EQ(printedBy([&] { PrintLangSysList(list); }),
              "0 languagesystem ---> DFLT / dflt\n1 languagesystem ---> latn / TRK \n");
    EXPECT_EQ(printedBy([&] { PrintLangSysComments(list); }), "# 0: DFLT / dflt\n# 1: latn / TRK \n");
    FreeLangSysList(&list);
    EXPECT_EQ(printedBy([&] { PrintLangSysList(nullptr); }), "");

    LookupInfoList *info = NewLookupInfo(1, 2);
    ASSERT_NE(info, nullptr);
    LookupInfo &first = info->lookups[0];
    first.lookupType = 4;
    snprintf(first.typeName, sizeof first.typeName, "%s", LookupTypeName(1, 4));
    first.lookupFlag = 8;
    first.subTableCount = 2;
    // The tag is its four letters as one number, high byte first: 6C, 69, 67, 61 are l, i, g, a,
    // and the listing prints it as decimal 1818847073.
    first.featureTag = 0x6C696761;
    snprintf(first.featureTagText, sizeof first.featureTagText, "liga");
    // Flag, subtable count and feature tag of the second record are left as NewLookupInfo gave
    // them; the zeros and the empty tag text expected below require that they start cleared.
    info->lookups[1].lookupType = 1;
    snprintf(info->lookups[1].typeName, sizeof info->lookups[1].typeName, "%s", LookupTypeName(1, 1));
    EXPECT_EQ(printedBy([&] { PrintLookupInfo(info); }),
              "Number of lookups 2\n"
              "Lookup 00000 LookupType 4 LookupTypeString GSUB_LOOKUP_TYPE_LIGATURE LookupFlag 8 SubTableCount 2 "
              "lTag 1818847073 feature liga\n"
              "Lookup 00001 LookupType 1 LookupTypeString GSUB_LOOKUP_TYPE_SINGLE LookupFlag 0 SubTableCount 0 "
              "lTag 0 feature \n");
    FreeLookupInfo(&info);
    EXPECT_EQ(printedBy([&] { PrintLookupInfo(nullptr); }), "Number of lookups 0\n");
}

TEST(FeaDiagnostics, ValueRecordLinesFollowTheFormatBits)
{
    // The values are packed, one for each set bit from the lowest up, and not indexed by bit.
    // Format 0x0005 sets bits 0 and 2 but prints values[0] and values[1], 10 and -20; 0x0008 sets
    // bit 3 alone and prints values[0].
    const int16_t values[8] = {10, -20, 30, 40, 50, 60, 70, 80};
    const struct {
        uint16_t format;
        const char *lines;
    } cases[] = {
        {0x0000, ""},
        {0x0005, "10;\n-20;\n"},
        {0x0008, "10;\n"},
        {0x00FF, "10;\n-20;\n30;\n40;\n50;\n60;\n70;\n80;\n"},
        // Bits past the eight of a value record hold no value.
        {0x0102, "10;\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written([&](FILE *f) { PrintValueRecordLines(f, c.format, values); }), c.lines) << c.format;
}

TEST(FeaDiagnostics, NamesSortByTheirText)
{
    const char *names[] = {"b", "a.sc", "a", "B", "ab"};
    // qsort hands over pointers to the array's elements, so the comparator gets pointers to string
    // pointers. The order goes by byte: "B" (0x42) before "a" (0x61), and the dot of "a.sc" (0x2E)
    // before the b of "ab".
    qsort(names, 5, sizeof names[0], CompareStringPointers);
    EXPECT_EQ(std::vector<std::string>(names, names + 5), (std::vector<std::string>{"B", "a", "a.sc", "ab", "b"}));
}

TEST(FeaDiagnostics, AClassDefinitionListsEachGlyphByName)
{
    Names names(12);
    uint16_t values[] = {1, 0, 2};
    ClassDefFormat1 one{};
    one.format = 1;
    one.startGlyphId = 10;
    one.glyphCount = 3;
    one.classValueArray = values;
    ClassRangeRecord ranges[] = {{5, 7, 1}, {3, 3, 2}};
    ClassDefFormat2 two{};
    two.format = 2;
    two.classRangeCount = 2;
    two.classRangeRecords = ranges;
    // The format is passed apart from the record and alone selects the branch: the last case hands
    // over a record whose own format is 1, yet 3 gives the refusal, which has no closing End line.
    const struct {
        uint16_t format;
        const ClassDefTable *record;
        const char *text;
    } cases[] = {
        // Glyph 12 lies past the names.
        {1, &one,
         "  Dump of the ClassDefinition Table\n"
         "  ---------------------------------\n"
         "      ClassFormat 1 \n"
         "      StartGlyph  10 <g10>\n"
         "      GlyphCount  3 \n"
         "          ClassValueArray[0] = 1 <g10>\n"
         "          ClassValueArray[1] = 0 <g11>\n"
         "          ClassValueArray[2] = 2 <GID12>\n"
         "  (End Dump of the ClassDefinition Table)\n\n"},
        {2, &two,
         "  Dump of the ClassDefinition Table\n"
         "  ---------------------------------\n"
         "      ClassRangeCount 2 \n"
         "          ClassRange 0 Start 5 <g5> End 7 <g7> Class 1 \n"
         "          ClassRange 1 Start 3 <g3> End 3 <g3> Class 2 \n"
         "  (End Dump of the ClassDefinition Table)\n\n"},
        {3, &one,
         "  Dump of the ClassDefinition Table\n"
         "  ---------------------------------\n"
         "  ******* ClassDefinition Table  other than format 1/2 not supported ************\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(written([&](FILE *f) {
                      dumpClassDefinitionTableIndentWithNames2fea(c.format, c.record, names.glyphs(), f, 2);
                  }),
                  c.text);
    }
}

TEST(FeaDiagnostics, TheGsubLookupListNamesEachTypeAndWhatAnExtensionWraps)
{
    SubTableStruct single{0, 2, nullptr};
    // The first field of an extension is the type it wraps: 4 is named as a ligature lookup, while
    // 9 has no GSUB name and is printed as a number.
    ExtensionSubtable ligature{4, 8, nullptr}, strange{9, 8, nullptr};
    SubTableStruct wrapsLigature{0, 1, &ligature}, wrapsStrange{0, 1, &strange};
    // Flags are printed in hexadecimal, so 0x10 shows as 10 and not 16. Of the two lookups without
    // a subtable, the known type shows Format 0 and the unknown one prints only its type number.
    LookupTable lookups[] = {{1, 0x10, 0, 1, &single},
                             {2, 0, 0, 0, nullptr},
                             {7, 0x8, 0, 1, &wrapsLigature},
                             {7, 0, 0, 1, &wrapsStrange},
                             {8, 0, 0, 0, nullptr}};
    LookupListTable list{5, nullptr, lookups};
    EXPECT_EQ(printedBy([&] { printGsubLookupList(&list, "test"); }),
              "LookupType SUB_LOOKUP_TYPE_SINGLE, Format 2 Index 0 Flags 10 in test\n"
              "LookupType GSUB_LOOKUP_TYPE_MULTIPLE, Format 0 Index 1 Flags 0 in test\n"
              "LookupType GSUB_LOOKUP_TYPE_EXTENSION:, Format 1 Index 2 Flags 8 in test\n"
              "LookupType GSUB_LOOKUP_TYPE_EXTENSION->GSUB_LOOKUP_TYPE_LIGATURE, Index 2 in test\n"
              "LookupType GSUB_LOOKUP_TYPE_EXTENSION:, Format 1 Index 3 Flags 0 in test\n"
              "LookupType GSUB_LOOKUP_TYPE_EXTENSION->UNKNOWN 9 in test\n"
              "LookupType UNKNOWN 8 in test\n");
    // The list begins at the second lookup, yet the index printed is 0, since it counts places in
    // the list given. A null title is printed as a blank.
    LookupListTable one{1, nullptr, lookups + 1};
    EXPECT_EQ(printedBy([&] { printGsubLookupList(&one, nullptr); }),
              "LookupType GSUB_LOOKUP_TYPE_MULTIPLE, Format 0 Index 0 Flags 0 in  \n");
}
