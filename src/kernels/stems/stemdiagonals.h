#pragma once
// Diagonal stems: pairs of straight slanted segments that run nearly
// parallel at a stem's distance, overlap along their length and enclose no
// outline (the strokes of A, V, W, X, K), into the kind 5 list of the
// second work table. Its fields as this phase uses them: segment start,
// end and contour in the first, second and seventh int arrays, the group
// counts in the second field, the roles (1 first edge, 2 second) in the
// last; constants {distance limit, minimum edge length, overlap third,
// maximum angle}.
#include "stemonebased.h"
#include "stemtables.h"

// 0, or 17 when the list is full or the outline is too large for the
// clear-interior test (the stems found before stay).
int stemdiag_run(StemPointTable *t, StemScratch *scratch, StemWorkTable2 *w2);
void stemdiag_segments(StemPointTable *t, StemWorkTable2 *w2);
int stemdiag_pairs(StemPointTable *t, StemScratch *scratch, StemWorkTable2 *w2);
// Whether a rung between edge a -> b and edge c -> d (0-based points) is
// crossed: crossings 1 at the first crossing found, else 0,
// on the one-based copy.
int stemdiag_crossings(StemOneBased *copy, int a, int b, int c, int d, int *crossings);
int stemdiag_renumber(StemPointTable *t, StemWorkTable2 *w2);
