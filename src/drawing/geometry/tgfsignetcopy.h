#pragma once
// Copies of contours, contour trees and Signets by contour kind (points, line and arc chains,
// segment chains), merging and appending one Signet's contours into another, and the
// operations that walk every Signet of a font. Copies go into the heap of the Signet they will
// belong to.
#include "tgfrecords.h"

TGF_Contour *TGF_Copy_Contour_Kind(TGF_Signet *s, const TGF_Contour *c);
TGF_Contour *TGF_Copy_Tree_Kind(TGF_Signet *s, const TGF_Contour *root);
TGF_Contour *TGF_Copy_Branch_Kind(TGF_Signet *s, const TGF_Contour *c);
TGF_Signet *TGF_Copy_Signet(const TGF_Signet *s);
void TGF_Signet_Merge(TGF_Signet *&target, const TGF_Signet *source);
void TGF_Signet_Append(TGF_Signet *&target, const TGF_Signet *source);

// Each copies the contours of its own kind only and leaves the others out (their children and
// later siblings are kept).
TGF_Contour *TGF_Copy_Point_Contour(TGF_Signet *s, const TGF_Contour *c);
TGF_Contour *TGF_Copy_Point_Tree(TGF_Signet *s, const TGF_Contour *root);
TGF_Contour *TGF_Copy_Point_Branch(TGF_Signet *s, const TGF_Contour *c);
TGF_Signet *TGF_Copy_Signet_Points(const TGF_Signet *s);
void TGF_Copy_LCx_Chain(TGF_Signet *s, const TGF_Element *first, TGF_Element **copy);
TGF_Contour *TGF_Copy_LCx_Contour(TGF_Signet *s, const TGF_Contour *c);
void TGF_Copy_Signet_LCx(const TGF_Signet *s, TGF_Signet **result);

void TGF_Font_Set_Signet_Flag(TGF_Font *font, uint8_t value);
void TGF_Sort_All_Contours(TGF_Font *font);
void TGF_Font_Set_Closed(TGF_Font *font, uint8_t value);
void TGF_Signet_Set_Closed(TGF_Signet *s, uint8_t value);
