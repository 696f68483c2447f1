#pragma once
// Small edits of a contour tree (children = first contour directly inside, next = next contour on
// the same level): closing contours whose ends meet, flattening a tree into a list, finding a
// contour's place, removing or detaching a contour while keeping its children, and setting the
// open contours of a Signet apart. Every walk keeps its own stack, so a long level or a deep tree
// never deepens the call stack.
#include "tgfrecords.h"

// Where a contour hangs: slot 0 is the parent's children field, slot 1 its next field; the
// root has no parent and slot 1, and a contour not found no parent and slot 0.
struct TGF_Contour_Link {
    TGF_Contour *parent;
    int32_t slot;
};

void TGF_Set_Close_Tolerance(float v);
float TGF_Get_Close_Tolerance();
bool TGF_Close_Point_Array(TGF_Point *points, int32_t N);
bool TGF_Close_LCx_Chain(TGF_Element *first);
bool TGF_Close_Contour(TGF_Contour *c);
void TGF_Close_Contour_Tree(TGF_Contour *level);
void TGF_Signet_Close_Contours(TGF_Signet *s);

// Pre-order: a contour, its subtree, then its later siblings; linked children = next and
// next = previous, until TGF_List_Drop_Back_Links clears the back links.
void TGF_Flatten_Contour_Tree(TGF_Contour **root);
void TGF_List_Drop_Back_Links(TGF_Contour *first);

TGF_Contour_Link TGF_Tree_Find_Contour(TGF_Contour *root, const TGF_Contour *c);
TGF_Contour_Link TGF_Signet_Find_Contour(TGF_Signet *s, const TGF_Contour *c);

TGF_Contour *TGF_Tree_Remove_Contour(TGF_Contour *root, TGF_Contour **c, VM_Heap heap);
void TGF_Signet_Remove_Contour(TGF_Signet *s, TGF_Contour **c);
void TGF_Signet_Delete_Contour_Branch(TGF_Signet *s, TGF_Contour **c);
TGF_Contour *TGF_Tree_Delete_Contour_Branch(TGF_Contour *root, TGF_Contour **c, VM_Heap heap);
TGF_Contour *TGF_Tree_Detach_Contour(TGF_Contour *root, TGF_Contour *c);
TGF_Contour *TGF_Tree_Detach_Branch(TGF_Contour *root, TGF_Contour *c);
TGF_Signet *TGF_Signet_Extract_Open_Contours(TGF_Signet *s);
