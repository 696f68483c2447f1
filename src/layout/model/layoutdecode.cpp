/*
 * Answers each GPOS and GSUB decode request in this file with SFNT_BAD_FORMAT. The fill functions
 * share the signature of the decode slots in the format table, so one macro defines them, and none
 * reads its input or touches the record it is given.
 */
#include "layoutdecode.h"

#include "layoutsubtables.h"

// Filled in by the next change.
#define LAYOUT_PENDING(name)                                                                                 \
    SfntStatus name(LayoutDecodeContext *, size_t, SubTableStruct *) { return SFNT_BAD_FORMAT; }
LAYOUT_PENDING(fillSinglePosSubtable)
LAYOUT_PENDING(fillPairPosSubtable)
LAYOUT_PENDING(fillCursivePosSubtable)
LAYOUT_PENDING(fillMarkToBaseSubTab)
LAYOUT_PENDING(fillMarkToLigatureSubTab)
LAYOUT_PENDING(fillContextualPositioningSubtable)
LAYOUT_PENDING(fillChainedContextualPositioningSubtable)
LAYOUT_PENDING(fillPosTableExtension)
LAYOUT_PENDING(fillSingleSubstSubtable)
LAYOUT_PENDING(fillMultipleSubstSubtable)
LAYOUT_PENDING(fillSubTableAlternate)
LAYOUT_PENDING(fillLigatureSubstSubtable)
LAYOUT_PENDING(fillContextSubstSubtable)
LAYOUT_PENDING(fillChainContextSubstSubtable)
LAYOUT_PENDING(fillSubTableExtension)

SfntStatus SfntExtIntGpos(const uint8_t *, size_t, LayoutTable **table)
{
    // The out pointer is optional. When given, it is cleared before the failure is returned, so a
    // caller that tests its table sees null and not a leftover value.
    if (table)
        *table = nullptr;
    return SFNT_BAD_FORMAT;
}

SfntStatus SfntExtIntGsub(const uint8_t *, size_t, LayoutTable **table)
{
    if (table)
        *table = nullptr;
    return SFNT_BAD_FORMAT;
}

SfntStatus get_anchor_table_values_new(const uint8_t *, size_t, AnchorTable *) { return SFNT_BAD_FORMAT; }

SfntStatus LayoutResolveExtensionLookups(LookupListTable *, uint16_t) { return SFNT_BAD_FORMAT; }
