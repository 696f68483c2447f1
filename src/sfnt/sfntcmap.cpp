/*
 * Turns 'cmap' table bytes into lists of code, selector and glyph mappings, writes such lists back
 * as bytes, and picks and searches subtables. Reading goes from the directory through one row of a
 * format table to a walker that runs twice, first to count the mappings and then to fill an array
 * of that size. Once every subtable is read, the default entries of variation lists get their
 * glyphs from a base subtable, and writing reverses that step against the same base. Writing works
 * on normalised copies, builds each body before its header because the header holds the length,
 * and leaves the directory offsets to fixups. Subtables without a walker or builder travel as raw
 * bytes, and a separate reader near the end keeps the file's own records for all formats without
 * expanding them.
 */
#include "sfntcmap.h"

#include "sfntcause.h"
#include "sfntcursor.h"
#include "ttoutbuffer.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const uint32_t kMaxCode = 0x10FFFF;
// The group walkers cut or drop mappings to glyphs above this and report the subtable as partial;
// they do not reject it.
const uint32_t kMaxGlyph = 65534;
// Mappings one subtable may hold: the whole code space once; a group list
// that claims more overlaps itself and is taken as malformed.
const uint64_t kMaxMappings = uint64_t(kMaxCode) + 1;
// Format 14 may repeat the code space per selector; far above any real font.
const uint64_t kMaxVariationMappings = 16u << 20;

// Format 14 records may share their default and non-default lists, and
// many records naming one long list would make work and memory grow with
// the repetitions, not with the table. Unshared, each range or mapping takes
// 4 or 5 bytes of the subtable; more of them listed than the subtable has
// bytes is refused, which leaves lists room to be shared four times over.
bool uvsEntriesFit(uint64_t entries, uint32_t length, uint32_t record)
{
    // entries is the running total over the records read so far, kept in 64 bits so that adding
    // 32-bit counts cannot wrap. In a subtable of 100 bytes a total of 100 passes and 101 is
    // refused.
    if (entries <= length)
        return true;
    // The cause is set here because both readers of format 14 use this check; they only return the
    // status.
    SfntSetCause("The variation selector records of a format 14 'cmap' subtable list %llu ranges and mappings "
                 "up to record %u, more than its %u bytes hold: they repeat shared lists.",
                 static_cast<unsigned long long>(entries), record, length);
    return false;
}

// Collects mappings: counts when out is null, else fills.
struct Emit {
    // Null in the counting pass; in the filling pass it is an array with room for exactly limit
    // mappings.
    CmapMapping *out;
    uint64_t count;
    // In the counting pass this is the cap for the format, in the filling pass the number counted
    // before. The second use is what keeps a walker from writing past the array.
    uint64_t limit;
    // Set by a walker that left mappings out because of their glyph; decodeSubtable turns it into
    // the warning status.
    bool partial;
};

// At the limit nothing is stored and count stays as it is. The walkers do not look at the result,
// so a walker that must reject excess mappings has to keep its own total. The glyph is cut to 16
// bits when stored.
bool emit(Emit *e, uint32_t code, uint32_t selector, uint32_t glyph)
{
    if (e->count >= e->limit)
        return false;
    if (e->out)
        e->out[e->count] = CmapMapping{code, selector, uint16_t(glyph), 0};
    ++e->count;
    return true;
}

// A walker runs twice on copies of the same cursor and has to emit the same mappings in the same
// order both times, since the first run sizes the array of the second. It may therefore depend on
// nothing but the bytes.
typedef SfntStatus (*CmapWalker)(SfntCursor *body, Emit *e);
// A builder gets a list that is already normalised, and for format 14 also sorted by uvsLess. It
// writes to seg alone, except for format 14, which puts its lists into seg + 1 as well.
typedef SfntStatus (*CmapBuilder)(const CmapMappingList *list, ttOutBuffer *b, int32_t seg);

// The layout after the format word: Short has a 16-bit length and language; Long has a reserved
// word, then a 32-bit length and language; Variation has a 32-bit length and no language; None has
// no fields, so the subtable runs to the end of the bytes available to it.
enum HeaderKind { HeaderShort, HeaderLong, HeaderVariation, HeaderNone };

struct CmapFormat {
    uint16_t format;
    // Compared with the bytes available up to the next subtable, not with the length field. For a
    // body kept as bytes it is also the least size accepted when writing.
    uint32_t minLength;
    HeaderKind header;
    // Counts the format word too, so the body starts this many bytes after the subtable's start.
    uint32_t headerSize;
    CmapWalker walk; // null: kept as opaque bytes
    CmapBuilder build;
};

// --- Walkers: body is the subtable after its header, bounded by its length.

SfntStatus walkFormat0(SfntCursor *c, Emit *e)
{
    if (!sfntFits(c, 256))
        return SFNT_INVALID;
    // All 256 codes are emitted, also those with glyph 0; normalisation drops these later.
    for (uint32_t code = 0; code < 256; ++code)
        emit(e, code, kCmapPlainSelector, sfntU8(c));
    return 0;
}

// The body starts with 256 keys of two bytes, followed by the sub-headers of eight bytes each.
// Every possible high byte is taken through its key to a sub-header, which gives a range of low
// bytes and the place of their glyphs.
SfntStatus walkFormat2(SfntCursor *c, Emit *e)
{
    if (!sfntFits(c, 512))
        return SFNT_INVALID;
    for (uint32_t hb = 0; hb < 256; ++hb) {
        SfntCursor k = *c;
        sfntSeek(&k, 2 * hb);
        const uint32_t key = sfntU16(&k);
        // Clearing the low three bits puts the position at the start of a sub-header. Key 8 gives
        // 520, the second one.
        const uint64_t sub = 512 + uint64_t(key & ~7u);
        if (!sfntRangeFits(c, sub, 8))
            return SFNT_INVALID;
        SfntCursor s = *c;
        sfntSeek(&s, size_t(sub));
        const uint32_t firstCode = sfntU16(&s);
        const uint32_t entryCount = sfntU16(&s);
        const uint16_t idDelta = sfntU16(&s);
        const size_t rangeField = s.pos;
        const uint32_t idRangeOffset = sfntU16(&s);
        auto entryAt = [&](uint32_t index, uint32_t *value) {
            // idRangeOffset counts from its own field, not from the sub-header or the body. With a
            // single sub-header the field lies at 518, so an offset of 2 and index 0 lead to 520,
            // the first word after the sub-header.
            const uint64_t at = uint64_t(rangeField) + idRangeOffset + 2 * uint64_t(index);
            if (!sfntRangeFits(c, at, 2))
                return false;
            SfntCursor a = *c;
            sfntSeek(&a, size_t(at));
            *value = sfntU16(&a);
            return true;
        };
        // Key 0 means that the byte is a complete one-byte code. It is then looked up itself in
        // the range of sub-header 0, and contributes one mapping at most.
        if (key == 0) {
            if (hb >= firstCode && hb < firstCode + entryCount) {
                uint32_t v = 0;
                if (!entryAt(hb - firstCode, &v))
                    return SFNT_INVALID;
                // A stored 0 means no glyph and must not get idDelta added, which would turn it
                // into a real glyph. Other values are added modulo 65536, so a large idDelta acts
                // as a negative one.
                if (v)
                    emit(e, hb, kCmapPlainSelector, (v + idDelta) & 0xFFFF);
            }
            continue;
        }
        // Stopping at low byte 255 keeps a range that is too long from running into the codes of
        // the next high byte. High byte 0x81 with low byte 0x40 gives code 0x8140.
        for (uint32_t i = 0; i < entryCount && firstCode + i < 256; ++i) {
            uint32_t v = 0;
            if (!entryAt(i, &v))
                return SFNT_INVALID;
            if (v)
                emit(e, hb * 256 + firstCode + i, kCmapPlainSelector, (v + idDelta) & 0xFFFF);
        }
    }
    return 0;
}

SfntStatus walkFormat4(SfntCursor *c, Emit *e)
{
    const uint32_t segCountX2 = sfntU16(c);
    // These are the three binary search fields. They follow from the segment count, so reading
    // does not need them and buildFormat4 computes them anew.
    sfntSkip(c, 6);
    if (c->failed || (segCountX2 & 1) || segCountX2 == 0)
        return SFNT_INVALID;
    const uint32_t segCount = segCountX2 / 2;
    // Four parallel arrays follow, with a padding word after the end codes. For two segments,
    // segCountX2 is 4 and the arrays start at 8, 14, 18 and 22.
    const size_t endAt = c->pos, startAt = endAt + segCountX2 + 2, deltaAt = startAt + segCountX2,
                 rangeAt = deltaAt + segCountX2;
    // The range offsets are the last of the four arrays, so this one test covers the others too
    // and word() can then read within them without checks of its own.
    if (!sfntRangeFits(c, rangeAt, segCountX2))
        return SFNT_INVALID;
    auto word = [&](size_t at) {
        SfntCursor w = *c;
        sfntSeek(&w, at);
        return sfntU16(&w);
    };
    for (uint32_t s = 0; s < segCount; ++s) {
        const uint32_t end = word(endAt + 2 * s), start = word(startAt + 2 * s);
        const uint16_t delta = word(deltaAt + 2 * s);
        const uint32_t rangeOffset = word(rangeAt + 2 * s);
        // code has 32 bits so that the loop can end after 0xFFFF; a 16-bit counter would wrap to 0
        // and run forever. A segment whose start lies after its end maps nothing.
        for (uint32_t code = start; code <= end; ++code) {
            uint32_t glyph;
            if (rangeOffset == 0) {
                glyph = (code + delta) & 0xFFFF;
            } else {
                // The offset counts from the segment's own word in the range array. With that
                // array at 22, segment 0, an offset of 4 and the second code of the segment, the
                // glyph is read at 22 + 4 + 2 = 28.
                const uint64_t at = uint64_t(rangeAt) + 2 * s + rangeOffset + 2 * uint64_t(code - start);
                if (!sfntRangeFits(c, at, 2)) {
                    // The terminator's glyph array entry may lie past the
                    // end; it maps nothing.
                    if (code == 0xFFFF)
                        break;
                    return SFNT_INVALID;
                }
                const uint32_t v = word(size_t(at));
                // As in format 2, a stored 0 means no glyph and stays 0 whatever the delta.
                glyph = v ? (v + delta) & 0xFFFF : 0;
            }
            // Code 0xFFFF is mapped only by a segment that gives it a glyph;
            // the terminator of every table maps it to 0.
            if (code != 0xFFFF || glyph != 0)
                emit(e, code, kCmapPlainSelector, glyph);
        }
    }
    return 0;
}

SfntStatus walkFormat6(SfntCursor *c, Emit *e)
{
    const uint32_t firstCode = sfntU16(c);
    const uint32_t entryCount = sfntU16(c);
    // The sum is tested because the last code must stay within 16 bits: first code 0xFFFF with one
    // entry passes, with two it fails.
    if (c->failed || !sfntFits(c, 2 * size_t(entryCount)) || firstCode + entryCount > 0x10000)
        return SFNT_INVALID;
    // A range that ends by code 255 is widened to all 256 codes, with glyph 0 outside it; a range
    // reaching further is emitted as it stands. Codes 32 to 126 thus give 256 mappings. The cursor
    // moves only for codes inside the range, so glyphs and codes stay in step.
    const bool wide = firstCode + entryCount > 256;
    const uint32_t from = wide ? firstCode : 0, to = wide ? firstCode + entryCount : 256;
    for (uint32_t code = from; code < to; ++code) {
        uint32_t glyph = 0;
        if (code >= firstCode && code < firstCode + entryCount)
            glyph = sfntU16(c);
        emit(e, code, kCmapPlainSelector, glyph);
    }
    return 0;
}

// Formats 12 and 13 share their groups: a run of codes maps to a run of
// glyphs (12) or every code of the run to one glyph (13).
SfntStatus walkGroups(SfntCursor *c, Emit *e, bool oneGlyph)
{
    const uint32_t numGroups = sfntU32(c);
    // The product is formed in 64 bits, since a 32-bit one could wrap for a huge group count and
    // pass the test.
    if (c->failed || !sfntFits(c, 12 * uint64_t(numGroups)))
        return SFNT_INVALID;
    uint64_t total = 0;
    for (uint32_t g = 0; g < numGroups; ++g) {
        const uint32_t start = sfntU32(c), end = sfntU32(c), glyph = sfntU32(c);
        if (start > end || end > kMaxCode)
            return SFNT_INVALID;
        uint64_t n = uint64_t(end) - start + 1;
        // The whole group goes, as the glyphs of format 12 only rise from here and format 13 has
        // just this one. Skipped groups do not count towards total.
        if (glyph > kMaxGlyph) {
            e->partial = true;
            continue;
        }
        // The front part of a format 12 run is kept up to the last allowed glyph. Ten codes from
        // glyph 65530 become 65534 - 65530 + 1 = 5 codes. Format 13 needs no cut because its glyph
        // does not rise.
        if (!oneGlyph && uint64_t(glyph) + n - 1 > kMaxGlyph) {
            n = kMaxGlyph - glyph + 1;
            e->partial = true;
        }
        // The total is tested before the group is emitted, so overlapping groups are refused
        // before they cost any work, and emit never reaches its limit in the counting pass.
        total += n;
        if (total > kMaxMappings) {
            SfntSetCause("The groups of a format %u 'cmap' subtable overlap: from group %u on they map more than the "
                         "%u Unicode code points.",
                         oneGlyph ? 13u : 12u, g, kMaxCode + 1);
            return SFNT_INVALID;
        }
        for (uint64_t i = 0; i < n; ++i)
            emit(e, uint32_t(start + i), kCmapPlainSelector, uint32_t(oneGlyph ? glyph : glyph + i));
    }
    return 0;
}

SfntStatus walkFormat12(SfntCursor *c, Emit *e)
{
    return walkGroups(c, e, false);
}

SfntStatus walkFormat13(SfntCursor *c, Emit *e)
{
    return walkGroups(c, e, true);
}

// Format 14 offsets count from the subtable start, 6 bytes before the body.
SfntStatus walkFormat14(SfntCursor *c, Emit *e)
{
    const uint32_t numRecords = sfntU32(c);
    // A record takes 11 bytes: a selector of three bytes and two offsets of four.
    if (c->failed || !sfntFits(c, 11 * uint64_t(numRecords)))
        return SFNT_INVALID;
    uint64_t total = 0, entries = 0;
    for (uint32_t r = 0; r < numRecords; ++r) {
        const uint32_t selector = sfntU24(c), defOff = sfntU32(c), nonDefOff = sfntU32(c);
        if (defOff) {
            // A smaller offset would point into the header and make the subtraction below wrap.
            // Offset 0 was taken out before, as it means that the record has no such list.
            if (defOff < 6)
                return SFNT_INVALID;
            // The list is read through a copy, so that c stays at the next record.
            SfntCursor d = *c;
            if (!sfntSeek(&d, defOff - 6))
                return SFNT_INVALID;
            const uint32_t n = sfntU32(&d);
            if (d.failed || !sfntFits(&d, 4 * uint64_t(n)))
                return SFNT_INVALID;
            entries += n;
            // Adding the six header bytes back gives the length of the whole subtable, which is
            // what uvsEntriesFit compares with.
            if (!uvsEntriesFit(entries, uint32_t(c->length + 6), r))
                return SFNT_INVALID;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t start = sfntU24(&d), more = sfntU8(&d);
                if (start + more > kMaxCode)
                    return SFNT_INVALID;
                // A range stores how many codes follow its first, so it maps more + 1 codes: start
                // 0x4E00 with 2 stands for 0x4E00 to 0x4E02. One four-byte range can stand for 256
                // mappings, which is why total is limited apart from entries.
                total += more + 1;
                if (total > kMaxVariationMappings)
                    return SFNT_INVALID;
                // The glyph is not known here, so a marker is stored; resolveDefaults replaces it
                // when a base subtable exists.
                for (uint32_t k = 0; k <= more; ++k)
                    emit(e, start + k, selector, kCmapDefaultGlyph);
            }
        }
        if (nonDefOff) {
            if (nonDefOff < 6)
                return SFNT_INVALID;
            SfntCursor d = *c;
            if (!sfntSeek(&d, nonDefOff - 6))
                return SFNT_INVALID;
            const uint32_t n = sfntU32(&d);
            if (d.failed || !sfntFits(&d, 5 * uint64_t(n)))
                return SFNT_INVALID;
            entries += n;
            if (!uvsEntriesFit(entries, uint32_t(c->length + 6), r))
                return SFNT_INVALID;
            total += n;
            if (total > kMaxVariationMappings)
                return SFNT_INVALID;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t code = sfntU24(&d);
                emit(e, code, selector, sfntU16(&d));
            }
        }
    }
    return 0;
}

// --- Builders: write the body (the subtable after its header) into seg.

SfntStatus buildFormat0(const CmapMappingList *list, ttOutBuffer *b, int32_t seg)
{
    // Codes not in the list keep glyph 0. Mappings whose code or glyph does not fit a byte are
    // skipped, since the body has one byte for each of 256 codes.
    uint8_t glyphs[256] = {};
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->entries[i].code < 256 && list->entries[i].glyph < 256)
            glyphs[list->entries[i].code] = uint8_t(list->entries[i].glyph);
    ttOutBufferPutBytes(b, seg, glyphs, 256);
    return 0;
}

// Writes one glyph for each code from the lowest to the highest in the list. The limits are found
// by looking at all entries, and filling from the back lets the entry with the lowest index win
// when a code occurs twice. An empty list gives first code 0 and no entries.
SfntStatus buildFormat6(const CmapMappingList *list, ttOutBuffer *b, int32_t seg)
{
    uint32_t lo = 0, hi = 0;
    if (list->count) {
        lo = hi = list->entries[0].code;
        for (uint32_t i = 0; i < list->count; ++i) {
            lo = std::min(lo, list->entries[i].code);
            hi = std::max(hi, list->entries[i].code);
        }
    }
    // Codes in gaps take an entry as well: codes 0x20 and 0x7E alone need 95. Just two codes far
    // apart, such as 0 and 0xFFFF, already need 65536 entries and overflow the field.
    const uint32_t entryCount = list->count ? hi - lo + 1 : 0;
    if (entryCount > 0xFFFF)
        return SFNT_OFFSET_OVERFLOW;
    // Only codes in the list are written below, so the gaps rely on zovmalloc returning zeroed
    // memory.
    auto *glyphs = static_cast<uint16_t *>(zovmalloc(int(2 * entryCount)));
    if (!glyphs)
        return SFNT_NO_MEMORY;
    // Normalised lists keep the first mapping of a code; so does this.
    for (uint32_t i = list->count; i-- > 0;)
        glyphs[list->entries[i].code - lo] = list->entries[i].glyph;
    ttOutBufferPutUShort(b, seg, uint16_t(lo));
    ttOutBufferPutUShort(b, seg, uint16_t(entryCount));
    ttOutBufferPutUShorts(b, seg, glyphs, entryCount);
    free(glyphs);
    return 0;
}

// A group ends where the codes stop running on or, in format 12, the
// glyphs stop running on with them, in format 13 the glyph changes.
SfntStatus buildGroups(const CmapMappingList *list, ttOutBuffer *b, int32_t seg, bool oneGlyph)
{
    // Only to be called for i of 1 or more, as it looks at the entry before. The sum with 1 is an
    // int, so glyph 65535 is not taken to run on to glyph 0.
    auto breaks = [list, oneGlyph](uint32_t i) {
        const CmapMapping &m = list->entries[i], &before = list->entries[i - 1];
        return m.code != before.code + 1 || m.glyph != (oneGlyph ? before.glyph : before.glyph + 1);
    };
    // The number of groups stands before the groups, so they are counted first, with the same test
    // that later ends them.
    uint32_t groups = 0;
    for (uint32_t i = 0; i < list->count; ++i)
        if (i == 0 || breaks(i))
            ++groups;
    ttOutBufferPutULong(b, seg, groups);
    uint32_t start = 0;
    // Running to count inclusive closes the last group without extra code after the loop. Codes
    // 65, 66, 67 with glyphs 10, 11, 20 give format 12 the groups 65-66 from glyph 10 and 67-67
    // from glyph 20, while format 13 needs three groups.
    for (uint32_t i = 1; i <= list->count; ++i) {
        if (i < list->count && !breaks(i))
            continue;
        ttOutBufferPutULong(b, seg, list->entries[start].code);
        ttOutBufferPutULong(b, seg, list->entries[i - 1].code);
        ttOutBufferPutULong(b, seg, list->entries[start].glyph);
        start = i;
    }
    return 0;
}

SfntStatus buildFormat12(const CmapMappingList *list, ttOutBuffer *b, int32_t seg)
{
    return buildGroups(list, b, seg, false);
}

SfntStatus buildFormat13(const CmapMappingList *list, ttOutBuffer *b, int32_t seg)
{
    return buildGroups(list, b, seg, true);
}

// Serves for the pieces that buildFormat4 collects and for the segments chosen from them. Both
// ends are inclusive.
struct Segment4 {
    uint32_t start, end;
    uint16_t delta;
    // When set, the glyphs come from the glyph array, delta is not used, and the segment may hold
    // several pieces with different deltas.
    bool array;
    uint32_t first; // index of its first mapping
};

// A segment costs 8 bytes and maps a run of codes either by one idDelta or
// through the glyph array, 2 bytes a code. Pieces (runs with one glyph minus
// code difference) become delta segments, except where neighbouring pieces
// of one run of codes are smaller as one array segment: the fewest bytes for
// the first j pieces are best[j], either best[j - 1] + 8, or for an array
// of pieces i .. j - 1 best[i] + 8 + 2 * (codes from piece i to the end of
// piece j - 1), taken only where that is smaller.
uint32_t format4Segments(const Segment4 *pieces, uint32_t np, int64_t *best, uint32_t *from, bool *merged,
                         Segment4 *segs)
{
    best[0] = 0;
    uint32_t runStart = 0, minAt = 0;
    // minTerm is the least best[i] - 2 * start of piece i within the current run of codes, and
    // minAt is that i. Keeping only this minimum gives the cheapest array for each j without going
    // over all i again, so the work is linear in the number of pieces.
    int64_t minTerm = INT64_MAX;
    for (uint32_t j = 1; j <= np; ++j) {
        const Segment4 &p = pieces[j - 1];
        // A gap in the codes starts a new run. The minimum is forgotten, because an array segment
        // across the gap would also map the codes in it.
        if (j == 1 || p.start != pieces[j - 2].end + 1) {
            runStart = j - 1;
            minTerm = INT64_MAX;
        }
        best[j] = best[j - 1] + 8;
        from[j] = j - 1;
        merged[j] = false;
        // Piece j - 2 becomes a possible start only now, so an array always covers two pieces or
        // more; for one piece a delta segment is never larger.
        if (j >= 2 && j - 2 >= runStart) {
            const int64_t term = best[j - 2] - 2 * int64_t(pieces[j - 2].start);
            if (term < minTerm) {
                minTerm = term;
                minAt = j - 2;
            }
        }
        if (minTerm != INT64_MAX) {
            // Take three pieces of one code each, at codes 10, 11 and 12. Piece 0 gives the term 0
            // - 20, so the array for all three costs -20 + 8 + 2 * 13 = 14 bytes, against 24 for
            // three delta segments.
            const int64_t asArray = minTerm + 8 + 2 * (int64_t(p.end) + 1);
            if (asArray < best[j]) {
                best[j] = asArray;
                from[j] = minAt;
                merged[j] = true;
            }
        }
    }
    uint32_t n = 0;
    // from[j] is the number of pieces before the segment that ends with piece j - 1. Following it
    // from np back to 0 finds the segments last to first, hence the reversal afterwards.
    for (uint32_t j = np; j > 0; j = from[j]) {
        const Segment4 &first = pieces[from[j]];
        segs[n++] = Segment4{first.start, pieces[j - 1].end, first.delta, merged[j], first.first};
    }
    std::reverse(segs, segs + n);
    return n;
}

SfntStatus buildFormat4(const CmapMappingList *list, ttOutBuffer *b, int32_t seg)
{
    // Codes below 0xFFFF; the terminator segment 0xFFFF-0xFFFF is always
    // written and carries the glyph of 0xFFFF.
    // Codes below 0xFFFF make at most that many pieces, however long a list
    // of higher codes comes with them.
    const uint64_t room = uint64_t(std::min<uint32_t>(list->count, 0xFFFF)) + 1;
    auto *pieces = static_cast<Segment4 *>(zovmalloc(int(sizeof(Segment4) * room)));
    auto *segs = static_cast<Segment4 *>(zovmalloc(int(sizeof(Segment4) * room)));
    // The three work arrays have an entry for zero pieces too, so they need one more than the
    // number of pieces.
    auto *best = static_cast<int64_t *>(zovmalloc(int(sizeof(int64_t) * (room + 1))));
    auto *from = static_cast<uint32_t *>(zovmalloc(int(sizeof(uint32_t) * (room + 1))));
    auto *merged = static_cast<bool *>(zovmalloc(int(sizeof(bool) * (room + 1))));
    auto release = [&] {
        free(pieces);
        free(segs);
        free(best);
        free(from);
        free(merged);
    };
    if (!pieces || !segs || !best || !from || !merged) {
        release();
        return SFNT_NO_MEMORY;
    }
    uint32_t np = 0;
    uint16_t lastGlyph = 0;
    bool mapsLast = false, havePrev = false;
    uint32_t prev = 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const CmapMapping &m = list->entries[i];
        // The list is sorted, so this skips repeated codes and keeps the first mapping of each.
        if (havePrev && m.code <= prev)
            continue;
        // In a sorted list nothing after this point can be below 0xFFFF, so the loop ends. Higher
        // codes cannot be written in this format and are left out.
        if (m.code >= 0xFFFF) {
            if (m.code == 0xFFFF) {
                mapsLast = true;
                lastGlyph = m.glyph;
            }
            break;
        }
        // Glyph and code differ modulo 65536, as idDelta adds.
        const uint16_t d = uint16_t(m.glyph - m.code);
        // Equal differences mean that one delta serves both codes. Code 65 with glyph 36 gives
        // -29, held as 65507, and 65 + 65507 is 36 again modulo 65536.
        if (np && m.code == prev + 1 && d == pieces[np - 1].delta)
            pieces[np - 1].end = m.code;
        else
            pieces[np++] = Segment4{m.code, m.code, d, false, i};
        prev = m.code;
        havePrev = true;
    }
    const uint32_t n = format4Segments(pieces, np, best, from, merged, segs);
    // The caller refuses a subtable beyond its 16-bit length, which any
    // wrapped field here would need.
    const uint32_t S = n + 1;
    // power becomes the largest power of two that is not above S, and log2 its exponent. For S = 5
    // they are 4 and 2, and the four words written are 10, 8, 2 and 2.
    uint32_t power = 1, log2 = 0;
    while (power * 2 <= S) {
        power *= 2;
        ++log2;
    }
    ttOutBufferPutUShort(b, seg, uint16_t(2 * S));
    ttOutBufferPutUShort(b, seg, uint16_t(2 * power));
    ttOutBufferPutUShort(b, seg, uint16_t(log2));
    ttOutBufferPutUShort(b, seg, uint16_t(2 * S - 2 * power));
    for (uint32_t k = 0; k < n; ++k)
        ttOutBufferPutUShort(b, seg, uint16_t(segs[k].end));
    ttOutBufferPutUShort(b, seg, 0xFFFF);
    // This is the padding word between the end codes and the start codes that walkFormat4 steps
    // over.
    ttOutBufferPutUShort(b, seg, 0);
    for (uint32_t k = 0; k < n; ++k)
        ttOutBufferPutUShort(b, seg, uint16_t(segs[k].start));
    ttOutBufferPutUShort(b, seg, 0xFFFF);
    // Array segments get delta 0, so the glyph array can hold the glyph numbers as they are.
    for (uint32_t k = 0; k < n; ++k)
        ttOutBufferPutUShort(b, seg, segs[k].array ? 0 : segs[k].delta);
    // The terminator has no array entry, so its delta alone must give the glyph: lastGlyph -
    // 0xFFFF when the list maps 0xFFFF, else 1, which takes 0xFFFF to 0.
    ttOutBufferPutUShort(b, seg, mapsLast ? uint16_t(lastGlyph - 0xFFFF) : 1);
    uint32_t e = 0;
    for (uint32_t k = 0; k < n; ++k) {
        // From word k of this array it is S - k words to the glyph array that follows it, plus the
        // e words already taken by earlier array segments. With S = 3, the first segment as an
        // array gets 6.
        ttOutBufferPutUShort(b, seg, segs[k].array ? uint16_t(2 * (S - k + e)) : 0);
        if (segs[k].array)
            e += segs[k].end - segs[k].start + 1;
    }
    ttOutBufferPutUShort(b, seg, 0);
    for (uint32_t k = 0; k < n; ++k) {
        if (!segs[k].array)
            continue;
        // One mapping per code: the list is sorted and duplicates skipped.
        uint32_t code = segs[k].start;
        // Starts at the first mapping of the segment and steps over repeated codes, so it writes
        // one word per code, just as e counted them above. An array segment has no gaps, so every
        // code up to its end is found.
        for (uint32_t i = segs[k].first; code <= segs[k].end && i < list->count; ++i) {
            if (list->entries[i].code != code)
                continue;
            ttOutBufferPutUShort(b, seg, list->entries[i].glyph);
            ++code;
        }
    }
    release();
    return 0;
}

// The change in code and in glyph from one mapping to the next. Two groups with equal steps can
// use the same stretch of the array, because idDelta evens out the different first glyphs.
struct Step2 {
    int32_t code;
    int32_t glyph;
};

// All mappings with one high byte. High byte 0 stands for the one-byte codes, which are not placed
// in the shared sequence.
struct Group2 {
    uint32_t hb;
    uint32_t first; // index of the first mapping
    uint32_t entries; // mappings in the group
    uint32_t firstLow;
    uint32_t entryCount;
    uint16_t firstGlyph;
    // Number of the shared entry that serves the group's first mapping. It changes while groups
    // are placed, whenever steps are added in front.
    int64_t position; // in the shared entry sequence
    uint32_t subHeader;
};

// Splits the mappings by high byte, lays the groups over each other where their steps agree, and
// writes keys, sub-headers and one glyph array. Placing happens on steps, not glyphs; the real
// array values follow only when the whole sequence is known. Running out of 16-bit range gives
// SFNT_OFFSET_OVERFLOW.
SfntStatus buildFormat2(const CmapMappingList *list, ttOutBuffer *b, int32_t seg)
{
    Group2 groups[256];
    uint32_t ng = 0;
    // The mappings of a group, one per code (a normalised list is sorted).
    auto *codes = static_cast<uint32_t *>(zovmalloc(int(4 * (uint64_t(list->count) + 1))));
    auto *glyphs = static_cast<uint16_t *>(zovmalloc(int(2 * (uint64_t(list->count) + 1))));
    // The shared step sequence may grow at both ends: room on both sides.
    const uint64_t room = 2 * uint64_t(list->count) + 2;
    auto *shared = static_cast<Step2 *>(zovmalloc(int(sizeof(Step2) * room)));
    if (!codes || !glyphs || !shared) {
        free(codes);
        free(glyphs);
        free(shared);
        return SFNT_NO_MEMORY;
    }
    uint32_t n = 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const uint32_t code = list->entries[i].code & 0xFFFF;
        // Keeps the codes strictly rising. High bytes then never come back, which holds ng to the
        // 256 places of groups, and all code steps within a group are positive.
        if (n && code <= codes[n - 1])
            continue;
        codes[n] = code;
        glyphs[n] = list->entries[i].glyph;
        const uint32_t hb = code >> 8;
        // A group starts with its first mapping, and firstLow and firstGlyph come from it.
        // entryCount grows below with every further mapping and includes the gaps between codes.
        if (!ng || groups[ng - 1].hb != hb)
            groups[ng++] = Group2{hb, n, 0, code & 0xFF, 0, glyphs[n], 0, 0};
        Group2 &g = groups[ng - 1];
        ++g.entries;
        g.entryCount = (code & 0xFF) - g.firstLow + 1;
        ++n;
    }
    // Placement order: decreasing entryCount, two-byte groups only.
    uint32_t order[256], no = 0;
    for (uint32_t k = 0; k < ng; ++k)
        if (groups[k].hb)
            order[no++] = k;
    // The sort is stable, so groups with equally wide ranges stay in order of their high byte and
    // the same list gives the same bytes each time.
    std::stable_sort(order, order + no,
                     [&](uint32_t x, uint32_t y) { return groups[x].entryCount > groups[y].entryCount; });
    const uint64_t base = uint64_t(list->count) + 1; // index of shared step 0 in the block
    uint64_t front = base, back = base; // steps live in [front, back)
    bool any = false;
    auto stepOf = [&](const Group2 &g, uint32_t j) {
        const uint32_t a = g.first + j, c = a + 1;
        return Step2{int32_t(codes[c]) - int32_t(codes[a]), int32_t(glyphs[c]) - int32_t(glyphs[a])};
    };
    for (uint32_t oi = 0; oi < no; ++oi) {
        Group2 &g = groups[order[oi]];
        // A group of one mapping has no steps. It agrees with any place and simply shares an
        // existing entry.
        const int64_t m = int64_t(g.entries) - 1;
        if (!any) {
            for (int64_t j = 0; j < m; ++j)
                shared[back++] = stepOf(g, uint32_t(j));
            g.position = 0;
            any = true;
            continue;
        }
        const int64_t N = int64_t(back - front);
        // Compares only where the group lies over existing steps. Steps sticking out at either end
        // do not matter, as they are added afterwards.
        auto coincides = [&](int64_t p) {
            for (int64_t j = 0; j < m; ++j) {
                const int64_t at = p + j;
                if (at < 0 || at >= N)
                    continue;
                const Step2 s = stepOf(g, uint32_t(j)), t = shared[front + uint64_t(at)];
                if (s.code != t.code || s.glyph != t.glyph)
                    return false;
            }
            return true;
        };
        const int64_t start = (N - m) / 2;
        const int firstSign = N >= m ? 1 : -1;
        int64_t p = start;
        bool found = false;
        // The search goes outwards from the centred position, trying both sides at each distance.
        // At -m or N the group overlaps no step at all and always agrees, so a place is found in
        // every case.
        for (int64_t d = 0; !found && d <= N + m + 1; ++d) {
            for (int side = 0; side < (d ? 2 : 1) && !found; ++side) {
                const int64_t cand = d == 0 ? start : start + (side == 0 ? firstSign : -firstSign) * d;
                if (cand < -m || cand > N)
                    continue;
                if (coincides(cand)) {
                    p = cand;
                    found = true;
                }
            }
        }
        // The steps sticking out in front are added from the last to the first. The numbering
        // begins at the new front, so groups placed earlier move up: for p = -2, a group at
        // position 0 is at position 2 afterwards.
        if (p < 0) {
            for (int64_t j = -p - 1; j >= 0; --j)
                shared[--front] = stepOf(g, uint32_t(j));
            for (uint32_t k = 0; k < oi; ++k)
                groups[order[k]].position += -p;
            p = 0;
        }
        // Adds the steps reaching past the back; the loop does not run when the group ends inside
        // the sequence.
        for (int64_t j = int64_t(back - front) - p; j < m; ++j)
            shared[back++] = stepOf(g, uint32_t(j));
        g.position = p;
    }
    // Shared entries -> array values after the 256 one-byte slots.
    const uint64_t steps = back - front;
    const uint64_t sharedEntries = any ? steps + 1 : 0;
    uint64_t arrayLength = 0;
    int64_t value = 0, minValue = 0, maxValue = 0;
    for (uint64_t s = 0; s < steps; ++s) {
        // Code steps add up to the array length, gaps included, with one more for the last entry.
        // value follows the glyphs relative to the first entry, so its extremes tell how wide a
        // range the array has to hold.
        arrayLength += uint64_t(shared[front + s].code);
        value += shared[front + s].glyph;
        minValue = std::min(minValue, value);
        maxValue = std::max(maxValue, value);
    }
    if (sharedEntries)
        arrayLength += 1;
    // The stored values run from 1 to maxValue - minValue + 1, because 0 is kept for codes without
    // a glyph. A wider range does not fit a 16-bit word.
    if (maxValue - minValue + 1 > 0xFFFF || arrayLength > 0x8000) {
        free(codes);
        free(glyphs);
        free(shared);
        return SFNT_OFFSET_OVERFLOW;
    }
    // The first 256 words belong to the one-byte codes, each at the index of its code; the shared
    // entries start at 256.
    const uint32_t total = uint32_t(256 + arrayLength);
    auto *array = static_cast<uint16_t *>(zovmalloc(int(2 * total)));
    auto *entryIndex = static_cast<uint32_t *>(zovmalloc(int(4 * (sharedEntries + 1))));
    if (!array || !entryIndex) {
        free(codes);
        free(glyphs);
        free(shared);
        free(array);
        free(entryIndex);
        return SFNT_NO_MEMORY;
    }
    {
        uint32_t at = 256;
        // Lifts the lowest value to 1. If the running values go from -3 to 5, the first entry gets
        // 4 and the array holds 1 to 9. Words in the gaps are not written and rely on zeroed
        // memory.
        int64_t v = 1 - minValue;
        for (uint64_t e = 0; e < sharedEntries; ++e) {
            entryIndex[e] = at;
            array[at] = uint16_t(v);
            if (e < steps) {
                at += uint32_t(shared[front + e].code);
                v += shared[front + e].glyph;
            }
        }
    }
    // Sub-headers: (firstLow, entryCount, idDelta, array index).
    struct Sub {
        uint32_t firstLow, entryCount, arrayIndex;
        uint16_t idDelta;
    } subs[257];
    uint32_t ns = 0;
    const bool oneByte = ng && groups[0].hb == 0;
    // High bytes without mappings keep key 0 and so point to sub-header 0. When there are no
    // one-byte codes it must exist all the same, with an empty range.
    if (!oneByte)
        subs[ns++] = Sub{0, 0, 0, 0};
    for (uint32_t k = 0; k < ng; ++k) {
        Group2 &g = groups[k];
        Sub s;
        if (g.hb == 0) {
            for (uint32_t j = 0; j < g.entries; ++j)
                array[codes[g.first + j]] = glyphs[g.first + j];
            s = Sub{g.firstLow, g.entryCount, g.firstLow, 0};
        } else {
            const uint32_t idx = entryIndex[g.position];
            // The delta takes the shared value to the group's first glyph, and equal steps carry
            // the rest along. With a shared value of 4 and first glyph 100 it is 96, so the next
            // entry, 5, gives 101.
            s = Sub{g.firstLow, g.entryCount, idx, uint16_t(g.firstGlyph - array[idx])};
        }
        // Key 0 marks one-byte codes: no two-byte group shares sub-header 0.
        uint32_t found = ns;
        for (uint32_t q = g.hb ? 1 : 0; q < ns && found == ns; ++q)
            if (subs[q].firstLow == s.firstLow && subs[q].entryCount == s.entryCount
                && subs[q].idDelta == s.idDelta && subs[q].arrayIndex == s.arrayIndex)
                found = q;
        if (found == ns)
            subs[ns++] = s;
        g.subHeader = found;
    }
    const uint64_t bodyLength = 512 + 8 * uint64_t(ns) + 2 * uint64_t(total);
    bool overflow = bodyLength + 6 > 0xFFFF;
    uint16_t keys[256] = {};
    for (uint32_t k = 0; k < ng; ++k)
        keys[groups[k].hb] = uint16_t(8 * groups[k].subHeader);
    ttOutBufferPutUShorts(b, seg, keys, 256);
    for (uint32_t q = 0; q < ns && !overflow; ++q) {
        // Distance from this sub-header's range field, 8 * q + 6 bytes after the first sub-header,
        // to its first array word. For the second of two sub-headers and array index 256 it is 16
        // + 512 - 8 - 6 = 514.
        const uint64_t range = 8 * uint64_t(ns) + 2 * uint64_t(subs[q].arrayIndex) - 8 * uint64_t(q) - 6;
        if (range > 0xFFFF)
            overflow = true;
        ttOutBufferPutUShort(b, seg, uint16_t(subs[q].firstLow));
        ttOutBufferPutUShort(b, seg, uint16_t(subs[q].entryCount));
        ttOutBufferPutUShort(b, seg, subs[q].idDelta);
        ttOutBufferPutUShort(b, seg, uint16_t(range));
    }
    ttOutBufferPutUShorts(b, seg, array, total);
    free(codes);
    free(glyphs);
    free(shared);
    free(array);
    free(entryIndex);
    return overflow ? SfntStatus(SFNT_OFFSET_OVERFLOW) : SfntStatus(0);
}

// Sorted by selector, non-default before default, then code and glyph.
bool uvsLess(const CmapMapping &a, const CmapMapping &b)
{
    if (a.selector != b.selector)
        return a.selector < b.selector;
    const bool da = a.glyph == kCmapDefaultGlyph, db = b.glyph == kCmapDefaultGlyph;
    // True when b is the default one, which puts the non-default mappings first. The defaults of a
    // selector then lie together in code order, as the range building needs.
    if (da != db)
        return db;
    if (a.code != b.code)
        return a.code < b.code;
    return a.glyph < b.glyph;
}

SfntStatus buildFormat14(const CmapMappingList *list, ttOutBuffer *b, int32_t seg)
{
    // Records in seg + 0, tables in seg + 1; offsets count from the subtable
    // start, 6 bytes before the body.
    uint32_t selectors = 0;
    // Equal selectors must stand next to each other, which the sort by uvsLess sees to; otherwise
    // a selector would get more than one record.
    for (uint32_t i = 0; i < list->count; ++i)
        if (i == 0 || list->entries[i].selector != list->entries[i - 1].selector)
            ++selectors;
    // Header, record count and records come before the first list. With two selectors the lists
    // start at 6 + 4 + 22 = 32.
    const uint64_t recordsEnd = 6 + 4 + 11 * uint64_t(selectors);
    uint64_t tableAt = recordsEnd;
    ttOutBufferPutULong(b, seg, selectors);
    uint32_t i = 0;
    while (i < list->count) {
        const uint32_t selector = list->entries[i].selector;
        uint32_t j = i, defaults = 0;
        while (j < list->count && list->entries[j].selector == selector)
            ++j;
        uint32_t nonDefault = 0;
        for (uint32_t k = i; k < j; ++k)
            list->entries[k].glyph == kCmapDefaultGlyph ? ++defaults : ++nonDefault;
        uint32_t ranges = 0;
        for (uint32_t k = i, run = 0; k < j; ++k) {
            if (list->entries[k].glyph != kCmapDefaultGlyph)
                continue;
            // Has to split runs in the same way as the writing loop below, or the stored range
            // count and the offsets after it would be wrong. A range holds 256 codes at most,
            // since its extra count is one byte: 300 codes in a row become ranges of 256 and 44.
            const bool continues = run && run < 256 && list->entries[k].code == list->entries[k - 1].code + 1
                                   && list->entries[k - 1].glyph == kCmapDefaultGlyph;
            if (continues) {
                ++run;
            } else {
                ++ranges;
                run = 1;
            }
        }
        // Offset 0 says that the record has no such list. The default list comes first in seg + 1,
        // then the non-default one, in the same order in which tableAt moves on.
        const uint64_t defOff = defaults ? tableAt : 0;
        if (defaults)
            tableAt += 4 + 4 * uint64_t(ranges);
        const uint64_t nonDefOff = nonDefault ? tableAt : 0;
        if (nonDefault)
            tableAt += 4 + 5 * uint64_t(nonDefault);
        if (tableAt > UINT32_MAX)
            return SFNT_OFFSET_OVERFLOW;
        ttOutBufferPutByte(b, seg, uint8_t(selector >> 16));
        ttOutBufferPutUShort(b, seg, uint16_t(selector));
        ttOutBufferPutULong(b, seg, uint32_t(defOff));
        ttOutBufferPutULong(b, seg, uint32_t(nonDefOff));
        if (defaults) {
            ttOutBufferPutULong(b, seg + 1, ranges);
            uint32_t runStart = 0, run = 0;
            // Goes one step past the selector's last mapping, where isDefault is false, so that an
            // open range is written out.
            for (uint32_t k = i; k <= j; ++k) {
                const bool isDefault = k < j && list->entries[k].glyph == kCmapDefaultGlyph;
                const bool continues = isDefault && run && run < 256
                                       && list->entries[k].code == runStart + run;
                if (continues) {
                    ++run;
                    continue;
                }
                if (run) {
                    ttOutBufferPutByte(b, seg + 1, uint8_t(runStart >> 16));
                    ttOutBufferPutUShort(b, seg + 1, uint16_t(runStart));
                    // Stores the codes after the first, the opposite of the walker's more + 1.
                    ttOutBufferPutByte(b, seg + 1, uint8_t(run - 1));
                    run = 0;
                }
                if (isDefault) {
                    runStart = list->entries[k].code;
                    run = 1;
                }
            }
        }
        if (nonDefault) {
            ttOutBufferPutULong(b, seg + 1, nonDefault);
            for (uint32_t k = i; k < j; ++k) {
                if (list->entries[k].glyph == kCmapDefaultGlyph)
                    continue;
                ttOutBufferPutByte(b, seg + 1, uint8_t(list->entries[k].code >> 16));
                ttOutBufferPutUShort(b, seg + 1, uint16_t(list->entries[k].code));
                ttOutBufferPutUShort(b, seg + 1, list->entries[k].glyph);
            }
        }
        i = j;
    }
    return 0;
}

// Format, least size, header kind, header size, walker and builder. The least sizes cover the
// fixed parts, such as 6 + 256 for format 0 and 6 + 512 + 8 for format 2. Formats 8 and 10 have
// neither walker nor builder and are carried as bytes.
const CmapFormat kFormats[] = {
    {0, 262, HeaderShort, 6, walkFormat0, buildFormat0},
    {2, 526, HeaderShort, 6, walkFormat2, buildFormat2},
    {4, 16, HeaderShort, 6, walkFormat4, buildFormat4},
    {6, 10, HeaderShort, 6, walkFormat6, buildFormat6},
    {8, 8208, HeaderLong, 12, nullptr, nullptr},
    {10, 20, HeaderLong, 12, nullptr, nullptr},
    {12, 16, HeaderLong, 12, walkFormat12, buildFormat12},
    {13, 16, HeaderLong, 12, walkFormat13, buildFormat13},
    {14, 10, HeaderVariation, 6, walkFormat14, buildFormat14},
};
// Stands in for each format number not in the table. The subtable keeps its own number in its
// format field, and everything after the format word is kept as bytes.
const CmapFormat kUnknownFormat = {0xFFFF, 2, HeaderNone, 2, nullptr, nullptr};

const CmapFormat &formatOf(uint16_t format)
{
    for (const CmapFormat &f : kFormats)
        if (f.format == format)
            return f;
    return kUnknownFormat;
}

// Code order comes first because the merges with a base list go through both lists once. Glyph
// comes last, so the lowest glyph stands first among repeated mappings and is the one
// normalisation keeps.
bool mappingLess(const CmapMapping &a, const CmapMapping &b)
{
    if (a.code != b.code)
        return a.code < b.code;
    if (a.selector != b.selector)
        return a.selector < b.selector;
    return a.glyph < b.glyph;
}

void freeSubtable(CmapSubtable *s)
{
    free(s->raw);
    s->raw = nullptr;
    s->rawLength = 0;
    ttcmapUvsFreeCodeGidList(&s->mappings);
}

// Expects a zeroed subtable with platform and encoding already set. After an error it leaves what
// it has allocated in s, and the caller's SfntFreeCmap releases it.
SfntStatus decodeSubtable(const uint8_t *bytes, uint32_t offset, uint32_t available, CmapSubtable *s)
{
    // An offset past the table arrives here with 0 bytes available and ends before a pointer is
    // formed from it.
    if (available < 2)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(bytes + offset, available);
    s->format = sfntU16(&c);
    const CmapFormat &f = formatOf(s->format);
    if (available < f.minLength)
        return SFNT_INVALID;
    uint32_t length = available;
    switch (f.header) {
    case HeaderShort:
        length = sfntU16(&c);
        s->language = sfntU16(&c);
        break;
    case HeaderLong:
        sfntU16(&c);
        length = sfntU32(&c);
        s->language = sfntU32(&c);
        break;
    case HeaderVariation:
        length = sfntU32(&c);
        break;
    case HeaderNone:
        break;
    }
    // The lower bound keeps length - headerSize from wrapping; the upper one keeps the body out of
    // the next subtable.
    if (c.failed || length > available || length < f.headerSize)
        return SFNT_INVALID;
    s->length = length;
    SfntCursor body = sfntCursor(bytes + offset + f.headerSize, length - f.headerSize);
    if (!f.walk) {
        s->rawLength = length - f.headerSize;
        s->raw = static_cast<uint8_t *>(zovmalloc(int(s->rawLength)));
        if (!s->raw)
            return SFNT_NO_MEMORY;
        memcpy(s->raw, bytes + offset + f.headerSize, s->rawLength);
        return 0;
    }
    Emit count{nullptr, 0, s->format == 14 ? kMaxVariationMappings : kMaxMappings, false};
    SfntCursor first = body;
    SfntStatus st = f.walk(&first, &count);
    if (st)
        return st;
    // zovmalloc takes an int, so a size above INT32_MAX has to be refused before the cast.
    if (count.count > INT32_MAX / sizeof(CmapMapping))
        return SFNT_INVALID;
    s->mappings.entries = static_cast<CmapMapping *>(zovmalloc(int(count.count * sizeof(CmapMapping))));
    if (!s->mappings.entries)
        return SFNT_NO_MEMORY;
    Emit fill{s->mappings.entries, 0, count.count, false};
    st = f.walk(&body, &fill);
    // Set before the status is looked at, so that the list matches its array whatever the walker
    // returned.
    s->mappings.count = s->mappings.capacity = uint32_t(fill.count);
    if (st)
        return st;
    return count.partial ? SfntStatus(SFNT_WARN_CMAP_PARTIAL) : SfntStatus(0);
}

// Default entries of a format 14 list get the base subtable's glyphs.
void resolveDefaults(CmapTable *t)
{
    for (int i = 0; i < t->numTables; ++i) {
        CmapSubtable &s = t->subtables[i];
        if (s.format != 14)
            continue;
        // The merge below takes the codes in rising order, while the file's order is by selector.
        std::sort(s.mappings.entries, s.mappings.entries + s.mappings.count, mappingLess);
        const int baseIndex = SfntCmapFindUvsBase(t, i);
        if (baseIndex < 0)
            continue;
        const CmapMappingList &base = t->subtables[baseIndex].mappings;
        uint32_t k = 0;
        for (uint32_t j = 0; j < s.mappings.count; ++j) {
            CmapMapping &m = s.mappings.entries[j];
            if (m.glyph != kCmapDefaultGlyph)
                continue;
            while (k < base.count && base.entries[k].code < m.code)
                ++k;
            // k does not move on after a match, so one code under several selectors finds the same
            // base entry each time. A code the base does not have gets glyph 0. The base list is
            // used as read, so its codes have to be rising. Without a base the markers stay.
            m.glyph = k < base.count && base.entries[k].code == m.code ? base.entries[k].glyph : 0;
        }
    }
}

// The body of subtable index, built from a normalised copy of its list.
SfntStatus buildSubtable(const CmapTable *t, int index, ttOutBuffer *b, int32_t headSeg, int32_t bodySeg)
{
    const CmapSubtable &s = t->subtables[index];
    const CmapFormat &f = formatOf(s.format);
    SfntStatus st = 0;
    if (!f.build) {
        // Without a builder the bytes go out as they are, but a body shorter than the fixed part
        // of its format is refused.
        if (s.rawLength + f.headerSize < f.minLength)
            return SFNT_INVALID;
        ttOutBufferPutBytes(b, bodySeg, s.raw, s.rawLength);
    } else {
        CmapMappingList list{};
        st = SfntCmapCopyMappings(&s.mappings, &list);
        if (st)
            return st;
        // Works on the copy, so the caller's table does not change.
        SfntCmapNormalizeMappings(&list, t->glyphLimit, s.format);
        if (s.format == 14) {
            const int baseIndex = SfntCmapFindUvsBase(t, index);
            CmapMappingList base{};
            st = baseIndex >= 0 ? SfntCmapCopyMappings(&t->subtables[baseIndex].mappings, &base) : 0;
            if (st) {
                ttcmapUvsFreeCodeGidList(&list);
                return st;
            }
            // The base is normalised by the rules of its own format. Without a base the list is
            // empty, and the 12 has no effect.
            SfntCmapNormalizeMappings(&base, t->glyphLimit, baseIndex >= 0 ? t->subtables[baseIndex].format : 12);
            uint32_t k = 0;
            for (uint32_t j = 0; j < list.count; ++j) {
                CmapMapping &m = list.entries[j];
                while (k < base.count && base.entries[k].code < m.code)
                    ++k;
                // Undoes resolveDefaults: a glyph equal to the base's glyph for the code is
                // written as a default entry. Markers still in the list pass through unchanged.
                if (k < base.count && base.entries[k].code == m.code && base.entries[k].glyph == m.glyph)
                    m.glyph = kCmapDefaultGlyph;
            }
            ttcmapUvsFreeCodeGidList(&base);
            // Only now, since the merge above needed code order and the builder needs the mappings
            // grouped by selector.
            std::sort(list.entries, list.entries + list.count, uvsLess);
        }
        st = f.build(&list, b, bodySeg);
        // Taken before the list is freed, because the message below states it.
        const uint32_t mappings = list.count;
        ttcmapUvsFreeCodeGidList(&list);
        if (st == SFNT_OFFSET_OVERFLOW) {
            // The field that overflows is the format's own.
            const char *why = s.format == 6    ? "their codes span more entries than its 16-bit entry count holds"
                              : s.format == 2  ? "their glyph arrays and ranges overflow its 16-bit fields"
                              : s.format == 14 ? "their lists lie past what its 32-bit offsets reach"
                                               : "they overflow a 16-bit field";
            SfntSetCause("The format %u 'cmap' subtable %d (platform %u, encoding %u) does not fit its format: "
                         "its %u mappings do not fit: %s.",
                         unsigned(s.format), index, unsigned(s.platformID), unsigned(s.encodingID), mappings, why);
        }
        if (st)
            return st;
    }
    const uint64_t bodyLength = uint64_t(ttOutBufferSegmentLength(b, bodySeg))
                                + (s.format == 14 ? ttOutBufferSegmentLength(b, bodySeg + 1) : 0);
    // The header goes into its own segment after the body is done, as only then the length is
    // known.
    const uint64_t length = bodyLength + f.headerSize;
    ttOutBufferPutUShort(b, headSeg, s.format);
    switch (f.header) {
    case HeaderShort:
        if (length > 0xFFFF) {
            SfntSetCause("The format %u 'cmap' subtable %d (platform %u, encoding %u) does not fit its format: "
                         "its mappings need %llu bytes, more than the 65535 that its 16-bit length holds.",
                         unsigned(s.format), index, unsigned(s.platformID), unsigned(s.encodingID),
                         static_cast<unsigned long long>(length));
            return SFNT_OFFSET_OVERFLOW;
        }
        ttOutBufferPutUShort(b, headSeg, uint16_t(length));
        ttOutBufferPutUShort(b, headSeg, uint16_t(s.language));
        break;
    case HeaderLong:
        if (length > UINT32_MAX)
            return SFNT_OFFSET_OVERFLOW;
        ttOutBufferPutUShort(b, headSeg, 0);
        ttOutBufferPutULong(b, headSeg, uint32_t(length));
        ttOutBufferPutULong(b, headSeg, s.language);
        break;
    case HeaderVariation:
        if (length > UINT32_MAX)
            return SFNT_OFFSET_OVERFLOW;
        ttOutBufferPutULong(b, headSeg, uint32_t(length));
        break;
    case HeaderNone:
        break;
    }
    return ttOutBufferStatus(b);
}

// Subtable i uses segments 1 + 3i (header), 2 + 3i (body), 3 + 3i (format 14
// tables).
int32_t headSegment(int i) { return 1 + 3 * i; }

} // namespace

SfntStatus SfntExtIntCmap(const uint8_t *bytes, CmapTable **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    // An unknown length (-1) would let every subtable run unchecked.
    if (!bytes || length == 0xFFFFFFFFu)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(bytes, length);
    const int16_t version = sfntS16(&c);
    const uint16_t numTables = sfntU16(&c);
    if (c.failed || !sfntFits(&c, 8 * size_t(numTables)))
        return SFNT_INVALID;
    auto *t = static_cast<CmapTable *>(zovmalloc(int(sizeof(CmapTable))));
    if (!t)
        return SFNT_NO_MEMORY;
    t->version = version;
    // No limit; normalisation then drops no mapping for a high glyph until someone sets a lower
    // value, except in format 0, which has its own limit of 256.
    t->glyphLimit = 0xFFFFFFFFu;
    t->subtables = static_cast<CmapSubtable *>(zovmalloc(int(sizeof(CmapSubtable) * numTables)));
    if (!t->subtables) {
        free(t);
        return SFNT_NO_MEMORY;
    }
    // Set only once the array exists, so SfntFreeCmap can take the table apart from any error
    // below.
    t->numTables = numTables;
    // One block for two arrays of 32-bit offsets: the first in directory order, the second sorted.
    auto *offsets = static_cast<uint32_t *>(zovmalloc(int(8 * size_t(numTables))));
    if (!offsets) {
        SfntFreeCmap(&t);
        return SFNT_NO_MEMORY;
    }
    uint32_t *sorted = offsets + numTables;
    for (int i = 0; i < numTables; ++i) {
        t->subtables[i].platformID = sfntU16(&c);
        t->subtables[i].encodingID = sfntU16(&c);
        offsets[i] = sorted[i] = sfntU32(&c);
    }
    std::sort(sorted, sorted + numTables);
    bool partial = false;
    for (int i = 0; i < numTables; ++i) {
        // Up to the nearest larger offset of another subtable, else the end.
        uint32_t available = 0;
        if (offsets[i] < length) {
            // Looks for a strictly larger offset, so subtables sharing one offset all get the full
            // space. With offsets 100, 100 and 300 in a table of 500 bytes, each has 200 bytes
            // available.
            const uint32_t *next = std::upper_bound(sorted, sorted + numTables, offsets[i]);
            const uint32_t end = next < sorted + numTables && *next < length ? *next : length;
            available = end - offsets[i];
        }
        const SfntStatus st = decodeSubtable(bytes, offsets[i], available, &t->subtables[i]);
        // A partial subtable is kept and the reading goes on; any other status gives up the whole
        // table.
        if (st == SFNT_WARN_CMAP_PARTIAL) {
            partial = true;
        } else if (st) {
            free(offsets);
            SfntFreeCmap(&t);
            return st;
        }
    }
    free(offsets);
    // Has to wait until all subtables are read, since the base of a format 14 subtable may come
    // after it in the directory.
    resolveDefaults(t);
    *out = t;
    return partial ? SfntStatus(SFNT_WARN_CMAP_PARTIAL) : SfntStatus(0);
}

SfntStatus SfntIntExtCmap(const CmapTable *table, uint8_t **data, uint32_t *length)
{
    if (data)
        *data = nullptr;
    if (length)
        *length = 0;
    if (!table || !data || !length || (table->numTables && !table->subtables))
        return SFNT_INVALID;
    ttOutBuffer *b = ttOutBufferNew();
    if (!b)
        return SFNT_NO_MEMORY;
    // The version is written as 0 whatever the record holds.
    ttOutBufferPutUShort(b, 0, 0);
    ttOutBufferPutUShort(b, 0, table->numTables);
    SfntStatus st = 0;
    for (int i = 0; i < table->numTables && !st; ++i) {
        const CmapSubtable &s = table->subtables[i];
        ttOutBufferPutUShort(b, 0, s.platformID);
        ttOutBufferPutUShort(b, 0, s.encodingID);
        ttOutBufferPutULong(b, 0, 0);
        // The offset was written as 0 and is filled in from the place of the header segment. The
        // field lies 4 bytes into record i, after the 4-byte table header: at 16 for i = 1. Every
        // subtable is written on its own, even if the file had several records for one.
        ttOutBufferAddFixup(b, 0, headSegment(i), 0, 4 + 8 * uint32_t(i) + 4, TT_FIXUP_32);
        st = buildSubtable(table, i, b, headSegment(i), headSegment(i) + 1);
    }
    return ttOutBufferHandOver(&b, st, data, length);
}

// Leaves the CmapTable itself in place as a table without subtables; SfntFreeCmap releases that as
// well.
void SfntFreeCmapSubtableLists(CmapTable *table)
{
    if (!table)
        return;
    for (int i = 0; table->subtables && i < table->numTables; ++i)
        freeSubtable(&table->subtables[i]);
    free(table->subtables);
    table->subtables = nullptr;
    table->numTables = 0;
}

void SfntFreeCmap(CmapTable **table)
{
    if (!table || !*table)
        return;
    SfntFreeCmapSubtableLists(*table);
    free(*table);
    *table = nullptr;
}

SfntStatus SfntCmapSubtblLength(const CmapTable *table, int index, uint32_t *length)
{
    if (!length)
        return SFNT_INVALID;
    *length = 0;
    if (!table || !table->subtables || index < 0 || index >= table->numTables)
        return SFNT_INVALID;
    ttOutBuffer *b = ttOutBufferNew();
    if (!b)
        return SFNT_NO_MEMORY;
    // The length is found by building the subtable for real in an otherwise empty buffer, so it
    // costs as much as writing and gives the same errors. Format 14 uses segment 2 too.
    SfntStatus st = buildSubtable(table, index, b, 0, 1);
    if (!st)
        *length = ttOutBufferSize(b);
    ttOutBufferDelete(&b);
    return st;
}

bool SfntIsUnicodeEncoding(uint16_t platformID, uint16_t encodingID)
{
    // Encoding 5 of platform 0, where SfntCmapFindUvsSubtable looks for variation sequences, does
    // not count as Unicode here.
    return (platformID == 0 && encodingID <= 4) || (platformID == 3 && (encodingID == 1 || encodingID == 10));
}

bool SfntCmapIsUnicodeSubtable(const CmapTable *table, int index)
{
    if (!table || !table->subtables || index < 0 || index >= table->numTables)
        return false;
    return SfntIsUnicodeEncoding(table->subtables[index].platformID, table->subtables[index].encodingID);
}

int SfntCmapFindUcs4Subtable(const CmapTable *table)
{
    for (int i = 0; table && table->subtables && i < table->numTables; ++i) {
        const CmapSubtable &s = table->subtables[i];
        if (s.platformID == 3 && s.encodingID == 10 && s.format == 12)
            return i;
    }
    return -1;
}

// Starts from subtable 0 and returns it when there is no format 4, so a result of 0 or more does
// not mean that the subtable is Unicode. Format 4 goes before other formats, then platform 3, then
// encoding 1; among equals the first stays.
int SfntCmapFindUnicodeSubtable(const CmapTable *table)
{
    if (!table || !table->subtables || table->numTables == 0)
        return -1;
    int best = 0;
    for (int i = 0; i < table->numTables; ++i) {
        const CmapSubtable &s = table->subtables[i], &b = table->subtables[best];
        if (i != best && s.format == 4) {
            if (b.format != 4)
                best = i;
            else if (s.platformID == 3 && b.platformID != 3)
                best = i;
            else if (s.platformID == 3 && b.platformID == 3 && s.encodingID == 1 && b.encodingID != 1)
                best = i;
        }
        const CmapSubtable &now = table->subtables[best];
        // Nothing ranks higher than this, so the search can end.
        if (now.format == 4 && now.platformID == 3 && now.encodingID == 1)
            break;
    }
    return best;
}

int SfntCmapFindBestUnicodeSubtable(const CmapTable *table)
{
    const int i = SfntCmapFindUcs4Subtable(table);
    return i >= 0 ? i : SfntCmapFindUnicodeSubtable(table);
}

int SfntCmapFindUvsSubtable(const CmapTable *table)
{
    for (int i = 0; table && table->subtables && i < table->numTables; ++i) {
        const CmapSubtable &s = table->subtables[i];
        if (s.platformID == 0 && s.encodingID == 5 && s.format == 14)
            return i;
    }
    return -1;
}

// Both reading and writing take the base from here. They must agree on it, or default entries
// would come back with other glyphs. Format 12 goes before 4, then the lower platform, then the
// higher encoding: of 0/3 in format 4, 0/4 in format 12 and 3/10 in format 12, the second is
// taken.
int SfntCmapFindUvsBase(const CmapTable *table, int index)
{
    if (!table || !table->subtables || index < 0 || index >= table->numTables
        || table->subtables[index].format != 14)
        return -1;
    int best = -1;
    for (int i = 0; i < table->numTables; ++i) {
        const CmapSubtable &s = table->subtables[i];
        if ((s.format != 4 && s.format != 12) || !SfntIsUnicodeEncoding(s.platformID, s.encodingID))
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const CmapSubtable &b = table->subtables[best];
        if (s.format != b.format) {
            if (s.format == 12)
                best = i;
        } else if (s.platformID != b.platformID) {
            if (s.platformID < b.platformID)
                best = i;
        } else if (s.encodingID > b.encodingID) {
            best = i;
        }
    }
    return best;
}

uint16_t SfntCmapLookupCode(const CmapTable *table, int index, uint32_t code)
{
    if (!table || !table->subtables || index < 0 || index >= table->numTables)
        return 0;
    const CmapMappingList &l = table->subtables[index].mappings;
    const int i = ttcmapUvsFindCode(code, l.count, l.entries);
    // The result 0 stands both for a code without a mapping and for one mapped to glyph 0.
    return i >= 0 ? l.entries[i].glyph : 0;
}

void SfntCmapMapCodes(const CmapTable *table, const uint32_t *codes, int32_t *glyphs, int n)
{
    if (!codes || !glyphs || n <= 0)
        return;
    const int index = SfntCmapFindBestUnicodeSubtable(table);
    if (index < 0)
        return;
    const CmapMappingList &l = table->subtables[index].mappings;
    for (int i = 0; i < n; ++i) {
        // Only negative glyphs are filled in, so callers can preset some or map through several
        // tables in turn. Codes that are not found keep their negative value.
        if (glyphs[i] >= 0 || codes[i] == 0)
            continue;
        const int k = ttcmapUvsFindCode(codes[i], l.count, l.entries);
        if (k >= 0)
            glyphs[i] = l.entries[k].glyph;
    }
}

int SfntCmapFormatCodeType(uint16_t format)
{
    switch (format) {
    case 0:
        return 1;
    case 2:
    case 4:
    case 6:
        return 2;
    case 14:
        return 3;
    default:
        return 4;
    }
}

int SfntCmapFormatVariationType(uint16_t format)
{
    return format == 14 ? 3 : 0;
}

// Brings a list into the form the builders need: codes cut to the width of the format, sorted, one
// mapping per code, or per code and selector in format 14, and glyphs below the limit. It changes
// the list in place and does not give memory back.
void SfntCmapNormalizeMappings(CmapMappingList *list, uint32_t glyphLimit, uint16_t format)
{
    if (!list || !list->entries)
        return;
    if (format == 0 && glyphLimit > 256)
        glyphLimit = 256;
    // Cutting comes before sorting because it can make codes equal. In format 4, 0x10041 becomes
    // 0x0041 and then competes with an existing mapping of 0x41, and the lower glyph wins.
    const uint32_t mask = format == 0 ? 0xFF : (format == 2 || format == 4 || format == 6) ? 0xFFFF
                          : format == 14                                               ? 0xFFFFFF
                                                                                       : 0xFFFFFFFF;
    for (uint32_t i = 0; i < list->count; ++i) {
        list->entries[i].code &= mask;
        if (format == 14)
            list->entries[i].selector &= 0xFFFFFF;
    }
    std::sort(list->entries, list->entries + list->count, mappingLess);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const CmapMapping &m = list->entries[i];
        if (format == 14) {
            // Format 14 keeps glyph 0 and the default marker, while the other formats drop glyph
            // 0, since leaving a code out means the same there.
            if (m.glyph >= glyphLimit && m.glyph != kCmapDefaultGlyph)
                continue;
            if (kept && list->entries[kept - 1].code == m.code && list->entries[kept - 1].selector == m.selector)
                continue;
        } else {
            if (m.glyph == 0 || m.glyph >= glyphLimit)
                continue;
            if (kept && list->entries[kept - 1].code == m.code)
                continue;
        }
        // kept never runs ahead of i, so entries not yet looked at are not overwritten.
        list->entries[kept++] = m;
    }
    list->count = kept;
}

SfntStatus SfntCmapCopyMappings(const CmapMappingList *from, CmapMappingList *to)
{
    if (!to)
        return SFNT_INVALID;
    *to = CmapMappingList{};
    // An empty source is a success and leaves an empty list without an array. What to held before
    // is overwritten, not freed.
    if (!from || !from->count || !from->entries)
        return 0;
    if (from->count > INT32_MAX / sizeof(CmapMapping))
        return SFNT_NO_MEMORY;
    to->entries = static_cast<CmapMapping *>(zovmalloc(int(from->count * sizeof(CmapMapping))));
    if (!to->entries)
        return SFNT_NO_MEMORY;
    memcpy(to->entries, from->entries, from->count * sizeof(CmapMapping));
    to->count = to->capacity = from->count;
    return 0;
}

void ttcmapUvsFreeCodeGidList(CmapMappingList *list)
{
    if (!list)
        return;
    free(list->entries);
    *list = CmapMappingList{};
}

int ttcmapUvsFindCode(uint32_t code, uint32_t n, const CmapMapping *entries)
{
    // Searches from the front without relying on order, so it also works on lists that are not
    // normalised and returns the first of several matches.
    for (uint32_t i = 0; entries && i < n; ++i)
        if (entries[i].code == code)
            return int(i);
    return -1;
}

int ttcmapUvsFindSelector(uint32_t selector, uint32_t n, const CmapMapping *entries)
{
    for (uint32_t i = 0; entries && i < n; ++i)
        if (entries[i].selector == selector)
            return int(i);
    return -1;
}

int ttcmapUvsFindCodeSelector(uint32_t code, uint32_t selector, uint32_t n, const CmapMapping *entries)
{
    for (uint32_t i = 0; entries && i < n; ++i)
        if (entries[i].code == code && entries[i].selector == selector)
            return int(i);
    return -1;
}

int ttcmapUvsFindCodeGid(uint32_t code, uint32_t glyph, uint32_t n, const CmapMapping *entries)
{
    // The glyph is cut to 16 bits before comparing, as mappings store it; 65541 finds glyph 5. The
    // other searches by glyph do the same.
    for (uint32_t i = 0; entries && i < n; ++i)
        if (entries[i].code == code && entries[i].glyph == uint16_t(glyph))
            return int(i);
    return -1;
}

int ttcmapUvsFindSelectorGid(uint32_t selector, uint32_t glyph, uint32_t n, const CmapMapping *entries)
{
    for (uint32_t i = 0; entries && i < n; ++i)
        if (entries[i].selector == selector && entries[i].glyph == uint16_t(glyph))
            return int(i);
    return -1;
}

int ttcmapUvsFindCodeSelectorGid(uint32_t code, uint32_t selector, uint32_t glyph, uint32_t n,
                                 const CmapMapping *entries)
{
    for (uint32_t i = 0; entries && i < n; ++i)
        if (entries[i].code == code && entries[i].selector == selector && entries[i].glyph == uint16_t(glyph))
            return int(i);
    return -1;
}

// To visit all mappings of a glyph, call it again with the last result plus 1; a start at or past
// n ends with -1.
int ttcmapUvsFindGidFrom(uint32_t glyph, uint32_t n, const CmapMapping *entries, int start)
{
    if (start < 0 || uint32_t(start) >= n)
        return -1;
    for (uint32_t i = uint32_t(start); entries && i < n; ++i)
        if (entries[i].glyph == uint16_t(glyph))
            return int(i);
    return -1;
}

// Returns 0 when done, 3 for nothing to fill, 1 when the count cannot be set and 2 when the list
// runs out of entries. After 2 the list is partly filled and has no types or flags yet.
int uclCmapFill(uclList *list, const CmapMappingList *mappings, uint16_t format)
{
    if (!list || !mappings || !mappings->count || !mappings->entries)
        return 3;
    if (uclSetCountRewind(list, mappings->count))
        return 1;
    for (uint32_t i = 0; i < mappings->count; ++i) {
        uclItem *e = uclNextEntry(list);
        if (!e)
            return 2;
        const CmapMapping &m = mappings->entries[i];
        if (format == 14)
            uclValueSetVar(uclEntryCode(e), m.code, m.selector);
        else
            uclValueSetNumber(uclEntryCode(e), m.code);
        uclGidSetNumber(uclEntryGid(e), m.glyph);
    }
    uclTrim(list);
    // Not 0 only for format 14, where each entry was given a code and selector pair and the list
    // needs the matching type.
    const int vsize = SfntCmapFormatVariationType(format);
    if (vsize)
        uclSetVarCodeType(list, uint32_t(SfntCmapFormatCodeType(format)), uint32_t(vsize));
    else
        uclSetCodeType(list, UCLNumType, uint32_t(SfntCmapFormatCodeType(format)));
    uclSetGidType(list, UCLNumType, format == 0 ? 1 : 2);
    uclSetFlags(list, UCL_SORTED | UCL_CHARCODES, 1);
    return 0;
}

uclList *uclCmapList(const CmapMappingList *mappings, uint16_t format, int *status)
{
    uclList *list = uclAlloc();
    int rc = list ? uclCmapFill(list, mappings, format) : 1;
    // The list is released after any failure; a failed allocation reports 1, like a count that
    // cannot be set.
    if (rc)
        uclFree(&list);
    if (status)
        *status = rc;
    return list;
}

// Reads the records as the file has them, without expanding or resolving mappings. The table is
// handed out before it is filled, so after an error *out may hold a partly read table that the
// caller has to release with SfntFreeCmapSubtables.
SfntStatus SfntExtIntCmapSubtables(const uint8_t *bytes, uint32_t length, CmapRawTable **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    if (!bytes)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(bytes, length);
    const uint16_t version = sfntU16(&c);
    const uint16_t numTables = sfntU16(&c);
    if (c.failed || !sfntFits(&c, 8 * size_t(numTables)))
        return SFNT_INVALID;
    auto *t = static_cast<CmapRawTable *>(zovmalloc(int(sizeof(CmapRawTable))));
    if (!t)
        return SFNT_NO_MEMORY;
    *out = t;
    t->version = version;
    t->subtables = static_cast<CmapRawSubtable *>(zovmalloc(int(sizeof(CmapRawSubtable) * numTables)));
    if (!t->subtables)
        return SFNT_NO_MEMORY;
    t->numTables = numTables;
    for (int i = 0; i < numTables; ++i) {
        CmapRawSubtable &s = t->subtables[i];
        s.platformID = sfntU16(&c);
        s.encodingID = sfntU16(&c);
        const uint32_t offset = sfntU32(&c);
        SfntCursor sc = sfntCursor(bytes, length, offset);
        s.format = sfntU16(&sc);
        if (sc.failed)
            return SFNT_INVALID;
        auto copy = [&](size_t n) {
            // The data is taken from where sc stands, right after the header fields read before,
            // and dataLength is set only when the bytes are there.
            if (!sfntFits(&sc, n))
                return false;
            s.data = static_cast<uint8_t *>(zovmalloc(int(n)));
            if (!s.data)
                return false;
            memcpy(s.data, sc.data + sc.pos, n);
            s.dataLength = uint32_t(n);
            sc.pos += n;
            return true;
        };
        if (s.format == 14) {
            s.length = sfntU32(&sc);
            s.numVarSelectorRecords = sfntU32(&sc);
            // Dividing the space left by the record size avoids a product that could wrap. A
            // length of 32 leaves room for (32 - 10) / 11 = 2 records. The test for 10 has to come
            // before the subtraction.
            if (sc.failed || !sfntRangeFits(&sc, offset, s.length) || s.length < 10
                || (s.length - 10) / 11 < s.numVarSelectorRecords)
                return SFNT_INVALID;
            // Unlike in walkFormat14, this cursor starts at the subtable itself, so the offsets in
            // the records are used as they are.
            SfntCursor sub = sfntCursor(bytes + offset, s.length, 10);
            uint64_t entries = 0;
            s.varSelectorRecords = static_cast<CmapVarSelectorRecord *>(
                zovmalloc(int(sizeof(CmapVarSelectorRecord) * s.numVarSelectorRecords)));
            if (!s.varSelectorRecords)
                return SFNT_NO_MEMORY;
            for (uint32_t r = 0; r < s.numVarSelectorRecords; ++r) {
                CmapVarSelectorRecord &v = s.varSelectorRecords[r];
                v.varSelector = sfntU24(&sub);
                v.defaultUVSOffset = sfntU32(&sub);
                v.nonDefaultUVSOffset = sfntU32(&sub);
                if (v.defaultUVSOffset) {
                    SfntCursor d = sfntCursor(bytes + offset, s.length, v.defaultUVSOffset);
                    const uint32_t n = sfntU32(&d);
                    entries += n;
                    if (d.failed || !sfntFits(&d, 4 * uint64_t(n)) || !uvsEntriesFit(entries, s.length, r))
                        return SFNT_INVALID;
                    v.ranges = static_cast<CmapUvsRange *>(zovmalloc(int(sizeof(CmapUvsRange) * n)));
                    if (!v.ranges)
                        return SFNT_NO_MEMORY;
                    // The count follows the allocation, so a partly read record never claims
                    // ranges it has no array for.
                    v.numUnicodeValueRanges = n;
                    for (uint32_t k = 0; k < n; ++k) {
                        v.ranges[k].startUnicodeValue = sfntU24(&d);
                        v.ranges[k].additionalCount = sfntU8(&d);
                    }
                }
                if (v.nonDefaultUVSOffset) {
                    SfntCursor d = sfntCursor(bytes + offset, s.length, v.nonDefaultUVSOffset);
                    const uint32_t n = sfntU32(&d);
                    entries += n;
                    if (d.failed || !sfntFits(&d, 5 * uint64_t(n)) || !uvsEntriesFit(entries, s.length, r))
                        return SFNT_INVALID;
                    v.uvsMappings = static_cast<CmapUvsMapping *>(zovmalloc(int(sizeof(CmapUvsMapping) * n)));
                    if (!v.uvsMappings)
                        return SFNT_NO_MEMORY;
                    v.numUVSMappings = n;
                    for (uint32_t k = 0; k < n; ++k) {
                        v.uvsMappings[k].unicodeValue = sfntU24(&d);
                        v.uvsMappings[k].glyphID = sfntU16(&d);
                    }
                }
            }
            continue;
        }
        if (s.format == 12 || s.format == 13) {
            sfntU16(&sc);
            s.length = sfntU32(&sc);
            s.language = sfntU32(&sc);
            s.numGroups = sfntU32(&sc);
            if (sc.failed || s.length < 16 || (s.length - 16) / 12 < s.numGroups
                || !sfntRangeFits(&sc, offset, s.length))
                return SFNT_INVALID;
            if (!copy(12 * size_t(s.numGroups)))
                return SFNT_INVALID;
            for (uint32_t k = 0; k + 4 <= s.dataLength; k += 4) {
                uint32_t w;
                memcpy(&w, s.data + k, 4);
                // Reverses the four bytes, so that a little-endian machine can read the group
                // words directly. The bytes 00 01 F6 00 then read as 0x0001F600.
                w = (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
                memcpy(s.data + k, &w, 4);
            }
            continue;
        }
        // Formats 8 and 10 keep the rest of the subtable in the file's byte order, as their
        // contents are not looked at.
        if (s.format == 8 || s.format == 10) {
            sfntU16(&sc);
            s.length = sfntU32(&sc);
            s.language = sfntU32(&sc);
            if (sc.failed || s.length < 12 || !sfntRangeFits(&sc, offset, s.length) || !copy(s.length - 12))
                return SFNT_INVALID;
            continue;
        }
        s.length16 = sfntU16(&sc);
        s.language16 = sfntU16(&sc);
        // Format 0 always takes its 256 glyph bytes, whatever length it states; the others take
        // what their length leaves after the six header bytes.
        if (sc.failed || s.length16 < 6 || !copy(s.format == 0 ? 256 : size_t(s.length16) - 6))
            return SFNT_INVALID;
        // The bodies of formats 2, 4 and 6 consist of 16-bit words, so byte pairs are swapped as
        // above. Format 0 has single bytes and needs no swap, and the words of other formats are
        // left as read.
        if (s.format == 2 || s.format == 4 || s.format == 6)
            for (uint32_t k = 0; k + 2 <= s.dataLength; k += 2) {
                const uint8_t hi = s.data[k];
                s.data[k] = s.data[k + 1];
                s.data[k + 1] = hi;
            }
    }
    return 0;
}

void SfntFreeCmapSubtables(CmapRawTable **table)
{
    if (!table || !*table)
        return;
    CmapRawTable *t = *table;
    // Copes with tables that were given up halfway: each array is tested before its elements are
    // visited, and fields not reached rely on the zeroed memory they started with.
    for (int i = 0; t->subtables && i < t->numTables; ++i) {
        CmapRawSubtable &s = t->subtables[i];
        for (uint32_t r = 0; s.varSelectorRecords && r < s.numVarSelectorRecords; ++r) {
            free(s.varSelectorRecords[r].ranges);
            free(s.varSelectorRecords[r].uvsMappings);
        }
        free(s.varSelectorRecords);
        free(s.data);
    }
    free(t->subtables);
    free(t);
    *table = nullptr;
}
