// GSUB subtable encoders of lookup types 1 to 4.
#include "layoutencodeparts.h"
#include "layoutformats.h"

#include <cstdio>

namespace {

// A common view of the two set types, whose glyph arrays have different member names, so that
// glyphSets can write either. It borrows the array and owns nothing.
struct GlyphRun {
    uint16_t count;
    const uint16_t *glyphs;
};

// The format-1 layout that multiple and alternate substitution share: a
// coverage, a count of sets and the sets, each a glyph count and its glyphs.
template <class Set>
uint32_t glyphSets(LayoutWriter *w, uint32_t pos, const CoverageTable *coverage, uint16_t *coverageOffset,
                   uint16_t count, uint16_t *offsets, const Set *sets, GlyphRun (*run)(const Set &),
                   SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos, 1);
    layoutPutU16(w, pos + 4, count);
    // The sets come behind the 6-byte header and the offset array: with 3 sets the first part can
    // start at start + 12.
    pos += 6 + 2 * uint32_t(count);
    LayoutSharedParts shared;
    *status = layoutShareParts(
        count,
        [&](LayoutWriter *scratch, uint32_t i, SfntStatus *) {
            // Without a set array each set is written as empty, a lone count of 0, so that every
            // offset field still has a part to point to.
            const GlyphRun r = sets ? run(sets[i]) : GlyphRun{0, nullptr};
            layoutPutU16(scratch, 0, r.count);
            return layoutPutU16s(scratch, 2, r.glyphs, r.count);
        },
        &shared);
    if (*status)
        return pos;
    // The list has one entry for each set even when the model has no offset array. The entries
    // then stay null.
    std::vector<uint16_t *> models(count, nullptr);
    for (uint32_t i = 0; i < count && offsets; ++i)
        models[i] = &offsets[i];
    // The field list is a temporary that lives until the end of this statement, so its data
    // pointer is good for the length of the call only.
    return layoutPlaceShared(w, start, pos, shared, layoutFieldRun(start + 6, count, 2).data(), models.data(),
                             start + 2, coverage, coverageOffset, status);
}

GlyphRun sequenceRun(const SequenceTable &s) { return {s.glyphCount, s.substituteGlyphIds}; }
GlyphRun alternateRun(const AlternateSetTable &s) { return {s.glyphCount, s.alternateGlyphIds}; }

uint32_t ligatureSet(LayoutWriter *w, uint32_t pos, LigatureSetTable &set, SfntStatus *status)
{
    // Ligature offsets count from the start of the set. The tables follow the offset array in
    // model order, so each offset is simply the current position when its table is about to be
    // written.
    const uint32_t start = pos;
    layoutPutU16(w, pos, set.ligatureCount);
    pos += 2 + 2 * uint32_t(set.ligatureCount);
    for (uint16_t i = 0; i < set.ligatureCount && set.ligatures; ++i) {
        // The offset goes in before its table. If it cannot be stored, writing stops there and
        // status carries the reason to the caller.
        if (!layoutPutOffset(w, start + 2 + 2 * uint32_t(i), start, pos, status,
                             set.ligatureOffsets ? &set.ligatureOffsets[i] : nullptr))
            return pos;
        const LigatureTable &lig = set.ligatures[i];
        layoutPutU16(w, pos, lig.ligatureGlyph);
        layoutPutU16(w, pos + 2, lig.componentCount);
        // The component count includes the first glyph, which the coverage supplies, so the array
        // is one shorter: a count of 3 writes 2 glyphs and a table of 8 bytes. The test keeps a
        // count of 0 from turning into -1.
        pos = layoutPutU16s(w, pos + 4, lig.componentGlyphIds, lig.componentCount ? lig.componentCount - 1 : 0);
    }
    return pos;
}

} // namespace

uint32_t IntExtGsubLookupTypeSingle(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    const uint32_t start = pos;
    if (sub->SubstFormat == 1 && sub->subtable) {
        auto *s = static_cast<SingleSubstFormat1Subtable *>(sub->subtable);
        layoutPutU16(w, pos, 1);
        // The delta is applied modulo 65536, so a negative one keeps its meaning as an unsigned
        // word: -3 is written as 0xFFFD.
        layoutPutU16(w, pos + 4, uint16_t(s->deltaGlyphId));
        pos = layoutPlaceCoverage(w, start + 2, start, pos + 6, &s->coverage, &s->coverageOffset, status);
    } else if (sub->SubstFormat == 2 && sub->subtable) {
        auto *s = static_cast<SingleSubstFormat2Subtable *>(sub->subtable);
        layoutPutU16(w, pos, 2);
        layoutPutU16(w, pos + 4, s->glyphCount);
        // The substitutes are part of the subtable itself, in coverage order, and the coverage
        // goes behind them.
        pos = layoutPutU16s(w, pos + 6, s->substituteGlyphIds, s->glyphCount);
        pos = layoutPlaceCoverage(w, start + 2, start, pos, &s->coverage, &s->coverageOffset, status);
    } else {
        *status = SFNT_BAD_FORMAT;
    }
    // An unknown format or a null subtable also ends here, with pos unmoved and the status already
    // set.
    return layoutFinishPart(w, pos, status);
}

uint32_t IntExtGsubLookupTypeMultiple(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<MultipleSubstSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !s) {
        printf("unknown format identifier for single subst subtable !");
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    // The coverage is a member of this subtable, so its address is passed, while the alternate
    // subtable below passes a pointer it holds.
    return glyphSets(w, pos, &s->coverage, &s->coverageOffset, s->sequenceCount, s->sequenceOffsets, s->sequences,
                     sequenceRun, status);
}

uint32_t IntExtGsubLookupTypeAlternate(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<AlternateSubstSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !s) {
        printf("<IntExtGsubLookupTypeAlternate> Error: pSubTableStruct->SubstFormat == 1 expected, found %d !\n",
               sub->SubstFormat);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    // Only the adapter and the member names differ from multiple substitution; the bytes are laid
    // out by the same code.
    return glyphSets(w, pos, s->coverage, &s->coverageOffset, s->alternateSetCount, s->alternateSetOffsets,
                     s->alternateSets, alternateRun, status);
}

uint32_t IntExtGsubLookupTypeLigature(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<LigatureSubstSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !s) {
        printf("<IntExtGsubLookupTypeLigature> ERROR: cannot convert SubstFormat %d\n", sub->SubstFormat);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    // The same outer layout as glyphSets, but written out here because each set has offsets of its
    // own and its encoding can fail.
    const uint32_t start = pos;
    layoutPutU16(w, pos, 1);
    layoutPutU16(w, pos + 4, s->ligatureSetCount);
    pos += 6 + 2 * uint32_t(s->ligatureSetCount);
    LayoutSharedParts shared;
    *status = layoutShareParts(
        s->ligatureSetCount,
        [&](LayoutWriter *scratch, uint32_t i, SfntStatus *part) {
            // A missing set array gives empty sets of 2 bytes. The cast makes both returns of the
            // lambda the same type, which its deduced return type requires.
            if (!s->ligatureSets) {
                layoutPutU16(scratch, 0, 0);
                return uint32_t(2);
            }
            return ligatureSet(scratch, 0, s->ligatureSets[i], part);
        },
        &shared);
    // No model fields are passed for the set offsets, hence the null, whereas ligatureSet does
    // pass the model's ligature offsets along.
    if (!*status)
        pos = layoutPlaceShared(w, start, pos, shared, layoutFieldRun(start + 6, s->ligatureSetCount, 2).data(),
                                nullptr, start + 2, s->coverage, &s->coverageOffset, status);
    return layoutFinishPart(w, pos, status);
}
