#pragma once
// Small 'COLR' and 'CPAL' tables built byte by byte in the canonical layout
// the encoders write (header, records, later data), for the codec and node
// tests. Glyph IDs are those of DejaVuSans, whose copies carry them.
#include "sfntbytes.h"

#include <array>
#include <cstdint>
#include <vector>

inline const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const uint32_t kTagCOLR = 0x434F4C52;
inline const uint32_t kTagCPAL = 0x4350414C;

inline void add8(Bytes &b, uint8_t v) { b.push_back(v); }
inline void add16(Bytes &b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void add24(Bytes &b, uint32_t v)
{
    add8(b, uint8_t(v >> 16));
    add16(b, uint16_t(v));
}
inline void add32(Bytes &b, uint32_t v)
{
    add16(b, uint16_t(v >> 16));
    add16(b, uint16_t(v));
}
inline void addBytes(Bytes &b, const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); }

// Copies of a table cut short or with one field changed, for damaged cases.
inline Bytes cutTo(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}
inline Bytes with16(Bytes b, size_t at, uint16_t v)
{
    put16(b, at, v);
    return b;
}
inline Bytes with32(Bytes b, size_t at, uint32_t v)
{
    put32(b, at, v);
    return b;
}

using BaseRecord = std::array<uint16_t, 3>; // glyphID, firstLayerIndex, numLayers
using LayerRecord = std::array<uint16_t, 2>; // glyphID, paletteIndex
using Color = std::array<uint8_t, 4>; // blue, green, red, alpha

// The five later offsets of a version-1 header, relative to the start of the
// later block; -1 for none.
using LaterOffsets = std::array<int32_t, 5>;
inline const LaterOffsets kNoLater = {-1, -1, -1, -1, -1};

// Version 0, or version 1 with `later` after the layer records.
inline Bytes colrTable(const std::vector<BaseRecord> &bases, const std::vector<LayerRecord> &layers,
                       uint16_t version = 0, const Bytes &later = {}, const LaterOffsets &laterOffsets = kNoLater)
{
    const uint32_t header = version == 1 ? 34 : 14;
    const uint32_t baseAt = header, layerAt = header + 6 * uint32_t(bases.size());
    const uint32_t laterAt = layerAt + 4 * uint32_t(layers.size());
    Bytes b;
    add16(b, version);
    add16(b, uint16_t(bases.size()));
    add32(b, bases.empty() ? 0 : baseAt);
    add32(b, layers.empty() ? 0 : layerAt);
    add16(b, uint16_t(layers.size()));
    if (version == 1)
        for (int32_t offset : laterOffsets)
            add32(b, offset < 0 ? 0 : uint32_t(offset) + laterAt);
    for (const BaseRecord &r : bases)
        for (uint16_t v : r)
            add16(b, v);
    for (const LayerRecord &r : layers)
        for (uint16_t v : r)
            add16(b, v);
    addBytes(b, later);
    return b;
}

// Version-1 subtables: a BaseGlyphList whose one glyph paints the one layer
// of the LayerList (a glyph filled with a solid colour), then a ClipList.
// Offsets of the three within the block in *offsets.
inline Bytes colrLaterBlock(uint16_t baseGlyph, uint16_t layerGlyph, uint16_t paletteIndex,
                            LaterOffsets *offsets)
{
    Bytes baseList;
    add32(baseList, 1);
    add16(baseList, baseGlyph);
    add32(baseList, 10);
    add8(baseList, 1); // PaintColrLayers
    add8(baseList, 1);
    add32(baseList, 0);
    Bytes layerList;
    add32(layerList, 1);
    add32(layerList, 8);
    add8(layerList, 10); // PaintGlyph
    add24(layerList, 6);
    add16(layerList, layerGlyph);
    add8(layerList, 2); // PaintSolid
    add16(layerList, paletteIndex);
    add16(layerList, 0x4000);
    Bytes clipList;
    add8(clipList, 1);
    add32(clipList, 1);
    add16(clipList, baseGlyph);
    add16(clipList, baseGlyph);
    add24(clipList, 12);
    add8(clipList, 1); // ClipBox format 1
    for (int16_t v : {10, -20, 900, 1200})
        add16(clipList, uint16_t(v));
    Bytes block = baseList;
    *offsets = {0, int32_t(block.size()), -1, -1, -1};
    addBytes(block, layerList);
    (*offsets)[2] = int32_t(block.size());
    addBytes(block, clipList);
    return block;
}

// The optional arrays of CPAL version 1.
struct CpalV1 {
    std::vector<uint32_t> types;        // empty: offset 0
    std::vector<uint16_t> labels;       // empty: offset 0
    std::vector<uint16_t> entryLabels;  // empty: offset 0
};

// Any indices and records, as a file may share them.
inline Bytes cpalTable(uint16_t numPaletteEntries, const std::vector<uint16_t> &indices,
                       const std::vector<Color> &records, uint16_t version = 0, const CpalV1 &v1 = {})
{
    const uint32_t header = 12 + 2 * uint32_t(indices.size()) + (version == 1 ? 12 : 0);
    const uint32_t recordsEnd = header + 4 * uint32_t(records.size());
    Bytes b;
    add16(b, version);
    add16(b, numPaletteEntries);
    add16(b, uint16_t(indices.size()));
    add16(b, uint16_t(records.size()));
    add32(b, records.empty() ? 0 : header);
    for (uint16_t i : indices)
        add16(b, i);
    if (version == 1) {
        uint32_t at = recordsEnd;
        add32(b, v1.types.empty() ? 0 : at);
        at += 4 * uint32_t(v1.types.size());
        add32(b, v1.labels.empty() ? 0 : at);
        at += 2 * uint32_t(v1.labels.size());
        add32(b, v1.entryLabels.empty() ? 0 : at);
    }
    for (const Color &c : records)
        b.insert(b.end(), c.begin(), c.end());
    for (uint32_t t : v1.types)
        add32(b, t);
    for (uint16_t l : v1.labels)
        add16(b, l);
    for (uint16_t l : v1.entryLabels)
        add16(b, l);
    return b;
}

// Unshared palettes of equal size, as the encoder writes them.
inline Bytes cpalPalettes(const std::vector<std::vector<Color>> &palettes, uint16_t version = 0,
                          const CpalV1 &v1 = {})
{
    const uint16_t n = palettes.empty() ? 0 : uint16_t(palettes[0].size());
    std::vector<uint16_t> indices;
    std::vector<Color> records;
    for (const auto &p : palettes) {
        indices.push_back(uint16_t(records.size()));
        records.insert(records.end(), p.begin(), p.end());
    }
    return cpalTable(n, indices, records, version, v1);
}
