#pragma once
// Stored TrueType glyphs drawn into outline records: the contours of a
// decoded simple glyph through the path builder, as FreeType draws them,
// and the transformation of one component of a composite glyph.
#include "sfntglyf.h"

struct RwbCharacter;

// Appends the glyph's contours to a record inside a path. Two off-curve
// points in a row get their implied on-curve midpoint; a contour that
// starts off-curve starts at its last point when that is on-curve, else at
// the midpoint of its last and first points. 0.
int glyf_draw_simple(RwbCharacter *record, const GlyfGlyph *glyph);
// x' = a x + c y + dx, y' = b x + d y + dy; every output optional. 0.
int glyf_component_transform(const GlyfComponent *component, double *a, double *b, double *c, double *d, double *dx,
                             double *dy);
