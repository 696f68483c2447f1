// Context and chained context subtables of format 2 and 3, whose records GPOS
// and GSUB share (format 3 only up to the name of its lookup records), and
// reverse chaining substitution, which shares their coverage rows.
#include "layoutencodeparts.h"
#include "layoutformats.h"

#include <cstdio>
#include <vector>

namespace {

// The count is the number of stored values. Backtrack and lookahead sequences use this form; input
// sequences do not, as their count includes a glyph without a stored class.
uint32_t classValues(LayoutWriter *w, uint32_t pos, uint16_t count, const uint16_t *classes)
{
    layoutPutU16(w, pos, count);
    return layoutPutU16s(w, pos + 2, classes, count);
}

// glyphCount includes the first glyph, whose class has already selected the set, so three glyphs
// store two classes. The test for 0 keeps the count from going negative. Both counts stand in
// front of the arrays here, unlike in a chained rule.
uint32_t contextRule(LayoutWriter *w, uint32_t pos, const ContextClassRule &rule)
{
    layoutPutU16(w, pos, rule.glyphCount);
    layoutPutU16(w, pos + 2, rule.lookupCount);
    pos = layoutPutU16s(w, pos + 4, rule.inputClasses, rule.glyphCount ? rule.glyphCount - 1 : 0);
    return IntExtSequenceLookupRecords(w, pos, rule.lookupRecords, rule.lookupCount);
}

// Each sequence carries its own count directly in front of it, and the lookup count comes only
// after the lookahead. The positions must therefore be chained from one part to the next.
uint32_t chainRule(LayoutWriter *w, uint32_t pos, const ChainContextClassRule &rule)
{
    pos = classValues(w, pos, rule.backtrackGlyphCount, rule.backtrackClasses);
    layoutPutU16(w, pos, rule.inputGlyphCount);
    pos = layoutPutU16s(w, pos + 2, rule.inputClasses, rule.inputGlyphCount ? rule.inputGlyphCount - 1 : 0);
    pos = classValues(w, pos, rule.lookaheadGlyphCount, rule.lookaheadClasses);
    layoutPutU16(w, pos, rule.lookupCount);
    return IntExtSequenceLookupRecords(w, pos + 2, rule.lookupRecords, rule.lookupCount);
}

// A class set of either kind: its rule count, the rule offsets from the set
// and the rules back to back.
template <class Set, class Rule>
uint32_t classSet(LayoutWriter *w, uint32_t pos, Set &set, Rule writeRule, SfntStatus *status)
{
    // Rule offsets count from here and never from the subtable. classSets depends on that when it
    // compares sets. With two rules the first begins at start + 6.
    const uint32_t start = pos;
    layoutPutU16(w, pos, set.ruleCount);
    pos += 2 + 2 * uint32_t(set.ruleCount);
    for (uint16_t i = 0; i < set.ruleCount; ++i) {
        if (!layoutPutOffset(w, start + 2 + 2 * uint32_t(i), start, pos, status,
                             set.ruleOffsets ? &set.ruleOffsets[i] : nullptr))
            return pos;
        if (set.rules)
            pos = writeRule(w, pos, set.rules[i]);
    }
    return pos;
}

// The class sets behind a subtable header; a set the model marks absent
// (offset 0) gets offset 0 and no bytes, and sets that read the same are
// written once.
template <class Set, class Rule>
uint32_t classSets(LayoutWriter *w, uint32_t start, uint32_t fieldPos, uint32_t pos, uint16_t count,
                   uint16_t *offsets, Set *sets, Rule writeRule, SfntStatus *status)
{
    // Three parallel lists with one entry per present set. Offsets {0, a, 0, b} give present {1,
    // 3} and the fields at fieldPos + 2 and fieldPos + 6.
    std::vector<uint16_t> present;
    std::vector<uint32_t> fields;
    std::vector<uint16_t *> models;
    // fieldPos advances in the loop header so that a skipped set still uses up its offset field.
    for (uint16_t i = 0; i < count && offsets && sets; ++i, fieldPos += 2) {
        if (!offsets[i])
            continue;
        present.push_back(i);
        fields.push_back(fieldPos);
        models.push_back(&offsets[i]);
    }
    LayoutSharedParts shared;
    *status = layoutShareParts(
        uint32_t(present.size()),
        [&](LayoutWriter *scratch, uint32_t i, SfntStatus *part) {
            // Each set is built at position 0 of a scratch writer. As its offsets are relative to
            // the set, equal sets give equal bytes, and the result stays valid wherever it is
            // placed.
            return classSet(scratch, 0, sets[present[i]], writeRule, part);
        },
        &shared);
    if (*status)
        return pos;
    // fields and models follow the order of present, the same order in which the parts were
    // numbered above.
    return layoutPlaceShared(w, start, pos, shared, fields.data(), models.data(), kLayoutNoField, nullptr, nullptr,
                             status);
}

// Coverage offsets of format 3, each an offset field and its model copy.
uint32_t coverageRow(LayoutWriter *w, uint32_t fieldPos, uint32_t start, uint32_t pos, uint16_t count,
                     uint16_t *offsets, const CoverageTable *coverages, SfntStatus *status)
{
    // Each coverage gets the position returned by the one before it. A null array is passed on as
    // a null element instead of being indexed.
    for (uint16_t i = 0; i < count; ++i, fieldPos += 2) {
        pos = layoutPlaceCoverage(w, fieldPos, start, pos, coverages ? &coverages[i] : nullptr,
                                  offsets ? &offsets[i] : nullptr, status);
        if (*status)
            return pos;
    }
    return pos;
}

// The lookup records come as arguments because the GPOS and GSUB structs name them differently;
// the other members are used under the same names.
template <class Format3>
uint32_t chainFormat3(LayoutWriter *w, uint32_t pos, Format3 *s, uint16_t lookupCount,
                      const SequenceLookupRecord *lookups, SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos, 3);
    const uint32_t backtrack = pos + 4;
    layoutPutU16(w, pos + 2, s->backtrackGlyphCount);
    // Each array starts behind the one before it plus the 2 bytes of its own count. With 1
    // backtrack, 2 input and 1 lookahead glyphs, the arrays start at 4, 8 and 14 from start, the
    // lookup count is at 16 and the records at 18.
    const uint32_t input = backtrack + 2 * uint32_t(s->backtrackGlyphCount) + 2;
    layoutPutU16(w, input - 2, s->inputGlyphCount);
    const uint32_t lookahead = input + 2 * uint32_t(s->inputGlyphCount) + 2;
    layoutPutU16(w, lookahead - 2, s->lookaheadGlyphCount);
    pos = lookahead + 2 * uint32_t(s->lookaheadGlyphCount);
    layoutPutU16(w, pos, lookupCount);
    pos = IntExtSequenceLookupRecords(w, pos + 2, lookups, lookupCount);
    // The coverages go behind the lookup records, so the part before them has a size known from
    // the counts alone.
    pos = coverageRow(w, backtrack, start, pos, s->backtrackGlyphCount, s->backtrackCoverageOffsets,
                      s->backtrackCoverages, status);
    if (!*status)
        pos = coverageRow(w, input, start, pos, s->inputGlyphCount, s->inputCoverageOffsets, s->inputCoverages,
                          status);
    if (!*status)
        pos = coverageRow(w, lookahead, start, pos, s->lookaheadGlyphCount, s->lookaheadCoverageOffsets,
                          s->lookaheadCoverages, status);
    return pos;
}

// Header of 8 bytes: format, coverage offset, class definition offset and set count, followed by
// one offset per class set.
uint32_t layoutEncodeContextFormat2(LayoutWriter *w, uint32_t pos, ContextFormat2Subtable *s, SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos, s->format);
    layoutPutU16(w, pos + 6, s->classSetCount);
    pos += 8 + 2 * uint32_t(s->classSetCount);
    pos = layoutPlaceCoverage(w, start + 2, start, pos, s->coverage, &s->coverageOffset, status);
    // Decides whether the class definition stands before or behind the class sets. What goes last
    // does not push the others further from start, which matters for 16-bit offsets. Its field
    // stays at start + 4 either way, and exactly one of the two calls below can run.
    const bool late = layoutClassDefGoesLast(start, pos, s->classDefFormat, s->classDef);
    if (!*status && !late)
        pos = layoutPlaceClassDef(w, start + 4, start, pos, s->classDefFormat, s->classDef, &s->classDefOffset,
                                  status);
    if (!*status)
        pos = classSets(w, start, start + 8, pos, s->classSetCount, s->classSetOffsets, s->classSets, contextRule,
                        status);
    if (!*status && late)
        pos = layoutPlaceClassDef(w, start + 4, start, pos, s->classDefFormat, s->classDef, &s->classDefOffset,
                                  status);
    return pos;
}

// Works like the plain context form, but with three class definitions, whose offsets stand at 4, 6
// and 8. The set count follows at 10 and the set offsets begin at 12.
uint32_t layoutEncodeChainContextFormat2(LayoutWriter *w, uint32_t pos, ChainContextFormat2Subtable *s,
                                         SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos, s->format);
    layoutPutU16(w, pos + 10, s->chainClassSetCount);
    pos += 12 + 2 * uint32_t(s->chainClassSetCount);
    pos = layoutPlaceCoverage(w, start + 2, start, pos, s->coverage, &s->coverageOffset, status);
    // The rows must keep the order backtrack, input, lookahead, because 4 + 2 * i below turns the
    // index into the offset field: i = 2 gives 8.
    struct {
        uint16_t format;
        const ClassDefTable *table;
        uint16_t *offset;
    } defs[] = {{s->backtrackClassDefFormat, s->backtrackClassDef, &s->backtrackClassDefOffset},
                {s->inputClassDefFormat, s->inputClassDef, &s->inputClassDefOffset},
                {s->lookaheadClassDefFormat, s->lookaheadClassDef, &s->lookaheadClassDefOffset}};
    bool late[3] = {};
    for (int i = 0; i < 3 && !*status; ++i) {
        // Format 0 means that there is no such class definition. The model's offset is cleared so
        // that it does not keep an old value, and no table is placed.
        if (!defs[i].format) {
            *defs[i].offset = 0;
            continue;
        }
        // Asked anew for each definition, since those already placed have moved pos.
        late[i] = layoutClassDefGoesLast(start, pos, defs[i].format, defs[i].table);
        if (!late[i])
            pos = layoutPlaceClassDef(w, start + 4 + 2 * i, start, pos, defs[i].format, defs[i].table,
                                      defs[i].offset, status);
    }
    if (!*status)
        pos = classSets(w, start, start + 12, pos, s->chainClassSetCount, s->chainClassSetOffsets,
                        s->chainClassSets, chainRule, status);
    // The postponed definitions follow the class sets in their original order. After a failure the
    // loop does not start.
    for (int i = 0; i < 3 && !*status; ++i)
        if (late[i])
            pos = layoutPlaceClassDef(w, start + 4 + 2 * i, start, pos, defs[i].format, defs[i].table,
                                      defs[i].offset, status);
    return pos;
}

} // namespace

uint32_t IntExtGposLookupTypeContext(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<ContextFormat2Subtable *>(sub->subtable);
    // The format is checked before s is used, since the cast from the untyped pointer holds only
    // for format 2.
    if (sub->SubstFormat != 2 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    // The inner call runs first, and status is passed as a pointer, so layoutFinishPart sees the
    // result that the encoder left there.
    return layoutFinishPart(w, layoutEncodeContextFormat2(w, pos, s, status), status);
}

uint32_t IntExtGposChainContextFormat2(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<ChainContextFormat2Subtable *>(sub->subtable);
    if (sub->SubstFormat != 2 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    return layoutFinishPart(w, layoutEncodeChainContextFormat2(w, pos, s, status), status);
}

uint32_t IntExtGposChainContextFormat3(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<ChainContextPosFormat3Subtable *>(sub->subtable);
    // Only format 3 is taken here; format 2 has a struct and an encoder of its own.
    if (sub->SubstFormat != 3 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    return layoutFinishPart(w, chainFormat3(w, pos, s, s->posCount, s->posLookupRecords, status), status);
}

uint32_t IntExtGsubLookupTypeContext(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<ContextFormat2Subtable *>(sub->subtable);
    // Refuses the same cases as the GPOS encoder, but also prints a message.
    if (sub->SubstFormat != 2 || !s) {
        printf("Error: Unsupported SubstFormat %d in GsubLookupTypeContext\n", sub->SubstFormat);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    return layoutFinishPart(w, layoutEncodeContextFormat2(w, pos, s, status), status);
}

uint32_t IntExtGsubLookupTypeChainingContext(LayoutWriter *w, uint32_t pos, SubTableStruct *sub,
                                             SfntStatus *status)
{
    *status = SFNT_OK;
    const uint16_t format = sub->SubstFormat;
    // One encoder serves both formats, so a null subtable is refused here, before either branch
    // uses it. The message then names the format even if that one is valid.
    if ((format != 2 && format != 3) || !sub->subtable) {
        printf("<IntExtGsubLookupTypeChainingContext>Error: unknown CHAINING_CONTEXT_SUBST_FORMAT: %d !\n", format);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    // The format decides which struct the untyped pointer leads to; each branch must cast to its
    // own.
    if (format == 2)
        pos = layoutEncodeChainContextFormat2(w, pos, static_cast<ChainContextFormat2Subtable *>(sub->subtable),
                                              status);
    else {
        auto *s = static_cast<ChainContextSubstFormat3Subtable *>(sub->subtable);
        pos = chainFormat3(w, pos, s, s->substCount, s->substLookupRecords, status);
    }
    return layoutFinishPart(w, pos, status);
}

uint32_t IntExtGsubLookupTypeReverseChaining(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<ReverseChainSingleSubstSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !s) {
        printf("<IntExtGsubLookupTypeReverseChaining> Error: SubstFormat 1 expected, found %d !\n", sub->SubstFormat);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    const uint32_t start = pos;
    layoutPutU16(w, pos, 1);
    const uint32_t backtrack = pos + 6;
    layoutPutU16(w, pos + 4, s->backtrackGlyphCount);
    // The fixed part starts with format, coverage offset and backtrack count, 6 bytes. With 1
    // backtrack and 2 lookahead coverages, the lookahead offsets start at 10 from start, the glyph
    // count is at 14 and the substitutes at 16.
    const uint32_t lookahead = backtrack + 2 * uint32_t(s->backtrackGlyphCount) + 2;
    layoutPutU16(w, lookahead - 2, s->lookaheadGlyphCount);
    pos = lookahead + 2 * uint32_t(s->lookaheadGlyphCount);
    layoutPutU16(w, pos, s->glyphCount);
    pos = layoutPutU16s(w, pos + 2, s->substituteGlyphIds, s->glyphCount);
    // All coverage tables go behind the substitutes: first that of the replaced glyphs, then the
    // backtrack and lookahead rows. Each row is skipped once a placement has failed.
    pos = layoutPlaceCoverage(w, start + 2, start, pos, s->coverage, &s->coverageOffset, status);
    if (!*status)
        pos = coverageRow(w, backtrack, start, pos, s->backtrackGlyphCount, s->backtrackCoverageOffsets,
                          s->backtrackCoverages, status);
    if (!*status)
        pos = coverageRow(w, lookahead, start, pos, s->lookaheadGlyphCount, s->lookaheadCoverageOffsets,
                          s->lookaheadCoverages, status);
    return layoutFinishPart(w, pos, status);
}
