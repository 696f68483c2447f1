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

void SidTableSort(SidTable *t)
{
    if (!t)
        return;
    const uint32_t sortedBefore = t->nsorted;
    // The list by id: ids grow with every addition, so the old list followed
    // by the tail in order of addition is already in order.
    SidInfo *byId = t->linfos ? static_cast<SidInfo *>(zovrealloc(nullptr, size_t(t->linfos) * sizeof(SidInfo))) : nullptr;
    if (byId) {
        const uint32_t kept = t->pSIListR ? sortedBefore : 0;
        if (kept)
            std::copy(t->pSIListR, t->pSIListR + kept, byId);
        SidInfo *from = kept ? t->pSIList + kept : t->pSIList;
        std::copy(from, t->pSIList + t->ninfos, byId + kept);
        auto bySid = [](const SidInfo &x, const SidInfo &y) { return x.sid < y.sid; };
        if (!std::is_sorted(byId, byId + t->ninfos, bySid))
            std::sort(byId, byId + t->ninfos, bySid);
    }
    free(t->pSIListR);
    t->pSIListR = byId;
    if (sortedBefore < t->ninfos) {
        // Only the tail needs sorting; it then merges into the sorted part.
        auto byString = [t](const SidInfo &x, const SidInfo &y) { return strcmp(stringAt(t, x), stringAt(t, y)) < 0; };
        std::sort(t->pSIList + sortedBefore, t->pSIList + t->ninfos, byString);
        std::inplace_merge(t->pSIList, t->pSIList + sortedBefore, t->pSIList + t->ninfos, byString);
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
