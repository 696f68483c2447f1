/*
 * Finds a subtable by format and gives bounded access to the words of its body. The constructors
 * turn the kept length into a limit, which stays 0 for a null subtable. The format 2 methods test
 * each computed position against it, while the plain accessors rely on an index that subHeaderOf
 * accepted or that lies below groups.
 */
#include "ttcmapbody.h"

#include <algorithm>

const CmapRawSubtable *ttcmapFirstOfFormat(const CmapRawTable *table, uint16_t format)
{
    for (uint16_t i = 0; table && table->subtables && i < table->numTables; ++i)
        if (table->subtables[i].format == format)
            return &table->subtables[i];
    return nullptr;
}

CmapFormat2Body::CmapFormat2Body(const CmapRawSubtable *s)
{
    if (s && s->data) {
        w = reinterpret_cast<const uint16_t *>(s->data);
        words = s->dataLength / 2;
    }
}

int32_t CmapFormat2Body::subHeaderOf(uint32_t high) const
{
    if (!valid() || high > 255)
        return -1;
    const uint32_t s = w[high] / 8u;
    // All four words of the subHeader must fit: with 264 words, s = 1 needs exactly 264 and
    // passes, while s = 2 needs 268 and gives -1.
    return 256 + 4 * uint64_t(s) + 4 <= words ? int32_t(s) : -1;
}

uint16_t CmapFormat2Body::glyphOfEntry(uint32_t s, uint32_t j) const
{
    // idRangeOffset counts bytes from its own word to the entry of firstCode.
    const uint64_t at = uint64_t(256 + 4 * s + 3) + idRangeOffset(s) / 2 + j;
    const uint16_t v = at < words ? w[at] : 0;
    return v ? uint16_t(v + idDelta(s)) : 0;
}

uint32_t CmapFormat2Body::entriesInBody(uint32_t s) const
{
    const uint64_t at = uint64_t(256 + 4 * s + 3) + idRangeOffset(s) / 2;
    return at < words ? uint32_t(std::min<uint64_t>(entryCount(s), words - at)) : 0;
}

CmapFormat12Body::CmapFormat12Body(const CmapRawSubtable *s)
{
    if (s && s->data) {
        g = reinterpret_cast<const uint32_t *>(s->data);
        const uint32_t room = s->dataLength / 12;
        groups = s->numGroups < room ? s->numGroups : room;
    }
}
