#pragma once
// The boxes of composite glyphs as their flattened points give them: each
// component's points transformed and moved as fontTools does it (a scaled
// component offset moved before the transform, point matching after it),
// the extremes rounded half up.
#include <cstdint>

// The box of glyph n of 'glyf' bytes with offsetCount 'loca' offsets; false
// when a glyph of its tree has a damaged entry or cannot be decoded, when its
// components loop, or when the box does not fit 16 bits. An empty glyph has
// the box (0, 0, 0, 0).
bool uglGlyfOutlineBox(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t offsetCount,
                       uint32_t n, int16_t box[4]);

// The bytes of glyph n, valid until the next call; false when they cannot
// be had. Empty glyphs have no bytes.
using UGLGlyphBytes = bool (*)(void *context, uint32_t n, const uint8_t **bytes, uint32_t *length);
// uglGlyfOutlineBox over the glyphs the source hands out.
bool uglFlattenedBox(UGLGlyphBytes source, void *context, uint32_t n, int16_t box[4]);

// Where written glyph n was read: the 'glyf' bytes, their 'loca' offsets and
// the glyph's index there. False when it was not read from 'glyf' data.
using UGLCompositeOrigin = bool (*)(void *context, uint32_t n, const uint8_t **glyf, uint32_t *glyfLength,
                                    const uint32_t **offsets, uint32_t *offsetCount, uint32_t *index);

// Every composite of written 'glyf' bytes whose box, flattened there, is not
// the box it had flattened where it was read gets the new box in its header:
// its components moved. Every other glyph keeps its bytes. The number of
// composites patched.
uint32_t uglFollowCompositeBoxes(uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t offsetCount,
                                 UGLCompositeOrigin origin, void *context);
