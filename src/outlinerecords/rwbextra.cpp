/*
 * Handles a byte block that carries its own length: copying and comparing both take the byte count
 * from extra_size.
 */
#include "rwbextra.h"

#include "zovalloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

int extra_size(const void *block)
{
    if (!block)
        return 0;
    int32_t length;
    // Copied bytewise, so block need not be aligned for an int32_t.
    std::memcpy(&length, block, sizeof length);
    return length > 3 ? length : 0;
}

int extra_copy(void **held, const void *source)
{
    if (!held)
        return 0;
    const int size = extra_size(source);
    void *copy = nullptr;
    if (size > 0) {
        copy = ttCalloc(size);
        if (!copy)
            return 1;
        std::memcpy(copy, source, size_t(size));
    }
    // Freed only once the copy is complete, so source may be *held itself; an absent source leaves
    // *held null.
    std::free(*held);
    *held = copy;
    return 0;
}

int extra_compare(const void *a, const void *b)
{
    const int size = extra_size(a);
    if (size != extra_size(b))
        return 1;
    // Two absent blocks compare equal, such as null and a length word of 3.
    return size > 0 && std::memcmp(a, b, size_t(size)) != 0 ? 1 : 0;
}

void extra_free(void **held)
{
    zovfree(held);
}
