/*
 * Builds a table of 64 character sets, one row per code page bit, and prints which characters of a
 * row are missing. The contents come from byte tables, range lists and literal spans, which are
 * expanded and sorted on the first build and kept for the life of the program. CodePageCharSetFill
 * copies each set into its row, so a table belongs to its caller, who may change it and gives it
 * back through CodePageCharSetsFree. Bits without a source are not filled, and their rows stay as
 * allocated.
 */
#include "codepagetables.h"
#include "os2ranges.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The index is the code page bit, counted as in Fill::bit: 16 is Thai, 29 the Macintosh set. The
// reserved entries hold the later names at their bits and cannot be dropped.
const char *const CodePageRangeNames[64] = {
    "Latin 1",
    "Latin 2: Eastern Europe",
    "Cyrillic",
    "Greek",
    "Turkish",
    "Hebrew",
    "Arabic",
    "Windows Baltic",
    "Vietnamese",
    "Reserved for Alternate ANSI",
    "Reserved for Alternate ANSI",
    "Reserved for Alternate ANSI",
    "Reserved for Alternate ANSI",
    "Reserved for Alternate ANSI",
    "Reserved for Alternate ANSI",
    "Reserved for Alternate ANSI",
    "Thai",
    "JIS/Japan",
    "Chinese: Simplified chars--PRC and Singapore",
    "Korean Wansung",
    "Chinese: Traditional chars--Taiwan and Hong Kong",
    "Korean Johab",
    "Reserved for Alternate ANSI & OEM",
    "Reserved for Alternate ANSI & OEM",
    "Reserved for Alternate ANSI & OEM",
    "Reserved for Alternate ANSI & OEM",
    "Reserved for Alternate ANSI & OEM",
    "Reserved for Alternate ANSI & OEM",
    "Reserved for Alternate ANSI & OEM",
    "Macintosh Character Set (US Roman)",
    "OEM Character Set",
    "Symbol Character Set",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "Reserved for OEM",
    "IBM Greek",
    "MS-DOS Russian",
    "MS-DOS Nordic",
    "Arabic",
    "MS-DOS Canadian French",
    "Hebrew",
    "MS-DOS Icelandic",
    "MS-DOS Portuguese",
    "IBM Turkish",
    "IBM Cyrillic; primarily Russian",
    "Latin 2",
    "MS-DOS Baltic",
    "Greek; former 437 G",
    "Arabic; ASMO 708",
    "WE/Latin 1",
    "US",
};

namespace {

// Compares instead of subtracting, as a difference could overflow. Equal codes are printed on the
// way, equal zeros are not. A sort may compare the same pair more than once, so a double can be
// printed repeatedly.
int longcompare(const void *a, const void *b)
{
    const int32_t x = *static_cast<const int32_t *>(a), y = *static_cast<const int32_t *>(b);
    if (x == y && x != 0)
        printf("longcompare: Double value dec %d hex %x\n", x, unsigned(x));
    return x < y ? -1 : x > y ? 1 : 0;
}

// A single-byte set: the code page's characters from U+0020, less those its
// rule takes out, plus those it adds.
struct SingleByteRule {
    int bit;
    const char *name;
    const int32_t *bytes;
    std::vector<int32_t> without, with;
};

// Returns the codes in byte order with the added ones at the end, so the result is not sorted yet.
// The without list is matched against the character code, not the byte.
std::vector<int32_t> singleByteSet(const SingleByteRule &rule)
{
    std::vector<int32_t> codes;
    // Entry i belongs to byte 0x20 + i, which makes 224 entries up to 0xFF; an entry of 0 yields
    // no character.
    for (int i = 0; i < 224; ++i) {
        const int32_t c = rule.bytes[i];
        bool out = c == 0;
        for (int32_t w : rule.without)
            out = out || c == w;
        if (!out)
            codes.push_back(c);
    }
    codes.insert(codes.end(), rule.with.begin(), rule.with.end());
    return codes;
}

std::vector<int32_t> rangesSet(const CodePageRanges &source)
{
    std::vector<int32_t> codes;
    codes.reserve(size_t(source.count));
    for (int32_t r = 0; r < source.rangeCount; ++r)
        for (int32_t c = source.ranges[r][0]; c <= source.ranges[r][1]; ++c)
            codes.push_back(c);
    return codes;
}

// Both ends belong to a span: the Vietnamese list gives 95 + 90 + 2 = 187 codes.
std::vector<int32_t> spans(std::initializer_list<std::pair<int32_t, int32_t>> list)
{
    std::vector<int32_t> codes;
    for (const auto &s : list)
        for (int32_t c = s.first; c <= s.second; ++c)
            codes.push_back(c);
    return codes;
}

struct Fill {
    int bit;
    const char *name;
    int32_t percent;
    std::vector<int32_t> codes;
};

std::vector<Fill> sourceSets()
{
    const SingleByteRule single[] = {
        {0, "Latin-1", CodePageBytesCp1252,
         {0x007F, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, 0x017D, 0x017E, 0x20AC},
         {}},
        {1, "Latin-2", CodePageBytesCp1250, {0x007F, 0x20AC}, {}},
        {2, "Cyrillic", CodePageBytesCp1251, {0x007F, 0x20AC}, {}},
        {3, "Greek", CodePageBytesCp1253, {0x007F, 0x0384, 0x03AA, 0x03AB, 0x2015, 0x20AC},
         {0x00AA, 0x00B4, 0x00CF, 0x0178, 0x2212}},
        {4, "Turkish", CodePageBytesCp1254, {0x007F, 0x20AC}, {}},
        {7, "Baltic", CodePageBytesCp1257, {0x007F, 0x00A8, 0x00AF, 0x00B4, 0x00B8, 0x02C7, 0x02D9, 0x02DB, 0x20AC},
         {}},
        {29, "Maclatin", CodePageBytesMacRoman,
         {0x007F, 0x00A0, 0x00AF, 0x00B7, 0x03A9, 0x2044, 0x20AC, 0xF8FF, 0xFB01, 0xFB02},
         {0x00A4, 0x02C9, 0x2126, 0x2215, 0x2219, 0xF001, 0xF002}},
        {5, "Hebrew", CodePageBytesCp1255, {0x007F}, {}},
        {6, "Arabic", CodePageBytesCp1256, {0x007F}, {}},
    };
    // The order in which the classic checker filled them.
    std::vector<Fill> fills;
    // The rules are picked by position: 0 to 6 here, then 7 (Hebrew) and, after Vietnam, 8
    // (Arabic). A rule added to the array is not filled until its index is named here.
    for (int i = 0; i < 7; ++i)
        fills.push_back({single[i].bit, single[i].name, 100, singleByteSet(single[i])});
    fills.push_back({single[7].bit, single[7].name, 100, singleByteSet(single[7])});
    fills.push_back({8, "Vietnam", 99, spans({{0x0020, 0x007E}, {0x1EA0, 0x1EF9}, {0x20AB, 0x20AC}})});
    fills.push_back({single[8].bit, single[8].name, 100, singleByteSet(single[8])});
    fills.push_back({16, "Thai", 100, spans({{0x0E01, 0x0E3A}, {0x0E3F, 0x0E5B}})});
    fills.push_back({19, "Korean Wansung", 90, rangesSet(CodePageRangesWansung)});
    fills.push_back({18, "Chinese Simplified", 90, rangesSet(CodePageRangesGB2312)});
    fills.push_back({17, "Japanese JIS", 90, rangesSet(CodePageRangesJIS)});
    fills.push_back({21, "Korean Johab", 90, rangesSet(CodePageRangesJohab)});
    fills.push_back({20, "Chinese Big5", 90, rangesSet(CodePageRangesBig5)});
    // Until now the codes a rule adds stand at the end. With sorted input CodePageCharSetFill can
    // do without its own sort.
    for (Fill &f : fills)
        std::sort(f.codes.begin(), f.codes.end());
    return fills;
}

} // namespace

// Replaces the contents of a row with copies of the codes and the name. The row's old chars and
// name are freed, so on entry each must be null or a block that zovfree may take. Returns 0, or 1
// with the row untouched.
int CodePageCharSetFill(CodePageCharSet *row, int32_t count, const int32_t *source, const char *name,
                        int32_t percent)
{
    if (!row || count < 0 || (count > 0 && !source))
        return 1;
    int32_t *chars = static_cast<int32_t *>(zovmalloc(int(sizeof(int32_t)) * count));
    const size_t nameLength = name ? strlen(name) : 0;
    char *copy = static_cast<char *>(zovmalloc(int(nameLength + 1)));
    if (!chars || !copy) {
        zovfree(&chars);
        zovfree(&copy);
        return 1;
    }
    if (count > 0)
        memcpy(chars, source, sizeof(int32_t) * size_t(count));
    // Strictly ascending: a repeated code fails the test too, and the qsort that follows can then
    // print it through longcompare. Doubles are reported, not removed.
    bool ascending = true;
    for (int32_t i = 1; i < count && ascending; ++i)
        ascending = chars[i - 1] < chars[i];
    if (!ascending)
        qsort(chars, size_t(count), sizeof(int32_t), longcompare);
    if (nameLength)
        memcpy(copy, name, nameLength);
    copy[nameLength] = '\0';
    // Freed only after the copying, so source and name may be the row's own arrays.
    zovfree(&row->chars);
    zovfree(&row->name);
    row->chars = chars;
    row->count = count;
    row->name = copy;
    row->percent = percent;
    return 0;
}

CodePageCharSets *CodePageCharSetsBuild()
{
    auto *sets = static_cast<CodePageCharSets *>(zovmalloc(int(sizeof(CodePageCharSets))));
    if (!sets)
        return nullptr;
    sets->rows = static_cast<CodePageCharSet *>(zovmalloc(int(sizeof(CodePageCharSet)) * 64));
    if (!sets->rows) {
        zovfree(&sets);
        return nullptr;
    }
    sets->count = 64;

    // The sources are expanded once; every build copies them.
    static const std::vector<Fill> fills = sourceSets();
    // Each bit occurs once in fills, so their order matters only when memory runs out: the loop
    // stops there, and the table is still returned, with the later rows unfilled.
    for (const Fill &f : fills)
        if (CodePageCharSetFill(&sets->rows[f.bit], int32_t(f.codes.size()), f.codes.data(), f.name, f.percent))
            break;
    return sets;
}

void CodePageCharSetsFree(CodePageCharSets **sets)
{
    if (!sets || !*sets)
        return;
    if ((*sets)->rows)
        for (int32_t i = 0; i < (*sets)->count; ++i) {
            zovfree(&(*sets)->rows[i].chars);
            zovfree(&(*sets)->rows[i].name);
        }
    zovfree(&(*sets)->rows);
    zovfree(sets);
}

void CodePageCharSetPrintMissing(const CodePageCharSet *set)
{
    if (!set || !set->chars)
        return;
    int printed = 0;
    for (int32_t i = 0; i < set->count; ++i) {
        // A code of 0 or below does not count as missing, so a caller can strike a character from
        // its table by overwriting it.
        if (set->chars[i] <= 0)
            continue;
        if (printed == 0)
            printf("missing for codepage %s\n", set->name ? set->name : "");
        printf("0x%04x ", unsigned(set->chars[i]));
        // Eight codes to a line: 10 missing ones give a full line and a line of two, which the
        // check after the loop ends.
        if (++printed % 8 == 0)
            printf("\n");
    }
    if (printed % 8 != 0)
        printf("\n");
}
