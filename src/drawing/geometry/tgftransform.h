#pragma once
// Signets and single contours of every kind moved, scaled, rotated, slanted and mirrored by one
// 3x3 matrix (nine floats, row-major; a point is the column (x, y, 1), no division by the third
// result), with the Signet's boxes and metric lines kept in step. Angles are in radians.
#include "tgfrecords.h"

extern const float TGF_Identity_Matrix[9];

void TGF_Signet_Transform(TGF_Signet *s, const float m[9]);
void TGF_Contour_Transform(TGF_Signet *s, TGF_Contour *c, const float m[9]);
void TGF_Signet_Scale(TGF_Signet *s, float sx, float sy);
void TGF_Contour_Scale(TGF_Signet *s, TGF_Contour *c, float sx, float sy);
void TGF_Signet_Translate(TGF_Signet *s, float dx, float dy);
void TGF_Contour_Translate(TGF_Signet *s, TGF_Contour *c, float dx, float dy);
// Clockwise by a, the y axis pointing up.
void TGF_Signet_Rotate(TGF_Signet *s, float a);
void TGF_Contour_Rotate(TGF_Signet *s, TGF_Contour *c, float a);
// x' = x + tan a * y.
void TGF_Signet_Slant(TGF_Signet *s, float a);
void TGF_Contour_Slant(TGF_Signet *s, TGF_Contour *c, float a);
// About the middle of the Signet's EE box, resp. of the common box of the list.
void TGF_Signet_Mirror_X(TGF_Signet *s);
void TGF_Signet_Mirror_Y(TGF_Signet *s);
void TGF_List_Mirror_X(TGF_Signet_Node *list);
void TGF_List_Mirror_Y(TGF_Signet_Node *list);
