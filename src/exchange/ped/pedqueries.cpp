/*
 * Selects, searches and compares statements of a parsed list by their indexes. Results go out
 * through a PedIndexSource, a set of callbacks backed here by a PedIndexList or by an empty null
 * source; the same interface serves as input, so one selection can narrow another. A filter
 * decides which statements count, a null filter accepting all, and nesting is worked out by
 * comparing text slices. The collecting functions append to what the output already holds and stop
 * at the first push that gives a nonzero status.
 */
#include "pedqueries.h"

#include "zovalloc.h"

#include <cstdio>
#include <cstring>

namespace {

// Adapters from the callback signatures to the list functions. The owner must be the PedIndexList
// itself, as pedIndexListInit stores it.
int listPush(void *owner, int32_t index) { return pedIndexListPush(static_cast<PedIndexList *>(owner), index); }
void listReset(void *owner) { pedIndexListClear(static_cast<PedIndexList *>(owner)); }
int listCount(void *owner) { return pedIndexListCount(static_cast<PedIndexList *>(owner)); }
int32_t listAt(void *owner, int position) { return pedIndexListAt(static_cast<PedIndexList *>(owner), position); }

// The null source refuses a push with 3, the status pedIndexListPush gives for a null list, and
// reads as empty.
int nullPush(void *, int32_t) { return 3; }
void nullReset(void *) {}
int nullCount(void *) { return 0; }
int32_t nullAt(void *, int) { return -1; }

// With no owner to go by, the null source is told from a half-filled struct by all four callbacks
// being exactly these.
bool isNullSource(const PedIndexSource *s)
{
    return !s->owner && s->push == nullPush && s->reset == nullReset && s->count == nullCount && s->at == nullAt;
}

// Offsets compare only within the same pstr. The ends are summed in 64 bits so that a large pos
// plus size cannot wrap. Equal slices count as inside each other: an outer slice at 10 of size 10
// holds one at 12 of size 8 (both end at 20), but not one of size 9.
bool inside(const PedStatement &outer, const PedStatement &inner)
{
    return outer.pstr == inner.pstr && inner.pos >= outer.pos
           && uint64_t(inner.pos) + inner.size <= uint64_t(outer.pos) + outer.size;
}

// An index out of range gives -1 here and PED_NONE in typeAt, which lets the filters look at
// neighbours such as index + 2 or index - 1 without bounds checks of their own.
int32_t sidAt(const PedStatementList *l, int index)
{
    const PedStatement *s = pedStatementAt(l, index);
    return s ? s->sid : -1;
}

int typeAt(const PedStatementList *l, int index)
{
    const PedStatement *s = pedStatementAt(l, index);
    return s ? s->type : PED_NONE;
}

} // namespace

// Meant for raw memory: overflow is set to null before the clear, which hands it to zovfree. On a
// list already in use this would lose the overflow block; pedIndexListClear empties such a list.
// The list holds pointers into itself (begin, source.owner), so it must stay at its address, as a
// byte copy would go on using the original's slots.
void pedIndexListInit(PedIndexList *list)
{
    if (!list)
        return;
    list->source = {list, listPush, listReset, listCount, listAt};
    list->overflow = nullptr;
    list->overflowCount = 0;
    pedIndexListClear(list);
}

// Gives up the overflow block and goes back to the inline slots, so the capacity is 1024 again
// whatever it had grown to.
void pedIndexListClear(PedIndexList *list)
{
    if (!list)
        return;
    zovfree(&list->overflow);
    list->overflowCount = 0;
    for (int32_t &slot : list->inlineSlots)
        slot = -1;
    list->begin = list->next = list->inlineSlots;
    list->capacityEnd = list->inlineSlots + PED_INDEX_INLINE;
}

// Returns 0, 3 for a null list, or 11 when memory runs out. On 11 the list is emptied, so the
// entries pushed earlier are gone as well.
int pedIndexListPush(PedIndexList *list, int32_t index)
{
    if (!list)
        return 3;
    if (list->next == list->capacityEnd) {
        // The first overflow takes twice the inline room, each later one 1024 more.
        const uint32_t used = uint32_t(list->next - list->begin);
        // The 1025th push allocates 2048 slots, the 2049th moves to 3072, the 3073rd to 4096.
        const uint32_t grown = list->overflow ? list->overflowCount + PED_INDEX_INLINE : 2 * PED_INDEX_INLINE;
        auto *block = static_cast<int32_t *>(zovmalloc(int(grown * sizeof(int32_t))));
        if (!block) {
            pedIndexListClear(list);
            return 11;
        }
        // The copy must come before the zovfree below: from the second growth on, begin points
        // into the block that is about to be freed.
        std::memcpy(block, list->begin, used * sizeof(int32_t));
        for (uint32_t i = used; i < grown; ++i)
            block[i] = -1;
        zovfree(&list->overflow);
        list->overflow = block;
        list->overflowCount = grown;
        list->begin = block;
        list->next = block + used;
        list->capacityEnd = block + grown;
    }
    *list->next++ = index;
    return 0;
}

int pedIndexListCount(const PedIndexList *list) { return list ? int(list->next - list->begin) : 0; }

// A position outside the list gives -1, so a caller that stores -1 as an entry cannot tell the two
// apart.
int32_t pedIndexListAt(const PedIndexList *list, int position)
{
    return list && position >= 0 && position < pedIndexListCount(list) ? list->begin[position] : -1;
}

uint32_t pedIndexListCapacity(const PedIndexList *list)
{
    return list ? uint32_t(list->capacityEnd - list->begin) : 0;
}

void pedIndexSourceNull(PedIndexSource *source)
{
    if (source)
        *source = {nullptr, nullPush, nullReset, nullCount, nullAt};
}

// Valid is either an owner with all four callbacks or exactly the null source. The difference
// matters to pedFind and pedCollect: an invalid source, a null pointer included, makes them go
// through the whole statement list, while the null source is a selection with nothing in it.
bool pedIndexSourceValid(const PedIndexSource *source)
{
    if (!source)
        return false;
    return (source->owner && source->push && source->reset && source->count && source->at) || isNullSource(source);
}

int32_t pedIndexSourceFirst(const PedIndexSource *source)
{
    return pedIndexSourceValid(source) && source->count(source->owner) > 0 ? source->at(source->owner, 0) : -1;
}

int32_t pedIndexSourceLast(const PedIndexSource *source)
{
    if (!pedIndexSourceValid(source))
        return -1;
    const int n = source->count(source->owner);
    return n > 0 ? source->at(source->owner, n - 1) : -1;
}

// Writes each index with a space before it and no line end, and returns how many were written.
int pedIndexSourcePrint(const PedIndexSource *source)
{
    if (!pedIndexSourceValid(source))
        return 0;
    const int n = source->count(source->owner);
    for (int i = 0; i < n; ++i)
        printf(" %d", source->at(source->owner, i));
    return n;
}

uint32_t pedStatementCount(const PedStatementList *list) { return list ? list->count : 0; }

const PedStatement *pedStatementAt(const PedStatementList *list, int index)
{
    // The sign is tested before the cast, since a negative index would turn into a large unsigned
    // number.
    if (!list || index < 0 || uint32_t(index) >= list->count)
        return nullptr;
    return &list->items[index];
}

// An index out of range comes back unchanged.
int pedFirstPart(const PedStatementList *statements, int index)
{
    const PedStatement *s = pedStatementAt(statements, index);
    if (!s)
        return index;
    int first = index;
    // Since the parts lie directly before their construct, the walk can end at the first neighbour
    // outside the slice. For statement 7 with 4 to 6 inside it and 3 outside, the answer is 4; a
    // statement without parts gives its own index.
    while (first > 0 && inside(*s, statements->items[first - 1]))
        --first;
    return first;
}

// Returns a position in the source, not a statement index, and starts at position from (a negative
// one means 0). To go on after a hit, pass the returned position plus one.
int pedFindPosition(const PedStatementList *statements, const PedIndexSource *source, const void *argument,
                    PedStatementFilter filter, int from)
{
    // pedNeverFilter is recognised by its address, which spares calling it for every entry.
    if (!pedIndexSourceValid(source) || filter == pedNeverFilter)
        return -1;
    const int n = source->count(source->owner);
    for (int p = from < 0 ? 0 : from; p < n; ++p)
        if (!filter || filter(statements, argument, source->at(source->owner, p)))
            return p;
    return -1;
}

// The result is a position in the source when that is valid, otherwise a statement index.
// pedFindIndex turns either into a statement index.
int pedFind(const PedStatementList *statements, const PedIndexSource *source, const void *argument,
            PedStatementFilter filter, int from)
{
    if (filter == pedNeverFilter)
        return -1;
    if (pedIndexSourceValid(source))
        return pedFindPosition(statements, source, argument, filter, from);
    const int n = int(pedStatementCount(statements));
    for (int i = from < 0 ? 0 : from; i < n; ++i)
        if (!filter || filter(statements, argument, i))
            return i;
    return -1;
}

int pedFindIndex(const PedStatementList *statements, const PedIndexSource *source, const void *argument,
                 PedStatementFilter filter, int from)
{
    const int p = pedFind(statements, source, argument, filter, from);
    // Without a valid source the position found is already the statement index.
    if (p < 0 || !pedIndexSourceValid(source))
        return p;
    return source->at(source->owner, p);
}

// Appends the matching indexes to out, in source order and without looking for duplicates. Returns
// 0, 2 for an invalid out, or the status of the failed push.
int pedCollect(const PedStatementList *statements, const PedIndexSource *source, const void *argument,
               PedStatementFilter filter, PedIndexSource *out)
{
    if (!pedIndexSourceValid(out))
        return 2;
    if (filter == pedNeverFilter)
        return 0;
    const bool listed = pedIndexSourceValid(source);
    // The count is taken once, so the loop still ends if out is the list being read.
    const int n = listed ? source->count(source->owner) : int(pedStatementCount(statements));
    for (int p = 0; p < n; ++p) {
        const int32_t index = listed ? source->at(source->owner, p) : p;
        if (filter && !filter(statements, argument, index))
            continue;
        if (const int status = out->push(out->owner, index))
            return status;
    }
    return 0;
}

// Appends the parts of a statement in list order, with the statement itself last if inclusive. For
// statement 7 whose first part is 4, that is 4 to 7, or 4 to 6 when not inclusive. An index out of
// range adds nothing and still returns 0.
int pedCollectParts(const PedStatementList *statements, int index, const void *argument, PedStatementFilter filter,
                    bool inclusive, PedIndexSource *out)
{
    if (!pedIndexSourceValid(out))
        return 2;
    if (!pedStatementAt(statements, index) || filter == pedNeverFilter)
        return 0;
    const int end = inclusive ? index : index - 1;
    for (int i = pedFirstPart(statements, index); i <= end; ++i) {
        if (filter && !filter(statements, argument, i))
            continue;
        if (const int status = out->push(out->owner, i))
            return status;
    }
    return 0;
}

// In postfix order an enclosing construct comes after its parts, so the search runs forward and
// the first hit is the innermost match. With inclusive set the statement itself is tried first, as
// its slice lies inside itself.
int pedFindEnclosing(const PedStatementList *statements, int index, const void *argument, PedStatementFilter filter,
                     bool inclusive)
{
    const PedStatement *s = pedStatementAt(statements, index);
    if (!s || filter == pedNeverFilter)
        return -1;
    const int n = int(statements->count);
    for (int i = inclusive ? index : index + 1; i < n; ++i)
        if ((!filter || filter(statements, argument, i)) && inside(statements->items[i], *s))
            return i;
    return -1;
}

// Finds the uses of a lookup block by equal sid across the whole list, before and after the block.
// Returns 2 if index is not a lookup block; that test also rules out a null list before count is
// read.
int pedCollectLookupUses(const PedStatementList *statements, int index, PedIndexSource *out)
{
    if (!pedLookupBlockFilter(statements, nullptr, index) || !pedIndexSourceValid(out))
        return 2;
    const int32_t sid = sidAt(statements, index);
    const int n = int(statements->count);
    for (int i = 0; i < n; ++i)
        if (statements->items[i].type == PED_USE_LOOKUP && statements->items[i].sid == sid)
            if (const int status = out->push(out->owner, i))
                return status;
    return 0;
}

// Takes any statement and works from its innermost block. A feature yields itself; a lookup yields
// the feature around it, if any, and then those that refer to it by name. A statement outside all
// blocks adds nothing and returns 0.
int pedCollectFeatures(const PedStatementList *statements, int index, PedIndexSource *out)
{
    if (!pedIndexSourceValid(out))
        return 2;
    const int block = pedFindEnclosing(statements, index, nullptr, pedBlockFilter, true);
    const int type = typeAt(statements, block);
    if (type == PED_FEATURE)
        return out->push(out->owner, block);
    if (type != PED_FEATURE_LOOKUP && type != PED_STANDALONE_LOOKUP)
        return 0;
    // Looks through all of out, entries from before this call included, so a feature that uses the
    // lookup twice is added once.
    const auto held = [out](int32_t f) {
        const int n = out->count(out->owner);
        for (int p = 0; p < n; ++p)
            if (out->at(out->owner, p) == f)
                return true;
        return false;
    };
    if (type == PED_FEATURE_LOOKUP) {
        const int feature = pedFindEnclosing(statements, block, nullptr, pedFeatureFilter, false);
        if (feature >= 0 && !held(feature))
            if (const int status = out->push(out->owner, feature))
                return status;
    }
    // The list carries over 4 KB of inline slots, which are kept off the stack here. Raw memory
    // from zovmalloc needs pedIndexListInit before any other list call.
    PedIndexList *uses = static_cast<PedIndexList *>(zovmalloc(sizeof(PedIndexList)));
    if (!uses)
        return 11;
    pedIndexListInit(uses);
    int status = pedCollectLookupUses(statements, block, &uses->source);
    for (int p = 0; !status && p < pedIndexListCount(uses); ++p) {
        // A use need not lie in a feature; one inside a standalone lookup finds none and is passed
        // over.
        const int feature = pedFindEnclosing(statements, pedIndexListAt(uses, p), nullptr, pedFeatureFilter, false);
        if (feature >= 0 && !held(feature))
            status = out->push(out->owner, feature);
    }
    // The clear has to come first: it frees the overflow block, which freeing the struct alone
    // would leave behind.
    pedIndexListClear(uses);
    zovfree(&uses);
    return status;
}

// Orders statements by content, not by place: -1, 0 or 1, with 0 for two constructs whose parts
// agree in type, sid and value. An index of -1 sorts last, behind other indexes out of range,
// which equal one another and follow the real statements.
int pedCompareStatements(const PedStatementList *statements, int a, int b)
{
    if (a == b || !statements)
        return 0;
    if (a == -1)
        return 1;
    if (b == -1)
        return -1;
    const int n = int(statements->count);
    const bool aOut = a < 0 || a >= n, bOut = b < 0 || b >= n;
    if (aOut && bOut)
        return 0;
    if (aOut)
        return 1;
    if (bOut)
        return -1;
    // Both constructs are walked from their last statement back, so the statement itself decides
    // before its parts do.
    const int fa = pedFirstPart(statements, a), fb = pedFirstPart(statements, b);
    int i = a, j = b;
    for (; i >= fa && j >= fb; --i, --j) {
        const PedStatement &x = statements->items[i], &y = statements->items[j];
        if (x.type != y.type)
            return x.type > y.type ? 1 : -1;
        // Compared unsigned, a sid of -1 ranks above all others.
        if (uint32_t(x.sid) != uint32_t(y.sid))
            return uint32_t(x.sid) > uint32_t(y.sid) ? 1 : -1;
        if (x.value != y.value)
            return x.value > y.value ? 1 : -1;
    }
    // When one side runs out first, the shorter construct sorts lower. With a covering 3 to 5 and
    // b covering 8 to 9, two equal pairs leave statement 3 over, so the result is 1.
    const bool aLeft = i >= fa, bLeft = j >= fb;
    if (aLeft == bLeft)
        return 0;
    return aLeft ? 1 : -1;
}

// Serves as a marker as well: the search and collect functions compare against its address and
// return at once.
bool pedNeverFilter(const PedStatementList *, const void *, int) { return false; }

// A languagesystem statement follows its two tags, script then language, so a bare tag is a script
// tag if the languagesystem comes two places later, and a language tag if it comes next.
bool pedScriptTagFilter(const PedStatementList *l, const void *, int index)
{
    const int t = typeAt(l, index);
    return t == PED_SCRIPT || (t == PED_TAG && typeAt(l, index + 2) == PED_LANGUAGESYSTEM);
}

bool pedLanguageTagFilter(const PedStatementList *l, const void *, int index)
{
    const int t = typeAt(l, index);
    return t == PED_LANGUAGE || (t == PED_TAG && typeAt(l, index + 1) == PED_LANGUAGESYSTEM);
}

// A null sid accepts every feature, whereas pedNameFilter accepts nothing without one.
bool pedFeatureFilter(const PedStatementList *l, const void *sid, int index)
{
    return typeAt(l, index) == PED_FEATURE && (!sid || sidAt(l, index) == *static_cast<const int32_t *>(sid));
}

bool pedLookupBlockFilter(const PedStatementList *l, const void *, int index)
{
    const int t = typeAt(l, index);
    return t == PED_STANDALONE_LOOKUP || t == PED_FEATURE_LOOKUP;
}

bool pedTopLevelBlockFilter(const PedStatementList *l, const void *, int index)
{
    const int t = typeAt(l, index);
    return t == PED_FEATURE || t == PED_STANDALONE_LOOKUP;
}

bool pedBlockFilter(const PedStatementList *l, const void *, int index)
{
    const int t = typeAt(l, index);
    return t == PED_FEATURE || t == PED_STANDALONE_LOOKUP || t == PED_FEATURE_LOOKUP;
}

bool pedLookupFlagFilter(const PedStatementList *l, const void *, int index)
{
    return typeAt(l, index) == PED_LOOKUPFLAG;
}

// The sid narrows only the lookups and their uses; script and language statements pass regardless.
bool pedLookupOrLanguageFilter(const PedStatementList *l, const void *sid, int index)
{
    const int t = typeAt(l, index);
    if (t == PED_SCRIPT || t == PED_LANGUAGE)
        return true;
    return (t == PED_FEATURE_LOOKUP || t == PED_USE_LOOKUP)
           && (!sid || sidAt(l, index) == *static_cast<const int32_t *>(sid));
}

// The pair is script sid, then language sid, matched against the two tags before the statement. A
// -1 stands for any value, so {5, -1} accepts each language system whose script sid is 5.
bool pedLanguageSystemFilter(const PedStatementList *l, const void *pair, int index)
{
    if (typeAt(l, index) != PED_LANGUAGESYSTEM)
        return false;
    if (!pair)
        return true;
    const auto *p = static_cast<const int32_t *>(pair);
    return (p[0] == -1 || p[0] == sidAt(l, index - 2)) && (p[1] == -1 || p[1] == sidAt(l, index - 1));
}

bool pedNameFilter(const PedStatementList *l, const void *sid, int index)
{
    return pedStatementAt(l, index) && sid && sidAt(l, index) == *static_cast<const int32_t *>(sid);
}

// The statement named by the argument matches itself too, since equal indexes compare as 0.
bool pedEqualStatementFilter(const PedStatementList *l, const void *argument, int index)
{
    return pedStatementAt(l, index) && argument
           && pedCompareStatements(l, *static_cast<const int32_t *>(argument), index) == 0;
}

bool pedSameIndexFilter(const PedStatementList *l, const void *index, int at)
{
    return pedStatementAt(l, at) && index && *static_cast<const int32_t *>(index) == at;
}
