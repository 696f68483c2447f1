// The positioning statements of GPOS lookups: single and pair adjustment,
// cursive, mark-to-base, mark-to-ligature and mark-to-mark attachment, and
// the extension subtable that wraps one of them.
#include "feaframe.h"
#include "feawriter.h"

#include "layoutcoverage.h"
#include "metricsfeaturenames.h"

#include <cstdlib>
#include <vector>
#include <cstring>

namespace {

// The glyph at a coverage index, or -1 past the coverage.
int32_t coverageGlyph(const CoverageTable *coverage, int32_t index)
{
    // The count is fetched first so that an index outside the coverage is answered with -1 instead
    // of being looked up. Pair sets rely on this, since their number comes from a field separate
    // from the coverage.
    int32_t count = 0;
    GetNumberOfCoverageValues(coverage, &count);
    if (index < 0 || index >= count)
        return -1;
    int32_t glyph = -1;
    GetSingleCoverageValue(coverage, index, &glyph);
    return glyph;
}

// Owns the glyph array that CoverageGlyphList allocates and releases it with free when the scope
// ends, so the early returns and continues in the writers below need no cleanup. Copying is
// deleted because two owners would free the same array twice. A glyph's place in the array is its
// coverage index, which the writers use to pick the matching record.
struct GlyphList {
    uint16_t *glyphs = nullptr;
    int32_t count = 0;
    explicit GlyphList(const CoverageTable *coverage) { glyphs = CoverageGlyphList(coverage, &count); }
    ~GlyphList() { free(glyphs); }
    GlyphList(const GlyphList &) = delete;
    GlyphList &operator=(const GlyphList &) = delete;
};

// Writes one pos statement per covered glyph. Format 1 shares a single value record among all of
// them, while format 2 has one record per coverage index.
void dumpSingleAdjustment2fea(const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    const auto *st = static_cast<const SinglePosSubtable *>(sub->subtable);
    if ((sub->SubstFormat != 1 && sub->SubstFormat != 2) || !st) {
        feaNote(file, "Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected !\n");
        feaNote(file, "unknown format identifier for single positioning subtable ! %d\n", sub->SubstFormat);
        return;
    }
    GlyphList covered(st->coverage);
    for (int32_t i = 0; i < covered.count; ++i) {
        // In format 1 a missing record array leaves this null, and dumpValueRecord2fea then prints
        // zeros. In format 2 the loop ends at the first index without a record, as the later
        // indexes have none either.
        const int16_t *values = nullptr;
        if (sub->SubstFormat == 1)
            values = st->valueRecords ? st->valueRecords[0] : nullptr;
        else if (i < st->valueCount && st->valueRecords)
            values = st->valueRecords[i];
        else
            break;
        if (!feaGlyphWritable(file, glyphs, covered.glyphs[i]))
            continue;
        fputs("    pos ", file);
        feaPutGlyph(file, glyphs, covered.glyphs[i]);
        fputc(' ', file);
        dumpValueRecord2fea(st->valueFormat, values, file);
        fputs(";\n", file);
    }
}

// Format 1 lists glyph pairs and gives one statement per pair. Format 2 crosses two sets of
// classes and gives one statement per pair of classes, leaving out cells that are empty or change
// nothing.
void dumpPairAdjustment2fea(const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    if (sub->SubstFormat == 1 && sub->subtable) {
        const auto *st = static_cast<const PairPosFormat1Subtable *>(sub->subtable);
        for (uint32_t p = 0; p < st->pairSetCount; ++p) {
            // Pair set p belongs to the glyph at coverage index p. Once one index is past the
            // coverage all higher ones are too, hence the break rather than a continue.
            const int32_t first = coverageGlyph(st->coverage, int32_t(p));
            if (first < 0) {
                feaNote(file, "ERROR: pair set %u has no glyph in the coverage\n", p);
                break;
            }
            const PairSetTable &set = st->pairSets[p];
            for (uint32_t r = 0; r < set.pairValueCount; ++r) {
                const PairValueRecord &rec = set.pairValueRecords[r];
                // Both glyphs must be writable, because a statement with only one of them would no
                // longer describe a pair.
                if (!feaAllWritable(file, glyphs, {uint32_t(first), rec.secondGlyph}))
                    continue;
                fputs("    pos ", file);
                feaPutGlyph(file, glyphs, uint32_t(first));
                fputc(' ', file);
                feaPutGlyph(file, glyphs, rec.secondGlyph);
                fputc(' ', file);
                // A record without a first value passes null and prints as zeros, which keeps the
                // value in its place before the optional second one.
                dumpValueRecord2fea(st->valueFormat1, rec.value1 ? rec.value1->values : nullptr, file);
                // The second glyph's own adjustment is kept as the statement's second value record.
                if (st->valueFormat2) {
                    fputc(' ', file);
                    dumpValueRecord2fea(st->valueFormat2, rec.value2 ? rec.value2->values : nullptr, file);
                }
                fputs(";\n", file);
            }
        }
        return;
    }
    if (sub->SubstFormat != 2 || !sub->subtable) {
        fprintf(stderr, "Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected !\n");
        return;
    }
    const auto *st = static_cast<const PairPosFormat2Subtable *>(sub->subtable);
    // A class definition need not list class 0, which is whatever glyph it leaves unassigned, so
    // the expansion is given the font's glyph count.
    ExpandedClassDef *first = ExpandClassDefinitionTable(st->classDef1Format, st->classDef1, glyphs.count);
    ExpandedClassDef *second = ExpandClassDefinitionTable(st->classDef2Format, st->classDef2, glyphs.count);
    if (!first || !second) {
        feaNote(file, "ERROR: pair adjustment class definitions of formats %d and %d cannot be read\n",
                st->classDef1Format, st->classDef2Format);
        // One definition may have been expanded although the other failed, so both are released
        // here.
        FreeExpandedClassDef(&first);
        FreeExpandedClassDef(&second);
        return;
    }
    // A first glyph has to be in the coverage, so class 0 of the first definition means only its
    // covered glyphs. This has to run before firstCount[0] is taken and before
    // dumpClassMembers2fea is called with class -1, as both read the covered list.
    ClassZeroCoverageGlyphs(first, st->coverage);
    // Member counts by class (index 0 of the first definition: the covered class-0 glyphs).
    std::vector<int32_t> firstCount(st->class1Count, 0), secondCount(st->class2Count, 0);
    // Only glyphs that can stand in the file count.
    for (int32_t k = 0; k < first->numGIDs; ++k)
        if (first->pClassValues[k] > 0 && first->pClassValues[k] < st->class1Count
            && feaGlyphWritable(file, glyphs, first->pGIDs[k]))
            ++firstCount[first->pClassValues[k]];
    // These counts apply the same glyph filter as dumpClassMembers2fea. If the two tests differed,
    // a class counted as filled could print as empty brackets.
    for (int32_t k = 0; k < second->numGIDs; ++k)
        if (second->pClassValues[k] > 0 && second->pClassValues[k] < st->class2Count
            && feaGlyphWritable(file, glyphs, second->pGIDs[k]))
            ++secondCount[second->pClassValues[k]];
    if (st->class1Count)
        firstCount[0] = int32_t(feaWritableGlyphs(file, glyphs, first->pCoveredGIDsClass0,
                                                  first->numCoveredGIDsClass0).size());
    // No coverage limits the second glyph, so its class 0 is the whole unassigned set and not a
    // covered subset as for the first.
    if (st->class2Count)
        secondCount[0] = int32_t(feaWritableGlyphs(file, glyphs, second->pGIDsClass0,
                                                   ClassMemberCount(second, 0)).size());
    // Each row is one first class and each column one second class. A row is examined as a whole
    // before its cells are written, because whether a zero cell may be skipped depends on the rest
    // of the row.
    for (uint32_t i = 0; i < st->class1Count; ++i) {
        // Class -1 is the signal to dumpClassMembers2fea for the covered class-0 glyphs. Plain 0
        // would list every class-0 glyph, including ones outside the coverage.
        const int32_t firstClass = i == 0 ? -1 : int32_t(i);
        if (!firstCount[i])
            continue; // an empty class cannot stand in a statement
        // A row of zeros still ends the search for its glyphs here: one zero
        // statement keeps them covered, so that a later subtable cannot
        // give them a value the font never applies.
        bool rowIsZero = true;
        for (uint32_t j = 0; j < st->class2Count && rowIsZero; ++j)
            rowIsZero = IsNullValueRecord(st->valueFormat1, st->class1Records[i][j].value1) &&
                        (!st->valueFormat2 || IsNullValueRecord(st->valueFormat2, st->class1Records[i][j].value2));
        // The one column that an all-zero row still writes, or -1 when the row has a value
        // somewhere. Columns from 1 up are tried first and class 0 is the fallback. With second
        // counts of 40, 0 and 2, column 1 is empty, so column 2 is chosen.
        int32_t zeroColumn = -1;
        for (uint32_t j = 1; rowIsZero && zeroColumn < 0 && j < st->class2Count; ++j)
            if (secondCount[j])
                zeroColumn = int32_t(j);
        if (rowIsZero && zeroColumn < 0 && st->class2Count && secondCount[0])
            zeroColumn = 0;
        for (uint32_t j = 0; j < st->class2Count; ++j) {
            const Class2Record &rec = st->class1Records[i][j];
            // Cells without any adjustment are skipped, except the column picked above. In a row
            // with some value zeroColumn is -1, which no j equals, so there each zero cell is
            // dropped.
            if (int32_t(j) != zeroColumn && IsNullValueRecord(st->valueFormat1, rec.value1) &&
                (!st->valueFormat2 || IsNullValueRecord(st->valueFormat2, rec.value2)))
                continue;
            if (!secondCount[j])
                continue;
            fputs("    pos [", file);
            dumpClassMembers2fea(first, firstClass, glyphs, file);
            fputs("]\n        [", file);
            dumpClassMembers2fea(second, int32_t(j), glyphs, file);
            fputs("] ", file);
            // The value follows both classes, and a second value record is added only when
            // valueFormat2 declares one, matching the format 1 branch.
            dumpValueRecord2fea(st->valueFormat1, rec.value1, file);
            if (st->valueFormat2) {
                fputc(' ', file);
                dumpValueRecord2fea(st->valueFormat2, rec.value2, file);
            }
            fputs(";\n", file);
        }
    }
    FreeExpandedClassDef(&first);
    FreeExpandedClassDef(&second);
}

// Absence is judged by the offset, since the anchor is held by value and its zero coordinates
// would also be a legitimate position.
void putOptionalAnchor(uint16_t offset, const AnchorTable &anchor, FILE *file)
{
    if (offset == 0)
        fputs("<anchor NULL> ", file);
    else
        dumpAnchor2fea(&anchor, file, 16);
}

void dumpCursive2fea(const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    const auto *st = static_cast<const CursivePosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !st) {
        feaNote(file, "CursivePosFormat1 Subtable: unknown format\n");
        return;
    }
    GlyphList covered(&st->coverage);
    // Entry and exit records are matched to glyphs by coverage index alone. With unequal counts
    // the pairing cannot be relied on, so nothing is written for the subtable.
    if (covered.count != st->entryExitCount) {
        feaNote(file, "Error: NumVals (%d) == pCPF1ST->EntryExitCount (%d) expected.\n", covered.count,
                st->entryExitCount);
        return;
    }
    for (int32_t i = 0; i < covered.count; ++i) {
        const EntryExitRecord &rec = st->entryExitRecords[i];
        if (!feaGlyphWritable(file, glyphs, covered.glyphs[i]))
            continue;
        fputs("    pos cursive ", file);
        feaPutGlyph(file, glyphs, covered.glyphs[i]);
        fputc(' ', file);
        // The order is fixed, entry first and then exit. A missing one must still be written as
        // NULL, or the exit anchor would be read as the entry.
        putOptionalAnchor(rec.entryAnchorOffset, rec.entryAnchor, file);
        putOptionalAnchor(rec.exitAnchorOffset, rec.exitAnchor, file);
        fputs(";\n", file);
    }
}

// The mark classes; returns per class whether it lost every mark (a
// statement may not name it then).
std::vector<bool> markClassLines(const MarkArrayTable &marks, const CoverageTable *coverage, uint16_t classCount,
                                 uint32_t L, uint32_t S, bool formatTwoBlank, const FeaGlyphs &glyphs, FILE *file)
{
    // Mark record m belongs to the glyph at coverage index m, so the loop below stops at the
    // shorter of the two lists.
    GlyphList covered(coverage);
    std::vector<bool> lost(classCount, false), kept(classCount, false);
    // Classes are the outer loop so that all the lines of one class stand together, at the price
    // of going through the mark records once per class.
    for (uint32_t c = 0; c < classCount; ++c)
        for (uint32_t m = 0; m < marks.MarkCount && m < uint32_t(covered.count); ++m) {
            const MarkRecord &rec = marks.markRecords[m];
            if (rec.markClass != c)
                continue;
            if (!feaGlyphWritable(file, glyphs, covered.glyphs[m])) {
                // A class is lost only while none of its marks has been written. The kept flag
                // makes the result independent of order: a writable mark followed by an unwritable
                // one leaves lost false, and so does the reverse.
                lost[c] = !kept[c];
                continue;
            }
            lost[c] = false;
            kept[c] = true;
            fputs("    markClass [", file);
            feaPutGlyph(file, glyphs, covered.glyphs[m]);
            fputs(" ] ", file);
            fprintf(file, formatTwoBlank && rec.markAnchor.anchorFormat == 2 ? "<anchor %d %d " : "<anchor %d %d",
                    rec.markAnchor.xCoordinate, rec.markAnchor.yCoordinate);
            // Lookup and subtable numbers are part of the name because class numbers start again
            // at 0 in each subtable. The attachment statements build the same name from c, L and
            // S, so a change here must be made there too.
            fprintf(file, "> @MARKS_CLASS_%u_LUT%u_SUB%u;\n", c, L, S);
        }
    // Records with a class number out of range never match c in the loop above, so they need their
    // own pass to be reported.
    for (uint32_t m = 0; m < marks.MarkCount; ++m)
        if (marks.markRecords[m].markClass >= classCount) {
            feaNote(file, "ERROR: mark record %u has class %u of %u classes: left out\n", m,
                    marks.markRecords[m].markClass, classCount);
        }
    return lost;
}

// Serves both mark-to-base and mark-to-mark, reading either through the same structure. The kind
// changes only the keyword, with 2 giving "pos mark" and other values "pos base".
void dumpMarkAttachment2fea(const SubTableStruct *sub, uint32_t L, uint32_t S, int kind, const FeaGlyphs &glyphs,
                            FILE *file)
{
    const auto *st = static_cast<const MarkBasePosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !st) {
        feaNote(file, "        Error: GPOS pSubTableStruct->SubstFormat == 1 expected ! \n");
        return;
    }
    fprintf(file, "        # Offset to MarkCoverage table %d\n", st->markCoverageOffset);
    fprintf(file, "        # Offset to BaseCoverage table %d\n", st->baseCoverageOffset);
    fprintf(file, "        # ClassCount %d\n", st->classCount);
    fputs("        # ---------------\n        # MarkArray table\n        # ---------------\n", file);
    // The mark classes have to be written before the statements that name them, and the result
    // tells which classes those statements must pass over.
    const std::vector<bool> lost =
        markClassLines(st->markArray, st->markCoverage, st->classCount, L, S, true, glyphs, file);
    // Finds the last class that can be named, since that one carries the semicolon. With three
    // classes of which the third is lost, lastClass is 1 and the statement closes after class 1.
    // If all are lost it keeps the value classCount, and the loop over the bases does not run.
    uint32_t lastClass = st->classCount;
    for (uint32_t c = 0; c < st->classCount; ++c)
        if (!lost[c])
            lastClass = c;
    fputs("        # ---------------\n        # BaseArray table\n        # ---------------\n", file);
    GlyphList bases(st->baseCoverage);
    for (uint32_t b = 0; b < st->baseArray.BaseCount && b < uint32_t(bases.count) && lastClass < st->classCount;
         ++b) {
        if (!feaGlyphWritable(file, glyphs, bases.glyphs[b]))
            continue;
        fputs(kind == 2 ? "    pos mark " : "    pos base ", file);
        feaPutGlyph(file, glyphs, bases.glyphs[b]);
        fputs(" \n", file);
        for (uint32_t c = 0; c <= lastClass; ++c) {
            // A lost class has no markClass line, so naming it would refer to something undefined.
            // Skipping it cannot lose the semicolon, because lastClass is never a lost class.
            if (lost[c])
                continue;
            const BaseAnchorRecord &rec = st->baseArray.baseRecords[b][c];
            // An absent anchor attaches nothing; zeros would attach the mark at the origin.
            if (rec.anchorOffset == 0)
                fputs("        <anchor NULL> ", file);
            else
                fprintf(file, "        <anchor %d %d> ", rec.anchor.xCoordinate, rec.anchor.yCoordinate);
            fprintf(file, "mark @MARKS_CLASS_%u_LUT%u_SUB%u ", c, L, S);
            fputs(c == lastClass ? ";\n" : "\n", file);
        }
    }
    // The loop has already stopped at the shorter list, so a mismatch costs only the surplus
    // entries and is noted after the statements.
    if (st->baseArray.BaseCount != uint32_t(bases.count))
        feaNote(file, "ERROR: %u base records for %d covered glyphs\n", st->baseArray.BaseCount, bases.count);
}

void dumpMarkToLigature2fea(const SubTableStruct *sub, uint32_t L, uint32_t S, const FeaGlyphs &glyphs,
                            FILE *file)
{
    fputs("\n", file);
    const auto *st = static_cast<const MarkLigPosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !st) {
        feaNote(file, "Error: <fillMarkToLigatureSubTab> GPOS pSubTableStruct->SubstFormat == 1 expected !\n");
        return;
    }
    const std::vector<bool> lost =
        markClassLines(st->markArray, st->markCoverage, st->classCount, L, S, false, glyphs, file);
    GlyphList ligatures(st->ligatureCoverage);
    // Unlike the cursive writer, a mismatch here is only noted, and the ligatures that have both a
    // glyph and a record are still written.
    if (st->ligatureArray.LigCount != ligatures.count)
        feaNote(file, "ERROR: Unexpected: pMLPF1S->LArrT.LigCount != num_vals_LigCoverage %d %d\n",
                st->ligatureArray.LigCount, ligatures.count);
    for (uint32_t j = 0; j < st->ligatureArray.LigCount && j < uint32_t(ligatures.count); ++j) {
        const LigatureAttachTable &attach = st->ligatureArray.ligatureAttaches[j];
        if (!attach.componentCount || !st->classCount || !feaGlyphWritable(file, glyphs, ligatures.glyphs[j]))
            continue;
        // One statement per ligature, its components joined by ligComponent:
        // a statement per component would make one-component ligatures.
        fputs("    pos ligature ", file);
        feaPutGlyph(file, glyphs, ligatures.glyphs[j]);
        fputc(' ', file);
        // Components are told apart only by their position between the ligComponent keywords, so
        // each one has to write something.
        for (uint32_t k = 0; k < attach.componentCount; ++k) {
            if (k)
                fputs("\n        ligComponent ", file);
            const ComponentRecord &component = attach.componentRecords[k];
            bool any = false;
            for (uint32_t c = 0; c < st->classCount; ++c) {
                // Only real anchors are written here. Absent ones are left out class by class
                // rather than written as NULL, as the mark-to-base statements do.
                if (component.ligatureAnchorOffsets[c] == 0 || lost[c])
                    continue;
                const AnchorTable &a = component.ligatureAnchors[c];
                fprintf(file, "<anchor %d %d> mark @MARKS_CLASS_%u_LUT%u_SUB%u ", a.xCoordinate, a.yCoordinate, c,
                        L, S);
                any = true;
            }
            // Holds the place of a component without anchors. If the second of three wrote
            // nothing, the anchors of the third could no longer be told to belong to it.
            if (!any)
                fputs("<anchor NULL> ", file);
        }
        fputs(";\n", file);
    }
}

// Unwraps the extension and sends the inner subtable back through dumpSubtableGPOS2fea under the
// same L and S, so its mark classes are named just as if it had not been wrapped.
void dumpPosExtension2fea(const SubTableStruct *sub, uint32_t L, uint32_t S, const LookupListTable *lookups,
                          const FeaGlyphs &glyphs, FILE *file)
{
    const auto *ext = static_cast<const ExtensionSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !ext) {
        feaNote(file, "        UNKNOWN FORMAT, pSubTableStruct->SubstFormat == 1 expected.\n");
        return;
    }
    fprintf(file, "#        ExtensionLookupType %d\n", ext->extensionLookupType);
    // The upper bound of 8 also shuts out type 9, so an extension cannot lead to another one and
    // the recursion is at most one level deep.
    if (ext->extensionLookupType < 1 || ext->extensionLookupType > 8 || !ext->subtable) {
        feaNote(file, "        (UNKNOWN ExtensionLookupType %d, not yet implemented)\n", ext->extensionLookupType);
        return;
    }
    fprintf(file, "#        (This extension points to a %s)\n", LookupTypeName(2, ext->extensionLookupType));
    dumpSubtableGPOS2fea(ext->extensionLookupType, L, S, lookups, ext->subtable, glyphs, file);
}

} // namespace

// Entry point for one subtable, chosen by its lookup type. The lookup list matters only to the
// contextual types 7 and 8, which apply other lookups, and to extensions, which may wrap them. An
// unknown type is reported on stderr and leaves the file untouched.
void dumpSubtableGPOS2fea(uint16_t type, uint32_t L, uint32_t S, const LookupListTable *lookups,
                          const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    switch (type) {
    case 1: dumpSingleAdjustment2fea(sub, glyphs, file); break;
    case 2: dumpPairAdjustment2fea(sub, glyphs, file); break;
    case 3: dumpCursive2fea(sub, glyphs, file); break;
    case 4: dumpMarkAttachment2fea(sub, L, S, 1, glyphs, file); break;
    case 5: dumpMarkToLigature2fea(sub, L, S, glyphs, file); break;
    case 6: dumpMarkAttachment2fea(sub, L, S, 2, glyphs, file); break;
    case 7: dumpContextPos2fea(L, S, lookups, sub, glyphs, file); break;
    case 8: dumpChainingContextPos2fea(L, S, lookups, sub, glyphs, file); break;
    case 9: dumpPosExtension2fea(sub, L, S, lookups, glyphs, file); break;
    default: fprintf(stderr, "<dumpLookupTableGPOS2fea> unknown Lookup Type %d !\n", type); break;
    }
}

// Prints the four-number form: x placement, y placement, x advance, y advance. The array holds
// only the fields whose bits are set, packed together, so k moves only on a set bit. Format 5 with
// values 10 and 20 gives <10 0 20 0>. Null values print as zeros, and bits above the first four
// are not written.
void dumpValueRecord2fea(uint16_t valueFormat, const int16_t *values, FILE *file)
{
    int k = 0;
    fputc('<', file);
    for (int bit = 0; bit < 4; ++bit) {
        int v = 0;
        if (valueFormat & (1 << bit))
            v = values ? values[k++] : 0;
        fprintf(file, bit < 3 ? "%d " : "%d", v);
    }
    fputc('>', file);
}

// Reads the packed values in the same way as dumpValueRecord2fea, so a record counts as null
// exactly when that function would print four zeros. Missing values count as null as well.
int IsNullValueRecord(uint16_t valueFormat, const int16_t *values)
{
    int k = 0;
    for (int bit = 0; bit < 4; ++bit)
        if (valueFormat & (1 << bit))
            if (values && values[k++] != 0)
                return 0;
    return 1;
}

void dumpDeviceTable2fea(const DeviceTable *device, FILE *file, int)
{
    SfntStatus status = 0;
    // Both ends of the size range are included, so 12 through 15 is four sizes. A range that runs
    // backwards gives 0 words and ends as a NULL device below.
    const uint32_t words = device && device->endSize >= device->startSize
                               ? DeviceDeltaWordCount(uint32_t(device->endSize - device->startSize + 1),
                                                      device->deltaFormat, &status)
                               : 0;
    if (!device || !words || !device->deltaValues || device->deltaFormat < 1 || device->deltaFormat > 3) {
        fputs(" <device NULL>", file);
        return;
    }
    // The format check above keeps the shift within 1 to 3. Each 16-bit word then holds 8, 4 or 2
    // deltas.
    const int bits = 1 << device->deltaFormat; // 2, 4 or 8
    const int perWord = 16 / bits;
    fputs(" <device ", file);
    // Wider than 16 bits so that counting on through the unused fields of the last word still
    // compares as greater than an endSize of 65535.
    uint32_t size = device->startSize;
    bool first = true;
    for (uint32_t w = 0; w < words; ++w)
        for (int f = 0; f < perWord; ++f, ++size) {
            // Fields are taken from the high end of the word and sign-extended. With format 2,
            // startSize 12 and a word of 0x1F00, the first field is 1 and the second is 15, which
            // becomes -1, so the output reads "12 1,13 -1".
            int v = (device->deltaValues[w] >> (16 - bits * (f + 1))) & ((1 << bits) - 1);
            if (v >= (1 << (bits - 1)))
                v -= 1 << bits;
            // Zero deltas are left out as they change nothing, and fields past endSize are only
            // padding. The size still advances for both, because that happens in the loop header.
            if (v == 0 || size > device->endSize)
                continue;
            fprintf(file, first ? "%u %d" : ",%u %d", size, v);
            first = false;
        }
    fputc('>', file);
}

// Only the coordinates go into the statement itself. The contour point and device tables follow as
// comment text, so formats 2 and 3 end in a line break; without it, the rest of the caller's
// statement would fall inside the comment.
void dumpAnchor2fea(const AnchorTable *anchor, FILE *file, int indentation)
{
    fprintf(file, "<anchor %d %d> ", anchor->xCoordinate, anchor->yCoordinate);
    if (anchor->anchorFormat == 2) {
        fputs("# ", file);
        fprintf(file, "%*s AnchorTableFmt2: Index to glyph contour point %d \n", indentation, "",
                anchor->anchorPoint);
    } else if (anchor->anchorFormat == 3) {
        feaNote(file, " AnchorTableFmt3: Offset to XDeviceTable %d \n", anchor->xDeviceOffset);
        // The hash turns the device text into a comment, and the line break after it ends that
        // comment before the next note.
        fputs("#", file);
        dumpDeviceTable2fea(anchor->xDevice, file, indentation);
        fputs("\n", file);
        feaNote(file, " AnchorTableFmt3: Offset to YDeviceTable %d \n", anchor->yDeviceOffset);
        fputs("#", file);
        dumpDeviceTable2fea(anchor->yDevice, file, indentation);
        fputs("\n", file);
    }
}

// Writes the glyph names of one class, while the caller supplies the brackets. A cls of -1 means
// the covered class-0 glyphs, which exist only after ClassZeroCoverageGlyphs has run; 0 means all
// class-0 glyphs, and higher values are matched against the class of each listed glyph.
void dumpClassMembers2fea(const ExpandedClassDef *expanded, int32_t cls, const FeaGlyphs &glyphs, FILE *file)
{
    char buf[16];
    auto add = [&](uint16_t gid) {
        if (feaGlyphWritable(file, glyphs, gid))
            classLineAdd(feaGlyphName(glyphs, gid, buf), file);
    };
    // The line helpers take no state argument, so begin, the adds and flush form one sequence that
    // must not be interleaved with another class list. The flush has to come before the caller
    // writes its closing bracket.
    classLineBegin();
    if (cls == -1) {
        for (int32_t i = 0; i < expanded->numCoveredGIDsClass0; ++i)
            add(expanded->pCoveredGIDsClass0[i]);
    } else if (cls == 0) {
        for (int32_t i = 0; i < expanded->numGIDsClass0; ++i)
            add(expanded->pGIDsClass0[i]);
    } else {
        for (int32_t i = 0; i < expanded->numGIDs; ++i)
            if (expanded->pClassValues[i] == cls)
                add(expanded->pGIDs[i]);
    }
    classLineFlush(file);
}
