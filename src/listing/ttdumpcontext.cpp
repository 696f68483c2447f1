// Contextual and chaining contextual rule listings of GSUB and GPOS.
#include "ttdumplayout.h"
#include "ttdumpwrite.h"

namespace {

// The literals in which the GPOS type 7 and GSUB type 5 listings differ.
struct ContextTexts {
    // The members formatLine, setCountLine, setOffsetLine, emptySetLine, setFollowsLine,
    // ruleCountLine, ruleOffsetLine and lookupCountLine are passed as format strings themselves,
    // so their %d count must match the arguments at the call. setOffsetLine and ruleOffsetLine
    // take two numbers, an index and an offset, and the other six take one. The remaining members
    // are printed through "%s".
    const char *title, *dash, *refusal, *format2Title, *formatLine, *setCountLine, *setOffsetLine, *emptySetLine,
        *setFollowsLine, *setTitle, *setDash, *ruleCountLine, *ruleOffsetLine, *setEndLine, *ruleTitle, *ruleDash,
        *lookupCountLine, *ruleEndLine;
};

// The initialisers are positional and follow the member order of ContextTexts. Leaving one out
// would still compile, but it would shift the later texts by one slot and leave ruleEndLine null.
const ContextTexts kPos = {
    "Contextual Positioning Subtable",
    "-------------------------------",
    "Sorry, Contextual Positioning Subtable Format 1 not implemented yet.",
    "Contextual Positioning Subtable Format 2",
    "PosFormat:            %d",
    "PosClassSetCnt:       %d",
    "PosClassSet[%d] (offset) : %d",
    "No PosClassRules for PosClassSetTable[%d].",
    "Dump of PosClassSetTable[%d] follows:",
    "Dump of the PosClassSetTable",
    "----------------------------",
    "PosClassRuleCnt %d ",
    "PosClassRule[%d] (offset) : %d",
    "(End of the PosClassSetTable)",
    "Dump of the PosClassRuleTab",
    "---------------------------",
    "PosCount %d ",
    "(End of the PosClassSetTable)",
};

// The shared functions pass the same arguments whichever set of texts they get, so a string here
// needs the same number of %d as its counterpart in kPos.
const ContextTexts kSubst = {
    "Contextual Substitution Subtable",
    "--------------------------------",
    "Sorry, Contextual Substitution Subtable Format 1 not implemented yet.",
    "Contextual Substitution Subtable Format 2",
    "SubstFormat:          %d",
    "SubClassSetCnt:       %d",
    "SubClassSet[%d] (offset) : %d",
    "No SubstClassRules for SubClassSetTable[%d].",
    "Dump of SubstClassSetTable[%d] follows:",
    "Dump of the SubClassSetTab",
    "--------------------------",
    "SubClassRuleCnt %d ",
    "SubClassRule[%d] (offset) : %d",
    "(End of the SubClassSetTable)",
    "Dump of the SubClassRuleTab",
    "---------------------------",
    "SubstCount %d ",
    "(End of the SubClassSetTable)",
};

// Prints one rule at indent i, with its array rows at i + 4. The counts are printed even when the
// arrays are null; the loops are then skipped.
void classRule(const ContextTexts &t, const ContextClassRule *rule, FILE *f, int i)
{
    ttLine(f, i, "%s", t.ruleTitle);
    ttLine(f, i, "%s", t.ruleDash);
    ttLine(f, i, "GlyphCount (Class has 1 member less!) %d ", rule->glyphCount);
    ttLine(f, i, t.lookupCountLine, rule->lookupCount);
    // The first glyph of the sequence is matched through coverage and its class is not stored, so
    // the array is one shorter than glyphCount. A count of 3 prints Glyph[0] and Glyph[1], which
    // describe the second and third glyph; a count of 0 or 1 prints no row.
    for (int k = 0; rule->inputClasses && k + 1 < rule->glyphCount; ++k)
        ttLine(f, i + 4, "Glyph[%d]: %d", k, rule->inputClasses[k]);
    // A record names a position in the matched sequence and the index, in the lookup list, of the
    // lookup to apply there.
    for (int k = 0; rule->lookupRecords && k < rule->lookupCount; ++k)
        ttLine(f, i + 4, "SequenceIndex %d  LookupListIndex %d ", rule->lookupRecords[k].sequenceIndex,
               rule->lookupRecords[k].lookupListIndex);
    ttLine(f, i, "%s", t.ruleEndLine);
}

// Prints one class set at indent i: its rule count, then for each rule an offset line at i + 4
// followed by the rule itself at i + 8. Called with 20, it puts rules at 28 and their class rows
// at 32.
void classSet(const ContextTexts &t, const ContextClassSet *set, FILE *f, int i)
{
    ttLine(f, i, "%s", t.setTitle);
    ttLine(f, i, "%s", t.setDash);
    ttLine(f, i, t.ruleCountLine, set->ruleCount);
    for (int r = 0; set->rules && r < set->ruleCount; ++r) {
        // A missing offset array prints 0 here, and the rule is still listed because it is read
        // from set->rules.
        ttLine(f, i + 4, t.ruleOffsetLine, r, set->ruleOffsets ? set->ruleOffsets[r] : 0);
        classRule(t, &set->rules[r], f, i + 8);
    }
    ttLine(f, i, "%s", t.setEndLine);
}

// Does the work for both contextual lookups; t supplies the wording and nothing else differs.
// Format 1 gets the refusal text, and format 2 is listed in full. Any other format, or format 2
// without decoded data, leaves just the title and its underline.
void contextSubtable(const ContextTexts &t, const SubTableStruct *sub, FILE *f)
{
    ttEnd(f);
    ttLine(f, 8, "%s", t.title);
    ttLine(f, 8, "%s", t.dash);
    int i = 12;
    if (sub->SubstFormat == 1) {
        ttLine(f, i, "%s", t.refusal);
        return;
    }
    // The cast below depends on this test: subtable is untyped here and SubstFormat tells what it
    // points to. The same field carries the format for positioning subtables too.
    if (sub->SubstFormat != 2 || !sub->subtable)
        return;
    const auto *c = static_cast<const ContextFormat2Subtable *>(sub->subtable);
    ttLine(f, i, "%s", t.format2Title);
    ttLine(f, i, t.formatLine, c->format);
    ttLine(f, i, "CoverageOff (offset): %d", c->coverageOffset);
    ttLine(f, i, "ClassDef (offset):    %d", c->classDefOffset);
    ttLine(f, i, "ClassDefTabFormat:    %d", c->classDefFormat);
    ttLine(f, i, t.setCountLine, c->classSetCount);
    ttEnd(f);
    dumpCoverageTable(c->coverage, f, 16);
    ttEnd(f);
    // The format travels with the pointer because the layout of a class definition depends on it.
    dumpClassDefinitionTableIndent(c->classDefFormat, c->classDef, f, 16);
    i = 16;
    // The offsets of all sets are printed first as a block, and the second loop then prints the
    // contents, so the offsets can be compared at a glance.
    for (int s = 0; c->classSetOffsets && s < c->classSetCount; ++s)
        ttLine(f, i, t.setOffsetLine, s, c->classSetOffsets[s]);
    for (int s = 0; c->classSets && s < c->classSetCount; ++s) {
        // Offset 0 marks a class for which no rule starts. With offsets {0, 24}, set 0 gets the
        // "no rules" line and set 1 is printed in full at indent 20. Without an offset array every
        // set counts as empty, even if decoded sets are present.
        if (!c->classSetOffsets || c->classSetOffsets[s] == 0) {
            ttLine(f, i, t.emptySetLine, s);
        } else {
            ttLine(f, i, t.setFollowsLine, s);
            classSet(t, &c->classSets[s], f, 20);
        }
    }
}

// Prints count consecutive coverage tables with a blank line after each. A null list prints
// nothing, whatever the count says.
void coverages(FILE *f, uint16_t count, const CoverageTable *list)
{
    for (int k = 0; list && k < count; ++k) {
        dumpCoverageTableIndent8(&list[k], f);
        ttEnd(f);
    }
}

} // namespace

// The result is 0 in all cases, including the format 1 refusal, so callers cannot tell from it
// whether the subtable was really listed.
uint16_t dumpContextPosSubTab(const SubTableStruct *sub, FILE *f)
{
    contextSubtable(kPos, sub, f);
    return 0;
}

// Handles GSUB lookup type 5 with the same code as GPOS type 7, and likewise returns 0 in all
// cases.
uint16_t dumpContextSubstSubTab(const SubTableStruct *sub, FILE *f)
{
    contextSubtable(kSubst, sub, f);
    return 0;
}

// Lets a single set be listed on its own at an indent the caller picks. The set must not be null,
// because classSet reads its count unchecked.
uint16_t dumpPosClassSetTab(const ContextClassSet *set, FILE *f, int indent)
{
    classSet(kPos, set, f, indent);
    return 0;
}

uint16_t dumpSubClassSetTab(const ContextClassSet *set, FILE *f, int indent)
{
    classSet(kSubst, set, f, indent);
    return 0;
}

// Lists a single rule with the GPOS wording; the rule must not be null.
uint16_t dumpPosClassRuleTab(const ContextClassRule *rule, FILE *f, int indent)
{
    classRule(kPos, rule, f, indent);
    return 0;
}

uint16_t dumpSubClassRuleTab(const ContextClassRule *rule, FILE *f, int indent)
{
    classRule(kSubst, rule, f, indent);
    return 0;
}

// Format 1 is refused with a line of text, format 2 lists class definitions and class sets, and
// format 3 lists one coverage table per glyph position. The return value is 0 in all cases and so
// says nothing about what was printed.
uint16_t dumpChainContextPosSubTab(const SubTableStruct *sub, FILE *f)
{
    ttEnd(f);
    ttLine(f, 8, "Chaining Contextual Positioning Subtable");
    ttLine(f, 8, "----------------------------------------");
    int i = 12;
    if (sub->SubstFormat == 1) {
        ttLine(f, i, "Sorry, Chaining Contextual Positioning Subtable Format 1 not implemented yet.");
        return 0;
    }
    // After this test the format is 2 or 3 and the data is present, which is what allows the
    // format 3 cast further down to go without a test of its own.
    if ((sub->SubstFormat != 2 && sub->SubstFormat != 3) || !sub->subtable)
        return 0;
    if (sub->SubstFormat == 2) {
        const auto *c = static_cast<const ChainContextFormat2Subtable *>(sub->subtable);
        ttLine(f, i, "Chaining Contextual Positioning Subtable Format 2");
        ttLine(f, i, "PosFormat:                        %d", c->format);
        ttLine(f, i, "CoverageOff (offset):             %d", c->coverageOffset);
        ttLine(f, i, "BacktrackClassDefOff (offset):    %d", c->backtrackClassDefOffset);
        ttLine(f, i, "FormatOfBacktrackClassDef:        %d", c->backtrackClassDefFormat);
        ttLine(f, i, "InputClassDefOff:                 %d", c->inputClassDefOffset);
        ttLine(f, i, "FormatOfInputClassDef:            %d", c->inputClassDefFormat);
        ttLine(f, i, "LookaheadClassDefOff:             %d", c->lookaheadClassDefOffset);
        ttLine(f, i, "FormatOfLookaheadClassDef:        %d", c->lookaheadClassDefFormat);
        ttLine(f, i, "ChainPosClassSetCnt:              %d", c->chainClassSetCount);
        ttEnd(f);
        dumpCoverageTable(c->coverage, f, 12);
        ttEnd(f);
        // The three class definitions are independent: the same glyph can have one class as
        // backtrack, another as input and a third as lookahead. They are therefore printed
        // separately, each with its own format.
        ttLine(f, i, "Dump of BacktrackClassDef follows:");
        dumpClassDefinitionTableIndent(c->backtrackClassDefFormat, c->backtrackClassDef, f, 12);
        ttEnd(f);
        ttLine(f, i, "Dump of InputClassDef follows:");
        dumpClassDefinitionTableIndent(c->inputClassDefFormat, c->inputClassDef, f, 12);
        ttEnd(f);
        ttLine(f, i, "Dump of LookaheadClassDef follows:");
        dumpClassDefinitionTableIndent(c->lookaheadClassDefFormat, c->lookaheadClassDef, f, 12);
        ttEnd(f);
        i = 16;
        for (int s = 0; c->chainClassSetOffsets && s < c->chainClassSetCount; ++s)
            ttLine(f, i, "ChainPosClassSet[%d] (offset) : %d", s, c->chainClassSetOffsets[s]);
        for (int s = 0; c->chainClassSets && s < c->chainClassSetCount; ++s) {
            // Emptiness is judged by the rule count here, not by the offset as in contextSubtable.
            // A set with a non-zero offset but no rules also gets the short line.
            if (c->chainClassSets[s].ruleCount == 0) {
                ttLine(f, i, "No ChainPosClassSetTable for ChainPosClassSetTable[%d].", s);
            } else {
                ttLine(f, i, "Dump of ChainPosClassSetTable[%d] follows:", s);
                // With 20 as the start, rule offsets land at indent 24, rules at 28 and their
                // class rows at 32.
                dumpChainPosClassSetTab(&c->chainClassSets[s], f, 20);
            }
        }
        return 0;
    }
    // Format 3 describes a single context without classes or rule sets, so its lookup records hang
    // directly on the subtable.
    const auto *c = static_cast<const ChainContextPosFormat3Subtable *>(sub->subtable);
    ttLine(f, 0, "        BacktrackGlyphCount: %d", c->backtrackGlyphCount);
    ttLine(f, 0, "        so now %d Backtrack CoverageTable(s) follow:", c->backtrackGlyphCount);
    ttEnd(f);
    coverages(f, c->backtrackGlyphCount, c->backtrackCoverages);
    ttLine(f, 0, "        InputGlyphCount: %d", c->inputGlyphCount);
    ttLine(f, 0, "        so now %d Input CoverageTable(s) follow:", c->inputGlyphCount);
    ttEnd(f);
    // Each input position has its own coverage table here, the first one included, so the count is
    // used in full and not reduced by one as in the class rules.
    coverages(f, c->inputGlyphCount, c->inputCoverages);
    ttEnd(f);
    ttLine(f, 0, "        LookaheadGlyphCount %d", c->lookaheadGlyphCount);
    ttLine(f, 0, "        so now %d Lookahead CoverageTable(s) follow: ", c->lookaheadGlyphCount);
    ttEnd(f);
    coverages(f, c->lookaheadGlyphCount, c->lookaheadCoverages);
    ttLine(f, 0, "        PosCount %d", c->posCount);
    // Records are numbered from 0 in stored order. When several apply to one match, that is the
    // order in which they take effect, so it must not be changed for display.
    for (int k = 0; c->posLookupRecords && k < c->posCount; ++k) {
        ttEnd(f);
        ttLine(f, 0, "        PosLookupRecord # %d SequenceIndex %d LookupListIndex %d", k,
               c->posLookupRecords[k].sequenceIndex, c->posLookupRecords[k].lookupListIndex);
    }
    ttEnd(f);
    ttEnd(f);
    return 0;
}

// Called for sets with at least one rule by dumpChainContextPosSubTab, but a set without rules is
// also handled and gives a heading, a zero count and the closing line.
uint16_t dumpChainPosClassSetTab(const ChainContextClassSet *set, FILE *f, int i)
{
    ttLine(f, i, "Dump of the ChainPosClassSetTable");
    ttLine(f, i, "---------------------------------");
    ttLine(f, i, "ChainPosClassRuleCnt %d ", set->ruleCount);
    for (int r = 0; set->rules && r < set->ruleCount; ++r) {
        // As in classSet, a missing offset array shows up as 0 and does not stop the rule from
        // being listed.
        ttLine(f, i + 4, "ChainPosClassRuleOff[%d] (offset) : %d", r, set->ruleOffsets ? set->ruleOffsets[r] : 0);
        dumpChainPosClassRuleSubTab(&set->rules[r], f, i + 8);
    }
    ttLine(f, i, "(End of the PosClassSetTable)");
    return 0;
}

// Prints the four counts together first, then the three class arrays and the lookup records. An
// array that is null keeps its heading but gets no rows, so a non-zero count without rows points
// to data that was not decoded.
uint16_t dumpChainPosClassRuleSubTab(const ChainContextClassRule *rule, FILE *f, int i)
{
    ttLine(f, i, "Dump of the ChainPosClassRuleSubTable");
    ttLine(f, i, "-------------------------------------");
    ttLine(f, i, "BacktrackGlyphCount:  %d ", rule->backtrackGlyphCount);
    ttLine(f, i, "InputGlyphCount:      %d ", rule->inputGlyphCount);
    ttLine(f, i, "LookaheadGlyphCount:  %d ", rule->lookaheadGlyphCount);
    ttLine(f, i, "PosCount:             %d ", rule->lookupCount);
    ttEnd(f);
    ttLine(f, i + 4, "Array of backtracking classes follows");
    // Backtrack classes are stored outwards from the input sequence: Backtrack[0] belongs to the
    // glyph directly before it, Backtrack[1] to the one before that.
    for (int k = 0; rule->backtrackClasses && k < rule->backtrackGlyphCount; ++k)
        ttLine(f, i + 4, "Backtrack[%d]: %d ", k, rule->backtrackClasses[k]);
    ttEnd(f);
    ttLine(f, i + 4, "Array of input classes follows (one less than InputGlyphCount !");
    // The first input glyph is matched through coverage and has no entry. With an inputGlyphCount
    // of 2 only Input[0] is printed, and it stands for the second glyph; reading up to the full
    // count would run past the array.
    for (int k = 0; rule->inputClasses && k + 1 < rule->inputGlyphCount; ++k)
        ttLine(f, i + 4, "Input[%d]:     %d ", k, rule->inputClasses[k]);
    ttEnd(f);
    ttLine(f, i + 4, "Array of lookahead classes follows");
    for (int k = 0; rule->lookaheadClasses && k < rule->lookaheadGlyphCount; ++k)
        ttLine(f, i + 4, "Lookahead[%d]: %d ", k, rule->lookaheadClasses[k]);
    ttEnd(f);
    for (int k = 0; rule->lookupRecords && k < rule->lookupCount; ++k)
        ttLine(f, i + 4, "PosLookupRecord[%d]: SequenceIndex %d LookupListIndex %d", k,
               rule->lookupRecords[k].sequenceIndex, rule->lookupRecords[k].lookupListIndex);
    return 0;
}

// Takes the format 2 structure already cast, so the caller must have checked the format and the
// pointer. The indent is the caller's choice, and nested parts are placed relative to it.
uint16_t dumpChainContextSubstFormat2SubTab(const ChainContextFormat2Subtable *c, FILE *f, int i)
{
    ttLine(f, i, "Dump of the ChainContextSubstFormat2SubTab");
    ttLine(f, i, "------------------------------------------");
    ttLine(f, i, "Format of this table: %d ", c->format);
    ttLine(f, i, "CoverageOff:          %d ", c->coverageOffset);
    ttLine(f, i, "BacktrackClassDefOff: %d ", c->backtrackClassDefOffset);
    ttLine(f, i, "InputClassDefOff:     %d ", c->inputClassDefOffset);
    ttLine(f, i, "LookaheadClassDefOff: %d ", c->lookaheadClassDefOffset);
    ttLine(f, i, "ChainSubClassSetCnt:  %d ", c->chainClassSetCount);
    ttEnd(f);
    dumpCoverageTable(c->coverage, f, i + 4);
    ttEnd(f);
    ttLine(f, i, "Offsets to  ChainSubClassSet follow:");
    for (int s = 0; c->chainClassSetOffsets && s < c->chainClassSetCount; ++s)
        ttLine(f, i + 4, "Offset:  [%d] %d ", s, c->chainClassSetOffsets[s]);
    struct Part {
        const char *follows, *missing;
        uint16_t format;
        const ClassDefTable *classDef;
    };
    // Pairs each class definition with its two texts, so one loop covers all three in the order
    // backtrack, input, lookahead.
    const Part parts[3] = {
        {"dump of BacktrackClassDef follows:", "No BacktrackClassDef Table found.", c->backtrackClassDefFormat,
         c->backtrackClassDef},
        {"dump of InputClassDef follows:", "No InputClassDef Table found.", c->inputClassDefFormat, c->inputClassDef},
        {"dump of LookaheadClassDef follows:", "No LookaheadClassDef Table found.", c->lookaheadClassDefFormat,
         c->lookaheadClassDef},
    };
    for (const Part &p : parts) {
        ttLine(f, i, "%s", p.follows);
        // Format 0 stands for a class definition that is not there. The pointer is then left alone
        // and the "missing" text is printed instead.
        if (p.format != 0)
            dumpChainContextClassDefTab(p.classDef, f, i);
        else
            ttLine(f, i, "%s", p.missing);
    }
    // Every decoded set is passed on, even one without rules, which prints a heading and a count
    // of 0. The positioning listing replaces such a set by a single line.
    for (int s = 0; c->chainClassSets && s < c->chainClassSetCount; ++s)
        dumpChainSubClassSetSubTab(&c->chainClassSets[s], s, f, i + 4);
    ttLine(f, i, "(End dump of the ChainContextSubstFormat2SubTab)");
    return 0;
}

// The number n serves only as a label in the heading and closing line; the caller passes the index
// of the set.
uint16_t dumpChainSubClassSetSubTab(const ChainContextClassSet *set, int n, FILE *f, int i)
{
    ttLine(f, i, "Dump of the ChainSubClassSetSubTable # %d", n);
    ttLine(f, i, "--------------------------------------------");
    ttLine(f, i, "ChainSubClassRuleCnt: %d", set->ruleCount);
    for (int r = 0; set->ruleOffsets && r < set->ruleCount; ++r)
        ttLine(f, i + 4, "Offset to ChainSubClassRuleTab # %d:%d", r, set->ruleOffsets[r]);
    // Offsets and rules are guarded separately, so a set lacking one of the two arrays still lists
    // the other.
    for (int r = 0; set->rules && r < set->ruleCount; ++r)
        dumpChainSubClassRuleSubTab(&set->rules[r], r, f, i + 8);
    ttLine(f, i + 4, "(End dump of the ChainSubClassSetSubTable # %d)", n);
    return 0;
}

// Unlike its positioning counterpart, this prints each count directly above its own array. The
// label n is the index of the rule within its set.
uint16_t dumpChainSubClassRuleSubTab(const ChainContextClassRule *rule, int n, FILE *f, int i)
{
    ttLine(f, i, "Dump of the ChainSubClassRuleSubTable # %d", n);
    ttLine(f, i, "-----------------------------------------------");
    ttLine(f, i, "BacktrackGlyphCount %d", rule->backtrackGlyphCount);
    for (int k = 0; rule->backtrackClasses && k < rule->backtrackGlyphCount; ++k)
        ttLine(f, i + 4, "Backtrack[%d] (GID) = %d", k, rule->backtrackClasses[k]);
    ttEnd(f);
    ttLine(f, i, "InputGlyphCount %d", rule->inputGlyphCount);
    // One entry fewer than the count, for the same reason as in classRule: coverage already stands
    // for the first glyph.
    for (int k = 0; rule->inputClasses && k + 1 < rule->inputGlyphCount; ++k)
        ttLine(f, i + 4, "Input[%d] (GID) = %d", k, rule->inputClasses[k]);
    ttEnd(f);
    ttLine(f, i, "LookaheadGlyphCount %d", rule->lookaheadGlyphCount);
    for (int k = 0; rule->lookaheadClasses && k < rule->lookaheadGlyphCount; ++k)
        ttLine(f, i + 4, "LookAhead[%d] (GID) = %d", k, rule->lookaheadClasses[k]);
    ttEnd(f);
    ttLine(f, i, "SubstCount %d", rule->lookupCount);
    // SequenceIndex counts from 0 within the input sequence, so backtrack and lookahead glyphs are
    // not part of the numbering.
    for (int k = 0; rule->lookupRecords && k < rule->lookupCount; ++k)
        ttLine(f, i + 4, "SubstLookupRecord[%d] SequenceIndex %d LookupListIndex %d", k,
               rule->lookupRecords[k].sequenceIndex, rule->lookupRecords[k].lookupListIndex);
    ttLine(f, i, "(End dump of the ChainSubClassRuleSubTable # %d)", n);
    return 0;
}
