/*
 * Hands out zeroed or resized heap blocks and moves exact byte counts to and from files. The
 * allocators consult one shared countdown before they touch the heap, so a test can make a chosen
 * allocation fail.
 */
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

namespace {

// Negative means the hook is off, 0 refuses, and a positive value is the number of successes left.
int allocsBeforeFailure = -1;

bool allocationAllowed()
{
    if (allocsBeforeFailure < 0)
        return true;
    if (allocsBeforeFailure == 0)
        return false;
    // Armed with 2, the calls give true, true, then false until rearmed, as 0 is not decremented.
    --allocsBeforeFailure;
    return true;
}

} // namespace

void zovSetAllocFailAfter(int n)
{
    allocsBeforeFailure = n < 0 ? -1 : n;
}

bool zovAllocFailArmed()
{
    return allocsBeforeFailure >= 0;
}

void *zovmalloc(int size)
{
    if (size == 0)
        size = 1;
    void *p = nullptr;
    // Testing the size first keeps a negative request from using up the countdown.
    if (size > 0 && allocationAllowed())
        p = calloc(1, size_t(size));
    if (!p)
        fprintf(stderr, "<zovmalloc> malloc failed for %d bytes\n", size);
    return p;
}

void **zovfree(void **p)
{
    if (!p || !*p)
        return nullptr;
    free(*p);
    *p = nullptr;
    return p;
}

void *ttCalloc(int size)
{
    if (size < 0 || !allocationAllowed())
        return nullptr;
    return calloc(1, size == 0 ? 1 : size_t(size));
}

void *zovrealloc(void *p, size_t size)
{
    if (!allocationAllowed())
        return nullptr;
    return realloc(p, size == 0 ? 1 : size);
}

int ttReadExact(FILE *file, void *buffer, int length)
{
    if (!file || length < 0 || (length > 0 && !buffer))
        return 1;
    return fread(buffer, 1, size_t(length), file) == size_t(length) ? 0 : 1;
}

int ttWriteExact(FILE *file, const void *data, int length)
{
    if (!file || length < 0 || (length > 0 && !data))
        return 1;
    return fwrite(data, 1, size_t(length), file) == size_t(length) ? 0 : 1;
}
