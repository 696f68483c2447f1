#pragma once
// The VORG lines on an open listing, shared by the VORG and combined GPOS listers.
#include <cstdint>
#include <cstdio>

struct SfntFont;

// The absent-table line and 0 without VORG; the decoder's status on failure.
uint16_t ttdumpVorgLines(SfntFont *font, FILE *f);
