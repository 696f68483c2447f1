#pragma once
// A CFF font converted glyph by glyph into one outline font file of type
// be, zr, qj or xq, numbered from a CHA character layout file, the font's
// cmap or made-up numbers, with an optional CHA listing of what was
// written; and a ZFM metrics file from the CFF font information. Both work
// on a context of the BE/ZR reader opened with a font path. Plain C style.
#include "bezrreader.h"

// Converts every glyph; the status of the conversion (a glyph that cannot
// be read or written is reported and skipped).
int bezr_convert_font(BezrContext *context, const char *chaPath, const char *outlinePath, const char *format,
                      const char *listingPath, int bodySize, long conversionSwitch);
// textBlock: 48 lines of 256 bytes, each zero-terminated or empty; or null.
int bezr_write_zfm(BezrContext *context, const char *path, int bodySize, const char *textBlock);

// The steps, for the tests and for callers that number glyphs themselves.
int open_cha_file(BezrContext *context, const char *path);
int check_cha_keys(BezrContext *context);
// The character number of the current glyph (0 for none) and its name.
long glyph_number(BezrContext *context, const char **name);
int map_glyph_unicodes(BezrContext *context);
int open_bezr_font(BezrContext *context, const char *path);
int write_bezr_character(BezrContext *context, long number);
int close_bezr_font(BezrContext *context);
