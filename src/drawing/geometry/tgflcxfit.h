#pragma once
// Point contours fitted into line and arc chains (kind-1 elements): straight spans become lines,
// every run of curve points a sequence of biarcs with continuous tangents. The tangents of one fit
// live in work arrays kept inside this module: fits run one at a time and never nest.
#include "tgfrecords.h"

struct TGF_LCx_List {
    VM_Heap heap;
    int32_t count;
    TGF_Element *first, *last;
};

TGF_Element *TGF_Fit_LCx(TGF_Signet *s, const TGF_Point *points, int32_t N, int32_t start, int32_t end,
                         int32_t *count);
TGF_Element *TGF_Fit_LCx_All(TGF_Signet *s, const TGF_Point *points, int32_t N);
TGF_Element *TGF_Fit_LCx_Window(VM_Heap heap, const TGF_Point *points, int32_t N, int32_t lo, int32_t hi);
TGF_Contour *TGF_Point_Contour_To_LCx(TGF_Signet *s, const TGF_Contour *c);
// The whole tree from root, siblings included; the branch form converts one contour with its
// children and leaves the result's sibling null.
TGF_Contour *TGF_Tree_To_LCx(TGF_Signet *s, const TGF_Contour *root);
TGF_Contour *TGF_Branch_To_LCx(TGF_Signet *s, const TGF_Contour *c);
TGF_Signet *TGF_Signet_To_LCx(const TGF_Signet *s);
TGF_Font *TGF_Font_List_To_LCx(TGF_Font *font);

void TGF_LCx_List_Start(TGF_LCx_List &list, double x, double y);
void TGF_LCx_List_Line(TGF_LCx_List &list, double x, double y);
void TGF_LCx_List_Circle(TGF_LCx_List &list, double x, double y, double r);
void TGF_LCx_Biarc_Run(const TGF_Point *points, int32_t a, int32_t b, TGF_LCx_List &list);
void TGF_LCx_Biarc_Run_Window(const TGF_Point *points, int32_t a, int32_t b, int32_t lo, int32_t hi,
                              TGF_LCx_List &list);
