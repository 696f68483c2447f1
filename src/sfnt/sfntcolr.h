#pragma once
// Codecs of the colour tables 'COLR' (layered colour glyphs) and 'CPAL'
// (colour palettes). Decoding copies the file's arrays into a flat record and
// then nests them: every base glyph owns its layers, every palette its
// colours. The encoders rebuild layer and colour record indices on every
// write, so runs shared in the file come back unshared and every palette is
// padded to the size of the largest with the default colour.
//
// Version 1 is carried through: 'COLR' keeps the bytes from its first
// later-version subtable to the end of the table as one block, written after
// the version-0 arrays with the five header offsets moved by the same amount
// (every offset inside that data is relative to a subtable in it); 'CPAL'
// keeps each palette's type and label and the entry labels. Later versions are
// decoded by their version-0 part only and not encoded (7015), since their
// layout is unknown. Counts the 16-bit fields cannot hold are refused with
// 7006 both ways. Every array is a count and pointer reached through the
// dynamic array accessors below; the records are freed as one tree.
#include "dynarray.h"
#include "sfntstatus.h"

#include <cstdint>

template <class T> struct ColorArray {
    uint32_t count;
    T *items;
};

struct ColrLayer {
    uint16_t glyphID;
    uint16_t paletteIndex;
};

struct ColrBaseGlyph {
    uint16_t glyphID;
    ColorArray<ColrLayer> layers;
};

enum : int {
    COLR_HEADER_LENGTH = 14,
    COLR_V1_HEADER_LENGTH = 34,
    // BaseGlyphList, LayerList, ClipList, var index map, item variation store.
    COLR_LATER_OFFSETS = 5,
};

struct ColrTable {
    uint16_t version;
    ColorArray<ColrBaseGlyph> baseGlyphs;
    // Version 1: the later offsets as read (0 for none) and the table's bytes
    // from laterStart, the smallest of them, to its end.
    uint32_t laterOffsets[COLR_LATER_OFFSETS];
    uint32_t laterStart;
    ColorArray<uint8_t> laterData;
};

struct ColrBaseGlyphRecord {
    uint16_t glyphID;
    uint16_t firstLayerIndex;
    uint16_t numLayers;
};

struct ColrFlatTable {
    uint16_t version;
    ColorArray<ColrBaseGlyphRecord> baseGlyphRecords;
    ColorArray<ColrLayer> layerRecords;
    uint32_t laterOffsets[COLR_LATER_OFFSETS];
    uint32_t laterStart;
    ColorArray<uint8_t> laterData;
};

// File order of a colour record.
struct CpalColor {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;
};

const uint16_t kCpalNoLabel = 0xFFFF;

struct CpalPalette {
    ColorArray<CpalColor> colors;
    // Version 1 (0 and kCpalNoLabel otherwise); they travel with the palette.
    uint32_t type;
    uint16_t label;
};

struct CpalTable {
    uint16_t version;
    uint16_t numPaletteEntries; // as read; the encoder derives its own
    ColorArray<CpalPalette> palettes;
    // Version 1: which optional arrays the table has, and the entry labels
    // (the encoder pads or cuts them to the palette size).
    bool hasPaletteTypes;
    bool hasPaletteLabels;
    bool hasPaletteEntryLabels;
    ColorArray<uint16_t> paletteEntryLabels;
};

struct CpalFlatTable {
    uint16_t version;
    uint16_t numPaletteEntries;
    ColorArray<uint16_t> colorRecordIndices;
    ColorArray<CpalColor> colorRecords;
    bool hasPaletteTypes;
    bool hasPaletteLabels;
    bool hasPaletteEntryLabels;
    ColorArray<uint32_t> paletteTypes;
    ColorArray<uint16_t> paletteLabels;
    ColorArray<uint16_t> paletteEntryLabels;
};

// 0, 7002, or 7006 for a table shorter than its header, an array or run past
// the table or the flat arrays, a later offset outside the table, or more
// than 65535 layers (palette size times palette count) in all. *out is null
// after a failure.
SfntStatus SfntExtIntColr(const uint8_t *bytes, ColrTable **out, uint32_t length);
SfntStatus SfntExtIntCpal(const uint8_t *bytes, CpalTable **out, uint32_t length);
// Into a new buffer padded to 4 bytes that the caller frees; *length is exact.
// 7006 for missing arguments or counts beyond the 16-bit fields, 7015 for a
// version above 1, 7002 without memory.
SfntStatus SfntIntExtColr(const ColrTable *table, uint8_t **bytes, uint32_t *length);
SfntStatus SfntIntExtCpal(const CpalTable *table, uint8_t **bytes, uint32_t *length);
void SfntFreeColr(ColrTable **table);
void SfntFreeCpal(CpalTable **table);

SfntStatus SfntExtIntColrFlat(const uint8_t *bytes, ColrFlatTable **out, uint32_t length);
void SfntFreeColrFlat(ColrFlatTable **table);
SfntStatus SfntExtIntCpalFlat(const uint8_t *bytes, CpalFlatTable **out, uint32_t length);
void SfntFreeCpalFlat(CpalFlatTable **table);

uint32_t CpalMaxPaletteSize(const ColorArray<CpalPalette> *palettes);
// 0, 7002 without memory, 7006 for a palette without data.
SfntStatus CpalResizePalette(CpalPalette *palette, uint32_t count);
SfntStatus CpalEqualizePalettes(ColorArray<CpalPalette> *palettes);

int ColrBaseGlyphCompare(const void *a, const void *b);
void CpalColorInit(void *element, int mode);

// Each takes the array member itself as owner, index 0.
dynArray *ColrBaseGlyphArrayAccess(void *owner, int index, dynArray *d, int mode);
dynArray *ColrLayerArrayAccess(void *owner, int index, dynArray *d, int mode);
dynArray *CpalPaletteArrayAccess(void *owner, int index, dynArray *d, int mode);
dynArray *CpalColorArrayAccess(void *owner, int index, dynArray *d, int mode);
