#pragma once
// Memory blocks taken for one call of a cut and released on every way out.
// A request that is out of range, beyond the blocks' count or refused by
// the allocator marks the whole set failed and gives null.
#include "zovalloc.h"

template <int N> struct CallBlocks {
    void *p[N] = {};
    int n = 0;
    bool failed = false;
    // cleared: false for a block that is written before it is read (the
    // clearing of small blocks cost as much as taking them).
    template <class T> T *get(long count, bool cleared = true)
    {
        if (n >= N || count < 1 || count > (1L << 28) / long(sizeof(T))) {
            failed = true;
            return nullptr;
        }
        const int bytes = int(count * long(sizeof(T)));
        void *b = cleared ? zovmalloc(bytes) : zovrealloc(nullptr, size_t(bytes));
        if (!b)
            failed = true;
        else
            p[n++] = b;
        return static_cast<T *>(b);
    }
    CallBlocks() = default;
    CallBlocks(const CallBlocks &) = delete;
    CallBlocks &operator=(const CallBlocks &) = delete;
    ~CallBlocks()
    {
        for (int i = 0; i < n; ++i)
            zovfree(&p[i]);
    }
};
