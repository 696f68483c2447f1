#pragma once
// Diagnostic listings of a Signet and its contour tree on standard output: its name, boxes and
// side bearings, then every contour with its attributes and its elements by kind, in a short
// form (first and last element) or in full. The labels are partly German: they belong to the
// listing's format. w is the field width that a line's first item is right-aligned in; a w above
// 80 (or below 0) counts as 0.
#include "tgfrecords.h"

// The records' TGF_Dump_Signet reaches this once the drawing import has registered its services.
void TGF_Drawing_Dump_Signet(const TGF_Signet *s, int32_t full);
// The contours of a level along their siblings, each with its children one level deeper (4 more
// columns, outer and inner alternating).
void TGF_Dump_Tree(const TGF_Contour *c, bool outer, int32_t w, int32_t full);
// One contour with its children's levels, not its siblings.
void TGF_Dump_Branch(const TGF_Contour *c, bool outer, int32_t w, int32_t full);
void TGF_Dump_Contour(const TGF_Contour *c, bool outer, int32_t w, int32_t full);

// The element lines of kinds 0 to 5.
void TGF_Dump_Points(const TGF_Contour *c, int32_t w, int32_t full);
void TGF_Dump_LCx(const TGF_Contour *c, int32_t w, int32_t full);
void TGF_Dump_Arrays(const TGF_Contour *c, int32_t w, int32_t full);
void TGF_Dump_Polys(const TGF_Contour *c, int32_t w, int32_t full);
void TGF_Dump_BSplines(const TGF_Contour *c, int32_t w, int32_t full);
void TGF_Dump_Segments(const TGF_Contour *c, int32_t w, int32_t full);

// The nine-character name of a point type; one outside 0 to 8 is named as type 0.
const char *TGF_Point_Type_Name(int32_t type);
