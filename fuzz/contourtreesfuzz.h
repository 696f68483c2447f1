#pragma once
// The contour tree operations run on one fuzzed Signet; called by the contours entry.
#include "tgfrecords.h"

// Copies, transforms, converts, merges and edits copies of s; s itself is only read.
void fuzzContourTrees(TGF_Signet *s, uint8_t flags);
