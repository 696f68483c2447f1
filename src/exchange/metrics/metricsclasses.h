#pragma once
// A class definition of a class-pair subtable expanded for a font's glyph
// count: the glyphs of every class in the order of the definition, the
// glyphs no class names (class 0), and those of them a coverage lists.
// Least form of the feature files' class expansion, which the kerning pairs
// take their glyphs from.
#include "layoutmodel.h"

#include <cstdint>

struct ExpandedClassDefinition {
    uint32_t numGlyphs;
    // Classes 1 .. classCount - 1: members[classStart[c] .. classStart[c + 1]).
    uint32_t classCount;
    uint32_t *classStart;
    uint16_t *members;
    // Every glyph id below numGlyphs that no class names, ascending.
    uint32_t zeroCount;
    uint16_t *zero;
    // The class-0 glyphs the coverage lists, in coverage order (class -1).
    uint32_t coveredCount;
    uint16_t *covered;
};

// A glyph given class value 0 counts as named by no class. Another format
// than 1 or 2 writes "<ExpandClassDefinitionTable> Error: Format 1 or 2
// expected." to standard error and gives null; so does a failed allocation
// (without the line). A null table of format 1 or 2 names no glyph.
ExpandedClassDefinition *ExpandClassDefinitionTable(uint16_t format, const ClassDefTable *table, uint32_t numGlyphs);
void FreeExpandedClassDefinition(ExpandedClassDefinition **expanded);
// Fills the covered list anew; a null coverage lists nothing. 1 when memory
// is short (the list then stays empty), else 0.
int RestrictClassZeroToCoverage(ExpandedClassDefinition *expanded, const CoverageTable *coverage);
// Class -1: the covered class-0 glyphs; 0: the class-0 glyphs; a class the
// definition does not have: 0 members.
int32_t ClassMemberCount(const ExpandedClassDefinition *expanded, int32_t cls);
// "<ClassMember> internal error. class member not found." on standard error
// and 0 for k out of range.
uint16_t ClassMember(const ExpandedClassDefinition *expanded, int32_t cls, int32_t k);

// True when every placement and advance field the format selects (bits 0
// to 3) is 0 in the packed record; device bits are not looked at. A null
// record is zero.
bool ValueRecordIsZero(uint16_t valueFormat, const int16_t *record);
