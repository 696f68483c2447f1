#pragma once
// Coverage tables and class definitions expanded into plain glyph lists for
// the feature-file writer: the glyphs of each class in the definition's
// order, the class-0 glyphs (every glyph of the font the definition does not
// list), and those of them that a coverage holds.
#include "layoutmodel.h"

#include <cstdint>

struct ExpandedClassDef {
    int32_t numGIDs;
    int32_t maxClass;
    uint16_t *pGIDs;        // numGIDs, in table order
    uint16_t *pClassValues; // numGIDs
    int32_t numGIDsClass0;
    uint16_t *pGIDsClass0; // ascending; null without a glyph count
    int32_t numCoveredGIDsClass0;
    uint16_t *pCoveredGIDsClass0; // in coverage order
};

// Format 1 or 2 (record: a ClassDefFormat1 or ClassDefFormat2); glyphCount -1
// leaves class 0 empty. Null for another format (a line on standard error),
// for a null record or when memory runs out.
ExpandedClassDef *ExpandClassDefinitionTable(uint16_t format, const ClassDefTable *record, int32_t glyphCount);
// The record and its four arrays; *expanded is nulled.
void FreeExpandedClassDef(ExpandedClassDef **expanded);
// The covered glyphs in coverage order, freed by the caller with free();
// null and 0 for a null coverage or another format.
uint16_t *CoverageGlyphList(const CoverageTable *coverage, int32_t *count);
int ClassZeroCoverageGlyphs(ExpandedClassDef *expanded, const CoverageTable *coverage);

// cls -1: the covered class-0 glyphs; 0: the class-0 glyphs; n: class n.
int32_t ClassMemberCount(const ExpandedClassDef *expanded, int32_t cls);
uint16_t ClassMember(const ExpandedClassDef *expanded, int32_t cls, int32_t n);
