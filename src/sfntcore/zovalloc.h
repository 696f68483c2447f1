#pragma once
// Heap and exact-length file primitives shared by the C-style font library.
// Every block from here is released with the C free, directly or via zovfree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// max(size, 1) zeroed bytes; null after a message on stderr when the block
// cannot be had (a negative size counts as such a failure).
void *zovmalloc(int size);

// Frees *p when it is not null and nulls it; returns p, or null when there
// was nothing to free.
void **zovfree(void **p);

template <class T> T **zovfree(T **p)
{
    if (!p || !*p)
        return nullptr;
    std::free(const_cast<void *>(static_cast<const void *>(*p)));
    *p = nullptr;
    return p;
}

// Zeroed block of size bytes without any message; null for a negative size.
// A size of 0 still yields a valid block, so callers can tell it from failure.
void *ttCalloc(int size);

// The start of an encoder: its output block and length are cleared; false
// when either pointer is missing.
inline bool ttClearOutput(uint8_t **data, uint32_t *length)
{
    if (!data || !length)
        return false;
    *data = nullptr;
    *length = 0;
    return true;
}

// realloc that goes through the same failure hook as the allocators above;
// on failure p is left untouched. A size of 0 is taken as 1.
void *zovrealloc(void *p, size_t size);

// 0 when exactly length bytes moved, else 1.
int ttReadExact(FILE *file, void *buffer, int length);
int ttWriteExact(FILE *file, const void *data, int length);

// Test hook: let the next n allocations succeed and fail every one after
// them, until it is called again; n < 0 turns failing off.
void zovSetAllocFailAfter(int n);
// Whether that hook is counting: block caches must allocate then, so that
// the hook reaches every allocation it counts.
bool zovAllocFailArmed();

// A zeroed block of count elements without any message, null when it cannot
// be had or its size leaves the allocator's range.
template <class T> T *ttCallocArray(unsigned long long count)
{
    const unsigned long long bytes = count * sizeof(T);
    if (count > 0x7FFFFFFFull || bytes > 0x7FFFFFFFull)
        return nullptr;
    return static_cast<T *>(ttCalloc(int(bytes)));
}
