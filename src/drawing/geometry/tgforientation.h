#pragma once
// Orientation of closed line and arc contours (kind 1) and segment contours (kind 5) from their
// total turning, reversal in place, and whole containment trees brought into a wanted
// orientation with outer and inner levels alternating. Other kinds and open contours are
// TGF_UNKNOWN_ORIENTED.
#include "tgfrecords.h"

int32_t TGF_LCx_Orientation(const TGF_Element *first);
int32_t TGF_Segments_Orientation(const TGF_Segment *head);
int32_t TGF_Contour_Orientation(const TGF_Contour *c);
void TGF_Contour_Update_Orientation(TGF_Contour *c);
void TGF_Tree_Update_Orientation(TGF_Contour *level);
void TGF_Branch_Update_Orientation(TGF_Contour *c);
void TGF_Signet_Update_Orientation(TGF_Signet *s);
void TGF_Contour_Set_Orientation(TGF_Contour *c, int32_t wanted);
void TGF_Tree_Set_Orientation(TGF_Contour *level, int32_t a, int32_t b);
// Calls orient(contour, wanted) on every contour of the tree, wanted a on its top level and b and
// a alternating below: the walk of TGF_Tree_Set_Orientation for a kind that orients its own way.
void TGF_Tree_Orient_With(TGF_Contour *level, int32_t a, int32_t b, void (*orient)(TGF_Contour *c, int32_t wanted));
void TGF_Branch_Set_Orientation(TGF_Contour *c, int32_t a, int32_t b);
void TGF_Signet_Set_Orientation(TGF_Signet *s, int32_t a, int32_t b);
void TGF_LCx_Reverse(TGF_Element *&first);
void TGF_Segments_Reverse(TGF_Segment *&head);
bool TGF_Is_Outer_Contour(const TGF_Signet *s, const TGF_Contour *c);
