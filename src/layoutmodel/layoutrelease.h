#pragma once
// Release of a decoded GSUB or GPOS model with everything it owns. The
// coverage and class definition releases are in layoutcoverage.h.
#include "layoutmodel.h"
#include "sfntstatus.h"

// Nothing for a null owner; otherwise frees the table and nulls *table.
void freeGposTable(LayoutTable **table);
void freeGsubTable(LayoutTable **table);

// Frees sub->subtable by (lookupType, sub->SubstFormat). 7022 after a line
// on standard output for a GPOS single or pair subtable of another format,
// which is then left alone.
SfntStatus freeGposSubtable(SubTableStruct *sub, uint16_t lookupType);
SfntStatus freeGsubSubtable(SubTableStruct *sub, uint16_t lookupType);
