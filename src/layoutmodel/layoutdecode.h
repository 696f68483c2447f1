#pragma once
// Decoding of GSUB and GPOS tables into the layout model (layoutmodel.h).
//
// Every offset and count is checked against the table's length before it is
// followed. Formats the model does not take are printed as one line on
// standard output and left as null records (context formats 1 and 3 and
// chained context format 1 are kept as their bytes); damage is not: a truncated
// table, an offset past its end, a required part at offset 0, a count that
// cannot be, an extension lookup mixing lookup types or nesting extensions,
// a cycle of lookups through context records, or a model beyond the element
// budget refuses the table. The result is then 7006 (7002 without memory)
// and *table stays null.
#include "layoutformats.h"
#include "layoutmodel.h"
#include "sfntstatus.h"

#include <cstddef>
#include <cstdint>

SfntStatus SfntExtIntGpos(const uint8_t *bytes, size_t length, LayoutTable **table);
SfntStatus SfntExtIntGsub(const uint8_t *bytes, size_t length, LayoutTable **table);

// The device words of value records that led past the end of the GPOS
// table as read and hold 0 (ValueDeviceStore::pastEnd), summed over the
// lookups as they now stand, and the lookup and subtable of the first.
struct LayoutDevicesPastEnd {
    uint64_t count;
    uint16_t lookup, subtable;
};
LayoutDevicesPastEnd LayoutValueDevicesPastEnd(const LayoutTable *gpos);

// Anchor at (bytes, length): 7022 for an anchor format other than 1 to 3,
// 7006 when truncated, 7002 without memory.
SfntStatus get_anchor_table_values_new(const uint8_t *bytes, size_t length, AnchorTable *out);

// Replaces every extension lookup (lookupType extensionType, 9 for GPOS, 7
// for GSUB) by the lookups its subtables wrap. The decoders refuse lookups
// whose extensions wrap different types; a model that still holds one gives
// 7006 and is left as it is.
SfntStatus LayoutResolveExtensionLookups(LookupListTable *list, uint16_t extensionType);
