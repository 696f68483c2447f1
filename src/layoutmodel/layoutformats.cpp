/*
 * Holds the constant tables that drive the handling of GPOS and GSUB subtables, and the searches
 * over them. One table ties a combination of table, lookup type and format to the functions that
 * handle such a subtable; the other gives each lookup type a message text and a status, whatever
 * the format. The two searches return pointers into these tables or null, so callers must test the
 * result and must not free it. A separate function sorts feature tags by the kind of parameters
 * they can have and uses neither table.
 */
#include "layoutformats.h"

#include "layoutsubtables.h"

#include <cstdio>

namespace {
// Short names that keep the rows of both tables below narrow; they are visible in this file only.
constexpr uint16_t P = LAYOUT_GPOS;
constexpr uint16_t S = LAYOUT_GSUB;
} // namespace

// Mark-to-mark (GPOS 6) shares the mark-to-base record and code. The context
// formats of glyph rules (1) and coverage rules (3, chained: 1 only) are kept
// as their bytes.
const LayoutFormat kLayoutFormats[] = {
    {P, 1, 1, fillSinglePosSubtable, IntExtGposLookupTypeSingleAdjustment, freeSinglePosSubtable, nullptr},
    {P, 1, 2, fillSinglePosSubtable, IntExtGposLookupTypeSingleAdjustment, freeSinglePosSubtable, nullptr},
    {P, 2, 1, fillPairPosSubtable, IntExtGposLookupTypePairAdjustment, freePairPosFormat1Subtable, nullptr},
    {P, 2, 2, fillPairPosSubtable, IntExtGposLookupTypePairAdjustment, freePairPosFormat2Subtable, nullptr},
    {P, 3, 1, fillCursivePosSubtable, IntExtGposLookupTypeCursive, freeCursivePosSubtable, nullptr},
    {P, 4, 1, fillMarkToBaseSubTab, IntExtGposLookupTypeMarkToBase, freeMarkBasePosSubtable, nullptr},
    {P, 5, 1, fillMarkToLigatureSubTab, IntExtGposLookupTypeMarkToLigature, freeMarkLigPosSubtable, nullptr},
    {P, 6, 1, fillMarkToBaseSubTab, IntExtGposLookupTypeMarkToBase, freeMarkBasePosSubtable, nullptr},
    {P, 7, 1, fillRawContextFormat1, IntExtLayoutRawSubtable, freeRawSubtable, rawSubtableLookupRecords},
    {P, 7, 2, fillContextualPositioningSubtable, IntExtGposLookupTypeContext, freeContextFormat2Subtable,
     contextFormat2LookupRecords},
    {P, 7, 3, fillRawContextFormat3, IntExtLayoutRawSubtable, freeRawSubtable, rawSubtableLookupRecords},
    {P, 8, 1, fillRawChainContextFormat1, IntExtLayoutRawSubtable, freeRawSubtable, rawSubtableLookupRecords},
    {P, 8, 2, fillChainedContextualPositioningSubtable, IntExtGposChainContextFormat2,
     freeChainContextFormat2Subtable, chainContextFormat2LookupRecords},
    {P, 8, 3, fillChainedContextualPositioningSubtable, IntExtGposChainContextFormat3,
     freeChainContextPosFormat3Subtable, chainContextPosFormat3LookupRecords},
    {P, 9, 1, fillPosTableExtension, nullptr, freeGposExtensionSubtable, gposExtensionLookupRecords},
    {S, 1, 1, fillSingleSubstSubtable, IntExtGsubLookupTypeSingle, freeSingleSubstFormat1Subtable, nullptr},
    {S, 1, 2, fillSingleSubstSubtable, IntExtGsubLookupTypeSingle, freeSingleSubstFormat2Subtable, nullptr},
    {S, 2, 1, fillMultipleSubstSubtable, IntExtGsubLookupTypeMultiple, freeMultipleSubstSubtable, nullptr},
    {S, 3, 1, fillSubTableAlternate, IntExtGsubLookupTypeAlternate, freeAlternateSubstSubtable, nullptr},
    {S, 4, 1, fillLigatureSubstSubtable, IntExtGsubLookupTypeLigature, freeLigatureSubstSubtable, nullptr},
    {S, 5, 1, fillRawContextFormat1, IntExtLayoutRawSubtable, freeRawSubtable, rawSubtableLookupRecords},
    {S, 5, 2, fillContextSubstSubtable, IntExtGsubLookupTypeContext, freeContextFormat2Subtable,
     contextFormat2LookupRecords},
    {S, 5, 3, fillRawContextFormat3, IntExtLayoutRawSubtable, freeRawSubtable, rawSubtableLookupRecords},
    {S, 6, 1, fillRawChainContextFormat1, IntExtLayoutRawSubtable, freeRawSubtable, rawSubtableLookupRecords},
    {S, 6, 2, fillChainContextSubstSubtable, IntExtGsubLookupTypeChainingContext, freeChainContextFormat2Subtable,
     chainContextFormat2LookupRecords},
    {S, 6, 3, fillChainContextSubstSubtable, IntExtGsubLookupTypeChainingContext,
     freeChainContextSubstFormat3Subtable, chainContextSubstFormat3LookupRecords},
    {S, 7, 1, fillSubTableExtension, nullptr, freeGsubExtensionSubtable, gsubExtensionLookupRecords},
    {S, 8, 1, fillReverseChainSingleSubstSubtable, IntExtGsubLookupTypeReverseChaining,
     freeReverseChainSingleSubstSubtable, nullptr},
};

// Derived from the array itself, so it follows when rows are added or removed.
const size_t kLayoutFormatCount = sizeof(kLayoutFormats) / sizeof(kLayoutFormats[0]);

// Compares all three keys row by row. Each combination occurs once in the table, so the order of
// the rows doesn't affect the result; a new row must keep it that way, or the earlier one hides
// the later. For example, LAYOUT_GSUB with type 4 and format 1 finds the ligature row, while
// format 2 of the same type gives null.
const LayoutFormat *LayoutFindFormat(uint16_t table, uint16_t lookupType, uint16_t format)
{
    for (const LayoutFormat &row : kLayoutFormats)
        if (row.table == table && row.lookupType == lookupType && row.format == format)
            return &row;
    return nullptr;
}

namespace {
// Shared by the rows of GPOS types 1 and 2. The adjacent literals join into one text with a single
// %d.
const char kSinglePosLine[] = "Error: GPOS pSubTableStruct->SubstFormat == 1/2 expected !\n"
                              "unknown format identifier for single positioning subtable ! %d\n";
// Shared by the rows of GSUB types 1 and 2. It has no %d, unlike the other texts; in a printf call
// an argument passed along with it is simply ignored.
const char kSingleSubstLine[] = "unknown format identifier for single subst subtable !\n";
} // namespace

// One row per lookup type, GPOS 1 to 9 and GSUB 1 to 8. The text of GPOS type 3 is null, so it has
// to be tested before it is used as a format string. The status isn't uniform: GPOS 3 has
// SFNT_INVALID, GPOS 7 and 8 have SFNT_BAD_FORMAT, GSUB 4 to 6 have a plain 1, and the remaining
// rows have SFNT_OK.
static const LayoutLookupKind kLayoutLookupKinds[] = {
    {P, 1, kSinglePosLine, SFNT_OK},
    {P, 2, kSinglePosLine, SFNT_OK},
    {P, 3, nullptr, SFNT_INVALID},
    {P, 4,
     "Error: <fillMarkToBaseSubTab> GPOS pSubTableStruct->SubstFormat == 1 expected !\n"
     "unknown format identifier for single positioning subtable ! %d\n",
     SFNT_OK},
    {P, 5,
     "Error: <fillMarkToLigatureSubTab> GPOS pSubTableStruct->SubstFormat == 1 expected !\n"
     "unknown format identifier ! %d\n",
     SFNT_OK},
    {P, 6,
     "Error: <fillMarkToBaseSubTab> GPOS pSubTableStruct->SubstFormat == 1 expected !\n"
     "unknown format identifier for single positioning subtable ! %d\n",
     SFNT_OK},
    {P, 7, "<fillContextualPositioningSubtable> Unsupported SubstFormat %d, 2 was expected.\n", SFNT_BAD_FORMAT},
    {P, 8, "<fillChainedContextualPositioningSubtable> unexpected SubstFormat %d, 2 expected.\n", SFNT_BAD_FORMAT},
    {P, 9, "tteigpos: unexpected format %d", SFNT_OK},
    {S, 1, kSingleSubstLine, SFNT_OK},
    {S, 2, kSingleSubstLine, SFNT_OK},
    {S, 3, "<fillSubTableAlternate> Error: pSubTableStruct->SubstFormat == 1 expected, found: %d !\n", SFNT_OK},
    {S, 4,
     "Error: pSubTableStruct->SubstFormat == 1 expected !\n"
     "unknown format identifier for ligature subst subtable ! %d\n",
     1},
    {S, 5, "Error: unknown CONTEXT_SUBSTITUTION Format %d\n", 1},
    {S, 6, "Error: unknown CHAINING_CONTEXT_SUBSTITUTION Format %d\n", 1},
    {S, 7, "tteigsub <fillSubTableExtension>: unexpected format %d\n", SFNT_OK},
    {S, 8, "Error: unknown REVERSE_CHAINING_CONTEXT_SINGLE_SUBSTITUTION Format %d\n", SFNT_OK},
};

// The format is not part of the key, so a type is found here even for a format that
// LayoutFindFormat doesn't know. A type outside the table gives null.
const LayoutLookupKind *LayoutFindLookupKind(uint16_t table, uint16_t lookupType)
{
    for (const LayoutLookupKind &row : kLayoutLookupKinds)
        if (row.table == table && row.lookupType == lookupType)
            return &row;
    return nullptr;
}

// Decides by the tag alone and reads no font data. The three tests exclude each other, since they
// need different leading letters, so their order doesn't matter.
LayoutParamsKind LayoutFeatureParamsKind(uint32_t tag)
{
    // The highest byte is the first letter: 0x63763031 becomes "cv01". The fifth place holds the
    // terminating zero that sscanf needs.
    char text[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    int n = 0;
    // At most two characters are left for the number, so 99 is the most that fits; the lower bound
    // turns away "cv00". The range is read only after sscanf reports a converted number, because
    // otherwise n doesn't come from this tag.
    if (sscanf(text, "cv%d", &n) == 1 && n >= 1 && n <= 99)
        return PARAMS_CHARACTER_VARIANT;
    if (tag == 0x73697A65) // 'size'
        return PARAMS_SIZE;
    // Here the upper bound matters: "ss20" is accepted, "ss21" falls through to PARAMS_NONE. A tag
    // such as "ssty" shares the two letters but has no number, so sscanf converts nothing and it
    // falls through as well.
    if (sscanf(text, "ss%d", &n) == 1 && n >= 1 && n <= 20)
        return PARAMS_STYLISTIC_SET;
    return PARAMS_NONE;
}
