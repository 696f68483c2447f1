/*
 * Copies parsed GPOS and GSUB subtables into flat arrays that own their memory, apart from the
 * value device stores, which stay borrowed from the subtable. The builders of entry lists size the
 * array first, by a count function, a stored count or a counting walk, and then fill it while
 * raising the list's count. An entry is counted before its own allocations start, so the free
 * functions can release a half-built list, and the failure paths rely on that. Builders that take
 * a List ** allocate the list record too; those that take a List * fill a record of the caller's.
 */
#include "layoutflatlists.h"

#include "layoutalloc.h"
#include "layoutcoverage.h"
#include "layoutwalkers.h"

#include <cstring>

namespace {

// The list record of a list allocated as a whole; null without memory.
template <class List> SfntStatus newList(List **out)
{
    *out = layoutArray<List>(1);
    return *out ? SFNT_OK : SFNT_NO_MEMORY;
}

// Entries of exactly count, the count itself raised while filling.
template <class List, class Entry> SfntStatus allocEntries(List *list, uint64_t count, Entry **entries)
{
    // The count starts at 0 and not at the requested size because the callers index with count++
    // and the free functions run up to count. After a failure or an empty request the list
    // therefore reads as empty, with entries null.
    list->count = 0;
    *entries = nullptr;
    if (count == 0)
        return SFNT_OK;
    // The 64-bit parameter lets a total above 4294967295 arrive whole and be refused here, before
    // a 32-bit list count could wrap.
    if (count > UINT32_MAX)
        return SFNT_INVALID;
    *entries = layoutArray<Entry>(size_t(count));
    return *entries ? SFNT_OK : SFNT_NO_MEMORY;
}

// The type of freeEntry is taken from the list's entries by decltype, so it plays no part in
// template deduction and callers can pass a captureless lambda or nullptr directly. Lists whose
// entries own no memory pass nullptr.
template <class List> void freeWhole(List **list, void (*freeEntry)(decltype(&(*list)->entries[0])))
{
    if (!list || !*list)
        return;
    // What the entries own must go before the array that holds the pointers to it, and the array
    // before the list record.
    for (uint32_t i = 0; freeEntry && (*list)->entries && i < (*list)->count; ++i)
        freeEntry(&(*list)->entries[i]);
    zovfree(&(*list)->entries);
    zovfree(list);
}

// The first failure frees the whole list and nulls the out pointer.
template <class List> SfntStatus failWhole(SfntStatus rc, List **out, void (*freeList)(List **))
{
    // Status 0 keeps the list, so a builder may also end with this call for success and failure
    // alike, as GSUBLut4LigatureListAlloc does.
    if (rc)
        freeList(out);
    return rc;
}

// count is the length of the result, with first included when leading is set; values must then
// hold count - 1 items, and count items otherwise. With count 3, first 5 and values {7, 9} the
// result is {5, 7, 9}, and memcpy moves 4 bytes. The glyphs field merely carries 16-bit numbers
// here, classes for the rule lists and glyphs for the ligatures.
SfntStatus copyClasses(CoverageIndexList *out, uint16_t count, const uint16_t *values, uint16_t first,
                       bool leading)
{
    *out = CoverageIndexList{};
    if (count == 0)
        return SFNT_OK;
    out->glyphs = layoutArray<uint16_t>(count);
    if (!out->glyphs)
        return SFNT_NO_MEMORY;
    // Set only once the array exists, so a failed allocation leaves a count of 0 beside the null
    // pointer.
    out->count = count;
    uint16_t at = 0;
    if (leading)
        out->glyphs[at++] = first;
    // Without values, the places not taken by first keep the zeros of the fresh array.
    if (values)
        std::memcpy(out->glyphs + at, values, size_t(count - at) * sizeof(uint16_t));
    return SFNT_OK;
}

// A null records pointer gives an empty list even for a count above 0, so the count in the result
// never promises records that aren't there.
SfntStatus copyLookupRecords(LookupRecordList *out, uint16_t count, const SequenceLookupRecord *records)
{
    *out = LookupRecordList{};
    if (count == 0 || !records)
        return SFNT_OK;
    out->records = layoutArray<SequenceLookupRecord>(count);
    if (!out->records)
        return SFNT_NO_MEMORY;
    std::memcpy(out->records, records, size_t(count) * sizeof(SequenceLookupRecord));
    out->count = count;
    return SFNT_OK;
}

// Frees the two device lists only; the entry itself lies inside its owner's array.
void anchorEntryFree(LayoutAnchorEntry *e)
{
    DeviceDeltaListFree(&e->xDevice);
    DeviceDeltaListFree(&e->yDevice);
}

// Fields in order; the first failing device expansion stops the build.
SfntStatus fillAnchorEntry(LayoutAnchorEntry *e, const AnchorTable *a, bool present)
{
    *e = LayoutAnchorEntry{};
    e->anchorPoint = 0xFFFF;
    if (!present || !a)
        return SFNT_OK;
    e->anchorFormat = a->anchorFormat;
    e->xCoordinate = a->xCoordinate;
    e->yCoordinate = a->yCoordinate;
    if (a->anchorFormat == 3) {
        SfntStatus rc = DeviceDeltaListAlloc(a->xDevice, &e->xDevice);
        if (!rc)
            rc = DeviceDeltaListAlloc(a->yDevice, &e->yDevice);
        // If the second expansion fails, the first list stays in e. The caller has already counted
        // the entry that holds e, so its cleanup reaches that list through anchorEntryFree.
        if (rc)
            return rc;
    }
    if (a->anchorFormat == 2)
        e->anchorPoint = a->anchorPoint;
    return SFNT_OK;
}

// The ClassAnchorList itself is not freed: it is embedded in a base entry or is one element of a
// ligature's component array.
void classAnchorListFree(ClassAnchorList *list)
{
    for (uint32_t i = 0; list->entries && i < list->count; ++i)
        anchorEntryFree(&list->entries[i].anchor);
    zovfree(&list->entries);
    list->count = 0;
}

} // namespace

SfntStatus GPOSLut1GIDValueListAlloc(const SubTableStruct *sub, GPOSLut1GIDValueList **out)
{
    if (!out)
        return SFNT_INVALID;
    if (const SfntStatus rc = newList(out))
        return rc;
    GPOSLut1GIDValueList *list = *out;
    if (!sub)
        return SFNT_OK;
    // Recorded before the test for a missing subtable, so even an empty list tells which format it
    // was built from.
    list->PosFormat = sub->SubstFormat;
    if (!sub->subtable)
        return SFNT_OK;
    if (sub->SubstFormat == 1 || sub->SubstFormat == 2) {
        list->ValueFormat = static_cast<const SinglePosSubtable *>(sub->subtable)->valueFormat;
        // A borrowed pointer into the subtable: it must not be followed once the subtable is gone,
        // and freeing the list leaves the store alone.
        list->devices = &static_cast<const SinglePosSubtable *>(sub->subtable)->devices;
    }
    if (const SfntStatus rc = allocEntries(list, SinglePosEntryCount(sub), &list->entries))
        return failWhole(rc, out, GPOSLut1GIDValueListFree);
    // The callback appends without a bounds check, so SinglePosEntryCount must not return less
    // than the number of calls this walk makes for the same sub. A change to one of the two has to
    // be matched in the other.
    LayoutWalkSinglePos(sub, list, [](void *t, uint16_t glyph, uint16_t format, const int16_t *packed) {
        auto *l = static_cast<GPOSLut1GIDValueList *>(t);
        GPOSLut1GIDValue &e = l->entries[l->count++];
        e.glyph = glyph;
        ValueRecordUnpack(&e.values, format, packed);
    });
    return SFNT_OK;
}

void GPOSLut1GIDValueListFree(GPOSLut1GIDValueList **list) { freeWhole(list, nullptr); }

// subtable is untyped and format alone picks the record it is cast to, so the two must belong
// together. For a format other than 1 and 2 nothing is cast here, the value formats stay 0 and
// devices stays null.
SfntStatus GPOSLut2PairListAlloc(const void *subtable, uint16_t format, GPOSLut2PairList **out)
{
    if (!out)
        return SFNT_INVALID;
    if (const SfntStatus rc = newList(out))
        return rc;
    GPOSLut2PairList *list = *out;
    if (!subtable)
        return SFNT_OK;
    if (format == 1) {
        list->ValueFormat1 = static_cast<const PairPosFormat1Subtable *>(subtable)->valueFormat1;
        list->ValueFormat2 = static_cast<const PairPosFormat1Subtable *>(subtable)->valueFormat2;
        list->devices = &static_cast<const PairPosFormat1Subtable *>(subtable)->devices;
    } else if (format == 2) {
        list->ValueFormat1 = static_cast<const PairPosFormat2Subtable *>(subtable)->valueFormat1;
        list->ValueFormat2 = static_cast<const PairPosFormat2Subtable *>(subtable)->valueFormat2;
        list->devices = &static_cast<const PairPosFormat2Subtable *>(subtable)->devices;
    }
    if (const SfntStatus rc = allocEntries(list, PairPosEntryCount(subtable, format), &list->entries))
        return failWhole(rc, out, GPOSLut2PairListFree);
    // The same bargain as for single positioning: PairPosEntryCount, asked with the same format,
    // must cover every call of this walk, since the callback doesn't check the array's end.
    LayoutWalkPairPos(subtable, format, list,
                      [](void *t, uint16_t first, uint16_t f1, const int16_t *p1, uint16_t second, uint16_t f2,
                         const int16_t *p2) {
                          auto *l = static_cast<GPOSLut2PairList *>(t);
                          GPOSLut2Pair &e = l->entries[l->count++];
                          e.first = first;
                          ValueRecordUnpack(&e.values1, f1, p1);
                          e.second = second;
                          ValueRecordUnpack(&e.values2, f2, p2);
                      });
    return SFNT_OK;
}

void GPOSLut2PairListFree(GPOSLut2PairList **list) { freeWhole(list, nullptr); }

// A linear search, so its cost grows with the list and the earliest of several equal pairs wins.
// In a list built from format 2 the arguments are compared with classes, not glyphs, and the
// caller has to map glyphs to classes first.
int32_t GPOSLut2PairListFind(const GPOSLut2PairList *list, uint16_t first, uint16_t second)
{
    // The cap at INT32_MAX keeps the returned index from turning negative, where it could be
    // mistaken for the -1 of a failed search.
    for (uint32_t i = 0; list && list->entries && i < list->count && i <= uint32_t(INT32_MAX); ++i)
        if (list->entries[i].first == first && list->entries[i].second == second)
            return int32_t(i);
    return -1;
}

SfntStatus GPOSLut3ListAlloc(const CursivePosSubtable *subtable, GPOSLut3List **out)
{
    if (!out)
        return SFNT_INVALID;
    if (const SfntStatus rc = newList(out))
        return rc;
    GPOSLut3List *list = *out;
    if (!subtable || !subtable->entryExitRecords)
        return SFNT_OK;
    if (const SfntStatus rc = allocEntries(list, subtable->entryExitCount, &list->entries))
        return failWhole(rc, out, GPOSLut3ListFree);
    // Records and coverage run in parallel: entryExitRecords[2] belongs to the glyph at coverage
    // index 2.
    for (uint32_t i = 0; i < subtable->entryExitCount; ++i) {
        const EntryExitRecord &r = subtable->entryExitRecords[i];
        GPOSLut3Entry &e = list->entries[list->count++];
        e.glyph = LayoutCoverageGlyphAt(&subtable->coverage, i);
        // The offset, not the anchor's content, decides whether an anchor is present, so an entry
        // may have an exit anchor without an entry anchor or the reverse. If the entry anchor
        // fails, the exit anchor keeps the zeros of the array and has nothing to free.
        SfntStatus rc = fillAnchorEntry(&e.entryAnchor, &r.entryAnchor, r.entryAnchorOffset != 0);
        if (!rc)
            rc = fillAnchorEntry(&e.exitAnchor, &r.exitAnchor, r.exitAnchorOffset != 0);
        if (rc)
            return failWhole(rc, out, GPOSLut3ListFree);
    }
    return SFNT_OK;
}

void GPOSLut3ListFree(GPOSLut3List **list)
{
    freeWhole(list, [](GPOSLut3Entry *e) {
        anchorEntryFree(&e->entryAnchor);
        anchorEntryFree(&e->exitAnchor);
    });
}

// Mark record i is paired with coverage index i, and its class is copied unchecked. If the
// coverage, the mark array or its records are missing, the caller still gets an allocated list,
// with no entries.
SfntStatus GPOSMarkArrayListAlloc(const CoverageTable *markCoverage, const MarkArrayTable *marks,
                                  GPOSMarkArrayList **out)
{
    if (!out)
        return SFNT_INVALID;
    if (const SfntStatus rc = newList(out))
        return rc;
    GPOSMarkArrayList *list = *out;
    if (!markCoverage || !marks || !marks->markRecords)
        return SFNT_OK;
    if (const SfntStatus rc = allocEntries(list, marks->MarkCount, &list->entries))
        return failWhole(rc, out, GPOSMarkArrayListFree);
    for (uint32_t i = 0; i < marks->MarkCount; ++i) {
        const MarkRecord &r = marks->markRecords[i];
        GPOSMarkArrayEntry &e = list->entries[list->count++];
        e.glyph = LayoutCoverageGlyphAt(markCoverage, i);
        e.classValue = r.markClass;
        if (const SfntStatus rc = fillAnchorEntry(&e.anchor, &r.markAnchor, r.markAnchorOffset != 0))
            return failWhole(rc, out, GPOSMarkArrayListFree);
    }
    return SFNT_OK;
}

void GPOSMarkArrayListFree(GPOSMarkArrayList **list)
{
    freeWhole(list, [](GPOSMarkArrayEntry *e) { anchorEntryFree(&e->anchor); });
}

// Builds a full grid of BaseCount times classCount anchors, each base glyph with an array of its
// own. With classCount 3 and an anchor for class 1 only, a base gets three entries with classValue
// 0, 1 and 2, of which the first and last have format 0.
SfntStatus GPOSBaseArrayListAlloc(const CoverageTable *baseCoverage, uint16_t classCount, const BaseArrayTable *bases,
                                  GPOSBaseArrayList **out)
{
    if (!out)
        return SFNT_INVALID;
    if (const SfntStatus rc = newList(out))
        return rc;
    GPOSBaseArrayList *list = *out;
    if (!baseCoverage || !bases || !bases->baseRecords)
        return SFNT_OK;
    if (const SfntStatus rc = allocEntries(list, bases->BaseCount, &list->entries))
        return failWhole(rc, out, GPOSBaseArrayListFree);
    for (uint32_t i = 0; i < bases->BaseCount; ++i) {
        GPOSBaseArrayEntry &e = list->entries[list->count++];
        e.glyph = LayoutCoverageGlyphAt(baseCoverage, i);
        SfntStatus rc = allocEntries(&e.anchors, classCount, &e.anchors.entries);
        const BaseAnchorRecord *records = bases->baseRecords[i];
        // rc is tested before the first pass, so a failed allocation of the inner array never
        // leads to indexing a null pointer.
        for (uint16_t c = 0; !rc && c < classCount; ++c) {
            ClassAnchor &a = e.anchors.entries[e.anchors.count++];
            a.classValue = c;
            // A base without a row of records still gets its classCount entries, all absent, so a
            // class can serve directly as the index into anchors.entries.
            rc = fillAnchorEntry(&a.anchor, records ? &records[c].anchor : nullptr,
                                 records && records[c].anchorOffset != 0);
        }
        if (rc)
            return failWhole(rc, out, GPOSBaseArrayListFree);
    }
    return SFNT_OK;
}

void GPOSBaseArrayListFree(GPOSBaseArrayList **list)
{
    freeWhole(list, [](GPOSBaseArrayEntry *e) { classAnchorListFree(&e->anchors); });
}

namespace {

// The present anchors of one component, counted by a first walk.
SfntStatus componentAnchors(uint16_t classCount, const ComponentRecord *component, ClassAnchorList *out)
{
    // Unlike the base arrays, this list is sparse and its size has to be counted first. With
    // anchors for classes 0 and 2 out of 3, n becomes 2 and the entries carry classValue 0 and 2,
    // so a class must be searched for and can't be used as an index.
    uint32_t n = 0;
    LayoutWalkAnchors(classCount, component, &n, [](void *t, uint16_t, const AnchorTable *, uint16_t) -> SfntStatus {
        ++*static_cast<uint32_t *>(t);
        return SFNT_OK;
    });
    if (const SfntStatus rc = allocEntries(out, n, &out->entries))
        return rc;
    // Both walks get the same classCount and component, which keeps the number of appends equal to
    // n. On failure the part filled so far stays in out for the caller to release.
    return LayoutWalkAnchors(classCount, component, out, [](void *t, uint16_t c, const AnchorTable *a, uint16_t) -> SfntStatus {
        auto *l = static_cast<ClassAnchorList *>(t);
        ClassAnchor &e = l->entries[l->count++];
        e.classValue = c;
        return fillAnchorEntry(&e.anchor, a, true);
    });
}

// Serves as the per-entry function of freeWhole: it empties each component's anchor list before
// the array of those lists goes, and leaves the entry itself in place.
void ligEntryFree(GPOSLigArrayEntry *e)
{
    for (uint32_t j = 0; e->components && j < e->componentCount; ++j)
        classAnchorListFree(&e->components[j]);
    zovfree(&e->components);
    e->componentCount = 0;
}

} // namespace

SfntStatus GPOSLigArrayListAlloc(const CoverageTable *ligatureCoverage, uint16_t classCount,
                                 const LigatureArrayTable *ligatures, GPOSLigArrayList **out)
{
    if (!out)
        return SFNT_INVALID;
    if (const SfntStatus rc = newList(out))
        return rc;
    GPOSLigArrayList *list = *out;
    if (!ligatureCoverage || !ligatures || !ligatures->ligatureAttaches)
        return SFNT_OK;
    if (const SfntStatus rc = allocEntries(list, ligatures->LigCount, &list->entries))
        return failWhole(rc, out, GPOSLigArrayListFree);
    for (uint32_t i = 0; i < ligatures->LigCount; ++i) {
        const LigatureAttachTable &attach = ligatures->ligatureAttaches[i];
        GPOSLigArrayEntry &e = list->entries[list->count++];
        e.glyph = LayoutCoverageGlyphAt(ligatureCoverage, i);
        // A ligature whose component records are missing counts as having no components; it keeps
        // its entry and glyph, so entry i still matches coverage index i.
        const uint16_t components = attach.componentRecords ? attach.componentCount : 0;
        SfntStatus rc = SFNT_OK;
        if (components) {
            e.components = layoutArray<ClassAnchorList>(components);
            rc = e.components ? SFNT_OK : SFNT_NO_MEMORY;
            // Set in full before any component is built. The array is zero-filled, so components
            // not reached after a failure are empty lists to ligEntryFree.
            if (!rc)
                e.componentCount = components;
        }
        for (uint16_t j = 0; !rc && j < components; ++j)
            rc = componentAnchors(classCount, &attach.componentRecords[j], &e.components[j]);
        if (rc)
            return failWhole(rc, out, GPOSLigArrayListFree);
    }
    return SFNT_OK;
}

void GPOSLigArrayListFree(GPOSLigArrayList **list) { freeWhole(list, ligEntryFree); }

namespace {

// Room for the rule's records; the record callback appends them to the rule
// made last.
template <class List> SfntStatus appendLookupRecord(void *t, uint16_t sequenceIndex, uint16_t lookupListIndex)
{
    // Relies on the walker reporting a rule before that rule's records: count - 1 is then the rule
    // just appended, and its array has been made by roomForLookups. There is no bounds check, so a
    // rule may not yield more records than the lookup count announced for it.
    auto *l = static_cast<List *>(t);
    LookupRecordList &r = l->entries[l->count - 1].lookups;
    r.records[r.count++] = {sequenceIndex, lookupListIndex};
    return SFNT_OK;
}

// Leaves count at 0 although the array has room for count records; appendLookupRecord raises it
// one record at a time.
SfntStatus roomForLookups(LookupRecordList *out, uint16_t count)
{
    *out = LookupRecordList{};
    if (count == 0)
        return SFNT_OK;
    out->records = layoutArray<SequenceLookupRecord>(count);
    return out->records ? SFNT_OK : SFNT_NO_MEMORY;
}

// Walks the class sets twice, first to count the rules and then to copy them. The list record
// belongs to the caller, and what it held before is overwritten without being freed, so it must be
// new or already released.
SfntStatus contextRuleListAlloc(const ContextFormat2Subtable *subtable, ContextRuleList *out)
{
    if (!out)
        return SFNT_INVALID;
    if (!subtable)
        return SFNT_OK;
    *out = ContextRuleList{};
    uint32_t n = 0;
    LayoutWalkContextClassRules(
        subtable->classSetCount, subtable->classSets, &n,
        [](void *t, uint16_t, uint16_t, const uint16_t *, uint16_t) -> SfntStatus {
            ++*static_cast<uint32_t *>(t);
            return SFNT_OK;
        },
        nullptr);
    SfntStatus rc = allocEntries(out, n, &out->entries);
    if (!rc)
        rc = LayoutWalkContextClassRules(
            subtable->classSetCount, subtable->classSets, out,
            [](void *t, uint16_t glyphCount, uint16_t set, const uint16_t *inputClasses, uint16_t lookupCount) -> SfntStatus {
                auto *l = static_cast<ContextRuleList *>(t);
                ContextRule &e = l->entries[l->count++];
                // glyphCount includes the first glyph, whose class is the set's index and isn't
                // among inputClasses. For set 4, glyphCount 3 and input classes {1, 2} the rule
                // gets {4, 1, 2}.
                const SfntStatus status = copyClasses(&e.classes, glyphCount, inputClasses, set, true);
                return status ? status : roomForLookups(&e.lookups, lookupCount);
            },
            appendLookupRecord<ContextRuleList>);
    // The rule being built when the walk stopped is already counted, so its classes are released
    // along with the finished rules.
    if (rc)
        ContextRuleListFree(out);
    return rc;
}

// Works like contextRuleListAlloc, but the callback receives the whole rule record and makes up to
// four arrays from it.
SfntStatus chainContextRuleListAlloc(const ChainContextFormat2Subtable *subtable, ChainContextRuleList *out)
{
    if (!out)
        return SFNT_INVALID;
    if (!subtable)
        return SFNT_OK;
    *out = ChainContextRuleList{};
    uint32_t n = 0;
    LayoutWalkChainContextClassRules(
        subtable->chainClassSetCount, subtable->chainClassSets, &n,
        [](void *t, const ChainContextClassRule *, uint16_t) -> SfntStatus {
            ++*static_cast<uint32_t *>(t);
            return SFNT_OK;
        },
        nullptr);
    SfntStatus rc = allocEntries(out, n, &out->entries);
    if (!rc)
        rc = LayoutWalkChainContextClassRules(
            subtable->chainClassSetCount, subtable->chainClassSets, out,
            [](void *t, const ChainContextClassRule *r, uint16_t set) -> SfntStatus {
                auto *l = static_cast<ChainContextRuleList *>(t);
                ChainContextRule &e = l->entries[l->count++];
                // Only the input sequence has an implied first class, the set's index. Backtrack
                // and lookahead counts match their stored arrays, so both are copied with leading
                // false and the 0 passed as first is not used.
                SfntStatus status =
                    copyClasses(&e.backtrack, r->backtrackGlyphCount, r->backtrackClasses, 0, false);
                if (!status)
                    status = copyClasses(&e.input, r->inputGlyphCount, r->inputClasses, set, true);
                if (!status)
                    status = copyClasses(&e.lookahead, r->lookaheadGlyphCount, r->lookaheadClasses, 0, false);
                return status ? status : roomForLookups(&e.lookups, r->lookupCount);
            },
            appendLookupRecord<ChainContextRuleList>);
    if (rc)
        ChainContextRuleListFree(out);
    return rc;
}

// out must be zeroed by the caller: if an early list fails, ChainContextFmt3Free still visits the
// later ones, which were never written.
SfntStatus fmt3Alloc(uint16_t backtrackCount, const CoverageTable *backtrack, uint16_t inputCount,
                     const CoverageTable *input, uint16_t lookaheadCount, const CoverageTable *lookahead,
                     uint16_t lookupCount, const SequenceLookupRecord *records, ChainContextFmt3Lists *out)
{
    SfntStatus rc = CoverageIndexListListAlloc(backtrackCount, backtrack, &out->Backtrack);
    if (!rc)
        rc = CoverageIndexListListAlloc(inputCount, input, &out->Input);
    if (!rc)
        rc = CoverageIndexListListAlloc(lookaheadCount, lookahead, &out->Lookahead);
    // Both fields are taken from copy even after a failure, when it is still empty or was left
    // with a null pointer and count 0. The cleanup below therefore finds nothing stray in them.
    LookupRecordList copy{};
    if (!rc)
        rc = copyLookupRecords(&copy, lookupCount, records);
    out->LookupCount = copy.count;
    out->lookupRecords = copy.records;
    if (rc)
        ChainContextFmt3Free(out);
    return rc;
}

} // namespace

// GPOS type 7 and GSUB type 5 use the same class rule record, so the two public functions share
// one builder.
SfntStatus GPOSLut7Fmt2ContextRuleListAlloc(const ContextFormat2Subtable *subtable, ContextRuleList *out)
{
    return contextRuleListAlloc(subtable, out);
}

SfntStatus GSUBLut5Fmt2ContextRuleListAlloc(const ContextFormat2Subtable *subtable, ContextRuleList *out)
{
    return contextRuleListAlloc(subtable, out);
}

// Frees the classes and lookup records of the counted rules, then the array. The ContextRuleList
// itself stays with the caller and reads as empty afterwards.
void ContextRuleListFree(ContextRuleList *list)
{
    if (!list)
        return;
    for (uint32_t i = 0; list->entries && i < list->count; ++i) {
        CoverageIndexListFree(&list->entries[i].classes);
        zovfree(&list->entries[i].lookups.records);
    }
    zovfree(&list->entries);
    list->count = 0;
}

SfntStatus GPOSLut8Fmt2ChainContextRuleListAlloc(const ChainContextFormat2Subtable *subtable, ChainContextRuleList *out)
{
    return chainContextRuleListAlloc(subtable, out);
}

SfntStatus GSUBLut6Fmt2ChainContextRuleListAlloc(const ChainContextFormat2Subtable *subtable, ChainContextRuleList *out)
{
    return chainContextRuleListAlloc(subtable, out);
}

// Each rule owns four arrays, and all of them must go before the entries array that points to
// them. The list record stays the caller's.
void ChainContextRuleListFree(ChainContextRuleList *list)
{
    if (!list)
        return;
    for (uint32_t i = 0; list->entries && i < list->count; ++i) {
        ChainContextRule &e = list->entries[i];
        CoverageIndexListFree(&e.backtrack);
        CoverageIndexListFree(&e.input);
        CoverageIndexListFree(&e.lookahead);
        zovfree(&e.lookups.records);
    }
    zovfree(&list->entries);
    list->count = 0;
}

// Clears out before the test of s, so a null subtable gives empty lists here, while the format 2
// builders leave out as it was.
SfntStatus GPOSLut8Fmt3ChainContextAlloc(const ChainContextPosFormat3Subtable *s, ChainContextFmt3Lists *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = ChainContextFmt3Lists{};
    if (!s)
        return SFNT_OK;
    return fmt3Alloc(s->backtrackGlyphCount, s->backtrackCoverages, s->inputGlyphCount, s->inputCoverages,
                     s->lookaheadGlyphCount, s->lookaheadCoverages, s->posCount, s->posLookupRecords, out);
}

// Takes the same path as the GPOS version; only the record type and the names of its lookup count
// and lookup record fields differ.
SfntStatus GSUBLut6Fmt3ChainContextAlloc(const ChainContextSubstFormat3Subtable *s, ChainContextFmt3Lists *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = ChainContextFmt3Lists{};
    if (!s)
        return SFNT_OK;
    return fmt3Alloc(s->backtrackGlyphCount, s->backtrackCoverages, s->inputGlyphCount, s->inputCoverages,
                     s->lookaheadGlyphCount, s->lookaheadCoverages, s->substCount, s->substLookupRecords, out);
}

// Also the cleanup of fmt3Alloc, so it has to cope with lists that were zeroed but never built.
void ChainContextFmt3Free(ChainContextFmt3Lists *lists)
{
    if (!lists)
        return;
    GlyphClassDefinitionLayoutIndexListListFree(&lists->Backtrack);
    GlyphClassDefinitionLayoutIndexListListFree(&lists->Input);
    GlyphClassDefinitionLayoutIndexListListFree(&lists->Lookahead);
    zovfree(&lists->lookupRecords);
    lists->LookupCount = 0;
}

// count must be the number of elements in the array, since nothing in the array marks its end, and
// each element must be built or zeroed.
void ChainContextFmt3ArrayFree(uint32_t count, ChainContextFmt3Lists **array)
{
    if (!array || !*array)
        return;
    for (uint32_t i = 0; i < count; ++i)
        ChainContextFmt3Free(&(*array)[i]);
    zovfree(array);
}

// sub is passed on without a null test, so the empty list promised for a null model record rests
// on SingleSubstEntryCount and LayoutWalkSingleSubst accepting null.
SfntStatus GSUBLut1GIDSUBListAlloc(const SubTableStruct *sub, GSUBLut1GIDSUBList **out)
{
    if (!out)
        return SFNT_INVALID;
    if (const SfntStatus rc = newList(out))
        return rc;
    GSUBLut1GIDSUBList *list = *out;
    if (const SfntStatus rc = allocEntries(list, SingleSubstEntryCount(sub), &list->entries))
        return failWhole(rc, out, GSUBLut1GIDSUBListFree);
    LayoutWalkSingleSubst(sub, list, [](void *t, uint16_t glyph, uint16_t substitute) {
        auto *l = static_cast<GSUBLut1GIDSUBList *>(t);
        l->entries[l->count++] = {glyph, substitute};
    });
    return SFNT_OK;
}

void GSUBLut1GIDSUBListFree(GSUBLut1GIDSUBList **list) { freeWhole(list, nullptr); }

SfntStatus GSUBLut4LigatureListAlloc(const LigatureSubstSubtable *subtable, GSUBLut4LigatureList **out)
{
    if (!out)
        return SFNT_INVALID;
    if (const SfntStatus rc = newList(out))
        return rc;
    GSUBLut4LigatureList *list = *out;
    SfntStatus rc = allocEntries(list, LigatureEntryCount(subtable), &list->entries);
    if (!rc)
        rc = LayoutWalkLigatures(subtable, list,
                                 [](void *t, uint16_t ligature, uint16_t first, uint16_t further,
                                    const uint16_t *components) -> SfntStatus {
                                     auto *l = static_cast<GSUBLut4LigatureList *>(t);
                                     GSUBLut4Ligature &e = l->entries[l->count++];
                                     e.LigGlyph = ligature;
                                     // c is only a carrier for copyClasses; its array passes to
                                     // the entry, which frees it later. With first 10, further 2
                                     // and components {11, 12} the entry gets {10, 11, 12} and
                                     // CompCount 3. If the allocation fails, the entry gets a null
                                     // pointer and CompCount 0.
                                     CoverageIndexList c{};
                                     const SfntStatus status =
                                         copyClasses(&c, uint16_t(further + 1), components, first, true);
                                     e.CompCount = c.count;
                                     e.components = c.glyphs;
                                     return status;
                                 });
    return failWhole(rc, out, GSUBLut4LigatureListFree);
}

void GSUBLut4LigatureListFree(GSUBLut4LigatureList **list)
{
    freeWhole(list, [](GSUBLut4Ligature *e) { zovfree(&e->components); });
}
