#pragma once
// Union, overlap removal, offsetting and stroking run on one fuzzed Signet; called by the contours entry.
#include "tgfrecords.h"

// Unites, overlays, offsets and strokes the line and arc form of s; s itself is only read.
void fuzzCombineAndOffset(TGF_Signet *s, uint8_t flags);
