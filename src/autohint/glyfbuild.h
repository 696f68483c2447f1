#pragma once
// TrueType glyph data of one glyph: a hinting glyph, with the glyph program
// made from its codes, written as a simple glyph description (points from
// each contour's closing point on, x moved so the outline's left edge lands
// on the left side bearing, flags compressed as they are made).
#include "glyfrecord.h"
#include "ttprogram.h"

struct RwbCharacter;

// Bytes and padded length for the caller to free; null and 0 on failure and
// for an empty description. Status of glyf_assemble in mode 0.
int glyf_build(const HintLists *lists, HintGlyph *glyph, uint8_t **bytes, uint32_t *length);
// Mode 0 the glyph program, any other the hint text in its place.
int glyf_assemble(const HintLists *lists, HintGlyph *glyph, int mode, GlyfRecord *record);
// A description without instructions straight from an outline record.
int glyf_build_for_record(RwbCharacter *record, uint8_t **bytes, uint32_t *length);
