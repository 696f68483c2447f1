/*
 * Compares the code page bits of an OS/2 record with the codes a font's cmap lists, and in mode 1
 * repairs them. The bits of six words are addressed by one number from 0 to 191, which wordOf maps
 * to a word; the Unicode and code page functions narrow or shift that number. OS2CheckRanges makes
 * a sorted list of distinct codes, counts them per Unicode row and per code page set, and then
 * corrects the bits in a fixed order, where later steps build on earlier ones. The Unicode range
 * words are printed there but not changed.
 */
#include "os2ranges.h"

#include "unicodenametable.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The row with this bit counts codes from 0x10000 up instead of the codes of its own first and
// last.
constexpr int kNonPlane0Bit = 57;

// Bit 40 lies in ulUnicodeRange2 and bit 130 in ulCodePageRange1. The caller must have checked
// that n is 0 to 191, since any larger number would land in the last word.
uint32_t *wordOf(Os2Record *record, int n)
{
    switch (n < 128 ? n / 32 : 4 + (n - 128) / 32) {
    case 0: return &record->ulUnicodeRange1;
    case 1: return &record->ulUnicodeRange2;
    case 2: return &record->ulUnicodeRange3;
    case 3: return &record->ulUnicodeRange4;
    case 4: return &record->ulCodePageRange1;
    default: return &record->ulCodePageRange2;
    }
}

bool inRange(int n, int limit)
{
    return n >= 0 && n < limit;
}

// Half away from zero, as the classic checker rounded its thresholds.
int32_t threshold(int32_t count, int32_t percent)
{
    // The product is formed in double, so a large count cannot overflow. 50 percent of 5 is 2.5
    // and gives 3.
    const double t = double(count) * double(percent) / 100.0;
    return int32_t(t < 0 ? t - 0.5 : t + 0.5);
}

// Codes in [first, last] of an ascending array.
int32_t countBetween(const int32_t *codes, int32_t n, int32_t first, int32_t last)
{
    if (first > last)
        return 0;
    // Needs ascending codes, and counts a repeated code each time. For 5, 8, 9, 12 and the range 8
    // to 11, lo points at 8 and hi at 12, so the result is 2.
    const int32_t *lo = std::lower_bound(codes, codes + n, first);
    const int32_t *hi = std::upper_bound(lo, codes + n, last);
    return int32_t(hi - lo);
}

// A row whose ends are both 0 or less holds no block. One from 0 to 127 does, because its last
// code is above 0.
bool isBlockRow(const UnicodeRangeRow &row)
{
    return !(row.first <= 0 && row.last <= 0);
}

} // namespace

int OS2RangeSetTest(const Os2Record *record, int n)
{
    if (!record || !inRange(n, 192))
        return 0;
    // The cast serves only to share wordOf with the writing functions; the record is just read.
    return int((*wordOf(const_cast<Os2Record *>(record), n) >> (n % 32)) & 1u);
}

int OS2RangeSetAssign(Os2Record *record, int n, int value)
{
    if (!record || !inRange(n, 192))
        return 0;
    // Reduced to 0 or 1 so that it can be compared with the tested bit. Once the two differ,
    // flipping the bit is the same as storing the value, and the result 1 means the record
    // changed.
    const int on = value != 0;
    if (OS2RangeSetTest(record, n) == on)
        return 0;
    *wordOf(record, n) ^= 1u << (n % 32);
    return 1;
}

int OS2RangeSetSet(Os2Record *record, int n)
{
    return OS2RangeSetAssign(record, n, 1);
}

int OS2RangeSetClear(Os2Record *record, int n)
{
    return OS2RangeSetAssign(record, n, 0);
}

// Returns the new state of the bit, not whether something changed as OS2RangeSetAssign does.
int OS2RangeSetToggle(Os2Record *record, int n)
{
    if (!record || !inRange(n, 192))
        return 0;
    *wordOf(record, n) ^= 1u << (n % 32);
    return OS2RangeSetTest(record, n);
}

// The limit of 128 keeps this family of functions off the code page words: bit 130 yields 0 here,
// though OS2RangeSetTest accepts it.
int OS2UnicodeRangeTest(const Os2Record *record, int n)
{
    return inRange(n, 128) ? OS2RangeSetTest(record, n) : 0;
}

int OS2UnicodeRangeAssign(Os2Record *record, int n, int value)
{
    return inRange(n, 128) ? OS2RangeSetAssign(record, n, value) : 0;
}

int OS2UnicodeRangeSet(Os2Record *record, int n)
{
    return OS2UnicodeRangeAssign(record, n, 1);
}

int OS2UnicodeRangeClear(Os2Record *record, int n)
{
    return OS2UnicodeRangeAssign(record, n, 0);
}

int OS2UnicodeRangeToggle(Os2Record *record, int n)
{
    return inRange(n, 128) ? OS2RangeSetToggle(record, n) : 0;
}

int OS2CodePageRangeTest(const Os2Record *record, int c)
{
    // Bit 29 becomes 157, which is bit 29 of ulCodePageRange1. The check comes before the shift;
    // otherwise -1 would reach bit 127, a Unicode range bit.
    return inRange(c, 64) ? OS2RangeSetTest(record, c + 128) : 0;
}

int OS2CodePageRangeAssign(Os2Record *record, int c, int value)
{
    return inRange(c, 64) ? OS2RangeSetAssign(record, c + 128, value) : 0;
}

int OS2CodePageRangeSet(Os2Record *record, int c)
{
    return OS2CodePageRangeAssign(record, c, 1);
}

int OS2CodePageRangeClear(Os2Record *record, int c)
{
    return OS2CodePageRangeAssign(record, c, 0);
}

int OS2CodePageRangeToggle(Os2Record *record, int c)
{
    return inRange(c, 64) ? OS2RangeSetToggle(record, c + 128) : 0;
}

int UnicodeIsAssigned(int32_t code)
{
    const UnicodeNamePair *end = UnicodeNamedCharacters + UnicodeNamedCharacterCount;
    // The binary search requires the named characters to ascend by code. The ranges after it are
    // scanned one by one and may stand in any order.
    const UnicodeNamePair *at = std::lower_bound(UnicodeNamedCharacters, end, code,
                                                 [](const UnicodeNamePair &p, int32_t c) { return p.code < c; });
    if (at != end && at->code == code)
        return 1;
    for (const UnicodeNameRange &r : UnicodeNameRanges)
        if (r.first <= code && code <= r.last)
            return 1;
    return 0;
}

void UnicodeRangeCountAssigned(UnicodeRangeRow *rows, int rowCount)
{
    if (!rows)
        return;
    const UnicodeNamePair *begin = UnicodeNamedCharacters, *end = begin + UnicodeNamedCharacterCount;
    const auto below = [](const UnicodeNamePair &p, int32_t c) { return p.code < c; };
    for (int i = 0; i < rowCount; ++i) {
        UnicodeRangeRow &row = rows[i];
        row.assigned = 0;
        if (!isBlockRow(row) || row.first > row.last)
            continue;
        // The named characters by binary search, the ranges of the list by overlap.
        const UnicodeNamePair *lo = std::lower_bound(begin, end, row.first, below);
        // upper_bound passes the searched value first and lower_bound passes it second, hence a
        // comparison of its own here.
        const UnicodeNamePair *hi =
            std::upper_bound(lo, end, row.last, [](int32_t c, const UnicodeNamePair &p) { return c < p.code; });
        int64_t n = hi - lo;
        for (const UnicodeNameRange &r : UnicodeNameRanges) {
            // A range of 100 to 200 and a row of 150 to 300 overlap from 150 to 200 and add 51. A
            // code both named and inside a range would count twice, so the count relies on the two
            // tables being disjoint.
            const int32_t a = std::max(r.first, row.first), b = std::min(r.last, row.last);
            if (a <= b)
                n += int64_t(b) - a + 1;
        }
        row.assigned = int32_t(n);
    }
}

void UnicodeRangePrint(const UnicodeRangeRow *rows, int rowCount)
{
    if (!rows)
        return;
    for (int i = 0; i < rowCount; ++i) {
        const UnicodeRangeRow &r = rows[i];
        // Both ends are inclusive, hence the + 1; without the special case a row of 0 to 0 would
        // show a size of 1.
        const int32_t size = (r.first == 0 && r.last == 0) ? 0 : r.last - r.first + 1;
        printf("bit %3d firstuni 0X%5.5x lastuni 0x%5.5x calc. %5d assigned %6d found %6d desc. \"%s\",\n", r.bit,
               unsigned(r.first), unsigned(r.last), size, r.assigned, r.found, r.name ? r.name : "");
    }
}

int CodeListContains(int32_t code, const CmapMappingList *codes)
{
    if (!codes || !codes->entries)
        return 0;
    // Scans the whole list, so it works on codes in any order, unlike SortedCodesContain.
    for (uint32_t i = 0; i < codes->count; ++i)
        if (int32_t(codes->entries[i].code) == code)
            return 1;
    return 0;
}

int SortedCodesContain(int32_t code, const int32_t *array, int32_t count)
{
    if (!array || count <= 0)
        return 0;
    return std::binary_search(array, array + count, code) ? 1 : 0;
}

// Returns 1 when the check cannot be carried out and 0 when it ran to the end, whatever it found.
// Mode 1 repairs the record and mode 0 adds a listing of code page bits. The rows must include one
// for bit 57; totals and found, when given, need room for 64 values.
int OS2CheckRanges(const char *name, Os2Record *record, const CmapMappingList *codes, int mode, uint16_t *changed,
                   int32_t *totals, int32_t *found, UnicodeRangeRow *rows, int rowCount)
{
    if (!name)
        name = "";
    uint16_t dummy = 0;
    if (!changed)
        changed = &dummy;
    *changed = 0;
    // Cleared before the first return, so the caller reads zeros even when the check stops early.
    for (int c = 0; c < 64; ++c) {
        if (totals)
            totals[c] = 0;
        if (found)
            found[c] = 0;
    }
    if (!record || !rows || rowCount <= 0)
        return 1;

    // Outside mode 1 the version is just reported and the check goes on. The repair happens before
    // the later failure returns, so *changed can be 1 although the result is 1.
    if (record->version < 1 || record->version > 5) {
        fprintf(stderr, "Unknown OS2 Table version: %d in %s\n", record->version, name);
        printf("Unknown OS2 Table version: %d in %s\n", record->version, name);
        if (mode == 1) {
            record->version = 1;
            record->ulCodePageRange1 = 1;
            record->ulCodePageRange2 = 0;
            *changed = 1;
        }
    }

    // Sorted, and each code once: a damaged subtable may list a code twice.
    const uint32_t listed = codes && codes->entries ? codes->count : 0;
    // Keeps the byte count below within an int: 536870911 codes of 4 bytes are 2147483644 bytes.
    if (listed > uint32_t(INT32_MAX / 4))
        return 1;
    int32_t *sorted = static_cast<int32_t *>(zovmalloc(int(sizeof(int32_t) * listed)));
    if (!sorted)
        return 1;
    bool ascending = true;
    for (uint32_t i = 0; i < listed; ++i) {
        sorted[i] = int32_t(codes->entries[i].code);
        ascending = ascending && (i == 0 || sorted[i - 1] <= sorted[i]);
    }
    // A cmap's codes come sorted; only a damaged list needs the sort.
    if (!ascending)
        std::sort(sorted, sorted + listed);
    // unique drops only neighbouring repeats, so the order had to be settled first. From here on
    // just the first n elements count.
    const int32_t n = int32_t(std::unique(sorted, sorted + listed) - sorted);

    int row57 = -1;
    for (int i = 0; i < rowCount && row57 < 0; ++i)
        if (rows[i].bit == kNonPlane0Bit)
            row57 = i;
    if (row57 < 0) {
        zovfree(&sorted);
        return 1;
    }
    printf("Index bit 57 = %d \n", row57);

    UnicodeRangeCountAssigned(rows, rowCount);
    // The general count used the row's own first and last, which do not describe what this row
    // stands for.
    rows[row57].assigned = 0;
    // Above the Basic Multilingual Plane and still a Unicode code point.
    rows[row57].found = countBetween(sorted, n, 0x10000, 0x10FFFF);

    // A code counts in the first row that holds it: each row gets the codes
    // of its range that no earlier row took.
    std::vector<std::pair<int32_t, int32_t>> taken;
    for (int i = 0; i < rowCount; ++i) {
        if (i == row57)
            continue;
        UnicodeRangeRow &row = rows[i];
        row.found = 0;
        if (row.first > row.last)
            continue;
        // The parts of this row that earlier rows already took. Those may overlap one another, so
        // they are sorted and subtracted as one union, lest a code be subtracted twice.
        std::vector<std::pair<int32_t, int32_t>> inside;
        for (const auto &t : taken) {
            const int32_t a = std::max(t.first, row.first), b = std::min(t.second, row.last);
            if (a <= b)
                inside.push_back({a, b});
        }
        std::sort(inside.begin(), inside.end());
        int32_t count = countBetween(sorted, n, row.first, row.last);
        int32_t covered = INT32_MIN; // the highest code already subtracted
        for (const auto &t : inside) {
            // For a row of 10 to 50 with 10 to 20 and 15 to 30 taken, the first part is subtracted
            // whole and the second only from 21 to 30.
            const int32_t a = covered == INT32_MIN ? t.first : std::max(t.first, covered + 1);
            if (a <= t.second)
                count -= countBetween(sorted, n, a, t.second);
            // The maximum matters for nested parts: after 10 to 30, a part of 15 to 20 must not
            // pull the mark back to 20.
            covered = std::max(covered, t.second);
        }
        row.found = count;
        taken.push_back({row.first, row.last});
    }

    printf("\n\nUnicodeRange %08x %08x %08x %08x\n\n", record->ulUnicodeRange4, record->ulUnicodeRange3,
           record->ulUnicodeRange2, record->ulUnicodeRange1);
    UnicodeRangePrint(rows, rowCount);

    CodePageCharSets *sets = CodePageCharSetsBuild();
    if (!sets) {
        zovfree(&sorted);
        return 1;
    }
    int32_t setFound[64] = {};
    for (int c = 0; c < 64; ++c) {
        CodePageCharSet &set = sets->rows[c];
        if (!set.chars)
            continue;
        // Both ascending: a large set walks beside the codes, a small one
        // searches them.
        const bool walk = int64_t(set.count) * 16 > int64_t(n);
        const int32_t *at = sorted, *end = sorted + n;
        for (int32_t k = 0; k < set.count; ++k) {
            const int32_t code = set.chars[k];
            bool has;
            if (walk) {
                // The pointer keeps its place between characters, which works only because the set
                // ascends too.
                while (at != end && *at < code)
                    ++at;
                has = at != end && *at == code;
            } else {
                has = SortedCodesContain(code, sorted, n);
            }
            if (has) {
                ++setFound[c];
                set.chars[k] = -code;
            }
        }
        if (totals)
            totals[c] = set.count;
        if (found)
            found[c] = setFound[c];
    }

    if (mode == 0)
        for (int c = 0; c < 64; ++c) {
            const int word = c / 32, bit = c % 32;
            if (OS2CodePageRangeTest(record, c))
                printf("CodePageRangeBits word %d bit %2d set for \"%s\" - found %d of %d chars.\n", word, bit,
                       CodePageRangeNames[c], setFound[c], sets->rows[c].count);
            else if (setFound[c] >= 1)
                printf("CodePageRangeBits word %d bit %2d NOT set for \"%s\" - found %d of %d chars.\n", word, bit,
                       CodePageRangeNames[c], setFound[c], sets->rows[c].count);
        }

    for (int c = 0; c < 32; ++c) {
        const CodePageCharSet &set = sets->rows[c];
        const bool on = OS2CodePageRangeTest(record, c);
        // Skipping empty sets also matters for the repair: their threshold would be 0, and finding
        // 0 characters would then switch the bit on.
        if (set.count == 0 || !set.chars) {
            if (on)
                printf("CodePageRangeBits word %d bit %2d is set for \"%s\" but cannot be checked !\n", 0, c,
                       CodePageRangeNames[c]);
            continue;
        }
        // A set of 200 characters at 90 percent needs 180. Finding exactly that many is enough to
        // keep the bit or to call for it.
        const int32_t least = threshold(set.count, set.percent);
        if (on && setFound[c] < least) {
            printf("CodePageRangeBits %2d (word %d bit %2d) is set, found only %d of %d chars for \"%s\" in %s\n", c,
                   0, c, setFound[c], set.count, CodePageRangeNames[c], name);
            if (mode == 1) {
                OS2CodePageRangeClear(record, c);
                *changed = 1;
            }
        } else if (!on && setFound[c] >= least) {
            printf("CodePageRangeBits %2d (word %d bit %2d) should be set but is zero, found %d of %d chars for "
                   "\"%s\" in %s\n",
                   c, 0, c, setFound[c], set.count, CodePageRangeNames[c], name);
            if (mode == 1) {
                OS2CodePageRangeSet(record, c);
                *changed = 1;
            }
        }
    }

    if (record->ulCodePageRange2 != 0) {
        printf("CodePageRange[1] should be zero, but is unclear (0x%x)in %s\n", record->ulCodePageRange2, name);
        if (mode == 1) {
            record->ulCodePageRange2 = 0;
            *changed = 1;
        }
    }
    const int reserved[] = {9, 10, 11, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27, 28, 30};
    // Runs after the threshold pass, so in mode 1 a reserved bit switched on there is cleared
    // again.
    for (int b : reserved)
        if (OS2CodePageRangeTest(record, b)) {
            printf("bit %d should be zero, but is set in %s\n", b, name);
            if (mode == 1) {
                OS2CodePageRangeClear(record, b);
                *changed = 1;
            }
        }
    // Comes after the clearing above, which may have removed just one of the two; the other one
    // then brings it back. Assigning returns 1 for a real change, so the result can be merged into
    // *changed.
    if (mode == 1) {
        // Latin 1 and Mac Roman go together.
        if (OS2CodePageRangeTest(record, 29) && !OS2CodePageRangeTest(record, 0))
            *changed |= uint16_t(OS2CodePageRangeSet(record, 0));
        if (OS2CodePageRangeTest(record, 0) && !OS2CodePageRangeTest(record, 29))
            *changed |= uint16_t(OS2CodePageRangeSet(record, 29));
    }
    // Tested last, because the steps before may have cleared the only bits that were set.
    if (record->ulCodePageRange1 == 0) {
        printf("CodePageRangeBits 00 should be 1 because there is no bit set at all in %s.\n", name);
        if (mode == 1) {
            record->ulCodePageRange1 = 1;
            *changed = 1;
        }
    }

    zovfree(&sorted);
    CodePageCharSetsFree(&sets);
    return 0;
}
