/*
 * Maps a table, lookup type and subtable format to the functions that decode, encode and free such
 * a subtable. The rows are constant data, and LayoutFindFormat scans them for an exact match on
 * the three keys. Some rows have a null encoder, so that slot has to be tested before it is
 * called.
 */
#include "layoutformats.h"

#include "layoutsubtables.h"

namespace {
// The table is part of the key because lookup type numbers overlap: type 4 is mark-to-base in GPOS
// and ligature substitution in GSUB.
constexpr uint16_t P = LAYOUT_GPOS;
constexpr uint16_t S = LAYOUT_GSUB;
} // namespace

// Mark-to-mark (GPOS 6) shares the mark-to-base record and code. GSUB
// context and chained context format 1 have no row: they are not decoded.
const LayoutFormat kLayoutFormats[] = {
    {P, 1, 1, fillSinglePosSubtable, IntExtGposLookupTypeSingleAdjustment, freeSinglePosSubtable},
    {P, 1, 2, fillSinglePosSubtable, IntExtGposLookupTypeSingleAdjustment, freeSinglePosSubtable},
    {P, 2, 1, fillPairPosSubtable, IntExtGposLookupTypePairAdjustment, freePairPosFormat1Subtable},
    {P, 2, 2, fillPairPosSubtable, IntExtGposLookupTypePairAdjustment, freePairPosFormat2Subtable},
    {P, 3, 1, fillCursivePosSubtable, IntExtGposLookupTypeCursive, freeCursivePosSubtable},
    {P, 4, 1, fillMarkToBaseSubTab, IntExtGposLookupTypeMarkToBase, freeMarkBasePosSubtable},
    {P, 5, 1, fillMarkToLigatureSubTab, IntExtGposLookupTypeMarkToLigature, freeMarkLigPosSubtable},
    {P, 6, 1, fillMarkToBaseSubTab, IntExtGposLookupTypeMarkToBase, freeMarkBasePosSubtable},
    {P, 7, 2, fillContextualPositioningSubtable, IntExtGposLookupTypeContext, freeContextFormat2Subtable},
    {P, 8, 2, fillChainedContextualPositioningSubtable, IntExtGposChainContextFormat2,
     freeChainContextFormat2Subtable},
    {P, 8, 3, fillChainedContextualPositioningSubtable, IntExtGposChainContextFormat3,
     freeChainContextPosFormat3Subtable},
    {P, 9, 1, fillPosTableExtension, nullptr, freeGposExtensionSubtable},
    {S, 1, 1, fillSingleSubstSubtable, IntExtGsubLookupTypeSingle, freeSingleSubstFormat1Subtable},
    {S, 1, 2, fillSingleSubstSubtable, IntExtGsubLookupTypeSingle, freeSingleSubstFormat2Subtable},
    {S, 2, 1, fillMultipleSubstSubtable, IntExtGsubLookupTypeMultiple, freeMultipleSubstSubtable},
    {S, 3, 1, fillSubTableAlternate, IntExtGsubLookupTypeAlternate, freeAlternateSubstSubtable},
    {S, 4, 1, fillLigatureSubstSubtable, IntExtGsubLookupTypeLigature, freeLigatureSubstSubtable},
    {S, 5, 2, fillContextSubstSubtable, IntExtGsubLookupTypeContext, freeContextFormat2Subtable},
    {S, 5, 3, fillContextSubstSubtable, nullptr, freePlainSubtableRecord},
    {S, 6, 2, fillChainContextSubstSubtable, IntExtGsubLookupTypeChainingContext, freeChainContextFormat2Subtable},
    {S, 6, 3, fillChainContextSubstSubtable, IntExtGsubLookupTypeChainingContext,
     freeChainContextSubstFormat3Subtable},
    {S, 7, 1, fillSubTableExtension, nullptr, freeGsubExtensionSubtable},
};

// Taken from the array itself, so adding or removing a row keeps the count right.
const size_t kLayoutFormatCount = sizeof(kLayoutFormats) / sizeof(kLayoutFormats[0]);

// Each key triple occurs once, so the order of the rows does not affect the result. GSUB 6 format
// 3 finds its row, while GSUB 5 format 1 has none and gives null, which callers must expect. The
// row returned is static data and is not to be freed.
const LayoutFormat *LayoutFindFormat(uint16_t table, uint16_t lookupType, uint16_t format)
{
    for (const LayoutFormat &row : kLayoutFormats)
        if (row.table == table && row.lookupType == lookupType && row.format == format)
            return &row;
    return nullptr;
}
