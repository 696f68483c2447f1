#pragma once
// The outline of one character written to a drawing file. Both exports work
// on a copy and leave the caller's record alone; a failed export leaves no
// file (nor part of one) at the path.
#include "rwbcharacter.h"

// 0 written; 100 no memory for the copy, or the file cannot be written;
// 102 written, with a control point without its partners drawn as a line
// point; another status of the conversion, selection or contour step.
int rwb_export_eps(RwbCharacter *rec, const char *creator, const char *title, const char *path);

// mode 1 SVG font document, 2 editable drawing. 0 written; 100 no memory;
// 1 the file cannot be written or a point type outside 12 to 15 was met;
// another status of the conversion.
int rwb_export_svg(RwbCharacter *rec, int mode, double ascent, double descent, const char *family,
                   const char *glyphName, const char *path);
