// Context subtables kept as their bytes (RawSubtable): the decoders walk the
// subtable's structure only to find how far its bytes reach and which lookups
// its records apply; the encoder writes the bytes back as one block.
#include "layoutdecodeparts.h"
#include "layoutencodeparts.h"
#include "layoutsubtables.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>

namespace {

// One walk over a subtable. The first walk finds the extent, counts the
// lookup records and charges the budget; the second, over the same checked
// bytes, copies the records.
struct RawWalk {
    LayoutDecodeContext *ctx;
    uint64_t end; // table position behind the furthest byte reached
    uint64_t recordCount;
    SequenceLookupRecord *records; // the second walk's target
    uint64_t capacity;
    bool copying;
    uint16_t unknownCoverage; // the coverage format that ended the walk
};

typedef bool (*RawPart)(RawWalk *walk, size_t pos);

bool charge(RawWalk *walk, uint64_t n) { return walk->copying || spend(walk->ctx, n); }

void reach(RawWalk *walk, const SfntCursor *c) { walk->end = std::max<uint64_t>(walk->end, c->pos); }

bool readWord(RawWalk *walk, SfntCursor *c, uint16_t *value)
{
    *value = sfntU16(c);
    if (!intact(walk->ctx, c))
        return false;
    reach(walk, c);
    return true;
}

// count elements of words 16-bit words each, stepped over.
bool skipElements(RawWalk *walk, SfntCursor *c, uint64_t count, uint64_t words)
{
    if (!fits(walk->ctx, c, count * words * 2) || !charge(walk, count))
        return false;
    sfntSkip(c, size_t(count * words * 2));
    reach(walk, c);
    return true;
}

// The coverage at base + offset (none for 0). Only formats 1 and 2 have a
// size that can be told; another format ends the walk without damage.
bool coverageAt(RawWalk *walk, size_t base, uint16_t offset)
{
    size_t pos = 0;
    if (!follow(walk->ctx, base, offset, &pos))
        return !walk->ctx->damage;
    SfntCursor c = cursorAt(walk->ctx, pos);
    uint16_t format = 0;
    uint16_t count = 0;
    if (!readWord(walk, &c, &format) || !readWord(walk, &c, &count))
        return false;
    if (format != 1 && format != 2) {
        walk->unknownCoverage = format;
        return false;
    }
    return skipElements(walk, &c, count, format == 1 ? 1 : 3);
}

bool lookupRecords(RawWalk *walk, SfntCursor *c, uint16_t count)
{
    if (!fits(walk->ctx, c, uint64_t(count) * 4) || !charge(walk, count))
        return false;
    for (uint16_t i = 0; i < count; ++i, ++walk->recordCount) {
        const uint16_t sequenceIndex = sfntU16(c);
        const uint16_t lookupListIndex = sfntU16(c);
        if (walk->copying && walk->recordCount < walk->capacity)
            walk->records[walk->recordCount] = {sequenceIndex, lookupListIndex};
    }
    reach(walk, c);
    return true;
}

// A count at the cursor and as many offsets from pos, each to a part (0
// leaves one absent).
bool offsetArray(RawWalk *walk, size_t pos, SfntCursor *c, RawPart part)
{
    uint16_t count = 0;
    if (!readWord(walk, c, &count))
        return false;
    SfntCursor offsets = *c;
    if (!skipElements(walk, c, count, 1))
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        size_t at = 0;
        if (follow(walk->ctx, pos, sfntU16(&offsets), &at) && !part(walk, at))
            return false;
        if (walk->ctx->damage)
            return false;
    }
    return true;
}

// glyphCount, seqLookupCount, the input glyphs after the first, the records.
bool sequenceRule(RawWalk *walk, size_t pos)
{
    SfntCursor c = cursorAt(walk->ctx, pos);
    uint16_t glyphs = 0;
    uint16_t lookups = 0;
    if (!readWord(walk, &c, &glyphs) || !readWord(walk, &c, &lookups))
        return false;
    if (glyphs == 0)
        return hurt(walk->ctx);
    return skipElements(walk, &c, glyphs - 1u, 1) && lookupRecords(walk, &c, lookups);
}

// Backtrack, input (its count takes in the first glyph) and lookahead
// glyphs, each behind its count, then the records.
bool chainedSequenceRule(RawWalk *walk, size_t pos)
{
    SfntCursor c = cursorAt(walk->ctx, pos);
    uint16_t n = 0;
    if (!readWord(walk, &c, &n) || !skipElements(walk, &c, n, 1) || !readWord(walk, &c, &n))
        return false;
    if (n == 0)
        return hurt(walk->ctx);
    return skipElements(walk, &c, n - 1u, 1) && readWord(walk, &c, &n) && skipElements(walk, &c, n, 1) &&
           readWord(walk, &c, &n) && lookupRecords(walk, &c, n);
}

bool sequenceRuleSet(RawWalk *walk, size_t pos)
{
    SfntCursor c = cursorAt(walk->ctx, pos);
    return offsetArray(walk, pos, &c, sequenceRule);
}

bool chainedSequenceRuleSet(RawWalk *walk, size_t pos)
{
    SfntCursor c = cursorAt(walk->ctx, pos);
    return offsetArray(walk, pos, &c, chainedSequenceRule);
}

// Format 1 of either kind: the coverage offset, then the rule set offsets.
bool glyphRuleSets(RawWalk *walk, size_t pos, RawPart ruleSet)
{
    SfntCursor c = cursorAt(walk->ctx, pos + 2);
    uint16_t coverage = 0;
    return readWord(walk, &c, &coverage) && offsetArray(walk, pos, &c, ruleSet) && coverageAt(walk, pos, coverage);
}

bool contextFormat1(RawWalk *walk, size_t pos) { return glyphRuleSets(walk, pos, sequenceRuleSet); }

bool chainContextFormat1(RawWalk *walk, size_t pos) { return glyphRuleSets(walk, pos, chainedSequenceRuleSet); }

// glyphCount, seqLookupCount, a coverage offset per input glyph, the records.
bool contextFormat3(RawWalk *walk, size_t pos)
{
    SfntCursor c = cursorAt(walk->ctx, pos + 2);
    uint16_t glyphs = 0;
    uint16_t lookups = 0;
    if (!readWord(walk, &c, &glyphs) || !readWord(walk, &c, &lookups))
        return false;
    SfntCursor offsets = c;
    if (!skipElements(walk, &c, glyphs, 1) || !lookupRecords(walk, &c, lookups))
        return false;
    for (uint16_t i = 0; i < glyphs; ++i)
        if (!coverageAt(walk, pos, sfntU16(&offsets)))
            return false;
    return true;
}

// The subtable at pos (its format in sub->SubstFormat, read and checked) as a
// RawSubtable. A coverage of an unknown format leaves it without a record:
// its extent cannot be told, and the encoder then refuses the subtable.
SfntStatus keepSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub, RawPart walkFormat)
{
    RawWalk walk{ctx, uint64_t(pos) + 2, 0, nullptr, 0, false, 0};
    if (!walkFormat(&walk, pos)) {
        if (ctx->damage)
            return ctx->damage;
        printf("<LayoutDecode> subtable of format %d not kept: coverage of format %d\n", sub->SubstFormat,
               walk.unknownCoverage);
        return SFNT_BAD_FORMAT;
    }
    const uint64_t extent = walk.end - pos;
    if (extent > UINT32_MAX || walk.recordCount > UINT32_MAX) {
        hurt(ctx);
        return ctx->damage;
    }
    auto *s = newRecord<RawSubtable>(ctx, &sub->subtable);
    if (!s || !keepBytes(ctx, pos, extent, &s->bytes) ||
        !allocate(ctx, walk.recordCount, &s->lookupRecords))
        return ctx->damage;
    s->format = sub->SubstFormat;
    s->length = uint32_t(extent);
    s->lookupRecordCount = uint32_t(walk.recordCount);
    RawWalk copy{ctx, uint64_t(pos) + 2, 0, s->lookupRecords, walk.recordCount, true, 0};
    walkFormat(&copy, pos);
    return ctx->damage;
}

} // namespace

SfntStatus fillRawContextFormat1(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    return keepSubtable(ctx, pos, sub, contextFormat1);
}

SfntStatus fillRawContextFormat3(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    return keepSubtable(ctx, pos, sub, contextFormat3);
}

SfntStatus fillRawChainContextFormat1(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    return keepSubtable(ctx, pos, sub, chainContextFormat1);
}

uint32_t IntExtLayoutRawSubtable(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    const auto *s = static_cast<const RawSubtable *>(sub->subtable);
    if (!s || !s->bytes || s->length < 2 || s->format != sub->SubstFormat) {
        printf("<IntExtLayoutRawSubtable> ERROR: no bytes kept of the subtable of format %d\n", sub->SubstFormat);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    return layoutFinishPart(w, layoutPutBytes(w, pos, s->bytes, s->length), status);
}

void freeRawSubtable(SubTableStruct *sub)
{
    auto *s = static_cast<RawSubtable *>(sub->subtable);
    zovfree(&s->bytes);
    zovfree(&s->lookupRecords);
    s->length = s->lookupRecordCount = 0;
    zovfree(&sub->subtable);
}

void rawSubtableLookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context)
{
    const auto *s = static_cast<const RawSubtable *>(sub->subtable);
    for (uint32_t i = 0; s->lookupRecords && i < s->lookupRecordCount; ++i)
        visit(context, &s->lookupRecords[i]);
}
