// Release of the layout model. Every pointer is nulled as it is freed and
// tested before it is followed, so a half-built or already released model is
// released safely.
#include "layoutrelease.h"

#include "layoutcoverage.h"
#include "layoutsubtables.h"
#include "zovalloc.h"

#include <cstdio>
#include <initializer_list>

namespace {

// An anchor sits inside its owner's record, so only what it points to is released here. Only
// format 3 has device tables; for any other format the two pointers are not even read.
void freeAnchor(AnchorTable *anchor)
{
    if (anchor->anchorFormat != 3)
        return;
    // The loop runs over the addresses of the two fields, not their values, so that zovfree nulls
    // the pointers in the anchor itself and not a copy. The contents of a device table go first,
    // then the table.
    for (DeviceTable **device : {&anchor->xDevice, &anchor->yDevice}) {
        freeDeviceTable(*device);
        zovfree(device);
    }
}

// Releases the device tables that a positioning subtable gathers in one store instead of hanging
// them on its value records. The tables lie side by side in a single array, so their contents are
// freed one by one and the array once. The store itself is part of the subtable record and stays.
void freeValueDevices(ValueDeviceStore *store)
{
    for (uint16_t i = 0; store->devices && i < store->count; ++i)
        freeDeviceTable(&store->devices[i]);
    zovfree(&store->devices);
    store->count = 0;
}

// For a coverage held by pointer: contents first, then the table, then the owner's pointer is
// null. A coverage embedded in its record must go to freeCoverageTable directly, since it is no
// block of its own.
void freeCoveragePointer(CoverageTable **coverage)
{
    if (!*coverage)
        return;
    freeCoverageTable(*coverage);
    zovfree(coverage);
}

// Frees count coverages that share one array, then the array. The count arrives by value, so a
// caller must clear its own field afterwards and not before: with a count already at 0 the array
// would go but the contents of its coverages would be lost.
void freeCoverageArray(CoverageTable **coverages, uint16_t count)
{
    for (uint16_t i = 0; *coverages && i < count; ++i)
        freeCoverageTable(&(*coverages)[i]);
    zovfree(coverages);
}

void freeLangSys(LangSysTable *langSys)
{
    zovfree(&langSys->featureIndices);
    langSys->featureIndexCount = 0;
}

// Works from the inside out: language systems, then their array, then the script array. The
// reference to the script points into scriptRecords, so that array may only go after the loop.
void freeScriptList(ScriptListTable *list)
{
    for (uint16_t i = 0; list->scriptRecords && i < list->scriptCount; ++i) {
        ScriptTable &script = list->scriptRecords[i].script;
        for (uint16_t j = 0; script.langSysRecords && j < script.langSysCount; ++j)
            freeLangSys(&script.langSysRecords[j].langSys);
        zovfree(&script.langSysRecords);
        script.langSysCount = 0;
        // The default language system is embedded in the script and not part of langSysRecords, so
        // the loop above does not reach it.
        freeLangSys(&script.defaultLangSys);
    }
    zovfree(&list->scriptRecords);
    list->scriptCount = 0;
}

void freeFeatureList(FeatureListTable *list)
{
    for (uint16_t i = 0; list->featureRecords && i < list->featureCount; ++i) {
        FeatureRecord &feature = list->featureRecords[i];
        zovfree(&feature.lookupListIndices);
        feature.lookupIndexCount = 0;
        // The parameters are embedded in the feature record; their character list is the one block
        // they own here.
        zovfree(&feature.featureParams.characters);
        feature.featureParams.charCount = 0;
    }
    zovfree(&list->featureRecords);
    list->featureCount = 0;
}

// The one thing that differs between GSUB and GPOS in the walk over the model: which function
// reads the lookup type number.
typedef SfntStatus (*SubtableRelease)(SubTableStruct *sub, uint16_t lookupType);

// Frees the lookups with their subtables. A subtable does not carry its lookup type, so it is
// handed over from the lookup, which therefore has to stay intact until its subtables are done.
void freeLookupList(LookupListTable *list, SubtableRelease release)
{
    zovfree(&list->lookupOffsets);
    for (uint16_t i = 0; list->lookups && i < list->lookupCount; ++i) {
        LookupTable &lookup = list->lookups[i];
        for (uint16_t j = 0; lookup.subTables && j < lookup.subTableCount; ++j)
            release(&lookup.subTables[j], lookup.lookupType);
        zovfree(&lookup.subTables);
        lookup.subTableCount = 0;
    }
    zovfree(&list->lookups);
    list->lookupCount = 0;
}

// Shared by both tables. The three lists are embedded in the table and are emptied in place; the
// table's own block goes last, because the lists lie inside it.
void freeLayoutTable(LayoutTable **table, SubtableRelease release)
{
    if (!table || !*table)
        return;
    freeScriptList(&(*table)->scriptList);
    freeFeatureList(&(*table)->featureList);
    freeLookupList(&(*table)->lookupList, release);
    zovfree(&(*table)->featureVariations);
    zovfree(table);
}

// Picks the release function by table, lookup type and format from the same rows that
// LayoutFindFormat serves. The function found frees the record and nulls sub->subtable, but not
// sub, which belongs to the lookup's array or to an extension record.
SfntStatus freeSubtable(uint16_t table, SubTableStruct *sub, uint16_t lookupType)
{
    // This test comes before the lookup of a row, so the release functions reached from here can
    // follow sub->subtable without testing it. It also makes a second release of the same subtable
    // end with SFNT_OK, whatever its format.
    if (!sub || !sub->subtable)
        return SFNT_OK;
    const LayoutFormat *row = LayoutFindFormat(table, lookupType, sub->SubstFormat);
    if (row) {
        row->release(sub);
        return SFNT_OK;
    }
    // Reached when no row matches. A GPOS lookup of type 2 with SubstFormat 3 and no row, for
    // example, prints the line and returns SFNT_BAD_FORMAT with the record untouched.
    if (table == LAYOUT_GPOS && (lookupType == 1 || lookupType == 2)) {
        printf("Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected !\n");
        return SFNT_BAD_FORMAT;
    }
    return SFNT_OK;
}

// The cast is unchecked. It holds only because lookup type and format chose the release function,
// so a row must name the function that matches the record its decoder builds.
template <class T> T *record(SubTableStruct *sub) { return static_cast<T *>(sub->subtable); }

void freeMarkArray(MarkArrayTable *array)
{
    for (uint16_t i = 0; array->markRecords && i < array->MarkCount; ++i)
        freeAnchor(&array->markRecords[i].markAnchor);
    zovfree(&array->markRecords);
    array->MarkCount = 0;
}

// Three levels: sets, their rules, and the class and lookup record arrays of a rule. The caller
// clears its set count after the call, as the count comes by value.
void freeContextClassSets(ContextClassSet **sets, uint16_t count)
{
    for (uint16_t i = 0; *sets && i < count; ++i) {
        ContextClassSet &set = (*sets)[i];
        zovfree(&set.ruleOffsets);
        for (uint16_t j = 0; set.rules && j < set.ruleCount; ++j) {
            zovfree(&set.rules[j].inputClasses);
            zovfree(&set.rules[j].lookupRecords);
        }
        zovfree(&set.rules);
        set.ruleCount = 0;
    }
    zovfree(sets);
}

// As for the plain context sets, except that a rule owns three class sequences, one each for
// backtrack, input and lookahead, besides its lookup records.
void freeChainContextClassSets(ChainContextClassSet **sets, uint16_t count)
{
    for (uint16_t i = 0; *sets && i < count; ++i) {
        ChainContextClassSet &set = (*sets)[i];
        zovfree(&set.ruleOffsets);
        for (uint16_t j = 0; set.rules && j < set.ruleCount; ++j) {
            ChainContextClassRule &rule = set.rules[j];
            zovfree(&rule.backtrackClasses);
            zovfree(&rule.inputClasses);
            zovfree(&rule.lookaheadClasses);
            zovfree(&rule.lookupRecords);
        }
        zovfree(&set.rules);
        set.ruleCount = 0;
    }
    zovfree(sets);
}

// The three coverage sequences of a chained context format 3 record, GPOS
// or GSUB: both records lay them out alike after their own leading fields.
template <class T> void freeChainCoverages(T *s)
{
    zovfree(&s->backtrackCoverageOffsets);
    freeCoverageArray(&s->backtrackCoverages, s->backtrackGlyphCount);
    zovfree(&s->inputCoverageOffsets);
    freeCoverageArray(&s->inputCoverages, s->inputGlyphCount);
    zovfree(&s->lookaheadCoverageOffsets);
    freeCoverageArray(&s->lookaheadCoverages, s->lookaheadGlyphCount);
    s->backtrackGlyphCount = s->inputGlyphCount = s->lookaheadGlyphCount = 0;
}

// An extension record owns a whole SubTableStruct of its own. The inner subtable is released
// through freeSubtable again, under the type in extensionLookupType and not the lookup's extension
// type; then the inner struct goes, and last the extension record.
void freeExtension(uint16_t table, SubTableStruct *sub)
{
    auto *s = record<ExtensionSubtable>(sub);
    if (s->subtable) {
        freeSubtable(table, s->subtable, s->extensionLookupType);
        zovfree(&s->subtable);
    }
    zovfree(&sub->subtable);
}

} // namespace

// The release function carries the table tag along, which matters because the type numbers
// overlap: lookup type 1 is single adjustment in GPOS but single substitution in GSUB.
void freeGposTable(LayoutTable **table) { freeLayoutTable(table, freeGposSubtable); }

void freeGsubTable(LayoutTable **table) { freeLayoutTable(table, freeGsubSubtable); }

SfntStatus freeGposSubtable(SubTableStruct *sub, uint16_t lookupType)
{
    return freeSubtable(LAYOUT_GPOS, sub, lookupType);
}

SfntStatus freeGsubSubtable(SubTableStruct *sub, uint16_t lookupType)
{
    return freeSubtable(LAYOUT_GSUB, sub, lookupType);
}

// Format 1 holds one value record, format 2 valueCount of them: the array's
// own length, which a coverage of another size cannot overrun.
void freeSinglePosSubtable(SubTableStruct *sub)
{
    auto *s = record<SinglePosSubtable>(sub);
    freeCoveragePointer(&s->coverage);
    const uint32_t n = sub->SubstFormat == 1 ? 1 : s->valueCount;
    // The array holds pointers, one block per value record, so the blocks go before the array.
    for (uint32_t i = 0; s->valueRecords && i < n; ++i)
        zovfree(&s->valueRecords[i]);
    zovfree(&s->valueRecords);
    freeValueDevices(&s->devices);
    zovfree(&sub->subtable);
}

// Pairs are listed glyph by glyph here: sets, their pair records, and in a record two value cells,
// themselves separate blocks with a separate values array. A set with pairValueCount 3 thus has up
// to 6 cells and 6 values arrays to free.
void freePairPosFormat1Subtable(SubTableStruct *sub)
{
    auto *s = record<PairPosFormat1Subtable>(sub);
    freeCoveragePointer(&s->coverage);
    zovfree(&s->pairSetOffsets);
    for (uint16_t i = 0; s->pairSets && i < s->pairSetCount; ++i) {
        PairSetTable &set = s->pairSets[i];
        for (uint16_t j = 0; set.pairValueRecords && j < set.pairValueCount; ++j) {
            for (ValueRecordCell **cell : {&set.pairValueRecords[j].value1, &set.pairValueRecords[j].value2}) {
                // A cell may be absent, and its values can only be reached through it, so the test
                // guards the dereference and the values go before the cell.
                if (*cell)
                    zovfree(&(*cell)->values);
                zovfree(cell);
            }
        }
        zovfree(&set.pairValueRecords);
        set.pairValueCount = 0;
    }
    zovfree(&s->pairSets);
    freeValueDevices(&s->devices);
    zovfree(&sub->subtable);
}

// Pairs are kept as a matrix here, class1Count rows of class2Count cells, with a block per row.
// With 3 first and 4 second classes that makes 12 cells and up to 24 value blocks. A row that was
// never allocated is skipped by the test in the inner loop.
void freePairPosFormat2Subtable(SubTableStruct *sub)
{
    auto *s = record<PairPosFormat2Subtable>(sub);
    freeCoveragePointer(&s->coverage);
    for (uint16_t i = 0; s->class1Records && i < s->class1Count; ++i) {
        for (uint16_t j = 0; s->class1Records[i] && j < s->class2Count; ++j) {
            zovfree(&s->class1Records[i][j].value1);
            zovfree(&s->class1Records[i][j].value2);
        }
        zovfree(&s->class1Records[i]);
    }
    zovfree(&s->class1Records);
    // A class definition is released according to its format number, which is stored beside the
    // pointer in this record, so both must be handed over while the record still exists.
    freeClassDefTable(s->classDef1, s->classDef1Format);
    zovfree(&s->classDef1);
    freeClassDefTable(s->classDef2, s->classDef2Format);
    zovfree(&s->classDef2);
    freeValueDevices(&s->devices);
    zovfree(&sub->subtable);
}

// The coverage and the anchors are embedded in this record and its entries, so only their contents
// are released separately.
void freeCursivePosSubtable(SubTableStruct *sub)
{
    auto *s = record<CursivePosSubtable>(sub);
    freeCoverageTable(&s->coverage);
    for (uint16_t i = 0; s->entryExitRecords && i < s->entryExitCount; ++i) {
        freeAnchor(&s->entryExitRecords[i].entryAnchor);
        freeAnchor(&s->entryExitRecords[i].exitAnchor);
    }
    zovfree(&s->entryExitRecords);
    zovfree(&sub->subtable);
}

void freeMarkBasePosSubtable(SubTableStruct *sub)
{
    auto *s = record<MarkBasePosSubtable>(sub);
    freeCoveragePointer(&s->markCoverage);
    freeCoveragePointer(&s->baseCoverage);
    BaseArrayTable &bases = s->baseArray;
    for (uint16_t i = 0; bases.baseRecords && i < bases.BaseCount; ++i) {
        // The row length is the subtable's class count, not a field of the base array: a base has
        // one anchor per mark class.
        for (uint16_t j = 0; bases.baseRecords[i] && j < s->classCount; ++j)
            freeAnchor(&bases.baseRecords[i][j].anchor);
        zovfree(&bases.baseRecords[i]);
    }
    zovfree(&bases.baseRecords);
    bases.BaseCount = 0;
    freeMarkArray(&s->markArray);
    zovfree(&sub->subtable);
}

// Anchors lie three levels deep: ligature, component, mark class. With 2 ligatures of 3 components
// each and classCount 2, the loops visit 12 anchors. classCount is read from the outer record,
// which therefore goes last.
void freeMarkLigPosSubtable(SubTableStruct *sub)
{
    auto *s = record<MarkLigPosSubtable>(sub);
    freeCoveragePointer(&s->markCoverage);
    freeCoveragePointer(&s->ligatureCoverage);
    LigatureArrayTable &ligs = s->ligatureArray;
    zovfree(&ligs.ligatureAttachOffsets);
    for (uint16_t i = 0; ligs.ligatureAttaches && i < ligs.LigCount; ++i) {
        LigatureAttachTable &attach = ligs.ligatureAttaches[i];
        for (uint16_t j = 0; attach.componentRecords && j < attach.componentCount; ++j) {
            ComponentRecord &component = attach.componentRecords[j];
            zovfree(&component.ligatureAnchorOffsets);
            for (uint16_t k = 0; component.ligatureAnchors && k < s->classCount; ++k)
                freeAnchor(&component.ligatureAnchors[k]);
            zovfree(&component.ligatureAnchors);
        }
        zovfree(&attach.componentRecords);
        attach.componentCount = 0;
    }
    zovfree(&ligs.ligatureAttaches);
    ligs.LigCount = 0;
    freeMarkArray(&s->markArray);
    zovfree(&sub->subtable);
}

void freeContextFormat2Subtable(SubTableStruct *sub)
{
    auto *s = record<ContextFormat2Subtable>(sub);
    freeCoveragePointer(&s->coverage);
    freeClassDefTable(s->classDef, s->classDefFormat);
    zovfree(&s->classDef);
    zovfree(&s->classSetOffsets);
    freeContextClassSets(&s->classSets, s->classSetCount);
    s->classSetCount = 0;
    zovfree(&sub->subtable);
}

// The three class definitions may differ in format, so each is released with the format field that
// belongs to it.
void freeChainContextFormat2Subtable(SubTableStruct *sub)
{
    auto *s = record<ChainContextFormat2Subtable>(sub);
    freeCoveragePointer(&s->coverage);
    freeClassDefTable(s->backtrackClassDef, s->backtrackClassDefFormat);
    zovfree(&s->backtrackClassDef);
    freeClassDefTable(s->inputClassDef, s->inputClassDefFormat);
    zovfree(&s->inputClassDef);
    freeClassDefTable(s->lookaheadClassDef, s->lookaheadClassDefFormat);
    zovfree(&s->lookaheadClassDef);
    zovfree(&s->chainClassSetOffsets);
    freeChainContextClassSets(&s->chainClassSets, s->chainClassSetCount);
    s->chainClassSetCount = 0;
    zovfree(&sub->subtable);
}

// Differs from the GSUB function below only in the record type and the name of the lookup record
// field; the coverage sequences go through the same template.
void freeChainContextPosFormat3Subtable(SubTableStruct *sub)
{
    auto *s = record<ChainContextPosFormat3Subtable>(sub);
    freeChainCoverages(s);
    zovfree(&s->posLookupRecords);
    zovfree(&sub->subtable);
}

void freeChainContextSubstFormat3Subtable(SubTableStruct *sub)
{
    auto *s = record<ChainContextSubstFormat3Subtable>(sub);
    freeChainCoverages(s);
    zovfree(&s->substLookupRecords);
    zovfree(&sub->subtable);
}

void freeGposExtensionSubtable(SubTableStruct *sub) { freeExtension(LAYOUT_GPOS, sub); }

void freeGsubExtensionSubtable(SubTableStruct *sub) { freeExtension(LAYOUT_GSUB, sub); }

// This format owns nothing but its embedded coverage; the substitutes are computed from a delta,
// so there is no glyph array to free.
void freeSingleSubstFormat1Subtable(SubTableStruct *sub)
{
    freeCoverageTable(&record<SingleSubstFormat1Subtable>(sub)->coverage);
    zovfree(&sub->subtable);
}

void freeSingleSubstFormat2Subtable(SubTableStruct *sub)
{
    auto *s = record<SingleSubstFormat2Subtable>(sub);
    freeCoverageTable(&s->coverage);
    zovfree(&s->substituteGlyphIds);
    zovfree(&sub->subtable);
}

// A sequence struct lies in the sequences array but its glyph list is a block of its own, so the
// lists have to go first.
void freeMultipleSubstSubtable(SubTableStruct *sub)
{
    auto *s = record<MultipleSubstSubtable>(sub);
    freeCoverageTable(&s->coverage);
    for (uint16_t i = 0; s->sequences && i < s->sequenceCount; ++i)
        zovfree(&s->sequences[i].substituteGlyphIds);
    zovfree(&s->sequences);
    zovfree(&s->sequenceOffsets);
    zovfree(&sub->subtable);
}

// Unlike in the single and multiple substitutions, the coverage is a separate block here, hence
// the release through the pointer.
void freeAlternateSubstSubtable(SubTableStruct *sub)
{
    auto *s = record<AlternateSubstSubtable>(sub);
    for (uint16_t i = 0; s->alternateSets && i < s->alternateSetCount; ++i)
        zovfree(&s->alternateSets[i].alternateGlyphIds);
    zovfree(&s->alternateSets);
    zovfree(&s->alternateSetOffsets);
    freeCoveragePointer(&s->coverage);
    zovfree(&sub->subtable);
}

// Sets hold ligatures, and a ligature owns its component glyph list. The reference to the set
// points into ligatureSets, so that array is freed after the loop.
void freeLigatureSubstSubtable(SubTableStruct *sub)
{
    auto *s = record<LigatureSubstSubtable>(sub);
    freeCoveragePointer(&s->coverage);
    for (uint16_t i = 0; s->ligatureSets && i < s->ligatureSetCount; ++i) {
        LigatureSetTable &set = s->ligatureSets[i];
        for (uint16_t j = 0; set.ligatures && j < set.ligatureCount; ++j)
            zovfree(&set.ligatures[j].componentGlyphIds);
        zovfree(&set.ligatures);
        zovfree(&set.ligatureOffsets);
        set.ligatureCount = 0;
    }
    zovfree(&s->ligatureSets);
    zovfree(&s->ligatureSetOffsets);
    zovfree(&sub->subtable);
}

// Has backtrack and lookahead coverages but no input sequence, so freeChainCoverages does not fit
// and the two arrays are released here. Their counts are cleared only after both calls have used
// them.
void freeReverseChainSingleSubstSubtable(SubTableStruct *sub)
{
    auto *s = record<ReverseChainSingleSubstSubtable>(sub);
    freeCoveragePointer(&s->coverage);
    zovfree(&s->backtrackCoverageOffsets);
    freeCoverageArray(&s->backtrackCoverages, s->backtrackGlyphCount);
    zovfree(&s->lookaheadCoverageOffsets);
    freeCoverageArray(&s->lookaheadCoverages, s->lookaheadGlyphCount);
    s->backtrackGlyphCount = s->lookaheadGlyphCount = 0;
    zovfree(&s->substituteGlyphIds);
    s->glyphCount = 0;
    zovfree(&sub->subtable);
}
