#pragma once
// The box of one glyph of a CFF font, through the project's CFF reader: the
// least form of the glyph data builder's CFF glyph reading, of which the ZFM
// metrics file takes only the box. It reads the 'CFF ' table bytes of the
// font in memory rather than the font file, so a member of a collection is
// read as well.
#include <cstdint>

// xMin, xMax, yMin, yMax of glyph glyphId in font units, curve extremes
// included (all 0 for a glyph without outline). 0; else the status of the
// reader (the box is then 0): damaged data, a glyph outside the font.
int cffGlyphToOutline(const uint8_t *cff, uint32_t length, int glyphId, float *xMin, float *xMax, float *yMin,
                      float *yMax);
