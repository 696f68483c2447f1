// The substitution statements of GSUB lookups: single, multiple, alternate
// and ligature substitution, the extension subtable that wraps one of them,
// and the plain rules of a lookup inside the aalt feature.
#include "feaframe.h"
#include "feawriter.h"

#include "layoutcoverage.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Turns parsed GSUB substitution subtables into "sub ..." statements of a feature file.
// dumpSubtableGSUB2fea picks the writer by lookup type; an extension subtable re-enters it with
// the type and subtable it wraps. The writers for types 1 to 4 pair a flat list of covered glyphs
// with a parallel array of substitutes, and test a rule's glyphs before writing any of it, so a
// rejected rule leaves no partial statement. dumpLookupRulesGSUB2fea is a second way in that
// writes bare rules for aalt and accepts only those four types. Covered owns the glyph list for
// one call and frees it on every return; copying is deleted because two owners would free it
// twice.
struct Covered {
    uint16_t *glyphs = nullptr;
    int32_t count = 0;
    explicit Covered(const CoverageTable *coverage) { glyphs = CoverageGlyphList(coverage, &count); }
    ~Covered() { free(glyphs); }
    Covered(const Covered &) = delete;
    Covered &operator=(const Covered &) = delete;
};

void dumpSubTableSingle2fea(const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    if (sub->SubstFormat == 1 && sub->subtable) {
        const auto *st = static_cast<const SingleSubstFormat1Subtable *>(sub->subtable);
        Covered covered(&st->coverage);
        for (int32_t i = 0; i < covered.count; ++i) {
            // The cast keeps the sum modulo 65536, which is how format 1 expresses a negative
            // step: glyph 5 with a delta of -2, or 65534 unsigned, gives 3 either way.
            const uint16_t target = uint16_t(covered.glyphs[i] + st->deltaGlyphId);
            if (!feaAllWritable(file, glyphs, {covered.glyphs[i], target}))
                continue;
            fputs("    sub ", file);
            feaPutGlyph(file, glyphs, covered.glyphs[i]);
            fputs(" by ", file);
            feaPutGlyph(file, glyphs, target);
            fputs(";\n", file);
        }
        return;
    }
    if (sub->SubstFormat == 2 && sub->subtable) {
        const auto *st = static_cast<const SingleSubstFormat2Subtable *>(sub->subtable);
        Covered covered(&st->coverage);
        // Coverage and substitutes are separate arrays with their own counts, so the loop stops at
        // the shorter one to stay inside both.
        for (int32_t i = 0; i < covered.count && i < st->glyphCount; ++i) {
            if (!feaAllWritable(file, glyphs, {covered.glyphs[i], st->substituteGlyphIds[i]}))
                continue;
            fputs("    sub ", file);
            feaPutGlyph(file, glyphs, covered.glyphs[i]);
            fputs(" by ", file);
            feaPutGlyph(file, glyphs, st->substituteGlyphIds[i]);
            fputs(";\n", file);
        }
        return;
    }
    // Reached for an unknown format and also for a known one whose subtable pointer is null. The
    // message goes to stderr, so the feature file gets no trace of it.
    fprintf(stderr, "unknown format identifier for single subst subtable !\n");
}

// Each glyph is followed by a blank, the last one too, so the caller can append the semicolon
// directly. An empty sequence writes nothing.
void dumpSequenceGlyphs2fea(const SequenceTable &sequence, const FeaGlyphs &glyphs, FILE *file)
{
    for (uint32_t k = 0; k < sequence.glyphCount; ++k) {
        feaPutGlyph(file, glyphs, sequence.substituteGlyphIds[k]);
        fputc(' ', file);
    }
}

void dumpSubTableMultiple2fea(const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    const auto *st = static_cast<const MultipleSubstSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !st) {
        feaNote(file, "unknown format identifier for multiple substitution subtable !\n");
        return;
    }
    Covered covered(&st->coverage);
    // A mismatch is only noted, and the pairs both sides have are still written: 5 covered glyphs
    // with 3 sequences give 3 rules.
    if (covered.count != st->sequenceCount)
        feaNote(file, "ERROR: unexpected, NumberOfCoverageValues %d != SequenceCount %d\n", covered.count,
                st->sequenceCount);
    for (int32_t i = 0; i < covered.count && i < st->sequenceCount; ++i) {
        // A sequence without one of its glyphs would be another substitution.
        const SequenceTable &sequence = st->sequences[i];
        bool writable = feaGlyphWritable(file, glyphs, covered.glyphs[i]);
        // The call stands left of && so that it runs even when the covered glyph has already
        // failed; swapping the operands would skip it.
        writable = feaAllWritable(file, glyphs, sequence.substituteGlyphIds, sequence.glyphCount) && writable;
        if (!writable)
            continue;
        fputs("    sub ", file);
        feaPutGlyph(file, glyphs, covered.glyphs[i]);
        fputs(" by ", file);
        // With no substitutes nothing would follow "by", so a fixed glyph name is put there. The
        // sequence dump below then adds nothing to it.
        if (st->sequences[i].glyphCount == 0) {
            printf("MultipleSubstitutionTable with 0 substitutes !!!!!\n");
            printf("Inserting dummy glyph \"neutral_glyph\"!!!!!\n");
            fputs("\\neutral_glyph", file);
        }
        dumpSequenceGlyphs2fea(st->sequences[i], glyphs, file);
        fputs(";\n", file);
    }
}

void dumpSubTableAlternate2fea(const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    const auto *st = static_cast<const AlternateSubstSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !st) {
        fprintf(stderr, "Error: pSubTableStruct->SubstFormat == 1 expected !");
        return;
    }
    // The coverage is a pointer in this subtable and in the ligature one, while the single and
    // multiple subtables embed it and need its address taken.
    Covered covered(st->coverage);
    if (covered.count != st->alternateSetCount)
        fprintf(stderr, "Number of coverage values %d does not match number of AlternateSets %d ! ", covered.count,
                st->alternateSetCount);
    for (int32_t i = 0; i < covered.count && i < st->alternateSetCount; ++i) {
        const AlternateSetTable &set = st->alternateSets[i];
        const bool writable = feaGlyphWritable(file, glyphs, covered.glyphs[i]);
        // Alternates are independent choices, so unwritable ones are dropped one by one: a set of
        // 3 with one unwritable glyph still gives a rule with 2. In a multiple substitution the
        // same glyph would cost the whole rule.
        const std::vector<uint16_t> alternates =
            feaWritableGlyphs(file, glyphs, set.alternateGlyphIds, int32_t(set.glyphCount));
        // The rule goes when its covered glyph cannot be written or when filtering emptied a set
        // that had alternates. The glyphCount test exempts sets that held none to begin with.
        if (!writable || (alternates.empty() && set.glyphCount))
            continue;
        fputs("    sub ", file);
        feaPutGlyph(file, glyphs, covered.glyphs[i]);
        fputs(" from [", file);
        for (size_t k = 0; k < alternates.size(); ++k) {
            if (k)
                fputc(' ', file);
            feaPutGlyph(file, glyphs, alternates[k]);
        }
        fputs("];\n", file);
    }
}

void dumpSubTableLigature2fea(const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    const auto *st = static_cast<const LigatureSubstSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !st) {
        fprintf(stderr, "Error: pSubTableStruct->SubstFormat == 1 expected !");
        return;
    }
    Covered covered(st->coverage);
    for (int32_t i = 0; i < covered.count && i < st->ligatureSetCount; ++i) {
        const LigatureSetTable &set = st->ligatureSets[i];
        for (uint32_t l = 0; l < set.ligatureCount; ++l) {
            const LigatureTable &lig = set.ligatures[l];
            // componentCount includes the first glyph, which comes from the coverage and is not
            // stored in componentGlyphIds. A ligature of 3 components therefore has 2 stored ids.
            // The test for 0 keeps the unsigned subtraction from wrapping to a huge length.
            const uint32_t components = lig.componentCount ? lig.componentCount - 1u : 0u;
            // A ligature of the same components as an earlier one of the set
            // never applies; a compiler that keeps the later one of such
            // rules would change the font.
            bool shadowed = false;
            // Only the same set needs searching, since ligatures of other sets start with another
            // covered glyph. The comparison uses the raw table, so an earlier ligature that was
            // itself unwritable still shadows later ones. With no stored components memcmp is not
            // called, and equal counts alone decide.
            for (uint32_t e = 0; e < l && !shadowed; ++e) {
                const LigatureTable &earlier = set.ligatures[e];
                shadowed = earlier.componentCount == lig.componentCount
                           && (components == 0
                               || memcmp(earlier.componentGlyphIds, lig.componentGlyphIds,
                                         components * sizeof(uint16_t)) == 0);
            }
            if (shadowed)
                continue;
            bool writable = feaGlyphWritable(file, glyphs, covered.glyphs[i]);
            writable = feaAllWritable(file, glyphs, lig.componentGlyphIds, int32_t(components)) && writable;
            writable = feaGlyphWritable(file, glyphs, lig.ligatureGlyph) && writable;
            if (!writable)
                continue;
            fputs("    sub ", file);
            feaPutGlyph(file, glyphs, covered.glyphs[i]);
            fputc(' ', file);
            // Starts at 1 because the covered glyph, component 0, is already written; component k
            // is stored at k - 1.
            for (uint32_t k = 1; k < lig.componentCount; ++k) {
                feaPutGlyph(file, glyphs, lig.componentGlyphIds[k - 1]);
                fputc(' ', file);
            }
            fputs("by ", file);
            feaPutGlyph(file, glyphs, lig.ligatureGlyph);
            fputs(";\n", file);
        }
    }
}

// L and S are only passed through, for the contextual writers the wrapped subtable may need.
void dumpSubTableExtension2fea(uint32_t L, uint32_t S, const LookupListTable *lookups, const SubTableStruct *sub,
                               const FeaGlyphs &glyphs, FILE *file)
{
    const auto *ext = static_cast<const ExtensionSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !ext) {
        fprintf(stderr, "        UNKNOWN FORMAT for SubstFormat (1 expected): %d \n", sub->SubstFormat);
        return;
    }
    // Type 7 is outside the accepted range, so an extension cannot wrap another one and the
    // recursion ends after one level.
    if (ext->extensionLookupType < 1 || ext->extensionLookupType > 6 || !ext->subtable) {
        fprintf(stderr, "        (UNKNOWN ExtensionLookupType %d, not yet implemented)\n", ext->extensionLookupType);
        return;
    }
    dumpSubtableGSUB2fea(ext->extensionLookupType, L, S, lookups, ext->subtable, glyphs, file);
}

} // namespace

// The type decides which structure sub->subtable is cast to, so it has to be the type of this very
// subtable. For an extension that means the wrapped type goes with the wrapped subtable, never
// with the outer one.
void dumpSubtableGSUB2fea(uint16_t type, uint32_t L, uint32_t S, const LookupListTable *lookups,
                          const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    switch (type) {
    case 1: dumpSubTableSingle2fea(sub, glyphs, file); break;
    case 2: dumpSubTableMultiple2fea(sub, glyphs, file); break;
    case 3: dumpSubTableAlternate2fea(sub, glyphs, file); break;
    case 4: dumpSubTableLigature2fea(sub, glyphs, file); break;
    case 5: dumpSubTableContext2fea(L, S, lookups, sub, glyphs, file); break;
    case 6: dumpSubTableChainingContext2fea(L, S, lookups, sub, glyphs, file); break;
    case 7: dumpSubTableExtension2fea(L, S, lookups, sub, glyphs, file); break;
    default: fprintf(stderr, "unknown Lookup Type %d \n", type); break;
    }
}

void dumpLookupRulesGSUB2fea(const LookupListTable *, const LookupTable *lookup, const FeaGlyphs &glyphs,
                             FILE *file)
{
    for (uint32_t s = 0; s < lookup->subTableCount; ++s) {
        const SubTableStruct *sub = &lookup->subTables[s];
        uint16_t type = lookup->lookupType;
        // An extension lookup's rules are those of the subtables it wraps.
        if (type == 7 && sub->SubstFormat == 1 && sub->subtable) {
            const auto *ext = static_cast<const ExtensionSubtable *>(sub->subtable);
            type = ext->extensionLookupType;
            sub = ext->subtable;
        }
        // Types 1 to 4 ignore the lookup list and the lookup number, which is why nullptr and 0
        // can be passed. A null wrapped subtable also ends in the message below.
        if (type >= 1 && type <= 4 && sub)
            dumpSubtableGSUB2fea(type, 0, s, nullptr, sub, glyphs, file);
        else
            fprintf(stderr, "unknown Lookup Type %d \n", type);
    }
}
