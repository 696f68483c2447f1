#pragma once
// The SVG document of one glyph: an SVG font with an example text line
// (mode 1) or an editable drawing (mode 2), and the attribute texts that
// travel with it.
#include "rwbcharacter.h"

#include <cstdint>

struct SvgGlyphInfo {
    int pathKind; // 1 quadratic, 2 cubic
    int mode; // 1 SVG font document, 2 editable drawing
    char *horizOriginX;
    char *horizAdvX;
    char *fontFamily;
    char *unitsPerEm;
    char *ascent;
    char *descent;
    char *glyphName;
    char *vertOriginY;
    char *vertAdvY;
    char *viewBox;
    char *width;
    char *height;
    int drawing; // 1 for a drawing of Adobe Illustrator (set by a reader)
    float frame[4]; // xmin, xmax, ymin, ymax (set by a reader)
    // Set by a reader for any other drawing, whose y counts downwards: 1, the
    // box it is seen in (x, y, width, height: its viewBox, else its size,
    // else the box of its points), and whether that box is the file's own.
    int generic;
    double view[4];
    int viewOwn;
};

void svg_info_clear(SvgGlyphInfo *info);
void svg_info_free(SvgGlyphInfo *info);
// 0, or 100 when a text cannot be copied (the info is then cleared).
int svg_info_from_record(SvgGlyphInfo *info, RwbCharacter *rec, int mode, double ascent, double descent,
                         const char *family, const char *glyphName);
// 0, or 1 when the file cannot be written or a point type is unknown; in
// either case no file (nor part of one) is left at path.
int svg_write_font(int count, const int16_t *types, const float *x, const float *y, const char *path,
                   const SvgGlyphInfo *info);
