#include "ttcmapreverse.h"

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
        const uint64_t at = uint64_t(rangeAt + i) + range / 2 + (code - w[startAt + i]);
        const uint16_t v = at < words ? w[at] : 0;
        return v ? uint16_t(v + delta) : 0;
    }
    return 0;
}
