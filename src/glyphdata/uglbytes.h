#pragma once
// A private copy of a font table's bytes for a glyph source, freed with
// std::free. A table of megabytes lands on pages never touched before, and
// on some machines taking each 4 KB page costs more than copying it: such
// a copy asks for large pages where the system grants them on request
// (its failure changes nothing but the speed).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// Asks for large pages over a block of megabytes not yet touched.
inline void uglAdviseLargePages(uint8_t *block, size_t length)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t kLarge = size_t(2) << 20;
    if (block && length >= kLarge) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const uintptr_t start = (uintptr_t(block) + page - 1) / page * page;
        const uintptr_t end = (uintptr_t(block) + length) / page * page;
        if (page > 0 && end > start)
            madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
    }
#else
    (void)block;
    (void)length;
#endif
}

inline uint8_t *uglCopyBytes(const uint8_t *bytes, size_t length)
{
    auto *copy = static_cast<uint8_t *>(std::malloc(length ? length : 1));
    if (!copy)
        return nullptr;
    uglAdviseLargePages(copy, length);
    if (length)
        std::memcpy(copy, bytes, length);
    return copy;
}
