#include "sidtable.h"

#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char notDefined[] = ".si.not.defined.";
constexpr uint32_t stringStep = 128;
constexpr uint32_t entryStep = 16;
// Above this many unsorted entries the pool sorts itself, so that no linear
// scan covers more.
constexpr uint32_t unsortedLimit = 256;

const char *stringAt(const SidTable *t, const SidInfo &info)
{
    return t->pstrings + info.position;
}

// A growth step: the unit while the block is small, then half the block in
// whole units, so that a large pool is not copied once per unit.
uint32_t growthStep(uint32_t size, uint32_t unit)
{
    const uint32_t half = size / 2 / unit * unit;
    return half > unit ? half : unit;
}

// Whether the string buffer and the entry list have room for one more string
// of length bytes (zero byte excluded); the growth made stays on failure.
bool makeRoom(SidTable *t, size_t length)
{
    const uint64_t needed = uint64_t(t->nstrings) + length + 1;
    while (t->lstrings < needed) {
        const uint64_t size = uint64_t(t->lstrings) + growthStep(t->lstrings, stringStep);
        if (size > 0x7FFFFFFFu)
            return false;
        auto *grown = static_cast<char *>(zovrealloc(t->pstrings, size_t(size)));
        if (!grown)
            return false;
        t->pstrings = grown;
        t->lstrings = uint32_t(size);
    }
    while (t->linfos < uint64_t(t->ninfos) + 1) {
        const uint64_t count = uint64_t(t->linfos) + growthStep(t->linfos, entryStep);
        if (count * sizeof(SidInfo) > 0x7FFFFFFFu)
            return false;
        auto *grown = static_cast<SidInfo *>(zovrealloc(t->pSIList, size_t(count) * sizeof(SidInfo)));
        if (!grown)
            return false;
        t->pSIList = grown;
        t->linfos = uint32_t(count);
    }
    return true;
}

} // namespace

SidTable *SidTableNew()
{
    auto *t = static_cast<SidTable *>(ttCalloc(int(sizeof(SidTable))));
    if (t)
        t->sidnext = 1;
    return t;
}

void SidTableFree(SidTable **table)
{
    if (!table || !*table)
        return;
    SidTable *t = *table;
    free(t->pstrings);
    free(t->pSIList);
    free(t->pSIListR);
    free(t);
    *table = nullptr;
}

uint32_t SidTableLookupSid(const SidTable *t, const char *string)
{
    if (!t || !string || !t->pSIList || t->ninfos == 0)
        return SID_NONE;
    uint32_t lo = 0, hi = t->nsorted;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const int c = strcmp(stringAt(t, t->pSIList[mid]), string);
        if (c == 0)
            return t->pSIList[mid].sid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (uint32_t i = t->nsorted; i < t->ninfos; ++i)
        if (strcmp(stringAt(t, t->pSIList[i]), string) == 0)
            return t->pSIList[i].sid;
    return SID_NONE;
}

uint32_t SidTableGetSid(SidTable *t, const char *string)
{
    if (!t || !string)
        return SID_NONE;
    const uint32_t found = SidTableLookupSid(t, string);
    if (found != SID_NONE)
        return found;
    return SidTableAddAbsent(t, string);
}

uint32_t SidTableAddAbsent(SidTable *t, const char *string)
{
    if (!t || !string)
        return SID_NONE;
    const size_t length = strlen(string);
    if (t->sidnext == SID_NONE || !makeRoom(t, length))
        return SID_NONE;
    SidInfo &info = t->pSIList[t->ninfos];
    info.position = t->nstrings;
    info.sid = t->sidnext;
    memcpy(t->pstrings + t->nstrings, string, length + 1);
    t->nstrings += uint32_t(length + 1);
    ++t->ninfos;
    if (t->ninfos - t->nsorted > unsortedLimit)
        SidTableSort(t);
    return t->sidnext++;
}

const char *SidTableGetString(const SidTable *t, uint32_t sid)
{
    if (!t || !t->pSIList)
        return notDefined;
    uint32_t tail = 0;
    if (t->pSIListR && t->nsorted) {
        uint32_t lo = 0, hi = t->nsorted;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            const uint32_t s = t->pSIListR[mid].sid;
            if (s == sid)
                return stringAt(t, t->pSIListR[mid]);
            if (s < sid)
                lo = mid + 1;
            else
                hi = mid;
        }
        tail = t->nsorted;
    }
    // Without the list by id (its allocation failed) every entry is scanned.
    for (uint32_t i = tail; i < t->ninfos; ++i)
        if (t->pSIList[i].sid == sid)
            return stringAt(t, t->pSIList[i]);
    return notDefined;
}

int SidTableCompare(const SidTable *t, uint32_t a, uint32_t b)
{
    return strcmp(SidTableGetString(t, a), SidTableGetString(t, b));
}

uint32_t SidTableCount(const SidTable *t)
{
    return t ? t->ninfos : 0;
}

namespace {

bool stringBefore(const SidTable *t, const SidInfo &x, const SidInfo &y)
{
    return strcmp(stringAt(t, x), stringAt(t, y)) < 0;
}

// The list by id: ids grow with every addition, so the old list followed by
// the tail in order of addition is already in order, and only the tail is
// appended.
void rebuildById(SidTable *t, uint32_t sortedBefore)
{
    auto bySid = [](const SidInfo &x, const SidInfo &y) { return x.sid < y.sid; };
    const uint32_t kept = t->pSIListR ? sortedBefore : 0;
    SidInfo *byId = nullptr;
    if (t->linfos) {
        byId = static_cast<SidInfo *>(zovrealloc(kept ? t->pSIListR : nullptr, size_t(t->linfos) * sizeof(SidInfo)));
        if (byId && kept)
            t->pSIListR = nullptr;
    }
    if (byId) {
        std::copy(t->pSIList + kept, t->pSIList + t->ninfos, byId + kept);
        if (!std::is_sorted(byId + (kept ? kept - 1 : 0), byId + t->ninfos, bySid))
            std::sort(byId, byId + t->ninfos, bySid);
    }
    free(t->pSIListR);
    t->pSIListR = byId;
}

// Merges the sorted tail [mid, end) into the sorted run [0, mid), from the
// back: each tail string's place is found by galloping from the place of the
// one after it, as names added together tend to sort together; the strings
// are distinct, so this is the order a full merge gives.
bool mergeTail(SidTable *t, uint32_t mid, uint32_t end)
{
    const uint32_t n = end - mid;
    // The pool sorts itself every few hundred additions: such a tail fits here.
    SidInfo local[2 * unsortedLimit];
    auto *tail = n <= 2 * unsortedLimit ? local : static_cast<SidInfo *>(malloc(size_t(n) * sizeof(SidInfo)));
    if (!tail)
        return false;
    std::copy(t->pSIList + mid, t->pSIList + end, tail);
    SidInfo *list = t->pSIList;
    uint32_t hi = mid;  // sorted entries [0, hi) not yet placed
    uint32_t out = end; // entries [out, end) are final
    for (uint32_t i = n; i-- > 0;) {
        const SidInfo &x = tail[i];
        // The first of [0, hi) after x: gallop down from hi, then bisect.
        uint32_t step = 1, above = hi, below = hi;
        while (below > 0 && stringBefore(t, x, list[below - 1])) {
            above = below - 1;
            below = above >= step ? above - step + 1 : 0;
            step *= 2;
        }
        // list[below-1] < x (or below == 0) and x < list[above] (or above == hi).
        uint32_t lo = below, top = above;
        while (lo < top) {
            const uint32_t m = lo + (top - lo) / 2;
            if (stringBefore(t, x, list[m]))
                top = m;
            else
                lo = m + 1;
        }
        const uint32_t moved = hi - lo;
        out -= moved;
        memmove(list + out, list + lo, size_t(moved) * sizeof(SidInfo));
        hi = lo;
        list[--out] = x;
    }
    if (tail != local)
        free(tail);
    return true;
}

// Sorts a tail by merging its ascending runs, pass by pass: names arrive in
// runs (a class lists its glyphs in order), and the few runs cost far fewer
// comparisons than sorting from scratch. Only a tail that fits the local
// buffer; false for a longer one.
bool sortTailByRuns(SidTable *t, SidInfo *tail, uint32_t n)
{
    SidInfo local[2 * unsortedLimit];
    uint32_t starts[2 * unsortedLimit + 1];
    if (n > 2 * unsortedLimit)
        return false;
    uint32_t runs = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (i == 0 || stringBefore(t, tail[i], tail[i - 1]))
            starts[runs++] = i;
    starts[runs] = n;
    SidInfo *from = tail, *to = local;
    auto byString = [t](const SidInfo &x, const SidInfo &y) { return stringBefore(t, x, y); };
    while (runs > 1) {
        uint32_t merged = 0;
        for (uint32_t r = 0; r < runs; r += 2) {
            const uint32_t a = starts[r], b = starts[r + 1 < runs ? r + 1 : runs], c = starts[r + 2 < runs ? r + 2 : runs];
            std::merge(from + a, from + b, from + b, from + c, to + a, byString);
            starts[merged++] = a;
        }
        starts[merged] = n;
        runs = merged;
        std::swap(from, to);
    }
    if (from != tail)
        std::copy(from, from + n, tail);
    return true;
}

} // namespace

void SidTableSort(SidTable *t)
{
    if (!t)
        return;
    const uint32_t sortedBefore = t->nsorted;
    rebuildById(t, sortedBefore);
    if (sortedBefore < t->ninfos) {
        // Only the tail needs sorting; it then merges into the sorted part.
        auto byString = [t](const SidInfo &x, const SidInfo &y) { return stringBefore(t, x, y); };
        SidInfo *tail = t->pSIList + sortedBefore, *last = t->pSIList + t->ninfos;
        if (!sortTailByRuns(t, tail, uint32_t(last - tail)))
            std::sort(tail, last, byString);
        if (!sortedBefore || !mergeTail(t, sortedBefore, t->ninfos))
            std::inplace_merge(t->pSIList, tail, last, byString);
        t->nsorted = t->ninfos;
    }
}

void SidTableDump(const SidTable *t)
{
    puts("Begin string to sid lookup table dump:");
    if (t) {
        auto low = [](const void *p) { return unsigned(uintptr_t(p)); };
        printf("pstrings = 0x%08x\n", low(t->pstrings));
        printf("lstrings = %u\n", t->lstrings);
        printf("nstrings = %u\n", t->nstrings);
        printf("pSIList = 0x%08x\n", low(t->pSIList));
        printf("pSIListR = 0x%08x\n", low(t->pSIListR));
        printf("linfos = %u\n", t->linfos);
        printf("ninfos = %u\n", t->ninfos);
        printf("nsorted = %u\n", t->nsorted);
        printf("sidnext = %lu\n", (unsigned long)t->sidnext);
        puts("Begin normal string to sid lookup list:");
        for (uint32_t i = 0; t->pSIList && i < t->ninfos; ++i)
            printf("#%u, sid = %lu, string = \"%s\"\n", i, (unsigned long)t->pSIList[i].sid, stringAt(t, t->pSIList[i]));
        puts("End normal string to sid lookup list.");
        puts("Begin reverse string to sid lookup list:");
        for (uint32_t i = 0; t->pSIListR && i < t->nsorted; ++i)
            printf("#%u, sid = %lu, string = \"%s\"\n", i, (unsigned long)t->pSIListR[i].sid,
                   stringAt(t, t->pSIListR[i]));
        puts("End reverse string to sid lookup list.");
    }
    puts("End string to sid lookup table dump.");
}
