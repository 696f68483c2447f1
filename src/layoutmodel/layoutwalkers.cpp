/*
 * Steps through decoded GSUB and GPOS records and hands their elements, one at a time, to a
 * callback together with the caller's opaque target. The entry counters apply the same null checks
 * as the walks, so a list sized by a counter has room for what its walk reports. Entries stored by
 * coverage index get their glyph back through LayoutCoverageGlyphAt. Callbacks that return a
 * status can end a walk early, while those returning void cannot. The accessors at the end lend
 * finished lists to the dynamic-array code and take the count and data pointer back on a write.
 */
#include "layoutwalkers.h"

#include "dynarray.h"
#include "layoutcoverage.h"
#include "layoutflatlists.h"
#include "sidtable.h"

namespace {

// The fields of a value record in the order of its value format's bits.
constexpr int16_t ValueRecord::*kValueFields[] = {
    &ValueRecord::xPlacement, &ValueRecord::yPlacement, &ValueRecord::xAdvance,   &ValueRecord::yAdvance,
    &ValueRecord::xPlaDevice, &ValueRecord::yPlaDevice, &ValueRecord::xAdvDevice, &ValueRecord::yAdvDevice};
constexpr int kValueFieldBits = int(sizeof(kValueFields) / sizeof(kValueFields[0]));

} // namespace

// Asks for the count first, so that an index outside never reaches GetSingleCoverageValue. A null
// coverage has count 0 and therefore gives 65535 for every index.
uint16_t LayoutCoverageGlyphAt(const CoverageTable *coverage, uint32_t index)
{
    int32_t count = 0;
    if (coverage)
        GetNumberOfCoverageValues(coverage, &count);
    // The comparison is done in 64 bits: an index above the int32_t range stays large instead of
    // turning negative, and a negative count rejects every index.
    if (int64_t(index) >= count)
        return 0xFFFF;
    int32_t glyph = -1;
    GetSingleCoverageValue(coverage, int32_t(index), &glyph);
    return glyph < 0 ? 0xFFFF : uint16_t(glyph);
}

namespace {

// A negative count is taken as 0, since converted to unsigned it would make the loops built on it
// run almost without end.
uint32_t coverageCount(const CoverageTable *coverage)
{
    int32_t count = 0;
    if (coverage)
        GetNumberOfCoverageValues(coverage, &count);
    return count > 0 ? uint32_t(count) : 0;
}

// Formats 1 and 2 share one record type, so a single cast serves both; any other format gives
// null, which callers treat as having no entries.
const SinglePosSubtable *singlePos(const SubTableStruct *sub)
{
    return sub && (sub->SubstFormat == 1 || sub->SubstFormat == 2) ? static_cast<const SinglePosSubtable *>(sub->subtable)
                                                                   : nullptr;
}

} // namespace

// Fields whose bit is clear end up 0, because the record is reset first. With valueFormat 0x0005,
// packed[0] goes to xPlacement and packed[1] to xAdvance. The array needs one word for each set
// bit among the low eight.
void ValueRecordUnpack(ValueRecord *record, uint16_t valueFormat, const int16_t *packed)
{
    if (!record || !packed)
        return;
    *record = ValueRecord{};
    int at = 0;
    for (int bit = 0; bit < kValueFieldBits; ++bit)
        if (valueFormat & (1u << bit))
            record->*kValueFields[bit] = packed[at++];
}

// The inverse of ValueRecordUnpack, using the same field table so that both agree on the order.
// Fields whose bit is clear are dropped, and packed must have room for one word per set bit among
// the low eight.
void ValueRecordPack(int16_t *packed, uint16_t valueFormat, const ValueRecord *record)
{
    if (!record || !packed)
        return;
    int at = 0;
    for (int bit = 0; bit < kValueFieldBits; ++bit)
        if (valueFormat & (1u << bit))
            packed[at++] = record->*kValueFields[bit];
}

void LayoutWalkCoverage(const CoverageTable *coverage, void *target, LayoutGlyphCallback callback)
{
    if (!coverage || !coverage->format || !callback)
        return;
    if (coverage->coverageFormat == 1) {
        const auto *f = static_cast<const CoverageFormat1 *>(coverage->format);
        for (uint32_t i = 0; f->glyphArray && i < f->glyphCount; ++i)
            callback(target, f->glyphArray[i]);
    } else if (coverage->coverageFormat == 2) {
        const auto *f = static_cast<const CoverageFormat2 *>(coverage->format);
        // A range whose start lies above its end reports nothing, and glyphs in overlapping ranges
        // are reported once for each range.
        for (uint32_t i = 0; f->rangeRecords && i < f->rangeCount; ++i)
            // 32-bit glyph so that a range ending at 65535 ends.
            for (uint32_t g = f->rangeRecords[i].startGlyphId; g <= f->rangeRecords[i].endGlyphId; ++g)
                callback(target, uint16_t(g));
    }
}

// Only glyphs that the definition lists are reported. A glyph in no range and outside the format 1
// array is left out even when lowest is 0, so a caller that wants the unlisted glyphs has to find
// them itself.
void LayoutWalkClassDef(const ClassDefTable *classDef, uint16_t format, uint16_t lowest, uint16_t highest,
                        void *target, LayoutGlyphClassCallback callback)
{
    if (!classDef || !callback || classDef->format != format)
        return;
    auto report = [&](uint32_t glyph, uint16_t value) {
        if (value >= lowest && value <= highest)
            callback(target, uint16_t(glyph), value);
    };
    if (format == 1) {
        const auto *f = static_cast<const ClassDefFormat1 *>(classDef);
        // The sum is checked so that glyph ids do not wrap: a start of 65534 with four values
        // reports 65534 and 65535 and then stops.
        for (uint32_t i = 0; f->classValueArray && i < f->glyphCount && f->startGlyphId + i <= 0xFFFF; ++i)
            report(f->startGlyphId + i, f->classValueArray[i]);
    } else if (format == 2) {
        const auto *f = static_cast<const ClassDefFormat2 *>(classDef);
        for (uint32_t i = 0; f->classRangeRecords && i < f->classRangeCount; ++i) {
            const ClassRangeRecord &r = f->classRangeRecords[i];
            // The 32-bit counter lets a range ending at 65535 finish; a 16-bit one would wrap to 0
            // and never exceed the end.
            for (uint32_t g = r.startGlyphId; g <= r.endGlyphId; ++g)
                report(g, r.classValue);
        }
    }
}

// Both ends of the size range count, so sizes 12 to 15 give 4. An end below the start gives 0,
// which also keeps LayoutWalkDeviceDeltas away from the delta words.
uint32_t DeviceTableSizeCount(const DeviceTable *device)
{
    if (!device || !device->deltaValues || device->endSize < device->startSize)
        return 0;
    return uint32_t(device->endSize - device->startSize) + 1;
}

SfntStatus LayoutWalkDeviceDeltas(const DeviceTable *device, void *target, LayoutDeltaCallback callback)
{
    const uint32_t sizes = DeviceTableSizeCount(device);
    if (sizes == 0)
        return SFNT_OK;
    // Checked before the shift below uses the format, and also when callback is null, so a call
    // without a callback still validates the table.
    if (device->deltaFormat < 1 || device->deltaFormat > 3)
        return SFNT_INVALID;
    // Formats 1, 2 and 3 pack fields of 2, 4 and 8 bits, which makes 8, 4 or 2 deltas to a word.
    const int bits = 1 << device->deltaFormat;
    const int perWord = 16 / bits;
    for (uint32_t i = 0; callback && i < sizes; ++i) {
        const uint16_t word = device->deltaValues[i / perWord];
        // The first size sits in the highest bits of a word. In format 2, entry 5 is the second
        // field of word 1, so the shift is 16 - 4 * 2 = 8; a word of 0x1F20 then gives raw 15,
        // which becomes 15 - 16 = -1.
        const int shift = 16 - bits * int(i % perWord + 1);
        const int raw = (word >> shift) & ((1 << bits) - 1);
        // The top bit of the field is its sign.
        const int value = raw >= (1 << (bits - 1)) ? raw - (1 << bits) : raw;
        callback(target, uint16_t(device->startSize + i), int8_t(value));
    }
    return SFNT_OK;
}

// Format 1 keeps one value for all covered glyphs, so its entries are counted from the coverage;
// format 2 has a value per glyph and carries its own count.
uint32_t SinglePosEntryCount(const SubTableStruct *sub)
{
    const SinglePosSubtable *s = singlePos(sub);
    if (!s)
        return 0;
    return sub->SubstFormat == 1 ? coverageCount(s->coverage) : s->valueCount;
}

SfntStatus LayoutWalkSinglePos(const SubTableStruct *sub, void *target, LayoutValueCallback callback)
{
    const SinglePosSubtable *s = singlePos(sub);
    if (!s || !callback)
        return SFNT_OK;
    const uint32_t n = SinglePosEntryCount(sub);
    for (uint32_t i = 0; i < n; ++i) {
        // Format 1 hands out record 0 for every glyph. Without records the callback still runs for
        // each glyph, with a null packed pointer it must be ready for.
        const int16_t *packed = s->valueRecords ? s->valueRecords[sub->SubstFormat == 1 ? 0 : i] : nullptr;
        // In format 2 the count comes from the values, so entries beyond the end of the coverage
        // arrive with glyph 65535.
        callback(target, LayoutCoverageGlyphAt(s->coverage, i), s->valueFormat, packed);
    }
    return SFNT_OK;
}

// Must stay in step with LayoutWalkPairPos: sets without records add nothing in either, and a null
// class row still counts in both.
uint32_t PairPosEntryCount(const void *subtable, uint16_t format)
{
    if (!subtable)
        return 0;
    if (format == 1) {
        const auto *f = static_cast<const PairPosFormat1Subtable *>(subtable);
        uint32_t n = 0;
        for (uint32_t i = 0; f->pairSets && i < f->pairSetCount; ++i)
            n += f->pairSets[i].pairValueRecords ? f->pairSets[i].pairValueCount : 0;
        return n;
    }
    if (format == 2) {
        const auto *f = static_cast<const PairPosFormat2Subtable *>(subtable);
        // The cast keeps the product in unsigned 32 bits; 65535 by 65535 is 4294836225, more than
        // a signed int holds.
        return f->class1Records ? uint32_t(f->class1Count) * f->class2Count : 0;
    }
    return 0;
}

SfntStatus LayoutWalkPairPos(const void *subtable, uint16_t format, void *target, LayoutPairCallback callback)
{
    if (!subtable || !callback)
        return SFNT_OK;
    if (format == 1) {
        const auto *f = static_cast<const PairPosFormat1Subtable *>(subtable);
        for (uint32_t i = 0; f->pairSets && i < f->pairSetCount; ++i) {
            const PairSetTable &set = f->pairSets[i];
            // Pair sets run parallel to the coverage: set i holds the pairs whose first glyph has
            // coverage index i.
            const uint16_t first = LayoutCoverageGlyphAt(f->coverage, i);
            for (uint32_t j = 0; set.pairValueRecords && j < set.pairValueCount; ++j) {
                const PairValueRecord &r = set.pairValueRecords[j];
                callback(target, first, f->valueFormat1, r.value1 ? r.value1->values : nullptr, r.secondGlyph,
                         f->valueFormat2, r.value2 ? r.value2->values : nullptr);
            }
        }
    } else if (format == 2) {
        const auto *f = static_cast<const PairPosFormat2Subtable *>(subtable);
        for (uint32_t c1 = 0; f->class1Records && c1 < f->class1Count; ++c1)
            for (uint32_t c2 = 0; c2 < f->class2Count; ++c2) {
                // A missing row is reported with null values rather than skipped, so the number of
                // calls still equals class1Count times class2Count.
                const Class2Record *r = f->class1Records[c1] ? &f->class1Records[c1][c2] : nullptr;
                // In format 2 the first and second arguments are class numbers, not glyph ids, so
                // the callback has to know which format it is being fed.
                callback(target, uint16_t(c1), f->valueFormat1, r ? r->value1 : nullptr, uint16_t(c2),
                         f->valueFormat2, r ? r->value2 : nullptr);
            }
    }
    return SFNT_OK;
}

// Offsets and anchors are parallel arrays indexed by class, and both need classCount entries. The
// offset only tells whether the class has an anchor; the data comes from the decoded AnchorTable.
SfntStatus LayoutWalkAnchors(uint16_t classCount, const ComponentRecord *component, void *target,
                             LayoutAnchorCallback callback)
{
    if (!component || !component->ligatureAnchorOffsets || !component->ligatureAnchors || !callback)
        return SFNT_OK;
    for (uint16_t c = 0; c < classCount; ++c) {
        if (!component->ligatureAnchorOffsets[c])
            continue;
        const AnchorTable &a = component->ligatureAnchors[c];
        const SfntStatus rc = callback(target, c, &a, a.anchorFormat == 2 ? a.anchorPoint : 0xFFFF);
        if (rc)
            return rc;
    }
    return SFNT_OK;
}

uint32_t SingleSubstEntryCount(const SubTableStruct *sub)
{
    if (!sub || !sub->subtable)
        return 0;
    // Format 1 stores no glyph list, so its entries are the covered glyphs.
    if (sub->SubstFormat == 1)
        return coverageCount(&static_cast<const SingleSubstFormat1Subtable *>(sub->subtable)->coverage);
    if (sub->SubstFormat == 2) {
        const auto *f = static_cast<const SingleSubstFormat2Subtable *>(sub->subtable);
        return f->substituteGlyphIds ? f->glyphCount : 0;
    }
    return 0;
}

SfntStatus LayoutWalkSingleSubst(const SubTableStruct *sub, void *target, LayoutSubstCallback callback)
{
    if (!callback)
        return SFNT_OK;
    // The count is 0 when sub or its subtable is null, which keeps the loops below from touching
    // the cast pointer.
    const uint32_t n = SingleSubstEntryCount(sub);
    if (sub && sub->SubstFormat == 1) {
        const auto *f = static_cast<const SingleSubstFormat1Subtable *>(sub->subtable);
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t glyph = LayoutCoverageGlyphAt(&f->coverage, i);
            // The sum is cut to 16 bits, so it wraps modulo 65536: glyph 10 with a delta of -3, or
            // 65533 as an unsigned word, gives 7.
            callback(target, glyph, uint16_t(glyph + f->deltaGlyphId));
        }
    } else if (sub && sub->SubstFormat == 2) {
        const auto *f = static_cast<const SingleSubstFormat2Subtable *>(sub->subtable);
        for (uint32_t i = 0; i < n; ++i)
            callback(target, LayoutCoverageGlyphAt(&f->coverage, i), f->substituteGlyphIds[i]);
    }
    return SFNT_OK;
}

// Skips sets without a ligature array just as LayoutWalkLigatures does, so the total matches a
// walk that runs to its end.
uint32_t LigatureEntryCount(const LigatureSubstSubtable *subtable)
{
    uint32_t n = 0;
    for (uint32_t i = 0; subtable && subtable->ligatureSets && i < subtable->ligatureSetCount; ++i)
        n += subtable->ligatureSets[i].ligatures ? subtable->ligatureSets[i].ligatureCount : 0;
    return n;
}

SfntStatus LayoutWalkLigatures(const LigatureSubstSubtable *subtable, void *target, LayoutLigatureCallback callback)
{
    if (!subtable || !subtable->ligatureSets || !callback)
        return SFNT_OK;
    for (uint32_t i = 0; i < subtable->ligatureSetCount; ++i) {
        const LigatureSetTable &set = subtable->ligatureSets[i];
        const uint16_t first = LayoutCoverageGlyphAt(subtable->coverage, i);
        for (uint32_t j = 0; set.ligatures && j < set.ligatureCount; ++j) {
            const LigatureTable &lig = set.ligatures[j];
            // componentCount includes the first glyph, which comes from the coverage: a count of 3
            // leaves 2 further components. A count of 0 is kept at 0, as subtracting would wrap to
            // 65535.
            const uint16_t further = lig.componentCount ? uint16_t(lig.componentCount - 1) : 0;
            // The further count is also reported as 0 when the component array is null, so a
            // callback that trusts the count never reads through a null pointer.
            const SfntStatus rc =
                callback(target, lig.ligatureGlyph, first, lig.componentGlyphIds ? further : 0, lig.componentGlyphIds);
            if (rc)
                return rc;
        }
    }
    return SFNT_OK;
}

namespace {

// The first non-zero status from the callback ends the walk and is returned; a null callback or
// record array counts as success.
SfntStatus walkLookupRecords(uint16_t count, const SequenceLookupRecord *records, void *target,
                             LayoutLookupRecordCallback callback)
{
    for (uint32_t k = 0; callback && records && k < count; ++k) {
        const SfntStatus rc = callback(target, records[k].sequenceIndex, records[k].lookupListIndex);
        if (rc)
            return rc;
    }
    return SFNT_OK;
}

// Both context walks: the rule callback first, the rule's records only when
// it gave 0.
template <class Set, class Rule>
SfntStatus walkClassRules(uint16_t setCount, const Set *sets, void *target, Rule rule,
                          LayoutLookupRecordCallback recordCallback)
{
    for (uint32_t i = 0; sets && i < setCount; ++i)
        for (uint32_t j = 0; sets[i].rules && j < sets[i].ruleCount; ++j) {
            const auto &r = sets[i].rules[j];
            SfntStatus rc = rule(r, uint16_t(i));
            // A rule whose callback fails gets no records reported, and the status also ends the
            // walk over the remaining rules and sets.
            if (!rc)
                rc = walkLookupRecords(r.lookupCount, r.lookupRecords, target, recordCallback);
            if (rc)
                return rc;
        }
    return SFNT_OK;
}

} // namespace

SfntStatus LayoutWalkContextClassRules(uint16_t setCount, const ContextClassSet *sets, void *target,
                                       LayoutClassRuleCallback ruleCallback,
                                       LayoutLookupRecordCallback recordCallback)
{
    if (!ruleCallback && !recordCallback)
        return SFNT_OK;
    return walkClassRules(
        setCount, sets, target,
        [&](const ContextClassRule &r, uint16_t set) -> SfntStatus {
            // Without a rule callback the rule counts as accepted, so its lookup records are still
            // walked.
            return ruleCallback ? ruleCallback(target, r.glyphCount, set, r.inputClasses, r.lookupCount) : SFNT_OK;
        },
        recordCallback);
}

SfntStatus LayoutWalkChainContextClassRules(uint16_t setCount, const ChainContextClassSet *sets, void *target,
                                            LayoutChainClassRuleCallback ruleCallback,
                                            LayoutLookupRecordCallback recordCallback)
{
    if (!ruleCallback && !recordCallback)
        return SFNT_OK;
    return walkClassRules(
        setCount, sets, target,
        [&](const ChainContextClassRule &r, uint16_t set) -> SfntStatus {
            return ruleCallback ? ruleCallback(target, &r, set) : SFNT_OK;
        },
        recordCallback);
}

namespace {

// Equal ids are settled before any name lookup. With a compare context the order follows the
// names, otherwise the numbers. The context is cast unchecked, so whoever sorts these entries must
// set it to a SidTable or leave it null.
int comparePairEntries(const void *a, const void *b)
{
    const auto *x = static_cast<const GPOSLut2Pair *>(a);
    const auto *y = static_cast<const GPOSLut2Pair *>(b);
    if (x->first == y->first && x->second == y->second)
        return 0;
    if (const auto *names = static_cast<const SidTable *>(dynArrayCompareContext())) {
        const int byFirst = SidTableCompare(names, x->first, y->first);
        return byFirst ? byFirst : SidTableCompare(names, x->second, y->second);
    }
    if (x->first != y->first)
        return x->first < y->first ? -1 : 1;
    return x->second < y->second ? -1 : 1;
}

// Accessor for the glyph array of one CoverageIndexList, used as the child of layoutArray8Enum. A
// write stores the array's data pointer in the list without copying the glyphs.
dynArray *glyphArrayAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *l = static_cast<CoverageIndexList *>(owner);
    if (!l || index != 0 || !d)
        return nullptr;
    if (mode & DYNARRAY_WRITE) {
        // The list keeps a 16-bit count: 65536 glyphs would be stored as 0, so such a write is
        // refused before either field changes.
        if (d->count > 0xFFFF)
            return nullptr;
        l->count = uint16_t(d->count);
        l->glyphs = static_cast<uint16_t *>(d->data);
        return d;
    }
    // Reading for a load starts with count 0, so that loaded entries do not follow the old ones;
    // any other read exposes the current count.
    return dynArrayInit(mode == DYNARRAY_READ_FOR_LOAD ? 0 : l->count, l->glyphs, sizeof(uint16_t), nullptr,
                        nullptr, nullptr, d);
}

} // namespace

// Passes comparePairEntries along, so sorting or searching through this array uses the pair order.
// A write replaces count and pointer together, which keeps the two consistent.
dynArray *layoutArray36Enum(void *owner, int index, dynArray *d, int mode)
{
    auto *l = static_cast<GPOSLut2PairList *>(owner);
    if (!l || index != 0 || !d)
        return nullptr;
    if (mode & DYNARRAY_WRITE) {
        l->count = d->count;
        l->entries = static_cast<GPOSLut2Pair *>(d->data);
        return d;
    }
    return dynArrayInit(mode == DYNARRAY_READ_FOR_LOAD ? 0 : l->count, l->entries, sizeof(GPOSLut2Pair), nullptr,
                        comparePairEntries, nullptr, d);
}

// Hands glyphArrayAccess to the array as its child accessor, through which the glyphs of each list
// are reached. No comparison is given, so the lists have no order of their own here.
dynArray *layoutArray8Enum(void *owner, int index, dynArray *d, int mode)
{
    auto *l = static_cast<CoverageIndexListList *>(owner);
    if (!l || index != 0 || !d)
        return nullptr;
    if (mode & DYNARRAY_WRITE) {
        l->count = d->count;
        l->lists = static_cast<CoverageIndexList *>(d->data);
        return d;
    }
    return dynArrayInit(mode == DYNARRAY_READ_FOR_LOAD ? 0 : l->count, l->lists, sizeof(CoverageIndexList),
                        glyphArrayAccess, nullptr, nullptr, d);
}
