/*
 * Keeps a list of pairs of a code and a gid, each side tagged as a number or a name, codes also as
 * a number with a selector, and fills, sorts, searches and prints it. The dynArray functions
 * resize, sort, copy and free the entries through an accessor that lends them the list's count and
 * pointer. To fill a list, set its count, take entries with uclNextEntry and let uclTrim drop the
 * rest. Sorts and searches share the same comparisons, and the binary searches need a list sorted
 * by the matching key. Names are stored as bare pointers, so their strings must outlive the list.
 */
#include "uclist.h"

#include "zovalloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Null sorts before a name and equals only another null, so unset names are legal in sorts and
// searches.
int compareNames(const char *a, const char *b)
{
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return strcmp(a, b);
}

// Compares instead of subtracting, because 0 minus 0xFFFFFFFF wraps to 1 and would give the wrong
// order.
int compareUnsigned(uint32_t a, uint32_t b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// withSelector false is the plain code compare of the sorted search.
int compareCodes(const uclValue *a, const uclValue *b, bool withSelector)
{
    // The type decides first, so entries of one type stand together after a sort and a number is
    // not compared with a name.
    if (a->type != b->type)
        return a->type < b->type ? -1 : 1;
    switch (a->type) {
    case UCLNumType:
        return compareUnsigned(a->number, b->number);
    case UCLVarType: {
        const int c = compareUnsigned(a->number, b->number);
        // With the selector, (0x4E00, 0xFE00) sorts before (0x4E00, 0xFE01); without it the two
        // are equal, so a search by code alone finds either.
        return c || !withSelector ? c : compareUnsigned(a->selector, b->selector);
    }
    case UCLNamType:
        return compareNames(a->name, b->name);
    // Two values without a type are equal whatever their other fields hold.
    default:
        return 0;
    }
}

int compareGids(const uclGid *a, const uclGid *b)
{
    if (a->type != b->type)
        return a->type < b->type ? -1 : 1;
    if (a->type == UCLNumType)
        return compareUnsigned(a->number, b->number);
    if (a->type == UCLNamType)
        return compareNames(a->name, b->name);
    return 0;
}

// The gid breaks ties, so two entries are equal only when code and gid both agree; one code with
// two gids remains two distinct entries.
int compareByCode(const void *a, const void *b)
{
    auto *x = static_cast<const uclItem *>(a), *y = static_cast<const uclItem *>(b);
    const int c = compareCodes(&x->code, &y->code, true);
    return c ? c : compareGids(&x->gid, &y->gid);
}

int compareByGid(const void *a, const void *b)
{
    auto *x = static_cast<const uclItem *>(a), *y = static_cast<const uclItem *>(b);
    const int c = compareGids(&x->gid, &y->gid);
    return c ? c : compareCodes(&x->code, &y->code, true);
}

// Gives a new entry no types and the gid number 0xFFFFFFFF, so an entry not yet filled does not
// pass for gid 0. Other modes do nothing, so the strings that entries point to are not freed here.
void freshEntry(void *element, int mode)
{
    if (mode != DYNARRAY_INIT)
        return;
    auto *e = static_cast<uclItem *>(element);
    e->code.type = UCLNoType;
    e->gid.type = UCLNoType;
    e->gid.number = 0xFFFFFFFFu;
}

// Reading describes the list's block in the caller's d; writing stores d's count and pointer back,
// which a resize needs because the block may have moved. The index must be 0, as a list has a
// single array.
dynArray *access(void *owner, int index, dynArray *d, int mode, DynArrayCompare compare)
{
    auto *l = static_cast<uclList *>(owner);
    if (!l || index != 0 || !d)
        return nullptr;
    if (mode & DYNARRAY_WRITE) {
        l->count = d->count;
        l->entries = static_cast<uclItem *>(d->data);
        return d;
    }
    return dynArrayInit(l->count, l->entries, sizeof(uclItem), nullptr, compare, freshEntry, d);
}

const char *typeName(int32_t type)
{
    switch (type) {
    case UCLNumType:
        return "UCLNumType";
    case UCLVarType:
        return "UCLVarType";
    case UCLNamType:
        return "UCLNamType";
    default:
        return "UCLNoType";
    }
}

// Guards the searches that look at selectors: both the list and the key must be of UCLVarType,
// otherwise they report -1.
bool variationList(const uclList *l, const uclValue *code)
{
    return l && code && l->ctype == UCLVarType && code->type == UCLVarType;
}

} // namespace

dynArray *uclEntriesAccess(void *owner, int index, dynArray *d, int mode)
{
    return access(owner, index, d, mode, compareByCode);
}

dynArray *uclEntriesAccessByGid(void *owner, int index, dynArray *d, int mode)
{
    return access(owner, index, d, mode, compareByGid);
}

uclList *uclAlloc()
{
    auto *l = static_cast<uclList *>(zovmalloc(int(sizeof(uclList))));
    // uclInit accepts null, so a failed allocation simply passes through and is returned.
    uclInit(l);
    return l;
}

// Overwrites the entries pointer without freeing it, so it suits new memory or a list whose block
// is already gone; a list in use needs uclClear.
void uclInit(uclList *l)
{
    if (!l)
        return;
    memset(l, 0, sizeof *l);
    l->ctype = UCLNoType;
    l->gtype = UCLNoType;
}

// Frees the entries and also resets flags, types, sizes and cursor, so the types must be set again
// before the list is refilled.
void uclClear(uclList *l)
{
    if (!l)
        return;
    dynArray d;
    if (uclEntriesAccess(l, 0, &d, DYNARRAY_READ))
        dynArrayFree(&d, DYNARRAY_WHOLE);
    uclInit(l);
}

// Frees the struct as well as its entries; a list embedded in another object, as in
// ZOVCodeGidList, takes uclClear instead.
void uclFree(uclList **l)
{
    if (!l || !*l)
        return;
    uclClear(*l);
    free(*l);
    *l = nullptr;
}

// Returns 0, 3 for a null list or 1 when the resize fails. The block may move, so entry pointers
// taken earlier must be fetched again. The cursor stays where it was.
int uclSetCount(uclList *l, uint32_t n)
{
    if (!l)
        return 3;
    return dynArrayMemberResize(l, 0, uclEntriesAccess, n) == DYNARRAY_OK ? 0 : 1;
}

void uclRewind(uclList *l)
{
    if (l)
        l->cursor = 0;
}

// The cursor goes back to 0 even when the resize failed; the status returned is that of the
// resize.
int uclSetCountRewind(uclList *l, uint32_t n)
{
    const int st = uclSetCount(l, n);
    uclRewind(l);
    return st;
}

// Hands out existing entries and does not grow the list, so a filler must set a large enough count
// first. Null means the entries are used up.
uclItem *uclNextEntry(uclList *l)
{
    if (!l || l->cursor >= l->count || !l->entries)
        return nullptr;
    return &l->entries[l->cursor++];
}

void uclTrim(uclList *l)
{
    if (!l)
        return;
    // Cuts the list to the entries taken so far: with a count of 10 and 7 taken, 7 remain.
    // Straight after a rewind this would empty the list.
    uclSetCount(l, l->cursor);
    l->cursor = 0;
}

// Mode 0 clears the bits, 1 adds them, and other modes replace the whole word: flags 6 with bits 2
// become 4, 6 and 2 respectively.
void uclSetFlags(uclList *l, uint32_t bits, int mode)
{
    if (!l)
        return;
    if (mode == 0)
        l->flags &= ~bits;
    else if (mode == 1)
        l->flags |= bits;
    else
        l->flags = bits;
}

uint32_t uclTestFlags(const uclList *l, uint32_t bits)
{
    return l ? l->flags & bits : 0;
}

// Describes the list without converting its entries. Several searches reject a key whose type
// differs from ctype, so it must agree with what the entries hold.
void uclSetCodeType(uclList *l, int32_t type, uint32_t size)
{
    if (!l)
        return;
    l->ctype = type;
    l->csize = size;
    l->vsize = 0;
}

void uclSetVarCodeType(uclList *l, uint32_t csize, uint32_t vsize)
{
    if (!l)
        return;
    l->ctype = UCLVarType;
    l->csize = csize;
    l->vsize = vsize;
}

void uclSetGidType(uclList *l, int32_t type, uint32_t size)
{
    if (!l)
        return;
    l->gtype = type;
    l->gsize = size;
}

// Flag value 2 sorts by gid before code and value 1 drops duplicates, so 3 does both. UCL_SORTED
// is not touched here: uclFindCode scans linearly until that flag is set, and the flag holds true
// only for an order by code.
void uclSort(uclList *l, int flags)
{
    if (!l)
        return;
    DynArrayAccessor accessor = (flags & 2) ? uclEntriesAccessByGid : uclEntriesAccess;
    if (flags & 1)
        dynArrayMemberSortUnique(l, 0, accessor, nullptr);
    else
        dynArrayMemberSort(l, 0, accessor, nullptr);
}

int uclCopy(uclList *dst, const uclList *src)
{
    if (!dst)
        return 3;
    // Must come before uclClear, which would empty the source when a list is copied onto itself.
    if (dst == src)
        return 0;
    // Releases the old block before the struct is overwritten, and leaves an empty, valid list if
    // a later step fails.
    uclClear(dst);
    if (!src)
        return 3;
    dynArray from, to;
    // The cast is harmless because the accessor does not write to the list in read mode.
    if (!uclEntriesAccess(const_cast<uclList *>(src), 0, &from, DYNARRAY_READ))
        return 3;
    const SfntStatus st = dynArrayCopy(&to, &from, DYNARRAY_WHOLE);
    if (st != DYNARRAY_OK)
        return st == DYNARRAY_NO_MEMORY ? 1 : 3;
    *dst = *src;
    // The struct assignment also brought over the source's entries pointer; the new block must
    // replace it, or both lists would free the same memory.
    dst->count = to.count;
    dst->entries = static_cast<uclItem *>(to.data);
    return 0;
}

void uclDump(const uclList *l)
{
    printf("begin uclDump(pucl=0x%08x)\n", unsigned(uintptr_t(l)));
    if (l) {
        printf("pucl->flags = 0x%08x\n", unsigned(l->flags));
        printf("pucl->ctype = %s\n", typeName(l->ctype));
        printf("pucl->gtype = %s\n", typeName(l->gtype == UCLNumType || l->gtype == UCLNamType ? l->gtype : 3));
        printf("pucl->csize = %lu\n", (unsigned long)l->csize);
        printf("pucl->vsize = %lu\n", (unsigned long)l->vsize);
        printf("pucl->gsize = %lu\n", (unsigned long)l->gsize);
        printf("pucl->count = %lu\n", (unsigned long)l->count);
        printf("\n     # |  Code Type   |       Code Value       |   Gid Type   |     Gid Value\n");
        printf("%s\n", std::string(85, '-').c_str());
        for (uint32_t i = 0; i < l->count && l->entries; ++i) {
            const uclItem &e = l->entries[i];
            // Names longer than 63 characters are cut in the printout.
            char code[64], gid[64];
            switch (e.code.type) {
            case UCLNumType:
                snprintf(code, sizeof code, "0x%08lx = %5lu", (unsigned long)e.code.number,
                         (unsigned long)e.code.number);
                break;
            case UCLVarType:
                snprintf(code, sizeof code, "0x%08lx, 0x%08lx", (unsigned long)e.code.number,
                         (unsigned long)e.code.selector);
                break;
            case UCLNamType:
                snprintf(code, sizeof code, "%s", e.code.name ? e.code.name : "");
                break;
            default:
                snprintf(code, sizeof code, "type %d unencoded", int(e.code.type));
                break;
            }
            uclGidToText(gid, int(sizeof gid), &e.gid);
            const int32_t ct = e.code.type >= 0 && e.code.type <= 3 ? e.code.type : UCLNoType;
            // A gid is a number or a name, so other types, UCLVarType included, print as
            // UCLNoType.
            const int32_t gt = e.gid.type == UCLNumType || e.gid.type == UCLNamType ? e.gid.type : UCLNoType;
            printf("%6u | %12s | %22s | %12s | %20s\n", unsigned(i), typeName(ct), code, typeName(gt), gid);
        }
    }
    printf("end uclDump(pucl=0x%08x)\n\n", unsigned(uintptr_t(l)));
}

// A null list reads as empty and untyped, so these getters need no check by the caller.
uint32_t uclCount(const uclList *l) { return l ? l->count : 0; }
int32_t uclCodeType(const uclList *l) { return l ? l->ctype : UCLNoType; }
int32_t uclGidType(const uclList *l) { return l ? l->gtype : UCLNoType; }
uint32_t uclCodeSize(const uclList *l) { return l ? l->csize : 0; }
uint32_t uclVarSize(const uclList *l) { return l ? l->vsize : 0; }
uint32_t uclGidSize(const uclList *l) { return l ? l->gsize : 0; }

// Gives a writable pointer into the block even from a const list. It is good until the list is
// resized or freed, and a sort may put another entry in its place.
uclItem *uclEntry(const uclList *l, uint32_t n)
{
    return l && l->entries && n < l->count ? &l->entries[n] : nullptr;
}

uclValue *uclEntryCodeAt(const uclList *l, uint32_t n)
{
    uclItem *e = uclEntry(l, n);
    return e ? &e->code : nullptr;
}

uclGid *uclEntryGidAt(const uclList *l, uint32_t n)
{
    uclItem *e = uclEntry(l, n);
    return e ? &e->gid : nullptr;
}

uclValue *uclEntryCode(uclItem *e) { return e ? &e->code : nullptr; }
uclGid *uclEntryGid(uclItem *e) { return e ? &e->gid : nullptr; }
int32_t uclValueType(const uclValue *v) { return v ? v->type : UCLNoType; }
int32_t uclGidValueType(const uclGid *g) { return g ? g->type : UCLNoType; }

// Gives 0 for a name or an untyped value as well as for code 0, so check the type where that
// matters.
uint32_t uclValueNumber(const uclValue *v)
{
    return v && (v->type == UCLNumType || v->type == UCLVarType) ? v->number : 0;
}

uint32_t uclValueSelector(const uclValue *v)
{
    return v && v->type == UCLVarType ? v->selector : 0;
}

const char *uclValueString(const uclValue *v)
{
    return v && v->type == UCLNamType ? v->name : nullptr;
}

const char *uclGidString(const uclGid *g)
{
    return g && g->type == UCLNamType ? g->name : nullptr;
}

// The 64-bit result keeps -1 apart from the number 0xFFFFFFFF, which comes back as 4294967295.
int64_t uclGidNumber(const uclGid *g)
{
    return g && g->type == UCLNumType ? int64_t(g->number) : -1;
}

void uclValueSetNumber(uclValue *v, uint32_t number)
{
    if (!v)
        return;
    v->type = UCLNumType;
    v->name = nullptr;
    v->number = number;
    v->selector = 0;
}

void uclValueSetVar(uclValue *v, uint32_t number, uint32_t selector)
{
    if (!v)
        return;
    v->type = UCLVarType;
    v->name = nullptr;
    v->number = number;
    v->selector = selector;
}

// Keeps the pointer, not a copy of the string, and struct copies of the value share it.
void uclValueSetString(uclValue *v, const char *name)
{
    if (!v)
        return;
    v->type = UCLNamType;
    v->name = name;
    v->selector = 0;
}

void uclValueReset(uclValue *v, int32_t type)
{
    if (!v)
        return;
    v->name = nullptr;
    v->selector = 0;
    // Unknown type values become UCLNoType, so later switches meet a type they know.
    v->type = type == UCLNumType || type == UCLVarType || type == UCLNamType ? type : UCLNoType;
}

void uclGidSetNumber(uclGid *g, uint32_t number)
{
    if (!g)
        return;
    g->type = UCLNumType;
    g->name = nullptr;
    g->number = number;
}

void uclGidSetString(uclGid *g, const char *name)
{
    if (!g)
        return;
    g->type = UCLNamType;
    g->name = name;
}

// Prepares a gid for the given type with its value unset: null for a name, otherwise the same
// 0xFFFFFFFF that freshEntry gives. UCLVarType is not a gid type and becomes UCLNoType.
void uclGidReset(uclGid *g, int32_t type)
{
    if (!g)
        return;
    g->name = nullptr;
    if (type == UCLNamType) {
        g->type = UCLNamType;
        return;
    }
    g->type = type == UCLNumType ? UCLNumType : UCLNoType;
    g->number = 0xFFFFFFFFu;
}

void uclValueCopy(uclValue *dst, const uclValue *src)
{
    if (dst && src)
        *dst = *src;
}

void uclEntrySetGid(uclItem *e, const uclGid *g)
{
    if (e && g)
        e->gid = *g;
}

bool uclIsNumericType(int32_t type)
{
    return type == UCLNumType || type == UCLVarType;
}

// Text too long for the buffer is cut and still ends in a zero byte. Gid 5 becomes "    5 =
// 0x00000005".
void uclGidToText(char *buffer, int size, const uclGid *g)
{
    if (!buffer || size <= 0)
        return;
    if (!g)
        snprintf(buffer, size_t(size), "invalid type %d", int(UCLNoType));
    else if (g->type == UCLNumType)
        snprintf(buffer, size_t(size), "%5lu = 0x%08lx", (unsigned long)g->number, (unsigned long)g->number);
    else if (g->type == UCLNamType)
        snprintf(buffer, size_t(size), "%s", g->name ? g->name : "");
    else
        snprintf(buffer, size_t(size), "invalid type %d", int(g->type));
}

// Finds the first entry with this code, ignoring selectors. The binary search narrows to the
// lowest entry not below the key: for codes 3, 5, 5, 9 and key 5, hi falls to 2 and then 1, lo
// rises to 1, and the result is 1, as the linear scan would give.
int32_t uclFindCode(const uclList *l, const uclValue *code)
{
    if (!l || !code || !l->entries || l->count == 0)
        return -1;
    if (!(l->flags & UCL_SORTED)) {
        for (uint32_t i = 0; i < l->count; ++i)
            if (compareCodes(&l->entries[i].code, code, false) == 0)
                return int32_t(i);
        return -1;
    }
    uint32_t lo = 0, hi = l->count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (compareCodes(&l->entries[mid].code, code, false) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo equals the count when every code is below the key, so it is checked before the entry is
    // read.
    return lo < l->count && compareCodes(&l->entries[lo].code, code, false) == 0 ? int32_t(lo) : -1;
}

// Works in whatever order the entries stand, as it ignores UCL_SORTED, for instance after a sort
// by gid. The key must have the list's own code type.
int32_t uclFindCodeLinear(const uclList *l, const uclValue *code)
{
    if (!l || !code || code->type != l->ctype)
        return -1;
    for (uint32_t i = 0; i < l->count && l->entries; ++i)
        if (compareCodes(&l->entries[i].code, code, false) == 0)
            return int32_t(i);
    return -1;
}

int32_t uclFindCodeVar(const uclList *l, const uclValue *code)
{
    if (!variationList(l, code))
        return -1;
    for (uint32_t i = 0; i < l->count && l->entries; ++i)
        if (compareCodes(&l->entries[i].code, code, true) == 0)
            return int32_t(i);
    return -1;
}

// Matches the selector alone; the number in the key plays no part. Entries may carry types of
// their own, so each one is tested for UCLVarType first.
int32_t uclFindSelector(const uclList *l, const uclValue *code)
{
    if (!variationList(l, code))
        return -1;
    for (uint32_t i = 0; i < l->count && l->entries; ++i)
        if (l->entries[i].code.type == UCLVarType && l->entries[i].code.selector == code->selector)
            return int32_t(i);
    return -1;
}

// Looks up a code and its neighbours in a list in ascending code order, which it does not check.
// For a code that is missing, before and after are the entries around its place: codes 3, 9 and
// key 5 give 0 and 1, with -1 returned.
int32_t uclFindCodeNear(const uclList *l, const uclValue *code, int32_t *before, int32_t *after)
{
    int32_t b = -1, a = -1, found = -1;
    bool reached = false;
    for (uint32_t i = 0; l && code && l->entries && i < l->count; ++i) {
        const int c = compareCodes(&l->entries[i].code, code, false);
        if (c < 0)
            continue;
        reached = true;
        if (i > 0)
            b = int32_t(i) - 1;
        if (c == 0) {
            if (found < 0)
                found = int32_t(i);
            continue;
        }
        a = int32_t(i);
        // In ascending order nothing after the first greater code can match.
        break;
    }
    // No code at or above the key was met, so the last entry is the one before it and after stays
    // -1.
    if (!reached && l && l->count)
        b = int32_t(l->count) - 1;
    // Either result pointer may be null when the caller does not need it.
    if (before)
        *before = b;
    if (after)
        *after = a;
    return found;
}

// Scans from start, with a negative start meaning 0; passing the last result plus 1 finds the next
// entry with the same gid.
int32_t uclFindGidFrom(const uclList *l, const uclGid *gid, int32_t start)
{
    if (!l || !gid || gid->type != l->gtype)
        return -1;
    for (uint32_t i = start < 0 ? 0 : uint32_t(start); i < l->count && l->entries; ++i)
        if (compareGids(&l->entries[i].gid, gid) == 0)
            return int32_t(i);
    return -1;
}

// Needs a list sorted by gid, as uclSort does with flag value 2, and does not check for it. Gives
// the first match at or after start; a start beyond the end skips the loop and gives -1.
int32_t uclFindGidSorted(const uclList *l, const uclGid *gid, int32_t start)
{
    if (!l || !gid || gid->type != l->gtype || !l->entries)
        return -1;
    uint32_t lo = start < 0 ? 0 : uint32_t(start), hi = l->count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (compareGids(&l->entries[mid].gid, gid) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < l->count && compareGids(&l->entries[lo].gid, gid) == 0 ? int32_t(lo) : -1;
}

// Finds the pair where a code may appear with several gids; a scan is used because the order of
// the list is unknown here. Selectors are ignored, unlike in uclFindCodeVarGid.
int32_t uclFindCodeGid(const uclList *l, const uclValue *code, const uclGid *gid)
{
    if (!l || !code || !gid || code->type != l->ctype || gid->type != l->gtype)
        return -1;
    for (uint32_t i = 0; i < l->count && l->entries; ++i)
        if (compareCodes(&l->entries[i].code, code, false) == 0 && compareGids(&l->entries[i].gid, gid) == 0)
            return int32_t(i);
    return -1;
}

int32_t uclFindCodeVarGid(const uclList *l, const uclValue *code, const uclGid *gid)
{
    if (!variationList(l, code) || !gid || gid->type != l->gtype)
        return -1;
    for (uint32_t i = 0; i < l->count && l->entries; ++i)
        if (compareCodes(&l->entries[i].code, code, true) == 0 && compareGids(&l->entries[i].gid, gid) == 0)
            return int32_t(i);
    return -1;
}

// Matches selector and gid together, whatever the number of the code.
int32_t uclFindSelectorGid(const uclList *l, const uclValue *code, const uclGid *gid)
{
    if (!variationList(l, code) || !gid || gid->type != l->gtype)
        return -1;
    for (uint32_t i = 0; i < l->count && l->entries; ++i)
        if (l->entries[i].code.type == UCLVarType && l->entries[i].code.selector == code->selector
            && compareGids(&l->entries[i].gid, gid) == 0)
            return int32_t(i);
    return -1;
}

ZOVCodeGidList::ZOVCodeGidList()
{
    uclInit(&m_list);
}

ZOVCodeGidList::ZOVCodeGidList(const ZOVCodeGidList &other)
{
    // Must precede uclCopy, which clears its target first and would otherwise free an
    // uninitialised pointer. A failed copy leaves this list empty, with no status to tell.
    uclInit(&m_list);
    uclCopy(&m_list, &other.m_list);
}

ZOVCodeGidList::~ZOVCodeGidList()
{
    clear();
}

// The old entries are released inside uclCopy, so a failed copy leaves the list empty, not as it
// was.
ZOVCodeGidList &ZOVCodeGidList::operator=(const ZOVCodeGidList &other)
{
    if (this != &other)
        uclCopy(&m_list, &other.m_list);
    return *this;
}

void ZOVCodeGidList::clear()
{
    uclClear(&m_list);
}

void ZOVCodeGidList::sort(int flags)
{
    uclSort(&m_list, flags);
}

// Returns a copy, which stays usable when the list changes, though a name in it still points to
// the same string. Beyond the end the result has UCLNoType.
uclValue ZOVCodeGidList::codeAt(uint32_t n) const
{
    if (const uclValue *v = uclEntryCodeAt(&m_list, n))
        return *v;
    uclValue v{};
    v.type = UCLNoType;
    return v;
}

uclGid ZOVCodeGidList::gidAt(uint32_t n) const
{
    if (const uclGid *g = uclEntryGidAt(&m_list, n))
        return *g;
    uclGid g{};
    // Gives the same unset gid as a fresh entry, number 0xFFFFFFFF, where the zeroed struct alone
    // would hold number 0.
    uclGidReset(&g, UCLNoType);
    return g;
}
