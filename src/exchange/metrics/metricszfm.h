#pragma once
// The ZFM metrics file: keyword lines in the manner of an AFM header, from
// the font's head, OS/2, hhea, name and post tables and the boxes of four
// reference glyphs ('H', '5', 'x', '_'), scaled to a body size of 15000
// units. Warnings and processing errors go to standard output, the file
// notes and the underscore notes to standard error.
#include "sfntfile.h"
#include "ttdumpreaders.h"

#include <cstdio>

// Name texts are copied into buffers of this size, cut to fit.
constexpr int kZfmNameSize = 256;

// Writes the file at path; an existing file is kept and the file goes to
// path + "_1" (created or overwritten). cffMode 1 takes the reference glyph
// boxes from the 'CFF ' table, else from 'glyf' and 'loca'; fontFile names
// the font's file in the notes only, the font in memory being read.
// *status: 0; 1 when the file cannot be created; the decoder's status when
// head, OS/2, hhea, name or post is present but does not decode (the file
// then holds what was written and still ends with "EndFontMetrics").
void ttf2zfm(int cffMode, const char *fontFile, SfntFont *font, const char *path, int *status);

// "keyword text\n" for every Windows Unicode English (3, 1, 0x409) record
// of nameId, bytes from 0x80 up written as blanks.
void zfm_print_name(const NameStrings *names, int nameId, const char *keyword, FILE *file);
// The last such record's text into buffer (kZfmNameSize bytes, cut to fit,
// blanks for high bytes); empty when there is none. keyword is not used.
void zfm_copy_name(const NameStrings *names, int nameId, const char *keyword, char *buffer);

// The box (xMin, xMax, yMin, yMax, font units) of the glyph that the first
// format 4 cmap subtable maps code to (glyph 0 for an unmapped code); the
// result is 1 when found. Not found: no cmap, no format 4 subtable, a glyph
// at or past numGlyphs, damaged loca, glyf or CFF data. The box is 0 then.
int glyph_bounds_from_glyf(SfntFont *font, int code, double box[4]);
int glyph_bounds_from_cff(const char *fontFile, SfntFont *font, int code, double box[4]);
