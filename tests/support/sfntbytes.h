#pragma once
// Big-endian fields of font bytes built or read by the C library tests,
// bounds-checked through at() so a wrong offset fails the test, not memory.
#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline uint32_t be32(const Bytes &b, size_t at)
{
    return (uint32_t(b.at(at)) << 24) | (uint32_t(b.at(at + 1)) << 16) | (uint32_t(b.at(at + 2)) << 8) | b.at(at + 3);
}

inline uint16_t be16(const Bytes &b, size_t at) { return uint16_t((b.at(at) << 8) | b.at(at + 1)); }

inline void put32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = uint8_t(v >> (24 - 8 * i));
}

inline void put16(Bytes &b, size_t at, uint16_t v)
{
    b.at(at) = uint8_t(v >> 8);
    b.at(at + 1) = uint8_t(v);
}

inline uint32_t padded(uint32_t n) { return (n + 3) & ~3u; }
