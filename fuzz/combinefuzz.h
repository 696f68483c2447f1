#pragma once
// Union, overlap removal and offsetting run on one fuzzed Signet; called by the contours entry.
#include "tgfrecords.h"

// Unites, overlays and offsets the line and arc form of s; s itself is only read.
void fuzzCombineAndOffset(TGF_Signet *s, uint8_t flags);
