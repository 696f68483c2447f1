/*
 * Turns both formats of class definition and coverage into flat arrays from calloc.
 * ExpandClassDefinitionTable lists the glyphs with their classes and, given a glyph count, the
 * class-0 remainder. ClassZeroCoverageGlyphs then narrows that remainder to a coverage, and has to
 * run before ClassMemberCount and ClassMember have anything to give for class -1.
 * FreeExpandedClassDef releases all of it.
 */
#include "feaclasses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <class T> T *allocArray(int64_t n)
{
    // At least one element is requested, so null means that memory ran out and not that the list
    // is empty. The zeroed memory also starts counts at 0 and pointers at null, which
    // FreeExpandedClassDef needs when it is given a half-built record.
    return static_cast<T *>(calloc(size_t(n > 0 ? n : 1), sizeof(T)));
}

} // namespace

ExpandedClassDef *ExpandClassDefinitionTable(uint16_t format, const ClassDefTable *record, int32_t glyphCount)
{
    if (format != 1 && format != 2) {
        fprintf(stderr, "<ExpandClassDefinitionTable> Error: Format 1 or 2 expected.");
        return nullptr;
    }
    if (!record)
        return nullptr;
    auto *e = allocArray<ExpandedClassDef>(1);
    if (!e)
        return nullptr;
    // This pass only counts, to size both arrays; the range test has to match the fill loop below.
    // A range 10 to 12 adds 3, and one whose end lies before its start adds nothing.
    int64_t n = 0;
    if (format == 1) {
        n = static_cast<const ClassDefFormat1 *>(record)->glyphCount;
    } else {
        const auto *f2 = static_cast<const ClassDefFormat2 *>(record);
        for (uint32_t r = 0; r < f2->classRangeCount; ++r)
            if (f2->classRangeRecords[r].endGlyphId >= f2->classRangeRecords[r].startGlyphId)
                n += f2->classRangeRecords[r].endGlyphId - f2->classRangeRecords[r].startGlyphId + 1;
    }
    e->pGIDs = allocArray<uint16_t>(n);
    e->pClassValues = allocArray<uint16_t>(n);
    if (!e->pGIDs || !e->pClassValues) {
        FreeExpandedClassDef(&e);
        return nullptr;
    }
    int64_t k = 0;
    if (format == 1) {
        const auto *f1 = static_cast<const ClassDefFormat1 *>(record);
        for (uint32_t i = 0; i < f1->glyphCount; ++i, ++k) {
            e->pGIDs[k] = uint16_t(f1->startGlyphId + i);
            e->pClassValues[k] = f1->classValueArray ? f1->classValueArray[i] : 0;
        }
    } else {
        const auto *f2 = static_cast<const ClassDefFormat2 *>(record);
        for (uint32_t r = 0; r < f2->classRangeCount; ++r) {
            const ClassRangeRecord &range = f2->classRangeRecords[r];
            // The counter is 32 bits wide so that a range ending at 65535 stops; a 16-bit one
            // would wrap to 0 and never pass the end.
            for (uint32_t g = range.startGlyphId; range.endGlyphId >= range.startGlyphId && g <= range.endGlyphId;
                 ++g, ++k) {
                e->pGIDs[k] = uint16_t(g);
                e->pClassValues[k] = range.classValue;
            }
        }
    }
    e->numGIDs = int32_t(n);
    // maxClass starts at 0 from the zeroed allocation, so a definition without entries reports 0.
    for (int32_t i = 0; i < e->numGIDs; ++i)
        if (e->pClassValues[i] > e->maxClass)
            e->maxClass = e->pClassValues[i];
    if (glyphCount < 0)
        return e;
    // The size assumes that each listed glyph is distinct and within the font: 10 glyphs with 3
    // listed leave 7. With more entries than glyphs it turns negative; allocArray still returns a
    // block, and ClassMemberCount reports 0.
    e->numGIDsClass0 = glyphCount - e->numGIDs;
    e->pGIDsClass0 = allocArray<uint16_t>(e->numGIDsClass0);
    if (!e->pGIDsClass0) {
        FreeExpandedClassDef(&e);
        return nullptr;
    }
    // A set of the listed glyphs keeps the walk linear in the glyph count.
    std::vector<bool> listed(65536, false);
    for (int32_t i = 0; i < e->numGIDs; ++i)
        listed[e->pGIDs[i]] = true;
    int32_t stored = 0;
    for (int32_t g = 0; g < glyphCount && g < 65536; ++g) {
        if (listed[size_t(g)])
            continue;
        // The bound protects the array when a glyph is listed twice. With 10 glyphs and the
        // entries 2, 2, 3 there are 7 slots but 8 unlisted glyphs, so the eighth is reported and
        // not stored.
        if (stored < e->numGIDsClass0)
            e->pGIDsClass0[stored++] = uint16_t(g);
        else
            fprintf(stderr, "<ExpandClassDefinitionTable> ERROR1: n = %d, numGIDsClass0 = %d\n", stored,
                    e->numGIDsClass0);
    }
    if (stored != e->numGIDsClass0)
        fprintf(stderr, "<ExpandClassDefinitionTable> ERROR2: n = %d, numGIDsClass0 = %d\n", stored,
                e->numGIDsClass0);
    return e;
}

void FreeExpandedClassDef(ExpandedClassDef **expanded)
{
    // A null or already freed record is accepted, so callers can release a set of definitions
    // without knowing which of them were expanded.
    if (!expanded || !*expanded)
        return;
    free((*expanded)->pGIDs);
    free((*expanded)->pClassValues);
    free((*expanded)->pGIDsClass0);
    free((*expanded)->pCoveredGIDsClass0);
    free(*expanded);
    *expanded = nullptr;
}

uint16_t *CoverageGlyphList(const CoverageTable *coverage, int32_t *count)
{
    *count = 0;
    if (!coverage || !coverage->format)
        return nullptr;
    if (coverage->coverageFormat == 1) {
        const auto *f1 = static_cast<const CoverageFormat1 *>(coverage->format);
        auto *list = allocArray<uint16_t>(f1->glyphCount);
        if (!list)
            return nullptr;
        // An empty list skips the copy, since memcpy needs valid pointers even for zero bytes. The
        // caller then gets a non-null block with a count of 0.
        if (f1->glyphCount)
            memcpy(list, f1->glyphArray, sizeof(uint16_t) * f1->glyphCount);
        *count = f1->glyphCount;
        return list;
    }
    if (coverage->coverageFormat != 2)
        return nullptr;
    const auto *f2 = static_cast<const CoverageFormat2 *>(coverage->format);
    int64_t n = 0;
    for (uint32_t r = 0; r < f2->rangeCount; ++r) {
        const RangeRecord &range = f2->rangeRecords[r];
        // An inverted range takes one slot because the loop below still stores its start glyph: 5
        // to 3 yields just glyph 5. Both loops have to agree, or the list would be overrun.
        n += range.endGlyphId >= range.startGlyphId ? range.endGlyphId - range.startGlyphId + 1 : 1;
    }
    auto *list = allocArray<uint16_t>(n);
    if (!list)
        return nullptr;
    int32_t k = 0;
    for (uint32_t r = 0; r < f2->rangeCount; ++r) {
        const RangeRecord &range = f2->rangeRecords[r];
        if (range.endGlyphId < range.startGlyphId) {
            fprintf(stderr, "BAD RANGE RECORD IGNORED !!!\n");
            list[k++] = range.startGlyphId;
            continue;
        }
        for (uint32_t g = range.startGlyphId; g <= range.endGlyphId; ++g)
            list[k++] = uint16_t(g);
    }
    *count = k;
    return list;
}

int ClassZeroCoverageGlyphs(ExpandedClassDef *expanded, const CoverageTable *coverage)
{
    // Dropping the earlier result lets the function run again on the same record with another
    // coverage.
    free(expanded->pCoveredGIDsClass0);
    expanded->numCoveredGIDsClass0 = 0;
    expanded->pCoveredGIDsClass0 = allocArray<uint16_t>(expanded->numGIDsClass0);
    if (!expanded->pCoveredGIDsClass0)
        return 0;
    // Counting class-0 glyphs by id makes the intersection one pass over the coverage and keeps
    // the coverage's order: class 0 of 1, 4, 7 with coverage 7, 2, 1 gives 7, 1. The size test in
    // the loop keeps a coverage that repeats glyphs from writing past the array.
    std::vector<uint16_t> zeroCount(65536, 0);
    for (int32_t i = 0; i < expanded->numGIDsClass0; ++i)
        ++zeroCount[expanded->pGIDsClass0[i]];
    int32_t count = 0;
    uint16_t *covered = CoverageGlyphList(coverage, &count);
    for (int32_t i = 0; i < count; ++i)
        for (uint16_t k = 0; k < zeroCount[covered[i]] && expanded->numCoveredGIDsClass0 < expanded->numGIDsClass0;
             ++k)
            expanded->pCoveredGIDsClass0[expanded->numCoveredGIDsClass0++] = covered[i];
    free(covered);
    return 0;
}

int32_t ClassMemberCount(const ExpandedClassDef *expanded, int32_t cls)
{
    if (!expanded)
        return 0;
    if (cls == -1)
        return expanded->numCoveredGIDsClass0;
    // The stored count can be negative, so it is clamped for callers that use it as a loop limit
    // or size.
    if (cls == 0)
        return expanded->numGIDsClass0 > 0 ? expanded->numGIDsClass0 : 0;
    int32_t n = 0;
    for (int32_t i = 0; i < expanded->numGIDs; ++i)
        n += expanded->pClassValues[i] == cls;
    return n;
}

uint16_t ClassMember(const ExpandedClassDef *expanded, int32_t cls, int32_t n)
{
    if (expanded && cls == -1 && n >= 0 && n < expanded->numCoveredGIDsClass0)
        return expanded->pCoveredGIDsClass0[n];
    if (expanded && cls == 0 && n >= 0 && n < expanded->numGIDsClass0)
        return expanded->pGIDsClass0[n];
    // k advances only on entries of the class, because the comparison with cls comes first. With
    // class values 2, 1, 2, asking for member 1 of class 2 skips the first entry and returns the
    // third glyph. Each call scans from the start.
    if (expanded && cls > 0)
        for (int32_t i = 0, k = 0; i < expanded->numGIDs; ++i)
            if (expanded->pClassValues[i] == cls && k++ == n)
                return expanded->pGIDs[i];
    // An index out of range ends here. The returned 0 is also a valid glyph id, so callers should
    // stay below ClassMemberCount.
    printf("<ClassMember> internal error. class member not found.\n");
    return 0;
}
