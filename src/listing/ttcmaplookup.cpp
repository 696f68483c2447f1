#include "ttcmaplookup.h"

#include "ttcmapbody.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The format 4 arrays inside a body of words, the segment count cut to what
// the body holds.
struct Format4 {
    const uint16_t *w;
    uint32_t words;
    uint32_t segCount;
    uint32_t endAt, startAt, deltaAt, rangeAt;

    explicit Format4(const CmapRawSubtable *s)
        : w(reinterpret_cast<const uint16_t *>(s->data)), words(s->data ? s->dataLength / 2 : 0)
    {
        const uint32_t stated = words ? w[0] / 2u : 0;
        const uint32_t room = words >= 5 ? (words - 5) / 4 : 0;
        segCount = stated < room ? stated : room;
        endAt = 4;
        startAt = 5 + segCount;
        deltaAt = 5 + 2 * segCount;
        rangeAt = 5 + 3 * segCount;
    }
    uint16_t end(uint32_t i) const { return w[endAt + i]; }
    uint16_t start(uint32_t i) const { return w[startAt + i]; }
    uint16_t delta(uint32_t i) const { return w[deltaAt + i]; }
    uint16_t range(uint32_t i) const { return w[rangeAt + i]; }
    // Word index of code's glyph entry; words when it lies past the body.
    uint32_t entry(uint32_t i, uint32_t code) const
    {
        const uint64_t at = uint64_t(rangeAt + i) + range(i) / 2 + (code - start(i));
        return at < words ? uint32_t(at) : words;
    }
    // The codes of array segment i whose entries lie in the body, from its start on.
    uint32_t entries(uint32_t i) const
    {
        if (start(i) > end(i))
            return 0;
        const uint32_t first = entry(i, start(i));
        return first < words ? std::min<uint32_t>(uint32_t(end(i)) - start(i) + 1, words - first) : 0;
    }
    uint16_t glyphOf(uint32_t i, uint32_t code) const
    {
        const uint32_t at = entry(i, code);
        const uint16_t v = at < words ? w[at] : 0;
        return v ? uint16_t(v + delta(i)) : 0;
    }
};

const CmapRawSubtable *firstFormat4(const CmapRawTable *table)
{
    for (uint16_t i = 0; table && table->subtables && i < table->numTables; ++i)
        if (table->subtables[i].format == 4)
            return &table->subtables[i];
    return nullptr;
}

// Smallest unpainted index at or after i (65536 when none), with path halving.
uint32_t nextFree(uint32_t *next, uint32_t i)
{
    while (next[i] != i) {
        next[i] = next[next[i]];
        i = next[i];
    }
    return i;
}

} // namespace

uint16_t SfntCmapFormat4Lookup(const CmapRawTable *table, uint16_t glyph)
{
    const CmapRawSubtable *s = firstFormat4(table);
    if (!s)
        return 0;
    const Format4 f(s);
    for (uint32_t i = 0; i < f.segCount; ++i) {
        if (f.range(i))
            continue;
        const uint16_t c = uint16_t(glyph - f.delta(i));
        if (f.start(i) <= c && c <= f.end(i)) {
            if (c)
                return c;
            break;
        }
    }
    // Array segments may all point at the same words: walked one by one they
    // cost segments times words. Past a walk of 16 times the words (a font whose
    // segments each have words of their own walks at most once through them),
    // the words are sorted by value once and each segment finds its first
    // match by binary search: the same answer at a cost that grows with the body.
    uint64_t walk = 0;
    for (uint32_t i = 0; i < f.segCount; ++i)
        if (f.range(i))
            walk += f.entries(i);
    if (walk <= 16 * uint64_t(f.words)) {
        for (uint32_t i = 0; i < f.segCount; ++i) {
            if (!f.range(i))
                continue;
            for (uint32_t c = f.start(i); c <= f.end(i); ++c) {
                if (f.entry(i, c) >= f.words)
                    break;
                if (f.glyphOf(i, c) == glyph)
                    return uint16_t(c);
            }
        }
        return 0;
    }
    // Value in the high half, word index in the low: sorted, the words of each value in order.
    std::vector<uint64_t> byValue;
    byValue.reserve(f.words - f.rangeAt);
    for (uint32_t at = f.rangeAt; at < f.words; ++at)
        byValue.push_back(uint64_t(f.w[at]) << 32 | at);
    std::sort(byValue.begin(), byValue.end());
    // The first word of value from index first on, before first + n; first + n when none.
    const auto firstOf = [&](uint64_t value, uint64_t first, uint32_t n) {
        const auto hit = std::lower_bound(byValue.begin(), byValue.end(), value << 32 | first);
        return hit != byValue.end() && *hit >> 32 == value ? std::min(*hit & 0xFFFFFFFFu, first + n) : first + n;
    };
    for (uint32_t i = 0; i < f.segCount; ++i) {
        const uint32_t n = f.range(i) ? f.entries(i) : 0;
        if (!n)
            continue;
        // A word of 0 is no glyph, which only glyph 0 matches; any other word adds idDelta.
        const uint16_t value = uint16_t(glyph - f.delta(i));
        const uint64_t first = f.entry(i, f.start(i));
        uint64_t at = value ? firstOf(value, first, n) : first + n;
        if (!glyph)
            at = std::min(at, firstOf(0, first, n));
        if (at < first + n)
            return uint16_t(f.start(i) + (at - first));
    }
    return 0;
}

SfntStatus SfntCmapFormat4GlyphCodes(const CmapRawSubtable *subtable, uint16_t *codes)
{
    memset(codes, 0, 65536 * sizeof(uint16_t));
    if (!subtable)
        return 0;
    const Format4 f(subtable);
    auto *next = static_cast<uint32_t *>(malloc(65537 * sizeof(uint32_t)));
    auto *found = static_cast<uint8_t *>(calloc(65536, 1));
    if (!next || !found) {
        free(next);
        free(found);
        return SFNT_NO_MEMORY;
    }
    for (uint32_t g = 0; g <= 65536; ++g)
        next[g] = g;
    // First pass: the first delta segment whose glyph range holds a glyph
    // decides its code; each glyph is painted once.
    auto paint = [&](uint32_t from, uint32_t to, uint16_t delta) {
        for (uint32_t g = nextFree(next, from); g <= to; g = nextFree(next, g)) {
            codes[g] = uint16_t(g - delta);
            next[g] = g + 1;
        }
    };
    for (uint32_t i = 0; i < f.segCount; ++i) {
        if (f.range(i) || f.start(i) > f.end(i))
            continue;
        const uint32_t first = uint16_t(f.start(i) + f.delta(i));
        const uint32_t last = first + (f.end(i) - f.start(i));
        if (last <= 0xFFFF) {
            paint(first, last, f.delta(i));
        } else {
            paint(first, 0xFFFF, f.delta(i));
            paint(0, last - 0x10000, f.delta(i));
        }
    }
    // Second pass, only for glyphs the first left at 0: the lowest code of
    // the first array segment that reaches them.
    uint32_t left = 65536;
    for (uint32_t i = 0; i < f.segCount && left; ++i) {
        if (!f.range(i))
            continue;
        for (uint32_t c = f.start(i); c <= f.end(i); ++c) {
            if (f.entry(i, c) >= f.words)
                break;
            const uint16_t g = f.glyphOf(i, c);
            if (!found[g]) {
                found[g] = 1;
                --left;
                if (!codes[g])
                    codes[g] = uint16_t(c);
            }
        }
    }
    free(next);
    free(found);
    return 0;
}

uint32_t SfntCmapLookup(const CmapRawTable *table, uint16_t glyph)
{
    if (const CmapRawSubtable *s = ttcmapFirstOfFormat(table, 12)) {
        const CmapFormat12Body f(s);
        for (uint32_t i = 0; i < f.groups; ++i) {
            if (f.end(i) < f.start(i))
                continue;
            const uint64_t first = f.startGlyph(i), last = first + (f.end(i) - f.start(i));
            if (first <= glyph && glyph <= last)
                return uint32_t(f.start(i) + (glyph - first));
        }
        return 0;
    }
    return SfntCmapFormat4Lookup(table, glyph);
}

uint16_t SfntCmapFormat2Lookup(const CmapRawTable *table, uint16_t glyph)
{
    const CmapFormat2Body f(ttcmapFirstOfFormat(table, 2));
    if (!f.valid())
        return 0;
    // Only subHeaders inside the body are selected (subHeaderOf), so the walk over their
    // indices grows with the body, not with what the keys claim.
    int32_t highOf[8192];
    int32_t largest = -1;
    const uint32_t inBody = f.words >= 260 ? std::min<uint32_t>((f.words - 256) / 4, 8192) : 0;
    for (uint32_t s = 0; s < inBody; ++s)
        highOf[s] = -1;
    for (uint32_t h = 0; h < 256; ++h) {
        const int32_t s = f.subHeaderOf(h);
        if (s < 0)
            continue;
        if (highOf[s] < 0)
            highOf[s] = int32_t(h);
        if (s > largest)
            largest = s;
    }
    for (int32_t s = 0; s <= largest; ++s) {
        if (highOf[s] < 0)
            continue;
        for (uint32_t j = 0, n = f.entriesInBody(uint32_t(s)); j < n; ++j) {
            const uint16_t g = f.glyphOfEntry(uint32_t(s), j);
            if (!g || g != glyph)
                continue;
            const uint32_t code = uint32_t(highOf[s]) * 256 + f.firstCode(uint32_t(s)) + j;
            if (code)
                return uint16_t(code);
            break;
        }
    }
    return 0;
}

uint16_t SfntCmapFormat0Lookup(const CmapRawTable *table, uint16_t glyph)
{
    const CmapRawSubtable *s = ttcmapFirstOfFormat(table, 0);
    if (!s || !s->data || glyph > 255)
        return 0;
    for (uint32_t c = 0; c < 256 && c < s->dataLength; ++c)
        if (s->data[c] == glyph)
            return uint16_t(c);
    return 0;
}

uint32_t SfntCmapLookupAll(const CmapRawTable *table, uint16_t glyph, uint32_t capacity, uint32_t *codes)
{
    if (const CmapRawSubtable *s = ttcmapFirstOfFormat(table, 12)) {
        const CmapFormat12Body f(s);
        uint32_t n = 0;
        for (uint32_t i = 0; i < f.groups && n < capacity; ++i) {
            if (f.end(i) < f.start(i))
                continue;
            const uint64_t first = f.startGlyph(i), last = first + (f.end(i) - f.start(i));
            if (first <= glyph && glyph <= last)
                codes[n++] = uint32_t(f.start(i) + (glyph - first));
        }
        return n;
    }
    const uint16_t code = SfntCmapFormat4Lookup(table, glyph);
    if (!code || capacity < 1)
        return 0;
    codes[0] = code;
    return 1;
}

namespace {

// Visits the format 14 records in order; match(record) appends what it
// finds through push, which answers false once the capacity is passed.
template <typename Match>
int walkUvs(const CmapRawTable *table, uint32_t *count, Match match)
{
    *count = 0;
    for (uint16_t i = 0; table && table->subtables && i < table->numTables; ++i) {
        const CmapRawSubtable &s = table->subtables[i];
        if (s.format != 14 || !s.varSelectorRecords)
            continue;
        for (uint32_t r = 0; r < s.numVarSelectorRecords; ++r)
            if (!match(s.varSelectorRecords[r]))
                return 1;
    }
    return 0;
}

} // namespace

int SfntCmapDefaultUvsSelectors(const CmapRawTable *table, uint32_t code, uint32_t *selectors, uint32_t capacity,
                                uint32_t *count)
{
    return walkUvs(table, count, [&](const CmapVarSelectorRecord &v) {
        if (!v.defaultUVSOffset || !v.ranges)
            return true;
        for (uint32_t k = 0; k < v.numUnicodeValueRanges; ++k) {
            const CmapUvsRange &range = v.ranges[k];
            if (range.startUnicodeValue <= code && code <= range.startUnicodeValue + range.additionalCount) {
                if (*count >= capacity)
                    return false;
                selectors[(*count)++] = v.varSelector;
            }
        }
        return true;
    });
}

int SfntCmapNonDefaultUvsGlyphs(const CmapRawTable *table, uint32_t code, uint32_t *selectors, uint32_t *glyphs,
                                uint32_t capacity, uint32_t *count)
{
    return walkUvs(table, count, [&](const CmapVarSelectorRecord &v) {
        if (!v.nonDefaultUVSOffset || !v.uvsMappings)
            return true;
        for (uint32_t k = 0; k < v.numUVSMappings; ++k) {
            if (v.uvsMappings[k].unicodeValue != code)
                continue;
            if (*count >= capacity)
                return false;
            selectors[*count] = v.varSelector;
            glyphs[(*count)++] = v.uvsMappings[k].glyphID;
        }
        return true;
    });
}
