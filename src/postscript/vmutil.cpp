/*
 * Allocates, frees, resizes and fills memory blocks while counting the bytes in use and their
 * peak. A null heap goes to the C allocator; any other heap is an arena that links its blocks in a
 * list, so destroying it releases whatever it still holds. Both kinds of allocation pass through
 * allocCounted, and a release subtracts the size its caller passes, which therefore has to be the
 * size once asked for.
 */
#include "vmutil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// 64 bits inside, so that no count of live bytes can overflow.
VM_Counters VM_Count = {0, 0, 0};

namespace {

// References into VM_Count, so the inline counting in the header and the code here change the same
// numbers.
int64_t &used = VM_Count.used, &peak = VM_Count.peak, &reported = VM_Count.reported;
int32_t failAfter = 0, failures = 0;

// A block of a private arena sits behind this header, so that the arena can
// check and free all its blocks; the header carries the size asked for.
struct ArenaBlock {
    ArenaBlock *prev, *next;
    int64_t size;
    uint32_t magic;
    uint32_t pad;
};
constexpr uint32_t kBlockMagic = 0x564d424b;
constexpr uint32_t kArenaMagic = 0x564d4152;

// Counts down to one forced failure: with failAfter at 3, two calls pass, the third reaches 0 and
// fails, and later calls pass because 0 means off.
bool failNow()
{
    if (failAfter <= 0)
        return false;
    if (--failAfter == 0) {
        ++failures;
        return true;
    }
    return false;
}

} // namespace

struct VM_Arena {
    uint32_t magic;
    ArenaBlock *blocks;
};

namespace {

void *arenaAlloc(VM_Arena *a, int32_t size)
{
    // calloc clears the header too, so prev starts null as a new list head needs.
    auto *b = static_cast<ArenaBlock *>(std::calloc(1, sizeof(ArenaBlock) + size_t(size)));
    if (!b)
        return nullptr;
    b->size = size;
    b->magic = kBlockMagic;
    b->next = a->blocks;
    if (a->blocks)
        a->blocks->prev = b;
    a->blocks = b;
    return b + 1;
}

// Compares addresses only and never reads b, so a pointer from elsewhere is turned down before its
// supposed header is touched.
bool arenaOwns(const VM_Arena *a, const ArenaBlock *b)
{
    for (const ArenaBlock *p = a->blocks; p; p = p->next)
        if (p == b)
            return true;
    return false;
}

bool arenaFree(VM_Arena *a, void *block)
{
    if (!a || a->magic != kArenaMagic)
        return false;
    ArenaBlock *b = static_cast<ArenaBlock *>(block) - 1;
    if (!arenaOwns(a, b) || b->magic != kBlockMagic)
        return false;
    if (b->prev)
        b->prev->next = b->next;
    else
        a->blocks = b->next;
    if (b->next)
        b->next->prev = b->prev;
    b->magic = 0;
    std::free(b);
    return true;
}

} // namespace

void LIB_Signal(uint32_t code)
{
    std::printf("LIB_Signal -> %u\n", code);
}

void VM_Report()
{
    std::printf("Used memory by VM_UTIL : %lld %lld (max: %lld)\n", static_cast<long long>(used),
                static_cast<long long>(used - reported), static_cast<long long>(peak));
    // The second number printed is the change since the last report; this line starts the next
    // interval.
    reported = used;
}

namespace {

// Both allocations fail, report and count alike; only the clearing differs.
void *allocCounted(int32_t size, VM_Heap heap, bool cleared)
{
    // A size below 1 gives null without a report and does not use up the failNow countdown.
    if (size < 1)
        return nullptr;
    void *block = nullptr;
    if (!failNow()) {
        if (heap)
            block = arenaAlloc(heap, size);
        else
            block = cleared ? std::calloc(1, size_t(size)) : std::malloc(size_t(size));
    }
    if (!block) {
        VM_Report();
        LIB_Signal(0);
        return nullptr;
    }
    // The counters follow the sizes asked for.
    used += size;
    if (used > peak)
        peak = used;
    return block;
}

} // namespace

void *VM_Alloc(int32_t size, VM_Heap heap)
{
    return allocCounted(size, heap, true);
}

void *VM_Alloc_Uncleared(int32_t size, VM_Heap heap)
{
    return allocCounted(size, heap, false);
}

void VM_Free(int32_t size, void *block, VM_Heap heap)
{
    if (size < 1 || !block)
        return;
    if (heap) {
        if (!arenaFree(heap, block)) {
            LIB_Signal(0);
            return;
        }
    } else {
        std::free(block);
    }
    used -= size;
}

void VM_Zero(int32_t size, void *block)
{
    if (size >= 1 && block)
        std::memset(block, 0, size_t(size));
}

void VM_Fill(int32_t size, void *block, unsigned char byte)
{
    if (size >= 1 && block)
        std::memset(block, byte, size_t(size));
}

void VM_Copy(int32_t size, const void *source, void *destination)
{
    if (size >= 1 && source && destination)
        std::memmove(destination, source, size_t(size));
}

void VM_Copy_Fill(int32_t n, const void *source, unsigned char fill, int32_t size, void *destination)
{
    if (!destination || size < 1)
        return;
    const int32_t count = n < size ? n : size;
    // The source may overlap the destination: copy it aside before filling.
    unsigned char *saved = nullptr;
    if (count > 0 && source) {
        saved = static_cast<unsigned char *>(std::malloc(size_t(count)));
        if (saved)
            std::memcpy(saved, source, size_t(count));
    }
    // With n 3 and size 8, the result is 3 source bytes followed by 5 fill bytes.
    std::memset(destination, fill, size_t(size));
    if (saved) {
        std::memcpy(destination, saved, size_t(count));
        std::free(saved);
    }
}

// Resizing goes through a new block, so addresses into the old one become stale. Growing from 4 to
// 10 bytes copies 4 and leaves 6 zero; a newSize below 1 only frees and returns null.
void *VM_Realloc(int32_t oldSize, int32_t newSize, void *block, VM_Heap heap)
{
    void *result = nullptr;
    if (newSize >= 1) {
        result = VM_Alloc(newSize, heap);
        if (result && block && oldSize >= 1)
            std::memcpy(result, block, size_t(oldSize < newSize ? oldSize : newSize));
    }
    if (oldSize >= 1)
        VM_Free(oldSize, block, heap);
    return result;
}

void VM_Append(const void *source, int32_t size, void **block, int32_t *used_, VM_Heap heap)
{
    if (!block || !used_ || size < 1)
        return;
    // The first append starts a block at offset 0, whatever used_ holds. used_ is only read here,
    // so the caller must advance it.
    if (!*block) {
        *block = VM_Alloc(size, heap);
        VM_Copy(size, source, *block);
        return;
    }
    // Summed in 64 bits: 2147483000 + 1000 would wrap in 32, and here it returns with the block
    // unchanged.
    const int64_t total = int64_t(*used_) + size;
    if (total > INT32_MAX)
        return;
    unsigned char *p = static_cast<unsigned char *>(*block);
    VM_Resize(*used_, int32_t(total), &p, heap);
    *block = p;
    if (p)
        VM_Copy(size, source, p + *used_);
}

bool VM_Create_Heap(VM_Heap *heap, int32_t initialSize)
{
    if (!heap)
        return false;
    *heap = static_cast<VM_Arena *>(std::calloc(1, sizeof(VM_Arena)));
    if (!*heap)
        return false;
    (*heap)->magic = kArenaMagic;
    return true;
}

bool VM_Destroy_Heap(VM_Heap *heap)
{
    if (!heap || !*heap)
        return true;
    VM_Arena *a = *heap;
    if (a->magic != kArenaMagic)
        return false;
    // The arena frees all its blocks at once; what they counted goes with them.
    for (ArenaBlock *b = a->blocks; b;) {
        // next has to be read before its block is freed.
        ArenaBlock *next = b->next;
        used -= b->size;
        std::free(b);
        b = next;
    }
    a->magic = 0;
    std::free(a);
    *heap = nullptr;
    return true;
}

void VM_Check_Heap(VM_Heap heap)
{
    bool ok = true;
    if (heap) {
        ok = heap->magic == kArenaMagic;
        // Checks each block's mark and that its successor points back to it; a wrong arena mark
        // keeps the list from being walked.
        for (ArenaBlock *b = ok ? heap->blocks : nullptr; b; b = b->next)
            if (b->magic != kBlockMagic || (b->next && b->next->prev != b))
                ok = false;
    }
    if (!ok) {
        std::printf(" Heap kaputt \n");
        std::printf(" Zone %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(heap)));
    }
}

int32_t VM_Array_Size(int64_t count, int64_t recordSize)
{
    if (count < 0 || recordSize < 0)
        return -1;
    // Dividing first avoids overflow: 600000000 records of 4 bytes exceed 2147483647 / 4 =
    // 536870911 and give -1. A record size of 0 skips the division and gives 0.
    if (recordSize != 0 && count > INT32_MAX / recordSize)
        return -1;
    return int32_t(count * recordSize);
}

int64_t VM_Bytes_Used() { return used; }
int64_t VM_Bytes_Peak() { return peak; }
int64_t VM_Bytes_Reported() { return reported; }

void VM_Set_Fail_After(int32_t n)
{
    failAfter = n;
    failures = 0;
}

int32_t VM_Failures() { return failures; }
