// GSUB subtable listings.
#include "layoutcoverage.h"
#include "ttdumplayout.h"
#include "ttdumpwrite.h"

namespace {

// Returns 0 for a null coverage. Otherwise the count comes back through the pointer argument, and
// n starts at 0 so that it is defined either way. dumpAlternateSubstSubTab compares the result
// with its number of sets.
int32_t coverageCount(const CoverageTable *coverage)
{
    int32_t n = 0;
    if (coverage)
        GetNumberOfCoverageValues(coverage, &n);
    return n;
}

// Prints count tables with an end of line after each. A null array prints nothing, even if count
// is above 0, so the heading the caller has written may announce more tables than follow.
void dumpCoverages(FILE *f, uint16_t count, const CoverageTable *coverages)
{
    for (int k = 0; coverages && k < count; ++k) {
        dumpCoverageTableIndent8(&coverages[k], f);
        ttEnd(f);
    }
}

} // namespace

// SubstFormat decides which struct the untyped subtable pointer is cast to, so the format must be
// tested before the cast. A null pointer ends in the same message as an unknown format.
void dumpSingleSubstSubTab(const SubTableStruct *sub, FILE *f)
{
    ttLine(f, 0, " ");
    ttLine(f, 0, "                List of the SingleSubstitutionTable");
    ttLine(f, 0, "                -----------------------------------");
    if (sub->SubstFormat == 1 && sub->subtable) {
        const auto *t = static_cast<const SingleSubstFormat1Subtable *>(sub->subtable);
        // Format 1 holds one difference for all covered glyphs, so no glyph rows are printed. With
        // a delta of 3, glyph 36 is replaced by glyph 39.
        ttLine(f, 0, "                Add to original GlyphID to get substitute GlyphID %d", t->deltaGlyphId);
    } else if (sub->SubstFormat == 2 && sub->subtable) {
        const auto *t = static_cast<const SingleSubstFormat2Subtable *>(sub->subtable);
        ttLine(f, 0, "                Number of GlyphIDs in the Substitute array: %d", t->glyphCount);
        ttEnd(f);
        // The substitute array runs parallel to the coverage: entry i replaces the glyph with
        // coverage index i. If glyphs 20 and 25 are covered and the array holds 100 and 101, row 1
        // reads "sub GID 25 by GID 101". The walk is passed by address and carries its state from
        // one call to the next, so each subtable makes its own and asks for the indices upwards
        // from 0.
        CoverageWalk walk = ttCoverageWalk(&t->coverage);
        for (int i = 0; t->substituteGlyphIds && i < t->glyphCount; ++i) {
            const int32_t g = ttCoverageGlyph(&walk, i);
            const int s = t->substituteGlyphIds[i];
            ttLine(f, 0, "                # %d: sub GID %d <%s> by GID %d <%s>", i, g, ttGlyphName(g), s,
                   ttGlyphName(s));
        }
        ttEnd(f);
    } else {
        ttLine(f, 0, "unknown format identifier for single subst subtable !\n");
    }
}

// Lists the glyphs that one covered glyph is expanded into, in stored order. The count is printed
// even when the array is null, in which case no Substitute rows follow.
void dumpSequenceTable(const SequenceTable *sequence, FILE *f)
{
    ttLine(f, 0, "                List of the Sequence Table ");
    ttLine(f, 0, "                ---------------------------");
    ttLine(f, 0, "                GlyphCount %d", sequence->glyphCount);
    for (int k = 0; sequence->substituteGlyphIds && k < sequence->glyphCount; ++k)
        ttLine(f, 0, "    Substitute %d\n", sequence->substituteGlyphIds[k]);
}

void dumpMultipleSubstSubTab(const SubTableStruct *sub, FILE *f)
{
    ttLine(f, 0, " ");
    ttLine(f, 0, "                List of the MultipleSubstitutionTable");
    ttLine(f, 0, "                --------------------__---------------");
    ttLine(f, 0, "                Format of this SingleSubstitutionTable: %d", sub->SubstFormat);
    // This must come before the cast below, because the body has the type MultipleSubstSubtable
    // only in format 1. The format number is already in the listing by then.
    if (sub->SubstFormat != 1 || !sub->subtable) {
        ttLine(f, 0, "unknown format identifier for multiple substitution subtable !\n");
        return;
    }
    const auto *t = static_cast<const MultipleSubstSubtable *>(sub->subtable);
    ttLine(f, 0, "                Offset to Coverage table: %d", t->coverageOffset);
    ttLine(f, 0, "                SequenceCount %d", t->sequenceCount);
    // The coverage is printed as a whole here and not glyph by glyph beside the sequences. A
    // reader pairs them by position: Sequence[i] belongs to the glyph with coverage index i.
    dumpCoverageTableIndent8(&t->coverage, f);
    ttLine(f, 0, " Dump of the Sequence Tables follows.");
    for (int i = 0; t->sequences && i < t->sequenceCount; ++i) {
        // The offsets and the decoded sequences are separate arrays. Without the offsets a 0 is
        // printed and the sequence itself is still listed.
        ttLine(f, 0, "    Sequence[%d] = %d\n", i, t->sequenceOffsets ? t->sequenceOffsets[i] : 0);
        dumpSequenceTable(&t->sequences[i], f);
    }
}

// Returns 1 if the format is not 1 or the body is null, and 0 otherwise. The heading is written
// before that test, so it appears in both cases.
uint16_t dumpAlternateSubstSubTab(const SubTableStruct *sub, FILE *f)
{
    ttLine(f, 0, " ");
    ttLine(f, 0, " ");
    ttLine(f, 0, "        List of the AlternateSubstitutionTable");
    ttLine(f, 0, "        --------------------------------------");
    ttLine(f, 0, " ");
    if (sub->SubstFormat != 1 || !sub->subtable) {
        ttLine(f, 0, "Error: pSubTableStruct->SubstFormat == 1 expected !");
        return 1;
    }
    const auto *t = static_cast<const AlternateSubstSubtable *>(sub->subtable);
    const int32_t covered = coverageCount(t->coverage);
    // A mismatch is reported but does not stop the listing, and the loop below goes by the number
    // of sets. With 5 covered glyphs and 6 sets the message is printed and then all 6 sets are
    // visited.
    if (covered != t->alternateSetCount)
        ttLine(f, 0, "Number of coverage values %d does not match number of AlternateSets %d ! ", covered,
               t->alternateSetCount);
    CoverageWalk walk = ttCoverageWalk(t->coverage);
    for (int i = 0; t->alternateSets && i < t->alternateSetCount; ++i) {
        const AlternateSetTable &set = t->alternateSets[i];
        // Set i holds the choices for the glyph with coverage index i, so this call has to be made
        // once for each set, also for a set with no alternates.
        const int32_t g = ttCoverageGlyph(&walk, i);
        ttLine(f, 0, "            Substitute GlyphID %d <%s> by one of these %d IDs:", g, ttGlyphName(g),
               set.glyphCount);
        for (int k = 0; set.alternateGlyphIds && k < set.glyphCount; ++k)
            ttLine(f, 0, "                %8d <%s>", set.alternateGlyphIds[k], ttGlyphName(set.alternateGlyphIds[k]));
    }
    ttLine(f, 0, " ");
    ttLine(f, 0, " ");
    return 0;
}

// Walks two levels: the sets, one for each first glyph, and the ligatures within a set. Returns 1
// for a format other than 1 or a null body, otherwise 0.
uint16_t dumpLigatureSubstSubTab(const SubTableStruct *sub, FILE *f)
{
    ttLine(f, 0, " ");
    ttLine(f, 0, " ");
    ttLine(f, 0, "                List of the LigatureSubstitutionTable");
    ttLine(f, 0, "                -------------------------------------");
    if (sub->SubstFormat != 1 || !sub->subtable) {
        ttLine(f, 0, "Error: pSubTableStruct->SubstFormat == 1 expected !");
        return 1;
    }
    const auto *t = static_cast<const LigatureSubstSubtable *>(sub->subtable);
    CoverageWalk walk = ttCoverageWalk(t->coverage);
    for (int i = 0; t->ligatureSets && i < t->ligatureSetCount; ++i) {
        const LigatureSetTable &set = t->ligatureSets[i];
        // All ligatures of a set begin with the same glyph, which is stored in the coverage only.
        // It is therefore looked up once here and printed as the first component of each ligature
        // below.
        const int32_t first = ttCoverageGlyph(&walk, i);
        for (int j = 0; set.ligatures && j < set.ligatureCount; ++j) {
            const LigatureTable &lig = set.ligatures[j];
            ttLine(f, 0, "                Substitute ligature with GlyphID %d <%s> by these %d IDs:", lig.ligatureGlyph,
                   ttGlyphName(lig.ligatureGlyph), lig.componentCount);
            ttLine(f, 0, "                   %d <%s>", first, ttGlyphName(first));
            // componentCount includes the first glyph, but componentGlyphIds does not, so the
            // array has one element fewer than the count. For a count of 3 the loop prints
            // elements 0 and 1 after the first glyph. For a count of 0 or 1 it prints none.
            for (int k = 0; lig.componentGlyphIds && k + 1 < lig.componentCount; ++k)
                ttLine(f, 0, "                   %d <%s> ", lig.componentGlyphIds[k],
                       ttGlyphName(lig.componentGlyphIds[k]));
        }
    }
    ttLine(f, 0, " ");
    ttLine(f, 0, " ");
    return 0;
}

// Format 1 is refused with 1, format 2 goes to its own lister with an indent of 12, and format 3
// is listed here. An unknown format or a null body also returns 1.
uint16_t dumpChainContextSubstSubTab(const SubTableStruct *sub, FILE *f)
{
    ttLine(f, 0, " ");
    ttLine(f, 0, " ");
    ttLine(f, 0, "        List of the ChainingContextSubstitutionTable");
    ttLine(f, 0, "        --------------------------------------------");
    if (sub->SubstFormat == 1) {
        ttLine(f, 0, "Error: CHAINING_CONTEXT_SUBST_FORMAT_1_SUBTABLE not yet supported !");
        return 1;
    }
    if ((sub->SubstFormat != 2 && sub->SubstFormat != 3) || !sub->subtable) {
        ttLine(f, 0, "Error: unknown CHAINING_CONTEXT_SUBSTITUTION Format %d", sub->SubstFormat);
        return 1;
    }
    if (sub->SubstFormat == 2) {
        dumpChainContextSubstFormat2SubTab(static_cast<const ChainContextFormat2Subtable *>(sub->subtable), f, 12);
        return 0;
    }
    // Only format 3 can get this far, which is what makes this cast valid. A new format needs its
    // own branch above.
    const auto *t = static_cast<const ChainContextSubstFormat3Subtable *>(sub->subtable);
    ttLine(f, 0, "        BacktrackGlyphCount: %d", t->backtrackGlyphCount);
    ttLine(f, 0, "        so now %d Backtrack CoverageTable(s) follow:", t->backtrackGlyphCount);
    ttEnd(f);
    // In format 3 each glyph position has a coverage table of its own, so the three counts are
    // also the lengths of the three context parts. The tables are printed in stored order, which
    // for the backtrack part starts with the glyph nearest to the input.
    dumpCoverages(f, t->backtrackGlyphCount, t->backtrackCoverages);
    ttLine(f, 0, "        InputGlyphCount: %d", t->inputGlyphCount);
    ttLine(f, 0, "        so now %d Input CoverageTable(s) follow:", t->inputGlyphCount);
    ttEnd(f);
    dumpCoverages(f, t->inputGlyphCount, t->inputCoverages);
    ttEnd(f);
    ttLine(f, 0, "        LookaheadGlyphCount %d", t->lookaheadGlyphCount);
    ttLine(f, 0, "        so now %d Lookahead CoverageTable(s) follow: ", t->lookaheadGlyphCount);
    ttEnd(f);
    dumpCoverages(f, t->lookaheadGlyphCount, t->lookaheadCoverages);
    ttLine(f, 0, "        SubstCount %d", t->substCount);
    // Each record names a position in the input sequence, counted from 0, and the lookup to apply
    // there. Their stored order is kept because it is the order in which they are applied.
    for (int r = 0; t->substLookupRecords && r < t->substCount; ++r) {
        ttEnd(f);
        ttLine(f, 0, "        SubstLookupRecord # %d SequenceIndex %d LookupListIndex %d", r,
               t->substLookupRecords[r].sequenceIndex, t->substLookupRecords[r].lookupListIndex);
    }
    ttEnd(f);
    ttEnd(f);
    return 0;
}

// An extension is a wrapper that gives the real lookup type and a subtable of that type. The
// wrapper's own fields are printed first, then the inner subtable goes to the lister for its type,
// which checks the inner SubstFormat itself.
void dumpExtensionSubstSubTab(const SubTableStruct *sub, FILE *f)
{
    ttLine(f, 0, " ");
    ttLine(f, 0, " ");
    ttLine(f, 0, "        List of the Extension Substitution");
    ttLine(f, 0, "        ----------------------------------");
    ttLine(f, 0, "        Format of this Extension subtable %d", sub->SubstFormat);
    if (sub->SubstFormat != 1 || !sub->subtable) {
        ttLine(f, 0, "        UNKNOWN FORMAT");
        return;
    }
    const auto *t = static_cast<const ExtensionSubtable *>(sub->subtable);
    ttLine(f, 0, "        ExtensionLookupType %d\n", t->extensionLookupType);
    ttLine(f, 0, "        ExtensionOffset %d\n", int(t->extensionOffset));
    const SubTableStruct *inner = t->subtable;
    // The type must match the lister, since each one casts the inner body to its own structs. When
    // inner is null only the note on the type is printed. Type 7, an extension within an
    // extension, ends in the default branch, so wrappers are not followed into each other. Results
    // of the listers that return a status are not passed on, as this function returns void.
    switch (t->extensionLookupType) {
    case 1:
        ttLine(f, 0, "        (This extension points to a Single Substitution Subtable)\n");
        if (inner)
            dumpSingleSubstSubTab(inner, f);
        break;
    case 2:
        ttLine(f, 0, "        (This extension points to a GSUB_LOOKUP_TYPE_MULTIPLE Subtable)\n");
        if (inner)
            dumpMultipleSubstSubTab(inner, f);
        break;
    case 3:
        ttLine(f, 0, "        (This extension points to an Alternate Substitution Subtable)\n");
        if (inner)
            dumpAlternateSubstSubTab(inner, f);
        break;
    case 4:
        ttLine(f, 0, "        (This extension points to a Ligature Substitution Subtable)\n");
        if (inner)
            dumpLigatureSubstSubTab(inner, f);
        break;
    case 5:
        ttLine(f, 0, "        (This extension points to a GSUB_LOOKUP_TYPE_CONTEXT Subtable)\n");
        if (inner)
            dumpContextSubstSubTab(inner, f);
        break;
    case 6:
        ttLine(f, 0, "        (This extension points to a GSUB_LOOKUP_TYPE_CHAINING_CONTEXT Subtable)\n");
        if (inner)
            dumpChainContextSubstSubTab(inner, f);
        break;
    default:
        ttLine(f, 0, "        (UNKNOWN ExtensionLookupType, not yet implemented)");
        break;
    }
}
