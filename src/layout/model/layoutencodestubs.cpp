// Stand-ins for the subtable encoders until they are written.
#include "layoutformats.h"

// Reports SFNT_BAD_FORMAT and leaves the writer where it was: with out->pos at 40 the result is 40
// and no bytes are added. Serves GPOS single adjustment formats 1 and 2.
size_t IntExtGposLookupTypeSingleAdjustment(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    // The result is a plain position, so the failure shows only through status, which may be null.
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGposLookupTypePairAdjustment(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGposLookupTypeCursive(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

// Also the encoder of GPOS lookup type 6, whose row in the format table names this function.
size_t IntExtGposLookupTypeMarkToBase(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGposLookupTypeMarkToLigature(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGposLookupTypeContext(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

// GPOS chained context has one encoder for each of its formats 2 and 3, while GSUB uses
// IntExtGsubLookupTypeChainingContext for both.
size_t IntExtGposChainContextFormat2(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGposChainContextFormat3(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

// Both single substitution formats come here, although each has its own free function.
size_t IntExtGsubLookupTypeSingle(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGsubLookupTypeMultiple(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGsubLookupTypeAlternate(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGsubLookupTypeLigature(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

// Reached for GSUB context format 2 only; the row of format 3 has a null encoder.
size_t IntExtGsubLookupTypeContext(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    return out ? out->pos : 0;
}

size_t IntExtGsubLookupTypeChainingContext(SfntWriter *out, SubTableStruct *, SfntStatus *status)
{
    if (status)
        *status = SFNT_BAD_FORMAT;
    // Without a writer there is no position to report, so the result is 0.
    return out ? out->pos : 0;
}
