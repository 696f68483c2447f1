#pragma once
// Union and overlap removal of line and arc contour trees by an orientation-based overlay: the
// inputs are copied as segment contours (kind 5) and oriented by depth, every crossing becomes a
// pair of vertices (tgfcrossings), each vertex is linked to the next one along its outgoing
// segment, the linked walks are traced into loops, and the loops whose orientation does not fit
// their depth are removed by a selection mode:
//   mode 0 keeps only open (unoriented) contours, mode 1 removes counterclockwise ones, mode 2
//   clockwise ones; the children of a level get mode 1 <-> 2 swapped, 0 stays 0.
// The work list is one per process, like the vertex list: a flat list of kind-5 contours in which
// a contour's children field is the next contour and its next field the previous one. Every
// operation empties both lists on entry and frees them before it returns. Not reentrant.
// The contour's paintNumber field is the cut mark of a working copy: 1 once it has been cut.
#include "tgfrecords.h"

TGF_Contour *TGF_Contour_To_Segments(const TGF_Contour *c, VM_Heap heap);
TGF_Contour *TGF_Tree_To_Segments(const TGF_Contour *root, VM_Heap heap);
TGF_Contour *TGF_Branch_To_Segments(const TGF_Contour *c, VM_Heap heap);

TGF_Contour *TGF_Work_List();
void TGF_Work_List_Add(const TGF_Contour *c);
void TGF_Work_List_Add_Tree(const TGF_Contour *root);
void TGF_Free_Work_List();

void TGF_Cut_Contour(TGF_Contour *c);
void TGF_Cut_Work_List();
void TGF_Contour_Self_Cuts(TGF_Contour *c);
void TGF_Tree_Self_Cuts(TGF_Contour *root);
void TGF_Work_List_Self_Cuts();
void TGF_Work_List_Cuts();
bool TGF_Contour_Pair_Cuts(TGF_Contour *A, TGF_Contour *B);
void TGF_Contour_Tree_Cuts(TGF_Contour *A, TGF_Contour *level);
void TGF_Branch_Pair_Cuts(TGF_Contour *A, TGF_Contour *B);
void TGF_Tree_Cuts(TGF_Contour *level);
void TGF_Two_Tree_Cuts(TGF_Contour *A, TGF_Contour *B);

void TGF_Link_Vertices();
void TGF_Trace_LCx(TGF_Contour *&out, VM_Heap heap);
void TGF_Trace_Segments(TGF_Contour *&out, VM_Heap heap);

TGF_Contour *TGF_Keep_Uncut_LCx(TGF_Contour *out, const TGF_Contour *level, VM_Heap heap);
TGF_Contour *TGF_Keep_Uncut_Segments(TGF_Contour *out, const TGF_Contour *level, VM_Heap heap);

// Whether mode removes a contour of this orientation; modes outside 0 to 2 remove nothing.
bool TGF_Selection_Removes(int32_t mode, int32_t orientation);
int32_t TGF_Child_Mode(int32_t mode);
TGF_Contour *TGF_Prune_Tree(TGF_Contour *level, int32_t mode, VM_Heap heap);
TGF_Contour *TGF_Dissolve_Tree(TGF_Contour *level, int32_t mode, VM_Heap heap);

// Removes every contour that runs the same ring the same way as an earlier one of the tree.
TGF_Contour *TGF_Tree_Drop_Repeats(TGF_Contour *root, VM_Heap heap);
// A segment tree oriented by depth, its top level running the outer way (clockwise or
// counterclockwise), with the overlaps of its contours united and oriented the same way; the tree
// itself when none of its contours cross.
TGF_Contour *TGF_Tree_Unite_Own(TGF_Contour *root, int32_t outer);
// The union of two trees whose contours do not cross themselves, as kind-1 contours in heap; A and
// B unchanged.
void TGF_Union_Trees(const TGF_Contour *A, const TGF_Contour *B, TGF_Contour *&out, VM_Heap heap);

// The crossing searches tell this hook of the segment pairs they try, some thousands at a time;
// once it answers false they try no more until the hook is set again (the result then misses
// crossings: its caller gives up on it). None by default.
using TGF_Work_Hook = bool (*)(void *context, int64_t pairs);
void TGF_Set_Work_Hook(TGF_Work_Hook hook, void *context);

void TGF_Combine_Signets(const TGF_Signet *S, const TGF_Signet *T, int32_t mode, TGF_Signet *&out);
void TGF_Overlay_Signets(const TGF_Signet *S, const TGF_Signet *T, TGF_Signet *&out);
void TGF_Signet_Fill_Overlaps(const TGF_Signet *S, TGF_Signet *&out);
void TGF_Signet_Remove_Overlaps(const TGF_Signet *S, TGF_Signet *&out);
void TGF_Signet_Fill_Overlaps_Prune(const TGF_Signet *S, TGF_Signet *&out);
