// The OS/2 range bits, the code-page character sets and the range computation.
#include <gtest/gtest.h>

#include "os2ranges.h"
#include "pythonrun.h"
#include "sfntfile.h"
#include "ttcfile.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each check gets a fresh copy of the table, because OS2CheckRanges writes its assigned and found
// counts into the rows it is handed.
std::vector<UnicodeRangeRow> tableCopy()
{
    return std::vector<UnicodeRangeRow>(UnicodeRangeTable, UnicodeRangeTable + UnicodeRangeTableRows);
}

// A code list of the cmap's own form: code, selector, glyph.
struct Codes {
    // The list points into this vector, so an object has to stay in place while its list is in
    // use, and the vector may not grow after the constructor.
    std::vector<CmapMapping> entries;
    CmapMappingList list{};

    explicit Codes(const std::vector<int32_t> &codes)
    {
        for (int32_t c : codes)
            entries.push_back({uint32_t(c), kCmapPlainSelector, 1, 0});
        list = {uint32_t(entries.size()), uint32_t(entries.size()), entries.data()};
    }
    const CmapMappingList *get() const { return &list; }
};

std::vector<int32_t> span(int32_t first, int32_t last)
{
    std::vector<int32_t> codes;
    for (int32_t c = first; c <= last; ++c)
        codes.push_back(c);
    return codes;
}

// Holds what one call of OS2CheckRanges returned or wrote. The status -1 and changed 99 are values
// no test expects, so an output the call leaves alone shows up. The totals and found arrays are
// indexed by code-page bit.
struct CheckRun {
    int status = -1;
    uint16_t changed = 99;
    int32_t totals[64] = {};
    int32_t found[64] = {};
    std::vector<UnicodeRangeRow> rows = tableCopy();
    std::string output;

    int rowOf(const char *name) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (strcmp(rows[i].name, name) == 0)
                return int(i);
        return -1;
    }
};

// Runs the check with its output captured. Mode 0 only reports, mode 1 also corrects the record,
// which is why it comes in by reference. Standard output is kept for the tests to search, standard
// error is dropped. GoogleTest allows one capture per stream at a time, so a caller may not have
// its own open.
CheckRun check(Os2Record &record, const std::vector<int32_t> &codes, int mode)
{
    CheckRun run;
    Codes list(codes);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.status = OS2CheckRanges("test.ttf", &record, list.get(), mode, &run.changed, run.totals, run.found,
                                run.rows.data(), int(run.rows.size()));
    run.output = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return run;
}

Os2Record recordOf(uint16_t version, uint32_t cp1, uint32_t cp2 = 0)
{
    Os2Record r{};
    r.version = version;
    r.ulCodePageRange1 = cp1;
    r.ulCodePageRange2 = cp2;
    return r;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Numbers 0 to 127 run through the four Unicode words and 128 to 191 through the two code-page
// words, 32 bits to a word: 157 = 128 + 29 is bit 29 of ulCodePageRange1. Set and clear tell
// whether the bit changed, while toggle returns the new state; the order of the calls in the loop
// depends on that.
TEST(OS2RangeBits, NumbersReachTheSixWordsAndNothingElse)
{
    struct Case {
        int n;
        uint32_t Os2Record::*word;
        uint32_t mask;
    } cases[] = {
        {0, &Os2Record::ulUnicodeRange1, 1u},          {31, &Os2Record::ulUnicodeRange1, 1u << 31},
        {32, &Os2Record::ulUnicodeRange2, 1u},         {95, &Os2Record::ulUnicodeRange3, 1u << 31},
        {127, &Os2Record::ulUnicodeRange4, 1u << 31},  {128, &Os2Record::ulCodePageRange1, 1u},
        {157, &Os2Record::ulCodePageRange1, 1u << 29}, {191, &Os2Record::ulCodePageRange2, 1u << 31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        Os2Record r{};
        EXPECT_EQ(OS2RangeSetAssign(&r, c.n, 7), 1); // any nonzero is 1
        EXPECT_EQ(r.*c.word, c.mask);
        EXPECT_EQ(OS2RangeSetTest(&r, c.n), 1);
        EXPECT_EQ(OS2RangeSetSet(&r, c.n), 0); // already set
        EXPECT_EQ(OS2RangeSetToggle(&r, c.n), 0);
        EXPECT_EQ(r.*c.word, 0u);
        EXPECT_EQ(OS2RangeSetToggle(&r, c.n), 1);
        EXPECT_EQ(OS2RangeSetClear(&r, c.n), 1);
        EXPECT_EQ(OS2RangeSetClear(&r, c.n), 0);
    }
    // The Unicode and code-page forms reach only their own bits.
    Os2Record r{};
    // 57 = 32 + 25 lands in the second Unicode word. The code-page forms count from 128, so their
    // 29 is the general number 157.
    EXPECT_EQ(OS2UnicodeRangeSet(&r, 57), 1);
    EXPECT_EQ(r.ulUnicodeRange2, 1u << 25);
    EXPECT_EQ(OS2CodePageRangeSet(&r, 29), 1);
    EXPECT_EQ(r.ulCodePageRange1, 1u << 29);
    EXPECT_EQ(OS2CodePageRangeToggle(&r, 63), 1);
    EXPECT_EQ(r.ulCodePageRange2, 1u << 31);
    EXPECT_EQ(OS2CodePageRangeTest(&r, 29), 1);
    EXPECT_EQ(OS2UnicodeRangeTest(&r, 57), 1);

    // Kept to show, by comparing the whole record at the end, that no refused number changed a bit
    // anywhere.
    const Os2Record before = r;
    for (int n : {-1, 192, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(OS2RangeSetTest(&r, n), 0);
        EXPECT_EQ(OS2RangeSetAssign(&r, n, 1), 0);
        EXPECT_EQ(OS2RangeSetToggle(&r, n), 0);
    }
    // 128 is valid in the general form but not here, where it would reach the first code-page
    // word. Likewise code page 64 would be number 192, past the last word.
    for (int n : {128, 160, -1}) {
        EXPECT_EQ(OS2UnicodeRangeTest(&r, n), 0);
        EXPECT_EQ(OS2UnicodeRangeToggle(&r, n), 0);
    }
    for (int c : {64, 100, -1}) {
        EXPECT_EQ(OS2CodePageRangeTest(&r, c), 0);
        EXPECT_EQ(OS2CodePageRangeSet(&r, c), 0);
        EXPECT_EQ(OS2CodePageRangeToggle(&r, c), 0);
    }
    EXPECT_EQ(memcmp(&r, &before, sizeof r), 0);
    EXPECT_EQ(OS2RangeSetTest(nullptr, 0), 0);
    EXPECT_EQ(OS2RangeSetSet(nullptr, 0), 0);
    EXPECT_EQ(OS2RangeSetToggle(nullptr, 0), 0);
}

// The table has one row for each of the 64 code-page bits, and only the rows listed here hold a
// set. The percent is the share of its codes that must be found for the bit.
TEST(CodePageSets, SixteenFilledRowsOfTheirCountsSortedOnce)
{
    CodePageCharSets *sets = CodePageCharSetsBuild();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->count, 64);
    struct Row {
        int bit;
        const char *name;
        int count, percent;
    } filled[] = {
        {0, "Latin-1", 206, 100},           {1, "Latin-2", 217, 100},
        {2, "Cyrillic", 221, 100},          {3, "Greek", 206, 100},
        {4, "Turkish", 215, 100},           {5, "Hebrew", 200, 100},
        {6, "Arabic", 223, 100},            {7, "Baltic", 203, 100},
        {8, "Vietnam", 187, 99},            {16, "Thai", 87, 100},
        {17, "Japanese JIS", 7485, 90},     {18, "Chinese Simplified", 7541, 90},
        {19, "Korean Wansung", 2349, 90},   {20, "Chinese Big5", 13588, 90},
        {21, "Korean Johab", 12525, 90},    {29, "Maclatin", 221, 100},
    };
    std::set<int> bits;
    for (const Row &f : filled) {
        SCOPED_TRACE(f.name);
        bits.insert(f.bit);
        const CodePageCharSet &s = sets->rows[f.bit];
        EXPECT_STREQ(s.name, f.name);
        EXPECT_EQ(s.count, f.count);
        EXPECT_EQ(s.percent, f.percent);
        ASSERT_NE(s.chars, nullptr);
        // adjacent_find looks for a neighbouring pair that isn't strictly rising, so reaching the
        // end proves both the order and that no code occurs twice. The search in
        // SortedCodesContain needs that order.
        EXPECT_TRUE(std::adjacent_find(s.chars, s.chars + s.count, [](int32_t a, int32_t b) { return a >= b; }) ==
                    s.chars + s.count);
        EXPECT_GE(s.chars[0], 0x20);
    }
    for (int c = 0; c < 64; ++c)
        if (!bits.count(c)) {
            EXPECT_EQ(sets->rows[c].count, 0) << c;
            EXPECT_EQ(sets->rows[c].chars, nullptr) << c;
            EXPECT_EQ(sets->rows[c].name, nullptr) << c;
        }
    // The five CJK sets by what they hold.
    const auto holds = [&](int bit, int32_t code) {
        return SortedCodesContain(code, sets->rows[bit].chars, sets->rows[bit].count) == 1;
    };
    // Bit 19 holds only part of the Hangul syllables: U+D79B is in it and U+D79D isn't, while bit
    // 21 reaches the last one, U+D7A3.
    EXPECT_TRUE(holds(19, 0xAC00));
    EXPECT_TRUE(holds(19, 0xD79B));
    EXPECT_FALSE(holds(19, 0xD79D));
    EXPECT_FALSE(holds(19, 0x41));
    EXPECT_TRUE(holds(21, 0xD7A3));
    EXPECT_FALSE(holds(21, 0x4E00)); // no hanja
    EXPECT_TRUE(holds(17, 0xFF61));  // halfwidth katakana
    EXPECT_TRUE(holds(18, 0x41));
    EXPECT_TRUE(holds(20, 0x41));
    CodePageCharSetsFree(&sets);
    EXPECT_EQ(sets, nullptr);
    CodePageCharSetsFree(&sets);
}

// Python's codecs under the rules of each single-byte set.
TEST(CodePageSets, SingleByteSetsAreTheirCodecsUnderTheRules)
{
    // Decodes the bytes 0x20 to 0xFF with each codec, skipping those it leaves undefined, then
    // takes away the first set of a rule and adds the second. Each printed line is the bit
    // followed by its codes in ascending order. For bit 3, for instance, U+20AC goes and U+2212
    // comes in.
    const std::string listing = runPython(R"(
def cp(codec):
    s = set()
    for b in range(0x20, 256):
        try:
            s.add(ord(bytes([b]).decode(codec)))
        except UnicodeDecodeError:
            pass
    return s
R = lambda a, b: set(range(a, b + 1))
rules = [
    (0, 'cp1252', {0x7f, 0x17d, 0x17e, 0x20ac} | R(0xf7, 0xff), set()),
    (1, 'cp1250', {0x7f, 0x20ac}, set()),
    (2, 'cp1251', {0x7f, 0x20ac}, set()),
    (3, 'cp1253', {0x7f, 0x384, 0x3aa, 0x3ab, 0x2015, 0x20ac}, {0xaa, 0xb4, 0xcf, 0x178, 0x2212}),
    (4, 'cp1254', {0x7f, 0x20ac}, set()),
    (5, 'cp1255', {0x7f}, set()),
    (6, 'cp1256', {0x7f}, set()),
    (7, 'cp1257', {0x7f, 0xa8, 0xaf, 0xb4, 0xb8, 0x2c7, 0x2d9, 0x2db, 0x20ac}, set()),
    (29, 'mac_roman', {0x7f, 0xa0, 0xaf, 0xb7, 0x3a9, 0x2044, 0x20ac, 0xf8ff, 0xfb01, 0xfb02},
     {0xa4, 0x2c9, 0x2126, 0x2215, 0x2219, 0xf001, 0xf002}),
]
for bit, codec, without, add in rules:
    print(bit, ' '.join(str(c) for c in sorted((cp(codec) - without) | add)))
)");
    CodePageCharSets *sets = CodePageCharSetsBuild();
    ASSERT_NE(sets, nullptr);
    std::istringstream in(listing);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int bit;
        ASSERT_TRUE(bool(fields >> bit)) << line;
        SCOPED_TRACE(bit);
        std::vector<int32_t> expected;
        for (int32_t c; fields >> c;)
            expected.push_back(c);
        const CodePageCharSet &s = sets->rows[bit];
        EXPECT_EQ(std::vector<int32_t>(s.chars, s.chars + s.count), expected);
        ++lines;
    }
    // Without this a script that printed nothing would pass, as the loop above would never run.
    EXPECT_EQ(lines, 9);
    CodePageCharSetsFree(&sets);
}

// Sorting keeps repeated codes and only reports them: {0x42, 0x41, 0x43, 0x41} stays four long
// with 0x41 twice, and the message gives that code in decimal and hex.
TEST(CodePageSets, FillSortsAndReportsDoubles)
{
    CodePageCharSet row{};
    const int32_t source[] = {0x42, 0x41, 0x43, 0x41};
    testing::internal::CaptureStdout();
    EXPECT_EQ(CodePageCharSetFill(&row, 4, source, "Test", 50), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(out, "longcompare: Double value dec 65 hex 41\n")) << out;
    EXPECT_EQ(std::vector<int32_t>(row.chars, row.chars + 4), (std::vector<int32_t>{0x41, 0x41, 0x42, 0x43}));
    EXPECT_STREQ(row.name, "Test");
    EXPECT_EQ(row.percent, 50);
    // The missing list: found ones are negated; eight to a line.
    CodePageCharSet nine{};
    const std::vector<int32_t> codes = span(0x100, 0x108);
    ASSERT_EQ(CodePageCharSetFill(&nine, 9, codes.data(), "Nine", 100), 0);
    // A found code is marked by negating it in place, and the printer skips it. Nine codes less
    // one fill a line of eight exactly, which must end in a single newline; with a second one
    // marked, the short line of seven ends in the same way.
    nine.chars[1] = -nine.chars[1];
    testing::internal::CaptureStdout();
    CodePageCharSetPrintMissing(&nine);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "missing for codepage Nine\n0x0100 0x0102 0x0103 0x0104 0x0105 0x0106 0x0107 0x0108 \n");
    nine.chars[0] = -nine.chars[0];
    testing::internal::CaptureStdout();
    CodePageCharSetPrintMissing(&nine);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "missing for codepage Nine\n0x0102 0x0103 0x0104 0x0105 0x0106 0x0107 0x0108 \n");
    // The fill allocated the codes and the name. These rows stand on the stack outside a
    // CodePageCharSets, so the test releases both itself.
    for (CodePageCharSet *r : {&row, &nine}) {
        zovfree(&r->chars);
        zovfree(&r->name);
    }
}

// A row's assigned count covers the codes from its first to its last, with surrogates and private
// use included: Hangul gives 0xD7A3 - 0xAC00 + 1 = 11172, though the block runs on to 0xD7AF. The
// Reserved row, 0 to 0, counts as empty although U+0000 is assigned, and its old 9 is overwritten.
TEST(AssignedCodes, BlocksCountTheNameListByBinarySearch)
{
    std::vector<UnicodeRangeRow> rows = {
        {0, 0x0000, 0x007F, 0, 0, "Basic Latin"},
        {56, 0xAC00, 0xD7AF, 0, 0, "Hangul Syllables"},
        {57, 0xD800, 0xDFFF, 0, 0, "Surrogates"},
        {90, 0xF0000, 0xFFFFD, 0, 0, "Private Use (plane 15)"},
        {0, 0x0000, 0x10FFFF, 0, 0, "everything"},
        {0, 0x0378, 0x0379, 0, 0, "unassigned in Greek"},
        {123, 0, 0, 9, 9, "Reserved"},
    };
    UnicodeRangeCountAssigned(rows.data(), int(rows.size()));
    const int expected[] = {128, 11172, 2048, 65534, 246877, 0, 0};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].assigned, expected[i]) << rows[i].name;
    // Neighbours mark where assigned stretches end: U+9FCB is in the list and U+9FCC isn't, and
    // U+10FFFD is followed by the unassigned U+10FFFE.
    struct Case {
        int32_t code;
        int assigned;
    } cases[] = {{0x41, 1}, {0x378, 0}, {0x4E00, 1}, {0x9FCB, 1}, {0x9FCC, 0}, {0xD800, 1}, {0x20000, 1},
                 {0x10FFFD, 1}, {0x10FFFE, 0}, {-1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(UnicodeIsAssigned(c.code), c.assigned) << std::hex << c.code;
    Codes list({0x41, 0x20000});
    EXPECT_EQ(CodeListContains(0x20000, list.get()), 1);
    EXPECT_EQ(CodeListContains(0x42, list.get()), 0);
    EXPECT_EQ(CodeListContains(0x41, nullptr), 0);
    const int32_t sorted[] = {1, 5, 9};
    EXPECT_EQ(SortedCodesContain(5, sorted, 3), 1);
    EXPECT_EQ(SortedCodesContain(6, sorted, 3), 0);
    EXPECT_EQ(SortedCodesContain(1, sorted, 0), 0);
}

// Of the eight codes only 0x41, 0x42 and 0x20000 count, each once however often it is listed.
// U+20000 goes into two rows, its own block and that of bit 57, which counts supplementary codes
// rather than surrogates: U+D800 adds nothing.
TEST(CheckRanges, BlocksCountEachCodeOnceAndBit57TheSupplementaryOnes)
{
    Os2Record r = recordOf(4, 1);
    // U+20000 twice (a damaged format 12 with overlapping groups), a
    // surrogate, a code past U+10FFFF and one outside every block.
    const std::vector<int32_t> codes = {0x41, 0x42, 0x41, 0x20000, 0x20000, 0xD800, 0x110000, 0x0870};
    CheckRun run = check(r, codes, 0);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.rows[77].bit, 57);
    EXPECT_EQ(run.rows[77].found, 1);
    EXPECT_EQ(run.rows[77].assigned, 0);
    EXPECT_EQ(run.rows[run.rowOf("Basic Latin")].found, 2);
    EXPECT_EQ(run.rows[run.rowOf("Basic Latin")].assigned, 128);
    EXPECT_EQ(run.rows[run.rowOf("CJK Unified Ideographs Extension B")].found, 1);
    // The sum over the rows would show a stray count in a row that isn't looked at by name.
    int total = 0;
    for (const UnicodeRangeRow &row : run.rows)
        total += row.found;
    EXPECT_EQ(total, 4); // A, B, U+20000 in its block and in bit 57
    EXPECT_TRUE(contains(run.output, "Index bit 57 = 77 \n"));
    EXPECT_TRUE(contains(run.output, "\n\nUnicodeRange 00000000 00000000 00000000 00000000\n\n"));
    EXPECT_TRUE(contains(run.output, "bit   0 firstuni 0X00000 lastuni 0x0007f calc.   128 assigned    128 found      2 "
                                     "desc. \"Basic Latin\",\n"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "bit 123 firstuni 0X00000 lastuni 0x00000 calc.     0 assigned      0 found      0 "
                                     "desc. \"Reserved\",\n"));

    // The first of two rows that share a code takes it.
    std::vector<UnicodeRangeRow> rows = {{57, 0, 0, 0, 0, "57"}, {1, 0x40, 0x50, 0, 0, "a"}, {2, 0x45, 0x60, 0, 0, "b"}};
    // 0x46 lies in both blocks, 0x40 to 0x50 and 0x45 to 0x60, and goes to the first; 0x55 is
    // listed twice and counts once. That makes 2 and 1.
    Codes list({0x41, 0x46, 0x55, 0x55});
    uint16_t changed = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(OS2CheckRanges("x", &r, list.get(), 0, &changed, nullptr, nullptr, rows.data(), 3), 0);
    // Without a row of bit 57 it cannot run.
    EXPECT_EQ(OS2CheckRanges("x", &r, list.get(), 0, &changed, nullptr, nullptr, rows.data() + 1, 2), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rows[1].found, 2);
    EXPECT_EQ(rows[2].found, 1);
}

// A bit is set when the found codes reach the set's percentage, rounded down: 187 * 99 / 100 =
// 185.13, so 185 Vietnamese codes are enough and 184 aren't; 2349 * 90 / 100 = 2114.1 asks for
// 2114 in Wansung. When no bit is left, bit 0 is set, which is where the 0x1 after the two failing
// rows comes from.
TEST(CheckRanges, CodePageDecisionsByThreshold)
{
    const std::vector<int32_t> ascii = span(0x20, 0x7E);
    std::vector<int32_t> viet185 = ascii, viet184;
    for (int32_t c = 0x1EA0; c <= 0x1EF9; ++c)
        viet185.push_back(c); // 95 + 90 = 185 of 187
    viet184.assign(viet185.begin(), viet185.end() - 1);
    // All 11172 syllables. They fill Wansung's 2349 but not Johab, which needs 90 percent of
    // 12525, about 11272, so bit 19 comes on and bit 21 doesn't.
    const std::vector<int32_t> hangul = span(0xAC00, 0xD7A3);
    std::vector<int32_t> wansung2114, wansung2113;
    {
        CodePageCharSets *sets = CodePageCharSetsBuild();
        ASSERT_NE(sets, nullptr);
        // Taking the first codes of the set itself fixes the number found; they are copied because
        // the sets are freed at the end of the block.
        wansung2114.assign(sets->rows[19].chars, sets->rows[19].chars + 2114);
        wansung2113.assign(sets->rows[19].chars, sets->rows[19].chars + 2113);
        CodePageCharSetsFree(&sets);
    }
    // Builds the 206 codes of Latin-1: 95 + 87 from the two printable stretches and 24 more from
    // the list. With all of them found, bit 29 comes on beside bit 0, although 206 codes can't
    // fill its own 221.
    std::vector<int32_t> latin1;
    for (int32_t c : span(0x20, 0xFF))
        if (c != 0x7F && (c < 0x80 || c > 0x9F) && c < 0xF7)
            latin1.push_back(c);
    for (int32_t c : {0x152, 0x153, 0x160, 0x161, 0x178, 0x192, 0x2C6, 0x2DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A,
                      0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x2122})
        latin1.push_back(c);
    // A found value of -1 means that the row doesn't look at that set. The codes are held by
    // pointer, so the vectors above have to outlive the table.
    struct Case {
        const char *name;
        const std::vector<int32_t> *codes;
        uint32_t cp1before, cp1after;
        int found0, found8, found19;
    } cases[] = {
        {"Vietnam 185 of 187", &viet185, 0x1, 0x100, -1, 185, -1},
        {"Vietnam 184 of 187", &viet184, 0x100, 0x1, -1, 184, -1},
        {"Wansung 2114", &wansung2114, 0x1, 0x80000, -1, -1, 2114},
        {"Wansung 2113", &wansung2113, 0x80001, 0x1, -1, -1, 2113},
        {"all of Latin-1, bits 0 and 29 clear", &latin1, 0x4, 0x20000001, 206, -1, -1},
        {"Hangul only, Mac Roman set", &hangul, 0x20000000, 0x00080000, -1, -1, 2349},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Os2Record r = recordOf(4, c.cp1before);
        CheckRun run = check(r, *c.codes, 1);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(r.ulCodePageRange1, c.cp1after) << std::hex << r.ulCodePageRange1;
        EXPECT_EQ(run.changed, 1);
        if (c.found0 >= 0)
            EXPECT_EQ(run.found[0], c.found0);
        if (c.found8 >= 0)
            EXPECT_EQ(run.found[8], c.found8);
        if (c.found19 >= 0)
            EXPECT_EQ(run.found[19], c.found19);
        EXPECT_EQ(run.totals[8], 187);
        EXPECT_EQ(run.totals[19], 2349);
        EXPECT_EQ(run.totals[9], 0);
    }
}

// In mode 1 an unknown version, 0 or 9, becomes 1, the second code-page word and the reserved bits
// are cleared, and bits whose characters aren't found go as well; mode 0 prints but leaves the
// record alone and changed at 0. Bits 30 and 31 can't be tested against characters: bit 30 is
// cleared when correcting, bit 31 stays when only reporting. If nothing remains, bit 0 is set.
TEST(CheckRanges, VersionsReservedBitsAndAnEmptyList)
{
    struct Case {
        const char *name;
        uint16_t version;
        uint32_t cp1, cp2;
        int mode;
        std::vector<int32_t> codes;
        uint16_t versionAfter;
        uint32_t cp1After, cp2After;
        uint16_t changed;
        std::vector<std::string> lines;
    } cases[] = {
        {"version 0, reporting", 0, 0x3, 0, 0, {}, 0, 0x3, 0, 0,
         {"Unknown OS2 Table version: 0 in test.ttf\n",
          "CodePageRangeBits word 0 bit  0 set for \"Latin 1\" - found 0 of 206 chars.\n",
          "CodePageRangeBits  1 (word 0 bit  1) is set, found only 0 of 217 chars for \"Latin 2: Eastern Europe\" in "
          "test.ttf\n"}},
        {"version 0, correcting", 0, 0x3, 5, 1, span(0x20, 0x7E), 1, 0x1, 0, 1,
         {"Unknown OS2 Table version: 0 in test.ttf\n"}},
        {"version 9, correcting", 9, 0, 0, 1, {}, 1, 0x1, 0, 1, {"Unknown OS2 Table version: 9 in test.ttf\n"}},
        {"empty list, correcting", 4, 0x000100FF, 0, 1, {}, 4, 0x1, 0, 1,
         {"CodePageRangeBits 16 (word 0 bit 16) is set, found only 0 of 87 chars for \"Thai\" in test.ttf\n",
          "CodePageRangeBits  0 (word 0 bit  0) is set, found only 0 of 206",
          "CodePageRangeBits 00 should be 1 because there is no bit set at all in test.ttf.\n"}},
        {"reserved bits and word 2", 1, 0x4000FE01 | 0x1C00000, 0xDFFF0000, 1, {}, 1, 0x1, 0, 1,
         {"CodePageRange[1] should be zero, but is unclear (0xdfff0000)in test.ttf\n",
          "bit 9 should be zero, but is set in test.ttf\n", "bit 22 should be zero, but is set in test.ttf\n",
          "bit 30 should be zero, but is set in test.ttf\n",
          "CodePageRangeBits word 0 bit 30 is set for \"OEM Character Set\" but cannot be checked !\n"}},
        {"bit 31 set, reporting", 4, 0x80000000, 0, 0, {}, 4, 0x80000000, 0, 0,
         {"CodePageRangeBits word 0 bit 31 is set for \"Symbol Character Set\" but cannot be checked !\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Os2Record r = recordOf(c.version, c.cp1, c.cp2);
        r.ulUnicodeRange1 = 0x12345678;
        CheckRun run = check(r, c.codes, c.mode);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(r.version, c.versionAfter);
        EXPECT_EQ(r.ulCodePageRange1, c.cp1After) << std::hex << r.ulCodePageRange1;
        EXPECT_EQ(r.ulCodePageRange2, c.cp2After);
        EXPECT_EQ(run.changed, c.changed);
        EXPECT_EQ(r.ulUnicodeRange1, 0x12345678u); // never changed here
        for (const std::string &line : c.lines)
            EXPECT_TRUE(contains(run.output, line)) << line << "\n" << run.output;
    }
}

// The subtable the checker would take, read as the program reads it.
struct FontCodes {
    std::vector<int32_t> codes;
    // Both stay -1 until a subtable is taken. They are handed on to Python so that both sides read
    // the same subtable.
    int platform = -1, encoding = -1;
};

// Loads the font, or the first one of a collection, picks the best Unicode subtable of its cmap
// and copies out the codes. A failure at one of these steps leaves codes empty, which the test
// refuses, so an absent font fails the test rather than skipping it.
FontCodes bestUnicodeCodes(const char *path, bool collection)
{
    FontCodes out;
    SfntFont *font = nullptr;
    TTCFont *ttc = nullptr;
    if (collection) {
        if (TTCRead(&ttc, path) != 0 || !ttc)
            return out;
        font = ttc->header->fonts[0];
    } else if (SfntRead(&font, path) != 0) {
        return out;
    }
    SfntTableEntry *entry = nullptr;
    CmapTable *cmap = nullptr;
    if (SfntFindTable(font, 0x636D6170, &entry) && entry &&
        SfntExtIntCmap(entry->data, &cmap, entry->length) <= 8001 && cmap) {
        const int best = SfntCmapFindBestUnicodeSubtable(cmap);
        if (best >= 0 && SfntCmapIsUnicodeSubtable(cmap, best)) {
            const CmapSubtable &s = cmap->subtables[best];
            out.platform = s.platformID;
            out.encoding = s.encodingID;
            for (uint32_t i = 0; i < s.mappings.count; ++i)
                out.codes.push_back(int32_t(s.mappings.entries[i].code));
        }
        SfntFreeCmap(&cmap);
    }
    // A font out of a collection is reached through the TTCFont, so that is what gets closed;
    // SfntClose is for a font read on its own.
    if (ttc)
        TTCClose(&ttc);
    else
        SfntClose(&font);
    return out;
}

TEST(CheckRanges, FoundBitsOfRealFontsAreFontToolsIntersection)
{
    const struct {
        const char *path;
        bool collection;
    } fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", false},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", true},
        {"/usr/share/fonts/truetype/arphic/uming.ttc", true},
    };
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.path);
        const FontCodes fc = bestUnicodeCodes(f.path, f.collection);
        ASSERT_FALSE(fc.codes.empty());
        Os2Record r = recordOf(4, 1);
        CheckRun run = check(r, fc.codes, 1);
        ASSERT_EQ(run.status, 0);
        // Several blocks can share a bit, so a set collects each bit once. Its ascending order
        // also matches the sorted list that the script prints.
        std::set<int> bits;
        for (const UnicodeRangeRow &row : run.rows)
            if (row.found > 0)
                bits.insert(row.bit);
        std::string ours;
        for (int b : bits)
            ours += (ours.empty() ? "" : " ") + std::to_string(b);
        const std::string theirs = runPython(R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.O_S_2f_2 import intersectUnicodeRanges
font = TTFont(sys.argv[1], fontNumber=0, lazy=True)
codes = font['cmap'].getcmap(int(sys.argv[2]), int(sys.argv[3])).cmap.keys()
print(' '.join(str(b) for b in sorted(intersectUnicodeRanges(codes))))
)",
                                             {f.path, std::to_string(fc.platform), std::to_string(fc.encoding)});
        EXPECT_EQ(ours, theirs);
    }
}

} // namespace
