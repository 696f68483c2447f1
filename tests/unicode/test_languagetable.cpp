/*
 * Checks the table of scripts, languages and character sets, and the functions that fill, mark,
 * print and free it. The content tests build a fresh table, look entries up by script and name,
 * and compare their sorted codes with lists, counts or the codecs of Python and iconv. The tests
 * of single functions work on small entries or tables made by hand, so that the expected output
 * can be written out in full. The allocation limit and the listing path are settings that outlast
 * a call, so each test that changes them has to put them back.
 */
#include "languagesets.h"
#include "languagetable.h"
#include "pythonrun.h"
#include "unicodenametable.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Codes of a list of hexadecimal codes and ranges a-b.
std::vector<int32_t> codesOf(const char *text)
{
    // Codes come out in the order of the text, with both ends of a range included: "0041-0043
    // 0057" gives 41, 42, 43, 57. The lists have to be written in ascending order, because the
    // table's codes are compared as sequences.
    std::vector<int32_t> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const size_t dash = token.find('-');
        // For a token without a dash the position is npos, and substr(0, npos) is then the whole
        // token.
        const int32_t first = std::stoi(token.substr(0, dash), nullptr, 16);
        const int32_t last = dash == std::string::npos ? first : std::stoi(token.substr(dash + 1), nullptr, 16);
        for (int32_t c = first; c <= last; ++c)
            out.push_back(c);
    }
    return out;
}

// LanguageTableFree takes the address of the pointer and clears it; here it clears only the
// parameter's copy. unique_ptr does not call the deleter for a null table, so a failed build needs
// no special case.
struct TableDeleter {
    void operator()(LanguageTable *t) const { LanguageTableFree(&t); }
};
using Table = std::unique_ptr<LanguageTable, TableDeleter>;

Table build()
{
    // The result is null when the build fails, so tests assert it before use.
    return Table(LanguageTableBuild());
}

const LanguageScript *script(const LanguageTable *t, const char *name)
{
    // A plain search by exact name. The result points into the table and must not outlive it.
    for (int32_t i = 0; i < t->count; ++i) {
        if (std::strcmp(t->scripts[i].name, name) == 0)
            return &t->scripts[i];
    }
    return nullptr;
}

const LanguageEntry *entry(const LanguageTable *t, const char *scriptName, const char *name)
{
    // An unknown script gives null from script(), the loop is then skipped, and the answer is null
    // as for an unknown language.
    const LanguageScript *s = script(t, scriptName);
    for (int32_t j = 0; s && j < s->count; ++j) {
        if (std::strcmp(s->entries[j].name, name) == 0)
            return &s->entries[j];
    }
    return nullptr;
}

std::vector<int32_t> codes(const LanguageEntry *e)
{
    // The entry is read without a check, so it must not be null; a count of zero gives an empty
    // vector.
    return std::vector<int32_t>(e->codes, e->codes + e->count);
}

// An entry of its own, released by the test.
struct LooseEntry {
    // Zeroed, so the first append starts from null arrays and a count of 0. The tests set neither
    // name nor flags, so the destructor also hands null pointers to zovfree.
    LanguageEntry e{};
    ~LooseEntry()
    {
        zovfree(&e.name);
        zovfree(&e.codes);
        zovfree(&e.flags);
    }
};

class LanguageTableTest : public ::testing::Test
{
protected:
    // A failed assertion leaves a test at once, possibly before it has lifted its allocation
    // limit. Lifting it here keeps the following tests from failing for want of memory.
    void TearDown() override { zovSetAllocFailAfter(-1); }
};

TEST_F(LanguageTableTest, ScriptsComeByImportanceThenNameWithTheirEntryCounts)
{
    const Table t = build();
    ASSERT_TRUE(t);
    // Higher importance comes first and equal importance goes by name, so Bengali to Tibetian, all
    // at 0, are alphabetical. The negative value puts CustomFontSets after them.
    const struct {
        const char *name;
        int importance;
        int entries;
    } expected[] = {
        {"Latin", 100, 105}, {"Cyrillic", 90, 51}, {"Greek", 80, 2},   {"Arabic", 70, 12}, {"Hebrew", 60, 1},
        {"Armenian", 50, 1}, {"Georgian", 40, 1},  {"Thai", 30, 1},    {"Devanagari", 20, 2}, {"Bengali", 0, 1},
        {"Burmese", 0, 1},   {"CJK", 0, 10},       {"Ethiopic", 0, 2}, {"Khmer", 0, 1},    {"Lao", 0, 1},
        {"Tamil", 0, 1},     {"Thaana", 0, 1},     {"Tibetian", 0, 1}, {"CustomFontSets", -5, 10},
    };
    // This has to stop the test, since the loop below indexes expected with the table's own count.
    ASSERT_EQ(t->count, int32_t(std::size(expected)));
    int entries = 0;
    long long total = 0, cjk = 0;
    for (int32_t i = 0; i < t->count; ++i) {
        const LanguageScript &s = t->scripts[i];
        EXPECT_STREQ(s.name, expected[i].name);
        EXPECT_EQ(s.importance, expected[i].importance) << s.name;
        EXPECT_EQ(s.count, expected[i].entries) << s.name;
        for (int32_t j = 0; j < s.count; ++j) {
            const LanguageEntry &e = s.entries[j];
            ++entries;
            total += e.count;
            if (std::strcmp(s.name, "CJK") == 0)
                cjk += e.count;
            // Strictly less, so the names within a script are both sorted and without repeats.
            if (j > 0)
                EXPECT_LT(std::strcmp(s.entries[j - 1].name, e.name), 0) << e.name;
            // Nothing is marked in a fresh table, yet the flag array must already be there with a
            // zero for each code.
            EXPECT_EQ(e.found, 0);
            for (int32_t k = 0; k < e.count; ++k) {
                EXPECT_EQ(e.flags[k], 0);
                // Strict order shows that the build has sorted the codes and removed repeats. It
                // asserts, so that one disorder does not give thousands of messages.
                if (k > 0)
                    ASSERT_LT(e.codes[k - 1], e.codes[k]) << e.name;
            }
        }
    }
    EXPECT_EQ(entries, 205);
    EXPECT_EQ(total, 141318);
    // This is the sum of the ten counts listed in CharacterSetsHaveTheirCountsAndComposition; a
    // change to one of those sets has to be made in both tests and in the total above.
    EXPECT_EQ(cjk, 123063);
    // The lowest script and the highest name in it meet here: "ZOV++_OTF_Standard" sorts after
    // "ZOV++_OTF_Plus" because 'S' comes after 'P'.
    const LanguageScript &last = t->scripts[t->count - 1];
    EXPECT_STREQ(last.entries[last.count - 1].name, "ZOV++_OTF_Standard");
}

TEST_F(LanguageTableTest, TellingRowsHoldExactlyTheirCharacters)
{
    const Table t = build();
    ASSERT_TRUE(t);
    // Texts used by more than one row are named once: Hindi and Nepali share a list, as do Amharic
    // and Tigrinya.
    const char *const greek = "0374-0375 037A 037E 0384-038A 038C 038E-03A1 03A3-03CE";
    const char *const devanagari = "0901-0939 093C-094D 0950-0954 0958-0970 097B-097F";
    const char *const ethiopic = "1200-1248 124A-124D 1250-1256 1258 125A-125D 1260-1288 128A-128D 1290-12B0 "
                                 "12B2-12B5 12B8-12BE 12C0 12C2-12C5 12C8-12D6 12D8-1310 1312-1315 1318-135A 135F-137C";
    // The added codes all lie above the Greek ones, so the joined text stays ascending. The 76
    // Greek codes and 233 more make the 309 of the row.
    const std::string polytonic = std::string(greek) +
                                  " 1F00-1F15 1F18-1F1D 1F20-1F45 1F48-1F4D 1F50-1F57 1F59 1F5B 1F5D 1F5F-1F7D "
                                  "1F80-1FB4 1FB6-1FC4 1FC6-1FD3 1FD6-1FDB 1FDD-1FEF 1FF2-1FF4 1FF6-1FFE";
    // The count is written down apart from the content, so a slip in a list does not pass unseen.
    // Afar, for example, has 9 + 5 + 5 + 1 + 1 = 21 capitals and as many small letters, which
    // makes 42.
    const struct {
        const char *script, *name;
        int count;
        std::string content;
    } rows[] = {
        {"Latin", "Afar", 42, "0041-0049 004B-004F 0051-0055 0057 0059 0061-0069 006B-006F 0071-0075 0077 0079"},
        {"Latin", "Comorian", 46, "0041-0050 0052-0055 0057 0059-005A 0061-0070 0072-0075 0077 0079-007A"},
        {"Latin", "Tahitian", 36,
         "0041 0045-0046 0048-0049 004D-0050 0052 0054-0056 0061 0065-0066 0068-0069 006D-0070 0072 0074-0076 "
         "0100-0101 0112-0113 012A-012B 014C-014D 016A-016B"},
        {"Latin", "German", 67, "0041-005A 0061-007A 00AB 00BB 00C4 00D6 00DC 00DF 00E4 00F6 00FC 2018 201A 201C 201E 2039-203A"},
        {"Latin", "French", 88,
         "0041-005A 0061-007A 00AB 00BB 00C0 00C2 00C6-00CB 00CE-00CF 00D1 00D4 00D9 00DB-00DC 00E0 00E2 00E6-00EB "
         "00EE-00EF 00F1 00F4 00F9 00FB-00FC 00FF 0152-0153 0178"},
        {"Cyrillic", "Russian", 78, "00AB 00BB 0401 0406 0410-044F 0451 0456 0462-0463 0472-0475 2039-203A"},
        {"Greek", "Greek", 76, greek},
        {"Armenian", "Armenian", 84, "0531-0556 055A-055F 0561-0586 0589-058A"},
        {"Georgian", "Georgian", 33, "10D0-10F0"},
        {"Hebrew", "Hebrew", 47, "05AF-05B9 05BB-05C3 05D0-05EA"},
        {"Thai", "Thai", 87, "0E01-0E3A 0E3F-0E5B"},
        {"Greek", "Polytonic Greek", 309, polytonic},
        {"Devanagari", "Hindi", 110, devanagari},
        {"Devanagari", "Nepali", 110, devanagari},
        {"Ethiopic", "Amharic", 356, ethiopic},
        {"Ethiopic", "Tigrinya", 356, ethiopic},
        {"Burmese", "Myanmar", 90, "1000-1059"},
        {"Thaana", "Dhivehi", 50, "0780-07B1"},
        {"CustomFontSets", "Adobe_Latin_1", 229,
         "0020-007E 00A1-00AC 00AE-00FF 0131 0141-0142 0152-0153 0160-0161 0178 017D-017E 0192 02C6-02C7 02D8-02DD "
         "2013-2014 2018-201A 201C-201E 2020-2022 2026 2030 2039-203A 2044 20AC 2122 2212 FB01-FB02"},
        {"CustomFontSets", "Adobe_Cyrillic_1", 102,
         "0401-040C 040E-044F 0451-045C 045E-045F 0462-0463 0472-0475 0490-0491 04C0 04D9"},
        {"CustomFontSets", "Apple_Core_Set", 454,
         "0020-007E 00A0-0113 0116-0127 012A-012B 012E-0131 0134-0137 0139-013E 0141-0148 014C-014D 0150-0165 "
         "016A-0173 0178-017E 0192 01A0-01A1 01AF-01B0 0218-0219 0237 02C6-02C7 02C9 02D8-02DD 0309 037E 0394 03A9 "
         "03BC 03C0 1E02-1E03 1E0A-1E0B 1E1E-1E1F 1E22-1E23 1E56-1E57 1E60-1E61 1E6A-1E6B 1EA0-1EF3 2013-2014 "
         "2018-201E 2020-2022 2026 2030 2039-203A 2044 20AB-20AC 2122 2126 212E 2202 2206 220F 2211-2212 221A 221E "
         "222B 2248 2260 2264-2265 22C5 25CA F8FF FB01-FB02"},
        {"CustomFontSets", "ZOV++_OTF_Standard", 434,
         "0020-007E 00A0-017F 018F 0192 01C4-01D4 01DD 01E6-01E7 01F4-01F5 01FA-0201 0218-021B 0226-0227 0237 0259 "
         "02C6-02C7 02C9 02D8-02DD 04D8-04D9 1E1E 1E80-1E85 1EF2-1EF3 2011-2015 2017-201E 2020-2022 2026 2030 "
         "2039-203A 203E 2044 20A3-20A4 20A7 20AC 2101 2105 2113 2117 2122 2126 212E 2202 2205-2206 220F 2211-2212 "
         "2218-221A 221E 222B 223C 2243 2248 2260 2264-2265 FB00-FB04"},
        {"CustomFontSets", "ZOV++_OTF_Plus", 732,
         "0020-007E 00A0-017F 018F 0192 01A0-01A1 01AF-01B0 01C4-01D4 01DD 01E6-01E7 01F4-01F5 01FA-0201 0218-021B "
         "0226-0227 0237 0259 02BB-02BC 02C6-02C7 02C9 02D8-02DD 037E 0384-0386 0388-038A 038C 038E-03A1 03A3-03CE "
         "03D1 03D5 0400-045F 0490-0493 0496-0497 049A-049D 04A2-04A3 04AE-04B3 04B6-04B9 04BB 04C0 04CF 04D8-04D9 "
         "04E2-04E3 04E8-04E9 04EE-04EF 1E1E 1E80-1E85 1EA0-1EF9 2011-2015 2017-201E 2020-2022 2026 2030 2039-203A "
         "203E 2044 20A3-20A4 20A7 20AB-20AC 20B4 2101 2105 2113 2116-2117 2122 2126 212E 2202 2205-2206 220F "
         "2211-2212 2218-221A 221E 222B 223C 2243 2248 2260 2264-2265 FB00-FB04"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const LanguageEntry *e = entry(t.get(), row.script, row.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, row.count);
        // Compares the sequences, so a missing code, an extra one and a wrong order all fail.
        EXPECT_EQ(codes(e), codesOf(row.content.c_str()));
    }
}

// Code counts by kind, as the character sets' standards give them.
TEST_F(LanguageTableTest, CharacterSetsHaveTheirCountsAndComposition)
{
    const Table t = build();
    ASSERT_TRUE(t);
    // Kinds must stay last: it is the number of kinds and sizes the arrays, and kindOf never
    // returns it.
    enum Kind { Ascii, Latin1, Uro, ExtA, ExtB, Compat, Full, Half, Hangul, Other, Kinds };
    // The ranges do not overlap, so the order of the tests has no effect. Codes in the gaps count
    // as Other, such as 0x7F between Ascii and Latin1, or 0xFF5F between Full and Half.
    const auto kindOf = [](int32_t c) {
        if (c >= 0x20 && c <= 0x7E)
            return Ascii;
        if (c >= 0x80 && c <= 0xFF)
            return Latin1;
        if (c >= 0x4E00 && c <= 0x9FFF)
            return Uro;
        if (c >= 0x3400 && c <= 0x4DBF)
            return ExtA;
        if (c >= 0x20000 && c <= 0x2A6DF)
            return ExtB;
        if ((c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F))
            return Compat;
        if ((c >= 0xFF01 && c <= 0xFF5E) || (c >= 0xFFE0 && c <= 0xFFE6))
            return Full;
        if (c >= 0xFF61 && c <= 0xFF9F)
            return Half;
        if (c >= 0xAC00 && c <= 0xD7A3)
            return Hangul;
        return Other;
    };
    // -1: a kind the set's description leaves open.
    const struct {
        const char *name;
        int count;
        // Indexed by Kind. In a row without -1 the kinds add up to the count: for GB2312, 95 + 19
        // + 6763 + 98 + 566 = 7541. A new row can be checked the same way.
        int kinds[Kinds];
    } sets[] = {
        {"Japanese_JIS_X_0213_2004", 11209, {94, 95, 9502, 164, 303, 82, 2, 0, 0, 967}},
        {"Japanese_JIS_X_0208_1983", 7485, {95, 8, 6682, 0, 0, 34, 100, 63, 0, 503}},
        {"Chinese_GB18030", 28614, {95, 96, 20910, 6582, 6, 21, 100, 0, 0, 804}},
        {"Chinese_GB2312", 7541, {95, 19, 6763, 0, 0, 0, 98, 0, 0, 566}},
        {"Chinese_HKSCS_2008", 5005, {0, -1, 2291, 574, 1701, 11, -1, -1, 0, -1}},
        {"Hangul_KSC_5601_1992", 17046, {0, 31, 4620, 0, 0, 268, 100, 0, 11172, 855}},
        {"Chinese_Big5", 13703, {0, -1, 13061, 0, 0, -1, 87, -1, 0, 543}},
        {"Chinese_GBK", 21886, {95, 20, 20902, 0, 0, 21, 100, 0, 0, 748}},
        {"Hangul_KSC_5601_1987", 8224, {0, 31, 4620, 0, 0, 268, 100, 0, 2350, 855}},
        {"Hangul_Wansung", 2350, {0, 0, 0, 0, 0, 0, 0, 0, 2350, 0}},
    };
    for (const auto &set : sets) {
        SCOPED_TRACE(set.name);
        const LanguageEntry *e = entry(t.get(), "CJK", set.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, set.count);
        int counts[Kinds] = {};
        for (int32_t k = 0; k < e->count; ++k)
            ++counts[kindOf(e->codes[k])];
        for (int k = 0; k < Kinds; ++k) {
            // Open kinds are not compared one by one, but their codes still count in the total
            // checked above.
            if (set.kinds[k] >= 0)
                EXPECT_EQ(counts[k], set.kinds[k]) << "kind " << k;
        }
    }
    // Hangul 1987 is Wansung's syllables with the same other characters as 1992.
    const LanguageEntry *ks87 = entry(t.get(), "CJK", "Hangul_KSC_5601_1987");
    const LanguageEntry *ks92 = entry(t.get(), "CJK", "Hangul_KSC_5601_1992");
    std::set<int32_t> rest87, rest92;
    for (int32_t c : codes(ks87))
        if (!(c >= 0xAC00 && c <= 0xD7A3))
            rest87.insert(c);
    for (int32_t c : codes(ks92))
        if (!(c >= 0xAC00 && c <= 0xD7A3))
            rest92.insert(c);
    // Both sets have 5874 codes left: 8224 less 2350 syllables, and 17046 less 11172.
    EXPECT_EQ(rest87, rest92);
    const struct {
        const char *name;
        int count;
    } fontSets[] = {{"Adobe_Latin_2", 250}, {"Adobe_Latin_3", 329}, {"Adobe_Latin_4", 614},
                    {"Adobe_Latin_5", 1002}, {"Microsoft_WGL4", 650}};
    for (const auto &set : fontSets) {
        const LanguageEntry *e = entry(t.get(), "CustomFontSets", set.name);
        ASSERT_NE(e, nullptr) << set.name;
        EXPECT_EQ(e->count, set.count) << set.name;
        EXPECT_EQ(e->codes[0], 0x20) << set.name;
        // The codes ascend without repeats, so 0x20 at index 0 and 0x7E at index 94 leave no gap:
        // all 95 printable ASCII characters must be there.
        EXPECT_EQ(e->codes[94], 0x7E) << set.name;
        EXPECT_EQ(e->codes[e->count - 2], 0xFB01) << set.name;
        EXPECT_EQ(e->codes[e->count - 1], 0xFB02) << set.name;
    }
}

// Each Adobe Latin set holds the one before it, and Latin 5 holds the
// letters, IPA and marks Adobe's list adds to Latin 4 (within the set's
// 1,002 codes), not the Unicode-block neighbours the list leaves out.
TEST_F(LanguageTableTest, AdobeLatinSetsHoldTheSmallerOnesAndThePublishedAdditions)
{
    const Table t = build();
    ASSERT_TRUE(t);
    const char *latin[] = {"Adobe_Latin_1", "Adobe_Latin_2", "Adobe_Latin_3", "Adobe_Latin_4", "Adobe_Latin_5"};
    // Starts at the second set, as each is compared with the one before it. Holding is transitive,
    // so the five sets form a chain and Latin 5 holds the codes of all the others.
    for (size_t i = 1; i < std::size(latin); ++i) {
        SCOPED_TRACE(latin[i]);
        const std::vector<int32_t> smaller = codes(entry(t.get(), "CustomFontSets", latin[i - 1]));
        const std::vector<int32_t> larger = codes(entry(t.get(), "CustomFontSets", latin[i]));
        const std::set<int32_t> have(larger.begin(), larger.end());
        for (int32_t c : smaller)
            EXPECT_TRUE(have.count(c)) << std::hex << "U+" << c;
    }
    const std::vector<int32_t> latin5 = codes(entry(t.get(), "CustomFontSets", "Adobe_Latin_5"));
    const std::set<int32_t> have(latin5.begin(), latin5.end());
    // Held codes stand beside near neighbours that are not: 0x0305 is in the set and 0x0310 is
    // not. A set filled by whole blocks would pass the first kind and fail the second.
    const struct {
        int32_t code;
        bool held;
    } cases[] = {
        {0x0114, true},  {0x014A, true},  {0x017F, true},  {0x01C4, true},  {0x0250, true},  {0x02B0, true},
        {0x0305, true},  {0x0366, true},  {0x20AC, true},  {0x2007, true},  {0x0182, false}, {0x0238, false},
        {0x0310, false}, {0x034F, false}, {0x0370, false}, {0x1D00, false}, {0x20BD, false}, {0xFFFD, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(have.count(c.code) == 1, c.held) << std::hex << "U+" << c.code;
}

// The sets lie in the repertoires of Python's codecs (glibc's iconv for
// HKSCS-2008, which Python does not know): every code encodes. The few
// characters taken from elsewhere than the codec are named in
// scripts/languagesets.py and listed here.
TEST_F(LanguageTableTest, CharacterSetsLieInTheirCodecs)
{
    const Table t = build();
    ASSERT_TRUE(t);
    const struct {
        const char *name;
        const char *codec;
    } sets[] = {
        {"Chinese_GBK", "gbk"},       {"Chinese_GB2312", "gb2312"},          {"Chinese_GB18030", "gb18030"},
        {"Chinese_Big5", "big5"},     {"Hangul_KSC_5601_1987", "euc_kr"},    {"Hangul_KSC_5601_1992", "cp949"},
        {"Hangul_Wansung", "euc_kr"}, {"Japanese_JIS_X_0208_1983", "cp932"}, {"Japanese_JIS_X_0213_2004", "shift_jis_2004"},
        {"Chinese_HKSCS_2008", "iconv:BIG5-HKSCS"},
    };
    // GB2312's U+2014 (the standard's reading of 0xA1AA), the overline of
    // JIS X 0201 that Windows' table leaves out, and the two combining marks
    // that HKSCS has only after E and e with circumflex (0x8862 and others).
    const std::set<std::pair<std::string, int32_t>> elsewhere = {{"Chinese_GB2312", 0x2014},
                                                                  {"Japanese_JIS_X_0208_1983", 0x203E},
                                                                  {"Chinese_HKSCS_2008", 0x0304},
                                                                  {"Chinese_HKSCS_2008", 0x030C}};
    // mkstemp writes the real name over the X's, so this has to be an array that can be changed
    // and not a pointer to a literal.
    char path[] = "/tmp/kyv-sets-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed; the stream below opens the file again by its path.
    close(fd);
    {
        // The stream lives in a block of its own, so the file is flushed and closed before Python
        // reads it.
        std::ofstream out(path);
        for (const auto &set : sets) {
            const LanguageEntry *e = entry(t.get(), "CJK", set.name);
            ASSERT_NE(e, nullptr);
            // One line for each set: name, codec, then the codes in hexadecimal, parted by blanks.
            // The script splits on white space, so neither a name nor a codec may contain any.
            out << set.name << ' ' << set.codec;
            for (int32_t k = 0; k < e->count; ++k) {
                // The known exceptions are left out of the file, so the codec is asked only about
                // codes it should have.
                if (!elsewhere.count({set.name, e->codes[k]}))
                    out << ' ' << std::hex << e->codes[k] << std::dec;
            }
            out << '\n';
        }
    }
    // Python's codecs are tried one character at a time, so the answer can name up to ten codes
    // that fail. iconv gets the whole text in one run and tells only whether it failed. Each set
    // gives one line ending in "ok" or holding "bad".
    const std::string verdict = runPython(R"(
import subprocess, sys
for line in open(sys.argv[1]):
    name, codec, *codes = line.split()
    text = "".join(chr(int(c, 16)) for c in codes)
    if codec.startswith("iconv:"):
        r = subprocess.run(["iconv", "-f", "UTF-8", "-t", codec[6:]], input=text.encode(), capture_output=True)
        bad = [] if r.returncode == 0 else ["iconv"]
    else:
        bad = []
        for ch in text:
            try:
                ch.encode(codec)
            except UnicodeEncodeError:
                bad.append("%04X" % ord(ch))
    print(name, len(codes), "ok" if not bad else "bad " + " ".join(bad[:10]))
)",
                                           {path});
    std::remove(path);
    // Without this check an empty answer would pass, since it has no "bad" in it either. Finding
    // every name shows that the script got through all the sets.
    for (const auto &set : sets)
        EXPECT_NE(verdict.find(std::string(set.name) + " "), std::string::npos) << verdict;
    EXPECT_EQ(verdict.find("bad"), std::string::npos) << verdict;
}

TEST_F(LanguageTableTest, RepeatedCodesCountOnceAndKeepTheLongerFlagArray)
{
    const Table t = build();
    ASSERT_TRUE(t);
    const LanguageEntry *jis = entry(t.get(), "CJK", "Japanese_JIS_X_0213_2004");
    ASSERT_NE(jis, nullptr);
    EXPECT_EQ(jis->count, 11209);
    // The source list repeats 49 codes (11258 - 11209). Removing them lowers count but leaves
    // flagCount at the length before, so the flag array may be longer than the codes and loops
    // have to run to count.
    EXPECT_EQ(jis->flagCount, 11258);
    EXPECT_EQ(LanguageSetNamed("Japanese_JIS_X_0213_2004")->count, 11258);
}

TEST_F(LanguageTableTest, AppendersReportBadInputAndLeaveTheEntry)
{
    // Holds the call, its status, the codes expected afterwards and the exact text on standard
    // output. The lambdas capture nothing, which is what lets them become plain function pointers.
    struct Case {
        const char *what;
        int (*append)(LanguageEntry *);
        int result;
        std::vector<int32_t> codes;
        const char *printed;
    };
    // Static, so the lambda below can use it without a capture; with one it would no longer
    // convert to a function pointer.
    static const int32_t array[] = {0x41, 0x42, 0x41};
    // A bad character anywhere refuses the whole string: "AB C" leaves not even "AB" behind.
    // Appending keeps repeats, as the array case shows; they are removed only when a table is made
    // unique.
    const Case cases[] = {
        {"range backwards", [](LanguageEntry *e) { return append_char_range(e, 0x42, 0x41); }, 1, {0x10},
         "<append_char_range> BAD RANGE from 42 to 41\n"},
        {"range of one", [](LanguageEntry *e) { return append_char_range(e, 0x41, 0x41); }, 0, {0x10, 0x41}, ""},
        {"range", [](LanguageEntry *e) { return append_char_range(e, 0x41, 0x43); }, 0, {0x10, 0x41, 0x42, 0x43}, ""},
        {"string with a blank", [](LanguageEntry *e) { return append_char_string(e, "AB C"); }, 1, {0x10},
         "<append_char_range> BAD VALUE for ASCII character 0x20 \n"},
        {"string with a byte above 127", [](LanguageEntry *e) { return append_char_string(e, "A\xC4"); }, 1, {0x10},
         "<append_char_range> BAD VALUE for ASCII character 0xc4 \n"},
        {"string with DEL", [](LanguageEntry *e) { return append_char_string(e, "A\x7F"); }, 1, {0x10},
         "<append_char_range> BAD VALUE for ASCII character 0x7f \n"},
        {"string", [](LanguageEntry *e) { return append_char_string(e, "Az"); }, 0, {0x10, 0x41, 0x7A}, ""},
        {"array in order, repeats kept", [](LanguageEntry *e) { return append_char_array(e, array, 3); }, 0,
         {0x10, 0x41, 0x42, 0x41}, ""},
        {"one code", [](LanguageEntry *e) { return append_char(e, 0x1F600); }, 0, {0x10, 0x1F600}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LooseEntry loose;
        // The entry starts with one code, so "left as it was" can be told apart from "emptied",
        // and an append from one that overwrites.
        ASSERT_EQ(append_char(&loose.e, 0x10), 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.append(&loose.e), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(codes(&loose.e), c.codes);
    }
}

// A failed reallocation leaves the entry as it was and returns 1; a table
// that cannot be built whole is not built at all.
TEST_F(LanguageTableTest, FailedAllocationsLeaveEntriesAndStopTheBuild)
{
    const struct {
        const char *what;
        int (*append)(LanguageEntry *);
    } appends[] = {
        {"code", [](LanguageEntry *e) { return append_char(e, 0x41); }},
        {"range", [](LanguageEntry *e) { return append_char_range(e, 0x41, 0x5A); }},
        {"string", [](LanguageEntry *e) { return append_char_string(e, "Abc"); }},
        {"array", [](LanguageEntry *e) {
             static const int32_t codes[] = {1, 2, 3};
             return append_char_array(e, codes, 3);
         }},
    };
    for (const auto &a : appends) {
        SCOPED_TRACE(a.what);
        LooseEntry loose;
        ASSERT_EQ(append_char(&loose.e, 0x10), 0);
        int32_t *before = loose.e.codes;
        // 0 makes the very next allocation fail and -1 lifts the limit. The test counts on each
        // append asking for memory, even for a single code; growing in larger steps would let some
        // of these calls succeed.
        zovSetAllocFailAfter(0);
        EXPECT_EQ(a.append(&loose.e), 1);
        zovSetAllocFailAfter(-1);
        // The same address as well as the same codes: the old array must neither be moved nor
        // released when the larger one cannot be had.
        EXPECT_EQ(loose.e.codes, before);
        EXPECT_EQ(codes(&loose.e), std::vector<int32_t>{0x10});
    }
    // The failure falls on the first allocation, on the next few and then far into the build. The
    // build must need more than 1200 allocations for the last value to have an effect.
    for (int after : {0, 1, 2, 3, 50, 400, 1200}) {
        SCOPED_TRACE(after);
        zovSetAllocFailAfter(after);
        LanguageTable *t = LanguageTableBuild();
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(t, nullptr);
        // Accepts the null pointer expected here, and releases the table if the build returned one
        // after all.
        LanguageTableFree(&t);
    }
}

TEST_F(LanguageTableTest, ImportanceOfAnUnknownScriptIsReported)
{
    // No field is set by hand, so this relies on zovmalloc returning zeroed memory: the first
    // entry is added to a table whose count must read 0.
    LanguageTable *t = static_cast<LanguageTable *>(zovmalloc(int(sizeof(LanguageTable))));
    ASSERT_NE(LanguageTableAddEntry(t, "Latin", "German"), nullptr);
    // Adding the same names again uses the script already there but makes a second entry; names
    // are not checked for repeats.
    ASSERT_NE(LanguageTableAddEntry(t, "Latin", "German"), nullptr);
    EXPECT_EQ(t->count, 1);
    EXPECT_EQ(t->scripts[0].count, 2);
    testing::internal::CaptureStdout();
    // An unknown script gives a message and status 1, and no script is made for it.
    EXPECT_EQ(LanguageTableSetImportance(t, "Runic", 7), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot set importance flag 7 for script Runic, script not found.\n");
    EXPECT_EQ(LanguageTableSetImportance(t, "Latin", 7), 0);
    EXPECT_EQ(t->scripts[0].importance, 7);
    // A null table is nothing to do for sorting and removing repeats, which return 0, but an error
    // for marking, which returns 1.
    EXPECT_EQ(LanguageTableSort(nullptr), 0);
    EXPECT_EQ(LanguageTableUnique(nullptr), 0);
    EXPECT_EQ(LanguageTableMark(nullptr, nullptr, 0), 1);
    LanguageTableFree(&t);
    // The caller's pointer is cleared, which is why the second call below does no harm.
    EXPECT_EQ(t, nullptr);
    LanguageTableFree(&t);
}

// Codes given twice, or a table marked twice, set each flag once.
TEST_F(LanguageTableTest, MarkingTwiceCountsEachCodeOnce)
{
    const Table t = build();
    ASSERT_TRUE(t);
    std::vector<int32_t> font;
    for (int32_t c = 0x20; c <= 0x7E; ++c)
        font.push_back(c);
    // After the 95 printable ASCII characters come one repeat, a negative code and the largest
    // 32-bit number. The last two are in no entry, and marking has to pass over them without an
    // error.
    font.push_back(0x41);
    font.push_back(-5);
    font.push_back(0x7FFFFFFF);
    ASSERT_EQ(LanguageTableMark(t.get(), font.data(), int32_t(font.size())), 0);
    // The second run must find the flags already set and leave found alone; counting again would
    // double it.
    ASSERT_EQ(LanguageTableMark(t.get(), font.data(), int32_t(font.size())), 0);
    // Missing is what lies outside ASCII: Tahitian has 36 codes, 26 of them ASCII letters, which
    // leaves the 10 vowels with macron. German leaves 67 - 52 = 15, and Russian has no ASCII codes
    // at all.
    const struct {
        const char *script, *name;
        int missing;
    } rows[] = {
        {"Latin", "Afar", 0}, {"Latin", "Comorian", 0}, {"Latin", "Tahitian", 10}, {"Latin", "German", 15},
        {"Cyrillic", "Russian", 78}, {"CustomFontSets", "Adobe_Latin_1", 229 - 95},
    };
    for (const auto &row : rows) {
        const LanguageEntry *e = entry(t.get(), row.script, row.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count - e->found, row.missing) << row.name;
        int flagged = 0;
        for (int32_t k = 0; k < e->count; ++k) {
            flagged += e->flags[k];
            EXPECT_EQ(e->flags[k] == 1, e->codes[k] >= 0x20 && e->codes[k] <= 0x7E) << row.name;
        }
        // The flags are 0 or 1, so their sum is the number of marked codes; found must not drift
        // from it.
        EXPECT_EQ(flagged, e->found) << row.name;
    }
}

TEST_F(LanguageTableTest, UnicodeNamesOfTheList)
{
    EXPECT_EQ(UnicodeNameTableSize(), 246877);
    // Several cases sit on the edge of a range: 0x9FCB is the last ideograph and 0x9FCC is already
    // unknown, and likewise 0x10FFFD and 0x10FFFE. Ranges answer with one common name in angle
    // brackets, and a negative code is unknown, not an error. A newer character list would change
    // some of the "UNKNOWN" rows.
    const struct {
        int32_t code;
        const char *name;
    } cases[] = {
        {0x0041, "LATIN CAPITAL LETTER A"}, {0x4E00, "<CJK Ideograph>"},     {0x0378, "UNKNOWN"},
        {0x0000, "<control>"},              {0x9FCB, "<CJK Ideograph>"},     {0x9FCC, "UNKNOWN"},
        {0xAC00, "<Hangul Syllable>"},      {0x10FFFD, "<Plane 16 Private Use>"}, {0x10FFFE, "UNKNOWN"},
        {-1, "UNKNOWN"},                    {0x1F600, "UNKNOWN"}, // added in Unicode 6.1
        {0x2A6D6, "<CJK Ideograph Extension B>"}, {0x00C4, "LATIN CAPITAL LETTER A WITH DIAERESIS"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(UnicodeCharName(c.code), c.name) << std::hex << c.code;
    // Strictly ascending, so no code is named twice.
    for (int i = 1; i < UnicodeNamedCharacterCount; ++i)
        ASSERT_LT(UnicodeNamedCharacters[i - 1].code, UnicodeNamedCharacters[i].code);
}

// Names never change once given: every named character of the list is
// named alike by Python's own, later, database.
TEST_F(LanguageTableTest, UnicodeNamesAgreeWithPython)
{
    std::string list;
    int named = 0;
    for (const UnicodeNamePair &pair : UnicodeNamedCharacters) {
        // Names in angle brackets stand for controls and ranges. Python gives such characters no
        // name of that form, so they would all count as differing.
        if (pair.name[0] == '<')
            continue;
        // Each line is a decimal code, a semicolon and the name, such as "65;LATIN CAPITAL LETTER
        // A". The script splits at the semicolon, which no character name contains.
        list += std::to_string(pair.code) + ";" + pair.name + "\n";
        ++named;
    }
    char path[] = "/tmp/kyv-names-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, list.data(), list.size()), ssize_t(list.size()));
    close(fd);
    // A character that Python does not know gives an empty name and counts as differing, so its
    // database has to be at least as new as the list. The number of lines read is printed as well,
    // to show that none was lost.
    const std::string verdict = runPython(R"(
import sys, unicodedata
bad = []
n = 0
for line in open(sys.argv[1]):
    code, name = line.rstrip("\n").split(";")
    n += 1
    if unicodedata.name(chr(int(code)), "") != name:
        bad.append(code)
print(n, "differ:", " ".join(bad[:10]))
)",
                                           {path});
    std::remove(path);
    // Without differences the script prints a blank and a line end after the colon, so this
    // comparison needs runPython to trim the end of the output.
    EXPECT_EQ(verdict, std::to_string(named) + " differ:");
    // Keeps an empty or badly shortened list from passing, as its comparison would find no
    // difference.
    EXPECT_GT(named, 21000);
}

std::string readFile(const std::string &path)
{
    // Binary mode keeps each CR LF as it was written. A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(LanguageTableTest, TheListingEndsLinesInCrLfAndBreaksAfterThirtyCharacters)
{
    LanguageTable *t = static_cast<LanguageTable *>(zovmalloc(int(sizeof(LanguageTable))));
    LanguageEntry *thirty = LanguageTableAddEntry(t, "Latin", "Thirty");
    // 0x41 to 0x5E are exactly thirty characters, so the line is full just as the entry ends.
    append_char_range(thirty, 0x41, 0x5E);
    LanguageEntry *two = LanguageTableAddEntry(t, "Greek", "Two");
    append_char(two, 0x3B1);
    // The two codes take two and four bytes in UTF-8: CE B1 and F0 9F 98 80.
    append_char(two, 0x1F600);
    char dir[] = "/tmp/kyv-listing-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/languages.utf8";
    LanguageTableSetListingPath(path.c_str());
    EXPECT_EQ(LanguageTableWrite(t), 0);
    std::string expected = "-------- Script: Latin \r\n\r\n---- Language: Thirty \r\n\r\n";
    for (char c = 'A'; c <= '^'; ++c)
        expected += std::string(1, c) + " ";
    // "Thirty" is followed by three line ends, one of them the break after the thirtieth
    // character, while "Two" has only the usual two.
    expected += "\r\n\r\n\r\n-------- Script: Greek \r\n\r\n---- Language: Two \r\n\r\n\xCE\xB1 \xF0\x9F\x98\x80 \r\n\r\n";
    EXPECT_EQ(readFile(path), expected);
    // A null table gives an empty file; a file that cannot be made, a status.
    EXPECT_EQ(LanguageTableWrite(nullptr), 0);
    // The listing from before is gone: writing replaces the file and does not add to it.
    EXPECT_EQ(readFile(path), "");
    const std::string missing = std::string(dir) + "/no/such/folder/languages.utf8";
    LanguageTableSetListingPath(missing.c_str());
    EXPECT_NE(LanguageTableWrite(t), 0);
    // The path is set back while the strings it came from still exist, so that no later write goes
    // to this folder.
    LanguageTableSetListingPath(nullptr);
    std::remove(path.c_str());
    rmdir(dir);
    // A surrogate in the table cannot be written in strict UTF-8: reported, skipped.
    append_char(two, 0xD800);
    char dir2[] = "/tmp/kyv-listing-XXXXXX";
    ASSERT_NE(mkdtemp(dir2), nullptr);
    const std::string path2 = std::string(dir2) + "/languages.utf8";
    LanguageTableSetListingPath(path2.c_str());
    testing::internal::CaptureStdout();
    // A character that cannot be converted does not fail the call; the status stays 0 and only the
    // message tells of it.
    EXPECT_EQ(LanguageTableWrite(t), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BAD Conversion Result 3\n");
    // The blank that follows each character is written for the skipped one too, hence two blanks
    // before the line end.
    EXPECT_NE(readFile(path2).find("\xF0\x9F\x98\x80  \r\n"), std::string::npos);
    LanguageTableSetListingPath(nullptr);
    std::remove(path2.c_str());
    rmdir(dir2);
    LanguageTableFree(&t);
}

TEST_F(LanguageTableTest, TheReportListsUpToTwentyMissingCharacters)
{
    LanguageTable *t = static_cast<LanguageTable *>(zovmalloc(int(sizeof(LanguageTable))));
    // The rows lie on both sides of the limit: 25 - 5 = 20 missing characters are listed, 26 - 5 =
    // 21 are not. The empty row has nothing to divide by and is reported as 100 percent.
    const struct {
        const char *name;
        int count;
        int marked;
    } rows[] = {{"Complete", 5, 5}, {"Twenty", 25, 5}, {"TwentyOne", 26, 5}, {"Empty", 0, 0}};
    for (const auto &row : rows) {
        LanguageEntry *e = LanguageTableAddEntry(t, "Latin", row.name);
        // With a count of 0 the range would run from 0x41 to 0x40, which append_char_range refuses
        // with a message.
        if (row.count)
            append_char_range(e, 0x41, 0x41 + row.count - 1);
        // Flags and found are filled in by hand, so the report is tested without
        // LanguageTableMark. The extra element keeps the size above zero for the empty row, and
        // the flags not set below rely on zovmalloc giving zeroed memory.
        e->flags = static_cast<int32_t *>(zovmalloc(int(sizeof(int32_t) * (row.count + 1))));
        e->flagCount = e->count;
        for (int k = 0; k < row.marked; ++k)
            e->flags[k] = 1;
        e->found = row.marked;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(LanguageTableReport(t), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    std::string expected = "found     5 of     5 characters (percentage 100.0) for script Latin language Complete\n"
                           "found     5 of    25 characters (percentage  20.0) for script Latin language Twenty\n"
                           "    less or equal than 20 characters are missing - here is a listing of the missing Unicodes:\n";
    // The first five codes, 0x41 to 0x45, are marked; the missing ones run from 0x46 to 0x59,
    // twenty lines in all.
    for (int c = 0x46; c < 0x41 + 25; ++c) {
        char line[128];
        std::snprintf(line, sizeof line, "    Unicode %04x is missing, %s\n", c, UnicodeCharName(c));
        expected += line;
    }
    expected += "found     5 of    26 characters (percentage  19.2) for script Latin language TwentyOne\n"
                "found     0 of     0 characters (percentage 100.0) for script Latin language Empty\n";
    EXPECT_EQ(out, expected);
    testing::internal::CaptureStdout();
    LanguageTableDump(t);
    const std::string dump = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start, so this asks whether the dump begins with
    // the text.
    EXPECT_EQ(dump.rfind("-------------------- Script: Latin -----------------\n"
                         "    -------------------- Language: Complete -----------------\n"
                         "    0041 0042 0043 0044 0045 \n",
                         0),
              0u);
    // 0x41 to 0x4A are ten codes: the dump starts a new, indented line after each ten.
    EXPECT_NE(dump.find("004a \n    004b"), std::string::npos);
    LanguageTableFree(&t);
}

} // namespace
