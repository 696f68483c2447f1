// GPOS subtable listings that are not contextual.
#include "layoutcoverage.h"
#include "ttdumplayout.h"
#include "ttdumpwrite.h"

namespace {

// A null coverage counts as empty, because n starts at 0 and the lookup is skipped. Callers can
// therefore use the result as a loop limit without testing the pointer first.
int32_t coverageCount(const CoverageTable *coverage)
{
    int32_t n = 0;
    if (coverage)
        GetNumberOfCoverageValues(coverage, &n);
    return n;
}

// The index is the bit number in the value format, so the order must follow the GPOS ValueFormat
// bits: row 0 is bit 0 (0x0001), row 7 is bit 7 (0x0080). Each text takes exactly one integer.
const char *const kSingleLines1[8] = {
    "        XPLACEMENT: %d", "        YPLACEMENT: %d", "        XADVANCE:   %d", "        YADVANCE:   %d",
    "        XPLADEVICE: %d", "        YPLADEVICE: %d", "        XADVDEV:    %d", "        YADVDEV:    %d",
};
// Same bit order as kSingleLines1, indented four columns deeper because these lines stand under a
// heading for one glyph.
const char *const kSingleLines2[8] = {
    "            XPLACEMENT: %d", "            YPLACEMENT: %d", "            XADVANCE:   %d",
    "            YADVANCE:   %d", "            XPLADEVICE: %d", "            YPLADEVICE: %d",
    "            XADVDEV:    %d", "            YADVDEV:    %d",
};
// Same bit order again, but each text takes the caller's prefix before the value, so these rows
// cannot be swapped with the two tables above.
const char *const kValueLines[8] = {
    "%s Xplacement %d", "%s Yplacement %d", "%s Xadvance %d", "%s Yadvance %d",
    "%s Xpladevice %d", "%s Ypladevice %d", "%s Xadvdev %d",  "%s Yadvdev %d",
};

// The values are packed: only bits set in valueFormat have an entry, in rising bit order. With
// valueFormat 0x0005, values[0] is printed as XPLACEMENT (bit 0) and values[1] as XADVANCE (bit
// 2). The array must hold one entry for each set bit among the low eight; higher bits are ignored,
// and null values print nothing.
void singleValues(FILE *f, const char *const *lines, uint16_t valueFormat, const int16_t *values)
{
    // Counts the values used so far, not the bits tested, so it moves on only when a line is
    // printed.
    int next = 0;
    for (int bit = 0; values && bit < 8; ++bit)
        if (valueFormat & (1u << bit))
            ttLine(f, 0, lines[bit], values[next++]);
}

// The mark array of mark-to-base and mark-to-ligature, one line a mark.
void markArray(FILE *f, const MarkArrayTable *marks, const CoverageTable *coverage, bool breakDevices)
{
    // With breakDevices false a mark stays on one line whatever its anchor format. With true, a
    // format 3 anchor takes three lines: the mark with its X device offset, the Y device offset,
    // then the glyph name. A format 1 anchor takes one line either way.
    ttEnd(f);
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "        MarkArray table");
    ttLine(f, 0, "        ---------------");
    ttLine(f, 0, "        MarkCount %d", marks->MarkCount);
    ttEnd(f);
    CoverageWalk walk = ttCoverageWalk(coverage);
    // A null record array leaves just the heading and the count, even when MarkCount is not zero.
    for (int m = 0; marks->markRecords && m < marks->MarkCount; ++m) {
        const MarkRecord &r = marks->markRecords[m];
        // Mark record m belongs to the glyph with coverage index m, so the record number doubles
        // as the coverage index.
        const int32_t g = ttCoverageGlyph(&walk, m);
        ttPart(f, 0, "        #%5d GID%5d", m, g);
        ttPart(f, 0, " Class: %d ", r.markClass);
        ttPart(f, 0, "X/Yanc %5d/%5d ", r.markAnchor.xCoordinate, r.markAnchor.yCoordinate);
        // Format 1 anchors carry coordinates alone and match neither branch. Format 2 adds a
        // contour point, format 3 two device table offsets; only the offsets are printed here, not
        // the device tables themselves.
        if (r.markAnchor.anchorFormat == 2) {
            ttPart(f, 0, " AnchorTableFmt2: Index to glyph contour point %d ", r.markAnchor.anchorPoint);
            if (breakDevices)
                ttEnd(f);
        } else if (r.markAnchor.anchorFormat == 3) {
            ttPart(f, 0, " AnchorTableFmt3: Offset to XDeviceTable %d ", r.markAnchor.xDeviceOffset);
            if (breakDevices)
                ttEnd(f);
            ttPart(f, 0, " AnchorTableFmt3: Offset to YDeviceTable %d ", r.markAnchor.yDeviceOffset);
            if (breakDevices)
                ttEnd(f);
        }
        ttLine(f, 0, "<%s>", ttGlyphName(g));
    }
}

} // namespace

// Uses the packing described at singleValues, so next again counts set bits: valueFormat 0x0004
// with the single value -50 prints one Xadvance line with -50. Null values print nothing, which
// lets callers pass on an absent record as it is.
void dumpValueRecord(FILE *f, const char *prefix, uint16_t valueFormat, const int16_t *values)
{
    int next = 0;
    for (int bit = 0; values && bit < 8; ++bit)
        if (valueFormat & (1u << bit))
            ttLine(f, 0, kValueLines[bit], prefix, values[next++]);
}

// Format 1 applies one value record to all covered glyphs, so the glyphs are listed first and the
// values once. Format 2 has a record per coverage index, so each glyph gets its own block. The
// result is 0 even for an unknown format, which shows up only as text in the listing.
uint16_t dumpSingleAdjPosSubTab(const SubTableStruct *sub, FILE *f)
{
    ttLine(f, 0, "    Dump of the SingleAdjPosSubTab Format %d", sub->SubstFormat);
    ttLine(f, 0, "    ----------------------------------------");
    const auto *t = static_cast<const SinglePosSubtable *>(sub->subtable);
    // Tested after the heading is written, so the listing still shows which format was met. A null
    // subtable takes this exit too, before t is dereferenced.
    if ((sub->SubstFormat != 1 && sub->SubstFormat != 2) || !t) {
        ttLine(f, 0, "Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected !");
        ttLine(f, 0, "unknown format identifier for single positioning subtable ! %d", sub->SubstFormat);
        return 0;
    }
    const int32_t covered = coverageCount(t->coverage);
    if (sub->SubstFormat == 1) {
        ttLine(f, 0, " ");
        ttLine(f, 0, "        For the following %d GlyphID(s):", covered);
        // The indent of the next entry is written ahead of it, here and at the end of each pass.
        // The line after the loop completes the last one, and does so for an empty coverage as
        // well.
        ttPart(f, 0, "     ");
        // Overlapping ranges can count far more entries than the 65536
        // glyph ids there are: a listing of every one could fill a disk.
        const int32_t listed = covered < 65536 ? covered : 65536;
        CoverageWalk walk = ttCoverageWalk(t->coverage);
        // Checking the file on each pass ends the loop early once the listing has failed, instead
        // of formatting up to 65536 more lines.
        for (int32_t k = 0; k < listed && !ttListingFailed(f); ++k) {
            const int32_t g = ttCoverageGlyph(&walk, k);
            ttLine(f, 0, " %5d <%s>", g, ttGlyphName(g));
            ttPart(f, 0, "     ");
        }
        ttLine(f, 0, " ");
        // With 70000 coverage entries, indexes 0 to 65535 are listed and this line reports the
        // other 4464.
        if (listed < covered)
            ttLine(f, 0, "        (%d further coverage entries not listed)", covered - listed);
        ttLine(f, 0, " ");
        ttLine(f, 0, "        the following Positioning must be done:");
        ttLine(f, 0, " ");
        // Format 1 uses record 0 alone. A missing array is turned into null here, which
        // singleValues accepts, so valueRecords is not indexed when it is null.
        singleValues(f, kSingleLines1, t->valueFormat, t->valueRecords ? t->valueRecords[0] : nullptr);
        ttLine(f, 0, " ");
        return 0;
    }
    // Only the glyphs that have a value record are listed.
    CoverageWalk walk = ttCoverageWalk(t->coverage);
    // Coverage and value count can disagree, and the smaller one ends the loop: 5 covered glyphs
    // with 3 values list at most indexes 0 to 2.
    for (int32_t k = 0; t->valueRecords && k < covered && k < t->valueCount; ++k) {
        // A skipped record still uses up its coverage index, so later records keep their own
        // glyphs. The walk is therefore asked for rising indexes that may have gaps.
        if (!t->valueRecords[k])
            continue;
        const int32_t g = ttCoverageGlyph(&walk, k);
        ttLine(f, 0, "            Positioning for GlyphID %d <%s>", g, ttGlyphName(g));
        singleValues(f, kSingleLines2, t->valueFormat, t->valueRecords[k]);
        ttLine(f, 0, " ");
    }
    return 0;
}

// SubstFormat decides which structure the untyped subtable pointer is cast to, so the test must
// come before any field is read. Format 1 names its pairs glyph by glyph; format 2 works with
// glyph classes, so its coverage and both class definitions are listed instead.
uint16_t dumpPairPosSubTab(const SubTableStruct *sub, FILE *f)
{
    if (sub->SubstFormat == 1 && sub->subtable) {
        const auto *t = static_cast<const PairPosFormat1Subtable *>(sub->subtable);
        ttLine(f, 0, "        Dump of the PairPositionFormat1Subtable");
        ttLine(f, 0, "        ---------------------------------------");
        ttLine(f, 0, "        pPPF1ST->ValueFormat1 %d", t->valueFormat1);
        ttLine(f, 0, "        pPPF1ST->ValueFormat2 %d", t->valueFormat2);
        ttLine(f, 0, "        pPPF1ST->PairSetCount %d", t->pairSetCount);
        // Numbers the pairs across the whole subtable and is not reset per set: with 3 records in
        // set 0 and 2 in set 1, the second set's pairs are numbers 4 and 5.
        int pair = 0;
        CoverageWalk walk = ttCoverageWalk(t->coverage);
        for (int s = 0; t->pairSets && s < t->pairSetCount; ++s) {
            // Pair set s holds the pairs whose left glyph has coverage index s; the records
            // themselves name only the right glyph.
            const int32_t left = ttCoverageGlyph(&walk, s);
            const PairSetTable &set = t->pairSets[s];
            for (int r = 0; set.pairValueRecords && r < set.pairValueCount; ++r) {
                const PairValueRecord &v = set.pairValueRecords[r];
                ++pair;
                ttLine(f, 0, "            Pair # %d: Left char. %d <%s> / Right char. %d <%s>", pair, left,
                       ttGlyphName(left), v.secondGlyph, ttGlyphName(v.secondGlyph));
                // Each side has its own value format, shared by all pairs of the subtable. A side
                // without a record passes null and adds no lines.
                dumpValueRecord(f, "                Position left char: ", t->valueFormat1,
                                v.value1 ? v.value1->values : nullptr);
                dumpValueRecord(f, "                Position right char: ", t->valueFormat2,
                                v.value2 ? v.value2->values : nullptr);
            }
        }
    } else if (sub->SubstFormat == 2 && sub->subtable) {
        const auto *t = static_cast<const PairPosFormat2Subtable *>(sub->subtable);
        ttLine(f, 0, "        Short Listing of the PAIR_POS_FORMAT_2_SUBTABLE");
        ttLine(f, 0, "        (Coverage table lists all possible LEFT glyphs)");
        ttLine(f, 0, "        -----------------------------------------------");
        dumpCoverageTableIndent8(t->coverage, f);
        ttLine(f, 0, "         ValueFormat1: %d", t->valueFormat1);
        ttLine(f, 0, "         ValueFormat2: %d", t->valueFormat2);
        ttLine(f, 0, "         ClassDef1:    %d", t->classDef1Offset);
        ttLine(f, 0, "         ClassDef2:    %d", t->classDef2Offset);
        ttLine(f, 0, "         Class1Count:    %d", t->class1Count);
        ttLine(f, 0, "         Class2Count:    %d", t->class2Count);
        ttLine(f, 0, "        NOTE: The above listing of the PAIR_POS_FORMAT_2_SUBTABLE in not yet complete !");
        // ClassDef1 sorts the left glyphs into classes and ClassDef2 the right ones. The format is
        // passed next to the pointer so that the callee knows the layout to read.
        dumpClassDefinitionTableFixed(t->classDef1Format, t->classDef1, f);
        dumpClassDefinitionTableFixed(t->classDef2Format, t->classDef2, f);
    } else {
        // A null subtable ends up here as well, even when its format is 1 or 2.
        ttLine(f, 0, "Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected !");
    }
    return 0;
}

uint16_t dumpCursivePosSubTab(const SubTableStruct *sub, FILE *f)
{
    // The current indent: 8 for the subtable, 12 for a record heading, 16 for its anchors. Nested
    // tables are given i + 4.
    int i = 8;
    ttEnd(f);
    ttLine(f, i, "CursivePosFormat1 Subtable");
    ttLine(f, i, "--------------------------");
    const auto *t = static_cast<const CursivePosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !t) {
        ttLine(f, i, "CursivePosFormat1 Subtable: unknown format");
        return 0;
    }
    ttLine(f, i, "PosFormat:                        %d", t->format);
    ttLine(f, i, "CoverageOff (offset):             %d", t->coverageOffset);
    // The coverage is a member of this subtable, not a pointer as in the others here, hence the
    // address.
    dumpCoverageTable(&t->coverage, f, i + 4);
    ttLine(f, i, "EntryExitCount :    %d", t->entryExitCount);
    // Records are labelled by index without a glyph name. Record e belongs to coverage index e, to
    // be looked up in the coverage listed above.
    for (int e = 0; t->entryExitRecords && e < t->entryExitCount; ++e) {
        const EntryExitRecord &r = t->entryExitRecords[e];
        i = 12;
        ttLine(f, i, "EntryExitRecord[%d]:  ", e);
        i = 16;
        ttLine(f, i, "EntryAnchor Off  %d ", r.entryAnchorOffset);
        // Offset 0 means that the glyph has no entry anchor: the offset line is printed once and
        // no anchor follows. Otherwise the anchor is listed at indent 20 between two copies of the
        // offset line. The exit anchor below works the same way.
        if (r.entryAnchorOffset) {
            dumpAnchorTable(&r.entryAnchor, f, i + 4);
            ttLine(f, i, "EntryAnchor Off  %d ", r.entryAnchorOffset);
        }
        ttEnd(f);
        ttLine(f, i, "ExitAnchor Off   %d ", r.exitAnchorOffset);
        if (r.exitAnchorOffset) {
            dumpAnchorTable(&r.exitAnchor, f, i + 4);
            ttLine(f, i, "ExitAnchor Off   %d ", r.exitAnchorOffset);
        }
        i = 12;
        ttEnd(f);
    }
    return 0;
}

// Also lists mark-to-mark subtables, which dumpExtensionPosSubTab sends here as type 6. They must
// therefore arrive as a MarkBasePosSubtable, and the base lines then show the marks being attached
// to.
uint16_t dumpMarkToBaseSubTab(const SubTableStruct *sub, FILE *f)
{
    ttEnd(f);
    ttLine(f, 0, "        MarkToBase Attachment Positioning Subtable");
    ttLine(f, 0, "        ------------------------------------------");
    const auto *t = static_cast<const MarkBasePosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !t) {
        ttLine(f, 0, "        Error: GPOS pSubTableStruct->SubstFormat == 1 expected ! ");
        return 0;
    }
    ttLine(f, 0, "        Offset to MarkCoverage table %d", t->markCoverageOffset);
    ttLine(f, 0, "        Offset to BaseCoverage table %d", t->baseCoverageOffset);
    ttLine(f, 0, "        ClassCount %d", t->classCount);
    ttLine(f, 0, "        Offset to MarkArray table %d", t->markArrayOffset);
    ttLine(f, 0, "        Offset to BaseArray table %d", t->baseArrayOffset);
    ttEnd(f);
    ttLine(f, 0, "        CoverageTable for Base Characters follows:");
    dumpCoverageTableIndent8(t->baseCoverage, f);
    ttEnd(f);
    ttLine(f, 0, "        CoverageTable for Mark Characters follows:");
    dumpCoverageTableIndent8(t->markCoverage, f);
    ttEnd(f);
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "        BaseArray table");
    ttLine(f, 0, "        ---------------");
    ttLine(f, 0, "        BaseCount %d", t->baseArray.BaseCount);
    ttEnd(f);
    CoverageWalk walk = ttCoverageWalk(t->baseCoverage);
    for (int b = 0; t->baseArray.baseRecords && b < t->baseArray.BaseCount; ++b) {
        const int32_t g = ttCoverageGlyph(&walk, b);
        ttPart(f, 0, "        #%5d GID%5d", b, g);
        // One row of classCount anchors per base, indexed by mark class. A mark shown with class 1
        // in the mark array attaches at the anchor shown here as class 1. A null row leaves only
        // the glyph id and name.
        const BaseAnchorRecord *anchors = t->baseArray.baseRecords[b];
        for (int c = 0; anchors && c < t->classCount; ++c) {
            const AnchorTable &a = anchors[c].anchor;
            ttPart(f, 0, " Class %d ", c);
            ttPart(f, 0, "X/Yanc %5d/%5d ", a.xCoordinate, a.yCoordinate);
            // Format 1 anchors keep the line open, so a base with two of them fits on one line.
            // Formats 2 and 3 end the line, and the next class starts a new one.
            if (a.anchorFormat == 2) {
                ttLine(f, 0, " AnchorTableFmt2: Index to glyph contour point %d ", a.anchorPoint);
            } else if (a.anchorFormat == 3) {
                ttLine(f, 0, " AnchorTableFmt3: Offset to XDeviceTable %d ", a.xDeviceOffset);
                // The offset is printed in any case, the device table only when there is one to
                // list.
                if (a.xDevice)
                    dumpDeviceTable(a.xDevice, f, 12);
                ttLine(f, 0, " AnchorTableFmt3: Offset to YDeviceTable %d ", a.yDeviceOffset);
                if (a.yDevice)
                    dumpDeviceTable(a.yDevice, f, 12);
            }
        }
        ttLine(f, 0, "<%s>", ttGlyphName(g));
    }
    markArray(f, &t->markArray, t->markCoverage, false);
    return 0;
}

// Unlike the other listings defined here, this one returns 1 for an unknown format or a null
// subtable.
uint16_t dumpMarkToLigatureSubTab(const SubTableStruct *sub, FILE *f)
{
    ttEnd(f);
    ttLine(f, 0, "        MarkToLigature Attachment Positioning Subtable");
    ttLine(f, 0, "        ------------------------------------------");
    const auto *t = static_cast<const MarkLigPosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !t) {
        ttLine(f, 0, "Error: <fillMarkToLigatureSubTab> GPOS pSubTableStruct->SubstFormat == 1 expected !");
        return 1;
    }
    ttLine(f, 0, "        Offset to MarkCoverage table %d", t->markCoverageOffset);
    ttLine(f, 0, "        Offset to LigCoverage table %d", t->ligatureCoverageOffset);
    ttLine(f, 0, "        ClassCount %d", t->classCount);
    ttLine(f, 0, "        Offset to MarkArray table %d", t->markArrayOffset);
    ttLine(f, 0, "        Offset to LigArray table %d", t->ligatureArrayOffset);
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "        MarkCoverageTable:");
    dumpCoverageTableIndent8(t->markCoverage, f);
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "        LigatureCoverageTable:");
    dumpCoverageTableIndent8(t->ligatureCoverage, f);
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "         -------------- LigArray table --------------");
    const LigatureArrayTable &ligs = t->ligatureArray;
    const int32_t covered = coverageCount(t->ligatureCoverage);
    // A mismatch is reported but does not stop the listing. LigCount stays the loop limit, so with
    // 3 ligatures and 2 covered glyphs the third is still listed, with whatever ttCoverageGlyph
    // gives for index 2.
    if (ligs.LigCount != covered)
        ttLine(f, 0, "ERROR: Unexpected: pMLPF1S->LArrT.LigCount != num_vals_LigCoverage %d %d", ligs.LigCount, covered);
    CoverageWalk walk = ttCoverageWalk(t->ligatureCoverage);
    for (int l = 0; ligs.ligatureAttaches && l < ligs.LigCount; ++l) {
        const LigatureAttachTable &attach = ligs.ligatureAttaches[l];
        const int32_t g = ttCoverageGlyph(&walk, l);
        ttEnd(f);
        ttLine(f, 0, "        Ligature Nr. %d ", l);
        ttLine(f, 0, "        ---------------------");
        ttLine(f, 0, "        GlyphID is %d <%s>", g, ttGlyphName(g));
        ttLine(f, 0, "        Number of Components %d", attach.componentCount);
        for (int k = 0; attach.componentRecords && k < attach.componentCount; ++k) {
            const ComponentRecord &comp = attach.componentRecords[k];
            ttLine(f, 0, "            Component %d", k);
            ttLine(f, 0, "            ---------------");
            // Each component has one anchor slot per mark class, so the two arrays must hold
            // classCount entries when present.
            for (int c = 0; c < t->classCount; ++c) {
                ttLine(f, 0, "            for Class %d:", c);
                // The offset decides whether an anchor exists, not the coordinates, so a real
                // anchor at 0/0 is told apart from an empty slot.
                if (comp.ligatureAnchorOffsets && comp.ligatureAnchors && comp.ligatureAnchorOffsets[c])
                    ttLine(f, 0, "            x/y : %d/%d  ", comp.ligatureAnchors[c].xCoordinate,
                           comp.ligatureAnchors[c].yCoordinate);
                else
                    ttLine(f, 0, "            No attachments.");
            }
        }
    }
    markArray(f, &t->markArray, t->markCoverage, true);
    return 0;
}

// The format tested here is that of the extension wrapper. The wrapped subtable carries its own
// SubstFormat, which the listing function chosen below checks for itself.
uint16_t dumpExtensionPosSubTab(const SubTableStruct *sub, FILE *f)
{
    ttLine(f, 0, " ");
    ttLine(f, 0, " ");
    ttLine(f, 0, "        List of the GPOS Extension SubTable");
    ttLine(f, 0, "        -----------------------------------");
    ttLine(f, 0, "        Format of this Extension subtable %d", sub->SubstFormat);
    if (sub->SubstFormat != 1 || !sub->subtable) {
        ttLine(f, 0, "        UNKNOWN FORMAT, pSubTableStruct->SubstFormat == 1 expected.");
        return 0;
    }
    const auto *t = static_cast<const ExtensionSubtable *>(sub->subtable);
    ttLine(f, 0, "        ExtensionLookupType %d\n", t->extensionLookupType);
    // The cast makes the argument match %d, since extension offsets are 32 bits wide in GPOS.
    ttLine(f, 0, "        ExtensionOffset %d\n", int(t->extensionOffset));
    struct Row {
        const char *note;
        uint16_t (*list)(const SubTableStruct *, FILE *);
    };
    // Indexed directly by lookup type, so the order is fixed; row 0 is a filler because the types
    // start at 1. A further type needs a row here and a higher limit in the range test below.
    static const Row rows[] = {
        {nullptr, nullptr},
        {"        (This extension points to a GPOS_LOOKUP_TYPE_SINGLE_ADJUSTMENT)\n", dumpSingleAdjPosSubTab},
        {"        (This extension points to a GPOS_LOOKUP_TYPE_PAIR_ADJUSTMENT)\n", dumpPairPosSubTab},
        {"        (This extension points to a GPOS_LOOKUP_TYPE_CURSIVE_ATTACHMENT)\n", dumpCursivePosSubTab},
        {"        (This extension points to a GPOS_LOOKUP_TYPE_MARK_TO_BASE_ATTACHMENT)\n", dumpMarkToBaseSubTab},
        {"        (This extension points to a GPOS_LOOKUP_TYPE_MARK_TO_LIGATURE_ATTACHMENT)\n",
         dumpMarkToLigatureSubTab},
        {"        (This extension points to a GPOS_LOOKUP_TYPE_MARK_TO_MARK_ATTACHMENT)\n", dumpMarkToBaseSubTab},
        {"        (This extension points to a GPOS_LOOKUP_TYPE_CONTEXT_POSITIONING)\n", dumpContextPosSubTab},
        {"        (This extension points to a GPOS_LOOKUP_TYPE_CHAINED_CONTEXT_POSITIONING)\n",
         dumpChainContextPosSubTab},
    };
    const uint16_t type = t->extensionLookupType;
    // Keeps type 0 from reaching the null row and larger types from reading past the table. Type
    // 9, the extension type itself, is refused too, so this function cannot call itself through a
    // nested extension.
    if (type == 0 || type > 8) {
        ttLine(f, 0, "        (UNKNOWN ExtensionLookupType, not yet implemented)");
        return 0;
    }
    ttLine(f, 0, "%s", rows[type].note);
    // Without a wrapped subtable only the note appears. The status of the listing function is
    // dropped, so the 1 from dumpMarkToLigatureSubTab does not reach the caller.
    if (t->subtable)
        rows[type].list(t->subtable, f);
    return 0;
}
