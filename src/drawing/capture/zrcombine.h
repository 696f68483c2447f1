#pragma once
// The combining and stroking captures of the ZR reading: painted paths converted as the ZR
// glyph capture converts them (points on the outline), stroked paths first outlined by the path
// stroking with half the line width, the line cap, the line join and the miter limit, and
// overlapping contours united instead of only arranged by containment. No operator is bound to
// them; the combination and the stroking use the process-wide vertex list: not reentrant.
#include "pspath.h"
#include "tgfrecords.h"

// The fill capture: every subpath into the Signet of its paint colour, by containment. 0 (null).
PS_Item *PS_To_ZR_Fill(PS_Environment *env);
// As the fill capture, each contour first replaced by its stroke outline (kind-1 contours); a
// line width that comes out as 0 in device space leaves the contour as it is.
PS_Item *PS_To_ZR_Stroke(PS_Environment *env);
// As the fill capture, each contour united with what its colour Signet holds.
PS_Item *PS_To_ZR_Fill_Combine(PS_Environment *env);
// As the stroke capture, each outline united with what its colour Signet holds; it makes the
// current Signet "PS_To_ZR" when there is none.
PS_Item *PS_To_ZR_Stroke_Combine(PS_Environment *env);
// The glyph capture of stroked paths: each outline copied back into point contours (step 0.1,
// tolerance 0.01, mode A), the collected tree oriented clockwise outside, counter-clockwise in
// its holes, and merged into the current Signet. Counts the paint.
PS_Item *PS_To_ZR_Glyph_Stroke(PS_Environment *env);
// The glyph capture that unites the painted contours with the current Signet's and keeps the
// union as point contours. Counts the paint.
PS_Item *PS_To_ZR_Glyph_Combine(PS_Environment *env);
// As the stroking glyph capture, the outlines united as they come, then treated as the combining
// glyph capture treats its tree.
PS_Item *PS_To_ZR_Glyph_Stroke_Combine(PS_Environment *env);
// The current Signet, which the environment no longer holds (the caller releases it).
TGF_Signet *PS_To_ZR_Take_Glyph(PS_Environment *env);

// Unites a tree with a Signet's tree, deletes both, keeps the union as the Signet's tree and
// refreshes its boxes.
void PS_To_ZR_Combine(TGF_Signet *signet, TGF_Contour *tree);
