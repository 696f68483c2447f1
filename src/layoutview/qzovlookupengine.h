#pragma once
// Applies the nested lookups of a (chaining) contextual rule to a glyph
// string: each lookup record names a lookup and a position in the rule's
// input, and the named lookup runs there once, subtable by subtable, through
// the glyph string kernels. Everything is read from the node tree of the
// font's GPOS or GSUB table; nothing in the font changes. GPOS types 1 and 2
// and GSUB types 1, 2 and 4 are applied; any other type is reported and
// fails. No lookup flags, mark filtering or device tables. Every operation
// returns true when the work was done and posts its warnings as messages.
#include "layoutglyphstring.h"

#include <cstdint>

class QZOVffXNode;

// lookupList: the "LookupList" node of a GPOS or GSUB table; records: the
// lookup record list of one rule. Records are applied in order at start +
// their SequenceIndex in the string as it then is; the first failure ends.
bool ApplyLookupRecordArray(const QZOVffXNode &lookupList, const QZOVffXNode &records, LayoutGlyphString *string,
                            int32_t start);
// GPOS when the list's path runs through "GPOS", else GSUB through "GSUB";
// false for neither.
bool ApplyLookup(const QZOVffXNode &lookupList, int lookupIndex, LayoutGlyphString *string, int32_t position);
bool ApplyGposLookup(const QZOVffXNode &lookupList, int lookupIndex, LayoutGlyphString *string, int32_t position);
bool ApplyGsubLookup(const QZOVffXNode &lookupList, int lookupIndex, LayoutGlyphString *string, int32_t position);

// subTables: a lookup's "SubTable" list.
bool ApplyGposSingleAdjustment(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position);
// True exactly when some subtable held the pair.
bool ApplyGposPairAdjustment(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position);
bool ApplyGsubSingleSubstitution(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position);
bool ApplyGsubMultipleSubstitution(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position);
bool ApplyGsubLigatureSubstitution(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position);
