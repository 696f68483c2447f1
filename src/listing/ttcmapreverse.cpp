/*
 * Maps a character code to a glyph for subtable formats 0, 2, 4 and 12. SfntCmapReverse prefers
 * format 12 and turns to format 4 only when the table has no format 12 subtable at all, so a code
 * that format 12 lacks is not searched for again. Formats 0 and 2 have functions of their own,
 * which SfntCmapReverse does not call.
 */
#include "ttcmapreverse.h"

#include "ttcmapbody.h"

uint16_t SfntCmapFormat4Reverse(const CmapRawTable *table, uint16_t code)
{
    const CmapRawSubtable *s = nullptr;
    for (uint16_t i = 0; table && table->subtables && i < table->numTables && !s; ++i)
        if (table->subtables[i].format == 4)
            s = &table->subtables[i];
    if (!s || !s->data)
        return 0;
    // The body in host-order words: segCountX2, searchRange, entrySelector,
    // rangeShift, then the four arrays (the reserved pad between endCode and
    // startCode included) and glyphIdArray; the segment count is cut to what
    // the body holds.
    const auto *w = reinterpret_cast<const uint16_t *>(s->data);
    const uint32_t words = s->dataLength / 2;
    if (words < 5)
        return 0;
    const uint32_t stated = w[0] / 2u;
    // Five words are fixed, the four leading ones and the pad, and each segment takes one word in
    // each of four arrays. A body of 21 words has room for 4 segments, which keeps the array reads
    // below inside it.
    const uint32_t room = (words - 5) / 4;
    const uint32_t segCount = stated < room ? stated : room;
    const uint32_t endAt = 4, startAt = 5 + segCount, deltaAt = 5 + 2 * segCount, rangeAt = 5 + 3 * segCount;
    for (uint32_t i = 0; i < segCount; ++i) {
        if (code < w[startAt + i] || code > w[endAt + i])
            continue;
        const uint16_t delta = w[deltaAt + i];
        const uint16_t range = w[rangeAt + i];
        if (!range)
            return uint16_t(code + delta);
        // The byte offset is halved and counted from the segment's own range word. With 2 segments
        // rangeAt is 11, so segment 1 with range 4 and a code 2 past its start reads word 12 + 2 +
        // 2 = 16.
        const uint64_t at = uint64_t(rangeAt + i) + range / 2 + (code - w[startAt + i]);
        const uint16_t v = at < words ? w[at] : 0;
        return v ? uint16_t(v + delta) : 0;
    }
    return 0;
}

uint16_t SfntCmapReverse(const CmapRawTable *table, uint32_t code)
{
    if (const CmapRawSubtable *s = ttcmapFirstOfFormat(table, 12)) {
        const CmapFormat12Body f(s);
        for (uint32_t i = 0; i < f.groups; ++i)
            if (f.start(i) <= code && code <= f.end(i))
                return uint16_t(f.startGlyph(i) + (code - f.start(i)));
        return 0;
    }
    return code <= 0xFFFF ? SfntCmapFormat4Reverse(table, uint16_t(code)) : 0;
}

uint16_t SfntCmapFormat2Reverse(const CmapRawTable *table, uint16_t code)
{
    const CmapFormat2Body f(ttcmapFirstOfFormat(table, 2));
    // An absent or short subtable needs no test of its own: subHeaderOf gives -1 when the body
    // lacks its 256 keys.
    const int32_t s = f.subHeaderOf(code >> 8);
    if (s < 0)
        return 0;
    const uint32_t low = code & 0xFF;
    if (low < f.firstCode(s) || low >= uint32_t(f.firstCode(s)) + f.entryCount(s))
        return 0;
    return f.glyphOfEntry(uint32_t(s), low - f.firstCode(s));
}

uint16_t SfntCmapFormat0Reverse(const CmapRawTable *table, uint16_t code)
{
    const CmapRawSubtable *s = ttcmapFirstOfFormat(table, 0);
    if (!s || !s->data || code == 0 || code > 255 || code >= s->dataLength)
        return 0;
    return s->data[code];
}
