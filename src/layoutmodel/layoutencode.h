#pragma once
// Encoding of a GSUB or GPOS layout model (layoutmodel.h) into table bytes.
//
// mode 0 writes plain lookups with 16-bit subtable offsets, mode 1 every
// lookup as an extension lookup, mode 2 the model's extension lookups as
// extension lookups and the others plain. *out receives a zero-filled block (null
// first, null when it cannot be had) that starts at *length bytes, rounded up
// to a multiple of 4, and grows when the table needs more; on success *length
// is the table's length rounded up to a multiple of 4. Results: 0; 7002 no
// memory (*length 0 when the first block failed); 7023 a 16-bit offset above
// 65535, or in mode 0 a model that still holds extension lookups (write it
// again in mode 1); 7022 a lookup type or format that is not written; 7006
// a part the model cannot describe (a missing coverage, a device table whose
// sizes run backwards); 1 a class definition of another format than recorded.
// On failure the block stays the caller's, who frees it.
//
// Extension subtables follow their Lookup table; where the LookupList's
// offsets would then not reach every Lookup table, those of the later lookups
// go behind the last Lookup table instead.
//
// A version 1.1 table is written with the FeatureVariations bytes that the
// model kept, behind everything else; without them it is written as 1.0.
// The device tables of value records (delta tables and variation indices)
// are written behind the records of their subtable, or of their pair set in
// a pair subtable of format 1, once for each that names them.
#include "layoutmodel.h"
#include "sfntstatus.h"

#include <cstdint>

SfntStatus SfntIntExtGposExtended(int mode, LayoutTable *table, uint8_t **out, uint32_t *length);
SfntStatus SfntIntExtGsubExtended(int mode, LayoutTable *table, uint8_t **out, uint32_t *length);

// Where a failed encoding stopped: the index of the lookup and of its
// subtable, -1 when the failure lay outside any lookup or subtable.
struct LayoutEncodeStop {
    int lookup;
    int subtable;
};

// As above; on failure *stop (when not null) tells where.
SfntStatus SfntIntExtGposExtendedAt(int mode, LayoutTable *table, uint8_t **out, uint32_t *length,
                                    LayoutEncodeStop *stop);
SfntStatus SfntIntExtGsubExtendedAt(int mode, LayoutTable *table, uint8_t **out, uint32_t *length,
                                    LayoutEncodeStop *stop);
