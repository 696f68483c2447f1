#pragma once
// Small embedded bitmap table pairs built in the tests: strikes of index
// subtables, each with its glyph records, laid out the way the location and
// data tables are written (arrays and subtables per strike, records in
// subtable order).
#include "sfntbytes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

struct EbdtSubtable {
    uint16_t indexFormat;
    uint16_t imageFormat;
    uint16_t first;
    uint16_t last;
    // Formats 1 and 3: the record of each glyph that has one. Formats 2 and
    // 5: the records in order (format 5 takes its glyph ids from the keys).
    std::map<uint16_t, Bytes> records;
    // Formats 2 and 5: imageSize and the big metrics.
    Bytes shared;
};

struct EbdtStrike {
    uint8_t ppemX;
    uint8_t ppemY;
    int8_t flags;
    std::vector<EbdtSubtable> subtables;
    Bytes hori = Bytes(12, 0);
    Bytes vert = Bytes(12, 0);
    uint8_t bitDepth = 1;
};

struct EbdtPair {
    Bytes location;
    Bytes data;
};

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

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline EbdtPair buildEbdtPair(const std::vector<EbdtStrike> &strikes)
{
    EbdtPair t;
    append32(t.data, 0x20000);
    append32(t.location, 0x20000);
    append32(t.location, uint32_t(strikes.size()));
    Bytes tail;
    const uint32_t tablesStart = 8 + 48 * uint32_t(strikes.size());
    for (const EbdtStrike &s : strikes) {
        const uint32_t arrayOffset = tablesStart + uint32_t(tail.size());
        Bytes array, bodies;
        const uint32_t arrayLength = 8 * uint32_t(s.subtables.size());
        uint16_t start = 0xFFFF, end = 0;
        for (const EbdtSubtable &sub : s.subtables) {
            start = std::min(start, sub.first);
            end = std::max(end, sub.last);
            append16(array, sub.first);
            append16(array, sub.last);
            append32(array, arrayLength + uint32_t(bodies.size()));
            append16(bodies, sub.indexFormat);
            append16(bodies, sub.imageFormat);
            const uint32_t imageDataOffset = uint32_t(t.data.size());
            append32(bodies, imageDataOffset);
            if (sub.indexFormat == 1 || sub.indexFormat == 3) {
                uint32_t offset = 0;
                for (uint32_t g = sub.first; g <= uint32_t(sub.last) + 1; ++g) {
                    sub.indexFormat == 1 ? append32(bodies, offset) : append16(bodies, offset);
                    auto it = sub.records.find(uint16_t(g));
                    if (g <= sub.last && it != sub.records.end()) {
                        t.data.insert(t.data.end(), it->second.begin(), it->second.end());
                        offset += uint32_t(it->second.size());
                    }
                }
            } else {
                bodies.insert(bodies.end(), sub.shared.begin(), sub.shared.end());
                if (sub.indexFormat == 5) {
                    append32(bodies, uint32_t(sub.records.size()));
                    for (const auto &[gid, record] : sub.records)
                        append16(bodies, gid);
                }
                for (const auto &[gid, record] : sub.records)
                    t.data.insert(t.data.end(), record.begin(), record.end());
            }
        }
        append32(t.location, arrayOffset);
        append32(t.location, uint32_t(array.size() + bodies.size()));
        append32(t.location, uint32_t(s.subtables.size()));
        append32(t.location, 0);
        t.location.insert(t.location.end(), s.hori.begin(), s.hori.end());
        t.location.insert(t.location.end(), s.vert.begin(), s.vert.end());
        append16(t.location, s.subtables.empty() ? 0 : start);
        append16(t.location, s.subtables.empty() ? 0 : end);
        t.location.push_back(s.ppemX);
        t.location.push_back(s.ppemY);
        t.location.push_back(s.bitDepth);
        t.location.push_back(uint8_t(s.flags));
        tail.insert(tail.end(), array.begin(), array.end());
        tail.insert(tail.end(), bodies.begin(), bodies.end());
    }
    t.location.insert(t.location.end(), tail.begin(), tail.end());
    return t;
}

// Line metrics bytes: ascender, descender, the rest zero.
inline Bytes lineMetrics(int8_t ascender, int8_t descender)
{
    Bytes b(12, 0);
    b[0] = uint8_t(ascender);
    b[1] = uint8_t(descender);
    return b;
}

// A fixture with every index format the codec writes and the bitmap image
// formats 1, 2, 5, 6 and 7, in two strikes: (12, 12) horizontal and (10, 14)
// vertical. Strike order in the file is (10, 14) first.
inline std::vector<EbdtStrike> ebdtFixtureStrikes(bool sortedOrder = false)
{
    // Small metrics (h, w, bx, by, adv) and byte-aligned rows.
    EbdtSubtable f1{1, 1, 10, 14, {}, {}};
    f1.records[10] = {2, 3, 0, 2, 4, 0xA0, 0x40};
    f1.records[13] = {1, 9, 1, 1, 10, 0xFF, 0x80};
    f1.records[14] = {1, 1, 0, 1, 2, 0x80};
    // Big metrics and byte-aligned rows.
    EbdtSubtable f3{3, 6, 20, 21, {}, {}};
    f3.records[20] = {2, 2, 0, 2, 3, 0xFF, 0, 3, 0x80, 0x40};
    f3.records[21] = {2, 2, 1, 2, 3, 0xFE, 1, 3, 0xC0, 0xC0};
    // imageSize 1, big metrics 3 high and 2 wide, bit-aligned records.
    const Bytes shared = {0, 0, 0, 1, 3, 2, 0, 3, 3, 0xFF, 0, 3};
    EbdtSubtable f2{2, 5, 30, 31, {{30, {0xA8}}, {31, {0x54}}}, shared};
    EbdtSubtable f5{5, 5, 40, 45, {{40, {0xFC}}, {42, {0x04}}, {45, {0x80}}}, shared};
    // Big metrics, bit-aligned: 3 wide, 3 high in 2 bytes.
    EbdtSubtable f7{1, 7, 50, 50, {{50, {3, 3, 0, 3, 4, 0xFF, 0, 4, 0xAA, 0x80}}}, {}};
    // A composite: big metrics, two components.
    EbdtSubtable f9{1, 9, 80, 80, {{80, {2, 2, 0, 2, 3, 0, 0, 3, 0, 2, 0, 20, 0, 0, 0, 21, 1, 0}}}, {}};
    EbdtStrike horizontal{12, 12, 0x01, {f1, f3, f2, f5, f7, f9}};
    horizontal.hori = lineMetrics(10, -2);
    // Small vertical metrics (h, w, vbx, vby, vadv), bit-aligned.
    EbdtSubtable v2{1, 2, 60, 61, {}, {}};
    v2.records[60] = {3, 3, 0xFF, 0, 4, 0xAA, 0x80};
    v2.records[61] = {1, 4, 0xFE, 1, 2, 0x90};
    EbdtStrike vertical{10, 14, 0x02, {v2}};
    vertical.vert = lineMetrics(5, -5);
    if (sortedOrder)
        return {horizontal, vertical};
    return {vertical, horizontal};
}

// Gray level of pixel (x, y) of a glyph in the gray fixture.
inline uint32_t ebdtGrayLevel(int glyph, int x, int y, int depth)
{
    return uint32_t(x * 5 + y * 3 + glyph * 7 + 1) & ((1u << depth) - 1);
}

// The gray fixture's pixels of a glyph, depth bits each, rows one after the
// other (bit-aligned) or each starting on a byte.
inline Bytes ebdtGrayBits(int glyph, int width, int height, int depth, bool bitAligned)
{
    const uint32_t rowBits = uint32_t(width * depth);
    const uint32_t rowBytes = (rowBits + 7) / 8;
    Bytes out(bitAligned ? (rowBits * height + 7) / 8 : rowBytes * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = ebdtGrayLevel(glyph, x, y, depth);
            const uint32_t at = (bitAligned ? y * rowBits : y * rowBytes * 8) + uint32_t(x * depth);
            for (int b = 0; b < depth; ++b)
                if (v & (1u << (depth - 1 - b)))
                    out[(at + b) / 8] |= uint8_t(0x80 >> ((at + b) % 8));
        }
    return out;
}

// A horizontal strike of ppem 12 with depth-bit pixels, in the bitmap image
// formats 1, 2, 5, 6 and 7 and every index format the codec writes. No
// glyph's bit-aligned pixels take as many bytes as one-bit byte-aligned rows
// of its size would: FreeType takes such a record for byte-aligned.
inline EbdtStrike ebdtGrayStrike(uint8_t depth)
{
    auto small = [&](int g, uint8_t w, uint8_t h, bool bitAligned) {
        return cat({{h, w, 0, h, uint8_t(w + 1)}, ebdtGrayBits(g, w, h, depth, bitAligned)});
    };
    auto big = [&](int g, uint8_t w, uint8_t h, bool bitAligned) {
        return cat({{h, w, 0, h, uint8_t(w + 1), uint8_t(-w / 2), 0, uint8_t(h + 1)},
                    ebdtGrayBits(g, w, h, depth, bitAligned)});
    };
    EbdtSubtable f1{1, 1, 10, 11, {{10, small(10, 5, 2, false)}, {11, small(11, 5, 3, false)}}, {}};
    EbdtSubtable f2{1, 2, 15, 15, {{15, small(15, 6, 2, true)}}, {}};
    EbdtSubtable f3{3, 6, 20, 21, {{20, big(20, 3, 4, false)}, {21, big(21, 7, 1, false)}}, {}};
    // imageSize, then big metrics 3 high and 6 wide.
    auto shape = [&](int g) { return ebdtGrayBits(g, 6, 3, depth, true); };
    Bytes shared;
    append32(shared, uint32_t(shape(0).size()));
    shared.insert(shared.end(), {3, 6, 0, 3, 7, uint8_t(-3), 0, 4});
    EbdtSubtable f4{2, 5, 30, 31, {{30, shape(30)}, {31, shape(31)}}, shared};
    EbdtSubtable f5{5, 5, 40, 42, {{40, shape(40)}, {42, shape(42)}}, shared};
    EbdtSubtable f7{1, 7, 50, 50, {{50, big(50, 9, 2, true)}}, {}};
    EbdtStrike s{12, 12, 0x01, {f1, f2, f3, f4, f5, f7}};
    s.hori = lineMetrics(10, -2);
    s.bitDepth = depth;
    return s;
}
