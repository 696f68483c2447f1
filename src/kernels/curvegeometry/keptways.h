#pragma once

// A table of answers kept by the hash of what they read, two entries to a
// set: with one, two keys of the same set that come back in turn (an
// outline's contour pairs asked again in another order) push each other
// out. The newer of a set's two stays when a third comes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Folds the types and coordinate bits of points f..l (one-based) into h, so
// that only bit-identical points give the same key.
inline uint64_t keptHashPoints(uint64_t h, const int16_t *types, const float *x, const float *y, int f, int l)
{
    for (int p = f - 1; p < l; ++p) {
        uint32_t wx, wy;
        std::memcpy(&wx, x + p, sizeof wx);
        std::memcpy(&wy, y + p, sizeof wy);
        h = (h ^ (uint64_t(wx) << 32 ^ wy)) * 1099511628211ull;
        h = (h ^ uint16_t(types[p])) * 1099511628211ull;
    }
    return h;
}

template <class Entry>
struct KeptWays {
    std::vector<Entry> entries;
    std::vector<uint8_t> newer; // per set, the way used last

    explicit KeptWays(size_t count) : entries(count < 2 ? 2 : count), newer(entries.size() / 2, 0) {}

    size_t setOf(uint64_t hash) const { return size_t(hash >> 20) % newer.size(); }

    // The entry of hash that same(entry) accepts, or null.
    template <class Same>
    Entry *find(uint64_t hash, Same same)
    {
        const size_t s = setOf(hash);
        for (uint8_t w = 0; w < 2; ++w)
            if (same(entries[2 * s + w])) {
                newer[s] = w;
                return &entries[2 * s + w];
            }
        return nullptr;
    }

    // The entry a new answer of hash goes to: an unused one of its set
    // (used(entry) false), else the older.
    template <class Used>
    Entry &slot(uint64_t hash, Used used)
    {
        const size_t s = setOf(hash);
        uint8_t w = !used(entries[2 * s]) ? 0 : (!used(entries[2 * s + 1]) ? 1 : uint8_t(1 - newer[s]));
        newer[s] = w;
        return entries[2 * s + w];
    }
};
