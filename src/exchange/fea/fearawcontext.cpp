// The context subtables that the layout model keeps as their bytes: glyph
// rules (format 1) and coverage rules (format 3) of GSUB 5 and GPOS 7, glyph
// rules of GSUB 6 and GPOS 8. Each rule becomes one contextual statement of
// glyphs and glyph lists, in the order the subtable tries them.
#include "feaframe.h"
#include "feawriter.h"

#include "sfntcursor.h"

#include <algorithm>
#include <vector>

namespace {

struct RawRule {
    std::vector<std::vector<uint16_t>> back; // text order
    std::vector<std::vector<uint16_t>> input;
    std::vector<std::vector<uint16_t>> ahead;
    std::vector<SequenceLookupRecord> records;
};

// Glyph and lookup entries one subtable may expand to: rules and coverages
// the bytes share can name far more than the bytes hold.
// A rule counts four besides its entries.
constexpr size_t kEntryBudget = size_t(1) << 20;

bool spend(size_t *budget, size_t n)
{
    if (n > *budget)
        return false;
    *budget -= n;
    return true;
}

// The glyphs of the coverage at offset, in coverage order.
bool rawCoverage(const uint8_t *bytes, size_t length, size_t offset, std::vector<uint16_t> &out, size_t *budget)
{
    SfntCursor c = sfntCursor(bytes, length, offset);
    const uint16_t format = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    out.clear();
    if (c.failed || (format != 1 && format != 2))
        return false;
    if (format == 1) {
        if (!sfntFits(&c, size_t(count) * 2) || !spend(budget, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(sfntU16(&c));
        return !c.failed;
    }
    if (!sfntFits(&c, size_t(count) * 6))
        return false;
    for (uint32_t r = 0; r < count; ++r) {
        const uint16_t first = sfntU16(&c);
        const uint16_t last = sfntU16(&c);
        sfntU16(&c); // the start index follows from the order of the ranges
        if (last < first || !spend(budget, size_t(last - first) + 1))
            return false;
        for (uint32_t g = first; g <= last; ++g)
            out.push_back(uint16_t(g));
    }
    return !c.failed;
}

void rawSequence(SfntCursor *c, uint32_t count, std::vector<std::vector<uint16_t>> &out, size_t *budget)
{
    out.clear();
    if (!sfntFits(c, size_t(count) * 2) || !spend(budget, count)) {
        c->failed = true;
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        out.push_back({sfntU16(c)});
}

void rawRecords(SfntCursor *c, uint32_t count, std::vector<SequenceLookupRecord> &out, size_t *budget)
{
    out.clear();
    if (!sfntFits(c, size_t(count) * 4) || !spend(budget, size_t(count) + 1)) {
        c->failed = true;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        SequenceLookupRecord r;
        r.sequenceIndex = sfntU16(c);
        r.lookupListIndex = sfntU16(c);
        out.push_back(r);
    }
}

// Format 1: per covered glyph a rule set; each rule of the set names the
// glyphs after the first (and, chained, the context on both sides).
bool glyphRules(const uint8_t *bytes, size_t length, bool chained, std::vector<RawRule> &rules, size_t *budget)
{
    SfntCursor c = sfntCursor(bytes, length, 2);
    const uint16_t coverageOffset = sfntU16(&c);
    const uint16_t setCount = sfntU16(&c);
    std::vector<uint16_t> covered;
    if (c.failed || !sfntFits(&c, size_t(setCount) * 2) || !rawCoverage(bytes, length, coverageOffset, covered, budget))
        return false;
    for (uint32_t k = 0; k < setCount && k < covered.size(); ++k) {
        const uint16_t setOffset = sfntU16(&c);
        if (!setOffset)
            continue;
        SfntCursor set = sfntCursor(bytes, length, setOffset);
        const uint16_t ruleCount = sfntU16(&set);
        if (set.failed || !sfntFits(&set, size_t(ruleCount) * 2))
            return false;
        for (uint32_t r = 0; r < ruleCount; ++r) {
            // A null rule offset is no rule, as the layout model reads it.
            const uint16_t ruleOffset = sfntU16(&set);
            if (!ruleOffset)
                continue;
            SfntCursor rule = sfntCursor(bytes, length, size_t(setOffset) + ruleOffset);
            if (!spend(budget, 4))
                return false;
            RawRule out;
            if (chained) {
                rawSequence(&rule, sfntU16(&rule), out.back, budget);
                std::reverse(out.back.begin(), out.back.end());
            }
            const uint16_t inputCount = sfntU16(&rule);
            const uint16_t recordCount = chained ? 0 : sfntU16(&rule);
            if (rule.failed || inputCount == 0)
                return false;
            rawSequence(&rule, inputCount - 1u, out.input, budget);
            out.input.insert(out.input.begin(), std::vector<uint16_t>{covered[k]});
            if (chained) {
                rawSequence(&rule, sfntU16(&rule), out.ahead, budget);
                rawRecords(&rule, sfntU16(&rule), out.records, budget);
            } else {
                rawRecords(&rule, recordCount, out.records, budget);
            }
            if (rule.failed)
                return false;
            rules.push_back(std::move(out));
        }
    }
    return !c.failed;
}

// Format 3 of GSUB 5 and GPOS 7: one rule of a coverage per position.
bool coverageRule(const uint8_t *bytes, size_t length, std::vector<RawRule> &rules, size_t *budget)
{
    SfntCursor c = sfntCursor(bytes, length, 2);
    const uint16_t inputCount = sfntU16(&c);
    const uint16_t recordCount = sfntU16(&c);
    if (c.failed || !inputCount || !sfntFits(&c, size_t(inputCount) * 2))
        return false;
    RawRule rule;
    rule.input.resize(inputCount);
    for (uint32_t i = 0; i < inputCount; ++i)
        if (!rawCoverage(bytes, length, sfntU16(&c), rule.input[i], budget))
            return false;
    rawRecords(&c, recordCount, rule.records, budget);
    if (c.failed)
        return false;
    rules.push_back(std::move(rule));
    return true;
}

// The glyphs of each position that can stand in the file; false when one
// loses them all, and with it the rule.
bool keptPositions(FILE *file, const FeaGlyphs &glyphs, std::vector<std::vector<uint16_t>> &positions)
{
    bool kept = true;
    for (std::vector<uint16_t> &p : positions) {
        // A position without glyphs never matches: its rule does nothing.
        p = feaWritableGlyphs(file, glyphs, p.data(), int32_t(p.size()));
        kept = kept && !p.empty();
    }
    return kept;
}

void putPosition(FILE *file, const std::vector<uint16_t> &glyphs, const FeaGlyphs &names, bool marked)
{
    if (glyphs.size() == 1) {
        feaPutGlyph(file, names, glyphs[0]);
    } else {
        fputc('[', file);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            if (i)
                fputs(i % 8 ? " " : "\n        ", file);
            feaPutGlyph(file, names, glyphs[i]);
        }
        fputc(']', file);
    }
    fputs(marked ? "' " : " ", file);
}

} // namespace

bool dumpRawContext2fea(uint16_t kind, uint16_t lookupType, uint32_t L, uint32_t S, const LookupListTable *lookups,
                        const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    const char *table = kind == 2 ? "GPOS" : "GSUB";
    const auto *raw = static_cast<const RawSubtable *>(sub->subtable);
    const bool chained = lookupType == (kind == 2 ? 8 : 6);
    std::vector<RawRule> rules;
    size_t budget = kEntryBudget;
    bool read = raw && raw->bytes && raw->format == sub->SubstFormat;
    if (read && sub->SubstFormat == 1)
        read = glyphRules(raw->bytes, raw->length, chained, rules, &budget);
    else if (read && sub->SubstFormat == 3 && !chained)
        read = coverageRule(raw->bytes, raw->length, rules, &budget);
    else
        read = false;
    if (!read) {
        feaLoss(file, "subtable %u of lookup %s_LOOKUP_%05u is left out: its rules cannot be read", S, table, L);
        return false;
    }
    const char *verb = kind == 2 ? "pos" : "sub";
    bool reordered = false, outside = false, past = false;
    for (RawRule &rule : rules) {
        bool kept = keptPositions(file, glyphs, rule.back);
        kept = keptPositions(file, glyphs, rule.input) && kept;
        kept = keptPositions(file, glyphs, rule.ahead) && kept;
        if (!kept)
            continue;
        // The file applies a rule's lookups position by position.
        for (size_t r = 1; r < rule.records.size(); ++r)
            reordered = reordered || rule.records[r].sequenceIndex < rule.records[r - 1].sequenceIndex;
        for (const SequenceLookupRecord &r : rule.records)
            outside = outside || r.sequenceIndex >= rule.input.size();
        past = past || feaLookupPastList(rule.records.data(), uint32_t(rule.records.size()), lookups);
        const uint32_t calls = feaLookupsWritten(kind, uint32_t(rule.input.size()), rule.records.data(),
                                                 uint32_t(rule.records.size()), lookups, true);
        fprintf(file, calls ? "    %s " : "    ignore %s ", verb);
        for (const auto &p : rule.back)
            putPosition(file, p, glyphs, false);
        for (uint32_t i = 0; i < rule.input.size(); ++i) {
            putPosition(file, rule.input[i], glyphs, true);
            feaPutLookupsAt(file, kind, i, rule.records.data(), uint32_t(rule.records.size()), lookups, true);
        }
        for (const auto &p : rule.ahead)
            putPosition(file, p, glyphs, false);
        fputs(";\n", file);
    }
    if (reordered)
        feaLoss(file,
                "subtable %u of lookup %s_LOOKUP_%05u applies its lookups in another order than their positions: "
                "the file applies them in the order of the positions",
                S, table, L);
    if (outside)
        feaLoss(file, "subtable %u of lookup %s_LOOKUP_%05u applies a lookup past the glyphs it matches: that is left out",
                S, table, L);
    if (past)
        feaSayLookupPastList(file, kind, L, S);
    return true;
}
