#pragma once
// The 'EBLC' table as the file lays it out, for listings: every strike's
// size record, its index subtable array and the index subtables it points
// to. Index formats 1 (32-bit glyph offsets) and 5 (constant image size with
// glyph codes) keep their bodies; other formats keep their 8-byte header.
// Every offset and count is checked against the table length (7006); 7002
// without memory. The record goes back through SfntEblcFreeStrikes.
#include "sfntebdt.h"
#include "sfntstatus.h"

#include <cstdint>

struct EblcIndexArrayEntry {
    uint16_t firstGlyphIndex;
    uint16_t lastGlyphIndex;
    uint32_t additionalOffsetToIndexSubtable;
};

struct EblcIndexSubtable {
    uint16_t indexFormat;
    uint16_t imageFormat;
    uint32_t imageDataOffset;
    // Index format 1: lastGlyphIndex - firstGlyphIndex + 2 offsets; none when
    // the range is reversed.
    uint32_t offsetCount;
    uint32_t *offsets;
    // Index format 5.
    uint32_t imageSize;
    BigGlyphMetrics bigMetrics;
    uint32_t numGlyphs;
    uint16_t *glyphCodes;
};

struct EblcStrikeListing {
    uint32_t indexSubTableArrayOffset;
    uint32_t indexTablesSize;
    uint32_t numberOfIndexSubTables;
    uint32_t colorRef;
    SbitLineMetrics hori;
    SbitLineMetrics vert;
    uint16_t startGlyphIndex;
    uint16_t endGlyphIndex;
    uint8_t ppemX;
    uint8_t ppemY;
    uint8_t bitDepth;
    int8_t flags;
    EblcIndexArrayEntry *arrays;     // numberOfIndexSubTables entries
    EblcIndexSubtable *subtables;    // one per array entry
};

struct EblcStrikes {
    uint32_t version; // 16.16
    uint32_t numStrikes;
    EblcStrikeListing *strikes;
};

SfntStatus SfntEblcDecodeStrikes(const uint8_t *bytes, uint32_t length, EblcStrikes **out);
void SfntEblcFreeStrikes(EblcStrikes **record);
