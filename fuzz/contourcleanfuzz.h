#pragma once
// The clean-up of contours run on one fuzzed Signet; called by the contours entry.
#include "tgfrecords.h"

// Simplifies, joins and fillets copies of s, then simplifies s itself (contours of kinds without data
// included) and leaves it released by the caller.
void fuzzContourCleanup(TGF_Signet *s, uint8_t flags);
