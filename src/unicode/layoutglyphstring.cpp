/*
 * Keeps a growable buffer of glyph entries with a live window from first to end, and rewrites
 * entries of that window by table rules. Before an entry is reached,
 * LayoutGlyphStringCheckPosition proves first <= end <= capacity and that the position lies
 * inside; entryAt then turns it into a pointer. The Apply functions look up the glyph at a
 * position and either change its entry in place or resize the window through
 * LayoutGlyphStringInsert. Growth may move the buffer, so entry pointers are fetched again after
 * it. LayoutGlyphStringGrow reports nothing, so its callers compare the capacity with what they
 * need.
 */
#include "layoutglyphstring.h"

#include <cstdlib>
#include <cstring>

namespace {

const uint32_t kInitialCapacity = 256;

// Null when n entries cannot be counted in bytes.
LayoutGlyphEntry *reallocEntries(LayoutGlyphEntry *entries, uint64_t n)
{
    // A count of 0 is refused too, because realloc with size 0 may free the block while the caller
    // still holds its address.
    if (n == 0 || n > SIZE_MAX / sizeof(LayoutGlyphEntry))
        return nullptr;
    return static_cast<LayoutGlyphEntry *>(realloc(entries, size_t(n) * sizeof(LayoutGlyphEntry)));
}

// Checks nothing itself, so the position must have passed LayoutGlyphStringCheckPosition. With
// first 3 and position 2 it yields entries[5].
LayoutGlyphEntry *entryAt(const LayoutGlyphString *string, int32_t position)
{
    return string->entries + string->first + uint32_t(position);
}

// Signed 16-bit additions that wrap, as the values are stored.
int16_t wrapAdd(int16_t a, int16_t b)
{
    // The sum is cut to 16 bits without a sign, so 32767 + 1 becomes 32768 and is stored as
    // -32768.
    return int16_t(uint16_t(uint16_t(a) + uint16_t(b)));
}

void addValues(LayoutGlyphEntry *entry, const ValueRecord &values)
{
    entry->xPlacement = wrapAdd(entry->xPlacement, values.xPlacement);
    entry->yPlacement = wrapAdd(entry->yPlacement, values.yPlacement);
    entry->xAdvance = wrapAdd(entry->xAdvance, values.xAdvance);
    entry->yAdvance = wrapAdd(entry->yAdvance, values.yAdvance);
}

// Glyph 0x10005 is looked up as 5. The pair adjustment does not use this and compares the whole
// stored value.
uint16_t low16(int32_t glyph)
{
    return uint16_t(uint32_t(glyph) & 0xFFFFu);
}

} // namespace

LayoutGlyphString *LayoutGlyphStringNew()
{
    auto *string = static_cast<LayoutGlyphString *>(calloc(1, sizeof(LayoutGlyphString)));
    if (!string)
        return nullptr;
    // The zeroed record starts with first and end at 0, so its length is 0. If this allocation
    // fails the record is still usable: Grow can supply the buffer later, since realloc of a null
    // pointer allocates.
    string->entries = static_cast<LayoutGlyphEntry *>(calloc(kInitialCapacity, sizeof(LayoutGlyphEntry)));
    if (string->entries)
        string->capacity = kInitialCapacity;
    return string;
}

void LayoutGlyphStringFree(LayoutGlyphString **string)
{
    if (!string || !*string)
        return;
    // The buffer goes first, because its address is read from the record freed next.
    free((*string)->entries);
    free(*string);
    *string = nullptr;
}

LayoutGlyphString *LayoutGlyphStringCopy(const LayoutGlyphString *string)
{
    if (!string)
        return nullptr;
    auto *copy = static_cast<LayoutGlyphString *>(calloc(1, sizeof(LayoutGlyphString)));
    if (!copy)
        return nullptr;
    *copy = *string;
    // The assignment also copied the buffer's address. Clearing it keeps the two strings from
    // sharing one buffer, which would be freed twice.
    copy->entries = nullptr;
    if (string->capacity > 0) {
        copy->entries = reallocEntries(nullptr, string->capacity);
        if (!copy->entries) {
            free(copy);
            return nullptr;
        }
        if (string->entries)
            memcpy(copy->entries, string->entries, size_t(string->capacity) * sizeof(LayoutGlyphEntry));
        else
            memset(copy->entries, 0, size_t(string->capacity) * sizeof(LayoutGlyphEntry));
    }
    return copy;
}

void LayoutGlyphStringGrow(LayoutGlyphString *string, uint32_t n)
{
    if (!string || string->capacity >= n)
        return;
    // On failure realloc leaves the old block alone, so the result is held apart and the string
    // keeps its entries until the growth is certain.
    LayoutGlyphEntry *grown = reallocEntries(string->entries, n);
    if (!grown)
        return;
    // The capacity must still hold its old value here, as it marks where the new entries begin:
    // growing from 256 to 300 clears 44 entries from index 256.
    memset(grown + string->capacity, 0, size_t(n - string->capacity) * sizeof(LayoutGlyphEntry));
    string->entries = grown;
    string->capacity = n;
}

int LayoutGlyphStringCheck(const LayoutGlyphString *string)
{
    if (!string)
        return LayoutStringNull;
    // Lengths are computed as end - first without a sign and entries are indexed up to end, so
    // both comparisons must hold before either is done. With first 2, end 9 and capacity 8 the
    // result is 2.
    if (string->end > string->capacity)
        return LayoutStringEndPastCapacity;
    if (string->first > string->end)
        return LayoutStringFirstPastEnd;
    return LayoutStringValid;
}

// The sum is taken in 64 bits. With first 1 and position -1 a 32-bit sum would wrap to 0 and seem
// to lie inside; here it is 4294967296 and lies outside.
int LayoutGlyphStringCheckPosition(const LayoutGlyphString *string, int32_t position)
{
    const int state = LayoutGlyphStringCheck(string);
    if (state != LayoutStringValid)
        return state;
    // Unsigned, so that a negative position lies outside.
    if (uint64_t(string->first) + uint32_t(position) >= string->end)
        return LayoutStringOutside;
    return LayoutStringValid;
}

uint32_t LayoutGlyphStringLength(const LayoutGlyphString *string)
{
    if (LayoutGlyphStringCheck(string) != LayoutStringValid)
        return 0;
    return string->end - string->first;
}

uint32_t LayoutGlyphStringSetLength(LayoutGlyphString *string, int32_t n)
{
    if (LayoutGlyphStringCheck(string) != LayoutStringValid)
        return 0;
    if (n < 0)
        return string->end - string->first;
    // With first 4, a length of 10 needs end 14. A sum too large for 32 bits skips the growth and
    // is left to the clamp below.
    const uint64_t end = uint64_t(string->first) + uint32_t(n);
    if (end <= UINT32_MAX)
        LayoutGlyphStringGrow(string, uint32_t(end));
    // Shortening erases nothing: the entries past the new end stay in the buffer and show again if
    // the string is lengthened.
    string->end = end > string->capacity ? string->capacity : uint32_t(end);
    return string->end - string->first;
}

int32_t LayoutGlyphStringInsert(LayoutGlyphString *string, int32_t position, int32_t n)
{
    // An outside position passes, because appending works from one; a negative position therefore
    // appends as well. A damaged string is refused.
    const int state = LayoutGlyphStringCheckPosition(string, position);
    if (state != LayoutStringValid && state != LayoutStringOutside)
        return 0;
    // The most negative count has no positive removal count.
    if (n == 0 || n == INT32_MIN)
        return 0;
    if (n > 0) {
        const uint64_t end = uint64_t(string->end) + uint32_t(n);
        if (end > UINT32_MAX)
            return 0;
        // This may move the buffer, so the entry pointer is taken only afterwards.
        LayoutGlyphStringGrow(string, uint32_t(end));
        if (end > string->capacity)
            return 0;
        if (state == LayoutStringValid) {
            LayoutGlyphEntry *at = entryAt(string, position);
            // With first 0, end 5, position 2 and n 3, the tail of 3 entries moves from index 2 to
            // 5, entries 2 to 4 are zeroed and end becomes 8.
            const uint32_t tail = string->end - (string->first + uint32_t(position));
            memmove(at + n, at, size_t(tail) * sizeof(LayoutGlyphEntry));
            memset(at, 0, size_t(n) * sizeof(LayoutGlyphEntry));
        }
        string->end = uint32_t(end);
        return n;
    }
    if (state == LayoutStringOutside)
        return 0;
    const uint32_t removed = uint32_t(-n);
    const uint32_t from = string->first + uint32_t(position);
    // Removal is all or nothing: with end 5, taking 3 entries from index 3 would reach 6, so
    // nothing is removed.
    if (uint64_t(from) + removed > string->end)
        return 0;
    LayoutGlyphEntry *at = string->entries + from;
    memmove(at, at + removed, size_t(string->end - from - removed) * sizeof(LayoutGlyphEntry));
    string->end -= removed;
    return n;
}

int32_t LayoutGlyphStringGetGid(const LayoutGlyphString *string, int32_t position)
{
    if (LayoutGlyphStringCheckPosition(string, position) != LayoutStringValid)
        return -1;
    return entryAt(string, position)->glyph;
}

void LayoutGlyphStringSetGid(LayoutGlyphString *string, int32_t position, int32_t glyph)
{
    if (LayoutGlyphStringCheckPosition(string, position) == LayoutStringValid)
        entryAt(string, position)->glyph = glyph;
}

void LayoutGlyphStringGetPos(const LayoutGlyphString *string, int32_t position, int16_t *xPlacement,
                             int16_t *yPlacement, int16_t *xAdvance, int16_t *yAdvance)
{
    LayoutGlyphEntry zero{};
    const LayoutGlyphEntry *entry =
        LayoutGlyphStringCheckPosition(string, position) == LayoutStringValid ? entryAt(string, position) : &zero;
    if (xPlacement)
        *xPlacement = entry->xPlacement;
    if (yPlacement)
        *yPlacement = entry->yPlacement;
    if (xAdvance)
        *xAdvance = entry->xAdvance;
    if (yAdvance)
        *yAdvance = entry->yAdvance;
}

void LayoutGlyphStringSetPos(LayoutGlyphString *string, int32_t position, int16_t xPlacement, int16_t yPlacement,
                             int16_t xAdvance, int16_t yAdvance)
{
    if (LayoutGlyphStringCheckPosition(string, position) != LayoutStringValid)
        return;
    LayoutGlyphEntry *entry = entryAt(string, position);
    entry->xPlacement = xPlacement;
    entry->yPlacement = yPlacement;
    entry->xAdvance = xAdvance;
    entry->yAdvance = yAdvance;
}

bool LayoutValueRecordIsEmpty(const ValueRecord *record)
{
    return !record || (record->xPlacement == 0 && record->yPlacement == 0 && record->xAdvance == 0 &&
                       record->yAdvance == 0);
}

int32_t LayoutCoverageIndex(const CoverageIndexList *coverage, int32_t glyph)
{
    if (!coverage || !coverage->glyphs)
        return -1;
    // A linear search, so the list need not be sorted.
    for (uint32_t i = 0; i < coverage->count; ++i)
        if (coverage->glyphs[i] == glyph)
            return int32_t(i);
    return -1;
}

int32_t LayoutGlyphClass(const CoverageIndexListList *classes, const CoverageIndexList *coverage, int32_t glyph)
{
    if (coverage && LayoutCoverageIndex(coverage, glyph) < 0)
        return -1;
    if (!classes || !classes->lists)
        return 0;
    // A glyph listed in classes 2 and 3 gets 2. One that is covered but in no list falls through
    // to class 0.
    for (uint32_t c = 1; c < classes->count; ++c)
        if (LayoutCoverageIndex(&classes->lists[c], glyph) >= 0)
            return int32_t(c);
    return 0;
}

int LayoutApplySingleAdjustment(const GPOSLut1GIDValueList *list, LayoutGlyphString *string, int32_t position)
{
    const int state = LayoutGlyphStringCheckPosition(string, position);
    if (state != LayoutStringValid)
        return state;
    if (!list || !list->entries)
        return -1;
    LayoutGlyphEntry *entry = entryAt(string, position);
    const uint16_t glyph = low16(entry->glyph);
    // The first entry for the glyph decides; a later duplicate is not reached.
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->entries[i].glyph == glyph) {
            addValues(entry, list->entries[i].values);
            return 0;
        }
    return -1;
}

int LayoutApplyPairAdjustment(const CoverageIndexList *coverage, const CoverageIndexListList *classDef1,
                              const CoverageIndexListList *classDef2, const GPOSLut2PairList *list,
                              LayoutGlyphString *string, int32_t position)
{
    if (!list)
        return 0;
    int state = LayoutGlyphStringCheckPosition(string, position);
    // Added without a sign, so that the largest position does not overflow. The last glyph of the
    // string has no partner and returns 4 here.
    if (state == LayoutStringValid)
        state = LayoutGlyphStringCheckPosition(string, int32_t(uint32_t(position) + 1u));
    if (state != LayoutStringValid)
        return state;
    LayoutGlyphEntry *firstEntry = entryAt(string, position);
    LayoutGlyphEntry *secondEntry = firstEntry + 1;
    int32_t a = firstEntry->glyph;
    // Coverage is consulted only together with classDef1. Without it, pair.first is compared with
    // the glyph id itself.
    if (classDef1) {
        a = LayoutGlyphClass(classDef1, coverage, a);
        if (a < 0)
            return 0;
    }
    int32_t b = secondEntry->glyph;
    if (classDef2) {
        // No coverage is passed, so a second glyph found in no list gets class 0, which a pair may
        // name.
        b = LayoutGlyphClass(classDef2, nullptr, b);
        if (b < 0)
            return 0;
    }
    if (!list->entries)
        return 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const GPOSLut2Pair &pair = list->entries[i];
        if (pair.first != a || pair.second != b)
            continue;
        // Starts at -1, drops to -2 when the first record is added, and loses 2 more for the
        // second: -3 for the second alone, -4 for both. The first matching pair ends the search
        // even if both its records are empty.
        int result = -1;
        if (!LayoutValueRecordIsEmpty(&pair.values1)) {
            addValues(firstEntry, pair.values1);
            result = -2;
        }
        if (LayoutValueRecordIsEmpty(&pair.values2))
            return result;
        addValues(secondEntry, pair.values2);
        return result - 2;
    }
    return 0;
}

int LayoutApplySingleSubstitution(const GSUBLut1GIDSUBList *list, LayoutGlyphString *string, int32_t position)
{
    const int state = LayoutGlyphStringCheckPosition(string, position);
    if (state != LayoutStringValid)
        return state;
    if (!list || !list->entries)
        return -1;
    LayoutGlyphEntry *entry = entryAt(string, position);
    const uint16_t glyph = low16(entry->glyph);
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->entries[i].glyph == glyph) {
            // Just the glyph changes; the placements and advances of the entry stay.
            entry->glyph = list->entries[i].substitute;
            return 0;
        }
    return -1;
}

int LayoutApplyMultipleSubstitution(const CoverageIndexList *coverage, const SequenceTable *sequences,
                                    uint32_t sequenceCount, LayoutGlyphString *string, int32_t position)
{
    const int state = LayoutGlyphStringCheckPosition(string, position);
    if (state != LayoutStringValid)
        return state;
    if (!coverage || !sequences)
        return -1;
    const int32_t index = LayoutCoverageIndex(coverage, low16(entryAt(string, position)->glyph));
    if (index < 0 || uint32_t(index) >= sequenceCount)
        return -1;
    const SequenceTable &sequence = sequences[index];
    if (sequence.glyphCount > 0 && !sequence.substituteGlyphIds)
        return -1;
    // Three glyphs give 2: two zero entries go in before the old one, which ends up last and keeps
    // its positioning. An empty sequence gives -1 and deletes the glyph. One glyph gives 0, which
    // Insert also returns, so the comparison below passes.
    const int32_t change = int32_t(sequence.glyphCount) - 1;
    if (LayoutGlyphStringInsert(string, position, change) != change)
        return LayoutStringNoRoom;
    // The address is computed afresh, as the insertion may have moved the buffer.
    for (uint32_t i = 0; i < sequence.glyphCount; ++i)
        entryAt(string, position)[i].glyph = sequence.substituteGlyphIds[i];
    return 0;
}

int LayoutApplyLigatureSubstitution(const GSUBLut4LigatureList *list, LayoutGlyphString *string, int32_t position)
{
    const int state = LayoutGlyphStringCheckPosition(string, position);
    if (state != LayoutStringValid)
        return state;
    if (!list || !list->entries)
        return -1;
    const uint32_t available = string->end - (string->first + uint32_t(position));
    const LayoutGlyphEntry *at = entryAt(string, position);
    // List order decides: a two-component ligature placed before a three-component one with the
    // same start wins, and the longer one is never tried.
    for (uint32_t i = 0; i < list->count; ++i) {
        const GSUBLut4Ligature &ligature = list->entries[i];
        // No components would match anywhere and add an entry.
        if (ligature.CompCount == 0 || ligature.CompCount > available || !ligature.components)
            continue;
        // The first component is compared with the glyph at position itself, so CompCount includes
        // it.
        uint32_t j = 0;
        while (j < ligature.CompCount && ligature.components[j] == low16(at[j].glyph))
            ++j;
        if (j < ligature.CompCount)
            continue;
        // Three components give -2: the entries at position and after it go, and the third
        // component's entry, with its positioning, receives the ligature glyph.
        const int32_t change = 1 - int32_t(ligature.CompCount);
        if (LayoutGlyphStringInsert(string, position, change) != change)
            return LayoutStringNoRoom;
        entryAt(string, position)->glyph = ligature.LigGlyph;
        return 0;
    }
    return -1;
}
