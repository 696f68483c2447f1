/*
 * Turns a class definition of either format into glyph arrays indexed by class and position.
 * ExpandClassDefinitionTable flattens the table into glyph and class pairs, sorts them by class
 * and gathers the remaining glyphs as class 0. RestrictClassZeroToCoverage can then pick the
 * covered glyphs out of class 0; until it has run, class -1 is empty. The arrays belong to the
 * expanded object and are released with it by FreeExpandedClassDefinition.
 */
#include "metricsclasses.h"

#include "layoutcoverage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Classified {
    uint16_t glyph;
    uint16_t cls;
};

// The (glyph, class) pairs of the definition in its order, class 0 left out.
bool classified(uint16_t format, const ClassDefTable *table, std::vector<Classified> &out)
{
    if (!table)
        return true;
    if (format == 1) {
        const auto *f = static_cast<const ClassDefFormat1 *>(table);
        for (uint32_t i = 0; f->classValueArray && i < f->glyphCount; ++i) {
            // Summed in 32 bits so that the end of the id range shows: start 65534 with 5 glyphs
            // gives 65534 and 65535, then stops instead of wrapping to 0.
            const uint32_t g = uint32_t(f->startGlyphId) + i;
            if (g > 0xFFFF)
                break;
            if (f->classValueArray[i])
                out.push_back({uint16_t(g), f->classValueArray[i]});
        }
        return true;
    }
    const auto *f = static_cast<const ClassDefFormat2 *>(table);
    for (uint32_t r = 0; f->classRangeRecords && r < f->classRangeCount; ++r) {
        const ClassRangeRecord &rr = f->classRangeRecords[r];
        if (!rr.classValue)
            continue;
        // The 32-bit counter lets a range ending at 65535 finish; a 16-bit one would wrap and loop
        // forever. A range whose start lies above its end adds nothing.
        for (uint32_t g = rr.startGlyphId; g <= rr.endGlyphId; ++g)
            out.push_back({uint16_t(g), rr.classValue});
    }
    return true;
}

// Asks for at least one element, since calloc of none may return null and would look like a lack
// of memory. The zeroed memory also starts the counts at 0.
template <class T> T *allocated(size_t n) { return static_cast<T *>(calloc(n ? n : 1, sizeof(T))); }

} // namespace

ExpandedClassDefinition *ExpandClassDefinitionTable(uint16_t format, const ClassDefTable *table, uint32_t numGlyphs)
{
    if (format != 1 && format != 2) {
        fprintf(stderr, "<ExpandClassDefinitionTable> Error: Format 1 or 2 expected.\n");
        return nullptr;
    }
    // Glyph ids have 16 bits and the named flags cover 65536 of them, so a larger count would
    // index past their end.
    if (numGlyphs > 65536)
        numGlyphs = 65536;
    std::vector<Classified> pairs;
    classified(format, table, pairs);
    auto *e = allocated<ExpandedClassDefinition>(1);
    if (!e)
        return nullptr;
    e->numGlyphs = numGlyphs;
    uint32_t top = 0;
    for (const Classified &p : pairs)
        top = p.cls > top ? p.cls : top;
    e->classCount = top + 1;
    e->classStart = allocated<uint32_t>(size_t(e->classCount) + 1);
    e->members = allocated<uint16_t>(pairs.size());
    std::vector<uint8_t> named(65536, 0);
    if (e->classStart && e->members) {
        // Counting sort by class keeps the definition's order inside each class.
        for (const Classified &p : pairs)
            ++e->classStart[p.cls + 1];
        // Pairs (10,2), (11,1), (12,2) give the counts 0 0 1 2, which sum up to the starts 0 0 1
        // 3; the members become 11, 10, 12.
        for (uint32_t c = 1; c <= e->classCount; ++c)
            e->classStart[c] += e->classStart[c - 1];
        // Separate write positions, because classStart must keep the class bounds.
        std::vector<uint32_t> fill(e->classStart, e->classStart + e->classCount);
        for (const Classified &p : pairs) {
            e->members[fill[p.cls]++] = p.glyph;
            // A glyph listed under two classes stays a member of both, and ids at or above
            // numGlyphs are kept too; only class 0 is limited by that count.
            named[p.glyph] = 1;
        }
        uint32_t zero = 0;
        for (uint32_t g = 0; g < numGlyphs; ++g)
            zero += !named[g];
        e->zero = allocated<uint16_t>(zero);
        if (e->zero) {
            for (uint32_t g = 0; g < numGlyphs; ++g)
                if (!named[g])
                    e->zero[e->zeroCount++] = uint16_t(g);
            return e;
        }
    }
    // Also frees a half-built object: arrays not yet allocated are null from calloc, which free
    // accepts.
    FreeExpandedClassDefinition(&e);
    return nullptr;
}

void FreeExpandedClassDefinition(ExpandedClassDefinition **expanded)
{
    if (!expanded || !*expanded)
        return;
    free((*expanded)->classStart);
    free((*expanded)->members);
    free((*expanded)->zero);
    free((*expanded)->covered);
    free(*expanded);
    *expanded = nullptr;
}

int RestrictClassZeroToCoverage(ExpandedClassDefinition *e, const CoverageTable *coverage)
{
    if (!e)
        return 0;
    // Dropped and nulled first, so the call can be repeated with another coverage and a failure
    // leaves no stale pointer.
    free(e->covered);
    e->covered = nullptr;
    e->coveredCount = 0;
    std::vector<uint8_t> isZero(65536, 0);
    for (uint32_t i = 0; i < e->zeroCount; ++i)
        isZero[e->zero[i]] = 1;
    std::vector<uint16_t> out;
    if (coverage && coverage->format && coverage->coverageFormat == 1) {
        const auto *f = static_cast<const CoverageFormat1 *>(coverage->format);
        for (uint32_t i = 0; f->glyphArray && i < f->glyphCount; ++i)
            if (isZero[f->glyphArray[i]])
                out.push_back(f->glyphArray[i]);
    } else if (coverage && coverage->format && coverage->coverageFormat == 2) {
        const auto *f = static_cast<const CoverageFormat2 *>(coverage->format);
        for (uint32_t r = 0; f->rangeRecords && r < f->rangeCount; ++r)
            for (uint32_t g = f->rangeRecords[r].startGlyphId; g <= f->rangeRecords[r].endGlyphId; ++g)
                if (isZero[g])
                    out.push_back(uint16_t(g));
    }
    e->covered = allocated<uint16_t>(out.size());
    if (!e->covered)
        return 1;
    if (!out.empty())
        memcpy(e->covered, out.data(), out.size() * sizeof(uint16_t));
    e->coveredCount = uint32_t(out.size());
    return 0;
}

int32_t ClassMemberCount(const ExpandedClassDefinition *e, int32_t cls)
{
    if (!e)
        return 0;
    if (cls == -1)
        return int32_t(e->coveredCount);
    if (cls == 0)
        return int32_t(e->zeroCount);
    // Classes -1 and 0 are answered above, so any other negative class is refused here. The upper
    // bound keeps classStart[cls + 1] inside the array.
    if (cls < 0 || uint32_t(cls) >= e->classCount)
        return 0;
    return int32_t(e->classStart[cls + 1] - e->classStart[cls]);
}

uint16_t ClassMember(const ExpandedClassDefinition *e, int32_t cls, int32_t k)
{
    // The count is 0 for a null object or an unknown class, so this one test guards the array
    // reads below.
    if (k >= 0 && k < ClassMemberCount(e, cls)) {
        if (cls == -1)
            return e->covered[k];
        if (cls == 0)
            return e->zero[k];
        return e->members[e->classStart[cls] + uint32_t(k)];
    }
    fprintf(stderr, "<ClassMember> internal error. class member not found.\n");
    return 0;
}

bool ValueRecordIsZero(uint16_t valueFormat, const int16_t *record)
{
    if (!record)
        return true;
    int at = 0;
    for (int bit = 0; bit < 4; ++bit)
        if (valueFormat & (1u << bit))
            if (record[at++] != 0)
                return false;
    return true;
}
