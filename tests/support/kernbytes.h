#pragma once
// 'kern' tables built byte by byte for the codec and node tests: format 0
// bodies, an Apple state table body, subtables and tables of both layouts.
#include "sfntbytes.h"

#include <cstdint>
#include <vector>

namespace kernbytes {

inline void append16(Bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

inline void append32(Bytes &b, uint32_t v)
{
    append16(b, v >> 16);
    append16(b, v & 0xFFFF);
}

inline Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Pair {
    uint16_t left, right;
    int16_t value;
    bool operator==(const Pair &o) const { return left == o.left && right == o.right && value == o.value; }
};

// searchRange, entrySelector and rangeShift for n pairs, as the format
// defines them (entrySelector 65535 without pairs).
inline std::vector<uint16_t> searchWords(uint32_t n)
{
    uint32_t p = n ? 1 : 0, log = n ? 0 : 0xFFFF;
    while (p && p * 2 <= n) {
        p *= 2;
        ++log;
    }
    return {uint16_t(6 * p), uint16_t(log), uint16_t(6 * (n - p))};
}

// A format 0 body; the search words as given, or computed when search is empty.
inline Bytes format0Body(const std::vector<Pair> &pairs, std::vector<uint16_t> search = {}, bool terminator = false)
{
    const uint32_t n = uint32_t(pairs.size());
    if (search.empty())
        search = searchWords(n);
    Bytes b;
    append16(b, n);
    for (uint16_t w : search)
        append16(b, w);
    for (const Pair &p : pairs) {
        append16(b, p.left);
        append16(b, p.right);
        append16(b, uint16_t(p.value));
    }
    if (terminator)
        b = b + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    return b;
}

// Apple state table body: 2 glyph classes, 2 states of 4 bytes, 4 entry
// words, 2 value words; offsets from the start of the body.
inline Bytes stateBody(uint16_t stateSize = 4, uint16_t classTable = 10, uint16_t nGlyphs = 2, uint16_t valueTable = 32)
{
    Bytes b;
    for (uint16_t w : {stateSize, classTable, uint16_t(16), uint16_t(24), valueTable})
        append16(b, w);
    append16(b, 3); // firstGlyph
    append16(b, nGlyphs);
    b = b + Bytes{1, 2};
    b = b + Bytes{0, 1, 2, 3, 3, 2, 1, 0};
    for (uint16_t w : {0x0100, 0x8000, 0x0200, 0x0001})
        append16(b, w);
    for (uint16_t w : {0xFFF6, 0x0014})
        append16(b, w);
    return b;
}

inline Bytes v0Sub(uint16_t coverage, const Bytes &body, int length = -1, uint16_t version = 0)
{
    Bytes b;
    append16(b, version);
    append16(b, length < 0 ? uint32_t(6 + body.size()) : uint32_t(length));
    append16(b, coverage);
    return b + body;
}

inline Bytes v1Sub(uint16_t coverage, const Bytes &body, int64_t length = -1, uint16_t tupleIndex = 0)
{
    Bytes b;
    append32(b, length < 0 ? uint32_t(8 + body.size()) : uint32_t(length));
    append16(b, coverage);
    append16(b, tupleIndex);
    return b + body;
}

inline Bytes v0Table(const std::vector<Bytes> &subs, int count = -1)
{
    Bytes b;
    append16(b, 0);
    append16(b, count < 0 ? uint32_t(subs.size()) : uint32_t(count));
    for (const Bytes &s : subs)
        b = b + s;
    return b;
}

inline Bytes v1Table(const std::vector<Bytes> &subs, int64_t count = -1)
{
    Bytes b;
    append32(b, 0x00010000);
    append32(b, count < 0 ? uint32_t(subs.size()) : uint32_t(count));
    for (const Bytes &s : subs)
        b = b + s;
    return b;
}

} // namespace kernbytes
