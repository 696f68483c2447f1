/*
 * Turns pair-positioning statements into flat records, and records into feature text or into runs
 * with class tables. Extraction recognises a pair by looking back from its closing statement,
 * fills one record and hands it to a callback, which for the list builders appends it. Binary
 * searches rely on the order of pedComparePairs, so the reference of a synchronisation and the
 * second input of a combination must already be sorted that way. Run building needs pairs grouped
 * by flags, because a new run starts where the flags change; a Builder numbers the classes of the
 * current run until finishRun expands them.
 */
#include "pedpairs.h"

#include "sidtable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lets the pattern checks step back past the start of the list: where pedStatementAt yields
// nothing, the type reads as PED_NONE instead of null being dereferenced.
int typeAt(const PedStatementList *l, int index)
{
    const PedStatement *s = pedStatementAt(l, index);
    return s ? s->type : PED_NONE;
}

bool isSide(int type) { return type == PED_GLYPH || type == PED_CLASS_REFERENCE; }

// The first side's statement index of a simple pair, -1 when it is none.
int firstSideOf(const PedStatementList *l, int index)
{
    if (typeAt(l, index) != PED_PAIR_POS)
        return -1;
    int sides;
    // Short form, counted back from the pair statement: record, one metric, second side, first
    // side. For a pair at index 10 the record is at 9, the metric at 8 and the sides at 7 and 6,
    // so 6 is returned.
    if (typeAt(l, index - 1) == PED_VALUE_RECORD_A && typeAt(l, index - 2) == PED_METRIC) {
        sides = index - 3;
    } else if (typeAt(l, index - 1) == PED_VALUE_RECORD_B) {
        // The long form has four metrics before its record. For a pair at index 10 they occupy 5
        // to 8, the second side is at 4 and the first side at 3.
        for (int k = 2; k <= 5; ++k)
            if (typeAt(l, index - k) != PED_METRIC)
                return -1;
        sides = index - 6;
    } else {
        return -1;
    }
    return isSide(typeAt(l, sides)) && isSide(typeAt(l, sides - 1)) ? sides - 1 : -1;
}

// A glyph whose sid is -1 is a CID and sets PED_PAIR_CID on the record as a whole. A class
// reference adds the bit the caller passes for this side. Bits are only added here, so the flags
// must start at 0.
void fillSide(const PedStatement *s, int32_t *side, int32_t *flags, int32_t classBit)
{
    if (!s) {
        *side = -1;
    } else if (s->type == PED_GLYPH && s->sid == -1) {
        *flags |= PED_PAIR_CID;
        *side = s->value;
    } else if (s->type == PED_GLYPH) {
        *side = s->sid;
    } else if (s->type == PED_CLASS_REFERENCE) {
        *flags |= classBit;
        *side = s->sid;
    } else {
        *side = -1;
    }
}

int pushPair(void *out, const PedPairRecord *record)
{
    return pedPairListAppend(static_cast<PedPairList *>(out), record);
}

// CIDs are ordered by number, name ids by SidTableCompare rather than by their own value. Both
// ways are reduced to -1, 0 or 1.
int compareSide(const SidTable *sids, bool cid, int32_t a, int32_t b)
{
    if (cid)
        return a < b ? -1 : a > b ? 1 : 0;
    const int c = SidTableCompare(sids, uint32_t(a), uint32_t(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Binary search of a sorted range; -1 when absent.
int findIn(const SidTable *sids, const PedPairList *list, uint32_t start, uint32_t end, const PedPairRecord *key)
{
    // The half-open range must be sorted by pedComparePairs. When several records compare equal,
    // the index of whichever one the halving meets first is returned, not necessarily the lowest.
    uint32_t lo = start, hi = end;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const int c = pedComparePairs(sids, &list->items[mid], key);
        if (c == 0)
            return int(mid);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

// Yields a half-open range that stays inside the list. A negative start means 0 and a negative
// count means up to the end; with 10 records, start 8 and count 5 give 8 to 10. A null list gives
// 0 to 0.
void clampRange(const PedPairList *list, int start, int count, uint32_t *from, uint32_t *to)
{
    const uint32_t n = list ? list->count : 0;
    const uint32_t s = start < 0 ? 0 : std::min(uint32_t(start), n);
    // The sum is formed in 64 bits so that a large count cannot wrap around before it is limited
    // to n.
    const uint32_t e = count < 0 ? n : uint32_t(std::min<uint64_t>(uint64_t(s) + uint32_t(count), n));
    *from = s;
    *to = e;
}

bool append(PedTextBuffer *buffer, const char *text) { return pedTextBufferAppend(buffer, text) != nullptr; }

// Returning 0 keeps the expansion going; glyph ids are cut to 16 bits, the width of the class
// tables.
int collectGlyph(void *argument, int32_t glyph)
{
    static_cast<std::vector<uint16_t> *>(argument)->push_back(uint16_t(glyph));
    return 0;
}

// Replaces the glyphs the entry owned before. An empty vector leaves a null pointer with count 0
// and still succeeds; false means that the allocation failed, and the entry is then empty too.
bool setEntry(PedClassEntry *entry, const std::vector<uint16_t> &glyphs)
{
    std::free(entry->glyphs);
    entry->glyphs = nullptr;
    entry->count = uint16_t(std::min<size_t>(glyphs.size(), 0xFFFF));
    if (!entry->count)
        return true;
    entry->glyphs = static_cast<uint16_t *>(std::malloc(entry->count * sizeof(uint16_t)));
    if (!entry->glyphs) {
        entry->count = 0;
        return false;
    }
    std::memcpy(entry->glyphs, glyphs.data(), entry->count * sizeof(uint16_t));
    return true;
}

// The glyph arrays go before the entry arrays that point to them. Null entry arrays are accepted,
// so a run abandoned halfway through building can be released as well. Resetting the run leaves no
// stale pointers behind.
void freeRun(PedPairRun *run)
{
    std::free(run->pairs);
    for (uint16_t i = 0; run->firstClasses && i < run->firstClassCount; ++i)
        std::free(run->firstClasses[i].glyphs);
    for (uint16_t i = 0; run->secondClasses && i < run->secondClassCount; ++i)
        std::free(run->secondClasses[i].glyphs);
    std::free(run->firstClasses);
    std::free(run->secondClasses);
    *run = {};
}

// Working state of pedBuildPairRuns. The two index lists hold one statement index for each class
// number handed out in the current run, and finishRun empties them so that numbering restarts with
// the next run. It borrows the run list, which belongs to the caller.
struct Builder {
    const PedStatementList *statements;
    PedIndexSource *source;
    SidTable *sids;
    PedPairRunList *runs;
    PedIndexList first;
    PedIndexList second;
};

// Takes the first statement carrying the sid, whatever its type, because later steps read only the
// sid from it. A valid source limits the search to its indexes; otherwise the whole statement list
// is scanned. The result is -1 when nothing matches.
int classStatement(const Builder &b, int32_t sid)
{
    const bool listed = pedIndexSourceValid(b.source);
    const int n = listed ? b.source->count(b.source->owner) : int(pedStatementCount(b.statements));
    for (int p = 0; p < n; ++p) {
        const int index = listed ? b.source->at(b.source->owner, p) : p;
        const PedStatement *s = pedStatementAt(b.statements, index);
        if (s && s->sid == sid)
            return index;
    }
    return -1;
}

// The class number of a side: its place among the side's classes so far.
int classSide(Builder &b, PedIndexList *list, int32_t sid, int32_t *side, int offset)
{
    // Numbers follow first appearance. With offset 0 the first classes count from 0; with offset 1
    // the second classes count from 1, as second class 0 is reserved. Pairs (@A,@X), (@B,@X),
    // (@A,@Y) thus become (0,1), (1,1), (0,2).
    const int n = pedIndexListCount(list);
    for (int p = 0; p < n; ++p) {
        const PedStatement *s = pedStatementAt(b.statements, pedIndexListAt(list, p));
        if (s && s->sid == sid) {
            *side = p + offset;
            return 0;
        }
    }
    if (const int status = pedIndexListPush(list, classStatement(b, sid)))
        return status;
    *side = pedIndexListCount(list) - 1 + offset;
    return 0;
}

int expandInto(Builder &b, int index, std::vector<uint16_t> *glyphs)
{
    const PedStatement *s = pedStatementAt(b.statements, index);
    if (!s)
        return 0;
    const int status = pedExpandClass(b.statements, b.source, b.sids, s->sid, glyphs, collectGlyph, 0);
    // Undefined classes, bad ranges and too deep nesting do not stop the build; the class keeps
    // the glyphs gathered up to that point. Other codes, such as lack of memory, are passed on.
    return status >= PED_CLASS_UNDEFINED && status <= PED_CLASS_TOO_DEEP ? 0 : status;
}

// Completes the last run by expanding its numbered classes into glyph arrays. It must run before
// another run is appended, since it works on the last one and the numbering in the Builder belongs
// to that run alone.
int finishRun(Builder &b)
{
    if (!b.runs->count)
        return 0;
    PedPairRun &run = b.runs->items[b.runs->count - 1];
    const int firsts = pedIndexListCount(&b.first), seconds = pedIndexListCount(&b.second);
    int status = 0;
    if (firsts) {
        run.firstClasses = static_cast<PedClassEntry *>(std::calloc(size_t(firsts), sizeof(PedClassEntry)));
        if (!run.firstClasses)
            return 1;
        run.firstClassCount = uint16_t(firsts);
        std::vector<uint16_t> coverage;
        // Every first class feeds the coverage, but only classes from 1 up get an entry of their
        // own. Class 0 is implied: its glyphs appear just in the coverage, which takes entry 0.
        // With @A as class 0 and @B as class 1, entry 0 holds the glyphs of both and entry 1 those
        // of @B.
        for (int c = 0; c < firsts && !status; ++c) {
            std::vector<uint16_t> glyphs;
            status = expandInto(b, pedIndexListAt(&b.first, c), &glyphs);
            coverage.insert(coverage.end(), glyphs.begin(), glyphs.end());
            if (!status && c > 0 && !setEntry(&run.firstClasses[c], glyphs))
                status = 1;
        }
        if (!status && !setEntry(&run.firstClasses[0], coverage))
            status = 1;
    }
    if (!status) {
        // One entry more than there are classes, so that number c + 1 from classSide is also the
        // array index. Entry 0 stays empty, and it exists even for a run without second classes.
        run.secondClasses = static_cast<PedClassEntry *>(std::calloc(size_t(seconds) + 1, sizeof(PedClassEntry)));
        if (!run.secondClasses)
            return 1;
        run.secondClassCount = uint16_t(seconds + 1);
        for (int c = 0; c < seconds && !status; ++c) {
            std::vector<uint16_t> glyphs;
            status = expandInto(b, pedIndexListAt(&b.second, c), &glyphs);
            if (!status && !setEntry(&run.secondClasses[c + 1], glyphs))
                status = 1;
        }
    }
    pedIndexListClear(&b.first);
    pedIndexListClear(&b.second);
    return status;
}

} // namespace

// The flags value -1 marks a record that holds no pair; a filled record has flags built from bits
// and is never negative.
PedPairRecord pedFreshPair() { return {-1, -1, -1, 0, 0, 0, 0}; }

bool pedIsSimplePair(const PedStatementList *statements, int index) { return firstSideOf(statements, index) >= 0; }

// Leaves a fresh record when the index does not close a simple pair, so callers can tell by the
// flags. A null record is ignored.
void pedPairFromStatements(PedPairRecord *record, const PedStatementList *statements, int index, bool vertical)
{
    if (!record)
        return;
    *record = pedFreshPair();
    const int sides = firstSideOf(statements, index);
    if (sides < 0)
        return;
    PedPairRecord r{0, -1, -1, 0, 0, 0, 0};
    if (typeAt(statements, index - 1) == PED_VALUE_RECORD_A) {
        // The single metric of the short form is an advance along the writing direction: with
        // vertical set, a value of -50 goes to yAdvance and xAdvance stays 0, otherwise the
        // reverse.
        const int16_t v = int16_t(statements->items[index - 2].value);
        (vertical ? r.yAdvance : r.xAdvance) = v;
    } else {
        // The long form states each of the four values itself, so vertical has no influence here.
        r.xPlacement = int16_t(statements->items[index - 5].value);
        r.yPlacement = int16_t(statements->items[index - 4].value);
        r.xAdvance = int16_t(statements->items[index - 3].value);
        r.yAdvance = int16_t(statements->items[index - 2].value);
    }
    fillSide(pedStatementAt(statements, sides), &r.first, &r.flags, PED_PAIR_FIRST_CLASS);
    fillSide(pedStatementAt(statements, sides + 1), &r.second, &r.flags, PED_PAIR_SECOND_CLASS);
    *record = r;
}

int pedCollectPairs(const PedStatementList *statements, int index, bool vertical, void *out, PedPairCallback callback)
{
    if (!pedStatementAt(statements, index) || !callback)
        return 0;
    // Walks from the first part of the construct up to the given index, so pairs come out in
    // statement order. A non-zero callback result ends the walk and is returned unchanged, unlike
    // in pedCollectPairsOfSource.
    for (int i = pedFirstPart(statements, index); i <= index; ++i) {
        if (!pedIsSimplePair(statements, i))
            continue;
        PedPairRecord r;
        pedPairFromStatements(&r, statements, i, vertical);
        if (const int status = callback(out, &r))
            return status;
    }
    return 0;
}

// Tests each index of the source on its own, without visiting the parts before it. Without a valid
// source the whole statement list is used.
int pedCollectPairsOfSource(const PedStatementList *statements, const PedIndexSource *source, bool vertical,
                            void *out, PedPairCallback callback)
{
    const bool listed = pedIndexSourceValid(source);
    const int n = listed ? source->count(source->owner) : int(pedStatementCount(statements));
    for (int p = 0; p < n; ++p) {
        const int index = listed ? source->at(source->owner, p) : p;
        if (!pedIsSimplePair(statements, index))
            continue;
        PedPairRecord r;
        pedPairFromStatements(&r, statements, index, vertical);
        // The base is added so that a callback's code cannot be mistaken for one of the small
        // status codes.
        if (const int status = callback ? callback(out, &r) : 0)
            return status + PED_CALLBACK_BASE;
    }
    return 0;
}

// Returns 2 for a null argument and 11 when memory runs out; in both cases the list stays as it
// was. Items must be null or come from malloc, since they are passed to realloc.
int pedPairListAppend(PedPairList *list, const PedPairRecord *record)
{
    if (!list || !record)
        return 2;
    auto *grown = static_cast<PedPairRecord *>(std::realloc(list->items, (list->count + 1) * sizeof(PedPairRecord)));
    if (!grown)
        return 11;
    list->items = grown;
    list->items[list->count++] = *record;
    return 0;
}

// On success the caller owns the new list, even an empty one, and releases it with
// pedPairListFree. On failure the pointer is null again.
int pedPairList(const PedStatementList *statements, int index, bool vertical, PedPairList **list)
{
    if (!list)
        return 2;
    *list = static_cast<PedPairList *>(std::calloc(1, sizeof(PedPairList)));
    if (!*list)
        return 11;
    const int status = pedCollectPairs(statements, index, vertical, *list, pushPair);
    if (status)
        pedPairListFree(list);
    return status;
}

int pedPairListOfSelection(const PedStatementList *statements, const SidTable *sids, const PedIndexSource *source,
                           bool vertical, int order, PedPairList **list)
{
    if (!list)
        return 2;
    *list = static_cast<PedPairList *>(std::calloc(1, sizeof(PedPairList)));
    if (!*list)
        return 11;
    int status = 0;
    if (pedIndexSourceValid(source)) {
        const int n = source->count(source->owner);
        for (int p = 0; p < n && !status; ++p) {
            const int32_t index = source->at(source->owner, p);
            // An index of -1 ends the selection early; entries behind it are not read.
            if (index == -1)
                break;
            status = pedCollectPairs(statements, index, vertical, *list, pushPair);
        }
    }
    if (status) {
        pedPairListFree(list);
        return status;
    }
    // Order 1 sorts, order 2 sorts and drops duplicates, and other values keep the order of
    // collection.
    if (order == 1 || order == 2)
        pedSortPairs(sids, *list, order == 2);
    return 0;
}

void pedPairListFree(PedPairList **list)
{
    if (!list || !*list)
        return;
    std::free((*list)->items);
    std::free(*list);
    *list = nullptr;
}

// Flags come first, so pairs of the same kind lie together: 0 for two named glyphs, then 2 with a
// second class, 4 with a first class, 6 with both. Values are not compared, so two records for the
// same sides count as equal even if their kerning differs.
int pedComparePairs(const SidTable *sids, const PedPairRecord *a, const PedPairRecord *b)
{
    if (a->flags != b->flags)
        return a->flags < b->flags ? -1 : 1;
    const bool cid = a->flags & PED_PAIR_CID;
    // The flags are equal by now, so those of a serve for both records. A class side holds a name
    // id even in a CID pair and must not be compared as a number.
    if (const int c = compareSide(sids, cid && !(a->flags & PED_PAIR_FIRST_CLASS), a->first, b->first))
        return c;
    return compareSide(sids, cid && !(a->flags & PED_PAIR_SECOND_CLASS), a->second, b->second);
}

void pedSortPairs(const SidTable *sids, PedPairList *list, bool unique)
{
    if (!list || !list->count)
        return;
    // Stability matters for the duplicates removed below: among records with equal sides, the one
    // that came first in the list survives along with its values.
    std::stable_sort(list->items, list->items + list->count, [sids](const PedPairRecord &a, const PedPairRecord &b) {
        return pedComparePairs(sids, &a, &b) < 0;
    });
    if (unique) {
        PedPairRecord *end = std::unique(list->items, list->items + list->count,
                                         [sids](const PedPairRecord &a, const PedPairRecord &b) {
                                             return pedComparePairs(sids, &a, &b) == 0;
                                         });
        list->count = uint32_t(end - list->items);
    }
}

// Returns the first match in list order, so a class pair standing earlier wins over an exact glyph
// pair behind it. Plain sides are compared as bare numbers without looking at PED_PAIR_CID, so the
// caller must pass CIDs or name ids to suit the list.
int pedFindPair(const PedPairList *list, const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                int32_t glyph1, int32_t glyph2)
{
    for (uint32_t i = 0; list && i < list->count; ++i) {
        const PedPairRecord &r = list->items[i];
        const bool one = r.flags & PED_PAIR_FIRST_CLASS
                             ? pedGlyphIndexInClass(statements, source, sids, r.first, glyph1) >= 0
                             : r.first == glyph1;
        const bool two = r.flags & PED_PAIR_SECOND_CLASS
                             ? pedGlyphIndexInClass(statements, source, sids, r.second, glyph2) >= 0
                             : r.second == glyph2;
        if (one && two)
            return int(i);
    }
    return -1;
}

bool pedPairValuesEqual(const PedPairRecord *a, const PedPairRecord *b)
{
    return a->xPlacement == b->xPlacement && a->yPlacement == b->yPlacement && a->xAdvance == b->xAdvance
           && a->yAdvance == b->yAdvance;
}

bool pedPairValuesZero(const PedPairRecord *a)
{
    return !a->xPlacement && !a->yPlacement && !a->xAdvance && !a->yAdvance;
}

void pedPairValuesCopy(PedPairRecord *to, const PedPairRecord *from)
{
    to->xPlacement = from->xPlacement;
    to->yPlacement = from->yPlacement;
    to->xAdvance = from->xAdvance;
    to->yAdvance = from->yAdvance;
}

void pedPairValuesClear(PedPairRecord *a) { a->xPlacement = a->yPlacement = a->xAdvance = a->yAdvance = 0; }

// Makes the values in the range follow the reference, which must be sorted; the list itself need
// not be. A pair absent from the reference keeps its record but has its values set to zero. The
// result counts the records that really changed.
int pedSyncPairValues(const SidTable *sids, PedPairList *list, int start, int count, const PedPairList *reference)
{
    if (!list || !reference)
        return 0;
    uint32_t from, to;
    clampRange(list, start, count, &from, &to);
    int changed = 0;
    for (uint32_t i = from; i < to; ++i) {
        PedPairRecord &r = list->items[i];
        const int k = findIn(sids, reference, 0, reference->count, &r);
        if (k >= 0) {
            if (!pedPairValuesEqual(&r, &reference->items[k])) {
                pedPairValuesCopy(&r, &reference->items[k]);
                ++changed;
            }
        } else if (!pedPairValuesZero(&r)) {
            pedPairValuesClear(&r);
            ++changed;
        }
    }
    return changed;
}

// Operation 0 yields the pairs of a, 1 those of b, 2 the union and 3 the intersection; others give
// an empty result. For pairs found in both, kind 0 keeps the values of a while 1 and 2 take those
// of b. Kind 2 also zeroes pairs of a that b lacks, where operation 0 or 2 keeps them. The range
// of b must be sorted for the lookup.
int pedCombinePairs(const SidTable *sids, PedPairList *a, int aStart, int aCount, PedPairList *b, int bStart,
                    int bCount, int operation, int kind, PedPairList *result, int *changed)
{
    if (!a || !b || !result)
        return 2;
    uint32_t a0, a1, b0, b1;
    clampRange(a, aStart, aCount, &a0, &a1);
    clampRange(b, bStart, bCount, &b0, &b1);
    const bool wholeA = a0 == 0 && a1 == a->count, wholeB = b0 == 0 && b1 == b->count;
    // The result's array is replaced as a whole, so an input may serve as result only if its full
    // range is the basis of the output. A partial range would lose the records outside it.
    if ((result == a && !(operation == 0 && wholeA)) || (result == b && !(operation == 1 && wholeB)))
        return 2;
    const bool emptyA = a0 == a1, emptyB = b0 == b1;
    int count = 0;
    // Copies first: the result may be one of the inputs.
    std::vector<PedPairRecord> ra(a->items + a0, a->items + a1), rb(b->items + b0, b->items + b1);
    // The view shares the storage of rb, so an index found by lookup is valid in rb and also in
    // out when out starts as a copy of rb.
    PedPairList bView{uint32_t(rb.size()), rb.data()};
    const auto lookup = [&](const PedPairRecord &r) { return findIn(sids, &bView, 0, bView.count, &r); };
    std::vector<PedPairRecord> out;
    if (operation == 0 || (operation == 2 && emptyB)) {
        out = ra;
        if ((kind == 1 && !emptyB) || kind == 2)
            for (PedPairRecord &r : out) {
                const int k = lookup(r);
                if (k >= 0 && !pedPairValuesEqual(&r, &rb[size_t(k)])) {
                    pedPairValuesCopy(&r, &rb[size_t(k)]);
                    ++count;
                } else if (k < 0 && kind == 2 && !pedPairValuesZero(&r)) {
                    pedPairValuesClear(&r);
                    ++count;
                }
            }
    } else if (operation == 1 || (operation == 2 && emptyA)) {
        out = rb;
        // The count is measured against a: pairs of a that b lacks are dropped and counted, and
        // differing values count whichever side wins. Pairs found only in b are not counted.
        for (const PedPairRecord &r : ra) {
            const int k = lookup(r);
            if (k < 0) {
                ++count;
            } else if (!pedPairValuesEqual(&r, &rb[size_t(k)])) {
                if (kind == 0)
                    pedPairValuesCopy(&out[size_t(k)], &r);
                ++count;
            }
        }
    } else if (operation == 2) {
        // Marks the records of b already merged through a, so the loop below appends just the
        // rest. The union is therefore a in its own order followed by leftovers of b, and needs
        // sorting before it is searched.
        std::vector<bool> used(rb.size());
        for (PedPairRecord r : ra) {
            const int k = lookup(r);
            if (k >= 0) {
                if (kind != 0 && !pedPairValuesEqual(&r, &rb[size_t(k)])) {
                    pedPairValuesCopy(&r, &rb[size_t(k)]);
                    ++count;
                }
                used[size_t(k)] = true;
            } else if (kind == 2 && !pedPairValuesZero(&r)) {
                pedPairValuesClear(&r);
                ++count;
            }
            out.push_back(r);
        }
        for (size_t k = 0; k < rb.size(); ++k)
            if (!used[k])
                out.push_back(rb[k]);
    } else if (operation == 3 && !emptyA && !emptyB) {
        for (PedPairRecord r : ra) {
            const int k = lookup(r);
            if (k < 0) {
                ++count;
                continue;
            }
            if (kind != 0 && !pedPairValuesEqual(&r, &rb[size_t(k)])) {
                pedPairValuesCopy(&r, &rb[size_t(k)]);
                ++count;
            }
            out.push_back(r);
        }
    }
    // The new array is complete before the old one is released, so a failed allocation leaves the
    // result untouched. An empty outcome is stored as a null pointer with count 0.
    auto *items = static_cast<PedPairRecord *>(out.empty() ? nullptr : std::malloc(out.size() * sizeof(PedPairRecord)));
    if (!out.empty() && !items)
        return 1;
    if (items)
        std::memcpy(items, out.data(), out.size() * sizeof(PedPairRecord));
    std::free(result->items);
    result->items = items;
    result->count = uint32_t(out.size());
    if (changed)
        *changed = count;
    return 0;
}

// Drops pairs whose advance is too small and limits those that are too large; a bound of 0 or less
// is off. With minimum 10 and maximum 100, an advance of 5 is removed, -150 becomes -100 and 40
// stays. The result counts removed and limited pairs together.
int pedFilterPairs(PedPairList *list, int start, int count, int minimum, int maximum, bool vertical)
{
    if (!list)
        return 0;
    minimum = std::max(minimum, 0);
    maximum = std::max(maximum, 0);
    uint32_t from, to;
    clampRange(list, start, count, &from, &to);
    int touched = 0;
    uint32_t w = from;
    for (uint32_t i = from; i < to; ++i) {
        PedPairRecord r = list->items[i];
        int16_t &advance = vertical ? r.yAdvance : r.xAdvance;
        // Widened to int because the magnitude of -32768 does not fit into 16 bits.
        const int magnitude = advance < 0 ? -int(advance) : int(advance);
        if (minimum > 0 && magnitude < minimum) {
            ++touched;
            continue;
        }
        if (maximum > 0 && magnitude > maximum) {
            advance = int16_t(advance < 0 ? -maximum : maximum);
            ++touched;
        }
        // Kept records slide down over the removed ones; w never passes i, so nothing unread is
        // overwritten.
        list->items[w++] = r;
    }
    const uint32_t removed = to - w;
    // Closes the gap between the kept records and the part behind the range, which is not
    // filtered.
    std::memmove(list->items + w, list->items + to, (list->count - to) * sizeof(PedPairRecord));
    list->count -= removed;
    return touched;
}

int pedWritePairLookup(const SidTable *sids, int kind, int32_t nameId, int lookupflag, const PedPairList *list,
                       PedTextBuffer *buffer)
{
    if (!sids || !list || !buffer)
        return 2;
    const std::string name = SidTableGetString(sids, uint32_t(nameId));
    std::string text = (kind == PED_FEATURE ? "feature " : "lookup ") + name + " {\n  lookupflag "
                       + std::to_string(lookupflag) + ";\n";
    const auto side = [sids](const PedPairRecord &r, int32_t g, int32_t classBit) {
        // Only a plain glyph in a CID pair is written as a backslash and number, such as \34; a
        // class side is written by name even there.
        if ((r.flags & PED_PAIR_CID) && !(r.flags & classBit))
            return "\\" + std::to_string(g);
        return std::string(SidTableGetString(sids, uint32_t(g)));
    };
    // An empty list still yields one rule, with zero values, so the block is not left without a
    // pos statement.
    if (!list->count)
        text += "  pos .notdef .notdef <0 0 0 0>;\n";
    for (uint32_t i = 0; i < list->count; ++i) {
        const PedPairRecord &r = list->items[i];
        char values[64];
        // Four 16-bit values take at most six characters each, so 64 bytes are ample.
        snprintf(values, sizeof values, " <%d %d %d %d>;\n", r.xPlacement, r.yPlacement, r.xAdvance, r.yAdvance);
        text += "  pos " + side(r, r.first, PED_PAIR_FIRST_CLASS) + " " + side(r, r.second, PED_PAIR_SECOND_CLASS)
                + values;
    }
    text += "} " + name + ";";
    return append(buffer, text.c_str()) ? 0 : 1;
}

// Starts a run whenever the flags differ from those of the last run, so sorted input gives one run
// for each kind of pair, while mixed input may give several. On failure the partly built list is
// released and the pointer is null.
int pedBuildPairRuns(const PedPairList *pairs, const PedStatementList *statements, PedIndexSource *source,
                     SidTable *sids, PedPairRunList **runs)
{
    if (!runs)
        return 2;
    *runs = static_cast<PedPairRunList *>(std::calloc(1, sizeof(PedPairRunList)));
    if (!*runs)
        return 1;
    auto *b = static_cast<Builder *>(std::calloc(1, sizeof(Builder)));
    if (!b) {
        pedPairRunListFree(runs);
        return 1;
    }
    b->statements = statements;
    b->source = source;
    b->sids = sids;
    b->runs = *runs;
    pedIndexListInit(&b->first);
    pedIndexListInit(&b->second);
    int status = 0;
    for (uint32_t i = 0; pairs && i < pairs->count && !status; ++i) {
        const PedPairRecord &r = pairs->items[i];
        PedPairRunList &list = **runs;
        if (!list.count || list.items[list.count - 1].flags != r.flags) {
            // The previous run has to be finished before the array grows, while it is still the
            // last element.
            if ((status = finishRun(*b)))
                break;
            auto *grown = static_cast<PedPairRun *>(std::realloc(list.items, (list.count + 1) * sizeof(PedPairRun)));
            if (!grown) {
                status = 1;
                break;
            }
            list.items = grown;
            list.items[list.count++] = PedPairRun{r.flags, 0, nullptr, 0, nullptr, 0, nullptr};
        }
        int32_t first = r.first, second = r.second;
        if (r.flags & PED_PAIR_FIRST_CLASS)
            status = classSide(*b, &b->first, r.first, &first, 0);
        if (!status && (r.flags & PED_PAIR_SECOND_CLASS))
            status = classSide(*b, &b->second, r.second, &second, 1);
        // A side of -1 has no glyph to store, so the pair is left out; a failed status ends the
        // loop through its condition.
        if (status || first == -1 || second == -1)
            continue;
        PedPairRun &run = list.items[list.count - 1];
        auto *grown = static_cast<PedPairValue *>(std::realloc(run.pairs, (run.pairCount + 1) * sizeof(PedPairValue)));
        if (!grown) {
            status = 1;
            break;
        }
        run.pairs = grown;
        run.pairs[run.pairCount++] = {uint16_t(first), {r.xPlacement, r.yPlacement, r.xAdvance, r.yAdvance},
                                      uint16_t(second)};
    }
    if (!status)
        status = finishRun(*b);
    pedIndexListClear(&b->first);
    pedIndexListClear(&b->second);
    std::free(b);
    if (status)
        pedPairRunListFree(runs);
    return status;
}

// Meant for lists from pedBuildPairRuns, which own every array they point to.
void pedPairRunListFree(PedPairRunList **runs)
{
    if (!runs || !*runs)
        return;
    for (uint32_t i = 0; i < (*runs)->count; ++i)
        freeRun(&(*runs)->items[i]);
    std::free((*runs)->items);
    std::free(*runs);
    *runs = nullptr;
}

// Wraps one record as a run list without allocating. The list points to the caller's run and
// entry, so both must outlive it, and it must not be given to pedPairRunListFree. Sides are cut to
// 16 bits and no class tables are attached.
void pedSinglePairRunList(PedPairRunList *list, PedPairRun *run, PedPairValue *entry, const PedPairRecord *record)
{
    if (!list || !run || !entry || !record)
        return;
    *entry = {uint16_t(record->first), {record->xPlacement, record->yPlacement, record->xAdvance, record->yAdvance},
              uint16_t(record->second)};
    *run = PedPairRun{record->flags, 1, entry, 0, nullptr, 0, nullptr};
    *list = {1, run};
}

void pedDumpPairRuns(const PedPairRunList *runs)
{
    const uint32_t n = runs ? runs->count : 0;
    printf("Begin pair positioning run list dump with %u entries:\n", n);
    for (uint32_t i = 0; i < n; ++i) {
        const PedPairRun &r = runs->items[i];
        printf(" begin run %u:\n", i);
        printf("  glyphpairs:");
        for (uint32_t k = 0; k < r.pairCount; ++k)
            printf(" (%d,%d)", r.pairs[k].firstGlyph, r.pairs[k].secondGlyph);
        printf("\n  begin first glyph class information:\n");
        // Entry 0 is printed as the coverage, so class 0 has no line of its own; second classes
        // likewise start at 1, their entry 0 being empty.
        if (r.firstClassCount) {
            printf("   coverage:");
            for (uint16_t g = 0; g < r.firstClasses[0].count; ++g)
                printf(" %d", r.firstClasses[0].glyphs[g]);
            printf("\n");
            for (uint16_t j = 1; j < r.firstClassCount; ++j) {
                printf("   class[%d]:", j);
                for (uint16_t g = 0; g < r.firstClasses[j].count; ++g)
                    printf(" %d", r.firstClasses[j].glyphs[g]);
                printf("\n");
            }
        }
        printf("  end first glyph class information:\n  begin second glyph class information:\n");
        for (uint16_t j = 1; j < r.secondClassCount; ++j) {
            printf("   class[%d]:", j);
            for (uint16_t g = 0; g < r.secondClasses[j].count; ++g)
                printf(" %d", r.secondClasses[j].glyphs[g]);
            printf("\n");
        }
        printf("  end second glyph class information.\n end run %u.\n", i);
    }
    printf("End pair positioning run list dump with %u entries.\n", n);
}
