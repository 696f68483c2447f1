/*
 * Collects kerning pairs into three parallel arrays, from the pair adjustment subtables of GPOS or
 * from a 'kern' table. Class pairs go one by one through kern_list_add, which looks each up in a
 * hash index and keeps the first value; pair sets and 'kern' pairs are counted, given room in one
 * step and appended without a lookup. The index may therefore lag behind the arrays: indexed says
 * how far it reaches, and the next kern_list_add catches up before it searches. A list has to pass
 * kern_list_init or kern_list_alloc before other calls use it.
 */
#include "metricskern.h"

#include "layoutcoverage.h"
#include "layoutdecode.h"
#include "layoutrelease.h"
#include "metricsclasses.h"
#include "sfnthead.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The duplicate search: one small hash table per first glyph (by its low 16
// bits), so that the pairs of one first glyph, which come together, probe a
// table that stays in the cache. A slot holds second << 32 | (pair index +
// 1); 0 is empty. A match of the second is confirmed against the first of
// the pair it names, as first glyphs outside 16 bits share tables.
struct KerningPairBucket {
    // Null until the bucket gets its first pair, then a power of two of slots, at least 16.
    uint64_t *slots;
    // Slot count less one; as the count is a power of two, & mask wraps a probe round to slot 0.
    uint32_t mask;
    // Slots taken. Pairs are not removed singly, only a whole index is cleared, so probing needs
    // no mark for deleted slots.
    uint32_t used;
};

// All-zero bytes are the valid empty state, so calloc is enough to make one. With 8-byte pointers
// it takes 1 MB, hence the heap and not the stack.
struct KerningPairIndex {
    KerningPairBucket buckets[65536];
};

namespace {

// The product wraps at 32 bits and spreads neighbouring glyph ids. The first glyph plays no part,
// so a table can be rehashed from its slots alone.
uint32_t slotOf(uint32_t second, uint32_t mask) { return (second * 0x9E3779B1u >> 7) & mask; }

// Empties the buckets but keeps the index block, so that indexUpdate can refill it.
void clearIndex(KerningPairIndex *index)
{
    for (KerningPairBucket &b : index->buckets) {
        free(b.slots);
        b = KerningPairBucket{};
    }
}

// Room in the bucket for one more pair; false when memory is short.
bool bucketRoom(KerningPairBucket &b)
{
    // A table stays at most half full: of 16 slots the eighth pair may still take one (8 * 2 =
    // 16), the ninth (18) doubles the table to 32. The empty half is what ends the loop in
    // probe(), which stops only at a match or an empty slot.
    if (b.slots && uint64_t(b.used + 1) * 2 <= uint64_t(b.mask) + 1)
        return true;
    const uint32_t size = b.slots ? (b.mask + 1) * 2 : 16;
    // The new table is filled before the old one is freed, so a failed allocation leaves the
    // bucket as it was.
    auto *slots = static_cast<uint64_t *>(calloc(size, sizeof(uint64_t)));
    if (!slots)
        return false;
    // The entries already differ from one another, so each takes the first empty slot from its new
    // home without a comparison.
    for (uint32_t k = 0; b.slots && k <= b.mask; ++k)
        if (const uint64_t v = b.slots[k])
            for (uint32_t s = slotOf(uint32_t(v >> 32), size - 1);; s = (s + 1) & (size - 1))
                if (!slots[s]) {
                    slots[s] = v;
                    break;
                }
    free(b.slots);
    b.slots = slots;
    b.mask = size - 1;
    return true;
}

// The slot of (first, second) in its bucket, which has room: the slot that
// names the pair (*found set to its index), else the empty slot where it
// belongs (*found -1).
uint64_t *probe(KerningPairList *l, KerningPairBucket &b, int first, int second, int *found)
{
    // The returned pointer holds only until the bucket grows, so bucketRoom has to run before the
    // probe and not between the probe and the write.
    for (uint32_t s = slotOf(uint32_t(second), b.mask);; s = (s + 1) & b.mask) {
        const uint64_t v = b.slots[s];
        if (!v) {
            *found = -1;
            return &b.slots[s];
        }
        // First glyphs 5 and 0x10005 both land in bucket 5, so an equal second is not enough. The
        // low half less 1 is the pair's place in the arrays.
        if (uint32_t(v >> 32) == uint32_t(second) && l->first[uint32_t(v) - 1] == first) {
            *found = int(uint32_t(v) - 1);
            return &b.slots[s];
        }
    }
}

// Pair i into the index unless an equal pair is there already (the first
// of equal pairs stays the one found); false when memory is short.
bool insertPair(KerningPairList *l, int i)
{
    KerningPairBucket &b = l->index->buckets[uint32_t(l->first[i]) & 0xFFFF];
    if (!bucketRoom(b))
        return false;
    int found = 0;
    uint64_t *slot = probe(l, b, l->first[i], l->second[i], &found);
    if (found < 0) {
        *slot = uint64_t(uint32_t(l->second[i])) << 32 | (uint32_t(i) + 1);
        ++b.used;
    }
    // An equal pair counts as success too, so that indexUpdate moves past it.
    return true;
}

// The index brought up to the list's count (cleared first when a caller
// shortened the list); false when memory is short.
bool indexUpdate(KerningPairList *l)
{
    // Created at the first search; a list that is only filled in bulk does without it.
    if (!l->index) {
        l->index = static_cast<KerningPairIndex *>(calloc(1, sizeof(KerningPairIndex)));
        if (!l->index)
            return false;
        l->indexed = 0;
    }
    // The slots hold pair numbers, some of which would now point past count, so the whole index is
    // rebuilt from pair 0.
    if (l->indexed > l->count) {
        clearIndex(l->index);
        l->indexed = 0;
    }
    // indexed moves on only after a pair is in, so a call that ran out of memory resumes at the
    // same pair next time.
    for (; l->indexed < l->count; ++l->indexed)
        if (!insertPair(l, l->indexed))
            return false;
    return true;
}

// Room for more pairs, growing geometrically; false when the limit would be
// passed or memory is short (the arrays stay as they were, still valid).
bool reserve(KerningPairList *l, int more)
{
    // Summed in 64 bits, as count plus more could pass the int range before the limit is tested.
    const int64_t need = int64_t(l->count) + more;
    if (more < 0 || need > kKerningPairLimit)
        return false;
    // The null tests catch a list fresh from kern_list_init, whose capacity 0 would satisfy a need
    // of 0.
    if (need <= l->capacity && l->first && l->second && l->value)
        return true;
    // One more pair on a full 16 gives 32; an empty list that needs 100 gets 100 rather than 16.
    int64_t cap = l->capacity > 8 ? int64_t(l->capacity) * 2 : 16;
    if (cap < need)
        cap = need;
    // need has passed the limit test above, so the cap cannot fall below it.
    if (cap > kKerningPairLimit)
        cap = kKerningPairLimit;
    int32_t **arrays[3] = {&l->first, &l->second, &l->value};
    // Each grown pointer is stored at once, as realloc has given up the old block. capacity
    // follows only when all three have grown, so after a failure in between it still names a size
    // that each array has.
    for (int32_t **a : arrays) {
        auto *grown = static_cast<int32_t *>(realloc(*a, size_t(cap) * sizeof(int32_t)));
        if (!grown)
            return false;
        *a = grown;
    }
    l->capacity = int(cap);
    return true;
}

// Makes no bounds test: the caller has to provide the room first. The index is not told, so the
// pair is unknown to the duplicate search until indexUpdate reaches it.
void append(KerningPairList *l, int first, int second, int value)
{
    l->first[l->count] = first;
    l->second[l->count] = second;
    l->value[l->count] = value;
    ++l->count;
}

// Gives an empty string instead of null, as the result goes to a %s. names must have an entry for
// each glyph id passed, since its length is not known here.
const char *nameOf(const char *const *names, int glyph)
{
    return names && glyph >= 0 && names[glyph] ? names[glyph] : "";
}

// Format 1: the x-advance of each pair value record, appended without the
// duplicate test. A pair set past the end of the coverage has no first glyph
// and gives no pairs.
int readPairSets(const PairPosFormat1Subtable *s, KerningPairList *list)
{
    if (!(s->valueFormat1 & 0x0004) || !s->pairSets)
        return 0;
    // A record holds only the fields of its format, in bit order, so the x-advance comes after the
    // placements present: format 4 gives index 0, format 5 index 1, format 7 index 2.
    const int at = (s->valueFormat1 & 1) + ((s->valueFormat1 >> 1) & 1);
    int32_t covered = 0;
    GetNumberOfCoverageValues(s->coverage, &covered);
    const uint32_t sets = uint32_t(s->pairSetCount) < uint32_t(covered) ? s->pairSetCount : uint32_t(covered);
    // The first pass uses the same record tests as the second, so one reserve() covers all
    // appends. It can count too many, as a set without a first glyph is dropped only in the
    // second.
    int64_t usable = 0;
    for (uint32_t j = 0; j < sets; ++j)
        for (uint32_t k = 0; s->pairSets[j].pairValueRecords && k < s->pairSets[j].pairValueCount; ++k) {
            const PairValueRecord &r = s->pairSets[j].pairValueRecords[k];
            usable += r.value1 && r.value1->values;
        }
    if (usable > kKerningPairLimit || !reserve(list, int(usable)))
        return 1;
    for (uint32_t j = 0; j < sets; ++j) {
        // Stays -1 if the coverage gives no glyph, and the loop condition then skips the set.
        int32_t first = -1;
        GetSingleCoverageValue(s->coverage, int32_t(j), &first);
        for (uint32_t k = 0; first >= 0 && s->pairSets[j].pairValueRecords && k < s->pairSets[j].pairValueCount;
             ++k) {
            // An x-advance of 0 is kept here, whereas readClassPairs leaves zero values out.
            const PairValueRecord &r = s->pairSets[j].pairValueRecords[k];
            if (r.value1 && r.value1->values)
                append(list, first, r.secondGlyph, r.value1->values[at]);
        }
    }
    return 0;
}

// The glyphs of a class: -1 the covered class-0 glyphs, 0 all class-0 glyphs.
const uint16_t *classGlyphs(const ExpandedClassDefinition *e, int32_t cls, int32_t *count)
{
    *count = ClassMemberCount(e, cls);
    if (!*count)
        return nullptr;
    // The pointer leads into e and ends with it, so e may be freed only after the last use of the
    // glyphs.
    return cls == -1 ? e->covered : cls == 0 ? e->zero : e->members + e->classStart[cls];
}

// Format 2: every first glyph of class1 against every second glyph of
// class2 for each pair of classes with a non-zero x-advance.
int readClassPairs(const PairPosFormat2Subtable *s, uint32_t numGlyphs, KerningPairList *list,
                   const char *const *names)
{
    // Just the lone x-advance is handled, which is why v[0] below is that advance. The 0 returned
    // lets the caller go on with the next subtable.
    if (s->valueFormat1 != 4 || s->valueFormat2 != 0) {
        printf("A combination of ValueFormat1 == 4 and ValueFormat2 == 0 was expected - found %d/%d. Subtable "
               "skipped. \n",
               s->valueFormat1, s->valueFormat2);
        return 0;
    }
    ExpandedClassDefinition *one = ExpandClassDefinitionTable(s->classDef1Format, s->classDef1, numGlyphs);
    ExpandedClassDefinition *two = ExpandClassDefinitionTable(s->classDef2Format, s->classDef2, numGlyphs);
    int result = 0;
    if (one && two && RestrictClassZeroToCoverage(one, s->coverage) == 0 && s->class1Records) {
        for (uint32_t c1 = 0; c1 < s->class1Count && !result; ++c1) {
            if (!s->class1Records[c1])
                continue;
            int32_t firstCount = 0;
            // As a first glyph, class 0 means the covered glyphs outside the other classes, hence
            // -1; as a second glyph, below, it means all glyphs outside them, hence plain 0.
            const uint16_t *firsts = classGlyphs(one, c1 ? int32_t(c1) : -1, &firstCount);
            for (uint32_t c2 = 0; c2 < s->class2Count && !result; ++c2) {
                const int16_t *v = s->class1Records[c1][c2].value1;
                if (ValueRecordIsZero(4, v))
                    continue;
                int32_t secondCount = 0;
                const uint16_t *seconds = classGlyphs(two, int32_t(c2), &secondCount);
                // 3 first and 4 second glyphs make 12 calls. A non-zero result ends all four loops
                // and still reaches the two frees below.
                for (int32_t a = 0; a < firstCount && !result; ++a)
                    for (int32_t b = 0; b < secondCount && !result; ++b)
                        result = kern_list_add(list, firsts[a], seconds[b], v[0], names);
            }
        }
    }
    FreeExpandedClassDefinition(&one);
    FreeExpandedClassDefinition(&two);
    return result;
}

} // namespace

void kern_list_init(KerningPairList *list)
{
    if (list)
        memset(list, 0, sizeof *list);
}

int kern_list_alloc(KerningPairList *list, int n)
{
    if (!list)
        return 1;
    // Arrays the list already had are forgotten here, not released; such a list goes through
    // kern_list_free first, as get_kern_values_from_kern does.
    kern_list_init(list);
    if (n < 0 || n > kKerningPairLimit)
        return 2;
    // n is at most 1 << 24, so n * 4 stays within int.
    list->first = static_cast<int32_t *>(zovmalloc(n * 4));
    list->second = static_cast<int32_t *>(zovmalloc(n * 4));
    list->value = static_cast<int32_t *>(zovmalloc(n * 4));
    if (!list->first || !list->second || !list->value) {
        kern_list_free(list);
        return 2;
    }
    list->capacity = n;
    return 0;
}

void kern_list_free(KerningPairList *list)
{
    if (!list)
        return;
    zovfree(&list->first);
    zovfree(&list->second);
    zovfree(&list->value);
    // The bucket tables go first, as the index block holds the only pointers to them.
    if (list->index) {
        clearIndex(list->index);
        zovfree(&list->index);
    }
    kern_list_init(list);
}

int kern_list_add(KerningPairList *list, int first, int second, int value, const char *const *names)
{
    // Pairs appended in bulk may not be indexed yet; without this step a duplicate of one would be
    // missed.
    if (!list || !indexUpdate(list))
        return 1;
    KerningPairBucket &bucket = list->index->buckets[uint32_t(first) & 0xFFFF];
    // Room is made before the probe, as growth would free the table that slot points into.
    if (!bucketRoom(bucket))
        return 1;
    int i = -1;
    uint64_t *slot = probe(list, bucket, first, second, &i);
    // A listed pair is no failure: the older value stands, so an earlier subtable wins over a
    // later one.
    if (i >= 0) {
        if (list->value[i] == value) {
            if (names)
                printf("Duplicate kerning value skipped: %s (GID %d) <---> %s (GID %d) kerning %d\n",
                       nameOf(names, first), first, nameOf(names, second), second, value);
            else
                printf("Duplicate kerning value skipped: GID %d <---> GID %d kerning %d\n", first, second, value);
        } else if (names) {
            printf("Ambiguous Kerning value not superseeded : %s (GID %d) <---> %s (GID %d) kerning %d oldvalue %d\n",
                   nameOf(names, first), first, nameOf(names, second), second, value, list->value[i]);
        } else {
            printf("Ambiguous Kerning value not superseeded : GID %d <---> GID %d kerning %d oldvalue %d\n", first,
                   second, value, list->value[i]);
        }
        return 0;
    }
    // Only the arrays can move here, so slot stays valid; on failure it is still empty and the
    // index still matches the list.
    if (!reserve(list, 1))
        return 1;
    // The slot is written after the append because it takes the new count: the pair at index 5
    // makes count 6, which is the index + 1 that a slot stores.
    append(list, first, second, value);
    *slot = uint64_t(uint32_t(second)) << 32 | uint32_t(list->count);
    ++bucket.used;
    list->indexed = list->count;
    return 0;
}

// Adds to what the list holds. When a subtable ends the run with 1, the pairs read until then stay
// in the list.
int get_kern_values_from_gpos(SfntFont *font, KerningPairList *list, const char *const *names)
{
    if (!list)
        return 1;
    SfntTableEntry *entry = nullptr;
    if (!font || !font->directory || !SfntFindTable(font, SfntStringToTag("maxp"), &entry)) {
        printf("cannot get MAXP Table - NumOfGlyphs \n");
        return 1;
    }
    MaxpRecord *maxp = nullptr;
    if (SfntExtIntMaxp(entry->data, &maxp, entry->length) != 0 || !maxp) {
        SfntFreeMaxp(&maxp);
        printf("error during decode MAXP table.\n");
        return 1;
    }
    const uint32_t numGlyphs = maxp->numGlyphs;
    SfntFreeMaxp(&maxp);
    if (!SfntFindTable(font, SfntStringToTag("GPOS"), &entry))
        return 2;
    LayoutTable *gpos = nullptr;
    if (SfntExtIntGpos(entry->data, entry->length, &gpos) != 0 || !gpos) {
        freeGposTable(&gpos);
        printf("cannot get internal format gpos\n");
        return 1;
    }
    const LookupListTable &lookups = gpos->lookupList;
    // Features often share lookups. Read twice, a lookup would have its format 1 pairs in the list
    // twice, as those skip the duplicate test.
    std::vector<uint8_t> done(lookups.lookupCount ? lookups.lookupCount : 1, 0);
    int result = 0;
    const FeatureListTable &features = gpos->featureList;
    for (uint32_t f = 0; features.featureRecords && f < features.featureCount && !result; ++f) {
        const FeatureRecord &fr = features.featureRecords[f];
        for (uint32_t k = 0; fr.lookupListIndices && k < fr.lookupIndexCount && !result; ++k) {
            const uint16_t l = fr.lookupListIndices[k];
            // The range test comes first because it guards done[l] as well.
            if (l >= lookups.lookupCount || !lookups.lookups || done[l])
                continue;
            done[l] = 1;
            const LookupTable &lookup = lookups.lookups[l];
            if (lookup.lookupType != 2)
                continue;
            for (uint32_t s = 0; lookup.subTables && s < lookup.subTableCount && !result; ++s) {
                // SubstFormat decides which struct the untyped subtable pointer leads to, so each
                // cast below depends on its test.
                const SubTableStruct &sub = lookup.subTables[s];
                if (sub.SubstFormat == 1 && sub.subtable)
                    result = readPairSets(static_cast<const PairPosFormat1Subtable *>(sub.subtable), list);
                else if (sub.SubstFormat == 2 && sub.subtable)
                    result = readClassPairs(static_cast<const PairPosFormat2Subtable *>(sub.subtable), numGlyphs,
                                            list, names);
                else if (sub.SubstFormat != 1 && sub.SubstFormat != 2)
                    printf("Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected ! \n");
            }
        }
    }
    freeGposTable(&gpos);
    return result;
}

int get_kern_values_from_kern(const KernTable *kern, KerningPairList *list)
{
    if (!list)
        return 1;
    // Summed in 64 bits, so that many subtables cannot overflow the count before the limit test.
    int64_t count = 0;
    const bool usable = kern && kern->version == 0 && kern->subtables;
    for (uint32_t i = 0; usable && i < kern->nTables; ++i) {
        const KernFormat0Header *h = kern->subtables[i].format == 0 ? SfntKernFormat0(&kern->subtables[i]) : nullptr;
        count += h ? h->nPairs : 0;
    }
    // The arrays the list had are replaced, not leaked.
    kern_list_free(list);
    // The old pairs are gone by now, so a table past the limit leaves an empty list.
    if (count > kKerningPairLimit)
        return 2;
    const int status = kern_list_alloc(list, int(count));
    if (status)
        return status;
    // Picks the same subtables as the counting pass, which keeps append() within the capacity.
    // Equal pairs of two subtables both stay.
    for (uint32_t i = 0; usable && i < kern->nTables; ++i) {
        const KernSubtable *sub = &kern->subtables[i];
        const KernFormat0Header *h = sub->format == 0 ? SfntKernFormat0(sub) : nullptr;
        const KernPair *pairs = h ? SfntKernPairs(sub) : nullptr;
        for (uint32_t k = 0; pairs && k < h->nPairs; ++k)
            append(list, pairs[k].left, pairs[k].right, pairs[k].value);
    }
    return 0;
}

void print_value_record(uint16_t valueFormat, const int16_t *record)
{
    int fields[4] = {0, 0, 0, 0};
    int at = 0;
    // A record holds only the fields whose bit is set, so at moves on for those alone: format 5
    // with the values 3 and -20 prints <3 0 -20 0>. A null record prints zeros.
    for (int bit = 0; bit < 4; ++bit)
        if ((valueFormat & (1u << bit)) && record)
            fields[bit] = record[at++];
    printf("<%d %d %d %d>", fields[0], fields[1], fields[2], fields[3]);
}
