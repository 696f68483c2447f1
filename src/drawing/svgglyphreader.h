#pragma once
// The SVG glyph reader: an SVG file into an outline record and the glyph
// attributes that travel with it. An SVG font document (the export's, or a
// file with font or glyph elements and definitions) renders its glyph's path
// only, and the export's editable drawing renders as it stands, both in font
// units; a drawing of Adobe Illustrator gets its transforms and the
// rectangle that frames it; any other drawing gets its transforms and the
// box it is seen in (SvgGlyphInfo::generic), in which the import turns it
// the right way up.
#include "svgglyphwriter.h"
#include "svgrender.h"

#include <cstddef>
#include <cstdint>

// 0 read; 1 a drawing of Adobe Illustrator without a frame rectangle; 10 no
// memory; 11 the file cannot be opened, examined or read; 13 a font
// document whose d= has no closing ">"; 14 the text does not parse or
// render; 15 cubic and quadratic segments mixed.
int svg_read_glyph(const char *path, SvgImportContext *context, SvgGlyphInfo *info);
// The same for a text in memory, which need not be terminated.
int svg_read_glyph_text(const char *text, size_t length, SvgImportContext *context, SvgGlyphInfo *info);

// The double-quoted value within the 50 bytes from name (name's own bytes
// included) and before end; its length in *length. Null when there is no
// closing quote before offset 49 or before the last byte of the text.
const char *svg_attr_value(const char *name, const char *end, size_t *length);
// First occurrence of text in buffer, or null.
const char *mem_find(const char *buffer, size_t length, const char *text, size_t textLength);
// A zero-terminated copy, or null when length is below 1 or above 32767.
char *mem_strndup(const char *bytes, size_t length);
// The contour of five points that spans the box of all points: 0 with box
// = xmin, xmax, ymin, ymax; 1 when there is none.
int svg_find_frame_box(int count, const int16_t *types, const float *x, const float *y, float box[4]);
