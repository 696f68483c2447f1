#pragma once
// Zero-filled arrays for the layout model, through the library allocator so
// that tests can make allocations fail. Null when the size overflows.
#include "zovalloc.h"

#include <climits>
#include <cstddef>

template <class T> T *layoutArray(size_t count)
{
    if (count > size_t(INT_MAX) / sizeof(T))
        return nullptr;
    return static_cast<T *>(ttCalloc(int(count * sizeof(T))));
}
